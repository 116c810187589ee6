// Number text: Currency arithmetic, floating-point and currency formatting
// (FloatToStrF, FormatFloat pictures), text to number, and Format.
#include "platform/WinApi.h"
#include "platform/core/SysUtils.h"
#include "platform/core/SysUtilsInternal.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <optional>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------
// Currency
// ---------------------------------------------------------------------------

namespace {

// Two to the 63rd is a power of two, so it is exact in floating point, while the largest Int64 may
// not be. That is why the upper test in RoundedRaw is exclusive.
constexpr long double kTwo63 = 9223372036854775808.0L;

// Turns a value already scaled to ten-thousandths into the stored integer. The range test is
// written negated so that NaN, which fails both comparisons, also throws instead of reaching the
// cast, where it would be undefined.
Int64 RoundedRaw(long double scaled) {
  const long double r = std::nearbyintl(scaled);   // halves to even
  if (!(r >= -kTwo63 && r < kTwo63)) throw EInvalidOp(L"Invalid floating point operation");
  return static_cast<Int64>(r);
}

}  // namespace

// Value counts ten-thousandths, so 1.5 is stored as 15000. A double outside the Int64 range after
// scaling raises EInvalidOp.
Currency::Currency(double v) : Value(RoundedRaw(static_cast<long double>(v) * 10000.0L)) {}

Currency& Currency::operator*=(Currency o) {
  // Both factors carry the scale of 10000, so one scale is divided out again: 1.5 * 2 is 15000 *
  // 20000 / 10000 = 30000, which is 3.
  Value = RoundedRaw(static_cast<long double>(Value) * static_cast<long double>(o.Value) / 10000.0L);
  return *this;
}

Currency& Currency::operator/=(Currency o) {
  // Tested first so that a zero divisor raises EZeroDivide; the infinity or NaN from the division
  // would otherwise surface as EInvalidOp from RoundedRaw.
  if (o.Value == 0) throw EZeroDivide(L"Floating point division by zero");
  // The quotient of two scaled values has lost the scale, so the dividend is scaled once more: 3 /
  // 2 is 30000 * 10000 / 20000 = 15000.
  Value = RoundedRaw(static_cast<long double>(Value) * 10000.0L / static_cast<long double>(o.Value));
  return *this;
}

// A null pointer becomes empty text of length 0, which also keeps wcslen from being called on
// null.
TVarRec::TVarRec(const Char* v) : VType(vtUnicodeString), VString{v ? v : L"", v ? std::wcslen(v) : 0} {}

// ---------------------------------------------------------------------------
// Decimal digits of a number
// ---------------------------------------------------------------------------

namespace {

// A number to format: a double, or a Currency taken exactly.
struct TNumber {
  // Selects the field that holds the number: Raw when true, Float when false. The other one stays
  // 0.
  bool IsCurrency = false;
  double Float = 0;
  Int64 Raw = 0;

  static TNumber Of(double v) { return TNumber{false, v, 0}; }
  static TNumber Of(Currency c) { return TNumber{true, 0, c.Value}; }
  // False for NaN and for negative zero, since neither compares below 0.
  bool IsNegative() const { return IsCurrency ? Raw < 0 : Float < 0; }
  bool IsZero() const { return IsCurrency ? Raw == 0 : Float == 0; }
  bool IsSpecial() const { return !IsCurrency && !std::isfinite(Float); }
  // The most significant digits a conversion can give.
  int MaxPrecision() const { return IsCurrency ? 19 : 18; }
};

// |value| = 0.Digits x 10^Exponent; no trailing zeros in Digits; zero has
// no digits.
struct TDecimal {
  // May be set while Digits is empty, because a double can be negative zero. Code that writes a
  // sign must therefore rule out Zero() as well.
  bool Negative = false;
  // Position of the decimal point relative to the start of Digits: 123.45 is "12345" with 3, and
  // 0.05 is "5" with -1.
  int Exponent = 0;
  std::string Digits;
  bool Zero() const { return Digits.empty(); }
};

// Digits are placed from the left, so dropping zeros at the end leaves the value and Exponent
// unchanged.
void StripTrailingZeros(TDecimal& d) {
  while (!d.Digits.empty() && d.Digits.back() == '0') d.Digits.pop_back();
  // Gives zero a single form, whatever exponent the digits had before they were removed.
  if (d.Digits.empty()) d.Exponent = 0;
}

// Gives the digits before any rounding to a requested format. The number must be finite: the text
// of an infinity or NaN has no "e" for the parsing below, so FloatToText and FormatPicture deal
// with those first.
TDecimal RawDecimal(const TNumber& n) {
  TDecimal d;
  if (n.IsCurrency) {
    d.Negative = n.Raw < 0;
    // Negating in unsigned arithmetic also works for the lowest Int64, whose magnitude of 2^63
    // does not fit in an Int64.
    UInt64 v = d.Negative ? 0 - UInt64(n.Raw) : UInt64(n.Raw);
    while (v) {
      // The remainders arrive lowest digit first, hence the insertion at the front.
      d.Digits.insert(d.Digits.begin(), char('0' + v % 10));
      v /= 10;
    }
    // The last four digits of Raw are decimals. 12.5 is Raw 125000, six digits, so the exponent is
    // 2; Raw 5 gives -3, which is 0.0005.
    d.Exponent = int(d.Digits.size()) - 4;
  } else {
    // signbit is used rather than a comparison, so negative zero is marked negative here.
    d.Negative = std::signbit(n.Float);
    if (n.Float == 0) return d;
    // 40 significant digits, correctly rounded: far more than a double
    // holds, so rounding them once more below is rounding the exact value
    // for every practical purpose.
    char buffer[64];
    // The sign is removed first, so the text starts with its one integer digit. 39 decimals make
    // 40 digits, and with point, "e", sign and a three-digit exponent the text is at most 46
    // characters.
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(n.Float), std::chars_format::scientific, 39);
    const std::string text(buffer, r.ptr);
    const size_t e = text.find('e');
    // Joins the digit before the point to those after it, leaving out the point at index 1.
    d.Digits = text.substr(0, 1) + text.substr(2, e - 2);
    // Scientific notation has one digit before the point, TDecimal none, so the exponent grows by
    // one: 1.25e+02 becomes "125" with 3.
    d.Exponent = std::atoi(text.c_str() + e + 1) + 1;
  }
  StripTrailingZeros(d);
  return d;
}

