// The regular-expression engine of the input masks: the lexer and parser that
// turn a mask expression into a tree of parser items, and the nondeterministic
// automaton built from that tree, walked one typed character at a time.
// There are no anchors, captures or searches: a whole text either leads the
// automaton to a final state or not.
#pragma once

#include "editors/core/cxEdit.h"
#include "platform/core/System.h"

#include <cstdint>
#include <memory>
#include <vector>

class TStream;
class TStringStream;

// One token of the expression text, with the place of the character that made it.
struct TcxLexem {
  int Char = 0;   // column
  int Code = 0;   // kind, see the lexem codes in cxRegExpr.cpp
  int Line = 0;
  String Value;   // one character, or all the digits of a number
};

class TcxLexems {
 public:
  void Add(const TcxLexem& ALexem) { FLexems.push_back(ALexem); }
  void Clear() { FLexems.clear(); }
  int Count() const { return static_cast<int>(FLexems.size()); }
  const TcxLexem& operator[](int AIndex) const { return FLexems[static_cast<size_t>(AIndex)]; }

 private:
  std::vector<TcxLexem> FLexems;
};

class TcxRegExprError {
 public:
  TcxRegExprError(int ALine, int AChar, String AMessage)
      : FChar(AChar), FLine(ALine), FMessage(std::move(AMessage)) {}
  int Char() const { return FChar; }
  int Line() const { return FLine; }
  const String& Message() const { return FMessage; }
  String FullMessage() const;
  std::unique_ptr<TcxRegExprError> Clone() const { return std::make_unique<TcxRegExprError>(*this); }

 private:
  int FChar;
  int FLine;
  String FMessage;
};

class TcxRegExprErrors {
 public:
  void Add(std::unique_ptr<TcxRegExprError> AError) { FErrors.push_back(std::move(AError)); }
  void Clear() { FErrors.clear(); }
  std::unique_ptr<TcxRegExprErrors> Clone() const;
  int Count() const { return static_cast<int>(FErrors.size()); }
  const TcxRegExprError& operator[](int AIndex) const { return *FErrors[static_cast<size_t>(AIndex)]; }

 private:
  std::vector<std::unique_ptr<TcxRegExprError>> FErrors;
};

// Raised by a failed compile. It holds the compiler's own error list (valid
// until the next compile or until the expression is freed) and no text.
class EcxRegExprError : public EcxEditError {
 public:
  explicit EcxRegExprError(const TcxRegExprErrors* AErrors) : EcxEditError(String()), FErrors(AErrors) {}
  const Char* ClassName() const override { return L"EcxRegExprError"; }
  const TcxRegExprErrors* Errors() const { return FErrors; }

 private:
  const TcxRegExprErrors* FErrors;
};

// ---- Character items ------------------------------------------------------

class TcxRegExprItem {
 public:
  virtual ~TcxRegExprItem() = default;
  // May change the token (a case-insensitive symbol answers with its own case).
  virtual bool Check(Char& AToken, bool ACaseInsensitive) = 0;
  virtual std::unique_ptr<TcxRegExprItem> Clone() const = 0;
};

class TcxRegExprSymbol : public TcxRegExprItem {
 public:
  explicit TcxRegExprSymbol(Char AValue) : FValue(AValue) {}
  bool Check(Char& AToken, bool ACaseInsensitive) override;
  std::unique_ptr<TcxRegExprItem> Clone() const override { return std::make_unique<TcxRegExprSymbol>(FValue); }
  Char Value() const { return FValue; }

 private:
  Char FValue;
};

// The separators are read from the format settings each time a character is tested.
class TcxRegExprTimeSeparator : public TcxRegExprItem {
 public:
  bool Check(Char& AToken, bool ACaseInsensitive) override;
  std::unique_ptr<TcxRegExprItem> Clone() const override { return std::make_unique<TcxRegExprTimeSeparator>(); }
  static Char Value();
};

class TcxRegExprDateSeparator : public TcxRegExprItem {
 public:
  bool Check(Char& AToken, bool ACaseInsensitive) override;
  std::unique_ptr<TcxRegExprItem> Clone() const override { return std::make_unique<TcxRegExprDateSeparator>(); }
  static Char Value();
};

class TcxRegExprSubrange : public TcxRegExprItem {
 public:
  TcxRegExprSubrange(Char AStartValue, Char AFinishValue) : FStartValue(AStartValue), FFinishValue(AFinishValue) {}
  bool Check(Char& AToken, bool ACaseInsensitive) override;
  std::unique_ptr<TcxRegExprItem> Clone() const override {
    return std::make_unique<TcxRegExprSubrange>(FStartValue, FFinishValue);
  }

