// The accessible object of one element of the user interface (a dock, a
// toolbar, a caption button, an item control): it answers the platform's
// Active Accessibility interfaces (IAccessible with IDispatch, IOleWindow) by
// calling virtual operations that descendants override, and the library's
// own IcxAccessibilityHelper. The object is counted: its owner element keeps
// one reference, clients may hold more; when the owner goes it says so, and
// from then on every answer is empty.
#pragma once

#include "bars/model/dxBarAccessibilityIntf.h"
#include "platform/core/ComObj.h"
#include "platform/gui/ActnList.h"

#include <span>

struct TModuleStep;

using TcxAccessibilityHelperBase = TComImplements<TInterfacedObject, IAccessible, IOleWindow>;

// What an object answers (SupportedFeatures): without a bit the methods that
// need it say DISP_E_MEMBERNOTFOUND.
inline constexpr int cxAccessibleDefaultAction = 0x01;
inline constexpr int cxAccessibleDescription = 0x02;
inline constexpr int cxAccessibleFocus = 0x04;
inline constexpr int cxAccessibleLocation = 0x08;  // also hit test and navigation
inline constexpr int cxAccessibleKeyboardShortcut = 0x10;
inline constexpr int cxAccessibleValue = 0x20;

// ChildAtPoint's answers.
inline constexpr int cxAccessibleHitNone = 0;
inline constexpr int cxAccessibleHitSelf = 1;
inline constexpr int cxAccessibleHitChild = 2;

// Directions of NavigateFrom (the arrows' order: left, up, right, down; then previous, next).
inline constexpr int cxAccessibleNavigateLeft = 0;
inline constexpr int cxAccessibleNavigateUp = 1;
inline constexpr int cxAccessibleNavigateRight = 2;
inline constexpr int cxAccessibleNavigateDown = 3;
inline constexpr int cxAccessibleNavigatePrevious = 4;
inline constexpr int cxAccessibleNavigateNext = 5;

class TcxAccessibilityHelper : public TcxAccessibilityHelperBase, public IcxAccessibilityHelper {
  DECLARE_CLASS(TcxAccessibilityHelper, TcxAccessibilityHelperBase)
  explicit TcxAccessibilityHelper(TObject* AOwnerObject);

  // One count for COM and library references.
  int _AddRef() override { return TcxAccessibilityHelperBase::_AddRef(); }
  int _Release() override { return TcxAccessibilityHelperBase::_Release(); }

  // IcxAccessibilityHelper
  TcxAccessibilityHelper* GetHelper() override { return this; }
  void OwnerObjectDestroyed() override { DetachOwner(); }

  bool IsOwnerObjectLive() const { return FIsOwnerObjectLive; }
  TObject* OwnerObject() const { return FOwnerObject; }
  bool Visible();

  // From AStartIndex, one step at a time in the direction, the first child
  // whose helper is selectable; -1 at the end. A negative start lies before
  // the first child going forward and after the last going backward; a start
  // at or beyond the child count raises EdxException.
  int GetNextSelectableChildIndex(int AStartIndex, bool AGoForward);
  // Up the parents to the helper that has none.
  TcxAccessibilityHelper* FindTopmostHelper();

  // The operations descendants override. AChildID is 0 for the object itself
  // and the child id (from 1) of a simple child, one without a helper of its
  // own; AIndex is a zero-based child index.
  virtual void DetachOwner();
  // No answer in the base: raises EdxException.
  virtual bool ChildIsSimpleElement(int AIndex);
  virtual void PerformDefaultAction(int AChildID);
  // Whether the focus is within this object; AIsChild with AIndex when a child has it.
  virtual bool QueryFocusedChild(bool& AIsChild, int& AIndex);
  virtual TcxAccessibilityHelper* ChildAt(int AIndex);
  virtual int ChildCount();
  // -1 when AChild is not a child. No answer in the base: raises EdxException.
  virtual int IndexOfChild(TcxAccessibilityHelper* AChild);
  virtual String DefaultActionText(int AChildID);
  virtual String DescriptionText(int AChildID);
  // cxAccessibleHitNone, cxAccessibleHitSelf, or cxAccessibleHitChild with AIndex.
  virtual int ChildAtPoint(TPoint APoint, int& AIndex);
  virtual void ShortcutInfo(int AChildID, TShortCut& AShortCut, String& AText);
  virtual String AccessibleName(int AChildID);
  virtual HWND OwnerObjectWindow();
  virtual TcxAccessibilityHelper* Parent();
  virtual int AccessibleRole(int AChildID);
  virtual TRect ScreenBounds(int AChildID);
  virtual bool Selectable();
  virtual int AccessibleState(int AChildID);
  virtual int SupportedFeatures(int AChildID);
  // No answer in the base: raises EdxException.
  virtual String ValueText(int AChildID);
  // The index reached from a simple child in a direction (cxAccessibleNavigate...).
  // No answer in the base: raises EdxException.
  virtual int NavigateFrom(int AIndex, int ADirection);
  virtual void StoreValue(int AChildID, const String& AValue);

