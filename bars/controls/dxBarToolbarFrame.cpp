// The non-client side of a toolbar window: its frame, the hit test that
// turns the frame into move and resize zones, the floating caption's close
// and caption buttons with their capture loop, resizing and keeping a
// floating toolbar on the screen, the MDI buttons of a main menu bar and the
// mark with its hint timer and fades.
#include "bars/controls/dxBarControlRoutines.h"
#include "bars/controls/dxBarToolbarFrame.h"

#include "bars/controls/dxBarDockControl.h"
#include "bars/controls/dxBarPainter.h"
#include "bars/controls/dxBarToolbarControl.h"
#include "bars/model/dxBarCaptionButtons.h"
#include "bars/model/dxBarDrawing.h"
#include "bars/model/dxBarHints.h"
#include "bars/model/dxBarScreenTip.h"
#include "bars/model/dxBarToolbars.h"
#include "bars/model/dxBarHooks.h"
#include "bars/model/dxBarManager.h"
#include "bars/model/dxBarRoutines.h"
#include "foundation/cxClasses.h"
#include "foundation/cxControlsRoutines.h"
#include "foundation/cxGraphicsBitmaps.h"
#include "foundation/cxGraphicsCanvas.h"
#include "foundation/cxGraphicsRoutines.h"
#include "foundation/dxFading.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Threads.h"
#include "platform/gui/Forms.h"
#include "platform/gui/GdiAccounting.h"

#include <algorithm>
#include <functional>

// ---------------------------------------------------------------------------
// Values
// ---------------------------------------------------------------------------

TdxBarFrameHitTest dxBarFrameHitTest(const TdxBarFrameHitTestInput& I) {
  // Maps the inherited hit test and the flags of what lies under the mouse to a pair: one value
  // goes back to Windows as the message result, the other is kept in FHitTest. An unmoved bar
  // keeps the inherited code for both, so no move or resize zone ever arises on it.
  if (I.Unmoved) return {I.Inherited, I.Inherited};
  const bool docked = I.DockingStyle != dsNone;
  if (docked) {
    // An item wins over everything else in the client area of a docked bar, so pressing it never
    // starts a drag of the toolbar.
    if (I.Inherited == HTCLIENT && I.OverItem) return {HTCLIENT, HTCLIENT};
    if (I.Inherited == HTCLIENT || I.Inherited == HTNOWHERE) {
      const bool vertical = I.DockingStyle == dsLeft || I.DockingStyle == dsRight;
      // A negative coordinate along the bar lies in the frame before the client area. The mark and
      // the MDI area are considered only from 0 on, so the strip in front of the client area stays
      // a move zone.
      const bool notBefore = vertical ? I.Client.Y >= 0 : I.Client.X >= 0;
      if (notBefore && (I.OverMDIArea || I.OverMark)) return {I.Inherited, 0};
      if (I.OverSizeGrip) return {HTBOTTOMRIGHT, HTBOTTOMRIGHT};
      return {HTCLIENT, HTCAPTION};
    }
    return {HTCLIENT, I.Inherited};
  }
  // The borders are tested before the mark and the buttons, and the first match wins, so a corner
  // belongs to one side only. With a 200 by 100 window and borders of 4, the point (199, 2) gives
  // HTTOP, not HTRIGHT, because the top is asked first.
  if (I.Inherited == HTNOWHERE) {
    const int w = I.WindowSize.cx, h = I.WindowSize.cy;
    if (I.Window.Y < I.BorderSizeY) return {HTTOP, 0};
    if (I.Window.X >= w - I.BorderSizeX) return {HTRIGHT, 0};
    if (I.Window.Y >= h - I.BorderSizeY) return {HTBOTTOM, 0};
    if (I.Window.X < I.BorderSizeX) return {HTLEFT, 0};
    if (!I.Customizing && I.OverMark) return {HTCLIENT, HTCLIENT};
    if (I.OverCloseButton) return I.UseSystemClose ? TdxBarFrameHitTest{HTCLOSE, HTCLIENT} : TdxBarFrameHitTest{HTCLIENT, HTCLOSE};
    // A caption button is pressed through the frame's button loop, not dragged.
    if (I.OverCaptionButton) return {HTCLIENT, HTOBJECT};
    return {HTCLIENT, HTCAPTION};
  }
  if (I.Inherited == HTCLIENT) {
    // An item or the MDI area takes the click for itself. The rest of a floating bar's client area
    // counts as caption, so the bar can be dragged by its empty places.
    if (I.OverItem || I.OverMDIArea) return {HTCLIENT, 0};
    return {HTCLIENT, HTCAPTION};
  }
  return {I.Inherited, I.Inherited};
}

// Returns the rectangle unchanged when it overlaps at least one work area, however little.
// Otherwise it is pushed, with its size kept, against the nearest edges of the work area under the
// mouse. The comparisons are strict, so a rectangle that merely touches an area counts as off the
// screen.
TRect dxBarKeepFloatingRectOnScreen(const TRect& ARect, const std::vector<TRect>& AWorkAreas,
                                    const TRect& AMouseWorkArea, bool& AMoved) {
  AMoved = false;
  for (const TRect& area : AWorkAreas)
    if (ARect.Left < area.Right && area.Left < ARect.Right && ARect.Top < area.Bottom && area.Top < ARect.Bottom)
      return ARect;
  const TRect& W = AMouseWorkArea;
  TRect R = ARect;
  // The size is taken before any move, as moveX and moveY rebuild the far edge from it.
  const int width = R.Width(), height = R.Height();
  auto moveX = [&](int X) {
    R.Left = X;
    R.Right = X + width;
    AMoved = true;
  };
  auto moveY = [&](int Y) {
    R.Top = Y;
    R.Bottom = Y + height;
    AMoved = true;
  };
  // The tests read ARect, not the moved R, so each axis is judged by the proposed place and both
  // may move. With a work area of 0..1920 by 0..1040, the rectangle (2000, 100, 2200, 150) fails
  // only Left >= W.Right and becomes (1720, 100, 1920, 150).
  if (ARect.Right <= W.Left) moveX(W.Left);
  if (ARect.Bottom <= W.Top) moveY(W.Top);
  if (ARect.Left >= W.Right) moveX(W.Right - width);
  if (ARect.Top >= W.Bottom) moveY(W.Bottom - height);
  return R;
}

// Works in two axes, along the bar and across it, and turns them into x and y only at the end, so
// horizontal and vertical bars share the arithmetic. The result is in client coordinates. A docked
// bar gives up the mark's length at its end first, so the buttons stop before the mark.
TRect dxBarMDIButtonRect(const TdxBarMDIButtonsGeometry& G, int AButton) {
  const int length = (G.Vertical ? G.Client.cy : G.Client.cx) - (G.Docked ? G.MarkAreaSize : 0);
  const int thick = G.Vertical ? G.Client.cx : G.Client.cy;
  const int along = G.Vertical ? G.ButtonHeight : G.ButtonWidth;
  const int across = G.Vertical ? G.ButtonWidth : G.ButtonHeight;
  // The offset across the bar: centred on a single row, flush with the far edge when the buttons
  // have a row of their own, otherwise centred in the last row. With a thickness of 60, a last row
  // of 20 and a button of 14, the top is 60 - 3 - 14 = 43, in the middle of 40..60.
  int top;
  if (!G.MultiRow)
    top = (thick - across) / 2;
  else if (G.OwnRow)
    top = thick - across;
  else
    top = thick - (G.LastRowHeight - across) / 2 - across;
  int start;
  if (G.ShowsMDIButtons) {
    // With a length of 390, an area of 50 and buttons 16 wide, the buttons start at 340, 356 and
    // 374. The last one is set off by 2 pixels and ends exactly at 390, so the area length has to
    // include that gap.
    start = length - G.MDIAreaLength + AButton * along;
    if (AButton == 2) start += 2;
  } else {
    // A lone close button sits at the very end, and AButton plays no part in its place.
    start = length - along;
  }
  if (!G.Vertical) return TRect(start, top, start + along, top + across);
  // Along runs downwards, across is measured from the right edge.
  return TRect(thick - top - across, start, thick - top, start + along);
}

