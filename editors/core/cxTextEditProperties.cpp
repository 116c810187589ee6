/*
 * Holds the settings of a text editor and turns edit values into the text it shows. A format is
 * looked for first among the assigned settings, then in the default values provider, then in the
 * class default; flags in the assigned-values object tell a setting made on purpose from one that
 * falls back. GetDisplayText validates a value, formats it through PrepareDisplayValue and applies
 * masking or letter case last. Setters compare before they report a change, and groups of changes
 * run inside a BeginUpdate and EndUpdate pair. The class blocks decide what is streamed, and the
 * helpers at the end group digits in plain strings.
 */
#include "editors/core/cxTextEditProperties.h"

#include "editors/core/cxEditConsts.h"
#include "editors/core/cxTextEdit.h"
#include "editors/core/cxTextEditLookupData.h"
#include "editors/core/cxTextEditViewData.h"
#include "editors/core/cxVariants.h"
#include "platform/core/FMTBcd.h"
#include "platform/core/Filer.h"
#include "platform/core/SysUtils.h"

#include <cmath>

namespace {

// The text of a date the editor does not take as valid. A date beyond the
// calendar's range (a damaged stored value, a bound from another program)
// has none: raising here would stop the form that holds it from loading.
String InvalidDateText(const Variant& AValue) {
  try {
    return DateTimeToStr(VarToDateTime(AValue));
  } catch (const EMathError&) {
    return String();
  } catch (const EConvertError&) {
    return String();
  }
}

// Ties EndUpdate to the end of the scope, so the update is closed on early returns and exceptions
// as well. It keeps a bare pointer, so the properties must outlive the scope. Brackets nest:
// Assign holds one while the format setters it calls open their own.
struct TTextPropertiesUpdate {
  explicit TTextPropertiesUpdate(TcxCustomEditProperties* AProperties) : Properties(AProperties) {
    Properties->BeginUpdate();
  }
  ~TTextPropertiesUpdate() { Properties->EndUpdate(); }
  TcxCustomEditProperties* Properties;
};

// Both comparisons are strict, so a value equal to its bound is within range: with a minimum of 5,
// the value 5 passes and 4.9 does not. The value is converted to double first, so a caller must
// rule out values that have no numeric form.
bool TextValueBelow(const Variant& AValue, double ABound) { return VarAsType(AValue, varDouble).AsDouble() < ABound; }
bool TextValueAbove(const Variant& AValue, double ABound) { return VarAsType(AValue, varDouble).AsDouble() > ABound; }

}  // namespace

// ---------------------------------------------------------------------------
// TcxTextEditPropertiesValues
// ---------------------------------------------------------------------------

TcxCustomTextEditProperties* TcxTextEditPropertiesValues::TextOwner() const {
  // The cast is unchecked. It relies on these flags being created for text properties, which is
  // the pairing made by TcxCustomTextEditProperties::GetValuesObjectClass.
  return static_cast<TcxCustomTextEditProperties*>(Properties());
}

// Copies the flags alone, not the formats or the length they refer to; the owner's own Assign
// transfers those. A source of another type is left to the base class.
void TcxTextEditPropertiesValues::Assign(TPersistent* Source) {
  auto* source = dynamic_cast<TcxTextEditPropertiesValues*>(Source);
  if (!source) {
    inherited::Assign(Source);
    return;
  }
  TTextPropertiesUpdate bracket(Properties());
  inherited::Assign(Source);
  SetDisplayFormat(source->FDisplayFormat);
  SetEditFormat(source->FEditFormat);
  SetMaxLength(source->FMaxLength);
}

// Clears the flags and leaves the owner's stored strings and length in place. They have no effect
// from then on, because the owner's getters read them only while the matching flag is set.
void TcxTextEditPropertiesValues::RestoreDefaults() {
  TTextPropertiesUpdate bracket(Properties());
  inherited::RestoreDefaults();
  SetDisplayFormat(false);
  SetEditFormat(false);
  SetMaxLength(false);
}

void TcxTextEditPropertiesValues::SetDisplayFormat(bool Value) { SetFlag(FDisplayFormat, Value); }
void TcxTextEditPropertiesValues::SetEditFormat(bool Value) { SetFlag(FEditFormat, Value); }

// Reports through the owner's maximum length handler instead of SetFlag. Nothing is reported when
// the flag keeps its value, so the owner must report by itself when the length changes while the
// flag is already set.
void TcxTextEditPropertiesValues::SetMaxLength(bool Value) {
  if (FMaxLength == Value) return;
  FMaxLength = Value;
  TextOwner()->HandleMaxLengthChanged();
}

namespace {
// Decides whether a flag itself goes into the stream. The owner stores a format text only when it
// is not empty, so an assigned empty format would be lost without its flag. With "0.00" the text
// is stored and its setter raises the flag on loading, so the flag is left out; with an empty text
// the flag is written instead.
bool TextFormatFlagStored(TObject* o, bool AFlag, const Char* AName, String (TcxCustomTextEditProperties::*AText)()) {
  auto* values = static_cast<TcxTextEditPropertiesValues*>(o);
  auto* owner = static_cast<TcxCustomTextEditProperties*>(values->Properties());
  return AFlag && (owner->*AText)().empty() && owner->ClassType()->FindProperty(AName);
}
}  // namespace

