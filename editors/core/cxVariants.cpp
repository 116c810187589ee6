/*
 * Compares variants and moves values to and from a binary stream. Comparison enters at
 * cxCompareVariants, which separates arrays from scalars; the array branch comes back to it for
 * each pair of elements, so nested arrays are handled too. Plain values are stored without any
 * tag, so a reader must call the matching functions in the order of writing. A variant starts with
 * a tag byte that tells ReadValue which payload follows; lists make ReadValue and WriteValue
 * recurse, down to cxMaxVariantStreamDepth. Damaged data raises EReadError, and a value with no
 * stored form raises EWriteError.
 */
#include "editors/core/cxVariants.h"

#include "editors/core/cxDataConsts.h"
#include "foundation/cxClasses.h"
#include "foundation/dxCore.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FMTBcd.h"
#include "platform/core/SqlTimSt.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

// ---------------------------------------------------------------------------
// Comparison and classification
// ---------------------------------------------------------------------------

int cxCompareVariants(const Variant& V1, const Variant& V2) {
  // One array is enough to take this branch; the array function settles the mixed case itself.
  if (VarIsArray(V1) || VarIsArray(V2)) return cxCompareVariantArrays(V1, V2);
  return cxCompareScalarVariants(V1, V2);
}

// An array sorts after anything that is not an array. Two arrays are ordered by upper bound before
// a single element is looked at, so with bounds from 0 the array [9] comes before [1, 2].
int cxCompareVariantArrays(const Variant& V1, const Variant& V2) {
  const bool isArray1 = VarIsArray(V1);
  const bool isArray2 = VarIsArray(V2);
  if (isArray1 && !isArray2) return 1;
  if (!isArray1 && isArray2) return -1;
  // Reached when neither is an array. The call goes on to the scalar branch, so the two functions
  // do not call each other endlessly.
  if (!isArray1) return cxCompareVariants(V1, V2);
  const int high1 = VarArrayHighBound(V1, 1);
  const int high2 = VarArrayHighBound(V2, 1);
  // The difference of two bounds far apart does not fit an int: it keeps
  // its sign, so that two arrays never both come first.
  if (high1 != high2) return static_cast<int>(std::clamp<Int64>(Int64(high1) - high2, -INT_MAX, INT_MAX));
  // Arrays need not start at 0: each is walked from its own lower bound, so
  // no element outside either array is ever read.
  const int low1 = VarArrayLowBound(V1, 1);
  const int low2 = VarArrayLowBound(V2, 1);
  const int count1 = high1 - low1 + 1;
  const int count2 = high2 - low2 + 1;
  for (int i = 0; i < count1 && i < count2; ++i) {
    const int result = cxCompareVariants(VarArrayGet(V1, low1 + i), VarArrayGet(V2, low2 + i));
    // The first differing pair decides; later elements are not compared.
    if (result != 0) return result;
  }
  // The upper bounds are equal here, so the counts differ only through the lower bounds: 0..3
  // against 2..3 gives 4 - 2 = 2, and the longer array comes last.
  return count1 - count2;
}

int cxCompareScalarVariants(const Variant& V1, const Variant& V2) {
  try {
    // Empty is settled before the == below, so it equals only another Empty, whatever conversions
    // == would apply. The resulting order is Empty, then Null, then the other values.
    if (VarIsEmpty(V1)) return VarIsEmpty(V2) ? 0 : -1;
    if (VarIsEmpty(V2)) return 1;
    if (V1 == V2) return 0;
    if (VarIsNull(V1)) return -1;
    if (VarIsNull(V2)) return 1;
    return V1 < V2 ? -1 : 1;
  } catch (EVariantError&) {
    // Values that cannot be compared count as different, so cxVariantsEqual answers false instead
    // of raising.
    return -1;
  }
}

bool cxVariantsEqual(const Variant& V1, const Variant& V2) { return cxCompareVariants(V1, V2) == 0; }

