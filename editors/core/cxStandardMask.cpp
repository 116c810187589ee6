/*
 * Turns an edit mask into a list of items, one per character position, and fits text to that list.
 * Compile replaces the items and the settings read from the mask (blank character, literal saving,
 * fill direction), and the other methods work from what it left. Format spreads loose text over
 * the positions to give the display form, with blanks and literals in place; Format2 goes back
 * from that form to the stored value. IsValid and IsFullValid test text that is already laid out
 * position by position.
 */
#include "editors/core/cxStandardMask.h"

#include "platform/core/SysUtils.h"

#include <algorithm>

IMPLEMENT_CLASS(TcxStandardMask, TObject, nullptr)

bool TcxStandardMaskManyItem::Check(Char& AChar) {
  // The test runs on the character as typed, before the case change. The change is made even when
  // the answer is false, so callers that need the original pass a copy. It covers a to z only:
  // with ccUpperCase, b becomes B, while an accented letter keeps its case.
  const bool accepted = Accepts(AChar);
  if (FCaseControl == ccUpperCase && AChar >= L'a' && AChar <= L'z') AChar = static_cast<Char>(AChar - L'a' + L'A');
  else if (FCaseControl == ccLowerCase && AChar >= L'A' && AChar <= L'Z') AChar = static_cast<Char>(AChar - L'A' + L'a');
  return accepted;
}

void TcxStandardMask::Compile(const String& AMask) {
  FItems.clear();
  // A mask without a tail gets these defaults; without the reset, the previous mask's settings
  // would survive a recompile.
  FBlank = L'_';
  FSaveLiteralCharacters = true;
  FLeading = false;
  FMask = AMask;

  String mask = AMask;
  // The mark counts only as the first character; further on, it is an ordinary literal.
  if (!mask.empty() && mask[0] == L'!') {
    FLeading = true;
    mask.erase(0, 1);
  }
  TcxCaseControl caseControl = ccUserCase;
  auto addMany = [&](auto* AItem) { FItems.emplace_back(AItem); };
  const size_t length = mask.size();
  for (size_t i = 0; i < length; ++i) {
    const Char c = mask[i];
    switch (c) {
      case L'>': caseControl = ccUpperCase; break;
      case L'<':
        if (i + 1 < length && mask[i + 1] == L'>') {
          caseControl = ccUserCase;
          // Skips the `>` of `<>`, which would otherwise switch to upper case on the next pass.
          ++i;
        } else {
          caseControl = ccLowerCase;
        }
        break;
      case L'0': addMany(new TcxStandardMaskNumericItem(caseControl, false)); break;
      case L'9': addMany(new TcxStandardMaskNumericItem(caseControl, true)); break;
      case L'#': addMany(new TcxStandardMaskNumericSymbolItem(caseControl, true)); break;
      case L'L': addMany(new TcxStandardMaskAlphaItem(caseControl, false)); break;
      case L'l': addMany(new TcxStandardMaskAlphaItem(caseControl, true)); break;
      case L'A': addMany(new TcxStandardMaskAlphaNumericItem(caseControl, false)); break;
      case L'a': addMany(new TcxStandardMaskAlphaNumericItem(caseControl, true)); break;
      case L'C': addMany(new TcxStandardMaskASCIIItem(caseControl, false)); break;
      case L'c': addMany(new TcxStandardMaskASCIIItem(caseControl, true)); break;
      case L'/': addMany(new TcxStandardMaskLiteralItem(FormatSettings().DateSeparator)); break;
      case L':': addMany(new TcxStandardMaskLiteralItem(FormatSettings().TimeSeparator)); break;
      case L'\\':
        // Both characters are consumed; a backslash at the very end makes nothing.
        if (++i < length) addMany(new TcxStandardMaskLiteralItem(mask[i]));
        break;
      case L';': {
        // A semicolon starts the tail only when exactly `;0`, `;1`, or one of these with `;` and a
        // blank character ends the mask. `00;0;*` gives two items, literals not saved and blank
        // `*`. In `0;0;` two characters follow the first semicolon, so both semicolons become
        // literals.
        const size_t rest = length - i - 1;
        const bool flag = rest >= 1 && (mask[i + 1] == L'0' || mask[i + 1] == L'1');
        if (flag && rest == 3 && mask[i + 2] == L';') {
          FSaveLiteralCharacters = mask[i + 1] == L'1';
          FBlank = mask[i + 3];
          return;
        }
        if (flag && rest == 1) {
          FSaveLiteralCharacters = mask[i + 1] == L'1';
          return;
        }
        addMany(new TcxStandardMaskLiteralItem(c));
        break;
      }
      default: addMany(new TcxStandardMaskLiteralItem(c)); break;
    }
  }
}

bool TcxStandardMask::IsEditable(int AIndex) const {
  return dynamic_cast<TcxStandardMaskManyItem*>(Items(AIndex)) != nullptr;
}

