/*
 * Wraps the standard Windows controls (edit, button, list box, combo box) as classes, and paints
 * the label and the group box itself. Most setters keep their value in a field and then either
 * send a message to the live window or have the window made anew, where CreateParams turns the
 * fields into style bits. CreateWnd and DestroyWnd carry over what a window would lose: check
 * marks, items, selection, the modified flag. The system's notifications come back as CN_COMMAND,
 * CN_DRAWITEM and CN_MEASUREITEM and end in Click, Change, DrawItem and the like. Event handlers
 * may free the very control that called them, so much of the order of steps and the alive guards
 * serve that case.
 */
#include "platform/gui/StdCtrls.h"

#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"
#include "platform/gui/ActnList.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/ExtCtrls.h"

#include <algorithm>
#include <cwctype>

namespace {

// The %d takes the index that was refused, both through the Error call of the item lists and
// through Format in the list box's own range checks.
const Char kListIndexError[] = L"List index out of bounds (%d)";
const Char kInsertLineError[] = L"Line index out of bounds";

// Serves the settings that a window reads only while it is made. Without a window there is nothing
// to do: the next CreateParams reads the new field anyway, so callers must store the value before
// they call this.
void RecreateIfAllocated(TWinControl* control) {
  if (control->HandleAllocated()) control->RecreateWnd();
}

// The system's item order of sorted list and combo boxes: case-insensitive
// in the user's locale.
int CompareItems(const String& a, const String& b) {
  // CompareStringW answers 1, 2 or 3 for less, equal and greater; taking off CSTR_EQUAL, which is
  // 2, gives the usual -1, 0 or 1.
  return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.c_str(), static_cast<int>(a.size()), b.c_str(),
                        static_cast<int>(b.size())) -
         CSTR_EQUAL;
}

// Items kept by a list or combo box while it has no window.
struct SavedItem {
  String Text;
  // The object or number attached to the item; the string lists cast their TObject pointers to and
  // from it.
  NativeInt Data = 0;
};

// Expects the items in CompareItems order already. Equal items are passed over, so a duplicate
// lands behind those present: "BOB" put into "apple", "Bob", "cat" gets position 2. An empty list
// gives 0.
int SortedPosition(const std::vector<SavedItem>& items, const String& s) {
  int pos = 0;
  while (pos < static_cast<int>(items.size()) && CompareItems(items[pos].Text, s) <= 0) ++pos;
  return pos;
}

// The border a control with BorderStyle bsSingle gets: the sunken edge of
// the 3-D look, a plain line without it.
void ApplyBorderStyle(TCreateParams& params, TBorderStyle style, bool ctl3D) {
  // Any other border style leaves the parameters as the inherited CreateParams made them.
  if (style != bsSingle) return;
  if (ctl3D) {
    // The plain line goes when the sunken edge comes, or the window would have both frames.
    params.Style &= ~WS_BORDER;
    params.ExStyle |= WS_EX_CLIENTEDGE;
  } else {
    params.Style |= WS_BORDER;
  }
}

// Translates the MK_ flags that come with a mouse message. Those flags do not tell of Alt, so
// ssAlt is never in the result.
TShiftState ShiftOfKeys(WPARAM keys) {
  TShiftState s;
  if (keys & MK_SHIFT) s += ssShift;
  if (keys & MK_CONTROL) s += ssCtrl;
  if (keys & MK_LBUTTON) s += ssLeft;
  if (keys & MK_RBUTTON) s += ssRight;
  if (keys & MK_MBUTTON) s += ssMiddle;
  return s;
}

}  // namespace

// Finds the first single ampersand and compares the character behind it, without case. In "Save &&
// &Exit" the doubled ampersand at 5 is literal text and is stepped over, so the marker at 8 makes
// E the accelerator.
bool IsAccel(Word key, const String& caption) {
  // Stopping one short of the end keeps caption[i + 1] in range, and an ampersand at the very end
  // marks nothing. Written as i + 1 < size, the test also holds for an empty caption, where size -
  // 1 would wrap round.
  for (size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != L'&') continue;
    if (caption[i + 1] == L'&') {
      // Steps onto the second ampersand, and the loop's own ++i then past it; otherwise that
      // second one would be taken for a marker of its own.
      ++i;
      continue;
    }
    // The first real marker decides alone: later ones in the same caption are not looked at.
    return std::towupper(caption[i + 1]) == std::towupper(static_cast<wint_t>(key));
  }
  return false;
}

// ===========================================================================
// TCustomLabel
// ===========================================================================

BEGIN_CLASS(TCustomLabel, TGraphicControl, nullptr)
  b.Message<&TCustomLabel::CMTextChanged>(CM_TEXTCHANGED);
  b.Message<&TCustomLabel::CMFontChanged>(CM_FONTCHANGED);
  b.Message<&TCustomLabel::CMDialogChar>(CM_DIALOGCHAR);
END_CLASS

BEGIN_CLASS(TLabel, TCustomLabel, (ConstructWith<TLabel, TComponent>))
  using L = TLabel;
  PublishControl(b, {L"Align", L"Anchors", L"BiDiMode", L"Caption", L"Color", L"Constraints", L"DragCursor",
                     L"DragKind", L"DragMode", L"Enabled", L"Font", L"ParentBiDiMode", L"ParentColor",
                     L"ParentFont", L"ParentShowHint", L"PopupMenu", L"ShowHint", L"Visible"});
  DefaultValue(b.Prop(L"Alignment", &L::Alignment, &L::SetAlignment), taLeftJustify);
  DefaultValue(b.Prop(L"AutoSize", &L::AutoSize, &L::SetAutoSize), true);
  b.Prop(L"FocusControl", &L::FocusControl, &L::SetFocusControl);
  DefaultValue(b.Prop(L"Layout", &L::Layout, &L::SetLayout), tlTop);
  DefaultValue(b.Prop(L"ShowAccelChar", &L::ShowAccelChar, &L::SetShowAccelChar), true);
  DefaultValue(b.Prop(L"Transparent", &L::Transparent, &L::SetTransparent), false);
  DefaultValue(b.Prop(L"WordWrap", &L::WordWrap, &L::SetWordWrap), false);
  PublishControl(b, {L"OnClick", L"OnContextPopup", L"OnDblClick", L"OnDragDrop", L"OnDragOver", L"OnEndDrag",
                     L"OnMouseDown", L"OnMouseEnter", L"OnMouseLeave", L"OnMouseMove", L"OnMouseUp",
                     L"OnStartDrag"});
END_CLASS

TCustomLabel::TCustomLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
  // csOpaque stands for "not transparent" here: SetTransparent adds and removes it instead of
  // keeping a field.
  controlStyle_ += TControlStyle{csOpaque, csReplicatable};
  SetBounds(left_, top_, 65, 17);
  // Naming the TControl version passes over the label's own SetAutoSize and with it the measuring,
  // so a new label starts at 65 by 17.
  TControl::SetAutoSize(true);
}

String TCustomLabel::GetLabelText() { return text_; }

// Does both jobs, so that measured and painted text cannot differ: with DT_CALCRECT nothing is
// drawn and Rect comes back with the size of the text, without it the text is painted. The canvas
// must have a usable DC by then; AdjustBounds provides one for measuring outside of Paint.
void TCustomLabel::DoDrawText(TRect& Rect, UINT Flags) {
  String text = GetLabelText();
  // An empty caption (or a lone accelerator marker) still measures one line high.
  if ((Flags & DT_CALCRECT) && (text.empty() || (showAccelChar_ && text == L"&"))) text += L' ';
  // Without this DrawText would swallow a single ampersand and underline the next character,
  // although the label is to show its text as it stands.
  if (!showAccelChar_) Flags |= DT_NOPREFIX;
  if (UseRightToLeftReading()) Flags |= DT_RTLREADING;
  TCanvas* canvas = Canvas();
  canvas->SetFont(font_);
  RECT r{Rect.Left, Rect.Top, Rect.Right, Rect.Bottom};
  // Disabled text gets an engraved look from two passes: a highlight copy one pixel down and
  // right, then the shadow-coloured text on top at the true place. Measuring skips this, so the
  // size does not depend on Enabled.
  if (!Enabled() && !(Flags & DT_CALCRECT)) {
    OffsetRect(&r, 1, 1);
    canvas->Font()->SetColor(clBtnHighlight);
    DrawTextW(canvas->Handle(), text.c_str(), static_cast<int>(text.size()), &r, Flags);
    // Moves the rectangle back, both for the second pass and for the value handed back in Rect.
    OffsetRect(&r, -1, -1);
    canvas->Font()->SetColor(clBtnShadow);
  }
  DrawTextW(canvas->Handle(), text.c_str(), static_cast<int>(text.size()), &r, Flags);
  Rect = {r.left, r.top, r.right, r.bottom};
}

namespace {
// The table is indexed by the alignment's ordinal, so its order (left, right, centre) has to stay
// that of TAlignment.
UINT LabelFlags(TAlignment alignment, bool wordWrap) {
  static const UINT align[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
  return DT_EXPANDTABS | (wordWrap ? DT_WORDBREAK : 0) | align[alignment];
}
}  // namespace

// An opaque label fills its background first; a transparent one leaves what is already painted
// beneath it.
void TCustomLabel::Paint() {
  TCanvas* canvas = Canvas();
  TRect rect = ClientRect();
  if (!Transparent()) {
    canvas->Brush()->SetColor(color_);
    canvas->Brush()->SetStyle(bsSolid);
    canvas->FillRect(rect);
  }
  // From here on only the letters may be painted: with a solid brush the text would bring a box of
  // the brush colour along.
  canvas->Brush()->SetStyle(bsClear);
  const UINT flags = LabelFlags(alignment_, wordWrap_);
  // DrawText places wrapped text only at the top, so for the other layouts the text is measured
  // first and the whole rectangle shifted. With a height of 40 and text 16 high, 24 are free: the
  // bottom layout moves down by 24, the centre one by 12. Text taller than the label gives a
  // negative shift and sticks out at the top.
  if (layout_ != tlTop) {
    // Measured in a copy, since DoDrawText overwrites the rectangle it gets; the copy keeps the
    // label's width, which decides where lines wrap.
    TRect calc = rect;
    DoDrawText(calc, flags | DT_CALCRECT);
    const int free = height_ - calc.Bottom;
    const int dy = layout_ == tlBottom ? free : free / 2;
    rect.Top += dy;
    rect.Bottom += dy;
  }
  DoDrawText(rect, flags);
}

// Fits the bounds to the text. While the label is being loaded its properties are still
// incomplete, so nothing is measured then; Loaded calls this once they are all in.
void TCustomLabel::AdjustBounds() {
  if (ComponentState().Contains(csLoading) || !AutoSize()) return;
  // Measuring needs a DC; without a parent window the screen's will do.
  TRect rect = ClientRect();
  // The current client width goes into the measuring as the wrapping width of a label with
  // WordWrap.
  HDC screen = GetDC(nullptr);
  // The canvas gives up a DC it may have fetched for itself before the screen's DC is put in its
  // place.
  if (auto* own = dynamic_cast<TControlCanvas*>(Canvas())) own->FreeHandle();
  Canvas()->SetHandle(screen);
  try {
    // Only the size is wanted, so the text is measured as left-aligned whatever the label's
    // alignment is.
    DoDrawText(rect, LabelFlags(taLeftJustify, wordWrap_) | DT_CALCRECT);
  } catch (...) {
    // The canvas must let go of the DC before it is released, on the way out of an exception as
    // well; else a later drawing would use a handle that is gone.
    Canvas()->SetHandle(nullptr);
    ReleaseDC(nullptr, screen);
    throw;
  }
  Canvas()->SetHandle(nullptr);
  ReleaseDC(nullptr, screen);
  int x = left_;
  // The side the alignment names stays where it is.
  TAlignment a = alignment_;
  // Reading from right to left swaps left and right; centred stays centred.
  if (UseRightToLeftReading()) a = a == taLeftJustify ? taRightJustify : a == taRightJustify ? taLeftJustify : a;
  // A right-aligned label at left 100 with width 65 whose text now needs 40 moves to 125, so its
  // right edge stays at 165. Centred, it would move by 25 / 2 = 12 to 112.
  if (a == taRightJustify)
    x += width_ - rect.Right;
  else if (a == taCenter)
    x += (width_ - rect.Right) / 2;
  // Comes last: the resize can run an OnResize handler that frees the label, and nothing of it is
  // touched after this.
  SetBounds(x, top_, rect.Right, rect.Bottom);
}

// For settings that change how large the text is. CallUserCode tells whether the label outlived
// the call, and only then is it repainted.
void TCustomLabel::TextLayoutChanged() {
  // The new size's OnResize may free the label.
  if (CallUserCode({this}, [&] { AdjustBounds(); })) Invalidate();
}

// The alignment changes where the text is drawn but not how large it is, so a repaint does and the
// bounds stay.
void TCustomLabel::SetAlignment(TAlignment value) {
  if (alignment_ == value) return;
  alignment_ = value;
  Invalidate();
}

void TCustomLabel::SetLayout(TTextLayout value) {
  if (layout_ == value) return;
  layout_ = value;
  Invalidate();
}

void TCustomLabel::SetWordWrap(bool value) {
  if (wordWrap_ == value) return;
  wordWrap_ = value;
  TextLayoutChanged();
}

// The flag in controlStyle_ is the only record of this setting, which is why the old value is
// asked through Transparent().
void TCustomLabel::SetTransparent(bool value) {
  if (Transparent() == value) return;
  if (value)
    controlStyle_ -= csOpaque;
  else
    controlStyle_ += csOpaque;
  Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool value) {
  if (showAccelChar_ == value) return;
  showAccelChar_ = value;
  TextLayoutChanged();
}

void TCustomLabel::SetFocusControl(TWinControl* value) {
  if (focusControl_ == value) return;
  // The old target is let go before the new one is taken on, so that the label hears only of the
  // control it still points to.
  if (focusControl_) focusControl_->RemoveFreeNotification(this);
  focusControl_ = value;
  // Asks to be told when the target is destroyed; Notification then clears the pointer, which
  // would otherwise dangle until the next accelerator key.
  if (value) value->FreeNotification(this);
}

// Switching on fits the label at once. Switching off leaves it at its present size, since
// AdjustBounds returns when AutoSize is off.
void TCustomLabel::SetAutoSize(bool value) {
  TGraphicControl::SetAutoSize(value);
  AdjustBounds();
}

// Makes up for the measuring that AdjustBounds refused while csLoading was set.
void TCustomLabel::Loaded() {
  TGraphicControl::Loaded();
  AdjustBounds();
}

void TCustomLabel::Notification(TComponent* AComponent, TOperation operation) {
  TGraphicControl::Notification(AComponent, operation);
  // Hears of the removal of other components too, so the pointer is cleared only for the focus
  // control itself.
  if (operation == opRemove && AComponent == focusControl_) focusControl_ = nullptr;
}

// The repaint is asked for first because AdjustBounds can end in an OnResize handler that frees
// the label.
void TCustomLabel::CMTextChanged(TMessage&) {
  Invalidate();
  AdjustBounds();
}

void TCustomLabel::CMFontChanged(TMessage& Message) {
  // The inherited handling goes first, so that the measuring after it comes on top of a finished
  // font change.
  DispatchInherited(TCustomLabel::StaticClass(), &Message);
  AdjustBounds();
}

// A label cannot take the focus, so its accelerator sends the focus to the control it names.
// Result 1 marks the key as used; if any of the conditions fails, the message is left as it came.
void TCustomLabel::CMDialogChar(TWMKey& Message) {
  if (focusControl_ && Enabled() && showAccelChar_ && IsAccel(Message.CharCode, text_) &&
      focusControl_->CanFocus()) {
    focusControl_->SetFocus();
    Message.Result = 1;
  }
}

// ===========================================================================
// TCustomEdit
// ===========================================================================

BEGIN_CLASS(TCustomEdit, TWinControl, nullptr)
  // These controls have a colour of their own: a descendant that publishes
  // ParentColor stores only a True.
  DefaultValue(b.DeclareProp(L"ParentColor", &TControl::ParentColor, &TControl::SetParentColor), false);
  b.Message<&TCustomEdit::CNCommand>(CN_COMMAND);
  b.Message<&TCustomEdit::CMEnter>(CM_ENTER);
  b.Message<&TCustomEdit::CMRecreateWnd>(CM_RECREATEWND);
  b.Message<&TCustomEdit::CMFontChanged>(CM_FONTCHANGED);
  b.Message<&TCustomEdit::CMCtl3DChanged>(CM_CTL3DCHANGED);
  b.Message<&TCustomEdit::WMSetFont>(WM_SETFONT);
END_CLASS

namespace {
// The published properties shared by TEdit and TMemo.
template <class E>
void PublishEditSettings(TClassBuilder<E>& b) {
  // A template, because the member pointers have to be those of the class being published: TEdit
  // and TMemo each pass their own builder.
  DefaultValue(b.Prop(L"BorderStyle", &E::BorderStyle, &E::SetBorderStyle), bsSingle);
  DefaultValue(b.Prop(L"CharCase", &E::CharCase, &E::SetCharCase), ecNormal);
  DefaultValue(b.Prop(L"HideSelection", &E::HideSelection, &E::SetHideSelection), true);
  DefaultValue(b.Prop(L"MaxLength", &E::MaxLength, &E::SetMaxLength), 0);
  DefaultValue(b.Prop(L"OEMConvert", &E::OEMConvert, &E::SetOEMConvert), false);
  DefaultValue(b.Prop(L"ReadOnly", &E::ReadOnly, &E::SetReadOnly), false);
  DefaultValue(b.Prop(L"ImeMode", &E::ImeMode, &E::SetImeMode), imDontCare);
  b.Prop(L"ImeName", &E::ImeName, &E::SetImeName);
  b.Prop(L"TextHint", &E::TextHint, &E::SetTextHint);
  b.Field(L"OnChange", &E::OnChange);
}
}  // namespace

BEGIN_CLASS(TEdit, TCustomEdit, (ConstructWith<TEdit, TComponent>))
  using E = TEdit;
  PublishControl(b, {L"Align", L"Anchors", L"BiDiMode", L"Color", L"Constraints", L"Ctl3D", L"DragCursor",
                     L"DragKind", L"DragMode", L"Enabled", L"Font", L"ParentBiDiMode", L"ParentColor",
                     L"ParentCtl3D", L"ParentFont", L"ParentShowHint", L"PopupMenu", L"ShowHint", L"TabOrder",
                     L"TabStop", L"Text", L"Visible"});
  DefaultValue(b.Prop(L"AutoSelect", &E::AutoSelect, &E::SetAutoSelect), true);
  DefaultValue(b.Prop(L"AutoSize", &E::AutoSize, &E::SetAutoSize), true);
  PublishEditSettings(b);
  DefaultValue(b.Prop(L"PasswordChar", &E::PasswordChar, &E::SetPasswordChar), 0);
  PublishControl(b, {L"OnClick", L"OnContextPopup", L"OnDblClick", L"OnDragDrop", L"OnDragOver", L"OnEndDrag",
                     L"OnEnter", L"OnExit", L"OnKeyDown", L"OnKeyPress", L"OnKeyUp", L"OnMouseDown",
                     L"OnMouseEnter", L"OnMouseLeave", L"OnMouseMove", L"OnMouseUp", L"OnStartDrag"});
END_CLASS

TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner) {
  // csFixedHeight is only a start: UpdateHeight at the end of the constructor keeps or removes it
  // by the border and AutoSize.
  controlStyle_ += TControlStyle{csClickEvents, csSetCaption, csDoubleClicks, csFixedHeight};
  SetBounds(left_, top_, 121, 25);
  SetTabStop(true);
  // The colour is set before the tie to the parent's colour is cut; both together give the edit
  // the window colour whatever the parent has.
  SetColor(clWindow);
  SetParentColor(false);
  TControl::SetAutoSize(true);
  // Replaces the provisional height of 25 by one measured from the font, provided AutoSize and a
  // single border are in force.
  UpdateHeight();
}

