/*
 * Edits a time of day as masked text. The properties derive the mask and the display format from
 * the same two settings, the time format and the 12- or 24-hour choice, and the caret position
 * decides which item a key or a spin step affects. Stepping reads the text as seconds since
 * midnight, while the edit value is a date and time whose day StoreEditValue saved and typing
 * leaves alone. The 12-hour masks are shared by all editors and rebuilt by a listener when the
 * format settings change. cxTimeEditInitialize must run first, as it creates that listener and
 * registers the editor.
 */
#include "editors/family/cxTimeEdit.h"

#include "editors/core/cxDateUtils.h"
#include "editors/core/cxEditConsts.h"
#include "editors/core/cxEditRepositoryItems.h"
#include "editors/family/cxCalendar.h"
#include "foundation/cxGraphicsCanvas.h"
#include "platform/core/SysUtils.h"

#include <cmath>
#include <cwctype>
#include <optional>

namespace {

// The row is the numeric value of the time format, the column 0 for 12-hour and 1 for 24-hour, so
// reordering the enum breaks the lookup. Minutes are nn. Each format must put its digits in the
// same places as the mask at the same index in TimeEdMask.
const wchar_t* const kTimeEdDisplayFormats[3][2] = {
    {L"hh:nn:ss ampm", L"hh:nn:ss"}, {L"hh:nn ampm", L"hh:nn"}, {L"hh ampm", L"hh"}};

// The edit masks; the 12-hour ones are rebuilt from the locale's designators.
String& TimeEdMask(int AFormat, bool A24Hour) {
  // The first column holds start values that BuildTimeEditMasks overwrites through the returned
  // reference. In the mask syntax the 1 keeps the literals in the text and the final 0 makes the
  // zero the blank character.
  static String masks[3][2] = {
      {L"00:00:00 LL;1;0", L"00:00:00;1;0"}, {L"00:00 LL;1;0", L"00:00;1;0"}, {L"00 LL;1;0", L"00;1;0"}};
  return masks[AFormat][A24Hour ? 1 : 0];
}

// Removes trailing spaces only. A locale with an empty designator would otherwise leave the space
// of the 12-hour format at the end. Leading characters stay, because the items are found by fixed
// position.
String TimeEdTrimRight(const String& AText) {
  String s = AText;
  while (!s.empty() && s.back() == L' ') s.pop_back();
  return s;
}

TcxTimeEditFormatListener*& TimeEdListener() {
  static TcxTimeEditFormatListener* listener = nullptr;
  return listener;
}

// The seconds one step of each item is worth: hour, minute, second, suffix.
double& TimeEdItemSeconds(int AKind) {
  // An increment is multiplied by the entry of the item at the caret: 5 on the minutes gives 5 *
  // 60 = 300 seconds.
  static double seconds[4] = {3600, 60, 1, 43200};
  return seconds[AKind];
}

}  // namespace

// Returns a copy, so rebuilding the masks doesn't change one already handed out. Properties have
// to ask again, which HandleFormatChanged does.
String cxTimeEditMask(TcxTimeEditTimeFormat AFormat, bool A24Hour) { return TimeEdMask(int(AFormat), A24Hour); }

void BuildTimeEditMasks() {
  // 1.5 is noon of a day, so the text ends in the PM designator. Its first eight characters are
  // the digits and separators, and whatever follows belongs to the designator.
  const String s = FormatDateTime(L"hh:mm:ss AMPM", 1.5);
  String suffix;
  // Each designator character becomes an optional any-character place and spaces stay. With PM the
  // suffix is a space and cc, giving 00:00:00 cc;1;0. With no designator it trims to nothing and
  // the mask is digits only.
  for (size_t i = 8; i < s.size(); ++i) suffix += s[i] == L' ' ? L' ' : L'c';
  suffix = TimeEdTrimRight(suffix);
  const wchar_t* const heads[3] = {L"00:00:00", L"00:00", L"00"};
  for (int i = 0; i < 3; ++i) TimeEdMask(i, false) = String(heads[i]) + suffix + L";1;0";
}

TcxTimeEditFormatListener::TcxTimeEditFormatListener() : TcxInterfacedPersistent(nullptr) {
  // Registering covers later changes of the format settings. The build that follows covers the
  // settings already in force.
  cxFormatControllerInstance()->AddListener(this);
  BuildTimeEditMasks();
}

// Without this the controller would keep a pointer to a freed listener and call it at the next
// format change.
TcxTimeEditFormatListener::~TcxTimeEditFormatListener() { cxFormatControllerInstance()->RemoveListener(this); }

void TcxTimeEditFormatListener::FormatChanged() { BuildTimeEditMasks(); }

// ---------------------------------------------------------------------------
// Properties
// ---------------------------------------------------------------------------

void TcxCustomTimeEditProperties::AfterConstruction() {
  inherited::AfterConstruction();
  // Holds back change notices while the settings are half made. The fields are written directly
  // and not through their setters, which would apply a mask each time.
  BeginUpdate();
  FTimeFormat = tfHourMinSec;
  SetValueType(vtFloat);
  FAutoCorrectHours = true;
  FUse24HourFormat = true;
  FUseTimeFormatWhenUnfocused = true;
  // Reads FTimeFormat and FUse24HourFormat, so both must be set before this line.
  ApplyTimeEditMask();
  SetIgnoreMaskBlank(true);
  SetIncrement(1.0);
  // The bounds are in seconds, the unit of the editor's Value: 86399 is 24 * 3600 - 1, which is
  // 23:59:59.
  SetMinMaxValues(0, 86399);
  SetAlwaysShowBlanksAndLiterals(true);
  EndUpdate(false);
}

