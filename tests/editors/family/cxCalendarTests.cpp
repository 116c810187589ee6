#include "platform/WinApi.h"
#include "editors/family/cxCalendar.h"
#include "editors/family/cxTimeEdit.h"

#include "editors/family/cxButtons.h"
#include "foundation/cxControlsTimer.h"
#include "foundation/cxLookAndFeelPainters.h"
#include "platform/core/Filer.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"
#include "platform/gui/Forms.h"
#include "platform/gui/StdCtrls.h"
#include "tests/editors/core/cxDateTestSupport.h"
#include "tests/foundation/cxContainerTestSupport.h"
#include "tests/foundation/cxControlsTestSupport.h"
#include "tests/support/MouseInput.h"
#include "tests/support/FreedMemory.h"
#include "tests/support/GuardedHeap.h"
#include "tests/support/KeyInput.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestDib.h"
#include "tests/support/TestObjects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// A calendar that counts its commits and its requests to close.
class TCountingCalendar : public TcxCustomCalendar {
 public:
  using TcxCustomCalendar::TcxCustomCalendar;
  using TcxCustomCalendar::ActivePainter;
  int Commits = 0;
  int Closes = 0;
  int Markers = 0;
  TcxEditCloseUpReason LastReason = crUnknown;
  void HidePopup(TcxEditCloseUpReason AReason) override {
    ++Closes;
    LastReason = AReason;
    TcxCustomCalendar::HidePopup(AReason);
  }
  void Committed(TObject*) { ++Commits; }
  void KeyWent(TObject*, Word& AKey, TShiftState) {
    if (AKey == VK_F13) ++Markers;
  }
};

// A shown calendar on a form; "now" is 10 May 2024 14:30 and the locale is
// US English unless a test says otherwise.
struct TCalendarForm {
  // The library's timers (the arrows' repeat, the month list's scrolling)
  // tick only when a test delivers a tick, however long the input takes.
  TTimerStandIn Timers;
  TcxDateTestNow Now{EncodeDateTime(2024, 5, 10, 14, 30, 0, 0)};
  Owned<TForm> Form{Make<TForm>(nullptr, 0)};
  TCountingCalendar* Calendar;
  explicit TCalendarForm(TcxCalendarKind AKind = ckDate) {
    Form->SetBounds(40, 40, 520, 420);
    Calendar = Make<TCountingCalendar>(Form.get());
    Calendar->SetParent(Form.get());
    Calendar->SetLeft(10);
    Calendar->SetTop(10);
    Calendar->SetKind(AKind);
    Calendar->OnDateTimeChanged = TNotifyEvent::Bind<&TCountingCalendar::Committed>(Calendar);
    Calendar->OnKeyDown = TKeyEvent::Bind<&TCountingCalendar::KeyWent>(Calendar);
    Form->Show();
    PumpQueuedMessages();
  }
  TPoint CellCentre(int ACol, int ARow) {
    const TRect r = Calendar->DayCellRect(ACol, ARow);
    return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
  }
  static TPoint Centre(const TRect& R) { return {(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2}; }
  // From the mouse, at a point in a control's client coordinates: the
  // pointer moves there, then the left button goes down or up (none: a move
  // alone); the capture decides who gets it.
  static void MouseAt(TControl* AControl, TPoint P, DWORD AButtons = 0) {
    const TPoint s = AControl->ClientToScreen(P);
    ASSERT_TRUE(SendMouseInput({{s.X, s.Y, 0}, {s.X, s.Y, AButtons}}));
  }
  void Press(TPoint P) { MouseAt(Calendar, P, MOUSEEVENTF_LEFTDOWN); }
  void Release(TPoint P) { MouseAt(Calendar, P, MOUSEEVENTF_LEFTUP); }
  void Click(TPoint P) {
    Press(P);
    Release(P);
  }
  void DoubleClick(TPoint P) {
    const TPoint s = Calendar->ClientToScreen(P);
    ASSERT_TRUE(SendMouseClick(POINT{s.X, s.Y}, false, true));
  }
  // Real keys, then the marker; the calendar has the focus.
  void Type(const std::vector<std::pair<WORD, bool>>& AKeys) {
    Calendar->SetFocus();
    Calendar->Markers = 0;
    std::vector<INPUT> inputs = KeysThenMarker(AKeys, false);
    ASSERT_EQ(SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT)), inputs.size());
    ASSERT_TRUE(PumpUntil([&] { return Calendar->Markers == 1; }));
    PumpQueuedMessages();
  }
};

std::vector<std::pair<WORD, bool>> CalendarKeyTap(WORD AKey, WORD AModifier = 0) {
  std::vector<std::pair<WORD, bool>> keys;
  if (AModifier) keys.push_back({AModifier, false});
  keys.push_back({AKey, false});
  keys.push_back({AKey, true});
  if (AModifier) keys.push_back({AModifier, true});
  return keys;
}

class TCalendarPixels : public TTestDib {
 public:
  using TTestDib::TTestDib;
  TColor At(int x, int y) const {
    const DWORD raw = RawAt(x, y);
    return TColor(RGB((raw >> 16) & 0xFF, (raw >> 8) & 0xFF, raw & 0xFF));
  }
};

}  // namespace

// ---- The grid

TEST(cxCalendarGrid, MonthStartingOnTheFirstWeekDayStartsInTheSecondRow) {
  TcxDateTestLocale locale(cxDateTestEnglish);
  // September 2024 begins on a Sunday, the first day of the US week;
  // May 2024 on a Wednesday.
  const TDateTime september = EncodeDate(2024, 9, 1), may = EncodeDate(2024, 5, 1);
  ASSERT_EQ(cxDayIndexInWeek(september), 0);
  EXPECT_EQ(cxCalendarGridDate(september, 0, 0), EncodeDate(2024, 8, 25));
  EXPECT_EQ(cxCalendarGridDate(september, 0, 1), september);
  EXPECT_EQ(cxCalendarGridDate(september, 6, 5), EncodeDate(2024, 10, 5));
  EXPECT_EQ(cxCalendarGridDate(may, 0, 0), EncodeDate(2024, 4, 28));
  EXPECT_EQ(cxCalendarGridDate(may, 3, 0), may);
  EXPECT_EQ(cxCalendarGridDate(may, 6, 5), EncodeDate(2024, 6, 8));
  // The earliest month has no week before it to show.
  const TDateTime earliest = cxMinDateValue;
  EXPECT_LE(cxCalendarGridDate(earliest, 0, 0), earliest);
  EXPECT_GT(cxCalendarGridDate(earliest, 0, 0), earliest - 7);
}

