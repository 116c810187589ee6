/*
 * Implements a numeric editor whose number is stepped by its buttons, the arrow and page keys, the
 * mouse wheel or an auto-repeat timer, or typed as text. The properties hold bounds, steps, value
 * type and overflow rule and do the conversions. The editor keeps the current number in
 * FInternalValue and notes in FIsCustomText whether the text was typed instead. A step runs from
 * Increment through CalcNewValue and AddStepWithinRange and returns to the text; typed text is
 * read by TextToValue and bounded on validation. View data places the buttons, view info paints
 * them. Application handlers may free the editor midway, so code running after them first checks
 * that it still exists.
 */
#include "editors/family/cxSpinEdit.h"

#include "platform/core/Filer.h"
#include "editors/core/cxEditConsts.h"
#include "editors/core/cxEditPaintUtils.h"
#include "editors/core/cxEditRepositoryItems.h"
#include "foundation/cxContainerRoutines.h"
#include "foundation/cxControlsTimer.h"
#include "foundation/cxGeometry.h"
#include "foundation/cxGraphicsCanvas.h"
#include "foundation/dxCore.h"
#include "foundation/dxOffice11.h"
#include "foundation/dxThemeManager.h"
#include "foundation/dxUxTheme.h"
#include "platform/core/SysUtils.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// The end of the float type's range, a little under the largest finite double (about 1.797E308).
// Infinite bounds are pulled in to it, and typed numbers beyond it are refused.
constexpr double kSpinFloatLimit = 1.7E308;
// The timer starts with this interval and HandleSpinTimer switches to the repeat interval on the
// first tick. The interval itself tells that first tick apart, so no separate flag exists.
constexpr Cardinal kSpinFirstDelay = 400;
constexpr Cardinal kSpinRepeatDelay = 100;

// Nearest integer, halves to the even neighbour, saturated to the 64-bit range.
Int64 SpinRoundToInt64(double AValue) {
  // A not-a-number value fails both range comparisons below and would reach the cast, whose result
  // is then undefined, so it is turned into 0 first.
  if (std::isnan(AValue)) return 0;
  const double r = std::nearbyint(AValue);
  // As a double this literal is 2^63, one more than LLONG_MAX, so the test has to be >=: a value
  // equal to it no longer fits the cast. In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
  if (r >= 9223372036854775807.0) return LLONG_MAX;
  if (r <= -9223372036854775808.0) return LLONG_MIN;
  return static_cast<Int64>(r);
}

// A Boolean variant also counts as numeric for VarIsNumeric; it is ruled out here so that True is
// not taken for a number to count from.
bool SpinIsNumeric(const Variant& AValue) { return VarIsNumeric(AValue) && !VarIsType(AValue, varBoolean); }

// A number the editor can count from: an infinite or not-a-number value (a
// damaged stored or bound value) counts as no value, like Null.
bool SpinIsCountable(const Variant& AValue) {
  if (!SpinIsNumeric(AValue)) return false;
  return !VarIsFloat(AValue) || std::isfinite(VarAsType(AValue, varDouble).AsDouble());
}

// Whether the properties' owner is being read from a stored form.
bool SpinPropertiesAreRead(TPersistent* AProperties) {
  // Without an owning component the answer is false, so an invalid step set on free-standing
  // properties raises an error as it does from code.
  TComponent* owning = cxFindOwningComponent(AProperties);
  return owning && (owning->ComponentState().Contains(csLoading) || owning->ComponentState().Contains(csReading));
}

// Sums and differences of the integer value type never wrap: a result past
// the type's range stays at its end.
Int64 SpinSatAdd(Int64 A, Int64 B) {
  // When the sum overflows, the sign of B tells the direction: only a positive B can push past the
  // top and only a negative one past the bottom. LLONG_MAX + 5 stays LLONG_MAX.
  Int64 r;
  if (__builtin_add_overflow(A, B, &r)) return B > 0 ? LLONG_MAX : LLONG_MIN;
  return r;
}
// The direction is mirrored compared with the addition: taking away a negative B runs past the
// top. LLONG_MAX - (-1) stays LLONG_MAX.
Int64 SpinSatSub(Int64 A, Int64 B) {
  Int64 r;
  if (__builtin_sub_overflow(A, B, &r)) return B < 0 ? LLONG_MAX : LLONG_MIN;
  return r;
}

// Tells the two upward buttons from the two downward ones. CalcNewValue uses it to choose the end
// at which a value lying outside the bounds comes in.
bool SpinIsForward(TcxSpinEditButton AButton) { return AButton == sebForward || AButton == sebFastForward; }

// A float step adds binary fractions: 0.1 + 0.2 gives 0.30000000000000004,
// and ten steps of 0.1 down from 1 end at 1.4E-16 rather than 0. The sum
// keeps the fifteen significant digits of the larger of its terms, the digits
// the editor shows and commits; what lies below them is the noise of the
// addition. Scales whose power of ten is no exact double stay as they are.
double SpinTrimStepNoise(double ASum, double AScale) {
  AScale = std::fabs(AScale);
  if (!std::isfinite(ASum) || !std::isfinite(AScale) || AScale == 0) return ASum;
  // The decimal place of the fifteenth significant digit of the scale. For 0.1 + 0.2 the scale is
  // 0.2, its logarithm rounds down to -1 and the exponent is -15, so 0.30000000000000004 is
  // rounded at the fifteenth decimal and becomes 0.3.
  const int exponent = static_cast<int>(std::floor(std::log10(AScale))) - 14;
  if (exponent < -22 || exponent > 22) return ASum;
  const double power = std::pow(10.0, std::abs(exponent));
  // Both branches use the positive power, which is an exact double. Multiplying by 1E-15 instead
  // would bring in an inexact factor and with it new noise in the last digits.
  return exponent < 0 ? std::nearbyint(ASum * power) / power : std::nearbyint(ASum / power) * power;
}

// A step more than one period (Max − Min + 1) long would leave the range
// after the one period the wrap takes away: it goes round as often as it fits.
Int64 SpinWrapInto(Int64 AValue, Int64 ALower, Int64 AUpper) {
  // Reversed bounds have no period to go round, so the value comes back as it is, like one already
  // inside.
  if (ALower > AUpper || (AValue >= ALower && AValue <= AUpper)) return AValue;
  // In unsigned arithmetic the differences cannot overflow; a range of every
  // value (period 0) holds any value and never comes here.
  const UInt64 period = UInt64(AUpper) - UInt64(ALower) + 1;
  // With bounds 1 and 12 the period is 12: a value of 26 gives 1 + (25 mod 12) = 2. The line below
  // counts down from the top in the same way, so -3 gives 12 - (15 mod 12) = 9.
  if (AValue > AUpper) return Int64(UInt64(ALower) + (UInt64(AValue) - UInt64(ALower)) % period);
  return Int64(UInt64(AUpper) - (UInt64(AUpper) - UInt64(AValue)) % period);
}

}  // namespace

// ---------------------------------------------------------------------------
// Buttons options and assigned values
// ---------------------------------------------------------------------------

void TcxSpinEditButtons::Assign(TPersistent* Source) {
  // A source of another class is left to the inherited method, which decides whether it can be
  // assigned at all.
  auto* source = dynamic_cast<TcxSpinEditButtons*>(Source);
  if (!source) {
    inherited::Assign(Source);
    return;
  }
  // The setters each report a change of their own; the bracket on the owning properties joins them
  // into one update. Equal values report nothing.
  FOwner->BeginUpdate();
  SetPosition(source->FPosition);
  SetShowFastButtons(source->FShowFastButtons);
  SetVisible(source->FVisible);
  FOwner->EndUpdate();
}

// The options have no listeners of their own. The owning properties take the change, and their
// CallOnPropertiesChanged brings the number of buttons in line with Visible and ShowFastButtons.
void TcxSpinEditButtons::Changed() { FOwner->Changed(); }

void TcxSpinEditButtons::SetPosition(TcxSpinEditButtonsPosition Value) {
  if (FPosition == Value) return;
  FPosition = Value;
  Changed();
}

void TcxSpinEditButtons::SetShowFastButtons(bool Value) {
  if (FShowFastButtons == Value) return;
  FShowFastButtons = Value;
  Changed();
}

void TcxSpinEditButtons::SetVisible(bool Value) {
  if (FVisible == Value) return;
  FVisible = Value;
  Changed();
}

// In this class ValueType is a flag saying that a value type was set explicitly, not the type
// itself. Only the flag is copied here; TcxCustomSpinEditProperties::Assign copies the type with
// it.
void TcxSpinEditPropertiesValues::Assign(TPersistent* Source) {
  auto* source = dynamic_cast<TcxSpinEditPropertiesValues*>(Source);
  Properties()->BeginUpdate();
  inherited::Assign(Source);
  if (source) SetValueType(source->FValueType);
  Properties()->EndUpdate();
}

void TcxSpinEditPropertiesValues::RestoreDefaults() {
  Properties()->BeginUpdate();
  inherited::RestoreDefaults();
  // With the flag cleared, ValueType() of the properties goes back to the type the default values
  // provider names, or to float without a provider. The stored FValueType stays but is no longer
  // looked at.
  SetValueType(false);
  Properties()->EndUpdate();
}

// ---------------------------------------------------------------------------
// Properties
// ---------------------------------------------------------------------------

TcxCustomSpinEditProperties::TcxCustomSpinEditProperties(TPersistent* AOwner) : TcxCustomMaskEditProperties(AOwner) {}

void TcxCustomSpinEditProperties::AfterConstruction() {
  inherited::AfterConstruction();
  // The backward and forward buttons exist before the options that count them.
  Buttons()->Add();
  // A button's position in the collection is its role: 0 backward, 1 forward, 2 fast backward, 3
  // fast forward. Layout, painting and stepping all cast the index to TcxSpinEditButton on that
  // footing.
  Buttons()->Add();
  FSpinButtons = Make<TcxSpinEditButtons>(this);
}

TcxCustomSpinEditProperties::~TcxCustomSpinEditProperties() { FreeAndNil(FSpinButtons); }

void TcxCustomSpinEditProperties::Assign(TPersistent* Source) {
  if (Source == this) return;  // what it would copy is what its clearing loses
  auto* source = dynamic_cast<TcxCustomSpinEditProperties*>(Source);
  if (!source) {
    inherited::Assign(Source);
    return;
  }
  // Held until the handler is copied too, so that listeners do not see a mixture of old and new
  // settings, for example a new Increment with the old value type.
  BeginUpdate();
  inherited::Assign(Source);
  FSpinButtons->Assign(source->FSpinButtons);
  SetCanEdit(source->FCanEdit);
  SetCircular(source->FCircular);
  SetIncrement(source->FIncrement);
  SetLargeIncrement(source->FLargeIncrement);
  SetExceptionOnInvalidInput(source->FExceptionOnInvalidInput);
  SetUseCtrlIncrement(source->FUseCtrlIncrement);
  // The flag is cleared first so that a source without an explicit type leaves this object without
  // one as well. When the source has one, SetValueType finds the flag off and stores the type even
  // if FValueType happens to equal it.
  AssignedValues()->SetValueType(false);
  if (source->AssignedValues()->ValueType()) SetValueType(source->FValueType);
  FOnGetValue = source->FOnGetValue;
  EndUpdate();
}

// Decides what a step past a bound does. Circular wins over clamping; without either the step is
// refused and the value stays where it is.
TcxSpinOverflowMode TcxCustomSpinEditProperties::GetSpinOverflowMode() {
  if (FCircular) return csomWrap;
  return ClampsSpinValue() ? csomClamp : csomStop;
}

// The widest range the value type allows, used for a side that has no bound in use. The result is
// a double or an Int64 to match the type, so later comparisons stay within one type.
void TcxCustomSpinEditProperties::GetValueTypeLimit(bool AHigh, Variant& AValue) {
  if (ValueType() == vtFloat)
    AValue = Variant(AHigh ? kSpinFloatLimit : -kSpinFloatLimit);
  else
    AValue = Variant(Int64(AHigh ? LLONG_MAX : LLONG_MIN));
}

// An infinite bound holds at the end of the value type's range: a step
// never counts past it to an infinite value.
double TcxCustomSpinEditProperties::SpinBound(bool AMax) {
  return std::clamp(AMax ? MaxValue() : MinValue(), -kSpinFloatLimit, kSpinFloatLimit);
}

