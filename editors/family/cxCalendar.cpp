/*
 * A month calendar with an optional time part: it keeps a chosen date and, apart from it, the
 * first day of the month on show. Mouse, keys and buttons work out a date and pass it to
 * InternalSetSelectDate or SetFirstDate, which ignore dates out of range. A choice is committed by
 * DoDateTimeChanged and then HidePopup; the handler may free the calendar, so False means leaving
 * at once. ckDate commits on the mouse release, ckDateTime on a double click, and both on a
 * button. A time part factory must be installed before a calendar is made.
 */
#include "platform/WinApi.h"
#include "editors/family/cxCalendar.h"

#include "editors/core/cxEditConsts.h"
#include "editors/family/cxButtons.h"
#include "foundation/cxClasses.h"
#include "foundation/cxControlsTimer.h"
#include "foundation/cxGraphicsCanvas.h"
#include "platform/core/SysUtils.h"
#include "platform/gui/Forms.h"

#include <cmath>

// ---------------------------------------------------------------------------
// The window-less time part: keeps the time until the time editor's unit
// installs its factory.
// ---------------------------------------------------------------------------

namespace {

class TcxCalendarPlainTimePart : public TcxCalendarTimePart {
 public:
  TWinControl* Control() override { return nullptr; }
  TDateTime Time() override { return FTime; }
  // Only the fraction, the time of day, is kept: 2.75 is stored as 0.75, which is 18:00.
  void SetTime(TDateTime AValue) override { FTime = AValue - std::floor(AValue); }
  void SetTimeFormat(TcxTimeEditTimeFormat) override {}
  void SetUse24HourFormat(bool) override {}
  TSize RequiredSize(TcxCanvas* ACanvas) override {
    return {ACanvas->TextWidth(L"00:00:00"), ACanvas->TextHeight(L"0") + 6};
  }
  void ResetSelection() override {}

 private:
  TDateTime FTime = 0;
};

// Read once by each calendar's constructor, so a change affects later calendars only. Null gives
// them the plain time part.
TcxCalendarTimePartFactory gCalendarTimePartFactory = nullptr;

}  // namespace

void cxSetCalendarTimePartFactory(TcxCalendarTimePartFactory AFactory) { gCalendarTimePartFactory = AFactory; }
TcxCalendarTimePartFactory cxCalendarTimePartFactory() { return gCalendarTimePartFactory; }

// ---------------------------------------------------------------------------
// Grid arithmetic
// ---------------------------------------------------------------------------

TDateTime cxCalendarMonthStart(TDateTime ADate) {
  TcxCustomCalendarTable* table = cxCurrentCalendarTable();
  // The day is set to 1 in the fields of the current calendar table, so the month is that table's
  // own and need not be a Gregorian one.
  TcxDateTime d = table->FromDateTime(cxDatePart(ADate));
  d.Day = 1;
  d.Hours = d.Minutes = d.Seconds = 0;
  d.Milliseconds = 0;
  return table->ToDateTime(d);
}

TDateTime cxCalendarFirstVisibleDate(TDateTime AFirstDate) {
  // The index is 0 on the first day of the week. A month starting at index 3 has three days of the
  // month before in its first row, one starting at 0 has seven.
  const int i = cxDayIndexInWeek(AFirstDate);
  // A month that starts on the first day of the week shows the week before
  // it in the first row; not at the earliest date, which has no week before.
  if (i == 0 && AFirstDate > cxMinDateValue) return AFirstDate - 7;
  return AFirstDate - i;
}

TDateTime cxCalendarGridDate(TDateTime AFirstDate, int ACol, int ARow) {
  // For a month starting at index 3, column 3 of row 0 is the 1st and column 3 of row 1 the 8th.
  return cxCalendarFirstVisibleDate(AFirstDate) + 7 * ARow + ACol;
}

// ---------------------------------------------------------------------------
// TcxCustomCalendar
// ---------------------------------------------------------------------------

