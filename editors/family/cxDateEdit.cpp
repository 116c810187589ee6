/*
 * Turns text into dates and dates back into text for a date editor with a drop-down calendar. A
 * typed text passes ValidateDisplayValue, which reads it, runs the handlers and applies the error
 * setting and the bounds; PrepareEditValue then makes the stored value, and PrepareDisplayValue
 * goes the other way. Calendar picks enter through HandleCalendarDateTimeChanged. For date-only
 * editors the time of day survives in FSavedTime, which validation and storing update and which is
 * joined to dates that carry no time. NullDate stands for no date throughout, and handlers may
 * free the editor, so the code checks that it is alive after calling them.
 */
#include "editors/family/cxDateEdit.h"

#include "editors/core/cxEditConsts.h"
#include "editors/core/cxEditRepositoryItems.h"
#include "editors/core/cxEditViewData.h"
#include "editors/core/cxFormats.h"
#include "editors/core/cxVariants.h"
#include "editors/family/cxButtons.h"
#include "foundation/cxClasses.h"
#include "foundation/cxControlsTimer.h"
#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"

#include <cmath>

namespace {

// Only trailing spaces go; leading ones stay, because in masked text the position of each
// character counts.
String DateEdTrimRight(String AText) {
  while (!AText.empty() && AText.back() == L' ') AText.pop_back();
  return AText;
}

// Date and time are kept apart: adding a time to a negative day number
// moves it backwards.
TDateTime DateEdWithTime(TDateTime ADate, TDateTime ATime) {
  // ADate loses its own time first, and ATime must be a plain fraction of a day. Day -2 with 0.25
  // (06:00) gives -2.25, from which DateEdTimeOf reads 0.25 again; a plain sum would give -1.75,
  // which is another day.
  return std::trunc(ADate) + cxSignOfValue(ADate) * ATime;
}

// A number that is no date (infinite or not a number) has no time of day: it
// would carry itself into every date it is added to.
TDateTime DateEdTimeOf(TDateTime ADate) { return std::isfinite(ADate) ? std::fabs(ADate - std::trunc(ADate)) : 0; }

// Asked anew for each conversion, so a changed setting of the format controller takes effect at
// the next parse.
bool DateEdUsesVariantConversion() { return !cxFormatControllerInstance()->UseTevrinDateTimeFormats(); }

}  // namespace

// ---------------------------------------------------------------------------
// Assigned values
// ---------------------------------------------------------------------------

void TcxDateEditPropertiesValues::SetDateButtons(bool Value) {
  if (FDateButtons == Value) return;
  // The flag changes before the notification, because listeners read DateButtons() of the
  // properties, and that looks at this flag.
  FDateButtons = Value;
  if (Properties()) Properties()->Changed();
}

void TcxDateEditPropertiesValues::SetInputKind(bool Value) {
  if (FInputKind == Value) return;
  FInputKind = Value;
  if (Properties()) Properties()->Changed();
}

void TcxDateEditPropertiesValues::Assign(TPersistent* Source) {
  auto* source = dynamic_cast<TcxDateEditPropertiesValues*>(Source);
  // A source of another class has no DateButtons or InputKind flag to copy, so the inherited code
  // decides what to do with it.
  if (!source) {
    inherited::Assign(Source);
    return;
  }
  // The flags below each report a change of their own; the update bracket holds them together, and
  // TFinally closes it even when the inherited Assign throws.
  if (Properties()) Properties()->BeginUpdate();
  TFinally done{[&] {
    if (Properties()) Properties()->EndUpdate();
  }};
  inherited::Assign(Source);
  SetDateButtons(source->DateButtons());
  SetInputKind(source->InputKind());
}

void TcxDateEditPropertiesValues::RestoreDefaults() {
  if (Properties()) Properties()->BeginUpdate();
  TFinally done{[&] {
    if (Properties()) Properties()->EndUpdate();
  }};
  inherited::RestoreDefaults();
  // With the flag down, the properties go back to deriving the buttons from Kind; the set last
  // assigned stays in its field but is no longer read.
  SetDateButtons(false);
  SetInputKind(false);
}

BEGIN_CLASS(TcxDateEditPropertiesValues, TcxTextEditPropertiesValues,
            (ConstructWith<TcxDateEditPropertiesValues, TcxCustomEditProperties>))
  DefaultValue(b.Prop(L"DateButtons", &TcxDateEditPropertiesValues::DateButtons,
                      &TcxDateEditPropertiesValues::SetDateButtons),
               false);
  DefaultValue(b.Prop(L"InputKind", &TcxDateEditPropertiesValues::InputKind, &TcxDateEditPropertiesValues::SetInputKind),
               false);
  DefaultValue(b.Prop(L"MaxDate", &TcxDateEditPropertiesValues::MaxDate, &TcxDateEditPropertiesValues::SetMaxDate), false);
  DefaultValue(b.Prop(L"MinDate", &TcxDateEditPropertiesValues::MinDate, &TcxDateEditPropertiesValues::SetMinDate), false);
END_CLASS

// ---------------------------------------------------------------------------
// Properties
// ---------------------------------------------------------------------------

TcxCustomDateEditProperties::TcxCustomDateEditProperties(TPersistent* AOwner) : TcxCustomPopupEditProperties(AOwner) {}

void TcxCustomDateEditProperties::AfterConstruction() {
  inherited::AfterConstruction();
  SetImmediateDropDown(false);
  SetCaseInsensitive(true);
  SetPopupSizeable(false);
  SetValidateOnEnter(true);
  // Both mask setters run under the update lock, which TFinally releases even if one of them
  // throws.
  LockUpdate(true);
  TFinally unlock{[&] { LockUpdate(false); }};
  ApplyDateEditMask();
}

void TcxCustomDateEditProperties::Assign(TPersistent* Source) {
  if (Source == this) return;  // what it would copy is what its clearing loses
  auto* source = dynamic_cast<TcxCustomDateEditProperties*>(Source);
  if (!source) {
    inherited::Assign(Source);
    return;
  }
  BeginUpdate();
  TFinally done{[&] { EndUpdate(); }};
  inherited::Assign(Source);
  SetArrowsForYear(source->ArrowsForYear());
  // An unassigned set must stay unassigned in the copy: clearing the flag lets the copy choose its
  // buttons by its own Kind, where copying the derived set would freeze it.
  if (source->AssignedValues()->DateButtons())
    SetDateButtons(source->FDateButtons);
  else
    AssignedValues()->SetDateButtons(false);
  SetDateOnError(source->DateOnError());
  // The field is read and not InputKind(), because the getter answers ikStandard whenever the
  // calendar is not Gregorian; copying that answer would lose the kind that was really assigned.
  if (source->AssignedValues()->InputKind())
    SetInputKind(source->FInputKind);
  else
    AssignedValues()->SetInputKind(false);
  SetKind(source->Kind());
  SetSaveTime(source->SaveTime());
  SetShowTime(source->ShowTime());
  SetWeekNumbers(source->WeekNumbers());
  SetYearsInMonthList(source->YearsInMonthList());
}

TcxCustomEditPropertiesValuesClass TcxCustomDateEditProperties::GetValuesObjectClass() const {
  return TcxCustomEditPropertiesValuesClass::Of<TcxDateEditPropertiesValues>();
}

TcxCustomEditClass TcxCustomDateEditProperties::GetContainerClass() const {
  return TcxCustomEditClass::Of<TcxDateEdit>();
}

TClassOf<TcxCustomEditPopupWindow, TWinControl*> TcxCustomDateEditProperties::GetPopupWindowClass() const {
  return TClassOf<TcxCustomEditPopupWindow, TWinControl*>::Of<TcxDateEditPopupWindow>();
}