void TcxCustomSpinEditProperties::GetSpinMaxValue(Variant& AValue) {
  // With the integer type a fractional bound is rounded to the nearest whole number, so a maximum
  // of 10.4 counts as 10. A bound that is not in use gives the end of the value type's range
  // instead.
  if (IsValueBoundUsed(true))
    AValue = ValueType() == vtInt ? Variant(SpinRoundToInt64(MaxValue())) : Variant(SpinBound(true));
  else
    GetValueTypeLimit(true, AValue);
  AValue = ConvertToValueType(AValue);
}

void TcxCustomSpinEditProperties::GetSpinMinValue(Variant& AValue) {
  // Mirrors GetSpinMaxValue for the lower end. Both return the value type itself, which
  // AddStepWithinRange relies on when it reads the bounds with AsInt64 or AsDouble.
  if (IsValueBoundUsed(false))
    AValue = ValueType() == vtInt ? Variant(SpinRoundToInt64(MinValue())) : Variant(SpinBound(false));
  else
    GetValueTypeLimit(false, AValue);
  AValue = ConvertToValueType(AValue);
}

void TcxCustomSpinEditProperties::EditValueToSpinValue(const Variant& AEditValue, Variant& AValue) {
  // No value counts as plain 0 here, without regard to the bounds; ZeroClamped is the variant that
  // respects them. A text that is no number makes the conversion throw, so callers check the value
  // with IsEditValueValid first or catch the exception.
  if (VarIsNull(AEditValue) || VarIsEmpty(AEditValue) || (VarIsStr(AEditValue) && AEditValue.AsString().empty()))
    AValue = ConvertToValueType(Variant(0));
  else
    AValue = ConvertToValueType(AEditValue);
}

Variant TcxCustomSpinEditProperties::ConvertToValueType(const Variant& AValue) {
  // Brings any convertible value to the one type the editor counts in: double for vtFloat, Int64
  // for vtInt. The order of the integer cases matters, because each special source has to be
  // caught before the general conversion at the end.
  if (ValueType() == vtFloat) {
    const double d = VarAsType(AValue, varDouble).AsDouble();
    return Variant(d);
  }
  // Fractions are rounded here by the editor's own rule, so 2.5 becomes 2 and 3.5 becomes 4, and a
  // number too large for Int64 stops at the end of the range.
  if (VarIsFloat(AValue) || VarIsType(AValue, varCurrency))
    return Variant(SpinRoundToInt64(VarAsType(AValue, varDouble).AsDouble()));
  if (VarIsType(AValue, varUInt64)) {
    const UInt64 u = AValue.AsUInt64();
    // An unsigned value above LLONG_MAX has no Int64 counterpart; it is held at the maximum rather
    // than turning negative in the cast.
    return Variant(u > UInt64(LLONG_MAX) ? Int64(LLONG_MAX) : Int64(u));
  }
  return Variant(VarAsType(AValue, varInt64).AsInt64());
}

Variant TcxCustomSpinEditProperties::ConvertNumericToValueType(const Variant& AValue) {
  // For places where Null, a text or a Boolean has to survive unchanged. ConvertToValueType would
  // try to make a number of it.
  return SpinIsNumeric(AValue) ? ConvertToValueType(AValue) : AValue;
}

double TcxCustomSpinEditProperties::GetIncrement(TcxSpinEditButton AButton) {
  // The button supplies only the sign, so a negative Increment makes the forward button count
  // down. A value outside the four buttons matches no case and ends in the exception.
  switch (AButton) {
    case sebBackward: return -FIncrement;
    case sebForward: return FIncrement;
    case sebFastBackward: return -FLargeIncrement;
    case sebFastForward: return FLargeIncrement;
  }
  throw EdxException(L"TcxCustomSpinEditProperties.GetIncrement fails");
}

bool TcxCustomSpinEditProperties::TryTextToValue(const String& AText, Variant& AValue) {
  // AValue is Null after a failure, so a caller that ignores the result does not carry on with an
  // old number.
  AValue = Null();
  if (ValueType() == vtFloat) {
    double d = 0;
    // Infinity, not-a-number and numbers past the float limit are refused even where the text
    // parses, since no step could be counted from them.
    if (!TryStrToFloat(AText, d) || !std::isfinite(d) || d > kSpinFloatLimit || d < -kSpinFloatLimit) return false;
    AValue = Variant(d);
    return true;
  }
  Int64 i = 0;
  // The integer type takes whole numbers only: a text with a fraction, such as 2.5, is refused
  // here and not rounded, unlike a numeric variant passed to ConvertToValueType.
  if (!TryStrToInt64(AText, i)) return false;
  AValue = Variant(i);
  return true;
}

// A value inside the bounds comes back with the type it had, a clamped one as a double. Callers
// that need the value type convert afterwards, as ZeroClamped does. Anything that is not a number
// passes through untouched.
Variant TcxCustomSpinEditProperties::ClampToBounds(const Variant& AValue) {
  Variant result = AValue;
  if (!SpinIsNumeric(result)) return result;
  const double d = VarAsType(result, varDouble).AsDouble();
  if (IsValueBoundUsed(false) && d < SpinBound(false))
    result = Variant(SpinBound(false));
  else if (IsValueBoundUsed(true) && d > SpinBound(true))
    result = Variant(SpinBound(true));
  return result;
}

// The number that takes the place of a missing or unusable value: 0, or the bound nearest to it.
// With bounds 5 and 10 it is 5, with a maximum of -3 it is -3.
Variant TcxCustomSpinEditProperties::ZeroClamped() { return ConvertToValueType(ClampToBounds(Variant(0))); }

bool TcxCustomSpinEditProperties::IsDisplayValueValid(Variant& ADisplayValue, bool AEditFocused) {
  if (!inherited::IsDisplayValueValid(ADisplayValue, AEditFocused)) return false;
  // When numeric checking is off, the inherited answer is enough and the text may be anything.
  if (!ValidatesNumericText()) return true;
  const String text = Trim(ADisplayValue.AsString());
  // An empty text is acceptable: it means no value, and TextToValue decides whether that becomes
  // Null or zero.
  if (text.empty()) return true;
  try {
    Variant v;
    if (!TryTextToValue(text, v)) return false;
    Variant lo, hi;
    GetSpinMinValue(lo);
    GetSpinMaxValue(hi);
    // Out of the bounds the number's own text replaces what was typed; the
    // value is clamped later, by validation.
    if (v < lo || v > hi) ADisplayValue = Variant(v.AsString());
    return true;
  } catch (const EConvertError&) {
    return false;
  } catch (const EVariantError&) {
    return false;
  }
}

bool TcxCustomSpinEditProperties::IsEditValueValid(Variant& AEditValue, bool) {
  // Texts and numbers alike go through TryTextToValue and are replaced by the number it reads, so
  // the text 12 leaves as the number 12. With the integer type a numeric 2.5 is refused, because
  // its text is no whole number.
  if (VarIsStr(AEditValue) || SpinIsNumeric(AEditValue)) {
    Variant v;
    if (VarIsStr(AEditValue) && AEditValue.AsString().empty()) {
      // An empty text counts as no value.
    } else {
      if (!TryTextToValue(AEditValue.AsString(), v)) return false;
      AEditValue = v;
    }
  } else if (!VarIsNull(AEditValue) && !VarIsEmpty(AEditValue) && !VarIsType(AEditValue, varDate)) {
    // Besides texts and numbers only Null, an unset value and a date may stand for a number. A
    // Boolean is turned away here.
    return false;
  }
  // A trial run: the converted number is thrown away, and only whether the conversion throws
  // matters. EditValueToSpinValue can then be called on the same value without a failure.
  try {
    Variant v;
    EditValueToSpinValue(AEditValue, v);
    ConvertNumericToValueType(v);
    return true;
  } catch (const Exception&) {
    return false;
  }
}

void TcxCustomSpinEditProperties::ValidateDisplayValue(Variant& ADisplayValue, String& AErrorText, TObject* AEdit,
                                                       bool& AError) {
  auto* edit = dynamic_cast<TcxCustomSpinEdit*>(AEdit);
  // Without a spin editor there is no value to bring into the bounds; the text goes to the
  // validate handlers as it came.
  if (edit) {
    Variant v;
    if (edit->IsCustomText()) {
      // The value handler may free the editor, and these properties with it
      // or with their repository item: the validation ends there.
      TAliveScope alive{this, edit};
      AError = !edit->TextToValue(ADisplayValue, false, AErrorText, v);
      if (!alive) return;
    } else {
      // The text was not typed, so the stored number is used. Reading it back from the text could
      // lose digits that the format does not show.
      v = edit->InternalValue();
    }
    if (!AError) {
      // Null comes from an emptied text and is judged and shown as zero within the bounds.
      if (VarIsNull(v)) v = ZeroClamped();
      Variant lo, hi;
      GetSpinMinValue(lo);
      GetSpinMaxValue(hi);
      // A value handler may have supplied something that is no number; comparing that with the
      // bounds would mean nothing, so it is passed on as it is.
      const bool outside = SpinIsNumeric(v) && (v < lo || v > hi);
      // With bounds 0 and 100 a typed 150 turns silently into 100. With ExceptionOnInvalidInput it
      // stays 150 in the text and is reported as an error below.
      if (!FExceptionOnInvalidInput && outside) v = v < lo ? lo : hi;
      ADisplayValue = Variant(v.AsString());
      if (FExceptionOnInvalidInput && outside) {
        AError = true;
        AErrorText = cxLookUpResourceString(&cxSEditValueOutOfBounds);
      }
    }
  }
  // The bounds are settled above; only the handlers remain. No general
  // message is filled in: unreadable text without ExceptionOnInvalidInput
  // takes the focus back silently.
  bool changed = false;
  RunValidateHandlers(ADisplayValue, AErrorText, changed, AEdit, AError);
}

void TcxCustomSpinEditProperties::PrepareDisplayValue(const Variant& AEditValue, Variant& ADisplayValue,
                                                      bool AEditFocused) {
  inherited::PrepareDisplayValue(AEditValue, ADisplayValue, AEditFocused);
  // The general number format keeps 15 digits; a whole number of the integer
  // type shows all of its digits unless a format says otherwise.
  if (!VarIsOrdinal(AEditValue) || VarIsType(AEditValue, varBoolean)) return;
  bool isCurrency = false, isOnGetTextAssigned = false;
  String format;
  if (AEditFocused)
    GetEffectiveEditFormat(isCurrency, isOnGetTextAssigned, format, nullptr);
  else
    format = DisplayFormat();
  // A currency or explicit format keeps the inherited text. Otherwise 1234567890123456789 is
  // written with all nineteen digits, where fifteen would replace the last four by an
  // approximation.
  if (isCurrency || !format.empty()) return;
  String text = VarToStr(AEditValue);
  if (AEditFocused && UsesThousandSeparator(false)) cxInsertThousandSeparators(text);
  ADisplayValue = Variant(text);
}

TcxDataEditValueSource TcxCustomSpinEditProperties::GetEditValueSource(bool AEditFocused) {
  IcxEditDefaultValuesProvider* provider = IDefaultValuesProvider();
  // The text of the data source is shown only while the editor is not being edited, has no display
  // format of its own and the provider defines one. During editing the value itself is used, since
  // the formatted text might not parse back.
  const bool text = !AEditFocused && !AssignedValues()->DisplayFormat() && provider &&
                    provider->IsDisplayFormatDefined(true);
  return text ? evsText : evsValue;
}

void TcxCustomSpinEditProperties::GetFallbackDisplayValue(Variant& AValue) {
  // Formatted as for a focused editor, so the fallback follows the edit format and not the display
  // format.
  PrepareDisplayValue(ZeroClamped(), AValue, true);
}

void TcxCustomSpinEditProperties::DefineProperties(TFiler* Filer) {
  inherited::DefineProperties(Filer);
  // A float property equal to 0 is never written; these flags carry it.
  auto* ancestor = dynamic_cast<TcxCustomSpinEditProperties*>(Filer->Ancestor());
  // With an inherited form the flag is written only if the ancestor's step is not 0 already.
  // Ancestor 1 and step 0 writes it; ancestor 0 and step 0 writes nothing, because the ancestor
  // supplies the 0.
  const bool zeroIncrement = FIncrement == 0 && (!ancestor || ancestor->FIncrement != 0);
  const bool zeroLarge = FLargeIncrement == 0 && (!ancestor || ancestor->FLargeIncrement != 0);
  Filer->DefineProperty(
      L"ZeroIncrement", [this](TReader* Reader) { if (Reader->ReadBoolean()) SetIncrement(0); },
      [](TWriter* Writer) { Writer->WriteBoolean(true); }, zeroIncrement);
  Filer->DefineProperty(
      L"ZeroLargeIncrement", [this](TReader* Reader) { if (Reader->ReadBoolean()) SetLargeIncrement(0); },
      [](TWriter* Writer) { Writer->WriteBoolean(true); }, zeroLarge);
}

