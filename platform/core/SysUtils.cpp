// Locale settings, integer and Boolean conversions, string, file-name and
// file routines. Floating-point and Format live in SysUtilsFormat.cpp, dates
// in DateUtils.cpp.
#include "platform/WinApi.h"
#include "platform/core/SysUtils.h"
#include "platform/core/SysUtilsInternal.h"

#include <algorithm>
#include <cstdint>
#include <cwchar>

// ---------------------------------------------------------------------------
// Locale settings
// ---------------------------------------------------------------------------

namespace {

// The count GetLocaleInfoW returns includes the terminating null. 0 means failure and 1 an empty
// setting, and both give the fallback.
String LocaleString(LCID locale, LCTYPE item, const String& fallback) {
  wchar_t buffer[256];
  const int n = GetLocaleInfoW(locale, item, buffer, 256);
  return n > 1 ? String(buffer, size_t(n - 1)) : fallback;
}

// Keeps the first character of a setting that may hold several. The empty string passed as
// fallback marks a missing setting, so the caller's own fallback applies.
Char LocaleChar(LCID locale, LCTYPE item, Char fallback) {
  const String s = LocaleString(locale, item, String());
  return s.empty() ? fallback : s[0];
}

// The setting is read as text and then parsed. A missing one arrives as an empty string, which
// StrToIntDef rejects, so `fallback` covers both missing and malformed values.
int LocaleInt(LCID locale, LCTYPE item, int fallback) {
  return StrToIntDef(LocaleString(locale, item, String()), fallback);
}

// Locale date formats are the platform's picture formats already, except for
// the era ("g"), which Chinese, Japanese and Korean Gregorian formats carry
// and the platform's formats do not show.
String TranslateDateFormat(LCID locale, const String& format) {
  const int language = PRIMARYLANGID(LANGIDFROMLCID(locale));
  if (language != LANG_CHINESE && language != LANG_JAPANESE && language != LANG_KOREAN) return format;
  String result;
  for (Char c : format)
    if (c != L'g' && c != L'G') result += c;
  return result;
}

// ---- Eras

bool IsEraCalendar(CALID calendar) {
  return calendar == CAL_JAPAN || calendar == CAL_TAIWAN || calendar == CAL_KOREA || calendar == CAL_THAI;
}

// A null entry is stored as an empty string instead of being skipped. LocaleEras matches names,
// short names and year offsets by index, so a dropped entry would shift the later eras. Returning
// TRUE asks for the next entry.
BOOL CALLBACK CollectCalendarInfo(LPWSTR info, CALID, LPWSTR, LPARAM data) {
  return GuardCallback(FALSE, [&] {
    reinterpret_cast<std::vector<String>*>(data)->push_back(info ? String(info) : String());
    return TRUE;
  });
}

// One string per era, in the order the system lists the eras.
std::vector<String> CalendarInfo(const Char* localeName, CALID calendar, CALTYPE type) {
  std::vector<String> values;
  // The enumeration finishes before the call returns, so the callback can fill the local vector
  // through the LPARAM. When the system has nothing to list, the vector stays empty.
  EnumCalendarInfoExEx(&CollectCalendarInfo, localeName, calendar, nullptr, type, reinterpret_cast<LPARAM>(&values));
  return values;
}

// The era the system gives a day in the locale's era calendar ("" when it
// cannot format that day in it).
String SystemEraOf(LCID lcid, DWORD flags, TDateTime day) {
  Word y, m, d;
  DecodeDate(day, y, m, d);
  SYSTEMTIME st{};
  st.wYear = y;
  st.wMonth = m;
  st.wDay = d;
  wchar_t buffer[64];
  // The picture "gg" asks for the era name alone. `flags` selects the calendar and must be the
  // value LocaleEras chose, or the name would belong to another calendar.
  const int n = GetDateFormatW(lcid, flags, &st, L"gg", buffer, 64);
  return n > 1 ? String(buffer, size_t(n - 1)) : String();
}

// Eras change in the course of a year: the first day of `year` that the
// system puts in the era, or the year's first day where the system does not
// format dates in the era calendar.
TDateTime EraFirstDay(LCID lcid, DWORD flags, int year, const String& name) {
  TDateTime first, last;
  if (!TryEncodeDate(year, 1, 1, first) || !TryEncodeDate(year, 12, 31, last)) return MinDateTime;
  // The search below needs a last day that lies in the era. When even 31 December does not carry
  // the name, there is nothing to search for and the year's first day is used.
  if (SystemEraOf(lcid, flags, last) != name) return first;
  while (first < last) {
    // Binary search over whole days: `last` stays inside the era, and the days before `first` are
    // known to lie outside it. Halving rounds down, so `mid` stays below `last` and the range
    // shrinks. For an era from 1 May 2019, the first step tests 1 January + 182 days = 2 July and
    // moves `last` there. The next tests 2 April, which is too early, and moves `first` to 3
    // April.
    const TDateTime mid = first + double(int((last - first) / 2));
    if (SystemEraOf(lcid, flags, mid) == name)
      last = mid;
    else
      first = mid + 1;
  }
  return first;
}

// The eras of the locale's calendar when that counts years by eras (its
// own calendar, else its first optional one), oldest first.
std::vector<TEraInfo> LocaleEras(LCID lcid) {
  std::vector<TEraInfo> eras;
  // No flag formats dates in the locale's own calendar. DATE_USE_ALT_CALENDAR is set below when
  // the eras come from the optional calendar, so that EraFirstDay asks the system about the same
  // one.
  DWORD flags = 0;
  CALID calendar = CALID(LocaleInt(lcid, LOCALE_ICALENDARTYPE, CAL_GREGORIAN));
  if (!IsEraCalendar(calendar)) {
    calendar = CALID(LocaleInt(lcid, LOCALE_IOPTIONALCALENDAR, CAL_GREGORIAN));
    flags = DATE_USE_ALT_CALENDAR;
  }
  if (!IsEraCalendar(calendar)) return eras;
  wchar_t localeName[LOCALE_NAME_MAX_LENGTH] = {};
  if (!LCIDToLocaleName(lcid, localeName, LOCALE_NAME_MAX_LENGTH, 0)) return eras;
  const std::vector<String> names = CalendarInfo(localeName, calendar, CAL_SERASTRING);
  const std::vector<String> shortNames = CalendarInfo(localeName, calendar, CAL_SABBREVERASTRING);
  const std::vector<String> offsets = CalendarInfo(localeName, calendar, CAL_IYEAROFFSETRANGE);
  // An era needs both a name and an offset, so the shorter of the two lists ends the loop. A
  // missing short name is replaced by the first character of the full name.
  for (size_t i = 0; i < names.size() && i < offsets.size(); ++i) {
    if (names[i].empty()) continue;
    TEraInfo era;
    era.EraName = names[i];
    era.EraShortName = i < shortNames.size() && !shortNames[i].empty() ? shortNames[i] : names[i].substr(0, 1);
    // Eras that begin in a year give that year (the era's year 1); a
    // calendar with one era counted from long before gives the number to
    // subtract, as zero or below.
    const int value = StrToIntDef(offsets[i], 0);
    // A starting year of 2019 gives the offset 2018, so 2019 - 2018 = 1 is the era's first year.
    // With an offset of -543, 2024 becomes 2024 + 543 = 2567. Eras of that second kind keep the
    // initial EraStart.
    if (value > 0) {
      era.EraOffset = value - 1;
      era.EraStart = EraFirstDay(lcid, flags, value, era.EraName);
    } else {
      era.EraOffset = value;
    }
    eras.push_back(era);
  }
  // The end dates below are taken from the following entry, so the eras must be in order of their
  // start first. Eras with the same start keep the system's order.
  std::stable_sort(eras.begin(), eras.end(),
                   [](const TEraInfo& a, const TEraInfo& b) { return a.EraStart < b.EraStart; });
  // An era ends on the day before the next one starts. The last era keeps its initial EraEnd.
  // Writing the test as i + 1 < size avoids the unsigned underflow that size - 1 would have on an
  // empty list.
  for (size_t i = 0; i + 1 < eras.size(); ++i) eras[i].EraEnd = eras[i + 1].EraStart - 1;
  return eras;
}

}  // namespace

