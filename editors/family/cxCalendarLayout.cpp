#include "platform/WinApi.h"
#include "editors/family/cxCalendar.h"

#include "editors/family/cxButtons.h"
#include "foundation/cxGraphicsCanvas.h"
#include "foundation/cxLookAndFeelPainters.h"

#include <algorithm>

// ---- Derived values

bool TcxCustomCalendar::IsOffice11Painter() { return ActivePainter()->LookAndFeelStyle() == lfsOffice11; }

int TcxCustomCalendar::BorderWidth() const {
  if (FKind == ckDateTime) return 1;
  return FFlat ? 0 : 1;
}

TRect TcxCustomCalendar::Insets() const {
  if (FKind == ckDate && const_cast<TcxCustomCalendar*>(this)->IsOffice11Painter()) return TRect(2, 2, 2, 0);
  return TRect(0, 0, 0, 0);
}

int TcxCustomCalendar::WeekNumberAreaWidth() const {
  // 3 pixels of gap, the 1-pixel line, 1 pixel, plus 1.
  return FWeekNumbers ? FWeekNumberWidth + 5 : 0;
}

bool TcxCustomCalendar::ButtonsRegionVisible() const {
  return FKind == ckDateTime || FCalendarButtons.Contains(btnToday) || FCalendarButtons.Contains(btnClear);
}

// The font size the metrics are reckoned from. A font given by its cell
// height (a positive height) reads back as a negative size: its magnitude is
// the size, or the offsets and gaps made from it would turn negative, moving
// the month out of the control and the buttons over the weeks. A stored font
// may name a size near the integer range, which no device draws; the
// offsets, gaps and regions made from it, summed into the calendar's size,
// must stay within the range: a size beyond a million points counts as a
// million.
int TcxCustomCalendar::LayoutFontSize() {
  constexpr int kLimit = 1 << 20;
  const int size = Font()->Size();
  return size < 0 ? (size < -kLimit ? kLimit : -size) : std::min(size, kLimit);
}

TPoint TcxCustomCalendar::GetDateAreaOffset() {
  const int d = MulDiv(LayoutFontSize(), 3, 4);
  return {d, d};
}

int TcxCustomCalendar::GetDateTimeAreaGap() { return LayoutFontSize() / 2; }

int TcxCustomCalendar::TimeEditHeight() {
  Canvas()->Font()->Assign(Font());
  return FTimeEdit->RequiredSize(Canvas()).cy;
}

int TcxCustomCalendar::TimeEditWidth() {
  Canvas()->Font()->Assign(Font());
  return FTimeEdit->RequiredSize(Canvas()).cx + Canvas()->TextWidth(L"0");
}

// ---- Metrics

