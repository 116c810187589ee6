#include "platform/WinApi.h"
#include "editors/family/cxCalcEdit.h"

#include "editors/core/cxEditConsts.h"
#include "platform/core/SysUtils.h"
#include "platform/gui/Clipboard.h"
#include "tests/editors/core/cxEditTypingSupport.h"
#include "tests/support/EscapedExceptions.h"
#include "tests/support/GuardedHeap.h"
#include "tests/support/TestObjects.h"
#include "tests/support/TestText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string_view>
#include <vector>

namespace {

// A number text in the locale: '.' the decimal, ',' the thousand separator.
String CalcEdLocal(const char* AText) {
  String r;
  for (const char* p = AText; *p; ++p)
    r += *p == '.' ? FormatSettings().DecimalSeparator : *p == ',' ? FormatSettings().ThousandSeparator : Char(*p);
  return r;
}

class TCalcEdPrecisionProvider : public TcxCustomEditDefaultValuesProvider {
 public:
  TCalcEdPrecisionProvider() : TcxCustomEditDefaultValuesProvider(nullptr) {}
  int DefaultPrecision() override { return 6; }
};

// Counts the F13 markers that reached a control, so that keys sent before
// one are known to have gone through.
struct TCalcEdMarkers : TObject {
  int Count = 0;
  void KeyWent(TObject*, Word& AKey, TShiftState) {
    if (AKey == VK_F13) ++Count;
  }
};

// A calculator editor on an active form, its text set, its popup open.
struct TCalcEdPopup : cxtest::TEditTyping {
  TcxCalcEdit* Edit;
  TCalcEdMarkers Markers;
  explicit TCalcEdPopup(const String& AText) {
    Edit = Make<TcxCalcEdit>(Active.Form.get());
    Edit->SetParent(Active.Form.get());
    Edit->SetBounds(10, 10, 150, 24);
    Edit->Properties()->SetBeepOnError(false);
    FocusInner(Edit);
    Edit->SetEditValue(Variant(String(AText)));
    Edit->Calculator()->OnKeyDown = TKeyEvent::Bind<&TCalcEdMarkers::KeyWent>(&Markers);
  }
  bool Open() {
    Edit->SetDroppedDown(true);
    return PumpUntil([&] { return Edit->DroppedDown() && GetFocus() == Edit->Calculator()->Handle(); });
  }
  // Typed characters, each ^X as Ctrl+X and !X as the plain key X; the
  // marker follows.
  void Keys(std::string_view AKeys) {
    std::vector<INPUT> inputs;
    for (size_t i = 0; i < AKeys.size(); ++i) {
      if ((AKeys[i] == '^' || AKeys[i] == '!') && i + 1 < AKeys.size()) {
        const bool ctrl = AKeys[i] == '^';
        const WORD key = WORD(AKeys[++i]);
        if (ctrl) inputs.push_back(cxtest::KeyInput(VK_CONTROL, false));
        inputs.push_back(cxtest::KeyInput(key, false));
        inputs.push_back(cxtest::KeyInput(key, true));
        if (ctrl) inputs.push_back(cxtest::KeyInput(VK_CONTROL, true));
      } else {
        const std::wstring text(1, wchar_t(AKeys[i]));
        for (const INPUT& in : UnicodeTextInputs(text)) inputs.push_back(in);
      }
    }
    Finish(inputs);
  }
  void Press(WORD AKey, std::vector<WORD> AModifiers = {}) {
    std::vector<INPUT> inputs;
    for (WORD m : AModifiers) inputs.push_back(cxtest::KeyInput(m, false));
    inputs.push_back(cxtest::KeyInput(AKey, false));
    inputs.push_back(cxtest::KeyInput(AKey, true));
    for (auto it = AModifiers.rbegin(); it != AModifiers.rend(); ++it) inputs.push_back(cxtest::KeyInput(*it, true));
    Finish(inputs);
  }
  void Finish(std::vector<INPUT>& AInputs) {
    const int before = Markers.Count;
    const size_t afterBefore = After.Keys.size();
    AInputs.push_back(cxtest::KeyInput(VK_F13, false));
    AInputs.push_back(cxtest::KeyInput(VK_F13, true));
    cxtest::SendInputs(AInputs);
    // Open, the calculator hears the marker; closed, the editor passes it on.
    ASSERT_TRUE(PumpUntil([&] {
      return Markers.Count > before ||
             std::count(After.Keys.begin() + std::ptrdiff_t(afterBefore), After.Keys.end(), VK_F13) > 0;
    }));
  }
};

}  // namespace

