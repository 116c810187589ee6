/*
 * Answers Active Accessibility clients for on-screen elements. A client's call is checked against
 * the owner's live flag and the child id, then passed to a method that a derived helper can
 * override, and the answer is packed into a VARIANT or BSTR. Clients count children from 1, with 0
 * for the object itself, while index parameters here count from 0. cxAccessibleObjectForWindow
 * hands a helper to a client. The library calls share one binding state, filled at first use after
 * cxAccessibilityInitialize and emptied by the matching cxAccessibilityFinalize.
 */
#include "bars/controls/cxAccessibility.h"

#include "foundation/dxCore.h"
#include "platform/core/Modules.h"
#include "platform/core/SysUtils.h"
#include "platform/core/SystemLibraries.h"
#include "platform/gui/Menus.h"

namespace {

// ---------------------------------------------------------------------------
// The Active Accessibility library
// ---------------------------------------------------------------------------

using TAccessibleObjectFromWindowProc = HRESULT(WINAPI*)(HWND, DWORD, REFIID, void**);
using TLresultFromObjectProc = LRESULT(WINAPI*)(REFIID, WPARAM, LPUNKNOWN);

// StartCount is the number of starts not yet undone. The two function pointers are valid only
// while Library stays loaded, so they are set and cleared together with it.
struct TcxOleaccBinding {
  int StartCount = 0;
  bool Bound = false;  // the library was looked for since the module started
  HMODULE Library = nullptr;
  TAccessibleObjectFromWindowProc AccessibleObjectFromWindow = nullptr;
  TLresultFromObjectProc LresultFromObject = nullptr;
  DWORD ApartmentThread = 0;  // the thread that joined an apartment to hand objects over
};

template <class T>
T cxOleaccEntry(HMODULE ALibrary, const char* AName) {
  // Null when the library does not export the name; callers test the stored pointer before they
  // use it.
  return reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(ALibrary, AName)));
}

TcxOleaccBinding& cxOleaccState() {
  static TcxOleaccBinding binding;
  return binding;
}

// The OLE automation calls are bound at their first use, not imported: only an
// accessibility client makes the objects below answer, and the library would
// otherwise load with every program start.
template <class F>
F cxOleAutomationEntry(const char* AName) {
  return SystemLibraryFunction<F>(L"oleaut32.dll", AName);
}

void cxVariantInit(VARIANTARG* AValue) {
  // Looked up once per process: the static keeps the result, found or not. The other automation
  // wrappers below work the same way.
  static const auto init = cxOleAutomationEntry<decltype(&VariantInit)>("VariantInit");
  if (init) init(AValue);
  else V_VT(AValue) = VT_EMPTY;
}

void cxVariantClear(VARIANTARG* AValue) {
  static const auto clear = cxOleAutomationEntry<decltype(&VariantClear)>("VariantClear");
  if (clear) clear(AValue);
  else V_VT(AValue) = VT_EMPTY;
}

// Null both when the function is missing and when memory runs out; cxSetBstr reports either as
// E_OUTOFMEMORY.
BSTR cxSysAllocStringLen(const OLECHAR* AText, UINT ALength) {
  static const auto alloc = cxOleAutomationEntry<decltype(&SysAllocStringLen)>("SysAllocStringLen");
  return alloc ? alloc(AText, ALength) : nullptr;
}

UINT cxSysStringLen(BSTR AText) {
  static const auto length = cxOleAutomationEntry<decltype(&SysStringLen)>("SysStringLen");
  return length ? length(AText) : 0;
}

// The library is bound at its first use while the module is started, not at
// start-up itself: nothing asks for accessible objects while the program
// opens, and loading it there would only lengthen the start.
TcxOleaccBinding& cxOleacc() {
  TcxOleaccBinding& binding = cxOleaccState();
  // Nothing is loaded before the module starts or after it stops. Bound is set before the attempt,
  // so a missing library is looked for once per start and not at every call.
  if (binding.StartCount > 0 && !binding.Bound) {
    binding.Bound = true;
    binding.Library = LoadLibraryW(L"oleacc.dll");
    if (binding.Library) {
      binding.AccessibleObjectFromWindow =
          cxOleaccEntry<TAccessibleObjectFromWindowProc>(binding.Library, "AccessibleObjectFromWindow");
      binding.LresultFromObject = cxOleaccEntry<TLresultFromObjectProc>(binding.Library, "LresultFromObject");
    }
  }
  return binding;
}

