// Picture-style input masks (one mask character per text position, such as
// `!99/99/0000;1;_`): compiled into a fixed list of position items that format
// and validate texts. Every text position belongs to exactly one item.
#pragma once

#include "platform/core/System.h"

#include <memory>
#include <vector>

enum TcxCaseControl : int { ccUpperCase, ccLowerCase, ccUserCase };

class TcxStandardMaskCustomItem {
 public:
  virtual ~TcxStandardMaskCustomItem() = default;
  // May convert the character (the case control of an editable position).
  virtual bool Check(Char& AChar) = 0;
};

class TcxStandardMaskLiteralItem : public TcxStandardMaskCustomItem {
 public:
  explicit TcxStandardMaskLiteralItem(Char ALiteral) : FLiteral(ALiteral) {}
  bool Check(Char& AChar) override { return AChar == FLiteral; }
  Char Literal() const { return FLiteral; }

 private:
  Char FLiteral;
};

// An editable position: after its own test, the character is converted by
// the case control whether or not the test passed.
class TcxStandardMaskManyItem : public TcxStandardMaskCustomItem {
 public:
  TcxStandardMaskManyItem(TcxCaseControl ACaseControl, bool AOptional)
      : FCaseControl(ACaseControl), FOptional(AOptional) {}
  bool Check(Char& AChar) final;
  bool Optional() const { return FOptional; }
  TcxCaseControl CaseControl() const { return FCaseControl; }

 protected:
  virtual bool Accepts(Char AChar) const = 0;

 private:
  TcxCaseControl FCaseControl;
  bool FOptional;
};

class TcxStandardMaskNumericItem : public TcxStandardMaskManyItem {
 public:
  using TcxStandardMaskManyItem::TcxStandardMaskManyItem;

 protected:
  bool Accepts(Char AChar) const override { return AChar >= L'0' && AChar <= L'9'; }
};

class TcxStandardMaskNumericSymbolItem : public TcxStandardMaskManyItem {
 public:
  using TcxStandardMaskManyItem::TcxStandardMaskManyItem;

 protected:
  bool Accepts(Char AChar) const override {
    return (AChar >= L'0' && AChar <= L'9') || AChar == L'+' || AChar == L'-';
  }
};

class TcxStandardMaskAlphaItem : public TcxStandardMaskManyItem {
 public:
  using TcxStandardMaskManyItem::TcxStandardMaskManyItem;

 protected:
  bool Accepts(Char AChar) const override {
    return (AChar >= L'A' && AChar <= L'Z') || (AChar >= L'a' && AChar <= L'z');
  }
};

class TcxStandardMaskAlphaNumericItem : public TcxStandardMaskManyItem {
 public:
  using TcxStandardMaskManyItem::TcxStandardMaskManyItem;

 protected:
  bool Accepts(Char AChar) const override {
    return (AChar >= L'A' && AChar <= L'Z') || (AChar >= L'a' && AChar <= L'z') || (AChar >= L'0' && AChar <= L'9');
  }
};

class TcxStandardMaskASCIIItem : public TcxStandardMaskManyItem {
 public:
  using TcxStandardMaskManyItem::TcxStandardMaskManyItem;

 protected:
  bool Accepts(Char) const override { return true; }
};

class TcxStandardMask : public TObject {
  DECLARE_CLASS(TcxStandardMask, TObject)
  TcxStandardMask() = default;

  void Compile(const String& AMask);
  // Lays a text onto the mask: the display text, always Count() characters.
  void Format(String& AText, bool AChangeCharCase, bool AMatchForBlanksAndLiterals);
  // The value text of a display text.
  void Format2(String& AText);
  bool IsValid(const String& AText);
  bool IsFullValid(const String& AText);

  Char Blank() const { return FBlank; }
  void SetBlank(Char AValue) { FBlank = AValue; }
  int Count() const { return static_cast<int>(FItems.size()); }
  TcxStandardMaskCustomItem* Items(int AIndex) const { return FItems[static_cast<size_t>(AIndex)].get(); }
  bool Leading() const { return FLeading; }
  const String& Mask() const { return FMask; }
  bool SaveLiteralCharacters() const { return FSaveLiteralCharacters; }
  void SetSaveLiteralCharacters(bool AValue) { FSaveLiteralCharacters = AValue; }
  String EmptyString() const;
  String FullEmptyString() const;

 private:
  bool IsEditable(int AIndex) const;
  bool AcceptsAt(int AIndex, Char AChar, bool AOptionalBlankOnly);

  Char FBlank = L'_';
  std::vector<std::unique_ptr<TcxStandardMaskCustomItem>> FItems;
  bool FLeading = false;
  bool FSaveLiteralCharacters = true;
  String FMask;
};
