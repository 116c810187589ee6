// The keys a text editor takes from its inner edit, the incremental search
// that completes typed text from the lookup items, and stepping through the
// items by arrow, page keys and the wheel.
#include "editors/core/cxTextEdit.h"

#include "editors/core/cxVariants.h"
#include "platform/core/SysUtils.h"

namespace {

bool TextEditIsControlChar(Char AChar) { return AChar < 32 || AChar == 127; }

}  // namespace

bool TcxCustomTextEdit::IsEditingKeyDown(Word Key, TShiftState Shift) {
  bool result = inherited::IsEditingKeyDown(Key, Shift) || Key == VK_DELETE;
  if (FLookupData && !FLookupData->IsEmpty() && CanStepLookupItems(false)) {
    if (Key == VK_PRIOR || Key == VK_NEXT) result = !HasPopupWindow();
    if (Key == VK_UP || Key == VK_DOWN) result = Shift.Contains(ssAlt) ? false : !HasPopupWindow();
  }
  return result;
}

bool TcxCustomTextEdit::IsEditingChar(Char AChar) {
  return AChar == 8 || AChar == 22 || AChar == 24 || !TextEditIsControlChar(AChar);
}

void TcxCustomTextEdit::KeyPress(Char& Key) {
  if (Key == VK_ESCAPE && FIsEditValueResetting && FIsPopupWindowJustClosed && !HasPopupWindow())
    FIsPopupWindowJustClosed = false;
  inherited::KeyPress(Key);
}

void TcxCustomTextEdit::StepLookupItems(TcxEditLookupDataGoDirection ADirection) {
  const Variant before = FLookupData->GetCurrentKey();
  TcxObjectLinkScope link(this);
  LockChangeEvents(true);
  const bool scrolling = FLookupItemsScrolling;
  FLookupItemsScrolling = true;
  LockClick(true);
  {
    TFinally restore{[&] {
      if (!link.Alive()) return;
      LockClick(false);
      FLookupItemsScrolling = scrolling;
      LockChangeEvents(false);
    }};
    FLookupData->Go(ADirection, false);
    if (!link.Alive()) return;
    if (!cxVariantsSameTypeAndValue(before, FLookupData->GetCurrentKey())) {
      SetModifiedAfterEnter(true);
      LockClick(false);
      TFinally relock{[&] {
        if (link.Alive()) LockClick(true);
      }};
      MarkModifiedAndClick();
      if (link.Alive() && CanPostEditValue() && ActiveProperties()->ImmediatePost() && ValidateEdit(true))
        CommitEditValue(false);
    }
  }
}