TEST(cxCalendarGrid, DateAtPointFollowsTheCellsAndAnswersNullOutsideThem) {
  TcxDateTestLocale locale(cxDateTestEnglish);
  TCalendarForm form;
  form.Calendar->SetSelectDate(EncodeDate(2024, 9, 15));
  ASSERT_EQ(form.Calendar->FirstDate(), EncodeDate(2024, 9, 1));
  EXPECT_EQ(form.Calendar->GetFirstVisibleDate(), EncodeDate(2024, 8, 25));
  EXPECT_EQ(form.Calendar->GetLastDateOfMonth(), EncodeDate(2024, 9, 30));
  const TRect first = form.Calendar->DayCellRect(0, 0), last = form.Calendar->DayCellRect(6, 5);
  EXPECT_EQ(form.Calendar->GetDateAtPoint(first.Left, first.Top), EncodeDate(2024, 8, 25));
  EXPECT_EQ(form.Calendar->GetDateAtPoint(last.Right - 1, last.Bottom - 1), EncodeDate(2024, 10, 5));
  EXPECT_EQ(form.Calendar->GetDateAtPoint(first.Left - 1, first.Top), NullDate);
  EXPECT_EQ(form.Calendar->GetDateAtPoint(first.Left, first.Top - 1), NullDate);   // the day-name row
  EXPECT_EQ(form.Calendar->GetDateAtPoint(last.Right, last.Top), NullDate);
  EXPECT_EQ(form.Calendar->GetDateAtPoint(-5, -5), NullDate);
}

// ---- Layout

TEST(cxCalendarLayout, TheCalendarSizesItselfAroundHeaderGridAndButtons) {
  for (TcxCalendarKind kind : {ckDate, ckDateTime}) {
    TCalendarForm form(kind);
    TcxCustomCalendar* c = form.Calendar;
    const TcxCalendarViewInfo& vi = c->ViewInfo();
    const TSize size = c->CalculateSize();
    EXPECT_EQ(c->Width(), size.cx);
    EXPECT_EQ(c->Height(), size.cy);
    // A requested size is replaced by the calendar's own.
    c->SetBounds(c->Left(), c->Top(), 30, 30);
    EXPECT_EQ(c->Width(), size.cx) << int(kind);
    EXPECT_EQ(vi.LastVisibleArrow, caNextYear);
    EXPECT_LT(vi.ArrowRects[caPrevMonth].Right, vi.ArrowRects[caNextMonth].Left);
    EXPECT_LE(vi.ArrowRects[caNextMonth].Right, vi.ArrowRects[caPrevYear].Left + 1);
    EXPECT_LT(vi.ArrowRects[caPrevYear].Right, vi.ArrowRects[caNextYear].Left + 1);
    EXPECT_LE(vi.HeaderRegion.Bottom, vi.CalendarRect.Top);
    EXPECT_EQ(c->DayCellRect(0, 0).Top, vi.CalendarRect.Top + c->DaysOfWeekHeight());
    EXPECT_LE(c->DayCellRect(6, 5).Bottom, vi.CalendarRect.Bottom);
    for (TCalendarButton b : {btnToday, btnClear}) {
      TcxButton* button = c->Button(b);
      ASSERT_TRUE(button->Visible());
      EXPECT_GE(button->Top(), vi.CalendarRect.Bottom - 1) << int(kind);
      EXPECT_LE(button->Left() + button->Width(), c->Width());
    }
    EXPECT_EQ(c->Button(btnOk)->Visible(), kind == ckDateTime);
    EXPECT_FALSE(c->Button(btnNow)->Visible());
    if (kind == ckDateTime) {
      EXPECT_GT(c->ClockSize(), 0);
      EXPECT_GE(c->Clock()->Left(), vi.CalendarRect.Right);
      EXPECT_TRUE(c->Clock()->Visible());
    }
  }
}

// A stored font may name a size near the integer range: the calendar still
// takes the size its metrics give, in range, and a larger font never gives a
// smaller calendar.
TEST(cxCalendarLayout, AFontSizeNearTheIntegerRangeGivesASizeInRange) {
  TCalendarForm f(ckDateTime);
  f.Calendar->SetWeekNumbers(true);
  TSize before{0, 0};
  for (int height : {-2000000, -2147483647}) {
    SCOPED_TRACE(height);
    f.Calendar->Font()->SetHeight(height);
    PumpQueuedMessages();
    const TSize size = f.Calendar->CalculateSize();
    EXPECT_GT(size.cx, 0);
    EXPECT_GT(size.cy, 0);
    EXPECT_EQ(f.Calendar->Width(), size.cx);
    EXPECT_EQ(f.Calendar->Height(), size.cy);
    EXPECT_GE(f.Calendar->ClockSize(), 0);
    EXPECT_GE(size.cx, before.cx);
    EXPECT_GE(size.cy, before.cy);
    before = size;
  }
}

// A font given by its cell height (a positive height, which reads back as a
// negative size) lays the calendar out as its point size does: the month
// stays inside the control and the buttons below the weeks, not over them.
TEST(cxCalendarLayout, AFontGivenByItsCellHeightKeepsTheMonthInsideAndTheButtonsBelowIt) {
  for (TcxCalendarKind kind : {ckDate, ckDateTime}) {
    SCOPED_TRACE(int(kind));
    TCalendarForm f(kind);
    TCountingCalendar* c = f.Calendar;
    c->Font()->SetHeight(16);
    ASSERT_LT(c->Font()->Size(), 0);
    const TRect grid = c->ViewInfo().CalendarRect;
    const TRect client = c->ClientRect();
    EXPECT_GE(grid.Left, 0);
    EXPECT_LE(grid.Right, client.Right);
    EXPECT_GE(c->ViewInfo().HeaderRegion.Left, 0);
    for (TCalendarButton b : {btnToday, btnClear, btnOk}) {
      TcxButton* button = c->Button(b);
      if (!button->Visible()) continue;
      const TRect r = button->BoundsRect();
      EXPECT_GE(r.Top, grid.Bottom) << int(b);
      EXPECT_GE(r.Left, 0) << int(b);
      EXPECT_LE(r.Bottom, client.Bottom) << int(b);
    }
  }
}

TEST(cxCalendarLayout, WithoutFlatTheArrowsMoveInwardAndWideButtonsCentreTheMonth) {
  TCalendarForm form;
  TcxCustomCalendar* c = form.Calendar;
  const TRect flatArrow = c->ViewInfo().ArrowRects[caPrevMonth];
  c->SetFlat(false);
  EXPECT_EQ(c->ViewInfo().ArrowRects[caPrevMonth].Left, flatArrow.Left + 1);
  EXPECT_EQ(c->ViewInfo().ArrowRects[caPrevMonth].Top, flatArrow.Top + 1);
  c->SetArrowsForYear(false);
  EXPECT_EQ(c->ViewInfo().LastVisibleArrow, caNextMonth);
  EXPECT_EQ(c->ViewInfo().MonthRegion.Right, c->ViewInfo().ArrowRects[caNextMonth].Left);
  // The four buttons of the date-and-time kind all fit, in their order.
  c->SetKind(ckDateTime);
  c->SetCalendarButtons(TDateButtons{btnClear, btnNow, btnToday});
  EXPECT_TRUE(c->Button(btnNow)->Visible());
  EXPECT_GE(c->Width(), c->ColWidth() + (c->ButtonWidth() + c->ColWidth()) * 4);
  for (TCalendarButton b : {btnToday, btnNow, btnClear, btnOk}) {
    EXPECT_GE(c->Button(b)->Left(), 0);
    EXPECT_LE(c->Button(b)->Left() + c->Button(b)->Width(), c->Width());
  }
  EXPECT_LT(c->Button(btnToday)->Left(), c->Button(btnNow)->Left());
  EXPECT_LT(c->Button(btnClear)->Left(), c->Button(btnOk)->Left());

  // Buttons wider than the month: the control takes their width and the
  // month is centred in it.
  c->SetKind(ckDate);
  c->Button(btnToday)->SetCaption(L"Today, with a caption far wider than a day");
  c->SetFlat(true);  // lays the calendar out again
  ASSERT_GT(c->SpaceWidth(), 0);
  EXPECT_EQ(c->Width(), c->ColWidth() + (c->ButtonWidth() + c->ColWidth()) * 2);
  const TRect grid = c->ViewInfo().CalendarRect;
  EXPECT_EQ(grid.Left, c->SpaceWidth());
  const int right = c->Width() - grid.Right;
  EXPECT_TRUE(right == c->SpaceWidth() || right == c->SpaceWidth() + 1) << right << " " << c->SpaceWidth();
}