void TCustomEdit::CreateParams(TCreateParams& Params) {
  // Indexed by the ordinal of the character case: normal, upper, lower. The order has to follow
  // TEditCharCase.
  static const DWORD cases[] = {0, ES_UPPERCASE, ES_LOWERCASE};
  TWinControl::CreateParams(Params);
  CreateSubClass(Params, L"EDIT");
  Params.Style |= ES_AUTOHSCROLL | ES_AUTOVSCROLL | cases[charCase_];
  if (!hideSelection_) Params.Style |= ES_NOHIDESEL;
  if (oemConvert_) Params.Style |= ES_OEMCONVERT;
  if (readOnly_) Params.Style |= ES_READONLY;
  if (passwordChar_) Params.Style |= ES_PASSWORD;
  // Runs after the inherited CreateParams, as it edits the border bits that one has set.
  ApplyBorderStyle(Params, borderStyle_, Ctl3D());
}

void TCustomEdit::CreateWnd() {
  // Filling the new window with its text can send EN_CHANGE. While this flag is up CNCommand
  // ignores it, so making a window is not reported as an edit by the user.
  creating_ = true;
  TObjectWatch self(this);   // the window's first messages may free the edit
  try {
    TWinControl::CreateWnd();
  } catch (...) {
    // If the edit was freed on the way, the flag is gone with it and must not be written; the
    // exception goes on either way.
    if (self) creating_ = false;
    throw;
  }
  creating_ = false;
  HWND wnd = WindowHandle();
  // A limit of 0 means the edit control's own maximum, not that nothing may be typed.
  SendMessageW(wnd, EM_LIMITTEXT, static_cast<WPARAM>(maxLength_), 0);
  // ES_PASSWORD shows the system's mask character; ours replaces it.
  if (passwordChar_) SendMessageW(wnd, EM_SETPASSWORDCHAR, passwordChar_, 0);
  // FALSE makes the hint vanish as soon as the edit has the focus, even while it is still empty.
  if (!textHint_.empty()) SendMessageW(wnd, EM_SETCUEBANNER, FALSE, reinterpret_cast<LPARAM>(textHint_.c_str()));
  // A new window starts as unmodified; this hands it the flag that DestroyWnd read from the old
  // one.
  SendMessageW(wnd, EM_SETMODIFY, modified_, 0);
  UpdateHeight();
}

// The window holds the true modified flag while it exists, so it has to be read before the
// inherited call destroys the window.
void TCustomEdit::DestroyWnd() {
  if (HandleAllocated()) modified_ = SendMessageW(WindowHandle(), EM_GETMODIFY, 0, 0) != 0;
  TWinControl::DestroyWnd();
}

void TCustomEdit::Loaded() {
  TWinControl::Loaded();
  UpdateHeight();
}

void TCustomEdit::SetAutoSize(bool value) {
  TWinControl::SetAutoSize(value);
  UpdateHeight();
}

// The height is tied to the font only with AutoSize and a single border. In every other case the
// csFixedHeight flag is taken off and the present height is left alone.
void TCustomEdit::UpdateHeight() {
  if (AutoSize() && borderStyle_ == bsSingle) {
    controlStyle_ += csFixedHeight;
    AdjustHeight();
  } else {
    controlStyle_ -= csFixedHeight;
  }
}

// Called again from Loaded, so a height worked out from a half-read set of properties is never
// needed. Measures on the screen's DC, which works without a window too.
void TCustomEdit::AdjustHeight() {
  if (ComponentState().Contains(csLoading)) return;
  HDC dc = GetDC(nullptr);
  TEXTMETRICW metrics{};
  HGDIOBJ old = SelectObject(dc, font_->Handle());
  GetTextMetricsW(dc, &metrics);
  // The old font is selected back before the DC is released, since a font must not stay selected
  // in a DC that goes back to the system.
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  // The edit's own frame: a sunken edge and the inner margin above and below.
  const int frame = GetSystemMetrics(SM_CYBORDER) * (Ctl3D() ? 8 : 6);
  // With a font 16 high and a system border of 1 this makes 16 + 8 = 24 for the 3-D look and 16 +
  // 6 = 22 for the flat one. Position and width are kept.
  SetBounds(left_, top_, width_, metrics.tmHeight + frame);
}

void TCustomEdit::Change() {
  if (OnChange) OnChange(this);
}

// EN_CHANGE that arrives while CreateWnd fills the window is not a change of the text and is
// dropped.
void TCustomEdit::CNCommand(TWMCommand& Message) {
  if (Message.NotifyCode == EN_CHANGE && !creating_) Change();
}

void TCustomEdit::CMEnter(TMessage& Message) {
  // Entering by keyboard selects the text, so typing replaces it. When a mouse press brings the
  // focus, the caret belongs where the user clicked, and a multi-line edit keeps its selection in
  // any case; the window's real style is asked for that.
  if (autoSelect_ && !controlState_.Contains(csLButtonDown) && HandleAllocated() &&
      !(GetWindowLongW(WindowHandle(), GWL_STYLE) & ES_MULTILINE))
    SelectAll();
  DispatchInherited(TCustomEdit::StaticClass(), &Message);
}

