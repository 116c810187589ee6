// Date and time: encoding, decoding, FormatDateTime and text to date.
#include "platform/WinApi.h"
#include "platform/core/SysUtils.h"

#include <cmath>

// ---------------------------------------------------------------------------
// Encoding and decoding
// ---------------------------------------------------------------------------

namespace {

// The cycle lengths do not divide evenly: 4 * 36524 is 146096, one day short of 146097, and 4 *
// 365 is 1460, one short of 1461. The decoder has to correct for that one day at both levels.
constexpr int kDaysPer400Years = 146097;
constexpr int kDaysPer100Years = 36524;
constexpr int kDaysPer4Years = 1461;

[[noreturn]] void InvalidOp() { throw EInvalidOp(L"Invalid floating point operation"); }

// The sign convention of the platform: the time of day is added to a date on
// or after 30 December 1899 and subtracted from one before it.
TDateTime Compose(TDateTime date, TDateTime time) { return date >= 0 ? date + time : date - time; }

}  // namespace

// The sign belongs to the day alone and the time counts forward. For -1.25 the total is -108000000
// ms, which gives day -1 and a time of 21600000 ms: 29 December 1899, 06:00.
TTimeStamp DateTimeToTimeStamp(TDateTime value) {
  // Milliseconds, rounded like the platform does (halves to even).
  const long double ms = std::nearbyintl(static_cast<long double>(value) * MSecsPerDay);
  // Written as a negated "less than" so that NaN, for which every comparison is false, is refused
  // along with the infinities. The bound lies below the largest Int64, so the cast that follows is
  // defined.
  if (!(std::fabs(ms) < 9.0e18L)) InvalidOp();
  const Int64 total = static_cast<Int64>(ms);
  const Int64 date = DateDelta + total / MSecsPerDay;   // truncates toward zero
  if (date < INT_MIN || date > INT_MAX) InvalidOp();
  // The remainder is taken from the magnitude, as a negative total would otherwise give a negative
  // time.
  const Int64 time = (total < 0 ? -total : total) % MSecsPerDay;
  return TTimeStamp{int(time), int(date)};
}

// The inverse of DateTimeToTimeStamp: day -1 with 21600000 ms gives -1 - 0.25 = -1.25, because
// Compose subtracts the time before day 0.
TDateTime TimeStampToDateTime(const TTimeStamp& stamp) {
  return Compose(double(stamp.Date) - DateDelta, double(stamp.Time) / MSecsPerDay);
}

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInAMonth(int year, int month) {
  if (month < 1 || month > 12) return 0;
  // The leap flag picks the row of the table: row 0 holds common years, row 1 leap years.
  return MonthDays[IsLeapYear(year)][month - 1];
}

// A value before year 1 decodes to month 0, for which DaysInAMonth answers 0.
int DaysInMonth(TDateTime value) {
  Word y, m, d;
  DecodeDate(value, y, m, d);
  return DaysInAMonth(y, m);
}

bool TryEncodeDate(int year, int month, int day, TDateTime& value) {
  // The month is checked before DaysInAMonth is asked for the last valid day. On failure `value`
  // is left as it was.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInAMonth(year, month))
    return false;
  const bool leap = IsLeapYear(year);
  // Turns the day of the month into the day of the year: 1 March 2000 becomes 1 + 31 + 29 = 61.
  for (int i = 0; i < month - 1; ++i) day += MonthDays[leap][i];
  const int y = year - 1;
  // Counts the days of the whole years gone by, leap days included, with 1 January of year 1 as
  // day 1. For 1 March 2000, y is 1999: 729635 + 499 - 19 + 4 + 61 = 730180, before the shift to
  // the platform's day 0.
  value = double(y * 365 + y / 4 - y / 100 + y / 400 + day - DateDelta);
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime v;
  if (!TryEncodeDate(year, month, day, v)) throw EConvertError(L"Invalid argument to date encode");
  return v;
}