TcxDataEditValueSource TcxCustomDateEditProperties::GetEditValueSource(bool AEditFocused) {
  // When the data binding formats the text itself, the editor takes that text as it is; otherwise
  // it formats the date value through PrepareDisplayValue.
  return UsesDataDisplayFormat(AEditFocused) ? evsText : evsValue;
}

namespace {
TcxMaskEditCustomMode* DateEdMakeStandardMode(TcxCustomMaskEdit* AEdit, TcxCustomMaskEditProperties* AProperties) {
  return Make<TcxDateEditMaskStandardMode>(AEdit, AProperties);
}
}  // namespace

TcxMaskEditModeClass TcxCustomDateEditProperties::SelectModeClassForKind(TcxEditMaskKind AKind) {
  // Only the standard mask gets a date mode of its own, since GetTimeItemInfo finds time items in
  // no other kind of mask; the remaining kinds use the inherited modes.
  return AKind == emkStandard ? &DateEdMakeStandardMode : inherited::SelectModeClassForKind(AKind);
}

// Zero bounds are unset for dates (day 0 is no date anyone picks as a
// bound); both apply only as a proper range.
bool TcxCustomDateEditProperties::IsValueBoundUsed(bool AMax) {
  // With a lower bound of 45000 and an upper of 0 only the lower one applies. With 45000 and
  // 44000, or with both at 45000, neither does, because the upper bound must be strictly greater
  // when both are set.
  const double minDate = MinValue(), maxDate = MaxValue();
  if (minDate != 0 && maxDate != 0) return maxDate > minDate;
  return AMax ? maxDate != 0 : minDate != 0;
}

// The mask is derived from Kind, InputKind and the format controller, so it is rebuilt after
// construction and again on property changes. A mask set by other means is overwritten at the next
// change.
void TcxCustomDateEditProperties::ApplyDateEditMask() {
  TcxFormatController* formats = cxFormatControllerInstance();
  const bool withTime = FKind == ckDateTime;
  switch (InputKind()) {
    case ikMask:
      SetMaskKind(emkStandard);
      SetEditMask(withTime ? formats->StandardDateTimeEditMask() : formats->StandardDateEditMask());
      break;
    case ikRegExpr:
      SetMaskKind(emkRegExprEx);
      SetEditMask(withTime ? formats->RegExprDateTimeEditMask() : formats->RegExprDateEditMask());
      break;
    case ikStandard:
      // An empty regular expression does not compile: free text is the standard kind without a mask.
      SetMaskKind(emkStandard);
      SetEditMask(String());
      break;
  }
}

void TcxCustomDateEditProperties::CallOnPropertiesChanged() {
  // The mask setters can report changes of their own and come back here. The guard lets such a
  // nested call skip the mask and go straight to the inherited notification, which prevents
  // endless recursion.
  if (!FMaskApplying) {
    FMaskApplying = true;
    TFinally reset{[&] { FMaskApplying = false; }};
    // Objects are destroyed in reverse order, so EndUpdate runs while FMaskApplying is still true
    // and nothing it sets off can start a second round. The inherited call comes last, so
    // listeners find the mask already fitting the new settings.
    BeginUpdate();
    TFinally done{[&] { EndUpdate(false); }};
    ApplyDateEditMask();
  }
  inherited::CallOnPropertiesChanged();
}

TDateButtons TcxCustomDateEditProperties::DateButtons() const {
  // An assigned set wins even when Kind changes later. Unassigned, a date editor offers Clear and
  // Today, and other kinds offer Clear and Now.
  if (AssignedValues()->DateButtons()) return FDateButtons;
  return FKind == ckDate ? TDateButtons{btnClear, btnToday} : TDateButtons{btnClear, btnNow};
}

void TcxCustomDateEditProperties::SetDateButtons(TDateButtons Value) {
  // Equality alone is not enough to leave: setting the very set that is derived at the moment must
  // still mark it as assigned, so that it no longer follows Kind.
  if (AssignedValues()->DateButtons() && FDateButtons == Value) return;
  FDateButtons = Value;
  // Each path notifies once. Raising the flag calls Changed itself, so calling it here as well
  // would report the same change twice.
  if (AssignedValues()->DateButtons())
    Changed();
  else
    AssignedValues()->SetDateButtons(true);
}

TcxInputKind TcxCustomDateEditProperties::InputKind() const {
  // A calendar that is not Gregorian overrides even an assigned kind, because the masks do not fit
  // its dates. FInputKind is kept and counts again once Gregorian dates are in use.
  if (!cxUsesGregorianDates()) return ikStandard;
  if (AssignedValues()->InputKind()) return FInputKind;
  // Unassigned, a date alone is typed against the regular expression, and a date with time against
  // the fixed mask, whose time items have known places.
  return FKind == ckDate ? ikRegExpr : ikMask;
}

void TcxCustomDateEditProperties::SetInputKind(TcxInputKind Value) {
  if (AssignedValues()->InputKind() && FInputKind == Value) return;
  FInputKind = Value;
  if (AssignedValues()->InputKind())
    Changed();
  else
    AssignedValues()->SetInputKind(true);
}

// Generates the setters of the plain settings. An unchanged value returns early, so assigning the
// same settings again causes no new mask and no repaint.
#define CX_DATE_EDIT_SETTER(Name, Type)                              \
  void TcxCustomDateEditProperties::Set##Name(Type Value) {          \
    if (F##Name == Value) return;                                    \
    F##Name = Value;                                                 \
    Changed();                                                       \
  }
CX_DATE_EDIT_SETTER(ArrowsForYear, bool)
CX_DATE_EDIT_SETTER(DateOnError, TDateOnError)
CX_DATE_EDIT_SETTER(Kind, TcxCalendarKind)
CX_DATE_EDIT_SETTER(SaveTime, bool)
CX_DATE_EDIT_SETTER(ShowTime, bool)
CX_DATE_EDIT_SETTER(WeekNumbers, bool)
CX_DATE_EDIT_SETTER(YearsInMonthList, bool)
#undef CX_DATE_EDIT_SETTER

TDateTime TcxCustomDateEditProperties::TodayForKind() {
  const TDateTime now = cxDateUtilsNow();
  // Only ckDateTime keeps the clock time; for a date alone the day starts at midnight, which
  // SetDate and validation treat as carrying no time.
  return FKind == ckDateTime ? now : cxDatePart(now);
}

String TcxCustomDateEditProperties::GetEmptyText(bool AFocused) {
  // Unfocused, no date is shown as nothing at all; the blanks of the mask appear only while
  // editing.
  if (!AFocused) return String();
  String text = EmptyString();
  TcxFormatController* formats = cxFormatControllerInstance();
  // The blank time part of a date-time mask reads as zeros. The text of day 0 at midnight is made
  // in mask form and its tail replaces the tail of the blank mask: with a time part of 8
  // characters such as 00:00:00, the last 8 characters are exchanged. An assigned mask may be laid
  // out differently and is left alone.
  if (FKind == ckDateTime && InputKind() == ikMask && !formats->AssignedStandardDateTimeEditMask()) {
    const size_t n = size_t(TcxFormatController::GetDateTimeStandardMaskStringLength(formats->TimeFormatInfo()));
    String zero;
    cxDateValueToText(true, true, false, zero, 0);
    // Both lengths are checked before the subtractions, which are unsigned and would wrap around
    // if a text were shorter than the time part.
    if (n > 0 && n <= text.size() && n <= zero.size()) text.replace(text.size() - n, n, zero.substr(zero.size() - n));
  }
  return text;
}

