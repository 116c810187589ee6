/*
 * Gives the container controls their border widths, rectangle arithmetic, painting, window regions
 * and scroll-bar information, and disables and re-enables the windows of the process. Scroll-bar
 * access, the disabling and the default style controller share one record, reached through
 * State(); the other functions keep nothing between calls. A shadow region passes from its builder
 * through a comparison to SetWindowRgn, and its ownership moves along with it. Scroll-bar queries
 * succeed only after cxInitScrollBarInfoAccess has found the system function, and each
 * cxDisableProcessWindows call has to be paired with one cxEnableProcessWindows.
 */
#include "foundation/cxContainerRoutines.h"

#include "foundation/dxUxTheme.h"
#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"
#include "platform/gui/GdiAccounting.h"

#include "foundation/cxControlsRoutines.h"
#include "platform/gui/Forms.h"

#include <algorithm>
#include <memory>

namespace {

using TGetScrollBarInfoProc = BOOL(WINAPI*)(HWND, LONG, PSCROLLBARINFO);

struct TContainerRoutinesState {
  TGetScrollBarInfoProc GetScrollBarInfo = nullptr;
  bool ScrollBarInfoForcedOff = false;
  TcxStyleController* DefaultStyleController = nullptr;
  int DisablingCount = 0;
  // Owned here, and set only between an outermost cxDisableProcessWindows(true) and the
  // cxEnableProcessWindows that brings the count back to zero.
  std::vector<HWND>* DisabledWindows = nullptr;
  // Counts the disablings begun, so that the walk over the windows knows whether the one it
  // fills is still the one under way.
  unsigned DisablingNumber = 0;
  bool ChangingEnabling = false;
};

TContainerRoutinesState& State() {
  static TContainerRoutinesState state;
  return state;
}

// TRect is laid out as RECT.
const RECT* AsRECT(const TRect& R) { return reinterpret_cast<const RECT*>(&R); }

// The four bands of R around a hole that lies inside it.
void BandsAroundHole(const TRect& R, const TRect& H, TRect (&ABands)[4]) {
  // The side bands take the full height and the other two only the hole's width, so no pixel is
  // covered twice. R (0,0,10,10) with hole (2,3,8,7) gives (0,0,2,10), (2,0,8,3), (8,0,10,10) and
  // (2,7,8,10).
  ABands[0] = TRect(R.Left, R.Top, H.Left, R.Bottom);
  ABands[1] = TRect(H.Left, R.Top, H.Right, H.Top);
  ABands[2] = TRect(H.Right, R.Top, R.Right, R.Bottom);
  ABands[3] = TRect(H.Left, H.Bottom, H.Right, R.Bottom);
}

// Sets the flag for the scope and gives it back its value at the end, also on an exception:
// a disabling that a window's handler starts while the windows come back ends inside the
// re-enabling, which is still under way.
struct TEnablingScope {
  // The initializer runs before the constructor's body, so it still reads the value from outside
  // the scope.
  bool Outer = State().ChangingEnabling;
  TEnablingScope() { State().ChangingEnabling = true; }
  ~TEnablingScope() { State().ChangingEnabling = Outer; }
};

// A window told that it loses its input runs its handler, which may end the disabling (and
// free its list) or end it and begin another: the walk stops as soon as its disabling is no
// longer the one under way.
BOOL CALLBACK DisableProcessWindow(HWND AWnd, LPARAM AParam) {
  return GuardCallback(FALSE, [&] {
    TContainerRoutinesState& state = State();
    const auto number = static_cast<unsigned>(AParam);
    if (!state.DisabledWindows || state.DisablingNumber != number) return FALSE;
    DWORD processId = 0;
    GetWindowThreadProcessId(AWnd, &processId);
    // EnumWindows reports the top-level windows of other processes too; those are passed over.
    if (processId == GetCurrentProcessId()) cxDisableAndRememberWindow(*state.DisabledWindows, AWnd);
    // Tested again because disabling the window has just run its handler; the list may be gone or
    // belong to a newer disabling by now.
    return state.DisabledWindows && state.DisablingNumber == number ? TRUE : FALSE;
  });
}

}  // namespace

