/*
 * Exercises a currency editor on three levels: conversion and property rules called directly, an
 * editor object with no form, and a live editor on an active form fed with injected keystrokes.
 * The parsing and display checks depend on global format settings, so a guard object pins those
 * for its scope and restores them afterwards, and the live fixture carries such a guard itself.
 * Injected input arrives through the message queue, so the fixture's typing helper waits for a
 * marker key to be reported back before a test reads the text. Many tests run a table of cases and
 * print the failing input with the check.
 */
#include "editors/family/cxCurrencyEdit.h"

#include "editors/core/cxEdit.h"
#include "editors/core/cxFormats.h"
#include "platform/core/Filer.h"
#include "platform/core/ObjectText.h"
#include "platform/core/Streams.h"
#include "platform/gui/Clipboard.h"
#include "platform/core/SysUtils.h"
#include "platform/gui/Forms.h"
#include "tests/editors/family/cxEditHookTestSupport.h"
#include "tests/foundation/cxContainerTestSupport.h"
#include "tests/support/KeyInput.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestObjects.h"
#include "tests/support/TestText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Fixed separators for the test's duration: '.' decimal, ',' thousands.
struct TCurrencyEdSeparators {
  Char Decimal, Thousand;
  Byte Decimals;
  TCurrencyEdSeparators() {
    // The settings are held by reference, so the assignments below change them for the whole
    // process. That is why the old values are saved first.
    TFormatSettings& settings = FormatSettings();
    Decimal = settings.DecimalSeparator;
    Thousand = settings.ThousandSeparator;
    Decimals = settings.CurrencyDecimals;
    settings.DecimalSeparator = L'.';
    settings.ThousandSeparator = L',';
    // Makes the fallback number of decimals known: properties without their own DecimalPlaces
    // report this setting.
    settings.CurrencyDecimals = 2;
  }
  // Runs on every way out of the scope, including the early return of a failed ASSERT, and also
  // undoes changes a test makes later, such as setting CurrencyDecimals to 3.
  ~TCurrencyEdSeparators() {
    TFormatSettings& settings = FormatSettings();
    settings.DecimalSeparator = Decimal;
    settings.ThousandSeparator = Thousand;
    settings.CurrencyDecimals = Decimals;
  }
};

// Logs the key codes the editor reports after handling them, in order of arrival. The typing
// helper counts VK_F13 entries here to learn that its input has gone through.
struct TCurrencyEdAfterKeys : TObject {
  std::vector<Word> Keys;
  void AfterKeyDown(TObject*, Word& Key, TShiftState) { Keys.push_back(Key); }
};

// A currency editor on an active form, its inner edit focused; input comes
// from the real keyboard.
struct TCurrencyEdOnForm {
  // Must stay the first member: it is then built before the form and destroyed after it, so the
  // pinned separators hold for the editor's whole life.
  TCurrencyEdSeparators Separators;
  cxtest::TActiveForm Active;
  TcxCurrencyEdit* Edit;
  TCurrencyEdAfterKeys After;
  TCurrencyEdOnForm() {
    Edit = Make<TcxCurrencyEdit>(Active.Form.get());
    Edit->SetParent(Active.Form.get());
    Edit->SetBounds(20, 20, 200, 24);
    Edit->OnAfterKeyDown = TKeyEvent::Bind<&TCurrencyEdAfterKeys::AfterKeyDown>(&After);
    // The result is dropped because the call is made for its effect: the window has to exist
    // before the inner edit can take the focus.
    Edit->Handle();
    PumpQueuedMessages();
    Inner()->SetFocus();
    // Injected keys go to whichever window has the focus, so typing must not start before the
    // inner edit really has it. EXPECT is used because a gtest ASSERT returns from the function
    // and cannot be used in a constructor.
    EXPECT_TRUE(PumpUntil([this] { return GetFocus() == Inner()->Handle(); }));
  }
  TWinControl* Inner() const { return Edit->InnerEdit()->GetControl(); }
  String InnerText() const { return Inner()->Text(); }
  // Sends the text followed by an F13 press and release. Input is delivered in order, so once F13
  // is reported the characters ahead of it have been handled. A failed wait returns from this
  // helper only; the calling test goes on.
  void Type(std::wstring_view AText) {
    std::vector<INPUT> inputs = UnicodeTextInputs(AText);
    // Counted before sending, so that a marker from an earlier call is not taken for this one. On
    // a second call the count is 1 and the wait ends when it reaches 2.
    const auto markers = std::count(After.Keys.begin(), After.Keys.end(), VK_F13);
    inputs.push_back(cxtest::KeyInput(VK_F13, false));
    inputs.push_back(cxtest::KeyInput(VK_F13, true));
    cxtest::SendInputs(inputs);
    ASSERT_TRUE(PumpUntil([&] { return std::count(After.Keys.begin(), After.Keys.end(), VK_F13) > markers; }));
  }
};

}  // namespace

