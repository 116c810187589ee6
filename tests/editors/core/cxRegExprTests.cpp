#include "platform/WinApi.h"
#include "editors/core/cxRegExpr.h"

#include "editors/core/cxEditConsts.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"
#include "tests/support/ScopedTranslation.h"
#include "tests/support/GuardedHeap.h"
#include "tests/support/Mutations.h"
#include "tests/support/TestObjects.h"
#include "tests/support/TestText.h"

#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <thread>
#include <vector>

namespace {

// Compiles an expression; returns the full messages of the errors, empty on success.
std::vector<String> RegExprCompileErrors(TcxRegExpr* AExpr, const String& AText) {
  std::vector<String> messages;
  TStringStream* stream = Make<TStringStream>(AText, seUTF8);
  try {
    AExpr->Compile(stream);
  } catch (EcxRegExprError& e) {
    for (int i = 0; i < e.Errors()->Count(); ++i) messages.push_back((*e.Errors())[i].FullMessage());
  }
  TObject::Free(stream);
  return messages;
}

void RegExprCompile(TcxRegExpr* AExpr, const String& AText) {
  const std::vector<String> errors = RegExprCompileErrors(AExpr, AText);
  ASSERT_TRUE(errors.empty()) << Utf8(AText) << ": " << Utf8(errors[0]);
}

// Feeds the whole text from the start: True when every character is accepted
// and the automaton ends in a final state.
bool RegExprMatches(TcxRegExpr* AExpr, const String& AText) {
  AExpr->Reset();
  for (Char c : AText) {
    Char token = c;
    if (!AExpr->Next(token)) return false;
  }
  return AExpr->IsFinal();
}

String RegExprRepeat(const String& AText, int ACount) {
  String text;
  for (int i = 0; i < ACount; ++i) text += AText;
  return text;
}

String RegExprMsg(const TResStringRec& ARec, const String& AArg = String()) {
  String text = LoadResString(&ARec);
  const size_t at = text.find(L"%s");
  if (at != String::npos) text.replace(at, 2, AArg);
  return text;
}

// Collects the events of forced literals.
class TRegExprEventLog : public TObject {
 public:
  void SymbolUpdate(Char ASymbol) { Log += ASymbol; }
  void SymbolDelete() { Log += L'-'; }
  String Log;
};

// Keeps the locale's separators for the test and puts them back.
struct TRegExprSeparators {
  TRegExprSeparators(Char ADate, Char ATime, Char ADecimal) : Saved(FormatSettings()) {
    FormatSettings().DateSeparator = ADate;
    FormatSettings().TimeSeparator = ATime;
    FormatSettings().DecimalSeparator = ADecimal;
  }
  ~TRegExprSeparators() { FormatSettings() = Saved; }
  TFormatSettings Saved;
};

}  // namespace

TEST(cxRegExpr, AcceptsAndRejectsWholeTexts) {
  TRegExprSeparators separators(L'.', L'-', L',');
  struct TCase {
    const wchar_t* Expr;
    const wchar_t* Text;
    bool Match;
  } const cases[] = {
      {L"a b", L"ab", true},
      {L"'a b'", L"a b", true},
      {L"'a b'", L"ab", false},
      {L"''''", L"'", true},
      {L"[a-]", L"-", true},
      {L"[-a]", L"-", true},
      // An empty quote between `-` and `]` leaves the `-` a literal and the
      // `]` the end of the class: what follows is no part of it.
      {L"[A-'']\\d", L"-5", true},
      {L"[A-'']\\d", L"B5", false},
      {L"[A-'']\\d", L"A", false},
      {L"[^a-c]", L"d", true},
      {L"[^a-c]", L"b", false},
      {L"(a)\\1", L"aa", true},
      {L"(a|b)\\1", L"ab", true},
      {L"a+*", L"aaa", true},
      {L"a+*", L"", true},
      {L"\\x41", L"A", true},
      {L"\\d{2}/\\d{2}", L"12.34", true},
      {L"\\d{2}/\\d{2}", L"12/34", false},
      {L"\\d\\d:\\d\\d", L"12-34", true},
      {L"\\d+\\p\\d", L"12,5", true},
      {L"x{2,4}", L"x", false},
      {L"x{2,4}", L"xxxx", true},
      {L"x{2,4}", L"xxxxx", false},
      {L"x{0,2}", L"", true},
      {L"x{2,}", L"xxxxxxx", true},
      {L"a(b)?", L"a", true},
      {L"\\w+", L"a_Z9", true},
      {L"\\W", L"_", false},
      {L"\\s\\S", L"\t.", true},
      {L".", L"\n", true},
      {L"[.(|1]+", L".(|1", true},
      {L"\\0\\$", L"0$", true},
      {L"a\\", L"a", true},
      // A block that can match nothing lets the text end before it.
      {L"a(b?)", L"a", true},
      {L"(a?)", L"", true},
      // A repeated block that can match the empty text (no loop of block states).
      {L"(a?){2,}", L"", true},
      {L"(a?){2,}", L"aaaa", true},
      // A reference may repeat a block whose `)` is not read yet: what it holds so far.
      {L"(a\\1)", L"aa", true},
      {L"(a\\1)", L"a", false},
      {L"(a|b\\1)", L"ba", true},
      // The pattern of a block that braces replaced by its copies.
      {L"(a){2}\\1", L"aaa", true},
      {L"(a){2}\\1", L"aa", false},
  };
  auto expr = MakeOwned<TcxRegExpr>();
  for (const TCase& c : cases) {
    RegExprCompile(expr.get(), c.Expr);
    EXPECT_EQ(RegExprMatches(expr.get(), c.Text), c.Match) << Utf8(c.Expr) << " on \"" << Utf8(c.Text) << "\"";
  }
}