// ---- Keys

TEST(cxCalendarInput, KeysMoveTheSelectionAndTheViewFollows) {
  TcxDateTestLocale locale(cxDateTestEnglish);
  TCalendarForm form;
  struct Case {
    WORD Key;
    WORD Modifier;
    TDateTime From;
    TDateTime To;
  };
  const Case cases[] = {
      {VK_LEFT, 0, EncodeDate(2024, 3, 1), EncodeDate(2024, 2, 29)},
      {VK_RIGHT, 0, EncodeDate(2024, 12, 31), EncodeDate(2025, 1, 1)},
      {VK_UP, 0, EncodeDate(2024, 5, 3), EncodeDate(2024, 4, 26)},
      {VK_DOWN, 0, EncodeDate(2024, 5, 30), EncodeDate(2024, 6, 6)},
      // The calendar table's month addition: 31 January + 1 month is the last of February.
      {VK_NEXT, 0, EncodeDate(2024, 1, 31), EncodeDate(2024, 2, 29)},
      {VK_PRIOR, 0, EncodeDate(2024, 3, 31), EncodeDate(2024, 2, 29)},
      {VK_HOME, 0, EncodeDate(2024, 5, 16), EncodeDate(2024, 5, 12)},   // Thursday to Sunday
      {VK_END, 0, EncodeDate(2024, 5, 16), EncodeDate(2024, 5, 18)},
      {VK_HOME, VK_CONTROL, EncodeDate(2024, 5, 16), EncodeDate(2024, 5, 1)},
      {VK_END, VK_CONTROL, EncodeDate(2024, 2, 10), EncodeDate(2024, 2, 29)},
      // Alt with Up belongs to the popup that shows the calendar.
      {VK_UP, VK_MENU, EncodeDate(2024, 5, 16), EncodeDate(2024, 5, 16)},
      // The edges of the supported range: nothing before 1 January 100 or after
      // 31 December 9999; the table's month addition stops at them.
      {VK_LEFT, 0, EncodeDate(100, 1, 1), EncodeDate(100, 1, 1)},
      {VK_RIGHT, 0, EncodeDate(9999, 12, 31), EncodeDate(9999, 12, 31)},
      {VK_NEXT, 0, EncodeDate(9999, 12, 5), EncodeDate(9999, 12, 31)},
      {VK_PRIOR, 0, EncodeDate(100, 1, 20), EncodeDate(100, 1, 1)},
  };
  for (const Case& c : cases) {
    form.Calendar->SetSelectDate(c.From);
    form.Type(CalendarKeyTap(c.Key, c.Modifier));
    EXPECT_EQ(form.Calendar->SelectDate(), c.To) << c.Key << " from " << c.From;
    EXPECT_EQ(form.Calendar->FirstDate(), cxCalendarMonthStart(c.To)) << c.Key;
  }
}

// ---- Mouse

TEST(cxCalendarInput, DayClickCommitsInTheDateKindAndOnlySelectsInTheDateTimeKind) {
  TCalendarForm form;
  TCountingCalendar* c = form.Calendar;
  c->SetSelectDate(EncodeDate(2024, 5, 10));
  // Date kind: a click on a day commits it and asks to close.
  form.Click(form.CellCentre(4, 2));
  EXPECT_EQ(c->SelectDate(), c->GridDate(4, 2));
  EXPECT_EQ(c->Commits, 1);
  EXPECT_EQ(c->Closes, 1);
  EXPECT_EQ(c->LastReason, crEnter);
  // A click on the day-name row closes without a change.
  const TDateTime before = c->SelectDate();
  const TRect cell = c->DayCellRect(2, 0);
  form.Click(TPoint{(cell.Left + cell.Right) / 2, cell.Top - 3});
  EXPECT_EQ(c->SelectDate(), before);
  EXPECT_EQ(c->Commits, 1);
  EXPECT_EQ(c->Closes, 2);
  // A drag with the button held selects the day under the cursor.
  form.Press(form.CellCentre(1, 1));
  const TPoint to = form.CellCentre(3, 3);
  TCalendarForm::MouseAt(c, TPoint(to.X, to.Y));
  EXPECT_EQ(c->SelectDate(), c->GridDate(3, 3));
  form.Release(to);
  EXPECT_EQ(c->Commits, 2);

  // Date-and-time kind: a single click selects; a click on a day of the next
  // month turns the page; a double click commits.
  c->SetKind(ckDateTime);
  c->SetSelectDate(EncodeDate(2024, 5, 10));
  c->Commits = c->Closes = 0;
  form.Click(form.CellCentre(1, 1));
  EXPECT_EQ(c->SelectDate(), EncodeDate(2024, 5, 6));
  EXPECT_EQ(c->Commits, 0);
  EXPECT_EQ(c->Closes, 0);
  form.Click(form.CellCentre(6, 5));   // 8 June
  EXPECT_EQ(c->FirstDate(), EncodeDate(2024, 6, 1));
  form.DoubleClick(form.CellCentre(2, 2));
  EXPECT_EQ(c->Commits, 1);
  EXPECT_EQ(c->Closes, 1);
  EXPECT_EQ(std::trunc(c->SelectDate()), EncodeDate(2024, 6, 11));
  // A double click on a day of the next month commits that day, though the
  // first click's release has turned the page under the cursor.
  c->Commits = c->Closes = 0;
  form.DoubleClick(form.CellCentre(6, 5));   // 6 July
  EXPECT_EQ(c->Commits, 1);
  EXPECT_EQ(std::trunc(c->SelectDate()), EncodeDate(2024, 7, 6));
  EXPECT_EQ(c->FirstDate(), EncodeDate(2024, 7, 1));

  // The cells before the earliest supported day are blank: a double click
  // there commits nothing, and a click closes as one on the day-name row.
  c->SetSelectDate(EncodeDate(100, 1, 5));
  ASSERT_LT(c->GridDate(0, 0), cxMinDateValue);
  c->Commits = c->Closes = 0;
  form.DoubleClick(form.CellCentre(0, 0));
  EXPECT_EQ(c->Commits, 0);
  c->SetKind(ckDate);
  form.Click(form.CellCentre(0, 0));
  EXPECT_EQ(c->Commits, 0);
  EXPECT_EQ(c->Closes, 1);
  EXPECT_EQ(c->SelectDate(), EncodeDate(100, 1, 5));
}

