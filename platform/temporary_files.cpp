// Files written through a temporary file beside them, for both platforms: the temporary file's
// name, and the copy of a file a piece at a time. Every system call goes through the file steps
// of platform/win32/files.cpp or platform/posix/files.cpp, so the fault seam covers them.
#include <algorithm>
#include <string>

#include "platform/platform.h"

namespace zt::platform {
namespace {

Text TemporaryName(const Text& path, int n) {
  return TextConcat(path, ".zentravo-", std::to_string(n), ".tmp");
}

}  // namespace

File CreateTemporaryBeside(const Text& path, Text* temporary) {
  for (int round = 0; round < 2; ++round) {
    for (int n = 0; n < kTemporaryNames; ++n) {
      *temporary = TemporaryName(path, n);
      IoError error = IoError::kNone;
      File file = CreateNewForWriting(*temporary, &error);
      if (file.IsOpen()) return file;
      // Only a name that is taken is worth another try; a missing folder or a full disk is not.
      if (error != IoError::kExists) {
        temporary->clear();
        return File();
      }
    }
    if (round == 0) {
      for (int n = 0; n < kTemporaryNames; ++n) RemoveFile(TemporaryName(path, n));
    }
  }
  temporary->clear();
  return File();
}

bool CopyInPieces(const Text& from, const Text& to, IoError* error) {
  IoError why = IoError::kNone;
  File source = OpenForReading(from, &why);
  Text temporary;
  File copy = source.IsOpen() ? CreateTemporaryBeside(to, &temporary) : File();
  bool ok = copy.IsOpen();
  if (source.IsOpen() && !ok) why = IoError::kIo;  // no temporary file could be made
  std::string piece(static_cast<std::size_t>(kCopyPiece), '\0');
  while (ok) {
    const std::int64_t got = ReadSome(source, piece.data(), kCopyPiece, &why);
    if (got <= 0) {
      ok = got == 0;  // the end of the file
      break;
    }
    ok = WriteAll(copy, piece.data(), got, &why);
  }
  ok = ok && Flush(copy, &why);
  // A close that fails may have lost bytes that were still on their way.
  if (!copy.Close() && ok) {
    ok = false;
    why = IoError::kIo;
  }
  source.Close();  // everything was read: how the close ends changes nothing
  ok = ok && MoveOver(temporary, to, &why);
  if (!ok && !temporary.empty()) RemoveFile(temporary);
  if (!ok && error) *error = why;
  return ok;
}

}  // namespace zt::platform
