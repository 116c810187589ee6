// The currency editor: a text editor for money amounts kept as a double.
// Unfocused it shows the format controller's currency format (or the null
// text); focused it takes only characters that keep the text a number, with
// at most DecimalPlaces digits after the decimal separator.
#pragma once

#include "editors/core/cxTextEdit.h"

class TcxCurrencyEditPropertiesValues : public TcxTextEditPropertiesValues {
  DECLARE_CLASS(TcxCurrencyEditPropertiesValues, TcxTextEditPropertiesValues)
  using TcxTextEditPropertiesValues::TcxTextEditPropertiesValues;
  void Assign(TPersistent* Source) override;
  void RestoreDefaults() override;

  bool DecimalPlaces() const { return FDecimalPlaces; }
  void SetDecimalPlaces(bool Value);

 private:
  void NotifyOwnerChanged();
  bool FDecimalPlaces = false;
};

class TcxCustomCurrencyEditProperties : public TcxCustomTextEditProperties {
  DECLARE_CLASS(TcxCustomCurrencyEditProperties, TcxCustomTextEditProperties)
  explicit TcxCustomCurrencyEditProperties(TPersistent* AOwner);
  void Assign(TPersistent* Source) override;

  // ---- overrides
  TcxCustomEditPropertiesValuesClass GetValuesObjectClass() const override;
  TcxEditDisplayFormatOptions QueryDisplayFormatOptions() override;
  TcxCustomEditClass GetContainerClass() const override;
  void PrepareDisplayValue(const Variant& AEditValue, Variant& ADisplayValue, bool AEditFocused) override;
  void ValidateDisplayValue(Variant& ADisplayValue, String& AErrorText, TObject* AEdit, bool& AError) override;
  // The text is the source only for an unfocused editor whose data binding
  // formats the text itself.
  TcxDataEditValueSource GetEditValueSource(bool AEditFocused) override;
  void GetDefaultDisplayFormat(String& AFormat) override;
  bool UsesThousandSeparator(bool AEditFocused) override { return !AEditFocused && FUseThousandSeparator; }
  bool SupportsValueBounds() override { return true; }
  bool IsDisplayValueValid(Variant& ADisplayValue, bool AEditFocused) override;

  // Without thousand separators, a number a double holds (0, or a magnitude
  // from 5.0E-324 to 1.7E308), read with the locale's decimal separator in
  // extended precision. An empty text gives 0 and True.
  static bool TryTextToValue(const String& S, double& AValue);
  // TryTextToValue, with no more than DecimalPlaces digits between the
  // decimal separator and the end or an exponent.
  bool IsValidEditText(const String& S);
  // An edit format or a binding that formats text leaves the text free.
  bool HasFreeEditText();

  TcxCurrencyEditPropertiesValues* AssignedValues() const {
    return static_cast<TcxCurrencyEditPropertiesValues*>(TcxCustomTextEditProperties::AssignedValues());
  }
  void SetAssignedValues(TcxCurrencyEditPropertiesValues* Value) { TcxCustomEditProperties::AssignedValues()->Assign(Value); }
  int DecimalPlaces() const;
  void SetDecimalPlaces(int Value);
  bool Nullable() const { return FNullable; }
  void SetNullable(bool Value);
  String NullString() const { return FNullString; }
  void SetNullString(const String& Value);
  bool UseThousandSeparator() const { return FUseThousandSeparator; }
  void SetUseThousandSeparator(bool Value);

 private:
  int FDecimalPlaces = 2;
  bool FFormatChanging = false;
  bool FNullable = true;
  String FNullString;
  bool FUseThousandSeparator = false;
};

class TcxCurrencyEditProperties : public TcxCustomCurrencyEditProperties {
  DECLARE_CLASS(TcxCurrencyEditProperties, TcxCustomCurrencyEditProperties)
  using TcxCustomCurrencyEditProperties::TcxCustomCurrencyEditProperties;
};

class TcxCustomCurrencyEdit : public TcxCustomTextEdit {
  DECLARE_CLASS(TcxCustomCurrencyEdit, TcxCustomTextEdit)
  using TcxCustomTextEdit::TcxCustomTextEdit;

  TcxCustomCurrencyEditProperties* ActiveProperties() {
    return static_cast<TcxCustomCurrencyEditProperties*>(TcxCustomTextEdit::ActiveProperties());
  }
  TcxCustomCurrencyEditProperties* Properties() const {
    return static_cast<TcxCustomCurrencyEditProperties*>(TcxCustomTextEdit::Properties());
  }
  void SetProperties(TcxCustomCurrencyEditProperties* Value) { TcxCustomEdit::Properties()->Assign(Value); }

  double Value();
  // Clamped into the bounds in use; stored as a double.
  void SetValue(double AValue);

  void PrepareEditValue(const Variant& ADisplayValue, Variant& AEditValue, bool AEditFocused) override;
  void PasteFromClipboard() override;
  void EnforceValueRange() override;

 protected:
  void InitializeEdit() override;
  Variant GetValueFromEditingText() override;
  bool IsCharAcceptable(Char AChar) override;
  void HandlePropertiesChanged(TObject* Sender) override;
  TcxCustomEditPropertiesClass GetPropertiesClass() const override;
  void KeyPress(Char& Key) override;
};

class TcxCurrencyEdit : public TcxCustomCurrencyEdit {
  DECLARE_CLASS(TcxCurrencyEdit, TcxCustomCurrencyEdit)
  using TcxCustomCurrencyEdit::TcxCustomCurrencyEdit;
  TcxCurrencyEditProperties* Properties() const {
    return static_cast<TcxCurrencyEditProperties*>(TcxCustomCurrencyEdit::Properties());
  }
  TcxCurrencyEditProperties* ActiveProperties() {
    return static_cast<TcxCurrencyEditProperties*>(TcxCustomCurrencyEdit::ActiveProperties());
  }

 protected:
  TcxCustomEditPropertiesClass GetPropertiesClass() const override;
};

// Filter rows that compare amounts.
class TcxFilterCurrencyEditHelper : public TcxFilterTextEditHelper {
 public:
  static TcxCustomFilterEditHelperClass Instance();
  // The filter value is typed in a currency editor.
  TcxCustomEditPropertiesClass GetFilterEditPropertiesClass() const override;
  TcxFilterControlOperators GetSupportedFilterOperators(TcxCustomEditProperties* AProperties,
                                                        TcxValueTypeClass AValueTypeClass,
                                                        bool AExtendedSet) const override;
  void InitializeProperties(TcxCustomEditProperties* AProperties, TcxCustomEditProperties* AEditProperties,
                            bool AHasButtons) const override;
};

void cxCurrencyEditInitialize();
void cxCurrencyEditFinalize();