TEST(cxCalendarInput, ArrowPressStepsAndRepeatsOnTheTimerUntilRelease) {
  TCalendarForm form;
  TCountingCalendar* c = form.Calendar;
  c->SetSelectDate(EncodeDate(2024, 5, 10));
  const TPoint next = TCalendarForm::Centre(c->ViewInfo().ArrowRects[caNextMonth]);
  form.Press(next);
  EXPECT_EQ(c->FirstDate(), EncodeDate(2024, 6, 1));
  ASSERT_TRUE(c->ArrowTimer()->Enabled());
  EXPECT_EQ(c->ArrowTimer()->Interval(), 200u);
  // Each tick steps again while the cursor stays on the arrow.
  for (int tick = 0; tick < 2; ++tick) PostMessageW(cxGetTimerWindowHandle(), WM_TIMER, c->ArrowTimer()->EventID(), 0);
  PumpQueuedMessages();
  EXPECT_EQ(c->FirstDate(), EncodeDate(2024, 8, 1));
  // The release stops the timer and does nothing else.
  form.Release(next);
  EXPECT_FALSE(c->ArrowTimer()->Enabled());
  EXPECT_EQ(c->Commits, 0);
  EXPECT_EQ(c->Closes, 0);

  // The year arrows step whole years; the selection stays where it was.
  form.Click(TCalendarForm::Centre(c->ViewInfo().ArrowRects[caPrevYear]));
  EXPECT_EQ(c->FirstDate(), EncodeDate(2023, 8, 1));
  EXPECT_EQ(c->SelectDate(), EncodeDate(2024, 5, 10));
  // At the edges of the supported range the arrows do nothing.
  c->SetSelectDate(EncodeDate(9999, 12, 31));
  form.Click(TCalendarForm::Centre(c->ViewInfo().ArrowRects[caNextMonth]));
  form.Click(TCalendarForm::Centre(c->ViewInfo().ArrowRects[caNextYear]));
  EXPECT_EQ(c->FirstDate(), EncodeDate(9999, 12, 1));
  c->SetSelectDate(EncodeDate(100, 1, 1));
  form.Click(TCalendarForm::Centre(c->ViewInfo().ArrowRects[caPrevMonth]));
  EXPECT_EQ(c->FirstDate(), EncodeDate(100, 1, 1));
  // The null date is no month to show.
  c->SetFirstDate(NullDate);
  c->SetFirstDate(cxMaxDateValue + 40);
  EXPECT_EQ(c->FirstDate(), EncodeDate(100, 1, 1));

  // A press on a day released over an arrow asks to close, without a commit.
  c->SetSelectDate(EncodeDate(2024, 5, 10));
  c->Closes = 0;
  const TPoint arrow = TCalendarForm::Centre(c->ViewInfo().ArrowRects[caNextMonth]);
  form.Press(form.CellCentre(2, 2));
  TCalendarForm::MouseAt(c, TPoint(arrow.X, arrow.Y));
  form.Release(arrow);
  EXPECT_EQ(c->Commits, 0);
  EXPECT_EQ(c->Closes, 1);
  EXPECT_EQ(c->LastReason, crEnter);
  EXPECT_EQ(c->FirstDate(), EncodeDate(2024, 5, 1));
}

TEST(cxCalendarInput, WheelOverTheCaptionsTurnsMonthsAndYears) {
  TCalendarForm form;
  TCountingCalendar* c = form.Calendar;
  c->SetSelectDate(EncodeDate(2024, 5, 10));
  auto wheel = [&](const TRect& ARegion, int ADelta) {
    const TPoint screen = c->ClientToScreen(TCalendarForm::Centre(ARegion));
    ASSERT_TRUE(SendMouseInput({{screen.X, screen.Y, 0}, {screen.X, screen.Y, MOUSEEVENTF_WHEEL, ADelta}}));
  };
  wheel(c->ViewInfo().MonthRegion, -WHEEL_DELTA);
  EXPECT_EQ(c->FirstDate(), EncodeDate(2024, 6, 1));
  wheel(c->ViewInfo().YearRegion, WHEEL_DELTA);
  EXPECT_EQ(c->FirstDate(), EncodeDate(2023, 6, 1));
  wheel(c->DayCellRect(3, 3), WHEEL_DELTA);
  EXPECT_EQ(c->FirstDate(), EncodeDate(2023, 6, 1));
}

TEST(cxCalendarInput, HotRegionFollowsTheCursorOverTheCaptions) {
  TCalendarForm form;
  TCountingCalendar* c = form.Calendar;
  auto move = [&](TPoint P) { TCalendarForm::MouseAt(c, P); };
  move(TCalendarForm::Centre(c->ViewInfo().MonthRegion));
  EXPECT_EQ(c->HotTrackRegion(), chrMonth);
  move(TCalendarForm::Centre(c->ViewInfo().YearRegion));
  EXPECT_EQ(c->HotTrackRegion(), chrYear);
  move(form.CellCentre(2, 2));
  EXPECT_EQ(c->HotTrackRegion(), chrNone);
  // Without year arrows the year has no region of its own.
  c->SetArrowsForYear(false);
  move(TCalendarForm::Centre(c->ViewInfo().MonthRegion));
  EXPECT_EQ(c->HotTrackRegion(), chrMonth);
  EXPECT_TRUE(c->ViewInfo().YearRegion.IsEmpty());
}

// ---- Buttons

TEST(cxCalendarButtons, ClearTodayAndOkCommitWithTheClocksTime) {
  TCalendarForm form(ckDateTime);
  TCountingCalendar* c = form.Calendar;
  c->SetSelectDate(EncodeDate(2024, 1, 20));
  c->Clock()->SetTime(EncodeTime(9, 15, 0, 0));
  c->Button(btnToday)->Click();
  EXPECT_DOUBLE_EQ(c->SelectDate(), EncodeDate(2024, 5, 10) + EncodeTime(9, 15, 0, 0));
  EXPECT_EQ(c->FirstDate(), EncodeDate(2024, 5, 1));
  EXPECT_DOUBLE_EQ(c->TimeEdit()->Time(), EncodeTime(9, 15, 0, 0));
  EXPECT_EQ(c->Commits, 1);
  EXPECT_EQ(c->LastReason, crEnter);
  c->Button(btnClear)->Click();
  EXPECT_EQ(c->SelectDate(), NullDate);
  EXPECT_EQ(c->Commits, 2);
  // The null date has no time: the clock and the time editor show none.
  EXPECT_EQ(c->Clock()->Time(), 0.0);
  EXPECT_EQ(c->TimeEdit()->Time(), 0.0);
  c->SetSelectDate(EncodeDate(2024, 2, 2));
  c->Clock()->SetTime(EncodeTime(18, 0, 0, 0));
  c->Button(btnOk)->Click();
  EXPECT_DOUBLE_EQ(c->SelectDate(), EncodeDate(2024, 2, 2) + EncodeTime(18, 0, 0, 0));
  EXPECT_EQ(c->Commits, 3);
  // Now exists only in the date-and-time kind; asked for in the date kind it stays hidden.
  c->SetCalendarButtons(TDateButtons{btnNow, btnToday});
  EXPECT_TRUE(c->Button(btnNow)->Visible());
  c->Button(btnNow)->Click();
  EXPECT_DOUBLE_EQ(c->SelectDate(), EncodeDateTime(2024, 5, 10, 14, 30, 0, 0));
  c->SetKind(ckDate);
  EXPECT_FALSE(c->Button(btnNow)->Visible());
  EXPECT_FALSE(c->Button(btnClear)->Visible());
  EXPECT_FALSE(c->Button(btnOk)->Visible());
}

