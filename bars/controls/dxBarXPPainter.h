// The look of the operating system's visual styles: docks with the rebar
// background and row lines, themed grippers, separators, buttons, split-button
// arrows, edits, combo and spin buttons, progress bars, caption and MDI buttons
// and the status-bar background, all drawn as theme parts through the
// foundation's theme cache. Where it needs plain drawing (floating border,
// check marks, combo list lines) it uses the shared flat painter.
#pragma once

#include "bars/controls/dxBarPainter.h"

// The sizes the look takes from the theme's part sizes; shared by every
// painter of the look and measured again whenever one is made (the manager
// makes a new painter when its style or the visual style changes).
struct TdxBarXPMetrics {
  int SeparatorSize = 6;
  TSize SmallCloseButtonSize = TSize(15, 15);
  int ButtonBorderHeight = 6;
  int ButtonBorderWidth = 6;
  int ComboArrowWidth = 17;
  TRect EditBorderOffsets = TRect(2, 2, 2, 2);
  int GripperSize = 3;
  int ProgressBarHeight = 12;
  int MenuSeparatorSize = 6;
  TSize StatusGripSize = TSize(16, 16);
};
// Measures from the cached theme handles; AWindows61 takes the combo arrow
// from the scroll bar height instead of the theme's button.
TdxBarXPMetrics dxBarMeasureXPMetrics(bool AWindows61);
// The metrics of the visual style in use: measured when first asked for and
// again after every change of the visual style.
const TdxBarXPMetrics& dxBarXPMetrics();
// The bar windows' start-up and shutdown: from then on until the shutdown, a
// change of the visual style has the metrics measured again.
void dxBarXPPainterInitialize();
void dxBarXPPainterFinalize();
// The square where a window's two scroll bars meet, in window coordinates;
// empty unless it shows both.
TRect dxBarXPScrollBarCorner(HWND AWindow, const TRect& AWindowRect);

class TdxBarXPPainter : public TdxBarPainter {
  DECLARE_CLASS(TdxBarXPPainter, TdxBarPainter)
  TdxBarXPPainter();
  static const TdxBarXPPainter* Instance();

  // Flags and metrics.
  bool IsFlatGlyphImage() const override { return true; }
  bool IsNativeBackground() const override { return true; }
  bool BarCaptionTransparent() const override { return true; }
  bool IsQuickControlPopupOnRight() const override { return true; }
  bool IsButtonControlArrowFlat() const override { return true; }
  bool IsDateNavigatorFlat() const override { return true; }
  bool FadesDisabledImages(TCustomdxBarControl*) const override { return true; }
  int BeforeFingersSize() const override { return 0; }
  int BarBorderSize() const override { return 0; }
  int ComboControlArrowOffset() const override { return 0; }
  int GlyphDownShift(TdxBarItemControl*) const override { return 1; }
  int SubMenuControlArrowsOffset() const override { return 1; }
  // The face of a held button moves by one pixel in all: the shift of a down item already does.
  int GlyphDrawDownedShift(TdxBarItemControl*, bool ADown) const override { return ADown ? 0 : 1; }
  int FingersSize(TdxBarControl*) const override { return GripperSize() + BeforeFingersSize() + 2; }
  int GripperSize() const override { return dxBarXPMetrics().GripperSize; }
  int BarBeginGroupSize() const override { return dxBarXPMetrics().SeparatorSize; }
  int BarBeginGroupSideSize() const override { return (BarBeginGroupSize() - 1) / 2; }
  TSize BarCloseButtonSize() const override { return dxBarXPMetrics().SmallCloseButtonSize; }
  int GetButtonBorderHeight() const override { return dxBarXPMetrics().ButtonBorderHeight; }
  int GetButtonBorderWidth() const override { return dxBarXPMetrics().ButtonBorderWidth; }
  int ComboBoxArrowWidth(TCustomdxBarControl*, int) const override { return dxBarXPMetrics().ComboArrowWidth; }
  TRect EditControlBorderOffsets(TdxBarPaintType) const override { return dxBarXPMetrics().EditBorderOffsets; }
  int ProgressControlBarHeight() const override { return dxBarXPMetrics().ProgressBarHeight; }
  int SubMenuControlBeginGroupSize() const override { return dxBarXPMetrics().MenuSeparatorSize; }
  int SubMenuGetSeparatorSize() const override { return dxBarXPMetrics().MenuSeparatorSize; }
  TSize StatusBarGripSize(TdxBarManager*) const override { return StatusBarNativeGripSize(); }
  TSize StatusBarNativeGripSize() const { return dxBarXPMetrics().StatusGripSize; }
  int RealButtonArrowWidth(TdxBarManager* AManager, bool ALargeIcons = false) const override {
    return TdxBarPainter::RealButtonArrowWidth(AManager, ALargeIcons) + 3;
  }
  int RealLargeButtonArrowWidth(TdxBarManager* AManager) const override {
    return TdxBarPainter::RealLargeButtonArrowWidth(AManager) + 3;
  }
  void CorrectButtonControlDefaultHeight(int& AValue) const override { AValue += 1; }
  TRect GetCustomColorButtonIndents(TdxBarPaintType) const override { return TRect(1, 1, 1, 1); }
  int EditControlCaptionAbsoluteLeftIndent(TdxBarEditLikeControlDrawParams*) const override { return 6; }
  int EditControlCaptionRightIndent() const override { return 5; }
  TRect EditControlSubMenuGlyphIndents(TdxBarEditLikeControlDrawParams*) const override { return TRect(5, 0, 0, 0); }
  bool EditControlCaptionRightIndentIsOpaque(TdxBarEditLikeControlDrawParams* AParams) const override;
  int SubMenuControlDetachCaptionAreaSize(const TdxBarSubMenuFrame& AMenu) const override {
    return AMenu.DetachCaptionHeight + 1;
  }
  TRect SubMenuControlOffsetDetachCaptionRect(const TRect& R) const override { return dxBarShrunkRect(R, 2, 2); }
  TRect SubMenuControlBeginGroupRect(const TdxBarSubMenuFrame& AMenu, const TdxBarSubMenuItemFrame& AItem,
                                     const TRect& AItemRect) const override;
  int SysPanelSize() const override;
  void SysPanelDraw(HWND AWindow, bool ASizable, bool ACloseButtonHot, bool ACloseButtonPressed,
                    TRect& ACloseButtonRect, TRect& AGripRect, TdxCorner AGripCorner) const override;
  int AdjustCellGap(int AGap) const override { return 2 * AGap; }
  bool KeepsCaptionUnshifted(TdxBarItemControl* AControl) const override;

