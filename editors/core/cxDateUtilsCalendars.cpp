// The calendar tables: Gregorian and its locale variants, the era calendars
// (Japanese, Taiwan, Korean, Thai), the arithmetic Hijri calendar and the
// table-driven Hebrew calendar.
#include "editors/core/cxDateUtils.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

// Converts between TDateTime values and the year, month, day and era of several calendars, and
// does date arithmetic, validity checks and week numbers in them. The base table builds its
// operations on virtual methods that the concrete tables supply, chiefly FromDateTime, ToDateTime,
// GetDaysInMonth and IsLeapYear. The Gregorian family reaches a Gregorian year by adding an era's
// YearOffset, while the Hijri and Hebrew tables count day numbers and month lengths. A table joins
// a shared list when constructed and leaves it when destroyed. Steps of days, weeks, months or
// years that leave the supported range end at its first or last date.
IMPLEMENT_CLASS(TcxEra, TPersistent, nullptr)
IMPLEMENT_CLASS(TcxEras, TObject, nullptr)
IMPLEMENT_CLASS(TcxCustomCalendarTable, TObject, nullptr)
IMPLEMENT_CLASS(TcxGregorianCalendarTable, TcxCustomCalendarTable, nullptr)
IMPLEMENT_CLASS(TcxGregorianUSEnglishCalendarTable, TcxGregorianCalendarTable, nullptr)
IMPLEMENT_CLASS(TcxGregorianMiddleEastFrenchCalendarTable, TcxGregorianCalendarTable, nullptr)
IMPLEMENT_CLASS(TcxGregorianArabicCalendarTable, TcxGregorianCalendarTable, nullptr)
IMPLEMENT_CLASS(TcxGregorianTransliteratedEnglishCalendarTable, TcxGregorianCalendarTable, nullptr)
IMPLEMENT_CLASS(TcxGregorianTransliteratedFrenchCalendarTable, TcxGregorianCalendarTable, nullptr)
IMPLEMENT_CLASS(TcxJapaneseCalendarTable, TcxGregorianCalendarTable, nullptr)
IMPLEMENT_CLASS(TcxTaiwanCalendarTable, TcxJapaneseCalendarTable, nullptr)
IMPLEMENT_CLASS(TcxKoreanCalendarTable, TcxJapaneseCalendarTable, nullptr)
IMPLEMENT_CLASS(TcxThaiCalendarTable, TcxJapaneseCalendarTable, nullptr)
IMPLEMENT_CLASS(TcxHijriCalendarTable, TcxCustomCalendarTable, nullptr)
IMPLEMENT_CLASS(TcxHebrewCalendarTable, TcxCustomCalendarTable, nullptr)

// The module's table list lives in the date utilities.
void cxCalendarTablesAdd(TcxCustomCalendarTable* ATable);
void cxCalendarTablesRemove(TcxCustomCalendarTable* ATable);

namespace {

// Returns NullDate for a day that does not exist, such as 29 February 2023, instead of raising an
// error. GetEra, GetFullWeeksInYear and the Gregorian ToDateTime test for that value.
TDateTime cxCalendarsGregorianDate(int AYear, int AMonth, int ADay) {
  TDateTime result = 0;
  return TryEncodeDate(AYear, AMonth, ADay, result) ? result : NullDate;
}

// Folds milliseconds up to hours and divides by 24, so 06:00 gives 0.25 and 18:30 gives 18.5 / 24,
// about 0.771.
TDateTime cxCalendarsTimeOf(const TcxDateTime& ADate) {
  return (((ADate.Milliseconds / 1000.0 + ADate.Seconds) / 60.0 + ADate.Minutes) / 60.0 + ADate.Hours) / 24.0;
}

// A whole day with a time of day: the fraction's magnitude is the time, also
// for days before 30 December 1899.
TDateTime cxCalendarsWithTime(TDateTime ADay, const TcxDateTime& ADate) {
  // ADay has to be a whole day here. Day -1 at 06:00 becomes -1.25; adding 0.25 instead would give
  // -0.75, which reads as 18:00 on day 0.
  return ADay + (ADay < 0 ? -1 : 1) * cxCalendarsTimeOf(ADate);
}

// Fills in the time fields and leaves year, month, day and era alone, so a FromDateTime can call
// it before or after setting the date. Hours, minutes and seconds stay below 60 and fit a Byte;
// milliseconds reach 999 and need the Word.
void cxCalendarsTakeTime(TcxDateTime& AResult, TDateTime ADate) {
  Word h = 0, n = 0, s = 0, ms = 0;
  DecodeTime(ADate, h, n, s, ms);
  AResult.Hours = static_cast<Byte>(h);
  AResult.Minutes = static_cast<Byte>(n);
  AResult.Seconds = static_cast<Byte>(s);
  AResult.Milliseconds = ms;
}

// Days from 1 January of year 1 (that day being 1) of a date's whole day.
int cxCalendarsDayNumber(TDateTime ADate) { return DateTimeToTimeStamp(ADate).Date; }

// Inverse of cxCalendarsDayNumber: the time part is 0, so the result is midnight of that day.
TDateTime cxCalendarsFromDayNumber(int ADayNumber) {
  return TimeStampToDateTime(TTimeStamp{0, ADayNumber});
}

// Remainder that stays in 0..B-1 for a negative A, where the C++ operator would give a negative
// one: A = -1, B = 7 gives 6, not -1.
int cxCalendarsMod(int A, int B) { return ((A % B) + B) % B; }

// The date moved to a month of a year: its day cut to that month's length,
// year and era re-based for the day, the result clamped to the supported dates.
TDateTime cxCalendarsLandOnMonth(TcxCustomCalendarTable* ATable, TcxDateTime ADate, int AYear, int AEra, int AMonth) {
  ADate.Month = static_cast<unsigned>(AMonth);
  // The day is cut before the era lookup below, because GetEra answers -1 for a day that does not
  // exist. 31 January moved to February would otherwise look like a date outside all eras.
  ADate.Day = std::min(ADate.Day, static_cast<unsigned>(ATable->GetDaysInMonth(AEra, AYear, AMonth)));
  TcxEras* eras = ATable->Eras();
  // Taken before the next call overwrites AEra, since afterwards the old era's offset can no
  // longer be found. It tells a result past year 9999 from one before the first era, as both come
  // back with era -1.
  const bool late = AEra >= 0 && AEra < eras->Count() && AYear + eras->Items(AEra)->YearOffset > 9999;
  ATable->AdjustYearAndEraForDay(AYear, AEra, AMonth, static_cast<int>(ADate.Day));
  // No era holds a day before the first era's start (or past the years a date
  // can have): read in the default era, its year would land centuries away.
  if (AEra < 0 && eras->Count() > 0) return late ? ATable->MaxSupportedDate() : ATable->MinSupportedDate();
  ADate.Year = static_cast<unsigned>(AYear);
  ADate.Era = AEra;
  // ADate still carries its original time of day, so the moved date keeps it unless the clamp
  // replaces the whole value.
  TDateTime result = ATable->ToDateTime(ADate);
  ATable->ClampToSupportedRange(result);
  return result;
}

}  // namespace

