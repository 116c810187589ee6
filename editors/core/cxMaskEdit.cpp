#include "editors/core/cxMaskEdit.h"

#include "editors/core/cxEditConsts.h"
#include "editors/core/cxEditRepositoryItems.h"
#include "editors/core/cxVariants.h"
#include "foundation/cxClasses.h"
#include "platform/gui/Clipboard.h"

#include <algorithm>
#include <vector>

TcxMaskEditModeClass cxMaskEditModeClassOf(TcxEditMaskKind AKind);

namespace {
// Masks that compiled, by the mode that compiled them. Whether a mask
// compiles depends on its text and mode only, and a date editor's properties
// apply their mask again at every change of theirs: a mask set again is not
// compiled again only to be checked. A few are kept, the latest last.
struct TMaskEdCheckedMask {
  TcxMaskEditModeClass Mode;
  String Mask;
};
std::vector<TMaskEdCheckedMask>& MaskEdCheckedMasks() {
  static std::vector<TMaskEdCheckedMask> masks;
  return masks;
}
constexpr size_t kMaskEdCheckedMaskCount = 16;

bool MaskEdCheckedBefore(TcxMaskEditModeClass AMode, const String& AMask) {
  const std::vector<TMaskEdCheckedMask>& masks = MaskEdCheckedMasks();
  return std::any_of(masks.begin(), masks.end(),
                     [&](const TMaskEdCheckedMask& m) { return m.Mode == AMode && m.Mask == AMask; });
}

void MaskEdRememberChecked(TcxMaskEditModeClass AMode, const String& AMask) {
  std::vector<TMaskEdCheckedMask>& masks = MaskEdCheckedMasks();
  if (masks.size() >= kMaskEdCheckedMaskCount) masks.erase(masks.begin());
  masks.push_back({AMode, AMask});
}
}  // namespace

// ---------------------------------------------------------------------------
// Properties
// ---------------------------------------------------------------------------

TcxCustomMaskEditProperties::TcxCustomMaskEditProperties(TPersistent* AOwner) : TcxCustomTextEditProperties(AOwner) {
  SetValidateOnEnter(true);
}

TcxCustomMaskEditProperties::~TcxCustomMaskEditProperties() { TObject::Free(FTempMode); }

TcxMaskEditModeClass TcxCustomMaskEditProperties::SelectModeClassForKind(TcxEditMaskKind AKind) {
  return cxMaskEditModeClassOf(AKind);
}

TcxEditMask TcxCustomMaskEditProperties::EditMask() {
  if (FMaskKind == emkStandard && FEditMask.empty())
    return IDefaultValuesProvider() ? IDefaultValuesProvider()->DefaultEditMask() : String();
  return FEditMask;
}

void TcxCustomMaskEditProperties::SetEditMask(const TcxEditMask& Value) {
  if (Value == EditMask()) {
    FEditMask = Value;
    return;
  }
  // A wrong mask raises here, before anything changed.
  const TcxMaskEditModeClass mode = SelectModeClassForKind(FMaskKind);
  if (!MaskEdCheckedBefore(mode, Value)) {
    TObjectPtr<TcxMaskEditCustomMode> check(mode(nullptr, this));
    check->Compile(Value);
    MaskEdRememberChecked(mode, Value);
  }
  FEditMask = Value;
  Changed();
}

void TcxCustomMaskEditProperties::SetMaskKind(TcxEditMaskKind Value) {
  if (FMaskKind == Value) return;
  FMaskKind = Value;
  Changed();
}

void TcxCustomMaskEditProperties::SetAlwaysShowBlanksAndLiterals(bool Value) {
  if (FAlwaysShowBlanksAndLiterals == Value) return;
  FAlwaysShowBlanksAndLiterals = Value;
  Changed();
}

void TcxCustomMaskEditProperties::SetCaseInsensitive(bool Value) {
  // A converted case leaves nothing to match case-sensitively.
  FCaseInsensitive = CharCase() != ecNormal ? true : Value;
  Changed();
}

void TcxCustomMaskEditProperties::SetCharCase(TEditCharCase Value) {
  // The new case reaches the editor at once, whose handlers may free it with
  // these properties.
  TAliveScope alive{this};
  inherited::SetCharCase(Value);
  if (alive && Value != ecNormal) SetCaseInsensitive(true);
}

