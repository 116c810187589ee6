// The base of every editor with a popup: it owns the popup window, opens it
// on the drop-down button, F4, Alt+Down or a typed character, closes it with
// the first recorded reason, takes the value over from a lookup list shown
// in the popup, posts when asked and remembers a size the user gave it.
#pragma once

#include "editors/core/cxDropDownEditPopup.h"
#include "editors/core/cxMaskEdit.h"
#include "editors/core/cxTextEditInner.h"
#include "editors/core/cxTextEditViewData.h"
#include "foundation/cxLookAndFeels.h"

class TcxCustomDropDownEdit;

using TcxCloseQueryEvent = TClosure<void(TObject* Sender, bool& CanClose)>;

class TcxCustomDropDownEditProperties : public TcxCustomMaskEditProperties {
  DECLARE_CLASS(TcxCustomDropDownEditProperties, TcxCustomMaskEditProperties)
  using TcxCustomMaskEditProperties::TcxCustomMaskEditProperties;
  void AfterConstruction() override;
  void Assign(TPersistent* Source) override;

  // ---- introduced, in slot order
  virtual int GetDropDownButtonIndex() { return 0; }
  virtual bool DropsDownOnTextClick() { return false; }
  virtual bool PopupAppliesValueItself() { return false; }
  virtual TClassOf<TcxCustomEditPopupWindow, TWinControl*> GetPopupWindowClass() const;
  virtual bool PopupFitsIntoWorkArea() { return true; }
  virtual bool PopupTakesFocus() { return false; }

  TcxCustomEditClass GetContainerClass() const override;
  TcxCustomEditViewDataClass GetViewDataClass() const override;
  bool PopupShowsLookupList() override { return true; }

  // ---- settings
  // The glyph of the drop-down button; nil when that button does not exist.
  TBitmap* ButtonGlyph() const;
  void SetButtonGlyph(TBitmap* Value);
  void MoveGlyphToButton(int AIndex);
  bool ImmediateDropDown() const { return FImmediateDropDown; }
  void SetImmediateDropDown(bool Value) { FImmediateDropDown = Value; }
  bool ImmediatePopup() const { return FImmediatePopup; }
  void SetImmediatePopup(bool Value) { FImmediatePopup = Value; }
  bool KeepArrowButtonPressedWhenDroppedDown() const { return FKeepArrowButtonPressedWhenDroppedDown; }
  void SetKeepArrowButtonPressedWhenDroppedDown(bool Value);
  TAlignment PopupAlignment() const;
  void SetPopupAlignment(TAlignment Value);
  bool PopupAutoSize() const { return FPopupAutoSize; }
  void SetPopupAutoSize(bool Value) { FPopupAutoSize = Value; }
  bool PopupClientEdge() const { return FPopupClientEdge; }
  void SetPopupClientEdge(bool Value);
  TcxPopupDirection PopupDirection() const { return FPopupDirection; }
  void SetPopupDirection(TcxPopupDirection Value) { FPopupDirection = Value; }
  int PopupHeight() const { return FPopupHeight; }
  void SetPopupHeight(int Value);
  TcxPopupAlignHorz PopupHorzAlignment() const { return FPopupHorzAlignment; }
  void SetPopupHorzAlignment(TcxPopupAlignHorz Value) { FPopupHorzAlignment = Value; }
  int PopupMinHeight() const { return FPopupMinHeight; }
  void SetPopupMinHeight(int Value);
  int PopupMinWidth() const { return FPopupMinWidth; }
  void SetPopupMinWidth(int Value);
  bool PopupSizeable() const { return FPopupSizeable; }
  void SetPopupSizeable(bool Value);
  bool PopupSysPanelStyle() const { return FPopupSysPanelStyle; }
  void SetPopupSysPanelStyle(bool Value);
  TcxPopupAlignVert PopupVertAlignment() const { return FPopupVertAlignment; }
  void SetPopupVertAlignment(TcxPopupAlignVert Value) { FPopupVertAlignment = Value; }
  int PopupWidth() const { return FPopupWidth; }
  void SetPopupWidth(int Value);
  bool PostPopupValueOnTab() const { return FPostPopupValueOnTab; }
  void SetPostPopupValueOnTab(bool Value) { FPostPopupValueOnTab = Value; }

  TcxCloseQueryEvent OnCloseQuery;
  TNotifyEvent OnCloseUp;
  TNotifyEvent OnFinalizePopup;
  TNotifyEvent OnInitPopup;
  TNotifyEvent OnPopup;

 protected:
  // The drop-down button's kind follows its glyph before the change is told.
  void CallOnPropertiesChanged() override;

 private:
  int FGlyphButtonIndex = 0;
  bool FImmediateDropDown = true;
  bool FImmediatePopup = false;
  bool FKeepArrowButtonPressedWhenDroppedDown = false;
  bool FPopupAutoSize = true;
  bool FPopupClientEdge = false;
  TcxPopupDirection FPopupDirection = pdVertical;
  int FPopupHeight = 0;
  TcxPopupAlignHorz FPopupHorzAlignment = pahLeft;
  int FPopupMinHeight = 0;
  int FPopupMinWidth = 0;
  bool FPopupSizeable = false;
  bool FPopupSysPanelStyle = false;
  TcxPopupAlignVert FPopupVertAlignment = pavBottom;
  int FPopupWidth = 0;
  bool FPostPopupValueOnTab = false;
};

