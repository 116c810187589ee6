#include "editors/core/cxDateUtils.h"

#include "editors/core/cxFormats.h"
#include "editors/core/cxLibraryConsts.h"
#include "foundation/cxClasses.h"
#include "foundation/cxGraphicsRoutines.h"
#include "foundation/dxCore.h"
#include "platform/core/Exceptions.h"
#include "platform/core/SystemLibraries.h"
#include "platform/core/Variants.h"

#include <oleauto.h>

#include <algorithm>
#include <cmath>
#include <numeric>

String cxSmartDateKeywords[cxSmartDateKeywordCount];
TcxSmartDateHook cxSmartDateHook = nullptr;
TcxNowProc cxDateUtilsNowProc = nullptr;
TcxDayNameKind cxDayNameKind = dnkShortest;
bool cxDayNameOneCharacter = true;

namespace {

std::vector<TcxCustomCalendarTable*>* cxDateUtilsTables = nullptr;

// Tables made while the module is down: a control freed after the shutdown
// may still show a date. They wait here, one per calendar like the module's
// own, for the next start-up to take them over; a list the shutdown freed
// never sees them. Without another start-up they last until the process
// ends: freeing them from a static destructor would run their class's code
// after the modules it needs are gone, in an order no one chose.
std::vector<TcxCustomCalendarTable*>& cxDateUtilsTableList() {
  static auto* lateTables = new std::vector<TcxCustomCalendarTable*>();
  return cxDateUtilsTables ? *cxDateUtilsTables : *lateTables;
}

String cxDateUtilsLocaleString(LCTYPE AType, const String& ADefault = String()) {
  return dxReadLocaleString(GetThreadLocale(), AType, ADefault);
}

bool cxDateUtilsUseTevrin() { return cxFormatControllerInstance()->UseTevrinDateTimeFormats(); }

bool cxDateUtilsTevrinGregorian(TcxCustomCalendarTable* ATable) {
  return cxDateUtilsUseTevrin() && cxUsesGregorianDates(ATable);
}

String cxDateUtilsPad(int AValue, int AWidth) {
  String result = IntToStr(AValue);
  if (static_cast<int>(result.size()) < AWidth) result.insert(0, static_cast<std::size_t>(AWidth) - result.size(), L'0');
  return result;
}

// Before 30 December 1899 a later time of a day is a more negative number:
// whether a date-time lies before the first supported day is its whole day's
// to say, or noon of 1 January 100 would count as before it.
bool cxDateUtilsInRange(TDateTime ADate) { return std::trunc(ADate) >= cxMinDateValue && ADate <= cxMaxDateValue; }

// The text with a morning or afternoon word that stands before a time moved
// behind it ("2024 2 14 PM 3:30:00" -> "2024 2 14 3:30:00 PM"); the text as it
// was when it has no such word.
String cxDateUtilsTimeMarkerLast(const String& AText) {
  const String markers[] = {Trim(cxLocaleAMText()), Trim(cxLocalePMText()), L"AM", L"PM"};
  const Char timeSeparator = cxLocaleTimeSeparator();
  auto isTime = [&](const String& AWord) {
    return !AWord.empty() && AWord[0] >= L'0' && AWord[0] <= L'9' && timeSeparator != 0 &&
           AWord.find(timeSeparator) != String::npos;
  };
  auto isMarker = [&](const String& AWord) {
    return std::any_of(std::begin(markers), std::end(markers),
                       [&](const String& AMarker) { return !AMarker.empty() && AnsiSameText(AMarker, AWord); });
  };
  std::vector<String> words;
  for (std::size_t i = 0; i < AText.size();) {
    while (i < AText.size() && AText[i] <= L' ') ++i;
    const std::size_t start = i;
    while (i < AText.size() && AText[i] > L' ') ++i;
    if (i == start) continue;
    const String word = AText.substr(start, i - start);
    // Some locales write the word right against the time ("PM3:30:00"): two words.
    bool split = false;
    for (const String& marker : markers)
      if (!split && !marker.empty() && word.size() > marker.size() && isMarker(word.substr(0, marker.size())) &&
          isTime(word.substr(marker.size()))) {
        words.push_back(word.substr(0, marker.size()));
        words.push_back(word.substr(marker.size()));
        split = true;
      }
    if (!split) words.push_back(word);
  }
  bool moved = false;
  for (std::size_t i = 0; i + 1 < words.size(); ++i) {
    if (isTime(words[i + 1]) && isMarker(words[i])) {
      std::swap(words[i], words[i + 1]);
      moved = true;
      ++i;
    }
  }
  if (!moved) return AText;
  String result;
  for (const String& word : words) result += (result.empty() ? L"" : L" ") + word;
  return result;
}

// The system's variant conversion of a text to a date (what a string held in
// a variant converts to); EConvertError when the text is no date.
TDateTime cxDateUtilsVariantTextToDate(const String& AText) {
  // Bound here rather than imported: OLE automation loads when a text is first
  // converted, not with the program.
  static const auto varDateFromStr =
      SystemLibraryFunction<decltype(&VarDateFromStr)>(L"oleaut32.dll", "VarDateFromStr");
  auto convert = [](const String& AValue, DATE& AResult) {
    return varDateFromStr &&
           SUCCEEDED(varDateFromStr(const_cast<LPOLESTR>(AValue.c_str()), GetThreadLocale(), 0, &AResult));
  };
  DATE result = 0;
  if (convert(AText, result)) return result;
  // Locales that write the morning or afternoon word before the time (the
  // system's own time format of such a locale does) give texts that the
  // system's conversion reads only with the word after the time.
  const String reordered = cxDateUtilsTimeMarkerLast(AText);
  if (reordered != AText && convert(reordered, result)) return result;
  return VarToDateTime(Variant(AText));
}

}  // namespace

