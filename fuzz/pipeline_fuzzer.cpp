// The whole road of an edit as the handlers take it, on a save of arbitrary bytes: "查找公司名"
// lists the one slot, ticking its box loads it (decode, both field rules), the user pastes new
// values into the two whole-number boxes, and "修改金钱和点数" patches both fields and writes the
// file. Runs in the headless window over a save root in a temporary folder.
//
// Input: new money, "\n", new points, "\n", then the bytes of ini.txt.
//
// Checked: the boxes show exactly the decoded text and its two fields; the file on disk is either
// byte for byte as it was (with the refusal that says why: nothing loaded, a typed value with no
// field for it, a field over several lines, bytes a rewrite would lose) or the loaded text with the
// two fields replaced as the reference replacement does it, so nothing outside the two fields
// changes; no temporary file stays behind; exactly one message.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "app/messages.h"
#include "app/slot_records.h"
#include "fuzz/check.h"
#include "fuzz/reference.h"
#include "platform/platform.h"
#include "save/codec.h"
#include "shell/headless/headless_window.h"
#include "tests/test_files.h"

namespace {

namespace fs = std::filesystem;
using zt::Bytes;
using zt::Control;
using zt::Text;
namespace ref = zt::reference;

const char kSlotName[] =
    "\xE5\xAD\x98\xE6\xA1\xA3"
    "1";  // 存档1, as the file system names it

struct SaveRoot {
  fs::path drive;
  fs::path slot;
  fs::path file;
  fs::path copies;  // where the editor keeps the copies of this slot's file