void TcxCustomTimeEditProperties::Assign(TPersistent* Source) {
  if (Source == this) return;  // what it would copy is what its clearing loses
  auto* source = dynamic_cast<TcxCustomTimeEditProperties*>(Source);
  BeginUpdate();
  inherited::Assign(Source);
  // A source of another class gives only what the inherited method can copy. The format settings
  // go through their setters so that a difference also brings in the matching mask.
  if (source) {
    FAutoCorrectHours = source->FAutoCorrectHours;
    SetShowDate(source->FShowDate);
    SetTimeFormat(source->FTimeFormat);
    SetUse24HourFormat(source->FUse24HourFormat);
    SetUseTimeFormatWhenUnfocused(source->FUseTimeFormatWhenUnfocused);
  }
  EndUpdate();
}

// Gathers what CheckTimeItemSymbol needs to judge a typed character: the item under the position,
// where it starts, its length and the clock in use. Positions are 1-based.
void TcxCustomTimeEditProperties::GetTimeItemInfo(int APos, TcxTimeEditItemInfo& AInfo) {
  AInfo.Kind = GetTimePartAt(APos);
  AInfo.ItemZoneStart = GetTimeItemStart(AInfo.Kind);
  AInfo.ItemZoneLength = GetTimeItemLength(AInfo.Kind);
  AInfo.TimeSuffixKind = GetTimeSuffixKind();
  AInfo.Use24HourFormat = FUse24HourFormat;
}

int TcxCustomTimeEditProperties::GetTimeItemStart(int AKind) {
  // Hours, minutes and seconds start at 1, 4 and 7. The designator follows the digits and one
  // space, so it starts at 10, 7 or 4 as the format loses its seconds and then its minutes.
  return AKind == 3 ? 10 - 3 * int(FTimeFormat) : 3 * AKind + 1;
}

int TcxCustomTimeEditProperties::GetTimePartAt(int APos) {
  // A caret behind the last character is pulled back onto it, so it still belongs to the last
  // item.
  if (MaxLength() > 0 && MaxLength() < APos) APos = MaxLength();
  // The digits take 8, 5 or 2 places. Everything behind them, the space included, counts as the
  // designator.
  if (!FUse24HourFormat && APos > 8 - 3 * int(FTimeFormat)) return 3;
  const String format = UpperCase(String(kTimeEdDisplayFormats[int(FTimeFormat)][1]));
  // Past the end of the format (the caret behind the last character) the
  // seconds are stepped; never read beyond the format string.
  auto kindOf = [&](int APosition) -> int {
    if (APosition < 1 || APosition > int(format.size())) return -1;
    switch (format[APosition - 1]) {
      case L'H': return 0;
      case L'N': return 1;
      case L'S': return 2;
      default: return -1;
    }
  };
  int kind = kindOf(APos);
  // On a separator the item to its right is taken: position 3 of HH:NN:SS is a colon, position 4
  // is N, so the minutes are meant.
  if (kind < 0) kind = kindOf(APos + 1);
  return kind < 0 ? 2 : kind;
}

void TcxCustomTimeEditProperties::ApplyTimeEditMask() { SetEditMask(cxTimeEditMask(FTimeFormat, FUse24HourFormat)); }

String TcxCustomTimeEditProperties::TimeDisplayFormat() const {
  return kTimeEdDisplayFormats[int(FTimeFormat)][FUse24HourFormat ? 1 : 0];
}

String TcxCustomTimeEditProperties::FormatTime(TDateTime ATime) const {
  return TimeEdTrimRight(FormatDateTime(TimeDisplayFormat(), ATime));
}

void TcxCustomTimeEditProperties::HandleFormatChanged() {
  // The mask is applied before the inherited handling, so whatever that refreshes already uses the
  // new designators. The update pair joins both into one change.
  BeginUpdate();
  ApplyTimeEditMask();
  inherited::HandleFormatChanged();
  EndUpdate();
}

bool TcxCustomTimeEditProperties::IsDisplayValueValid(Variant& ADisplayValue, bool) {
  try {
    // On success the text is rewritten in the display format: 7:05 becomes 07:05:00 in the default
    // one, and a date in the text is dropped. On failure the exception comes before the
    // assignment, so ADisplayValue stays as it was.
    ADisplayValue = Variant(FormatTime(StrToDateTime(ADisplayValue.AsString())));
    return true;
  } catch (const Exception&) {
    return false;
  }
}

bool TcxCustomTimeEditProperties::IsEditValueValid(Variant& AEditValue, bool AEditFocused) {
  if (VarIsStr(AEditValue)) {
    // Works on a copy because IsDisplayValueValid rewrites its argument, and a test must not alter
    // the caller's edit value.
    Variant v = AEditValue;
    return IsDisplayValueValid(v, AEditFocused);
  }
  // Nothing entered is valid, and a number passes whatever its size. Its whole part is a day and
  // its fraction the time.
  return VarIsNull(AEditValue) || VarIsEmpty(AEditValue) || VarIsType(AEditValue, varDate) ||
         VarIsNumeric(AEditValue);
}

