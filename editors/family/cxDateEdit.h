// The date editor: a date (or date and time) typed as free text, through a
// standard edit mask or a regular-expression mask, or picked in a drop-down
// calendar; Null when no date is set. In the date kind the time of day of
// the last value is kept across edits that type only a date.
#pragma once

#include "editors/core/cxDropDownEditPopupEdit.h"
#include "editors/family/cxCalendar.h"
#include "editors/family/cxTimeEdit.h"

class TcxCustomDateEdit;

DECLARE_ENUM(TDateOnError, deNoChange, deToday, deNull)
DECLARE_ENUM(TcxInputKind, ikStandard, ikMask, ikRegExpr)

class TcxDateEditPropertiesValues : public TcxTextEditPropertiesValues {
  DECLARE_CLASS(TcxDateEditPropertiesValues, TcxTextEditPropertiesValues)
  using TcxTextEditPropertiesValues::TcxTextEditPropertiesValues;
  void Assign(TPersistent* Source) override;
  void RestoreDefaults() override;

  bool DateButtons() const { return FDateButtons; }
  void SetDateButtons(bool Value);
  bool InputKind() const { return FInputKind; }
  void SetInputKind(bool Value);
  // The value bounds under their date names.
  bool MaxDate() const { return MaxValue(); }
  void SetMaxDate(bool Value) { SetMaxValue(Value); }
  bool MinDate() const { return MinValue(); }
  void SetMinDate(bool Value) { SetMinValue(Value); }

 private:
  bool FDateButtons = false;
  bool FInputKind = false;
};

class TcxCustomDateEditProperties : public TcxCustomPopupEditProperties {
  DECLARE_CLASS(TcxCustomDateEditProperties, TcxCustomPopupEditProperties)
  explicit TcxCustomDateEditProperties(TPersistent* AOwner);
  void AfterConstruction() override;
  void Assign(TPersistent* Source) override;

  // ---- introduced, in slot order
  virtual Char GetTimeItemBlankChar(int APos);
  virtual bool GetTimeItemInfo(int APos, TcxTimeEditItemInfo& AInfo);

  // ---- overrides
  TcxCustomEditPropertiesValuesClass GetValuesObjectClass() const override;
  TcxCustomEditClass GetContainerClass() const override;
  TClassOf<TcxCustomEditPopupWindow, TWinControl*> GetPopupWindowClass() const override;
  bool PopupAppliesValueItself() override { return true; }
  bool PopupFitsIntoWorkArea() override { return false; }
  bool SupportsValueBounds() override { return true; }
  bool IsValueBoundUsed(bool AMax) override;
  TcxEditDisplayFormatOptions QueryDisplayFormatOptions() override {
    return TcxEditDisplayFormatOptions{dfoSupports, dfoNoCurrencyValue};
  }
  TcxDataEditValueSource GetEditValueSource(bool AEditFocused) override;
  TcxMaskEditModeClass SelectModeClassForKind(TcxEditMaskKind AKind) override;
  void CallOnPropertiesChanged() override;
  void PrepareDisplayValue(const Variant& AEditValue, Variant& ADisplayValue, bool AEditFocused) override;
  bool IsEditValueValid(Variant& AEditValue, bool AEditFocused) override;
  bool IsDisplayValueValid(Variant& ADisplayValue, bool AEditFocused) override;
  // A value that is no day shows, while focused, as the empty editor does:
  // with the mask's separators, so that a date typed over it fills the mask.
  void GetFallbackDisplayValue(Variant& AValue) override;
  void ValidateDisplayValue(Variant& ADisplayValue, String& AErrorText, TObject* AEdit, bool& AError) override;

  // The text of an empty editor: the mask's empty value; focused, a blank
  // date-time field shows an empty date and a zero time.
  String GetEmptyText(bool AFocused);
  // Null for an empty or (without deToday) unreadable text, else a date.
  Variant StringToDateValue(const String& AText);
  bool IsTimeShown(bool AFocused, TDateTime ADate);
  // The date's editing text: with the mask format for ikMask, with time for ckDateTime.
  String DateEditText(TDateTime ADate);
  void ApplyDateEditMask();
  // The current date and time for ckDateTime, today for ckDate.
  TDateTime TodayForKind();