namespace {

// Frees the calendar a commit is reported for; the freed memory stays filled
// while the test looks on, so whatever of the calendar runs on faults.
struct TCalendarFreer : TObject {
  TFreedMemoryKept Kept;
  int Calls = 0;
  void Free(TObject* Sender) {
    ++Calls;
    TObject::Free(Sender);
  }
};

// The pointer goes back where it was: left over a control, it would leave
// the next test's control hot.
struct TCalendarCursorKept {
  POINT At{};
  TCalendarCursorKept() { GetCursorPos(&At); }
  ~TCalendarCursorKept() { SetCursorPos(At.x, At.y); }
};

}  // namespace

// A commit handler that frees the calendar (an owner that drops it once a
// date is chosen) ends the commit: the calendar asks nothing more of itself,
// whether a button, a day or a double click committed.
TEST(cxCalendarInput, ACommitHandlerThatFreesTheCalendarEndsTheCommit) {
  TCalendarCursorKept cursor;
  enum TTarget { Today, Clear, Ok, Day, DoubleDay };
  struct TCase {
    const char* Name;
    TcxCalendarKind Kind;
    TTarget Target;
  } cases[] = {
      {"Today", ckDate, Today},   {"Clear", ckDate, Clear},          {"OK", ckDateTime, Ok},
      {"a day", ckDate, Day},     {"a double click", ckDateTime, DoubleDay},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TcxDateTestNow now{EncodeDateTime(2024, 5, 10, 14, 30, 0, 0)};
    cxtest::TActiveForm active(TRect(40, 40, 560, 460));
    auto* calendar = Make<TcxCustomCalendar>(active.Form.get());
    calendar->SetParent(active.Form.get());
    calendar->SetLeft(10);
    calendar->SetTop(10);
    calendar->SetKind(c.Kind);
    PumpQueuedMessages();
    TCalendarFreer freer;
    calendar->OnDateTimeChanged = TNotifyEvent::Bind<&TCalendarFreer::Free>(&freer);
    TAliveScope alive{calendar};
    TPoint at;
    switch (c.Target) {
      case Today: at = calendar->Button(btnToday)->ClientToScreen(TPoint{5, 5}); break;
      case Clear: at = calendar->Button(btnClear)->ClientToScreen(TPoint{5, 5}); break;
      case Ok: at = calendar->Button(btnOk)->ClientToScreen(TPoint{5, 5}); break;
      default: {
        const TRect r = calendar->DayCellRect(3, 2);
        at = calendar->ClientToScreen(TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
      }
    }
    SetCursorPos(at.X, at.Y);
    PumpQueuedMessages();
    INPUT down{}, up{};
    down.type = up.type = INPUT_MOUSE;
    down.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    up.mi.dwFlags = MOUSEEVENTF_LEFTUP;
    // Both clicks at one moment: a double click whatever the machine's speed.
    down.mi.time = up.mi.time = GetTickCount();
    if (c.Target == DoubleDay)
      cxtest::SendInputs({down, up, down, up});
    else
      cxtest::SendInputs({down, up});
    ASSERT_TRUE(PumpUntil([&] { return !alive; }));
    PumpQueuedMessages();
    EXPECT_EQ(freer.Calls, 1);
  }
}

// The date-and-time kind shows the time editor under the grid: a window of the calendar's
// own, in step with the calendar's time both ways.
TEST(cxCalendarButtons, TheDateTimeKindShowsATimeEditorInStepWithTheCalendar) {
  TCalendarForm form(ckDateTime);
  TCountingCalendar* c = form.Calendar;
  auto* edit = dynamic_cast<TcxTimeEdit*>(c->TimeEdit()->Control());
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->Parent(), c);
  EXPECT_EQ(edit->Owner(), nullptr);
  EXPECT_TRUE(edit->Properties()->Circular());
  c->Clock()->SetTime(EncodeTime(9, 15, 0, 0));
  c->Button(btnToday)->Click();
  EXPECT_DOUBLE_EQ(edit->Time(), EncodeTime(9, 15, 0, 0));
  // A step typed into the editor reaches the clock, and OK commits it.
  edit->SetFocus();
  std::vector<INPUT> inputs = KeysThenMarker(CalendarKeyTap(VK_UP), false);
  ASSERT_EQ(SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT)), inputs.size());
  ASSERT_TRUE(PumpUntil([&] { return edit->Time() != EncodeTime(9, 15, 0, 0); }));
  PumpQueuedMessages();
  EXPECT_DOUBLE_EQ(c->Clock()->Time(), edit->Time());
  c->Button(btnOk)->Click();
  EXPECT_DOUBLE_EQ(c->SelectDate(), EncodeDate(2024, 5, 10) + edit->Time());
}

// ---- Month list

TEST(cxCalendarMonthList, CaptionPressOpensSevenMonthsAndReleaseOnAnItemTurnsThePage) {
  TCalendarForm form;
  TCountingCalendar* c = form.Calendar;
  c->SetSelectDate(EncodeDate(2024, 5, 10));
  TcxMonthListBox* list = c->MonthListBox();
  form.Press(TCalendarForm::Centre(c->ViewInfo().MonthRegion));
  ASSERT_TRUE(list->IsVisible());
  ASSERT_TRUE(list->MonthYearMode());
  EXPECT_EQ(list->ItemCount(), 7);
  TcxCustomCalendarTable* table = cxCurrentCalendarTable();
  EXPECT_EQ(list->ItemText(3), cxMonthYearText(table, EncodeDate(2024, 5, 1)));
  EXPECT_EQ(list->ItemText(0), cxMonthYearText(table, EncodeDate(2024, 2, 1)));
  // Held three item heights below the list, it scrolls forward every 50 ms.
  const int h = list->ItemHeight();
  TCalendarForm::MouseAt(list, TPoint(5, list->ClientHeight() + 3 * h + 1));
  ASSERT_TRUE(list->ScrollTimer()->Enabled());
  EXPECT_EQ(list->ScrollTimer()->Interval(), 50u);
  PostMessageW(cxGetTimerWindowHandle(), WM_TIMER, list->ScrollTimer()->EventID(), 0);
  PumpQueuedMessages();
  EXPECT_EQ(list->TopMonthDelta(), -2);
  // Back inside: the item under the cursor is highlighted and the timer stops.
  TCalendarForm::MouseAt(list, TPoint(5, 1 + 4 * h + h / 2));
  EXPECT_FALSE(list->ScrollTimer()->Enabled());
  EXPECT_EQ(list->ItemIndex(), 4);
  EXPECT_EQ(list->Date(), EncodeDate(2024, 7, 1));
  TCalendarForm::MouseAt(list, TPoint(5, 1 + 4 * h + h / 2), MOUSEEVENTF_LEFTUP);
  EXPECT_FALSE(list->IsVisible());
  EXPECT_EQ(c->FirstDate(), EncodeDate(2024, 7, 1));
  EXPECT_EQ(c->SelectDate(), EncodeDate(2024, 5, 10));
}