// ---- properties and display texts

TEST(cxCalcEditProperties, PrecisionFollowsTheDataUntilAssignedAndStopsAtFifteen) {
  auto properties = MakeOwned<TcxCalcEditProperties>(nullptr);
  EXPECT_EQ(properties->Precision(), 15);
  TCalcEdPrecisionProvider provider;
  properties->AssignDefaultValuesProviderQuietly(&provider);
  EXPECT_EQ(properties->Precision(), 6);
  properties->SetPrecision(20);
  EXPECT_TRUE(properties->AssignedValues()->Precision());
  EXPECT_EQ(properties->Precision(), 15);
  properties->SetPrecision(9);
  EXPECT_EQ(properties->Precision(), 9);

  auto copy = MakeOwned<TcxCalcEditProperties>(nullptr);
  copy->Assign(properties.get());
  EXPECT_TRUE(copy->AssignedValues()->Precision());
  EXPECT_EQ(copy->Precision(), 9);
  // An unassigned source clears the flag rather than copying a stale number.
  properties->AssignedValues()->RestoreDefaults();
  EXPECT_EQ(properties->Precision(), 6);
  copy->Assign(properties.get());
  EXPECT_FALSE(copy->AssignedValues()->Precision());
  EXPECT_EQ(copy->Precision(), 6) << "the copy follows the same data";
  properties->AssignDefaultValuesProviderQuietly(nullptr);
}

TEST(cxCalcEditProperties, DisplayTextsInGeneralScientificAndGroupedForms) {
  struct TCase {
    double Value;
    bool Scientific;
    bool Thousands;
    int Precision;  // 0: unassigned
    const char* Text;
  } cases[] = {
      {2.5, false, false, 0, "2.5"},
      {0.1 + 0.2, false, false, 0, "0.3"},
      {1e20, false, false, 0, "1E20"},
      {1500, true, false, 0, "1.5E+3"},
      {-0.00025, true, false, 0, "-2.5E-4"},
      {3, true, false, 1, "3E+0"},
      {1234567, false, true, 0, "1,234,567"},
      {-1234567.5, false, true, 0, "-1,234,567.5"},
      {1234567, true, true, 0, "1.234567E+6"},
      {2.0 / 3, false, false, 4, "0.6667"},
  };
  for (const TCase& c : cases) {
    auto properties = MakeOwned<TcxCalcEditProperties>(nullptr);
    properties->SetScientificFormat(c.Scientific);
    properties->SetUseThousandSeparator(c.Thousands);
    if (c.Precision) properties->SetPrecision(c.Precision);
    Variant display;
    properties->PrepareDisplayValue(Variant(c.Value), display, true);
    EXPECT_EQ(display.AsString(), CalcEdLocal(c.Text)) << c.Text;
  }
  // Unfocused, an assigned display format; empty values show nothing.
  auto properties = MakeOwned<TcxCalcEditProperties>(nullptr);
  properties->SetDisplayFormat(L"0.00");
  Variant display;
  properties->PrepareDisplayValue(Variant(1500.0), display, false);
  EXPECT_EQ(display.AsString(), CalcEdLocal("1500.00"));
  properties->PrepareDisplayValue(Variant(1500.0), display, true);
  EXPECT_EQ(display.AsString(), L"1500");
  for (const Variant& empty : {Null(), Variant(String())}) {
    properties->PrepareDisplayValue(empty, display, false);
    EXPECT_EQ(display.AsString(), L"");
  }
}

