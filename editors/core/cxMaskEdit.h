// The masked editor: the text editor with an input mask. While a mask is in
// effect its keys, mouse presses, pastes and text changes go to a mask mode
// (cxMaskEditModes.h) chosen by the mask kind, and validation asks for a text
// that fully satisfies the mask.
#pragma once

#include "editors/core/cxMaskEditModes.h"
#include "editors/core/cxTextEdit.h"

class TcxCustomMaskEditProperties : public TcxCustomTextEditProperties {
  DECLARE_CLASS(TcxCustomMaskEditProperties, TcxCustomTextEditProperties)
  explicit TcxCustomMaskEditProperties(TPersistent* AOwner);
  ~TcxCustomMaskEditProperties() override;
  void Assign(TPersistent* Source) override;

  // ---- introduced
  virtual TcxMaskEditModeClass SelectModeClassForKind(TcxEditMaskKind AKind);

  // ---- overrides
  void CallOnPropertiesChanged() override;
  TcxCustomEditClass GetContainerClass() const override;
  bool UsesLookup() override { return !IsMasked() && TcxCustomTextEditProperties::UsesLookup(); }
  bool IsEditValueValid(Variant& AEditValue, bool AEditFocused) override;
  TcxEditDisplayFormatOptions QueryDisplayFormatOptions() override;
  void PrepareDisplayValue(const Variant& AEditValue, Variant& ADisplayValue, bool AEditFocused) override;
  void ValidateDisplayValue(Variant& ADisplayValue, String& AErrorText, TObject* AEdit, bool& AError) override;
  void SetCharCase(TEditCharCase Value) override;
  void HandleMaxLengthChanged() override;

  // ---- settings
  bool AlwaysShowBlanksAndLiterals() const { return FAlwaysShowBlanksAndLiterals; }
  void SetAlwaysShowBlanksAndLiterals(bool Value);
  bool CaseInsensitive() const { return FCaseInsensitive; }
  void SetCaseInsensitive(bool Value);
  TcxEditMask EditMask();
  void SetEditMask(const TcxEditMask& Value);
  bool IgnoreMaskBlank() const { return FIgnoreMaskBlank; }
  void SetIgnoreMaskBlank(bool Value) { FIgnoreMaskBlank = Value; }
  TcxEditMaskKind MaskKind() const { return FMaskKind; }
  void SetMaskKind(TcxEditMaskKind Value);
  bool IsMasked() { return !cxIsMaskEmpty(EditMask()); }
  const String& EmptyString() const { return FEmptyString; }

 private:
  friend class TcxCustomMaskEdit;
  // The stored mask as the stream reads and writes it.
  TcxEditMask StoredEditMask() const { return FEditMask; }
  void SetStoredEditMask(const TcxEditMask& Value) { SetEditMask(Value); }
  TcxMaskEditCustomMode* TempMode();

  bool FAlwaysShowBlanksAndLiterals = false;
  bool FCaseInsensitive = true;
  TcxEditMask FEditMask;
  String FEmptyString;
  bool FIgnoreMaskBlank = false;
  TcxEditMaskKind FMaskKind = emkStandard;
  bool FMaxLengthSetting = false;
  TcxMaskEditCustomMode* FTempMode = nullptr;
};

class TcxCustomMaskEdit : public TcxCustomTextEdit {
  DECLARE_CLASS(TcxCustomMaskEdit, TcxCustomTextEdit)
  explicit TcxCustomMaskEdit(TComponent* AOwner) : TcxCustomMaskEdit(AOwner, false) {}
  TcxCustomMaskEdit(TComponent* AOwner, bool AIsInplace) : TcxCustomTextEdit(AOwner, AIsInplace) {}
  ~TcxCustomMaskEdit() override;

  TcxCustomMaskEditProperties* ActiveProperties() {
    return static_cast<TcxCustomMaskEditProperties*>(TcxCustomTextEdit::ActiveProperties());
  }
  TcxCustomMaskEditProperties* Properties() const {
    return static_cast<TcxCustomMaskEditProperties*>(TcxCustomTextEdit::Properties());
  }
  void SetProperties(TcxCustomMaskEditProperties* Value) { TcxCustomEdit::Properties()->Assign(Value); }

  // ---- introduced, in slot order
  virtual bool IsMaskInEffect() { return true; }
  virtual bool IsSymbolAllowedAt(Char& /*ASymbol*/, int /*APosition*/) { return true; }
  virtual void ApplyTextAsDisplayValue();

