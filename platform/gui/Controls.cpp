// TControl: bounds, alignment requests, appearance, text, mouse messages,
// actions; the module's state, cursors and the published property tables.
#include "platform/gui/Controls.h"

#include "platform/core/Filer.h"
#include "platform/core/Lists.h"
#include "platform/core/SysUtils.h"
#include "platform/gui/ActnList.h"
#include "platform/gui/ControlsInternal.h"
#include "platform/gui/Menus.h"
#include "platform/gui/SystemLoops.h"

#include <cstdlib>

using namespace controlsdetail;

namespace controlsdetail {

// The capture target, the control under the mouse and the names of registered window classes live
// in this one object. As a function-local static it is built at the first call, so code running
// during static initialization can use it too. ControlsFinalize empties these fields again.
ModuleState& State() {
  static ModuleState state;
  return state;
}

// Turns the MK_ flags of a mouse message into a shift state. The flags carry no bit for Alt, so
// that key is asked from GetKeyState, whose result is negative while the key is down. For example,
// MK_SHIFT | MK_LBUTTON with Alt held gives ssShift, ssLeft and ssAlt.
TShiftState KeysToShiftState(WPARAM keys) {
  TShiftState s;
  if (keys & MK_SHIFT) s += ssShift;
  if (keys & MK_CONTROL) s += ssCtrl;
  if (keys & MK_LBUTTON) s += ssLeft;
  if (keys & MK_RBUTTON) s += ssRight;
  if (keys & MK_MBUTTON) s += ssMiddle;
  if (GetKeyState(VK_MENU) < 0) s += ssAlt;
  return s;
}

// Drops the module's pointers to a control that is going away, so that GetCaptureControl and
// MouseControl cannot return a dead object. It needs the control's parent, so the destructor calls
// it before SetParent(nullptr).
void ControlDestroying(TControl* control) {
  ModuleState& st = State();
  if (st.captureControl == control) {
    st.captureControl = nullptr;
    // A windowless control captures through its parent's window. The system capture is released
    // just when that window still holds it, so a capture taken by another window since then is
    // left alone.
    if (control->Parent() && control->Parent()->HandleAllocated() &&
        GetCapture() == control->Parent()->WindowHandle())
      ReleaseCapture();
  }
  if (st.mouseControl == control) st.mouseControl = nullptr;
}

// Shared by the methods that need a parent to work out a position or a device context. It does not
// return, so callers may use the parent directly after their test.
void RaiseParentRequired(TControl* control) {
  throw EInvalidOperation(Format(L"Control '%s' has no parent window", {control->Name()}));
}

}  // namespace controlsdetail

// Callbacks and drag settings through which other modules plug into the controls. A hook may be
// unset, so the callers here test it before calling; DragImmediate and DragThreshold are plain
// values passed on to BeginDrag.
TControlsHooks& ControlsHooks() {
  static TControlsHooks hooks;
  return hooks;
}

// ---------------------------------------------------------------------------
// Cursors
// ---------------------------------------------------------------------------

namespace {

// The one table behind both directions of the name conversion. A cursor missing here is still
// usable, but is written and read as a number.
const TIdentMapEntry kCursorNames[] = {
    {crDefault, L"crDefault"},   {crArrow, L"crArrow"},       {crCross, L"crCross"},
    {crIBeam, L"crIBeam"},       {crSizeNESW, L"crSizeNESW"}, {crSizeNS, L"crSizeNS"},
    {crSizeNWSE, L"crSizeNWSE"}, {crSizeWE, L"crSizeWE"},     {crUpArrow, L"crUpArrow"},
    {crHourGlass, L"crHourGlass"}, {crDrag, L"crDrag"},       {crNoDrop, L"crNoDrop"},
    {crHSplit, L"crHSplit"},     {crVSplit, L"crVSplit"},     {crMultiDrag, L"crMultiDrag"},
    {crSQLWait, L"crSQLWait"},   {crNo, L"crNo"},             {crAppStart, L"crAppStart"},
    {crHelp, L"crHelp"},         {crHandPoint, L"crHandPoint"}, {crSizeAll, L"crSizeAll"},
    {crSize, L"crSize"},         {crNone, L"crNone"},
};

}  // namespace

// Describes cursors as integers in the signed 16-bit range. The address is the same on each call,
// which matters because the published cursor properties and the RegisterIntegerConsts call in
// ControlsInitialize both refer to the type through this pointer.
const TTypeInfo* CursorTypeInfo() {
  static const TTypeInfo info = [] {
    TTypeInfo t;
    t.Kind = tkInteger;
    t.Name = L"TCursor";
    t.MinValue = -32768;
    t.MaxValue = 32767;
    return t;
  }();
  return &info;
}

bool CursorToIdent(int cursor, String& ident) { return IntToIdent(cursor, ident, kCursorNames); }
bool IdentToCursor(const String& ident, int& cursor) { return IdentToInt(ident, cursor, kCursorNames); }

// Gives the constant's name when the table has one, else the decimal number. StringToCursor reads
// both forms, so a value survives the round trip either way.
String CursorToString(TCursor cursor) {
  String s;
  if (CursorToIdent(cursor, s)) return s;
  return IntToStr(cursor);
}

// Names are tried first and the rest is left to StrToInt, so text that is neither a known name nor
// a number fails there.
TCursor StringToCursor(const String& text) {
  int v = 0;
  if (IdentToCursor(text, v)) return static_cast<TCursor>(v);
  return static_cast<TCursor>(StrToInt(text));
}

// ---------------------------------------------------------------------------
// TSizeConstraints
// ---------------------------------------------------------------------------

TSizeConstraints::TSizeConstraints(TControl* control) : control_(control) {}

// The four limits are copied straight into the fields rather than through the setters. The setters
// would adjust minimum and maximum against each other halfway through and report a change for
// each; this way the owner resizes once, with the complete set.
void TSizeConstraints::Assign(TPersistent* source) {
  if (auto* s = dynamic_cast<TSizeConstraints*>(source)) {
    minHeight_ = s->minHeight_;
    maxHeight_ = s->maxHeight_;
    minWidth_ = s->minWidth_;
    maxWidth_ = s->maxWidth_;
    Change();
    return;
  }
  TPersistent::Assign(source);
}

// Zero means no limit. Setting a maximum below the minimum pulls the minimum down with it, so the
// last value set wins: with a minimum of 100, SetMaxHeight(60) leaves both at 60. SetMaxHeight(0)
// lifts the limit and leaves the minimum as it is.
void TSizeConstraints::SetMaxHeight(int value) {
  if (value == maxHeight_) return;
  maxHeight_ = value;
  if (value > 0 && value < minHeight_) minHeight_ = value;
  Change();
}

void TSizeConstraints::SetMaxWidth(int value) {
  if (value == maxWidth_) return;
  maxWidth_ = value;
  if (value > 0 && value < minWidth_) minWidth_ = value;
  Change();
}

// The mirror of SetMaxHeight: a minimum above an existing maximum pushes the maximum up. With a
// maximum of 60, SetMinHeight(80) leaves both at 80; with a maximum of 0 there is nothing to push.
void TSizeConstraints::SetMinHeight(int value) {
  if (value == minHeight_) return;
  minHeight_ = value;
  if (maxHeight_ > 0 && value > maxHeight_) maxHeight_ = value;
  Change();
}

void TSizeConstraints::SetMinWidth(int value) {
  if (value == minWidth_) return;
  minWidth_ = value;
  if (maxWidth_ > 0 && value > maxWidth_) maxWidth_ = value;
  Change();
}

// For a control's own constraints this reaches TControl::DoConstraintsChange, which sets the
// current bounds again so that the new limits take effect at once.
void TSizeConstraints::Change() {
  if (OnChange) OnChange(this);
}

BEGIN_CLASS(TSizeConstraints, TPersistent, nullptr)
  DefaultValue(b.Prop(L"MaxHeight", &TSizeConstraints::MaxHeight, &TSizeConstraints::SetMaxHeight), 0);
  DefaultValue(b.Prop(L"MaxWidth", &TSizeConstraints::MaxWidth, &TSizeConstraints::SetMaxWidth), 0);
  DefaultValue(b.Prop(L"MinHeight", &TSizeConstraints::MinHeight, &TSizeConstraints::SetMinHeight), 0);
  DefaultValue(b.Prop(L"MinWidth", &TSizeConstraints::MinWidth, &TSizeConstraints::SetMinWidth), 0);
END_CLASS

// ---------------------------------------------------------------------------
// TControl: life
// ---------------------------------------------------------------------------

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {
  // Messages sent with Perform go through this replaceable procedure, so outside code can put
  // itself in front of WndProc by assigning WindowProc and calling the old value.
  WindowProc = TWndMethod::Bind<&TControl::WndProc>(this);
  // Defaults for a plain control: it captures the mouse while the left button is down, produces
  // clicks and double clicks, and takes its caption from its name. Descendants add to or remove
  // from this set.
  controlStyle_ = {csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  font_ = Make<TFont>();
  // Changes made inside the font object are reported too, not just those made by SetFont.
  // FontChanged relies on this to notice that the control no longer shares its parent's font.
  font_->OnChange = TNotifyEvent::Bind<&TControl::FontChanged>(this);
  constraints_ = Make<TSizeConstraints>(this);
  constraints_->OnChange = TNotifyEvent::Bind<&TControl::DoConstraintsChange>(this);
}

// A running drag is cancelled here rather than in the destructor, while the descendant parts of
// the object still exist and virtual calls still reach them.
void TControl::BeforeDestruction() {
  TComponent::BeforeDestruction();
  if (Dragging()) CancelDrag();
}

// The order matters. The hook, the drag code and ControlDestroying let go of the control while it
// still has its parent; then it leaves the parent; its link, constraints and font go last, since
// leaving the parent may still use them.
TControl::~TControl() {
  if (ControlsHooks().ControlDestroyed) ControlsHooks().ControlDestroyed(this);
  DragControlDestroying(this);
  ControlDestroying(this);
  SetParent(nullptr);
  FreeAndNil(actionLink_);
  TObject::Free(constraints_);
  TObject::Free(font_);
}

// ---------------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------------

LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam) {
  TMessage m{Msg, WParam, LParam, 0};
  // An unassigned WindowProc falls back to WndProc, so clearing it does not cut the control off
  // from its messages.
  if (WindowProc.Assigned())
    WindowProc(m);
  else
    WndProc(m);
  // The result starts at 0 and stays so unless a handler sets it; callers such as CMMouseWheel
  // read 0 as not handled.
  return m.Result;
}

