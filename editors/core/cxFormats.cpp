/*
 * Parses date and time format strings into typed items and derives from them, and from the
 * platform's format settings, the masks and display formats of the date editors, plus a currency
 * format. cxAnalyseDateTimeFormat fills a TcxDateTimeFormatInfo through TcxFormatAnalysis, and the
 * controller's Build methods then walk its items, each writing another notation. GetFormats runs
 * the whole derivation but keeps values whose FAssigned flag is set. Most setters, translation
 * changes and regional-setting messages lead to GetFormats and then NotifyListeners; BeginUpdate
 * and EndUpdate postpone this for setters and translations.
 */
#include "editors/core/cxFormats.h"

#include "platform/core/SysUtils.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Messaging.h"

#include <algorithm>

IMPLEMENT_CLASS(TcxFormatController, TcxIUnknownObject, nullptr)

namespace {

// Set by the first controller whose GetFormats runs, which happens inside the constructor, and
// cleared by that controller's destructor.
TcxFormatController* cxFormatsInstance = nullptr;

// ---- Format analysis --------------------------------------------------------------

struct TcxFormatAnalysis {
  // Belongs to the caller. Nested Analyse calls append to the same list, so a format that expands
  // to another one keeps its items in reading order.
  TcxDateTimeFormatInfo& Info;
  // Decided at the end of the Analyse level that met an hour; cxAnalyseDateTimeFormat reads it to
  // mark the hour item.
  bool TwelveHours = false;

  void AddItem(TcxDateTimeFormatItemKind AKind, const String& AData) {
    // Text and separators may repeat, but for the other kinds the first item wins. In "dddd, d
    // MMMM" the day stays DDDD and the later single d adds nothing.
    if (AKind != dtikString && AKind != dtikDateSeparator && AKind != dtikTimeSeparator && Info.DefinedItems[AKind])
      return;
    Info.DefinedItems[AKind] = true;
    Info.Items.push_back({AKind, AData});
  }

  void AddText(const String& AText) {
    // Neighbouring characters gather in one string item, so a comma and a space become a single
    // item of length 2.
    if (Info.Items.empty() || Info.Items.back().Kind != dtikString) {
      Info.DefinedItems[dtikString] = true;
      Info.Items.push_back({dtikString, String()});
    }
    Info.Items.back().Data += AText;
  }

