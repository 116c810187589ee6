// The button editor: a text-entry editor that starts with one embedded
// ellipsis button, the default button; a click on it or the click key fires
// the properties' OnButtonClick.
#pragma once

#include "editors/core/cxTextEdit.h"

class TcxCustomButtonEditProperties : public TcxCustomTextEditProperties {
  DECLARE_CLASS(TcxCustomButtonEditProperties, TcxCustomTextEditProperties)
  using TcxCustomTextEditProperties::TcxCustomTextEditProperties;
  void AfterConstruction() override;
  TcxCustomEditClass GetContainerClass() const override;
};

class TcxButtonEditProperties : public TcxCustomButtonEditProperties {
  DECLARE_CLASS(TcxButtonEditProperties, TcxCustomButtonEditProperties)
  using TcxCustomButtonEditProperties::TcxCustomButtonEditProperties;
};

class TcxCustomButtonEdit : public TcxCustomTextEdit {
  DECLARE_CLASS(TcxCustomButtonEdit, TcxCustomTextEdit)
  using TcxCustomTextEdit::TcxCustomTextEdit;
  TcxCustomButtonEditProperties* Properties() const {
    return static_cast<TcxCustomButtonEditProperties*>(TcxCustomTextEdit::Properties());
  }
  TcxCustomButtonEditProperties* ActiveProperties() {
    return static_cast<TcxCustomButtonEditProperties*>(TcxCustomTextEdit::ActiveProperties());
  }
  void SetProperties(TcxCustomButtonEditProperties* Value) { TcxCustomEdit::Properties()->Assign(Value); }
  bool SupportsSpelling() { return CanSpellCheck(); }

 protected:
  TcxCustomEditPropertiesClass GetPropertiesClass() const override;
  // Button style, button transparency and gradient buttons are published.
  TcxContainerStyleValues GetHiddenStyleValues() override;
};

class TcxButtonEdit : public TcxCustomButtonEdit {
  DECLARE_CLASS(TcxButtonEdit, TcxCustomButtonEdit)
  using TcxCustomButtonEdit::TcxCustomButtonEdit;
  TcxButtonEditProperties* Properties() const {
    return static_cast<TcxButtonEditProperties*>(TcxCustomButtonEdit::Properties());
  }
  TcxButtonEditProperties* ActiveProperties() {
    return static_cast<TcxButtonEditProperties*>(TcxCustomButtonEdit::ActiveProperties());
  }

 protected:
  TcxCustomEditPropertiesClass GetPropertiesClass() const override;
  // Stored buttons replace the default ellipsis instead of adding to it.
  void ReadState(TReader* Reader) override;

 private:
  bool FAreButtonsLoaded = false;
};

void cxButtonEditInitialize();
void cxButtonEditFinalize();