// First stop of a message before the handler table. Keys are offered to the top-level parent,
// mouse messages are adjusted or turned into a drag, and what remains goes to Dispatch, which
// finds the handler registered with b.Message.
void TControl::WndProc(TMessage& Message) {
  if (Message.Msg >= WM_KEYFIRST && Message.Msg <= WM_KEYLAST) {
    if (TWinControl* root = TopLevelParent(); root && root != this && root->WantChildKey(this, Message))
      return;
  } else if (Message.Msg >= WM_MOUSEFIRST && Message.Msg <= WM_MOUSELAST) {
    if (!controlStyle_.Contains(csDoubleClicks)) {
      switch (Message.Msg) {
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDBLCLK:
          // The distance between double click and button down is the same 2 for the left, right
          // and middle button, so one subtraction serves the three: 0x206 (WM_RBUTTONDBLCLK)
          // becomes 0x204 (WM_RBUTTONDOWN). The handlers then see a second plain press.
          Message.Msg -= WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
          break;
      }
    }
    switch (Message.Msg) {
      case WM_MOUSEMOVE:
        if (ControlsHooks().HintMouseMessage) ControlsHooks().HintMouseMessage(this, Message);
        break;
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
        // With automatic dragging the press starts a drag and is not dispatched, so WMLButtonDown
        // does not run: no capture, no csClicked and no OnMouseDown for it. In the designer the
        // press goes on as usual.
        if (dragMode_ == dmAutomatic && !ComponentState().Contains(csDesigning)) {
          BeginDrag(ControlsHooks().DragImmediate, ControlsHooks().DragThreshold);
          return;
        }
        // Remembers that a press was seen without its release. WMCancelMode uses it to decide
        // whether a release has to be made up.
        controlState_ += csLButtonDown;
        break;
      case WM_LBUTTONUP:
        controlState_ -= csLButtonDown;
        break;
    }
  }
  Dispatch(&Message);
}

// Where the text messages of a windowless control end when no handler took them: text_ plays the
// part of a window's text. GetTextLen, GetTextBuf and SetTextBuf come here by way of Perform.
void TControl::DefaultHandler(void* Message) {
  TMessage& m = *static_cast<TMessage*>(Message);
  switch (m.Msg) {
    case WM_GETTEXT:
      m.Result = AnswerGetText(text_, m.WParam, m.LParam);
      break;
    case WM_GETTEXTLENGTH:
      m.Result = static_cast<LRESULT>(text_.size());
      break;
    case WM_SETTEXT: {
      const auto* p = reinterpret_cast<const Char*>(m.LParam);
      // A null pointer sets the empty text.
      text_ = p ? String(p) : String();
      m.Result = 1;
      break;
    }
  }
}

// ---------------------------------------------------------------------------
// Parent and stream
// ---------------------------------------------------------------------------

void TControl::SetParent(TWinControl* AParent) {
  if (parent_ == AParent) return;
  // Walks up from the new parent before anything is changed, so a refused parent leaves the
  // control where it was. It catches the control itself as well as a descendant several levels
  // down.
  for (TControl* p = AParent; p; p = p->parent_)
    if (p == this) throw EInvalidOperation(L"A control cannot have itself as its parent");
  if (parent_) {
    // Leaving a parent that holds the focus runs exit handlers, which may free the control.
    TObjectWatch alive(this);
    parent_->RemoveControl(this);
    if (!alive) return;
  }
  if (AParent) {
    // A parent on the screen makes the control's window and shows it, and the
    // window's first messages (its size, its frame's paint) may free it.
    TObjectWatch alive(this);
    AParent->InsertControl(this);
    if (!alive) return;
    // The distances to the new parent's edges are the base for later anchoring, so they are taken
    // again after the insertion.
    UpdateAnchorRules();
  }
}

bool TControl::HasParent() { return true; }

TComponent* TControl::GetParentComponent() { return parent_; }

// A component that is not a windowed control is ignored, and the control keeps the parent it has.
void TControl::SetParentComponent(TComponent* value) {
  if (auto* w = dynamic_cast<TWinControl*>(value)) SetParent(w);
}

// Reads the control from a stream. The parent is set first, so that the properties are read by a
// control that already has its place; csReadingState marks the time in between and is removed on
// an exception too.
void TControl::ReadState(TReader* reader) {
  controlState_ += csReadingState;
  if (auto* p = dynamic_cast<TWinControl*>(reader->Parent())) SetParent(p);
  try {
    TComponent::ReadState(reader);
  } catch (...) {
    controlState_ -= csReadingState;
    throw;
  }
  controlState_ -= csReadingState;
  // SetParentColor, SetParentFont and the like do not ask the parent while csReading is set, so
  // that is made up for here. The handlers return at once when their Parent flag is off, so a
  // colour or font the stream set explicitly is kept.
  if (parent_) {
    Perform(CM_PARENTCOLORCHANGED, 0, 0);
    Perform(CM_PARENTFONTCHANGED, 0, 0);
    Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
    Perform(CM_PARENTBIDIMODECHANGED, 0, 0);
    Perform(CM_SYSFONTCHANGED, 0, 0);
    if (auto* w = dynamic_cast<TWinControl*>(this)) {
      w->Perform(CM_PARENTCTL3DCHANGED, 0, 0);
      w->UpdateControlState();
    }
  }
}

// The four values are still read as integers and dropped. Leaving them on the stream would make
// the reader take them for what follows.
void TControl::DefineProperties(TFiler* filer) {
  TComponent::DefineProperties(filer);
  // The designer keeps a control's last explicit bounds beside its aligned
  // ones; they mean nothing at run time and are never written back.
  for (const Char* name : {L"ExplicitLeft", L"ExplicitTop", L"ExplicitWidth", L"ExplicitHeight"})
    filer->DefineProperty(name, [](TReader* r) { r->ReadInteger(); }, nullptr, false);
}

// ActionChange gets CheckDefaults true, so properties the stream gave a value of their own win
// over the action's. UpdateAnchorRules does nothing while csLoading is set, so the rules are taken
// here from the final bounds.
void TControl::Loaded() {
  TComponent::Loaded();
  if (TBasicAction* a = Action()) ActionChange(a, true);
  UpdateAnchorRules();
}

// The menu and the action are owned elsewhere and may be freed first. SetPopupMenu and SetAction
// ask for this notice through FreeNotification; without the reset the control would keep a
// dangling pointer.
void TControl::Notification(TComponent* AComponent, TOperation operation) {
  TComponent::Notification(AComponent, operation);
  if (operation != opRemove) return;
  if (AComponent == popupMenu_)
    SetPopupMenu(nullptr);
  else if (actionLink_ && AComponent == actionLink_->Action())
    SetAction(nullptr);
}

// ---------------------------------------------------------------------------
// Bounds
// ---------------------------------------------------------------------------

void TControl::SetLeft(int value) { SetBounds(value, top_, width_, height_); }
void TControl::SetTop(int value) { SetBounds(left_, value, width_, height_); }
void TControl::SetWidth(int value) { SetBounds(left_, top_, value, height_); }
void TControl::SetHeight(int value) { SetBounds(left_, top_, width_, value); }

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  // The size's handlers and the parent's realignment (its children's
  // OnResize) may free this control.
  TObjectWatch self(this);
  // False means that a handler refused the size or freed the control. Both cases end here without
  // touching a member.
  if (!CheckNewSize(AWidth, AHeight)) return;
  if (ALeft == left_ && ATop == top_ && AWidth == width_ && AHeight == height_) return;
  // Invalidates the old place, so it has to come before the fields change; Invalidate below does
  // the same for the new place. The false asks for the background to be erased, as the control may
  // no longer cover it.
  InvalidateControl(visible_, false);
  left_ = ALeft;
  top_ = ATop;
  width_ = AWidth;
  height_ = AHeight;
  // Bounds set from outside become the new base for anchoring. While anchorMove_ is set the call
  // does nothing, so the base stays as it was.
  UpdateAnchorRules();
  Invalidate();
  // A windowless control gets no such message from the system, so it is sent by hand for the
  // handlers that follow moves and size changes.
  Perform(WM_WINDOWPOSCHANGED, 0, 0);
  if (!self.Alive()) return;
  RequestAlign();
  // OnResize comes last, after the parent has realigned, and is left out while the control loads.
  // Nothing of the control is used after it.
  if (self.Alive() && !ComponentState().Contains(csLoading)) Resize();
}