  bool Analyse(const String& AText, int ADepth);
};

// Only a double-byte ANSI code page can give true, and only for codes 128 to 255. Analyse takes
// such a character as plain text before the letter handling sees it.
bool cxFormatsIsLeadByte(Char C) {
  if (C >= 256 || C < 128) return false;
  CPINFO info{};
  if (!GetCPInfo(CP_ACP, &info) || info.MaxCharSize < 2) return false;
  return IsDBCSLeadByte(static_cast<BYTE>(C)) != 0;
}

bool TcxFormatAnalysis::Analyse(const String& AText, int ADepth) {
  // A setting may refer to itself: DDDDD inside ShortDateFormat would expand without end. The
  // caller's text is depth 0 and an expansion is depth 1; a reference inside that one reaches
  // depth 2, where its expansion adds nothing yet counts as success.
  if (ADepth == 2) return true;
  const TFormatSettings& settings = FormatSettings();
  Char lastLetter = L' ';
  bool sawHour = false;
  bool sawSuffix = false;
  const std::size_t length = AText.size();
  std::size_t p = 0;
  // The first character of the run is already consumed, hence the start at 1; p moves past the
  // rest. The comparison uses the character as written, so "Mm" is two runs of one.
  auto runLength = [&](Char AWritten) {
    std::size_t n = 1;
    while (p < length && AText[p] == AWritten) {
      ++n;
      ++p;
    }
    return static_cast<int>(n);
  };
  auto startsWith = [&](std::size_t AAt, const wchar_t* AWord) {
    const std::size_t n = wcslen(AWord);
    return AAt + n <= length && SameText(std::wstring_view(AText).substr(AAt, n), AWord);
  };
  while (p < length) {
    const Char written = AText[p];
    if (cxFormatsIsLeadByte(written)) {
      AddText(String(1, written));
      lastLetter = L' ';
      ++p;
      continue;
    }
    ++p;
    Char c = (written >= L'a' && written <= L'z') ? static_cast<Char>(written - 32) : written;
    if (c >= L'A' && c <= L'Z') {
      // An M whose previous letter was H means minutes. Separators and quoted text leave
      // lastLetter alone, so in "h:mm" the colon does not hide the H. In "h:mm M" the last M
      // follows an N and stays a month.
      if (c == L'M' && lastLetter == L'H') c = L'N';
      lastLetter = c;
    }
    switch (c) {
      case L'"':
      case L'\'': {
        // A quotation closes only on the same kind of quote, so an apostrophe between double
        // quotes is kept as text. Without a closing quote the remainder of the format is text.
        const std::size_t close = AText.find(written, p);
        const std::size_t end = close == String::npos ? length : close;
        AddText(AText.substr(p, end - p));
        p = close == String::npos ? length : close + 1;
        break;
      }
      case L'/': AddItem(dtikDateSeparator, String()); break;
      case L':': AddItem(dtikTimeSeparator, String()); break;
      case L'A': {
        // The words are matched from the A itself, while p already stands one past it. So p
        // advances by one less than the word's length, such as 4 for the five characters of AM/PM.
        const std::size_t start = p - 1;
        if (startsWith(start, L"AM/PM")) {
          AddItem(dtikTimeSuffix, AText.substr(start, 5));
          p += 4;
          sawSuffix = true;
        } else if (startsWith(start, L"A/P")) {
          AddItem(dtikTimeSuffix, AText.substr(start, 3));
          p += 2;
          sawSuffix = true;
        } else if (startsWith(start, L"AMPM")) {
          AddItem(dtikTimeSuffix, L"AMPM");
          p += 3;
          sawSuffix = true;
        } else if (startsWith(start, L"AAA")) {
          const bool four = startsWith(start, L"AAAA");
          AddItem(dtikDay, four ? L"DDDD" : L"DDD");
          p = start + (four ? 4 : 3);
        } else {
          AddText(String(1, written));
        }
        break;
      }
      case L'C':
        // A run of C counts as one C; the call is made only to move p past it.
        runLength(written);
        if (!Analyse(settings.ShortDateFormat, ADepth + 1)) return false;
        AddText(L" ");
        if (!Analyse(settings.LongTimeFormat, ADepth + 1)) return false;
        break;
      case L'D': {
        const int n = runLength(written);
        // One to four letters stay a day item, five expand to the short date and six or more to
        // the long date.
        if (n <= 4) AddItem(dtikDay, String(static_cast<std::size_t>(n), L'D'));
        else if (!Analyse(n == 5 ? settings.ShortDateFormat : settings.LongDateFormat, ADepth + 1)) return false;
        break;
      }
      case L'E':
      // There are just two widths: y and yy give YY, yyy and longer give YYYY.
      case L'Y': AddItem(dtikYear, runLength(written) > 2 ? L"YYYY" : L"YY"); break;
      // The false passes up through the nested calls, and cxAnalyseDateTimeFormat then drops the
      // items gathered so far.
      case L'G': return false;
      case L'H':
        AddItem(dtikHour, String(static_cast<std::size_t>(std::min(runLength(written), 2)), L'H'));
        sawHour = true;
        break;
      case L'M': AddItem(dtikMonth, String(static_cast<std::size_t>(std::min(runLength(written), 4)), L'M')); break;
      case L'N': AddItem(dtikMin, String(static_cast<std::size_t>(std::min(runLength(written), 2)), L'N')); break;
      case L'S': AddItem(dtikSec, String(static_cast<std::size_t>(std::min(runLength(written), 2)), L'S')); break;
      case L'T':
        if (!Analyse(runLength(written) == 1 ? settings.ShortTimeFormat : settings.LongTimeFormat, ADepth + 1))
          return false;
        break;
      case L'Z': AddItem(dtikMSec, String(static_cast<std::size_t>(std::min(runLength(written), 3)), L'Z')); break;
      default: AddText(String(1, written)); break;
    }
  }
  // Both flags belong to this level alone. With the format C, depth 0 sees no hour of its own and
  // so leaves the value set by the nested time format. Deciding after the loop lets the suffix
  // stand before or after the hour.
  if (sawHour) TwelveHours = sawSuffix;
  return true;
}


int cxFormatsAmPmLength() {
  // The longer of the two marks counts, so that either fits: AM with p.m. gives 4.
  const TFormatSettings& settings = FormatSettings();
  return static_cast<int>(std::max(settings.TimeAMString.size(), settings.TimePMString.size()));
}

String cxFormatsSeparatorPiece(Char ASeparator) {
  // Zero means there is no separator and yields no piece. The backslash below keeps a character
  // such as the dot literal.
  if (ASeparator == 0) return String();
  if (ASeparator == L' ') return L"' '";
  return String(L"\\") + ASeparator;
}

// Literal text and month names become quoted regular-expression text; an
// apostrophe inside them would otherwise end the quotation.
String cxFormatsQuoted(const String& AText) {
  String result;
  cxAppendQuotedRegExprText(result, AText);
  return result;
}

}  // namespace

