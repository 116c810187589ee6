#include "bars/customization/dxBarCustomizationFormListHelpers.h"

#include "bars/customization/dxBarCustomCustomizationForm.h"
#include "bars/model/dxBarItem.h"
#include "bars/model/dxBarManager.h"
#include "bars/model/dxBarToolbars.h"
#include "bars/model/dxBarPopupMenus.h"
#include "foundation/cxControlsRoutines.h"
#include "platform/gui/ShiftState.h"
#include "platform/gui/ActnList.h"
#include "platform/gui/StdCtrls.h"

#include <algorithm>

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
  AListBox->SetItemHeight(22);
  // The list paints all of itself, and a press must not keep the mouse: a
  // drag hands the capture to the bars' drag loop.
  TControlStyle style = AListBox->ControlStyle();
  style.Include(csOpaque);
  style.Exclude(csCaptureMouse);
  AListBox->SetControlStyle(style);
  AListBox->SetMultiSelect(BarManager()->Designing());
}

TdxBarItem* TdxBarCustomizationFormItemsListHelper::SingleSelectedItem() {
  const std::vector<TObject*> selected = Owner()->ListBoxSelectedObjects(ListBox());
  return selected.size() == 1 ? dynamic_cast<TdxBarItem*>(selected.front()) : nullptr;
}

void TdxBarCustomizationFormItemsListHelper::MouseDown(TMouseButton AButton, TPoint APoint) {
  TListBox* list = ListBox();
  if (AButton == mbRight) {
    if (list->CanFocus()) list->SetFocus();
    const int row = list->ItemAtPos(APoint, true);
    if (list->MultiSelect())
      for (int i = 0; i < list->Items()->Count(); ++i) list->SetSelected(i, i == row);
    list->SetItemIndex(row);
  }
  Owner()->PushListBoxSelection(list);
  if (AButton != mbLeft || !list->HandleAllocated()) return;
  // The platform's drag detection, from where the cursor is now.
  if (cxWaitForDragStart(list->Handle()) != cxDragStartDragging) return;
  if (TdxBarItem* item = SingleSelectedItem()) BarManager()->RunItemDrag(item, nullptr);
}

void TdxBarCustomizationFormItemsListHelper::MouseUp(TMouseButton AButton, TPoint) {
  if (AButton != mbRight || !BarManager()->Designing() || !Owner()->CommandsPopupMenu) return;
  Owner()->CommandsPopupMenu->PopupFromCursorPos();
}

bool TdxBarCustomizationFormItemsListHelper::KeyDown(Word AKey, TShiftState AShift) {
  if (!BarManager()->Designing()) return false;
  TdxBarCustomCustomizationForm* form = Owner();
  const bool ctrl = AShift == TShiftState{ssCtrl};
  if (AShift.Empty() && AKey == VK_INSERT) {
    form->aAddItem->Execute();
  } else if (AShift.Empty() && AKey == VK_DELETE) {
    form->aDeleteItem->Execute();
  } else if (ctrl && (AKey == VK_UP || AKey == VK_DOWN)) {
    (AKey == VK_UP ? form->aMoveUpItem : form->aMoveDownItem)->Execute();
    return true;
  }
  return false;
}

void TdxBarCustomizationFormItemsListHelper::WndProc(TMessage& Message) {
  TListBox* list = ListBox();
  switch (Message.Msg) {
    case WM_ERASEBKGND: {
      // Rows paint themselves: only the part below the last row is filled here.
      RECT client{};
      GetClientRect(list->Handle(), &client);
      const int count = list->Items()->Count();
      RECT below = client;
      if (count > 0) {
        RECT last{};
        SendMessageW(list->Handle(), LB_GETITEMRECT, count - 1, reinterpret_cast<LPARAM>(&last));
        below.top = std::max(below.top, last.bottom);
      }
      if (below.top < below.bottom) FillRect(reinterpret_cast<HDC>(Message.WParam), &below, list->Brush()->Handle());
      Message.Result = 1;
      return;
    }
    case WM_KEYDOWN:
      if (KeyDown(static_cast<Word>(Message.WParam), KeyboardStateToShiftState())) {
        Message.Result = 0;
        return;
      }
      break;
    default:
      break;
  }
  TdxBarCustomizationFormListBoxHelper::WndProc(Message);
  switch (Message.Msg) {
    case WM_MOUSEACTIVATE: {
      POINT cursor{};
      GetCursorPos(&cursor);
      ScreenToClient(list->Handle(), &cursor);
      const int row = list->ItemAtPos(TPoint(cursor.x, cursor.y), true);
      if (row >= 0 && !list->MultiSelect()) list->SetItemIndex(row);
      break;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
      const TPoint p(static_cast<short>(LOWORD(Message.LParam)), static_cast<short>(HIWORD(Message.LParam)));
      MouseDown(Message.Msg == WM_LBUTTONDOWN ? mbLeft : mbRight, p);
      break;
    }
    case WM_RBUTTONUP: {
      const TPoint p(static_cast<short>(LOWORD(Message.LParam)), static_cast<short>(HIWORD(Message.LParam)));
      MouseUp(mbRight, p);
      break;
    }
    default:
      break;
  }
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