TEST(cxRegExpr, ReportsEveryErrorWithItsPlace) {
  struct TCase {
    const wchar_t* Expr;
    std::vector<String> Messages;
  } const cases[] = {
      {L"'abc", {L"Line1, Char5: " + RegExprMsg(scxRegExprMissing, L" ' ")}},
      {L"[a-a]", {L"Line1, Char4: " + RegExprMsg(scxRegExprSubrangeOrder)}},
      {L"a**", {L"Line1, Char3: " + RegExprMsg(scxRegExprCantUseStarQuantifier)}},
      {L"(a?)+", {L"Line1, Char5: " + RegExprMsg(scxRegExprCantUsePlusQuantifier)}},
      {L"a?{2}", {L"Line1, Char5: " + RegExprMsg(scxRegExprCantUseParameterQuantifier)}},
      {L"{2}",
       {L"Line1, Char1: " + RegExprMsg(scxRegExprIncorrectParameterQuantifier),
        L"Line1, Char2: " + RegExprMsg(scxRegExprIllegalIntegerValue),
        L"Line1, Char3: " + RegExprMsg(scxRegExprIllegalSymbol, L"}")}},
      {L"(", {RegExprMsg(scxRegExprMissing, L")")}},
      {L"a)", {RegExprMsg(scxRegExprUnnecessary, L")")}},
      {L"a|", {RegExprMsg(scxRegExprCantCreateEmptyAlt)}},
      {L"|a", {L"Line1, Char1: " + RegExprMsg(scxRegExprCantCreateEmptyAlt)}},
      {L"()", {L"Line1, Char2: " + RegExprMsg(scxRegExprCantCreateEmptyBlock)}},
      {L"[]", {L"Line1, Char2: " + RegExprMsg(scxRegExprCantCreateEmptyEnum)}},
      {L"\\x4", {L"Line1, Char4: " + RegExprMsg(scxRegExprHexNumberExpected0)}},
      {L"\\x4g", {L"Line1, Char4: " + RegExprMsg(scxRegExprHexNumberExpected, L"g")}},
      {L"a\\ b", {L"Line1, Char3: " + RegExprMsg(scxRegExprIncorrectSpace)}},
      {L"*a", {L"Line1, Char1: " + RegExprMsg(scxRegExprIllegalQuantifier, L"*")}},
      {L"\\1(a)", {L"Line1, Char1: " + RegExprMsg(scxRegExprTooBigReferenceNumber)}},
      {L"[a-c-e]", {L"Line1, Char5: " + RegExprMsg(scxRegExprIllegalSymbol, L"-")}},
      {L"a{x}", {L"Line1, Char3: " + RegExprMsg(scxRegExprIllegalSymbol, L"x")}},
      {L"a{,2}", {L"Line1, Char3: " + RegExprMsg(scxRegExprIncorrectParameterQuantifier)}},
      {L"a{3,2}", {L"Line1, Char5: " + RegExprMsg(scxRegExprIncorrectParameterQuantifier)}},
      {L"[ab", {L"Line1, Char4: " + RegExprMsg(scxRegExprMissing, L"]")}},
      {L"a\r\nb{", {L"Line2, Char3: " + RegExprMsg(scxRegExprMissing, L"}")}},
      {L" \t ", {RegExprMsg(scxRegExprEmptySourceStream)}},
  };
  auto expr = MakeOwned<TcxRegExpr>();
  for (const TCase& c : cases) {
    const std::vector<String> errors = RegExprCompileErrors(expr.get(), c.Expr);
    ASSERT_EQ(errors.size(), c.Messages.size()) << Utf8(c.Expr);
    for (size_t i = 0; i < errors.size(); ++i) EXPECT_EQ(Utf8(errors[i]), Utf8(c.Messages[i])) << Utf8(c.Expr);
    EXPECT_FALSE(expr->IsCompiled()) << Utf8(c.Expr);
  }
  // Matching before a successful compile is refused with the library's message.
  auto notCompiledMessage = [&](auto AUse) {
    try {
      AUse();
    } catch (EcxEditError& e) {
      return e.Message;
    }
    return String(L"(nothing raised)");
  };
  Char token = L'a';
  EXPECT_EQ(Utf8(notCompiledMessage([&] { expr->Reset(); })), "Regular expression is not compiled");
  EXPECT_EQ(Utf8(notCompiledMessage([&] { expr->Next(token); })), "Regular expression is not compiled");
  EXPECT_EQ(Utf8(notCompiledMessage([&] { expr->Prev(); })), "Regular expression is not compiled");
  EXPECT_EQ(Utf8(notCompiledMessage([&] { expr->IsFinal(); })), "Regular expression is not compiled");
  {
    // The messages are the text repository's: a translation applies.
    TScopedTranslation translation(
        {{&scxRegExprNotCompiled, L"未编译"}, {&scxRegExprMissing, L"缺少 %s"}, {&scxRegExprLine, L"行"}});
    EXPECT_EQ(Utf8(notCompiledMessage([&] { expr->Reset(); })), Utf8(L"未编译"));
    const std::vector<String> errors = RegExprCompileErrors(expr.get(), L"[a");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(Utf8(errors[0]), Utf8(L"行1, Char3: 缺少 ]"));
  }

  auto unassigned = MakeOwned<TcxRegExpr>();
  EXPECT_THROW(unassigned->Compile(nullptr), EcxRegExprError);
  ASSERT_EQ(unassigned->Errors().Count(), 1);
  EXPECT_EQ(Utf8(unassigned->Errors()[0].FullMessage()), Utf8(RegExprMsg(scxRegExprNotAssignedSourceStream)));
}

