#include "platform/WinApi.h"
#include "editors/family/cxDateEdit.h"

#include "editors/core/cxEditConsts.h"
#include "editors/family/cxButtons.h"
#include "editors/family/cxEditRepositoryItemKinds.h"
#include "platform/core/SysUtils.h"
#include "tests/editors/core/cxDateTestSupport.h"
#include "tests/editors/core/cxEditTypingSupport.h"
#include "tests/support/GuardedHeap.h"
#include "tests/support/MouseInput.h"
#include "tests/support/TestObjects.h"
#include "tests/support/EscapedExceptions.h"
#include "tests/support/TestText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <limits>
#include <utility>
#include <vector>

namespace {

struct TDateEdMarkers : TObject {
  int Count = 0;
  int Changes = 0;
  void KeyWent(TObject*, Word& AKey, TShiftState) {
    if (AKey == VK_F13) ++Count;
  }
  void Changed(TObject*) { ++Changes; }
};

// A date editor on an active form; "now" is 10 May 2024 14:30 and the
// locale US English unless a test says otherwise.
struct TDateEdForm : cxtest::TEditTyping {
  TcxDateTestLocale Locale;
  TcxDateTestNow Now{EncodeDateTime(2024, 5, 10, 14, 30, 0, 0)};
  TDateEdMarkers Markers;
  TcxDateEdit* Edit;
  explicit TDateEdForm(TcxCalendarKind AKind = ckDate, LCID ALocale = cxDateTestEnglish) : Locale(ALocale) {
    Edit = Make<TcxDateEdit>(Active.Form.get());
    Edit->SetParent(Active.Form.get());
    Edit->SetBounds(10, 10, 180, 24);
    Edit->Properties()->SetKind(AKind);
    Edit->Properties()->OnChange = TNotifyEvent::Bind<&TDateEdMarkers::Changed>(&Markers);
  }
  void Focus() { FocusInner(Edit); }
  // Replaces the whole text by typing.
  void Retype(std::wstring_view AText) {
    Edit->SelectAll();
    Press(VK_DELETE);
    if (!AText.empty()) Type(AText);
  }
  bool Open() {
    Edit->SetDroppedDown(true);
    if (!PumpUntil([&] { return Edit->DroppedDown() && Edit->Calendar() && GetFocus() == Edit->Calendar()->Handle(); }))
      return false;
    Edit->Calendar()->OnKeyDown = TKeyEvent::Bind<&TDateEdMarkers::KeyWent>(&Markers);
    return true;
  }
  // Keys to the open popup, then the marker: heard by the calendar while
  // open, passed on by the editor once closed.
  void PopupKey(WORD AKey, std::vector<WORD> AModifiers = {}) {
    std::vector<INPUT> inputs;
    for (WORD m : AModifiers) inputs.push_back(cxtest::KeyInput(m, false));
    inputs.push_back(cxtest::KeyInput(AKey, false));
    inputs.push_back(cxtest::KeyInput(AKey, true));
    for (auto it = AModifiers.rbegin(); it != AModifiers.rend(); ++it) inputs.push_back(cxtest::KeyInput(*it, true));
    const int before = Markers.Count;
    const size_t afterBefore = After.Keys.size();
    inputs.push_back(cxtest::KeyInput(VK_F13, false));
    inputs.push_back(cxtest::KeyInput(VK_F13, true));
    cxtest::SendInputs(inputs);
    ASSERT_TRUE(PumpUntil([&] {
      return Markers.Count > before ||
             std::count(After.Keys.begin() + std::ptrdiff_t(afterBefore), After.Keys.end(), VK_F13) > 0;
    }));
  }
  void ClickButton(TCalendarButton AButton) {
    TcxButton* button = Edit->Calendar()->Button(AButton);
    ASSERT_TRUE(button && button->Visible());
    button->Click();
    PumpQueuedMessages();
  }
};

// A handler that frees the repository item the editor takes its settings from.
struct TDateEdItemFreer : TObject {
  TcxEditRepositoryDateItem* Item = nullptr;
  void Free(TObject*) { TObject::Free(std::exchange(Item, nullptr)); }
};

TDateTime DateEdDay(int AYear, int AMonth, int ADay) { return EncodeDate(Word(AYear), Word(AMonth), Word(ADay)); }

}  // namespace

// ---- properties

TEST(cxDateEditProperties, UnassignedButtonsAndInputKindFollowTheKind) {
  TcxDateTestLocale locale(cxDateTestEnglish);
  auto properties = MakeOwned<TcxDateEditProperties>(nullptr);
  TcxFormatController* formats = cxFormatControllerInstance();
  EXPECT_EQ(properties->DateButtons(), (TDateButtons{btnClear, btnToday}));
  EXPECT_EQ(properties->InputKind(), ikRegExpr);
  EXPECT_EQ(properties->MaskKind(), emkRegExprEx);
  EXPECT_EQ(properties->EditMask(), formats->RegExprDateEditMask());
  properties->SetKind(ckDateTime);
  EXPECT_EQ(properties->DateButtons(), (TDateButtons{btnClear, btnNow}));
  EXPECT_EQ(properties->InputKind(), ikMask);
  EXPECT_EQ(properties->MaskKind(), emkStandard);
  EXPECT_EQ(properties->EditMask(), formats->StandardDateTimeEditMask());
  // Assigned values stay whatever the kind.
  properties->SetInputKind(ikStandard);
  properties->SetDateButtons(TDateButtons{btnOk});
  properties->SetKind(ckDate);
  EXPECT_EQ(properties->InputKind(), ikStandard);
  EXPECT_EQ(properties->EditMask(), L"");
  EXPECT_EQ(properties->DateButtons(), TDateButtons{btnOk});
  // A copy takes only what the source assigned.
  auto copy = MakeOwned<TcxDateEditProperties>(nullptr);
  copy->SetInputKind(ikMask);
  properties->AssignedValues()->SetInputKind(false);
  copy->Assign(properties.get());
  EXPECT_FALSE(copy->AssignedValues()->InputKind());
  EXPECT_EQ(copy->InputKind(), ikRegExpr);
  EXPECT_EQ(copy->DateButtons(), TDateButtons{btnOk});
}

TEST(cxDateEditProperties, BoundsApplyAloneOrAsAProperRange) {
  struct TCase {
    double Min, Max;
    bool MinUsed, MaxUsed;
  } cases[] = {
      {0, 0, false, false},
      {0, 45000, false, true},
      {45000, 0, true, false},
      {45000, 46000, true, true},
      {46000, 45000, false, false},
      {45000, 45000, false, false},
  };
  for (const TCase& c : cases) {
    auto properties = MakeOwned<TcxDateEditProperties>(nullptr);
    properties->SetMinDate(c.Min);
    properties->SetMaxDate(c.Max);
    EXPECT_EQ(properties->IsValueBoundUsed(false), c.MinUsed) << c.Min << " " << c.Max;
    EXPECT_EQ(properties->IsValueBoundUsed(true), c.MaxUsed) << c.Min << " " << c.Max;
    EXPECT_EQ(properties->HasValueBounds(), c.MinUsed || c.MaxUsed);
  }
}

