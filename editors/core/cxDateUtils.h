// Dates for the date editors and calendars: the thread locale's date and time
// settings, dates to text and text (with smart words such as "today+3") to
// dates, and the calendar tables that convert between date-time values and the
// dates of the locale's calendar system.
#pragma once

#include "platform/WinApi.h"
#include "platform/core/Persistent.h"
#include "platform/core/SysUtils.h"

#include <vector>

// Declares the conversions between TDateTime values, text and the date parts of a locale's
// calendar system. Text goes in through the smart words, the parsers and the normalizer, and comes
// out through the formatting functions. A TDateTime becomes era, year, month and day through a
// TcxCustomCalendarTable descendant chosen by its Windows calendar id, and the same table turns
// the parts back. The tables share one abstract base: Gregorian variants change little more than
// the id and first weekday, era calendars add year offsets, and the Hijri and Hebrew tables bring
// their own year and month rules. The keyword list, the hooks and the day name settings are global
// and shared by all callers.
enum TcxFirstWeekOfYear : int { fwySystem, fwyJan1, fwyFirstFullWeek, fwyFirstFourDays };
// Sunday is 0 here, but cxWeekDayCaption counts 1 = Monday to 7 = Sunday. For that call dSunday
// has to become 7, while dMonday (1) to dSaturday (6) keep their values.
enum TDay : int { dSunday, dMonday, dTuesday, dWednesday, dThursday, dFriday, dSaturday };

// "No date" everywhere in the editors.
constexpr TDateTime NullDate = -700000.0;
// The year limits and the two date limits below describe the same range, so a change to one needs
// a change to the other. NullDate (-700000) lies below cxMinDateValue (-657434) and so cannot
// collide with a supported date.
constexpr int cxMinYear = 100;
constexpr int cxMaxYear = 9999;
constexpr TDateTime cxMinDateValue = -657434.0;        // 1 January 100
// The fraction .99999 of a day is 86399.136 seconds, a little past 23:59:59. It keeps the whole
// last day in range without reaching the next day number, 2958466.
constexpr TDateTime cxMaxDateValue = 2958465.99999;    // 31 December 9999, end of day

// Smart date words, in keyword order (today, yesterday, tomorrow, Sunday ..
// Saturday, first .. seventh, bom, eom, now), reloaded from the text
// repository each time smart input is used so that a translation applies.
constexpr int cxSmartDateKeywordCount = 20;
// The order is fixed by index: today, yesterday and tomorrow are 0 to 2, Sunday to Saturday 3 to
// 9, first to seventh 10 to 16, bom 17, eom 18 and now 19. For a weekday word, index minus 3 is
// therefore its TDay value. A new word must keep these positions and raise
// cxSmartDateKeywordCount.
extern String cxSmartDateKeywords[cxSmartDateKeywordCount];
void cxLoadSmartDateKeywords();

// An application's own text-to-date words, tried when no keyword matches.
using TcxSmartDateHook = bool (*)(const String& AText, TDateTime& ADate);
// There is one hook for the whole program, so setting it replaces the previous one; save the old
// pointer to chain or restore it. Being a plain function pointer, it cannot hold a lambda with
// captures.
extern TcxSmartDateHook cxSmartDateHook;

// The current date and time for smart words ("today", "now", ...); tests set
// a fixed day here. Null means the system clock.
using TcxNowProc = TDateTime (*)();
// This is global too: a test that sets a fixed day has to put null back, or later callers keep
// seeing that day.
extern TcxNowProc cxDateUtilsNowProc;
TDateTime cxDateUtilsNow();

// The names of calendar header days: abbreviated before Windows 6.0, the
// shortest names from then on; cut to one character unless switched off.
enum TcxDayNameKind : int { dnkAbbreviated, dnkShortest };
extern TcxDayNameKind cxDayNameKind;
// One character does not identify a day: in English, Tuesday and Thursday both become T. Use such
// names for display, not for lookup.
extern bool cxDayNameOneCharacter;

