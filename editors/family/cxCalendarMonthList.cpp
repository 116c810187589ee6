#include "platform/WinApi.h"
#include "editors/family/cxCalendar.h"

#include "foundation/cxControlsTimer.h"
#include "foundation/cxGraphicsCanvas.h"
#include "foundation/cxLookAndFeelPainters.h"
#include "platform/core/Filer.h"

#include <cmath>

// ---------------------------------------------------------------------------
// TcxClock
// ---------------------------------------------------------------------------

BEGIN_CLASS(TcxClock, TcxControl, (ConstructWith<TcxClock, TComponent>))
  DefaultValue(b.Publish(L"Color"), clWindow);
  DefaultValue(b.Prop(L"MinuteDotColor", &TcxClock::MinuteDotColor, &TcxClock::SetMinuteDotColor, ColorTypeInfo()),
               clWindow);
  b.Prop(L"Time", &TcxClock::Time, &TcxClock::SetTime, DateTimeTypeInfo());
END_CLASS

TcxClock::TcxClock(TComponent* AOwner) : TcxControl(AOwner) {
  // Its own window colour (a control starts with that colour, so setting it
  // alone would leave the parent's colour in force).
  SetParentColor(false);
  SetColor(clWindow);
  FMinuteDotColor = clWindow;
}

void TcxClock::SetMinuteDotColor(TColor AValue) {
  if (FMinuteDotColor == AValue) return;
  FMinuteDotColor = AValue;
  Invalidate();
}

void TcxClock::SetTime(TDateTime AValue) {
  // A value that is no number (a damaged stored form) holds no time of day:
  // taken, it would fail every paint of the face.
  if (!std::isfinite(AValue)) return;
  const TDateTime time = std::fabs(AValue - std::trunc(AValue));
  if (FTime == time) return;
  FTime = time;
  Invalidate();
}

void TcxClock::Paint() {
  TcxCustomLookAndFeelPainterClass painter = ActivePainter();
  TColor background = painter->DefaultEditorBackgroundColor(!Enabled());
  if (background == clDefault) background = Color();
  painter->DrawClock(Canvas(), ClientRect(), FTime, background);
}

// ---------------------------------------------------------------------------
// TcxMonthListBox
// ---------------------------------------------------------------------------

BEGIN_CLASS(TcxMonthListBox, TcxCustomPopupWindow, nullptr)
  b.Message<&TcxMonthListBox::WMCaptureChanged>(WM_CAPTURECHANGED);
  b.Message<&TcxMonthListBox::WMLButtonUp>(WM_LBUTTONUP);
END_CLASS

TcxMonthListBox::TcxMonthListBox(TWinControl* AOwnerControl) : TcxCustomPopupWindow(AOwnerControl) {
  controlStyle_ = TControlStyle{csCaptureMouse, csOpaque, csClickEvents};
  TcxPopupWindow::SetBorderStyle(pbsFlat);
  SetAdjustable(false);
  FTimer = Make<TcxTimer>(nullptr);
  FTimer->SetEnabled(false);
  FTimer->SetInterval(200);
  FTimer->SetOnTimer(TNotifyEvent::Bind<&TcxMonthListBox::DoTimer>(this));
}

TcxMonthListBox::~TcxMonthListBox() {
  TObject::Free(FTimer);
  FTimer = nullptr;
}

TcxCustomCalendar* TcxMonthListBox::Calendar() const { return static_cast<TcxCustomCalendar*>(OwnerControl()); }

bool TcxMonthListBox::MonthYearMode() const {
  return !Calendar()->ArrowsForYear() || Calendar()->YearsInMonthList();
}

// The null date for an item beyond the table's range: the table stops month
// steps at its first and last month, which would list that month again (the
// list scrolls on past the end of the range, or opens near it).
TDateTime TcxMonthListBox::ItemDate(int AIndex) {
  TcxCustomCalendarTable* table = cxCurrentCalendarTable();
  TcxDateTime d = FCurrentDate;
  d.Day = 1;
  const TDateTime start = table->ToDateTime(d);
  // The month-name mode lists the months of the current year from its first.
  const int offset = MonthYearMode() ? FTopMonthDelta + AIndex : 1 - int(FCurrentDate.Month) + AIndex;
  const TDateTime month = table->AddMonths(start, offset);
  if (offset != 0) {
    const TDateTime nearer = table->AddMonths(start, offset > 0 ? offset - 1 : offset + 1);
    if (cxCalendarMonthStart(month) == cxCalendarMonthStart(nearer)) return NullDate;
  }
  return month;
}

