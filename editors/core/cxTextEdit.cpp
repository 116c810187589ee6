/*
 * Implements a single-line text editor that wraps an inner edit control and keeps three things in
 * step: the edit value, the inner text and the text painted when no inner edit is visible. Value
 * changes flow through UpdateTextFromEditValue to the inner edit, and typed or assigned text flows
 * back through UpdateEditValueFromText. Replacements of the selection pass one gate,
 * PrepareSelTextReplacement, before the text is touched. Because change handlers are user code
 * that may free the editor, methods hold a link scope and test it before going on. Spell checker
 * notices and module registration are handled here too.
 */
#include "editors/core/cxTextEdit.h"

#include "editors/core/cxEditConsts.h"
#include "editors/core/cxEditRepositoryItems.h"
#include "editors/core/cxEditSpellChecker.h"
#include "editors/core/cxTextEditViewData.h"
#include "editors/core/cxVariants.h"
#include "platform/core/SysUtils.h"
#include "platform/gui/Clipboard.h"

#include <algorithm>

namespace {

// Module-wide state: the two message ids stay 0 until the first cxTextEditInitialize, and
// InitCount counts nested initializations so that only the outermost pair registers and
// unregisters.
struct TTextEditSpellState {
  UINT RedrawMisspellings = 0;
  UINT AutoCorrect = 0;
  int InitCount = 0;
};

// The function-local static is built on first use, so the ids can be asked for at any time, even
// before the module is initialized.
TTextEditSpellState& TextEditSpellState() {
  static TTextEditSpellState state;
  return state;
}

// Committed, readable memory of this process for the whole range.
bool TextEditReadableMemory(const void* AAddress, std::size_t ASize) {
  // Walks the range one memory region at a time. VirtualQuery describes the region that holds p,
  // and p then jumps to that region's end, so a range that crosses into a page with other
  // protection is tested on both sides. A guard page counts as unreadable, since touching it would
  // raise an exception.
  if (!AAddress) return false;
  const auto* p = static_cast<const char*>(AAddress);
  const char* end = p + ASize;
  while (p < end) {
    MEMORY_BASIC_INFORMATION info{};
    if (VirtualQuery(p, &info, sizeof(info)) != sizeof(info) || info.State != MEM_COMMIT ||
        (info.Protect & (PAGE_NOACCESS | PAGE_GUARD)) || !(info.Protect & (PAGE_READONLY | PAGE_READWRITE |
                                                                          PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                                                                          PAGE_EXECUTE_READWRITE)))
      return false;
    p = static_cast<const char*>(info.BaseAddress) + info.RegionSize;
  }
  return true;
}

// The replacement word of an auto-correction record, when the record and
// its text lie in readable memory of this process (at most 256 characters).
bool TextEditAutoCorrectWord(const TcxSpellCheckerAutoCorrectWordInfo* AInfo, String& AWord) {
  // The record itself is tested before NewWord is read from it; the pointer found there is then
  // tested separately.
  if (!TextEditReadableMemory(AInfo, sizeof(*AInfo))) return false;
  const wchar_t* word = AInfo->NewWord;
  // The bound is inclusive so that a word of exactly 256 characters still has its terminator
  // looked at, at index 256. Each character is tested before it is read, because a short word may
  // end right before an unreadable page.
  for (std::size_t i = 0; i <= 256; ++i) {
    if (!TextEditReadableMemory(word + i, sizeof(wchar_t))) return false;
    if (word[i] == L'\0') {
      AWord.assign(word, i);
      return true;
    }
  }
  // No terminator among the first 257 characters: the text is refused rather than cut, and AWord
  // is left as it was.
  return false;
}

}  // namespace

// The text half of a registered spell checker (focus and keys reach its other half through the
// editor base).
static IcxSpellChecker2* TextEditSpellChecker() { return cxSpellCheckerHooks().Checker2; }
// Answers 0 before initialization. As 0 is also a message number, the code that compares incoming
// messages with these ids tests for 0 as well.
UINT cxRedrawMisspellingsMessage() { return TextEditSpellState().RedrawMisspellings; }
UINT cxSpellCheckerAutoCorrectMessage() { return TextEditSpellState().AutoCorrect; }

// ---------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------

void TcxCustomTextEdit::InitializeEdit() {
  // The base sets up the inner edit first, as the colour and the selection handler are given to it
  // here. Lookup data exists only when the active properties name a class for it, so FLookupData
  // may stay null for the editor's whole life and its users test it.
  inherited::InitializeEdit();
  FBeepOnEnter = true;
  FFindSelection = false;
  if (IcxInnerTextEdit* inner = InnerTextEdit()) {
    inner->GetControl()->SetColor(clWindow);
    inner->SetOnSelChange(TNotifyEvent::Bind<&TcxCustomTextEdit::HandleInnerSelChange>(this));
  }
  SetBounds(Left(), Top(), 121, 21);
  if (const TcxTextEditLookupDataClass lookupClass = ActiveProperties()->GetLookupDataClass()) {
    FLookupData = lookupClass.Create(this);
    FLookupData->SetOnSelectItem(TNotifyEvent::Bind<&TcxCustomTextEdit::HandleLookupCurrentChanged>(this));
  }
  // The flag records the registration so that BeforeDestruction and the destructor, which both
  // remove the listener, do it only once.
  cxFormatControllerInstance()->AddListener(this);
  FFormatListening = true;
}

void TcxCustomTextEdit::BeforeDestruction() {
  // Saves the inner text while the inner edit can still be asked. WndProc answers window-text
  // messages from FText once Properties() is null, which can happen later in the teardown.
  if (IcxInnerTextEdit* inner = InnerTextEdit()) FText = VarToStr(inner->GetEditValue());
  if (FFormatListening && cxFormatControllerExists()) cxFormatControllerInstance()->RemoveListener(this);
  FFormatListening = false;
  FreeAndNil(FLookupData);
  inherited::BeforeDestruction();
}

TcxCustomTextEdit::~TcxCustomTextEdit() {
  // Repeats the clean-up for an object whose BeforeDestruction did not get this far. After a
  // normal run the flag is false and the lookup pointer is null. The exists test avoids asking for
  // the controller after it has gone at shutdown.
  if (FFormatListening && cxFormatControllerExists()) cxFormatControllerInstance()->RemoveListener(this);
  TObject::Free(FLookupData);
}

TcxCustomEditPropertiesClass TcxCustomTextEdit::GetPropertiesClass() const {
  return TcxCustomEditPropertiesClass::Of<TcxCustomTextEditProperties>();
}

TcxInnerEditClass TcxCustomTextEdit::GetInnerEditClass() const {
  return TcxInnerEditClass::Of<TcxCustomInnerTextEdit>();
}

TcxCustomEditPropertiesClass TcxTextEdit::GetPropertiesClass() const {
  return TcxCustomEditPropertiesClass::Of<TcxTextEditProperties>();
}

// ---------------------------------------------------------------------------
// Introduced operations
// ---------------------------------------------------------------------------

bool TcxCustomTextEdit::CanSpellCheck() {
  // Text under any echo mode other than the normal one is kept from the spell checker, and so is
  // text the user could not correct.
  return ActiveProperties()->EchoMode() == eemNormal && CanModifyValue();
}

void TcxCustomTextEdit::HandleFormatChanged() {
  // The properties' change notice runs user code, which may free the editor.
  TObjectWatch self(this);
  ActiveProperties()->Changed();
  if (!self) return;
  // Text the user has typed and not posted is theirs: a change of the
  // regional settings, perhaps made in another program meanwhile, does not
  // wipe it. It is read under the new settings when posted.
  if (Focused() && ModifiedAfterEnter()) return;
  UpdateTextFromEditValue();
}

void TcxCustomTextEdit::RedrawMisspellings() {
  if (TextEditSpellChecker() && InnerEdit()) TextEditSpellChecker()->DrawMisspellings(InnerEdit()->GetControl());
}

