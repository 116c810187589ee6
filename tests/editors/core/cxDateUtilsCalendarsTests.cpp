#include "platform/WinApi.h"
#include "editors/core/cxDateUtils.h"

#include "tests/editors/core/cxDateTestSupport.h"
#include "tests/support/TestObjects.h"
#include "tests/support/TestText.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace {

TcxDateTime CalendarsDate(TcxCustomCalendarTable* ATable, TDateTime ADate) { return ATable->FromDateTime(ADate); }

struct TCalendarsYearCase {
  CALID Calendar;
  TDateTime Date;
  int Era;
  unsigned Year;
};

}  // namespace

TEST(cxCalendarTables, TablesComeFromTheModuleListByCalendarId) {
  TcxCustomCalendarTable* japanese = cxCalendarTableOf(3);
  EXPECT_EQ(cxCalendarTableOf(3), japanese);
  EXPECT_TRUE(japanese->InheritsFrom(TcxJapaneseCalendarTable::StaticClass()));
  EXPECT_EQ(cxCalendarTableOf(8)->CalendarID(), 8u);
  EXPECT_EQ(cxCalendarTableOf(42)->CalendarID(), 1u);   // unknown ids: the localized Gregorian table
  // ... the one table of id 1, not a new one per request: a locale with such
  // a calendar asks for its table on every date it shows.
  EXPECT_EQ(cxCalendarTableOf(42), cxCalendarTableOf(1));
  EXPECT_EQ(cxCalendarTableOf(23), cxCalendarTableOf(42));
  EXPECT_EQ(cxCalendarTableOf(10)->GetFirstWeekDay(), 6);
  EXPECT_TRUE(cxUsesGregorianDates(cxCalendarTableOf(11)));
  EXPECT_FALSE(cxUsesGregorianDates(cxCalendarTableOf(6)));
  // A caller that frees a table takes it out of the list.
  TObject::Free(japanese);
  EXPECT_EQ(cxFindCachedCalendarTable(3), nullptr);
  EXPECT_NE(cxCalendarTableOf(3), nullptr);
}

TEST(cxCalendarTables, EraCalendarsCountTheirYears) {
  const TCalendarsYearCase cases[] = {
      {3, EncodeDate(1989, 1, 7), 2, 64},   // the last day of Showa
      {3, EncodeDate(1989, 1, 8), 3, 1},    // Heisei 1
      {3, EncodeDate(1912, 7, 30), 1, 1},
      {4, EncodeDate(2020, 6, 1), 0, 109},
      {5, EncodeDate(2020, 6, 1), 0, 4353},
      {7, EncodeDate(2020, 6, 1), 0, 2563},
      {1, EncodeDate(2020, 6, 1), -1, 2020},
  };
  for (const TCalendarsYearCase& c : cases) {
    TcxCustomCalendarTable* table = cxCalendarTableOf(c.Calendar);
    const TcxDateTime date = CalendarsDate(table, c.Date);
    EXPECT_EQ(date.Era, c.Era) << c.Calendar;
    EXPECT_EQ(date.Year, c.Year) << c.Calendar;
    EXPECT_EQ(table->ToDateTime(date), c.Date) << c.Calendar;
  }
  TcxCustomCalendarTable* japanese = cxCalendarTableOf(3);
  // Taisho 15 plus one year lies in Showa: the year is re-based.
  TcxDateTime taisho = japanese->FromDateTime(EncodeDate(1926, 6, 1));
  ASSERT_EQ(taisho.Era, 1);
  const TcxDateTime showa = japanese->FromDateTime(japanese->AddYears(taisho, 1));
  EXPECT_EQ(showa.Era, 2);
  EXPECT_EQ(showa.Year, 2u);
  EXPECT_EQ(japanese->AddDays(japanese->FromDateTime(EncodeDate(1868, 9, 10)), -30), EncodeDate(1868, 9, 8));
}

