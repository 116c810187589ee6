// The text editor: keeps its edit value, the display value and the inner
// edit's text in step; selection, clipboard, placement of the inner edit,
// window-text messages and the spell-checker hook points; its keys and the
// incremental search over the lookup items (cxTextEditKeys.cpp).
#pragma once

#include "editors/core/cxEdit.h"
#include "editors/core/cxFilterEditsController.h"
#include "editors/core/cxTextEditInner.h"
#include "editors/core/cxTextEditLookupData.h"
#include "editors/core/cxTextEditProperties.h"

#include <optional>

class TcxCustomTextEdit : public TcxCustomEdit, public IcxFormatControllerListener {
  DECLARE_CLASS(TcxCustomTextEdit, TcxCustomEdit)
  explicit TcxCustomTextEdit(TComponent* AOwner) : TcxCustomTextEdit(AOwner, false) {}
  TcxCustomTextEdit(TComponent* AOwner, bool AIsInplace) : TcxCustomEdit(AOwner, AIsInplace) {}
  void BeforeDestruction() override;
  ~TcxCustomTextEdit() override;

  TcxCustomTextEditProperties* ActiveProperties() {
    return static_cast<TcxCustomTextEditProperties*>(TcxCustomEdit::ActiveProperties());
  }
  TcxCustomTextEditProperties* Properties() const {
    return static_cast<TcxCustomTextEditProperties*>(TcxCustomEdit::Properties());
  }
  void SetProperties(TcxCustomTextEditProperties* Value) { TcxCustomEdit::Properties()->Assign(Value); }
  IcxInnerTextEdit* InnerTextEdit() const { return dynamic_cast<IcxInnerTextEdit*>(InnerEdit()); }
  // The drag a mouse press starts in automatic drag mode, with the mouse's settings.
  void BeginAutoDrag() { BeginDrag(ControlsHooks().DragImmediate, ControlsHooks().DragThreshold); }
  // The input method settings, taken over from the properties whenever they
  // change. Set on the editor, they are set in its own properties, which are
  // what the inner edit uses and what the stream keeps.
  TImeMode ImeMode() const { return FImeMode; }
  void SetImeMode(TImeMode Value);
  TImeName ImeName() const { return FImeName; }
  void SetImeName(const TImeName& Value);
  IcxTextEditLookupData* ILookupData() const { return FLookupData; }
  TcxCustomTextEditLookupData* LookupData() const { return FLookupData; }

  // ---- introduced, in slot order
  virtual bool CanSpellCheck();
  void HandleFormatChanged() override;
  virtual void RedrawMisspellings();
  virtual void NotifyTextScrolled();
  virtual void NotifySelectionMoved();
  virtual void NotifyTextChanged();
  virtual void DispatchSpellCheckerMessage(TMessage& Message);
  virtual void UpdateInnerEditAppearance();
  virtual bool PrepareSelTextReplacement(const String& AText, String& ANewText, int& ANewSelStart);
  virtual void CheckValueRangeIfNeeded();
  virtual void EnforceValueRange() {}
  // False when a handler freed the editor.
  virtual bool CallOnNewLookupDisplayText(const String& AText);
  virtual int GetTextLineHeight();
  virtual int ItemIndex();
  virtual TObject* ItemObject();
  virtual bool CanStepLookupItems(bool /*AByMouseWheel*/) { return false; }
  virtual void HandleLookupCurrentChanged(TObject* Sender);
  virtual void ReadWindowText(String& AText);
  virtual bool WriteWindowText(const String& AText) { return TrySetDisplayText(AText); }
  // A WM_SETTEXT or EM_REPLACESEL that another window sent to the inner edit
  // window: true when the editor took the text its own way (a mask shapes
  // it), with the message's result set; false lets the inner edit take it.
  virtual bool TakeForeignInnerText(TMessage&) { return false; }
  virtual void ItemIndexToLookupKey(int AIndex, Variant& AKey) { AKey = Variant(AIndex); }
  virtual void LookupKeyToEditValue(const Variant& AKey, Variant& AEditValue);
  virtual int LookupKeyToItemIndex(const Variant& AKey);
  virtual bool IsOutsideDataStorage();
  virtual void ResetFindSelection();
  virtual void HandleInnerSelChange(TObject*) {}
  virtual void SetEditingText(const String& Value);
  virtual void SetItemIndex(int Value);
  virtual void SetSelText(const String& Value);
  virtual void HandleInnerUndo() {}
  virtual void SynchronizeDisplayWithViewStyle();
  virtual void ClearSelection();
  virtual void Undo() { Reset(); }