// ---------------------------------------------------------------------------
// Method helpers
// ---------------------------------------------------------------------------

bool cxVariantChildID(const VARIANT& AValue, int& AChildID) {
  // Clients may pass the id in any of these three integer types. Any other type, VT_EMPTY
  // included, returns false and leaves AChildID alone.
  switch (V_VT(&AValue)) {
    case VT_I4: AChildID = V_I4(&AValue); return true;
    case VT_INT: AChildID = V_INT(&AValue); return true;
    case VT_I2: AChildID = V_I2(&AValue); return true;
    default: return false;
  }
}

// Clears the old value first, so the variant must already be initialised: random bytes in it could
// be taken for a string or object to release.
void cxSetVariantI4(VARIANT& AResult, int AValue) {
  cxVariantClear(&AResult);
  V_VT(&AResult) = VT_I4;
  V_I4(&AResult) = AValue;
}

// A string result: S_FALSE for an empty one, which goes out as no string.
HRESULT cxSetBstr(BSTR& AResult, const String& AText, bool AEmptyIsFalse) {
  // AResult is not touched here, so callers set it to null beforehand. AEmptyIsFalse chooses what
  // the client hears: S_FALSE for "there is none", S_OK for a value that happens to be empty.
  if (AText.empty()) return AEmptyIsFalse ? S_FALSE : S_OK;
  AResult = cxSysAllocStringLen(AText.data(), static_cast<UINT>(AText.size()));
  if (!AResult) return E_OUTOFMEMORY;
  return S_OK;
}

}  // namespace

// ---------------------------------------------------------------------------
// TcxAccessibilityHelper
// ---------------------------------------------------------------------------

IMPLEMENT_CLASS(TcxAccessibilityHelper, TcxAccessibilityHelperBase, nullptr)

TcxAccessibilityHelper::TcxAccessibilityHelper(TObject* AOwnerObject)
    : FOwnerObject(AOwnerObject), FIsOwnerObjectLive(true) {}

// Derived from the state flags, so a helper that reports STATE_SYSTEM_INVISIBLE for itself needs
// no separate answer here.
bool TcxAccessibilityHelper::Visible() { return (AccessibleState(CHILDID_SELF) & STATE_SYSTEM_INVISIBLE) == 0; }

// Searches from the neighbour of AStartIndex and never returns the start itself; -1 means none was
// found. A negative start means "from the end": with 3 children, going forward begins at 0 and
// going backward at 2.
int TcxAccessibilityHelper::GetNextSelectableChildIndex(int AStartIndex, bool AGoForward) {
  const int count = ChildCount();
  // With no children a start of 0 already throws, while a negative start passes and ends in -1.
  if (AStartIndex >= count) throw EdxException(L"");
  int index = AStartIndex;
  if (index < 0) index = AGoForward ? -1 : count;
  for (index += AGoForward ? 1 : -1; index >= 0 && index < count; index += AGoForward ? 1 : -1) {
    TcxAccessibilityHelper* child = ChildAt(index);
    if (child && child->Selectable()) return index;
  }
  return -1;
}

// Climbs until a helper has no parent; a helper without one is its own topmost. The parent links
// must not form a ring, or the loop would not end.
TcxAccessibilityHelper* TcxAccessibilityHelper::FindTopmostHelper() {
  TcxAccessibilityHelper* helper = this;
  while (TcxAccessibilityHelper* parent = helper->Parent()) helper = parent;
  return helper;
}

