/*
 * Moves values between Variants, streams and raw memory slots, with one shared constant instance
 * for each value type. A slot does not record its type, so the same type must store, load, compare
 * and release it. Numbers, dates and time stamps lie in the slot itself; strings, variants and
 * display texts are heap objects to which the slot holds a pointer, so such a slot must be nil
 * before its first store and be released at the end. Initialize puts the instances into a registry
 * that is searched by caption, and Finalize empties and frees it.
 */
#include "editors/core/cxDataStorage.h"

#include "editors/core/cxVariants.h"
#include "foundation/dxCore.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FMTBcd.h"
#include "platform/core/SqlTimSt.h"
#include "platform/core/SysUtils.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Copies the bytes instead of dereferencing a cast pointer, so the slot need not be aligned for T.
// T must be a type that may be copied bytewise.
template <class T>
T Get(const void* P) {
  T value;
  std::memcpy(&value, P, sizeof(T));
  return value;
}

template <class T>
void Put(void* P, const T& value) {
  std::memcpy(P, &value, sizeof(T));
}

// Yields 1, 0 or -1 without subtracting the operands: for 3 and 5 it is 0 - 1 = -1.
template <class T>
int Sign(const T& A, const T& B) {
  return (A > B) - (A < B);
}

// Returns the slot's pointer by reference, so that callers can allocate, replace or clear it in
// place.
String*& TextHolder(void* ASlot) { return *static_cast<String**>(ASlot); }
String* TextHolder(const void* ASlot) { return *static_cast<String* const*>(ASlot); }

// A stream that is no TcxDataStream counts as not Unicode.
bool UsesUnicodeText(TStream* AStream) {
  const auto* dataStream = dynamic_cast<const TcxDataStream*>(AStream);
  return dataStream && dataStream->UnicodeText;
}

// Nothing written here marks the chosen form, so the stream must be read back with the same
// UnicodeText setting.
void WriteTextByForm(TStream* AStream, const String& AText) {
  if (UsesUnicodeText(AStream))
    cxWriteWideStringToStream(AStream, AText);
  else
    cxWriteAnsiStringToStream(AStream, AText);
}

// Text in the ANSI form is decoded with the system's ANSI code page, so bytes above 127 depend on
// the machine that reads them.
String ReadTextByForm(TStream* AStream) {
  if (UsesUnicodeText(AStream)) return cxReadWideStringFromStream(AStream);
  return dxDecodeAnsiString(cxReadAnsiStringFromStream(AStream), CP_ACP);
}