bool cxVariantsMatchStrict(const Variant& V1, const Variant& V2) {
  const TVarType type1 = V1.VType();
  const TVarType type2 = V2.VType();
  // A Boolean on either side is compared by its text, not through the numeric conversions that ==
  // may apply. With a Null on either side the pair goes to the ordinary comparison below.
  if (type1 != varNull && type2 != varNull && (type1 == varBoolean || type2 == varBoolean)) {
    try {
      return Variant(V1.AsAnsiString()) == Variant(V2.AsAnsiString());
    } catch (EVariantError&) {
      // A value that has no text form cannot match.
      return false;
    }
  }
  return cxVariantsEqual(V1, V2);
}

bool cxVariantsSameTypeAndValue(const Variant& V1, const Variant& V2) {
  // The full type codes are compared, so an integer and a double of equal value do not pass, nor
  // do a Null and an Empty.
  return VarType(V1) == VarType(V2) && cxVariantsMatchStrict(V1, V2);
}

bool cxVarTypeIsDateTime(TVarType AVarType) { return AVarType == varDate || AVarType == VarSQLTimeStamp(); }

// The mask removes the array and reference flags, so an array whose elements are dates also
// answers true.
bool cxVariantHoldsDateTime(const Variant& V) { return cxVarTypeIsDateTime(VarType(V) & varTypeMask); }

bool cxVariantIsNumberOrBcd(const Variant& V) {
  // The BCD type is a custom variant kind with a type code of its own, hence the separate test
  // beside VarIsNumeric.
  return VarIsNumeric(V) || (VarType(V) & varTypeMask) == VarFMTBcd();
}

bool cxVariantIsNullOrEmptyText(const Variant& V) {
  // An unassigned variant is neither Null nor a string, so it answers false.
  return VarIsNull(V) || (VarIsStr(V) && V.AsString().empty());
}

// ---------------------------------------------------------------------------
// Fixed-width helpers
// ---------------------------------------------------------------------------

namespace {

// Tags of the variant stream, in the numbering of the component stream.
enum : Byte {
  // These numbers are part of the stored format: changing one makes existing streams unreadable.
  // The unused numbers between them, such as 7 or 14, end in the read error of ReadValue.
  tagNull = 0, tagList = 1, tagInt8 = 2, tagInt16 = 3, tagInt32 = 4, tagExtended = 5,
  tagString = 6, tagFalse = 8, tagTrue = 9, tagLString = 12, tagNil = 13, tagSingle = 15,
  tagCurrency = 16, tagDate = 17, tagWString = 18, tagInt64 = 19
};

// Copies the bytes as they lie in memory, so T must be a plain value of fixed size, and the byte
// order is that of the machine.
template <class T>
void WriteRaw(TStream* AStream, const T& AValue) {
  AStream->WriteBuffer(&AValue, sizeof(T));
}

// The type given here must have the same width as the one written, or everything after it is read
// from the wrong place. ReadBuffer raises if the stream ends early.
template <class T>
T ReadRaw(TStream* AStream) {
  T value{};
  AStream->ReadBuffer(&value, sizeof(T));
  return value;
}

// Marked noreturn so that ReadValue may end in this call without returning a value.
[[noreturn]] void RaiseReadError() { throw EReadError(cxLookUpResourceString(&cxSDataReadError)); }
[[noreturn]] void RaiseWriteError() { throw EWriteError(cxLookUpResourceString(&cxSDataWriteError)); }

// A length or count read from the stream that needs at least AUnitSize bytes
// per unit must fit into what is left: hostile data never makes us allocate
// more than the stream holds.
void CheckAvailable(TStream* AStream, Int64 ACount, Int64 AUnitSize) {
  // Dividing what is left, rather than multiplying the count, cannot overflow. With 9 bytes left
  // and units of 2, 9 / 2 = 4, so a count of 5 is refused.
  if (ACount < 0 || ACount > AStream->Remaining() / AUnitSize) RaiseReadError();
}

// Lengths are stored in 32 bits: a longer text is refused before its first byte, not cut
// to a length that would read back as another text.
std::int32_t StoredLength(std::size_t ALength) {
  if (ALength > static_cast<std::size_t>(INT32_MAX)) RaiseWriteError();
  return static_cast<std::int32_t>(ALength);
}

}  // namespace

