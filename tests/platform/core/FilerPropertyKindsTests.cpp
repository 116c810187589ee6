// Character and variant properties in the component stream: their type
// information, the stored form of each value (text -> binary -> object ->
// binary -> text), defaults and ancestors, and what the reader refuses.
#include "platform/WinApi.h"
#include "platform/core/Components.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Filer.h"
#include "platform/core/ObjectText.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"
#include "platform/core/Variants.h"

#include "tests/platform/core/StreamForms.h"
#include "tests/support/TestObjects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace propkindstest {

// The item publishes Value as a plain field, while the widget goes through a getter and a setter,
// so the tests cover both ways a variant property can be reached.
class TKindItem : public TCollectionItem {
  DECLARE_CLASS(TKindItem, TCollectionItem)
  explicit TKindItem(TCollection* collection) : TCollectionItem(collection) {}
  Variant Value;
};

// The constructor makes Items with the widget as owner, and the destructor frees it. The initial
// values of the fields matter: a property equal to its registered default is left out of the
// stream, so a reader relies on the constructor to supply it.
class TKindWidget : public TComponent {
  DECLARE_CLASS(TKindWidget, TComponent)
  explicit TKindWidget(TComponent* owner)
      : TComponent(owner), Items(Make<TOwnedCollection>(this, TKindItem::StaticClass())) {}
  ~TKindWidget() override { TObject::Free(Items); }

  const Variant& GetValue() const { return value_; }
  void SetValue(const Variant& v) { value_ = v; }
  TOwnedCollection* GetItems() const { return Items; }
  // The unchecked cast holds because the collection was created with TKindItem as its item class.
  TKindItem* Item(int i) const { return static_cast<TKindItem*>(Items->Items(i)); }

  Char Mask = 0;
  // Must stay equal to the default registered for Separator below. If the two differed, a widget
  // holding the registered default would be stored without it and come back with another
  // character.
  Char Separator = L',';
  int Number = 0;
  TOwnedCollection* Items;

 private:
  Variant value_;
};

BEGIN_CLASS(TKindItem, TCollectionItem, (ConstructWith<TKindItem, TCollection>))
  b.Field(L"Value", &TKindItem::Value);
END_CLASS

BEGIN_CLASS(TKindWidget, TComponent, (ConstructWith<TKindWidget, TComponent>))
  b.Prop(L"Value", &TKindWidget::GetValue, &TKindWidget::SetValue);
  // Mask, Separator and Number have a default to compare with; Value is registered without one,
  // and there it is Unassigned that counts as nothing to store.
  DefaultValue(b.Field(L"Mask", &TKindWidget::Mask), 0);
  DefaultValue(b.Field(L"Separator", &TKindWidget::Separator), L',');
  DefaultValue(b.Field(L"Number", &TKindWidget::Number), 0);
  // Without a setter the property is read-only: a stream fills the collection the widget already
  // has and cannot replace it.
  b.Prop(L"Items", &TKindWidget::GetItems, nullptr);
END_CLASS

using streamforms::Bytes;
using streamforms::Save;
using streamforms::StreamBytes;
using streamforms::Text;

// The binary form of a widget definition whose properties are given as text lines.
Bytes Bin(const std::string& properties, const std::string& header = "object") {
  // The name in the header is fixed, so a widget built in code must be named W before its bytes
  // can match. Each property line brings its own newline. With "inherited" as header the result
  // has the form Save gives when it is passed an ancestor.
  return streamforms::Bin(header + " W: TKindWidget\n" + properties + "end\n");
}

// Reads into a new widget, which the result owns, or on top of `into`, which stays the caller's.
// An error in the stream passes through as the reader's exception.
Owned<TKindWidget> Load(const Bytes& bin, TKindWidget* into = nullptr) {
  TBytesStream s(bin);
  TComponent* read = ReadComponentFromStream(&s, into);
  // The caller already owns the widget read into; handing out a second owner would free it twice.
  if (into) return nullptr;
  auto* widget = dynamic_cast<TKindWidget*>(read);
  // A component of another class has no owner yet at this point, so it is freed here and the
  // caller gets null.
  if (!widget) TObject::Free(read);
  return Owned<TKindWidget>(widget);
}