// A press whose mouse capture another window takes (a switch to another
// program, a window that captures from a timer) gets no release here: the
// arrows' repeat and the list's scrolling end with the capture instead of
// going on under a cursor that merely rests over them.
TEST(cxCalendarInput, ACaptureTakenAwayEndsTheArrowRepeatAndTheListScrolling) {
  TCalendarForm form;
  TCountingCalendar* c = form.Calendar;
  c->SetSelectDate(EncodeDate(2024, 5, 10));
  auto takeCapture = [&] {
    SetCapture(form.Form->Handle());
    ReleaseCapture();
    PumpQueuedMessages();
    TCalendarForm::MouseAt(form.Form.get(), TPoint(500, 400), MOUSEEVENTF_LEFTUP);
  };
  auto tick = [](TcxTimer* ATimer) {
    PostMessageW(cxGetTimerWindowHandle(), WM_TIMER, ATimer->EventID(), 0);
    PumpQueuedMessages();
  };
  const TPoint next = TCalendarForm::Centre(c->ViewInfo().ArrowRects[caNextMonth]);
  form.Press(next);
  ASSERT_EQ(c->FirstDate(), EncodeDate(2024, 6, 1));
  takeCapture();
  TCalendarForm::MouseAt(c, next);
  tick(c->ArrowTimer());
  EXPECT_EQ(c->FirstDate(), EncodeDate(2024, 6, 1));
  EXPECT_FALSE(c->ArrowTimer()->Enabled());

  TcxMonthListBox* list = c->MonthListBox();
  form.Press(TCalendarForm::Centre(c->ViewInfo().MonthRegion));
  ASSERT_TRUE(list->IsVisible());
  TCalendarForm::MouseAt(list, TPoint(5, list->ClientHeight() + 3 * list->ItemHeight() + 1));
  ASSERT_TRUE(list->ScrollTimer()->Enabled());
  takeCapture();
  tick(list->ScrollTimer());
  EXPECT_EQ(list->TopMonthDelta(), -3);
  EXPECT_FALSE(list->ScrollTimer()->Enabled());
  // The list held open by the press closes with it, choosing nothing, also with the
  // pointer resting on a month.
  EXPECT_FALSE(list->IsVisible());
  form.Press(TCalendarForm::Centre(c->ViewInfo().MonthRegion));
  ASSERT_TRUE(list->IsVisible());
  TCalendarForm::MouseAt(list, TPoint(5, 2 * list->ItemHeight()));
  takeCapture();
  EXPECT_FALSE(list->IsVisible());
  EXPECT_EQ(c->FirstDate(), EncodeDate(2024, 6, 1));
  c->HidePopup(crCancel);
}

TEST(cxCalendarMonthList, ReleaseOutsideTheItemsLeavesTheMonthAndScrollIntervalsByDistance) {
  TCalendarForm form;
  TCountingCalendar* c = form.Calendar;
  c->SetSelectDate(EncodeDate(2024, 5, 10));
  TcxMonthListBox* list = c->MonthListBox();
  form.Press(TCalendarForm::Centre(c->ViewInfo().MonthRegion));
  ASSERT_TRUE(list->IsVisible());
  TCalendarForm::MouseAt(list, TPoint(list->ClientWidth() + 20, 5));
  EXPECT_EQ(list->ItemIndex(), -1);
  EXPECT_FALSE(list->ScrollTimer()->Enabled());
  TCalendarForm::MouseAt(list, TPoint(list->ClientWidth() + 20, 5), MOUSEEVENTF_LEFTUP);
  EXPECT_FALSE(list->IsVisible());
  EXPECT_EQ(c->FirstDate(), EncodeDate(2024, 5, 1));
  const int h = 16;
  for (auto [distance, interval] : {std::pair{0, 500u}, {h, 250u}, {2 * h + 3, 100u}, {3 * h, 50u}, {40 * h, 50u}})
    EXPECT_EQ(TcxMonthListBox::ScrollInterval(distance, h), interval) << distance;
}

// Near the last supported month the months after it are no months: their
// rows stay empty and picking one leaves the calendar where it is.
TEST(cxCalendarMonthList, RowsBeyondTheLastSupportedMonthStayEmpty) {
  TCalendarForm form;
  TCountingCalendar* c = form.Calendar;
  c->SetSelectDate(EncodeDate(9999, 11, 10));
  TcxMonthListBox* list = c->MonthListBox();
  form.Press(TCalendarForm::Centre(c->ViewInfo().MonthRegion));
  ASSERT_TRUE(list->IsVisible());
  TcxCustomCalendarTable* table = cxCurrentCalendarTable();
  EXPECT_EQ(list->ItemText(3), cxMonthYearText(table, EncodeDate(9999, 11, 1)));
  EXPECT_EQ(list->ItemText(4), cxMonthYearText(table, EncodeDate(9999, 12, 1)));
  EXPECT_EQ(list->ItemText(5), L"");
  EXPECT_EQ(list->ItemText(6), L"");
  const int h = list->ItemHeight();
  TCalendarForm::MouseAt(list, TPoint(5, 1 + 6 * h + h / 2));
  EXPECT_EQ(list->ItemIndex(), 6);
  EXPECT_EQ(list->Date(), NullDate);
  TCalendarForm::MouseAt(list, TPoint(5, 1 + 6 * h + h / 2), MOUSEEVENTF_LEFTUP);
  EXPECT_FALSE(list->IsVisible());
  EXPECT_EQ(c->FirstDate(), EncodeDate(9999, 11, 1));
}