// A window made anew (a new case, echo or border) starts with its caret at the
// start, and taking the focus back may select all of it: the user's next key
// would replace the text. The selection the user left is put back.
void TCustomEdit::CMRecreateWnd(TMessage& Message) {
  DWORD start = 0, end = 0;
  const bool hadWindow = HandleAllocated();
  if (hadWindow)
    SendMessageW(WindowHandle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  // Destroying and making the window runs focus and creation handlers, which may free the edit;
  // the locals above outlive it, the members do not.
  TObjectWatch self(this);
  DispatchInherited(TCustomEdit::StaticClass(), &Message);
  if (self && hadWindow && HandleAllocated())
    SendMessageW(WindowHandle(), EM_SETSEL, start, end);
}

void TCustomEdit::CMFontChanged(TMessage& Message) {
  DispatchInherited(TCustomEdit::StaticClass(), &Message);
  // Follows the inherited handling so that the measuring comes after the font change is complete.
  UpdateHeight();
}

// The frame style depends on Ctl3D (see ApplyBorderStyle) and so does the frame's share of the
// height, hence both a new window and a new height.
void TCustomEdit::CMCtl3DChanged(TMessage& Message) {
  RecreateIfAllocated(this);
  DispatchInherited(TCustomEdit::StaticClass(), &Message);
  UpdateHeight();
}

void TCustomEdit::WMSetFont(TWMSetFont& Message) {
  DispatchInherited(TCustomEdit::StaticClass(), &Message);
  // A single-line edit would keep the font's own margins; the platform's
  // edits start with none.
  if (HandleAllocated() && !(GetWindowLongW(WindowHandle(), GWL_STYLE) & ES_MULTILINE))
    SendMessageW(WindowHandle(), EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
}

void TCustomEdit::SetBorderStyle(TBorderStyle value) {
  if (borderStyle_ == value) return;
  borderStyle_ = value;
  // The height is settled first, so a new window is made at its final size at once.
  UpdateHeight();
  RecreateIfAllocated(this);
}

// The edit control reads its case style only while it is made, so a live window has to be
// replaced; text already there comes back through the normal creation. The same goes for
// HideSelection and OEMConvert below.
void TCustomEdit::SetCharCase(TEditCharCase value) {
  if (charCase_ == value) return;
  charCase_ = value;
  RecreateIfAllocated(this);
}

void TCustomEdit::SetHideSelection(bool value) {
  if (hideSelection_ == value) return;
  hideSelection_ = value;
  RecreateIfAllocated(this);
}

// A negative length counts as 0, no limit. The limit holds for what the user types or pastes; text
// that is already longer is not cut.
void TCustomEdit::SetMaxLength(int value) {
  if (value < 0) value = 0;
  maxLength_ = value;
  if (HandleAllocated()) SendMessageW(WindowHandle(), EM_LIMITTEXT, static_cast<WPARAM>(value), 0);
}

void TCustomEdit::SetOEMConvert(bool value) {
  if (oemConvert_ == value) return;
  oemConvert_ = value;
  RecreateIfAllocated(this);
}

// Going from '*' to '#' keeps the style and takes one message; going from '*' to 0 or back adds or
// removes ES_PASSWORD and takes a new window.
void TCustomEdit::SetPasswordChar(Char value) {
  if (passwordChar_ == value) return;
  // Switching the mask on or off changes ES_PASSWORD; another character only
  // needs the message.
  const bool restyle = (passwordChar_ == 0) != (value == 0);
  // Stored before the window is touched, because the recreation reads the field in CreateParams
  // and CreateWnd.
  passwordChar_ = value;
  if (!HandleAllocated()) return;
  if (restyle)
    RecreateWnd();
  else {
    SendMessageW(WindowHandle(), EM_SETPASSWORDCHAR, value, 0);
    // The repaint makes the text already shown appear with the new mask character.
    Invalidate();
  }
}

// A live edit control can switch this by message, so no new window is needed; the field is for the
// next CreateParams.
void TCustomEdit::SetReadOnly(bool value) {
  if (readOnly_ == value) return;
  readOnly_ = value;
  if (HandleAllocated()) SendMessageW(WindowHandle(), EM_SETREADONLY, value, 0);
}

// Needs no repaint of its own here: CreateWnd sends the same message again for a window made
// later.
void TCustomEdit::SetTextHint(const String& value) {
  if (textHint_ == value) return;
  textHint_ = value;
  if (HandleAllocated())
    SendMessageW(WindowHandle(), EM_SETCUEBANNER, FALSE, reinterpret_cast<LPARAM>(textHint_.c_str()));
}

// The window's flag is the true one while there is a window, since typing sets it there; the field
// only bridges the time without.
bool TCustomEdit::Modified() {
  if (HandleAllocated()) return SendMessageW(WindowHandle(), EM_GETMODIFY, 0, 0) != 0;
  return modified_;
}

void TCustomEdit::SetModified(bool value) {
  // Written in both places, so that the value is right whether or not a window exists.
  modified_ = value;
  if (HandleAllocated()) SendMessageW(WindowHandle(), EM_SETMODIFY, value, 0);
}

// Undo state, clipboard work and the selection belong to the window: without one there is nothing
// to undo, and the commands below do nothing.
bool TCustomEdit::CanUndo() {
  return HandleAllocated() && SendMessageW(WindowHandle(), EM_CANUNDO, 0, 0) != 0;
}

void TCustomEdit::Undo() {
  if (HandleAllocated()) SendMessageW(WindowHandle(), WM_UNDO, 0, 0);
}

void TCustomEdit::ClearUndo() {
  if (HandleAllocated()) SendMessageW(WindowHandle(), EM_EMPTYUNDOBUFFER, 0, 0);
}

void TCustomEdit::Clear() { SetText(String()); }

void TCustomEdit::ClearSelection() {
  if (HandleAllocated()) SendMessageW(WindowHandle(), WM_CLEAR, 0, 0);
}

void TCustomEdit::CopyToClipboard() {
  if (HandleAllocated()) SendMessageW(WindowHandle(), WM_COPY, 0, 0);
}

void TCustomEdit::CutToClipboard() {
  if (HandleAllocated()) SendMessageW(WindowHandle(), WM_CUT, 0, 0);
}

void TCustomEdit::PasteFromClipboard() {
  if (HandleAllocated()) SendMessageW(WindowHandle(), WM_PASTE, 0, 0);
}

void TCustomEdit::SelectAll() {
  // A range from 0 to -1 is the edit control's way of saying the whole text.
  if (HandleAllocated()) SendMessageW(WindowHandle(), EM_SETSEL, 0, -1);
}

int TCustomEdit::SelStart() {
  if (!HandleAllocated()) return 0;
  DWORD start = 0, end = 0;
  SendMessageW(WindowHandle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return static_cast<int>(start);
}

// Puts start and end at the same place, so an existing selection is dropped. Code that wants a
// range sets SelStart first and SelLength after it.
void TCustomEdit::SetSelStart(int value) {
  if (HandleAllocated()) SendMessageW(WindowHandle(), EM_SETSEL, value, value);
}

int TCustomEdit::SelLength() {
  if (!HandleAllocated()) return 0;
  DWORD start = 0, end = 0;
  SendMessageW(WindowHandle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return static_cast<int>(end - start);
}

// Keeps the start and moves the end: from 3 with length 4 the selection covers offsets 3 to 6.
// Then the caret is scrolled into view.
void TCustomEdit::SetSelLength(int value) {
  if (!HandleAllocated()) return;
  const int start = SelStart();
  SendMessageW(WindowHandle(), EM_SETSEL, start, start + value);
  SendMessageW(WindowHandle(), EM_SCROLLCARET, 0, 0);
}

String TCustomEdit::SelText() {
  if (!HandleAllocated()) return String();
  DWORD start = 0, end = 0;
  SendMessageW(WindowHandle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  const String text = Text();
  // Guards substr, which throws for a start beyond the text: no selection, or one past the text as
  // read, gives an empty string. In "hello" a selection from 1 to 4 gives "ell".
  if (start >= end || start >= text.size()) return String();
  return text.substr(start, std::min<size_t>(end, text.size()) - start);
}

// Without a selection this inserts at the caret. TRUE lets the user undo the replacement.
void TCustomEdit::SetSelText(const String& value) {
  if (HandleAllocated())
    SendMessageW(WindowHandle(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(value.c_str()));
}

// Copies at most BufSize - 1 characters and always ends them with a zero. With "hello" selected
// and a buffer of 4 it writes "hel" and the zero and returns 3, the count without the zero.
int TCustomEdit::GetSelTextBuf(Char* Buffer, int BufSize) {
  if (!Buffer || BufSize <= 0) return 0;
  const String s = SelText();
  const int n = std::min(BufSize - 1, static_cast<int>(s.size()));
  s.copy(Buffer, static_cast<size_t>(n));
  Buffer[n] = 0;
  return n;
}

// A null buffer counts as empty text, which deletes the selection.
void TCustomEdit::SetSelTextBuf(const Char* Buffer) { SetSelText(Buffer ? String(Buffer) : String()); }

// ===========================================================================
// TMemoStrings, TCustomMemo
// ===========================================================================

// The memo's lines as a string list over its text: lines end with CR LF; a
// line break at the very end opens no further line. A change made of several
// steps (Assign, AddStrings, Exchange, a stream read, anything between
// BeginUpdate and EndUpdate) is gathered and written once as the update ends,
// its last step: the memo's OnChange, which may free the memo and this list
// with it, runs after the list is done with itself.
class TMemoStrings : public TStrings {
 public:
  explicit TMemoStrings(TCustomMemo* memo) : memo_(memo) {}

  String Get(int index) override {
    const String text = ReadText();
    size_t start, end;
    if (index < 0 || !Locate(text, index, start, end) || index >= CountIn(text)) Error(kListIndexError, index);
    return text.substr(start, end - start);
  }
  // Nothing is cached: a call reads the text and scans it for breaks, and Get, Put, Insert and
  // Delete do so again.
  int Count() override { return CountIn(ReadText()); }

  void Put(int index, const String& s) override {
    const String text = ReadText();
    size_t start, end;
    if (index < 0 || index >= CountIn(text) || !Locate(text, index, start, end)) Error(kListIndexError, index);
    // Only the characters between the breaks are replaced; the line's own break stays.
    Replace(text, start, end, s);
  }

  void Insert(int index, const String& s) override {
    const String text = ReadText();
    // The index may equal the count, which appends.
    if (index < 0 || index > CountIn(text)) Error(kInsertLineError, index);
    size_t start, end;
    // Where a line starts at the index, the new line and a break go in before it: "a\r\n" with "b"
    // at 1 becomes "a\r\nb\r\n". Where the last line has no break there is no such start, and the
    // break is put in front: "a" with "b" at 1 becomes "a\r\nb".
    if (Locate(text, index, start, end))
      Replace(text, start, start, s + L"\r\n");
    else
      Replace(text, text.size(), text.size(), L"\r\n" + s);
  }

  // Takes one break away with the line so that no empty line stays behind. From "a\r\nb" deleting
  // 0 removes offsets 0 to 2 and leaves "b"; deleting 1, which has no break of its own, removes 1
  // to 3 and leaves "a". A lone line without a break just becomes empty.
  void Delete(int index) override {
    const String text = ReadText();
    size_t start, end;
    if (index < 0 || index >= CountIn(text) || !Locate(text, index, start, end)) Error(kListIndexError, index);
    if (end + 2 <= text.size())
      Replace(text, start, end + 2, String());  // the line and its break
    else
      Replace(text, start >= 2 ? start - 2 : start, end, String());  // the last line and the break before it
  }

  void Clear() override { WriteText(String()); }

 protected:
  String GetTextStr() override { return ReadText(); }
  void SetTextStr(const String& text) override { WriteText(text); }
  void SetUpdateState(bool updating) override {
    if (updating) {
      // From here to the end of the update ReadText and Replace work on this copy, and the memo's
      // own text stays as it was.
      pending_ = memo_->Text();
      gathering_ = true;
      if (memo_->HandleAllocated()) SendMessageW(memo_->WindowHandle(), WM_SETREDRAW, FALSE, 0);
      return;
    }
    // Has to be cleared before the write below, or Replace would put the text into pending_ again
    // and the memo would never get it.
    gathering_ = false;
    String text;
    // The text moves into a local, which stays valid even if the memo's OnChange frees this list
    // during the final Replace.
    text.swap(pending_);
    // Compared with the gathered text below, so an update that changed nothing writes nothing and
    // tells of nothing.
    const String old = memo_->Text();
    if (memo_->HandleAllocated()) {
      SendMessageW(memo_->WindowHandle(), WM_SETREDRAW, TRUE, 0);
      // While redrawing was off the window painted nothing, so all of it is painted now.
      memo_->Invalidate();
    }
    // As one undoable replacement of the whole text, which tells of the change
    // as each step did.
    if (text != old) Replace(old, 0, old.size(), text);
  }

 private:
  // One more than the number of breaks, less one when the text ends with a break: "a\r\nb" and
  // "a\r\nb\r\n" both have two lines, a lone "\r\n" has one, and empty text has none.
  static int CountIn(const String& text) {
    if (text.empty()) return 0;
    int n = 1;
    for (size_t p = text.find(L"\r\n"); p != String::npos; p = text.find(L"\r\n", p + 2)) ++n;
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, L"\r\n") == 0) --n;
    return n;
  }
  // The offsets of line `index` (which may be the empty line after a final
  // break); false when the text has fewer lines.
  static bool Locate(const String& text, int index, size_t& start, size_t& end) {
    // Walks from break to break. A line runs up to, but not including, its CR LF, and the last one
    // to the end of the text. Index 0 is found even in empty text, which lets Insert work on an
    // empty memo.
    start = 0;
    for (int i = 0; i < index; ++i) {
      const size_t p = text.find(L"\r\n", start);
      if (p == String::npos) return false;
      start = p + 2;
    }
    end = text.find(L"\r\n", start);
    if (end == String::npos) end = text.size();
    return true;
  }
  // The one place that decides what the current text is; all reading in this class comes through
  // here, so gathered changes are seen by the next step of the same update.
  String ReadText() { return gathering_ ? pending_ : memo_->Text(); }
  void WriteText(const String& text) {
    if (gathering_)
      pending_ = text;
    else
      memo_->SetText(text);
  }
  // Replaces text[start, end) in the memo, through the window's undoable
  // selection replacement when there is a window.
  void Replace(const String& text, size_t start, size_t end, const String& with) {
    // `text` must be the current text that the offsets were worked out on; callers read it just
    // before.
    if (gathering_) {
      pending_ = text;
      pending_.replace(start, end - start, with);
    } else if (memo_->HandleAllocated()) {
      HWND wnd = memo_->WindowHandle();
      // Selects the old range and puts the new text over it. The window reports this with
      // EN_CHANGE, through which CNCommand runs the memo's OnChange. That handler may free the
      // memo, so nothing follows the second message.
      SendMessageW(wnd, EM_SETSEL, start, end);
      SendMessageW(wnd, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(with.c_str()));
    } else {
      String t = text;
      t.replace(start, end - start, with);
      memo_->SetText(t);
    }
  }

  // Points back to the owner: the memo makes this list in its constructor and deletes it in its
  // destructor.
  TCustomMemo* memo_;
  // True between the two SetUpdateState calls; only then does pending_ mean anything.
  bool gathering_ = false;
  String pending_;
};

BEGIN_CLASS(TCustomMemo, TCustomEdit, nullptr)
  b.Message<&TCustomMemo::WMGetDlgCode>(WM_GETDLGCODE);
END_CLASS

BEGIN_CLASS(TMemo, TCustomMemo, (ConstructWith<TMemo, TComponent>))
  using M = TMemo;
  PublishControl(b, {L"Align", L"Anchors", L"BiDiMode", L"Color", L"Constraints", L"Ctl3D", L"DragCursor",
                     L"DragKind", L"DragMode", L"Enabled", L"Font", L"ParentBiDiMode", L"ParentColor",
                     L"ParentCtl3D", L"ParentFont", L"ParentShowHint", L"PopupMenu", L"ShowHint", L"TabOrder",
                     L"TabStop", L"Visible"});
  DefaultValue(b.Prop(L"Alignment", &M::Alignment, &M::SetAlignment), taLeftJustify);
  PublishEditSettings(b);
  b.Prop(L"Lines", &M::Lines, &M::SetLines);
  DefaultValue(b.Prop(L"ScrollBars", &M::ScrollBars, &M::SetScrollBars), ssNone);
  DefaultValue(b.Prop(L"WantReturns", &M::WantReturns, &M::SetWantReturns), true);
  DefaultValue(b.Prop(L"WantTabs", &M::WantTabs, &M::SetWantTabs), false);
  DefaultValue(b.Prop(L"WordWrap", &M::WordWrap, &M::SetWordWrap), true);
  PublishControl(b, {L"OnClick", L"OnContextPopup", L"OnDblClick", L"OnDragDrop", L"OnDragOver", L"OnEndDrag",
                     L"OnEnter", L"OnExit", L"OnKeyDown", L"OnKeyPress", L"OnKeyUp", L"OnMouseDown",
                     L"OnMouseEnter", L"OnMouseLeave", L"OnMouseMove", L"OnMouseUp", L"OnStartDrag"});
END_CLASS

TCustomMemo::TCustomMemo(TComponent* AOwner) : TCustomEdit(AOwner) {
  // Made once and kept for the memo's whole life, so the pointer that Lines() hands out does not
  // change when the window is made anew.
  lines_ = Make<TMemoStrings>(this);
  // Undoes what the edit's constructor set up: a memo's height is free and not one line of its
  // font. The TControl version only changes the setting, without the edit's UpdateHeight.
  TControl::SetAutoSize(false);
  controlStyle_ -= csFixedHeight;
  SetBounds(left_, top_, 185, 89);
}

TCustomMemo::~TCustomMemo() { delete lines_; }

void TCustomMemo::CreateParams(TCreateParams& Params) {
  // Both tables are indexed by enum ordinals: no bar, horizontal, vertical, both; and left, right,
  // centre.
  static const DWORD scrollBars[] = {0, WS_HSCROLL, WS_VSCROLL, WS_HSCROLL | WS_VSCROLL};
  static const DWORD align[] = {ES_LEFT, ES_RIGHT, ES_CENTER};
  TCustomEdit::CreateParams(Params);
  // The inherited styles are for a single line: sideways scrolling would keep the text from
  // wrapping, and a multi-line edit does not mask its text.
  Params.Style &= ~(ES_AUTOHSCROLL | ES_PASSWORD);
  Params.Style |= ES_MULTILINE | ES_AUTOVSCROLL | scrollBars[scrollBars_] | align[alignment_];
  // Without word wrap (or with a horizontal bar) long lines scroll sideways.
  if (!wordWrap_ || scrollBars_ == ssHorizontal || scrollBars_ == ssBoth) Params.Style |= ES_AUTOHSCROLL;
}

TStrings* TCustomMemo::Lines() const { return lines_; }

// Copies the other list's lines; the memo keeps its own list object and takes no ownership of
// `value`.
void TCustomMemo::SetLines(TStrings* value) { lines_->Assign(value); }

void TCustomMemo::SetAlignment(TAlignment value) {
  if (alignment_ == value) return;
  alignment_ = value;
  RecreateIfAllocated(this);
}

void TCustomMemo::SetScrollBars(TScrollStyle value) {
  if (scrollBars_ == value) return;
  scrollBars_ = value;
  RecreateIfAllocated(this);
}

// Wrapping is the absence of ES_AUTOHSCROLL, which the window reads only while it is made.
void TCustomMemo::SetWordWrap(bool value) {
  if (wordWrap_ == value) return;
  wordWrap_ = value;
  RecreateIfAllocated(this);
}

// Counts lines by CR LF, as Lines does, and not by where the window wraps them. In "ab\r\ncd" the
// caret at offset 5 has one break before it, so Y is 1 and X is 5 - 4 = 1. With a selection its
// end counts as the caret.
TPoint TCustomMemo::CaretPos() {
  if (!HandleAllocated()) return {};
  DWORD start = 0, end = 0;
  SendMessageW(WindowHandle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  const String text = Text();
  const size_t caret = std::min<size_t>(end, text.size());
  TPoint p;
  size_t lineStart = 0;
  // A caret standing right before a break still belongs to the line that ends there, hence < and
  // not <=.
  for (size_t q = text.find(L"\r\n"); q != String::npos && q < caret; q = text.find(L"\r\n", q + 2)) {
    ++p.Y;
    lineStart = q + 2;
  }
  p.X = static_cast<int>(caret - lineStart);
  return p;
}

// The reverse of CaretPos, bringing wild values into range: a line beyond the last becomes the
// last, a negative column 0, a column past the line its end. In "ab\r\ncd" the position X 10, Y 1
// gives offset 6.
void TCustomMemo::SetCaretPos(TPoint value) {
  if (!HandleAllocated()) return;
  const String text = Text();
  size_t start = 0;
  for (int i = 0; i < value.Y; ++i) {
    const size_t q = text.find(L"\r\n", start);
    if (q == String::npos) break;
    start = q + 2;
  }
  size_t lineEnd = text.find(L"\r\n", start);
  if (lineEnd == String::npos) lineEnd = text.size();
  const size_t caret = std::min(start + static_cast<size_t>(std::max(0, value.X)), lineEnd);
  SendMessageW(WindowHandle(), EM_SETSEL, caret, caret);
  SendMessageW(WindowHandle(), EM_SCROLLCARET, 0, 0);
}

void TCustomMemo::KeyPress(Char& Key) {
  // OnKeyPress may free the memo.
  TObjectWatch guard(this);
  TCustomEdit::KeyPress(Key);
  // Alive comes first, as wantReturns_ must not be read from a freed memo. Setting the key to 0
  // keeps the Enter from becoming a line break.
  if (guard.Alive() && Key == L'\r' && !wantReturns_) Key = 0;
}

// Tells the dialog handling which keys the memo wants for itself. Tab is set or cleared outright,
// whatever the inherited answer was.
void TCustomMemo::WMGetDlgCode(TWMGetDlgCode& Message) {
  DispatchInherited(TCustomMemo::StaticClass(), &Message);
  if (wantTabs_)
    Message.Result |= DLGC_WANTTAB;
  else
    Message.Result &= ~DLGC_WANTTAB;
  // A multi-line edit asks for all keys. Without this bit the Enter that the memo does not want is
  // free to reach the form's default button.
  if (!wantReturns_) Message.Result &= ~DLGC_WANTALLKEYS;
}

// ===========================================================================
// TButtonControl
// ===========================================================================

IMPLEMENT_CLASS(TButtonControl, TWinControl, nullptr)

TButtonControl::TButtonControl(TComponent* AOwner) : TWinControl(AOwner) {}

// Descendants call this first and then set the BUTTON class, so the wrapping bit is there for push
// buttons, check boxes and radio buttons alike.
void TButtonControl::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  if (wordWrap_) Params.Style |= BS_MULTILINE;
}

void TButtonControl::SetWordWrap(bool value) {
  if (wordWrap_ == value) return;
  wordWrap_ = value;
  RecreateIfAllocated(this);
}

// Takes the focus itself before a press reaches the system's button, and filters the clicks that
// must not count. The system's button would also take the focus, but could then no longer be
// stopped from acting on the press.
void TButtonControl::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (!ComponentState().Contains(csDesigning) && !Focused()) {
        // While this flag is up, a CN_COMMAND that comes with the focus change is dropped below,
        // and a radio button does not check itself on WM_SETFOCUS.
        clicksDisabled_ = true;
        // The focus runs the enter handlers, which may free the button.
        if (!CallUserCode({this}, [&] { ::SetFocus(WindowHandle()); })) return;
        clicksDisabled_ = false;
        // Something took the focus elsewhere (a validating exit, say): the
        // press does not reach the button.
        if (!Focused()) return;
      }
      break;
    case CN_COMMAND:
      // Reached through focus changes and through states set by an action; the user did not click
      // then.
      if (clicksDisabled_) return;
      break;
  }
  TWinControl::WndProc(Message);
}

TClass TButtonControl::GetActionLinkClass() { return TButtonActionLink::StaticClass(); }

void TButtonControl::ActionChange(TObject* Sender, bool CheckDefaults) {
  TWinControl::ActionChange(Sender, CheckDefaults);
  if (auto* action = dynamic_cast<TCustomAction*>(Sender)) {
    // CheckDefaults asks to fill in only what still has its default: a button that is already
    // checked has a state of its own and keeps it.
    if (!CheckDefaults || !Checked()) {
      // The action already ran (or decided) the click: showing its checked
      // state must not click again.
      // A descendant's SetChecked may tell its owner, whose handlers may
      // free the button: the flag is put back only on a button still there.
      clicksDisabled_ = true;
      TAliveScope alive{this};
      try {
        SetChecked(action->Checked());
      } catch (...) {
        // The flag must come down on an exception too, or the button would ignore every later
        // click.
        if (alive) clicksDisabled_ = false;
        throw;
      }
      if (alive) clicksDisabled_ = false;
    }
  }
}

// ===========================================================================
// TCustomButton
// ===========================================================================

BEGIN_CLASS(TCustomButton, TButtonControl, nullptr)
  b.Message<&TCustomButton::CNCommand>(CN_COMMAND);
  b.Message<&TCustomButton::CMDialogKey>(CM_DIALOGKEY);
  b.Message<&TCustomButton::CMDialogChar>(CM_DIALOGCHAR);
  b.Message<&TCustomButton::CMFocusChanged>(CM_FOCUSCHANGED);
END_CLASS

BEGIN_CLASS(TButton, TCustomButton, (ConstructWith<TButton, TComponent>))
  using B = TButton;
  PublishControl(b, {L"Action", L"Align", L"Anchors", L"BiDiMode"});
  DefaultValue(b.Prop(L"Cancel", &B::Cancel, &B::SetCancel), false);
  PublishControl(b, {L"Caption", L"Constraints"});
  DefaultValue(b.Prop(L"Default", &B::Default, &B::SetDefault), false);
  PublishControl(b, {L"DragCursor", L"DragKind", L"DragMode", L"Enabled", L"Font"});
  DefaultValue(b.Prop(L"ModalResult", &B::ModalResult, &B::SetModalResult), 0);
  PublishControl(b, {L"ParentBiDiMode", L"ParentFont", L"ParentShowHint", L"PopupMenu", L"ShowHint",
                     L"TabOrder", L"TabStop", L"Visible"});
  DefaultValue(b.Prop(L"WordWrap", &B::WordWrap, &B::SetWordWrap), false);
  PublishControl(b, {L"OnClick", L"OnContextPopup", L"OnDragDrop", L"OnDragOver", L"OnEndDrag", L"OnEnter",
                     L"OnExit", L"OnKeyDown", L"OnKeyPress", L"OnKeyUp", L"OnMouseDown", L"OnMouseEnter",
                     L"OnMouseLeave", L"OnMouseMove", L"OnMouseUp", L"OnStartDrag"});
END_CLASS

TCustomButton::TCustomButton(TComponent* AOwner) : TButtonControl(AOwner) {
  // Replaces the inherited style set instead of adding to it. csClickEvents is left out: a
  // button's clicks arrive as BN_CLICKED through CNCommand.
  controlStyle_ = TControlStyle{csSetCaption, csDoubleClicks};
  SetBounds(left_, top_, 75, 25);
  SetTabStop(true);
}

void TCustomButton::CreateParams(TCreateParams& Params) {
  TButtonControl::CreateParams(Params);
  CreateSubClass(Params, L"BUTTON");
  Params.Style |= default_ ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
}

void TCustomButton::CreateWnd() {
  TButtonControl::CreateWnd();
  // active_ says whether this button answers Enter right now. Until the first focus change is
  // reported that is the form's default button.
  active_ = default_;
}

// The form's modal result is set before OnClick runs, so the handler can still change it, for
// instance back to 0 to keep the dialog open. The inherited Click comes last because the handler
// may free the button.
void TCustomButton::Click() {
  if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(modalResult_);
  TButtonControl::Click();
}

void TCustomButton::SetDefault(bool value) {
  if (default_ == value) return;
  default_ = value;
  if (!HandleAllocated()) return;
  // Let every button of the form decide again which one draws as default.
  if (TCustomForm* form = GetParentForm(this)) {
    TWinControl* focused = form->FocusedControl();
    // Repeats the focus message with the focus where it is, so each button works out its active_
    // and its frame again in CMFocusChanged, the old default button as well as this one.
    form->Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(focused));
  } else {
    // Without a form there are no other buttons to agree with, so this one simply shows its own
    // setting.
    SetButtonStyle(value);
  }
}

void TCustomButton::SetButtonStyle(bool ADefault) {
  if (!HandleAllocated()) return;
  const DWORD style = ADefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
  HWND wnd = WindowHandle();
  // The low four bits of the style hold the button's type. Sending the message only for a real
  // change saves a repaint on every focus move.
  if ((GetWindowLongW(wnd, GWL_STYLE) & 0x0F) != style) SendMessageW(wnd, BM_SETSTYLE, style, TRUE);
}

void TCustomButton::CNCommand(TWMCommand& Message) {
  if (Message.NotifyCode == BN_CLICKED) Click();
}

void TCustomButton::CMDialogKey(TWMKey& Message) {
  // Cuts the key state down to Shift, Alt and Ctrl and asks whether nothing is left: Shift+Enter
  // leaves ssShift and so does not press the button.
  const bool plain = (KeyDataToShiftState(Message.KeyData) * TShiftState{ssShift, ssAlt, ssCtrl}).Empty();
  // Enter goes by active_, which moves with the focus, Esc by cancel_, which is fixed.
  if (((Message.CharCode == VK_RETURN && active_) || (Message.CharCode == VK_ESCAPE && cancel_)) && plain &&
      CanFocus()) {
    // The click may free the button. After it only the message is written, which belongs to the
    // caller.
    Click();
    Message.Result = 1;
    return;
  }
  DispatchInherited(TCustomButton::StaticClass(), &Message);
}

void TCustomButton::CMDialogChar(TWMKey& Message) {
  if (IsAccel(Message.CharCode, Caption()) && CanFocus()) {
    // The accelerator presses the button without moving the focus to it, unlike that of a check
    // box or radio button.
    Click();
    Message.Result = 1;
    return;
  }
  DispatchInherited(TCustomButton::StaticClass(), &Message);
}

// A focused push button takes over Enter; when anything else has the focus, the default button has
// it. With OK as default, focusing Cancel makes Cancel the active one, and moving on to an edit
// gives the role back to OK. A null sender counts as "anything else".
void TCustomButton::CMFocusChanged(TCMFocusChanged& Message) {
  if (dynamic_cast<TCustomButton*>(Message.Sender))
    active_ = Message.Sender == this;
  else
    active_ = default_;
  // The new style redraws an owner-drawn button at once, and its drawing
  // handlers may free it.
  if (!CallUserCode({this}, [&] { SetButtonStyle(active_); })) return;
  DispatchInherited(TCustomButton::StaticClass(), &Message);
}

// ===========================================================================
// TCustomCheckBox
// ===========================================================================

BEGIN_CLASS(TCustomCheckBox, TButtonControl, nullptr)
  b.Message<&TCustomCheckBox::CNCommand>(CN_COMMAND);
  b.Message<&TCustomCheckBox::CMDialogChar>(CM_DIALOGCHAR);
END_CLASS

BEGIN_CLASS(TCheckBox, TCustomCheckBox, (ConstructWith<TCheckBox, TComponent>))
  using C = TCheckBox;
  PublishControl(b, {L"Action"});
  DefaultValue(b.Prop(L"Alignment", &C::Alignment, &C::SetAlignment), taRightJustify);
  DefaultValue(b.Prop(L"AllowGrayed", &C::AllowGrayed, &C::SetAllowGrayed), false);
  PublishControl(b, {L"Anchors", L"BiDiMode", L"Caption"});
  // Not written to the form stream: State carries the same fact and the greyed value besides.
  b.Prop(L"Checked", &C::Checked, &C::SetChecked).Stored = [](TObject*) { return false; };
  PublishControl(b, {L"Color", L"Constraints", L"Ctl3D", L"DragCursor", L"DragKind", L"DragMode", L"Enabled",
                     L"Font", L"ParentBiDiMode", L"ParentColor", L"ParentCtl3D", L"ParentFont",
                     L"ParentShowHint", L"PopupMenu", L"ShowHint"});
  DefaultValue(b.Prop(L"State", &C::State, &C::SetState), cbUnchecked);
  PublishControl(b, {L"TabOrder", L"TabStop", L"Visible"});
  DefaultValue(b.Prop(L"WordWrap", &C::WordWrap, &C::SetWordWrap), false);
  PublishControl(b, {L"OnClick", L"OnContextPopup", L"OnDragDrop", L"OnDragOver", L"OnEndDrag", L"OnEnter",
                     L"OnExit", L"OnKeyDown", L"OnKeyPress", L"OnKeyUp", L"OnMouseDown", L"OnMouseEnter",
                     L"OnMouseLeave", L"OnMouseMove", L"OnMouseUp", L"OnStartDrag"});
END_CLASS

TCustomCheckBox::TCustomCheckBox(TComponent* AOwner) : TButtonControl(AOwner) {
  controlStyle_ = TControlStyle{csSetCaption, csDoubleClicks};
  SetBounds(left_, top_, 97, 17);
  SetTabStop(true);
}

void TCustomCheckBox::CreateParams(TCreateParams& Params) {
  TButtonControl::CreateParams(Params);
  CreateSubClass(Params, L"BUTTON");
  // The three-state style without automatic toggling: the control decides
  // the next state itself (Toggle) so that AllowGrayed is honoured.
  Params.Style |= BS_3STATE;
  // The alignment names the side of the text, and right-to-left reading turns it round, so exactly
  // one of the two conditions puts the text left of the box. With the default taRightJustify in a
  // left-to-right layout both are false and the text stays on the right.
  const bool textLeft = (alignment_ == taLeftJustify) != UseRightToLeftReading();
  if (textLeft) Params.Style |= BS_LEFTTEXT;
}

void TCustomCheckBox::CreateWnd() {
  TButtonControl::CreateWnd();
  // A new window starts unchecked and gets the kept state here. The value is passed as it is, so
  // the order of TCheckBoxState must stay that of BST_UNCHECKED, BST_CHECKED and BST_INDETERMINATE
  // (0, 1, 2).
  SendMessageW(WindowHandle(), BM_SETCHECK, static_cast<WPARAM>(state_), 0);
}

void TCustomCheckBox::SetAlignment(TLeftRight value) {
  if (alignment_ == value) return;
  alignment_ = value;
  RecreateIfAllocated(this);
}

// The one way to a new state, for code and user alike, and both bring a Click unless clicks are
// disabled. Field and window are up to date before the handler runs. An unchanged value returns
// early, so a handler that sets the same state again does not loop.
void TCustomCheckBox::SetState(TCheckBoxState value) {
  if (state_ == value) return;
  state_ = value;
  if (HandleAllocated()) SendMessageW(WindowHandle(), BM_SETCHECK, static_cast<WPARAM>(value), 0);
  if (!ClicksDisabled()) Click();
}

// With AllowGrayed the round is unchecked, greyed, checked, unchecked; without it just unchecked
// and checked. A box that code has set to grey goes on to checked in either case.
void TCustomCheckBox::Toggle() {
  switch (state_) {
    case cbUnchecked:
      SetState(allowGrayed_ ? cbGrayed : cbChecked);
      break;
    case cbChecked:
      SetState(cbUnchecked);
      break;
    case cbGrayed:
      SetState(cbChecked);
      break;
  }
}

void TCustomCheckBox::CNCommand(TWMCommand& Message) {
  if (Message.NotifyCode == BN_CLICKED) Toggle();
}

void TCustomCheckBox::CMDialogChar(TWMKey& Message) {
  if (IsAccel(Message.CharCode, Caption()) && CanFocus()) {
    // The key counts as used even if the focus is then refused, so it does not go looking for
    // another control.
    Message.Result = 1;
    // The focus runs the exit and enter handlers, which may free the box.
    TObjectWatch guard(this);
    SetFocus();
    // A validating exit handler may have kept the focus elsewhere; then the box keeps its state.
    if (guard.Alive() && Focused()) Toggle();
    return;
  }
  DispatchInherited(TCustomCheckBox::StaticClass(), &Message);
}

// ===========================================================================
// TRadioButton
// ===========================================================================

BEGIN_CLASS(TRadioButton, TButtonControl, (ConstructWith<TRadioButton, TComponent>))
  using R = TRadioButton;
  b.Message<&TRadioButton::CNCommand>(CN_COMMAND);
  b.Message<&TRadioButton::CMDialogChar>(CM_DIALOGCHAR);
  b.Message<&TRadioButton::WMSetFocus>(WM_SETFOCUS);
  PublishControl(b, {L"Action"});
  DefaultValue(b.Prop(L"Alignment", &R::Alignment, &R::SetAlignment), taRightJustify);
  PublishControl(b, {L"Anchors", L"BiDiMode", L"Caption"});
  // An action that decides the checked state keeps it.
  DefaultValue(b.Prop(L"Checked", &R::Checked, &R::SetChecked), false).Stored = [](TObject* o) {
    auto* link = dynamic_cast<TButtonActionLink*>(static_cast<R*>(o)->ActionLink());
    return !link || !link->IsCheckedLinked();
  };
  PublishControl(b, {L"Color", L"Constraints", L"Ctl3D", L"DoubleBuffered", L"DragCursor", L"DragKind",
                     L"DragMode", L"Enabled", L"Font", L"ParentBiDiMode", L"ParentColor", L"ParentCtl3D",
                     L"ParentFont", L"ParentShowHint", L"PopupMenu", L"ShowHint", L"TabOrder", L"TabStop",
                     L"Visible"});
  DefaultValue(b.Prop(L"WordWrap", &R::WordWrap, &R::SetWordWrap), false);
  PublishControl(b, {L"OnClick", L"OnContextPopup", L"OnDblClick", L"OnDragDrop", L"OnDragOver", L"OnEndDrag",
                     L"OnEnter", L"OnExit", L"OnKeyDown", L"OnKeyPress", L"OnKeyUp", L"OnMouseDown",
                     L"OnMouseEnter", L"OnMouseLeave", L"OnMouseMove", L"OnMouseUp", L"OnStartDrag"});
END_CLASS

TRadioButton::TRadioButton(TComponent* AOwner) : TButtonControl(AOwner) {
  controlStyle_ = TControlStyle{csSetCaption, csDoubleClicks};
  // No tab stop is set here, unlike for the other buttons: SetChecked gives it to the button that
  // is checked.
  SetBounds(left_, top_, 113, 17);
}

void TRadioButton::CreateParams(TCreateParams& Params) {
  TButtonControl::CreateParams(Params);
  CreateSubClass(Params, L"BUTTON");
  // The plain style, not the automatic one: the control checks itself and
  // its siblings, so that code, clicks and keys all go one way.
  Params.Style |= BS_RADIOBUTTON;
  // The same rule as for the check box: right-to-left reading reverses the side the alignment
  // names.
  const bool textLeft = (alignment_ == taLeftJustify) != UseRightToLeftReading();
  if (textLeft) Params.Style |= BS_LEFTTEXT;
}

void TRadioButton::CreateWnd() {
  TButtonControl::CreateWnd();
  // Hands a new window the kept state. This message sends no BN_CLICKED back, so no Click follows.
  SendMessageW(WindowHandle(), BM_SETCHECK, checked_ ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TRadioButton::SetAlignment(TLeftRight value) {
  if (alignment_ == value) return;
  alignment_ = value;
  RecreateIfAllocated(this);
}

// Keeps a group down to one checked button: this one is marked first, then the siblings are
// cleared, then Click runs, so a handler finds the group settled. Unchecking stops halfway: it
// clears no siblings and brings no Click, which also keeps the calls among siblings from going
// round in circles.
void TRadioButton::SetChecked(bool value) {
  if (checked_ == value) return;
  checked_ = value;
  // Tab reaches a group at its checked button.
  SetTabStop(value);
  if (HandleAllocated()) SendMessageW(WindowHandle(), BM_SETCHECK, value ? BST_CHECKED : BST_UNCHECKED, 0);
  if (!value) return;
  TurnSiblingsOff();
  if (!ClicksDisabled()) Click();
}

// The group is simply all radio buttons directly on the same parent; to have two groups, put them
// on two parents.
void TRadioButton::TurnSiblingsOff() {
  TWinControl* parent = Parent();
  if (!parent) return;
  // Gathered before the first one is changed, so the walk over the parent's controls is finished
  // when actions and setters start to run.
  std::vector<TRadioButton*> siblings;
  for (int i = 0; i < parent->ControlCount(); ++i)
    if (auto* radio = dynamic_cast<TRadioButton*>(parent->Controls(i)); radio && radio != this)
      siblings.push_back(radio);
  for (TRadioButton* radio : siblings) {
    // The action of an unchecked button that checks itself on execution
    // is unchecked with it.
    if (auto* action = dynamic_cast<TCustomAction*>(radio->Action()); action && action->AutoCheck())
      action->SetChecked(false);
    // Also covers buttons without such an action; where the action has already cleared the button,
    // this call returns at once.
    radio->SetChecked(false);
  }
}

void TRadioButton::CNCommand(TWMCommand& Message) {
  switch (Message.NotifyCode) {
    case BN_CLICKED:
      // A click on a button that is already checked changes nothing and so brings no Click.
      SetChecked(true);
      break;
    case BN_DOUBLECLICKED:
      DblClick();
      break;
  }
}

// Reaching an unchecked button by keyboard checks it. With the mouse the button holds the capture
// or has its clicks disabled, and the BN_CLICKED that follows does the checking instead.
void TRadioButton::WMSetFocus(TWMSetFocus& Message) {
  DispatchInherited(TRadioButton::StaticClass(), &Message);
  if (checked_ || ClicksDisabled() || !HandleAllocated() || GetCapture() == WindowHandle()) return;
  // Only a window that looks like a radio button does so (a descendant may
  // draw its own).
  const DWORD type = static_cast<DWORD>(GetWindowLongW(WindowHandle(), GWL_STYLE)) & BS_TYPEMASK;
  if (type != BS_RADIOBUTTON && type != BS_AUTORADIOBUTTON) return;
  // The handlers run by the inherited call may have sent the focus on; a button that lost it again
  // is not checked.
  if (GetFocus() == WindowHandle()) SetChecked(true);
}

// The accelerator focuses the button; the focus checks it.
void TRadioButton::CMDialogChar(TWMKey& Message) {
  if (IsAccel(Message.CharCode, Caption()) && CanFocus()) {
    // WMSetFocus does the checking, so a refused focus also leaves the group as it was.
    SetFocus();
    Message.Result = 1;
    return;
  }
  DispatchInherited(TRadioButton::StaticClass(), &Message);
}

// ===========================================================================
// TButtonActionLink
// ===========================================================================

IMPLEMENT_CLASS(TButtonActionLink, TWinControlActionLink, (ConstructWith<TButtonActionLink, TObject>))

TButtonActionLink::TButtonActionLink(TObject* AClient) : TWinControlActionLink(AClient) {}

void TButtonActionLink::AssignClient(TObject* AClient) {
  TWinControlActionLink::AssignClient(AClient);
  // Kept with its own type, so the methods below need no cast; a client that is not a button
  // raises here and not later in use.
  button_ = dynamic_cast<TButtonControl*>(AClient);
  if (!button_) throw EInvalidCast(L"Invalid class typecast");
}

// The link holds only while button and action agree. A button whose state was set apart from its
// action is no longer driven by it.
bool TButtonActionLink::IsCheckedLinked() {
  auto* a = dynamic_cast<TCustomAction*>(Action());
  return TWinControlActionLink::IsCheckedLinked() && a && button_->Checked() == a->Checked();
}

void TButtonActionLink::SetChecked(bool value) {
  if (!IsCheckedLinked()) return;
  // A descendant's SetChecked may tell its owner, whose handlers may free
  // the button, and this link with it.
  TButtonControl* button = button_;
  // The action is passing on its own state. Without this the button's setter would run Click, as
  // if the user had pressed it.
  button->SetClicksDisabled(true);
  TAliveScope alive{button};
  try {
    button->SetChecked(value);
  } catch (...) {
    if (alive) button->SetClicksDisabled(false);
    throw;
  }
  if (alive) button->SetClicksDisabled(false);
}

// ===========================================================================
// TCustomGroupBox
// ===========================================================================

BEGIN_CLASS(TCustomGroupBox, TCustomControl, nullptr)
  b.Message<&TCustomGroupBox::CMTextChanged>(CM_TEXTCHANGED);
  b.Message<&TCustomGroupBox::CMFontChanged>(CM_FONTCHANGED);
  b.Message<&TCustomGroupBox::CMDialogChar>(CM_DIALOGCHAR);
END_CLASS

BEGIN_CLASS(TGroupBox, TCustomGroupBox, (ConstructWith<TGroupBox, TComponent>))
  PublishControl(b, {L"Align", L"Anchors", L"BiDiMode", L"Caption", L"Color", L"Constraints", L"Ctl3D",
                     L"DoubleBuffered", L"DragCursor", L"DragKind", L"DragMode", L"Enabled", L"Font",
                     L"ParentBackground", L"ParentBiDiMode", L"ParentColor", L"ParentCtl3D", L"ParentFont",
                     L"ParentShowHint", L"PopupMenu", L"ShowHint", L"TabOrder", L"TabStop", L"Visible",
                     L"OnClick", L"OnContextPopup", L"OnDblClick", L"OnDragDrop", L"OnDragOver", L"OnEndDrag",
                     L"OnEnter", L"OnExit", L"OnMouseDown", L"OnMouseEnter", L"OnMouseLeave", L"OnMouseMove",
                     L"OnMouseUp", L"OnStartDrag"});
END_CLASS

TCustomGroupBox::TCustomGroupBox(TComponent* AOwner) : TCustomControl(AOwner) {
  controlStyle_ = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks,
                                csReplicatable};
  SetBounds(left_, top_, 185, 105);
}

void TCustomGroupBox::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  // The caption and frame are painted relative to the whole box.
  Params.WindowClass.style |= CS_HREDRAW | CS_VREDRAW;
}

// Keeps the children clear of caption and frame. From a rectangle of 185 by 105, a font 16 high
// and the 3-D frame of 2 leave left 2, top 18, right 183 and bottom 103.
void TCustomGroupBox::AdjustClientRect(TRect& Rect) {
  TCustomControl::AdjustClientRect(Rect);
  // Measured on the screen's DC, as the children may be laid out before the box has a window.
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font_->Handle());
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  Rect.Top += tm.tmHeight;
  const int inset = Ctl3D() ? 2 : 1;
  Rect.Left += inset;
  Rect.Top += inset;
  Rect.Right -= inset;
  Rect.Bottom -= inset;
}