// Lays square buttons, as wide as the caption is high, from ARight to the left, so index 0 is the
// rightmost. The result has one rectangle per button, and those that no longer fit keep the
// default TRect. With a caption of (0, 0, 50, 16), ARight of 50 and four buttons, the first three
// start at 34, 18 and 2, and the fourth would start at -14 and is left out.
std::vector<TRect> dxBarLayoutCaptionButtons(const TRect& ACaption, int ARight, int ACount) {
  // A negative count becomes an empty vector, where the conversion to an unsigned size would
  // otherwise ask for a huge one.
  std::vector<TRect> rects(std::max(ACount, 0));
  const int size = ACaption.Height();
  int right = ARight;
  for (int i = 0; i < ACount; ++i) {
    const int left = right - size;
    if (left < ACaption.Left) break;
    rects[i] = TRect(left, ACaption.Top, right, ACaption.Bottom);
    right = left;
  }
  return rects;
}

// Picks the manager's caption font unless the bar uses its own, and otherwise creates one. AOwned
// is set only when the font was created here. That tells the caller whether the returned handle is
// its own to delete or belongs to a font object of the manager or the control.
HFONT dxBarFloatingCaptionFont(TdxBarControl* AControl, HFONT& AOwned) {
  AOwned = nullptr;
  if (!AControl) return nullptr;
  TdxBar* bar = AControl->Bar();
  TdxBarManager* manager = AControl->BarManager();
  if (manager && manager->BarCaptionFont() && !(bar && bar->UseOwnFont())) return manager->BarCaptionFont()->Handle();
  AOwned = dxBarCreateMenuFont(bar ? bar->Font() : AControl->Font(), manager && manager->UseSystemFont());
  // If the font cannot be created, the control's own font stands in and AOwned stays null.
  return AOwned ? AOwned : AControl->Font()->Handle();
}

// One state serves every toolbar, as only one MDI button at a time can be hot or held by the
// mouse. Assigning a default-constructed value to it ends a hold.
TdxBarMDIButtonPressState& dxBarMDIButtonPressState() {
  static TdxBarMDIButtonPressState state;
  return state;
}

namespace {

// Called by EnumDisplayMonitors once for each monitor, with AData pointing to the vector to fill.
// It returns TRUE even when a monitor gives no information, because FALSE would end the
// enumeration and lose the remaining ones.
BOOL CALLBACK CollectWorkArea(HMONITOR AMonitor, HDC, LPRECT, LPARAM AData) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (GetMonitorInfoW(AMonitor, &info))
    reinterpret_cast<std::vector<TRect>*>(AData)->push_back(
        TRect(info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom));
  return TRUE;
}

// The two looks of a part, drawn into 32-bit bitmaps of its size. The part
// is drawn where it lies in the client area, with the bitmap's origin moved
// there, so that what it shows of the bar's background comes from its place.
void CaptureFrames(const TRect& APart, TBitmap*& AFirst, TBitmap*& ASecond, bool AOpaque,
                   const std::function<void(HDC, int, const TRect&)>& ADraw) {
  auto make = [&](int AState) {
    auto* bitmap = Make<TcxBitmap32>(APart.Width(), APart.Height(), true);
    HDC DC = bitmap->Canvas()->Handle();
    POINT origin{};
    // For a part at (340, 5) the origin becomes (-340, -5), so what is drawn at the part's own
    // coordinates lands at (0, 0) of the bitmap.
    SetViewportOrgEx(DC, -APart.Left, -APart.Top, &origin);
    {
      // The origin goes back even when ADraw throws, and before MakeOpaque and later users work on
      // the bitmap.
      TFinally restore{[&] { SetViewportOrgEx(DC, origin.x, origin.y, nullptr); }};
      ADraw(DC, AState, APart);
    }
    if (AOpaque) bitmap->MakeOpaque();
    return static_cast<TBitmap*>(bitmap);
  };
  // State 0 is the look a fade starts from at rest, and state 1 the highlighted one. The helpers
  // below translate these two numbers into what their painter expects.
  AFirst = make(0);
  ASecond = make(1);
}

}  // namespace

// ---------------------------------------------------------------------------
// Fading helpers
// ---------------------------------------------------------------------------

class TdxBarControlMarkFadingHelper : public TdxFadingObjectHelper {
  DECLARE_CLASS(TdxBarControlMarkFadingHelper, TdxFadingObjectHelper)
  explicit TdxBarControlMarkFadingHelper(TdxBarControl* AOwner) : FOwner(AOwner) {}
  // A pressed mark is left out, as its look is neither of the two captured ones.
  bool CanFadeNow() override {
    return FOwner->CanFade() && FOwner->HasMark() && FOwner->GetMarkState() != msPressed;
  }
  void RepaintOwner() override { FOwner->InvalidateMark(); }
  void CaptureFadeFrames(TBitmap*& AFirst, TBitmap*& ASecond, int&, int&, int&, int&) override {
    // Fading is an optional interface of the painter. A painter without it leaves both bitmap
    // pointers as they came in.
    auto* painter = dynamic_cast<const IdxBarFadingPainter*>(FOwner->GetPainter());
    if (!painter) return;
    const TRect mark = FOwner->GetMarkRect();
    CaptureFrames(mark, AFirst, ASecond, painter->FadingImagesNeedOpaque(),
                  [&](HDC DC, int AState, const TRect& R) { painter->DrawMarkFadingImage(FOwner, DC, AState != 0, R); });
  }

 private:
  // Not owned: the toolbar owns this helper and frees it in dxBarFreeFadingHelpers, so the pointer
  // must not outlive the bar.
  TdxBarControl* FOwner;
};
IMPLEMENT_CLASS(TdxBarControlMarkFadingHelper, TdxFadingObjectHelper, nullptr)

TdxFadingObjectHelper* TdxBarControl::MarkFadingHelper() const { return FMarkFadingHelper; }

// Fades one MDI button between its plain and its hot look. The toolbar keeps one helper per
// button, TrackMDIButtons starts the fades when the hot button changes, and DrawMDIButtons takes
// the picture from the helper while it has one.
class TdxBarControlMDIButtonFadingHelper : public TdxFadingObjectHelper {
  DECLARE_CLASS(TdxBarControlMDIButtonFadingHelper, TdxFadingObjectHelper)
  TdxBarControlMDIButtonFadingHelper(TdxBarControl* AOwner, TdxBarMDIButton AButton)
      : FMDIButton(AButton), FOwner(AOwner) {}
  bool CanFadeNow() override { return FOwner->CanFade() && FOwner->HasMDIArea(); }
  void RepaintOwner() override {
    if (!FOwner->HandleAllocated()) return;
    // The rectangle is worked out anew on each repaint, because the buttons shift with the bar's
    // size and rows while a fade runs.
    const TRect r = FOwner->GetMDIButtonRect(FMDIButton);
    const RECT rect{r.Left, r.Top, r.Right, r.Bottom};
    InvalidateRect(FOwner->WindowHandle(), &rect, TRUE);
  }
  void FadeIn() {
    // The check comes before the fader is asked for, so a bar that cannot fade never touches it
    // and simply shows the new look with the next repaint.
    if (CanFadeNow()) FOwner->GetFader()->FadeIn(this);
  }
  void FadeOut() {
    if (CanFadeNow()) FOwner->GetFader()->FadeOut(this);
  }
  void CaptureFadeFrames(TBitmap*& AFirst, TBitmap*& ASecond, int&, int&, int&, int&) override {
    auto* fading = dynamic_cast<const IdxBarFadingPainter*>(FOwner->GetPainter());
    if (!fading) return;
    const TdxBarPainter* painter = FOwner->GetPainter();
    CaptureFrames(FOwner->GetMDIButtonRect(FMDIButton), AFirst, ASecond, fading->FadingImagesNeedOpaque(),
                  [&](HDC DC, int AState, const TRect& R) {
                    // 0 and 2 are the plain and hot values that MDIButtonDrawState also returns,
                    // so the ends of a fade match the buttons drawn without one.
                    painter->BarDrawMDIButton(FOwner, FMDIButton, AState == 0 ? 0 : 2, DC, R);
                  });
  }
  TdxBarMDIButton MDIButton() const { return FMDIButton; }

 private:
  TdxBarMDIButton FMDIButton;
  TdxBarControl* FOwner;
};
IMPLEMENT_CLASS(TdxBarControlMDIButtonFadingHelper, TdxFadingObjectHelper, nullptr)

TdxBarControlMarkFadingHelper* dxBarCreateMarkFadingHelper(TdxBarControl* AOwner) {
  return Make<TdxBarControlMarkFadingHelper>(AOwner);
}