// ---- Eras ------------------------------------------------------------------------

TcxEra::TcxEra(int AEra, int AMaxEraYear, int AMinEraYear, int AYearOffset, TDateTime AStartDate)
    : Era(AEra), MaxEraYear(AMaxEraYear), MinEraYear(AMinEraYear), StartDate(AStartDate),
      YearOffset(AYearOffset) {}

// Copies the five fields from another TcxEra; a source of another type, or null, goes to the
// inherited Assign.
void TcxEra::Assign(TPersistent* Source) {
  if (auto* era = dynamic_cast<TcxEra*>(Source)) {
    Era = era->Era;
    MaxEraYear = era->MaxEraYear;
    MinEraYear = era->MinEraYear;
    StartDate = era->StartDate;
    YearOffset = era->YearOffset;
  } else {
    inherited::Assign(Source);
  }
}

// The list owns its eras. One added to it must not be freed elsewhere or put in a second list.
TcxEras::~TcxEras() {
  for (TcxEra* era : FItems) TObject::Free(era);
}

// ---- Base table ----------------------------------------------------------------------

TcxCustomCalendarTable::TcxCustomCalendarTable() : FEras(Make<TcxEras>()) { cxCalendarTablesAdd(this); }

// Leaves the shared list first, so that the list does not hold a table whose eras are already
// freed.
TcxCustomCalendarTable::~TcxCustomCalendarTable() {
  cxCalendarTablesRemove(this);
  TObject::Free(FEras);
}

// Judges the era as of 1 January. In a year where the era changes this gives the era in force at
// the start of the year; use AdjustYearAndEraForDay when the day matters.
void TcxCustomCalendarTable::AdjustYearAndEra(int& AYear, int& AEra) { AdjustYearAndEraForDay(AYear, AEra, 1, 1); }

// Goes through the Gregorian year, which has to be computed while AEra still names the old era.
// With Japanese era index 2, year 64 becomes 64 + 1925 = 1989; for a day in March GetEra gives
// index 3, and the year becomes 1989 - 1988 = 1. If no era holds the day, AEra becomes -1 and
// AYear keeps its old value, so callers must check AEra before using the year.
void TcxCustomCalendarTable::AdjustYearAndEraForDay(int& AYear, int& AEra, int AMonth, int ADay) {
  const int gregorian = ToGregorianYear(AYear, AEra);
  AEra = GetEra(gregorian, AMonth, ADay);
  if (AEra >= 0) AYear = gregorian - FEras->Items(AEra)->YearOffset;
}

void TcxCustomCalendarTable::ClampToSupportedRange(TDateTime& ADateTime) const {
  // The first supported days start at midnight; before 30 December 1899 a
  // later time of such a day is a smaller number, which must keep its time.
  if (std::trunc(ADateTime) < MinSupportedDate()) ADateTime = MinSupportedDate();
  if (ADateTime > MaxSupportedDate()) ADateTime = MaxSupportedDate();
}

TDateTime TcxCustomCalendarTable::AddDays(const TcxDateTime& ADate, int ACount) {
  TDateTime result = ToDateTime(ADate) + ACount;
  ClampToSupportedRange(result);
  return result;
}

TDateTime TcxCustomCalendarTable::AddMonths(TDateTime ADate, int ACount) { return AddMonths(FromDateTime(ADate), ACount); }

// Walks whole years in the starting era, taking each year's own month count because Hebrew years
// have 12 or 13 months. The era is settled at the end, in cxCalendarsLandOnMonth, once the target
// month is known. An invalid starting date gives the earliest supported date.
TDateTime TcxCustomCalendarTable::AddMonths(const TcxDateTime& ADate, int ACount) {
  if (!IsValidDay(ADate.Era, static_cast<int>(ADate.Year), static_cast<int>(ADate.Month), static_cast<int>(ADate.Day)))
    return MinSupportedDate();
  int year = static_cast<int>(ADate.Year);
  int era = ADate.Era;
  // Held as long long so that a count near the limits of int cannot overflow when the month is
  // added.
  long long month = static_cast<long long>(ADate.Month) + ACount;
  // Stepping past the calendar's last or first year ends at that edge rather
  // than wrapping to the earliest date.
  while (month > GetMonthsInYear(era, year)) {
    // The count subtracted is that of the year being left, so it must be read before the year
    // moves on. November plus 3 gives month 14, which becomes month 2 of the next year.
    month -= GetMonthsInYear(era, year);
    if (++year > MaxSupportedYear()) return MaxSupportedDate();
  }
  // Month 0 is the last month of the previous year. February minus 3 gives -1, and adding 12 gives
  // November of the year before. Here the year steps back first, because the months to add are
  // those of the year being entered.
  while (month <= 0) {
    if (--year < MinSupportedYear()) return MinSupportedDate();
    month += GetMonthsInYear(era, year);
  }
  return cxCalendarsLandOnMonth(this, ADate, year, era, static_cast<int>(month));
}

TDateTime TcxCustomCalendarTable::AddYears(TDateTime ADate, int ACount) { return AddYears(FromDateTime(ADate), ACount); }

// Moves the year within its era, then re-bases it to the era that holds the new day. Year 63 of
// Japanese era index 2 plus one year, in March, is 64 + 1925 = 1989 and comes out as year 1 of era
// index 3. The month is limited to the target year's month count, so month 13 of a Hebrew leap
// year becomes month 12 in a common year.
TDateTime TcxCustomCalendarTable::AddYears(const TcxDateTime& ADate, int ACount) {
  // Far enough past every table's years that no era offset brings the year
  // back, and near enough that re-basing it by an era cannot overflow.
  constexpr long long farYears = 1000000;
  const long long target = static_cast<long long>(ADate.Year) + ACount;
  if (target > farYears) return MaxSupportedDate();
  if (target < -farYears) return MinSupportedDate();
  int year = static_cast<int>(target);
  int era = ADate.Era;
  // As in cxCalendarsLandOnMonth, the direction has to be noted before the re-basing can replace
  // era with -1.
  const bool late = ToGregorianYear(year, era) > 9999;
  // Re-based by the day itself: the first era starts within its first year,
  // whose early months belong to no era.
  AdjustYearAndEraForDay(year, era, static_cast<int>(ADate.Month), static_cast<int>(std::min(ADate.Day, 28u)));
  if (era < 0 && FEras->Count() > 0) return late ? MaxSupportedDate() : MinSupportedDate();
  if (!IsValidYear(era, year)) return year > MaxSupportedYear() ? MaxSupportedDate() : MinSupportedDate();
  return cxCalendarsLandOnMonth(this, ADate, year, era, std::min(static_cast<int>(ADate.Month), GetMonthsInYear(era, year)));
}

TDateTime TcxCustomCalendarTable::AddWeeks(TDateTime ADate, int ACount) { return AddWeeks(FromDateTime(ADate), ACount); }

