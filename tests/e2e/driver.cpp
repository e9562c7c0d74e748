#include "tests/e2e/driver.h"

#include "app/messages.h"

#include <knownfolders.h>
#include <shlobj.h>

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace zt::e2e {

// ---- Report ----------------------------------------------------------------------------------

std::string g_scenario;

namespace {

FILE* g_report = nullptr;
int g_passed = 0;
int g_failed = 0;

}  // namespace

bool InSandbox(const char* program, const char* script) {
  if (GetFileAttributesW(L"C:\\zentravo-test-sandbox") != INVALID_FILE_ATTRIBUTES) return true;
  std::fprintf(stderr,
               "%s: C:\\zentravo-test-sandbox is missing: this is not the disposable test prefix. "
               "Run %s, which makes one.\n",
               program, script);
  return false;
}

void OpenReport(const wchar_t* path) { g_report = _wfopen(path, L"wb"); }

void Log(const char* format, ...) {
  char line[4096];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  std::fputs(line, stdout);
  std::fflush(stdout);
  if (g_report) {
    std::fputs(line, g_report);
    std::fflush(g_report);
  }
}

bool Check(bool ok, const std::string& what) {
  if (ok) {
    ++g_passed;
  } else {
    ++g_failed;
    Log("FAIL [%s] %s\n", g_scenario.c_str(), what.c_str());
  }
  return ok;
}

bool CheckText(const std::wstring& actual, const std::wstring& expected, const std::string& what) {
  return Check(actual == expected, what + ": got " + Show(actual) + ", expected " + Show(expected));
}

void RunScenario(const std::function<void()>& scenario) {
  const int failedBefore = g_failed;
  scenario();
  Log("%s [%s]\n", g_failed == failedBefore ? "ok  " : "FAIL", g_scenario.c_str());
}

int Finish() {
  Log("%d passed, %d failed\n", g_passed, g_failed);
  if (g_report) std::fclose(g_report);
  g_report = nullptr;
  return g_failed == 0 ? 0 : 1;
}

// ---- Texts -----------------------------------------------------------------------------------

std::string Utf8(const std::wstring& wide) {
  if (wide.empty()) return std::string();
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr,
                                    0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n,
                      nullptr, nullptr);
  return out;
}

std::wstring Wide(std::string_view utf8) {
  if (utf8.empty()) return std::wstring();
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

std::string Show(const std::string& utf8) {
  std::string out = "\"";
  for (char c : utf8) {
    if (c == '\r')
      out += "\\r";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\0')
      out += "\\0";
    else
      out += c;
  }
  return out + "\"";
}

std::string Show(const std::wstring& text) { return Show(Utf8(text)); }

bool WaitFor(const std::function<bool()>& done, DWORD timeoutMs) {
  const ULONGLONG end = GetTickCount64() + timeoutMs;
  for (;;) {
    if (done()) return true;
    if (GetTickCount64() > end) return false;
    Sleep(10);
  }
}

// ---- Processes -------------------------------------------------------------------------------

Child::~Child() {
  if (info_.hProcess) {
    if (Running()) TerminateProcess(info_.hProcess, 99);
    WaitForSingleObject(info_.hProcess, 5000);
    CloseHandle(info_.hProcess);
    CloseHandle(info_.hThread);
  }
}

bool Child::Start(const std::wstring& exe) {
  std::wstring commandLine = L"\"" + exe + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &info_)) {
    Log("cannot start %s (error %lu)\n", Utf8(exe).c_str(), GetLastError());
    info_ = {};
    return false;
  }
  return true;
}

bool Child::Running() const { return WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT; }

long Child::WaitExit(DWORD timeoutMs) const {
  if (WaitForSingleObject(info_.hProcess, timeoutMs) != WAIT_OBJECT_0) return -1;
  DWORD code = 0;
  GetExitCodeProcess(info_.hProcess, &code);
  return static_cast<long>(code);
}

// ---- Windows of another process --------------------------------------------------------------

std::wstring TextOf(HWND hwnd) {
  // GetWindowTextW does not ask another process's controls; WM_GETTEXT does.
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length)) {
    return L"<no answer>";
  }
  std::wstring buffer(length + 1, L'\0');
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutW(hwnd, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(buffer.data()),
                           SMTO_ABORTIFHUNG, 5000, &copied)) {
    return L"<no answer>";
  }
  buffer.resize(copied);
  return buffer;
}

std::wstring ClassOf(HWND hwnd) {
  wchar_t buffer[256] = {};
  GetClassNameW(hwnd, buffer, 256);
  return buffer;
}

void SetText(HWND hwnd, const std::wstring& text) {
  DWORD_PTR result = 0;
  SendMessageTimeoutW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), SMTO_ABORTIFHUNG,
                      5000, &result);
}