// Right and bottom are scaled rather than width and height, so that controls
// that touched stay touching whatever the rounding.
void TControl::ChangeScale(int M, int D, bool AIncludesFont) {
  // An equal ratio changes nothing, and zero or negative factors are refused rather than passed on
  // to MulDiv.
  if (M == D || D <= 0 || M <= 0) return;
  // Example with M = 4 and D = 3: left 1 and width 1 give left 1 and right 3 (from 2.67), so a
  // width of 2. A neighbour that started at 2 moves to 3 and still touches; scaling the width
  // alone would give 1 and leave a gap.
  const int l = MulDiv(left_, M, D), t = MulDiv(top_, M, D);
  const int r = MulDiv(left_ + width_, M, D), b = MulDiv(top_ + height_, M, D);
  // OnResize may free the control.
  TObjectWatch self(this);
  SetBounds(l, t, r - l, b - t);
  if (!self) return;
  // A font taken from the parent is left to the parent to scale. Changing it here would scale it
  // twice or cut the tie, since FontChanged clears parentFont_.
  if (AIncludesFont && !ParentFont()) font_->SetSize(MulDiv(font_->Size(), M, D));
}

// False too when a handler freed the control.
bool TControl::CheckNewSize(int& NewWidth, int& NewHeight) {
  TObjectWatch self(this);
  // The work is done on copies, so the caller's values stay untouched when the size is refused.
  int w = NewWidth, h = NewHeight;
  if (!CanResize(w, h) || !self.Alive()) return false;
  DoConstrainedResize(w, h);
  if (!self.Alive()) return false;
  // Asks for a size that fits the content. A control aligned to the client area takes the size its
  // parent gives it and is skipped.
  if (autoSize_ && align_ != alClient) {
    int w2 = w, h2 = h;
    const bool can = CanAutoSize(w2, h2);
    if (!self.Alive()) return false;
    if (can) {
      // Alignment owns one direction: a control aligned to the top gets its width from the parent,
      // so just the height may follow the content, while one aligned left or right gets just its
      // width. With alNone both follow; with alCustom neither does.
      if (align_ == alNone || align_ == alLeft || align_ == alRight) w = w2;
      if (align_ == alNone || align_ == alTop || align_ == alBottom) h = h2;
      // The size found by CanAutoSize has not been seen by OnCanResize or the constraints yet, so
      // both are asked again; the limits have the last word.
      if (!CanResize(w, h) || !self.Alive()) return false;
      DoConstrainedResize(w, h);
      if (!self.Alive()) return false;
    }
  }
  NewWidth = w;
  NewHeight = h;
  return true;
}

// The handler may change the sizes as well as refuse them. Without a handler the size is accepted
// unchanged.
bool TControl::CanResize(int& NewWidth, int& NewHeight) {
  bool result = true;
  if (OnCanResize) OnCanResize(this, NewWidth, NewHeight, result);
  return result;
}

// Accepts the size as it is; descendants that can measure their content change the two values.
bool TControl::CanAutoSize(int&, int&) { return true; }

void TControl::ConstrainedResize(int& MinWidth, int& MinHeight, int& MaxWidth, int& MaxHeight) {
  if (OnConstrainedResize) OnConstrainedResize(this, MinWidth, MinHeight, MaxWidth, MaxHeight);
}

// The limits are copied first, so OnConstrainedResize can change them for this one resize without
// altering constraints_. Zero means no limit. With limits 50 and 200, a width of 300 becomes 200
// and 20 becomes 50.
void TControl::DoConstrainedResize(int& NewWidth, int& NewHeight) {
  int minW = constraints_->MinWidth(), minH = constraints_->MinHeight();
  int maxW = constraints_->MaxWidth(), maxH = constraints_->MaxHeight();
  ConstrainedResize(minW, minH, maxW, maxH);
  // The maximum is tested first, so when a handler returns a minimum above the maximum, an
  // oversized control is cut to the maximum and not raised again.
  if (maxW > 0 && NewWidth > maxW)
    NewWidth = maxW;
  else if (minW > 0 && NewWidth < minW)
    NewWidth = minW;
  if (maxH > 0 && NewHeight > maxH)
    NewHeight = maxH;
  else if (minH > 0 && NewHeight < minH)
    NewHeight = minH;
}

void TControl::Resize() {
  if (OnResize) OnResize(this);
}

TRect TControl::ClientRect() { return {0, 0, width_, height_}; }

// The part of the control outside its client area is added back. With a width of 200 of which 190
// is client area, a requested client width of 300 gives 300 + 10 = 310.
void TControl::SetClientSize(TPoint value) {
  const TRect client = ClientRect();
  SetBounds(left_, top_, width_ - client.Right + value.X, height_ - client.Bottom + value.Y);
}

// Goes up through the parents' origins to the screen and adds the control's own offset. A control
// without a parent has no place on the screen, so it raises an error; ClientToScreen and
// ScreenToClient share that condition.
TPoint TControl::ClientOrigin() {
  if (!parent_) RaiseParentRequired(this);
  TPoint p = parent_->ClientOrigin();
  return {p.X + left_, p.Y + top_};
}

TPoint TControl::ClientToScreen(TPoint p) {
  const TPoint o = ClientOrigin();
  return {p.X + o.X, p.Y + o.Y};
}

TPoint TControl::ScreenToClient(TPoint p) {
  const TPoint o = ClientOrigin();
  return {p.X - o.X, p.Y - o.Y};
}

// Adds up the offsets from the control to the given ancestor, the direct parent by default. The
// positions come from the fields, so no window is needed. Reaching the top without meeting the
// ancestor raises an error.
TPoint TControl::ClientToParent(TPoint p, TWinControl* AParent) {
  if (!AParent) AParent = parent_;
  if (!AParent) RaiseParentRequired(this);
  const TControl* c = this;
  while (c && c != AParent) {
    p.X += c->left_;
    p.Y += c->top_;
    c = c->parent_;
  }
  if (!c) throw EInvalidOperation(Format(L"Parent given is not a parent of '%s'", {Name()}));
  return p;
}

// The inverse of ClientToParent, found by mapping the control's origin and subtracting it; the
// same errors apply.
TPoint TControl::ParentToClient(TPoint p, TWinControl* AParent) {
  const TPoint origin = ClientToParent({0, 0}, AParent);
  return {p.X - origin.X, p.Y - origin.Y};
}

// ---------------------------------------------------------------------------
// Alignment
// ---------------------------------------------------------------------------

namespace {
// The anchors that match an alignment: the edges the control sticks to. An alTop control, for
// instance, follows the left, top and right edges. alNone and alCustom get the default left and
// top.
TAnchors AnchorAlign(TAlign a) {
  switch (a) {
    case alTop: return {akLeft, akTop, akRight};
    case alBottom: return {akLeft, akRight, akBottom};
    case alLeft: return {akLeft, akTop, akBottom};
    case alRight: return {akRight, akTop, akBottom};
    case alClient: return {akLeft, akTop, akRight, akBottom};
    default: return {akLeft, akTop};
  }
}
}  // namespace

void TControl::SetAlign(TAlign value) {
  if (align_ != value) {
    const TAlign old = align_;
    align_ = value;
    // A new alignment replaces anchors set earlier, so anchors meant to differ have to be set
    // after the alignment.
    anchors_ = AnchorAlign(value);
    // Changing between a horizontal bar and a vertical one swaps width and height, so the bar
    // keeps its thickness: 100 by 20 at the top becomes 20 by 100 at the left. Top to bottom keeps
    // the size, as do changes from or to alNone and alClient. While loading, the streamed sizes
    // stand.
    if (!ComponentState().Contains(csLoading) && value != alCustom && old != alCustom) {
      const bool oldVertical = old == alTop || old == alBottom;
      const bool newHorizontal = value == alLeft || value == alRight;
      if (oldVertical == newHorizontal && old != alNone && old != alClient && value != alNone &&
          value != alClient)
        SetBounds(left_, top_, height_, width_);   // turned by 90 degrees
      else
        AdjustSize();
    }
  }
  // Asked for even when the value did not change, so setting the same alignment again makes the
  // parent lay the control out anew.
  RequestAlign();
}

void TControl::SetAnchors(TAnchors value) {
  if (anchors_ == value) return;
  anchors_ = value;
  UpdateAnchorRules();
}

void TControl::SetAutoSize(bool value) {
  if (autoSize_ == value) return;
  autoSize_ = value;
  if (value) AdjustSize();
}

void TControl::RequestAlign() {
  if (parent_) parent_->AlignControl(this);
}

// Sets the bounds the control already has. That looks idle, but SetBounds runs CheckNewSize first,
// which applies auto-sizing and the constraints and may come out with another size.
void TControl::AdjustSize() {
  if (!ComponentState().Contains(csLoading)) SetBounds(left_, top_, width_, height_);
}

// Stores what is needed to place the control when its parent changes size: one number for each
// direction and the parent's size at that time. It does nothing while loading or while anchorMove_
// is set.
void TControl::UpdateAnchorRules() {
  if (anchorMove_ || ComponentState().Contains(csLoading)) return;
  const TAnchors a = anchors_;
  // Left and top alone mean that the control does not move with its parent, so no parent size is
  // kept and zero marks the case.
  if (a == TAnchors{akLeft, akTop}) {
    originalParentSize_ = {0, 0};
    return;
  }
  // Which number is kept depends on the anchors. For left 10 and width 50: both sides anchored
  // keep the width, 50; right alone keeps the left edge, 10; without a right anchor the centre is
  // kept, 10 + 25 = 35. The vertical direction works the same way.
  if (a.Contains(akRight))
    anchorRules_.X = a.Contains(akLeft) ? width_ : left_;
  else
    anchorRules_.X = left_ + width_ / 2;
  if (a.Contains(akBottom))
    anchorRules_.Y = a.Contains(akTop) ? height_ : top_;
  else
    anchorRules_.Y = top_ + height_ / 2;
  if (parent_) {
    const TRect r = parent_->ClientRect();
    originalParentSize_ = {r.Right, r.Bottom};
  }
}

