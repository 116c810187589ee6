/*
 * Runs a platform radio button as an owner-drawn window. Mouse, enable and handle events feed
 * UpdateState, which picks a visual state and invalidates only the glyph when that state changes.
 * A later CN_DRAWITEM lends its device context to the button's canvas, and Paint then draws
 * background, glyph and caption in an order that depends on the style. Paint also records the
 * glyph rectangle, which DrawCaption and InvalidateButton rely on. Event handlers may free the
 * button, so code that runs them checks that the object still lives before touching its members.
 */
#include "editors/family/cxLookAndFeelRadioButton.h"

#include "foundation/cxContainerRoutines.h"
#include "foundation/cxControlsRoutines.h"
#include "foundation/cxGraphicsCanvas.h"
#include "foundation/cxGraphicsRoutines.h"
#include "foundation/cxLookAndFeelPainters.h"
#include "foundation/cxLookAndFeelPaintersStartup.h"
#include "platform/gui/Menus.h"

#include <algorithm>

// The default branch takes rbsNormal along with any value outside the enumeration.
TcxButtonState cxRadioButtonStateToButtonState(TcxRadioButtonState AState) {
  switch (AState) {
    case rbsDisabled: return cxbsDisabled;
    case rbsHot: return cxbsHot;
    case rbsPressed: return cxbsPressed;
    default: return cxbsNormal;
  }
}

namespace {

// Moves each edge outwards by D: (10, 10, 23, 23) grown by 1 becomes (9, 9, 24, 24).
TRect RadioButtonGrown(const TRect& R, int D) { return TRect(R.Left - D, R.Top - D, R.Right + D, R.Bottom + D); }

}  // namespace

TcxRadioButton::TcxRadioButton(TComponent* AOwner) : TRadioButton(AOwner) {
  TControlStyle style = ControlStyle();
  style.Include(csDoubleClicks);
  SetControlStyle(style);
  // FCanvas wraps this canvas, so it has to exist first. It has no device context of its own
  // choosing while drawing: CNDrawItem binds one for each paint.
  FControlCanvas = Make<TControlCanvas>();
  FControlCanvas->SetControl(this);
  FCanvas = Make<TcxCanvas>(FControlCanvas);
  FLookAndFeel = Make<TcxLookAndFeel>(this);
  FLookAndFeel->OnChanged = TcxLookAndFeelChangedEvent::Bind<&TcxRadioButton::LookAndFeelChanged>(this);
  SetParentBackground(true);
  cxGetRadioButtonImageList();
}

TcxRadioButton::~TcxRadioButton() {
  // Tracking was started with this object as its caller, so it ends before anything else is torn
  // down. The wrapper FCanvas then goes before the FControlCanvas it was built on.
  cxStopMouseTracking(this);
  TObject::Free(FLookAndFeel);
  TObject::Free(FCanvas);
  TObject::Free(FControlCanvas);
}

// A button in the designer reports no focus, so it shows no focus rectangle there. HandleAllocated
// comes before Handle() so that merely asking does not create the window.
bool TcxRadioButton::Focused() {
  if (ComponentState().Contains(csDesigning)) return false;
  return HandleAllocated() && GetFocus() == Handle();
}

void TcxRadioButton::Invalidate() { cxInvalidateControlRect(this, TRect(0, 0, Width(), Height()), false); }

void TcxRadioButton::SetPopupMenuComponent(TComponent* Value) {
  TComponent* menu = (dynamic_cast<TPopupMenu*>(Value) || dynamic_cast<IcxMenuPopupSource*>(Value)) ? Value : nullptr;
  if (FPopupMenu == menu) return;
  // The old menu's notice stays: it is one link between the two, and a platform
  // menu follows this button through it as the component it was last shown for.
  FPopupMenu = menu;
  // The button does not own the menu. This request makes the menu's destruction reach
  // Notification, which clears the pointer before it can dangle.
  if (FPopupMenu) FPopupMenu->FreeNotification(this);
}

// Null also when the assigned menu is a library popup menu rather than a TPopupMenu;
// PopupMenuComponent returns either kind.
TPopupMenu* TcxRadioButton::PopupMenu() { return dynamic_cast<TPopupMenu*>(FPopupMenu); }

