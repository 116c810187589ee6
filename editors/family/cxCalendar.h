// The month calendar: a six-week grid under a navigation header, optional
// week numbers and a row of buttons (Today, Now, Clear, OK); the
// date-and-time kind adds a date strip, an analogue clock and a time part.
// Every date step goes through the thread locale's calendar table, so
// non-Gregorian calendars turn by their own months and years.
// cxCalendar.cpp: properties, navigation and input; cxCalendarLayout.cpp:
// metrics, size and view info; cxCalendarPainting.cpp: drawing;
// cxCalendarMonthList.cpp: the month list and the clock.
#pragma once

#include "editors/core/cxDateUtils.h"
#include "editors/core/cxEditProperties.h"
#include "editors/family/cxCalendarTimePart.h"
#include "foundation/cxContainerPopup.h"
#include "foundation/cxControls.h"
#include "foundation/cxControlsTracking.h"

#include <array>

class TcxButton;
class TcxTimer;
class TcxCustomCalendar;

DECLARE_ENUM(TcxCalendarKind, ckDate, ckDateTime)
DECLARE_ENUM(TCalendarButton, btnClear, btnNow, btnToday, btnOk)
// The buttons a caller may ask for; OK follows the kind.
using TDateButton = TCalendarButton;
using TDateButtons = TSet<TCalendarButton, 4>;
DECLARE_ENUM(TcxCalendarArrow, caPrevMonth, caNextMonth, caPrevYear, caNextYear)
DECLARE_ENUM(TcxCalendarHotTrackRegion, chrNone, chrMonth, chrYear)

struct TcxCalendarViewInfo {
  std::array<TRect, 4> ArrowRects{};
  TRect CalendarRect;
  TRect CurrentDateRegion;
  TRect HeaderRegion;
  TcxCalendarArrow LastVisibleArrow = caNextYear;
  TRect MonthRegion;
  TRect YearRegion;
};

// ---- Grid arithmetic (no window needed)

// The date shown in the grid cell at column ACol, row ARow for the month
// that starts on AFirstDate: a month beginning on the first day of the week
// starts in the second row.
TDateTime cxCalendarGridDate(TDateTime AFirstDate, int ACol, int ARow);
TDateTime cxCalendarFirstVisibleDate(TDateTime AFirstDate);
// Day 1 of the calendar-table month that holds ADate (its date part).
TDateTime cxCalendarMonthStart(TDateTime ADate);
// One line of text in a rectangle, with the cxtf* flags.
void cxCalendarDrawText(TcxCanvas* ACanvas, const String& AText, const TRect& ARect, int AFlags);

// ---------------------------------------------------------------------------
// TcxClock
// ---------------------------------------------------------------------------

class TcxClock : public TcxControl {
  DECLARE_CLASS(TcxClock, TcxControl)
  explicit TcxClock(TComponent* AOwner);

  TColor MinuteDotColor() const { return FMinuteDotColor; }
  void SetMinuteDotColor(TColor AValue);
  TDateTime Time() const { return FTime; }
  // Keeps the time of day only.
  void SetTime(TDateTime AValue);

 protected:
  void Paint() override;

 private:
  TColor FMinuteDotColor = clWindow;
  TDateTime FTime = 0;
};

// ---------------------------------------------------------------------------
// TcxMonthListBox
// ---------------------------------------------------------------------------

class TcxMonthListBox : public TcxCustomPopupWindow {
  DECLARE_CLASS(TcxMonthListBox, TcxCustomPopupWindow)
  explicit TcxMonthListBox(TWinControl* AOwnerControl);
  ~TcxMonthListBox() override;

  // Day 1 of the highlighted month, or the null date.
  TDateTime Date();
  void Popup(TWinControl* AFocusedControl) override;
  using TcxCustomPopupWindow::Popup;
  void CloseUp() override;

  // Month with year, seven items around the shown month; else the month
  // names of the shown year.
  bool MonthYearMode() const;
  int ItemCount() const { return FItemCount; }
  int ItemHeight() const { return FItemHeight; }
  int ItemIndex() const { return FItemIndex; }
  int TopMonthDelta() const { return FTopMonthDelta; }
  TcxTimer* ScrollTimer() const { return FTimer; }
  // The text of an item; empty when its year is not valid in the table.
  String ItemText(int AIndex);
  // The scroll interval for a cursor ADistance pixels above or below.
  static Cardinal ScrollInterval(int ADistance, int AItemHeight);