TEST(cxDateEditProperties, ValuesThatCannotBeDatesRaiseTheConversionError) {
  TcxDateTestLocale locale(cxDateTestEnglish);
  auto properties = MakeOwned<TcxDateEditProperties>(nullptr);
  Variant display;
  for (const Variant& bad : {Variant(String(L"no date"))}) {
    try {
      properties->PrepareDisplayValue(bad, display, false);
      ADD_FAILURE() << "no error";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message, L"Could not convert to date");
    }
  }
  for (const Variant& empty : {Null(), Variant(String()), Variant(NullDate)}) {
    properties->PrepareDisplayValue(empty, display, false);
    EXPECT_EQ(display.AsString(), L"");
  }
  properties->PrepareDisplayValue(VarFromDateTime(DateEdDay(2024, 5, 10) + 0.5), display, false);
  EXPECT_EQ(display.AsString(), L"5/10/2024 12:00:00 PM") << "ShowTime shows a time when there is one";
  properties->SetShowTime(false);
  properties->PrepareDisplayValue(VarFromDateTime(DateEdDay(2024, 5, 10) + 0.5), display, false);
  EXPECT_EQ(display.AsString(), L"5/10/2024");
}

// ---- typing and validation

TEST(cxDateEditTyping, ATypedDateThroughTheDefaultMaskBecomesTheValue) {
  TDateEdForm t;
  t.Focus();
  t.Type(L"6/1/2024");
  EXPECT_TRUE(t.Edit->ValidateEdit(false));
  EXPECT_EQ(t.Edit->Date(), DateEdDay(2024, 6, 1));
  EXPECT_EQ(t.InnerText(), L"6/1/2024");
  EXPECT_TRUE(t.Edit->Properties()->IsMasked());
  // The remembered time goes into the value, never into the date-only text
  // the mask holds.
  t.Edit->SetDate(EncodeDateTime(2024, 5, 10, 14, 30, 0, 0));
  t.Retype(L"7/4/2024");
  EXPECT_TRUE(t.Edit->ValidateEdit(false));
  EXPECT_DOUBLE_EQ(t.Edit->Date(), EncodeDateTime(2024, 7, 4, 14, 30, 0, 0));
  EXPECT_EQ(t.InnerText(), L"7/4/2024");
}

TEST(cxDateEditTyping, DateOnErrorDecidesWhatAnUnreadableTextBecomes) {
  struct TCase {
    TDateOnError OnError;
    TcxCalendarKind Kind;
    bool Valid;
    double Date;
  } cases[] = {
      {deNoChange, ckDate, false, NullDate},
      {deToday, ckDate, true, DateEdDay(2024, 5, 10)},
      {deToday, ckDateTime, true, EncodeDateTime(2024, 5, 10, 14, 30, 0, 0)},
      {deNull, ckDate, true, NullDate},
  };
  for (const TCase& c : cases) {
    TDateEdForm t(c.Kind);
    t.Edit->Properties()->SetInputKind(ikStandard);
    t.Edit->Properties()->SetDateOnError(c.OnError);
    t.Edit->Properties()->SetSaveTime(false);
    t.Focus();
    t.Type(L"abc");
    EXPECT_EQ(t.Edit->ValidateEdit(false), c.Valid) << int(c.OnError);
    EXPECT_DOUBLE_EQ(t.Edit->Date(), c.Date) << int(c.OnError);
    if (c.OnError == deNoChange) {
      EXPECT_EQ(t.InnerText(), L"abc") << "the typed text stays";
      try {
        t.Edit->ValidateEdit(true);
        ADD_FAILURE() << "no error";
      } catch (const EcxEditValidationError& e) {
        EXPECT_EQ(e.Message, L"Invalid Date");
      }
    }
    if (c.OnError == deNull) {
      EXPECT_TRUE(VarIsNull(t.Edit->EditValue()));
      EXPECT_EQ(t.InnerText(), L"");
    }
  }
}

TEST(cxDateEditTyping, TheDateKindKeepsTheTimeOfDayAcrossTypedDates) {
  TDateEdForm t;
  t.Edit->Properties()->SetInputKind(ikStandard);
  t.Edit->SetDate(EncodeDateTime(2024, 5, 10, 14, 30, 0, 0));
  t.Focus();
  t.Retype(L"6/1/2024");
  ASSERT_TRUE(t.Edit->ValidateEdit(false));
  EXPECT_DOUBLE_EQ(t.Edit->Date(), EncodeDateTime(2024, 6, 1, 14, 30, 0, 0));
  // A typed time is remembered.
  t.Retype(L"6/2/2024 9:15");
  ASSERT_TRUE(t.Edit->ValidateEdit(false));
  EXPECT_DOUBLE_EQ(t.Edit->Date(), EncodeDateTime(2024, 6, 2, 9, 15, 0, 0));
  // A time taken off a day number keeps its minutes, not its last bits.
  EXPECT_NEAR(t.Edit->SavedTime(), EncodeTime(9, 15, 0, 0), 1e-9);
  // An emptied text leaves the remembered time alone as the value.
  t.Retype(L"");
  ASSERT_TRUE(t.Edit->ValidateEdit(false));
  EXPECT_NEAR(t.Edit->Date(), EncodeTime(9, 15, 0, 0), 1e-9);
  // Without SaveTime only the date counts.
  t.Edit->Properties()->SetSaveTime(false);
  t.Retype(L"6/3/2024");
  ASSERT_TRUE(t.Edit->ValidateEdit(false));
  EXPECT_DOUBLE_EQ(t.Edit->Date(), DateEdDay(2024, 6, 3));
  t.Retype(L"");
  ASSERT_TRUE(t.Edit->ValidateEdit(false));
  EXPECT_TRUE(VarIsNull(t.Edit->EditValue()));
}

// A value that is no number of days (a damaged stored or bound value) has no
// time of day to keep: a date typed over it is that date, not "NAN".
TEST(cxDateEditTyping, ANonFiniteValueLeavesNoTimeToKeep) {
  for (double v : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                   -std::numeric_limits<double>::infinity()}) {
    SCOPED_TRACE(testing::Message() << v);
    TDateEdForm t;
    t.Edit->Properties()->SetInputKind(ikStandard);
    t.Edit->SetEditValue(Variant(v));
    EXPECT_EQ(t.Edit->SavedTime(), 0);
    t.Focus();
    t.Retype(L"6/1/2024");
    ASSERT_TRUE(t.Edit->ValidateEdit(false));
    EXPECT_EQ(t.Edit->Date(), DateEdDay(2024, 6, 1));
  }
}

TEST(cxDateEditTyping, DatesAtTheEdgesOfTheSupportedRange) {
  struct TCase {
    const wchar_t* Text;
    bool Valid;
    double Date;
  } cases[] = {
      {L"1/1/100", true, DateEdDay(100, 1, 1)},     {L"12/31/9999", true, DateEdDay(9999, 12, 31)},
      {L"2/29/2024", true, DateEdDay(2024, 2, 29)}, {L"2/29/2023", false, 0},
      {L"2/30/2024", false, 0},                     {L"12/31/1899", true, DateEdDay(1899, 12, 31)},
  };
  for (const TCase& c : cases) {
    TDateEdForm t;
    t.Edit->Properties()->SetInputKind(ikStandard);
    t.Focus();
    t.Type(c.Text);
    EXPECT_EQ(t.Edit->ValidateEdit(false), c.Valid) << Utf8(c.Text);
    if (c.Valid) {
      EXPECT_DOUBLE_EQ(t.Edit->Date(), c.Date) << Utf8(c.Text);
    }
  }
}

