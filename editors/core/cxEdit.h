// The editor control that every editor extends: one edit value, the display
// text of an optional inner edit, the modified state, the link to its data
// (TcxEditDataBinding), change events held back by a lock, validation,
// posting and revert; its keys, focus and buttons; its properties, own or a
// repository item's; in-place activation by a host.
#pragma once

#include "editors/core/cxEditInner.h"
#include "editors/core/cxEditProperties.h"
#include "editors/core/cxEditRepositoryItems.h"
#include "editors/core/cxEditStyles.h"
#include "editors/core/cxEditViewData.h"
#include "foundation/cxContainer.h"
#include "foundation/dxCore.h"

#include <memory>
#include <vector>

class TcxCustomEdit;
class TcxCustomEditViewInfo;
class TcxCustomEditViewData;
class TcxTimer;

DECLARE_EXCEPTION(EcxEditError, EdxException)
DECLARE_EXCEPTION(EcxEditValidationError, EcxEditError)

struct TcxEditModifiedState {
  bool Modified = false;
  bool ModifiedAfterEnter = false;
};


using TcxEditEditingEvent = TClosure<void(TObject* Sender, bool& CanEdit)>;

// Holds back OnChange and OnEditValueChanged while locked; each fires at
// most once when the last lock goes (and only when asked to).
class TcxEditChangeEventsCatcher : public TObject {
  DECLARE_CLASS(TcxEditChangeEventsCatcher, TObject)
  explicit TcxEditChangeEventsCatcher(TcxCustomEdit* AEdit) : FEdit(AEdit) {}
  void Lock(bool ALock, bool AInvokeChangedOnUnlock = true);
  bool IsLocked() const { return FLockCount > 0; }
  bool OnChangeEvent = false;
  bool OnEditValueChangedEvent = false;

 private:
  TcxCustomEdit* FEdit;
  int FLockCount = 0;
};

// The link of a standalone editor to its data: here, the editor itself.
class TcxEditDataBinding : public TPersistent {
  DECLARE_CLASS(TcxEditDataBinding, TPersistent)
  explicit TcxEditDataBinding(TcxCustomEdit* AEdit);
  void AfterConstruction() override;
  ~TcxEditDataBinding() override;

  virtual void HandleDefaultValuesChanged();
  virtual Variant DisplayValue();
  virtual bool Editing();
  virtual bool Modified();
  virtual Variant StoredValue();
  virtual bool IsDataReadOnly() { return !IsDataAvailable(); }
  virtual void RequestRevert();
  virtual void SetDisplayValue(const Variant& Value);
  virtual bool EnterEditMode();
  virtual void SetStoredValue(const Variant&) {}
  virtual bool CanCheckEditorValue();
  // A slot kept for data-aware bindings; this one answers False.
  virtual bool ReservedFalseQuery() { return false; }
  virtual bool CanModify() { return IsDataAvailable(); }
  virtual bool CanPostEditorValue() { return Modified(); }
  // A data-aware binding may take the platform's data actions; this one takes none.
  virtual bool ExecuteAction(TBasicAction*) { return false; }
  virtual void SetModified();
  virtual bool UpdateAction(TBasicAction*) { return false; }
  virtual void UpdateDisplayValue();
  virtual void UpdateNotConnectedDBEditDisplayValue() {}
  virtual TClassOf<TcxCustomEditDefaultValuesProvider, TPersistent*> GetDefaultValuesProviderClass() const;

  IcxEditDefaultValuesProvider* IDefaultValuesProvider() const { return FDefaultValuesProvider; }
  bool IsDataAvailable() { return FDefaultValuesProvider->IsDataAvailable(); }
  TcxCustomEdit* Edit() const { return FEdit; }

 private:
  TcxCustomEdit* FEdit;
  TcxCustomEditDefaultValuesProvider* FDefaultValuesProvider = nullptr;
};

// {2DEA4CCA-3C6D-4283-9441-AABBD61F74F3}
inline constexpr GUID IID_IcxEditExtendedAccess = {
    0x2DEA4CCA, 0x3C6D, 0x4283, {0x94, 0x41, 0xAA, 0xBB, 0xD6, 0x1F, 0x74, 0xF3}};

