// The calls the process list is walked with (processes.cpp). A test may put a stand-in for a
// call in their place to see what it is given, and put the call back after.
#pragma once

#include <windows.h>
// (the header below needs windows.h first)
#include <tlhelp32.h>

namespace zt::platform {

struct ProcessCalls {
  decltype(&::CreateToolhelp32Snapshot) createSnapshot;
  decltype(&::Process32FirstW) first;
  decltype(&::Process32NextW) next;
};

// The calls in use: the system's own unless a test put others in their place.
ProcessCalls& ProcessCallsInUse();

}  // namespace zt::platform
