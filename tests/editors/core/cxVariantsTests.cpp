/*
 * Checks how variants are turned into a tagged byte stream and back, then the untagged stream
 * helpers, then the comparison and classification functions. The two helpers at the top split a
 * round trip in half, one giving the bytes a value produces and the other the value some bytes
 * produce. Expected bytes are therefore spelled out, and a mistake made alike by writer and reader
 * still shows. Later stream tests feed damaged, oversized or too deeply nested input and expect a
 * stream error. The comparison tests need no stream.
 */
#include "platform/WinApi.h"
#include "editors/core/cxVariants.h"

#include "editors/core/cxDataConsts.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FMTBcd.h"
#include "platform/core/SqlTimSt.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"
#include "tests/support/ScopedTranslation.h"
#include "tests/support/TestText.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <vector>

namespace {

using TBytesList = std::vector<Byte>;

// Serializes V into a temporary memory stream and returns its bytes. The vector copies them before
// the stream is freed, because p points into the stream's own memory.
TBytesList Written(const Variant& V) {
  TMemoryStream* stream = Make<TMemoryStream>();
  cxWriteVariantToStream(stream, V);
  const Byte* p = static_cast<const Byte*>(stream->Memory());
  TBytesList bytes(p, p + stream->Size());
  TObject::Free(stream);
  return bytes;
}

// Loads the bytes into a stream, rewinds it and reads one variant. An empty list writes nothing,
// so the reader then meets an empty stream. A read error is passed on to the test after the stream
// is freed.
Variant ReadBack(const TBytesList& bytes) {
  TMemoryStream* stream = Make<TMemoryStream>();
  if (!bytes.empty()) stream->WriteBuffer(bytes.data(), static_cast<NativeInt>(bytes.size()));
  // Writing leaves the position at the end; without the rewind the reader would find nothing.
  stream->SetPosition(0);
  Variant result;
  try {
    result = cxReadVariantFromStream(stream);
  } catch (...) {
    TObject::Free(stream);
    throw;
  }
  TObject::Free(stream);
  return result;
}

// Builds the head followed by fill copies of value: Prefix({0x06, 0xFF}, 255, 'x') gives 257
// bytes, a tag, a length and 255 characters.
TBytesList Prefix(std::initializer_list<Byte> head, std::size_t fill = 0, Byte value = 0) {
  TBytesList bytes(head);
  bytes.insert(bytes.end(), fill, value);
  return bytes;
}

// One row of the format table. Bytes is both the expected output for Value and the input for the
// read. ReadType is the type after reading, which can differ from the one written: Variant(127)
// comes back as varShortInt.
struct TStreamCase {
  const char* Name;
  Variant Value;
  TBytesList Bytes;
  TVarType ReadType;
};

}  // namespace