namespace {

// The parser tree in short: [ ] an alternative, ( )Q a block, xQ a simple item.
std::string RegExprTree(TcxRegExpr* AExpr) {
  String printed;
  AExpr->Print(printed);
  std::string tree;
  size_t start = 0;
  while (start < printed.size()) {
    const size_t end = printed.find(L"\r\n", start);
    const String line = printed.substr(start, end - start);
    start = end + 2;
    if (line == L"<Start_Alt>") tree += "[";
    else if (line == L"<Finish_Alt>") tree += "]";
    else if (line == L"<Start_Block>") tree += "(";
    else if (line.rfind(L"<Finish_Block> --> ", 0) == 0) tree += ")" + Utf8(line.substr(19));
    else if (line.rfind(L"item --> ", 0) == 0) tree += "x" + Utf8(line.substr(9));
  }
  return tree;
}

}  // namespace

TEST(cxRegExpr, ExpandsQuantifiersIntoBlocks) {
  struct TCase {
    const wchar_t* Expr;
    const char* Tree;
  } const cases[] = {
      {L"x{2,4}", "[([xx([xx?])?])]"},
      {L"x{0,2}", "[([([xx?])?])]"},
      {L"x{3}", "[([xxx])]"},
      {L"x{2,}", "[([xxx*])]"},
      {L"a+?", "[([x+])?]"},
      {L"a|b c", "[x][xx]"},
      {L"(a|b)\\1", "[([x][x])([x][x])]"},
      {L"(a\\1)", "[([x([x])])]"},
  };
  auto expr = MakeOwned<TcxRegExpr>();
  for (const TCase& c : cases) {
    RegExprCompile(expr.get(), c.Expr);
    EXPECT_EQ(RegExprTree(expr.get()), c.Tree) << Utf8(c.Expr);
  }
}