TEST(cxCalcEditProperties, NumberCheckKeepsToTheRangeOfADouble) {
  struct TCase {
    const char* Text;
    bool Ok;
    double Value;
  } cases[] = {
      {"0", true, 0},          {"-12.5", true, -12.5},     {"1,234,567.5", true, 1234567.5},
      {"1.7e308", true, 1.7e308}, {"1.8e308", false, 0},   {"5e-324", true, 5e-324},
      {"1e-400", false, 0},    {"abc", false, 0},          {"1.5e", false, 0},
      {"", false, 0},
  };
  for (const TCase& c : cases) {
    double value = -1;
    EXPECT_EQ(TcxCustomCalcEditProperties::TryTextToFloat(CalcEdLocal(c.Text), value), c.Ok) << c.Text;
    EXPECT_EQ(value, c.Value) << c.Text;
  }
}

TEST(cxCalcEdit, EditValuesFromTextAndValue) {
  cxtest::TActiveForm active;
  auto* edit = Make<TcxCalcEdit>(active.Form.get());
  edit->SetParent(active.Form.get());
  edit->Properties()->SetUseThousandSeparator(true);
  struct TCase {
    const char* Text;
    bool Null;
    double Value;
  } cases[] = {{" 1,234,567 ", false, 1234567}, {"", true, 0}, {"abc", true, 0}, {"1e400", true, 0}, {"-0.5", false, -0.5},
                 {"2.5E0000002", false, 250}};
  for (const TCase& c : cases) {
    Variant value;
    edit->PrepareEditValue(Variant(CalcEdLocal(c.Text)), value, true);
    EXPECT_EQ(VarIsNull(value), c.Null) << c.Text;
    if (!c.Null) {
      EXPECT_EQ(value.AsDouble(), c.Value) << c.Text;
    }
  }
  EXPECT_EQ(edit->Value(), 0.0) << "a new editor holds 0";
  edit->SetEditValue(Null());
  EXPECT_EQ(edit->Value(), 0.0);
  edit->SetValue(1234567);
  EXPECT_EQ(edit->Value(), 1234567.0);
  EXPECT_EQ(edit->Text(), CalcEdLocal("1,234,567")) << "unfocused, grouped";
}

// ---- typing

TEST(cxCalcEditTyping, OnlyCharactersThatKeepANumberAreTaken) {
  cxtest::TEditTyping t;
  auto* edit = Make<TcxCalcEdit>(t.Active.Form.get());
  edit->SetParent(t.Active.Form.get());
  edit->SetBounds(10, 10, 150, 24);
  edit->Properties()->SetBeepOnError(false);
  t.FocusInner(edit);
  edit->SelectAll();
  t.Press(VK_DELETE);
  t.Type(L"-");
  EXPECT_EQ(t.InnerText(), L"-") << "a minus into an empty text";
  t.Type(L"x1e.5");
  EXPECT_EQ(t.InnerText(), CalcEdLocal("-1.5")) << "letters and a dangling exponent are refused";
  t.Type(L",");
  EXPECT_EQ(t.InnerText(), CalcEdLocal("-1.5")) << "a second separator is refused";
  edit->SelectAll();
  t.Type(L"2,5");
  EXPECT_EQ(t.InnerText(), CalcEdLocal("2.5")) << "a comma is the decimal separator";
  EXPECT_TRUE(edit->ValidateEdit(false));
  EXPECT_EQ(edit->Value(), 2.5);
}

// ---- the popup calculator

TEST(cxCalcEditPopup, ArithmeticThroughThePopupGivesExactDecimalResults) {
  struct TCase {
    const char* Start;
    const char* Keys;
    const char* Text;
  } cases[] = {
      {"12", "+3=", "15"},
      {"12", "7", "7"},                      // a digit typed first replaces the number
      {"10", "/4=", "2.5"},
      {"0.1", "+0.2=", "0.3"},
      {"1", "/3=", "0.333333333333333"},
      {"2", "+3==", "5"},                    // = does not repeat the operation
      {"200", "+10%", "220"},
      {"50", "*10%", "5"},
      {"1", "/0=", "Error"},
      {"12", "^M!C1^P^R+1=", "14"},          // MS 12, C, 1 M+ (13), MR, + 1 =
  };
  for (const TCase& c : cases) {
    TCalcEdPopup t(CalcEdLocal(c.Start));
    ASSERT_TRUE(t.Open()) << c.Keys;
    t.Keys(c.Keys);
    EXPECT_EQ(t.Edit->Text(), CalcEdLocal(c.Text)) << c.Start << " " << c.Keys;
    EXPECT_TRUE(t.Edit->ModifiedAfterEnter()) << c.Keys;
  }
}

