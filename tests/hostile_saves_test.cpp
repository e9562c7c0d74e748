// Saves that are not what the game writes: empty, binary, huge, cut off, mixed up. Each one is
// listed, loaded and written through the handlers in the headless window, and the file on disk
// afterwards is either byte for byte what it was, or changed exactly as the field replacement
// says, with the one message that tells the player which.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/handlers.h"
#include "app/messages.h"
#include "app/slot_records.h"
#include "platform/platform.h"
#include "save/codec.h"
#include "shell/headless/headless_window.h"
#include "tests/save_tree_fixture.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace zt {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using platform::Utf8ToGbk;
using test::SaveText;
using test::SaveTree;

const Text kSlot = "A";
constexpr std::size_t kMiB = 1024 * 1024;

enum class Outcome {
  kChanged,
  kNothingLoaded,
  kCannotKeep,
  kNoPlaceForMoney,
  kNoPlaceForPoints,
  kNoPlaceForEither,
  kUnexpectedLayout
};

Text MessageOf(Outcome outcome) {
  switch (outcome) {
    case Outcome::kChanged: return Message(kChangedMessage);
    case Outcome::kNothingLoaded: return Message(kNothingLoadedMessage);
    case Outcome::kCannotKeep: return Message(kUnkeepableMessage);
    case Outcome::kNoPlaceForMoney: return Message(kNoPlaceForMoneyMessage);
    case Outcome::kNoPlaceForPoints: return Message(kNoPlaceForPointsMessage);
    case Outcome::kNoPlaceForEither: return Message(kNoPlaceForMoneyAndPointsMessage);
    case Outcome::kUnexpectedLayout: return Message(kUnexpectedLayoutMessage);
  }
  return {};
}

// Equality of two large byte strings, reported as the first offset where they part (gtest would
// print both whole).
::testing::AssertionResult SameBytes(const Bytes& got, const Bytes& want) {
  if (got == want) return ::testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  auto around = [at](const Bytes& b) {
    const std::size_t from = at < 16 ? 0 : at - 16;
    return ::testing::PrintToString(b.substr(from, 48));
  };
  return ::testing::AssertionFailure()
         << "sizes " << got.size() << " and " << want.size() << ", first difference at byte " << at
         << ": got " << around(got) << ", want " << around(want);
}

// What a player sees and what the disk holds after one load and one press.
struct Result {
  Text loaded, money, points;
  std::vector<Text> messages;
  Bytes after;
  std::vector<std::string> slotFolder;  // the names in the slot folder afterwards
  std::vector<Bytes> copies;            // the copies kept of the slot file
};

// The bytes of every copy kept of the slot.
std::vector<Bytes> CopiesOfTheSlot(SaveTree& tree) {
  std::vector<Bytes> copies;
  for (const std::string& name : tree.Copies(kSlot)) {
    copies.push_back(test::ReadBytes(tree.BackupFolder(kSlot) / name));
  }
  return copies;
}

// A fresh start of the editor with no copies kept yet.
void ForgetCopies(SaveTree& tree) {
  std::error_code ignored;
  fs::remove_all(tree.BackupsRoot(), ignored);
  ForgetSlotRecords();
}

// 查找公司名, a tick of the one slot, the new values typed, 修改金钱和点数.
Result LoadAndWrite(SaveTree& tree, const Bytes& file, const Text& money = "2000",
                    const Text& points = "35") {
  ForgetCopies(tree);
  tree.WriteSlotFile(kSlot, file);
  HeadlessWindow w;
  w.Click(Control::kFindSlotsButton);
  EXPECT_EQ(w.GetCaption(Control::kSlotBox1), kSlot);
  w.Click(Control::kSlotBox1);
  Result r;
  r.loaded = w.GetContent(Control::kSaveTextBox);
  r.money = w.GetContent(Control::kShownMoneyBox);
  r.points = w.GetContent(Control::kShownPointsBox);
  w.Type(Control::kNewMoneyBox, money);
  w.Type(Control::kNewPointsBox, points);
  w.Click(Control::kWriteButton);
  r.messages = w.Messages();
  r.after = tree.ReadSlotFile(kSlot);
  r.slotFolder = test::Listing(tree.SlotFile(kSlot).parent_path());
  r.copies = CopiesOfTheSlot(tree);
  return r;
}

