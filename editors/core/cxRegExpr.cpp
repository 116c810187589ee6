/*
 * Compiles an edit mask written as a regular expression and follows typed text through it one
 * character at a time. Compile turns the source into lexems, the parser turns those into a tree of
 * items, and the connector links the states in that tree, which the automaton then owns. The
 * automaton keeps the set of states the text so far can be in, plus a history of earlier sets for
 * stepping back. With updates on, it also reports literals that leave no choice through handlers,
 * which may recompile or free the expression. Feeding, stepping back and resetting need a
 * successful Compile first.
 */
#include "editors/core/cxRegExpr.h"

#include "editors/core/cxEditConsts.h"
#include "foundation/cxClasses.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace {

// Lexem kinds.
enum : int {
  // A lexem's Value is one character for each kind except lcNumber, which holds a whole run of
  // digits. The parser relies on this when it reads Value[0] without checking the length.
  lcSymbol = 0,
  lcOperator = 1,
  lcNumber = 2,
  lcAll = 3,
  lcIdLetter = 4,
  lcNotIdLetter = 5,
  lcDigit = 6,
  lcNotDigit = 7,
  lcSpace = 8,
  lcNotSpace = 9,
  lcReference = 10,
  lcDateSeparator = 11,
  lcTimeSeparator = 12,
};

// Code 0 counts as whitespace and code 11 does not. The same set decides what the lexer skips
// between lexems, what `\s` accepts and whether a source counts as empty.
bool RegExprIsSpace(Char C) { return C == 0 || C == 9 || C == 10 || C == 12 || C == 13 || C == 32; }

bool RegExprIsHexDigit(Char C) {
  return (C >= L'0' && C <= L'9') || (C >= L'A' && C <= L'F') || (C >= L'a' && C <= L'f');
}

// Expects a character RegExprIsHexDigit accepted. The comparisons lean on digits coming before
// capitals and capitals before small letters in the code table: `b` fails both tests and gives 98
// - 97 + 10 = 11.
int RegExprHexValue(Char C) {
  if (C <= L'9') return C - L'0';
  if (C <= L'F') return C - L'A' + 10;
  return C - L'a' + 10;
}

// The messages come through the text repository, so that a translation applies.
String RegExprText(const TResStringRec& ARec) { return cxLookUpResourceString(&ARec); }

// Replaces the first `%s` with AArg. A text without the placeholder comes back as it is, so a
// translation that drops it still gives a usable message.
String RegExprText(const TResStringRec& ARec, const String& AArg) {
  String text = cxLookUpResourceString(&ARec);
  const size_t at = text.find(L"%s");
  if (at != String::npos) text.replace(at, 2, AArg);
  return text;
}

// Works on a single code unit, and the explicit length of 1 keeps the call from touching the
// closing zero.
Char RegExprUpper(Char C) {
  Char buffer[2] = {C, 0};
  CharUpperBuffW(buffer, 1);
  return buffer[0];
}

// Enters the given states: the simple states they stand for, passing through
// block states, each state once. Walked with a stack of its own, so that long
// chains of blocks that can be passed empty cannot exhaust the call stack, and
// a loop of block states (a repeated block whose content can be empty) ends.
void RegExprEnter(const std::vector<TcxRegExprState*>& ASeeds, std::vector<TcxRegExprState*>& AOut) {
  // Each walk has a number of its own; a state carries the number of the last
  // walk that met it, so nothing needs clearing between walks. One count for
  // the whole process: counts of each thread would give a walk on one thread
  // the number an earlier walk on another left on the states.
  static std::atomic<std::uint64_t> walk{0};
  // The increment is atomic, so walks running at the same time get different numbers.
  const std::uint64_t mark = ++walk;
  // The seeds go in reversed so that the first one is popped first; the loop over the next states
  // pushes backwards for the same reason. AOut therefore lists the states in the order the
  // expression writes them.
  std::vector<TcxRegExprState*> stack(ASeeds.rbegin(), ASeeds.rend());
  while (!stack.empty()) {
    TcxRegExprState* state = stack.back();
    stack.pop_back();
    // The mark is tested when a state is popped, not when it is pushed: a state may lie on the
    // stack several times but is expanded once.
    if (state->FWalkMark == mark) continue;
    state->FWalkMark = mark;
    if (state->AsSimple()) {
      AOut.push_back(state);
    } else {
      const TcxRegExprStates& next = state->States();
      for (int i = next.Count() - 1; i >= 0; --i) stack.push_back(next[i]);
    }
  }
}

// Gathers the direct successors of all the states. The same successor can turn up more than once
// here; RegExprEnter drops the repeats.
std::vector<TcxRegExprState*> RegExprConnectionsOf(const TcxRegExprStates& AStates) {
  std::vector<TcxRegExprState*> seeds;
  for (int i = 0; i < AStates.Count(); ++i) {
    const TcxRegExprStates& next = AStates[i]->States();
    for (int j = 0; j < next.Count(); ++j) seeds.push_back(next[j]);
  }
  return seeds;
}

// Expects simple states, as RegExprEnter delivers them. An item may rewrite AToken to the mask's
// own case, and the states after it are then tested with the rewritten character, so the order of
// AStates matters. The start state holds no item, hence the null test.
TcxRegExprStates RegExprFilter(const std::vector<TcxRegExprState*>& AStates, Char& AToken, bool ACaseInsensitive) {
  TcxRegExprStates result;
  for (TcxRegExprState* state : AStates) {
    TcxRegExprItem* item = state->AsSimple()->Value();
    if (item && item->Check(AToken, ACaseInsensitive)) result.Add(state);
  }
  return result;
}

TcxRegExprStates RegExprListOf(const std::vector<TcxRegExprState*>& AStates) {
  TcxRegExprStates result;
  for (TcxRegExprState* state : AStates) result.Add(state);
  return result;
}

// The literal character an item stands for, when it is one.
bool RegExprLiteralOf(TcxRegExprItem* AItem, Char& ASymbol) {
  // The answer is about the kind of item, not about how many characters it takes: a class with a
  // single member such as `[a]` is an enumeration and does not count as a literal.
  if (auto* symbol = dynamic_cast<TcxRegExprSymbol*>(AItem)) {
    ASymbol = symbol->Value();
    return true;
  }
  if (dynamic_cast<TcxRegExprTimeSeparator*>(AItem)) {
    ASymbol = TcxRegExprTimeSeparator::Value();
    return true;
  }
  if (dynamic_cast<TcxRegExprDateSeparator*>(AItem)) {
    ASymbol = TcxRegExprDateSeparator::Value();
    return true;
  }
  return false;
}

}  // namespace

// ---- Errors ------------------------------------------------------------------

String TcxRegExprError::FullMessage() const {
  String text;
  if (FLine > 0) {
    text = RegExprText(scxRegExprLine) + IntToStr(FLine);
    if (FChar > 0) text += L", " + RegExprText(scxRegExprChar) + IntToStr(FChar);
    text += L": ";
  }
  return text + FMessage;
}

std::unique_ptr<TcxRegExprErrors> TcxRegExprErrors::Clone() const {
  auto result = std::make_unique<TcxRegExprErrors>();
  for (const auto& error : FErrors) result->Add(error->Clone());
  return result;
}

// ---- Character items ---------------------------------------------------------

bool TcxRegExprSymbol::Check(Char& AToken, bool ACaseInsensitive) {
  // The exact comparison comes first so that a character already in the right case is left alone.
  // With case ignored, a typed `A` against the mask's `a` is accepted and handed back as `a`.
  if (AToken == FValue) return true;
  if (ACaseInsensitive && RegExprUpper(AToken) == RegExprUpper(FValue)) {
    AToken = FValue;
    return true;
  }
  return false;
}

// Read from the format settings at each check, not stored at compile time, so a changed separator
// takes effect in an expression that is already compiled.
Char TcxRegExprTimeSeparator::Value() { return FormatSettings().TimeSeparator; }
bool TcxRegExprTimeSeparator::Check(Char& AToken, bool) { return AToken == Value(); }

Char TcxRegExprDateSeparator::Value() { return FormatSettings().DateSeparator; }
bool TcxRegExprDateSeparator::Check(Char& AToken, bool) { return AToken == Value(); }

