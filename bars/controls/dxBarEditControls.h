// The controls of edit and combo items: a caption, an optional icon and a
// field drawn by the painter; a real "EDIT" window over the field while the
// control has the focus; a drop-down button that opens the item's drop-down
// window; list combos step through their lines with the arrow keys and the
// mouse wheel. The field can be resized with the mouse while customizing.
#pragma once

#include "bars/controls/dxBarWinControls.h"

class TBrush;

class TdxBarCustomEditControl : public TdxBarWinControl, public TdxBarEditLikeControlSteps {
  DECLARE_CLASS(TdxBarCustomEditControl, TdxBarWinControl)
  using TdxBarWinControl::TdxBarWinControl;
  ~TdxBarCustomEditControl() override;

  TdxCustomBarEdit* EditItem() const { return dynamic_cast<TdxCustomBarEdit*>(Item()); }
  TdxBarEditLikeControlDrawParams* EditParams() const {
    return static_cast<TdxBarEditLikeControlDrawParams*>(FDrawParams);
  }
  virtual void AdjustFieldRect(TRect&) {}
  // The border, then the paint canvas clipped so that the field cannot paint over it.
  void DrawBorderAndClip() override;
  void DrawEditField() override = 0;
  virtual void GetFieldRect(TRect& ARect);
  virtual int MinFieldWidth() = 0;
  // In a menu always; elsewhere when the item asks for it.
  virtual bool ShowsCaption();
  virtual void InitEditing() = 0;
  // The brush behind the inner window: the painter's edit background.
  virtual HBRUSH EditBackgroundBrush();
  // Answers the inner window's colour message for the parent bar: the
  // painter's edit colours set on the window's context, and the brush.
  HBRUSH EditColors(HDC DC);
  // The brush behind the caption's right indent.
  HBRUSH CaptionRightIndentBrush();
  // The field's left edge from the item's left edge.
  int FieldOffset();
  // The edit style's font when it assigns one, else the bar's edit font.
  HFONT ResolveEditFont();
  int EditTextSize() const { return FEditTextSize; }

  void CalcDrawingConsts() override;
  void FillDrawParams(bool AFull) override;
  void CalcParts() override;
  bool DrawsSelected() override;
  int PartCount() override { return TdxBarWinControl::PartCount() + 2; }
  int MinimalWidth() override { return CaptionAreaWidth() + MinFieldWidth(); }
  bool AcceptsMouse() override;
  void RefreshWindowLook() override;
  void BeginSizing(TPoint APoint) override;
  bool IsSizingPoint(TPoint APoint) override;
  void EndSizing(bool AAccept) override;
  void TrackSizing(TPoint APoint) override;
  bool IsResizing() const { return FSizing; }
  int SizingEditWidth() const { return FSizingEditWidth; }

 protected:
  void DrawInterior(const TRect& ARect, TdxBarPaintType APaintType) override;
  TdxBarItemControlViewStructure DefaultViewStructure() override;
  TClass DrawParamsClass() override { return TdxBarEditLikeControlDrawParams::StaticClass(); }
  TdxBarItemViewLevels GetPossibleViewLevels() override;
  TRect QueryIndents(int AArea) override;
  int CaptionAreaWidth() override;
  int ControlAreaWidth() override;
  int IconAreaWidth() override;
  int CalcHeight() override;
  int CalcWidth() override { return SumAreaWidths(); }
  // The edit style's font on the paint canvas (undone by RestoreStyleFont).
  void ApplyEditStyleFont(TdxBarSavedFont& ASaved);
  // The sizing frame inverted on the screen for a width.
  void DrawSizingFrame(int AWidth);

  int FEditTextSize = 0;
  int FSizingEditWidth = 0;
  bool FRightBorderSizing = false;

 private:
  TBrush* FEditBkBrush = nullptr;
  bool FSizing = false;
};

class TdxBarEditControl : public TdxBarCustomEditControl {
  DECLARE_CLASS(TdxBarEditControl, TdxBarCustomEditControl)
  using TdxBarCustomEditControl::TdxBarCustomEditControl;
  ~TdxBarEditControl() override;
  // The window is made once the control is complete, unless its toolbar is being moved.
  void AfterConstruction() override;
  void BeforeDestruction() override;

