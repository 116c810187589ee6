#include "editors/family/cxTimeEdit.h"

#include "editors/core/cxFormats.h"
#include "platform/core/Filer.h"
#include "platform/core/ObjectText.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"
#include "platform/gui/Forms.h"
#include "tests/editors/core/cxEditTypingSupport.h"
#include "tests/foundation/cxContainerTestSupport.h"
#include "tests/support/MouseInput.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestObjects.h"
#include "tests/support/TestText.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// A time editor on an active form, its inner edit focused.
struct TTimeEdOnForm {
  cxtest::TActiveForm Active;
  TcxTimeEdit* Edit;
  TTimeEdOnForm() {
    Edit = Make<TcxTimeEdit>(Active.Form.get());
    Edit->SetParent(Active.Form.get());
    Edit->SetBounds(20, 20, 160, 24);
    Edit->Handle();
    PumpQueuedMessages();
    Inner()->SetFocus();
    EXPECT_TRUE(PumpUntil([this] { return GetFocus() == Inner()->Handle(); }));
  }
  TWinControl* Inner() const { return Edit->InnerEdit()->GetControl(); }
  String InnerText() const { return Inner()->Text(); }
};

}  // namespace

namespace {
// One notch of the wheel from the mouse, the pointer over the control.
bool TimeWheel(TControl* AOver, int ADelta) {
  const TPoint at = AOver->ClientToScreen(TPoint(5, 5));
  return SendMouseInput({{at.X, at.Y, 0}, {at.X, at.Y, MOUSEEVENTF_WHEEL, ADelta}});
}
}  // namespace

TEST(cxTimeEdit, StepsChangeThePartUnderTheCaret) {
  struct Case {
    const char* Name;
    bool Use24Hour;
    bool Circular;
    double Time;  // days
    int Caret;
    TcxSpinEditButton Button;
    bool Changed;
    const wchar_t* Text;
    int SelStart;
    double Increment = 1;
  };
  const Case cases[] = {
      {"minute up", true, false, 0, 4, sebForward, true, L"00:01:00", 4},
      {"hour up", true, false, 0, 0, sebForward, true, L"01:00:00", 1},
      {"last second of the day stops", true, false, 86399.0 / 86400, 7, sebForward, false, L"23:59:59", 7},
      {"last second of the day wraps", true, true, 86399.0 / 86400, 7, sebForward, true, L"00:00:00", 7},
      {"hour wraps past midnight", true, true, 23.5 / 24, 0, sebForward, true, L"00:30:00", 1},
      {"first second stepped back stops", true, false, 0, 7, sebBackward, false, L"00:00:00", 7},
      {"a step of two days and more wraps as often as it holds a day", true, true, 0, 0, sebForward, true,
       L"01:00:00", 1, 49},
      {"and backward", true, true, 0, 0, sebBackward, true, L"23:00:00", 1, 49},
      // 1e305 hours are more seconds than a number holds: no step, not midnight.
      {"a step of more seconds than a number holds does nothing", true, true, 0.5, 0, sebForward, false,
       L"12:00:00", 1, 1e305},
      {"and backward", true, true, 0.5, 0, sebBackward, false, L"12:00:00", 1, 1e305},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TTimeEdOnForm t;
    t.Edit->Properties()->SetUse24HourFormat(c.Use24Hour);
    t.Edit->Properties()->SetCircular(c.Circular);
    t.Edit->Properties()->SetIncrement(c.Increment);
    t.Edit->SetTime(c.Time);
    t.Edit->SetSelection(c.Caret, 0);
    EXPECT_EQ(t.Edit->Increment(c.Button), c.Changed);
    EXPECT_EQ(t.InnerText(), c.Text);
    EXPECT_EQ(t.Edit->SelStart(), c.SelStart);
  }
}