TDateTime TcxCustomCalendarTable::AddWeeks(const TcxDateTime& ADate, int ACount) {
  // Seven times a count this large leaves every table's dates all the same;
  // bounded, the product cannot overflow.
  constexpr int farWeeks = INT_MAX / 7;
  return AddDays(ADate, 7 * std::clamp(ACount, -farWeeks, farWeeks));
}

TcxDateTime TcxCustomCalendarTable::FromDateTime(int AYear, int AMonth, int ADay) {
  return FromDateTime(AYear, AMonth, ADay, 0, 0, 0, 0);
}

TcxDateTime TcxCustomCalendarTable::FromDateTime(int AYear, int AMonth, int ADay, int AHours, int AMinutes, int ASeconds,
                                                 int AMilliseconds) {
  return FromDateTime(EncodeDateTime(AYear, AMonth, ADay, AHours, AMinutes, ASeconds, AMilliseconds));
}

int TcxCustomCalendarTable::GetDayOfYear(TDateTime ADate) { return GetDayOfYear(FromDateTime(ADate)); }

// Adds the lengths of the months before the date's own month. For Hijri month 12, day 30, the
// eleven earlier months hold 6 * 30 + 5 * 29 = 325 days, so the result is 355.
int TcxCustomCalendarTable::GetDayOfYear(const TcxDateTime& ADate) {
  int result = static_cast<int>(ADate.Day);
  for (int month = 1; month < static_cast<int>(ADate.Month); ++month)
    result += GetDaysInMonth(ADate.Era, static_cast<int>(ADate.Year), month);
  return result;
}

// The overloads without an era pass -1, which ToGregorianYear reads as the table's default era.
int TcxCustomCalendarTable::GetDaysInMonth(int AYear, int AMonth) { return GetDaysInMonth(-1, AYear, AMonth); }

int TcxCustomCalendarTable::GetDaysInYear(int AYear) { return GetDaysInYear(-1, AYear); }

int TcxCustomCalendarTable::GetEra(int AYear) { return GetEra(AYear, 1, 1); }

// Takes a Gregorian year, month and day and returns an index into FEras, not the era's own Era
// number. The last era that has started by that day wins, so eras must be added in order of
// StartDate. The result is -1 for a table without eras, a day that does not exist, or a day before
// the first era.
int TcxCustomCalendarTable::GetEra(int AYear, int AMonth, int ADay) {
  if (FEras->Count() == 0) return -1;
  const TDateTime date = cxCalendarsGregorianDate(AYear, AMonth, ADay);
  if (date == NullDate) return -1;
  int result = -1;
  for (int i = 0; i < FEras->Count(); ++i)
    if (FEras->Items(i)->StartDate <= date) result = i;
  return result;
}

TDateTime TcxCustomCalendarTable::GetFirstDayOfWeek(TDateTime ADate) {
  return GetFirstDayOfWeek(ADate, GetFirstWeekDay());
}

// Steps back 0 to 6 days and keeps the time. With Monday (1) as the start, a Wednesday (3) moves
// by 1 - 3 = -2 days. A Sunday (0) would move forward by 1, into the next week, so 7 is taken off
// and it moves by -6.
TDateTime TcxCustomCalendarTable::GetFirstDayOfWeek(TDateTime ADate, int AStartDayOfWeek) {
  const int weekDay = GetWeekDay(ADate);
  TDateTime result = ADate + (AStartDayOfWeek - weekDay);
  if (weekDay < AStartDayOfWeek) result -= 7;
  return result;
}

TcxDateTime TcxCustomCalendarTable::GetFirstDayOfWeek(const TcxDateTime& ADate) {
  return GetFirstDayOfWeek(ADate, GetFirstWeekDay());
}

TcxDateTime TcxCustomCalendarTable::GetFirstDayOfWeek(const TcxDateTime& ADate, int AStartDayOfWeek) {
  return FromDateTime(GetFirstDayOfWeek(ToDateTime(ADate), AStartDayOfWeek));
}

int TcxCustomCalendarTable::GetMonthsInYear(int AYear) { return GetMonthsInYear(-1, AYear); }

int TcxCustomCalendarTable::GetYear(TDateTime ADate) { return static_cast<int>(FromDateTime(ADate).Year); }
int TcxCustomCalendarTable::GetYear(const TcxDate& ADate) { return static_cast<int>(ADate.Year); }
int TcxCustomCalendarTable::GetYear(const TcxDateTime& ADate) { return static_cast<int>(ADate.Year); }

// DayOfWeek counts from Sunday = 1; taking one off gives Sunday = 0 to Saturday = 6, the numbering
// GetFirstDayOfWeek calculates with.
int TcxCustomCalendarTable::GetWeekDay(TDateTime ADate) { return DayOfWeek(ADate) - 1; }
int TcxCustomCalendarTable::GetWeekDay(const TcxDateTime& ADate) { return GetWeekDay(ToDateTime(ADate)); }

int TcxCustomCalendarTable::GetWeekNumber(TDateTime ADate, TDay AStartOfWeek, TcxFirstWeekOfYear AFirstWeekOfYear) {
  return GetWeekNumber(FromDateTime(ADate), AStartOfWeek, AFirstWeekOfYear);
}

bool TcxCustomCalendarTable::IsLeapDay(int AYear, int AMonth, int ADay) { return IsLeapDay(-1, AYear, AMonth, ADay); }
bool TcxCustomCalendarTable::IsLeapMonth(int AYear, int AMonth) { return IsLeapMonth(-1, AYear, AMonth); }
bool TcxCustomCalendarTable::IsLeapYear(int AYear) { return IsLeapYear(-1, AYear); }

bool TcxCustomCalendarTable::IsValidYear(int AYear) { return IsValidYear(-1, AYear); }
// The era plays no part here: the year is compared with the table's overall limits.
bool TcxCustomCalendarTable::IsValidYear(int, int AYear) {
  return MinSupportedYear() <= AYear && AYear <= MaxSupportedYear();
}

bool TcxCustomCalendarTable::IsValidMonth(int AYear, int AMonth) { return IsValidMonth(-1, AYear, AMonth); }
// The year is tested first, since the month count is meaningful for a supported year. IsValidDay
// builds on this test in the same way, so a day passes when year, month and day are all in range.
bool TcxCustomCalendarTable::IsValidMonth(int AEra, int AYear, int AMonth) {
  return IsValidYear(AEra, AYear) && AMonth >= 1 && AMonth <= GetMonthsInYear(AEra, AYear);
}

bool TcxCustomCalendarTable::IsValidDay(int AYear, int AMonth, int ADay) { return IsValidDay(-1, AYear, AMonth, ADay); }
bool TcxCustomCalendarTable::IsValidDay(int AEra, int AYear, int AMonth, int ADay) {
  return IsValidMonth(AEra, AYear, AMonth) && ADay >= 1 && ADay <= GetDaysInMonth(AEra, AYear, AMonth);
}

bool TcxCustomCalendarTable::IsValidDate(TDateTime ADate) {
  const TcxDateTime date = FromDateTime(ADate);
  return IsValidDay(date.Era, static_cast<int>(date.Year), static_cast<int>(date.Month), static_cast<int>(date.Day));
}