// What a host that lends an editor asks of it beyond its public face: the
// toolbar's edit item marks the editor as one of its own through it.
class IcxEditExtendedAccess {
 public:
  virtual bool SupportsSpelling() = 0;
  virtual void ApplySpellCheckerText(const String& AText, bool APost) = 0;
  virtual void MarkAsBarControl(bool Value) = 0;
  virtual void AssignEditValueDirect(const Variant& Value) = 0;

 protected:
  ~IcxEditExtendedAccess() = default;
};

// What a host keeps for one activation of an in-place editor. A host may
// keep the data of many records for one shared editor: each forgets the
// editor when it is freed, and the editor forgets a data freed while current.
class TcxCustomEditData : public TObject {
  DECLARE_CLASS(TcxCustomEditData, TObject)
  explicit TcxCustomEditData(TcxCustomEdit* AEdit);
  ~TcxCustomEditData() override;
  // Marks the data cleared; a live editor re-initializes it when current.
  void Clear();
  bool Cleared() const { return FCleared; }
  void SetCleared(bool AValue) { FCleared = AValue; }
  TcxCustomEdit* Edit() const { return FEdit; }

 private:
  friend class TcxCustomEdit;
  void HandleFreeNotification(TComponent* AComponent);

  bool FCleared = false;
  TcxCustomEdit* FEdit;
  TcxFreeNotificator* FFreeNotificator = nullptr;
};