// Builds the 80-bit extended layout: 8 bytes of mantissa, then the exponent and sign in 2 bytes.
// Unlike a double, the mantissa stores its leading 1 in bit 63. For 1.0 the exponent is 1023 -
// 1023 + 16383 = 16383, so the last two bytes are FF 3F.
void cxDoubleToExtendedBytes(double AValue, Byte (&ABytes)[10]) {
  std::memset(ABytes, 0, sizeof(ABytes));
  UInt64 bits;
  std::memcpy(&bits, &AValue, 8);
  const bool negative = (bits >> 63) != 0;
  int exponent = static_cast<int>((bits >> 52) & 0x7FF);
  UInt64 fraction = bits & 0xFFFFFFFFFFFFFull;
  UInt64 mantissa = 0;
  int extExponent = 0;
  if (exponent == 0x7FF) {  // infinity or NaN
    extExponent = 0x7FFF;
    // The shift by 11 moves the 52 fraction bits directly below bit 63. Infinity has no fraction
    // and keeps only the leading bit, which is how the reader tells it from a NaN.
    mantissa = 0x8000000000000000ull | (fraction << 11);
    if (fraction) mantissa |= 0x4000000000000000ull;  // quiet
  } else if (exponent == 0) {
    // With no fraction the value is zero: mantissa and exponent stay 0 and only the sign is
    // carried over.
    if (fraction) {  // a denormal double is an ordinary extended
      int shift = 0;
      // Moves the highest set bit up to bit 52, the place of the implied 1. The smallest denormal,
      // fraction 1, needs 52 steps, and its exponent becomes 1 - 1023 - 52 + 16383 = 15309, which
      // stands for 2^-1074.
      while (!(fraction & 0x10000000000000ull)) {
        fraction <<= 1;
        ++shift;
      }
      extExponent = 1 - 1023 - shift + 16383;
      mantissa = fraction << 11;
    }
  } else {
    extExponent = exponent - 1023 + 16383;
    mantissa = 0x8000000000000000ull | (fraction << 11);
  }
  std::memcpy(ABytes, &mantissa, 8);
  const unsigned top = static_cast<unsigned>(extExponent) | (negative ? 0x8000u : 0u);
  ABytes[8] = static_cast<Byte>(top & 0xFF);
  ABytes[9] = static_cast<Byte>(top >> 8);
}

double cxExtendedBytesToDouble(const Byte (&ABytes)[10]) {
  UInt64 mantissa;
  std::memcpy(&mantissa, ABytes, 8);
  const int exponent = (ABytes[8] | (ABytes[9] << 8)) & 0x7FFF;
  const bool negative = (ABytes[9] & 0x80) != 0;
  const double sign = negative ? -1.0 : 1.0;
  if (exponent == 0x7FFF) {
    // Shifting out the leading bit leaves the fraction; only a zero fraction means infinity. A NaN
    // comes back as the standard quiet NaN, without its original sign or payload.
    if ((mantissa << 1) == 0) return sign * std::numeric_limits<double>::infinity();
    return std::numeric_limits<double>::quiet_NaN();
  }
  if (exponent != 0 && !(mantissa >> 63)) return std::numeric_limits<double>::quiet_NaN();  // unnormal
  // Past the check above, a zero mantissa can only come with a zero exponent. Multiplying by the
  // sign keeps negative zero.
  if (mantissa == 0) return sign * 0.0;
  // value = mantissa * 2^(exponent - 16383 - 63); ldexp rounds once to 53 bits
  // only when the mantissa is first cut to what a double can hold exactly.
  const int e = (exponent == 0 ? 1 : exponent) - 16383 - 63;
  // The mantissa is taken as a whole number, hence the extra 63 in the exponent. For 1.0 this is
  // 2^63 scaled by 16383 - 16383 - 63 = -63, which gives 1.
  const long double value = std::ldexp(static_cast<long double>(mantissa), e);
  return static_cast<double>(sign * value);
}