// Peels off 400-year, 100-year, 4-year and single-year blocks, then months. Day 730180 becomes
// 730179 from zero: 4 blocks of 400 years leave 145791, 3 centuries leave 36219, 24 leap cycles
// leave 1155, 3 years leave 60. That is year 2000, and 60 less 31 and 29 is 0: 1 March. The result
// tells whether the year is a leap year; it is also false when there is no date.
bool DecodeDateFully(TDateTime value, Word& year, Word& month, Word& day, Word& dayOfWeek) {
  int t = DateTimeToTimeStamp(value).Date;
  // Day 1 is 1 January of year 1; anything earlier is reported as all zeros, which callers can
  // tell from a real date by the month or day being 0.
  if (t <= 0) {
    year = month = day = dayOfWeek = 0;
    return false;
  }
  // Needs the day number still counted from 1: day 1 was a Monday and gives 2, so Sunday is 1 and
  // Saturday 7.
  dayOfWeek = Word(t % 7 + 1);
  // From here days count from 0, so that the divisions yield completed years.
  --t;
  int y = 1;
  y += (t / kDaysPer400Years) * 400;
  t %= kDaysPer400Years;
  int i = t / kDaysPer100Years;
  // On that day t is 146096 and the division gives 4; left so, 31 December 2000 would decode as 1
  // January 2001.
  if (i == 4) i = 3;   // the last day of a 400-year cycle
  y += i * 100;
  t -= i * kDaysPer100Years;
  y += (t / kDaysPer4Years) * 4;
  t %= kDaysPer4Years;
  i = t / 365;
  // The same correction for t = 1460: 31 December of a leap year would otherwise become 1 January
  // of the next.
  if (i == 4) i = 3;   // the last day of a leap cycle
  y += i;
  t -= i * 365;
  const bool leap = IsLeapYear(y);
  // The month is counted from 0. What is left in t is less than the length of the year, so the
  // loop ends by December at the latest.
  int m = 0;
  while (t >= MonthDays[leap][m]) t -= MonthDays[leap][m++];
  year = Word(y);
  month = Word(m + 1);
  day = Word(t + 1);
  return leap;
}

void DecodeDate(TDateTime value, Word& year, Word& month, Word& day) {
  Word dow;
  DecodeDateFully(value, year, month, day, dow);
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& value) {
  // Upper limits are excluded, so neither minute 60 nor a leap second 60 is accepted. On failure
  // `value` is left as it was.
  if (hour < 0 || hour >= HoursPerDay || min < 0 || min >= 60 || sec < 0 || sec >= 60 || msec < 0 || msec >= 1000)
    return false;
  // The sum is done in whole milliseconds and divided once: 06:00 is 21600000 / 86400000 = 0.25.
  value = double(((hour * 60 + min) * 60 + sec) * 1000 + msec) / MSecsPerDay;
  return true;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec) {
  TDateTime v;
  if (!TryEncodeTime(hour, min, sec, msec, v)) throw EConvertError(L"Invalid argument to time encode");
  return v;
}

// Shares its rounding with DecodeDate, so the two agree near midnight: a positive value less than
// half a millisecond before midnight reads as 0:00 here and as the next day there.
void DecodeTime(TDateTime value, Word& hour, Word& min, Word& sec, Word& msec) {
  int t = DateTimeToTimeStamp(value).Time;
  msec = Word(t % 1000);
  t /= 1000;
  sec = Word(t % 60);
  t /= 60;
  min = Word(t % 60);
  hour = Word(t / 60);
}

bool TryEncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec, TDateTime& value) {
  TDateTime date, time;
  if (!TryEncodeDate(year, month, day, date) || !TryEncodeTime(hour, min, sec, msec, time)) return false;
  value = Compose(date, time);
  return true;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec) {
  // A statement of its own, so that a bad date is reported before a bad time.
  const TDateTime date = EncodeDate(year, month, day);
  return Compose(date, EncodeTime(hour, min, sec, msec));
}

void DecodeDateTime(TDateTime value, Word& year, Word& month, Word& day, Word& hour, Word& min, Word& sec,
                    Word& msec) {
  DecodeDate(value, year, month, day);
  DecodeTime(value, hour, min, sec, msec);
}

// Takes date and time from one reading of the clock; two readings could fall on either side of
// midnight and be a day off. A plain sum is enough, as the present lies after day 0.
TDateTime Now() {
  SYSTEMTIME st;
  GetLocalTime(&st);
  return EncodeDate(st.wYear, st.wMonth, st.wDay) + EncodeTime(st.wHour, st.wMinute, st.wSecond, st.wMilliseconds);
}