const std::wstring& EditorTitle() {
  static const std::wstring title = Wide(kWindowTitle);
  return title;
}

HWND FindEditorWindow() { return FindWindowW(nullptr, EditorTitle().c_str()); }

HWND WaitForShownWindow(DWORD timeoutMs) {
  HWND hwnd = nullptr;
  WaitFor(
      [&] {
        hwnd = FindEditorWindow();
        return hwnd && IsWindowVisible(hwnd);
      },
      timeoutMs);
  return hwnd && IsWindowVisible(hwnd) ? hwnd : nullptr;
}

HWND ControlWindow(HWND main, Control c) {
  HWND parent = main;
  if (RowOf(c).parent == Parent::kGroupBox) {
    parent = GetDlgItem(main, ControlId(Control::kEditGroup));
  }
  return parent ? GetDlgItem(parent, ControlId(c)) : nullptr;
}

HWND FindMessageBox(DWORD processId, BoxState state) {
  return FindDialog(processId, Wide(zt::kMessageTitle), state);
}

HWND FindDialog(DWORD processId, const std::wstring& title, BoxState state) {
  struct Search {
    DWORD processId;
    const std::wstring& title;
    BoxState state;
    HWND found;
  } search{processId, title, state, nullptr};
  EnumWindows(
      [](HWND hwnd, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        DWORD pid = 0;
        GetWindowThreadProcessId(hwnd, &pid);
        if (pid == s->processId && (s->state == BoxState::kAny || IsWindowVisible(hwnd)) &&
            ClassOf(hwnd) == L"#32770" && TextOf(hwnd) == s->title) {
          s->found = hwnd;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

RECT RectInParent(HWND hwnd) {
  RECT r;
  GetWindowRect(hwnd, &r);
  MapWindowPoints(nullptr, GetParent(hwnd), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

std::wstring MessageOf(HWND box) { return TextOf(GetDlgItem(box, 0xFFFF)); }

void PressOk(HWND box) { PostMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0); }

// ---- The keyboard ----------------------------------------------------------------------------

void SendKeys(std::initializer_list<std::pair<WORD, bool>> strokes) {
  std::vector<INPUT> inputs;
  for (const auto& [key, down] : strokes) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    inputs.push_back(input);
  }
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  Sleep(150);
}

void PressKey(WORD key) { SendKeys({{key, true}, {key, false}}); }

void PressKeyWith(WORD modifier, WORD key) {
  SendKeys({{modifier, true}, {key, true}, {key, false}, {modifier, false}});
}

GUITHREADINFO KeyboardStateOf(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info);
  return info;
}

// ---- Screenshot ------------------------------------------------------------------------------

bool SaveScreenshot(HWND hwnd, const std::wstring& path) {
  RECT r;
  GetWindowRect(hwnd, &r);
  const int width = r.right - r.left;
  const int height = r.bottom - r.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;  // bottom-up, as BMP files are
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  bool ok = false;
  if (bitmap) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
    GdiFlush();
    SelectObject(memory, old);
    const DWORD stride = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
    const DWORD imageSize = stride * static_cast<DWORD>(height);
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof info.bmiHeader;
    file.bfSize = file.bfOffBits + imageSize;
    info.bmiHeader.biSizeImage = imageSize;
    if (FILE* out = _wfopen(path.c_str(), L"wb")) {
      ok = std::fwrite(&file, sizeof file, 1, out) == 1 &&
           std::fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, out) == 1 &&
           std::fwrite(bits, imageSize, 1, out) == 1;
      ok = std::fclose(out) == 0 && ok;
    }
    DeleteObject(bitmap);
  }
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return ok;
}

// ---- The sandbox's save folders --------------------------------------------------------------

std::wstring UserName() {
  wchar_t name[256] = {};
  DWORD size = 256;
  return GetUserNameW(name, &size) ? std::wstring(name) : std::wstring();
}

std::filesystem::path SaveRoot() {
  return std::filesystem::path(L"C:\\Users\\" + UserName() +
                               L"\\AppData\\LocalLow\\Quorvel\\Vexalia\\Archives");
}

std::filesystem::path SlotFile(const std::wstring& slot) { return SaveRoot() / slot / L"ini.txt"; }

std::filesystem::path BackupsRoot() {
  PWSTR folder = nullptr;
  std::filesystem::path root;
  if (SUCCEEDED(
          SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DONT_VERIFY, nullptr, &folder))) {
    root = std::filesystem::path(folder) / L"Zentravo修改器" / L"备份";
  }
  CoTaskMemFree(folder);
  return root;
}

}  // namespace zt::e2e
