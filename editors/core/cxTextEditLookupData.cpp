#include "editors/core/cxTextEditLookupData.h"

#include "editors/core/cxTextEdit.h"
#include "editors/core/cxVariants.h"
#include "platform/core/SysUtils.h"

#include <algorithm>
#include <utility>
#include <cstdint>

TcxCustomTextEditLookupData::TcxCustomTextEditLookupData(TPersistent* AOwner)
    : TcxInterfacedPersistent(AOwner), FOwner(AOwner) {}

TcxCustomTextEditLookupData::~TcxCustomTextEditLookupData() {
  FreeAndNil(FListNotificator);
  FreeAndNil(FList);
}

void TcxCustomTextEditLookupData::TakeItemIndexFromList(TObject*) {
  if (FList) FItemIndex = FList->ItemIndex();
}

void TcxCustomTextEditLookupData::UpdateListItemCount() {
  if (FList) FList->SetItemCount(CountLookupItems());
}

// The items may change while the editor keeps its text (a change handler run
// by the search empties them): a current or highlighted item they no longer
// hold is none, or choosing it would write an empty text.
void TcxCustomTextEditLookupData::PropertiesChanged() {
  UpdateListItemCount();
  const int count = CountLookupItems();
  if (FCurrentKey >= count) FCurrentKey = -1;
  if (FItemIndex >= count) FItemIndex = -1;
}

void TcxCustomTextEditLookupData::Initialize(TWinControl* AVisualControlsParent) {
  TcxCustomTextEdit* edit = OwnerEdit();
  if (!FList && GetListBoxClass()) {
    FList = GetListBoxClass().Create(AVisualControlsParent);
    FList->SetEdit(edit);
    if (!FListNotificator) {
      FListNotificator = Make<TcxFreeNotificator>(nullptr);
      FListNotificator->OnFreeNotification =
          TcxFreeNotificationEvent::Bind<&TcxCustomTextEditLookupData::ListFreed>(this);
    }
    FListNotificator->AddSender(FList);
  }
  if (FList && edit) {
    FList->SetColor(edit->ResolveBackgroundColor());
    FList->Font()->Assign(edit->StyledFont());
    FList->Canvas()->Font()->Assign(FList->Font());
    FList->SetParent(AVisualControlsParent);
    FList->OnSelectItem = TNotifyEvent::Bind<&TcxCustomTextEditLookupData::TakeItemIndexFromList>(this);
    FList->SetItemCount(CountLookupItems());
    FList->SetItemIndex(FItemIndex);
    FList->ApplyListStyle();
  }
  TextChanged();
}

bool TcxCustomTextEditLookupData::IsMouseOverList(const TPoint& P) {
  if (!FList || !FList->HandleAllocated()) return false;
  const TPoint local = FList->ScreenToClient(P);
  return TRect(0, 0, FList->Width(), FList->Height()).Contains(local);
}

void TcxCustomTextEditLookupData::PositionVisualArea(const TRect& AClientRect) {
  if (!FList) return;
  FList->SetBoundsRect(AClientRect);
  // Recomputes the horizontal scroll range.
  if (FList->HandleAllocated()) FList->SetScrollWidth(FList->ScrollWidth());
}

TcxCustomTextEdit* TcxCustomTextEditLookupData::OwnerEdit() const { return dynamic_cast<TcxCustomTextEdit*>(FOwner); }

TcxCustomTextEditProperties* TcxCustomTextEditLookupData::OwnerActiveProperties() const {
  return OwnerEdit()->ActiveProperties();
}

bool TcxCustomTextEditLookupData::IsEditModeSwitching() const {
  return OwnerEdit() && OwnerEdit()->IsEditModeSwitching();
}

void TcxCustomTextEditLookupData::GetLookupItemText(int AIndex, String& AText) {
  AText = OwnerActiveProperties()->LookupItems()->Get(AIndex);
}

int TcxCustomTextEditLookupData::CountLookupItems() { return OwnerActiveProperties()->LookupItems()->Count(); }

String TcxCustomTextEditLookupData::GetDisplayText(const Variant& AKey) {
  if (VarIsNull(AKey) || VarIsEmpty(AKey)) return String();
  const int index = VarAsType(AKey, varInteger).AsInteger();
  String text;
  if (index >= 0 && index < CountLookupItems()) GetLookupItemText(index, text);
  return text;
}

void TcxCustomTextEditLookupData::InternalSetCurrentKey(int AIndex) {
  if (AIndex < -1 || AIndex >= CountLookupItems()) return;
  FCurrentKey = AIndex;
  SetListItemIndex(AIndex);
}