BEGIN_CLASS(TcxTextEditPropertiesValues, TcxCustomEditPropertiesValues,
            (ConstructWith<TcxTextEditPropertiesValues, TcxCustomEditProperties>))
  b.Prop(L"DisplayFormat", &TcxTextEditPropertiesValues::DisplayFormat, &TcxTextEditPropertiesValues::SetDisplayFormat)
      .Stored = [](TObject* o) {
    return TextFormatFlagStored(o, static_cast<TcxTextEditPropertiesValues*>(o)->DisplayFormat(), L"DisplayFormat",
                                &TcxCustomTextEditProperties::DisplayFormat);
  };
  b.Prop(L"EditFormat", &TcxTextEditPropertiesValues::EditFormat, &TcxTextEditPropertiesValues::SetEditFormat).Stored =
      [](TObject* o) {
        return TextFormatFlagStored(o, static_cast<TcxTextEditPropertiesValues*>(o)->EditFormat(), L"EditFormat",
                                    &TcxCustomTextEditProperties::EditFormat);
      };
  // The flag needs no storing: the owner writes MaxLength whenever it is assigned, and reading
  // that back through SetMaxLength raises the flag again.
  b.Prop(L"MaxLength", &TcxTextEditPropertiesValues::MaxLength, &TcxTextEditPropertiesValues::SetMaxLength).Stored =
      [](TObject*) { return false; };
END_CLASS

// ---------------------------------------------------------------------------
// TcxCustomTextEditProperties
// ---------------------------------------------------------------------------

TcxCustomTextEditProperties::TcxCustomTextEditProperties(TPersistent* AOwner) : TcxCustomEditProperties(AOwner) {}

// The item list is created here and not in the constructor, so FLookupItems must not be used while
// constructors are still running. The change handler is attached once the list is set up.
void TcxCustomTextEditProperties::AfterConstruction() {
  inherited::AfterConstruction();
  FLookupItems = Make<TStringList>();
  // Equal strings are kept as separate items when the list is sorted, which is when a string list
  // applies its duplicates rule.
  FLookupItems->SetDuplicates(dupAccept);
  FLookupItems->OnChange = TNotifyEvent::Bind<&TcxCustomTextEditProperties::LookupItemsChanged>(this);
  // The controller now knows this object, so the destructor has to take it off again before the
  // object goes away.
  cxFormatControllerInstance()->AddListener(this);
}

TcxCustomTextEditProperties::~TcxCustomTextEditProperties() {
  // Freed after the editors' shutdown, there is no controller to leave.
  if (cxFormatControllerExists()) cxFormatControllerInstance()->RemoveListener(this);
  // Freed after the controller has been left, so a format notice cannot reach this object once its
  // items are gone.
  TObject::Free(FLookupItems);
}

void TcxCustomTextEditProperties::Assign(TPersistent* Source) {
  if (Source == this) return;  // what it would copy is what its clearing loses
  auto* source = dynamic_cast<TcxCustomTextEditProperties*>(Source);
  if (!source) {
    inherited::Assign(Source);
    return;
  }
  // Holds back notifications while the many setters below run, so that listeners are not told of a
  // half-copied state.
  TTextPropertiesUpdate bracket(this);
  inherited::Assign(Source);
  SetCharCase(source->FCharCase);
  SetEchoMode(source->FEchoMode);
  SetFixedListSelection(source->FFixedListSelection);
  SetHideCursor(source->FHideCursor);
  SetHideSelection(source->FHideSelection);
  SetImmediateUpdateText(source->FImmediateUpdateText);
  SetIncrementalSearch(source->FIncrementalSearch);
  SetMRUMode(source->FMRUMode);
  SetValidChars(source->FValidChars);
  // Sorting is switched off before the copy, so the items arrive in the source's order, and the
  // source's setting is applied afterwards. If this list was sorted and the source holds "b", "a"
  // unsorted, the result is "b", "a"; a list still sorting would have reordered them.
  SetLookupItemsSorted(false);
  FLookupItems->Assign(source->FLookupItems);
  SetLookupItemsSorted(source->LookupItemsSorted());
  // The three flags are dropped first, so a setting the source has not assigned ends up unassigned
  // here too. It also gets the setters below past their early return when the texts already match.
  AssignedValues()->SetDisplayFormat(false);
  AssignedValues()->SetEditFormat(false);
  AssignedValues()->SetMaxLength(false);
  // Reads the source's field and not its getter, and only when assigned. Otherwise a default
  // supplied by the source's provider would be frozen here as an explicit setting.
  if (source->AssignedValues()->DisplayFormat()) SetDisplayFormat(source->FDisplayFormat);
  if (source->AssignedValues()->EditFormat()) SetEditFormat(source->FEditFormat);
  if (source->AssignedValues()->MaxLength()) SetMaxLength(source->FMaxLength);
  SetOEMConvert(source->FOEMConvert);
  SetImeMode(source->FImeMode);
  SetImeName(source->FImeName);
  SetPasswordChar(source->FPasswordChar);
  SetUseDisplayFormatWhenEditing(source->FUseDisplayFormatWhenEditing);
  OnNewLookupDisplayText = source->OnNewLookupDisplayText;
}

