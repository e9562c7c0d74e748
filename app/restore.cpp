#include "app/restore.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>

#include "app/messages.h"
#include "app/slot_boxes.h"
#include "app/slot_replace.h"
#include "platform/platform.h"
#include "save/codec.h"
#include "save/locations.h"

namespace zt {
namespace {

namespace pf = platform;

// The start of a copy decoded first for its values; a longer one only when the fields lie beyond.
constexpr std::size_t kFirstStart = std::size_t{64} << 10;

Text Join(const Text& folder, const Text& name) { return TextConcat(folder, "\\", name); }

// A field as the list shows it: without the line break that ends it.
Text WithoutLineBreak(Text field) {
  while (!field.empty() && (field.back() == '\n' || field.back() == '\r')) field.pop_back();
  return field;
}

RestoreOutcome Say(Window& window, RestoreOutcome outcome, std::string_view message) {
  window.ShowMessage(Message(message));
  return outcome;
}

}  // namespace

std::vector<CopiedSlot> SlotsWithCopies() {
  std::vector<CopiedSlot> slots;
  const std::optional<Text> appData = pf::LocalAppDataFolder();
  if (!appData) return slots;
  for (CopyFolder& found : ListCopyFolders(*appData)) {
    CopiedSlot slot{std::move(found.slotName), Join(BackupsRoot(*appData), found.folderName),
                    std::nullopt};
    const std::vector<KeptCopy> copies = CopiesNewestFirst(slot.folder);
    if (!copies.empty()) slot.newest = OrderOfCopy(copies.front().fileName);
    slots.push_back(std::move(slot));
  }
  std::stable_sort(slots.begin(), slots.end(), [](const CopiedSlot& a, const CopiedSlot& b) {
    if (a.newest != b.newest) return a.newest > b.newest;  // nullopt sorts last
    return TextCompare(a.name, b.name) < 0;
  });
  return slots;
}

std::vector<CopyRow> ListCopies(const Text& folder) {
  std::vector<CopyRow> rows;
  for (const KeptCopy& copy : CopiesNewestFirst(folder)) {
    const std::optional<CopyOrder> order = OrderOfCopy(copy.fileName);
    CopyRow row{Join(folder, copy.fileName), order ? CopyTimeText(*order) : copy.fileName, -1,
                copy.first};
    pf::IoError error = pf::IoError::kNone;
    const pf::File file = pf::OpenForReading(pf::ExtendedLengthPath(row.path), &error);
    if (file.IsOpen()) row.size = pf::FileLength(file, &error);
    rows.push_back(std::move(row));
  }
  return rows;
}

CopyValues ReadCopyValues(const Text& copyPath) {
  try {
    pf::IoError error = pf::IoError::kNone;
    pf::File file = pf::OpenForReading(pf::ExtendedLengthPath(copyPath), &error);
    if (!file.IsOpen()) return {};
    const std::int64_t length = pf::FileLength(file, &error);
    if (length < 0 || length > kLargestSaveBytes) return {};
    // Read a start of the file at a time, each four times the one before, until it holds both
    // fields: a large copy is seldom read whole.
    Bytes start;
    bool atEnd = false;
    for (std::size_t want = kFirstStart;; want *= 4) {
      const auto goal = static_cast<std::size_t>(std::min<std::int64_t>(length, want));
      while (!atEnd && start.size() < goal) {
        const std::size_t have = start.size();
        start.resize(goal);
        const std::int64_t got =
            pf::ReadSome(file, start.data() + have, static_cast<std::int64_t>(goal - have), &error);
        if (got < 0) return {};
        start.resize(have + static_cast<std::size_t>(got));
        atEnd = got == 0;  // the file became shorter: what arrived is the content
      }
      atEnd = atEnd || static_cast<std::int64_t>(start.size()) >= length;
      if (auto fields = FieldsOfStart(start, atEnd)) {
        return {true, WithoutLineBreak(fields->first), WithoutLineBreak(fields->second)};
      }
    }
  } catch (const std::bad_alloc&) {
    return {};
  }
}

std::optional<std::pair<Text, Text>> FieldsOfStart(std::string_view start, bool whole) {
  // Decoding goes character by character, so the decoded text of the bytes up to a character's
  // start is the start of the whole decoded text, and the field rules search it from its first
  // byte: a field whose two markers lie in it is the field of the whole save.
  if (!whole) {
    std::size_t end = start.size();
    while (end > 0 && (static_cast<unsigned char>(start[end - 1]) & 0xC0) == 0x80) --end;
    if (end > 0) --end;  // the character that may be cut off
    start = start.substr(0, end);
  }
  // A zero byte ends the decoded text: what lies before it is all there is.
  const bool final = whole || start.find('\0') != std::string_view::npos;
  if (start.empty() && !final) return std::nullopt;
  const Text text = DecodeSaveText(Bytes(start));
  const auto determined = [&text](std::string_view left, std::string_view right) {
    const Int c = TextFind(text, Text(left), 0, LetterCase::kExact);
    return c >= 0 &&
           TextFind(text, Text(right), c + static_cast<Int>(left.size()), LetterCase::kExact) >= 0;
  };
  if (final || (determined(kMoneyKey, kMoneyEnd) && determined(kPointsKey, kPointsEnd))) {
    return std::make_pair(MoneyField(text), PointsField(text));
  }
  return std::nullopt;
}

Text CopyTimeText(const CopyOrder& order) {
  const std::int64_t s = order.stamp;
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d",
                static_cast<int>(s / 10000000000 % 10000), static_cast<int>(s / 100000000 % 100),
                static_cast<int>(s / 1000000 % 100), static_cast<int>(s / 10000 % 100),
                static_cast<int>(s / 100 % 100), static_cast<int>(s % 100));
  return text;
}

