// Where the game keeps its saves: one sub-folder per save slot under a fixed save root built from
// the logon name, each holding the slot file ini.txt. Paths are code page 936 texts.
#pragma once

#include "text/text.h"

namespace zt {

// The logon name (GetUserNameW into a buffer of 50 characters, the terminating zero included) as
// code page 936 text; "" when the system gives none or it does not fit. Fetched anew every call.
Text CurrentUserName();

// "C:\Users\" + user name + "\AppData\LocalLow\Quorvel\Vexalia\Archives", no separator at the
// end. With no user name the two separators stand side by side.
Text SaveRoot();

// The save root + "\" + slotName + "\ini.txt"; the user name is fetched anew.
Text SlotFilePath(const Text& slotName);

// Appends to `names` the name of every sub-folder of `folder` whose name does not begin with
// ".", in the system's order (hidden, system and read-only folders are taken like any other), and
// returns the member count of `names` afterwards. A folder that does not exist or cannot be
// listed adds nothing.
Int ListSubfolders(const Text& folder, TextArray& names);

}  // namespace zt