// Clients may hold references longer than the element lives. Once the flag is off, the interface
// methods stop asking the element for answers.
void TcxAccessibilityHelper::DetachOwner() { FIsOwnerObjectLive = false; }
// The base answers below describe an element with no children, text or place on screen. Those that
// throw have no sensible default, so a derived helper must override them before anything reaches
// them.
bool TcxAccessibilityHelper::ChildIsSimpleElement(int /*AIndex*/) { throw EdxException(L""); }
void TcxAccessibilityHelper::PerformDefaultAction(int /*AChildID*/) {}
// With this answer get_accFocus returns S_FALSE, provided the helper supports focus at all.
bool TcxAccessibilityHelper::QueryFocusedChild(bool& AIsChild, int& AIndex) {
  AIsChild = false;
  AIndex = -1;
  return false;
}
TcxAccessibilityHelper* TcxAccessibilityHelper::ChildAt(int /*AIndex*/) { return nullptr; }
int TcxAccessibilityHelper::ChildCount() { return 0; }
int TcxAccessibilityHelper::IndexOfChild(TcxAccessibilityHelper* /*AChild*/) { throw EdxException(L""); }
String TcxAccessibilityHelper::DefaultActionText(int /*AChildID*/) { return String(); }
String TcxAccessibilityHelper::DescriptionText(int /*AChildID*/) { return String(); }
// Makes accHitTest answer S_FALSE even for a point inside the bounds, until a derived helper
// overrides it.
int TcxAccessibilityHelper::ChildAtPoint(TPoint /*APoint*/, int& AIndex) {
  AIndex = -1;
  return cxAccessibleHitNone;
}
void TcxAccessibilityHelper::ShortcutInfo(int /*AChildID*/, TShortCut& AShortCut, String& AText) {
  AShortCut = 0;
  AText.clear();
}
String TcxAccessibilityHelper::AccessibleName(int /*AChildID*/) { return String(); }
HWND TcxAccessibilityHelper::OwnerObjectWindow() { return nullptr; }
TcxAccessibilityHelper* TcxAccessibilityHelper::Parent() { return nullptr; }
int TcxAccessibilityHelper::AccessibleRole(int /*AChildID*/) { return 0; }
TRect TcxAccessibilityHelper::ScreenBounds(int /*AChildID*/) { return TRect(); }
bool TcxAccessibilityHelper::Selectable() { return false; }
int TcxAccessibilityHelper::AccessibleState(int /*AChildID*/) { return 0; }
int TcxAccessibilityHelper::SupportedFeatures(int /*AChildID*/) { return 0; }
String TcxAccessibilityHelper::ValueText(int /*AChildID*/) { throw EdxException(L""); }
int TcxAccessibilityHelper::NavigateFrom(int /*AIndex*/, int /*ADirection*/) { throw EdxException(L""); }
void TcxAccessibilityHelper::StoreValue(int /*AChildID*/, const String& /*AValue*/) {}

bool TcxAccessibilityHelper::IsSimpleChild(int AIndex) {
  // No helper of this system has simple children, and the base has no
  // answer: a child it cannot describe has an object of its own, so a
  // client asking for it by id is told the id is not one of this object's.
  try {
    return ChildIsSimpleElement(AIndex);
  } catch (const EdxException&) {
    return false;
  }
}

// Turns a client's variant into a checked id. On false, AResult holds the code to return and
// AChildID is CHILDID_SELF.
bool TcxAccessibilityHelper::CheckChildID(const VARIANT& AVarChild, HRESULT& AResult, int& AChildID) {
  AChildID = CHILDID_SELF;
  // A detached owner is not reported as an error: the code is S_OK, although no id was accepted.
  if (!FIsOwnerObjectLive) {
    AResult = S_OK;
    return false;
  }
  int id = 0;
  // Valid ids run from 0 to ChildCount() inclusive: with 4 children, 4 is the last child and 5 is
  // refused.
  if (!cxVariantChildID(AVarChild, id) || id < 0 || id > ChildCount()) {
    AResult = E_INVALIDARG;
    return false;
  }
  // Ids are one higher than indexes, so id 3 asks about index 2. A child with an object of its own
  // has to be addressed through that object.
  if (id != CHILDID_SELF && !IsSimpleChild(id - 1)) {
    AResult = E_INVALIDARG;
    return false;
  }
  AChildID = id;
  return true;
}

