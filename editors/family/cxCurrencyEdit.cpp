/*
 * Edits money amounts as text: the properties decide which text is an amount and how a value is
 * shown, and the editor turns typed or pasted text into a value and clamps it to the bounds.
 * Typing, pasting, validation and value conversion share one parser, TryTextToValue, so a change
 * there shifts what all of them accept. A value travels out through PrepareDisplayValue and comes
 * back through PrepareEditValue, with an empty amount handled apart from zero on both ways. A
 * filter helper offers the same properties for filter conditions, and a counted initialize and
 * finalize pair registers and unregisters the classes.
 */
#include "editors/family/cxCurrencyEdit.h"

#include "editors/core/cxEdit.h"
#include "editors/core/cxEditConsts.h"
#include "editors/core/cxEditRepositoryItems.h"
#include "editors/core/cxFormats.h"
#include "editors/core/cxVariants.h"
#include "foundation/cxClasses.h"
#include "foundation/cxControlsRoutines.h"
#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"
#include "platform/gui/Clipboard.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

// ---------------------------------------------------------------------------
// Assigned values
// ---------------------------------------------------------------------------

void TcxCurrencyEditPropertiesValues::NotifyOwnerChanged() {
  if (Properties()) Properties()->Changed();
}

// Holds only the flag that a count was assigned; the count itself stays in the properties.
// Clearing the flag therefore does not erase the number, it makes DecimalPlaces() there ignore it.
void TcxCurrencyEditPropertiesValues::SetDecimalPlaces(bool Value) {
  if (FDecimalPlaces == Value) return;
  FDecimalPlaces = Value;
  NotifyOwnerChanged();
}

void TcxCurrencyEditPropertiesValues::Assign(TPersistent* Source) {
  if (auto* source = dynamic_cast<TcxCurrencyEditPropertiesValues*>(Source)) {
    // The bracket groups the notifications of the flag set here and of those the inherited call
    // copies. The guard ends the update even when a setter throws.
    if (Properties()) Properties()->BeginUpdate();
    TFinally done{[&] {
      if (Properties()) Properties()->EndUpdate();
    }};
    SetDecimalPlaces(source->DecimalPlaces());
    inherited::Assign(Source);
    return;
  }
  inherited::Assign(Source);
}

void TcxCurrencyEditPropertiesValues::RestoreDefaults() {
  if (Properties()) Properties()->BeginUpdate();
  TFinally done{[&] {
    if (Properties()) Properties()->EndUpdate();
  }};
  inherited::RestoreDefaults();
  // Goes through the setter, so the owner hears of it only if the flag was set. The editor then
  // follows the locale's decimals again.
  SetDecimalPlaces(false);
}

BEGIN_CLASS(TcxCurrencyEditPropertiesValues, TcxTextEditPropertiesValues,
            (ConstructWith<TcxCurrencyEditPropertiesValues, TcxCustomEditProperties>))
  DefaultValue(b.Prop(L"DecimalPlaces", &TcxCurrencyEditPropertiesValues::DecimalPlaces,
                      &TcxCurrencyEditPropertiesValues::SetDecimalPlaces),
               false);
END_CLASS

// ---------------------------------------------------------------------------
// Properties
// ---------------------------------------------------------------------------