void cxAnalyseDateTimeFormat(const String& AFormat, TcxDateTimeFormatInfo& AInfo) {
  AInfo = TcxDateTimeFormatInfo();
  TcxFormatAnalysis analysis{AInfo};
  // An empty format is read as C, the short date followed by the long time.
  if (!analysis.Analyse(AFormat.empty() ? String(L"C") : AFormat, 0)) {
    AInfo = TcxDateTimeFormatInfo();
    return;
  }
  if (AInfo.DefinedItems[dtikHour]) {
    // The hour item carries its clock in front of its letters: "h:mm AM/PM" gives 12H and "HH:mm"
    // gives 24HH. BuildRegExprMask picks its hour pattern by that prefix.
    for (TcxDateTimeFormatItem& item : AInfo.Items)
      if (item.Kind == dtikHour) item.Data = (analysis.TwelveHours ? L"12" : L"24") + item.Data;
  } else if (AInfo.DefinedItems[dtikTimeSuffix]) {
    // A suffix without an hour has nothing to qualify, so it leaves both the list and
    // DefinedItems, which must agree.
    std::erase_if(AInfo.Items, [](const TcxDateTimeFormatItem& item) { return item.Kind == dtikTimeSuffix; });
    AInfo.DefinedItems[dtikTimeSuffix] = false;
  }
}

// Whatever is not one of the two fixed spellings, AMPM included, stands for the AM and PM strings
// of the format settings.
TcxTimeSuffixKind cxTimeSuffixKindOf(const String& AData) {
  if (SameText(AData, L"A/P")) return tskAP;
  if (SameText(AData, L"AM/PM")) return tskAMPM;
  return tskAMPMString;
}

// These widths must match what BuildStandardMask writes for each item, because position lookups
// add them up. YYYY is four 9s, a month or day name is three l's, and milliseconds write nothing
// and count 0.
int cxStandardMaskItemLength(const TcxDateTimeFormatItem& AItem) {
  switch (AItem.Kind) {
    case dtikString: return static_cast<int>(AItem.Data.size());
    case dtikYear: return AItem.Data == L"YY" ? 2 : 4;
    case dtikMonth:
    case dtikDay: return AItem.Data.size() > 2 ? 3 : 2;
    case dtikHour:
    case dtikMin:
    case dtikSec: return 2;
    case dtikMSec: return 0;
    case dtikTimeSuffix:
      switch (cxTimeSuffixKindOf(AItem.Data)) {
        case tskAP: return 1;
        case tskAMPM: return 2;
        default: return cxFormatsAmPmLength();
      }
    default: return 1;
  }
}

// An apostrophe is written as \' outside the quotes, so o'clock gives 'o'\''clock'. Empty text
// appends nothing, which callers that build alternatives have to allow for.
void cxAppendQuotedRegExprText(String& ADest, const String& AText) {
  std::size_t i = 0;
  while (i < AText.size()) {
    if (AText[i] == L'\'') {
      ADest += L"\\'";
      ++i;
      continue;
    }
    const std::size_t end = std::min(AText.find(L'\'', i), AText.size());
    ADest += L"'" + AText.substr(i, end - i) + L"'";
    i = end;
  }
}

