// The kind of a failed file step from the last-error code the system call left
// (platform/win32/files.cpp).
#pragma once

#include <windows.h>

#include "platform/platform.h"

namespace zt::platform {

IoError FromLastError(DWORD e);

}  // namespace zt::platform
