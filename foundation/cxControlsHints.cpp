/*
 * Shows hint windows and popup windows, and computes where a popup goes beside its owner
 * rectangle. A hint activation sets the text, clamps the bounds to the work area, optionally plays
 * the system's window animation and then shows the window without activating it. Opening a popup
 * takes over the owner's font, sizes the window around its children, asks the placement function
 * for a position that flips or shifts to suit the work area, and closes again on deactivation.
 * Both windows run user handlers that may free them halfway, so the multi-step methods watch their
 * own object and stop touching members once it is gone.
 */
#include "platform/WinApi.h"
#include "foundation/cxControlsHints.h"

#include "foundation/cxControlsRoutines.h"
#include "foundation/cxGraphicsCanvas.h"
#include "foundation/dxCore.h"

#include <algorithm>
#include <limits>

// ---------------------------------------------------------------------------
// Hint animation
// ---------------------------------------------------------------------------

namespace {

// Null means no replacement: the system's function is used instead.
TcxAnimateWindowProc gAnimateWindowReplacement = nullptr;

// Looked up once, at the first call, and kept in the static. The result is null when the module or
// the export can't be found, so callers have to test it.
TcxAnimateWindowProc SystemAnimateWindow() {
  static const TcxAnimateWindowProc proc = [] {
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    if (!user32) return TcxAnimateWindowProc(nullptr);
    return reinterpret_cast<TcxAnimateWindowProc>(
        reinterpret_cast<void (*)()>(GetProcAddress(user32, "AnimateWindow")));
  }();
  return proc;
}

// A query that fails counts as the setting being off.
bool SystemFlag(UINT AAction) {
  BOOL value = FALSE;
  return SystemParametersInfoW(AAction, 0, &value, 0) && value;
}

}  // namespace

// The system's animation switch overrules every style, while the fade switch matters just for
// cxhaAuto. With animation on and fade off, cxhaAuto becomes cxhaSlideDownward, but an explicit
// cxhaFadeIn stays as it is.
TcxHintAnimationStyle cxGetHintEffectiveAnimationStyle(TcxHintAnimationStyle AStyle, bool ASystemAnimation,
                                                       bool ASystemFade) {
  if (AStyle == cxhaNone || !ASystemAnimation) return cxhaNone;
  if (AStyle == cxhaAuto) return ASystemFade ? cxhaFadeIn : cxhaSlideDownward;
  return AStyle;
}

// Expects a style already resolved by cxGetHintEffectiveAnimationStyle: cxhaAuto has no flags of
// its own and gives 0, as cxhaNone does.
DWORD cxGetHintAnimationFlags(TcxHintAnimationStyle AStyle) {
  DWORD flags = 0;
  switch (AStyle) {
    case cxhaSlideFromLeft: flags = AW_HOR_POSITIVE; break;
    case cxhaSlideFromRight: flags = AW_HOR_NEGATIVE; break;
    case cxhaSlideDownward: flags = AW_VER_POSITIVE; break;
    case cxhaSlideUpward: flags = AW_VER_NEGATIVE; break;
    case cxhaSlideFromCenter: flags = AW_CENTER; break;
    case cxhaHide: flags = AW_HIDE; break;
    case cxhaActivate: flags = AW_ACTIVATE; break;
    case cxhaFadeIn: flags = AW_BLEND; break;
    case cxhaAuto:
    case cxhaNone: return 0;
  }
  // Without AW_SLIDE the directional flags would select the system's roll animation.
  return flags | AW_SLIDE;
}

TcxAnimateWindowProc cxGetAnimateWindowProc() {
  return gAnimateWindowReplacement ? gAnimateWindowReplacement : SystemAnimateWindow();
}

// Returns the replacement that was in force, null if there was none, so that a caller can put it
// back later. Passing null returns to the system's function.
TcxAnimateWindowProc cxSetAnimateWindowProc(TcxAnimateWindowProc AProc) {
  TcxAnimateWindowProc previous = gAnimateWindowReplacement;
  gAnimateWindowReplacement = AProc;
  return previous;
}

// ---------------------------------------------------------------------------
// TcxBaseHintWindow
// ---------------------------------------------------------------------------