TEST(cxTimeEdit, SuffixTogglesWithinTheDay) {
  TTimeEdOnForm t;
  t.Edit->Properties()->SetUse24HourFormat(false);
  t.Edit->SetTime(11.5 / 24);
  const String am = FormatSettings().TimeAMString, pm = FormatSettings().TimePMString;
  EXPECT_EQ(t.InnerText(), L"11:30:00 " + am);
  t.Edit->SetSelection(10, 0);
  EXPECT_TRUE(t.Edit->Increment(sebForward));
  EXPECT_EQ(t.InnerText(), L"11:30:00 " + pm);
  EXPECT_EQ(t.Edit->SelStart(), 9);
  EXPECT_EQ(t.Edit->SelLength(), int(pm.size()));
  EXPECT_TRUE(t.Edit->Increment(sebForward));
  EXPECT_EQ(t.InnerText(), L"11:30:00 " + am);
}

TEST(cxTimeEdit, EditingTheTimeKeepsTheDate) {
  struct Case {
    const char* Name;
    double EditValue;
    double Expected;
  };
  // 2020-05-01 is day 43952; a negative date subtracts its time.
  const Case cases[] = {
      {"positive date", 43952 + 10.0 / 24, 43952 + 11.0 / 24},
      {"negative date", -3 - 10.0 / 24, -3 - 11.0 / 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TTimeEdOnForm t;
    t.Edit->SetEditValue(VarFromDateTime(c.EditValue));
    EXPECT_EQ(t.InnerText(), L"10:00:00");
    t.Edit->SetSelection(0, 0);
    t.Edit->Increment(sebForward);
    Variant v;
    t.Edit->PrepareEditValue(Variant(t.InnerText()), v, true);
    EXPECT_NEAR(v.AsDouble(), c.Expected, 1e-9);
  }
}

// A value that is no number of days (a damaged stored or bound value) has no
// date to keep: a time typed over it is that time of day, not "NAN", nor a
// "date" no calendar reaches, whose text cannot even be made.
TEST(cxTimeEdit, ANonFiniteValueLeavesNoDateToKeep) {
  for (double v : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                   -std::numeric_limits<double>::infinity(), 1e300, -1e300}) {
    SCOPED_TRACE(testing::Message() << v);
    TTimeEdOnForm t;
    t.Edit->SetEditValue(Variant(v));
    Variant typed;
    t.Edit->PrepareEditValue(Variant(String(L"10:00:00")), typed, true);
    EXPECT_NEAR(typed.AsDouble(), 10.0 / 24, 1e-9);
  }
}

TEST(cxTimeEdit, TypedDigitsKeepEachItemInItsRange) {
  struct Case {
    const char* Name;
    bool Use24Hour;
    double Time;  // days
    int Pos;      // 1-based
    Char Symbol;
    bool Allowed;
    const wchar_t* Head;  // the first 8 characters afterwards
    Char SymbolAfter;
  };
  const Case cases[] = {
      {"12-hour, 3 at the first hour digit", false, 11.0 / 24, 1, L'3', true, L"03:00:00", 0},
      {"12-hour, 5 behind 1", false, 11.0 / 24, 2, L'5', true, L"01:00:00", L'5'},
      {"24-hour, 0 behind minute 6x", true, 0, 5, L'0', true, L"00:00:00", L'0'},
      {"24-hour, 3 at first hour digit of 21", true, 21.0 / 24, 1, L'3', true, L"03:00:00", 0},
      {"24-hour, 0 at first hour digit of 21 is in range", true, 21.0 / 24, 1, L'0', true, L"21:00:00", L'0'},
      {"24-hour, 0 at first minute digit of 59", true, 59.0 / 24 / 60, 4, L'6', true, L"00:06:00", 0},
      {"24-hour, 1 at first minute digit", true, 0, 4, L'1', true, L"00:00:00", L'1'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TTimeEdOnForm t;
    t.Edit->Properties()->SetUse24HourFormat(c.Use24Hour);
    t.Edit->SetTime(c.Time);
    Char symbol = c.Symbol;
    EXPECT_EQ(t.Edit->IsSymbolAllowedAt(symbol, c.Pos), c.Allowed);
    EXPECT_EQ(t.InnerText().substr(0, 8), c.Head);
    EXPECT_EQ(symbol, c.SymbolAfter);
  }
  // 60 is no minute: a 0 behind a 6 is refused.
  TTimeEdOnForm t;
  t.Edit->SetTime(1.0 / 24 / 60 * 0);
  t.Edit->PutInnerText(L"00:60:00");
  Char zero = L'0';
  EXPECT_FALSE(t.Edit->IsSymbolAllowedAt(zero, 5));
}

// The window text goes through the time parser; a caption is no time.
TEST(cxTimeEdit, WindowTextIsReadAsATime) {
  TTimeEdOnForm t;
  EXPECT_FALSE(t.Edit->ControlStyle().Contains(csSetCaption));
  SendMessageW(t.Edit->Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"13:45:10"));
  EXPECT_EQ(t.InnerText(), L"13:45:10");
  EXPECT_NEAR(double(t.Edit->Time()), (13 * 3600 + 45 * 60 + 10) / 86400.0, 1e-9);
  SendMessageW(t.Edit->Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"no time"));
  EXPECT_EQ(t.InnerText(), L"13:45:10");  // refused: the time stays
}