// ---- Locale readers (the thread locale) ------------------------------------

String cxLocaleShortDateFormat();
String cxLocaleLongDateFormat();
String cxLocaleLongTimeFormat();
String cxLocaleAMText();
String cxLocalePMText();
// Windows allows separators of more than one character, but a Char result carries just one.
Char cxLocaleTimeSeparator();
Char cxLocaleDateSeparator();
// 1 week of 1 January, 2 first full week, 3 first week with four days.
int cxLocaleFirstWeekOfYear();
int cxThreadCalendarType();
TFormatSettings cxReadLocaleFormatSettings();
// The system's calendar information; 0 when the system has none to give.
int cxReadCalendarInfo(LCID ALocale, CALID ACalendar, CALTYPE AType, Char* AData, int ADataSize,
                       DWORD* AValue);

// ---- Calendar tables --------------------------------------------------------

struct TcxDateTime {
  // The value -1 is a marker and not a position, so resolve it through DefaultEra() before
  // indexing the era list.
  int Era = -1;   // index into the table's eras, -1 for the default era
  // Year, month and day are unsigned while the table methods take int. Convert before subtracting:
  // 1u - 2 wraps to 4294967295 instead of giving -1. The zero defaults mean that a fresh structure
  // does not hold a real date.
  unsigned Year = 0;
  unsigned Month = 0;
  unsigned Day = 0;
  Byte Hours = 0;
  Byte Minutes = 0;
  Byte Seconds = 0;
  Word Milliseconds = 0;
};

// The same parts without a time of day, accepted by GetYear and ToDateTime of the tables.
struct TcxDate {
  int Era = -1;
  unsigned Year = 0;
  unsigned Month = 0;
  unsigned Day = 0;
};

enum TcxCalendarAlgorithmType : int { catUnknown, catSolarCalendar, catLunarCalendar, catLunarSolarCalendar };

// One era of a calendar. The constructor takes four int values in a row, with the largest era year
// before the smallest, so swapped arguments still compile. The fields are also declared in a
// different order from the parameters: StartDate comes before YearOffset.
class TcxEra : public TPersistent {
  DECLARE_CLASS(TcxEra, TPersistent)
  TcxEra(int AEra, int AMaxEraYear, int AMinEraYear, int AYearOffset, TDateTime AStartDate);
  void Assign(TPersistent* Source) override;

  int Era;
  int MaxEraYear;
  int MinEraYear;
  TDateTime StartDate;
  // With an offset of 2018, era year 1 is 2019. The offset is negative where the calendar's year
  // numbers run ahead of the Gregorian ones: 2567 with -543 is 2024.
  int YearOffset;   // Gregorian year = era year + offset
};

class TcxEras : public TObject {
  DECLARE_CLASS(TcxEras, TObject)
  TcxEras() = default;
  ~TcxEras() override;
  // Eras get their index from the order of these calls, and that index is what the Era field of a
  // date refers to.
  void Add(TcxEra* AEra) { FItems.push_back(AEra); }
  int Count() const { return static_cast<int>(FItems.size()); }
  // The at() call throws std::out_of_range for a bad index. An index of -1 becomes a huge unsigned
  // number in the cast and throws as well, so the default era marker cannot be passed here.
  TcxEra* Items(int AIndex) const { return FItems.at(static_cast<std::size_t>(AIndex)); }

 private:
  std::vector<TcxEra*> FItems;
};

// Base of the calendar tables. A descendant must supply the conversions FromDateTime(TDateTime)
// and ToDateTime(const TcxDateTime&), its limits, and the forms of the day, month and leap queries
// that take an era. The forms without an era have a base implementation and can be overridden too.
// Overriding one overload hides the others of that name in C++, which is why the descendants
// repeat them with using declarations.
class TcxCustomCalendarTable : public TObject {
  DECLARE_CLASS(TcxCustomCalendarTable, TObject)
  TcxCustomCalendarTable();
  ~TcxCustomCalendarTable() override;