TEST(cxRegExpr, StepsBackResetsAndKeepsTheTextFed) {
  auto expr = MakeOwned<TcxRegExpr>();
  RegExprCompile(expr.get(), L"\\d+");
  EXPECT_TRUE(expr->IsStart());
  EXPECT_FALSE(expr->Prev()) << "nothing to step back over right after a reset";
  EXPECT_EQ(Utf8(expr->NextEx(L"1x2")), "12");
  EXPECT_FALSE(expr->IsStart());
  EXPECT_EQ(expr->HistoryCount(), 2);
  EXPECT_TRUE(expr->Prev());
  EXPECT_TRUE(expr->Prev());
  EXPECT_TRUE(expr->IsStart());
  EXPECT_FALSE(expr->IsFinal());

  RegExprCompile(expr.get(), L"a(b)?c?");
  Char token = L'a';
  ASSERT_TRUE(expr->Next(token));
  EXPECT_TRUE(expr->IsFinal());
  token = L'x';
  EXPECT_FALSE(expr->Next(token)) << "a rejected character changes nothing";
  EXPECT_EQ(expr->HistoryCount(), 1);
  EXPECT_TRUE(expr->IsFinal());
}

TEST(cxRegExpr, CaseInsensitiveSymbolsTakeTheExpressionsCase) {
  auto expr = MakeOwned<TcxRegExpr>();
  expr->SetCaseInsensitive(true);
  struct TCase {
    const wchar_t* Expr;
    Char Typed;
    bool Accepted;
    Char Result;
  } const cases[] = {
      {L"[A-Z]", L'a', false, L'a'}, {L"[A-Z]", L'Q', true, L'Q'}, {L"(A|B)", L'a', true, L'A'},
      {L"[xy]", L'Y', true, L'y'},   {L"\\w", L'z', true, L'z'},   {L"\x0416", L'\x0436', true, L'\x0416'},
  };
  for (const TCase& c : cases) {
    RegExprCompile(expr.get(), c.Expr);
    Char token = c.Typed;
    EXPECT_EQ(expr->Next(token), c.Accepted) << Utf8(c.Expr);
    EXPECT_EQ(token, c.Result) << Utf8(c.Expr);
  }
  expr->SetCaseInsensitive(false);
  RegExprCompile(expr.get(), L"(A|B)");
  Char token = L'a';
  EXPECT_FALSE(expr->Next(token));
}

TEST(cxRegExpr, FeedsAndTakesBackForcedLiterals) {
  TRegExprSeparators separators(L'.', L':', L',');
  auto log = MakeOwned<TRegExprEventLog>();
  auto expr = MakeOwned<TcxRegExpr>();
  expr->OnSymbolUpdate = TcxSymbolUpdateEvent::Bind<&TRegExprEventLog::SymbolUpdate>(log.get());
  expr->OnSymbolDelete = TcxSymbolDeleteEvent::Bind<&TRegExprEventLog::SymbolDelete>(log.get());
  RegExprCompile(expr.get(), L"\\d{2}/\\d{2}");
  expr->SetUpdateOn(true);
  for (Char c : String(L"12")) {
    Char token = c;
    ASSERT_TRUE(expr->Next(token));
  }
  EXPECT_EQ(Utf8(log->Log), ".");
  EXPECT_EQ(expr->HistoryCount(), 3);
  EXPECT_TRUE(expr->Prev());
  EXPECT_EQ(Utf8(log->Log), ".-") << "one forced literal taken back";
  EXPECT_EQ(expr->HistoryCount(), 1) << "and the 2 before it";

  // Literals forced at the start are fed by the compile, and a typed literal
  // that the set could also have left open is not taken back.
  log->Log.clear();
  RegExprCompile(expr.get(), L"'('\\d\\d\\d')' ' '\\d");
  EXPECT_EQ(Utf8(log->Log), "(");
  for (Char c : String(L"555")) {
    Char token = c;
    ASSERT_TRUE(expr->Next(token));
  }
  EXPECT_EQ(Utf8(log->Log), "() ");
  EXPECT_EQ(expr->HistoryCount(), 6);
  EXPECT_TRUE(expr->Prev());
  EXPECT_EQ(expr->HistoryCount(), 3);
  expr->SetUpdateOn(false);
  RegExprCompile(expr.get(), L"a?b");
  Char token = L'b';
  ASSERT_TRUE(expr->Next(token));
  expr->SetUpdateOn(true);
  EXPECT_TRUE(expr->Prev()) << "the typed b was not forced: one step back";
  EXPECT_EQ(expr->HistoryCount(), 0);
}