void TcxCustomTimeEditProperties::PrepareDisplayValue(const Variant& AEditValue, Variant& ADisplayValue,
                                                      bool AEditFocused) {
  if (VarIsNull(AEditValue) || VarIsEmpty(AEditValue)) {
    // While focused an empty value shows as midnight, since the mask needs digits to edit.
    // Unfocused it shows nothing, so an empty field can be told from 00:00:00.
    ADisplayValue = Variant(AEditFocused ? FormatTime(0) : String());
    return;
  }
  // Raised outside the try block on purpose of control flow: a value of an unusable type reaches
  // the caller as an error, while a bad text or number is handled below.
  if (!VarIsType(AEditValue, varDate) && !VarIsNumeric(AEditValue) && !VarIsStr(AEditValue))
    throw EConvertError(cxLookUpResourceString(&cxSEditTimeConvertError));
  try {
    const TDateTime value =
        VarIsStr(AEditValue) ? StrToDateTime(AEditValue.AsString()) : VarAsType(AEditValue, varDouble).AsDouble();
    String text;
    // A focused text must fit the mask, so it never carries a date. Unfocused with ShowDate on,
    // 2.5 shows its day as well, but 0.5 has a whole part of zero and shows the time alone.
    if (AEditFocused)
      text = FormatDateTime(TimeDisplayFormat(), value);
    else if (FShowDate && std::trunc(value) != 0)
      text = FormatDateTime(L"c", value);
    else if (FUseTimeFormatWhenUnfocused)
      text = FormatDateTime(TimeDisplayFormat(), value);
    else
      text = FormatDateTime(FormatSettings().LongTimeFormat, value);
    ADisplayValue = Variant(TimeEdTrimRight(text));
  } catch (const Exception&) {
    // A value that is no time is never shown as one (the current time would
    // pass for data): a text stays as it is, anything else shows nothing.
    ADisplayValue = Variant(VarIsStr(AEditValue) ? AEditValue.AsString() : String());
  }
}

void TcxCustomTimeEditProperties::ValidateDisplayValue(Variant& ADisplayValue, String& AErrorText, TObject* AEdit,
                                                       bool& AError) {
  // A message the caller has already supplied is kept. Only an empty one is replaced by the
  // standard text.
  if (AErrorText.empty()) AErrorText = cxLookUpResourceString(&cxSEditTimeConvertError);
  bool changed = false;
  // The text isn't parsed here, so the handlers decide about the error. PrepareEditValue later
  // reads a text that is no time as midnight.
  RunValidateHandlers(ADisplayValue, AErrorText, changed, AEdit, AError);
}

TcxDataEditValueSource TcxCustomTimeEditProperties::GetEditValueSource(bool AEditFocused) {
  return UsesDataDisplayFormat(AEditFocused) ? evsText : evsValue;
}

void TcxCustomTimeEditProperties::GetFallbackDisplayValue(Variant& AValue) { AValue = Variant(FormatTime(0)); }

TcxCustomEditClass TcxCustomTimeEditProperties::GetContainerClass() const {
  return TcxCustomEditClass::Of<TcxTimeEdit>();
}

namespace {
TcxMaskEditCustomMode* TimeEdMakeMode(TcxCustomMaskEdit* AEdit, TcxCustomMaskEditProperties* AProperties) {
  return Make<TcxTimeEditMaskMode>(AEdit, AProperties);
}
}  // namespace

// The mask kind is ignored: a time editor always gets the time mask mode, whose blanks are zeros.
TcxMaskEditModeClass TcxCustomTimeEditProperties::SelectModeClassForKind(TcxEditMaskKind) { return &TimeEdMakeMode; }

void TcxCustomTimeEditProperties::SetShowDate(bool Value) {
  if (FShowDate == Value) return;
  FShowDate = Value;
  // No new mask is needed, because the date appears only in the unfocused text.
  Changed();
}

void TcxCustomTimeEditProperties::SetTimeFormat(TcxTimeEditTimeFormat Value) {
  if (FTimeFormat == Value) return;
  FTimeFormat = Value;
  // The new mask reaches the editor at once, whose handlers may free it with
  // these properties.
  TAliveScope alive{this};
  // Reads the field just set, so the assignment has to come first.
  ApplyTimeEditMask();
  if (alive) Changed();
}

void TcxCustomTimeEditProperties::SetUse24HourFormat(bool Value) {
  if (FUse24HourFormat == Value) return;
  FUse24HourFormat = Value;
  // Guards against the same early destruction as in SetTimeFormat: after the mask is applied, this
  // object may be touched only if the scope still holds.
  TAliveScope alive{this};
  ApplyTimeEditMask();
  if (alive) Changed();
}

void TcxCustomTimeEditProperties::SetUseTimeFormatWhenUnfocused(bool Value) {
  if (FUseTimeFormatWhenUnfocused == Value) return;
  FUseTimeFormatWhenUnfocused = Value;
  Changed();
}

Char TcxTimeEditMaskMode::GetBlankCharAt(int APosition) {
  auto* properties = dynamic_cast<TcxCustomTimeEditProperties*>(ModeProperties());
  // Digit places fall back to 0 when cleared, so a deleted digit leaves a readable time. Places of
  // the designator, and the space before it, have no blank character.
  if (properties && properties->GetTimePartAt(APosition) == 3) return 0;
  return L'0';
}

// ---------------------------------------------------------------------------
// Editor
// ---------------------------------------------------------------------------

TcxCustomEditPropertiesClass TcxCustomTimeEdit::GetPropertiesClass() const {
  return TcxCustomEditPropertiesClass::Of<TcxTimeEditProperties>();
}
// The inner edit shows the zeros the mask treats as blanks.
void TcxCustomTimeEdit::ReadWindowText(String& AText) { AText = GetInnerEditText(); }

void TcxCustomTimeEdit::InitializeEdit() {
  inherited::InitializeEdit();
  // The window text is the time; a caption assigned to the control is not.
  TControlStyle style = ControlStyle();
  style.Exclude(csSetCaption);
  SetControlStyle(style);
}

