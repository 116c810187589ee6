/*
 * Implements the combo box editor: a drop-down editor whose popup shows a list of items, which may
 * be drawn and measured by user handlers. The properties name the classes for the popup window,
 * lookup data, view data and view info, and the lookup data names the list box. On opening, the
 * popup window asks the editor for a content size, the editor works out the free room and the
 * lookup data measures its rows within it. A row released under the left button becomes the list's
 * index and closes the popup, while typed text goes through HandleContentChange to the lookup
 * data. Handlers can free the editor in mid-call, so code after such a call first checks that its
 * objects still live.
 */
#include "editors/core/cxDropDownEditComboBox.h"

#include "editors/core/cxEditRepositoryItems.h"
#include "editors/core/cxVariants.h"
#include "foundation/cxControlsRoutines.h"
#include "platform/core/SysUtils.h"
#include "platform/gui/GdiAccounting.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <limits>

// ---------------------------------------------------------------------------
// TcxCustomComboBoxProperties
// ---------------------------------------------------------------------------

TcxEditEditingStyle TcxCustomComboBoxProperties::GetEditingStyle() {
  // HandleContentChange branches on this style: the two fixed kinds search the list on a content
  // change whether or not the editor has the focus, while the default, which covers lsEditList,
  // searches only under further conditions.
  switch (FDropDownListStyle) {
    case lsEditFixedList: return esEditList;
    case lsFixedList: return esFixedList;
    default: return esEdit;
  }
}

// The lookup data in turn names the list box class, so replacing it here also replaces the list
// shown in the popup.
TcxTextEditLookupDataClass TcxCustomComboBoxProperties::GetLookupDataClass() const {
  return TcxTextEditLookupDataClass::Of<TcxComboBoxLookupData>();
}

TClassOf<TcxCustomEditPopupWindow, TWinControl*> TcxCustomComboBoxProperties::GetPopupWindowClass() const {
  return TClassOf<TcxCustomEditPopupWindow, TWinControl*>::Of<TcxComboBoxPopupWindow>();
}

TcxCustomEditViewDataClass TcxCustomComboBoxProperties::GetViewDataClass() const {
  return TcxCustomEditViewDataClass::Of<TcxCustomComboBoxViewData>();
}

TcxCustomEditViewInfoClass TcxCustomComboBoxProperties::GetViewInfoClass() const {
  return TcxCustomEditViewInfoClass::Of<TcxCustomComboBoxViewInfo>();
}

TcxCustomEditClass TcxCustomComboBoxProperties::GetContainerClass() const { return TcxCustomEditClass::Of<TcxComboBox>(); }

void TcxCustomComboBoxProperties::SetDropDownListStyle(TcxEditDropDownListStyle Value) {
  if (FDropDownListStyle == Value) return;
  FDropDownListStyle = Value;
  Changed();
}

void TcxCustomComboBoxProperties::SetDropDownRows(int Value) {
  // A count below 1 is ignored, not clamped: with 8 rows set, a value of 0 leaves 8 and tells
  // nobody of a change.
  if (Value < 1 || Value == FDropDownRows) return;
  FDropDownRows = Value;
  Changed();
}

void TcxCustomComboBoxProperties::SetItemHeight(int Value) {
  // No range is checked here. Zero or a negative height is stored as it is, and
  // TcxComboBoxListBox::GetItemHeight takes it to mean the list's own default row height.
  if (FItemHeight == Value) return;
  FItemHeight = Value;
  Changed();
}

void TcxCustomComboBoxProperties::Assign(TPersistent* Source) {
  if (Source == this) return;  // what it would copy is what its clearing loses
  auto* source = dynamic_cast<TcxCustomComboBoxProperties*>(Source);
  if (!source) {
    inherited::Assign(Source);
    return;
  }
  // Each setter below reports its own change, so the copy runs inside one update bracket. The
  // guard closes the bracket even when a step throws; an unmatched BeginUpdate would leave the
  // properties in the updating state.
  BeginUpdate();
  TFinally endUpdate{[&] { EndUpdate(); }};
  inherited::Assign(Source);
  SetDropDownListStyle(source->FDropDownListStyle);
  SetDropDownRows(source->FDropDownRows);
  SetItemHeight(source->FItemHeight);
  FRevertable = source->FRevertable;
  OnDrawItem = source->OnDrawItem;
  OnMeasureItem = source->OnMeasureItem;
}

// ---------------------------------------------------------------------------
// List boxes
// ---------------------------------------------------------------------------

TcxCustomComboBoxListBox::TcxCustomComboBoxListBox(TComponent* AOwner) : TcxCustomEditListBox(AOwner) {
  SetStyle(lbOwnerDrawVariable);
}

// Null when the list has no editor yet or serves one of another class, so callers must test the
// result before using it.
TcxCustomComboBox* TcxCustomComboBoxListBox::ComboBox() const { return dynamic_cast<TcxCustomComboBox*>(Edit()); }

int TcxCustomComboBoxListBox::GetHeight(int ARowCount, int) {
  // Summed wide and kept far below the integer limit: a stored or measured
  // row height can be as large as a 32-bit value, and the popup adds its
  // borders to this height before the work area bounds it.
  constexpr std::int64_t kLimit = cxMaxEditContentExtent;
  std::int64_t height = 0;
  // A negative row height counts as nothing: rows of 20, -5 and 30 give 50. The loop stops as soon
  // as the limit is reached, so a huge row count or height costs no further measuring.
  for (int i = 0; i < ARowCount && height < kLimit; ++i) height += std::max(0, GetItemHeight(i));
  return static_cast<int>(std::min(height, kLimit));
}