void TcxCustomSpinEditProperties::CallOnPropertiesChanged() {
  // AfterConstruction adds the first two buttons before the options object exists, so a change
  // reported then finds a null pointer and leaves the collection alone.
  if (FSpinButtons) {
    // Hidden buttons give an empty collection, the plain pair two, the fast pair four. Other code
    // relies on these counts, for example by taking four or more to mean that fast buttons are
    // present.
    const int wanted = !FSpinButtons->Visible() ? 0 : FSpinButtons->ShowFastButtons() ? 4 : 2;
    const bool locked = ChangedLocked();
    // Adding or deleting a button reports a change of the properties, which would lead back here
    // in the middle of the loop. The previous lock state is put back afterwards, so a lock held by
    // a caller survives.
    LockUpdate(true);
    while (Buttons()->Count() < wanted) Buttons()->Add();
    while (Buttons()->Count() > wanted) Buttons()->Delete(0);
    LockUpdate(locked);
  }
  inherited::CallOnPropertiesChanged();
}

TcxCustomEditPropertiesValuesClass TcxCustomSpinEditProperties::GetValuesObjectClass() const {
  return TcxCustomEditPropertiesValuesClass::Of<TcxSpinEditPropertiesValues>();
}
TcxCustomEditViewDataClass TcxCustomSpinEditProperties::GetViewDataClass() const {
  return TcxCustomEditViewDataClass::Of<TcxSpinEditViewData>();
}
TcxCustomEditClass TcxCustomSpinEditProperties::GetContainerClass() const {
  return TcxCustomEditClass::Of<TcxSpinEdit>();
}
TcxCustomEditViewInfoClass TcxCustomSpinEditProperties::GetViewInfoClass() const {
  return TcxCustomEditViewInfoClass::Of<TcxSpinEditViewInfo>();
}

void TcxCustomSpinEditProperties::SetCanEdit(bool Value) {
  if (FCanEdit == Value) return;
  FCanEdit = Value;
  Changed();
}
void TcxCustomSpinEditProperties::SetCircular(bool Value) {
  if (FCircular == Value) return;
  FCircular = Value;
  Changed();
}
void TcxCustomSpinEditProperties::SetExceptionOnInvalidInput(bool Value) {
  if (FExceptionOnInvalidInput == Value) return;
  FExceptionOnInvalidInput = Value;
  Changed();
}
// A step that is no finite number would turn every value it is added to into
// one that is no number either: refused from code, and a stored one (a
// damaged form) leaves the step at its default so that the form still loads.
void TcxCustomSpinEditProperties::AcceptIncrement(double& AValue, double ADefault) {
  // A finite step passes unchanged. The parameter is a reference because the refused value is
  // replaced in the caller's variable, which the setter then compares and stores.
  if (std::isfinite(AValue)) return;
  if (!SpinPropertiesAreRead(this)) throw EcxEditError(cxLookUpResourceString(&cxSSpinEditInvalidNumericValue));
  AValue = ADefault;
}
void TcxCustomSpinEditProperties::SetIncrement(double Value) {
  // Runs before the comparison: not-a-number equals nothing, itself included, and would pass the
  // equality test as a new value every time. While a form is read, it is replaced by 1.
  AcceptIncrement(Value, 1.0);
  if (FIncrement == Value) return;
  FIncrement = Value;
  Changed();
}
void TcxCustomSpinEditProperties::SetLargeIncrement(double Value) {
  // Works as for Increment, with 10 as the step that replaces an unusable one during loading.
  AcceptIncrement(Value, 10.0);
  if (FLargeIncrement == Value) return;
  FLargeIncrement = Value;
  Changed();
}
void TcxCustomSpinEditProperties::SetUseCtrlIncrement(bool Value) {
  if (FUseCtrlIncrement == Value) return;
  FUseCtrlIncrement = Value;
  Changed();
}

TcxSpinEditValueType TcxCustomSpinEditProperties::ValueType() {
  // An explicit type wins, then the kind of number the default values provider reports, then
  // float. The answer can therefore change with the provider while FValueType stays the same,
  // which is why other code asks this method and not the field.
  if (AssignedValues()->ValueType()) return FValueType;
  IcxEditDefaultValuesProvider* provider = IDefaultValuesProvider();
  if (provider) return provider->DefaultIsFloatValue() ? vtFloat : vtInt;
  return vtFloat;
}

void TcxCustomSpinEditProperties::SetValueType(TcxSpinEditValueType Value) {
  // The flag is part of the comparison: setting vtFloat on fresh properties changes no visible
  // type but still has to be recorded, or a provider could later switch the editor to integers.
  if (AssignedValues()->ValueType() && FValueType == Value) return;
  BeginUpdate();
  AssignedValues()->SetValueType(true);
  FValueType = Value;
  Changed();
  EndUpdate();
}

// ---------------------------------------------------------------------------
// Editor
// ---------------------------------------------------------------------------

TcxCustomSpinEdit::~TcxCustomSpinEdit() { FreeAndNil(FTimer); }

TcxCustomEditPropertiesClass TcxCustomSpinEdit::GetPropertiesClass() const {
  return TcxCustomEditPropertiesClass::Of<TcxSpinEditProperties>();
}

TcxCustomEditPropertiesClass TcxSpinEdit::GetPropertiesClass() const {
  return TcxCustomEditPropertiesClass::Of<TcxSpinEditProperties>();
}

double TcxCustomSpinEdit::GetStepValue(TcxSpinEditButton AButton) {
  const double step = ActiveProperties()->GetIncrement(AButton);
  // The integer type counts in whole steps, so an increment of 1.5 steps by 2. An increment of 0.4
  // rounds to 0, and the step leaves the number as it is.
  return ActiveProperties()->ValueType() == vtInt ? std::nearbyint(step) : step;
}

Variant TcxCustomSpinEdit::Value() {
  TcxCustomSpinEditProperties* properties = ActiveProperties();
  Variant result;
  // During editing the answer comes from the typed text or, when the text was produced by the
  // editor, from FInternalValue. Outside editing the edit value is the source. PrepareEditValue
  // may throw for unreadable text when ExceptionOnInvalidInput is set, so callers have to expect
  // that.
  if (InternalFocused()) {
    if (FIsCustomText) {
      // Reading the typed text may run the value handler, which may free the
      // editor or the repository item whose settings these are: no value then.
      TAliveScope alive{this, properties};
      PrepareEditValue(Variant(Text()), result, true);
      // The result is an unset value, neither converted nor clamped. A caller has to check that
      // the editor still exists before it uses the result, as CalcNewValue and EnforceValueRange
      // do.
      if (!alive) return Variant();
    } else {
      result = FInternalValue;
    }
    if (!SpinIsCountable(result)) result = properties->ZeroClamped();
  } else {
    // A finite number is taken as it is, a text is parsed, and everything else (Null, infinity, an
    // empty or unreadable text) becomes zero within the bounds. The conversion at the end gives
    // each of these results the value type.
    const Variant ev = EditValue();
    if (SpinIsCountable(ev))
      result = ev;
    else if (SpinIsNumeric(ev))
      result = properties->ZeroClamped();
    else if (!VarIsStr(ev) || ev.AsString().empty())
      result = properties->ZeroClamped();
    else if (!properties->TryTextToValue(ev.AsString(), result))
      result = properties->ZeroClamped();
  }
  return properties->ConvertToValueType(result);
}

void TcxCustomSpinEdit::ValueToDisplayText(const Variant& AValue, String& AText) {
  Variant display;
  // The focus decides between the edit and the display format, so a step made during editing
  // yields text in the form the user types.
  ActiveProperties()->PrepareDisplayValue(AValue, display, InternalFocused());
  AText = display.AsString();
}

void TcxCustomSpinEdit::SetValue(const Variant& Value) {
  // Null, texts and Booleans are ignored without an error. A number outside the bounds is not
  // clamped here; that is left to validation and EnforceValueRange.
  if (!SpinIsNumeric(Value)) return;
  Variant v = Value;
  if (ActiveProperties()->IsEditValueValid(v, InternalFocused())) SetInternalEditValue(v);
}

bool TcxCustomSpinEdit::TextToValue(const Variant& ADisplayValue, bool ARaiseOnError, String& AErrorText,
                                    Variant& AValue) {
  TcxCustomSpinEditProperties* properties = ActiveProperties();
  const String text = VarIsNull(ADisplayValue) ? String() : Trim(ADisplayValue.AsString());
  // Emptied text is no error. It reads as Null unless the provider says that a value is required,
  // when zero within the bounds takes its place.
  if (text.empty()) {
    IcxEditDefaultValuesProvider* provider = properties->IDefaultValuesProvider();
    AValue = provider && provider->DefaultRequired() ? properties->ZeroClamped() : Null();
    return true;
  }
  bool error = !properties->TryTextToValue(text, AValue);
  if (error) {
    // The editor's own properties and a repository item's may both carry a value handler. The
    // editor's runs first, and the item's receives the value and error flag it left, so the last
    // one decides. Both are copied to local variables, so the loop does not read them from objects
    // a handler may have freed.
    TcxCustomSpinEditProperties* own = Properties();
    const TcxSpinEditGetValueEvent ownHandler = own->OnGetValue();
    const TcxSpinEditGetValueEvent itemHandler = properties != own ? properties->OnGetValue() : TcxSpinEditGetValueEvent();
    const bool ownAssigned = static_cast<bool>(ownHandler);
    const bool itemAssigned = static_cast<bool>(itemHandler);
    if (ownAssigned || itemAssigned) {
      AErrorText.clear();
      try {
        // A handler may free the editor, or the repository item whose
        // properties these are: nothing of either is read after that, and
        // the answer is an error the callers look behind.
        for (const TcxSpinEditGetValueEvent* handler : {&ownHandler, &itemHandler})
          if (*handler &&
              !CallUserCode({this, properties}, [&] { (*handler)(this, text, AValue, AErrorText, error); }))
            return false;
      } catch (const Exception& e) {
        // A caller that asked for exceptions gets the handler's own; for the others its message
        // becomes the error text.
        if (ARaiseOnError) throw;
        AErrorText = e.Message;
        return false;
      }
    }
  }
  if (error) {
    if (AErrorText.empty()) AErrorText = cxLookUpResourceString(&cxSSpinEditInvalidNumericValue);
    // Without ExceptionOnInvalidInput the failure stays silent: the text is emptied even if a
    // handler filled it, and only the false result tells the caller.
    if (!properties->ExceptionOnInvalidInput()) AErrorText.clear();
    if (ARaiseOnError && properties->ExceptionOnInvalidInput()) throw EcxEditError(AErrorText);
    // After unreadable text the last good number is handed back together with the false result, so
    // PrepareEditValue, which ignores that result, falls back to it.
    AValue = FInternalValue;
  }
  AValue = properties->ConvertNumericToValueType(AValue);
  return !error;
}

void TcxCustomSpinEdit::PrepareEditValue(const Variant& ADisplayValue, Variant& AEditValue, bool) {
  String errorText;
  // Throws for unreadable text only when ExceptionOnInvalidInput is set; otherwise AEditValue
  // receives the last good number.
  TextToValue(ADisplayValue, true, errorText, AEditValue);
}