  // Year and era are both in-out and have to change together, because one Gregorian year has a
  // different number in each era. Year 32 with offset 1988 is 2020, which is year 2 with offset
  // 2018.
  virtual void AdjustYearAndEra(int& AYear, int& AEra);
  // Month and day matter because an era can start within a year: in Japan 7 January 1989 was still
  // Showa 64, and 8 January began Heisei 1.
  virtual void AdjustYearAndEraForDay(int& AYear, int& AEra, int AMonth, int ADay);
  virtual TcxCalendarAlgorithmType AlgorithmType() const = 0;
  virtual CALID CalendarID() const = 0;
  virtual TcxEra* DefaultEra() const = 0;
  virtual TDateTime MaxSupportedDate() const = 0;
  virtual TDateTime MinSupportedDate() const = 0;
  // Changes the argument in place. Test for NullDate before calling, since it lies below the
  // supported dates and clamping would turn "no date" into a real day.
  virtual void ClampToSupportedRange(TDateTime& ADateTime) const;
  virtual int MaxSupportedYear() const = 0;
  virtual int MinSupportedYear() const = 0;

  // Plain addition on a TDateTime goes wrong across day zero when there is a time of day. The
  // value -1.25 is 29 December 1899 06:00, and two days later is 1.25, but -1.25 + 2 gives 0.75,
  // which is 30 December 18:00.
  virtual TDateTime AddDays(const TcxDateTime& ADate, int ACount);
  virtual TDateTime AddMonths(TDateTime ADate, int ACount);
  virtual TDateTime AddMonths(const TcxDateTime& ADate, int ACount);
  virtual TDateTime AddYears(TDateTime ADate, int ACount);
  virtual TDateTime AddYears(const TcxDateTime& ADate, int ACount);
  virtual TDateTime AddWeeks(TDateTime ADate, int ACount);
  virtual TDateTime AddWeeks(const TcxDateTime& ADate, int ACount);
  virtual TcxDateTime FromDateTime(TDateTime ADate) = 0;
  virtual TcxDateTime FromDateTime(int AYear, int AMonth, int ADay);
  virtual TcxDateTime FromDateTime(int AYear, int AMonth, int ADay, int AHours, int AMinutes, int ASeconds,
                                   int AMilliseconds);
  virtual int GetDayOfYear(TDateTime ADate);
  virtual int GetDayOfYear(const TcxDateTime& ADate);
  virtual int GetDaysInMonth(int AYear, int AMonth);
  virtual int GetDaysInMonth(int AEra, int AYear, int AMonth) = 0;
  virtual int GetDaysInYear(int AYear);
  virtual int GetDaysInYear(int AEra, int AYear) = 0;
  virtual int GetEra(int AYear);
  // The three numbers are year, month and day; the year alone cannot decide when an era changes
  // during it.
  virtual int GetEra(int AYear, int AMonth, int ADay);
  virtual TDateTime GetFirstDayOfWeek(TDateTime ADate);
  virtual TDateTime GetFirstDayOfWeek(TDateTime ADate, int AStartDayOfWeek);
  virtual TcxDateTime GetFirstDayOfWeek(const TcxDateTime& ADate);
  virtual TcxDateTime GetFirstDayOfWeek(const TcxDateTime& ADate, int AStartDayOfWeek);
  virtual int GetFirstWeekDay() const = 0;
  virtual int GetFullWeeksInYear(int AYear) = 0;
  virtual int GetMonthsInYear(int AYear);
  virtual int GetMonthsInYear(int AEra, int AYear) = 0;
  virtual int GetYear(TDateTime ADate);
  virtual int GetYear(const TcxDate& ADate);
  virtual int GetYear(const TcxDateTime& ADate);
  virtual int GetWeekDay(TDateTime ADate);
  virtual int GetWeekDay(const TcxDateTime& ADate);
  virtual int GetWeekNumber(TDateTime ADate, TDay AStartOfWeek, TcxFirstWeekOfYear AFirstWeekOfYear);
  // AFirstWeekOfYear decides where week 1 lies. 1 January 2025 is a Wednesday, so with weeks from
  // Monday its week holds five January days. It is week 1 under fwyJan1 and fwyFirstFourDays,
  // while under fwyFirstFullWeek week 1 starts on 6 January.
  virtual int GetWeekNumber(const TcxDateTime& ADate, TDay AStartOfWeek, TcxFirstWeekOfYear AFirstWeekOfYear) = 0;
  virtual bool IsLeapDay(int AYear, int AMonth, int ADay);
  virtual bool IsLeapDay(int AEra, int AYear, int AMonth, int ADay) = 0;
  virtual bool IsLeapMonth(int AYear, int AMonth);
  virtual bool IsLeapMonth(int AEra, int AYear, int AMonth) = 0;
  virtual bool IsLeapYear(int AYear);
  virtual bool IsLeapYear(int AEra, int AYear) = 0;
  virtual bool IsValidYear(int AYear);
  virtual bool IsValidYear(int AEra, int AYear);
  virtual bool IsValidMonth(int AYear, int AMonth);
  virtual bool IsValidMonth(int AEra, int AYear, int AMonth);
  // Mind the argument count in these overloads: three numbers mean year, month, day here, but era,
  // year, month in IsValidMonth. All are int, so the compiler does not notice a mix-up.
  virtual bool IsValidDay(int AYear, int AMonth, int ADay);
  virtual bool IsValidDay(int AEra, int AYear, int AMonth, int ADay);
  virtual bool IsValidDate(TDateTime ADate);
  virtual TDateTime ToDateTime(const TcxDate& ADate);
  virtual TDateTime ToDateTime(int AYear, int AMonth, int ADay);
  virtual TDateTime ToDateTime(int AYear, int AMonth, int ADay, int AHours, int AMinutes, int ASeconds,
                               int AMilliseconds);
  virtual TDateTime ToDateTime(const TcxDateTime& ADateTime) = 0;
  virtual int GetDayNumber(const String& AText);
  // The year is needed because the same month name can have a different number in a leap year of a
  // lunisolar calendar.
  virtual int GetMonthNumber(int AYear, const String& AText);
  virtual int GetYearNumber(const String& AText);