// Replaces a child id in AResult with the child's own object where it has one. Id 0, simple
// children and children without a helper stay as numbers, which the client then uses with this
// object.
void TcxAccessibilityHelper::ChildToObject(VARIANT& AResult) {
  if (V_VT(&AResult) != VT_I4 || V_I4(&AResult) < 1) return;
  const int index = V_I4(&AResult) - 1;
  if (IsSimpleChild(index)) return;
  TcxAccessibilityHelper* child = ChildAt(index);
  if (!child) return;
  IDispatch* dispatch = static_cast<IAccessible*>(child);
  // This reference belongs to the variant; the client releases it by clearing the variant.
  dispatch->AddRef();
  cxVariantClear(&AResult);
  V_VT(&AResult) = VT_DISPATCH;
  V_DISPATCH(&AResult) = dispatch;
}

// IDispatch

HRESULT TcxAccessibilityHelper::GetTypeInfoCount(UINT* pctinfo) {
  // No type information and no late binding: clients have to call the IAccessible methods
  // directly. Output pointers are still cleared.
  if (pctinfo) *pctinfo = 0;
  return E_NOTIMPL;
}

HRESULT TcxAccessibilityHelper::GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) {
  if (ppTInfo) *ppTInfo = nullptr;
  return E_NOTIMPL;
}

HRESULT TcxAccessibilityHelper::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }

HRESULT TcxAccessibilityHelper::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
  return E_NOTIMPL;
}

// IAccessible

HRESULT TcxAccessibilityHelper::get_accParent(IDispatch** ppdispParent) {
  if (!ppdispParent) return E_POINTER;
  *ppdispParent = nullptr;
  return ComGuard(
      [&]() -> HRESULT {
        if (!FIsOwnerObjectLive) return S_OK;
        // A parent helper comes first; only an element without one falls back to its window's
        // parent.
        if (TcxAccessibilityHelper* parent = Parent()) {
          IAccessible* accessible = parent;
          accessible->AddRef();
          *ppdispParent = accessible;
          return S_OK;
        }
        if (HWND wnd = OwnerObjectWindow()) {
          // For a window without WS_CHILD, GetParent could return its owner, which is not its
          // container, so the desktop is taken instead.
          const HWND parentWnd = (GetWindowLongPtrW(wnd, GWL_STYLE) & WS_CHILD) ? GetParent(wnd) : GetDesktopWindow();
          void* object = nullptr;
          // The object arrives with a reference already counted for the caller, so it goes out
          // without another AddRef.
          if (SUCCEEDED(cxAccessibleObjectFromWindow(parentWnd, static_cast<DWORD>(OBJID_WINDOW), IID_IAccessible,
                                                     &object)) &&
              object) {
            *ppdispParent = static_cast<IAccessible*>(object);
            return S_OK;
          }
        }
        return S_FALSE;
      },
      this);
}

HRESULT TcxAccessibilityHelper::get_accChildCount(LONG* pcountChildren) {
  if (!pcountChildren) return E_POINTER;
  return ComGuard(
      [&]() -> HRESULT {
        // An object whose element is gone has no children; the count is
        // never left as the client's uninitialised value.
        *pcountChildren = FIsOwnerObjectLive ? ChildCount() : 0;
        return S_OK;
      },
      this);
}

HRESULT TcxAccessibilityHelper::get_accChild(VARIANT varChild, IDispatch** ppdispChild) {
  if (!ppdispChild) return E_POINTER;
  *ppdispChild = nullptr;
  return ComGuard(
      [&]() -> HRESULT {
        if (!FIsOwnerObjectLive) return S_OK;
        int id = 0;
        // Unlike most methods here, id 0 is refused: the object is not a child of itself.
        if (!cxVariantChildID(varChild, id) || id < 1 || id > ChildCount()) return E_INVALIDARG;
        // S_FALSE tells the client that the child exists but has no object, so it should be asked
        // about through this object and its id.
        if (IsSimpleChild(id - 1)) return S_FALSE;
        TcxAccessibilityHelper* child = ChildAt(id - 1);
        if (!child) return S_FALSE;
        IAccessible* accessible = child;
        accessible->AddRef();
        *ppdispChild = accessible;
        return S_OK;
      },
      this);
}