// Integers take the narrowest signed width that holds them, low byte first. 200 does not fit 8
// signed bits, so it becomes tag 0x03 with C8 00, and 2^31 does not fit 32, so it takes eight
// bytes under 0x13. Currency is scaled by 10000: 2 is stored as 20000, or 0x4E20. A byte string of
// up to 255 characters has a one-byte length under 0x06; from 256 on it has a four-byte length
// under 0x0C.
TEST(cxVariantStream, ValuesAreWrittenAsTheseBytesAndReadBackAsTheseTypes) {
  const TStreamCase cases[] = {
      {"empty", Unassigned(), {0x0D}, varEmpty},
      {"null", Null(), {0x00}, varNull},
      {"true", Variant(true), {0x09}, varBoolean},
      {"false", Variant(false), {0x08}, varBoolean},
      {"127 as 8 bits", Variant(127), {0x02, 0x7F}, varShortInt},
      {"-128 as 8 bits", Variant(-128), {0x02, 0x80}, varShortInt},
      {"200 as 16 bits", Variant(200), {0x03, 0xC8, 0x00}, varSmallint},
      {"-129 as 16 bits", Variant(-129), {0x03, 0x7F, 0xFF}, varSmallint},
      {"32768 as 32 bits", Variant(32768), {0x04, 0x00, 0x80, 0x00, 0x00}, varInteger},
      {"2^31 as 64 bits", Variant(Int64(2147483648LL)), {0x13, 0, 0, 0, 0x80, 0, 0, 0, 0}, varInt64},
      {"unsigned 4e9 as 64 bits", Variant(Cardinal(4000000000u)),
       {0x13, 0x00, 0x28, 0x6B, 0xEE, 0, 0, 0, 0}, varInt64},
      {"a 16-bit 5 as 8 bits", Variant(short(5)), {0x02, 0x05}, varShortInt},
      {"unsigned 64-bit 5 as 8 bits", Variant(UInt64(5)), {0x02, 0x05}, varShortInt},
      {"unsigned 64-bit 2^40 as 64 bits", Variant(UInt64(1) << 40), {0x13, 0, 0, 0, 0, 0, 0x01, 0, 0}, varInt64},
      // Above the signed range: its exact text, as the kinds without a tag.
      {"unsigned 64-bit 2^63 as text", Variant(UInt64(1) << 63),
       {0x06, 19, '9', '2', '2', '3', '3', '7', '2', '0', '3', '6', '8', '5', '4', '7', '7', '5', '8', '0', '8'},
       varString},
      {"single", Variant(1.5f), {0x0F, 0x00, 0x00, 0xC0, 0x3F}, varSingle},
      {"double as extended", Variant(1.0), {0x05, 0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}, varDouble},
      {"currency", Variant(Currency(2)), {0x10, 0x20, 0x4E, 0, 0, 0, 0, 0, 0}, varCurrency},
      {"date", VarFromDateTime(2.0), {0x11, 0, 0, 0, 0, 0, 0, 0, 0x40}, varDate},
      {"unicode as wide", Variant(String(L"A\u4E2D")), {0x12, 2, 0, 0, 0, 0x41, 0, 0x2D, 0x4E}, varOleStr},
      {"bytes as short string", Variant(RawByteString("ab")), {0x06, 2, 'a', 'b'}, varString},
      {"255 bytes", Variant(RawByteString(255, 'x')), Prefix({0x06, 0xFF}, 255, 'x'), varString},
      {"256 bytes", Variant(RawByteString(256, 'y')), Prefix({0x0C, 0x00, 0x01, 0x00, 0x00}, 256, 'y'), varString},
      {"empty array", VarArrayCreate({0, -1}, varVariant), {0x01, 0x02, 0x00}, varArray | varVariant},
  };
  for (const TStreamCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Written(c.Value), c.Bytes);
    const Variant back = ReadBack(c.Bytes);
    EXPECT_EQ(VarType(back), c.ReadType);
    // The array row is checked by its type alone; elements are compared in the block after the
    // loop.
    if (!VarIsArray(back)) {
      EXPECT_TRUE(cxVariantsEqual(back, c.Value));
    }
  }

  // An array keeps its elements and comes back from 0; nested lists nest.
  Variant array = VarArrayCreate({5, 7}, varVariant);
  VarArrayPut(array, Variant(1), 5);
  VarArrayPut(array, VarArrayOf({Variant(2), Null()}), 6);
  VarArrayPut(array, Variant(String(L"z")), 7);
  const TBytesList bytes = Written(array);
  // The list tag, then the count 3 written like any small integer (0x02 0x03), then the first
  // element 1 (0x02 0x01). The lower bound 5 is not among these bytes.
  EXPECT_EQ(TBytesList(bytes.begin(), bytes.begin() + 5), (TBytesList{0x01, 0x02, 0x03, 0x02, 0x01}));
  const Variant back = ReadBack(bytes);
  ASSERT_TRUE(VarIsArray(back));
  // With no lower bound stored, the element put at 6 is now found at 1.
  EXPECT_EQ(VarArrayLowBound(back, 1), 0);
  EXPECT_EQ(VarArrayHighBound(back, 1), 2);
  EXPECT_EQ(cxCompareVariantArrays(VarArrayGet(back, 1), VarArrayOf({Variant(2), Null()})), 0);
  EXPECT_EQ(VarArrayGet(back, 2).AsString(), L"z");
}