void TcxCustomCalendar::CalculateLayout() {
  if (!HandleAllocated() || FInCalculateLayout) return;
  FInCalculateLayout = true;
  // 1. Tab handling: the child controls are tab stops only in the
  //    date-and-time kind, where the calendar gives Tab to them.
  const bool dateTime = FKind == ckDateTime;
  for (TcxButton* b : {FTodayButton, FNowButton, FClearButton, FOKButton}) b->SetTabStop(dateTime);
  if (TWinControl* edit = FTimeEdit->Control()) edit->SetTabStop(dateTime);
  TcxKeys keys = Keys();
  if (dateTime) keys.Exclude(kTab); else keys.Include(kTab);
  SetKeys(keys);

  TcxCanvas* canvas = Canvas();
  // 2. The week numbers use two thirds of the font.
  canvas->Font()->Assign(Font());
  canvas->Font()->SetSize(MulDiv(LayoutFontSize(), 2, 3));
  FWeekNumberWidth = canvas->TextWidth(L"99");
  // 3.
  canvas->Font()->Assign(Font());
  const int zero = canvas->TextWidth(L"0");
  FColWidth = 3 * zero;
  FSideWidth = 2 * zero;
  const int h = canvas->TextHeight(L"0");
  FRowHeight = h + 2;
  FHeaderHeight = h + 5;
  if (!dateTime && IsOffice11Painter()) --FHeaderHeight;
  FDaysOfWeekHeight = FRowHeight + 1;
  // 4. The widest caption among the buttons in use.
  int widest = 0;
  if (FCalendarButtons.Contains(btnToday)) widest = std::max(widest, canvas->TextWidth(FTodayButton->Caption()));
  if (dateTime && FCalendarButtons.Contains(btnNow)) widest = std::max(widest, canvas->TextWidth(FNowButton->Caption()));
  if (FCalendarButtons.Contains(btnClear)) widest = std::max(widest, canvas->TextWidth(FClearButton->Caption()));
  if (dateTime) widest = std::max(widest, canvas->TextWidth(FOKButton->Caption()));
  FButtonWidth = widest + FColWidth;
  // 5.
  FButtonsOffset = LayoutFontSize() / 2;
  const int a = MulDiv(canvas->TextHeight(L"Wg"), 20, 13);
  FButtonsHeight = a + 1;
  // 6.
  if (dateTime) {
    const int b = MulDiv(LayoutFontSize(), 5, 4);
    FButtonsRegionHeight = b + 1 + (b % 2 != 0 ? 1 : 0) + FButtonsHeight;
  } else {
    FButtonsRegionHeight = MulDiv(LayoutFontSize(), 3, 4) + a + FButtonsOffset;
  }
  // 7.
  const TSize size = CalculateSize();
  // The new size runs OnResize inside the system's resize: a handler there
  // may free the calendar.
  if (!CallUserCode({this}, [&] { SetBounds(Left(), Top(), size.cx, size.cy); })) return;
  PlaceChildControls();
  CalculateViewInfo();
  FInCalculateLayout = false;
  Invalidate();
}

bool TcxCustomCalendar::CanResize(int& NewWidth, int& NewHeight) {
  // The calendar sizes itself.
  if (HandleAllocated() && FColWidth > 0) {
    const TSize size = CalculateSize();
    NewWidth = size.cx;
    NewHeight = size.cy;
  }
  return TcxControl::CanResize(NewWidth, NewHeight);
}

TSize TcxCustomCalendar::CalculateSize() {
  const bool dateTime = FKind == ckDateTime;
  const TPoint offset = GetDateAreaOffset();
  // 1.
  int H = FDaysOfWeekHeight + 6 * FRowHeight + FHeaderHeight + 1;
  if (ButtonsRegionVisible()) H += FButtonsRegionHeight;
  H += dateTime ? offset.Y + FHeaderHeight + GetDateTimeAreaGap() : 1;
  H += Insets().Top;
  // 2.
  FDateRegionWidth = WeekNumberAreaWidth() + 2 * FSideWidth + 7 * FColWidth;
  int W = FDateRegionWidth;
  // 3. The clock takes the height left beside the time part: measured on
  //    the height just computed, so the clock never lags a layout behind.
  if (dateTime) {
    const int b = (FButtonsRegionHeight - FButtonsHeight - 1) / 2;
    FTimeEditWidth = TimeEditWidth();
    FClockSize = H - (FHeaderHeight + offset.Y + FButtonsRegionHeight + TimeEditHeight() + 3 * b);
    FClockSize = std::max(FClockSize, 0);
    const int clockArea = 2 * b + std::max(FClockSize, FTimeEditWidth);
    W = 2 * offset.X + W + FColWidth + clockArea;
  }
  // 4.
  int count = 0;
  if (FCalendarButtons.Contains(btnToday)) ++count;
  if (FCalendarButtons.Contains(btnClear)) ++count;
  if (dateTime) count += 1 + (FCalendarButtons.Contains(btnNow) ? 1 : 0);
  const int buttonsWidth = FColWidth + (FButtonWidth + FColWidth) * count;
  if (W < buttonsWidth) {
    FSpaceWidth = (buttonsWidth - W) / 2;
    if (dateTime) FSpaceWidth /= 2;
    W = buttonsWidth;
  } else {
    FSpaceWidth = 0;
  }
  return {W, H};
}

