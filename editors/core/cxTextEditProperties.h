// Settings of every text-entry editor: case conversion, password echo,
// display and edit formats, maximum length, value bounds, lookup items with
// incremental search, IME settings and the view style; and how an edit
// value becomes the text shown in and out of focus.
#pragma once

#include "editors/core/cxEditProperties.h"
#include "editors/core/cxFormats.h"
#include "platform/core/StringLists.h"

#include <bitset>

class TcxCustomTextEditLookupData;

DECLARE_ENUM(TcxEditEchoMode, eemNormal, eemPassword)
DECLARE_ENUM(TcxEditEditingStyle, esEdit, esEditList, esFixedList, esNoEdit)
DECLARE_ENUM(TcxTextEditViewStyle, vsNormal, vsHideCursor, vsButtonsOnly, vsButtonsAutoWidth)

// Characters always accepted, by their single-byte code.
using TcxTextEditChars = std::bitset<256>;
using TcxNewLookupDisplayTextEvent = TClosure<void(TObject* Sender, const String& AText)>;
using TcxTextEditLookupDataClass = TClassOf<TcxCustomTextEditLookupData, TPersistent*>;

class TcxCustomTextEditProperties;

class TcxTextEditPropertiesValues : public TcxCustomEditPropertiesValues {
  DECLARE_CLASS(TcxTextEditPropertiesValues, TcxCustomEditPropertiesValues)
  using TcxCustomEditPropertiesValues::TcxCustomEditPropertiesValues;
  void Assign(TPersistent* Source) override;
  void RestoreDefaults() override;

  bool DisplayFormat() const { return FDisplayFormat; }
  void SetDisplayFormat(bool Value);
  bool EditFormat() const { return FEditFormat; }
  void SetEditFormat(bool Value);
  bool MaxLength() const { return FMaxLength; }
  void SetMaxLength(bool Value);

 private:
  TcxCustomTextEditProperties* TextOwner() const;
  bool FDisplayFormat = false;
  bool FEditFormat = false;
  bool FMaxLength = false;
};

class TcxCustomTextEditProperties : public TcxCustomEditProperties, public IcxFormatControllerListener {
  DECLARE_CLASS(TcxCustomTextEditProperties, TcxCustomEditProperties)
  explicit TcxCustomTextEditProperties(TPersistent* AOwner);
  void AfterConstruction() override;
  ~TcxCustomTextEditProperties() override;
  void Assign(TPersistent* Source) override;

  // ---- introduced, in slot order
  void HandleFormatChanged() override;
  virtual void CheckValueBounds(const Variant& AValue, String& AErrorText, TObject* AEdit, bool& AError);
  virtual void GetFallbackDisplayValue(Variant& AValue) { AValue = Variant(String()); }
  virtual bool IsTextInLookupItems(const String& AText);
  virtual void GetDefaultDisplayFormat(String& AFormat) { AFormat.clear(); }
  virtual int GetDefaultMaxLength();
  virtual int GetLookupPageSize() { return 8; }
  virtual TcxEditEditingStyle GetEditingStyle() { return FHideCursor ? esNoEdit : esEdit; }
  virtual TcxTextEditLookupDataClass GetLookupDataClass() const;
  virtual bool UsesThousandSeparator(bool /*AEditFocused*/) { return false; }
  virtual void GetEffectiveEditFormat(bool& AIsCurrency, bool& AIsOnGetTextAssigned, String& AFormat,
                                      TObject* AEdit);
  virtual bool SupportsValueBounds() { return false; }
  virtual bool PopupShowsLookupList() { return false; }
  virtual bool IsMultiLine() { return false; }
  virtual bool IsLookupListKey(Word /*AKey*/, TShiftState /*AShift*/) { return false; }
  virtual bool IsValueBoundUsed(bool AMax);
  virtual bool HasValueBounds() { return IsValueBoundUsed(false) || IsValueBoundUsed(true); }
  virtual void RaiseChanged() { Changed(); }
  virtual void HandleMaxLengthChanged() { Changed(); }
  virtual void SetCharCase(TEditCharCase Value);
  virtual bool UsesLookup() { return static_cast<bool>(GetLookupDataClass()); }
  virtual void DisplayValueToDisplayText(String& AText);
  virtual bool IsDisplayValueValid(Variant& ADisplayValue, bool AEditFocused);

  // ---- overrides
  void HandleAlignmentChanged(TObject* Sender) override;
  bool UsesDisplayValue() override { return true; }
  bool TracksEditValueChanges() override { return true; }
  bool CanCompareEditValue() override { return true; }
  // A text editor's value is its text.
  TcxDataEditValueSource GetEditValueSource(bool) override { return evsText; }
  TcxCustomEditPropertiesValuesClass GetValuesObjectClass() const override;
  TcxCustomEditViewDataClass GetViewDataClass() const override;
  // The text view info its view data fills: a plain one is too small for it.
  TcxCustomEditViewInfoClass GetViewInfoClass() const override;
  TcxCustomEditClass GetContainerClass() const override;
  TcxEditDisplayFormatOptions QueryDisplayFormatOptions() override { return TcxEditDisplayFormatOptions{dfoSupports}; }
  void GetValidationErrorMessage(int AErrorKind, String& AText) override;
  TcxEditSupportedOperations GetSupportedOperations() override;
  bool IsResetEditClass() override { return GetEditingStyle() != esNoEdit; }
  bool CompareDisplayValues(const Variant& AEditValue1, const Variant& AEditValue2) override;
  bool IsEditValueValid(Variant& AEditValue, bool AEditFocused) override;
  String GetDisplayText(const Variant& AEditValue, bool AFullText = false, bool AIsInplace = true) override;
  void PrepareDisplayValue(const Variant& AEditValue, Variant& ADisplayValue, bool AEditFocused) override;
  void ValidateDisplayValue(Variant& ADisplayValue, String& AErrorText, TObject* AEdit, bool& AError) override;
  void DefineProperties(TFiler* Filer) override;

