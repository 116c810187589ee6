// The inner text edit: the real single-line edit window inside every text
// editor. It hands its keys and mouse to the editor first, lets the editor
// swallow keys, keeps the system edit from beeping, framing or erasing,
// tracks double-byte IME characters and paints right or centred text
// itself while it is left-aligned for editing and not focused.
#pragma once

#include "editors/core/cxEditInner.h"
#include "editors/core/cxTextEditProperties.h"
#include "foundation/cxClassesComponents.h"
#include "platform/gui/StdCtrls.h"

class TcxCustomTextEdit;
class TcxCustomInnerTextEdit;

// {263EBB8D-1EA9-4CAC-8367-ADD74D2A9651}
inline constexpr GUID IID_IcxInnerTextEdit = {
    0x263EBB8D, 0x1EA9, 0x4CAC, {0x83, 0x67, 0xAD, 0xD7, 0x4D, 0x2A, 0x96, 0x51}};

// What a text editor asks of its inner edit.
class IcxInnerTextEdit : public IcxCustomInnerEdit {
 public:
  virtual LRESULT CallDefWndProc(UINT AMsg, WPARAM WParam, LPARAM LParam) = 0;
  virtual Variant GetEditValue() = 0;
  virtual void SetEditValue(const Variant& Value) = 0;
  virtual TNotifyEvent GetOnChange() = 0;
  virtual bool GetReadOnly() = 0;
  virtual void LockBounds(bool ALock) = 0;
  virtual void ClearSelection() = 0;
  virtual void CopyToClipboard() = 0;
  virtual void SelectAll() = 0;
  virtual TAlignment GetAlignment() = 0;
  virtual void SetAlignment(TAlignment Value) = 0;
  virtual bool GetUseLeftAlignmentOnEditing() = 0;
  virtual void SetUseLeftAlignmentOnEditing(bool Value) = 0;
  virtual bool GetAutoSelect() = 0;
  virtual void SetAutoSelect(bool Value) = 0;
  virtual TEditCharCase GetCharCase() = 0;
  virtual void SetCharCase(TEditCharCase Value) = 0;
  virtual bool GetHideSelection() = 0;
  virtual void SetHideSelection(bool Value) = 0;
  virtual int GetMaxLength() = 0;
  virtual void SetMaxLength(int Value) = 0;
  virtual bool GetOEMConvert() = 0;
  virtual void SetOEMConvert(bool Value) = 0;
  virtual String GetTextHint() = 0;
  virtual void SetTextHint(const String& Value) = 0;
  virtual String GetSelText() = 0;
  virtual void SetSelText(const String& Value) = 0;
  virtual TImeMode GetImeMode() = 0;
  virtual void SetImeMode(TImeMode Value) = 0;
  virtual TImeName GetImeName() = 0;
  virtual void SetImeName(const TImeName& Value) = 0;
  virtual TcxEditEchoMode GetEchoMode() = 0;
  virtual void SetEchoMode(TcxEditEchoMode Value) = 0;
  virtual Char GetPasswordChar() = 0;
  virtual void SetPasswordChar(Char Value) = 0;
  virtual int GetFirstVisibleCharIndex() = 0;
  virtual Char GetImeLastChar() = 0;
  virtual bool GetInternalUpdating() = 0;
  virtual void SetInternalUpdating(bool Value) = 0;
  virtual bool GetIsInplace() = 0;
  virtual bool GetMultiLine() = 0;
  virtual TNotifyEvent GetOnSelChange() = 0;
  virtual void SetOnSelChange(const TNotifyEvent& Value) = 0;
  virtual int GetSelStart() = 0;
  virtual void SetSelStart(int Value) = 0;
  virtual int GetSelLength() = 0;
  virtual void SetSelLength(int Value) = 0;

 protected:
  ~IcxInnerTextEdit() = default;
};

// Implements IcxInnerTextEdit on the inner edit's behalf; keeps the
// selection while a double-byte IME character is being delivered.
class TcxCustomInnerTextEditHelper : public TcxInterfacedPersistent, public IcxInnerTextEdit {
  DECLARE_CLASS(TcxCustomInnerTextEditHelper, TcxInterfacedPersistent)
  explicit TcxCustomInnerTextEditHelper(TcxCustomInnerTextEdit* AEdit);

  // IcxContainerInnerControl / IcxCustomInnerEdit
  TWinControl* GetControl() override;
  TcxContainer* GetControlContainer() override;
  void SetInnerEditParent(TWinControl* AParent) override;
  void SetInnerEditReadOnly(bool AValue) override;
  void SetInnerEditOnChange(const TNotifyEvent& AHandler) override;
  void SafeSetFocus() override;
  bool CanProcessClipboardMessages() override { return false; }
  // IcxInnerTextEdit
  LRESULT CallDefWndProc(UINT AMsg, WPARAM WParam, LPARAM LParam) override;
  Variant GetEditValue() override;
  void SetEditValue(const Variant& Value) override;
  TNotifyEvent GetOnChange() override;
  bool GetReadOnly() override;
  void LockBounds(bool ALock) override;
  void ClearSelection() override;
  void CopyToClipboard() override;
  void SelectAll() override;
  TAlignment GetAlignment() override;
  void SetAlignment(TAlignment Value) override;
  bool GetUseLeftAlignmentOnEditing() override;
  void SetUseLeftAlignmentOnEditing(bool Value) override;
  bool GetAutoSelect() override;
  void SetAutoSelect(bool Value) override;
  TEditCharCase GetCharCase() override;
  void SetCharCase(TEditCharCase Value) override;
  bool GetHideSelection() override;
  void SetHideSelection(bool Value) override;
  int GetMaxLength() override;
  void SetMaxLength(int Value) override;
  bool GetOEMConvert() override;
  void SetOEMConvert(bool Value) override;
  String GetTextHint() override;
  void SetTextHint(const String& Value) override;
  String GetSelText() override;
  void SetSelText(const String& Value) override;
  TImeMode GetImeMode() override;
  void SetImeMode(TImeMode Value) override;
  TImeName GetImeName() override;
  void SetImeName(const TImeName& Value) override;
  TcxEditEchoMode GetEchoMode() override;
  void SetEchoMode(TcxEditEchoMode Value) override;
  Char GetPasswordChar() override;
  void SetPasswordChar(Char Value) override;
  int GetFirstVisibleCharIndex() override;
  Char GetImeLastChar() override;
  bool GetInternalUpdating() override;
  void SetInternalUpdating(bool Value) override;
  bool GetIsInplace() override;
  bool GetMultiLine() override { return false; }
  TNotifyEvent GetOnSelChange() override;
  void SetOnSelChange(const TNotifyEvent& Value) override;
  int GetSelStart() override;
  void SetSelStart(int Value) override;
  int GetSelLength() override;
  void SetSelLength(int Value) override;

