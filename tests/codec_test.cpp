// The slot file codec, the two fields and whole-file reading and writing. The same tables run
// natively and, cross-compiled, under Wine; where the two builds differ, the row says so and the
// Windows result is the reference.
#include "save/codec.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/platform.h"
#include "save/backups.h"
#include "tests/test_files.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cstdio>
#endif

namespace zt {
namespace {

using namespace std::string_literals;
using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;

#ifdef _WIN32
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

TEST(DecodeSaveText, Cases) {
  struct Case {
    const char* name;
    std::string utf8;
    std::string gbk;                         // what Windows gives
    std::optional<std::string> gbkNative{};  // where the POSIX build differs
  };
  const Case cases[] = {
      {"empty", "", ""},
      {"ascii", "cashAmount=1500\r\n", "cashAmount=1500\r\n"},
      {"chinese", "公司名称=中文\r\n", "\xB9\xAB\xCB\xBE\xC3\xFB\xB3\xC6=\xD6\xD0\xCE\xC4\r\n"},
      {"euro sign is 0x80", "\xE2\x82\xAC", "\x80"},
      {"byte-order mark left out", "\xEF\xBB\xBFkey=1", "key=1"},
      {"byte-order mark alone", "\xEF\xBB\xBF", ""},
      {"zero byte ends the text", "ab\0cd"s, "ab"},
      {"zero byte first", "\0cd"s, ""},
      {"stray continuation byte", "a\x80z", "a?z"},
      {"overlong C0 AF", "\xC0\xAF", "??"},
      {"surrogate ED A0 80", "\xED\xA0\x80", "??"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", "???"},
      {"truncated before ASCII", "\xE4\xB8z", "?z"},
      {"truncated at the end", "z\xE4\xB8", "z?"},
      {"emoji outside the code page", "\xF0\x9F\x98\x80", "??"},
      {"hangul outside the code page", "\xED\x95\x9C", "?"},
      // Windows best-fits U+00C0 to the code page's small a with grave; glibc has no best fit.
      {"best fit", "\xC3\x80", "\xA8\xA4", "?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string& expected = (!kWindows && c.gbkNative) ? *c.gbkNative : c.gbk;
    EXPECT_EQ(DecodeSaveText(c.utf8), expected);
  }
}

TEST(EncodeSaveText, Cases) {
  struct Case {
    const char* name;
    std::string gbk;
    std::string utf8;
  };
  const Case cases[] = {
      {"empty", "", ""},
      {"chinese", "\xD6\xD0\xCE\xC4=1", "中文=1"},
      {"lone lead byte at the end", "a\xD6", "a?"},
      {"lead byte swallows an invalid trail", "\xC4\x30z", "?z"},
      {"0x80 is the euro sign", "\x80", "\xE2\x82\xAC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EncodeSaveText(c.gbk), c.utf8);
  }
  EXPECT_EQ(EncodeSaveText("", true), "\xEF\xBB\xBF");
  EXPECT_EQ(EncodeSaveText("a", true),
            "\xEF\xBB\xBF"
            "a");
}

TEST(SaveTextRoundTrip, ChineseAndAsciiComeBackByteForByte) {
  const Bytes file =
      "\xEF\xBB\xBF[公司]\r\nname=星河贸易有限公司\r\ncashAmount=1500\r\ncash_increase_during_"
      "quarter=0\n"
      "note=中文、English、123\r\n";
  EXPECT_TRUE(HasByteOrderMark(file));
  EXPECT_FALSE(HasByteOrderMark(file.substr(3)));
  EXPECT_FALSE(HasByteOrderMark("\xEF\xBB"));
  const Text text = DecodeSaveText(file);
  EXPECT_EQ(EncodeSaveText(text, HasByteOrderMark(file)), file);
  EXPECT_EQ(EncodeSaveText(text), file.substr(3));
}

TEST(TextBetween, FieldRules) {
  struct Case {
    const char* name;
    std::string text;
    std::string money, points;
  };
  const Case cases[] = {
      {"fields on lines of their own",
       "cashAmount=1500\r\ncash_increase_during_quarter=3\r\nability_point=7\r\nEX=15\r\n",
       "1500\r\n", "7\r\n"},
      {"the first left marker decides",
       "cashAmount=1\r\ncash_increase_during_quarter\r\ncashAmount=2\r\ncash_increase_during_"
       "quarter",
       "1\r\n", ""},
      {"right marker only before the left one",
       "cash_increase_during_quarter=0\r\ncashAmount=5\r\n", "", ""},
      {"adjacent markers", "cashAmount=cash_increase_during_quarterability_point=EX=15", "", ""},
      {"lines between the markers belong to the field",
       "cashAmount=5\r\nfoo=1\r\ncash_increase_during_quarter", "5\r\nfoo=1\r\n", ""},
      {"EX carries another value", "ability_point=7\r\nEX=16\r\n", "", ""},
      {"markers are case-sensitive", "CashAmount=5\r\ncash_increase_during_quarter", "", ""},
      // 0xB0 0x63 is one character: the c after 0xB0 is a trail byte, not a marker's start.
      {"marker would start on a trail byte",
       "\xB0"
       "cashAmount=5\r\ncash_increase_during_quarter",
       "", ""},
      {"marker after a whole character",
       "\xB0\xA1"
       "cashAmount=5\r\ncash_increase_during_quarter",
       "5\r\n", ""},
      {"empty text", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MoneyField(c.text), c.money);
    EXPECT_EQ(PointsField(c.text), c.points);
  }
  // "#引号" in a marker stands for a double quote.
  EXPECT_EQ(TextBetween("name=\"abc\"", "#\xD2\xFD\xBA\xC5", "#\xD2\xFD\xBA\xC5"), "abc");
  EXPECT_EQ(TextBetween("CASHAMOUNT=9CASH_INCREASE_DURING_QUARTER",
                        "cashAmount=", "cash_increase_during_quarter", 0, LetterCase::kFoldAtoZ),
            "9");
  EXPECT_EQ(TextBetween("k=1;k=2;", "k=", ";", 4), "2");
}

TEST(ReplaceField, Cases) {
  struct Case {
    const char* name;
    std::string text, key, shown, value, expected;
  };
  const Case cases[] = {
      {"value with its line break", "a=1\r\ncashAmount=1500\r\ncash_increase_during_quarter=0\n",
       "cashAmount=", "1500\r\n", "2000",
       "a=1\r\ncashAmount=2000\r\ncash_increase_during_quarter=0\n"},
      {"shown value not behind the key", "cashAmount=1500\r\n", "cashAmount=", "99\r\n", "2000",
       "cashAmount=1500\r\n"},
      {"every occurrence", "cashAmount=5\r\nx\r\ncashAmount=5\r\n", "cashAmount=", "5\r\n", "6",
       "cashAmount=6\r\nx\r\ncashAmount=6\r\n"},
      {"lines between markers are replaced with the field", "ability_point=7\r\nfoo=1\r\nEX=15",
       "ability_point=", "7\r\nfoo=1\r\n", "8", "ability_point=8\r\nEX=15"},
      {"a bare LF line becomes CR LF", "cashAmount=5\ncash_increase_during_quarter",
       "cashAmount=", "5\n", "6", "cashAmount=6\r\ncash_increase_during_quarter"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReplaceField(c.text, c.key, c.shown, c.value), c.expected);
  }
}

// ---- Files --------------------------------------------------------------------------------------

TEST(ReadWholeFile, Cases) {
  TempFolder dir;
  WriteBytes(dir.fs() / "save.txt", "a\0b\r\nc"s);
  WriteBytes(dir.fs() / "empty.txt", "");
  EXPECT_EQ(ReadWholeFile(dir.Join("save.txt")), "a\0b\r\nc"s);
  EXPECT_EQ(ReadWholeFile(dir.Join("empty.txt")), "");
  EXPECT_EQ(ReadWholeFile(dir.Join("missing.txt")), "");
  EXPECT_EQ(ReadWholeFile(test::TextPath(dir.fs())), "");  // a folder
  EXPECT_EQ(ReadWholeFile(""), "");
}

TEST(ReadWholeFile, ChineseFolderAndFileNames) {
  TempFolder dir;
  const Text folder = "\xB4\xE6\xB5\xB5";  // 存档
  std::filesystem::create_directory(test::FsPath(dir.Join(folder)));
  const Text path = TextConcat(dir.Join(folder), kWindows ? "\\" : "/", "\xD6\xD0.txt");
  WriteBytes(test::FsPath(path), "x=1");
  EXPECT_EQ(ReadWholeFile(path), "x=1");
  EXPECT_EQ(WriteWholeFile(path, "x=2"), WriteOutcome::kWritten);
  EXPECT_EQ(ReadBytes(test::FsPath(path)), "x=2");
}

TEST(WriteWholeFile, ReplacesCreatesAndLeavesNoTemporaryFile) {
  TempFolder dir;
  const Text path = dir.Join("ini.txt");
  EXPECT_EQ(WriteWholeFile(path, "new\0file"s), WriteOutcome::kWritten);  // created where missing
  EXPECT_EQ(ReadBytes(dir.fs() / "ini.txt"), "new\0file"s);
  EXPECT_EQ(WriteWholeFile(path, "second"), WriteOutcome::kWritten);
  EXPECT_EQ(ReadBytes(dir.fs() / "ini.txt"), "second");
  EXPECT_EQ(WriteWholeFile(path, ""), WriteOutcome::kWritten);
  EXPECT_EQ(ReadBytes(dir.fs() / "ini.txt"), "");
  EXPECT_EQ(test::Listing(dir.fs()), std::vector<std::string>{"ini.txt"});
}

TEST(WriteWholeFile, RefusesAndKeepsTheFile) {
  TempFolder dir;
  // A missing folder: false, and nothing is created.
  EXPECT_EQ(WriteWholeFile(dir.Join("gone") + (kWindows ? "\\ini.txt" : "/ini.txt"), "x"),
            WriteOutcome::kFailed);
  EXPECT_TRUE(test::Listing(dir.fs()).empty());
  EXPECT_EQ(WriteWholeFile("", "x"), WriteOutcome::kFailed);

  // A read-only save stays as it was.
  const auto file = dir.fs() / "ini.txt";
  WriteBytes(file, "old");
  std::filesystem::permissions(file, std::filesystem::perms::owner_read |
                                         std::filesystem::perms::group_read |
                                         std::filesystem::perms::others_read);
  EXPECT_EQ(WriteWholeFile(dir.Join("ini.txt"), "new"), WriteOutcome::kFailed);
  EXPECT_EQ(ReadBytes(file), "old");
  EXPECT_EQ(test::Listing(dir.fs()), std::vector<std::string>{"ini.txt"});
}

// Windows drops a trailing dot or space from a folder name in a plain path, so "Nova.\ini.txt"
// would open "Nova\ini.txt". Reading and writing reach the named folder's own file; its twin
// keeps its bytes.
TEST(WholeFile, AFolderNameEndingInADotOrASpaceIsNotItsTwin) {
  for (const char* name : {"Nova.", "Nova "}) {
    SCOPED_TRACE(name);
    TempFolder dir;
    ASSERT_TRUE(test::MakeExactFolder(dir.fs() / "Nova"));
    ASSERT_TRUE(test::MakeExactFolder(dir.fs() / name));
    struct Remove {
      std::filesystem::path folder;
      ~Remove() { test::RemoveExactFolder(folder); }
    } removeFirst{dir.fs() / name};
    WriteBytes(test::ExactPath(dir.fs() / "Nova" / "ini.txt"), "twin");
    WriteBytes(test::ExactPath(dir.fs() / name / "ini.txt"), "own");
    const Text path = TextConcat(dir.Join(name), kWindows ? "\\ini.txt" : "/ini.txt");
    EXPECT_EQ(ReadWholeFile(path), "own");
    EXPECT_EQ(WriteWholeFile(path, "new"), WriteOutcome::kWritten);
    EXPECT_EQ(ReadBytes(test::ExactPath(dir.fs() / name / "ini.txt")), "new");
    EXPECT_EQ(ReadBytes(test::ExactPath(dir.fs() / "Nova" / "ini.txt")), "twin");
    EXPECT_EQ(test::Listing(test::ExactPath(dir.fs() / name)), std::vector<std::string>{"ini.txt"});
    EXPECT_EQ(test::Listing(dir.fs() / "Nova"), std::vector<std::string>{"ini.txt"});
  }
}

#ifdef _WIN32
// Makes `link` a symbolic link to `target`, a path relative to the link's folder. Windows makes
// it where an ordinary user may (developer mode). Wine 8's CreateSymbolicLinkW says yes and makes
// nothing; there the host's ln(1) makes it, which Wine starts like a Windows program (and gives
// no handle to wait on: the link is looked for until it leads to the target). Wine follows the
// link as the host does. False when neither can.
bool MakeLink(const std::filesystem::path& link, const std::filesystem::path& target) {
  if (::CreateSymbolicLinkW(link.c_str(), target.c_str(),
                            SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) &&
      std::filesystem::exists(link)) {
    return true;
  }
  std::wstring command = L"Z:\\bin\\ln -s \"" + target.generic_wstring() + L"\" \"" +
                         link.filename().wstring() + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  const std::wstring folder = link.parent_path().wstring();
  if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.c_str(), &startup, &process)) {
    return false;
  }
  if (process.hThread) ::CloseHandle(process.hThread);
  if (process.hProcess) ::CloseHandle(process.hProcess);
  for (int wait = 0; wait < 1000; ++wait) {
    if (std::filesystem::exists(link)) return true;
    ::Sleep(10);
  }
  return false;
}
#else
bool MakeLink(const std::filesystem::path& link, const std::filesystem::path& target) {
  std::error_code error;
  std::filesystem::create_symlink(target, link, error);
  return !error;
}
#endif

// Whether the file at `path` is the one at `other` (a link followed), not a copy of its bytes.
bool SameFile(const std::filesystem::path& path, const std::filesystem::path& other) {
  std::error_code error;
  return std::filesystem::equivalent(path, other, error);
}

// Players keep a save in a synced folder through a link, in a Linux home or a cloud folder
// whose name may hold any letter, also one code page 936 lacks. Writing through the link
// replaces the file it leads to; the link stays a link and leads there still, and no temporary
// file is left on either side.
TEST(WriteWholeFile, ThroughALinkReplacesTheFileItLeadsTo) {
  const struct {
    const char* letters;  // of the folder's name
    const char8_t* folder;
  } cases[] = {
      {"ASCII", u8"synced"},       {"Chinese", u8"同步存档"}, {"German", u8"sync-Spielstände"},
      {"Norwegian", u8"Lagret-ø"}, {"Polish", u8"Zapisy-ł"},  {"Spanish", u8"Partidas-ñ"},
      {"Korean", u8"세이브"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.letters);
    const std::filesystem::path folder(c.folder);
    TempFolder dir;
    std::filesystem::create_directory(dir.fs() / folder);
    std::filesystem::create_directory(dir.fs() / "slot");
    WriteBytes(dir.fs() / folder / "ini.txt", "old");
    if (!MakeLink(dir.fs() / "slot" / "ini.txt", std::filesystem::path("..") / folder / "ini.txt"))
      GTEST_SKIP() << "no symbolic links here";
    const Text link = TextConcat(dir.Join("slot"), kWindows ? "\\ini.txt" : "/ini.txt");
    EXPECT_EQ(ReadWholeFile(link), "old");
    EXPECT_EQ(WriteWholeFile(link, "new", [](const Bytes& now) { return now == "old"; }),
              WriteOutcome::kWritten);
    EXPECT_EQ(ReadBytes(dir.fs() / folder / "ini.txt"), "new");
    EXPECT_TRUE(SameFile(dir.fs() / "slot" / "ini.txt", dir.fs() / folder / "ini.txt"))
        << "the link was replaced by a file of its own";
    EXPECT_EQ(test::Listing(dir.fs() / folder), std::vector<std::string>{"ini.txt"});
    EXPECT_EQ(test::Listing(dir.fs() / "slot"), std::vector<std::string>{"ini.txt"});
  }
}

// A fresh folder on another file system than the temporary folder's (Linux's memory file system
// /dev/shm, which Wine shows as Z:\dev\shm), removed with everything in it when the object goes;
// empty fs() where there is none: a rename from the temporary folder into it must fail as one
// across volumes does.
class FolderElsewhere {
 public:
  explicit FolderElsewhere(const TempFolder& here) {
    const std::filesystem::path shm = kWindows ? "Z:\\dev\\shm" : "/dev/shm";
    std::error_code error;
    if (!std::filesystem::is_directory(shm, error)) return;
    path_ = shm / here.fs().filename();
    if (!std::filesystem::create_directory(path_, error)) {
      path_.clear();
      return;
    }
    WriteBytes(here.fs() / "probe", "x");
#ifdef _WIN32
    const bool moved = ::MoveFileExW((here.fs() / "probe").c_str(), (path_ / "probe").c_str(), 0);
#else
    const bool moved = ::rename((here.fs() / "probe").c_str(), (path_ / "probe").c_str()) == 0;
#endif
    std::filesystem::remove(here.fs() / "probe", error);
    if (moved) Remove();
  }
  ~FolderElsewhere() { Remove(); }
  FolderElsewhere(const FolderElsewhere&) = delete;
  FolderElsewhere& operator=(const FolderElsewhere&) = delete;
  const std::filesystem::path& fs() const { return path_; }

 private:
  void Remove() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    path_.clear();
  }
  std::filesystem::path path_;
};

// A link to a file on another file system: the temporary file can lie beside that file only when
// code page 936 can name its folder. Else it lies beside the link, the move across file systems
// fails, and the write is refused with everything as it was: the link, the file it leads to and
// no temporary file on either side.
TEST(WriteWholeFile, ThroughALinkToAnotherFileSystem) {
  const struct {
    const char* letters;  // of the folder's name
    const char8_t* folder;
    WriteOutcome want;
  } cases[] = {
      {"ASCII", u8"synced", WriteOutcome::kWritten},
      {"Chinese", u8"同步存档", WriteOutcome::kWritten},
      {"German", u8"sync-Spielstände", WriteOutcome::kFailed},
      {"Korean", u8"세이브", WriteOutcome::kFailed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.letters);
    TempFolder dir;
    const FolderElsewhere elsewhere(dir);
    if (elsewhere.fs().empty()) GTEST_SKIP() << "no other file system here";
    const std::filesystem::path target = elsewhere.fs() / c.folder / "ini.txt";
    std::filesystem::create_directory(elsewhere.fs() / c.folder);
    std::filesystem::create_directory(dir.fs() / "slot");
    WriteBytes(target, "old");
#ifdef _WIN32
    // ln(1) is given the host's own path of the target.
    const std::filesystem::path linkTarget =
        std::filesystem::path("/dev/shm") / elsewhere.fs().filename() / c.folder / "ini.txt";
#else
    const std::filesystem::path& linkTarget = target;
#endif
    if (!MakeLink(dir.fs() / "slot" / "ini.txt", linkTarget)) GTEST_SKIP() << "no links here";
    const Text link = TextConcat(dir.Join("slot"), kWindows ? "\\ini.txt" : "/ini.txt");
    EXPECT_EQ(WriteWholeFile(link, "new"), c.want);
    EXPECT_EQ(ReadBytes(target), c.want == WriteOutcome::kWritten ? "new" : "old");
    // The link still leads there (across file systems Wine tells the two names' volumes apart).
    WriteBytes(target, "seen through the link");
    EXPECT_EQ(ReadBytes(dir.fs() / "slot" / "ini.txt"), "seen through the link");
    EXPECT_EQ(test::Listing(elsewhere.fs() / c.folder), std::vector<std::string>{"ini.txt"});
    EXPECT_EQ(test::Listing(dir.fs() / "slot"), std::vector<std::string>{"ini.txt"});
  }
}

// Makes the file `size` bytes long, sparse where the file system allows it.
bool Lengthen(const std::filesystem::path& file, std::uintmax_t size) {
#ifdef _WIN32
  HANDLE h =
      ::CreateFileW(file.wstring().c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(size);
  const bool ok = ::SetFilePointerEx(h, at, nullptr, FILE_BEGIN) && ::SetEndOfFile(h);
  ::CloseHandle(h);
  return ok;
#else
  std::error_code error;
  std::filesystem::resize_file(file, size, error);
  return !error;
#endif
}

// The largest file read as a save is read whole; a byte more, or a sparse file of terabytes (a
// broken disk), reads as unreadable, without memory being asked for it. The check before a
// replace cannot read such a file either: nothing is replaced.
TEST(ReadWholeFile, TheBoundOnASavesSize) {
  const Bytes start = "cashAmount=1500\r\n";
  const struct {
    const char* what;
    std::uintmax_t size;
    bool read;
  } cases[] = {
      {"exactly the bound", static_cast<std::uintmax_t>(kLargestSaveBytes), true},
      {"one byte past it", static_cast<std::uintmax_t>(kLargestSaveBytes) + 1, false},
      {"4 TiB", std::uintmax_t{4} << 40, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dir;
    WriteBytes(dir.fs() / "ini.txt", start);
    if (!Lengthen(dir.fs() / "ini.txt", c.size)) GTEST_SKIP() << "no sparse file of this size here";
    {
      const Bytes got = ReadWholeFile(dir.Join("ini.txt"));
      EXPECT_EQ(got.size(), c.read ? c.size : 0u);
      EXPECT_EQ(got.substr(0, start.size()), c.read ? start : "");
    }
    EXPECT_EQ(WriteWholeFile(dir.Join("ini.txt"), "new", [](const Bytes&) { return true; }),
              c.read ? WriteOutcome::kWritten : WriteOutcome::kFailed);
    EXPECT_EQ(std::filesystem::file_size(dir.fs() / "ini.txt"), c.read ? 3u : c.size);
    EXPECT_EQ(test::Listing(dir.fs()), std::vector<std::string>{"ini.txt"});
  }
}

// A damaged save past the bound still gets its copy before it is replaced: the copy is made a
// piece at a time, never read whole, and a second copy of the same file is not made.
TEST(KeepCopyOfFile, ASavePastTheBoundIsKept) {
  TempFolder dir;
  const Bytes start = "cashAmount=1500\r\n";
  const auto size = static_cast<std::uintmax_t>(kLargestSaveBytes) + 1;
  WriteBytes(dir.fs() / "ini.txt", start);
  if (!Lengthen(dir.fs() / "ini.txt", size)) GTEST_SKIP() << "no sparse file of this size here";
#ifdef _WIN32
  const Text copies = dir.Join("copies"), save = dir.Join("ini.txt"), gone = dir.Join("gone.txt");
#else
  // The POSIX build takes the copies' "\" paths on its stand-in for drive C:.
  platform::SetDriveRoot(dir.fs().string());
  const Text copies = "C:\\copies", save = "C:\\ini.txt", gone = "C:\\gone.txt";
#endif
  const platform::LocalTime noon{2026, 12, 13, 12, 0, 0};
  EXPECT_EQ(KeepCopyOfFile(copies, save, noon), CopyOutcome::kMade);
  const auto copy = dir.fs() / "copies" / "ini-20261213-120000.txt";
  EXPECT_EQ(test::Listing(dir.fs() / "copies"), std::vector<std::string>{copy.filename().string()});
  EXPECT_EQ(std::filesystem::file_size(copy), size);
  {
    std::ifstream in(copy, std::ios::binary);
    Bytes first(start.size(), '\0');
    in.read(first.data(), static_cast<std::streamsize>(first.size()));
    EXPECT_EQ(first, start);
  }
  EXPECT_EQ(KeepCopyOfFile(copies, save, {2026, 12, 13, 12, 0, 1}), CopyOutcome::kSameAsNewest);
  EXPECT_EQ(KeepCopyOfFile(copies, gone, {2026, 12, 13, 12, 0, 2}), CopyOutcome::kFailed);
  platform::SetDriveRoot("");
  EXPECT_EQ(test::Listing(dir.fs() / "copies").size(), 1u);
  EXPECT_EQ(std::filesystem::file_size(dir.fs() / "ini.txt"), size);
}

#ifdef _WIN32
// The replace keeps the save's attributes: hidden, system, archive, not indexed.
TEST(WriteWholeFile, KeepsTheFilesAttributes) {
  for (const DWORD attributes :
       {DWORD{FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE},
        DWORD{FILE_ATTRIBUTE_HIDDEN}, DWORD{FILE_ATTRIBUTE_ARCHIVE}}) {
    SCOPED_TRACE(attributes);
    TempFolder dir;
    WriteBytes(dir.fs() / "ini.txt", "old");
    const std::wstring wide = (dir.fs() / "ini.txt").wstring();
    ASSERT_TRUE(::SetFileAttributesW(wide.c_str(), attributes));
    // Wine shows every file as archived; hidden and system it keeps as Windows does.
    const DWORD before = ::GetFileAttributesW(wide.c_str());
    if ((before & attributes) != attributes) {
      GTEST_SKIP() << "this file system does not keep attributes";
    }
    EXPECT_EQ(WriteWholeFile(dir.Join("ini.txt"), "new"), WriteOutcome::kWritten);
    EXPECT_EQ(ReadBytes(dir.fs() / "ini.txt"), "new");
    EXPECT_EQ(::GetFileAttributesW(wide.c_str()), before);
    ::SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
  }
}

// Another program holding the save: reading is refused while it writes, and writing is refused
// while it holds the file without sharing.
TEST(WholeFile, HeldByAnotherHandle) {
  TempFolder dir;
  WriteBytes(dir.fs() / "ini.txt", "old");
  const std::wstring wide = (dir.fs() / "ini.txt").wstring();
  HANDLE writer = ::CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  EXPECT_EQ(ReadWholeFile(dir.Join("ini.txt")), "");
  ::CloseHandle(writer);

  HANDLE holder = ::CreateFileW(wide.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  EXPECT_EQ(WriteWholeFile(dir.Join("ini.txt"), "new"), WriteOutcome::kFailed);
  ::CloseHandle(holder);
  EXPECT_EQ(ReadBytes(dir.fs() / "ini.txt"), "old");
  EXPECT_EQ(test::Listing(dir.fs()), std::vector<std::string>{"ini.txt"});
}
#endif

}  // namespace
}  // namespace zt