// The calculator computes with the precision the editor shows: a precision
// of 0 shows 15 digits, and the calculator's results keep them rather than
// being cut to two (1234 + 1 gave 1.2E3 and the value became 1200).
TEST(cxCalcEditPopup, TheCalculatorKeepsTheDigitsTheEditorShows) {
  struct TCase {
    int Precision;
    const char* Start;
    const char* Keys;
    const char* Text;
  } cases[] = {
      {0, "1234", "+1=", "1235"},
      {0, "1", "/3=", "0.333333333333333"},
      {0, "0", "123456", "123456"},
      {4, "1", "/3=", "0.3333"},
  };
  for (const TCase& c : cases) {
    TCalcEdPopup t(CalcEdLocal(c.Start));
    t.Edit->Properties()->SetPrecision(c.Precision);
    ASSERT_TRUE(t.Open()) << c.Keys;
    t.Keys(c.Keys);
    EXPECT_EQ(t.Edit->Text(), CalcEdLocal(c.Text)) << c.Precision << " " << c.Keys;
  }
}

TEST(cxCalcEditPopup, KeysThatCloseThePopupAndTheirReasons) {
  struct TCase {
    WORD Key;
    std::vector<WORD> Modifiers;
    TcxEditCloseUpReason Reason;
  } cases[] = {
      {VK_RETURN, {}, crEnter}, {VK_ESCAPE, {}, crCancel}, {VK_DOWN, {VK_MENU}, crClose},
      {VK_UP, {VK_MENU}, crClose}, {VK_F4, {}, crClose},
  };
  for (const TCase& c : cases) {
    TCalcEdPopup t(L"4");
    ASSERT_TRUE(t.Open());
    t.Keys("+5");
    t.Press(c.Key, c.Modifiers);
    ASSERT_TRUE(PumpUntil([&] { return !t.Edit->DroppedDown(); })) << c.Key;
    EXPECT_EQ(t.Edit->CloseUpReason(), c.Reason) << c.Key;
  }
  // Enter has carried out = before the popup closes.
  TCalcEdPopup t(L"4");
  ASSERT_TRUE(t.Open());
  t.Keys("+5");
  t.Press(VK_RETURN);
  EXPECT_EQ(t.Edit->Text(), L"9");
}

TEST(cxCalcEditPopup, QuickCloseLetsEqualsCloseThePopup) {
  for (bool quick : {false, true}) {
    TCalcEdPopup t(L"4");
    t.Edit->Properties()->SetQuickClose(quick);
    ASSERT_TRUE(t.Open());
    t.Keys("+5=");
    EXPECT_EQ(t.Edit->Text(), L"9");
    PumpQueuedMessages();
    EXPECT_EQ(t.Edit->DroppedDown(), !quick);
    if (quick) {
      EXPECT_EQ(t.Edit->CloseUpReason(), crEnter);
    }
  }
}

namespace {

// The pointer goes back where it was: left over a control, it would leave
// the next test's control hot.
struct TCalcEdCursorKept {
  POINT At{};
  TCalcEdCursorKept() { GetCursorPos(&At); }
  ~TCalcEdCursorKept() { SetCursorPos(At.x, At.y); }
};

}  // namespace