void TcxCustomTimeEdit::HandlePropertiesChanged(TObject* Sender) {
  // A new format shows at once, and the caret stays out of the reshaped items.
  // The text shown anew fires the change handlers, which may free the editor.
  TcxObjectLinkScope link(this);
  TcxCustomTimeEditProperties* properties = ActiveProperties();
  const TcxTimeEditTimeFormat format = properties->TimeFormat();
  const bool use24Hour = properties->Use24HourFormat();
  // The mask would reshape the text the user typed character by character
  // (23:30:56 would read 23:30:56 00 in 12-hour mode, and midnight): the
  // typed time is read with the rules of the format it was typed in, and
  // shown again in the new one.
  std::optional<Int64> typed;
  // The typed text is worth saving only when the format really changed under an edit in progress.
  // Otherwise the edit value is current and the text can be made from it again.
  if (FTextFormatKnown && (FTextTimeFormat != format || FTextUse24HourFormat != use24Hour) && Focused() &&
      ModifiedAfterEnter() && HandleAllocated()) {
    try {
      typed = SecondsOfText(GetInnerEditText(), FTextTimeFormat, FTextUse24HourFormat);
    } catch (const EConvertError&) {
      // No time to keep: the mask reshapes the text as it stands.
    }
  }
  // Stored before any text is changed below. Handlers that text sets off can come back into this
  // method, and must then find the new format already recorded.
  FTextFormatKnown = true;
  FTextTimeFormat = format;
  FTextUse24HourFormat = use24Hour;
  // Unfocused, the text is simply made again from the edit value. Focused, that would throw away
  // what the user typed.
  if (!Focused()) DataBinding()->UpdateDisplayValue();
  if (!link.Alive()) return;
  if (HandleAllocated()) SetSelection(static_cast<int>(GetInnerEditText().size()), 0);
  inherited::HandlePropertiesChanged(Sender);
  // From here on only a saved edit is put back, after the inherited call has brought in the new
  // mask.
  if (!link.Alive() || !typed) return;
  String text;
  // For example, 23:30:56 was saved as 82800 + 1800 + 56 = 84656 seconds and now becomes 11:30:56
  // PM, with the locale's designator.
  ValueToDisplayText(Variant(*typed), text);
  // Still the user's edit, as a spin step is.
  const bool keyboardAction = KeyboardAction();
  SetKeyboardAction(true);
  ApplyDisplayValue(Variant(text));
  if (!link.Alive()) return;
  SetKeyboardAction(keyboardAction);
  // Keeps the edit marked as the user's, so a second format change before leaving the editor saves
  // the typed time again.
  SetModifiedAfterEnter(true);
  SetSelection(static_cast<int>(GetInnerEditText().size()), 0);
}

void TcxCustomTimeEdit::ApplyTextAsDisplayValue() {
  // With ShowDate on the shown text can hold a date, for which the time mask has no places, so the
  // step is left out.
  if (!ActiveProperties()->ShowDate()) inherited::ApplyTextAsDisplayValue();
}

void TcxCustomTimeEdit::ApplyDisplayValue(const Variant& AValue) {
  // The 12-hour mask has no blank for the designator: an empty text goes in
  // as it is, not filled out by the mask.
  if (!ActiveProperties()->Use24HourFormat() && VarToStr(AValue).empty())
    TcxCustomTextEdit::ApplyDisplayValue(AValue);
  else
    inherited::ApplyDisplayValue(AValue);
}

TcxCustomEditPropertiesClass TcxTimeEdit::GetPropertiesClass() const {
  return TcxCustomEditPropertiesClass::Of<TcxTimeEditProperties>();
}

TTime TcxCustomTimeEdit::Time() {
  TDateTime value;
  // While focused the typed text is newer than the edit value, so it is read instead. An
  // unreadable one gives midnight.
  if (Focused()) {
    Variant ev;
    PrepareEditValue(Variant(GetInnerEditText()), ev, true);
    value = VarAsType(ev, varDouble).AsDouble();
  } else {
    const Variant ev = EditValue();
    if (VarIsStr(ev))
      value = StrToDateTime(ev.AsString());
    else if (VarIsNull(ev) || VarIsEmpty(ev))
      value = 0;
    else
      value = VarAsType(ev, varDouble).AsDouble();
  }
  // In a negative date-time the fraction still counts forward from midnight: -1.25 is 6:00, not
  // 18:00. Dropping the sign before taking the fraction gives 0.25 as wanted.
  value = std::fabs(value);
  return value - std::trunc(value);
}

void TcxCustomTimeEdit::SetTime(TTime Value) {
  // A time that is no number has no time of day: the edit value would be no
  // number either, and bound data would take it.
  if (!std::isfinite(Value)) throw EConvertError(cxLookUpResourceString(&cxSEditTimeConvertError));
  const double a = std::fabs(Value);
  // Whole days in Value are dropped and the saved day is put in their place: 1.75 sets 18:00 on
  // the day the edit value already had.
  SetInternalEditValue(VarFromDateTime(WithSavedDate(a - std::trunc(a))));
}

double TcxCustomTimeEdit::GetStepValue(TcxSpinEditButton AButton) {
  TcxCustomTimeEditProperties* properties = ActiveProperties();
  const double g = properties->GetIncrement(AButton);
  // SelStart counts from 0 and the item lookup from 1.
  const int kind = properties->GetTimePartAt(SelStart() + 1);
  if (kind != 3) return g * TimeEdItemSeconds(kind);
  // On the designator a step swaps the halves of the day, whichever button is used and whatever
  // the increment. 2 PM is 50400 and goes to 7200, while 11:59:59 AM is 43199 and goes to 86399,
  // so the result stays within the bounds.
  const bool pm = Value().AsDouble() >= 43200;
  if (AButton == sebForward || AButton == sebFastForward) return pm ? -43200 : 43200;
  return pm ? -43200 : 43200;
}