void TCustomGroupBox::Paint() {
  TCanvas* canvas = Canvas();
  canvas->SetFont(font_);
  canvas->Brush()->SetColor(color_);
  canvas->Brush()->SetStyle(bsSolid);
  canvas->FillRect(ClientRect());
  const int textHeight = canvas->TextHeight(L"0");
  // The top line of the frame runs through the middle of the caption: a text height of 16 puts it
  // at 7.
  TRect frame(0, textHeight / 2 - 1, width_, height_);
  if (Ctl3D()) {
    // A light frame one pixel down and right, then the shadow frame.
    canvas->Brush()->SetColor(clBtnHighlight);
    // Two frames shifted by one pixel, the light one first, look like an engraved groove. In the
    // other order the light lines would cover the shadow.
    canvas->FrameRect(TRect(frame.Left + 1, frame.Top + 1, frame.Right, frame.Bottom));
    canvas->Brush()->SetColor(clBtnShadow);
    canvas->FrameRect(TRect(frame.Left, frame.Top, frame.Right - 1, frame.Bottom - 1));
  } else {
    canvas->Brush()->SetColor(clWindowFrame);
    canvas->FrameRect(frame);
  }
  const String caption = Text();  // the window keeps it once it exists
  if (caption.empty()) return;
  UINT flags = DT_SINGLELINE;
  if (UseRightToLeftReading()) flags |= DT_RTLREADING;
  // Right and bottom are only placeholders here: the DT_CALCRECT call fills in the size. The
  // caption begins 8 pixels from the edge.
  RECT r{8, 0, 0, textHeight};
  if (IsRightToLeft()) {
    const int w = canvas->TextWidth(caption);
    // From the right the same 8 pixels are kept: in a box 185 wide a caption of 50 starts at 127.
    r.left = width_ - w - 8;
  }
  HDC dc = canvas->Handle();
  // The first call measures and the second draws, so the rectangle is just as large as the caption
  // and covers no more of the frame than that.
  DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &r, flags | DT_CALCRECT);
  canvas->Brush()->SetColor(color_);
  canvas->Brush()->SetStyle(bsSolid);
  dc = canvas->Handle();
  // The opaque background in the box's colour wipes out the piece of frame behind the caption,
  // which makes the gap in the line.
  SetBkMode(dc, OPAQUE);
  SetBkColor(dc, ColorToGDI(color_));
  if (!Enabled()) SetTextColor(dc, ColorToGDI(clGrayText));
  DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &r, flags);
}