void TcxCustomTextEditProperties::HandleFormatChanged() {
  // The owner brought in line with the new formats shows a new text, whose
  // change handlers may free it and these properties with it.
  TAliveScope alive{this};
  FFormatChanging = true;
  // Runs on an exception as well, and asks the alive scope first, because writing the flag after
  // Changed has led to this object's destruction would touch freed memory.
  TFinally done{[&] {
    if (alive) FFormatChanging = false;
  }};
  Changed();
}

void TcxCustomTextEditProperties::HandleAlignmentChanged(TObject* Sender) {
  // The base handler's changes are gathered into one update for these properties.
  TTextPropertiesUpdate bracket(this);
  inherited::HandleAlignmentChanged(Sender);
}

// Sets AError and AErrorText only when a bound is broken and otherwise leaves them alone, so an
// error found earlier by the caller survives. The test works on a local copy, which keeps AValue
// as it was.
void TcxCustomTextEditProperties::CheckValueBounds(const Variant& AValue, String& AErrorText, TObject* AEdit,
                                                   bool& AError) {
  Variant value = AValue;
  // A text editor first turns the display value into its edit value, so typed text can be compared
  // as a number. With another or no editor the value is tested as given.
  if (auto* edit = dynamic_cast<TcxCustomTextEdit*>(AEdit)) edit->PrepareEditValue(AValue, value, edit->InternalFocused());
  // Values that are neither numbers nor dates have no place in a numeric range and pass unchecked.
  // A date is compared by its numeric day value.
  if (!(VarIsNumeric(value) || cxVariantHoldsDateTime(value) || cxVariantIsNumberOrBcd(value))) return;
  if ((IsValueBoundUsed(false) && TextValueBelow(value, MinValue())) ||
      (IsValueBoundUsed(true) && TextValueAbove(value, MaxValue()))) {
    AError = true;
    GetValidationErrorMessage(1, AErrorText);
  }
}

// Compares without regard to case by the user's locale and scans from the start, so the cost grows
// with the number of items. With no items the answer is false.
bool TcxCustomTextEditProperties::IsTextInLookupItems(const String& AText) {
  for (int i = 0; i < FLookupItems->Count(); ++i)
    if (AnsiSameText(FLookupItems->Get(i), AText)) return true;
  return false;
}

// Without a provider the default is 0.
int TcxCustomTextEditProperties::GetDefaultMaxLength() {
  return IDefaultValuesProvider() ? IDefaultValuesProvider()->DefaultMaxLength() : 0;
}

TcxTextEditLookupDataClass TcxCustomTextEditProperties::GetLookupDataClass() const {
  return TcxTextEditLookupDataClass::Of<TcxCustomTextEditLookupData>();
}

// Finds the format used while editing. An assigned edit format wins even when it is empty, then
// comes the provider's edit format, and last the display format sources. The currency flag can be
// set only when none of those gives a format. All three results are reset first, so callers may
// pass uninitialised variables.
void TcxCustomTextEditProperties::GetEffectiveEditFormat(bool& AIsCurrency, bool& AIsOnGetTextAssigned,
                                                         String& AFormat, TObject* AEdit) {
  AIsCurrency = false;
  AIsOnGetTextAssigned = false;
  AFormat.clear();
  if (AssignedValues()->EditFormat()) {
    AFormat = FEditFormat;
    return;
  }
  IcxEditDefaultValuesProvider* provider = IDefaultValuesProvider();
  auto* edit = dynamic_cast<TcxCustomEdit*>(AEdit);
  // A null AEdit is treated like a standalone editor, so the provider is asked. For an editor
  // inside a container the flag stays false.
  if ((!edit || !edit->IsInplace()) && provider) AIsOnGetTextAssigned = provider->IsOnGetTextAssigned();
  if (provider && !provider->DefaultEditFormat().empty()) {
    AFormat = provider->DefaultEditFormat();
    return;
  }
  if (AssignedValues()->DisplayFormat()) {
    AFormat = DisplayFormat();
  } else {
    String defaultFormat;
    GetDefaultDisplayFormat(defaultFormat);
    if (provider && !provider->DefaultDisplayFormat().empty())
      AFormat = provider->DefaultDisplayFormat();
    else if (!defaultFormat.empty())
      AFormat = defaultFormat;
    else if (provider && !QueryDisplayFormatOptions().Contains(dfoNoCurrencyValue))
      AIsCurrency = provider->IsCurrency();
  }
  // A format borrowed from the display side counts only when the option allows it. With
  // DisplayFormat "0.00", no edit format and the option off, the result is empty and the number is
  // edited as plain text. The currency flag is not affected by this line.
  if (!FUseDisplayFormatWhenEditing) AFormat.clear();
}