TEST(cxCurrencyEditValue, TextToValueAtTheLimitsOfADouble) {
  TCurrencyEdSeparators separators;
  struct Case {
    const wchar_t* Text;
    bool Accepted;
    double Value;
  };
  const Case cases[] = {
      {L"", true, 0},
      {L"0", true, 0},
      {L"-0.0", true, 0},
      {L"1,234.5", true, 1234.5},       // thousand separators are dropped
      {L"12.", true, 12},
      {L"1E308", true, 1e308},
      {L"1.7E308", true, 1.7e308},      // the largest magnitude taken
      {L"-1.7E308", true, -1.7e308},
      {L"1.8E308", false, 0},           // beyond a double
      {L"1E5000", false, 0},            // beyond even extended precision
      {L"1E-320", true, 1e-320},        // a denormal still holds it
      {L"1E-330", false, 0},            // would silently become 0
      {L"abc", false, 0},
      {L"1e", false, 0},
      {L"-", false, 0},
      {L"1.2.3", false, 0},
  };
  for (const Case& c : cases) {
    // No case expects -1, so a call that leaves the output untouched fails the check. Refused text
    // must therefore write 0 as well as return false.
    double value = -1;
    EXPECT_EQ(TcxCustomCurrencyEditProperties::TryTextToValue(c.Text, value), c.Accepted) << Utf8(c.Text);
    EXPECT_EQ(value, c.Value) << Utf8(c.Text);
  }
}

TEST(cxCurrencyEditValue, DecimalPlacesLimitTheDigitsBeforeAnExponent) {
  TCurrencyEdSeparators separators;
  Owned<TcxCurrencyEditProperties> properties = MakeOwned<TcxCurrencyEditProperties>(nullptr);
  EXPECT_EQ(properties->DecimalPlaces(), 2);  // the locale's currency decimals while not assigned
  EXPECT_FALSE(properties->AssignedValues()->DecimalPlaces());
  // The fallback is looked up on each call, not copied at creation: the same object now reports 3.
  FormatSettings().CurrencyDecimals = 3;
  EXPECT_EQ(properties->DecimalPlaces(), 3);
  // From here the object's own 2 counts and no longer the setting of 3, which is why 1.234 is
  // refused below.
  properties->SetDecimalPlaces(2);
  EXPECT_TRUE(properties->AssignedValues()->DecimalPlaces());
  struct Case {
    const wchar_t* Text;
    bool Valid;
  };
  // Only digits between the separator and the exponent count: 1.23E5 has two and passes, 1.234E5
  // has three and fails. 1.2E400 has one decimal but is refused because a double cannot hold it.
  const Case cases[] = {{L"1.23", true},   {L"1.234", false}, {L"1.23E5", true},
                        {L"1.234E5", false}, {L"123", true},   {L"1.2E400", false}};
  for (const Case& c : cases) EXPECT_EQ(properties->IsValidEditText(c.Text), c.Valid) << Utf8(c.Text);
}