TDateTime Date() {
  SYSTEMTIME st;
  GetLocalTime(&st);
  return EncodeDate(st.wYear, st.wMonth, st.wDay);
}

TDateTime Time() {
  SYSTEMTIME st;
  GetLocalTime(&st);
  return EncodeTime(st.wHour, st.wMinute, st.wSecond, st.wMilliseconds);
}

// 1 is Sunday and 7 Saturday, as in DecodeDateFully; value 0, 30 December 1899, gives 7.
int DayOfWeek(TDateTime value) { return DateTimeToTimeStamp(value).Date % 7 + 1; }

// Works on a running count of months from 0. 31 January 2023 plus one month: 24276 + 0 + 1 =
// 24277, which is year 2023, month 2, and the day is cut from 31 to 28.
TDateTime IncMonth(TDateTime value, int months) {
  Word y, m, d;
  DecodeDate(value, y, m, d);
  const Int64 total = Int64(y) * 12 + (m - 1) + months;
  // Twelve is January of year 1 and 120000 would be January of year 10000, so only years 1 to 9999
  // pass.
  if (total < 12 || total >= 10000 * 12) throw EConvertError(L"Invalid argument to date encode");
  const int year = int(total / 12), month = int(total % 12) + 1;
  const int day = d < DaysInAMonth(year, month) ? d : DaysInAMonth(year, month);
  // The time of day is carried over as a magnitude and Compose gives it the sign of the new date.
  // So -1.25 plus one month becomes 30.25, still 06:00, though it crosses day 0.
  return Compose(EncodeDate(year, month, day), std::fabs(value - std::trunc(value)));
}

// ---------------------------------------------------------------------------
// FormatDateTime
// ---------------------------------------------------------------------------

namespace {

// `word` must be in capitals, since only the letters of `s` are folded, and only a to z. Text that
// ends inside the word does not match.
bool MatchesNoCase(const String& s, size_t at, const Char* word) {
  for (size_t k = 0; word[k]; ++k) {
    if (at + k >= s.size()) return false;
    Char c = s[at + k];
    if (c >= L'a' && c <= L'z') c = Char(c - 32);
    if (c != word[k]) return false;
  }
  return true;
}

// Builds the text run by run from a format. The value is decoded only when a token first needs its
// date or time part, and the result is kept for later tokens. The settings are held by reference
// and must outlive the writer.
class TDateTimeWriter {
 public:
  TDateTimeWriter(TDateTime value, const TFormatSettings& fs) : value_(value), fs_(fs) {}