// Keeps `keep` significant digits, rounding half away from zero.
void RoundDigits(TDecimal& d, int keep) {
  // With no digits to drop the value stays as it is; no zeros are added, as DigitAt supplies them
  // on reading.
  if (d.Zero() || keep >= int(d.Digits.size())) return;
  // The rounding place lies more than one position left of the first digit, so the value is under
  // a tenth of that place and becomes zero. 0.004 at one decimal has Exponent -2 and gives -1
  // here.
  if (keep < 0) {
    d.Digits.clear();
    d.Exponent = 0;
    return;
  }
  // Half away from zero depends on the first dropped digit alone. With keep 0 that is the leading
  // digit: 0.06 at one decimal drops the 6 and rounds up to 0.1.
  const bool up = d.Digits[size_t(keep)] >= '5';
  d.Digits.resize(size_t(keep));
  if (up) {
    // Carries leftwards through the nines.
    int i = keep - 1;
    while (i >= 0 && d.Digits[size_t(i)] == '9') d.Digits[size_t(i--)] = '0';
    if (i >= 0) {
      ++d.Digits[size_t(i)];
    } else {
      // The carry ran off the front. "996" kept to two digits turns into "00", then "100", and the
      // exponent rises by one; the trailing zeros are stripped below.
      d.Digits.insert(d.Digits.begin(), '1');
      ++d.Exponent;
    }
  }
  StripTrailingZeros(d);
}

// At most `precision` significant digits and at most `decimals` digits after
// the decimal point.
TDecimal ToDecimal(const TNumber& n, int precision, int decimals) {
  TDecimal d = RawDecimal(n);
  if (d.Zero()) return d;
  // Converts the decimals limit into a count of significant digits: 123.456 at two decimals has 3
  // + 2 = 5. The count is negative for values far below the last decimal place.
  const Int64 byDecimals = Int64(d.Exponent) + decimals;
  // The tighter limit is applied in a single rounding; rounding once for each limit could push a
  // value up twice.
  RoundDigits(d, int(byDecimals < precision ? byDecimals : precision));
  return d;
}

// Reads a digit at any position. Past the end are the stripped trailing zeros, and a negative
// index stands for the zeros between the decimal point and the first digit, so callers need no
// bounds checks.
char DigitAt(const TDecimal& d, int index) {
  return index >= 0 && index < int(d.Digits.size()) ? d.Digits[size_t(index)] : '0';
}


// Expects a number for which IsSpecial is true; anything that is neither NaN nor negative comes
// out as INF.
String SpecialText(const TNumber& n) {
  if (std::isnan(n.Float)) return L"NAN";
  return n.Float < 0 ? L"-INF" : L"INF";
}

// A minus is written whenever the exponent is negative; alwaysSign only adds the plus. 5 with
// alwaysSign and two digits gives "+05".
String ExponentText(int exponent, bool alwaysSign, int minDigits) {
  String r;
  if (exponent < 0)
    r += L'-';
  else if (alwaysSign)
    r += L'+';
  String digits = IntToStr(exponent < 0 ? -exponent : exponent);
  while (int(digits.size()) < minDigits) digits.insert(digits.begin(), L'0');
  return r + digits;
}

// The amount must come without a sign, since each negative layout places its own minus or
// parentheses. The numbering agrees with the Windows locale values for positive and negative
// currency; 0 and unknown values take the default branch.
String ApplyCurrencyFormat(const String& amount, bool negative, const TFormatSettings& fs) {
  const String& c = fs.CurrencyString;
  if (!negative) {
    switch (fs.CurrencyFormat) {
      case 1: return amount + c;
      case 2: return c + L' ' + amount;
      case 3: return amount + L' ' + c;
      default: return c + amount;
    }
  }
  switch (fs.NegCurrFormat) {
    case 1: return L"-" + c + amount;
    case 2: return c + L"-" + amount;
    case 3: return c + amount + L"-";
    case 4: return L"(" + amount + c + L")";
    case 5: return L"-" + amount + c;
    case 6: return amount + L"-" + c;
    case 7: return amount + c + L"-";
    case 8: return L"-" + amount + L" " + c;
    case 9: return L"-" + c + L" " + amount;
    case 10: return amount + L" " + c + L"-";
    case 11: return c + L" " + amount + L"-";
    case 12: return c + L" -" + amount;
    case 13: return amount + L"- " + c;
    case 14: return L"(" + c + L" " + amount + L")";
    case 15: return L"(" + amount + L" " + c + L")";
    default: return L"(" + c + amount + L")";
  }
}

