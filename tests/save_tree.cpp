#include "tests/save_tree.h"

#include <cstdlib>

#include "platform/platform.h"
#include "save/backups.h"
#include "save/locations.h"

#ifdef _WIN32
#include <windows.h>
#else
#include "platform/posix/paths.h"
#endif

namespace zt::test {

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
constexpr const wchar_t* kSandboxMarker = L"C:\\zentravo-test-sandbox";
#else
constexpr std::string_view kLocalAppData = "C:\\LocalAppData";
#endif

// A "C:\..." path as the file system names it.
fs::path OnDisk(const Text& path) {
#ifdef _WIN32
  return FsPath(path);
#else
  return fs::path(platform::NativePath(path));
#endif
}

}  // namespace

std::optional<std::string> SaveTree::Refusal() {
#ifdef _WIN32
  std::error_code error;
  if (!fs::exists(kSandboxMarker, error)) {
    return "not inside a disposable test prefix (C:\\zentravo-test-sandbox is missing); the "
           "tests that use the game's save root do not run here";
  }
#endif
  return std::nullopt;
}

SaveTree::SaveTree() {
#ifndef _WIN32
  platform::SetDriveRoot(drive_.fs().string());
  platform::SetLocalAppDataFolder(Text(kLocalAppData));
#endif
  localAppData_ = platform::LocalAppDataFolder().value_or("");
  std::error_code ignored;
  if (!Refusal()) {
    fs::remove_all(Root(), ignored);
    fs::remove_all(BackupsRoot(), ignored);
  }
}

SaveTree::~SaveTree() {
  std::error_code ignored;
  if (!Refusal() && fs::exists(Root(), ignored)) {
    for (const auto& entry : fs::recursive_directory_iterator(Root(), ignored)) {
      fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add, ignored);
    }
    fs::remove_all(Root(), ignored);
  }
  if (!Refusal()) fs::remove_all(BackupsRoot(), ignored);
#ifndef _WIN32
  platform::SetDriveRoot("");
  platform::SetLocalAppDataFolder("");
#endif
}

fs::path SaveTree::Root() const { return OnDisk(SaveRoot()); }

void SaveTree::MakeRoot() { fs::create_directories(Root()); }

fs::path SaveTree::MakeSlot(const Text& name) {
  fs::path folder = Root() / FsPath(name);
  fs::create_directories(folder);
  return folder;
}

fs::path SaveTree::SlotFile(const Text& name) const { return OnDisk(SlotFilePath(name)); }

void SaveTree::WriteSlotFile(const Text& name, const Bytes& bytes) {
  MakeSlot(name);
  WriteBytes(SlotFile(name), bytes);
}

Bytes SaveTree::ReadSlotFile(const Text& name) const { return ReadBytes(SlotFile(name)); }

fs::path SaveTree::BackupFolder(const Text& name) const {
  return OnDisk(zt::BackupFolder(localAppData_, name));
}

fs::path SaveTree::BackupsRoot() const { return BackupFolder("").parent_path().parent_path(); }

std::vector<std::string> SaveTree::Copies(const Text& name) const {
  std::error_code error;
  if (!fs::is_directory(BackupFolder(name), error)) return {};
  return Listing(BackupFolder(name));
}

Bytes SaveText(const std::string& money, const std::string& points, const std::string& eol) {
  return "[Company]" + eol + "company_name=\xE6\x98\x9F\xE6\xB2\xB3" + eol + "cashAmount=" + money +
         eol + "cash_increase_during_quarter=220" + eol + "ability_point=" + points + eol +
         "EX=15" + eol + "note=\xE6\x96\xB0\xE5\x9E\x8B" + eol;
}

Bytes FixtureSave() { return ReadBytes(fs::path(ZT_TEST_DATA) / "ini.txt"); }

void MakeReadOnly(const fs::path& file, bool readOnly) {
  fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  readOnly ? fs::perm_options::remove : fs::perm_options::add);
}

void MakeHidden([[maybe_unused]] const fs::path& folder) {
#ifdef _WIN32
  SetFileAttributesW(folder.c_str(), GetFileAttributesW(folder.c_str()) | FILE_ATTRIBUTE_HIDDEN);
#endif
}

HeldOpen::HeldOpen([[maybe_unused]] const fs::path& file) {
#ifdef _WIN32
  HANDLE h = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    handle_ = h;
    held_ = true;
  }
#endif
}

HeldOpen::~HeldOpen() {
#ifdef _WIN32
  if (held_) CloseHandle(static_cast<HANDLE>(handle_));
#endif
}

}  // namespace zt::test