TDateTime TcxCustomCalendarTable::ToDateTime(const TcxDate& ADate) {
  TcxDateTime date;
  date.Era = ADate.Era;
  date.Year = ADate.Year;
  date.Month = ADate.Month;
  date.Day = ADate.Day;
  return ToDateTime(date);
}

TDateTime TcxCustomCalendarTable::ToDateTime(int AYear, int AMonth, int ADay) {
  return ToDateTime(AYear, AMonth, ADay, 0, 0, 0, 0);
}

TDateTime TcxCustomCalendarTable::ToDateTime(int AYear, int AMonth, int ADay, int AHours, int AMinutes, int ASeconds,
                                             int AMilliseconds) {
  TcxDateTime date;
  // The parts carry no era, so the year is read in the default one. For the Japanese table that is
  // the last era in the list.
  date.Era = -1;
  date.Year = static_cast<unsigned>(AYear);
  date.Month = static_cast<unsigned>(AMonth);
  date.Day = static_cast<unsigned>(ADay);
  date.Hours = static_cast<Byte>(AHours);
  date.Minutes = static_cast<Byte>(AMinutes);
  date.Seconds = static_cast<Byte>(ASeconds);
  date.Milliseconds = static_cast<Word>(AMilliseconds);
  return ToDateTime(date);
}

int TcxCustomCalendarTable::GetDayNumber(const String& AText) { return StrToInt(AText); }

// Compares with the twelve long and short month names of the format settings, ignoring case. Other
// text is read as a number, and StrToInt raises an error if it is not one.
int TcxCustomCalendarTable::GetMonthNumber(int, const String& AText) {
  const TFormatSettings& settings = FormatSettings();
  for (int i = 0; i < 12; ++i)
    if (AnsiSameText(settings.LongMonthNames[i], AText) || AnsiSameText(settings.ShortMonthNames[i], AText))
      return i + 1;
  return StrToInt(AText);
}

// Text of one or two characters is placed in the hundred years that end at the system's two-digit
// limit; longer text is taken as it stands. With a limit of 2049, "49" gives 2049, while "50"
// first gives 2050 and then, as 49 < 50, drops to 1950.
int TcxCustomCalendarTable::GetYearNumber(const String& AText) {
  int result = StrToInt(AText);
  if (AText.length() <= 2) {
    DWORD maximum = 0;
    if (cxReadCalendarInfo(GetThreadLocale(), CalendarID(), CAL_ITWODIGITYEARMAX | CAL_RETURN_NUMBER, nullptr, 0,
                           &maximum) == 0)
      maximum = 2049;   // the system's own default window
    result += static_cast<int>(maximum / 100) * 100;
    if (static_cast<int>(maximum % 100) < static_cast<int>(StrToInt(AText))) result -= 100;
  }
  return result;
}

// Era -1 means the default era, and a table without one adds nothing. An index outside the list
// leaves the year unchanged.
int TcxCustomCalendarTable::ToGregorianYear(int AYear, int AEra) {
  if (AEra == -1) return AYear + (DefaultEra() ? DefaultEra()->YearOffset : 0);
  if (AEra >= 0 && AEra < FEras->Count()) return AYear + FEras->Items(AEra)->YearOffset;
  return AYear;
}

// True means the date was refused and AResult holds the earliest supported date, which the caller
// returns at once. On false AResult is left untouched.
bool TcxCustomCalendarTable::RejectInvalidDate(const TcxDateTime& ADate, TDateTime& AResult) {
  if (IsValidDay(ADate.Era, static_cast<int>(ADate.Year), static_cast<int>(ADate.Month), static_cast<int>(ADate.Day)))
    return false;
  AResult = MinSupportedDate();
  return true;
}

// ---- Gregorian ------------------------------------------------------------------------

TcxGregorianCalendarTable::TcxGregorianCalendarTable() : FDefaultEra(Make<TcxEra>(-1, 9999, 1, 0, NullDate)) {}

TcxGregorianCalendarTable::~TcxGregorianCalendarTable() { TObject::Free(FDefaultEra); }

TcxDateTime TcxGregorianCalendarTable::FromDateTime(TDateTime ADate) {
  TcxDateTime result;
  Word y = 0, m = 0, d = 0;
  DecodeDate(ADate, y, m, d);
  result.Year = y;
  result.Month = m;
  result.Day = d;
  cxCalendarsTakeTime(result, ADate);
  return result;
}

// A month outside 1..12 gives 0 days, which also keeps the table lookup inside its bounds.
int TcxGregorianCalendarTable::GetDaysInMonth(int AEra, int AYear, int AMonth) {
  if (AMonth < 1 || AMonth > 12) return 0;
  return MonthDays[IsLeapYear(AEra, AYear) ? 1 : 0][AMonth - 1];
}

int TcxGregorianCalendarTable::GetDaysInYear(int AEra, int AYear) { return IsLeapYear(AEra, AYear) ? 366 : 365; }

// Counts the full weeks from the start of the week that holds 1 January. A 53rd week needs 371
// days: the c days before 1 January plus the year's own length. That takes c = 6 in a common year
// (6 + 365) or c = 5 in a leap year (5 + 366). A year that cannot be encoded counts as 52.
int TcxGregorianCalendarTable::GetFullWeeksInYear(int AYear) {
  const int gregorian = ToGregorianYear(AYear, -1);
  const TDateTime january1 = cxCalendarsGregorianDate(gregorian, 1, 1);
  if (january1 == NullDate) return 52;
  const int c = cxCalendarsMod(GetWeekDay(january1) - GetFirstWeekDay(), 7);
  return (c > 5 || (IsLeapYear(AYear) && c > 4)) ? 53 : 52;
}

int TcxGregorianCalendarTable::GetMonthsInYear(int, int) { return 12; }

int TcxGregorianCalendarTable::GetWeekNumber(const TcxDateTime& ADate, TDay AStartOfWeek,
                                             TcxFirstWeekOfYear AFirstWeekOfYear) {
  return cxWeekOfYear(AStartOfWeek, AFirstWeekOfYear, ToDateTime(ADate));
}

bool TcxGregorianCalendarTable::IsLeapDay(int AEra, int AYear, int AMonth, int ADay) {
  return IsLeapYear(AEra, AYear) && AMonth == 2 && ADay == 29;
}

bool TcxGregorianCalendarTable::IsLeapMonth(int, int, int) { return false; }

// Tests the Gregorian year behind the era year: year 113 of the Taiwan table is 113 + 1911 = 2024,
// a leap year.
bool TcxGregorianCalendarTable::IsLeapYear(int AEra, int AYear) { return cxIsLeapYear(ToGregorianYear(AYear, AEra)); }

// A day that does not exist gives the earliest supported date rather than an error. The time is
// added to the whole day afterwards, because its sign depends on that day.
TDateTime TcxGregorianCalendarTable::ToDateTime(const TcxDateTime& ADateTime) {
  const TDateTime date = cxCalendarsGregorianDate(ToGregorianYear(static_cast<int>(ADateTime.Year), ADateTime.Era),
                                                  static_cast<int>(ADateTime.Month), static_cast<int>(ADateTime.Day));
  if (date == NullDate) return MinSupportedDate();
  return cxCalendarsWithTime(date, ADateTime);
}