class TcxCustomEdit : public TcxContainer,
                      public IcxEditRepositoryItemListener,
                      public IcxEditValidationSource,
                      public IcxEditExtendedAccess {
  DECLARE_CLASS(TcxCustomEdit, TcxContainer)
  explicit TcxCustomEdit(TComponent* AOwner) : TcxCustomEdit(AOwner, false) {}
  TcxCustomEdit(TComponent* AOwner, bool AIsInplace);
  void AfterConstruction() override;
  ~TcxCustomEdit() override;

  // ---- value
  virtual Variant EditValue() { return FEditValue; }
  // Ignored while edit-value changing is locked.
  virtual void SetEditValue(const Variant& Value);
  virtual void SetInternalEditValue(const Variant& Value);
  void AssignEditValueDirect(const Variant& Value) override { StoreEditValue(Value, false); }
  virtual Variant EditingValue();
  virtual void Clear() { SetEditValue(GetClearedValue()); }
  void Reset();
  bool PostEditValue();
  bool ValidateEdit(bool ARaiseExceptionOnError);
  bool DoEditing();
  bool CanPostEditValue();
  void CommitEditValue(bool AValidateEdit);

  // ---- modified state and locks
  bool EditModified() const { return FModified; }
  void SetEditModified(bool Value);
  bool ModifiedAfterEnter() const { return FModifiedAfterEnter; }
  void SetModifiedAfterEnter(bool Value);
  bool IsEditValidated() const { return FIsEditValidated; }
  bool IsEditValidating() const { return FIsEditValidating; }
  bool IsPosting() const { return FIsPosting; }
  void PushModifiedState();
  void PopModifiedState();
  void LockChangeEvents(bool ALock, bool AInvokeChangedOnUnlock = true);
  bool AreChangeEventsLocked() const { return FChangeEventsCatcher->IsLocked(); }
  TcxEditChangeEventsCatcher* ChangeEventsCatcher() const { return FChangeEventsCatcher; }
  void LockClick(bool ALock);
  void LockEditValueChanging(bool ALock);
  bool KeyboardAction() const { return FKeyboardAction; }
  void SetKeyboardAction(bool Value) { FKeyboardAction = Value; }

  // ---- properties
  TcxCustomEditProperties* Properties() const { return FProperties; }
  void SetProperties(TcxCustomEditProperties* Value) { FProperties->Assign(Value); }
  // The own properties under their base type (a kind's Properties is typed).
  TcxCustomEditProperties* InternalProperties() const { return FProperties; }
  void SetInternalProperties(TcxCustomEditProperties* Value) { FProperties->Assign(Value); }
  // A published event without behaviour, kept for stored forms that name it.
  TNotifyEvent PropertiesEvents;
  TcxCustomEditProperties* ActiveProperties();
  TcxEditRepositoryItem* RepositoryItem() const { return FRepositoryItem; }
  // EcxEditError "The repository item is not acceptable" for an item of
  // another editor kind.
  void SetRepositoryItem(TcxEditRepositoryItem* Value);
  virtual bool IsRepositoryItemAcceptable(TcxEditRepositoryItem* AItem);
  virtual TcxCustomEditPropertiesClass GetPropertiesClass() const;
  TcxEditDataBinding* DataBinding() const { return FDataBinding; }
  TcxCustomEditStyle* Style() const { return static_cast<TcxCustomEditStyle*>(TcxContainer::Style()); }
  void SetEditStyle(TcxCustomEditStyle* Value) { Style()->Assign(Value); }
  TcxCustomEditStyle* StyleDisabled() const { return static_cast<TcxCustomEditStyle*>(TcxContainer::StyleDisabled()); }
  void SetStyleDisabled(TcxCustomEditStyle* Value) { StyleDisabled()->Assign(Value); }
  TcxCustomEditStyle* StyleFocused() const { return static_cast<TcxCustomEditStyle*>(TcxContainer::StyleFocused()); }
  void SetStyleFocused(TcxCustomEditStyle* Value) { StyleFocused()->Assign(Value); }
  TcxCustomEditStyle* StyleHot() const { return static_cast<TcxCustomEditStyle*>(TcxContainer::StyleHot()); }
  void SetStyleHot(TcxCustomEditStyle* Value) { StyleHot()->Assign(Value); }
  TcxCustomEditViewInfo* EditViewInfo() const { return static_cast<TcxCustomEditViewInfo*>(ViewInfo()); }
  // The visible index of the first button whose bounds hold the point, -1 when none.
  int ButtonIndexAt(const TPoint& APoint) const;
  bool IsInplace() override { return FIsInplace; }
  void SetParent(TWinControl* AParent) override;
  void SetName(const String& NewName) override;
  // Hosts set it for an editor that lives on a toolbar.
  void MarkAsBarControl(bool Value) override { FIsBarControl = Value; }
  // Whether a spell checker may check the text; the text kinds answer.
  bool SupportsSpelling() override { return false; }
  // Puts a checker's correction in; the text kinds take it.
  void ApplySpellCheckerText(const String&, bool) override {}
  // The value from a display value; the kinds with a value of their own make it.
  virtual void PrepareEditValue(const Variant&, Variant&, bool) {}
  // Where the text's base line is, for hosts that line editors up by it.
  virtual int GetTextBaseLine() { return 0; }
  virtual bool HasTextBaseLine() { return false; }
  // Whether EditValue goes into a stored form.
  virtual bool EditValueNeedsStoring() { return !VarIsNull(FEditValue); }
  bool IsBarControl() const { return FIsBarControl; }
  IcxCustomInnerEdit* InnerEdit() const { return FInnerEdit; }
  // The window is not the editor's own but one of its child windows, a
  // window of a child control or of a popup the editor owns.
  virtual bool IsChildWindow(HWND AWnd);
  virtual bool IsOwnButtonWindow(HWND) { return false; }
  // Recomputes the view info for the cursor with the keyboard's shift state.
  void RefreshHotStateAtCursor();
  void GetTabOrderList(TList* List) override;

  // ---- keys, focus, buttons
  virtual bool IsEditingKeyDown(Word, TShiftState) { return false; }
  virtual bool IsEditingChar(Char) { return false; }
  virtual bool CanModifyValue();
  virtual void FireButtonClick(int AButtonIndex);
  virtual void ClickDefaultButton();
  virtual bool IsButtonClickShortCut(Word Key, TShiftState Shift);
  bool IsClearOrClickKey(Word Key, TShiftState Shift);
  void FireAfterKeyDown(Word& Key, TShiftState Shift);
  void FireClosePopup(TcxEditCloseUpReason AReason) { FireClosePopup(AReason, FRepositoryItem); }
  // ARepositoryItem: the repository item the close began with (null: none).
  void FireClosePopup(TcxEditCloseUpReason AReason, TcxEditRepositoryItem* ARepositoryItem);
  void MarkModifiedAndClick();
  bool InternalFocused();
  bool AcceptsMouseWheel(TShiftState Shift);
  bool HasDefaultButton();

  virtual void CopyToClipboard() {}
  virtual void CutToClipboard() {}
  virtual void PasteFromClipboard() {}
  // Whether the parent's themed background shows through (a themed check box
  // on a themed parent); the view info asks it for the background kind.
  virtual bool UsesParentBackground() { return false; }
  bool Transparent() const { return FTransparent; }
  // A transparent standalone editor lets its parent show through.
  void SetTransparent(bool Value);
  bool AutoSize() const { return FAutoSize; }
  // Ignored in place.
  virtual void SetAutoSize(bool Value);
  virtual bool AutoSizeEnabled() { return !FIsInplace && FAutoSize; }
  virtual bool AllowsAutoWidth() { return ActiveProperties()->ButtonsViewStyle() == bvsButtonsAutoWidth; }
  virtual bool AllowsAutoHeight() { return false; }
  // The size automatic sizing gives a standalone editor asked for AWidth by
  // AHeight: the width when its buttons size it, the height whenever its
  // alignment leaves the height free. Unchanged when nothing is automatic.
  // False when a measure hook freed what the measuring used (the editor, its
  // repository item): the sizes are then left as they were.
  bool CalculateAutoSize(int& AWidth, int& AHeight);
  // The request to the view data that measures the editor for automatic
  // sizing: one unlimited line for automatic width alone, else the width.
  virtual void FillSizeProperties(TcxEditSizeProperties& AEditSizeProperties);
  // The edge (or centre) that automatic sizing keeps in place: with an
  // anchor in use the editor grows away from it.
  void StoreAutoSizeAnchor();
  bool UsesAutoSizeAnchor() { return UsesHorzAutoSizeAnchor() || UsesVertAutoSizeAnchor(); }
  virtual bool UsesHorzAutoSizeAnchor() { return false; }
  virtual bool UsesVertAutoSizeAnchor() { return false; }
  int AnchorX() const { return FAnchorX; }
  int AnchorY() const { return FAnchorY; }
  // The height: an automatically sized editor makes its window first, so
  // that a pending automatic size counts (also for the stored "Height").
  int EditHeight();
  int Height() const { return const_cast<TcxCustomEdit*>(this)->EditHeight(); }

  // ---- in place
  virtual void Activate(TcxCustomEditData*& AEditData);
  virtual void ActivateByKey(Char AKey, TcxCustomEditData*& AEditData);
  virtual void ActivateByMouse(TShiftState Shift, int X, int Y, TcxCustomEditData*& AEditData);
  virtual bool Deactivate();
  virtual bool ForwardsActivationKey(Char) { return true; }

  // IcxEditRepositoryItemListener
  void ItemRemoved(TcxEditRepositoryItem* Sender) override;
  void PropertiesChanged(TcxEditRepositoryItem* Sender) override;
  // IcxEditValidationSource
  TcxCustomEditProperties* GetOwnProperties() override { return FProperties; }
  TcxCustomEditProperties* GetRepositoryItemProperties() override;
  String GetCurrentInnerEditText() override;
  // OnValidate of the own properties, then of the repository item's.
  void FireValidate(Variant& ADisplayValue, String& AErrorText, bool& AError) override;

  TcxInplaceEditParams InplaceParams;
  // Where the content sits inside the editor, as the properties' view data
  // puts it; an in-place editor's view data takes them from here.
  TcxEditContentParams ContentParams;
  bool ContentParamsInitialized() const { return FIsContentParamsInitialized; }
  TcxEditEditingEvent OnEditing;
  TNotifyEvent OnPostEditValue;
  TKeyEvent OnAfterKeyDown;
  // Answers the width of a button whose Width is 0, for a host that draws the
  // editor's buttons itself: the editor then lays its buttons out as the host
  // painted them, also when they belong to a repository item shared with
  // other editors (which must not take the host's widths).
  TcxEditGetDefaultButtonWidthEvent OnGetDefaultButtonWidth;

  // Texts the base class keeps for kinds without an inner edit control
  // (what GetInnerEditText answers and SetInnerEditValue stores).
  void CallOnChangeHandlers();
  void CallOnEditValueChangedHandlers();

 protected:
  // Makes the window of an automatically sized editor; false when the editor
  // was freed as it took its first size.
  bool MakeAutoSizedWindow();
  // An in-place editor's handlers see it modified; its earlier state comes
  // back afterwards unless a handler freed the editor.
  void CallHandlersAsModified(void (TcxCustomEdit::*AHandlers)());
  virtual void InitializeEdit();
  // The class of the inner edit control; null for kinds without one.
  virtual TcxInnerEditClass GetInnerEditClass() const { return nullptr; }
  virtual void CreateInnerEdit(IcxCustomInnerEdit*& AInnerEdit);
  virtual void SetUpInnerEdit();
  virtual void PrepareViewData(TcxCustomEditViewData* AViewData);
  virtual void PositionInnerEdit();
  virtual void HandleAutoSizeChanged() {}
  // The copy of a data-bound editor paints the stored value, not its own.
  virtual bool NeedsCopyPainting();
  virtual void PaintStoredValueCopy();
  // While hooked, every message of the inner edit window passes
  // InnerEditWindowProc first.
  virtual void HookInnerEditWindow();
  virtual void UnhookInnerEditWindow();
  virtual void InnerEditWindowProc(TMessage& Message);
  virtual void BeginPosting() { FIsPosting = true; }
  virtual void EndPosting() { FIsPosting = false; }
  virtual void HandleContentChange();
  virtual void NotifyChange();
  virtual void NotifyEditValueChanged();
  virtual void ProcessKeyDown(Word& Key, TShiftState Shift);
  virtual void ProcessKeyPress(Char& Key) { CheckKeyPress(Key); }
  virtual void ProcessKeyUp(Word&, TShiftState) {}
  virtual void PrepareTabNavigation(TShiftState) {}
  virtual void HandleFocusChanged();
  virtual void CheckDisplayValue(Variant& ADisplayValue, String& AErrorText, bool& AError);
  virtual void HandleFocusEnter();
  virtual void UpdateInnerEditReadOnly();
  virtual Variant GetClearedValue() { return Null(); }
  virtual TClassOf<TcxEditDataBinding, TcxCustomEdit*> GetDataBindingClass() const;
  virtual String GetInnerEditText() { return String(); }
  virtual void HandleValidationError(const String& AErrorText, bool AAbort);
  virtual bool AllowsEditing() { return true; }
  virtual Variant GetValueFromEditingText() { return EditValue(); }
  virtual void ApplyDisplayValue(const Variant&) {}
  virtual void StoreEditValue(const Variant& AValue, bool AFlag);
  virtual void ApplyDisplayValuePreservingState(const Variant& AValue);
  virtual bool HasFormFocus();
  virtual bool CanClickWhileLoading() { return false; }
  virtual bool IsCharAcceptable(Char AChar);
  virtual bool ShouldFireAfterKeyDown(Word, TShiftState) { return false; }
  virtual void ConvertToDisplayValue(const Variant& AEditValue, Variant& ADisplayValue, bool AEditFocused);
  virtual void HandlePropertiesChanged(TObject* Sender);
  virtual bool IsValueReadOnly();
  virtual void AfterRepositoryItemChange() {}
  virtual void BeforeRepositoryItemChange() {}
  virtual void RevertEditValue();
  virtual bool TrySetDisplayText(const String&) { return false; }
  virtual void SetInnerEditValue(const Variant&) {}
  virtual void UpdateTextFromEditValue() {}
  virtual void UpdateEditValueFromText() {}
  virtual bool WantsTabKey() { return FIsInplace; }
  virtual bool RefreshesOnEnter() { return true; }
  virtual void RecalculateDisplayText() {}
  virtual bool CanProcessKeyDown(Word& Key, TShiftState Shift);
  virtual bool CheckKeyPress(Char& Key);
  virtual bool HandlesNavigationKeys() { return false; }
  virtual bool IsEditClass() { return false; }
  virtual void SelectAll() {}
  virtual void InitializeEditData() {}
  virtual TClassOf<TcxCustomEditData, TcxCustomEdit*> GetEditDataClass() const { return nullptr; }
  void ValidateAndPostOnExit(bool ACallExit);

  // ---- overrides of the container and the control
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(Char& Key) override;
  void KeyUp(Word& Key, TShiftState Shift) override;
  void DoEnter() override;
  void DoExit() override;
  void Click() override;
  bool CanMoveFocusOnTab() override { return false; }
  TcxContainerViewInfoClass ContainerViewInfoClass() override;
  bool UpdateStateAt(const TPoint& AMousePos, TcxMouseButton AButton, TShiftState AShift) override;
  // With AKeepCopy only what changed against a copy of the view info is
  // repainted; without, all of it.
  virtual bool UpdateStateAt(const TPoint& AMousePos, TcxMouseButton AButton, TShiftState AShift, bool AKeepCopy);
  // The view info invalidates what the pointer changed by itself.
  bool LookChangedByMouse(const TcxContainerLook&) override { return !FProperties; }
  void RecalcViewInfo(const TPoint& AMousePos, bool AHotTrack) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void DblClick() override;
  void AfterFocusChange() override;
  // A view data for the current state's style (the caller frees it).
  virtual TcxCustomEditViewData* CreateEditViewData();
  virtual void HandleButtonDown(int) {}
  virtual void HandleButtonUp(int) {}
  TcxContainerStyleClass ContainerStyleClass() override;
  TcxContainerStyleValues GetHiddenStyleValues() override;
  void Loaded() override;
  void ReadState(TReader* Reader) override;
  void RequestAlign() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  bool IsTransparentBackground() override { return UsesParentBackground() || DrawsTransparent(); }
  bool IsNativeStyleActive() override;
  TcxEditStateColorKind GetPainterState() override;
  bool CalcBorderExtents(TRect& AExtents) override;
  void FocusInnerControl() override;
  bool InnerControlFallbackHandler(TMessage& Message) override;
  void Paint() override;
  void DefaultHandler(void* Message) override;
  void DoContextPopup(TPoint MousePos, bool& Handled) override;
  void DefineProperties(TFiler* Filer) override;
  // Applies the automatic size, then places the inner edit.
  void AlignInnerControl() override;
  // A size asked for from outside (code, the parent's alignment) is bounded
  // by the automatic size, so that it holds between two refreshes too.
  bool CanResize(int& NewWidth, int& NewHeight) override;
  virtual bool DrawsTransparent() { return !FIsInplace && FTransparent; }

  // ---- messages
  void CMDialogChar(TWMKey& Message);
  void CMHintShow(TCMHintShow& Message);
  void WMCopy(TMessage& Message);
  void WMCut(TMessage& Message);
  void WMPaste(TMessage& Message);
  void CMEnter(TMessage& Message);
  void CMShowingChanged(TMessage& Message);

  Variant FEditValue;
  Variant FPrevEditValue;
  bool FIsEditValidated = false;
  bool FIsEditValidating = false;
  bool FIsPosting = false;
  bool FKeyboardAction = false;
  bool FModifiedAfterEnter = false;
  bool FModified = false;
  bool FIsInplace;
  bool FIsEscapeDown = false;
  bool FIsEditValueResetting = false;
  bool FValidateErrorProcessing = false;
  bool FEditModeSetting = false;
  bool FFocused = false;
  int FLockValidate = 0;
  int FClickLockCount = 0;
  int FEditValueChangingLockCount = 0;
  int FCaptureButtonVisibleIndex = -1;
  // Set while a left press is handled: the focus it asks for decides whether it presses a button.
  bool FLeftPressing = false;
  TcxCustomEditData* FEditData = nullptr;
  TcxTimer* FDblClickTimer = nullptr;
  bool FTransparent = false;
  bool FIsJustCreated = true;
  bool FAutoSizing = false;
  bool FAutoSize = false;
  TcxMouseButton FStateButton = cxmbNone;
  TShiftState FStateShift;
  IcxCustomInnerEdit* FInnerEdit = nullptr;
  bool FIsBarControl = false;
  int FAnchorX = 2147483647;
  int FAnchorY = 2147483647;
  bool FIsFirstSetSize = false;
  // Set while a window handle is forced into existence.
  bool FHandleAllocating = false;
  bool FIsContentParamsInitialized = false;

 private:
  friend class TcxCustomEditData;
  // Reads how the editor erases and whether it paints a copy of its stored value.
  friend class TcxCustomEditViewData;
  void PropertiesChangedHandler(TObject* Sender) { HandlePropertiesChanged(Sender); }
  void DblClickTimerTick(TObject* Sender);
  void InnerEditChanged(TObject*) { HandleContentChange(); }
  bool AutoWidthOnly();
  // Stored geometry: what automatic sizing gives back on loading is not written.
  bool IsHeightStored() { return !AutoSizeEnabled(); }
  bool IsWidthStored() { return !AutoWidthOnly(); }
  void ReadAnchorX(TReader* Reader);
  void WriteAnchorX(TWriter* Writer);
  void ReadAnchorY(TReader* Reader);
  void WriteAnchorY(TWriter* Writer);

  // The window-procedure thunk of the inner-edit hook and the procedure it replaced.
  WNDPROC FObjectInstance = nullptr;
  WNDPROC FInnerEditDefWindowProc = nullptr;

  TcxEditChangeEventsCatcher* FChangeEventsCatcher = nullptr;
  TcxEditDataBinding* FDataBinding = nullptr;
  TcxCustomEditProperties* FProperties = nullptr;
  TcxEditRepositoryItem* FRepositoryItem = nullptr;
  std::vector<TcxEditModifiedState> FPrevModifiedList;
};