// 30 December 1899 is day 0 of the platform's dates, a day like any other
// that the calendar offers: typed in every input kind, or picked from the
// calendar, it validates as that day. A time alone still is no date.
TEST(cxDateEditTyping, TheFirstDayOfThePlatformsDatesValidatesLikeAnyOther) {
  struct TCase {
    TcxCalendarKind Kind;
    TcxInputKind Input;
    const wchar_t* Text;
    bool Valid;
    double Date;
  } cases[] = {
      {ckDate, ikStandard, L"12/30/1899", true, 0},          {ckDate, ikRegExpr, L"12/30/1899", true, 0},
      {ckDate, ikMask, L"12/30/1899", true, 0},              {ckDateTime, ikStandard, L"12/30/1899 12:00:00 PM", true, 0.5},
      {ckDateTime, ikMask, L"12/30/1899 12:00:00 PM", true, 0.5}, {ckDate, ikStandard, L"2:00 PM", false, 0},
  };
  for (const TCase& c : cases) {
    TDateEdForm t(c.Kind);
    t.Edit->Properties()->SetInputKind(c.Input);
    t.Edit->Properties()->SetDateOnError(deToday);
    t.Edit->SetDate(DateEdDay(2024, 5, 10));
    t.Focus();
    t.Retype(c.Text);
    EXPECT_TRUE(t.Edit->ValidateEdit(false)) << Utf8(c.Text);
    EXPECT_DOUBLE_EQ(t.Edit->Date(), c.Valid ? c.Date : DateEdDay(2024, 5, 10)) << Utf8(c.Text) << " (today when unreadable)";
  }
  TDateEdForm t;
  t.Edit->SetDate(DateEdDay(1899, 12, 31));
  t.Focus();
  ASSERT_TRUE(t.Open());
  t.PopupKey(VK_LEFT);
  t.PopupKey(VK_RETURN);
  ASSERT_TRUE(PumpUntil([&] { return !t.Edit->DroppedDown(); }));
  EXPECT_EQ(t.InnerText(), L"12/30/1899");
  EXPECT_TRUE(t.Edit->ValidateEdit(false));
  EXPECT_EQ(t.Edit->Date(), 0.0);
  EXPECT_EQ(t.InnerText(), L"12/30/1899");
}

// A locale whose calendar is not Gregorian types free text: the masks
// speak Gregorian dates only.
TEST(cxDateEditTyping, ANonGregorianLocaleAlwaysTypesFreeText) {
  TDateEdForm t(ckDate, MAKELCID(MAKELANGID(LANG_THAI, SUBLANG_DEFAULT), SORT_DEFAULT));
  ASSERT_FALSE(cxUsesGregorianDates());
  t.Edit->Properties()->SetInputKind(ikMask);
  EXPECT_EQ(t.Edit->Properties()->InputKind(), ikStandard);
  EXPECT_FALSE(t.Edit->Properties()->IsMasked());
  t.Focus();
  t.Type(L"14/2/2567");
  EXPECT_EQ(t.Edit->CurrentDate(), DateEdDay(2024, 2, 14)) << "the typed Buddhist year reads as 2024";
  // Validated, the day is kept and written back in the locale's calendar.
  ASSERT_TRUE(t.Edit->ValidateEdit(false));
  EXPECT_EQ(t.Edit->Date(), DateEdDay(2024, 2, 14));
  EXPECT_EQ(t.InnerText(), L"14/2/2567");
}

TEST(cxDateEdit, RangeEnforcementClampsToTheBoundInUse) {
  struct TCase {
    double Min, Max, Value, Result;
  } cases[] = {
      {DateEdDay(2024, 1, 1), DateEdDay(2024, 12, 31), DateEdDay(2023, 6, 1), DateEdDay(2024, 1, 1)},
      {DateEdDay(2024, 1, 1), DateEdDay(2024, 12, 31), DateEdDay(2025, 6, 1), DateEdDay(2024, 12, 31)},
      {0, DateEdDay(2024, 12, 31), DateEdDay(2025, 6, 1), DateEdDay(2024, 12, 31)},
      {DateEdDay(2024, 12, 31), DateEdDay(2024, 1, 1), DateEdDay(2025, 6, 1), DateEdDay(2025, 6, 1)},
  };
  for (const TCase& c : cases) {
    TDateEdForm t;
    t.Edit->Properties()->SetMinDate(c.Min);
    t.Edit->Properties()->SetMaxDate(c.Max);
    t.Edit->SetDate(c.Value);
    t.Edit->EnforceValueRange();
    EXPECT_EQ(t.Edit->Date(), c.Result) << c.Min << " " << c.Max;
  }
  // Typed out of bounds: the framework's bound message.
  TDateEdForm t;
  t.Edit->Properties()->SetInputKind(ikStandard);
  t.Edit->Properties()->SetMaxDate(DateEdDay(2024, 12, 31));
  t.Focus();
  t.Type(L"1/1/2025");
  EXPECT_FALSE(t.Edit->ValidateEdit(false));
  EXPECT_EQ(t.InnerText(), L"1/1/2025");
}

// A value set from code that is no date: the editor keeps it and shows the
// fallback text while focused and the value's own text otherwise, as the
// editor's properties cannot display it. Measuring it for the automatic size,
// which follows any change of the editor's settings (also the one that comes
// when a change handler frees the repository item the editor takes them
// from), measures that text: nothing raises, neither to the caller nor from
// a message handler to the application.
TEST(cxDateEdit, AValueThatIsNoDateIsShownAndMeasuredWithoutAnError) {
  TEscapedExceptions escapes;
  enum TFree { None, OnChange, OnEditValueChanged };
  const std::pair<const char*, TFree> cases[] = {{"no handler frees", None},
                                                 {"OnChange frees the item", OnChange},
                                                 {"OnEditValueChanged frees it", OnEditValueChanged}};
  for (const auto& [name, freeOn] : cases) {
    SCOPED_TRACE(name);
    escapes.Messages.clear();
    TDateEdForm t;
    auto* next = Make<TcxTextEdit>(t.Active.Form.get());
    next->SetParent(t.Active.Form.get());
    next->SetBounds(10, 200, 180, 24);
    TDateEdItemFreer freer;
    freer.Item = Make<TcxEditRepositoryDateItem>(t.Active.Form.get());
    TcxObjectLinkScope item(freer.Item);
    t.Edit->Properties()->OnChange = TNotifyEvent();
    t.Edit->SetRepositoryItem(freer.Item);
    ASSERT_TRUE(t.Edit->AutoSize());
    t.Edit->SetDate(DateEdDay(2024, 5, 10));
    t.Focus();
    TcxDateEditProperties* properties = freer.Item->Properties();
    if (freeOn == OnChange) properties->OnChange = TNotifyEvent::Bind<&TDateEdItemFreer::Free>(&freer);
    if (freeOn == OnEditValueChanged)
      properties->OnEditValueChanged = TNotifyEvent::Bind<&TDateEdItemFreer::Free>(&freer);
    EXPECT_NO_THROW(t.Edit->SetEditValue(Variant(String(L"34"))));
    PumpQueuedMessages();
    EXPECT_EQ(item.Alive(), freeOn == None);
    EXPECT_EQ(t.Edit->EditValue().AsString(), L"34");
    EXPECT_EQ(t.InnerText(), L"");
    // A new font re-measures the editor, focused and then not.
    EXPECT_NO_THROW(t.Edit->Style()->Font()->SetSize(14));
    next->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return !t.Edit->Focused(); }));
    EXPECT_EQ(t.InnerText(), L"34");
    EXPECT_NO_THROW(t.Edit->Style()->Font()->SetSize(9));
    PumpQueuedMessages();
    EXPECT_EQ(escapes.Messages, std::vector<std::string>{});
  }
}

