#include "platform/WinApi.h"
#include "editors/core/cxDateUtils.h"

#include "editors/core/cxFormats.h"
#include "editors/core/cxLibraryConsts.h"
#include "foundation/cxClasses.h"
#include "platform/core/StringLists.h"
#include "tests/editors/core/cxDateTestSupport.h"
#include "tests/support/TestObjects.h"
#include "tests/support/TestText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <utility>

namespace {

// Wednesday 14 February 2024, 10:30: a leap February.
const TDateTime kDateUtilsNow = EncodeDateTime(2024, 2, 14, 10, 30, 0, 0);
const TDateTime kDateUtilsToday = EncodeDate(2024, 2, 14);

struct TDateUtilsSmartCase {
  const wchar_t* Text;
  TDateTime Expected;
};

}  // namespace

TEST(cxDateUtils, SmartWordsGiveTheirDaysWithOffsets) {
  TcxDateTestLocale locale(cxDateTestEnglish);
  TcxDateTestNow now(kDateUtilsNow);
  TcxDateTestWeekStart monday(1);
  const TDateTime t = kDateUtilsToday;
  const TDateUtilsSmartCase cases[] = {
      {L"today", t},
      {L"TODAY", t},
      {L"yesterday", t - 1},
      {L"tomorrow", t + 1},
      {L"Wednesday", t},       // today counts as the next Wednesday
      {L"tuesday", t + 6},
      {L"Sunday", t + 4},
      {L"first", EncodeDate(2024, 2, 12)},    // this week's Monday
      {L"seventh", EncodeDate(2024, 2, 18)},  // its Sunday
      {L"bom", EncodeDate(2024, 2, 1)},
      {L"eom", EncodeDate(2024, 2, 29)},
      {L"bom-1", EncodeDate(2024, 1, 31)},
      {L"today+3", t + 3},
      {L"today + 3", t + 3},
      {L"today+", t},
      {L"today-x", t},
      {L"now", kDateUtilsNow},
      {L"now-1", kDateUtilsNow - 1},
      {L"  today+2", t + 2},   // leading blanks do not lose the offset
      {L"today+99999999", NullDate},   // far outside the supported dates
  };
  for (const TDateUtilsSmartCase& c : cases) {
    TDateTime date = 0;
    EXPECT_TRUE(cxSmartTextToDate(c.Text, date)) << Utf8(c.Text);
    EXPECT_DOUBLE_EQ(date, c.Expected) << Utf8(c.Text);
  }
  TDateTime untouched = 5;
  EXPECT_FALSE(cxSmartTextToDate(L"tod", untouched));
  EXPECT_EQ(untouched, 5);
}

TEST(cxDateUtils, SmartWordsFollowTheTranslationAndAnEmptyWordMatchesNothing) {
  TcxDateTestNow now(kDateUtilsNow);
  cxTranslationSourceList = Make<TStringList>();
  cxTranslationTargetList = Make<TStringList>();
  cxTranslationMode = 1;
  cxTranslationSourceList->AddObject(String(), reinterpret_cast<TObject*>(const_cast<TResStringRec*>(&cxSDateToday)));
  cxTranslationTargetList->Add(L"heute");
  cxTranslationSourceList->AddObject(String(), reinterpret_cast<TObject*>(const_cast<TResStringRec*>(&cxSDateTomorrow)));
  cxTranslationTargetList->Add(L"");
  TDateTime date = 0;
  EXPECT_TRUE(cxSmartTextToDate(L"Heute+1", date));
  EXPECT_EQ(date, kDateUtilsToday + 1);
  EXPECT_FALSE(cxSmartTextToDate(L"today", date));
  EXPECT_FALSE(cxSmartTextToDate(L"31 lunes", date));
  cxResetTranslationLists();
  EXPECT_TRUE(cxSmartTextToDate(L"today", date));
}

