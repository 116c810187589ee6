/*
 * Paints the calendar control: a caption bar with arrows, a six-week day grid, optional week
 * numbers and, for the ckDateTime kind, a date strip on top and a button area below. The region
 * painters called by Paint first draw their part and then cut its rectangle out of the canvas
 * clip, so the order of calls matters. The closing fill with the content colour therefore reaches
 * only the gaps between the parts, and no finished part is painted over. Colours come from the
 * active look-and-feel painter, and positions from FViewInfo and the stored row, column and margin
 * sizes.
 */
#include "platform/WinApi.h"
#include "editors/family/cxCalendar.h"

#include "editors/core/cxFormats.h"
#include "editors/family/cxButtons.h"
#include "foundation/cxGraphicsCanvas.h"
#include "foundation/cxLookAndFeelPainters.h"
#include "foundation/cxLookAndFeelPaintersNative.h"
#include "foundation/dxCore.h"
#include "foundation/dxThemeManager.h"

#include <cmath>

void cxCalendarDrawText(TcxCanvas* ACanvas, const String& AText, const TRect& ARect, int AFlags) {
  TRect r = ARect;
  // Works on a local copy, so a caller can pass a const region such as CurrentDateRegion and go on
  // using it after the call.
  ACanvas->DrawTexT(AText, r, AFlags);
}

// ---- Colours

TColor TcxCustomCalendar::ContentColor() {
  const TColor c = ActivePainter()->DefaultDateNavigatorContentColor();
  // The painter's colour applies only while the control's own colour is still clWindow. Any other
  // colour set on the control wins, as it does when the painter answers clDefault.
  if (c == clDefault || Color() != clWindow) return Color();
  return c;
}

TColor TcxCustomCalendar::HeaderColor() { return ActivePainter()->DefaultDateNavigatorHeaderColor(); }

bool TcxCustomCalendar::IsThemed() {
  return LookAndFeel()->SkinPainter() != nullptr ||
         dynamic_cast<const TcxWinXPLookAndFeelPainter*>(ActivePainter()) != nullptr;
}

bool TcxCustomCalendar::WantsDefaultEraseBkgnd() {
  return FTodayButton->LookAndFeel()->NativeStyle() && dxAreThemesUsable();
}

// ---- Paint

void TcxCustomCalendar::Paint() {
  TcxCanvas* canvas = Canvas();
  canvas->Font()->Assign(Font());
  if (FKind == ckDateTime) DrawDateTimeStrip();
  DrawHeader();
  DrawDayArea();
  // DrawDayArea has drawn a one-pixel line just above the buttons. Cutting that row out of the
  // clip keeps the fill below from erasing it.
  if (FKind == ckDate && ButtonsRegionVisible())
    canvas->ExcludeClipRect(TRect(FSideWidth + FSpaceWidth, ClientHeight() - FButtonsRegionHeight - 1,
                                  FSpaceWidth + FDateRegionWidth - FSideWidth, ClientHeight() - FButtonsRegionHeight));
  if (FKind == ckDateTime) DrawButtonsRegion();
  canvas->FillRect(ClientRect(), ContentColor());
  // The clip is dropped only after the fill. The upright separator between the grid and the time
  // side comes last, because the fill would otherwise cover it.
  canvas->SetClipRegion(nullptr, roSet);
  if (FKind == ckDateTime) {
    const int x = FViewInfo.CalendarRect.Right + FColWidth / 2 + FSpaceWidth;
    int bottom = Height() - FButtonsRegionHeight - GetDateAreaOffset().Y;
    // The separator ends level with the time editor when that control exists, and otherwise at the
    // height worked out from the button area.
    if (TWinControl* edit = FTimeEdit->Control()) bottom = edit->Top() + edit->Height();
    canvas->FillRect(TRect(x, FViewInfo.CalendarRect.Top, x + 1, bottom - 1),
                     ActivePainter()->DefaultDateNavigatorSeparator1Color());
  }
}

void TcxCustomCalendar::DrawDateTimeStrip() {
  TcxCanvas* canvas = Canvas();
  TRect r = FViewInfo.CurrentDateRegion;
  ActivePainter()->DrawDateNavigatorDateHeader(canvas, r);
  if (FSelectDate != NullDate) {
    // In a TDateTime before day zero the time still counts as a positive fraction, so it must be
    // added away from zero. Day -2 at 18:00 is -2 - 0.75 = -2.75; plain addition would give -1.25,
    // which is another day.
    const TDateTime value = std::trunc(FSelectDate) + cxSignOfValue(FSelectDate) * FTimeEdit->Time();
    canvas->Font()->Assign(Font());
    canvas->Font()->SetColor(ActivePainter()->DefaultDateNavigatorHeaderTextColor(false));
    canvas->Brush()->SetStyle(bsClear);
    cxCalendarDrawText(canvas, cxDateTimeToLocaleText(value), FViewInfo.CurrentDateRegion,
                     cxtfCenterH | cxtfCenterV | cxtfSingleLine);
    canvas->Brush()->SetStyle(bsSolid);
  }
  canvas->ExcludeClipRect(FViewInfo.CurrentDateRegion);
}