void TcxCustomTextEdit::NotifyTextScrolled() {
  // The index is stored before the checker is told, so UpdateSpellCheckerScroll compares against
  // what was last reported and does not report the same scroll again.
  if (IcxInnerTextEdit* inner = InnerTextEdit()) FLastFirstVisibleCharIndex = inner->GetFirstVisibleCharIndex();
  if (TextEditSpellChecker() && InnerEdit()) TextEditSpellChecker()->LayoutChanged(InnerEdit()->GetControl());
}

void TcxCustomTextEdit::NotifySelectionMoved() {
  if (TextEditSpellChecker() && InnerEdit()) TextEditSpellChecker()->SelectionChanged(InnerEdit()->GetControl());
}

void TcxCustomTextEdit::NotifyTextChanged() {
  if (TextEditSpellChecker() && InnerEdit()) TextEditSpellChecker()->TextChanged(InnerEdit()->GetControl());
}

// Finds out by comparison whether the last key or mouse action scrolled the text or moved the
// selection. A scroll is looked for first and ends the call without storing the selection, so if
// both changed at once the scroll is reported now and the selection on the next call.
void TcxCustomTextEdit::UpdateSpellCheckerScroll() {
  IcxInnerTextEdit* inner = InnerTextEdit();
  if (!TextEditSpellChecker() || !inner || !inner->GetControl()->HandleAllocated()) return;
  if (inner->GetFirstVisibleCharIndex() != FLastFirstVisibleCharIndex) {
    NotifyTextScrolled();
  } else if (inner->GetSelStart() != FLastSelPosition || inner->GetSelLength() != FLastSelLength) {
    FLastSelPosition = inner->GetSelStart();
    FLastSelLength = inner->GetSelLength();
    NotifySelectionMoved();
  }
}

// Translates messages of the inner edit into spell checker notices. It only observes: the message
// is not consumed, and InnerControlFallbackHandler passes it on to the inherited handler
// afterwards.
void TcxCustomTextEdit::DispatchSpellCheckerMessage(TMessage& Message) {
  IcxSpellChecker2* checker = TextEditSpellChecker();
  if (!checker || !InnerEdit()) return;
  TWinControl* inner = InnerEdit()->GetControl();
  switch (Message.Msg) {
    case WM_SIZE:
    case WM_SETFONT:
      NotifyTextScrolled();
      break;
    case WM_PAINT:
    case WM_CTLCOLOREDIT:
    case CN_CTLCOLOREDIT:
      // Posted rather than drawn at once, so the marks are drawn after the inner edit has finished
      // the current painting, which would otherwise cover them.
      if (inner->HandleAllocated()) PostMessageW(inner->Handle(), cxRedrawMisspellingsMessage(), 0, 0);
      break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      checker->FocusChanged(inner, Message.Msg == WM_SETFOCUS);
      break;
    case EM_UNDO:
    case WM_UNDO:
      checker->Undo(inner);
      break;
    case WM_KEYUP:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      UpdateSpellCheckerScroll();
      break;
    default:
      // The id is registered at run time and so cannot be a case label. The test for 0 keeps an
      // unregistered id from matching message 0.
      if (Message.Msg == cxRedrawMisspellingsMessage() && Message.Msg != 0) RedrawMisspellings();
  }
}

void TcxCustomTextEdit::UpdateInnerEditAppearance() {
  IcxInnerTextEdit* inner = InnerTextEdit();
  if (!inner || FIsCreating) return;
  // The bounds stay locked while colour and font change, so a font change cannot resize the inner
  // edit; the lock is released on every way out.
  inner->LockBounds(true);
  TFinally unlock{[&] { inner->LockBounds(false); }};
  TWinControl* control = inner->GetControl();
  control->SetColor(EditViewInfo()->BackgroundColor());
  // The text colour is put on a temporary copy, which leaves the styled font untouched and hands
  // the control its font and colour in one assignment.
  TObjectPtr<TFont> font(Make<TFont>());
  font->Assign(StyledFont());
  font->SetColor(EditViewInfo()->TextColor);
  control->Font()->Assign(font.get());
}

// Works out the whole text and the caret position that result from putting AText in place of the
// selection, without changing the inner text. False means the replacement must not happen, and the
// outputs are then not to be used. With FKeyboardAction set it also applies the length limit and
// asks DoEditing; without it, a text set by code may exceed MaxLength.
bool TcxCustomTextEdit::PrepareSelTextReplacement(const String& AText, String& ANewText, int& ANewSelStart) {
  TcxCustomTextEditProperties* properties = ActiveProperties();
  const TcxEditEditingStyle style = properties->GetEditingStyle();
  if (FKeyboardAction && style == esNoEdit) return false;
  IcxInnerTextEdit* inner = InnerTextEdit();
  if (!inner) return false;
  // For these styles the text is replaced as a whole, so everything is selected before the
  // selection is read.
  if (style == esFixedList || style == esNoEdit) inner->SelectAll();
  const String text = VarToStr(inner->GetEditValue());
  // The selection is forced into the text that was just read, since substr throws on a start past
  // the end.
  const int selStart = std::clamp(inner->GetSelStart(), 0, static_cast<int>(text.size()));
  const int selLength = std::clamp(inner->GetSelLength(), 0, static_cast<int>(text.size()) - selStart);
  const int maxLength = properties->MaxLength();
  if (FKeyboardAction && style == esEdit && maxLength > 0) {
    // The text before the selection is already longer than allowed.
    if (selStart > maxLength) return false;
    // What the user has after the selection stays: the limit cuts what goes
    // in, never a character in half. (Cutting the joined text instead would
    // drop the end of the user's text, past the edit's undo.)
    const String tail = text.substr(selStart + selLength);
    // Example: MaxLength 10, text "abcdefgh", "de" selected, "12345678" inserted. The tail is
    // "fgh", so room is 10 - 3 - 3 = 4, the insertion becomes "1234" and the result "abc1234fgh"
    // with the caret at 7. When the existing text is already over the limit, room is negative and
    // is clamped to 0, so nothing goes in.
    const long long room = static_cast<long long>(maxLength) - selStart - static_cast<long long>(tail.size());
    String inserted = AText.substr(0, static_cast<std::size_t>(std::clamp<long long>(room, 0, AText.size())));
    // A cut right after a high surrogate would leave half a character, so that half is dropped too
    // and the result may be one unit shorter than the limit.
    if (inserted.size() < AText.size() && !inserted.empty() && IsHighSurrogate(inserted.back())) inserted.pop_back();
    ANewText = text.substr(0, selStart) + inserted + tail;
    ANewSelStart = selStart + static_cast<int>(inserted.size());
  } else {
    // In a fixed list AText is the complete new text; in the other styles it is spliced in at the
    // selection.
    ANewText = style == esFixedList ? AText : text.substr(0, selStart) + AText + text.substr(selStart + selLength);
    ANewSelStart = selStart + static_cast<int>(AText.size());
  }
  // Validation takes the value by reference and may rewrite it, so the text is read back
  // afterwards. DoEditing comes last, so editing is not started for a text that would be refused
  // anyway.
  Variant value(ANewText);
  if (!properties->IsDisplayValueValid(value, true)) return false;
  ANewText = VarToStr(value);
  return !FKeyboardAction || DoEditing();
}

void TcxCustomTextEdit::CheckValueRangeIfNeeded() {
  TcxCustomTextEditProperties* properties = ActiveProperties();
  if (DataBinding()->CanCheckEditorValue() && properties->SupportsValueBounds() && !IsInnerEditMissing() &&
      properties->HasValueBounds())
    EnforceValueRange();
}

// Raises the event on the editor's own properties and then, with a repository item, on the active
// ones as well. False tells the caller to stop without touching the editor.
bool TcxCustomTextEdit::CallOnNewLookupDisplayText(const String& AText) {
  if (Properties()->OnNewLookupDisplayText &&
      !CallUserCode({this}, [&] { Properties()->OnNewLookupDisplayText(Properties(), AText); }))
    return false;
  if (RepositoryItem() && ActiveProperties()->OnNewLookupDisplayText)
    return CallUserCode({this}, [&] { ActiveProperties()->OnNewLookupDisplayText(ActiveProperties(), AText); });
  return true;
}

