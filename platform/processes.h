// The list of running processes, for the running-game guard.
#pragma once

#include <functional>

#include "text/text.h"

namespace zt::platform {

// Called with each process's image file name (no folder) as code page 936 text; returns true to
// stop the walk.
using ProcessVisitor = std::function<bool(const Text& imageName)>;

// Walks a snapshot of the running processes of the whole system, in the system's order, until
// `visit` returns true. A name with characters that code page 936 cannot write gets '?' for them
// (never a look-alike letter). Returns false when no snapshot could be taken.
//
// Windows: CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS) with Process32FirstW/NextW; the snapshot
// is closed before the call returns. POSIX: no process list; always false.
bool VisitProcesses(const ProcessVisitor& visit);

}  // namespace zt::platform