struct Case {
  const char* name;
  std::function<Bytes()> file;
  Text money;   // what the money box shows after loading
  Text points;  // what the points box shows
  Outcome outcome;
  // The file afterwards, made from the file before; empty: byte for byte as it was.
  std::function<Bytes(Bytes)> written = {};
};

void RunCase(SaveTree& tree, const Case& c) {
  SCOPED_TRACE(c.name);
  const Bytes before = c.file();
  const Result r = LoadAndWrite(tree, before);
  EXPECT_EQ(r.money, c.money);
  EXPECT_EQ(r.points, c.points);
  ASSERT_EQ(r.messages.size(), 1u);
  EXPECT_EQ(r.messages[0], MessageOf(c.outcome));
  EXPECT_TRUE(SameBytes(r.after, c.written ? c.written(before) : before));
  // No temporary file is left beside the save.
  EXPECT_EQ(r.slotFolder, std::vector<std::string>{"ini.txt"});
  // A save that is replaced has its one copy, byte for byte as it was; one left alone has none.
  if (c.outcome == Outcome::kChanged) {
    ASSERT_EQ(r.copies.size(), 1u);
    EXPECT_TRUE(SameBytes(r.copies[0], before));
  } else {
    EXPECT_TRUE(r.copies.empty());
  }
}

// `b` with the first `from` replaced by `to`.
Bytes ReplaceFirst(Bytes b, const std::string& from, const std::string& to) {
  const std::size_t at = b.find(from);
  EXPECT_NE(at, Bytes::npos) << from;
  if (at != Bytes::npos) b.replace(at, from.size(), to);
  return b;
}

// The two fields of SaveText("1500", "12") as SaveText("2000", "35") has them.
Bytes Patched(Bytes b) {
  return ReplaceFirst(ReplaceFirst(std::move(b), "cashAmount=1500", "cashAmount=2000"),
                      "ability_point=12", "ability_point=35");
}

// A save of at least `size` bytes: lines of ASCII and Chinese text without any marker, then the
// two fields at the end.
Bytes FieldsAtTheEnd(std::size_t size, const std::string& money, const std::string& points) {
  const std::string line =
      "note=\xE6\x98\x9F\xE6\xB2\xB3\xE6\x96\xB0\xE5\x9E\x8B abcdefghij 0123456789\r\n";
  Bytes out;
  out.reserve(size + line.size() + 256);
  while (out.size() < size) out += line;
  return out + SaveText(money, points);
}

// One line of `size` bytes with no line break; the fields stand in its middle.
Bytes OneLine(std::size_t size, const std::string& money, const std::string& points) {
  const std::string middle =
      "cashAmount=" + money + "cash_increase_during_quarter=220;ability_point=" + points + "EX=15;";
  const std::size_t half = (size - middle.size()) / 2;
  return std::string(half, 'x') + middle + std::string(size - middle.size() - half, 'y');
}

const std::string kRepeatedKey = [] {
  std::string s;
  for (int i = 0; i < 100000; ++i) s += "cashAmount=";
  return s;
}();

// ---- Small hostile saves: natively and under Wine ----------------------------------------------

using HostileSaves = test::SaveTreeTest;