// Hostile expressions end with a clear error, and hostile inputs keep the
// automaton's sets bounded by the states of the expression.
TEST(cxRegExpr, BoundsHostileExpressionsAndInputs) {
  const String tooComplex = RegExprMsg(scxRegExprTooComplex);
  auto expr = MakeOwned<TcxRegExpr>();
  const String rejected[] = {
      String(600, L'(') + L"a" + String(600, L')'),
      String(100000, L'(') + L"a" + String(100000, L')'),
      L"a" + String(100000, L'?'),
      String(200000, L'a'),
      L"a{1000000000}",
      L"a{99999999999999999999999}",
      L"a{2,99999999999}",
      L"(a{100}){200}",
      L"((a{0,300}){0,300})",
      L"(((((a{5}){5}){5}){5}){5})\\1\\1\\1",
      // Copies of a block that holds no state are counted too.
      L"(a{0}){1000000}",
      L"((a{0}){100}){100}",
      // Every optional item connects to all after it: one typed character
      // would look at each of those connections.
      RegExprRepeat(L"a?", 611),
  };
  for (const String& text : rejected) {
    const std::vector<String> errors = RegExprCompileErrors(expr.get(), text);
    ASSERT_FALSE(errors.empty()) << Utf8(text.substr(0, 40));
    EXPECT_NE(errors.back().find(tooComplex), String::npos) << Utf8(text.substr(0, 40));
  }
  // An expression with an error copies nothing, however large its counts.
  for (const String text : {L"(){100000000}", L"(|){100000000}", L"()\\1{100000000}"})
    EXPECT_FALSE(RegExprCompileErrors(expr.get(), text).empty()) << Utf8(text);
  RegExprCompile(expr.get(), L"(a?){150}");
  EXPECT_TRUE(RegExprMatches(expr.get(), String(150, L'a')));

  // Ambiguous repetition: the set holds each state once.
  RegExprCompile(expr.get(), L"((a|a)(a|a)|a)*");
  const String input(400, L'a');
  EXPECT_EQ(expr->NextEx(input), input);
  EXPECT_LE(expr->CurrentStateCount(), 5);
  EXPECT_EQ(expr->HistoryCount(), 400);

  // A long chain of blocks that can be passed empty is walked without recursion.
  String chain;
  for (int i = 0; i < 4000; ++i) chain += L"(a?)";
  RegExprCompile(expr.get(), chain + L"b");
  EXPECT_TRUE(RegExprMatches(expr.get(), L"b"));
  EXPECT_TRUE(RegExprMatches(expr.get(), L"aab"));
  EXPECT_FALSE(RegExprMatches(expr.get(), L"aa"));

  // A long input of a short expression.
  RegExprCompile(expr.get(), L"\\d*x");
  const String digits(100000, L'7');
  EXPECT_EQ(expr->NextEx(digits).size(), digits.size());
  EXPECT_EQ(expr->CurrentStateCount(), 1);

  // The largest counts within the limits still compile and match.
  RegExprCompile(expr.get(), L"a{0,400}");
  EXPECT_TRUE(RegExprMatches(expr.get(), String(400, L'a')));
  EXPECT_FALSE(RegExprMatches(expr.get(), String(401, L'a')));
  RegExprCompile(expr.get(), L"\\d{9999}");
  EXPECT_TRUE(RegExprMatches(expr.get(), String(9999, L'1')));
}

namespace {

// Random expressions of the syntax this engine shares with the ECMAScript
// grammar of the standard library: literals, classes, ranges, `.`, `\d`,
// alternation, grouping and the repetition operators. A repeated part never
// matches the empty text (this engine refuses `*`, `+` and `{n,}` there).
class TRegExprGenerator {
 public:
  explicit TRegExprGenerator(unsigned ASeed) : FRandom(ASeed) {}

  std::wstring Alternatives(int ADepth, bool& ACanEmpty) {
    std::wstring text;
    ACanEmpty = false;
    const int count = 1 + Below(ADepth == 0 ? 3 : 2);
    for (int i = 0; i < count; ++i) {
      bool canEmpty = true;
      if (i) text += L'|';
      const int pieces = 1 + Below(3);
      for (int j = 0; j < pieces; ++j) {
        bool pieceEmpty = false;
        text += Piece(ADepth, pieceEmpty);
        canEmpty = canEmpty && pieceEmpty;
      }
      ACanEmpty = ACanEmpty || canEmpty;
    }
    return text;
  }

 private:
  int Below(int N) { return static_cast<int>(FRandom() % static_cast<unsigned>(N)); }

  std::wstring Atom(int ADepth, bool& ACanEmpty) {
    static const wchar_t* const atoms[] = {L"a", L"b", L"c", L"1", L"[ab]", L"[a-c]", L"[^a]", L".", L"\\d", L"[1b]"};
    ACanEmpty = false;
    if (ADepth < 3 && Below(4) == 0) return L"(" + Alternatives(ADepth + 1, ACanEmpty) + L")";
    return atoms[Below(static_cast<int>(std::size(atoms)))];
  }