// In 12-hour mode an empty display value stays empty: the mask does not
// fill the designator's place.
TEST(cxTimeEdit, EmptyDisplayValueIn12HourModeStaysEmpty) {
  TTimeEdOnForm t;
  t.Edit->Properties()->SetUse24HourFormat(false);
  t.Edit->SetTime(10.0 / 24);
  ASSERT_NE(t.InnerText(), L"");
  t.Edit->ApplyDisplayValue(Variant(String()));
  EXPECT_EQ(t.InnerText(), L"");
}

// A changed format shows at once on an unfocused editor; a focused one keeps
// the caret at the end of the reshaped text.
TEST(cxTimeEdit, ChangedFormatShowsAtOnce) {
  TTimeEdOnForm t;
  t.Edit->SetTime((9 * 3600 + 5 * 60) / 86400.0);
  t.Edit->SetSelection(0, 0);
  t.Edit->Properties()->SetTimeFormat(tfHourMin);
  EXPECT_EQ(t.InnerText(), L"09:05");
  EXPECT_EQ(t.Edit->SelStart(), 5);
  EXPECT_EQ(t.Edit->SelLength(), 0);

  auto* other = Make<TcxTimeEdit>(t.Active.Form.get());
  other->SetParent(t.Active.Form.get());
  other->SetBounds(20, 60, 160, 24);
  other->SetTime((9 * 3600 + 5 * 60) / 86400.0);
  PumpQueuedMessages();
  ASSERT_FALSE(other->Focused());
  other->Properties()->SetTimeFormat(tfHour);
  EXPECT_EQ(other->InnerEdit()->GetControl()->Text(), L"09");
}

// A format switched while the user is typing (a toolbar toggle, which takes
// no focus) shows the typed time in the new format: the afternoon stays the
// afternoon, and nothing reads the old text with the new format's rules.
TEST(cxTimeEdit, TypedTimeKeepsItsValueWhenTheFormatChangesWhileFocused) {
  const String pm = FormatSettings().TimePMString;
  struct TSwitch {
    const char* Name;
    bool Use24Hour;
    TcxTimeEditTimeFormat Format;
    String Text;
    int Seconds;
  };
  const TSwitch switches[] = {
      {"to 12-hour", false, tfHourMinSec, L"11:30:56 " + pm, 23 * 3600 + 30 * 60 + 56},
      {"back to 24-hour", true, tfHourMinSec, L"23:30:56", 23 * 3600 + 30 * 60 + 56},
      {"hours and minutes, 12-hour", false, tfHourMin, L"11:30 " + pm, 23 * 3600 + 30 * 60},
      {"hours only, 24-hour", true, tfHour, L"23", 23 * 3600},
  };
  cxtest::TEditTyping t;
  auto* edit = Make<TcxTimeEdit>(t.Active.Form.get());
  edit->SetParent(t.Active.Form.get());
  edit->SetBounds(20, 20, 160, 24);
  t.FocusInner(edit);
  edit->SetSelection(0, 0);
  t.Type(L"233056");
  ASSERT_EQ(t.InnerText(), L"23:30:56");
  for (const TSwitch& s : switches) {
    SCOPED_TRACE(s.Name);
    edit->Properties()->SetUse24HourFormat(s.Use24Hour);
    edit->Properties()->SetTimeFormat(s.Format);
    EXPECT_EQ(t.InnerText(), s.Text);
    EXPECT_EQ(edit->Value().AsInt64(), s.Seconds);
    EXPECT_NEAR(double(edit->Time()), s.Seconds / 86400.0, 1e-9);
    EXPECT_TRUE(edit->ModifiedAfterEnter());
  }
}