// Measures on an off-screen bitmap, so no window handle of the editor is needed. The inner edit's
// font is preferred because it is the one the text is shown in.
int TcxCustomTextEdit::GetTextLineHeight() {
  TObjectPtr<TBitmap> bitmap(Make<TBitmap>());
  TCanvas* canvas = bitmap->Canvas();
  canvas->Font()->Assign(InnerEdit() ? InnerEdit()->GetControl()->Font() : Font());
  return canvas->TextHeight(L"Wg");
}

int TcxCustomTextEdit::ItemIndex() {
  // While the form loads the items may not be there yet, so the stored index is answered until
  // Loaded applies it.
  if (FLoadedItemIndex && ComponentState().Contains(csLoading)) return *FLoadedItemIndex;
  return FLookupData ? LookupKeyToItemIndex(FLookupData->GetCurrentKey()) : -1;
}

TObject* TcxCustomTextEdit::ItemObject() {
  const int index = ItemIndex();
  // The key may be -1 or point past a list that has since become shorter; both give no object.
  if (index < 0 || index >= ActiveProperties()->LookupItems()->Count()) return nullptr;
  return ActiveProperties()->LookupItems()->GetObject(index);
}

void TcxCustomTextEdit::ReadWindowText(String& AText) {
  AText = InnerTextEdit() ? VarToStr(InnerTextEdit()->GetEditValue()) : String();
}

void TcxCustomTextEdit::LookupKeyToEditValue(const Variant& AKey, Variant& AEditValue) {
  PrepareEditValue(Variant(FLookupData ? FLookupData->GetDisplayText(AKey) : String()), AEditValue, false);
}

int TcxCustomTextEdit::LookupKeyToItemIndex(const Variant& AKey) {
  // In this class the lookup key is the item index itself. Null and empty keys mean that no item
  // is current.
  if (VarIsNull(AKey) || VarIsEmpty(AKey)) return -1;
  return VarAsType(AKey, varInteger).AsInteger();
}

bool TcxCustomTextEdit::IsOutsideDataStorage() {
  return !IsInplace() && !DataBinding()->IDefaultValuesProvider()->IsDataStorage();
}

void TcxCustomTextEdit::ResetFindSelection() {
  if (ActiveProperties()->UsesLookup()) SetFindSelection(false);
}

void TcxCustomTextEdit::SetEditingText(const String& Value) {
  // DoEditing may refuse the edit, and then neither the text nor the modified state changes.
  // SetText fires handlers, hence the test before the flag is set.
  TcxObjectLinkScope link(this);
  if (!DoEditing()) return;
  SetText(Value);
  if (link.Alive()) SetModifiedAfterEnter(true);
}

// Here the edit value is simply the display text. The value goes through this method wherever text
// becomes an edit value, so an override changes all those conversions together.
void TcxCustomTextEdit::PrepareEditValue(const Variant& ADisplayValue, Variant& AEditValue, bool) {
  AEditValue = ADisplayValue;
}

// ---------------------------------------------------------------------------
// Edit value, display value and inner text
// ---------------------------------------------------------------------------

String TcxCustomTextEdit::GetInnerEditText() {
  return InnerTextEdit() ? VarToStr(InnerTextEdit()->GetEditValue()) : String();
}

void TcxCustomTextEdit::SetInnerEditValue(const Variant& AValue) {
  if (IcxInnerTextEdit* inner = InnerTextEdit()) inner->SetEditValue(AValue);
}

// Pushes the edit value out to the display text. A value the properties reject is shown through
// GetInvalidValueDisplayValue instead of the normal conversion.
void TcxCustomTextEdit::UpdateTextFromEditValue() {
  TcxCustomTextEditProperties* properties = ActiveProperties();
  Variant displayValue;
  if (properties->UsesDisplayValue()) {
    // Validation gets a copy because it takes its argument by reference; the conversions below
    // read EditValue() again and so use the unaltered value.
    Variant value = EditValue();
    const bool focused = InternalFocused();
    if (properties->IsEditValueValid(value, focused))
      ConvertToDisplayValue(EditValue(), displayValue, focused);
    else
      properties->GetInvalidValueDisplayValue(EditValue(), displayValue, focused);
  } else {
    ConvertToDisplayValue(EditValue(), displayValue, InternalFocused());
  }
  TcxObjectLinkScope link(this);
  // The modified state is saved around the change because a refresh from the value is no edit by
  // the user. FIsDisplayValueSynchronizing tells HandleContentChange, which runs inside
  // SetDisplayValue, where the new text comes from.
  PushModifiedState();
  FIsDisplayValueSynchronizing = true;
  {
    TFinally done{[&] {
      if (!link.Alive()) return;
      FIsDisplayValueSynchronizing = false;
      PopModifiedState();
    }};
    DataBinding()->SetDisplayValue(displayValue);
  }
  if (!link.Alive()) return;
  // The refreshed look asks the application's measure hook, which may free the editor.
  ResetFindSelection();
  if (link.Alive()) RecalculateDisplayText();
}

// Pulls the inner text back into the edit value. It writes FEditValue directly, so it neither sets
// the display text again nor loops with UpdateTextFromEditValue. The old value must be read before
// that assignment, or the comparison below would find no change.
void TcxCustomTextEdit::UpdateEditValueFromText() {
  const bool compare = ActiveProperties()->CanCompareEditValue();
  const Variant oldValue = compare ? EditValue() : Variant();
  Variant newValue;
  PrepareEditValue(Variant(GetInnerEditText()), newValue, InternalFocused());
  FEditValue = newValue;
  if (FKeyboardAction)
    SetModifiedAfterEnter(true);
  else
    SetEditModified(false);
  if (compare && !cxVariantsSameTypeAndValue(oldValue, newValue)) {
    TcxObjectLinkScope link(this);
    NotifyEditValueChanged();
    // Properties that track edit value changes are left out here, so this call adds the general
    // change notice only for those that do not.
    if (link.Alive() && !ActiveProperties()->TracksEditValueChanges()) NotifyChange();
  }
}

// The new text fires the change handlers, which may free the editor: a
// caller that goes on afterwards watches it.
void TcxCustomTextEdit::ApplyDisplayValue(const Variant& AValue) {
  TcxObjectLinkScope link(this);
  DataBinding()->SetDisplayValue(AValue);
  // For a keyboard action only the display text changes here; the edit value is left for later.
  // For a change by code the edit value follows at once and the editor ends up unmodified.
  if (!link.Alive() || FKeyboardAction) return;
  ResetFindSelection();
  if (!link.Alive()) return;
  UpdateEditValueFromText();
  if (link.Alive()) SetEditModified(false);
}

// Validates before asking DoEditing, so a rejected text does not start an edit. True means the
// text was handed over; the handlers may still have freed the editor, so callers check their own
// link as ClearSelection does.
bool TcxCustomTextEdit::TrySetDisplayText(const String& AText) {
  Variant value(AText);
  if (!ActiveProperties()->IsDisplayValueValid(value, InternalFocused())) return false;
  if (FKeyboardAction && !DoEditing()) return false;
  ApplyDisplayValue(value);
  return true;
}

void TcxCustomTextEdit::ApplyDisplayValuePreservingState(const Variant& AValue) {
  // The handler of a text the items lack may free the editor.
  if (ActiveProperties()->GetEditingStyle() == esEdit && FLookupData && !FLookupData->Find(VarToStr(AValue)) &&
      !CallOnNewLookupDisplayText(VarToStr(AValue)))
    return;
  inherited::ApplyDisplayValuePreservingState(AValue);
}