// The popup is laid out afresh at every opening: a number kept in memory
// during one opening is gone at the next.
// A change handler that frees the editor as the calculator writes its text
// (a digit, the = of Enter or of QuickClose, a clicked button): the
// calculator the editor owned goes with it and runs nothing more, and typing
// into the next editor still works.
TEST(cxCalcEditPopup, AChangeHandlerThatFreesTheEditorEndsTheCalculatorsInput) {
  TCalcEdCursorKept cursor;
  enum TInput { Digit, Enter, QuickEquals, Click };
  const std::pair<const char*, TInput> cases[] = {
      {"a digit", Digit}, {"Enter", Enter}, {"= with QuickClose", QuickEquals}, {"a clicked button", Click}};
  for (const auto& [name, input] : cases) {
    SCOPED_TRACE(name);
    TCalcEdPopup t(L"12");
    auto* next = Make<TcxTextEdit>(t.Active.Form.get());
    next->SetParent(t.Active.Form.get());
    next->SetBounds(10, 200, 150, 24);
    t.Edit->Properties()->SetQuickClose(input == QuickEquals);
    ASSERT_TRUE(t.Open());
    if (input == Enter || input == QuickEquals) t.Keys("+1");
    cxtest::TEditFreer freer;
    cxtest::BindFreeingHandler(t.Edit, cxtest::TFreeingEvent::Change, freer);
    TcxObjectLinkScope alive(t.Edit);
    TcxCustomCalculator* calc = t.Edit->Calculator();
    switch (input) {
      case Digit: cxtest::SendInputs(UnicodeTextInputs(L"7")); break;
      case Enter: cxtest::SendInputs(cxtest::KeyTapInputs({VK_RETURN})); break;
      case QuickEquals: cxtest::SendInputs(UnicodeTextInputs(L"=")); break;
      case Click: {
        const TRect r = calc->Buttons()[cbNum5].BtnRect;
        cxtest::ClickAt(calc->ClientToScreen(TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}));
        break;
      }
    }
    cxtest::ExpectFreedAndTypingGoesOn(t, alive, freer, next);
  }
}

TEST(cxCalcEditPopup, EachOpeningStartsWithAnEmptyMemory) {
  TCalcEdPopup t(L"12");
  ASSERT_TRUE(t.Open());
  t.Keys("^M");
  EXPECT_EQ(t.Edit->Calculator()->Memory(), 12.0L);
  EXPECT_FALSE(t.Edit->Calculator()->Buttons()[cbMR].Grayed);
  t.Press(VK_F4);
  ASSERT_TRUE(PumpUntil([&] { return !t.Edit->DroppedDown(); }));
  t.Edit->SetEditValue(Variant(5));
  ASSERT_TRUE(t.Open());
  EXPECT_EQ(t.Edit->Calculator()->Memory(), 0.0L);
  EXPECT_TRUE(t.Edit->Calculator()->Buttons()[cbMR].Grayed);
  t.Keys("^R+1=");
  EXPECT_EQ(t.Edit->Text(), L"1") << "MR recalls 0, not the 12 of the first opening";
}

TEST(cxCalcEditPopup, AnErrorLeftByTheCalculatorBecomesZeroOnClosing) {
  TCalcEdPopup t(L"1");
  ASSERT_TRUE(t.Open());
  t.Keys("/0=");
  EXPECT_EQ(t.Edit->Text(), cxLookUpResourceString(&scxSCalcError));
  t.Press(VK_F4);
  ASSERT_TRUE(PumpUntil([&] { return !t.Edit->DroppedDown(); }));
  EXPECT_EQ(t.Edit->Text(), L"0");
  EXPECT_EQ(t.Edit->Value(), 0.0);
  EXPECT_EQ(t.Edit->SelLength(), 1) << "AutoSelect selects the text";
}

// A minus sign alone, which the editor takes as the start of a negative
// number, is no number the calculator can work with: "=" shows its error
// instead of letting a conversion error out to the user, and closing makes
// the value 0 as after any error.
TEST(cxCalcEditPopup, AMinusSignAloneInTheEditorCalculatesAsAnError) {
  TEscapedExceptions escaped;
  TCalcEdPopup t(L"");
  t.Type(L"-");
  ASSERT_EQ(t.InnerText(), L"-");
  ASSERT_TRUE(t.Open());
  t.Keys("=");
  EXPECT_EQ(t.Edit->Text(), cxLookUpResourceString(&scxSCalcError));
  t.Press(VK_F4);
  ASSERT_TRUE(PumpUntil([&] { return !t.Edit->DroppedDown(); }));
  EXPECT_EQ(t.Edit->Text(), L"0");
  EXPECT_TRUE(escaped.Messages.empty()) << escaped.Messages.front();
}