void TCustomGroupBox::CMTextChanged(TMessage&) {
  Invalidate();
  Realign();
}

void TCustomGroupBox::CMFontChanged(TMessage& Message) {
  // The children that take this font are laid out anew, and their OnResize may free the box.
  if (!CallUserCode({this}, [&] { DispatchInherited(TCustomGroupBox::StaticClass(), &Message); })) return;
  // The caption's height comes from the font, so the area AdjustClientRect leaves to the children
  // is a different one now.
  Realign();
}

void TCustomGroupBox::CMDialogChar(TWMKey& Message) {
  if (IsAccel(Message.CharCode, Text()) && CanFocus()) {
    SelectFirst();
    Message.Result = 1;
    return;
  }
  DispatchInherited(TCustomGroupBox::StaticClass(), &Message);
}

namespace {

// One owner-drawn item of a list or combo box: the canvas draws on the item's
// DC in the box's font and brush (highlighted when selected); `drawItem` paints
// a real item, the background alone is filled for the empty one.
template <class F>
void DrawOwnerItem(TWinControl* owner, const DRAWITEMSTRUCT& dis, TControlCanvas* canvas, TFont* font, TBrush* brush,
                   F&& drawItem) {
  const TOwnerDrawState state = OwnerDrawStateFromFlags(dis.itemState);
  // Gives up a DC the canvas may hold of its own before the system's DC for this one item is put
  // in.
  canvas->FreeHandle();
  canvas->SetHandle(dis.hDC);
  // The draw handler may free the box, and its canvas with it.
  TObjectWatch alive(owner);
  try {
    canvas->SetFont(font);
    canvas->SetBrush(brush);
    // An empty box that has the focus is drawn with an item number of all one bits, which becomes
    // -1 here and stands for "no item".
    const int index = static_cast<int>(dis.itemID);
    if (index >= 0 && state.Contains(odSelected)) {
      // Set after the box's own font and brush, which would otherwise overwrite the highlight
      // colours.
      canvas->Brush()->SetColor(clHighlight);
      canvas->Font()->SetColor(clHighlightText);
    }
    const TRect rect(dis.rcItem.left, dis.rcItem.top, dis.rcItem.right, dis.rcItem.bottom);
    if (index >= 0) {
      // A false answer means the handler freed the box. The canvas went with it, so it is left
      // alone, and the DC is the system's to clean up.
      if (!CallUserCode({owner}, [&] { drawItem(index, rect, state); })) return;
    } else {
      canvas->FillRect(rect);
    }
    // DrawFocusRect inverts what lies beneath it, so it has to come after the item is painted.
    if (state.Contains(odFocused)) DrawFocusRect(dis.hDC, &dis.rcItem);
  } catch (...) {
    if (alive.Alive()) canvas->SetHandle(nullptr);
    throw;
  }
  // The DC is the system's and good only for this message; the canvas must not go on using it.
  canvas->SetHandle(nullptr);
}

}  // namespace

// ===========================================================================
// TListBoxStrings, TCustomListBox
// ===========================================================================

// The messages a list box and a combo box name their items' operations by.
struct TItemMessages {
  // List box and combo box messages take the same parameters and give the same kind of answers, so
  // a table of their numbers lets one class serve both. The tables below fill it by position: keep
  // the order.
  UINT GetCount, GetTextLen, GetText, AddString, InsertString, DeleteString, ResetContent, FindStringExact;
  const Char* NoSpace;  // the message of the out-of-space error
};
// The shared class tests the answers of both kinds of box against LB_ERR alone.
static_assert(LB_ERR == CB_ERR, "one error value serves both kinds of box");

// The items of a list or combo box: the window's strings and item data while
// it has a window, a list of its own otherwise (and while the window is
// recreated).
class TWindowItemStrings : public TStrings {
 public:
  TWindowItemStrings(TWinControl* box, const TItemMessages& msgs) : box_(box), msgs_(msgs) {}

  // Asked anew in each operation: it decides whether the window's items or saved_ are the true
  // list.
  bool Windowed() const { return box_->HandleAllocated(); }
  HWND Wnd() const { return box_->WindowHandle(); }

  int Count() override {
    if (Windowed()) return static_cast<int>(SendMessageW(Wnd(), msgs_.GetCount, 0, 0));
    return static_cast<int>(saved_.size());
  }

  String Get(int index) override {
    if (!Windowed()) {
      CheckSaved(index);
      return saved_[index].Text;
    }
    const LRESULT len = SendMessageW(Wnd(), msgs_.GetTextLen, static_cast<WPARAM>(index), 0);
    // The window checks the index itself, and its error answer is turned into the list's usual
    // exception.
    if (len == LB_ERR) Error(kListIndexError, index);
    // One more than the length, for the zero the message writes behind the text; the resize then
    // cuts the string to what was really copied.
    String s(static_cast<size_t>(len) + 1, L'\0');
    const LRESULT n = SendMessageW(Wnd(), msgs_.GetText, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(s.data()));
    s.resize(n == LB_ERR ? 0 : static_cast<size_t>(n));
    return s;
  }

  int Add(const String& s) override {
    if (!Windowed()) {
      // Imitates a sorted window, so the index returned and the order are much the same as if the
      // window were there.
      const int pos = SortedBox() ? SortedPosition(saved_, s) : static_cast<int>(saved_.size());
      saved_.insert(saved_.begin() + pos, SavedItem{s, 0});
      return pos;
    }
    const LRESULT r = SendMessageW(Wnd(), msgs_.AddString, 0, reinterpret_cast<LPARAM>(s.c_str()));
    // Below 0 covers both the general error and the one for lack of space.
    if (r < 0) throw EOutOfResources(msgs_.NoSpace);
    // The place the window chose, which in a sorted box need not be the end.
    return static_cast<int>(r);
  }

  void Insert(int index, const String& s) override {
    // Besides bad indexes this keeps out -1, which the message itself would take as "append". An
    // index equal to the count is allowed. The place asked for is used even in a sorted box.
    if (index < 0 || index > Count()) Error(kListIndexError, index);
    if (!Windowed()) {
      saved_.insert(saved_.begin() + index, SavedItem{s, 0});
      return;
    }
    const LRESULT r =
        SendMessageW(Wnd(), msgs_.InsertString, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(s.c_str()));
    if (r < 0) throw EOutOfResources(msgs_.NoSpace);
  }

  void Delete(int index) override {
    if (!Windowed()) {
      CheckSaved(index);
      saved_.erase(saved_.begin() + index);
      return;
    }
    if (SendMessageW(Wnd(), msgs_.DeleteString, static_cast<WPARAM>(index), 0) == LB_ERR)
      Error(kListIndexError, index);
  }

  // A combo box's reset keeps the edit's text; the box's own Clear empties it too.
  void Clear() override {
    if (Windowed())
      SendMessageW(Wnd(), msgs_.ResetContent, 0, 0);
    else
      saved_.clear();
  }

  int IndexOf(const String& s) override {
    // No window, no system search: the base class looks through the kept items by way of Get.
    if (!Windowed()) return TStrings::IndexOf(s);
    // The system searches without case, as the platform's lists compare.
    const LRESULT r =
        SendMessageW(Wnd(), msgs_.FindStringExact, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(s.c_str()));
    return r == LB_ERR ? -1 : static_cast<int>(r);
  }

  // The window's items move into the list before the window goes, and back
  // when it is made again.
  void SaveFromWindow() {
    // Must run while the window still exists, because Count, Get and WindowItemData then read from
    // it. Once the window is gone saved_ is the list.
    saved_.clear();
    const int n = Count();
    saved_.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) saved_.push_back({Get(i), WindowItemData(i)});
  }
  void RestoreToWindow() {
    // Runs right after the window is made. The swap leaves saved_ empty, so the items are not held
    // twice.
    std::vector<SavedItem> items;
    items.swap(saved_);
    for (const SavedItem& item : items) {
      const LRESULT r = SendMessageW(Wnd(), msgs_.AddString, 0, reinterpret_cast<LPARAM>(item.Text.c_str()));
      // The data goes to the index the window answered with, not to the running number: restoring
      // "b", "a" to a sorted window puts "a" at 0, in front of "b". An item the window refused is
      // passed over.
      if (r >= 0) SetWindowItemData(static_cast<int>(r), item.Data);
    }
  }

 protected:
  virtual bool SortedBox() const = 0;
  // Only for use with a window; without one the data lies in saved_.
  virtual NativeInt WindowItemData(int index) = 0;
  virtual void SetWindowItemData(int index, NativeInt data) = 0;

  void SetUpdateState(bool updating) override {
    if (!Windowed()) return;
    // Stops repainting during a long change, or the box would flicker with each item; the
    // Invalidate at the end shows the result once.
    SendMessageW(Wnd(), WM_SETREDRAW, !updating, 0);
    if (!updating) box_->Invalidate();
  }

  void CheckSaved(int index) {
    if (index < 0 || index >= static_cast<int>(saved_.size())) Error(kListIndexError, index);
  }

  // Counts only while there is no window; with one it is normally empty.
  std::vector<SavedItem> saved_;

 private:
  TWinControl* box_;
  // A reference, so the table must outlive the list; both descendants pass a static one.
  const TItemMessages& msgs_;
};

class TListBoxStrings : public TWindowItemStrings {
 public:
  explicit TListBoxStrings(TCustomListBox* listBox) : TWindowItemStrings(listBox, kMessages), listBox_(listBox) {}

  TObject* GetObject(int index) override {
    if (!Windowed()) {
      CheckSaved(index);
      return reinterpret_cast<TObject*>(saved_[index].Data);
    }
    // Tested beforehand because the error answer, -1, could just as well be an item's own data.
    if (index < 0 || index >= Count()) Error(kListIndexError, index);
    return reinterpret_cast<TObject*>(listBox_->GetItemData(index));
  }

  void PutObject(int index, TObject* obj) override {
    if (!Windowed()) {
      CheckSaved(index);
      saved_[index].Data = reinterpret_cast<NativeInt>(obj);
      return;
    }
    if (index < 0 || index >= Count()) Error(kListIndexError, index);
    listBox_->SetItemData(index, reinterpret_cast<NativeInt>(obj));
  }

  void Put(int index, const String& s) override {
    // The item keeps its object and the list its selection.
    const int selected = listBox_->ItemIndex();
    // Read before the item is deleted, since its data goes with it. A list box has no message to
    // change an item's text, hence delete and insert.
    TObject* obj = GetObject(index);
    Delete(index);
    InsertObject(index, s, obj);
    // Deleting the selected item drops the selection. Set by index, it lands on the new text in
    // the same place.
    listBox_->SetItemIndex(selected);
  }