void TcxCustomMaskEditProperties::HandleMaxLengthChanged() {
  if (IsMasked() && MaxLength() != 0 && !FMaxLengthSetting) {
    // A mask decides the length.
    FMaxLengthSetting = true;
    TFinally reset{[&] { FMaxLengthSetting = false; }};
    BeginUpdate();
    TFinally end{[&] { EndUpdate(); }};
    SetMaxLength(0);
    return;
  }
  inherited::HandleMaxLengthChanged();
}

void TcxCustomMaskEditProperties::Assign(TPersistent* Source) {
  if (Source == this) return;  // what it would copy is what its clearing loses
  auto* source = dynamic_cast<TcxCustomMaskEditProperties*>(Source);
  if (!source) {
    inherited::Assign(Source);
    return;
  }
  BeginUpdate();
  TFinally end{[&] { EndUpdate(); }};
  inherited::Assign(Source);
  SetMaskKind(source->MaskKind());
  SetEditMask(source->EditMask());
  SetCaseInsensitive(source->CaseInsensitive());
  SetIgnoreMaskBlank(source->IgnoreMaskBlank());
  SetAlwaysShowBlanksAndLiterals(source->AlwaysShowBlanksAndLiterals());
}

void TcxCustomMaskEditProperties::CallOnPropertiesChanged() {
  FreeAndNil(FTempMode);
  inherited::CallOnPropertiesChanged();
}

TcxCustomEditClass TcxCustomMaskEditProperties::GetContainerClass() const {
  return TcxCustomEditClass::Of<TcxMaskEdit>();
}

bool TcxCustomMaskEditProperties::IsEditValueValid(Variant& AEditValue, bool AEditFocused) {
  return IsMasked() || inherited::IsEditValueValid(AEditValue, AEditFocused);
}

TcxEditDisplayFormatOptions TcxCustomMaskEditProperties::QueryDisplayFormatOptions() {
  return IsMasked() ? TcxEditDisplayFormatOptions() : inherited::QueryDisplayFormatOptions();
}

TcxMaskEditCustomMode* TcxCustomMaskEditProperties::TempMode() {
  const String mask = EditMask();
  if (FTempMode && (FTempMode->MaskKindOfMode() != FMaskKind || FTempMode->EditMask() != mask)) FreeAndNil(FTempMode);
  if (!FTempMode) {
    FTempMode = SelectModeClassForKind(FMaskKind)(nullptr, this);
    FTempMode->Compile(mask);
  }
  return FTempMode;
}

void TcxCustomMaskEditProperties::PrepareDisplayValue(const Variant& AEditValue, Variant& ADisplayValue,
                                                      bool AEditFocused) {
  IcxEditDefaultValuesProvider* provider = IDefaultValuesProvider();
  if (!IsMasked() || (!AEditFocused && provider && provider->IsDisplayFormatDefined(true))) {
    inherited::PrepareDisplayValue(AEditValue, ADisplayValue, AEditFocused);
    return;
  }
  TcxMaskEditCustomMode* mode = TempMode();
  const String text = VarToStr(AEditValue);
  if (AEditFocused || mode->MaskKindOfMode() != emkStandard || FAlwaysShowBlanksAndLiterals)
    ADisplayValue = Variant(mode->GetFormattedText(text, false));
  else
    ADisplayValue = Variant(mode->GetUpdatedText(text, false));
}

void TcxCustomMaskEditProperties::ValidateDisplayValue(Variant& ADisplayValue, String& AErrorText, TObject* AEdit,
                                                       bool& AError) {
  if (!AError) {
    if (IsMasked()) {
      auto* edit = dynamic_cast<TcxCustomMaskEdit*>(AEdit);
      TcxMaskEditCustomMode* mode = edit && edit->Mode() ? edit->Mode() : TempMode();
      AError = !mode->IsFullValidText(VarToStr(ADisplayValue));
      if (AError) AErrorText = cxLookUpResourceString(&scxMaskEditInvalidEditValue);
    } else {
      AError = false;
    }
  }
  inherited::ValidateDisplayValue(ADisplayValue, AErrorText, AEdit, AError);
}

// ---------------------------------------------------------------------------
// Editor
// ---------------------------------------------------------------------------

TcxCustomMaskEdit::~TcxCustomMaskEdit() { TObject::Free(FMode); }

TcxCustomEditPropertiesClass TcxCustomMaskEdit::GetPropertiesClass() const {
  return TcxCustomEditPropertiesClass::Of<TcxCustomMaskEditProperties>();
}

TcxCustomEditPropertiesClass TcxMaskEdit::GetPropertiesClass() const {
  return TcxCustomEditPropertiesClass::Of<TcxMaskEditProperties>();
}

