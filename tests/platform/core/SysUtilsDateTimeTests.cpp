// Dates and times: encoding, the platform's convention for dates before
// 30 December 1899, FormatDateTime and text to date. The settings are filled
// here, so nothing depends on the machine's locale.
#include "platform/WinApi.h"
#include "platform/core/SysUtils.h"
#include "tests/support/TestText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {


// US English: M/d/yyyy, h:mm:ss AMPM.
TFormatSettings Us() { return TFormatSettings(); }

// Only the fields that differ are set; the rest keep the values a default TFormatSettings starts
// with. The comma as decimal separator matters when times are parsed: it is what lets "14:07:09,5"
// carry milliseconds.
TFormatSettings DayFirst() {
  TFormatSettings fs;
  fs.ShortDateFormat = L"dd.MM.yyyy";
  fs.DateSeparator = L'.';
  fs.LongTimeFormat = L"hh:mm:ss";
  fs.DecimalSeparator = L',';
  return fs;
}

// Year-first dates, 24-hour long and short times, and AM/PM markers that are not Latin letters.
// The two markers are used for writing through "ampm" and for reading, where they stand before the
// time.
TFormatSettings Chinese() {
  TFormatSettings fs;
  fs.ShortDateFormat = L"yyyy/M/d";
  fs.LongDateFormat = L"yyyy\u5e74M\u6708d\u65e5dddd";
  fs.LongTimeFormat = L"hh:mm:ss";
  fs.ShortTimeFormat = L"hh:mm";
  fs.TimeAMString = L"\u4e0a\u5348";
  fs.TimePMString = L"\u4e0b\u5348";
  // Sunday comes first, so index i belongs to DayOfWeek value i + 1. 5 March 2024 is weekday 3 and
  // must pick days[2].
  const Char* days[7] = {L"\u661f\u671f\u65e5", L"\u661f\u671f\u4e00", L"\u661f\u671f\u4e8c", L"\u661f\u671f\u4e09",
                         L"\u661f\u671f\u56db", L"\u661f\u671f\u4e94", L"\u661f\u671f\u516d"};
  for (int i = 0; i < 7; ++i) fs.LongDayNames[i] = days[i];
  return fs;
}

// Text without a year, such as "3/5", takes the year from the clock, so the expectations that
// depend on it are built from the same source instead of a fixed number.
int CurrentYear() {
  Word y, m, d;
  DecodeDate(Date(), y, m, d);
  return y;
}

}  // namespace

// ---------------------------------------------------------------------------
// Encoding and decoding
// ---------------------------------------------------------------------------

TEST(SysUtilsDate, EncodeDateKnownDays) {
  struct Case {
    int y, m, d;
    double day;
  };
  // Day 0 is 30 December 1899 and whole days are exact in a double, so plain equality works. 1
  // January 1900 is day 2; adding 31 days of January and 28 of February gives 61 for 1 March,
  // which proves 1900 is not counted as a leap year.
  const Case cases[] = {
      {1899, 12, 30, 0},      {1899, 12, 29, -1},     {1900, 1, 1, 2},       {1900, 3, 1, 61},
      {2000, 2, 29, 36585},   {2024, 3, 5, 45356},    {1, 1, 1, -693593},    {100, 1, 1, MinDateTime},
      {9999, 12, 31, 2958465}, {1600, 3, 1, -109511},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.d);
    EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.day);
    Word y, m, d;
    DecodeDate(c.day, y, m, d);
    EXPECT_EQ(y, c.y);
    EXPECT_EQ(m, c.m);
    EXPECT_EQ(d, c.d);
  }
}

TEST(SysUtilsDate, EncodeDateRejectsInvalidDates) {
  struct Case {
    int y, m, d;
  };
  // Century years need divisibility by 400, so 29 February fails in 1900 and 2100. The years 0 and
  // 10000 lie just outside the range 1 to 9999, and the other rows break a month or day limit.
  const Case cases[] = {{2001, 2, 29}, {1900, 2, 29}, {2100, 2, 29}, {0, 1, 1},   {10000, 1, 1},
                        {2000, 13, 1}, {2000, 0, 1},  {2000, 1, 0},  {2000, 4, 31}, {-1, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.d);
    // A marker value: a failed TryEncodeDate must leave its output as it was.
    TDateTime v = 123;
    EXPECT_FALSE(TryEncodeDate(c.y, c.m, c.d, v));
    EXPECT_EQ(v, 123);
    // EXPECT_THROW would not show the message, hence the explicit try. ADD_FAILURE does not end
    // the test, so the remaining cases still run when one fails to throw.
    try {
      EncodeDate(c.y, c.m, c.d);
      ADD_FAILURE() << "no exception";
    } catch (EConvertError& e) {
      EXPECT_EQ(e.Message, L"Invalid argument to date encode");
    }
  }
}