TEST(cxDateUtils, TextToDateTakesLocaleDatesAndNeverRaises) {
  TcxDateTestNow now(kDateUtilsNow);
  {
    TcxDateTestLocale locale(cxDateTestEnglish);
    EXPECT_EQ(cxTextToDate(L"2/14/2024"), kDateUtilsToday);
    EXPECT_EQ(cxTextToDate(L"12/31/9999"), EncodeDate(9999, 12, 31));
    EXPECT_EQ(cxTextToDate(L"tomorrow"), kDateUtilsToday + 1);
    EXPECT_EQ(cxTextToDate(L"2/31/2020"), NullDate);
    EXPECT_EQ(cxTextToDate(L""), NullDate);
    EXPECT_EQ(cxTextToDate(L"   "), NullDate);
    TDateTime date = 0;
    EXPECT_FALSE(cxTextToDateChecked(L"no date", date));
    EXPECT_EQ(date, NullDate);
    EXPECT_TRUE(cxParseDateText(L"2/14/2024", false, date));
    EXPECT_EQ(date, kDateUtilsToday);
    EXPECT_FALSE(cxParseDateText(L"today", false, date));   // no smart words here
    EXPECT_EQ(date, NullDate);
  }
  {
    TcxDateTestLocale locale(cxDateTestChinese);
    EXPECT_EQ(cxTextToDate(L"2024/2/14"), kDateUtilsToday);
    EXPECT_EQ(cxTextToDate(L"2024/2/30"), NullDate);
  }
  std::mt19937 random(7);
  const wchar_t alphabet[] = L"0123456789/-:. +aAmPtody年月日";
  for (int i = 0; i < 2000; ++i) {
    String text;
    const int length = static_cast<int>(random() % 14);
    for (int k = 0; k < length; ++k) text += alphabet[random() % (std::size(alphabet) - 1)];
    const TDateTime date = cxTextToDate(text);
    EXPECT_TRUE(cxDateInSupportedRange(date)) << Utf8(text);
  }
}

TEST(cxDateUtils, WeekOfYearMatchesTheIsoWeeksAndTheOtherRules) {
  // ISO weeks (first four days, Monday start) computed independently: the
  // week of a day is the week of its Thursday.
  for (TDateTime d = EncodeDate(1990, 1, 1); d <= EncodeDate(2040, 12, 31); d += 1) {
    const TDateTime thursday = d - ((DayOfWeek(d) + 5) % 7) + 3;
    Word y = 0, m = 0, day = 0;
    DecodeDate(thursday, y, m, day);
    const int expected = static_cast<int>(thursday - EncodeDate(y, 1, 1)) / 7 + 1;
    ASSERT_EQ(cxWeekOfYear(1, fwyFirstFourDays, d), expected) << DateToStr(d);
  }
  EXPECT_EQ(cxWeekOfYear(1, fwyFirstFourDays, EncodeDate(2014, 12, 29)), 1);
  EXPECT_EQ(cxWeekOfYear(1, fwyFirstFourDays, EncodeDate(2015, 12, 31)), 53);
  EXPECT_EQ(cxWeekOfYear(0, fwyJan1, EncodeDate(2022, 12, 31)), 53);   // a Saturday, weeks from Sunday
  EXPECT_EQ(cxWeekOfYear(0, fwyJan1, EncodeDate(2023, 12, 31)), 1);    // the Sunday that starts 2024's week 1
  EXPECT_EQ(cxWeekOfYear(1, fwyFirstFullWeek, EncodeDate(2023, 1, 1)), 52);
  EXPECT_EQ(cxWeekOfYear(1, fwyFirstFullWeek, EncodeDate(2023, 1, 2)), 1);
}

TEST(cxDateUtils, SupportedRangeAndMonthLengths) {
  EXPECT_TRUE(cxDateInSupportedRange(NullDate));
  EXPECT_TRUE(cxDateInSupportedRange(EncodeDate(100, 1, 1)));
  EXPECT_TRUE(cxDateInSupportedRange(cxMaxDateValue));
  EXPECT_FALSE(cxDateInSupportedRange(EncodeDate(99, 12, 31)));
  // Before 1900 a later time is a more negative number: the day decides.
  EXPECT_TRUE(cxDateInSupportedRange(EncodeDateTime(100, 1, 1, 23, 59, 0, 0)));
  EXPECT_FALSE(cxDateInSupportedRange(EncodeDateTime(99, 12, 31, 23, 59, 0, 0)));
  EXPECT_FALSE(cxDateInSupportedRange(cxMaxDateValue + 0.001));
  EXPECT_EQ(cxMonthDayCount(2000, 2), 29);
  EXPECT_EQ(cxMonthDayCount(1900, 2), 28);
  EXPECT_EQ(cxMonthDayCount(2024, 2), 29);
  EXPECT_EQ(cxMonthDayCount(2023, 12), 31);
  EXPECT_DOUBLE_EQ(cxDatePart(-1.25), -1.0);
  EXPECT_DOUBLE_EQ(cxTimePart(-1.25), 0.25);
}