Variant TcxCustomDateEditProperties::StringToDateValue(const String& AText) {
  // Both empty forms are caught before parsing, so that a blank mask, which may hold a zero time,
  // is neither parsed nor replaced by today under deToday.
  if (AText == GetEmptyText(false) || AText == GetEmptyText(true)) return Null();
  TDateTime date = NullDate;
  // The return value is not needed: the date stays NullDate if nothing was read. The other
  // settings of DateOnError both give Null here; they are told apart only in ValidateDisplayValue.
  cxParseDateText(AText, DateEdUsesVariantConversion(), date);
  if (date != NullDate) return VarFromDateTime(date);
  if (FDateOnError == deToday) return VarFromDateTime(TodayForKind());
  return Null();
}

bool TcxCustomDateEditProperties::IsTimeShown(bool AFocused, TDateTime ADate) {
  const bool hasTime = DateEdTimeOf(ADate) != 0;
  // Unfocused, the settings alone decide, even at midnight. Take 45000.5 with ckDate, ShowTime and
  // the regular expression: it shows its time unfocused, but loses it in the focused text, which
  // has no room for one.
  if (!AFocused) return FKind == ckDateTime || FShowTime;
  // A mask has fixed places for the time and must fill them even at midnight; the other input
  // kinds leave a midnight time out.
  if (FKind == ckDateTime) return hasTime || InputKind() == ikMask;
  return FShowTime && hasTime && InputKind() == ikStandard;
}

String TcxCustomDateEditProperties::DateEditText(TDateTime ADate) {
  // The text a focused editor shows for this date. ValidateDisplayValue compares typed text with
  // it and returns it as the accepted form, so it must follow the same rules as the focused branch
  // of PrepareDisplayValue.
  const TDateTime date = IsTimeShown(true, ADate) ? ADate : std::trunc(ADate);
  String text;
  cxDateValueToText(InputKind() == ikMask, FKind == ckDateTime, false, text, date);
  return DateEdTrimRight(text);
}

void TcxCustomDateEditProperties::PrepareDisplayValue(const Variant& AEditValue, Variant& ADisplayValue,
                                                      bool AEditFocused) {
  // Strings are excluded first, because a string that looks like a number must be read as date
  // text and not as a day number.
  const bool isDate = !VarIsStr(AEditValue) && (cxVariantHoldsDateTime(AEditValue) || VarIsNumeric(AEditValue));
  if (VarIsNull(AEditValue) || VarIsEmpty(AEditValue) || (VarIsStr(AEditValue) && AEditValue.AsString().empty()) ||
      (isDate && VarAsType(AEditValue, varDouble).AsDouble() == NullDate)) {
    ADisplayValue = Variant(GetEmptyText(AEditFocused));
    return;
  }
  if (!VarIsStr(AEditValue) && !isDate) throw EConvertError(cxLookUpResourceString(&cxSEditDateConvertError));
  TDateTime date = NullDate;
  if (VarIsStr(AEditValue)) {
    // With deToday an unreadable string comes back as today and is displayed so; with the other
    // settings the date stays NullDate and the exception below is raised.
    const Variant value = StringToDateValue(AEditValue.AsString());
    if (!VarIsNull(value)) date = VarAsType(value, varDouble).AsDouble();
  } else {
    date = VarAsType(AEditValue, varDouble).AsDouble();
  }
  if (date == NullDate) throw EConvertError(cxLookUpResourceString(&cxSEditDateConvertError));
  // A number no day can be (a damaged stored value, which the stream gives
  // back as it was) has no text in the mask's format: it shows as no date.
  if (!cxDateInSupportedRange(date)) {
    ADisplayValue = Variant(GetEmptyText(AEditFocused));
    return;
  }
  if (!IsTimeShown(AEditFocused, date)) date = std::trunc(date);
  String text;
  if (AEditFocused)
    cxDateValueToText(InputKind() == ikMask, FKind == ckDateTime, false, text, date);
  else
    cxDateValueToText(false, false, false, text, date);
  text = DateEdTrimRight(text);
  // Only the focused text of a masked editor has to fit the mask, so only there the inherited code
  // processes it further.
  if (AEditFocused && IsMasked())
    inherited::PrepareDisplayValue(Variant(text), ADisplayValue, true);
  else
    ADisplayValue = Variant(text);
}

bool TcxCustomDateEditProperties::IsEditValueValid(Variant& AEditValue, bool) {
  if (!VarIsStr(AEditValue)) {
    if (VarIsNull(AEditValue) || VarIsEmpty(AEditValue)) return true;
    if (!cxVariantHoldsDateTime(AEditValue) && !VarIsNumeric(AEditValue)) return false;
    // A number no day can be (beyond the supported range, not finite: a
    // damaged stored value) has no date text: it is shown as the text a
    // value that is no date is, not raised from every paint.
    return cxDateInSupportedRange(VarAsType(AEditValue, varDouble).AsDouble());
  }
  // The question is answered with true or false: an exception out of the parser means that the
  // string is no date. Under deToday a string that cannot be read counts as valid, because
  // StringToDateValue replaces it with today.
  try {
    const Variant value = StringToDateValue(AEditValue.AsString());
    return !VarIsNull(value) && VarAsType(value, varDouble).AsDouble() != NullDate;
  } catch (...) {
    return false;
  }
}

void TcxCustomDateEditProperties::GetFallbackDisplayValue(Variant& AValue) { AValue = Variant(GetEmptyText(true)); }

bool TcxCustomDateEditProperties::IsDisplayValueValid(Variant& ADisplayValue, bool AEditFocused) {
  // The call names the text editor's class and so passes over the classes between, among them the
  // direct base. Text typed in a mask or regular expression is judged there, and free text by
  // whether it parses.
  if (InputKind() != ikStandard) return TcxCustomTextEditProperties::IsDisplayValueValid(ADisplayValue, AEditFocused);
  TDateTime date = NullDate;
  return cxParseDateText(VarToStr(ADisplayValue), DateEdUsesVariantConversion(), date) && date != NullDate;
}