bool TcxCustomComboBoxListBox::DrawItemCustom(int AIndex, const TRect& ARect, TOwnerDrawState AState) {
  TcxCustomComboBox* combo = ComboBox();
  // False means nothing was drawn here; true means the handler has had the row.
  if (!combo || !combo->HasDrawItemHandler()) return false;
  TcxCanvas canvas(Canvas());
  combo->FireDrawItem(&canvas, AIndex, AState, ARect);
  return true;
}

void TcxCustomComboBoxListBox::GetItemCaption(int AIndex, String& AText) {
  // The caption comes from the lookup data when there is one, so the list shows the text the
  // editor would take over rather than strings of its own.
  if (TcxCustomComboBox* combo = ComboBox(); combo && combo->LookupData())
    combo->LookupData()->GetLookupItemText(AIndex, AText);
  else
    TcxCustomEditListBox::GetItemCaption(AIndex, AText);
}

void TcxCustomComboBoxListBox::MeasureItem(int Index, int& Height) { Height = GetItemHeight(Index); }

void TcxCustomComboBoxListBox::CreateParams(TCreateParams& Params) {
  TcxCustomEditListBox::CreateParams(Params);
  // With this class style Windows repaints the whole client area when its height changes, which
  // rows drawn by a handler may depend on. It is read when the window is created, so a handler
  // assigned later has no effect on it until the window is created again.
  if (TcxCustomComboBox* combo = ComboBox(); combo && combo->HasDrawItemHandler())
    Params.WindowClass.style |= CS_VREDRAW;
}

void TcxCustomComboBoxListBox::WndProc(TMessage& Message) {
  // Handling a message can free this list, so after the base call nothing but the guard may be
  // touched until it has answered.
  TObjectWatch guard(this);
  TcxCustomEditListBox::WndProc(Message);
  if (!guard.Alive() || Message.Msg != WM_SIZE || !HandleAllocated()) return;
  TcxCustomComboBox* combo = ComboBox();
  if (!combo || !combo->HasPopupWindow()) return;
  // A resize by the user leaves the corner between the two bars unpainted.
  const LONG_PTR bothBars = WS_HSCROLL | WS_VSCROLL;
  // The corner exists only when both scroll bars are shown; with one bar or none there is nothing
  // to repaint.
  if ((GetWindowLongPtrW(WindowHandle(), GWL_STYLE) & bothBars) != bothBars) return;
  RECT client{};
  GetClientRect(WindowHandle(), &client);
  // The client area starts at 0,0, so its right and bottom are the first pixel beyond it, which is
  // the top left of the corner. WM_NCPAINT expects its region in screen coordinates, hence the
  // conversion before the region is built.
  POINT corner{client.right, client.bottom};
  ::ClientToScreen(WindowHandle(), &corner);
  if (HRGN region = GdiCreateRectRgn(corner.x, corner.y, corner.x + GetSystemMetrics(SM_CXVSCROLL),
                                     corner.y + GetSystemMetrics(SM_CYHSCROLL))) {
    SendMessageW(WindowHandle(), WM_NCPAINT, reinterpret_cast<WPARAM>(region), 0);
    // The region stays ours after the message has been sent, so it must be deleted here or each
    // resize would leak a GDI object.
    GdiDeleteObject(region);
  }
}

void TcxCustomComboBoxListBox::MouseMove(TShiftState Shift, int X, int Y) {
  // The lock swallows exactly one mouse move. It is set when the popup opens under the cursor and
  // when the index is set by code, so that a mouse at rest does not replace the selected row; the
  // next move works as usual.
  if (TcxCustomComboBox* combo = ComboBox(); combo && combo->PopupMouseMoveLocked()) {
    combo->SetPopupMouseMoveLocked(false);
    return;
  }
  TcxCustomEditListBox::MouseMove(Shift, X, Y);
}

// An index of -1 asks for the common row height and never reaches the handler. For a real row the
// handler starts from that height and may change it: with ItemHeight 20, a handler that adds 4
// yields 24.
int TcxComboBoxListBox::GetItemHeight(int AIndex) {
  TcxCustomComboBox* combo = ComboBox();
  const int itemHeight = combo ? combo->ActiveProperties()->ItemHeight() : 0;
  int height = itemHeight > 0 ? itemHeight : TcxCustomEditListBox::GetItemHeight(-1);
  if (AIndex >= 0 && combo && combo->HasMeasureItemHandler()) {
    TcxCanvas canvas(Canvas());
    // The handler may free the list with its editor: nothing goes on with them then.
    if (!CallUserCode({this, combo}, [&] { combo->FireMeasureItem(AIndex, &canvas, height); })) Abort();
  }
  return height;
}

void TcxComboBoxListBox::ApplyListStyle() {
  // The common height is set from index -1, which leaves the measure handler out. The variable
  // style is chosen only when a handler exists, because the fixed style gives every row the same
  // height.
  SetItemHeight(GetItemHeight(-1));
  TcxCustomComboBox* combo = ComboBox();
  SetStyle(combo && combo->HasMeasureItemHandler() ? lbOwnerDrawVariable : lbOwnerDrawFixed);
}

void TcxComboBoxListBox::SetItemIndex(int Value) {
  // Locked before the index changes, since the change may scroll the list under a resting mouse,
  // and a move arriving from that would select another row.
  if (TcxCustomComboBox* combo = ComboBox()) combo->SetPopupMouseMoveLocked(true);
  TcxCustomComboBoxListBox::SetItemIndex(Value);
}

void TcxComboBoxListBox::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TObjectWatch guard(this);
  TcxCustomComboBoxListBox::MouseUp(Button, Shift, X, Y);
  if (!guard.Alive() || Button != mbLeft) return;
  // A release below the last row or outside the list gives -1 and leaves the popup open with its
  // selection.
  const int index = ItemAtPos(TPoint(X, Y), true);
  if (index == -1) return;
  if (HandleAllocated() && GetCapture() == Handle()) ReleaseCapture();
  // The row has to be selected before the popup closes, because the editor takes its value from
  // the list's selection. Closing comes last, as nothing in this method needs the list afterwards.
  SetItemIndex(index);
  if (TcxCustomComboBox* combo = ComboBox()) combo->ClosePopupWithReason(crEnter);
}

