/*
 * Checks what the format controller derives from the global FormatSettings(): item lists of date
 * and time formats, standard and regular expression edit masks, display formats and the currency
 * pattern. A typical test changes the settings, has the shared controller rebuild with
 * GetFormats(), and compares the resulting strings; the mask tests also compile the expressions.
 * Settings and controller outlive each test, so whatever a test changes has to be put back and
 * rebuilt before it ends. The listener tests send Windows messages to the controller's hidden
 * window and count the notices that arrive.
 */
#include "platform/WinApi.h"
#include "editors/core/cxFormats.h"

#include "editors/core/cxLibraryConsts.h"
#include "editors/core/cxRegExpr.h"
#include "foundation/cxClasses.h"
#include "platform/core/Streams.h"
#include "platform/core/StringLists.h"
#include "tests/editors/core/cxDateTestSupport.h"
#include "tests/support/GuardedHeap.h"
#include "tests/support/TestObjects.h"
#include "tests/support/TestText.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

// The items as text: kind letters and data, e.g. "M:M /: D:D /: Y:YYYY".
String FormatsItemsText(const TcxDateTimeFormatInfo& AInfo) {
  // Indexed directly by item.Kind, so the order must stay that of TcxDateTimeFormatItemKind. A
  // kind inserted into the enumeration needs its mark here at the same place.
  static const wchar_t* const kinds[] = {L"'", L"Y", L"M", L"D", L"H", L"N", L"S", L"Z", L"A", L"/", L":"};
  String result;
  for (const TcxDateTimeFormatItem& item : AInfo.Items) {
    if (!result.empty()) result += L" ";
    result += String(kinds[item.Kind]) + L"=" + item.Data;
  }
  return result;
}

// The platform's settings with another short date and long time format for
// the lifetime of the object; the controller is rebuilt with them.
class TFormatsSettings {
 public:
  // FOld takes its copy in the initializer list, before the body overwrites the live settings.
  TFormatsSettings(const String& AShortDate, const String& ALongTime) : FOld(FormatSettings()) {
    // Starting from a default-constructed record keeps fields that are not set below from carrying
    // over whatever the previous settings held.
    FormatSettings() = TFormatSettings();
    FormatSettings().ShortDateFormat = AShortDate;
    FormatSettings().LongTimeFormat = ALongTime;
    FormatSettings().ShortTimeFormat = L"hh:nn";
    FormatSettings().LongDateFormat = L"dddd, MMMM d, yyyy";
    // The controller hands out strings it built earlier, so without this call the tests would
    // still read masks of the previous settings.
    cxFormatControllerInstance()->GetFormats();
  }
  ~TFormatsSettings() {
    // The settings go back first and the rebuild follows; the other way round the controller would
    // keep strings made from the temporary formats.
    FormatSettings() = FOld;
    cxFormatControllerInstance()->GetFormats();
  }
  // A copy would write the saved settings back a second time, at the end of its own life.
  TFormatsSettings(const TFormatsSettings&) = delete;
  TFormatsSettings& operator=(const TFormatsSettings&) = delete;

 private:
  TFormatSettings FOld;
};

// Compiles the mask and returns the full text of each error the compiler collected; an empty
// result means that the mask compiled. Only EcxRegExprError is turned into messages.
std::vector<String> FormatsCompileErrors(const String& AMask) {
  std::vector<String> messages;
  auto expr = MakeOwned<TcxRegExpr>();
  // Encoded as UTF-8 because masks may contain month names and date literals outside ASCII, such
  // as 三月 or 年.
  TStringStream* stream = Make<TStringStream>(AMask, seUTF8);
  try {
    expr->Compile(stream);
  } catch (EcxRegExprError& e) {
    for (int i = 0; i < e.Errors()->Count(); ++i) messages.push_back((*e.Errors())[i].FullMessage());
  }
  TObject::Free(stream);
  return messages;
}

// Counts format notices. The tests keep it on the stack, so it must be removed from the controller
// before it goes out of scope.
struct TFormatsListener : IcxFormatControllerListener {
  int Changes = 0;
  void HandleFormatChanged() override { ++Changes; }
};

// Hears both kinds of notice after a single AddListener call, whereas TFormatsListener hears
// format changes only.
struct TFormatsClockListener : IcxFormatControllerListener, IcxClockChangeListener {
  int Changes = 0;
  int Clocks = 0;
  void HandleFormatChanged() override { ++Changes; }
  void HandleClockChanged() override { ++Clocks; }
};

}  // namespace

