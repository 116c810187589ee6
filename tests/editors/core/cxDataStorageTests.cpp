/*
 * Exercises the value kinds that hold data in raw byte buffers: their registry, storing and
 * loading through Variants, streaming, comparing, text forms, validation and ownership. Kinds are
 * singletons reached through Instance(), so the state under test sits in the caller's buffer,
 * which the kind alone knows how to read. A value typically goes from a Variant into a TBuffer by
 * StoreValue, perhaps through a stream into a second buffer, and back out by LoadValue. A buffer
 * must start zeroed and be released by the kind that filled it, which TBuffer takes care of.
 */
#include "platform/WinApi.h"
#include "editors/core/cxDataStorage.h"

#include "editors/core/cxVariants.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FMTBcd.h"
#include "platform/core/SqlTimSt.h"
#include "platform/core/SysUtils.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// A value buffer big enough for any kind, released by its kind.
struct TBuffer {
  explicit TBuffer(TcxValueTypeClass AKind) : Kind(AKind) {}
  // Runs even when nothing was stored or the test has already released the buffer, so
  // ReleaseBuffer has to accept zeroed bytes and leave no reference behind.
  ~TBuffer() { Kind->ReleaseBuffer(Bytes.data()); }
  TcxValueTypeClass Kind;
  // The zero fill matters: kinds that keep a pointer in the buffer read zero bytes as a nil
  // holder, and storing or releasing over garbage would follow a wild pointer. The alignment suits
  // 8-byte values such as doubles, Int64 and pointers.
  alignas(8) std::array<Byte, 40> Bytes{};
  void* Data() { return Bytes.data(); }
};

TMemoryStream* NewStream() { return Make<TMemoryStream>(); }

}  // namespace

TEST(cxValueTypeRegistry, TheFourteenKindsAreRegisteredInOrderAndFoundByExactCaption) {
  TcxValueTypeClassList* registry = cxValueTypeRegistry();
  const Char* captions[] = {L"String",   L"WideString", L"Smallint", L"Integer", L"Word",
                            L"Boolean",  L"Float",      L"Currency", L"DateTime", L"LargeInt",
                            L"FMTBcd",   L"SQLTimeStamp", L"Variant", L"Object"};
  // Asserted rather than expected, because the loop below indexes fourteen items.
  ASSERT_EQ(registry->Count(), 14);
  for (int i = 0; i < 14; ++i) EXPECT_EQ(registry->Items(i)->Caption(), captions[i]);
  EXPECT_EQ(registry->ItemByCaption(L"DateTime"), TcxDateTimeValueType::Instance());
  // Lookup is case-sensitive, and a miss gives nullptr instead of raising.
  EXPECT_EQ(registry->ItemByCaption(L"datetime"), nullptr);
  EXPECT_EQ(TcxValueType::Instance()->Caption(), L"");
  // Registering a kind a second time must not add an entry, and unregistering the base kind, which
  // is not in the list, must not remove one. Both calls act on the shared registry, so it has to
  // end with the same fourteen kinds for other tests.
  registry->RegisterItem(TcxIntegerValueType::Instance());
  EXPECT_EQ(registry->Count(), 14);
  registry->UnregisterItem(TcxValueType::Instance());
  EXPECT_EQ(registry->Count(), 14);
}

