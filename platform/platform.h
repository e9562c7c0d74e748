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

#include <chrono>
#include <cstdint>
#include <functional>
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
// On POSIX a call that a signal interrupted before it moved anything (EINTR) is made again by
// opening, reading, writing and flushing; it is not a failure. close(2) is not made again: the
// descriptor is gone even then.

// Why a file step failed, from the system's own error (errno, GetLastError()). Tests reach every
// kind through the fault seam below.
// kHardLinked: the file has more than one name (a hard link); replacing it under one name would
// leave the other names with the old bytes.
enum class IoError {
  kNone,
  kNotFound,
  kExists,
  kAccessDenied,
  kSharingViolation,
  kDiskFull,
  kIo,
  kHardLinked
};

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
// folder (kAccessDenied).
[[nodiscard]] File OpenForReading(const Text& path, IoError* error);

// Creates a new file for writing that nobody else may open meanwhile; fails with kExists if the
// name is taken.
[[nodiscard]] File CreateNewForWriting(const Text& path, IoError* error);

// The file's length in bytes, or -1.
[[nodiscard]] std::int64_t FileLength(const File& file, IoError* error);

// Reads up to `size` bytes; returns the count read (0 at the end of the file) or -1.
[[nodiscard]] std::int64_t ReadSome(const File& file, char* buffer, std::int64_t size,
                                    IoError* error);

// Writes all `size` bytes, looping over short writes; a write that moves nothing is a failure.
[[nodiscard]] bool WriteAll(const File& file, const char* data, std::int64_t size,
                            IoError* error);

// Pushes the file's data to the disk (FlushFileBuffers, fsync).
[[nodiscard]] bool Flush(const File& file, IoError* error);

// Puts `from` in the place of `to` in one step, replacing `to` if it exists
// (MoveFileExW with MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH, or rename(2) and an fsync
// of the folder). A read-only `to` is refused with kAccessDenied, a `to` with other names (hard
// links) with kHardLinked, and a `to` whose state the system cannot tell with its error. While
// another program holds a file the move is tried again as kHeldFileRetry says. The new file
// takes the old one's attributes (hidden, system, archive, ... on Windows; the permission bits on
// POSIX) before it moves in; when they cannot be set the new bytes still go in.
// A `to` that is a symbolic link is not replaced: the file it leads to is, named as the system
// names it (UTF-16 on Windows, the host's bytes on POSIX), never through code page 936, so a
// link into a folder named in any letter ("sync-Spielstände", a Korean name) stays a link. The
// move then crosses folders: across volumes it fails and nothing changes.
[[nodiscard]] bool MoveOver(const Text& from, const Text& to, IoError* error);

// Deletes a file, waiting as kHeldFileRetry says while another program holds it; false when it
// could not.
bool RemoveFile(const Text& path);

// True when a file or folder exists at the path.
bool PathExists(const Text& path);

// ---- Files written through a temporary file ----------------------------------------------------
// platform/temporary_files.cpp, for both platforms, through the file steps above.

// How many temporary names "<name>.zentravo-N.tmp" (N = 0, 1, ...) a write tries beside a file.
inline constexpr int kTemporaryNames = 16;

// A new file "<path>.zentravo-N.tmp" beside `path`, open for writing, its name in *temporary;
// not open (*temporary empty) when the folder is missing, the disk is full, ... Several names
// are tried in case an earlier run was cut off and left one behind; when all of them are taken,
// those leftovers are deleted (one that another program holds stays) and the names tried again,
// so that leftovers never block writing for good.
[[nodiscard]] File CreateTemporaryBeside(const Text& path, Text* temporary);

// The most a copy holds in memory at once.
inline constexpr std::int64_t kCopyPiece = std::int64_t{1} << 20;

// Copies the file at `from` to `to` a piece of kCopyPiece bytes at a time, so that a file too
// large to read whole (a damaged save of gigabytes) still gets its copy. Written with the care of
// a whole file: the bytes go to a temporary file beside `to` (CreateTemporaryBeside), are
// flushed, and that file then takes the place of `to` (MoveOver). On failure `to` is as it was,
// no temporary file is left, and *error says why. `from` is open for reading throughout: other
// readers may open it, writers may not, so the copy is the file as it was at one moment. Both
// paths as the other file steps take them (ExtendedLengthPath reaches an exact name).
[[nodiscard]] bool CopyInPieces(const Text& from, const Text& to, IoError* error);

// ---- Held files ----------------------------------------------------------------------------

// How long a step waits for a file that another program holds for a moment. Virus scanners,
// indexers and backup tools open a file just after it is written or replaced; meanwhile Windows
// refuses to move or delete it (ERROR_SHARING_VIOLATION, ERROR_ACCESS_DENIED,
// ERROR_LOCK_VIOLATION) and POSIX may answer EBUSY or ETXTBSY. Half a second covers what such
// programs take in practice without making a player wait long for a save that stays held.
struct RetryPolicy {
  int tries;                        // attempts in all, the first one included
  std::chrono::milliseconds pause;  // the wait between two attempts
};

