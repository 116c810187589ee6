// The calculator editor: a number in a text field, typing limited to
// characters that keep it a number, and a drop-down pocket calculator that
// works directly on the editor's text.
#pragma once

#include "editors/core/cxDropDownEditPopupEdit.h"
#include "editors/family/cxCalc.h"

class TcxCustomCalcEdit;

class TcxCalcEditPropertiesValues : public TcxTextEditPropertiesValues {
  DECLARE_CLASS(TcxCalcEditPropertiesValues, TcxTextEditPropertiesValues)
  using TcxTextEditPropertiesValues::TcxTextEditPropertiesValues;
  void Assign(TPersistent* Source) override;
  void RestoreDefaults() override;

  bool Precision() const { return FPrecision; }
  void SetPrecision(bool Value);

 private:
  bool FPrecision = false;
};

class TcxCustomCalcEditProperties : public TcxCustomPopupEditProperties {
  DECLARE_CLASS(TcxCustomCalcEditProperties, TcxCustomPopupEditProperties)
  explicit TcxCustomCalcEditProperties(TPersistent* AOwner);
  void Assign(TPersistent* Source) override;

  // ---- overrides
  TcxCustomEditPropertiesValuesClass GetValuesObjectClass() const override;
  TcxCustomEditClass GetContainerClass() const override;
  bool PopupAppliesValueItself() override { return true; }
  bool PopupFitsIntoWorkArea() override { return false; }
  bool UsesThousandSeparator(bool) override { return FUseThousandSeparator && !FScientificFormat; }
  bool IsDisplayValueValid(Variant&, bool) override { return true; }
  TcxDataEditValueSource GetEditValueSource(bool AEditFocused) override;
  void PrepareDisplayValue(const Variant& AEditValue, Variant& ADisplayValue, bool AEditFocused) override;
  bool IsEditValueValid(Variant& AEditValue, bool AEditFocused) override;

  // Without thousand separators, a number a double holds: 0, or a magnitude
  // from 5e-324 to 1.7e308. Anything else gives 0 and False.
  static bool TryTextToFloat(const String& AText, double& AValue);
  // The text of a number as the editor shows it while editing.
  String FloatToDisplayText(double AValue);

  TcxCalcEditPropertiesValues* AssignedValues() const {
    return static_cast<TcxCalcEditPropertiesValues*>(TcxCustomEditProperties::AssignedValues());
  }
  void SetAssignedValues(TcxCalcEditPropertiesValues* Value) { TcxCustomEditProperties::AssignedValues()->Assign(Value); }
  // The properties keep the editor's own beep flag: it is the calculator's too.
  bool BeepOnError() const { return TcxCustomEditProperties::BeepOnError(); }
  void SetBeepOnError(bool Value);
  // Unassigned: the data's default precision, 15 without data; never above 15.
  int Precision() const;
  void SetPrecision(int Value);
  bool QuickClose() const { return FQuickClose; }
  void SetQuickClose(bool Value);
  bool ScientificFormat() const { return FScientificFormat; }
  void SetScientificFormat(bool Value);
  bool UseThousandSeparator() const { return FUseThousandSeparator; }
  void SetUseThousandSeparator(bool Value);

 private:
  Byte FPrecision = 15;
  bool FQuickClose = false;
  bool FScientificFormat = false;
  bool FUseThousandSeparator = false;
};

class TcxCalcEditProperties : public TcxCustomCalcEditProperties {
  DECLARE_CLASS(TcxCalcEditProperties, TcxCustomCalcEditProperties)
  using TcxCustomCalcEditProperties::TcxCustomCalcEditProperties;
};

// The pocket calculator bound to its editor: its display is the editor's
// text, its change notices are the editor's, and its keys close the popup.
class TcxCalcEditPopupCalculator : public TcxPopupCalculator {
  DECLARE_CLASS(TcxCalcEditPopupCalculator, TcxPopupCalculator)
  explicit TcxCalcEditPopupCalculator(TComponent* AOwner) : TcxPopupCalculator(AOwner) {}