void cxWriteAnsiStringToStream(TStream* AStream, const AnsiString& S) {
  WriteRaw<std::int32_t>(AStream, StoredLength(S.size()));
  if (!S.empty()) AStream->WriteBuffer(S.data(), static_cast<NativeInt>(S.size()));
}

void cxWriteAnsiStringToStream(TStream* AStream, const String& S) {
  // The length stored is that of the encoded bytes, which can differ from the number of characters
  // in S.
  cxWriteAnsiStringToStream(AStream, dxEncodeWideString(S, CP_ACP));
}

void cxWriteWideStringToStream(TStream* AStream, const String& S) {
  // Counts characters, not bytes; the reader multiplies by sizeof(Char) again.
  WriteRaw<std::int32_t>(AStream, StoredLength(S.size()));
  if (!S.empty()) AStream->WriteBuffer(S.data(), static_cast<NativeInt>(S.size() * sizeof(Char)));
}

void cxWriteBooleanToStream(TStream* AStream, bool AValue) { WriteRaw<Byte>(AStream, AValue ? 1 : 0); }

void cxWriteExtendedToStream(TStream* AStream, double AValue) {
  Byte bytes[10];
  cxDoubleToExtendedBytes(AValue, bytes);
  AStream->WriteBuffer(bytes, 10);
}

// The raw 64-bit integer is stored, so the amount does not pass through floating point.
void cxWriteCurrencyToStream(TStream* AStream, const Currency& AValue) { WriteRaw<Int64>(AStream, AValue.Value); }
void cxWriteDateTimeToStream(TStream* AStream, TDateTime AValue) { WriteRaw<double>(AStream, AValue); }
// The fixed-width types keep the stored size the same whatever the width of int on the platform.
void cxWriteIntegerToStream(TStream* AStream, int AValue) { WriteRaw<std::int32_t>(AStream, AValue); }
void cxWriteLargeIntToStream(TStream* AStream, Int64 AValue) { WriteRaw<Int64>(AStream, AValue); }
void cxWriteSmallintToStream(TStream* AStream, short AValue) { WriteRaw<std::int16_t>(AStream, AValue); }
void cxWriteWordToStream(TStream* AStream, Word AValue) { WriteRaw<std::uint16_t>(AStream, AValue); }

void cxReadAnsiStringFromStream(TStream* AStream, AnsiString& S) {
  const std::int32_t length = ReadRaw<std::int32_t>(AStream);
  // Checked before the buffer is allocated; a negative length is refused here as well.
  CheckAvailable(AStream, length, 1);
  AnsiString result(static_cast<std::size_t>(length), '\0');
  if (length) AStream->ReadBuffer(result.data(), length);
  // S is replaced only after the whole text has been read, so a failed read leaves it unchanged.
  S = std::move(result);
}

AnsiString cxReadAnsiStringFromStream(TStream* AStream) {
  AnsiString result;
  cxReadAnsiStringFromStream(AStream, result);
  return result;
}

void cxReadWideStringFromStream(TStream* AStream, String& S) {
  const std::int32_t count = ReadRaw<std::int32_t>(AStream);
  CheckAvailable(AStream, count, sizeof(Char));
  String result(static_cast<std::size_t>(count), L'\0');
  if (count) AStream->ReadBuffer(result.data(), static_cast<NativeInt>(count) * sizeof(Char));
  S = std::move(result);
}

String cxReadWideStringFromStream(TStream* AStream) {
  String result;
  cxReadWideStringFromStream(AStream, result);
  return result;
}