BEGIN_CLASS(TcxBaseHintWindow, THintWindow, (ConstructWith<TcxBaseHintWindow, TComponent>))
  // Run-time properties, reachable by name; the window is never streamed.
  DefaultValue(b.DeclareProp(L"AnimationStyle", &TcxBaseHintWindow::GetAnimationStyle,
                             &TcxBaseHintWindow::SetAnimationStyle),
               cxhaAuto);
  DefaultValue(b.DeclareProp(L"AnimationDelay", &TcxBaseHintWindow::GetAnimationDelay,
                             &TcxBaseHintWindow::SetAnimationDelay),
               100);
  DefaultValue(b.DeclareProp(L"BorderStyle", &TcxBaseHintWindow::BorderStyle, &TcxBaseHintWindow::SetBorderStyle),
               bsNone);
  DefaultValue(b.DeclareProp(L"NeedEraseBackground", &TcxBaseHintWindow::GetNeedEraseBackground,
                             &TcxBaseHintWindow::SetNeedEraseBackground),
               false);
  DefaultValue(b.DeclareProp(L"StandardHint", &TcxBaseHintWindow::GetStandardHint,
                             &TcxBaseHintWindow::SetStandardHint),
               false);
  b.Message<&TcxBaseHintWindow::CMTextChanged>(CM_TEXTCHANGED);
  b.Message<&TcxBaseHintWindow::WMEraseBkgnd>(WM_ERASEBKGND);
  b.Message<&TcxBaseHintWindow::WMNCHitTest>(WM_NCHITTEST);
  b.Message<&TcxBaseHintWindow::WMNCPaint>(WM_NCPAINT);
END_CLASS

TcxBaseHintWindow::TcxBaseHintWindow(TComponent* AOwner) : THintWindow(AOwner) {
  // These repeat the defaults declared with the properties above; change both places together.
  FAnimationStyle = cxhaAuto;
  FAnimationDelay = 100;
}

// The styles are read just when a window is made, which is why the setters of the border style and
// the standard hint recreate an existing window.
void TcxBaseHintWindow::CreateParams(TCreateParams& Params) {
  THintWindow::CreateParams(Params);
  if (FStandardHint) return;
  if (FBorderStyle == bsNone) Params.Style &= ~static_cast<DWORD>(WS_BORDER);
  Params.ExStyle |= WS_EX_TOPMOST;
}