  TcxCustomCalcEdit* CalcEdit() const { return FCalcEdit; }
  void SetCalcEdit(TcxCustomCalcEdit* AValue);
  // Lays the buttons out for the current font and starts afresh: no pending
  // operation and an empty memory, as at every opening of the popup.
  void RelayoutForFont();

  TcxCustomLookAndFeelPainterClass GetPainter() override;
  String GetDisplayText() override;
  void SetDisplayText(const String& AText) override;
  void LockEditorChanges(bool ALock, bool AInvokeChangedOnUnlock) override;

 protected:
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(Char& Key) override;

 private:
  TcxCustomCalcEdit* FCalcEdit = nullptr;
};

class TcxCustomCalcEdit : public TcxCustomPopupEdit {
  DECLARE_CLASS(TcxCustomCalcEdit, TcxCustomPopupEdit)
  explicit TcxCustomCalcEdit(TComponent* AOwner) : TcxCustomCalcEdit(AOwner, false) {}
  TcxCustomCalcEdit(TComponent* AOwner, bool AIsInplace) : TcxCustomPopupEdit(AOwner, AIsInplace) {}
  void BeforeDestruction() override;

  TcxCustomCalcEditProperties* Properties() const {
    return static_cast<TcxCustomCalcEditProperties*>(TcxCustomPopupEdit::Properties());
  }
  TcxCustomCalcEditProperties* ActiveProperties() {
    return static_cast<TcxCustomCalcEditProperties*>(TcxCustomPopupEdit::ActiveProperties());
  }
  void SetProperties(TcxCustomCalcEditProperties* Value) { TcxCustomEdit::Properties()->Assign(Value); }

  double Value();
  void SetValue(double AValue);
  TcxCalcEditPopupCalculator* Calculator() const { return FCalculator; }

  void PasteFromClipboard() override;
  void PrepareEditValue(const Variant& ADisplayValue, Variant& AEditValue, bool AEditFocused) override;
  bool CanOpenPopup() override;
  void InitializePopup() override;
  void SetupPopupWindow() override;
  // The close-with-reason operation the calculator's OnHidePopup calls.
  void HidePopupForCalculator(TObject* Sender, TcxEditCloseUpReason AReason);

 protected:
  void InitializeEdit() override;
  TcxCustomEditPropertiesClass GetPropertiesClass() const override;
  Variant GetValueFromEditingText() override;
  bool IsCharAcceptable(Char AChar) override;
  void KeyPress(Char& Key) override;
  void HandlePropertiesChanged(TObject* Sender) override;
  void DoExit() override;
  void HandlePopupShowed(TObject* Sender) override;
  void HandlePopupClosed(TObject* Sender) override;

 private:
  TcxCalcEditPopupCalculator* FCalculator = nullptr;
};

class TcxCalcEdit : public TcxCustomCalcEdit {
  DECLARE_CLASS(TcxCalcEdit, TcxCustomCalcEdit)
  using TcxCustomCalcEdit::TcxCustomCalcEdit;
  TcxCalcEditProperties* Properties() const { return static_cast<TcxCalcEditProperties*>(TcxCustomCalcEdit::Properties()); }
  TcxCalcEditProperties* ActiveProperties() {
    return static_cast<TcxCalcEditProperties*>(TcxCustomCalcEdit::ActiveProperties());
  }

 protected:
  TcxCustomEditPropertiesClass GetPropertiesClass() const override;
};

// Filter rows that compare numbers typed in a calculator editor.
class TcxFilterCalcEditHelper : public TcxFilterDropDownEditHelper {
 public:
  static TcxCustomFilterEditHelperClass Instance();
  TcxCustomEditClass GetFilterEditClass() const;
  TcxCustomEditPropertiesClass GetFilterEditPropertiesClass() const override;
  TcxFilterControlOperators GetSupportedFilterOperators(TcxCustomEditProperties* AProperties,
                                                        TcxValueTypeClass AValueTypeClass,
                                                        bool AExtendedSet) const override;
  void InitializeProperties(TcxCustomEditProperties* AProperties, TcxCustomEditProperties* AEditProperties,
                            bool AHasButtons) const override;
};

void cxCalcEditInitialize();
void cxCalcEditFinalize();