TEST(cxFormats, AnalysedFormatsGiveItemsMasksAndEditFormats) {
  // The item columns use the notation of FormatsItemsText, and a null DateEditFormat is not
  // compared. In the first row M/d/yyyy keeps the items M and D, but the mask and both formats
  // widen them to two digits: 99/99/9999, mm/dd/yyyy and MM/dd/yyyy. In the time format mm follows
  // an hour and so becomes the minute item N=NN.
  struct TCase {
    const wchar_t* ShortDate;
    const wchar_t* LongTime;
    const wchar_t* DateItems;
    const wchar_t* TimeItems;
    const wchar_t* StandardMask;
    const wchar_t* MaskedFormat;
    const wchar_t* DateEditFormat;
  } cases[] = {
      {L"M/d/yyyy", L"HH:mm:ss", L"M=M /= D=D /= Y=YYYY", L"H=24HH := N=NN := S=SS", L"!99/99/9999;1; ",
       L"mm/dd/yyyy", L"MM/dd/yyyy"},
      {L"dd.MMM.yy", L"h:mm AM/PM", L"D=DD '=. M=MMM '=. Y=YY", L"H=12H := N=NN '=  A=AM/PM", L"!99\\.lll\\.99;1; ",
       L"dd'.'mmm'.'yy", L"dd.MMM.yy"},
      // An era cannot be edited: the format gives no items and no mask.
      {L"gg yyyy/M/d", L"H:mm", L"", L"H=24H := N=NN", L"", L"", L"gg yyyy/MM/dd"},
      // A time suffix without an hour is dropped.
      {L"yyyy/M/d AM/PM", L"H:mm", L"Y=YYYY /= M=M /= D=D '= ", L"H=24H := N=NN", L"!9999/99/99\\ ;1; ",
       L"yyyy/mm/dd' '", nullptr},
      // References expand one level deep; a reference inside adds nothing.
      {L"ddddd", L"tt", L"", L"", L"", L"", L"ddddd"},
      {L"yyyy'年'M'月'd'日'", L"ttH", L"Y=YYYY '=年 M=M '=月 D=D '=日", L"H=24H", L"!9999\\年99\\月99\\日;1; ",
       L"yyyy'年'mm'月'dd'日'", L"yyyy'年'MM'月'dd'日'"},
  };
  for (const TCase& c : cases) {
    // Lives for one pass of the loop, so the old settings are back before the next case saves and
    // replaces them.
    TFormatsSettings settings(c.ShortDate, c.LongTime);
    TcxFormatController* controller = cxFormatControllerInstance();
    EXPECT_EQ(FormatsItemsText(controller->DateFormatInfo()), c.DateItems) << Utf8(c.ShortDate);
    EXPECT_EQ(FormatsItemsText(controller->TimeFormatInfo()), c.TimeItems) << Utf8(c.LongTime);
    EXPECT_EQ(controller->StandardDateEditMask(), c.StandardMask) << Utf8(c.ShortDate);
    EXPECT_EQ(controller->MaskedDateEditFormat(), c.MaskedFormat) << Utf8(c.ShortDate);
    if (c.DateEditFormat) {
      EXPECT_EQ(controller->DateEditFormat(), c.DateEditFormat) << Utf8(c.ShortDate);
    }
  }
}

TEST(cxFormats, ReferencesInsideAReferenceAddNothing) {
  TFormatsSettings settings(L"d/M/yy", L"H:mm");
  TcxDateTimeFormatInfo info;
  // "c" stands for the short date, a space and the long time: d/M/yy and H:mm give the date items,
  // a string item of one space, then the time items.
  cxAnalyseDateTimeFormat(L"c", info);
  EXPECT_EQ(FormatsItemsText(info), L"D=D /= M=M /= Y=YY '=  H=24H := N=NN");
  // No GetFormats() is needed here: cxAnalyseDateTimeFormat reads the current settings itself. The
  // destructor of settings undoes the change.
  FormatSettings().ShortDateFormat = L"d/M/yy ddddd";
  cxAnalyseDateTimeFormat(L"ddddd", info);
  EXPECT_EQ(FormatsItemsText(info), L"D=D /= M=M /= Y=YY '= ");
  cxAnalyseDateTimeFormat(L"", info);   // taken as "c"
  // The string item now holds two spaces, the one before the ignored ddddd and the one that joins
  // date and time, merged into a single item.
  EXPECT_EQ(FormatsItemsText(info), L"D=D /= M=M /= Y=YY '=   H=24H := N=NN");
}