TEST(SysUtilsDate, EveryDayRoundTripsAndWeekdaysAdvance) {
  // Every 37th day over the whole supported range, plus the days around
  // century and leap boundaries the stride may miss.
  std::vector<int> days;
  // The bounds are the first and last day, 1 January 0001 and 31 December 9999. The stride gives
  // 98,705 days, and because 37 shares no factor with 7 the samples pass through all the weekdays.
  for (int day = -693593; day <= 2958465; day += 37) days.push_back(day);
  // Two days either side of 1 March take in the end of February: for 2000 that is 28 and 29
  // February, for 1900 it is 27 and 28 February.
  for (int y : {100, 1600, 1700, 1899, 1900, 2000, 2100, 9999})
    for (int d = -2; d <= 2; ++d) days.push_back(int(EncodeDate(y, 3, 1)) + d);
  int failures = 0;
  for (int day : days) {
    Word y, m, d, dow;
    DecodeDateFully(day, y, m, d, dow);
    // The weekday is also worked out independently. 700000 is a multiple of 7, so adding it leaves
    // the remainder alone but keeps the operand positive, as % in C++ takes the sign of its left
    // side. Day 0 gives 699999 % 7 + 1 = 7, a Saturday.
    if (EncodeDate(y, m, d) != day || dow != DayOfWeek(day) || (day - 1 + 700000) % 7 + 1 != dow) {
      ADD_FAILURE() << "day " << day << " decodes as " << y << "-" << m << "-" << d << " weekday " << dow;
      // A broken algorithm would fail on nearly a hundred thousand days, so the loop ends at the
      // sixth report.
      if (++failures > 5) break;
    }
  }
}

TEST(SysUtilsDate, LeapYearsAndMonthLengths) {
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_TRUE(IsLeapYear(2024));
  EXPECT_FALSE(IsLeapYear(2023));
  EXPECT_FALSE(IsLeapYear(2100));
  EXPECT_EQ(DaysInAMonth(2024, 2), 29);
  EXPECT_EQ(DaysInAMonth(2023, 2), 28);
  EXPECT_EQ(DaysInAMonth(2023, 4), 30);
  // DaysInMonth takes a date, while DaysInAMonth takes year and month.
  EXPECT_EQ(DaysInMonth(EncodeDate(2000, 2, 10)), 29);
  // The first index is 1 for leap years and the second is the month counted from zero, so [1][1]
  // is February of a leap year.
  EXPECT_EQ(MonthDays[1][1], 29);
}

TEST(SysUtilsDate, DayOfWeekStartsOnSunday) {
  EXPECT_EQ(DayOfWeek(EncodeDate(2024, 3, 5)), 3);   // a Tuesday
  EXPECT_EQ(DayOfWeek(0), 7);                        // 30 December 1899, a Saturday
  EXPECT_EQ(DayOfWeek(EncodeDate(2024, 3, 3)), 1);
  EXPECT_EQ(DayOfWeek(EncodeDate(1, 1, 1)), 2);
}