void TcxCustomMaskEdit::InitializeEdit() {
  inherited::InitializeEdit();
  // Always the standard kind first: a properties change switches the kind.
  // The mode of that kind is the one the properties choose (a time item's
  // own blanks), as it would be after a switch.
  FMode = ActiveProperties()->SelectModeClassForKind(emkStandard)(this, ActiveProperties());
  FShiftOn = false;
  ActiveProperties()->FEmptyString = FMode->GetEmptyString();
}

bool TcxCustomMaskEdit::IsMasked() {
  return FMode && ActiveProperties()->IsMasked() && IsMaskInEffect();
}

void TcxCustomMaskEdit::SendOwnKeyDown(Word AKey) {
  IcxInnerTextEdit* inner = InnerTextEdit();
  if (!inner || !inner->GetControl()->HandleAllocated()) return;
  const bool own = FMyMessage;
  FMyMessage = true;
  TFinally reset{[&] { FMyMessage = own; }};
  SendMessageW(inner->GetControl()->Handle(), WM_KEYDOWN, AKey, 0);
}

void TcxCustomMaskEdit::SendOwnChar(Char AChar) {
  IcxInnerTextEdit* inner = InnerTextEdit();
  if (!inner || !inner->GetControl()->HandleAllocated()) return;
  const bool own = FMyMessage;
  FMyMessage = true;
  TFinally reset{[&] { FMyMessage = own; }};
  SendMessageW(inner->GetControl()->Handle(), WM_CHAR, AChar, 0);
}

void TcxCustomMaskEdit::SetInternalSelection(int AStart, int ALength) {
  IcxInnerTextEdit* inner = InnerTextEdit();
  if (!inner) return;
  const bool internal = FInternalTextSelection;
  FInternalTextSelection = true;
  TFinally reset{[&] { FInternalTextSelection = internal; }};
  inner->SetSelStart(AStart);
  inner->SetSelLength(ALength);
}

void TcxCustomMaskEdit::HandleInnerSelChange(TObject* Sender) {
  inherited::HandleInnerSelChange(Sender);
  if (!FInternalTextSelection && IsMasked()) FMode->LMouseDown();
}

String TcxCustomMaskEdit::FormatForDisplay(const String& AText) {
  if (InternalFocused() || FMode->MaskKindOfMode() != emkStandard || ActiveProperties()->AlwaysShowBlanksAndLiterals())
    return FMode->GetFormattedText(AText, false);
  return FMode->GetUpdatedText(AText, false);
}

String TcxCustomMaskEdit::EditText() { return GetInnerEditText(); }

// Each new text fires the change handlers, which may free the editor (and
// its mode with it): nothing of it runs on after one that did.
void TcxCustomMaskEdit::SetEditText(const String& Value) {
  TcxObjectLinkScope link(this);
  if (!IsMasked()) {
    SetInnerEditValue(Variant(Value));
  } else {
    SetInnerEditValue(Variant(FormatForDisplay(Value)));
    if (!link.Alive()) return;
    FMode->SetText(GetInnerEditText());
  }
  if (link.Alive()) SetInternalEditValue(Variant(FText));
}

void TcxCustomMaskEdit::ApplyDisplayValue(const Variant& AValue) {
  if (!IsMasked() || ComponentState().Contains(csLoading)) {
    inherited::ApplyDisplayValue(AValue);
    return;
  }
  TcxObjectLinkScope link(this);
  inherited::ApplyDisplayValue(Variant(FormatForDisplay(VarToStr(AValue))));
  if (link.Alive() && IsMaskInEffect()) FMode->SetText(GetInnerEditText());
}

void TcxCustomMaskEdit::ApplyTextAsDisplayValue() { ApplyDisplayValue(Variant(Text())); }

void TcxCustomMaskEdit::UpdateTextFromEditValue() {
  TcxObjectLinkScope link(this);
  inherited::UpdateTextFromEditValue();
  if (link.Alive() && IsMasked()) FMode->SetText(GetInnerEditText());
}

void TcxCustomMaskEdit::HandleInnerUndo() {
  inherited::HandleInnerUndo();
  if (IsMasked()) FMode->SetText(GetInnerEditText());
}

void TcxCustomMaskEdit::HandleContentChange() {
  if (FMode) FText = FMode->GetUpdatedText(GetInnerEditText(), true);
  inherited::HandleContentChange();
}