void TcxCustomTextEditLookupData::SetListItemIndex(int AIndex) {
  if (AIndex < -1 || AIndex >= CountLookupItems()) return;
  if (AIndex == FItemIndex && AIndex != -1) return;
  if (FList && CountLookupItems() > 0) {
    // Back to the top first, so that no selection shows the first rows.
    if (AIndex == -1) FList->SetItemIndex(0);
    FList->SetItemIndex(AIndex);
  }
  FItemIndex = AIndex;
}

int TcxCustomTextEditLookupData::FindItemByText(const String& AText) {
  const int count = CountLookupItems();
  String item;
  for (int i = 0; i < count; ++i) {
    GetLookupItemText(i, item);
    if (AnsiSameText(item, AText)) return i;
  }
  return -1;
}

void TcxCustomTextEditLookupData::DoSelectItem() { cxInvokeNotifyEvent(this, FOnSelectItem); }

bool TcxCustomTextEditLookupData::FindMatchingItem(String& AText, String& ATail, bool ANext, bool ATextChanged) {
  const int count = CountLookupItems();
  TcxCustomTextEditProperties* properties = OwnerActiveProperties();
  const TcxEditEditingStyle style = properties->GetEditingStyle();
  if (count > 0) {
    if (ATextChanged && properties->MRUMode()) {
      const int index = FindItemByText(AText);
      InternalSetCurrentKey(index);
      if (index == -1) return false;
      ATail.clear();
      return true;
    }
    const int start = ANext ? FItemIndex : -1;
    const std::size_t length = AText.size();
    String item;
    for (int i = start + 1; i < count && length > 0; ++i) {
      GetLookupItemText(i, item);
      if (item.size() < length || !AnsiSameText(std::wstring_view(item).substr(0, length), AText)) continue;
      if (style != esEdit) AText = item.substr(0, length);
      ATail = item.substr(length);
      InternalSetCurrentKey(i);
      return true;
    }
  }
  if ((style == esEditList && (ATextChanged || AText.empty())) || (style == esFixedList && ATextChanged) ||
      style == esEdit || style == esNoEdit)
    InternalSetCurrentKey(-1);
  return false;
}

void TcxCustomTextEditLookupData::CloseUp() {
  if (!IsEditModeSwitching()) SetListItemIndex(FCurrentKey);
}

void TcxCustomTextEditLookupData::Go(TcxEditLookupDataGoDirection ADirection, bool ACircular) {
  const int n = CountLookupItems();
  if (n == 0) return;
  const int p = OwnerActiveProperties()->GetLookupPageSize();
  const int i = FItemIndex != -1 ? FItemIndex : FCurrentKey;
  int target = i;
  switch (ADirection) {
    case egdBegin:
      target = 0;
      break;
    case egdEnd:
      target = n - 1;
      break;
    case egdNext:
      target = i + 1 == n ? (ACircular ? 0 : i) : i + 1;
      break;
    case egdPrev:
      target = i - 1 < 0 ? (ACircular ? n - 1 : i) : i - 1;
      break;
    case egdPageUp:
      if (i == -1)
        target = ACircular ? n - 1 : -1;
      else {
        target = i - p + 1;
        if (target < 0) target = ACircular && i == 0 ? n - 1 : 0;
      }
      break;
    case egdPageDown: {
      // Wide: a page may be as long as a stored row count can make it.
      const std::int64_t next = static_cast<std::int64_t>(i == -1 ? 0 : i) + p - 1;
      target = next >= n ? (ACircular && i == n - 1 ? 0 : n - 1) : static_cast<int>(next);
      break;
    }
  }
  // Without a visible list the step is the choice itself; in an open list
  // only the highlight moves until an item is chosen.
  // The editing handler asked may free the editor, and this object with it.
  TcxCustomTextEdit* edit = OwnerEdit();
  TAliveScope alive{this, edit};
  const bool update = !FList || !FList->IsVisible() ||
                      (OwnerActiveProperties()->ImmediateUpdateText() && edit && edit->DoEditing());
  if (!alive) return;
  if (update)
    SetCurrentKey(Variant(target));
  else
    SetListItemIndex(target);
}

// The item chosen becomes the editor's value: the editing handler asked and
// the editor's change handlers may free the editor, and this object with it.
void TcxCustomTextEditLookupData::SelectItem() {
  if (FItemIndex == -1) return;
  TcxCustomTextEdit* edit = OwnerEdit();
  TAliveScope alive{this, edit};
  if (!(FCurrentKey == FItemIndex || (edit && edit->DoEditing()))) return;
  if (!alive) return;
  const int before = FCurrentKey;
  SetCurrentKey(Variant(FItemIndex));
  if (alive && FCurrentKey == before) DoSelectItem();
}