namespace {

// Digits, an optional decimal separator and exponent, blanks around: the
// shape the platform's text-to-float conversion accepts. The separator is
// the locale's; the result is read as extended precision so that a value
// beyond a double's range is seen as such rather than as 0 or infinity.
bool CurrencyEditTextToExtended(const String& S, long double& AValue) {
  // The text is rebuilt in plain ASCII with a point as decimal separator, because strtold does not
  // know the separator in FormatSettings. With a decimal comma, " -12,5 " becomes "-12.5".
  const Char decimal = FormatSettings().DecimalSeparator;
  size_t i = 0;
  const size_t n = S.size();
  while (i < n && S[i] == L' ') ++i;
  std::string ascii;
  if (i < n && (S[i] == L'+' || S[i] == L'-')) ascii += char(S[i++]);
  int digits = 0;
  while (i < n && S[i] >= L'0' && S[i] <= L'9') ascii += char(S[i++]), ++digits;
  if (i < n && S[i] == decimal) {
    ascii += '.';
    ++i;
    while (i < n && S[i] >= L'0' && S[i] <= L'9') ascii += char(S[i++]), ++digits;
  }
  // One digit on either side of the separator is enough: ",5" and "5," pass where the comma is the
  // decimal separator, while a lone sign or separator fails.
  if (digits == 0) return false;
  if (i < n && (S[i] == L'e' || S[i] == L'E')) {
    ascii += 'e';
    ++i;
    if (i < n && (S[i] == L'+' || S[i] == L'-')) ascii += char(S[i++]);
    int expDigits = 0;
    while (i < n && S[i] >= L'0' && S[i] <= L'9') ascii += char(S[i++]), ++expDigits;
    // An exponent mark needs digits after it, so "1e" and "1e+" are no numbers.
    if (expDigits == 0) return false;
  }
  while (i < n && S[i] == L' ') ++i;
  // Anything left after the trailing blanks, such as a currency sign or a second separator, makes
  // the whole text fail; no leading part is used.
  if (i != n) return false;
  char* end = nullptr;
  AValue = std::strtold(ascii.c_str(), &end);
  return end && *end == 0;
}

}  // namespace

// Thousand separators are dropped wherever they stand, without a check of the grouping: with a
// comma as separator, "1,234.5" and "12,34.5" both read as 1234.5. An empty text succeeds with 0,
// so callers that tell empty from zero must test for it first. On failure AValue is 0.
bool TcxCustomCurrencyEditProperties::TryTextToValue(const String& S, double& AValue) {
  String text = S;
  std::erase(text, FormatSettings().ThousandSeparator);
  long double value = 0;
  if (CurrencyEditTextToExtended(text, value)) {
    const long double magnitude = std::fabs(value);
    // The range is tested before narrowing to double, which keeps an infinity out of the result:
    // "1.8E308" is refused. Zero needs its own test because it lies below the smallest magnitude
    // allowed.
    if (value == 0 || (magnitude >= 5.0E-324L && magnitude <= 1.7E308L)) {
      AValue = static_cast<double>(value);
      return true;
    }
  }
  AValue = 0;
  return text.empty();
}

TcxCustomCurrencyEditProperties::TcxCustomCurrencyEditProperties(TPersistent* AOwner)
    : TcxCustomTextEditProperties(AOwner) {
  SetValidateOnEnter(true);
}

void TcxCustomCurrencyEditProperties::Assign(TPersistent* Source) {
  if (Source == this) return;  // what it would copy is what its clearing loses
  auto* source = dynamic_cast<TcxCustomCurrencyEditProperties*>(Source);
  if (!source) {
    inherited::Assign(Source);
    return;
  }
  BeginUpdate();
  TFinally done{[&] { EndUpdate(); }};
  inherited::Assign(Source);
  // The flag is cleared first so that a source without an assigned count leaves this object
  // following the locale, even if it had a count of its own. A source with one sets both the flag
  // and the number again through SetDecimalPlaces.
  AssignedValues()->SetDecimalPlaces(false);
  if (source->AssignedValues()->DecimalPlaces()) SetDecimalPlaces(source->DecimalPlaces());
  SetNullable(source->Nullable());
  SetNullString(source->NullString());
  SetUseThousandSeparator(source->UseThousandSeparator());
}

TcxCustomEditPropertiesValuesClass TcxCustomCurrencyEditProperties::GetValuesObjectClass() const {
  return TcxCustomEditPropertiesValuesClass::Of<TcxCurrencyEditPropertiesValues>();
}