// The settings a form stores with a calendar it places. FirstDate comes
// before SelectDate: reading the selection keeps the page that was read (see
// InternalSetSelectDate), so a calendar turned away from its selection
// comes back as it was.
BEGIN_CLASS(TcxCustomCalendar, TcxControl, (ConstructWith<TcxCustomCalendar, TComponent>))
  DefaultValue(b.Prop(L"ArrowsForYear", &TcxCustomCalendar::ArrowsForYear, &TcxCustomCalendar::SetArrowsForYear), true);
  b.Prop(L"CalendarButtons", &TcxCustomCalendar::CalendarButtons, &TcxCustomCalendar::SetCalendarButtons);
  b.Prop(L"FirstDate", &TcxCustomCalendar::FirstDate, &TcxCustomCalendar::SetFirstDate);
  DefaultValue(b.Prop(L"Flat", &TcxCustomCalendar::Flat, &TcxCustomCalendar::SetFlat), true);
  b.Publish(L"Font");
  DefaultValue(b.Prop(L"Kind", &TcxCustomCalendar::Kind, &TcxCustomCalendar::SetKind), ckDate);
  b.Prop(L"SelectDate", &TcxCustomCalendar::SelectDate, &TcxCustomCalendar::SetSelectDate);
  DefaultValue(b.Prop(L"TimeFormat", &TcxCustomCalendar::TimeFormat, &TcxCustomCalendar::SetTimeFormat), tfHourMinSec);
  DefaultValue(b.Prop(L"Use24HourFormat", &TcxCustomCalendar::Use24HourFormat, &TcxCustomCalendar::SetUse24HourFormat),
               true);
  DefaultValue(b.Prop(L"WeekNumbers", &TcxCustomCalendar::WeekNumbers, &TcxCustomCalendar::SetWeekNumbers), false);
  DefaultValue(
      b.Prop(L"YearsInMonthList", &TcxCustomCalendar::YearsInMonthList, &TcxCustomCalendar::SetYearsInMonthList), true);
  b.Field(L"OnDateTimeChanged", &TcxCustomCalendar::OnDateTimeChanged);
END_CLASS

TcxCustomCalendar::TcxCustomCalendar(TComponent* AOwner) : TcxControl(AOwner) {
  // Mouse capture is needed beyond dragging: ArrowTimerTick takes its loss as the end of the
  // press.
  controlStyle_ = TControlStyle{csCaptureMouse, csOpaque};
  FArrowsForYear = true;
  FHotTrackRegion = chrNone;
  FSelectDate = cxDatePart(cxDateUtilsNow());
  FFirstDate = cxCalendarMonthStart(FSelectDate);
  SetBounds(Left(), Top(), 20, 20);
  FTimer = Make<TcxTimer>(nullptr);
  // Runs only while an arrow is held down: MouseDown starts it and each tick turns another page.
  FTimer->SetEnabled(false);
  FTimer->SetInterval(200);
  FTimer->SetOnTimer(TNotifyEvent::Bind<&TcxCustomCalendar::ArrowTimerTick>(this));
  FMonthListBox = Make<TcxMonthListBox>(this);
  FMonthListBox->SetCaptureFocus(false);
  FMonthListBox->SetIsTopMost(true);
  SetKeys(TcxKeys{kAll, kArrows, kChars, kTab});

  auto makeButton = [this](TCalendarButton AKind, int ATabOrder) {
    TcxButton* b = Make<TcxButton>(this);
    b->LookAndFeel()->SetMasterLookAndFeel(LookAndFeel());
    b->SetTabOrder(TTabOrder(ATabOrder));
    // The tag carries the button's kind to ButtonClick, the one handler all four share.
    b->SetTag(NativeInt(AKind));
    b->SetUseSystemPaint(false);
    b->OnClick = TNotifyEvent::Bind<&TcxCustomCalendar::ButtonClick>(this);
    return b;
  };
  FTodayButton = makeButton(btnToday, 1);
  FNowButton = makeButton(btnNow, 2);
  FClearButton = makeButton(btnClear, 3);
  FOKButton = makeButton(btnOk, 4);
  FOKButton->SetDefault(true);
  FetchCaptions();

  TcxCalendarTimePartFactory factory = gCalendarTimePartFactory;
  // A factory may also answer null; after the next line FTimeEdit is set until the destructor
  // runs, and the other methods use it without a check.
  FTimeEdit = factory ? factory(this) : nullptr;
  if (!FTimeEdit) FTimeEdit = new TcxCalendarPlainTimePart;
  FTimeEdit->OnChange = TNotifyEvent::Bind<&TcxCustomCalendar::TimeChanged>(this);
  if (TWinControl* edit = FTimeEdit->Control()) edit->SetTabOrder(0);

  FClock = Make<TcxClock>(this);
  FClock->SetTabStop(false);
  FClock->LookAndFeel()->SetMasterLookAndFeel(LookAndFeel());

  FKind = ckDate;
  FCalendarButtons = TDateButtons{btnClear, btnToday};
  FFlat = true;
  FYearsInMonthList = true;
}