 private:
  Char FStartValue;
  Char FFinishValue;
};

// Base of the classes: the answer of CheckEnum, inverted when FInverse.
class TcxRegExprEnumeration : public TcxRegExprItem {
 public:
  explicit TcxRegExprEnumeration(bool AInverse) : FInverse(AInverse) {}
  bool Check(Char& AToken, bool ACaseInsensitive) final { return CheckEnum(AToken, ACaseInsensitive) != FInverse; }
  bool Inverse() const { return FInverse; }

 protected:
  virtual bool CheckEnum(Char& AToken, bool ACaseInsensitive) = 0;
  bool FInverse;
};

class TcxRegExprUserEnumeration : public TcxRegExprEnumeration {
 public:
  explicit TcxRegExprUserEnumeration(bool AInverse) : TcxRegExprEnumeration(AInverse) {}
  void Add(std::unique_ptr<TcxRegExprItem> AItem) { FItems.push_back(std::move(AItem)); }
  int Count() const { return static_cast<int>(FItems.size()); }
  std::unique_ptr<TcxRegExprItem> Clone() const override;

 protected:
  bool CheckEnum(Char& AToken, bool ACaseInsensitive) override;

 private:
  std::vector<std::unique_ptr<TcxRegExprItem>> FItems;
};

class TcxRegExprDigit : public TcxRegExprEnumeration {
 public:
  explicit TcxRegExprDigit(bool AInverse) : TcxRegExprEnumeration(AInverse) {}
  std::unique_ptr<TcxRegExprItem> Clone() const override { return std::make_unique<TcxRegExprDigit>(FInverse); }

 protected:
  bool CheckEnum(Char& AToken, bool ACaseInsensitive) override;
};

class TcxRegExprIdLetter : public TcxRegExprEnumeration {
 public:
  explicit TcxRegExprIdLetter(bool AInverse) : TcxRegExprEnumeration(AInverse) {}
  std::unique_ptr<TcxRegExprItem> Clone() const override { return std::make_unique<TcxRegExprIdLetter>(FInverse); }

 protected:
  bool CheckEnum(Char& AToken, bool ACaseInsensitive) override;
};

class TcxRegExprSpace : public TcxRegExprEnumeration {
 public:
  explicit TcxRegExprSpace(bool AInverse) : TcxRegExprEnumeration(AInverse) {}
  std::unique_ptr<TcxRegExprItem> Clone() const override { return std::make_unique<TcxRegExprSpace>(FInverse); }

 protected:
  bool CheckEnum(Char& AToken, bool ACaseInsensitive) override;
};

class TcxRegExprAll : public TcxRegExprEnumeration {
 public:
  TcxRegExprAll() : TcxRegExprEnumeration(false) {}
  std::unique_ptr<TcxRegExprItem> Clone() const override { return std::make_unique<TcxRegExprAll>(); }

 protected:
  bool CheckEnum(Char&, bool) override { return true; }
};

// ---- States ----------------------------------------------------------------

class TcxRegExprState;

// A list of states; it does not own them. Sets made by stepping hold each
// state once, in the order the states were first reached.
class TcxRegExprStates {
 public:
  void Add(TcxRegExprState* AState) { FStates.push_back(AState); }
  void Add(TcxRegExprStates&& AStates);
  void Clear() { FStates.clear(); }
  int Count() const { return static_cast<int>(FStates.size()); }
  TcxRegExprState* operator[](int AIndex) const { return FStates[static_cast<size_t>(AIndex)]; }
  bool IsFinal() const;
  // The simple states reached from these by one character (the token may be
  // case-corrected), and by any character.
  TcxRegExprStates Next(Char& AToken, bool ACaseInsensitive) const;
  TcxRegExprStates GetAllNextStates() const;
  // True when every entry is a simple state of one literal character (a
  // symbol or a separator), the same for all; that character is returned.
  bool Equ(Char& ASymbol) const;

 private:
  std::vector<TcxRegExprState*> FStates;
};

class TcxRegExprSimpleState;

class TcxRegExprState {
 public:
  virtual ~TcxRegExprState() = default;
  // The simple states this state stands for when it is entered, filtered by
  // the token: a simple state itself when its item accepts; a block state
  // passes the token on to its connections.
  virtual TcxRegExprStates Check(Char& AToken, bool ACaseInsensitive) = 0;
  virtual TcxRegExprStates GetSelf() = 0;
  virtual TcxRegExprSimpleState* AsSimple() { return nullptr; }