TcxEditDisplayFormatOptions TcxCustomCurrencyEditProperties::QueryDisplayFormatOptions() {
  return TcxEditDisplayFormatOptions{dfoSupports, dfoNoCurrencyValue};
}

TcxCustomEditClass TcxCustomCurrencyEditProperties::GetContainerClass() const {
  return TcxCustomEditClass::Of<TcxCurrencyEdit>();
}

void TcxCustomCurrencyEditProperties::PrepareDisplayValue(const Variant& AEditValue, Variant& ADisplayValue,
                                                          bool AEditFocused) {
  // An empty value shows as blank text while focused, so that typing starts from nothing.
  // Unfocused, it shows the null string if the properties are nullable, and otherwise 0 in the
  // display format.
  if (cxVariantIsNullOrEmptyText(AEditValue)) {
    if (AEditFocused)
      ADisplayValue = Variant(String());
    else if (FNullable)
      ADisplayValue = Variant(FNullString);
    else
      inherited::PrepareDisplayValue(Variant(0), ADisplayValue, AEditFocused);
    return;
  }
  try {
    inherited::PrepareDisplayValue(AEditValue, ADisplayValue, AEditFocused);
  } catch (const EConvertError&) {
    // A value that cannot be formatted as a number must not escape as an exception while painting
    // or entering. Unfocused it is shown as it is; focused, the editor starts blank.
    ADisplayValue = AEditFocused ? Variant(String()) : AEditValue;
  } catch (const EVariantError&) {
    ADisplayValue = AEditFocused ? Variant(String()) : AEditValue;
  }
}

void TcxCustomCurrencyEditProperties::ValidateDisplayValue(Variant& ADisplayValue, String& AErrorText, TObject* AEdit,
                                                           bool& AError) {
  double value = 0;
  // The error flag is set before the inherited call, which receives it together with the error
  // text. An empty text is no error here, as TryTextToValue accepts it.
  AError = !TryTextToValue(VarToStr(ADisplayValue), value);
  inherited::ValidateDisplayValue(ADisplayValue, AErrorText, AEdit, AError);
}

TcxDataEditValueSource TcxCustomCurrencyEditProperties::GetEditValueSource(bool AEditFocused) {
  // A focused editor works from the value. Only an unfocused one takes the provider's text, and
  // only if that provider has an OnGetText handler assigned.
  if (AEditFocused) return evsValue;
  return IDefaultValuesProvider() && IDefaultValuesProvider()->IsOnGetTextAssigned() ? evsText : evsValue;
}

void TcxCustomCurrencyEditProperties::GetDefaultDisplayFormat(String& AFormat) {
  AFormat = cxFormatControllerInstance()->CurrencyFormat();
}

// True when an edit format or an OnGetText handler shapes the text being edited. Such text may
// hold characters that are no part of a number, so the callers relax their number checks for it.
bool TcxCustomCurrencyEditProperties::HasFreeEditText() {
  bool isCurrency = false, isOnGetTextAssigned = false;
  String format;
  GetEffectiveEditFormat(isCurrency, isOnGetTextAssigned, format, nullptr);
  return !format.empty() || isOnGetTextAssigned;
}

bool TcxCustomCurrencyEditProperties::IsDisplayValueValid(Variant& ADisplayValue, bool AEditFocused) {
  // Unfocused text is display text, which may carry a currency sign or the null string, so it is
  // not tested as a number.
  if (!AEditFocused || HasFreeEditText()) return true;
  const String text = Trim(VarToStr(ADisplayValue));
  double value = 0;
  if (!TryTextToValue(text, value)) return false;
  // The trimmed text is handed back, so the caller goes on with the text that was tested.
  ADisplayValue = Variant(text);
  return true;
}