// A stored time editor keeps its format and its whole edit value; the time
// is not stored apart from it.
TEST(cxTimeEdit, StoredFormKeepsFormatAndEditValue) {
  auto form = MakeOwned<TForm>(nullptr, 0);
  auto* edit = Make<TcxTimeEdit>(form.get());
  edit->SetName(L"Start");
  edit->SetParent(form.get());
  edit->Properties()->SetTimeFormat(tfHourMin);
  edit->Properties()->SetUse24HourFormat(false);
  edit->Properties()->SetCircular(true);
  const double value = 43952 + 10.5 / 24;
  edit->SetEditValue(VarFromDateTime(value));
  Owned<TMemoryStream> binary(Make<TMemoryStream>()), text(Make<TMemoryStream>());
  WriteComponentToStream(binary.get(), form.get());
  binary->SetPosition(0);
  ObjectBinaryToText(binary.get(), text.get());
  const std::string stored(static_cast<const char*>(text->Memory()), static_cast<size_t>(text->Size()));
  EXPECT_EQ(stored.find(" Time ="), std::string::npos) << stored;
  EXPECT_EQ(stored.find("MaxValue"), std::string::npos) << stored;
  binary->SetPosition(0);
  auto other = MakeOwned<TForm>(nullptr, 0);
  ReadComponentFromStream(binary.get(), other.get());
  auto* read = dynamic_cast<TcxTimeEdit*>(other->FindComponent(L"Start"));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Properties()->TimeFormat(), tfHourMin) << stored;
  EXPECT_FALSE(read->Properties()->Use24HourFormat()) << stored;
  EXPECT_TRUE(read->Properties()->Circular()) << stored;
  EXPECT_NEAR(read->EditValue().AsDouble(), value, 1e-9) << stored;
}

// An edit value that is no time is not shown as the current time.
TEST(cxTimeEdit, ValueThatIsNoTimeIsNotShownAsOne) {
  auto properties = MakeOwned<TcxTimeEditProperties>(nullptr);
  Variant display;
  properties->PrepareDisplayValue(Variant(String(L"not a time")), display, false);
  EXPECT_EQ(display.AsString(), L"not a time");
  properties->PrepareDisplayValue(Variant(1e300), display, false);
  EXPECT_EQ(display.AsString(), L"");
  properties->PrepareDisplayValue(VarFromDateTime(0.75), display, false);
  EXPECT_EQ(display.AsString(), L"18:00:00");
}

// Keys and the wheel reach the items: digits keep each item in its range,
// Up and the wheel step the item under the caret.
TEST(cxTimeEdit, KeyboardAndWheelEditTheItemUnderTheCaret) {
  struct TTyped : cxtest::TEditTyping {
    TcxTimeEdit* Edit;
    TTyped() {
      Edit = Make<TcxTimeEdit>(Active.Form.get());
      Edit->SetParent(Active.Form.get());
      Edit->SetBounds(20, 20, 160, 24);
      FocusInner(Edit);
    }
  } t;
  t.Edit->SetSelection(0, 0);
  t.Type(L"15");
  EXPECT_EQ(t.InnerText(), L"15:00:00");
  t.Press(VK_UP);  // the caret stands before the minutes now
  EXPECT_EQ(t.InnerText(), L"15:01:00");
  EXPECT_EQ(t.Edit->SelStart(), 4);
  t.Edit->SetSelection(0, 0);
  t.Type(L"3");  // 35 is no hour: a 0 goes in front
  EXPECT_EQ(t.InnerText(), L"03:01:00");
  t.Edit->SetSelection(0, 0);
  ASSERT_TRUE(TimeWheel(t.Inner(), WHEEL_DELTA));
  EXPECT_EQ(t.InnerText(), L"04:01:00");
  t.Press(VK_DOWN);
  t.Press(VK_DOWN);
  EXPECT_EQ(t.InnerText(), L"02:01:00");
}