void TcxRadioButton::SetPopupMenu(TPopupMenu* Value) { SetPopupMenuComponent(Value); }

void TcxRadioButton::SetTransparent(bool Value) {
  if (FTransparent == Value) return;
  FTransparent = Value;
  Invalidate();
}

void TcxRadioButton::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FPopupMenu) FPopupMenu = nullptr;
}

// The button type is one number in the low bits, not a set of flags, so the old type must be
// masked out first. Merely combining BS_RADIOBUTTON (4) with BS_OWNERDRAW (11) would give 15, a
// different type.
void TcxRadioButton::CreateParams(TCreateParams& Params) {
  inherited::CreateParams(Params);
  // Owner-drawn: the look-and-feel draws; the platform still checks and groups.
  Params.Style = (Params.Style & ~static_cast<DWORD>(BS_TYPEMASK)) | BS_OWNERDRAW;
}

void TcxRadioButton::CreateHandle() {
  inherited::CreateHandle();
  // A new window may appear right under a resting mouse, so the state is worked out at once
  // instead of waiting for a mouse move.
  UpdateStateAtCursor();
}

// ---- state

void TcxRadioButton::UpdateStateAtCursor() {
  // This point lies outside the client rectangle, so a button without a window, or a cursor that
  // cannot be read, counts as not hovered.
  TPoint p(-1, -1);
  if (HandleAllocated()) {
    POINT cursor;
    if (GetCursorPos(&cursor) && ::ScreenToClient(Handle(), &cursor)) p = TPoint(cursor.x, cursor.y);
  }
  UpdateState(cxmbNone, cxGetCurrentShiftState(), p);
}

void TcxRadioButton::UpdateState(TcxMouseButton, TShiftState AShift, const TPoint& APoint) {
  // The tests below run in order of priority: disabled, designing, mouse captured, hovered. While
  // the button holds the capture, dragging out turns pressed into hot and dragging back in
  // restores pressed. Without the capture, a pointer that enters with a mouse button already held
  // leaves the state normal.
  const bool inside = TRect(0, 0, Width(), Height()).Contains(APoint);
  TcxRadioButtonState state;
  if (!Enabled())
    state = rbsDisabled;
  else if (ComponentState().Contains(csDesigning))
    state = rbsNormal;
  else if (HandleAllocated() && GetCapture() == Handle())
    state = inside ? rbsPressed : rbsHot;
  else
    state = (inside && !AShift.Contains(ssLeft) && !AShift.Contains(ssRight) && !AShift.Contains(ssMiddle))
                ? rbsHot
                : rbsNormal;
  SetState(state);
}

void TcxRadioButton::SetState(TcxRadioButtonState AState) {
  // Each mouse move ends up here, so returning early on an unchanged state avoids a repaint per
  // move.
  if (FState == AState) return;
  FState = AState;
  InvalidateButton();
}

void TcxRadioButton::InvalidateButton() {
  // Uses the rectangle stored by the last Paint, with one pixel added on each side.
  if (HandleAllocated()) cxInvalidateControlRect(this, RadioButtonGrown(FButtonRect, 1), false);
}

void TcxRadioButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // The mouse handlers may free the button.
  if (!CallUserCode({this}, [&] { inherited::MouseDown(Button, Shift, X, Y); })) return;
  UpdateState(cxConvertMouseButton(Button), Shift, TPoint(X, Y));
}

void TcxRadioButton::MouseMove(TShiftState Shift, int X, int Y) {
  if (!CallUserCode({this}, [&] { inherited::MouseMove(Shift, X, Y); })) return;
  UpdateState(cxmbNone, Shift, TPoint(X, Y));
  // Tracking reports through TrackedMouseLeft once the pointer leaves this rectangle, which resets
  // the hot state.
  if (HandleAllocated()) cxStartMouseTracking(this, TRect(0, 0, Width(), Height()), this);
}

void TcxRadioButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (!CallUserCode({this}, [&] { inherited::MouseUp(Button, Shift, X, Y); })) return;
  UpdateState(cxConvertMouseButton(Button), Shift, TPoint(X, Y));
}