TEST(SysUtilsDate, TimesEncodeAndDecode) {
  // A half and a quarter of a day are exact in binary, so these can be compared without a
  // tolerance.
  EXPECT_EQ(EncodeTime(12, 0, 0, 0), 0.5);
  EXPECT_EQ(EncodeTime(6, 0, 0, 0), 0.25);
  Word h, n, s, ms;
  DecodeTime(EncodeTime(23, 59, 59, 999), h, n, s, ms);
  EXPECT_EQ(h, 23);
  EXPECT_EQ(n, 59);
  EXPECT_EQ(s, 59);
  EXPECT_EQ(ms, 999);
  // 36,000,001 of 86,400,000 milliseconds has no exact binary form. Decoding by truncation could
  // lose the last millisecond, so it has to round.
  DecodeTime(EncodeTime(10, 0, 0, 1), h, n, s, ms);
  EXPECT_EQ(ms, 1) << "a millisecond survives the double";

  // A value a hair before midnight rounds to the next day's midnight.
  Word y, m, d;
  // The fraction is about 8.6 microseconds short of midnight, less than half a millisecond. The
  // rounding must carry into the date as well: a decoder that split off the day first would report
  // 5 March with hour 0, a whole day too early.
  DecodeDateTime(EncodeDate(2024, 3, 5) + 0.9999999999, y, m, d, h, n, s, ms);
  EXPECT_EQ(d, 6);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(ms, 0);

  struct Case {
    int h, n, s, ms;
  };
  // Each row puts one field just outside its range. 24:00 is refused too, not taken as the next
  // day's midnight.
  for (const Case& c : {Case{24, 0, 0, 0}, Case{0, 60, 0, 0}, Case{0, 0, 60, 0}, Case{0, 0, 0, 1000},
                        Case{-1, 0, 0, 0}}) {
    TDateTime v = 9;
    EXPECT_FALSE(TryEncodeTime(c.h, c.n, c.s, c.ms, v));
    try {
      EncodeTime(c.h, c.n, c.s, c.ms);
      ADD_FAILURE() << "no exception";
    } catch (EConvertError& e) {
      EXPECT_EQ(e.Message, L"Invalid argument to time encode");
    }
  }
}

// Before 30 December 1899 the integer part is the day and the fraction's
// magnitude the time: -1.25 is 29 December 1899, 6:00.
TEST(SysUtilsDate, DatesBefore1899KeepTheTimePositive) {
  // The day is -1 and the quarter day is subtracted, giving -1.25. Plain addition would give
  // -0.75, which reads as 18:00 on 30 December.
  EXPECT_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), -1.25);
  EXPECT_EQ(EncodeDateTime(1899, 12, 30, 6, 0, 0, 0), 0.25);
  EXPECT_EQ(EncodeDateTime(1800, 1, 1, 18, 0, 0, 0), EncodeDate(1800, 1, 1) - 0.75);
  Word y, m, d, h, n, s, ms;
  DecodeDateTime(-1.25, y, m, d, h, n, s, ms);
  EXPECT_EQ(y, 1899);
  EXPECT_EQ(m, 12);
  EXPECT_EQ(d, 29);
  EXPECT_EQ(h, 6);
  // The integer part of -0.5 is 0, so the day is still 30 December 1899, and the magnitude of the
  // fraction makes it noon.
  DecodeDateTime(-0.5, y, m, d, h, n, s, ms);
  EXPECT_EQ(d, 30);
  EXPECT_EQ(h, 12);
  const TTimeStamp ts = DateTimeToTimeStamp(-1.25);
  // A time stamp keeps the day, shifted by DateDelta, apart from the milliseconds since midnight.
  // The time is therefore positive here, 21,600,000, although the date value is negative.
  EXPECT_EQ(ts.Date, DateDelta - 1);
  EXPECT_EQ(ts.Time, 6 * 3600 * 1000);
  EXPECT_EQ(TimeStampToDateTime(ts), -1.25);
  EXPECT_EQ(FormatDateTime(L"yyyy-mm-dd hh:nn", -1.25, Us()), L"1899-12-29 06:00");
  // The result lies after day 0, so the sign of the time part has to flip: 29 January 1900 at 6:00
  // is 30.25. Just adding 31 days to -1.25 would give 29.75, which is 28 January at 18:00.
  EXPECT_EQ(IncMonth(-1.25, 1), EncodeDateTime(1900, 1, 29, 6, 0, 0, 0));
}

// The editors' empty date, day -700000, lies before 1 January 0001: it
// decodes as 0/0/0 and formats without month or day names.
TEST(SysUtilsDate, TheEmptyDateDecodesAsZero) {
  // Starting from 9 shows that the zeros below are really written.
  Word y = 9, m = 9, d = 9, dow = 9;
  EXPECT_FALSE(DecodeDateFully(-700000, y, m, d, dow));
  EXPECT_EQ(y, 0);
  EXPECT_EQ(m, 0);
  EXPECT_EQ(d, 0);
  EXPECT_EQ(dow, 0);
  // The names vanish but the literal characters stay: the "d" gives 0 and "yyyy" gives 0000, while
  // the spaces around the missing names remain.
  EXPECT_EQ(FormatDateTime(L"dddd d mmmm yyyy|ddd mmm", -700000, Us()), L" 0  0000| ");
  EXPECT_THROW(IncMonth(-700000), EConvertError);
  // Not-a-number has no day at all and raises a different exception class from a date that is
  // merely out of range.
  EXPECT_THROW(DateTimeToTimeStamp(std::nan("")), EInvalidOp);
}

