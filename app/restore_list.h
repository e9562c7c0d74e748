// The "恢复备份" dialog without a window: which slots have copies, a slot's copies, the money and
// points each copy holds (read on a thread of the view's choosing while the list is shown), and
// putting the chosen copy back. The dialog (shell/win32/restore_dialog.cpp) shows what this
// model holds and passes the player's choices to it; the tests drive it without a window.
//
// One thread owns a RestoreList (the dialog's); only ValueReads::Run runs on another.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "app/restore.h"
#include "app/window.h"
#include "save/backups.h"
#include "text/text.h"

namespace zt {

// A slot that has a folder of copies: its name as the folder says, and the folder.
struct CopiedSlot {
  Text name;
  Text folder;
  std::optional<CopyOrder> newest;  // where its newest copy stands; nullopt: no copy in it
};

// Every folder under <local app data>\Zentravo修改器\备份, the slots of the four boxes or not:
// the slot whose newest copy was made last comes first (so the first row is the save changed
// last), then by name; folders without a copy last. Empty when there is no such folder.
std::vector<CopiedSlot> SlotsWithCopies();

// One copy of a slot file.
struct CopyRow {
  Text path;          // the copy file
  Text madeAt;        // "2026-12-13 14:05:09", from its name
  std::int64_t size;  // in bytes; -1 when the copy cannot be opened
  bool first;         // the slot's first copy: the save as it was before the first change
};

// The copies in `folder`, newest first; the last one is the first copy ever made (first = true).
// Opens each copy only to learn its size.
std::vector<CopyRow> ListCopies(const Text& folder);

// The money and the points a copy holds, read by the field rules, without the line break that
// ends them.
struct CopyValues {
  bool readable = false;  // false: the copy could not be read; the values are empty
  Text money;
  Text points;
};
// Reads and decodes as much of the copy as the two fields need (all of it when one is missing):
// for a large one this may take a while, and it touches nothing but that file, so any thread may
// call it. It reads at most kReadPiece bytes at a time and, between two reads, gives up (not
// readable) once `cancel` is set. A copy that becomes shorter while it is read gives what was
// read before its end.
CopyValues ReadCopyValues(const Text& copyPath, const std::atomic<bool>* cancel = nullptr);
inline constexpr std::int64_t kReadPiece = std::int64_t{1} << 20;

// MoneyField and PointsField of the whole decoded save, from the first bytes of it (`whole`: all
// of them): nullopt when those bytes do not settle both fields and more must be read. A
// character cut off at the end of `start` is left out.
std::optional<std::pair<Text, Text>> FieldsOfStart(std::string_view start, bool whole);

// "2026-12-13 14:05:09" for a copy made at that second.
Text CopyTimeText(const CopyOrder& order);
// A file size as the list shows it: "512 字节", "12 KB", "1.5 MB".
Text SizeText(std::int64_t bytes);

// ---- The dialog's model ------------------------------------------------------------------------

// The columns of the list of copies, by role, in the order shown.
enum class CopyColumn {
  kMadeAt,  // when the copy was made
  kMoney,   // the money it holds ("读取中…" until read)
  kPoints,  // the points it holds
  kSize,    // its size
  kNote,    // "最早" for the slot's first copy, "无法读取" when it cannot be read
};
inline constexpr int kCopyColumnCount = 5;

// The reads of one listing of copies: each copy's money and points, in list order, on a thread of
// the view's choosing, while the dialog's thread takes what is ready. Both hold it (shared_ptr),
// so closing the dialog need not wait for the reader: it cancels, and the reader stops at its next
// read of at most kReadPiece bytes and lets go.
class ValueReads {
 public:
  // One path per row of the list; an empty one is not read (its row stays as it is).
  explicit ValueReads(std::vector<Text> paths);
  ValueReads(const ValueReads&) = delete;
  ValueReads& operator=(const ValueReads&) = delete;

  // Reads the copies in order, calling `ready` after each one; returns when all are read or once
  // cancelled. On one thread at a time.
  void Run(const std::function<void()>& ready);
  // From any thread: the reads stop at their next read.
  void Cancel() { cancelled_.store(true); }
  bool cancelled() const { return cancelled_.load(); }

  // The rows read since the last call, in order, each once (the owning thread only).
  std::vector<std::pair<int, CopyValues>> TakeReady();

 private:
  std::vector<Text> paths_;
  std::vector<CopyValues> values_;
  std::atomic<std::size_t> done_{0};  // values_[0, done_) are written and stay as they are
  std::size_t taken_ = 0;
  std::atomic<bool> cancelled_{false};
};

// The player's answer to a question (Yes/No); the dialog asks with a message box.
using AskYesNo = std::function<bool(const Text& question)>;

class RestoreList {
 public:
  RestoreList() = default;
  RestoreList(const RestoreList&) = delete;
  RestoreList& operator=(const RestoreList&) = delete;
  ~RestoreList() { Close(); }

  // Lists the slots again and chooses the one named `slot` (the first when it is not there), and
  // its copy at `copyPath` (the newest when it is not there).
  void Fill(const Text& slot = Text(), const Text& copyPath = Text());
  // Chooses the slot at `index` (-1: none) and lists its copies, the newest chosen; their values
  // are to be read by the new reads(), and the earlier reads are cancelled: what they still give
  // is never shown.
  void ChooseSlot(int index);
  // Chooses the copy at `row` (-1: none).
  void ChooseCopy(int row);

  const std::vector<CopiedSlot>& slots() const { return slots_; }
  int chosenSlot() const { return chosenSlot_; }
  int chosenCopy() const { return chosenCopy_; }
  int rowCount() const { return static_cast<int>(rows_.size()); }
  // A cell of the list of copies, as shown (code page 936).
  const Text& Cell(int row, CopyColumn column) const {
    return rows_[static_cast<std::size_t>(row)].cells[static_cast<std::size_t>(column)];
  }
  // The hint under the lists: what a restore does, or that there is no copy yet.
  Text Hint() const;

  // The reads of the listed copies' values, for the view to Run on a thread of its own (or
  // inline); a new one after each listing. Never null.
  const std::shared_ptr<ValueReads>& reads() const { return reads_; }
  // Puts what the current reads have ready into the rows; the rows that changed.
  std::vector<int> TakeValues();

  // Puts the chosen copy back once `ask` says yes to the question (RestoreCopy, which says how it
  // went in a message box). A restore the slot's folder refuses (RefusalOfSlotFolder) is refused
  // without the question. nullopt when no copy is chosen or the answer is no. Unless the copy
  // was restored, the lists are made again with the same slot and copy chosen (a failed step may
  // have kept a copy). An exception on the way (memory running out) is said as an unexpected
  // error; the replace is whole or nothing, so the save is as it was.
  std::optional<RestoreOutcome> RestoreChosen(Window& window, const AskYesNo& ask);

  // Closing: the reads stop at their next read, nobody waits for them.
  void Close() { reads_->Cancel(); }

 private:
  struct Row {
    CopyRow copy;
    Text cells[kCopyColumnCount];
  };
  void ListCopiesOfChosenSlot(const Text& copyPath);

  std::vector<CopiedSlot> slots_;
  std::vector<Row> rows_;
  int chosenSlot_ = -1;
  int chosenCopy_ = -1;
  std::shared_ptr<ValueReads> reads_ = std::make_shared<ValueReads>(std::vector<Text>());
};

}  // namespace zt
