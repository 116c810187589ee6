#include "bars/customization/dxBarCustomizationFormListHelpers.h"

#include "bars/customization/dxBarCustomCustomizationForm.h"
#include "bars/model/dxBarItem.h"
#include "bars/model/dxBarManager.h"
#include "bars/model/dxBarToolbars.h"
#include "bars/model/dxBarPopupMenus.h"
#include "bars/model/dxBarSelection.h"
#include "foundation/cxControlsRoutines.h"
#include "platform/gui/ShiftState.h"
#include "platform/gui/ActnList.h"
#include "platform/gui/Messages.h"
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
  AListBox->Canvas()->Font()->Assign(AListBox->Font());
  AListBox->SetItemHeight(AListBox->Canvas()->TextHeight(L"Zg") + 2);
  AListBox->SetMultiSelect(BarManager()->Designing());
}

void TdxBarCustomizationFormBarListHelper::ToggleRow(int ARow) {
  TdxBar* bar = Owner()->GetToolbarAtRow(ARow);
  if (!bar) return;
  if (!bar->IsClosable()) {
    MessageBeep(0);
    return;
  }
  // OnBarVisibleChange may free the form, and the customization form with this helper.
  TListBox* list = ListBox();
  if (!CallUserCode({this, list}, [&] { bar->SetVisible(!bar->Visible()); })) return;
  if (list->HandleAllocated()) list->Invalidate();
}

void TdxBarCustomizationFormBarListHelper::MouseDown(TPoint APoint, bool ADoubleClick) {
  TListBox* list = ListBox();
  const int row = list->ItemAtPos(APoint, true);
  if (row < 0) return;
  // The check square is as wide as a row is high, at the row's left edge in
  // either reading order: only the caption moves to the right in a
  // right-to-left list.
  const bool inSquare = APoint.X < list->ItemHeight();
  if (inSquare != ADoubleClick) ToggleRow(row);
}

bool TdxBarCustomizationFormBarListHelper::KeyDown(Word AKey) {
  TdxBarCustomCustomizationForm* form = Owner();
  switch (AKey) {
    case VK_SPACE:
      ToggleRow(ListBox()->ItemIndex());
      return true;
    case VK_INSERT:
      if (form->aNewToolBar->Enabled()) form->aNewToolBar->Execute();
      return true;
    case VK_DELETE:
      if (form->aDeleteToolBar->Enabled()) form->aDeleteToolBar->Execute();
      return true;
    default:
      return false;
  }
}