void cxAddSmartInputToRegExprMask(String& AMask, bool AWithNow) {
  cxLoadSmartDateKeywords();
  String keywords;
  // Without AWithNow the last keyword is left out, so the order of cxSmartDateKeywords matters
  // here.
  const int count = AWithNow ? cxSmartDateKeywordCount : cxSmartDateKeywordCount - 1;
  for (int i = 0; i < count; ++i) {
    // A word translated to nothing is typed as no word (the reading skips it
    // too); as an empty alternative it would make the compiler refuse the mask.
    if (cxSmartDateKeywords[i].empty()) continue;
    if (!keywords.empty()) keywords += L"|";
    cxAppendQuotedRegExprText(keywords, cxSmartDateKeywords[i]);
  }
  if (keywords.empty()) return;
  // An empty date part (a format the analysis cannot take) would make an
  // empty group, which the expression compiler refuses: only the words remain.
  const String datePart = AMask.empty() ? String() : L"(" + AMask + L")|";
  // The offset after a word is optional: a sign and one to four digits, so +7 and -1234 fit but
  // +12345 does not. It is attached to the keyword group, not to the date part.
  AMask = datePart + L"(" + keywords + L")((\\+|-)\\d(\\d(\\d\\d?)?)?)?";
}

// ---- Controller ------------------------------------------------------------------

TcxFormatController::TcxFormatController() {
  // Runs before the object is registered as a listener, so a translation notice finds formats
  // already built.
  GetFormats();
  dxGetResourceStringsRepository()->AddListener(this);
}

TcxFormatController::~TcxFormatController() {
  dxGetResourceStringsRepository()->RemoveListener(this);
  // The listeners are not owned and are merely forgotten. The window's callback holds this
  // pointer, so the window has to go before the object does.
  FList.clear();
  if (FWindow) DeallocateHWnd(FWindow);
  FWindow = nullptr;
  if (cxFormatsInstance == this) cxFormatsInstance = nullptr;
}

void TcxFormatController::HandleWindowMessage(TMessage& Message) {
  // LParam is tested for null before it is read as text. If UpdateFormatSettings returns false,
  // nothing is rebuilt and the message ends in DefWindowProcW.
  if (Message.Msg == WM_SETTINGCHANGE && Message.WParam == 0 && Message.LParam != 0 &&
      wcscmp(reinterpret_cast<const wchar_t*>(Message.LParam), L"intl") == 0 && Application &&
      Application->UpdateFormatSettings()) {
    // The order matters: settings first, then the formats derived from them, and the listeners
    // last so that they read finished values.
    GetFormatSettings();
    GetFormats();
    NotifyListeners();
    Message.Result = 0;
    return;
  }
  if (Message.Msg == WM_TIMECHANGE) {
    NotifyClockChanged();
    Message.Result = 0;
    return;
  }
  Message.Result = DefWindowProcW(FWindow, Message.Msg, Message.WParam, Message.LParam);
}

void TcxFormatController::AddListener(IcxFormatControllerListener* AListener) {
  // Null and repeated listeners are ignored, so a single RemoveListener call is enough for each.
  // The first listener brings the window into being and the removal of the last one frees it.
  if (!AListener || std::find(FList.begin(), FList.end(), AListener) != FList.end()) return;
  // A message-only window that hears the system's broadcasts through the thread's one
  // hidden top-level window: a top-level window of its own would cost start-up ~2 ms.
  if (FList.empty() && !FWindow)
    FWindow = AllocateMessageHWnd(
        std::function<void(TMessage&)>([this](TMessage& AMessage) { HandleWindowMessage(AMessage); }), true);
  FList.push_back(AListener);
}

void TcxFormatController::RemoveListener(IcxFormatControllerListener* AListener) {
  std::erase(FList, AListener);
  if (FList.empty() && FWindow) {
    DeallocateHWnd(FWindow);
    FWindow = nullptr;
  }
}

void TcxFormatController::BeginUpdate() { ++FLockCount; }

void TcxFormatController::EndUpdate() {
  // An unmatched call is ignored, so the count cannot fall below zero. Nested brackets act only
  // when the outermost one closes, and then rebuild and notify even if nothing was set.
  if (FLockCount <= 0) return;
  if (--FLockCount == 0) {
    // Setters inside the bracket skipped their rebuild; the derived formats
    // must not stay stale when the listeners hear of the change.
    GetFormats();
    NotifyListeners();
  }
}

void TcxFormatController::NotifyListeners() {
  // A listener may add or remove listeners while it is called, which would upset a loop over FList
  // itself. The copy fixes who is called in this round, and the lookup in FList skips those
  // removed meanwhile.
  const std::vector<IcxFormatControllerListener*> listeners = FList;
  for (IcxFormatControllerListener* listener : listeners)
    if (std::find(FList.begin(), FList.end(), listener) != FList.end()) listener->HandleFormatChanged();
}