void TcxRadioButton::TrackedMouseLeft() {
  cxStopMouseTracking(this);
  // An outside point with no mouse buttons gives rbsNormal for an enabled button at run time, but
  // a disabled one stays rbsDisabled and one still holding the capture becomes rbsHot.
  UpdateState(cxmbNone, TShiftState(), TPoint(-1, -1));
}

// The mouse-enter and mouse-leave handlers may free the button.
void TcxRadioButton::CMMouseEnter(TMessage& Message) {
  if (!CallUserCode({this}, [&] { DispatchInherited(TcxRadioButton::StaticClass(), &Message); })) return;
  UpdateStateAtCursor();
  if (HandleAllocated()) cxStartMouseTracking(this, TRect(0, 0, Width(), Height()), this);
}

void TcxRadioButton::CMMouseLeave(TMessage& Message) {
  if (!CallUserCode({this}, [&] { DispatchInherited(TcxRadioButton::StaticClass(), &Message); })) return;
  TrackedMouseLeft();
}

void TcxRadioButton::CMEnabledChanged(TMessage& Message) {
  // Disabled, the button loses the focus: its OnExit may free it.
  if (!CallUserCode({this}, [&] { DispatchInherited(TcxRadioButton::StaticClass(), &Message); })) return;
  // This repaints the glyph at most. The caption colour depends on Enabled too, so the whole
  // button is invalidated afterwards.
  UpdateStateAtCursor();
  Invalidate();
}

// ---- focus and keys

void TcxRadioButton::DoEnter() {
  // OnEnter, and the change checking the button fires, may free it.
  TObjectWatch alive(this);
  inherited::DoEnter();
  // Entering a button that is already checked changes nothing, and disabled clicks mean a check is
  // already under way.
  if (!alive.Alive() || Checked() || ClicksDisabled()) return;
  // Clicks are held back while the check is set, so that the single Click comes from the explicit
  // call below, after the new state is in place. The TFinally lifts the block even if SetChecked
  // throws, but not on a button that has been freed.
  SetClicksDisabled(true);
  {
    TFinally enable{[&] {
      if (alive.Alive()) SetClicksDisabled(false);
    }};
    SetChecked(true);
  }
  if (alive.Alive() && !ComponentState().Contains(csLoading)) Click();
}

void TcxRadioButton::CNKeyDown(TWMKey& Message) {
  // The menu's item asks its action for its state first, and that update may
  // free the button: a key whose asking lost the button is taken.
  TObjectWatch self(this);
  // The second operand matters when the shortcut test returns false but its update freed the
  // button: the key is then marked as handled and the inherited dispatch is skipped.
  if (FPopupMenu && (cxPopupMenuIsShortCut(FPopupMenu, Message) || !self)) {
    Message.Result = 1;
    return;
  }
  DispatchInherited(TcxRadioButton::StaticClass(), &Message);
}

// ---- context menu

bool TcxRadioButton::ShowPopupMenu(TComponent* APopupMenu, int X, int Y) {
  return cxShowPopupMenu(this, APopupMenu, X, Y);
}

void TcxRadioButton::WMContextMenu(TWMContextMenu& Message) {
  if (Message.Result != 0) return;
  if (ComponentState().Contains(csDesigning)) {
    DispatchInherited(TcxRadioButton::StaticClass(), &Message);
    return;
  }
  TPoint p(Message.XPos, Message.YPos);
  // Windows sends -1, -1 when the menu is requested by keyboard. That pair is passed to
  // DoContextPopup unconverted, and the hit test against the client rectangle is skipped.
  const bool fromKeyboard = p.X == -1 && p.Y == -1;
  TPoint client = p;
  if (!fromKeyboard) {
    client = ScreenToClient(p);
    if (!TRect(0, 0, Width(), Height()).Contains(client)) {
      DispatchInherited(TcxRadioButton::StaticClass(), &Message);
      return;
    }
  }
  TObjectWatch guard(this);
  bool handled = false;
  DoContextPopup(client, handled);
  if (!guard.Alive()) return;
  if (!handled) {
    // A keyboard request has no mouse position, so the menu opens at the button's top left corner.
    // FPopupMenu is read only now, so a menu assigned in the popup event is the one shown.
    const TPoint at = fromKeyboard ? ClientToScreen(TPoint(0, 0)) : p;
    handled = ShowPopupMenu(FPopupMenu, at.X, at.Y);
  }
  if (handled) {
    Message.Result = 1;
    return;
  }
  // Unanswered: the parent is asked next, as for any child window (the
  // platform's own handler would raise OnContextPopup a second time).
  DispatchInherited(TControl::StaticClass(), &Message);
}