TEST(cxValueTypes, ValuesGoThroughTheBufferAndTheStreamUnchanged) {
  TSQLTimeStamp stamp;
  stamp.Year = 2020;
  stamp.Month = 5;
  stamp.Day = 17;
  stamp.Hour = 8;
  struct TCase {
    TcxValueTypeClass Kind;
    Variant Value;
  } cases[] = {
      {TcxStringValueType::Instance(), Variant(String(L"text a"))},
      {TcxWideStringValueType::Instance(), Variant(String(L"wide \u4E2D"))},
      {TcxSmallintValueType::Instance(), Variant(short(-300))},
      {TcxIntegerValueType::Instance(), Variant(-2000000000)},
      {TcxWordValueType::Instance(), Variant(Word(65000))},
      {TcxBooleanValueType::Instance(), Variant(true)},
      {TcxFloatValueType::Instance(), Variant(0.1)},
      {TcxCurrencyValueType::Instance(), Variant(Currency(12.3456))},
      {TcxDateTimeValueType::Instance(), VarFromDateTime(45000.25)},
      {TcxLargeIntValueType::Instance(), Variant(Int64(-1) << 60)},
      {TcxFMTBcdValueType::Instance(), VarFMTBcdCreate(String(L"-123.45"), 10, 2)},
      {TcxSQLTimeStampValueType::Instance(), VarSQLTimeStampCreate(stamp)},
      {TcxVariantValueType::Instance(), VarArrayOf({Variant(1), Variant(String(L"x"))})},
  };
  // Both stream forms are tried for all kinds, since the flag may only change how text is written,
  // never the value read back.
  for (bool unicode : {false, true}) {
    for (const TCase& c : cases) {
      // The trace shows the caption's length, not its text, so Smallint, Currency, DateTime and
      // LargeInt all appear as 8.
      SCOPED_TRACE(testing::Message() << c.Kind->Caption().size() << " " << unicode);
      TBuffer source(c.Kind), target(c.Kind);
      c.Kind->StoreValue(source.Data(), c.Value);
      TMemoryStream* memory = NewStream();
      TcxDataStream* stream = Make<TcxDataStream>(memory, unicode);
      c.Kind->SaveValueToStream(source.Data(), stream);
      // Saving leaves the position at the end; without the rewind the load would find nothing to
      // read.
      stream->SetPosition(0);
      c.Kind->LoadValueFromStream(target.Data(), stream);
      // Nothing left over means the load consumed exactly the bytes the save wrote, which is what
      // keeps consecutive values in one stream aligned.
      EXPECT_EQ(stream->Remaining(), 0);
      EXPECT_EQ(c.Kind->CompareStored(source.Data(), target.Data()), 0);
      EXPECT_TRUE(cxVariantsEqual(c.Kind->LoadValue(target.Data()), c.Kind->LoadValue(source.Data())));
      // The data stream works on the memory stream without owning it, so both are freed here, the
      // wrapper first.
      TObject::Free(stream);
      TObject::Free(memory);
    }
  }
}

TEST(cxValueTypes, StringsUseTheFormTheStreamAsksFor) {
  TBuffer buffer(TcxStringValueType::Instance());
  TcxStringValueType::Instance()->StoreValue(buffer.Data(), Variant(String(L"ab")));
  for (bool unicode : {false, true}) {
    TMemoryStream* memory = NewStream();
    TcxDataStream* stream = Make<TcxDataStream>(memory, unicode);
    TcxStringValueType::Instance()->SaveValueToStream(buffer.Data(), stream);
    // Four bytes accompany the characters in either form: "ab" adds 2 * 2 bytes as wide text,
    // giving 8, or 2 * 1 as ANSI, giving 6.
    EXPECT_EQ(memory->Size(), unicode ? 4 + 4 : 4 + 2);
    TObject::Free(stream);
    TObject::Free(memory);
  }
  // Any other stream takes the ANSI form.
  TMemoryStream* plain = NewStream();
  TcxStringValueType::Instance()->SaveValueToStream(buffer.Data(), plain);
  EXPECT_EQ(plain->Size(), 6);
  TObject::Free(plain);
  // The wide kind always writes the wide form.
  TBuffer wide(TcxWideStringValueType::Instance());
  TcxWideStringValueType::Instance()->StoreValue(wide.Data(), Variant(String(L"ab")));
  TMemoryStream* wideStream = NewStream();
  // A plain memory stream is used on purpose: the string kind wrote 6 bytes to one, while this
  // kind writes 4 + 2 * 2 = 8.
  TcxWideStringValueType::Instance()->SaveValueToStream(wide.Data(), wideStream);
  EXPECT_EQ(wideStream->Size(), 8);
  TObject::Free(wideStream);
}