void TcxCustomTextEditLookupData::SetCurrentKey(const Variant& AKey) {
  const int old = FCurrentKey;
  const int key = VarIsNull(AKey) || VarIsEmpty(AKey) ? -1 : VarAsType(AKey, varInteger).AsInteger();
  InternalSetCurrentKey(key);
  TcxCustomTextEdit* edit = OwnerEdit();
  TAliveScope alive{this, edit};
  const bool locked = edit ? edit->LookupDataTextChangedLocked() : false;
  if (edit) edit->SetLookupDataTextChangedLocked(true);
  TFinally unlock{[&] {
    if (edit && alive) edit->SetLookupDataTextChangedLocked(locked);
  }};
  if (FCurrentKey != old)
    DoSelectItem();
  else if (key >= 0 && key < CountLookupItems() && edit && GetDisplayText(Variant(key)) != edit->Text())
    DoSelectItem();
}

void TcxCustomTextEditLookupData::TextChanged() {
  if (IsEditModeSwitching()) return;
  TcxCustomTextEdit* edit = OwnerEdit();
  if (!edit) return;
  const String text = edit->Text();
  if (FItemIndex >= 0 && FItemIndex < CountLookupItems() && AnsiSameText(GetDisplayText(Variant(FItemIndex)), text))
    return;
  String copy = text;
  String tail;
  FindMatchingItem(copy, tail, false, true);
}

IMPLEMENT_CLASS(TcxCustomTextEditLookupData, TcxInterfacedPersistent,
                (ConstructWith<TcxCustomTextEditLookupData, TPersistent>))

// ---------------------------------------------------------------------------
// TcxCustomEditListBox
// ---------------------------------------------------------------------------

TcxCustomEditListBox::TcxCustomEditListBox(TComponent* AOwner) : TcxCustomInnerListBox(AOwner) {
  SetBorderStyle(bsNone);
  SetStyle(lbOwnerDrawFixed);
}

void TcxCustomEditListBox::GetItemCaption(int AIndex, String& AText) { AText = Items()->Get(AIndex); }

int TcxCustomEditListBox::GetHeight(int ARowCount, int) { return cxEditRowsExtent(ARowCount, GetItemHeight(-1)); }

int TcxCustomEditListBox::GetItemHeight(int) {
  Canvas()->Font()->Assign(Font());
  return Canvas()->TextHeight(L"Wg");
}

int TcxCustomEditListBox::GetItemWidth(int AIndex) {
  String caption;
  GetItemCaption(AIndex, caption);
  Canvas()->Font()->Assign(Font());
  return Canvas()->TextWidth(caption);
}

void TcxCustomEditListBox::SetScrollWidth(int AValue) {
  TCustomListBox::SetScrollWidth(0);
  TCustomListBox::SetScrollWidth(AValue);
}

// An added item is measured by the editor's handler, which may free the list with its
// editor: nothing goes on with them then (the silent exception takes the callers out too).
void TcxCustomEditListBox::SetItemCount(int ACount) {
  // The system list asks for a new line's height while it is still inserting
  // it; lines taken away from there (a measuring handler that changed the
  // items) would pull the insert's storage away under it. The count asked for
  // then is taken once the insert has returned.
  if (FSystemInserts > 0) {
    FPendingItemCount = std::max(ACount, 0);
    return;
  }
  TObjectWatch alive(this);
  TStrings* items = Items();
  items->BeginUpdate();
  TFinally done{[&] {
    if (alive) items->EndUpdate();
  }};
  while (items->Count() < ACount) {
    items->Add(String());
    if (!alive) Abort();
  }
  while (items->Count() > std::max(ACount, 0)) items->Delete(items->Count() - 1);
}

// The system list draws the new selection at once: the owner's drawing
// handler may free the list with its editor (the free waits until the list's
// message has ended). Nothing goes on with them then, nor in the callers,
// which the silent exception takes out too.
void TcxCustomEditListBox::SetItemIndex(int Value) {
  TObjectWatch alive(this);
  TcxCustomInnerListBox::SetItemIndex(Value);
  if (!alive) Abort();
  DoSelectItem();
}

void TcxCustomEditListBox::DoSelectItem() {
  SetExternalScrollBarsParameters();
  cxInvokeNotifyEvent(this, OnSelectItem);
}

bool TcxCustomEditListBox::IsDefaultItemDrawing() {
  if (!FEdit) return TcxCustomInnerListBox::IsDefaultItemDrawing();
  const TcxEditEditingStyle style = FEdit->ActiveProperties()->GetEditingStyle();
  return style == esFixedList || style == esNoEdit;
}

