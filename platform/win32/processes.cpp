#include "platform/processes.h"

#include <windows.h>
// (the headers below need windows.h first)
#include <tlhelp32.h>

#include <string>

#include "platform/win32/process_calls.h"

namespace zt::platform {

ProcessCalls& ProcessCallsInUse() {
  static ProcessCalls calls = {&::CreateToolhelp32Snapshot, &::Process32FirstW, &::Process32NextW};
  return calls;
}

namespace {

// A Tool Help snapshot; closes itself.
class Snapshot {
 public:
  explicit Snapshot(HANDLE handle) : handle_(handle) {}
  Snapshot(const Snapshot&) = delete;
  Snapshot& operator=(const Snapshot&) = delete;
  ~Snapshot() {
    if (IsValid()) CloseHandle(handle_);
  }
  bool IsValid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

// UTF-16 to code page 936 without best fit: a character the code page lacks becomes '?', which
// no file name holds, so it can never make a name look like another one.
Text ImageNameToText(const wchar_t* name) {
  const int length = lstrlenW(name);
  if (length == 0) return Text();
  const int size =
      WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, name, length, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return Text();
  Text text(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, name, length, text.data(), size, nullptr, nullptr);
  return text;
}

}  // namespace

bool VisitProcesses(const ProcessVisitor& visit) {
  // Processes only: heaps, threads and modules of every process would cost time and are not read.
  const ProcessCalls& calls = ProcessCallsInUse();
  Snapshot snapshot(calls.createSnapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot.IsValid()) return false;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = calls.first(snapshot.get(), &entry); more;
       more = calls.next(snapshot.get(), &entry)) {
    entry.szExeFile[MAX_PATH - 1] = L'\0';
    if (visit(ImageNameToText(entry.szExeFile))) break;
  }
  return true;
}

}  // namespace zt::platform