TEST(cxCurrencyEditValue, EditValueFromTextHonoursNullableAndNullString) {
  TCurrencyEdSeparators separators;
  Owned<TcxCurrencyEdit> edit = MakeOwned<TcxCurrencyEdit>(nullptr);
  edit->Properties()->SetNullString(L"n/a");
  struct Case {
    const wchar_t* Text;
    bool Nullable;
    const char* Expected;  // "null", "currency 0" or a number
  };
  // The null string is matched without regard to case, so N/A is null when the setting is n/a.
  // Text that is no number becomes a zero amount here instead of raising an error.
  const Case cases[] = {
      {L"", true, "null"},        {L"", false, "currency 0"},   {L"n/a", true, "null"},
      {L"N/A", true, "null"},     {L"garbage", false, "currency 0"}, {L"12.5", true, "12.5"},
  };
  for (const Case& c : cases) {
    edit->Properties()->SetNullable(c.Nullable);
    Variant value;
    edit->PrepareEditValue(Variant(String(c.Text)), value, true);
    // The variant type is checked along with the number: the zero put in for missing or bad text
    // is a varCurrency, a parsed amount a varDouble. The numeric branch compares with 12.5
    // directly and does not parse Expected, so a new numeric row needs that branch extended.
    const std::string expected = c.Expected;
    if (expected == "null")
      EXPECT_TRUE(VarIsNull(value)) << Utf8(c.Text);
    else if (expected == "currency 0")
      EXPECT_TRUE(value.VType() == varCurrency && value.AsDouble() == 0) << Utf8(c.Text);
    else
      EXPECT_TRUE(value.VType() == varDouble && value.AsDouble() == 12.5) << Utf8(c.Text);
  }
}

TEST(cxCurrencyEditValue, DisplayValueOfNullAndOfUnconvertibleValues) {
  TCurrencyEdSeparators separators;
  Owned<TcxCurrencyEditProperties> properties = MakeOwned<TcxCurrencyEditProperties>(nullptr);
  properties->SetNullString(L"none");
  // Expected texts are built from the controller's current format, so the test does not depend on
  // the currency symbol or layout of the machine.
  const String currencyFormat = cxFormatControllerInstance()->CurrencyFormat();
  Variant display;
  properties->PrepareDisplayValue(Null(), display, false);
  EXPECT_EQ(VarToStr(display), L"none");
  properties->PrepareDisplayValue(Null(), display, true);
  EXPECT_EQ(VarToStr(display), L"");
  // Once null is not allowed, the null string plays no part and Null is shown as a formatted zero.
  properties->SetNullable(false);
  properties->PrepareDisplayValue(Null(), display, false);
  EXPECT_EQ(VarToStr(display), FormatFloat(currencyFormat, 0));
  properties->PrepareDisplayValue(Variant(1234.5), display, false);
  EXPECT_EQ(VarToStr(display), FormatFloat(currencyFormat, 1234.5));
  // A stored text that is no number shows as it is instead of failing the paint.
  properties->PrepareDisplayValue(Variant(String(L"abc")), display, false);
  EXPECT_EQ(VarToStr(display), L"abc");
}

