#include "app/restore_list.h"

#include <algorithm>
#include <exception>
#include <new>
#include <string>
#include <utility>

#include "app/messages.h"
#include "platform/platform.h"
#include "save/codec.h"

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
  const auto before = [](const CopiedSlot& a, const CopiedSlot& b) {
    if (a.newest != b.newest) return a.newest > b.newest;  // nullopt sorts last
    return TextCompare(a.name, b.name) < 0;
  };
  // By insertion: a few dozen slots at most, and a fraction of the code std::stable_sort brings.
  for (std::size_t i = 1; i < slots.size(); ++i) {
    for (std::size_t j = i; j > 0 && before(slots[j], slots[j - 1]); --j) {
      std::swap(slots[j], slots[j - 1]);
    }
  }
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

CopyValues ReadCopyValues(const Text& copyPath, const std::atomic<bool>* cancel) {
  const auto cancelled = [cancel] { return cancel && cancel->load(std::memory_order_relaxed); };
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
        if (cancelled()) return {};
        const std::size_t have = start.size();
        const auto piece =
            std::min<std::int64_t>(kReadPiece, static_cast<std::int64_t>(goal - have));
        start.resize(have + static_cast<std::size_t>(piece));
        const std::int64_t got = pf::ReadSome(file, start.data() + have, piece, &error);
        if (got < 0) return {};
        start.resize(have + static_cast<std::size_t>(got));
        atEnd = got == 0;  // the file became shorter: what arrived is the content
      }
      if (cancelled()) return {};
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
  // stamp is YYYYMMDDhhmmss: the digits from the right, with the separators between the pairs.
  std::int64_t s = order.stamp;
  char text[] = "0000-00-00 00:00:00";
  for (int at = sizeof text - 2; at >= 0; --at) {
    if (text[at] != '0') continue;  // a separator
    text[at] = static_cast<char>('0' + s % 10);
    s /= 10;
  }
  return text;
}

Text SizeText(std::int64_t bytes) {
  // Whole numbers only: the list shows tenths of a megabyte, rounded.
  if (bytes < 1024) return TextConcat(std::to_string(bytes), " ", Message(kBytesUnit));
  if (bytes < 1024 * 1024) {
    return TextConcat(std::to_string((bytes + 1023) / 1024), " ", Message(kKilobytesUnit));
  }
  const std::int64_t tenths = (bytes * 10 + (std::int64_t{1} << 19)) >> 20;
  return TextConcat(std::to_string(tenths / 10), ".", std::to_string(tenths % 10), " ",
                    Message(kMegabytesUnit));
}

// ---- ValueReads -------------------------------------------------------------------------------

ValueReads::ValueReads(std::vector<Text> paths)
    : paths_(std::move(paths)), values_(paths_.size()) {}

void ValueReads::Run(const std::function<void()>& ready) {
  for (std::size_t row = done_.load(std::memory_order_relaxed); row < paths_.size(); ++row) {
    if (cancelled()) return;
    if (!paths_[row].empty()) values_[row] = ReadCopyValues(paths_[row], &cancelled_);
    if (cancelled()) return;  // a read cut short says nothing about the copy
    done_.store(row + 1, std::memory_order_release);
    if (ready) ready();
  }
}

std::vector<std::pair<int, CopyValues>> ValueReads::TakeReady() {
  std::vector<std::pair<int, CopyValues>> ready;
  const std::size_t done = done_.load(std::memory_order_acquire);
  for (; taken_ < done; ++taken_) {
    if (!paths_[taken_].empty()) {
      ready.emplace_back(static_cast<int>(taken_), std::move(values_[taken_]));
    }
  }
  return ready;
}

// ---- RestoreList -------------------------------------------------------------------------------

void RestoreList::Fill(const Text& slot, const Text& copyPath) {
  slots_ = SlotsWithCopies();
  chosenSlot_ = slots_.empty() ? -1 : 0;
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    if (slots_[i].name == slot) chosenSlot_ = static_cast<int>(i);
  }
  ListCopiesOfChosenSlot(copyPath);
}