  // Returns the table's own list and not a copy, so an era added through it changes the table for
  // all its users.
  TcxEras* Eras() const { return FEras; }

 protected:
  // Takes the year first and the era second, the reverse of the queries such as IsLeapYear(AEra,
  // AYear).
  int ToGregorianYear(int AYear, int AEra);
  // True (and AResult the earliest supported date) when the date does not exist.
  bool RejectInvalidDate(const TcxDateTime& ADate, TDateTime& AResult);

  TcxEras* FEras;
};

// Works on years 100 to 9999 and is also the base of the regional variants and of the calendars
// that differ from it in year numbering.
class TcxGregorianCalendarTable : public TcxCustomCalendarTable {
  DECLARE_CLASS(TcxGregorianCalendarTable, TcxCustomCalendarTable)
  TcxGregorianCalendarTable();
  ~TcxGregorianCalendarTable() override;

  TcxCalendarAlgorithmType AlgorithmType() const override { return catSolarCalendar; }
  CALID CalendarID() const override { return 1; }
  TcxEra* DefaultEra() const override { return FDefaultEra; }
  TDateTime MaxSupportedDate() const override { return cxMaxDateValue; }
  TDateTime MinSupportedDate() const override { return cxMinDateValue; }
  int MaxSupportedYear() const override { return cxMaxYear; }
  int MinSupportedYear() const override { return cxMinYear; }
  using TcxCustomCalendarTable::FromDateTime;
  TcxDateTime FromDateTime(TDateTime ADate) override;
  using TcxCustomCalendarTable::GetDaysInMonth;
  int GetDaysInMonth(int AEra, int AYear, int AMonth) override;
  using TcxCustomCalendarTable::GetDaysInYear;
  int GetDaysInYear(int AEra, int AYear) override;
  int GetFirstWeekDay() const override { return 0; }
  int GetFullWeeksInYear(int AYear) override;
  using TcxCustomCalendarTable::GetMonthsInYear;
  int GetMonthsInYear(int AEra, int AYear) override;
  using TcxCustomCalendarTable::GetWeekNumber;
  int GetWeekNumber(const TcxDateTime& ADate, TDay AStartOfWeek, TcxFirstWeekOfYear AFirstWeekOfYear) override;
  using TcxCustomCalendarTable::IsLeapDay;
  bool IsLeapDay(int AEra, int AYear, int AMonth, int ADay) override;
  using TcxCustomCalendarTable::IsLeapMonth;
  bool IsLeapMonth(int AEra, int AYear, int AMonth) override;
  using TcxCustomCalendarTable::IsLeapYear;
  bool IsLeapYear(int AEra, int AYear) override;
  using TcxCustomCalendarTable::ToDateTime;
  TDateTime ToDateTime(const TcxDateTime& ADateTime) override;