TEST(cxDateUtils, OwnFormatterWritesPiecesAndLiterals) {
  TcxDateTestLocale locale(cxDateTestEnglish);
  const TDateTime date = EncodeDate(2024, 2, 5);
  struct TCase {
    const wchar_t* Format;
    Char Separator;
    const wchar_t* Expected;
  } cases[] = {
      {L"yyyy-mm-dd", 0, L"2024-02-05"},
      {L"dd/MM/yy", 0, L"05/02/24"},
      {L"dddd, d MMMM", 0, L"Monday, 5 February"},
      {L"ddd d", 0, L"Mon 5"},
      {L"MMMM yyyy", L' ', L"February 2024"},
      {L"yyyy/mm/dd", L'.', L"2024.02.05"},
      {L"xx yyyy'年'm'月'd'日'", 0, L"2024年02月5"},   // leading and trailing literals dropped
      {L"e yyyy", 0, L"2024"},
  };
  for (const TCase& c : cases) EXPECT_EQ(cxFormatGregorianDate(c.Format, c.Separator, date), c.Expected) << Utf8(c.Format);
  // A date before 1 January of year 1 (the null date among them) has no names to show.
  for (const wchar_t* format : {L"dddd d MMMM yyyy", L"ddd", L"MMMM", L"yyyy"})
    EXPECT_EQ(cxFormatGregorianDate(format, 0, NullDate), L"") << Utf8(format);
  EXPECT_EQ(cxFormatGregorianDate(L"dddd d MMMM yyyy", 0, EncodeDate(1, 1, 1)), L"Monday 1 January 0001");
}

// A stored value that is no day (not a number, far beyond year 9999) shows as
// no text in the editor, as the system cannot format it.
TEST(cxDateUtils, EditorTextOfAValueThatIsNoDay) {
  // The Thai locale shows dates in its own calendar.
  for (LCID lcid : {cxDateTestEnglish, MAKELCID(MAKELANGID(LANG_THAI, SUBLANG_DEFAULT), SORT_DEFAULT)}) {
    TcxDateTestLocale locale(lcid);
    for (double value : {std::numeric_limits<double>::quiet_NaN(), 1e10, -1e10}) {
      String text = L"x";
      if (lcid == cxDateTestEnglish) {
        // With the system's formats and with the platform's own.
        for (bool tevrin : {false, true}) {
          text = L"x";
          EXPECT_NO_THROW(cxDefaultDateText(false, tevrin, text, value)) << tevrin << " " << value;
          EXPECT_EQ(text, L"") << tevrin << " " << value;
        }
      }
      // Every road: the display text, and the mask's text with and without the time.
      for (bool mask : {false, true})
        for (bool withTime : {false, true}) {
          text = L"x";
          EXPECT_NO_THROW(cxDateValueToText(mask, withTime, false, text, value))
              << lcid << " " << value << " " << mask << withTime;
          EXPECT_EQ(text, L"") << lcid << " " << value << " " << mask << withTime;
        }
    }
  }
}

