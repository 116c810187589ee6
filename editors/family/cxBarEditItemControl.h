// The controls of a bar edit item. On a horizontal bar or in a menu the
// control owns no window: unfocused it paints the editor from its view data
// and view info; focused it borrows the one shared in-place editor of its
// kind, lays it over its field inside a hidden borderless form, and takes the
// value back when the focus leaves. On a vertical bar the item is a button.
#pragma once

#include "bars/controls/dxBarEditControls.h"
#include "bars/controls/dxBarItemControls.h"
#include "editors/core/cxDropDownEditPopup.h"
#include "editors/core/cxEdit.h"
#include "editors/core/cxEditViewData.h"
#include "foundation/cxClasses.h"
#include "platform/gui/Forms.h"

class TcxCustomBarEditItem;

// The editor's own handlers while the control's replace them.
struct TcxBarEditItemControlEditEvents {
  TKeyEvent OnAfterKeyDown;
  TNotifyEvent OnChange;
  TcxEditClosePopupEvent OnClosePopup;
  TNotifyEvent OnFocusChanged;
  TNotifyEvent OnInitPopup;
  TKeyEvent OnKeyDown;
  TKeyPressEvent OnKeyPress;
  TKeyEvent OnKeyUp;
  TMouseMoveEvent OnMouseMove;
  TNotifyEvent OnPostEditValue;
  TcxEditValidateEvent OnValidate;
};

class TcxBarEditItemControl : public TdxBarCustomEditControl {
  DECLARE_CLASS(TcxBarEditItemControl, TdxBarCustomEditControl)
  using TdxBarCustomEditControl::TdxBarCustomEditControl;
  void BeforeDestruction() override;
  ~TcxBarEditItemControl() override;

  TcxCustomBarEditItem* EditItem() const;
  TcxCustomEdit* Edit() const { return FEdit; }
  // The editor's editing value while it is attached, else the item's value.
  Variant CurEditValue();

  // Queries on the item's effective properties.
  bool IsEditable();
  bool IsCaptionStyle();
  bool IsDropDownButtonStyle();
  bool IsInMenuOrVertical();
  bool TracksMouse();

  void ShowOwnedWindows(bool AShow) override;
  bool CanLeave() override;
  bool IsSelectable() override;
  void BecomeInactive(bool AImmediately) override;
  bool IsAcceleratorChar(Word AKey) override;
  int PartCount() override;
  TObject* EmbeddedEditor() override { return FEdit; }
  void FetchHintTexts(String& AHint, String& AShortCut) override;
  void FillDrawParams(bool AFull) override;
  void CalcParts() override;
  bool PaintsWholeArea() override { return SupportsTransparency(); }
  bool OwnsWindow(HWND AWnd) override;
  bool SupportsTransparency() override;
  bool IsDroppedDown() override;
  void ForwardMousePress(bool AByMouse) override;
  HWND Handle() override;
  void DeactivateWindow(bool ASave) override;
  void LoadTextFromItem() override;
  void RefreshWindowLook() override;
  void StoreTextToItem() override;
  void DrawEditField() override;
  int MinFieldWidth() override;
  bool ShowsCaption() override;
  void InitEditing() override;
  void HandleKeyDown(Word& AKey, TShiftState AShift) override;
  // The hot part, then the editor's own hot button: its hint, and a repaint
  // of only what changed.
  void TrackHotPart(TPoint APoint) override;

  // The editor's smallest size for this control: borders, buttons, and the
  // content (the caption of a caption-style kind; at least 9 pixels wide
  // unless the kind has no content part).
  TSize CalcEditorMinSize();
  // The content rectangle of the field in the bar's client coordinates.
  TRect GetContentRect();
  TcxEditContentParams GetContentParams();
  TcxEditStyle* GetEditStyle(bool AFillDrawParams = true);
  // Calculates the view info (the control's own when none is given) for a
  // rectangle and a pointer position.
  void CalculateEditViewInfo(const TRect& ARect, TPoint APoint, bool AFull, TcxCustomEditViewInfo* AViewInfo = nullptr,
                             bool AIsMouseEvent = false);
  TcxCustomEditViewInfo* EditViewInfo() const { return FEditViewInfo; }

 protected:
  void DrawInterior(const TRect& ARect, TdxBarPaintType APaintType) override;
  TdxBarItemViewLevels GetPossibleViewLevels() override;
  int CaptionAreaWidth() override;
  int ControlAreaWidth() override;
  int CalcHeight() override;

 private:
  int DefaultButtonWidth();
  void GetDefaultButtonWidthHandler(TObject* Sender, int AIndex, int& ADefaultWidth);
  void ShowEditorInParentForm();
  void LockEditor(bool ALock, bool AInvokeChanged = false);
  TcxCustomEditProperties* EditorOwnProperties();
  void SaveEditorEvents();
  void SetEditorEvents();
  void ClearEditorEvents();
  void SetPopupBorderHandler(bool ASet);
  // Puts back the popup placement of settings shared with other editors.
  void RestoreSharedPopupPlacement();
  void SetViewInfoHandlers(TcxCustomEditViewInfo* AViewInfo);
  void ClearViewInfoHandlers(TcxCustomEditViewInfo* AViewInfo);
  void ApplyEditorState();
  // Stops following the editor and takes the control's handlers off it.
  void ReleaseEdit();
  // The borrowed editor is being freed while this control holds it.
  void EditFreed(TComponent* AComponent);
  void UpdateButtonHint(TPoint APoint);
  int ButtonStateToPainterState(TcxEditButtonState AState);
  // Runs APaint with the draw parameters on the canvas a view info paints on;
  // on the borrowed editor's canvas the origin moves so that the bar's client
  // coordinates apply, and ARect moves from the editor's to the bar's.
  template <class TPaint>
  void PaintInBarCoordinates(TObject* AViewInfo, TcxCanvas* ACanvas, TRect& ARect, TPaint APaint);

