// A save root with slot folders for the handler tests, and the folder where the editor keeps its
// copies of them. Natively both lie under a temporary folder that stands for drive C:
// (C:\LocalAppData stands for the local application data folder). Under Windows the handlers
// use the real fixed save root and the user's real local application data folder, so the tree
// is made only inside a disposable Wine prefix (one with the marker C:\zentravo-test-sandbox);
// anywhere else the tests that need it are skipped and no player's save is ever touched.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/test_files.h"
#include "text/text.h"

namespace zt::test {

class SaveTree {
 public:
  // Why the tree cannot be made here, or nullopt when it can.
  static std::optional<std::string> Refusal();

  // Starts with no save root at all.
  SaveTree();
  ~SaveTree();
  SaveTree(const SaveTree&) = delete;
  SaveTree& operator=(const SaveTree&) = delete;

  // The save root as the file system names it.
  std::filesystem::path Root() const;
  void MakeRoot();
  // Makes a slot folder (and the root); returns it.
  std::filesystem::path MakeSlot(const Text& name);
  // The slot file of a slot, whether or not it exists.
  std::filesystem::path SlotFile(const Text& name) const;
  // Makes the slot folder and writes its ini.txt.
  void WriteSlotFile(const Text& name, const Bytes& bytes);
  Bytes ReadSlotFile(const Text& name) const;

  // The folder of a slot's copies, whether or not it exists.
  std::filesystem::path BackupFolder(const Text& name) const;
  // The folder of every slot's copies (<local app data>\Zentravo修改器).
  std::filesystem::path BackupsRoot() const;
  // The names of a slot's copies, sorted; none when the folder is missing.
  std::vector<std::string> Copies(const Text& name) const;

 private:
#ifndef _WIN32
  TempFolder drive_;  // stands for C:
#endif
  Text localAppData_;  // as the tree was made
};

// A save's text with the two fields, as UTF-8 bytes; `eol` ends every line.
Bytes SaveText(const std::string& money, const std::string& points,
               const std::string& eol = "\r\n");

// The fixture tests/data/ini.txt: a few hundred CR LF lines, Chinese texts, money 1500, points 12.
Bytes FixtureSave();

// File states that make a write fail.
void MakeReadOnly(const std::filesystem::path& file, bool readOnly);
void MakeHidden(const std::filesystem::path& folder);  // Windows only; nothing natively

// Holds a file open without sharing, as another program can (Windows only).
class HeldOpen {
 public:
  explicit HeldOpen(const std::filesystem::path& file);
  ~HeldOpen();
  HeldOpen(const HeldOpen&) = delete;
  HeldOpen& operator=(const HeldOpen&) = delete;
  bool IsHeld() const { return held_; }

 private:
  [[maybe_unused]] void* handle_ = nullptr;  // Windows only
  bool held_ = false;
};

}  // namespace zt::test