TEST(SysUtilsDate, IncMonthClampsTheDay) {
  struct Case {
    TDateTime from;
    int months;
    TDateTime to;
  };
  // A day the target month lacks becomes that month's last day. Going back 13 months from January
  // 2024 passes January 2023 and ends in December 2022, so the year must borrow correctly. The
  // last row shows that the time of day is carried over.
  const Case cases[] = {
      {EncodeDate(2024, 1, 31), 1, EncodeDate(2024, 2, 29)},
      {EncodeDate(2023, 1, 31), 1, EncodeDate(2023, 2, 28)},
      {EncodeDate(2024, 3, 31), -1, EncodeDate(2024, 2, 29)},
      {EncodeDate(2024, 12, 15), 1, EncodeDate(2025, 1, 15)},
      {EncodeDate(2024, 1, 15), -13, EncodeDate(2022, 12, 15)},
      {EncodeDate(2024, 5, 5) + 0.75, 24, EncodeDate(2026, 5, 5) + 0.75},
  };
  for (const Case& c : cases) EXPECT_EQ(IncMonth(c.from, c.months), c.to) << c.from << " + " << c.months;
  // One month on would be January 10000, beyond the last supported year.
  EXPECT_THROW(IncMonth(EncodeDate(9999, 12, 1), 1), EConvertError);
}

// Date and Time read the clock Now reads: each lies between two readings of
// Now taken around it, however long the reads take and across midnight.
TEST(SysUtilsDate, ClockReadsAgree) {
  const double ms = 1.0 / MSecsPerDay;   // what encoding may round away
  TDateTime before = Now();
  const TDateTime date = Date();
  TDateTime after = Now();
  EXPECT_EQ(date, std::floor(date));
  EXPECT_GE(date, std::floor(before));
  EXPECT_LE(date, std::floor(after));

  before = Now();
  const TDateTime time = Time();
  after = Now();
  EXPECT_GE(time, 0.0);
  EXPECT_LT(time, 1.0);
  // Within one day the three readings are in order, so both bounds hold at once.
  if (std::floor(before) == std::floor(after)) {
    EXPECT_GE(time, before - std::floor(before) - ms);
    EXPECT_LE(time, after - std::floor(after) + ms);
  } else {   // midnight came between the readings
    // Across midnight the time of day wraps, so it is either late, after the first reading, or
    // early, before the second. Requiring both bounds would fail whenever the clock passed
    // midnight here.
    EXPECT_TRUE(time >= before - std::floor(before) - ms || time <= after - std::floor(after) + ms);
  }
  EXPECT_GE(CurrentYear(), 2024);
}

// ---------------------------------------------------------------------------
// FormatDateTime
// ---------------------------------------------------------------------------