// Works in a fixed order: read the text, run the handlers or apply DateOnError, check the bounds,
// settle the time of day, and write the result. ADisplayValue leaves as text or, where text would
// lose something, as a date value; ApplyDisplayValuePreservingState accepts both.
void TcxCustomDateEditProperties::ValidateDisplayValue(Variant& ADisplayValue, String& AErrorText, TObject* AEdit,
                                                       bool& AError) {
  auto* edit = dynamic_cast<TcxCustomDateEdit*>(AEdit);
  AErrorText = cxLookUpResourceString(&cxSDateError);
  AError = false;
  const String focusedEmpty = GetEmptyText(true);
  String text = VarToStr(ADisplayValue);
  TDateTime date = NullDate;
  bool handlerChanged = false;
  // The text with which the editor came into validation: undone to on an error.
  auto restoreTypedText = [&] {
    // A text that a handler supplied is left standing even on an error; otherwise the user gets
    // back exactly what was typed.
    if (!handlerChanged && edit) ADisplayValue = Variant(edit->GetInnerEditText());
  };
  // The text reader takes a day number of 0 for "no day" (a time alone), so
  // the platform's first day, 30 December 1899, which the calendar offers
  // like any other, would not read back from the editor's own text of it.
  auto textToDate = [&](const String& AText, TDateTime& ADate) {
    if (cxTextToDateChecked(AText, ADate)) return true;
    TDateTime day0 = NullDate;
    // Day 0 is accepted only if the text equals the editor's own text for it. A time alone such as
    // 12:00 parses to 0.5, but the editor would write that value with its day, so the two differ
    // and the time is refused as a date.
    if (cxParseDateText(AText, DateEdUsesVariantConversion(), day0) && day0 != NullDate && std::trunc(day0) == 0 &&
        Trim(AText) == Trim(DateEditText(day0))) {
      ADate = day0;
      return true;
    }
    return false;
  };
  try {
    // The blank text of the focused editor is no error; the date stays NullDate and the code at
    // the end stores no date.
    if (text != focusedEmpty) AError = !textToDate(text, date);
    auto* source = dynamic_cast<IcxEditValidationSource*>(AEdit);
    // The editor's own properties and those of its repository item may each carry a handler. One
    // of them is enough to hand the decision over, and DateOnError is then not applied.
    TcxCustomEditProperties* own = source ? source->GetOwnProperties() : this;
    TcxCustomEditProperties* item = source ? source->GetRepositoryItemProperties() : nullptr;
    if (own->OnValidate || (item && item->OnValidate)) {
      // Handlers get a readable date in the editor's standard form, but unreadable text exactly as
      // typed.
      if (!text.empty() && !AError) ADisplayValue = Variant(DateEditText(date));
      TcxObjectLinkScope link(AEdit);
      TObjectWatch self(this);
      RunValidateHandlers(ADisplayValue, AErrorText, handlerChanged, AEdit, AError);
      // A handler that freed the editor freed these properties too when they
      // were its own; one that freed the repository item freed them when they
      // were the item's: the handlers' answer stands as it is.
      if ((AEdit && !link.Alive()) || !self.Alive()) return;
      // Handlers may have replaced the text or cleared the error, so the date is read again from
      // what they left. If they accept text that is no date, the result is no date.
      text = VarToStr(ADisplayValue);
      if (!AError && !text.empty()) {
        date = NullDate;
        if (!textToDate(text, date)) date = NullDate;
      }
    } else if (AError) {
      // With any setting other than these two the error stands, and the typed text is restored
      // below.
      if (FDateOnError == deToday) {
        date = TodayForKind();
        AError = false;
      } else if (FDateOnError == deNull) {
        date = NullDate;
        AError = false;
      }
    }
  } catch (...) {
    // An exception on the way, from a handler too, ends as a validation error and goes no further.
    AError = true;
  }
  if (AError) {
    restoreTypedText();
    return;
  }
  if (date != NullDate && text != focusedEmpty) {
    // Runs after DateOnError, so a substituted today has to lie within the bounds like a typed
    // date.
    if (HasValueBounds()) {
      CheckValueBounds(VarFromDateTime(date), AErrorText, AEdit, AError);
      if (AError) {
        restoreTypedText();
        return;
      }
    }
    if (FKind == ckDate && edit) {
      // A typed time becomes the remembered one, and a bare date gets the remembered one back:
      // with 0.75 saved, 45000 becomes 45000.75. This must happen before the text is made, since
      // PrepareEditValue later joins FSavedTime to the date it reads from that text.
      if (DateEdTimeOf(date) != 0)
        edit->FSavedTime = DateEdTimeOf(date);
      else if (FSaveTime)
        date = DateEdWithTime(date, edit->FSavedTime);
      else
        edit->FSavedTime = 0;
    }
    const String shown = DateEditText(date);
    TDateTime back = NullDate;
    cxParseDateText(shown, DateEdUsesVariantConversion(), back);
    // A locale whose date text does not read back as the same day (its
    // formatter and its calendar disagree on the year) would turn the typed
    // date into another one: the date itself is stored instead.
    if (back == NullDate || std::trunc(back) != std::trunc(date))
      ADisplayValue = VarFromDateTime(date);
    else
      ADisplayValue = Variant(shown);
    return;
  }
  const bool textWasEmpty = text.empty() || text == focusedEmpty;
  if (FKind == ckDate && FSaveTime && edit && edit->FSavedTime != 0 && textWasEmpty) {
    // The remembered time alone: a stored date value, shown as its text.
    ADisplayValue = VarFromDateTime(edit->FSavedTime);
    return;
  }
  // Nothing is left to carry a time, so the remembered one is dropped and cannot reappear on the
  // next date entered.
  if (edit) edit->FSavedTime = 0;
  ADisplayValue = Variant(focusedEmpty);
}

bool TcxCustomDateEditProperties::GetTimeItemInfo(int APos, TcxTimeEditItemInfo& AInfo) {
  TcxFormatController* formats = cxFormatControllerInstance();
  // The item positions come from the locale's date-time format, so they hold only for the mask
  // derived from that format. An assigned mask gets no help with its time items.
  if (FKind != ckDateTime || InputKind() != ikMask || formats->AssignedStandardDateTimeEditMask()) return false;
  TcxDateTimeFormatItemInfo item;
  if (!TcxFormatController::GetDateTimeFormatItemStandardMaskInfo(formats->DateTimeFormatInfo(), APos, item))
    return false;
  switch (item.Kind) {
    // The numbers 0 to 3 mean hour, minute, second and suffix; GetTimeItemBlankChar relies on 3
    // being the suffix. Date items return false and behave as plain mask characters.
    case dtikHour: AInfo.Kind = 0; break;
    case dtikMin: AInfo.Kind = 1; break;
    case dtikSec: AInfo.Kind = 2; break;
    case dtikTimeSuffix: AInfo.Kind = 3; break;
    default: return false;
  }
  AInfo.ItemZoneStart = item.ItemZoneStart;
  AInfo.ItemZoneLength = item.ItemZoneLength;
  AInfo.TimeSuffixKind = item.TimeSuffixKind;
  // A format that defines no time suffix has no way to tell morning from afternoon, so its hours
  // run over the full day.
  AInfo.Use24HourFormat = !formats->DateTimeFormatInfo().DefinedItems[dtikTimeSuffix];
  return true;
}

Char TcxCustomDateEditProperties::GetTimeItemBlankChar(int APos) {
  TcxTimeEditItemInfo info;
  if (!GetTimeItemInfo(APos, info)) return L' ';
  // Digits go blank as 0, which keeps an emptied time readable; a suffix has no zero, so character
  // 0 marks it as empty.
  return info.Kind == 3 ? Char(0) : L'0';
}

BEGIN_CLASS(TcxCustomDateEditProperties, TcxCustomPopupEditProperties,
            (ConstructWith<TcxCustomDateEditProperties, TPersistent>))
  b.DeclareProp(L"AssignedValues", &TcxCustomDateEditProperties::AssignedValues,
                &TcxCustomDateEditProperties::SetAssignedValues);
  // By streaming convention a property equal to its declared default is not written, so each
  // default here must match the value a new object starts with. Changing one without the other
  // would alter forms on loading.
  DefaultValue(b.DeclareProp(L"ArrowsForYear", &TcxCustomDateEditProperties::ArrowsForYear,
                             &TcxCustomDateEditProperties::SetArrowsForYear),
               true);
  // Written only when assigned: the getter also returns sets derived from Kind, and storing those
  // would turn them into assigned ones on loading.
  b.DeclareProp(L"DateButtons", &TcxCustomDateEditProperties::DateButtons, &TcxCustomDateEditProperties::SetDateButtons)
      .Stored = [](TObject* o) { return static_cast<TcxCustomDateEditProperties*>(o)->AssignedValues()->DateButtons(); };
  DefaultValue(b.DeclareProp(L"DateOnError", &TcxCustomDateEditProperties::DateOnError,
                             &TcxCustomDateEditProperties::SetDateOnError),
               deNoChange);
  b.DeclareProp(L"InputKind", &TcxCustomDateEditProperties::InputKind, &TcxCustomDateEditProperties::SetInputKind)
      .Stored = [](TObject* o) { return static_cast<TcxCustomDateEditProperties*>(o)->AssignedValues()->InputKind(); };
  DefaultValue(b.DeclareProp(L"Kind", &TcxCustomDateEditProperties::Kind, &TcxCustomDateEditProperties::SetKind), ckDate);
  // The bounds are written by the flags of the inherited MaxValue and MinValue, not by comparison
  // with a default.
  b.DeclareProp(L"MaxDate", &TcxCustomDateEditProperties::MaxDate, &TcxCustomDateEditProperties::SetMaxDate).Stored =
      [](TObject* o) { return static_cast<TcxCustomDateEditProperties*>(o)->AssignedValues()->MaxValue(); };
  b.DeclareProp(L"MinDate", &TcxCustomDateEditProperties::MinDate, &TcxCustomDateEditProperties::SetMinDate).Stored =
      [](TObject* o) { return static_cast<TcxCustomDateEditProperties*>(o)->AssignedValues()->MinValue(); };
  DefaultValue(b.DeclareProp(L"SaveTime", &TcxCustomDateEditProperties::SaveTime, &TcxCustomDateEditProperties::SetSaveTime),
               true);
  DefaultValue(b.DeclareProp(L"ShowTime", &TcxCustomDateEditProperties::ShowTime, &TcxCustomDateEditProperties::SetShowTime),
               true);
  DefaultValue(b.DeclareProp(L"WeekNumbers", &TcxCustomDateEditProperties::WeekNumbers,
                             &TcxCustomDateEditProperties::SetWeekNumbers),
               false);
  DefaultValue(b.DeclareProp(L"YearsInMonthList", &TcxCustomDateEditProperties::YearsInMonthList,
                             &TcxCustomDateEditProperties::SetYearsInMonthList),
               true);