bool TcxCustomCurrencyEditProperties::IsValidEditText(const String& S) {
  const size_t p = S.find(FormatSettings().DecimalSeparator);
  if (p != String::npos) {
    // Decimals are counted from the separator to the exponent mark, or to the end of the text.
    // With two places allowed, "1.25e3" has two and passes, while "1.234" has three and fails.
    // Blanks after the digits count too, which is why a paste is trimmed before it comes here.
    const size_t q = S.find_first_of(L"eE", p + 1);
    const size_t decimals = (q != String::npos ? q : S.size()) - p - 1;
    // A negative count is raised to 0 first; cast directly to size_t it would become a huge number
    // and let any number of decimals through.
    if (decimals > static_cast<size_t>(std::max(DecimalPlaces(), 0))) return false;
  }
  double value = 0;
  return TryTextToValue(S, value);
}

int TcxCustomCurrencyEditProperties::DecimalPlaces() const {
  return AssignedValues()->DecimalPlaces() ? FDecimalPlaces : FormatSettings().CurrencyDecimals;
}

void TcxCustomCurrencyEditProperties::SetDecimalPlaces(int Value) {
  // The flag is part of the test: assigning the number already in the field must still mark it as
  // assigned, or the locale would go on deciding.
  if (AssignedValues()->DecimalPlaces() && FDecimalPlaces == Value) return;
  BeginUpdate();
  TFinally done{[&] { EndUpdate(); }};
  AssignedValues()->SetDecimalPlaces(true);
  FDecimalPlaces = Value;
  Changed();
}

void TcxCustomCurrencyEditProperties::SetNullable(bool Value) {
  if (FNullable == Value) return;
  FNullable = Value;
  Changed();
}

void TcxCustomCurrencyEditProperties::SetNullString(const String& Value) {
  if (FNullString == Value) return;
  FNullString = Value;
  Changed();
}

void TcxCustomCurrencyEditProperties::SetUseThousandSeparator(bool Value) {
  if (FUseThousandSeparator == Value) return;
  FUseThousandSeparator = Value;
  Changed();
}

BEGIN_CLASS(TcxCustomCurrencyEditProperties, TcxCustomTextEditProperties,
            (ConstructWith<TcxCustomCurrencyEditProperties, TPersistent>))
  b.DeclareProp(L"AssignedValues", &TcxCustomCurrencyEditProperties::AssignedValues,
                &TcxCustomCurrencyEditProperties::SetAssignedValues);
  // Only an assigned count is stored: otherwise the locale decides.
  b.DeclareProp(L"DecimalPlaces", &TcxCustomCurrencyEditProperties::DecimalPlaces,
                &TcxCustomCurrencyEditProperties::SetDecimalPlaces)
      .Stored = [](TObject* o) {
    // Reading DecimalPlaces() gives the locale's count when none is assigned, so storing that
    // result would freeze one locale's setting into the stream.
    return static_cast<TcxCustomCurrencyEditProperties*>(o)->AssignedValues()->DecimalPlaces();
  };
  DefaultValue(b.DeclareProp(L"Nullable", &TcxCustomCurrencyEditProperties::Nullable,
                             &TcxCustomCurrencyEditProperties::SetNullable),
               true);
  b.DeclareProp(L"NullString", &TcxCustomCurrencyEditProperties::NullString,
                &TcxCustomCurrencyEditProperties::SetNullString);
  DefaultValue(b.DeclareProp(L"UseThousandSeparator", &TcxCustomCurrencyEditProperties::UseThousandSeparator,
                             &TcxCustomCurrencyEditProperties::SetUseThousandSeparator),
               false);
END_CLASS

BEGIN_CLASS(TcxCurrencyEditProperties, TcxCustomCurrencyEditProperties,
            (ConstructWith<TcxCurrencyEditProperties, TPersistent>))
  b.Publish({L"Alignment", L"AssignedValues", L"AutoSelect", L"ClearKey", L"DecimalPlaces", L"DisplayFormat",
             L"EchoMode", L"EditFormat", L"HideSelection", L"ImeMode", L"ImeName", L"MaxLength", L"MaxValue",
             L"MinValue", L"Nullable", L"NullString", L"PasswordChar", L"ReadOnly", L"UseDisplayFormatWhenEditing",
             L"UseLeftAlignmentOnEditing", L"UseThousandSeparator"});
  // The default repeats the value set in the constructor of TcxCustomCurrencyEditProperties; the
  // two have to change together.
  DefaultValue(b.Publish(L"ValidateOnEnter"), true);