TEST(cxVariantStream, OtherKindsTravelAsTextOrAsADate) {
  // A BCD number is stored as its text; a time stamp as a date.
  const TBytesList bcd = Written(VarFMTBcdCreate(String(L"12.5"), 10, 2));
  // Fatal on failure, since the lines below index past the tag and the length byte.
  ASSERT_GE(bcd.size(), 2u);
  EXPECT_EQ(bcd[0], 0x06);
  // The text starts at index 2, after the tag and the one-byte length.
  EXPECT_EQ(String(bcd.begin() + 2, bcd.end()), BcdToStr(StrToBcd(L"12.5")));
  TSQLTimeStamp stamp;
  stamp.Year = 2024;
  stamp.Month = 2;
  stamp.Day = 29;
  const TBytesList date = Written(VarSQLTimeStampCreate(stamp));
  EXPECT_EQ(date[0], 0x11);
  EXPECT_EQ(ReadBack(date).AsDateTime(), SQLTimeStampToDateTime(stamp));
  // Extended precision round trip of doubles that need all 53 bits.
  for (double d : {0.1, -1e300, 5e-324, 123456789.125}) EXPECT_EQ(ReadBack(Written(Variant(d))).AsDouble(), d);
}

TEST(cxVariantStream, BadValuesFailWithTheStreamErrors) {
  // Two dimensions of two elements each; a list in the stream carries a single count, so there is
  // no form for this value.
  Variant twoDims = VarArrayCreate({0, 1, 0, 1}, varVariant);
  try {
    Written(twoDims);
    FAIL() << "a two-dimensional array was written";
  } catch (EWriteError& e) {
    EXPECT_EQ(e.Message, L"Stream write error");
  }
  // 7, 10, 11 and 14 are gaps between the tags used in the format table, and 20 is the first value
  // past its highest tag, 0x13.
  for (Byte tag : {7, 10, 11, 14, 20, 0xFF}) {
    try {
      ReadBack({tag});
      FAIL() << "tag " << int(tag) << " was read";
    } catch (EReadError& e) {
      EXPECT_EQ(e.Message, L"Stream read error");
    }
  }
  // The messages are the text repository's: a translation applies.
  TScopedTranslation translation({{&cxSDataReadError, L"读取错误"}, {&cxSDataWriteError, L"写入错误"}});
  // The inner catch checks the message and rethrows, so that EXPECT_THROW still sees the exception
  // type.
  EXPECT_THROW(
      try { ReadBack({0xFF}); } catch (EReadError& e) {
        EXPECT_EQ(Utf8(e.Message), Utf8(L"读取错误"));
        throw;
      },
      EReadError);
  EXPECT_THROW(
      try { Written(twoDims); } catch (EWriteError& e) {
        EXPECT_EQ(Utf8(e.Message), Utf8(L"写入错误"));
        throw;
      },
      EWriteError);
}

TEST(cxVariantStream, CountsLengthsAndDepthAreCheckedAgainstTheStream) {
  // A list's count is encoded as an ordinary integer value, so it can be negative or as large as
  // 64 bits allow. Each row claims a count or length that is negative or larger than what follows:
  // the last one announces 5 characters and has 2.
  const TBytesList hostile[] = {
      {0x01, 0x13, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F},  // list of 2^63 - 1
      {0x01, 0x04, 0x00, 0x00, 0x00, 0x40, 0x0D},                     // list of 2^30 with one value
      {0x01, 0x02, 0xFF},                                             // list of -1
      {0x0C, 0xFF, 0xFF, 0xFF, 0x7F, 'a'},                            // long string of 2 GB
      {0x0C, 0x00, 0x00, 0x00, 0x80},                                 // negative length
      {0x12, 0x00, 0x00, 0x00, 0x40, 'a', 0},                         // wide string of 2^30
      {0x06, 0x05, 'a', 'b'},                                         // short string cut off
  };
  for (const TBytesList& bytes : hostile) {
    EXPECT_THROW(ReadBack(bytes), EReadError);
  }
  // Lists nested deeper than the limit are refused before the stack runs out.
  TBytesList deep;
  // Each triple is a list of one element, and the next triple is that element. The closing 0x00 is
  // the null in the innermost list, so the data is well formed and only its depth can be refused.
  for (int i = 0; i < 100000; ++i) deep.insert(deep.end(), {0x01, 0x02, 0x01});
  deep.push_back(0x00);
  EXPECT_THROW(ReadBack(deep), EReadError);
  TBytesList allowed;
  // Exactly the limit must still be read, which pins the boundary from the accepted side.
  for (int i = 0; i < cxMaxVariantStreamDepth; ++i) allowed.insert(allowed.end(), {0x01, 0x02, 0x01});
  allowed.push_back(0x00);
  EXPECT_NO_THROW(ReadBack(allowed));
}

