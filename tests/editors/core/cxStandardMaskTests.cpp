/*
 * Checks how a mask string and a typed text become a display text, a value and a verdict on
 * validity. Compile has to come first, since it sets the items, the blank character and the
 * literal-saving option the other calls rely on; Format then fits the typed text to the items and
 * Format2 makes the value from the result. Each test reuses one mask object, so state left over
 * from the previous mask would show up as a failure. The last test replaces the tables with random
 * input.
 */
#include "platform/WinApi.h"
#include "editors/core/cxStandardMask.h"

#include "platform/core/SysUtils.h"
#include "tests/support/TestObjects.h"
#include "tests/support/TestText.h"

#include <gtest/gtest.h>

#include <random>

namespace {

String StandardMaskFormatted(TcxStandardMask* AMask, const String& AText, bool AChangeCharCase = true,
                             bool AMatch = true) {
  String text = AText;
  AMask->Format(text, AChangeCharCase, AMatch);
  return text;
}

}  // namespace

TEST(cxStandardMask, CompilesFormatsAndMakesValues) {
  // The "/" and ":" of a mask show as the global separators, so both are pinned: "99/99 99:99"
  // must give "12.31 23-59" under any regional settings.
  TFormatSettings saved = FormatSettings();
  FormatSettings().DateSeparator = L'.';
  FormatSettings().TimeSeparator = L'-';
  // "!999" fills from the right, so "12" shows as "_12". In "a;b" the tail is not an option and
  // stays literal text. A lone backslash ending a mask adds no item.
  struct TCase {
    const wchar_t* Mask;
    const wchar_t* Typed;
    const wchar_t* Display;
    const wchar_t* Value;  // Format2 of the display text
    const wchar_t* Empty;
    const wchar_t* FullEmpty;
  } const cases[] = {
      {L"000-0000;0;_", L"5551234", L"555-1234", L"5551234", L"       ", L"___-____"},
      {L">LL<ll", L"abCD", L"ABcd", L"ABcd", L"    ", L"____"},
      {L">L<>l", L"aB", L"AB", L"AB", L"  ", L"__"},
      {L"!999", L"12", L"_12", L" 12", L"   ", L"___"},
      {L"\\0\\9", L"", L"09", L"09", L"09", L"09"},
      {L"99;1", L"7", L"7_", L"7 ", L"  ", L"__"},
      {L"a;b", L"x", L"x;b", L"x;b", L" ;b", L"_;b"},
      {L"99\\", L"12", L"12", L"12", L"  ", L"__"},
      {L"99/99 99:99;1;*", L"1231 2359", L"12.31 23-59", L"12.31 23-59", L"  .     -  ", L"**.** **-**"},
      // Blanks and spaces leave an editable position empty; what no item takes is dropped.
      {L"(999)000", L"1 3x456", L"(1_3)456", L"(1 3)456", L"(   )   ", L"(___)___"},
      {L"#C", L"-\x4E2D", L"-\x4E2D", L"-\x4E2D", L"  ", L"__"},
      // A character of two code units takes two neighbouring positions whole
      // or none; half of one alone has no place.
      {L"CCC", L"\xD83D\xDE00" L"b", L"\xD83D\xDE00" L"b", L"\xD83D\xDE00" L"b", L"   ", L"___"},
      {L"CC", L"a\xD83D\xDE00", L"a_", L"a ", L"  ", L"__"},
      {L"C-CC", L"\xD83D\xDE00\xD83D\xDE00", L"_-\xD83D\xDE00", L" -\xD83D\xDE00", L" -  ", L"_-__"},
      {L"!CC", L"\xD83D\xDE00", L"\xD83D\xDE00", L"\xD83D\xDE00", L"  ", L"__"},
      {L"CC", L"\xDE00x\xD83D", L"x_", L"x ", L"  ", L"__"},
  };
  auto mask = MakeOwned<TcxStandardMask>();
  for (const TCase& c : cases) {
    mask->Compile(c.Mask);
    const String display = StandardMaskFormatted(mask.get(), c.Typed);
    EXPECT_EQ(Utf8(display), Utf8(c.Display)) << Utf8(c.Mask);
    String value = display;
    mask->Format2(value);
    EXPECT_EQ(Utf8(value), Utf8(c.Value)) << Utf8(c.Mask);
    EXPECT_EQ(Utf8(mask->EmptyString()), Utf8(c.Empty)) << Utf8(c.Mask);
    EXPECT_EQ(Utf8(mask->FullEmptyString()), Utf8(c.FullEmpty)) << Utf8(c.Mask);
    // Count is in items, not mask characters: ">LL<ll" is six characters long but has four items,
    // as the case switches take no position.
    EXPECT_EQ(mask->Count(), static_cast<int>(display.size())) << Utf8(c.Mask);
  }
  FormatSettings() = saved;

  // The value of a mask without saved literals keeps the editable positions only,
  // and formatting it again (literals not matched) gives the display back.
  mask->Compile(L"000-0000;0;_");
  String value = L"5551234";
  EXPECT_EQ(Utf8(StandardMaskFormatted(mask.get(), value, true, false)), "555-1234");
  EXPECT_EQ(Utf8(StandardMaskFormatted(mask.get(), L"555-1234", true, true)), "555-1234");
  // Without AChangeCharCase the typed case stays.
  mask->Compile(L">LL");
  EXPECT_EQ(Utf8(StandardMaskFormatted(mask.get(), L"ab", false)), "ab");
  // A second compile starts from the defaults again.
  mask->Compile(L"!0;0;#");
  // The mask before it moved all three options off their defaults (filled from the right, literals
  // not saved, blank "#"); none may survive this call.
  mask->Compile(L"0");
  EXPECT_FALSE(mask->Leading());
  EXPECT_TRUE(mask->SaveLiteralCharacters());
  EXPECT_EQ(mask->Blank(), L'_');
}