  void Add(TcxRegExprState* AState) { FStates.Add(AState); }
  void Add(TcxRegExprStates&& AStates) { FStates.Add(std::move(AStates)); }
  TcxRegExprStates Next(Char& AToken, bool ACaseInsensitive);
  TcxRegExprStates GetAllNextStates();
  const TcxRegExprStates& States() const { return FStates; }

  // The walk that last met this state (see the walk over block states in the .cpp).
  std::uint64_t FWalkMark = 0;

 protected:
  TcxRegExprStates FStates;  // outgoing connections
};

class TcxRegExprSimpleState : public TcxRegExprState {
 public:
  explicit TcxRegExprSimpleState(std::unique_ptr<TcxRegExprItem> AValue) : FValue(std::move(AValue)) {}
  TcxRegExprStates Check(Char& AToken, bool ACaseInsensitive) override;
  TcxRegExprStates GetSelf() override;
  TcxRegExprSimpleState* AsSimple() override { return this; }
  std::unique_ptr<TcxRegExprSimpleState> Clone() const;
  bool IsFinal() const { return FIsFinal; }
  void SetFinal() { FIsFinal = true; }
  TcxRegExprItem* Value() const { return FValue.get(); }

 private:
  bool FIsFinal = false;
  std::unique_ptr<TcxRegExprItem> FValue;  // null only for the automaton's start state
};

// The entry or the exit of a block: consumes no character.
class TcxRegExprBlockState : public TcxRegExprState {
 public:
  TcxRegExprStates Check(Char& AToken, bool ACaseInsensitive) override;
  TcxRegExprStates GetSelf() override;
};

// ---- Parser tree -----------------------------------------------------------

class TcxRegExprQuantifier {
 public:
  virtual ~TcxRegExprQuantifier() = default;
  virtual bool CanMissing() const = 0;
  virtual bool CanRepeat() const = 0;
  virtual std::unique_ptr<TcxRegExprQuantifier> Clone() const = 0;
  virtual String Print() const = 0;
};

class TcxRegExprSimpleQuantifier : public TcxRegExprQuantifier {
 public:
  bool CanMissing() const override { return false; }
  bool CanRepeat() const override { return false; }
  std::unique_ptr<TcxRegExprQuantifier> Clone() const override { return std::make_unique<TcxRegExprSimpleQuantifier>(); }
  String Print() const override { return String(); }
};

class TcxRegExprQuestionQuantifier : public TcxRegExprQuantifier {
 public:
  bool CanMissing() const override { return true; }
  bool CanRepeat() const override { return false; }
  std::unique_ptr<TcxRegExprQuantifier> Clone() const override { return std::make_unique<TcxRegExprQuestionQuantifier>(); }
  String Print() const override { return L"?"; }
};

class TcxRegExprStarQuantifier : public TcxRegExprQuantifier {
 public:
  bool CanMissing() const override { return true; }
  bool CanRepeat() const override { return true; }
  std::unique_ptr<TcxRegExprQuantifier> Clone() const override { return std::make_unique<TcxRegExprStarQuantifier>(); }
  String Print() const override { return L"*"; }
};

class TcxRegExprPlusQuantifier : public TcxRegExprQuantifier {
 public:
  bool CanMissing() const override { return false; }
  bool CanRepeat() const override { return true; }
  std::unique_ptr<TcxRegExprQuantifier> Clone() const override { return std::make_unique<TcxRegExprPlusQuantifier>(); }
  String Print() const override { return L"+"; }
};

class TcxRegExprParserItem {
 public:
  explicit TcxRegExprParserItem(std::unique_ptr<TcxRegExprQuantifier> AQuantifier);
  virtual ~TcxRegExprParserItem() = default;
  virtual bool CanEmpty() const = 0;
  virtual std::unique_ptr<TcxRegExprParserItem> Clone() const = 0;
  virtual void Print(String& AText) const = 0;
  virtual void SetFinal() = 0;
  // Where the automaton enters and leaves the item.
  virtual TcxRegExprState* EntryState() const = 0;
  virtual TcxRegExprState* ExitState() const = 0;
  // The parser items the item is made of (itself, its blocks and simple
  // items: what a copy allocates) and how deep blocks nest in it: the
  // compiler keeps both within bounds before it copies an item.
  virtual int ItemCount() const = 0;
  virtual int Depth() const = 0;