  // The kept items take the order a sorted window would give them.
  void SortSaved() {
    // Stable, so items that compare equal keep their order, which agrees with Add placing a new
    // duplicate behind the old ones.
    std::stable_sort(saved_.begin(), saved_.end(),
                     [](const SavedItem& a, const SavedItem& b) { return CompareItems(a.Text, b.Text) < 0; });
  }

 protected:
  bool SortedBox() const override { return listBox_->sorted_; }
  NativeInt WindowItemData(int index) override { return listBox_->GetItemData(index); }
  void SetWindowItemData(int index, NativeInt data) override { listBox_->SetItemData(index, data); }

 private:
  static constexpr TItemMessages kMessages{LB_GETCOUNT,     LB_GETTEXTLEN,    LB_GETTEXT,
                                           LB_ADDSTRING,    LB_INSERTSTRING,  LB_DELETESTRING,
                                           LB_RESETCONTENT, LB_FINDSTRINGEXACT,
                                           L"Insufficient space to add the list box item"};
  TCustomListBox* listBox_;
};

BEGIN_CLASS(TCustomListBox, TWinControl, nullptr)
  // These controls have a colour of their own: a descendant that publishes
  // ParentColor stores only a True.
  DefaultValue(b.DeclareProp(L"ParentColor", &TControl::ParentColor, &TControl::SetParentColor), false);
  b.Message<&TCustomListBox::CNCommand>(CN_COMMAND);
  b.Message<&TCustomListBox::CNDrawItem>(CN_DRAWITEM);
  b.Message<&TCustomListBox::CNMeasureItem>(CN_MEASUREITEM);
  b.Message<&TCustomListBox::WMLButtonDown>(WM_LBUTTONDOWN);
  b.Message<&TCustomListBox::CMCtl3DChanged>(CM_CTL3DCHANGED);
END_CLASS

BEGIN_CLASS(TListBox, TCustomListBox, (ConstructWith<TListBox, TComponent>))
  using L = TListBox;
  PublishControl(b, {L"Align", L"Anchors"});
  DefaultValue(b.Prop(L"AutoComplete", &L::AutoComplete, &L::SetAutoComplete), true);
  DefaultValue(b.Prop(L"AutoCompleteDelay", &L::AutoCompleteDelay, &L::SetAutoCompleteDelay), 500);
  PublishControl(b, {L"BiDiMode"});
  DefaultValue(b.Prop(L"BorderStyle", &L::BorderStyle, &L::SetBorderStyle), bsSingle);
  PublishControl(b, {L"Color"});
  DefaultValue(b.Prop(L"Columns", &L::Columns, &L::SetColumns), 0);
  PublishControl(b, {L"Constraints", L"Ctl3D", L"DoubleBuffered", L"DragCursor", L"DragKind", L"DragMode",
                     L"Enabled"});
  DefaultValue(b.Prop(L"ExtendedSelect", &L::ExtendedSelect, &L::SetExtendedSelect), true);
  PublishControl(b, {L"Font"});
  DefaultValue(b.Prop(L"IntegralHeight", &L::IntegralHeight, &L::SetIntegralHeight), false);
  DefaultValue(b.Prop(L"ItemHeight", &L::ItemHeight, &L::SetItemHeight), 16);
  b.Prop(L"Items", &L::Items, &L::SetItems);
  DefaultValue(b.Prop(L"MultiSelect", &L::MultiSelect, &L::SetMultiSelect), false);
  PublishControl(b, {L"ParentBiDiMode", L"ParentColor", L"ParentCtl3D", L"ParentFont", L"ParentShowHint",
                     L"PopupMenu"});
  DefaultValue(b.Prop(L"ScrollWidth", &L::ScrollWidth, &L::SetScrollWidth), 0);
  PublishControl(b, {L"ShowHint"});
  DefaultValue(b.Prop(L"Sorted", &L::Sorted, &L::SetSorted), false);
  DefaultValue(b.Prop(L"Style", &L::Style, &L::SetStyle), lbStandard);
  PublishControl(b, {L"TabOrder", L"TabStop"});
  DefaultValue(b.Prop(L"TabWidth", &L::TabWidth, &L::SetTabWidth), 0);
  PublishControl(b, {L"Visible", L"OnClick", L"OnContextPopup", L"OnDblClick", L"OnDragDrop", L"OnDragOver"});
  b.Field(L"OnDrawItem", &L::OnDrawItem);
  PublishControl(b, {L"OnEndDrag", L"OnEnter", L"OnExit", L"OnKeyDown", L"OnKeyPress", L"OnKeyUp"});
  b.Field(L"OnMeasureItem", &L::OnMeasureItem);
  PublishControl(b, {L"OnMouseDown", L"OnMouseEnter", L"OnMouseLeave", L"OnMouseMove", L"OnMouseUp",
                     L"OnStartDrag"});
END_CLASS

TCustomListBox::TCustomListBox(TComponent* AOwner) : TWinControl(AOwner) {
  controlStyle_ = TControlStyle{csSetCaption, csDoubleClicks, csOpaque};
  SetBounds(left_, top_, 121, 97);
  SetTabStop(true);
  SetColor(clWindow);
  SetParentColor(false);
  items_ = Make<TListBoxStrings>(this);
  // Only for owner-drawn items: DrawOwnerItem lends it the DC of each item.
  auto* canvas = Make<TControlCanvas>();
  canvas->SetControl(this);
  canvas_ = canvas;
}

TCustomListBox::~TCustomListBox() {
  delete items_;
  TObject::Free(canvas_);
}

void TCustomListBox::CreateParams(TCreateParams& Params) {
  // Indexed by the list style's ordinal: standard, fixed and variable owner-draw.
  static const DWORD styles[] = {0, LBS_OWNERDRAWFIXED, LBS_OWNERDRAWVARIABLE};
  TWinControl::CreateParams(Params);
  CreateSubClass(Params, L"LISTBOX");
  // LBS_HASSTRINGS makes an owner-drawn list keep the texts too; Items reads them back from the
  // window, so it needs them there.
  Params.Style |= WS_HSCROLL | WS_VSCROLL | LBS_HASSTRINGS | LBS_NOTIFY | styles[style_];
  if (sorted_) Params.Style |= LBS_SORT;
  if (multiSelect_) Params.Style |= extendedSelect_ ? LBS_EXTENDEDSEL : LBS_MULTIPLESEL;
  if (columns_ > 0) Params.Style |= LBS_MULTICOLUMN;
  if (!integralHeight_) Params.Style |= LBS_NOINTEGRALHEIGHT;
  if (tabWidth_ != 0) Params.Style |= LBS_USETABSTOPS;
  ApplyBorderStyle(Params, borderStyle_, Ctl3D());
  // The base class may ask for a full repaint on each change of size; a list box does without.
  Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

// The order matters: first the measures, then the items, then the selection and the scroll
// position, which are indexes into those items and mean nothing before they are there.
void TCustomListBox::CreateWnd() {
  TWinControl::CreateWnd();
  HWND wnd = WindowHandle();
  // A fixed owner-drawn list asked its item height while it was made;
  // make sure the value is ours.
  if (style_ == lbOwnerDrawFixed) SendMessageW(wnd, LB_SETITEMHEIGHT, 0, itemHeight_);
  if (tabWidth_ != 0) {
    int tab = tabWidth_;
    // With a single value the list sets its tab stops at every multiple of it.
    SendMessageW(wnd, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&tab));
  }
  ApplyColumnWidth();
  if (scrollWidth_ > 0) SendMessageW(wnd, LB_SETHORIZONTALEXTENT, scrollWidth_, 0);
  items_->RestoreToWindow();
  if (multiSelect_) {
    for (size_t i = 0; i < saveSelected_.size(); ++i)
      if (saveSelected_[i]) SendMessageW(wnd, LB_SETSEL, TRUE, static_cast<LPARAM>(i));
    // The flags alone do not bring back which item had the focus, so the caret is set separately.
    if (saveItemIndex_ >= 0) SendMessageW(wnd, LB_SETCARETINDEX, static_cast<WPARAM>(saveItemIndex_), FALSE);
  } else if (saveItemIndex_ >= 0) {
    SendMessageW(wnd, LB_SETCURSEL, static_cast<WPARAM>(saveItemIndex_), 0);
  }
  // Comes after the selection, since selecting an item can scroll the list to it.
  if (saveTopIndex_ > 0) SendMessageW(wnd, LB_SETTOPINDEX, static_cast<WPARAM>(saveTopIndex_), 0);
  // From now on the window answers for all of this; the fields go back to "nothing kept".
  saveSelected_.clear();
  saveItemIndex_ = -1;
  saveTopIndex_ = 0;
}

void TCustomListBox::DestroyWnd() {
  if (HandleAllocated()) {
    HWND wnd = WindowHandle();
    // All of this is asked from the window and so has to come before the inherited DestroyWnd.
    // Count and GetSelected switch to the kept values once the handle is gone.
    saveItemIndex_ = ItemIndex();
    saveTopIndex_ = static_cast<int>(SendMessageW(wnd, LB_GETTOPINDEX, 0, 0));
    saveSelected_.clear();
    if (multiSelect_) {
      const int n = Count();
      saveSelected_.resize(static_cast<size_t>(n));
      // Above 0 means selected; an error answer is negative and counts as not selected.
      for (int i = 0; i < n; ++i) saveSelected_[i] = SendMessageW(wnd, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0;
    }
    items_->SaveFromWindow();
  }
  TWinControl::DestroyWnd();
}

void TCustomListBox::WndProc(TMessage& Message) {
  // With automatic dragging the list still selects the item under the mouse
  // first (WMLButtonDown), instead of the drag taking the click at once.
  if (!ComponentState().Contains(csDesigning) &&
      (Message.Msg == WM_LBUTTONDOWN || Message.Msg == WM_LBUTTONDBLCLK) && !Dragging() &&
      DragMode() == dmAutomatic) {
    if (IsControlMouseMsg(reinterpret_cast<TWMMouse&>(Message))) return;
    // Going round the inherited WndProc means that this flag, which it would take care of, has to
    // be set here.
    controlState_ += csLButtonDown;
    Dispatch(&Message);
    return;
  }
  TWinControl::WndProc(Message);
}

void TCustomListBox::WMLButtonDown(TWMMouse& Message) {
  // Taken from the message at the start and used again after the handlers have run, so both
  // decisions rest on the keys held at the press.
  const TShiftState shift = ShiftOfKeys(Message.Keys);
  const bool automatic = DragMode() == dmAutomatic && !ComponentState().Contains(csDesigning);
  // Shift alone extends the selection and must reach the list; a plain or Ctrl press on a selected
  // item may be the start of a drag.
  if (automatic && multiSelect_ && (!shift.Contains(ssShift) || shift.Contains(ssCtrl))) {
    // Dragging a selected item of a multi-select list keeps the selection.
    const int item = ItemAtPos({Message.XPos, Message.YPos}, true);
    if (item >= 0 && GetSelected(item)) {
      // Returning here keeps the press from the list box, which would reduce the selection to this
      // one item before the drag begins.
      BeginDrag(false);
      return;
    }
  }
  // The press runs OnEnter and OnMouseDown, whose handlers may free the list.
  TAliveScope alive{this};
  DispatchInherited(TCustomListBox::StaticClass(), &Message);
  if (!alive) return;
  // Read again: an OnMouseDown handler may switch automatic dragging on for this very press.
  const bool automaticNow = DragMode() == dmAutomatic && !ComponentState().Contains(csDesigning);
  // With several items selectable, a press with Ctrl or Shift is about choosing and starts no
  // drag.
  if (automaticNow && !(multiSelect_ && (shift.Contains(ssCtrl) || shift.Contains(ssShift)))) BeginDrag(false);
}

TStrings* TCustomListBox::Items() const { return items_; }

void TCustomListBox::SetItems(TStrings* value) { items_->Assign(value); }

int TCustomListBox::Count() { return items_->Count(); }

void TCustomListBox::Clear() { items_->Clear(); }

void TCustomListBox::DeleteSelected() {
  if (multiSelect_) {
    // Runs downwards because a deletion moves the items behind it: with 1 and 3 selected, taking 3
    // first leaves 1 where it was.
    for (int i = Count() - 1; i >= 0; --i)
      if (GetSelected(i)) items_->Delete(i);
  } else {
    const int i = ItemIndex();
    if (i >= 0) items_->Delete(i);
  }
}

// The list's GetObject and this method call each other but do not loop: without a window the call
// ends in the kept items, with one in the message here.
NativeInt TCustomListBox::GetItemData(int Index) {
  if (!HandleAllocated()) return reinterpret_cast<NativeInt>(items_->GetObject(Index));
  return static_cast<NativeInt>(SendMessageW(WindowHandle(), LB_GETITEMDATA, static_cast<WPARAM>(Index), 0));
}

void TCustomListBox::SetItemData(int Index, NativeInt AData) {
  if (!HandleAllocated()) {
    items_->PutObject(Index, reinterpret_cast<TObject*>(AData));
    return;
  }
  SendMessageW(WindowHandle(), LB_SETITEMDATA, static_cast<WPARAM>(Index), static_cast<LPARAM>(AData));
}

int TCustomListBox::ItemIndex() {
  if (!HandleAllocated()) return saveItemIndex_;
  // A multi-select list's caret sits on item 0 even when the list is empty.
  if (Count() == 0) return -1;
  // A multi-select list has no single selected item; the one with the focus rectangle stands for
  // it.
  const UINT msg = multiSelect_ ? LB_GETCARETINDEX : LB_GETCURSEL;
  const LRESULT r = SendMessageW(WindowHandle(), msg, 0, 0);
  return r == LB_ERR ? -1 : static_cast<int>(r);
}

void TCustomListBox::SetItemIndex(int value) {
  if (!HandleAllocated()) {
    // Kept unchecked until CreateWnd hands it to the window, since the items may still be to come.
    saveItemIndex_ = value;
    return;
  }
  // The list box does not report a selection made by message, so setting the index from code
  // brings no Click. -1 clears a single selection.
  if (ItemIndex() == value) return;
  if (multiSelect_)
    SendMessageW(WindowHandle(), LB_SETCARETINDEX, static_cast<WPARAM>(value), FALSE);
  else
    SendMessageW(WindowHandle(), LB_SETCURSEL, static_cast<WPARAM>(value), 0);
}

bool TCustomListBox::GetSelected(int Index) {
  if (Index < 0 || Index >= Count()) throw EListError(Format(kListIndexError, {Index}));
  if (!HandleAllocated()) {
    // The kept flags may be fewer than the items, as SetSelected only makes the vector as long as
    // it needs; a missing flag means not selected.
    if (multiSelect_) return Index < static_cast<int>(saveSelected_.size()) && saveSelected_[Index];
    return saveItemIndex_ == Index;
  }
  return SendMessageW(WindowHandle(), LB_GETSEL, static_cast<WPARAM>(Index), 0) > 0;
}

void TCustomListBox::SetSelected(int Index, bool value) {
  if (Index < 0 || Index >= Count()) throw EListError(Format(kListIndexError, {Index}));
  if (!HandleAllocated()) {
    if (multiSelect_) {
      // Grows on demand: selecting item 3 in an empty vector makes it 4 long, the new flags before
      // it false.
      if (saveSelected_.size() <= static_cast<size_t>(Index)) saveSelected_.resize(static_cast<size_t>(Index) + 1);
      saveSelected_[Index] = value;
    } else if (value) {
      // Without multiple selection the item index is the selection, with and without a window.
      saveItemIndex_ = Index;
    } else if (saveItemIndex_ == Index) {
      saveItemIndex_ = -1;
    }
    return;
  }
  if (multiSelect_) {
    SendMessageW(WindowHandle(), LB_SETSEL, value, Index);
  } else if (value) {
    SetItemIndex(Index);
  } else if (ItemIndex() == Index) {
    // Deselects only if this item is the selected one; another item's selection stays.
    SetItemIndex(-1);
  }
}

int TCustomListBox::SelCount() {
  // -1 marks a list in which counting makes no sense, as against 0 for a multi-select list with
  // nothing selected.
  if (!multiSelect_) return -1;
  if (!HandleAllocated()) return static_cast<int>(std::count(saveSelected_.begin(), saveSelected_.end(), true));
  return static_cast<int>(SendMessageW(WindowHandle(), LB_GETSELCOUNT, 0, 0));
}

void TCustomListBox::ClearSelection() {
  if (!multiSelect_) {
    SetItemIndex(-1);
    return;
  }
  if (!HandleAllocated()) {
    saveSelected_.clear();
    return;
  }
  // An item number of -1 speaks to all items at once; SelectAll uses the same.
  if (Count() > 0) SendMessageW(WindowHandle(), LB_SETSEL, FALSE, -1);
}

void TCustomListBox::SelectAll() {
  if (!multiSelect_ || Count() == 0) return;
  if (!HandleAllocated()) {
    saveSelected_.assign(static_cast<size_t>(Count()), true);
    return;
  }
  SendMessageW(WindowHandle(), LB_SETSEL, TRUE, -1);
}

int TCustomListBox::TopIndex() {
  if (!HandleAllocated()) return saveTopIndex_;
  return static_cast<int>(SendMessageW(WindowHandle(), LB_GETTOPINDEX, 0, 0));
}

void TCustomListBox::SetTopIndex(int value) {
  if (!HandleAllocated()) {
    saveTopIndex_ = value;
    return;
  }
  if (TopIndex() != value) SendMessageW(WindowHandle(), LB_SETTOPINDEX, static_cast<WPARAM>(value), 0);
}

// Gives the item under the point and -1 outside the client area. Below the last item the answer
// depends on Existing: with three items and the point in the free space, true gives -1 and false
// gives 3, the index at which a dropped item would be appended.
int TCustomListBox::ItemAtPos(TPoint Pos, bool Existing) {
  if (HandleAllocated() && ClientRect().Contains(Pos)) {
    const int n = Count();
    // Items scrolled off above the top cannot be under the point, so the search begins at the
    // first visible one.
    for (int i = std::max(0, TopIndex()); i < n; ++i) {
      RECT r{};
      if (SendMessageW(WindowHandle(), LB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r)) == LB_ERR)
        break;
      if (TRect(r.left, r.top, r.right, r.bottom).Contains(Pos)) return i;
      // Items further down lie below the client area (single column).
      if (columns_ == 0 && r.top > Pos.Y) break;
    }
    if (!Existing) return n;
  }
  return -1;
}

