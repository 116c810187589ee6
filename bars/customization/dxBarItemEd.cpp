#include "bars/customization/dxBarItemEd.h"

#include "bars/customization/dxBarCustomCustomizationForm.h"
#include "bars/model/dxBarItem.h"
#include "bars/model/dxBarManager.h"
#include "bars/model/dxBarRoutines.h"
#include "platform/core/StringLists.h"
#include "platform/gui/StdCtrls.h"

BEGIN_CLASS(TdxBarItemAddEditor, TForm, (ConstructWith<TdxBarItemAddEditor, TComponent>))
  using E = TdxBarItemAddEditor;
  b.Field(L"LType", &E::LType);
  b.Field(L"LCategory", &E::LCategory);
  b.Field(L"LName", &E::LName);
  b.Field(L"LCaption", &E::LCaption);
  b.Field(L"ComboBox1", &E::ComboBox1);
  b.Field(L"ComboBox2", &E::ComboBox2);
  b.Field(L"Edit1", &E::Edit1);
  b.Field(L"Edit2", &E::Edit2);
  b.Field(L"BOk", &E::BOk);
  b.Field(L"BCancel", &E::BCancel);
  b.Method<&E::ComboBox1Click>(L"ComboBox1Click");
  b.Method<&E::BOkClick>(L"BOkClick");
  b.Method<&E::FormShow>(L"FormShow");
END_CLASS

namespace {

TdxBarItemClass ItemEdChosenClass(TComboBox* ACombo) {
  TdxBarItemList* registry = dxBarSharedItemClassRegistry();
  return registry ? registry->NthVisibleItemClass(ACombo->ItemIndex()) : nullptr;
}

}  // namespace

void TdxBarItemAddEditor::FormShow(TObject*) {
  if (Edit1->CanFocus()) Edit1->SetFocus();
}

void TdxBarItemAddEditor::ComboBox1Click(TObject*) {
  if (!BarManagerAlive) return;
  if (TdxBarItemClass cls = ItemEdChosenClass(ComboBox1)) Edit1->SetText(BarManager->GetUniqueItemName(cls));
}

void TdxBarItemAddEditor::BOkClick(TObject*) {
  if (!BarManagerAlive) {
    SetModalResult(mrCancel);
    return;
  }
  TdxBarItemClass cls = ItemEdChosenClass(ComboBox1);
  if (!cls) {
    SetModalResult(mrNone);
    return;
  }
  ABarItem = BarManager->AddItem(cls);
  ABarItemAlive.Reset(ABarItem);
  // Each step may run the program's handlers (the item list's change handler, the host's
  // designer), which may free the new item, the manager or this dialog: the steps end there.
  TObjectWatch self(this);
  auto left = [&] { return self && ABarItemAlive && BarManagerAlive; };
  try {
    ABarItem->SetName(Edit1->Text());
    if (left()) ABarItem->SetCategory(ComboBox2->ItemIndex());
    if (left()) ABarItem->SetCaption(Edit2->Text());
  } catch (const Exception&) {
    if (!self) return;
    // A name the stream refuses (not an identifier, or taken): the item goes,
    // a free name is proposed and the dialog stays open.
    if (ABarItemAlive) TObject::Free(ABarItem);
    ABarItem = nullptr;
    if (!self) return;
    ComboBox1Click(nullptr);
    SetModalResult(mrNone);
    return;
  }
  if (!self) return;
  if (!ABarItemAlive || !BarManagerAlive) {
    // What OK made went at once: the dialog ends with nothing to show for it.
    ABarItem = nullptr;
    SetModalResult(mrCancel);
  }
}

TdxBarItem* dxBarShowItemAddEditor(TdxBarManager* AManager, int ACategory) {
  TObjectPtr<TdxBarItemAddEditor> dialog(Make<TdxBarItemAddEditor>(nullptr));
  dialog->BarManager = AManager;
  dialog->BarManagerAlive.Reset(AManager);
  // The customization form's font, or without one (no form open) the manager's.
  if (TdxBarCustomCustomizationForm* form = dxBarGetCustomizationForm())
    dialog->Font()->Assign(form->Font());
  else
    dxBarApplyManagerFont(dialog.get(), AManager);
  TStrings* categories = dialog->ComboBox2->Items();
  for (int i = 0; i < AManager->Categories()->Count(); ++i) categories->Add(AManager->Categories()->Get(i));
  dialog->ComboBox2->SetItemIndex(ACategory >= 0 && ACategory < categories->Count() ? ACategory : 0);
  if (TdxBarItemList* registry = dxBarSharedItemClassRegistry())
    for (int i = 0; i < registry->VisibleItemCount(); ++i)
      dialog->ComboBox1->Items()->Add(registry->NthVisibleItemClass(i)->Name);
  dialog->ComboBox1->SetItemIndex(0);
  dialog->ComboBox1Click(nullptr);
  // The item may go after OK too, in what the dialog's loop runs before it ends.
  return ShowOwnedModal(dialog) == mrOk && dialog->ABarItemAlive ? dialog->ABarItem : nullptr;
}