// ---------------------------------------------------------------------------
// TcxComboBoxLookupData
// ---------------------------------------------------------------------------

TClassOf<TcxCustomEditListBox, TComponent*> TcxComboBoxLookupData::GetListBoxClass() const {
  return TClassOf<TcxCustomEditListBox, TComponent*>::Of<TcxComboBoxListBox>();
}

// Works out the size the list would like. With 8 rows allowed, 20 items of 16 pixels and a widest
// text of 100, the height is 128 and the width 104 plus a vertical bar. AMaxHeight and AWidth only
// decide whether room for a scroll bar is added; neither cuts the result.
TSize TcxComboBoxLookupData::GetVisualAreaPreferredSize(int AMaxHeight, int AWidth) {
  if (!List()) return TSize();
  const int rows = OwnerActiveProperties()->GetLookupPageSize();
  const int count = CountLookupItems();
  TSize size;
  size.cy = List()->GetHeight(std::min(rows, count), 0);
  int widest = 0;
  // The measure handler asked for the rows' heights may have changed the items.
  for (int i = 0; i < CountLookupItems(); ++i) widest = std::max(widest, List()->GetItemWidth(i));
  size.cx = widest + 4;
  // The scroll width is set before the vertical bar is added, because it describes the text and
  // not the window around it.
  List()->SetScrollWidth(size.cx);
  if (count > rows || (AMaxHeight > 0 && AMaxHeight < size.cy)) size.cx += GetSystemMetrics(SM_CXVSCROLL);
  // Tested after the vertical bar has widened the list: that bar alone can make the width too
  // large and so call for a horizontal bar. With AWidth 110, a width of 104 fits, but with a bar
  // of 17 it becomes 121 and does not.
  if (AWidth > 0 && AWidth < size.cx) size.cy += GetSystemMetrics(SM_CYHSCROLL);
  return size;
}

void TcxComboBoxLookupData::Initialize(TWinControl* AVisualControlsParent) {
  inherited::Initialize(AVisualControlsParent);
  // The list follows the look the editor gives the controls of its popup.
  auto* edit = dynamic_cast<TcxCustomDropDownEdit*>(OwnerEdit());
  // The master is linked rather than copied, so the popup controls' look-and-feel stays the one
  // place where the list's look is decided.
  if (List() && edit) List()->LookAndFeel()->SetMasterLookAndFeel(edit->PopupControlsLookAndFeel());
}

// Summed in 64 bits: stored row heights may be as large as an integer holds,
// and the rows' sum must neither wrap round nor pass the room there is.
void cxComboBoxFitResize(const TcxComboBoxListMetrics& AList, TSize& NewSize, int AMaxHeight, int AMaxWidth) {
  // Turns a size the user drags to into one that shows whole rows where it can. The size the list
  // already has is accepted unchanged, so an idle call cannot make it creep.
  if (NewSize.cx == AList.ListSize.cx && NewSize.cy == AList.ListSize.cy) return;
  // Zero or a negative maximum means there is no limit.
  const std::int64_t maxHeight = AMaxHeight > 0 ? AMaxHeight : INT_MAX;
  const int maxWidth = AMaxWidth > 0 ? AMaxWidth : INT_MAX;
  const int count = static_cast<int>(AList.RowHeights.size());
  // With no rows the loop below never runs, the total stays 0 and the height becomes 0.
  std::int64_t sum = 0, total = 0;
  int shown = 0;
  bool hBar = false;
  // Recomputes the bar and the total from the current sum, so it must be called again whenever the
  // sum or the number of shown rows changes.
  auto measure = [&](int ARows) {
    // As long as rows remain hidden a vertical bar takes part of the width, which may in turn call
    // for the horizontal bar. Once all rows fit, the full width is available again.
    int available = NewSize.cx - (ARows < count ? AList.VScrollWidth : 0);
    hBar = AList.ScrollWidth > available || available > maxWidth;
    total = sum + (hBar ? AList.HScrollHeight : 0);
  };
  // The loop ends at the last item: a height beyond all rows shows all rows.
  for (int i = 0; i < count; ++i) {
    sum += AList.RowHeights[static_cast<size_t>(i)];
    shown = i + 1;
    measure(shown);
    if (total == NewSize.cy && total <= maxHeight) break;
    if (NewSize.cy < total || total > maxHeight) {
      // The requested height falls inside this row. When growing, or when the maximum is passed,
      // the row is dropped; when shrinking it is kept. With rows of 20 and a request of 50, a list
      // 40 high stays at 40 and one 60 high stays at 60, so the edge moves only once a whole row
      // has been covered.
      if (total > maxHeight || NewSize.cy >= AList.ListSize.cy) {
        // The first row is never dropped, so a list with items does not shrink to nothing.
        if (shown > 1) {
          sum -= AList.RowHeights[static_cast<size_t>(i)];
          shown = i;
          measure(shown);
        }
      }
      break;
    }
  }
  // A single row taller than the room shows cut to the room.
  NewSize.cy = static_cast<int>(std::min(total, maxHeight));
  // With rows still hidden the vertical bar is needed, so the width may not fall below the bar's
  // own.
  if (shown < count) NewSize.cx = std::max(static_cast<int>(NewSize.cx), AList.VScrollWidth);
  // A list as wide as the settings allow keeps its width rather than wrap.
  if (hBar)
    NewSize.cx = static_cast<int>(std::min<long long>(static_cast<long long>(NewSize.cx) + AList.VScrollWidth, INT_MAX));
}

