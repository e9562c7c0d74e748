// Errors for the fault seam (platform/platform.h) in the system's own terms, for tests that need
// one of each path rather than a table per platform.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#endif

namespace zt::test {

#ifdef _WIN32
// An error no file step treats specially: the step fails.
inline constexpr int kIoFailure = ERROR_IO_DEVICE;
// Another program holds the file: opening fails at once, moving and deleting wait a while.
inline constexpr int kHeldFile = ERROR_SHARING_VIOLATION;
#else
inline constexpr int kIoFailure = EIO;
inline constexpr int kHeldFile = EBUSY;
#endif

}  // namespace zt::test