  std::wstring Piece(int ADepth, bool& ACanEmpty) {
    std::wstring atom = Atom(ADepth, ACanEmpty);
    const int n = Below(3);
    const int m = n + Below(3);
    switch (Below(ACanEmpty ? 5 : 9)) {
      case 0: ACanEmpty = true; return atom + L"?";
      case 1: ACanEmpty = ACanEmpty || n == 0; return atom + L"{" + std::to_wstring(n) + L"}";
      case 2: ACanEmpty = ACanEmpty || n == 0;
        return atom + L"{" + std::to_wstring(n) + L"," + std::to_wstring(m) + L"}";
      case 5: ACanEmpty = true; return atom + L"*";
      case 6: return atom + L"+";
      case 7: ACanEmpty = n == 0; return atom + L"{" + std::to_wstring(n) + L",}";
      default: return atom;
    }
  }

  std::mt19937 FRandom;
};

}  // namespace

// Whole matches, and the answers after stepping back through the history,
// against the standard library's ECMAScript engine: case-sensitive, and
// case-insensitive without ranges (this engine compares ranges exactly).
TEST(cxRegExpr, AgreesWithTheStandardLibraryOnWholeMatches) {
  TRegExprSeparators separators(L'/', L':', L'.');
  struct TRun {
    bool CaseInsensitive;
    const wchar_t* Alphabet;
    unsigned Seed;
  } const runs[] = {{false, L"ab1c", 35}, {true, L"aAb1", 36}};
  auto expr = MakeOwned<TcxRegExpr>();
  for (const TRun& run : runs) {
    // Every text of up to four characters over a small alphabet, so that most
    // expressions meet both matching and failing texts.
    std::vector<std::wstring> texts{L""};
    for (size_t from = 0, length = 1; length <= 4; ++length) {
      const size_t to = texts.size();
      for (size_t i = from; i < to; ++i)
        for (const wchar_t* c = run.Alphabet; *c; ++c) texts.push_back(texts[i] + *c);
      from = to;
    }
    expr->SetCaseInsensitive(run.CaseInsensitive);
    TRegExprGenerator generator(run.Seed);
    int matches = 0;
    int compared = 0;
    int patterns = 0;
    for (int round = 0; round < 1500; ++round) {
      bool canEmpty = false;
      const std::wstring pattern = generator.Alternatives(0, canEmpty);
      if (run.CaseInsensitive && pattern.find(L'-') != std::wstring::npos) continue;
      RegExprCompile(expr.get(), pattern);
      ++patterns;
      auto flags = std::regex_constants::ECMAScript;
      if (run.CaseInsensitive) flags |= std::regex_constants::icase;
      const std::wregex reference(pattern, flags);
      for (const std::wstring& text : texts) {
        const bool expected = std::regex_match(text, reference);
        RegExprMatches(expr.get(), text);
        const bool fed = expr->HistoryCount() == static_cast<int>(text.size());
        ASSERT_EQ(fed && expr->IsFinal(), expected) << Utf8(pattern) << " on \"" << Utf8(text) << "\"";
        matches += expected;
        ++compared;
        // Stepping back gives the answers of the shorter texts again.
        for (size_t length = text.size(); fed && length-- > 0;) {
          ASSERT_TRUE(expr->Prev());
          ASSERT_EQ(expr->IsFinal(), std::regex_match(text.substr(0, length), reference))
              << Utf8(pattern) << " back to \"" << Utf8(text.substr(0, length)) << "\"";
        }
      }
    }
    EXPECT_GT(patterns, 500) << "most expressions of the case-insensitive run hold no range";
    EXPECT_GT(matches, compared / 50) << "the generated expressions should match a fair share of the texts";
  }
}