// A number no day can be (a damaged stored value: not finite, or far beyond
// the supported range) is no date either: it shows as its text unfocused and
// nothing is raised from the messages that show it.
TEST(cxDateEdit, ANumberBeyondTheSupportedRangeIsShownWithoutAnError) {
  TEscapedExceptions escapes;
  const double values[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e300,
                           -1e300};
  for (TcxCalendarKind kind : {ckDate, ckDateTime}) {
    for (double v : values) {
      SCOPED_TRACE(testing::Message() << (kind == ckDate ? "ckDate " : "ckDateTime ") << v);
      escapes.Messages.clear();
      TDateEdForm t(kind);
      auto* next = Make<TcxTextEdit>(t.Active.Form.get());
      next->SetParent(t.Active.Form.get());
      next->SetBounds(10, 200, 180, 24);
      EXPECT_NO_THROW(t.Edit->SetEditValue(Variant(v)));
      Variant value(v);
      EXPECT_FALSE(t.Edit->ActiveProperties()->IsEditValueValid(value, false));
      t.Focus();
      next->SetFocus();
      ASSERT_TRUE(PumpUntil([&] { return !t.Edit->Focused(); }));
      PumpQueuedMessages();
      EXPECT_EQ(t.InnerText(), VarToStr(Variant(v)));
      EXPECT_EQ(escapes.Messages, std::vector<std::string>{});
    }
  }
  // Held as a date, such a number shows no text, set from code or drawn.
  for (double v : {1e300, -1e300, 1e10}) {
    SCOPED_TRACE(testing::Message() << "as a date " << v);
    escapes.Messages.clear();
    TDateEdForm t(ckDate);
    auto* next = Make<TcxTextEdit>(t.Active.Form.get());
    next->SetParent(t.Active.Form.get());
    next->SetBounds(10, 200, 180, 24);
    const Variant date = VarFromDateTime(v);
    EXPECT_NO_THROW(t.Edit->SetEditValue(date));
    t.Focus();
    next->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return !t.Edit->Focused(); }));
    PumpQueuedMessages();
    EXPECT_EQ(t.InnerText(), L"");
    String text = L"?";
    EXPECT_NO_THROW(text = t.Edit->ActiveProperties()->GetDisplayText(date, false, true));
    EXPECT_EQ(text, L"");
    EXPECT_EQ(escapes.Messages, std::vector<std::string>{});
  }
  // The last moment of the last supported day is still a date.
  Variant last(EncodeDateTime(9999, 12, 31, 12, 0, 0, 0));
  auto properties = MakeOwned<TcxDateEditProperties>(nullptr);
  EXPECT_TRUE(properties->IsEditValueValid(last, false));
}

// Measured without an editor (a host sizing a cell), such a value is the
// width of its own text, as a text editor's would be.
TEST(cxDateEdit, AValueThatIsNoDateMeasuresAsItsText) {
  TcxDateTestLocale locale(cxDateTestEnglish);
  auto dates = MakeOwned<TcxDateEditProperties>(nullptr);
  auto texts = MakeOwned<TcxTextEditProperties>(nullptr);
  auto style = MakeOwned<TcxEditStyle>(nullptr, csNormal, nullptr, false);
  TcxScreenCanvas* canvas = cxGetSharedScreenCanvas();
  for (const Char* text : {L"34", L"no date at all"}) {
    const Variant value{String(text)};
    const TSize asText = texts->GetEditContentSize(canvas, style.get(), true, value, TcxEditSizeProperties());
    ASSERT_GT(asText.cx, 0);
    EXPECT_EQ(dates->GetEditContentSize(canvas, style.get(), true, value, TcxEditSizeProperties()), asText)
        << Utf8(text);
  }
}

// A validation handler (the editor's own or its repository item's) may free
// the repository item whose settings the editor validates with: the
// validation ends with the handler's answer, and the editor, now on its own
// settings, takes the typed date.
namespace {
struct TDateEdValidateItemFreer : TObject {
  TObject* Item = nullptr;
  void Validate(TObject*, Variant&, String&, bool&) { TObject::Free(std::exchange(Item, nullptr)); }
};
}  // namespace

TEST(cxDateEditTyping, AValidateHandlerThatFreesTheRepositoryItemEndsTheValidation) {
  for (bool ownHandler : {true, false}) {
    SCOPED_TRACE(ownHandler ? "the editor's handler" : "the item's handler");
    THeapGuard heap;
    TDateEdForm t;
    auto* item = Make<TcxEditRepositoryDateItem>(t.Active.Form.get());
    item->Properties()->SetInputKind(ikStandard);
    item->Properties()->SetMaxDate(DateEdDay(2030, 1, 1));
    t.Edit->Properties()->OnChange = TNotifyEvent();
    t.Edit->SetRepositoryItem(item);
    TcxObjectLinkScope itemAlive(item);
    TDateEdValidateItemFreer freer;
    freer.Item = item;
    t.Focus();
    (ownHandler ? t.Edit->Properties() : static_cast<TcxCustomEditProperties*>(item->Properties()))->OnValidate =
        TcxEditValidateEvent::Bind<&TDateEdValidateItemFreer::Validate>(&freer);
    t.Edit->SelectAll();
    t.Type(L"5/11/2024");
    t.Press(VK_RETURN);
    EXPECT_FALSE(itemAlive.Alive());
    EXPECT_EQ(t.Edit->RepositoryItem(), nullptr);
    EXPECT_EQ(t.Edit->Date(), DateEdDay(2024, 5, 11));
  }
}

// ---- the drop-down calendar