TEST_F(HostileSaves, AreLeftAloneOrChangedOnlyInTheirFields) {
  const Text money = "1500\r\n", points = "12\r\n";
  const Case cases[] = {
      {"empty file", [] { return ""s; }, "", "", Outcome::kNothingLoaded},
      {"byte-order mark and nothing else", [] { return "\xEF\xBB\xBF"s; }, "", "",
       Outcome::kNothingLoaded},
      {"a zero byte first", [] { return "\0"s + SaveText("1500", "12"); }, "", "",
       Outcome::kNothingLoaded},
      // Nothing is seen of the fields, so the typed values have no place: refused before the file
      // is read again.
      {"a zero byte before the fields", [] { return "[Company]\r\n\0"s + SaveText("1500", "12"); },
       "", "", Outcome::kNoPlaceForEither},
      {"a zero byte after the fields", [] { return SaveText("1500", "12") + "\0tail"s; }, money,
       points, Outcome::kCannotKeep},
      {"invalid UTF-8 inside the money",
       [] {
         return SaveText(
             "15\xFF"
             "00",
             "12");
       },
       "15?00\r\n", points, Outcome::kCannotKeep},
      {"a character code page 936 cannot write (an emoji)",
       [] { return SaveText("1500", "12") + "name=\xF0\x9F\x98\x80\r\n"; }, money, points,
       Outcome::kCannotKeep},
      {"binary garbage",
       [] {
         Bytes b;
         std::uint32_t x = 2463534242u;  // xorshift: the same bytes on every run
         for (int i = 0; i < 65536; ++i) {
           x ^= x << 13, x ^= x >> 17, x ^= x << 5;
           b += static_cast<char>(x >> 24);
         }
         return b;
       },
       "", "", Outcome::kNoPlaceForEither},
      {"binary garbage without a zero byte, around real fields",
       [] {
         Bytes b;
         for (int i = 0; i < 4096; ++i) b += static_cast<char>(0x80 + (i * 37) % 0x80);
         return b + SaveText("1500", "12") + b;
       },
       money, points, Outcome::kCannotKeep},
      {"the money key 100,000 times and no end marker", [] { return kRepeatedKey; }, "", "",
       Outcome::kNoPlaceForEither},
      // The money field is everything between the first key and the end marker; the points typed
      // have no place.
      {"the money key 100,000 times, then a field",
       [] { return kRepeatedKey + "1500\r\ncash_increase_during_quarter=1\r\n"; },
       Text(kRepeatedKey.substr(11)) + "1500\r\n", "", Outcome::kNoPlaceForPoints},
      // A manager whose EX is not 15, then one whose is: the points field runs over the lines of
      // both, and replacing it would delete the first manager's other lines.
      {"the points field over two managers",
       [] {
         return "cashAmount=1500\r\ncash_increase_during_quarter=1\r\n"
                "ability_point=7\r\nskill=3\r\nEX=14\r\nability_point=9\r\nEX=15\r\n"s;
       },
       money, "7\r\nskill=3\r\nEX=14\r\nability_point=9\r\n", Outcome::kUnexpectedLayout},
      {"byte-order mark kept", [] { return "\xEF\xBB\xBF"s + SaveText("1500", "12"); }, money,
       points, Outcome::kChanged, Patched},
      {"line feeds only: each replacement ends in CR LF",
       [] { return SaveText("1500", "12", "\n"); }, "1500\n", "12\n", Outcome::kChanged,
       [](Bytes b) {
         b = ReplaceFirst(b, "cashAmount=1500\n", "cashAmount=2000\r\n");
         return ReplaceFirst(b, "ability_point=12\n", "ability_point=35\r\n");
       }},
  };
  for (const Case& c : cases) RunCase(tree(), c);
}

// A Chinese character whose second byte in code page 936 is an ASCII letter can stand right
// before the rest of a marker; the search steps over the whole character, so no field is seen
// there, and the real field after it is the one replaced.
TEST_F(HostileSaves, AMarkerThatWouldBeginOnATrailByteIsNotOne) {
  // 乧 is 81 63 ("c") in code page 936, 乤 is 81 61 ("a"), 丒 is 81 45 ("E").
  const Bytes before =
      "\xE4\xB9\xA7"
      "ashAmount=7\r\ncash_increase_during_quarter\r\n"
      "\xE4\xB9\xA4"
      "bility_point=1\r\nEX=15\r\n" +
      SaveText("1500", "12") +
      "\xE4\xB8\x92"
      "X=15\r\n";
  const Result r = LoadAndWrite(tree(), before);
  EXPECT_EQ(r.money, "1500\r\n");
  EXPECT_EQ(r.points, "12\r\n");
  EXPECT_TRUE(SameBytes(r.after, Patched(before)));
}