// The per-record data of an in-place drop-down editor.
class TcxCustomDropDownEditData : public TcxCustomEditData {
  DECLARE_CLASS(TcxCustomDropDownEditData, TcxCustomEditData)
  using TcxCustomEditData::TcxCustomEditData;
  bool Initialized = false;  // the user resized the popup
  int Width = 0;
  int Height = 0;
};

class TcxCustomDropDownEditViewData : public TcxCustomTextEditViewData {
  DECLARE_CLASS(TcxCustomDropDownEditViewData, TcxCustomTextEditViewData)
  using TcxCustomTextEditViewData::TcxCustomTextEditViewData;
  void Calculate(const TRect& ABounds, const TPoint& P, TcxMouseButton AButton, TShiftState AShift,
                 TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) override;
  // A press on the drop-down button while the popup is open and hot would
  // only reopen what the press closes.
  bool IsButtonPressable(TcxCustomEditViewInfo* AViewInfo, int AButtonVisibleIndex) override;
  // The drop-down button stays down while the popup is open when asked to.
  bool ShowsButtonPressed(TcxCustomEditViewInfo* AViewInfo, int AButtonVisibleIndex) override;
  int GetNativeEditState(TcxCustomEditViewInfo* AViewInfo) override;

  bool HasPopupWindow = false;
  bool IsHotAndPopup = false;
  bool KeepArrowButtonPressedWhenDroppedDown = false;

 private:
  bool IsDropDownButton(TcxCustomEditViewInfo* AViewInfo, int AButtonVisibleIndex);
};

// Gives the controls inside the popup the editor's look: the kind follows
// the editor's style in place, else its first button's style.
class TcxEditPopupControlLookAndFeel : public TcxLookAndFeel {
  DECLARE_CLASS(TcxEditPopupControlLookAndFeel, TcxLookAndFeel)
  explicit TcxEditPopupControlLookAndFeel(TcxCustomDropDownEdit* AEdit);
  // Takes the editor's current look and tells the listeners what changed.
  void RefreshFromEdit();

 protected:
  TcxLookAndFeelKind GetEffectiveKind() const override;
  bool GetEffectiveNativeStyle() const override;
  TdxSkinName GetEffectiveSkinName() const override;

 private:
  TcxCustomDropDownEdit* FEdit;
};

// The inner edit of the drop-down editors: no hint while the popup is open,
// where it would cover the list.
class TcxCustomDropDownInnerEdit : public TcxCustomInnerTextEdit {
  DECLARE_CLASS(TcxCustomDropDownInnerEdit, TcxCustomInnerTextEdit)
  using TcxCustomInnerTextEdit::TcxCustomInnerTextEdit;
  TcxCustomDropDownEdit* Container() const;

 protected:
  void CMHintShow(TCMHintShow& Message);
};

class TcxCustomDropDownEdit : public TcxCustomMaskEdit {
  DECLARE_CLASS(TcxCustomDropDownEdit, TcxCustomMaskEdit)
  explicit TcxCustomDropDownEdit(TComponent* AOwner) : TcxCustomDropDownEdit(AOwner, false) {}
  TcxCustomDropDownEdit(TComponent* AOwner, bool AIsInplace) : TcxCustomMaskEdit(AOwner, AIsInplace) {}
  void BeforeDestruction() override;
  ~TcxCustomDropDownEdit() override;

  TcxCustomDropDownEditProperties* Properties() const {
    return static_cast<TcxCustomDropDownEditProperties*>(TcxCustomMaskEdit::Properties());
  }
  TcxCustomDropDownEditProperties* ActiveProperties() {
    return static_cast<TcxCustomDropDownEditProperties*>(TcxCustomMaskEdit::ActiveProperties());
  }

  // ---- introduced, in slot order
  virtual bool CanOpenPopup() { return true; }
  virtual void ClosePopupWithReason(TcxEditCloseUpReason AReason);
  virtual void CreatePopupWindow();
  virtual void CallOnCloseUp();
  virtual void FinalizePopup();
  virtual void InitializePopup();
  virtual void CallOnPopup();
  virtual void ShowPopupWindow();
  virtual void UnusedOpenHook() {}
  virtual TWinControl* GetPopupFocusedControl();
  virtual void GetPopupContentSize(TSize& ASize) = 0;
  virtual void AttachLookupListToPopup();
  virtual void SetupPopupWindow();
  virtual void UnusedSetupHook(TObject*) {}
  // The popup-controls look-and-feel changed: the setup hook hears of it.
  void HandlePopupControlsLookAndFeelChanged(TcxLookAndFeel* Sender, TcxLookAndFeelValues) { UnusedSetupHook(Sender); }
  virtual void PlacePopupContent(const TRect& ARect);
  virtual void PreparePopupWindow();
  virtual void StorePopupSize();
  virtual bool CanHide() { return true; }