// Both ends belong to the range and the case flag plays no part: `a-f` takes `f` but not `F`, even
// when case is ignored.
bool TcxRegExprSubrange::Check(Char& AToken, bool) { return AToken >= FStartValue && AToken <= FFinishValue; }

std::unique_ptr<TcxRegExprItem> TcxRegExprUserEnumeration::Clone() const {
  auto result = std::make_unique<TcxRegExprUserEnumeration>(FInverse);
  for (const auto& item : FItems) result->Add(item->Clone());
  return result;
}

// Answers plain membership and does not look at the inverse flag. The first item that accepts wins
// and may correct the case of AToken; an empty list accepts nothing.
bool TcxRegExprUserEnumeration::CheckEnum(Char& AToken, bool ACaseInsensitive) {
  for (const auto& item : FItems)
    if (item->Check(AToken, ACaseInsensitive)) return true;
  return false;
}

bool TcxRegExprDigit::CheckEnum(Char& AToken, bool) { return AToken >= L'0' && AToken <= L'9'; }

// Letters here are the ASCII ones, so an accented letter is not accepted by `\w`.
bool TcxRegExprIdLetter::CheckEnum(Char& AToken, bool) {
  return (AToken >= L'a' && AToken <= L'z') || (AToken >= L'A' && AToken <= L'Z') ||
         (AToken >= L'0' && AToken <= L'9') || AToken == L'_';
}

bool TcxRegExprSpace::CheckEnum(Char& AToken, bool) { return RegExprIsSpace(AToken); }

// ---- States ------------------------------------------------------------------

void TcxRegExprStates::Add(TcxRegExprStates&& AStates) {
  // The lists hold plain pointers and own no state, so moving means copying the pointers and
  // emptying the source. Repeated states are not removed here.
  FStates.insert(FStates.end(), AStates.FStates.begin(), AStates.FStates.end());
  AStates.Clear();
}

// One final state is enough, because the text so far is complete if a single path through the
// expression ends here. Block states are passed over; they hold no final mark of interest.
bool TcxRegExprStates::IsFinal() const {
  for (TcxRegExprState* state : FStates) {
    TcxRegExprSimpleState* simple = state->AsSimple();
    if (simple && simple->IsFinal()) return true;
  }
  return false;
}

// Takes the successors of all current states, replaces block states by the simple states behind
// them and keeps those that accept the character. In `ab?c`, after `a`, both `b` and `c` are
// reached and typing `c` leaves the state of `c` alone. An empty result means the character is
// refused; this list itself does not change.
TcxRegExprStates TcxRegExprStates::Next(Char& AToken, bool ACaseInsensitive) const {
  std::vector<TcxRegExprState*> reached;
  RegExprEnter(RegExprConnectionsOf(*this), reached);
  return RegExprFilter(reached, AToken, ACaseInsensitive);
}

TcxRegExprStates TcxRegExprStates::GetAllNextStates() const {
  std::vector<TcxRegExprState*> reached;
  RegExprEnter(RegExprConnectionsOf(*this), reached);
  return RegExprListOf(reached);
}

// True when each state stands for one and the same literal, whichever path it lies on. The states
// after `1` in `1(2a|2b)` are two different states of `2`, so `2` is forced; in `1(2|3)` they
// differ and nothing is. An empty list is False, and ASymbol is set only on True.
bool TcxRegExprStates::Equ(Char& ASymbol) const {
  if (FStates.empty()) return false;
  Char common = 0;
  for (size_t i = 0; i < FStates.size(); ++i) {
    TcxRegExprSimpleState* simple = FStates[i]->AsSimple();
    Char symbol = 0;
    if (!simple || !RegExprLiteralOf(simple->Value(), symbol)) return false;
    if (i == 0) common = symbol;
    else if (symbol != common) return false;
  }
  ASymbol = common;
  return true;
}

TcxRegExprStates TcxRegExprState::Next(Char& AToken, bool ACaseInsensitive) {
  TcxRegExprStates self;
  self.Add(this);
  return self.Next(AToken, ACaseInsensitive);
}

TcxRegExprStates TcxRegExprState::GetAllNextStates() {
  TcxRegExprStates self;
  self.Add(this);
  return self.GetAllNextStates();
}

// Tests this state itself, while Next tests its successors. The start state has no item and so
// accepts nothing.
TcxRegExprStates TcxRegExprSimpleState::Check(Char& AToken, bool ACaseInsensitive) {
  TcxRegExprStates result;
  if (FValue && FValue->Check(AToken, ACaseInsensitive)) result.Add(this);
  return result;
}

TcxRegExprStates TcxRegExprSimpleState::GetSelf() {
  TcxRegExprStates result;
  result.Add(this);
  return result;
}

// Copies the item and the final mark but not the connections: those would still lead to the states
// around the original.
std::unique_ptr<TcxRegExprSimpleState> TcxRegExprSimpleState::Clone() const {
  auto result = std::make_unique<TcxRegExprSimpleState>(FValue ? FValue->Clone() : nullptr);
  if (FIsFinal) result->SetFinal();
  return result;
}

// A block state has no item of its own, so the question goes to the simple states that can be
// reached from it without reading a character.
TcxRegExprStates TcxRegExprBlockState::Check(Char& AToken, bool ACaseInsensitive) {
  std::vector<TcxRegExprState*> reached;
  RegExprEnter({this}, reached);
  return RegExprFilter(reached, AToken, ACaseInsensitive);
}

TcxRegExprStates TcxRegExprBlockState::GetSelf() {
  std::vector<TcxRegExprState*> reached;
  RegExprEnter({this}, reached);
  return RegExprListOf(reached);
}

// ---- Parser items --------------------------------------------------------------

TcxRegExprParserItem::TcxRegExprParserItem(std::unique_ptr<TcxRegExprQuantifier> AQuantifier)
    : FQuantifier(AQuantifier ? std::move(AQuantifier) : std::make_unique<TcxRegExprSimpleQuantifier>()) {}

// A plain item carries a simple quantifier instead of none, which keeps FQuantifier non-null; its
// type is what tells an item without `?`, `*` or `+`.
bool TcxRegExprParserItem::NotQuantifier() const {
  return dynamic_cast<const TcxRegExprSimpleQuantifier*>(FQuantifier.get()) != nullptr;
}

// Null is ignored, so the item keeps the quantifier it has and FQuantifier stays set.
void TcxRegExprParserItem::SetQuantifier(std::unique_ptr<TcxRegExprQuantifier> AQuantifier) {
  if (AQuantifier) FQuantifier = std::move(AQuantifier);
}

TcxRegExprParserSimpleItem::TcxRegExprParserSimpleItem(std::unique_ptr<TcxRegExprItem> AValue,
                                                       std::unique_ptr<TcxRegExprQuantifier> AQuantifier)
    : TcxRegExprParserItem(std::move(AQuantifier)),
      FState(std::make_unique<TcxRegExprSimpleState>(std::move(AValue))) {}

// The copy gets a state of its own through the constructor. Sharing the original's state would
// merge two places of the expression into one.
std::unique_ptr<TcxRegExprParserItem> TcxRegExprParserSimpleItem::Clone() const {
  return std::make_unique<TcxRegExprParserSimpleItem>(FState->Value()->Clone(), FQuantifier->Clone());
}

void TcxRegExprParserSimpleItem::Print(String& AText) const {
  AText += L"item --> " + FQuantifier->Print() + L"\r\n";
}

// An alternative without items also counts as empty, since all_of is true for an empty range. Such
// a one arises in `(\1)`, where the reference copies its block before anything was put in it.
bool TcxRegExprParserAlt::CanEmpty() const {
  return std::all_of(FItems.begin(), FItems.end(), [](const auto& item) { return item->CanEmpty(); });
}

bool TcxRegExprParserAlt::CanMissing() const {
  return std::all_of(FItems.begin(), FItems.end(), [](const auto& item) { return item->CanMissing(); });
}

std::unique_ptr<TcxRegExprParserAlt> TcxRegExprParserAlt::Clone() const {
  auto result = std::make_unique<TcxRegExprParserAlt>();
  for (const auto& item : FItems) result->Add(item->Clone());
  return result;
}

TcxRegExprParserAlt* TcxRegExprParserAlts::AddAlt() {
  FAlts.push_back(std::make_unique<TcxRegExprParserAlt>());
  return FAlts.back().get();
}