  // Referenced formats (c, ddddd, dddddd, t, tt) expand one level deep; a
  // reference inside an expansion adds nothing, which also stops formats
  // that refer to themselves.
  void Append(const String& f) {
    if (level_ >= 2) return;
    ++level_;
    Char lastToken = L' ';
    const size_t n = f.size();
    for (size_t i = 0; i < n;) {
      const Char c = f[i];
      Char token = c >= L'a' && c <= L'z' ? Char(c - 32) : c;
      if (token >= L'A' && token <= L'Z') {
        // An "m" whose preceding letter token is an hour means minutes. Separators and quoted text
        // do not break the link, as they leave lastToken alone. The minutes then become the last
        // token, so in "h:mm m" the final "m" is a month again.
        if (token == L'M' && lastToken == L'H') token = L'N';
        lastToken = token;
      }
      size_t count = 1;
      while (i + count < n && f[i + count] == c) ++count;
      switch (token) {
        case L'Y':
          DecodeDatePart();
          // "y" and "yy" show 2003 as "03", longer runs as "2003".
          if (count <= 2)
            Number(year_ % 100, 2);
          else
            Number(year_, 4);
          break;
        case L'G':   // "g" the era's short name, "gg" its name; none outside the eras
          if (const TEraInfo* era = EraOfDate()) out_ += count == 1 ? era->EraShortName : era->EraName;
          break;
        case L'E': {   // year of the era, the Gregorian year outside the eras
          DecodeDatePart();
          const TEraInfo* era = EraOfDate();
          // With an offset of 2018, the year 2024 shows as "6" for "e" and "06" for "ee".
          Number(year_ - (era ? era->EraOffset : 0), count >= 2 ? 2 : 1);
          break;
        }
        case L'M':
          DecodeDatePart();
          if (count <= 2)
            Number(month_, int(count));
          else
            out_ += MonthName(count == 3 ? fs_.ShortMonthNames : fs_.LongMonthNames);
          break;
        case L'D':
          DecodeDatePart();
          if (count <= 2)
            Number(day_, int(count));
          else if (count <= 4)
            out_ += DayName(count == 3 ? fs_.ShortDayNames : fs_.LongDayNames);
          else
            Append(count == 5 ? fs_.ShortDateFormat : fs_.LongDateFormat);
          break;
        case L'H': {
          DecodeTimePart();
          int h = hour_;
          // 0 becomes 12, 12 stays and 13 becomes 1.
          if (TwelveHourClock(f, i, i + count)) h = h == 0 ? 12 : h > 12 ? h - 12 : h;
          Number(h, count > 2 ? 2 : int(count));
          break;
        }
        case L'N':
          DecodeTimePart();
          Number(min_, count > 2 ? 2 : int(count));
          break;
        case L'S':
          DecodeTimePart();
          Number(sec_, count > 2 ? 2 : int(count));
          break;
        case L'Z':
          DecodeTimePart();
          // 7 milliseconds show as "7" for "z" and "zz", and as "007" from "zzz" on.
          Number(msec_, count <= 2 ? 1 : 3);
          break;
        case L'T':
          Append(count == 1 ? fs_.ShortTimeFormat : fs_.LongTimeFormat);
          break;
        case L'C':
          DecodeTimePart();
          Append(fs_.ShortDateFormat);
          // A value at exactly midnight shows its date alone.
          if (hour_ || min_ || sec_ || msec_) {
            out_ += L' ';
            Append(fs_.LongTimeFormat);
          }
          break;
        case L'A':
          // The run of equal letters is no measure here: "am/pm" has a run of 1 but uses 5
          // characters, so AmPm sets the count.
          count = AmPm(f, i);
          break;
        case L'/':
          if (fs_.DateSeparator) out_ += fs_.DateSeparator;
          // One character per pass, so a doubled separator is written twice.
          count = 1;
          break;
        case L':':
          if (fs_.TimeSeparator) out_ += fs_.TimeSeparator;
          count = 1;
          break;
        case L'\'':
        case L'"': {
          const size_t end = f.find(c, i + 1);
          // Without a closing quote, the rest of the format is literal text. The count covers both
          // quotes: 'at' adds 2 characters and uses 4.
          const size_t stop = end == String::npos ? n : end;
          out_.append(f, i + 1, stop - i - 1);
          count = stop < n ? stop - i + 1 : stop - i;
          break;
        }
        default:
          out_ += c;
          count = 1;
          break;
      }
      i += count;
    }
    --level_;
  }

  String Result() const { return out_; }