// The designator has no blank: Delete and Backspace over it leave it as it
// is, so that a morning time does not read as the evening once the text is
// taken. The digits blank as 0.
TEST(cxTimeEdit, DeletingLeavesTheDesignatorAndBlanksDigitsAsZero) {
  struct TTyped : cxtest::TEditTyping {
    TcxTimeEdit* Edit;
    TcxTextEdit* Next;
    TTyped() {
      Edit = Make<TcxTimeEdit>(Active.Form.get());
      Edit->SetParent(Active.Form.get());
      Edit->SetBounds(20, 20, 160, 24);
      Edit->Properties()->SetUse24HourFormat(false);
      Next = Make<TcxTextEdit>(Active.Form.get());
      Next->SetParent(Active.Form.get());
      Next->SetBounds(20, 60, 160, 24);
      FocusInner(Edit);
    }
  };
  const String am = FormatSettings().TimeAMString;
  struct TCase {
    const char* Name;
    int SelStart, SelLength;
    WORD Key;
    String Text;
  } cases[] = {
      {"Delete over the designator", 9, int(am.size()), VK_DELETE, L"11:30:00 " + am},
      {"Delete of its first letter", 9, 1, VK_DELETE, L"11:30:00 " + am},
      {"Backspace behind it", 9 + int(am.size()), 0, VK_BACK, L"11:30:00 " + am},
      {"Delete over everything", 0, 9 + int(am.size()), VK_DELETE, L"00:00:00 " + am},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTyped t;
    t.Edit->SetTime(11.5 / 24);
    ASSERT_EQ(t.InnerText(), L"11:30:00 " + am);
    t.Edit->SetSelection(c.SelStart, c.SelLength);
    t.Press(c.Key);
    EXPECT_EQ(t.InnerText(), c.Text);
    EXPECT_LT(double(t.Edit->Time()), 0.5) << "still the morning";
  }
}

// A locale change with another PM designator rebuilds the 12-hour masks
// before the editors' properties apply them again.
TEST(cxTimeEdit, NewDesignatorsReshapeTheTwelveHourMaskAtOnce) {
  TFormatSettings& settings = FormatSettings();
  const String am = settings.TimeAMString, pm = settings.TimePMString;
  auto properties = MakeOwned<TcxTimeEditProperties>(nullptr);
  properties->SetUse24HourFormat(false);
  struct Restore {
    TFormatSettings& Settings;
    String Am, Pm;
    ~Restore() {
      Settings.TimeAMString = Am;
      Settings.TimePMString = Pm;
      cxFormatControllerInstance()->NotifyListeners();
    }
  } restore{settings, am, pm};
  settings.TimeAMString = L"a.m.";
  settings.TimePMString = L"p.m.";
  cxFormatControllerInstance()->NotifyListeners();
  EXPECT_EQ(properties->EditMask(), L"00:00:00 cccc;1;0");
  properties->SetTimeFormat(tfHour);
  EXPECT_EQ(properties->EditMask(), L"00 cccc;1;0");
}

// A time or a number of seconds that is no number is no time of day: set from
// code it leaves the value as it was (the time raises the conversion error,
// the value is passed over as the spin editor passes over a value it cannot
// take), never an edit value that is no number.
TEST(cxTimeEdit, ATimeThatIsNoNumberLeavesTheValue) {
  for (double v : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                   -std::numeric_limits<double>::infinity()}) {
    SCOPED_TRACE(testing::Message() << v);
    TTimeEdOnForm t;
    t.Edit->SetTime(0.25);
    EXPECT_THROW(t.Edit->SetTime(v), EConvertError);
    t.Edit->SetValue(Variant(v));
    EXPECT_EQ(t.InnerText(), L"06:00:00");
    EXPECT_DOUBLE_EQ(VarAsType(t.Edit->EditValue(), varDouble).AsDouble(), 0.25);
  }
}
