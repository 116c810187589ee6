/*
 * Answers questions about bar windows by walking live links instead of keeping state of its own.
 * The root functions share one climb through ParentBar, and the item control variants enter it at
 * the control's parent bar. The popup search climbs window handles instead, since a host need not
 * be a bar. The remaining functions manage a bar's accessible object and wrap window and cursor
 * calls, giving empty results for missing windows.
 */
#include "bars/controls/dxBarControlRoutines.h"

#include <algorithm>

#include "bars/controls/dxBarControls.h"
#include "bars/controls/dxBarItemControls.h"

#include "bars/model/dxBarRoutines.h"
#include "foundation/cxContainerPopup.h"

#include <utility>

namespace {

// Sub-menus and the quick-customization popup (a sub-menu of its own kind).
bool IsSubMenu(TCustomdxBarControl* AControl) { return AControl->Kind() != bkBarControl; }

}  // namespace

TCustomdxBarControl* dxBarCurrentActiveControl() { return dxBarActiveBarControl(); }

TdxBarManager* dxBarActiveManager() {
  TCustomdxBarControl* active = dxBarCurrentActiveControl();
  return active ? active->BarManager() : nullptr;
}

bool dxBarActiveControlEnabled() {
  TCustomdxBarControl* active = dxBarCurrentActiveControl();
  return active && active->HandleAllocated() && IsWindowEnabled(active->Handle());
}

TCustomdxBarControl* dxBarRootParentControl(TCustomdxBarControl* AControl) {
  TCustomdxBarControl* control = AControl;
  // A bar being destroyed is itself returned as the root, because its parent link is no longer
  // followed.
  while (control && !control->IsDestroying()) {
    TCustomdxBarControl* parent = control->ParentBar();
    // With toolbar T, internal popup P opened from T and internal popup Q opened from P, Q climbs
    // to P and stops there. A bar that is no internal popup climbs on to T.
    if (!parent || (control->IsInternalPopup() && !parent->IsInternalPopup())) break;
    control = parent;
  }
  return control;
}

TCustomdxBarControl* dxBarRootNonSubMenuControl(TCustomdxBarControl* AControl) {
  TCustomdxBarControl* root = dxBarRootParentControl(AControl);
  // The condition groups as (root && IsSubMenu(root)), so a null root falls through and is
  // returned as null.
  return root && IsSubMenu(root) ? nullptr : root;
}

TCustomdxBarControl* dxBarItemControlRootBar(TdxBarItemControl* AControl) {
  return AControl ? dxBarRootParentControl(AControl->Parent()) : nullptr;
}

TCustomdxBarControl* dxBarItemControlRootToolbar(TdxBarItemControl* AControl) {
  TCustomdxBarControl* root = dxBarItemControlRootBar(AControl);
  return root && IsSubMenu(root) ? nullptr : root;
}

TcxCustomPopupWindow* dxBarFindHostPopupWindow(TWinControl* AControl, bool AThroughBarControls) {
  if (!AControl || !AControl->HandleAllocated() || AControl->ComponentState().Contains(csDestroying)) return nullptr;
  const HWND own = AControl->Handle();
  HWND wnd = own;
  // Windows and their owners form no cycle; the bound only keeps a broken
  // chain from hanging the caller.
  for (int step = 0; step < 1000; ++step) {
    // The style is tested first because GetParent gives a top-level popup's owner, and owners may
    // be followed only through bars, below.
    if (GetWindowLongPtrW(wnd, GWL_STYLE) & WS_CHILD) {
      HWND parent = GetParent(wnd);
      if (!parent) break;
      wnd = parent;
      continue;
    }
    auto* bar = AThroughBarControls ? dynamic_cast<TCustomdxBarControl*>(FindControl(wnd)) : nullptr;
    TWinControl* owner = bar ? bar->OwnerControl() : nullptr;
    if (!owner || !owner->HandleAllocated()) break;
    wnd = owner->Handle();
  }
  return wnd != own ? dynamic_cast<TcxCustomPopupWindow*>(FindControl(wnd)) : nullptr;
}

void dxBarReleaseAccessibilityHelper(TObject*& AHelper) {
  // Cleared before the release, so code that runs during it finds null and cannot release the
  // helper twice.
  TObject* helper = std::exchange(AHelper, nullptr);
  if (!helper) return;
  if (IdxBarAccessibilityHelper* intf = dxBarAccessibilityIntfOf(helper))
    dxBarOwnerHelperDestroyed(intf);
  else
    TObject::Free(helper);
}

TObject* dxBarKeepAccessibilityHelper(TObject* AHelper) {
  if (IdxBarAccessibilityHelper* intf = dxBarAccessibilityIntfOf(AHelper)) intf->_AddRef();
  return AHelper;
}

TRect dxBarGetWindowRect(HWND AWnd) {
  RECT r{};
  if (!AWnd || !GetWindowRect(AWnd, &r)) return TRect();
  return TRect(r.left, r.top, r.right, r.bottom);
}

void dxBarApplyFrameChange(HWND AWnd) {
  if (AWnd)
    SetWindowPos(AWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

TRect dxBarPlaceableBounds(const TRect& ABounds) {
  // The size comes from the unclamped edges, so moving the place does not shrink it: Left 40000
  // and Right 40100 give 32767 and 32867. Reversed edges give size 0.
  const int left = std::clamp(ABounds.Left, -32768, 32767), top = std::clamp(ABounds.Top, -32768, 32767);
  const int width = std::clamp(ABounds.Right - ABounds.Left, 0, 32767);
  const int height = std::clamp(ABounds.Bottom - ABounds.Top, 0, 32767);
  return TRect(left, top, left + width, top + height);
}

TPoint dxBarGetCursorPos() {
  POINT p{};
  // If the call fails, the zeroed point is returned, which callers cannot tell from the screen's
  // origin.
  GetCursorPos(&p);
  return TPoint(p.x, p.y);
}

bool dxBarPrimaryButtonDownOver(TdxBarItemControl* AControl) {
  TCustomdxBarControl* bar = AControl ? AControl->Parent() : nullptr;
  // The button's state as the message being handled saw it, not the
  // device's state now (dxBarPrimaryButtonDown): a press painted for a
  // message still shows as pressed when the button went up since.
  const int button = GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
  if (!bar || !bar->HandleAllocated() || (GetKeyState(button) & 0x8000) == 0) return false;
  POINT p;
  if (!GetCursorPos(&p)) return false;
  // ItemBounds is in the bar's client coordinates, so the screen position is converted first.
  return AControl->ItemBounds().Contains(bar->ScreenToClient(TPoint(p.x, p.y)));
}