END_CLASS

BEGIN_CLASS(TcxDateEditProperties, TcxCustomDateEditProperties, (ConstructWith<TcxDateEditProperties, TPersistent>))
  b.Publish({L"Alignment", L"ArrowsForYear", L"AssignedValues", L"AutoSelect", L"ButtonGlyph", L"ClearKey",
             L"DateButtons", L"DateOnError", L"ImeMode", L"ImeName", L"ImmediatePost",
             L"InputKind", L"Kind", L"MaxDate", L"MinDate", L"PostPopupValueOnTab", L"ReadOnly", L"SaveTime",
             L"ShowTime", L"UseLeftAlignmentOnEditing", L"WeekNumbers", L"YearsInMonthList", L"OnCloseUp",
             L"OnInitPopup", L"OnPopup"});
  // These two defaults repeat what AfterConstruction sets for date editors, and have to change
  // together with it.
  DefaultValue(b.Publish(L"ImmediateDropDown"), false);
  DefaultValue(b.Publish(L"ValidateOnEnter"), true);
END_CLASS

// ---------------------------------------------------------------------------
// Mask mode, popup window and popup calendar
// ---------------------------------------------------------------------------

Char TcxDateEditMaskStandardMode::GetBlankCharAt(int APosition) {
  if (auto* properties = dynamic_cast<TcxCustomDateEditProperties*>(ModeProperties())) {
    TcxTimeEditItemInfo info;
    // Time items get their own blanks, so deleting a digit of the hour leaves 0; every other
    // position keeps the blank of the base mode.
    if (properties->GetTimeItemInfo(APosition, info)) return properties->GetTimeItemBlankChar(APosition);
  }
  return TcxMaskEditStandardMode::GetBlankCharAt(APosition);
}

IMPLEMENT_CLASS(TcxDateEditMaskStandardMode, TcxMaskEditStandardMode, nullptr)

TcxDateEditPopupWindow::TcxDateEditPopupWindow(TWinControl* AOwnerControl) : TcxPopupEditPopupWindow(AOwnerControl) {
  // Key preview brings keys to the window before its focused child, which lets KeyDown below serve
  // the calendar while one of its buttons or the time editor has the focus.
  SetKeyPreview(true);
}

// Decides whether a key pressed somewhere in the popup belongs to the calendar. A true result also
// guarantees that the editor and its calendar exist, which KeyDown relies on.
bool TcxDateEditPopupWindow::IsCalendarKey(Word AKey, TShiftState AShift) {
  auto* edit = dynamic_cast<TcxCustomDateEdit*>(Edit());
  TcxPopupCalendar* calendar = edit ? edit->Calendar() : nullptr;
  if (!calendar) return false;
  if (AKey == VK_ESCAPE) {
    // The calendar hears Esc itself when it has the focus; its buttons and
    // an untouched time editor pass it on.
    TWinControl* focused = FindControl(GetFocus());
    if (!focused || focused == calendar) return false;
    // A button may be absent, depending on the DateButtons in use, so each is tested before the
    // comparison.
    for (TCalendarButton button : {btnClear, btnNow, btnToday, btnOk})
      if (calendar->Button(button) && focused == static_cast<TWinControl*>(calendar->Button(button))) return true;
    // A time editor the user has changed keeps Esc for itself; only an untouched one lets it close
    // the popup.
    if (calendar->TimeEdit() && focused == calendar->TimeEdit()->Control()) {
      auto* timeEdit = dynamic_cast<TcxCustomEdit*>(focused);
      return !(timeEdit && timeEdit->ModifiedAfterEnter());
    }
    // The focus can also sit in a child window of the time editor, and the same rule then applies
    // through its parent.
    if (calendar->TimeEdit() && calendar->TimeEdit()->Control() &&
        focused->Parent() == calendar->TimeEdit()->Control()) {
      auto* timeEdit = dynamic_cast<TcxCustomEdit*>(calendar->TimeEdit()->Control());
      return !(timeEdit && timeEdit->ModifiedAfterEnter());
    }
    return false;
  }
  // The calendar handles its own keys when focused, and passing them on too would run them twice.
  // Its handle is read only if allocated, so the test does not create a window.
  if (GetFocus() == (calendar->HandleAllocated() ? calendar->Handle() : HWND(nullptr))) return false;
  const bool alt = AShift.Contains(ssAlt);
  // Alt+Up, Alt+Down and a plain F4 close the drop-down; Alt+F4 is left out, since it is the
  // system's key for closing the window.
  return ((AKey == VK_UP || AKey == VK_DOWN) && alt) || (AKey == VK_F4 && !alt);
}

void TcxDateEditPopupWindow::KeyDown(Word& Key, TShiftState Shift) {
  if (IsCalendarKey(Key, Shift)) {
    auto* edit = dynamic_cast<TcxCustomDateEdit*>(Edit());
    edit->Calendar()->PreviewKeyDown(Key, Shift);
    // A zero key marks it as handled, so the focused control does not act on it as well.
    Key = 0;
    return;
  }
  TcxPopupEditPopupWindow::KeyDown(Key, Shift);
}

IMPLEMENT_CLASS(TcxDateEditPopupWindow, TcxPopupEditPopupWindow, nullptr)

void TcxPopupCalendar::HidePopup(TcxEditCloseUpReason AReason) {
  TcxCustomCalendar::HidePopup(AReason);
  if (FOnHidePopup) FOnHidePopup(this, AReason);
}

void TcxPopupCalendar::UpdateHotTrackRegion(int X, int Y) {
  // Hot regions only while the popup shows the calendar.
  if (!FEdit || !FEdit->HasPopupWindow()) {
    X = -1;
    Y = -1;
  }
  TcxCustomCalendar::UpdateHotTrackRegion(X, Y);
}

// The key handlers and a commit's handlers may free the editor, and with it
// this calendar: nothing of it runs after one that did.
void TcxPopupCalendar::KeyDown(Word& Key, TShiftState Shift) {
  if (!CallUserCode({this}, [&] { TcxCustomCalendar::KeyDown(Key, Shift); })) return;
  if (!FEdit) return;
  const bool alt = Shift.Contains(ssAlt);
  // Key is read after the base class and the handlers have seen it: one that set it to 0 has used
  // it up, and no case below matches.
  switch (Key) {
    case VK_TAB:
      // Only a date-only popup treats Tab as leaving. The choice is committed first if the
      // settings ask for it, and then the editor receives the key to move on.
      if (FEdit->Properties()->Kind() != ckDate) break;
      if (FEdit->ActiveProperties()->PostPopupValueOnTab() && !DoDateTimeChanged()) return;
      static_cast<TcxCustomMaskEdit*>(FEdit)->KeyDown(Key, Shift);
      break;
    case VK_RETURN:
      // An open month list takes Enter for its own choice, so nothing is committed and the popup
      // stays open.
      if (MonthListBox() && MonthListBox()->IsVisible()) break;
      // The commit comes before the closing and may free the calendar; a false result therefore
      // ends the method at once.
      if (!DoDateTimeChanged()) return;
      HidePopup(crEnter);
      break;
    case VK_ESCAPE:
      // The first Esc closes only an open month list, the next one the popup. A list in its month
      // and year mode does not hold Esc back.
      if (MonthListBox() && MonthListBox()->IsVisible() && !MonthListBox()->MonthYearMode())
        MonthListBox()->CloseUp();
      else
        HidePopup(crCancel);
      break;
    case VK_UP:
    case VK_DOWN:
      if (alt) HidePopup(crClose);
      break;
    case VK_F4:
      if (!alt) HidePopup(crClose);
      break;
    default: break;
  }
}

