// Format, floating-point and currency text, and the locale settings they use.
// Every expectation uses settings filled here, so the results are the same
// whatever the locale of the machine.
#include "platform/WinApi.h"
#include "platform/core/SysUtils.h"
#include "tests/support/TestText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace {


// US English, as a default-constructed record holds it.
TFormatSettings UsSettings() { return TFormatSettings(); }

// Decimal comma and dot thousands, as many European locales write numbers.
TFormatSettings Comma() {
  // Fields not set here keep the defaults of UsSettings, so a test with this record differs from
  // the US one in just these five values.
  TFormatSettings fs;
  fs.DecimalSeparator = L',';
  fs.ThousandSeparator = L'.';
  fs.CurrencyString = L"\u20ac";
  // Pattern 3 puts the symbol after the amount with a blank, and negative pattern 8 does the same
  // behind a leading minus: "1,50 €" and "-1,50 €". CurrencyPatterns below spells out the patterns
  // by number.
  fs.CurrencyFormat = 3;
  fs.NegCurrFormat = 8;
  return fs;
}

// Passes explicit settings, so the global record that another test may have changed has no
// influence on the result.
String Fmt(const Char* format, std::initializer_list<TVarRec> args) { return Format(format, args, UsSettings()); }

// Returns the message instead of using EXPECT_THROW, so that the tests can compare the exact text.
// An exception of another type is not caught here and fails the calling test.
String ErrorOf(const Char* format, std::initializer_list<TVarRec> args) {
  try {
    Format(format, args, UsSettings());
  } catch (EConvertError& e) {
    return e.Message;
  }
  // Reached when Format accepts its input; this text then shows up in the failed comparison.
  return L"(no error)";
}

}  // namespace

// ---------------------------------------------------------------------------
// Format
// ---------------------------------------------------------------------------

TEST(SysUtilsFormat, IntegerDirectives) {
  EXPECT_EQ(Fmt(L"%d", {42}), L"42");
  EXPECT_EQ(Fmt(L"[%5d]", {42}), L"[   42]");
  EXPECT_EQ(Fmt(L"[%-5d]", {42}), L"[42   ]");
  // The precision is a minimum number of digits and the sign does not count towards it: 42 becomes
  // 0042, and the minus goes in front.
  EXPECT_EQ(Fmt(L"%.4d", {-42}), L"-0042");
  // Precision acts before width: 7 is first filled with zeros to 007, then with blanks to five
  // characters.
  EXPECT_EQ(Fmt(L"[%5.3d]", {7}), L"[  007]");
  EXPECT_EQ(Fmt(L"%d", {Int64(1) << 40}), L"1099511627776");
  // The magnitude 2147483648 does not fit in an int, so the conversion cannot simply negate the
  // value as an int.
  EXPECT_EQ(Fmt(L"%d", {INT_MIN}), L"-2147483648");
  // %u reads the 32 bits of the int as unsigned, so -1 becomes 2^32 - 1.
  EXPECT_EQ(Fmt(L"%u", {-1}), L"4294967295");
  EXPECT_EQ(Fmt(L"%x", {255}), L"FF");
  EXPECT_EQ(Fmt(L"%.4X", {255}), L"00FF");
  // The argument's own width decides how many digits a negative number gets: eight for an int,
  // sixteen for an Int64 on the next line.
  EXPECT_EQ(Fmt(L"%x", {-1}), L"FFFFFFFF");
  EXPECT_EQ(Fmt(L"%x", {Int64(-1)}), L"FFFFFFFFFFFFFFFF");
  EXPECT_EQ(Fmt(L"%D items", {3u}), L"3 items");
  // A pointer shows all the digits of the target's pointer width.
  EXPECT_EQ(Fmt(L"%p", {reinterpret_cast<const void*>(0x1234)}),
            String(2 * sizeof(void*) - 4, L'0') + L"1234");
}