END_CLASS

// ---------------------------------------------------------------------------
// Editor
// ---------------------------------------------------------------------------

void TcxCustomCurrencyEdit::InitializeEdit() {
  inherited::InitializeEdit();
  TControlStyle style = ControlStyle();
  // With this style a control takes its component name as its text, and a name is not an amount.
  style.Exclude(csSetCaption);
  SetControlStyle(style);
}

TcxCustomEditPropertiesClass TcxCustomCurrencyEdit::GetPropertiesClass() const {
  return TcxCustomEditPropertiesClass::Of<TcxCustomCurrencyEditProperties>();
}

void TcxCustomCurrencyEdit::PrepareEditValue(const Variant& ADisplayValue, Variant& AEditValue, bool) {
  AEditValue = Variant();
  TcxCustomCurrencyEditProperties* properties = ActiveProperties();
  const String text = VarToStr(ADisplayValue);
  double value = 0;
  // The empty string is kept from the parser, which would read it as 0. The null string is
  // compared before parsing, so that a null string that looks like a number still means empty.
  // Text that matches neither and does not parse ends like an empty one: Null if nullable,
  // otherwise a currency zero.
  if (!(VarIsStr(ADisplayValue) && text.empty()) && text != properties->NullString() &&
      TcxCustomCurrencyEditProperties::TryTextToValue(text, value)) {
    AEditValue = Variant(value);
    return;
  }
  AEditValue = properties->Nullable() ? Null() : Variant(Currency(0));
}

Variant TcxCustomCurrencyEdit::GetValueFromEditingText() {
  Variant value;
  // Converts the text on screen without storing it, so Value and EnforceValueRange can look at an
  // amount still being typed.
  PrepareEditValue(Variant(Text()), value, true);
  return value;
}

double TcxCustomCurrencyEdit::Value() {
  // Until changed text has been validated, the stored edit value lags behind the screen, so the
  // amount is read from the text. An empty nullable text converts to Null, which is no number and
  // reads as 0.0.
  if (Focused() && !FIsEditValidated && FModifiedAfterEnter) {
    const Variant value = GetValueFromEditingText();
    return cxVariantIsNumberOrBcd(value) ? VarAsType(value, varDouble).AsDouble() : 0.0;
  }
  const Variant value = EditValue();
  // An empty amount reads as 0.0, so callers cannot tell it from a real zero here;
  // EnforceValueRange tests for emptiness separately.
  if (VarIsNull(value) || VarIsEmpty(value)) return 0.0;
  if (VarIsStr(value)) {
    // Read as the editor reads typed text, so that amounts beyond the
    // fixed-point currency range or below its four decimals keep their value.
    double number = 0;
    return TcxCustomCurrencyEditProperties::TryTextToValue(Trim(VarToStr(value)), number) ? number : 0.0;
  }
  return VarAsType(value, varDouble).AsDouble();
}

void TcxCustomCurrencyEdit::SetValue(double AValue) {
  TcxCustomCurrencyEditProperties* properties = ActiveProperties();
  // With bounds 0 and 100, -5 becomes 0 and 150 becomes 100. The upper test is written as a
  // negated "less or equal" so that a NaN, which fails every comparison, also lands on the maximum
  // when one is in use. Without that bound it reaches the finite check below.
  if (properties->IsValueBoundUsed(false) && properties->MinValue() > AValue)
    AValue = properties->MinValue();
  else if (properties->IsValueBoundUsed(true) && !(AValue <= properties->MaxValue()))
    AValue = properties->MaxValue();
  // What no bound took and is no amount would show as a text the editor
  // itself rejects on every exit; the amount there stays.
  if (!std::isfinite(AValue)) throw EcxEditError(cxLookUpResourceString(&cxSEditNumericValueConvertError));
  SetInternalEditValue(Variant(AValue));
}