TEST(SysUtilsFormatDateTime, SpecifierTable) {
  // 2:07:09 PM has single digits in most fields, so padded and plain specifiers give different
  // text. The morning value falls in the hour after midnight, which a 12-hour clock writes as 12.
  const TDateTime afternoon = EncodeDateTime(2024, 3, 5, 14, 7, 9, 45);
  const TDateTime morning = EncodeDateTime(2024, 3, 5, 0, 30, 0, 0);
  struct Case {
    const Char* format;
    TDateTime value;
    const Char* expected;
  };
  // An "m" means minutes only when an hour came before it: "mm hh" gives the month, and in "hh:mm
  // dd/mm" the second "mm" is the month again because a day came between. Quoted text does not
  // break the link. An hour becomes 12-hour when an AM/PM marker belongs to it, so the formatter
  // has to look ahead. "c" leaves out the time at exactly midnight, and an empty format acts as
  // "c".
  const Case cases[] = {
      {L"d/m/yy", afternoon, L"5/3/24"},
      {L"dd/mm/yyyy", afternoon, L"05/03/2024"},
      {L"ddd dddd", afternoon, L"Tue Tuesday"},
      {L"mmm mmmm", afternoon, L"Mar March"},
      {L"ddddd", afternoon, L"3/5/2024"},
      {L"dddddd", afternoon, L"Tuesday, March 5, 2024"},
      {L"h:n:s", afternoon, L"14:7:9"},
      {L"hh:nn:ss.zzz", afternoon, L"14:07:09.045"},
      {L"z", afternoon, L"45"},
      {L"hh:mm", afternoon, L"14:07"},          // "m" after "h" is minutes
      {L"h 'h' mm", afternoon, L"14 h 07"},
      {L"mm hh", afternoon, L"03 14"},
      {L"hh:mm dd/mm", afternoon, L"14:07 05/03"},
      {L"h am/pm", afternoon, L"2 pm"},
      {L"h AM/PM", afternoon, L"2 PM"},
      {L"h a/p", afternoon, L"2 p"},
      {L"h A/P", morning, L"12 A"},
      {L"h ampm", afternoon, L"2 PM"},
      {L"hh:nn ampm", morning, L"12:30 AM"},
      // The marker first, as some locales write it, counts hours 1 to 12 too.
      {L"ampm h:nn:ss", afternoon, L"PM 2:07:09"},
      {L"AM/PM hh:nn", morning, L"AM 12:30"},
      {L"ampm h 'at' h", afternoon, L"PM 2 at 14"},   // only up to the next hour
      {L"h 'at' h", afternoon, L"14 at 14"},   // a quoted "a" is no AM/PM
      {L"yyyy a", afternoon, L"2024 a"},
      {L"c", afternoon, L"3/5/2024 2:07:09 PM"},
      {L"c", EncodeDate(2024, 3, 5), L"3/5/2024"},
      {L"", afternoon, L"3/5/2024 2:07:09 PM"},
      {L"t|tt", afternoon, L"2:07 PM|2:07:09 PM"},
      {L"yyyy'\u5e74'", afternoon, L"2024\u5e74"},
      {L"\"d\"d", afternoon, L"d5"},
      {L"'unterminated", afternoon, L"unterminated"},
      {L"YYYY-MM-DD HH:NN", afternoon, L"2024-03-05 14:07"},
      {L"y yyy", EncodeDate(905, 1, 1), L"05 0905"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.format));
    EXPECT_EQ(FormatDateTime(c.format, c.value, Us()), c.expected);
  }
}

TEST(SysUtilsFormatDateTime, SeparatorsAndNamesComeFromTheSettings) {
  const TDateTime value = EncodeDateTime(2024, 3, 5, 14, 7, 9, 0);
  TFormatSettings fs = Us();
  // The "/" and ":" in a format are placeholders for the separators in the settings, not literal
  // characters. That is why the slashes come out as "-" and the colon as ".".
  fs.DateSeparator = L'-';
  fs.TimeSeparator = L'.';
  EXPECT_EQ(FormatDateTime(L"yyyy/mm/dd hh:nn", value, fs), L"2024-03-05 14.07");
  EXPECT_EQ(FormatDateTime(L"dddddd tt", value, Chinese()), L"2024\u5e743\u67085\u65e5\u661f\u671f\u4e8c 14:07:09");
  EXPECT_EQ(FormatDateTime(L"hh:nn ampm", value, Chinese()), L"02:07 \u4e0b\u5348");
  EXPECT_EQ(DateToStr(value, DayFirst()), L"05.03.2024");
  EXPECT_EQ(TimeToStr(value, DayFirst()), L"14:07:09");
  EXPECT_EQ(DateTimeToStr(value, Chinese()), L"2024/3/5 14:07:09");
}

TEST(SysUtilsFormatDateTime, ReferencesExpandOneLevelOnly) {
  TFormatSettings fs = Us();
  // With no limit, "c" would expand into itself without end. An inner reference yields no text,
  // but an inner "c" still writes the space it puts between date and time. So the outer "c" gives
  // that space, then its own, then "14:07 " from the long time format, whose trailing "t" expands
  // to nothing.
  fs.ShortDateFormat = L"c";            // refers to itself
  fs.LongTimeFormat = L"hh:nn t";       // refers to another format
  const TDateTime value = EncodeDateTime(2024, 3, 5, 14, 7, 9, 0);
  EXPECT_EQ(FormatDateTime(L"c", value, fs), L"  14:07 ");
  EXPECT_EQ(FormatDateTime(L"ddddd|tt", value, fs), L" |14:07 ");
}