void cxCalendarTablesAdd(TcxCustomCalendarTable* ATable) { cxDateUtilsTableList().push_back(ATable); }

void cxCalendarTablesRemove(TcxCustomCalendarTable* ATable) { std::erase(cxDateUtilsTableList(), ATable); }

TDateTime cxDateUtilsNow() { return cxDateUtilsNowProc ? cxDateUtilsNowProc() : Now(); }

void cxLoadSmartDateKeywords() {
  static const TResStringRec* const records[cxSmartDateKeywordCount] = {
      &cxSDateToday,  &cxSDateYesterday, &cxSDateTomorrow, &cxSDateSunday, &cxSDateMonday,
      &cxSDateTuesday, &cxSDateWednesday, &cxSDateThursday, &cxSDateFriday, &cxSDateSaturday,
      &cxSDateFirst,  &cxSDateSecond,    &cxSDateThird,    &cxSDateFourth, &cxSDateFifth,
      &cxSDateSixth,  &cxSDateSeventh,   &cxSDateBOM,      &cxSDateEOM,    &cxSDateNow};
  for (int i = 0; i < cxSmartDateKeywordCount; ++i) cxSmartDateKeywords[i] = cxLookUpResourceString(records[i]);
}

// ---- Locale readers -------------------------------------------------------------

String cxLocaleShortDateFormat() { return cxDateUtilsLocaleString(LOCALE_SSHORTDATE); }
String cxLocaleLongDateFormat() { return cxDateUtilsLocaleString(LOCALE_SLONGDATE); }
String cxLocaleLongTimeFormat() { return cxDateUtilsLocaleString(LOCALE_STIMEFORMAT); }
String cxLocaleAMText() { return cxDateUtilsLocaleString(LOCALE_S1159); }
String cxLocalePMText() { return cxDateUtilsLocaleString(LOCALE_S2359); }

Char cxLocaleTimeSeparator() {
  const String s = cxDateUtilsLocaleString(LOCALE_STIME);
  return s.empty() ? Char(0) : s[0];
}

Char cxLocaleDateSeparator() {
  const String s = cxDateUtilsLocaleString(LOCALE_SDATE);
  return s.empty() ? Char(0) : s[0];
}

int cxLocaleFirstWeekOfYear() { return StrToIntDef(cxDateUtilsLocaleString(LOCALE_IFIRSTWEEKOFYEAR, L"0"), 0) + 1; }

int cxThreadCalendarType() { return StrToIntDef(cxDateUtilsLocaleString(LOCALE_ICALENDARTYPE, L"1"), 1); }

TFormatSettings cxReadLocaleFormatSettings() {
  TFormatSettings result = TFormatSettings::Create(GetThreadLocale());
  result.ShortDateFormat = cxLocaleShortDateFormat();
  result.LongDateFormat = cxLocaleLongDateFormat();
  result.LongTimeFormat = cxLocaleLongTimeFormat();
  result.TimeAMString = cxLocaleAMText();
  result.TimePMString = cxLocalePMText();
  result.TimeSeparator = cxLocaleTimeSeparator();
  result.DateSeparator = cxLocaleDateSeparator();
  result.TwoDigitYearCenturyWindow = FormatSettings().TwoDigitYearCenturyWindow;
  return result;
}

int cxReadCalendarInfo(LCID ALocale, CALID ACalendar, CALTYPE AType, Char* AData, int ADataSize, DWORD* AValue) {
  using TGetCalendarInfoW = int(WINAPI*)(LCID, CALID, CALTYPE, LPWSTR, int, LPDWORD);
  static const auto proc = reinterpret_cast<TGetCalendarInfoW>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetCalendarInfoW")));
  return proc ? proc(ALocale, ACalendar, AType, AData, ADataSize, AValue) : 0;
}

// ---- Calendar access ---------------------------------------------------------------

TcxCustomCalendarTable* cxCurrentCalendarTable() { return cxCalendarTableOf(static_cast<CALID>(cxThreadCalendarType())); }

TcxCustomCalendarTable* cxFindCachedCalendarTable(CALID AID) {
  for (TcxCustomCalendarTable* table : cxDateUtilsTableList())
    if (table->CalendarID() == AID) return table;
  return nullptr;
}

TcxCalendarTableClass cxCalendarTableClassOf(CALID AID) {
  switch (AID) {
    case 2: return [] { return static_cast<TcxCustomCalendarTable*>(Make<TcxGregorianUSEnglishCalendarTable>()); };
    case 3: return [] { return static_cast<TcxCustomCalendarTable*>(Make<TcxJapaneseCalendarTable>()); };
    case 4: return [] { return static_cast<TcxCustomCalendarTable*>(Make<TcxTaiwanCalendarTable>()); };
    case 5: return [] { return static_cast<TcxCustomCalendarTable*>(Make<TcxKoreanCalendarTable>()); };
    case 6: return [] { return static_cast<TcxCustomCalendarTable*>(Make<TcxHijriCalendarTable>()); };
    case 7: return [] { return static_cast<TcxCustomCalendarTable*>(Make<TcxThaiCalendarTable>()); };
    case 8: return [] { return static_cast<TcxCustomCalendarTable*>(Make<TcxHebrewCalendarTable>()); };
    case 9: return [] { return static_cast<TcxCustomCalendarTable*>(Make<TcxGregorianMiddleEastFrenchCalendarTable>()); };
    case 10: return [] { return static_cast<TcxCustomCalendarTable*>(Make<TcxGregorianArabicCalendarTable>()); };
    case 11:
      return [] { return static_cast<TcxCustomCalendarTable*>(Make<TcxGregorianTransliteratedEnglishCalendarTable>()); };
    case 12:
      return [] { return static_cast<TcxCustomCalendarTable*>(Make<TcxGregorianTransliteratedFrenchCalendarTable>()); };
    default: return [] { return static_cast<TcxCustomCalendarTable*>(Make<TcxGregorianCalendarTable>()); };
  }
}