void TcxCustomTextEdit::CheckDisplayValue(Variant& ADisplayValue, String& AErrorText, bool& AError) {
  TcxCustomTextEditProperties* properties = ActiveProperties();
  // While a search has matched an item, the item's full display text is checked instead of the
  // value passed in.
  if (properties->UsesDisplayValue() && properties->GetEditingStyle() == esEdit && FLookupData && FFindSelection)
    ADisplayValue = Variant(FLookupData->GetDisplayText(FLookupData->GetCurrentKey()));
  inherited::CheckDisplayValue(ADisplayValue, AErrorText, AError);
}

// The change handlers fire when the lock goes and may free the editor.
void TcxCustomTextEdit::HandleContentChange() {
  TcxObjectLinkScope link(this);
  {
    // Events are held back until the inherited handling is complete, so user code runs at the
    // unlock and sees a finished state.
    LockChangeEvents(true);
    TFinally unlock{[&] {
      if (link.Alive()) LockChangeEvents(false);
    }};
    if (FIsDisplayValueSynchronizing) {
      PushModifiedState();
      TFinally pop{[&] {
        if (link.Alive()) PopModifiedState();
      }};
      inherited::HandleContentChange();
    } else {
      inherited::HandleContentChange();
    }
  }
  if (!link.Alive()) return;
  // When the inner edit is not what the user sees, the painted text has to be rebuilt from the new
  // content.
  if (!EditViewInfo() || !static_cast<TcxCustomTextEditViewInfo*>(EditViewInfo())->IsEditClass) {
    RecalculateDisplayText();
    if (!link.Alive()) return;
  }
  TcxCustomTextEditProperties* properties = ActiveProperties();
  IcxInnerTextEdit* inner = InnerTextEdit();
  if (!inner || !Focused() || !properties->SupportsValueBounds() ||
      !properties->UsesThousandSeparator(FIsDisplayValueSynchronizing))
    return;
  // Regroups the digits while the user types. Text that is already grouped leaves at the
  // comparison below, which also ends the nested change notice raised by setting the regrouped
  // text.
  const String text = VarToStr(inner->GetEditValue());
  String grouped = text;
  cxInsertThousandSeparators(grouped);
  if (grouped == text || !cxTextIsNumeric(grouped)) return;
  const Char separator = FormatSettings().ThousandSeparator;
  // The caret is remembered as a number of characters other than separators, since separators may
  // appear or vanish before it. If "1,2345" becomes "12,345" with the caret after "1,2", two
  // characters are counted, and the loop below stops at position 2, after "12". Signs and decimal
  // separators count as well.
  const int caret = inner->GetSelStart();
  int digitsBefore = 0;
  for (int i = 0; i < caret && i < static_cast<int>(text.size()); ++i)
    if (text[i] != separator) ++digitsBefore;
  // The regrouped text fires the change handlers again, which may free the editor.
  SetInnerEditValue(Variant(grouped));
  if (!link.Alive() || digitsBefore == 0) return;
  int position = 0, seen = 0;
  while (position < static_cast<int>(grouped.size()) && seen < digitsBefore) {
    if (grouped[position] != separator) ++seen;
    ++position;
  }
  inner->SetSelStart(position);
}

// Rebuilds what the editor paints by itself from the inner text. The view info is updated even
// without a window handle; hot state, selection and repainting need the handle and are skipped
// without it.
void TcxCustomTextEdit::RecalculateDisplayText() {
  auto* viewInfo = static_cast<TcxCustomTextEditViewInfo*>(EditViewInfo());
  if (!viewInfo) return;
  {
    TObjectPtr<TcxCustomEditViewData> viewData(CreateEditViewData());
    if (auto* textViewData = dynamic_cast<TcxCustomTextEditViewData*>(viewData.get()))
      textViewData->DisplayValueToDrawValue(Variant(GetInnerEditText()), viewInfo);
  }
  // Drops the cached text layout, so the next painting computes it from the new text.
  viewInfo->TextOutData.Initialized = false;
  if (!HandleAllocated()) return;
  // The new look asks the application's measure hook, which may free the editor.
  TcxObjectLinkScope link(this);
  RefreshHotStateAtCursor();
  if (!link.Alive()) return;
  const TcxEditEditingStyle style = ActiveProperties()->GetEditingStyle();
  if (style == esFixedList || style == esNoEdit) {
    if (style == esNoEdit || !FFindSelection || !ActiveProperties()->FixedListSelection()) {
      viewInfo->SelLength = 0;
    } else if (viewInfo->DrawSelectionBar) {
      viewInfo->SelStart = 0;
      // The inner selection is the completed tail, and the bar covers the part before it: for a
      // text of 6 characters with 4 selected, the bar spans the first 2.
      viewInfo->SelLength = static_cast<int>(viewInfo->Text.size()) - SelLength();
      viewInfo->SelTextColor = clHighlight;
      viewInfo->SelBackgroundColor = clHighlightText;
    } else {
      viewInfo->SelStart = SelStart();
      viewInfo->SelLength = SelLength();
      viewInfo->SelTextColor = clHighlightText;
      viewInfo->SelBackgroundColor = clHighlight;
    }
  }
  const RECT r{0, 0, Width(), Height()};
  ::InvalidateRect(Handle(), &r, FALSE);
}

// Brings text and value in line after a settings change. Free-text and no-edit styles only refresh
// a display the user has not modified. List styles must also make sure that the text is one the
// properties accept.
void TcxCustomTextEdit::SynchronizeDisplayWithViewStyle() {
  IcxInnerTextEdit* inner = InnerTextEdit();
  if (!inner) return;
  TcxCustomTextEditProperties* properties = ActiveProperties();
  const TcxEditEditingStyle style = properties->GetEditingStyle();
  if (style == esEdit || style == esNoEdit) {
    if (!ModifiedAfterEnter()) DataBinding()->UpdateDisplayValue();
    return;
  }
  // While checks are deferred the request is only noted, as checking against a list still being
  // changed could replace a text that will be valid in the end.
  if (FListTextCheckDeferCount > 0) {
    FListTextCheckPending = true;
    return;
  }
  // Here the inner text counts, not the edit value: it was typed and not yet validated, or the
  // editor has no data storage behind it. Only a text that fails validation is replaced by the
  // fallback, and an editor the user has not modified then takes its value from the result.
  if ((ModifiedAfterEnter() && !IsEditValidated()) || IsOutsideDataStorage()) {
    Variant text(GetInnerEditText());
    if (!properties->IsDisplayValueValid(text, true)) {
      Variant fallback;
      properties->GetFallbackDisplayValue(fallback);
      // The fallback text fires the change handlers, which may free the editor.
      TcxObjectLinkScope link(this);
      PushModifiedState();
      {
        TFinally pop{[&] {
          if (link.Alive()) PopModifiedState();
        }};
        SetInnerEditValue(fallback);
      }
      if (link.Alive() && !ModifiedAfterEnter()) UpdateEditValueFromText();
    }
  } else {
    UpdateTextFromEditValue();
  }
}

void TcxCustomTextEdit::SetImeMode(TImeMode Value) {
  // The field mirrors the setting. HandlePropertiesChanged copies it back from the active
  // properties, so those decide in the end.
  FImeMode = Value;
  Properties()->SetImeMode(Value);
}

void TcxCustomTextEdit::SetImeName(const TImeName& Value) {
  FImeName = Value;
  Properties()->SetImeName(Value);
}