// ---- painting

bool TcxRadioButton::UsesParentBackground() {
  // Excluding FTransparent keeps this and DrawsTransparent from both being true, so Paint has one
  // way of showing what lies behind.
  return IsNativeStyle() && ParentBackground() && !IsInplaceButton() && !FTransparent;
}

bool TcxRadioButton::IsNativeStyle() { return FLookAndFeel->NativeStyle() && cxShouldPaintThemed(true, totButton); }

bool TcxRadioButton::DrawsTransparent() { return FTransparent && !IsInplaceButton(); }

bool TcxRadioButton::HasNonOpaqueBackground() { return UsesParentBackground() || DrawsTransparent(); }

void TcxRadioButton::LookAndFeelChanged(TcxLookAndFeel*, TcxLookAndFeelValues) { Invalidate(); }

TcxCustomLookAndFeelPainterClass TcxRadioButton::ButtonPainter() { return FLookAndFeel->GetAvailablePainter(totButton); }

void TcxRadioButton::FillBackground() {
  // Paint has already put the parent's picture there, and a solid fill would cover it.
  if (HasNonOpaqueBackground()) return;
  FCanvas->FillRect(TRect(0, 0, Width(), Height()), Color());
}

void TcxRadioButton::AdjustCaptionRect(TRect& ARect, bool AIsNative) {
  TRect insets;
  if (IsInplaceButton()) {
    insets = AIsNative ? TRect(3, 0, 0, 0) : TRect(5, 0, 1, 0);
  } else {
    const bool right = Alignment() == taRightJustify;
    if (!AIsNative)
      insets = !WordWrap() ? (right ? TRect(5, -1, 0, 0) : TRect(2, -1, 1, 0))
                           : (right ? TRect(5, -1, 2, 0) : TRect(2, -1, 6, 0));
    else
      insets = !WordWrap() ? (right ? TRect(3, -1, 0, 0) : TRect(0, -1, 1, 0))
                           : (right ? TRect(3, -1, 0, 0) : TRect(0, -1, 3, 0));
  }
  // Positive insets shrink the area, and the top inset of -1 moves the top edge up. A non-native,
  // right-justified, unwrapped caption uses (5, -1, 0, 0), so (14, 0, 100, 20) becomes (19, -1,
  // 100, 20).
  ARect = TRect(ARect.Left + insets.Left, ARect.Top + insets.Top, ARect.Right - insets.Right,
                ARect.Bottom - insets.Bottom);
}