void TcxCustomMaskEdit::SetInnerEditValue(const Variant& AValue) {
  TcxObjectLinkScope link(this);
  inherited::SetInnerEditValue(AValue);
  if (!link.Alive()) return;
  IcxInnerTextEdit* inner = InnerTextEdit();
  if (FMode && inner && !inner->GetControl()->HandleAllocated())
    FText = FMode->GetUpdatedText(GetInnerEditText(), true);
}

void TcxCustomMaskEdit::ReadWindowText(String& AText) {
  if (IsMasked())
    AText = FText;
  else
    inherited::ReadWindowText(AText);
}

bool TcxCustomMaskEdit::WriteWindowText(const String& AText) {
  if (!IsMasked()) return inherited::WriteWindowText(AText);
  TcxObjectLinkScope link(this);
  SetInternalEditValue(Variant(AText));
  if (link.Alive()) SetInternalEditValue(Variant(FText));
  return true;
}

void TcxCustomMaskEdit::PrepareEditValue(const Variant& ADisplayValue, Variant& AEditValue, bool AEditFocused) {
  if (!IsMasked()) {
    inherited::PrepareEditValue(ADisplayValue, AEditValue, AEditFocused);
    return;
  }
  auto* standard = dynamic_cast<TcxMaskEditStandardMode*>(FMode);
  if (AEditFocused || !standard ||
      (!standard->Mask()->SaveLiteralCharacters() && ActiveProperties()->AlwaysShowBlanksAndLiterals()))
    AEditValue = Variant(FMode->GetUpdatedText(VarToStr(ADisplayValue), true));
  else
    inherited::PrepareEditValue(ADisplayValue, AEditValue, AEditFocused);
}

void TcxCustomMaskEdit::Loaded() {
  TcxObjectLinkScope link(this);
  inherited::Loaded();
  if (!link.Alive() || !IsMasked()) return;
  LockChangeEvents(true);
  TFinally unlock{[&] {
    if (link.Alive()) LockChangeEvents(false);
  }};
  ApplyTextAsDisplayValue();
}

void TcxCustomMaskEdit::CutToClipboard() {
  if (!IsMasked()) {
    inherited::CutToClipboard();
    return;
  }
  // Nothing selected is nothing to cut: the mode's Delete would take the
  // character after the caret.
  if (SelLength() == 0) return;
  if (Focused() && !DoEditing()) return;
  CopyToClipboard();
  DeleteSelectionThroughMode();
}

// The menu's Delete takes the selection out as the Delete key does: a
// picture mask blanks its positions rather than moving the rest up into them.
void TcxCustomMaskEdit::ClearSelection() {
  if (!IsMasked()) {
    inherited::ClearSelection();
    return;
  }
  if (SelLength() == 0) return;
  if (Focused() && !DoEditing()) return;
  DeleteSelectionThroughMode();
}

void TcxCustomMaskEdit::DeleteSelectionThroughMode() {
  IcxInnerTextEdit* inner = InnerTextEdit();
  if (!inner) return;
  const bool keyboardAction = FKeyboardAction;
  FKeyboardAction = true;
  TcxObjectLinkScope link(this);
  LockChangeEvents(true);
  TFinally restore{[&] {
    if (!link.Alive()) return;
    LockChangeEvents(false);
    if (link.Alive()) FKeyboardAction = keyboardAction;
  }};
  // The mode leaves the selection to the inner edit. Not as a Backspace key
  // press: the edit control ignores that while Ctrl is down, as it is for
  // Ctrl+X.
  if (FMode->PressDelete() && inner->GetControl()->HandleAllocated()) inner->CallDefWndProc(WM_CLEAR, 0, 0);
}

void TcxCustomMaskEdit::ReplaceSelectionThroughMode(const String& AText) {
  // An expression mask drops what does not fit and lays in forced literals,
  // so the caret goes after the inserted text as the mask shapes it, not
  // after as many characters as were inserted.
  const bool expression = FMode->MaskKindOfMode() != emkStandard;
  const String shapedUpToCaret = expression ? GetInnerEditText().substr(0, static_cast<size_t>(SelStart())) + AText : String();
  FMode->SetClipboardTextLength(static_cast<int>(AText.size()));
  FMode->PrePasteFromClipboard();
  TcxObjectLinkScope link(this);
  {
    // The mode finishes the paste before a change handler may free the editor.
    LockChangeEvents(true);
    TFinally unlock{[&] {
      if (link.Alive()) LockChangeEvents(false);
    }};
    inherited::SetSelText(AText);
    if (link.Alive()) FMode->AfterPasteFromClipboard();
  }
  if (!link.Alive() || !expression || !InnerTextEdit()) return;
  const size_t caret = std::min(FMode->GetFormattedText(shapedUpToCaret, false).size(), GetInnerEditText().size());
  SetInternalSelection(static_cast<int>(caret), 0);
}