TEST(cxCalendarMonthList, MonthNameModeListsTheYearsMonthsAndAClickPicksOne) {
  TCalendarForm form;
  TCountingCalendar* c = form.Calendar;
  c->SetYearsInMonthList(false);
  c->SetSelectDate(EncodeDate(2024, 5, 10));
  TcxMonthListBox* list = c->MonthListBox();
  form.Click(TCalendarForm::Centre(c->ViewInfo().MonthRegion));
  ASSERT_TRUE(list->IsVisible());
  EXPECT_FALSE(list->MonthYearMode());
  EXPECT_EQ(list->ItemCount(), 12);
  EXPECT_EQ(list->ItemText(0), cxMonthNameText(cxCurrentCalendarTable(), EncodeDate(2024, 1, 1)));
  const int h = list->ItemHeight();
  TCalendarForm::MouseAt(list, TPoint(5, 1 + 10 * h + h / 2));
  TCalendarForm::MouseAt(list, TPoint(5, 1 + 10 * h + h / 2), MOUSEEVENTF_LEFTDOWN);
  TCalendarForm::MouseAt(list, TPoint(5, 1 + 10 * h + h / 2), MOUSEEVENTF_LEFTUP);
  EXPECT_FALSE(list->IsVisible());
  EXPECT_EQ(c->FirstDate(), EncodeDate(2024, 11, 1));
}

// ---- Painting

TEST(cxCalendarPaint, SelectionTodayAndInactiveDaysTakeThePaintersColours) {
  TcxDateTestLocale locale(cxDateTestEnglish);
  TCalendarForm form;
  TCountingCalendar* c = form.Calendar;
  TcxCustomLookAndFeelPainterClass painter = c->ActivePainter();
  TCalendarPixels dib(c->Width(), c->Height());
  auto paint = [&] { c->PaintTo(dib.DC(), 0, 0); };
  auto background = [&](int ACol, int ARow) {
    const TRect r = c->DayCellRect(ACol, ARow);
    return dib.At(r.Left + 2, r.Top + 2);
  };
  // Pixels of a colour inside a cell, its frame left out.
  auto count = [&](int ACol, int ARow, TColor AColor) {
    const TRect r = c->DayCellRect(ACol, ARow);
    int n = 0;
    for (int y = r.Top + 1; y < r.Bottom - 1; ++y)
      for (int x = r.Left + 1; x < r.Right - 1; ++x) n += dib.At(x, y) == ColorToRGB(AColor);
    return n;
  };
  const TColor selection = painter->DefaultDateNavigatorSelectionColor();
  c->SetSelectDate(EncodeDate(2024, 5, 20));
  paint();
  // 20 May 2024 is a Monday in the fourth row (the month begins on Wednesday).
  EXPECT_EQ(background(1, 3), ColorToRGB(selection));
  EXPECT_GT(count(1, 3, painter->DefaultDateNavigatorSelectionTextColor()), 0);
  EXPECT_NE(background(2, 3), ColorToRGB(selection));
  EXPECT_GT(count(2, 3, painter->DefaultDateNavigatorTextColor()), 0);
  // Today (10 May), not selected: its frame and its own text colour.
  const TRect today = c->DayCellRect(5, 1);
  EXPECT_EQ(dib.At(today.Left, today.Top), ColorToRGB(painter->DefaultDateNavigatorTodayFrameColor()));
  EXPECT_GT(count(5, 1, painter->DefaultDateNavigatorTodayTextColor()), 0);
  // 28 April and 1 June belong to the months beside.
  for (const TPoint cell : {TPoint(0, 0), TPoint(6, 4)}) {
    EXPECT_GT(count(cell.X, cell.Y, painter->DefaultDateNavigatorInactiveTextColor()), 0) << cell.X;
    EXPECT_EQ(count(cell.X, cell.Y, painter->DefaultDateNavigatorTextColor()), 0) << cell.X;
  }
  // Without a selection, today is drawn selected.
  c->SetSelectDate(NullDate);
  paint();
  EXPECT_EQ(background(5, 1), ColorToRGB(selection));
  EXPECT_GT(count(5, 1, painter->DefaultDateNavigatorSelectionTextColor()), 0);
  EXPECT_NE(background(1, 3), ColorToRGB(selection));
}

// ---- The Chinese locale

TEST(cxCalendarChinese, NavigationAndCaptionsUnderTheChineseLocale) {
  TcxDateTestLocale locale(cxDateTestChinese);
  TCalendarForm form;
  TCountingCalendar* c = form.Calendar;
  ASSERT_TRUE(cxUsesGregorianDates());
  c->SetSelectDate(EncodeDate(2024, 1, 31));
  form.Type(CalendarKeyTap(VK_NEXT));
  EXPECT_EQ(c->SelectDate(), EncodeDate(2024, 2, 29));
  EXPECT_EQ(c->FirstDate(), EncodeDate(2024, 2, 1));
  // The month list speaks the locale's month-and-year texts.
  TcxMonthListBox* list = c->MonthListBox();
  form.Press(TCalendarForm::Centre(c->ViewInfo().MonthRegion));
  ASSERT_TRUE(list->IsVisible());
  const String text = list->ItemText(3);
  EXPECT_EQ(text, cxMonthYearText(cxCurrentCalendarTable(), EncodeDate(2024, 2, 1)));
  EXPECT_NE(text.find(L"2024"), String::npos);
  EXPECT_NE(text.find(L'\u5E74'), String::npos);   // the year sign
  form.Release(TPoint{-50, -50});
  EXPECT_FALSE(list->IsVisible());
  // The last supported day.
  c->SetSelectDate(EncodeDate(9999, 12, 31));
  form.Type(CalendarKeyTap(VK_END, VK_CONTROL));
  EXPECT_EQ(c->SelectDate(), EncodeDate(9999, 12, 31));
  form.Type(CalendarKeyTap(VK_RIGHT));
  EXPECT_EQ(c->SelectDate(), EncodeDate(9999, 12, 31));
}

TEST(cxCalendarPaint, WeekNumbersOnlyForRowsInsideTheSupportedRange) {
  TcxDateTestLocale locale(cxDateTestEnglish);
  TCalendarForm form;
  TCountingCalendar* c = form.Calendar;
  const int gridLeft = c->DayCellRect(0, 0).Left;
  c->SetWeekNumbers(true);
  EXPECT_GT(c->DayCellRect(0, 0).Left, gridLeft);
  // 1 January 100 is a Friday: the first row begins in the year 99, outside the range.
  c->SetSelectDate(EncodeDate(100, 1, 1));
  ASSERT_LT(c->GridDate(0, 0), cxMinDateValue);
  TCalendarPixels dib(c->Width(), c->Height());
  c->PaintTo(dib.DC(), 0, 0);
  auto inkInWeekCell = [&](int ARow) {
    const TRect cell = c->DayCellRect(0, ARow);
    const int left = c->ViewInfo().CalendarRect.Left + c->SideWidth();
    const TColor paper = dib.At(left, cell.Top);
    int ink = 0;
    for (int y = cell.Top; y < cell.Bottom; ++y)
      for (int x = left; x < cell.Left - 5; ++x) ink += dib.At(x, y) != paper;
    return ink;
  };
  EXPECT_EQ(inkInWeekCell(0), 0);
  EXPECT_GT(inkInWeekCell(1), 0);
}