namespace {

// Expressions an input mask is written with: the damaged copies start from them.
const wchar_t* const kRegExprFuzzSeeds[] = {
    L"'('\\d\\d\\d') '\\d\\d\\d-\\d\\d\\d\\d",
    L"\\d{2}/\\d{2}/\\d{4}",
    L"(\\d|1\\d|2[0-3]):[0-5]\\d",
    L"[A-Z][a-z]*( [A-Z][a-z]*)?",
    L"\\w+@\\w+\\.(com|net|org)",
    L"(a|b)\\1{2,3}c?",
    L"[^ \\t]{1,8}(\\.[a-z]{0,3})?",
    L"-?\\d+(\\p\\d{1,2})?",
    L"(ab+|c*d){2,}",
    L"\\x41[\\x30-\\x39]+'''x'",
};
const wchar_t kRegExprFuzzAlphabet[] = L"()[]{}|?*+\\-^.,:/'0123456789adwsxpAZ ";

// Compiles one expression; when it compiles, feeds it characters, steps back,
// resets and switches the forced literals on and off, as the mask modes do.
// Answers what an error or a crash would hide: whether the compile ended in
// either the automaton or the library's own error with at least one message.
void RegExprFuzzCase(TcxRegExpr* AExpr, const String& AText, std::mt19937& ARandom) {
  bool compiled = false;
  TStringStream* stream = Make<TStringStream>(AText, seUTF8);
  try {
    AExpr->Compile(stream);
    compiled = true;
  } catch (EcxRegExprError& e) {
    ASSERT_NE(e.Errors(), nullptr);
    ASSERT_GT(e.Errors()->Count(), 0) << Utf8(AText);
    for (int i = 0; i < e.Errors()->Count(); ++i) ASSERT_FALSE((*e.Errors())[i].FullMessage().empty());
  }
  TObject::Free(stream);
  ASSERT_EQ(AExpr->IsCompiled(), compiled);
  if (!compiled) return;
  int fed = 0;
  for (int step = 0; step < 40; ++step) {
    switch (ARandom() % 8) {
      case 0:
        AExpr->Reset();
        fed = 0;
        break;
      case 1:
        if (AExpr->Prev()) --fed;
        break;
      case 2:
        AExpr->SetUpdateOn(!AExpr->UpdateOn());
        break;
      case 3: {
        String text;
        for (int i = static_cast<int>(ARandom() % 6); i > 0; --i)
          text += kRegExprFuzzAlphabet[ARandom() % (std::size(kRegExprFuzzAlphabet) - 1)];
        AExpr->NextEx(text);
        break;
      }
      default: {
        Char token = ARandom() % 5 ? kRegExprFuzzAlphabet[ARandom() % (std::size(kRegExprFuzzAlphabet) - 1)]
                                   : static_cast<Char>(ARandom() % 0x3000);
        if (AExpr->Next(token)) ++fed;
        break;
      }
    }
    // The current set never holds more states than the expression has.
    ASSERT_LE(AExpr->CurrentStateCount(), TcxRegExpr::MaxItemCount) << Utf8(AText);
    ASSERT_GE(AExpr->HistoryCount(), 0);
    AExpr->IsFinal();
    AExpr->IsStart();
  }
}

}  // namespace

// Damaged expressions, as a hostile stored mask holds them, and the inputs that
// once broke the compiler (tests/editors/core/fuzz-regressions/regexpr/): each
// compiles to an automaton that is then typed into, or fails with the
// library's own error, within the engine's limits.
TEST(cxRegExprFuzz, DamagedExpressionsCompileOrFailAndTypeWithinBounds) {
  auto expr = MakeOwned<TcxRegExpr>();
  const unsigned seed = mutation::Seed(5401);
  std::mt19937 random(seed);
  for (const auto& [name, bytes] : mutation::RegressionInputs(L"regexpr")) {
    SCOPED_TRACE(Utf8(name));
    mutation::TCaseGuard guard("regular expression", name);
    RegExprFuzzCase(expr.get(), UTF8ToString(std::string(bytes.begin(), bytes.end())), random);
  }
  int compiled = 0;
  const int count = mutation::Count(20000);
  for (int i = 0; i < count; ++i) {
    SCOPED_TRACE(i);
    mutation::TCaseGuard guard("regular expression", seed, i);
    const std::wstring seed = kRegExprFuzzSeeds[i % std::size(kRegExprFuzzSeeds)];
    const String text = mutation::MutateText(seed, random, kRegExprFuzzAlphabet);
    expr->SetUpdateOn(i % 2 == 1);
    expr->SetCaseInsensitive(i % 3 == 0);
    RegExprFuzzCase(expr.get(), text, random);
    if (HasFatalFailure()) return;
    compiled += expr->IsCompiled();
  }
  EXPECT_GT(compiled, count / 10) << "the damaged copies should still compile now and then";
}


namespace {

// A handler of the forced literals that frees the expression, compiles it
// anew or resets it while the automaton walks the literals.
class TRegExprRudeHandler : public TObject {
 public:
  enum TAction { raFree, raCompile, raReset };
  TcxRegExpr* Expr = nullptr;
  TAction Action = raFree;
  int Calls = 0;
  void SymbolUpdate(Char) { Act(); }
  void SymbolDelete() { Act(); }