TcxCustomCalendarTable* cxCalendarTableOf(CALID AID) {
  // A calendar without a table of its own shares the localized Gregorian one,
  // which the list knows by id 1: searching by the asked id would never find
  // it and would add a new table on every request.
  const CALID id = AID >= 2 && AID <= 12 ? AID : 1;
  if (TcxCustomCalendarTable* table = cxFindCachedCalendarTable(id)) return table;
  return cxCalendarTableClassOf(id)();
}

bool cxUsesGregorianDates(TcxCustomCalendarTable* ATable) {
  const CALID id = ATable ? ATable->CalendarID() : static_cast<CALID>(cxThreadCalendarType());
  return id == 1 || id == 2 || (id >= 9 && id <= 12);
}

// ---- Date arithmetic -------------------------------------------------------------

bool cxIsLeapYear(int AYear) { return (AYear % 4 == 0 && AYear % 100 != 0) || AYear % 400 == 0; }

int cxMonthDayCount(int AYear, int AMonth) {
  if (AMonth < 1 || AMonth > 12) return 0;
  return MonthDays[cxIsLeapYear(AYear) ? 1 : 0][AMonth - 1];
}

TDateTime cxTimePart(TDateTime ADate) { return DateTimeToTimeStamp(ADate).Time / static_cast<double>(MSecsPerDay); }

TDateTime cxDatePart(TDateTime ADate) { return DateTimeToTimeStamp(ADate).Date - DateDelta; }

int cxDayIndexInWeek(TDateTime ADate) {
  int result = DayOfWeek(ADate) - 1 - cxFormatControllerInstance()->StartOfWeek();
  if (result < 0) result += 7;
  return result;
}

namespace {

// Week numbers work on day numbers (1 January of year 1, a Monday, is day 1).
// The first days of year 1 share their week with the last days of year 0 (a
// leap year), and those with year -1; the platform encodes none of these, so
// their new year days are counted back from year 1. Year 10000 begins the day
// after the last one the platform encodes.
int cxDateUtilsNewYearDay(int AYear) {
  if (AYear < 1) return 1 - 366 - (AYear < 0 ? 365 : 0);
  if (AYear > 9999) return DateTimeToTimeStamp(EncodeDate(9999, 12, 31)).Date + 1;
  return DateTimeToTimeStamp(EncodeDate(AYear, 1, 1)).Date;
}

int cxDateUtilsStartOfWeekOne(int AYear, int AStartOfWeek, int AKind) {
  const int anchor = cxDateUtilsNewYearDay(AYear) + (AKind == 2 ? 6 : AKind == 3 ? 3 : 0);
  const int weekDay = (anchor % 7 + 7) % 7;   // 0 = Sunday
  int shift = weekDay - AStartOfWeek;
  if (shift < 0) shift += 7;
  return anchor - shift;
}

}  // namespace

int cxWeekOfYear(int AStartOfWeek, TcxFirstWeekOfYear AFirstWeekOfYear, TDateTime ADate) {
  const int kind = AFirstWeekOfYear == fwySystem ? cxLocaleFirstWeekOfYear() : static_cast<int>(AFirstWeekOfYear);
  // A day before year 0 or after 9999 counts as the nearest day there is:
  // nothing shows weeks that far out.
  const int firstDay = cxDateUtilsNewYearDay(0);
  const int lastDay = cxDateUtilsNewYearDay(10000) - 1;
  int day = firstDay;
  if (ADate >= cxMaxDateValue) {
    day = lastDay;
  } else if (ADate > static_cast<TDateTime>(firstDay - DateDelta - 1)) {
    // The whole day as the platform reads it: before 30 December 1899 the
    // fraction is the time of a later day, not of the day below.
    day = std::max(DateTimeToTimeStamp(ADate).Date, firstDay);
  }
  int year = 0, month = 0;
  if (day >= 1) {
    Word y = 0, m = 0, d = 0;
    DecodeDate(TimeStampToDateTime(TTimeStamp{0, day}), y, m, d);
    year = y;
    month = m;
  } else {
    month = day >= firstDay + 335 ? 12 : day < firstDay + 31 ? 1 : 6;   // December, January or neither
  }
  if (month == 12 && day >= cxDateUtilsStartOfWeekOne(year + 1, AStartOfWeek, kind)) return 1;
  int start = cxDateUtilsStartOfWeekOne(year, AStartOfWeek, kind);
  if (month == 1 && day < start) start = cxDateUtilsStartOfWeekOne(year - 1, AStartOfWeek, kind);
  return (day - start) / 7 + 1;
}

bool cxDateInSupportedRange(TDateTime ADate) { return ADate == NullDate || cxDateUtilsInRange(ADate); }

// ---- Date to text ---------------------------------------------------------------