HRESULT TcxAccessibilityHelper::get_accName(VARIANT varChild, BSTR* pszName) {
  if (!pszName) return E_POINTER;
  *pszName = nullptr;
  return ChildMethod(varChild, 0, [&](int id) -> HRESULT {
    // The last argument makes an element without a name answer S_FALSE.
    return cxSetBstr(*pszName, AccessibleName(id), true);
  });
}

HRESULT TcxAccessibilityHelper::get_accValue(VARIANT varChild, BSTR* pszValue) {
  if (!pszValue) return E_POINTER;
  *pszValue = nullptr;
  return ChildMethod(varChild, cxAccessibleValue, [&](int id) -> HRESULT {
    // An empty value is a real answer, for instance a cleared edit field, so it returns S_OK with
    // a null string.
    return cxSetBstr(*pszValue, ValueText(id), false);
  });
}

HRESULT TcxAccessibilityHelper::get_accDescription(VARIANT varChild, BSTR* pszDescription) {
  if (!pszDescription) return E_POINTER;
  *pszDescription = nullptr;
  return ChildMethod(varChild, cxAccessibleDescription, [&](int id) -> HRESULT {
    return cxSetBstr(*pszDescription, DescriptionText(id), true);
  });
}

HRESULT TcxAccessibilityHelper::get_accRole(VARIANT varChild, VARIANT* pvarRole) {
  if (!pvarRole) return E_POINTER;
  // Initialised before any check, so the client gets a valid empty variant on the failing paths
  // too.
  cxVariantInit(pvarRole);
  return ChildMethod(varChild, 0, [&](int id) -> HRESULT {
    cxSetVariantI4(*pvarRole, AccessibleRole(id));
    return S_OK;
  });
}

HRESULT TcxAccessibilityHelper::get_accState(VARIANT varChild, VARIANT* pvarState) {
  if (!pvarState) return E_POINTER;
  cxVariantInit(pvarState);
  return ChildMethod(varChild, 0, [&](int id) -> HRESULT {
    cxSetVariantI4(*pvarState, AccessibleState(id));
    return S_OK;
  });
}

// Help, selection and selecting are not offered: the answer is DISP_E_MEMBERNOTFOUND for any id,
// with the outputs cleared.
HRESULT TcxAccessibilityHelper::get_accHelp(VARIANT, BSTR* pszHelp) {
  if (pszHelp) *pszHelp = nullptr;
  return DISP_E_MEMBERNOTFOUND;
}

HRESULT TcxAccessibilityHelper::get_accHelpTopic(BSTR* pszHelpFile, VARIANT, LONG* pidTopic) {
  if (pszHelpFile) *pszHelpFile = nullptr;
  if (pidTopic) *pidTopic = 0;
  return DISP_E_MEMBERNOTFOUND;
}

HRESULT TcxAccessibilityHelper::get_accKeyboardShortcut(VARIANT varChild, BSTR* pszKeyboardShortcut) {
  if (!pszKeyboardShortcut) return E_POINTER;
  *pszKeyboardShortcut = nullptr;
  return ChildMethod(varChild, cxAccessibleKeyboardShortcut, [&](int id) -> HRESULT {
    TShortCut shortCut = 0;
    String text;
    ShortcutInfo(id, shortCut, text);
    // The caption's accelerator is what the user presses here; the
    // command's shortcut only when the caption has none.
    const String accel = GetHotkey(text);
    return cxSetBstr(*pszKeyboardShortcut, accel.empty() ? ShortCutToText(shortCut) : AnsiUpperCase(accel), true);
  });
}

HRESULT TcxAccessibilityHelper::get_accFocus(VARIANT* pvarChild) {
  if (!pvarChild) return E_POINTER;
  cxVariantInit(pvarChild);
  return ComGuard(
      [&]() -> HRESULT {
        if (!FIsOwnerObjectLive) return S_OK;
        if (!Supports(CHILDID_SELF, cxAccessibleFocus)) return DISP_E_MEMBERNOTFOUND;
        bool isChild = false;
        int index = -1;
        if (!QueryFocusedChild(isChild, index)) return S_FALSE;
        // The focused child's index becomes an id, so index 0 goes out as 1. Without a focused
        // child the object names itself with id 0.
        cxSetVariantI4(*pvarChild, isChild ? index + 1 : CHILDID_SELF);
        // Swaps the id for the child's object where there is one; CHILDID_SELF passes through
        // unchanged.
        ChildToObject(*pvarChild);
        return S_OK;
      },
      this);
}