// Also answers for the place right behind the last item, by moving the last item's rectangle down
// by its own height: with items 16 high, item 2 at 32 to 48 gives 48 to 64 for index 3. Indexes
// outside give an empty rectangle.
TRect TCustomListBox::ItemRect(int Index) {
  if (!HandleAllocated()) return TRect();
  const int n = Count();
  RECT r{};
  if (Index >= 0 && (Index == 0 || Index < n)) {
    SendMessageW(WindowHandle(), LB_GETITEMRECT, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(&r));
  } else if (Index == n && n > 0) {
    SendMessageW(WindowHandle(), LB_GETITEMRECT, static_cast<WPARAM>(Index - 1), reinterpret_cast<LPARAM>(&r));
    OffsetRect(&r, 0, r.bottom - r.top);
  }
  return {r.left, r.top, r.right, r.bottom};
}

void TCustomListBox::SetStyle(TListBoxStyle value) {
  if (style_ == value) return;
  style_ = value;
  RecreateIfAllocated(this);
}

// A standard list takes its height from the font, so the window is asked; the rectangle of item 0
// is preferred, and without one the window's general item height is used. For owner-drawn lists
// the field is what was set.
int TCustomListBox::ItemHeight() {
  if (HandleAllocated() && style_ == lbStandard) {
    RECT r{};
    SendMessageW(WindowHandle(), LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
    if (r.bottom > r.top) return r.bottom - r.top;
    return static_cast<int>(SendMessageW(WindowHandle(), LB_GETITEMHEIGHT, 0, 0));
  }
  return itemHeight_;
}

void TCustomListBox::SetItemHeight(int value) {
  // Heights of 0 or less are ignored and the old one stays.
  if (value <= 0 || itemHeight_ == value) return;
  itemHeight_ = value;
  RecreateIfAllocated(this);
}

void TCustomListBox::SetMultiSelect(bool value) {
  if (multiSelect_ == value) return;
  // Changed before the window goes, so DestroyWnd already saves the selection in the form the new
  // mode needs: going from single to multiple it collects a flag for each item.
  multiSelect_ = value;
  RecreateIfAllocated(this);
}

void TCustomListBox::SetExtendedSelect(bool value) {
  if (extendedSelect_ == value) return;
  extendedSelect_ = value;
  RecreateIfAllocated(this);
}

// With a window the new one has the sorting style and sorts the items as they are put back.
// Without one the kept items are sorted here. Switching off leaves the order as it is.
void TCustomListBox::SetSorted(bool value) {
  if (sorted_ == value) return;
  sorted_ = value;
  if (HandleAllocated())
    RecreateWnd();
  else if (value)
    items_->SortSaved();
}

void TCustomListBox::SetColumns(int value) {
  if (value < 0) value = 0;
  if (columns_ == value) return;
  // Switching between one and several columns changes the window's style.
  const bool restyle = (columns_ == 0) != (value == 0);
  columns_ = value;
  if (restyle)
    RecreateIfAllocated(this);
  else
    ApplyColumnWidth();
}

void TCustomListBox::ApplyColumnWidth() {
  if (!HandleAllocated() || columns_ <= 0) return;
  // The count minus 3 takes about 3 pixels off and rounds up: 121 wide with 3 columns gives (121 +
  // 0) / 3 = 40, with 2 columns 120 / 2 = 60. At least 1 is sent, however narrow the list is.
  const int width = (width_ + columns_ - 3) / columns_;
  SendMessageW(WindowHandle(), LB_SETCOLUMNWIDTH, static_cast<WPARAM>(std::max(1, width)), 0);
}

void TCustomListBox::SetIntegralHeight(bool value) {
  if (integralHeight_ == value) return;
  integralHeight_ = value;
  RecreateIfAllocated(this);
}

void TCustomListBox::SetBorderStyle(TBorderStyle value) {
  if (borderStyle_ == value) return;
  borderStyle_ = value;
  RecreateIfAllocated(this);
}

void TCustomListBox::SetTabWidth(int value) {
  if (value < 0) value = 0;
  if (tabWidth_ == value) return;
  tabWidth_ = value;
  RecreateIfAllocated(this);
}

// The window's own value counts while there is one; the field is for the next CreateWnd.
int TCustomListBox::ScrollWidth() {
  if (HandleAllocated()) return static_cast<int>(SendMessageW(WindowHandle(), LB_GETHORIZONTALEXTENT, 0, 0));
  return scrollWidth_;
}

void TCustomListBox::SetScrollWidth(int value) {
  if (value < 0) value = 0;
  scrollWidth_ = value;
  if (HandleAllocated()) SendMessageW(WindowHandle(), LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(value), 0);
}

// A handler draws the item entirely by itself. The default drawing fills the rectangle first, in
// the brush DrawOwnerItem has prepared, and so shows the highlight too.
void TCustomListBox::DrawItem(int Index, TRect Rect, TOwnerDrawState State) {
  if (OnDrawItem) {
    OnDrawItem(this, Index, Rect, State);
    return;
  }
  canvas_->FillRect(Rect);
  // The background is painted in any case; text is only fetched for an item that is still there,
  // as Get would raise.
  if (Index >= Count()) return;
  const String text = items_->Get(Index);
  UINT flags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
  if (UseRightToLeftReading()) flags |= DT_RTLREADING | DT_RIGHT;
  RECT r{Rect.Left, Rect.Top, Rect.Right, Rect.Bottom};
  // Two pixels of room on the side where the text begins.
  if (flags & DT_RIGHT)
    r.right -= 2;
  else
    r.left += 2;
  DrawTextW(canvas_->Handle(), text.c_str(), static_cast<int>(text.size()), &r, flags);
}

void TCustomListBox::MeasureItem(int Index, int& Height) {
  if (OnMeasureItem) OnMeasureItem(this, Index, Height);
}

void TCustomListBox::CNCommand(TWMCommand& Message) {
  switch (Message.NotifyCode) {
    case LBN_SELCHANGE:
      // A list box's Click is the change of the selection, by mouse or by keyboard.
      Click();
      break;
    case LBN_DBLCLK:
      DblClick();
      break;
  }
}

void TCustomListBox::CNDrawItem(TWMDrawItem& Message) {
  // The cast holds because the constructor puts a TControlCanvas into canvas_.
  DrawOwnerItem(this, *Message.DrawItemStruct, static_cast<TControlCanvas*>(canvas_), font_, Brush(),
                [this](int index, const TRect& rect, TOwnerDrawState state) { DrawItem(index, rect, state); });
  Message.Result = TRUE;
}

void TCustomListBox::CNMeasureItem(TWMMeasureItem& Message) {
  MEASUREITEMSTRUCT& mis = *Message.MeasureItemStruct;
  // Starts from the set height, which a handler may change for variable lists only. The floor of 1
  // also keeps a negative height from turning into a huge unsigned one.
  int height = itemHeight_;
  if (style_ == lbOwnerDrawVariable) MeasureItem(static_cast<int>(mis.itemID), height);
  mis.itemHeight = static_cast<UINT>(std::max(1, height));
  Message.Result = TRUE;
}

void TCustomListBox::CMCtl3DChanged(TMessage& Message) {
  // Ctl3D only chooses between the two frames of bsSingle; without a border the window can stay.
  if (borderStyle_ == bsSingle) RecreateIfAllocated(this);
  DispatchInherited(TCustomListBox::StaticClass(), &Message);
}

// Searches as the user types: keys that follow each other within the delay add up. With a delay of
// 500, "a" and then "b" after 300 ms look for "ab"; after 600 ms they look for "b" alone.
void TCustomListBox::KeyPress(Char& Key) {
  // OnKeyPress may free the list box.
  TObjectWatch guard(this);
  TWinControl::KeyPress(Key);
  if (!guard.Alive() || !autoComplete_ || Key == 0) return;
  const DWORD now = GetTickCount();
  // Unsigned subtraction gives the right distance even when the tick count has wrapped round in
  // between.
  if (now - lastKeyTime_ >= static_cast<DWORD>(autoCompleteDelay_)) filter_.clear();
  lastKeyTime_ = now;
  if (Key == VK_BACK) {
    if (!filter_.empty()) filter_.pop_back();
  } else if (Key >= L' ') {
    filter_ += Key;
  } else {
    return;  // Enter, Esc and other control characters stay the list's
  }
  if (filter_.empty()) {
    // Erasing the last typed character goes back to the first item.
    SetItemIndex(0);
    Click();
    return;
  }
  if (!HandleAllocated()) return;
  const LRESULT found =
      SendMessageW(WindowHandle(), LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(filter_.c_str()));
  if (found != LB_ERR) {
    if (multiSelect_) {
      // Selecting adds to what is there in a multi-select list, so the old selection is cleared to
      // leave the found item alone.
      ClearSelection();
      SendMessageW(WindowHandle(), LB_SELITEMRANGE, TRUE, MAKELPARAM(found, found));
    }
    SetItemIndex(static_cast<int>(found));
    // A selection set by message brings no LBN_SELCHANGE, so the Click is made here.
    Click();
  }
  // Keeps the list box from starting its own search by first letter with the same key. Key belongs
  // to the caller, so writing it is fine even if Click freed the list.
  if (Key != VK_BACK) Key = 0;
}

void TCustomListBox::Loaded() {
  TWinControl::Loaded();
  // The width used for the columns is final only when loading is done.
  ApplyColumnWidth();
}

// ===========================================================================
// TComboBoxStrings, TCustomComboBox
// ===========================================================================

class TComboBoxStrings : public TWindowItemStrings {
 public:
  explicit TComboBoxStrings(TCustomComboBox* combo) : TWindowItemStrings(combo, kMessages), combo_(combo) {}

  TObject* GetObject(int index) override {
    if (!Windowed()) {
      CheckSaved(index);
      return reinterpret_cast<TObject*>(saved_[index].Data);
    }
    const LRESULT r = SendMessageW(Wnd(), CB_GETITEMDATA, static_cast<WPARAM>(index), 0);
    // CB_ERR is -1, which may also be the item's own data, so the index is looked at only for that
    // answer before raising.
    if (r == CB_ERR && (index < 0 || index >= Count())) Error(kListIndexError, index);
    return reinterpret_cast<TObject*>(r);
  }

  void PutObject(int index, TObject* obj) override {
    if (!Windowed()) {
      CheckSaved(index);
      saved_[index].Data = reinterpret_cast<NativeInt>(obj);
      return;
    }
    if (SendMessageW(Wnd(), CB_SETITEMDATA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(obj)) == CB_ERR)
      Error(kListIndexError, index);
  }

 protected:
  bool SortedBox() const override { return combo_->sorted_; }
  NativeInt WindowItemData(int index) override {
    return static_cast<NativeInt>(SendMessageW(Wnd(), CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
  }
  void SetWindowItemData(int index, NativeInt data) override {
    SendMessageW(Wnd(), CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data));
  }

 private:
  // Filled by position in the order of the TItemMessages fields, like the list box's table.
  static constexpr TItemMessages kMessages{CB_GETCOUNT,     CB_GETLBTEXTLEN,  CB_GETLBTEXT,
                                           CB_ADDSTRING,    CB_INSERTSTRING,  CB_DELETESTRING,
                                           CB_RESETCONTENT, CB_FINDSTRINGEXACT,
                                           L"Insufficient space to add the combo box item"};
  TCustomComboBox* combo_;
};

namespace {
// The window property under which the edit part carries a pointer to its combo box; EditProc finds
// its object by it.
const Char kComboProp[] = L"PlatformComboBoxEdit";
}

BEGIN_CLASS(TCustomComboBox, TWinControl, nullptr)
  // These controls have a colour of their own: a descendant that publishes
  // ParentColor stores only a True.
  DefaultValue(b.DeclareProp(L"ParentColor", &TControl::ParentColor, &TControl::SetParentColor), false);
  b.Message<&TCustomComboBox::CNCommand>(CN_COMMAND);
  b.Message<&TCustomComboBox::CNDrawItem>(CN_DRAWITEM);
  b.Message<&TCustomComboBox::CNMeasureItem>(CN_MEASUREITEM);
END_CLASS

BEGIN_CLASS(TComboBox, TCustomComboBox, (ConstructWith<TComboBox, TComponent>))
  using C = TComboBox;
  PublishControl(b, {L"Align", L"Anchors", L"BiDiMode"});
  DefaultValue(b.Prop(L"CharCase", &C::CharCase, &C::SetCharCase), ecNormal);
  PublishControl(b, {L"Color", L"Constraints", L"Ctl3D", L"DoubleBuffered", L"DragCursor", L"DragKind",
                     L"DragMode"});
  DefaultValue(b.Prop(L"DropDownCount", &C::DropDownCount, &C::SetDropDownCount), 8);
  PublishControl(b, {L"Enabled", L"Font"});
  DefaultValue(b.Prop(L"ItemHeight", &C::ItemHeight, &C::SetItemHeight), 16);
  b.Prop(L"ItemIndex", &C::ItemIndex, &C::SetItemIndex).Stored = [](TObject*) { return false; };
  DefaultValue(b.Prop(L"MaxLength", &C::MaxLength, &C::SetMaxLength), 0);
  PublishControl(b, {L"ParentBiDiMode", L"ParentColor", L"ParentCtl3D", L"ParentFont", L"ParentShowHint",
                     L"PopupMenu", L"ShowHint"});
  DefaultValue(b.Prop(L"Sorted", &C::Sorted, &C::SetSorted), false);
  DefaultValue(b.Prop(L"Style", &C::Style, &C::SetStyle), csDropDown);
  PublishControl(b, {L"TabOrder", L"TabStop", L"Text", L"Visible"});
  b.Field(L"OnChange", &C::OnChange);
  PublishControl(b, {L"OnClick"});
  b.Field(L"OnCloseUp", &C::OnCloseUp);
  PublishControl(b, {L"OnContextPopup", L"OnDblClick", L"OnDragDrop", L"OnDragOver"});
  b.Field(L"OnDrawItem", &C::OnDrawItem);
  b.Field(L"OnDropDown", &C::OnDropDown);
  PublishControl(b, {L"OnEndDrag", L"OnEnter", L"OnExit", L"OnKeyDown", L"OnKeyPress", L"OnKeyUp"});
  b.Field(L"OnMeasureItem", &C::OnMeasureItem);
  PublishControl(b, {L"OnMouseEnter", L"OnMouseLeave"});
  b.Field(L"OnSelect", &C::OnSelect);
  PublishControl(b, {L"OnStartDrag"});
  // Items last: ItemIndex and Text refer to them, and the stream sets the
  // items before the ItemIndex that a designer writes after them.
  b.Prop(L"Items", &C::Items, &C::SetItems);
END_CLASS

TCustomComboBox::TCustomComboBox(TComponent* AOwner) : TWinControl(AOwner) {
  controlStyle_ = TControlStyle{csSetCaption, csDoubleClicks, csFixedHeight};
  SetBounds(left_, top_, 145, 21);
  SetTabStop(true);
  SetColor(clWindow);
  SetParentColor(false);
  items_ = Make<TComboBoxStrings>(this);
  auto* canvas = Make<TControlCanvas>();
  canvas->SetControl(this);
  canvas_ = canvas;
}

TCustomComboBox::~TCustomComboBox() {
  delete items_;
  TObject::Free(canvas_);
}

void TCustomComboBox::CreateParams(TCreateParams& Params) {
  // Indexed by the style's ordinal. The first two styles have an edit to type in; the other three
  // show one of their items, and editHandle_ stays null for them.
  static const DWORD styles[] = {CBS_DROPDOWN, CBS_SIMPLE, CBS_DROPDOWNLIST, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED,
                                 CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE};
  static const DWORD cases[] = {0, CBS_UPPERCASE, CBS_LOWERCASE};
  TWinControl::CreateParams(Params);
  CreateSubClass(Params, L"COMBOBOX");
  Params.Style |= WS_VSCROLL | CBS_HASSTRINGS | CBS_AUTOHSCROLL | styles[style_] | cases[charCase_];
  if (sorted_) Params.Style |= CBS_SORT;
}

void TCustomComboBox::CreateWnd() {
  // The edit does not take the window's caption: give it the kept text.
  const String text = text_;
  TWinControl::CreateWnd();
  HWND wnd = WindowHandle();
  COMBOBOXINFO info{};
  info.cbSize = sizeof(info);
  if (GetComboBoxInfo(wnd, &info)) {
    listHandle_ = info.hwndList;
    // This null or non-null handle is how the rest of the class tells a box with an edit from a
    // pure list.
    if (info.hwndItem && info.hwndItem != wnd) editHandle_ = info.hwndItem;
  }
  if (editHandle_) {
    // The property goes on before the window procedure is changed, because EditProc looks the
    // object up with the very first message.
    SetPropW(editHandle_, kComboProp, this);
    editDefProc_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(editHandle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TCustomComboBox::EditProc)));
  }
  SendMessageW(wnd, CB_LIMITTEXT, static_cast<WPARAM>(maxLength_), 0);
  SendMessageW(wnd, CB_SETMINVISIBLE, static_cast<WPARAM>(dropDownCount_), 0);
  if (IsOwnerDraw()) {
    SendMessageW(wnd, CB_SETITEMHEIGHT, 0, itemHeight_);
  }
  // The items have to be back before an index or a text can be looked for among them.
  items_->RestoreToWindow();
  // A kept index wins over the text. Otherwise the text goes into the edit, or in a pure list
  // selects the item of the same text, if there is one.
  if (saveItemIndex_ >= 0) {
    SendMessageW(wnd, CB_SETCURSEL, static_cast<WPARAM>(saveItemIndex_), 0);
  } else if (!text.empty()) {
    if (editHandle_) {
      SetWindowTextW(editHandle_, text.c_str());
    } else {
      const LRESULT i = SendMessageW(wnd, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
      if (i != CB_ERR) SendMessageW(wnd, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
    }
  }
  saveItemIndex_ = -1;
}

// Index and items are read while the window still answers. The edit part is released before the
// window goes, so its last messages run in the system's own procedure.
void TCustomComboBox::DestroyWnd() {
  if (HandleAllocated()) {
    saveItemIndex_ = ItemIndex();
    items_->SaveFromWindow();
  }
  ReleaseEditPart();
  listHandle_ = nullptr;
  TWinControl::DestroyWnd();
}

// A combo box freed while the system's code runs on it leaves its window to
// that code (hidden, destroyed once the code has returned): its edit part must
// not call back into the freed object meanwhile.
void TCustomComboBox::BeforeDestruction() {
  ReleaseEditPart();
  TWinControl::BeforeDestruction();
}

void TCustomComboBox::ReleaseEditPart() {
  // May be called more than once, from BeforeDestruction and again from DestroyWnd: the cleared
  // handle makes the second call do nothing.
  if (!editHandle_) return;
  // The edit may already be destroyed along with its parent; then there is no window to restore.
  if (IsWindow(editHandle_)) {
    SetWindowLongPtrW(editHandle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(editDefProc_));
    RemovePropW(editHandle_, kComboProp);
  }
  editHandle_ = nullptr;
  editDefProc_ = nullptr;
}

LRESULT CALLBACK TCustomComboBox::EditProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* combo = static_cast<TCustomComboBox*>(GetPropW(wnd, kComboProp));
  // Without a matching object the message must not reach a combo box, so the system's default
  // handles it.
  if (!combo || combo->editHandle_ != wnd) return DefWindowProcW(wnd, msg, wParam, lParam);
  // No exception may pass through the system code that called this procedure: it is reported for
  // the combo box and the message answers 0.
  try {
    return combo->EditMessage(msg, wParam, lParam);
  } catch (...) {
    HandleCallbackException(combo);
    return 0;
  }
}

// The edit part's keys go through the combo box's key events first, as
// keys of the combo box itself.
LRESULT TCustomComboBox::EditMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  // Copied first because key handlers may free the combo box or release its edit; the final
  // CallWindowProcW uses only locals.
  WNDPROC def = editDefProc_;
  HWND edit = editHandle_;
  TMessage m{msg, wParam, lParam, 0};
  switch (msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // True means the key is dealt with. Returning at once also avoids touching a combo box its
      // handler has freed.
      if (DoKeyDown(reinterpret_cast<TWMKey&>(m))) return 0;
      // Handlers may exchange the key, so the edit gets the code that came out of them.
      wParam = reinterpret_cast<TWMKey&>(m).CharCode;
      break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      if (DoKeyUp(reinterpret_cast<TWMKey&>(m))) return 0;
      wParam = reinterpret_cast<TWMKey&>(m).CharCode;
      break;
    case WM_CHAR:
      if (DoKeyPress(reinterpret_cast<TWMKey&>(m))) return 0;
      wParam = reinterpret_cast<TWMKey&>(m).CharCode;
      // A handler that sets the character to 0 swallows it.
      if (wParam == 0) return 0;
      break;
    case WM_SETFOCUS:
      // The focus sits in the edit part, but for the form the combo box is the focused control. If
      // the form refuses, the edit does not get the message.
      if (TCustomForm* form = GetParentForm(this))
        if (!form->SetFocusedControl(this)) return 0;
      break;
    case WM_CONTEXTMENU:
      // With a popup menu of its own, the combo box shows that one instead of the edit's built-in
      // menu.
      if (PopupMenu()) {
        Perform(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(WindowHandle()), lParam);
        return 0;
      }
      break;
  }
  return CallWindowProcW(def, edit, msg, wParam, lParam);
}