// Markers are matched in their exact letter case: a key in any other case is no field, and the
// save is written back as it was; a right-case field after it is found and replaced alone.
TEST_F(HostileSaves, MarkersInEveryOtherLetterCaseAreNotFields) {
  const std::string markers[] = {"cashAmount=", "cash_increase_during_quarter",
                                 "ability_point=", "EX=15"};
  // Each marker all small, all capitals, and with each one of its letters flipped.
  auto variants = [](const std::string& m) {
    std::vector<std::string> out;
    std::string lower = m, upper = m;
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    out.push_back(lower);
    out.push_back(upper);
    for (std::size_t i = 0; i < m.size(); ++i) {
      if (!std::isalpha(static_cast<unsigned char>(m[i]))) continue;
      std::string v = m;
      v[i] = static_cast<char>(std::islower(static_cast<unsigned char>(v[i]))
                                   ? std::toupper(static_cast<unsigned char>(v[i]))
                                   : std::tolower(static_cast<unsigned char>(v[i])));
      out.push_back(v);
    }
    std::erase(out, m);  // "EX=15" has no small letters to make capital
    return out;
  };
  const Bytes save = SaveText("1500", "12");
  int tried = 0;
  for (std::size_t k = 0; k < 4; ++k) {
    for (const std::string& variant : variants(markers[k])) {
      SCOPED_TRACE(variant);
      Bytes wrong = save;
      wrong.replace(wrong.find(markers[k]), markers[k].size(), variant);
      const bool moneyMarker = k < 2;
      const Result r = LoadAndWrite(tree(), wrong);
      EXPECT_EQ(r.money, moneyMarker ? "" : "1500\r\n");
      EXPECT_EQ(r.points, moneyMarker ? "12\r\n" : "");
      // A value typed for the field that is not there: nothing is written.
      EXPECT_EQ(r.messages, std::vector<Text>{MessageOf(moneyMarker ? Outcome::kNoPlaceForMoney
                                                                    : Outcome::kNoPlaceForPoints)});
      EXPECT_TRUE(SameBytes(r.after, wrong));
      // Only the field that is there typed: it alone is written.
      const Result one =
          LoadAndWrite(tree(), wrong, moneyMarker ? "" : "2000", moneyMarker ? "35" : "");
      const Bytes want = moneyMarker ? ReplaceFirst(wrong, "ability_point=12", "ability_point=35")
                                     : ReplaceFirst(wrong, "cashAmount=1500", "cashAmount=2000");
      EXPECT_EQ(one.messages, std::vector<Text>{MessageOf(Outcome::kChanged)});
      EXPECT_TRUE(SameBytes(one.after, want));
      ++tried;
    }
  }
  EXPECT_GT(tried, 50);

  // The wrong-case fields come first; the real ones after them are found and replaced alone.
  Bytes both =
      "CASHAMOUNT=1500\r\ncash_increase_during_quarter\r\nAbility_point=12\r\nEX=15\r\n" + save;
  const Result r = LoadAndWrite(tree(), both);
  EXPECT_EQ(r.money, "1500\r\n");
  Bytes want = "CASHAMOUNT=1500\r\ncash_increase_during_quarter\r\nAbility_point=12\r\nEX=15\r\n" +
               SaveText("2000", "35");
  EXPECT_TRUE(SameBytes(r.after, want));
}

// Every byte of 0x80 or above as the last byte of a save: a cut-off UTF-8 sequence or a stray
// byte. The fields still show; the save is not rewritten, because the last byte would not survive.
TEST_F(HostileSaves, EveryHighByteAtTheEndIsRefusedAndKept) {
  for (int b = 0x80; b <= 0xFF; ++b) {
    SCOPED_TRACE(b);
    const Bytes before = SaveText("1500", "12") + static_cast<char>(b);
    const Result r = LoadAndWrite(tree(), before);
    EXPECT_EQ(r.money, "1500\r\n");
    EXPECT_EQ(r.points, "12\r\n");
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0], MessageOf(Outcome::kCannotKeep));
    EXPECT_TRUE(SameBytes(r.after, before));
  }
  // A two-byte character cut after its first byte, right at the end of the money field.
  const Bytes cut =
      "cashAmount=1500\xE4\xB8"
      "cash_increase_during_quarter";
  const Result r = LoadAndWrite(tree(), cut);
  EXPECT_EQ(r.money, "1500?");
  EXPECT_TRUE(SameBytes(r.after, cut));
}