TDateTime TcxMonthListBox::Date() {
  if (FItemIndex < 0) return NullDate;
  const TDateTime d = ItemDate(FItemIndex);
  return d != NullDate && cxDateInSupportedRange(d) ? cxCalendarMonthStart(d) : NullDate;
}

String TcxMonthListBox::ItemText(int AIndex) {
  TcxCustomCalendarTable* table = cxCurrentCalendarTable();
  const TDateTime d = ItemDate(AIndex);
  if (!cxDateInSupportedRange(d) || d == NullDate || !table->IsValidDate(d)) return String();
  return MonthYearMode() ? cxMonthYearText(table, d) : cxMonthNameText(table, d);
}

Cardinal TcxMonthListBox::ScrollInterval(int ADistance, int AItemHeight) {
  static const Cardinal intervals[] = {500, 250, 100, 50};
  const int step = AItemHeight > 0 ? ADistance / AItemHeight : 3;
  return intervals[std::min(std::max(step, 0), 3)];
}

void TcxMonthListBox::Popup(TWinControl* AFocusedControl) {
  TcxCustomCalendar* calendar = Calendar();
  TcxCustomCalendarTable* table = cxCurrentCalendarTable();
  // 1.-2.
  FCurrentDate = table->FromDateTime(calendar->FirstDate());
  if (MonthYearMode()) {
    FItemCount = 7;
    FTopMonthDelta = -3;
  } else {
    FItemCount = table->GetMonthsInYear(FCurrentDate.Era, int(FCurrentDate.Year));
    FTopMonthDelta = 1 - int(FCurrentDate.Month);
  }
  // 3. At the earliest date the table clamps months before it onto the same
  //    month: move the top down until no month would be listed twice.
  if (MonthYearMode()) {
    const TDateTime start = calendar->FirstDate();
    while (FTopMonthDelta < 0) {
      const TDateTime top = table->AddMonths(start, FTopMonthDelta);
      const TDateTime next = table->AddMonths(start, FTopMonthDelta + 1);
      if (cxDateInSupportedRange(top) && cxCalendarMonthStart(top) != cxCalendarMonthStart(next)) break;
      ++FTopMonthDelta;
    }
  }
  // 4.
  Font()->Assign(calendar->Font());
  FItemHeight = calendar->HeaderHeight() - 2;
  const int width = 6 * calendar->ColWidth() + 2;
  const int height = FItemCount * FItemHeight + 2;
  SetBounds(Left(), Top(), width, height);
  // 5.
  TRect month = calendar->ViewInfo().MonthRegion;
  const TPoint topLeft = calendar->ClientToScreen(TPoint{month.Left, month.Top});
  const TPoint bottomRight = calendar->ClientToScreen(TPoint{month.Right, month.Bottom});
  FOrigin.X = topLeft.X + (bottomRight.X - topLeft.X - width) / 2;
  FOrigin.Y = (topLeft.Y + bottomRight.Y) / 2 - height / 2;
  // 6.
  FItemIndex = -1;
  TcxCustomPopupWindow::Popup(AFocusedControl);
}

void TcxMonthListBox::CalculatePosition(TPoint& APosition) { APosition = FOrigin; }

void TcxMonthListBox::CreateParams(TCreateParams& Params) {
  TcxCustomPopupWindow::CreateParams(Params);
  Params.WindowClass.style |= CS_SAVEBITS;
}

void TcxMonthListBox::NotifyShowed() {
  TcxCustomPopupWindow::NotifyShowed();
  // The user still holds the button pressed on the calendar's caption.
  if (MonthYearMode()) SetMouseCapture(true);
}

void TcxMonthListBox::CloseUp() {
  // The capture given back below comes here as a capture change: not another window's.
  const bool closing = std::exchange(FClosingUp, true);
  TObjectWatch self(this);
  TFinally done{[&] {
    if (self) FClosingUp = closing;
  }};
  if (MouseCapture()) SetMouseCapture(false);
  if (!IsVisible()) return;
  TcxCustomPopupWindow::CloseUp();
  FTimer->SetEnabled(false);
  if (MonthYearMode()) {
    const TDateTime d = Date();
    if (d != NullDate) Calendar()->SetFirstDate(d);
  }
}