// A locale that is not installed is replaced by the thread's. The members of the new
// TFormatSettings serve as fallbacks below, so a setting the system cannot supply keeps its
// initial value.
TFormatSettings TFormatSettings::Create(unsigned long locale) {
  LCID lcid = static_cast<LCID>(locale);
  if (!IsValidLocale(lcid, LCID_INSTALLED)) lcid = GetThreadLocale();
  TFormatSettings s;
  for (int i = 0; i < 12; ++i) {
    // The month constants of Windows are consecutive, so adding 0 to 11 to the January constant
    // reaches the other months.
    s.ShortMonthNames[i] = LocaleString(lcid, LOCALE_SABBREVMONTHNAME1 + i, s.ShortMonthNames[i]);
    s.LongMonthNames[i] = LocaleString(lcid, LOCALE_SMONTHNAME1 + i, s.LongMonthNames[i]);
  }
  for (int i = 0; i < 7; ++i) {
    // The locale's day names start with Monday, the platform's with Sunday.
    const int day = (i + 6) % 7;
    // For i = 0 (Sunday), day is (0 + 6) % 7 = 6, the locale's seventh name. For i = 1 (Monday),
    // it is 0, the locale's first.
    s.ShortDayNames[i] = LocaleString(lcid, LOCALE_SABBREVDAYNAME1 + day, s.ShortDayNames[i]);
    s.LongDayNames[i] = LocaleString(lcid, LOCALE_SDAYNAME1 + day, s.LongDayNames[i]);
  }
  s.CurrencyString = LocaleString(lcid, LOCALE_SCURRENCY, s.CurrencyString);
  s.CurrencyFormat = Byte(LocaleInt(lcid, LOCALE_ICURRENCY, s.CurrencyFormat));
  s.NegCurrFormat = Byte(LocaleInt(lcid, LOCALE_INEGCURR, s.NegCurrFormat));
  s.ThousandSeparator = LocaleChar(lcid, LOCALE_STHOUSAND, s.ThousandSeparator);
  s.DecimalSeparator = LocaleChar(lcid, LOCALE_SDECIMAL, s.DecimalSeparator);
  s.CurrencyDecimals = Byte(LocaleInt(lcid, LOCALE_ICURRDIGITS, s.CurrencyDecimals));
  s.DateSeparator = LocaleChar(lcid, LOCALE_SDATE, s.DateSeparator);
  s.ShortDateFormat = TranslateDateFormat(lcid, LocaleString(lcid, LOCALE_SSHORTDATE, s.ShortDateFormat));
  s.LongDateFormat = TranslateDateFormat(lcid, LocaleString(lcid, LOCALE_SLONGDATE, s.LongDateFormat));
  s.TimeSeparator = LocaleChar(lcid, LOCALE_STIME, s.TimeSeparator);
  s.TimeAMString = LocaleString(lcid, LOCALE_S1159, s.TimeAMString);
  s.TimePMString = LocaleString(lcid, LOCALE_S2359, s.TimePMString);
  s.ListSeparator = LocaleChar(lcid, LOCALE_SLIST, s.ListSeparator);
  // The time formats are built from the locale's flags, not taken from its
  // format strings: those use "tt" for the AM/PM text, which in the
  // platform's formats means the long time format.
  const String hour = LocaleInt(lcid, LOCALE_ITLZERO, 0) == 0 ? L"h" : L"hh";
  String prefix, postfix;
  // LOCALE_ITIME is 0 for a 12-hour clock, and just then an AM/PM marker is needed.
  // LOCALE_ITIMEMARKPOSN puts it after the time when 0 and before it otherwise, giving "h:mm AMPM"
  // or "AMPM h:mm".
  if (LocaleInt(lcid, LOCALE_ITIME, 0) == 0) {
    if (LocaleInt(lcid, LOCALE_ITIMEMARKPOSN, 0) == 0)
      postfix = L" AMPM";
    else
      prefix = L"AMPM ";
  }
  s.ShortTimeFormat = prefix + hour + L":mm" + postfix;
  s.LongTimeFormat = prefix + hour + L":mm:ss" + postfix;
  s.TwoDigitYearCenturyWindow = 50;
  s.EraInfo = LocaleEras(lcid);
  return s;
}