TcxCustomCalendar::~TcxCustomCalendar() {
  // Tracking ends first, as it refers to this control. The timer has no owner and the time part is
  // deleted by hand, so both must go here, while the buttons and the clock are owned by the
  // calendar and go with it.
  cxStopMouseTracking(this);
  TObject::Free(FTimer);
  FTimer = nullptr;
  TObject::Free(FMonthListBox);
  FMonthListBox = nullptr;
  delete FTimeEdit;
  FTimeEdit = nullptr;
}

TcxButton* TcxCustomCalendar::Button(TCalendarButton AButton) const {
  switch (AButton) {
    case btnClear: return FClearButton;
    case btnNow: return FNowButton;
    case btnToday: return FTodayButton;
    default: return FOKButton;
  }
}

void TcxCustomCalendar::FetchCaptions() {
  FTodayButton->SetCaption(cxLookUpResourceString(&cxSDatePopupToday));
  FNowButton->SetCaption(cxLookUpResourceString(&cxSDatePopupNow));
  FClearButton->SetCaption(cxLookUpResourceString(&cxSDatePopupClear));
  FOKButton->SetCaption(cxLookUpResourceString(&cxSDatePopupOK));
}

void TcxCustomCalendar::TranslationChanged() {
  FetchCaptions();
  CalculateLayout();
}

void TcxCustomCalendar::ParentInternalControls() {
  // The time part has no control when it is the plain one, hence the test for null.
  for (TWinControl* c : {static_cast<TWinControl*>(FTodayButton), static_cast<TWinControl*>(FNowButton),
                         static_cast<TWinControl*>(FClearButton), static_cast<TWinControl*>(FOKButton),
                         static_cast<TWinControl*>(FClock), FTimeEdit->Control()})
    if (c) c->SetParent(this);
}

void TcxCustomCalendar::CreateWnd() {
  TcxControl::CreateWnd();
  CalculateLayout();
}

// ---- Properties

void TcxCustomCalendar::SetArrowsForYear(bool AValue) {
  if (FArrowsForYear == AValue) return;
  FArrowsForYear = AValue;
  CalculateLayout();
}

void TcxCustomCalendar::SetCalendarButtons(TDateButtons AValue) {
  // OK is not the caller's to ask for: it follows the kind.
  AValue.Exclude(btnOk);
  if (FCalendarButtons == AValue) return;
  FCalendarButtons = AValue;
  CalculateLayout();
}

void TcxCustomCalendar::SetFlat(bool AValue) {
  if (FFlat == AValue) return;
  FFlat = AValue;
  CalculateLayout();
}