HRESULT TcxAccessibilityHelper::get_accSelection(VARIANT* pvarChildren) {
  if (pvarChildren) cxVariantInit(pvarChildren);
  return DISP_E_MEMBERNOTFOUND;
}

HRESULT TcxAccessibilityHelper::get_accDefaultAction(VARIANT varChild, BSTR* pszDefaultAction) {
  if (!pszDefaultAction) return E_POINTER;
  *pszDefaultAction = nullptr;
  return ChildMethod(varChild, cxAccessibleDefaultAction, [&](int id) -> HRESULT {
    return cxSetBstr(*pszDefaultAction, DefaultActionText(id), false);
  });
}

HRESULT TcxAccessibilityHelper::accSelect(LONG, VARIANT) { return DISP_E_MEMBERNOTFOUND; }

HRESULT TcxAccessibilityHelper::accLocation(LONG* pxLeft, LONG* pyTop, LONG* pcxWidth, LONG* pcyHeight,
                                            VARIANT varChild) {
  // All four pointers are checked before the first is written, and zeros are what the client sees
  // if no bounds can be given.
  if (!pxLeft || !pyTop || !pcxWidth || !pcyHeight) return E_POINTER;
  *pxLeft = *pyTop = *pcxWidth = *pcyHeight = 0;
  return ChildMethod(varChild, cxAccessibleLocation, [&](int id) -> HRESULT {
    // Edges become a size: Left 100 and Right 180 give a width of 80.
    const TRect bounds = ScreenBounds(id);
    *pxLeft = bounds.Left;
    *pyTop = bounds.Top;
    *pcxWidth = bounds.Right - bounds.Left;
    *pcyHeight = bounds.Bottom - bounds.Top;
    return S_OK;
  });
}

// Three cases: first or last child, a step from the object itself, which its parent answers, and a
// step from one of the children, which NavigateFrom answers. The result is an object where the
// target has one, otherwise an id.
HRESULT TcxAccessibilityHelper::accNavigate(LONG navDir, VARIANT varStart, VARIANT* pvarEndUpAt) {
  if (!pvarEndUpAt) return E_POINTER;
  cxVariantInit(pvarEndUpAt);
  return ComGuard(
      [&]() -> HRESULT {
        if (!FIsOwnerObjectLive) return S_OK;
        int start = 0;
        if (!cxVariantChildID(varStart, start) || start < 0) return E_INVALIDARG;
        if (navDir == NAVDIR_FIRSTCHILD || navDir == NAVDIR_LASTCHILD) {
          // First and last child make sense only from the object itself, not from a child id.
          if (start != CHILDID_SELF) return E_INVALIDARG;
          if (!Supports(CHILDID_SELF, cxAccessibleLocation)) return DISP_E_MEMBERNOTFOUND;
          const int count = ChildCount();
          if (count == 0) return S_FALSE;
          // Ids count from 1, so the last child's id equals the count.
          cxSetVariantI4(*pvarEndUpAt, navDir == NAVDIR_FIRSTCHILD ? 1 : count);
          ChildToObject(*pvarEndUpAt);
          return S_OK;
        }
        int direction = 0;
        switch (navDir) {
          case NAVDIR_UP: direction = cxAccessibleNavigateUp; break;
          case NAVDIR_DOWN: direction = cxAccessibleNavigateDown; break;
          case NAVDIR_LEFT: direction = cxAccessibleNavigateLeft; break;
          case NAVDIR_RIGHT: direction = cxAccessibleNavigateRight; break;
          case NAVDIR_NEXT: direction = cxAccessibleNavigateNext; break;
          case NAVDIR_PREVIOUS: direction = cxAccessibleNavigatePrevious; break;
          default: return E_INVALIDARG;
        }
        if (start == CHILDID_SELF) {
          // The object's siblings are its parent's children: the parent answers,
          // already as objects where they have them.
          TcxAccessibilityHelper* parent = Parent();
          if (!parent || !parent->IsOwnerObjectLive() || !parent->Supports(CHILDID_SELF, cxAccessibleLocation))
            return S_FALSE;
          // Not among the parent's children (a toolbar's mark): no child id
          // names it there, and id 0 would step from the parent itself.
          const int index = parent->IndexOfChild(this);
          if (index < 0) return S_FALSE;
          VARIANT self;
          cxVariantInit(&self);
          V_VT(&self) = VT_I4;
          V_I4(&self) = index + 1;
          // The id passed is at least 1, so the parent takes its child branch and does not climb
          // further. Anything but S_OK from it, errors included, becomes S_FALSE: no neighbour
          // that way.
          return parent->accNavigate(navDir, self, pvarEndUpAt) == S_OK ? S_OK : S_FALSE;
        }
        if (start > ChildCount()) return E_INVALIDARG;
        if (!Supports(CHILDID_SELF, cxAccessibleLocation)) return DISP_E_MEMBERNOTFOUND;
        const int index = NavigateFrom(start - 1, direction);
        // Getting the starting index back means there is nothing in that direction. Otherwise id 3
        // starts at index 2, and an answer of 3 goes out as id 4.
        if (index == start - 1) return S_FALSE;
        cxSetVariantI4(*pvarEndUpAt, index + 1);
        ChildToObject(*pvarEndUpAt);
        return S_OK;
      },
      this);
}

