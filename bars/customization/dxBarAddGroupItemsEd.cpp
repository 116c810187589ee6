/*
 * Shows a modal dialog that offers a bar group the other groups and the items of its manager, and
 * hands the chosen ones back in the caller's list. SetGroup fills the list box with header rows,
 * marked by a leading ~ and holding no object, and with rows that hold the component itself;
 * drawing, removal and collecting rely on that pairing. The list box's window procedure is
 * replaced to stop background erasing, so the draw handler also paints below the last row. Listed
 * components can be freed meanwhile, so Notification drops their rows.
 */
#include "bars/customization/dxBarAddGroupItemsEd.h"

#include "bars/customization/dxBarCustomCustomizationForm.h"
#include "bars/model/dxBarComponents.h"
#include "bars/model/dxBarItem.h"
#include "bars/model/dxBarManager.h"
#include "platform/core/Lists.h"
#include "platform/core/StringLists.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/StdCtrls.h"

BEGIN_CLASS(TfrmAddGroupItems, TForm, (ConstructWith<TfrmAddGroupItems, TComponent>))
  using G = TfrmAddGroupItems;
  b.Field(L"Panel1", &G::Panel1);
  b.Field(L"Panel2", &G::Panel2);
  b.Field(L"Panel3", &G::Panel3);
  b.Field(L"Panel4", &G::Panel4);
  b.Field(L"Panel5", &G::Panel5);
  b.Field(L"lbGroupItems", &G::lbGroupItems);
  b.Field(L"btnOk", &G::btnOk);
  b.Field(L"btnCancel", &G::btnCancel);
  b.Method<&G::FormCreate>(L"FormCreate");
  b.Method<&G::FormDestroy>(L"FormDestroy");
  b.Method<&G::FormCloseQuery>(L"FormCloseQuery");
  b.Method<&G::lbGroupItemsDrawItem>(L"lbGroupItemsDrawItem");
  b.Method<&G::lbGroupItemsMeasureItem>(L"lbGroupItemsMeasureItem");
END_CLASS

void TfrmAddGroupItems::FormCreate(TObject*) {
  // Saved first: ListBoxWndProc passes messages on to it, and FormDestroy puts it back so that the
  // list box no longer calls into the form.
  PrevListBoxWndProc = lbGroupItems->WindowProc;
  lbGroupItems->WindowProc = TWndMethod::Bind<&TfrmAddGroupItems::ListBoxWndProc>(this);
}

void TfrmAddGroupItems::FormDestroy(TObject*) {
  if (lbGroupItems && PrevListBoxWndProc) lbGroupItems->WindowProc = PrevListBoxWndProc;
}

void TfrmAddGroupItems::ListBoxWndProc(TMessage& Message) {
  // The rows paint every pixel: erasing first would only flicker.
  if (Message.Msg == WM_ERASEBKGND) {
    Message.Result = 1;
    return;
  }
  PrevListBoxWndProc(Message);
  // The whole list repaints when its width changes, as a horizontally redrawn
  // window class would have it: the rows are split in halves. Done for this
  // window alone, since the list boxes' window class is shared by every list
  // box of the process.
  if (Message.Msg == WM_SIZE) {
    const int width = LOWORD(Message.LParam);
    // A negative stored width skips the repaint, and a change of height alone does not trigger
    // one.
    if (width != FListClientWidth && FListClientWidth >= 0 && lbGroupItems->HandleAllocated())
      InvalidateRect(lbGroupItems->Handle(), nullptr, FALSE);
    FListClientWidth = width;
  }
}

// A null group, or one without a manager, returns before the rows are touched, so the old rows
// stay. The form does not own these components and must ask for free notifications to hear of
// their removal.
void TfrmAddGroupItems::SetGroup(TdxBarGroup* AValue) {
  if (FGroup) FGroup->RemoveFreeNotification(this);
  FGroup = AValue;
  if (FGroup) FGroup->FreeNotification(this);
  TdxBarManager* manager = AValue ? AValue->BarManager() : nullptr;
  if (!manager) return;
  dxBarApplyManagerFont(this, manager);
  lbGroupItems->Font()->Assign(Font());
  TStrings* rows = lbGroupItems->Items();
  rows->BeginUpdate();
  TFinally done{[rows] { rows->EndUpdate(); }};
  rows->Clear();
  // The edited group is left out below, so with a single group the header would stand over
  // nothing.
  if (manager->GroupCount() > 1) {
    rows->Add(L"~< Groups >");
    for (int i = 0; i < manager->GroupCount(); ++i)
      if (TdxBarGroup* other = manager->Groups(i); other != AValue) {
        other->FreeNotification(this);
        rows->AddObject(other->Name(), other);
      }
  }
  TObjectPtr<TList> items(Make<TList>());
  for (int category = 0; category < manager->Categories()->Count(); ++category) {
    // One list is reused for all categories; a category without items gets no header.
    if (manager->GetItemsByCategory(category, items.get()) == 0) continue;
    rows->Add(L"~" + manager->Categories()->Get(category));
    for (int i = 0; i < items->Count(); ++i) {
      auto* item = static_cast<TdxBarItem*>(items->Get(i));
      item->FreeNotification(this);
      rows->AddObject(item->Caption(), item);
    }
  }
}