TEST(cxCurrencyEditValue, ValueIsClampedIntoTheBoundsInUse) {
  Owned<TcxCurrencyEdit> edit = MakeOwned<TcxCurrencyEdit>(nullptr);
  struct Case {
    double Min, Max, Set, Stored;
  };
  // Each row gives the bounds, the value set and the value kept: with 10 to 20, 5 becomes 10 and
  // 25 becomes 20. Equal bounds of 0 and 0 mean no limit, not a range holding only zero.
  const Case cases[] = {
      {10, 20, 5, 10},  {10, 20, 25, 20},        {10, 20, 15, 15},
      {0, 0, 1e300, 1e300}, {0, 0, -1.7e308, -1.7e308},  // no bounds: anything a double holds
  };
  for (const Case& c : cases) {
    edit->Properties()->SetMinMaxValues(c.Min, c.Max);
    edit->SetValue(c.Set);
    EXPECT_EQ(edit->EditValue().VType(), varDouble);
    EXPECT_EQ(edit->Value(), c.Stored) << c.Set;
  }
  // NaN is outside every range: the maximum bound takes it.
  edit->Properties()->SetMinMaxValues(10, 20);
  edit->SetValue(std::nan(""));
  EXPECT_EQ(edit->Value(), 20);
  edit->SetValue(HUGE_VAL);
  EXPECT_EQ(edit->Value(), 20);
}

// Without a bound to take it, a value that is no amount (not a number, an
// infinity) is refused: shown as such, it is a text the editor itself then
// rejects on every exit, and the amount that was there stays.
TEST(cxCurrencyEditValue, AValueThatIsNoAmountIsRefusedWithoutABoundToTakeIt) {
  Owned<TcxCurrencyEdit> edit = MakeOwned<TcxCurrencyEdit>(nullptr);
  for (double value : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
    // Puts a known amount back before each attempt, so that reading 5 after the exception proves
    // the refused value replaced nothing. No bounds are set on this editor, so none can absorb the
    // value.
    edit->SetValue(5);
    EXPECT_THROW(edit->SetValue(value), EcxEditError) << value;
    EXPECT_EQ(edit->Value(), 5) << value;
  }
}

TEST(cxCurrencyEditValue, StoredTextKeepsAmountsTheFixedPointTypeCannotHold) {
  TCurrencyEdSeparators separators;
  Owned<TcxCurrencyEdit> edit = MakeOwned<TcxCurrencyEdit>(nullptr);
  struct Case {
    const wchar_t* Stored;
    double Value;
  };
  // Amounts below four decimals or beyond about 9.2E14 used to read as 0.
  const Case cases[] = {{L"0.00001", 0.00001}, {L"1E20", 1e20}, {L"12.5", 12.5}, {L"abc", 0}};
  for (const Case& c : cases) {
    edit->SetEditValue(Variant(String(c.Stored)));
    EXPECT_EQ(edit->Value(), c.Value) << Utf8(c.Stored);
  }
  edit->SetEditValue(Null());
  EXPECT_EQ(edit->Value(), 0);
}

TEST(cxCurrencyEditProperties, AssignCopiesDecimalPlacesOnlyWhenAssigned) {
  Owned<TcxCurrencyEditProperties> source = MakeOwned<TcxCurrencyEditProperties>(nullptr);
  Owned<TcxCurrencyEditProperties> target = MakeOwned<TcxCurrencyEditProperties>(nullptr);
  // Gives the target its own count first, so the check after Assign shows that an unassigned
  // source clears it and does not just leave it alone.
  target->SetDecimalPlaces(4);
  source->SetNullable(false);
  source->SetNullString(L"-");
  source->SetUseThousandSeparator(true);
  target->Assign(source.get());
  EXPECT_FALSE(target->AssignedValues()->DecimalPlaces());
  EXPECT_FALSE(target->Nullable());
  EXPECT_EQ(target->NullString(), L"-");
  EXPECT_TRUE(target->UseThousandSeparator());
  // Zero is a real setting, distinct from not assigned, and has to be copied as such.
  source->SetDecimalPlaces(0);
  target->Assign(source.get());
  EXPECT_TRUE(target->AssignedValues()->DecimalPlaces());
  EXPECT_EQ(target->DecimalPlaces(), 0);
  EXPECT_TRUE(target->ValidateOnEnter());
}