TEST(cxCalendarTables, GregorianMonthsAndYearsAtTheirEdges) {
  TcxCustomCalendarTable* table = cxCalendarTableOf(1);
  EXPECT_EQ(table->AddMonths(EncodeDate(2024, 1, 31), 1), EncodeDate(2024, 2, 29));
  EXPECT_EQ(table->AddMonths(EncodeDate(2023, 1, 31), 1), EncodeDate(2023, 2, 28));
  EXPECT_EQ(table->AddMonths(EncodeDate(2023, 3, 31), -13), EncodeDate(2022, 2, 28));
  EXPECT_EQ(table->AddYears(EncodeDate(2024, 2, 29), 1), EncodeDate(2025, 2, 28));
  EXPECT_EQ(table->AddWeeks(EncodeDate(2024, 2, 14), 2), EncodeDate(2024, 2, 28));
  // Past the last supported month the result stays at the end, not at the start.
  EXPECT_EQ(table->AddMonths(EncodeDate(9999, 12, 15), 1), cxMaxDateValue);
  EXPECT_EQ(table->AddMonths(EncodeDate(100, 1, 15), -1), cxMinDateValue);
  EXPECT_EQ(table->AddYears(EncodeDate(9999, 6, 1), 1), cxMaxDateValue);
  EXPECT_EQ(table->AddYears(EncodeDate(100, 6, 1), -1), cxMinDateValue);
  EXPECT_EQ(table->AddDays(table->FromDateTime(EncodeDate(9999, 12, 31)), 5), cxMaxDateValue);
  // A time on the first supported day stays (before 1900 it is a smaller number than the day).
  const TDateTime firstNoon = EncodeDateTime(100, 1, 1, 12, 0, 0, 0);
  EXPECT_EQ(table->AddDays(table->FromDateTime(firstNoon + 1), -1), firstNoon);
  EXPECT_EQ(table->AddDays(table->FromDateTime(firstNoon), -1), cxMinDateValue);
  EXPECT_EQ(table->GetDaysInYear(2000), 366);
  EXPECT_EQ(table->GetDaysInYear(1900), 365);
  EXPECT_TRUE(table->IsLeapDay(2024, 2, 29));
  EXPECT_FALSE(table->IsValidDay(2023, 2, 29));
  EXPECT_FALSE(table->IsValidYear(99));
  EXPECT_EQ(table->GetFullWeeksInYear(2023), 52);   // starts on a Sunday
  EXPECT_EQ(table->GetFullWeeksInYear(2022), 53);   // starts on a Saturday
  EXPECT_EQ(table->GetFullWeeksInYear(2016), 53);   // a leap year starting on a Friday
  EXPECT_EQ(table->GetDayOfYear(EncodeDate(2024, 3, 1)), 61);
  EXPECT_EQ(table->GetFirstDayOfWeek(EncodeDate(2024, 2, 14), 1), EncodeDate(2024, 2, 12));
  EXPECT_EQ(table->GetFirstDayOfWeek(EncodeDate(2024, 2, 11), 1), EncodeDate(2024, 2, 5));
}

TEST(cxCalendarTables, TypedPartsOfDates) {
  TcxDateTestLocale locale(cxDateTestEnglish);
  TcxCustomCalendarTable* table = cxCalendarTableOf(1);
  EXPECT_EQ(table->GetYearNumber(L"25"), 2025);
  EXPECT_EQ(table->GetYearNumber(L"75"), 1975);
  EXPECT_EQ(table->GetYearNumber(L"1875"), 1875);
  EXPECT_EQ(table->GetMonthNumber(2024, L"mARCH"), 3);
  EXPECT_EQ(table->GetMonthNumber(2024, L"Sep"), 9);
  EXPECT_EQ(table->GetMonthNumber(2024, L"11"), 11);
  EXPECT_THROW(table->GetMonthNumber(2024, L"Smarch"), EConvertError);
}

