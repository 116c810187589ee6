// The modal dialog that asks for a toolbar caption or a category name.
#pragma once

#include "bars/model/dxBarManager.h"
#include "platform/gui/Forms.h"

class TButton;
class TEdit;
class TLabel;
class TdxBar;

class TdxBarNameEd : public TForm {
  DECLARE_CLASS(TdxBarNameEd, TForm)
  explicit TdxBarNameEd(TComponent* AOwner) : TForm(AOwner) {}

  TLabel* LName = nullptr;
  TEdit* EName = nullptr;
  TButton* BOK = nullptr;
  TButton* BCancel = nullptr;
  // 0 for a toolbar, any other value for a category.
  int Kind = 0;
  TdxBarManager* BarManager = nullptr;
  // The toolbar being renamed, or nil.
  TdxBar* Bar = nullptr;
  // The dialog's loop may free the manager or the toolbar: both are followed
  // while it runs.
  TObjectWatch BarManagerAlive, BarAlive;

  // The window that owns the dialog's window: the one active when it was asked for.
  HWND OwnerWindow = nullptr;

  void ENameChange(TObject* Sender);
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  void CreateParams(TCreateParams& Params) override;
};

// Shows the dialog modally: true with the new name in AName when confirmed.
// AOperation: 0 add, 1 rename a toolbar or insert a category, 2 rename a category.
bool dxBarShowNameEditor(String& AName, int AKind, int AOperation, TdxBar* ABar, TdxBarManager* AManager);
// The bar model's toolbar name seam.
bool dxBarToolbarNameEditor(TdxBarManager* AManager, TdxBarToolbarNameMode AMode, String& ACaption);
