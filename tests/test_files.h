// Temporary folders and whole-file helpers for tests that touch the disk. Everything lives under
// the system's temporary folder; nothing here knows where the game keeps its saves.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "text/text.h"

namespace zt::test {

// A code page 936 path as the file system names it.
std::filesystem::path FsPath(const Text& path);
// A file system path as a code page 936 Text.
Text TextPath(const std::filesystem::path& path);
// An absolute path in the form that keeps a trailing dot or space of a name: "\\?\C:\..." on
// Windows (std::filesystem and the C library pass it on as it is), unchanged elsewhere.
std::filesystem::path ExactPath(const std::filesystem::path& path);
// Makes one folder by its exact name (see ExactPath); false when it could not.
bool MakeExactFolder(const std::filesystem::path& path);
// Removes a folder of files by its exact name (std::filesystem would reach its twin).
void RemoveExactFolder(const std::filesystem::path& path);

// A fresh, empty folder, removed with everything in it when the object goes.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& fs() const { return path_; }
  // The folder joined with a name (code page 936), as a Text path.
  Text Join(const Text& name) const;

 private:
  std::filesystem::path path_;
};

Bytes ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const Bytes& data);
// Every occurrence of `from` in `text` replaced by `to`, left to right (for expected contents).
Bytes Replaced(Bytes text, std::string_view from, std::string_view to);
// The names in a folder (by its exact name, see ExactPath), sorted; none when it is missing.
std::vector<std::string> Listing(const std::filesystem::path& folder);

}  // namespace zt::test