 protected:
  // TcxJapaneseCalendarTable overrides DefaultEra(), so code shared with descendants gets their
  // era from the method, while reading this field bypasses the override.
  TcxEra* FDefaultEra;
};

// Each variant inherits all date arithmetic and replaces just the id and the first weekday. No
// using declarations are needed, as neither name is overloaded. A // comment inside the macro
// would swallow the lines joined after it.
#define CX_GREGORIAN_VARIANT(Name, Id, FirstDay)                                     \
  class Name : public TcxGregorianCalendarTable {                                    \
    DECLARE_CLASS(Name, TcxGregorianCalendarTable)                                   \
    Name() = default;                                                                \
    CALID CalendarID() const override { return Id; }                                 \
    int GetFirstWeekDay() const override { return FirstDay; }                        \
  };
// The arguments are class name, calendar id and first weekday. Ids 3 to 8 belong to the tables
// declared below; an id must stay unique, because tables are looked up by it.
CX_GREGORIAN_VARIANT(TcxGregorianUSEnglishCalendarTable, 2, 0)
CX_GREGORIAN_VARIANT(TcxGregorianMiddleEastFrenchCalendarTable, 9, 1)
CX_GREGORIAN_VARIANT(TcxGregorianArabicCalendarTable, 10, 6)
CX_GREGORIAN_VARIANT(TcxGregorianTransliteratedEnglishCalendarTable, 11, 1)
CX_GREGORIAN_VARIANT(TcxGregorianTransliteratedFrenchCalendarTable, 12, 1)
#undef CX_GREGORIAN_VARIANT

// Calendars that count Gregorian years from an era's start (Japanese, Taiwan,
// Korean, Thai).
class TcxJapaneseCalendarTable : public TcxGregorianCalendarTable {
  DECLARE_CLASS(TcxJapaneseCalendarTable, TcxGregorianCalendarTable)
  TcxJapaneseCalendarTable();
  CALID CalendarID() const override { return 3; }
  TcxEra* DefaultEra() const override;
  // The Taiwan, Korean and Thai tables do not override this, so a change here moves their earliest
  // date as well.
  TDateTime MinSupportedDate() const override;
  // This is an era year and not a Gregorian one: with an offset of 1988, year 8011 is 9999, the
  // value of cxMaxYear.
  int MaxSupportedYear() const override { return 8011; }
  int MinSupportedYear() const override { return 1; }
  using TcxGregorianCalendarTable::FromDateTime;
  // This and ToDateTime below also serve the Taiwan, Korean and Thai tables, which differ in their
  // era and limits but not in the conversion.
  TcxDateTime FromDateTime(TDateTime ADate) override;
  using TcxGregorianCalendarTable::ToDateTime;
  TDateTime ToDateTime(const TcxDateTime& ADateTime) override;

 protected:
  // For descendants with a single era, which hand it over here instead of going through the public
  // constructor of the Japanese table.
  explicit TcxJapaneseCalendarTable(TcxEra* ASingleEra);
};

