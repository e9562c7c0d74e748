// The name a file has in the end, symbolic links followed, for FinalPath (folders.cpp) and for
// the move that replaces a file (files.cpp). Outside the fault seam, as FinalPath is: when the
// system cannot say, a file is reached by the path it was given.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace zt::platform {

// The path the system gives an open file in the end (GetFinalPathNameByHandleW, in the "\\?\"
// form), in UTF-16 as it is, so that a folder named in a letter code page 936 lacks
// ("sync-Spielstände", a Korean name in a Linux home) keeps its name. nullopt when the system
// cannot say, or when that name does not open this very file (Wine 8 names "Nova.\ini.txt"
// "Nova\ini.txt", its twin).
std::optional<std::wstring> FinalName(HANDLE file);

}  // namespace zt::platform
