#include "tests/test_files.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <random>

#include "platform/platform.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace zt::test {

namespace fs = std::filesystem;

fs::path FsPath(const Text& path) {
#ifdef _WIN32
  return fs::path(platform::MultiByteToWide(platform::kCodePageGbk, path));
#else
  return fs::path(platform::GbkToUtf8(path));
#endif
}

Text TextPath(const fs::path& path) {
#ifdef _WIN32
  return platform::WideToMultiByte(platform::kCodePageGbk, path.u16string());
#else
  return platform::Utf8ToGbk(path.string());
#endif
}

fs::path ExactPath(const fs::path& path) {
#ifdef _WIN32
  std::wstring wide = path.wstring();
  for (wchar_t& c : wide) {
    if (c == L'/') c = L'\\';
  }
  if (wide.rfind(L"\\\\?\\", 0) == 0) return fs::path(wide);
  return fs::path(L"\\\\?\\" + wide);
#else
  return path;
#endif
}

bool MakeExactFolder(const fs::path& path) {
#ifdef _WIN32
  return ::CreateDirectoryW(ExactPath(path).c_str(), nullptr) != 0;
#else
  std::error_code error;
  return fs::create_directory(path, error);
#endif
}

TempFolder::TempFolder() {
  static std::atomic<int> counter{0};
  std::random_device seed;
  path_ = fs::temp_directory_path() /
          ("zentravo-test-" + std::to_string(seed()) + "-" + std::to_string(counter++));
  fs::create_directories(path_);
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // Read-only files left by a test must not keep the folder alive.
  for (const auto& entry : fs::recursive_directory_iterator(path_, ignored)) {
    fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add, ignored);
  }
  fs::remove_all(path_, ignored);
}

Text TempFolder::Join(const Text& name) const {
#ifdef _WIN32
  return TextConcat(TextPath(path_), "\\", name);
#else
  return TextConcat(TextPath(path_), "/", name);
#endif
}

Bytes ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, const Bytes& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
}

Bytes Replaced(Bytes text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != Bytes::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

std::vector<std::string> Listing(const fs::path& folder) {
  std::vector<std::string> names;
#ifdef _WIN32
  // FindFirstFileW takes a folder by its exact name, which std::filesystem does not.
  WIN32_FIND_DATAW found;
  HANDLE search = ::FindFirstFileW((ExactPath(folder).wstring() + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      if (name != L"." && name != L"..") names.push_back(fs::path(name).string());
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
  }
#else
  std::error_code missing;
  for (const auto& entry : fs::directory_iterator(folder, missing)) {
    names.push_back(entry.path().filename().string());
  }
#endif
  std::sort(names.begin(), names.end());
  return names;
}

void RemoveExactFolder(const fs::path& folder) {
#ifdef _WIN32
  // Only files are expected inside.
  WIN32_FIND_DATAW found;
  const std::wstring exact = ExactPath(folder).wstring();
  HANDLE search = ::FindFirstFileW((exact + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring file = exact + L"\\" + name;
      ::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
      ::DeleteFileW(file.c_str());
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
  }
  ::RemoveDirectoryW(exact.c_str());
#else
  std::error_code ignored;
  fs::remove_all(folder, ignored);
#endif
}

}  // namespace zt::test