void TcxFormatController::NotifyClockChanged() {
  // As NotifyListeners: a listener freed by an earlier one has left the list.
  const std::vector<IcxFormatControllerListener*> listeners = FList;
  // A listener opts in by also implementing IcxClockChangeListener; the others are passed over. No
  // format is rebuilt, since none is derived from the time.
  for (IcxFormatControllerListener* listener : listeners)
    if (std::find(FList.begin(), FList.end(), listener) != FList.end())
      if (auto* clock = dynamic_cast<IcxClockChangeListener*>(listener)) clock->HandleClockChanged();
}

// The regular-expression masks contain the smart date words, so derived masks must be rebuilt to
// take up a new translation; cxAddSmartInputToRegExprMask reloads the words.
void TcxFormatController::TranslationChanged() { RefreshFormats(); }

void TcxFormatController::RefreshFormats() {
  // While locked the change only waits: the closing EndUpdate does the rebuild and the notice.
  if (FLockCount != 0) return;
  GetFormats();
  NotifyListeners();
}

void TcxFormatController::GetFormats() {
  if (!cxFormatsInstance) cxFormatsInstance = this;
  if (!FAssignedCurrencyFormat) FCurrencyFormat = BuildCurrencyFormat();
  FDateEditFormat = BuildDateEditFormat(false);
  BuildDateTimeMasks(true);
}

String TcxFormatController::BuildCurrencyFormat() {
  const TFormatSettings& settings = FormatSettings();
  // Two decimals give ,0.00 here. With the currency text $, CurrencyFormat 0 and NegCurrFormat 1,
  // the result is $,0.00;-$,0.00, the positive section before the negative. A code outside the
  // cases leaves its section empty.
  const String n = L",0." + String(settings.CurrencyDecimals, L'0');
  String s;
  // Comma and dot have a meaning of their own in the number format, so those in the currency text
  // are quoted: kr. becomes kr'.'
  for (Char c : settings.CurrencyString) s += (c == L',' || c == L'.') ? String(L"'") + c + L"'" : String(1, c);
  String p;
  switch (settings.CurrencyFormat) {
    case 0: p = s + n; break;
    case 1: p = n + s; break;
    case 2: p = s + L" " + n; break;
    case 3: p = n + L" " + s; break;
    default: break;
  }
  String q;
  switch (settings.NegCurrFormat) {
    case 0: q = L"(" + s + n + L")"; break;
    case 1: q = L"-" + s + n; break;
    case 2: q = s + L"-" + n; break;
    case 3: q = s + n + L"-"; break;
    case 4: q = L"(" + n + s + L")"; break;
    case 5: q = L"-" + n + s; break;
    case 6: q = n + L"-" + s; break;
    case 7: q = n + s + L"-"; break;
    case 8: q = L"-" + n + L" " + s; break;
    case 9: q = L"-" + s + L" " + n; break;
    case 10: q = n + L" " + s + L"-"; break;
    case 11: q = s + L" " + n + L"-"; break;
    case 12: q = s + L" -" + n; break;
    case 13: q = n + L"- " + s; break;
    case 14: q = L"(" + s + L" " + n + L")"; break;
    case 15: q = L"(" + n + L" " + s + L")"; break;
    default: break;
  }
  return p + L";" + q;
}

String TcxFormatController::BuildDateEditFormat(bool ALimitMonthRun) {
  const String& format = FormatSettings().ShortDateFormat;
  String result;
  for (std::size_t i = 0; i < format.size(); ++i) {
    const Char c = format[i];
    result += c;
    // A d or M without an equal neighbour is doubled, so d/M/yyyy becomes dd/MM/yyyy while MMM
    // stays as it is. Neighbours are read from the source format, not from the growing result.
    const bool lonely = (i == 0 || format[i - 1] != c) && (i + 1 >= format.size() || format[i + 1] != c);
    if ((c == L'd' || c == L'M') && lonely) result += c;
  }
  if (ALimitMonthRun) {
    const std::size_t start = result.find(L'M');
    if (start != String::npos) {
      std::size_t end = start;
      while (end < result.size() && result[end] == L'M') ++end;
      // Only the first run of M is cut: dd MMMM becomes dd MMM.
      if (end - start > 3) result.erase(start + 3, end - start - 3);
    }
  }
  return result;
}