// AButton is cast without a check, so it has to be a valid button number. It should equal the slot
// of FMDIButtonFadingHelper that receives the helper, as the slot index is used as the button
// number when drawing and tracking.
TdxBarControlMDIButtonFadingHelper* dxBarCreateMDIButtonFadingHelper(TdxBarControl* AOwner, int AButton) {
  return Make<TdxBarControlMDIButtonFadingHelper>(AOwner, static_cast<TdxBarMDIButton>(AButton));
}

void dxBarFreeCaptionButtonHint(TdxBarControl* AOwner);

// Frees what the toolbar holds through pointers to classes defined in this file: the caption
// button hint, the mark's helper and the MDI button helpers.
void dxBarFreeFadingHelpers(TdxBarControl* AOwner) {
  dxBarFreeCaptionButtonHint(AOwner);
  // A helper leaves the fader at once when it goes.
  FreeAndNil(AOwner->FMarkFadingHelper);
  // The loop variable is a reference to the pointer, so FreeAndNil clears the array slot itself.
  // The drawing and tracking code tests those slots for null.
  for (auto*& helper : AOwner->FMDIButtonFadingHelper) FreeAndNil(helper);
}

// ---------------------------------------------------------------------------
// Client area, hit test, sizing
// ---------------------------------------------------------------------------

void TdxBarControl::WMNCCalcSize(TMessage& Message) {
  // The grip flag is frozen while FMovingChanging is set. The hit test and DrawFrame read the same
  // field, so they agree with the client area computed here.
  if (!FMovingChanging) FHasSizeGrip = IsSizeGripShown();
  auto* params = reinterpret_cast<NCCALCSIZE_PARAMS*>(Message.LParam);
  // The offsets are thicknesses, not coordinates: each side of the proposed window rectangle moves
  // inwards by its value, and what is left is the client area.
  const TRect offsets = GetPainter()->GetToolbarContentOffsets(FBar, FDockingStyle, FHasSizeGrip);
  RECT& r = params->rgrc[0];
  r.left += offsets.Left;
  r.top += offsets.Top;
  // Keeps the client area from turning inside out when the window is narrower than its frame. With
  // a width of 6 and offsets of 4 on both sides, left is 4 and right would be 2, so right becomes
  // 4 and the width 0.
  r.right = std::max(r.left, static_cast<LONG>(r.right - offsets.Right));
  r.bottom = std::max(r.top, static_cast<LONG>(r.bottom - offsets.Bottom));
  Message.Result = 0;
}

void TdxBarControl::WMNCHitTest(TMessage& Message) {
  // The inherited handler goes first, as its answer is the input that the rules of
  // dxBarFrameHitTest refine.
  TCustomdxBarControl::WndProc(Message);
  const int inherited = static_cast<int>(Message.Result);
  // The control may be gone or going after the inherited call. Its answer then stands and no
  // member is read.
  if (!dxBarIsLiveControl(this)) return;
  // The halves are signed 16-bit values. On a monitor left of the primary one x is negative, and
  // without the cast to short 0xFFF6 would read as 65526 instead of -10.
  const TPoint screen(static_cast<short>(LOWORD(Message.LParam)), static_cast<short>(HIWORD(Message.LParam)));
  const TRect window = dxBarGetWindowRect(WindowHandle());
  TdxBarFrameHitTestInput input;
  input.Inherited = inherited;
  input.Unmoved = BehaviorOptions().Contains(bboUnmoved);
  input.DockingStyle = FDockingStyle;
  input.Customizing = IsCustomizing();
  // Two coordinate systems are needed: items, mark, grip and close button are compared in client
  // coordinates, the borders and the caption buttons in window coordinates.
  input.Client = ScreenToClient(screen);
  input.Window = TPoint(screen.X - window.Left, screen.Y - window.Top);
  input.WindowSize = TSize(window.Width(), window.Height());
  // Only a floating bar's frame is sized by its borders; the sizes are system metrics, each
  // a round trip to the window server, asked on every hit test otherwise.
  if (FDockingStyle == dsNone && inherited == HTNOWHERE) {
    input.BorderSizeX = GetPainter()->BorderSizeX();
    input.BorderSizeY = GetPainter()->BorderSizeY();
  }
  if (ClientRect().Contains(input.Client))
    if (TdxBarItemControl* item = ItemAtPos(input.Client)) input.OverItem = input.Customizing || item->AcceptsMouse();
  // The mask 0 includes disabled buttons, so pressing a disabled one does not drag the bar.
  input.OverMDIArea = HasMDIArea() && MDIButtonAt(input.Client, 0) >= 0;
  input.OverMark = HasMark() && GetMarkRect().Contains(input.Client);
  input.OverSizeGrip = FHasSizeGrip && GetSizeGripRect().Contains(input.Client);
  input.OverCloseButton = GetCloseButtonRect().Contains(input.Client);
  input.OverCaptionButton =
      FDockingStyle == dsNone && CaptionButtons() && CaptionButtons()->IndexOfButtonAt(input.Window) >= 0;
  input.UseSystemClose = GetPainter()->BarUseSystemClose();
  const TdxBarFrameHitTest result = dxBarFrameHitTest(input);
  FHitTest = result.HitTest;
  Message.Result = result.Answer;
}

void TdxBarControl::WMSizing(TMessage& Message) {
  // Only a floating bar shapes itself while it is sized. It replaces the rectangle Windows
  // proposes by the one CalcFloatingSizingRect finds for the dragged edge, and Windows then uses
  // what was written back.
  if (FDockingStyle != dsNone) {
    TCustomdxBarControl::WndProc(Message);
    return;
  }
  auto* r = reinterpret_cast<RECT*>(Message.LParam);
  const TRect proposed(r->left, r->top, r->right, r->bottom);
  const TRect result = CalcFloatingSizingRect(static_cast<int>(Message.WParam), proposed);
  *r = RECT{result.Left, result.Top, result.Right, result.Bottom};
  // TRUE tells Windows that the message was processed.
  Message.Result = 1;
}

void TdxBarControl::WMGetMinMaxInfo(TMessage& Message) {
  auto* info = reinterpret_cast<MINMAXINFO*>(Message.LParam);
  // Replaces the system's default tracking limits, which would impose a minimum width and cap the
  // size near that of the screen. A toolbar may then be as small as 10 by 10 and as long as its
  // items need.
  info->ptMinTrackSize = POINT{10, 10};
  info->ptMaxTrackSize = POINT{30000, 30000};
  info->ptMaxSize = POINT{30000, 30000};
  info->ptMaxPosition = POINT{30000, 30000};
  Message.Result = 0;
}

void TdxBarControl::WMWindowPosChanging(TMessage& Message) {
  // The inherited handler may still change the proposed position, so the check against the screen
  // runs on its result.
  TCustomdxBarControl::WndProc(Message);
  auto* pos = reinterpret_cast<WINDOWPOS*>(Message.LParam);
  if (FDockingStyle != dsNone || !pos || !HandleAllocated()) return;
  // A call that changes neither place nor size, such as one for the z-order or a frame change, has
  // nothing to check.
  if ((pos->flags & SWP_NOMOVE) && (pos->flags & SWP_NOSIZE)) return;
  const TRect current = dxBarGetWindowRect(WindowHandle());
  // With SWP_NOMOVE or SWP_NOSIZE set, the matching fields of WINDOWPOS carry no meaning, so the
  // window's present values fill the gap.
  const int x = pos->flags & SWP_NOMOVE ? current.Left : pos->x;
  const int y = pos->flags & SWP_NOMOVE ? current.Top : pos->y;
  const int cx = pos->flags & SWP_NOSIZE ? current.Width() : pos->cx;
  const int cy = pos->flags & SWP_NOSIZE ? current.Height() : pos->cy;
  std::vector<TRect> areas;
  EnumDisplayMonitors(nullptr, nullptr, &CollectWorkArea, reinterpret_cast<LPARAM>(&areas));
  TRect mouseArea;
  // The monitor under the cursor is the one the user is working on, so a bar that would vanish
  // comes back there.
  cxWorkAreaFromPoint(dxBarGetCursorPos(), mouseArea);
  bool moved = false;
  const TRect kept = dxBarKeepFloatingRectOnScreen(TRect(x, y, x + cx, y + cy), areas, mouseArea, moved);
  if (!moved) return;
  pos->x = kept.Left;
  pos->y = kept.Top;
  // Without clearing the flag, Windows would ignore the new x and y when the call was meant only
  // to resize. The size is left as proposed, because keeping on the screen never changes it.
  pos->flags &= ~static_cast<UINT>(SWP_NOMOVE);
}