namespace {

// The format with its day, month and year numbers written out as quoted text
// in the locale's own calendar. The system formats a Gregorian date, and not
// every system counts the years (or the months and days) of the locale's
// calendar for it: a Buddhist-calendar text would come out with the
// Gregorian year and read back as a date 543 years earlier. Names (of days,
// months and eras) stay the system's.
String cxDateUtilsCalendarNumbersFormat(const String& AFormat, TDateTime ADate) {
  TcxDateTime date;
  try {
    TcxCustomCalendarTable* table = cxCurrentCalendarTable();
    TDateTime day = cxDatePart(ADate);
    if (day < table->MinSupportedDate() || day > table->MaxSupportedDate()) return AFormat;
    date = table->FromDateTime(day);
  } catch (const Exception&) {
    return AFormat;
  }
  auto quoted = [](const String& ANumber) { return L"'" + ANumber + L"'"; };
  String result;
  std::size_t i = 0;
  while (i < AFormat.size()) {
    const Char c = AFormat[i];
    if (c == L'\'') {
      // A quoted part (with '' for a quote) goes over as it is.
      std::size_t close = i + 1;
      while (close < AFormat.size() && AFormat[close] != L'\'') ++close;
      result += AFormat.substr(i, std::min(close + 1, AFormat.size()) - i);
      i = close + 1;
      continue;
    }
    if (c != L'd' && c != L'M' && c != L'y') {
      result += c;
      ++i;
      continue;
    }
    std::size_t run = 0;
    while (i + run < AFormat.size() && AFormat[i + run] == c) ++run;
    if (c == L'd' && run <= 2)
      result += quoted(cxDateUtilsPad(static_cast<int>(date.Day), static_cast<int>(run)));
    else if (c == L'M' && run <= 2)
      result += quoted(cxDateUtilsPad(static_cast<int>(date.Month), static_cast<int>(run)));
    else if (c == L'y' && run <= 2)
      result += quoted(cxDateUtilsPad(static_cast<int>(date.Year % 100), static_cast<int>(run)));
    else if (c == L'y')
      result += quoted(IntToStr(static_cast<int>(date.Year)));
    else
      result += AFormat.substr(i, run);
    i += run;
  }
  return result;
}

// The date's text in the format, written here in the calendar's own numbers,
// for a day the system's formatting refuses (it takes no year before 1601,
// while a Buddhist calendar reaches back to year 1): a month name becomes the
// month's number, and day and era names are left out. '' for a day outside
// the calendar's supported dates.
String cxDateUtilsCalendarDateText(const String& AFormat, TDateTime ADate) {
  TcxDateTime date;
  try {
    TcxCustomCalendarTable* table = cxCurrentCalendarTable();
    const TDateTime day = cxDatePart(ADate);
    if (day < table->MinSupportedDate() || day > table->MaxSupportedDate()) return String();
    date = table->FromDateTime(day);
  } catch (const Exception&) {
    return String();
  }
  String result;
  std::size_t i = 0;
  while (i < AFormat.size()) {
    const Char c = AFormat[i];
    if (c == L'\'' || c == L'"') {
      const std::size_t close = AFormat.find(c, i + 1);
      const std::size_t end = close == String::npos ? AFormat.size() : close;
      result += AFormat.substr(i + 1, end - i - 1);
      i = end + 1;
      continue;
    }
    std::size_t run = 1;
    while (i + run < AFormat.size() && AFormat[i + run] == c) ++run;
    const int width = static_cast<int>(std::min<std::size_t>(run, 2));
    if (c == L'd') {
      if (run <= 2) result += cxDateUtilsPad(static_cast<int>(date.Day), width);
    } else if (c == L'M') {
      result += cxDateUtilsPad(static_cast<int>(date.Month), width);
    } else if (c == L'y') {
      result += run <= 2 ? cxDateUtilsPad(static_cast<int>(date.Year % 100), width) : IntToStr(static_cast<int>(date.Year));
    } else if (c != L'g') {
      result += AFormat.substr(i, run);
    }
    i += run;
  }
  return Trim(result);
}

}  // namespace

// Wine's date formatting (8.0) chooses between a month's two name forms by looking for a
// day after a month-name pattern ("MMM", "MMMM"), but walks the rest of the format in
// steps of that pattern's length, not of the patterns it passes: unless a step lands on
// the terminator it reads on past it, through whatever memory follows, until it meets a
// zero or a page it may not read ("MMMM yyyy", the month-and-year of most locales, is
// such a format). No step is longer than the format, so as many zeros again after the
// format end every such walk inside it.
std::vector<Char> cxSystemDateFormatBuffer(const String& AFormat) {
  std::vector<Char> result(AFormat.begin(), AFormat.end());
  result.resize(2 * AFormat.size() + 1, Char(0));
  return result;
}

bool cxFormatDateByLocale(String& AText, DWORD AFlags, const String& AFormat, TDateTime ADate) {
  if (cxUsesGregorianDates() && cxDateUtilsUseTevrin()) {
    AText = cxFormatGregorianDate(AFormat.empty() ? FormatSettings().LongDateFormat : AFormat, Char(0), ADate);
    return true;
  }
  AText.clear();
  SYSTEMTIME st{};
  Word y = 0, m = 0, d = 0;
  try {
    DecodeDate(ADate, y, m, d);
  } catch (const EMathError&) {
    return false;   // no day at all: nothing the system can format
  }
  if (y == 0) return false;
  st.wYear = y;
  st.wMonth = m;
  st.wDay = d;
  String format = AFormat;
  if (!cxUsesGregorianDates()) {
    if (format.empty()) {
      format = (AFlags & DATE_LONGDATE) ? cxLocaleLongDateFormat() : cxLocaleShortDateFormat();
      AFlags &= ~static_cast<DWORD>(DATE_LONGDATE | DATE_SHORTDATE);
    }
    format = cxDateUtilsCalendarNumbersFormat(format, ADate);
  }
  Char buffer[256];
  const std::vector<Char> pattern = cxSystemDateFormatBuffer(format);
  const int length = GetDateFormatW(GetThreadLocale(), AFlags, &st, format.empty() ? nullptr : pattern.data(), buffer, 256);
  if (length <= 0) return false;
  AText.assign(buffer, static_cast<std::size_t>(length - 1));
  return true;
}

