// The modal dialog that picks the components to put into a bar group: the
// manager's other groups, then each category's items under a header row.
#pragma once

#include "platform/gui/Forms.h"
#include "platform/gui/Messaging.h"
#include "platform/gui/OwnerDrawState.h"

class TButton;
class TList;
class TListBox;
class TPanel;
class TdxBarGroup;

class TfrmAddGroupItems : public TForm {
  DECLARE_CLASS(TfrmAddGroupItems, TForm)
  explicit TfrmAddGroupItems(TComponent* AOwner) : TForm(AOwner) {}

  TPanel *Panel1 = nullptr, *Panel2 = nullptr, *Panel3 = nullptr, *Panel4 = nullptr, *Panel5 = nullptr;
  TListBox* lbGroupItems = nullptr;
  TButton *btnOk = nullptr, *btnCancel = nullptr;
  // Receives the chosen components on OK (header rows give nil).
  TList* GroupItems = nullptr;

  TdxBarGroup* Group() const { return FGroup; }
  void SetGroup(TdxBarGroup* AValue);

  void FormCreate(TObject* Sender);
  void FormDestroy(TObject* Sender);
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  void lbGroupItemsDrawItem(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState State);
  void lbGroupItemsMeasureItem(TWinControl* Control, int Index, int& Height);

 protected:
  // The group and every listed component may be freed while the dialog is up (its loop runs
  // the program's timers): a listed one leaves its row, and the group's going ends the
  // dialog without a choice.
  void Notification(TComponent* AComponent, TOperation AOperation) override;

 private:
  void ListBoxWndProc(TMessage& Message);
  TdxBarGroup* FGroup = nullptr;
  TWndMethod PrevListBoxWndProc;
  int FListClientWidth = -1;
};

// Shows the dialog: true on OK, with the chosen components appended to AList.
bool dxBarShowAddGroupItems(TdxBarGroup* AGroup, TList* AList);
