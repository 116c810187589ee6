// The base control's own scroll bars and size grip, content scrolling, the
// mouse wheel and middle-button panning.
#include "foundation/cxClasses.h"
#include "foundation/cxControls.h"
#include "foundation/cxControlsTimer.h"
#include "foundation/cxGraphicsCanvas.h"
#include "platform/core/Threads.h"
#include "platform/gui/Forms.h"
#include "platform/gui/GdiAccounting.h"
#include "platform/gui/Graphics.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {

// The parameter loop settles within a pass or two; a descendant whose answers
// keep flipping must not hang the control.
constexpr int kMaxParameterPasses = 16;

// Panning: the timer's interval and the highest speed.
constexpr UINT kPanningInterval = 20;
// Also sets the scroll rhythm: the panning loop scrolls on each (13 - speed)th timer tick, so a
// speed above 12 would make that divisor zero.
constexpr int kMaxPanningSpeed = 12;

// Callers count steps and pages as plain int, while the bar's increments have a narrower range. A
// larger page is cut to the limit here instead of being narrowed into a wrong value.
TScrollBarInc ClampInc(int AValue) { return std::clamp(AValue, kScrollBarIncMin, kScrollBarIncMax); }

}  // namespace

// ---------------------------------------------------------------------------
// TcxControlScrollBar
// ---------------------------------------------------------------------------

BEGIN_CLASS(TcxControlScrollBar, TcxScrollBar, (ConstructWith<TcxControlScrollBar, TComponent>))
  b.Message<&TcxControlScrollBar::CMDesignHitTest>(CM_DESIGNHITTEST);
END_CLASS

TcxControlScrollBar::TcxControlScrollBar(TComponent* AOwner) : TcxScrollBar(AOwner) {
  SetColor(clBtnFace);
  SetControlStyle(ControlStyle() - csFramed + csNoDesignVisible);
  SetTabStop(false);
  // Hidden until RecalcScrollBars decides that the bar is needed, so a new control never shows a
  // bar without a range.
  SetVisible(false);
}

// WndProc holds a link to the bar while the focus moves. Clearing the links here lets it see that
// the bar is gone.
TcxControlScrollBar::~TcxControlScrollBar() { cxClearObjectLinks(this); }

// Brings the live bar in line with Data, which SetScrollBarInfo and the parameter loop only fill
// in. A bar about to be hidden skips the range, so it keeps its last range and position.
void TcxControlScrollBar::ApplyData() {
  if (Data.Visible) {
    // A new position runs the bar's OnChange, which may free the control, the bar with it.
    if (!CallUserCode({this}, [&] { SetScrollParams(Data.Min, Data.Max, Data.Position, Data.PageSize, true); }))
      return;
    SetSmallChange(ClampInc(Data.SmallChange));
    SetLargeChange(ClampInc(Data.LargeChange));
  }
  SetEnabled(Data.Enabled);
  // Touches visibility only on a real change, so a recalculation with the same outcome sends no
  // CM_SHOWINGCHANGED.
  if (Data.Visible != Visible()) {
    SetVisible(Data.Visible);
    Perform(CM_SHOWINGCHANGED, 0, 0);
  }
}

void TcxControlScrollBar::WndProc(TMessage& Message) {
  // The focus moves before the bar handles the press. That runs focus handlers, which may free the
  // control and this bar, hence the link around the call.
  if (Message.Msg == WM_LBUTTONDOWN) {
    TcxObjectLink* link = cxCreateObjectLink(this);
    try {
      FocusParent();
    } catch (...) {
      cxReleaseObjectLink(link);
      throw;
    }
    // Ref has to be read before the link is released; afterwards the link may not be touched.
    const bool alive = link->Ref != nullptr;
    cxReleaseObjectLink(link);
    if (!alive) return;
  }
  TcxScrollBar::WndProc(Message);
}

// A TcxControl parent decides for itself through CanFocusFromScrollBar; another windowed parent
// only has to be focusable. Without a parent nothing happens.
void TcxControlScrollBar::FocusParent() {
  TWinControl* parent = Parent();
  if (auto* control = dynamic_cast<TcxControl*>(parent)) {
    if (control->CanFocusFromScrollBar(this)) control->SetFocus();
  } else if (parent && parent->CanFocus())
    parent->SetFocus();
}

// A nonzero result hands the mouse to the bar at design time, so the designer can scroll the
// control instead of selecting the bar.
void TcxControlScrollBar::CMDesignHitTest(TMessage& Message) { Message.Result = 1; }

// ---------------------------------------------------------------------------
// TcxSizeGrip
// ---------------------------------------------------------------------------

BEGIN_CLASS(TcxSizeGrip, TCustomControl, (ConstructWith<TcxSizeGrip, TComponent>))
  b.Message<&TcxSizeGrip::WMEraseBkgnd>(WM_ERASEBKGND);