  bool CanMissing() const { return FQuantifier->CanMissing(); }
  bool CanRepeat() const { return FQuantifier->CanRepeat(); }
  bool NotQuantifier() const;
  void SetQuantifier(std::unique_ptr<TcxRegExprQuantifier> AQuantifier);
  const TcxRegExprQuantifier& Quantifier() const { return *FQuantifier; }

 protected:
  std::unique_ptr<TcxRegExprQuantifier> FQuantifier;
};

class TcxRegExprParserSimpleItem : public TcxRegExprParserItem {
 public:
  TcxRegExprParserSimpleItem(std::unique_ptr<TcxRegExprItem> AValue,
                             std::unique_ptr<TcxRegExprQuantifier> AQuantifier = nullptr);
  bool CanEmpty() const override { return CanMissing(); }
  std::unique_ptr<TcxRegExprParserItem> Clone() const override;
  void Print(String& AText) const override;
  void SetFinal() override { FState->SetFinal(); }
  TcxRegExprState* EntryState() const override { return FState.get(); }
  TcxRegExprState* ExitState() const override { return FState.get(); }
  int ItemCount() const override { return 1; }
  int Depth() const override { return 0; }
  TcxRegExprSimpleState* State() const { return FState.get(); }

 private:
  std::unique_ptr<TcxRegExprSimpleState> FState;
};

class TcxRegExprParserAlt {
 public:
  void Add(std::unique_ptr<TcxRegExprParserItem> AItem) { FItems.push_back(std::move(AItem)); }
  int Count() const { return static_cast<int>(FItems.size()); }
  TcxRegExprParserItem* Items(int AIndex) const { return FItems[static_cast<size_t>(AIndex)].get(); }
  TcxRegExprParserItem* FirstItem() const { return FItems.empty() ? nullptr : FItems.front().get(); }
  TcxRegExprParserItem* LastItem() const { return FItems.empty() ? nullptr : FItems.back().get(); }
  void SetLastItem(std::unique_ptr<TcxRegExprParserItem> AItem) { FItems.back() = std::move(AItem); }
  // Hands the last item over (the caller wraps it in a new item).
  std::unique_ptr<TcxRegExprParserItem> ExtractLastItem() { return std::move(FItems.back()); }
  bool CanEmpty() const;
  bool CanMissing() const;
  std::unique_ptr<TcxRegExprParserAlt> Clone() const;

 private:
  std::vector<std::unique_ptr<TcxRegExprParserItem>> FItems;
};

class TcxRegExprParserAlts {
 public:
  void Add(std::unique_ptr<TcxRegExprParserAlt> AAlt) { FAlts.push_back(std::move(AAlt)); }
  TcxRegExprParserAlt* AddAlt();
  TcxRegExprParserAlt* LastAlt() const { return FAlts.empty() ? nullptr : FAlts.back().get(); }
  int Count() const { return static_cast<int>(FAlts.size()); }
  TcxRegExprParserAlt* operator[](int AIndex) const { return FAlts[static_cast<size_t>(AIndex)].get(); }
  bool CanEmpty() const;
  bool ThereIsEmptyAlt() const;
  // The empty text matches: some alternative can match it, also through a
  // block without a quantifier of its own, such as `(a?)`.
  bool StartStateIsFinal() const { return CanEmpty(); }
  void Print(String& AText) const;
  std::unique_ptr<TcxRegExprParserAlts> Clone() const;

 private:
  std::vector<std::unique_ptr<TcxRegExprParserAlt>> FAlts;
};

class TcxRegExprParserBlockItem : public TcxRegExprParserItem {
 public:
  explicit TcxRegExprParserBlockItem(std::unique_ptr<TcxRegExprQuantifier> AQuantifier = nullptr);
  bool CanEmpty() const override { return CanMissing() || FAlts->CanEmpty(); }
  std::unique_ptr<TcxRegExprParserItem> Clone() const override;
  void Print(String& AText) const override;
  void SetFinal() override;
  TcxRegExprState* EntryState() const override { return FStartState.get(); }
  TcxRegExprState* ExitState() const override { return FFinishState.get(); }
  int ItemCount() const override;
  int Depth() const override;
  TcxRegExprParserAlts* Alts() const { return FAlts.get(); }

 private:
  std::unique_ptr<TcxRegExprParserAlts> FAlts;
  std::unique_ptr<TcxRegExprBlockState> FFinishState;
  std::unique_ptr<TcxRegExprBlockState> FStartState;
};

// ---- Automaton and the expression ------------------------------------------

class TcxRegExpr;