// The work area is the one at the requested corner, not at the window's present place. With a work
// area from 0 to 1920, a hint 300 wide asked for at 1800 lands at 1620; one 2000 wide gets
// min(1800, -80) = -80 and then 0.
void TcxBaseHintWindow::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  TRect workArea;
  cxWorkAreaFromPoint(TPoint(ALeft, ATop), workArea);
  // Right and bottom edges first: a hint larger than the work area keeps its
  // top-left corner inside.
  ALeft = std::max(workArea.Left, std::min(ALeft, workArea.Right - AWidth));
  ATop = std::max(workArea.Top, std::min(ATop, workArea.Bottom - AHeight));
  THintWindow::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TcxBaseHintWindow::ActivateHint(TRect ARect, const String& AHint) {
  if (FStandardHint) {
    THintWindow::ActivateHint(ARect, AHint);
    return;
  }
  // The steps run user code (the resize's OnResize, the showing, a descendant's
  // bounds, region and painting while it animates): any of them may free the hint.
  TObjectWatch alive(this);
  // Runs on the normal way out and after an exception alike, so activating_ can't stay set. A
  // freed hint has no members left to write.
  const auto ended = [&] {
    if (!alive) return;
    lastActive_ = GetTickCount();
    activating_ = false;
  };
  activating_ = true;
  try {
    // The text comes before the bounds, so that AdjustHintBounds already finds the new caption.
    SetCaption(AHint);
    if (alive) AdjustHintBounds(ARect);
    if (alive) SetBounds(ARect.Left, ARect.Top, ARect.Width(), ARect.Height());
    // Changes the stacking order alone; the bounds set just before stay, and the focus doesn't
    // move.
    if (alive) SetWindowPos(Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
    // From XP on the region is in place before the animation, which then plays in the final shape.
    // On older systems Animate clears the region, so there it has to be set afterwards.
    if (alive && dxIsWindowsXPOrLater) UpdateWindowRegion();
    // A text of cxHintMaxAnimatedLength characters or more appears without animation.
    if (alive && static_cast<int>(AHint.size()) < cxHintMaxAnimatedLength && cxGetAnimateWindowProc()) Animate();
    if (alive && !dxIsWindowsXPOrLater) UpdateWindowRegion();
    // Needed even after the animation: Animate may have returned without doing anything, and the
    // cxhaHide style ends with the window hidden.
    if (alive) ShowWithoutActivation();
    if (alive) {
      Invalidate();
      FHintAreaBounds = TRect();
    }
  } catch (...) {
    ended();
    throw;
  }
  ended();
}

void TcxBaseHintWindow::Animate() {
  const TcxHintAnimationStyle style = cxGetHintEffectiveAnimationStyle(
      FAnimationStyle, SystemFlag(SPI_GETTOOLTIPANIMATION), SystemFlag(SPI_GETTOOLTIPFADE));
  // Leaves the window hidden; ActivateHint shows it afterwards.
  if (style == cxhaNone) return;
  TcxAnimateWindowProc animateWindow = cxGetAnimateWindowProc();
  if (!animateWindow) return;
  if (!dxIsWindowsXPOrLater) ClearWindowRegion();
  // The system's time is unsigned and the animation holds the thread for all of
  // it: a negative delay would be weeks. It animates in no time instead.
  animateWindow(Handle(), static_cast<DWORD>(std::max(FAnimationDelay, 0)), cxGetHintAnimationFlags(style));
}

// Holds for one activation: ActivateHint resets it to an empty rectangle after showing its own
// kind of hint, so set it again before the next.
void TcxBaseHintWindow::SetHintAreaBounds(const TRect& ABounds) { FHintAreaBounds = ABounds; }

// Without a window yet there is nothing to recreate; CreateParams picks the value up at the first
// creation.
void TcxBaseHintWindow::SetBorderStyle(TBorderStyle AValue) {
  if (FBorderStyle == AValue) return;
  FBorderStyle = AValue;
  if (HandleAllocated()) RecreateWnd();
}

void TcxBaseHintWindow::SetStandardHint(bool AValue) {
  if (FStandardHint == AValue) return;
  FStandardHint = AValue;
  if (HandleAllocated()) RecreateWnd();
}

// ActivateHint passes its own copy of the rectangle, so a change made here reaches SetBounds,
// which still clamps it, and not the caller.
void TcxBaseHintWindow::AdjustHintBounds(TRect&) {}

// A null region gives the window its full rectangle back.
void TcxBaseHintWindow::ClearWindowRegion() {
  if (HandleAllocated()) SetWindowRgn(WindowHandle(), nullptr, TRUE);
}

// Leaves the window rectangular. ActivateHint calls it before or after the animation, depending on
// the system.
void TcxBaseHintWindow::UpdateWindowRegion() {}

void TcxBaseHintWindow::ShowWithoutActivation() { ShowWindow(Handle(), SW_SHOWNOACTIVATE); }

void TcxBaseHintWindow::CMTextChanged(TMessage& Message) {
  // The platform's hint resizes itself to a new text; ours keeps the bounds
  // ActivateHint gives it.
  if (FStandardHint) DispatchInherited(TcxBaseHintWindow::StaticClass(), &Message);
}

// Result 1 tells the system that the background is done. Unless NeedEraseBackground is set,
// painting therefore has to cover the whole client area itself.
void TcxBaseHintWindow::WMEraseBkgnd(TWMEraseBkgnd& Message) {
  if (FNeedEraseBackground)
    DispatchInherited(TcxBaseHintWindow::StaticClass(), &Message);
  else
    Message.Result = 1;
}

// Passes the mouse on to the window below, so a hint under the pointer doesn't take clicks from
// the control it describes.
void TcxBaseHintWindow::WMNCHitTest(TWMNCHitTest& Message) { Message.Result = HTTRANSPARENT; }

void TcxBaseHintWindow::WMNCPaint(TMessage& Message) {
  // The platform's hint paints its edge into the window DC; without a border
  // that edge would land on the client area.
  if (FStandardHint || FBorderStyle != bsNone)
    DispatchInherited(TcxBaseHintWindow::StaticClass(), &Message);
  else
    DefaultHandler(&Message);
}

// ---------------------------------------------------------------------------
// Popup placement
// ---------------------------------------------------------------------------

TPoint cxCalculatePopupPosition(const TRect& R, const TSize& ASize, TcxPopupDirection ADirection,
                                TcxPopupAlignHorz AAlignHorz, TcxPopupAlignVert AAlignVert,
                                const TcxWorkAreaLookup& AWorkArea) {
  // In 64 bits: a popup as large as the settings allow (near 2^31) must not
  // wrap its far edge round to the other side of the screen.
  using i64 = long long;
  const i64 W = ASize.cx, H = ASize.cy;
  const i64 left = R.Left, top = R.Top, right = R.Right, bottom = R.Bottom;
  i64 x = 0, y = 0;
  TPoint anchor;
  // A centred axis is settled here, and place leaves it alone. An owner from 100 to 200 and a
  // popup 60 wide give (300 - 60) / 2 = 120, so the popup covers 120 to 180.
  if (AAlignHorz == pahCenter) x = (left + right - W) / 2;
  if (AAlignVert == pavCenter) y = (top + bottom - H) / 2;
  // TPoint holds ints, so results outside their range stop at the limit instead of wrapping.
  auto clampToInt = [](i64 AValue) {
    return static_cast<int>(std::clamp<i64>(AValue, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  };
  anchor.X = clampToInt(x);
  anchor.Y = clampToInt(y);

  // Along ADirection the popup lies outside the owner; across it, their edges line up. For an
  // owner (100, 100, 200, 120) and a 150 x 80 popup, pdVertical with pahLeft and pavBottom gives
  // (100, 120), and pavTop gives y = 20. With pdHorizontal, pahRight and pavTop give (200, 100).
  auto place = [&](TcxPopupAlignHorz AHorz, TcxPopupAlignVert AVert) {
    if (ADirection == pdVertical) {
      if (AHorz == pahLeft) x = left;
      if (AHorz == pahRight) x = right - W;
      if (AVert == pavTop) y = top - H;
      if (AVert == pavBottom) y = bottom;
    } else {
      if (AHorz == pahLeft) x = left - W;
      if (AHorz == pahRight) x = right;
      if (AVert == pavTop) y = top;
      if (AVert == pavBottom) y = bottom - H;
    }
  };
  place(AAlignHorz, AAlignVert);
  // The anchor picks the work area. On an aligned axis it is the owner's edge, not the popup's
  // corner: a popup placed left of its owner may start on the neighbouring monitor, yet must be
  // fitted to the owner's.
  if (AAlignHorz == pahLeft) anchor.X = R.Left;
  if (AAlignHorz == pahRight) anchor.X = R.Right;
  if (AAlignVert == pavTop) anchor.Y = R.Top;
  if (AAlignVert == pavBottom) anchor.Y = R.Bottom;

  const TRect WA = AWorkArea(anchor);
  if (ADirection == pdVertical) {
    // The side flips just when the popup doesn't fit and the other side suits better. In a work
    // area from 0 to 1000, an owner from 700 to 720 and a popup 300 high reach 1020 below; 700
    // above beats 280 below, so the popup goes to y = 400. With equal room pavTop flips and
    // pavBottom stays.
    const bool moreRoomAbove = top - WA.Top > WA.Bottom - bottom;
    if (AAlignVert == pavTop && y < WA.Top && !moreRoomAbove)
      AAlignVert = pavBottom;
    else if (AAlignVert == pavBottom && y + H > WA.Bottom && moreRoomAbove)
      AAlignVert = pavTop;
  } else {
    // The same choice, made sideways.
    const bool moreRoomLeft = left - WA.Left > WA.Right - right;
    if (AAlignHorz == pahLeft && x < WA.Left && !moreRoomLeft)
      AAlignHorz = pahRight;
    else if (AAlignHorz == pahRight && x + W > WA.Right && moreRoomLeft)
      AAlignHorz = pahLeft;
  }
  // Repeated because the alignment may have flipped; otherwise it yields the same position.
  place(AAlignHorz, AAlignVert);

  // Shifted across the direction alone, or on a centred axis. Along the direction an overlong
  // popup may run past the work area, since shifting it would cover the owner.
  if (ADirection == pdVertical || AAlignHorz == pahCenter) {
    // The far edge is corrected first, so that a popup wider than the work area keeps its left
    // edge visible.
    if (x + W > WA.Right) x = WA.Right - W;
    if (x < WA.Left) x = WA.Left;
  }
  if (ADirection == pdHorizontal || AAlignVert == pavCenter) {
    if (y + H > WA.Bottom) y = WA.Bottom - H;
    if (y < WA.Top) y = WA.Top;
  }
  return TPoint(clampToInt(x), clampToInt(y));
}

// ---------------------------------------------------------------------------
// TcxPopupWindow
// ---------------------------------------------------------------------------

BEGIN_CLASS(TcxPopupWindow, TForm, (ConstructPlain<TcxPopupWindow>))
  // Run-time properties, reachable by name; the popup's frame style keeps the
  // form's own BorderStyle property name for the form's border.
  DefaultValue(b.DeclareProp(L"Adjustable", &TcxPopupWindow::GetAdjustable, &TcxPopupWindow::SetAdjustable), true);
  DefaultValue(b.DeclareProp(L"AlignHorz", &TcxPopupWindow::GetAlignHorz, &TcxPopupWindow::SetAlignHorz), pahLeft);
  DefaultValue(b.DeclareProp(L"AlignVert", &TcxPopupWindow::GetAlignVert, &TcxPopupWindow::SetAlignVert), pavBottom);
  DefaultValue(b.DeclareProp(L"BorderSpace", &TcxPopupWindow::GetBorderSpace, &TcxPopupWindow::SetBorderSpace), 0);
  DefaultValue(b.DeclareProp(L"Direction", &TcxPopupWindow::GetDirection, &TcxPopupWindow::SetDirection),
               pdVertical);
  DefaultValue(b.DeclareProp(L"FrameColor", &TcxPopupWindow::GetFrameColor, &TcxPopupWindow::SetFrameColor,
                             ColorTypeInfo()),
               clWindowText);
  b.Message<&TcxPopupWindow::WMActivate>(WM_ACTIVATE);
  b.Message<&TcxPopupWindow::WMActivateApp>(WM_ACTIVATEAPP);
END_CLASS

TcxPopupWindow::TcxPopupWindow() : TForm(nullptr, 0) {
  // Qualified because this class has its own SetBorderStyle, which takes the popup's frame style
  // and not the form's border.
  TCustomForm::SetBorderStyle(bsNone);
  SetDefaultMonitor(dmDesktop);
  SetFormStyle(fsStayOnTop);
  FCanvas = Make<TcxCanvas>(Canvas());
}

TcxPopupWindow::~TcxPopupWindow() {
  // The pointer is still valid here: Notification clears it when the control goes first.
  if (FOwnerParent) FOwnerParent->RemoveFreeNotification(this);
  FreeAndNil(FCanvas);
}

void TcxPopupWindow::Popup() {
  // The new font and size reach a window already made: OnResize may free the popup.
  TObjectWatch alive(this);
  // The font comes before the size, as children that follow it may resize; the size comes before
  // the position, which depends on Width and Height.
  InheritOwnerFont();
  if (!alive) return;
  CalculateSize();
  if (!alive) return;
  TPoint position;
  CalculatePosition(position);
  SetLeft(position.X);
  if (!alive) return;
  // Calculated again, so that the top matches the size and owner position in force after SetLeft,
  // which may have run user code.
  CalculatePosition(position);
  SetTop(position.Y);
  if (!alive) return;
  Show();
}

void TcxPopupWindow::CloseUp() { Hide(); }

void TcxPopupWindow::SetBorderSpace(int AValue) {
  // The children go back to their positions without indent first; the next CalculateSize applies
  // the new one. A false result means the popup was freed, and the field must not be written.
  if (RemoveContentOffset()) FBorderSpace = AValue;
}

void TcxPopupWindow::SetBorderStyle(TcxPopupBorderStyle AValue) {
  if (RemoveContentOffset()) FBorderStyle = AValue;
}

void TcxPopupWindow::SetOwnerParent(TControl* AValue) {
  if (FOwnerParent == AValue) return;
  // The old one's notice is left in place: taking it away would take it from
  // a descendant that follows the same control for its own reasons (a popup's
  // owner control), and a notice of a control no longer followed changes nothing.
  FOwnerParent = AValue;
  if (FOwnerParent) FOwnerParent->FreeNotification(this);
}

void TcxPopupWindow::Notification(TComponent* AComponent, TOperation operation) {
  TForm::Notification(AComponent, operation);
  // Leaves no dangling owner pointer. From then on GetOwnerScreenBounds returns FOwnerBounds
  // unconverted.
  if (operation == opRemove && AComponent == FOwnerParent) FOwnerParent = nullptr;
}

void TcxPopupWindow::CalculatePosition(TPoint& APosition) {
  APosition = cxCalculatePopupPosition(GetOwnerScreenBounds(), TSize(Width(), Height()), FDirection,
                                       FAlignHorz, FAlignVert, [](const TPoint& AAnchor) {
                                         TRect workArea;
                                         cxWorkAreaFromPoint(AAnchor, workArea);
                                         return workArea;
                                       });
}

// The children keep their positions relative to the content; the indent in
// force is remembered, so that sizing again (each Popup does) or changing
// the frame never moves them twice.
void TcxPopupWindow::CalculateSize() {
  // A popup that isn't adjustable keeps its size, and its children aren't indented.
  if (!FAdjustable) return;
  // With a pbsFlat frame and a BorderSpace of 2 the indent is 3. A child from 0 to 100 moves to 3,
  // and the width becomes 3 + 100 + 3 = 106. Sizing again takes the applied 3 off the right edge
  // of 103, gets 100 and a dx of 0, and ends at 106 once more.
  const TPoint offset(ContentIndent(0), ContentIndent(1));
  const int count = ControlCount();
  int maxRight = 0, maxBottom = 0;
  for (int i = 0; i < count; ++i) {
    const TRect bounds = Controls(i)->BoundsRect();
    const int right = bounds.Right - FAppliedContentOffset.X, bottom = bounds.Bottom - FAppliedContentOffset.Y;
    // The first child sets the maximum whatever its value, so edges left of zero count too.
    if (i == 0 || right > maxRight) maxRight = right;
    if (i == 0 || bottom > maxBottom) maxBottom = bottom;
  }
  const int dx = offset.X - FAppliedContentOffset.X, dy = offset.Y - FAppliedContentOffset.Y;
  if (dx != 0 || dy != 0) {
    // A child's OnResize may free the popup.
    TObjectWatch alive(this);
    // A child's handler may remove controls, so the present count is checked along with the first
    // one.
    for (int i = 0; i < count && i < ControlCount(); ++i) {
      TControl* control = Controls(i);
      control->SetBounds(control->Left() + dx, control->Top() + dy, control->Width(), control->Height());
      if (!alive) return;
    }
  }
  FAppliedContentOffset = offset;
  // A popup without children has nothing to measure and keeps its size.
  if (count > 0)
    SetBounds(Left(), Top(), offset.X + maxRight + ContentIndent(2), offset.Y + maxBottom + ContentIndent(3));
}

// Returns false just when the popup was freed on the way; the caller must then leave without
// touching a member.
bool TcxPopupWindow::RemoveContentOffset() {
  if (FAppliedContentOffset == TPoint()) return true;
  // A moved child's OnResize may free the popup.
  TObjectWatch alive(this);
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* control = Controls(i);
    control->SetBounds(control->Left() - FAppliedContentOffset.X, control->Top() - FAppliedContentOffset.Y,
                       control->Width(), control->Height());
    if (!alive) return false;
  }
  FAppliedContentOffset = TPoint();
  return true;
}

// The argument is the side, 0 to 3 for left, top, right and bottom, as CalculateSize and
// GetClientBounds pass it. Here the sides are all alike.
int TcxPopupWindow::ContentIndent(int) { return GetBorderSize() + FBorderSpace; }

// Has to match the thickness DrawFrame paints, or the children would cover the frame or leave a
// gap beside it.
int TcxPopupWindow::GetBorderSize() {
  switch (FBorderStyle) {
    case pbsNone: return 0;
    case pbsUltraFlat:
    case pbsFlat: return 1;
    case pbs3D: return 2;
  }
  return 0;
}

TRect TcxPopupWindow::GetClientBounds() {
  TRect r = ClientRect();
  r.Left += ContentIndent(0);
  r.Top += ContentIndent(1);
  r.Right -= ContentIndent(2);
  r.Bottom -= ContentIndent(3);
  return r;
}

// FOwnerBounds is in client coordinates of FOwnerParent while there is one, and in screen
// coordinates otherwise.
TRect TcxPopupWindow::GetOwnerScreenBounds() {
  if (!FOwnerParent) return FOwnerBounds;
  return TRect(FOwnerParent->ClientToScreen(TPoint(FOwnerBounds.Left, FOwnerBounds.Top)),
               FOwnerParent->ClientToScreen(TPoint(FOwnerBounds.Right, FOwnerBounds.Bottom)));
}

void TcxPopupWindow::InheritOwnerFont() {
  if (FOwnerParent) Font()->Assign(FOwnerParent->Font());
}

void TcxPopupWindow::DrawFrame() {
  TRect r(0, 0, Width(), Height());
  switch (FBorderStyle) {
    case pbsNone:
      break;
    case pbsUltraFlat:
      FCanvas->FrameRect(r, FFrameColor);
      break;
    case pbsFlat:
      FCanvas->DrawEdge(r, false, false);
      break;
    case pbs3D:
      FCanvas->DrawEdge(r, false, true);
      // The second edge goes one pixel further in, which makes up the 2 pixels GetBorderSize
      // reports.
      r = TRect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
      FCanvas->DrawEdge(r, false, false);
      break;
  }
}

void TcxPopupWindow::Paint() {
  // The frame is drawn after the form's own painting so that it ends up on top. It is skipped if a
  // paint handler freed the popup.
  if (!CallUserCode({this}, [&] { TForm::Paint(); })) return;
  DrawFrame();
}

void TcxPopupWindow::Deactivate() {
  TObjectWatch guard(this);
  TForm::Deactivate();
  // The inherited call may run a handler that frees the popup, hence the check before closing.
  if (guard.Alive()) CloseUp();
}

void TcxPopupWindow::WMActivate(TWMActivate& Message) {
  // The form's activation runs OnActivate and a child's OnEnter, which may
  // free the popup.
  if (!CallUserCode({this}, [&] { DispatchInherited(TcxPopupWindow::StaticClass(), &Message); })) return;
  // FPrevActiveWindow is kept on deactivation, because WMActivateApp still needs it.
  if (Message.Active == WA_INACTIVE) return;
  // The owner's caption keeps looking active while the popup is open.
  FPrevActiveWindow = Message.ActiveWindow;
  // WM_NCACTIVATE changes just the look of the caption; the activation stays with the popup.
  if (FPrevActiveWindow) SendMessageW(FPrevActiveWindow, WM_NCACTIVATE, TRUE, 0);
}

void TcxPopupWindow::WMActivateApp(TWMActivateApp& Message) {
  TObjectWatch guard(this);
  DispatchInherited(TcxPopupWindow::StaticClass(), &Message);
  if (!guard.Alive() || Message.Active) return;
  // The caption was kept looking active by WMActivate, so it has to be set back when the whole
  // application loses activation. That window may have been destroyed since, hence IsWindow.
  if (FPrevActiveWindow && IsWindow(FPrevActiveWindow)) SendMessageW(FPrevActiveWindow, WM_NCACTIVATE, FALSE, 0);
  // The message above runs the other window's code, which may free the popup, so it is checked
  // once more.
  if (guard.Alive()) CloseUp();
}