String cxFormatGregorianDate(const String& AFormat, Char ASeparator, TDateTime ADate) {
  Word year = 0, month = 0, day = 0, weekDay = 0;
  // A date before 1 January of year 1 has no month or day name to show.
  DecodeDateFully(ADate, year, month, day, weekDay);
  if (year == 0 || month < 1 || month > 12 || weekDay < 1 || weekDay > 7) return String();
  const TFormatSettings& settings = FormatSettings();
  auto isPiece = [](Char c) {
    const Char u = static_cast<Char>(std::towupper(c));
    return u == L'D' || u == L'M' || u == L'Y';
  };
  String result;
  String pending;
  auto append = [&](const String& APiece) {
    if (!result.empty()) result += ASeparator != 0 ? String(1, ASeparator) : pending;
    result += APiece;
    pending.clear();
  };
  std::size_t i = 0;
  while (i < AFormat.size() && !isPiece(AFormat[i])) ++i;
  while (i < AFormat.size()) {
    const Char c = AFormat[i];
    const Char u = static_cast<Char>(std::towupper(c));
    if (c == L'"' || c == L'\'') {
      const std::size_t close = AFormat.find(c, i + 1);
      const std::size_t end = close == String::npos ? AFormat.size() : close;
      pending += AFormat.substr(i + 1, end - i - 1);
      i = close == String::npos ? end : end + 1;
      continue;
    }
    if (u == L'D' || u == L'M' || u == L'Y') {
      std::size_t run = 0;
      while (i + run < AFormat.size() && std::towupper(AFormat[i + run]) == u) ++run;
      i += run;
      if (u == L'D') {
        if (run == 2) append(cxDateUtilsPad(day, 2));
        else if (run == 3) append(settings.ShortDayNames[weekDay - 1]);
        else if (run == 4) append(settings.LongDayNames[weekDay - 1]);
        else append(IntToStr(day));
      } else if (u == L'M') {
        append(run == 4 ? settings.LongMonthNames[month - 1] : cxDateUtilsPad(month, 2));
      } else {
        append(run == 4 ? cxDateUtilsPad(year % 10000, 4) : cxDateUtilsPad(year % 100, 2));
      }
      continue;
    }
    if (u == L'E') {
      ++i;
      while (i < AFormat.size() && !isPiece(AFormat[i])) ++i;
      continue;
    }
    pending += c;
    ++i;
  }
  return result;
}

String cxDateTimeToLocaleText(TDateTime ADate) {
  String result;
  // A date shown as no text would be read back as no date when the editor
  // takes its text again.
  if (!cxFormatDateByLocale(result, 0, cxLocaleShortDateFormat(), ADate))
    result = cxDateUtilsCalendarDateText(cxLocaleShortDateFormat(), ADate);
  if (result.empty()) return result;
  if (cxTimePart(ADate) > 0) result += L" " + FormatDateTime(FormatSettings().LongTimeFormat, ADate);
  return result;
}

String cxDayNumberText(TDateTime ADate) {
  String result;
  if (cxFormatDateByLocale(result, 0, L"d", ADate)) return result;
  // The platform's formatting of the day alone, without touching the
  // process-wide short date format that other code reads meanwhile.
  TFormatSettings settings = FormatSettings();
  settings.ShortDateFormat = L"d";
  return DateToStr(ADate, settings);
}

String cxMonthNameText(TcxCustomCalendarTable* ATable, TDateTime ADate) {
  if (!ATable) ATable = cxCurrentCalendarTable();
  if (cxDateUtilsTevrinGregorian(ATable)) {
    Word y = 0, m = 0, d = 0;
    DecodeDate(ADate, y, m, d);
    return m >= 1 ? FormatSettings().LongMonthNames[m - 1] : String();
  }
  TcxDateTime date = ATable->FromDateTime(ADate);
  date.Day = 1;
  String result;
  if (cxFormatDateByLocale(result, 0, L"MMMM", ATable->ToDateTime(date))) return result;
  return date.Month >= 1 && date.Month <= 12 ? FormatSettings().LongMonthNames[date.Month - 1] : String();
}

String cxMonthNameOfYear(int AYear, int AMonth, TcxCustomCalendarTable* ATable) {
  if (!ATable) ATable = cxCurrentCalendarTable();
  if (cxDateUtilsTevrinGregorian(ATable))
    return AMonth >= 1 && AMonth <= 12 ? FormatSettings().LongMonthNames[AMonth - 1] : String();
  if (!ATable->IsValidMonth(AYear, AMonth)) return String();
  return cxMonthNameText(ATable, ATable->ToDateTime(AYear, AMonth, 1));
}

String cxYearText(TcxCustomCalendarTable* ATable, TDateTime ADate) {
  if (!ATable) ATable = cxCurrentCalendarTable();
  String result;
  if (cxFormatDateByLocale(result, 0, L"yyyy", ADate)) return result;
  return IntToStr(ATable->GetYear(ADate));
}

