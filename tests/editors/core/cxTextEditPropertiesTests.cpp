/*
 * Exercises the settings object of a text editor, the lookup data that picks items from its list,
 * and what is kept when a form holding the editor is stored and read back. The settings decide the
 * display text, the edit format and whether a value is accepted. The lookup data turns a typed
 * prefix or a step into an item key, and a new key is reported to the editor, whose value follows
 * it. Some tests drive a subclass through static switches and one pins the global separators;
 * these have to be put back, since later tests read the same state.
 */
#include "editors/core/cxTextEditProperties.h"

#include "editors/core/cxTextEdit.h"
#include "editors/core/cxTextEditLookupData.h"
#include "editors/core/cxTextEditViewData.h"
#include "platform/core/Filer.h"
#include "platform/core/ObjectText.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"
#include "platform/gui/Forms.h"
#include "tests/support/TestObjects.h"
#include "tests/support/TestText.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Properties whose editing style a test chooses; the numeric flavour checks bounds.
class TTextPropsStyled : public TcxCustomTextEditProperties {
  DECLARE_CLASS(TTextPropsStyled, TcxCustomTextEditProperties)
  using TcxCustomTextEditProperties::TcxCustomTextEditProperties;
  // Static because an editor makes its own properties through a class reference, leaving a test no
  // instance to set up beforehand. All instances share it and read it at each call, so the value
  // at the moment of the call counts, and a test must leave esEdit behind.
  static inline TcxEditEditingStyle Style = esEdit;
  static inline bool Numeric = false;
  TcxEditEditingStyle GetEditingStyle() override { return Style; }
  bool SupportsValueBounds() override { return Numeric; }
};
IMPLEMENT_CLASS(TTextPropsStyled, TcxCustomTextEditProperties, nullptr)

// Pins the separators the grouping reads.
struct TTextPropsSeparators {
  // Member initializers run before the constructor body, so these hold the old separators by the
  // time the body overwrites them.
  Char Thousand = FormatSettings().ThousandSeparator;
  Char Decimal = FormatSettings().DecimalSeparator;
  TTextPropsSeparators() {
    FormatSettings().ThousandSeparator = L',';
    FormatSettings().DecimalSeparator = L'.';
  }
  ~TTextPropsSeparators() {
    FormatSettings().ThousandSeparator = Thousand;
    FormatSettings().DecimalSeparator = Decimal;
  }
};

}  // namespace

// A host without an editor (a toolbar item, a grid cell) calculates a view
// info of the properties' class: the text view data fills a text view info,
// so a plain one would be written past its end.
TEST(cxTextEditProperties, AHostWithoutAnEditorCalculatesATextViewInfo) {
  Owned<TcxTextEditProperties> properties = MakeOwned<TcxTextEditProperties>(nullptr);
  Owned<TcxTextEdit> styleSource = MakeOwned<TcxTextEdit>(nullptr);
  TObjectPtr<TcxCustomEditViewInfo> info(properties->GetViewInfoClass().Create());
  // Fatal on purpose: both the calculation and the static_cast below rely on the object really
  // being a text view info.
  ASSERT_NE(dynamic_cast<TcxCustomTextEditViewInfo*>(info.get()), nullptr);
  TObjectPtr<TcxCustomEditViewData> data(properties->CreateViewData(styleSource->Style(), true));
  data->Calculate(TRect(0, 0, 120, 20), TPoint(-1, -1), cxmbNone, TShiftState(), info.get(), false);
  // The data points at the properties without owning them. Locals are destroyed in reverse order,
  // so the data goes first.
  EXPECT_EQ(data->Properties, properties.get());
  EXPECT_FALSE(static_cast<TcxCustomTextEditViewInfo*>(info.get())->TextRect.IsEmpty());
}