 protected:
  void CalculatePosition(TPoint& APosition) override;
  void CreateParams(TCreateParams& Params) override;
  void NotifyShowed() override;
  void Click() override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void Paint() override;

 private:
  TcxCustomCalendar* Calendar() const;
  void DoTimer(TObject* Sender);
  void SetItemIndex(int AValue);
  void WMCaptureChanged(TMessage& Message);
  void WMLButtonUp(TMessage& Message);
  TDateTime ItemDate(int AIndex);

  TcxDateTime FCurrentDate{};
  TPoint FOrigin;
  int FTopMonthDelta = 0;
  int FItemHeight = 0;
  int FItemIndex = -1;
  int FItemCount = 0;
  TcxTimer* FTimer = nullptr;
  int FSign = 1;
  bool FClosingUp = false;
  bool FReleasing = false;  // the button's own release gives the capture back
};

// ---------------------------------------------------------------------------
// TcxCustomCalendar
// ---------------------------------------------------------------------------

class TcxCustomCalendar : public TcxControl, public IcxMouseTrackingCaller {
  DECLARE_CLASS(TcxCustomCalendar, TcxControl)
  explicit TcxCustomCalendar(TComponent* AOwner);
  ~TcxCustomCalendar() override;

  // ---- Properties
  bool ArrowsForYear() const { return FArrowsForYear; }
  void SetArrowsForYear(bool AValue);
  TDateButtons CalendarButtons() const { return FCalendarButtons; }
  void SetCalendarButtons(TDateButtons AValue);
  TDateTime FirstDate() const { return FFirstDate; }
  bool Flat() const { return FFlat; }
  void SetFlat(bool AValue);
  TcxCalendarKind Kind() const { return FKind; }
  void SetKind(TcxCalendarKind AValue);
  TDateTime SelectDate() const { return FSelectDate; }
  TcxTimeEditTimeFormat TimeFormat() const { return FTimeFormat; }
  void SetTimeFormat(TcxTimeEditTimeFormat AValue);
  bool Use24HourFormat() const { return FUse24HourFormat; }
  void SetUse24HourFormat(bool AValue);
  bool WeekNumbers() const { return FWeekNumbers; }
  void SetWeekNumbers(bool AValue);
  bool YearsInMonthList() const { return FYearsInMonthList; }
  void SetYearsInMonthList(bool AValue) { FYearsInMonthList = AValue; }
  TNotifyEvent OnDateTimeChanged;

  // ---- Read access for the painting, the popup variant and tests
  const TcxCalendarViewInfo& ViewInfo() const { return FViewInfo; }
  TcxCalendarHotTrackRegion HotTrackRegion() const { return FHotTrackRegion; }
  int ColWidth() const { return FColWidth; }
  int RowHeight() const { return FRowHeight; }
  int HeaderHeight() const { return FHeaderHeight; }
  int DaysOfWeekHeight() const { return FDaysOfWeekHeight; }
  int SideWidth() const { return FSideWidth; }
  int SpaceWidth() const { return FSpaceWidth; }
  int DateRegionWidth() const { return FDateRegionWidth; }
  int ButtonWidth() const { return FButtonWidth; }
  int ButtonsHeight() const { return FButtonsHeight; }
  int ButtonsRegionHeight() const { return FButtonsRegionHeight; }
  int ClockSize() const { return FClockSize; }
  TcxButton* Button(TCalendarButton AButton) const;
  TcxClock* Clock() const { return FClock; }
  TcxCalendarTimePart* TimeEdit() const { return FTimeEdit; }
  TcxMonthListBox* MonthListBox() const { return FMonthListBox; }
  TcxTimer* ArrowTimer() const { return FTimer; }
  // The grid cell's rectangle in client coordinates.
  TRect DayCellRect(int ACol, int ARow);
  TDateTime GridDate(int ACol, int ARow) const { return cxCalendarGridDate(FFirstDate, ACol, ARow); }
  int WeekNumberAreaWidth() const;
  bool ButtonsRegionVisible() const;
  int BorderWidth() const;
  TRect Insets() const;
  bool IsOffice11Painter();
  // Steps the month or the year as the arrow does.
  void StepArrow(TcxCalendarArrow AArrow);
  // Carries out a button's action as its click does.
  void DoButtonAction(TCalendarButton AButton);