void TcxCustomMaskEdit::PasteFromClipboard() {
  if (!IsMasked()) {
    inherited::PasteFromClipboard();
    return;
  }
  if (!Clipboard()->HasFormat(CF_UNICODETEXT)) return;
  if (Focused() && !DoEditing()) return;
  ReplaceSelectionThroughMode(Clipboard()->AsText());
}

// What another window puts into the inner edit goes in as the editor's own
// text or selection text would: the mask keeps out what it refuses.
bool TcxCustomMaskEdit::TakeForeignInnerText(TMessage& Message) {
  if (!IsMasked() || !Message.LParam) return false;
  const String text = reinterpret_cast<const Char*>(Message.LParam);
  if (Message.Msg == WM_SETTEXT) {
    Message.Result = WriteWindowText(text) ? TRUE : FALSE;
    return true;
  }
  if (Message.Msg != EM_REPLACESEL) return false;
  SetSelText(text);
  Message.Result = 0;
  return true;
}

void TcxCustomMaskEdit::SetSelText(const String& Value) {
  if (!IsMasked()) {
    inherited::SetSelText(Value);
    return;
  }
  ReplaceSelectionThroughMode(Value);
}

// Keys the editor sends itself reach the inner edit without events.
void TcxCustomMaskEdit::KeyDown(Word& Key, TShiftState Shift) {
  if (FMyMessage) return;
  inherited::KeyDown(Key, Shift);
}

void TcxCustomMaskEdit::KeyPress(Char& Key) {
  if (FMyMessage) return;
  inherited::KeyPress(Key);
}

void TcxCustomMaskEdit::KeyUp(Word& Key, TShiftState Shift) {
  if (FMyMessage) return;
  inherited::KeyUp(Key, Shift);
}

void TcxCustomMaskEdit::ProcessKeyDown(Word& Key, TShiftState Shift) {
  if (!IsMasked() || IsClearOrClickKey(Key, Shift)) {
    inherited::ProcessKeyDown(Key, Shift);
    return;
  }
  TcxObjectLinkScope link(this);
  if (!CanProcessKeyDown(Key, Shift)) {
    // The editing handler asked may have freed the editor.
    if (link.Alive()) FireAfterKeyDown(Key, Shift);
    Key = 0;
    return;
  }
  if (Key == VK_TAB) {
    inherited::ProcessKeyDown(Key, Shift);
    return;
  }
  FShiftOn = Shift.Contains(ssShift);
  bool pass = true;
  // A key the editor passes on to its after-key-down handler: that handler
  // runs once the mode's step is over and its changes are announced, so it
  // sees the editor as the user does, and a change it makes itself is its
  // own (announced at once, not taken as typed).
  bool passOn = false;
  {
    // The mode's own changes of the text are the user's. The mode goes on
    // with the text it has just changed: the change events wait for the end
    // of its step, as their handlers may free the editor.
    const bool keyboardAction = FKeyboardAction;
    FKeyboardAction = true;
    LockChangeEvents(true);
    TFinally restore{[&] {
      if (!link.Alive()) return;
      LockChangeEvents(false);
      if (link.Alive()) FKeyboardAction = keyboardAction;
    }};
    switch (Key) {
      case VK_UP:
      case VK_DOWN:
        if (!HasPopupWindow()) {
          passOn = true;
          pass = false;
        }
        break;
      case VK_LEFT:
        if (Shift.Contains(ssCtrl)) {
          SendOwnKeyDown(VK_HOME);
          pass = FMode->PressHome();
        } else {
          const bool atBegin = FMode->IsCursorBegin();
          pass = FMode->PressLeft();
          passOn = !pass && atBegin;
        }
        break;
      case VK_RIGHT:
        if (Shift.Contains(ssCtrl)) {
          SendOwnKeyDown(VK_END);
          pass = FMode->PressEnd();
        } else {
          const bool atEnd = FMode->IsCursorEnd();
          pass = FMode->PressRight();
          passOn = !pass && atEnd;
        }
        break;
      case VK_DELETE:
        if (!Shift.Contains(ssShift))
          pass = FMode->PressDelete();
        else if (SelLength() == 0)
          pass = FMode->PressBackSpace();
        break;
      case VK_HOME:
        pass = FMode->PressHome();
        break;
      case VK_END:
        pass = FMode->PressEnd();
        break;
      default:
        break;
    }
  }
  if (!link.Alive()) {
    Key = 0;
    return;
  }
  if (passOn) FireAfterKeyDown(Key, Shift);
  if (!pass || Key == 0 || !link.Alive()) {
    Key = 0;
    return;
  }
  inherited::ProcessKeyDown(Key, Shift);
}