HRESULT TcxAccessibilityHelper::accHitTest(LONG xLeft, LONG yTop, VARIANT* pvarChild) {
  if (!pvarChild) return E_POINTER;
  cxVariantInit(pvarChild);
  return ComGuard(
      [&]() -> HRESULT {
        if (!FIsOwnerObjectLive) return S_OK;
        if (!Supports(CHILDID_SELF, cxAccessibleLocation)) return DISP_E_MEMBERNOTFOUND;
        const TPoint point(xLeft, yTop);
        const TRect bounds = ScreenBounds(CHILDID_SELF);
        // Outside the object's own bounds its children are not asked, even if one of them reaches
        // beyond.
        if (!bounds.Contains(point)) return S_FALSE;
        int index = -1;
        switch (ChildAtPoint(point, index)) {
          case cxAccessibleHitSelf: cxSetVariantI4(*pvarChild, CHILDID_SELF); return S_OK;
          case cxAccessibleHitChild:
            // ChildAtPoint gives an index from 0, the client expects an id from 1.
            cxSetVariantI4(*pvarChild, index + 1);
            ChildToObject(*pvarChild);
            return S_OK;
          default: return S_FALSE;
        }
      },
      this);
}

HRESULT TcxAccessibilityHelper::accDoDefaultAction(VARIANT varChild) {
  return ChildMethod(varChild, cxAccessibleDefaultAction, [&](int id) -> HRESULT {
    PerformDefaultAction(id);
    return S_OK;
  });
}

HRESULT TcxAccessibilityHelper::put_accName(VARIANT, BSTR) { return DISP_E_MEMBERNOTFOUND; }

HRESULT TcxAccessibilityHelper::put_accValue(VARIANT varChild, BSTR szValue) {
  return ChildMethod(varChild, cxAccessibleValue, [&](int id) -> HRESULT {
    // The length comes from the BSTR itself, so embedded null characters survive; a null pointer
    // is stored as an empty string.
    StoreValue(id, szValue ? String(szValue, cxSysStringLen(szValue)) : String());
    return S_OK;
  });
}

// IOleWindow

HRESULT TcxAccessibilityHelper::GetWindow(HWND* phwnd) {
  if (!phwnd) return E_POINTER;
  *phwnd = nullptr;
  return ComGuard(
      [&]() -> HRESULT {
        // A detached owner gives S_OK with a null window, since its window may be gone.
        if (FIsOwnerObjectLive) *phwnd = OwnerObjectWindow();
        return S_OK;
      },
      this);
}

HRESULT TcxAccessibilityHelper::ContextSensitiveHelp(BOOL) { return S_OK; }

// ---------------------------------------------------------------------------
// The module
// ---------------------------------------------------------------------------