  // The editor's events, each after the saved handler.
  void EditAfterKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  void EditChange(TObject* Sender);
  void EditClosePopup(TObject* Sender, TcxEditCloseUpReason AReason);
  void EditFocusChanged(TObject* Sender);
  void EditInitPopup(TObject* Sender);
  void EditKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  void EditKeyPress(TObject* Sender, Char& Key);
  void EditKeyUp(TObject* Sender, Word& Key, TShiftState Shift);
  void EditMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
  void EditPostEditValue(TObject* Sender);
  void EditValidate(TObject* Sender, Variant& DisplayValue, String& ErrorText, bool& Error);
  // The drop-down's frame as the bar draws its lists' frames.
  void PopupWindowDrawBorder(TcxCustomEditPopupWindowViewInfo* AViewInfo, TcxCanvas* ACanvas, const TRect& R,
                             bool& AHandled, int& ABorderWidth);
  // The view info's drawing through the bar painter.
  void DrawBackgroundHandler(TObject* Sender, TcxCanvas* ACanvas, bool& AHandled);
  void DrawButtonHandler(TObject* Sender, TcxCanvas* ACanvas, int AButtonVisibleIndex, bool& AHandled);
  void DrawButtonBackgroundHandler(TObject* Sender, TcxCanvas* ACanvas, const TRect& ARect, int AButtonVisibleIndex,
                                   bool& AHandled);
  void DrawButtonBorderHandler(TObject* Sender, TcxCanvas* ACanvas, int AButtonVisibleIndex, TRect& ABackgroundRect,
                               TRect& AContentRect, bool& AHandled);
  void GetButtonStateHandler(TObject* Sender, int AButtonVisibleIndex, TcxEditButtonState& AState);
  void PaintHandler(TObject* Sender, TcxCanvas* ACanvas);

  TcxCustomEdit* FEdit = nullptr;
  // Tells this control when the borrowed editor is freed: a handler of the
  // application's may free the shared editors while one is lent out.
  TcxFreeNotificator* FEditNotificator = nullptr;
  // The editor went while lent out; leaving the control still ends the editing.
  bool FEditLost = false;
  TcxCustomEditViewInfo* FEditViewInfo = nullptr;
  TcxBarEditItemControlEditEvents FSavedEditEvents;
  Variant FEditValueBeforeHiding;
  // While the value is being stored: where hiding the editor also leaves the
  // value it took, since hiding may close the menu and free this control.
  Variant* FHiddenValueSink = nullptr;
  bool FIsEditValueAssigned = false;
  int FLastEditPart = -2;
  // The key that starts editing, while PressAndClick hands it on.
  Char FActivationKey = 0;
  bool FMeasuringMinSize = false;
  TSize FLastMinSize;
  // The placement a drop-down in a menu took from shared settings (a repository
  // item standing behind the item's own): theirs again once the popup has gone.
  struct {
    TObjectWatch Properties;
    TcxPopupDirection Direction = pdVertical;
    TcxPopupAlignHorz HorzAlignment = pahLeft;
    TcxPopupAlignVert VertAlignment = pavBottom;
  } FSharedPopupPlacement;
};

class TcxBarEditItemVerticalButtonControl : public TdxBarButtonControl {
  DECLARE_CLASS(TcxBarEditItemVerticalButtonControl, TdxBarButtonControl)
  using TdxBarButtonControl::TdxBarButtonControl;
  bool ClickExecutesItem() override;
  bool IsSelectable() override;

 protected:
  void AdjustPaintStyle(TdxBarPaintStyle& AStyle) override;
};

// The hidden parent of the active in-place editor.
class TEditorParentForm : public TCustomForm {
  DECLARE_CLASS(TEditorParentForm, TCustomForm)
  explicit TEditorParentForm(TComponent* AOwner);
  bool SetFocusedControl(TWinControl* Control) override;
  // Tab leaves the borrowed editor through the bar, never to another child here.
  void GetTabOrderList(TList*) override {}
};

// The one window-less control: it stands in, with the editor's window, as the
// focused control of the form that holds the active window.
class TFakeWinControl : public TWinControl {
  DECLARE_CLASS(TFakeWinControl, TWinControl)
  explicit TFakeWinControl(TComponent* AOwner);
  ~TFakeWinControl() override;
  void AdoptHandle(HWND AHandle);

 protected:
  void CreateWnd() override {}
  void DestroyWnd() override;
  void DestroyWindowHandle() override;
};

TEditorParentForm* cxBarEditItemEditorParentForm();
TFakeWinControl* cxBarEditItemFakeWinControl();
// Module shutdown: the stand-in control goes first, the parent form after
// the shared editors, which may still be its children.
void cxBarEditItemFreeFakeWinControl();
void cxBarEditItemFreeEditorParentForm();