TEST(SysUtilsFormat, StringDirectives) {
  const String owned = L"owned";
  EXPECT_EQ(Fmt(L"%d of %s", {3, L"x"}), L"3 of x");
  EXPECT_EQ(Fmt(L"%s", {owned}), L"owned");
  // The temporary String lives until the end of the full expression, so the argument stays valid
  // during the call even if its record merely refers to the text.
  EXPECT_EQ(Fmt(L"%s", {IntToStr(12)}), L"12");
  EXPECT_EQ(Fmt(L"%s", {L'c'}), L"c");
  // For strings the precision is a maximum and cuts the text, while the width on the next line
  // just pads it.
  EXPECT_EQ(Fmt(L"%.2s", {L"abc"}), L"ab");
  EXPECT_EQ(Fmt(L"[%5s][%-5s]", {L"abc", L"abc"}), L"[  abc][abc  ]");
  // The cast gives the null a character pointer type; it formats as empty text and is no error.
  EXPECT_EQ(Fmt(L"%s", {static_cast<const Char*>(nullptr)}), L"");
  // "%%" writes one percent sign and uses up no argument, so %s still gets the first one.
  EXPECT_EQ(Fmt(L"100%% %s", {L"\u5c9a\u6cfd"}), L"100% \u5c9a\u6cfd");
  EXPECT_EQ(Fmt(L"no directives", {}), L"no directives");
}

TEST(SysUtilsFormat, IndexWidthAndPrecisionFromArguments) {
  // The number before the colon is a zero-based argument index.
  EXPECT_EQ(Fmt(L"%1:s %0:s", {L"a", L"b"}), L"b a");
  EXPECT_EQ(Fmt(L"%1:s %s", {L"a", L"b", L"c"}), L"b c") << "directives after an index continue from it";
  EXPECT_EQ(Fmt(L"%0:s-%0:s", {L"a"}), L"a-a");
  // An asterisk takes its number from the next argument, so the width comes before the value in
  // the list.
  EXPECT_EQ(Fmt(L"[%*d]", {5, 42}), L"[   42]");
  EXPECT_EQ(Fmt(L"[%-*d]", {4, 7}), L"[7   ]");
  // A negative width from an argument means left alignment, just like a minus sign in the
  // directive: -4 gives four columns filled on the right.
  EXPECT_EQ(Fmt(L"[%*d]", {-4, 7}), L"[7   ]");
  // 2.25 is exact in binary and so a true tie at one decimal. It goes away from zero to 2.3;
  // rounding to even would give 2.2.
  EXPECT_EQ(Fmt(L"%.*f", {1, 2.25}), L"2.3");
  // Three arguments serve one directive, in the order width, precision, value.
  EXPECT_EQ(Fmt(L"[%*.*f]", {8, 2, 3.14159}), L"[    3.14]");
  // The parts must come in this order: index, minus sign, width. Argument 1 is the 5, and the 0 is
  // left unused.
  EXPECT_EQ(Fmt(L"%1:-4d|", {0, 5}), L"5   |");
}

TEST(SysUtilsFormat, FloatDirectives) {
  EXPECT_EQ(Fmt(L"%f", {3.14159}), L"3.14");
  EXPECT_EQ(Fmt(L"%.1f", {0.25}), L"0.3") << "exact halves round away from zero";
  EXPECT_EQ(Fmt(L"%.0f", {2.5}), L"3");
  EXPECT_EQ(Fmt(L"%.0f", {-2.5}), L"-3");
  // The sign is decided after rounding: -0.0001 has no digit left at three decimals and prints as
  // a plain zero.
  EXPECT_EQ(Fmt(L"%.3f", {-0.0001}), L"0.000") << "no minus sign on a zero";
  EXPECT_EQ(Fmt(L"%e", {1234.5}), L"1.23450000000000E+003");
  // For %e the precision counts significant digits, not decimals, so 3 gives "1.23". Without a
  // precision, as in the line above, fifteen are shown. The exponent has at least three digits.
  EXPECT_EQ(Fmt(L"%.3e", {1234.5}), L"1.23E+003");
  EXPECT_EQ(Fmt(L"%e", {-0.00012}), L"-1.20000000000000E-004");
  EXPECT_EQ(Fmt(L"%g", {1234.5}), L"1234.5");
  EXPECT_EQ(Fmt(L"%g", {0.00001}), L"0.00001");
  EXPECT_EQ(Fmt(L"%.3g", {3.14159}), L"3.14");
  EXPECT_EQ(Fmt(L"%n", {1234567.891}), L"1,234,567.89");
  EXPECT_EQ(Fmt(L"%.0n", {-1234567.891}), L"-1,234,568");
  EXPECT_EQ(Fmt(L"%m", {1234.5}), L"$1,234.50");
  EXPECT_EQ(Fmt(L"%m", {-1234.5}), L"($1,234.50)");
  EXPECT_EQ(Fmt(L"%.0m", {Currency(7)}), L"$7");
  // The raw value counts ten-thousandths, so 12345 stands for 1.2345.
  EXPECT_EQ(Fmt(L"%f", {Currency::FromRaw(12345)}), L"1.23") << "1.2345 taken exactly";
  EXPECT_EQ(Fmt(L"%.3f", {1.0f}), L"1.000");
  EXPECT_EQ(Fmt(L"%f", {std::numeric_limits<double>::infinity()}), L"INF");

  // Calls Format directly because Fmt is tied to the US settings. One string covers the decimal,
  // grouping and currency fields of the other record.
  EXPECT_EQ(Format(L"%.2f|%n|%m", {1234.5, 1234.5, -1234.5}, Comma()), L"1234,50|1.234,50|-1.234,50 \u20ac");
}

