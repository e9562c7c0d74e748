#include "shell/win32/accessible_name.h"

#include <commctrl.h>
#include <objbase.h>
#include <oleacc.h>

#include <new>
#include <string>

#include "platform/platform.h"
#include "platform/win32/system_library.h"
#include "platform/win32/wide.h"

namespace zt::win32 {
namespace {

constexpr UINT_PTR kNameSubclassId = 0x4E414D45;  // "NAME"

// The calls of oleacc, ole32 and oleaut32 this needs, looked up at the first request: none of
// the three is in the editor's import table.
struct AccessibilityCalls {
  HRESULT(WINAPI* createStdObject)(HWND, LONG, REFIID, void**) = nullptr;
  LRESULT(WINAPI* resultFromObject)(REFIID, WPARAM, LPUNKNOWN) = nullptr;
  BSTR(WINAPI* allocString)(const OLECHAR*, UINT) = nullptr;
  bool Ready() const { return createStdObject && resultFromObject && allocString; }
};

const AccessibilityCalls& Calls() {
  static const AccessibilityCalls calls = [] {
    AccessibilityCalls loaded;
    // The object goes to the reader's process through COM, which this thread then needs.
    platform::InitialiseComForThisThread();
    const HMODULE oleacc = platform::LoadSystemLibrary(L"oleacc.dll");
    platform::LoadCall(oleacc, "CreateStdAccessibleObject", &loaded.createStdObject);
    platform::LoadCall(oleacc, "LresultFromObject", &loaded.resultFromObject);
    platform::LoadCall(platform::LoadSystemLibrary(L"oleaut32.dll"), "SysAllocStringLen",
                       &loaded.allocString);
    return loaded;
  }();
  return calls;
}

bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

// The standard object of a control with another name; every other question goes to the standard
// object. It also answers IOleWindow, through which a reader finds the control's window.
class NamedAccessible final : public IAccessible, public IOleWindow {
 public:
  NamedAccessible(IAccessible* standard, HWND hwnd, std::wstring name)
      : standard_(standard), hwnd_(hwnd), name_(std::move(name)) {}
  NamedAccessible(const NamedAccessible&) = delete;
  NamedAccessible& operator=(const NamedAccessible&) = delete;

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, __uuidof(IUnknown)) || IsEqualIID(iid, __uuidof(IDispatch)) ||
        IsEqualIID(iid, __uuidof(IAccessible))) {
      *out = static_cast<IAccessible*>(this);
    } else if (IsEqualIID(iid, __uuidof(IOleWindow))) {
      *out = static_cast<IOleWindow*>(this);
    } else {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&references_); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return left;
  }

  // IOleWindow
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* hwnd) override {
    if (!hwnd) return E_POINTER;
    *hwnd = hwnd_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

  // IAccessible: the name is this object's; the rest is the standard object's.
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    if (!IsSelf(child)) return standard_->get_accName(child, name);
    if (!name) return E_POINTER;
    *name = Calls().allocString(name_.c_str(), static_cast<UINT>(name_.size()));
    return *name ? S_OK : E_OUTOFMEMORY;
  }

  // IDispatch
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    return standard_->GetTypeInfoCount(count);
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
    return standard_->GetTypeInfo(index, locale, info);
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                          DISPID* ids) override {
    return standard_->GetIDsOfNames(iid, names, count, locale, ids);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags,
                                   DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                                   UINT* argumentError) override {
    return standard_->Invoke(id, iid, locale, flags, params, result, exception, argumentError);
  }

  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    return standard_->get_accParent(parent);
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override {
    return standard_->get_accChildCount(count);
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** dispatch) override {
    return standard_->get_accChild(child, dispatch);
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    return standard_->get_accValue(child, value);
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
    return standard_->get_accDescription(child, description);
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    return standard_->get_accRole(child, role);
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    return standard_->get_accState(child, state);
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
    return standard_->get_accHelp(child, help);
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override {
    return standard_->get_accHelpTopic(file, child, topic);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
    return standard_->get_accKeyboardShortcut(child, shortcut);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override {
    return standard_->get_accFocus(child);
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
    return standard_->get_accSelection(children);
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    return standard_->get_accDefaultAction(child, action);
  }
  HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override {
    return standard_->accSelect(flags, child);
  }
  HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                        VARIANT child) override {
    return standard_->accLocation(left, top, width, height, child);
  }
  HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override {
    return standard_->accNavigate(direction, start, end);
  }
  HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* child) override {
    return standard_->accHitTest(x, y, child);
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    return standard_->accDoDefaultAction(child);
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
    return standard_->put_accName(child, name);
  }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
    return standard_->put_accValue(child, value);
  }

 private:
  ~NamedAccessible() { standard_->Release(); }

  LONG references_ = 1;
  IAccessible* standard_;  // owned: one reference
  HWND hwnd_;
  std::wstring name_;
};