  // IDispatch: the object is reached through IAccessible only.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* pctinfo) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid,
                                          DISPID* rgDispId) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                                   VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override;

  // IAccessible
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** ppdispParent) override;
  HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* pcountChildren) override;
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT varChild, IDispatch** ppdispChild) override;
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT varChild, BSTR* pszName) override;
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT varChild, BSTR* pszValue) override;
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT varChild, BSTR* pszDescription) override;
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT varChild, VARIANT* pvarRole) override;
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT varChild, VARIANT* pvarState) override;
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT varChild, BSTR* pszHelp) override;
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* pszHelpFile, VARIANT varChild, LONG* pidTopic) override;
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT varChild, BSTR* pszKeyboardShortcut) override;
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* pvarChild) override;
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* pvarChildren) override;
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT varChild, BSTR* pszDefaultAction) override;
  HRESULT STDMETHODCALLTYPE accSelect(LONG flagsSelect, VARIANT varChild) override;
  HRESULT STDMETHODCALLTYPE accLocation(LONG* pxLeft, LONG* pyTop, LONG* pcxWidth, LONG* pcyHeight,
                                        VARIANT varChild) override;
  HRESULT STDMETHODCALLTYPE accNavigate(LONG navDir, VARIANT varStart, VARIANT* pvarEndUpAt) override;
  HRESULT STDMETHODCALLTYPE accHitTest(LONG xLeft, LONG yTop, VARIANT* pvarChild) override;
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT varChild) override;
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT varChild, BSTR szName) override;
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT varChild, BSTR szValue) override;

  // IOleWindow
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* phwnd) override;
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL fEnterMode) override;

 private:
  // The child-id check: false ends the method with AResult (S_OK when the
  // owner is gone, E_INVALIDARG for a bad id); true gives AChildID.
  bool CheckChildID(const VARIANT& AVarChild, HRESULT& AResult, int& AChildID);
  bool IsSimpleChild(int AIndex);
  // The body of a method about the object or one of its simple children,
  // guarded: the child-id check and, unless AFeature is 0, the feature it needs.
  template <class F>
  HRESULT ChildMethod(const VARIANT& AVarChild, int AFeature, F&& ABody) {
    return ComGuard(
        [&]() -> HRESULT {
          HRESULT result = S_OK;
          int id = 0;
          if (!CheckChildID(AVarChild, result, id)) return result;
          if (AFeature != 0 && !Supports(id, AFeature)) return DISP_E_MEMBERNOTFOUND;
          return ABody(id);
        },
        this);
  }
  bool Supports(int AChildID, int AFeature) { return (SupportedFeatures(AChildID) & AFeature) != 0; }
  // A result naming a child (VT_I4 n >= 1) with a helper of its own becomes that helper.
  void ChildToObject(VARIANT& AResult);

  TObject* FOwnerObject;
  bool FIsOwnerObjectLive;
};

// The Active Accessibility library, bound by name at its first use while the
// module is started (asking whether it is loaded binds it too). Without it (a system that lacks it) no standard object of a window is
// made: cxAccessibleObjectFromWindow answers E_NOTIMPL.
bool cxAccessibilityLibraryLoaded();
HRESULT cxAccessibleObjectFromWindow(HWND AWnd, DWORD AObjectID, REFIID AIID, void** AObject);
// Bound as well: the windows of the bar system hand their helpers to clients with it.
LRESULT cxLresultFromObject(REFIID AIID, WPARAM AWParam, IUnknown* AObject);
// A window's answer to WM_GETOBJECT: for its client area (OBJID_CLIENT) the
// helper's IAccessible, handed to the asking client; true with AResult then.
// False leaves the message to default processing: another object id, no
// helper, no accessibility library, or a library that could not hand the
// object over. AHelper is counted: its owner keeps a reference through the
// interface, so that a client's reference may outlive the owner's.
bool cxAccessibleObjectForWindow(IcxAccessibilityHelper* AHelper, WPARAM AWParam, LPARAM ALParam,
                                 LRESULT& AResult);

void cxAccessibilityInitialize();
void cxAccessibilityFinalize();
// The accessibility binding's step: after the foundation's, before the bar texts.
std::span<const TModuleStep> AccessibilityModules();