  bool DroppedDown() { return HasPopupWindow(); }
  void SetDroppedDown(bool Value);
  TcxCustomEditPopupWindow* PopupWindow() const { return FPopupWindow; }
  TcxEditPopupControlLookAndFeel* PopupControlsLookAndFeel() const { return FPopupControlsLookAndFeel; }
  TcxEditCloseUpReason CloseUpReason() const { return FCloseUpReason; }
  bool HasPopupWindow() override;
  bool Focused() override;
  // The editor's bounds in its parent's coordinates, wider by the shadow.
  TRect PopupOwnerBounds();
  // The user resized the popup.
  void NotePopupSizeChanged() { FPopupSizeChanged = true; }
  bool PopupSizeChanged() const { return FPopupSizeChanged; }
  // A left press on the editor is closing its popup.
  void NotePopupClosingClick() { FPopupClosedByEditorClick = true; }
  bool PopupMouseMoveLocked() const { return FPopupMouseMoveLocked; }
  void SetPopupMouseMoveLocked(bool Value) { FPopupMouseMoveLocked = Value; }
  void FireButtonClick(int AButtonIndex) override;
  bool IsButtonClickShortCut(Word Key, TShiftState Shift) override;
  bool CanStepLookupItems(bool AByMouseWheel) override;

  // ---- in place
  void Activate(TcxCustomEditData*& AEditData) override;
  void ActivateByKey(Char AKey, TcxCustomEditData*& AEditData) override;
  void ActivateByMouse(TShiftState Shift, int X, int Y, TcxCustomEditData*& AEditData) override;
  bool Deactivate() override;
  bool ForwardsActivationKey(Char AKey) override;

 protected:
  // Docking the editor closes its popup, as leaving it does.
  void DoStartDrag(TDragObject*& DragObject) override;
  void InitializeEdit() override;
  TcxCustomEditPropertiesClass GetPropertiesClass() const override;
  TcxInnerEditClass GetInnerEditClass() const override;
  void CreateHandle() override;
  void HandlePropertiesChanged(TObject* Sender) override;
  void InitializeEditData() override;
  TClassOf<TcxCustomEditData, TcxCustomEdit*> GetEditDataClass() const override;
  void HandleButtonDown(int AButtonIndex) override;
  void ProcessKeyDown(Word& Key, TShiftState Shift) override;
  void ProcessKeyPress(Char& Key) override;
  void PrepareTabNavigation(TShiftState Shift) override;
  void HandleFocusChanged() override;
  void AfterFocusChange() override;
  void DoExit() override;
  // Leaving the editor closes its popup.
  void ProcessFocusExit();
  bool WantsTabKey() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  bool UpdateStateAt(const TPoint& AMousePos, TcxMouseButton AButton, TShiftState AShift) override;
  void TakeColorAndFontFromStyle(TObject* ASender) override;
  TcxContainerStyleValues GetHiddenStyleValues() override;
  TcxCustomEditViewData* CreateEditViewData() override;
  void DestroyWnd() override;
  void WndProc(TMessage& Message) override;
  void PasteFromClipboard() override;
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;

  // ---- popup events
  virtual void HandlePopupCloseQuery(TObject* Sender, bool& CanClose);
  virtual void HandlePopupClosed(TObject* Sender);
  virtual void HandlePopupClosing(TObject*) {}
  virtual void HandlePopupShowed(TObject* Sender);
  virtual void HandlePopupShowing(TObject*) {}

  bool IsShowRequestQueued();
  // Removes a queued show request; with ARunClosedHandling the opening ends
  // as a closed popup would, else it is only finalized.
  void DropShowRequest(bool ARunClosedHandling);
  void TakeLookupSelection();

  bool FIsActivatingByMouse = false;
  bool FIsHotAndPopup = false;
  bool FPopupInitialized = false;
  bool FPopupMouseMoveLocked = false;
  bool FPopupSizeChanged = false;
  bool FSendChildrenStyle = false;
  TcxEditCloseUpReason FCloseUpReason = crUnknown;
  bool FCloseUpReasonRecorded = false;
  bool FPopupClosedByEditorClick = false;
  bool FRefreshingAfterClose = false;
  TcxCustomEditPopupWindow* FPopupWindow = nullptr;
  TcxEditPopupControlLookAndFeel* FPopupControlsLookAndFeel = nullptr;
};

// Filter rows whose editor has buttons.
class TcxFilterDropDownEditHelper : public TcxFilterMaskEditHelper {
 public:
  static TcxCustomFilterEditHelperClass Instance();
  bool EditPropertiesHasButtons() const override { return true; }
};

// The private message: take over the lookup list's selection after a paste.
inline constexpr UINT DXM_DROPDOWNTAKESELECTION = 0x8097;

void cxDropDownEditInitialize();
void cxDropDownEditFinalize();
