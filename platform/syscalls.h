// Between the fault seam (faults.cpp) and each platform's table of system calls
// (posix/syscalls.cpp, win32/syscalls.cpp). Not for code outside platform/.
#pragma once

#include "platform/platform.h"

namespace zt::platform::faults {

// Points the table's rows for `call` at their stand-ins (true) or back at the real functions.
void UseStandIns(Call call, bool standIns);

}  // namespace zt::platform::faults