int ClampInt(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// Shared by the float, currency and Format conversions. The meaning of `digits` depends on the
// format: decimals for fixed, number and currency, but the least number of exponent digits for
// exponent and general.
String FloatToText(const TNumber& n, TFloatFormat format, int precision, int digits, const TFormatSettings& fs) {
  if (n.IsSpecial()) return SpecialText(n);
  precision = ClampInt(precision, 1, n.MaxPrecision());
  switch (format) {
    case ffExponent: {
      // INT_MAX / 2 decimals amounts to no limit on decimals, so precision alone decides the
      // rounding.
      const TDecimal d = ToDecimal(n, precision, INT_MAX / 2);
      String r = d.Negative && !d.Zero() ? L"-" : L"";
      r += Char(DigitAt(d, 0));
      if (precision > 1) {
        r += fs.DecimalSeparator;
        // The mantissa is filled up to the full precision: 1.5 at precision 4 is 1.500E+0.
        for (int i = 1; i < precision; ++i) r += Char(DigitAt(d, i));
      }
      // Exponent counts from a point before the first digit, while the text shows one digit in
      // front of the point, hence the minus one. Zero has no such digit and uses 0.
      return r + L'E' + ExponentText(d.Zero() ? 0 : d.Exponent - 1, true, ClampInt(digits, 0, 4));
    }
    case ffFixed:
    case ffNumber:
    case ffCurrency: {
      digits = ClampInt(digits, 0, 18);
      const TDecimal d = ToDecimal(n, precision, digits);
      // Too many integer digits for the precision: scientific notation.
      if (d.Exponent > precision) return FloatToText(n, ffGeneral, precision, 0, fs);
      std::string whole;
      // Digits may be shorter than the integer part: 1200 is "12" with Exponent 4, and DigitAt
      // adds the two zeros.
      for (int i = 0; i < d.Exponent; ++i) whole += DigitAt(d, i);
      if (whole.empty()) whole = "0";
      String r = format == ffFixed ? WidenDigits(whole) : GroupDigits(whole, fs.ThousandSeparator);
      if (digits > 0) {
        r += fs.DecimalSeparator;
        // Index Exponent is the first decimal. For 0.05 it is -1, so two decimals read as "0" and
        // "5".
        for (int i = 0; i < digits; ++i) r += Char(DigitAt(d, d.Exponent + i));
      }
      // Judged after rounding, so -0.001 at two decimals is 0.00 with no minus.
      const bool negative = d.Negative && !d.Zero();
      if (format == ffCurrency) return ApplyCurrencyFormat(r, negative, fs);
      return negative ? L"-" + r : r;
    }
    default: {   // ffGeneral
      const TDecimal d = ToDecimal(n, precision, INT_MAX / 2);
      if (d.Zero()) return L"0";
      String r = d.Negative ? L"-" : L"";
      const int count = int(d.Digits.size());
      // Larger numbers would need integer digits beyond the precision, smaller ones a long run of
      // zeros. At precision 15, 1E14 is written out and 1E15 is not; 0.00001 is written out, while
      // 0.000001 becomes 1E-6.
      if (d.Exponent > precision || d.Exponent < -4) {
        r += Char(d.Digits[0]);
        if (count > 1) r += fs.DecimalSeparator + WidenDigits(d.Digits.substr(1));
        return r + L'E' + ExponentText(d.Exponent - 1, false, ClampInt(digits, 0, 4));
      }
      if (d.Exponent <= 0) {
        r += L'0';
        r += fs.DecimalSeparator;
        // A negative exponent is the number of zeros after the point: 0.05 has -1 and gets one
        // zero before its 5.
        r.append(size_t(-d.Exponent), L'0');
        return r + WidenDigits(d.Digits);
      }
      for (int i = 0; i < d.Exponent; ++i) r += Char(DigitAt(d, i));
      if (count > d.Exponent) r += fs.DecimalSeparator + WidenDigits(d.Digits.substr(size_t(d.Exponent)));
      return r;
    }
  }
}

// ---------------------------------------------------------------------------
// Picture formats
// ---------------------------------------------------------------------------

// The sections of a picture, split at ";" outside quotes.
std::vector<String> SplitSections(const String& format) {
  // Starts with one section, so even an empty picture yields an element.
  std::vector<String> sections(1);
  // Holds the quote character that opened the current literal; the other kind of quote inside it
  // is plain text. The quotes stay in the section because the later passes have to recognise
  // literals too.
  Char quote = 0;
  for (Char c : format) {
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == L'"' || c == L'\'') {
      quote = c;
    } else if (c == L';') {
      sections.emplace_back();
      continue;
    }
    sections.back() += c;
  }
  return sections;
}