void TcxFormatController::BuildDateTimeMasks(bool AWithSmartInput) {
  const TFormatSettings& settings = FormatSettings();
  // The builders below read these three results, so the analyses have to come first.
  cxAnalyseDateTimeFormat(settings.ShortDateFormat, FDateFormatInfo);
  cxAnalyseDateTimeFormat(settings.LongTimeFormat, FTimeFormatInfo);
  cxAnalyseDateTimeFormat(settings.ShortDateFormat + L" " + settings.LongTimeFormat, FDateTimeFormatInfo);
  FDateEditMask = BuildStandardMask(FDateFormatInfo, 0);
  // FDateEditMask keeps the derived mask even when the standard mask has been assigned.
  if (!FAssignedStandardDateEditMask) FStandardDateEditMask = FDateEditMask;
  if (!FAssignedRegExprDateEditMask) {
    FRegExprDateEditMask = BuildRegExprMask(FDateFormatInfo, 0);
    if (AWithSmartInput) cxAddSmartInputToRegExprMask(FRegExprDateEditMask, false);
  }
  if (!FAssignedRegExprDateTimeEditMask) {
    // Built afresh, because FRegExprDateEditMask may hold an assigned mask or already carry the
    // smart words.
    const String date = BuildRegExprMask(FDateFormatInfo, 0);
    const String time = BuildRegExprMask(FTimeFormatInfo, 1);
    // Without date pieces there is nothing for the time to follow.
    FRegExprDateTimeEditMask = date.empty() ? String() : time.empty() ? date : date + L" ' '(" + time + L")?";
    if (AWithSmartInput) cxAddSmartInputToRegExprMask(FRegExprDateTimeEditMask, true);
  }
  if (!FAssignedStandardDateTimeEditMask) FStandardDateTimeEditMask = BuildStandardMask(FDateTimeFormatInfo, 2);
  FMaskedDateEditFormat = BuildMaskedEditFormat(FDateFormatInfo);
  FMaskedDateTimeEditFormat = BuildMaskedEditFormat(FDateTimeFormatInfo);
}

String TcxFormatController::BuildStandardMask(const TcxDateTimeFormatInfo& AInfo, int AKind) {
  if (AInfo.Items.empty()) return String();
  // For MM/dd/yyyy, kinds 0 and 2 give "!99/99/9999;1; ". Kind 1 drops the leading mark, writes 00
  // for time parts and ends in ;1;0.
  String result = AKind == 1 ? String() : String(L"!");
  for (const TcxDateTimeFormatItem& item : AInfo.Items) {
    switch (item.Kind) {
      case dtikString:
        // Each character gets its own backslash, so none of them is read as a mask symbol.
        for (Char c : item.Data) result += String(L"\\") + c;
        break;
      case dtikYear: result += item.Data == L"YY" ? L"99" : L"9999"; break;
      case dtikMonth:
      case dtikDay: result += item.Data.size() > 2 ? L"lll" : L"99"; break;
      case dtikHour:
      case dtikMin:
      case dtikSec: result += AKind == 1 ? L"00" : L"99"; break;
      case dtikMSec: break;
      case dtikTimeSuffix:
        result += String(static_cast<std::size_t>(cxStandardMaskItemLength(item)), L'c');
        break;
      case dtikDateSeparator: result += L"/"; break;
      case dtikTimeSeparator: result += L":"; break;
    }
  }
  return result + (AKind == 1 ? L";1;0" : L";1; ");
}