void TcxCustomEditListBox::DrawItem(int Index, TRect Rect, TOwnerDrawState State) {
  if (OnDrawItem) {
    TcxCustomInnerListBox::DrawItem(Index, Rect, State);
    return;
  }
  if (DrawItemCustom(Index, Rect, State)) return;
  TCanvas* canvas = Canvas();
  canvas->FillRect(Rect);
  if (Index < 0 || Index >= Items()->Count()) return;
  String caption;
  GetItemCaption(Index, caption);
  RECT r{Rect.Left, Rect.Top, Rect.Right, Rect.Bottom};
  UINT flags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
  if (UseRightToLeftReading()) flags |= DT_RTLREADING;
  if (BiDiMode() == bdRightToLeft) {
    flags |= DT_RIGHT;
    r.right -= 2;
  } else {
    r.left += 2;
  }
  SetBkMode(canvas->Handle(), TRANSPARENT);
  ::DrawTextW(canvas->Handle(), caption.c_str(), static_cast<int>(caption.size()), &r, flags);
}

void TcxCustomEditListBox::MeasureItem(int, int& Height) { Height = GetItemHeight(-1); }

void TcxCustomEditListBox::MouseMove(TShiftState Shift, int X, int Y) {
  TObjectWatch guard(this);
  TcxCustomInnerListBox::MouseMove(Shift, X, Y);
  if (!guard.Alive() || !FHotTrack || (HandleAllocated() && GetCapture() == Handle())) return;
  const int index = ItemAtPos(TPoint(X, Y), true);
  if (index != -1 && index != ItemIndex()) SetItemIndex(index);
}

void TcxCustomEditListBox::Click() {
  TObjectWatch guard(this);
  TcxCustomInnerListBox::Click();
  if (guard.Alive()) DoSelectItem();
}

UINT TcxCustomEditListBox::WheelScrollLines() {
  UINT lines = 3;
  SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  return lines;
}

bool TcxCustomEditListBox::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  if (TcxCustomInnerListBox::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
  if (!HandleAllocated()) return false;
  const UINT lines = WheelScrollLines();
  // "One screen at a time" is a page, not four billion lines; no lines, no scrolling.
  if (lines == WHEEL_PAGESCROLL)
    return SendMessageW(Handle(), WM_VSCROLL, WheelDelta > 0 ? SB_PAGEUP : SB_PAGEDOWN, 0) == 0;
  if (lines == 0) return false;
  LRESULT result = 0;
  for (UINT i = 0; i < lines; ++i)
    result = SendMessageW(Handle(), WM_VSCROLL, WheelDelta > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
  return result == 0;
}

// The window made, its items are put back, each measured: a free asked for meanwhile waits
// until the window is complete, and then nothing goes on with the list.
void TcxCustomEditListBox::CreateWnd() {
  TObjectWatch alive(this);
  TCustomForm* form = FEdit && !TObject::FreeUnderWay(FEdit) ? GetParentForm(FEdit) : nullptr;
  CallUserCodeWhileFreeing({this, FEdit, form, Parent()}, [&] { TcxCustomInnerListBox::CreateWnd(); });
  if (!alive) Abort();
}

// The system's list asks for the owner-drawn items' heights and drawing in the middle of its
// own work (adding an item, painting), and goes on with its window afterwards: a free of the
// list, its editor, the editor's form or the popup that the measure or draw handlers ask for
// waits until the list's message has ended, so that no window is destroyed under it.
void TcxCustomEditListBox::WndProc(TMessage& Message) {
  TObjectWatch alive(this);
  TCustomForm* form = FEdit && !TObject::FreeUnderWay(FEdit) ? GetParentForm(FEdit) : nullptr;
  bool inserting = Message.Msg == LB_ADDSTRING || Message.Msg == LB_INSERTSTRING;
  if (inserting) ++FSystemInserts;
  TFinally inserted{[&] {
    if (inserting && alive) --FSystemInserts;
  }};
  CallUserCodeWhileFreeing({this, FEdit, form, Parent()}, [&] { TcxCustomInnerListBox::WndProc(Message); });
  if (!alive) return;
  if (inserting) {
    inserting = false;
    if (--FSystemInserts == 0 && FPendingItemCount >= 0) {
      SetItemCount(std::exchange(FPendingItemCount, -1));
      if (!alive) return;
    }
  }
  // The list shows its selection as if focused, without taking the focus from the editor.
  if (Message.Msg == CM_SHOWINGCHANGED && HandleAllocated()) {
    TMessage focus{};
    focus.Msg = WM_SETFOCUS;
    TCustomListBox::DefaultHandler(&focus);
  }
}

IMPLEMENT_CLASS(TcxCustomEditListBox, TcxCustomInnerListBox, (ConstructWith<TcxCustomEditListBox, TComponent>))
