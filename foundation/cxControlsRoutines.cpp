#include "platform/WinApi.h"
#include "foundation/cxControlsRoutines.h"

#include "foundation/cxControls.h"
#include "foundation/cxControlsTimer.h"
#include "foundation/cxGeometry.h"
#include "foundation/cxGraphicsCanvas.h"
#include "foundation/dxCore.h"
#include "platform/core/Components.h"
#include "platform/core/SysUtils.h"
#include "platform/core/Threads.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Menus.h"

#include <windowsx.h>

#include <cstdlib>
#include <vector>

IMPLEMENT_CLASS(TcxDesignController, TObject, (ConstructPlain<TcxDesignController>))

namespace {

int gCxControlsRoutinesUsers = 0;
// Set by the shutdown: the shared message window is not made any more.
bool gShutDown = false;
TcxMessageWindow* gMessageWindow = nullptr;
// The loaded user32 module, taken at start-up (never loaded or freed here).
HMODULE gRoutinesUser32 = nullptr;
TDragObject* gCurrentDragObject = nullptr;
TcxDesignerModifiedProc gDesignerModifiedProc = nullptr;

const TRect kEmptyRect{0, 0, 0, 0};
const TPoint kInvalidPoint{-1, -1};

int DragThreshold() {
  if (Mouse) return Mouse->DragThreshold();
  return ControlsHooks().DragThreshold;
}

template <class T>
T User32Proc(const char* AName) {
  // A module handle at or below 32 is an error code of the old loaders.
  if (reinterpret_cast<UINT_PTR>(gRoutinesUser32) <= 32) return nullptr;
  return reinterpret_cast<T>(reinterpret_cast<void (*)()>(GetProcAddress(gRoutinesUser32, AName)));
}

}  // namespace

// ---------------------------------------------------------------------------
// Windows and handles
// ---------------------------------------------------------------------------

bool cxIsHandleObtainable(TWinControl* AControl) {
  if (!AControl) return false;
  if (AControl->HandleAllocated()) return true;
  if (AControl->ComponentState().Contains(csDestroying)) return false;
  if (AControl->ParentWindow()) return true;
  if (TWinControl* parent = AControl->Parent()) return cxIsHandleObtainable(parent);
  return AControl->IsForm() && Application && !Application->ComponentState().Contains(csDestroying);
}

TcxMessageWindow* cxGetMessageWindow() {
  if (!gMessageWindow && !gShutDown) gMessageWindow = Make<TcxMessageWindow>();
  return gMessageWindow;
}

bool cxHasChildWindowStyle(HWND AWnd) { return (GetWindowLongW(AWnd, GWL_STYLE) & WS_CHILD) != 0; }

bool cxIsSameOrChildWindow(HWND AParentWnd, HWND AWnd) {
  return AParentWnd && (AParentWnd == AWnd || IsChild(AParentWnd, AWnd));
}

bool cxHasAncestorWindow(HWND AAncestorWnd, HWND AWnd) {
  if (!AAncestorWnd) return false;
  for (HWND wnd = AWnd; wnd; wnd = GetParent(wnd))
    if (wnd == AAncestorWnd) return true;
  return false;
}

bool cxIsWindowEnabledDeep(HWND AWnd) {
  for (HWND wnd = AWnd; wnd; wnd = GetParent(wnd)) {
    if (!IsWindowEnabled(wnd)) return false;
    if (!cxHasChildWindowStyle(wnd)) break;
  }
  return AWnd != nullptr;
}

bool cxIsMDIChildForm(TCustomForm* AForm) {
  return AForm && !AForm->ComponentState().Contains(csDesigning) && AForm->FormStyle() == fsMDIChild;
}

bool cxIsMDIParentForm(TCustomForm* AForm) {
  return AForm && !AForm->ComponentState().Contains(csDesigning) && AForm->FormStyle() == fsMDIForm;
}

void cxMapPointBetweenWindows(HWND AFromWnd, HWND AToWnd, TPoint& APoint) {
  POINT p{APoint.X, APoint.Y};
  MapWindowPoints(AFromWnd, AToWnd, &p, 1);
  APoint = {p.x, p.y};
}