Int64 TcxCustomTimeEdit::SecondsOfText(const String& AText, TcxTimeEditTimeFormat AFormat, bool A24Hour) {
  // A text not yet written (the editor being set up) reads as midnight.
  auto number = [&](int APos) {
    // Items are read from fixed places, two characters each. A text that holds something other
    // than digits there makes StrToInt raise EConvertError, which HandlePropertiesChanged catches.
    const String item = APos <= int(AText.size()) ? Trim(AText.substr(APos - 1, 2)) : String();
    return item.empty() ? 0 : StrToInt(item);
  };
  int h = number(1);
  // On a 12-hour clock 12 stands for zero: 12 AM gives 0, and 12 PM gives 0 plus the 43200 added
  // below, which is noon.
  if (!A24Hour) h %= 12;
  Int64 seconds = Int64(h) * 3600;
  if (AFormat != tfHour) seconds += 60 * number(4);
  if (AFormat == tfHourMinSec) seconds += number(7);
  if (!A24Hour) {
    const String pm = FormatSettings().TimePMString;
    const String trimmed = TimeEdTrimRight(AText);
    // The designator must stand at the very end and match in case. Without such a match the time
    // counts as morning.
    if (!pm.empty() && trimmed.size() >= pm.size() && trimmed.compare(trimmed.size() - pm.size(), pm.size(), pm) == 0)
      seconds += 43200;
  }
  return seconds;
}

Variant TcxCustomTimeEdit::Value() {
  TcxCustomTimeEditProperties* properties = ActiveProperties();
  // Taken from the text in the editor and not from the edit value, so a step starts from what the
  // user sees.
  return Variant(SecondsOfText(GetInnerEditText(), properties->TimeFormat(), properties->Use24HourFormat()));
}

void TcxCustomTimeEdit::ValueToDisplayText(const Variant& AValue, String& AText) {
  Variant display;
  // Turns seconds into a fraction of a day: 45296 becomes the time 12:34:56. Focus decides between
  // the editing format and the unfocused one.
  ActiveProperties()->PrepareDisplayValue(VarFromDateTime(AValue.AsDouble() * 1000 / 86400000), display,
                                          InternalFocused());
  AText = display.AsString();
}

void TcxCustomTimeEdit::SetValue(const Variant& Value) {
  if (!VarIsNumeric(Value)) return;
  // Passed over as the spin editor passes over a value it cannot take.
  const double seconds = VarAsType(Value, varDouble).AsDouble();
  if (!std::isfinite(seconds)) return;
  // SetTime drops whole days, so 90000 seconds, one day and an hour, sets 01:00.
  SetTime(seconds * 1000 / 86400000);
}

bool TcxCustomTimeEdit::Increment(TcxSpinEditButton AButton) {
  if (!HandleAllocated()) return false;
  TcxCustomTimeEditProperties* properties = ActiveProperties();
  // The item is determined before the step, because writing the new text can move the caret to
  // another one.
  const int kind = properties->GetTimePartAt(SelStart() + 1);
  int selStart, selLength;
  if (kind == 3) {
    const String text = GetInnerEditText();
    // Starts at the first place after the digits, 9 in the full format, and skips the spaces. The
    // designator found there is selected again after the step.
    int p = 9 - 3 * int(properties->TimeFormat());
    while (p <= int(text.size()) && text[p - 1] == L' ') ++p;
    selStart = p - 1;
    // The designator the step produces: AM from the afternoon, PM from the morning.
    double hours = Time() * 24;
    selLength = int((hours >= 12 ? FormatSettings().TimeAMString : FormatSettings().TimePMString).size());
  } else {
    const int s = SelStart();
    // Selects the last digit of the stepped item: in hh:nn:ss these are offsets 1, 4 and 7. The
    // caret thus stays in the item and repeated steps keep changing it. Offset 2, a colon, belongs
    // to the minutes, as in GetTimePartAt.
    selStart = s < 2 ? 1 : s <= 4 ? 4 : 7;
    selLength = 1;
  }
  // The step runs the editing and change handlers, which may free the editor.
  TObjectWatch alive(this);
  const bool result = inherited::Increment(AButton);
  if (alive) SetSelection(selStart, selLength);
  return result;
}

void TcxCustomTimeEdit::PrepareEditValue(const Variant& ADisplayValue, Variant& AEditValue, bool) {
  TcxCustomTimeEditProperties* properties = ActiveProperties();
  const String display = VarIsNull(ADisplayValue) ? String() : ADisplayValue.AsString();
  // The length of the digit part: 8, 5 or 2 characters.
  const int head = 8 - 3 * int(properties->TimeFormat());
  String s = properties->Use24HourFormat() ? display : display.substr(0, std::min<size_t>(head, display.size()));
  // An hour alone is completed with minutes, so 07 is parsed as 07:00.
  if (s.size() == 2) s += L":00";
  if (!properties->Use24HourFormat()) {
    const String rest = display.size() > size_t(head) ? display.substr(head) : String();
    const String am = FormatSettings().TimeAMString;
    // The designator is added again after exactly one space, whatever spacing or leftovers the
    // text had behind the digits.
    s += L" " + (rest.find(am) != String::npos && !am.empty() ? am : FormatSettings().TimePMString);
  }
  TDateTime t = 0;
  // Blank or unreadable text becomes midnight and no error is raised.
  if (Trim(s).empty() || !TryStrToTime(s, t)) t = 0;
  // Typing changes the time and not the day: with a saved day of 45000, 15:00 gives 45000.625.
  AEditValue = VarFromDateTime(WithSavedDate(t));
}

Variant TcxCustomTimeEdit::GetValueFromEditingText() {
  Variant v;
  // Returns the date-time form, so the base code that asks for the edited value gets the same
  // thing that would be posted, not the seconds of Value.
  PrepareEditValue(Variant(GetInnerEditText()), v, true);
  return v;
}