void TfrmAddGroupItems::Notification(TComponent* AComponent, TOperation AOperation) {
  TForm::Notification(AComponent, AOperation);
  // The form's own controls are skipped, as is everything during its destruction, when the list
  // box may already be going away.
  if (AOperation != opRemove || !AComponent || AComponent->Owner() == this ||
      ComponentState().Contains(csDestroying))
    return;
  if (AComponent == FGroup) {
    FGroup = nullptr;
    if (lbGroupItems) lbGroupItems->Items()->Clear();
    // Without its group the dialog has nothing to add to; cancelling also keeps FormCloseQuery
    // from collecting.
    SetModalResult(mrCancel);
    return;
  }
  if (!lbGroupItems) return;
  TStrings* rows = lbGroupItems->Items();
  // Runs backwards because a deletion moves the later rows up by one.
  for (int i = rows->Count() - 1; i >= 0; --i)
    if (rows->GetObject(i) == AComponent) rows->Delete(i);
}

void TfrmAddGroupItems::lbGroupItemsMeasureItem(TWinControl*, int, int& Height) {
  TCanvas* canvas = lbGroupItems->Canvas();
  canvas->Font()->Assign(lbGroupItems->Font());
  // The two extra pixels match the draw handler, which starts header and name text one pixel below
  // the row's top.
  Height = canvas->TextHeight(L"Qq") + 2;
}

void TfrmAddGroupItems::lbGroupItemsDrawItem(TWinControl*, int Index, TRect Rect, TOwnerDrawState) {
  TCanvas* canvas = lbGroupItems->Canvas();
  HDC dc = canvas->Handle();
  const String text = lbGroupItems->Items()->Get(Index);
  const RECT clip{Rect.Left, Rect.Top, Rect.Right, Rect.Bottom};
  if (!text.empty() && text[0] == L'~') {
    canvas->Font()->SetColor(clBtnText);
    canvas->Brush()->SetColor(clBtnFace);
    SetTextColor(dc, static_cast<COLORREF>(ColorToRGB(clBtnText)));
    SetBkColor(dc, static_cast<COLORREF>(ColorToRGB(clBtnFace)));
    const String header = text.substr(1);
    // ETO_OPAQUE fills the whole row and writes the text in one call, without the ~ marker.
    ExtTextOutW(dc, Rect.Left + 2, Rect.Top + 1, ETO_OPAQUE | ETO_CLIPPED, &clip, header.c_str(),
                static_cast<UINT>(header.size()), nullptr);
  } else {
    TObject* object = lbGroupItems->Items()->GetObject(Index);
    auto* item = dynamic_cast<TdxBarItem*>(object);
    auto* component = dynamic_cast<TdxBarComponent*>(object);
    TRect area = Rect;
    // Items show caption and name side by side: in a row from 0 to 200 the caption gets 0 to 100,
    // the dividing line is pixel 100 and the name's area starts at 101. Groups use the full width.
    if (item) area.Right = (Rect.Left + Rect.Right) / 2;
    // A member of the group already looks disabled.
    if (component && FGroup && FGroup->IndexOf(component) >= 0) {
      // This replaces the selection colours too, so a member looks the same when selected.
      canvas->Font()->SetColor(clBtnFace);
      canvas->Brush()->SetColor(clWindow);
    }
    canvas->FillRect(area);
    // The area is already filled, so the text is drawn with a clear brush; the solid style returns
    // before the line is filled.
    canvas->Brush()->SetStyle(bsClear);
    String shown = L"   " + text;
    canvas->TextRect(area, shown, {tfSingleLine, tfVerticalCenter, tfNoPrefix});
    canvas->Brush()->SetStyle(bsSolid);
    if (item) {
      // The brush still holds the row's background here, which tells whether the row is
      // highlighted; it must be read before the next line changes it.
      const TColor line = canvas->Brush()->Color() == clHighlight ? clHighlightText : clWindowText;
      canvas->Brush()->SetColor(line);
      canvas->FillRect(TRect(area.Right, Rect.Top, area.Right + 1, Rect.Bottom));
      canvas->Brush()->SetColor(clWindow);
      const String name = item->Name();
      const RECT right{area.Right + 1, Rect.Top, Rect.Right, Rect.Bottom};
      SetTextColor(dc, static_cast<COLORREF>(ColorToRGB(clWindowText)));
      SetBkColor(dc, static_cast<COLORREF>(ColorToRGB(clWindow)));
      ExtTextOutW(dc, area.Right + 2, Rect.Top + 1, ETO_OPAQUE | ETO_CLIPPED, &right, name.c_str(),
                  static_cast<UINT>(name.size()), nullptr);
    }
  }
  // Erasing is suppressed, so the last row also fills the space left beneath it.
  if (Index == lbGroupItems->Items()->Count() - 1) {
    const int bottom = lbGroupItems->ClientHeight();
    if (Rect.Bottom < bottom) {
      canvas->Brush()->SetColor(clBtnFace);
      canvas->FillRect(TRect(Rect.Left, Rect.Bottom, Rect.Right, bottom));
    }
  }
}

void TfrmAddGroupItems::FormCloseQuery(TObject*, bool&) {
  // The selection is read only on OK, while the list box still has its rows; the close itself is
  // never refused.
  if (ModalResult() != mrOk || !GroupItems) return;
  // Header rows give nil, members already in the group come too: the group's Add skips both.
  for (int i = 0; i < lbGroupItems->Items()->Count(); ++i)
    if (lbGroupItems->GetSelected(i)) GroupItems->Add(lbGroupItems->Items()->GetObject(i));
}

// AList is filled during the close query, so it is complete when the modal call returns. On any
// result but OK it is left as it was and the function returns false.
bool dxBarShowAddGroupItems(TdxBarGroup* AGroup, TList* AList) {
  TObjectPtr<TfrmAddGroupItems> dialog(Make<TfrmAddGroupItems>(nullptr));
  dialog->SetGroup(AGroup);
  dialog->GroupItems = AList;
  return ShowOwnedModal(dialog) == mrOk;
}