// Values put in on loading go in silently: while the scope lives the editor's
// change events and clicks are held; at its end they are let go without a
// change notification, unless the editor was freed meanwhile (what was put in
// may have run code that freed it).
class TcxEditSilentApplyScope {
 public:
  explicit TcxEditSilentApplyScope(TcxCustomEdit* AEdit);
  ~TcxEditSilentApplyScope();
  TcxEditSilentApplyScope(const TcxEditSilentApplyScope&) = delete;
  TcxEditSilentApplyScope& operator=(const TcxEditSilentApplyScope&) = delete;

 private:
  TObjectWatch FEdit;
};

// One hidden editor per properties object, reused by class, for hosts that
// edit many cells with one editor kind.
class TcxInplaceEditList : public TObject {
  DECLARE_CLASS(TcxInplaceEditList, TObject)
  explicit TcxInplaceEditList(TComponent* AEditorOwner);
  ~TcxInplaceEditList() override;

  TcxCustomEdit* FindEdit(TcxCustomEditProperties* AProperties);
  TcxCustomEdit* FindEdit(TcxCustomEditPropertiesClass APropertiesClass);
  // The editor of the properties, made when missing; its own properties
  // are assigned from AProperties each time (change events held back and
  // dropped). Null when the editor's refresh freed it.
  TcxCustomEdit* GetEdit(TcxCustomEditProperties* AProperties);
  TcxCustomEdit* GetEdit(TcxCustomEditPropertiesClass APropertiesClass);
  void RemoveItem(TcxCustomEditProperties* AProperties);
  void RemoveItem(TcxCustomEditPropertiesClass APropertiesClass);
  // The entry keeps its editor but forgets the properties object.
  void DisconnectProperties(TcxCustomEditProperties* AProperties);
  int Count();