// Two eras that change in the course of a year, as the Japanese calendar's do.
TEST(SysUtilsFormatDateTime, EraSpecifiersUseTheEraOfTheDate) {
  TFormatSettings fs = Us();
  TEraInfo heisei;
  heisei.EraName = L"Heisei";
  heisei.EraShortName = L"H";
  // The year of an era is the Gregorian year minus the offset: 2019 - 1988 = 31 for the last
  // Heisei year and 2019 - 2018 = 1 for the first of Reiwa.
  heisei.EraOffset = 1988;
  heisei.EraStart = EncodeDate(1989, 1, 8);
  // EraEnd is the last day of the era, inclusive. The first case below, at 23:59 on that day, is a
  // larger number than EraEnd and still belongs to Heisei, so the lookup has to compare whole
  // days.
  heisei.EraEnd = EncodeDate(2019, 4, 30);
  TEraInfo reiwa = heisei;
  reiwa.EraName = L"Reiwa";
  reiwa.EraShortName = L"R";
  reiwa.EraOffset = 2018;
  reiwa.EraStart = EncodeDate(2019, 5, 1);
  reiwa.EraEnd = MaxDateTime;
  fs.EraInfo = {heisei, reiwa};
  struct Case {
    const Char* format;
    TDateTime value;
    const Char* expected;
  };
  // One "g" gives the short name, two or three the full one. "e" writes the era year plainly and
  // "ee" pads it to two digits.
  const Case cases[] = {
      {L"gg e", EncodeDateTime(2019, 4, 30, 23, 59, 0, 0), L"Heisei 31"},
      {L"gg e", EncodeDate(2019, 5, 1), L"Reiwa 1"},
      {L"g ee/mm/dd", EncodeDate(2019, 5, 1), L"R 01/05/01"},
      {L"GGEE", EncodeDate(1989, 1, 8), L"Heisei01"},
      {L"ggg e", EncodeDate(2024, 3, 5), L"Reiwa 6"},
      // Before the first era: no name, the Gregorian year.
      {L"[gg] e", EncodeDate(1989, 1, 7), L"[] 1989"},
      {L"e 'g'", EncodeDate(2024, 3, 5), L"6 g"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.format));
    EXPECT_EQ(FormatDateTime(c.format, c.value, fs), c.expected);
  }
  // Without eras the year is the Gregorian one.
  EXPECT_EQ(FormatDateTime(L"[gg] e ee", EncodeDate(905, 1, 1), Us()), L"[] 905 905");
  // The Gregorian fallback is not cut to two digits by "ee".
  EXPECT_EQ(FormatDateTime(L"ee", EncodeDate(2024, 1, 1), Us()), L"2024");
}

// A locale whose calendar counts years by eras gives its eras; one that
// does not gives none.
TEST(SysUtilsFormatDateTime, ErasComeFromTheLocale) {
  const TDateTime day = EncodeDate(2024, 3, 5);
  EXPECT_TRUE(TFormatSettings::Create(0x0409).EraInfo.empty());
  const TFormatSettings japanese = TFormatSettings::Create(0x0411);
  // ASSERT stops the test here, as the formatting below means nothing without an era.
  ASSERT_FALSE(japanese.EraInfo.empty());
  EXPECT_EQ(FormatDateTime(L"gge", day, japanese), L"令和6");
  const TFormatSettings taiwan = TFormatSettings::Create(0x0404);
  ASSERT_FALSE(taiwan.EraInfo.empty());
  // This calendar counts from 1912 as year 1, so 2024 is 2024 - 1911 = 113.
  EXPECT_EQ(FormatDateTime(L"e", day, taiwan), L"113");
  for (const TEraInfo& era : taiwan.EraInfo) {
    EXPECT_FALSE(era.EraName.empty());
    EXPECT_FALSE(era.EraShortName.empty());
    EXPECT_LE(era.EraStart, era.EraEnd);
  }
}

// ---------------------------------------------------------------------------
// Text to date and time
// ---------------------------------------------------------------------------