TEST(cxTextEditProperties, ValueBoundsUseOnlyTheAssignedOneOrAProperRange) {
  struct Case {
    bool minAssigned, maxAssigned;
    double min, max;
    bool usesMin, usesMax;
  };
  const Case cases[] = {
      {true, false, 5, 0, true, false},   // only the lower bound
      {false, true, 0, 9, false, true},   // only the upper bound
      {true, true, 5, 5, false, false},   // an empty range checks nothing
      {true, true, 9, 2, false, false},
      {true, true, 1, 9, true, true},
      {false, false, 0, 0, false, false},  // nothing assigned, both 0
  };
  for (const Case& c : cases) {
    auto p = MakeOwned<TcxTextEditProperties>(nullptr);
    // Only the flagged setters run, so a bound marked as not assigned never receives the table's
    // 0. Otherwise the first row would test the reversed range 5..0 instead of a lone lower bound.
    if (c.minAssigned) p->SetMinValue(c.min);
    if (c.maxAssigned) p->SetMaxValue(c.max);
    EXPECT_EQ(p->IsValueBoundUsed(false), c.usesMin) << c.min << ".." << c.max;
    EXPECT_EQ(p->IsValueBoundUsed(true), c.usesMax) << c.min << ".." << c.max;
  }
}

TEST(cxTextEditProperties, BoundsAreCheckedForNumbersWithTheOutOfBoundsText) {
  TTextPropsStyled::Numeric = true;
  auto p = MakeOwned<TTextPropsStyled>(nullptr);
  // The switch is on only around the construction and each check, so it is off again before an
  // expectation can fail.
  TTextPropsStyled::Numeric = false;
  p->SetMinValue(5);
  // 4.5 lies below the lower bound of 5, and 5 itself is still inside. A text that is no number
  // has nothing to compare and passes.
  for (auto [value, error] : std::vector<std::pair<Variant, bool>>{
           {Variant(4.5), true}, {Variant(5), false}, {Variant(L"text"), false}}) {
    String text;
    bool failed = false;
    TTextPropsStyled::Numeric = true;
    p->CheckValueBounds(value, text, nullptr, failed);
    TTextPropsStyled::Numeric = false;
    EXPECT_EQ(failed, error) << Utf8(VarToStr(value));
    if (error) {
      EXPECT_EQ(text, L"Value out of bounds");
    }
  }
}

TEST(cxTextEditProperties, DisplayTextFollowsEchoModeThenCharCase) {
  auto p = MakeOwned<TcxTextEditProperties>(nullptr);
  EXPECT_EQ(p->GetDisplayText(Variant(L"abc")), L"abc");
  p->SetCharCase(ecUpperCase);
  EXPECT_EQ(p->GetDisplayText(Variant(L"abc")), L"ABC");
  // The upper case set above stays on, but the password echo wins: the display depends only on the
  // length of the text. The asterisk is the default, as no password character has been set yet.
  p->SetEchoMode(eemPassword);
  EXPECT_EQ(p->GetDisplayText(Variant(L"abc")), L"***");
  // One mask character per UTF-16 unit of Chinese text too.
  EXPECT_EQ(p->GetDisplayText(Variant(L"胡桃木")), L"***");
  p->SetPasswordChar(L'#');
  EXPECT_EQ(p->GetDisplayText(Variant(L"ab")), L"##");
}

TEST(cxTextEditProperties, ListStylesAcceptOnlyLookupItemsInTheirCharCase) {
  TTextPropsStyled::Style = esEditList;
  auto p = MakeOwned<TTextPropsStyled>(nullptr);
  TTextPropsStyled::Style = esEdit;
  p->LookupItems()->Add(L"apple");
  // The style is read when the value is checked, so it must be a list style again here, although
  // the item was added under the plain one.
  TTextPropsStyled::Style = esEditList;
  Variant value(L"APPLE");
  EXPECT_TRUE(p->IsDisplayValueValid(value, true));
  p->SetCharCase(ecLowerCase);
  EXPECT_TRUE(p->IsDisplayValueValid(value, true));
  // The check takes the value by reference and rewrites it in the case of the properties, so
  // "APPLE" comes back as "apple".
  EXPECT_EQ(VarToStr(value), L"apple");
  Variant other(L"pear");
  EXPECT_FALSE(p->IsDisplayValueValid(other, true));
  Variant empty(L"");
  EXPECT_TRUE(p->IsDisplayValueValid(empty, true));
  // Free text is valid in the plain style.
  TTextPropsStyled::Style = esEdit;
  EXPECT_TRUE(p->IsDisplayValueValid(other, true));
}