void TcxCustomCalendar::DrawHeader() {
  TcxCanvas* canvas = Canvas();
  TcxCustomLookAndFeelPainterClass painter = ActivePainter();
  const bool themed = IsThemed();
  const bool office11 = IsOffice11Painter();
  const TRect header = FViewInfo.HeaderRegion;
  const TColor headerColor = HeaderColor();
  // 1. Background.
  // A skin or the visual-style painter draws its own header item.
  if (themed)
    painter->DrawHeader(canvas, header, header, TcxNeighbors(), cxBordersAll, cxbsNormal, taCenter, vaCenter, false,
                        false, String(), nullptr, clDefault, clDefault,
                        TcxDrawBackgroundEvent(), false, false);
  else
    canvas->FillRect(header, headerColor);
  // 2. Arrows.
  const TColor arrowColor = painter->DefaultDateNavigatorHeaderTextColor(false);
  // The loop relies on the arrow constants being consecutive from caPrevMonth, with
  // LastVisibleArrow ending the run.
  for (int a = caPrevMonth; a <= FViewInfo.LastVisibleArrow; ++a) {
    TRect r = FViewInfo.ArrowRects[size_t(a)];
    if (!themed) {
      if (FFlat && FKind == ckDate) canvas->FillRect(TRect(r.Left, r.Top, r.Right, r.Top + 1), headerColor);
      canvas->FillRect(TRect(r.Left, r.Bottom - 1, r.Right, r.Bottom), headerColor);
    }
    // The triangle is centred in the reduced rectangle, which is why the edge rows are filled
    // separately above. For a flat, non-Office 11 ckDate calendar, an arrow spanning rows 0 to 20
    // is reduced to 1 to 19.
    r.Bottom -= 1;
    if (FFlat && FKind == ckDate && !office11) r.Top += 1;
    canvas->FillRect(r, headerColor);
    TcxArrowPoints points;
    const bool previous = a == caPrevMonth || a == caPrevYear;
    TcxCustomLookAndFeelPainter::CalculateArrowPoints(r, points, previous ? adLeft : adRight, true);
    canvas->Brush()->SetColor(arrowColor);
    canvas->Pen()->SetColor(arrowColor);
    canvas->Polygon(points);
    // The whole arrow rectangle is cut out, not the reduced one, so captions and frame drawn later
    // cannot run over the arrow.
    canvas->ExcludeClipRect(FViewInfo.ArrowRects[size_t(a)]);
  }
  // 3. Captions.
  TcxCustomCalendarTable* table = cxCurrentCalendarTable();
  auto caption = [&](const String& AText, TRect R, TcxCalendarHotTrackRegion ARegion) {
    if (FKind == ckDateTime || !FFlat) R.Top += 1;
    R.Bottom -= 1;
    canvas->Font()->Assign(Font());
    canvas->Font()->SetColor(painter->DefaultDateNavigatorHeaderTextColor(FHotTrackRegion == ARegion));
    // A themed header is already drawn by the painter and must show through behind the text, hence
    // the clear brush. The solid style is put back after the text for the drawing that follows.
    if (themed) {
      canvas->Brush()->SetStyle(bsClear);
    } else {
      canvas->Brush()->SetStyle(bsSolid);
      canvas->Brush()->SetColor(headerColor);
    }
    cxCalendarDrawText(canvas, AText, R, cxtfCenterH | cxtfCenterV | cxtfSingleLine);
    canvas->Brush()->SetStyle(bsSolid);
  };
  // With year arrows, month and year are separate captions that light up separately under the
  // mouse. Without them one combined text fills MonthRegion and answers to chrMonth alone.
  if (FArrowsForYear) {
    caption(cxMonthNameText(table, FFirstDate), FViewInfo.MonthRegion, chrMonth);
    caption(cxYearText(table, FFirstDate), FViewInfo.YearRegion, chrYear);
  } else {
    caption(cxMonthYearText(table, FFirstDate), FViewInfo.MonthRegion, chrMonth);
  }
  // 4. Frame.
  if (!themed) {
    if (!FFlat) {
      canvas->DrawEdge(header, false, false, cxBordersAll);
    } else if (FKind == ckDateTime) {
      canvas->FrameRect(header, office11 ? Color() : clBtnShadow);
    } else if (office11) {
      canvas->FrameRect(TRect(header.Left, header.Top - 2, header.Right, header.Bottom + 1), ContentColor(), 2);
    } else {
      canvas->FillRect(TRect(header.Left, header.Bottom - 1, header.Right, header.Bottom), clBtnText);
    }
  }
  // 5.
  canvas->ExcludeClipRect(header);
}