  // ---- Virtual operations introduced
  virtual void CalculateLayout();
  virtual void UpdateHotTrackRegion(int X, int Y);
  virtual int GetDateTimeAreaGap();
  virtual TDateTime GetLastDateOfMonth();
  virtual TPoint GetDateAreaOffset();
  virtual TDateTime GetFirstVisibleDate();
  virtual TDateTime GetLastVisibleDate();
  virtual TSize CalculateSize();
  virtual void HidePopup(TcxEditCloseUpReason AReason);
  virtual TDateTime GetDateAtPoint(int X, int Y);
  virtual void SetFirstDate(TDateTime AValue);
  virtual void SetSelectDate(TDateTime AValue);

  // IcxMouseTrackingCaller
  void TrackedMouseLeft() override;

 protected:
  bool CanResize(int& NewWidth, int& NewHeight) override;
  void Paint() override;
  void ParentInternalControls() override;
  bool WantsDefaultEraseBkgnd() override;
  void TranslationChanged() override;
  void CreateWnd() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
  void DblClick() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void MouseEntered(TControl* AControl) override;
  void MouseLeft(TControl* AControl) override;
  void AfterFontChange() override;

  // Fires OnDateTimeChanged; false when its handler freed the calendar.
  bool DoDateTimeChanged();
  // Selects ADate; with ANavigate the view turns to its month.
  void InternalSetSelectDate(TDateTime ADate, bool ANavigate);
  void PlaceChildControls();
  void CalculateViewInfo();
  bool IsArrowsLive(TcxCalendarArrow AArrow) const { return AArrow <= FViewInfo.LastVisibleArrow; }
  int ArrowAt(const TPoint& P) const;
  TRect PressableMonthRegion() const;
  TRect PressableYearRegion() const;
  int TimeEditWidth();
  int TimeEditHeight();
  int LayoutFontSize();

 private:
  friend class TcxMonthListBox;
  bool IsDayCellAt(int X, int Y);
  void ButtonClick(TObject* Sender);
  void ArrowTimerTick(TObject* Sender);
  void TimeChanged(TObject* Sender);
  void FetchCaptions();
  void DrawHeader();
  void DrawDayArea();
  void DrawWeekNumbers();
  void DrawDateTimeStrip();
  void DrawButtonsRegion();
  TColor ContentColor();
  TColor HeaderColor();
  bool IsThemed();

  bool FArrowsForYear = true;
  int FButtonsHeight = 0;
  int FButtonsOffset = 0;
  int FButtonsRegionHeight = 0;
  int FButtonWidth = 0;
  TDateButtons FCalendarButtons;
  TcxButton* FClearButton = nullptr;
  TcxClock* FClock = nullptr;
  int FClockSize = 0;
  int FColWidth = 0;
  int FDateRegionWidth = 0;
  int FDaysOfWeekHeight = 0;
  TDateTime FFirstDate = 0;
  bool FFlat = true;
  int FHeaderHeight = 0;
  TcxCalendarHotTrackRegion FHotTrackRegion = chrNone;
  TcxCalendarKind FKind = ckDate;
  TcxMonthListBox* FMonthListBox = nullptr;
  TcxButton* FNowButton = nullptr;
  TcxButton* FOKButton = nullptr;
  TCursor FPrevCursor = crDefault;
  int FRowHeight = 0;
  TDateTime FSelectDate = 0;
  int FSideWidth = 0;
  int FSpaceWidth = 0;
  TcxCalendarTimePart* FTimeEdit = nullptr;
  TcxTimer* FTimer = nullptr;
  TcxButton* FTodayButton = nullptr;
  TcxCalendarViewInfo FViewInfo;
  bool FWeekNumbers = false;
  int FWeekNumberWidth = 0;
  bool FYearsInMonthList = true;
  TcxTimeEditTimeFormat FTimeFormat = tfHourMinSec;
  bool FUse24HourFormat = true;
  int FTimeEditWidth = 0;
  bool FInCalculateLayout = false;
  // Where the last press was: a double click follows a press at its point.
  TPoint FLastPressPoint;
  // The day under the last press, as the page showed it then.
  TDateTime FLastPressDate = NullDate;
};

// The module step of the calendar.
void cxCalendarInitialize();
void cxCalendarFinalize();