  // ---- value and text
  // Text editors store their text: the edit value is the display value.
  void PrepareEditValue(const Variant& ADisplayValue, Variant& AEditValue, bool AEditFocused) override;
  String EditingText() { return Text(); }
  void SetItemObject(TObject* Value);
  bool FindSelection() const { return FFindSelection; }
  void SetFindSelection(bool Value);
  int SelStart();
  void SetSelStart(int Value);
  int SelLength();
  void SetSelLength(int Value);
  String SelText();
  int CursorPos();
  String TextHint();
  void SetTextHint(const String& Value);
  bool BeepOnEnter() const { return FBeepOnEnter; }
  void SetBeepOnEnter(bool Value) { FBeepOnEnter = Value; }
  bool IsPopupWindowJustClosed() const { return FIsPopupWindowJustClosed; }
  void SetIsPopupWindowJustClosed(bool Value) { FIsPopupWindowJustClosed = Value; }
  bool LookupDataTextChangedLocked() const { return FLookupDataTextChangedLocked; }
  void SetLookupDataTextChangedLocked(bool Value) { FLookupDataTextChangedLocked = Value; }
  bool IsEditModeSwitching() const { return FEditModeSetting; }
  // Answers whether the text was accepted.
  bool TrySetDisplayText(const String& AText) override;
  void RecalculateDisplayText() override;
  void UpdateTextFromEditValue() override;
  void UpdateEditValueFromText() override;
  void ApplyDisplayValue(const Variant& AValue) override;

  // ---- selection and clipboard
  void SelectAll() override;
  void CopyToClipboard() override;
  void CutToClipboard() override;
  void PasteFromClipboard() override;
  void SetSelection(int ASelStart, int ASelLength);
  void Activate(TcxCustomEditData*& AEditData) override;
  void ApplySpellCheckerText(const String& AText, bool APost) override;

  // ---- keys (cxTextEditKeys.cpp)
  bool IsEditingKeyDown(Word Key, TShiftState Shift) override;
  bool IsEditingChar(Char AChar) override;
  bool HasTextBaseLine() override { return true; }
  int GetTextBaseLine() override;
  bool IsEditClass() override;
  bool IsInnerEditMissing() { return InnerTextEdit() == nullptr; }
  void Loaded() override;
  bool IsChildWindow(HWND AWnd) override;
  void SetScrollBarsParameters(bool AIsScrolling = false) override;
  void FillSizeProperties(TcxEditSizeProperties& ASizeProperties) override;
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;

 protected:
  void InitializeEdit() override;
  TcxCustomEditPropertiesClass GetPropertiesClass() const override;
  TcxInnerEditClass GetInnerEditClass() const override;
  bool AllowsEditing() override { return ActiveProperties()->GetEditingStyle() != esNoEdit; }
  bool HandlesNavigationKeys() override { return true; }
  void ProcessKeyDown(Word& Key, TShiftState Shift) override;
  void ProcessKeyPress(Char& Key) override;
  void KeyPress(Char& Key) override;
  String GetInnerEditText() override;
  Variant GetValueFromEditingText() override { return Variant(Text()); }
  void SetInnerEditValue(const Variant& AValue) override;
  bool IsCharAcceptable(Char AChar) override;
  TcxContainerInnerControlBounds CalcChildVisiblePart(const TRect& AAlignRect, TWinControl* AChild) override;
  bool InnerControlFallbackHandler(TMessage& Message) override;
  void HandleFocusChanged() override;
  bool UpdateStateAt(const TPoint& AMousePos, TcxMouseButton AButton, TShiftState AShift) override;
  void NotifyEditValueChanged() override;
  void TakeColorAndFontFromStyle(TObject* ASender) override;
  void InnerEditWindowProc(TMessage& Message) override;
  void UnhookInnerEditWindow() override;
  void DoExit() override;
  void HandlePropertiesChanged(TObject* Sender) override;
  void HandleContentChange() override;
  void ApplyDisplayValuePreservingState(const Variant& AValue) override;
  void CheckDisplayValue(Variant& ADisplayValue, String& AErrorText, bool& AError) override;
  void PositionInnerEdit() override;
  void WndProc(TMessage& Message) override;
  void StepLookupItems(TcxEditLookupDataGoDirection ADirection);
  bool FindAndSelect(String& AText);
  void UpdateSpellCheckerScroll();
  IcxInnerTextEdit* InnerEditShowingSelection();