bool TcxCustomTextEditProperties::IsValueBoundUsed(bool AMax) {
  // A bound that is not a number (a damaged stored form) counts as not
  // assigned: no value compares with it.
  const bool minAssigned = AssignedValues()->MinValue() && !std::isnan(MinValue());
  const bool maxAssigned = AssignedValues()->MaxValue() && !std::isnan(MaxValue());
  // With exactly one bound assigned, only that side is checked: a lone minimum of 10 rejects 9 and
  // sets no upper limit.
  if (minAssigned != maxAssigned) return AMax ? maxAssigned : minAssigned;
  // With both or neither assigned, the bounds count only if the maximum exceeds the minimum. Thus
  // 0 and 0, or a reversed pair such as 10 and 5, turn both checks off, while 5 and 10 turn both
  // on.
  return MaxValue() > MinValue();
}

void TcxCustomTextEditProperties::SetCharCase(TEditCharCase Value) {
  if (FCharCase == Value) return;
  FCharCase = Value;
  Changed();
}

// The last step from value to screen. In any echo mode but the normal one each character is
// replaced, so the length stays visible: "abc" becomes "***" when no password character is set.
// Letter case is then irrelevant and is skipped.
void TcxCustomTextEditProperties::DisplayValueToDisplayText(String& AText) {
  if (FEchoMode != eemNormal) {
    AText.assign(AText.size(), FPasswordChar ? FPasswordChar : L'*');
    return;
  }
  if (FCharCase == ecUpperCase)
    AText = AnsiUpperCase(AText);
  else if (FCharCase == ecLowerCase)
    AText = AnsiLowerCase(AText);
}

// Besides checking, this rewrites ADisplayValue as a string in the required letter case. The
// variant is left untouched when the text is empty or rejected, so callers that need the original
// must pass a copy.
bool TcxCustomTextEditProperties::IsDisplayValueValid(Variant& ADisplayValue, bool) {
  String text = VarToStr(ADisplayValue);
  // Empty text is accepted even by the list styles, which allows a field to be cleared.
  if (text.empty()) return true;
  const TcxEditEditingStyle style = GetEditingStyle();
  // The list styles take only texts found among the items. The search ignores case, so doing it
  // before the case conversion does not alter its outcome.
  if ((style == esEditList || style == esFixedList) && UsesLookup() && !IsTextInLookupItems(text)) return false;
  if (FCharCase == ecUpperCase)
    text = AnsiUpperCase(text);
  else if (FCharCase == ecLowerCase)
    text = AnsiLowerCase(text);
  ADisplayValue = Variant(text);
  return true;
}

// TextOwner and the storage test cast between this class and the values class unchecked, so a
// descendant returning another class here must derive it from TcxTextEditPropertiesValues.
TcxCustomEditPropertiesValuesClass TcxCustomTextEditProperties::GetValuesObjectClass() const {
  return TcxCustomEditPropertiesValuesClass::Of<TcxTextEditPropertiesValues>();
}

TcxCustomEditViewDataClass TcxCustomTextEditProperties::GetViewDataClass() const {
  return TcxCustomEditViewDataClass::Of<TcxCustomTextEditViewData>();
}

TcxCustomEditViewInfoClass TcxCustomTextEditProperties::GetViewInfoClass() const {
  return TcxCustomEditViewInfoClass::Of<TcxCustomTextEditViewInfo>();
}

TcxCustomEditClass TcxCustomTextEditProperties::GetContainerClass() const {
  return TcxCustomEditClass::Of<TcxTextEdit>();
}

// Kind 1 is the number CheckValueBounds passes for a value out of range; other kinds go to the
// base class.
void TcxCustomTextEditProperties::GetValidationErrorMessage(int AErrorKind, String& AText) {
  if (AErrorKind == 1)
    AText = cxLookUpResourceString(&cxSEditValueOutOfBounds);
  else
    inherited::GetValidationErrorMessage(AErrorKind, AText);
}

TcxEditSupportedOperations TcxCustomTextEditProperties::GetSupportedOperations() {
  TcxEditSupportedOperations result = inherited::GetSupportedOperations();
  for (TcxEditSupportedOperation operation :
       {esoAutoHeight, esoEditing, esoFiltering, esoHorzAlignment, esoIncSearch, esoSorting})
    result.Include(operation);
  return result;
}

// Values are equal when they look the same on screen. Where the display format "0.00" applies,
// 1.001 and 1.002 both show as "1.00" and compare as equal.
bool TcxCustomTextEditProperties::CompareDisplayValues(const Variant& AEditValue1, const Variant& AEditValue2) {
  return GetDisplayText(AEditValue1, true) == GetDisplayText(AEditValue2, true);
}