// ---- View info

void TcxCustomCalendar::CalculateViewInfo() {
  TcxCalendarViewInfo& vi = FViewInfo;
  const bool dateTime = FKind == ckDateTime;
  const int w = BorderWidth();
  const TRect inset = Insets();
  const TPoint offset = GetDateAreaOffset();
  int headerWidth = Width();
  vi.CurrentDateRegion = TRect();
  if (dateTime) {
    vi.CurrentDateRegion = TRect(0, 0, Width(), FHeaderHeight);
    if (IsOffice11Painter()) {
      vi.CurrentDateRegion.Left += 2;
      vi.CurrentDateRegion.Top += 2;
      vi.CurrentDateRegion.Right -= 2;
    }
    headerWidth = FDateRegionWidth;
  }
  const int top = inset.Top + w, bottom = inset.Top + FHeaderHeight - 1;
  const TRect prevMonth(inset.Left + w, top, inset.Left + w + FColWidth - 2, bottom);
  const TRect lastArrow(FDateRegionWidth - FColWidth - w - inset.Right + 2, top, FDateRegionWidth - w - inset.Right,
                        bottom);
  vi.ArrowRects = {};
  vi.ArrowRects[caPrevMonth] = prevMonth;
  vi.YearRegion = TRect();
  if (!FArrowsForYear) {
    vi.LastVisibleArrow = caNextMonth;
    vi.ArrowRects[caNextMonth] = lastArrow;
    vi.MonthRegion = TRect(prevMonth.Right, inset.Top, lastArrow.Left, inset.Top + FHeaderHeight);
  } else {
    vi.LastVisibleArrow = caNextYear;
    vi.ArrowRects[caNextYear] = lastArrow;
    TcxCustomCalendarTable* table = cxCurrentCalendarTable();
    TcxCanvas* canvas = Canvas();
    canvas->Font()->Assign(Font());
    const int n = table->GetMonthsInYear(table->GetYear(FFirstDate));
    int monthWidth = canvas->TextWidth(cxMonthNameText(table, FFirstDate));
    int yearWidth = canvas->TextWidth(cxYearText(table, FFirstDate));
    for (int k = 1; k <= n; ++k) {
      const TDateTime m = table->AddMonths(FFirstDate, k);
      if (cxDateInSupportedRange(m)) monthWidth = std::max(monthWidth, canvas->TextWidth(cxMonthNameText(table, m)));
      const TDateTime y = table->AddYears(FFirstDate, k);
      if (cxDateInSupportedRange(y)) yearWidth = std::max(yearWidth, canvas->TextWidth(cxYearText(table, y)));
    }
    const int F = FDateRegionWidth - 2 * w - inset.Left - inset.Right - monthWidth - yearWidth - 4 * FColWidth + 8;
    const int nextLeft = prevMonth.Right + monthWidth + (monthWidth + yearWidth > 0 ? F * monthWidth / (monthWidth + yearWidth) : 0);
    vi.ArrowRects[caNextMonth] = TRect(nextLeft, top, nextLeft + FColWidth - 2, bottom);
    TRect prevYear = vi.ArrowRects[caNextMonth];
    prevYear.Left += FColWidth - 2;
    prevYear.Right += FColWidth - 2;
    vi.ArrowRects[caPrevYear] = prevYear;
    vi.MonthRegion = TRect(prevMonth.Right, inset.Top, vi.ArrowRects[caNextMonth].Left, inset.Top + FHeaderHeight);
    vi.YearRegion = TRect(prevYear.Right, inset.Top, lastArrow.Left, inset.Top + FHeaderHeight);
  }
  vi.HeaderRegion = TRect(0, vi.MonthRegion.Top, headerWidth, vi.MonthRegion.Bottom);
  vi.CalendarRect = TRect(0, vi.MonthRegion.Bottom + 1, FDateRegionWidth,
                          vi.MonthRegion.Bottom + 1 + FDaysOfWeekHeight + 6 * FRowHeight + 1);
  // 5. Everything moves into place: the month is centred when the buttons
  //    made the control wider, and sits below the date strip in the
  //    date-and-time kind.
  const int dx = dateTime ? offset.X + FSpaceWidth : FSpaceWidth;
  const int dy = dateTime ? offset.Y + vi.CurrentDateRegion.Bottom : 0;
  auto move = [dx, dy](TRect& R) {
    if (R == TRect()) return;
    R.Left += dx;
    R.Right += dx;
    R.Top += dy;
    R.Bottom += dy;
  };
  for (int a = caPrevMonth; a <= vi.LastVisibleArrow; ++a) move(vi.ArrowRects[size_t(a)]);
  move(vi.CalendarRect);
  move(vi.MonthRegion);
  move(vi.YearRegion);
  if (dateTime) move(vi.HeaderRegion);
}