  bool FBeepOnEnter = true;
  bool FDisableRefresh = false;
  bool FFindSelection = false;
  bool FInternalTextSetting = false;
  bool FIsDisplayValueSynchronizing = false;
  int FLastFirstVisibleCharIndex = 0;
  int FLastSelLength = 0;
  int FLastSelPosition = 0;
  bool FLookupItemsScrolling = false;
  String FText;
  bool FInnerEditPositionAdjusting = false;
  bool FIsPopupWindowJustClosed = false;
  TcxCustomTextEditLookupData* FLookupData = nullptr;
  bool FLookupDataTextChangedLocked = false;
  bool FIsChangeBySpellChecker = false;
  // An item index read from a stream, kept until loading ends: the items it
  // names may be read after it.
  std::optional<int> FLoadedItemIndex;
  // The first half of a character of two code units typed into a list
  // style: the search waits for the second half.
  Char FPendingHighSurrogate = 0;
  // While a typed key is searched, a list style's check of the text against
  // changed items waits for the key to finish: an application that refills
  // its suggestions from the change handler passes through lists (an empty
  // one after clearing) that would otherwise wipe the text just typed.
  int FListTextCheckDeferCount = 0;
  bool FListTextCheckPending = false;

 private:
  friend class TcxCustomInnerTextEdit;
  friend class TcxCustomInnerTextEditHelper;
  friend class TcxCustomTextEditLookupData;
  bool FFormatListening = false;
  TImeMode FImeMode = imDontCare;
  TImeName FImeName;
};

class TcxTextEdit : public TcxCustomTextEdit {
  DECLARE_CLASS(TcxTextEdit, TcxCustomTextEdit)
  using TcxCustomTextEdit::TcxCustomTextEdit;
  TcxTextEditProperties* Properties() const { return static_cast<TcxTextEditProperties*>(TcxCustomTextEdit::Properties()); }
  TcxTextEditProperties* ActiveProperties() {
    return static_cast<TcxTextEditProperties*>(TcxCustomTextEdit::ActiveProperties());
  }
  bool SupportsSpelling() override { return CanSpellCheck(); }

 protected:
  TcxCustomEditPropertiesClass GetPropertiesClass() const override;
};

// What every standalone editor of the text kind publishes (the text, mask,
// button and popup editors): one list, so a stored form reads the same names
// on each of them.
template <class T>
void cxPublishTextKindEditor(TClassBuilder<T>& b) {
  DefaultValue(b.Publish(L"BeepOnEnter"), true);
  b.Publish({L"AutoSize", L"ParentColor"});
  PublishControl(b, {L"Anchors", L"Constraints", L"DragCursor", L"DragKind", L"DragMode", L"Enabled", L"ImeMode",
                     L"ImeName", L"ParentFont", L"ParentShowHint", L"PopupMenu", L"Properties", L"ShowHint",
                     L"Style", L"StyleDisabled", L"StyleFocused", L"StyleHot", L"TabOrder", L"TabStop", L"Text",
                     L"TextHint", L"Visible", L"OnClick", L"OnContextPopup", L"OnDblClick", L"OnDragDrop",
                     L"OnDragOver", L"OnEditing", L"OnEndDock", L"OnEndDrag", L"OnEnter", L"OnExit", L"OnKeyDown",
                     L"OnKeyPress", L"OnKeyUp", L"OnMouseDown", L"OnMouseEnter", L"OnMouseLeave", L"OnMouseMove",
                     L"OnMouseUp", L"OnStartDock", L"OnStartDrag"});
}

// Filter rows that edit text values.
class TcxFilterTextEditHelper : public TcxCustomFilterEditHelper {
 public:
  static TcxCustomFilterEditHelperClass Instance();
  TcxCustomEditPropertiesClass GetFilterEditPropertiesClass() const override;
  void InitializeProperties(TcxCustomEditProperties* AProperties, TcxCustomEditProperties* AEditProperties,
                            bool AHasButtons) const override;
  void SetFilterValue(TcxCustomEdit* AEdit, TcxCustomEditProperties* AEditProperties,
                      const Variant& AValue) const override;
};

UINT cxRedrawMisspellingsMessage();
UINT cxSpellCheckerAutoCorrectMessage();

// The record of an auto-correction request; lParam points at it.
struct TcxSpellCheckerAutoCorrectWordInfo {
  const wchar_t* NewWord;
  int SelStart;
  int SelLength;
  int CaretPos;
};

void cxTextEditInitialize();
void cxTextEditFinalize();