END_CLASS

TcxSizeGrip::TcxSizeGrip(TComponent* AOwner) : TCustomControl(AOwner) {
  SetColor(clBtnFace);
  SetControlStyle(ControlStyle() + csNoDesignVisible);
  FLookAndFeel = Make<TcxLookAndFeel>(this);
  FLookAndFeel->OnChanged = TcxLookAndFeelChangedEvent::Bind<&TcxSizeGrip::LookAndFeelChanged>(this);
}

TcxSizeGrip::~TcxSizeGrip() { FreeAndNil(FLookAndFeel); }

void TcxSizeGrip::LookAndFeelChanged(TcxLookAndFeel*, TcxLookAndFeelValues) { Invalidate(); }

// Reports the background as erased: Paint fills the whole client rectangle, and erasing first
// would only add flicker.
void TcxSizeGrip::WMEraseBkgnd(TWMEraseBkgnd& Message) { Message.Result = 1; }

void TcxSizeGrip::Paint() {
  Canvas()->Brush()->SetColor(FLookAndFeel->Painter()->DefaultSizeGripAreaColor());
  Canvas()->FillRect(ClientRect());
}

// ---------------------------------------------------------------------------
// TcxControl: bar objects
// ---------------------------------------------------------------------------

void TcxControl::SyncScrollBarObjects() {
  // The two bars and the grip exist together or not at all. FSizeGrip is made last, and the other
  // methods test it alone to learn whether all three are there.
  if (!HasOwnScrollBars()) {
    DestroyScrollBarObjects();
    return;
  }
  if (!FSizeGrip) {
    // Made without an owner, so no component frees them on the control's behalf;
    // DestroyScrollBarObjects does that.
    FHScrollBar = Make<TcxControlScrollBar>(nullptr);
    FVScrollBar = Make<TcxControlScrollBar>(nullptr);
    FVScrollBar->SetKind(sbVertical);
    FSizeGrip = Make<TcxSizeGrip>(nullptr);
    for (TcxControlScrollBar* bar : {FHScrollBar, FVScrollBar}) {
      bar->OnScroll = TScrollEvent::Bind<&TcxControl::ScrollBarScrollHandler>(this);
      bar->SetControlStyle(bar->ControlStyle() + csReplicatable);
      bar->LookAndFeel()->SetMasterLookAndFeel(FLookAndFeel);
    }
    FSizeGrip->SetControlStyle(FSizeGrip->ControlStyle() + csReplicatable);
    FSizeGrip->LookAndFeel()->SetMasterLookAndFeel(FLookAndFeel);
    if (!cxControlsIsFinalizing()) cxGetSettingsController()->AddListener(this);
  }
  // Repeated calls reach this line too, so objects made before the window existed get their parent
  // on a later call.
  if (HandleAllocated()) ParentInternalControls();
}

void TcxControl::DestroyScrollBarObjects() {
  if (!FSizeGrip) return;
  if (!cxControlsIsFinalizing()) cxGetSettingsController()->RemoveListener(this);
  // The grip goes first: with FSizeGrip null, code that runs while the bars are being freed
  // already takes the control as having none.
  FreeAndNil(FSizeGrip);
  FreeAndNil(FVScrollBar);
  FreeAndNil(FHScrollBar);
}

void TcxControl::ParentInternalControls() {
  if (!FSizeGrip) return;
  FHScrollBar->SetParent(this);
  FVScrollBar->SetParent(this);
  FSizeGrip->SetParent(this);
}

// Serves both bars; the sender's kind tells the axis. ScrollPos is passed on by reference, so
// HandleScroll can correct the position the bar is about to take.
void TcxControl::ScrollBarScrollHandler(TObject* Sender, TScrollCode ScrollCode, int& ScrollPos) {
  HandleScroll(static_cast<TcxScrollBar*>(Sender)->Kind(), ScrollCode, ScrollPos);
}

bool TcxControl::IsInternalControl(TControl* AControl) {
  // The null test matters when the control has no bars: a null AControl would otherwise equal the
  // null fields.
  return AControl && (AControl == FHScrollBar || AControl == FVScrollBar || AControl == FSizeGrip);
}

bool TcxControl::KeepsScrollBarsInFront() { return !IsDesigning(); }

void TcxControl::BringInternalControlsToFront() {
  if (!FSizeGrip) return;
  FHScrollBar->BringToFront();
  FVScrollBar->BringToFront();
  FSizeGrip->BringToFront();
}

void TcxControl::SetScrollBars(TScrollStyle AValue) {
  if (AValue == FScrollBars) return;
  FScrollBars = AValue;
  RecalcScrollBars();
}