// ---- Child controls

void TcxCustomCalendar::PlaceChildControls() {
  if (!HandleAllocated()) return;
  const bool dateTime = FKind == ckDateTime;
  FClearButton->SetVisible(FCalendarButtons.Contains(btnClear));
  FNowButton->SetVisible(dateTime && FCalendarButtons.Contains(btnNow));
  FOKButton->SetVisible(dateTime);
  FTodayButton->SetVisible(FCalendarButtons.Contains(btnToday));
  FClock->SetVisible(dateTime);
  if (TWinControl* edit = FTimeEdit->Control()) edit->SetVisible(dateTime);
  const int W = Width(), H = Height();
  if (!dateTime) {
    const int top = ClientHeight() + FButtonsOffset - FButtonsRegionHeight;
    auto place = [&](TcxButton* AButton, int ALeft) { AButton->SetBounds(ALeft, top, FButtonWidth + 1, FButtonsHeight); };
    const bool today = FTodayButton->Visible(), clear = FClearButton->Visible();
    // Rounded down, as the integer division the original arithmetic implies.
    if (today && clear) {
      place(FTodayButton, (W - 2 * FButtonWidth) / 3);
      place(FClearButton, W - FButtonWidth - (W - 2 * FButtonWidth) / 3);
    } else if (today) {
      place(FTodayButton, (W - FButtonWidth) / 2);
    } else if (clear) {
      place(FClearButton, (W - FButtonWidth) / 2);
    }
    return;
  }
  const int g = MulDiv(LayoutFontSize(), 5, 4);
  const int b = (FButtonsRegionHeight - FButtonsHeight - 1) / 2;
  const int top = H - FButtonsRegionHeight + 1 + b;
  std::vector<TcxButton*> inUse;
  for (TcxButton* btn : {FTodayButton, FNowButton, FClearButton, FOKButton})
    if (btn->Visible()) inUse.push_back(btn);
  const int lastLeft = W - g - FButtonWidth - 1;
  for (size_t i = 0; i < inUse.size(); ++i) {
    int left;
    if (i + 1 == inUse.size())
      left = lastLeft;
    else if (inUse.size() == 2)
      left = lastLeft - g - FButtonWidth - 1;
    else
      left = g + int(i) * (g + FButtonWidth + 1);
    inUse[i]->SetBounds(left, top, FButtonWidth + 1, FButtonsHeight);
  }
  const TPoint offset = GetDateAreaOffset();
  const int editHeight = TimeEditHeight();
  if (TWinControl* edit = FTimeEdit->Control()) {
    const int left = W - (offset.X + FClockSize + 2 * b) / 2 - FTimeEditWidth / 2 - FSpaceWidth;
    edit->SetBounds(left, H - FButtonsRegionHeight - editHeight - b, FTimeEditWidth, editHeight);
  }
  FTimeEdit->ResetSelection();
  FClock->SetBounds(W - offset.X - b - FClockSize - FSpaceWidth, offset.Y + FHeaderHeight + b, FClockSize, FClockSize);
}