void TcxCustomTimeEdit::StoreEditValue(const Variant& AValue, bool AFlag) {
  // A copy, because the validity test takes its argument by reference while the original is still
  // to be stored.
  Variant v = AValue;
  // A value without a usable day resets the saved one, or the next typed time would land on the
  // day of an earlier value.
  if (VarIsNull(v) || VarIsEmpty(v) || (AFlag && !ActiveProperties()->IsEditValueValid(v, false)))
    FSavedDate = 0;
  else if (VarIsStr(AValue))
    FSavedDate = std::trunc(StrToDateTime(AValue.AsString()));
  else
    FSavedDate = std::trunc(VarAsType(AValue, varDouble).AsDouble());
  // A number that is no calendar day (infinite, not a number, beyond the
  // supported years) has no date to keep: kept, it would swallow every time
  // typed after it, or give a value whose text cannot be made.
  if (FSavedDate == NullDate || !cxDateInSupportedRange(FSavedDate)) FSavedDate = 0;
  // The new day is saved before this call, so anything it sets off that reads the editor already
  // combines the time with the right day.
  inherited::StoreEditValue(AValue, AFlag);
}

bool TcxCustomTimeEdit::IsSymbolAllowedAt(Char& ASymbol, int APosition) {
  TcxTimeEditItemInfo info;
  ActiveProperties()->GetTimeItemInfo(APosition, info);
  return CheckTimeItemSymbol(this, ASymbol, APosition, info);
}

namespace {

// Writes the text as it stands: the zeros in it are digits, not blanks.
void TimeEdPutText(TcxCustomMaskEdit* AEdit, const String& AText) {
  // The inner edit and the mask mode each hold the text and must agree, or the next key would be
  // checked against the old one. An editor may have no mode yet.
  AEdit->PutInnerText(AText);
  if (AEdit->Mode()) AEdit->Mode()->SetText(AText);
}

bool TimeEdCheckSuffix(TcxCustomMaskEdit* AEdit, Char& ASymbol, int APos, const TcxTimeEditItemInfo& AInfo) {
  String am = L"A", pm = L"P";
  if (AInfo.TimeSuffixKind == tskAMPM) {
    am = L"AM";
    pm = L"PM";
  } else if (AInfo.TimeSuffixKind == tskAMPMString) {
    am = FormatSettings().TimeAMString;
    pm = FormatSettings().TimePMString;
  }
  auto same = [](Char A, Char B) { return std::towupper(A) == std::towupper(B); };
  // Finds how many leading characters the two designators share. For AM and PM it is 0, so the
  // first letter decides; for a pair with the same first letter it is 1.
  size_t d = 0;
  while (d < am.size() && d < pm.size() && same(am[d], pm[d])) ++d;
  const int a = AInfo.ItemZoneStart + int(d);  // 1-based position where the designators differ
  String text = AEdit->EditText();
  if (APos < a) {
    // For the space before the designator the subtraction is negative and wraps to a huge number,
    // which the size test then refuses.
    const size_t i = size_t(APos - AInfo.ItemZoneStart);
    if (i >= am.size() || !same(ASymbol, am[i])) return false;
    // Takes over the designator's own spelling, so typing in the other case doesn't change it.
    ASymbol = am[i];
    return true;
  }
  if (APos > a) {
    // Behind the deciding letter only the character already there is accepted, so typing M over
    // the M of AM just moves on.
    if (APos > int(text.size()) || !same(ASymbol, text[APos - 1])) return false;
    ASymbol = text[APos - 1];
    return true;
  }
  const String* chosen = nullptr;
  // Typing the deciding letter picks the whole designator: P over 10:00:00 AM gives 10:00:00 PM.
  // If the two designators are equal, neither is chosen and the key is refused.
  if (d < am.size() && same(ASymbol, am[d]))
    chosen = &am;
  else if (d < pm.size() && same(ASymbol, pm[d]))
    chosen = &pm;
  if (!chosen) return false;
  const size_t start = size_t(AInfo.ItemZoneStart - 1);
  text = text.substr(0, std::min(start, text.size())) + *chosen;
  TimeEdPutText(AEdit, text);
  AEdit->SetInternalSelection(AInfo.ItemZoneStart + AInfo.ItemZoneLength, 0);
  // The text is already written. A zero symbol together with true reports the key as used, with no
  // character left to insert.
  ASymbol = 0;
  return true;
}

}  // namespace

bool CheckTimeItemSymbol(TcxCustomMaskEdit* AEdit, Char& ASymbol, int APos, const TcxTimeEditItemInfo& AInfo) {
  if (AInfo.Kind == 3) return TimeEdCheckSuffix(AEdit, ASymbol, APos, AInfo);
  if (ASymbol < L'0' || ASymbol > L'9') return false;
  String text = AEdit->EditText();
  const size_t start = size_t(AInfo.ItemZoneStart - 1);
  // The item isn't complete in the text, so there is no pair of digits to check and the digit
  // passes.
  if (start + 2 > text.size()) return true;
  // An hour on the 12-hour clock runs from 1 to 12, on the 24-hour clock from 0 to 23. Minutes and
  // seconds run from 0 to 59.
  const int lo = AInfo.Kind == 0 && !AInfo.Use24HourFormat ? 1 : 0;
  const int hi = AInfo.Kind != 0 ? 59 : AInfo.Use24HourFormat ? 23 : 12;
  String item = text.substr(start, 2);
  for (Char& c : item)
    if (c < L'0' || c > L'9') c = L'0';
  const bool first = APos == AInfo.ItemZoneStart;
  String typed = item;
  typed[first ? 0 : 1] = ASymbol;
  // The item as it would read with the new digit in place. If it is in range, the mask mode
  // inserts the digit in the normal way.
  const int n = (typed[0] - L'0') * 10 + (typed[1] - L'0');
  if (n >= lo && n <= hi) return true;
  auto write = [&](const String& AItem, int ACaret) {
    text.replace(start, 2, AItem);
    TimeEdPutText(AEdit, text);
    AEdit->SetInternalSelection(ACaret, 1);
  };
  if (first) {
    // The highest first digit the item can have: 5 for minutes, 2 for 24-hour hours and 1 for
    // 12-hour hours.
    const Char maxFirst = Char(L'0' + hi / 10);
    if (ASymbol == L'0') {
      // Reached when a 0 would make the hour 00 on a 12-hour clock. The old first digit moves to
      // the second place: 10 becomes 01.
      write(String(1, L'0') + item[0], int(start) + 1);
    } else if (ASymbol > maxFirst) {
      // A 0 goes in front and the digit lands in the second position.
      write(String(1, L'0') + ASymbol, int(start) + 2);
    } else {
      // The digit can start the item but not with the old second digit: 2 typed over 19 would give
      // 29, so the item becomes 20 and the caret waits on the second digit.
      write(String(1, ASymbol) + L'0', int(start) + 1);
    }
    ASymbol = 0;
    return true;
  }
  // Would make the hour 00 on a 12-hour clock, so the key is refused and the text stays.
  if (ASymbol == L'0') return false;
  // The first digit gives way to the typed one: 7 after the 2 of a 24-hour hour would give 27, so
  // the item becomes 07. Unlike above, the symbol is left set, and the caller still has to insert
  // it.
  item[0] = L'0';
  text.replace(start, 2, item);
  TimeEdPutText(AEdit, text);
  AEdit->SetInternalSelection(APos - 1, 1);
  return true;
}