// ---- Era calendars ------------------------------------------------------------------------

TcxJapaneseCalendarTable::TcxJapaneseCalendarTable() {
  // Arguments are number, last year, first year, year offset and start date. An era's last year
  // and the next era's first year fall in the same Gregorian year: 45 + 1867 and 1 + 1911 are both
  // 1912, and the start date decides between them. Keep the eras in date order, since GetEra takes
  // the last match, DefaultEra the last entry and MinSupportedDate the first.
  FEras->Add(Make<TcxEra>(1, 45, 1, 1867, EncodeDate(1868, 9, 8)));
  FEras->Add(Make<TcxEra>(2, 15, 1, 1911, EncodeDate(1912, 7, 30)));
  FEras->Add(Make<TcxEra>(3, 64, 1, 1925, EncodeDate(1926, 12, 25)));
  FEras->Add(Make<TcxEra>(4, 8011, 1, 1988, EncodeDate(1989, 1, 8)));
}

// For calendars with one era. The era passes to FEras, which frees it.
TcxJapaneseCalendarTable::TcxJapaneseCalendarTable(TcxEra* ASingleEra) { FEras->Add(ASingleEra); }

// Needs at least one era in the list, which both constructors provide.
TcxEra* TcxJapaneseCalendarTable::DefaultEra() const { return FEras->Items(FEras->Count() - 1); }

TDateTime TcxJapaneseCalendarTable::MinSupportedDate() const { return FEras->Items(0)->StartDate; }

// Lets the Gregorian table decode the date, then re-bases the year. Before the first era Era stays
// -1 and the default era's offset is subtracted, the same offset ToGregorianYear adds back for era
// -1.
TcxDateTime TcxJapaneseCalendarTable::FromDateTime(TDateTime ADate) {
  TcxDateTime result = TcxGregorianCalendarTable::FromDateTime(ADate);
  const int gregorian = static_cast<int>(result.Year);
  result.Era = GetEra(gregorian, static_cast<int>(result.Month), static_cast<int>(result.Day));
  const TcxEra* era = result.Era >= 0 ? FEras->Items(result.Era) : DefaultEra();
  result.Year = static_cast<unsigned>(gregorian - era->YearOffset);
  return result;
}

TDateTime TcxJapaneseCalendarTable::ToDateTime(const TcxDateTime& ADateTime) {
  TDateTime result = 0;
  if (RejectInvalidDate(ADateTime, result)) return result;
  return TcxGregorianCalendarTable::ToDateTime(ADateTime);
}

TcxTaiwanCalendarTable::TcxTaiwanCalendarTable()
    : TcxJapaneseCalendarTable(Make<TcxEra>(1, 8088, 1, 1911, EncodeDate(1912, 1, 1))) {}
// The limits are era years, not Gregorian ones: 1 + 1911 = 1912 to 8088 + 1911 = 9999.
int TcxTaiwanCalendarTable::MaxSupportedYear() const { return FEras->Items(0)->MaxEraYear; }
int TcxTaiwanCalendarTable::MinSupportedYear() const { return FEras->Items(0)->MinEraYear; }

TcxKoreanCalendarTable::TcxKoreanCalendarTable()
    : TcxJapaneseCalendarTable(Make<TcxEra>(0, 12332, 2334, -2333, EncodeDate(1, 1, 1))) {}
// With the offset of -2333, years 2334 to 12332 cover Gregorian years 1 to 9999.
int TcxKoreanCalendarTable::MaxSupportedYear() const { return FEras->Items(0)->MaxEraYear; }
int TcxKoreanCalendarTable::MinSupportedYear() const { return FEras->Items(0)->MinEraYear; }

TcxThaiCalendarTable::TcxThaiCalendarTable()
    : TcxJapaneseCalendarTable(Make<TcxEra>(0, 10542, 544, -543, EncodeDate(1, 1, 1))) {}
// With the offset of -543, years 544 to 10542 cover Gregorian years 1 to 9999.
int TcxThaiCalendarTable::MaxSupportedYear() const { return FEras->Items(0)->MaxEraYear; }
int TcxThaiCalendarTable::MinSupportedYear() const { return FEras->Items(0)->MinEraYear; }

// ---- Hijri ----------------------------------------------------------------------------------

namespace {

// Eleven years of each 30-year cycle are leap years, so a cycle has 30 * 354 + 11 = 10631 days.
// The thirtieth year has remainder 0 and is a common year.
bool cxHijriIsLeapCycleYear(int ACycleYear) {
  switch (ACycleYear % 30) {
    case 2: case 5: case 7: case 10: case 13: case 15: case 18: case 21: case 24: case 26: case 29:
      return true;
    default:
      return false;
  }
}

// Counts the leap years among years 1 to ACycleYear of a cycle; 0 gives 0. Both conversions pass a
// remainder below 30 and add 11 for each whole cycle themselves.
int cxHijriLeapYearsUpTo(int ACycleYear) {
  int result = 0;
  for (int i = 1; i <= ACycleYear; ++i)
    if (cxHijriIsLeapCycleYear(i)) ++result;
  return result;
}

// Day number (1 January of year 1 = 1) of 1 Muharram of Hijri year 1.
constexpr int cxHijriFirstDay = 227014;

}  // namespace

TcxHijriCalendarTable::TcxHijriCalendarTable() : FDefaultEra(Make<TcxEra>(-1, 9999, 1, 0, NullDate)) {}
TcxHijriCalendarTable::~TcxHijriCalendarTable() { TObject::Free(FDefaultEra); }

TDateTime TcxHijriCalendarTable::MaxSupportedDate() const { return EncodeDate(9666, 4, 3); }
TDateTime TcxHijriCalendarTable::MinSupportedDate() const { return EncodeDate(622, 7, 16); }

// Estimates the year from the mean year length of 10631 / 30 days, takes off the days of the years
// before it, and then walks the months. The estimate can be one year too high near a year's end,
// which the step after the loop puts right.
TcxDateTime TcxHijriCalendarTable::FromDateTime(TDateTime ADate) {
  TcxDateTime result;
  // The earliest supported day lies before 1 Muharram 1, which would give a
  // day number below one; such days convert as that first day.
  const int n = std::max(cxCalendarsDayNumber(ADate), cxHijriFirstDay);
  // This is 30 * (n - 227013), where n - 227013 counts days with 1 Muharram 1 as day 1. Dividing
  // by 10631 gives the elapsed years; dividing by 318930, which is 30 * 10631, gives the whole
  // cycles, each with 11 leap days.
  const long long b = 30LL * n - 6810390;
  const int c = static_cast<int>(b / 10631);
  int year = c + 1;
  int d = n - 354 * c - static_cast<int>(b / 318930) * 11 - 227013 - cxHijriLeapYearsUpTo(c % 30);
  int month = 1;
  while (d > GetDaysInMonth(-1, year, month)) {
    d -= GetDaysInMonth(-1, year, month);
    if (++month > 12) {
      month = 1;
      ++year;
    }
  }
  // Reached when the estimate ran past the year's last day. For n = 227722, b is 21270 and c is 2,
  // so year is 3 and d = 709 - 708 - 1 = 0. The day is really the last of year 2, month 12, day
  // 30.
  if (d <= 0) {
    --year;
    month = 12;
    d = GetDaysInMonth(-1, year, month);
  }
  result.Year = static_cast<unsigned>(year);
  result.Month = static_cast<unsigned>(month);
  result.Day = static_cast<unsigned>(d);
  cxCalendarsTakeTime(result, ADate);
  return result;
}