// The order matters: lookup data first, then the settings of the inner edit, then the value range
// and the text, which depend on both, and last the painted look. Each step that can run user code
// is followed by a link test.
void TcxCustomTextEdit::HandlePropertiesChanged(TObject* Sender) {
  if (FLookupData) {
    FLookupData->PropertiesChanged();
    if (!FLookupDataTextChangedLocked) FLookupData->TextChanged();
  }
  IcxInnerTextEdit* inner = InnerTextEdit();
  // The new look asks the application's measure hook, which may free the editor.
  TcxObjectLinkScope link(this);
  if (inner && !IsEditClass()) RecalculateDisplayText();
  if (!inner || !link.Alive()) return;
  TcxCustomTextEditProperties* properties = ActiveProperties();
  FImeMode = properties->ImeMode();
  FImeName = properties->ImeName();
  inner->SetAlignment(properties->Alignment()->Horz());
  inner->SetUseLeftAlignmentOnEditing(properties->UseLeftAlignmentOnEditing());
  // Automatic selection by the inner edit is off for an in-place editor; Activate selects the text
  // there instead.
  inner->SetAutoSelect(properties->AutoSelect() && !IsInplace());
  inner->SetCharCase(properties->CharCase());
  inner->SetEchoMode(properties->EchoMode());
  inner->SetHideSelection(properties->HideSelection());
  inner->SetImeMode(properties->ImeMode());
  inner->SetImeName(properties->ImeName());
  inner->SetMaxLength(properties->MaxLength());
  inner->SetOEMConvert(properties->OEMConvert());
  inner->SetPasswordChar(properties->PasswordChar());
  // The text brought in line with the new settings fires the change
  // handlers, which may free the editor.
  CheckValueRangeIfNeeded();
  if (!link.Alive()) return;
  // During posting the value is on its way out, so the text is not rewritten underneath it.
  if (!IsPosting()) SynchronizeDisplayWithViewStyle();
  if (!link.Alive()) return;
  RecalculateDisplayText();
  if (!link.Alive()) return;
  inherited::HandlePropertiesChanged(Sender);
  if (link.Alive()) inner->GetControl()->Invalidate();
}

// ---------------------------------------------------------------------------
// Selection and clipboard
// ---------------------------------------------------------------------------

// The inner edit whose selection the editor reports: none for the no-edit
// style, nor for a fixed list that shows no completion.
IcxInnerTextEdit* TcxCustomTextEdit::InnerEditShowingSelection() {
  const TcxEditEditingStyle style = ActiveProperties()->GetEditingStyle();
  if (style == esNoEdit || (style == esFixedList && !FFindSelection)) return nullptr;
  return InnerTextEdit();
}

int TcxCustomTextEdit::SelStart() {
  IcxInnerTextEdit* inner = InnerEditShowingSelection();
  return inner ? inner->GetSelStart() : 0;
}

void TcxCustomTextEdit::SetSelStart(int Value) {
  // Less strict than the getter: a fixed list without a visible completion reports 0, yet a
  // position set here still reaches the inner edit.
  if (ActiveProperties()->GetEditingStyle() == esNoEdit || !InnerTextEdit()) return;
  InnerTextEdit()->SetSelStart(Value);
}

int TcxCustomTextEdit::SelLength() {
  IcxInnerTextEdit* inner = InnerEditShowingSelection();
  return inner ? inner->GetSelLength() : 0;
}

void TcxCustomTextEdit::SetSelLength(int Value) {
  if (ActiveProperties()->GetEditingStyle() == esNoEdit || !InnerTextEdit()) return;
  InnerTextEdit()->SetSelLength(Value);
}

String TcxCustomTextEdit::SelText() {
  IcxInnerTextEdit* inner = InnerEditShowingSelection();
  return inner ? inner->GetSelText() : String();
}

void TcxCustomTextEdit::SetSelection(int ASelStart, int ASelLength) {
  SetSelStart(ASelStart);
  SetSelLength(ASelLength);
}

void TcxCustomTextEdit::SetFindSelection(bool Value) {
  // Without a window handle or with refreshing disabled the flag keeps its old value, so callers
  // cannot assume that the call took effect.
  if (!HandleAllocated() || FFindSelection == Value || FDisableRefresh) return;
  FFindSelection = Value;
  TcxObjectLinkScope link(this);
  RefreshHotStateAtCursor();
  if (link.Alive()) RecalculateDisplayText();
}

String TcxCustomTextEdit::TextHint() { return InnerTextEdit() ? InnerTextEdit()->GetTextHint() : String(); }

void TcxCustomTextEdit::SetTextHint(const String& Value) {
  if (InnerTextEdit()) InnerTextEdit()->SetTextHint(Value);
}

// Finds the character index at the caret by a binary search over the x positions of the
// characters, which relies on them growing with the index, as in a single left-to-right line. With
// positions 0, 8, 16, 24 and the caret at 24 it tries index 1, then 2, then returns 3. An empty
// text gives 0.
int TcxCustomTextEdit::CursorPos() {
  auto* inner = InnerEdit() ? dynamic_cast<TcxCustomInnerTextEdit*>(InnerEdit()->GetControl()) : nullptr;
  if (!inner || !inner->HandleAllocated()) return 0;
  POINT caret{};
  GetCaretPos(&caret);
  const int length = inner->GetTextLen();
  auto xOf = [&](int AIndex) {
    // The low word is read as a signed 16-bit number because characters scrolled out to the left
    // have negative positions: 0xFFF6 is -10, not 65526.
    const LRESULT position = SendMessageW(inner->Handle(), EM_POSFROMCHAR, static_cast<WPARAM>(AIndex), 0);
    return static_cast<int>(static_cast<short>(LOWORD(position)));
  };
  int low = 0, high = length - 1, after = 0;
  while (low <= high) {
    const int middle = (low + high) / 2;
    const int x = xOf(middle);
    if (x == caret.x) return middle;
    if (x < caret.x) {
      after = middle + 1;
      low = middle + 1;
    } else {
      high = middle - 1;
    }
  }
  // No character starts exactly at the caret, so the answer is the index after the last one to its
  // left. With the caret behind the whole text that is the text length.
  return after;
}

void TcxCustomTextEdit::SelectAll() {
  if (IcxInnerTextEdit* inner = InnerTextEdit()) inner->SelectAll();
}

// A password is never copied nor cut (the cut would only lose it).
void TcxCustomTextEdit::CopyToClipboard() {
  IcxInnerTextEdit* inner = InnerTextEdit();
  if (!inner || ActiveProperties()->EchoMode() == eemPassword) return;
  const TcxEditEditingStyle style = ActiveProperties()->GetEditingStyle();
  // These styles let the user select no part of the text, so the copy takes all of it.
  if (style == esFixedList || style == esNoEdit) inner->SelectAll();
  if (inner->GetSelLength() > 0) inner->CopyToClipboard();
}

// The cut, the paste, a cleared selection and a replaced one change the text,
// whose change handlers may free the editor: nothing of it is touched after
// one that did, a restored flag included.
void TcxCustomTextEdit::CutToClipboard() {
  IcxInnerTextEdit* inner = InnerTextEdit();
  // SelLength() is the reported selection, so a fixed list showing no completion has nothing to
  // cut.
  if (!inner || SelLength() == 0 || ActiveProperties()->EchoMode() == eemPassword) return;
  TcxObjectLinkScope link(this);
  if (Focused()) {
    const bool keyboardAction = FKeyboardAction;
    FKeyboardAction = true;
    TFinally restore{[&] {
      if (link.Alive()) FKeyboardAction = keyboardAction;
    }};
    String newText;
    int newSelStart;
    // The preparation serves only as a permission check here and its outputs are ignored. WM_CUT
    // leaves the work to the system edit, which keeps it undoable.
    if (PrepareSelTextReplacement(String(), newText, newSelStart)) inner->CallDefWndProc(WM_CUT, 0, 0);
  } else {
    inner->CopyToClipboard();
    if (link.Alive()) SetSelText(String());
  }
}