  TcxDateEditPropertiesValues* AssignedValues() const {
    return static_cast<TcxDateEditPropertiesValues*>(TcxCustomEditProperties::AssignedValues());
  }
  void SetAssignedValues(TcxDateEditPropertiesValues* Value) { TcxCustomEditProperties::AssignedValues()->Assign(Value); }
  bool ArrowsForYear() const { return FArrowsForYear; }
  void SetArrowsForYear(bool Value);
  // Unassigned: Clear and Today for ckDate, Clear and Now for ckDateTime.
  TDateButtons DateButtons() const;
  void SetDateButtons(TDateButtons Value);
  TDateOnError DateOnError() const { return FDateOnError; }
  void SetDateOnError(TDateOnError Value);
  // Unassigned: ikRegExpr for ckDate, ikMask for ckDateTime; always
  // ikStandard when the locale's calendar is not Gregorian.
  TcxInputKind InputKind() const;
  void SetInputKind(TcxInputKind Value);
  TcxCalendarKind Kind() const { return FKind; }
  void SetKind(TcxCalendarKind Value);
  TDateTime MaxDate() { return MaxValue(); }
  void SetMaxDate(TDateTime Value) { SetMaxValue(Value); }
  TDateTime MinDate() { return MinValue(); }
  void SetMinDate(TDateTime Value) { SetMinValue(Value); }
  bool SaveTime() const { return FSaveTime; }
  void SetSaveTime(bool Value);
  bool ShowTime() const { return FShowTime; }
  void SetShowTime(bool Value);
  bool WeekNumbers() const { return FWeekNumbers; }
  void SetWeekNumbers(bool Value);
  bool YearsInMonthList() const { return FYearsInMonthList; }
  void SetYearsInMonthList(bool Value);

 private:
  bool FArrowsForYear = true;
  TDateButtons FDateButtons;
  TDateOnError FDateOnError = deNoChange;
  TcxInputKind FInputKind = ikRegExpr;
  TcxCalendarKind FKind = ckDate;
  bool FSaveTime = true;
  bool FShowTime = true;
  bool FWeekNumbers = false;
  bool FYearsInMonthList = true;
  bool FMaskApplying = false;
};

class TcxDateEditProperties : public TcxCustomDateEditProperties {
  DECLARE_CLASS(TcxDateEditProperties, TcxCustomDateEditProperties)
  using TcxCustomDateEditProperties::TcxCustomDateEditProperties;
};

// The calendar in the date editor's popup: it closes the popup with a reason.
class TcxPopupCalendar : public TcxCustomCalendar {
  DECLARE_CLASS(TcxPopupCalendar, TcxCustomCalendar)
  explicit TcxPopupCalendar(TComponent* AOwner) : TcxCustomCalendar(AOwner) {}

  TcxCustomDateEdit* Edit() const { return FEdit; }
  void SetEdit(TcxCustomDateEdit* AValue) { FEdit = AValue; }
  const TcxEditClosePopupEvent& OnHidePopup() const { return FOnHidePopup; }
  void SetOnHidePopup(const TcxEditClosePopupEvent& AValue) { FOnHidePopup = AValue; }

  void HidePopup(TcxEditCloseUpReason AReason) override;
  void UpdateHotTrackRegion(int X, int Y) override;
  // The key-down handling the popup window's preview calls.
  void PreviewKeyDown(Word& Key, TShiftState Shift) { KeyDown(Key, Shift); }
  using TcxCustomCalendar::CalculateLayout;

 protected:
  void KeyDown(Word& Key, TShiftState Shift) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;

 private:
  TcxCustomDateEdit* FEdit = nullptr;
  TcxEditClosePopupEvent FOnHidePopup;
};

class TcxDateEditPopupWindow : public TcxPopupEditPopupWindow {
  DECLARE_CLASS(TcxDateEditPopupWindow, TcxPopupEditPopupWindow)
  explicit TcxDateEditPopupWindow(TWinControl* AOwnerControl);

  // ---- introduced
  virtual bool IsCalendarKey(Word AKey, TShiftState AShift);

 protected:
  void KeyDown(Word& Key, TShiftState Shift) override;
};