TEST(cxDateEditPopup, CalendarOpensOnTheValueAndADayClickCommits) {
  TDateEdForm t;
  t.Edit->SetDate(EncodeDateTime(2024, 5, 10, 14, 30, 0, 0));
  t.Focus();
  ASSERT_TRUE(t.Open());
  t.Markers.Changes = 0;
  TcxPopupCalendar* calendar = t.Edit->Calendar();
  EXPECT_EQ(calendar->Edit(), t.Edit);
  EXPECT_EQ(calendar->SelectDate(), DateEdDay(2024, 5, 10));
  EXPECT_EQ(calendar->FirstDate(), DateEdDay(2024, 5, 1));
  EXPECT_EQ(calendar->CalendarButtons(), (TDateButtons{btnClear, btnToday}));
  EXPECT_EQ(t.Edit->DateDropDown(), EncodeDateTime(2024, 5, 10, 14, 30, 0, 0));
  // 20 May 2024 in the grid.
  int col = -1, row = -1;
  for (int r = 0; r < 6 && col < 0; ++r)
    for (int c = 0; c < 7; ++c)
      if (calendar->GridDate(c, r) == DateEdDay(2024, 5, 20)) col = c, row = r;
  ASSERT_GE(col, 0);
  const TRect cell = calendar->DayCellRect(col, row);
  const TPoint p{(cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2};
  // A click from the mouse on the day.
  const TPoint at = calendar->ClientToScreen(p);
  TakeForegroundAt(POINT{at.X, at.Y});
  std::vector<INPUT> click = ClickInputs(POINT{at.X, at.Y});
  ASSERT_EQ(SendInput(UINT(click.size()), click.data(), sizeof(INPUT)), click.size());
  ASSERT_TRUE(PumpUntil([&] { return !t.Edit->DroppedDown(); }));
  EXPECT_EQ(t.Edit->CloseUpReason(), crEnter);
  EXPECT_DOUBLE_EQ(t.Edit->Date(), EncodeDateTime(2024, 5, 20, 14, 30, 0, 0)) << "the time of day is kept";
  EXPECT_EQ(t.InnerText(), L"5/20/2024");
  EXPECT_TRUE(t.Edit->ModifiedAfterEnter());
  EXPECT_EQ(t.Markers.Changes, 1);
}

// A stored or bound number that no day of the calendar reaches has no day to
// open on and no time of day to keep: the calendar opens on today as for an
// empty editor, and Enter takes today without a time.
TEST(cxDateEditPopup, ANumberBeyondTheSupportedRangeOpensTheCalendarOnToday) {
  const double values[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                           1e300, -1e300, 1e10, -1e10};
  for (double v : values) {
    SCOPED_TRACE(testing::Message() << v);
    TDateEdForm t;
    t.Edit->SetEditValue(Variant(v));
    t.Focus();
    bool opened = false;
    EXPECT_NO_THROW(opened = t.Open());
    ASSERT_TRUE(opened);
    EXPECT_EQ(t.Edit->Calendar()->SelectDate(), DateEdDay(2024, 5, 10));
    EXPECT_EQ(t.Edit->Calendar()->FirstDate(), DateEdDay(2024, 5, 1));
    t.PopupKey(VK_RETURN);
    ASSERT_FALSE(t.Edit->DroppedDown());
    EXPECT_EQ(t.Edit->Date(), DateEdDay(2024, 5, 10));
    EXPECT_EQ(t.InnerText(), L"5/10/2024");
  }
}

TEST(cxDateEditPopup, TodayAndClearButtonsSetTheEditor) {
  TDateEdForm t;
  t.Edit->SetDate(EncodeDateTime(2023, 1, 2, 8, 0, 0, 0));
  t.Focus();
  ASSERT_TRUE(t.Open());
  t.ClickButton(btnToday);
  ASSERT_TRUE(PumpUntil([&] { return !t.Edit->DroppedDown(); }));
  EXPECT_DOUBLE_EQ(t.Edit->Date(), EncodeDateTime(2024, 5, 10, 8, 0, 0, 0));
  EXPECT_EQ(t.InnerText(), L"5/10/2024");
  ASSERT_TRUE(t.Open());
  t.ClickButton(btnClear);
  ASSERT_TRUE(PumpUntil([&] { return !t.Edit->DroppedDown(); }));
  EXPECT_TRUE(VarIsNull(t.Edit->EditValue()));
  EXPECT_EQ(t.InnerText(), L"");
  // An empty editor opens on today.
  ASSERT_TRUE(t.Open());
  EXPECT_EQ(t.Edit->Calendar()->SelectDate(), DateEdDay(2024, 5, 10));
}

TEST(cxDateEditPopup, ACommitOfTheSameValueAndTextChangesNothing) {
  TDateEdForm t;
  t.Edit->SetDate(DateEdDay(2024, 5, 10));
  t.Focus();
  t.Markers.Changes = 0;
  ASSERT_TRUE(t.Open());
  t.PopupKey(VK_RETURN);
  ASSERT_TRUE(PumpUntil([&] { return !t.Edit->DroppedDown(); }));
  EXPECT_EQ(t.Edit->CloseUpReason(), crEnter);
  EXPECT_EQ(t.Markers.Changes, 0);
  EXPECT_FALSE(t.Edit->ModifiedAfterEnter());
  // A moved selection does commit.
  ASSERT_TRUE(t.Open());
  t.PopupKey(VK_RIGHT);
  t.PopupKey(VK_RETURN);
  ASSERT_TRUE(PumpUntil([&] { return !t.Edit->DroppedDown(); }));
  EXPECT_EQ(t.Edit->Date(), DateEdDay(2024, 5, 11));
  EXPECT_EQ(t.Markers.Changes, 1);
}

TEST(cxDateEditPopup, KeysThatCloseThePopupAndTheirReasons) {
  struct TCase {
    WORD Key;
    std::vector<WORD> Modifiers;
    TcxEditCloseUpReason Reason;
  } cases[] = {
      {VK_DOWN, {VK_MENU}, crClose}, {VK_UP, {VK_MENU}, crClose}, {VK_F4, {}, crClose}, {VK_ESCAPE, {}, crCancel},
  };
  for (const TCase& c : cases) {
    TDateEdForm t;
    t.Edit->SetDate(DateEdDay(2024, 5, 10));
    t.Focus();
    ASSERT_TRUE(t.Open());
    t.PopupKey(VK_RIGHT);
    t.PopupKey(c.Key, c.Modifiers);
    ASSERT_TRUE(PumpUntil([&] { return !t.Edit->DroppedDown(); })) << c.Key;
    EXPECT_EQ(t.Edit->CloseUpReason(), c.Reason) << c.Key;
    EXPECT_EQ(t.Edit->Date(), DateEdDay(2024, 5, 10)) << "closing without Enter commits nothing";
  }
}

// Keys typed while a calendar button or the untouched time editor has the
// focus reach the calendar through the popup window.
TEST(cxDateEditPopup, ClosingKeysReachTheCalendarFromItsButtonsAndTimeEditor) {
  struct TCase {
    bool OnTimeEditor;
    WORD Key;
    std::vector<WORD> Modifiers;
    TcxEditCloseUpReason Reason;
  } cases[] = {
      {false, VK_ESCAPE, {}, crCancel},
      {false, VK_DOWN, {VK_MENU}, crClose},
      {true, VK_ESCAPE, {}, crCancel},
      {true, VK_F4, {}, crClose},
  };
  for (const TCase& c : cases) {
    TDateEdForm t(ckDateTime);
    t.Edit->SetDate(EncodeDateTime(2024, 5, 10, 14, 30, 0, 0));
    t.Focus();
    ASSERT_TRUE(t.Open());
    TcxPopupCalendar* calendar = t.Edit->Calendar();
    TWinControl* target = c.OnTimeEditor ? calendar->TimeEdit()->Control()
                                         : static_cast<TWinControl*>(calendar->Button(btnNow));
    ASSERT_TRUE(target && target->Visible());
    target->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() != calendar->Handle(); }));
    t.PopupKey(c.Key, c.Modifiers);
    ASSERT_TRUE(PumpUntil([&] { return !t.Edit->DroppedDown(); })) << c.Key << " " << c.OnTimeEditor;
    EXPECT_EQ(t.Edit->CloseUpReason(), c.Reason) << c.Key << " " << c.OnTimeEditor;
  }
}