// Null and values that are not strings pass as they are. A string goes through the display check,
// which may also change its letter case in place.
bool TcxCustomTextEditProperties::IsEditValueValid(Variant& AEditValue, bool AEditFocused) {
  if (VarIsNull(AEditValue) || !VarIsStr(AEditValue)) return true;
  return IsDisplayValueValid(AEditValue, AEditFocused);
}

// Provides something to show for a rejected value without letting a conversion error escape: the
// fallback while focused, the date's text for dates, and otherwise the value's own text.
void TcxCustomTextEditProperties::GetInvalidValueDisplayValue(const Variant& AEditValue, Variant& ADisplayValue,
                                                              bool AEditFocused) {
  if (AEditFocused) {
    GetFallbackDisplayValue(ADisplayValue);
  } else if (cxVariantHoldsDateTime(AEditValue)) {
    ADisplayValue = Variant(InvalidDateText(AEditValue));
  } else {
    try {
      ADisplayValue = Variant(VarToStr(AEditValue));
    } catch (const EVariantError&) {
      // A variant with no string form, such as some arrays, is shown as empty text.
      ADisplayValue = Variant(String());
    }
  }
}

String TcxCustomTextEditProperties::GetDisplayText(const Variant& AEditValue, bool, bool AIsInplace) {
  if (IsValueEditorWithValueFormatting()) return VarToStr(AEditValue);
  const bool editFocused = !AIsInplace && !DisplayDependsOnFocus();
  // The check may rewrite the variant it receives, so it works on a copy and formatting still
  // starts from the value the caller gave.
  Variant value = AEditValue;
  Variant displayValue;
  // A rejected value skips formatting and is shown as its own text. Both ways meet again below, so
  // masking and letter case apply to either.
  if (IsEditValueValid(value, editFocused))
    PrepareDisplayValue(AEditValue, displayValue, editFocused);
  else if (cxVariantHoldsDateTime(AEditValue))
    displayValue = Variant(InvalidDateText(AEditValue));
  else
    displayValue = Variant(VarToStr(AEditValue));
  String text = VarToStr(displayValue);
  DisplayValueToDisplayText(text);
  return text;
}

void TcxCustomTextEditProperties::PrepareDisplayValue(const Variant& AEditValue, Variant& ADisplayValue,
                                                      bool AEditFocused) {
  // Editors without value bounds treat the value as text and use no number format. An array of
  // more than one dimension has no single text and is shown as empty.
  if (!SupportsValueBounds()) {
    if (VarIsArray(AEditValue) && VarArrayDimCount(AEditValue) != 1)
      ADisplayValue = Variant(String());
    else
      ADisplayValue = Variant(VarToStr(AEditValue));
    return;
  }
  if (VarIsNull(AEditValue) || VarIsEmpty(AEditValue)) {
    ADisplayValue = Variant(String());
    return;
  }
  // From here on a number is needed. Strings are let through because they may hold one; other
  // types, dates among them, raise the conversion error, so callers must be ready for an
  // exception.
  if (!VarIsNumeric(AEditValue) && !VarIsStr(AEditValue) && !cxVariantIsNumberOrBcd(AEditValue))
    throw EConvertError(cxLookUpResourceString(&cxSEditNumericValueConvertError));
  const String text = VarToStr(AEditValue);
  // An unfocused editor uses the display format, or the plain text if there is none. The edit
  // format rules below apply to a focused editor only.
  if (!AEditFocused) {
    const String format = DisplayFormat();
    ADisplayValue = Variant(format.empty() ? text : FormatFloat(format, VarAsType(AEditValue, varDouble).AsDouble()));
    return;
  }
  bool isCurrency, isOnGetTextAssigned;
  String format;
  GetEffectiveEditFormat(isCurrency, isOnGetTextAssigned, format, nullptr);
  // Without a provider 15 significant digits are used, about what a double holds reliably.
  const int precision = IDefaultValuesProvider() ? IDefaultValuesProvider()->DefaultPrecision() : 15;
  TBcd bcd;
  // Currency amounts go through the decimal type, which avoids binary rounding, and show the
  // system's number of currency decimals. Text that cannot be read as a number stays as it is.
  if (isCurrency) {
    ADisplayValue = Variant(TryStrToBcd(text, bcd)
                                ? BcdToStrF(bcd, ffFixed, precision, FormatSettings().CurrencyDecimals)
                                : text);
  } else if (!format.empty()) {
    ADisplayValue = Variant(FormatFloat(format, VarAsType(AEditValue, varDouble).AsDouble()));
  } else {
    // The decimal type keeps 63 places: a number whose digits lie past them
    // (a tiny amount, a denormal) would show rounded to 0 and be stored as 0
    // on the next edit, so it shows its own text.
    const bool beyondPlaces = VarIsNumeric(AEditValue) && [&] {
      const double number = std::fabs(VarAsType(AEditValue, varDouble).AsDouble());
      // The limit is ten to the power of the precision minus 63. With 15 digits that is 1e-48: a
      // number of that size has its 15 digits at places 48 to 62, which still fit, while those of
      // a smaller one may not. A precision below 1 is treated as 1.
      return number != 0 && number < std::pow(10.0, std::max(precision, 1) - 63);
    }();
    String result = !beyondPlaces && TryStrToBcd(text, bcd) ? BcdToStrF(bcd, ffGeneral, precision, 0) : text;
    // Separators are added to plain numbers alone; when a format is in force, its own pattern
    // decides the grouping.
    if (UsesThousandSeparator(false)) cxInsertThousandSeparators(result);
    ADisplayValue = Variant(result);
  }
}

