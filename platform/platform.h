// The thin layer over the operating system that text/ and save/ never see past: code page
// conversion, whole-file input and output in small steps, the logon name and folder listing.
//
// Paths and names cross this layer as code page 936 Texts ("C:\Users\...\ini.txt"). On Windows
// they become UTF-16 with code page 936 named explicitly (never CP_ACP), so Chinese user and slot
// names open the same file whatever the system's language. The POSIX build, used for native
// tests, maps "C:\" to a folder the test chooses (SetDriveRoot) and "\" to "/", and names the
// files in UTF-8.
//
// Window, message queue, process list and tick count live in the shell's own headers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/text.h"

namespace zt::platform {

// ---- Code pages --------------------------------------------------------------------------------

inline constexpr unsigned kCodePageUtf8 = 65001;
inline constexpr unsigned kCodePageGbk = 936;

// MultiByteToWideChar(codePage, 0, ...): lenient. Invalid UTF-8 becomes U+FFFD (one or more per
// invalid sequence, as Windows does); a code page 936 lead byte without a valid trail becomes '?'.
// A zero byte converts like any other character. Only code pages 65001 and 936 are supported.
std::u16string MultiByteToWide(unsigned codePage, std::string_view bytes);

// WideCharToMultiByte(codePage, 0, ...): lenient. A character code page 936 cannot write becomes
// '?' (Windows also best-fits some, such as U+00C0 -> 'a' with grave; the POSIX build does not);
// a lone surrogate becomes U+FFFD in UTF-8.
std::string WideToMultiByte(unsigned codePage, std::u16string_view wide);

// UTF-8 to code page 936 through UTF-16, as the two calls above would give it (the POSIX build
// skips the UTF-16 buffer). The save file codec, and the program's fixed texts: source files are
// UTF-8, and Utf8ToGbk("信息：") is the title of every message box.
Text Utf8ToGbk(std::string_view utf8);
// Code page 936 to UTF-8 through UTF-16, likewise.
std::string GbkToUtf8(std::string_view gbk);

// ---- Files -------------------------------------------------------------------------------------

// Why a file step failed. Tests inject these through the fault seam below.
enum class IoError { kNone, kNotFound, kAccessDenied, kSharingViolation, kDiskFull, kIo };

// An open file; closes itself. Not copyable, movable.
class File {
 public:
  File() = default;
  explicit File(std::intptr_t native) : native_(native) {}
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  File(File&& other) noexcept : native_(other.release()) {}
  File& operator=(File&& other) noexcept;
  ~File();

  bool IsOpen() const { return native_ != kClosed; }
  std::intptr_t native() const { return native_; }
  std::intptr_t release() {
    std::intptr_t n = native_;
    native_ = kClosed;
    return n;
  }
  // Closes now; false when the system reports an error on close.
  bool Close();

  static constexpr std::intptr_t kClosed = -1;

 private:
  std::intptr_t native_ = kClosed;
};

// Opens an existing file for reading; other readers may open it, writers may not. Fails for a
// folder.
File OpenForReading(const Text& path, IoError* error);

// Creates a new file for writing that nobody else may open meanwhile; fails if it exists.
File CreateNewForWriting(const Text& path, IoError* error);

// The file's length in bytes, or -1.
std::int64_t FileLength(const File& file, IoError* error);

// Reads up to `size` bytes; returns the count read (0 at the end of the file) or -1.
std::int64_t ReadSome(const File& file, char* buffer, std::int64_t size, IoError* error);

// Writes all `size` bytes, looping over short writes; a write that moves nothing is a failure.
bool WriteAll(const File& file, const char* data, std::int64_t size, IoError* error);

// Pushes the file's data to the disk (FlushFileBuffers, fsync).
bool Flush(const File& file, IoError* error);

// Puts `from` in the place of `to` in one step, replacing `to` if it exists
// (MoveFileExW with MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH, or rename(2) and an fsync
// of the folder). A read-only `to` is refused with kAccessDenied. Sharing and access errors are
// retried a few times over a short while (scanners and indexers hold files briefly).
bool MoveOver(const Text& from, const Text& to, IoError* error);

// Deletes a file; false when it could not.
bool RemoveFile(const Text& path);

// True when a file or folder exists at the path.
bool PathExists(const Text& path);

// ---- Fault seam --------------------------------------------------------------------------------
// A test makes the Nth call of one kind of file step fail with a chosen error, counting from the
// moment it arms the fault. Every file step above asks ShouldFail first.
namespace faults {

enum class Step { kOpen, kRead, kWrite, kFlush, kReplace };

// Arms: the nth call (1 = the next one) of `step` fails with `error`. One fault at a time.
void FailNth(Step step, int n, IoError error);
// Disarms and clears the counters.
void Reset();
// True once the armed fault has fired.
bool Fired();
// Called by the file steps: true when this call must fail; sets *error.
bool ShouldFail(Step step, IoError* error);

}  // namespace faults

// ---- The user and the file system --------------------------------------------------------------

// The logon name (GetUserNameW into a buffer of `maxChars` UTF-16 units, the terminating zero
// included) as code page 936 text; nullopt when the system gives none or it does not fit.
std::optional<Text> UserName(int maxChars);

struct FolderEntry {
  Text name;        // the bare name, code page 936
  bool isFolder;    // FILE_ATTRIBUTE_DIRECTORY
};

// The entries that FindFirstFileW/FindNextFileW give for `pattern` (a folder and "*.*"), in the
// system's order; "." and ".." included, as the system gives them. Empty when the search fails.
std::vector<FolderEntry> FindEntries(const Text& pattern);

// POSIX build only: the folder that stands for "C:\" in paths. Tests point it at a temporary
// folder; unset, a "C:\" path opens nothing.
void SetDriveRoot(const std::string& folder);

}  // namespace zt::platform
