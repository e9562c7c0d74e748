#include "save/locations.h"

#include <algorithm>

#include "platform/platform.h"
#include "save/codec.h"

namespace zt {

namespace {

constexpr int kUserNameBufferChars = 50;
constexpr std::string_view kUsers = "C:\\Users\\";
constexpr std::string_view kLocalLow = "\\AppData\\LocalLow";
constexpr std::string_view kArchives = "\\Quorvel\\Vexalia\\Archives";
constexpr std::string_view kSlotFile = "\\ini.txt";

}  // namespace

Text CurrentUserName() { return platform::UserName(kUserNameBufferChars).value_or(Text()); }

Text SaveRoot() {
  const Text byLogonName = TextConcat(kUsers, CurrentUserName(), kLocalLow, kArchives);
  // Only a folder known to be missing sends the look elsewhere: a look that failed (a held
  // folder, an I/O error) keeps the path the slot was loaded from.
  if (platform::FolderExists(byLogonName) != false) return byLogonName;
  const std::optional<Text> localLow = platform::LocalAppDataLowFolder();
  return localLow ? TextConcat(*localLow, kArchives) : byLogonName;
}

Text SlotFilePath(const Text& slotName) { return TextConcat(SlotFolderPath(slotName), kSlotFile); }

Text SlotFolderPath(const Text& slotName) { return TextConcat(SaveRoot(), "\\", slotName); }

NameState StateOfName(const Text& folder, const Text& name) {
  const Text parent = platform::ExtendedLengthPath(folder);
  const std::optional<std::vector<Text>> names = platform::EntryNames(parent);
  if (!names) return NameState::kUnknown;
  if (std::find(names->begin(), names->end(), name) != names->end()) return NameState::kPresent;
  return platform::PathExists(TextConcat(parent, "\\", name)) ? NameState::kTaken
                                                                 : NameState::kMissing;
}

bool SlotFolderExists(const Text& slotName) {
  return StateOfName(SaveRoot(), slotName) == NameState::kPresent;
}

Bytes ReadSlotFile(const Text& slotName) {
  return SlotFolderExists(slotName) ? ReadWholeFile(SlotFilePath(slotName)) : Bytes();
}

Int ListSubfolders(const Text& folder, TextArray& names) {
  Text pattern = folder;
  if (pattern.empty() || pattern.back() != '\\') pattern += '\\';
  pattern += "*.*";
  for (const platform::FolderEntry& entry : platform::FindEntries(pattern)) {
    // "." and ".." and every other name that begins with a full stop.
    if (entry.isFolder && TextCompare(TextLeft(entry.name, 1), ".") != 0) {
      names.push_back(entry.name);
    }
  }
  return static_cast<Int>(names.size());
}

}  // namespace zt