// The 0 that replaces the error on closing is a change of the editor's text
// and value, whose handler may free the editor: the closing ends there.
TEST(cxCalcEditPopup, AHandlerThatFreesTheEditorAsTheErrorBecomesZeroEndsTheClosing) {
  for (cxtest::TFreeingEvent event : {cxtest::TFreeingEvent::Change, cxtest::TFreeingEvent::EditValueChanged}) {
    SCOPED_TRACE(event == cxtest::TFreeingEvent::Change ? "OnChange" : "OnEditValueChanged");
    THeapGuard heap;
    TCalcEdPopup t(L"1");
    auto* next = Make<TcxTextEdit>(t.Active.Form.get());
    next->SetParent(t.Active.Form.get());
    next->SetBounds(10, 200, 150, 24);
    ASSERT_TRUE(t.Open());
    t.Keys("/0=");
    ASSERT_EQ(t.Edit->Text(), cxLookUpResourceString(&scxSCalcError));
    cxtest::TEditFreer freer;
    cxtest::BindFreeingHandler(t.Edit, event, freer);
    TcxObjectLinkScope alive(t.Edit);
    cxtest::SendInputs(cxtest::KeyTapInputs({VK_F4}));
    cxtest::ExpectFreedAndTypingGoesOn(t, alive, freer, next);
  }
}

// The calculator reaches past a double; the editor keeps no infinity.
TEST(cxCalcEditPopup, AResultBeyondADoubleLeavesNoValue) {
  TCalcEdPopup t(L"1E300");
  ASSERT_TRUE(t.Open());
  t.Keys("*100000000000000=");
  EXPECT_EQ(t.Edit->Text(), L"1E314");
  t.Press(VK_F4);
  ASSERT_TRUE(PumpUntil([&] { return !t.Edit->DroppedDown(); }));
  EXPECT_TRUE(t.Edit->ValidateEdit(false));
  EXPECT_TRUE(VarIsNull(t.Edit->EditValue()));
}

// A value set from code (or read from damaged data) that is no finite number:
// the editor shows it, focused and not, and its calculator opens and closes
// on it, without an error from any of the messages that show it.
TEST(cxCalcEdit, ANumberThatIsNotFiniteIsShownWithoutAnError) {
  TEscapedExceptions escapes;
  const double values[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity()};
  for (double v : values) {
    SCOPED_TRACE(v);
    escapes.Messages.clear();
    TCalcEdPopup t(L"1");
    auto* next = Make<TcxTextEdit>(t.Active.Form.get());
    next->SetParent(t.Active.Form.get());
    next->SetBounds(10, 200, 150, 24);
    EXPECT_NO_THROW(t.Edit->SetEditValue(Variant(v)));
    PumpQueuedMessages();
    const String focusedText = t.Edit->Text();
    EXPECT_FALSE(focusedText.empty());
    // Closed without a change, then with the calculator's own value, then
    // with a sum worked on it.
    for (const char* keys : {"", "=", "+1="}) {
      ASSERT_TRUE(t.Open());
      if (*keys) t.Keys(keys);
      t.Press(*keys ? VK_RETURN : VK_ESCAPE);
      ASSERT_TRUE(PumpUntil([&] { return !t.Edit->DroppedDown(); }));
    }
    next->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return !t.Edit->Focused(); }));
    EXPECT_FALSE(t.Edit->Text().empty());
    RedrawWindow(t.Active.Form->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpQueuedMessages();
    EXPECT_EQ(escapes.Messages, std::vector<std::string>{});
  }
}