// ---------------------------------------------------------------------------
// Metrics and geometry
// ---------------------------------------------------------------------------

int cxGetContainerBorderWidth(TcxContainerBorderStyle ABorderStyle) {
  // Indexed by the enumerator's value without a range check, so the table has to follow the order
  // of TcxContainerBorderStyle and cover all its values.
  static const int widths[] = {0, 1, 2, 2, 2, 1, 1};
  return widths[ABorderStyle];
}

// With a painter, a thick border is 2 wide, none is 0 and the remaining styles are 1; the table
// counts only without one.
int cxGetPainterBorderWidth(TcxContainerBorderStyle ABorderStyle, TcxCustomLookAndFeelPainterClass APainter) {
  if (!APainter) return cxGetContainerBorderWidth(ABorderStyle);
  if (ABorderStyle == cbsNone) return 0;
  return ABorderStyle == cbsThick ? 2 : 1;
}

void cxGetControlSizeRect(TControl* AControl, TRect& ARect) { ARect = TRect(0, 0, AControl->Width(), AControl->Height()); }

// Moves only the sides named in ABorders outwards: (10,10,50,30) with width 2 and left and top
// becomes (8,8,50,30).
void cxGrowRectOnBorders(TRect& ARect, int AWidth, TcxBorders ABorders) {
  if (ABorders.Contains(bLeft)) ARect.Left -= AWidth;
  if (ABorders.Contains(bTop)) ARect.Top -= AWidth;
  if (ABorders.Contains(bRight)) ARect.Right += AWidth;
  if (ABorders.Contains(bBottom)) ARect.Bottom += AWidth;
}

// Works on the sides missing from ABorders: (0,0,20,10) with width 1 and only bLeft becomes
// (0,1,19,9).
void cxShrinkRectOnUndrawnEdges(TRect& ARect, int AWidth, TcxBorders ABorders) {
  if (!ABorders.Contains(bLeft)) ARect.Left += AWidth;
  if (!ABorders.Contains(bTop)) ARect.Top += AWidth;
  if (!ABorders.Contains(bRight)) ARect.Right -= AWidth;
  if (!ABorders.Contains(bBottom)) ARect.Bottom -= AWidth;
}

TcxMouseButton cxConvertMouseButton(TMouseButton AButton) {
  switch (AButton) {
    case mbLeft: return cxmbLeft;
    case mbRight: return cxmbRight;
    case mbMiddle: return cxmbMiddle;
  }
  return cxmbNone;
}

void cxAssignFont(TFont* ADestination, TFont* ASource) { ADestination->Assign(ASource); }

// The case-sensitive comparison follows the locale's collation, while the other one upper-cases
// both strings and compares the results for equality.
bool cxStringsEqual(const String& S1, const String& S2, bool ACaseSensitive) {
  if (ACaseSensitive) return AnsiCompareStr(S1, S2) == 0;
  return AnsiUpperCase(S1) == AnsiUpperCase(S2);
}

bool cxReadCursorPos(TPoint& APoint) {
  // Zeroed first, because APoint is written even when GetCursorPos fails; only the return value
  // tells the two cases apart.
  POINT p{};
  const bool result = GetCursorPos(&p) != FALSE;
  APoint = TPoint(p.x, p.y);
  return result;
}

TShiftState cxGetCurrentShiftState() { return KeyboardStateToShiftState(); }

// ---------------------------------------------------------------------------
// Painting
// ---------------------------------------------------------------------------