void TcxCustomCalendar::SetKind(TcxCalendarKind AValue) {
  if (FKind == AValue) return;
  FKind = AValue;
  // Without csDoubleClicks a quick second press arrives as an ordinary one, which suits ckDate
  // with its commit on release; ckDateTime commits in DblClick and needs the style.
  if (FKind == ckDateTime) {
    controlStyle_.Include(csClickEvents);
    controlStyle_.Include(csDoubleClicks);
  } else {
    controlStyle_.Exclude(csClickEvents);
    controlStyle_.Exclude(csDoubleClicks);
  }
  CalculateLayout();
}

void TcxCustomCalendar::SetTimeFormat(TcxTimeEditTimeFormat AValue) {
  if (FTimeFormat == AValue) return;
  FTimeFormat = AValue;
  FTimeEdit->SetTimeFormat(AValue);
  CalculateLayout();
}

void TcxCustomCalendar::SetUse24HourFormat(bool AValue) {
  if (FUse24HourFormat == AValue) return;
  FUse24HourFormat = AValue;
  FTimeEdit->SetUse24HourFormat(AValue);
  CalculateLayout();
}

void TcxCustomCalendar::SetWeekNumbers(bool AValue) {
  if (FWeekNumbers == AValue) return;
  FWeekNumbers = AValue;
  CalculateLayout();
}

void TcxCustomCalendar::AfterFontChange() {
  TcxControl::AfterFontChange();
  CalculateLayout();
}

void TcxCustomCalendar::SetFirstDate(TDateTime AValue) {
  if (!cxDateInSupportedRange(AValue) || AValue == NullDate) return;
  // Any day will do: it is brought back to the start of its month, and a day of the month already
  // shown changes nothing.
  const TDateTime first = cxCalendarMonthStart(AValue);
  if (first == FFirstDate) return;
  FFirstDate = first;
  Invalidate();
}

void TcxCustomCalendar::SetSelectDate(TDateTime AValue) { InternalSetSelectDate(AValue, true); }

void TcxCustomCalendar::InternalSetSelectDate(TDateTime ADate, bool ANavigate) {
  // Chooses a date without raising OnDateTimeChanged, which is left to the callers that commit.
  // ANavigate also turns the page to the date's month; a press in the grid passes False to keep
  // the cells still under the cursor. Choosing the same date again returns here, so it does not
  // turn the page back either.
  if (ADate == FSelectDate || !cxDateInSupportedRange(ADate)) return;
  FSelectDate = ADate;
  // A stored calendar reads the page it showed before the selection.
  if (ANavigate && ADate != NullDate && !ComponentState().Contains(csLoading)) SetFirstDate(cxDatePart(ADate));
  if (!HandleAllocated()) return;
  if (ANavigate || FKind == ckDateTime) {
    Invalidate();
  } else {
    // Only the week rows change: the day-name row stays.
    TRect r = FViewInfo.CalendarRect;
    r.Top += FDaysOfWeekHeight;
    InvalidateRect(r, false);
  }
}

bool TcxCustomCalendar::DoDateTimeChanged() {
  // True without a handler; False means that the handler freed the calendar, and the caller must
  // touch nothing more.
  return !OnDateTimeChanged || CallUserCode({this}, [&] { OnDateTimeChanged(this); });
}

void TcxCustomCalendar::HidePopup(TcxEditCloseUpReason /*AReason*/) {
  FTimer->SetEnabled(false);
  if (FMonthListBox->ScrollTimer()) FMonthListBox->ScrollTimer()->SetEnabled(false);
  if (FMonthListBox->IsVisible()) FMonthListBox->CloseUp();
}

// ---- Grid

TDateTime TcxCustomCalendar::GetFirstVisibleDate() { return cxCalendarFirstVisibleDate(FFirstDate); }