void TControl::DoConstraintsChange(TObject*) { AdjustSize(); }

// ---------------------------------------------------------------------------
// Visibility and state
// ---------------------------------------------------------------------------

void TControl::SetVisible(bool value) {
  if (visible_ == value) return;
  // Runs before visible_ changes, so a descendant that throws here stops the change with the
  // control still in its old state.
  VisibleChanging();
  visible_ = value;
  // Showing a form activates it, and its activation handlers may free it.
  if (!CallUserCode({this}, [&] { Perform(CM_VISIBLECHANGED, value, 0); })) return;
  RequestAlign();
}

void TControl::Show() {
  // A page control brings the page to the front, and its OnShow may free it.
  if (parent_ && !CallUserCode({this}, [&] { parent_->ShowControl(this); })) return;
  // The parent was told first, so that a container showing one child at a time has brought this
  // one forward by now.
  SetVisible(true);
}

void TControl::Hide() { SetVisible(false); }

void TControl::SetEnabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  Perform(CM_ENABLEDCHANGED, 0, 0);
}

// Moves the control within its parent's list of controls; the end of the list is the top. A
// control without a parent, or one not in that list, is left as it is.
void TControl::SetZOrder(bool TopMost) {
  if (!parent_) return;
  auto& list = parent_->controls_;
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  list.erase(it);
  if (TopMost)
    list.push_back(this);
  else
    list.insert(list.begin(), this);
  // The true skips erasing the background: nothing is uncovered by a change of order, it is just
  // drawn again.
  InvalidateControl(visible_, true);
}

// ---------------------------------------------------------------------------
// Text
// ---------------------------------------------------------------------------

LRESULT AnswerGetText(const String& text, WPARAM size, LPARAM buffer) {
  auto* out = reinterpret_cast<Char*>(buffer);
  // With size 0 there is no room even for the terminator, so nothing is written.
  if (size == 0 || !out) return 0;
  // The buffer's size is a full WPARAM: on 64 bits it may exceed the int range.
  size_t count = std::min<size_t>(text.size(), size - 1);
  // Never hand out half a surrogate pair.
  if (count > 0 && count < text.size() && IsHighSurrogate(text[count - 1])) --count;
  // Copies what fits and ends it with a zero that is not counted in the result. A text of 5
  // characters and a size of 4 give 3 characters, the zero, and the answer 3.
  std::copy_n(text.data(), count, out);
  out[count] = 0;
  return static_cast<LRESULT>(count);
}

int TControl::GetTextLen() { return static_cast<int>(Perform(WM_GETTEXTLENGTH, 0, 0)); }

int TControl::GetTextBuf(Char* Buffer, int BufSize) {
  return static_cast<int>(Perform(WM_GETTEXT, static_cast<WPARAM>(BufSize), reinterpret_cast<LPARAM>(Buffer)));
}

// Asks for the length and then the characters, both as messages, so controls that keep their text
// elsewhere, such as in a window, answer for themselves.
String TControl::Text() {
  const int len = GetTextLen();
  if (len <= 0) return String();
  // One character more than the length, as WM_GETTEXT counts the terminator in the buffer size.
  String s(static_cast<size_t>(len) + 1, L'\0');
  const int n = GetTextBuf(s.data(), len + 1);
  // The text may come back shorter than announced, so the string is cut to what was really copied
  // and the extra terminator goes with it.
  s.resize(static_cast<size_t>(std::max(0, std::min(n, len))));
  return s;
}

void TControl::SetTextBuf(const Char* Buffer) {
  // The text set runs the control's change handlers, which may free it.
  TObjectWatch guard(this);
  Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Buffer));
  if (guard.Alive()) Perform(CM_TEXTCHANGED, 0, 0);
}

// Setting the text it already has sends no message, so CM_TEXTCHANGED and the handlers behind it
// do not run. The text is passed as a zero-terminated pointer, so an embedded zero ends it.
void TControl::SetText(const String& value) {
  if (Text() != value) SetTextBuf(value.c_str());
}

// ---------------------------------------------------------------------------
// Appearance
// ---------------------------------------------------------------------------

void TControl::SetFont(TFont* value) { font_->Assign(value); }

// A font changed by whatever route is taken as the control's own. CMParentFontChanged copies the
// parent's font through here as well and therefore has to set the flag again afterwards.
void TControl::FontChanged(TObject*) {
  parentFont_ = false;
  Perform(CM_FONTCHANGED, 0, 0);
}

// Turning the flag on fetches the parent's font through CMParentFontChanged; turning it off keeps
// the present font, as that handler then returns at once. While reading, the fetch is left to
// ReadState. The other SetParent... methods below follow the same pattern.
void TControl::SetParentFont(bool value) {
  if (parentFont_ == value) return;
  parentFont_ = value;
  if (parent_ && !ComponentState().Contains(csReading)) Perform(CM_PARENTFONTCHANGED, 0, 0);
}

// An explicit colour ends the following of the parent, and the flag is cleared before the message
// so that handlers already see it. SetCtl3D, SetBiDiMode and SetShowHint do the same with their
// flags.
void TControl::SetColor(TColor value) {
  if (color_ == value) return;
  color_ = value;
  parentColor_ = false;
  Perform(CM_COLORCHANGED, 0, 0);
}

void TControl::SetParentColor(bool value) {
  if (parentColor_ == value) return;
  parentColor_ = value;
  if (parent_ && !ComponentState().Contains(csReading)) Perform(CM_PARENTCOLORCHANGED, 0, 0);
}

void TControl::SetCtl3D(bool value) {
  if (ctl3D_ == value) return;
  ctl3D_ = value;
  parentCtl3D_ = false;
  Perform(CM_CTL3DCHANGED, 0, 0);
}

void TControl::SetParentCtl3D(bool value) {
  if (parentCtl3D_ == value) return;
  parentCtl3D_ = value;
  if (parent_ && !ComponentState().Contains(csReading)) Perform(CM_PARENTCTL3DCHANGED, 0, 0);
}

void TControl::SetCursor(TCursor value) {
  if (cursor_ == value) return;
  cursor_ = value;
  Perform(CM_CURSORCHANGED, 0, 0);
}

void TControl::SetBiDiMode(TBiDiMode value) {
  if (biDiMode_ == value) return;
  biDiMode_ = value;
  parentBiDiMode_ = false;
  Perform(CM_BIDIMODECHANGED, 0, 0);
}

void TControl::SetParentBiDiMode(bool value) {
  if (parentBiDiMode_ == value) return;
  parentBiDiMode_ = value;
  if (parent_ && !ComponentState().Contains(csReading)) Perform(CM_PARENTBIDIMODECHANGED, 0, 0);
}

void TControl::SetShowHint(bool value) {
  if (showHint_ == value) return;
  showHint_ = value;
  parentShowHint_ = false;
  Perform(CM_SHOWHINTCHANGED, 0, 0);
}

void TControl::SetParentShowHint(bool value) {
  if (parentShowHint_ == value) return;
  parentShowHint_ = value;
  if (parent_ && !ComponentState().Contains(csReading)) Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
}

// With a nonzero WParam the new font comes in LParam; otherwise the parent is asked.
// CMParentColorChanged and CMParentCtl3DChanged read their messages the same way.
void TControl::CMParentFontChanged(TMessage& Message) {
  if (!parentFont_) return;
  // The new font may lay the control out anew: an OnResize may free it.
  TObjectWatch alive(this);
  if (Message.WParam != 0)
    SetFont(reinterpret_cast<TFont*>(Message.LParam));
  else if (parent_)
    SetFont(parent_->Font());
  // SetFont goes through FontChanged, which clears the flag. Without setting it again the control
  // would follow its parent once and then stop.
  if (alive) parentFont_ = true;
}

void TControl::CMParentColorChanged(TMessage& Message) {
  if (!parentColor_) return;
  TObjectWatch alive(this);
  if (Message.WParam != 0)
    SetColor(static_cast<TColor>(Message.LParam));
  else if (parent_)
    SetColor(parent_->Color());
  // SetColor has cleared the flag if the colour differed; it is set again so the control goes on
  // following.
  if (alive) parentColor_ = true;
}

// This message is answered from the parent alone, so without a parent there is nothing to take
// over. The flag is restored because SetShowHint clears it.
void TControl::CMParentShowHintChanged(TMessage&) {
  if (!parentShowHint_ || !parent_) return;
  SetShowHint(parent_->ShowHint());
  parentShowHint_ = true;
}

void TControl::CMParentCtl3DChanged(TMessage& Message) {
  if (!parentCtl3D_) return;
  if (Message.WParam != 0)
    SetCtl3D(Message.LParam != 0);
  else if (parent_)
    SetCtl3D(parent_->Ctl3D());
  parentCtl3D_ = true;
}

void TControl::CMParentBiDiModeChanged(TMessage&) {
  if (!parentBiDiMode_ || !parent_) return;
  SetBiDiMode(parent_->BiDiMode());
  parentBiDiMode_ = true;
}

void TControl::CMEnabledChanged(TMessage&) { Invalidate(); }

void TControl::CMVisibleChanged(TMessage&) {
  // The first argument is true rather than visible_, since a control just hidden has to have its
  // area repainted too. The erasing is skipped only for an opaque control that is now visible;
  // after hiding, the background must show again.
  InvalidateControl(true, visible_ && controlStyle_.Contains(csOpaque));
}

void TControl::CMFontChanged(TMessage&) { Invalidate(); }
void TControl::CMColorChanged(TMessage&) { Invalidate(); }

