#include "editors/core/cxTextEditLookupData.h"

#include "editors/core/cxTextEdit.h"
#include "editors/core/cxVariants.h"
#include "platform/core/SysUtils.h"

TcxCustomTextEditLookupData::TcxCustomTextEditLookupData(TPersistent* AOwner)
    : TcxInterfacedPersistent(AOwner), FOwner(AOwner) {}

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
    case egdPageDown:
      target = i == -1 ? p - 1 : i + p - 1;
      if (target >= n) target = ACircular && i == n - 1 ? 0 : n - 1;
      break;
  }
  // Without a visible list the step is the choice itself.
  SetCurrentKey(Variant(target));
}

void TcxCustomTextEditLookupData::SelectItem() {
  if (FItemIndex == -1) return;
  TcxCustomTextEdit* edit = OwnerEdit();
  if (!(FCurrentKey == FItemIndex || (edit && edit->DoEditing()))) return;
  const int before = FCurrentKey;
  SetCurrentKey(Variant(FItemIndex));
  if (FCurrentKey == before) DoSelectItem();
}

void TcxCustomTextEditLookupData::SetCurrentKey(const Variant& AKey) {
  const int old = FCurrentKey;
  const int key = VarIsNull(AKey) || VarIsEmpty(AKey) ? -1 : VarAsType(AKey, varInteger).AsInteger();
  InternalSetCurrentKey(key);
  TcxCustomTextEdit* edit = OwnerEdit();
  const bool locked = edit ? edit->LookupDataTextChangedLocked() : false;
  if (edit) edit->SetLookupDataTextChangedLocked(true);
  TFinally unlock{[&] {
    if (edit) edit->SetLookupDataTextChangedLocked(locked);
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