TDateTime TcxCustomCalendar::GetLastDateOfMonth() {
  TcxCustomCalendarTable* table = cxCurrentCalendarTable();
  const TcxDateTime d = table->FromDateTime(FFirstDate);
  return FFirstDate + table->GetDaysInMonth(d.Era, int(d.Year), int(d.Month)) - 1;
}

// Six rows of seven days make 42 cells, and the last is 41 days after the first.
TDateTime TcxCustomCalendar::GetLastVisibleDate() { return GetFirstVisibleDate() + 41; }

TRect TcxCustomCalendar::DayCellRect(int ACol, int ARow) {
  // GetDateAtPoint inverts this arithmetic by measuring from cell 0, 0, so a change to the offsets
  // here carries over to hit testing.
  const int left = FViewInfo.CalendarRect.Left + WeekNumberAreaWidth() + FSideWidth + ACol * FColWidth;
  const int top = FViewInfo.CalendarRect.Top + FDaysOfWeekHeight + ARow * FRowHeight;
  return TRect(left, top, left + FColWidth, top + FRowHeight);
}

TDateTime TcxCustomCalendar::GetDateAtPoint(int X, int Y) {
  // Before the layout is known the cell sizes may be 0, which the divisions below could not take.
  if (!(ClientRect()).Contains(TPoint{X, Y}) || FColWidth <= 0 || FRowHeight <= 0) return NullDate;
  const TRect first = DayCellRect(0, 0);
  const int dx = X - first.Left, dy = Y - first.Top;
  // Negative distances must be refused before dividing, since -3 / 20 is 0 and would hit the first
  // column. With columns 20 wide, a distance of 45 falls into column 2.
  if (dx < 0 || dy < 0 || dx >= 7 * FColWidth || dy >= 6 * FRowHeight) return NullDate;
  return GridDate(dx / FColWidth, dy / FRowHeight);
}

// The cells before the earliest or after the latest supported day show no
// number and hold no day to pick: a click there commits nothing.
bool TcxCustomCalendar::IsDayCellAt(int X, int Y) {
  const TDateTime date = GetDateAtPoint(X, Y);
  return date != NullDate && cxDateInSupportedRange(date);
}

// ---- Navigation

void TcxCustomCalendar::StepArrow(TcxCalendarArrow AArrow) {
  TcxCustomCalendarTable* table = cxCurrentCalendarTable();
  TDateTime d = FFirstDate;
  switch (AArrow) {
    case caPrevMonth: d = table->AddMonths(d, -1); break;
    case caNextMonth: d = table->AddMonths(d, 1); break;
    case caPrevYear: d = table->AddYears(d, -1); break;
    case caNextYear: d = table->AddYears(d, 1); break;
  }
  // Steps past the supported range land outside it; the setter ignores them.
  SetFirstDate(d);
}

int TcxCustomCalendar::ArrowAt(const TPoint& P) const {
  // Relies on the arrows' order, months before years: with the year arrows hidden the loop stops
  // before their rectangles.
  for (int a = caPrevMonth; a <= FViewInfo.LastVisibleArrow; ++a)
    if ((FViewInfo.ArrowRects[size_t(a)]).Contains(P)) return a;
  return -1;
}

TRect TcxCustomCalendar::PressableMonthRegion() const {
  TRect r = FViewInfo.MonthRegion;
  // A press must miss the border above and the line below, while hot tracking uses the full
  // region.
  r.Top += BorderWidth();
  r.Bottom -= 1;
  return r;
}

TRect TcxCustomCalendar::PressableYearRegion() const {
  TRect r = FViewInfo.YearRegion;
  r.Top += BorderWidth();
  r.Bottom -= 1;
  return r;
}

void TcxCustomCalendar::ArrowTimerTick(TObject*) {
  // The press that runs the timer holds the mouse capture; one taken away
  // (another window's, a switch to another program) ended the press without
  // a release here, and the calendar would go on turning pages under a
  // cursor that merely rests on the arrow.
  if (!MouseCapture()) {
    FTimer->SetEnabled(false);
    return;
  }
  // The cursor's present place decides, not the point of the press: off the arrows the turning
  // pauses, and over another arrow it follows that one.
  const TPoint p = ScreenToClient(Mouse->CursorPos());
  const int arrow = ArrowAt(p);
  if (arrow >= 0) StepArrow(TcxCalendarArrow(arrow));
}