// ---------------------------------------------------------------------------
// Filter helper, published classes and module
// ---------------------------------------------------------------------------

TcxCustomFilterEditHelperClass TcxFilterTimeEditHelper::Instance() {
  // One shared instance, so registering and unregistering pass the same pointer.
  static const TcxFilterTimeEditHelper instance;
  return &instance;
}
TcxCustomEditClass TcxFilterTimeEditHelper::GetFilterEditClass() const { return TcxCustomEditClass::Of<TcxTimeEdit>(); }
TcxCustomEditPropertiesClass TcxFilterTimeEditHelper::GetFilterEditPropertiesClass() const {
  return TcxCustomEditPropertiesClass::Of<TcxTimeEditProperties>();
}
void TcxFilterTimeEditHelper::InitializeFilterEdit(TcxCustomEdit* AEdit, TcxCustomEditProperties* AEditProperties) const {
  TcxFilterSpinEditHelper::InitializeFilterEdit(AEdit, AEditProperties);
  // Runs after the inherited setup, so a new filter condition starts at midnight and not with an
  // empty editor.
  if (auto* edit = dynamic_cast<TcxCustomTimeEdit*>(AEdit)) edit->SetTime(0);
}

IMPLEMENT_CLASS(TcxTimeEditMaskMode, TcxMaskEditStandardMode, nullptr)
IMPLEMENT_CLASS(TcxTimeEditFormatListener, TcxInterfacedPersistent, nullptr)

BEGIN_CLASS(TcxCustomTimeEditProperties, TcxCustomSpinEditProperties,
            (ConstructWith<TcxCustomTimeEditProperties, TPersistent>))
  DefaultValue(b.DeclareProp(L"AutoCorrectHours", &TcxCustomTimeEditProperties::AutoCorrectHours,
                             &TcxCustomTimeEditProperties::SetAutoCorrectHours),
               true);
  DefaultValue(b.DeclareProp(L"ShowDate", &TcxCustomTimeEditProperties::ShowDate,
                             &TcxCustomTimeEditProperties::SetShowDate),
               false);
  // The default has to match what AfterConstruction sets. A property at its default isn't
  // streamed, so with a mismatch it would load as something else.
  DefaultValue(b.DeclareProp(L"TimeFormat", &TcxCustomTimeEditProperties::TimeFormat,
                             &TcxCustomTimeEditProperties::SetTimeFormat),
               tfHourMinSec);
  DefaultValue(b.DeclareProp(L"Use24HourFormat", &TcxCustomTimeEditProperties::Use24HourFormat,
                             &TcxCustomTimeEditProperties::SetUse24HourFormat),
               true);
  DefaultValue(b.DeclareProp(L"UseTimeFormatWhenUnfocused", &TcxCustomTimeEditProperties::UseTimeFormatWhenUnfocused,
                             &TcxCustomTimeEditProperties::SetUseTimeFormatWhenUnfocused),
               true);
END_CLASS

BEGIN_CLASS(TcxTimeEditProperties, TcxCustomTimeEditProperties, (ConstructWith<TcxTimeEditProperties, TPersistent>))
  b.Publish({L"Alignment", L"AssignedValues", L"AutoCorrectHours", L"Circular", L"HideSelection", L"ImeMode",
             L"ImeName", L"Increment", L"LargeIncrement", L"ReadOnly", L"ShowDate", L"SpinButtons", L"TimeFormat",
             L"UseCtrlIncrement", L"UseLeftAlignmentOnEditing", L"Use24HourFormat", L"UseTimeFormatWhenUnfocused"});
  DefaultValue(b.Publish(L"ValidateOnEnter"), true);
END_CLASS

BEGIN_CLASS(TcxCustomTimeEdit, TcxCustomSpinEdit, (ConstructWith<TcxCustomTimeEdit, TComponent>))
  b.template Constructor<TComponent*, bool>();
END_CLASS

BEGIN_CLASS(TcxTimeEdit, TcxCustomTimeEdit, (ConstructWith<TcxTimeEdit, TComponent>))
  b.template Constructor<TComponent*, bool>();
  DefaultValue(b.Publish(L"BeepOnEnter"), true);
  b.Publish({L"AutoSize", L"ParentColor"});
  PublishControl(b, {L"Anchors", L"Constraints", L"DragCursor", L"DragKind", L"DragMode", L"Enabled", L"ImeMode",
                     L"ImeName", L"ParentFont", L"ParentShowHint", L"PopupMenu", L"Properties", L"ShowHint",
                     L"Style", L"StyleDisabled", L"StyleFocused", L"StyleHot", L"TabOrder", L"TabStop", L"Visible",
                     L"EditValue", L"OnClick", L"OnContextPopup", L"OnDblClick", L"OnDragDrop", L"OnDragOver",
                     L"OnEditing", L"OnEndDock", L"OnEndDrag", L"OnEnter", L"OnExit", L"OnKeyDown", L"OnKeyPress",
                     L"OnKeyUp", L"OnMouseDown", L"OnMouseEnter", L"OnMouseLeave", L"OnMouseMove", L"OnMouseUp",
                     L"OnStartDock", L"OnStartDrag"});
  // The time is the edit value's; only the edit value is stored.
  b.Prop(L"Time", &TcxCustomTimeEdit::Time, &TcxCustomTimeEdit::SetTime).Stored = [](TObject*) { return false; };