// The longest step that still ends on the bound, signed: with bounds 0 and 10 and a value of 7 the
// upper limit is 3 and the lower -7. CalcNewValue asks for a step only when the value lies inside
// the bounds, so the upper limit is not negative and the lower not positive.
Variant TcxCustomSpinEdit::CalcStepLimit(const Variant& AValue, bool AHigh) {
  TcxCustomSpinEditProperties* properties = ActiveProperties();
  Variant limit;
  if (AHigh)
    properties->GetSpinMaxValue(limit);
  else
    properties->GetSpinMinValue(limit);
  if (properties->ValueType() == vtFloat) {
    const double l = limit.AsDouble(), v = VarAsType(AValue, varDouble).AsDouble();
    const double t = AHigh ? kSpinFloatLimit : -kSpinFloatLimit;
    // Two numbers of the same sign have a difference no larger than the bigger of them, so it can
    // be taken directly.
    if ((l >= 0) == (v >= 0)) return Variant(l - v);
    // With opposite signs the difference may leave the float range, so the test is rearranged to
    // stay inside it. Maximum 1E308 and value -1E308 give (1.7E308 - 1E308) - 1E308 = -3E307;
    // negative like the value, it shows that 2E308 would be too much, and the limit is held at
    // 1.7E308.
    const double d = (t - l) + v;
    if ((d < 0 && v < 0) || (d > 0 && v > 0)) return Variant(t);
    return Variant(l - v);
  }
  // Limit − V, saturated where the exact difference leaves the type.
  return Variant(SpinSatSub(limit.AsInt64(), VarAsType(AValue, varInt64).AsInt64()));
}

bool TcxCustomSpinEdit::AddStepWithinRange(Variant& AValue, const Variant& AStep) {
  TcxCustomSpinEditProperties* properties = ActiveProperties();
  // Everything below compares and adds in one type, so the step is converted before the limits are
  // looked at.
  const Variant step = properties->ConvertToValueType(AStep);
  const Variant lo = CalcStepLimit(AValue, false), hi = CalcStepLimit(AValue, true);
  Variant minV, maxV;
  properties->GetSpinMinValue(minV);
  properties->GetSpinMaxValue(maxV);
  const bool isFloat = properties->ValueType() == vtFloat;
  if (isFloat) {
    // Within the range once the noise is gone: 0.9 + 0.1 reaches a maximum
    // of 1 although 1 - 0.9 is a little less than 0.1.
    const double v = AValue.AsDouble(), delta = step.AsDouble();
    const double sum = SpinTrimStepNoise(v + delta, std::max(std::fabs(v), std::fabs(delta)));
    // Tested on the cleaned sum, which is also the one stored, so repeated steps of 0.1 do not
    // pile up binary noise.
    if (sum >= minV.AsDouble() && sum <= maxV.AsDouble()) {
      AValue = Variant(sum);
      return true;
    }
  }
  // The ordinary path of the integer type. A float step arrives here only if its cleaned sum fell
  // outside; if the step itself still fits, the plain sum is stored.
  if (!(step < lo) && !(step > hi)) {
    AValue = isFloat ? Variant(AValue.AsDouble() + step.AsDouble())
                     : Variant(SpinSatAdd(AValue.AsInt64(), step.AsInt64()));
    return true;
  }
  switch (properties->GetSpinOverflowMode()) {
    case csomStop:
      return false;
    case csomClamp:
      // Clamping reports success even when the value already stands on the bound. Increment then
      // finds the text unchanged and reports no step.
      AValue = step < lo ? minV : maxV;
      return true;
    case csomWrap:
      // One period (Max − Min + 1) added or taken away: counting on from the
      // other end, the lowest value's predecessor is the highest.
      if (isFloat) {
        const double lower = minV.AsDouble(), upper = maxV.AsDouble(), delta = step.AsDouble();
        // A step past every number (a time item's increment times its
        // seconds) has no place to come round to: no step, not a value that
        // is no number.
        if (!std::isfinite(delta)) return false;
        // With bounds 0 and 9, value 2 and step -5, the lower limit is -2 and the result 9 - 5 + 1
        // + 2 = 7, the same as 2 - 5 + 10. Value 8 and step 3 give 0 + 3 - 1 - 1 = 1.
        double v = delta < lo.AsDouble() ? upper + delta + 1 - lo.AsDouble() : lower + delta - 1 - hi.AsDouble();
        const auto whole = [](double x) { return std::isfinite(x) && std::trunc(x) == x; };
        const double period = upper - lower + 1;
        // Bounds 0 and 9, value 8 and step 23 first give 21, which still lies outside; the
        // remainder by the period of 10 brings it to 1, just as 31 counts round to 1.
        if ((v < lower || v > upper) && whole(delta) && whole(lower) && whole(upper) && whole(period) && period > 0) {
          // Whole steps in whole bounds go round as often as the step holds
          // the period, as the integer type counts: a day of seconds stepped
          // by 49 hours goes one hour on, not one hour and two seconds.
          v = v > upper ? lower + std::fmod(v - lower, period) : upper - std::fmod(upper - v, period);
        }
        // Counting by whole units suits whole-number steps; a fractional step
        // would be thrown out of the range by the extra unit (0.95 + 0.1 in
        // [0, 1] would give -0.95): it wraps over the range's length instead.
        if (v < lower || v > upper) {
          // Here the overshoot is measured from the other bound without the extra unit. For 0.95 +
          // 0.1 in 0 to 1 the upper limit is 0.05, so 0.05 of the step is left over and the value
          // becomes 0.05.
          v = delta < lo.AsDouble() ? upper + (delta - lo.AsDouble()) : lower + (delta - hi.AsDouble());
          // A step many lengths of the range long goes round as often as it
          // fits and lands on what is left of it.
          const double length = upper - lower;
          // Equal bounds have length 0, and very wide ones a length that overflows to infinity.
          // Neither can serve as the divisor of a remainder, so the value is put on the bound it
          // comes in from.
          const bool measurable = length > 0 && std::isfinite(length);
          if (v > upper)
            v = measurable ? lower + std::fmod(v - lower, length) : lower;
          else if (v < lower)
            v = measurable ? upper - std::fmod(upper - v, length) : upper;
        }
        AValue = Variant(v);
      } else {
        const Int64 lower = minV.AsInt64(), upper = maxV.AsInt64();
        // The same count as for floats, with each operation saturated. With bounds 0 and 9, value
        // 2 and step -5 the lower limit is -2: -5 + 2 = -3, plus 1 is -2, and 9 - 2 = 7.
        // SpinWrapInto then takes away whole periods if the step was longer than one.
        const Int64 v = step < lo ? SpinSatAdd(upper, SpinSatAdd(SpinSatSub(step.AsInt64(), lo.AsInt64()), 1))
                                  : SpinSatAdd(lower, SpinSatSub(SpinSatSub(step.AsInt64(), hi.AsInt64()), 1));
        AValue = Variant(SpinWrapInto(v, lower, upper));
      }
      return true;
  }
  return false;
}

bool TcxCustomSpinEdit::CalcNewValue(TcxSpinEditButton AButton, Variant& AValue) {
  TcxCustomSpinEditProperties* properties = ActiveProperties();
  const TcxSpinOverflowMode mode = properties->GetSpinOverflowMode();
  // The value handler run while the current value is read may free the
  // editor or the repository item: then there is no step.
  TAliveScope alive{this, properties};
  Variant v = Value(), minV, maxV;
  if (!alive) return false;
  properties->GetSpinMinValue(minV);
  properties->GetSpinMaxValue(maxV);
  // A value outside the bounds is not stepped but brought in at an end. With bounds 10 and 20 and
  // a value of 3, forward gives 10, and backward gives 20 when wrapping and nothing otherwise.
  // AddStepWithinRange is thus called only with a value inside the bounds.
  if (v < minV) {
    if (SpinIsForward(AButton))
      v = minV;
    else if (mode == csomWrap)
      v = maxV;
    else
      return false;
  } else if (v > maxV) {
    if (!SpinIsForward(AButton))
      v = maxV;
    else if (mode == csomWrap)
      v = minV;
    else
      return false;
  } else if (!AddStepWithinRange(v, Variant(GetStepValue(AButton)))) {
    return false;
  }
  AValue = properties->ConvertToValueType(v);
  return true;
}

// The change events wait for the end of the step; their handlers, and a
// validation handler of an immediate post, may free the editor.
bool TcxCustomSpinEdit::Increment(TcxSpinEditButton AButton) {
  TcxObjectLinkScope link(this);
  // Each way out has to release this lock again, the exceptions included, unless the editor is
  // gone. Otherwise the editor would stay silent for good.
  LockChangeEvents(true);
  bool result = false;
  try {
    Variant newValue;
    // DoEditing comes first, so a read-only or refused edit changes nothing and runs no value
    // handler.
    if (DoEditing() && CalcNewValue(AButton, newValue)) {
      const String oldText = Text();
      String newText;
      ValueToDisplayText(newValue, newText);
      const int selStart = SelStart(), selLength = SelLength();
      // The number is stored before its text is set, because the text may show fewer digits. The
      // content change that follows finds no typing under way, so Value() goes on using this
      // number and not the shortened text.
      FInternalValue = ActiveProperties()->ConvertToValueType(newValue);
      const bool keyboardAction = KeyboardAction();
      // The step counts as the user's change of the text.
      SetKeyboardAction(true);
      try {
        ApplyDisplayValue(Variant(newText));
      } catch (...) {
        if (link.Alive()) SetKeyboardAction(keyboardAction);
        throw;
      }
      SetKeyboardAction(keyboardAction);
      // Success means that the text changed. A step that stays on a bound or disappears in the
      // format's rounding is reported as none, and the selection and posting are left alone.
      result = Text() != oldText;
      if (result) {
        SetModifiedAfterEnter(true);
        // Keeping the selection lets the next step act on the same part of the text; otherwise the
        // caret goes to the end.
        if (ActiveProperties()->KeepsSelectionOnSpin())
          SetSelection(selStart, selLength);
        else
          SetSelection(static_cast<int>(Text().size()), 0);
        // With ImmediatePost the step is validated and committed at once, and the text is then
        // rebuilt from the committed value, which validation may have altered.
        if (ActiveProperties()->ImmediatePost() && CanPostEditValue() && ValidateEdit(true)) {
          CommitEditValue(false);
          if (link.Alive()) UpdateTextFromEditValue();
        }
      }
    }
  } catch (...) {
    if (link.Alive()) LockChangeEvents(false);
    throw;
  }
  // Releasing the lock lets the delayed change events run, so the editor may be gone after this
  // line. The result is a local variable and can still be returned.
  if (link.Alive()) LockChangeEvents(false);
  return result;
}

void TcxCustomSpinEdit::UpdateTextFromEditValue() {
  // A copy, since IsEditValueValid replaces a text by the number it reads. A value that cannot be
  // read gives zero within the bounds. FInternalValue is set before the inherited call so that the
  // number is already right when the text changes.
  Variant ev = EditValue();
  TcxCustomSpinEditProperties* properties = ActiveProperties();
  if (properties->IsEditValueValid(ev, InternalFocused()))
    properties->EditValueToSpinValue(ev, FInternalValue);
  else
    FInternalValue = properties->ZeroClamped();
  inherited::UpdateTextFromEditValue();
}

void TcxCustomSpinEdit::UpdateEditValueFromText() {
  // The value's change handlers may free the editor.
  if (!CallUserCode({this}, [&] { inherited::UpdateEditValueFromText(); })) return;
  // Null is kept as Null here rather than turned into 0, so an emptied editor does not appear to
  // hold a number; Value() treats it as zero when it is needed for counting.
  FInternalValue = ActiveProperties()->ConvertNumericToValueType(EditValue());
}

void TcxCustomSpinEdit::InitializeEdit() {
  inherited::InitializeEdit();
  // A new editor holds 0 whatever its bounds are. SpinEditValueStored relies on it: a value of 0
  // is not written to the form because it is already there after loading.
  SetInternalEditValue(Variant(0));
  FPressedState = epsNone;
}

// The value handler that reads the text, and the change handlers of the
// clamped value, may free the editor: nothing of it is touched after.
void TcxCustomSpinEdit::EnforceValueRange() {
  const bool keyboardAction = KeyboardAction();
  // Marks the correction as the user's when the user has edited since entering, as Increment does
  // for a step. The former state is put back at the end if the editor still exists.
  if (ModifiedAfterEnter()) SetKeyboardAction(true);
  Variant minV, maxV;
  ActiveProperties()->GetSpinMinValue(minV);
  ActiveProperties()->GetSpinMaxValue(maxV);
  TcxObjectLinkScope link(this);
  try {
    // Reading the value may throw for unreadable text under ExceptionOnInvalidInput; the handler
    // below keeps a mere change of settings from raising that error.
    const Variant v = Value();
    if (!link.Alive()) return;
    if (v < minV)
      SetValue(minV);
    else if (v > maxV)
      SetValue(maxV);
  } catch (const EcxEditError&) {
    // Unreadable text stays for validation to report.
  }
  if (link.Alive()) SetKeyboardAction(keyboardAction);
}