// Odd months have 30 days and even months 29; a leap year gives month 12 a thirtieth day.
int TcxHijriCalendarTable::GetDaysInMonth(int AEra, int AYear, int AMonth) {
  if (AMonth < 1 || AMonth > 12) return 0;
  if (AMonth == 12 && IsLeapYear(AEra, AYear)) return 30;
  return AMonth % 2 == 1 ? 30 : 29;
}

int TcxHijriCalendarTable::GetDaysInYear(int AEra, int AYear) { return IsLeapYear(AEra, AYear) ? 355 : 354; }

bool TcxHijriCalendarTable::IsLeapDay(int AEra, int AYear, int AMonth, int ADay) {
  return IsLeapMonth(AEra, AYear, AMonth) && ADay == 30;
}

bool TcxHijriCalendarTable::IsLeapMonth(int AEra, int AYear, int AMonth) {
  return AMonth == 12 && IsLeapYear(AEra, AYear);
}

bool TcxHijriCalendarTable::IsLeapYear(int, int AYear) { return AYear > 0 && cxHijriIsLeapCycleYear(AYear % 30); }

// Adds the days of the a years before this one (354 each plus their leap days) to the day of the
// year. Year 2, month 12, day 30 gives 354 + 227013 + 0 + 0 + 355 = 227722, the day FromDateTime
// turns back into the same date.
TDateTime TcxHijriCalendarTable::ToDateTime(const TcxDateTime& ADateTime) {
  const int a = static_cast<int>(ADateTime.Year) - 1;
  const int days = a * 354 + 227013 + (a / 30) * 11 + cxHijriLeapYearsUpTo(a % 30) + GetDayOfYear(ADateTime);
  return cxCalendarsWithTime(cxCalendarsFromDayNumber(days), ADateTime);
}

// Tries this calendar's month names for the given year first, then the general month names and
// numbers of the base table.
int TcxHijriCalendarTable::GetMonthNumber(int AYear, const String& AText) {
  for (int month = 1; month <= 12; ++month)
    if (AnsiSameText(cxMonthNameOfYear(AYear, month, this), AText)) return month;
  return TcxCustomCalendarTable::GetMonthNumber(AYear, AText);
}

// ---- Hebrew -------------------------------------------------------------------------------------

namespace {

constexpr int cxHebrewFirstGregorianYear = 1583;
constexpr int cxHebrewLastGregorianYear = 2239;
constexpr int cxHebrewYearCount = cxHebrewLastGregorianYear - cxHebrewFirstGregorianYear + 1;

// Indexed by year type and month; row 0 and column 0 are placeholders. Rows 1 to 3 are common
// years of 353, 354 and 355 days, and rows 4 to 6 are leap years of 383, 384 and 385 days with a
// thirteenth month.
constexpr int cxHebrewMonthLengths[7][14] = {
    {0},
    {0, 30, 29, 29, 29, 30, 29, 30, 29, 30, 29, 30, 29, 0},
    {0, 30, 29, 30, 29, 30, 29, 30, 29, 30, 29, 30, 29, 0},
    {0, 30, 30, 30, 29, 30, 29, 30, 29, 30, 29, 30, 29, 0},
    {0, 30, 29, 29, 29, 30, 30, 29, 30, 29, 30, 29, 30, 29},
    {0, 30, 29, 30, 29, 30, 30, 29, 30, 29, 30, 29, 30, 29},
    {0, 30, 30, 30, 29, 30, 30, 29, 30, 29, 30, 29, 30, 29},
};

// True for 7 years in each cycle of 19. For 5784, 7 * 5784 + 1 leaves remainder 0 and the year is
// a leap year.
bool cxHebrewRuleLeap(long long AYear) { return (7 * AYear + 1) % 19 < 7; }

// Days from the epoch to 1 Tishrei of the year by the calendar's rules: the
// mean new moon of Tishrei, then the postponements.
long long cxHebrewElapsedDays(long long AYear) {
  // A cycle of 19 years has 19 * 12 + 7 = 235 months; the last term counts the leap months in the
  // years of the unfinished cycle. Below, a month is 29 days, 12 hours and 793 parts, with 1080
  // parts to the hour.
  const long long months = 235 * ((AYear - 1) / 19) + 12 * ((AYear - 1) % 19) + (7 * ((AYear - 1) % 19) + 1) / 19;
  const long long partsElapsed = 204 + 793 * (months % 1080);
  const long long hoursElapsed = 5 + 12 * months + 793 * (months / 1080) + partsElapsed / 1080;
  long long day = 1 + 29 * months + hoursElapsed / 24;
  const long long parts = 1080 * (hoursElapsed % 24) + partsElapsed % 1080;
  // The new year moves a day when the new moon comes at or after 18 hours (18 * 1080 = 19440
  // parts), on a Tuesday of a common year from 9924 parts, or on a Monday after a leap year from
  // 16789 parts. Remainders of day by 7 count from Sunday = 0.
  if (parts >= 19440 || (day % 7 == 2 && parts >= 9924 && !cxHebrewRuleLeap(AYear)) ||
      (day % 7 == 1 && parts >= 16789 && cxHebrewRuleLeap(AYear - 1)))
    ++day;
  // The year may not begin on Sunday, Wednesday or Friday. This test has to come second, because
  // the postponement above can itself move the day onto one of them.
  if (day % 7 == 0 || day % 7 == 3 || day % 7 == 5) ++day;
  return day;
}

// Day number (1 January of year 1 = 1) of 1 Tishrei; the epoch offset puts
// 1 Tishrei 5784 on 16 September 2023.
int cxHebrewNewYearDay(int AYear) { return static_cast<int>(cxHebrewElapsedDays(AYear) - 1373428); }

// One entry for each Gregorian year, describing the Hebrew year that is running on its 1 January.
struct TcxHebrewYearEntry {
  int JanuaryFirstCode;
  int YearType;   // 1..3, plus 3 for a leap year
};

// The year table, built from the rules on first use.
const std::array<TcxHebrewYearEntry, cxHebrewYearCount>& cxHebrewYearTable() {
  // A local static is initialised once, even if several threads get here together, and is only
  // read afterwards.
  static const std::array<TcxHebrewYearEntry, cxHebrewYearCount> table = [] {
    std::array<TcxHebrewYearEntry, cxHebrewYearCount> result{};
    for (int i = 0; i < cxHebrewYearCount; ++i) {
      const int gregorian = cxHebrewFirstGregorianYear + i;
      const int hebrew = gregorian + 3760;
      // The length is the distance to the next new year, so the postponements are already in it.
      // Common years have 353 to 355 days and leap years 383 to 385, giving types 1 to 3 and 4 to
      // 6. Hebrew year 5784 has 383 days: 383 - 30 - 352 + 3 = 4.
      const int length = cxHebrewNewYearDay(hebrew + 1) - cxHebrewNewYearDay(hebrew);
      const bool leap = length > 355;
      const int type = (leap ? length - 30 : length) - 352 + (leap ? 3 : 0);
      // 1 January lies in Kislev, Tevet or Shevat of the year.
      int day = DateTimeToTimeStamp(EncodeDate(gregorian, 1, 1)).Date - cxHebrewNewYearDay(hebrew) + 1;
      int month = 1;
      while (day > cxHebrewMonthLengths[type][month]) day -= cxHebrewMonthLengths[type][month++];
      // In month 4 the code is the day itself, at most 29, which leaves 0 and 30 to 33 free for
      // the days in months 3 and 5. For 1 January 2024, day 108 of 5784, taking off 30, 29 and 29
      // leaves month 4, day 20, so the code is 20. HebrewDateOfJanuaryFirst decodes these values,
      // and the two must change together.
      int code = day;
      if (month == 5) code = day == 1 ? 0 : day == 2 ? 31 : 32;
      if (month == 3) code = day == 29 ? 33 : 30;
      result[static_cast<std::size_t>(i)] = {code, type};
    }
    return result;
  }();
  return table;
}

// The table covers Hebrew years 1583 + 3760 = 5343 to 2239 + 3760 = 5999; other years give null,
// which cxHebrewRow turns into row 0.
const TcxHebrewYearEntry* cxHebrewEntryOfHebrewYear(int AHebrewYear) {
  const int index = AHebrewYear - 3760 - cxHebrewFirstGregorianYear;
  if (index < 0 || index >= cxHebrewYearCount) return nullptr;
  return &cxHebrewYearTable()[static_cast<std::size_t>(index)];
}

int cxHebrewRow(int AHebrewYear) {
  const TcxHebrewYearEntry* entry = cxHebrewEntryOfHebrewYear(AHebrewYear);
  return entry ? entry->YearType : 0;
}

}  // namespace