TEST(SysUtilsFormat, Errors) {
  // The message quotes the whole format string, not just the directive that failed, so each
  // expectation repeats its input.
  const String invalid = L" invalid or incompatible with argument";
  EXPECT_EQ(ErrorOf(L"%d", {L"x"}), L"Format '%d'" + invalid);
  EXPECT_EQ(ErrorOf(L"%d", {1.5}), L"Format '%d'" + invalid);
  EXPECT_EQ(ErrorOf(L"%f", {1}), L"Format '%f'" + invalid) << "integers are no floating-point argument";
  EXPECT_EQ(ErrorOf(L"%s", {5}), L"Format '%s'" + invalid);
  EXPECT_EQ(ErrorOf(L"%p", {5}), L"Format '%p'" + invalid);
  EXPECT_EQ(ErrorOf(L"%z", {5}), L"Format '%z'" + invalid);
  // A format that ends inside a directive is an error too, whether after the percent sign or, as
  // on the next line, after a width.
  EXPECT_EQ(ErrorOf(L"abc%", {5}), L"Format 'abc%'" + invalid);
  EXPECT_EQ(ErrorOf(L"%5", {5}), L"Format '%5'" + invalid);
  // The asterisk needs an integer argument. The text "x" is refused as a width although the 5
  // after it would suit %d.
  EXPECT_EQ(ErrorOf(L"%*d", {L"x", 5}), L"Format '%*d'" + invalid);
  EXPECT_EQ(ErrorOf(L"%d %d", {1}), L"No argument for format '%d %d'");
  // Indexes start at 0, so two arguments allow 0 and 1, and 2 is already past the end.
  EXPECT_EQ(ErrorOf(L"%2:d", {1, 2}), L"No argument for format '%2:d'");
  EXPECT_EQ(ErrorOf(L"%d", {}), L"No argument for format '%d'");
}

// ---------------------------------------------------------------------------
// Floating-point text
// ---------------------------------------------------------------------------

