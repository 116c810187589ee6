// The button editor: a masked editor that starts with one embedded
// ellipsis button, the default button; a click on it or the click key fires
// the properties' OnButtonClick.
#pragma once

#include "editors/core/cxMaskEdit.h"

class TcxCustomButtonEditProperties : public TcxCustomMaskEditProperties {
  DECLARE_CLASS(TcxCustomButtonEditProperties, TcxCustomMaskEditProperties)
  using TcxCustomMaskEditProperties::TcxCustomMaskEditProperties;
  void AfterConstruction() override;
  TcxCustomEditClass GetContainerClass() const override;
};

class TcxButtonEditProperties : public TcxCustomButtonEditProperties {
  DECLARE_CLASS(TcxButtonEditProperties, TcxCustomButtonEditProperties)
  using TcxCustomButtonEditProperties::TcxCustomButtonEditProperties;
};

class TcxCustomButtonEdit : public TcxCustomMaskEdit {
  DECLARE_CLASS(TcxCustomButtonEdit, TcxCustomMaskEdit)
  using TcxCustomMaskEdit::TcxCustomMaskEdit;
  TcxCustomButtonEditProperties* Properties() const {
    return static_cast<TcxCustomButtonEditProperties*>(TcxCustomMaskEdit::Properties());
  }
  TcxCustomButtonEditProperties* ActiveProperties() {
    return static_cast<TcxCustomButtonEditProperties*>(TcxCustomMaskEdit::ActiveProperties());
  }
  void SetProperties(TcxCustomButtonEditProperties* Value) { TcxCustomEdit::Properties()->Assign(Value); }
  bool SupportsSpelling() override { return CanSpellCheck(); }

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