// Both ways out return true: a resize is corrected through NewSize, never refused. Without a list
// the size passes through untouched.
bool TcxComboBoxLookupData::CanResizeVisualArea(TSize& NewSize, int AMaxHeight, int AMaxWidth) {
  if (!List()) return true;
  TcxComboBoxListMetrics metrics;
  // The count is read again on each pass because GetItemHeight may run the measure handler, which
  // can change the items.
  for (int i = 0; i < CountLookupItems(); ++i) metrics.RowHeights.push_back(List()->GetItemHeight(i));
  metrics.ListSize = TSize(List()->Width(), List()->Height());
  metrics.ScrollWidth = List()->ScrollWidth();
  metrics.VScrollWidth = GetSystemMetrics(SM_CXVSCROLL);
  metrics.HScrollHeight = GetSystemMetrics(SM_CYHSCROLL);
  cxComboBoxFitResize(metrics, NewSize, AMaxHeight, AMaxWidth);
  return true;
}

// ---------------------------------------------------------------------------
// TcxComboBoxPopupWindow
// ---------------------------------------------------------------------------

void TcxComboBoxPopupWindow::CalculateSize() {
  ViewInfo()->SizeGripCorner = ecoBottomRight;
  TcxCustomDropDownEdit* edit = Edit();
  if (!edit) return;
  const TRect owner = edit->PopupOwnerBounds();
  SetOwnerBounds(owner);
  // The view info must be calculated before the content size is asked for, because
  // GetPopupContentSize reads the popup's client extent from it to know how much room the frame
  // takes.
  CalculateViewInfo();
  const TRect e = ViewInfo()->GetClientExtent();
  const TSize m = MinSize();
  TSize c;
  edit->GetPopupContentSize(c);
  // A size the user dragged counts only while the popup is still sizeable; otherwise the settings
  // decide again.
  const bool resized = edit->PopupSizeChanged() && Sizeable();
  int width;
  // With auto-size the popup is as wide as the editor or its content, whichever is wider: an owner
  // of 120 and content of 150 with borders of 1 on each side give 152. Without auto-size
  // PopupWidth is used, and when it is 0 the owner's width is.
  if (resized || (!PopupAutoSize() && PopupWidth() > 0))
    width = PopupWidth();
  else if (PopupAutoSize())
    width = std::max(owner.Width(), static_cast<int>(c.cx) + e.Left + e.Right);
  else
    width = owner.Width();
  int height;
  // A set PopupHeight is ignored when the popup sizes itself and cannot be resized; in that case
  // the height follows the rows plus the frame.
  if ((resized || PopupHeight() != 0) && (Sizeable() || !PopupAutoSize()))
    height = PopupHeight();
  else
    height = c.cy + e.Top + e.Bottom;
  // The configured minimums apply only to a sizeable popup, while the window's own minimum size is
  // enforced for every popup in SetBounds below.
  if (Sizeable()) {
    width = std::max(width, MinWidth());
    height = std::max(height, MinHeight());
  }
  // The new size is an OnResize, whose handler may free the editor and this popup with it.
  TcxObjectLinkScope link(this);
  LockCheckSize(true);
  SetBounds(Left(), Top(), std::max(width, static_cast<int>(m.cx)), std::max(height, static_cast<int>(m.cy)));
  // The lock is released only on a popup that survived; after a free there is no object left to
  // unlock.
  if (link.Alive()) LockCheckSize(false);
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------

TcxCustomComboBoxViewInfo::TcxCustomComboBoxViewInfo() {
  // The handler is bound once here; whether an item is to be drawn by the owner is decided by the
  // view data, which sets ItemIndex and IsOwnerDrawing.
  CustomDrawHandler = TcxTextEditCustomDrawHandler::Bind<&TcxCustomComboBoxViewInfo::DrawOwnerItem>(this);
}

void TcxCustomComboBoxViewInfo::DrawOwnerItem(TcxCanvas* ACanvas, TRect ARect) {
  const TOwnerDrawState state =
      Focused ? TOwnerDrawState{odSelected, odFocused, odComboBoxEdit} : TOwnerDrawState{odComboBoxEdit};
  // The font is assigned before the colours, since assigning a font also brings its colour and
  // would undo the highlight text colour set below.
  if (Font) ACanvas->Font()->Assign(Font);
  ACanvas->Brush()->SetColor(DrawSelectionBar ? clHighlight : BackgroundColor());
  ACanvas->Font()->SetColor(DrawSelectionBar ? clHighlightText : TextColor);
  PrepareCanvasFont(ACanvas);
  // With an editor the call goes through FireDrawItem, which knows both sets of handlers. Without
  // one, as when a value is drawn with no live editor, the properties' handler is called directly
  // and gets a null sender, which it must expect.
  if (auto* combo = dynamic_cast<TcxCustomComboBox*>(Edit))
    combo->FireDrawItem(ACanvas, ItemIndex, state, ARect);
  else if (auto* properties = dynamic_cast<TcxCustomComboBoxProperties*>(EditProperties);
           properties && properties->OnDrawItem)
    properties->OnDrawItem(nullptr, ACanvas, ItemIndex, ARect, state);
}

void TcxCustomComboBoxViewData::Calculate(const TRect& ABounds, const TPoint& P, TcxMouseButton AButton,
                                          TShiftState AShift, TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) {
  inherited::Calculate(ABounds, P, AButton, AShift, AViewInfo, AIsMouseEvent);
  // The base step can be abandoned on the way; the view info and the editor are then left alone.
  if (Abandoned()) return;
  auto* info = dynamic_cast<TcxCustomComboBoxViewInfo*>(AViewInfo);
  if (!info) return;
  auto* properties = dynamic_cast<TcxCustomComboBoxProperties*>(Properties);
  auto* combo = dynamic_cast<TcxCustomComboBox*>(Edit);
  // For a live editor the current item is used. -1 stands both for a style or editor that is not
  // drawn by the owner and for a fixed list with no current item, so in either case the text is
  // drawn the ordinary way.
  info->ItemIndex = properties && combo && properties->DropDownListStyle() == lsFixedList && combo->HasDrawItemHandler()
                        ? combo->ItemIndex()
                        : -1;
  info->IsOwnerDrawing = info->ItemIndex != -1;
}

void TcxCustomComboBoxViewData::EditValueToDrawValue(TcxCanvas* ACanvas, const Variant& AEditValue,
                                                     TcxCustomEditViewInfo* AViewInfo) {
  inherited::EditValueToDrawValue(ACanvas, AEditValue, AViewInfo);
  if (Abandoned()) return;
  auto* info = dynamic_cast<TcxCustomComboBoxViewInfo*>(AViewInfo);
  if (!info) return;
  auto* properties = dynamic_cast<TcxCustomComboBoxProperties*>(Properties);
  // Here the item is found from the value's text instead of an editor's index. A text that is not
  // among the items gives -1 and is drawn as plain text.
  info->ItemIndex = properties && properties->DropDownListStyle() == lsFixedList && properties->OnDrawItem
                        ? properties->Items()->IndexOf(VarToStr(AEditValue))
                        : -1;
  info->IsOwnerDrawing = info->ItemIndex != -1;
}

void TcxCustomComboBoxInnerEdit::WndProc(TMessage& Message) {
  // The base takes a button release with csClicked set as a click. Clearing it first keeps a mere
  // mouse press on the text from counting as one; in this editor a click goes with a changed
  // value, as in HandleContentChange.
  if (Message.Msg == WM_LBUTTONUP) SetControlState(ControlState() - csClicked);
  inherited::WndProc(Message);
}

// ---------------------------------------------------------------------------
// TcxCustomComboBox
// ---------------------------------------------------------------------------

TcxInnerEditClass TcxCustomComboBox::GetInnerEditClass() const {
  return TcxInnerEditClass::Of<TcxCustomComboBoxInnerEdit>();
}

TcxContainerViewInfoClass TcxCustomComboBox::ContainerViewInfoClass() {
  return TcxContainerViewInfoClass::Of<TcxCustomComboBoxViewInfo>();
}

void TcxCustomComboBox::WndProc(TMessage& Message) {
  // The same clearing as in the inner edit, for releases that reach the editor's own window.
  if (Message.Msg == WM_LBUTTONUP) SetControlState(ControlState() - csClicked);
  // A fixed list has its current item drawn by the owner in the middle of the
  // editor's painting: a free of the editor, its parent or its form that the
  // drawing handler asks for waits until the painting has ended.
  if ((Message.Msg == WM_PAINT || Message.Msg == WM_PRINTCLIENT) && HasDrawItemHandler()) {
    CallUserCodeWhileFreeing({this, Parent(), GetParentForm(this)}, [&] { inherited::WndProc(Message); });
    return;
  }
  inherited::WndProc(Message);
}

void TcxCustomComboBox::Activate(TcxCustomEditData*& AEditData) {
  TcxObjectLinkScope link(this);
  inherited::Activate(AEditData);
  // The lookup data is matched to the text the activation has just loaded; otherwise the current
  // item could still belong to the value edited before.
  if (link.Alive() && LookupData()) LookupData()->TextChanged();
}

TcxCustomEditPropertiesClass TcxCustomComboBox::GetPropertiesClass() const {
  return TcxCustomEditPropertiesClass::Of<TcxCustomComboBoxProperties>();
}

TcxCustomEditPropertiesClass TcxComboBox::GetPropertiesClass() const {
  return TcxCustomEditPropertiesClass::Of<TcxComboBoxProperties>();
}

void TcxCustomComboBox::InitializeEdit() {
  inherited::InitializeEdit();
  TControlStyle style = ControlStyle();
  // Excluded after the base has set up the style, so that its own setting does not bring click
  // events back.
  style.Exclude(csClickEvents);
  SetControlStyle(style);
}

// An empty list keeps the popup shut. An editor without lookup data has nothing to check and may
// open.
bool TcxCustomComboBox::CanOpenPopup() { return !LookupData() || !LookupData()->IsEmpty(); }

bool TcxCustomComboBox::CanSpellCheck() {
  // Only free text is worth checking; in the fixed styles the text comes from the items.
  return inherited::CanSpellCheck() && ActiveProperties()->DropDownListStyle() == lsEditList;
}

// The most the list may show is what the popup's resizing allows too: the
// room beside the editor in the popup's direction, less the shadow and the
// popup's frame.
void TcxCustomComboBox::GetPopupContentSize(TSize& ASize) {
  TcxCustomComboBoxProperties* p = ActiveProperties();
  TRect owner = PopupOwnerBounds();
  // The owner bounds are in the parent's coordinates, while the work area is in screen
  // coordinates. Only the corner is converted; width and height are carried over unchanged.
  if (Parent()) {
    const TPoint topLeft = Parent()->ClientToScreen(owner.TopLeft());
    owner = TRect(topLeft.X, topLeft.Y, topLeft.X + owner.Width(), topLeft.Y + owner.Height());
  }
  TRect workArea;
  cxWorkAreaFromPoint(owner.TopLeft(), workArea);
  // Before the popup window exists no frame can be measured, and it counts as zero.
  const TRect extent = PopupWindow() ? PopupWindow()->ViewInfo()->GetClientExtent() : TRect();
  const TSize maxContent =
      cxEditPopupMaxContentSize(owner, workArea, p->PopupDirection(), PopupWindow() && PopupWindow()->Shadow(),
                                TSize(extent.Left + extent.Right, extent.Top + extent.Bottom));
  int width = maxContent.cx;
  // A popup of fixed width offers the list only that width less its frame: an owner of 150 with
  // borders of 1 on each side leaves 148. A PopupWidth below 1 stands for the owner's width, and
  // the free room is the upper bound.
  if (!p->PopupSizeable() && !p->PopupAutoSize())
    width = std::min((p->PopupWidth() < 1 ? owner.Width() : p->PopupWidth()) - extent.Left - extent.Right,
                     static_cast<int>(maxContent.cx));
  ASize = ComboLookupData() ? ComboLookupData()->GetVisualAreaPreferredSize(maxContent.cy, width) : TSize();
}

void TcxCustomComboBox::SetupPopupWindow() {
  inherited::SetupPopupWindow();
  // Set after the base setup so that the combo box's own rule wins: the panel goes with a sizeable
  // popup, whatever PopupSysPanelStyle says.
  PopupWindow()->SetSysPanelStyle(ActiveProperties()->PopupSizeable());
}

void TcxCustomComboBox::PreparePopupWindow() {
  // The list's measure handler may free the editor.
  if (!CallUserCode({this}, [&] { inherited::PreparePopupWindow(); })) return;
  // The list is repainted on each opening, since the rows it last drew may be out of date.
  if (LookupData() && LookupData()->List()) LookupData()->List()->Invalidate();
}

int TcxCustomComboBox::SelectedItem() {
  return LookupData() && LookupData()->List() ? LookupData()->List()->ItemIndex() : -1;
}

// Moves only the list's selection; the editor's value is not set here. Without a list the call
// does nothing, and SelectedItem reports -1.
void TcxCustomComboBox::SetSelectedItem(int Value) {
  if (LookupData() && LookupData()->List()) LookupData()->List()->SetItemIndex(Value);
}

void TcxCustomComboBox::FireDrawItem(TcxCanvas* ACanvas, int AIndex, TOwnerDrawState AState, const TRect& ARect) {
  // The editor's own handler runs first and may free the editor, in which case the second is
  // skipped. The active properties' handler follows only with a repository item, since otherwise
  // one handler could be called twice.
  if (Properties()->OnDrawItem &&
      !CallUserCode({this}, [&] { Properties()->OnDrawItem(this, ACanvas, AIndex, ARect, AState); }))
    return;
  if (RepositoryItem() && ActiveProperties()->OnDrawItem) ActiveProperties()->OnDrawItem(this, ACanvas, AIndex, ARect, AState);
}

void TcxCustomComboBox::FireMeasureItem(int AIndex, TcxCanvas*, int& AHeight) {
  // AHeight passes through both handlers, so the second starts from the first one's result: 16
  // raised to 20 arrives there as 20.
  if (Properties()->OnMeasureItem &&
      !CallUserCode({this}, [&] { Properties()->OnMeasureItem(this, AIndex, AHeight); }))
    return;
  if (RepositoryItem() && ActiveProperties()->OnMeasureItem) ActiveProperties()->OnMeasureItem(this, AIndex, AHeight);
}

bool TcxCustomComboBox::HasDrawItemHandler() {
  // Must cover the same two sources as FireDrawItem, or rows would be marked as drawn by the owner
  // with no handler to draw them.
  return static_cast<bool>(Properties()->OnDrawItem) || static_cast<bool>(ActiveProperties()->OnDrawItem);
}

bool TcxCustomComboBox::HasMeasureItemHandler() {
  return static_cast<bool>(Properties()->OnMeasureItem) || static_cast<bool>(ActiveProperties()->OnMeasureItem);
}

void TcxCustomComboBox::HandleContentChange() {
  // The key is taken before anything else, as the base call or the search may move the current
  // item, and the comparison at the end needs the old one.
  const Variant before = LookupData() ? LookupData()->GetCurrentKey() : Variant();
  LockChangeEvents(true);
  LockClick(true);
  TcxObjectLinkScope link(this);
  {
    // Runs on every way out of the block, including the early return and a throw, and undoes the
    // locks in reverse order. A freed editor has no locks left to undo.
    TFinally unlock{[&] {
      if (!link.Alive()) return;
      LockClick(false);
      LockChangeEvents(false);
    }};
    inherited::HandleContentChange();
    if (!link.Alive() || !LookupData()) return;
    const TcxEditEditingStyle style = ActiveProperties()->GetEditingStyle();
    bool search = false;
    // Decides whether the list must follow the text. An open popup or a fixed style always asks
    // for it, as does a queued opening without incremental search. A freely edited text is
    // searched only with the focus and when it differs from the current item by more than letter
    // case, so typing RED over Red searches nothing.
    if (!LookupDataTextChangedLocked()) {
      if (HasPopupWindow())
        search = true;
      else if (!ActiveProperties()->CanIncrementalSearch() && IsShowRequestQueued())
        search = true;
      else if (style == esEditList || style == esFixedList || style == esNoEdit)
        search = true;
      else if (style == esEdit && Focused())
        search = AnsiCompareText(Text(), LookupData()->GetDisplayText(LookupData()->GetCurrentKey())) != 0;
    }
    if (search) LookupData()->TextChanged();
  }
  // Placed after the block so that the locks are already off and the change and click can be told.
  // It happens only when the search moved to another item, so typing that stays on the same item
  // raises no click from here.
  if (link.Alive() && LookupData() && !cxVariantsMatchStrict(before, LookupData()->GetCurrentKey()) &&
      ActiveProperties()->IncrementalSearch())
    MarkModifiedAndClick();
}

void TcxCustomComboBox::DblClick() {
  // The double-click handler, or a button's handlers, may free the editor.
  TcxObjectLinkScope link(this);
  inherited::DblClick();
  if (!link.Alive()) return;
  // The step to the next item is for a closed, revertable editor; with the popup open the list
  // itself has the selection.
  if (HasPopupWindow() || !ActiveProperties()->Revertable() || !LookupData()) return;
  // A value that may not change (read-only, refused by the editing handler)
  // keeps its item too: the step would move the current item away from the
  // text, which stays, and ItemIndex would name an item the editor does not show.
  if (!DoEditing() || !link.Alive() || !LookupData()) return;
  const Variant before = LookupData()->GetCurrentKey();
  LockChangeEvents(true);
  // The old value is saved rather than assumed false, so a step made while items are already
  // scrolling does not end that state early.
  const bool scrolling = FLookupItemsScrolling;
  FLookupItemsScrolling = true;
  TFinally unlock{[&] {
    if (!link.Alive()) return;
    FLookupItemsScrolling = scrolling;
    LockChangeEvents(false);
  }};
  // The editing handler asked may free the editor, its lookup data with it.
  LookupData()->Go(egdNext, true);
  if (!link.Alive()) return;
  LookupData()->SelectItem();
  if (!link.Alive()) return;
  // The conditions run in order, so validation, which may call handlers, is reached only when the
  // item really changed and the settings ask for immediate posting. The change locks are still
  // held here; the guard releases them on return.
  if (!cxVariantsMatchStrict(before, LookupData()->GetCurrentKey()) && CanPostEditValue() &&
      ActiveProperties()->ImmediatePost() && ValidateEdit(true))
    CommitEditValue(false);
}

void TcxCustomComboBox::HandlePopupShowed(TObject* Sender) {
  TcxObjectLinkScope link(this);
  inherited::HandlePopupShowed(Sender);
  // The popup handler may have freed the editor.
  if (!link.Alive()) return;
  POINT cursor;
  if (!GetCursorPos(&cursor) || !LookupData()) return;
  // The popup has opened under the mouse, so the first move the list receives is skipped and the
  // current item stays selected until the mouse really moves.
  if (LookupData()->IsMouseOverList(TPoint(cursor.x, cursor.y))) FPopupMouseMoveLocked = true;
}

void TcxCustomComboBox::MouseMove(TShiftState Shift, int X, int Y) {
  TcxObjectLinkScope link(this);
  inherited::MouseMove(Shift, X, Y);
  if (!link.Alive()) return;
  // Dragging from the editor into the open list selects the item under the mouse.
  if (!HasPopupWindow() || !HandleAllocated() || GetCapture() != WindowHandle() || !LookupData()) return;
  TcxCustomEditListBox* list = LookupData()->List();
  if (!list || !list->HandleAllocated()) return;
  const TPoint screen = ClientToScreen(TPoint(X, Y));
  const TPoint local = list->ScreenToClient(screen);
  // Outside the list's client area, its scroll bars included, nothing is sent and the drag stays
  // with the editor.
  if (!TRect(0, 0, list->ClientWidth(), list->ClientHeight()).Contains(local)) return;
  // The list gets a press at the mouse position, in its own client coordinates as the message
  // expects, and selects as if the button had gone down there. The release that follows can then
  // choose the row in MouseUp.
  SendMessageW(list->WindowHandle(), WM_LBUTTONDOWN, 0, MAKELPARAM(local.X, local.Y));
}

// ---------------------------------------------------------------------------
// Filter helper and classes
// ---------------------------------------------------------------------------

TcxCustomFilterEditHelperClass TcxFilterComboBoxHelper::Instance() {
  // One shared instance that lives until the program ends, so callers keep the pointer without
  // owning it.
  static const TcxFilterComboBoxHelper instance;
  return &instance;
}

TcxCustomEditPropertiesClass TcxFilterComboBoxHelper::GetFilterEditPropertiesClass() const {
  return TcxCustomEditPropertiesClass::Of<TcxComboBoxProperties>();
}

void TcxFilterComboBoxHelper::InitializeProperties(TcxCustomEditProperties* AProperties,
                                                   TcxCustomEditProperties* AEditProperties, bool AHasButtons) const {
  TcxFilterDropDownEditHelper::InitializeProperties(AProperties, AEditProperties, AHasButtons);
  // The cast is unchecked: the properties must be of the class GetFilterEditPropertiesClass names,
  // or one derived from it.
  auto* p = static_cast<TcxCustomComboBoxProperties*>(AProperties);
  // Set after the base has copied the edited column's properties, so a filter row looks and
  // behaves the same whatever that column uses: free text, no glyph of its own and no popup
  // opening while typing.
  p->SetButtonGlyph(nullptr);
  p->SetDropDownRows(8);
  p->SetDropDownListStyle(lsEditList);
  p->SetImmediateDropDown(false);
  p->SetPopupAlignment(taLeftJustify);
  p->SetRevertable(false);
}

BEGIN_CLASS(TcxCustomComboBoxProperties, TcxCustomDropDownEditProperties,
            (ConstructWith<TcxCustomComboBoxProperties, TPersistent>))
  DefaultValue(b.DeclareProp(L"DropDownAutoWidth", &TcxCustomComboBoxProperties::DropDownAutoWidth, &TcxCustomComboBoxProperties::SetDropDownAutoWidth), true);
  // A declared default has to match what a new object holds. By the usual streaming rule a
  // property at its default is not stored, so a mismatch would read back as another value.
  DefaultValue(b.DeclareProp(L"DropDownListStyle", &TcxCustomComboBoxProperties::DropDownListStyle, &TcxCustomComboBoxProperties::SetDropDownListStyle), lsEditList);
  DefaultValue(b.DeclareProp(L"DropDownRows", &TcxCustomComboBoxProperties::DropDownRows, &TcxCustomComboBoxProperties::SetDropDownRows), 8);
  DefaultValue(b.DeclareProp(L"DropDownSizeable", &TcxCustomComboBoxProperties::DropDownSizeable, &TcxCustomComboBoxProperties::SetDropDownSizeable), false);
  DefaultValue(b.DeclareProp(L"DropDownWidth", &TcxCustomComboBoxProperties::DropDownWidth, &TcxCustomComboBoxProperties::SetDropDownWidth), 0);
  DefaultValue(b.DeclareProp(L"ItemHeight", &TcxCustomComboBoxProperties::ItemHeight, &TcxCustomComboBoxProperties::SetItemHeight), 0);
  b.DeclareProp(L"Items", &TcxCustomComboBoxProperties::Items, &TcxCustomComboBoxProperties::SetItems);
  DefaultValue(b.DeclareProp(L"Revertable", &TcxCustomComboBoxProperties::Revertable, &TcxCustomComboBoxProperties::SetRevertable), false);
  DefaultValue(b.DeclareProp(L"Sorted", &TcxCustomComboBoxProperties::Sorted, &TcxCustomComboBoxProperties::SetSorted), false);
  // The handlers are plain fields without setters, so assigning one does not call Changed;
  // HasDrawItemHandler and HasMeasureItemHandler look at them afresh each time.
  b.DeclareField(L"OnDrawItem", &TcxCustomComboBoxProperties::OnDrawItem);
  b.DeclareField(L"OnMeasureItem", &TcxCustomComboBoxProperties::OnMeasureItem);
END_CLASS

BEGIN_CLASS(TcxComboBoxProperties, TcxCustomComboBoxProperties, (ConstructWith<TcxComboBoxProperties, TPersistent>))
  // The text settings, but the lookup items only as Items: they are the same
  // list, and stored twice a list would be read back doubled.
  b.Publish({L"DropDownAutoWidth", L"DropDownListStyle", L"DropDownRows", L"DropDownSizeable", L"DropDownWidth",
             L"ItemHeight", L"Items", L"Revertable", L"Sorted", L"ImmediateDropDown", L"ImmediatePost",
             L"ImmediateUpdateText", L"PopupAlignment", L"PostPopupValueOnTab", L"ValidateOnEnter", L"ButtonGlyph",
             L"CaseInsensitive", L"IgnoreMaskBlank", L"MaskKind", L"EditMask", L"Alignment", L"AssignedValues",
             L"CharCase", L"EchoMode", L"HideSelection", L"ImeMode", L"ImeName", L"IncrementalSearch",
             L"MaxLength", L"OEMConvert", L"PasswordChar", L"ReadOnly",
             L"UseLeftAlignmentOnEditing",
             L"OnChange", L"OnCloseUp", L"OnDrawItem", L"OnEditValueChanged", L"OnInitPopup", L"OnMeasureItem",
             L"OnNewLookupDisplayText", L"OnPopup", L"OnValidate"});
END_CLASS

BEGIN_CLASS(TcxCustomComboBoxListBox, TcxCustomEditListBox, (ConstructWith<TcxCustomComboBoxListBox, TComponent>))
END_CLASS
BEGIN_CLASS(TcxComboBoxListBox, TcxCustomComboBoxListBox, (ConstructWith<TcxComboBoxListBox, TComponent>))
END_CLASS
BEGIN_CLASS(TcxComboBoxLookupData, TcxCustomTextEditLookupData, (ConstructWith<TcxComboBoxLookupData, TPersistent>))
END_CLASS
BEGIN_CLASS(TcxComboBoxPopupWindow, TcxCustomEditPopupWindow, nullptr)
END_CLASS
BEGIN_CLASS(TcxCustomComboBoxViewData, TcxCustomDropDownEditViewData, nullptr)
  b.template Constructor<TcxCustomEditProperties*, TcxCustomEditStyle*, bool>();
END_CLASS
BEGIN_CLASS(TcxCustomComboBoxViewInfo, TcxCustomTextEditViewInfo, nullptr)
END_CLASS
BEGIN_CLASS(TcxCustomComboBoxInnerEdit, TcxCustomDropDownInnerEdit, (ConstructWith<TcxCustomComboBoxInnerEdit, TComponent>))
END_CLASS
BEGIN_CLASS(TcxCustomComboBox, TcxCustomDropDownEdit, (ConstructWith<TcxCustomComboBox, TComponent>))
  b.template Constructor<TComponent*, bool>();
  // The default of -1 means no item is chosen, the same value the list and the view info use.
  DefaultValue(b.DeclareProp(L"ItemIndex", &TcxCustomComboBox::ItemIndex, &TcxCustomComboBox::SetItemIndex), -1);
END_CLASS
BEGIN_CLASS(TcxComboBox, TcxCustomComboBox, (ConstructWith<TcxComboBox, TComponent>))
  b.template Constructor<TComponent*, bool>();
  DefaultValue(b.Publish(L"BeepOnEnter"), true);
  b.Publish({L"AutoSize", L"ParentColor"});
  // The item is chosen after the text: read last, it shows the stored item as it was.
  PublishControl(b, {L"Anchors", L"Constraints", L"DragCursor", L"DragKind", L"DragMode", L"Enabled", L"ImeMode",
                     L"ImeName", L"ParentFont", L"ParentShowHint", L"PopupMenu", L"Properties", L"ShowHint",
                     L"Style", L"StyleDisabled", L"StyleFocused", L"StyleHot", L"TabOrder", L"TabStop", L"Text",
                     L"TextHint", L"ItemIndex", L"Visible", L"OnClick", L"OnContextPopup", L"OnDblClick",
                     L"OnDragDrop", L"OnDragOver", L"OnEditing", L"OnEndDock", L"OnEndDrag", L"OnEnter", L"OnExit",
                     L"OnKeyDown", L"OnKeyPress", L"OnKeyUp", L"OnMouseDown", L"OnMouseEnter", L"OnMouseLeave",
                     L"OnMouseMove", L"OnMouseUp", L"OnStartDock", L"OnStartDrag"});
END_CLASS