// An "E" without a sign after it is a plain letter of the picture.
bool IsExponentAt(const String& s, size_t i) {
  return (s[i] == L'E' || s[i] == L'e') && i + 1 < s.size() && (s[i + 1] == L'+' || s[i + 1] == L'-');
}

struct TPicture {
  int IntPlaces = 0;       // "0" and "#" before the decimal point
  int FracPlaces = 0;      // after it
  int MinInt = 0;          // integer digits always shown (from the first "0")
  int MinFrac = 0;         // fraction digits always shown (to the last "0")
  bool Thousands = false;
  bool Scientific = false;
};

// First of two passes over a section: it counts the places so that FormatSection knows the
// rounding before it writes anything. Both passes must skip literals and exponents alike or the
// places would no longer match. "#,##0.00" gives IntPlaces 4, MinInt 1, FracPlaces 2 and MinFrac
// 2.
TPicture AnalysePicture(const String& s) {
  TPicture p;
  int firstIntZero = -1;
  bool beforePoint = true;
  for (size_t i = 0; i < s.size(); ++i) {
    const Char c = s[i];
    if (c == L'"' || c == L'\'') {
      const size_t end = s.find(c, i + 1);
      // An unclosed quote makes the rest of the section a literal.
      i = end == String::npos ? s.size() : end;
    } else if (c == L'0' || c == L'#') {
      if (beforePoint) {
        if (c == L'0' && firstIntZero < 0) firstIntZero = p.IntPlaces;
        ++p.IntPlaces;
      } else {
        ++p.FracPlaces;
        // Overwritten at each "0", so the last one counts: "0.0#0" keeps three decimals.
        if (c == L'0') p.MinFrac = p.FracPlaces;
      }
    } else if (c == L'.') {
      beforePoint = false;
    } else if (c == L',') {
      p.Thousands = true;
    } else if (!p.Scientific && IsExponentAt(s, i)) {
      p.Scientific = true;
      // The exponent's own zeros are not digit places of the mantissa.
      i += 2;
      while (i < s.size() && s[i] == L'0') ++i;
      // The loop's own increment then lands on the first character after the exponent.
      --i;
    }
  }
  // Every place from the first "0" onwards is compulsory, including "#" places after it: "0###"
  // shows at least four digits.
  p.MinInt = firstIntZero < 0 ? 0 : p.IntPlaces - firstIntZero;
  return p;
}

// Formats |n| with one section; false when the value rounds to zero under it
// although it is not zero.
bool FormatSection(const String& s, const TNumber& n, bool withMinus, const TFormatSettings& fs, String& out) {
  const TPicture p = AnalysePicture(s);
  std::string whole, fraction;
  int exponent = 0;
  // Fifteen digits hide the binary error of a double, so 0.1 + 0.2 shows as 0.3. Nineteen cover
  // every digit of a Currency.
  const int maxPrecision = n.IsCurrency ? 19 : 15;
  if (p.Scientific) {
    int precision = ClampInt(p.IntPlaces + p.FracPlaces, 1, maxPrecision);
    const TDecimal d = ToDecimal(n, precision, INT_MAX / 2);
    // The integer places take that many digits in front of the point, and the exponent makes up
    // the rest. 1234.5 under "0.00E+00" has Exponent 4 and one place, giving 1.23E+03.
    exponent = d.Zero() ? 0 : d.Exponent - p.IntPlaces;
    for (int i = 0; i < p.IntPlaces; ++i) whole += DigitAt(d, i);
    for (int i = 0; i < p.FracPlaces; ++i) fraction += DigitAt(d, p.IntPlaces + i);
    while (int(whole.size()) > p.MinInt && !whole.empty() && whole[0] == '0') whole.erase(0, 1);
  } else {
    const TDecimal d = ToDecimal(n, maxPrecision, p.FracPlaces);
    // Lets FormatPicture choose the section again, as the value now has to appear as zero.
    if (d.Zero() && !n.IsZero()) return false;
    // Integer digits are written in full however large the number is; those beyond maxPrecision
    // are zeros from DigitAt.
    for (int i = 0; i < d.Exponent; ++i) whole += DigitAt(d, i);
    // 0.5 has no integer digits: "0.0" pads to 0.5, whereas "#.0" leaves .5.
    if (int(whole.size()) < p.MinInt) whole.insert(0, size_t(p.MinInt - int(whole.size())), '0');
    for (int i = 0; i < p.FracPlaces; ++i) fraction += DigitAt(d, d.Exponent + i);
  }
  while (int(fraction.size()) > p.MinFrac && fraction.back() == '0') fraction.pop_back();

  const Char separator = p.Thousands ? fs.ThousandSeparator : Char(0);
  const int len = int(whole.size());
  // Grouping counts the digits still to come, not the places of the picture, so it stays right
  // when digits outnumber places. In 1234567 a separator follows the 1, with six left, and the 4,
  // with three left.
  auto emitDigit = [&](int j) {
    out += Char(whole[size_t(j)]);
    const int left = len - 1 - j;
    if (separator && left > 0 && left % 3 == 0) out += separator;
  };
  auto emitAllWhole = [&] {
    for (int j = 0; j < len; ++j) emitDigit(j);
  };

  out.clear();
  // The minus precedes the literals too: -5 under "$0" is -$5.
  if (withMinus) out += L'-';
  int intIndex = 0, fracIndex = 0;
  bool beforePoint = true, exponentDone = false;
  for (size_t i = 0; i < s.size(); ++i) {
    const Char c = s[i];
    if (c == L'"' || c == L'\'') {
      const size_t end = s.find(c, i + 1);
      out.append(s, i + 1, (end == String::npos ? s.size() : end) - i - 1);
      i = end == String::npos ? s.size() : end;
    } else if (c == L'0' || c == L'#') {
      if (beforePoint) {
        // Digits that exceed the places all come out at the first place, so none are lost: 12345
        // under "0-00" gives 123-45.
        if (intIndex == 0)
          for (int j = 0; j < len - p.IntPlaces; ++j) emitDigit(j);
        // Aligns digits and places at the right. The index is negative while there are fewer
        // digits than places, and such a place prints nothing: 7 under "###" uses only the last
        // one.
        const int j = len - p.IntPlaces + intIndex;
        if (j >= 0) emitDigit(j);
        ++intIndex;
      } else if (fracIndex < int(fraction.size())) {
        out += Char(fraction[size_t(fracIndex++)]);
      }
    } else if (c == L'.') {
      if (beforePoint) {
        beforePoint = false;
        // A picture such as ".00" has no integer place to carry the whole part, so it is written
        // before the separator: 12.5 gives 12.50.
        if (p.IntPlaces == 0) emitAllWhole();
        // The separator goes when trimming has left no decimals: 3 under "0.##" is just 3.
        if (!fraction.empty()) out += fs.DecimalSeparator;
      }
    } else if (c == L',') {
      // Only asks for separators.
    } else if (!exponentDone && IsExponentAt(s, i)) {
      exponentDone = true;
      int zeros = 0;
      size_t k = i + 2;
      while (k < s.size() && s[k] == L'0') ++k, ++zeros;
      out += c;
      // "E+" shows a plus sign on exponents that are not negative, "E-" shows only a minus. The
      // zeros set the least number of digits, up to four.
      out += ExponentText(exponent, s[i + 1] == L'+', zeros > 4 ? 4 : zeros);
      i = k - 1;
    } else {
      out += c;
    }
  }
  return true;
}