// The bounds are tested before the base validation, which runs in either case and receives the
// error state by reference, so it can see or replace the result.
void TcxCustomTextEditProperties::ValidateDisplayValue(Variant& ADisplayValue, String& AErrorText, TObject* AEdit,
                                                       bool& AError) {
  if (SupportsValueBounds() && HasValueBounds()) CheckValueBounds(ADisplayValue, AErrorText, AEdit, AError);
  inherited::ValidateDisplayValue(ADisplayValue, AErrorText, AEdit, AError);
}

void TcxCustomTextEditProperties::DefineProperties(TFiler* Filer) {
  inherited::DefineProperties(Filer);
  // An older stream form kept the display format's flag apart; read, never written.
  Filer->DefineProperty(L"IsDisplayFormatAssigned",
                        [this](TReader* Reader) { ReadIsDisplayFormatAssigned(Reader); }, nullptr, false);
}

void TcxCustomTextEditProperties::ReadIsDisplayFormatAssigned(TReader* Reader) {
  // Only a stored true has an effect; false does not take back a flag that was set by reading a
  // display format.
  if (Reader->ReadBoolean()) AssignedValues()->SetDisplayFormat(true);
}

// An assigned format is returned even when empty, which is how a default can be switched off. The
// provider's format is used only if it has text, and the class default comes last.
String TcxCustomTextEditProperties::DisplayFormat() {
  if (AssignedValues()->DisplayFormat()) return FDisplayFormat;
  if (IDefaultValuesProvider() && !IDefaultValuesProvider()->DefaultDisplayFormat().empty())
    return IDefaultValuesProvider()->DefaultDisplayFormat();
  String format;
  GetDefaultDisplayFormat(format);
  return format;
}

void TcxCustomTextEditProperties::SetDisplayFormat(const String& Value) {
  // The flag is part of the comparison: setting a text equal to the one already stored, but not
  // assigned, still makes it an explicit setting.
  if (AssignedValues()->DisplayFormat() && FDisplayFormat == Value) return;
  // The flag is raised before the text is stored, so the bracket keeps listeners from seeing the
  // new flag with the old text.
  TTextPropertiesUpdate bracket(this);
  AssignedValues()->SetDisplayFormat(true);
  FDisplayFormat = Value;
  Changed();
}

// Asks without an editor and drops the two flags, so a currency default shows up here as an empty
// format.
String TcxCustomTextEditProperties::EditFormat() {
  bool isCurrency, isOnGetTextAssigned;
  String format;
  GetEffectiveEditFormat(isCurrency, isOnGetTextAssigned, format, nullptr);
  return format;
}

void TcxCustomTextEditProperties::SetEditFormat(const String& Value) {
  if (AssignedValues()->EditFormat() && FEditFormat == Value) return;
  TTextPropertiesUpdate bracket(this);
  AssignedValues()->SetEditFormat(true);
  FEditFormat = Value;
  Changed();
}

// While the flag is off, the stored length is ignored and the provider's default is asked for at
// each call.
int TcxCustomTextEditProperties::MaxLength() {
  return AssignedValues()->MaxLength() ? FMaxLength : GetDefaultMaxLength();
}

void TcxCustomTextEditProperties::SetMaxLength(int Value) {
  // Negative lengths are taken as 0, so -5 and 0 give the same setting.
  if (Value < 0) Value = 0;
  if (AssignedValues()->MaxLength() && FMaxLength == Value) return;
  // The length is stored before anyone is told, since the handler may read it back. With the flag
  // already set, the flag's setter would return early and report nothing, hence the direct call.
  FMaxLength = Value;
  if (AssignedValues()->MaxLength())
    HandleMaxLengthChanged();
  else
    AssignedValues()->SetMaxLength(true);  // notifies through HandleMaxLengthChanged
}

// Generates setters that act only on a real change, so assigning the current value triggers no
// update of the editors.
#define CX_TEXT_SETTER(Name, Type, Field)                         \
  void TcxCustomTextEditProperties::Set##Name(Type Value) {       \
    if (Field == Value) return;                                   \
    Field = Value;                                                \
    Changed();                                                    \
  }
