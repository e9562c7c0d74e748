// The kind of a failed file step from the errno the system call left (platform/posix/files.cpp).
#pragma once

#include "platform/platform.h"

namespace zt::platform {

IoError FromErrno(int e);

}  // namespace zt::platform