// Painting covers the whole control (the platform erases nothing behind it):
// no pixel keeps what was there before, in either kind, with or without the
// week numbers and the buttons, in each look.
TEST(cxCalendarPaint, EveryPixelIsPainted) {
  TCalendarForm form;
  TCountingCalendar* c = form.Calendar;
  c->LookAndFeel()->SetNativeStyle(false);
  for (TcxLookAndFeelKind look : {lfFlat, lfStandard})
    for (TcxCalendarKind kind : {ckDate, ckDateTime})
      for (bool weekNumbers : {false, true})
        for (TDateButtons buttons : {TDateButtons{btnClear, btnToday}, TDateButtons{}}) {
          c->LookAndFeel()->SetKind(look);
          c->SetKind(kind);
          c->SetWeekNumbers(weekNumbers);
          c->SetCalendarButtons(buttons);
          TCalendarPixels dib(c->Width(), c->Height());
          const TColor stale = RGB(255, 0, 255);
          HBRUSH brush = CreateSolidBrush(stale);
          const RECT all{0, 0, c->Width(), c->Height()};
          FillRect(dib.DC(), &all, brush);
          DeleteObject(brush);
          c->PaintTo(dib.DC(), 0, 0);
          int unpainted = 0;
          for (int y = 0; y < c->Height(); ++y)
            for (int x = 0; x < c->Width(); ++x) unpainted += dib.At(x, y) == stale;
          EXPECT_EQ(unpainted, 0) << "look " << int(look) << ", kind " << int(kind) << ", week numbers " << weekNumbers
                                  << ", buttons " << !buttons.Empty();
        }
}

// ---- Stored settings

// A form that places a calendar stores its settings and reads them back; the
// page a user turned to stays, though the selection is read after it (and
// the selection alone would turn the page to its own month).
TEST(cxCalendarStream, StoredSettingsAndThePageShownReadBack) {
  TcxDateTestNow now{EncodeDateTime(2024, 5, 10, 14, 30, 0, 0)};
  struct TCase {
    const char* Name;
    TDateTime Select;
  } cases[] = {{"a selection", EncodeDate(2024, 6, 15)}, {"no selection", NullDate}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Owned<TForm> form{Make<TForm>(nullptr, 0)};
    auto* source = Make<TcxCustomCalendar>(form.get());
    source->SetParent(form.get());
    source->SetArrowsForYear(false);
    source->SetCalendarButtons(TDateButtons{btnClear, btnNow});
    source->SetFlat(false);
    source->SetKind(ckDateTime);
    source->SetTimeFormat(tfHourMin);
    source->SetUse24HourFormat(false);
    source->SetWeekNumbers(true);
    source->SetYearsInMonthList(false);
    source->SetSelectDate(c.Select);
    source->SetFirstDate(EncodeDate(2024, 8, 1));
    Owned<TMemoryStream> stream(Make<TMemoryStream>());
    WriteComponentToStream(stream.get(), source);
    stream->SetPosition(0);

    auto* copy = Make<TcxCustomCalendar>(form.get());
    copy->SetParent(form.get());
    ReadComponentFromStream(stream.get(), copy);
    EXPECT_FALSE(copy->ArrowsForYear());
    EXPECT_TRUE(copy->CalendarButtons() == (TDateButtons{btnClear, btnNow}));
    EXPECT_FALSE(copy->Flat());
    EXPECT_EQ(copy->Kind(), ckDateTime);
    EXPECT_EQ(copy->TimeFormat(), tfHourMin);
    EXPECT_FALSE(copy->Use24HourFormat());
    EXPECT_TRUE(copy->WeekNumbers());
    EXPECT_FALSE(copy->YearsInMonthList());
    EXPECT_EQ(copy->SelectDate(), c.Select);
    EXPECT_EQ(copy->FirstDate(), EncodeDate(2024, 8, 1)) << "the page shown";
    // Once read, the selection turns the page again.
    copy->SetSelectDate(EncodeDate(2024, 3, 4));
    EXPECT_EQ(copy->FirstDate(), EncodeDate(2024, 3, 1));
  }
}

// The calendar takes the size its layout needs, and OnResize runs inside that
// resize: a handler there that frees the calendar ends the layout.
TEST(cxCalendarLayout, AResizeHandlerRunAsTheLayoutResizesTheCalendarMayFreeIt) {
  THeapGuard heap;
  TCalendarForm f;
  TCalendarFreer freer;
  f.Calendar->OnResize = TNotifyEvent::Bind<&TCalendarFreer::Free>(&freer);
  TObjectWatch alive(f.Calendar);
  f.Calendar->SetWeekNumbers(true);
  EXPECT_FALSE(alive.Alive());
  EXPECT_EQ(freer.Calls, 1);
  PumpQueuedMessages();
  EXPECT_EQ(f.Form->ControlCount(), 0);
}

// As its window is made, the calendar lays itself out and takes the size it
// needs: an OnResize there that frees the calendar ends the making of its
// window, and the form shown goes on with its other controls.
TEST(cxCalendarLayout, AResizeHandlerFreeingTheCalendarAsItsWindowIsMadeLeavesTheFormShowing) {
  struct TLaidOutFreer : TObject {
    int Calls = 0;
    void Free(TObject* Sender) {
      // The window's own first size is the one asked for; the layout's is another.
      if (static_cast<TControl*>(Sender)->Width() != 20 && ++Calls == 1) TObject::Free(Sender);
    }
  };
  THeapGuard heap;
  Owned<TForm> form{Make<TForm>(nullptr, 0)};
  form->SetBounds(40, 40, 520, 420);
  auto* calendar = Make<TcxCustomCalendar>(form.get());
  calendar->SetBounds(10, 10, 20, 20);
  calendar->SetParent(form.get());
  auto* other = Make<TButton>(form.get());
  other->SetParent(form.get());
  other->SetBounds(300, 10, 80, 24);
  TLaidOutFreer freer;
  calendar->OnResize = TNotifyEvent::Bind<&TLaidOutFreer::Free>(&freer);
  TObjectWatch alive(calendar);
  form->Show();
  PumpQueuedMessages();
  EXPECT_FALSE(alive.Alive());
  EXPECT_EQ(freer.Calls, 1);
  EXPECT_EQ(form->ControlCount(), 1);
  EXPECT_TRUE(other->HandleAllocated() && IsWindowVisible(other->WindowHandle()));
}

// A stored clock whose time is no number (a damaged form) keeps the time it
// had: taken, the face could not be painted at all.
TEST(cxCalendarClock, ATimeThatIsNoNumberIsIgnoredAndTheFaceStillPaints) {
  TCalendarForm form;
  Owned<TcxClock> clock{Make<TcxClock>(nullptr)};
  clock->SetParent(form.Form.get());
  clock->SetBounds(300, 10, 40, 40);
  clock->SetTime(EncodeTime(3, 0, 0, 0));
  for (double value : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity()}) {
    clock->SetTime(value);
    EXPECT_EQ(clock->Time(), EncodeTime(3, 0, 0, 0)) << value;
    TCalendarPixels dib(40, 40);
    EXPECT_NO_THROW(clock->PaintTo(dib.DC(), 0, 0)) << value;
  }
}