void TdxBarCustomizationFormBarListHelper::WndProc(TMessage& Message) {
  if (Message.Msg == WM_KEYDOWN && KeyDown(static_cast<Word>(Message.WParam))) {
    Message.Result = 0;
    return;
  }
  TdxBarCustomizationFormListBoxHelper::WndProc(Message);
  switch (Message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK: {
      const TPoint p(static_cast<short>(LOWORD(Message.LParam)), static_cast<short>(HIWORD(Message.LParam)));
      const bool doubleClick =
          Message.Msg == WM_LBUTTONDBLCLK || Message.Msg == WM_RBUTTONDBLCLK || Message.Msg == WM_MBUTTONDBLCLK;
      MouseDown(p, doubleClick);
      break;
    }
    default:
      break;
  }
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

TdxBarCustomizationFormCategoryListHelper::TdxBarCustomizationFormCategoryListHelper(
    TdxBarCustomCustomizationForm* AOwner, TListBox* AListBox)
    : TdxBarCustomizationFormListBoxHelper(AOwner, AListBox) {
  AListBox->OnMouseDown = TMouseEvent::Bind<&TdxBarCustomizationFormCategoryListHelper::MouseDown>(this);
  AListBox->OnDragOver = TDragOverEvent::Bind<&TdxBarCustomizationFormCategoryListHelper::DragOver>(this);
  AListBox->OnEndDrag = TEndDragEvent::Bind<&TdxBarCustomizationFormCategoryListHelper::EndDrag>(this);
}

TdxBarCustomizationFormCategoryListHelper::~TdxBarCustomizationFormCategoryListHelper() {
  // A press that armed the drag and was let go where the drag did not see it
  // (or a form closed in the middle of a drag) leaves the drag on: it ends
  // now, while this helper still hears its end, and the list calls no
  // handler of a helper that is gone.
  TListBox* list = ListBox();
  if (list->Dragging()) list->EndDrag(false);
  list->SetDragMode(dmManual);
  list->OnMouseDown = TMouseEvent();
  list->OnDragOver = TDragOverEvent();
  list->OnEndDrag = TEndDragEvent();
}

void TdxBarCustomizationFormCategoryListHelper::MouseDown(TObject*, TMouseButton AButton, TShiftState, int X, int Y) {
  const TPoint APoint(X, Y);
  TListBox* list = ListBox();
  TdxBarCustomCustomizationForm* form = Owner();
  const bool designing = BarManager()->Designing();
  if (AButton == mbRight) {
    if (list->CanFocus()) list->SetFocus();
    const int row = list->ItemAtPos(APoint, true);
    if (row >= 0 && row != list->ItemIndex()) {
      list->SetItemIndex(row);
      form->SynchronizeListBox(form->GetCommandsListBox(), nullptr, ccnAdded);
    }
    if (designing && form->CategoriesPopupMenu) form->CategoriesPopupMenu->PopupFromCursorPos();
  } else if (AButton == mbLeft && designing && list->ItemAtPos(APoint, true) >= 0) {
    FDraggingCategoryIndex = list->ItemIndex();
    // The press chose the row; the drag it arms takes the mouse, so the
    // release never reaches the list and the list reports no change of
    // row: the commands follow the row here.
    form->SynchronizeListBox(form->GetCommandsListBox(), nullptr, ccnAdded);
    list->SetDragMode(dmAutomatic);
  }
}

bool TdxBarCustomizationFormCategoryListHelper::KeyDown(Word AKey, TShiftState AShift) {
  if (!BarManager()->Designing() || !AShift.Empty()) return false;
  if (AKey == VK_INSERT) {
    Owner()->CategoriesInsertClick(ListBox());
    return true;
  }
  if (AKey == VK_DELETE) {
    Owner()->CategoriesDeleteClick(ListBox());
    return true;
  }
  return false;
}

void TdxBarCustomizationFormCategoryListHelper::DragOver(TObject*, TObject* Source, int X, int Y, TDragState,
                                                         bool& Accept) {
  TListBox* list = ListBox();
  Accept = Source == list;
  if (!Accept || FDraggingCategoryIndex < 0) return;
  const int row = list->ItemAtPos(TPoint(X, Y), true);
  if (row < 0 || row == FDraggingCategoryIndex) return;
  // The host's designer, told of the move, may free the designed form, with the manager,
  // the customization form and this helper.
  if (!CallUserCode({this, list}, [&] { BarManager()->Categories()->Move(FDraggingCategoryIndex, row); })) return;
  list->Items()->Move(FDraggingCategoryIndex, row);
  list->SetItemIndex(row);
  FDraggingCategoryIndex = row;
}

void TdxBarCustomizationFormCategoryListHelper::EndDrag(TObject*, TObject*, int, int) {
  ListBox()->SetDragMode(dmManual);
}

void TdxBarCustomizationFormCategoryListHelper::WndProc(TMessage& Message) {
  if (Message.Msg == WM_KEYDOWN && KeyDown(static_cast<Word>(Message.WParam), KeyboardStateToShiftState())) {
    Message.Result = 0;
    return;
  }
  TdxBarCustomizationFormListBoxHelper::WndProc(Message);
  // A release that reached the list itself and not the drag (it was queued
  // before the drag took the mouse) ends the drag the press armed: the
  // button is up, and moving the mouse must not carry a category along.
  if (Message.Msg == WM_LBUTTONUP && ListBox()->Dragging()) ListBox()->EndDrag(false);
}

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
  if (!Owner()->PushListBoxSelection(list)) return;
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
    case WM_KEYDOWN: {
      // Insert opens the add dialog, whose loop may free the customized form, and this
      // helper and its list with it.
      bool handled = false;
      if (!CallUserCode({this}, [&] { handled = KeyDown(static_cast<Word>(Message.WParam), KeyboardStateToShiftState()); }))
        return;
      if (handled) {
        Message.Result = 0;
        return;
      }
      break;
    }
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
    case CN_DRAWITEM: {
      // The platform framed the focused row after the painter drew it; the
      // same frame drawn again takes the platform's off: the painter drew its own.
      const auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(Message.LParam);
      if (draw && (draw->itemState & ODS_FOCUS)) DrawFocusRect(draw->hDC, &draw->rcItem);
      break;
    }
    case WM_LBUTTONDBLCLK:
      // The designer opens the command's default event handler.
      if (TdxBarItem* item = SingleSelectedItem())
        if (IdxBarDesigner* designer = Owner()->ListDesigner()) designer->ShowDefaultEventHandler(item);
      break;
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