TEST(cxCalendarTables, HijriYearsMonthsAndRoundTrips) {
  TcxCustomCalendarTable* table = cxCalendarTableOf(6);
  EXPECT_EQ(table->GetDaysInYear(2), 355);
  EXPECT_EQ(table->GetDaysInYear(1), 354);
  EXPECT_EQ(table->GetDaysInMonth(2, 12), 30);
  EXPECT_EQ(table->GetDaysInMonth(1, 12), 29);
  EXPECT_TRUE(table->IsLeapDay(2, 12, 30));
  // Every day converts to a valid Hijri date and back, with consecutive days
  // giving consecutive Hijri dates.
  // The earliest supported day lies before 1 Muharram 1: it converts as that day.
  const TcxDateTime earliest = table->FromDateTime(table->MinSupportedDate());
  EXPECT_EQ(earliest.Year * 10000 + earliest.Month * 100 + earliest.Day, 10101u);
  TcxDateTime previous = table->FromDateTime(EncodeDate(622, 7, 18));
  EXPECT_EQ(previous.Year, 1u);
  EXPECT_EQ(previous.Month, 1u);
  EXPECT_EQ(previous.Day, 1u);
  for (TDateTime d = EncodeDate(622, 7, 19); d < EncodeDate(1700, 1, 1); d += 1) {
    const TcxDateTime date = table->FromDateTime(d);
    ASSERT_TRUE(table->IsValidDay(static_cast<int>(date.Year), static_cast<int>(date.Month), static_cast<int>(date.Day)))
        << DateToStr(d);
    ASSERT_EQ(table->ToDateTime(date), d) << DateToStr(d);
    const bool nextDay = date.Day == previous.Day + 1 && date.Month == previous.Month;
    const bool nextMonth = date.Day == 1 && (date.Month == previous.Month + 1 || (date.Month == 1 && date.Year == previous.Year + 1));
    ASSERT_TRUE(nextDay || nextMonth) << DateToStr(d);
    previous = date;
  }
}

TEST(cxCalendarTables, HebrewYearTableAndConversions) {
  struct TRow {
    int Gregorian;
    int Month, Day;   // of 1 January
    int Type;
    bool Leap;
  } rows[] = {
      {1583, 4, 7, 3, false}, {1584, 4, 17, 3, false}, {1585, 5, 1, 1, true},
      {1586, 4, 11, 2, false}, {1587, 4, 21, 3, true}, {1588, 4, 1, 3, false}, {2239, 4, 24, 3, true},
  };
  for (const TRow& row : rows) {
    int month = 0, day = 0;
    HebrewDateOfJanuaryFirst(row.Gregorian, month, day);
    EXPECT_EQ(month, row.Month) << row.Gregorian;
    EXPECT_EQ(day, row.Day) << row.Gregorian;
    bool leap = false;
    EXPECT_EQ(HebrewYearType(row.Gregorian + 3760, &leap), row.Type) << row.Gregorian;
    EXPECT_EQ(leap, row.Leap) << row.Gregorian;
  }
  TcxCustomCalendarTable* table = cxCalendarTableOf(8);
  EXPECT_EQ(table->MinSupportedYear(), 5343);
  EXPECT_FALSE(table->IsValidYear(5342));
  // 1 Tishrei 5784 was 16 September 2023; 5784 is a leap year.
  const TcxDateTime newYear = table->FromDateTime(EncodeDate(2023, 9, 16));
  EXPECT_EQ(newYear.Year, 5784u);
  EXPECT_EQ(newYear.Month, 1u);
  EXPECT_EQ(newYear.Day, 1u);
  EXPECT_EQ(table->GetMonthsInYear(5784), 13);
  EXPECT_TRUE(table->IsLeapMonth(5784, 7));
  EXPECT_EQ(table->ToDateTime(5784, 1, 1), EncodeDate(2023, 9, 16));
  // Dates past the end convert as the last supported date.
  const TcxDateTime last = table->FromDateTime(EncodeDate(2300, 1, 1));
  EXPECT_EQ(table->ToDateTime(last), std::floor(table->MaxSupportedDate()) + cxTimePart(table->MaxSupportedDate()));
  EXPECT_EQ(last.Year, 5999u);
  for (TDateTime d = EncodeDate(1583, 1, 1); d < EncodeDate(2239, 9, 29); d += 13) {
    const TcxDateTime date = table->FromDateTime(d);
    ASSERT_TRUE(table->IsValidDay(static_cast<int>(date.Year), static_cast<int>(date.Month), static_cast<int>(date.Day)))
        << DateToStr(d);
    ASSERT_EQ(table->ToDateTime(date), d) << DateToStr(d);
  }
  // Times of day survive on days before 30 December 1899 too.
  for (CALID calendar : {8u, 6u, 3u, 1u}) {
    TcxCustomCalendarTable* any = cxCalendarTableOf(calendar);
    for (TDateTime d : {EncodeDateTime(1700, 3, 1, 18, 0, 0, 0), EncodeDateTime(2000, 3, 1, 6, 30, 15, 250)}) {
      if (d < any->MinSupportedDate()) continue;
      EXPECT_NEAR(any->ToDateTime(any->FromDateTime(d)), d, 1e-8) << calendar;
    }
  }
  EXPECT_EQ(HebrewNumeralValue(String(1, Char(224 + 9)) + String(1, Char(224 + 4))), 15);   // yod (10) + he (5)
  EXPECT_EQ(table->GetYearNumber(String(1, Char(224 + 26))), 5400);   // tav
}