// MoveOver and RemoveFile on both platforms.
inline constexpr RetryPolicy kHeldFileRetry{10, std::chrono::milliseconds(50)};

// ---- Fault seam --------------------------------------------------------------------------------
// Every system call the file and folder steps above make goes through a table of function
// pointers, one per call, as SQLite's aSyscall[] does. Each entry holds the real function until a
// test arms a fault for its kind; then it holds a stand-in that counts the calls of that kind and,
// on the chosen one, fails with the chosen native error (an errno value on POSIX, a Win32 error
// code on Windows, set as errno or with SetLastError) and the call's own failure value (-1,
// nullptr, FALSE, INVALID_HANDLE_VALUE, INVALID_FILE_ATTRIBUTES). So a fault runs through
// everything the file step does with a real failure: the error mapping, the retries of a held
// file, the restart of a call a signal interrupted. Unarmed, a system call costs one call through
// a pointer more than a direct one; there are no locks (tests arm faults from one thread).
//
//   kind          POSIX                   Windows
//   kOpen         open                    CreateFileW
//   kRead         read                    ReadFile
//   kWrite        write                   WriteFile
//   kFlushFile    fsync of a file         FlushFileBuffers
//   kFlushFolder  fsync of a folder       (none: MOVEFILE_WRITE_THROUGH makes the move durable)
//   kRename       rename                  MoveFileExW
//   kStat         stat, fstat             GetFileAttributesW, GetFileSizeEx,
//                                         GetFileInformationByHandle
//   kChmod        chmod                   SetFileAttributesW
//   kRemove       unlink                  DeleteFileW
//   kListFolder   opendir, readdir        FindFirstFileW, FindNextFileW
//   kMakeFolder   mkdir                   CreateDirectoryW
//   kClose        close                   CloseHandle
//
// The tables are platform/posix/syscalls.h and platform/win32/syscalls.h. A new system call joins
// the seam with a kind here (or an existing one that fits), a row in its platform's table (the
// real function and a stand-in that asks faults::NextCall), and that row in the platform's
// UseStandIns. A file or folder step calls the system only through its table (closedir and
// FindClose aside: nothing depends on how they end).
//
// A test, for example: the second write(2) from now fails with ENOSPC, and every read(2) from the
// third one on with EIO:
//
//   faults::Arm({faults::Call::kWrite, 2, ENOSPC});
//   faults::Arm({faults::Call::kRead, 3, EIO, faults::Times::kFromThenOn});
//   ...
//   faults::Reset();
//
// and a fault loop arms the Nth call for N = 1, 2, ... until Fired() says none fired.
//
// Recording: after StartRecording every call of every kind goes through its stand-in, which notes
// it with what it was asked ("rename C:\t\ini.txt.zentravo-0.tmp C:\t\ini.txt", the flags of
// MoveFileExW, ...), in the order made, until Reset. Tests compare an operation's calls with the
// expected ones, and fail each of them in turn.
namespace faults {

enum class Call {
  kOpen,
  kRead,
  kWrite,
  kFlushFile,
  kFlushFolder,
  kRename,
  kStat,
  kChmod,
  kRemove,
  kListFolder,
  kMakeFolder,
  kClose
};
inline constexpr int kCallKinds = static_cast<int>(Call::kClose) + 1;

enum class Times {
  kOnce,        // only the nth call
  kFromThenOn,  // the nth call and every later one, until Reset (not EINTR: the call is
                // restarted, so it would never end)
};

// Instead of an error: the read or write moves only part of the bytes asked for (at least one),
// as a pipe, a network file system or a signal after some bytes may do.
// (No errno value or Win32 error code is negative.)
inline constexpr int kShortTransfer = -1;

struct Fault {
  Call call;
  int nth;    // 1 = the next call of this kind from the moment the fault is armed
  int error;  // errno (POSIX) or Win32 error code (Windows), not 0; or kShortTransfer
  Times times = Times::kOnce;
};

// Arms a fault. Several may be armed at once, on the same kind or on others; on a call that two
// match, the one armed first decides. A close fails after closing, as close(2) and CloseHandle
// do: the handle is gone either way.
void Arm(const Fault& fault);
// Disarms every fault, puts the real functions back and clears the counts.
void Reset();
// How many calls of the kind an armed fault failed or shortened since Reset (the total without
// an argument).
int Fired(Call call);
int Fired();
// How many calls of the kind were made since a fault was first armed for it (after Reset).
int Calls(Call call);

// A system call the seam saw while recording: its kind, and its name with what it was asked.
struct SeenCall {
  Call call;
  std::string what;
};
// Puts the stand-ins in place for every kind and notes each call from now until Reset.
void StartRecording();
// The calls noted since StartRecording, in the order made.
const std::vector<SeenCall>& Recorded();
// Whether StartRecording is in force (the stand-ins then describe their calls).
bool Recording();

// Runs `action` just before the nth call of the kind from now is made, once (a test's way to let
// something happen at an exact moment: the game saving while the editor writes its copy). Until
// Reset; the stand-ins for the kind are put in place.
void Before(Call call, int nth, std::function<void()> action);

// For the stand-ins in the platform's table: counts a call of `call`, notes it as `what` while
// recording, and says whether it must fail (true, *error set to the native error or
// kShortTransfer).
bool NextCall(Call call, int* error, std::string what = {});

}  // namespace faults