TEST(cxCurrencyEditFilter, RangeAndListOperatorsOnlyInTheExtendedSet) {
  TcxCustomFilterEditHelperClass helper = TcxFilterCurrencyEditHelper::Instance();
  Owned<TcxCurrencyEditProperties> properties = MakeOwned<TcxCurrencyEditProperties>(nullptr);
  const TcxFilterControlOperators basic = helper->GetSupportedFilterOperators(properties.get(), nullptr, false);
  const TcxFilterControlOperators extended = helper->GetSupportedFilterOperators(properties.get(), nullptr, true);
  for (TcxFilterControlOperator op : {fcoEqual, fcoNotEqual, fcoLess, fcoLessEqual, fcoGreater, fcoGreaterEqual,
                                      fcoBlanks, fcoNonBlanks}) {
    EXPECT_TRUE(basic.Contains(op));
    EXPECT_TRUE(extended.Contains(op));
  }
  for (TcxFilterControlOperator op : {fcoBetween, fcoNotBetween, fcoInList, fcoNotInList}) {
    EXPECT_FALSE(basic.Contains(op));
    EXPECT_TRUE(extended.Contains(op));
  }
  EXPECT_FALSE(extended.Contains(fcoLike));
  Owned<TcxCurrencyEditProperties> filter = MakeOwned<TcxCurrencyEditProperties>(nullptr);
  // The source gets settings that differ from those expected of the filter editor, so the checks
  // below show they are reset and not copied. Bounds of 0 and 0 mean that a filter may use amounts
  // outside 1 to 5.
  properties->SetNullable(false);
  properties->SetNullString(L"x");
  properties->SetMinMaxValues(1, 5);
  helper->InitializeProperties(filter.get(), properties.get(), false);
  EXPECT_TRUE(filter->Nullable());
  EXPECT_EQ(filter->NullString(), L"");
  EXPECT_EQ(filter->MinValue(), 0);
  EXPECT_EQ(filter->MaxValue(), 0);
}

TEST(cxCurrencyEditTyping, KeysThatWouldBreakTheNumberAreRefused) {
  struct Case {
    const wchar_t* Typed;
    bool UseThousandSeparator;
    const wchar_t* Text;
  };
  // For 12,345 the comma turns into a point, 3 and 4 fill the two decimals and 5 is dropped,
  // giving 12.34. For 1.5.2 only the second point is dropped, so the 2 still lands and gives 1.52.
  const Case cases[] = {
      {L"12,345", false, L"12.34"},   // ',' becomes the decimal separator; a third decimal is refused
      {L"-5", false, L"-5"},          // a sign into an empty text
      {L"1a2b", false, L"12"},        // letters are refused
      {L"1.5.2", false, L"1.52"},     // a second separator would break the number
      {L"1,234.5", true, L"1,234.5"}, // the thousand separator may be typed when allowed
  };
  for (const Case& c : cases) {
    // A new form for each row, so no text or recorded key carries over from the row before.
    TCurrencyEdOnForm f;
    f.Edit->Properties()->SetDecimalPlaces(2);
    f.Edit->Properties()->SetUseThousandSeparator(c.UseThousandSeparator);
    f.Type(c.Typed);
    EXPECT_EQ(f.InnerText(), c.Text) << Utf8(c.Typed);
  }
}

TEST(cxCurrencyEditTyping, TypedAmountBecomesTheValue) {
  TCurrencyEdOnForm f;
  f.Edit->Properties()->SetUseThousandSeparator(true);
  f.Type(L"1,234.5");
  EXPECT_EQ(f.Edit->Value(), 1234.5);  // read from the text while still editing
  // Validation turns the typed text into the stored value, which must be a double equal to the
  // amount read while editing.
  f.Edit->ValidateEdit(false);
  EXPECT_EQ(f.Edit->EditValue().VType(), varDouble);
  EXPECT_EQ(f.Edit->Value(), 1234.5);
}