  TdxBarEdit* Edit() const { return dynamic_cast<TdxBarEdit*>(Item()); }
  HWND Handle() override { return FHandle; }
  void HookWindowProc() override;
  void UnhookWindowProc(bool ADestroy) override;
  void Press(bool AByMouse) override;
  int MinFieldWidth() override { return 20; }
  TRect GetWindowArea() override;
  bool PaintsWholeArea() override { return false; }
  void DeactivateWindow(bool ASave) override;
  void InitEditing() override { FillDrawParams(true); }
  void AdjustTextRect() override;
  void SetFocused(bool AValue) override;
  void SetText(const String& AValue) override;
  void RefreshWindowLook() override;
  void DrawEditField() override;
  void FilterWindowMessage(TMessage& AMessage) override;
  void ApplyEditLook(TCustomListBox* AList) override;

  virtual void CreateEditWindow();
  virtual void DestroyEditWindow(bool ADestroy);
  virtual DWORD EditWindowStyle() { return WS_CHILD | ES_MULTILINE | ES_AUTOHSCROLL; }
  // The field is painted, not covered by the window.
  virtual bool PaintsTextItself();

 protected:
  // The window paints into a buffer that keeps its pixels opaque on glass.
  void BufferedPaint(HDC DC, const TRect& ARect);
  // The window takes the item's length limit and read-only state (an
  // empty-window item is read-only too).
  void ApplyItemLimits();

  HWND FHandle = nullptr;
};

class TCustomdxBarComboControl : public TdxBarEditControl, public IdxBarComboItemControl {
  DECLARE_CLASS(TCustomdxBarComboControl, TdxBarEditControl)
  using TdxBarEditControl::TdxBarEditControl;
  void BeforeDestruction() override;

  TCustomdxBarCombo* Combo() const { return dynamic_cast<TCustomdxBarCombo*>(Item()); }
  bool DroppedDown() const { return FDroppedDown; }
  virtual void SetDroppedDown(bool AValue);
  virtual void DropDownOrigin(TPoint& APoint);

  bool IsDroppedDown() override { return FDroppedDown; }
  void FillDrawParams(bool AFull) override;
  void CalcParts() override;
  bool PaintsTextItself() override;
  bool DrawsThroughHandler() override;
  void BecomeInactive(bool AImmediately) override;
  void EnabledStateChanged() override;
  void AdjustFieldRect(TRect& ARect) override;
  void DrawEditField() override;
  int PartCount() override { return TdxBarEditControl::PartCount() + 1; }
  bool OwnsWindow(HWND AWnd) override;
  bool IsMenuKeyDown(Word AKey, TShiftState AShift) override;
  bool IsMenuKeyUp(Word AKey, TShiftState AShift) override;
  void HandleMenuKeyDown(Word& AKey, TShiftState AShift) override;
  void HandleMenuKeyUp(Word& AKey, TShiftState AShift) override;
  void FilterWindowMessage(TMessage& AMessage) override;

  // IdxBarComboItemControl
  bool ComboDroppedDown() override { return FDroppedDown; }
  void SetComboDroppedDown(bool AValue) override { SetDroppedDown(AValue); }
  int LocalLineIndex() override { return -1; }
  void SetLocalLineIndex(int) override {}
  void StoreLocalLineIndex(int) override {}

 protected:
  bool FOnPressDroppedDown = false;
  bool FDroppedDown = false;
  // The last key-down went to the drop-down window, and so do its characters.
  bool FKeyDownToDropDown = false;
};

class TdxBarComboControl : public TCustomdxBarComboControl {
  DECLARE_CLASS(TdxBarComboControl, TCustomdxBarComboControl)
  using TCustomdxBarComboControl::TCustomdxBarComboControl;

  TdxBarCustomCombo* ListCombo() const { return dynamic_cast<TdxBarCustomCombo*>(Item()); }
  int LocalItemIndex() const { return FLocalItemIndex; }
  void SetLocalItemIndex(int AValue);
  void LoadTextFromItem() override;
  void SetFocused(bool AValue) override;
  void FilterWindowMessage(TMessage& AMessage) override;

  int LocalLineIndex() override { return FLocalItemIndex; }
  void SetLocalLineIndex(int AValue) override { SetLocalItemIndex(AValue); }
  void StoreLocalLineIndex(int AValue) override { FLocalItemIndex = AValue; }

 private:
  int FLocalItemIndex = -1;
};

// The bar model's list combos get their drop-down lists and line drawing from here.
void dxBarEditControlsInitialize();
void dxBarEditControlsFinalize();