void TcxCustomCurrencyEdit::EnforceValueRange() {
  // A clamp of text the user changed counts as the user's edit.
  FKeyboardAction = FModifiedAfterEnter;
  // The clamped value's change handlers may free the editor.
  TcxObjectLinkScope link(this);
  // The flag has to be reset on an exception too, but writing it after the handlers freed the
  // editor would touch dead memory, hence the check of the link.
  TFinally done{[&] {
    if (link.Alive()) FKeyboardAction = false;
  }};
  TcxCustomCurrencyEditProperties* properties = ActiveProperties();
  // An empty amount of a nullable editor is no amount below the minimum:
  // turning it into the minimum would invent a value nobody entered.
  if (properties->Nullable()) {
    // The same condition as in Value(), so that emptiness is judged on the source the amount is
    // read from: the text during an edit, the stored value otherwise. With a minimum of 10, an
    // empty nullable editor stays empty, while an empty one that is not nullable reads as 0 and
    // becomes 10.
    const bool editing = Focused() && !FIsEditValidated && FModifiedAfterEnter;
    if (editing ? VarIsNull(GetValueFromEditingText()) : cxVariantIsNullOrEmptyText(EditValue())) return;
  }
  if (properties->IsValueBoundUsed(false) && !(Value() >= properties->MinValue()))
    SetValue(properties->MinValue());
  else if (properties->IsValueBoundUsed(true) && Value() > properties->MaxValue())
    SetValue(properties->MaxValue());
}

namespace {

// The text as it reads once what is typed or pasted takes the selection's place.
String WithSelectionReplaced(const String& AText, int ASelStart, int ASelLength, const String& AInsert) {
  // The start is clamped to the text and the length to what remains after it, so replace stays
  // within the string even if the selection is out of step with the text. For "12.50" with start 1
  // and length 3, inserting "9" gives "190".
  const int start = std::clamp(ASelStart, 0, static_cast<int>(AText.size()));
  const int length = std::clamp(ASelLength, 0, static_cast<int>(AText.size()) - start);
  String result = AText;
  result.replace(start, length, AInsert);
  return result;
}

}  // namespace

void TcxCustomCurrencyEdit::PasteFromClipboard() {
  if (!CanModifyValue()) return;
  // A paste obeys the rule typing obeys: more decimals than allowed would
  // otherwise reach the value unchecked, as the exit only asks for a number.
  TcxCustomCurrencyEditProperties* properties = ActiveProperties();
  // The check is made only where the edited text must be a plain number and the clipboard offers
  // Unicode text; every other paste goes straight to the inherited method.
  if (Focused() && !properties->HasFreeEditText() && Clipboard()->HasFormat(CF_UNICODETEXT)) {
    String pasted = Clipboard()->AsText();
    // Only the first line is judged. Without a line break find_first_of returns npos, the largest
    // size there is, and the minimum keeps the whole text.
    pasted.resize(std::min(pasted.size(), pasted.find_first_of(L"\r\n")));
    const String text = Trim(WithSelectionReplaced(Text(), SelStart(), SelLength(), pasted));
    // The paste is judged by the text it would produce, and refused as a whole without a message.
    // With two places allowed, pasting "1.234" over everything changes nothing. An empty result is
    // let through as a way to clear the amount.
    if (!text.empty() && !properties->IsValidEditText(text)) return;
  }
  inherited::PasteFromClipboard();
}

