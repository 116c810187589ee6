// The time editor: a time of day in a masked field; each spin step changes
// the part of the time under the caret (hours, minutes, seconds or the
// AM/PM suffix), and the date part of the edit value is kept.
#pragma once

#include "editors/family/cxSpinEdit.h"

DECLARE_ENUM(TcxTimeEditTimeFormat, tfHourMinSec, tfHourMin, tfHour)

using TDate = TDateTime;
using TTime = TDateTime;

// One time item of a text: 0 hour, 1 minute, 2 second, 3 suffix.
struct TcxTimeEditItemInfo {
  int Kind = 0;
  int ItemZoneStart = 1;
  int ItemZoneLength = 2;
  TcxTimeSuffixKind TimeSuffixKind = tskAMPMString;
  bool Use24HourFormat = true;
};

class TcxCustomTimeEditProperties : public TcxCustomSpinEditProperties {
  DECLARE_CLASS(TcxCustomTimeEditProperties, TcxCustomSpinEditProperties)
  explicit TcxCustomTimeEditProperties(TPersistent* AOwner) : TcxCustomSpinEditProperties(AOwner) {}
  void AfterConstruction() override;
  void Assign(TPersistent* Source) override;

  // ---- introduced, in slot order
  virtual void GetTimeItemInfo(int APos, TcxTimeEditItemInfo& AInfo);
  virtual int GetTimeItemLength(int) { return 2; }
  virtual int GetTimeItemStart(int AKind);
  virtual TcxTimeSuffixKind GetTimeSuffixKind() { return tskAMPMString; }

  // ---- overrides
  bool ClampsSpinValue() override { return false; }
  bool ValidatesNumericText() override { return false; }
  void EditValueToSpinValue(const Variant&, Variant& AValue) override { AValue = ConvertToValueType(Variant(0)); }
  bool KeepsSelectionOnSpin() override { return true; }
  bool SupportsValueBounds() override { return false; }
  TcxCustomEditClass GetContainerClass() const override;
  TcxMaskEditModeClass SelectModeClassForKind(TcxEditMaskKind AKind) override;
  TcxEditDisplayFormatOptions QueryDisplayFormatOptions() override {
    return TcxEditDisplayFormatOptions{dfoSupports, dfoNoCurrencyValue};
  }
  void HandleFormatChanged() override;
  bool IsDisplayValueValid(Variant& ADisplayValue, bool AEditFocused) override;
  bool IsEditValueValid(Variant& AEditValue, bool AEditFocused) override;
  void PrepareDisplayValue(const Variant& AEditValue, Variant& ADisplayValue, bool AEditFocused) override;
  void ValidateDisplayValue(Variant& ADisplayValue, String& AErrorText, TObject* AEdit, bool& AError) override;
  TcxDataEditValueSource GetEditValueSource(bool AEditFocused) override;
  void GetFallbackDisplayValue(Variant& AValue) override;

  // The part of the time at a 1-based text position.
  int GetTimePartAt(int APos);
  void ApplyTimeEditMask();
  // The display format of the format table for the current settings.
  String TimeDisplayFormat() const;
  // A time formatted with the table's display format, trailing spaces removed.
  String FormatTime(TDateTime ATime) const;

  bool AutoCorrectHours() const { return FAutoCorrectHours; }
  void SetAutoCorrectHours(bool Value) { FAutoCorrectHours = Value; }
  bool ShowDate() const { return FShowDate; }
  void SetShowDate(bool Value);
  TcxTimeEditTimeFormat TimeFormat() const { return FTimeFormat; }
  void SetTimeFormat(TcxTimeEditTimeFormat Value);
  bool Use24HourFormat() const { return FUse24HourFormat; }
  void SetUse24HourFormat(bool Value);
  bool UseTimeFormatWhenUnfocused() const { return FUseTimeFormatWhenUnfocused; }
  void SetUseTimeFormatWhenUnfocused(bool Value);

 private:
  bool FAutoCorrectHours = true;
  bool FShowDate = false;
  TcxTimeEditTimeFormat FTimeFormat = tfHourMinSec;
  bool FUse24HourFormat = true;
  bool FUseTimeFormatWhenUnfocused = true;
};

class TcxTimeEditProperties : public TcxCustomTimeEditProperties {
  DECLARE_CLASS(TcxTimeEditProperties, TcxCustomTimeEditProperties)
  using TcxCustomTimeEditProperties::TcxCustomTimeEditProperties;
};

// Blanks are 0 in the digits, none in the suffix.
class TcxTimeEditMaskMode : public TcxMaskEditStandardMode {
  DECLARE_CLASS(TcxTimeEditMaskMode, TcxMaskEditStandardMode)
  using TcxMaskEditStandardMode::TcxMaskEditStandardMode;
  Char GetBlankCharAt(int APosition) override;
};