bool TcxControl::IsHScrollBarVisible() {
  if (!FHScrollBar) return false;
  // During the parameter loop the answer is the visibility being worked out, not the one on
  // screen. ClientBounds thus gives a descendant the area it would have with the proposed bars.
  return FCalculatingScrollBarsParams ? FHScrollBar->Data.Visible : FHScrollBar->Visible();
}

bool TcxControl::IsVScrollBarVisible() {
  if (!FVScrollBar) return false;
  return FCalculatingScrollBarsParams ? FVScrollBar->Data.Visible : FVScrollBar->Visible();
}

// ---- geometry

TRect TcxControl::ClientBounds() {
  TRect r = Bounds();
  const int border = BorderExtent();
  // For Bounds of (0, 0, 200, 100) and a border of 2 this gives (2, 2, 198, 98); a visible
  // horizontal bar 17 high then moves the bottom up to 81.
  r = TRect(r.Left + border, r.Top + border, r.Right - border, r.Bottom - border);
  if (IsHScrollBarVisible()) r.Bottom -= FHScrollBar->Height();
  if (IsVScrollBarVisible()) r.Right -= FVScrollBar->Width();
  return r;
}

// Valid only while the bar counts as visible, since ClientBounds leaves room for it only then.
// With a client bottom of 81 and a height of 17 the bar spans 81 to 98, up to the border.
void TcxControl::CalcHScrollBarBounds(TRect& R) {
  R = ClientBounds();
  R.Top = R.Bottom;
  R.Bottom = R.Top + FHScrollBar->Height();
}

void TcxControl::CalcVScrollBarBounds(TRect& R) {
  R = ClientBounds();
  R.Left = R.Right;
  R.Right = R.Left + FVScrollBar->Width();
}

// Reads the places the bars already have, so both must be positioned before the grip, as
// PlaceScrollBars does.
void TcxControl::CalcSizeGripBounds(TRect& R) {
  R = TRect(FVScrollBar->Left(), FHScrollBar->Top(), FVScrollBar->Left() + FVScrollBar->Width(),
            FHScrollBar->Top() + FHScrollBar->Height());
}

void TcxControl::PlaceScrollBars() {
  if (!FSizeGrip) return;
  // Each new size runs the bar's (or grip's) OnResize, which may free the control.
  TcxObjectLinkScope alive(this);
  TRect r;
  if (FHScrollBar->Visible()) {
    CalcHScrollBarBounds(r);
    FHScrollBar->SetBoundsRect(r);
    if (!alive) return;
  }
  if (FVScrollBar->Visible()) {
    CalcVScrollBarBounds(r);
    FVScrollBar->SetBoundsRect(r);
    if (!alive) return;
  }
  if (FSizeGrip->Visible()) {
    CalcSizeGripBounds(r);
    FSizeGrip->SetBoundsRect(r);
  }
}

void TcxControl::RefreshScrollBarStates() {
  if (!FSizeGrip) return;
  for (TWinControl* c : {static_cast<TWinControl*>(FHScrollBar), static_cast<TWinControl*>(FVScrollBar),
                         static_cast<TWinControl*>(FSizeGrip)})
    if (c->Visible()) c->UpdateControlState();
}

// ---- parameters

void TcxControl::SetScrollBarInfo(TScrollBarKind AScrollBarKind, int AMin, int AMax, int AStep, int APage, int APos,
                                  bool AAllowShow, bool AAllowHide) {
  // Records the wanted state in Data and changes nothing on screen; RecalcScrollBars applies it
  // later through ApplyData. Without bar objects the call does nothing.
  TcxControlScrollBar* bar = AScrollBarKind == sbHorizontal ? FHScrollBar : FVScrollBar;
  if (!bar) return;
  TcxScrollBarData& d = bar->Data;
  const TScrollStyle own = AScrollBarKind == sbHorizontal ? ssHorizontal : ssVertical;
  // The caller's wish counts only if the ScrollBars property admits this axis too.
  d.AllowShow = AAllowShow && (FScrollBars == ssBoth || FScrollBars == own);
  d.AllowHide = AAllowHide;
  if (!d.AllowShow) {
    d.Visible = false;
    return;
  }
  // The range's length is counted in 64 bits: from INT_MIN to INT_MAX it is 2^32.
  if (AMin > AMax || Int64(APage) >= Int64(AMax) - AMin + 1 || APos < AMin) {
    // Reached when there is nothing to scroll or the input is unusable. For the range 0 to 99 a
    // page of 100 covers all 100 positions and ends here, while a page of 99 goes on to show the
    // bar. Range, page and position keep their earlier values.
    if (d.AllowHide)
      d.Visible = false;
    else {
      d.Enabled = false;
      d.Visible = true;
    }
    return;
  }
  d.Min = AMin;
  d.Max = AMax;
  d.Position = APos;
  d.PageSize = APage;
  d.SmallChange = AStep;
  d.LargeChange = APage;
  d.Enabled = true;
  d.Visible = true;
}

