// The most-recently-used editor: a combo box whose list holds the texts the
// user confirmed, newest first, optionally capped so the oldest entries drop
// off the bottom; an extra ellipsis button beside the drop-down button fires
// its own event.
#pragma once

#include "editors/core/cxDropDownEditComboBox.h"

class TcxCustomMRUEditProperties;

using TcxMRUEditDeleteLookupItemEvent = TClosure<void(TcxCustomMRUEditProperties* AProperties, int AItemIndex)>;

class TcxCustomMRUEditProperties : public TcxCustomComboBoxProperties {
  DECLARE_CLASS(TcxCustomMRUEditProperties, TcxCustomComboBoxProperties)
  using TcxCustomComboBoxProperties::TcxCustomComboBoxProperties;
  void AfterConstruction() override;
  void Assign(TPersistent* Source) override;
  TcxCustomEditClass GetContainerClass() const override;
  // Passes the list on to properties of the same kind (a repository item's
  // properties to an editor's).
  void Update(TcxCustomEditProperties* AProperties) override;

  // ---- introduced, in slot order
  virtual void DoNewLookupDisplayText(const String& AText);
  // Moves AText to the top of the list, or inserts it there and cuts the
  // list to MaxItemCount; an empty text changes nothing.
  virtual void InsertMRUItem(const String& AText, bool AFireNewEvent);

  void AddItem(const String& AItem) { InsertMRUItem(AItem, true); }

  int MaxItemCount() const { return FMaxItemCount; }
  // Below 0 is 0: no cap.
  void SetMaxItemCount(int Value);
  bool ShowEllipsis() const { return FShowEllipsis; }
  void SetShowEllipsis(bool Value);

  // Fired by a click on the ellipsis button (index 1), with the editor.
  TNotifyEvent OnButtonClick() const { return FOnButtonClick; }
  void SetOnButtonClick(TNotifyEvent Value) { FOnButtonClick = Value; }
  // Fired before the cap drops an item.
  TcxMRUEditDeleteLookupItemEvent OnDeleteLookupItem() const { return FOnDeleteLookupItem; }
  void SetOnDeleteLookupItem(TcxMRUEditDeleteLookupItemEvent Value) { FOnDeleteLookupItem = Value; }

 private:
  void AssignMRUMode() { SetMRUMode(true); }
  // False when the delete handler freed these properties.
  bool CutList();

  int FMaxItemCount = 0;
  bool FShowEllipsis = true;
  TNotifyEvent FOnButtonClick;
  TcxMRUEditDeleteLookupItemEvent FOnDeleteLookupItem;
};

class TcxMRUEditProperties : public TcxCustomMRUEditProperties {
  DECLARE_CLASS(TcxMRUEditProperties, TcxCustomMRUEditProperties)
  using TcxCustomMRUEditProperties::TcxCustomMRUEditProperties;
};

class TcxCustomMRUEdit : public TcxCustomComboBox {
  DECLARE_CLASS(TcxCustomMRUEdit, TcxCustomComboBox)
  using TcxCustomComboBox::TcxCustomComboBox;

  TcxCustomMRUEditProperties* Properties() const {
    return static_cast<TcxCustomMRUEditProperties*>(TcxCustomComboBox::Properties());
  }
  TcxCustomMRUEditProperties* ActiveProperties() {
    return static_cast<TcxCustomMRUEditProperties*>(TcxCustomComboBox::ActiveProperties());
  }
  void SetProperties(TcxCustomMRUEditProperties* Value) { TcxCustomEdit::Properties()->Assign(Value); }

  // ---- introduced
  // Puts Value at the top of the active properties' list; a text new to the
  // list is announced through the editor first. Nothing for an empty Value.
  virtual void AddItem(const String& Value);

  bool SupportsSpelling() { return CanSpellCheck(); }

 protected:
  TcxCustomEditPropertiesClass GetPropertiesClass() const override;
  void FireButtonClick(int AButtonIndex) override;
  void ProcessKeyDown(Word& Key, TShiftState Shift) override;
  void ApplyDisplayValuePreservingState(const Variant& AValue) override;
  void HandlePropertiesChanged(TObject* Sender) override;
  void HandleLookupCurrentChanged(TObject* Sender) override;

 private:
  // Alt+Enter validates as Enter does but must not add the text.
  bool FAltEnterHandling = false;
};

class TcxMRUEdit : public TcxCustomMRUEdit {
  DECLARE_CLASS(TcxMRUEdit, TcxCustomMRUEdit)
  using TcxCustomMRUEdit::TcxCustomMRUEdit;
  TcxMRUEditProperties* Properties() const {
    return static_cast<TcxMRUEditProperties*>(TcxCustomMRUEdit::Properties());
  }
  TcxMRUEditProperties* ActiveProperties() {
    return static_cast<TcxMRUEditProperties*>(TcxCustomMRUEdit::ActiveProperties());
  }

 protected:
  TcxCustomEditPropertiesClass GetPropertiesClass() const override;
};

void cxMRUEditInitialize();
void cxMRUEditFinalize();