void TcxCustomTextEdit::ProcessKeyDown(Word& Key, TShiftState Shift) {
  TcxCustomTextEditProperties* properties = ActiveProperties();
  TcxEditEditingStyle style = properties->GetEditingStyle();
  IcxInnerTextEdit* inner = InnerTextEdit();
  if (style == esFixedList && !IsClearOrClickKey(Key, Shift) &&
      (Key == VK_LEFT || Key == VK_RIGHT || Key == VK_DELETE)) {
    SetFindSelection(false);
    FireAfterKeyDown(Key, Shift);
    Key = 0;
    return;
  }
  if (inner) inner->SetInternalUpdating(true);
  const Word key = Key;
  const bool findSelection = FFindSelection;
  TcxObjectLinkScope link(this);
  inherited::ProcessKeyDown(Key, Shift);
  // An editing or posting handler may have freed the editor.
  if (!link.Alive()) {
    Key = 0;
    return;
  }
  if (key == VK_RETURN && findSelection && FLookupData) {
    // Choosing the item sets the value, whose handlers may free the editor.
    FLookupData->SelectItem();
    if (!link.Alive()) {
      Key = 0;
      return;
    }
    SelectAll();
  }
  // The same handlers may have freed the repository item whose settings these
  // were, or put another in its place: the settings are asked for again.
  properties = ActiveProperties();
  style = properties->GetEditingStyle();
  if (Key >= VK_PRIOR && Key <= VK_DELETE) {
    switch (Key) {
      case VK_LEFT:
      case VK_RIGHT:
        if (!Shift.Contains(ssShift) && inner && inner->GetSelLength() > 0) {
          const int position = Key == VK_LEFT ? inner->GetSelStart() : inner->GetSelStart() + inner->GetSelLength();
          inner->SetSelStart(position);
          inner->SetSelLength(0);
          Key = 0;
        }
        SetFindSelection(false);
        break;
      case VK_SELECT:
      case VK_PRINT:
      case VK_EXECUTE:
      case VK_SNAPSHOT:
      case VK_INSERT:
        break;
      case VK_DELETE:
        if (style == esEditList) {
          FireAfterKeyDown(Key, Shift);
          Key = 0;
        } else {
          SetFindSelection(false);
        }
        break;
      default:  // PageUp, PageDown, End, Home, Up, Down
        if (((Key != VK_HOME && Key != VK_END) || style == esFixedList) && FLookupData &&
            properties->UsesLookup() && CanStepLookupItems(false) && !FLookupData->IsEmpty()) {
          TcxEditLookupDataGoDirection direction = egdNext;
          switch (Key) {
            case VK_PRIOR:
              direction = Shift.Contains(ssCtrl) ? egdBegin : egdPageUp;
              break;
            case VK_NEXT:
              direction = Shift.Contains(ssCtrl) ? egdEnd : egdPageDown;
              break;
            case VK_END:
              direction = egdEnd;
              break;
            case VK_HOME:
              direction = egdBegin;
              break;
            case VK_UP:
              direction = egdPrev;
              break;
            default:
              direction = egdNext;
          }
          StepLookupItems(direction);
          Key = 0;
          // The click and the posted value run handlers that may free the editor.
          if (!link.Alive()) return;
        }
        if (Key != 0 && Key != VK_HOME && Key != VK_END && !(inner && inner->GetMultiLine())) {
          FireAfterKeyDown(Key, Shift);
          Key = 0;
        }
        break;
    }
  }
  if (key == VK_END && style != esFixedList && inner && inner->GetSelLength() == 0) SetFindSelection(false);
  if (Key != 0 && inner) inner->SetInternalUpdating(false);
}

bool TcxCustomTextEdit::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  if (inherited::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
  if (!CanStepLookupItems(true) || HasPopupWindow() || !FLookupData || !ActiveProperties()->UsesLookup() ||
      FLookupData->IsEmpty() || !AcceptsMouseWheel(Shift) || !DoEditing())
    return false;
  // One item per wheel message, whatever the wheel-lines setting.
  StepLookupItems(WheelDelta > 0 ? egdPrev : egdNext);
  return true;
}