// Works out both bars together, because each takes room from the other. Suppose a descendant sets
// the horizontal bar first from ClientBounds, with content of 100 by 150 in an area of 100 by 100
// and bars 17 thick. Pass 1 shows only the vertical bar, pass 2 finds a width of 83 and shows the
// horizontal one, and pass 3 changes nothing and ends the loop.
void TcxControl::CalcScrollBarsParamsLoop() {
  if (FCalculatingScrollBarsParams) return;
  FCalculatingScrollBarsParams = true;
  // A descendant's calculation may run code that frees the control: the loop ends there.
  TcxObjectLinkScope alive(this);
  try {
    // Starts from no bars, so a bar shown earlier has to prove its need again.
    FHScrollBar->Data.Visible = false;
    FVScrollBar->Data.Visible = false;
    for (int pass = 0; pass < kMaxParameterPasses; ++pass) {
      const bool h = IsHScrollBarVisible();
      const bool v = IsVScrollBarVisible();
      CalcScrollBarParams();
      if (!alive) return;
      if (h == IsHScrollBarVisible() && v == IsVScrollBarVisible()) break;
    }
    // Copies, because the SetScrollBarInfo calls below write to the same Data.
    const TcxScrollBarData hd = FHScrollBar->Data;
    const TcxScrollBarData vd = FVScrollBar->Data;
    // Looks for two bars that are there only because of each other. With 83 of 100 columns visible
    // beside a bar 17 wide, the page without that bar would be 100 and cover the range. Both must
    // pass the test: if one stayed, it would still take the room the other needs.
    if (hd.Visible && hd.Enabled && hd.AllowHide && vd.Visible && vd.Enabled && vd.AllowHide) {
      // In 64 bits, as in SetScrollBarInfo.
      const Int64 hPage = Int64(hd.PageSize) + FVScrollBar->Width();
      const Int64 vPage = Int64(vd.PageSize) + FHScrollBar->Height();
      const bool hMarked = CanDropRedundantScrollBar(sbHorizontal) && hPage >= Int64(hd.Max) - hd.Min + 1;
      const bool vMarked = CanDropRedundantScrollBar(sbVertical) && vPage >= Int64(vd.Max) - vd.Min + 1;
      if (hMarked && vMarked) {
        const auto page = [](Int64 APage) { return static_cast<int>(std::min<Int64>(APage, INT_MAX)); };
        // The enlarged page makes SetScrollBarInfo find nothing to scroll, and as AllowHide is set
        // it hides the bar.
        SetScrollBarInfo(sbHorizontal, hd.Min, hd.Max, hd.SmallChange, page(hPage), hd.Position, hd.AllowShow,
                         hd.AllowHide);
        SetScrollBarInfo(sbVertical, vd.Min, vd.Max, vd.SmallChange, page(vPage), vd.Position, vd.AllowShow,
                         vd.AllowHide);
        // A range of 2^31 or more is covered only by a page past the largest
        // integer, which cannot be handed on: such a bar drops all the same.
        if (hPage > INT_MAX) FHScrollBar->Data.Visible = false;
        if (vPage > INT_MAX) FVScrollBar->Data.Visible = false;
      }
    }
  } catch (...) {
    // The flag is a member, so it may be written only while the control still exists; the early
    // return in the loop leaves it alone for the same reason.
    if (alive) FCalculatingScrollBarsParams = false;
    throw;
  }
  FCalculatingScrollBarsParams = false;
}