// One alternative that can match the empty text is enough for the whole group: `(a|b?)` can be
// empty through `b?`.
bool TcxRegExprParserAlts::CanEmpty() const {
  return std::any_of(FAlts.begin(), FAlts.end(), [](const auto& alt) { return alt->CanEmpty(); });
}

bool TcxRegExprParserAlts::ThereIsEmptyAlt() const {
  return std::any_of(FAlts.begin(), FAlts.end(), [](const auto& alt) { return alt->CanMissing(); });
}

void TcxRegExprParserAlts::Print(String& AText) const {
  for (const auto& alt : FAlts) {
    AText += L"<Start_Alt>\r\n";
    for (int j = 0; j < alt->Count(); ++j) alt->Items(j)->Print(AText);
    AText += L"<Finish_Alt>\r\n";
  }
}

std::unique_ptr<TcxRegExprParserAlts> TcxRegExprParserAlts::Clone() const {
  auto result = std::make_unique<TcxRegExprParserAlts>();
  for (const auto& alt : FAlts) result->Add(alt->Clone());
  return result;
}

TcxRegExprParserBlockItem::TcxRegExprParserBlockItem(std::unique_ptr<TcxRegExprQuantifier> AQuantifier)
    : TcxRegExprParserItem(std::move(AQuantifier)),
      FAlts(std::make_unique<TcxRegExprParserAlts>()),
      FFinishState(std::make_unique<TcxRegExprBlockState>()),
      FStartState(std::make_unique<TcxRegExprBlockState>()) {}

// The constructor makes fresh start and finish states, and the alternatives are copied below them.
// Blocks inside the copy are not entered in FBlocks, so copying does not shift the numbers
// references use.
std::unique_ptr<TcxRegExprParserItem> TcxRegExprParserBlockItem::Clone() const {
  auto result = std::make_unique<TcxRegExprParserBlockItem>(FQuantifier->Clone());
  result->FAlts = FAlts->Clone();
  return result;
}

void TcxRegExprParserBlockItem::Print(String& AText) const {
  AText += L"<Start_Block>\r\n";
  FAlts->Print(AText);
  AText += L"<Finish_Block> --> " + FQuantifier->Print() + L"\r\n";
}

namespace {

// Marks the items that can end an alternative: the last one, and the ones
// before it while everything after them can match the empty text. An item
// whose content can be empty (a block such as `(b?)`) counts as passable even
// without a quantifier of its own, so that `a(b?)` is complete after `a`.
void RegExprSetFinalAlt(const TcxRegExprParserAlt& AAlt) {
  // Walks from the end: in `ab?` the `b?` is marked, and since it can be empty `a` is marked too;
  // in `ab` the walk stops after `b`.
  for (int i = AAlt.Count() - 1; i >= 0; --i) {
    AAlt.Items(i)->SetFinal();
    if (!AAlt.Items(i)->CanEmpty()) break;
  }
}

}  // namespace

// A block at the end of an alternative passes the mark on to the possible last items of each of
// its own alternatives, down through nested blocks.
void TcxRegExprParserBlockItem::SetFinal() {
  for (int i = 0; i < FAlts->Count(); ++i) RegExprSetFinalAlt(*(*FAlts)[i]);
}

// Counts the block itself and the items of all its alternatives, nested ones included. The parser
// multiplies this number before it copies a block, so it must agree with what Clone makes.
int TcxRegExprParserBlockItem::ItemCount() const {
  int count = 1;
  for (int i = 0; i < FAlts->Count(); ++i) {
    const TcxRegExprParserAlt* alt = (*FAlts)[i];
    for (int j = 0; j < alt->Count(); ++j) count += alt->Items(j)->ItemCount();
  }
  return count;
}

// The deepest branch counts, not the sum: blocks standing side by side do not add up.
int TcxRegExprParserBlockItem::Depth() const {
  int depth = 0;
  for (int i = 0; i < FAlts->Count(); ++i) {
    const TcxRegExprParserAlt* alt = (*FAlts)[i];
    for (int j = 0; j < alt->Count(); ++j) depth = std::max(depth, alt->Items(j)->Depth());
  }
  return depth + 1;
}

// ---- Parser ----------------------------------------------------------------------

// Reads the lexem list into the tree of parser items, collecting errors in
// the expression's list; it never stops at an error.
class TcxRegExprParser {
 public:
  // The read position lives in the expression (FLexemIndex) and the lexems are borrowed by
  // reference, so the list must not change while the parser exists.
  explicit TcxRegExprParser(TcxRegExpr* AExpr) : FExpr(AExpr), FLexems(*AExpr->FLexems) {}

  // Each `|` at the top level opens another alternative: `a|b` gives two. A trailing `|` opens one
  // with no lexem left, which ParseAlt reports as empty.
  std::unique_ptr<TcxRegExprParserAlts> ParseExpression() {
    auto alts = std::make_unique<TcxRegExprParserAlts>();
    while (ParseAlt(*alts->AddAlt(), false) == aeBar) {
    }
    return alts;
  }

  ~TcxRegExprParser() {
    // The blocks of the list point into the tree and into the detached items:
    // none is kept past the parse.
    FExpr->FBlocks.clear();
  }

 private:
  // Tells the caller why an alternative ended: the lexems ran out, a `|` starts the next one, or a
  // `)` closes the block around it.
  enum TAltEnd { aeEnd, aeBar, aeClose };

  // Null outside the list on either side. An offset of -1 gives the lexem taken last, which
  // AddItem uses to place its error.
  const TcxLexem* Peek(int AOffset = 0) const {
    const int index = FExpr->FLexemIndex + AOffset;
    return index >= 0 && index < FLexems.Count() ? &FLexems[index] : nullptr;
  }
  // At the end of the list the position stays put, so repeated calls keep answering null.
  const TcxLexem* Take() {
    const TcxLexem* lexem = Peek();
    if (lexem) ++FExpr->FLexemIndex;
    return lexem;
  }
  // The code is compared as well as the character, because an escaped `\*` or a quoted `'('` holds
  // the same character but is a symbol.
  static bool IsOperator(const TcxLexem* ALexem, Char AOp) {
    return ALexem && ALexem->Code == lcOperator && ALexem->Value.size() == 1 && ALexem->Value[0] == AOp;
  }
  // Without a lexem the position is 0, which FullMessage leaves out of the text.
  void Error(const TcxLexem* ALexem, const String& AMessage) {
    if (ALexem) FExpr->AddError(ALexem->Line, ALexem->Char, AMessage);
    else FExpr->AddError(0, 0, AMessage);
  }

  // Keeps the tree within the expression's limits before anything is made or
  // copied: `ADepth` is how deep the new item nests its blocks, `AItems` how
  // many parser items it adds.
  bool WithinLimits(const TcxLexem* ALexem, std::int64_t ADepth, std::int64_t AItems) {
    // FDepth counts the blocks open now and ADepth comes on top of it. The first refusal reports
    // the error and sets FTooComplex, after which each further request is refused silently, so one
    // oversized mask gives one message.
    if (!FTooComplex && FDepth + ADepth <= TcxRegExpr::MaxDepth && FItemCount + AItems <= TcxRegExpr::MaxItemCount)
      return true;
    if (!FTooComplex) Error(ALexem, RegExprText(scxRegExprTooComplex));
    FTooComplex = true;
    return false;
  }

  // An expression with errors is never compiled: nothing is worth copying
  // for it any more, whatever its counts say.
  bool Failed() const { return FTooComplex || FExpr->FErrors->Count() > 0; }

  // Null means the lexem has no class of characters behind it (symbols, operators, numbers,
  // references). ParseClass uses that answer to take the character literally.
  static std::unique_ptr<TcxRegExprItem> CharItem(const TcxLexem& ALexem) {
    switch (ALexem.Code) {
      case lcAll: return std::make_unique<TcxRegExprAll>();
      case lcIdLetter: return std::make_unique<TcxRegExprIdLetter>(false);
      case lcNotIdLetter: return std::make_unique<TcxRegExprIdLetter>(true);
      case lcDigit: return std::make_unique<TcxRegExprDigit>(false);
      case lcNotDigit: return std::make_unique<TcxRegExprDigit>(true);
      case lcSpace: return std::make_unique<TcxRegExprSpace>(false);
      case lcNotSpace: return std::make_unique<TcxRegExprSpace>(true);
      case lcDateSeparator: return std::make_unique<TcxRegExprDateSeparator>();
      case lcTimeSeparator: return std::make_unique<TcxRegExprTimeSeparator>();
      default: return nullptr;
    }
  }