TEST(cxCurrencyEditProperties, DecimalPlacesAreStoredOnlyWhenAssigned) {
  TCurrencyEdSeparators separators;
  for (bool assigned : {false, true}) {
    auto form = MakeOwned<TForm>(nullptr, 0);
    auto* edit = Make<TcxCurrencyEdit>(form.get());
    edit->SetName(L"Amount");
    edit->SetParent(form.get());
    if (assigned) edit->Properties()->SetDecimalPlaces(4);
    edit->Properties()->SetNullString(L"无");
    Owned<TMemoryStream> binary(Make<TMemoryStream>()), out(Make<TMemoryStream>());
    WriteComponentToStream(binary.get(), form.get());
    // Writing leaves the position at the end of the stream, so it is rewound before reading. The
    // same is needed again below, after the text conversion has read it through.
    binary->SetPosition(0);
    ObjectBinaryToText(binary.get(), out.get());
    const std::string text(static_cast<const char*>(out->Memory()), static_cast<size_t>(out->Size()));
    // The text form shows whether the property was written at all. Reading the component back
    // could not tell a missing property from one stored with the fallback value.
    EXPECT_EQ(text.find("DecimalPlaces") != std::string::npos, assigned) << text;

    binary->SetPosition(0);
    auto other = MakeOwned<TForm>(nullptr, 0);
    ReadComponentFromStream(binary.get(), other.get());
    auto* read = dynamic_cast<TcxCurrencyEdit*>(other->FindComponent(L"Amount"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Properties()->AssignedValues()->DecimalPlaces(), assigned);
    // An unassigned count falls back to the 2 pinned by the separators object, while 4 can only
    // have come from the stream.
    EXPECT_EQ(read->Properties()->DecimalPlaces(), assigned ? 4 : 2);
    EXPECT_EQ(read->Properties()->NullString(), L"无");
  }
}

TEST(cxCurrencyEditTyping, TypedAmountOutsideTheBoundsIsPulledBackAsTheUsersEdit) {
  struct Case {
    const wchar_t* Typed;
    double Value;
  };
  const Case cases[] = {{L"25", 20}, {L"5", 10}, {L"15", 15}};
  for (const Case& c : cases) {
    TCurrencyEdOnForm f;
    f.Edit->Properties()->SetMinMaxValues(10, 20);
    // Selects the whole text so that typing replaces what the editor shows; otherwise the typed
    // digits would be added to it.
    f.Inner()->Perform(EM_SETSEL, 0, -1);
    f.Type(c.Typed);
    // Bounds are not applied while typing: 25 stays visible until EnforceValueRange pulls the
    // value back to 20.
    EXPECT_EQ(f.InnerText(), c.Typed);
    f.Edit->EnforceValueRange();
    EXPECT_EQ(f.Edit->Value(), c.Value) << Utf8(c.Typed);
    EXPECT_TRUE(f.Edit->ModifiedAfterEnter());
    EXPECT_FALSE(f.Edit->KeyboardAction());  // cleared once the range is enforced
  }
}

// The bounds exclude zero on purpose: an empty amount that may not be null counts as 0 and is
// raised to 10, while a nullable one must stay empty and not be raised.
TEST(cxCurrencyEditValue, BoundsLeaveAnEmptyNullableAmountEmpty) {
  for (bool nullable : {true, false}) {
    TCurrencyEdOnForm f;
    f.Edit->Properties()->SetNullable(nullable);
    f.Edit->Properties()->SetMinMaxValues(10, 20);
    if (nullable)
      EXPECT_TRUE(VarIsNull(f.Edit->EditValue()) || VarIsEmpty(f.Edit->EditValue()));
    else
      EXPECT_EQ(f.Edit->Value(), 10);
  }
}

// The formats changing re-shows the amount, whose change handler may free the
// editor (its properties, a listener of the formats, with it) or its form.
TEST(cxCurrencyEditFormats, AChangeHandlerMayFreeTheEditorOrItsFormWhenTheFormatsChange) {
  struct TFreer : TObject {
    TObject* Victim = nullptr;
    int Calls = 0;
    void Changed(TObject*) {
      // Frees the victim on the first call only, since the pointer is dead afterwards; later calls
      // are just counted.
      if (++Calls == 1) TObject::Free(Victim);
    }
  };
  TCurrencyEdSeparators separators;
  TcxFormatController* formats = cxFormatControllerInstance();
  for (bool freeForm : {false, true}) {
    SCOPED_TRACE(freeForm ? "form freed" : "editor freed");
    const String saved = formats->CurrencyFormat();
    {
      cxtest::THookedEditor hooked([](TForm* AForm) { return Make<TcxCurrencyEdit>(AForm); }, TRect(20, 20, 220, 44));
      auto* edit = static_cast<TcxCurrencyEdit*>(hooked.Edit);
      edit->SetValue(12);
      hooked.Show();
      TFreer freer;
      freer.Victim = hooked.Victim(freeForm);
      // Attached after the value is set and the form shown, so those steps cannot trigger the
      // handler and free the editor too early.
      edit->Properties()->OnChange = TNotifyEvent::Bind<&TFreer::Changed>(&freer);
      formats->SetCurrencyFormat(L",0.000 X;-,0.000 X");
      hooked.ExpectFreed("the amount was not shown again");
    }
    // Done after the inner block, when the hooked editor and the handler object are gone, so this
    // second format change cannot reach them. The assigned flag is cleared last, so no explicit
    // format is left behind for later tests.
    formats->SetCurrencyFormat(saved);
    formats->SetAssignedCurrencyFormat(false);
  }
}

TEST(cxCurrencyEditTyping, APasteObeysTheDecimalPlacesTypingObeys) {
  struct Case {
    const wchar_t* Pasted;
    const wchar_t* Text;
  };
  const Case cases[] = {
      {L"1.23456", L"7"},   // more decimals than allowed: the text stays
      {L"1.23", L"1.23"},   // within the limit: pasted
      {L"12e5", L"12e5"},   // an exponent is no decimal place
  };
  for (const Case& c : cases) {
    TCurrencyEdOnForm f;
    f.Edit->Properties()->SetDecimalPlaces(2);
    // Leaves a known text in the editor, so a refused paste can be told from one that went in.
    f.Type(L"7");
    // With everything selected an accepted paste replaces the 7; without this it would be inserted
    // next to it.
    SendMessageW(f.Inner()->Handle(), EM_SETSEL, 0, -1);
    Clipboard()->SetAsText(c.Pasted);
    SendMessageW(f.Inner()->Handle(), WM_PASTE, 0, 0);
    PumpQueuedMessages();
    EXPECT_EQ(f.InnerText(), c.Text) << Utf8(c.Pasted);
  }
}

TEST(cxCurrencyEditValue, AnAmountBelowTheDecimalTypesPlacesKeepsItsDigitsWhileEdited) {
  // The first two amounts are denormal doubles and 1e-100 is an ordinary one, but all lie far
  // below four decimals and would become 0 in a fixed-point type.
  for (const double amount : {1e-320, -1.5e-310, 1e-100}) {
    TCurrencyEdOnForm f;
    f.Edit->SetValue(amount);
    PumpQueuedMessages();
    double shown = 0;
    // The shown text is parsed back and compared as a number, so its spelling is free but no digit
    // that matters may be lost. The comparison is exact, with no tolerance.
    ASSERT_TRUE(TcxCustomCurrencyEditProperties::TryTextToValue(f.InnerText(), shown)) << Utf8(f.InnerText());
    EXPECT_EQ(shown, amount) << Utf8(f.InnerText());
    // Validating without having typed anything must not change the amount by passing it through
    // its text.
    f.Edit->ValidateEdit(false);
    EXPECT_EQ(f.Edit->Value(), amount);
  }
}