void TcxCustomTextEdit::PasteFromClipboard() {
  IcxInnerTextEdit* inner = InnerTextEdit();
  if (!inner || !Clipboard()->HasFormat(CF_UNICODETEXT)) return;
  // The text is cut at its first line break below; find_first_of answers the largest possible
  // number when there is none, and min then keeps the full length. "ab\r\ncd" is cut to 2
  // characters.
  String text = Clipboard()->AsText();
  // A single line takes the first line of a text of several, as the system
  // edit's own paste does: the line breaks would go into a text that cannot
  // show them, and the roads that replace the selection themselves (a length
  // limit, the editor not focused) would paste more than the one that leaves
  // it to the edit.
  if (!ActiveProperties()->IsMultiLine()) text.resize(std::min(text.size(), text.find_first_of(L"\r\n")));
  TcxObjectLinkScope link(this);
  if (Focused()) {
    const bool keyboardAction = FKeyboardAction;
    FKeyboardAction = true;
    TFinally restore{[&] {
      if (link.Alive()) FKeyboardAction = keyboardAction;
    }};
    String newText;
    int newSelStart;
    if (!PrepareSelTextReplacement(text, newText, newSelStart)) return;
    if (ActiveProperties()->MaxLength() > 0 && ActiveProperties()->GetEditingStyle() == esEdit) {
      // The limit may cut the pasted text: what fits goes in as one undoable
      // replacement, whole characters only.
      const String current = GetInnerEditText();
      // Recovers the inserted part from the prepared text by taking off the unchanged head and
      // tail. With "abcdefgh", "de" selected and "abc1234fgh" prepared, tailLength is 3 and the
      // insertion is 10 - 3 - 3 = 4 characters, "1234".
      const std::size_t selStart = std::min<std::size_t>(inner->GetSelStart(), current.size());
      const std::size_t selEnd = std::min<std::size_t>(selStart + inner->GetSelLength(), current.size());
      const std::size_t tailLength = current.size() - selEnd;
      // Validation may have rewritten the text. Unless the old tail is still at its end the
      // insertion cannot be isolated, and the whole text is set instead.
      if (newText.size() >= selStart + tailLength &&
          newText.compare(newText.size() - tailLength, tailLength, current, selEnd, tailLength) == 0) {
        const String inserted = newText.substr(selStart, newText.size() - selStart - tailLength);
        // Nothing fits and nothing is replaced: the paste changes nothing.
        if (inserted.empty() && selEnd == selStart) return;
        inner->CallDefWndProc(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(inserted.c_str()));
      } else {
        ApplyDisplayValue(Variant(newText));
        if (link.Alive()) SetSelStart(newSelStart);
      }
      return;
    }
    // Without a limit the system edit pastes from the clipboard itself; the text read above only
    // served the check.
    inner->CallDefWndProc(WM_PASTE, 0, 0);
  } else {
    SetSelText(text);
  }
}

void TcxCustomTextEdit::ClearSelection() {
  IcxInnerTextEdit* inner = InnerTextEdit();
  if (!inner || SelLength() == 0) return;
  TcxObjectLinkScope link(this);
  const bool keyboardAction = FKeyboardAction;
  // A change by the spell checker goes through the same checks as typing, although the focus may
  // be elsewhere.
  FKeyboardAction = Focused() || FIsChangeBySpellChecker;
  TFinally restore{[&] {
    if (link.Alive()) FKeyboardAction = keyboardAction;
  }};
  // The start is read before the text changes, because setting the text may move the caret, and it
  // is put back afterwards.
  const int selStart = SelStart();
  String text = GetInnerEditText();
  text.erase(static_cast<std::size_t>(selStart), static_cast<std::size_t>(SelLength()));
  if (TrySetDisplayText(text) && link.Alive()) SetSelStart(selStart);
}

void TcxCustomTextEdit::SetSelText(const String& Value) {
  TcxObjectLinkScope link(this);
  const bool keyboardAction = FKeyboardAction;
  FKeyboardAction = Focused() || FIsChangeBySpellChecker;
  TFinally restore{[&] {
    if (link.Alive()) FKeyboardAction = keyboardAction;
  }};
  String newText;
  int newSelStart;
  // The preparation has already validated the text and asked DoEditing, so the value is applied
  // directly and not through TrySetDisplayText, which would do both again. DoEditing may run user
  // code, hence the link test.
  if (!PrepareSelTextReplacement(Value, newText, newSelStart) || !link.Alive()) return;
  ApplyDisplayValue(Variant(newText));
  if (link.Alive()) SetSelStart(newSelStart);
}

void TcxCustomTextEdit::ApplySpellCheckerText(const String& AText, bool APost) {
  TcxObjectLinkScope link(this);
  // Makes SetSelText treat the change as a keyboard action even without focus, so
  // ApplyDisplayValue changes the display text only and leaves the edit value alone.
  FIsChangeBySpellChecker = true;
  TFinally reset{[&] {
    if (link.Alive()) FIsChangeBySpellChecker = false;
  }};
  SetSelText(AText);
  if (!link.Alive()) return;
  // With the focus elsewhere no leaving of the editor will post the correction, so the value is
  // set and committed here, with the change events held back until both are done.
  if (APost && !IsInplace() && CanPostEditValue() && !Focused()) {
    LockChangeEvents(true);
    TFinally unlock{[&] {
      if (link.Alive()) LockChangeEvents(false);
    }};
    SetInternalEditValue(Variant(GetInnerEditText()));
    if (link.Alive()) CommitEditValue(false);
  }
  if (!link.Alive()) return;
  SetModifiedAfterEnter(true);
}

// ---------------------------------------------------------------------------
// Container and control overrides
// ---------------------------------------------------------------------------

bool TcxCustomTextEdit::IsEditClass() {
  // True when the user types into the visible inner edit. For the other styles, or with no inner
  // edit, the editor paints the text itself from its view info.
  const TcxEditEditingStyle style = ActiveProperties()->GetEditingStyle();
  return (style == esEdit || style == esEditList) && !IsInnerEditMissing();
}

int TcxCustomTextEdit::GetTextBaseLine() {
  return static_cast<TcxCustomTextEditViewInfo*>(EditViewInfo())->GetTextBaseLine();
}

bool TcxCustomTextEdit::IsCharAcceptable(Char AChar) {
  // The valid characters are single-byte codes: a character above them is no
  // member by its low byte, so neither a CJK character nor one half of a
  // surrogate pair slips in through, say, the digits.
  return inherited::IsCharAcceptable(AChar) || (AChar <= 0xFF && ActiveProperties()->ValidChars().test(AChar));
}

void TcxCustomTextEdit::FillSizeProperties(TcxEditSizeProperties& ASizeProperties) {
  if (!EditViewInfo()) {
    inherited::FillSizeProperties(ASizeProperties);
    return;
  }
  ASizeProperties.Height = -1;
  ASizeProperties.MaxLineCount = 1;
  ASizeProperties.Width = -1;
}

TcxContainerInnerControlBounds TcxCustomTextEdit::CalcChildVisiblePart(const TRect& AAlignRect, TWinControl* AChild) {
  if (IsEditClass()) return inherited::CalcChildVisiblePart(AAlignRect, AChild);
  // For styles painted by the editor itself the inner edit gets an empty visible rectangle, so it
  // does not cover the painted text.
  TcxContainerInnerControlBounds result;
  result.IsEmpty = false;
  result.Rect = TRect();
  return result;
}

bool TcxCustomTextEdit::InnerControlFallbackHandler(TMessage& Message) {
  DispatchSpellCheckerMessage(Message);
  return inherited::InnerControlFallbackHandler(Message);
}

bool TcxCustomTextEdit::IsChildWindow(HWND AWnd) {
  // The spell checker's own windows, such as a suggestion menu, count as belonging to the editor.
  return inherited::IsChildWindow(AWnd) || (TextEditSpellChecker() && TextEditSpellChecker()->IsSpellCheckerWindow(AWnd));
}

// The inner edit may have scrolled or moved its selection with the bars.
void TcxCustomTextEdit::SetScrollBarsParameters(bool AIsScrolling) {
  inherited::SetScrollBarsParameters(AIsScrolling);
  UpdateSpellCheckerScroll();
}

void TcxCustomTextEdit::HandleFocusChanged() {
  TcxObjectLinkScope link(this);
  inherited::HandleFocusChanged();
  if (link.Alive() && InnerEdit()) InnerEdit()->GetControl()->Invalidate();
}