// ---------------------------------------------------------------------------
// Geometry of the frame's parts
// ---------------------------------------------------------------------------

TRect TdxBarControl::ClientToWindowRect(const TRect& R) {
  // GetClientOffset is where the client area begins inside the window, so adding it turns client
  // into window coordinates. The other geometry methods subtract it to go back.
  const TPoint offset = GetClientOffset();
  return TRect(R.Left + offset.X, R.Top + offset.Y, R.Right + offset.X, R.Bottom + offset.Y);
}

// Returns the caption in client coordinates, so its values are usually negative. With a client
// offset of (4, 20), a caption at (4, 4) in the window is returned as starting at (0, -16).
TRect TdxBarControl::GetCaptionRect() {
  const TPoint offset = GetClientOffset();
  // The window's own size: the frame is painted while the window is being
  // resized, before the control's bounds follow.
  TRect bounds(0, 0, Width(), Height());
  if (HandleAllocated()) {
    const TRect window = dxBarGetWindowRect(WindowHandle());
    bounds = TRect(0, 0, window.Width(), window.Height());
  }
  const TRect caption = GetPainter()->CalcFloatingCaptionRect(bounds);
  return TRect(caption.Left - offset.X, caption.Top - offset.Y, caption.Right - offset.X, caption.Bottom - offset.Y);
}

TRect TdxBarControl::GetCloseButtonRect() {
  if (!ShowsCloseButton()) return TRect();
  const TdxBarPainter* painter = GetPainter();
  TRect R = GetCaptionRect();
  // The button's place is the last BarCaptionSize pixels of the caption. With a right edge of 200,
  // a size of 16 and a button 9 wide, the place is 184..200 and the button 188..197: halves are
  // rounded separately, so the odd pixel goes to the left.
  R.Left = R.Right - painter->BarCaptionSize();
  const TSize size = painter->BarCloseButtonSize();
  // Centred along each axis where the button is smaller than its place.
  if (size.cx < R.Width()) {
    R.Left += R.Width() / 2 - size.cx / 2;
    R.Right = R.Left + size.cx;
  }
  if (size.cy < R.Height()) {
    R.Top += R.Height() / 2 - size.cy / 2;
    R.Bottom = R.Top + size.cy;
  }
  return R;
}

TRect TdxBarControl::GetSizeGripRect() {
  TdxBarManager* manager = BarManager();
  const TSize grip = GetPainter()->StatusBarGripSize(manager);
  const int w = ClientWidth(), h = ClientHeight();
  // The grip begins at the client area's right edge, outside the client area and inside the frame
  // that WMNCCalcSize set aside for it. Its bottom lines up with the client's.
  return TRect(w, h - grip.cy, w + grip.cx, h);
}

TRect TdxBarControl::GetMarkRect() { return GetPainter()->BarMarkRect(this); }

TRect TdxBarControl::GetMarkWindowRect() { return ClientToWindowRect(GetMarkRect()); }

// Gives each caption button its rectangle in window coordinates, which hit testing, painting and
// the hint then read. DrawFrame calls it on each caption paint, so the rectangles follow the
// window's present size.
void TdxBarControl::LayoutCaptionButtons() {
  TdxBarCaptionButtons* buttons = CaptionButtons();
  if (!buttons) return;
  if (FDockingStyle != dsNone || !HandleAllocated()) {
    // A docked bar has no caption. Clearing the rectangles keeps those of its floating time from
    // being hit or drawn.
    for (int i = 0; i < buttons->Count(); ++i) buttons->Items(i)->SetRect(TRect());
    return;
  }
  TRect caption = ClientToWindowRect(GetCaptionRect());
  int right = caption.Right;
  if (ShowsCloseButton()) right = std::min(right, GetCloseButtonWindowRect().Left - 1);
  // The mark ends the caption in some looks and starts it in others (the
  // enhanced one): the buttons go between it and the close box either way.
  if (HasMark()) {
    // For a caption of 0..200 with the close button at 184 and a mark starting at 170, the right
    // limit goes from 200 to 183 and then to 169. Buttons 16 wide then lie at 153..169 and
    // 137..153.
    const TRect mark = GetMarkWindowRect();
    if (mark.Left > caption.Left)
      right = std::min(right, mark.Left - 1);
    else
      caption.Left = std::max(caption.Left, mark.Right + 1);
  }
  const std::vector<TRect> rects = dxBarLayoutCaptionButtons(caption, right, buttons->Count());
  for (int i = 0; i < buttons->Count(); ++i) buttons->Items(i)->SetRect(rects[i]);
}

// ---------------------------------------------------------------------------
// Frame painting
// ---------------------------------------------------------------------------

bool TdxBarControl::HasNonClientArea() {
  if (IsDestroying() || !HandleAllocated()) return false;
  const TRect window = dxBarGetWindowRect(WindowHandle());
  const TRect client = ClientRect();
  // A frame exists as soon as the client area is smaller than the window in one direction.
  return client.Width() < window.Width() || client.Height() < window.Height();
}

HDC TdxBarControl::GetNonClientDC(HRGN AUpdateRegion) {
  TdxBarManager* manager = BarManager();
  // The window DC is kept in a field because the returned DC may be the bitmap's.
  // ReleaseNonClientDC has to be called after each call, or this DC is never given back.
  FNonClientWindowDC = GetWindowDC(WindowHandle());
  if (!manager || !manager->OtherManagerCustomizing()) return FNonClientWindowDC;
  // While another manager customizes, the frame is drawn off the screen and
  // covered with the hatch of a disabled area before it goes to the window.
  const TRect window = dxBarGetWindowRect(WindowHandle());
  const TRect bounds(0, 0, window.Width(), window.Height());
  FPrevClipRgn = Make<TcxRegion>(bounds);
  // Windows passes 1 instead of a region handle to mean that the whole frame needs painting, so 1
  // must not be used as a region.
  if (AUpdateRegion && reinterpret_cast<INT_PTR>(AUpdateRegion) != 1) {
    HRGN update = GdiCreateRectRgn(0, 0, 0, 0);
    CombineRgn(update, AUpdateRegion, nullptr, RGN_COPY);
    // The update region comes in screen coordinates, while the bitmap and the window DC start at
    // the window's corner.
    OffsetRgn(update, -window.Left, -window.Top);
    FPrevClipRgn->Combine(Make<TcxRegion>(update), roIntersect);
  }
  // The client area is cut out, so that the later copy leaves what the client paint drew there
  // alone.
  FPrevClipRgn->Combine(Make<TcxRegion>(ClientBounds()), roSubtract);
  FDrawBitmap = Make<TcxBitmap32>(bounds.Width(), bounds.Height());
  FDrawBitmap->cxCanvas()->SetClipRegion(FPrevClipRgn, roSet, false);
  return FDrawBitmap->Canvas()->Handle();
}

// Ignores its parameter, since what has to be given back is held in the fields GetNonClientDC
// filled. Clearing them also tells PaintNonClientArea that no off-screen drawing is under way.
void TdxBarControl::ReleaseNonClientDC(HDC) {
  FreeAndNil(FDrawBitmap);
  FreeAndNil(FPrevClipRgn);
  if (FNonClientWindowDC) ReleaseDC(WindowHandle(), FNonClientWindowDC);
  FNonClientWindowDC = nullptr;
}

void TdxBarControl::PaintNonClientArea(HDC DC) {
  DrawFrame(DC);
  // When the frame was drawn straight to the window, the work is done. The rest applies only to
  // the bitmap that GetNonClientDC handed out.
  if (!FDrawBitmap || DC != FDrawBitmap->Canvas()->Handle() || !FNonClientWindowDC) return;
  const TRect window = dxBarGetWindowRect(WindowHandle());
  const TRect bounds(0, 0, window.Width(), window.Height());
  dxBarHatchDisabledArea(DC, bounds);
  const int saved = SaveDC(FNonClientWindowDC);
  // The copy is limited to the region prepared in GetNonClientDC, in window coordinates. Without
  // it the BitBlt would cover the client area with the bitmap's contents.
  SelectClipRgn(FNonClientWindowDC, FPrevClipRgn->Handle());
  BitBlt(FNonClientWindowDC, 0, 0, bounds.Width(), bounds.Height(), DC, 0, 0, SRCCOPY);
  RestoreDC(FNonClientWindowDC, saved);
}