void TcxControl::RecalcScrollBars() {
  if (!FSizeGrip) return;
  // While locked, only the request is noted; the last UnlockScrollBars carries it out once.
  if (FScrollBarsLockCount > 0) {
    FScrollBarsUpdateNeeded = true;
    return;
  }
  const bool wasUpdating = FUpdatingScrollBars;
  if (!wasUpdating) {
    // Only the outermost run records what was visible at the start. A nested run compares its
    // result with this to notice that it is going back.
    FInitialHScrollBarVisible = FHScrollBar->Visible();
    FInitialVScrollBarVisible = FVScrollBar->Visible();
  }
  FUpdatingScrollBars = true;
  // The descendant's calculation, the bars' change handlers and the nested bounds change
  // may free the control: each step after them first checks that it is still there.
  TcxObjectLinkScope alive(this);
  const auto restore = [this, wasUpdating, &alive] {
    if (!alive) return;
    // Only the outermost run lifts the freeze on the parameters; a nested run leaves
    // FUpdatingScrollBars set for the run around it.
    if (!wasUpdating) FIsInitialScrollBarsParams = false;
    FUpdatingScrollBars = wasUpdating;
  };
  try {
    const bool hVisible = FHScrollBar->Visible();
    const bool vVisible = FVScrollBar->Visible();
    // Once a nested run has frozen the bars, deeper runs skip the calculation and only arrange
    // what is there.
    if (!FIsInitialScrollBarsParams) {
      CalcScrollBarsParamsLoop();
      if (!alive) return;
      // True when a nested run arrives back at the starting state. Example: the outer run shows a
      // bar, the smaller area makes the content fit, and the nested run would hide the bar again,
      // without end.
      FIsInitialScrollBarsParams = wasUpdating && FHScrollBar->Data.Visible == FInitialHScrollBarVisible &&
                                   FVScrollBar->Data.Visible == FInitialVScrollBarVisible;
      if (FIsInitialScrollBarsParams) {
        // The nested run would undo what the outer one does and the bars
        // would flicker: keep the changed bar, disabled.
        const bool initial[2] = {FInitialHScrollBarVisible, FInitialVScrollBarVisible};
        TcxControlScrollBar* bars[2] = {FHScrollBar, FVScrollBar};
        for (int i = 0; i < 2; ++i)
          if (bars[i]->Visible() != initial[i]) {
            // Whether the outer run had shown or hidden this bar, it ends up shown and disabled.
            bars[i]->SetEnabled(false);
            bars[i]->SetVisible(true);
          }
      } else {
        FHScrollBar->ApplyData();
        if (alive) FVScrollBar->ApplyData();
        if (!alive) return;
      }
    }
    // A bar that came or went changes the client area, so the full bounds handling has to run.
    // Otherwise it is enough to arrange the bars and the grip.
    if (FHScrollBar->Visible() != hVisible || FVScrollBar->Visible() != vVisible)
      AfterBoundsChange();
    else {
      // The grip fills the corner between the bars, which exists only when both are shown.
      FSizeGrip->SetVisible(FHScrollBar->Visible() && FVScrollBar->Visible());
      PlaceScrollBars();
      if (!alive) return;
      if (KeepsScrollBarsInFront()) BringInternalControlsToFront();
    }
  } catch (...) {
    restore();
    throw;
  }
  restore();
}

void TcxControl::LockScrollBars() {
  // Only the outermost lock clears the request; an inner lock must not lose one made since.
  if (FScrollBarsLockCount == 0) FScrollBarsUpdateNeeded = false;
  ++FScrollBarsLockCount;
}

void TcxControl::UnlockScrollBars() {
  // An unmatched unlock is ignored, so the count never goes below zero.
  if (FScrollBarsLockCount < 1) return;
  // The count drops before the call, since RecalcScrollBars would only note the request again
  // while it is above zero.
  if (--FScrollBarsLockCount == 0 && FScrollBarsUpdateNeeded) RecalcScrollBars();
}

void TcxControl::DXMSettingsChanged(TMessage&) {
  if (!FSizeGrip) return;
  const int h = GetSystemMetrics(SM_CYHSCROLL);
  const int w = GetSystemMetrics(SM_CXVSCROLL);
  // The bars' thickness is the only setting used here; if it is unchanged, the layout stands.
  if (FHScrollBar->Height() == h && FVScrollBar->Width() == w) return;
  // Each bar's new size runs its OnResize, which may free the control.
  if (!CallUserCode({this}, [&] { FHScrollBar->SetHeight(h); })) return;
  if (!CallUserCode({this}, [&] { FVScrollBar->SetWidth(w); })) return;
  AfterBoundsChange();
}

// ---- scrolling

void TcxControl::ScrollContent(TcxDirection ADirection) {
  if (ADirection == dirNone) return;
  // With own bars the request goes straight to HandleScroll; CanScrollContent is asked only when
  // there are none.
  if (!FSizeGrip && !CanScrollContent(ADirection)) return;
  const bool horizontal = ADirection == dirLeft || ADirection == dirRight;
  const TScrollBarKind kind = horizontal ? sbHorizontal : sbVertical;
  int pos = FSizeGrip ? (horizontal ? FHScrollBar : FVScrollBar)->Position() : 0;
  // The line codes serve both axes: scLineUp also means left and scLineDown also means right.
  const TScrollCode code = ADirection == dirLeft || ADirection == dirUp ? scLineUp : scLineDown;
  // The descendant's scroll may run a handler that frees the control.
  TcxObjectLinkScope alive(this);
  HandleScroll(kind, code, pos);
  // Paints at once, so a run of steps from the wheel or from panning is seen moving instead of
  // jumping to its end.
  if (alive.Alive()) Update();
}

void TcxControl::ScrollWindow(int DX, int DY, const TRect& AScrollRect) {
  if (!HandleAllocated()) return;
  TDragObject* drag = cxCurrentDragObject();
  // The drag image lies over the window's pixels; left visible, it would be moved along with them
  // and leave a copy behind.
  if (drag) drag->HideDragImage();
  ScrollWindowEx(WindowHandle(), DX, DY, reinterpret_cast<const RECT*>(&AScrollRect), nullptr, nullptr, nullptr,
                 SW_INVALIDATE | SW_ERASE);
  if (drag) drag->ShowDragImage();
}

