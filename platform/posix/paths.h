// How the POSIX build names files: "C:\..." under the folder set by SetDriveRoot, with "/" for
// "\", and names in UTF-8. Any other path is taken as a POSIX path in code page 936.
#pragma once

#include <string>

#include "text/text.h"

namespace zt::platform {

// The POSIX path for a path Text; "" when it names drive C: and no drive root is set.
std::string NativePath(const Text& path);

}  // namespace zt::platform