String cxMonthYearText(TcxCustomCalendarTable* ATable, TDateTime ADate) {
  if (!ATable) ATable = cxCurrentCalendarTable();
  if (cxDateUtilsTevrinGregorian(ATable)) return cxFormatGregorianDate(L"MMMM yyyy", L' ', ADate);
  Char buffer[256] = {};
  String format;
  if (cxReadCalendarInfo(GetThreadLocale(), ATable->CalendarID(), CAL_SYEARMONTH, buffer, 256, nullptr) > 0)
    format = buffer;
  if (format.empty()) format = L"MMMM yyyy";
  TcxDateTime date = ATable->FromDateTime(ADate);
  date.Day = 1;
  String result;
  if (cxFormatDateByLocale(result, 0, format, ATable->ToDateTime(date))) return result;
  return cxMonthNameOfYear(static_cast<int>(date.Year), static_cast<int>(date.Month), ATable) + L" " +
         cxYearText(ATable, ADate);
}

String cxWeekDayCaption(int ADay, Byte ACharset) {
  if (ADay < 1 || ADay > 7) return String();
  String result;
  if (cxUsesGregorianDates() && cxDateUtilsUseTevrin()) {
    result = FormatSettings().ShortDayNames[ADay % 7];
  } else {
    const LCTYPE base = cxDayNameKind == dnkShortest ? LOCALE_SSHORTESTDAYNAME1 : LOCALE_SABBREVDAYNAME1;
    result = cxDateUtilsLocaleString(base + static_cast<LCTYPE>(ADay - 1));
  }
  if (cxDayNameOneCharacter && !result.empty())
    result = cxTextNeedsMirroredHighlight(ACharset, result) ? result.substr(result.size() - 1) : result.substr(0, 1);
  return result;
}

namespace {

// Whether a value is a day some calendar holds: not a number, or a value
// beyond what the platform decodes, is shown as no date at all.
bool IsCalendarDay(TDateTime ADate) {
  Word y = 0, m = 0, d = 0, h = 0, n = 0, s = 0, ms = 0;
  try {
    DecodeDateTime(ADate, y, m, d, h, n, s, ms);
  } catch (const EMathError&) {
    return false;
  }
  return true;
}

}  // namespace

void cxDefaultDateText(bool AFourDigitYear, bool AUseTevrin, String& AText, TDateTime ADate) {
  AText.clear();
  if (ADate == NullDate) return;
  // A value no calendar day holds (not a number, or beyond what the platform
  // decodes) is no date the system can format: it takes the variant fallback
  // below, which gives '' for it, rather than failing the editor's display.
  bool decodable = true;
  bool withTime = false;
  try {
    withTime = cxTimePart(ADate) > 0;
  } catch (const EMathError&) {
    decodable = false;
  }
  String format = AUseTevrin ? FormatSettings().ShortDateFormat : cxLocaleShortDateFormat();
  if (AUseTevrin && withTime) format += L" " + FormatSettings().LongTimeFormat;
  if (AFourDigitYear) {
    const String lower = LowerCase(format);
    const std::size_t yy = lower.find(L"yy");
    if (lower.find(L"yyy") == String::npos && yy != String::npos) format.replace(yy, 2, L"yyyy");
  }
  if (AUseTevrin) {
    if (decodable && IsCalendarDay(ADate)) AText = FormatDateTime(format, ADate);
    return;
  }
  Word y = 0, m = 0, d = 0, h = 0, n = 0, s = 0, ms = 0;
  if (decodable) {
    try {
      DecodeDateTime(ADate, y, m, d, h, n, s, ms);
    } catch (const EMathError&) {
      y = 0;
    }
  }
  SYSTEMTIME st{};
  st.wYear = y;
  st.wMonth = m;
  st.wDay = d;
  st.wHour = h;
  st.wMinute = n;
  st.wSecond = s;
  Char buffer[100];
  const std::vector<Char> pattern = cxSystemDateFormatBuffer(format);
  const int length = y == 0 ? 0 : GetDateFormatW(GetThreadLocale(), 0, &st, pattern.data(), buffer, 100);
  if (length <= 0) {
    try {
      AText = VarFromDateTime(ADate).AsString();
    } catch (const Exception&) {
      AText.clear();
    }
    return;
  }
  AText.assign(buffer, static_cast<std::size_t>(length - 1));
  if (withTime) {
    Char time[100];
    const int timeLength = GetTimeFormatW(GetThreadLocale(), 0, &st, nullptr, time, 100);
    if (timeLength > 0) AText += L" " + String(time, static_cast<std::size_t>(timeLength - 1));
  }
}

void cxDateValueToText(bool AUseMaskFormat, bool AWithTime, bool AFourDigitYear, String& AText, TDateTime ADate) {
  AText.clear();
  if (ADate == NullDate) return;
  if (!IsCalendarDay(ADate)) return;
  TcxFormatController* controller = cxFormatControllerInstance();
  if (!cxUsesGregorianDates()) {
    AText = cxDateTimeToLocaleText(ADate);
  } else if (!AUseMaskFormat) {
    cxDefaultDateText(AFourDigitYear, controller->UseTevrinDateTimeFormats(), AText, ADate);
  } else if (AWithTime) {
    AText = FormatDateTime(controller->MaskedDateTimeEditFormat(), ADate);
  } else {
    AText = FormatDateTime(controller->MaskedDateEditFormat(), cxDatePart(ADate));
  }
}

// ---- Text to date ----------------------------------------------------------------

