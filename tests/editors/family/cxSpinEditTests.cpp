#include "editors/family/cxSpinEdit.h"

#include "editors/core/cxEditPaintUtils.h"
#include "editors/family/cxEditRepositoryItemKinds.h"
#include "foundation/cxContainerRoutines.h"
#include "foundation/cxControlsTimer.h"
#include "foundation/cxGeometry.h"
#include "foundation/dxOffice11.h"
#include "foundation/dxThemeManager.h"
#include "platform/core/Filer.h"
#include "platform/core/ObjectText.h"
#include "platform/core/Streams.h"
#include "platform/gui/Forms.h"
#include "tests/editors/core/cxEditTypingSupport.h"
#include "tests/editors/family/cxEditHookTestSupport.h"
#include "tests/foundation/cxContainerTestSupport.h"
#include "tests/foundation/cxGraphicsCanvasTestSupport.h"
#include "tests/support/MouseInput.h"
#include "tests/support/GuardedHeap.h"
#include "tests/support/LeakCheck.h"
#include "tests/support/KeyInput.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestObjects.h"
#include "tests/support/TestText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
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

namespace {
// One notch of the wheel from the mouse, the pointer over the control.
bool SpinWheel(TControl* AOver, int ADelta) {
  const TPoint at = AOver->ClientToScreen(TPoint(5, 5));
  return SendMouseInput({{at.X, at.Y, 0}, {at.X, at.Y, MOUSEEVENTF_WHEEL, ADelta}});
}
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
      {"step longer than the range goes round, up", vtInt, 0.0, 9.0, true, 25, Variant(3), sebForward, true, L"8"},
      {"step longer than the range goes round, down", vtInt, 0.0, 9.0, true, 25, Variant(3), sebBackward, true, L"8"},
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
      {"float whole steps wrap as counting does", vtFloat, 0.0, 9.0, true, 1, Variant(9.0), sebForward, true, L"0"},
      {"float wraps by the range's length", vtFloat, 0.0, 1.0, true, 0.1, Variant(0.95), sebForward, true, L"0.05"},
      {"float step landing on the maximum, wrap", vtFloat, 0.0, 1.0, true, 0.1, Variant(0.9), sebForward, true,
       L"1"},
      {"float step landing on the minimum, wrap", vtFloat, 0.3, 1.0, true, 0.1, Variant(0.4), sebBackward, true,
       L"0.3"},
      {"float wraps backward by the range's length", vtFloat, 0.0, 1.0, true, 0.5, Variant(0.25), sebBackward, true,
       L"0.75"},
      {"highest value wraps to the lowest", vtInt, std::nullopt, std::nullopt, true, 1, Variant(Int64(LLONG_MAX)),
       sebForward, true, L"-9223372036854775808"},
      {"integer bound 8.5 rounds to the even 8", vtInt, 0.0, 8.5, false, 1, Variant(8), sebForward, false, L"8"},
      {"integer bound 9.5 rounds to the even 10", vtInt, 0.0, 9.5, false, 1, Variant(9), sebForward, true, L"10"},
      {"float step past the type's highest value clamps", vtFloat, std::nullopt, std::nullopt, false, 1e308,
       Variant(1e308), sebForward, true, L"1.7E308"},
      {"float whole step longer than the range goes round as counting does", vtFloat, 0.0, 9.0, true, 25,
       Variant(3.0), sebForward, true, L"8"},
      {"and backward", vtFloat, 0.0, 9.0, true, 25, Variant(3.0), sebBackward, true, L"8"},
      {"float step many ranges long goes round", vtFloat, 0.0, 10.0, true, 2500000.5, Variant(0.0), sebForward,
       true, L"0.5"},
      {"float step many ranges long goes round backward", vtFloat, 0.0, 10.0, true, 2500000.5, Variant(1.0),
       sebBackward, true, L"0.5"},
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

// Steps of a decimal fraction count as the user reads them: up and down
// again by 0.1 the value is 0 once more, not the rounding left over from the
// binary sums, and each value is the one shown.
TEST(cxSpinEdit, FloatStepsOfADecimalFractionAddUpAsShown) {
  for (bool circular : {false, true}) {
    SCOPED_TRACE(circular ? "circular" : "clamped");
    TSpinEdOnForm t;
    TcxSpinEditProperties* p = t.Edit->Properties();
    p->SetValueType(vtFloat);
    p->SetIncrement(0.1);
    p->SetMinMaxValues(0, 1);
    p->SetCircular(circular);
    const wchar_t* const texts[] = {L"0.1", L"0.2", L"0.3", L"0.4", L"0.5", L"0.6", L"0.7", L"0.8", L"0.9", L"1"};
    for (int i = 0; i < 10; ++i) {
      t.Press(VK_UP);
      EXPECT_EQ(t.InnerText(), texts[i]);
      EXPECT_EQ(t.Edit->Value().AsDouble(), (i + 1) / 10.0);
    }
    for (int i = 8; i >= -1; --i) {
      t.Press(VK_DOWN);
      EXPECT_EQ(t.InnerText(), i >= 0 ? texts[i] : L"0");
      EXPECT_EQ(t.Edit->Value().AsDouble(), (i + 1) / 10.0);
    }
  }
}

// A step, a bound or a value that is no finite number never makes the value
// one: an infinite bound holds at the end of the float range, a bound that is
// not a number bounds nothing, and such a value counts as none. Given as the
// user gives it: the Up key, then a click on the backward button.
TEST(cxSpinEdit, NoFiniteSettingOrValueTurnsTheStepsIntoOne) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = HUGE_VAL;
  struct Case {
    const char* Name;
    std::function<void(TcxSpinEdit*)> Set;
    const wchar_t* AfterUp;
    const wchar_t* AfterBack;
  };
  const Case cases[] = {
      {"only bound not a number", [&](TcxSpinEdit* e) { e->Properties()->SetMinValue(nan); }, L"1", L"0"},
      {"maximum not a number, minimum 0",
       [&](TcxSpinEdit* e) { e->Properties()->SetMinMaxValues(0, nan); }, L"1", L"0"},
      {"infinite maximum", [&](TcxSpinEdit* e) { e->Properties()->SetMaxValue(inf); }, L"1", L"0"},
      {"infinite minimum", [&](TcxSpinEdit* e) { e->Properties()->SetMinValue(inf); }, L"1.7E308", L"1.7E308"},
      {"negative infinite maximum", [&](TcxSpinEdit* e) { e->Properties()->SetMaxValue(-inf); }, L"-1.7E308",
       L"-1.7E308"},
      {"infinite bounds, circular",
       [&](TcxSpinEdit* e) {
         e->Properties()->SetMinMaxValues(-inf, inf);
         e->Properties()->SetCircular(true);
       },
       L"1", L"0"},
      {"infinite value", [&](TcxSpinEdit* e) { e->SetEditValue(Variant(inf)); }, L"1", L"0"},
      {"value not a number", [&](TcxSpinEdit* e) { e->SetEditValue(Variant(nan)); }, L"1", L"0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TSpinEdOnForm t;
    t.Edit->Properties()->SetValueType(vtFloat);
    c.Set(t.Edit);
    t.Press(VK_UP);
    EXPECT_EQ(t.InnerText(), c.AfterUp);
    EXPECT_TRUE(std::isfinite(t.Edit->Value().AsDouble()));
    const HWND wnd = t.Edit->Handle();
    const LPARAM back = t.ButtonCentre(0);
    SendMessageW(wnd, WM_MOUSEMOVE, 0, back);
    SendMessageW(wnd, WM_LBUTTONDOWN, MK_LBUTTON, back);
    SendMessageW(wnd, WM_LBUTTONUP, 0, back);
    EXPECT_EQ(t.InnerText(), c.AfterBack);
    EXPECT_TRUE(std::isfinite(t.Edit->Value().AsDouble()));
  }
  // Unfocused, such a value reads as none too.
  TSpinEdOnForm t;
  auto* unfocused = Make<TcxSpinEdit>(t.Active.Form.get());
  unfocused->SetParent(t.Active.Form.get());
  unfocused->Properties()->SetValueType(vtFloat);
  for (double bad : {nan, inf}) {
    unfocused->SetEditValue(Variant(bad));
    EXPECT_EQ(unfocused->Value().AsDouble(), 0.0) << bad;
  }
}

// A step that is no finite number is refused from code, and the step stays;
// one in a damaged stored form is read as the default step, and the form loads.
TEST(cxSpinEdit, AStepThatIsNoFiniteNumberIsRefusedOrReadAsTheDefault) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = HUGE_VAL;
  for (double bad : {nan, inf, -inf}) {
    SCOPED_TRACE(bad);
    TSpinEdOnForm t;
    TcxSpinEditProperties* p = t.Edit->Properties();
    p->SetValueType(vtFloat);
    p->SetIncrement(2);
    EXPECT_THROW(p->SetIncrement(bad), EcxEditError);
    EXPECT_THROW(p->SetLargeIncrement(bad), EcxEditError);
    EXPECT_EQ(p->Increment(), 2.0);
    EXPECT_EQ(p->LargeIncrement(), 10.0);
    t.Press(VK_UP);
    t.Press(VK_PRIOR);
    EXPECT_EQ(t.InnerText(), L"12");

    // Written with marker steps whose stored bits are then damaged.
    auto form = MakeOwned<TForm>(nullptr, 0);
    auto* edit = Make<TcxSpinEdit>(form.get());
    edit->SetName(L"Legs");
    edit->SetParent(form.get());
    edit->Properties()->SetValueType(vtFloat);
    edit->Properties()->SetIncrement(12345.5);
    edit->Properties()->SetLargeIncrement(23456.5);
    Owned<TMemoryStream> binary(Make<TMemoryStream>());
    WriteComponentToStream(binary.get(), form.get());
    for (double marker : {12345.5, 23456.5}) {
      unsigned char pattern[sizeof marker];
      std::memcpy(pattern, &marker, sizeof marker);
      auto* bytes = static_cast<unsigned char*>(binary->Memory());
      unsigned char* at = std::search(bytes, bytes + binary->Size(), pattern, pattern + sizeof marker);
      ASSERT_NE(at, bytes + binary->Size());
      std::memcpy(at, &bad, sizeof bad);
    }
    binary->SetPosition(0);
    auto other = MakeOwned<TForm>(nullptr, 0);
    ASSERT_NO_THROW(ReadComponentFromStream(binary.get(), other.get()));
    auto* read = dynamic_cast<TcxSpinEdit*>(other->FindComponent(L"Legs"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Properties()->Increment(), 1.0);
    EXPECT_EQ(read->Properties()->LargeIncrement(), 10.0);
    EXPECT_EQ(read->Properties()->ValueType(), vtFloat);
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

// A step by the arrow key with immediate posting validates the new value;
// the validation handler may free the editor, and nothing of it runs on.
TEST(cxSpinEdit, AValidationHandlerMayFreeTheEditorOnAStep) {
  TSpinEdOnForm t;
  cxtest::TEditFreer freer;
  t.Edit->Properties()->SetImmediatePost(true);
  t.Edit->Properties()->OnValidate = TcxEditValidateEvent::Bind<&cxtest::TEditFreer::FreeOnValidate>(&freer);
  TcxObjectLinkScope alive(t.Edit);
  cxtest::SendInputs({cxtest::KeyInput(VK_UP, false), cxtest::KeyInput(VK_UP, true)});
  ASSERT_TRUE(PumpUntil([&] { return !alive.Alive(); }));
  PumpQueuedMessages();
  EXPECT_EQ(freer.Calls, 1);
}

// A change handler may free the editor on the step of a pressed spin button,
// on a step its repeat makes while the button is held, on the second press of
// a double click or on a step of the mouse wheel: nothing of the editor runs
// on, and the form goes on.
TEST(cxSpinEdit, AChangeHandlerMayFreeTheEditorOnAMouseStep) {
  KeepsResourcesOnPurpose("the shared brush cache keeps the colours of the pressed face");
  // The pointer goes back where it was: over a button it would leave the
  // next test's editor hot.
  POINT cursor{};
  GetCursorPos(&cursor);
  TFinally restoreCursor{[&] { SetCursorPos(cursor.x, cursor.y); }};
  enum TStep { Press, Repeat, DoubleClick, Wheel };
  const std::pair<const char*, TStep> steps[] = {{"the press's step", Press},
                                                 {"a repeated step", Repeat},
                                                 {"a double click's second press", DoubleClick},
                                                 {"a wheel step", Wheel}};
  for (const auto& [name, step] : steps) {
    SCOPED_TRACE(name);
    cxtest::TEditTyping t;
    TForm* form = t.Active.Form.get();
    auto* edit = Make<TcxSpinEdit>(form);
    TcxCustomEdit* next = Make<TcxTextEdit>(form);
    edit->SetParent(form);
    next->SetParent(form);
    edit->SetBounds(20, 20, 160, 24);
    next->SetBounds(20, 60, 160, 24);
    t.FocusInner(edit);
    cxtest::TEditFreer freer;
    freer.FreeAtCall = step == Repeat || step == DoubleClick ? 2 : 1;
    cxtest::BindFreeingHandler(edit, cxtest::TFreeingEvent::Change, freer);
    TcxObjectLinkScope alive(edit);
    const TRect r = edit->EditViewInfo()->ButtonsInfo[1]->Bounds;
    const TPoint up = edit->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
    SetCursorPos(up.X, up.Y);
    PumpQueuedMessages();
    INPUT input{}, release{};
    input.type = release.type = INPUT_MOUSE;
    input.mi.dwFlags = step == Wheel ? MOUSEEVENTF_WHEEL : MOUSEEVENTF_LEFTDOWN;
    input.mi.mouseData = step == Wheel ? static_cast<DWORD>(WHEEL_DELTA) : 0;
    release.mi.dwFlags = MOUSEEVENTF_LEFTUP;
    if (step == DoubleClick) {
      // Both clicks at one moment: a double click whatever the machine's speed.
      input.mi.time = release.mi.time = GetTickCount();
      cxtest::SendInputs({input, release, input, release});
    } else {
      cxtest::SendInputs({input});
    }
    if (step == Repeat) {
      ASSERT_TRUE(PumpUntil([&] { return freer.Calls == 1; }));
      ASSERT_TRUE(alive.Alive());
      TcxTimer* timer = edit->SpinTimer();
      ASSERT_NE(timer, nullptr);
      // The repeat's tick, as the system sends it.
      PostMessageW(cxGetTimerWindowHandle(), WM_TIMER, timer->EventID(), 0);
    }
    ASSERT_TRUE(PumpUntil([&] { return !alive.Alive(); }));
    if (step == Press || step == Repeat) cxtest::SendInputs({release});
    cxtest::ExpectFreedAndTypingGoesOn(t, alive, freer, next);
  }
}

// An in-place spin editor posts each step at once with immediate posting; the
// handler that takes the posted value may free the editor, by key, button
// or wheel.
TEST(cxSpinEdit, APostHandlerMayFreeAnInPlaceEditorOnAStep) {
  KeepsResourcesOnPurpose("the shared brush cache keeps the colours of the pressed face");
  POINT cursor{};
  GetCursorPos(&cursor);
  TFinally restoreCursor{[&] { SetCursorPos(cursor.x, cursor.y); }};
  auto mouse = [](DWORD AFlags, DWORD AData = 0) {
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = AFlags;
    in.mi.mouseData = AData;
    return in;
  };
  const std::pair<const char*, std::vector<INPUT>> steps[] = {
      {"Up", cxtest::KeyTapInputs({VK_UP})},
      {"the up button", {mouse(MOUSEEVENTF_LEFTDOWN), mouse(MOUSEEVENTF_LEFTUP)}},
      {"the wheel", {mouse(MOUSEEVENTF_WHEEL, WHEEL_DELTA)}},
  };
  for (const auto& [name, input] : steps) {
    SCOPED_TRACE(name);
    cxtest::ExpectInputMayFreeEditor([](TForm* AForm) -> TcxCustomEdit* { return Make<TcxSpinEdit>(AForm, true); },
                                     cxtest::TFreeingEvent::PostEditValue, input, false, 1, [](TcxCustomEdit* AEdit) {
                                       AEdit->Properties()->SetImmediatePost(true);
                                       AEdit->Handle();
                                       PumpQueuedMessages();
                                       const TRect r = AEdit->EditViewInfo()->ButtonsInfo[1]->Bounds;
                                       const TPoint up = AEdit->ClientToScreen(
                                           TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
                                       SetCursorPos(up.X, up.Y);
                                     });
  }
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

// A held button or key is given to the editor's windows: the tests' input
// ends each burst with a marker key, and any other key ends a spin, as it
// should; a user holding a spin button presses no key meanwhile.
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

  // A held fast button is drawn pressed until spinning stops, like the others.
  t.Edit->Properties()->SpinButtons()->SetShowFastButtons(true);
  PumpQueuedMessages();
  ASSERT_EQ(t.Edit->EditViewInfo()->ButtonCount(), 4);
  const LPARAM fast = t.ButtonCentre(3);
  SendMessageW(wnd, WM_MOUSEMOVE, 0, fast);
  SendMessageW(wnd, WM_LBUTTONDOWN, MK_LBUTTON, fast);
  EXPECT_EQ(t.InnerText(), L"12");
  ASSERT_EQ(t.Edit->EditViewInfo()->ButtonsInfo[3]->Data.State, ebsPressed);
  t.Edit->StopSpinning();
  EXPECT_EQ(t.Edit->EditViewInfo()->ButtonsInfo[3]->Data.State, ebsNormal);
  EXPECT_EQ(t.Edit->SpinTimer(), nullptr);
  SendMessageW(wnd, WM_LBUTTONUP, 0, fast);
}

// A spin key shows its button pressed until the key comes up.
TEST(cxSpinEdit, KeyShowsItsButtonPressedUntilReleased) {
  KeepsResourcesOnPurpose("the shared brush cache keeps the colours of the pressed face");
  TSpinEdOnForm t;
  const HWND inner = t.Inner()->Handle();
  SendMessageW(inner, WM_KEYDOWN, VK_UP, 1);
  PumpQueuedMessages();
  EXPECT_EQ(t.InnerText(), L"1");
  EXPECT_EQ(t.Edit->PressedState(), epsUp);
  EXPECT_EQ(t.Edit->EditViewInfo()->ButtonsInfo[1]->Data.State, ebsPressed);
  SendMessageW(inner, WM_KEYDOWN, VK_UP, 1 | (1 << 30));  // auto-repeat of the held key
  PumpQueuedMessages();
  EXPECT_EQ(t.InnerText(), L"2");
  SendMessageW(inner, WM_KEYUP, VK_UP, 1 | (3u << 30));
  PumpQueuedMessages();
  EXPECT_EQ(t.Edit->PressedState(), epsNone);
  EXPECT_EQ(t.Edit->EditViewInfo()->ButtonsInfo[1]->Data.State, ebsNormal);
  // While a key holds a button the mouse cannot press another.
  SendMessageW(inner, WM_KEYDOWN, VK_DOWN, 1);
  PumpQueuedMessages();
  const LPARAM up = t.ButtonCentre(1);
  SendMessageW(t.Edit->Handle(), WM_MOUSEMOVE, 0, up);
  SendMessageW(t.Edit->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, up);
  EXPECT_EQ(t.InnerText(), L"1");
  EXPECT_EQ(t.Edit->SpinTimer(), nullptr);
  SendMessageW(t.Edit->Handle(), WM_LBUTTONUP, 0, up);
  SendMessageW(inner, WM_KEYUP, VK_DOWN, 1 | (3u << 30));
  PumpQueuedMessages();
  EXPECT_EQ(t.Edit->PressedState(), epsNone);
}

TEST(cxSpinEdit, WheelSpinsEvenWithoutButtons) {
  TSpinEdOnForm t;
  t.Edit->Properties()->SpinButtons()->SetVisible(false);
  ASSERT_TRUE(SpinWheel(t.Inner(), WHEEL_DELTA));
  EXPECT_EQ(t.InnerText(), L"1");
  ASSERT_TRUE(SpinWheel(t.Inner(), -WHEEL_DELTA));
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

// A value at the ends of its type is stored and read back as that value, in
// the value type's representation.
TEST(cxSpinEdit, ValuesAtTheEndsOfTheirTypeSurviveTheStoredForm) {
  struct TCase {
    TcxSpinEditValueType Type;
    Variant Value;
  } cases[] = {
      {vtInt, Variant(Int64(LLONG_MAX))}, {vtInt, Variant(Int64(LLONG_MIN))}, {vtInt, Variant(Int64(-1))},
      {vtFloat, Variant(1.7e308)},        {vtFloat, Variant(-1.7e308)},      {vtFloat, Variant(5e-324)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(Utf8(VarToStr(c.Value)));
    auto form = MakeOwned<TForm>(nullptr, 0);
    auto* edit = Make<TcxSpinEdit>(form.get());
    edit->SetName(L"Legs");
    edit->SetParent(form.get());
    edit->Properties()->SetValueType(c.Type);
    edit->SetValue(c.Value);
    const Variant before = edit->Value();
    ASSERT_EQ(VarToStr(before), VarToStr(c.Value));
    Owned<TMemoryStream> binary(Make<TMemoryStream>());
    WriteComponentToStream(binary.get(), form.get());
    binary->SetPosition(0);
    auto other = MakeOwned<TForm>(nullptr, 0);
    ReadComponentFromStream(binary.get(), other.get());
    auto* read = dynamic_cast<TcxSpinEdit*>(other->FindComponent(L"Legs"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(VarToStr(read->Value()), VarToStr(before));
    EXPECT_EQ(VarType(read->Value()), VarType(before));
  }
}

// ---------------------------------------------------------------------------
// Layout and painting, without a window
// ---------------------------------------------------------------------------

namespace {

// A skin that fills each spin glyph with a colour of its kind and state.
class TSpinEdTestSkin : public TcxCustomLookAndFeelPainter {
 public:
  void DrawEditorButton(TcxCanvas* ACanvas, const TRect& ARect, TcxEditBtnKind AKind,
                        TcxButtonState AState) const override {
    ACanvas->FillRect(ARect, Color(AKind, AState));
  }
  TSize EditButtonSize() const override { return TSize(17, 17); }
  static TColor Color(TcxEditBtnKind AKind, TcxButtonState AState) {
    return static_cast<TColor>(RGB(40 * int(AKind) % 256, 30 * int(AState), 200));
  }
};
const TSpinEdTestSkin SpinEdTestSkin;

// Spin properties, a style and a view info calculated for bounds and painted
// on a bitmap.
struct TSpinEdPaint {
  Owned<TcxSpinEditProperties> Properties{Make<TcxSpinEditProperties>(nullptr)};
  Owned<TcxEditStyle> Style{Make<TcxEditStyle>(nullptr, csNormal, nullptr, false)};
  Owned<TcxSpinEditViewInfo> ViewInfo{Make<TcxSpinEditViewInfo>()};
  TcxSpinEditPressedState Pressed = epsNone;
  bool Enabled = true;

  TSpinEdPaint(TcxSpinEditButtonsPosition APosition, bool AFast, TcxEditButtonStyle AButtonStyle) {
    Properties->SpinButtons()->SetPosition(APosition);
    Properties->SpinButtons()->SetShowFastButtons(AFast);
    Style->SetTransparentBorder(false);
    Style->SetColor(clWhite);
    Style->SetBorderStyle(ebsSingle);
    Style->SetButtonStyle(AButtonStyle);
    Style->LookAndFeel()->SetNativeStyle(false);
  }
  void Calculate(const TRect& ABounds, const TPoint& P = TPoint(-1, -1)) {
    TObjectPtr<TcxCustomEditViewData> data(Properties->CreateViewData(Style.get(), false));
    auto* spin = static_cast<TcxSpinEditViewData*>(data.get());
    spin->PressedState = Pressed;
    spin->Enabled = Enabled;
    spin->Focused = true;
    spin->Calculate(ABounds, P, cxmbNone, TShiftState(), ViewInfo.get(), false);
  }
  const TRect& Button(int AIndex) const { return ViewInfo->ButtonsInfo[AIndex]->Bounds; }
};

TPoint SpinEdMid(const TRect& R) { return TPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2); }

int SpinEdCount(const cnvtest::TCanvasBitmap& ABitmap, const TRect& R, TColor AColor) {
  const TColor rgb = static_cast<TColor>(ColorToRGB(AColor));
  int n = 0;
  for (int y = R.Top; y < R.Bottom; ++y)
    for (int x = R.Left; x < R.Right; ++x) n += ABitmap.Pixel(x, y) == rgb;
  return n;
}

}  // namespace

TEST(cxSpinEditPainting, ButtonsArePlacedByPositionWithFastButtonsHalfAgainAsWide) {
  for (TcxSpinEditButtonsPosition position : {sbpHorzLeftRight, sbpHorzRight, sbpVert}) {
    for (bool skin : {false, true}) {
      SCOPED_TRACE(testing::Message() << "position " << int(position) << (skin ? " skin" : " plain"));
      TSpinEdPaint t(position, true, bts3D);
      if (skin) t.Style->LookAndFeel()->SetSkinPainter(&SpinEdTestSkin);
      t.Calculate(TRect(0, 0, 160, 21));
      ASSERT_EQ(t.ViewInfo->ButtonCount(), 4);
      const TRect border = t.ViewInfo->BorderRect;
      const int arrow = t.ViewInfo->ArrowSize;
      ASSERT_GT(arrow, 0);
      // A normal horizontal button: four arrows less three pixels, or in a
      // skin half the skin's button height plus the arrow.
      const int n = skin ? 17 / 2 + arrow : 4 * arrow - 3;
      const int f = skin ? 1 + n * 3 / 2 : MulDiv(n, 3, 2);
      EXPECT_EQ(t.Button(3).Width(), f);
      EXPECT_EQ(t.Button(3).Right, border.Right);
      EXPECT_EQ(t.Button(2).Width(), f);
      switch (position) {
        case sbpHorzLeftRight:
          EXPECT_EQ(t.Button(2).Left, border.Left);
          EXPECT_EQ(t.Button(0).Left, t.Button(2).Right);
          EXPECT_EQ(t.Button(0).Width(), n);
          EXPECT_EQ(t.Button(1).Right, t.Button(3).Left);
          EXPECT_EQ(t.Button(1).Width(), n);
          EXPECT_LT(t.ViewInfo->ClientRect.Left, t.ViewInfo->ClientRect.Right);
          EXPECT_GE(t.ViewInfo->ClientRect.Left, t.Button(0).Right);
          break;
        case sbpHorzRight:
          EXPECT_EQ(t.Button(1).Right, t.Button(3).Left);
          EXPECT_EQ(t.Button(0).Right, t.Button(1).Left);
          EXPECT_EQ(t.Button(2).Right, t.Button(0).Left);
          EXPECT_EQ(t.Button(0).Width(), n);
          break;
        case sbpVert:
          // Forward above backward in one column.
          EXPECT_EQ(t.Button(1).Left, t.Button(0).Left);
          EXPECT_EQ(t.Button(1).Right, t.Button(0).Right);
          EXPECT_EQ(t.Button(1).Bottom, t.Button(0).Top);
          EXPECT_EQ(t.Button(1).Top, border.Top);
          EXPECT_EQ(t.Button(0).Bottom, border.Bottom);
          EXPECT_EQ(t.Button(2).Right, t.Button(1).Left);
          break;
      }
      // The editor is one hint part.
      EXPECT_EQ(t.ViewInfo->HitTestButton(SpinEdMid(t.Button(1))), -1);
      EXPECT_EQ(t.ViewInfo->HitTestButton(TPoint(-5, -5)), -2);
      EXPECT_EQ(t.ViewInfo->GetPartBounds(-1), border);
    }
  }
}

// Each look draws its face and arrow colours by state; the fast buttons show
// a double arrow of the same size.
TEST(cxSpinEditPainting, FaceAndArrowColoursByLookAndState) {
  KeepsResourcesOnPurpose("the shared brush cache keeps the colours painted with");
  enum TState { Normal, Hot, Pressed, Disabled };
  struct Case {
    const char* Name;
    TcxEditButtonStyle Style;
    TState State;
    TColor Face, Arrow;
    int Frame;  // pixels of frame inside the button before the face
  };
  const Case cases[] = {
      {"3D", bts3D, Normal, clBtnFace, clBtnText, 2},
      {"flat", btsFlat, Normal, clBtnFace, clBtnText, 2},
      {"hot flat", btsHotFlat, Normal, clBtnFace, clBtnText, 1},
      {"hot flat, hot", btsHotFlat, Hot, clBtnShadow, clBtnHighlight, 1},
      {"hot flat, pressed", btsHotFlat, Pressed, clBtnText, clBtnHighlight, 1},
      {"ultra flat", btsUltraFlat, Normal, clBtnFace, clBtnText, 1},
      {"ultra flat, hot", btsUltraFlat, Hot, cxHotButtonColor(false, false), clBtnText, 1},
      {"ultra flat, pressed", btsUltraFlat, Pressed, cxHotButtonColor(true, false), clBtnText, 1},
      {"office 11", btsOffice11, Normal, dxOffice11Palette.DockFirst, clBtnText, 1},
      {"office 11, hot", btsOffice11, Hot, cxHotButtonColor(false, true), clBtnText, 1},
      {"disabled", btsHotFlat, Disabled, clBtnFace, clBtnShadow, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TSpinEdPaint t(sbpHorzRight, true, c.Style);
    t.Enabled = c.State != Disabled;
    cnvtest::TCanvasBitmap bitmap(160, 21);
    t.Calculate(TRect(0, 0, 160, 21));
    // Hot: the pointer over the forward button; pressed: shown as a key press does.
    if (c.State == Hot) t.Calculate(TRect(0, 0, 160, 21), SpinEdMid(t.Button(1)));
    if (c.State == Pressed) {
      t.Pressed = epsUp;
      t.Calculate(TRect(0, 0, 160, 21));
    }
    t.ViewInfo->Paint(bitmap.Canvas());
    const TRect forward = t.Button(1);
    EXPECT_EQ(bitmap.Pixel(forward.Left + c.Frame, forward.Top + c.Frame), ColorToRGB(c.Face));
    const TRect inner = cxGrowRect(forward, -c.Frame, -c.Frame, -c.Frame, -c.Frame);
    const int arrow = SpinEdCount(bitmap, inner, c.Arrow);
    EXPECT_GT(arrow, 0);
    if (c.State == Disabled) {
      // Embossed: the arrow in the highlight colour shows a pixel lower right.
      EXPECT_GT(SpinEdCount(bitmap, inner, clBtnHighlight), 0);
      EXPECT_EQ(SpinEdCount(bitmap, inner, clBtnText), 0);
    }
    if (c.State == Normal) {
      const TRect fastForward = t.Button(3);
      const TRect fastInner = cxGrowRect(fastForward, -c.Frame, -c.Frame, -c.Frame, -c.Frame);
      EXPECT_EQ(SpinEdCount(bitmap, fastInner, c.Arrow), 2 * arrow);
    }
  }
}

// Hot-flat neighbours share one dividing line: the side towards the left or
// upper neighbour takes the face colour.
TEST(cxSpinEditPainting, HotFlatNeighboursShowOneDividingLine) {
  struct Case {
    TcxSpinEditButtonsPosition Position;
    bool Fast;
    int Button;
    bool FaceLeft, FaceTop;
  };
  const Case cases[] = {
      {sbpHorzRight, false, 0, false, false}, {sbpHorzRight, false, 1, true, false},
      {sbpVert, false, 0, false, true},       {sbpVert, false, 1, false, false},
      {sbpHorzRight, true, 0, true, false},   {sbpHorzRight, true, 2, false, false},
      {sbpHorzLeftRight, true, 3, true, false}, {sbpVert, true, 0, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "position " << int(c.Position) << " fast " << c.Fast << " button " << c.Button);
    TSpinEdPaint t(c.Position, c.Fast, btsHotFlat);
    cnvtest::TCanvasBitmap bitmap(160, 21);
    t.Calculate(TRect(0, 0, 160, 21));
    t.ViewInfo->Paint(bitmap.Canvas());
    const TRect b = t.Button(c.Button);
    const TPoint mid = SpinEdMid(b);
    EXPECT_EQ(bitmap.Pixel(b.Left, mid.Y), ColorToRGB(c.FaceLeft ? clBtnFace : clBtnShadow));
    EXPECT_EQ(bitmap.Pixel(b.Left + 1, b.Top), ColorToRGB(c.FaceTop ? clBtnFace : clBtnShadow));
    EXPECT_EQ(bitmap.Pixel(b.Right - 1, mid.Y), ColorToRGB(clBtnShadow));
  }
}

// Inside the editor's own frame a hot ultra-flat button draws only the lines
// that face the text or another spin button.
TEST(cxSpinEditPainting, UltraFlatHotButtonInsideTheFrameDrawsOnlyInnerLines) {
  KeepsResourcesOnPurpose("the shared brush cache keeps the colours painted with");
  const TColor line = cxHighlightBorderColor(false);
  for (TcxEditBorderStyle border : {ebsSingle, ebsNone}) {
    SCOPED_TRACE(border == ebsNone ? "no border" : "border");
    TSpinEdPaint t(sbpHorzLeftRight, false, btsUltraFlat);
    t.Style->SetBorderStyle(border);
    cnvtest::TCanvasBitmap bitmap(160, 21);
    t.Calculate(TRect(0, 0, 160, 21));
    t.Calculate(TRect(0, 0, 160, 21), SpinEdMid(t.Button(1)));
    ASSERT_EQ(t.ViewInfo->ButtonsInfo[1]->Data.State, ebsSelected);
    t.ViewInfo->Paint(bitmap.Canvas());
    const TRect b = t.Button(1);
    const TPoint mid = SpinEdMid(b);
    EXPECT_EQ(bitmap.Pixel(b.Left, mid.Y), ColorToRGB(line)) << "the side facing the text";
    const bool whole = border == ebsNone;
    EXPECT_EQ(bitmap.Pixel(mid.X, b.Top) == ColorToRGB(line), whole) << "top";
    EXPECT_EQ(bitmap.Pixel(b.Right - 1, mid.Y) == ColorToRGB(line), whole) << "right";
  }
}

// A skin draws the spin glyph of each button's kind and state.
TEST(cxSpinEditPainting, SkinDrawsTheSpinGlyphOfEachButton) {
  struct Case {
    TcxSpinEditButtonsPosition Position;
    TcxEditBtnKind Kinds[4];
  };
  const Case cases[] = {
      {sbpVert, {cxbkSpinDownBtn, cxbkSpinUpBtn, cxbkSpinDownBtn, cxbkSpinUpBtn}},
      {sbpHorzRight, {cxbkSpinLeftBtn, cxbkSpinRightBtn, cxbkSpinLeftBtn, cxbkSpinRightBtn}},
      {sbpHorzLeftRight, {cxbkSpinLeftBtn, cxbkSpinRightBtn, cxbkSpinLeftBtn, cxbkSpinRightBtn}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.Position));
    TSpinEdPaint t(c.Position, true, bts3D);
    t.Style->LookAndFeel()->SetSkinPainter(&SpinEdTestSkin);
    cnvtest::TCanvasBitmap bitmap(160, 21);
    t.Calculate(TRect(0, 0, 160, 21));
    t.Calculate(TRect(0, 0, 160, 21), SpinEdMid(t.Button(2)));  // the fast backward button hot
    t.ViewInfo->Paint(bitmap.Canvas());
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      const TcxButtonState state = i == 2 ? cxbsHot : cxbsNormal;
      EXPECT_EQ(bitmap.Pixel(SpinEdMid(t.Button(i)).X, SpinEdMid(t.Button(i)).Y),
                ColorToRGB(TSpinEdTestSkin::Color(c.Kinds[i], state)));
    }
  }
}

// With a themed spin control the buttons take the spin parts and a
// background-coloured line divides them.
TEST(cxSpinEditPainting, ThemedButtonsTakeTheSpinPartsAndADividingLine) {
  if (!cxShouldPaintThemed(true, totSpin)) GTEST_SKIP() << "no themed spin control to draw with";
  struct Case {
    TcxSpinEditButtonsPosition Position;
    int Parts[4];
  };
  const Case cases[] = {{sbpVert, {2, 1, 4, 3}}, {sbpHorzRight, {4, 3, 4, 3}}, {sbpHorzLeftRight, {4, 3, 4, 3}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.Position));
    TSpinEdPaint t(c.Position, true, bts3D);
    t.Style->LookAndFeel()->SetNativeStyle(true);
    t.Calculate(TRect(0, 0, 160, 21));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(t.ViewInfo->ButtonsInfo[i]->Data.NativePart, c.Parts[i]) << i;
    const bool line = c.Position != sbpHorzLeftRight;
    EXPECT_EQ(t.ViewInfo->DelimiterLine[0] != t.ViewInfo->DelimiterLine[1], line);
    if (c.Position == sbpVert) {
      EXPECT_EQ(t.Button(0).Top, t.Button(1).Bottom + 1);
    }
    if (c.Position == sbpHorzRight) {
      EXPECT_EQ(t.Button(0).Right + 1, t.Button(1).Left);
      cnvtest::TCanvasBitmap bitmap(160, 21);
      t.ViewInfo->Paint(bitmap.Canvas());
      EXPECT_EQ(bitmap.Pixel(t.Button(0).Right, SpinEdMid(t.Button(0)).Y), ColorToRGB(clWhite));
    }
  }
}

// The settings of a stored spin editor come back, the value read in its type.
TEST(cxSpinEdit, StoredFormKeepsBoundsTypeAndValue) {
  auto form = MakeOwned<TForm>(nullptr, 0);
  auto* edit = Make<TcxSpinEdit>(form.get());
  edit->SetName(L"Width");
  edit->SetParent(form.get());
  edit->Properties()->SetValueType(vtFloat);
  edit->Properties()->SetMinMaxValues(1, 10);
  edit->Properties()->SpinButtons()->SetPosition(sbpHorzRight);
  edit->SetValue(Variant(2.5));
  Owned<TMemoryStream> binary(Make<TMemoryStream>()), text(Make<TMemoryStream>());
  WriteComponentToStream(binary.get(), form.get());
  binary->SetPosition(0);
  ObjectBinaryToText(binary.get(), text.get());
  const std::string stored(static_cast<const char*>(text->Memory()), static_cast<size_t>(text->Size()));
  binary->SetPosition(0);
  auto other = MakeOwned<TForm>(nullptr, 0);
  ReadComponentFromStream(binary.get(), other.get());
  auto* read = dynamic_cast<TcxSpinEdit*>(other->FindComponent(L"Width"));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Properties()->MinValue(), 1.0) << stored;
  EXPECT_EQ(read->Properties()->MaxValue(), 10.0) << stored;
  EXPECT_EQ(read->Properties()->SpinButtons()->Position(), sbpHorzRight) << stored;
  EXPECT_EQ(read->Value().AsDouble(), 2.5) << stored;
}

namespace {
// Reads the words "ten" and "twenty"; other text stays an error, "boom" raises.
struct TSpinEdWords : TObject {
  int Calls = 0;
  void GetValue(TObject*, const String& AText, Variant& AValue, String& ErrorText, bool& Error) {
    ++Calls;
    if (AText == L"boom") throw EcxEditError(L"no number here");
    if (AText == L"ten") AValue = Variant(10);
    if (AText == L"twenty") AValue = Variant(20);
    Error = VarIsNull(AValue) || VarIsEmpty(AValue);
    if (Error) ErrorText = L"not a word for a number";
  }
};
}  // namespace

// Text the number parser refuses goes to OnGetValue, which may read it.
TEST(cxSpinEdit, GetValueHandlerReadsWhatTheParserRefuses) {
  TSpinEdOnForm t;
  TSpinEdWords words;
  TcxSpinEditProperties* p = t.Edit->Properties();
  p->SetOnGetValue(TcxSpinEditGetValueEvent::Bind<&TSpinEdWords::GetValue>(&words));
  t.Edit->SetValue(Variant(3));
  struct Case {
    const wchar_t* Text;
    bool Exception;
    bool Result;
    const wchar_t* Error;
    Int64 Value;
  };
  const Case cases[] = {
      {L"ten", false, true, L"", 10},
      {L"12", false, true, L"", 12},  // the parser reads it: no handler call needed
      {L"eleven", false, false, L"", 3},
      {L"eleven", true, false, L"not a word for a number", 3},
      {L"boom", false, false, L"no number here", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.Text));
    p->SetExceptionOnInvalidInput(c.Exception);
    String error;
    Variant value;
    EXPECT_EQ(t.Edit->TextToValue(Variant(String(c.Text)), false, error, value), c.Result);
    EXPECT_EQ(error, c.Error);
    if (c.Result || String(c.Text) != L"boom") {
      EXPECT_EQ(value.AsInt64(), c.Value);
    }
  }
  // Raising is passed on where the caller asks for it.
  String error;
  Variant value;
  EXPECT_THROW(t.Edit->TextToValue(Variant(String(L"boom")), true, error, value), EcxEditError);

  p->SetExceptionOnInvalidInput(false);
  t.Edit->SelectAll();
  t.Type(L"twenty");  // every character is acceptable with a handler
  EXPECT_EQ(t.InnerText(), L"twenty");
  EXPECT_EQ(t.Edit->Value().AsInt64(), 20);
  EXPECT_GT(words.Calls, 0);
}

// A value set in code, as text or posted after typing, fires the value's
// change handler, which may free the spin editor: nothing of it runs on.
TEST(cxSpinEdit, AValueChangeHandlerMayFreeTheEditorOnAValueSetInCode) {
  using E = cxtest::TFreeingEvent;
  const auto make = [](TForm* AForm) -> TcxCustomEdit* { return Make<TcxSpinEdit>(AForm); };
  const struct {
    const char* Name;
    std::function<void(cxtest::TEditTyping&, TcxCustomEdit*)> Before;
    std::function<void(TcxCustomEdit*)> Act;
  } cases[] = {
      {"text set in code", nullptr, [](TcxCustomEdit* AEdit) { AEdit->SetText(L"5"); }},
      {"typed text posted from code", [](cxtest::TEditTyping& t, TcxCustomEdit*) { t.Type(L"5"); },
       [](TcxCustomEdit* AEdit) { AEdit->PostEditValue(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    cxtest::ExpectStepMayFreeEditor(make, E::EditValueChanged, 1, c.Before, c.Act);
  }
}

// The value handler, asked for a text the parser refuses, may free the
// editor, its form, or the repository item whose handler it is: Enter or Tab
// after a text it is asked about then read nothing freed, and the form goes on.
TEST(cxSpinEdit, AValueHandlerMayFreeTheEditorItsFormOrItsRepositoryItem) {
  enum TVictim { vEditor, vForm, vItem };
  struct TFreer : TObject {
    TObject* Victim = nullptr;
    int FreeAtCall = 1;
    int Calls = 0;
    // The calls before the freeing one read the text as ten.
    void GetValue(TObject*, const String&, Variant& AValue, String&, bool& AError) {
      if (++Calls == FreeAtCall) {
        TObject::Free(Victim);
        return;
      }
      AValue = Variant(10);
      AError = false;
    }
  };
  const struct {
    const char* Name;
    TVictim Victim;
    const wchar_t* Typed;
    WORD Key;
    int FreeAtCall;
  } cases[] = {
      {"the editor, Enter", vEditor, L"-", VK_RETURN, 1},
      {"the editor, Tab", vEditor, L"-", VK_TAB, 1},
      {"the form, Enter", vForm, L"-", VK_RETURN, 1},
      {"the repository item, Enter", vItem, L"-", VK_RETURN, 1},
      {"the repository item, Tab", vItem, L"-", VK_TAB, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TNamedCase name(c.Name);
    THeapGuard heap;
    cxtest::TEditTyping t;
    TForm* form = t.Active.Form.get();
    cxtest::TEditAboveNext<TcxSpinEdit, TcxEditRepositorySpinItem> f(form, c.Victim == vItem);
    auto* edit = f.Edit;
    auto* next = f.Next;
    auto* properties = f.Properties;
    TcxEditRepositoryItem* item = f.Item;
    t.FocusInner(edit);
    TFreer freer;
    freer.FreeAtCall = c.FreeAtCall;
    freer.Victim = c.Victim == vEditor ? static_cast<TObject*>(edit)
                   : c.Victim == vItem ? static_cast<TObject*>(item)
                                       : t.Active.Form.release();
    TObjectWatch gone(freer.Victim);
    properties->SetOnGetValue(TcxSpinEditGetValueEvent::Bind<&TFreer::GetValue>(&freer));
    std::vector<INPUT> input = UnicodeTextInputs(c.Typed);
    for (bool up : {false, true}) input.push_back(cxtest::KeyInput(c.Key, up));
    cxtest::SendInputs(input);
    ASSERT_TRUE(PumpUntil([&] { return !gone.Alive(); }));
    PumpQueuedMessages();
    EXPECT_EQ(freer.Calls, c.FreeAtCall);
    if (c.Victim == vForm) continue;
    // Without its repository item the editor keeps the focus on the text it
    // cannot read, for the user to correct; typing goes on there.
    TcxCustomEdit* typed = c.Victim == vItem ? static_cast<TcxCustomEdit*>(edit) : next;
    t.FocusInner(typed);
    static_cast<TcxCustomTextEdit*>(typed)->SelectAll();
    t.Type(L"42");
    EXPECT_EQ(t.InnerText(), L"42");
  }
}

// A mouse release while a spin key holds its button pressed ends the spin and
// lays the buttons out anew; a host's button-state handler asked meanwhile may
// free the editor, and nothing of it runs on. The user holds Up and lets the
// mouse button go over the text.
TEST(cxSpinEdit, AButtonStateHandlerMayFreeTheEditorAsAMouseReleaseEndsAKeySpin) {
  TSpinEdOnForm t;
  const TPoint at = t.Inner()->ClientToScreen(TPoint(5, 5));
  ASSERT_TRUE(SendMouseInput({{at.X, at.Y, 0}}));
  cxtest::SendInputs({cxtest::KeyInput(VK_UP, false)});
  ASSERT_TRUE(PumpUntil([&] { return t.Edit->PressedState() == epsUp; }));
  cxtest::TButtonStateFreer freer;
  freer.Victim = t.Edit;
  t.Edit->EditViewInfo()->OnGetButtonState =
      TcxEditGetButtonStateEvent::Bind<&cxtest::TButtonStateFreer::State>(&freer);
  TcxObjectLinkScope alive(t.Edit);
  const bool released = SendMouseInput({{at.X, at.Y, MOUSEEVENTF_LEFTUP}});
  cxtest::SendInputs({cxtest::KeyInput(VK_UP, true)});
  EXPECT_TRUE(released);
  EXPECT_FALSE(alive.Alive());
  EXPECT_EQ(freer.Calls, 1);
  PumpQueuedMessages();
}