  // A text of many plain items is bounded like the copies: past the limit
  // nothing more is kept.
  void AddItem(TcxRegExprParserAlt& AAlt, std::unique_ptr<TcxRegExprParserItem> AItem,
               const TcxLexem* ALexem = nullptr) {
    // A refused item is destroyed when the function returns. The depth asked for is 0 because the
    // caller that adds nested blocks, AddReference, has already checked its depth.
    if (!WithinLimits(ALexem ? ALexem : Peek(-1), 0, AItem->ItemCount())) return;
    FItemCount += AItem->ItemCount();
    AAlt.Add(std::move(AItem));
  }

  // An item taken out of the tree (replaced by its copies) stays alive until
  // the parse ends: a block in it may still be the pattern of a reference.
  void Detach(std::unique_ptr<TcxRegExprParserItem> AItem) { FDetached.push_back(std::move(AItem)); }

  // Reads items into AAlt until something ends the alternative. Emptiness is tested up front on
  // the first lexem, and the lexem at fault is taken before returning, as the caller's loop would
  // otherwise meet it again. AInBlock decides whether a `)` closes something or is an error.
  TAltEnd ParseAlt(TcxRegExprParserAlt& AAlt, bool AInBlock) {
    const TcxLexem* first = Peek();
    if (!first) {
      Error(nullptr, RegExprText(scxRegExprCantCreateEmptyAlt));
      return aeEnd;
    }
    if (IsOperator(first, L'|')) {
      Error(first, RegExprText(scxRegExprCantCreateEmptyAlt));
      Take();
      return aeBar;
    }
    if (AInBlock && IsOperator(first, L')')) {
      Error(first, RegExprText(scxRegExprCantCreateEmptyBlock));
      Take();
      return aeClose;
    }
    while (const TcxLexem* lexem = Take()) {
      switch (lexem->Code) {
        case lcSymbol:
          AddItem(AAlt, std::make_unique<TcxRegExprParserSimpleItem>(std::make_unique<TcxRegExprSymbol>(lexem->Value[0])));
          break;
        case lcNumber:
          // Numbers are made inside braces only, so one met here comes from a `{` that had no item
          // before it and that ParseBraces left unread.
          Error(lexem, RegExprText(scxRegExprIllegalIntegerValue));
          break;
        case lcReference:
          AddReference(AAlt, *lexem);
          break;
        case lcOperator:
          switch (lexem->Value[0]) {
            case L'(':
              ParseBlock(AAlt, *lexem);
              break;
            case L'[':
              ParseClass(AAlt);
              break;
            case L')':
              // The lexer compares just the totals of brackets, so `a)(b` gets past it; the stray
              // `)` is caught here.
              if (AInBlock) return aeClose;
              Error(lexem, RegExprText(scxRegExprIllegalSymbol, L")"));
              break;
            case L'|':
              return aeBar;
            case L'-':
            case L']':
            case L'}':
              Error(lexem, RegExprText(scxRegExprIllegalSymbol, lexem->Value));
              break;
            case L'?':
            case L'*':
            case L'+':
              ApplyQuantifier(AAlt, *lexem);
              break;
            case L'{':
              ParseBraces(AAlt, *lexem);
              break;
            // A comma left over from a `{` without an item ends up here and needs no further
            // error, as that `{` has already been reported.
            default:
              break;
          }
          break;
        default:
          AddItem(AAlt, std::make_unique<TcxRegExprParserSimpleItem>(CharItem(*lexem)));
          break;
      }
    }
    return aeEnd;
  }

  void ParseBlock(TcxRegExprParserAlt& AAlt, const TcxLexem& ALexem) {
    // raw stays valid in both cases: a kept block moves into AAlt, which then owns it, and a
    // refused one stays in the local pointer until the function ends.
    auto block = std::make_unique<TcxRegExprParserBlockItem>();
    TcxRegExprParserBlockItem* raw = block.get();
    // The block is parsed even past the limits, so that its `)` is read where
    // the expression has it; it is only not kept then.
    const bool kept = WithinLimits(&ALexem, 1, 1);
    if (kept) {
      // Blocks are numbered in the order of their `(`, and entered before their content is read;
      // that is what lets a reference inside a block name that block.
      FExpr->FBlocks.push_back(raw);
      FItemCount += 1;
      AAlt.Add(std::move(block));
    }
    ++FDepth;
    TAltEnd end;
    do {
      end = ParseAlt(*raw->Alts()->AddAlt(), true);
    } while (end == aeBar);
    --FDepth;
  }

  // A reference repeats the pattern of a block already opened, also of one
  // whose `)` is not read yet: what the block holds so far is copied.
  void AddReference(TcxRegExprParserAlt& AAlt, const TcxLexem& ALexem) {
    // The lexer makes references from the digits 1 to 9 only, so number - 1 is a valid index once
    // the upper bound is checked.
    const size_t number = static_cast<size_t>(ALexem.Value[0] - L'0');
    if (number > FExpr->FBlocks.size()) {
      Error(&ALexem, RegExprText(scxRegExprTooBigReferenceNumber));
      return;
    }
    const TcxRegExprParserBlockItem* block = FExpr->FBlocks[number - 1];
    // Depth and size are checked before Clone, because nested references can multiply the items
    // with each step. AddItem then does the counting, so FItemCount is not raised here.
    if (Failed() || !WithinLimits(&ALexem, block->Depth(), block->ItemCount())) return;
    AddItem(AAlt, block->Clone(), &ALexem);
  }

  void ApplyQuantifier(TcxRegExprParserAlt& AAlt, const TcxLexem& ALexem) {
    const Char op = ALexem.Value[0];
    TcxRegExprParserItem* current = AAlt.LastItem();
    if (!current) {
      Error(&ALexem, RegExprText(scxRegExprIllegalQuantifier, ALexem.Value));
      return;
    }
    // Repeating something that can match the empty text is refused, since the repetition could go
    // round without reading a character. `?` adds no repetition and is let through.
    if (op != L'?' && current->CanEmpty()) {
      Error(&ALexem, RegExprText(op == L'+' ? scxRegExprCantUsePlusQuantifier : scxRegExprCantUseStarQuantifier));
      return;
    }
    std::unique_ptr<TcxRegExprQuantifier> quantifier;
    if (op == L'?') quantifier = std::make_unique<TcxRegExprQuestionQuantifier>();
    else if (op == L'*') quantifier = std::make_unique<TcxRegExprStarQuantifier>();
    else quantifier = std::make_unique<TcxRegExprPlusQuantifier>();
    // The first quantifier goes straight onto the item, without a block around it.
    if (current->NotQuantifier()) {
      current->SetQuantifier(std::move(quantifier));
      return;
    }
    // `a+?` is `(a+)?`: the item already has a quantifier, so a block takes the new one.
    if (!WithinLimits(&ALexem, current->Depth() + 1, 1)) return;
    FItemCount += 1;
    auto block = std::make_unique<TcxRegExprParserBlockItem>(std::move(quantifier));
    // The item is moved, not copied, so if it is a block its entry in FBlocks stays valid for
    // later references.
    block->Alts()->AddAlt()->Add(AAlt.ExtractLastItem());
    AAlt.SetLastItem(std::move(block));
  }

  // Reads a decimal number, saturating far above any limit.
  static std::int64_t NumberOf(const TcxLexem& ALexem) {
    // The cap is applied after each digit, so value * 10 stays far below the range of 64 bits
    // however long the number is, and an absurd count fails the limit check later.
    std::int64_t value = 0;
    for (Char c : ALexem.Value) value = std::min<std::int64_t>(value * 10 + (c - L'0'), INT64_C(1) << 40);
    return value;
  }

  void SkipToBraceEnd() {
    while (const TcxLexem* lexem = Take())
      if (IsOperator(lexem, L'}')) return;
  }