void cxMapRectBetweenWindows(HWND AFromWnd, HWND AToWnd, TRect& ARect) {
  TPoint topLeft{ARect.Left, ARect.Top}, bottomRight{ARect.Right, ARect.Bottom};
  cxMapPointBetweenWindows(AFromWnd, AToWnd, topLeft);
  cxMapPointBetweenWindows(AFromWnd, AToWnd, bottomRight);
  ARect = {topLeft.X, topLeft.Y, bottomRight.X, bottomRight.Y};
}

bool cxReadClientRect(HWND AWnd, TRect& ARect) {
  RECT r;
  const bool ok = AWnd && GetClientRect(AWnd, &r);
  ARect = ok ? TRect{r.left, r.top, r.right, r.bottom} : kEmptyRect;
  return ok;
}

bool cxReadWindowRect(HWND AWnd, TRect& ARect) {
  RECT r;
  const bool ok = AWnd && GetWindowRect(AWnd, &r);
  ARect = ok ? TRect{r.left, r.top, r.right, r.bottom} : kEmptyRect;
  return ok;
}

bool cxGetControlWindowRect(TControl* AControl, TRect& ARect) {
  auto* control = dynamic_cast<TWinControl*>(AControl);
  if (!control || !control->HandleAllocated()) {
    ARect = kEmptyRect;
    return false;
  }
  return cxReadWindowRect(control->WindowHandle(), ARect);
}

HWND cxFindWindowAtScreenPoint(const TPoint& APoint) {
  HWND wnd = WindowFromPoint(POINT{APoint.X, APoint.Y});
  while (wnd) {
    POINT p{APoint.X, APoint.Y};
    ScreenToClient(wnd, &p);
    HWND child = ChildWindowFromPointEx(wnd, p, CWP_SKIPINVISIBLE);
    if (!child || child == wnd) break;
    wnd = child;
  }
  return wnd;
}

void cxInvalidateControlWithParent(TWinControl* AControl, bool AInvalidateSelf, bool AIncludeChildren) {
  if (!AControl || !AControl->HandleAllocated()) return;
  if (TWinControl* parent = AControl->Parent()) {
    // The parent's handling is the program's: it may free the control or
    // its window, and a null window would invalidate every window there is.
    TObjectWatch alive(AControl);
    parent->Perform(CM_INVALIDATE, 1, 0);
    if (!alive || !AControl->HandleAllocated()) return;
  }
  if (!AInvalidateSelf) return;
  InvalidateRect(AControl->WindowHandle(), nullptr, !AControl->ControlStyle().Contains(csOpaque));
  if (!AIncludeChildren) return;
  for (int i = 0; i < AControl->ControlCount(); ++i) {
    auto* child = dynamic_cast<TWinControl*>(AControl->Controls(i));
    if (!child || !child->HandleAllocated()) continue;
    const TControlStyle style = child->ControlStyle();
    if (!style.Contains(csOpaque) || style.Contains(csParentBackground))
      InvalidateRect(child->WindowHandle(), nullptr, !style.Contains(csOpaque));
  }
}

// ---------------------------------------------------------------------------
// Monitors
// ---------------------------------------------------------------------------

namespace {

TcxMonitorProcs gMonitorProcs;

HMONITOR RoutinesMonitorFromPoint(const TPoint& APoint) {
  TcxMonitorFromPointProc proc = gMonitorProcs.FromPoint;
  if (!proc) proc = User32Proc<TcxMonitorFromPointProc>("MonitorFromPoint");
  return proc ? proc(POINT{APoint.X, APoint.Y}, MONITOR_DEFAULTTONEAREST) : nullptr;
}

bool RoutinesMonitorInfo(HMONITOR AMonitor, MONITORINFO& AInfo) {
  static_assert(sizeof(MONITORINFO) == 40);
  if (!AMonitor) return false;
  TcxGetMonitorInfoProc proc = gMonitorProcs.GetInfo;
  if (!proc) proc = User32Proc<TcxGetMonitorInfoProc>("GetMonitorInfoW");
  if (!proc) return false;
  AInfo = MONITORINFO{};
  AInfo.cbSize = sizeof(AInfo);
  return proc(AMonitor, &AInfo) != FALSE;
}

}  // namespace