void TcxCustomSpinEdit::HandlePropertiesChanged(TObject* Sender) {
  // The text brought in line with the new settings may free the editor.
  TcxObjectLinkScope link(this);
  inherited::HandlePropertiesChanged(Sender);
  if (!link.Alive()) return;
  // Only a value the user has edited since entering is pulled into new bounds, so changing the
  // settings does not rewrite a number nobody has touched.
  if (!DataBinding()->CanCheckEditorValue() && ModifiedAfterEnter()) EnforceValueRange();
}

void TcxCustomSpinEdit::HandleContentChange() {
  // FIsCustomTextAction is set by typing, cutting, pasting and deleting and is used up by the next
  // content change. Text set by a step arrives with it off, so FIsCustomText becomes false and
  // Value() uses FInternalValue instead of parsing the text.
  FIsCustomText = FIsCustomTextAction;
  FIsCustomTextAction = false;
  inherited::HandleContentChange();
}

bool TcxCustomSpinEdit::IsCharAcceptable(Char AChar) {
  TcxCustomSpinEditProperties* properties = ActiveProperties();
  // A value handler may give meaning to any text, such as a word for a number, so with one
  // assigned no character is refused.
  if (properties->CanEdit() && properties->OnGetValue()) return true;
  // With typing switched off only control characters pass, and backspace (8) is left out because
  // it would change the text.
  if (!properties->CanEdit()) return AChar < 32 && AChar != 8;
  if (AChar < 32) return true;
  if (AChar == L'+' || AChar == L'-' || (AChar >= L'0' && AChar <= L'9') || AChar == L'e' || AChar == L'E') return true;
  if (properties->ValueType() == vtFloat && AChar == FormatSettings().DecimalSeparator) return true;
  // The table of valid characters has entries only below 256, so the range is tested before the
  // lookup.
  return AChar < 256 && properties->ValidChars()[AChar];
}

void TcxCustomSpinEdit::ProcessKeyPress(Char& Key) {
  // Either mark is taken for the decimal separator, so the one on the numeric keypad works in
  // every locale. The replacement comes before the check, so the integer type refuses it unless
  // the valid characters include it.
  if (Key == L'.' || Key == L',') Key = FormatSettings().DecimalSeparator;
  // Backspace is the one control character tested, because it edits the text; the others go on to
  // the inherited handling unchecked.
  if (Key >= 32 || Key == 8) {
    if (!IsCharAcceptable(Key)) {
      Key = 0;
      MessageBeep(0);
    } else {
      FIsCustomTextAction = true;
    }
  }
  if (Key != 0) inherited::ProcessKeyPress(Key);
}

void TcxCustomSpinEdit::ProcessKeyDown(Word& Key, TShiftState Shift) {
  TcxCustomSpinEditProperties* properties = ActiveProperties();
  const bool spinKey = Key == VK_UP || Key == VK_DOWN || Key == VK_PRIOR || Key == VK_NEXT;
  // With UseCtrlIncrement the arrow and page keys spin only together with Ctrl; alone they fall
  // through to the ordinary key handling below.
  if (spinKey && (!properties->UseCtrlIncrement() || Shift.Contains(ssCtrl))) {
    if (!DataBinding()->Modified() && !DoEditing()) return;
    const TcxSpinEditButton button = Key == VK_UP     ? sebForward
                                     : Key == VK_DOWN ? sebBackward
                                     : Key == VK_PRIOR ? sebFastForward
                                                       : sebFastBackward;
    // The pressed look is drawn by a recalculation, whose measure handlers
    // are the application's and may free the editor.
    TcxObjectLinkScope link(this);
    // The pressed states follow the order of the buttons with none in front, hence the 1 added.
    // The state has to be set before the step so that the button already looks pressed while the
    // number changes.
    SetPressedState(TcxSpinEditPressedState(int(button) + 1));
    Key = 0;
    if (!link.Alive()) return;
    // A key takes over from a mouse button still held down, so that the two do not spin at the
    // same time.
    if (HandleAllocated() && GetCapture() == Handle()) ReleaseCapture();
    Increment(button);
    return;
  }
  {
    TcxObjectLinkScope link(this);
    StopSpinning();
    if (!link.Alive()) {
      Key = 0;
      return;
    }
  }
  // Escape is left out because the text it brings back was not typed; it should be matched with
  // the stored number and not parsed anew.
  if (Key != VK_ESCAPE) FIsCustomTextAction = true;
  // With typing switched off the key is swallowed before it can change the text, but the
  // after-key-down event still fires for it.
  if (!properties->CanEdit() && IsEditingKeyDown(Key, Shift)) {
    FireAfterKeyDown(Key, Shift);
    Key = 0;
  }
  if (Key != 0) inherited::ProcessKeyDown(Key, Shift);
}

void TcxCustomSpinEdit::ProcessKeyUp(Word& Key, TShiftState Shift) {
  // A key that changed nothing leaves the flag set, since only a content change uses it up.
  // Without this reset the next change made by the editor itself would pass for typing.
  FIsCustomTextAction = false;
  inherited::ProcessKeyUp(Key, Shift);
  // Releasing the key is what takes the pressed look off the button that ProcessKeyDown drew.
  if (Key == VK_UP || Key == VK_DOWN || Key == VK_PRIOR || Key == VK_NEXT) StopSpinning();
}

void TcxCustomSpinEdit::ClearSelection() {
  if (Focused() && !ActiveProperties()->CanEdit()) return;
  FIsCustomTextAction = true;
  // The change handlers may free the editor.
  if (!CallUserCode({this}, [&] { inherited::ClearSelection(); })) return;
  // If nothing was selected no content change used the flag up, so it is cleared here. The cut and
  // paste methods below do the same.
  FIsCustomTextAction = false;
}

void TcxCustomSpinEdit::CutToClipboard() {
  // With typing switched off a focused editor ignores the whole command, so not even a copy
  // reaches the clipboard.
  if (Focused() && !ActiveProperties()->CanEdit()) return;
  FIsCustomTextAction = true;
  // The change handlers may free the editor.
  if (!CallUserCode({this}, [&] { inherited::CutToClipboard(); })) return;
  FIsCustomTextAction = false;
}

void TcxCustomSpinEdit::PasteFromClipboard() {
  if (Focused() && !ActiveProperties()->CanEdit()) return;
  // Pasted text counts as typed, so Value() parses it instead of returning the number from before
  // the paste.
  FIsCustomTextAction = true;
  // The change handlers may free the editor.
  if (!CallUserCode({this}, [&] { inherited::PasteFromClipboard(); })) return;
  FIsCustomTextAction = false;
}

bool TcxCustomSpinEdit::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  return HandleMouseWheelDown(Shift, MousePos);
}
bool TcxCustomSpinEdit::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  return HandleMouseWheelUp(Shift, MousePos);
}

bool TcxCustomSpinEdit::HandleMouseWheelDown(TShiftState Shift, TPoint) {
  // An accepted wheel move is reported as handled even if the step changed nothing, so that
  // reaching a bound does not hand the wheel on to another control.
  if (!AcceptsMouseWheel(Shift)) return false;
  Increment(sebBackward);
  return true;
}

bool TcxCustomSpinEdit::HandleMouseWheelUp(TShiftState Shift, TPoint) {
  if (!AcceptsMouseWheel(Shift)) return false;
  Increment(sebForward);
  return true;
}

TcxCustomEditViewData* TcxCustomSpinEdit::CreateEditViewData() {
  TcxCustomEditViewData* data = inherited::CreateEditViewData();
  // Passes the look set by the spin keys on to the layout, so that a button held by a key is drawn
  // like one held by the mouse.
  if (auto* spin = dynamic_cast<TcxSpinEditViewData*>(data)) spin->PressedState = FPressedState;
  return data;
}

TcxContainerStyleValues TcxCustomSpinEdit::GetHiddenStyleValues() {
  // These three settings concern buttons, which this editor has, so they are taken off the list of
  // hidden ones.
  TcxContainerStyleValues result = inherited::GetHiddenStyleValues();
  result.Exclude(10);  // ButtonStyle
  result.Exclude(11);  // ButtonTransparency
  result.Exclude(13);  // GradientButtons
  return result;
}

void TcxCustomSpinEdit::HandleButtonDown(int AButtonIndex) {
  inherited::HandleButtonDown(AButtonIndex);
  if (!HandleAllocated() || GetCapture() != Handle()) ShortRefreshContainer(false);
  TcxCustomEditViewInfo* viewInfo = EditViewInfo();
  // Nothing happens while a key is spinning, or when the press did not end on a button after the
  // handling above.
  if (FPressedState != epsNone || viewInfo->PressedButton < 0) return;
  // PressedButton counts the visible buttons, while ButtonIndex is the position in the collection
  // that stands for the role. Only the latter may be cast to a spin button.
  const int index = viewInfo->ButtonsInfo[viewInfo->PressedButton]->ButtonIndex;
  if (index < 0 || index > int(sebFastForward)) return;
  TcxObjectLinkScope link(this);
  Increment(TcxSpinEditButton(index));
  // The repeat starts after the first step, so a short click makes exactly that one. The handlers
  // of the step may have freed the editor, in which case there is nothing left to repeat.
  if (link.Alive()) StartSpinTimer();
}

void TcxCustomSpinEdit::StartSpinTimer() {
  if (ActiveProperties()->ReadOnly() || !DataBinding()->IsDataAvailable()) return;
  // A fresh timer is made for each press, so the long first delay applies again; one already in
  // repeat would go on at its fast pace.
  FreeAndNil(FTimer);
  FTimer = Make<TcxTimer>(this);
  FTimer->SetInterval(kSpinFirstDelay);
  FTimer->SetOnTimer(TNotifyEvent::Bind<&TcxCustomSpinEdit::HandleSpinTimer>(this));
}

void TcxCustomSpinEdit::HandleSpinTimer(TObject*) {
  if (!FTimer) return;
  if (FTimer->Interval() == kSpinFirstDelay) FTimer->SetInterval(kSpinRepeatDelay);
  TcxCustomEditViewInfo* viewInfo = EditViewInfo();
  // The button may no longer count as pressed, or the layout may have fewer buttons than at the
  // press. The timer then ticks on without a step until StopSpinning frees it.
  if (viewInfo->PressedButton < 0 || viewInfo->PressedButton >= viewInfo->ButtonCount()) return;
  const int index = viewInfo->ButtonsInfo[viewInfo->PressedButton]->ButtonIndex;
  // Stays the last statement, because a handler of the step may free the editor and its timer.
  if (index >= 0 && index <= int(sebFastForward)) Increment(TcxSpinEditButton(index));
}

void TcxCustomSpinEdit::StopSpinning() {
  // The timer goes first so that no step can come in while the buttons are being redrawn. Calling
  // this when nothing spins does no harm, and many handlers call it without asking.
  FreeAndNil(FTimer);
  FCaptureButtonVisibleIndex = -1;
  TcxCustomEditViewInfo* viewInfo = EditViewInfo();
  // Every button, the fast ones too: a held fast button must not stay drawn pressed.
  for (TcxEditButtonViewInfo* button : viewInfo->ButtonsInfo)
    if (button->Data.State == ebsPressed) button->Data.State = ebsNormal;
  TcxObjectLinkScope link(this);
  SetPressedState(epsNone);
  if (!link.Alive()) return;
  if (HandleAllocated() && GetCapture() == Handle()) ReleaseCapture();
}

void TcxCustomSpinEdit::SetPressedState(TcxSpinEditPressedState Value) {
  TcxCustomEditViewInfo* viewInfo = EditViewInfo();
  if (viewInfo->ButtonCount() == 0 || FPressedState == Value) return;
  // Stored even without a window, so that the next view created by CreateEditViewData shows it.
  FPressedState = Value;
  if (!HandleAllocated()) return;
  // The refresh recalculates the view, and the handlers that runs may free the editor.
  TcxObjectLinkScope link(this);
  ShortRefreshContainer(false);
  if (!link.Alive()) return;
  // The view info is fetched again because the refresh has recalculated it. Only the button
  // rectangles are repainted, without erasing the background, which keeps the text from
  // flickering.
  for (TcxEditButtonViewInfo* button : EditViewInfo()->ButtonsInfo) {
    const RECT r{button->Bounds.Left, button->Bounds.Top, button->Bounds.Right, button->Bounds.Bottom};
    ::InvalidateRect(Handle(), &r, false);
  }
}