void TcxCustomCurrencyEdit::KeyPress(Char& Key) {
  const TFormatSettings& settings = FormatSettings();
  // Comma and point both stand for the decimal separator, so either key works in any locale. The
  // exception is the thousand separator when its use is on: with a decimal comma, a typed point
  // becomes a comma, but stays a point if points group the thousands. The key is changed before
  // the inherited handling sees it.
  if (!(ActiveProperties()->UseThousandSeparator() && Key == settings.ThousandSeparator) &&
      (Key == L',' || Key == L'.'))
    Key = settings.DecimalSeparator;
  inherited::KeyPress(Key);
}

bool TcxCustomCurrencyEdit::IsCharAcceptable(Char AChar) {
  TcxCustomCurrencyEditProperties* properties = ActiveProperties();
  if (!cxIsNumericEditChar(AChar, 2) &&
      !(properties->UseThousandSeparator() && AChar == FormatSettings().ThousandSeparator))
    return false;
  const String current = Text();
  // Formatted text that is already no plain number, for example because of a currency sign, would
  // fail the test below for every key, so a character that passed the first check is accepted as
  // it is.
  if (properties->HasFreeEditText() && !properties->IsValidEditText(current)) return true;
  // The text is tested as it would read after the key, so the position matters. With two places
  // allowed, a 7 typed at the end of "1.25" is refused, but before the point it gives "17.25" and
  // is accepted.
  const String text = WithSelectionReplaced(current, SelStart(), SelLength(), String(1, AChar));
  // A minus sign typed over the whole text starts a negative amount.
  if (AChar == L'-' && text == L"-") return true;
  return properties->IsValidEditText(text);
}

void TcxCustomCurrencyEdit::HandlePropertiesChanged(TObject* Sender) {
  // The text shown anew (a null text, the nullability) fires the change
  // handlers, which may free the editor.
  TcxObjectLinkScope link(this);
  // While the editor is focused its text may be a half-typed amount, and rewriting it from the
  // stored value would lose that.
  if (!Focused()) DataBinding()->UpdateDisplayValue();
  if (!link.Alive()) return;
  inherited::HandlePropertiesChanged(Sender);
}

BEGIN_CLASS(TcxCustomCurrencyEdit, TcxCustomTextEdit, (ConstructWith<TcxCustomCurrencyEdit, TComponent>))
  b.template Constructor<TComponent*, bool>();
  b.DeclareProp(L"Properties", &TcxCustomCurrencyEdit::Properties, &TcxCustomCurrencyEdit::SetProperties);
  b.DeclareProp(L"Value", &TcxCustomCurrencyEdit::Value, &TcxCustomCurrencyEdit::SetValue);
  // Shown for reading only: the stream holds Properties, never these twice.
  b.DeclareProp(L"ActiveProperties", &TcxCustomCurrencyEdit::ActiveProperties, nullptr).Stored = [](TObject*) {
    return false;
  };
END_CLASS

TcxCustomEditPropertiesClass TcxCurrencyEdit::GetPropertiesClass() const {
  return TcxCustomEditPropertiesClass::Of<TcxCurrencyEditProperties>();
}

BEGIN_CLASS(TcxCurrencyEdit, TcxCustomCurrencyEdit, (ConstructWith<TcxCurrencyEdit, TComponent>))
  b.template Constructor<TComponent*, bool>();
  DefaultValue(b.Publish(L"BeepOnEnter"), true);
  b.Publish({L"AutoSize", L"ParentColor"});
  PublishControl(b, {L"ActiveProperties", L"Anchors", L"BiDiMode", L"Constraints", L"DragCursor", L"DragKind",
                     L"DragMode", L"Enabled", L"ImeMode", L"ImeName", L"ParentBiDiMode", L"ParentFont",
                     L"ParentShowHint", L"PopupMenu", L"Properties", L"ShowHint", L"Style", L"StyleDisabled",
                     L"StyleFocused", L"StyleHot", L"TabOrder", L"TabStop", L"TextHint", L"Value", L"EditValue",
                     L"Visible", L"OnClick", L"OnContextPopup", L"OnDblClick", L"OnEditing", L"OnEndDock",
                     L"OnEnter", L"OnExit", L"OnKeyDown", L"OnKeyPress", L"OnKeyUp", L"OnMouseDown", L"OnMouseMove",
                     L"OnMouseUp", L"OnStartDock"});