void cxWorkAreaFromPoint(const TPoint& APoint, TRect& ARect) {
  cxMonitorWorkArea(RoutinesMonitorFromPoint(APoint), ARect);
}

void cxMonitorWorkArea(HMONITOR AMonitor, TRect& ARect) {
  MONITORINFO info;
  if (RoutinesMonitorInfo(AMonitor, info)) {
    ARect = {info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom};
    return;
  }
  RECT r{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0);
  ARect = {r.left, r.top, r.right, r.bottom};
}

TcxMonitorProcs cxSetMonitorProcs(const TcxMonitorProcs& AProcs) {
  const TcxMonitorProcs previous = gMonitorProcs;
  gMonitorProcs = AProcs;
  return previous;
}

// ---------------------------------------------------------------------------
// Mouse
// ---------------------------------------------------------------------------

bool cxCursorPosOrInvalid(TPoint& APoint) {
  POINT p;
  if (!GetCursorPos(&p)) {
    APoint = kInvalidPoint;
    return false;
  }
  APoint = {p.x, p.y};
  return true;
}

int cxSystemDoubleClickTime() { return static_cast<int>(GetDoubleClickTime()); }

bool cxIsShiftStateEmpty(TShiftState AShift) {
  return (AShift * TShiftState{ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble}).Empty();
}

bool cxIsLeftButtonOnly(TShiftState AShift, bool AAllowDoubleClick) {
  return AShift.Contains(ssLeft) && (AShift * TShiftState{ssShift, ssAlt, ssCtrl, ssRight, ssMiddle}).Empty() &&
         (AAllowDoubleClick || !AShift.Contains(ssDouble));
}

WPARAM cxShiftToMouseKeyFlags(TShiftState AShift) {
  WPARAM result = 0;
  if (AShift.Contains(ssShift)) result |= MK_SHIFT;
  if (AShift.Contains(ssCtrl)) result |= MK_CONTROL;
  if (AShift.Contains(ssLeft)) result |= MK_LBUTTON;
  if (AShift.Contains(ssRight)) result |= MK_RBUTTON;
  if (AShift.Contains(ssMiddle)) result |= MK_MBUTTON;
  return result;
}

bool cxIsInDragDetectArea(const TPoint& AMouseDownPos, int X, int Y) {
  // Distances in 64 bits: between points far apart (the invalid point and a
  // coordinate near the end of the range) the difference would wrap round
  // into a small one and count as no move at all.
  const Int64 threshold = DragThreshold();
  return std::abs(Int64(X) - AMouseDownPos.X) < threshold && std::abs(Int64(Y) - AMouseDownPos.Y) < threshold;
}