String TcxFormatController::BuildRegExprMask(const TcxDateTimeFormatInfo& AInfo, int AKind) {
  const TFormatSettings& settings = FormatSettings();
  String result;
  for (const TcxDateTimeFormatItem& item : AInfo.Items) {
    // Kind 0 writes date items and kind 1 time items, with literal text in both; items of the
    // other sort are passed over. Any other kind gives an empty mask.
    if (AKind == 0) {
      switch (item.Kind) {
        case dtikString: result += cxFormatsQuoted(item.Data); break;
        case dtikYear: result += item.Data == L"YY" ? L"\\d\\d" : L"\\d\\d\\d\\d"; break;
        case dtikMonth: {
          // Only MMMM takes the long names. A numeric month also accepts the short names beside 1
          // to 12.
          const String* names = item.Data == L"MMMM" ? settings.LongMonthNames : settings.ShortMonthNames;
          result += L"((0?[1-9]|1[012])|(";
          for (int i = 0; i < 12; ++i) result += (i > 0 ? L"|" : L"") + cxFormatsQuoted(names[i]);
          result += L"))";
          break;
        }
        // Accepts 1 to 31 with an optional leading zero and refuses 0 and 00. The first branch
        // ends in 1 to 9, so 10, 20 and 30 need the second and 31 the third.
        case dtikDay: result += L"([012]?[1-9]|[123]0|31)"; break;
        case dtikDateSeparator: result += cxFormatsSeparatorPiece(settings.DateSeparator); break;
        default: break;
      }
    } else if (AKind == 1) {
      switch (item.Kind) {
        case dtikString: result += cxFormatsQuoted(item.Data); break;
        case dtikHour:
          // The analysis has put 12 or 24 in front of the letters: the first pattern takes 1 to
          // 12, the second 0 to 23.
          result += item.Data.starts_with(L"12") ? L"(0?[1-9]|1[012])" : L"([01]?\\d|2[0-3])";
          break;
        case dtikMin:
        case dtikSec: result += L"[0-5]?\\d"; break;
        case dtikTimeSuffix:
          switch (cxTimeSuffixKindOf(item.Data)) {
            case tskAP: result += L"(A|P)?"; break;
            case tskAMPM: result += L"(AM|PM)?"; break;
            default: {
              const String& am = settings.TimeAMString;
              const String& pm = settings.TimePMString;
              // With one mark empty only the other is offered, and with both empty nothing is
              // written, so no empty alternative or group arises.
              if (!am.empty() && !pm.empty()) result += L"(" + cxFormatsQuoted(am) + L"|" + cxFormatsQuoted(pm) + L")?";
              else if (!am.empty() || !pm.empty()) result += L"(" + cxFormatsQuoted(am.empty() ? pm : am) + L")?";
              break;
            }
          }
          break;
        case dtikTimeSeparator: result += cxFormatsSeparatorPiece(settings.TimeSeparator); break;
        default: break;
      }
    }
  }
  return result;
}

// Writes a display format whose parts line up with the standard mask: numbers have two digits and
// names are cut to three letters. "d/M/yyyy h:mm AM/PM" becomes dd/mm/yyyy' 'hh:nn' 'am/pm, with
// nn for minutes because mm is the month.
String TcxFormatController::BuildMaskedEditFormat(const TcxDateTimeFormatInfo& AInfo) {
  String result;
  for (const TcxDateTimeFormatItem& item : AInfo.Items) {
    switch (item.Kind) {
      case dtikString: result += L"'" + item.Data + L"'"; break;
      case dtikYear: result += LowerCase(item.Data); break;
      case dtikMonth: result += item.Data.size() > 2 ? L"mmm" : L"mm"; break;
      case dtikDay: result += item.Data.size() > 2 ? L"ddd" : L"dd"; break;
      case dtikHour: result += L"hh"; break;
      case dtikMin: result += L"nn"; break;
      case dtikSec: result += L"ss"; break;
      case dtikMSec: break;
      case dtikTimeSuffix: result += LowerCase(item.Data); break;
      case dtikDateSeparator: result += L"/"; break;
      case dtikTimeSeparator: result += L":"; break;
    }
  }
  return result;
}

int TcxFormatController::GetDateTimeStandardMaskStringLength(const TcxDateTimeFormatInfo& AInfo) {
  int result = 0;
  for (const TcxDateTimeFormatItem& item : AInfo.Items) result += cxStandardMaskItemLength(item);
  return result;
}

