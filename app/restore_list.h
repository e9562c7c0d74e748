// The lists of the "恢复备份" dialog without a window: which slots have copies, a slot's copies,
// and the money and points each copy holds, read from the copy itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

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
// call it.
CopyValues ReadCopyValues(const Text& copyPath);

// MoneyField and PointsField of the whole decoded save, from the first bytes of it (`whole`: all
// of them): nullopt when those bytes do not settle both fields and more must be read. A
// character cut off at the end of `start` is left out.
std::optional<std::pair<Text, Text>> FieldsOfStart(std::string_view start, bool whole);

// "2026-12-13 14:05:09" for a copy made at that second.
Text CopyTimeText(const CopyOrder& order);
// A file size as the list shows it: "512 字节", "12 KB", "1.5 MB".
Text SizeText(std::int64_t bytes);

}  // namespace zt