void TcxCustomCalendar::DrawDayArea() {
  TcxCanvas* canvas = Canvas();
  TcxCustomLookAndFeelPainterClass painter = ActivePainter();
  const TRect cal = FViewInfo.CalendarRect;
  // L and R bound the seven day columns, and T to D is the day-name row. Its last two pixel rows
  // hold the separators: with T = 20 and a height of 17, D is 37, names use rows 20 to 34 and the
  // lines lie on 35 and 36.
  const int L = cal.Left + WeekNumberAreaWidth() + FSideWidth, R = cal.Right - FSideWidth;
  const int T = cal.Top, D = T + FDaysOfWeekHeight;
  const TColor content = ContentColor();
  const TColor sep1 = painter->DefaultDateNavigatorSeparator1Color();
  TColor sep2 = painter->DefaultDateNavigatorSeparator2Color();
  // A painter without a second separator colour gets the background colour here, so that line
  // blends in.
  if (sep2 == clNone || sep2 == clDefault) sep2 = content;
  // 1.-2. The day-name row's margins and its two separator lines.
  canvas->FillRect(TRect(L - 8, T, L, D), content);
  canvas->FillRect(TRect(R, T, R + 8, D), content);
  canvas->FillRect(TRect(L, D - 2, R, D - 1), sep1);
  canvas->FillRect(TRect(L, D - 1, R, D), sep2);
  // 3.
  const bool dateButtons = FKind == ckDate && ButtonsRegionVisible();
  if (dateButtons) {
    const int y = ClientHeight() - FButtonsRegionHeight - 1;
    canvas->FillRect(TRect(L, y, R, y + 1), clBtnShadow);
  }
  // 4. The week-number column and its double line.
  if (FWeekNumbers) {
    const int g = cal.Left + FSideWidth + FWeekNumberWidth + 3;
    // Under the double line too: it stops above the bottom of the grid,
    // and nothing else paints the pixels below its end.
    canvas->FillRect(TRect(cal.Left, T, g + 2, cal.Bottom), content);
    if (dateButtons) {
      canvas->FillRect(TRect(g, D - 2, g + 2, ClientHeight() - FButtonsRegionHeight), clBtnShadow);
    } else {
      canvas->FillRect(TRect(g, D - 2, g + 2, cal.Bottom - 3), sep1);
    }
    // Recolours the top two pixels of the upright line to match the two horizontal separators at
    // the height where they meet.
    canvas->FillRect(TRect(g, D - 2, g + 2, D - 1), sep1);
    canvas->FillRect(TRect(g, D - 1, g + 2, D), sep2);
  }
  // 5. Day names, starting with the first day of the week.
  canvas->Font()->Assign(Font());
  canvas->Font()->SetColor(painter->DefaultDateNavigatorTextColor());
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(content);
  const int weekStart = dxGetEffectiveWeekStart();
  for (int c = 0; c < 7; ++c) {
    int n = weekStart + c;  // 0 = Sunday
    // Turns the Sunday-based index into 1 to 7 with Sunday as 7. A week starting on Sunday gives
    // 7, 1, 2 up to 6; one starting on Monday gives 1 to 7.
    n = (n % 7 == 0) ? 7 : n % 7;
    const TRect cell(L + c * FColWidth, T, L + (c + 1) * FColWidth, D - 2);
    canvas->FillRect(cell, content);
    cxCalendarDrawText(canvas, cxWeekDayCaption(n, Font()->Charset()), TRect(cell.Left, cell.Top, cell.Right - 3, cell.Bottom),
                     cxtfRight | cxtfCenterV | cxtfSingleLine);
  }
  // Day cells.
  TcxCustomCalendarTable* table = cxCurrentCalendarTable();
  const TDateTime today = std::trunc(cxDateUtilsNow());
  // The time part is cut off because cells are matched by equality: a selection of 45000.75 has to
  // match the cell for 45000.
  const TDateTime selected = FSelectDate == NullDate ? NullDate : std::trunc(FSelectDate);
  const TDateTime lastOfMonth = GetLastDateOfMonth();
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 7; ++c) {
      TRect cell = DayCellRect(c, r);
      const TRect full = cell;
      const TDateTime date = GridDate(c, r);
      // With nothing selected, today's cell takes the selection colours.
      const bool isSelected = date == selected || (selected == NullDate && date == today);
      if (date == today) {
        canvas->FrameRect(cell, painter->DefaultDateNavigatorTodayFrameColor());
        // Shrinks the cell by a pixel on each side so the fill leaves the frame visible. The
        // number is still placed by the full rectangle and stays in line with its column.
        cell = TRect(cell.Left + 1, cell.Top + 1, cell.Right - 1, cell.Bottom - 1);
      }
      canvas->FillRect(cell, isSelected ? painter->DefaultDateNavigatorSelectionColor() : content);
      TColor text;
      // The order of tests sets the priority. Today shown as a leading or trailing day of another
      // month keeps its frame but gets the inactive text colour.
      if (isSelected)
        text = painter->DefaultDateNavigatorSelectionTextColor();
      else if (date < FFirstDate || date > lastOfMonth)
        text = painter->DefaultDateNavigatorInactiveTextColor();
      else if (date == today)
        text = painter->DefaultDateNavigatorTodayTextColor();
      else
        text = painter->DefaultDateNavigatorTextColor();
      // Tested only after the fill: a cell without a usable date must still get its background,
      // since the grid is cut out of the clip afterwards.
      if (!cxDateInSupportedRange(date) || !table->IsValidDate(date)) continue;
      const String number = cxDayNumberText(date);
      canvas->Font()->SetColor(text);
      canvas->Brush()->SetColor(isSelected ? painter->DefaultDateNavigatorSelectionColor() : content);
      // Right-aligns by measuring the text: with the right edge at 100 and a number 12 wide, x is
      // 85 and the text ends at 97.
      const int x = full.Right - canvas->TextWidth(number) - 3;
      cxCalendarDrawText(canvas, number, TRect(x, full.Top, full.Right - 3, full.Bottom), cxtfLeft | cxtfCenterV | cxtfSingleLine);
    }
  DrawWeekNumbers();
  // The side margins and the bottom pixel row stay in the clip, leaving them to the closing fill
  // in Paint.
  canvas->ExcludeClipRect(TRect(cal.Left + FSideWidth, cal.Top, cal.Right - FSideWidth, cal.Bottom - 1));
}