TEST(SysUtilsStrToDate, DatesInTheOrderOfTheShortFormat) {
  struct Case {
    const Char* text;
    TFormatSettings fs;
    TDateTime expected;   // 0 = not a date
  };
  const int year = CurrentYear();
  // The settings fix the order and the separator, and neither is guessed: "13/5/2024" is month 13
  // and fails instead of being swapped. A trailing separator is accepted after a full date, but
  // "3/" lacks its second number. Four typed digits are taken literally, so "0024" is the year 24
  // and not 2024.
  const Case cases[] = {
      {L"3/5/2024", Us(), EncodeDate(2024, 3, 5)},
      {L" 3 / 5 / 2024 ", Us(), EncodeDate(2024, 3, 5)},
      {L"3/5/2024/", Us(), EncodeDate(2024, 3, 5)},
      {L"3/5", Us(), EncodeDate(year, 3, 5)},
      {L"03/05/0024", Us(), EncodeDate(24, 3, 5)},
      {L"05.03.2024", DayFirst(), EncodeDate(2024, 3, 5)},
      {L"5.3", DayFirst(), EncodeDate(year, 3, 5)},
      {L"2024/3/5", Chinese(), EncodeDate(2024, 3, 5)},
      {L"13/5/2024", Us(), 0},
      {L"2/30/2024", Us(), 0},
      {L"3/5/2024x", Us(), 0},
      {L"3-5-2024", Us(), 0},
      {L"3/", Us(), 0},
      {L"", Us(), 0},
      {L"3/5/2024", DayFirst(), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.text));
    // A failed parse must leave this 0 alone, so the second check holds for rejected rows too. It
    // works because no row expects 30 December 1899, whose value is 0.
    TDateTime v = 0;
    EXPECT_EQ(TryStrToDate(c.text, v, c.fs), c.expected != 0);
    EXPECT_EQ(v, c.expected);
  }
  try {
    StrToDate(L"x", Us());
    FAIL() << "no exception";
  } catch (EConvertError& e) {
    EXPECT_EQ(e.Message, L"'x' is not a valid date");
  }
}

TEST(SysUtilsStrToDate, TwoDigitYearsFollowTheCenturyWindow) {
  // The window moves with the clock, so the century chosen for "99" depends on the year the test
  // runs in. This stops the test with a reason instead of letting it fail oddly later.
  ASSERT_LT(CurrentYear(), 2049) << "the expectations assume a year before 2049";
  TFormatSettings fs = Us();
  EXPECT_EQ(StrToDate(L"3/5/99", fs), EncodeDate(1999, 3, 5));
  EXPECT_EQ(StrToDate(L"3/5/24", fs), EncodeDate(2024, 3, 5));
  EXPECT_EQ(StrToDate(L"3/5/0", fs), EncodeDate(2000, 3, 5));
  // The same "99" that gave 1999 above now lands in 2099.
  fs.TwoDigitYearCenturyWindow = 0;   // always the current century
  EXPECT_EQ(StrToDate(L"3/5/99", fs), EncodeDate(2099, 3, 5));
}

TEST(SysUtilsStrToDate, Times) {
  struct Case {
    const Char* text;
    TFormatSettings fs;
    int h, n, s, ms;   // h < 0: not a time
  };
  // With a marker only hours 1 to 12 are valid, so "13:00 PM" and "0:00 AM" fail, while 12 AM is
  // hour 0 and 12 PM is hour 12. The Latin markers are understood even when the settings name
  // others. Unlike a date, a time may not end in its separator: "14:" is refused.
  const Case cases[] = {
      {L"14:07", Us(), 14, 7, 0, 0},
      {L"14", Us(), 14, 0, 0, 0},
      {L"14:07:09", Us(), 14, 7, 9, 0},
      {L"14:07:09.45", Us(), 14, 7, 9, 45},   // the digits count milliseconds
      {L"14:07:09,5", DayFirst(), 14, 7, 9, 5},
      {L"2:07 PM", Us(), 14, 7, 0, 0},
      {L"2:07 pm", Us(), 14, 7, 0, 0},
      {L"PM 2:07", Us(), 14, 7, 0, 0},
      {L"12:00 AM", Us(), 0, 0, 0, 0},
      {L"12:00 PM", Us(), 12, 0, 0, 0},
      {L"\u4e0a\u5348 10:30", Chinese(), 10, 30, 0, 0},
      {L"\u4e0b\u5348 2:30", Chinese(), 14, 30, 0, 0},
      {L"2:30 PM", Chinese(), 14, 30, 0, 0},
      {L"13:00 PM", Us(), -1, 0, 0, 0},
      {L"0:00 AM", Us(), -1, 0, 0, 0},
      {L"25:00", Us(), -1, 0, 0, 0},
      {L"14:60", Us(), -1, 0, 0, 0},
      {L"14:", Us(), -1, 0, 0, 0},
      {L"14:07 x", Us(), -1, 0, 0, 0},
      {L"", Us(), -1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.text));
    TDateTime v = -5;
    const bool ok = TryStrToTime(c.text, v, c.fs);
    EXPECT_EQ(ok, c.h >= 0);
    if (ok) {
      EXPECT_EQ(v, EncodeTime(c.h, c.n, c.s, c.ms));
    }
  }
  EXPECT_THROW(StrToTime(L"x", Us()), EConvertError);
}