void TcxCustomCalendar::KeyDown(Word& Key, TShiftState Shift) {
  TcxCustomCalendarTable* table = cxCurrentCalendarTable();
  // Without a selection there is nothing to move: the inherited handling only.
  if (FSelectDate == NullDate) {
    TcxControl::KeyDown(Key, Shift);
    return;
  }
  const TDateTime base = FSelectDate;
  const int inWeek = cxDayIndexInWeek(base);
  const bool ctrl = Shift.Contains(ssCtrl);
  // A step beyond the range, or onto the null date, is dropped and the selection stays where it
  // is.
  auto go = [this](TDateTime ADate) {
    if (cxDateInSupportedRange(ADate) && ADate != NullDate) SetSelectDate(ADate);
  };
  switch (Key) {
    case VK_LEFT: go(base - 1); break;
    case VK_RIGHT: go(base + 1); break;
    case VK_UP:
    case VK_DOWN:
      // Alt alone with Up or Down belongs to the popup that shows the calendar.
      if (Shift != TShiftState{ssAlt}) go(base + (Key == VK_UP ? -7 : 7));
      break;
    // The table stops month steps at the end of its range, which is the
    // last moment of the last day: keep the selection's own time instead.
    case VK_PRIOR: go(cxDatePart(table->AddMonths(base, -1)) + (base - cxDatePart(base))); break;
    case VK_NEXT: go(cxDatePart(table->AddMonths(base, 1)) + (base - cxDatePart(base))); break;
    // With inWeek 2, Home goes two days back and End four days on, to the ends of the week; with
    // Ctrl they go to the ends of the month.
    case VK_HOME: go(ctrl ? cxCalendarMonthStart(base) : base - inWeek); break;
    case VK_END:
      if (ctrl) {
        const TcxDateTime d = table->FromDateTime(cxDatePart(base));
        go(cxCalendarMonthStart(base) + table->GetDaysInMonth(d.Era, int(d.Year), int(d.Month)) - 1);
      } else {
        go(base + 6 - inWeek);
      }
      break;
    default: break;
  }
  TcxControl::KeyDown(Key, Shift);
}

// ---- Mouse

void TcxCustomCalendar::UpdateHotTrackRegion(int X, int Y) {
  TcxCalendarHotTrackRegion region = chrNone;
  const TPoint p{X, Y};
  // Nothing is hot while the month list is open or a control holds the capture, so a drag from the
  // grid over the header does not light it up.
  if (!FMonthListBox->IsVisible() && !GetCaptureControl()) {
    if ((FViewInfo.MonthRegion).Contains(p))
      region = chrMonth;
    else if (FViewInfo.LastVisibleArrow == caNextYear && (FViewInfo.YearRegion).Contains(p))
      region = chrYear;
  }
  if (region == FHotTrackRegion) return;
  auto regionRect = [this](TcxCalendarHotTrackRegion R) {
    return R == chrMonth ? FViewInfo.MonthRegion : R == chrYear ? FViewInfo.YearRegion : TRect();
  };
  if (HandleAllocated()) {
    TRect old = regionRect(FHotTrackRegion), now = regionRect(region);
    InvalidateRect(old, false);
    InvalidateRect(now, false);
  }
  // Saved only when coming from no region: going straight from month to year must keep the cursor
  // saved first.
  if (FHotTrackRegion == chrNone && Screen) FPrevCursor = Screen->Cursor();
  FHotTrackRegion = region;
  if (region == chrNone && Screen) Screen->SetCursor(FPrevCursor);
}