END_CLASS

namespace {
int& TimeEditInitCount() {
  static int count = 0;
  return count;
}
}  // namespace

// ---------------------------------------------------------------------------
// The calendar's time part
// ---------------------------------------------------------------------------

namespace {

// The time editor the calendar's date-and-time kind shows under its grid. The
// calendar does not own the editor: the part frees it.
class TcxCalendarTimeEditPart : public TcxCalendarTimePart {
 public:
  // The editor is made without an owner, which leaves the part alone responsible for freeing it.
  explicit TcxCalendarTimeEditPart(TcxCustomCalendar* ACalendar) : FEdit(Make<TcxTimeEdit>(nullptr)) {
    FRelay.Part = this;
    // Lets the steps run past midnight in either direction instead of stopping at the ends of the
    // day.
    FEdit->Properties()->SetCircular(true);
    FEdit->Style()->LookAndFeel()->SetMasterLookAndFeel(ACalendar->LookAndFeel());
    // The relay is a member of the part, so its address is valid as long as the part is. Part was
    // set above, before a change could arrive.
    FEdit->Properties()->OnChange = TNotifyEvent::Bind<&TRelay::Changed>(&FRelay);
  }
  // Runs before the members are destroyed, so a change fired while the editor goes down still
  // finds the relay.
  ~TcxCalendarTimeEditPart() override { TObject::Free(FEdit); }

  TWinControl* Control() override { return FEdit; }
  TDateTime Time() override { return FEdit->Time(); }
  void SetTime(TDateTime AValue) override { FEdit->SetTime(AValue); }
  void SetTimeFormat(TcxTimeEditTimeFormat AValue) override { FEdit->Properties()->SetTimeFormat(AValue); }
  void SetUse24HourFormat(bool AValue) override { FEdit->Properties()->SetUse24HourFormat(AValue); }
  TSize RequiredSize(TcxCanvas* ACanvas) override {
    // Measures with midnight as the sample value, so the size doesn't depend on the time currently
    // set.
    return FEdit->Properties()->GetEditSize(ACanvas, FEdit->Style(), false, Variant(0.0), TcxEditSizeProperties());
  }
  void ResetSelection() override { FEdit->SetSelStart(0); }

 private:
  // Events are bound to objects of the class library: this one passes the
  // editor's change on as the part's.
  struct TRelay : TObject {
    TcxCalendarTimePart* Part = nullptr;
    void Changed(TObject* Sender) {
      // The sender passed on is the editor, not the part. Without a handler the change is ignored.
      if (Part->OnChange) Part->OnChange(Sender);
    }
  };
  TRelay FRelay;
  TcxTimeEdit* FEdit;
};

TcxCalendarTimePart* MakeCalendarTimeEditPart(TcxCustomCalendar* ACalendar) {
  // Made with plain new, so whoever asks the factory for a part has to delete it.
  return new TcxCalendarTimeEditPart(ACalendar);
}

}  // namespace

void cxTimeEditInitialize() {
  // Only the first of several calls does the work; the others are counted, and each needs its own
  // cxTimeEditFinalize.
  if (TimeEditInitCount()++ > 0) return;
  TimeEdItemSeconds(3) = 43200;
  TimeEdItemSeconds(0) = 3600;
  TimeEdItemSeconds(1) = 60;
  TimeEdItemSeconds(2) = 1;
  // Building the listener also builds the 12-hour masks. It comes before the registrations, so an
  // editor created through them finds the masks ready.
  TimeEdListener() = Make<TcxTimeEditFormatListener>();
  RegisterClass(TcxTimeEdit::StaticClass());
  cxEditPropertiesRegistry()->Register(TcxTimeEditProperties::StaticClass(),
                                       cxLookUpResourceString(&scxSEditRepositoryTimeItem));
  cxFilterEditsControllerInstance()->Register(TcxTimeEditProperties::StaticClass(), TcxFilterTimeEditHelper::Instance());
  cxSetCalendarTimePartFactory(&MakeCalendarTimeEditPart);
}

void cxTimeEditFinalize() {
  // A call without a matching initialize stops at the first test, so the count can't fall below
  // zero. Otherwise only the last call goes on.
  if (TimeEditInitCount() == 0 || --TimeEditInitCount() > 0) return;
  // Removes the factory only if it is still this one, so a replacement set by other code stays in
  // place.
  if (cxCalendarTimePartFactory() == &MakeCalendarTimeEditPart) cxSetCalendarTimePartFactory(nullptr);
  UnRegisterClass(TcxTimeEdit::StaticClass());
  // During shutdown the controller may already be gone. Asking whether it exists avoids calling on
  // it then, and the registry below is treated the same way.
  if (cxFilterEditsControllerExists())
    cxFilterEditsControllerInstance()->Unregister(TcxTimeEditProperties::StaticClass(),
                                                  TcxFilterTimeEditHelper::Instance());
  if (cxEditPropertiesRegistryExists()) cxEditPropertiesRegistry()->Unregister(TcxTimeEditProperties::StaticClass());
  // The listener's destructor takes it off the format controller, so that controller must still be
  // alive here. The pointer is also cleared, ready for a new initialize.
  FreeAndNil(TimeEdListener());
}