// The stored form of an empty value: shorter than Count() when the mask has literals that are not
// saved.
String TcxStandardMask::EmptyString() const {
  String result;
  for (const auto& item : FItems) {
    if (auto* literal = dynamic_cast<TcxStandardMaskLiteralItem*>(item.get())) {
      if (FSaveLiteralCharacters) result += literal->Literal();
    } else {
      result += L' ';
    }
  }
  return result;
}

String TcxStandardMask::FullEmptyString() const {
  String result;
  for (const auto& item : FItems) {
    auto* literal = dynamic_cast<TcxStandardMaskLiteralItem*>(item.get());
    // Exactly one character per item, which Format relies on when it writes by item index.
    result += literal ? literal->Literal() : FBlank;
  }
  return result;
}

// Each character goes to the first position, from the current one on, that takes it; positions
// passed over keep their blank or literal, and a character no position takes is dropped without
// moving on. With FLeading both text and mask are walked from the end: `12` over four digit
// positions with blank `_` gives `__12`.
void TcxStandardMask::Format(String& AText, bool AChangeCharCase, bool AMatchForBlanksAndLiterals) {
  String result = FullEmptyString();
  const int count = Count();
  const int step = FLeading ? -1 : 1;
  int position = FLeading ? count - 1 : 0;
  const int textLength = static_cast<int>(AText.size());
  auto at = [&](int k) { return AText[static_cast<size_t>(FLeading ? textLength - 1 - k : k)]; };
  for (int k = 0; k < textLength; ++k) {
    const Char typed = at(k);
    if (IsHighSurrogate(typed) || IsLowSurrogate(typed)) {
      // A character of two code units takes two neighbouring positions
      // whole, or none: half of it alone is no character, and the value
      // would keep it.
      const Char first = typed;
      const Char second = k + 1 < textLength ? at(k + 1) : Char(0);
      // Walking backwards meets the low half first; it lands at j and the high half at j - 1, so
      // the result still reads high, low.
      const bool pair = FLeading ? IsLowSurrogate(first) && IsHighSurrogate(second)
                                 : IsHighSurrogate(first) && IsLowSurrogate(second);
      if (!pair) continue;
      ++k;
      for (int j = position; j >= 0 && j < count && j + step >= 0 && j + step < count; j += step) {
        if (!AMatchForBlanksAndLiterals && !FSaveLiteralCharacters && (!IsEditable(j) || !IsEditable(j + step)))
          continue;
        Char c1 = first, c2 = second;
        if (Items(j)->Check(c1) && Items(j + step)->Check(c2)) {
          result[static_cast<size_t>(j)] = first;
          result[static_cast<size_t>(j + step)] = second;
          position = j + 2 * step;
          break;
        }
      }
      continue;
    }
    for (int j = position; j >= 0 && j < count; j += step) {
      const bool editable = IsEditable(j);
      if (!editable && !FSaveLiteralCharacters && !AMatchForBlanksAndLiterals) continue;
      Char converted = typed;
      if (Items(j)->Check(converted)) {
        result[static_cast<size_t>(j)] = AChangeCharCase ? converted : typed;
        position = j + step;
        break;
      }
      // Keeps the position blank and steps past it. Without this a blank in the text would be lost
      // and the characters after it would move into its place.
      if (editable && (typed == FBlank || typed == L' ')) {
        position = j + step;
        break;
      }
    }
  }
  AText = result;
}

void TcxStandardMask::Format2(String& AText) {
  String result;
  const int count = std::min(Count(), static_cast<int>(AText.size()));
  // Relies on character i belonging to item i. With blank `_` and a literal dash in the middle,
  // `1_-2_` becomes `1 2 `, or `1 -2 ` when literals are saved.
  for (int i = 0; i < count; ++i) {
    const Char c = AText[static_cast<size_t>(i)];
    if (IsEditable(i)) result += c == FBlank ? L' ' : c;
    else if (FSaveLiteralCharacters) result += c;
  }
  AText = result;
}

bool TcxStandardMask::AcceptsAt(int AIndex, Char AChar, bool AOptionalBlankOnly) {
  // Check may change the case of its argument, so it gets a copy and the blank test below sees the
  // original.
  Char converted = AChar;
  if (Items(AIndex)->Check(converted)) return true;
  if (AChar != FBlank && AChar != L' ') return false;
  auto* editable = dynamic_cast<TcxStandardMaskManyItem*>(Items(AIndex));
  return editable && (!AOptionalBlankOnly || editable->Optional());
}

bool TcxStandardMask::IsValid(const String& AText) {
  // A shorter text passes if each of its characters fits, so partly typed and empty texts are
  // valid.
  if (static_cast<int>(AText.size()) > Count()) return false;
  for (size_t i = 0; i < AText.size(); ++i)
    if (!AcceptsAt(static_cast<int>(i), AText[i], false)) return false;
  return true;
}

bool TcxStandardMask::IsFullValid(const String& AText) {
  // Every position must be present, and a blank passes only where the item is optional or itself
  // accepts that character.
  if (static_cast<int>(AText.size()) != Count()) return false;
  for (size_t i = 0; i < AText.size(); ++i)
    if (!AcceptsAt(static_cast<int>(i), AText[i], true)) return false;
  return true;
}