class TcxRegExprAutomat {
 public:
  TcxRegExprAutomat(std::unique_ptr<TcxRegExprParserAlts> AExpr, TcxRegExpr* AOwner);
  bool Next(Char& AToken, bool ACaseInsensitive);
  bool Prev();
  void Reset();
  bool IsFinal() const { return FCurrentStates.IsFinal(); }
  bool IsStart() const { return FCurrentStates.Count() > 0 && FCurrentStates[0] == FStartState.get(); }
  // False when a handler freed the expression, compiled it anew or moved
  // the automaton: the walk stopped, and this automaton may be gone.
  bool Update();
  bool ReUpdate();
  void Print(String& AText) const;
  // Characters fed since the last Reset (typed and forced).
  int HistoryCount() const { return static_cast<int>(FHistory.size()); }
  const TcxRegExprStates& CurrentStates() const { return FCurrentStates; }

 private:
  TcxRegExprStates FCurrentStates;
  std::unique_ptr<TcxRegExprParserAlts> FExpr;
  std::vector<TcxRegExprStates> FHistory;
  TcxRegExpr* FOwner;
  std::unique_ptr<TcxRegExprSimpleState> FStartState;
  std::uint64_t FMoves = 0;  // every change of the current set, told apart from a handler's
};

using TcxSymbolDeleteEvent = TClosure<void()>;
using TcxSymbolUpdateEvent = TClosure<void(Char ASymbol)>;

class TcxRegExpr : public TObject {
  DECLARE_CLASS(TcxRegExpr, TObject)
  // Limits that keep a hostile expression from exhausting memory, time or the
  // stack: more is reported as "The expression is too complex". The work is
  // counted before it is done: the parser items that {n,m} and \n copies
  // would make, and the connections between states, which bound what one
  // typed character costs (every connection of the current states is looked
  // at once per character).
  static constexpr int MaxItemCount = 10000;      // parser items, counting the {n,m} and \n copies
  static constexpr int MaxDepth = 500;             // nested blocks, counting those {n,m} makes
  static constexpr int MaxConnectionCount = 20000; // connections between states
  static constexpr int MaxTextLength = 100000;     // characters of the expression's text

  TcxRegExpr();
  ~TcxRegExpr() override;

  // Raises EcxRegExprError with every error found.
  void Compile(TStream* AStream);
  bool IsCompiled() const { return FCompiled; }
  void Print(String& AText) const;

  bool Next(Char& AToken);
  String NextEx(const String& AString);
  bool Prev();
  void Reset();
  bool IsFinal() const;
  bool IsStart() const;

  bool CaseInsensitive() const { return FCaseInsensitive; }
  void SetCaseInsensitive(bool AValue) { FCaseInsensitive = AValue; }
  TStringStream* Stream() const { return FCompiled ? FStream : nullptr; }
  bool UpdateOn() const { return FUpdateOn; }
  void SetUpdateOn(bool AValue);
  const TcxRegExprErrors& Errors() const { return *FErrors; }
  // Characters fed since the last Reset; the states of the current set.
  int HistoryCount() const;
  int CurrentStateCount() const;

  TcxSymbolDeleteEvent OnSymbolDelete;
  TcxSymbolUpdateEvent OnSymbolUpdate;

 private:
  friend class TcxRegExprAutomat;
  friend class TcxRegExprParser;

  void CheckCompiled() const;
  void ClearState();
  void AddError(int ALine, int AChar, const String& AMessage);
  bool ReadChar(Char& AChar);
  bool PeekNonSpace(Char& AChar);
  void AddLexem(int ACode, const String& AValue, int ALine, int AChar);
  void Lex(const String& AText);
  void LexQuoted();
  bool LexEscape(bool AInClass);
  void LexClass();
  void LexBraces();
  // True when the automaton that fired may go on (see TcxRegExprAutomat::Update).
  bool DoSymbolDelete(TcxRegExprAutomat* AAutomat);
  bool DoSymbolUpdate(Char ASymbol, TcxRegExprAutomat* AAutomat);

  TcxRegExprAutomat* FAutomat = nullptr;
  std::vector<TcxRegExprParserBlockItem*> FBlocks;
  int FChar = 0;
  bool FCaseInsensitive = false;
  bool FCompiled = false;
  std::unique_ptr<TcxRegExprErrors> FErrors;
  bool FFirstExpr = true;
  int FIndex = 0;
  int FLexemIndex = 0;
  std::unique_ptr<TcxLexems> FLexems;
  int FLine = 1;
  TStringStream* FStream = nullptr;
  bool FUpdateOn = false;
  String FText;  // the expression text the lexer reads
  std::uint64_t FCompiles = 0;  // compiles since creation: a handler that compiled is told apart
};