void TcxCustomMaskEdit::ProcessKeyPress(Char& Key) {
  if (!IsMasked()) {
    inherited::ProcessKeyPress(Key);
    return;
  }
  if (Key == 9 || Key == 27 || !CheckKeyPress(Key)) {
    Key = 0;
    return;
  }
  if (Key == 13) return;
  if (Key == 3 || Key == 22 || Key == 24) {
    inherited::ProcessKeyPress(Key);
    return;
  }
  if (Key < 32 && Key != 8) {
    // Other control characters are no text.
    Key = 0;
    return;
  }
  const bool keyboardAction = FKeyboardAction;
  FKeyboardAction = true;
  // The mode types into the inner edit and goes on with the text: the change
  // events wait for the end of its step, as their handlers may free the editor.
  TcxObjectLinkScope link(this);
  bool pass = false;
  {
    LockChangeEvents(true);
    TFinally restore{[&] {
      if (!link.Alive()) return;
      LockChangeEvents(false);
      if (link.Alive()) FKeyboardAction = keyboardAction;
    }};
    pass = Key == 8 ? FMode->PressBackSpace() : FMode->PressSymbol(Key);
  }
  if (!pass || !link.Alive()) Key = 0;
}

void TcxCustomMaskEdit::InnerEditWindowProc(TMessage& Message) {
  if (Message.Msg == WM_SETFOCUS && IsMasked() && InnerTextEdit() && InnerTextEdit()->GetAutoSelect())
    FMode->GotoEnd();
  inherited::InnerEditWindowProc(Message);
}

// The key that activates an in-place masked editor goes through the mode;
// meanwhile the inner edit only stops drawing, so the mode's own steps do
// not flicker.
void TcxCustomMaskEdit::HookInnerEditWindow() {
  if (!IsMasked()) {
    inherited::HookInnerEditWindow();
    return;
  }
  IcxInnerTextEdit* inner = InnerTextEdit();
  if (!inner || !inner->GetControl()->HandleAllocated()) return;
  SendMessageW(inner->GetControl()->Handle(), WM_SETREDRAW, FALSE, 0);
  FRedrawHeld = true;
}

void TcxCustomMaskEdit::UnhookInnerEditWindow() {
  if (!FRedrawHeld) {
    inherited::UnhookInnerEditWindow();
    return;
  }
  FRedrawHeld = false;
  IcxInnerTextEdit* inner = InnerTextEdit();
  if (!inner || !inner->GetControl()->HandleAllocated()) return;
  SendMessageW(inner->GetControl()->Handle(), WM_SETREDRAW, TRUE, 0);
  ::InvalidateRect(inner->GetControl()->Handle(), nullptr, TRUE);
}

void TcxCustomMaskEdit::DblClick() {
  if (IsMasked()) FMode->GotoEnd();
  inherited::DblClick();
}

void TcxCustomMaskEdit::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft && IsMasked()) FMode->LMouseDown();
  inherited::MouseDown(Button, Shift, X, Y);
}

void TcxCustomMaskEdit::MouseMove(TShiftState Shift, int X, int Y) {
  if (Shift.Contains(ssLeft) && IsMasked()) {
    // Dragging extends a selection as Shift does.
    const bool shiftOn = FShiftOn;
    FShiftOn = true;
    TFinally restore{[&] { FShiftOn = shiftOn; }};
    FMode->LMouseDown();
  }
  inherited::MouseMove(Shift, X, Y);
}