void TcxCustomTextEdit::ProcessKeyPress(Char& Key) {
  // The first half of a character waits only for the message right after it.
  const Char pendingHigh = IsLowSurrogate(Key) ? FPendingHighSurrogate : Char(0);
  FPendingHighSurrogate = 0;
  IcxInnerTextEdit* inner = InnerTextEdit();
  if (inner) inner->SetInternalUpdating(true);
  inherited::ProcessKeyPress(Key);
  if (Key == 0) return;
  TcxCustomTextEditProperties* properties = ActiveProperties();
  const TcxEditEditingStyle style = properties->GetEditingStyle();
  FLookupDataTextChangedLocked = false;
  FKeyboardAction = true;
  if (style == esFixedList && !properties->FixedListSelection() && Key == 8) {
    Key = 0;
    SetFindSelection(false);
  }
  const Variant keyBefore = FLookupData ? FLookupData->GetCurrentKey() : Variant();
  const bool findSelectionBefore = FFindSelection;
  bool found = false;
  // The incremental search changes the text, whose handlers may free the editor.
  TcxObjectLinkScope link(this);
  LockClick(true);
  ++FListTextCheckDeferCount;
  {
    TFinally done{[&] {
      if (!link.Alive()) return;
      --FListTextCheckDeferCount;
      LockClick(false);
      FKeyboardAction = false;
    }};
    const bool usesLookup = FLookupData && properties->UsesLookup();
    if (Key == 8 && usesLookup && properties->CanIncrementalSearch() && inner) {
      const String text = VarToStr(inner->GetEditValue());
      // The caret at the start with nothing selected leaves nothing to take
      // away: a search there would pull the completion's end back (a whole
      // chosen item in an edit list) and erase the text after the caret.
      const bool nothingBefore = inner->GetSelStart() == 0 && inner->GetSelLength() == 0;
      if (style == esEditList && !text.empty() && !FFindSelection && !nothingBefore) {
        const int caret = inner->GetSelStart();
        inner->SetSelStart(caret);
        inner->SetSelLength(static_cast<int>(text.size()) - caret);
        FFindSelection = true;
      }
      if (FFindSelection && !nothingBefore) {
        String prefix = text.substr(0, static_cast<std::size_t>(std::max(0, static_cast<int>(text.size()) -
                                                                                   inner->GetSelLength())));
        if (!prefix.empty()) {
          // A whole character goes, never half of a pair.
          prefix.pop_back();
          if (!prefix.empty() && IsHighSurrogate(prefix.back())) prefix.pop_back();
        }
        FLookupDataTextChangedLocked = true;
        found = FindAndSelect(prefix);
        if (!link.Alive()) return;
      }
      if (style == esFixedList) Key = 0;
    } else if (Key != 0 && !TextEditIsControlChar(Key) && usesLookup && inner &&
               (style == esEditList || style == esFixedList) && IsHighSurrogate(Key)) {
      // A list style takes only characters that continue an item: the first
      // half alone would match an item whose character only shares it, and
      // choose that item even when the whole character starts none.
      FPendingHighSurrogate = Key;
      Key = 0;
    } else if (Key != 0 && !TextEditIsControlChar(Key) && usesLookup && inner) {
      // The character typed: both halves of one of two code units.
      String typed(1, Key);
      if (pendingHigh) typed.insert(typed.begin(), pendingHigh);
      const String text = VarToStr(inner->GetEditValue());
      const int selStart = inner->GetSelStart();
      const int selLength = inner->GetSelLength();
      const bool atEnd = selStart == static_cast<int>(text.size()) && selLength == 0;
      const bool mayRun = style == esEditList || style == esFixedList || atEnd || FFindSelection || selLength > 0;
      if (properties->CanIncrementalSearch() && mayRun) {
        FLookupDataTextChangedLocked = true;
        String search;
        if (selLength > 0) {
          search = text.substr(0, static_cast<std::size_t>(selStart)) + typed;
        } else if (style != esFixedList) {
          search = text;
          search.insert(static_cast<std::size_t>(std::min<int>(selStart, static_cast<int>(text.size()))), typed);
        } else if (FFindSelection) {
          search = text + typed;
          found = FindAndSelect(search);
          if (!link.Alive()) return;
          if (!found) search = typed;
        } else {
          search = typed;
        }
        if (!found) found = FindAndSelect(search);
        if (!link.Alive()) return;
        // The search ran the change handlers, which may have freed the
        // repository item whose settings these were: they are asked for again.
        if (style == esFixedList && !ActiveProperties()->FixedListSelection() && !found) {
          String single = typed;
          found = FindAndSelect(single);
          if (!link.Alive()) return;
        }
      }
      if ((style == esEditList || style == esFixedList) && !found) {
        Key = 0;
        if (style == esEditList && !GetInnerEditText().empty()) SetFindSelection(true);
        if (style == esFixedList && ActiveProperties()->FixedListSelection() && findSelectionBefore)
          SetFindSelection(true);
      }
    }
  }
  if (FListTextCheckPending && FListTextCheckDeferCount == 0) {
    // The items changed while the key was searched: the text is checked once
    // against the list the handlers left. Its fallback text fires the change
    // handlers, which may free the editor; the completion it replaced is no
    // longer shown.
    FListTextCheckPending = false;
    const String searched = GetInnerEditText();
    SynchronizeDisplayWithViewStyle();
    if (link.Alive() && GetInnerEditText() != searched) ResetFindSelection();
    if (link.Alive()) RecalculateDisplayText();
    if (!link.Alive()) {
      Key = 0;
      return;
    }
  }
  if (FLookupData && !cxVariantsSameTypeAndValue(keyBefore, FLookupData->GetCurrentKey())) {
    // The click handler may free the editor: the character then goes nowhere.
    MarkModifiedAndClick();
    if (!link.Alive()) {
      Key = 0;
      return;
    }
  }
  if (found) Key = 0;
  if (Key != 0 && inner) inner->SetInternalUpdating(false);
}