  // Brushes and colours.
  HBRUSH BarToolbarBrush(TdxBarManager* AManager = nullptr) const override;
  HBRUSH BarToolbarBrushEx(TCustomdxBarControl* ABarControl) const override;
  HBRUSH SubMenuControlToolbarItemsBrush() const override { return dxBarSysBrush(COLOR_MENU); }
  HBRUSH GlyphBkgndBrush(TdxBarItemControl* AControl, TdxBarPaintType APaintType, bool AGlyphEmpty, bool ASelected,
                         bool ADowned, bool ADrawDowned, bool ADroppedDown, bool AForceUseBkBrush,
                         bool AGrayScale) const override;
  TColor EditGetEnabledBkColor() const override;
  TColor EditGetDisabledBkColor(const TdxBarItemPaintValues&) const override;
  TColor EditGetEnabledTextColor() const override;
  TColor EditGetDisabledTextColor() const override;
  TColor ProgressControlBarBrushColor() const override;

  // Docks, toolbars, marks and captions.
  void DockControlFillBackground(TdxDockControl* ADock, HDC DC, const TRect& ADestR, const TRect& ASourceR,
                                 HBRUSH ABrush, TColor AColor) const override;
  // The highlight and shadow lines of the dock's rows into DC (the dock's cache).
  void DrawDockRowLines(TdxDockControl* ADock, HDC DC) const;
  void BarDrawDockedBarBorder(TdxBarControl* ABarControl, HDC DC, const TRect& ARect, HBRUSH ABrush) const override;
  void BarDrawBeginGroup(TCustomdxBarControl* ABarControl, HDC DC, const TRect& ARect, HBRUSH ABrush,
                         bool AHorizontal) const override;
  void PaintBarWindowFrame(TdxBarControl* ABarControl, HDC DC, const TRect& R, HBRUSH ABrush) const override;
  void BarCaptionFillBackground(TdxBarControl* ABarControl, HDC DC, const TRect& R, HBRUSH ABrush) const override;
  void BarDrawCloseButton(TdxBarControl* ABarControl, HDC DC, const TRect& R) const override;
  void BarDrawMDIButton(TdxBarControl* ABarControl, TdxBarMDIButton AButton, int AState, HDC DC,
                        const TRect& R) const override;
  void BarDrawFloatingBarBorder(TdxBarControl* ABarControl, HDC DC, TRect& R, const TRect& AClientRect,
                                HBRUSH ABrush) const override;
  void ShiftFloatingCaption(TdxBarControl* ABarControl, TRect& ACaption, int& ATextLeft) const override;