 private:
  void DecodeDatePart() {
    if (dateDone_) return;
    DecodeDateFully(value_, year_, month_, day_, dayOfWeek_);
    dateDone_ = true;
  }
  const TEraInfo* EraOfDate() const {
    // Dropping the time keeps the whole last day of an era inside it, since both ends are
    // inclusive.
    const double day = std::trunc(value_);
    for (const TEraInfo& era : fs_.EraInfo)
      if (day >= era.EraStart && day <= era.EraEnd) return &era;
    return nullptr;
  }
  void DecodeTimePart() {
    if (timeDone_) return;
    DecodeTime(value_, hour_, min_, sec_, msec_);
    timeDone_ = true;
  }
  // Pads with zeros on the left but never shortens: a number with more digits than asked is
  // written in full.
  void Number(int v, int digits) {
    String s = IntToStr(v);
    if (int(s.size()) < digits) s.insert(0, size_t(digits) - s.size(), L'0');
    out_ += s;
  }
  // An undecodable date has month and weekday 0: no name.
  String MonthName(const String (&names)[12]) const { return month_ >= 1 && month_ <= 12 ? names[month_ - 1] : String(); }
  String DayName(const String (&names)[7]) const {
    return dayOfWeek_ >= 1 && dayOfWeek_ <= 7 ? names[dayOfWeek_ - 1] : String();
  }
  static bool AmPmSpecifierAt(const String& f, size_t at) {
    return MatchesNoCase(f, at, L"AM/PM") || MatchesNoCase(f, at, L"A/P") || MatchesNoCase(f, at, L"AMPM");
  }
  // An hour shows on the 12-hour clock when the next "a" outside quotes, before
  // any further hour, starts an AM/PM specifier, or when such a specifier
  // stands before it with no other hour between: locales that write the
  // morning or afternoon word first ("AMPM h:mm:ss") count hours from 1 to 12
  // too, and a text such as "PM 15:30" reads back as no time at all.
  static bool TwelveHourClock(const String& f, size_t hour, size_t from) {
    return AmPmSpecifierAfter(f, from) || AmPmSpecifierBefore(f, hour);
  }
  // Scans from the start of the format, since whether a position is inside quotes depends on all
  // that precedes it. An earlier hour uses the specifier up: in "ampm h:n h" this finds one for
  // the first hour only.
  static bool AmPmSpecifierBefore(const String& f, size_t hour) {
    Char quote = 0;
    bool found = false;
    for (size_t j = 0; j < hour && j < f.size(); ++j) {
      const Char c = f[j];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == L'\'' || c == L'"') {
        quote = c;
      } else if ((c == L'a' || c == L'A') && AmPmSpecifierAt(f, j)) {
        found = true;
      } else if (c == L'h' || c == L'H') {
        found = false;
      }
    }
    return found;
  }
  // The first "a" or "h" outside quotes decides. In "h 'at' am/pm" the quoted "a" is passed over
  // and the specifier is found.
  static bool AmPmSpecifierAfter(const String& f, size_t from) {
    Char quote = 0;
    for (size_t j = from; j < f.size(); ++j) {
      const Char c = f[j];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == L'\'' || c == L'"') {
        quote = c;
      } else if (c == L'a' || c == L'A') {
        return AmPmSpecifierAt(f, j);
      } else if (c == L'h' || c == L'H') {
        return false;
      }
    }
    return false;
  }
  // "am/pm" and "a/p" show their own letters, "ampm" the locale's texts;
  // any other "a" is a literal. Returns the characters used.
  size_t AmPm(const String& f, size_t i) {
    DecodeTimePart();
    const bool pm = hour_ >= 12;
    if (MatchesNoCase(f, i, L"AM/PM")) {
      // The letters are copied from the format itself and so keep their case: "Am/Pm" gives "Am"
      // or "Pm".
      out_.append(f, pm ? i + 3 : i, 2);
      return 5;
    }
    if (MatchesNoCase(f, i, L"A/P")) {
      out_ += f[pm ? i + 2 : i];
      return 3;
    }
    if (MatchesNoCase(f, i, L"AMPM")) {
      out_ += pm ? fs_.TimePMString : fs_.TimeAMString;
      return 4;
    }
    out_ += f[i];
    return 1;
  }

  TDateTime value_;
  const TFormatSettings& fs_;
  String out_;
  // Depth of Append: 1 for the caller's format, 2 inside an expansion.
  int level_ = 0;
  bool dateDone_ = false, timeDone_ = false;
  Word year_ = 0, month_ = 0, day_ = 0, dayOfWeek_ = 0;
  Word hour_ = 0, min_ = 0, sec_ = 0, msec_ = 0;
};

}  // namespace

String FormatDateTime(const String& format, TDateTime value) { return FormatDateTime(format, value, FormatSettings()); }

String FormatDateTime(const String& format, TDateTime value, const TFormatSettings& settings) {
  TDateTimeWriter w(value, settings);
  // An empty format stands for "c", the short date followed by the time unless it is midnight.
  w.Append(format.empty() ? String(L"c") : format);
  return w.Result();
}

String DateToStr(TDateTime value) { return FormatDateTime(L"ddddd", value); }
String DateToStr(TDateTime value, const TFormatSettings& settings) { return FormatDateTime(L"ddddd", value, settings); }
String TimeToStr(TDateTime value) { return FormatDateTime(L"tt", value); }
String TimeToStr(TDateTime value, const TFormatSettings& settings) { return FormatDateTime(L"tt", value, settings); }
String DateTimeToStr(TDateTime value) { return FormatDateTime(L"c", value); }
String DateTimeToStr(TDateTime value, const TFormatSettings& settings) { return FormatDateTime(L"c", value, settings); }

// ---------------------------------------------------------------------------
// Text to date and time
// ---------------------------------------------------------------------------