class FilerPropertyKinds : public ::testing::Test {
 protected:
  // The reader looks up the widget class by the name in the stream. TKindItem needs no
  // registration: items are stored without a class name and made by the collection.
  void SetUp() override { RegisterClasses({TKindWidget::StaticClass()}); }
};

// Checks the type information first, then moves a value in and out through the property and
// compares it with what the object itself holds.
TEST_F(FilerPropertyKinds, CharAndVariantPropertiesHaveTheirOwnKinds) {
  const TClass cls = TKindWidget::StaticClass();
  const TPropInfo* mask = cls->FindProperty(L"Mask");
  const TPropInfo* value = cls->FindProperty(L"Value");
  ASSERT_TRUE(mask && value);
  EXPECT_EQ(mask->Kind(), tkWChar);
  EXPECT_EQ(mask->PropType, WideCharTypeInfo());
  EXPECT_EQ(value->Kind(), tkVariant);
  EXPECT_EQ(TKindItem::StaticClass()->FindProperty(L"Value")->Kind(), tkVariant) << "a published field";
  EXPECT_FALSE(value->IsReadOnly());

  auto w = Own(Make<TKindWidget>(nullptr));
  // Written through the property and read back both directly and through the property, so a fault
  // in either accessor shows up on its own.
  value->SetVariant(w.get(), Variant(L"x"));
  EXPECT_EQ(VarToStr(w->GetValue()), L"x");
  EXPECT_EQ(VarToStr(value->GetVariant(w.get())), L"x");
  // A character property is set as an ordinal, like an integer; the value is the character code.
  mask->SetOrd(w.get(), L'#');
  EXPECT_EQ(w->Mask, L'#');
}

// Each row: a value as text, what the object holds after reading it, and the
// text the object writes back (the same text unless the stream normalizes it;
// empty when nothing is written).
// Strings: which string kind a stored string reads back as is ReadVariant's
// business; here only that it is a string with that text.
constexpr TVarType kAnyString = 0xFFFF;

// A null `value` skips the comparison as text; dates, booleans and arrays are checked separately.
// A null `written` means the same text as `text`, and an empty one means that the property is
// missing from the output.
struct VariantRow {
  const char* text;
  TVarType type;
  const wchar_t* value;  // VarToStr of the value read
  const char* written;
};

// Each row goes from text to binary, into a widget, and back to binary, where it is compared with
// the binary form of the expected text. The widget takes its name W from the stream, so the
// headers match too.
TEST_F(FilerPropertyKinds, VariantValuesRoundTripThroughBothForms) {
  const VariantRow rows[] = {
      {"42", varShortInt, L"42", nullptr},
      {"-1000", varSmallint, L"-1000", nullptr},
      {"100000", varInteger, L"100000", nullptr},
      {"-81985529216486895", varInt64, L"-81985529216486895", nullptr},
      {"2.25f", varDouble, L"2.25", nullptr},
      {"0.1f", varDouble, L"0.1", nullptr},
      {"1.5s", varSingle, L"1.5", nullptr},
      {"-12.3456c", varCurrency, L"-12.3456", nullptr},
      {"45000.75d", varDate, nullptr, nullptr},
      {"'abc'", kAnyString, L"abc", nullptr},
      {"#23706#27901' '#9", kAnyString, L"岚泽 \t", nullptr},
      {"''", kAnyString, L"", nullptr},
      {"True", varBoolean, nullptr, nullptr},
      {"False", varBoolean, nullptr, nullptr},
      {"Null", varNull, L"", nullptr},
      {"(\n  1\n  'x'\n  (\n    False\n    -2.5f))", varArray | varVariant, nullptr, nullptr},
      // An extended number is read into a Double and written as one.
      {"1.5", varDouble, L"1.5", "1.5f"},
      // nil is Unassigned, which is not stored.
      {"nil", varEmpty, L"", ""},
  };
  for (const VariantRow& row : rows) {
    SCOPED_TRACE(row.text);
    const Bytes source = Bin(std::string("Value = ") + row.text + "\n");
    Owned<TKindWidget> w;
    ASSERT_NO_THROW(w = Load(source));
    const Variant& v = w->GetValue();
    // kAnyString is a marker of this table and not a type a variant can report, so it must not
    // reach the equality check.
    if (row.type == kAnyString) {
      EXPECT_TRUE(VarIsStr(v)) << VarType(v);
    } else {
      EXPECT_EQ(VarType(v), row.type);
    }
    // An empty expected text is still compared: Null and Unassigned both turn into an empty
    // string. Just a null pointer skips the check.
    if (row.value) {
      EXPECT_EQ(VarToStr(v), row.value);
    }
    if (row.type == varDate) {
      // Exact comparison works because 45000.75 is a sum of powers of two and loses nothing as a
      // double.
      EXPECT_EQ(v.AsDateTime(), 45000.75);
    }
    if (row.type == varBoolean) {
      EXPECT_EQ(v.AsBoolean(), std::string(row.text) == "True");
    }
    // The row holds 1, 'x' and an inner list, so the upper bound is 2; element 1 of the inner list
    // at index 2 is -2.5.
    if (row.type == (varArray | varVariant)) {
      ASSERT_EQ(VarArrayHighBound(v, 1), 2);
      EXPECT_EQ(VarToStr(VarArrayGet(v, 1)), L"x");
      EXPECT_EQ(VarArrayGet(VarArrayGet(v, 2), 1).AsDouble(), -2.5);
    }
    // For "42" the expected line is "Value = 42" again, for "1.5" it is "Value = 1.5f", and for
    // "nil" there is no line, which leaves an empty definition.
    const std::string written = row.written ? row.written : row.text;
    const Bytes expected = Bin(written.empty() ? "" : "Value = " + written + "\n");
    const Bytes saved = Save(w.get());
    EXPECT_EQ(saved, expected) << Text(saved);
  }
}

