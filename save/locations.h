// Where the game keeps its saves: one sub-folder per save slot under the save root, each holding
// the slot file ini.txt. Paths are code page 936 texts.
#pragma once

#include "text/text.h"

namespace zt {

// The logon name (GetUserNameW into a buffer of 50 characters, the terminating zero included) as
// code page 936 text; "" when the system gives none or it does not fit. Fetched anew every call.
Text CurrentUserName();

// "C:\Users\" + user name + "\AppData\LocalLow\Quorvel\Vexalia\Archives" unless that folder is
// known not to exist (with no user name the two separators stand side by side). Then the LocalLow
// known folder + "\Quorvel\Vexalia\Archives": the profile folder's name need not be the logon name
// (a renamed account, a "name.PC" or "name.DOMAIN" profile, a profile on another drive). Without a
// LocalLow folder from the system, the first path. No separator at the end; looked up anew every
// call.
Text SaveRoot();

// The save root + "\" + slotName + "\ini.txt"; the save root is looked up anew.
Text SlotFilePath(const Text& slotName);
// The save root + "\" + slotName: the slot's folder.
Text SlotFolderPath(const Text& slotName);

// What answers to a name in a folder. The system's own lookup by path ignores letter case and
// takes 8.3 short names (Windows; Wine also on a case-sensitive Linux disk, and also through
// "\\?\" paths): "Nova" finds a folder "nova", "nova~dmp.6" finds "Nova Archive~1.6". Only a
// listing of the folder tells whether an entry has exactly the name.
enum class NameState {
  kPresent,  // an entry of exactly this name (the slot's own folder, unless a file took it)
  kMissing,  // nothing: a folder made by this name is a new one of its own
  kTaken,    // no entry of exactly this name, yet the name leads somewhere: a folder whose name
             // differs in letter case only, or one whose short name it is
  kUnknown,  // the folder could not be listed
};
NameState StateOfName(const Text& folder, const Text& name);

// Whether the slot's own folder is under the save root, found by its exact name in a listing.
bool SlotFolderExists(const Text& slotName);

// The slot file's bytes, read only through the slot's own folder: a lookup by path would also
// take a folder whose name differs in letter case, or whose short name this is, which is another
// slot. Empty when that folder is not there, or the file is missing or cannot be read (as
// ReadWholeFile).
Bytes ReadSlotFile(const Text& slotName);

// Appends to `names` the name of every sub-folder of `folder` whose name does not begin with
// ".", in the system's order (hidden, system and read-only folders are taken like any other), and
// returns the member count of `names` afterwards. A folder that does not exist or cannot be
// listed adds nothing.
Int ListSubfolders(const Text& folder, TextArray& names);

}  // namespace zt