void TcxCustomCalendar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (!CallUserCode({this}, [&] { TcxControl::MouseDown(Button, Shift, X, Y); })) return;
  UpdateHotTrackRegion(X, Y);
  FLastPressPoint = TPoint{X, Y};
  if (Button != mbLeft) return;
  const TDateTime date = GetDateAtPoint(X, Y);
  if (date != NullDate) {
    // The double click has committed the day its first press chose; the
    // page may have turned to that day's month since, putting another day
    // under this second press.
    if (FKind == ckDateTime && Shift.Contains(ssDouble)) return;
    // Kept for DblClick; null when the cell shows no day.
    FLastPressDate = IsDayCellAt(X, Y) ? date : NullDate;
    InternalSetSelectDate(date, false);
    return;
  }
  FLastPressDate = NullDate;
  const int arrow = ArrowAt(TPoint{X, Y});
  if (arrow >= 0) {
    StepArrow(TcxCalendarArrow(arrow));
    FTimer->SetEnabled(true);
    return;
  }
  if ((PressableMonthRegion()).Contains(TPoint{X, Y})) {
    FHotTrackRegion = chrNone;
    FMonthListBox->Popup(this);
  }
}

void TcxCustomCalendar::MouseMove(TShiftState Shift, int X, int Y) {
  if (!CallUserCode({this}, [&] { TcxControl::MouseMove(Shift, X, Y); })) return;
  UpdateHotTrackRegion(X, Y);
  if (HandleAllocated() && !cxIsMouseTracking(this)) cxStartMouseTracking(this, ClientRect(), this);
  // A press that began on an arrow must not choose days when dragged into the grid.
  if (FTimer->Enabled()) return;
  if (Shift.Contains(ssLeft)) {
    const TDateTime date = GetDateAtPoint(X, Y);
    if (date != NullDate) InternalSetSelectDate(date, false);
  }
}

void TcxCustomCalendar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (!CallUserCode({this}, [&] { TcxControl::MouseUp(Button, Shift, X, Y); })) return;
  UpdateHotTrackRegion(X, Y);
  // This release only ends the turning of pages; it must not commit a day or close the calendar.
  if (FTimer->Enabled()) {
    FTimer->SetEnabled(false);
    return;
  }
  const TPoint p{X, Y};
  if (FKind == ckDate) {
    // A release on the month or year title, or outside, leaves the calendar open. One elsewhere
    // closes it, and commits only when a day lies there.
    if (!(ClientRect()).Contains(p) || (PressableMonthRegion()).Contains(p)) return;
    if (FViewInfo.LastVisibleArrow == caNextYear && (PressableYearRegion()).Contains(p)) return;
    // The commit's handler may free the calendar (with the editor that owns it).
    if (IsDayCellAt(X, Y) && !DoDateTimeChanged()) return;
    HidePopup(crEnter);
  } else if (FSelectDate != NullDate) {
    // The press left the page alone; only now does it turn to the month of the chosen day.
    SetFirstDate(cxDatePart(FSelectDate));
  }
}

void TcxCustomCalendar::DblClick() {
  if (!CallUserCode({this}, [&] { TcxControl::DblClick(); })) return;
  if (FKind != ckDateTime) return;
  // The day the first press chose: its release turns the page to a day of
  // the month before or after, and the same point then shows another day.
  const TDateTime date = FLastPressDate;
  if (date == NullDate) return;
  InternalSetSelectDate(date, true);
  if (!DoDateTimeChanged()) return;
  HidePopup(crEnter);
}