bool cxAccessibilityLibraryLoaded() { return cxOleacc().Library != nullptr; }

// Clears the output first, so a caller finds null there even when the library is missing and the
// answer is E_NOTIMPL.
HRESULT cxAccessibleObjectFromWindow(HWND AWnd, DWORD AObjectID, REFIID AIID, void** AObject) {
  if (AObject) *AObject = nullptr;
  if (!cxOleacc().AccessibleObjectFromWindow) return E_NOTIMPL;
  return cxOleacc().AccessibleObjectFromWindow(AWnd, AObjectID, AIID, AObject);
}

LRESULT cxLresultFromObject(REFIID AIID, WPARAM AWParam, IUnknown* AObject) {
  if (!cxOleacc().LresultFromObject) return E_NOTIMPL;
  return cxOleacc().LresultFromObject(AIID, AWParam, AObject);
}

// Measured with the platform's accessibility library under the compatibility
// layer the program is tested on: the object is handed over without any COM
// apartment on the answering thread, in the same process (the client gets this
// very object, no proxy) and to another process (its calls arrive on this UI
// thread through the message loop). A library that wants an apartment says
// CO_E_NOTINITIALIZED: the thread then joins a single-threaded one (calls from
// other processes come in through the message loop, where the UI objects live)
// and stays in it until the module shuts down.
bool cxAccessibleObjectForWindow(IcxAccessibilityHelper* AHelper, WPARAM AWParam, LPARAM ALParam,
                                 LRESULT& AResult) {
  // The object id is a 32-bit value: a 64-bit lParam may carry it sign- or zero-extended.
  if (static_cast<LONG>(ALParam) != OBJID_CLIENT) return false;
  // Without a helper or the library's function the request is declined with false, and AResult
  // stays as it was.
  TcxAccessibilityHelper* helper = AHelper ? AHelper->GetHelper() : nullptr;
  if (!helper || !cxOleacc().LresultFromObject) return false;
  // Held while handed over; the library takes its own reference for the client.
  TComPtr<IAccessible> handed(static_cast<IAccessible*>(helper));
  LRESULT result = cxOleacc().LresultFromObject(IID_IAccessible, AWParam, handed.get());
  TcxOleaccBinding& binding = cxOleaccState();
  // Joins at most once per module start, and only then tries again. If CoInitializeEx fails, for
  // example because the thread is already in a multithreaded apartment, nothing is recorded and
  // the first result stands.
  if (result == CO_E_NOTINITIALIZED && !binding.ApartmentThread &&
      SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
    // CoInitializeEx also succeeds with S_FALSE on a thread already in such an apartment. That too
    // must be balanced by one CoUninitialize, so it is recorded the same way.
    binding.ApartmentThread = GetCurrentThreadId();
    result = cxOleacc().LresultFromObject(IID_IAccessible, AWParam, handed.get());
  }
  // A failure is a negative code: the client then gets the system's own object.
  if (result <= 0) return false;
  AResult = result;
  return true;
}

void cxAccessibilityInitialize() { ++cxOleaccState().StartCount; }

void cxAccessibilityFinalize() {
  TcxOleaccBinding& binding = cxOleaccState();
  // A finish without a start is ignored, and only the last of several starts releases anything: a
  // count of 2 drops to 1 and returns.
  if (binding.StartCount == 0 || --binding.StartCount > 0) return;
  // Lets a later start look for the library afresh.
  binding.Bound = false;
  binding.AccessibleObjectFromWindow = nullptr;
  binding.LresultFromObject = nullptr;
  if (binding.Library) FreeLibrary(binding.Library);
  binding.Library = nullptr;
  // CoUninitialize acts on the calling thread, so it runs only on the one that joined. Zero is not
  // a valid thread id, so no match occurs when none joined.
  if (binding.ApartmentThread == GetCurrentThreadId()) CoUninitialize();
  binding.ApartmentThread = 0;
}

std::span<const TModuleStep> AccessibilityModules() {
  static const TModuleStep steps[] = {{L"cxAccessibility", &cxAccessibilityInitialize, &cxAccessibilityFinalize}};
  return steps;
}