// ---- The user and the file system --------------------------------------------------------------

// The logon name (GetUserNameW into a buffer of `maxChars` UTF-16 units, the terminating zero
// included) as code page 936 text; nullopt when the system gives none or it does not fit.
std::optional<Text> UserName(int maxChars);

struct FolderEntry {
  Text name;      // the bare name, code page 936
  bool isFolder;  // FILE_ATTRIBUTE_DIRECTORY
};

// The entries that FindFirstFileW/FindNextFileW give for `pattern` (a folder and "*.*"), in the
// system's order; "." and ".." included, as the system gives them. Empty when the search fails,
// at the start or midway.
std::vector<FolderEntry> FindEntries(const Text& pattern);

// The names of the entries of `folder` ("." and ".." left out) exactly as the file system keeps
// them, in its order: the only way to know that an entry has exactly a name, since a lookup by
// path ignores letter case and takes 8.3 short names (Windows; Wine also on a case-sensitive
// disk). Empty for a folder that is not there; nullopt when it cannot be listed (no access, an
// error midway). platform/*/entry_names.cpp.
std::optional<std::vector<Text>> EntryNames(const Text& folder);

// POSIX build only: the folder that stands for "C:\" in paths. Tests point it at a temporary
// folder; unset, a "C:\" path opens nothing.
void SetDriveRoot(const std::string& folder);

// ---- Folders, links and the local clock (the copies kept before a save is replaced) ----------
// platform/posix/folders.cpp, platform/win32/folders.cpp

// The same path in the form that reaches exactly the named file: on Windows "C:\a\Nova.\ini.txt"
// becomes "\\?\C:\a\Nova.\ini.txt", which keeps a trailing dot or space of a name (a plain path
// loses them and opens the twin "Nova") and lifts the 260-character limit; "/" becomes "\" and
// doubled separators become one, as a plain path would have them. A network path
// "\\server\share\a" (a roaming or redirected profile) becomes "\\?\UNC\server\share\a". A path
// that is neither absolute on a drive nor on a share, or is in that form already, comes back
// unchanged. The POSIX build changes nothing.
Text ExtendedLengthPath(const Text& path);

// Creates the folder and each missing folder above it, below the drive ("C:\") or the network
// share ("\\server\share\"). True when it exists as a folder afterwards (also when it did
// before); false when a step failed (a file stands in the way, no permission, a full disk).
[[nodiscard]] bool CreateFolders(const Text& path, IoError* error);

// The file a path finally leads to, symbolic links followed (the path itself, in the system's
// spelling, when it is no link); nullopt when nothing is there. Windows:
// GetFinalPathNameByHandleW, in the "\\?\" form; POSIX: realpath(3). The path given (in the
// extended-length form) when the system cannot say, when that name does not open the same file
// (Wine 8 names "Nova.\ini.txt" "Nova\ini.txt"), or when code page 936 cannot write it exactly
// (a folder "sync-Spielstände"): a write then goes to the path as given, and MoveOver follows a
// link itself. Not in the fault seam.
std::optional<Text> FinalPath(const Text& path);

// The user's local application data folder (SHGetKnownFolderPath with FOLDERID_LocalAppData), no
// separator at the end; nullopt when the system gives none. The POSIX build gives the folder set
// by SetLocalAppDataFolder (a "C:\..." path is under the drive root), nullopt while it is unset.
std::optional<Text> LocalAppDataFolder();
// POSIX build only: the folder LocalAppDataFolder gives; "" unsets it.
void SetLocalAppDataFolder(const Text& folder);
// The user's LocalLow folder (SHGetKnownFolderPath with FOLDERID_LocalAppDataLow), where the game
// keeps its saves, no separator at the end; nullopt when the system gives none or code page 936
// cannot name it. The POSIX build gives the folder set by SetLocalAppDataLowFolder (a "C:\..."
// path is under the drive root), nullopt while it is unset. Windows: platform/win32/
// known_folders.cpp, which loads shell32 and ole32 only at the first call of either function.
std::optional<Text> LocalAppDataLowFolder();
// POSIX build only: the folder LocalAppDataLowFolder gives; "" unsets it.
void SetLocalAppDataLowFolder(const Text& folder);
// Whether a folder stands at the path: true, false when nothing is there (or a file is), nullopt
// when the system cannot say (no access, an I/O error). platform/win32/system.cpp,
// platform/posix/system.cpp.
std::optional<bool> FolderExists(const Text& path);

// The wall clock in the user's time zone, to the second.
struct LocalTime {
  int year = 0, month = 0, day = 0;      // 2026, 1..12, 1..31
  int hour = 0, minute = 0, second = 0;  // 0..23, 0..59, 0..59 (60 for a leap second)
};
LocalTime LocalNow();

}  // namespace zt::platform