TFormatSettings TFormatSettings::Create() { return Create(GetThreadLocale()); }

// One set of settings shared by the whole program, built from the thread's locale on the first
// call. The reference is writable, so a change made through it is seen by later callers.
TFormatSettings& FormatSettings() {
  static TFormatSettings settings = TFormatSettings::Create();
  return settings;
}

// Assigns into the shared object, so references obtained earlier stay valid and see the new
// values. Changes that callers made to the settings are overwritten.
void GetFormatSettings() { FormatSettings() = TFormatSettings::Create(); }

// Filled once, on the first call. GetFormatSettings does not refresh it, so a later change of the
// thread locale does not show here.
const TSysLocale& SysLocale() {
  static const TSysLocale locale = [] {
    TSysLocale l;
    l.DefaultLCID = GetThreadLocale();
    l.PriLangID = PRIMARYLANGID(LANGIDFROMLCID(l.DefaultLCID));
    l.SubLangID = SUBLANGID(LANGIDFROMLCID(l.DefaultLCID));
    l.FarEast = GetSystemMetrics(SM_DBCSENABLED) != 0;
    l.MiddleEast = GetSystemMetrics(SM_MIDEASTENABLED) != 0;
    return l;
  }();
  return locale;
}

// ---------------------------------------------------------------------------
// Integers and Booleans
// ---------------------------------------------------------------------------

