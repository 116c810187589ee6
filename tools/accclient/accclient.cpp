// accclient WINDOW [NAME]: an accessibility client in a process of its own. It asks the
// window (its handle as a number) for its client object through the system's
// accessibility library, and prints one UTF-8 line per child:
//   child<TAB>name<TAB>role<TAB>state (role and state in hexadecimal)
// after a first line "children<TAB>count". With NAME it then performs the default action
// of the first child of that name and prints "action<TAB>result".
// Exit code: 0 done, 1 no object or no such child, 2 bad arguments.
#include "platform/WinApi.h"

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

std::string Utf8Of(const wchar_t* text, size_t length) {
  if (length == 0) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
  std::string result(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), result.data(), size, nullptr, nullptr);
  return result;
}

VARIANT ChildId(LONG AId) {
  VARIANT v;
  VariantInit(&v);
  V_VT(&v) = VT_I4;
  V_I4(&v) = AId;
  return v;
}

// A child as an object and the id that names it there: its own object with
// CHILDID_SELF, or the parent with the child's id when it is a simple element.
struct TChild {
  IAccessible* Object = nullptr;
  LONG Id = CHILDID_SELF;
};

TChild ChildOf(IAccessible* AParent, LONG AId) {
  TChild child;
  IDispatch* dispatch = nullptr;
  if (AParent->get_accChild(ChildId(AId), &dispatch) == S_OK && dispatch) {
    dispatch->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&child.Object));
    dispatch->Release();
  }
  if (!child.Object) {
    AParent->AddRef();
    child.Object = AParent;
    child.Id = AId;
  }
  return child;
}

std::wstring NameOf(const TChild& AChild) {
  BSTR name = nullptr;
  std::wstring result;
  if (SUCCEEDED(AChild.Object->get_accName(ChildId(AChild.Id), &name)) && name)
    result.assign(name, SysStringLen(name));
  SysFreeString(name);
  return result;
}

LONG IntOf(HRESULT (STDMETHODCALLTYPE IAccessible::*AGetter)(VARIANT, VARIANT*), const TChild& AChild) {
  VARIANT value;
  VariantInit(&value);
  LONG result = -1;
  if (SUCCEEDED((AChild.Object->*AGetter)(ChildId(AChild.Id), &value)) && V_VT(&value) == VT_I4)
    result = V_I4(&value);
  VariantClear(&value);
  return result;
}

int Run(HWND AWindow, const wchar_t* AActionName) {
  IAccessible* root = nullptr;
  const HRESULT found =
      AccessibleObjectFromWindow(AWindow, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                 reinterpret_cast<void**>(&root));
  if (FAILED(found) || !root) {
    std::printf("object\t%08lx\n", static_cast<unsigned long>(found));
    return 1;
  }
  LONG count = 0;
  const HRESULT counted = root->get_accChildCount(&count);
  std::printf("children\t%ld\t%08lx\n", count, static_cast<unsigned long>(counted));
  int result = AActionName ? 1 : 0;
  for (LONG id = 1; id <= count; ++id) {
    TChild child = ChildOf(root, id);
    const std::wstring name = NameOf(child);
    std::printf("child\t%s\t%lx\t%lx\n", Utf8Of(name.data(), name.size()).c_str(),
                static_cast<unsigned long>(IntOf(&IAccessible::get_accRole, child)),
                static_cast<unsigned long>(IntOf(&IAccessible::get_accState, child)));
    if (AActionName && result != 0 && name == AActionName) {
      const HRESULT done = child.Object->accDoDefaultAction(ChildId(child.Id));
      std::printf("action\t%08lx\n", static_cast<unsigned long>(done));
      result = SUCCEEDED(done) ? 0 : 1;
    }
    child.Object->Release();
  }
  root->Release();
  std::fflush(stdout);
  return result;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2 || argc > 3) return 2;
  wchar_t* end = nullptr;
  const unsigned long long handle = std::wcstoull(argv[1], &end, 0);
  if (!end || *end != L'\0' || handle == 0) return 2;
  // A client of another process's objects: calls go out through COM's
  // marshalling, which needs an apartment on this thread.
  const HRESULT started = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const int result = Run(reinterpret_cast<HWND>(static_cast<ULONG_PTR>(handle)), argc == 3 ? argv[2] : nullptr);
  if (SUCCEEDED(started)) CoUninitialize();
  return result;
}