TEST(cxValueTypes, CompareGivesTheRightOrder) {
  auto compare = [](TcxValueTypeClass kind, const Variant& a, const Variant& b) {
    TBuffer x(kind), y(kind);
    // A Null side is not stored at all, so its buffer stays zeroed and stands for a nil holder.
    // That is how the nil cases differ from an empty string, which is stored and sorts after nil.
    if (!VarIsNull(a)) kind->StoreValue(x.Data(), a);
    if (!VarIsNull(b)) kind->StoreValue(y.Data(), b);
    const int r = kind->CompareStored(x.Data(), y.Data());
    // Reduces the result to -1, 0 or 1, as a kind may return any magnitude and only the sign
    // counts.
    return (r > 0) - (r < 0);
  };
  struct TCase {
    const char* Name;
    TcxValueTypeClass Kind;
    Variant A, B;
    int Sign;
  } cases[] = {
      {"integers of opposite sign far apart", TcxIntegerValueType::Instance(), Variant(2000000000),
       Variant(-2000000000), 1},
      {"integer extremes", TcxIntegerValueType::Instance(), Variant(-2147483647 - 1), Variant(2147483647), -1},
      {"smallints", TcxSmallintValueType::Instance(), Variant(short(-32768)), Variant(short(32767)), -1},
      {"words", TcxWordValueType::Instance(), Variant(Word(65535)), Variant(Word(0)), 1},
      {"booleans", TcxBooleanValueType::Instance(), Variant(false), Variant(true), -1},
      {"floats", TcxFloatValueType::Instance(), Variant(-0.5), Variant(0.25), -1},
      {"no number before a number", TcxFloatValueType::Instance(), Variant(std::nan("")), Variant(-1e308), -1},
      {"a number after no number", TcxFloatValueType::Instance(), Variant(-HUGE_VAL), Variant(std::nan("")), 1},
      {"no number equals no number", TcxFloatValueType::Instance(), Variant(std::nan("")), Variant(std::nan("")), 0},
      {"currencies", TcxCurrencyValueType::Instance(), Variant(Currency(3)), Variant(Currency(3)), 0},
      {"large ints", TcxLargeIntValueType::Instance(), Variant(Int64(1) << 62), Variant(-(Int64(1) << 62)), 1},
      {"strings b a", TcxStringValueType::Instance(), Variant(String(L"b")), Variant(String(L"a")), 1},
      {"strings B a by code unit", TcxStringValueType::Instance(), Variant(String(L"B")), Variant(String(L"a")), -1},
      {"string nil nil", TcxStringValueType::Instance(), Null(), Null(), 0},
      {"string nil text", TcxStringValueType::Instance(), Null(), Variant(String()), -1},
      {"variant nil first", TcxVariantValueType::Instance(), Variant(1), Null(), 1},
      {"bcd", TcxFMTBcdValueType::Instance(), VarFMTBcdCreate(1.5), VarFMTBcdCreate(String(L"1.50"), 5, 2), 0},
  };
  // The integer rows rule out comparing by subtraction: 2000000000 - (-2000000000) is 4000000000,
  // which does not fit in 32 bits and would give the wrong sign. NaN needs its own rule too, as
  // ordinary comparisons with it are all false; here it sorts before even minus infinity and
  // equals itself.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(compare(c.Kind, c.A, c.B), c.Sign);
  }
  // 31 January against 1 February: the month has to decide before the day, or the larger day 31
  // would put the earlier date last.
  TSQLTimeStamp a, b;
  a.Year = b.Year = 2020;
  a.Month = 1;
  b.Month = 2;
  a.Day = 31;
  b.Day = 1;
  EXPECT_EQ(compare(TcxSQLTimeStampValueType::Instance(), VarSQLTimeStampCreate(a), VarSQLTimeStampCreate(b)), -1);
}

TEST(cxValueTypes, NilHoldersLoadNullAndTextsDefault) {
  TBuffer text(TcxStringValueType::Instance());
  // Nothing was stored, so the zeroed buffer is a nil holder and loads as Null rather than as an
  // empty string.
  EXPECT_TRUE(VarIsNull(TcxStringValueType::Instance()->LoadValue(text.Data())));
  TBuffer variant(TcxVariantValueType::Instance());
  EXPECT_TRUE(VarIsNull(TcxVariantValueType::Instance()->LoadValue(variant.Data())));
  TBuffer flag(TcxBooleanValueType::Instance());
  TcxBooleanValueType::Instance()->StoreValue(flag.Data(), Variant(true));
  EXPECT_EQ(TcxBooleanValueType::Instance()->FormatDefaultText(flag.Data()), L"True");
  TBuffer bcd(TcxFMTBcdValueType::Instance());
  TcxFMTBcdValueType::Instance()->StoreValue(bcd.Data(), Variant(String(L"2.50")));
  // The default text drops the trailing zero of the stored "2.50".
  EXPECT_EQ(TcxFMTBcdValueType::Instance()->FormatDefaultText(bcd.Data()), L"2.5");
  // A text-holder slot.
  String* slot = nullptr;
  // The kind gets the address of the slot, because it creates the holder there and later has to
  // reset the pointer on release.
  TcxValueType::Instance()->StoreText(&slot, L"note");
  EXPECT_EQ(TcxValueType::Instance()->LoadText(&slot), L"note");
  TcxValueType::Instance()->ReleaseTextHolder(&slot);
  EXPECT_EQ(slot, nullptr);
  // Unlike a nil value, a nil text holder reads as an empty string.
  EXPECT_EQ(TcxValueType::Instance()->LoadText(&slot), L"");
}