TScrollStyle TcxControl::MouseWheelScrollKind() { return IsVScrollBarVisible() ? ssVertical : ssNone; }

// A setting of 3 gives 3 steps, "one screen at a time" with a page of 20 lines gives 20, and a
// setting of 0 gives none. A page below 1 counts as one line.
int cxWheelScrollSteps(UINT ASystemLines, int APageLines) {
  const int page = std::max(APageLines, 1);
  // "One screen at a time" answers WHEEL_PAGESCROLL (UINT_MAX): taken as a
  // count it would step billions of times. A screen is one page of lines.
  // Any other setting is the user's own line count and is honoured whole.
  if (ASystemLines == WHEEL_PAGESCROLL) return page;
  // Capped before the cast, which could otherwise turn a huge setting into a negative count.
  return static_cast<int>(std::min<UINT>(ASystemLines, static_cast<UINT>(INT_MAX)));
}

bool TcxControl::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  bool handled = false;
  // OnMouseWheel may free the control.
  if (!CallUserCode({this}, [&] { handled = TCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos); }))
    return true;
  if (handled) return true;
  const TScrollStyle kind = MouseWheelScrollKind();
  if (kind == ssNone) return false;
  // Stays at 3 if the system setting cannot be read.
  UINT lines = 3;
  SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  TcxControlScrollBar* bar = kind == ssVertical ? FVScrollBar : FHScrollBar;
  int pageLines = 1;
  // Lines in a page: a large change of 100 with a small change of 10 gives 10. The inner limit
  // keeps a small change of 0 from dividing by zero.
  if (bar) pageLines = std::max(1, bar->LargeChange() / std::max(1, static_cast<int>(bar->SmallChange())));
  const int steps = cxWheelScrollSteps(lines, pageLines);
  TcxDirection direction;
  // Only the sign of WheelDelta chooses the direction; its size does not alter the number of
  // steps.
  if (kind == ssVertical)
    direction = WheelDelta > 0 ? dirUp : dirDown;
  else
    direction = WheelDelta > 0 ? dirLeft : dirRight;
  TcxObjectLink* link = cxCreateObjectLink(this);
  // Each step may run a handler that frees the control, so the link is tested before the next one.
  for (int i = 0; i < steps && link->Ref; ++i) ScrollContent(direction);
  cxReleaseObjectLink(link);
  return true;
}

// ---------------------------------------------------------------------------
// Middle-button panning
// ---------------------------------------------------------------------------

TcxPanningStep cxPanningStepAt(const TPoint& AOrigin, const TPoint& P, int AMarkerWidth, bool AHorzVisible,
                               bool AVertVisible) {
  // With the origin at (100, 100) and a marker 29 wide, half is 14 and the neutral zone runs from
  // 86 up to, but not including, 115 on each axis that has a bar.
  const int half = AMarkerWidth / 2;
  const int left = AOrigin.X - half, top = AOrigin.Y - half;
  // Along an axis without a bar the neutral zone spans the whole screen, every
  // monitor of it: a move along that axis alone, onto another monitor too,
  // scrolls nothing.
  const bool insideAcross = !AHorzVisible || (P.X >= left && P.X < left + AMarkerWidth);
  const bool insideAlong = !AVertVisible || (P.Y >= top && P.Y < top + AMarkerWidth);
  TcxPanningStep step;
  if (insideAcross && insideAlong) return step;
  step.Moved = true;
  const int dx = P.X - AOrigin.X;
  const int dy = P.Y - AOrigin.Y;
  // With both bars the longer distance decides, and a tie goes to the vertical axis. With one bar
  // its axis is used however far the cursor strays along the other.
  const bool vertical = !AHorzVisible || (AVertVisible && std::abs(dy) >= std::abs(dx));
  int distance;
  if (vertical) {
    step.Direction = dy < 0 ? dirUp : dirDown;
    distance = std::abs(dy);
  } else {
    step.Direction = dx < 0 ? dirLeft : dirRight;
    distance = std::abs(dx);
  }
  // One speed level for each 5 pixels beyond the marker: with half 14, a distance of 40 gives 26 /
  // 5 + 1 = 6, and the top speed of 12 is reached at 69.
  step.Speed = std::clamp((distance - half) / 5 + 1, 1, kMaxPanningSpeed);
  return step;
}

TCursor cxPanningCursor(TcxDirection ADirection, bool AHorzVisible, bool AVertVisible) {
  switch (ADirection) {
    case dirLeft: return crcxLeftScroll;
    case dirRight: return crcxRightScroll;
    case dirUp: return crcxUpScroll;
    case dirDown: return crcxDownScroll;
    default: break;
  }
  // No direction yet: the cursor shows which axes can be scrolled.
  if (AHorzVisible && AVertVisible) return crcxFullScroll;
  return AHorzVisible ? crcxHorScroll : crcxVerScroll;
}