void cxPaintDropShadow(TcxCanvas* ACanvas, const TRect& R) {
  // For R (0,0,100,20) the strips are (3,20,100,23) and (100,3,103,23), the second one taking the
  // corner. Both are then excluded from the clipping, so later painting on this canvas can't cover
  // the shadow; that exclusion stays in force when the function returns.
  ACanvas->Brush()->SetColor(clBtnShadow);
  const TRect bottom(R.Left + 3, R.Bottom, R.Right, R.Bottom + 3);
  ACanvas->FillRect(bottom);
  ACanvas->ExcludeClipRect(bottom);
  const TRect right(R.Right, R.Top + 3, R.Right + 3, R.Bottom + 3);
  ACanvas->FillRect(right);
  ACanvas->ExcludeClipRect(right);
}

void cxFillRectAroundHole(TcxCanvas* ACanvas, const TRect& R, const TRect& AHole, TColor AColor) {
  // A hole as large as R leaves nothing to fill, while an empty hole below means all of R.
  if (R.IsEmpty() || R == AHole) return;
  ACanvas->Brush()->SetColor(AColor);
  if (AHole.IsEmpty()) {
    ACanvas->FillRect(R);
    return;
  }
  TRect bands[4];
  BandsAroundHole(R, AHole, bands);
  for (const TRect& band : bands) ACanvas->FillRect(band);
}

void cxInvalidateRectExcluding(HWND AWnd, const TRect& R, const TRect& AExcluded, bool AErase) {
  // The bands are only right for a hole inside R, so an empty one, which may lie anywhere, is
  // handled apart.
  if (AExcluded.IsEmpty()) {
    InvalidateRect(AWnd, AsRECT(R), AErase);
    return;
  }
  TRect bands[4];
  BandsAroundHole(R, AExcluded, bands);
  for (const TRect& band : bands) InvalidateRect(AWnd, AsRECT(band), AErase);
}

void cxInvalidateControlRect(TWinControl* AControl, const TRect& R, bool AErase) {
  // Without a window nothing is on the screen to invalidate; the control paints in full once it
  // gets one.
  if (!AControl->HandleAllocated()) return;
  InvalidateRect(AControl->WindowHandle(), AsRECT(R), AErase);
}

void cxBufferedPaintClient(HDC ADC, const TRect& R, HWND AWnd) {
  BP_PAINTPARAMS params{};
  params.cbSize = sizeof(params);
  HDC paintDC = nullptr;
  HPAINTBUFFER buffer = dxUxBeginBufferedPaint(ADC, R, BPBF_TOPDOWNDIB, &params, paintDC);
  auto finish = [&] {
    // Ending the buffered paint copies the buffer to the target, over a caret that may be showing
    // there. The caret is hidden for the copy, and since HideCaret calls add up, each needs its
    // ShowCaret.
    HideCaret(AWnd);
    if (buffer) dxUxEndBufferedPaint(buffer, TRUE);
    ShowCaret(AWnd);
  };
  try {
    if (buffer) {
      // Both messages are sent, not posted, so the window has drawn into the buffer by the time
      // they return.
      SendMessageW(AWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(paintDC), reinterpret_cast<LPARAM>(paintDC));
      SendMessageW(AWnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(paintDC), PRF_CLIENT);
      // GDI drawing generally leaves the alpha bytes at zero, which glass would show as
      // transparent. This makes the whole buffer opaque, and it has to come after the painting.
      dxUxBufferedPaintSetAlpha(buffer, nullptr, 255);
    } else {
      // No buffer to be had (no buffered painting in the visual-style library,
      // or none for this rectangle): the window paints straight onto the
      // target, since this paint stands in for its own and skipping it would
      // leave the window blank.
      SendMessageW(AWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(ADC), reinterpret_cast<LPARAM>(ADC));
      SendMessageW(AWnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(ADC), PRF_CLIENT);
    }
  } catch (...) {
    // The buffer must be ended on this path too, or it would leak; what was painted so far still
    // reaches the target.
    finish();
    throw;
  }
  finish();
}

// Paints the whole client area at once, outside WM_PAINT; the window's pending update region is
// left as it was.
void cxRedrawClientOnGlass(HWND AWnd) {
  HDC dc = GetDC(AWnd);
  RECT client{};
  GetClientRect(AWnd, &client);
  try {
    cxBufferedPaintClient(dc, TRect(client.left, client.top, client.right, client.bottom), AWnd);
  } catch (...) {
    ReleaseDC(AWnd, dc);
    throw;
  }
  ReleaseDC(AWnd, dc);
}