// The stream's widest integer is signed: an unsigned 64-bit number within its
// range is written as an integer, one above it as its exact decimal text.
TEST_F(FilerPropertyKinds, AnUnsigned64BitValueIsWrittenAndReadBackAsItsNumber) {
  // The second and third rows sit on either side of the limit: 9223372036854775807 still fits a
  // signed 64-bit integer, and one more turns into a quoted string.
  const struct {
    UInt64 value;
    const char* written;
  } cases[] = {
      {5, "  Value = 5"},
      {UInt64(INT64_MAX), "  Value = 9223372036854775807"},
      {UInt64(INT64_MAX) + 1, "  Value = '9223372036854775808'"},
      {UINT64_MAX, "  Value = '18446744073709551615'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    auto w = Own(Make<TKindWidget>(nullptr));
    w->SetName(L"W");
    w->SetValue(Variant(c.value));
    Bytes saved;
    ASSERT_NO_THROW(saved = Save(w.get()));
    EXPECT_NE(Text(saved).find(c.written), std::string::npos) << Text(saved);
    Owned<TKindWidget> back;
    ASSERT_NO_THROW(back = Load(saved));
    // Compared as text because the kind may change on the way: a number above the signed range
    // comes back as a string.
    EXPECT_EQ(VarToStr(back->GetValue()), std::to_wstring(c.value));
  }
}

struct CharRow {
  const char* prop;
  const char* text;
  Char value;
  const char* written;  // as `text` when null; empty when not stored
};

// Several spellings of one character must end in one stored form: '*', #$2A and 42 are the same
// code and are written as '*'. Whether #0 is stored depends on the property, since the default of
// Mask is 0 and that of Separator is a comma.
TEST_F(FilerPropertyKinds, CharValuesRoundTripThroughBothForms) {
  const CharRow rows[] = {
      {"Mask", "'*'", L'*', nullptr},
      {"Mask", "''''", L'\'', nullptr},
      {"Mask", "#9", L'\t', nullptr},
      {"Mask", "#23706", L'岚', nullptr},
      {"Mask", "#55296", 0xD800, nullptr},  // a lone surrogate is a character too
      {"Mask", "#$2A", L'*', "'*'"},
      // Streams of old hold the character code.
      {"Mask", "42", L'*', "'*'"},
      {"Mask", "65535", 0xFFFF, "#65535"},
      // The default is not stored; away from it, character 0 is.
      {"Mask", "#0", 0, ""},
      {"Separator", "','", L',', ""},
      {"Separator", "#0", 0, nullptr},
  };
  for (const CharRow& row : rows) {
    SCOPED_TRACE(std::string(row.prop) + " = " + row.text);
    const Bytes source = Bin(std::string(row.prop) + " = " + row.text + "\n");
    Owned<TKindWidget> w;
    ASSERT_NO_THROW(w = Load(source));
    EXPECT_EQ(std::string(row.prop) == "Mask" ? w->Mask : w->Separator, row.value);
    const std::string written = row.written ? row.written : row.text;
    const Bytes expected = Bin(written.empty() ? "" : std::string(row.prop) + " = " + written + "\n");
    const Bytes saved = Save(w.get());
    EXPECT_EQ(saved, expected) << Text(saved);
  }
  // The binary form is a one-character string.
  auto w = Own(Make<TKindWidget>(nullptr));
  w->SetName(L"W");
  w->Mask = L'*';
  const Bytes saved = Save(w.get());
  // 4 is the length of the name "Mask", 1 the length of the string. The final 0 ends the property
  // list: Mask is the last thing stored, as Number has its default and Items is empty.
  const Bytes value = {4, 'M', 'a', 's', 'k', vaString, 1, '*', 0};
  EXPECT_NE(std::search(saved.begin(), saved.end(), value.begin(), value.end()), saved.end()) << Text(saved);
}

// Unassigned means nothing to store, whereas Null is a value of its own and must come back as
// Null.
TEST_F(FilerPropertyKinds, UnassignedIsNotStoredAndNullIs) {
  auto w = Own(Make<TKindWidget>(nullptr));
  w->SetName(L"W");
  EXPECT_EQ(Save(w.get()), Bin("")) << Text(Save(w.get()));

  // Null in a property and in a collection item, where the byte of Null is
  // also the one that ends the item's properties.
  w->SetValue(Null());
  static_cast<TKindItem*>(w->Items->Add())->Value = Null();
  static_cast<TKindItem*>(w->Items->Add())->Value = Variant(5);
  // The second item is what proves the first was read correctly: had its Null been taken for the
  // end of the properties, the rest of the collection would have been read out of step.
  const Bytes expected = Bin("Value = Null\nItems = <\n  item\n    Value = Null\n  end\n  item\n    Value = 5\n  end>\n");
  const Bytes saved = Save(w.get());
  EXPECT_EQ(saved, expected) << Text(saved);
  Owned<TKindWidget> back = Load(saved);
  EXPECT_TRUE(VarIsNull(back->GetValue()));
  ASSERT_EQ(back->Items->Count(), 2);
  EXPECT_TRUE(VarIsNull(back->Item(0)->Value));
  EXPECT_EQ(back->Item(1)->Value.AsInteger(), 5);
}

// Each derived widget starts as a copy of the base, is changed, and is then saved against the
// base. Two rows change nothing that is stored: an int 5 and a short 5 are written with the same
// bytes.
TEST_F(FilerPropertyKinds, DescendantStoresOnlyValuesThatDifferFromItsAncestor) {
  auto base = Own(Make<TKindWidget>(nullptr));
  base->SetName(L"W");
  base->SetValue(Variant(5));
  base->Mask = L'*';
  const Bytes baseBytes = Save(base.get());

  // `diff` holds just the property lines expected. Going back to the defaults needs explicit
  // lines, "Value = nil" and "Mask = #0", because a missing line means that the ancestor's 5 and
  // '*' are kept.
  struct Case {
    const char* what;
    Variant value;
    Char mask;
    const char* diff;
  } cases[] = {
      {"same", Variant(5), L'*', ""},
      {"same stored form, other integer kind", Variant(static_cast<short>(5)), L'*', ""},
      {"other value", Variant(L"岚"), L'#', "Value = #23706\nMask = '#'\n"},
      {"back to the defaults", Unassigned(), 0, "Value = nil\nMask = #0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto derived = Own(Make<TKindWidget>(nullptr));
    Load(baseBytes, derived.get());
    derived->SetValue(c.value);
    derived->Mask = c.mask;
    const Bytes diff = Save(derived.get(), base.get());
    EXPECT_EQ(diff, Bin(c.diff, "inherited")) << Text(diff);

    // Read on top of the ancestor's definition, the difference gives the derived values.
    auto rebuilt = Own(Make<TKindWidget>(nullptr));
    // The base has to be read first, since the difference alone does not say what stayed the same.
    Load(baseBytes, rebuilt.get());
    Load(diff, rebuilt.get());
    EXPECT_EQ(Save(rebuilt.get()), Save(derived.get())) << Text(Save(rebuilt.get()));
  }
}

// The Mask rows include both neighbours of the valid range, -1 and 65536, and strings of no and of
// two characters. The last Value row puts the bad element in an inner list, so refusal must also
// work below the first level.
TEST_F(FilerPropertyKinds, ValuesOfAnotherKindAreRefused) {
  const char* cases[] = {
      "Mask = 'ab'",   "Mask = ''",        "Mask = 65536",      "Mask = -1",
      "Mask = True",   "Mask = Star",      "Mask = 1.5",        "Mask = ('*')",
      "Value = Ident", "Value = [a]",      "Value = <>",        "Value = (1 Ident)",
      "Value = (\n  1\n  (\n    [a]))",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    // Searching backwards from position 0 can match just at the start, which makes this a test for
    // the prefix "Mask".
    const String prop = std::string(text).rfind("Mask", 0) == 0 ? L"Mask" : L"Value";
    try {
      Load(Bin(std::string(text) + "\n"));
      ADD_FAILURE() << "no error";
    } catch (EReadError& e) {
      EXPECT_EQ(e.Message, L"Error reading W." + prop + L": Invalid property value");
    }
  }
}

// Collects the errors a reader offers and skips them.
class TErrorSkipper : public TObject {
 public:
  std::vector<String> messages;
  // Setting `handled` is what makes the reader skip the property and go on; otherwise the error
  // would be raised.
  void Handle(TReader*, const String& message, bool& handled) {
    messages.push_back(message);
    handled = true;
  }
};

// The list fails at its second element, so the reader has to skip the remaining elements and the
// end of the list before it can find Mask. Value must stay Unassigned and not hold the part read
// so far.
TEST_F(FilerPropertyKinds, RefusedValuesCanBeSkipped) {
  const Bytes data = Bin("Value = (\n  1\n  Ident\n  2)\nMask = 'ab'\nNumber = 5\nSeparator = ';'\n");
  TErrorSkipper skipper;
  TBytesStream s(data);
  TReader reader(&s);
  // The event keeps a pointer to the skipper, which is declared before the reader and therefore
  // outlives it.
  reader.OnError = TReaderError::Bind<&TErrorSkipper::Handle>(&skipper);
  Owned<TComponent> read(reader.ReadRootComponent(nullptr));
  auto* w = static_cast<TKindWidget*>(read.get());
  EXPECT_TRUE(VarIsEmpty(w->GetValue()));
  EXPECT_EQ(w->Mask, 0);
  EXPECT_EQ(w->Number, 5) << "reading went on after the refused values";
  EXPECT_EQ(w->Separator, L';');
  EXPECT_EQ(skipper.messages, (std::vector<String>{L"Error reading W.Value: Invalid property value",
                                                   L"Error reading W.Mask: Invalid property value"}));
}

TEST_F(FilerPropertyKinds, VariantsTheStreamCannotHoldFailTheWriteAndNameTheProperty) {
  auto w = Own(Make<TKindWidget>(nullptr));
  w->SetName(L"W");
  // The bounds come in pairs, 0 to 1 twice, giving a two-dimensional array; the stream has a form
  // for nested lists but none for this.
  w->SetValue(VarArrayCreate({0, 1, 0, 1}, varVariant));
  TMemoryStream m;
  try {
    WriteComponentToStream(&m, w.get());
    ADD_FAILURE() << "no error";
  } catch (EWriteError& e) {
    // Just the start of the message is fixed: it must name the property, and the reason after it
    // may vary.
    EXPECT_EQ(e.Message.rfind(L"Property Value: ", 0), 0u) << e.what();
  }
  EXPECT_EQ(m.Size(), 0) << "nothing of a failed write reaches the stream";
}

}  // namespace propkindstest
