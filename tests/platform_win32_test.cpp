// The Windows platform layer's own calls that only a run of the real editor would otherwise show
// wrong: the process list the running-game guard walks, and how the known folders are asked for.
#include <windows.h>
// (the headers below need windows.h first)
#include <knownfolders.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cwchar>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/processes.h"
#include "platform/win32/known_folders.h"
#include "platform/win32/process_calls.h"

namespace zt::platform {
namespace {

// This program's own image name ("platform_win32_test.exe"), as the process list gives names.
Text OwnImageName() {
  wchar_t path[MAX_PATH];
  const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring name(path, length);
  name = name.substr(name.find_last_of(L"\\/") + 1);
  return WideToMultiByte(
      kCodePageGbk,
      std::u16string_view(reinterpret_cast<const char16_t*>(name.data()), name.size()));
}

// The walk sees every running process, this test among them: Process32FirstW gives nothing
// unless the entry's size is set first, and the guard would then never find the game.
TEST(ProcessList, HoldsThisProgram) {
  const Text self = OwnImageName();
  ASSERT_FALSE(self.empty());
  int seen = 0;
  bool found = false;
  EXPECT_TRUE(VisitProcesses([&](const Text& name) {
    ++seen;
    found = found || TextToLower(name) == TextToLower(self);
    return false;
  }));
  EXPECT_TRUE(found) << "among " << seen << " processes";
  // A walk stops where the visitor says so.
  seen = 0;
  EXPECT_TRUE(VisitProcesses([&](const Text&) { return ++seen == 1; }));
  EXPECT_EQ(seen, 1);
}

// What the walk hands the system: a snapshot of processes only (heaps, threads and modules of
// every process cost time and are not read), and each entry with its size set to that of the
// wide entry, which Process32FirstW and Process32NextW check before they write into it.
struct ProcessCall {
  const char* call;
  DWORD value;  // the snapshot's flags, or the entry's dwSize
};
std::vector<ProcessCall> g_processCalls;
ProcessCalls g_realProcessCalls;

HANDLE WINAPI SnapshotStandIn(DWORD flags, DWORD process) {
  g_processCalls.push_back({"CreateToolhelp32Snapshot", flags});
  return g_realProcessCalls.createSnapshot(flags, process);
}
BOOL WINAPI FirstStandIn(HANDLE snapshot, PROCESSENTRY32W* entry) {
  g_processCalls.push_back({"Process32FirstW", entry->dwSize});
  return g_realProcessCalls.first(snapshot, entry);
}
BOOL WINAPI NextStandIn(HANDLE snapshot, PROCESSENTRY32W* entry) {
  g_processCalls.push_back({"Process32NextW", entry->dwSize});
  return g_realProcessCalls.next(snapshot, entry);
}

TEST(ProcessList, AsksForProcessesOnlyWithTheEntrysSizeSet) {
  g_realProcessCalls = ProcessCallsInUse();
  ProcessCallsInUse() = {&SnapshotStandIn, &FirstStandIn, &NextStandIn};
  g_processCalls.clear();
  int seen = 0;
  const bool walked = VisitProcesses([&](const Text&) { return ++seen == 2; });
  ProcessCallsInUse() = g_realProcessCalls;
  EXPECT_TRUE(walked);
  const DWORD size = sizeof(PROCESSENTRY32W);
  const std::vector<std::pair<std::string, DWORD>> expected = {
      {"CreateToolhelp32Snapshot", TH32CS_SNAPPROCESS},
      {"Process32FirstW", size},
      {"Process32NextW", size},
  };
  std::vector<std::pair<std::string, DWORD>> made;
  for (const ProcessCall& c : g_processCalls) made.emplace_back(c.call, c.value);
  EXPECT_EQ(made, expected);
}

// ---- Known folders ---------------------------------------------------------------------------
// A stand-in for SHGetKnownFolderPath that notes what it was asked and gives what the test
// chooses; and one for CoTaskMemFree that frees what it gave.
struct Asked {
  GUID id;
  DWORD flags;
};
std::vector<Asked> g_asked;
std::optional<std::wstring> g_answer;  // nullopt: the call fails

HRESULT WINAPI GetKnownFolderPathStandIn(REFKNOWNFOLDERID id, DWORD flags, HANDLE, PWSTR* path) {
  g_asked.push_back({id, flags});
  *path = nullptr;
  if (!g_answer) return E_FAIL;
  *path = new wchar_t[g_answer->size() + 1];
  std::wmemcpy(*path, g_answer->c_str(), g_answer->size() + 1);
  return S_OK;
}
void WINAPI TaskMemFreeStandIn(void* memory) { delete[] static_cast<wchar_t*>(memory); }

class KnownFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    real_ = KnownFolderCallsInUse();
    ASSERT_NE(real_.getKnownFolderPath, nullptr);
    KnownFolderCallsInUse() = {&GetKnownFolderPathStandIn, &TaskMemFreeStandIn};
    g_asked.clear();
  }
  void TearDown() override { KnownFolderCallsInUse() = real_; }
  KnownFolderCalls real_;
};

// Both folders are asked for without the check that they exist: under Wine a user other than
// the one the prefix was made for has no LocalLow yet, and a verified call would find no saves
// and keep no copies.
TEST_F(KnownFolders, AreAskedForWithoutTheCheckThatTheyExist) {
  g_answer = L"C:\\users\\player\\AppData\\LocalLow";
  EXPECT_EQ(LocalAppDataLowFolder(), Text("C:\\users\\player\\AppData\\LocalLow"));
  g_answer = L"C:\\users\\player\\AppData\\Local";
  EXPECT_EQ(LocalAppDataFolder(), Text("C:\\users\\player\\AppData\\Local"));
  ASSERT_EQ(g_asked.size(), 2u);
  EXPECT_TRUE(IsEqualGUID(g_asked[0].id, FOLDERID_LocalAppDataLow));
  EXPECT_TRUE(IsEqualGUID(g_asked[1].id, FOLDERID_LocalAppData));
  for (const Asked& asked : g_asked) EXPECT_EQ(asked.flags, DWORD{KF_FLAG_DONT_VERIFY});
}

// What the folders are when the system gives none, or one code page 936 cannot name exactly.
TEST_F(KnownFolders, WithoutAFolderOrAName) {
  const struct {
    const char* what;
    std::optional<std::wstring> answer;
    std::optional<Text> folder;
  } cases[] = {
      {"a Chinese user", L"C:\\users\\\x73A9\x5BB6\\AppData\\LocalLow",
       Text("C:\\users\\\xCD\xE6\xBC\xD2\\AppData\\LocalLow")},  // 玩家
      {"the call fails", std::nullopt, std::nullopt},
      {"an empty path", L"", std::nullopt},
      {"a letter code page 936 lacks", L"C:\\users\\J\x00F6rg\\AppData\\LocalLow", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    g_answer = c.answer;
    EXPECT_EQ(LocalAppDataLowFolder(), c.folder);
  }
}

}  // namespace
}  // namespace zt::platform