CX_TEXT_SETTER(EchoMode, TcxEditEchoMode, FEchoMode)
CX_TEXT_SETTER(HideCursor, bool, FHideCursor)
CX_TEXT_SETTER(HideSelection, bool, FHideSelection)
CX_TEXT_SETTER(ImeMode, TImeMode, FImeMode)
CX_TEXT_SETTER(ImeName, const TImeName&, FImeName)
CX_TEXT_SETTER(IncrementalSearch, bool, FIncrementalSearch)
CX_TEXT_SETTER(MRUMode, bool, FMRUMode)
CX_TEXT_SETTER(OEMConvert, bool, FOEMConvert)
CX_TEXT_SETTER(PasswordChar, Char, FPasswordChar)
CX_TEXT_SETTER(UseDisplayFormatWhenEditing, bool, FUseDisplayFormatWhenEditing)
#undef CX_TEXT_SETTER

void TcxCustomTextEditProperties::SetFixedListSelection(bool Value) {
  if (FFixedListSelection == Value) return;
  FFixedListSelection = Value;
  // The value is stored in any style, but a change is reported only for the fixed list style, the
  // one it matters to here.
  if (GetEditingStyle() == esFixedList) Changed();
}

// The style has no field of its own: it is worked out from the button style and FHideCursor, and
// the button styles take precedence over the cursor setting.
TcxTextEditViewStyle TcxCustomTextEditProperties::ViewStyle() const {
  switch (ButtonsViewStyle()) {
    case bvsButtonsOnly:
      return vsButtonsOnly;
    case bvsButtonsAutoWidth:
      return vsButtonsAutoWidth;
    default:
      return FHideCursor ? vsHideCursor : vsNormal;
  }
}

void TcxCustomTextEditProperties::SetViewStyle(TcxTextEditViewStyle Value) {
  if (Value == ViewStyle()) return;
  // One style is spread over two settings, so both are changed within one update.
  TTextPropertiesUpdate bracket(this);
  SetButtonsViewStyle(Value == vsButtonsOnly        ? bvsButtonsOnly
                      : Value == vsButtonsAutoWidth ? bvsButtonsAutoWidth
                                                    : bvsNormal);
  // The cursor is hidden for the button styles too, not only for vsHideCursor. Going back to
  // vsNormal clears the setting, whatever value it had before a button style was chosen.
  SetHideCursor(Value != vsNormal);
}

bool TcxCustomTextEditProperties::CanIncrementalSearch() {
  const TcxEditEditingStyle style = GetEditingStyle();
  // The option counts only for the plain edit style. Both list styles search regardless of it,
  // which fits their rule that a text must match an item.
  return (style == esEdit && FIncrementalSearch) || style == esEditList || style == esFixedList;
}

BEGIN_CLASS(TcxCustomTextEditProperties, TcxCustomEditProperties,
            (ConstructWith<TcxCustomTextEditProperties, TPersistent>))
  b.DeclareProp(L"AssignedValues", &TcxCustomTextEditProperties::AssignedValues,
                &TcxCustomTextEditProperties::SetAssignedValues);
  // The defaults given in this block decide what is left out of the stream, so each must agree
  // with the field's initial value, or a skipped property would load as something else.
  DefaultValue(b.DeclareProp(L"CharCase", &TcxCustomTextEditProperties::CharCase, &TcxCustomTextEditProperties::SetCharCase), ecNormal);
  // Stored only when assigned and not empty. An assigned empty text is recorded by the flag in
  // AssignedValues, and an inherited default is not written at all.
  b.DeclareProp(L"DisplayFormat", &TcxCustomTextEditProperties::DisplayFormat, &TcxCustomTextEditProperties::SetDisplayFormat)
      .Stored = [](TObject* o) {
    auto* p = static_cast<TcxCustomTextEditProperties*>(o);
    return p->AssignedValues()->DisplayFormat() && !p->FDisplayFormat.empty();
  };
  DefaultValue(b.DeclareProp(L"EchoMode", &TcxCustomTextEditProperties::EchoMode, &TcxCustomTextEditProperties::SetEchoMode), eemNormal);
  b.DeclareProp(L"EditFormat", &TcxCustomTextEditProperties::EditFormat, &TcxCustomTextEditProperties::SetEditFormat)
      .Stored = [](TObject* o) {
    auto* p = static_cast<TcxCustomTextEditProperties*>(o);
    return p->AssignedValues()->EditFormat() && !p->FEditFormat.empty();
  };
  DefaultValue(b.DeclareProp(L"HideSelection", &TcxCustomTextEditProperties::HideSelection, &TcxCustomTextEditProperties::SetHideSelection), true);
  DefaultValue(b.DeclareProp(L"ImeMode", &TcxCustomTextEditProperties::ImeMode, &TcxCustomTextEditProperties::SetImeMode), imDontCare);
  b.DeclareProp(L"ImeName", &TcxCustomTextEditProperties::ImeName, &TcxCustomTextEditProperties::SetImeName);
  DefaultValue(b.DeclareProp(L"ImmediateUpdateText", &TcxCustomTextEditProperties::ImmediateUpdateText, &TcxCustomTextEditProperties::SetImmediateUpdateText), false);
  DefaultValue(b.DeclareProp(L"IncrementalSearch", &TcxCustomTextEditProperties::IncrementalSearch, &TcxCustomTextEditProperties::SetIncrementalSearch), true);
  b.DeclareProp(L"LookupItems", &TcxCustomTextEditProperties::LookupItems, &TcxCustomTextEditProperties::SetLookupItems);
  DefaultValue(b.DeclareProp(L"LookupItemsSorted", &TcxCustomTextEditProperties::LookupItemsSorted, &TcxCustomTextEditProperties::SetLookupItemsSorted), false);
  b.DeclareProp(L"MaxLength", &TcxCustomTextEditProperties::MaxLength, &TcxCustomTextEditProperties::SetMaxLength)
      .Stored = [](TObject* o) { return static_cast<TcxCustomTextEditProperties*>(o)->AssignedValues()->MaxLength(); };
  DefaultValue(b.DeclareProp(L"OEMConvert", &TcxCustomTextEditProperties::OEMConvert, &TcxCustomTextEditProperties::SetOEMConvert), false);
  DefaultValue(b.DeclareProp(L"PasswordChar", &TcxCustomTextEditProperties::PasswordChar, &TcxCustomTextEditProperties::SetPasswordChar), Char(0));
  DefaultValue(b.DeclareProp(L"UseDisplayFormatWhenEditing", &TcxCustomTextEditProperties::UseDisplayFormatWhenEditing, &TcxCustomTextEditProperties::SetUseDisplayFormatWhenEditing), false);
  DefaultValue(b.DeclareProp(L"ViewStyle", &TcxCustomTextEditProperties::ViewStyle, &TcxCustomTextEditProperties::SetViewStyle), vsNormal);
  b.DeclareField(L"OnNewLookupDisplayText", &TcxCustomTextEditProperties::OnNewLookupDisplayText);