bool TcxCustomTextEdit::FindAndSelect(String& AText) {
  IcxInnerTextEdit* inner = InnerTextEdit();
  const Char imeChar = inner ? inner->GetImeLastChar() : 0;
  String text = AText;
  if (imeChar) text += imeChar;
  String tail;
  const bool found = FLookupData && FLookupData->Locate(text, tail, false);
  if (found) {
    AText = text;
    if (imeChar && !AText.empty() && AText.back() == imeChar) {
      AText.pop_back();
      tail.insert(tail.begin(), imeChar);
    }
  }
  FFindSelection = found;
  TcxObjectLinkScope link(this);
  if (AText.empty()) {
    if (ActiveProperties()->GetEditingStyle() != esFixedList) ApplyDisplayValue(Variant(String()));
    if (!link.Alive()) return found;
    FFindSelection = false;
  }
  if (found) {
    // The completion fills the text up to the length limit only: what the
    // user typed and as much of the item as fits, never half of a pair.
    const int maxLength = ActiveProperties()->MaxLength();
    if (maxLength > 0) {
      const std::size_t limit = static_cast<std::size_t>(maxLength);
      if (AText.size() > limit) {
        AText.resize(limit);
        if (IsHighSurrogate(AText.back())) AText.pop_back();
      }
      if (AText.size() + tail.size() > limit) {
        tail.resize(limit - AText.size());
        if (!tail.empty() && IsHighSurrogate(tail.back())) tail.pop_back();
      }
    }
    DataBinding()->SetDisplayValue(Variant(AText + tail));
    if (!link.Alive()) return found;
    SetSelStart(static_cast<int>(AText.size()));
    SetSelLength(static_cast<int>(tail.size()));
  }
  RecalculateDisplayText();
  return found;
}

// The new value fires the change handlers (at once, or when a caller's lock
// on them goes), and the editing handler is asked first: any of them may
// free the editor, its lookup data with it.
void TcxCustomTextEdit::HandleLookupCurrentChanged(TObject*) {
  if (!FLookupData) return;
  Variant value;
  LookupKeyToEditValue(FLookupData->GetCurrentKey(), value);
  const bool changed = !cxVariantsSameTypeAndValue(value, EditValue());
  TcxObjectLinkScope link(this);
  if (changed && !DoEditing()) return;
  if (!link.Alive()) return;
  PushModifiedState();
  const bool locked = FLookupDataTextChangedLocked;
  FLookupDataTextChangedLocked = true;
  {
    TFinally restore{[&] {
      if (!link.Alive()) return;
      FLookupDataTextChangedLocked = locked;
      PopModifiedState();
    }};
    SetInternalEditValue(value);
  }
  if (!link.Alive()) return;
  if (changed) SetModifiedAfterEnter(true);
  SelectAll();
  ShortRefreshContainer(false);
}

void TcxCustomTextEdit::SetItemIndex(int Value) {
  // A stored index may come before the items it names (an editor's value is
  // stored before its settings): it is applied once loading ends.
  if (FLookupData && ComponentState().Contains(csLoading)) {
    FLoadedItemIndex = Value;
    return;
  }
  const int old = ItemIndex();
  TcxObjectLinkScope link(this);
  if (FLookupData) {
    LockClick(true);
    TFinally unlock{[&] {
      if (link.Alive()) LockClick(false);
    }};
    Variant key;
    ItemIndexToLookupKey(Value, key);
    FLookupData->SetCurrentKey(key);
    if (!link.Alive()) return;
    Variant value;
    LookupKeyToEditValue(FLookupData->GetCurrentKey(), value);
    if (!cxVariantsSameTypeAndValue(value, EditValue())) {
      const bool locked = FLookupDataTextChangedLocked;
      FLookupDataTextChangedLocked = true;
      TFinally restore{[&] {
        if (link.Alive()) FLookupDataTextChangedLocked = locked;
      }};
      SetEditValue(value);
    }
    if (!link.Alive()) return;
  }
  if (ItemIndex() != old) {
    SetEditModified(false);
    Click();
  }
}

void TcxCustomTextEdit::SetItemObject(TObject* Value) {
  SetItemIndex(ActiveProperties()->LookupItems()->IndexOfObject(Value));
}
