#include "bars/customization/dxBarCustomizationFormListHelpers.h"

#include "bars/customization/dxBarCustomCustomizationForm.h"
#include "bars/model/dxBarItem.h"
#include "bars/model/dxBarManager.h"
#include "bars/model/dxBarToolbars.h"
#include "platform/gui/StdCtrls.h"

BEGIN_CLASS(TdxBarCustomizationFormListBoxHelper, TObject, nullptr)
END_CLASS
BEGIN_CLASS(TdxBarCustomizationFormBarListHelper, TdxBarCustomizationFormListBoxHelper, nullptr)
END_CLASS
BEGIN_CLASS(TdxBarCustomizationFormCategoryListHelper, TdxBarCustomizationFormListBoxHelper, nullptr)
END_CLASS
BEGIN_CLASS(TdxBarCustomizationFormItemsListHelper, TdxBarCustomizationFormListBoxHelper, nullptr)
END_CLASS

TdxBarCustomizationFormListBoxHelper::TdxBarCustomizationFormListBoxHelper(TdxBarCustomCustomizationForm* AOwner,
                                                                           TListBox* AListBox)
    : FListBox(AListBox), FOldWndProc(AListBox->WindowProc), FOwner(AOwner) {
  FListBox->WindowProc = TWndMethod::Bind<&TdxBarCustomizationFormListBoxHelper::WndProc>(this);
}

TdxBarCustomizationFormListBoxHelper::~TdxBarCustomizationFormListBoxHelper() { FListBox->WindowProc = FOldWndProc; }

TdxBarManager* TdxBarCustomizationFormListBoxHelper::BarManager() const { return FOwner->BarManager; }

TdxBarCustomizationFormPainterClass TdxBarCustomizationFormListBoxHelper::PainterClass() const {
  return FOwner->PainterClass();
}

String TdxBarCustomizationFormListBoxHelper::RowText(TObject* AObject) {
  if (auto* bar = dynamic_cast<TdxBar*>(AObject)) return bar->Caption();
  if (auto* item = dynamic_cast<TdxBarItem*>(AObject)) return item->Caption();
  return String();
}

void TdxBarCustomizationFormListBoxHelper::WndProc(TMessage& Message) {
  if (Message.Msg == dxWM_LB_SYNCHRONIZE()) {
    if (Message.WParam == 0) {
      Fill();
    } else {
      const int row = static_cast<int>(Message.LParam);
      TStrings* rows = FListBox->Items();
      if (row >= 0 && row < rows->Count()) {
        auto* object = reinterpret_cast<TObject*>(Message.WParam);
        rows->Put(row, RowText(object));
        rows->PutObject(row, object);
      }
    }
  } else if (Message.Msg == dxWM_LB_SYNCHRONIZESELECTION()) {
    SynchronizeSelection();
  } else if (Message.Msg == dxWM_LB_UPDATEEVENTS()) {
    UpdateEvents();
  }
  FOldWndProc(Message);
}

void TdxBarCustomizationFormListBoxHelper::SynchronizeSelection() { FOwner->PullDesignerSelection(FListBox); }

// ---------------------------------------------------------------------------
// Toolbars
// ---------------------------------------------------------------------------

TdxBarCustomizationFormBarListHelper::TdxBarCustomizationFormBarListHelper(TdxBarCustomCustomizationForm* AOwner,
                                                                           TListBox* AListBox)
    : TdxBarCustomizationFormListBoxHelper(AOwner, AListBox) {
  AListBox->SetMultiSelect(BarManager()->Designing());
}

void TdxBarCustomizationFormBarListHelper::Fill() {
  TStrings* rows = ListBox()->Items();
  const bool designing = BarManager()->Designing();
  for (int i = 0; i < BarManager()->Bars()->Count(); ++i) {
    TdxBar* bar = BarManager()->Bars()->Items(i);
    if (designing || !bar->Hidden()) rows->AddObject(bar->Caption(), bar);
  }
}

void TdxBarCustomizationFormBarListHelper::UpdateEvents() { Owner()->UpdateToolbarListActions(); }

// ---------------------------------------------------------------------------
// Categories
// ---------------------------------------------------------------------------

void TdxBarCustomizationFormCategoryListHelper::Fill() {
  TStrings* rows = ListBox()->Items();
  const bool designing = BarManager()->Designing();
  for (int i = 0; i < BarManager()->Categories()->Count(); ++i)
    if (designing || BarManager()->CategoryVisibleAt(i)) rows->AddObject(BarManager()->Categories()->Get(i), nullptr);
  if (rows->Count() > 0) ListBox()->SetItemIndex(0);
}

// ---------------------------------------------------------------------------
// Commands
// ---------------------------------------------------------------------------

TdxBarCustomizationFormItemsListHelper::TdxBarCustomizationFormItemsListHelper(TdxBarCustomCustomizationForm* AOwner,
                                                                               TListBox* AListBox)
    : TdxBarCustomizationFormListBoxHelper(AOwner, AListBox) {
  AListBox->SetMultiSelect(BarManager()->Designing());
}

void TdxBarCustomizationFormItemsListHelper::Fill() {
  TListBox* categories = Owner()->CategoriesList();
  const int row = categories ? categories->ItemIndex() : -1;
  if (row < 0) return;
  const int category = BarManager()->VisibleCategoryToIndex(row);
  if (category < 0) return;
  TObjectPtr<TList> items(Make<TList>());
  BarManager()->GetItemsByCategory(category, items.get());
  TStrings* rows = ListBox()->Items();
  for (int i = 0; i < items->Count(); ++i) {
    auto* item = static_cast<TdxBarItem*>(items->Get(i));
    rows->AddObject(item->Caption(), item);
  }
}

void TdxBarCustomizationFormItemsListHelper::UpdateEvents() { Owner()->UpdateCommandListActions(); }