TEST(cxCalendarTables, WeekNumbersOfTheLunarCalendars) {
  TcxCustomCalendarTable* table = cxCalendarTableOf(6);
  TcxDateTime first = table->FromDateTime(EncodeDate(2024, 7, 8));   // 2 Muharram 1446
  first.Day = 1;
  // 1 Muharram 1446 is Sunday 7 July 2024; with weeks from Saturday its week
  // began on Saturday 6 July, and every seventh day from then starts a week.
  ASSERT_EQ(table->ToDateTime(first), EncodeDate(2024, 7, 7));
  struct TCase {
    int Day;
    int Week;
  } const cases[] = {{1, 1}, {6, 1}, {7, 2}, {13, 2}, {14, 3}, {20, 3}, {21, 4}, {22, 4}};
  for (const TCase& c : cases) {
    TcxDateTime date = first;
    date.Day = c.Day;
    EXPECT_EQ(table->GetWeekNumber(date, dSaturday, fwyJan1), c.Week) << c.Day;
  }
}

// Counts far past any supported year end at the table's edge, whichever way
// they point and however the era re-bases the year.
TEST(cxCalendarTables, HugeYearAndWeekCountsEndAtTheSupportedEdges) {
  const int huge[] = {INT_MAX, INT_MAX - 2000, INT_MIN, INT_MIN + 2000};
  for (CALID calendar : {1u, 3u, 5u, 6u, 8u}) {
    TcxCustomCalendarTable* table = cxCalendarTableOf(calendar);
    const TDateTime date = EncodeDate(2020, 6, 15);
    for (int count : huge) {
      const TDateTime edge = count > 0 ? table->MaxSupportedDate() : table->MinSupportedDate();
      EXPECT_EQ(table->AddYears(date, count), edge) << calendar << " " << count;
      EXPECT_EQ(table->AddWeeks(date, count), edge) << calendar << " " << count;
      EXPECT_EQ(table->AddMonths(date, count), edge) << calendar << " " << count;
    }
  }
}