void TcxCustomMaskEdit::HandlePropertiesChanged(TObject* Sender) {
  TcxCustomMaskEditProperties* properties = ActiveProperties();
  if (!FMode || !properties) {
    inherited::HandlePropertiesChanged(Sender);
    return;
  }
  const String mask = properties->EditMask();
  bool maskChanged = FMode->EditMask() != mask || properties->FormatChanging();
  const bool kindChanged = FMode->MaskKindOfMode() != properties->MaskKind();
  const bool caseChanged = FMode->CharCase() != properties->CharCase();
  const bool echoChanged = FMode->EchoMode() != properties->EchoMode();
  // The mode reshapes the text while the properties are locked: the change
  // events of the new text wait for the end of it, as their handlers may
  // free the editor (and its properties and mode with it).
  TcxObjectLinkScope link(this);
  properties->LockUpdate(true);
  LockChangeEvents(true);
  {
    TFinally unlock{[&] {
      properties->LockUpdate(false);
      LockChangeEvents(false);
    }};
    bool restoreMask = false;
    if (kindChanged) {
      const bool wasStandard = FMode->MaskKindOfMode() == emkStandard;
      TObject::Free(FMode);
      FMode = nullptr;
      // A mask of the other family means nothing to the new mode: it is
      // cleared, and comes back only when it changed together with the kind.
      if (wasStandard != (properties->MaskKind() == emkStandard)) {
        properties->FEditMask.clear();
        restoreMask = true;
      }
      FMode = properties->SelectModeClassForKind(properties->MaskKind())(this, properties);
      const String effective = properties->EditMask();
      FMode->Compile(effective);
      if (!cxIsMaskEmpty(effective)) FMode->SynchronizeEditValue();
      properties->FEmptyString = FMode->GetEmptyString();
    }
    if (maskChanged) {
      if (properties->MaxLength() != 0) properties->SetMaxLength(0);
      FMode->Compile(mask);
      if (restoreMask) properties->FEditMask = mask;
      if (!cxIsMaskEmpty(mask)) {
        FMode->SynchronizeEditValue();
      } else if (FMode->MaskKindOfMode() == emkStandard && InnerTextEdit() && InnerTextEdit()->GetSelLength() == 1) {
        SetInternalSelection(InnerTextEdit()->GetSelStart(), 0);
      }
      properties->FEmptyString = FMode->GetEmptyString();
    }
    if (caseChanged) {
      if (properties->CharCase() == ecNormal && InnerTextEdit()) {
        InnerTextEdit()->SetCharCase(ecNormal);
        if (IsMasked()) FMode->SynchronizeEditValue();
      }
      FMode->SetCharCase(properties->CharCase());
    }
    if ((InnerTextEdit() && !VarIsNull(EditValue())) || !InnerTextEdit())
      if (IsMasked()) FMode->UpdateEditValue();
  }
  if (!link.Alive()) return;
  if (auto* regExpr = dynamic_cast<TcxMaskEditRegExprMode*>(FMode)) regExpr->SetRegExprCaseInsensitive();
  const int selStart = echoChanged && HandleAllocated() ? SelStart() : 0;
  const int selLength = echoChanged && HandleAllocated() ? SelLength() : 0;
  // The text brought in line with the new settings (a value clamped into new
  // bounds) fires the change handlers, which may free the editor.
  inherited::HandlePropertiesChanged(Sender);
  if (!link.Alive()) return;
  if (echoChanged) {
    if (HandleAllocated()) SetInternalSelection(selStart, selLength);
    // A handler may have freed the repository item whose settings these were.
    FMode->SetEchoMode(ActiveProperties()->EchoMode());
  }
  if ((kindChanged || caseChanged || maskChanged) && InnerTextEdit())
    FText = FMode->GetUpdatedText(GetInnerEditText(), true);
}

// ---------------------------------------------------------------------------
// Published classes, filter helper and module
// ---------------------------------------------------------------------------

BEGIN_CLASS(TcxCustomMaskEditProperties, TcxCustomTextEditProperties,
            (ConstructWith<TcxCustomMaskEditProperties, TPersistent>))
  DefaultValue(b.DeclareProp(L"AlwaysShowBlanksAndLiterals", &TcxCustomMaskEditProperties::AlwaysShowBlanksAndLiterals,
                             &TcxCustomMaskEditProperties::SetAlwaysShowBlanksAndLiterals),
               false);
  DefaultValue(b.DeclareProp(L"CaseInsensitive", &TcxCustomMaskEditProperties::CaseInsensitive,
                             &TcxCustomMaskEditProperties::SetCaseInsensitive),
               true);
  DefaultValue(b.DeclareProp(L"MaskKind", &TcxCustomMaskEditProperties::MaskKind,
                             &TcxCustomMaskEditProperties::SetMaskKind),
               emkStandard);
  b.DeclareProp(L"EditMask", &TcxCustomMaskEditProperties::StoredEditMask,
                &TcxCustomMaskEditProperties::SetStoredEditMask);
  DefaultValue(b.DeclareProp(L"IgnoreMaskBlank", &TcxCustomMaskEditProperties::IgnoreMaskBlank,
                             &TcxCustomMaskEditProperties::SetIgnoreMaskBlank),
               false);
  DefaultValue(b.Publish(L"ValidateOnEnter"), true);