// Paints from the outside in: border, background between border and client area, then caption and
// its buttons for a floating bar. The coordinates are those of the window, so DC must have its
// origin at the window's corner.
void TdxBarControl::DrawFrame(HDC DC) {
  const TRect window = dxBarGetWindowRect(WindowHandle());
  const TRect bounds(0, 0, window.Width(), window.Height());
  const TRect client = ClientBounds();
  const TdxBarPainter* painter = GetPainter();
  HBRUSH brush = GetToolbarBrush();
  // Such a painter does the whole frame by itself, and nothing of the clipping or the steps below
  // applies.
  if (painter->HasOwnBarBackground()) {
    painter->PaintOwnBarBackground(this, DC);
    return;
  }
  HRGN savedClip = nullptr;
  bool hadClip = false;
  dxBarSaveDCClip(DC, savedClip, hadClip);
  // Nothing below may touch the client area, so it is clipped away until the old clip is restored
  // at the end.
  ExcludeClipRect(DC, client.Left, client.Top, client.Right, client.Bottom);
  const bool floating = FDockingStyle == dsNone;
  if (floating || (FBar && FBar->BorderStyle() != bbsNone)) {
    TRect inner = bounds;
    if (floating) {
      painter->BarDrawFloatingBarBorder(this, DC, inner, client, brush);
      const TRect afterBorder = inner;
      if (CanClose()) {
        // The rectangle left by the border painter is widened by the bar's frame sizes and then
        // cut back to what it was after the border, so it can only stay or shrink where a size is
        // negative.
        inner.Left -= painter->BarHorSize();
        inner.Right += painter->BarHorSize();
        inner.Top -= painter->BarTopSize();
        inner.Bottom += painter->BarBottomSize();
        // The background never covers the border just drawn.
        inner = TRect(std::max(inner.Left, afterBorder.Left), std::max(inner.Top, afterBorder.Top),
                      std::min(inner.Right, afterBorder.Right), std::min(inner.Bottom, afterBorder.Bottom));
      }
    } else {
      const TRect sizes = painter->BarBorderPaintSizes(this, bounds);
      // Here Right and Bottom of sizes are thicknesses. With bounds 200 wide and a right border of
      // 3, inner ends at 197.
      inner = TRect(sizes.Left, sizes.Top, bounds.Right - sizes.Right, bounds.Bottom - sizes.Bottom);
    }
    // What lies between the border and the client area continues the bar's background.
    HRGN ring = GdiCreateRectRgn(inner.Left, inner.Top, inner.Right, inner.Bottom);
    HRGN clientRegion = GdiCreateRectRgn(client.Left, client.Top, client.Right, client.Bottom);
    // With the client area inside inner, XOR leaves just the ring between the two rectangles.
    CombineRgn(ring, ring, clientRegion, RGN_XOR);
    DrawBackgroundInRegion(DC, ring);
    GdiDeleteObject(clientRegion);
    GdiDeleteObject(ring);
    if (!floating) {
      painter->BarDrawDockedBarBorder(this, DC, bounds, brush);
    } else if (CanClose()) {
      painter->BarDrawFloatingBarCaption(this, DC, painter->CalcFloatingCaptionRect(bounds), client, brush);
      // The layout has to come before the loop, as the rectangles may date from another window
      // size.
      LayoutCaptionButtons();
      if (TdxBarCaptionButtons* buttons = CaptionButtons())
        for (int i = 0; i < buttons->Count(); ++i) {
          TdxBarCaptionButton* button = buttons->Items(i);
          const TRect r = button->Rect();
          // A button that found no room in the caption has no rectangle and is not drawn.
          if (r.IsEmpty()) continue;
          const int state = button->State() == TdxBarCaptionButton::StatePressed ? 2
                            : button->State() == TdxBarCaptionButton::StateHot ? 1
                                                                                : 0;
          painter->BarDrawCaptionElement(this, DC, r, state);
          if (!button->Glyph()->Empty())
            cxDrawImageOnBackground(DC, r, r, button->Glyph(), nullptr, -1,
                                    button->Enabled() ? idmNormal : idmDisabled);
        }
    }
  } else if (FBar && FBar->IsStatusBarLike()) {
    painter->BarDrawStatusBarBorder(this, DC, bounds, brush);
    if (FHasSizeGrip) painter->BarDrawStatusBarGrip(this, DC, bounds, brush);
  }
  dxBarRestoreDCClip(DC, savedClip, hadClip);
}

void TdxBarControl::SetCloseButtonState(TdxBarMarkState AValue) {
  if (FCloseButtonState == AValue) return;
  FCloseButtonState = AValue;
  if (!HandleAllocated()) return;
  // Draws the new look right away through the window DC, because the button lies in the frame,
  // where invalidating the client area would not reach it.
  if (HDC DC = GetWindowDC(WindowHandle())) {
    GetPainter()->BarDrawCloseButton(this, DC, GetCloseButtonWindowRect());
    ReleaseDC(WindowHandle(), DC);
  }
}

// ---------------------------------------------------------------------------
// The close button and the caption buttons
// ---------------------------------------------------------------------------

void TdxBarControl::WMNCLButtonDown(TMessage& Message) {
  // Closing popups, activating the form and the message loop can each run handlers that free this
  // toolbar. The link is asked after each of them before a member is used again.
  TcxObjectLinkScope self(this);
  if (IsOutsidePopupWindow()) HideAll();
  if (!self.Alive()) return;
  const TRect window = dxBarGetWindowRect(WindowHandle());
  const TPoint cursor = dxBarGetCursorPos();
  const TPoint P(cursor.X - window.Left, cursor.Y - window.Top);
  // -1 means no button, -2 the close button, and 0 or more the index of a caption button.
  // UpdateCaptionButtonState and TrackCaptionButton use the same numbers.
  int hit = -1;
  if (GetCloseButtonWindowRect().Contains(P))
    hit = -2;
  else if (TdxBarCaptionButtons* buttons = FDockingStyle == dsNone ? CaptionButtons() : nullptr)
    hit = buttons->IndexOfButtonAt(P);
  if (hit == -1) {
    // A press elsewhere on the frame is left to the default handling, which moves or sizes the
    // window.
    TCustomdxBarControl::WndProc(Message);
    return;
  }
  TdxBarManager* manager = BarManager();
  // The form's activation runs its OnActivate, which may free this toolbar.
  if (manager && !manager->HideFloatingBarsWhenInactive())
    if (TCustomForm* form = manager->TopLevelForm(); form && form->HandleAllocated()) {
      dxBarActivateTopWindow(form->WindowHandle());
      if (!self.Alive()) return;
    }
  // Copied while this object is known to be alive, as the lambda below must not reach the toolbar
  // through a control that is being freed.
  TdxBar* bar = FBar;
  const bool released = TrackCaptionButton(hit, P);
  if (!released || !self.Alive()) return;
  if (hit == -2) {
    // Hiding the toolbar frees this window: only the toolbar and the manager
    // are used afterwards. A visibility handler may free the toolbar too;
    // then there is no toolbar left to report closed; or the form, and the
    // manager with it.
    TObjectWatch barAlive(bar);
    if (!CallUserCode({manager}, [&] { bar->SetVisible(false); }) || !manager) return;
    manager->SignalDesignerModified();
    if (barAlive) manager->DoBarClose(bar);
    return;
  }
  ClickCaptionButton(hit);
}

void TdxBarControl::UpdateCaptionButtonState(int AButton, TPoint AWindowPoint, bool APressed) {
  if (AButton == -2) {
    const bool over = GetCloseButtonWindowRect().Contains(AWindowPoint);
    // Held and under the mouse shows pressed, while held with the mouse moved off, or merely
    // pointed at, shows selected. After the release, called with APressed false, the result is
    // selected or none.
    SetCloseButtonState(over && APressed ? msPressed : (over || APressed) ? msSelected : msNone);
    return;
  }
  if (TdxBarCaptionButtons* buttons = CaptionButtons()) buttons->UpdateButtonStates(AWindowPoint, APressed);
}