// The WM_PAINT counterpart of cxRedrawClientOnGlass: BeginPaint validates the update region, and
// only its bounding rectangle is painted.
void cxPaintClientOnGlass(HWND AWnd) {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(AWnd, &ps);
  if (!dc) return;   // the window went in its frame's paint
  try {
    cxBufferedPaintClient(dc, TRect(ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right, ps.rcPaint.bottom), AWnd);
  } catch (...) {
    EndPaint(AWnd, &ps);
    throw;
  }
  EndPaint(AWnd, &ps);
}

bool cxShouldPaintThemed(bool ANativeStyle, TdxThemedObjectType AType) {
  // The theme handle is asked for only when the native style is on.
  return ANativeStyle && dxAcquireThemeHandle(AType) != nullptr;
}

// ---------------------------------------------------------------------------
// Window regions
// ---------------------------------------------------------------------------

HRGN cxBuildShadowWindowRegion(HWND, const TRect& AFrame, const TRect& AShadowInsets, const TRect& AExcluded,
                               bool AShadow, bool ANativeWithBorder) {
  // A null result means that the window needs no region of its own.
  if (!AShadow || ANativeWithBorder) return nullptr;
  HRGN result = GdiCreateRectRgn(AFrame.Left, AFrame.Top, AFrame.Right, AFrame.Bottom);
  if (!result) return nullptr;
  // The shadow is the frame moved by 3 to the right and down, then trimmed by the insets. Frame
  // (0,0,100,20) without insets gives (3,3,103,23), and the window gets the union of both.
  HRGN shadow = GdiCreateRectRgn(AFrame.Left + 3 + AShadowInsets.Left, AFrame.Top + 3 + AShadowInsets.Top,
                                 AFrame.Right + 3 - AShadowInsets.Right, AFrame.Bottom + 3 - AShadowInsets.Bottom);
  if (shadow) {
    CombineRgn(result, result, shadow, RGN_OR);
    GdiDeleteObject(shadow);
  }
  // Cut out last, so that the excluded part is missing from the frame and the shadow alike.
  if (!AExcluded.IsEmpty()) {
    HRGN excluded = GdiCreateRectRgn(AExcluded.Left, AExcluded.Top, AExcluded.Right, AExcluded.Bottom);
    if (excluded) {
      CombineRgn(result, result, excluded, RGN_DIFF);
      GdiDeleteObject(excluded);
    }
  }
  return result;
}

bool cxWindowRegionDiffers(HWND AWnd, HRGN ARegion) {
  // GetWindowRgn copies into an existing region, so an empty one is made for it.
  HRGN current = GdiCreateRectRgn(0, 0, 0, 0);
  // Without a region to compare with, a difference is reported; at worst the same region is set
  // again.
  if (!current) return true;
  // GetWindowRgn returns ERROR also for a window that has no region, which equals a null ARegion.
  const bool hasRegion = GetWindowRgn(AWnd, current) != ERROR;
  bool differs;
  if (!hasRegion)
    differs = ARegion != nullptr;
  else
    differs = ARegion == nullptr || !EqualRgn(current, ARegion);
  GdiDeleteObject(current);
  return differs;
}

// Takes over ARegion in every case: it goes to the window or is deleted here, so the caller must
// not use it afterwards. Skipping an equal region saves the redraw that SetWindowRgn would cause.
void cxApplyWindowRegionIfChanged(HWND AWnd, HRGN ARegion) {
  if (cxWindowRegionDiffers(AWnd, ARegion)) {
    // The window owns the region from now on.
    if (ARegion) GdiDisown(ARegion);
    // After a failure the window has not taken the region, so it is taken back and deleted here.
    if (!SetWindowRgn(AWnd, ARegion, TRUE) && ARegion) {
      GdiAdopt(ARegion);
      GdiDeleteObject(ARegion);
    }
  } else if (ARegion) {
    GdiDeleteObject(ARegion);
  }
}