TEST(cxDateEditPopup, DraggingOutOfTheCalendarReturnsTheSelectionToTheEditorsDate) {
  TDateEdForm t;
  t.Edit->SetDate(DateEdDay(2024, 5, 10));
  t.Focus();
  ASSERT_TRUE(t.Open());
  TcxPopupCalendar* calendar = t.Edit->Calendar();
  const TRect cell = calendar->DayCellRect(0, 1);
  const TPoint p{(cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2};
  // From the mouse: pressed on a day, dragged below the calendar (the
  // calendar's capture keeps the moves), then let go.
  const TPoint at = calendar->ClientToScreen(p);
  const TPoint below = calendar->ClientToScreen(TPoint(p.X, calendar->Height() + 30));
  ASSERT_TRUE(SendMouseInput({{at.X, at.Y, 0}, {at.X, at.Y, MOUSEEVENTF_LEFTDOWN}}));
  EXPECT_EQ(calendar->SelectDate(), calendar->GridDate(0, 1));
  ASSERT_TRUE(SendMouseInput({{below.X, below.Y, 0}}));
  EXPECT_EQ(calendar->SelectDate(), DateEdDay(2024, 5, 10));
  EXPECT_TRUE(t.Edit->DroppedDown());
  ASSERT_TRUE(SendMouseInput({{below.X, below.Y, MOUSEEVENTF_LEFTUP}}));
}

TEST(cxDateEditPopup, TabPostsThePopupValueOnlyWhenAsked) {
  for (bool post : {false, true}) {
    TDateEdForm t;
    auto* next = Make<TcxDateEdit>(t.Active.Form.get());
    next->SetParent(t.Active.Form.get());
    next->SetBounds(10, 50, 180, 24);
    t.Edit->Properties()->SetPostPopupValueOnTab(post);
    t.Edit->SetDate(DateEdDay(2024, 5, 10));
    t.Focus();
    ASSERT_TRUE(t.Open());
    t.PopupKey(VK_RIGHT);
    std::vector<INPUT> tab{cxtest::KeyInput(VK_TAB, false), cxtest::KeyInput(VK_TAB, true)};
    cxtest::SendInputs(tab);
    ASSERT_TRUE(PumpUntil([&] { return !t.Edit->DroppedDown(); })) << post;
    EXPECT_EQ(t.Edit->Date(), post ? DateEdDay(2024, 5, 11) : DateEdDay(2024, 5, 10)) << post;
  }
}

TEST(cxDateEditPopup, EscInTheMonthNameListClosesOnlyTheList) {
  TDateEdForm t;
  t.Edit->Properties()->SetYearsInMonthList(false);
  t.Focus();
  ASSERT_TRUE(t.Open());
  TcxMonthListBox* list = t.Edit->Calendar()->MonthListBox();
  list->Popup(t.Edit->Calendar());
  ASSERT_TRUE(PumpUntil([&] { return list->IsVisible(); }));
  ASSERT_FALSE(list->MonthYearMode());
  t.PopupKey(VK_ESCAPE);
  EXPECT_FALSE(list->IsVisible());
  EXPECT_TRUE(t.Edit->DroppedDown());
  t.PopupKey(VK_ESCAPE);
  ASSERT_TRUE(PumpUntil([&] { return !t.Edit->DroppedDown(); }));
  EXPECT_EQ(t.Edit->CloseUpReason(), crCancel);
}

TEST(cxDateEditPopup, TheDateTimeKindCommitsTheTimeEditorsTime) {
  TDateEdForm t(ckDateTime);
  t.Edit->SetDate(EncodeDateTime(2024, 5, 10, 14, 30, 0, 0));
  t.Focus();
  ASSERT_TRUE(t.Open());
  TcxPopupCalendar* calendar = t.Edit->Calendar();
  EXPECT_EQ(calendar->Kind(), ckDateTime);
  EXPECT_EQ(calendar->CalendarButtons(), (TDateButtons{btnClear, btnNow}));
  ASSERT_TRUE(calendar->TimeEdit());
  EXPECT_NEAR(calendar->TimeEdit()->Time(), EncodeTime(14, 30, 0, 0), 1e-9);
  calendar->TimeEdit()->SetTime(EncodeTime(9, 45, 0, 0));
  t.PopupKey(VK_RIGHT);
  t.PopupKey(VK_RETURN);
  ASSERT_TRUE(PumpUntil([&] { return !t.Edit->DroppedDown(); }));
  EXPECT_DOUBLE_EQ(t.Edit->Date(), EncodeDateTime(2024, 5, 11, 9, 45, 0, 0));
}

namespace {

// The pointer goes back where it was: left over a control, it would leave
// the next test's control hot.
struct TDateEdCursorKept {
  POINT At{};
  TDateEdCursorKept() { GetCursorPos(&At); }
  ~TDateEdCursorKept() { SetCursorPos(At.x, At.y); }
};

}  // namespace

// A change handler that frees the editor (an owner that drops it once a date
// is chosen) on a commit from the calendar: the calendar the editor owned
// goes with it and runs nothing more, whichever way the date was committed,
// and typing into the next editor still works.
TEST(cxDateEditPopup, AChangeHandlerThatFreesTheEditorOnACommitEndsTheCalendarToo) {
  TDateEdCursorKept cursor;
  enum TCommit { Day, Enter, Today, Clear, Tab };
  const std::pair<const char*, TCommit> cases[] = {
      {"a day", Day}, {"Enter", Enter}, {"Today", Today}, {"Clear", Clear}, {"Tab", Tab}};
  for (const auto& [name, commit] : cases) {
    SCOPED_TRACE(name);
    TDateEdForm t;
    auto* next = Make<TcxTextEdit>(t.Active.Form.get());
    next->SetParent(t.Active.Form.get());
    next->SetBounds(10, 200, 180, 24);
    t.Edit->Properties()->SetPostPopupValueOnTab(true);
    t.Edit->SetDate(EncodeDateTime(2023, 1, 2, 8, 0, 0, 0));
    t.Focus();
    ASSERT_TRUE(t.Open());
    TcxPopupCalendar* calendar = t.Edit->Calendar();
    if (commit == Enter || commit == Tab) t.PopupKey(VK_RIGHT);
    cxtest::TEditFreer freer;
    cxtest::BindFreeingHandler(t.Edit, cxtest::TFreeingEvent::Change, freer);
    TcxObjectLinkScope alive(t.Edit);
    switch (commit) {
      case Day: {
        const TRect r = calendar->DayCellRect(3, 3);
        cxtest::ClickAt(calendar->ClientToScreen(TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}));
        break;
      }
      case Today: cxtest::ClickAt(calendar->Button(btnToday)->ClientToScreen(TPoint{5, 5})); break;
      case Clear: cxtest::ClickAt(calendar->Button(btnClear)->ClientToScreen(TPoint{5, 5})); break;
      case Enter: cxtest::SendInputs(cxtest::KeyTapInputs({VK_RETURN})); break;
      case Tab: cxtest::SendInputs(cxtest::KeyTapInputs({VK_TAB})); break;
    }
    cxtest::ExpectFreedAndTypingGoesOn(t, alive, freer, next);
  }
}