// The whole control takes the mouse by default. Descendants answer otherwise to let the mouse
// through in places.
void TControl::CMHitTest(TCMHitTest& Message) { Message.Result = HTCLIENT; }

void TControl::CMMouseEnter(TCMMouseEnterLeave& Message) {
  // The parents learn which control the mouse entered (lParam); only the
  // control itself fires its event.
  TControl* entered = Message.Control ? Message.Control : this;
  // A parent's handler may free this control (and with it its event).
  const auto tellParent = [&] { parent_->Perform(CM_MOUSEENTER, 0, reinterpret_cast<LPARAM>(entered)); };
  if (parent_ && !CallUserCode({this}, tellParent)) return;
  // Message.Control is set when a child passed the message up, so OnMouseEnter fires just for the
  // control the mouse really entered.
  if (!Message.Control && OnMouseEnter) OnMouseEnter(this);
}

// The counterpart of CMMouseEnter: the ancestors are told first, with the control that was left in
// LParam, and OnMouseLeave fires just on that control if it still exists.
void TControl::CMMouseLeave(TCMMouseEnterLeave& Message) {
  TControl* left = Message.Control ? Message.Control : this;
  const auto tellParent = [&] { parent_->Perform(CM_MOUSELEAVE, 0, reinterpret_cast<LPARAM>(left)); };
  if (parent_ && !CallUserCode({this}, tellParent)) return;
  if (!Message.Control && OnMouseLeave) OnMouseLeave(this);
}

void TControl::CMHintShow(TCMHintShow& Message) {
  // The action may change the hint text, which is passed by reference, or refuse it. Result 1
  // suppresses the hint.
  if (auto* link = dynamic_cast<TControlActionLink*>(actionLink_))
    if (Message.HintInfo && !link->DoShowHint(Message.HintInfo->HintStr)) Message.Result = 1;
}

// ---------------------------------------------------------------------------
// Popup menu and action
// ---------------------------------------------------------------------------

TPopupMenu* TControl::PopupMenu() { return popupMenu_; }

void TControl::SetPopupMenu(TPopupMenu* value) {
  if (popupMenu_ == value) return;
  // The old menu's notice stays: it is one link between the two, and the menu
  // follows this control through it as the component it was last shown for.
  popupMenu_ = value;
  if (value) value->FreeNotification(this);
}

TBasicAction* TControl::Action() const { return actionLink_ ? actionLink_->Action() : nullptr; }

TClass TControl::GetActionLinkClass() { return TControlActionLink::StaticClass(); }

// Ties the control to an action through a link object. The link is made at the first action and
// kept when the action is replaced; a null action frees it, while the properties copied from the
// action keep their values.
void TControl::SetAction(TBasicAction* value) {
  if (!value) {
    FreeAndNil(actionLink_);
    controlStyle_ -= csActionClient;
    return;
  }
  controlStyle_ += csActionClient;
  if (!actionLink_) {
    // The class comes from a virtual method, so descendants can supply a richer link, as
    // TWinControl does. An object of the wrong type is freed before the error is raised.
    TObject* link = GetActionLinkClass()->NewInstance(this);
    actionLink_ = dynamic_cast<TActionLink*>(link);
    if (!actionLink_) {
      TObject::Free(link);
      throw EInvalidCast(L"Invalid action link class");
    }
  }
  actionLink_->SetAction(value);
  actionLink_->OnChange = TNotifyEvent::Bind<&TControl::DoActionChange>(this);
  // An action still loading may not have its final values, so it fills in just the properties the
  // control has left at their defaults; a finished action overwrites them.
  ActionChange(value, value->ComponentState().Contains(csLoading));
  value->FreeNotification(this);
}

// Notices from something other than the present action are ignored.
void TControl::DoActionChange(TObject* Sender) {
  if (Sender == Action()) ActionChange(Sender, false);
}

// Copies the action's properties into the control. With CheckDefaults a property is taken over
// only if it still looks untouched: a caption that is empty or equal to the name, an enabled or
// visible flag still true, an empty hint, no OnClick. A caption typed by the user thus survives
// loading.
void TControl::ActionChange(TObject* Sender, bool CheckDefaults) {
  auto* a = dynamic_cast<TCustomAction*>(Sender);
  if (!a) return;
  if (!CheckDefaults || Caption().empty() || Caption() == Name()) SetCaption(a->Caption());
  if (!CheckDefaults || Enabled()) SetEnabled(a->Enabled());
  if (!CheckDefaults || hint_.empty()) SetHint(a->Hint());
  if (!CheckDefaults || visible_) SetVisible(a->Visible());
  if (!CheckDefaults || !OnClick) OnClick = a->OnExecute;
  if (!CheckDefaults || helpContext_ == 0) SetHelpContext(a->HelpContext());
  if (!CheckDefaults || helpKeyword_.empty()) SetHelpKeyword(a->HelpKeyword());
  if (!CheckDefaults || helpType_ == htContext) SetHelpType(a->HelpType());
}

void TControl::InitiateAction() {
  if (actionLink_) actionLink_->Update();
}

// Offers the control as the target of an action. True tells the caller that the action was carried
// out here, so the search for a target can end.
bool TControl::ExecuteAction(TBasicAction* Action) {
  if (Action && Action->HandlesTarget(this)) {
    Action->ExecuteTarget(this);
    return true;
  }
  return false;
}