// Blanks of a date-time mask: 0 in the time digits, none in the suffix.
class TcxDateEditMaskStandardMode : public TcxMaskEditStandardMode {
  DECLARE_CLASS(TcxDateEditMaskStandardMode, TcxMaskEditStandardMode)
  using TcxMaskEditStandardMode::TcxMaskEditStandardMode;
  Char GetBlankCharAt(int APosition) override;
};

class TcxCustomDateEdit : public TcxCustomPopupEdit {
  DECLARE_CLASS(TcxCustomDateEdit, TcxCustomPopupEdit)
  explicit TcxCustomDateEdit(TComponent* AOwner) : TcxCustomDateEdit(AOwner, false) {}
  TcxCustomDateEdit(TComponent* AOwner, bool AIsInplace) : TcxCustomPopupEdit(AOwner, AIsInplace) {}
  void BeforeDestruction() override;
  ~TcxCustomDateEdit() override;

  TcxCustomDateEditProperties* Properties() const {
    return static_cast<TcxCustomDateEditProperties*>(TcxCustomPopupEdit::Properties());
  }
  TcxCustomDateEditProperties* ActiveProperties() {
    return static_cast<TcxCustomDateEditProperties*>(TcxCustomPopupEdit::ActiveProperties());
  }
  void SetProperties(TcxCustomDateEditProperties* Value) { TcxCustomEdit::Properties()->Assign(Value); }

  // ---- introduced, in slot order
  virtual void CreateCalendar();
  virtual void HandleCalendarDateTimeChanged(TObject* Sender);
  virtual TClassOf<TcxPopupCalendar, TComponent*> GetCalendarClass() const;
  virtual TDateTime Date();
  virtual void DateToEditText(TDateTime ADate, String& AText);
  virtual void SetDate(TDateTime Value);

  TDateTime CurrentDate();
  TcxPopupCalendar* Calendar() const { return FCalendar; }
  TDateTime DateDropDown() const { return FDateDropDown; }
  TDateTime SavedTime() const { return FSavedTime; }
  // The close-with-reason operation the calendar's OnHidePopup calls.
  void HidePopupForCalendar(TObject* Sender, TcxEditCloseUpReason AReason);

  void Clear() override { SetDate(NullDate); }
  void PrepareEditValue(const Variant& ADisplayValue, Variant& AEditValue, bool AEditFocused) override;
  bool IsMaskInEffect() override { return InternalFocused() || IsEditValidating(); }
  // The text becomes a value only through validation, which reads dates.
  void ApplyTextAsDisplayValue() override {}
  bool IsSymbolAllowedAt(Char& ASymbol, int APosition) override;
  void ReadWindowText(String& AText) override { AText = GetInnerEditText(); }
  bool WriteWindowText(const String& AText) override { return TrySetDisplayText(AText); }
  void EnforceValueRange() override;
  void ShowPopupWindow() override;
  void SetupPopupWindow() override;
  void PreparePopupWindow() override;

 protected:
  friend class TcxCustomDateEditProperties;
  void InitializeEdit() override;
  TcxCustomEditPropertiesClass GetPropertiesClass() const override;
  Variant GetValueFromEditingText() override;
  void StoreEditValue(const Variant& AValue, bool AFlag) override;
  void ApplyDisplayValuePreservingState(const Variant& AValue) override;
  void HandlePopupShowed(TObject* Sender) override;
  void HandlePopupClosed(TObject* Sender) override;

 private:
  TDateTime FDateDropDown = NullDate;
  TDateTime FSavedTime = 0;
  TcxPopupCalendar* FCalendar = nullptr;
};

class TcxDateEdit : public TcxCustomDateEdit {
  DECLARE_CLASS(TcxDateEdit, TcxCustomDateEdit)
  using TcxCustomDateEdit::TcxCustomDateEdit;
  TcxDateEditProperties* Properties() const { return static_cast<TcxDateEditProperties*>(TcxCustomDateEdit::Properties()); }
  TcxDateEditProperties* ActiveProperties() {
    return static_cast<TcxDateEditProperties*>(TcxCustomDateEdit::ActiveProperties());
  }

 protected:
  TcxCustomEditPropertiesClass GetPropertiesClass() const override;
};

// Filter rows that compare dates, with the relative date operators.
class TcxFilterDateEditHelper : public TcxFilterDropDownEditHelper {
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

void cxDateEditInitialize();
void cxDateEditFinalize();