// Years count from 1912 as year 1, so 2024 is year 113.
class TcxTaiwanCalendarTable : public TcxJapaneseCalendarTable {
  DECLARE_CLASS(TcxTaiwanCalendarTable, TcxJapaneseCalendarTable)
  TcxTaiwanCalendarTable();
  CALID CalendarID() const override { return 4; }
  int MaxSupportedYear() const override;
  int MinSupportedYear() const override;
};

// Years run 2333 ahead of the Gregorian ones: 2024 is 4357.
class TcxKoreanCalendarTable : public TcxJapaneseCalendarTable {
  DECLARE_CLASS(TcxKoreanCalendarTable, TcxJapaneseCalendarTable)
  TcxKoreanCalendarTable();
  CALID CalendarID() const override { return 5; }
  int MaxSupportedYear() const override;
  int MinSupportedYear() const override;
};

// Years run 543 ahead, so Gregorian 9999 is 10542. Do not check a year of this calendar against
// cxMaxYear; use the table's own limits.
class TcxThaiCalendarTable : public TcxJapaneseCalendarTable {
  DECLARE_CLASS(TcxThaiCalendarTable, TcxJapaneseCalendarTable)
  TcxThaiCalendarTable();
  CALID CalendarID() const override { return 7; }
  int MaxSupportedYear() const override;
  int MinSupportedYear() const override;
};

// A purely lunar calendar whose year is about eleven days shorter than the Gregorian one. No fixed
// year offset can convert it, so it derives from the base table and not from the Gregorian one.
class TcxHijriCalendarTable : public TcxCustomCalendarTable {
  DECLARE_CLASS(TcxHijriCalendarTable, TcxCustomCalendarTable)
  TcxHijriCalendarTable();
  ~TcxHijriCalendarTable() override;

  TcxCalendarAlgorithmType AlgorithmType() const override { return catLunarCalendar; }
  CALID CalendarID() const override { return 6; }
  TcxEra* DefaultEra() const override { return FDefaultEra; }
  TDateTime MaxSupportedDate() const override;
  TDateTime MinSupportedDate() const override;
  int MaxSupportedYear() const override { return 9666; }
  int MinSupportedYear() const override { return 1; }
  using TcxCustomCalendarTable::FromDateTime;
  TcxDateTime FromDateTime(TDateTime ADate) override;
  using TcxCustomCalendarTable::GetDaysInMonth;
  int GetDaysInMonth(int AEra, int AYear, int AMonth) override;
  using TcxCustomCalendarTable::GetDaysInYear;
  int GetDaysInYear(int AEra, int AYear) override;
  int GetFirstWeekDay() const override { return 6; }
  // A constant is enough: a year has 354 or 355 days, and both hold 50 whole weeks with 4 or 5
  // days left over.
  int GetFullWeeksInYear(int) override { return 50; }
  using TcxCustomCalendarTable::GetMonthsInYear;
  int GetMonthsInYear(int, int) override { return 12; }
  using TcxCustomCalendarTable::GetWeekNumber;
  int GetWeekNumber(const TcxDateTime& ADate, TDay AStartOfWeek, TcxFirstWeekOfYear AFirstWeekOfYear) override;
  using TcxCustomCalendarTable::IsLeapDay;
  bool IsLeapDay(int AEra, int AYear, int AMonth, int ADay) override;
  using TcxCustomCalendarTable::IsLeapMonth;
  bool IsLeapMonth(int AEra, int AYear, int AMonth) override;
  using TcxCustomCalendarTable::IsLeapYear;
  bool IsLeapYear(int AEra, int AYear) override;
  using TcxCustomCalendarTable::ToDateTime;
  TDateTime ToDateTime(const TcxDateTime& ADateTime) override;
  int GetMonthNumber(int AYear, const String& AText) override;

 private:
  TcxEra* FDefaultEra;
};