void TcxPopupCalendar::MouseMove(TShiftState Shift, int X, int Y) {
  if (!CallUserCode({this}, [&] { TcxCustomCalendar::MouseMove(Shift, X, Y); })) return;
  // Dragged out of the calendar: the selection goes back to the editor's date.
  if (FEdit && Shift.Contains(ssLeft) && !ClientRect().Contains(TPoint{X, Y}) &&
      !(ArrowTimer() && ArrowTimer()->Enabled()))
    InternalSetSelectDate(FEdit->Date(), false);
}

IMPLEMENT_CLASS(TcxPopupCalendar, TcxCustomCalendar, nullptr)

// ---------------------------------------------------------------------------
// Editor
// ---------------------------------------------------------------------------

TcxCustomEditPropertiesClass TcxCustomDateEdit::GetPropertiesClass() const {
  return TcxCustomEditPropertiesClass::Of<TcxCustomDateEditProperties>();
}

TcxCustomEditPropertiesClass TcxDateEdit::GetPropertiesClass() const {
  return TcxCustomEditPropertiesClass::Of<TcxDateEditProperties>();
}

void TcxCustomDateEdit::InitializeEdit() {
  inherited::InitializeEdit();
  TControlStyle style = ControlStyle();
  // This style makes a control take its name as its text at design time, and a component name is
  // no date.
  style.Exclude(csSetCaption);
  SetControlStyle(style);
  FDateDropDown = NullDate;
}

void TcxCustomDateEdit::BeforeDestruction() {
  // The calendar is owned by the editor and outlives this point. Its events are cut first, so
  // nothing it does during destruction calls into an editor already being taken apart.
  if (FCalendar) {
    FCalendar->SetOnHidePopup(TcxEditClosePopupEvent());
    FCalendar->OnDateTimeChanged = TNotifyEvent();
  }
  inherited::BeforeDestruction();
}

TcxCustomDateEdit::~TcxCustomDateEdit() = default;

TClassOf<TcxPopupCalendar, TComponent*> TcxCustomDateEdit::GetCalendarClass() const {
  return TClassOf<TcxPopupCalendar, TComponent*>::Of<TcxPopupCalendar>();
}

void TcxCustomDateEdit::HidePopupForCalendar(TObject*, TcxEditCloseUpReason AReason) { ClosePopupWithReason(AReason); }

TDateTime TcxCustomDateEdit::Date() {
  const Variant value = EditValue();
  if (VarIsNull(value) || VarIsEmpty(value)) return NullDate;
  // A text value goes through PrepareEditValue and so also gains the saved time; a value of a type
  // that is no date counts as none.
  if (VarIsStr(value)) {
    Variant converted;
    PrepareEditValue(value, converted, InternalFocused());
    return VarIsNull(converted) ? NullDate : VarAsType(converted, varDouble).AsDouble();
  }
  if (VarIsNumeric(value) || cxVariantHoldsDateTime(value)) return VarAsType(value, varDouble).AsDouble();
  return NullDate;
}

void TcxCustomDateEdit::SetDate(TDateTime Value) {
  if (Value == NullDate) {
    SetInternalEditValue(Null());
    return;
  }
  TcxCustomDateEditProperties* properties = ActiveProperties();
  // Without SaveTime the time is cut: 45000.75 becomes 45000. With it a midnight date takes the
  // remembered time, so 45000 with 0.75 saved becomes 45000.75. A date that brings its own time
  // keeps it.
  if (properties->Kind() == ckDate) {
    if (!properties->SaveTime())
      Value = std::trunc(Value);
    else if (DateEdTimeOf(Value) == 0)
      Value = DateEdWithTime(Value, FSavedTime);
  }
  SetInternalEditValue(VarFromDateTime(Value));
}

TDateTime TcxCustomDateEdit::CurrentDate() {
  // Text typed but not yet validated is newer than the stored value, so the drop-down opens on
  // what the user sees.
  if (Focused() && !IsEditValidated() && ModifiedAfterEnter()) {
    const Variant value = GetValueFromEditingText();
    return VarIsNull(value) ? NullDate : VarAsType(value, varDouble).AsDouble();
  }
  return Date();
}

void TcxCustomDateEdit::PrepareEditValue(const Variant& ADisplayValue, Variant& AEditValue, bool) {
  TcxCustomDateEditProperties* properties = ActiveProperties();
  AEditValue = properties->StringToDateValue(VarToStr(ADisplayValue));
  if (VarIsNull(AEditValue)) return;
  TDateTime date = VarAsType(AEditValue, varDouble).AsDouble();
  // FSavedTime replaces a time the text may hold. No typed time is lost in validation, because
  // ValidateDisplayValue has stored it in FSavedTime before this runs.
  if (date != NullDate && properties->Kind() == ckDate && properties->SaveTime()) date = DateEdWithTime(date, FSavedTime);
  AEditValue = VarFromDateTime(date);
}

Variant TcxCustomDateEdit::GetValueFromEditingText() {
  Variant value;
  PrepareEditValue(Variant(GetInnerEditText()), value, true);
  return value;
}

void TcxCustomDateEdit::StoreEditValue(const Variant& AValue, bool AFlag) {
  TcxCustomDateEditProperties* properties = ActiveProperties();
  if (properties->Kind() == ckDate && !ComponentState().Contains(csDestroying)) {
    // Cleared first, so that null, an unreadable text or a switched-off SaveTime leaves no old
    // time behind. It is updated before the inherited store, so whatever that sets off already
    // finds the time belonging to the new value.
    FSavedTime = 0;
    if (properties->SaveTime()) {
      if (VarIsStr(AValue)) {
        TDateTime date = NullDate;
        if (cxParseDateText(AValue.AsString(), DateEdUsesVariantConversion(), date) && date != NullDate)
          FSavedTime = DateEdTimeOf(date);
      } else if (VarIsNumeric(AValue) || cxVariantHoldsDateTime(AValue)) {
        const TDateTime date = VarAsType(AValue, varDouble).AsDouble();
        if (date != NullDate) FSavedTime = DateEdTimeOf(date);
      }
    }
  }
  inherited::StoreEditValue(AValue, AFlag);
}

void TcxCustomDateEdit::ApplyDisplayValuePreservingState(const Variant& AValue) {
  if (VarIsStr(AValue)) {
    inherited::ApplyDisplayValuePreservingState(AValue);
    return;
  }
  // The new value fires the change handlers, which may free the editor.
  TcxObjectLinkScope link(this);
  // Storing the value would otherwise disturb the editor's modified marks; they are put back
  // afterwards, provided the editor still exists.
  PushModifiedState();
  TFinally pop{[&] {
    if (link.Alive()) PopModifiedState();
  }};
  SetInternalEditValue(AValue);
}