void cxApplyShadowWindowRegion(HWND AWnd, const TRect& AFrame, const TRect& AShadowInsets, const TRect& AExcluded,
                               bool AShadow, bool ANativeWithBorder) {
  cxApplyWindowRegionIfChanged(
      AWnd, cxBuildShadowWindowRegion(AWnd, AFrame, AShadowInsets, AExcluded, AShadow, ANativeWithBorder));
}

void cxSetInnerControlRegion(TWinControl* AControl, const TcxContainerInnerControlBounds& ABounds) {
  if (!AControl->HandleAllocated()) return;
  HRGN region = nullptr;
  // With empty bounds the region stays null, and SetWindowRgn then removes the one the control
  // had.
  if (!ABounds.IsEmpty) {
    region = GdiCreateRectRgn(ABounds.Rect.Left, ABounds.Rect.Top, ABounds.Rect.Right, ABounds.Rect.Bottom);
    if (!region) return;
    GdiDisown(region);
  }
  // The region was disowned above, so after a failure it goes through plain DeleteObject.
  if (!SetWindowRgn(AControl->WindowHandle(), region, TRUE) && region) DeleteObject(region);
}

// ---------------------------------------------------------------------------
// Native scroll-bar information
// ---------------------------------------------------------------------------

void cxInitScrollBarInfoAccess() {
  // GetModuleHandleW adds no reference to the library, so nothing has to be released later.
  HMODULE user32 = GetModuleHandleW(L"User32");
  State().GetScrollBarInfo =
      user32 ? reinterpret_cast<TGetScrollBarInfoProc>(
                   reinterpret_cast<void (*)()>(GetProcAddress(user32, "GetScrollBarInfo")))
             : nullptr;
}

bool cxCanQueryScrollBarInfo() { return State().GetScrollBarInfo && !State().ScrollBarInfoForcedOff; }

bool cxQueryScrollBarInfo(HWND AWnd, LONG AObjectId, SCROLLBARINFO& AInfo) {
  // Windows requires the structure's size before the call; the assertion stops the build if the
  // literal no longer matches.
  AInfo.cbSize = 60;
  static_assert(sizeof(SCROLLBARINFO) == 60);
  // The check comes first because the function pointer may be null.
  return cxCanQueryScrollBarInfo() && State().GetScrollBarInfo(AWnd, AObjectId, &AInfo);
}

// Leaves the function pointer alone, so passing false makes the information available again.
void cxSetScrollBarInfoUnavailable(bool AUnavailable) { State().ScrollBarInfoForcedOff = AUnavailable; }

// ---------------------------------------------------------------------------
// Windows and forms
// ---------------------------------------------------------------------------

HWND cxFindTopLevelAncestorWindow(HWND AWnd) {
  while (AWnd && (GetWindowLongW(AWnd, GWL_STYLE) & WS_CHILD)) AWnd = GetParent(AWnd);
  // The walk ends at the first window without WS_CHILD. For a popup GetParent would return the
  // owner, so going further would leave the window's own tree.
  return AWnd;
}

bool cxIsControlShowing(TWinControl* AControl) {
  // IsWindowVisible also looks at the parents, so a control on a hidden form does not count as
  // showing.
  return AControl && AControl->HandleAllocated() && IsWindowVisible(AControl->WindowHandle());
}

bool cxIsFormActivated(TCustomForm* AForm) {
  if (!AForm || !AForm->HandleAllocated()) return false;
  return cxIsFormActivated(AForm, GetActiveWindow());
}