  TcxCustomInnerTextEdit* Edit() const { return FEdit; }

 private:
  friend class TcxCustomInnerTextEdit;
  TcxCustomInnerTextEdit* FEdit;
  int FSelLength = 0;
  int FSelStart = 0;
};

class TcxCustomInnerTextEdit : public TCustomEdit, public IcxInnerEditHelper {
  DECLARE_CLASS(TcxCustomInnerTextEdit, TCustomEdit)
  explicit TcxCustomInnerTextEdit(TComponent* AOwner);
  ~TcxCustomInnerTextEdit() override;

  IcxCustomInnerEdit* GetHelper() override { return FHelper; }
  TcxCustomInnerTextEditHelper* Helper() const { return FHelper; }
  TcxCustomTextEdit* Container() const;

  void DragDrop(TObject* Source, int X, int Y) override;
  // The platform first, then the editor's data binding.
  bool ExecuteAction(TBasicAction* Action) override;
  bool UpdateAction(TBasicAction* Action) override;
  bool CanFocus() override;
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  void DefaultHandler(void* Message) override;
  // Left margin 0, right margin 1.
  virtual void AdjustMargins();
  virtual void MouseEntered(TControl*) {}
  virtual void MouseLeft(TControl* AControl);

  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(Char& Key) override;
  void KeyUp(Word& Key, TShiftState Shift) override;
  bool DoMouseWheel(TShiftState, int, TPoint) override { return false; }
  // A change of the text that would leave a mark the system edit cannot lay
  // out (see cxTextEditWithoutStrayMarks) is changed before the edit sees
  // it: the inserted text loses its stray marks and the replaced range grows
  // over the marks that would follow no Lao letter. False when nothing is
  // left to do (a single stray mark typed).
  bool GuardStrayMarks(int& AStart, int& AEnd, String& AInsert);
  bool GuardCharStrayMarks(TMessage& Message);
  void CallDefaultSelection(int AStart, int AEnd);

 protected:
  // Delete, Backspace, a clear or a cut about to reach the system edit: the
  // range it takes grows over a character of two code units and over the
  // marks it would leave stray.
  void GuardDeletionStrayMarks(TMessage& Message);
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void CreateHandle() override;
  void CreateWindowHandle(const TCreateParams& Params) override;
  void WndProc(TMessage& Message) override;
  void DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) override;
  void Click() override;
  void DblClick() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

 private:
  friend class TcxCustomInnerTextEditHelper;
  TAlignment EffectiveWindowAlignment();
  bool PaintsAlignedTextItself();
  bool SendsClipboardKeyAsMessage(Word Key, TShiftState Shift);
  void PaintAlignedText(TMessage& Message);
  void RecreateInnerWindow();

  TAlignment FAlignment = taLeftJustify;
  TcxEditEchoMode FEchoMode = eemNormal;
  TcxCustomInnerTextEditHelper* FHelper = nullptr;
  int FImeCharCount = 0;
  Char FImeLastChar = 0;
  bool FInternalUpdating = false;
  // Above 0 while the editor writes its own text: a WM_SETTEXT or
  // EM_REPLACESEL seen meanwhile is the editor's, not another window's.
  int FOwnTextWrites = 0;
  bool FIsCreating = true;
  int FLockBoundsCount = 0;
  Char FPasswordChar = 0;
  bool FDropLowSurrogate = false;
  bool FRepaintOnGlass = false;
  bool FUseLeftAlignmentOnEditing = true;
  TNotifyEvent FOnSelChange;
};

// The selection (and the text, when asked) before a key reaches the edit.
struct TcxCustomInnerTextEditPrevState {
  bool IsPrevTextSaved = false;
  String PrevText;
  int PrevSelLength = 0;
  int PrevSelStart = 0;
};

void cxSaveInnerEditState(IcxInnerTextEdit* AInnerEdit, bool ASaveText, TcxCustomInnerTextEditPrevState& AState);
// A change of letter case alone does not count.
bool cxInnerEditStateChanged(IcxInnerTextEdit* AInnerEdit, const TcxCustomInnerTextEditPrevState& ASavedState);

// The text without the marks the platform's edit control cannot lay out: a
// mark of one script (a Lao tone mark, a Hebrew point, an Arabic vowel sign)
// that follows no letter of its script (a digit or an unassigned code point of
// its block is none). Such a mark has nothing to sit on, and
// the system edit of this platform faults while it lays one out after a
// character of another script. The generic combining marks (accents) sit on
// anything and stay. APosition, when given, is moved back by the marks taken
// out before it.
String cxTextEditWithoutStrayMarks(const String& AText, int* APosition = nullptr);