bool cxFindSmartDateKeyword(const String& AText, int& AIndex) {
  std::vector<int> order(cxSmartDateKeywordCount);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [](int a, int b) {
    const String& ka = cxSmartDateKeywords[a];
    const String& kb = cxSmartDateKeywords[b];
    if (ka.size() != kb.size()) return ka.size() > kb.size();
    return AnsiCompareText(ka, kb) > 0;
  });
  for (int index : order) {
    const String& keyword = cxSmartDateKeywords[index];
    // A word translated to nothing must not turn every text into its date.
    if (keyword.empty()) continue;
    if (AText.size() >= keyword.size() && AnsiSameText(std::wstring_view(AText).substr(0, keyword.size()), keyword)) {
      AIndex = index;
      return true;
    }
  }
  return false;
}

bool cxSmartTextToDate(const String& AText, TDateTime& ADate) {
  cxLoadSmartDateKeywords();
  const String text = Trim(AText);
  int index = -1;
  if (!cxFindSmartDateKeyword(text, index)) return cxSmartDateHook ? cxSmartDateHook(AText, ADate) : false;
  const TDateTime now = cxDateUtilsNow();
  const TDateTime today = std::floor(now);
  Word year = 0, month = 0, day = 0;
  DecodeDate(today, year, month, day);
  TDateTime result = today;
  switch (index) {
    case 0: result = today; break;
    case 1: result = today - 1; break;
    case 2: result = today + 1; break;
    case 17: result = EncodeDate(year, month, 1); break;
    case 18: result = EncodeDate(year, month, DaysInAMonth(year, month)); break;
    case 19: result = now; break;
    default:
      if (index <= 9) {
        const int n = (index - 2) - DayOfWeek(today);
        result = n >= 0 ? today + n : today + 7 + n;
      } else {
        result = today - (cxDayIndexInWeek(today) - (index - 10));
      }
      break;
  }
  // The offset follows the keyword in the trimmed text, so leading blanks do
  // not shift where it is read.
  const String offset = Trim(std::wstring_view(text).substr(cxSmartDateKeywords[index].size()));
  if (offset.size() >= 2 && (offset[0] == L'+' || offset[0] == L'-')) {
    int days = 0;
    if (TryStrToInt(Trim(std::wstring_view(offset).substr(1)), days)) result += offset[0] == L'+' ? days : -days;
  }
  // A word with an offset that leaves the supported dates gives no date.
  ADate = cxDateUtilsInRange(result) ? result : NullDate;
  return true;
}

void cxNormalizeDateText(String& AText, bool AUseLocale) {
  const TFormatSettings& settings = FormatSettings();
  const String separators[4] = {
      AnsiUpperCase(Trim(String(1, AUseLocale ? cxLocaleDateSeparator() : settings.DateSeparator))),
      AnsiUpperCase(Trim(String(1, AUseLocale ? cxLocaleTimeSeparator() : settings.TimeSeparator))),
      AnsiUpperCase(Trim(AUseLocale ? cxLocaleAMText() : settings.TimeAMString)),
      AnsiUpperCase(Trim(AUseLocale ? cxLocalePMText() : settings.TimePMString))};
  TcxFormatController* controller = cxFormatControllerInstance();
  for (const TcxDateTimeFormatInfo* info : {&controller->DateFormatInfo(), &controller->TimeFormatInfo()})
    for (const TcxDateTimeFormatItem& item : info->Items) {
      if (item.Kind != dtikString) continue;
      const String literal = AnsiUpperCase(Trim(item.Data));
      if (literal.empty() || std::find(std::begin(separators), std::end(separators), literal) != std::end(separators))
        continue;
      AText = StringReplace(AText, literal, String(literal.size(), L' '), TReplaceFlags{rfReplaceAll, rfIgnoreCase});
    }
  const String trimmed = Trim(AText);
  AText.clear();
  for (std::size_t i = 0; i < trimmed.size(); ++i)
    if (!(trimmed[i] <= L' ' && i > 0 && trimmed[i - 1] <= L' ')) AText += trimmed[i];
  if (AUseLocale && cxLocaleDateSeparator() != 0) std::replace(AText.begin(), AText.end(), cxLocaleDateSeparator(), L' ');
}

namespace {

bool cxDateUtilsAcceptable(TDateTime ADate) {
  if (!(ADate > -2147483648.0 && ADate < 2147483647.0) || std::trunc(ADate) == 0) return false;
  Word y = 0, m = 0, d = 0;
  DecodeDate(ADate, y, m, d);
  return y != 0 && y <= 9999;
}

// A trimmed, non-empty text read as a Gregorian date: smart words first,
// then the platform's conversions. Never raises.
TDateTime cxDateUtilsGregorianTextToDate(String AText, bool AUseTevrin) {
  try {
    TDateTime result = NullDate;
    if (cxSmartTextToDate(AText, result)) return result;
    cxNormalizeDateText(AText, !AUseTevrin);
    result = AUseTevrin ? StrToDateTime(AText) : cxDateUtilsVariantTextToDate(AText);
    return cxDateUtilsAcceptable(result) ? result : NullDate;
  } catch (...) {
    return NullDate;
  }
}

}  // namespace

TDateTime cxTextToDate(const String& AText, bool AUseTevrin) {
  String text = Trim(AText);
  if (text.empty()) return NullDate;
  try {
    if (!cxUsesGregorianDates()) return cxCalendarTextToDate(text);
    return cxDateUtilsGregorianTextToDate(text, AUseTevrin);
  } catch (...) {
    return NullDate;
  }
}

TDateTime cxTextToDate(const String& AText) { return cxTextToDate(AText, cxDateUtilsUseTevrin()); }

bool cxTextToDateChecked(const String& AText, TDateTime& ADate) {
  ADate = cxTextToDate(AText);
  return ADate != NullDate;
}