void TcxCustomDateEdit::EnforceValueRange() {
  if (Date() == NullDate) return;
  // A clamp of text the user changed counts as the user's edit.
  FKeyboardAction = FModifiedAfterEnter;
  // The clamped date's change handlers may free the editor.
  TcxObjectLinkScope link(this);
  TFinally done{[&] {
    if (link.Alive()) FKeyboardAction = false;
  }};
  TcxCustomDateEditProperties* properties = ActiveProperties();
  // IsValueBoundUsed accepts two bounds only as a proper range, so a date can lie outside one of
  // them at most and a single correction is enough.
  if (properties->IsValueBoundUsed(false) && properties->MinDate() > Date())
    SetDate(properties->MinDate());
  else if (properties->IsValueBoundUsed(true) && properties->MaxDate() < Date())
    SetDate(properties->MaxDate());
}

bool TcxCustomDateEdit::IsSymbolAllowedAt(Char& ASymbol, int APosition) {
  TcxTimeEditItemInfo info;
  // Outside the time items the mask alone decides. Inside them the symbol is passed by reference,
  // so the check can adjust it as well as refuse it.
  if (!ActiveProperties()->GetTimeItemInfo(APosition, info)) return true;
  return CheckTimeItemSymbol(this, ASymbol, APosition, info);
}

void TcxCustomDateEdit::DateToEditText(TDateTime ADate, String& AText) {
  TcxCustomDateEditProperties* properties = ActiveProperties();
  // Only free text needs the round trip. A short format with a two-digit year writes 1901 as 01,
  // which may read back as 2001; the days differ and the long form is used. For NullDate the code
  // below yields the blank text.
  if (properties->InputKind() == ikStandard && ADate != NullDate) {
    Variant display;
    properties->PrepareDisplayValue(VarFromDateTime(ADate), display, true);
    TDateTime back = NullDate;
    cxParseDateText(VarToStr(display), DateEdUsesVariantConversion(), back);
    if (back == NullDate || std::trunc(back) != std::trunc(ADate)) {
      // The locale's short format loses the century or the era: write the
      // date in its long form so that it reads back as the same day.
      const TDateTime date = properties->IsTimeShown(true, ADate) ? ADate : std::trunc(ADate);
      cxDateValueToText(false, properties->Kind() == ckDateTime, true, AText, date);
      AText = Trim(AText);
      return;
    }
  }
  Variant display;
  properties->PrepareDisplayValue(VarFromDateTime(ADate), display, true);
  AText = VarToStr(display);
}

// ---- Drop-down

void TcxCustomDateEdit::CreateCalendar() {
  // Created once with the editor as owner and reused for later drop-downs; SetupPopupWindow
  // therefore has to load every setting afresh.
  FCalendar = GetCalendarClass().Create(this);
  FCalendar->SetEdit(this);
  if (PopupWindow()) FCalendar->SetParent(PopupWindow());
  FCalendar->SetOnHidePopup(TcxEditClosePopupEvent::Bind<&TcxCustomDateEdit::HidePopupForCalendar>(this));
  if (PopupControlsLookAndFeel()) FCalendar->LookAndFeel()->SetMasterLookAndFeel(PopupControlsLookAndFeel());
}

void TcxCustomDateEdit::ShowPopupWindow() {
  if (!FCalendar) CreateCalendar();
  // The calendar must be the popup control before the inherited code shows the window with that
  // control in it.
  ActiveProperties()->SetPopupControl(FCalendar);
  inherited::ShowPopupWindow();
}

void TcxCustomDateEdit::SetupPopupWindow() {
  // The popup's handlers (OnInitPopup) may free the editor.
  if (!CallUserCode({this}, [&] { inherited::SetupPopupWindow(); }) || !FCalendar) return;
  TcxCustomDateEditProperties* properties = ActiveProperties();
  FCalendar->HandleNeeded();
  FCalendar->SetColor(Style()->Color());
  FCalendar->SetFlat(!PopupControlsLookAndFeel() || PopupControlsLookAndFeel()->Kind() != lfStandard);
  FCalendar->SetCalendarButtons(properties->DateButtons());
  // Unhooked while the calendar is being filled, so that loading the dates is not taken for a
  // choice by the user and written back. The last line of the method hooks it up again.
  FCalendar->OnDateTimeChanged = TNotifyEvent();
  // Kept until the commit, where a date-only editor takes the time of day from it.
  FDateDropDown = CurrentDate();
  // A number no calendar day reaches (a damaged stored or bound value) has no
  // day to open on and no time of day to keep for the commit: as no date.
  if (!cxDateInSupportedRange(FDateDropDown)) FDateDropDown = NullDate;
  // Without a date the calendar opens on today at midnight, while FDateDropDown stays NullDate so
  // that no time is added on commit.
  const TDateTime start = FDateDropDown == NullDate ? cxDatePart(cxDateUtilsNow()) : FDateDropDown;
  if (properties->Kind() == ckDateTime && FCalendar->TimeEdit()) FCalendar->TimeEdit()->SetTime(DateEdTimeOf(start));
  FCalendar->SetFirstDate(cxDatePart(start));
  FCalendar->SetSelectDate(cxDatePart(start));
  FCalendar->Font()->Assign(StyledFont());
  FCalendar->Font()->SetColor(clBtnText);
  FCalendar->SetArrowsForYear(properties->ArrowsForYear());
  FCalendar->SetKind(properties->Kind());
  FCalendar->SetWeekNumbers(properties->WeekNumbers());
  FCalendar->SetYearsInMonthList(properties->YearsInMonthList());
  // The time editor follows the locale's date-time format.
  const TcxDateTimeFormatInfo& info = cxFormatControllerInstance()->DateTimeFormatInfo();
  // The finest item in the format decides: seconds, else minutes, else hours. A format with none
  // of them keeps hours, minutes and seconds.
  TcxTimeEditTimeFormat format = tfHourMinSec;
  if (info.DefinedItems[dtikSec])
    format = tfHourMinSec;
  else if (info.DefinedItems[dtikMin])
    format = tfHourMin;
  else if (info.DefinedItems[dtikHour])
    format = tfHour;
  FCalendar->SetTimeFormat(format);
  // Without an hour item the clock shows twelve hours.
  bool use24 = false;
  // Only the first hour item is looked at; its data begins with 24 in a 24-hour format.
  for (const TcxDateTimeFormatItem& item : info.Items)
    if (item.Kind == dtikHour) {
      use24 = item.Data.rfind(L"24", 0) == 0;
      break;
    }
  FCalendar->SetUse24HourFormat(use24);
  // Measured last, because the font, kind, week numbers and time format set above can all affect
  // the size.
  const TSize size = FCalendar->CalculateSize();
  FCalendar->SetBounds(FCalendar->Left(), FCalendar->Top(), size.cx, size.cy);
  FCalendar->OnDateTimeChanged = TNotifyEvent::Bind<&TcxCustomDateEdit::HandleCalendarDateTimeChanged>(this);
}

void TcxCustomDateEdit::PreparePopupWindow() {
  if (!CallUserCode({this}, [&] { inherited::PreparePopupWindow(); })) return;
  if (FCalendar && EditViewInfo()) FCalendar->LookAndFeel()->SetSkinPainter(EditViewInfo()->Painter);
}

void TcxCustomDateEdit::HandlePopupShowed(TObject* Sender) {
  // OnPopup and OnCloseUp may free the editor.
  if (!CallUserCode({this}, [&] { inherited::HandlePopupShowed(Sender); }) || !FCalendar) return;
  FCalendar->CalculateLayout();
  // The popup can open right under a resting mouse, which sends no move message, so the hot region
  // is set from the cursor here. Without a window handle -1, -1 stands for a point outside.
  const TPoint p = FCalendar->HandleAllocated() ? FCalendar->ScreenToClient(Mouse->CursorPos()) : TPoint{-1, -1};
  FCalendar->UpdateHotTrackRegion(p.X, p.Y);
}