// Chooses a section by the sign of the number: first for positive, second for negative, third for
// zero. A missing or empty second or third falls back to the first, and an empty first means
// general format.
String FormatPicture(const String& format, const TNumber& n, const TFormatSettings& fs) {
  if (n.IsSpecial()) return SpecialText(n);
  const std::vector<String> sections = SplitSections(format);
  auto section = [&](size_t i) { return i < sections.size() ? sections[i] : String(); };
  auto general = [&](const TNumber& v) {
    return FloatToText(v, ffGeneral, v.IsCurrency ? 19 : 15, 0, fs);
  };
  size_t index = 0;
  if (n.IsZero() && !section(2).empty())
    index = 2;
  else if (n.IsNegative() && !section(1).empty())
    index = 1;
  if (section(index).empty()) return general(n);

  String out;
  // Only the first section gets an automatic minus. The second must show the sign itself, so -5
  // under "0;(0)" is (5).
  if (FormatSection(section(index), n, n.IsNegative() && index == 0, fs, out)) return out;
  // Rounded away to nothing: shown as zero, without a sign.
  const TNumber zero = n.IsCurrency ? TNumber::Of(Currency()) : TNumber::Of(0.0);
  // The negative section is passed over here: -0.001 under "0.00;(0.00)" gives 0.00.
  const String zeroSection = !section(2).empty() ? section(2) : section(0);
  if (zeroSection.empty()) return general(zero);
  FormatSection(zeroSection, zero, false, fs, out);
  return out;
}

// ---------------------------------------------------------------------------
// Text to number
// ---------------------------------------------------------------------------

// The platform's number syntax: blanks, sign, digits with at most one
// decimal separator, an optional exponent, blanks. Fills the digits (without
// the separator), the count of digits after the separator and the exponent.
struct TNumberText {
  bool Negative = false;
  std::string Digits;
  // The number is Digits x 10^(Exponent - FractionDigits): "12.50" gives "1250" with 2 fraction
  // digits.
  int FractionDigits = 0;
  long Exponent = 0;
};

// The fields of `t` may be partly filled when the result is false. Thousand separators are not
// skipped; one ends the digits and makes the final test fail.
bool ScanNumberText(const String& s, Char decimalSeparator, TNumberText& t) {
  size_t i = 0;
  const size_t n = s.size();
  while (i < n && s[i] == L' ') ++i;
  if (i < n && (s[i] == L'+' || s[i] == L'-')) t.Negative = s[i++] == L'-';
  bool point = false;
  for (; i < n; ++i) {
    if (s[i] >= L'0' && s[i] <= L'9') {
      t.Digits += char(s[i]);
      if (point) ++t.FractionDigits;
    } else if (s[i] == decimalSeparator && !point) {
      point = true;
    } else {
      break;
    }
  }
  // One digit on either side of the separator is enough, so "5." and ".5" pass while "." does not.
  if (t.Digits.empty()) return false;
  if (i < n && (s[i] == L'E' || s[i] == L'e')) {
    ++i;
    bool negative = false;
    if (i < n && (s[i] == L'+' || s[i] == L'-')) negative = s[i++] == L'-';
    if (i >= n || s[i] < L'0' || s[i] > L'9') return false;
    long e = 0;
    // All exponent digits are consumed, but the value stops growing once it reaches 100000, which
    // keeps it from overflowing.
    for (; i < n && s[i] >= L'0' && s[i] <= L'9'; ++i)
      if (e < 100000) e = e * 10 + (s[i] - L'0');
    t.Exponent = negative ? -e : e;
  }
  while (i < n && s[i] == L' ') ++i;
  return i == n;
}