// What is written can be read back: lists nested as deep as a reader takes
// travel whole, one level more is refused when written, not when read.
TEST(cxVariantStream, ListsAreNestedNoDeeperThanAReaderTakes) {
  // Wraps a null in ALevels one-element lists; 0 levels would give the null itself.
  auto nested = [](int ALevels) {
    Variant value = Null();
    for (int i = 0; i < ALevels; ++i) value = VarArrayOf({value});
    return value;
  };
  const Variant deepest = ReadBack(Written(nested(cxMaxVariantStreamDepth)));
  Variant inner = deepest;
  // Unwraps one list per level; a level lost or added on the way would not end at the null.
  for (int i = 0; i < cxMaxVariantStreamDepth; ++i) inner = VarArrayGet(inner, 0);
  EXPECT_TRUE(VarIsNull(inner));
  EXPECT_THROW(Written(nested(cxMaxVariantStreamDepth + 1)), EWriteError);
  // A refused value leaves the stream as it was: what stood before it is all
  // a reader finds, not the head of a list whose rest never came.
  TMemoryStream* stream = Make<TMemoryStream>();
  cxWriteVariantToStream(stream, Variant(7));
  const Int64 size = stream->Size();
  // The outer list adds one level to a value already at the limit. Variant(1) stands before the
  // deep element, so a writer that emitted as it went would already have put out the list head and
  // that element when it refused.
  EXPECT_THROW(cxWriteVariantToStream(stream, VarArrayOf({Variant(1), nested(cxMaxVariantStreamDepth)})),
               EWriteError);
  EXPECT_EQ(stream->Size(), size);
  // The position matters as much as the size, as the next write starts there.
  EXPECT_EQ(stream->Position(), size);
  stream->SetPosition(0);
  EXPECT_EQ(cxReadVariantFromStream(stream).AsInteger(), 7);
  TObject::Free(stream);
}

TEST(cxVariantStream, AFailedReadLeavesTheTargetAlone) {
  TMemoryStream* stream = Make<TMemoryStream>();
  // A list that announces three elements: the first is a valid 1, the second starts with the
  // unknown tag 0x07. The read thus fails after part of the list was decoded.
  const Byte bytes[] = {0x01, 0x02, 0x03, 0x02, 0x01, 0x07};
  stream->WriteBuffer(bytes, sizeof(bytes));
  stream->SetPosition(0);
  Variant target(42);
  EXPECT_THROW(cxReadVariantFromStream(stream, target), EReadError);
  // Both type and value must survive, so the result may be stored in the target only after the
  // whole read succeeded.
  EXPECT_EQ(VarType(target), varInteger);
  EXPECT_EQ(target.AsInteger(), 42);
  TObject::Free(stream);
}