bool TControl::UpdateAction(TBasicAction* Action) {
  if (Action && Action->HandlesTarget(this)) {
    Action->UpdateTarget(this);
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// TControlActionLink
// ---------------------------------------------------------------------------

TControlActionLink::TControlActionLink(TObject* AClient) : TActionLink(AClient) {}

void TControlActionLink::AssignClient(TObject* AClient) {
  client_ = dynamic_cast<TControl*>(AClient);
  if (!client_) throw EInvalidCast(L"Invalid class typecast");
}

namespace {
TCustomAction* CustomActionOf(TBasicActionLink* link) { return dynamic_cast<TCustomAction*>(link->Action()); }
}  // namespace

// Without a custom action there is nobody to object, so the hint is shown.
bool TControlActionLink::DoShowHint(String& HintStr) {
  if (auto* a = CustomActionOf(this)) return a->DoHint(HintStr);
  return true;
}

// A property counts as linked while the control's value equals the action's. A caption changed on
// the control alone breaks the link, and later changes of the action pass it by. The other
// Is...Linked methods compare in the same way.
bool TControlActionLink::IsCaptionLinked() {
  auto* a = CustomActionOf(this);
  return TActionLink::IsCaptionLinked() && a && client_->Caption() == a->Caption();
}

bool TControlActionLink::IsEnabledLinked() {
  auto* a = CustomActionOf(this);
  return TActionLink::IsEnabledLinked() && a && client_->Enabled() == a->Enabled();
}

bool TControlActionLink::IsHelpContextLinked() {
  auto* a = CustomActionOf(this);
  return TActionLink::IsHelpContextLinked() && a && client_->HelpContext() == a->HelpContext();
}

bool TControlActionLink::IsHintLinked() {
  auto* a = CustomActionOf(this);
  return TActionLink::IsHintLinked() && a && client_->Hint() == a->Hint();
}

bool TControlActionLink::IsVisibleLinked() {
  auto* a = CustomActionOf(this);
  return TActionLink::IsVisibleLinked() && a && client_->Visible() == a->Visible();
}

bool TControlActionLink::IsOnExecuteLinked() {
  return TActionLink::IsOnExecuteLinked() && Action() && client_->OnClick == Action()->OnExecute;
}

// The comparison in IsCaptionLinked uses the action's present caption, so this must be called
// while the action still holds the old one. If the action changed itself first, the values would
// differ and the control would be skipped. The setters below share this condition.
void TControlActionLink::SetCaption(const String& value) {
  if (IsCaptionLinked()) client_->SetCaption(value);
}

void TControlActionLink::SetEnabled(bool value) {
  if (IsEnabledLinked()) client_->SetEnabled(value);
}

void TControlActionLink::SetHelpContext(THelpContext value) {
  if (IsHelpContextLinked()) client_->SetHelpContext(value);
}

void TControlActionLink::SetHint(const String& value) {
  if (IsHintLinked()) client_->SetHint(value);
}

void TControlActionLink::SetVisible(bool value) {
  if (IsVisibleLinked()) client_->SetVisible(value);
}

void TControlActionLink::SetOnExecute(const TNotifyEvent& value) {
  if (IsOnExecuteLinked()) client_->OnClick = value;
}

IMPLEMENT_CLASS(TControlActionLink, TActionLink, (ConstructWith<TControlActionLink, TObject>))

// ---------------------------------------------------------------------------
// TWinControlActionLink
// ---------------------------------------------------------------------------

TClass TWinControl::GetActionLinkClass() { return TWinControlActionLink::StaticClass(); }

TWinControlActionLink::TWinControlActionLink(TObject* AClient) : TControlActionLink(AClient) {}

// The base call sets client_, which the inherited setters use; winClient_ is the same object with
// the windowed type. A control without a window is refused.
void TWinControlActionLink::AssignClient(TObject* AClient) {
  TControlActionLink::AssignClient(AClient);
  winClient_ = dynamic_cast<TWinControl*>(AClient);
  if (!winClient_) throw EInvalidCast(L"Invalid class typecast");
}

// Context, keyword and type are treated as one unit: if one of them differs from the action's, the
// three help setters below leave the control alone.
bool TWinControlActionLink::IsHelpLinked() {
  auto* a = CustomActionOf(this);
  return TControlActionLink::IsHelpLinked() && a && winClient_->HelpContext() == a->HelpContext() &&
         winClient_->HelpKeyword() == a->HelpKeyword() && winClient_->HelpType() == a->HelpType();
}

// The context alone no longer decides: a control whose keyword or type was
// changed keeps its own help.
bool TWinControlActionLink::IsHelpContextLinked() {
  return TControlActionLink::IsHelpContextLinked() && IsHelpLinked();
}

void TWinControlActionLink::SetHelpContext(THelpContext value) {
  if (IsHelpLinked()) winClient_->SetHelpContext(value);
}

void TWinControlActionLink::SetHelpKeyword(const String& value) {
  if (IsHelpLinked()) winClient_->SetHelpKeyword(value);
}

void TWinControlActionLink::SetHelpType(THelpType value) {
  if (IsHelpLinked()) winClient_->SetHelpType(value);
}

IMPLEMENT_CLASS(TWinControlActionLink, TControlActionLink, (ConstructWith<TWinControlActionLink, TObject>))

// ---------------------------------------------------------------------------
// Painting requests
// ---------------------------------------------------------------------------

void TControl::InvalidateControl(bool IsVisible, bool IsOpaque) {
  // A windowless control is drawn on its parent's window, so without that window there is nothing
  // to invalidate.
  if (!IsVisible || !parent_ || !parent_->HandleAllocated()) return;
  const RECT r{left_, top_, left_ + width_, top_ + height_};
  // The last argument tells Windows whether to erase the background. It is skipped when the
  // control, or the parent around it, paints its whole area itself, which avoids flicker.
  InvalidateRect(parent_->WindowHandle(), &r,
                 !(IsOpaque || parent_->ControlStyle().Contains(csOpaque)));
}

void TControl::Invalidate() { InvalidateControl(visible_, controlStyle_.Contains(csOpaque)); }

void TControl::Update() {
  if (parent_) parent_->Update();
}

void TControl::Repaint() {
  if (!visible_ || !parent_ || !parent_->HandleAllocated()) return;
  // An opaque control covers its whole area and can be drawn at once, clipped to its bounds.
  // Another one needs what lies behind it drawn first, so its area is invalidated and the parent
  // updates.
  if (controlStyle_.Contains(csOpaque)) {
    HDC dc = GetDC(parent_->WindowHandle());
    IntersectClipRect(dc, left_, top_, left_ + width_, top_ + height_);
    parent_->PaintControls(dc, this);
    ReleaseDC(parent_->WindowHandle(), dc);
  } else {
    Invalidate();
    Update();
  }
}

// Lends the parent's device context with the origin moved to the control and the drawing clipped
// to its size. The origin is set first because the clip rectangle is given in the moved
// coordinates. WindowHandle receives the window the context belongs to.
HDC TControl::GetDeviceContext(HWND& WindowHandle) {
  if (!parent_) RaiseParentRequired(this);
  HDC dc = parent_->GetDeviceContext(WindowHandle);
  SetViewportOrgEx(dc, left_, top_, nullptr);
  IntersectClipRect(dc, 0, 0, width_, height_);
  return dc;
}

// ---------------------------------------------------------------------------
// Mouse
// ---------------------------------------------------------------------------

TControl* GetCaptureControl() {
  // Windows knows just the window that has the capture. If that is the parent of the recorded
  // windowless control, the control is the real holder; a record that no longer fits the window is
  // ignored.
  TControl* result = FindControl(GetCapture());
  TControl* cc = State().captureControl;
  if (result && cc && cc->Parent() == result) result = cc;
  return result;
}

// Ends the present capture and, for a non-null control, starts a new one. A windowless control is
// recorded in the module state and its parent's window takes the capture; without a parent the
// request has no effect.
void SetCaptureControl(TControl* Control) {
  ReleaseCapture();
  State().captureControl = nullptr;
  if (!Control) return;
  auto* w = dynamic_cast<TWinControl*>(Control);
  if (!w) {
    if (!Control->Parent()) return;
    State().captureControl = Control;
    w = Control->Parent();
  }
  SetCapture(w->Handle());
}

TControl* MouseControl() { return State().mouseControl; }

bool TControl::MouseCapture() { return GetCaptureControl() == this; }

void TControl::SetMouseCapture(bool value) {
  // Releasing does nothing unless this control holds the capture, so a control cannot take it away
  // from another by mistake.
  if (MouseCapture() != value) SetCaptureControl(value ? this : nullptr);
}

// Tells each form on the way up, this control included if it is one, to end modes such as an open
// drop-down. Sender lets the receiver spare the control that is being clicked.
void TControl::NotifyCancelMode(TControl* Sender) {
  for (TControl* c = this; c; c = c->parent_)
    if (auto* w = dynamic_cast<TWinControl*>(c); w && w->IsForm()) w->SendCancelMode(Sender);
}

TWinControl* TControl::TopLevelParent() const {
  const TControl* c = this;
  while (c->parent_) c = c->parent_;
  // Null when the topmost control is not a windowed one, for example a graphic control without a
  // parent; the callers test for that.
  return dynamic_cast<TWinControl*>(const_cast<TControl*>(c));
}

void TControl::Click() {
  // An OnClick of the control's own wins over the action. If it is the very handler the action
  // gave, the action link runs instead, so the action's full execution takes place and the handler
  // is not run twice.
  TBasicAction* action = Action();
  if (OnClick && action && !(OnClick == action->OnExecute))
    OnClick(this);
  else if (!ComponentState().Contains(csDesigning) && actionLink_)
    actionLink_->Execute(this);
  else if (OnClick)
    OnClick(this);
}

void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int X, int Y) {
  if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}

namespace {
// Of the values a 16-bit word of a mouse message may stand for (the word
// plus any multiple of 65536), the one nearest the reference.
int UnwrapMouseWord(std::int16_t AWord, int AReference) {
  // The word is taken as 0 to 65535, and the number of whole turns is what brings it nearest the
  // reference. With word 4464 and reference 70010: d = 98314, one turn, result 70000. The special
  // case for negative d rounds down where C++ division would round towards zero.
  const long long word = static_cast<std::uint16_t>(AWord);
  const long long d = AReference - word + 32768;
  const long long turns = d >= 0 ? d / 65536 : (d - 65535) / 65536;
  return static_cast<int>(word + turns * 65536);
}

// A control larger than the 16 bits of a mouse message: the words hold its
// position only modulo 65536. Which turn it is comes from where the message
// happened on the screen (not from the cursor, which may have moved on since),
// so the position stays the message's own.
TPoint MousePos(TControl* c, const TWMMouse& m) {
  // Up to 32768 the signed words hold each position within the control exactly, so the screen
  // lookup is needed just beyond that size.
  if (c->Width() > 32768 || c->Height() > 32768) {
    const DWORD pos = GetMessagePos();
    const TPoint at = c->ScreenToClient(
        TPoint(static_cast<std::int16_t>(LOWORD(pos)), static_cast<std::int16_t>(HIWORD(pos))));
    return {UnwrapMouseWord(m.XPos, at.X), UnwrapMouseWord(m.YPos, at.Y)};
  }
  return {m.XPos, m.YPos};
}
}  // namespace

TPoint MouseMessagePos(TControl* Control, const TWMMouse& Message) { return MousePos(Control, Message); }

void TControl::DoMouseDown(TWMMouse& Message, TMouseButton Button, TShiftState Shift) {
  // Controls with csNoStdEvents make their mouse events themselves, so the standard ones are held
  // back.
  if (controlStyle_.Contains(csNoStdEvents)) return;
  const TPoint p = MousePos(this, Message);
  MouseDown(Button, KeysToShiftState(Message.Keys) + Shift, p.X, p.Y);
}

void TControl::DoMouseUp(TWMMouse& Message, TMouseButton Button) {
  if (controlStyle_.Contains(csNoStdEvents)) return;
  const TPoint p = MousePos(this, Message);
  MouseUp(Button, KeysToShiftState(Message.Keys), p.X, p.Y);
}

// The press ends open modes, goes to the inherited handler and then starts capture and click. The
// watch is there because the inherited handling can run user code that frees the control.
void TControl::WMLButtonDown(TWMMouse& Message) {
  NotifyCancelMode(this);
  TObjectWatch guard(this);
  DispatchInherited(TControl::StaticClass(), &Message);
  if (!guard.Alive()) return;
  // With the capture the release arrives here even if the mouse has left the control, so
  // WMLButtonUp can end the click properly.
  if (controlStyle_.Contains(csCaptureMouse)) SetMouseCapture(true);
  // Set before the event runs: OnMouseDown may free the control, so DoMouseDown has to be the last
  // step.
  if (controlStyle_.Contains(csClickEvents)) controlState_ += csClicked;
  DoMouseDown(Message, mbLeft, {});
}

// DblClick takes the place of marking csClicked, so the release after a double click does not
// produce another Click. The sequence for the user is MouseDown, Click, MouseUp, DblClick,
// MouseDown with ssDouble, MouseUp.
void TControl::WMLButtonDblClk(TWMMouse& Message) {
  NotifyCancelMode(this);
  TObjectWatch guard(this);
  DispatchInherited(TControl::StaticClass(), &Message);
  if (!guard.Alive()) return;
  if (controlStyle_.Contains(csCaptureMouse)) SetMouseCapture(true);
  if (controlStyle_.Contains(csClickEvents)) {
    DblClick();
    if (!guard.Alive()) return;
  }
  DoMouseDown(Message, mbLeft, {ssDouble});
}

// The capture is released before Click runs, so a handler that opens a dialog does not start with
// the mouse still captured. OnMouseUp follows the click.
void TControl::WMLButtonUp(TWMMouse& Message) {
  TObjectWatch guard(this);
  DispatchInherited(TControl::StaticClass(), &Message);
  if (!guard.Alive()) return;
  if (controlStyle_.Contains(csCaptureMouse)) SetMouseCapture(false);
  if (controlState_.Contains(csClicked)) {
    controlState_ -= csClicked;
    // A click counts only if the button is let go over the control; dragging off before releasing
    // takes it back.
    if (ClientRect().Contains(MousePos(this, Message))) {
      Click();
      if (!guard.Alive()) return;
    }
  }
  DoMouseUp(Message, mbLeft);
}

// The right and the middle button neither capture the mouse nor produce clicks; their handlers
// pass the message on and fire the plain events.
void TControl::WMRButtonDown(TWMMouse& Message) {
  NotifyCancelMode(this);
  TObjectWatch guard(this);
  DispatchInherited(TControl::StaticClass(), &Message);
  if (guard.Alive()) DoMouseDown(Message, mbRight, {});
}

void TControl::WMRButtonDblClk(TWMMouse& Message) {
  NotifyCancelMode(this);
  TObjectWatch guard(this);
  DispatchInherited(TControl::StaticClass(), &Message);
  if (guard.Alive()) DoMouseDown(Message, mbRight, {ssDouble});
}

void TControl::WMRButtonUp(TWMMouse& Message) {
  TObjectWatch guard(this);
  DispatchInherited(TControl::StaticClass(), &Message);
  if (guard.Alive()) DoMouseUp(Message, mbRight);
}

void TControl::WMMButtonDown(TWMMouse& Message) {
  NotifyCancelMode(this);
  TObjectWatch guard(this);
  DispatchInherited(TControl::StaticClass(), &Message);
  if (guard.Alive()) DoMouseDown(Message, mbMiddle, {});
}

void TControl::WMMButtonDblClk(TWMMouse& Message) {
  NotifyCancelMode(this);
  TObjectWatch guard(this);
  DispatchInherited(TControl::StaticClass(), &Message);
  if (guard.Alive()) DoMouseDown(Message, mbMiddle, {ssDouble});
}

void TControl::WMMButtonUp(TWMMouse& Message) {
  TObjectWatch guard(this);
  DispatchInherited(TControl::StaticClass(), &Message);
  if (guard.Alive()) DoMouseUp(Message, mbMiddle);
}

void TControl::WMMouseMove(TWMMouse& Message) {
  TObjectWatch guard(this);
  DispatchInherited(TControl::StaticClass(), &Message);
  if (!guard.Alive() || controlStyle_.Contains(csNoStdEvents)) return;
  const TPoint p = MousePos(this, Message);
  MouseMove(KeysToShiftState(Message.Keys), p.X, p.Y);
}

// The system or a form asks the control to end what the mouse began, for instance when a dialog
// opens.
void TControl::WMCancelMode(TWMNoParams& Message) {
  DispatchInherited(TControl::StaticClass(), &Message);
  if (MouseCapture()) {
    SetMouseCapture(false);
    // The real release may not arrive any more, so one is sent by hand. The position (-1, -1) lies
    // outside a control of ordinary size, so WMLButtonUp clears csClicked without running Click.
    if (controlState_.Contains(csLButtonDown)) Perform(WM_LBUTTONUP, 0, static_cast<LPARAM>(-1));
  } else {
    controlState_ -= csLButtonDown;
  }
}

void TControl::WMWindowPosChanged(TWMWindowPosMsg& Message) {
  DispatchInherited(TControl::StaticClass(), &Message);
}

// ---------------------------------------------------------------------------
// Wheel and context menu
// ---------------------------------------------------------------------------

void TControl::WMMouseWheel(TWMMouseWheel& Message) {
  // The wheel record and the CM_MOUSEWHEEL record share their bytes: the
  // key flags become the shift state.
  const TShiftState shift = KeysToShiftState(static_cast<Word>(Message.Keys));
  // The keys were read before this point because SetShiftState writes over the same bytes.
  auto& cm = reinterpret_cast<TCMMouseWheel&>(Message);
  cm.SetShiftState(shift);
  cm.Unused = 0;
  MouseWheelHandler(reinterpret_cast<TMessage&>(Message));
  if (Message.Result == 0) DispatchInherited(TControl::StaticClass(), &Message);
}

// The wheel belongs to the focused control, not to the one that got the message. A child passes it
// to the top-level parent, which sends CM_MOUSEWHEEL to its focused child, or to itself without
// one.
void TControl::MouseWheelHandler(TMessage& Message) {
  TWinControl* root = TopLevelParent();
  if (root && root != this) {
    root->MouseWheelHandler(Message);
    return;
  }
  TControl* target = this;
  if (root && root->FocusedChild() && root->FocusedChild() != root) target = root->FocusedChild();
  Message.Result = target->Perform(CM_MOUSEWHEEL, Message.WParam, Message.LParam);
}

// From the focused control the wheel climbs parent by parent until one handles it, so a scrolling
// container can react to a wheel turned over an edit inside it.
void TControl::CMMouseWheel(TCMMouseWheel& Message) {
  Message.Result = 0;
  if (DoMouseWheel(Message.ShiftState(), Message.WheelDelta, {Message.XPos, Message.YPos}))
    Message.Result = 1;
  else if (parent_) {
    const auto& m = reinterpret_cast<TMessage&>(Message);
    Message.Result = parent_->Perform(CM_MOUSEWHEEL, m.WParam, m.LParam);
  }
}

bool TControl::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  bool result = false;
  // A wheel step may run a handler that frees the control (a value stepped
  // whose change handler swaps the control): the wheel is then taken, and
  // nothing of the control is read any more.
  TObjectWatch guard(this);
  if (OnMouseWheel) OnMouseWheel(this, Shift, WheelDelta, MousePos, result);
  if (!guard.Alive()) return true;
  if (!result) {
    // Fine wheels send less than one notch (120) at a time, so the parts are summed. Three times
    // +50 make 150: one step up, and 30 stays for later. -300 makes two steps down and leaves -60.
    wheelAccumulator_ += WheelDelta;
    while (std::abs(wheelAccumulator_) >= WHEEL_DELTA) {
      const bool isNeg = wheelAccumulator_ < 0;
      wheelAccumulator_ = std::abs(wheelAccumulator_) - WHEEL_DELTA;
      if (isNeg) {
        if (wheelAccumulator_ != 0) wheelAccumulator_ = -wheelAccumulator_;
        result = DoMouseWheelDown(Shift, MousePos);
      } else {
        result = DoMouseWheelUp(Shift, MousePos);
      }
      if (!guard.Alive()) return true;
    }
  }
  return result;
}