END_CLASS

BEGIN_CLASS(TcxTextEditProperties, TcxCustomTextEditProperties, (ConstructWith<TcxTextEditProperties, TPersistent>))
  b.Publish({L"Alignment", L"AssignedValues", L"CharCase", L"EchoMode", L"HideSelection", L"ImeMode", L"ImeName",
             L"IncrementalSearch", L"LookupItems", L"LookupItemsSorted", L"MaxLength", L"OEMConvert", L"PasswordChar",
             L"ReadOnly", L"UseLeftAlignmentOnEditing", L"OnNewLookupDisplayText"});
END_CLASS

// ---------------------------------------------------------------------------
// Thousand separators
// ---------------------------------------------------------------------------

void cxRemoveThousandSeparators(String& AText) {
  const Char separator = FormatSettings().ThousandSeparator;
  // Removes the character wherever it stands, not just between groups of three: with a comma as
  // separator, "1,2,3" becomes "123".
  std::erase(AText, separator);
}

// Groups the integer digits and keeps surrounding blanks, the fraction and the exponent as they
// were. With a comma and a point as separators, " 1234567.5e3 " becomes " 1,234,567.5e3 ". Text
// that is already grouped gives the same result again.
void cxInsertThousandSeparators(String& AText) {
  std::size_t head = 0;
  while (head < AText.size() && AText[head] <= L' ') ++head;
  std::size_t tail = AText.size();
  while (tail > head && AText[tail - 1] <= L' ') --tail;
  const String leading = AText.substr(0, head);
  const String trailing = AText.substr(tail);
  String text = AText.substr(head, tail - head);
  String exponent;
  // The exponent is cut off before grouping. Without this, a number with no decimal separator
  // would have its digits counted from the end of the exponent.
  const std::size_t e = text.find_first_of(L"Ee");
  if (e != String::npos) {
    exponent = text.substr(e);
    text.erase(e);
  }
  // Old separators must go before the integer part is measured: removing them shifts positions,
  // and one left in place would stop the digit scan.
  cxRemoveThousandSeparators(text);
  std::size_t integerEnd = text.find(FormatSettings().DecimalSeparator);
  if (integerEnd == String::npos) integerEnd = text.size();
  const Char separator = FormatSettings().ThousandSeparator;
  int digits = 0;
  // Runs from right to left, so an insertion moves only characters already passed and the
  // remaining indexes stay valid. For "1234567" separators go before the 5 and then before the 2.
  for (std::size_t i = integerEnd; i > 0; --i) {
    const Char c = text[i - 1];
    // A sign or any other character ends the integer part. In "-123" the third digit has the sign
    // on its left, so no separator follows the minus.
    if (c < L'0' || c > L'9') break;
    ++digits;
    // A separator before every third digit that still has a digit on its left.
    if (digits % 3 == 0 && i >= 2 && text[i - 2] >= L'0' && text[i - 2] <= L'9') text.insert(i - 1, 1, separator);
  }
  AText = leading + text + exponent + trailing;
}

// Empty text is not a number. Separators are removed from a copy because the float conversion does
// not accept them, so "1,234" counts as numeric where the comma is the separator, and the caller's
// text is unchanged.
bool cxTextIsNumeric(const String& AText) {
  if (AText.empty()) return false;
  String text = AText;
  cxRemoveThousandSeparators(text);
  double value;
  return TryStrToFloat(text, value);
}