// Returns 1 to 3 for the year's length with the leap flag kept apart, or 0 with the flag false for
// a year outside the table. ALeap may be null.
int HebrewYearType(int AHebrewYear, bool* ALeap) {
  const int code = cxHebrewRow(AHebrewYear);
  if (ALeap) *ALeap = code > 3;
  return code > 3 ? code - 3 : code;
}

// Check the year before calling: one outside the table reads as code 0 and comes back as month 5,
// day 1, just like a real entry.
void HebrewDateOfJanuaryFirst(int AGregorianYear, int& AMonth, int& ADay) {
  const TcxHebrewYearEntry* entry = cxHebrewEntryOfHebrewYear(AGregorianYear + 3760);
  const int code = entry ? entry->JanuaryFirstCode : 0;
  switch (code) {
    case 0: AMonth = 5; ADay = 1; break;
    case 31: AMonth = 5; ADay = 2; break;
    case 32: AMonth = 5; ADay = 3; break;
    case 33: AMonth = 3; ADay = 29; break;
    case 30: AMonth = 3; ADay = 30; break;
    default: AMonth = 4; ADay = code; break;
  }
}

// Days from the first date to the second within one year, negative when the second is earlier.
// ARow is the year type 1 to 6; any other row gives 0 before the length table is used.
int HebrewDayDifference(int ARow, int AMonth1, int ADay1, int AMonth2, int ADay2) {
  auto dayOfYear = [ARow](int AMonth, int ADay) {
    int result = ADay;
    for (int month = 1; month < AMonth && month < 14; ++month) result += cxHebrewMonthLengths[ARow][month];
    return result;
  };
  if (ARow < 1 || ARow > 6) return 0;
  return dayOfYear(AMonth2, ADay2) - dayOfYear(AMonth1, ADay1);
}

// Adds up the values of the characters with codes from 224, whatever their order, and skips all
// others. Codes 224 and 233 stand at index 1 and 10 and together give 11. Text of plain digits
// gives 0, which the callers take to mean that it is no numeral.
int HebrewNumeralValue(const String& AText) {
  static constexpr int values[] = {0,  1,  2,  3,  4,  5,  6,  7,   8,   9,   10,  0,   20,  30,
                                   40, 40, 50, 50, 60, 70, 0,  80,  80,  90,  100, 200, 300, 400};
  int result = 0;
  for (Char c : AText) {
    const int index = static_cast<int>(c) - 223;
    if (c >= 224 && c <= 255 && index < static_cast<int>(std::size(values))) result += values[index];
  }
  return result;
}

TcxHebrewCalendarTable::TcxHebrewCalendarTable() : FDefaultEra(Make<TcxEra>(-1, 9999, 1, 0, NullDate)) {}
TcxHebrewCalendarTable::~TcxHebrewCalendarTable() { TObject::Free(FDefaultEra); }

// Runs to the last millisecond of the day, so that clamping does not strip the time from a moment
// on that final day.
TDateTime TcxHebrewCalendarTable::MaxSupportedDate() const { return EncodeDateTime(2239, 9, 29, 23, 59, 59, 999); }
TDateTime TcxHebrewCalendarTable::MinSupportedDate() const { return EncodeDate(1583, 1, 1); }

// Starts at the new year of year y + 3760, which falls in the autumn before 1 January of y, and
// walks by month lengths. For 1 January 2024 day goes 108, 78, 49, 20 and stops at month 4, day
// 20. A date after the autumn new year walks on into the next Hebrew year.
TcxDateTime TcxHebrewCalendarTable::FromDateTime(TDateTime ADate) {
  // The loop below depends on this clamp: outside the table the month lengths are 0, and no month
  // could ever contain the day.
  ADate = std::clamp(ADate, MinSupportedDate(), MaxSupportedDate());
  Word y = 0, m = 0, d = 0;
  DecodeDate(ADate, y, m, d);
  int year = y + 3760;
  int month = 1;
  const int dayNumber = cxCalendarsDayNumber(ADate);
  int monthStart = cxHebrewNewYearDay(year);
  int day = dayNumber - monthStart + 1;
  while (day < 1 || day > GetDaysInMonth(-1, year, month)) {
    if (day < 1) {
      if (--month < 1) {
        --year;
        month = GetMonthsInYear(-1, year);
      }
      monthStart -= GetDaysInMonth(-1, year, month);
    } else {
      monthStart += GetDaysInMonth(-1, year, month);
      if (++month > GetMonthsInYear(-1, year)) {
        month = 1;
        ++year;
      }
    }
    day = dayNumber - monthStart + 1;
  }
  TcxDateTime result;
  result.Year = static_cast<unsigned>(year);
  result.Month = static_cast<unsigned>(month);
  result.Day = static_cast<unsigned>(day);
  cxCalendarsTakeTime(result, ADate);
  return result;
}