bool TControl::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  bool result = false;
  if (OnMouseWheelDown) OnMouseWheelDown(this, Shift, MousePos, result);
  return result;
}

bool TControl::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  bool result = false;
  if (OnMouseWheelUp) OnMouseWheelUp(this, Shift, MousePos, result);
  return result;
}

void TControl::DoContextPopup(TPoint MousePos, bool& Handled) {
  if (OnContextPopup) OnContextPopup(this, MousePos, Handled);
}

// Runs for the right button as well as the keyboard, in this order: OnContextPopup, the control's
// own menu, then the inherited handling. A result already set means someone else has answered.
void TControl::WMContextMenu(TWMContextMenu& Message) {
  if (Message.Result != 0 || ComponentState().Contains(csDesigning)) return;
  TPoint pt{Message.XPos, Message.YPos};
  // Windows gives (-1, -1) when the menu was asked for by key. The handler gets that pair
  // unchanged, and the menu then opens at the control's upper left corner.
  const bool fromKeyboard = pt.X == -1 && pt.Y == -1;
  const TPoint clientPt = fromKeyboard ? TPoint{-1, -1} : ScreenToClient(pt);
  TObjectWatch guard(this);
  bool handled = false;
  DoContextPopup(clientPt, handled);
  if (!guard.Alive()) return;
  Message.Result = handled ? 1 : 0;
  if (handled) return;
  TPopupMenu* menu = PopupMenu();
  if (menu && menu->AutoPopup()) {
    // Open modes are ended before the menu takes over the mouse. PopupComponent is set before
    // Popup, so the menu's handlers can tell which control it was opened for.
    NotifyCancelMode(nullptr);
    menu->SetPopupComponent(this);
    if (fromKeyboard) pt = ClientToScreen({0, 0});
    menu->Popup(pt.X, pt.Y);
    // After Popup just the message is touched, since a menu command may have freed the control.
    Message.Result = 1;
  }
  if (Message.Result == 0) DispatchInherited(TControl::StaticClass(), &Message);
}

// ---------------------------------------------------------------------------
// Class information and published properties
// ---------------------------------------------------------------------------