namespace {

enum TDateOrder { doMDY, doDMY, doYMD };

// The order of the first of year, month and day in a date format.
TDateOrder DateOrderOf(const String& format) {
  for (Char c : format) {
    // Clearing bit 0x20 folds small letters to capitals. "dd.MM.yyyy" meets "d" first and gives
    // day, month, year; a format with none of these letters counts as month first.
    switch (c & ~0x20) {
      case L'E':
      case L'Y': return doYMD;
      case L'M': return doMDY;
      case L'D': return doDMY;
    }
  }
  return doMDY;
}

// Reads a text from left to right, with pos_ as the only state. A scan may succeed with text still
// unread, so callers must also ask AtEnd. A failed scan can leave pos_ moved, so another attempt
// needs a new scanner.
class TDateScanner {
 public:
  TDateScanner(const String& s, const TFormatSettings& fs) : s_(s), fs_(fs) {}

  bool AtEnd() const { return pos_ >= s_.size(); }

  bool ScanDate(TDateTime& date) {
    int n1, l1, n2, l2, n3, l3;
    if (!ScanNumber(n1, l1) || !ScanChar(fs_.DateSeparator) || !ScanNumber(n2, l2)) return false;
    const TDateOrder order = DateOrderOf(fs_.ShortDateFormat);
    int year, month, day;
    // A second separator announces a third part, so "1/2/" with nothing after it is refused.
    if (ScanChar(fs_.DateSeparator)) {
      if (!ScanNumber(n3, l3)) return false;
      int yearDigits = l3;
      switch (order) {
        case doMDY: year = n3, month = n1, day = n2; break;
        case doDMY: year = n3, month = n2, day = n1; break;
        default: year = n1, yearDigits = l1, month = n2, day = n3; break;
      }
      // The digits typed decide, not the value: "03" gets a century, "0003" stays year 3. With a
      // window of 50 in 2024 the base is 1974: 74 becomes 1974, while 73 becomes 1973, lies before
      // the base and moves to 2073. A window of 0 keeps the current century.
      if (yearDigits <= 2) {
        const int window = fs_.TwoDigitYearCenturyWindow;
        const int centuryBase = CurrentYear() - window;
        year += centuryBase / 100 * 100;
        if (window > 0 && year < centuryBase) year += 100;
      }
    } else {
      year = CurrentYear();
      // With the year left out, the year-first order reads like the month-first one: month, then
      // day.
      if (order == doDMY)
        day = n1, month = n2;
      else
        month = n1, day = n2;
    }
    ScanChar(fs_.DateSeparator);   // a trailing separator is allowed
    ScanBlanks();
    return TryEncodeDate(year, month, day, date);
  }

  bool ScanTime(TDateTime& time) {
    int baseHour = ScanAmPm();
    // Parts that are missing count as 0, so "10" alone reads as 10:00.
    int hour, min = 0, sec = 0, msec = 0, digits;
    if (!ScanNumber(hour, digits)) return false;
    if (ScanChar(fs_.TimeSeparator)) {
      if (!ScanNumber(min, digits)) return false;
      if (ScanChar(fs_.TimeSeparator)) {
        if (!ScanNumber(sec, digits)) return false;
        // The digits after the decimal separator count milliseconds.
        if (ScanChar(fs_.DecimalSeparator) && !ScanNumber(msec, digits)) return false;
      }
    }
    // Looked for after the time only when none stood before it; a second one stays unread and
    // makes the callers' AtEnd check fail.
    if (baseHour < 0) baseHour = ScanAmPm();
    if (baseHour >= 0) {
      // With a morning or afternoon text the hour must be 1 to 12: 12 AM becomes 0, 12 PM stays
      // 12, and 15 PM is refused.
      if (hour == 0 || hour > 12) return false;
      if (hour == 12) hour = 0;
      hour += baseHour;
    }
    ScanBlanks();
    return TryEncodeTime(hour, min, sec, msec, time);
  }