// IsValid accepts a text still being typed, IsFullValid only a complete one. Under "990" the text
// "12_" passes just the first, because the last position is required; "1234" exceeds the three
// items and fails both.
TEST(cxStandardMask, ValidatesTexts) {
  struct TCase {
    const wchar_t* Mask;
    const wchar_t* Text;
    bool Valid;
    bool FullValid;
  } const cases[] = {
      {L"999", L"12_", true, true},
      {L"990", L"12_", true, false},
      {L"990", L"12", true, false},
      {L"990", L"1234", false, false},
      {L"00-00", L"12-34", true, true},
      {L"00-00", L"12+34", false, false},
      {L"LL", L"a1", false, false},
      {L"cc", L"  ", true, true},
      {L"LL", L"__", true, false},
      {L"ll", L"__", true, true},
  };
  auto mask = MakeOwned<TcxStandardMask>();
  for (const TCase& c : cases) {
    mask->Compile(c.Mask);
    EXPECT_EQ(mask->IsValid(c.Text), c.Valid) << Utf8(c.Mask) << " " << Utf8(c.Text);
    EXPECT_EQ(mask->IsFullValid(c.Text), c.FullValid) << Utf8(c.Mask) << " " << Utf8(c.Text);
  }
}

// Whatever is typed, the display has one character per item and passes IsValid.
TEST(cxStandardMask, FormatAlwaysGivesAValidFullLengthText) {
  const wchar_t maskChars[] = L"09#LlAaCc<>\\;/:-!x";
  const wchar_t textChars[] = L"05a-Z+_ ;x\\";
  // The seed is fixed and the engine's sequence is set by the standard, so a failing round comes
  // back on the next run.
  std::mt19937 random(20261212);
  auto mask = MakeOwned<TcxStandardMask>();
  for (int round = 0; round < 2000; ++round) {
    String maskText, text;
    // Lengths run from 0 to 9 here and from 0 to 11 for the text, so empty ones occur too. The "-
    // 1" keeps the array's terminating null out of the draw.
    for (int i = static_cast<int>(random() % 10); i > 0; --i) maskText += maskChars[random() % (std::size(maskChars) - 1)];
    for (int i = static_cast<int>(random() % 12); i > 0; --i) text += textChars[random() % (std::size(textChars) - 1)];
    mask->Compile(maskText);
    String display = text;
    mask->Format(display, true, true);
    ASSERT_EQ(static_cast<int>(display.size()), mask->Count()) << Utf8(maskText) << " / " << Utf8(text);
    EXPECT_TRUE(mask->IsValid(display)) << Utf8(maskText) << " / " << Utf8(text);
  }
}