BEGIN_CLASS(TControl, TComponent, nullptr)
  b.Prop(L"Left", &TControl::Left, &TControl::SetLeft);
  b.Prop(L"Top", &TControl::Top, &TControl::SetTop);
  b.Prop(L"Width", &TControl::Width, &TControl::SetWidth);
  b.Prop(L"Height", &TControl::Height, &TControl::SetHeight);
  // A default value lets a property that still has it stay out of the stream, so it must agree
  // with the value a new control starts with.
  DefaultValue(b.Prop(L"Cursor", &TControl::Cursor, &TControl::SetCursor, CursorTypeInfo()), crDefault);
  b.Prop(L"Hint", &TControl::Hint, &TControl::SetHint);
  DefaultValue(b.Prop(L"HelpType", &TControl::HelpType, &TControl::SetHelpType), htContext);
  b.Prop(L"HelpKeyword", &TControl::HelpKeyword, &TControl::SetHelpKeyword);
  DefaultValue(b.Prop(L"HelpContext", &TControl::HelpContext, &TControl::SetHelpContext), 0);
  // Declared for descendants to publish (b.Publish): most controls show only
  // some of these, each class in its own order.
  b.DeclareProp(L"Action", &TControl::Action, &TControl::SetAction);
  DefaultValue(b.DeclareProp(L"Align", &TControl::Align, &TControl::SetAlign), alNone);
  DefaultValue(b.DeclareProp(L"Anchors", &TControl::Anchors, &TControl::SetAnchors),
               TAnchors{akLeft, akTop}.ToBits());
  DefaultValue(b.DeclareProp(L"AutoSize", &TControl::AutoSize, &TControl::SetAutoSize), false);
  // Stored only when the control does not follow its parent; writing an inherited value would, on
  // loading, go through the setter and cut the tie. Color, Ctl3D, Font and ShowHint use the same
  // condition.
  b.DeclareProp(L"BiDiMode", &TControl::BiDiMode, &TControl::SetBiDiMode).Stored =
      [](TObject* o) { return !static_cast<TControl*>(o)->ParentBiDiMode(); };
  // A caption that still equals the action's is not stored, so a later change of the action's
  // caption reaches the control after loading.
  b.DeclareProp(L"Caption", &TControl::Caption, &TControl::SetCaption).Stored = [](TObject* o) {
    auto* c = static_cast<TControl*>(o);
    auto* link = dynamic_cast<TControlActionLink*>(c->ActionLink());
    return !link || !link->IsCaptionLinked();
  };
  b.DeclareProp(L"Color", &TControl::Color, &TControl::SetColor, ColorTypeInfo()).Stored =
      [](TObject* o) { return !static_cast<TControl*>(o)->ParentColor(); };
  b.DeclareProp(L"Constraints", &TControl::Constraints, &TControl::SetConstraints);
  b.DeclareProp(L"Ctl3D", &TControl::Ctl3D, &TControl::SetCtl3D).Stored =
      [](TObject* o) { return !static_cast<TControl*>(o)->ParentCtl3D(); };
  DefaultValue(b.DeclareProp(L"DragCursor", &TControl::DragCursor, &TControl::SetDragCursor, CursorTypeInfo()),
               crDrag);
  DefaultValue(b.DeclareProp(L"DragKind", &TControl::DragKind, &TControl::SetDragKind), dkDrag);
  DefaultValue(b.DeclareProp(L"DragMode", &TControl::DragMode, &TControl::SetDragMode), dmManual);
  DefaultValue(b.DeclareProp(L"Enabled", &TControl::Enabled, &TControl::SetEnabled), true);
  b.DeclareProp(L"Font", &TControl::Font, &TControl::SetFont).Stored =
      [](TObject* o) { return !static_cast<TControl*>(o)->ParentFont(); };
  DefaultValue(b.DeclareProp(L"ParentBiDiMode", &TControl::ParentBiDiMode, &TControl::SetParentBiDiMode), true);
  DefaultValue(b.DeclareProp(L"ParentColor", &TControl::ParentColor, &TControl::SetParentColor), true);
  DefaultValue(b.DeclareProp(L"ParentCtl3D", &TControl::ParentCtl3D, &TControl::SetParentCtl3D), true);
  DefaultValue(b.DeclareProp(L"ParentFont", &TControl::ParentFont, &TControl::SetParentFont), true);
  DefaultValue(b.DeclareProp(L"ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint), true);
  b.DeclareProp(L"PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu);
  b.DeclareProp(L"ShowHint", &TControl::ShowHint, &TControl::SetShowHint).Stored =
      [](TObject* o) { return !static_cast<TControl*>(o)->ParentShowHint(); };
  b.DeclareProp(L"Text", &TControl::Text, &TControl::SetText);
  DefaultValue(b.DeclareProp(L"Visible", &TControl::Visible, &TControl::SetVisible), true);
  b.DeclareField(L"OnClick", &TControl::OnClick);
  b.DeclareField(L"OnDblClick", &TControl::OnDblClick);
  b.DeclareField(L"OnMouseDown", &TControl::OnMouseDown);
  b.DeclareField(L"OnMouseMove", &TControl::OnMouseMove);
  b.DeclareField(L"OnMouseUp", &TControl::OnMouseUp);
  b.DeclareField(L"OnMouseEnter", &TControl::OnMouseEnter);
  b.DeclareField(L"OnMouseLeave", &TControl::OnMouseLeave);
  b.DeclareField(L"OnMouseWheel", &TControl::OnMouseWheel);
  b.DeclareField(L"OnMouseWheelDown", &TControl::OnMouseWheelDown);
  b.DeclareField(L"OnMouseWheelUp", &TControl::OnMouseWheelUp);
  b.DeclareField(L"OnContextPopup", &TControl::OnContextPopup);
  b.DeclareField(L"OnResize", &TControl::OnResize);
  b.DeclareField(L"OnCanResize", &TControl::OnCanResize);
  b.DeclareField(L"OnConstrainedResize", &TControl::OnConstrainedResize);
  b.DeclareField(L"OnDragOver", &TControl::OnDragOver);
  b.DeclareField(L"OnDragDrop", &TControl::OnDragDrop);
  b.DeclareField(L"OnStartDrag", &TControl::OnStartDrag);
  b.DeclareField(L"OnEndDrag", &TControl::OnEndDrag);
  b.DeclareField(L"OnStartDock", &TControl::OnStartDock);
  b.DeclareField(L"OnEndDock", &TControl::OnEndDock);
  // Ties message numbers to handlers for Dispatch. A descendant that registers the same number
  // gets the message first and reaches these through DispatchInherited.
  b.Message<&TControl::WMLButtonDown>(WM_LBUTTONDOWN);
  b.Message<&TControl::WMLButtonDblClk>(WM_LBUTTONDBLCLK);
  b.Message<&TControl::WMLButtonUp>(WM_LBUTTONUP);
  b.Message<&TControl::WMRButtonDown>(WM_RBUTTONDOWN);
  b.Message<&TControl::WMRButtonDblClk>(WM_RBUTTONDBLCLK);
  b.Message<&TControl::WMRButtonUp>(WM_RBUTTONUP);
  b.Message<&TControl::WMMButtonDown>(WM_MBUTTONDOWN);
  b.Message<&TControl::WMMButtonDblClk>(WM_MBUTTONDBLCLK);
  b.Message<&TControl::WMMButtonUp>(WM_MBUTTONUP);
  b.Message<&TControl::WMMouseMove>(WM_MOUSEMOVE);
  b.Message<&TControl::WMMouseWheel>(WM_MOUSEWHEEL);
  b.Message<&TControl::WMCancelMode>(WM_CANCELMODE);
  b.Message<&TControl::WMContextMenu>(WM_CONTEXTMENU);
  b.Message<&TControl::WMWindowPosChanged>(WM_WINDOWPOSCHANGED);
  b.Message<&TControl::CMEnabledChanged>(CM_ENABLEDCHANGED);
  b.Message<&TControl::CMVisibleChanged>(CM_VISIBLECHANGED);
  b.Message<&TControl::CMFontChanged>(CM_FONTCHANGED);
  b.Message<&TControl::CMColorChanged>(CM_COLORCHANGED);
  b.Message<&TControl::CMParentFontChanged>(CM_PARENTFONTCHANGED);
  b.Message<&TControl::CMParentColorChanged>(CM_PARENTCOLORCHANGED);
  b.Message<&TControl::CMParentShowHintChanged>(CM_PARENTSHOWHINTCHANGED);
  b.Message<&TControl::CMParentCtl3DChanged>(CM_PARENTCTL3DCHANGED);
  b.Message<&TControl::CMParentBiDiModeChanged>(CM_PARENTBIDIMODECHANGED);
  b.Message<&TControl::CMHitTest>(CM_HITTEST);
  b.Message<&TControl::CMMouseEnter>(CM_MOUSEENTER);
  b.Message<&TControl::CMMouseLeave>(CM_MOUSELEAVE);
  b.Message<&TControl::CMHintShow>(CM_HINTSHOW);
  b.Message<&TControl::CMMouseWheel>(CM_MOUSEWHEEL);
  b.Message<&TControl::CMDrag>(CM_DRAG);
END_CLASS

// ---------------------------------------------------------------------------
// Module
// ---------------------------------------------------------------------------

void ControlsInitialize() {
  // Controls and the classes grouped with them are found by name only while their group is
  // active, as it is for the whole life of a GUI program.
  StartClassGroup(TControl::StaticClass());
  ActivateClassGroup(TControl::StaticClass());
  // Lets streams use the names of kCursorNames for properties whose type is CursorTypeInfo.
  RegisterIntegerConsts(CursorTypeInfo(), IdentToCursor, CursorToIdent);
  RegisterClasses({TControl::StaticClass(), TWinControl::StaticClass(), TCustomControl::StaticClass(),
                   TGraphicControl::StaticClass(), TSizeConstraints::StaticClass()});
}

// Undoes what the module still holds at the end of the program. Code that may use device contexts
// or windows is shut down first, as Windows refuses to unregister a class while a window of it
// exists.
void ControlsFinalize() {
  systemloops::Finalize();
  DragFinalize();
  FreeDeviceContexts();
  ModuleState& st = State();
  for (const String& name : st.registeredClasses) UnregisterClassW(name.c_str(), GetModuleHandleW(nullptr));
  // The list and both pointers are emptied, so a second call finds nothing left to unregister
  // here.
  st.registeredClasses.clear();
  st.captureControl = nullptr;
  st.mouseControl = nullptr;
}