  // Reads `{n}`, `{n,}` or `{n,m}` and replaces the item before it by a block of copies. The new
  // block is not entered in FBlocks, so `\1` keeps meaning the first `(` that was written.
  void ParseBraces(TcxRegExprParserAlt& AAlt, const TcxLexem& ABrace) {
    TcxRegExprParserItem* current = AAlt.LastItem();
    if (!current) {
      Error(&ABrace, RegExprText(scxRegExprIncorrectParameterQuantifier));
      return;
    }
    // The lexem read last. It gives errors their position and tells fail whether the `}` has been
    // taken already; skipping to another `}` after that would swallow the rest of the expression.
    const TcxLexem* last = &ABrace;
    auto fail = [&] {
      Error(last, RegExprText(scxRegExprIncorrectParameterQuantifier));
      if (!IsOperator(last, L'}')) SkipToBraceEnd();
    };
    const TcxLexem* lexem = Take();
    if (lexem) last = lexem;
    if (!lexem || lexem->Code != lcNumber) return fail();
    const std::int64_t n = NumberOf(*lexem);
    // Stays equal to n for the plain `{n}` form, which thus needs no case of its own below.
    std::int64_t m = n;
    bool unbounded = false;
    lexem = Take();
    if (lexem) last = lexem;
    if (IsOperator(lexem, L',')) {
      lexem = Take();
      if (lexem) last = lexem;
      if (IsOperator(lexem, L'}')) {
        unbounded = true;
      } else {
        if (!lexem || lexem->Code != lcNumber) return fail();
        m = NumberOf(*lexem);
        if (m < n) return fail();
        lexem = Take();
        if (lexem) last = lexem;
        if (!IsOperator(lexem, L'}')) return fail();
      }
    } else if (!IsOperator(lexem, L'}')) {
      return fail();
    }
    if (current->CanMissing()) {
      Error(last, RegExprText(scxRegExprCantUseParameterQuantifier));
      return;
    }
    // Counted before anything is copied: every copy of the item (even of an
    // empty block, which has no state) and the blocks of the optional chain.
    const std::int64_t copies = n + (unbounded ? 1 : m - n);
    // For `a{2,4}` there are 4 copies and 4 - 2 - 1 = 1 chain block, since the innermost optional
    // copy needs none around it.
    const std::int64_t chainBlocks = unbounded || m <= n ? 0 : m - n - 1;
    // The new block counts 1 and each optional copy one level more, on top of the depth of the
    // item itself.
    const std::int64_t depth = 1 + (unbounded ? 0 : m - n) + current->Depth();
    // The item's own count is already in FItemCount and it leaves the tree, hence copies - 1. With
    // c parser items in it, `{2,4}` adds 1 + 1 + 3c and `{2,}`, which has 3 copies, adds 1 + 2c.
    const std::int64_t added = 1 + chainBlocks + (copies - 1) * current->ItemCount();
    if (Failed() || !WithinLimits(last, depth, added)) return;
    FItemCount += added;

    std::unique_ptr<TcxRegExprParserItem> x = AAlt.ExtractLastItem();
    auto block = std::make_unique<TcxRegExprParserBlockItem>();
    TcxRegExprParserAlt* alt = block->Alts()->AddAlt();
    // With `{0}` nothing is added and the block keeps one empty alternative, which matches the
    // empty text.
    for (std::int64_t i = 0; i < n; ++i) alt->Add(x->Clone());
    if (unbounded) {
      // `x{2,}` becomes two required copies followed by `x*`. Setting the star replaces the
      // quantifier of the copy; for `a+` that loses nothing, as repeating `a+` any number of times
      // takes the same texts as `a*`.
      auto star = x->Clone();
      star->SetQuantifier(std::make_unique<TcxRegExprStarQuantifier>());
      alt->Add(std::move(star));
    } else if (m > n) {
      alt->Add(OptionalChain(*x, n, m));
    }
    AAlt.SetLastItem(std::move(block));
    Detach(std::move(x));
  }

  // `x{n,m}` past the n required copies: (x (x ... (x)?)?)? down to depth m-1.
  // Built from the innermost copy outwards, so that a long chain needs no deep recursion.
  static std::unique_ptr<TcxRegExprParserItem> OptionalChain(const TcxRegExprParserItem& X, std::int64_t ADepth, std::int64_t M) {
    std::unique_ptr<TcxRegExprParserItem> chain = X.Clone();
    chain->SetQuantifier(std::make_unique<TcxRegExprQuestionQuantifier>());
    // For `x{1,3}` the chain starts as `x?` and the loop runs once, with d = 1, giving `(x x?)?`.
    // Nesting lets a copy lead on to the next one alone; a flat `x?x?` would connect each copy to
    // all those after it.
    for (std::int64_t d = M - 2; d >= ADepth; --d) {
      auto block = std::make_unique<TcxRegExprParserBlockItem>(std::make_unique<TcxRegExprQuestionQuantifier>());
      TcxRegExprParserAlt* alt = block->Alts()->AddAlt();
      alt->Add(X.Clone());
      alt->Add(std::move(chain));
      chain = std::move(block);
    }
    return chain;
  }

  void ParseClass(TcxRegExprParserAlt& AAlt) {
    bool inverse = false;
    // The lexer makes `^` an operator just in first place, so a later `^` in the class remains a
    // plain member.
    if (IsOperator(Peek(), L'^')) {
      inverse = true;
      Take();
    }
    if (IsOperator(Peek(), L']')) {
      Error(Take(), RegExprText(scxRegExprCantCreateEmptyEnum));
      return;
    }
    auto enumeration = std::make_unique<TcxRegExprUserEnumeration>(inverse);
    // Set after a range so that a `-` right behind it is refused: in `[a-c-e]` the second `-` has
    // no start of its own.
    bool afterRange = false;
    while (const TcxLexem* lexem = Take()) {
      if (IsOperator(lexem, L']')) break;
      if (afterRange && IsOperator(lexem, L'-')) {
        Error(lexem, RegExprText(scxRegExprIllegalSymbol, L"-"));
        continue;
      }
      afterRange = false;
      if (IsOperator(Peek(), L'-')) {
        Take();
        const TcxLexem* upper = Take();
        if (!upper) break;
        if (IsOperator(upper, L']')) {
          // Only an empty quote stood between the `-` and the `]` (`[a-'']`):
          // the `-` is a literal as before any `]`, and the `]` still ends
          // the class rather than becoming the end of a range.
          enumeration->Add(std::make_unique<TcxRegExprSymbol>(lexem->Value[0]));
          enumeration->Add(std::make_unique<TcxRegExprSymbol>(L'-'));
          break;
        }
        afterRange = true;
        // The start must lie below the end; equal ends as in `[a-a]` are reported as well.
        if (lexem->Value[0] < upper->Value[0])
          enumeration->Add(std::make_unique<TcxRegExprSubrange>(lexem->Value[0], upper->Value[0]));
        else
          Error(upper, RegExprText(scxRegExprSubrangeOrder));
        continue;
      }
      // `\d`, `\w`, `\s`, their opposites and the separators keep their meaning inside a class.
      // What CharItem does not know becomes a literal, so `[\1]` holds the character `1`.
      std::unique_ptr<TcxRegExprItem> item = CharItem(*lexem);
      if (!item || lexem->Code == lcAll) item = std::make_unique<TcxRegExprSymbol>(lexem->Value[0]);
      enumeration->Add(std::move(item));
    }
    AddItem(AAlt, std::make_unique<TcxRegExprParserSimpleItem>(std::move(enumeration)));
  }

  TcxRegExpr* FExpr;
  const TcxLexems& FLexems;
  // The members are destroyed after the destructor's body has emptied FBlocks, so no pointer there
  // outlives a detached block.
  std::vector<std::unique_ptr<TcxRegExprParserItem>> FDetached;
  int FDepth = 0;
  // Parser items kept so far. It is 64 bits wide, as is the sum tested against the limit, so large
  // counts from braces do not wrap before they are compared.
  std::int64_t FItemCount = 0;
  bool FTooComplex = false;
};

// ---- Connecting the tree ------------------------------------------------------------

namespace {

// Links exit states to the entry states that can follow them, once the tree is complete. The count
// is limited apart from the number of items because optional items multiply connections: n of them
// in a row need n(n - 1) / 2 among themselves.
class TcxRegExprConnector {
 public:
  // Connect still adds the connection that crosses the limit and stops after it, so the count ends
  // one above the maximum and Compile can tell an overrun from an exact fit.
  bool Exceeded() const { return FCount > TcxRegExpr::MaxConnectionCount; }