  // Items.
  void FrameGlyphArea(TdxBarItemControl* AControl, HDC DC, HBRUSH ABrush, bool ARoom, const TRect& R,
                      TdxBarPaintType APaintType, bool AGlyphEmpty, bool ASelected, bool ADowned, bool ADrawDowned,
                      bool ADroppedDown, bool AIsSplit) const override;
  // The toolbar button state of the theme for an item's state.
  static int ButtonThemeState(bool AEnabled, bool ADrawDowned, bool ADowned, bool ADroppedDown, bool ASelected,
                              bool AIsSplit);
  void DrawButtonControlArrowBackground(TdxBarButtonLikeControlDrawParams* AParams, TRect& R,
                                        HBRUSH ABrush) const override;
  // On toolbars the themed drop-down part brings its own arrow.
  void DrawButtonControlArrow(TdxBarButtonLikeControlDrawParams* ADrawParams, TRect R) const override;
  void PaintCheckGlyph(TdxBarItemControl* AControl, HDC DC, int X, int Y, int AScale) const override;
  void DrawItemBackgroundInSubMenu(TdxBarItemControlDrawParams* AParams, const TRect& ARect) const override;
  void DateNavigatorDrawButton(TdxBarItem* ABarItem, HDC DC, const TRect& ARect, const String& ACaption,
                               bool APressed) const override;

  // Menus.
  void SubMenuControlDrawBorder(const TdxBarSubMenuFrame& AMenu, HDC DC, const TRect& R) const override;
  void SubMenuControlDrawClientBorder(const TdxBarSubMenuFrame& AMenu, HDC DC, const TRect& R,
                                      HBRUSH ABrush) const override;
  void SubMenuControlDrawBeginGroup(const TdxBarSubMenuFrame& AMenu, const TdxBarSubMenuItemFrame& AItem,
                                    TcxCanvas* ACanvas, const TRect& R) const override;
  void SubMenuControlDrawSeparator(TcxCanvas* ACanvas, const TRect& R) const override;

  // Edits, combos, spin edits and progress bars.
  void EditControlDrawBorder(TdxBarEditLikeControlDrawParams* AParams, TRect& ARect) const override;
  void CustomComboDrawItem(TcxCanvas* ACanvas, const String& AText, TStrings* AItems, int AIndex,
                           const TRect& ARect, bool AInteriorIsDrawing) const override;
  void ComboControlDrawArrowButton(TdxBarEditLikeControlDrawParams* AParams, const TRect& ARect,
                                   bool AInClientArea) const override;
  void SpinEditControlDrawButton(TdxBarSpinEditDrawParams* AParams, const TRect& ARect,
                                 int AButtonIndex) const override;
  // BarR ends up as the theme part's content rectangle, where the chunks go.
  void ProgressControlDrawBackground(TdxBarProgressControlDrawParams* ADrawParams, TRect& BarR) const override;
  void ProgressControlDrawChunks(TdxBarProgressControlDrawParams* ADrawParams, const TRect& BarR,
                                 HBRUSH ABarBrush) const override;
  void StatusBarFillBackground(TdxBarControl* ABarControl, HDC DC, const TRect& ADestR, const TRect& ASourceR,
                               const TRect& AWholeR, HBRUSH ABrush, TColor AColor) const override {
    StatusBarFillNativeBackground(ABarControl, DC, ADestR, ASourceR, AWholeR, ABrush, AColor);
  }
  // The status bar's themed background, cached in the bar for its whole window.
  void StatusBarFillNativeBackground(TdxBarControl* ABarControl, HDC DC, const TRect& ADestR, const TRect& ASourceR,
                                     const TRect& AWholeR, HBRUSH ABrush, TColor AColor) const;
  HBRUSH EditControlGetRightCaptionIndentBrush(TdxBarEditLikeControlDrawParams* AParams) const override;
  void FillColorCell(TdxBarItemControlDrawParams* AParams, const TRect& ARect) const override;
  void ColorComboDrawCustomButton(TdxBarColorComboControlDrawParams* AParams, const TRect& ARect) const override;
  void ColorComboDrawCustomButtonAdjacentZone(TdxBarColorComboControlDrawParams* AParams,
                                              const TRect& ARect) const override;
};