TEST(cxTextEditProperties, ThousandSeparatorsGroupTheIntegerPartOnly) {
  // Has to be alive for the whole test: cxInsertThousandSeparators and cxTextIsNumeric both depend
  // on the separators it pins.
  TTextPropsSeparators separators;
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"  1234567.891 ", L"  1,234,567.891 "},
      {L"-1234E5", L"-1,234E5"},
      {L"1,23,4567", L"1,234,567"},
      {L"123", L"123"},
      {L"", L""},
      {L"12345e-3", L"12,345e-3"},
  };
  for (auto [input, expected] : cases) {
    String text = input;
    // Separators already present are dropped before grouping, so "1,23,4567" is regrouped from
    // 1234567 into "1,234,567". Grouping ends at the decimal point or the exponent, and a sign or
    // surrounding spaces stay where they are.
    cxInsertThousandSeparators(text);
    EXPECT_EQ(text, expected) << Utf8(input);
  }
  EXPECT_TRUE(cxTextIsNumeric(L"1,234.5"));
  EXPECT_FALSE(cxTextIsNumeric(L""));
  EXPECT_FALSE(cxTextIsNumeric(L"12a"));
}

TEST(cxTextEditProperties, EditFormatAppliesWhileFocusedDisplayFormatOnlyWhenAskedFor) {
  auto p = MakeOwned<TcxTextEditProperties>(nullptr);
  bool currency, onGetText;
  String format;
  p->SetDisplayFormat(L"0.00");
  p->GetEffectiveEditFormat(currency, onGetText, format, nullptr);
  EXPECT_EQ(format, L"");
  p->SetUseDisplayFormatWhenEditing(true);
  p->GetEffectiveEditFormat(currency, onGetText, format, nullptr);
  EXPECT_EQ(format, L"0.00");
  // Switched off first, so that the "0.0" expected next can only come from the edit format.
  p->SetUseDisplayFormatWhenEditing(false);
  p->SetEditFormat(L"0.0");
  p->GetEffectiveEditFormat(currency, onGetText, format, nullptr);
  EXPECT_EQ(format, L"0.0");
  EXPECT_EQ(p->EditFormat(), L"0.0");
}

TEST(cxTextEditProperties, SettingsChangeOnceAndRoundTripThroughAssign) {
  auto p = MakeOwned<TcxTextEditProperties>(nullptr);
  TChangeCounter changes;
  p->OnPropertiesChanged = changes.Event();
  // A negative length is stored as 0. That equals the value read when nothing is assigned, yet it
  // counts as a change because the setting becomes assigned.
  p->SetMaxLength(-4);
  EXPECT_EQ(p->MaxLength(), 0);
  EXPECT_TRUE(p->AssignedValues()->MaxLength());
  p->SetMaxLength(0);  // the same assigned value
  p->SetViewStyle(vsHideCursor);
  EXPECT_TRUE(p->HideCursor());
  EXPECT_EQ(p->GetEditingStyle(), esNoEdit);
  EXPECT_EQ(p->ViewStyle(), vsHideCursor);
  // One change for the first length and one for the view style; repeating the assigned length
  // stayed silent.
  EXPECT_EQ(changes.Count, 2);

  p->LookupItems()->Add(L"b");
  p->LookupItems()->Add(L"a");
  p->SetLookupItemsSorted(true);
  p->SetEchoMode(eemPassword);
  p->SetPasswordChar(L'*');
  p->SetEditFormat(L"0.0");
  auto copy = MakeOwned<TcxTextEditProperties>(nullptr);
  copy->Assign(p.get());
  EXPECT_EQ(copy->LookupItems()->Count(), 2);
  EXPECT_EQ(copy->LookupItems()->Get(0), L"a");
  EXPECT_TRUE(copy->LookupItemsSorted());
  EXPECT_EQ(copy->EchoMode(), eemPassword);
  EXPECT_EQ(copy->PasswordChar(), L'*');
  EXPECT_TRUE(copy->AssignedValues()->EditFormat());
  EXPECT_TRUE(copy->AssignedValues()->MaxLength());
  // Assign must carry over which settings are assigned, not just their values: the display format
  // was never set, so the copy may not mark it.
  EXPECT_FALSE(copy->AssignedValues()->DisplayFormat());
  EXPECT_EQ(copy->ViewStyle(), vsHideCursor);
}