bool TcxCustomTextEdit::UpdateStateAt(const TPoint& AMousePos, TcxMouseButton AButton, TShiftState AShift) {
  TcxObjectLinkScope link(this);
  const bool changed = inherited::UpdateStateAt(AMousePos, AButton, AShift);
  // A button's handlers may have freed the editor.
  if (changed && link.Alive()) UpdateInnerEditAppearance();
  return changed;
}

void TcxCustomTextEdit::NotifyEditValueChanged() {
  TcxObjectLinkScope link(this);
  inherited::NotifyEditValueChanged();
  if (link.Alive()) NotifyTextChanged();
}

// The inner window is rebuilt only for a password echo without a character of its own, and only if
// the window already exists and the editor is neither being created nor destroyed.
void TcxCustomTextEdit::TakeColorAndFontFromStyle(TObject* ASender) {
  IcxInnerTextEdit* inner = InnerTextEdit();
  if (inner && !ComponentState().Contains(csDestroying) && !FIsCreating &&
      ActiveProperties()->EchoMode() == eemPassword && ActiveProperties()->PasswordChar() == 0 &&
      inner->GetControl()->HandleAllocated())
    inner->GetControl()->RecreateWnd();
  inherited::TakeColorAndFontFromStyle(ASender);
}

void TcxCustomTextEdit::InnerEditWindowProc(TMessage& Message) {
  IcxInnerTextEdit* inner = InnerTextEdit();
  // WM_SETFOCUS ends here and does not reach the edit control; only the automatic selection is
  // carried out. UnhookInnerEditWindow makes up for the withheld notice.
  if (Message.Msg == WM_SETFOCUS && inner) {
    if (inner->GetAutoSelect()) inner->SelectAll();
    return;
  }
  inherited::InnerEditWindowProc(Message);
}

// While the hook was in place the inner edit never saw WM_SETFOCUS (the hook
// only selected the text), so the EDIT has no caret yet: give it the focus
// notice now, without letting AutoSelect throw away the activation's caret.
void TcxCustomTextEdit::UnhookInnerEditWindow() {
  inherited::UnhookInnerEditWindow();
  IcxInnerTextEdit* inner = InnerTextEdit();
  if (!inner || !inner->GetControl()->HandleAllocated()) return;
  const bool autoSelect = inner->GetAutoSelect();
  inner->SetAutoSelect(false);
  TFinally restore{[&] { inner->SetAutoSelect(autoSelect); }};
  SendMessageW(inner->GetControl()->Handle(), WM_SETFOCUS, 0, 0);
}

void TcxCustomTextEdit::Activate(TcxCustomEditData*& AEditData) {
  TcxObjectLinkScope link(this);
  inherited::Activate(AEditData);
  if (!link.Alive() || !HandleAllocated()) return;
  // The selection is made explicitly because HandlePropertiesChanged turns the inner edit's own
  // automatic selection off in place.
  SetSelStart(0);
  if (ActiveProperties()->AutoSelect()) SelectAll();
}

void TcxCustomTextEdit::Loaded() {
  TcxObjectLinkScope link(this);
  inherited::Loaded();
  if (!link.Alive()) return;
  // The stored item goes in now that the items are there, as silently as the
  // stored value did.
  if (const std::optional<int> index = std::exchange(FLoadedItemIndex, std::nullopt)) {
    // The stored index has already been moved out of FLoadedItemIndex, so ItemIndex() answers from
    // the lookup data again while the item is applied.
    TcxEditSilentApplyScope silent(this);
    SetItemIndex(*index);
  }
  if (link.Alive()) ShortRefreshContainer(false);
}

void TcxCustomTextEdit::DoExit() {
  TcxObjectLinkScope link(this);
  inherited::DoExit();
  // The exit handler may have freed the editor.
  if (link.Alive()) SetFindSelection(false);
}

// Places the inner edit as one text line inside the client area according to the vertical
// alignment. Setting bounds and aligning can lead back here, and the flag ends such a nested call
// at once.
void TcxCustomTextEdit::PositionInnerEdit() {
  IcxInnerTextEdit* inner = InnerTextEdit();
  if (!inner || FInnerEditPositionAdjusting) return;
  FInnerEditPositionAdjusting = true;
  TFinally done{[&] { FInnerEditPositionAdjusting = false; }};
  const int h = GetTextLineHeight();
  const TRect c = ViewInfo()->ClientRect;
  // Temporary view data is built only to read the content offsets; without view info the offsets
  // are all zero.
  const TRect o = EditViewInfo() ? [&] {
    TObjectPtr<TcxCustomEditViewData> viewData(CreateEditViewData());
    return viewData->EditContentParams.Offsets;
  }()
                                 : TRect();
  int top = c.Top + o.Top;
  switch (ActiveProperties()->Alignment()->Vert()) {
    case taBottomJustify:
      top = c.Bottom - h - o.Bottom;
      break;
    case taVCenter:
      // Example: client area 0 to 21, offsets 2 and 2, line height 13: the top is 0 + 2 + (21 - 13
      // - 2 - 2) / 2 = 4.
      top = c.Top + o.Top + (c.Bottom - c.Top - h - o.Top - o.Bottom) / 2;
      break;
    default:
      break;
  }
  // A line taller than the area would start above it: with a height of 30 the centred top is -4,
  // and this raises it to 2, so the start of the line stays visible and the excess is lost at the
  // bottom.
  top = std::max(top, c.Top + o.Top);
  const TRect bounds(c.Left + o.Left, top, c.Right + 1 - o.Right, top + h);
  TWinControl* control = inner->GetControl();
  // Unchanged bounds are not set again, and the refresh lock keeps a real change from triggering a
  // refresh of the editor in the middle of positioning.
  if (control->BoundsRect() != bounds) {
    ++FRefreshLockCount;
    TFinally unlock{[&] { --FRefreshLockCount; }};
    control->SetBoundsRect(bounds);
  }
  TRect alignRect = c;
  const TcxEditEditingStyle style = ActiveProperties()->GetEditingStyle();
  if (IsInplace()) {
    ++alignRect.Top;
    --alignRect.Bottom;
  } else if (EditViewInfo()->NativeStyle && static_cast<TcxCustomTextEditViewInfo*>(EditViewInfo())->ComboBoxStyle &&
             (style == esEdit || style == esEditList)) {
    --alignRect.Right;
    --alignRect.Bottom;
  }
  AlignControls(control, alignRect);
}