  void Connect(TcxRegExprState* AFrom, TcxRegExprState* ATo) {
    if (Exceeded()) return;
    ++FCount;
    AFrom->Add(ATo);
  }

  // The entry states of an alternative's items from AFrom up to and
  // including the first one that cannot be skipped.
  void ConnectEntries(TcxRegExprState* AFrom, const TcxRegExprParserAlt& AAlt, int AFirst) {
    // In `ab?c`, coming from `a`, this links `b` and then `c`, because `b?` may be left out; had
    // `b` been required it would have stopped there.
    for (int i = AFirst; i < AAlt.Count(); ++i) {
      Connect(AFrom, AAlt.Items(i)->EntryState());
      if (!AAlt.Items(i)->CanMissing()) break;
    }
  }

  // AFinish is the exit of the surrounding block. At the top level it is null: nothing follows
  // there, and the final marks tell where a text may end.
  void ConnectAlt(const TcxRegExprParserAlt& AAlt, TcxRegExprState* AFinish) {
    for (int i = 0; i < AAlt.Count() && !Exceeded(); ++i) {
      TcxRegExprParserItem* item = AAlt.Items(i);
      ConnectEntries(item->ExitState(), AAlt, i + 1);
      // Blocks deal with their own repetition in ConnectBlock. A repeated plain item gets a
      // connection from its exit back to its entry here.
      if (auto* block = dynamic_cast<TcxRegExprParserBlockItem*>(item)) ConnectBlock(*block);
      else if (item->CanRepeat()) Connect(item->ExitState(), item->EntryState());
    }
    if (!AFinish) return;
    // The mirror image of ConnectEntries: each item that can be the last one read leads out to the
    // finish, back to and including the first one that must be present.
    for (int i = AAlt.Count() - 1; i >= 0; --i) {
      Connect(AAlt.Items(i)->ExitState(), AFinish);
      if (!AAlt.Items(i)->CanMissing()) break;
    }
  }

  // For a block such as `(ab|c)+` this leads the entry state to `a` and `c`, `b` and `c` to the
  // exit state, and the exit back to the entry for the repetition.
  void ConnectBlock(TcxRegExprParserBlockItem& ABlock) {
    if (ABlock.CanRepeat()) Connect(ABlock.ExitState(), ABlock.EntryState());
    TcxRegExprParserAlts& alts = *ABlock.Alts();
    for (int i = 0; i < alts.Count(); ++i) ConnectEntries(ABlock.EntryState(), *alts[i], 0);
    // When all items of an alternative can be left out, the block needs a way through that reads
    // nothing. Together with a repetition this makes a loop of block states, which RegExprEnter is
    // built to end.
    if (alts.ThereIsEmptyAlt()) Connect(ABlock.EntryState(), ABlock.ExitState());
    for (int i = 0; i < alts.Count(); ++i) ConnectAlt(*alts[i], ABlock.ExitState());
  }

 private:
  int FCount = 0;
};

}  // namespace

// ---- Automaton ----------------------------------------------------------------------

TcxRegExprAutomat::TcxRegExprAutomat(std::unique_ptr<TcxRegExprParserAlts> AExpr, TcxRegExpr* AOwner)
    : FExpr(std::move(AExpr)), FOwner(AOwner), FStartState(std::make_unique<TcxRegExprSimpleState>(nullptr)) {
  // The start state has no item and leads to what can begin each alternative, past the items that
  // may be missing.
  for (int i = 0; i < FExpr->Count(); ++i) {
    const TcxRegExprParserAlt& alt = *(*FExpr)[i];
    for (int j = 0; j < alt.Count(); ++j) {
      FStartState->Add(alt.Items(j)->EntryState());
      if (!alt.Items(j)->CanMissing()) break;
    }
  }
  // If the expression matches the empty text, a text with nothing typed is already complete.
  if (FExpr->StartStateIsFinal()) FStartState->SetFinal();
  FCurrentStates.Add(FStartState.get());
}

// A refused character leaves states, history and FMoves as they were. An accepted one adds a
// single history entry, so Prev undoes exactly one character. FMoves is raised so that Update and
// ReUpdate can notice a handler that fed characters itself.
bool TcxRegExprAutomat::Next(Char& AToken, bool ACaseInsensitive) {
  TcxRegExprStates next = FCurrentStates.Next(AToken, ACaseInsensitive);
  if (next.Count() == 0) return false;
  ++FMoves;
  FHistory.push_back(std::move(FCurrentStates));
  FCurrentStates = std::move(next);
  return true;
}

// Puts back the set of states saved before the last character; False when there is no character
// left to take back.
bool TcxRegExprAutomat::Prev() {
  if (FHistory.empty()) return false;
  ++FMoves;
  FCurrentStates = std::move(FHistory.back());
  FHistory.pop_back();
  return true;
}

// Raises FMoves even when the automaton already stands at its start, so a reset made by a handler
// is noticed in any case.
void TcxRegExprAutomat::Reset() {
  ++FMoves;
  FHistory.clear();
  FCurrentStates.Clear();
  FCurrentStates.Add(FStartState.get());
}

// The handlers are user code: they may free the expression (and this
// automaton with it), compile it anew or move the automaton themselves. The
// literal is fed, or taken back, only after its handler, and only when none of
// that happened; otherwise the walk stops without touching anything.
bool TcxRegExprAutomat::Update() {
  // Every state can reach a final one, so forced literals end within as many
  // steps as there are states; the bound only guards against a fault.
  for (int guard = 0; guard <= TcxRegExpr::MaxItemCount && !FCurrentStates.IsFinal(); ++guard) {
    // Looks at all successors, whatever they accept. In `\d\d-\d`, after `12`, the one successor
    // is `-`, so it is typed; the successor after that is a digit, which is a choice, and the loop
    // ends. It also ends at a final state, where stopping is a choice too.
    TcxRegExprStates next = FCurrentStates.GetAllNextStates();
    Char symbol = 0;
    if (!next.Equ(symbol)) break;
    const std::uint64_t moves = FMoves;
    // The order of the two tests matters. When DoSymbolUpdate answers False this automaton may be
    // gone, so FMoves must not be read; it is compared only after a True answer.
    if (!FOwner->DoSymbolUpdate(symbol, this) || FMoves != moves) return false;
    ++FMoves;
    FHistory.push_back(std::move(FCurrentStates));
    FCurrentStates = std::move(next);
  }
  return true;
}

bool TcxRegExprAutomat::ReUpdate() {
  Char symbol = 0;
  // The current states are the ones that took the last character, so Equ asks whether that
  // character was a literal. With `\d\d-\d` after `12-` the `-` is taken back here, the loop ends
  // at the digit, and the `2` is left to the caller's Prev.
  while (FCurrentStates.Equ(symbol) && !FHistory.empty()) {
    // Refers to an entry inside FHistory, so it must not be used once the handler has run.
    const TcxRegExprStates& previous = FHistory.back();
    Char forced = 0;
    // That literal was typed, not forced.
    if (!previous.GetAllNextStates().Equ(forced) || previous.IsFinal()) return true;
    const std::uint64_t moves = FMoves;
    // Same rule as in Update: a False answer means members may no longer be touched, so it has to
    // be tested before FMoves.
    if (!FOwner->DoSymbolDelete(this) || FMoves != moves) return false;
    ++FMoves;
    FCurrentStates = std::move(FHistory.back());
    FHistory.pop_back();
  }
  return true;
}

void TcxRegExprAutomat::Print(String& AText) const {
  FExpr->Print(AText);
}

// ---- Expression -----------------------------------------------------------------------

IMPLEMENT_CLASS(TcxRegExpr, TObject, nullptr)

TcxRegExpr::TcxRegExpr()
    : FErrors(std::make_unique<TcxRegExprErrors>()),
      FLexems(std::make_unique<TcxLexems>()),
      FStream(Make<TStringStream>(String(), seUTF8)) {}

TcxRegExpr::~TcxRegExpr() {
  delete FAutomat;
  TObject::Free(FStream);
}