bool TcxFormatController::GetDateTimeFormatItemStandardMaskInfo(const TcxDateTimeFormatInfo& AInfo, int APos,
                                                                TcxDateTimeFormatItemInfo& AItemInfo) {
  // Positions count from 1. On a false result AItemInfo is left as it was.
  if (APos <= 0) return false;
  int start = 1;
  for (const TcxDateTimeFormatItem& item : AInfo.Items) {
    const int length = cxStandardMaskItemLength(item);
    // APos is at least start here, so one comparison is enough and a zero-length item never
    // matches. For MM/dd/yyyy position 4 passes the zones 1-2 and 3, and gives the day with start
    // 4 and length 2.
    if (APos < start + length) {
      AItemInfo.Kind = item.Kind;
      AItemInfo.ItemZoneStart = start;
      AItemInfo.ItemZoneLength = length;
      // For other kinds TimeSuffixKind keeps the value the caller had in it.
      if (item.Kind == dtikTimeSuffix) AItemInfo.TimeSuffixKind = cxTimeSuffixKindOf(item.Data);
      return true;
    }
    start += length;
  }
  return false;
}

// ---- Properties ------------------------------------------------------------------

#define CX_FORMATS_FLAG_SETTER(Name)                               \
  void TcxFormatController::Set##Name(bool AValue) {               \
    if (F##Name == AValue) return;                                 \
    F##Name = AValue;                                              \
    RefreshFormats();                                              \
  }
// Clearing an Assigned flag makes the rebuild derive that value again; raising it keeps the
// present value through later rebuilds. The text setters further down raise the flag before
// comparing, so assigning the value already in use still pins it.
CX_FORMATS_FLAG_SETTER(AssignedCurrencyFormat)
CX_FORMATS_FLAG_SETTER(AssignedRegExprDateEditMask)
CX_FORMATS_FLAG_SETTER(AssignedRegExprDateTimeEditMask)
CX_FORMATS_FLAG_SETTER(AssignedStandardDateEditMask)
CX_FORMATS_FLAG_SETTER(AssignedStandardDateTimeEditMask)
CX_FORMATS_FLAG_SETTER(UseTevrinDateTimeFormats)
#undef CX_FORMATS_FLAG_SETTER

#define CX_FORMATS_TEXT_SETTER(Name)                               \
  void TcxFormatController::Set##Name(const String& AValue) {      \
    FAssigned##Name = true;                                        \
    if (F##Name == AValue) return;                                 \
    F##Name = AValue;                                              \
    RefreshFormats();                                              \
  }
CX_FORMATS_TEXT_SETTER(CurrencyFormat)
CX_FORMATS_TEXT_SETTER(RegExprDateEditMask)
CX_FORMATS_TEXT_SETTER(RegExprDateTimeEditMask)
CX_FORMATS_TEXT_SETTER(StandardDateEditMask)
CX_FORMATS_TEXT_SETTER(StandardDateTimeEditMask)
#undef CX_FORMATS_TEXT_SETTER

void TcxFormatController::SetFirstWeekOfYear(TcxFirstWeekOfYear AValue) {
  if (FFirstWeekOfYear == AValue) return;
  FFirstWeekOfYear = AValue;
  // No format is derived from this value; the call matters for the notice to the listeners.
  RefreshFormats();
}

int TcxFormatController::StartOfWeek() const { return dxGetEffectiveWeekStart(); }

void TcxFormatController::SetStartOfWeek(int AValue) {
  // The week start is held outside the controller. A value equal to the effective one returns
  // early and leaves the override state as it is.
  if (AValue == StartOfWeek()) return;
  dxSetWeekStartOverride(AValue);
  RefreshFormats();
}

bool TcxFormatController::AssignedStartOfWeek() const { return dxHasWeekStartOverride(); }

void TcxFormatController::SetAssignedStartOfWeek(bool AValue) {
  // True takes the locale's own week start as the override, replacing one set earlier through
  // SetStartOfWeek.
  if (AValue) dxSetWeekStartOverride(dxReadLocaleWeekStart());
  else dxClearWeekStartOverride();
}

// ---- Module ------------------------------------------------------------------------

TcxFormatController* cxFormatControllerInstance() {
  // The result of Make can be dropped because the constructor stores the object in
  // cxFormatsInstance through GetFormats.
  if (!cxFormatsInstance) Make<TcxFormatController>();
  return cxFormatsInstance;
}

bool cxFormatControllerExists() { return cxFormatsInstance != nullptr; }

void cxFormatsInitialize() {}

void cxFormatsFinalize() {
  // The destructor unregisters the controller and frees its window. A later
  // cxFormatControllerInstance call would make a new controller.
  if (cxFormatsInstance) TObject::Free(cxFormatsInstance);
  cxFormatsInstance = nullptr;
}
