#include "editors/family/cxSpinEdit.h"

#include "foundation/cxControlsTimer.h"
#include "platform/core/Filer.h"
#include "platform/core/ObjectText.h"
#include "platform/core/Streams.h"
#include "platform/gui/Forms.h"
#include "tests/editors/core/cxEditTypingSupport.h"
#include "tests/foundation/cxContainerTestSupport.h"
#include "tests/support/KeyInput.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestObjects.h"
#include "tests/support/TestText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <vector>

namespace {

// A spin editor on an active form, its inner edit focused; keys come from
// the real keyboard, the marker F13 tells when they have gone through.
struct TSpinEdOnForm : cxtest::TEditTyping {
  TcxSpinEdit* Edit;
  TSpinEdOnForm() {
    Edit = Make<TcxSpinEdit>(Active.Form.get());
    Edit->SetParent(Active.Form.get());
    Edit->SetBounds(20, 20, 160, 24);
    FocusInner(Edit);
  }
  LPARAM ButtonCentre(int AIndex) const {
    const TRect r = Edit->EditViewInfo()->ButtonsInfo[AIndex]->Bounds;
    return MAKELPARAM((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  }
};

}  // namespace

TEST(cxSpinEdit, NewEditorCountsWholeNumbersFromZeroWithoutBounds) {
  TSpinEdOnForm t;
  TcxSpinEditProperties* p = t.Edit->Properties();
  EXPECT_EQ(p->ValueType(), vtInt);
  EXPECT_EQ(p->Increment(), 1.0);
  EXPECT_EQ(p->LargeIncrement(), 10.0);
  EXPECT_FALSE(p->HasValueBounds());
  EXPECT_EQ(VarType(t.Edit->Value()), varInt64);
  EXPECT_EQ(t.Edit->Value().AsInt64(), 0);
  EXPECT_EQ(p->Buttons()->Count(), 2);
  p->SpinButtons()->SetShowFastButtons(true);
  EXPECT_EQ(p->Buttons()->Count(), 4);
  p->SpinButtons()->SetVisible(false);
  EXPECT_EQ(p->Buttons()->Count(), 0);
  EXPECT_THROW(p->GetIncrement(TcxSpinEditButton(7)), EdxException);
}

TEST(cxSpinEdit, StepsAtTheLimitsClampWrapOrStop) {
  struct Case {
    const char* Name;
    TcxSpinEditValueType Type;
    std::optional<double> Min, Max;
    bool Circular;
    double Increment;
    Variant Start;
    TcxSpinEditButton Button;
    bool Changed;
    const wchar_t* Text;
  };
  const Case cases[] = {
      {"at max, clamp", vtInt, 0.0, 9.0, false, 1, Variant(9), sebForward, false, L"9"},
      {"at max, wrap", vtInt, 0.0, 9.0, true, 1, Variant(9), sebForward, true, L"0"},
      {"at min, wrap", vtInt, 0.0, 9.0, true, 1, Variant(0), sebBackward, true, L"9"},
      {"fast step past max, clamp", vtInt, 0.0, 9.0, false, 1, Variant(8), sebFastForward, true, L"9"},
      {"fast step past max, wrap by one period", vtInt, 0.0, 9.0, true, 1, Variant(8), sebFastForward, false, L"8"},
      {"above the range, down", vtInt, 0.0, 9.0, false, 1, Variant(15), sebBackward, true, L"9"},
      {"above the range, up, wrap", vtInt, 0.0, 9.0, true, 1, Variant(15), sebForward, true, L"0"},
      {"above the range, up, clamp", vtInt, 0.0, 9.0, false, 1, Variant(15), sebForward, false, L"15"},
      {"below the range, up", vtInt, 0.0, 9.0, false, 1, Variant(-5), sebForward, true, L"0"},
      {"below the range, down, wrap", vtInt, 0.0, 9.0, true, 1, Variant(-5), sebBackward, true, L"9"},
      {"below the range, down, clamp", vtInt, 0.0, 9.0, false, 1, Variant(-5), sebBackward, false, L"-5"},
      {"only max, at max", vtInt, std::nullopt, 10.0, false, 1, Variant(10), sebForward, false, L"10"},
      {"only max, far below", vtInt, std::nullopt, 10.0, false, 1, Variant(-1000), sebBackward, true, L"-1001"},
      {"integer type's highest value", vtInt, std::nullopt, std::nullopt, false, 1, Variant(Int64(LLONG_MAX)),
       sebForward, false, L"9223372036854775807"},
      {"integer type's lowest value", vtInt, std::nullopt, std::nullopt, false, 1, Variant(Int64(LLONG_MIN)),
       sebBackward, false, L"-9223372036854775808"},
      {"lowest value wraps to the highest", vtInt, std::nullopt, std::nullopt, true, 1, Variant(Int64(LLONG_MIN)),
       sebBackward, true, L"9223372036854775807"},
      {"fast step near the highest value", vtInt, std::nullopt, std::nullopt, false, 1,
       Variant(Int64(LLONG_MAX - 3)), sebFastForward, true, L"9223372036854775807"},
      {"increment 2.5 counts 2", vtInt, std::nullopt, std::nullopt, false, 2.5, Variant(0), sebForward, true, L"2"},
      {"increment 3.5 counts 4", vtInt, std::nullopt, std::nullopt, false, 3.5, Variant(0), sebForward, true, L"4"},
      {"increment 0.4 adds nothing", vtInt, std::nullopt, std::nullopt, false, 0.4, Variant(5), sebForward, false,
       L"5"},
      {"float step", vtFloat, std::nullopt, std::nullopt, false, 0.25, Variant(1.5), sebForward, true, L"1.75"},
      {"float at max, clamp", vtFloat, 0.0, 1.0, false, 0.25, Variant(0.9), sebForward, true, L"1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TSpinEdOnForm t;
    TcxSpinEditProperties* p = t.Edit->Properties();
    p->SetValueType(c.Type);
    if (c.Min) p->SetMinValue(*c.Min);
    if (c.Max) p->SetMaxValue(*c.Max);
    p->SetCircular(c.Circular);
    p->SetIncrement(c.Increment);
    t.Edit->SetValue(c.Start);
    EXPECT_EQ(t.Edit->Increment(c.Button), c.Changed);
    EXPECT_EQ(t.InnerText(), c.Text);
  }
}

TEST(cxSpinEdit, KeysSpinAndRespectCtrlAndCanEdit) {
  TSpinEdOnForm t;
  TcxSpinEditProperties* p = t.Edit->Properties();
  p->SetMinMaxValues(0, 100);
  t.Press(VK_UP);
  t.Press(VK_UP);
  EXPECT_EQ(t.InnerText(), L"2");
  EXPECT_EQ(t.Edit->PressedState(), epsNone);  // the key-up released the shown button
  t.Press(VK_PRIOR);
  EXPECT_EQ(t.InnerText(), L"12");
  t.Press(VK_NEXT);
  t.Press(VK_DOWN);
  EXPECT_EQ(t.InnerText(), L"1");
  EXPECT_TRUE(t.Edit->ModifiedAfterEnter());

  // With UseCtrlIncrement a bare arrow moves the caret, Ctrl+arrow spins.
  p->SetUseCtrlIncrement(true);
  t.Press(VK_UP);
  EXPECT_EQ(t.InnerText(), L"1");
  t.Press(VK_UP, {VK_CONTROL});
  EXPECT_EQ(t.InnerText(), L"2");

  // CanEdit False: typing and Backspace are refused, Delete is consumed after
  // OnAfterKeyDown, arrows still spin.
  p->SetUseCtrlIncrement(false);
  p->SetCanEdit(false);
  t.Edit->SetSelection(0, 0);
  t.Type(L"7");
  t.Press(VK_END);
  t.Press(VK_BACK);
  t.Press(VK_HOME);
  t.Press(VK_DELETE);
  EXPECT_EQ(t.InnerText(), L"2");
  EXPECT_NE(std::find(t.After.Keys.begin(), t.After.Keys.end(), VK_DELETE), t.After.Keys.end());
  t.Press(VK_UP);
  EXPECT_EQ(t.InnerText(), L"3");
}

TEST(cxSpinEdit, TypedCharactersAreFilteredByValueType) {
  struct Case {
    TcxSpinEditValueType Type;
    const wchar_t* Typed;
    const wchar_t* Text;
  };
  const Case cases[] = {
      {vtInt, L"-12a.5", L"-125"},   // letters and the separator are refused
      {vtFloat, L"1.5e2x", L"1.5e2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.Typed));
    TSpinEdOnForm t;
    t.Edit->Properties()->SetValueType(c.Type);
    t.Edit->SelectAll();
    t.Type(c.Typed);
    EXPECT_EQ(t.InnerText(), c.Text);
    EXPECT_TRUE(t.Edit->IsCustomText());
  }
}

TEST(cxSpinEdit, UnreadableTextKeepsThePreviousValueOrRaises) {
  TSpinEdOnForm t;
  t.Edit->SetValue(Variant(42));
  t.Edit->SelectAll();
  t.Type(L"1e3");  // accepted characters, yet no integer
  EXPECT_EQ(t.InnerText(), L"1e3");
  EXPECT_EQ(t.Edit->Value().AsInt64(), 42);
  Variant display(String(L"1e3"));
  String error;
  bool failed = false;
  t.Edit->Properties()->ValidateDisplayValue(display, error, t.Edit, failed);
  EXPECT_TRUE(failed);
  EXPECT_EQ(error, L"");  // no message: the editor takes the focus back silently

  t.Edit->Properties()->SetExceptionOnInvalidInput(true);
  display = Variant(String(L"1e3"));
  failed = false;
  t.Edit->Properties()->ValidateDisplayValue(display, error, t.Edit, failed);
  EXPECT_TRUE(failed);
  EXPECT_EQ(error, L"Invalid numeric value");
  Variant value;
  EXPECT_THROW(t.Edit->PrepareEditValue(Variant(String(L"1e3")), value, true), EcxEditError);

  // Out of the bounds: clamped without the option, an error with it.
  t.Edit->Properties()->SetMinMaxValues(0, 9);
  t.Edit->SelectAll();
  t.Type(L"15");
  display = Variant(String(L"15"));
  failed = false;
  error.clear();
  t.Edit->Properties()->ValidateDisplayValue(display, error, t.Edit, failed);
  EXPECT_TRUE(failed);
  EXPECT_EQ(error, L"Value out of bounds");
  t.Edit->Properties()->SetExceptionOnInvalidInput(false);
  display = Variant(String(L"15"));
  failed = false;
  t.Edit->Properties()->ValidateDisplayValue(display, error, t.Edit, failed);
  EXPECT_FALSE(failed);
  EXPECT_EQ(display.AsString(), L"9");
}

TEST(cxSpinEdit, HeldButtonRepeatsOnTheTimerAndReleaseStops) {
  TSpinEdOnForm t;
  const HWND wnd = t.Edit->Handle();
  PumpQueuedMessages();
  ASSERT_EQ(t.Edit->EditViewInfo()->ButtonCount(), 2);
  const LPARAM up = t.ButtonCentre(1);
  SendMessageW(wnd, WM_MOUSEMOVE, 0, up);
  SendMessageW(wnd, WM_LBUTTONDOWN, MK_LBUTTON, up);
  EXPECT_EQ(t.InnerText(), L"1");  // one step at once
  TcxTimer* timer = t.Edit->SpinTimer();
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->Interval(), 400u);
  timer->OnTimer()(timer);
  EXPECT_EQ(t.InnerText(), L"2");
  EXPECT_EQ(timer->Interval(), 100u);  // the following repeats come faster
  timer->OnTimer()(timer);
  EXPECT_EQ(t.InnerText(), L"3");
  SendMessageW(wnd, WM_LBUTTONUP, 0, up);
  EXPECT_EQ(t.Edit->SpinTimer(), nullptr);
  EXPECT_EQ(t.InnerText(), L"3");

  // The backward button steps down.
  const LPARAM down = t.ButtonCentre(0);
  SendMessageW(wnd, WM_MOUSEMOVE, 0, down);
  SendMessageW(wnd, WM_LBUTTONDOWN, MK_LBUTTON, down);
  SendMessageW(wnd, WM_LBUTTONUP, 0, down);
  EXPECT_EQ(t.InnerText(), L"2");
  EXPECT_EQ(t.Edit->SpinTimer(), nullptr);
}

TEST(cxSpinEdit, WheelSpinsEvenWithoutButtons) {
  TSpinEdOnForm t;
  t.Edit->Properties()->SpinButtons()->SetVisible(false);
  SendMessageW(t.Inner()->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
  PumpQueuedMessages();
  EXPECT_EQ(t.InnerText(), L"1");
  SendMessageW(t.Inner()->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
  PumpQueuedMessages();
  EXPECT_EQ(t.InnerText(), L"0");
  t.Press(VK_DOWN);
  EXPECT_EQ(t.InnerText(), L"-1");
}

TEST(cxSpinEdit, ZeroIncrementsSurviveTheStoredForm) {
  auto form = MakeOwned<TForm>(nullptr, 0);
  auto* edit = Make<TcxSpinEdit>(form.get());
  edit->SetName(L"Legs");
  edit->SetParent(form.get());
  edit->Properties()->SetIncrement(0);
  edit->Properties()->SetLargeIncrement(0);
  edit->Properties()->SetValueType(vtFloat);
  edit->Properties()->SetCircular(true);
  Owned<TMemoryStream> binary(Make<TMemoryStream>()), text(Make<TMemoryStream>());
  WriteComponentToStream(binary.get(), form.get());
  binary->SetPosition(0);
  ObjectBinaryToText(binary.get(), text.get());
  const std::string stored(static_cast<const char*>(text->Memory()), static_cast<size_t>(text->Size()));
  EXPECT_NE(stored.find("ZeroIncrement = True"), std::string::npos) << stored;
  EXPECT_NE(stored.find("ZeroLargeIncrement = True"), std::string::npos) << stored;
  binary->SetPosition(0);
  auto other = MakeOwned<TForm>(nullptr, 0);
  ReadComponentFromStream(binary.get(), other.get());
  auto* read = dynamic_cast<TcxSpinEdit*>(other->FindComponent(L"Legs"));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Properties()->Increment(), 0.0);
  EXPECT_EQ(read->Properties()->LargeIncrement(), 0.0);
  EXPECT_EQ(read->Properties()->ValueType(), vtFloat) << stored;
  EXPECT_TRUE(read->Properties()->Circular()) << stored;
}