TEST(cxCalcEditPopup, ShiftInsertPastesAndCtrlInsertCopies) {
  TCalcEdPopup t(L"12");
  ASSERT_TRUE(t.Open());
  Clipboard()->SetAsText(CalcEdLocal("2.5"));
  t.Press(VK_INSERT, {VK_SHIFT});
  EXPECT_EQ(t.Edit->Text(), CalcEdLocal("2.5"));
  t.Keys("*4=");
  t.Press(VK_INSERT, {VK_CONTROL});
  EXPECT_EQ(Clipboard()->AsText(), L"10");
  EXPECT_TRUE(t.Edit->DroppedDown());
}

TEST(cxCalcEditPopup, ReadOnlyEditorDoesNotOpen) {
  TCalcEdPopup t(L"1");
  t.Edit->Properties()->SetReadOnly(true);
  t.Edit->SetDroppedDown(true);
  PumpQueuedMessages();
  EXPECT_FALSE(t.Edit->DroppedDown());
}

// ---- registration

TEST(cxCalcEditModule, RegisteredWithItsFilterHelper) {
  EXPECT_EQ(cxEditPropertiesRegistry()->FindByDescription(L"CalcEdit"), TcxCalcEditProperties::StaticClass());
  TcxCustomFilterEditHelperClass helper = cxFilterEditsControllerInstance()->FindHelper(TcxCalcEditProperties::StaticClass());
  ASSERT_EQ(helper, TcxFilterCalcEditHelper::Instance());
  auto properties = MakeOwned<TcxCalcEditProperties>(nullptr);
  const TcxFilterControlOperators basic{fcoEqual,   fcoNotEqual,     fcoLess,   fcoLessEqual,
                                        fcoGreater, fcoGreaterEqual, fcoBlanks, fcoNonBlanks};
  TcxFilterControlOperators extended = basic;
  for (TcxFilterControlOperator op : {fcoBetween, fcoNotBetween, fcoInList, fcoNotInList}) extended.Include(op);
  EXPECT_EQ(helper->GetSupportedFilterOperators(properties.get(), nullptr, false), basic);
  EXPECT_EQ(helper->GetSupportedFilterOperators(properties.get(), nullptr, true), extended);
  auto filterProperties = MakeOwned<TcxCalcEditProperties>(nullptr);
  helper->InitializeProperties(filterProperties.get(), properties.get(), true);
  EXPECT_TRUE(filterProperties->QuickClose());
}

// A form saved with popup handlers must read them back.
TEST(cxCalcEditModule, PopupEventsAreStreamed) {
  for (const Char* name : {L"OnCloseUp", L"OnInitPopup", L"OnPopup", L"OnChange", L"OnValidate"})
    EXPECT_NE(TcxCalcEditProperties::StaticClass()->FindProperty(name), nullptr) << Utf8(name);
}


// A paste into the open calculator puts the number into the editor at once,
// whose change handler may free the editor with its calculator: the paste
// ends there, and the next editor takes input.
TEST(cxCalcEditPopup, AChangeHandlerMayFreeTheEditorOnAPaste) {
  TCalcEdCursorKept cursor;
  const std::pair<const char*, WORD> chords[] = {{"Ctrl+V", 'V'}, {"Shift+Insert", VK_INSERT}};
  for (const auto& [name, key] : chords) {
    SCOPED_TRACE(name);
    TNamedCase named(std::string("a paste by ") + name + " into the calculator of a freed editor");
    THeapGuard heap;
    Clipboard()->SetAsText(L"3");
    TCalcEdPopup t(L"12");
    auto* next = Make<TcxTextEdit>(t.Active.Form.get());
    next->SetParent(t.Active.Form.get());
    next->SetBounds(10, 200, 150, 24);
    ASSERT_TRUE(t.Open());
    cxtest::TEditFreer freer;
    cxtest::BindFreeingHandler(t.Edit, cxtest::TFreeingEvent::Change, freer);
    TcxObjectLinkScope alive(t.Edit);
    const WORD modifier = key == 'V' ? VK_CONTROL : VK_SHIFT;
    cxtest::SendInputs({cxtest::KeyInput(modifier, false), cxtest::KeyInput(key, false), cxtest::KeyInput(key, true),
                        cxtest::KeyInput(modifier, true)});
    cxtest::ExpectFreedAndTypingGoesOn(t, alive, freer, next);
  }
}