// ---------------------------------------------------------------------------
// Lookup data
// ---------------------------------------------------------------------------

namespace {

struct TTextLookupFixture {
  Owned<TcxTextEdit> Edit{MakeOwned<TcxTextEdit>(nullptr)};
  TcxCustomTextEditLookupData* Data() const { return Edit->LookupData(); }
  explicit TTextLookupFixture(std::initializer_list<const wchar_t*> AItems) {
    for (const wchar_t* item : AItems) Edit->ActiveProperties()->LookupItems()->Add(item);
  }
  // A key is the index of an item; -1 stands for no current item.
  int Key() const { return Data()->GetCurrentKey().AsInteger(); }
};

}  // namespace

// The 20 items have keys 0 to 19. Page up from 10 lands on 3, and page down from no item on 7. A
// page that would overshoot stops at the end (15 goes to 19) even before any wrapping; a circular
// step wraps only when it starts at the end, as 19 to 0.
TEST(cxTextEditLookupData, GoStepsWithoutWrappingUnlessCircular) {
  std::vector<const wchar_t*> items(20, L"x");
  TTextLookupFixture t({});
  for (const wchar_t* item : items) t.Edit->ActiveProperties()->LookupItems()->Add(item);
  struct Case {
    int from;
    TcxEditLookupDataGoDirection direction;
    bool circular;
    int to;
  };
  const Case cases[] = {
      {-1, egdPageDown, false, 7}, {19, egdNext, false, 19}, {19, egdNext, true, 0},  {0, egdPrev, false, 0},
      {0, egdPrev, true, 19},      {15, egdPageDown, false, 19}, {19, egdPageDown, true, 0}, {3, egdPageUp, false, 0},
      {0, egdPageUp, true, 19},    {10, egdPageUp, false, 3},  {5, egdBegin, false, 0}, {5, egdEnd, false, 19},
      {-1, egdPageUp, false, -1},
  };
  for (const Case& c : cases) {
    t.Data()->SetCurrentKey(Variant(c.from));
    t.Data()->Go(c.direction, c.circular);
    EXPECT_EQ(t.Key(), c.to) << "from " << c.from << " direction " << c.direction << " circular " << c.circular;
  }
}

// An editor whose properties are of the styled class above.
class TTextPropsStyledEdit : public TcxTextEdit {
  DECLARE_CLASS(TTextPropsStyledEdit, TcxTextEdit)
  using TcxTextEdit::TcxTextEdit;

 protected:
  // Makes the editor create the styled properties, so the static Style also governs its lookup
  // data.
  TcxCustomEditPropertiesClass GetPropertiesClass() const override {
    return TcxCustomEditPropertiesClass::Of<TTextPropsStyled>();
  }
};
IMPLEMENT_CLASS(TTextPropsStyledEdit, TcxTextEdit, nullptr)