class TcxCustomTimeEdit : public TcxCustomSpinEdit {
  DECLARE_CLASS(TcxCustomTimeEdit, TcxCustomSpinEdit)
  explicit TcxCustomTimeEdit(TComponent* AOwner) : TcxCustomTimeEdit(AOwner, false) {}
  TcxCustomTimeEdit(TComponent* AOwner, bool AIsInplace) : TcxCustomSpinEdit(AOwner, AIsInplace) {}

  TcxCustomTimeEditProperties* ActiveProperties() {
    return static_cast<TcxCustomTimeEditProperties*>(TcxCustomSpinEdit::ActiveProperties());
  }
  TcxCustomTimeEditProperties* Properties() const {
    return static_cast<TcxCustomTimeEditProperties*>(TcxCustomSpinEdit::Properties());
  }

  TTime Time();
  void SetTime(TTime Value);
  void Clear() override { SetTime(0); }
  TDate SavedDate() const { return FSavedDate; }

  // ---- overrides of the spin editor
  double GetStepValue(TcxSpinEditButton AButton) override;
  Variant Value() override;
  void ValueToDisplayText(const Variant& AValue, String& AText) override;
  void SetValue(const Variant& Value) override;
  bool Increment(TcxSpinEditButton AButton) override;
  void PrepareEditValue(const Variant& ADisplayValue, Variant& AEditValue, bool AEditFocused) override;
  bool IsSymbolAllowedAt(Char& ASymbol, int APosition) override;
  void ApplyDisplayValue(const Variant& AValue) override;
  // With ShowDate an unfocused editor shows the date and time, which the
  // time mask cannot read back: the text is then not re-applied on loading.
  void ApplyTextAsDisplayValue() override;

 protected:
  TcxCustomEditPropertiesClass GetPropertiesClass() const override;
  Variant GetValueFromEditingText() override;
  void StoreEditValue(const Variant& AValue, bool AFlag) override;
  bool IsCharAcceptable(Char) override { return true; }
  void InitializeEdit() override;
  void HandlePropertiesChanged(TObject* Sender) override;
  void ReadWindowText(String& AText) override;
  bool WriteWindowText(const String& AText) override { return TrySetDisplayText(AText); }

 private:
  TDateTime WithSavedDate(TDateTime ATime) const { return FSavedDate >= 0 ? FSavedDate + ATime : FSavedDate - ATime; }
  // The seconds since midnight a text of that format shows.
  static Int64 SecondsOfText(const String& AText, TcxTimeEditTimeFormat AFormat, bool A24Hour);
  TDate FSavedDate = 0;
  // The format the text was last shaped for: a text typed in one format is
  // read with that format's rules when the format changes under it.
  bool FTextFormatKnown = false;
  TcxTimeEditTimeFormat FTextTimeFormat = tfHourMinSec;
  bool FTextUse24HourFormat = true;
};

class TcxTimeEdit : public TcxCustomTimeEdit {
  DECLARE_CLASS(TcxTimeEdit, TcxCustomTimeEdit)
  using TcxCustomTimeEdit::TcxCustomTimeEdit;
  TcxTimeEditProperties* Properties() const { return static_cast<TcxTimeEditProperties*>(TcxCustomTimeEdit::Properties()); }

 protected:
  TcxCustomEditPropertiesClass GetPropertiesClass() const override;
};

class TcxFilterTimeEditHelper : public TcxFilterSpinEditHelper {
 public:
  static TcxCustomFilterEditHelperClass Instance();
  TcxCustomEditClass GetFilterEditClass() const override;
  TcxCustomEditPropertiesClass GetFilterEditPropertiesClass() const override;
  void InitializeFilterEdit(TcxCustomEdit* AEdit, TcxCustomEditProperties* AEditProperties) const override;
};

// Keeps the 12-hour masks in step with the locale's AM/PM designators.
class TcxTimeEditFormatListener : public TcxInterfacedPersistent, public IcxFormatControllerListener {
  DECLARE_CLASS(TcxTimeEditFormatListener, TcxInterfacedPersistent)
  TcxTimeEditFormatListener();
  ~TcxTimeEditFormatListener() override;
  void HandleFormatChanged() override { FormatChanged(); }
  void FormatChanged();
};

// The typed-character check of a time item (APos 1-based): digits keep the
// item within its range, the suffix takes the AM or PM designator. A symbol
// the check has written itself comes back as 0.
bool CheckTimeItemSymbol(TcxCustomMaskEdit* AEdit, Char& ASymbol, int APos, const TcxTimeEditItemInfo& AInfo);

// The edit mask of the format table for a format and hour mode.
String cxTimeEditMask(TcxTimeEditTimeFormat AFormat, bool A24Hour);
void BuildTimeEditMasks();

void cxTimeEditInitialize();
void cxTimeEditFinalize();