// Raising FCompiles is how a running handler's recompilation is noticed, even if the new automaton
// happens to get the address of the old one. Lines count from 1 and columns from 0, because
// ReadChar raises the column before a character is used.
void TcxRegExpr::ClearState() {
  ++FCompiles;
  TObject::Free(FStream);
  FStream = Make<TStringStream>(String(), seUTF8);
  FText.clear();
  FErrors->Clear();
  FLexems->Clear();
  FBlocks.clear();
  delete FAutomat;
  FAutomat = nullptr;
  FIndex = 0;
  FLexemIndex = 0;
  FChar = 0;
  FLine = 1;
  FCompiled = false;
}

void TcxRegExpr::AddError(int ALine, int AChar, const String& AMessage) {
  FErrors->Add(std::make_unique<TcxRegExprError>(ALine, AChar, AMessage));
}

bool TcxRegExpr::ReadChar(Char& AChar) {
  if (FIndex >= static_cast<int>(FText.size())) return false;
  AChar = FText[static_cast<size_t>(FIndex++)];
  if (AChar == 13) ++FLine;
  else if (AChar == 10) FChar = 0;
  else ++FChar;
  return true;
}

// The next character that is not whitespace, without taking it.
bool TcxRegExpr::PeekNonSpace(Char& AChar) {
  for (size_t i = static_cast<size_t>(FIndex); i < FText.size(); ++i) {
    if (!RegExprIsSpace(FText[i])) {
      AChar = FText[i];
      return true;
    }
  }
  return false;
}

void TcxRegExpr::AddLexem(int ACode, const String& AValue, int ALine, int AChar) {
  TcxLexem lexem;
  lexem.Code = ACode;
  lexem.Value = AValue;
  lexem.Line = ALine;
  lexem.Char = AChar;
  FLexems->Add(lexem);
}

// Runs after the opening quote. Each character becomes a symbol of its own, whitespace included,
// so a quantifier behind the quote applies to the last one: `'ab'*` repeats `b` alone.
void TcxRegExpr::LexQuoted() {
  Char c = 0;
  for (;;) {
    if (!ReadChar(c)) {
      AddError(FLine, FChar + 1, RegExprText(scxRegExprMissing, L" ' "));
      return;
    }
    if (c == L'\'') {
      // A doubled quote stands for one quote character and a single one ends the text: `'it''s'`
      // gives `i`, `t`, `'`, `s`.
      if (FIndex >= static_cast<int>(FText.size()) || FText[static_cast<size_t>(FIndex)] != L'\'') return;
      ReadChar(c);
    }
    AddLexem(lcSymbol, String(1, c), FLine, FChar);
  }
}

// After a backslash. False when the text ended (a trailing backslash is ignored).
bool TcxRegExpr::LexEscape(bool) {
  // Taken before the next character is read, so the lexem is placed at its backslash.
  const int line = FLine;
  const int column = FChar;
  Char c = 0;
  if (!ReadChar(c)) return false;
  if (c >= L'1' && c <= L'9') {
    AddLexem(lcReference, String(1, c), line, column);
    return true;
  }
  // Still True, since the text goes on: the error is recorded and lexing continues to collect
  // further ones.
  if (RegExprIsSpace(c)) {
    AddError(FLine, FChar, RegExprText(scxRegExprIncorrectSpace));
    return true;
  }
  switch (c) {
    case L'a': AddLexem(lcSymbol, String(1, Char(7)), line, column); return true;
    case L'e': AddLexem(lcSymbol, String(1, Char(27)), line, column); return true;
    case L'f': AddLexem(lcSymbol, String(1, Char(12)), line, column); return true;
    case L'n': AddLexem(lcSymbol, String(1, Char(10)), line, column); return true;
    case L'r': AddLexem(lcSymbol, String(1, Char(13)), line, column); return true;
    case L't': AddLexem(lcSymbol, String(1, Char(9)), line, column); return true;
    // The decimal separator is looked up now and stays fixed in the compiled expression, unlike
    // `/` and `:`, which are looked up at each check.
    case L'p': AddLexem(lcSymbol, String(1, FormatSettings().DecimalSeparator), line, column); return true;
    case L'w': AddLexem(lcIdLetter, L"w", line, column); return true;
    case L'W': AddLexem(lcNotIdLetter, L"W", line, column); return true;
    case L'd': AddLexem(lcDigit, L"d", line, column); return true;
    case L'D': AddLexem(lcNotDigit, L"D", line, column); return true;
    case L's': AddLexem(lcSpace, L"s", line, column); return true;
    case L'S': AddLexem(lcNotSpace, L"S", line, column); return true;
    // Takes exactly two digits: `\x41` gives 4 * 16 + 1 = 65, the letter `A`. A character that is
    // no hex digit has been read by then and is not looked at again.
    case L'x': {
      int code = 0;
      for (int i = 0; i < 2; ++i) {
        Char h = 0;
        if (!ReadChar(h)) {
          AddError(FLine, FChar + 1, RegExprText(scxRegExprHexNumberExpected0));
          return false;
        }
        if (!RegExprIsHexDigit(h)) {
          AddError(FLine, FChar, RegExprText(scxRegExprHexNumberExpected, String(1, h)));
          return true;
        }
        code = code * 16 + RegExprHexValue(h);
      }
      AddLexem(lcSymbol, String(1, static_cast<Char>(code)), line, column);
      return true;
    }
    // Other characters stand for themselves, which is how operators are written literally: `\*`,
    // `\(`, `\\`.
    default:
      AddLexem(lcSymbol, String(1, c), line, column);
      return true;
  }
}

void TcxRegExpr::LexClass() {
  Char c = 0;
  bool first = true;
  for (;;) {
    if (!ReadChar(c)) {
      AddError(FLine, FChar + 1, RegExprText(scxRegExprMissing, L"]"));
      return;
    }
    // Skipped before first is cleared, so the `^` in `[ ^a]` still inverts the class.
    if (RegExprIsSpace(c)) continue;
    const bool wasFirst = first;
    first = false;
    switch (c) {
      case L']':
        AddLexem(lcOperator, L"]", FLine, FChar);
        return;
      case L'\'': LexQuoted(); break;
      case L'/': AddLexem(lcDateSeparator, L"/", FLine, FChar); break;
      case L':': AddLexem(lcTimeSeparator, L":", FLine, FChar); break;
      case L'\\': LexEscape(true); break;
      case L'^':
        AddLexem(wasFirst ? lcOperator : lcSymbol, L"^", FLine, FChar);
        break;
      case L'-': {
        Char next = 0;
        // A `-` is literal at the start of the class and right before the `]`, as in `[-a]` and
        // `[a-]`, whitespace aside; elsewhere it becomes the range operator.
        const bool literal = wasFirst || (PeekNonSpace(next) && next == L']');
        AddLexem(literal ? lcSymbol : lcOperator, L"-", FLine, FChar);
        break;
      }
      default: AddLexem(lcSymbol, String(1, c), FLine, FChar); break;
    }
  }
}

void TcxRegExpr::LexBraces() {
  Char c = 0;
  for (;;) {
    if (!ReadChar(c)) {
      AddError(FLine, FChar + 1, RegExprText(scxRegExprMissing, L"}"));
      return;
    }
    if (RegExprIsSpace(c)) continue;
    if (c >= L'0' && c <= L'9') {
      const int line = FLine;
      const int column = FChar;
      String digits(1, c);
      // Digits are joined only while they touch: `{1 2}` gives two numbers, which ParseBraces then
      // refuses.
      while (FIndex < static_cast<int>(FText.size()) && FText[static_cast<size_t>(FIndex)] >= L'0' &&
             FText[static_cast<size_t>(FIndex)] <= L'9') {
        ReadChar(c);
        digits += c;
      }
      AddLexem(lcNumber, digits, line, column);
    } else if (c == L',') {
      AddLexem(lcOperator, L",", FLine, FChar);
    } else if (c == L'}') {
      AddLexem(lcOperator, L"}", FLine, FChar);
      return;
    } else if (c == L'\'') {
      // An illegal character is recorded and skipped, so one pass can report several of them.
      AddError(FLine, FChar, RegExprText(scxRegExprIllegalSymbol, L" ' "));
    } else {
      AddError(FLine, FChar, RegExprText(scxRegExprIllegalSymbol, String(1, c)));
    }
  }
}