TEST(cxFormats, RegularExpressionMasksCompileForEveryLocaleShape) {
  // Declared before the settings objects, so it is destroyed after them and they restore their
  // saved values while this locale still applies.
  TcxDateTestLocale locale(cxDateTestEnglish);
  struct TCase {
    const wchar_t* ShortDate;
    const wchar_t* LongTime;
    const wchar_t* MonthName;
  } cases[] = {
      {L"M/d/yyyy", L"h:mm:ss AMPM", L"March"},
      {L"dd-MMMM-yyyy", L"HH:mm", L"Mar'ch"},   // an apostrophe inside a month name
      {L"yyyy'年'M'月'd'日'", L"H:mm:ss", L"三月"},
      {L"'d''t' dd/MM/yy", L"H:mm", L"March"},
      {L"gg yyyy/M/d", L"H:mm", L"March"},       // no date items at all
  };
  for (const TCase& c : cases) {
    TFormatsSettings settings(c.ShortDate, c.LongTime);
    // The name arrays count from zero, so index 2 is March.
    FormatSettings().LongMonthNames[2] = c.MonthName;
    FormatSettings().ShortMonthNames[2] = c.MonthName;
    TcxFormatController* controller = cxFormatControllerInstance();
    // The constructor of settings rebuilt before the month names were replaced, so a second
    // rebuild is needed to bring them into the masks.
    controller->GetFormats();
    for (const String& mask : {controller->RegExprDateEditMask(), controller->RegExprDateTimeEditMask()}) {
      const std::vector<String> errors = FormatsCompileErrors(mask);
      EXPECT_TRUE(errors.empty()) << Utf8(c.ShortDate) << " " << Utf8(mask) << ": " << (errors.empty() ? "" : Utf8(errors[0]));
    }
  }
  TFormatsSettings settings(L"M/d/yyyy", L"HH:mm");
  const String dateMask = cxFormatControllerInstance()->RegExprDateEditMask();
  // The month comes first, as in the short date, and may be a number from 1 to 12 with an optional
  // leading zero or a quoted name.
  EXPECT_TRUE(dateMask.starts_with(L"(((0?[1-9]|1[012])|('Jan'|'Feb'|")) << Utf8(dateMask);
  // The day part is split so that 0 and 00 do not match: [012]?[1-9] takes 1 to 9, 01 to 09, 11 to
  // 19 and 21 to 29, [123]0 takes 10, 20 and 30, and 31 stands alone.
  EXPECT_NE(dateMask.find(L"'Dec'))\\/([012]?[1-9]|[123]0|31)\\/\\d\\d\\d\\d)|('today'|"), String::npos) << Utf8(dateMask);
  // The word for the current time belongs to the date-time mask only, where the next check finds
  // it last in the list.
  EXPECT_EQ(dateMask.find(L"'now'"), String::npos);
  // The tail allows a sign and one to four digits after the word, for example +7 or -1234.
  EXPECT_TRUE(cxFormatControllerInstance()->RegExprDateTimeEditMask().ends_with(
      L"'bom'|'eom'|'now')((\\+|-)\\d(\\d(\\d\\d?)?)?)?"));
  String quoted;
  // An apostrophe cannot stand inside a quoted run, so the run is closed, the apostrophe escaped,
  // and a new run opened: it's' becomes 'it', \', 's', \'. The final apostrophe opens no empty run
  // after it.
  cxAppendQuotedRegExprText(quoted, L"it's'");
  EXPECT_EQ(quoted, L"'it'\\''s'\\'");
}