bool TcxCustomSpinEdit::UpdateStateAt(const TPoint& AMousePos, TcxMouseButton AButton, TShiftState AShift) {
  TcxObjectLinkScope link(this);
  const bool result = inherited::UpdateStateAt(AMousePos, AButton, AShift);
  // A button's handlers (a step's change) may have freed the editor.
  if (!link.Alive()) return result;
  TcxCustomEditViewInfo* viewInfo = EditViewInfo();
  // A held button released elsewhere (the capture lost) ends the auto-repeat.
  if (FTimer && viewInfo->ButtonCount() > 0 && viewInfo->PressedButton < 0 && FCaptureButtonVisibleIndex < 0)
    StopSpinning();
  return result;
}

void TcxCustomSpinEdit::AfterFocusChange() {
  TcxObjectLinkScope link(this);
  inherited::AfterFocusChange();
  // The focus-change handler may have freed the editor.
  if (link.Alive()) StopSpinning();
}

void TcxCustomSpinEdit::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TcxObjectLinkScope link(this);
  inherited::MouseDown(Button, Shift, X, Y);
  // The step of a pressed button may have run a change handler that freed the editor.
  if (link.Alive()) HandleMouseDown(Button, Shift, X, Y);
}

void TcxCustomSpinEdit::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TcxObjectLinkScope link(this);
  // Spinning ends before the inherited handling, so no timer is left when the application's
  // mouse-up handlers run. MouseDown goes the other way round because its inherited part is what
  // makes the first step.
  HandleMouseUp(Button, Shift, X, Y);
  // Ending a key's spin lays the buttons out anew, whose handlers may free the editor.
  if (link.Alive()) inherited::MouseUp(Button, Shift, X, Y);
}

void TcxCustomSpinEdit::HandleMouseDown(TMouseButton, TShiftState, int X, int Y) {
  // A press on the text ends any spin. A press on a button must not, because HandleButtonDown may
  // just have started the timer for it.
  if (ButtonIndexAt(TPoint(X, Y)) < 0) StopSpinning();
}

void TcxCustomSpinEdit::HandleMouseUp(TMouseButton, TShiftState, int, int) { StopSpinning(); }

// ---------------------------------------------------------------------------
// Layout
// ---------------------------------------------------------------------------

bool TcxSpinEditViewData::IgnoreButtonWhileStretching(int AIndex) {
  // In the vertical layout the backward button sits under the forward one, so counting it while
  // stretching would take the width of their column twice. CheckButtonsOnly later gives it the
  // forward button's left and right edges.
  return AIndex == 0 && SpinProperties()->SpinButtons()->Position() == sbpVert;
}

void TcxSpinEditViewData::CalculateButtonViewInfo(TcxCustomEditViewInfo* AViewInfo, int AButtonVisibleIndex,
                                                  TRect& ButtonsRect) {
  inherited::CalculateButtonViewInfo(AViewInfo, AButtonVisibleIndex, ButtonsRect);
  if (Abandoned()) return;
  // In this position the backward button and, when present, the fast backward one stand to the
  // left of the text.
  if (SpinProperties()->SpinButtons()->Position() == sbpHorzLeftRight &&
      (AButtonVisibleIndex == 0 || AButtonVisibleIndex == 2))
    AViewInfo->ButtonsInfo[AButtonVisibleIndex]->Data.LeftAlignment = true;
}

namespace {
// The parts of the themed spin control.
constexpr int kSpinPartUp = 1, kSpinPartDown = 2, kSpinPartUpHorz = 3, kSpinPartDownHorz = 4;
}  // namespace

bool TcxSpinEditViewData::IsNativeSpinStyle() const { return cxShouldPaintThemed(NativeStyle, totSpin); }

void TcxSpinEditViewData::CalculateButtonBounds(TcxCustomEditViewInfo* AViewInfo, int AButtonVisibleIndex,
                                                TRect& ButtonsRect) {
  // Every button is placed when the last one is asked for.
  const int count = AViewInfo->ButtonCount();
  if (AButtonVisibleIndex != count - 1) return;
  auto* info = dynamic_cast<TcxSpinEditViewInfo*>(AViewInfo);
  const TcxSpinEditButtonsPosition position = SpinProperties()->SpinButtons()->Position();
  const bool fast = count >= 4;
  // Indexes past the existing buttons are ignored, so the placing code below need not check for
  // each one.
  auto place = [&](int AIndex, const TRect& R) {
    if (AIndex < count) AViewInfo->ButtonsInfo[AIndex]->Bounds = AViewInfo->ButtonsInfo[AIndex]->VisibleBounds = R;
  };
  if (info) {
    info->ButtonsPosition = position;
    info->DelimiterLine[0] = info->DelimiterLine[1] = TPoint();
  }
  if (ButtonsRect.IsEmpty()) {
    for (int i = 0; i < count; ++i) place(i, TRect());
    return;
  }
  // Measured in the editor's font on the shared canvas, whose own font is put back:
  // other measurements share that canvas.
  const TcxScreenCanvasUse measuring;   // gives the screen DC back when done
  TcxScreenCanvas* canvas = cxGetSharedScreenCanvas();
  if (!canvas) return;   // the graphics module has shut down
  TObjectPtr<TFont> sharedFont(Make<TFont>());
  // The measuring font is set on the shared canvas and taken off again straight after the text
  // height is read, before any layout hook can run.
  sharedFont->Assign(canvas->Font());
  if (TFont* font = Style->GetVisibleFont()) canvas->Font()->Assign(font);
  const int w = cxCalcEditButtonWidth(canvas, AViewInfo->ButtonsInfo[count - 1]);
  const int textHeight = canvas->TextHeight(L"Zg");
  canvas->Font()->Assign(sharedFont.get());
  const int arrow = cxCalcArrowSize(TSize(w + 2, ButtonsRect.Height() / 2 + 2), adUp).cy;
  if (info) info->ArrowSize = arrow;

  const bool nativeSpin = IsNativeSpinStyle();
  int n, f;
  // The single and fast widths of side-by-side buttons: n for a plain button, f half as wide
  // again. For themed buttons n is about half the height of one line of text in this editor.
  if (nativeSpin) {
    const TRect client = GetClientExtent(AViewInfo), buttons = GetButtonsExtent();
    const int h = GetEditContentSizeCorrection().cy + textHeight + client.Top + client.Bottom -
                  buttons.Top - buttons.Bottom - 1;
    n = (h + 1) / 2;
    f = MulDiv(n, 3, 2);
  } else if (AViewInfo->Painter) {
    const int skinHeight = AViewInfo->Painter->EditButtonSize().cy;
    n = skinHeight / 2 + arrow;
    f = (skinHeight & 1) + n * 3 / 2;
  } else {
    // An arrow of 4 gives n = 13 and f = 20, since MulDiv rounds 19.5 up. The painter branch above
    // uses integer division, which cuts the fraction off.
    n = 4 * arrow - 3;
    f = MulDiv(n, 3, 2);
  }
  n = std::max(1, n);
  f = std::max(1, f);
  bool customDrawn = false;
  // Asking whether a button is custom drawn runs application code, so the layout is given up if
  // the editor did not survive it.
  for (int i = 0; i < count && !customDrawn; ++i)
    if (!CallLayoutHook(AViewInfo, [&] { customDrawn = AViewInfo->IsCustomDrawButton(i); })) return;
  // Themed buttons leave a one-pixel gap between them, which PaintContent later fills with a line.
  // A custom-drawn button has no such gap.
  const int delimiter = nativeSpin && !customDrawn ? 1 : 0;
  // Themed parts from Windows 6.0 on leave their last row to the frame.
  const int bottom = delimiter && dxIsWindowsVistaOrLater ? 1 : 0;

  // An alias of the caller's rectangle: every placed button is cut off it, and what remains is the
  // room left for the text. The buttons must therefore be placed from the outside inwards.
  TRect& r = ButtonsRect;
  if (fast) {
    place(3, TRect(r.Right - f, r.Top, r.Right, r.Bottom - bottom));
    r.Right -= f;
  }
  if (position == sbpVert) {
    // A height of 21 with the gap gives two halves of 10 and one row between them. Without the gap
    // the lower button takes the odd row, 10 above and 11 below.
    const int half = (r.Height() - delimiter) / 2;
    place(1, TRect(r.Right - w, r.Top, r.Right, r.Top + half));
    place(0, TRect(r.Right - w, r.Top + half + delimiter, r.Right, r.Bottom));
    r.Right -= w;
    if (fast) {
      place(2, TRect(r.Right - f, r.Top, r.Right, r.Bottom - bottom));
      r.Right -= f;
    }
    return;
  }
  place(1, TRect(r.Right - n, r.Top, r.Right, r.Bottom - bottom));
  r.Right -= n + delimiter;
  if (position == sbpHorzRight) {
    place(0, TRect(r.Right - n, r.Top, r.Right, r.Bottom));
    r.Right -= n;
    if (fast) {
      place(2, TRect(r.Right - f, r.Top, r.Right, r.Bottom - bottom));
      r.Right -= f;
    }
    return;
  }
  // The left-hand buttons mirror the right: the fast one stands outermost and the plain one next
  // to the text.
  if (fast) {
    place(2, TRect(r.Left, r.Top, r.Left + f, r.Bottom - bottom));
    r.Left += f;
  }
  place(0, TRect(r.Left, r.Top, r.Left + n, r.Bottom - bottom));
  r.Left += n;
}

void TcxSpinEditViewData::CalculateButtonThemeInfo(TcxEditButtonViewInfo* AButtonViewInfo) {
  TcxEditButtonViewInfoData& d = AButtonViewInfo->Data;
  HTHEME theme = d.NativeStyle && IsNativeSpinStyle() ? dxAcquireThemeHandle(totSpin) : nullptr;
  // A part number of 0 marks the button as unthemed, and the paint methods fall back to the
  // inherited drawing when they see it. State and transparency are reset along with it, as values
  // from an earlier theme would mislead them.
  if (!theme) {
    d.NativePart = 0;
    d.NativeState = 0;
    d.BackgroundPartiallyTransparent = false;
    return;
  }
  const bool vert = SpinProperties()->SpinButtons()->Position() == sbpVert;
  switch (AButtonViewInfo->ButtonIndex) {
    case sebBackward: d.NativePart = vert ? kSpinPartDown : kSpinPartDownHorz; break;
    case sebForward: d.NativePart = vert ? kSpinPartUp : kSpinPartUpHorz; break;
    // The fast buttons stand beside the column even in the vertical layout, so they take the
    // horizontal parts whatever the position.
    case sebFastBackward: d.NativePart = kSpinPartDownHorz; break;
    default: d.NativePart = kSpinPartUpHorz; break;
  }
  // The spin parts number their states as push buttons do.
  switch (d.State) {
    case ebsDisabled: d.NativeState = 4; break;
    case ebsPressed: d.NativeState = 3; break;
    case ebsSelected: d.NativeState = 2; break;
    default: d.NativeState = 1; break;
  }
  d.BackgroundPartiallyTransparent = dxUxIsThemeBackgroundPartiallyTransparent(theme, d.NativePart, d.NativeState);
}