Text SizeText(std::int64_t bytes) {
  char text[48];
  if (bytes < 1024) {
    std::snprintf(text, sizeof text, "%lld ", static_cast<long long>(bytes));
    return TextConcat(text, pf::Utf8ToGbk("字节"));
  }
  if (bytes < 1024 * 1024) {
    std::snprintf(text, sizeof text, "%lld KB", static_cast<long long>((bytes + 1023) / 1024));
  } else {
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
  }
  return text;
}

bool SlotFolderExists(const Text& slotName) {
  return StateOfName(SaveRoot(), slotName) == NameState::kPresent;
}

Text RestoreQuestion(const RestoreRequest& request, bool folderMissing) {
  Text question = TextConcat(Message(kRestoreQuestionStart), request.madeAt,
                             Message(kRestoreQuestionSlot), request.slotName,
                             Message(kRestoreQuestionEnd));
  if (folderMissing) {
    question += TextConcat(Message(kRestoreFolderGoneStart), request.slotName,
                           Message(kRestoreFolderGoneEnd));
  } else {
    question += Message(kRestoreKeepsCurrentNote);
  }
  question += Message(kRestoreCloseGameNote);
  return question;
}

namespace {

// The slot folders under the save root, as "查找公司名" counts them.
Int SlotFolderCount() {
  TextArray names;
  return ListSubfolders(SaveRoot(), names);
}

// What the player is told after the guarded replace of a restore.
std::string_view MessageOfRestore(ReplaceOutcome outcome) {
  switch (outcome) {
    case ReplaceOutcome::kReplaced: return kRestoredMessage;
    case ReplaceOutcome::kGameRunning: return kGameRunningMessage;
    case ReplaceOutcome::kBackupFailed: return kBackupFailedMessage;
    case ReplaceOutcome::kFolderFailed: return kRestoreFolderFailedMessage;
    case ReplaceOutcome::kChangedMeanwhile: return kRestoreChangedMeanwhileMessage;
    case ReplaceOutcome::kHardLinked: return kHardLinkedMessage;
    case ReplaceOutcome::kWriteFailed: break;
  }
  return kRestoreWriteFailedMessage;
}

RestoreOutcome OutcomeOfRestore(ReplaceOutcome outcome) {
  switch (outcome) {
    case ReplaceOutcome::kReplaced: return RestoreOutcome::kRestored;
    case ReplaceOutcome::kGameRunning: return RestoreOutcome::kGameRunning;
    case ReplaceOutcome::kBackupFailed: return RestoreOutcome::kBackupFailed;
    case ReplaceOutcome::kFolderFailed: return RestoreOutcome::kFolderFailed;
    case ReplaceOutcome::kChangedMeanwhile: return RestoreOutcome::kChangedMeanwhile;
    case ReplaceOutcome::kHardLinked: return RestoreOutcome::kHardLinked;
    case ReplaceOutcome::kWriteFailed: break;
  }
  return RestoreOutcome::kWriteFailed;
}

}  // namespace

RestoreOutcome RestoreCopy(Window& window, const RestoreRequest& request) {
  // Read before the current file is kept: retention may remove the chosen copy to make room.
  pf::IoError error = pf::IoError::kNone;
  std::optional<Bytes> restored = ReadWholeFileOrWhy(request.copyPath, &error);
  if (!restored) {
    return Say(window, RestoreOutcome::kCopyUnreadable, kRestoreCopyUnreadableMessage);
  }
  const NameState folder = StateOfName(SaveRoot(), request.slotName);
  if (folder == NameState::kTaken) {
    return Say(window, RestoreOutcome::kNameTaken, kRestoreNameTakenMessage);
  }
  if (folder == NameState::kUnknown) {  // the save root could not be listed
    return Say(window, RestoreOutcome::kWriteFailed, kRestoreWriteFailedMessage);
  }
  if (folder == NameState::kMissing &&
      SlotFolderCount() >= static_cast<Int>(kSlotBoxes.size())) {
    return Say(window, RestoreOutcome::kTooManySlots, kRestoreTooManySlotsMessage);
  }
  // The save as it is now becomes a copy, so that this restore can be undone by another. Only a
  // slot file that is not there at all has nothing to keep; one that cannot be read stops here.
  std::optional<Bytes> current;
  if (folder == NameState::kPresent) {
    current = ReadWholeFileOrWhy(SlotFilePath(request.slotName), &error);
    if (!current && error != pf::IoError::kNotFound) {
      return Say(window, RestoreOutcome::kBackupFailed, kBackupFailedMessage);
    }
  }
  const ReplaceOutcome outcome =
      ReplaceSlotFile(window, SlotReplace{request.slotName, std::move(current),
                                          folder == NameState::kMissing},
                      [&restored] { return std::move(*restored); });
  return Say(window, OutcomeOfRestore(outcome), MessageOfRestore(outcome));
}

}  // namespace zt