TEST(cxFormats, CurrencyFormatFollowsThePatterns) {
  const TFormatSettings old = FormatSettings();
  // The dot in the currency text would read as a decimal point in a format, so the expected
  // strings carry it quoted, as kr'.'.
  FormatSettings().CurrencyString = L"kr.";
  FormatSettings().CurrencyDecimals = 2;
  // Positive 0 to 3 put the currency text before, after, before with a space, and after with a
  // space. Negative 16 lies past the last pattern, 15, and leaves the section after the semicolon
  // empty.
  struct TCase {
    Byte Positive, Negative;
    const wchar_t* Expected;
  } cases[] = {
      {3, 8, L",0.00 kr'.';-,0.00 kr'.'"},
      {0, 0, L"kr'.',0.00;(kr'.',0.00)"},
      {1, 12, L",0.00kr'.';kr'.' -,0.00"},
      {2, 15, L"kr'.' ,0.00;(,0.00 kr'.')"},
      {3, 16, L",0.00 kr'.';"},
  };
  for (const TCase& c : cases) {
    FormatSettings().CurrencyFormat = c.Positive;
    FormatSettings().NegCurrFormat = c.Negative;
    cxFormatControllerInstance()->GetFormats();
    EXPECT_EQ(cxFormatControllerInstance()->CurrencyFormat(), c.Expected) << int(c.Positive) << "/" << int(c.Negative);
  }
  // The patterns 3 and 16 of the last case are still set. With no decimals the point stays in the
  // format, without digits after it.
  FormatSettings().CurrencyDecimals = 0;
  cxFormatControllerInstance()->GetFormats();
  EXPECT_EQ(cxFormatControllerInstance()->CurrencyFormat(), L",0. kr'.';");
  FormatSettings() = old;
  cxFormatControllerInstance()->GetFormats();
}

// A value set by the program is marked as assigned and wins over the derived one until the mark is
// cleared. The listener's counter shows how often the controller announced a change.
TEST(cxFormats, AssignedValuesSurviveRebuildsAndUpdatesRebuildOnce) {
  TcxFormatController* controller = cxFormatControllerInstance();
  TFormatsListener listener;
  controller->AddListener(&listener);
  controller->SetRegExprDateEditMask(L"\\d+");
  EXPECT_TRUE(controller->AssignedRegExprDateEditMask());
  EXPECT_EQ(listener.Changes, 1);
  controller->SetRegExprDateEditMask(L"\\d+");   // the same text: no refresh
  EXPECT_EQ(listener.Changes, 1);
  // A rebuild must pass over the assigned mask instead of replacing it with the one derived from
  // the settings.
  controller->GetFormats();
  EXPECT_EQ(controller->RegExprDateEditMask(), L"\\d+");
  controller->SetAssignedRegExprDateEditMask(false);
  EXPECT_NE(controller->RegExprDateEditMask(), L"\\d+");

  // A change inside an update bracket is rebuilt and told once at its end.
  controller->SetCurrencyFormat(L"0 x");
  // The assignment above may already have been announced, so the count is taken after it and just
  // before the bracket.
  const int before = listener.Changes;
  controller->BeginUpdate();
  // Brackets nest: the first EndUpdate only closes the inner one and must announce nothing, the
  // second does the rebuild and the single notice.
  controller->BeginUpdate();
  controller->SetAssignedCurrencyFormat(false);
  controller->EndUpdate();
  EXPECT_EQ(listener.Changes, before);
  controller->EndUpdate();
  EXPECT_EQ(listener.Changes, before + 1);
  EXPECT_NE(controller->CurrencyFormat(), L"0 x");
  controller->RemoveListener(&listener);
}

TEST(cxFormats, StandardMaskZonesOfItems) {
  TcxDateTimeFormatInfo info;
  cxAnalyseDateTimeFormat(L"dd/MM/yyyy h:mm AM/PM", info);
  // h is widened to two places and AM/PM takes two: 2+1+2+1+4 for the date, 1 for the space, 2+1+2
  // for the time, 1 and 2 for the suffix, together 19.
  EXPECT_EQ(TcxFormatController::GetDateTimeStandardMaskStringLength(info), 19);
  // Positions count from 1, so 0 and 20 lie just outside the 19 characters and find nothing. The
  // year starts at 7, after dd/MM/, and the suffix at 18, after the space at 17.
  struct TCase {
    int Pos;
    bool Found;
    TcxDateTimeFormatItemKind Kind;
    int Start, Length;
  } cases[] = {
      {0, false, dtikString, 0, 0},   {1, true, dtikDay, 1, 2},          {3, true, dtikDateSeparator, 3, 1},
      {7, true, dtikYear, 7, 4},      {11, true, dtikString, 11, 1},    {18, true, dtikTimeSuffix, 18, 2},
      {20, false, dtikString, 0, 0},
  };
  for (const TCase& c : cases) {
    TcxDateTimeFormatItemInfo item;
    EXPECT_EQ(TcxFormatController::GetDateTimeFormatItemStandardMaskInfo(info, c.Pos, item), c.Found) << c.Pos;
    if (!c.Found) continue;
    EXPECT_EQ(item.Kind, c.Kind) << c.Pos;
    EXPECT_EQ(item.ItemZoneStart, c.Start) << c.Pos;
    EXPECT_EQ(item.ItemZoneLength, c.Length) << c.Pos;
  }
  TcxDateTimeFormatItemInfo suffix;
  // Position 19 is the second character of the suffix; any position within an item's zone finds
  // that item.
  ASSERT_TRUE(TcxFormatController::GetDateTimeFormatItemStandardMaskInfo(info, 19, suffix));
  EXPECT_EQ(suffix.TimeSuffixKind, tskAMPM);
}