// Reads on from FIndex, so it relies on a fresh expression or on ClearState having set the
// positions back.
void TcxRegExpr::Lex(const String& AText) {
  FText = AText;
  int depth = 0;
  bool tooDeep = false;
  Char c = 0;
  while (ReadChar(c)) {
    if (RegExprIsSpace(c)) continue;
    switch (c) {
      case L'\'': LexQuoted(); break;
      case L'(':
      case L')':
        // Falls below 0 when a `)` comes too early. The sign at the end of the text decides
        // between a missing and a surplus bracket.
        depth += c == L'(' ? 1 : -1;
        // Nesting beyond the limit is refused here, before the parser descends.
        if (depth > MaxDepth && !tooDeep) {
          tooDeep = true;
          AddError(FLine, FChar, RegExprText(scxRegExprTooComplex));
        }
        AddLexem(lcOperator, String(1, c), FLine, FChar);
        break;
      case L'*':
      case L'+':
      case L'?':
      case L'|': AddLexem(lcOperator, String(1, c), FLine, FChar); break;
      case L'.': AddLexem(lcAll, L".", FLine, FChar); break;
      case L'/': AddLexem(lcDateSeparator, L"/", FLine, FChar); break;
      case L':': AddLexem(lcTimeSeparator, L":", FLine, FChar); break;
      case L'[':
        AddLexem(lcOperator, L"[", FLine, FChar);
        LexClass();
        break;
      case L'{':
        AddLexem(lcOperator, L"{", FLine, FChar);
        LexBraces();
        break;
      case L'\\': LexEscape(false); break;
      default: AddLexem(lcSymbol, String(1, c), FLine, FChar); break;
    }
  }
  if (depth > 0) AddError(0, 0, RegExprText(scxRegExprMissing, L")"));
  else if (depth < 0) AddError(0, 0, RegExprText(scxRegExprUnnecessary, L")"));
}

void TcxRegExpr::Compile(TStream* AStream) {
  // The text is copied before the previous state is cleared: the source may
  // be this expression's own stream (Stream), which the clearing frees.
  TStringStream* copy = Make<TStringStream>(String(), seUTF8);
  bool copied = false;
  if (AStream) {
    try {
      copy->CopyFrom(AStream, 0);
      copied = true;
    } catch (Exception&) {
    }
  }
  // From here the previous expression is gone: a compilation that fails does not bring it back,
  // and the errors stay in FErrors.
  if (!FFirstExpr) ClearState();
  FFirstExpr = false;
  TObject::Free(FStream);
  FStream = copy;
  if (!copied) {
    AddError(0, 0, RegExprText(scxRegExprNotAssignedSourceStream));
    throw EcxRegExprError(FErrors.get());
  }
  const String text = FStream->DataString();
  // True for an empty text as well, since there is no character to contradict it.
  if (std::all_of(text.begin(), text.end(), RegExprIsSpace)) {
    AddError(0, 0, RegExprText(scxRegExprEmptySourceStream));
    throw EcxRegExprError(FErrors.get());
  }
  // A text this long cannot stay within the item limit anyway; it is not
  // even read into lexems.
  if (text.size() > static_cast<size_t>(MaxTextLength)) {
    AddError(0, 0, RegExprText(scxRegExprTooComplex));
    throw EcxRegExprError(FErrors.get());
  }
  Lex(text);
  // The parser runs only on lexems without errors, so it may take quotes, classes and braces as
  // closed.
  if (FErrors->Count()) throw EcxRegExprError(FErrors.get());

  std::unique_ptr<TcxRegExprParserAlts> expr;
  {
    // The parser is gone before any handler runs: it tidies the expression
    // up as it ends, and a handler of the forced literals may free that.
    TcxRegExprParser parser(this);
    expr = parser.ParseExpression();
  }
  if (FErrors->Count()) throw EcxRegExprError(FErrors.get());

  TcxRegExprConnector connector;
  for (int i = 0; i < expr->Count(); ++i) connector.ConnectAlt(*(*expr)[i], nullptr);
  if (connector.Exceeded()) {
    AddError(0, 0, RegExprText(scxRegExprTooComplex));
    throw EcxRegExprError(FErrors.get());
  }
  // Done on the complete tree, because which item can end an alternative is not known before the
  // last one is read. It must come before Update, which stops at final states.
  for (int i = 0; i < expr->Count(); ++i) RegExprSetFinalAlt(*(*expr)[i]);
  FAutomat = new TcxRegExprAutomat(std::move(expr), this);
  FCompiled = true;
  // FCompiled is set first, so that a handler may call methods which check it. This has to stay
  // the last statement: the handler may have freed the expression, and no member may be used
  // afterwards.
  if (FUpdateOn) FAutomat->Update();
}

void TcxRegExpr::Print(String& AText) const {
  AText.clear();
  if (FAutomat) FAutomat->Print(AText);
}

// Throws the general editor error, not EcxRegExprError, since there is no list of errors to hand
// over.
void TcxRegExpr::CheckCompiled() const {
  if (!FCompiled) throw EcxEditError(RegExprText(scxRegExprNotCompiled));
}

bool TcxRegExpr::Next(Char& AToken) {
  CheckCompiled();
  if (!FAutomat->Next(AToken, FCaseInsensitive)) return false;
  // The answer of Update is ignored on purpose of the result: the character itself was accepted.
  // Nothing after this line may use a member, as a handler may have freed the expression.
  if (FUpdateOn && !FAutomat->IsFinal()) FAutomat->Update();
  return true;
}

// Feeds the automaton directly, so forced literals are neither typed nor reported. Refused
// characters are passed over: `1a2` against `\d\d` gives `12`. The accepted ones come back as they
// were passed in, without the mask's case.
String TcxRegExpr::NextEx(const String& AString) {
  CheckCompiled();
  String accepted;
  for (Char c : AString) {
    Char token = c;
    if (FAutomat->Next(token, FCaseInsensitive)) accepted += c;
  }
  return accepted;
}

// With updates on, the forced literals at the end go first and then the character before them, so
// one call can take back several characters. False at the start of the text.
bool TcxRegExpr::Prev() {
  CheckCompiled();
  // A handler of a literal taken back that freed or moved the automaton
  // leaves it where it put it: no further step is taken.
  if (FUpdateOn && !FAutomat->ReUpdate()) return false;
  return FAutomat->Prev();
}

// Does not type leading literals again, even with updates on; after Compile or on switching
// updates on they are.
void TcxRegExpr::Reset() {
  CheckCompiled();
  FAutomat->Reset();
}

bool TcxRegExpr::IsFinal() const {
  CheckCompiled();
  return FAutomat->IsFinal();
}

bool TcxRegExpr::IsStart() const {
  CheckCompiled();
  return FAutomat->IsStart();
}

int TcxRegExpr::HistoryCount() const {
  CheckCompiled();
  return FAutomat->HistoryCount();
}

int TcxRegExpr::CurrentStateCount() const {
  CheckCompiled();
  return FAutomat->CurrentStates().Count();
}

// Switching on types at once the literals forced at the present place, provided an expression is
// compiled. Switching off takes nothing back.
void TcxRegExpr::SetUpdateOn(bool AValue) {
  if (FUpdateOn == AValue) return;
  FUpdateOn = AValue;
  if (FUpdateOn && FCompiled) FAutomat->Update();
}

// True lets ReUpdate go on, also when no handler is set. The handler is copied first because it
// may replace the event or free its owner. FCompiles and FAutomat are read after CallUserCode has
// answered True, so the order of the conditions must stay.
bool TcxRegExpr::DoSymbolDelete(TcxRegExprAutomat* AAutomat) {
  if (!OnSymbolDelete) return true;
  const std::uint64_t compiles = FCompiles;
  TcxSymbolDeleteEvent handler = OnSymbolDelete;
  return CallUserCode({this}, [&] { handler(); }) && FCompiles == compiles && FAutomat == AAutomat;
}

// Follows the same rules as DoSymbolDelete. Without a handler the answer is True, so the automaton
// still moves past forced literals, just without telling anyone.
bool TcxRegExpr::DoSymbolUpdate(Char ASymbol, TcxRegExprAutomat* AAutomat) {
  if (!OnSymbolUpdate) return true;
  const std::uint64_t compiles = FCompiles;
  TcxSymbolUpdateEvent handler = OnSymbolUpdate;
  return CallUserCode({this}, [&] { handler(ASymbol); }) && FCompiles == compiles && FAutomat == AAutomat;
}