// A close-up handler that frees the editor (an owner that drops it once the
// calendar closes) may run from every way the calendar closes the popup: the
// calendar, its buttons and its month list go with the editor and run nothing
// more, and typing into the next editor still works.
TEST(cxDateEditPopup, ACloseUpHandlerThatFreesTheEditorEndsTheCalendarToo) {
  TDateEdCursorKept cursor;
  enum TClose { Day, Enter, Esc, AltDown, Today, EscOnButton, EscWithMonthListHeld };
  const std::pair<const char*, TClose> cases[] = {
      {"a day", Day},       {"Enter", Enter}, {"Esc", Esc}, {"Alt+Down", AltDown}, {"Today", Today},
      {"Esc on a button", EscOnButton}, {"Esc with the month list held open", EscWithMonthListHeld}};
  for (const auto& [name, close] : cases) {
    SCOPED_TRACE(name);
    TDateEdForm t(close == EscOnButton ? ckDateTime : ckDate);
    auto* next = Make<TcxTextEdit>(t.Active.Form.get());
    next->SetParent(t.Active.Form.get());
    next->SetBounds(10, 200, 180, 24);
    t.Edit->SetDate(EncodeDateTime(2023, 1, 2, 8, 0, 0, 0));
    t.Focus();
    ASSERT_TRUE(t.Open());
    TcxPopupCalendar* calendar = t.Edit->Calendar();
    auto centre = [&](const TRect& R) {
      return calendar->ClientToScreen(TPoint{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
    };
    if (close == EscOnButton) {
      calendar->Button(btnNow)->SetFocus();
      ASSERT_TRUE(PumpUntil([&] { return GetFocus() != calendar->Handle(); }));
    }
    INPUT release{};
    release.type = INPUT_MOUSE;
    release.mi.dwFlags = MOUSEEVENTF_LEFTUP;
    if (close == EscWithMonthListHeld) {
      const TPoint at = centre(calendar->ViewInfo().MonthRegion);
      ASSERT_TRUE(SendMouseInput({{at.X, at.Y, 0}, {at.X, at.Y, MOUSEEVENTF_LEFTDOWN}}));
      TcxMonthListBox* list = calendar->MonthListBox();
      ASSERT_TRUE(PumpUntil([&] { return list->IsVisible(); }));
      // Held below the list: its scroll timer runs.
      const TPoint below = list->ClientToScreen(TPoint(5, list->ClientHeight() + 60));
      ASSERT_TRUE(SendMouseInput({{below.X, below.Y, 0}}));
      ASSERT_TRUE(list->ScrollTimer()->Enabled());
    }
    cxtest::TEditFreer freer;
    cxtest::BindFreeingHandler(t.Edit, cxtest::TFreeingEvent::CloseUp, freer);
    TcxObjectLinkScope alive(t.Edit);
    switch (close) {
      case Day: cxtest::ClickAt(centre(calendar->DayCellRect(3, 3))); break;
      case Today: cxtest::ClickAt(calendar->Button(btnToday)->ClientToScreen(TPoint{5, 5})); break;
      case Enter: cxtest::SendInputs(cxtest::KeyTapInputs({VK_RETURN})); break;
      case Esc:
      case EscOnButton:
      case EscWithMonthListHeld: cxtest::SendInputs(cxtest::KeyTapInputs({VK_ESCAPE})); break;
      case AltDown:
        cxtest::SendInputs({cxtest::KeyInput(VK_MENU, false), cxtest::KeyInput(VK_DOWN, false),
                            cxtest::KeyInput(VK_DOWN, true), cxtest::KeyInput(VK_MENU, true)});
        break;
    }
    cxtest::ExpectFreedAndTypingGoesOn(t, alive, freer, next);
    if (close == EscWithMonthListHeld) cxtest::SendInputs({release});
  }
}

// The popup's clock follows the locale's time format: 24 hours with a 24-hour
// hour item, 12 with a 12-hour one, and 12 without an hour item at all.
TEST(cxDateEditPopup, TheClockFollowsTheLocalesTimeFormat) {
  struct TCase {
    const wchar_t* Format;
    bool Use24Hours;
    TcxTimeEditTimeFormat TimeFormat;
  } cases[] = {
      {L"HH:mm:ss", true, tfHourMinSec},
      {L"h:mm AM/PM", false, tfHourMin},
      {L"mm:ss", false, tfHourMinSec},
  };
  for (const TCase& c : cases) {
    TDateEdForm t(ckDateTime);
    const String saved = FormatSettings().LongTimeFormat;
    FormatSettings().LongTimeFormat = c.Format;
    cxFormatControllerInstance()->GetFormats();
    TFinally restore{[&] {
      FormatSettings().LongTimeFormat = saved;
      cxFormatControllerInstance()->GetFormats();
    }};
    t.Focus();
    ASSERT_TRUE(t.Open());
    EXPECT_EQ(t.Edit->Calendar()->Use24HourFormat(), c.Use24Hours) << String(c.Format);
    EXPECT_EQ(t.Edit->Calendar()->TimeFormat(), c.TimeFormat) << String(c.Format);
  }
}

// ---- the masked date-and-time field

TEST(cxDateEditMask, TimeItemsOfTheDateTimeMaskBlankAsZero) {
  TcxDateTestLocale locale(cxDateTestEnglish);
  auto properties = MakeOwned<TcxDateEditProperties>(nullptr);
  properties->SetKind(ckDateTime);
  ASSERT_EQ(properties->InputKind(), ikMask);
  const TcxDateTimeFormatInfo& info = cxFormatControllerInstance()->DateTimeFormatInfo();
  int hourAt = 0, dayAt = 0, suffixAt = 0;
  for (int pos = 1; pos < 40; ++pos) {
    TcxDateTimeFormatItemInfo item;
    if (!TcxFormatController::GetDateTimeFormatItemStandardMaskInfo(info, pos, item)) break;
    if (item.Kind == dtikHour && !hourAt) hourAt = pos;
    if (item.Kind == dtikDay && !dayAt) dayAt = pos;
    if (item.Kind == dtikTimeSuffix && !suffixAt) suffixAt = pos;
  }
  ASSERT_GT(hourAt, 0);
  ASSERT_GT(dayAt, 0);
  TcxTimeEditItemInfo timeInfo;
  ASSERT_TRUE(properties->GetTimeItemInfo(hourAt, timeInfo));
  EXPECT_EQ(timeInfo.Kind, 0);
  EXPECT_EQ(timeInfo.ItemZoneStart, hourAt);
  EXPECT_EQ(timeInfo.Use24HourFormat, suffixAt == 0);
  EXPECT_EQ(properties->GetTimeItemBlankChar(hourAt), L'0');
  EXPECT_FALSE(properties->GetTimeItemInfo(dayAt, timeInfo));
  EXPECT_EQ(properties->GetTimeItemBlankChar(dayAt), L' ');
  if (suffixAt) {
    EXPECT_EQ(properties->GetTimeItemBlankChar(suffixAt), Char(0));
  }
  // The date kind has no time items.
  properties->SetKind(ckDate);
  EXPECT_FALSE(properties->GetTimeItemInfo(hourAt, timeInfo));
}

// ---- the users' locale

TEST(cxDateEditChinese, TypingAndTheCalendarUnderTheChineseLocale) {
  TDateEdForm t(ckDate, cxDateTestChinese);
  ASSERT_TRUE(cxUsesGregorianDates());
  t.Focus();
  t.Type(L"2024/6/1");
  ASSERT_TRUE(t.Edit->ValidateEdit(false));
  EXPECT_EQ(t.Edit->Date(), DateEdDay(2024, 6, 1));
  EXPECT_EQ(t.InnerText(), L"2024/6/1");
  ASSERT_TRUE(t.Open());
  EXPECT_EQ(t.Edit->Calendar()->SelectDate(), DateEdDay(2024, 6, 1));
  t.ClickButton(btnToday);
  ASSERT_TRUE(PumpUntil([&] { return !t.Edit->DroppedDown(); }));
  EXPECT_EQ(t.Edit->Date(), DateEdDay(2024, 5, 10));
  EXPECT_EQ(t.InnerText(), L"2024/5/10");
  // The last supported day, typed.
  t.Retype(L"9999/12/31");
  ASSERT_TRUE(t.Edit->ValidateEdit(false));
  EXPECT_EQ(t.Edit->Date(), DateEdDay(9999, 12, 31));
}

// ---- registration

TEST(cxDateEditModule, RegisteredWithItsFilterHelper) {
  EXPECT_EQ(cxEditPropertiesRegistry()->FindByDescription(L"DateEdit"), TcxDateEditProperties::StaticClass());
  TcxCustomFilterEditHelperClass helper = cxFilterEditsControllerInstance()->FindHelper(TcxDateEditProperties::StaticClass());
  ASSERT_EQ(helper, TcxFilterDateEditHelper::Instance());
  auto properties = MakeOwned<TcxDateEditProperties>(nullptr);
  const TcxFilterControlOperators basic{fcoEqual,   fcoNotEqual,     fcoLess,   fcoLessEqual,
                                        fcoGreater, fcoGreaterEqual, fcoBlanks, fcoNonBlanks};
  EXPECT_EQ(helper->GetSupportedFilterOperators(properties.get(), nullptr, false), basic);
  const TcxFilterControlOperators extended = helper->GetSupportedFilterOperators(properties.get(), nullptr, true);
  for (int op = fcoNone; op <= fcoInFuture; ++op) {
    const bool expected = basic.Contains(TcxFilterControlOperator(op)) || op >= fcoBetween;
    EXPECT_EQ(extended.Contains(TcxFilterControlOperator(op)), expected) << op;
  }
  auto filterProperties = MakeOwned<TcxDateEditProperties>(nullptr);
  properties->SetSaveTime(false);
  properties->SetInputKind(ikStandard);
  helper->InitializeProperties(filterProperties.get(), properties.get(), true);
  EXPECT_EQ(filterProperties->DateButtons(), (TDateButtons{btnClear, btnToday}));
  EXPECT_EQ(filterProperties->DateOnError(), deNull);
  EXPECT_EQ(filterProperties->InputKind(), ikRegExpr);
  EXPECT_TRUE(filterProperties->SaveTime());
}

// A form saved with popup, drag or mouse handlers or a fixed height must read them back.
TEST(cxDateEditModule, PopupEventsAndAutoSizeAreStreamed) {
  for (const Char* name : {L"OnCloseUp", L"OnInitPopup", L"OnPopup", L"OnChange", L"OnValidate"})
    EXPECT_NE(TcxDateEditProperties::StaticClass()->FindProperty(name), nullptr) << Utf8(name);
  for (const Char* name : {L"OnDragDrop", L"OnDragOver", L"OnEndDrag", L"OnStartDrag", L"OnMouseEnter"})
    EXPECT_NE(TcxDateEdit::StaticClass()->FindProperty(name), nullptr) << Utf8(name);
  const TPropInfo* autoSize = TcxDateEdit::StaticClass()->FindProperty(L"AutoSize");
  ASSERT_NE(autoSize, nullptr);
  EXPECT_TRUE(autoSize->HasDefault);
  EXPECT_EQ(autoSize->Default, 1);
  auto edit = MakeOwned<TcxDateEdit>(nullptr);
  autoSize->SetOrd(edit.get(), 0);
  EXPECT_FALSE(edit->AutoSize());
}

// An emptied text of the date kind keeps the remembered time of day alone as
// its value; the change handlers that the new value fires may free the
// editor, whichever way the validation came (the keys, or the program's own
// call while no change is held back): the validation ends there.
TEST(cxDateEditTyping, AHandlerThatFreesTheEditorAsTheTimeAloneIsKeptEndsTheValidation) {
  TcxDateTestLocale locale(cxDateTestEnglish);
  const std::pair<const char*, std::function<void(TcxCustomEdit*)>> ways[] = {
      {"Enter", [](TcxCustomEdit*) { cxtest::SendInputs(cxtest::KeyTapInputs({VK_RETURN})); }},
      {"Tab", [](TcxCustomEdit*) { cxtest::SendInputs(cxtest::KeyTapInputs({VK_TAB})); }},
      {"from code", [](TcxCustomEdit* AEdit) { AEdit->ValidateEdit(false); }}};
  for (const auto& [way, act] : ways)
    for (cxtest::TFreeingEvent event : {cxtest::TFreeingEvent::EditValueChanged, cxtest::TFreeingEvent::Change}) {
      SCOPED_TRACE(std::string(way) + (event == cxtest::TFreeingEvent::Change ? ", OnChange" : ", OnEditValueChanged"));
      THeapGuard guard;
      cxtest::ExpectStepMayFreeEditor(
          [](TForm* AForm) -> TcxCustomEdit* {
            auto* edit = Make<TcxDateEdit>(AForm);
            edit->Properties()->SetInputKind(ikStandard);
            edit->SetDate(EncodeDateTime(2024, 5, 10, 14, 30, 0, 0));
            return edit;
          },
          event, 1,
          [](cxtest::TEditTyping& t, TcxCustomEdit* AEdit) {
            static_cast<TcxDateEdit*>(AEdit)->SelectAll();
            t.Press(VK_DELETE);
            ASSERT_EQ(t.InnerText(), L"");
          },
          act);
    }
}

// In the running editor, not only in its properties: Delete over the time's
// digits leaves zeros, the date's blanks, and the designator as it was.
TEST(cxDateEditMask, DeletingInTheRunningEditorBlanksTimeDigitsAsZero) {
  const struct {
    const char* Name;
    int SelStart, SelLength;
    const wchar_t* Text;
  } cases[] = {
      {"the hour", 11, 2, L"05/10/2024 00:30:00 PM"},
      {"everything", 0, 22, L"  /  /     00:00:00 PM"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TDateEdForm t(ckDateTime);
    t.Edit->SetDate(EncodeDateTime(2024, 5, 10, 14, 30, 0, 0));
    t.Focus();
    ASSERT_EQ(t.InnerText(), L"05/10/2024 02:30:00 PM");
    t.Edit->SetSelection(c.SelStart, c.SelLength);
    t.Press(VK_DELETE);
    EXPECT_EQ(t.InnerText(), c.Text);
  }
}

// A date that is no day (not finite, or beyond the supported range; such a
// value reads back unchanged from a stored form) shows as an empty editor in
// every input kind, focused or not, and a real date after it still shows.
TEST(cxDateEdit, ADateThatIsNoDayShowsEmptyInEveryInputKind) {
  TEscapedExceptions escapes;
  const double values[] = {std::numeric_limits<double>::quiet_NaN(), 1e10, -1e10};
  for (TcxInputKind input : {ikStandard, ikMask, ikRegExpr}) {
    for (TcxCalendarKind kind : {ckDate, ckDateTime}) {
      for (double v : values) {
        SCOPED_TRACE(testing::Message() << "input " << static_cast<int>(input) << " kind " << static_cast<int>(kind)
                                        << " value " << v);
        escapes.Messages.clear();
        TDateEdForm t(kind);
        t.Edit->Properties()->SetInputKind(input);
        auto* next = Make<TcxTextEdit>(t.Active.Form.get());
        next->SetParent(t.Active.Form.get());
        next->SetBounds(10, 200, 180, 24);
        auto shown = [&] { return t.Edit->InnerEdit()->GetControl()->Text(); };
        const Variant date = VarFromDateTime(v);
        EXPECT_NO_THROW(t.Edit->SetEditValue(date));
        EXPECT_EQ(shown(), L"");
        t.Focus();
        PumpQueuedMessages();
        EXPECT_EQ(Trim(shown()), Trim(t.Edit->ActiveProperties()->GetEmptyText(true)));
        t.Retype(kind == ckDate ? L"06/03/2024" : L"06/03/2024 12:00:00 PM");
        EXPECT_TRUE(t.Edit->ValidateEdit(false)) << Utf8(shown());
        EXPECT_DOUBLE_EQ(t.Edit->Date(), DateEdDay(2024, 6, 3) + (kind == ckDate ? 0 : 0.5));
        t.Edit->SetEditValue(date);
        next->SetFocus();
        ASSERT_TRUE(PumpUntil([&] { return !t.Edit->Focused(); }));
        PumpQueuedMessages();
        EXPECT_EQ(shown(), L"");
        for (bool focused : {false, true}) {
          Variant display(L"?");
          EXPECT_NO_THROW(t.Edit->ActiveProperties()->PrepareDisplayValue(date, display, focused));
          EXPECT_EQ(VarToStr(display), t.Edit->ActiveProperties()->GetEmptyText(focused));
        }
        for (bool inplace : {false, true}) {
          String text = L"?";
          EXPECT_NO_THROW(text = t.Edit->ActiveProperties()->GetDisplayText(date, false, inplace));
          EXPECT_EQ(text, L"");
        }
        EXPECT_EQ(escapes.Messages, std::vector<std::string>{});
        t.Edit->SetDate(DateEdDay(2024, 6, 3));
        EXPECT_EQ(shown(), L"6/3/2024");
      }
    }
  }
}