TEST(cxFormats, TheHiddenWindowLivesWithTheListenersAndHearsSettingsAndClock) {
  TcxFormatController* controller = cxFormatControllerInstance();
  TFormatsListener first;
  TFormatsClockListener second;
  // Holds only while no listener is registered, so a test that left one behind would make this
  // fail.
  EXPECT_EQ(controller->Window(), nullptr);
  controller->AddListener(&first);
  const HWND window = controller->Window();
  ASSERT_NE(window, nullptr);
  controller->AddListener(&second);
  // A second registration must neither double the notices, as the counts of 1 below show, nor need
  // a second RemoveListener.
  controller->AddListener(&first);   // once only
  EXPECT_EQ(controller->Window(), window);

  // SendMessageW returns only after the window has handled the message, so the counters can be
  // checked at once without pumping messages.
  SendMessageW(window, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"intl"));
  EXPECT_EQ(first.Changes, 1);
  EXPECT_EQ(second.Changes, 1);
  SendMessageW(window, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"Intl"));   // not the exact section
  // A nonzero wParam is ignored even when the section is the right one.
  SendMessageW(window, WM_SETTINGCHANGE, 1, reinterpret_cast<LPARAM>(L"intl"));
  EXPECT_EQ(first.Changes, 1);
  SendMessageW(window, WM_TIMECHANGE, 0, 0);
  EXPECT_EQ(second.Clocks, 1);
  EXPECT_EQ(first.Changes, 1);
  // The window is message-only: what the system broadcasts reaches it all the same.
  DWORD_PTR result = 0;
  // Windows does not deliver broadcasts to message-only windows, so the second clock notice proves
  // that the controller receives them by another route. The call waits at most five seconds for
  // each window and gives up on hung ones.
  SendMessageTimeoutW(HWND_BROADCAST, WM_TIMECHANGE, 0, 0, SMTO_ABORTIFHUNG, 5000, &result);
  EXPECT_EQ(second.Clocks, 2);

  controller->RemoveListener(&first);
  // The window stays as long as one listener is left; removing the last one destroys it.
  EXPECT_TRUE(IsWindow(window));
  controller->RemoveListener(&second);
  EXPECT_EQ(controller->Window(), nullptr);
  EXPECT_FALSE(IsWindow(window));
}

TEST(cxFormats, AListenerThatFreesListenersEndsTheirNotice) {
  // A listener's handling may free another listener or itself (an editor
  // freed in its reaction): a freed listener is not told, and the hidden window
  // may go with the last listener while it handles the broadcast.
  struct TFreeing final : IcxFormatControllerListener, IcxClockChangeListener {
    // Points at the test's array of two listeners, or is null for one that frees nothing.
    TFreeing** Victims = nullptr;
    int Told = 0;
    // Unregisters on destruction, possibly while the controller is still going through its
    // listeners to deliver the same notice.
    ~TFreeing() { cxFormatControllerInstance()->RemoveListener(this); }
    void FreeVictims() {
      ++Told;
      // The pointer is moved to a local first because the loop deletes this very object at index
      // 0; after that no member may be touched. Each slot is cleared before its delete runs.
      if (TFreeing** victims = std::exchange(Victims, nullptr))
        for (int i = 0; i < 2; ++i) delete std::exchange(victims[i], nullptr);
    }
    void HandleFormatChanged() override { FreeVictims(); }
    void HandleClockChanged() override { FreeVictims(); }
  };
  TcxFormatController* controller = cxFormatControllerInstance();
  for (UINT message : {UINT(WM_SETTINGCHANGE), UINT(WM_TIMECHANGE)}) {
    SCOPED_TRACE(message);
    THeapGuard guard;
    TFreeing* listeners[2] = {new TFreeing, new TFreeing};
    for (TFreeing* l : listeners) controller->AddListener(l);
    listeners[0]->Victims = listeners;   // the first frees the second, then itself
    // Read before sending, since the controller has no window any more once both listeners are
    // gone.
    const HWND window = controller->Window();
    SendMessageW(window, message, 0, reinterpret_cast<LPARAM>(L"intl"));
    EXPECT_EQ(listeners[0], nullptr);
    EXPECT_EQ(listeners[1], nullptr);
    EXPECT_EQ(controller->Window(), nullptr);
  }
}