 private:
  void Act() {
    ++Calls;
    switch (Action) {
      case raFree: TObject::Free(Expr); Expr = nullptr; break;
      case raCompile: RegExprCompile(Expr, L"\\d"); break;
      case raReset: Expr->Reset(); break;
    }
  }
};

}  // namespace

// What the handler did stands; the automaton that fired neither reads what
// was freed nor goes on feeding or taking back literals past it.
TEST(cxRegExpr, HandlersOfForcedLiteralsMayFreeCompileOrResetTheExpression) {
  enum TPath { rpNext, rpUpdateOn, rpCompile, rpPrev };
  for (const auto action : {TRegExprRudeHandler::raFree, TRegExprRudeHandler::raCompile, TRegExprRudeHandler::raReset})
    for (const TPath path : {rpNext, rpUpdateOn, rpCompile, rpPrev}) {
      SCOPED_TRACE(testing::Message() << "action " << action << ", path " << path);
      THeapGuard heap;
      TRegExprRudeHandler handler;
      handler.Action = action;
      handler.Expr = Make<TcxRegExpr>();
      TcxRegExpr* expr = handler.Expr;
      auto bind = [&] {
        if (path == rpPrev) expr->OnSymbolDelete = TcxSymbolDeleteEvent::Bind<&TRegExprRudeHandler::SymbolDelete>(&handler);
        else expr->OnSymbolUpdate = TcxSymbolUpdateEvent::Bind<&TRegExprRudeHandler::SymbolUpdate>(&handler);
      };
      if (path == rpCompile) {
        bind();
        expr->SetUpdateOn(true);
        RegExprCompile(expr, L"'-ab'\\d");
      } else {
        RegExprCompile(expr, L"\\d'-ab'\\d");
        if (path != rpUpdateOn) expr->SetUpdateOn(true);
        Char digit = L'1';
        if (path != rpNext) {
          ASSERT_TRUE(expr->Next(digit));
        }
        bind();
        if (path == rpUpdateOn) expr->SetUpdateOn(true);
        if (path == rpNext) {
          EXPECT_TRUE(expr->Next(digit));
        }
        if (path == rpPrev) {
          EXPECT_FALSE(expr->Prev());
        }
      }
      EXPECT_EQ(handler.Calls, 1);
      if (!handler.Expr) continue;
      // Compiled anew or reset, the expression stands at its start.
      EXPECT_EQ(expr->HistoryCount(), 0);
      EXPECT_TRUE(expr->IsStart());
      Char first = path == rpCompile && action == TRegExprRudeHandler::raReset ? L'-' : L'5';
      EXPECT_TRUE(expr->Next(first));
      TObject::Free(expr);
    }
}

// The text stream a compile keeps is a source like any other, for instance to
// take a new decimal separator into `\p`: compiled from it, the expression
// reads its own text before it lets the old stream go.
TEST(cxRegExpr, CompilesAnewFromItsOwnStream) {
  THeapGuard heap;
  TRegExprSeparators separators(L'/', L':', L'.');
  auto expr = MakeOwned<TcxRegExpr>();
  RegExprCompile(expr.get(), L"\\d\\p\\d");
  FormatSettings().DecimalSeparator = L',';
  ASSERT_NE(expr->Stream(), nullptr);
  expr->Compile(expr->Stream());
  EXPECT_EQ(expr->Stream()->DataString(), L"\\d\\p\\d");
  EXPECT_TRUE(RegExprMatches(expr.get(), L"1,5"));
  EXPECT_FALSE(RegExprMatches(expr.get(), L"1.5"));
}

// An expression made on one thread and used on another (one at a time, such
// as a check run by a worker): the walk through the block states tells its
// own marks from those an earlier walk on another thread left.
TEST(cxRegExpr, MatchesTheSameWhicheverThreadWalksIt) {
  auto expr = MakeOwned<TcxRegExpr>();
  RegExprCompile(expr.get(), L"(a|b)(c)?d");
  const std::pair<const wchar_t*, bool> cases[] = {{L"acd", true}, {L"bd", true}, {L"ad", true}, {L"ab", false}};
  for (const auto& [text, match] : cases)
    for (int i = 0; i < 2; ++i) {
      bool matched = !match;
      std::thread worker([&] { matched = RegExprMatches(expr.get(), text); });
      worker.join();
      EXPECT_EQ(matched, match) << Utf8(text) << ", walk " << i;
    }
}