// Random and mutated streams: the reader either gives a value or raises a
// stream error; it never crashes, hangs or allocates beyond the stream.
TEST(cxVariantStream, MutatedStreamsGiveAValueOrAStreamError) {
  // The fixed seed gives the same mutations on each run, so a failing round can be repeated.
  std::mt19937 random(20261210);
  Variant sample = VarArrayOf({Variant(1), Variant(String(L"wide")), Variant(RawByteString("ansi")),
                               VarArrayOf({Variant(2.5), Null(), Variant(true)}), Variant(Int64(1) << 40),
                               Variant(Currency(7)), VarFromDateTime(45000.5), Unassigned()});
  const TBytesList original = Written(sample);
  for (int round = 0; round < 4000; ++round) {
    TBytesList bytes = original;
    const int mutations = 1 + static_cast<int>(random() % 4);
    for (int m = 0; m < mutations; ++m) {
      switch (random() % 4) {
        case 0: bytes[random() % bytes.size()] = static_cast<Byte>(random()); break;
        // The new length lies between 0 and the current size, so this can empty the list.
        case 1: bytes.resize(random() % (bytes.size() + 1)); break;
        case 2: bytes.insert(bytes.begin() + random() % (bytes.size() + 1), static_cast<Byte>(random())); break;
        default:
          if (!bytes.empty()) bytes.erase(bytes.begin() + random() % bytes.size());
      }
      // Keeps at least one byte, since the next mutation may take random() modulo the size, which
      // must not be zero.
      if (bytes.empty()) bytes.push_back(static_cast<Byte>(random()));
    }
    // Only stream errors are accepted here; another exception type leaves the test body and fails
    // it.
    try {
      const Variant value = ReadBack(bytes);
      // Whatever was read writes again.
      Written(value);
    } catch (EReadError&) {
    } catch (EStreamError&) {
    }
  }
}

TEST(cxVariantHelpers, FixedWidthValuesKeepTheirBytes) {
  TMemoryStream* stream = Make<TMemoryStream>();
  cxWriteAnsiStringToStream(stream, AnsiString("abc"));
  cxWriteWideStringToStream(stream, L"\u4E2D");
  cxWriteBooleanToStream(stream, true);
  cxWriteExtendedToStream(stream, -2.0);
  cxWriteCurrencyToStream(stream, Currency(3));
  cxWriteDateTimeToStream(stream, 1.25);
  cxWriteIntegerToStream(stream, -5);
  cxWriteLargeIntToStream(stream, Int64(1) << 50);
  cxWriteSmallintToStream(stream, -7);
  cxWriteWordToStream(stream, 65535);
  // The helpers write no tags, so the sizes add up directly to 56: the strings have a four-byte
  // length before their characters (4 + 3, and 4 + 2 for one wide character), and the extended
  // value takes 10 bytes.
  EXPECT_EQ(stream->Size(), 7 + 6 + 1 + 10 + 8 + 8 + 4 + 8 + 2 + 2);
  stream->SetPosition(0);
  // Without tags nothing in the stream tells the values apart, so the reads must follow the order
  // of the writes.
  EXPECT_EQ(cxReadAnsiStringFromStream(stream), "abc");
  EXPECT_EQ(cxReadWideStringFromStream(stream), L"\u4E2D");
  EXPECT_TRUE(cxReadBooleanFromStream(stream));
  EXPECT_EQ(cxReadExtendedFromStream(stream), -2.0);
  // Value is the scaled integer: 3 times 10000.
  EXPECT_EQ(cxReadCurrencyFromStream(stream).Value, 30000);
  EXPECT_EQ(cxReadDateTimeFromStream(stream), 1.25);
  EXPECT_EQ(cxReadIntegerFromStream(stream), -5);
  EXPECT_EQ(cxReadLargeIntFromStream(stream), Int64(1) << 50);
  EXPECT_EQ(cxReadSmallintFromStream(stream), -7);
  EXPECT_EQ(cxReadWordFromStream(stream), 65535);
  // All 56 bytes are consumed by now, so one more read must fail.
  EXPECT_THROW(cxReadWordFromStream(stream), EReadError);
  TObject::Free(stream);
}