// Any byte other than 0 reads as true, though the writer stores only 0 or 1.
void cxReadBooleanFromStream(TStream* AStream, bool& AValue) { AValue = ReadRaw<Byte>(AStream) != 0; }
bool cxReadBooleanFromStream(TStream* AStream) { return ReadRaw<Byte>(AStream) != 0; }

void cxReadExtendedFromStream(TStream* AStream, double& AValue) { AValue = cxReadExtendedFromStream(AStream); }
double cxReadExtendedFromStream(TStream* AStream) {
  Byte bytes[10];
  AStream->ReadBuffer(bytes, 10);
  return cxExtendedBytesToDouble(bytes);
}

void cxReadCurrencyFromStream(TStream* AStream, Currency& AValue) { AValue = cxReadCurrencyFromStream(AStream); }
Currency cxReadCurrencyFromStream(TStream* AStream) { return Currency::FromRaw(ReadRaw<Int64>(AStream)); }
void cxReadDateTimeFromStream(TStream* AStream, TDateTime& AValue) { AValue = ReadRaw<double>(AStream); }
TDateTime cxReadDateTimeFromStream(TStream* AStream) { return ReadRaw<double>(AStream); }
void cxReadIntegerFromStream(TStream* AStream, int& AValue) { AValue = ReadRaw<std::int32_t>(AStream); }
int cxReadIntegerFromStream(TStream* AStream) { return ReadRaw<std::int32_t>(AStream); }
void cxReadLargeIntFromStream(TStream* AStream, Int64& AValue) { AValue = ReadRaw<Int64>(AStream); }
Int64 cxReadLargeIntFromStream(TStream* AStream) { return ReadRaw<Int64>(AStream); }
void cxReadSmallintFromStream(TStream* AStream, short& AValue) { AValue = ReadRaw<std::int16_t>(AStream); }
short cxReadSmallintFromStream(TStream* AStream) { return ReadRaw<std::int16_t>(AStream); }
void cxReadWordFromStream(TStream* AStream, Word& AValue) { AValue = ReadRaw<std::uint16_t>(AStream); }
Word cxReadWordFromStream(TStream* AStream) { return ReadRaw<std::uint16_t>(AStream); }

// ---------------------------------------------------------------------------
// The variant stream
// ---------------------------------------------------------------------------