void TcxCustomDateEdit::HandlePopupClosed(TObject* Sender) {
  if (!CallUserCode({this}, [&] { inherited::HandlePopupClosed(Sender); })) return;
  if (FCalendar) FCalendar->UpdateHotTrackRegion(-1, -1);
}

// Takes over the day picked in the calendar: the value gets its time of day, the result is
// compared with the present one, and only a real change is stored and marked as the user's edit.
void TcxCustomDateEdit::HandleCalendarDateTimeChanged(TObject*) {
  FCloseUpReason = crEnter;
  TcxCustomDateEditProperties* properties = ActiveProperties();
  TDateTime value = FCalendar->SelectDate();
  if (value != NullDate) {
    if (properties->Kind() == ckDateTime) {
      const TDateTime time = FCalendar->TimeEdit() ? DateEdTimeOf(FCalendar->TimeEdit()->Time()) : 0;
      value = DateEdWithTime(value, time);
    } else if (properties->SaveTime() && FDateDropDown != NullDate) {
      // A date-only calendar knows no time, so the one of the opening date is carried over: opened
      // on 45000.75, picking day 45010 stores 45010.75.
      value = DateEdWithTime(value, DateEdTimeOf(FDateDropDown));
    }
  }
  String text;
  DateToEditText(value, text);
  // The text is compared too, since the user may have typed something not yet validated that the
  // choice has to replace.
  if (Date() == value && GetInnerEditText() == text) return;
  // The editing, change and value handlers may free the editor.
  bool editing = false;
  // DoEditing asks whether the edit is allowed. A refusal ends here, before value, text or
  // modified mark has been touched.
  if (!CallUserCode({this}, [&] { editing = DoEditing(); }) || !editing) return;
  TAliveScope alive{this};
  // Value and text change one after the other; the lock keeps change events from being raised
  // between the two, when they do not match yet.
  LockChangeEvents(true);
  TFinally unlock{[&] {
    if (alive) LockChangeEvents(false);
  }};
  SetDate(value);
  if (!alive) return;
  SetModifiedAfterEnter(true);
  // Written after the value, because DateToEditText may have chosen the long form, which has to
  // replace the text SetDate displayed.
  PutInnerText(text);
  if (!alive) return;
  SelectAll();
}

BEGIN_CLASS(TcxCustomDateEdit, TcxCustomPopupEdit, (ConstructWith<TcxCustomDateEdit, TComponent>))
  b.template Constructor<TComponent*, bool>();
  b.DeclareProp(L"Properties", &TcxCustomDateEdit::Properties, &TcxCustomDateEdit::SetProperties);
  // Date is only another view of EditValue, which is published and stored; writing both would
  // store the same date twice.
  b.DeclareProp(L"Date", &TcxCustomDateEdit::Date, &TcxCustomDateEdit::SetDate).Stored = [](TObject*) { return false; };
END_CLASS

BEGIN_CLASS(TcxDateEdit, TcxCustomDateEdit, (ConstructWith<TcxDateEdit, TComponent>))
  b.template Constructor<TComponent*, bool>();
  DefaultValue(b.Publish(L"BeepOnEnter"), true);
  b.Publish({L"AutoSize", L"ParentColor"});
  PublishControl(b, {L"Anchors", L"Constraints", L"Date", L"EditValue", L"DragCursor", L"DragKind", L"DragMode",
                     L"Enabled", L"ImeMode", L"ImeName", L"ParentFont", L"ParentShowHint", L"PopupMenu",
                     L"Properties", L"ShowHint", L"Style", L"StyleDisabled", L"StyleFocused", L"StyleHot",
                     L"TabOrder", L"TabStop", L"TextHint", L"Visible", L"OnClick", L"OnContextPopup", L"OnDblClick",
                     L"OnDragDrop", L"OnDragOver", L"OnEditing", L"OnEndDock", L"OnEndDrag", L"OnEnter", L"OnExit",
                     L"OnKeyDown", L"OnKeyPress", L"OnKeyUp", L"OnMouseDown", L"OnMouseEnter", L"OnMouseLeave",
                     L"OnMouseMove", L"OnMouseUp", L"OnStartDock", L"OnStartDrag"});
END_CLASS

// ---------------------------------------------------------------------------
// Filter helper and module
// ---------------------------------------------------------------------------

TcxCustomFilterEditHelperClass TcxFilterDateEditHelper::Instance() {
  // One shared object, so that finalization unregisters the same pointer that initialization
  // registered.
  static const TcxFilterDateEditHelper instance;
  return &instance;
}

TcxCustomEditClass TcxFilterDateEditHelper::GetFilterEditClass() const { return TcxCustomEditClass::Of<TcxDateEdit>(); }

TcxCustomEditPropertiesClass TcxFilterDateEditHelper::GetFilterEditPropertiesClass() const {
  return TcxCustomEditPropertiesClass::Of<TcxDateEditProperties>();
}

TcxFilterControlOperators TcxFilterDateEditHelper::GetSupportedFilterOperators(TcxCustomEditProperties*,
                                                                               TcxValueTypeClass,
                                                                               bool AExtendedSet) const {
  TcxFilterControlOperators result{fcoEqual, fcoNotEqual, fcoLess, fcoLessEqual, fcoGreater, fcoGreaterEqual,
                                   fcoBlanks, fcoNonBlanks};
  // The loop takes in every operator declared from fcoBetween to fcoInFuture, so an operator
  // inserted between them in the enumeration becomes available here too.
  if (AExtendedSet)
    for (int op = fcoBetween; op <= fcoInFuture; ++op) result.Include(TcxFilterControlOperator(op));
  return result;
}

void TcxFilterDateEditHelper::InitializeProperties(TcxCustomEditProperties* AProperties,
                                                   TcxCustomEditProperties* AEditProperties, bool AHasButtons) const {
  // The base class initializes the filter editor first; the settings below come afterwards so that
  // they prevail.
  TcxFilterMaskEditHelper::InitializeProperties(AProperties, AEditProperties, AHasButtons);
  auto* properties = dynamic_cast<TcxCustomDateEditProperties*>(AProperties);
  if (!properties) return;
  properties->SetDateButtons(TDateButtons{btnClear, btnToday});
  // Unreadable filter text becomes no date and does not hold the user in the field with an error.
  properties->SetDateOnError(deNull);
  properties->SetInputKind(ikRegExpr);
  properties->SetSaveTime(true);
}

namespace {
int& DateEditInitCount() {
  static int count = 0;
  return count;
}
}  // namespace

void cxDateEditInitialize() {
  // Several users may call this; only the first call registers, and the others are just counted.
  if (DateEditInitCount()++ > 0) return;
  RegisterClass(TcxDateEdit::StaticClass());
  cxEditPropertiesRegistry()->Register(TcxDateEditProperties::StaticClass(),
                                       cxLookUpResourceString(&scxSEditRepositoryDateItem));
  cxFilterEditsControllerInstance()->Register(TcxDateEditProperties::StaticClass(), TcxFilterDateEditHelper::Instance());
}

void cxDateEditFinalize() {
  // A call without a matching initialization is ignored and the count does not go below zero; only
  // the last user's call unregisters.
  if (DateEditInitCount() == 0 || --DateEditInitCount() > 0) return;
  UnRegisterClass(TcxDateEdit::StaticClass());
  // The registries are asked for only if they still exist, since fetching an instance during
  // shutdown could create it anew.
  if (cxFilterEditsControllerExists())
    cxFilterEditsControllerInstance()->Unregister(TcxDateEditProperties::StaticClass(),
                                                  TcxFilterDateEditHelper::Instance());
  if (cxEditPropertiesRegistryExists()) cxEditPropertiesRegistry()->Unregister(TcxDateEditProperties::StaticClass());
}