 private:
  struct TcxEditListItem {
    TcxCustomEdit* Edit;
    TcxCustomEditProperties* Properties;
    // A lent editor gets no notice of its own free (a handler its host relays
    // may free it): the entry goes once its editor has.
    std::unique_ptr<TObjectWatch> Alive;
  };
  TcxCustomEdit* CreateEdit(TcxCustomEditPropertiesClass APropertiesClass);
  void Add(TcxCustomEdit* AEdit, TcxCustomEditProperties* AProperties);
  void RemoveAt(std::size_t AIndex);
  void DropFreed();

  std::vector<TcxEditListItem> FItems;
  TComponent* FEditorOwner;
};

// Sends a mouse message to the control's window with the key flags of the
// shift state and the point in lParam.
void cxForwardMouseMessage(TWinControl* AControl, UINT AMsg, TShiftState AShift, const TPoint& APoint);
// The shift state of the library's four-valued mouse button.
TShiftState cxMouseButtonShiftEx(TcxMouseButton AButton);
// In place the kind of the style's look-and-feel; standalone without buttons
// lfStandard; otherwise the kind the first button's style implies.
TcxLookAndFeelKind cxEditLookAndFeelKind(TcxCustomEdit* AEdit);

// The editors' error beep (a rejected character, a failed validation): the
// system's simple beep unless another procedure is put in its place; the
// previous one is returned.
using TcxEditBeepProc = BOOL(WINAPI*)(UINT AType);
TcxEditBeepProc cxSetEditBeepProc(TcxEditBeepProc AProc);
void cxEditBeep();

// The screen cursor of wheel scrolling in editors.
inline constexpr int crcxEditMouseWheel = 4101;

// The editor module: wheel cursor 4101, the default edit style controller
// (also the containers' default), the hooks of the properties objects.
void cxEditInitialize();
void cxEditFinalize();