// Window-text messages answer the inner text; setting text goes through
// the display-value check.
void TcxCustomTextEdit::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_GETTEXT: {
      String text;
      // Properties() can be null while the editor is being built or torn down; FText then stands
      // in for the inner text. WM_GETTEXTLENGTH uses the same rule, so the length announced
      // matches the text delivered.
      if (Properties())
        ReadWindowText(text);
      else
        text = FText;
      Message.Result = AnswerGetText(text, Message.WParam, Message.LParam);
      return;
    }
    case WM_GETTEXTLENGTH: {
      String text;
      if (Properties())
        ReadWindowText(text);
      else
        text = FText;
      Message.Result = static_cast<LRESULT>(text.size());
      return;
    }
    case WM_SETTEXT:
      // A WM_SETTEXT that arrives while this one is being handled falls through to the inherited
      // handler, so setting the text cannot recurse through WriteWindowText.
      if (FInternalTextSetting || !Properties()) break;
      {
        // The text set fires the change handlers, which may free the editor.
        TcxObjectLinkScope link(this);
        FInternalTextSetting = true;
        TFinally reset{[&] {
          if (link.Alive()) FInternalTextSetting = false;
        }};
        const auto* text = reinterpret_cast<const wchar_t*>(Message.LParam);
        Message.Result = WriteWindowText(text ? String(text) : String()) ? 1 : 0;
      }
      return;
    case WM_SETFOCUS:
      // The inner window must exist before the editor passes the focus on to it; one that is being
      // destroyed is not created again.
      if (!IsInplace() && InnerEdit() && !InnerEdit()->GetControl()->HandleAllocated() &&
          !InnerEdit()->GetControl()->ComponentState().Contains(csDestroying))
        InnerEdit()->GetControl()->HandleNeeded();
      break;
    case WM_CLEAR:
      // For a read-only editor or one without data the message is swallowed, and it does not reach
      // the inherited handler in either case.
      if (!ActiveProperties()->ReadOnly() && DataBinding()->IsDataAvailable()) {
        TcxObjectLinkScope link(this);
        const bool keyboardAction = FKeyboardAction;
        FKeyboardAction = true;
        TFinally restore{[&] {
          if (link.Alive()) FKeyboardAction = keyboardAction;
        }};
        ClearSelection();
      }
      return;
    case WM_COMMAND: {
      // The inner edit's change notice comes this way: its handlers may free the editor.
      TcxObjectLinkScope link(this);
      inherited::WndProc(Message);
      if (!link.Alive()) return;
      IcxInnerTextEdit* inner = InnerTextEdit();
      // Notices from other child controls arrive here as well. LParam carries the sender's handle
      // and the high word of WParam the notice code, so only the inner edit's own notices reach
      // the spell checker.
      if (inner && inner->GetControl()->HandleAllocated() &&
          reinterpret_cast<HWND>(Message.LParam) == inner->GetControl()->Handle()) {
        const WORD code = HIWORD(Message.WParam);
        if (code == EN_CHANGE)
          NotifyTextChanged();
        else if (code == EN_HSCROLL || code == EN_VSCROLL)
          NotifyTextScrolled();
      }
      return;
    }
    default:
      break;
  }
  if (Message.Msg != 0 && Message.Msg == cxSpellCheckerAutoCorrectMessage()) {
    IcxInnerTextEdit* inner = InnerTextEdit();
    // The record comes by address: only from a checker registered in this
    // process, sent on this thread, and only while it is readable.
    const auto* info = reinterpret_cast<const TcxSpellCheckerAutoCorrectWordInfo*>(Message.LParam);
    String word;
    // The ISMEX_SEND flag marks a message sent from another thread, and such a message is ignored
    // here. The word is copied into a local string first, so the replacement does not read the
    // checker's buffer while handlers run.
    if (TextEditSpellChecker() && inner && inner->GetControl()->HandleAllocated() &&
        (InSendMessageEx(nullptr) & ISMEX_SEND) == 0 && TextEditAutoCorrectWord(info, word)) {
      const bool hideSelection = inner->GetHideSelection();
      inner->SetHideSelection(true);
      // The system edit reports the replacement before the call returns, and
      // the editor's OnChange there may free the editor with its inner edit.
      TcxObjectLinkScope link(this);
      TFinally restore{[&] {
        if (link.Alive()) inner->SetHideSelection(hideSelection);
      }};
      // Selects the misspelt word, replaces it as an undoable step and puts the caret where the
      // record asks. The selection display is hidden meanwhile and restored only if the editor
      // survives.
      SetSelection(info->SelStart, info->SelLength);
      SendMessageW(inner->GetControl()->Handle(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(word.c_str()));
      if (!link.Alive()) return;
      SetSelStart(info->CaretPos);
    }
  }
  inherited::WndProc(Message);
}

BEGIN_CLASS(TcxCustomTextEdit, TcxCustomEdit, (ConstructWith<TcxCustomTextEdit, TComponent>))
  b.template Constructor<TComponent*, bool>();
  b.DeclareProp(L"Properties", &TcxCustomTextEdit::Properties, &TcxCustomTextEdit::SetProperties);
  b.DeclareProp(L"BeepOnEnter", &TcxCustomTextEdit::BeepOnEnter, &TcxCustomTextEdit::SetBeepOnEnter);
  b.DeclareProp(L"TextHint", &TcxCustomTextEdit::TextHint, &TcxCustomTextEdit::SetTextHint);
  // Stored as the properties' settings, which they are (the setters write them there).
  DefaultValue(b.DeclareProp(L"ImeMode", &TcxCustomTextEdit::ImeMode, &TcxCustomTextEdit::SetImeMode), imDontCare)
      .Stored = [](TObject*) { return false; };
  b.DeclareProp(L"ImeName", &TcxCustomTextEdit::ImeName, &TcxCustomTextEdit::SetImeName).Stored = [](TObject*) {
    return false;
  };
END_CLASS

BEGIN_CLASS(TcxTextEdit, TcxCustomTextEdit, (ConstructWith<TcxTextEdit, TComponent>))
  b.template Constructor<TComponent*, bool>();
  cxPublishTextKindEditor(b);
END_CLASS

// ---------------------------------------------------------------------------
// Filter helper and module
// ---------------------------------------------------------------------------

TcxCustomFilterEditHelperClass TcxFilterTextEditHelper::Instance() {
  // One shared instance serves all editors. Registering and unregistering pass the same address,
  // which is how the controller can match the two calls.
  static const TcxFilterTextEditHelper instance;
  return &instance;
}

TcxCustomEditPropertiesClass TcxFilterTextEditHelper::GetFilterEditPropertiesClass() const {
  return TcxCustomEditPropertiesClass::Of<TcxTextEditProperties>();
}

void TcxFilterTextEditHelper::InitializeProperties(TcxCustomEditProperties* AProperties,
                                                   TcxCustomEditProperties* AEditProperties, bool AHasButtons) const {
  // The inherited settings go in first, so the three below win. The cast needs AProperties to be
  // text edit properties, as created from the class that GetFilterEditPropertiesClass names.
  TcxCustomFilterEditHelper::InitializeProperties(AProperties, AEditProperties, AHasButtons);
  auto* properties = static_cast<TcxCustomTextEditProperties*>(AProperties);
  properties->SetAutoSelect(true);
  properties->SetHideSelection(true);
  properties->SetViewStyle(vsNormal);
}

void TcxFilterTextEditHelper::SetFilterValue(TcxCustomEdit* AEdit, TcxCustomEditProperties*,
                                             const Variant& AValue) const {
  AEdit->SetEditValue(AValue);
}

// May be called several times, but only the first call registers anything. RegisterWindowMessageW
// gives the same id for the same string to every caller in the session, so a spell checker that
// uses these strings gets matching messages.
void cxTextEditInitialize() {
  TTextEditSpellState& state = TextEditSpellState();
  if (state.InitCount++ > 0) return;
  state.RedrawMisspellings = RegisterWindowMessageW(L"WM_REDRAWMISSPELLINGS");
  state.AutoCorrect = RegisterWindowMessageW(L"WM_SPELLCHECKERAUTOCORRECT");
  // Forms that hold text editors can be read back.
  RegisterClass(TcxTextEdit::StaticClass());
  cxEditPropertiesRegistry()->Register(TcxTextEditProperties::StaticClass(),
                                       cxLookUpResourceString(&scxSEditRepositoryTextItem));
  cxFilterEditsControllerInstance()->Register(TcxTextEditProperties::StaticClass(), TcxFilterTextEditHelper::Instance());
}

void cxTextEditFinalize() {
  TTextEditSpellState& state = TextEditSpellState();
  // Only the call that brings the count back to 0 unregisters, and a call without a matching
  // initialization does nothing. The message ids stay valid.
  if (state.InitCount == 0 || --state.InitCount > 0) return;
  UnRegisterClass(TcxTextEdit::StaticClass());
  // The controller and the registry may already be gone at shutdown; the exists tests keep them
  // from being accessed then.
  if (cxFilterEditsControllerExists())
    cxFilterEditsControllerInstance()->Unregister(TcxTextEditProperties::StaticClass(),
                                                  TcxFilterTextEditHelper::Instance());
  if (cxEditPropertiesRegistryExists()) cxEditPropertiesRegistry()->Unregister(TcxTextEditProperties::StaticClass());
}
