// Routines of the bar module about bar windows: the active bar window and
// its manager, the root of a chain of bar windows, and the popup window that
// hosts a control. The active bar window is kept by the bar window base
// (dxBarActiveBarControl), the list of live ones by the bar module
// (dxBarIsLiveControl).
#pragma once

#include "platform/WinApi.h"
#include "platform/core/System.h"

class TcxCustomPopupWindow;
class TCustomdxBarControl;
class TdxBarItemControl;
class TdxBarManager;
class TWinControl;

// The bar window that holds the menu and keyboard mode, nil when none, and its manager.
TCustomdxBarControl* dxBarCurrentActiveControl();
TdxBarManager* dxBarActiveManager();
// There is an active bar window, it has a window and the window is enabled.
bool dxBarActiveControlEnabled();
// Up the chain of parent bars to the root: stops at a bar without parent
// bar, at one that is being destroyed, and at an internal popup whose parent
// bar is not one. Nil for nil.
TCustomdxBarControl* dxBarRootParentControl(TCustomdxBarControl* AControl);
// The root, nil when it is a sub-menu (or the quick-customization popup).
TCustomdxBarControl* dxBarRootNonSubMenuControl(TCustomdxBarControl* AControl);
// The primary mouse button is down (for the message being handled) with the
// cursor over the item control.
bool dxBarPrimaryButtonDownOver(TdxBarItemControl* AControl);
// The root of the bar window the item control lies on; nil for nil.
TCustomdxBarControl* dxBarItemControlRootBar(TdxBarItemControl* AControl);
// The same, nil when the root is a sub-menu.
TCustomdxBarControl* dxBarItemControlRootToolbar(TdxBarItemControl* AControl);
// The popup window (other than the control's own window) that the control's
// window lies in: up through parent windows and, with AThroughBarControls,
// from a top-level bar window to the window of the control that owns it.
// Nil when the control has no window or is being destroyed.
TcxCustomPopupWindow* dxBarFindHostPopupWindow(TWinControl* AControl, bool AThroughBarControls);

// Lets go of the accessible object a bar window or an item control made:
// an accessibility helper outlives its object while clients hold it, so it
// is told and goes by itself; any other object the factory made is freed.
// The variable is cleared.
void dxBarReleaseAccessibilityHelper(TObject*& AHelper);
// Keeps the accessible object a factory just made for its owner: a counted
// helper comes without references, and the owner holds one until
// dxBarReleaseAccessibilityHelper.
TObject* dxBarKeepAccessibilityHelper(TObject* AHelper);

// The window's rectangle on the screen; empty for nil or a window that is gone.
TRect dxBarGetWindowRect(HWND AWnd);
// The window's frame measured and drawn again (a new look, a border put on or
// taken off), its place and size kept; nothing for nil. Sends WM_NCCALCSIZE,
// and a changed client size WM_SIZE: handlers of both may free anything.
void dxBarApplyFrameChange(HWND AWnd);
// The bounds a window asked for ABounds gets: the window system keeps places and sizes
// within 16-bit coordinates. A layout compares a window with these, not with its own
// values, or it places again at every pass a window it laid out farther along.
TRect dxBarPlaceableBounds(const TRect& ABounds);
// Where the mouse pointer is on the screen.
TPoint dxBarGetCursorPos();
// The widest and highest a window can be. A stored size beyond it (an item's,
// a link's, an arrow's) is kept as read, but a control is laid out no larger:
// added to what lies beside it, a larger one would wrap round.
inline constexpr int dxBarMaxWindowExtent = 32767;
