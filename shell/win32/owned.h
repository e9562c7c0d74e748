// A handle that its holder owns and frees when it goes: a GDI object, an icon, a thread handle.
// Not copyable.
#pragma once

#include <windows.h>

namespace zt::win32 {

template <typename H, BOOL(WINAPI* Free)(H)>
class Owned {
 public:
  Owned() = default;
  explicit Owned(H handle) : handle_(handle) {}
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  ~Owned() { reset(); }
  void reset(H handle = nullptr) {
    if (handle_) Free(handle_);
    handle_ = handle;
  }
  H get() const { return handle_; }
  // Gives the handle up without freeing it.
  H release() {
    H handle = handle_;
    handle_ = nullptr;
    return handle;
  }
  explicit operator bool() const { return handle_ != nullptr; }

 private:
  H handle_ = nullptr;
};

inline BOOL WINAPI DeleteFont(HFONT font) { return DeleteObject(font); }
using OwnedFont = Owned<HFONT, DeleteFont>;
using OwnedIcon = Owned<HICON, DestroyIcon>;

}  // namespace zt::win32