void TcxRadioButton::DrawCaption(TcxCanvas* ACanvas, bool AIsNative) {
  TFont* groupFont = nullptr;
  TColor groupText = clDefault, editorText = clDefault;
  const bool inGroup = GetGroupCaptionLook(groupFont, groupText);
  if (inGroup) {
    ACanvas->SetFont(groupFont ? groupFont : Font());
    if (groupText != clDefault) ACanvas->Font()->SetColor(groupText);
  } else {
    ACanvas->SetFont(Font());
    TColor color = Font()->Color();
    editorText = ButtonPainter()->DefaultEditorTextColor(!Enabled());
    // clWindowText counts as no colour chosen, so the painter's colour replaces it. Any other font
    // colour is kept while the button is enabled and gives way to clBtnShadow when it is disabled.
    if (color == clWindowText && editorText != clDefault)
      color = editorText;
    else if (!Enabled())
      color = clBtnShadow;
    ACanvas->Font()->SetColor(color);
  }
  // The caption gets all the width on its side of the glyph, so Paint must have set FButtonRect
  // first.
  TRect area = Alignment() == taRightJustify ? TRect(FButtonRect.Right, 0, Width(), Height())
                                             : TRect(0, 0, FButtonRect.Left, Height());
  AdjustCaptionRect(area, AIsNative);
  ACanvas->Brush()->SetStyle(bsClear);
  const int flags = WordWrap() ? (cxtfLeft | cxtfCenterV | cxtfWordBreak | cxtfNoClip | cxtfShowPrefix)
                               : (cxtfLeft | cxtfCenterV | cxtfSingleLine | cxtfShowPrefix);
  if (UsesParentBackground()) ACanvas->Canvas()->Refresh();
  // A group's button shows the group's caption look, never the embossed text.
  const bool enabled = editorText != clDefault || inGroup || AIsNative || Enabled();
  // The text is drawn with a copy, which leaves area intact for measuring the focus rectangle
  // below.
  TRect textRect = area;
  ACanvas->DrawTexT(Caption(), textRect, flags, enabled);
  ACanvas->Brush()->SetStyle(bsSolid);
  if (Focused() && !Caption().empty()) {
    TRect focus = area;
    // Measured with the same flags as the drawing, so the frame fits the text as laid out. An
    // extent of (19, 3, 60, 16) becomes (18, 2, 61, 17), and its bottom then moves to 18.
    ACanvas->TextExtent(Caption(), focus, flags);
    focus = RadioButtonGrown(focus, 1);
    focus.Bottom += 1;
    if (IsInplaceButton()) {
      // An in-place button keeps the frame within its own bounds, one pixel clear of the top and
      // bottom: at height 17, a bottom of 18 is cut to 16.
      focus.Top = std::max(focus.Top, 1);
      focus.Bottom = std::min(focus.Bottom, Height() - 1);
      focus.Left = std::max(focus.Left, 0);
      focus.Right = std::min(focus.Right, Width());
    }
    ACanvas->Brush()->SetColor(Color());
    ACanvas->Font()->SetColor(Font()->Color());
    ACanvas->DrawFocusRect(focus);
  }
}

void TcxRadioButton::Paint(bool AFocusOnly) {
  const TRect client(0, 0, Width(), Height());
  const bool native = IsNativeStyle();
  if (!AFocusOnly) {
    if (DrawsTransparent())
      cxPaintParentControlsUnder(this, FCanvas, client);
    else if (UsesParentBackground())
      cxDrawParentThemeBackground(this, FCanvas, client);
    // A native glyph is drawn over the filled background. Other styles draw the glyph first and
    // fill around it further down.
    if (native) FillBackground();
  }
  TcxCustomLookAndFeelPainterClass painter = ButtonPainter();
  const TSize size = painter->RadioButtonSize();
  // Centres the glyph vertically: a 13 pixel glyph in a height of 17 starts at 2.
  const int top = (Height() - size.cy) / 2;
  const int left = Alignment() == taRightJustify ? (native ? 0 : 1) : Width() - size.cx;
  FButtonRect = TRect(left, top, left + size.cx, top + size.cy);
  const TColor brush = !HasNonOpaqueBackground() ? Color() : (FLookAndFeel->SkinPainter() ? clNone : clDefault);
  painter->DrawRadioButton(FCanvas, left, top, cxRadioButtonStateToButtonState(FState), Checked(), Focused(), brush,
                           ComponentState().Contains(csDesigning));
  FCanvas->SaveClipRegion();
  TFinally restore{[&] { FCanvas->RestoreClipRegion(); }};
  // Keeps the fill and the caption below from painting over the finished glyph. The TFinally above
  // lifts the exclusion even if drawing throws.
  FCanvas->ExcludeClipRect(FButtonRect);
  if (!AFocusOnly && !native) FillBackground();
  DrawCaption(FCanvas, native);
}