// Runs its own message loop from the press to the release and returns true only if the button
// comes up over the same button. Losing the capture, a quit request, an error or the end of the
// control all return false, so no click follows.
bool TdxBarControl::TrackCaptionButton(int AButton, TPoint AWindowPoint) {
  TcxObjectLinkScope self(this);
  auto hitAt = [&](TPoint P) {
    if (AButton == -2) return GetCloseButtonWindowRect().Contains(P) ? -2 : -1;
    TdxBarCaptionButtons* buttons = CaptionButtons();
    return buttons ? buttons->IndexOfButtonAt(P) : -1;
  };
  // Reads the window's place each time, since a handler run by the loop may have moved the
  // toolbar.
  auto windowPoint = [&] {
    const TRect window = dxBarGetWindowRect(WindowHandle());
    const TPoint cursor = dxBarGetCursorPos();
    return TPoint(cursor.X - window.Left, cursor.Y - window.Top);
  };
  UpdateCaptionButtonState(AButton, AWindowPoint, true);
  SetCapture(WindowHandle());
  // Keys do nothing while a caption button is held.
  dxBarSetKeysBlocked(true);
  bool releasedOver = false;
  try {
    // Alive is tested first, since WindowHandle must not be asked of a freed control. Another
    // window taking the capture ends the loop as a cancelled press.
    while (self.Alive() && GetCapture() == WindowHandle()) {
      MSG msg{};
      const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
      // GetMessage returns -1 on an error. Treated as a plain true value, it would make the loop
      // dispatch an unfilled message.
      if (got == -1) break;
      if (got == 0) {
        // The outer loop still has to see the quit request.
        PostQuitMessage(static_cast<int>(msg.wParam));
        break;
      }
      if (ServeSynchronizeWakeUp(msg)) continue;
      if (msg.message == WM_LBUTTONUP) {
        // The release is consumed here and not dispatched, so no other handler sees the mouse
        // button come up.
        releasedOver = hitAt(windowPoint()) == AButton;
        break;
      }
      if (msg.message == WM_MOUSEMOVE) {
        const TPoint cursor = dxBarGetCursorPos();
        if (dxBarGetWindowRect(WindowHandle()).Contains(cursor)) {
          // Hot tracking runs only for the first move, while no last position is known.
          if (!FHasLastMousePos) HotTrackAt(TShiftState(), ScreenToClient(cursor), nullptr);
          // Where this move went, as later moves compare with it: the cursor may be on
          // its way further already.
          FLastMousePos = TPoint(msg.pt.x, msg.pt.y);
          FHasLastMousePos = true;
          UpdateCaptionButtonState(AButton, windowPoint(), true);
        }
        continue;
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  } catch (...) {
    // The same clean-up as on the normal way out, since a dispatched handler may throw. Left
    // blocked, the keys would stay dead for the whole program.
    dxBarSetKeysBlocked(false);
    if (self.Alive()) {
      if (GetCapture() == WindowHandle()) ReleaseCapture();
      UpdateCaptionButtonState(AButton, windowPoint(), false);
    }
    throw;
  }
  dxBarSetKeysBlocked(false);
  if (!self.Alive()) return false;
  // Released only if it is still this window's, so a capture that someone else took meanwhile is
  // not broken.
  if (GetCapture() == WindowHandle()) ReleaseCapture();
  UpdateCaptionButtonState(AButton, windowPoint(), false);
  return releasedOver;
}

// The hint of a caption button as the hint window asks for it: the button's
// hint while it is hot, drawn as its screen tip, below the button. The button
// is watched: its OnClick may free it while its hint waits for its delay.
class TdxBarCaptionButtonHint : public TObject, public IdxBarHintSource {
  DECLARE_CLASS(TdxBarCaptionButtonHint, TObject)
  explicit TdxBarCaptionButtonHint(TdxBarControl* ABar) : FBar(ABar) {}
  TdxBarCaptionButton* Button() const { return static_cast<TdxBarCaptionButton*>(FButton.Get()); }
  // The watch refers to the button without owning it. Once the button is freed, Button returns
  // null, which the methods below test for.
  void SetButton(TdxBarCaptionButton* AButton) { FButton.Reset(AButton); }

  bool GetHintInfo(String& AHint, String& AShortCut) override {
    TdxBarCaptionButton* button = Button();
    if (!button || button->State() != TdxBarCaptionButton::StateHot) return false;
    AHint = button->Hint();
    AShortCut.clear();
    // A button with an empty hint text still gets a hint window when it has a screen tip.
    return !AHint.empty() || button->ScreenTip();
  }
  bool IsHintEnabled() override { return Button() && Button()->Enabled(); }
  TdxBarCustomHintViewInfo* MakeHintView(const String& AHint, const String& AShortCut) override {
    return FBar->CreateHintViewInfo(AHint, AShortCut, Button() ? Button()->ScreenTip() : nullptr);
  }
  TPoint CalcHintPlacement(const TPoint& ACursorPos, int AWindowHeight) override {
    TdxBarCaptionButton* button = Button();
    if (!button) return ACursorPos;
    // The hint goes below the button's left corner (the rectangle is in window coordinates).
    const TPoint offset = FBar->GetClientOffset();
    const TRect r = button->Rect();
    const TRect client(r.Left - offset.X, r.Top - offset.Y, r.Right - offset.X, r.Bottom - offset.Y);
    const TPoint corner = FBar->ClientToScreen(TPoint(client.Left, client.Bottom));
    return FBar->ShowHintWindow(client, AWindowHeight, corner);
  }

 private:
  // Not owned: the bar creates this object on first need and frees it through
  // dxBarFreeCaptionButtonHint.
  TdxBarControl* FBar;
  TObjectWatch FButton;
};
IMPLEMENT_CLASS(TdxBarCaptionButtonHint, TObject, nullptr)

void TdxBarControl::ActivateItemHint(bool AShow, const String& AHint, TObject* AHintObject) {
  // Caption buttons have no item control to speak for them, so their hints go through
  // FCaptionButtonHint. Other hint objects take the inherited way.
  auto* button = dynamic_cast<TdxBarCaptionButton*>(AHintObject);
  if (!button) {
    TCustomdxBarControl::ActivateItemHint(AShow, AHint, AHintObject);
    return;
  }
  TdxBarManager* manager = BarManager();
  if (!manager) return;
  if (!FCaptionButtonHint) FCaptionButtonHint = Make<TdxBarCaptionButtonHint>(this);
  if (AShow) {
    FCaptionButtonHint->SetButton(button);
    manager->ActivateHint(true, String(), FCaptionButtonHint);
    return;
  }
  // A button that goes is no longer watched when it withdraws its hint.
  TdxBarCaptionButton* current = FCaptionButtonHint->Button();
  // The hint is hidden only for the button it belongs to. A button that withdraws late, after
  // another has become the current one, does not take down the newer hint.
  if (current == button || (!current && dxBarHintObject() == FCaptionButtonHint)) {
    manager->HideHint();
    FCaptionButtonHint->SetButton(nullptr);
  }
}

void dxBarFreeCaptionButtonHint(TdxBarControl* AOwner) {
  if (!AOwner->FCaptionButtonHint) return;
  // The hint code has to drop its reference before the object goes, otherwise it could ask a freed
  // source for its text.
  dxBarHintObjectDestroying(AOwner->FCaptionButtonHint);
  FreeAndNil(AOwner->FCaptionButtonHint);
}

void TdxBarControl::ClickCaptionButton(int AIndex) {
  TdxBarCaptionButtons* buttons = CaptionButtons();
  // The index was found before the message loop ran, and handlers may have removed buttons since,
  // so it is checked again.
  if (!buttons || AIndex < 0 || AIndex >= buttons->Count()) return;
  TdxBarCaptionButton* button = buttons->Items(AIndex);
  if (!IsOutsidePopupWindow()) {
    // Closing the popups runs their handlers: they may free the button (the
    // window may go; the button is the toolbar's).
    TObjectWatch alive(button);
    HideAll();
    if (!alive) return;
  }
  button->Click();
}

// ---------------------------------------------------------------------------
// MDI buttons
// ---------------------------------------------------------------------------

bool TdxBarControl::ShowsMDIButtons() {
  TdxBarManager* manager = BarManager();
  if (!IsMainMenu() || !manager || !manager->IsMDIMaximized()) return false;
  const HWND child = manager->ActiveMDIChild();
  // The buttons stand in for those of the maximized child, so a child without a system menu gets
  // none.
  return child && (GetWindowLongPtrW(child, GWL_STYLE) & WS_SYSMENU);
}

bool TdxBarControl::HasMDIArea() {
  TdxBarManager* manager = BarManager();
  // The area also exists with no maximized child when the manager wants a close button.
  // ShowsMDIButtons then tells the full set from the lone close button.
  return ShowsMDIButtons() || (IsMainMenu() && manager && manager->ShowCloseButton());
}

int TdxBarControl::MDIAreaWidth() {
  return dxBarToolbarMDIAreaSize(ShowsMDIButtons(), IsDockedLeftOrRight(), TSize(FMDIButtonWidth, FMDIButtonHeight)).cx;
}

int TdxBarControl::MDIAreaHeight() {
  return dxBarToolbarMDIAreaSize(ShowsMDIButtons(), IsDockedLeftOrRight(), TSize(FMDIButtonWidth, FMDIButtonHeight)).cy;
}

// Reads the state of the matching command in the child's system menu. AMask chooses which bits
// disable a button: 1 is MF_GRAYED and 3 adds MF_DISABLED. An item with only MF_DISABLED set
// passes with 1, as hot tracking asks, but fails with 3, as pressing and drawing do.
bool TdxBarControl::IsMDIButtonEnabled(TdxBarMDIButton AButton, int AMask) {
  if (AButton == mdibRestore) return true;
  const bool showsButtons = ShowsMDIButtons();
  // The lone close button belongs to the manager and not to a child window, so no system menu is
  // consulted.
  if (AButton == mdibClose && !showsButtons) return true;
  TdxBarManager* manager = BarManager();
  const HWND child = manager ? manager->ActiveMDIChild() : nullptr;
  if (!child) return false;
  HMENU menu = GetSystemMenu(child, FALSE);
  if (!menu) return false;
  const UINT command = AButton == mdibMinimize ? SC_MINIMIZE : AButton == mdibRestore ? SC_RESTORE : SC_CLOSE;
  const UINT state = GetMenuState(menu, command, MF_BYCOMMAND);
  // GetMenuState returns -1 when the menu has no such command. It is caught before the mask test,
  // and the button counts as disabled.
  if (state == static_cast<UINT>(-1)) return false;
  return (state & static_cast<UINT>(AMask)) == 0;
}

// Collects the bar's present state into plain values, so dxBarMDIButtonRect can compute without
// the control. It is gathered on each request, so the rectangles follow each change of size,
// docking or child.
TdxBarMDIButtonsGeometry TdxBarControl::MDIButtonsGeometry() {
  TdxBarMDIButtonsGeometry g;
  const TRect client = ClientRect();
  g.Client = TSize(client.Width(), client.Height());
  g.Docked = FDockingStyle != dsNone;
  g.Vertical = IsDockedLeftOrRight();
  g.MarkAreaSize = MarkAreaSize();
  g.ButtonWidth = FMDIButtonWidth;
  g.ButtonHeight = FMDIButtonHeight;
  g.ShowsMDIButtons = ShowsMDIButtons();
  g.MDIAreaLength = g.Vertical ? MDIAreaHeight() : MDIAreaWidth();
  g.MultiRow = IsMultiRowLayout();
  if (g.MultiRow) {
    // The last row as the item layout placed it.
    const TdxBarToolbarPlacement& placement = FLayout.Placement;
    const int length = (g.Vertical ? g.Client.cy : g.Client.cx) - (g.Docked ? g.MarkAreaSize : 0);
    const bool placed = placement.LastRowHeight > 0;
    // The buttons get a row of their own if they do not fit behind the last item. With a length of
    // 390 and an area of 50, a last row ending at 345 needs 395 and gives OwnRow, and one ending
    // at 340 just fits.
    g.OwnRow = placed && placement.LastRowEnd + g.MDIAreaLength > length;
    g.LastRowHeight = placed ? placement.LastRowHeight : g.Client.cy;
  }
  return g;
}

TRect TdxBarControl::GetMDIButtonRect(TdxBarMDIButton AButton) {
  return dxBarMDIButtonRect(MDIButtonsGeometry(), static_cast<int>(AButton));
}

// Returns the index of the button at a client point or -1. AMask 0 finds disabled buttons too, and
// another mask skips those that IsMDIButtonEnabled rejects with it.
int TdxBarControl::MDIButtonAt(TPoint APoint, int AMask) {
  if (!HasMDIArea()) return -1;
  const bool all = ShowsMDIButtons();
  // Without the full set only index 2, the close button, exists.
  for (int i = all ? 0 : 2; i < 3; ++i) {
    const auto button = static_cast<TdxBarMDIButton>(i);
    if ((AMask == 0 || IsMDIButtonEnabled(button, AMask)) && GetMDIButtonRect(button).Contains(APoint)) return i;
  }
  return -1;
}

int TdxBarControl::MDIButtonDrawState(TdxBarMDIButton AButton) {
  // The states are 0 plain, 1 disabled, 2 hot, 3 held with the mouse moved off and 4 held with the
  // mouse over it. Disabled comes first, so a button disabled while held shows no press.
  if (!IsMDIButtonEnabled(AButton, 3)) return 1;
  const TdxBarMDIButtonPressState& s = dxBarMDIButtonPressState();
  const int index = static_cast<int>(AButton);
  if (s.Pressed && s.HeldIndex == index) return s.Inside ? 4 : 3;
  if (!s.Pressed && s.HotIndex == index && s.Inside) return 2;
  return 0;
}

void TdxBarControl::DrawMDIButtons(HDC DC, bool AExclude, bool AOnlyCloseButton) {
  const TdxBarPainter* painter = GetPainter();
  for (int i = AOnlyCloseButton ? 2 : 0; i < 3; ++i) {
    const auto button = static_cast<TdxBarMDIButton>(i);
    const TRect r = GetMDIButtonRect(button);
    TdxBarControlMDIButtonFadingHelper* helper = FMDIButtonFadingHelper[i];
    // A helper with no pictures has no fade to show, and the button is drawn by its present state.
    if (!helper || helper->IsEmpty())
      painter->BarDrawMDIButton(this, button, MDIButtonDrawState(button), DC, r);
    else
      helper->DrawImage(DC, r);
    // Cuts the button out of the control's canvas, so that a background painted later does not
    // cover it.
    if (AExclude) cxCanvas()->ExcludeClipRect(r);
  }
}

bool TdxBarControl::DrawMarkFadeFrame(HDC DC, const TRect& R) {
  // False tells the caller that no fade is under way and the mark has to be drawn the ordinary
  // way.
  if (!FMarkFadingHelper || FMarkFadingHelper->IsEmpty()) return false;
  FMarkFadingHelper->DrawImage(DC, R);
  return true;
}

// Drawn at once, outside any paint message, as the mouse moves over a button,
// presses or releases it. A GDI object that cannot be made leaves the buttons
// to the next paint: the failure would otherwise go to the mouse message's
// error box, and a release would lose the click it makes.
void TdxBarControl::RepaintMDIButtons() {
  if (!HandleAllocated()) return;
  const HWND wnd = WindowHandle();
  // A client DC fits here, as the MDI buttons lie in the client area and their rectangles are in
  // client coordinates.
  HDC DC = GetDC(wnd);
  if (!DC) return;
  const bool onlyClose = !ShowsMDIButtons();
  try {
    DrawMDIButtons(DC, false, onlyClose);
  } catch (const EOutOfResources&) {
    // Measuring where the buttons lie may need an object as well.
    InvalidateRect(wnd, nullptr, FALSE);
  } catch (...) {
    ReleaseDC(wnd, DC);
    throw;
  }
  ReleaseDC(wnd, DC);
}

bool TdxBarControl::PressMDIButton(TPoint APoint) {
  const int index = MDIButtonAt(APoint, 3);
  if (index < 0) return false;
  // The mouse first: the window that had it hears of its loss before there is a hold to end.
  SetCapture(WindowHandle());
  TdxBarMDIButtonPressState& s = dxBarMDIButtonPressState();
  s.Pressed = true;
  s.Inside = true;
  s.HeldIndex = index;
  s.HotIndex = index;
  TdxBarManager* manager = BarManager();
  // Remembers whose button was pressed, with null for the lone close button. ReleaseMDIButton
  // compares it, so the command cannot hit a child that became active during the hold.
  s.HeldChild = manager && ShowsMDIButtons() ? manager->ActiveMDIChild() : nullptr;
  RepaintMDIButtons();
  return true;
}

void TdxBarControl::TrackMDIButtons(TPoint APoint) {
  if (!HasMDIArea()) return;
  TdxBarMDIButtonPressState& s = dxBarMDIButtonPressState();
  if (s.Pressed) {
    // While a button is held, the others do not react. Only crossing the edge of the held one
    // changes the look, so moves within it cause no repaint.
    const bool inside = s.HeldIndex >= 0 && GetMDIButtonRect(static_cast<TdxBarMDIButton>(s.HeldIndex)).Contains(APoint);
    if (inside != s.Inside) {
      s.Inside = inside;
      RepaintMDIButtons();
    }
    return;
  }
  const int hot = MDIButtonAt(APoint, 1);
  s.Inside = hot >= 0;
  // Repaints and fades happen only when another button becomes hot, not on each mouse move.
  if (hot == s.HotIndex) return;
  const int old = s.HotIndex;
  s.HotIndex = hot;
  if (old >= 0 && FMDIButtonFadingHelper[old]) FMDIButtonFadingHelper[old]->FadeOut();
  if (hot >= 0 && FMDIButtonFadingHelper[hot]) FMDIButtonFadingHelper[hot]->FadeIn();
  RepaintMDIButtons();
}

// Returns whether a hold was ended here, not whether a command ran: a release beside the button
// also gives true.
bool TdxBarControl::ReleaseMDIButton(TPoint APoint) {
  TdxBarMDIButtonPressState& s = dxBarMDIButtonPressState();
  if (!s.Pressed) return false;
  const int held = s.HeldIndex;
  const HWND heldChild = s.HeldChild;
  // Cleared before ReleaseCapture, which reports the loss of the capture at once. A call of
  // CancelMDIButtons from there then finds nothing to cancel.
  s = TdxBarMDIButtonPressState();
  if (GetCapture() == WindowHandle()) ReleaseCapture();
  RepaintMDIButtons();
  const bool showsButtons = ShowsMDIButtons();
  // The button must be under the mouse and still enabled, or the release counts as a change of
  // mind.
  if (MDIButtonAt(APoint, 3) != held) return true;
  TdxBarManager* manager = BarManager();
  // The area changed under the held button (its child went, or a child was
  // maximized): the button now there is not the one pressed.
  if ((showsButtons && manager ? manager->ActiveMDIChild() : nullptr) != heldChild) return true;
  if (showsButtons) {
    // The command goes to the maximized child as if its own caption button was clicked.
    if (manager) manager->DoMDIButtonCommand(static_cast<TdxBarMDIButton>(held));
  } else if (manager) {
    manager->DoCloseButtonClick();
  }
  return true;
}

void TdxBarControl::CancelMDIButtons() {
  TdxBarMDIButtonPressState& s = dxBarMDIButtonPressState();
  // Nothing is held or hot, so the capture, which may serve another purpose, is left alone.
  if (!s.Pressed && !s.Inside) return;
  if (HandleAllocated() && GetCapture() == WindowHandle()) ReleaseCapture();
  s = TdxBarMDIButtonPressState();
  // The bar may be going or may have lost its MDI area, and then there is nothing to repaint.
  if (!IsDestroying() && HasMDIArea()) RepaintMDIButtons();
}

// ---------------------------------------------------------------------------
// The mark
// ---------------------------------------------------------------------------

bool TdxBarControl::AllowsMarkHotTrack() { return GetPainter()->BarAllowQuickCustomizing() && HasMark(); }

void TdxBarControl::InvalidateMark() {
  if (HandleAllocated()) GetPainter()->BarMarkRectInvalidate(this);
}

// A click toggles: it opens the quick popup, or closes it and leaves the mark selected, as the
// mouse is still on it.
void TdxBarControl::ClickMark(TPoint) { ChangeMarkState(FMarkState == msPressed ? msSelected : msPressed); }

// The one place where the mark changes its look. Going to msPressed opens the quick popup, leaving
// it frees the popup, and msSelected shows the hint. Handlers may free the toolbar on the way, so
// self is asked before members are used again.
void TdxBarControl::ChangeMarkState(TdxBarMarkState AValue) {
  if (IsCustomizing() || FMarkState == AValue) return;
  const TdxBarMarkState old = FMarkState;
  // Set before any popup or hint code runs, so a nested call with the same value returns at once.
  FMarkState = AValue;
  StopMoreButtonsHintTimer();
  TcxObjectLinkScope self(this);
  TdxBarManager* manager = BarManager();
  if (AValue == msPressed) {
    // The design controller is made on first use: opening the quick popup is one.
    IdxBarDesignController* designer = dxBarDesignControllerSlot();
    if (!designer) designer = dxBarSharedDesignController();
    if (designer && HandleAllocated()) {
      const TRect mark = GetMarkRect();
      POINT a{mark.Left, mark.Top}, b{mark.Right, mark.Bottom};
      ::ClientToScreen(WindowHandle(), &a);
      ::ClientToScreen(WindowHandle(), &b);
      // Its entries' handlers may free the form, with this toolbar.
      TdxBarControl* quick = designer->ShowQuickControl(this, TRect(a.x, a.y, b.x, b.y));
      if (!self.Alive()) return;
      // Stored only after the liveness check, because the field is part of the toolbar.
      FQuickPopup.Reset(quick);
    }
  } else {
    if (TdxBarControl* popup = QuickPopup()) {
      // The reference is dropped before the popup is freed, so code running during its destruction
      // does not find it through QuickPopup again.
      FQuickPopup.Reset(nullptr);
      TObject::Free(popup);
      if (!self.Alive()) return;
    }
    if (AValue == msSelected) {
      // The timer watches for the mouse leaving a floating bar's mark, which
      // MoreButtonsHintTimerTick checks by the cursor's place.
      if (FDockingStyle == dsNone) StartMoreButtonsHintTimer();
      if (manager) manager->ActivateHint(true, GetMarkHint(), this);
    } else if (!SelectedControl() && manager) {
      // With an item selected, the hint on show may be that item's, so it is left alone.
      manager->HideHint();
    }
    if (!self.Alive()) return;
  }
  // The old state decides the direction: selected fades out and none fades in. Coming from pressed
  // starts no fade, as the pressed look is not one of the captured ones.
  if (FMarkFadingHelper && FMarkFadingHelper->IsFadingAllowed()) {
    if (old == msSelected)
      GetFader()->FadeOut(FMarkFadingHelper);
    else if (old == msNone)
      GetFader()->FadeIn(FMarkFadingHelper);
  }
  InvalidateMark();
}

TRect TdxBarControl::GetParentMarkScreenRect() {
  // The parent may be absent or a bar control of another kind. The empty rectangle then means that
  // there is no mark to take account of.
  auto* parent = dynamic_cast<TdxBarControl*>(FParentBar);
  if (!parent || !parent->HandleAllocated()) return TRect();
  const TRect mark = parent->GetMarkRect();
  POINT a{mark.Left, mark.Top}, b{mark.Right, mark.Bottom};
  ::ClientToScreen(parent->WindowHandle(), &a);
  ::ClientToScreen(parent->WindowHandle(), &b);
  return TRect(a.x, a.y, b.x, b.y);
}

void TdxBarControl::StartMoreButtonsHintTimer() {
  if (!HandleAllocated()) return;
  // SetTimer returns 0 on failure, so the field also serves as the flag that a timer runs. The
  // timer itself is named by the window and the constant ID.
  FMoreButtonsHintTimer = SetTimer(WindowHandle(), dxBarMoreButtonsHintTimerID, dxBarMoreButtonsHintTimerInterval, nullptr);
}

void TdxBarControl::StopMoreButtonsHintTimer() {
  if (!FMoreButtonsHintTimer) return;
  // Windows removes a window's timers with the window, so without a handle only the flag needs
  // clearing.
  if (HandleAllocated()) KillTimer(WindowHandle(), dxBarMoreButtonsHintTimerID);
  FMoreButtonsHintTimer = 0;
}

void TdxBarControl::MoreButtonsHintTimerTick() {
  // The timer keeps ticking while the mouse rests on the visible mark. The first tick that finds
  // it elsewhere, or the window hidden, ends the timer and the selection.
  if (IsWindowVisible() && GetMarkRect().Contains(ScreenToClient(dxBarGetCursorPos()))) return;
  StopMoreButtonsHintTimer();
  // A pressed mark is left as it is, since its popup is open and closing it is not the timer's
  // business.
  if (FMarkState == msSelected) ChangeMarkState(msNone);
}