TEST(cxDateUtils, EditorTextsOfDates) {
  TcxDateTestLocale locale(cxDateTestEnglish);
  String text = L"x";
  cxDateValueToText(false, false, false, text, NullDate);
  EXPECT_EQ(text, L"");
  const TDateTime date = EncodeDate(2024, 2, 5);
  cxDateValueToText(true, false, false, text, date + 0.5);
  EXPECT_EQ(text, L"02/05/2024");
  cxDefaultDateText(false, false, text, date);
  EXPECT_EQ(text, L"2/5/2024");
  cxDefaultDateText(true, true, text, date);
  EXPECT_EQ(text, L"2/5/2024");
  EXPECT_EQ(cxDayNumberText(date), L"5");
  EXPECT_EQ(cxMonthNameText(nullptr, date), L"February");
  EXPECT_EQ(cxMonthYearText(nullptr, date), L"February 2024");
  EXPECT_EQ(cxMonthNameOfYear(2024, 13, nullptr), L"");

  // The platform's own names and formats instead of the system locale's.
  FormatSettings().LongMonthNames[1] = L"Hornung";
  FormatSettings().ShortDayNames[1] = L"Mo";
  cxFormatControllerInstance()->SetUseTevrinDateTimeFormats(true);
  EXPECT_EQ(cxMonthNameText(nullptr, date), L"Hornung");
  EXPECT_EQ(cxMonthYearText(nullptr, date), L"Hornung 2024");
  EXPECT_EQ(cxWeekDayCaption(1, DEFAULT_CHARSET), L"M");
  EXPECT_EQ(cxTextToDate(L"2/5/2024"), date);
  String formatted;
  EXPECT_TRUE(cxFormatDateByLocale(formatted, 0, L"d MMMM yyyy", date));
  EXPECT_EQ(formatted, L"5 Hornung 2024");
  cxFormatControllerInstance()->SetUseTevrinDateTimeFormats(false);
}

TEST(cxDateUtils, WeekDayCaptionsTakeTheDistinguishingCharacter) {
  const TcxDayNameKind oldKind = cxDayNameKind;
  cxDayNameKind = dnkAbbreviated;
  {
    TcxDateTestLocale locale(cxDateTestEnglish);
    EXPECT_EQ(cxWeekDayCaption(1, DEFAULT_CHARSET), L"M");
    EXPECT_EQ(cxWeekDayCaption(7, GB2312_CHARSET), L"S");   // a Latin name keeps its first letter
    EXPECT_EQ(cxWeekDayCaption(0, DEFAULT_CHARSET), L"");
    EXPECT_EQ(cxWeekDayCaption(8, DEFAULT_CHARSET), L"");
  }
  {
    TcxDateTestLocale locale(cxDateTestChinese);
    const String monday = dxReadLocaleString(cxDateTestChinese, LOCALE_SABBREVDAYNAME1, String());
    ASSERT_GE(monday.size(), 2u);
    EXPECT_EQ(cxWeekDayCaption(1, GB2312_CHARSET), monday.substr(monday.size() - 1));
    EXPECT_EQ(cxWeekDayCaption(1, ANSI_CHARSET), monday.substr(0, 1));
  }
  cxDayNameKind = oldKind;
}

TEST(cxDateUtils, TextToDateInTheLocalesOwnCalendar) {
  // The Thai locale counts Buddhist years: 2567 is 2024.
  TcxDateTestLocale locale(MAKELCID(MAKELANGID(LANG_THAI, SUBLANG_DEFAULT), SORT_DEFAULT));
  ASSERT_EQ(cxThreadCalendarType(), 7);
  EXPECT_FALSE(cxUsesGregorianDates());
  EXPECT_EQ(cxTextToDate(L"14/2/2567"), EncodeDate(2024, 2, 14));
  EXPECT_EQ(cxTextToDate(L"14/2/2567 10:30"), EncodeDateTime(2024, 2, 14, 10, 30, 0, 0));
  EXPECT_EQ(cxTextToDate(L"31/2/2567"), NullDate);   // no such day
  EXPECT_EQ(cxTextToDate(L"14/2"), NullDate);
  TDateTime date = 0;
  EXPECT_TRUE(cxParseDateText(L"1/1/2500", false, date));
  EXPECT_EQ(date, EncodeDate(1957, 1, 1));
  // A text that is no date in the calendar is a failure, not a success
  // with the null date.
  EXPECT_FALSE(cxParseDateText(L"31/2/2567", false, date));
  EXPECT_EQ(date, NullDate);
}