void TcxSpinEditViewData::CheckButtonsOnly(TcxCustomEditViewInfo* AViewInfo, int APrevButtonsWidth,
                                           int AButtonsWidth) {
  inherited::CheckButtonsOnly(AViewInfo, APrevButtonsWidth, AButtonsWidth);
  const int count = AViewInfo->ButtonCount();
  // With hidden buttons there is no pair to align, and the first two entries read below would not
  // exist.
  if (count < 2) return;
  const TcxSpinEditButtonsPosition position = SpinProperties()->SpinButtons()->Position();
  std::vector<TcxEditButtonViewInfo*>& b = AViewInfo->ButtonsInfo;
  if (position == sbpVert) {
    // The backward button shares the forward button's column, stretched or not.
    b[0]->Bounds.Left = b[1]->Bounds.Left;
    b[0]->Bounds.Right = b[1]->Bounds.Right;
    b[0]->VisibleBounds.Left = b[1]->VisibleBounds.Left;
    b[0]->VisibleBounds.Right = b[1]->VisibleBounds.Right;
  }
  const TRect& border = AViewInfo->BorderRect;
  for (TcxEditButtonViewInfo* button : b) {
    TRect& v = button->VisibleBounds;
    v = TRect(std::max(v.Left, border.Left), std::max(v.Top, border.Top), std::min(v.Right, border.Right),
              std::min(v.Bottom, border.Bottom));
    // A button pushed wholly outside the border would end up with reversed edges; an empty
    // rectangle keeps it from being hit or drawn.
    if (v.Right < v.Left || v.Bottom < v.Top) v = TRect();
  }
  auto* info = dynamic_cast<TcxSpinEditViewInfo*>(AViewInfo);
  if (!info || !IsNativeSpinStyle()) return;
  // Equal end points mean that there is no line. That remains so for buttons on both sides of the
  // text, which share no edge; in the other positions the line lies on the pixel
  // CalculateButtonBounds left free.
  info->DelimiterLine[0] = info->DelimiterLine[1] = TPoint();
  if (position == sbpHorzRight) {
    info->DelimiterLine[0] = TPoint(b[0]->Bounds.Right, b[0]->Bounds.Top);
    info->DelimiterLine[1] = TPoint(b[0]->Bounds.Right, b[0]->Bounds.Bottom);
  } else if (position == sbpVert) {
    info->DelimiterLine[0] = TPoint(b[1]->Bounds.Left, b[1]->Bounds.Bottom);
    info->DelimiterLine[1] = TPoint(b[1]->Bounds.Right, b[1]->Bounds.Bottom);
  }
}

// ---------------------------------------------------------------------------
// Painting
// ---------------------------------------------------------------------------

namespace {

// Sides of a button frame: bit 1 left, 2 top, 4 right, 8 bottom.
constexpr int kSpinLeft = 1, kSpinTop = 2, kSpinRight = 4, kSpinBottom = 8;
// kSpinLeftUnlessOuter: the left line only where the button does not start
// at the editor's own border.
constexpr int kSpinLeftUnlessOuter = 16;

// The sides a hot-flat button draws in its face colour: the one it shares
// with its left (or upper) neighbour, so that neighbours show one line.
int SpinHotFlatSharedSides(TcxSpinEditButtonsPosition APosition, int ACount, int AButton) {
  // Rows follow the position value, columns the button index. In the last row, the vertical one,
  // the backward button gives up its top line, because the forward button above already draws that
  // edge.
  static const int two[3][2] = {{0, 0}, {0, kSpinLeft}, {kSpinTop, 0}};
  static const int four[3][4] = {{0, 0, kSpinRight, kSpinLeft},
                                 {kSpinLeft, kSpinLeft, 0, kSpinLeft},
                                 {kSpinLeft | kSpinTop, kSpinLeft, 0, kSpinLeft}};
  if (AButton < 0 || AButton > 3) return 0;
  if (ACount >= 4) return four[APosition][AButton];
  return AButton < 2 ? two[APosition][AButton] : 0;
}

// The lines a pressed or hot ultra-flat button draws inside an editor with a
// border of its own: only those facing the text or another spin button.
int SpinUltraFlatEdges(TcxSpinEditButtonsPosition APosition, int ACount, int AButton) {
  // A left line marked like this is settled only at painting time, when PaintUltraFlatButtonBorder
  // can compare the button's left edge with the editor's border.
  constexpr int L = kSpinLeftUnlessOuter;
  static const int two[3][2] = {{kSpinRight, kSpinLeft}, {L | kSpinRight, kSpinLeft},
                                {kSpinTop | L, kSpinBottom | L}};
  static const int four[3][4] = {{L | kSpinRight, L | kSpinRight, kSpinRight, kSpinLeft},
                                 {L | kSpinRight, L | kSpinRight, L | kSpinRight, kSpinLeft},
                                 {kSpinLeft | kSpinTop | kSpinRight, kSpinLeft | kSpinRight | kSpinBottom,
                                  L | kSpinRight, kSpinLeft}};
  if (AButton < 0 || AButton > 3) return 0;
  if (ACount >= 4) return four[APosition][AButton];
  return AButton < 2 ? two[APosition][AButton] : 0;
}

TcxButtonState SpinSkinButtonState(TcxEditButtonState AState) {
  switch (AState) {
    case ebsDisabled: return cxbsDisabled;
    case ebsPressed: return cxbsPressed;
    case ebsSelected: return cxbsHot;
    default: return cxbsNormal;
  }
}

}  // namespace

void TcxSpinEditViewInfo::Assign(TObject* Source) {
  inherited::Assign(Source);
  if (auto* source = dynamic_cast<TcxSpinEditViewInfo*>(Source)) {
    ArrowSize = source->ArrowSize;
    ButtonsPosition = source->ButtonsPosition;
    DelimiterLine[0] = source->DelimiterLine[0];
    DelimiterLine[1] = source->DelimiterLine[1];
  }
}

void TcxSpinEditViewInfo::Offset(int DX, int DY) {
  inherited::Offset(DX, DY);
  // Equal end points stand for no line, so there is nothing to move.
  if (DelimiterLine[0] == DelimiterLine[1]) return;
  for (TPoint& p : DelimiterLine) {
    p.X += DX;
    p.Y += DY;
  }
}

int TcxSpinEditViewInfo::HitTestButton(const TPoint& P) const {
  // The left and top edges belong to the editor, the right and bottom ones do not, so neighbouring
  // editors never both claim a point. -1 is the editor without a button and -2 outside it, for
  // which GetPartBounds gives an empty rectangle.
  return P.X >= BorderRect.Left && P.X < BorderRect.Right && P.Y >= BorderRect.Top && P.Y < BorderRect.Bottom ? -1
                                                                                                            : -2;
}

TRect TcxSpinEditViewInfo::GetPartBounds(int AIndex) const { return AIndex == -2 ? TRect() : BorderRect; }

bool TcxSpinEditViewInfo::HasCustomDrawnButton() {
  for (int i = 0; i < ButtonCount(); ++i)
    if (IsCustomDrawButton(i)) return true;
  return false;
}

void TcxSpinEditViewInfo::PaintContent(TcxCanvas* ACanvas) {
  inherited::PaintContent(ACanvas);
  // The line fills the gap between two themed buttons. With a custom-drawn button the layout
  // leaves no gap, and the line would cut into a button.
  if (!NativeStyle || ButtonsPosition == sbpHorzLeftRight || DelimiterLine[0] == DelimiterLine[1] ||
      HasCustomDrawnButton())
    return;
  const TPoint a = DelimiterLine[0], b = DelimiterLine[1];
  ACanvas->SaveClipRegion();
  ACanvas->IntersectClipRect(BorderRect);
  // One pixel thick and either upright or level, depending on which coordinate the two ends share.
  // Taking the smaller and larger value makes the order of the ends irrelevant.
  const TRect line = a.X == b.X ? TRect(a.X, std::min(a.Y, b.Y), a.X + 1, std::max(a.Y, b.Y))
                                : TRect(std::min(a.X, b.X), a.Y, std::max(a.X, b.X), a.Y + 1);
  cxFillRectWithColor(ACanvas, line, BackgroundColor());
  ACanvas->RestoreClipRegion();
}

void TcxSpinEditViewInfo::DrawButtonContent(TcxCanvas* ACanvas, TcxEditButtonViewInfo* AButton, TRect C,
                                            TColor APenColor, bool AOffset) {
  const int index = AButton->ButtonIndex;
  const bool vert = ButtonsPosition == sbpVert;
  if (Painter) {
    const bool forward = index == sebForward || index == sebFastForward;
    const TcxEditBtnKind kind = vert ? (forward ? cxbkSpinUpBtn : cxbkSpinDownBtn)
                                     : (forward ? cxbkSpinRightBtn : cxbkSpinLeftBtn);
    // The clip keeps the painter from drawing past the content rectangle and over the neighbouring
    // button.
    ACanvas->SaveClipRegion();
    ACanvas->IntersectClipRect(C);
    Painter->DrawEditorButton(ACanvas, C, kind, SpinSkinButtonState(AButton->Data.State));
    ACanvas->RestoreClipRegion();
    return;
  }
  TcxArrowDirection direction;
  switch (index) {
    case sebBackward: direction = vert ? adDown : adLeft; break;
    case sebForward: direction = vert ? adUp : adRight; break;
    case sebFastBackward: direction = adLeft; break;
    default: direction = adRight; break;
  }
  const bool fastButton = index == sebFastBackward || index == sebFastForward;
  if (AButton->Data.State == ebsDisabled) {
    // The light copy, moved one pixel right and down, has to be drawn first: the dark arrow over
    // it leaves only its edge showing, which gives the engraved look.
    cxPaintCenteredArrow(ACanvas, ArrowSize, cxShiftRect(C, 1, 1), clBtnHighlight, false, fastButton, direction);
    cxPaintCenteredArrow(ACanvas, ArrowSize, C, clBtnShadow, false, fastButton, direction);
  } else {
    cxPaintCenteredArrow(ACanvas, ArrowSize, C, APenColor, AOffset, fastButton, direction);
  }
}

void TcxSpinEditViewInfo::PaintHotFlatButtonBorder(TcxCanvas* ACanvas, TcxEditButtonViewInfo* AButton,
                                                   TColor& ABrushColor, TColor& APenColor, TRect& AContentRect,
                                                   TRect& ARect) {
  const TcxEditButtonViewInfoData& d = AButton->Data;
  switch (d.State) {
    case ebsPressed: ABrushColor = clBtnText; break;
    case ebsSelected: ABrushColor = clBtnShadow; break;
    default: ABrushColor = clBtnFace; break;
  }
  // A transparent button takes the editor's background in every state, so this overrides the
  // colour just chosen.
  if (d.Transparent) ABrushColor = d.BackgroundColor;
  if (d.State == ebsPressed || d.State == ebsSelected)
    APenColor = d.Transparent && d.State == ebsSelected ? clBtnShadow : clBtnHighlight;
  else
    APenColor = clBtnText;
  const int shared = SpinHotFlatSharedSides(ButtonsPosition, ButtonCount(), AButton->ButtonIndex);
  TcxBorders own, face;
  for (auto [bit, side] : {std::pair{kSpinLeft, bLeft}, std::pair{kSpinTop, bTop}, std::pair{kSpinRight, bRight},
                           std::pair{kSpinBottom, bBottom}})
    (shared & bit ? face : own).Include(side);
  ACanvas->FrameRect(ARect, clBtnShadow, 1, own);
  // The side shared with a neighbour is painted in the button's own colour, so only the
  // neighbour's line remains visible and the border does not look doubled.
  if (!face.Empty()) ACanvas->FrameRect(ARect, ABrushColor, 1, face);
  ARect = cxGrowRect(ARect, -1, -1, -1, -1);
  AContentRect = ARect;
}

void TcxSpinEditViewInfo::PaintUltraFlatButtonBorder(TcxCanvas* ACanvas, TcxEditButtonViewInfo* AButton,
                                                     TColor& ABrushColor, TColor& APenColor, TRect& AContentRect,
                                                     TRect& ARect, bool AIsOffice11) {
  const TcxEditButtonViewInfoData& d = AButton->Data;
  const bool active = d.State == ebsPressed || d.State == ebsSelected;
  if (d.Transparent)
    ABrushColor = d.BackgroundColor;
  else if (d.State == ebsDisabled)
    ABrushColor = clBtnFace;
  else if (active)
    ABrushColor = cxHotButtonColor(d.State == ebsPressed, AIsOffice11);
  else
    ABrushColor = AIsOffice11 ? dxOffice11Palette.DockFirst : clBtnFace;
  APenColor = clBtnText;
  const TColor line = cxHighlightBorderColor(AIsOffice11 && d.Style == btsOffice11);
  // An editor in place has no border of its own and goes by whether its host draws one. With a
  // border only the inner lines are drawn, as a full frame would double the outer ones.
  const bool ownBorder = IsInplace ? PaintOptions.Contains(epoHasExternalBorder) : BorderStyle != ebsNone;
  if (!active) {
    // An idle button shows no frame: its edge is painted over in the background colour, or left
    // alone when the editor is transparent and there is no such colour to use.
    if (!Transparent) ACanvas->FrameRect(ARect, d.BackgroundColor);
    ARect = cxGrowRect(ARect, -1, -1, -1, -1);
  } else if (!ownBorder) {
    ACanvas->FrameRect(ARect, line);
    ARect = cxGrowRect(ARect, -1, -1, -1, -1);
  } else {
    int edges = SpinUltraFlatEdges(ButtonsPosition, ButtonCount(), AButton->ButtonIndex);
    if (edges & kSpinLeftUnlessOuter) {
      edges &= ~kSpinLeftUnlessOuter;
      if (AButton->Bounds.Left > BorderRect.Left) edges |= kSpinLeft;
    }
    // cxDrawEditButtonFrameSides counts right as 4 and top as 2, as here.
    cxDrawEditButtonFrameSides(ACanvas, ARect, edges, line);
  }
  AContentRect = ARect;
}