// A lunisolar calendar in which leap years get a thirteenth month, so month count, year length and
// month numbers all depend on the year. It is also the one table here that overrides the reading
// of day, month and year from text.
class TcxHebrewCalendarTable : public TcxCustomCalendarTable {
  DECLARE_CLASS(TcxHebrewCalendarTable, TcxCustomCalendarTable)
  TcxHebrewCalendarTable();
  ~TcxHebrewCalendarTable() override;

  TcxCalendarAlgorithmType AlgorithmType() const override { return catLunarSolarCalendar; }
  CALID CalendarID() const override { return 8; }
  TcxEra* DefaultEra() const override { return FDefaultEra; }
  TDateTime MaxSupportedDate() const override;
  TDateTime MinSupportedDate() const override;
  int MaxSupportedYear() const override { return 5999; }
  // The limits match the range of HebrewDateOfJanuaryFirst: 1 January of a Gregorian year falls in
  // the Hebrew year 3760 higher, so 1583 gives 5343 and 2239 gives 5999.
  int MinSupportedYear() const override { return 5343; }
  using TcxCustomCalendarTable::FromDateTime;
  TcxDateTime FromDateTime(TDateTime ADate) override;
  using TcxCustomCalendarTable::GetDaysInMonth;
  int GetDaysInMonth(int AEra, int AYear, int AMonth) override;
  using TcxCustomCalendarTable::GetDaysInYear;
  int GetDaysInYear(int AEra, int AYear) override;
  int GetFirstWeekDay() const override { return 0; }
  // No constant would do here: years of 353 to 355 days hold 50 whole weeks, leap years of 383 or
  // 384 days hold 54, and one of 385 days exactly 55.
  int GetFullWeeksInYear(int AYear) override;
  using TcxCustomCalendarTable::GetMonthsInYear;
  int GetMonthsInYear(int AEra, int AYear) override;
  using TcxCustomCalendarTable::GetWeekNumber;
  int GetWeekNumber(const TcxDateTime& ADate, TDay AStartOfWeek, TcxFirstWeekOfYear AFirstWeekOfYear) override;
  using TcxCustomCalendarTable::IsLeapDay;
  bool IsLeapDay(int AEra, int AYear, int AMonth, int ADay) override;
  using TcxCustomCalendarTable::IsLeapMonth;
  bool IsLeapMonth(int AEra, int AYear, int AMonth) override;
  using TcxCustomCalendarTable::IsLeapYear;
  bool IsLeapYear(int AEra, int AYear) override;
  using TcxCustomCalendarTable::ToDateTime;
  TDateTime ToDateTime(const TcxDateTime& ADateTime) override;
  int GetDayNumber(const String& AText) override;
  // Work out the year before the month when reading a date, as the thirteenth month of a leap year
  // can shift the numbers of later months.
  int GetMonthNumber(int AYear, const String& AText) override;
  int GetYearNumber(const String& AText) override;

 private:
  TcxEra* FDefaultEra;
};

// The Hebrew year's type (1 deficient, 2 regular, 3 complete) for Hebrew
// years 5343..5999, 0 outside; ALeap tells a leap year.
int HebrewYearType(int AHebrewYear, bool* ALeap = nullptr);
// The Hebrew month and day of 1 January of a Gregorian year 1583..2239.
void HebrewDateOfJanuaryFirst(int AGregorianYear, int& AMonth, int& ADay);
// Days from (AMonth1, ADay1) to (AMonth2, ADay2) in a year of the month row.
int HebrewDayDifference(int ARow, int AMonth1, int ADay1, int AMonth2, int ADay2);
// The value of a numeral in the Hebrew single-byte letters (codes 224..255).
int HebrewNumeralValue(const String& AText);

// ---- Calendar access ---------------------------------------------------------