TEST(SysUtilsStrToDate, DateAndTime) {
  const TFormatSettings us = Us();
  EXPECT_EQ(StrToDateTime(L"3/5/2024 14:07:09", us), EncodeDateTime(2024, 3, 5, 14, 7, 9, 0));
  EXPECT_EQ(StrToDateTime(L"3/5/2024 2:07 PM", us), EncodeDateTime(2024, 3, 5, 14, 7, 0, 0));
  EXPECT_EQ(StrToDateTime(L"3/5/2024", us), EncodeDate(2024, 3, 5));
  // The day part is 0, so the result is the bare fraction of a day.
  EXPECT_EQ(StrToDateTime(L"14:07", us), EncodeTime(14, 7, 0, 0)) << "a time alone";
  // Date and time must be joined by the rule for negative days: -1 and 0.25 make -1.25, not -0.75.
  EXPECT_EQ(StrToDateTime(L"12/29/1899 6:00", us), -1.25);
  EXPECT_EQ(StrToDateTime(L"2024/3/5 \u4e0b\u5348 2:30", Chinese()), EncodeDateTime(2024, 3, 5, 14, 30, 0, 0));
  // Checked once after all four refused texts, so none of them may write to it.
  TDateTime v = 7;
  EXPECT_FALSE(TryStrToDateTime(L"3/5/2024 14:07 x", v, us)) << "text after the time is not ignored";
  EXPECT_FALSE(TryStrToDateTime(L"3/5/2024 25:00", v, us));
  // A year of five digits is no year, not four of them and an hour.
  EXPECT_FALSE(TryStrToDateTime(L"3/5/10000", v, us));
  // Read greedily, this would be the year 2024 followed by 5 o'clock.
  EXPECT_FALSE(TryStrToDateTime(L"3/5/20245", v, us));
  EXPECT_EQ(v, 7);
  try {
    StrToDateTime(L"soon", us);
    FAIL() << "no exception";
  } catch (EConvertError& e) {
    EXPECT_EQ(e.Message, L"'soon' is not a valid date and time");
  }
}

// What the system writes with a locale's settings, it reads back.
TEST(SysUtilsStrToDate, RoundTripThroughRealLocales) {
  // Day 28 cannot pass for a month, so swapped fields would show, and hour 21 reveals a lost PM
  // marker. The milliseconds are 0 because the written text does not carry them.
  const TDateTime value = EncodeDateTime(2024, 11, 28, 21, 5, 30, 0);
  // US English, simplified Chinese, German and Japanese, which differ in field order, separators
  // and clock style.
  for (unsigned long lcid : {0x0409ul, 0x0804ul, 0x0407ul, 0x0411ul}) {
    SCOPED_TRACE(lcid);
    const TFormatSettings fs = TFormatSettings::Create(lcid);
    EXPECT_EQ(StrToDate(DateToStr(value, fs), fs), EncodeDate(2024, 11, 28)) << Utf8(DateToStr(value, fs));
    EXPECT_EQ(StrToTime(TimeToStr(value, fs), fs), EncodeTime(21, 5, 30, 0)) << Utf8(TimeToStr(value, fs));
    EXPECT_EQ(StrToDateTime(DateTimeToStr(value, fs), fs), value) << Utf8(DateTimeToStr(value, fs));
  }
}