// A locale whose calendar has no table of its own (Saudi Arabia's Umm
// al-Qura) gets the Gregorian table: its texts read as Gregorian dates
// instead of bouncing between the two text conversions until the stack ends.
TEST(cxDateUtils, TextToDateInACalendarWithoutATable) {
  TcxDateTestNow now(kDateUtilsNow);
  TcxDateTestLocale locale(MAKELCID(MAKELANGID(LANG_ARABIC, SUBLANG_ARABIC_SAUDI_ARABIA), SORT_DEFAULT));
  const int type = cxThreadCalendarType();
  ASSERT_TRUE(type < 3 || type > 8) << type;
  ASSERT_FALSE(cxUsesGregorianDates());
  EXPECT_EQ(cxTextToDate(L"14/2/2024"), kDateUtilsToday);
  EXPECT_EQ(cxTextToDate(L"today+1"), kDateUtilsToday + 1);
  EXPECT_EQ(cxTextToDate(L"31/2/2024"), NullDate);
  EXPECT_EQ(cxCalendarTextToDate(L"  "), NullDate);
  const TDateTime shown = EncodeDate(2023, 3, 15);
  EXPECT_EQ(cxTextToDate(cxDateTimeToLocaleText(shown)), shown);
  TDateTime date = 0;
  EXPECT_TRUE(cxParseDateText(L"14/2/2024", true, date));
  EXPECT_EQ(date, kDateUtilsToday);
}

// A date's text in a locale with a Buddhist calendar carries the Buddhist
// year, and reads back as the same day.
TEST(cxDateUtils, DateTextRoundTripsInTheLocalesOwnCalendar) {
  TcxDateTestLocale locale(MAKELCID(MAKELANGID(LANG_THAI, SUBLANG_DEFAULT), SORT_DEFAULT));
  ASSERT_EQ(cxThreadCalendarType(), 7);
  // Days before 1601, which the system's formatting does not take, too.
  const TDateTime dates[] = {EncodeDate(2024, 2, 14), EncodeDate(2024, 2, 29), EncodeDate(1957, 1, 1),
                             EncodeDateTime(2024, 12, 31, 10, 30, 0, 0), EncodeDate(1557, 1, 1),
                             EncodeDateTime(1600, 12, 31, 10, 30, 0, 0)};
  for (TDateTime date : dates) {
    const String text = cxDateTimeToLocaleText(date);
    Word y = 0, m = 0, d = 0;
    DecodeDate(date, y, m, d);
    EXPECT_NE(text.find(IntToStr(y + 543)), String::npos) << Utf8(text);
    EXPECT_EQ(text.find(IntToStr(y)), String::npos) << Utf8(text);
    EXPECT_EQ(cxTextToDate(text), date) << Utf8(text);
    String shown;
    cxDateValueToText(false, false, true, shown, date);
    EXPECT_EQ(cxTextToDate(shown), date) << Utf8(shown);
  }
  EXPECT_EQ(cxYearText(nullptr, EncodeDate(2024, 2, 14)), L"2567");
  // Two digits of a Buddhist year stand for a year of the same century window.
  EXPECT_EQ(cxTextToDate(L"14/2/67"), EncodeDate(2024, 2, 14));
}

// The buffer a format is handed to the platform in ends where a page the process may not
// read begins: a date formatting that reads past the buffer faults here at once, and the
// text is the format's all the same.
TEST(cxDateUtils, ThePlatformsDateFormattingReadsNothingPastTheFormatsBuffer) {
  TcxDateTestLocale locale(cxDateTestEnglish);
  SYSTEM_INFO system{};
  GetSystemInfo(&system);
  const size_t page = system.dwPageSize;
  struct TPages {
    char* Base;
    ~TPages() {
      if (Base) VirtualFree(Base, 0, MEM_RELEASE);
    }
  } pages{static_cast<char*>(VirtualAlloc(nullptr, 2 * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE))};
  ASSERT_NE(pages.Base, nullptr);
  DWORD old = 0;
  ASSERT_TRUE(VirtualProtect(pages.Base + page, page, PAGE_NOACCESS, &old));
  SYSTEMTIME day{};
  day.wYear = 2024;
  day.wMonth = 5;
  day.wDay = 1;
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"MMMM yyyy", L"May 2024"},          {L"MMM-yyyy", L"May-2024"},
      {L"ddd MMMM yyyy", L"Wed May 2024"},  {L"MMMM 'de' yyyy", L"May de 2024"},
      {L"MMMMM y", L"May 24"},              {L"yyyy MMMM", L"2024 May"},
      {L"MMMM", L"May"},                    {L"d/M/yyyy", L"1/5/2024"},
  };
  for (const auto& [format, expected] : cases) {
    const std::vector<Char> buffer = cxSystemDateFormatBuffer(format);
    Char* placed = reinterpret_cast<Char*>(pages.Base + page) - buffer.size();
    std::copy(buffer.begin(), buffer.end(), placed);
    Char text[64];
    const int length = GetDateFormatW(GetThreadLocale(), 0, &day, placed, text, 64);
    EXPECT_EQ(String(text, size_t(std::max(length - 1, 0))), expected) << Utf8(format);
    String formatted;
    EXPECT_TRUE(cxFormatDateByLocale(formatted, 0, format, EncodeDate(2024, 5, 1)));
    EXPECT_EQ(formatted, expected) << Utf8(format);
  }
}