END_CLASS

BEGIN_CLASS(TcxMaskEditProperties, TcxCustomMaskEditProperties, (ConstructWith<TcxMaskEditProperties, TPersistent>))
  b.Publish({L"Alignment", L"AlwaysShowBlanksAndLiterals", L"AssignedValues", L"CaseInsensitive", L"CharCase",
             L"EchoMode", L"EditMask", L"HideSelection", L"IgnoreMaskBlank", L"ImeMode", L"ImeName",
             L"IncrementalSearch", L"LookupItems", L"LookupItemsSorted", L"MaskKind", L"MaxLength", L"OEMConvert",
             L"PasswordChar", L"ReadOnly", L"UseLeftAlignmentOnEditing", L"OnNewLookupDisplayText"});
END_CLASS

BEGIN_CLASS(TcxCustomMaskEdit, TcxCustomTextEdit, (ConstructWith<TcxCustomMaskEdit, TComponent>))
  b.template Constructor<TComponent*, bool>();
  b.DeclareProp(L"Properties", &TcxCustomMaskEdit::Properties, &TcxCustomMaskEdit::SetProperties);
END_CLASS

BEGIN_CLASS(TcxMaskEdit, TcxCustomMaskEdit, (ConstructWith<TcxMaskEdit, TComponent>))
  b.template Constructor<TComponent*, bool>();
  cxPublishTextKindEditor(b);
END_CLASS

TcxCustomFilterEditHelperClass TcxFilterMaskEditHelper::Instance() {
  static const TcxFilterMaskEditHelper instance;
  return &instance;
}

TcxCustomEditPropertiesClass TcxFilterMaskEditHelper::GetFilterEditPropertiesClass() const {
  return TcxCustomEditPropertiesClass::Of<TcxMaskEditProperties>();
}

TcxFilterControlOperators TcxFilterMaskEditHelper::GetSupportedFilterOperators(TcxCustomEditProperties* AProperties,
                                                                               TcxValueTypeClass AValueTypeClass,
                                                                               bool AExtendedSet) const {
  TcxFilterControlOperators result =
      TcxCustomFilterEditHelper::GetSupportedFilterOperators(AProperties, AValueTypeClass, AExtendedSet);
  auto* properties = dynamic_cast<TcxCustomMaskEditProperties*>(AProperties);
  if (properties && properties->IsMasked()) {
    // A pattern with wildcards would not satisfy the mask.
    result.Exclude(fcoLike);
    result.Exclude(fcoNotLike);
  }
  return result;
}

void TcxFilterMaskEditHelper::InitializeProperties(TcxCustomEditProperties* AProperties,
                                                   TcxCustomEditProperties* AEditProperties, bool AHasButtons) const {
  TcxFilterTextEditHelper::InitializeProperties(AProperties, AEditProperties, AHasButtons);
  auto* properties = dynamic_cast<TcxCustomMaskEditProperties*>(AProperties);
  auto* source = dynamic_cast<TcxCustomMaskEditProperties*>(AEditProperties);
  if (!properties) return;
  // A filter value is a whole text, typed in the extended mode's way.
  if (source && source->MaskKind() == emkRegExpr) {
    const String mask = properties->EditMask();
    properties->SetMaskKind(emkRegExprEx);
    properties->SetEditMask(mask);
  }
  properties->SetAutoSelect(!properties->IsMasked());
}

namespace {
int& MaskEditInitCount() {
  static int count = 0;
  return count;
}
}  // namespace

void cxMaskEditInitialize() {
  if (MaskEditInitCount()++ > 0) return;
  RegisterClass(TcxMaskEdit::StaticClass());
  cxEditPropertiesRegistry()->Register(TcxMaskEditProperties::StaticClass(),
                                       cxLookUpResourceString(&scxSEditRepositoryMaskItem));
  cxFilterEditsControllerInstance()->Register(TcxMaskEditProperties::StaticClass(), TcxFilterMaskEditHelper::Instance());
}

void cxMaskEditFinalize() {
  if (MaskEditInitCount() == 0 || --MaskEditInitCount() > 0) return;
  UnRegisterClass(TcxMaskEdit::StaticClass());
  if (cxFilterEditsControllerExists())
    cxFilterEditsControllerInstance()->Unregister(TcxMaskEditProperties::StaticClass(),
                                                  TcxFilterMaskEditHelper::Instance());
  if (cxEditPropertiesRegistryExists()) cxEditPropertiesRegistry()->Unregister(TcxMaskEditProperties::StaticClass());
}