  String EditText();
  void SetEditText(const String& Value);
  TcxMaskEditCustomMode* Mode() const { return FMode; }
  bool ShiftOn() const { return FShiftOn; }
  void SetShiftOn(bool Value) { FShiftOn = Value; }
  // A mask is set and in effect.
  bool IsMasked();

  // ---- what the modes ask of the editor
  // The key goes to the inner edit as the editor's own: no key events.
  void SendOwnKeyDown(Word AKey);
  void SendOwnChar(Char AChar);
  // Moves the inner edit's selection without the mode hearing of it.
  void SetInternalSelection(int AStart, int ALength);
  void PutInnerText(const String& AText) { SetInnerEditValue(Variant(AText)); }
  void SetInternalEditValueForMode(const Variant& AValue) { SetInternalEditValue(AValue); }

  // ---- overrides
  // Not while a mask is set, and only where the text editor allows it.
  bool CanSpellCheck() override {
    return cxIsMaskEmpty(ActiveProperties()->EditMask()) && TcxCustomTextEdit::CanSpellCheck();
  }
  void ApplyDisplayValue(const Variant& AValue) override;
  void UpdateTextFromEditValue() override;
  void ReadWindowText(String& AText) override;
  bool WriteWindowText(const String& AText) override;
  void PrepareEditValue(const Variant& ADisplayValue, Variant& AEditValue, bool AEditFocused) override;
  void Loaded() override;
  void ClearSelection() override;
  void CutToClipboard() override;
  void PasteFromClipboard() override;
  void SetSelText(const String& Value) override;
  bool TakeForeignInnerText(TMessage& Message) override;
  void HandleInnerSelChange(TObject* Sender) override;
  void HandleInnerUndo() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(Char& Key) override;
  void KeyUp(Word& Key, TShiftState Shift) override;

 protected:
  void InitializeEdit() override;
  TcxCustomEditPropertiesClass GetPropertiesClass() const override;
  void ProcessKeyDown(Word& Key, TShiftState Shift) override;
  void ProcessKeyPress(Char& Key) override;
  void HandleContentChange() override;
  // The inner edit reports a change only from its window: without one the
  // value text is taken from what it now holds here.
  void SetInnerEditValue(const Variant& AValue) override;
  void HandlePropertiesChanged(TObject* Sender) override;
  void InnerEditWindowProc(TMessage& Message) override;
  void HookInnerEditWindow() override;
  void UnhookInnerEditWindow() override;
  void DblClick() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;

 private:
  String FormatForDisplay(const String& AText);
  void ReplaceSelectionThroughMode(const String& AText);
  // The selection (the callers see that there is one) goes as the mode's Delete takes it out.
  void DeleteSelectionThroughMode();

  bool FInternalTextSelection = false;
  TcxMaskEditCustomMode* FMode = nullptr;
  bool FMyMessage = false;
  bool FShiftOn = false;
  bool FRedrawHeld = false;
};

class TcxMaskEditProperties : public TcxCustomMaskEditProperties {
  DECLARE_CLASS(TcxMaskEditProperties, TcxCustomMaskEditProperties)
  using TcxCustomMaskEditProperties::TcxCustomMaskEditProperties;
};

class TcxMaskEdit : public TcxCustomMaskEdit {
  DECLARE_CLASS(TcxMaskEdit, TcxCustomMaskEdit)
  using TcxCustomMaskEdit::TcxCustomMaskEdit;
  TcxMaskEditProperties* Properties() const { return static_cast<TcxMaskEditProperties*>(TcxCustomMaskEdit::Properties()); }
  TcxMaskEditProperties* ActiveProperties() {
    return static_cast<TcxMaskEditProperties*>(TcxCustomMaskEdit::ActiveProperties());
  }
  bool SupportsSpelling() override { return CanSpellCheck(); }

 protected:
  TcxCustomEditPropertiesClass GetPropertiesClass() const override;
};

// Filter rows that edit masked values.
class TcxFilterMaskEditHelper : public TcxFilterTextEditHelper {
 public:
  static TcxCustomFilterEditHelperClass Instance();
  TcxCustomEditPropertiesClass GetFilterEditPropertiesClass() const override;
  TcxFilterControlOperators GetSupportedFilterOperators(TcxCustomEditProperties* AProperties,
                                                        TcxValueTypeClass AValueTypeClass,
                                                        bool AExtendedSet) const override;
  void InitializeProperties(TcxCustomEditProperties* AProperties, TcxCustomEditProperties* AEditProperties,
                            bool AHasButtons) const override;
};

void cxMaskEditInitialize();
void cxMaskEditFinalize();