// Nil holders first: both nil 0, only the first -1, only the second 1.
bool CompareHolders(const void* P1, const void* P2, int& AResult) {
  // False means that both pointers are set and AResult was not assigned; the caller must then
  // compare the contents.
  if (P1 && P2) return false;
  AResult = P1 ? 1 : (P2 ? -1 : 0);
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Base
// ---------------------------------------------------------------------------

TcxValueTypeClass TcxValueType::Instance() {
  static const TcxValueType instance;
  return &instance;
}

// Clearing the pointer makes a second release harmless and lets StoreText allocate afresh in the
// same slot.
void TcxValueType::ReleaseTextHolder(void* ASlot) const {
  delete TextHolder(ASlot);
  TextHolder(ASlot) = nullptr;
}

Variant TcxValueType::LoadValue(const void*) const { return Null(); }

// A value that has no text conversion shows as empty text instead of raising an error to the
// caller.
String TcxValueType::FormatDefaultText(const void* ABuffer) const {
  try {
    return VarToStr(LoadValue(ABuffer));
  } catch (EVariantError&) {
    return String();
  }
}

// A slot without a holder reads as empty text, so text never stored and text stored empty look
// alike here.
String TcxValueType::LoadText(const void* ASlot) const {
  const String* holder = TextHolder(ASlot);
  return holder ? *holder : String();
}

// The default stream form is a whole variant, passed on through the virtual StoreValue. Types
// without their own stream methods, such as BCD numbers and time stamps, rely on this and on
// SaveValueToStream, which must stay its mirror image.
void TcxValueType::LoadValueFromStream(void* ABuffer, TStream* AStream) const {
  StoreValue(ABuffer, cxReadVariantFromStream(AStream));
}

void TcxValueType::LoadTextFromStream(void* ASlot, TStream* AStream) const {
  StoreText(ASlot, ReadTextByForm(AStream));
}

// An existing holder is reused, so the pointer in the slot stays the same after the first store. A
// slot with leftover bytes would be taken for a holder, hence it must start as nil.
void TcxValueType::StoreText(void* ASlot, const String& AText) const {
  String*& holder = TextHolder(ASlot);
  if (!holder)
    holder = new String(AText);
  else
    *holder = AText;
}

void TcxValueType::SaveValueToStream(const void* ABuffer, TStream* AStream) const {
  cxWriteVariantToStream(AStream, LoadValue(ABuffer));
}

void TcxValueType::SaveTextToStream(const void* ASlot, TStream* AStream) const {
  WriteTextByForm(AStream, LoadText(ASlot));
}

// TcxWideStringValueType becomes WideStringValueType and then WideString. The registry looks types
// up by this result, so renaming a class changes its lookup name.
String TcxValueType::Caption() const {
  String result = ClassName();
  if (result.rfind(L"Tcx", 0) == 0) result.erase(0, 3);
  const std::size_t pos = result.find(L"ValueType");
  if (pos != String::npos) result.erase(pos, 9);
  return result;
}

int TcxValueType::CompareValues(const void* P1, const void* P2) const {
  return cxCompareVariants(LoadValue(P1), LoadValue(P2));
}

// Converts Value in place to the type's variant kind. Null passes unchanged, and so does anything
// when the type takes any variant. On a failed conversion the assignment is never reached, so
// Value keeps its old content.
bool TcxValueType::IsValueValid(Variant& Value) const {
  if (VarIsNull(Value) || GetVarType() == varVariant) return true;
  try {
    Value = VarAsType(Value, GetVarType());
    return true;
  } catch (EVariantError&) {
    return false;
  }
}

// The instance is built on the first call and keeps one address for the whole run. The registry
// tells types apart by that address.
#define CX_VALUE_TYPE_INSTANCE(Name)     \
  TcxValueTypeClass Name::Instance() {   \
    static const Name instance;          \
    return &instance;                    \
  }

// ---------------------------------------------------------------------------
// String and WideString: a pointer to a heap string
// ---------------------------------------------------------------------------

CX_VALUE_TYPE_INSTANCE(TcxStringValueType)

int TcxStringValueType::CompareStored(const void* P1, const void* P2) const {
  // Takes the addresses of two slots, while CompareValues of this type takes pointers to the
  // strings themselves; the holders are fetched here to bridge the two.
  return CompareValues(TextHolder(P1), TextHolder(P2));
}

void TcxStringValueType::ReleaseBuffer(void* ABuffer) const { ReleaseTextHolder(ABuffer); }

Variant TcxStringValueType::LoadValue(const void* ABuffer) const {
  const String* holder = TextHolder(ABuffer);
  if (!holder) return Null();
  return Variant(*holder);
}

void TcxStringValueType::LoadValueFromStream(void* ABuffer, TStream* AStream) const {
  StoreText(ABuffer, ReadTextByForm(AStream));
}

// Null turns into empty text and still gets a holder, so the slot then loads as an empty string.
// Only ReleaseBuffer brings it back to Null.
void TcxStringValueType::StoreValue(void* ABuffer, const Variant& Value) const {
  StoreText(ABuffer, VarToStr(Value));
}

// A nil holder is written as empty text; the stream data alone does not tell Null from an empty
// string.
void TcxStringValueType::SaveValueToStream(const void* ABuffer, TStream* AStream) const {
  WriteTextByForm(AStream, LoadText(ABuffer));
}

// Compares by character code, so case counts and no language rules apply: Z (90) comes before a
// (97). The result is cut down to -1, 0 or 1.
int TcxStringValueType::CompareValues(const void* P1, const void* P2) const {
  int result;
  if (CompareHolders(P1, P2, result)) return result;
  const int order = static_cast<const String*>(P1)->compare(*static_cast<const String*>(P2));
  return (order > 0) - (order < 0);
}

// P is the string pointer itself, as PrepareValueBuffer yields it. LoadValue expects a slot, so
// the address of a local copy of the pointer serves as one.
Variant TcxStringValueType::GetValue(const void* P) const {
  const void* buffer = P;
  return LoadValue(&buffer);
}

// Replaces a slot address by the string pointer inside it, the form that CompareValues and
// GetValue take. Afterwards PBuffer is nil for a Null value and must not be used as a slot.
void TcxStringValueType::PrepareValueBuffer(const void*& PBuffer) const { PBuffer = TextHolder(PBuffer); }

CX_VALUE_TYPE_INSTANCE(TcxWideStringValueType)

Variant TcxWideStringValueType::LoadValue(const void* ABuffer) const {
  const String* holder = TextHolder(ABuffer);
  if (!holder) return Null();
  // Converts to the wide string variant kind, so the loaded variant differs in kind from the one
  // TcxStringValueType gives.
  return VarAsType(Variant(*holder), varOleStr);
}

// Wide text is read whatever the stream's UnicodeText says; SaveValueToStream below likewise
// writes the wide form only.
void TcxWideStringValueType::LoadValueFromStream(void* ABuffer, TStream* AStream) const {
  StoreText(ABuffer, cxReadWideStringFromStream(AStream));
}

void TcxWideStringValueType::StoreValue(void* ABuffer, const Variant& Value) const {
  StoreText(ABuffer, VarToStr(Value));
}

void TcxWideStringValueType::SaveValueToStream(const void* ABuffer, TStream* AStream) const {
  cxWriteWideStringToStream(AStream, VarToStr(LoadValue(ABuffer)));
}

// ---------------------------------------------------------------------------
// Fixed-width numbers
// ---------------------------------------------------------------------------

CX_VALUE_TYPE_INSTANCE(TcxSmallintValueType)
Variant TcxSmallintValueType::LoadValue(const void* B) const { return Variant(Get<short>(B)); }
void TcxSmallintValueType::LoadValueFromStream(void* B, TStream* S) const { Put<short>(B, cxReadSmallintFromStream(S)); }
// VarAsType brings the value into the 16-bit kind first, so the cast after it drops no digits.
void TcxSmallintValueType::StoreValue(void* B, const Variant& V) const {
  Put<short>(B, static_cast<short>(VarAsType(V, varSmallint).AsInteger()));
}
void TcxSmallintValueType::SaveValueToStream(const void* B, TStream* S) const { cxWriteSmallintToStream(S, Get<short>(B)); }
// Both operands widen to int before the subtraction, so even 32767 - (-32768) = 65535 fits.
// Callers may rely on the sign only, not on the size of the result.
int TcxSmallintValueType::CompareValues(const void* P1, const void* P2) const {
  return Get<short>(P1) - Get<short>(P2);
}

CX_VALUE_TYPE_INSTANCE(TcxIntegerValueType)
Variant TcxIntegerValueType::LoadValue(const void* B) const { return Variant(Get<std::int32_t>(B)); }
void TcxIntegerValueType::LoadValueFromStream(void* B, TStream* S) const { Put<std::int32_t>(B, cxReadIntegerFromStream(S)); }
void TcxIntegerValueType::StoreValue(void* B, const Variant& V) const { Put<std::int32_t>(B, V.AsInteger()); }
void TcxIntegerValueType::SaveValueToStream(const void* B, TStream* S) const { cxWriteIntegerToStream(S, Get<std::int32_t>(B)); }
// By order, not by subtraction: the difference of two 32-bit values of
// opposite sign does not fit into 32 bits.
int TcxIntegerValueType::CompareValues(const void* P1, const void* P2) const {
  return Sign(Get<std::int32_t>(P1), Get<std::int32_t>(P2));
}

CX_VALUE_TYPE_INSTANCE(TcxWordValueType)
Variant TcxWordValueType::LoadValue(const void* B) const { return Variant(Get<Word>(B)); }
void TcxWordValueType::LoadValueFromStream(void* B, TStream* S) const { Put<Word>(B, cxReadWordFromStream(S)); }
// Converts to varWord before the cast, as the Smallint type does with its own kind.
void TcxWordValueType::StoreValue(void* B, const Variant& V) const {
  Put<Word>(B, static_cast<Word>(VarAsType(V, varWord).AsInteger()));
}
void TcxWordValueType::SaveValueToStream(const void* B, TStream* S) const { cxWriteWordToStream(S, Get<Word>(B)); }
int TcxWordValueType::CompareValues(const void* P1, const void* P2) const { return int(Get<Word>(P1)) - Get<Word>(P2); }

CX_VALUE_TYPE_INSTANCE(TcxBooleanValueType)
Variant TcxBooleanValueType::LoadValue(const void* B) const { return Variant(Get<Byte>(B) != 0); }
// The second argument asks for the words for true and false instead of numbers.
String TcxBooleanValueType::FormatDefaultText(const void* B) const {
  try {
    return BoolToStr(LoadValue(B).AsBoolean(), true);
  } catch (EVariantError&) {
    return String();
  }
}
void TcxBooleanValueType::LoadValueFromStream(void* B, TStream* S) const {
  Put<Byte>(B, cxReadBooleanFromStream(S) ? 1 : 0);
}
// Stores exactly 0 or 1. CompareValues subtracts the raw bytes and depends on this: two true
// values stored as different non-zero bytes would compare as unequal.
void TcxBooleanValueType::StoreValue(void* B, const Variant& V) const { Put<Byte>(B, V.AsBoolean() ? 1 : 0); }
void TcxBooleanValueType::SaveValueToStream(const void* B, TStream* S) const {
  cxWriteBooleanToStream(S, Get<Byte>(B) != 0);
}
int TcxBooleanValueType::CompareValues(const void* P1, const void* P2) const {
  return int(Get<Byte>(P1)) - Get<Byte>(P2);
}

CX_VALUE_TYPE_INSTANCE(TcxFloatValueType)
Variant TcxFloatValueType::LoadValue(const void* B) const { return Variant(Get<double>(B)); }
void TcxFloatValueType::LoadValueFromStream(void* B, TStream* S) const { Put<double>(B, cxReadExtendedFromStream(S)); }
void TcxFloatValueType::StoreValue(void* B, const Variant& V) const { Put<double>(B, V.AsDouble()); }
void TcxFloatValueType::SaveValueToStream(const void* B, TStream* S) const { cxWriteExtendedToStream(S, Get<double>(B)); }
// With a NaN in P1 and 1.0 in P2 the result is 0 - 1 = -1; with two NaNs it is 1 - 1 = 0.
int TcxFloatValueType::CompareValues(const void* P1, const void* P2) const {
  const double a = Get<double>(P1), b = Get<double>(P2);
  // A value that is no number sorts first and equals another such value:
  // by comparisons alone it would be smaller than every number and every
  // number smaller than it, an order no sort can follow.
  if (std::isnan(a) || std::isnan(b)) return int(std::isnan(b)) - int(std::isnan(a));
  if (a == b) return 0;
  return a > b ? 1 : -1;
}

CX_VALUE_TYPE_INSTANCE(TcxCurrencyValueType)
Variant TcxCurrencyValueType::LoadValue(const void* B) const { return Variant(Currency::FromRaw(Get<Int64>(B))); }
void TcxCurrencyValueType::LoadValueFromStream(void* B, TStream* S) const {
  Put<Int64>(B, cxReadCurrencyFromStream(S).Value);
}
// The slot holds the raw 64-bit integer of the Currency, which counts ten-thousandths: 1.25 is
// stored as 12500. This keeps the amount exact.
void TcxCurrencyValueType::StoreValue(void* B, const Variant& V) const { Put<Int64>(B, V.AsCurrency().Value); }
void TcxCurrencyValueType::SaveValueToStream(const void* B, TStream* S) const {
  cxWriteCurrencyToStream(S, Currency::FromRaw(Get<Int64>(B)));
}
// Raw integers share one scale, so comparing them orders the amounts without any rounding.
int TcxCurrencyValueType::CompareValues(const void* P1, const void* P2) const {
  const Int64 a = Get<Int64>(P1), b = Get<Int64>(P2);
  if (a == b) return 0;
  return a < b ? -1 : 1;
}

CX_VALUE_TYPE_INSTANCE(TcxDateTimeValueType)
Variant TcxDateTimeValueType::LoadValue(const void* B) const { return VarFromDateTime(Get<double>(B)); }
// When the variant conversion fails, the raw number is formatted directly, so a date still gets a
// text where the base class would return an empty one.
String TcxDateTimeValueType::FormatDefaultText(const void* B) const {
  try {
    return VarToStr(LoadValue(B));
  } catch (EVariantError&) {
    return FormatDateTime(String(), Get<double>(B));
  }
}
void TcxDateTimeValueType::LoadValueFromStream(void* B, TStream* S) const { Put<double>(B, cxReadDateTimeFromStream(S)); }
void TcxDateTimeValueType::StoreValue(void* B, const Variant& V) const { Put<double>(B, VarToDateTime(V)); }
void TcxDateTimeValueType::SaveValueToStream(const void* B, TStream* S) const { cxWriteDateTimeToStream(S, Get<double>(B)); }
// A date is a double in the slot, so the float comparison applies as it is, including its rule for
// NaN.
int TcxDateTimeValueType::CompareValues(const void* P1, const void* P2) const {
  return TcxFloatValueType::Instance()->CompareValues(P1, P2);
}

CX_VALUE_TYPE_INSTANCE(TcxLargeIntValueType)
Variant TcxLargeIntValueType::LoadValue(const void* B) const { return Variant(Get<Int64>(B)); }
void TcxLargeIntValueType::LoadValueFromStream(void* B, TStream* S) const { Put<Int64>(B, cxReadLargeIntFromStream(S)); }
void TcxLargeIntValueType::StoreValue(void* B, const Variant& V) const { Put<Int64>(B, V.AsInt64()); }
void TcxLargeIntValueType::SaveValueToStream(const void* B, TStream* S) const { cxWriteLargeIntToStream(S, Get<Int64>(B)); }
// The difference of two 64-bit values could overflow and would not fit the int result, so only the
// order is taken.
int TcxLargeIntValueType::CompareValues(const void* P1, const void* P2) const {
  return Sign(Get<Int64>(P1), Get<Int64>(P2));
}

// ---------------------------------------------------------------------------
// BCD numbers and SQL time stamps
// ---------------------------------------------------------------------------

CX_VALUE_TYPE_INSTANCE(TcxFMTBcdValueType)
Variant TcxFMTBcdValueType::LoadValue(const void* B) const { return VarFMTBcdCreate(Get<TBcd>(B)); }
// Formats straight from the stored BCD number, without the detour through a variant that the base
// class takes.
String TcxFMTBcdValueType::FormatDefaultText(const void* B) const {
  return BcdToStrF(Get<TBcd>(B), ffGeneral, 0, 0);
}
void TcxFMTBcdValueType::StoreValue(void* B, const Variant& V) const { Put<TBcd>(B, VarToBcd(V)); }
int TcxFMTBcdValueType::CompareValues(const void* P1, const void* P2) const {
  return BcdCompare(Get<TBcd>(P1), Get<TBcd>(P2));
}
// The code of this custom variant kind is assigned at run time, so it has to be asked for and
// cannot be a constant.
TVarType TcxFMTBcdValueType::GetVarType() const { return VarFMTBcd(); }

CX_VALUE_TYPE_INSTANCE(TcxSQLTimeStampValueType)
Variant TcxSQLTimeStampValueType::LoadValue(const void* B) const {
  // The value is handed out as a date variant, although StoreValue keeps the full time stamp
  // record in the slot.
  return VarFromDateTime(SQLTimeStampToDateTime(Get<TSQLTimeStamp>(B)));
}
void TcxSQLTimeStampValueType::StoreValue(void* B, const Variant& V) const {
  Put<TSQLTimeStamp>(B, VarToSQLTimeStamp(V));
}
// Goes from the year down to the second, and the first difference decides. January 31 against
// February 1 of one year gives 1 - 2 = -1 at the month, and the day is not looked at. Fractions
// count only when all six fields agree.
int TcxSQLTimeStampValueType::CompareValues(const void* P1, const void* P2) const {
  const TSQLTimeStamp a = Get<TSQLTimeStamp>(P1), b = Get<TSQLTimeStamp>(P2);
  const Word fieldsA[] = {static_cast<Word>(a.Year), a.Month, a.Day, a.Hour, a.Minute, a.Second};
  const Word fieldsB[] = {static_cast<Word>(b.Year), b.Month, b.Day, b.Hour, b.Minute, b.Second};
  for (int i = 0; i < 6; ++i)
    if (fieldsA[i] != fieldsB[i]) return int(fieldsA[i]) - fieldsB[i];
  return Sign(a.Fractions, b.Fractions);
}
TVarType TcxSQLTimeStampValueType::GetVarType() const { return VarSQLTimeStamp(); }

// ---------------------------------------------------------------------------
// Variant and Object
// ---------------------------------------------------------------------------

namespace {
// The same holder scheme as for text: the slot has a pointer to a heap Variant, or nil for Null.
Variant*& VariantHolder(void* B) { return *static_cast<Variant**>(B); }
Variant* VariantHolder(const void* B) { return *static_cast<Variant* const*>(B); }
}  // namespace

CX_VALUE_TYPE_INSTANCE(TcxVariantValueType)

int TcxVariantValueType::CompareStored(const void* P1, const void* P2) const {
  return CompareValues(VariantHolder(P1), VariantHolder(P2));
}

void TcxVariantValueType::ReleaseBuffer(void* B) const {
  delete VariantHolder(B);
  VariantHolder(B) = nullptr;
}

Variant TcxVariantValueType::LoadValue(const void* B) const {
  const Variant* holder = VariantHolder(B);
  return holder ? *holder : Null();
}

// Storing Null allocates a holder too. LoadValue then returns Null just as for a nil slot, but the
// holder still has to be released.
void TcxVariantValueType::StoreValue(void* B, const Variant& V) const {
  Variant*& holder = VariantHolder(B);
  if (!holder)
    holder = new Variant(V);
  else
    *holder = V;
}

int TcxVariantValueType::CompareValues(const void* P1, const void* P2) const {
  int result;
  if (CompareHolders(P1, P2, result)) return result;
  return cxCompareVariants(*static_cast<const Variant*>(P1), *static_cast<const Variant*>(P2));
}

// Wraps the holder pointer in a local slot, as the string type does, because P is no slot address
// here.
Variant TcxVariantValueType::GetValue(const void* P) const {
  const void* buffer = P;
  return LoadValue(&buffer);
}

void TcxVariantValueType::PrepareValueBuffer(const void*& PBuffer) const { PBuffer = VariantHolder(PBuffer); }

CX_VALUE_TYPE_INSTANCE(TcxObjectValueType)

void TcxObjectValueType::ReleaseBuffer(void* B) const {
  TObject* object = Get<TObject*>(B);
  Put<TObject*>(B, nullptr);
  TObject::Free(object);
}

Variant TcxObjectValueType::LoadValue(const void* B) const {
  const auto reference = reinterpret_cast<NativeInt>(Get<TObject*>(B));
  // The address travels as an integer of the platform's pointer width. The variant is a plain
  // number and does not keep the object alive.
  if constexpr (sizeof(void*) == 8) return Variant(static_cast<Int64>(reference));
  return Variant(static_cast<int>(reference));
}

// Overwrites the old pointer without freeing its object; call ReleaseBuffer first where that
// object should go.
void TcxObjectValueType::StoreValue(void* B, const Variant& V) const {
  Put<TObject*>(B, reinterpret_cast<TObject*>(static_cast<NativeInt>(V.AsInt64())));
}

// Orders by address, taken as unsigned. This finds equal references, but the order has no meaning
// beyond the current run.
int TcxObjectValueType::CompareValues(const void* P1, const void* P2) const {
  return Sign(reinterpret_cast<NativeUInt>(Get<TObject*>(P1)), reinterpret_cast<NativeUInt>(Get<TObject*>(P2)));
}

// ---------------------------------------------------------------------------
// Registry
// ---------------------------------------------------------------------------

IMPLEMENT_CLASS(TcxDataStream, TStream, nullptr)
IMPLEMENT_CLASS(TcxValueTypeClassList, TObject, nullptr)

void TcxValueTypeClassList::RegisterItem(TcxValueTypeClass AClass) {
  // A type already listed is skipped, so registering twice leaves one entry and one UnregisterItem
  // removes it.
  if (std::find(FItems.begin(), FItems.end(), AClass) == FItems.end()) FItems.push_back(AClass);
}

void TcxValueTypeClassList::UnregisterItem(TcxValueTypeClass AClass) {
  const auto it = std::find(FItems.begin(), FItems.end(), AClass);
  if (it != FItems.end()) FItems.erase(it);
}

// The match is exact, including case, and the first one registered wins. An unknown caption gives
// nullptr, which the caller must check.
TcxValueTypeClass TcxValueTypeClassList::ItemByCaption(const String& ACaption) const {
  for (TcxValueTypeClass item : FItems)
    if (item->Caption() == ACaption) return item;
  return nullptr;
}

namespace {

// Gives access to the pointer without creating the registry; Finalize needs that to tell whether
// there is one.
TcxValueTypeClassList*& Registry() {
  static TcxValueTypeClassList* registry = nullptr;
  return registry;
}

// Initialize and Finalize share this table, so a type added here is both registered and removed.
TcxValueTypeClass const* Kinds(std::size_t& ACount) {
  static const TcxValueTypeClass kinds[] = {
      TcxStringValueType::Instance(),   TcxWideStringValueType::Instance(), TcxSmallintValueType::Instance(),
      TcxIntegerValueType::Instance(),  TcxWordValueType::Instance(),       TcxBooleanValueType::Instance(),
      TcxFloatValueType::Instance(),    TcxCurrencyValueType::Instance(),   TcxDateTimeValueType::Instance(),
      TcxLargeIntValueType::Instance(), TcxFMTBcdValueType::Instance(),     TcxSQLTimeStampValueType::Instance(),
      TcxVariantValueType::Instance(),  TcxObjectValueType::Instance(),
  };
  ACount = std::size(kinds);
  return kinds;
}

}  // namespace

// Creates the registry on first use, so types can be registered before cxDataStorageInitialize
// runs. A call after Finalize would create a new, empty one.
TcxValueTypeClassList* cxValueTypeRegistry() {
  if (!Registry()) Registry() = Make<TcxValueTypeClassList>();
  return Registry();
}

void cxDataStorageInitialize() {
  std::size_t count;
  TcxValueTypeClass const* kinds = Kinds(count);
  for (std::size_t i = 0; i < count; ++i) cxValueTypeRegistry()->RegisterItem(kinds[i]);
}

void cxDataStorageFinalize() {
  std::size_t count;
  TcxValueTypeClass const* kinds = Kinds(count);
  // Uses Registry() because cxValueTypeRegistry() would create a list just to free it. The loop
  // runs backwards from the last index to 0; testing before the decrement keeps the unsigned
  // counter from wrapping inside the body.
  if (Registry())
    for (std::size_t i = count; i-- > 0;) Registry()->UnregisterItem(kinds[i]);
  // Frees the list with any types others have added and resets the pointer. Registry pointers
  // obtained earlier are invalid from here on.
  FreeAndNil(Registry());
}
