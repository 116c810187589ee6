// The modal dialog that adds a new bar item of a registered class.
#pragma once

#include "platform/gui/Forms.h"

class TButton;
class TComboBox;
class TEdit;
class TLabel;
class TdxBarItem;
class TdxBarManager;

class TdxBarItemAddEditor : public TForm {
  DECLARE_CLASS(TdxBarItemAddEditor, TForm)
  explicit TdxBarItemAddEditor(TComponent* AOwner) : TForm(AOwner) {}

  TLabel *LType = nullptr, *LCategory = nullptr, *LName = nullptr, *LCaption = nullptr;
  TComboBox* ComboBox1 = nullptr;  // item class
  TComboBox* ComboBox2 = nullptr;  // category
  TEdit* Edit1 = nullptr;          // name
  TEdit* Edit2 = nullptr;          // caption
  TButton *BOk = nullptr, *BCancel = nullptr;
  // The item made by OK, nil until then.
  TdxBarItem* ABarItem = nullptr;
  // Naming the item tells the manager's item list and the host's designer, whose handlers (the
  // program's) may free it: a freed item is no result.
  TObjectWatch ABarItemAlive;
  TdxBarManager* BarManager = nullptr;
  // The dialog's loop may free the manager (with its form): then there is
  // nothing to add the item to.
  TObjectWatch BarManagerAlive;

  void ComboBox1Click(TObject* Sender);
  void BOkClick(TObject* Sender);
  void FormShow(TObject* Sender);
};

// Shows the dialog; the item made, or nil when cancelled.
TdxBarItem* dxBarShowItemAddEditor(TdxBarManager* AManager, int ACategory);