int cxWaitForDragStart(HWND AWnd) {
  // The same square as cxIsInDragDetectArea: a move of the threshold in any
  // direction starts the drag (a half-open square of twice the threshold
  // would need one pixel more to the left and upward than to the right).
  if (!AWnd) return cxDragStartCancelled;
  POINT cursor{};
  GetCursorPos(&cursor);
  const TPoint pressed{cursor.x, cursor.y};
  int result = cxDragStartCancelled;
  SetCapture(AWnd);
  try {
    MSG msg;
    while (GetCapture() == AWnd) {
      const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
      if (got == -1) break;
      if (got == 0) {
        PostQuitMessage(static_cast<int>(msg.wParam));
        break;
      }
      if (ServeSynchronizeWakeUp(msg)) continue;
      bool stop = false;
      switch (msg.message) {
        case WM_KEYDOWN:
        case WM_KEYUP:
          if (msg.wParam == VK_ESCAPE) stop = true;
          break;
        case WM_MOUSEMOVE:
          if (msg.hwnd == AWnd) {
            POINT p{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
            ClientToScreen(AWnd, &p);
            if (!cxIsInDragDetectArea(pressed, p.x, p.y)) {
              result = cxDragStartDragging;
              stop = true;
            }
          }
          break;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP:
          result = cxDragStartReleased;
          stop = true;
          break;
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
      if (stop) break;
    }
  } catch (...) {
    if (GetCapture() == AWnd) ReleaseCapture();
    throw;
  }
  if (GetCapture() == AWnd) ReleaseCapture();
  return result;
}

// Remembered by the control the drag moves over until the drag leaves it; a
// control freed meanwhile never hears it leave, and the drag object goes when
// the drag ends: only the drag that runs now is answered.
TDragObject* cxCurrentDragObject() {
  if (gCurrentDragObject && gCurrentDragObject != DragObject()) gCurrentDragObject = nullptr;
  return gCurrentDragObject;
}
void cxSetCurrentDragObject(TDragObject* AObject) { gCurrentDragObject = AObject; }

// ---------------------------------------------------------------------------
// Keyboard and characters
// ---------------------------------------------------------------------------

Char cxTranslateVirtualKeyToChar(Word AKey) {
  const UINT scanCode = MapVirtualKeyW(AKey, MAPVK_VK_TO_VSC);
  BYTE state[256];
  if (!GetKeyboardState(state)) return 0;
  Char buffer[2] = {0, 0};
  // A buffer of one character: a key that gives more (a dead key combined
  // with a character it cannot combine with) yields nothing.
  if (ToUnicode(AKey, scanCode, state, buffer, 1, 0) == 1) return buffer[0];
  return 0;
}

bool cxIsCtrlKeyDown() { return GetAsyncKeyState(VK_CONTROL) < 0; }

bool cxIsNonTypingKey(Word AKey) {
  struct TRange {
    Word First, Last;
  };
  static constexpr TRange kRanges[] = {{3, 3},     {8, 9},     {12, 13},   {16, 20},  {27, 27}, {33, 47},
                                       {91, 145},  {160, 165}, {229, 229}, {246, 254}};
  for (const TRange& range : kRanges)
    if (AKey >= range.First && AKey <= range.Last) return true;
  return false;
}

bool cxIsNotControlChar(Char AChar) { return (dxGetCharTypeFlags(AChar) & C1_CNTRL) == 0; }

bool cxIsNumericEditChar(Char AChar, Byte AValueKind) {
  if (AChar == L'-' || AChar == L'+' || (dxGetCharTypeFlags(AChar) & C1_DIGIT) != 0) return true;
  if ((AValueKind == 1 || AValueKind == 2) && AChar == FormatSettings().DecimalSeparator) return true;
  return AValueKind == 2 && (AChar == L'e' || AChar == L'E');
}

// ---------------------------------------------------------------------------
// Captions and components
// ---------------------------------------------------------------------------

void cxStripAccelAmpersands(const String& AText, bool AAppendUnderscore, String& AResult) {
  String result;
  result.reserve(AText.size());
  for (size_t i = 0; i < AText.size(); ++i) {
    if (AText[i] != L'&') {
      result += AText[i];
      continue;
    }
    if (i + 1 < AText.size()) {
      result += AText[++i];   // the marked character, or the second '&' of "&&"
    } else if (AAppendUnderscore) {
      result += L'_';
    }
  }
  AResult = std::move(result);
}

String cxStripAccelAmpersands(const String& AText, bool AAppendUnderscore) {
  String result;
  cxStripAccelAmpersands(AText, AAppendUnderscore, result);
  return result;
}

void cxGetComponentDottedPath(TComponent* AComponent, String& AName) {
  AName.clear();
  if (!AComponent) return;
  AName = AComponent->Name();
  for (TComponent* c = AComponent->Owner(); c; c = c->Owner()) AName = c->Name() + L"." + AName;
}

TcxDesignerModifiedProc cxSetDesignerModifiedProc(TcxDesignerModifiedProc AProc) {
  TcxDesignerModifiedProc previous = gDesignerModifiedProc;
  gDesignerModifiedProc = AProc;
  return previous;
}

void cxNotifyDesignerModified(TControl* AControl) {
  if (!AControl) return;
  // A library control says itself whether it is being designed (a descendant
  // may be designed without the design state, inside a designer's preview).
  auto* cxControl = dynamic_cast<TcxControl*>(AControl);
  if (cxControl ? !cxControl->IsDesigning() : !AControl->ComponentState().Contains(csDesigning)) return;
  const TComponentStateSet busy{csLoading, csWriting, csDestroying};
  for (TControl* c = AControl; c; c = c->Parent())
    if (!(c->ComponentState() * busy).Empty()) return;
  TCustomForm* root = GetParentForm(AControl);
  if (root && gDesignerModifiedProc) gDesignerModifiedProc(root);
}

void TcxDesignController::DesignerModified(TCustomForm* AForm) {
  if (IsDesignerModifiedLocked() || FState.Contains(dsDesignerModifying)) return;
  FState += dsDesignerModifying;
  // The designer is told through code that is not the library's, which may
  // free this controller (with the form it designs).
  TObjectWatch alive(this);
  try {
    cxNotifyDesignerModified(AForm);
  } catch (...) {
    if (alive) FState -= dsDesignerModifying;
    throw;
  }
  if (alive) FState -= dsDesignerModifying;
}

// ---------------------------------------------------------------------------
// Popup menus
// ---------------------------------------------------------------------------

int cxCalculatePopupMenuHeight(TComponent* APopupMenu) {
  auto* menu = dynamic_cast<TPopupMenu*>(APopupMenu);
  if (!menu) return 0;
  // A canvas of its own, so that the shared screen canvas keeps its font.
  auto* canvas = Make<TcxScreenCanvas>();
  // Summed in 64 bits: heights an item measures for itself may add up beyond
  // the int range, and a wrapped sum would be a small or negative height.
  Int64 maxColumn = 0, column = 0;
  try {
    if (Screen) canvas->Font()->Assign(Screen->MenuFont());
    const int defaultHeight = canvas->TextHeight(L"Qg") + 4;
    // An item's OnMeasureItem may free items or the menu: the items are taken
    // first, so that one freed (before or after its turn, or in its own
    // measure) is not counted and none moves past the walk; a freed menu ends
    // the count.
    TObjectWatch menuAlive(menu);
    TMenuItem* items = menu->Items();
    TWatchedObjects<TMenuItem> walk;
    for (int i = 0; i < items->Count(); ++i) walk.Add(items->Items(i));
    for (TMenuItem* item : walk) {
      if (!item || !item->Visible()) continue;
      int width = 0, height = defaultHeight;
      if (menu->OwnerDraw() || item->ImageList() || item->HasBitmap()) {
        TObjectWatch itemAlive(item);
        item->MeasureItem(canvas->Canvas(), width, height);
        if (!menuAlive) break;
        if (!itemAlive) continue;
      }
      if (item->Break() != mbNone) {
        if (column > maxColumn) maxColumn = column;
        column = 0;
      }
      column += height;
    }
  } catch (...) {
    TObject::Free(canvas);
    throw;
  }
  TObject::Free(canvas);
  if (column > maxColumn) maxColumn = column;
  return cxClampToInt(maxColumn + 4);
}

bool cxPopupMenuIsShortCut(TComponent* APopupMenu, TWMKey& AMessage) {
  if (!APopupMenu) return false;
  if (auto* source = dynamic_cast<IcxMenuPopupSource*>(APopupMenu)) return source->IsMenuShortCut(AMessage);
  if (auto* menu = dynamic_cast<TPopupMenu*>(APopupMenu); menu && menu->WindowHandle())
    return menu->IsShortCut(AMessage);
  return false;
}

bool cxShowPopupMenu(TComponent* ACaller, TComponent* APopupMenu, int X, int Y) {
  if (!APopupMenu) return false;
  if (auto* source = dynamic_cast<IcxMenuPopupSource*>(APopupMenu)) {
    source->PopupAt(X, Y);
    return true;
  }
  if (auto* menu = dynamic_cast<TPopupMenu*>(APopupMenu); menu && menu->AutoPopup()) {
    menu->SetPopupComponent(ACaller);
    menu->Popup(X, Y);
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Module start-up
// ---------------------------------------------------------------------------

void cxControlsRoutinesInitialize() {
  if (gCxControlsRoutinesUsers++ > 0) return;
  gShutDown = false;
  gRoutinesUser32 = GetModuleHandleW(L"user32.dll");
}

void cxControlsRoutinesFinalize() {
  if (gCxControlsRoutinesUsers == 0 || --gCxControlsRoutinesUsers > 0) return;
  gShutDown = true;
  TcxMessageWindow* window = gMessageWindow;
  gMessageWindow = nullptr;
  TObject::Free(window);
  gRoutinesUser32 = nullptr;
  gCurrentDragObject = nullptr;
}
