// The POSIX build has no game to look for: native tests inject their own process list.
#include "platform/processes.h"

namespace zt::platform {

bool VisitProcesses(const ProcessVisitor&) { return false; }

}  // namespace zt::platform