 private:
  void ScanBlanks() {
    while (pos_ < s_.size() && s_[pos_] == L' ') ++pos_;
  }
  // The whole run of digits (the value stops growing past 99999, more than any
  // part of a date or a time can be): a run cut short would leave its last
  // digits to be read as the next part, "1/1/10000" as 1 January 1000 at
  // 0 o'clock.
  bool ScanNumber(int& value, int& digits) {
    ScanBlanks();
    size_t i = pos_;
    int v = 0;
    for (; i < s_.size() && s_[i] >= L'0' && s_[i] <= L'9'; ++i)
      if (v < 100000) v = v * 10 + (s_[i] - L'0');
    if (i == pos_) return false;
    digits = int(i - pos_);
    pos_ = i;
    value = v;
    return true;
  }
  bool ScanChar(Char c) {
    ScanBlanks();
    if (pos_ < s_.size() && s_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  bool ScanSymbol(const String& symbol) {
    ScanBlanks();
    // An empty symbol must not match: a locale without a morning text would otherwise have every
    // time taken as morning. pos_ never passes the end of the text, so the subtraction cannot
    // wrap.
    if (symbol.empty() || s_.size() - pos_ < symbol.size()) return false;
    if (CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, s_.data() + pos_, int(symbol.size()), symbol.data(),
                       int(symbol.size())) != CSTR_EQUAL)
      return false;
    pos_ += symbol.size();
    return true;
  }
  // 0 for a morning text, 12 for an afternoon one, -1 for none.
  int ScanAmPm() {
    // The locale's own text is tried first, then the English one, which is accepted under any
    // settings.
    if (ScanSymbol(fs_.TimeAMString) || ScanSymbol(L"AM")) return 0;
    if (ScanSymbol(fs_.TimePMString) || ScanSymbol(L"PM")) return 12;
    return -1;
  }
  static int CurrentYear() {
    SYSTEMTIME st;
    GetLocalTime(&st);
    return st.wYear;
  }

  const String& s_;
  const TFormatSettings& fs_;
  size_t pos_ = 0;
};

}  // namespace

bool TryStrToDate(const String& s, TDateTime& value) { return TryStrToDate(s, value, FormatSettings()); }
bool TryStrToDate(const String& s, TDateTime& value, const TFormatSettings& settings) {
  TDateScanner scanner(s, settings);
  // Scanned into a local, so `value` changes only when the whole text was a date.
  TDateTime v;
  if (!scanner.ScanDate(v) || !scanner.AtEnd()) return false;
  value = v;
  return true;
}

bool TryStrToTime(const String& s, TDateTime& value) { return TryStrToTime(s, value, FormatSettings()); }
bool TryStrToTime(const String& s, TDateTime& value, const TFormatSettings& settings) {
  TDateScanner scanner(s, settings);
  TDateTime v;
  if (!scanner.ScanTime(v) || !scanner.AtEnd()) return false;
  value = v;
  return true;
}

bool TryStrToDateTime(const String& s, TDateTime& value) { return TryStrToDateTime(s, value, FormatSettings()); }
bool TryStrToDateTime(const String& s, TDateTime& value, const TFormatSettings& settings) {
  TDateScanner scanner(s, settings);
  // The time starts at 0, so a date alone means its midnight.
  TDateTime date, time = 0;
  // Text after the time is not ignored: "1/2/2003 10:00 x" is no date.
  if (scanner.ScanDate(date) && (scanner.AtEnd() || (scanner.ScanTime(time) && scanner.AtEnd()))) {
    value = Compose(date, time);
    return true;
  }
  // Starts over with a new scanner, for text that is a time alone: "10:30" gives 0.4375, a time on
  // day 0.
  return TryStrToTime(s, value, settings);
}

namespace {
// `what` completes the message, as in "'abc' is not a valid date".
[[noreturn]] void DateError(const Char* what, const String& s) {
  throw EConvertError(L"'" + s + L"' is not a valid " + what);
}
}  // namespace

TDateTime StrToDate(const String& s) { return StrToDate(s, FormatSettings()); }
TDateTime StrToDate(const String& s, const TFormatSettings& settings) {
  TDateTime v;
  if (!TryStrToDate(s, v, settings)) DateError(L"date", s);
  return v;
}

TDateTime StrToTime(const String& s) { return StrToTime(s, FormatSettings()); }
TDateTime StrToTime(const String& s, const TFormatSettings& settings) {
  TDateTime v;
  if (!TryStrToTime(s, v, settings)) DateError(L"time", s);
  return v;
}

TDateTime StrToDateTime(const String& s) { return StrToDateTime(s, FormatSettings()); }
TDateTime StrToDateTime(const String& s, const TFormatSettings& settings) {
  TDateTime v;
  if (!TryStrToDateTime(s, v, settings)) DateError(L"date and time", s);
  return v;
}