TEST(cxTextEditLookupData, LocateCompletesFromTheTopInTheItemsCaseForListStyles) {
  // The items are "Alpha" (key 0) and "alpine" (key 1), with key 0 current. Typing "AL" finds
  // "Alpha" from the top: a list style recases the typed part to "Al" and leaves the tail "pha",
  // while free text stays "AL". With next set the search goes past the current item, so it returns
  // "al" and "pine" with key 1.
  struct Case {
    TcxEditEditingStyle style;
    const wchar_t* typed;
    bool next;
    const wchar_t* text;
    const wchar_t* tail;
    int key;
  };
  const Case cases[] = {
      {esEditList, L"AL", false, L"Al", L"pha", 0},
      {esEditList, L"AL", true, L"al", L"pine", 1},  // from the highlighted item on
      {esEdit, L"AL", false, L"AL", L"pha", 0},      // free text keeps what was typed
      {esEditList, L"x", false, L"x", L"", 0},       // no match keeps the key in an edit list
      {esEdit, L"x", false, L"x", L"", -1},
  };
  for (const Case& c : cases) {
    TTextPropsStyled::Style = c.style;
    auto edit = MakeOwned<TTextPropsStyledEdit>(nullptr);
    edit->ActiveProperties()->LookupItems()->Add(L"Alpha");
    edit->ActiveProperties()->LookupItems()->Add(L"alpine");
    TcxCustomTextEditLookupData* data = edit->LookupData();
    // Every row starts from key 0, which lets a kept key (0) be told from a forgotten one (-1)
    // when nothing matches.
    data->SetCurrentKey(Variant(0));
    String text = c.typed, tail;
    // Locate changes the text in place and fills the tail. Each matching row has a tail, so a
    // non-empty tail doubles as the expected result.
    EXPECT_EQ(data->Locate(text, tail, c.next), c.tail[0] != 0) << Utf8(c.typed);
    if (c.tail[0]) {
      EXPECT_EQ(text, c.text);
      EXPECT_EQ(tail, c.tail);
    }
    EXPECT_EQ(data->GetCurrentKey().AsInteger(), c.key) << Utf8(c.typed) << " style " << c.style;
    // The empty text finds nothing and, in an edit list, forgets the key.
    String empty, emptyTail;
    EXPECT_FALSE(data->Locate(empty, emptyTail, false));
    if (c.style == esEditList) {
      EXPECT_EQ(data->GetCurrentKey().AsInteger(), -1);
    }
  }
  TTextPropsStyled::Style = esEdit;
}

namespace {
// Counts the selections and hands them on to the editor as before.
struct TTextLookupSelectLog : TObject {
  TcxTextEdit* Edit = nullptr;
  int Count = 0;
  void Selected(TObject* ASender) {
    ++Count;
    // The log takes the place of the handler that updates the editor, so it has to pass the event
    // on; without this call the edit value would not follow the key.
    Edit->HandleLookupCurrentChanged(ASender);
  }
};
}  // namespace

TEST(cxTextEditLookupData, SameKeyWithOtherCaseTextStillSelects) {
  TTextLookupFixture t({L"Oak", L"Walnut"});
  TTextLookupSelectLog selections;
  selections.Edit = t.Edit.get();
  t.Data()->SetOnSelectItem(TNotifyEvent::Bind<&TTextLookupSelectLog::Selected>(&selections));
  t.Data()->SetCurrentKey(Variant(1));
  EXPECT_EQ(selections.Count, 1);
  EXPECT_EQ(t.Edit->EditValue().AsString(), L"Walnut");
  t.Data()->SetCurrentKey(Variant(1));
  EXPECT_EQ(selections.Count, 1);  // same key, same text
  t.Edit->SetEditValue(Variant(L"WALNUT"));
  // The key is still 1, but "WALNUT" differs from the item's "Walnut" in case, so the selection
  // fires again. Comparing keys alone would leave the wrong case in the editor.
  t.Data()->SetCurrentKey(Variant(1));
  EXPECT_EQ(selections.Count, 2);
}