namespace {

// Writes the digits backwards from the end of the buffer. The largest UInt64 has 20 digits, so 24
// characters leave room for the sign. `v` is the magnitude, and the loop runs at least once so
// that zero gives "0".
String UnsignedDigits(UInt64 v, bool negative) {
  Char buffer[24];
  Char* p = buffer + 24;
  do {
    *--p = Char(L'0' + v % 10);
    v /= 10;
  } while (v);
  if (negative) *--p = L'-';
  return String(p, buffer + 24);
}

// Collects the lowest digit first, pads with zeros and then reverses, which brings the padding to
// the front. `digits` is a minimum width, capped at 32, and does not cut the number: 255 gives
// "00FF" with 4 digits and "FF" with 1.
String HexDigits(UInt64 v, int digits) {
  static const Char kHex[] = L"0123456789ABCDEF";
  String s;
  do {
    s += kHex[v & 15];
    v >>= 4;
  } while (v);
  if (digits > 32) digits = 32;
  while (int(s.size()) < digits) s += L'0';
  std::reverse(s.begin(), s.end());
  return s;
}

// The platform's integer syntax: blanks, sign, then decimal digits or hex
// digits after "$", "x", "X", "0x" or "0X". `limit` is the largest magnitude
// a decimal value may have (the negative side may be one more); hex values
// may use all `bits` and are taken as two's complement.
bool ParseInteger(const String& s, int bits, Int64& out) {
  size_t i = 0;
  const size_t n = s.size();
  while (i < n && s[i] == L' ') ++i;
  bool negative = false;
  if (i < n && (s[i] == L'-' || s[i] == L'+')) negative = s[i++] == L'-';
  bool hex = false;
  if (i < n && (s[i] == L'$' || s[i] == L'x' || s[i] == L'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < n && s[i] == L'0' && (s[i + 1] == L'x' || s[i + 1] == L'X')) {
    hex = true;
    i += 2;
  }
  // A text that ends here has no digits: an empty one, blanks alone, "-" or "$". Trailing blanks
  // are not skipped, so "12 " fails in the loop below.
  if (i >= n) return false;
  // The largest value that fits in `bits` bits, with no sign bit set aside. Shifting a 64-bit one
  // by 64 would be undefined, hence the separate case.
  const UInt64 max = bits == 64 ? ~UInt64(0) : (UInt64(1) << bits) - 1;
  UInt64 v = 0;
  for (; i < n; ++i) {
    const Char c = s[i];
    unsigned d;
    if (c >= L'0' && c <= L'9')
      d = unsigned(c - L'0');
    else if (hex && c >= L'a' && c <= L'f')
      d = unsigned(c - L'a' + 10);
    else if (hex && c >= L'A' && c <= L'F')
      d = unsigned(c - L'A' + 10);
    else
      return false;
    const unsigned base = hex ? 16 : 10;
    // Tests before multiplying, so v * base + d cannot pass `max` or wrap around. With 32 bits and
    // v = 429496729, the digit 5 passes because (4294967295 - 5) / 10 is 429496729. The digit 6
    // gives 429496728 and is refused.
    if (v > (max - d) / base) return false;
    v = v * base + d;
  }
  if (hex) {
    // Reinterpret the bits, then apply the sign.
    Int64 r = bits == 64 ? Int64(v) : Int64(std::int32_t(std::uint32_t(v)));
    // With 32 bits, "$FFFFFFFF" becomes -1 and "-$FFFFFFFF" becomes 1. The negation is done
    // unsigned because negating the lowest Int64 would overflow.
    out = negative ? Int64(0 - UInt64(r)) : r;
    return true;
  }
  // Decimal numbers must also fit the signed range, which is narrower than `max`. With 32 bits,
  // 2147483647 is the limit, and 2147483648 passes with a minus sign.
  const UInt64 positiveLimit = (UInt64(1) << (bits - 1)) - 1;
  if (v > positiveLimit + (negative ? 1 : 0)) return false;
  out = negative ? Int64(0 - v) : Int64(v);
  return true;
}

}  // namespace

String IntToStr(int value) { return IntToStr(Int64(value)); }
String IntToStr(long value) { return IntToStr(Int64(value)); }
String IntToStr(unsigned value) { return UnsignedDigits(value, false); }
String IntToStr(unsigned long value) { return UnsignedDigits(value, false); }
String IntToStr(Int64 value) {
  // Subtracting from zero in unsigned arithmetic gives the right magnitude even for the lowest
  // Int64, whose positive counterpart does not fit in Int64.
  return value < 0 ? UnsignedDigits(0 - UInt64(value), true) : UnsignedDigits(UInt64(value), false);
}
String IntToStr(UInt64 value) { return UnsignedDigits(value, false); }
String UIntToStr(UInt64 value) { return UnsignedDigits(value, false); }

// The cast to 32 bits stops a negative value from being sign-extended to 64, so -1 gives
// "FFFFFFFF" rather than sixteen digits. The Int64 overload does give sixteen.
String IntToHex(int value, int digits) { return HexDigits(std::uint32_t(value), digits); }
String IntToHex(unsigned value, int digits) { return HexDigits(value, digits); }
String IntToHex(long value, int digits) { return HexDigits(std::uint32_t(value), digits); }
String IntToHex(unsigned long value, int digits) { return HexDigits(std::uint32_t(value), digits); }
String IntToHex(Int64 value, int digits) { return HexDigits(UInt64(value), digits); }
String IntToHex(UInt64 value, int digits) { return HexDigits(value, digits); }

// `value` is written on success alone, so a caller's variable keeps its content when the text is
// refused.
bool TryStrToInt(const String& s, int& value) {
  Int64 v;
  if (!ParseInteger(s, 32, v)) return false;
  value = int(v);
  return true;
}

int StrToInt(const String& s) {
  int v;
  // ConvertError throws, so the uninitialized `v` is not returned. StrToInt64 and StrToBool rely
  // on this in the same way.
  if (!TryStrToInt(s, v)) ConvertError(L"integer value", s);
  return v;
}

int StrToIntDef(const String& s, int def) {
  int v;
  return TryStrToInt(s, v) ? v : def;
}

bool TryStrToInt64(const String& s, Int64& value) { return ParseInteger(s, 64, value); }

Int64 StrToInt64(const String& s) {
  Int64 v;
  if (!TryStrToInt64(s, v)) ConvertError(L"integer value", s);
  return v;
}

Int64 StrToInt64Def(const String& s, Int64 def) {
  Int64 v;
  return TryStrToInt64(s, v) ? v : def;
}

String BoolToStr(bool value, bool useBoolStrs) {
  if (useBoolStrs) return value ? L"True" : L"False";
  return value ? L"-1" : L"0";
}

// Accepts the words in any case, then falls back to a number, where anything but zero is true.
// That is how the "-1" and "0" from BoolToStr are read back. `value` stays untouched when the text
// is neither.
bool TryStrToBool(const String& s, bool& value) {
  if (SameText(s, L"True")) {
    value = true;
    return true;
  }
  if (SameText(s, L"False")) {
    value = false;
    return true;
  }
  double d;
  if (TryStrToFloat(s, d)) {
    value = d != 0;
    return true;
  }
  return false;
}

bool StrToBool(const String& s) {
  bool v;
  if (!TryStrToBool(s, v)) ConvertError(L"boolean value", s);
  return v;
}

bool StrToBoolDef(const String& s, bool def) {
  bool v;
  return TryStrToBool(s, v) ? v : def;
}

// ---------------------------------------------------------------------------
// Case and comparison
// ---------------------------------------------------------------------------

namespace {

// Changes the 26 ASCII letters and nothing else, so results do not depend on the locale. Upper and
// lower case lie 32 apart.
constexpr Char AsciiUpper(Char c) { return c >= L'a' && c <= L'z' ? Char(c - 32) : c; }
constexpr Char AsciiLower(Char c) { return c >= L'A' && c <= L'Z' ? Char(c + 32) : c; }

// The Windows functions called here take lengths as int, so a larger size is cut to INT_MAX
// instead of turning negative.
int Clamp(size_t n) { return n > size_t(INT_MAX) ? INT_MAX : int(n); }

int LocaleCompare(std::wstring_view a, std::wstring_view b, DWORD flags) {
  // CompareStringW returns 1, 2 or 3 for less, equal and greater. Subtracting CSTR_EQUAL, which is
  // 2, gives -1, 0 or 1.
  return CompareStringW(LOCALE_USER_DEFAULT, flags, a.data(), Clamp(a.size()), b.data(), Clamp(b.size())) -
         CSTR_EQUAL;
}

}  // namespace

String UpperCase(std::wstring_view s) {
  String r(s);
  for (Char& c : r) c = AsciiUpper(c);
  return r;
}

String LowerCase(std::wstring_view s) {
  String r(s);
  for (Char& c : r) c = AsciiLower(c);
  return r;
}

String AnsiUpperCase(std::wstring_view s) {
  String r(s);
  // Converts in place and by the system's rules, so accented letters change too, unlike in
  // UpperCase. StringReplace depends on the length staying the same.
  if (!r.empty()) CharUpperBuffW(r.data(), DWORD(r.size()));
  return r;
}

String AnsiLowerCase(std::wstring_view s) {
  String r(s);
  if (!r.empty()) CharLowerBuffW(r.data(), DWORD(r.size()));
  return r;
}

// Orders by the numeric value of the characters, not by the locale. When one string is the start
// of the other, the shorter comes first: "ab" against "abc" gives -1.
int CompareStr(std::wstring_view a, std::wstring_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return int(a[i]) - int(b[i]);
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

int CompareText(std::wstring_view a, std::wstring_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    // Folds ASCII letters alone, so "é" and "É" count as different here, while AnsiCompareText
    // leaves the matter to the locale.
    const Char x = AsciiUpper(a[i]), y = AsciiUpper(b[i]);
    if (x != y) return int(x) - int(y);
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

bool SameStr(std::wstring_view a, std::wstring_view b) { return a == b; }
bool SameText(std::wstring_view a, std::wstring_view b) { return a.size() == b.size() && CompareText(a, b) == 0; }

int AnsiCompareStr(std::wstring_view a, std::wstring_view b) { return LocaleCompare(a, b, 0); }
int AnsiCompareText(std::wstring_view a, std::wstring_view b) { return LocaleCompare(a, b, NORM_IGNORECASE); }
// Equality here is the locale's, so strings made of different characters can match, such as a
// precomposed letter and its decomposed form. SameStr requires identical characters.
bool AnsiSameStr(std::wstring_view a, std::wstring_view b) { return AnsiCompareStr(a, b) == 0; }
bool AnsiSameText(std::wstring_view a, std::wstring_view b) { return AnsiCompareText(a, b) == 0; }

// ---------------------------------------------------------------------------
// Substrings
// ---------------------------------------------------------------------------

String Trim(std::wstring_view s) {
  // Everything up to and including the space character is cut, so tabs, line breaks and other
  // control characters go too. In a string of nothing but blanks, `b` reaches the end and the
  // result is empty.
  size_t b = 0, e = s.size();
  while (b < e && s[b] <= L' ') ++b;
  while (e > b && s[e - 1] <= L' ') --e;
  return String(s.substr(b, e - b));
}

String TrimLeft(std::wstring_view s) {
  size_t b = 0;
  while (b < s.size() && s[b] <= L' ') ++b;
  return String(s.substr(b));
}

String TrimRight(std::wstring_view s) {
  size_t e = s.size();
  while (e > 0 && s[e - 1] <= L' ') --e;
  return String(s.substr(0, e));
}

int Pos(std::wstring_view sub, std::wstring_view s) { return PosEx(sub, s, 1); }

int PosEx(std::wstring_view sub, std::wstring_view s, int offset) {
  // Positions count from 1, and 0 means not found. An empty `sub` is not found anywhere. Searching
  // "banana" for "a" from offset 3 starts at index 2, finds index 3 and returns 4.
  if (sub.empty() || offset < 1 || size_t(offset) > s.size()) return 0;
  const size_t at = s.find(sub, size_t(offset - 1));
  return at == std::wstring_view::npos ? 0 : int(at) + 1;
}

String Copy(std::wstring_view s, int index, int count) {
  // An index below 1 becomes 1 without shortening `count`. The check on the next line is needed
  // because substr throws when it starts past the end; a count that is too large is simply
  // clipped, so ("abc", 2, 10) gives "bc".
  if (index < 1) index = 1;
  if (count <= 0 || size_t(index) > s.size()) return String();
  return String(s.substr(size_t(index - 1), size_t(count)));
}

void Delete(String& s, int index, int count) {
  // An index outside the string leaves it unchanged. This differs from Copy and Insert, which
  // raise an index below 1 to 1.
  if (index < 1 || count <= 0 || size_t(index) > s.size()) return;
  s.erase(size_t(index - 1), size_t(count));
}

void Insert(std::wstring_view sub, String& s, int index) {
  if (index < 1) index = 1;
  // An index past the end appends `sub`.
  const size_t at = std::min(size_t(index - 1), s.size());
  s.insert(at, sub);
}

String StringReplace(std::wstring_view s, std::wstring_view oldPattern, std::wstring_view newPattern,
                     TReplaceFlags flags) {
  // An empty pattern would be found at the same place again and again, and the loop would not end.
  if (oldPattern.empty()) return String(s);
  const bool ignoreCase = flags.Contains(rfIgnoreCase);
  // Upper-casing keeps the length, so positions in the folded copies are
  // positions in the original.
  const String foldedText = ignoreCase ? AnsiUpperCase(s) : String();
  const String foldedPattern = ignoreCase ? AnsiUpperCase(oldPattern) : String();
  const std::wstring_view text = ignoreCase ? std::wstring_view(foldedText) : s;
  const std::wstring_view pattern = ignoreCase ? std::wstring_view(foldedPattern) : oldPattern;
  String result;
  size_t from = 0;
  for (;;) {
    const size_t at = text.find(pattern, from);
    if (at == std::wstring_view::npos) break;
    // Matches are found in `text`, which may be folded, but the copied parts come from `s` and so
    // keep their case. The search goes on behind the match and does not look at inserted text:
    // replacing every "aa" in "aaa" with "b" gives "ba".
    result.append(s.substr(from, at - from));
    result.append(newPattern);
    from = at + pattern.size();
    if (!flags.Contains(rfReplaceAll)) break;
  }
  result.append(s.substr(from));
  return result;
}

String QuotedStr(std::wstring_view s) { return AnsiQuotedStr(s, L'\''); }

// Quotes inside are doubled so that AnsiExtractQuotedStr can tell them from the closing one: it's
// becomes 'it''s'.
String AnsiQuotedStr(std::wstring_view s, Char quote) {
  String r(1, quote);
  for (Char c : s) {
    r += c;
    if (c == quote) r += c;
  }
  r += quote;
  return r;
}

String AnsiExtractQuotedStr(const Char*& src, Char quote) {
  // `src` must be null-terminated or null. Without an opening quote it does not move, which lets a
  // caller tell this case from an empty quoted string, where the result is empty as well.
  if (!src || *src != quote) return String();
  const Char* p = src + 1;
  String r;
  while (*p) {
    if (*p == quote) {
      // A single quote ends the string, and `p` moves past it. Of a doubled quote, the first is
      // skipped and the second is added to the result. Reading p[1] stays within the text because
      // the terminating null follows at the latest.
      if (p[1] != quote) {
        ++p;
        break;
      }
      ++p;
    }
    r += *p++;
  }
  // The caller continues right behind the closing quote, or at the terminating null when there was
  // none.
  src = p;
  return r;
}

String AnsiDequotedStr(std::wstring_view s, Char quote) {
  const String text(s);   // null-terminated for the extraction
  const Char* p = text.c_str();
  String r = AnsiExtractQuotedStr(p, quote);
  // Unquoted, or quoted without its closing quote: the text stays as it is.
  if ((r.empty() || *p == 0) && !text.empty() && (text.front() != quote || text.back() != quote)) return text;
  return r;
}

String StringOfChar(Char ch, int count) { return count > 0 ? String(size_t(count), ch) : String(); }

String DupeString(std::wstring_view s, int count) {
  String r;
  if (count <= 0) return r;
  r.reserve(s.size() * size_t(count));
  for (int i = 0; i < count; ++i) r.append(s);
  return r;
}

bool IsDelimiter(std::wstring_view delimiters, std::wstring_view s, int index) {
  if (index < 1 || size_t(index) > s.size()) return false;
  return delimiters.find(s[size_t(index - 1)]) != std::wstring_view::npos;
}

int LastDelimiter(std::wstring_view delimiters, std::wstring_view s) {
  // Returns a position counted from 1, with 0 for none. The file-name functions build on that:
  // with 0, ExtractFilePath copies nothing and ExtractFileName starts at 1 and takes the whole
  // name.
  const size_t at = s.find_last_of(delimiters);
  return at == std::wstring_view::npos ? 0 : int(at) + 1;
}

String AdjustLineBreaks(std::wstring_view s, TTextLineBreakStyle style) {
  const std::wstring_view lineBreak = style == tlbsCRLF ? L"\r\n" : L"\n";
  String r;
  r.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    const Char c = s[i];
    if (c == L'\r' || c == L'\n') {
      // CR LF and LF CR each count as one break. Two equal characters do not pair up, so an empty
      // line written as "\n\n" is kept.
      const Char pair = c == L'\r' ? L'\n' : L'\r';
      if (i + 1 < s.size() && s[i + 1] == pair) ++i;
      r.append(lineBreak);
    } else {
      r += c;
    }
  }
  return r;
}

std::size_t StrLen(const Char* s) { return s ? std::wcslen(s) : 0; }
String WideCharToString(const Char* s) { return s ? String(s) : String(); }
String WideCharLenToString(const Char* s, int length) {
  return s && length > 0 ? String(s, size_t(length)) : String();
}

// ---------------------------------------------------------------------------
// Code pages
// ---------------------------------------------------------------------------

namespace {

std::string ToCodePage(std::wstring_view s, UINT codePage) {
  if (s.empty()) return std::string();
  // The first call measures and the second converts. As the length is passed explicitly, no
  // terminating null is counted or written. Empty input is handled above because the function
  // rejects a length of 0. If measuring fails, the result is empty.
  const int n = WideCharToMultiByte(codePage, 0, s.data(), Clamp(s.size()), nullptr, 0, nullptr, nullptr);
  std::string r(size_t(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(codePage, 0, s.data(), Clamp(s.size()), r.data(), n, nullptr, nullptr);
  return r;
}

String FromCodePage(std::string_view s, UINT codePage) {
  if (s.empty()) return String();
  // Measures and then converts, as ToCodePage does, with the size counted in wide characters.
  const int n = MultiByteToWideChar(codePage, 0, s.data(), Clamp(s.size()), nullptr, 0);
  String r(size_t(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(codePage, 0, s.data(), Clamp(s.size()), r.data(), n);
  return r;
}

}  // namespace

UTF8String UTF8Encode(std::wstring_view s) { return ToCodePage(s, CP_UTF8); }
String UTF8Decode(std::string_view s) { return FromCodePage(s, CP_UTF8); }
String UTF8ToString(std::string_view s) { return FromCodePage(s, CP_UTF8); }
AnsiString StringToAnsi(std::wstring_view s, unsigned codePage) { return ToCodePage(s, codePage); }
String AnsiToString(std::string_view s, unsigned codePage) { return FromCodePage(s, codePage); }

// ---------------------------------------------------------------------------
// Hot keys
// ---------------------------------------------------------------------------

String StripHotkey(std::wstring_view text) { return StripHotkey(text, SysLocale().FarEast); }

String StripHotkey(std::wstring_view text, bool farEast) {
  String r;
  r.reserve(text.size());
  const size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    if (text[i] != L'&') {
      r += text[i];
      continue;
    }
    // CJK captions put the hot key after the text: "文件(&F)".
    if (farEast && !r.empty() && r.back() == L'(' && i + 2 < n && text[i + 2] == L')') {
      // The "(" has already been copied, so it is taken back. In "文件(&F)" the mark is at index 3.
      // Adding 2 moves to the ")" at index 5, and the loop's own step goes past it, leaving "文件".
      r.pop_back();
      i += 2;
      continue;
    }
    // The character after a mark is kept as it is, so "&&" leaves one "&".
    if (i + 1 < n) r += text[++i];
  }
  return r;
}

// A later mark replaces an earlier one and "&&" is skipped as a literal, so "&File && &Open" gives
// "O". The letter keeps its case, and a mark at the very end is ignored.
String GetHotkey(std::wstring_view text) {
  String r;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'&' && i + 1 < text.size()) {
      ++i;
      if (text[i] != L'&') r = String(1, text[i]);
    }
  }
  return r;
}

// ---------------------------------------------------------------------------
// File names and files
// ---------------------------------------------------------------------------

namespace {
constexpr std::wstring_view kPathDelimiters = L"\\:";
// Path delimiters are included so that a dot in a directory name is not taken for an extension: in
// "C:\a.b\name" the last delimiter is the backslash, and the name has no extension.
constexpr std::wstring_view kExtDelimiters = L".\\:";
}  // namespace

String IncludeTrailingPathDelimiter(std::wstring_view path) {
  String r(path);
  if (r.empty() || r.back() != PathDelim) r += PathDelim;
  return r;
}

String ExcludeTrailingPathDelimiter(std::wstring_view path) {
  String r(path);
  if (!r.empty() && r.back() == PathDelim) r.pop_back();
  return r;
}

String ExtractFilePath(std::wstring_view fileName) {
  // The delimiter stays in the result: "C:\dir\name" gives "C:\dir\" and "C:name" gives "C:".
  return Copy(fileName, 1, LastDelimiter(kPathDelimiters, fileName));
}

String ExtractFileDir(std::wstring_view fileName) {
  // In "C:\dir\name" the last delimiter is at 7 and an "r" precedes it, so 6 characters remain. In
  // "C:\name" it is at 3 with a ":" before it, so all 3 are kept.
  int i = LastDelimiter(kPathDelimiters, fileName);
  // "C:\dir\name" gives "C:\dir", but a root keeps its delimiter: "C:\", "\".
  if (i > 1 && fileName[size_t(i - 1)] == PathDelim && !IsDelimiter(kPathDelimiters, fileName, i - 1)) --i;
  return Copy(fileName, 1, i);
}

String ExtractFileName(std::wstring_view fileName) {
  return Copy(fileName, LastDelimiter(kPathDelimiters, fileName) + 1);
}

String ExtractFileExt(std::wstring_view fileName) {
  const int i = LastDelimiter(kExtDelimiters, fileName);
  if (i > 0 && fileName[size_t(i - 1)] == L'.') return Copy(fileName, i);
  return String();
}

String ChangeFileExt(std::wstring_view fileName, std::wstring_view extension) {
  int i = LastDelimiter(kExtDelimiters, fileName);
  // Without an extension, `i` is set one past the end, so the whole name is kept and the new
  // extension appended. `extension` brings its own dot: "name.txt" with ".bak" keeps 4 characters
  // and becomes "name.bak".
  if (i == 0 || fileName[size_t(i - 1)] != L'.') i = int(fileName.size()) + 1;
  return Copy(fileName, 1, i - 1) + String(extension);
}

bool FileExists(const String& fileName) {
  // The result is also false when the attributes cannot be read for another reason, such as denied
  // access.
  const DWORD a = GetFileAttributesW(fileName.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(const String& directory) {
  const DWORD a = GetFileAttributesW(directory.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

namespace {
bool ForceDirectory(const String& directory) {
  const String dir = ExcludeTrailingPathDelimiter(directory);
  // Nothing to create: the parent of a relative name, a root, a drive, a
  // name that is its own parent ("xyz:"), or an existing directory.
  if (dir.empty() || (dir.size() == 2 && dir[1] == DriveDelim) || DirectoryExists(dir)) return true;
  // CreateDirectoryW makes one level at a time, so the parents come first. For "C:\a\b" the calls
  // go down through "C:\a\" to "C:\", which is cut to "C:" and ends the recursion. Then "C:\a" and
  // "C:\a\b" are created on the way back. Levels already made remain if a later one fails.
  const String parent = ExtractFilePath(dir);
  if (parent == dir) return true;
  if (!ForceDirectory(parent)) return false;
  // Someone else may have created it in between.
  return CreateDirectoryW(dir.c_str(), nullptr) || DirectoryExists(dir);
}
}  // namespace

// An empty name is refused here, although ForceDirectory accepts it, because there it stands for
// the parent of a relative name.
bool ForceDirectories(const String& directory) { return !directory.empty() && ForceDirectory(directory); }

bool DeleteFile(const String& fileName) { return DeleteFileW(fileName.c_str()) != 0; }

String GetCurrentDir() {
  // Asked with no buffer, the function returns the size including the terminating null. On success
  // it returns the length without it, so got < n means the path fitted. A larger value means the
  // directory changed in between, and the loop tries again with more room.
  DWORD n = GetCurrentDirectoryW(0, nullptr);
  for (;;) {
    String r(n, L'\0');
    const DWORD got = GetCurrentDirectoryW(n, r.data());
    if (got == 0) return String();
    if (got < n) {
      r.resize(got);
      return r;
    }
    n = got + 1;
  }
}

// Does not return. `what` completes the message, as in "'abc' is not a valid integer value".
void ConvertError(const Char* what, const String& s) {
  throw EConvertError(L"'" + s + L"' is not a valid " + what);
}

String OSErrorText(DWORD code) {
  wchar_t* buf = nullptr;
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address in
  // `buf`, which is why the pointer's own address is passed. Inserts are ignored because no
  // arguments are supplied for placeholders such as %1.
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      code, 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
  String text;
  if (n && buf) text.assign(buf, n);
  // The text has been copied by now, and the system's buffer has to be released with LocalFree.
  if (buf) LocalFree(buf);
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) text.pop_back();
  // Codes without a system message still give a usable text, such as "System error 12345".
  if (text.empty()) text = L"System error " + std::to_wstring(code);
  return text;
}