bool TcxCustomCalendar::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  bool handled = false;
  // True also when the handler freed the calendar, so that nothing here is used afterwards.
  if (!CallUserCode({this}, [&] { handled = TcxControl::DoMouseWheel(Shift, WheelDelta, MousePos); }) || handled)
    return true;
  if (FMonthListBox->IsVisible()) return false;
  const TPoint p = ScreenToClient(MousePos);
  // Turning the wheel away from the user gives a positive delta and goes back in time.
  const bool back = WheelDelta > 0;
  if ((FViewInfo.MonthRegion).Contains(p)) {
    StepArrow(back ? caPrevMonth : caNextMonth);
    return true;
  }
  if (FViewInfo.LastVisibleArrow == caNextYear && (FViewInfo.YearRegion).Contains(p)) {
    StepArrow(back ? caPrevYear : caNextYear);
    return true;
  }
  return false;
}

void TcxCustomCalendar::MouseEntered(TControl* AControl) {
  if (!CallUserCode({this}, [&] { TcxControl::MouseEntered(AControl); })) return;
  const TPoint p = ScreenToClient(Mouse->CursorPos());
  UpdateHotTrackRegion(p.X, p.Y);
}

void TcxCustomCalendar::MouseLeft(TControl* AControl) {
  if (!CallUserCode({this}, [&] { TcxControl::MouseLeft(AControl); })) return;
  // A point outside the client area leaves no region hot and restores the cursor.
  UpdateHotTrackRegion(-1, -1);
  cxStopMouseTracking(this);
}

void TcxCustomCalendar::TrackedMouseLeft() { MouseLeft(nullptr); }

// ---- Buttons and the time part

void TcxCustomCalendar::ButtonClick(TObject* Sender) {
  DoButtonAction(TCalendarButton(static_cast<TComponent*>(Sender)->Tag()));
}

void TcxCustomCalendar::DoButtonAction(TCalendarButton AButton) {
  // The clock supplies the time for Today and OK; Now brings its own and Clear has none.
  TDateTime time = FClock->Time();
  TDateTime date = NullDate;
  switch (AButton) {
    case btnClear: date = NullDate; break;
    case btnNow:
      date = cxDateUtilsNow();
      time = std::fabs(date - std::trunc(date));
      break;
    case btnToday: {
      const TDateTime today = cxDatePart(cxDateUtilsNow());
      date = today + cxSignOfValue(today) * time;
      break;
    }
    case btnOk:
      // TDateTime counts the time away from zero on both sides: 6:00 on day 2 is 2.25, and on day
      // -2 it is -2.25. The sign keeps that true for dates before day 0.
      date = FSelectDate == NullDate ? NullDate : cxDatePart(FSelectDate) + cxSignOfValue(FSelectDate) * time;
      break;
  }
  // The clock and the time editor show the time part of the date: taken as
  // it is rather than back out of the sum, which would lose the low bits of
  // a time on a large day number; the null date has none.
  FClock->SetTime(date == NullDate ? 0 : time);
  FTimeEdit->SetTime(FClock->Time());
  InternalSetSelectDate(date, true);
  // Raised even if the date did not change, so that a press of OK confirms the present choice.
  if (!DoDateTimeChanged()) return;
  HidePopup(crEnter);
}

void TcxCustomCalendar::TimeChanged(TObject*) {
  // Only the clock follows the editor; FSelectDate takes the new time when Today or OK is pressed.
  FClock->SetTime(FTimeEdit->Time());
  if (!HandleAllocated()) return;
  // Only the header is redrawn; without the flat look the one-pixel frame is left out.
  TRect r(0, 0, Width(), FHeaderHeight - 1);
  if (!FFlat) r = TRect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
  InvalidateRect(r, false);
}

// ---- Module

void cxCalendarInitialize() {
  // Registered by name so that a form's stored calendar can be created when it is read.
  RegisterClass(TcxCustomCalendar::StaticClass());
  RegisterClass(TcxClock::StaticClass());
}

void cxCalendarFinalize() {
  UnRegisterClass(TcxClock::StaticClass());
  UnRegisterClass(TcxCustomCalendar::StaticClass());
  // A calendar made after this gets the plain time part instead of calling into a unit that may be
  // finalized.
  gCalendarTimePartFactory = nullptr;
}