namespace {

// An integer in the smallest of the four widths that holds it.
void WriteStoredInteger(TStream* AStream, Int64 V) {
  // The ranges are signed: 127 takes one byte after its tag, while 200 goes on to the 16-bit form
  // and takes two.
  if (V >= -128 && V <= 127) {
    WriteRaw<Byte>(AStream, tagInt8);
    WriteRaw<std::int8_t>(AStream, static_cast<std::int8_t>(V));
  } else if (V >= -32768 && V <= 32767) {
    WriteRaw<Byte>(AStream, tagInt16);
    WriteRaw<std::int16_t>(AStream, static_cast<std::int16_t>(V));
  } else if (V >= -2147483648LL && V <= 2147483647LL) {
    WriteRaw<Byte>(AStream, tagInt32);
    WriteRaw<std::int32_t>(AStream, static_cast<std::int32_t>(V));
  } else {
    WriteRaw<Byte>(AStream, tagInt64);
    WriteRaw<Int64>(AStream, V);
  }
}

// The payload of an integer tag; any tag but 2, 3 and 4 reads 8 bytes.
Int64 ReadStoredIntegerPayload(TStream* AStream, Byte ATag) {
  switch (ATag) {
    case tagInt8: return ReadRaw<std::int8_t>(AStream);
    case tagInt16: return ReadRaw<std::int16_t>(AStream);
    case tagInt32: return ReadRaw<std::int32_t>(AStream);
    default: return ReadRaw<Int64>(AStream);
  }
}

void WriteAnsiRule(TStream* AStream, const AnsiString& S) {
  if (S.size() >= 256) {
    // Taken before the tag is written, so a text that is too long leaves no stray byte in the
    // stream.
    const std::int32_t length = StoredLength(S.size());
    WriteRaw<Byte>(AStream, tagLString);
    WriteRaw<std::int32_t>(AStream, length);
  } else {
    WriteRaw<Byte>(AStream, tagString);
    // The branch guarantees at most 255 bytes, which is what a single length byte can express.
    WriteRaw<Byte>(AStream, static_cast<Byte>(S.size()));
  }
  if (!S.empty()) AStream->WriteBuffer(S.data(), static_cast<NativeInt>(S.size()));
}

// The length comes as Int64 so that the one-byte and the 32-bit forms share this code; a negative
// 32-bit length keeps its sign and is refused.
Variant ReadAnsiPayload(TStream* AStream, Int64 ALength) {
  CheckAvailable(AStream, ALength, 1);
  RawByteString bytes(static_cast<std::size_t>(ALength), '\0');
  if (ALength) AStream->ReadBuffer(bytes.data(), static_cast<NativeInt>(ALength));
  return Variant(std::move(bytes));
}

Variant ReadValue(TStream* AStream, int ADepth) {
  const Byte tag = ReadRaw<Byte>(AStream);
  switch (tag) {
    case tagNull: return Null();
    case tagList: {
      // Bounds the recursion, so nested lists in the data cannot exhaust the stack. The outermost
      // value has depth 0.
      if (ADepth >= cxMaxVariantStreamDepth) RaiseReadError();
      const Byte countTag = ReadRaw<Byte>(AStream);
      const Int64 count = ReadStoredIntegerPayload(AStream, countTag);
      // Every element takes at least its tag byte.
      CheckAvailable(AStream, count, 1);
      // The result always starts at 0 and holds variants: the lower bound and element type of the
      // array that was written are not stored. A count of 0 gives the bounds 0 to -1, an empty
      // array.
      Variant result = VarArrayCreate({0, static_cast<int>(count) - 1}, varVariant);
      for (int i = 0; i < count; ++i) VarArrayPut(result, ReadValue(AStream, ADepth + 1), i);
      return result;
    }
    case tagInt8: return Variant(static_cast<signed char>(ReadRaw<std::int8_t>(AStream)));
    case tagInt16: return Variant(static_cast<short>(ReadRaw<std::int16_t>(AStream)));
    case tagInt32: return Variant(static_cast<int>(ReadRaw<std::int32_t>(AStream)));
    case tagInt64: return Variant(static_cast<Int64>(ReadRaw<Int64>(AStream)));
    case tagExtended: return Variant(cxReadExtendedFromStream(AStream));
    case tagString: return ReadAnsiPayload(AStream, ReadRaw<Byte>(AStream));
    case tagLString: return ReadAnsiPayload(AStream, ReadRaw<std::int32_t>(AStream));
    case tagFalse: return Variant(false);
    case tagTrue: return Variant(true);
    case tagNil: return Unassigned();
    case tagSingle: return Variant(ReadRaw<float>(AStream));
    case tagCurrency: return Variant(cxReadCurrencyFromStream(AStream));
    case tagDate: return VarFromDateTime(ReadRaw<double>(AStream));
    case tagWString: {
      String text;
      cxReadWideStringFromStream(AStream, text);
      // Both wide string kinds are written under this tag, and both come back as varOleStr.
      return Variant(VarAsType(Variant(std::move(text)), varOleStr));
    }
    default: RaiseReadError();
  }
}

void WriteValue(TStream* AStream, const Variant& V, int ADepth) {
  if (VarIsArray(V)) {
    // Lists nested deeper than a reader takes would be stored for good and
    // never read back: refused here, as the reader refuses them.
    if (VarArrayDimCount(V) != 1 || ADepth >= cxMaxVariantStreamDepth) RaiseWriteError();
    // A list is its tag, its count as a tagged integer, then the members in order. The array [1,
    // 2] becomes the bytes 1, 2, 2, 2, 1, 2, 2.
    const int low = VarArrayLowBound(V, 1);
    const int high = VarArrayHighBound(V, 1);
    WriteRaw<Byte>(AStream, tagList);
    // Widened to Int64 first, since the distance between two int bounds may not fit an int.
    WriteStoredInteger(AStream, Int64(high) - low + 1);
    for (int i = low; i <= high; ++i) WriteValue(AStream, VarArrayGet(V, i), ADepth + 1);
    return;
  }
  const TVarType type = VarType(V) & varTypeMask;
  switch (type) {
    case varEmpty: WriteRaw<Byte>(AStream, tagNil); return;
    case varNull: WriteRaw<Byte>(AStream, tagNull); return;
    // The width in the stream follows the value, not the type: a varInteger holding 5 is stored in
    // one byte and reads back as a signed 8-bit variant, equal in value but not in type.
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord: case varLongWord:
    case varInt64:
      WriteStoredInteger(AStream, V.AsInt64());
      return;
    case varUInt64:
      // Within the signed range it is an integer like the others; above it
      // the text form below keeps the number exact.
      if (V.AsUInt64() <= static_cast<UInt64>(std::numeric_limits<Int64>::max())) {
        WriteStoredInteger(AStream, static_cast<Int64>(V.AsUInt64()));
        return;
      }
      // Leaves the switch for the text conversion at the end, so such a number reads back as a
      // string.
      break;
    case varSingle:
      WriteRaw<Byte>(AStream, tagSingle);
      WriteRaw<float>(AStream, static_cast<float>(V.AsDouble()));
      return;
    case varDouble:
      WriteRaw<Byte>(AStream, tagExtended);
      cxWriteExtendedToStream(AStream, V.AsDouble());
      return;
    case varCurrency:
      WriteRaw<Byte>(AStream, tagCurrency);
      cxWriteCurrencyToStream(AStream, V.AsCurrency());
      return;
    case varDate:
      WriteRaw<Byte>(AStream, tagDate);
      WriteRaw<double>(AStream, V.AsDateTime());
      return;
    case varOleStr: case varUString:
      WriteRaw<Byte>(AStream, tagWString);
      cxWriteWideStringToStream(AStream, V.AsString());
      return;
    case varBoolean: WriteRaw<Byte>(AStream, V.AsBoolean() ? tagTrue : tagFalse); return;
    case varString: WriteAnsiRule(AStream, V.AsAnsiString()); return;
    default: break;
  }
  // Tested outside the switch because the type code comes from a call. The value is converted to a
  // plain date and written as one, so it reads back as varDate.
  if (type == VarSQLTimeStamp()) {
    cxWriteVariantToStream(AStream, VarFromDateTime(V.AsDateTime()));
    return;
  }
  AnsiString text;
  try {
    // Conversion comes before any output, so a value without a text form raises the write error
    // with nothing written.
    text = dxConvertVariantToAnsi(V);
  } catch (...) {
    RaiseWriteError();
  }
  WriteAnsiRule(AStream, text);
}

}  // namespace

void cxWriteVariantToStream(TStream* AStream, const Variant& V) {
  // A single value is refused, if at all, before its first byte. A list may be refused part
  // way (a member nested too deep or of no storable kind): it is put together whole first,
  // so that a refused one leaves nothing of itself, not a head whose rest never came.
  if (!VarIsArray(V)) {
    WriteValue(AStream, V, 0);
    return;
  }
  TMemoryStream whole;
  WriteValue(&whole, V, 0);
  // Copies the entire content whatever the current position, so no rewind is needed after writing.
  whole.SaveToStream(AStream);
}

// V is assigned only once ReadValue has returned, so a read error leaves the old value in place,
// though the stream has already moved on.
void cxReadVariantFromStream(TStream* AStream, Variant& V) { V = ReadValue(AStream, 0); }

Variant cxReadVariantFromStream(TStream* AStream) { return ReadValue(AStream, 0); }
