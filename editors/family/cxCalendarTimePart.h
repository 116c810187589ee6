// The time part of the calendar's date-and-time kind, as the calendar sees
// it: a value, two display settings, a window and the size it needs. The
// calendar makes it through a factory the time editor's unit installs; until
// then it keeps the time alone, without a window.
#pragma once

#include "editors/family/cxTimeEdit.h"
#include "platform/gui/Controls.h"

class TcxCanvas;
class TcxCustomCalendar;

// The calendar deletes its part in its destructor; a part that wraps a window
// frees that window itself (the window must not be owned by the calendar).
class TcxCalendarTimePart {
 public:
  virtual ~TcxCalendarTimePart() = default;
  // Its window, or nullptr for the window-less part.
  virtual TWinControl* Control() = 0;
  // A time of day (fraction of a day).
  virtual TDateTime Time() = 0;
  virtual void SetTime(TDateTime AValue) = 0;
  virtual void SetTimeFormat(TcxTimeEditTimeFormat AValue) = 0;
  virtual void SetUse24HourFormat(bool AValue) = 0;
  // The width its properties need for the value 0 on ACanvas (without the
  // calendar's extra "0"), and its height.
  virtual TSize RequiredSize(TcxCanvas* ACanvas) = 0;
  // Puts the caret back at the start.
  virtual void ResetSelection() = 0;
  // Told when the user changes the time.
  TNotifyEvent OnChange;
};

using TcxCalendarTimePartFactory = TcxCalendarTimePart* (*)(TcxCustomCalendar* ACalendar);
// nullptr restores the window-less part.
void cxSetCalendarTimePartFactory(TcxCalendarTimePartFactory AFactory);
TcxCalendarTimePartFactory cxCalendarTimePartFactory();