using TcxCalendarTableClass = TcxCustomCalendarTable* (*)();
TcxCustomCalendarTable* cxCurrentCalendarTable();
TcxCustomCalendarTable* cxCalendarTableOf(CALID AID);
TcxCustomCalendarTable* cxFindCachedCalendarTable(CALID AID);
TcxCalendarTableClass cxCalendarTableClassOf(CALID AID);
// Null: the current table.
bool cxUsesGregorianDates(TcxCustomCalendarTable* ATable = nullptr);

// ---- Date arithmetic ------------------------------------------------------------

bool cxIsLeapYear(int AYear);
// The year matters for February alone: 29 days in 2024, 28 in 2023.
int cxMonthDayCount(int AYear, int AMonth);
TDateTime cxTimePart(TDateTime ADate);
// Before 30 December 1899 the fraction still counts forward from midnight: -1.25 is day -1 at
// 06:00. Rounding down to -2 would name the wrong day, so the whole part has to be cut toward
// zero.
TDateTime cxDatePart(TDateTime ADate);
// Day 0 was a Saturday, so the weekday follows from the day number modulo 7. For 1 January 2024,
// 45292 = 7 * 6470 + 2, two days after Saturday, a Monday. For negative days the C++ remainder is
// negative and needs 7 added.
int cxDayIndexInWeek(TDateTime ADate);
// AStartOfWeek 0 = Sunday; AFirstWeekOfYear fwySystem means the locale's.
int cxWeekOfYear(int AStartOfWeek, TcxFirstWeekOfYear AFirstWeekOfYear, TDateTime ADate);
bool cxDateInSupportedRange(TDateTime ADate);

// ---- Date to text ---------------------------------------------------------------

bool cxFormatDateByLocale(String& AText, DWORD AFlags, const String& AFormat, TDateTime ADate);
// A format as the platform's date formatting is to be given it: the text, then zeros
// enough that the platform's reading stays inside the buffer.
std::vector<Char> cxSystemDateFormatBuffer(const String& AFormat);
String cxFormatGregorianDate(const String& AFormat, Char ASeparator, TDateTime ADate);
String cxDateTimeToLocaleText(TDateTime ADate);
String cxDayNumberText(TDateTime ADate);
String cxMonthNameText(TcxCustomCalendarTable* ATable, TDateTime ADate);
// Takes the table last, unlike the neighbouring functions, and needs the year because a month
// number can name different months in common and leap years.
String cxMonthNameOfYear(int AYear, int AMonth, TcxCustomCalendarTable* ATable);
String cxMonthYearText(TcxCustomCalendarTable* ATable, TDateTime ADate);
String cxYearText(TcxCustomCalendarTable* ATable, TDateTime ADate);
// ADay 1 = Monday .. 7 = Sunday.
String cxWeekDayCaption(int ADay, Byte ACharset);
void cxDefaultDateText(bool AFourDigitYear, bool AUseTevrin, String& AText, TDateTime ADate);
// The four-digit switch is the third flag here but the first in cxDefaultDateText; swapped flags
// compile without complaint.
void cxDateValueToText(bool AUseMaskFormat, bool AWithTime, bool AFourDigitYear, String& AText, TDateTime ADate);

// ---- Text to date ----------------------------------------------------------------

bool cxSmartTextToDate(const String& AText, TDateTime& ADate);
bool cxFindSmartDateKeyword(const String& AText, int& AIndex);
TDateTime cxTextToDate(const String& AText, bool AUseTevrin);
TDateTime cxTextToDate(const String& AText);
// Reports success separately from the date, which the cxTextToDate forms cannot do since the date
// is their whole result.
bool cxTextToDateChecked(const String& AText, TDateTime& ADate);
bool cxParseDateText(const String& AText, bool AUseVariantConversion, TDateTime& ADate);
// Rewrites the text in place, so pass a copy if the user's original input is still needed.
void cxNormalizeDateText(String& AText, bool AUseLocale);
TDateTime cxCalendarTextToDate(const String& AText);
// 0 month-day-year, 1 day-month-year, 2 year-month-day.
int cxDateOrderOfFormat(const String& AFormat);

void cxDateUtilsInitialize();
void cxDateUtilsFinalize();