void TcxMonthListBox::SetItemIndex(int AValue) {
  if (FItemIndex == AValue) return;
  auto invalidateItem = [this](int AIndex) {
    if (AIndex < 0 || !HandleAllocated()) return;
    TRect r(1, 1 + AIndex * FItemHeight, ClientWidth() - 1, 1 + (AIndex + 1) * FItemHeight);
    ::InvalidateRect(WindowHandle(), reinterpret_cast<const RECT*>(&r), FALSE);
  };
  invalidateItem(FItemIndex);
  FItemIndex = AValue;
  invalidateItem(FItemIndex);
}

void TcxMonthListBox::MouseMove(TShiftState Shift, int X, int Y) {
  TcxCustomPopupWindow::MouseMove(Shift, X, Y);
  const int height = ClientHeight();
  if (X >= 0 && X < ClientWidth() && Y >= 0 && Y < height) {
    FTimer->SetEnabled(false);
    const int item = FItemHeight > 0 ? std::min((std::max(Y - 1, 0)) / FItemHeight, FItemCount - 1) : -1;
    SetItemIndex(item);
    return;
  }
  SetItemIndex(-1);
  if (Y >= 0 && Y < height) {
    FTimer->SetEnabled(false);
    return;
  }
  int distance;
  if (Y < 0) {
    distance = -Y;
    FSign = -1;
  } else {
    distance = Y - height;
    FSign = 1;
  }
  const Cardinal interval = ScrollInterval(distance, FItemHeight);
  if (FTimer->Enabled() && FTimer->Interval() == interval) return;
  FTimer->SetEnabled(false);
  FTimer->SetInterval(interval);
  FTimer->SetEnabled(true);
}

void TcxMonthListBox::DoTimer(TObject*) {
  // The list scrolls only while it holds the mouse with the button pressed;
  // a capture taken away leaves no release to stop it, and it would scroll
  // on for ever.
  if (!MouseCapture()) {
    FTimer->SetEnabled(false);
    return;
  }
  FTopMonthDelta += FSign;
  Invalidate();
}

void TcxMonthListBox::WMCaptureChanged(TMessage& Message) {
  DispatchInherited(TcxMonthListBox::StaticClass(), &Message);
  // The list of months and years is held open by the press on the calendar's caption. A
  // capture another window takes (a switch to another program) ends that press with no
  // release here: the list closes as cancelled, choosing nothing, instead of staying open.
  if (FClosingUp || FReleasing || !MonthYearMode() || !IsVisible()) return;
  if (HandleAllocated() && reinterpret_cast<HWND>(Message.LParam) == WindowHandle()) return;
  SetItemIndex(-1);
  CloseUp();
}

void TcxMonthListBox::WMLButtonUp(TMessage& Message) {
  const bool releasing = std::exchange(FReleasing, true);
  TObjectWatch self(this);
  DispatchInherited(TcxMonthListBox::StaticClass(), &Message);
  if (self) FReleasing = releasing;
}

void TcxMonthListBox::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TcxCustomPopupWindow::MouseUp(Button, Shift, X, Y);
  if (MonthYearMode()) CloseUp();
}

void TcxMonthListBox::Click() {
  TcxCustomPopupWindow::Click();
  if (MonthYearMode()) return;
  const int index = FItemIndex;
  CloseUp();
  if (index < 0) return;
  TcxCustomCalendarTable* table = cxCurrentCalendarTable();
  TcxDateTime d = FCurrentDate;
  d.Month = 1;
  d.Day = 1;
  const TDateTime date = table->AddMonths(table->ToDateTime(d), index);
  Calendar()->SetFirstDate(date);
}

void TcxMonthListBox::Paint() {
  TcxCanvas* canvas = cxCanvas();
  TcxCustomCalendar* calendar = Calendar();
  const TRect client = ClientRect();
  canvas->FrameRect(client, clBlack);
  canvas->Font()->Assign(calendar->Font());
  for (int i = 0; i < FItemCount; ++i) {
    const TRect r(1, 1 + i * FItemHeight, client.Right - 1, 1 + (i + 1) * FItemHeight);
    const bool highlighted = i == FItemIndex;
    const TColor back = highlighted ? clWindowText : calendar->Color();
    canvas->FillRect(r, back);
    const String text = ItemText(i);
    if (text.empty()) continue;
    canvas->Font()->SetColor(highlighted ? calendar->Color() : clWindowText);
    canvas->Brush()->SetColor(back);
    cxCalendarDrawText(canvas, text, r, cxtfCenterH | cxtfCenterV | cxtfSingleLine);
  }
}