bool cxIsFormActivated(TCustomForm* AForm, HWND active) {
  if (!AForm || !AForm->HandleAllocated()) return false;
  if (AForm->WindowHandle() == active) return true;
  // An MDI child is never the active window itself; the main form is, and its ActiveMDIChild tells
  // which child counts.
  if (cxIsMDIChildForm(AForm)) {
    TForm* main = Application ? Application->MainForm() : nullptr;
    return main && main->ActiveMDIChild() == AForm && main->HandleAllocated() && main->WindowHandle() == active;
  }
  // Covers a form embedded in another window, where the window around it is the active one.
  return cxFindTopLevelAncestorWindow(AForm->WindowHandle()) == active;
}

bool cxDiscardPendingMessages(HWND AWnd, UINT AFirst, UINT ALast, bool AAll) {
  bool result = false;
  MSG msg;
  while (PeekMessageW(&msg, AWnd, AFirst, ALast, PM_REMOVE)) {
    // PeekMessageW returns WM_QUIT whatever the filter. It is posted again so that the application
    // still ends, and the loop has to stop or it would fetch the same message over and over.
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    result = true;
    if (!AAll) break;
  }
  return result;
}

void cxDisableAndRememberWindow(std::vector<HWND>& AList, HWND AWnd) {
  // A window already disabled stays off the list, so the re-enabling won't switch on what
  // something else had switched off.
  if (!IsWindowEnabled(AWnd)) return;
  // Listed before it is disabled: EnableWindow runs the window's handler, which may free the list,
  // so AList must not be touched after that call.
  AList.push_back(AWnd);
  EnableWindow(AWnd, FALSE);
}

void cxReenableWindows(const std::vector<HWND>* AList) {
  if (!AList) return;
  for (HWND wnd : *AList)
    if (IsWindow(wnd)) EnableWindow(wnd, TRUE);
}

void cxDisableProcessWindows(bool ADisable) {
  TContainerRoutinesState& state = State();
  // Only the outermost call disables anything, but every call counts. After
  // cxDisableProcessWindows(false), a nested call with true finds the count at 1 and leaves the
  // windows enabled.
  if (state.DisablingCount++ != 0 || !ADisable) return;
  TEnablingScope scope;
  state.DisabledWindows = new std::vector<HWND>();
  EnumWindows(&DisableProcessWindow, static_cast<LPARAM>(++state.DisablingNumber));
}

void cxEnableProcessWindows() {
  TContainerRoutinesState& state = State();
  // A surplus call is ignored, so the count can't go below zero.
  if (state.DisablingCount <= 0) return;
  if (--state.DisablingCount != 0) return;
  TEnablingScope scope;
  // The list is detached from the state before any window is enabled, so a disabling begun by a
  // handler makes a list of its own, and this one is still freed at the end.
  std::unique_ptr<std::vector<HWND>> list(state.DisabledWindows);
  state.DisabledWindows = nullptr;
  // A count begun without disabling anything (cxDisableProcessWindows(false)) has no list.
  if (!list) return;
  // A window given back its input may start a new disabling at once (its handler opens the
  // next modal step): the windows not yet given back then stay disabled, and that disabling
  // gives them back with its own.
  for (std::size_t i = 0; i < list->size(); ++i) {
    // Say the list is A, B, C and A's handler begins a new disabling. Its walk lists A but skips B
    // and C, which are still disabled, so they are added here and the new list gives back all
    // three.
    if (std::vector<HWND>* next = state.DisabledWindows) {
      for (; i < list->size(); ++i) {
        HWND wnd = (*list)[i];
        if (IsWindow(wnd) && !IsWindowEnabled(wnd) && std::find(next->begin(), next->end(), wnd) == next->end())
          next->push_back(wnd);
      }
      break;
    }
    if (IsWindow((*list)[i])) EnableWindow((*list)[i], TRUE);
  }
}

// True during the walk that disables the windows and the loop that enables them, not for the whole
// time they are disabled.
bool cxIsChangingWindowsEnabling() { return State().ChangingEnabling; }

TcxStyleController* cxGetDefaultContainerStyleController() { return State().DefaultStyleController; }

void cxSetDefaultContainerStyleController(TcxStyleController* AController) {
  // Only the pointer is kept; the previous controller is not freed here.
  State().DefaultStyleController = AController;
}