// ---------------------------------------------------------------------------
// Stored form
// ---------------------------------------------------------------------------

TEST(cxTextEditProperties, TheStoredFormKeepsAssignedSettingsOnly) {
  // Written as a form writes its editors: the inner edit belongs to the
  // editor, not to the form, and is never stored.
  auto write = [](TComponent* ARoot, TMemoryStream* AStream) {
    WriteComponentToStream(AStream, ARoot);
    // Rewound because both readers, the conversion to text and the component reader, start at the
    // current position.
    AStream->SetPosition(0);
  };
  auto text = [&](TComponent* ARoot) {
    Owned<TMemoryStream> binary(Make<TMemoryStream>()), out(Make<TMemoryStream>());
    write(ARoot, binary.get());
    ObjectBinaryToText(binary.get(), out.get());
    // The length comes from the stream's size, as nothing here ends its memory with a null.
    return std::string(static_cast<const char*>(out->Memory()), static_cast<size_t>(out->Size()));
  };
  auto form = MakeOwned<TForm>(nullptr, 0);
  auto* edit = Make<TcxTextEdit>(form.get());
  // The name is how the editor is found again in the second form after reading.
  edit->SetName(L"Species");
  edit->SetParent(form.get());
  const std::string plain = text(form.get());
  EXPECT_EQ(plain.find("MaxLength"), std::string::npos) << plain;
  EXPECT_EQ(plain.find("EchoMode"), std::string::npos) << plain;
  EXPECT_EQ(plain.find("TcxCustomInnerTextEdit"), std::string::npos) << plain;

  edit->Properties()->SetMaxLength(0);  // assigned, so stored even as 0
  edit->Properties()->SetEchoMode(eemPassword);
  edit->Properties()->SetPasswordChar(L'#');
  edit->Properties()->LookupItems()->Add(L"胡桃木");
  edit->Properties()->SetCharCase(ecUpperCase);
  edit->SetEditValue(Variant(L"OAK"));
  Owned<TMemoryStream> binary(Make<TMemoryStream>());
  write(form.get(), binary.get());
  auto other = MakeOwned<TForm>(nullptr, 0);
  ReadComponentFromStream(binary.get(), other.get());
  auto* read = dynamic_cast<TcxTextEdit*>(other->FindComponent(L"Species"));
  ASSERT_NE(read, nullptr);
  TcxTextEditProperties* p = read->Properties();
  EXPECT_TRUE(p->AssignedValues()->MaxLength());
  EXPECT_EQ(p->EchoMode(), eemPassword);
  EXPECT_EQ(p->PasswordChar(), L'#');
  EXPECT_EQ(p->CharCase(), ecUpperCase);
  // Fatal, because the next line reads item 0.
  ASSERT_EQ(p->LookupItems()->Count(), 1);
  EXPECT_EQ(p->LookupItems()->Get(0), L"胡桃木");
  EXPECT_EQ(read->Text(), L"OAK");

  // In-place editors of the kind come from the properties' container class.
  TcxCustomEdit* inplace = p->GetContainerClass().Create(nullptr, true);
  EXPECT_TRUE(inplace->IsInplace());
  EXPECT_NE(dynamic_cast<TcxTextEdit*>(inplace), nullptr);
  // Created without an owner, so the test has to free it itself.
  TObject::Free(inplace);
}

// Forms are freed after the editors' shutdown: a text editor freed then
// leaves no controller behind (none is made just to be left).
TEST(cxTextEditProperties, AnEditorFreedAfterTheFormatControllerMakesNoNewOne) {
  auto edit = MakeOwned<TcxTextEdit>(nullptr);
  cxFormatsFinalize();
  // The order is the point: the controller is already gone when the editor is destroyed. A
  // destructor reaching it through cxFormatControllerInstance would bring it back, and the check
  // below would see it.
  edit.reset();
  EXPECT_FALSE(cxFormatControllerExists());
  cxFormatControllerInstance();  // back for what follows
}