// The first days of year 1 share their week with the last days of year 0,
// which the Korean and Thai tables reach.
TEST(cxCalendarTables, WeekNumbersAtTheFirstDaysOfYearOne) {
  const TDateTime january1 = EncodeDate(1, 1, 1);   // a Monday
  struct TCase {
    int StartOfWeek;
    TcxFirstWeekOfYear Kind;
    TDateTime Date;
    int Week;
  } const cases[] = {
      {1, fwyFirstFourDays, january1, 1},
      {1, fwyFirstFourDays, january1 - 1, 52},    // Sunday 31 December of year 0
      {0, fwyJan1, january1 - 1, 1},              // the week that holds 1 January
      {0, fwyFirstFullWeek, january1, 53},        // before week one: year 0's last week
      {0, fwyFirstFullWeek, january1 + 5, 53},
      {0, fwyFirstFullWeek, january1 + 6, 1},     // Sunday 7 January
      {1, fwyFirstFourDays, EncodeDateTime(1800, 1, 6, 12, 0, 0, 0), 2},   // a Monday's noon
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(cxWeekOfYear(c.StartOfWeek, c.Kind, c.Date), c.Week) << c.StartOfWeek << " " << c.Kind << " " << c.Date;
  }
  EXPECT_EQ(cxCalendarTableOf(5)->GetWeekNumber(january1, dSunday, fwyFirstFullWeek), 53);
  EXPECT_EQ(cxCalendarTableOf(7)->GetWeekNumber(january1 + 6, dSunday, fwyFirstFullWeek), 1);
  // Days the platform cannot write out count as the nearest one it can.
  for (TDateTime outside : {january1 - 400, january1 - 1e7, 1e7})
    for (TcxFirstWeekOfYear kind : {fwyJan1, fwyFirstFullWeek, fwyFirstFourDays}) {
      int week = 0;
      EXPECT_NO_THROW(week = cxWeekOfYear(1, kind, outside)) << outside;
      EXPECT_TRUE(week >= 1 && week <= 53) << outside << " " << week;
    }
}

namespace {

// A table that tells when it is freed.
class TCalendarsWatchedTable : public TcxGregorianCalendarTable {
 public:
  explicit TCalendarsWatchedTable(bool* AFreed) : FFreed(AFreed) {}
  ~TCalendarsWatchedTable() override { *FFreed = true; }
  CALID CalendarID() const override { return 77; }

 private:
  bool* FFreed;
};

}  // namespace

// A control freed after the module's shutdown may still ask for a table: it
// gets one table per calendar, not a new one on each request that nobody
// frees, and the next start-up takes those tables over.
TEST(cxCalendarTables, TablesAskedForAfterShutdownAreKeptAndFreed) {
  struct TRestart {
    ~TRestart() { cxDateUtilsInitialize(); }
  } restart;
  cxDateUtilsFinalize();
  TcxCustomCalendarTable* late = cxCalendarTableOf(3);
  ASSERT_NE(late, nullptr);
  EXPECT_EQ(late->FromDateTime(EncodeDate(2020, 6, 1)).Year, 32u);   // a working table
  EXPECT_EQ(cxCalendarTableOf(3), late);
  EXPECT_EQ(cxFindCachedCalendarTable(3), late);
  bool freed = false;
  Make<TCalendarsWatchedTable>(&freed);
  cxDateUtilsInitialize();
  EXPECT_EQ(cxFindCachedCalendarTable(3), late);
  ASSERT_NE(cxFindCachedCalendarTable(77), nullptr);
  cxDateUtilsFinalize();
  EXPECT_TRUE(freed);
}

// A step to a month or year before the first era of an era calendar ends at
// the first supported day, not in the same month of the current era.
TEST(cxCalendarTables, StepsBeforeTheFirstEraEndAtTheFirstSupportedDay) {
  TcxCustomCalendarTable* table = cxCalendarTableOf(3);
  const TDateTime first = table->MinSupportedDate();
  ASSERT_EQ(first, EncodeDate(1868, 9, 8));
  const struct {
    TDateTime From;
    int Months, Years;
  } cases[] = {
      {first, -1, 0}, {first, -2, 0}, {EncodeDate(1868, 10, 1), -1, 0}, {EncodeDate(1868, 12, 31), -5, 0},
      {EncodeDate(1869, 3, 1), 0, -1}, {first, 0, -1},
  };
  for (const auto& c : cases) {
    const TDateTime result = c.Years ? table->AddYears(c.From, c.Years) : table->AddMonths(c.From, c.Months);
    EXPECT_EQ(result, first) << c.From << " " << c.Months << " " << c.Years;
  }
  // Steps that stay inside the first era land on their own month.
  EXPECT_EQ(table->AddMonths(EncodeDate(1868, 11, 30), -1), EncodeDate(1868, 10, 30));
  EXPECT_EQ(table->AddYears(EncodeDate(1870, 10, 1), -2), EncodeDate(1868, 10, 1));
}