TEST(SysUtilsFloat, FloatToStrGeneralFormat) {
  struct Case {
    double value;
    const Char* expected;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // General format shows up to 15 significant digits. It changes to an exponent above 15 integer
  // digits (123456789012345 stays, 1e15 becomes 1E15) and for small values below 0.00001 (0.000025
  // stays, 9.5e-6 becomes 9.5E-6). Negative zero loses its sign.
  const Case cases[] = {
      {0, L"0"},
      {-0.0, L"0"},
      {1.5, L"1.5"},
      {-1.5, L"-1.5"},
      {0.1, L"0.1"},
      {1.0 / 3, L"0.333333333333333"},
      {2.0 / 3, L"0.666666666666667"},
      {123456789012345.0, L"123456789012345"},
      {1e15, L"1E15"},
      {1234567890123456.0, L"1.23456789012346E15"},
      {0.0001, L"0.0001"},
      {0.00012345, L"0.00012345"},
      {0.00001, L"0.00001"},
      {0.000001, L"1E-6"},
      {2.5e-5, L"0.000025"},
      {9.5e-6, L"9.5E-6"},
      {-1e100, L"-1E100"},
      {std::nan(""), L"NAN"},
      {inf, L"INF"},
      {-inf, L"-INF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(FloatToStr(c.value, UsSettings()), c.expected);
  }
  EXPECT_EQ(FloatToStr(-1234.5, Comma()), L"-1234,5");
  // Widened to double, 0.1f is 0.100000001490116 at 15 digits. Seven digits hide the error that
  // the narrower type brought in.
  EXPECT_EQ(FloatToStrF(double(0.1f), ffGeneral, 7, 0, UsSettings()), L"0.1") << "a Single shown with its 7 digits";
}

TEST(SysUtilsFloat, FloatToStrFFormats) {
  // Each row is formatted twice, once with each settings record, so layout and separators are
  // checked together.
  struct Case {
    double value;
    TFloatFormat format;
    int precision, digits;
    const Char* us;
    const Char* comma;
  };
  // precision counts significant digits and digits counts decimals, except for ffExponent, where
  // digits is the minimum length of the exponent: 2 gives E+03 and 0 gives E+3. Rounding comes
  // before grouping, so 999.999 becomes 1,000.00 with its separator.
  const Case cases[] = {
      {1234.5678, ffFixed, 15, 2, L"1234.57", L"1234,57"},
      {1234.5678, ffNumber, 15, 2, L"1,234.57", L"1.234,57"},
      {1234.5678, ffCurrency, 15, 2, L"$1,234.57", L"1.234,57 \u20ac"},
      {-1234.5678, ffCurrency, 15, 2, L"($1,234.57)", L"-1.234,57 \u20ac"},
      {1234.5678, ffExponent, 15, 2, L"1.23456780000000E+03", L"1,23456780000000E+03"},
      {1234.5678, ffExponent, 4, 0, L"1.235E+3", L"1,235E+3"},
      {0.5, ffFixed, 15, 0, L"1", L"1"},
      {-0.001, ffFixed, 15, 2, L"0.00", L"0,00"},
      {999.999, ffNumber, 15, 2, L"1,000.00", L"1.000,00"},
      {123456, ffGeneral, 4, 0, L"1.235E5", L"1,235E5"},
      {1e20, ffFixed, 15, 2, L"1E20", L"1E20"},       // more integer digits than the precision
      {0, ffExponent, 3, 2, L"0.00E+00", L"0,00E+00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " format " << int(c.format));
    EXPECT_EQ(FloatToStrF(c.value, c.format, c.precision, c.digits, UsSettings()), c.us);
    EXPECT_EQ(FloatToStrF(c.value, c.format, c.precision, c.digits, Comma()), c.comma);
  }
}

TEST(SysUtilsFloat, CurrencyPatterns) {
  // The sixteen negative patterns of the locale settings, for 1.5 with "$".
  const Char* negative[16] = {L"($1.50)", L"-$1.50",  L"$-1.50",  L"$1.50-",  L"(1.50$)",  L"-1.50$",
                              L"1.50-$",  L"1.50$-",  L"-1.50 $", L"-$ 1.50", L"1.50 $-",  L"$ 1.50-",
                              L"$ -1.50", L"1.50- $", L"($ 1.50)", L"(1.50 $)"};
  // One record serves both loops. The second loop formats positive amounts, so the negative
  // pattern left over from the first does not matter.
  TFormatSettings fs = UsSettings();
  for (int i = 0; i < 16; ++i) {
    fs.NegCurrFormat = Byte(i);
    // The pattern supplies the sign as well as the place of the symbol: 0, 4, 14 and 15 use
    // parentheses and the others a minus.
    EXPECT_EQ(FloatToStrF(-1.5, ffCurrency, 15, 2, fs), negative[i]) << "pattern " << i;
  }
  const Char* positive[4] = {L"$1.50", L"1.50$", L"$ 1.50", L"1.50 $"};
  for (int i = 0; i < 4; ++i) {
    fs.CurrencyFormat = Byte(i);
    EXPECT_EQ(FloatToStrF(1.5, ffCurrency, 15, 2, fs), positive[i]) << "pattern " << i;
  }
}

TEST(SysUtilsFloat, FormatFloatPictures) {
  struct Case {
    // Semicolons split a picture into sections for positive, negative and zero values; quoted text
    // is literal, so the semicolon in 'kg;g' splits nothing.
    const Char* format;
    double value;
    const Char* expected;
  };
  // The section depends on the rounded value: 0.04 at one decimal is zero and takes the zero
  // section. "0" forces a digit and "#" leaves out a missing one, so "#.##" turns 0.5 into ".5".
  // Integer digits beyond the placeholders are still written. "E+" writes the exponent sign in
  // both directions, "E-" just the minus. The last row shows the limit of 15 significant digits:
  // the rest are zeros.
  const Case cases[] = {
      {L"0.00", 1234.567, L"1234.57"},
      {L"#,##0.00", 1234567.891, L"1,234,567.89"},
      {L"#,##0.00", -1234.5, L"-1,234.50"},
      {L"#,##0", 999, L"999"},
      {L"#,##0", 1000, L"1,000"},
      {L"#,##0.00;(#,##0.00)", -1234.5, L"(1,234.50)"},
      {L"0.00;(0.00);zero", 0, L"zero"},
      {L"0.0;-0.0;zero", 0.04, L"zero"},          // rounds to zero: the zero section
      {L"0.0;-0.0;zero", -0.04, L"zero"},
      {L"0.0", -0.04, L"0.0"},                     // and never "-0.0"
      {L"0.0;(0.0)", -0.04, L"0.0"},
      {L"#.##", 0.5, L".5"},
      {L"#.##", 1, L"1"},
      {L"0.##", 1.5, L"1.5"},
      {L"0.0#", 1.5, L"1.5"},
      {L"0.0#", 1.257, L"1.26"},
      {L"#", 0, L""},
      {L"000", 7, L"007"},
      {L"0", 2.5, L"3"},
      {L"0", -2.5, L"-3"},
      {L".00", 12.5, L"12.50"},
      {L"0.00E+00", 1234.5, L"1.23E+03"},
      {L"0.00E-00", 1234.5, L"1.23E03"},
      {L"0.00E-00", 0.0012345, L"1.23E-03"},
      {L"0.0e+0", -0.0012345, L"-1.2e-3"},
      {L"0.0E+0", 0, L"0.0E+0"},
      {L"00.0E+0", 1234.5, L"12.3E+2"},
      {L"'Total: '0.00", 5, L"Total: 5.00"},
      {L"\"#\"#,##0", 1234, L"#1,234"},
      {L"0.00 'kg;g'", 2, L"2.00 kg;g"},
      {L"", 1.5, L"1.5"},
      {L";(0)", -3, L"(3)"},
      {L"#,##0.00", 123456789012345678.0, L"123,456,789,012,346,000.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.format) + " " + std::to_string(c.value));
    EXPECT_EQ(FormatFloat(c.format, c.value, UsSettings()), c.expected);
  }
  // Comma and dot in the picture mark the roles of grouping and decimal point. The characters
  // written come from the settings, here the other way round.
  EXPECT_EQ(FormatFloat(L"#,##0.00", -1234.5, Comma()), L"-1.234,50");
  // NaN has no digits to place, so the picture is ignored.
  EXPECT_EQ(FormatFloat(L"0.00", std::nan(""), UsSettings()), L"NAN");
}

TEST(SysUtilsFloat, TextToFloatUsesTheSettingsSeparator) {
  struct Case {
    const Char* text;
    bool ok;
    double value;
  };
  // Blanks around the number are allowed, blanks inside it are not. The grouping character is
  // refused even where it would be correct, as in "1.234,5". A value too small becomes 0, while
  // one too large is a failure.
  const Case comma[] = {
      {L"1234,5", true, 1234.5},   {L" -1,5e3 ", true, -1500}, {L",5", true, 0.5},
      {L"5,", true, 5},            {L"+2E-2", true, 0.02},     {L"1e-400", true, 0},
      {L"1234.5", false, 0},       {L"1.234,5", false, 0},     {L",", false, 0},
      {L"", false, 0},             {L"1e", false, 0},          {L"1e400", false, 0},
      {L"1,5x", false, 0},         {L"1 5", false, 0},         {L"0x10", false, 0},
  };
  const TFormatSettings fs = Comma();
  for (const Case& c : comma) {
    SCOPED_TRACE(Utf8(c.text));
    // A start value that no row expects, so a success that stores nothing cannot pass as a result.
    double v = -99;
    EXPECT_EQ(TryStrToFloat(c.text, v, fs), c.ok);
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.value);
    }
    EXPECT_DOUBLE_EQ(StrToFloatDef(c.text, -7, fs), c.ok ? c.value : -7);
  }
  EXPECT_DOUBLE_EQ(StrToFloat(L"0.1", UsSettings()), 0.1);
  // EXPECT_EQ asks for the very double the compiler makes of the literal; EXPECT_DOUBLE_EQ would
  // let a few units in the last place pass.
  EXPECT_EQ(StrToFloat(L"123456789.123456789", UsSettings()), 123456789.123456789);
  try {
    StrToFloat(L"1.5", fs);
    FAIL() << "no exception";
  } catch (EConvertError& e) {
    EXPECT_EQ(e.Message, L"'1.5' is not a valid floating point value");
  }
  // What FloatToStr writes, StrToFloat reads back exactly.
  for (double d : {1.0 / 3, -2.5e-7, 123456.789, 1e300}) {
    SCOPED_TRACE(d);
    // Seventeen digits are needed here. With the usual 15, 1/3 is written as 0,333333333333333,
    // which reads back as a different double.
    EXPECT_DOUBLE_EQ(StrToFloat(FloatToStrF(d, ffGeneral, 17, 0, fs), fs), d);
  }
}

// Seventeen significant digits identify a double: whatever the digit engine
// writes with them must read back as the same bits, over the whole range
// (subnormals and extreme exponents included).
TEST(SysUtilsFloat, SeventeenDigitsRoundTripRandomDoubles) {
  // The standard fixes the output of this generator for a given seed, so a failure can be repeated
  // on another machine.
  std::mt19937_64 random(20240305);
  const TFormatSettings fs = Comma();
  int failures = 0;
  for (int i = 0; i < 3000 && failures < 5; ++i) {
    // Random bits rather than random numbers spread the values evenly over the exponents, so very
    // large and very small ones occur as often as ordinary ones.
    const UInt64 bits = random();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    // Patterns with all exponent bits set are infinities or NaNs, which have no digits to read
    // back.
    if (!std::isfinite(d)) continue;
    for (TFloatFormat format : {ffGeneral, ffExponent}) {
      const String text = FloatToStrF(d, format, 17, 0, fs);
      double back = 0;
      // The comparison has no tolerance, since one wrong bit is exactly what this test looks for.
      if (!TryStrToFloat(text, back, fs) || back != d) {
        ADD_FAILURE() << Utf8(text) << " does not read back as " << d;
        ++failures;
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Currency
// ---------------------------------------------------------------------------

TEST(SysUtilsCurrency, ArithmeticRoundsHalvesToEven) {
  // Value holds the amount as a whole number of ten-thousandths.
  EXPECT_EQ(Currency(1.5).Value, 15000);
  EXPECT_EQ(Currency(1.03125).Value, 10312);   // 10312.5 -> even
  EXPECT_EQ(Currency(1.09375).Value, 10938);   // 10937.5 -> even
  EXPECT_EQ(Currency(-1.03125).Value, -10312);
  EXPECT_EQ(Currency(7).Value, 70000);
  EXPECT_DOUBLE_EQ(Currency::FromRaw(12345).ToDouble(), 1.2345);

  EXPECT_EQ(Currency(1.5) * Currency(2), Currency(3));
  // The product of two raw values carries the scale twice and is divided by 10000 once: 3 * 5000 /
  // 10000 = 1.5, which rounds to 2. Together with 2.5, also 2, this tells rounding to even from
  // rounding up.
  EXPECT_EQ((Currency::FromRaw(3) * Currency::FromRaw(5000)).Value, 2);   // 1.5 ten-thousandths
  EXPECT_EQ((Currency::FromRaw(5) * Currency::FromRaw(5000)).Value, 2);   // 2.5
  EXPECT_EQ((Currency(1) / Currency(3)).Value, 3333);
  EXPECT_EQ((Currency(2) / Currency(3)).Value, 6667);
  EXPECT_EQ(Currency(5) - Currency(7), Currency(-2));
  EXPECT_EQ(-Currency(5), Currency(-5));
  EXPECT_LT(Currency(1), Currency(1.0001));
  EXPECT_THROW(Currency(1) / Currency(0), EZeroDivide);
  // Scaled by 10000 this is 1e20, beyond the Int64 limit of about 9.22e18.
  EXPECT_THROW(Currency(1e16), EInvalidOp);
  EXPECT_THROW(Currency(Int64(1) << 60), EInvalidOp);
  // The largest whole amount that fits: one more would add 10000 to the raw value, and just 5807
  // are left below INT64_MAX.
  EXPECT_EQ(Currency(Int64(922337203685477)).Value, 9223372036854770000);
  // The same overflow as in the constructor, but the conversion routine reports it as
  // EConvertError.
  EXPECT_THROW(FloatToCurr(1e16), EConvertError);
  EXPECT_EQ(FloatToCurr(2.5).Value, 25000);
}

TEST(SysUtilsCurrency, TextIsConvertedExactly) {
  const TFormatSettings fs = UsSettings();
  struct Case {
    const Char* text;
    bool ok;
    Int64 raw;
  };
  // The text must not pass through a double: 1.23455 is an exact tie in decimal but not in binary,
  // and the limits have 19 digits. The negative range reaches one unit further, so
  // 922337203685477.5808 is valid just with a minus sign.
  const Case cases[] = {
      {L"1.5", true, 15000},
      {L"1.23455", true, 12346},    // tie, odd last digit: up
      {L"1.23445", true, 12344},    // tie, even last digit: stays
      {L"1.234451", true, 12345},   // above the tie
      {L"-1.23455", true, -12346},
      {L"0.00005", true, 0},
      {L"12e-1", true, 12000},
      {L"1.5E3", true, 15000000},
      {L"922337203685477.5807", true, INT64_MAX},
      {L"-922337203685477.5808", true, INT64_MIN},
      {L"922337203685477.5808", false, 0},
      {L"1e15", false, 0},
      {L"0.000000000000000000000000001", true, 0},
      {L"1,5", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.text));
    Currency v;
    EXPECT_EQ(TryStrToCurr(c.text, v, fs), c.ok);
    if (c.ok) {
      EXPECT_EQ(v.Value, c.raw);
    }
  }
  // The text refused in the table above is valid once the settings make the comma the decimal
  // separator.
  EXPECT_EQ(StrToCurr(L"1,5", Comma()).Value, 15000);
  EXPECT_THROW(StrToCurr(L"abc", fs), EConvertError);
  EXPECT_EQ(StrToCurrDef(L"abc", Currency(3), fs), Currency(3));

  EXPECT_EQ(CurrToStr(Currency(1.5), fs), L"1.5");
  EXPECT_EQ(CurrToStr(Currency::FromRaw(1), fs), L"0.0001");
  EXPECT_EQ(CurrToStr(Currency::FromRaw(INT64_MAX), fs), L"922337203685477.5807");
  // The magnitude of INT64_MIN has no positive Int64 counterpart, so the digits cannot come from a
  // plain negation.
  EXPECT_EQ(CurrToStrF(Currency::FromRaw(INT64_MIN), ffNumber, 4, fs), L"-922,337,203,685,477.5808");
  EXPECT_EQ(CurrToStrF(Currency::FromRaw(12345678), ffFixed, 2, fs), L"1234.57");
  EXPECT_EQ(CurrToStrF(Currency::FromRaw(-12345678), ffCurrency, 2, Comma()), L"-1.234,57 \u20ac");
  // FormatCurr keeps all 19 digits, where FormatFloat with a similar picture stops at 15.
  EXPECT_EQ(FormatCurr(L"#,##0.0000", Currency::FromRaw(INT64_MAX), fs), L"922,337,203,685,477.5807");

  std::mt19937_64 random(7);
  for (int i = 0; i < 1000; ++i) {
    // The shift of 0 to 59 bits leaves values from 64 bits down to 5, so huge amounts and
    // fractions of a cent are both covered, with either sign.
    const Currency c = Currency::FromRaw(Int64(random()) >> (i % 60));
    ASSERT_EQ(StrToCurr(CurrToStr(c, fs), fs), c) << Utf8(CurrToStr(c, fs));
    // Four decimals hold the whole raw value, so ffFixed does not round and the text must read
    // back unchanged.
    ASSERT_EQ(StrToCurr(CurrToStrF(c, ffFixed, 4, Comma()), Comma()), c) << Utf8(CurrToStrF(c, ffFixed, 4, Comma()));
  }
}

// ---------------------------------------------------------------------------
// Locale settings
// ---------------------------------------------------------------------------

// The user's own settings stand in for the data of the user's default locale,
// and a shared Wine prefix keeps whatever settings its last locale left: the
// locale tables are checked only for locales that are not the user default
// (the Chinese run checks the US table, the US run the Chinese one).
#define SKIP_IF_USER_DEFAULT(lcid)                                                   \
  if (GetUserDefaultLCID() == (lcid))                                                \
  GTEST_SKIP() << "the user's own settings stand in for this locale's data"

TEST(SysUtilsLocale, SettingsOfUsEnglish) {
  // Stays first in the test: the skip returns from the test body before a locale is read.
  SKIP_IF_USER_DEFAULT(0x0409);
  const TFormatSettings fs = TFormatSettings::Create(0x0409);
  EXPECT_EQ(fs.DecimalSeparator, L'.');
  EXPECT_EQ(fs.ThousandSeparator, L',');
  EXPECT_EQ(fs.CurrencyString, L"$");
  EXPECT_EQ(fs.CurrencyDecimals, 2);
  EXPECT_EQ(fs.DateSeparator, L'/');
  EXPECT_EQ(fs.ShortDateFormat, L"M/d/yyyy");
  EXPECT_EQ(fs.LongTimeFormat, L"h:mm:ss AMPM") << "built from the 12-hour flag, not from \"tt\"";
  EXPECT_EQ(fs.ShortTimeFormat, L"h:mm AMPM");
  EXPECT_EQ(fs.TimeAMString, L"AM");
  // Day names start with Sunday at index 0, so index 1 below is Monday. Month names start with
  // January, which makes December 11.
  EXPECT_EQ(fs.ShortDayNames[0], L"Sun");
  EXPECT_EQ(fs.LongDayNames[1], L"Monday");
  EXPECT_EQ(fs.LongMonthNames[11], L"December");
  EXPECT_EQ(fs.TwoDigitYearCenturyWindow, 50);
}

TEST(SysUtilsLocale, SettingsOfSimplifiedChinese) {
  SKIP_IF_USER_DEFAULT(0x0804);
  const TFormatSettings fs = TFormatSettings::Create(0x0804);
  EXPECT_EQ(fs.DecimalSeparator, L'.');
  EXPECT_EQ(fs.CurrencyString, L"\u00a5");
  EXPECT_EQ(fs.ShortDateFormat, L"yyyy/M/d");
  EXPECT_EQ(fs.LongTimeFormat, L"hh:mm:ss") << "24-hour clock with leading zero";
  EXPECT_EQ(fs.TimeAMString, L"\u4e0a\u5348");
  EXPECT_EQ(fs.LongDayNames[0], L"\u661f\u671f\u65e5");
  EXPECT_EQ(fs.LongMonthNames[0], L"\u4e00\u6708");
}

TEST(SysUtilsLocale, GermanNumbersThroughTheLocale) {
  const TFormatSettings fs = TFormatSettings::Create(0x0407);
  EXPECT_EQ(fs.DecimalSeparator, L',');
  EXPECT_EQ(fs.ThousandSeparator, L'.');
  // Writes and reads with the same record, so the separators taken from the locale are shown to
  // work in both directions.
  EXPECT_EQ(FormatFloat(L"#,##0.00", 1234.5, fs), L"1.234,50");
  EXPECT_DOUBLE_EQ(StrToFloat(L"1234,5", fs), 1234.5);
}

TEST(SysUtilsLocale, GlobalSettingsFollowTheThreadLocaleAndReload) {
  // The expected values come from the thread's locale at run time, so this test holds whatever
  // that locale is.
  const TFormatSettings thread = TFormatSettings::Create();
  EXPECT_EQ(FormatSettings().ShortDateFormat, thread.ShortDateFormat);
  EXPECT_EQ(FormatSettings().DecimalSeparator, thread.DecimalSeparator);
  // FormatSettings returns the shared record itself, so this assignment affects later calls that
  // pass no settings.
  FormatSettings().DecimalSeparator = L'#';
  EXPECT_EQ(FloatToStr(1.5), L"1#5") << "routines without settings use the global record";
  // Reloads the record from the locale. Without this the "#" would stay and reach later tests in
  // the same process.
  GetFormatSettings();
  EXPECT_EQ(FormatSettings().DecimalSeparator, thread.DecimalSeparator);
  EXPECT_EQ(TFormatSettings::Create(0x7FFFFFFF).ShortDateFormat, thread.ShortDateFormat)
      << "an unknown locale means the thread's";
}