// ---- Faults at the system calls of a press ---------------------------------------------------
// The save is loaded, then one kind of system call of the press fails at its first, second, ...
// call, until a press runs with no fault left to fire. The errors are the system's own, one for
// each path they take through the file steps: a failure, a full disk, a file another program
// holds for a moment (waited for) or for good, a signal (the call is made again), a short read or
// write (the rest follows). Whatever failed, the save afterwards is byte for byte either as it was
// or as the press meant it, the player is told "changed" exactly when the new file is in place,
// and no temporary file is left. A fault the file steps absorb changes nothing a player sees.

using platform::faults::Call;
using platform::faults::kShortTransfer;
using platform::faults::Times;

struct PressFault {
  const char* what;
  platform::faults::Fault fault;  // its nth is the loop's N
  bool absorbed;                  // the press must end as it does without faults
};

#ifdef _WIN32
const PressFault kPressFaults[] = {
    {"CreateFileW denied", {Call::kOpen, 1, ERROR_ACCESS_DENIED}, false},
    {"GetFileSizeEx/GetFileAttributesW fail", {Call::kStat, 1, ERROR_IO_DEVICE}, false},
    {"ReadFile fails", {Call::kRead, 1, ERROR_IO_DEVICE}, false},
    {"ReadFile short", {Call::kRead, 1, kShortTransfer}, true},
    {"WriteFile: disk full", {Call::kWrite, 1, ERROR_DISK_FULL}, false},
    {"WriteFile short", {Call::kWrite, 1, kShortTransfer}, true},
    {"FlushFileBuffers fails", {Call::kFlushFile, 1, ERROR_IO_DEVICE}, false},
    {"CloseHandle fails", {Call::kClose, 1, ERROR_IO_DEVICE}, false},
    {"MoveFileExW: held a moment", {Call::kRename, 1, ERROR_SHARING_VIOLATION}, true},
    {"MoveFileExW: held for good",
     {Call::kRename, 1, ERROR_SHARING_VIOLATION, Times::kFromThenOn},
     false},
    {"MoveFileExW fails", {Call::kRename, 1, ERROR_IO_DEVICE}, false},
};
#else
const PressFault kPressFaults[] = {
    {"open denied", {Call::kOpen, 1, EACCES}, false},
    {"open interrupted", {Call::kOpen, 1, EINTR}, true},
    {"stat/fstat fail", {Call::kStat, 1, EIO}, false},
    {"read fails", {Call::kRead, 1, EIO}, false},
    {"read interrupted", {Call::kRead, 1, EINTR}, true},
    {"read short", {Call::kRead, 1, kShortTransfer}, true},
    {"write: disk full", {Call::kWrite, 1, ENOSPC}, false},
    {"write interrupted", {Call::kWrite, 1, EINTR}, true},
    {"write short", {Call::kWrite, 1, kShortTransfer}, true},
    {"fsync fails", {Call::kFlushFile, 1, EIO}, false},
    {"close fails", {Call::kClose, 1, EIO}, false},
    {"chmod refused", {Call::kChmod, 1, EPERM}, true},
    {"rename: busy a moment", {Call::kRename, 1, EBUSY}, true},
    {"rename: busy for good", {Call::kRename, 1, EBUSY, Times::kFromThenOn}, false},
    {"rename fails", {Call::kRename, 1, EIO}, false},
};
#endif