  SaveRoot() {
    // scripts/fuzz names a folder it removes afterwards (also after a crash); otherwise a
    // memory-backed one when the system has it, as the write path flushes every file it writes.
    const char* given = std::getenv("ZT_FUZZ_TMPDIR");
    const fs::path base = (given && *given)        ? fs::path(given)
                          : fs::exists("/dev/shm") ? fs::path("/dev/shm")
                                                   : fs::temp_directory_path();
    drive = base / ("zentravo-fuzz-" + std::to_string(::getpid()));
    slot = drive / "Users" / "fuzz" / "AppData" / "LocalLow" / "Quorvel" / "Vexalia" / "Archives" /
           kSlotName;
    file = slot / "ini.txt";
    fs::create_directories(slot);
    ::setenv("USER", "fuzz", 1);
    zt::platform::SetDriveRoot(drive.string());
    zt::platform::SetLocalAppDataFolder("C:\\LocalAppData");  // under the drive root
    copies = drive / "LocalAppData" / "Zentravo修改器" / "备份" / kSlotName;
    std::atexit([] { Root().Remove(); });
  }
  void Remove() {
    std::error_code ignored;
    fs::remove_all(drive, ignored);
  }
  static SaveRoot& Root() {
    static SaveRoot root;
    return root;
  }
};

// The next piece of the input up to a line feed (or to its end).
std::string_view TakeLine(std::string_view& input) {
  const std::size_t lf = input.find('\n');
  std::string_view line = input.substr(0, lf);
  input.remove_prefix(lf == std::string_view::npos ? input.size() : lf + 1);
  return line;
}

// What a whole-number box may hold after it has lost the focus: "" or a non-zero 32-bit number.
bool IsTidyNumber(const Text& text) {
  if (text.empty()) return true;
  const std::size_t digits = text[0] == '-' ? 1 : 0;
  if (text.size() == digits || text.size() - digits > 10 || text[digits] == '0') return false;
  for (std::size_t i = digits; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  const long long value = std::stoll(text);
  return value >= INT32_MIN && value <= INT32_MAX;
}

Text Replaced(const Text& text, std::string_view key, const Text& shown, const Text& typed) {
  if (shown.empty() || typed.empty()) return text;  // the handler leaves such a field alone
  return ref::Replace(text, Text(key) + shown, Text(key) + typed + "\r\n", std::nullopt,
                      std::nullopt, /*folded=*/false);
}

// Whether a shown value holds a line break before its last one (a CR LF, LF or CR at its end).
bool OverSeveralLines(std::string_view shown) {
  if (shown.ends_with("\r\n")) {
    shown.remove_suffix(2);
  } else if (!shown.empty() && (shown.back() == '\n' || shown.back() == '\r')) {
    shown.remove_suffix(1);
  }
  return shown.find_first_of("\r\n") != std::string_view::npos;
}

// The refusal a press owes typed values that have no single-line field to go into, or nullopt.
std::optional<std::string_view> FieldRefusal(const Text& shownMoney, const Text& shownPoints,
                                             const Text& typedMoney, const Text& typedPoints) {
  const bool noMoney = !typedMoney.empty() && shownMoney.empty();
  const bool noPoints = !typedPoints.empty() && shownPoints.empty();
  if (noMoney && noPoints) return zt::kNoPlaceForMoneyAndPointsMessage;
  if (noMoney) return zt::kNoPlaceForMoneyMessage;
  if (noPoints) return zt::kNoPlaceForPointsMessage;
  if ((!typedMoney.empty() && OverSeveralLines(shownMoney)) ||
      (!typedPoints.empty() && OverSeveralLines(shownPoints))) {
    return zt::kUnexpectedLayoutMessage;
  }
  return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  SaveRoot& root = SaveRoot::Root();
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const Text pasteMoney(TakeLine(input));
  const Text pastePoints(TakeLine(input));
  const Bytes before(input);
  zt::test::WriteBytes(root.file, before);
  // Every input is a fresh start of the editor: no copies kept, no slot remembered.
  std::error_code ignored;
  fs::remove_all(root.copies, ignored);
  zt::ForgetSlotRecords();

  zt::HeadlessWindow w;
  w.Click(Control::kFindSlotsButton);
  ZT_CHECK(w.GetCaption(Control::kSlotBox1) == zt::platform::Utf8ToGbk(kSlotName));
  w.Click(Control::kSlotBox1);
  ZT_CHECK(w.IsChecked(Control::kSlotBox1));

  const Text loaded = zt::DecodeSaveText(before);
  const Text shownMoney =
      ref::Between(loaded, "cashAmount=", "cash_increase_during_quarter", std::nullopt, false);
  const Text shownPoints = ref::Between(loaded, "ability_point=", "EX=15", std::nullopt, false);
  ZT_CHECK(w.GetContent(Control::kSaveTextBox) == loaded);
  ZT_CHECK(w.GetContent(Control::kShownMoneyBox) == shownMoney);
  ZT_CHECK(w.GetContent(Control::kShownPointsBox) == shownPoints);

  w.Paste(Control::kNewMoneyBox, pasteMoney);
  w.Paste(Control::kNewPointsBox, pastePoints);
  w.Click(Control::kWriteButton);  // takes the focus: the new-points box tidies its text first
  const Text typedMoney = w.GetContent(Control::kNewMoneyBox);
  const Text typedPoints = w.GetContent(Control::kNewPointsBox);
  ZT_CHECK(IsTidyNumber(typedMoney) && IsTidyNumber(typedPoints));

  const Bytes after = zt::test::ReadBytes(root.file);
  const auto& messages = w.Messages();
  ZT_CHECK(messages.size() == 1);
  const bool bom = zt::HasByteOrderMark(before);
  const std::optional<std::string_view> refusal =
      FieldRefusal(shownMoney, shownPoints, typedMoney, typedPoints);
  if (loaded.empty()) {
    ZT_CHECK(messages[0] == zt::Message(zt::kNothingLoadedMessage));
    ZT_CHECK(after == before);
  } else if (refusal) {
    ZT_CHECK(messages[0] == zt::Message(*refusal));
    ZT_CHECK(after == before);
    ZT_CHECK(!fs::exists(root.copies));
  } else if (zt::EncodeSaveText(loaded, bom) != before) {
    ZT_CHECK(messages[0] == zt::Message(zt::kUnkeepableMessage));
    ZT_CHECK(after == before);
  } else {
    ZT_CHECK(messages[0] == zt::Message(zt::kChangedMessage));
    const Text patched = Replaced(Replaced(loaded, zt::kMoneyKey, shownMoney, typedMoney),
                                  zt::kPointsKey, shownPoints, typedPoints);
    ZT_CHECK(after == zt::EncodeSaveText(patched, bom));
    if (patched == loaded) ZT_CHECK(after == before);
    // The file as it was is kept: one copy, byte for byte.
    std::size_t copies = 0;
    for (const auto& entry : fs::directory_iterator(root.copies)) {
      ++copies;
      ZT_CHECK(zt::test::ReadBytes(entry.path()) == before);
    }
    ZT_CHECK(copies == 1);
  }
  // Only the slot file stays in the slot folder.
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(root.slot)) ++entries;
  ZT_CHECK(entries == 1);
  return 0;
}