namespace {

// The marker shown at the origin while panning: the bitmap in an elliptic
// window with a one-pixel frame.
class TPanningMarker {
 public:
  TPanningMarker(HWND AOwner, const TPoint& AOrigin, const wchar_t* ABitmapName) {
    FBitmap = GdiLoadBitmap(GetModuleHandleW(nullptr), ABitmapName);
    BITMAP info{};
    if (FBitmap) GetObjectW(FBitmap, sizeof(info), &info);
    // Without the bitmap resource the marker is still shown, as a bare frame of 29 by 29.
    FWidth = FBitmap ? info.bmWidth : 29;
    FHeight = FBitmap ? info.bmHeight : 29;
    FWindow = CreateWindowExW(WS_EX_TOPMOST, L"STATIC", L"", WS_POPUP, AOrigin.X - FWidth / 2,
                              AOrigin.Y - FHeight / 2, FWidth, FHeight, AOwner, nullptr, GetModuleHandleW(nullptr),
                              nullptr);
    if (!FWindow) return;
    // The marker goes with its owner's window when that is destroyed while
    // panning runs; the marker hears of it, so that its handle, free from then
    // on and perhaps soon another window's, is not destroyed a second time.
    SetWindowLongPtrW(FWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // MarkerProc finds the marker through the user data on each message, so that is stored before
    // the procedure is replaced.
    FStaticProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(FWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TPanningMarker::MarkerProc)));
    // The extra pixel is needed because an elliptic region leaves out its right and bottom edges.
    // Draw uses the same ellipse for the frame, so the two match.
    if (HRGN region = CreateEllipticRgn(0, 0, FWidth + 1, FHeight + 1)) {
      // The window owns the region from here on.
      if (!SetWindowRgn(FWindow, region, TRUE)) DeleteObject(region);
    }
    // Shown without activation, so the focus stays where it was.
    SetWindowPos(FWindow, nullptr, 0, 0, 0, 0,
                 SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
    Draw();
  }
  ~TPanningMarker() {
    // FWindow is null here if the window has already gone with its owner.
    if (FWindow) DestroyWindow(FWindow);
    if (FBitmap) GdiDeleteObject(FBitmap);
  }
  TPanningMarker(const TPanningMarker&) = delete;
  TPanningMarker& operator=(const TPanningMarker&) = delete;

  HWND Window() const { return FWindow; }
  int Width() const { return FWidth; }

 private:
  // Draws once, directly on the window. The picture lasts because the panning loop validates the
  // marker's WM_PAINT instead of dispatching it, which would let the static control paint over it.
  void Draw() {
    HDC dc = GetWindowDC(FWindow);
    if (!dc) return;
    if (FBitmap) {
      HDC memDC = GdiCreateCompatibleDC(dc);
      HGDIOBJ old = SelectObject(memDC, FBitmap);
      BitBlt(dc, 0, 0, FWidth, FHeight, memDC, 0, 0, SRCCOPY);
      // The bitmap must leave the memory DC before the DC is deleted, or it could not be freed
      // later.
      SelectObject(memDC, old);
      GdiDeleteDC(memDC);
    }
    if (HRGN frame = CreateEllipticRgn(0, 0, FWidth + 1, FHeight + 1)) {
      FrameRgn(dc, frame, GetSysColorBrush(COLOR_WINDOWTEXT), 1, 1);
      DeleteObject(frame);
    }
    ReleaseDC(FWindow, dc);
  }

  static LRESULT CALLBACK MarkerProc(HWND AWnd, UINT AMsg, WPARAM AWParam, LPARAM ALParam) {
    auto* marker = reinterpret_cast<TPanningMarker*>(GetWindowLongPtrW(AWnd, GWLP_USERDATA));
    const WNDPROC staticProc = marker->FStaticProc;
    // The last message a window gets: the replacement is undone and the handle forgotten. The
    // static control still receives the message through the local copy of its procedure.
    if (AMsg == WM_NCDESTROY) {
      SetWindowLongPtrW(AWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(staticProc));
      marker->FWindow = nullptr;
    }
    return CallWindowProcW(staticProc, AWnd, AMsg, AWParam, ALParam);
  }

  HBITMAP FBitmap = nullptr;
  HWND FWindow = nullptr;
  WNDPROC FStaticProc = nullptr;
  int FWidth = 29;
  int FHeight = 29;
};

}  // namespace