bool cxParseDateText(const String& AText, bool AUseVariantConversion, TDateTime& ADate) {
  try {
    if (cxUsesGregorianDates()) {
      String text = AText;
      cxNormalizeDateText(text, AUseVariantConversion);
      ADate = AUseVariantConversion ? cxDateUtilsVariantTextToDate(text) : StrToDateTime(text);
    } else {
      // The calendar's reading gives the null date for a text that is no
      // date: that is a failure too.
      ADate = cxCalendarTextToDate(AText);
      return ADate != NullDate;
    }
    return true;
  } catch (...) {
    ADate = NullDate;
    return false;
  }
}

int cxDateOrderOfFormat(const String& AFormat) {
  for (Char c : AFormat) {
    const Char u = static_cast<Char>(std::towupper(c));
    if (u == L'M') return 0;
    if (u == L'D') return 1;
    if (u == L'Y') return 2;
  }
  return 0;
}

TDateTime cxCalendarTextToDate(const String& AText) {
  const int type = cxThreadCalendarType();
  if (type < 3 || type > 8) {
    // The calendars without a table of their own (Umm al-Qura, the lunar
    // ones of other locales, ...) get the Gregorian table, so their texts
    // are read as Gregorian dates here. Handing them to cxTextToDate would
    // come straight back: it sends every calendar it does not count as
    // Gregorian to this function.
    const String text = Trim(AText);
    return text.empty() ? NullDate : cxDateUtilsGregorianTextToDate(text, cxDateUtilsUseTevrin());
  }
  TcxCustomCalendarTable* table = cxCurrentCalendarTable();
  const TFormatSettings settings = cxReadLocaleFormatSettings();
  String text = Trim(AText);
  int offset = 0;
  const String format = settings.ShortDateFormat;
  if (!format.empty() && std::towlower(format[0]) == L'g') {
    std::size_t digit = 0;
    while (digit < text.size() && !(text[digit] >= L'0' && text[digit] <= L'9')) ++digit;
    const String eraText = Trim(std::wstring_view(text).substr(0, digit));
    text = text.substr(digit);
    for (std::size_t i = 0; i < settings.EraInfo.size() && i < 7; ++i)
      if (!eraText.empty() && settings.EraInfo[i].EraName.find(eraText) != String::npos) {
        offset = settings.EraInfo[i].EraOffset;
        break;
      }
  } else if (LowerCase(format).find(L'e') != String::npos && !settings.EraInfo.empty()) {
    offset = settings.EraInfo[0].EraOffset;
  }
  auto cut = [&text](Char AStop) {
    const std::size_t stop = text.find(AStop);
    String part = Trim(std::wstring_view(text).substr(0, stop));
    text = stop == String::npos ? String() : text.substr(stop + 1);
    return part;
  };
  String parts[3];
  parts[0] = cut(settings.DateSeparator);
  parts[1] = cut(settings.DateSeparator);
  parts[2] = cut(L' ');
  const int order = cxDateOrderOfFormat(format);
  if (settings.DateSeparator == L' ') {
    const String rest = TrimLeft(text);
    if (!rest.empty() && !(rest[0] >= L'0' && rest[0] <= L'9')) {
      // A month name of two words; the word after it is the year.
      text = rest;
      const String next = cut(L' ');
      if (order == 0) {
        parts[0] += L" " + parts[1];
        parts[1] = parts[2];
        parts[2] = next;
      } else if (order == 1) {
        parts[1] += L" " + parts[2];
        parts[2] = next;
      }
    }
  }
  String yearText, monthText, dayText;
  switch (order) {
    case 1: dayText = parts[0]; monthText = parts[1]; yearText = parts[2]; break;
    case 2: yearText = parts[0]; monthText = parts[1]; dayText = parts[2]; break;
    default: monthText = parts[0]; dayText = parts[1]; yearText = parts[2]; break;
  }
  TcxDateTime date;
  const int year = table->GetYearNumber(yearText);
  date.Year = static_cast<unsigned>(year);
  date.Month = static_cast<unsigned>(table->GetMonthNumber(year, monthText));
  date.Day = static_cast<unsigned>(table->GetDayNumber(dayText));
  date.Era = table->GetEra(year + offset);
  const String timeText = Trim(text);
  if (!timeText.empty()) {
    Word h = 0, n = 0, s = 0, ms = 0;
    DecodeTime(StrToTime(timeText, settings), h, n, s, ms);
    date.Hours = static_cast<Byte>(h);
    date.Minutes = static_cast<Byte>(n);
    date.Seconds = static_cast<Byte>(s);
    date.Milliseconds = ms;
  }
  // A day the calendar does not have is no date (not the calendar's first day).
  if (!table->IsValidDay(date.Era, year, static_cast<int>(date.Month), static_cast<int>(date.Day))) return NullDate;
  // The table stays in the module's list: other holders of the current table
  // keep using it.
  return table->ToDateTime(date);
}

// ---- Module ------------------------------------------------------------------------

void cxDateUtilsInitialize() {
  if (!cxDateUtilsTables) {
    std::vector<TcxCustomCalendarTable*> late;
    late.swap(cxDateUtilsTableList());
    cxDateUtilsTables = new std::vector<TcxCustomCalendarTable*>(std::move(late));
  }
  cxDayNameKind = IsWindows6OrLater ? dnkShortest : dnkAbbreviated;
}

void cxDateUtilsFinalize() {
  if (cxDateUtilsTables) {
    while (!cxDateUtilsTables->empty()) TObject::Free(cxDateUtilsTables->back());
    delete cxDateUtilsTables;
    cxDateUtilsTables = nullptr;
  }
  for (String& keyword : cxSmartDateKeywords) keyword.clear();
}