TEST(cxValueTypes, IsValueValidConvertsOrLeavesTheValue) {
  Variant text(String(L"12"));
  // The argument is changed in place: on success the text "12" becomes the integer 12, while a
  // failed check leaves the original text.
  EXPECT_TRUE(TcxIntegerValueType::Instance()->IsValueValid(text));
  EXPECT_EQ(VarType(text), varInteger);
  EXPECT_EQ(text.AsInteger(), 12);
  Variant bad(String(L"x"));
  EXPECT_FALSE(TcxIntegerValueType::Instance()->IsValueValid(bad));
  EXPECT_EQ(bad.AsString(), L"x");
  Variant null = Null();
  // Null is valid for a typed kind as well, not just for the variant kind.
  EXPECT_TRUE(TcxIntegerValueType::Instance()->IsValueValid(null));
  Variant anything(String(L"y"));
  EXPECT_TRUE(TcxVariantValueType::Instance()->IsValueValid(anything));
  EXPECT_EQ(VarType(anything), varUString);

  // Values past a kind's range, or texts only partly of its form, are
  // refused rather than stored as some other value.
  const struct {
    TcxValueTypeClass Kind;
    Variant Value;
  } refused[] = {
      {TcxIntegerValueType::Instance(), Variant(Int64(3000000000LL))},
      {TcxWordValueType::Instance(), Variant(-1)},
      {TcxCurrencyValueType::Instance(), Variant(std::numeric_limits<double>::quiet_NaN())},
      {TcxCurrencyValueType::Instance(), Variant(1e15)},
      {TcxFloatValueType::Instance(), Variant(String(L"1.5x"))},
      {TcxDateTimeValueType::Instance(), Variant(String(L"1/1/10000"))},
      {TcxDateTimeValueType::Instance(), Variant(String(L"1/1/20245"))},
  };
  // The limits behind the rows: 3000000000 exceeds 2147483647, a Word starts at 0, a currency ends
  // near 9.22e14, so 1e15 is too large, and dates stop at year 9999.
  for (const auto& c : refused) {
    SCOPED_TRACE(&c - refused);
    // Checked on a copy, since IsValueValid may convert its argument, and StoreValue below must
    // meet the original value.
    Variant value = c.Value;
    EXPECT_FALSE(c.Kind->IsValueValid(value));
    TBuffer buffer(c.Kind);
    EXPECT_THROW(c.Kind->StoreValue(buffer.Data(), c.Value), EVariantError);
  }
}

namespace {
// An object that tells when it is freed.
struct TOwnedValueObject : TObject {
  // Static, so the count can still be read once the object is gone.
  static inline int Freed = 0;
  ~TOwnedValueObject() override { ++Freed; }
};
}  // namespace

TEST(cxValueTypes, AnObjectIsOwnedAndNeverStreamed) {
  const TcxValueTypeClass kind = TcxObjectValueType::Instance();
  TBuffer buffer(kind);
  TObject* object = Make<TOwnedValueObject>();
  // The address of the pointer is passed as if it were a value buffer, so LoadValue yields a
  // Variant that refers to the object. Storing it hands ownership to the buffer, which is why the
  // test never frees the object itself.
  kind->StoreValue(buffer.Data(), kind->LoadValue(&object));
  TMemoryStream* stream = NewStream();
  kind->SaveValueToStream(buffer.Data(), stream);
  // Loading reads no bytes and must not touch the buffer; clearing the reference here would leak
  // the object.
  kind->LoadValueFromStream(buffer.Data(), stream);
  EXPECT_EQ(stream->Size(), 0);
  EXPECT_EQ(stream->Position(), 0);
  TObject::Free(stream);
  // Reading left the reference as it was; the buffer's release frees the
  // object and leaves no reference behind.
  TObject* held = nullptr;
  std::memcpy(&held, buffer.Data(), sizeof(held));
  EXPECT_EQ(held, object);
  // Reset so that the count below covers this release alone.
  TOwnedValueObject::Freed = 0;
  kind->ReleaseBuffer(buffer.Data());
  EXPECT_EQ(TOwnedValueObject::Freed, 1);
  std::memcpy(&held, buffer.Data(), sizeof(held));
  // The nil reference keeps the second release, in the buffer's destructor, from freeing the
  // object again.
  EXPECT_EQ(held, nullptr);
}