END_CLASS

// ---------------------------------------------------------------------------
// Filter helper
// ---------------------------------------------------------------------------

TcxCustomFilterEditHelperClass TcxFilterCurrencyEditHelper::Instance() {
  // Built on first use and kept for the life of the program, so registering and unregistering pass
  // the same pointer.
  static const TcxFilterCurrencyEditHelper instance;
  return &instance;
}

TcxCustomEditPropertiesClass TcxFilterCurrencyEditHelper::GetFilterEditPropertiesClass() const {
  return TcxCustomEditPropertiesClass::Of<TcxCurrencyEditProperties>();
}

// Numbers compare but never match a pattern, whatever the value type.
TcxFilterControlOperators TcxFilterCurrencyEditHelper::GetSupportedFilterOperators(TcxCustomEditProperties* AProperties,
                                 TcxValueTypeClass, bool AExtendedSet) const {
  // The value type is replaced by null, so the operators offered do not depend on the type of the
  // filtered field.
  return TcxCustomFilterEditHelper::GetSupportedFilterOperators(AProperties, nullptr, AExtendedSet);
}

void TcxFilterCurrencyEditHelper::InitializeProperties(TcxCustomEditProperties* AProperties,
                                                       TcxCustomEditProperties* AEditProperties,
                                                       bool AHasButtons) const {
  TcxFilterTextEditHelper::InitializeProperties(AProperties, AEditProperties, AHasButtons);
  auto* properties = dynamic_cast<TcxCustomCurrencyEditProperties*>(AProperties);
  if (!properties) return;
  // Set after the inherited call, so these values win over whatever it took from the edited
  // properties. Nullable with an empty null string lets a condition be left blank: the empty text
  // converts to Null instead of 0.
  properties->SetMinValue(0);
  properties->SetMaxValue(0);
  properties->SetNullable(true);
  properties->SetNullString(String());
}

// ---------------------------------------------------------------------------
// Module
// ---------------------------------------------------------------------------

namespace {
int& CurrencyEditInitCount() {
  static int count = 0;
  return count;
}
}  // namespace

void cxCurrencyEditInitialize() {
  // Only the first call registers. Each further call just raises the count and needs its own
  // cxCurrencyEditFinalize.
  if (CurrencyEditInitCount()++ > 0) return;
  RegisterClass(TcxCurrencyEdit::StaticClass());
  cxEditPropertiesRegistry()->Register(TcxCurrencyEditProperties::StaticClass(),
                                       cxLookUpResourceString(&scxSEditRepositoryCurrencyItem));
  cxFilterEditsControllerInstance()->Register(TcxCurrencyEditProperties::StaticClass(),
                                              TcxFilterCurrencyEditHelper::Instance());
}

void cxCurrencyEditFinalize() {
  // The last matching call unregisters: after two initializations, the first finalization only
  // lowers the count to 1. A call without a matching initialization is ignored and does not push
  // the count below zero.
  if (CurrencyEditInitCount() == 0 || --CurrencyEditInitCount() > 0) return;
  UnRegisterClass(TcxCurrencyEdit::StaticClass());
  // Both registries are asked whether they still exist before use, so this works in whatever order
  // the modules shut down.
  if (cxFilterEditsControllerExists())
    cxFilterEditsControllerInstance()->Unregister(TcxCurrencyEditProperties::StaticClass(),
                                                  TcxFilterCurrencyEditHelper::Instance());
  if (cxEditPropertiesRegistryExists()) cxEditPropertiesRegistry()->Unregister(TcxCurrencyEditProperties::StaticClass());
}