TEST(cxVariantCompare, ScalarsArraysAndStrictMatches) {
  struct TCase {
    const char* Name;
    Variant A, B;
    // Only the sign of the result is expected, not its size.
    int Sign;
  } cases[] = {
      {"empty empty", Unassigned(), Unassigned(), 0},
      {"empty null", Unassigned(), Null(), -1},
      {"null empty", Null(), Unassigned(), 1},
      {"null 5", Null(), Variant(5), -1},
      {"5 null", Variant(5), Null(), 1},
      {"null null", Null(), Null(), 0},
      {"1 2", Variant(1), Variant(2), -1},
      {"text vs number that does not convert", Variant(String(L"x")), Variant(5), -1},
      {"array vs scalar", VarArrayOf({Variant(1)}), Variant(1), 1},
      {"scalar vs array", Variant(1), VarArrayOf({Variant(1)}), -1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const int r = cxCompareVariants(c.A, c.B);
    // Reduces a result of whatever size to -1, 0 or 1.
    EXPECT_EQ((r > 0) - (r < 0), c.Sign);
  }
  // Upper bounds 3 and 1 give their difference.
  EXPECT_EQ(cxCompareVariantArrays(VarArrayCreate({0, 3}, varVariant), VarArrayCreate({0, 1}, varVariant)), 2);
  // Upper bounds too far apart for their difference to fit keep its sign.
  const Variant farRight = VarArrayCreate({INT_MAX - 1, INT_MAX}, varVariant);
  // INT_MAX minus -1 is one more than an int holds, and INT_MAX minus (INT_MIN + 1) is 4294967294,
  // which would wrap to -2. A plain subtraction would so report the wrong sign for both.
  for (const Variant& low : {VarArrayCreate({-3, -1}, varVariant), VarArrayCreate({INT_MIN, INT_MIN + 1}, varVariant)}) {
    EXPECT_GT(cxCompareVariantArrays(farRight, low), 0);
    EXPECT_LT(cxCompareVariantArrays(low, farRight), 0);
  }
  // Equal upper bounds, different lower bounds: compared from each start,
  // then the shorter first; no element outside an array is read.
  Variant a = VarArrayCreate({2, 3}, varVariant);
  VarArrayPut(a, Variant(1), 2);
  VarArrayPut(a, Variant(2), 3);
  Variant b = VarArrayCreate({0, 3}, varVariant);
  // b holds 1, 2, 3, 4 from index 0, and a holds 1, 2 from index 2. Paired from each start the
  // first two elements are equal, so the length decides and a comes first.
  for (int i = 0; i <= 3; ++i) VarArrayPut(b, Variant(i + 1), i);
  EXPECT_LT(cxCompareVariantArrays(a, b), 0);
  EXPECT_GT(cxCompareVariantArrays(b, a), 0);

  // A boolean matches its text form True but not the text 1.
  EXPECT_TRUE(cxVariantsMatchStrict(Variant(true), Variant(String(L"True"))));
  EXPECT_FALSE(cxVariantsMatchStrict(Variant(true), Variant(String(L"1"))));
  // Ties the strict match to cxVariantsEqual for a null against a boolean, whichever answer that
  // gives.
  EXPECT_EQ(cxVariantsMatchStrict(Null(), Variant(false)), cxVariantsEqual(Null(), Variant(false)));
  EXPECT_TRUE(cxVariantsSameTypeAndValue(Variant(3), Variant(3)));
  // The value is equal, but one side is an int and the other a short.
  EXPECT_FALSE(cxVariantsSameTypeAndValue(Variant(3), Variant(short(3))));

  EXPECT_TRUE(cxVariantHoldsDateTime(VarFromDateTime(1.0)));
  EXPECT_TRUE(cxVariantHoldsDateTime(VarSQLTimeStampCreate(1.0)));
  // The same number as the date above, yet a plain double does not count as a date.
  EXPECT_FALSE(cxVariantHoldsDateTime(Variant(1.0)));
  EXPECT_TRUE(cxVariantIsNumberOrBcd(VarFMTBcdCreate(1.0)));
  EXPECT_FALSE(cxVariantIsNumberOrBcd(Variant(String(L"1"))));
  EXPECT_TRUE(cxVariantIsNullOrEmptyText(Variant(String())));
  EXPECT_TRUE(cxVariantIsNullOrEmptyText(Null()));
  // Zero is a value, not an absent one, so it must not be taken for empty text.
  EXPECT_FALSE(cxVariantIsNullOrEmptyText(Variant(0)));
}