TEST(cxFormats, TheLocalesOwnFormatsGiveTheirMasks) {
  // English has a 12-hour clock: its hour piece takes 1 to 12 and the suffix adds two c places to
  // the mask and ampm to the format. Chinese has a 24-hour clock, with hours 0 to 23 and no
  // suffix.
  struct TCase {
    LCID Locale;
    const wchar_t* StandardDateMask;
    const wchar_t* StandardDateTimeMask;
    const wchar_t* MaskedDateTimeFormat;
    const wchar_t* HourPiece;
  } cases[] = {
      {cxDateTestEnglish, L"!99/99/9999;1; ", L"!99/99/9999\\ 99:99:99\\ cc;1; ", L"mm/dd/yyyy' 'hh:nn:ss' 'ampm",
       L"(0?[1-9]|1[012])"},
      {cxDateTestChinese, L"!9999/99/99;1; ", L"!9999/99/99\\ 99:99:99;1; ", L"yyyy/mm/dd' 'hh:nn:ss",
       L"([01]?\\d|2[0-3])"},
  };
  for (const TCase& c : cases) {
    TcxDateTestLocale locale(c.Locale);
    TcxFormatController* controller = cxFormatControllerInstance();
    EXPECT_EQ(controller->StandardDateEditMask(), c.StandardDateMask) << c.Locale;
    EXPECT_EQ(controller->StandardDateTimeEditMask(), c.StandardDateTimeMask) << c.Locale;
    EXPECT_EQ(controller->MaskedDateTimeEditFormat(), c.MaskedDateTimeFormat) << c.Locale;
    EXPECT_NE(controller->RegExprDateTimeEditMask().find(c.HourPiece), String::npos) << c.Locale;
    EXPECT_TRUE(FormatsCompileErrors(controller->RegExprDateTimeEditMask()).empty()) << c.Locale;
  }
}

// A translation may leave a smart word empty: the date masks still compile and
// offer the other words.
TEST(cxFormats, MasksLeaveOutSmartWordsTranslatedToNothing) {
  cxTranslationSourceList = Make<TStringList>();
  cxTranslationTargetList = Make<TStringList>();
  cxTranslationMode = 1;
  // The two lists run in parallel: the source entry carries the address of the resource string as
  // its object, and the target entry at the same index carries the translation. Both must
  // therefore be added in step.
  for (const TResStringRec* word : {&cxSDateTomorrow, &cxSDateNow}) {
    cxTranslationSourceList->AddObject(String(), reinterpret_cast<TObject*>(const_cast<TResStringRec*>(word)));
    cxTranslationTargetList->Add(L"");
  }
  TFormatsSettings settings(L"M/d/yyyy", L"HH:mm");
  TcxFormatController* controller = cxFormatControllerInstance();
  controller->GetFormats();
  for (const String& mask : {controller->RegExprDateEditMask(), controller->RegExprDateTimeEditMask()}) {
    const std::vector<String> errors = FormatsCompileErrors(mask);
    EXPECT_TRUE(errors.empty()) << Utf8(mask) << ": " << (errors.empty() ? "" : Utf8(errors[0]));
    // With the word for tomorrow gone, its neighbours follow each other directly; an empty
    // alternative left between them would show here as a doubled bar.
    EXPECT_NE(mask.find(L"|('today'|'yesterday'|'Sunday'|"), String::npos) << Utf8(mask);
  }
  // The word for now normally closes this list, so 'eom' must be last without leaving a bar behind
  // it.
  EXPECT_TRUE(controller->RegExprDateTimeEditMask().ends_with(L"'bom'|'eom')((\\+|-)\\d(\\d(\\d\\d?)?)?)?"));
  // The translations are dropped before the rebuild, so that the shared controller takes the
  // untranslated words into its masks again.
  cxResetTranslationLists();
  controller->GetFormats();
}