// Whether WM_GETOBJECT asks for the control's client object. The identifier is a DWORD,
// sign-extended or not in a 64-bit LPARAM.
bool AsksForClient(LPARAM lParam) {
  return static_cast<DWORD>(lParam) == static_cast<DWORD>(OBJID_CLIENT);
}

// The answer to WM_GETOBJECT for the control's client object, or 0 (the control's own answer
// then stands) when the object cannot be made.
LRESULT AnswerNamed(HWND hwnd, WPARAM wParam, const std::wstring& name) {
  const AccessibilityCalls& calls = Calls();
  if (!calls.Ready()) return 0;
  IAccessible* standard = nullptr;
  if (FAILED(calls.createStdObject(hwnd, OBJID_CLIENT, __uuidof(IAccessible),
                                   reinterpret_cast<void**>(&standard))) ||
      !standard) {
    return 0;
  }
  auto* named = new (std::nothrow) NamedAccessible(standard, hwnd, name);
  if (!named) {
    standard->Release();
    return 0;
  }
  // The result holds its own reference (or none, when it failed): this one goes.
  const LRESULT result =
      calls.resultFromObject(__uuidof(IAccessible), wParam, static_cast<IAccessible*>(named));
  named->Release();
  return result < 0 ? 0 : result;
}

LRESULT CALLBACK NameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR subclass,
                          DWORD_PTR data) {
  auto* name = reinterpret_cast<std::wstring*>(data);
  switch (message) {
    case WM_GETOBJECT:
      if (AsksForClient(lParam)) {
        if (const LRESULT answer = AnswerNamed(hwnd, wParam, *name)) return answer;
      }
      break;
    case WM_NCDESTROY:
      RemoveWindowSubclass(hwnd, &NameProc, subclass);
      delete name;
      break;
    default: break;
  }
  return DefSubclassProc(hwnd, message, wParam, lParam);
}

void GiveName(HWND control, std::wstring name) {
  if (!control) return;
  auto* kept = new std::wstring(std::move(name));
  if (!SetWindowSubclass(control, &NameProc, kNameSubclassId, reinterpret_cast<DWORD_PTR>(kept))) {
    delete kept;
  }
}

bool IsClass(HWND hwnd, const wchar_t* name) {
  wchar_t found[64] = {};
  return GetClassNameW(hwnd, found, 64) > 0 && lstrcmpiW(found, name) == 0;
}

std::wstring TextWithoutMnemonic(HWND hwnd) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(
      static_cast<size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
  std::wstring shown;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'&' && i + 1 < text.size()) ++i;  // "&&" is one '&'
    shown += text[i];
  }
  return shown;
}

}  // namespace

LRESULT AnswerWithName(HWND control, WPARAM wParam, LPARAM lParam, std::string_view utf8Name) {
  if (!AsksForClient(lParam)) return 0;
  return AnswerNamed(control, wParam, platform::Wide(platform::Utf8ToGbk(utf8Name)));
}

void NameListsByTheirLabels(HWND dialog) {
  HWND label = nullptr;
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if ((IsClass(child, WC_LISTBOXW) || IsClass(child, WC_LISTVIEWW)) && label) {
      GiveName(child, TextWithoutMnemonic(label));
    }
    label = IsClass(child, WC_STATICW) ? child : nullptr;
  }
}

}  // namespace zt::win32