TEST_F(HostileSaves, AFaultAtAnySystemCallOfAPressLosesNothing) {
  struct Save {
    const char* name;
    Bytes before;
    Bytes intended;  // the file after a press without faults
  };
  const Bytes emoji = SaveText("1500", "12") + "name=\xF0\x9F\x98\x80\r\n";
  const Save saves[] = {
      {"byte-order mark", "\xEF\xBB\xBF"s + SaveText("1500", "12"),
       "\xEF\xBB\xBF"s + SaveText("2000", "35")},
      {"an emoji the code page cannot write", emoji, emoji},
      {"256 KB, fields at the end", FieldsAtTheEnd(kMiB / 4, "1500", "12"),
       FieldsAtTheEnd(kMiB / 4, "2000", "35")},
  };
  // One press, with `fault` armed after loading if given.
  auto press = [&](const Save& save, const platform::faults::Fault* fault) {
    ForgetCopies(tree());
    tree().WriteSlotFile(kSlot, save.before);
    HeadlessWindow w;
    w.Click(Control::kFindSlotsButton);
    w.Click(Control::kSlotBox1);
    w.Type(Control::kNewMoneyBox, "2000");
    w.Type(Control::kNewPointsBox, "35");
    if (fault) platform::faults::Arm(*fault);
    w.Click(Control::kWriteButton);
    return w.Messages();
  };
  int injected = 0;
  for (const Save& save : saves) {
    const std::vector<Text> unfaulted = press(save, nullptr);
    ASSERT_TRUE(SameBytes(tree().ReadSlotFile(kSlot), save.intended)) << save.name;
    for (const PressFault& row : kPressFaults) {
      for (int n = 1; n < 100; ++n) {
        SCOPED_TRACE(::testing::Message() << save.name << ", " << row.what << " at call " << n);
        platform::faults::Fault fault = row.fault;
        fault.nth = n;
        const std::vector<Text> messages = press(save, &fault);
        const bool fired = platform::faults::Fired() > 0;
        platform::faults::Reset();
        const Bytes after = tree().ReadSlotFile(kSlot);
        ASSERT_EQ(messages.size(), 1u);
        // The confirmation appears exactly when the new file is in place; any other message
        // leaves the old one. (For a save the press leaves as it is, both are the same.)
        if (messages[0] == MessageOf(Outcome::kChanged)) {
          EXPECT_TRUE(SameBytes(after, save.intended));
          // Never a changed save without its copy in place.
          const std::vector<Bytes> copies = CopiesOfTheSlot(tree());
          ASSERT_EQ(copies.size(), 1u);
          EXPECT_TRUE(SameBytes(copies[0], save.before));
        } else {
          EXPECT_TRUE(SameBytes(after, save.before));
        }
        if (row.absorbed) {
          EXPECT_EQ(messages, unfaulted);
          EXPECT_TRUE(SameBytes(after, save.intended));
        }
        EXPECT_EQ(test::Listing(tree().SlotFile(kSlot).parent_path()),
                  std::vector<std::string>{"ini.txt"});
        if (!fired) break;
        ++injected;
      }
    }
  }
  RecordProperty("faults_injected", injected);
  std::printf("faults injected into presses on hostile saves: %d\n", injected);
  EXPECT_GT(injected, 0);
}

// ---- Large saves -----------------------------------------------------------------------------
// 16 MB and 64 MB through load and write: about 20 s natively under the sanitizers, 8 s and a
// peak of 730 MB for the whole program under Wine, so they run in both builds. The memory a large
// save takes is measured by scripts/bench-memory; scripts/valgrind leaves these two out.

class LargeSaves : public HostileSaves {};

TEST_F(LargeSaves, SixtyFourMegabytesWithTheFieldsAtTheEnd) {
  RunCase(tree(),
          {"64 MB, fields at the end", [] { return FieldsAtTheEnd(64 * kMiB, "1500", "12"); },
           "1500\r\n", "12\r\n", Outcome::kChanged, Patched});
}

TEST_F(LargeSaves, OneLineOfSixteenMegabytes) {
  RunCase(tree(), {"one 16 MB line", [] { return OneLine(16 * kMiB, "1500", "12"); }, "1500", "12",
                   Outcome::kChanged,
                   [](Bytes b) {
                     // Each replacement ends with CR LF, whatever the value ended with.
                     b = ReplaceFirst(b, "cashAmount=1500", "cashAmount=2000\r\n");
                     return ReplaceFirst(b, "ability_point=12", "ability_point=35\r\n");
                   }});
}

}  // namespace
}  // namespace zt