void TcxSpinEditViewInfo::PaintThemedButtonBorder(TcxCanvas* ACanvas, TcxEditButtonViewInfo* AButton,
                                                  TColor& ABrushColor, TColor& APenColor, TRect& AContentRect,
                                                  TRect& ARect) {
  if (AButton->Data.NativePart == 0) {
    inherited::PaintThemedButtonBorder(ACanvas, AButton, ABrushColor, APenColor, AContentRect, ARect);
    return;
  }
  const TcxEditButtonViewInfoData& d = AButton->Data;
  ABrushColor = d.Transparent ? d.BackgroundColor : clBtnFace;
  APenColor = clBtnText;
  // IsCustomDrawButton expects the place in the list of visible buttons, which the button does not
  // carry itself, so it is looked up.
  const int index = static_cast<int>(std::find(ButtonsInfo.begin(), ButtonsInfo.end(), AButton) - ButtonsInfo.begin());
  // The theme part draws its own glyph; a custom-drawn button keeps its face.
  AContentRect = IsCustomDrawButton(index) ? ARect : TRect();
}

void TcxSpinEditViewInfo::PaintThemedButtonBackground(TcxCanvas* ACanvas, TcxEditButtonViewInfo* AButton,
                                                      const TRect& ARect) {
  // The theme can go away between layout and painting, so the handle is asked for again, and the
  // inherited background is the way out when there is none.
  HTHEME theme = AButton->Data.NativePart ? dxAcquireThemeHandle(totSpin) : nullptr;
  if (!theme) {
    inherited::PaintThemedButtonBackground(ACanvas, AButton, ARect);
    return;
  }
  dxUxDrawThemeBackground(theme, ACanvas->Handle(), AButton->Data.NativePart, AButton->Data.NativeState, ARect,
                          nullptr);
}

// ---------------------------------------------------------------------------
// Filter helper, published classes and module
// ---------------------------------------------------------------------------

TcxCustomFilterEditHelperClass TcxFilterSpinEditHelper::Instance() {
  // Created on the first call and shared from then on, so registering and unregistering pass the
  // same pointer.
  static const TcxFilterSpinEditHelper instance;
  return &instance;
}

TcxCustomEditClass TcxFilterSpinEditHelper::GetFilterEditClass() const { return TcxCustomEditClass::Of<TcxSpinEdit>(); }

TcxCustomEditPropertiesClass TcxFilterSpinEditHelper::GetFilterEditPropertiesClass() const {
  return TcxCustomEditPropertiesClass::Of<TcxSpinEditProperties>();
}

// Numbers compare but never match a pattern, whatever the value type.
TcxFilterControlOperators TcxFilterSpinEditHelper::GetSupportedFilterOperators(TcxCustomEditProperties* AProperties,
                                 TcxValueTypeClass, bool AExtendedSet) const {
  // Names the base helper directly and so skips the mask helper's version; passing no value type
  // keeps the answer the same for every one.
  return TcxCustomFilterEditHelper::GetSupportedFilterOperators(AProperties, nullptr, AExtendedSet);
}

void TcxFilterSpinEditHelper::InitializeProperties(TcxCustomEditProperties* AProperties,
                                                   TcxCustomEditProperties* AEditProperties, bool AHasButtons) const {
  TcxFilterMaskEditHelper::InitializeProperties(AProperties, AEditProperties, AHasButtons);
  // Comes after the inherited copy, which may bring over CanEdit from the column. A filter value
  // must be typeable even where the column's editor only spins.
  if (auto* properties = dynamic_cast<TcxCustomSpinEditProperties*>(AProperties)) properties->SetCanEdit(true);
}

namespace {
// Any step other than 1 is offered for writing. A step of 0 is not written by the streaming of
// floats, so the ZeroIncrement flag from DefineProperties carries it.
bool SpinEditIncrementStored(TObject* o) { return static_cast<TcxCustomSpinEditProperties*>(o)->Increment() != 1.0; }
bool SpinEditLargeIncrementStored(TObject* o) {
  return static_cast<TcxCustomSpinEditProperties*>(o)->LargeIncrement() != 10.0;
}
bool SpinEditValueTypeStored(TObject* o) { return static_cast<TcxCustomSpinEditProperties*>(o)->IsValueTypeStored(); }
bool SpinEditValueStored(TObject* o) {
  // Value() gives a number in every ordinary case, so in effect everything except 0 is written. A
  // missing entry leaves the 0 that InitializeEdit put there.
  const Variant v = static_cast<TcxCustomSpinEdit*>(o)->Value();
  return !(SpinIsNumeric(v) && v.AsDouble() == 0);
}
}  // namespace

IMPLEMENT_CLASS(TcxSpinEditViewInfo, TcxCustomTextEditViewInfo, nullptr)
IMPLEMENT_CLASS(TcxSpinEditViewData, TcxCustomTextEditViewData, nullptr)

BEGIN_CLASS(TcxSpinEditButtons, TPersistent, nullptr)
  DefaultValue(b.Prop(L"Position", &TcxSpinEditButtons::Position, &TcxSpinEditButtons::SetPosition), sbpVert);
  DefaultValue(b.Prop(L"ShowFastButtons", &TcxSpinEditButtons::ShowFastButtons,
                             &TcxSpinEditButtons::SetShowFastButtons),
               false);
  DefaultValue(b.Prop(L"Visible", &TcxSpinEditButtons::Visible, &TcxSpinEditButtons::SetVisible), true);
END_CLASS

BEGIN_CLASS(TcxSpinEditPropertiesValues, TcxTextEditPropertiesValues,
            (ConstructWith<TcxSpinEditPropertiesValues, TcxCustomEditProperties>))
  DefaultValue(b.DeclareProp(L"ValueType", &TcxSpinEditPropertiesValues::ValueType,
                             &TcxSpinEditPropertiesValues::SetValueType),
               false);
END_CLASS

BEGIN_CLASS(TcxCustomSpinEditProperties, TcxCustomMaskEditProperties,
            (ConstructWith<TcxCustomSpinEditProperties, TPersistent>))
  DefaultValue(b.DeclareProp(L"CanEdit", &TcxCustomSpinEditProperties::CanEdit, &TcxCustomSpinEditProperties::SetCanEdit),
               true);
  DefaultValue(b.DeclareProp(L"Circular", &TcxCustomSpinEditProperties::Circular,
                             &TcxCustomSpinEditProperties::SetCircular),
               false);
  DefaultValue(b.DeclareProp(L"ExceptionOnInvalidInput", &TcxCustomSpinEditProperties::ExceptionOnInvalidInput,
                             &TcxCustomSpinEditProperties::SetExceptionOnInvalidInput),
               false);
  b.DeclareProp(L"Increment", &TcxCustomSpinEditProperties::Increment,
                         &TcxCustomSpinEditProperties::SetIncrement).Stored =
      &SpinEditIncrementStored;
  b.DeclareProp(L"LargeIncrement", &TcxCustomSpinEditProperties::LargeIncrement,
                         &TcxCustomSpinEditProperties::SetLargeIncrement).Stored =
      &SpinEditLargeIncrementStored;
  b.DeclareProp(L"SpinButtons", &TcxCustomSpinEditProperties::SpinButtons, &TcxCustomSpinEditProperties::SetSpinButtons);
  DefaultValue(b.DeclareProp(L"UseCtrlIncrement", &TcxCustomSpinEditProperties::UseCtrlIncrement,
                             &TcxCustomSpinEditProperties::SetUseCtrlIncrement),
               false);
  b.DeclareProp(L"ValueType", &TcxCustomSpinEditProperties::ValueType,
                         &TcxCustomSpinEditProperties::SetValueType).Stored =
      &SpinEditValueTypeStored;
  b.DeclareProp(L"OnGetValue", &TcxCustomSpinEditProperties::OnGetValue, &TcxCustomSpinEditProperties::SetOnGetValue);
END_CLASS

BEGIN_CLASS(TcxSpinEditProperties, TcxCustomSpinEditProperties, (ConstructWith<TcxSpinEditProperties, TPersistent>))
  b.Publish({L"Alignment", L"AssignedValues", L"CanEdit", L"Circular", L"DisplayFormat", L"EchoMode", L"EditFormat",
             L"ExceptionOnInvalidInput", L"HideSelection", L"ImeMode", L"ImeName", L"Increment", L"LargeIncrement",
             L"MaxValue", L"MinValue", L"PasswordChar", L"ReadOnly", L"SpinButtons", L"UseCtrlIncrement",
             L"UseDisplayFormatWhenEditing", L"UseLeftAlignmentOnEditing", L"ValueType", L"OnGetValue"});
  DefaultValue(b.Publish(L"ValidateOnEnter"), true);
END_CLASS

BEGIN_CLASS(TcxCustomSpinEdit, TcxCustomMaskEdit, (ConstructWith<TcxCustomSpinEdit, TComponent>))
  b.template Constructor<TComponent*, bool>();
  b.DeclareProp(L"Properties", &TcxCustomSpinEdit::Properties, &TcxCustomSpinEdit::SetProperties);
END_CLASS

BEGIN_CLASS(TcxSpinEdit, TcxCustomSpinEdit, (ConstructWith<TcxSpinEdit, TComponent>))
  b.template Constructor<TComponent*, bool>();
  DefaultValue(b.Publish(L"BeepOnEnter"), true);
  b.Publish({L"AutoSize", L"ParentColor"});
  PublishControl(b, {L"Anchors", L"Constraints", L"DragCursor", L"DragKind", L"DragMode", L"Enabled", L"ImeMode",
                     L"ImeName", L"ParentFont", L"ParentShowHint", L"PopupMenu", L"Properties", L"ShowHint",
                     L"Style", L"StyleDisabled", L"StyleFocused", L"StyleHot", L"TabOrder", L"TabStop", L"Visible",
                     L"OnClick", L"OnContextPopup", L"OnDblClick", L"OnDragDrop", L"OnDragOver", L"OnEditing",
                     L"OnEndDock", L"OnEndDrag", L"OnEnter", L"OnExit", L"OnKeyDown", L"OnKeyPress", L"OnKeyUp",
                     L"OnMouseDown", L"OnMouseEnter", L"OnMouseLeave", L"OnMouseMove", L"OnMouseUp", L"OnStartDock",
                     L"OnStartDrag"});
  // After Properties: the value is read in the value type already loaded.
  b.Prop(L"Value", &TcxCustomSpinEdit::Value, &TcxCustomSpinEdit::SetValue).Stored = &SpinEditValueStored;
END_CLASS

namespace {
int& SpinEditInitCount() {
  static int count = 0;
  return count;
}
}  // namespace

void cxSpinEditInitialize() {
  // Calls are counted, and only the first one registers, so several modules may initialize the
  // editor independently. Each call needs its own cxSpinEditFinalize.
  if (SpinEditInitCount()++ > 0) return;
  RegisterClass(TcxSpinEdit::StaticClass());
  cxEditPropertiesRegistry()->Register(TcxSpinEditProperties::StaticClass(),
                                       cxLookUpResourceString(&scxSEditRepositorySpinItem));
  cxFilterEditsControllerInstance()->Register(TcxSpinEditProperties::StaticClass(), TcxFilterSpinEditHelper::Instance());
}

void cxSpinEditFinalize() {
  // A call without a matching initialization is ignored and does not take the count below zero;
  // only the last matching one unregisters.
  if (SpinEditInitCount() == 0 || --SpinEditInitCount() > 0) return;
  UnRegisterClass(TcxSpinEdit::StaticClass());
  // At shutdown the controller and the registry may have gone before this runs, so each is looked
  // for before its instance is asked for.
  if (cxFilterEditsControllerExists())
    cxFilterEditsControllerInstance()->Unregister(TcxSpinEditProperties::StaticClass(),
                                                  TcxFilterSpinEditHelper::Instance());
  if (cxEditPropertiesRegistryExists()) cxEditPropertiesRegistry()->Unregister(TcxSpinEditProperties::StaticClass());
}