bool TextToDouble(const String& s, double& value, const TFormatSettings& fs) {
  TNumberText t;
  if (!ScanNumberText(s, fs.DecimalSeparator, t)) return false;
  // Rebuilds the number without a decimal separator, so neither the settings nor the C locale
  // matter to the parser: "12,50" with a comma separator becomes "1250e-2".
  const std::string text = (t.Negative ? "-" : "") + t.Digits + "e" + std::to_string(t.Exponent - t.FractionDigits);
  double v = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  // from_chars reports this code for both ends of the range, so strtod is asked which one it was.
  if (r.ec == std::errc::result_out_of_range) {
    // Too small is zero; too large is not a number we can hold.
    v = std::strtod(text.c_str(), nullptr);
    if (std::isinf(v)) return false;
  } else if (r.ec != std::errc()) {
    return false;
  }
  // Assigned on success only; a failed conversion leaves the caller's variable alone.
  value = v;
  return true;
}

// The exact amount in ten-thousandths, halves to even.
bool TextToCurrency(const String& s, Currency& value, const TFormatSettings& fs) {
  TNumberText t;
  if (!ScanNumberText(s, fs.DecimalSeparator, t)) return false;
  std::string digits = t.Digits;
  size_t lead = 0;
  while (lead < digits.size() && digits[lead] == '0') ++lead;
  // Leading zeros go so that the length counts significant digits and zero has none.
  digits.erase(0, lead);
  const long shift = t.Exponent - t.FractionDigits + 4;   // value = digits x 10^shift ten-thousandths
  // The negative range reaches one unit further, to 2^63.
  const UInt64 limit = t.Negative ? UInt64(1) << 63 : (UInt64(1) << 63) - 1;
  UInt64 units = 0;
  auto push = [&](int d) {
    // The test is rearranged to run before the multiplication, which could otherwise wrap around
    // unnoticed.
    if (units > (limit - UInt64(d)) / 10) return false;
    units = units * 10 + UInt64(d);
    return true;
  };
  // A negative shift is the number of digits below a ten-thousandth: "1.23456" has shift -1, so
  // five of its six digits are kept and the 6 rounds 12345 up to 12346.
  long keep = long(digits.size()) + (shift < 0 ? shift : 0);
  if (keep < 0) keep = 0;
  for (long i = 0; i < keep; ++i)
    if (!push(digits[size_t(i)] - '0')) return false;
  if (shift > 0) {
    // Zero needs no scaling. Any other value grows tenfold each time, so a huge exponent soon
    // fails in push rather than running the whole loop.
    if (!digits.empty())
      for (long i = 0; i < shift; ++i)
        if (!push(0)) return false;
  } else if (size_t(keep) < digits.size()) {
    // Dropped digits: round half to even.
    const char first = digits[size_t(keep)];
    bool rest = false;
    // Tells an exact half from something above it: after 2 units a dropped "5" leaves 2, a dropped
    // "51" gives 3.
    for (size_t i = size_t(keep) + 1; i < digits.size(); ++i) rest = rest || digits[i] != '0';
    if (first > '5' || (first == '5' && (rest || (units & 1)))) {
      if (units == limit) return false;
      ++units;
    }
  }
  // Unsigned negation again, so that 2^63 units become the lowest Int64.
  value = Currency::FromRaw(t.Negative ? Int64(0 - units) : Int64(units));
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Public conversions
// ---------------------------------------------------------------------------

String FloatToStr(double value) { return FloatToStr(value, FormatSettings()); }
// Fifteen digits give short, familiar text, but doubles that differ only beyond them read the
// same, so the text need not convert back to the identical value.
String FloatToStr(double value, const TFormatSettings& settings) {
  return FloatToText(TNumber::Of(value), ffGeneral, 15, 0, settings);
}

String FloatToStrF(double value, TFloatFormat format, int precision, int digits) {
  return FloatToStrF(value, format, precision, digits, FormatSettings());
}
String FloatToStrF(double value, TFloatFormat format, int precision, int digits, const TFormatSettings& settings) {
  return FloatToText(TNumber::Of(value), format, precision, digits, settings);
}

String FormatFloat(const String& format, double value) { return FormatFloat(format, value, FormatSettings()); }
String FormatFloat(const String& format, double value, const TFormatSettings& settings) {
  return FormatPicture(format, TNumber::Of(value), settings);
}

bool TryStrToFloat(const String& s, double& value) { return TryStrToFloat(s, value, FormatSettings()); }
bool TryStrToFloat(const String& s, double& value, const TFormatSettings& settings) {
  return TextToDouble(s, value, settings);
}

double StrToFloat(const String& s) { return StrToFloat(s, FormatSettings()); }
double StrToFloat(const String& s, const TFormatSettings& settings) {
  double v;
  // ConvertError does not return, so `v` is read only after TextToDouble has set it.
  if (!TextToDouble(s, v, settings)) ConvertError(L"floating point value", s);
  return v;
}

double StrToFloatDef(const String& s, double def) { return StrToFloatDef(s, def, FormatSettings()); }
double StrToFloatDef(const String& s, double def, const TFormatSettings& settings) {
  double v;
  return TextToDouble(s, v, settings) ? v : def;
}

String CurrToStr(Currency value) { return CurrToStr(value, FormatSettings()); }
String CurrToStr(Currency value, const TFormatSettings& settings) {
  // Nineteen digits hold any Currency exactly. Its exponent lies between -3 and 15, so the general
  // format does not switch to scientific notation here.
  return FloatToText(TNumber::Of(value), ffGeneral, 19, 0, settings);
}

String CurrToStrF(Currency value, TFloatFormat format, int digits) {
  return CurrToStrF(value, format, digits, FormatSettings());
}
String CurrToStrF(Currency value, TFloatFormat format, int digits, const TFormatSettings& settings) {
  // At precision 19 the fixed formats are rounded by `digits` alone.
  return FloatToText(TNumber::Of(value), format, 19, digits, settings);
}

String FormatCurr(const String& format, Currency value) { return FormatCurr(format, value, FormatSettings()); }
String FormatCurr(const String& format, Currency value, const TFormatSettings& settings) {
  return FormatPicture(format, TNumber::Of(value), settings);
}

bool TryStrToCurr(const String& s, Currency& value) { return TryStrToCurr(s, value, FormatSettings()); }
bool TryStrToCurr(const String& s, Currency& value, const TFormatSettings& settings) {
  return TextToCurrency(s, value, settings);
}

Currency StrToCurr(const String& s) { return StrToCurr(s, FormatSettings()); }
Currency StrToCurr(const String& s, const TFormatSettings& settings) {
  Currency c;
  if (!TextToCurrency(s, c, settings)) ConvertError(L"floating point value", s);
  return c;
}

Currency StrToCurrDef(const String& s, Currency def) { return StrToCurrDef(s, def, FormatSettings()); }
Currency StrToCurrDef(const String& s, Currency def, const TFormatSettings& settings) {
  Currency c;
  return TextToCurrency(s, c, settings) ? c : def;
}

Currency FloatToCurr(double value) {
  // Written negated so that NaN, which fails both comparisons, is refused as well.
  if (!(value >= -922337203685477.5807 && value <= 922337203685477.5807))
    throw EConvertError(L"'" + FloatToStr(value) + L"' is not a valid floating point value");
  return Currency(value);
}

// ---------------------------------------------------------------------------
// Format
// ---------------------------------------------------------------------------

String Format(const String& format, std::initializer_list<TVarRec> args) {
  return Format(format, args.begin(), int(args.size()), FormatSettings());
}

String Format(const String& format, std::initializer_list<TVarRec> args, const TFormatSettings& settings) {
  return Format(format, args.begin(), int(args.size()), settings);
}

namespace {
// Marked as not returning, so a branch that ends here may leave its result variables unset.
[[noreturn]] void FormatError(const String& format) {
  throw EConvertError(L"Format '" + format + L"' invalid or incompatible with argument");
}
}  // namespace

// Copies plain text and expands each directive: %, optional index and colon, optional minus,
// width, optional point and precision, then the type letter. The text is built first and padded to
// the width last.
String Format(const String& format, const TVarRec* args, int count, const TFormatSettings& settings) {
  int next = 0;
  // Hands out the arguments in order. `next` is also set by an explicit index, which may be out of
  // range or negative when it comes from "*", so both bounds are checked.
  auto take = [&]() -> const TVarRec& {
    if (next < 0 || next >= count) throw EConvertError(L"No argument for format '" + format + L"'");
    return args[next++];
  };
  const size_t n = format.size();
  // A number, or "*" for an integer argument; nothing when neither is there.
  auto number = [&](size_t& i) -> std::optional<int> {
    if (i < n && format[i] == L'*') {
      ++i;
      // A "*" uses up an argument of its own, ahead of the value being formatted.
      const TVarRec& a = take();
      if (a.VType != vtInteger) FormatError(format);
      return a.VInteger;
    }
    if (i >= n || format[i] < L'0' || format[i] > L'9') return std::nullopt;
    int v = 0;
    // Further digits are consumed but ignored once the value reaches 100000000, so it stays within
    // int.
    for (; i < n && format[i] >= L'0' && format[i] <= L'9'; ++i)
      if (v < 100000000) v = v * 10 + (format[i] - L'0');
    return v;
  };

  String out;
  for (size_t i = 0; i < n;) {
    if (format[i] != L'%') {
      out += format[i++];
      continue;
    }
    ++i;
    if (i < n && format[i] == L'%') {
      out += L'%';
      ++i;
      continue;
    }
    bool left = false;
    // The number read first is the index when a ':' follows, else the width.
    const std::optional<int> read = number(i);
    bool hasWidth = read.has_value();
    int width = read.value_or(0);
    if (hasWidth && i < n && format[i] == L':') {
      // Later directives carry on from this index: "%0:s %s" prints the first argument and then
      // the second.
      next = width;
      ++i;
      hasWidth = false;
    }
    // The minus counts only before the width: "%-8s" is valid, while in "%8-s" it is taken for the
    // type letter and raises the error.
    if (!hasWidth && i < n && format[i] == L'-') {
      left = true;
      ++i;
    }
    if (!hasWidth) width = number(i).value_or(0);
    if (width < 0) {   // a negative width from "*" justifies to the left
      left = true;
      width = -width;
    }
    int precision = -1;   // the directive's default
    if (i < n && format[i] == L'.') {
      ++i;
      // A point with no number after it means precision 0.
      precision = number(i).value_or(0);
      if (precision < 0) precision = -1;
    }
    if (i >= n) FormatError(format);
    const Char type = Char(format[i] >= L'a' && format[i] <= L'z' ? format[i] - 32 : format[i]);
    // Checked before the value is taken, so an unknown letter is reported as a bad format even
    // when the arguments have run out.
    if (std::wstring_view(L"DUXEFGNMPS").find(type) == std::wstring_view::npos) FormatError(format);
    ++i;

    const TVarRec& a = take();
    String text;
    switch (type) {
      case L'D':
      case L'U':
      case L'X': {
        UInt64 magnitude;
        bool negative = false;
        if (a.VType == vtInteger) {
          if (type == L'D') {
            negative = a.VInteger < 0;
            magnitude = negative ? 0 - UInt64(Int64(a.VInteger)) : UInt64(a.VInteger);
          } else {
            // U and X show the 32-bit pattern, so -1 prints as 4294967295 or FFFFFFFF. Without
            // this cast the sign would spread into the upper 32 bits.
            magnitude = std::uint32_t(a.VInteger);
          }
        } else if (a.VType == vtInt64) {
          negative = type == L'D' && a.VInt64 < 0;
          magnitude = negative ? 0 - UInt64(a.VInt64) : UInt64(a.VInt64);
        } else {
          FormatError(format);
        }
        text = type == L'X' ? IntToHex(magnitude, 0) : UIntToStr(magnitude);
        // For integers the precision is a least number of digits. The sign is added afterwards and
        // does not count: "%.3d" with -5 gives -005.
        if (precision > int(text.size())) text.insert(0, size_t(precision) - text.size(), L'0');
        if (negative) text.insert(text.begin(), L'-');
        break;
      }
      case L'E':
      case L'F':
      case L'G':
      case L'N':
      case L'M': {
        // Integer arguments are not converted for these letters; they end in FormatError.
        TNumber v;
        if (a.VType == vtExtended)
          v = TNumber::Of(a.VExtended);
        else if (a.VType == vtCurrency)
          v = TNumber::Of(Currency::FromRaw(a.VCurrency));
        else
          FormatError(format);
        switch (type) {
          // For E and G the precision counts significant digits and the exponent has at least
          // three; for F, N and M it counts decimals. 1E20 under "%g" is 1E020.
          case L'E': text = FloatToText(v, ffExponent, precision < 0 ? 15 : precision, 3, settings); break;
          case L'G': text = FloatToText(v, ffGeneral, precision < 0 ? 15 : precision, 3, settings); break;
          case L'F': text = FloatToText(v, ffFixed, 18, precision < 0 ? 2 : precision, settings); break;
          case L'N': text = FloatToText(v, ffNumber, 18, precision < 0 ? 2 : precision, settings); break;
          default:
            text = FloatToText(v, ffCurrency, 18, precision < 0 ? settings.CurrencyDecimals : precision, settings);
            break;
        }
        break;
      }
      case L'P':
        if (a.VType != vtPointer) FormatError(format);
        text = IntToHex(UInt64(reinterpret_cast<std::uintptr_t>(a.VPointer)), int(sizeof(void*) * 2));
        break;
      case L'S':
        if (a.VType == vtUnicodeString)
          text = String(a.Str());
        else if (a.VType == vtWideChar)
          text = String(1, a.VWideChar);
        else
          FormatError(format);
        // For text the precision is a maximum length.
        if (precision >= 0 && size_t(precision) < text.size()) text.resize(size_t(precision));
        break;
      default:
        FormatError(format);
    }
    // The width is a minimum; longer text is left whole.
    if (width > int(text.size())) {
      const String pad(size_t(width) - text.size(), L' ');
      text = left ? text + pad : pad + text;
    }
    out += text;
  }
  return out;
}

// Widens char by char without any decoding, which is correct for ASCII only.
String WidenDigits(const std::string& digits) { return String(digits.begin(), digits.end()); }

String GroupDigits(const std::string& digits, Char separator) {
  String r;
  const size_t n = digits.size();
  for (size_t i = 0; i < n; ++i) {
    r += Char(digits[i]);
    const size_t left = n - 1 - i;
    // Same rule as in FormatSection: a separator follows a digit when a multiple of three is still
    // to come, so "123456" becomes 123,456 with none at either end.
    if (separator && left > 0 && left % 3 == 0) r += separator;
  }
  return r;
}