void TcxControl::DoScrollContent() {
  // A middle press while panning runs ends it. The panning loop ends it on the
  // presses it serves itself; one served by another loop inside it (a scroll
  // handler's) reaches here and lets the capture go, which ends the running
  // loop as control comes back to it, instead of starting a second panning.
  if (FIsScrollingContent) {
    if (HandleAllocated() && GetCapture() == WindowHandle()) ReleaseCapture();
    return;
  }
  // Taken once for the whole run, so bitmap, cursor and allowed axes agree even if the bars change
  // meanwhile.
  const bool h = IsHScrollBarVisible();
  const bool v = IsVScrollBarVisible();
  if ((!h && !v) || !HandleAllocated()) return;
  FIsScrollingContent = true;
  POINT cursor;
  GetCursorPos(&cursor);
  const TPoint origin(cursor.x, cursor.y);
  const HWND wnd = WindowHandle();
  const wchar_t* bitmapName = h && v ? L"CX_FULLSCROLLBITMAP" : v ? L"CX_VERSCROLLBITMAP" : L"CX_HORSCROLLBITMAP";
  TcxObjectLink* link = cxCreateObjectLink(this);
  TPanningMarker marker(wnd, origin, bitmapName);
  TcxDirection direction = dirNone;
  int speed = 1;
  int ticks = 0;
  bool moved = false;
  TPoint last = origin;
  const auto setCursor = [&] {
    const TCursor id = cxPanningCursor(direction, h, v);
    ::SetCursor(Screen ? Screen->Cursors(id) : LoadCursorW(nullptr, IDC_SIZEALL));
  };
  setCursor();
  // A timer without a window gets its identifier from the system, and its WM_TIMER arrives with a
  // null hwnd. The loop checks both to tell it from other timers.
  const UINT_PTR timer = cxCurrentSetTimerProc()(nullptr, 0, kPanningInterval, nullptr);
  FPanningTimerID = timer;
  // The capture doubles as the loop's condition: whoever takes or releases it ends the panning.
  SetCapture(wnd);
  // Runs exactly once on each way out, since it releases the link. The members are reset only if
  // the control survived, and a capture that has passed to another window is left alone.
  const auto finish = [&] {
    if (GetCapture() == wnd) ReleaseCapture();
    KillTimer(nullptr, timer);
    if (link->Ref) {
      FIsScrollingContent = false;
      FPanningTimerID = 0;
    }
    cxReleaseObjectLink(link);
  };
  try {
    while (GetCapture() == wnd) {
      MSG msg;
      const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
      if (got == -1) break;
      if (got == 0) {
        // Posted again so that the message loop outside this one ends as well.
        PostQuitMessage(static_cast<int>(msg.wParam));
        break;
      }
      if (ServeSynchronizeWakeUp(msg)) continue;
      if (msg.message == WM_PAINT && msg.hwnd == marker.Window()) {
        ValidateRect(marker.Window(), nullptr);
        continue;
      }
      // Button and wheel messages end the panning and are dropped without being dispatched. The
      // gap between the two ranges is WM_MBUTTONUP, which is judged in the switch below.
      if ((msg.message >= WM_LBUTTONDOWN && msg.message <= WM_MBUTTONDOWN) ||
          (msg.message >= WM_MBUTTONDBLCLK && msg.message <= 526))
        break;
      bool stop = false;
      switch (msg.message) {
        case WM_KEYDOWN:
        case WM_KEYUP:
          stop = msg.wParam == VK_ESCAPE;
          break;
        case WM_TIMER:
          if (!msg.hwnd && msg.wParam == timer) {
            ++ticks;
            // Speed 12 scrolls on every tick, about every 20 ms; speed 6 on every 7th, about 140
            // ms; speed 1 on every 12th, about 240 ms. Before the cursor has left the marker the
            // direction is dirNone, and ScrollContent does nothing.
            if (ticks % (kMaxPanningSpeed + 1 - speed) == 0) ScrollContent(speed == 0 ? dirNone : direction);
          }
          break;
        case WM_MOUSEMOVE: {
          // The coordinates are signed: with the mouse captured the cursor may be left of or above
          // the client area, and without the casts -5 would read as 65531.
          POINT p{static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam))};
          ::ClientToScreen(msg.hwnd, &p);
          const TPoint sp(p.x, p.y);
          // Windows can repeat a mouse move without any movement; such repeats are skipped.
          if (sp != last) {
            const TcxPanningStep step = cxPanningStepAt(origin, sp, marker.Width(), h, v);
            direction = step.Direction;
            speed = step.Speed;
            // Stays set once the cursor has left the neutral zone, even if it comes back.
            moved = moved || step.Moved;
            setCursor();
            last = sp;
          }
          break;
        }
        case WM_MBUTTONUP:
          // Allows two ways of panning: after press, drag and release the release ends it, while a
          // click in place keeps it running until the next button press, Esc or a lost capture.
          stop = moved;
          break;
        default:
          break;
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
      // Tested after the dispatch, so the ending message still reaches its window, and a control
      // freed by a handler is not touched again.
      if (stop || !link->Ref) break;
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
}