void RestoreList::ChooseSlot(int index) {
  chosenSlot_ = index >= 0 && index < static_cast<int>(slots_.size()) ? index : -1;
  ListCopiesOfChosenSlot(Text());
}

void RestoreList::ChooseCopy(int row) { chosenCopy_ = row >= 0 && row < rowCount() ? row : -1; }

Text RestoreList::Hint() const { return Message(slots_.empty() ? kNoCopiesHint : kRestoreHint); }

void RestoreList::ListCopiesOfChosenSlot(const Text& copyPath) {
  reads_->Cancel();
  rows_.clear();
  chosenCopy_ = -1;
  const std::vector<CopyRow> copies =
      chosenSlot_ >= 0 ? ListCopies(slots_[static_cast<std::size_t>(chosenSlot_)].folder)
                       : std::vector<CopyRow>();
  std::vector<Text> toRead;
  for (const CopyRow& copy : copies) {
    Row row{copy, {}};
    const auto cell = [&row](CopyColumn column) -> Text& {
      return row.cells[static_cast<std::size_t>(column)];
    };
    cell(CopyColumn::kMadeAt) = copy.madeAt;
    if (copy.size < 0) {
      cell(CopyColumn::kNote) = Message(kUnreadableNote);
      toRead.emplace_back();  // keeps the rows in step; nothing is read
    } else {
      cell(CopyColumn::kMoney) = Message(kReadingNote);
      cell(CopyColumn::kSize) = SizeText(copy.size);
      if (copy.first) cell(CopyColumn::kNote) = Message(kFirstCopyNote);
      toRead.push_back(copy.path);
    }
    if (!copyPath.empty() && copy.path == copyPath) chosenCopy_ = static_cast<int>(rows_.size());
    rows_.push_back(std::move(row));
  }
  if (chosenCopy_ < 0 && !rows_.empty()) chosenCopy_ = 0;
  reads_ = std::make_shared<ValueReads>(std::move(toRead));
}

std::vector<int> RestoreList::TakeValues() {
  std::vector<int> changed;
  for (auto& [row, values] : reads_->TakeReady()) {
    Text* cells = rows_[static_cast<std::size_t>(row)].cells;
    if (values.readable) {
      cells[static_cast<int>(CopyColumn::kMoney)] = std::move(values.money);
      cells[static_cast<int>(CopyColumn::kPoints)] = std::move(values.points);
    } else {
      cells[static_cast<int>(CopyColumn::kMoney)].clear();
      cells[static_cast<int>(CopyColumn::kNote)] = Message(kUnreadableNote);
    }
    changed.push_back(row);
  }
  return changed;
}

std::optional<RestoreOutcome> RestoreList::RestoreChosen(Window& window, const AskYesNo& ask) {
  if (chosenSlot_ < 0 || chosenCopy_ < 0) return std::nullopt;
  const Row& chosen = rows_[static_cast<std::size_t>(chosenCopy_)];
  const RestoreRequest request{slots_[static_cast<std::size_t>(chosenSlot_)].name, chosen.copy.path,
                               chosen.copy.madeAt};
  // A refusal the slot's folder gives comes instead of the question, never after it.
  bool folderMissing = false;
  const std::optional<RestoreOutcome> refused =
      RefusalOfSlotFolder(window, request.slotName, &folderMissing);
  if (!refused && !ask(RestoreQuestion(request, folderMissing))) return std::nullopt;
  RestoreOutcome outcome = refused.value_or(RestoreOutcome::kWriteFailed);
  try {
    if (!refused) outcome = RestoreCopy(window, request);
  } catch (const std::exception&) {
    window.ShowMessage(Message(kUnexpectedErrorMessage));
  }
  // A failed step may still have kept a copy of the save: the lists are made again.
  if (outcome != RestoreOutcome::kRestored) Fill(request.slotName, request.copyPath);
  return outcome;
}

}  // namespace zt