void TcxCustomCalendar::DrawWeekNumbers() {
  if (!FWeekNumbers) return;
  TcxCanvas* canvas = Canvas();
  TcxCustomCalendarTable* table = cxCurrentCalendarTable();
  canvas->Font()->Assign(Font());
  // Two thirds of the layout size, rounded to the nearest whole number: 9 gives 6 and 10 gives 7.
  canvas->Font()->SetSize(MulDiv(LayoutFontSize(), 2, 3));
  canvas->Font()->SetColor(ActivePainter()->DefaultDateNavigatorTextColor());
  canvas->Brush()->SetColor(ContentColor());
  TcxFormatController* formats = cxFormatControllerInstance();
  for (int r = 0; r < 6; ++r) {
    const TDateTime first = GridDate(0, r);
    // The row's first day decides its week number, so a row that starts outside the supported
    // range gets none, even if later cells in it show dates.
    if (!cxDateInSupportedRange(first)) continue;
    const int week = table->GetWeekNumber(first, TDay(formats->StartOfWeek()), formats->FirstWeekOfYear());
    const int top = DayCellRect(0, r).Top;
    const int left = FViewInfo.CalendarRect.Left + FSideWidth;
    cxCalendarDrawText(canvas, IntToStr(week), TRect(left, top, left + FWeekNumberWidth, top + FRowHeight),
                     cxtfRight | cxtfCenterV | cxtfSingleLine);
  }
  // Puts the full-size font back so the reduced one does not carry over into later drawing.
  canvas->Font()->Assign(Font());
}

void TcxCustomCalendar::DrawButtonsRegion() {
  TcxCanvas* canvas = Canvas();
  TRect r(0, Height() - FButtonsRegionHeight, Width(), Height());
  TColor border = ActivePainter()->GetContainerBorderColor(false);
  if (border == clDefault) border = clBtnText;
  canvas->FillRect(TRect(r.Left, r.Top, r.Right, r.Top + 1), border);
  TRect inside(r.Left, r.Top + 1, r.Right, r.Bottom);
  if (!FFlat) {
    canvas->DrawEdge(inside, false, false, cxBordersAll);
    // Steps inside the edge just drawn so the fill does not cover it. For an area from 170 to 200,
    // the border is row 170, the edge starts at 171 and the fill covers 172 to 198.
    inside = TRect(inside.Left + 1, inside.Top + 1, inside.Right - 1, inside.Bottom - 1);
  }
  canvas->FillRect(inside, ContentColor());
  canvas->ExcludeClipRect(r);
}