// Gives 0 for a year outside the table or a month outside 1..13, and for month 13 of a common
// year, whose table entry is 0.
int TcxHebrewCalendarTable::GetDaysInMonth(int, int AYear, int AMonth) {
  const int row = cxHebrewRow(AYear);
  if (row == 0 || AMonth < 1 || AMonth > 13) return 0;
  return cxHebrewMonthLengths[row][AMonth];
}

// Rebuilds the length from the year type: type 1 in a leap year gives 352 + 1 + 30 = 383. A year
// outside the table gives 0.
int TcxHebrewCalendarTable::GetDaysInYear(int, int AYear) {
  bool leap = false;
  const int type = HebrewYearType(AYear, &leap);
  if (type == 0) return 0;
  return 352 + type + (leap ? 30 : 0);
}

int TcxHebrewCalendarTable::GetFullWeeksInYear(int AYear) { return GetDaysInYear(AYear) / 7; }

int TcxHebrewCalendarTable::GetMonthsInYear(int AEra, int AYear) { return IsLeapYear(AEra, AYear) ? 13 : 12; }

bool TcxHebrewCalendarTable::IsLeapDay(int AEra, int AYear, int AMonth, int ADay) {
  return IsLeapMonth(AEra, AYear, AMonth) && ADay >= 1 && ADay <= GetDaysInMonth(AEra, AYear, AMonth);
}

bool TcxHebrewCalendarTable::IsLeapMonth(int AEra, int AYear, int AMonth) {
  return AMonth == 7 && IsLeapYear(AEra, AYear);
}

bool TcxHebrewCalendarTable::IsLeapYear(int, int AYear) {
  bool leap = false;
  HebrewYearType(AYear, &leap);
  return leap;
}

// Starts from 1 January of the matching Gregorian year, whose Hebrew date is known, and moves by
// the difference within the Hebrew year. For 5784, month 1, day 1, the start is month 4, day 20,
// which is day 108; 1 - 108 = -107 days leads from 1 January 2024 to 16 September 2023. The
// validity check comes first, because the table lookups need a year they cover.
TDateTime TcxHebrewCalendarTable::ToDateTime(const TcxDateTime& ADateTime) {
  TDateTime result = 0;
  if (RejectInvalidDate(ADateTime, result)) return result;
  const int gregorian = static_cast<int>(ADateTime.Year) - 3760;
  result = EncodeDate(gregorian, 1, 1);
  int month = 0, day = 0;
  HebrewDateOfJanuaryFirst(gregorian, month, day);
  if (month != static_cast<int>(ADateTime.Month) || day != static_cast<int>(ADateTime.Day))
    result += HebrewDayDifference(cxHebrewRow(static_cast<int>(ADateTime.Year)), month, day,
                                  static_cast<int>(ADateTime.Month), static_cast<int>(ADateTime.Day));
  return cxCalendarsWithTime(result, ADateTime);
}

int TcxHebrewCalendarTable::GetDayNumber(const String& AText) {
  const int value = HebrewNumeralValue(AText);
  return value > 0 ? value : TcxCustomCalendarTable::GetDayNumber(AText);
}

int TcxHebrewCalendarTable::GetMonthNumber(int AYear, const String& AText) {
  const int numeral = HebrewNumeralValue(AText);
  // Letters of a month name can add up to a number too. A sum above the year's month count is not
  // taken as a numeral and goes on to the name comparison.
  if (numeral > 0 && IsValidMonth(AYear, numeral)) return numeral;
  for (int month = 1; month <= GetMonthsInYear(AYear); ++month)
    if (AnsiSameText(cxMonthNameOfYear(AYear, month, this), AText)) return month;
  for (int i = 0; i < 7; ++i)
    if (AnsiSameText(FormatSettings().LongDayNames[i], AText) || AnsiSameText(FormatSettings().ShortDayNames[i], AText))
      return i + 1;
  return TcxCustomCalendarTable::GetMonthNumber(AYear, AText);
}

// Hebrew numerals for years leave out the thousands, so 5000 is added: letters worth 784 give
// 5784. Text without numeral letters follows the base rules for digits.
int TcxHebrewCalendarTable::GetYearNumber(const String& AText) {
  const int value = HebrewNumeralValue(AText);
  return value > 0 ? value + 5000 : TcxCustomCalendarTable::GetYearNumber(AText);
}

// ---- Week numbers of the lunar calendars -------------------------------------------------

namespace {

// Finds the start of week 1 for the year, then counts weeks from it to the date. The last month
// needs a separate test, as its final days can already belong to week 1 of the next year.
int cxLunarWeekNumber(TcxCustomCalendarTable* ATable, const TcxDateTime& ADate, TDay AStartOfWeek,
                      TcxFirstWeekOfYear AFirstWeekOfYear) {
  int kind = AFirstWeekOfYear == fwySystem ? cxLocaleFirstWeekOfYear() : static_cast<int>(AFirstWeekOfYear);
  TcxDateTime first = ADate;
  first.Month = 1;
  first.Day = 1;
  const TDateTime yearStart = ATable->ToDateTime(first);
  TDateTime start = ATable->GetFirstDayOfWeek(yearStart, AStartOfWeek);
  // Kind 2 skips a first week that began before the year did. Kind 3 skips it when fewer than four
  // of its days lie in the year: a start 4 days early leaves three days and is skipped, one 3 days
  // early leaves four and counts. Other kinds keep the week holding the first day.
  if ((kind == 2 && start < yearStart) || (kind == 3 && start + 3 < yearStart)) start += 7;
  const TDateTime date = ATable->ToDateTime(ADate);
  const int lastMonth = ATable->GetMonthsInYear(ADate.Era, static_cast<int>(ADate.Year));
  if (static_cast<int>(ADate.Month) == lastMonth && (kind == 1 || kind == 3)) {
    const TDateTime weekStart = ATable->GetFirstDayOfWeek(date, AStartOfWeek);
    // The probe is the day that decides which year the week belongs to: its last day for kind 1
    // and its fourth day for kind 3. If that day is in month 1 of another year, the date is in
    // that year's week 1.
    const TcxDateTime probe = ATable->FromDateTime(weekStart + (kind == 1 ? 6 : 3));
    if (probe.Month == 1 && probe.Year != ADate.Year) return 1;
  }
  // Both values carry a time of day, which floor removes before the days are counted. Differences
  // of 0 to 6 days give week 1, and 7 gives week 2.
  return static_cast<int>(std::floor(date) - std::floor(start)) / 7 + 1;
}

}  // namespace

int TcxHijriCalendarTable::GetWeekNumber(const TcxDateTime& ADate, TDay AStartOfWeek,
                                         TcxFirstWeekOfYear AFirstWeekOfYear) {
  return cxLunarWeekNumber(this, ADate, AStartOfWeek, AFirstWeekOfYear);
}

int TcxHebrewCalendarTable::GetWeekNumber(const TcxDateTime& ADate, TDay AStartOfWeek,
                                          TcxFirstWeekOfYear AFirstWeekOfYear) {
  return cxLunarWeekNumber(this, ADate, AStartOfWeek, AFirstWeekOfYear);
}