// The Korean locale writes the morning or afternoon word before the time
// ("tt h:mm:ss"): a date with a time of day, shown by the editor or the
// locale text routine, reads back as the same date and time.
TEST(cxDateUtils, DateWithTimeRoundTripsWhereTheDayHalfComesFirst) {
  TcxDateTestLocale locale(MAKELCID(MAKELANGID(LANG_KOREAN, SUBLANG_KOREAN), SORT_DEFAULT));
  ASSERT_EQ(cxLocaleLongTimeFormat().substr(0, 2), L"tt");
  ASSERT_TRUE(cxUsesGregorianDates());
  const TDateTime dates[] = {EncodeDateTime(2024, 2, 14, 15, 30, 0, 0), EncodeDateTime(2024, 2, 14, 9, 5, 7, 0),
                             EncodeDateTime(2023, 12, 31, 0, 5, 0, 0), EncodeDateTime(2024, 7, 1, 12, 0, 1, 0),
                             EncodeDateTime(2024, 7, 1, 23, 59, 59, 0)};
  struct TCleanUp {
    ~TCleanUp() { cxFormatControllerInstance()->SetUseTevrinDateTimeFormats(false); }
  } cleanUp;
  for (const bool tevrin : {false, true}) {
    cxFormatControllerInstance()->SetUseTevrinDateTimeFormats(tevrin);
    for (TDateTime date : dates) {
      String shown;
      cxDateValueToText(false, true, true, shown, date);
      EXPECT_NEAR(cxTextToDate(shown), date, 1e-8) << Utf8(shown) << " tevrin " << tevrin;
      const String text = cxDateTimeToLocaleText(date);
      EXPECT_NEAR(cxTextToDate(text), date, 1e-8) << Utf8(text) << " tevrin " << tevrin;
    }
  }
}

// The Chinese (Taiwan) locale writes the day half right against the time
// ("tth:mm:ss", "2024/2/14 PM3:30:00" in its own words): such a text reads
// back as the same date and time too.
TEST(cxDateUtils, DateWithTimeRoundTripsWhereTheDayHalfTouchesTheTime) {
  TcxDateTestLocale locale(MAKELCID(MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_TRADITIONAL), SORT_DEFAULT));
  ASSERT_EQ(cxLocaleLongTimeFormat().substr(0, 3), L"tth");
  ASSERT_TRUE(cxUsesGregorianDates());
  const TDateTime dates[] = {EncodeDateTime(2024, 2, 14, 15, 30, 0, 0), EncodeDateTime(2023, 12, 31, 0, 5, 0, 0),
                             EncodeDateTime(2024, 7, 1, 12, 0, 1, 0)};
  for (TDateTime date : dates) {
    String shown;
    cxDateValueToText(false, true, true, shown, date);
    EXPECT_NEAR(cxTextToDate(shown), date, 1e-8) << Utf8(shown);
    const String text = cxDateTimeToLocaleText(date);
    EXPECT_NEAR(cxTextToDate(text), date, 1e-8) << Utf8(text);
  }
  // A word that only begins like the day half is no day half.
  const String pm = Trim(cxLocalePMText());
  EXPECT_EQ(cxTextToDate(L"2024/2/14 " + pm + L"x3:30:00"), NullDate);
}