  // The text an editor shows for a value these properties cannot display
  // (`IsEditValueValid` is False): the fallback while it is focused, else the
  // value's own text. It never raises, so a value set from code that is no
  // value of this kind can still be shown, measured and painted.
  void GetInvalidValueDisplayValue(const Variant& AEditValue, Variant& ADisplayValue, bool AEditFocused);

  // ---- settings
  TcxTextEditPropertiesValues* AssignedValues() const {
    return static_cast<TcxTextEditPropertiesValues*>(TcxCustomEditProperties::AssignedValues());
  }
  void SetAssignedValues(TcxTextEditPropertiesValues* Value) { TcxCustomEditProperties::AssignedValues()->Assign(Value); }
  TEditCharCase CharCase() const { return FCharCase; }
  String DisplayFormat();
  void SetDisplayFormat(const String& Value);
  TcxEditEchoMode EchoMode() const { return FEchoMode; }
  void SetEchoMode(TcxEditEchoMode Value);
  String EditFormat();
  void SetEditFormat(const String& Value);
  bool FixedListSelection() const { return FFixedListSelection; }
  void SetFixedListSelection(bool Value);
  bool FormatChanging() const { return FFormatChanging; }
  bool HideCursor() const { return FHideCursor; }
  void SetHideCursor(bool Value);
  bool HideSelection() const { return FHideSelection; }
  void SetHideSelection(bool Value);
  TImeMode ImeMode() const { return FImeMode; }
  void SetImeMode(TImeMode Value);
  TImeName ImeName() const { return FImeName; }
  void SetImeName(const TImeName& Value);
  bool ImmediateUpdateText() const { return FImmediateUpdateText; }
  void SetImmediateUpdateText(bool Value) { FImmediateUpdateText = Value; }
  bool IncrementalSearch() const { return FIncrementalSearch; }
  void SetIncrementalSearch(bool Value);
  TStringList* LookupItems() const { return FLookupItems; }
  void SetLookupItems(TStrings* Value) { FLookupItems->Assign(Value); }
  bool LookupItemsSorted() const { return FLookupItems->Sorted(); }
  void SetLookupItemsSorted(bool Value) { FLookupItems->SetSorted(Value); }
  int MaxLength();
  void SetMaxLength(int Value);
  bool MRUMode() const { return FMRUMode; }
  void SetMRUMode(bool Value);
  bool OEMConvert() const { return FOEMConvert; }
  void SetOEMConvert(bool Value);
  Char PasswordChar() const { return FPasswordChar; }
  void SetPasswordChar(Char Value);
  bool UseDisplayFormatWhenEditing() const { return FUseDisplayFormatWhenEditing; }
  void SetUseDisplayFormatWhenEditing(bool Value);
  const TcxTextEditChars& ValidChars() const { return FValidChars; }
  void SetValidChars(const TcxTextEditChars& Value) { FValidChars = Value; }
  TcxTextEditViewStyle ViewStyle() const;
  void SetViewStyle(TcxTextEditViewStyle Value);
  void SetMinMaxValues(double AMinValue, double AMaxValue) { TcxCustomEditProperties::SetMinMaxValues(AMinValue, AMaxValue); }
  // Typing searches the lookup items.
  bool CanIncrementalSearch();

  TcxNewLookupDisplayTextEvent OnNewLookupDisplayText;

 private:
  friend class TcxTextEditPropertiesValues;
  void LookupItemsChanged(TObject*) { Changed(); }
  void ReadIsDisplayFormatAssigned(TReader* Reader);

  TEditCharCase FCharCase = ecNormal;
  String FDisplayFormat;
  TcxEditEchoMode FEchoMode = eemNormal;
  String FEditFormat;
  bool FFixedListSelection = true;
  bool FFormatChanging = false;
  bool FHideCursor = false;
  bool FHideSelection = true;
  TImeMode FImeMode = imDontCare;
  TImeName FImeName;
  bool FImmediateUpdateText = false;
  bool FIncrementalSearch = true;
  TStringList* FLookupItems = nullptr;
  int FMaxLength = 0;
  bool FMRUMode = false;
  bool FOEMConvert = false;
  Char FPasswordChar = 0;
  bool FUseDisplayFormatWhenEditing = false;
  TcxTextEditChars FValidChars;
};

// The published form of the plain text editor and its repository item.
class TcxTextEditProperties : public TcxCustomTextEditProperties {
  DECLARE_CLASS(TcxTextEditProperties, TcxCustomTextEditProperties)
  using TcxCustomTextEditProperties::TcxCustomTextEditProperties;
};

// Thousand separators of the current format settings.
// Groups the digits of the integer part; blanks around the text and an
// exponent part stay as they were.
void cxInsertThousandSeparators(String& AText);
void cxRemoveThousandSeparators(String& AText);
// Not empty and, without thousand separators, a float.
bool cxTextIsNumeric(const String& AText);