void TCustomComboBox::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX: {
      // The edit and list parts are the combo box's own children: they take
      // its font colour and brush.
      auto dc = reinterpret_cast<HDC>(Message.WParam);
      SetTextColor(dc, ColorToGDI(font_->Color()));
      SetBkColor(dc, ColorToGDI(Brush()->Color()));
      Message.Result = reinterpret_cast<LRESULT>(Brush()->Handle());
      return;
    }
    case WM_SETTEXT:
      // A drop-down list shows one of its items: the text selects it.
      if (HandleAllocated() && !editHandle_) {
        const auto* text = reinterpret_cast<const Char*>(Message.LParam);
        const LRESULT i = text ? SendMessageW(WindowHandle(), CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), Message.LParam)
                               : CB_ERR;
        // A text that matches no item, or a null one, clears the selection, so the box does not go
        // on showing the old item.
        SendMessageW(WindowHandle(), CB_SETCURSEL, i == CB_ERR ? static_cast<WPARAM>(-1) : static_cast<WPARAM>(i), 0);
        Message.Result = TRUE;
        return;
      }
      break;
  }
  TWinControl::WndProc(Message);
}

TStrings* TCustomComboBox::Items() const { return items_; }

void TCustomComboBox::SetItems(TStrings* value) { items_->Assign(value); }

void TCustomComboBox::Clear() {
  items_->Clear();
  SetText(String());
}

int TCustomComboBox::ItemIndex() {
  if (!HandleAllocated()) return saveItemIndex_;
  const LRESULT r = SendMessageW(WindowHandle(), CB_GETCURSEL, 0, 0);
  return r == CB_ERR ? -1 : static_cast<int>(r);
}

void TCustomComboBox::SetItemIndex(int value) {
  if (!HandleAllocated()) {
    // Kept for CreateWnd, which selects the item once the list is filled.
    saveItemIndex_ = value;
    return;
  }
  // A selection made by message sends no CBN_SELCHANGE, so neither OnSelect nor OnClick runs for
  // changes from code.
  if (ItemIndex() != value) SendMessageW(WindowHandle(), CB_SETCURSEL, static_cast<WPARAM>(value), 0);
}

void TCustomComboBox::SetStyle(TComboBoxStyle value) {
  if (style_ == value) return;
  style_ = value;
  // A simple combo box shows its list all the time and takes whatever height it is given; the
  // others are as high as their one line.
  if (value == csSimple)
    controlStyle_ -= csFixedHeight;
  else
    controlStyle_ += csFixedHeight;
  RecreateIfAllocated(this);
}

void TCustomComboBox::SetDropDownCount(int value) {
  dropDownCount_ = std::max(1, value);
  // Common controls 6 size the list by this count, the older ones by the
  // window height given when it drops (AdjustDropDown).
  if (HandleAllocated()) SendMessageW(WindowHandle(), CB_SETMINVISIBLE, static_cast<WPARAM>(dropDownCount_), 0);
}

bool TCustomComboBox::DroppedDown() {
  return HandleAllocated() && SendMessageW(WindowHandle(), CB_GETDROPPEDSTATE, 0, 0) != 0;
}

void TCustomComboBox::SetDroppedDown(bool value) {
  if (!HandleAllocated()) return;
  SendMessageW(WindowHandle(), CB_SHOWDROPDOWN, value, 0);
}

void TCustomComboBox::SetSorted(bool value) {
  if (sorted_ == value) return;
  sorted_ = value;
  // The items are sorted while RestoreToWindow adds them to a window made with the new style.
  RecreateIfAllocated(this);
}

int TCustomComboBox::ItemHeight() {
  // Owner-drawn boxes have the height that was set; for the others the system derives it from the
  // font, so the window is asked.
  if (IsOwnerDraw() || !HandleAllocated()) return itemHeight_;
  return static_cast<int>(SendMessageW(WindowHandle(), CB_GETITEMHEIGHT, 0, 0));
}

void TCustomComboBox::SetItemHeight(int value) {
  if (value <= 0 || itemHeight_ == value) return;
  itemHeight_ = value;
  RecreateIfAllocated(this);
}

void TCustomComboBox::SetMaxLength(int value) {
  if (value < 0) value = 0;
  maxLength_ = value;
  if (HandleAllocated()) SendMessageW(WindowHandle(), CB_LIMITTEXT, static_cast<WPARAM>(value), 0);
}

void TCustomComboBox::SetCharCase(TEditCharCase value) {
  if (charCase_ == value) return;
  charCase_ = value;
  RecreateIfAllocated(this);
}

int TCustomComboBox::SelStart() {
  if (!HandleAllocated()) return 0;
  DWORD start = 0, end = 0;
  SendMessageW(WindowHandle(), CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return static_cast<int>(start);
}

void TCustomComboBox::SetSelStart(int value) {
  // Both ends travel in one LPARAM, the start in the low half and the end in the high one. Equal
  // ends leave just a caret.
  if (HandleAllocated()) SendMessageW(WindowHandle(), CB_SETEDITSEL, 0, MAKELPARAM(value, value));
}

int TCustomComboBox::SelLength() {
  if (!HandleAllocated()) return 0;
  DWORD start = 0, end = 0;
  SendMessageW(WindowHandle(), CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return static_cast<int>(end - start);
}

void TCustomComboBox::SetSelLength(int value) {
  if (!HandleAllocated()) return;
  const int start = SelStart();
  // The length counts from the present start, so set SelStart first: it drops the selection.
  SendMessageW(WindowHandle(), CB_SETEDITSEL, 0, MAKELPARAM(start, start + value));
}

void TCustomComboBox::SelectAll() {
  // An end of -1 reaches to the end of the text.
  if (HandleAllocated()) SendMessageW(WindowHandle(), CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
}

void TCustomComboBox::Change() {
  if (OnChange) OnChange(this);
}

// A pick from the list is reported once: through OnSelect where it is set, else through OnChange.
// Typing in the edit goes to Change alone.
void TCustomComboBox::Select() {
  if (OnSelect)
    OnSelect(this);
  else
    Change();
}

void TCustomComboBox::DropDown() {
  if (OnDropDown) OnDropDown(this);
}

void TCustomComboBox::CloseUp() {
  if (OnCloseUp) OnCloseUp(this);
}

// Sizes the list to its items, up to DropDownCount. With items 16 high and a box of 21, eight
// items give 16 * 8 + 21 + 2 = 151; three give 71. An empty list still opens one item high.
void TCustomComboBox::AdjustDropDown() {
  if (!HandleAllocated() || style_ == csSimple) return;
  int count = std::min(items_->Count(), dropDownCount_);
  if (count < 1) count = 1;
  int itemHeight = ItemHeight();
  if (itemHeight <= 0) itemHeight = 16;
  // The height a combo box is given, beyond its own, is the list's when dropped.
  SetWindowPos(WindowHandle(), nullptr, 0, 0, width_, itemHeight * count + height_ + 2,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
}

void TCustomComboBox::CNCommand(TWMCommand& Message) {
  switch (Message.NotifyCode) {
    case CBN_DBLCLK:
      DblClick();
      break;
    case CBN_EDITCHANGE:
      Change();
      break;
    case CBN_DROPDOWN:
      // OnDropDown may free the combo box.
      if (CallUserCode({this}, [&] { DropDown(); })) AdjustDropDown();
      break;
    case CBN_SELCHANGE: {
      // The edit shows the new item only after this notification.
      const int index = ItemIndex();
      // Sets the text ahead of time so that OnClick and OnSelect already read the chosen item. A
      // pure list has no edit and shows its item by itself.
      if (editHandle_ && index >= 0) {
        const String text = items_->Get(index);
        SendMessageW(WindowHandle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
      }
      // Click comes before Select, and Select runs only if the click handler left the combo box
      // alive.
      if (CallUserCode({this}, [&] { Click(); })) Select();
      break;
    }
    case CBN_CLOSEUP:
      CloseUp();
      break;
  }
}

void TCustomComboBox::DrawItem(int Index, TRect Rect, TOwnerDrawState State) {
  if (OnDrawItem) {
    OnDrawItem(this, Index, Rect, State);
    return;
  }
  canvas_->FillRect(Rect);
  // The selection field of an empty box comes with no item; it gets its background and no text.
  if (Index < 0 || Index >= items_->Count()) return;
  const String text = items_->Get(Index);
  canvas_->TextOut(Rect.Left + 2, Rect.Top, text);
}

void TCustomComboBox::MeasureItem(int Index, int& Height) {
  if (OnMeasureItem) OnMeasureItem(this, Index, Height);
}

void TCustomComboBox::CNDrawItem(TWMDrawItem& Message) {
  DrawOwnerItem(this, *Message.DrawItemStruct, static_cast<TControlCanvas*>(canvas_), font_, Brush(),
                [this](int index, const TRect& rect, TOwnerDrawState state) { DrawItem(index, rect, state); });
  Message.Result = TRUE;
}

void TCustomComboBox::CNMeasureItem(TWMMeasureItem& Message) {
  MEASUREITEMSTRUCT& mis = *Message.MeasureItemStruct;
  int height = itemHeight_;
  // An item number of -1 asks for the height of the selection field, which is no item: the handler
  // is not called and the set height is used.
  if (style_ == csOwnerDrawVariable && static_cast<int>(mis.itemID) >= 0)
    MeasureItem(static_cast<int>(mis.itemID), height);
  mis.itemHeight = static_cast<UINT>(std::max(1, height));
  Message.Result = TRUE;
}

// ===========================================================================
// Module
// ===========================================================================

void StdCtrlsInitialize() {
  // The names here must match those in StdCtrlsFinalize: a class added to one list belongs in the
  // other.
  RegisterClasses({TLabel::StaticClass(), TEdit::StaticClass(), TMemo::StaticClass(), TButton::StaticClass(),
                   TCheckBox::StaticClass(), TRadioButton::StaticClass(), TGroupBox::StaticClass(),
                   TListBox::StaticClass(), TComboBox::StaticClass()});
  // Classes declared in the other control headers are registered along with the standard ones.
  RegisterClasses({TPanel::StaticClass(), TBevel::StaticClass(), TBitBtn::StaticClass(),
                   TPageControl::StaticClass(), TTabSheet::StaticClass(),
                   TTreeView::StaticClass(), TToolBar::StaticClass(), TToolButton::StaticClass()});
}

void StdCtrlsFinalize() {
  // Undone in the reverse order of registration.
  UnRegisterClasses({TPanel::StaticClass(), TBevel::StaticClass(), TBitBtn::StaticClass(),
                     TPageControl::StaticClass(), TTabSheet::StaticClass(),
                     TTreeView::StaticClass(), TToolBar::StaticClass(), TToolButton::StaticClass()});
  UnRegisterClasses({TLabel::StaticClass(), TEdit::StaticClass(), TMemo::StaticClass(), TButton::StaticClass(),
                     TCheckBox::StaticClass(), TRadioButton::StaticClass(), TGroupBox::StaticClass(),
                     TListBox::StaticClass(), TComboBox::StaticClass()});
}