void TcxRadioButton::CNDrawItem(TWMDrawItem& Message) {
  Message.Result = TRUE;
  if (ComponentState().Contains(csDestroying)) return;
  const DRAWITEMSTRUCT& item = *Message.DrawItemStruct;
  // The device context is only lent for this message, so the canvas lets go of it on the way out,
  // unless the button, and the canvas with it, was freed meanwhile.
  FControlCanvas->SetHandle(item.hDC);
  // Drawing may run a host's code that frees the button (a radio group's drawing hooks).
  TObjectWatch alive(this);
  TFinally unbind{[&] {
    if (alive) FControlCanvas->SetHandle(nullptr);
  }};
  // itemAction is a set of bits, so only a pure focus change takes the short path. Combined with
  // another action, it paints in full.
  Paint(item.itemAction == ODA_FOCUS);
}

void TcxRadioButton::CNMeasureItem(TWMMeasureItem& Message) {
  Message.MeasureItemStruct->itemWidth = static_cast<UINT>(Width());
  Message.MeasureItemStruct->itemHeight = static_cast<UINT>(Height());
  Message.Result = TRUE;
}

// Claims the background as erased, which avoids flicker, since Paint lays down the background
// itself.
void TcxRadioButton::WMEraseBkgnd(TMessage& Message) { Message.Result = 1; }

void TcxRadioButton::BMSetCheck(TMessage& Message) {
  DispatchInherited(TcxRadioButton::StaticClass(), &Message);
  // The system draws no check mark for an owner-drawn button, so the glyph must be repainted to
  // show the new state.
  InvalidateButton();
}

void TcxRadioButton::CMSysColorChange(TMessage& Message) {
  DispatchInherited(TcxRadioButton::StaticClass(), &Message);
  Invalidate();
}

void TcxRadioButton::WMWindowPosChanged(TMessage& Message) {
  DispatchInherited(TcxRadioButton::StaticClass(), &Message);
  // The parent's picture behind the button depends on where it stands, so even a plain move makes
  // the drawn background stale.
  if (HasNonOpaqueBackground() && !ComponentState().Contains(csDestroying)) Invalidate();
}

BEGIN_CLASS(TcxRadioButton, TRadioButton, (ConstructWith<TcxRadioButton, TComponent>))
  b.Message<&TcxRadioButton::CNDrawItem>(CN_DRAWITEM);
  b.Message<&TcxRadioButton::CNMeasureItem>(CN_MEASUREITEM);
  b.Message<&TcxRadioButton::CNKeyDown>(CN_KEYDOWN);
  // Keys pressed with Alt arrive as this separate message and share the handler, so menu shortcuts
  // with Alt work too.
  b.Message<&TcxRadioButton::CNKeyDown>(CN_SYSKEYDOWN);
  b.Message<&TcxRadioButton::WMEraseBkgnd>(WM_ERASEBKGND);
  b.Message<&TcxRadioButton::WMContextMenu>(WM_CONTEXTMENU);
  b.Message<&TcxRadioButton::BMSetCheck>(BM_SETCHECK);
  b.Message<&TcxRadioButton::CMEnabledChanged>(CM_ENABLEDCHANGED);
  b.Message<&TcxRadioButton::CMMouseEnter>(CM_MOUSEENTER);
  b.Message<&TcxRadioButton::CMMouseLeave>(CM_MOUSELEAVE);
  b.Message<&TcxRadioButton::CMSysColorChange>(CM_SYSCOLORCHANGE);
  b.Message<&TcxRadioButton::WMWindowPosChanged>(WM_WINDOWPOSCHANGED);
  b.Prop(L"LookAndFeel", &TcxRadioButton::LookAndFeel, &TcxRadioButton::SetLookAndFeel);
  // A declared default describes the initial value and does not set it. This one must match
  // FTransparent's initialiser, and the one for ParentBackground must match the constructor's
  // call.
  DefaultValue(b.Prop(L"Transparent", &TcxRadioButton::Transparent, &TcxRadioButton::SetTransparent), false);
  DefaultValue(b.Publish(L"ParentBackground"), true);
  // Replaces the platform's PopupMenu: a stored menu reaches the button's own
  // reference, which may also be a library popup menu.
  b.Prop(L"PopupMenu", &TcxRadioButton::PopupMenuComponent, &TcxRadioButton::SetPopupMenuComponent);
END_CLASS
