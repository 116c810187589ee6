// The bar painter of skinned look-and-feels: toolbars, docks, status bars,
// menus and item controls drawn from the elements of the skin that the
// look-and-feel's skin painter draws with. Unlike the other bar painters it
// keeps state, so each bar manager gets an object of its own: the skin
// painter it draws for and the renderings of its toolbar backgrounds.
// Operations that find no element draw nothing, or as the base painter does.
#pragma once

#include "bars/controls/dxBarPainter.h"
#include "skins/dxSkinsCore.h"

class TdxSkinElementCacheList;
class TdxSkinLookAndFeelPainterInfo;

// How toolbar and caption button states map to element states.
TdxSkinElementState dxBarSkinMarkState(TdxBarMarkState AState);          // close button, floating mark
TdxSkinElementState dxBarSkinDockedMarkState(TdxBarMarkState AState);    // the docked customize mark
TdxSkinElementState dxBarSkinMDIButtonState(int AState);                 // 1, 2, 4; others normal
// A button's element state from its draw values: in a menu hot or
// disabled; on a bar checked when not hot, else by pressed and down.
TdxSkinElementState dxBarSkinMenuButtonState(TdxBarPaintType APaintType, bool AEnabled, bool ASelected,
                                             bool APressed, bool ADowned);
// The state of a glyph frame from the caller's flags.
TdxSkinElementState dxBarSkinGlyphFrameState(bool ASelected, bool ADown, bool APressed, bool ADropped);

class TdxBarSkinPainter : public TdxBarPainter, public IdxBarFadingPainter {
  DECLARE_CLASS(TdxBarSkinPainter, TdxBarPainter)
  // ASkinPainter: the look-and-feel skin painter whose skin is drawn; nil
  // draws as if every element were missing.
  explicit TdxBarSkinPainter(TcxCustomLookAndFeelPainterClass ASkinPainter = nullptr);
  ~TdxBarSkinPainter() override;
  // The class-level object the painter choice's skin slot holds; managers
  // get objects of their own made for their look-and-feel's skin painter.
  static const TdxBarSkinPainter* Instance();

  TcxCustomLookAndFeelPainterClass SkinPainter() const { return FSkinPainter; }
  // Forgets the toolbar renderings (the skin changed, or its engine stops).
  void FlushCache() const;
  // The skin's resolved table, looked up on every call; nil when the skin
  // painter is not registered (or has no skin).
  TdxSkinLookAndFeelPainterInfo* SkinInfo() const;

  // ---- Element lookups (nil when the skin or the element is missing)
  TdxSkinElement* BarElement(TCustomdxBarControl* ABarControl, bool AVertical) const;
  TdxSkinElement* BarControlElement(TCustomdxBarControl* ABarControl) const;
  TdxSkinElement* TextColorsElement(TCustomdxBarControl* ABarControl) const;
  TdxSkinElement* MarkElement(bool AMainMenu, bool AVertical) const;
  TdxSkinElement* DragElement(TCustomdxBarControl* ABarControl) const;
  TdxSkinElement* MDIButtonElement(TdxBarMDIButton AButton) const;
  // The "TextColorHot" colour of the element; false when it has none usable.
  static bool HotTextColor(TdxSkinElement* AElement, TColor& AColor);

  // ---- Shared drawing
  // The element's image (limited to its last image) in R; false when missing.
  static bool DrawSkinElement(TdxSkinElement* AElement, HDC DC, const TRect& R, int AImageIndex = 0,
                              TdxSkinElementState AState = esNormal);
  // ADestR filled with the bar's parent background when the element is
  // missing or translucent; ASourceR is the same place in the bar window's
  // coordinates.
  void FillParentBackgroundIfNeeded(HDC DC, const TRect& ADestR, const TRect& ASourceR, TdxSkinElement* AElement,
                                    TCustomdxBarControl* ABarControl) const;
  // The element drawn so that its content area, not its border, covers R.
  static bool DrawElementContent(TdxSkinElement* AElement, HDC DC, const TRect& R,
                                 TdxSkinElementState AState = esNormal, int AImageIndex = 0);
  // Only the element's border ring over R.
  static bool DrawElementBorder(TdxSkinElement* AElement, HDC DC, const TRect& R,
                                TdxSkinElementState AState = esNormal, int AImageIndex = 0);
  static TSize ElementMinSize(TdxSkinElement* AElement);
  // The element state of a button-like control from its draw values.
  static TdxSkinElementState MenuButtonElementState(TdxBarButtonLikeControlDrawParams* AParams);
  // A docked toolbar's whole window composed in its background bitmap and
  // copied to R on the DC: background, mark and gripper; APartial leaves out
  // the mark and the gripper.
  void DrawDockedBarImage(TdxBarControl* ABarControl, HDC DC, bool APartial, const TRect& R) const;
  // A caption button of a floating toolbar: the window button in the mark
  // state's element state, then glyph AGlyphIndex of the glyph strip.
  void DrawCaptionButton(HDC DC, const TRect& R, TdxBarMarkState AState, int AGlyphIndex) const;
  // A docked toolbar's mark in the element state of its mark state, over the
  // bar's parent background where the element lets it through.
  void DrawDockedMark(TdxBarControl* ABarControl, HDC DC, TdxBarMarkState AState, const TRect& R) const;
  int GripperSize(TCustomdxBarControl* ABarControl) const;
  // The frames of a running fade over a glyph frame and over a split button's arrow part.
  bool DrawGlyphFadingImage(TdxBarItemControl* AControl, HDC DC, const TRect& R, bool AIsSplit) const;
  void DrawArrowFadingImage(TdxBarItemControl* AControl, HDC DC, const TRect& R) const;
  // What lies behind a translucent menu separator: the menu's content.
  void SubMenuControlDrawSeparatorBackground(TcxCanvas* ACanvas, const TRect& ARect) const;

  // ---- The fading painter
  bool SupportsFading() const override { return true; }
  bool FadingImagesNeedOpaque() const override { return true; }
  void DrawMarkFadingImage(TdxBarControl* ABarControl, HDC DC, bool AHot, const TRect& R) const override;
  void DrawButtonFadingImage(TdxBarItemControlDrawParams* AParams) const override;

  // ---- Toolbars, docks, floating toolbars and status bars
  bool NeedsDoubleBuffering() const override { return true; }
  int BarDockedGetRowIndent() const override { return 1; }
  bool IsNativeBackground() const override { return true; }
  int BorderSizeX() const override { return 2; }
  int BorderSizeY() const override { return 2; }
  bool BarCaptionTransparent() const override { return true; }
  TRect BarBorderSizes(TdxBar* ABar, TdxBarDockingStyle AStyle) const override;
  TRect BarBorderPaintSizes(TdxBarControl* ABarControl, const TRect& R) const override;
  TRect BarMarkItemRect(TdxBarControl* ABarControl) const override;
  TRect BarMarkRect(TdxBarControl* ABarControl) const override;
  int MarkSizeX(TCustomdxBarControl* ABarControl) const override;
  int GripperSize() const override;
  int FingersSize(TdxBarControl* ABarControl) const override;
  int BarBeginGroupSize() const override;
  void BarMarkRectInvalidate(TdxBarControl* ABarControl) const override;
  void BarDrawDockedBackground(TCustomdxBarControl* ABarControl, HDC DC, const TRect& ADestR,
                               const TRect& ASourceR, HBRUSH ABrush, TColor AColor) const override;
  void BarDrawDockedBarBorder(TdxBarControl* ABarControl, HDC DC, const TRect& ARect, HBRUSH ABrush) const override;
  void BarDrawBeginGroup(TCustomdxBarControl* ABarControl, HDC DC, const TRect& ARect, HBRUSH ABrush,
                         bool AHorizontal) const override;
  void PaintBarWindowFrame(TdxBarControl* ABarControl, HDC DC, const TRect& R, HBRUSH ABrush) const override;
  void BarDrawMarkElements(TdxBarControl*, HDC, const TRect&) const override {}
  void BarDrawFloatingBackground(TCustomdxBarControl* ABarControl, HDC DC, const TRect& ADestR,
                                 const TRect& ASourceR, HBRUSH ABrush, TColor AColor) const override;
  void BarDrawFloatingBarBorder(TdxBarControl* ABarControl, HDC DC, TRect& R, const TRect& AClientRect,
                                HBRUSH ABrush) const override;
  void BarDrawFloatingBarCaption(TdxBarControl* ABarControl, HDC DC, const TRect& ACaptionRect,
                                 const TRect& AClientRect, HBRUSH ABrush) const override;
  void BarCaptionFillBackground(TdxBarControl* ABarControl, HDC DC, const TRect& R, HBRUSH ABrush) const override;
  TColor FloatingCaptionTextColor(TdxBarControl* ABarControl) const override;
  void ShiftFloatingCaption(TdxBarControl* ABarControl, TRect& ACaption, int& ATextLeft) const override;
  void BarDrawCloseButton(TdxBarControl* ABarControl, HDC DC, const TRect& R) const override;
  void BarDrawMark(TdxBarControl* ABarControl, HDC DC, const TRect& R) const override;
  void BarDrawMDIButton(TdxBarControl* ABarControl, TdxBarMDIButton AButton, int AState, HDC DC,
                        const TRect& R) const override;
  void StatusBarFillBackground(TdxBarControl* ABarControl, HDC DC, const TRect& ADestR, const TRect& ASourceR,
                               const TRect& AWholeR, HBRUSH ABrush, TColor AColor) const override;
  void BarDrawStatusBarBorder(TdxBarControl* ABarControl, HDC DC, const TRect& R, HBRUSH ABrush) const override;
  TRect StatusBarBorderOffsets() const override;
  int StatusBarTopBorderSize() const override { return 0; }
  TSize StatusBarGripSize(TdxBarManager* AManager) const override;
  void PaintSizeGrip(TdxBarControl* ABarControl, HDC DC, const TRect& R) const override;
  void DockControlFillBackground(TdxDockControl* ADock, HDC DC, const TRect& ADestR, const TRect& ASourceR,
                                 HBRUSH ABrush, TColor AColor) const override;

  // ---- Menus and item controls (dxSkinsdxBarPainterItems.cpp)
  void FrameGlyphArea(TdxBarItemControl* AControl, HDC DC, HBRUSH ABrush, bool ARoom, const TRect& R,
                      TdxBarPaintType APaintType, bool AGlyphEmpty, bool ASelected, bool ADowned, bool ADrawDowned,
                      bool ADroppedDown, bool AIsSplit) const override;
  void DrawCheckMarkOverGlyph(TdxBarItemControl* AControl, HDC DC, const TRect& R, TdxBarPaintType APaintType,
                              bool ADown) const override;
  TColor ItemTextColor(TdxBarItemControl* AControl, bool ASelected, bool AFlat) const override;
  bool IsCustomSelectedTextColorExists(TdxBarItemControl* AControl) const override;
  void DisabledTextColorPair(TdxBarItemControl* AControl, bool ASelected, bool AFlat, TColor& AMain,
                             TColor& AOffset) const override;
  bool ArrowUsesTextColor() const override { return true; }
  bool IsFlatGlyphImage() const override { return true; }
  bool IsFlatItemText() const override { return true; }
  bool IsQuickControlPopupOnRight() const override { return true; }
  bool ColorComboHasCompleteFrame() const override { return true; }
  bool IsDateNavigatorFlat() const override { return true; }
  bool SubMenuControlHasBand() const override { return true; }
  bool IsButtonControlArrowBackgroundOpaque(TdxBarButtonLikeControlDrawParams*) const override { return false; }
  bool IsButtonControlArrowDrawSelected(TdxBarButtonLikeControlDrawParams*) const override { return false; }
  bool IsDropDownRepaintNeeded() const override { return false; }
  bool EditControlCaptionBackgroundIsOpaque(TdxBarEditLikeControlDrawParams*) const override { return false; }
  bool EditControlCaptionRightIndentIsOpaque(TdxBarEditLikeControlDrawParams* AParams) const override {
    return EditControlCaptionBackgroundIsOpaque(AParams);
  }
  bool InPlaceSubItemControlIsArrowSelected(TdxBarInPlaceSubItemControlDrawParams*) const override { return false; }
  void CorrectButtonControlDefaultHeight(int& ADefaultHeight) const override { ADefaultHeight += 5; }
  void CorrectButtonControlDefaultWidth(int& DefaultWidth) const override { DefaultWidth += 9; }
  int ComboBoxArrowWidth(TCustomdxBarControl*, int AUnit) const override { return AUnit + 11; }
  int ComboControlArrowOffset() const override { return 0; }
  int ProgressControlBarHeight() const override { return 24; }
  int GetPopupWindowBorderWidth() const override { return 1; }
  int SubMenuControlArrowsOffset() const override { return 1; }
  int SubMenuBeginGroupIndent() const override;
  int SubMenuControlGetItemTextIndent(const TdxBarSubMenuFrame& AMenu) const override;
  void CustomComboDrawItem(TcxCanvas* ACanvas, const String& AText, TStrings* AItems, int AIndex,
                           const TRect& ARect, bool AInteriorIsDrawing) const override;
  int EditControlCaptionAbsoluteLeftIndent(TdxBarEditLikeControlDrawParams* AParams) const override;
  int ProgressControlIndent(TdxBarProgressControlDrawParams* AParams) const override;
  void DrawButtonControlArrowBackground(TdxBarButtonLikeControlDrawParams* AParams, TRect& R,
                                        HBRUSH ABrush) const override;
  void DrawItemBackgroundInSubMenu(TdxBarItemControlDrawParams* AParams, const TRect& ARect) const override;
  void PaintSunkenItemFrame(const TdxBarSubMenuFrame& AMenu, HDC DC, const TRect& R) const override;
  void InPlaceSubItemControlDrawBackground(TdxBarInPlaceSubItemControlDrawParams* AParams,
                                           const TRect& ARect) const override;

  // Menus.
  void SubMenuControlDrawBackground(const TdxBarSubMenuFrame& AMenu, TcxCanvas* ACanvas, const TRect& R,
                                    HBRUSH ABrush, TColor AColor) const override;
  void SubMenuControlDrawBorder(const TdxBarSubMenuFrame& AMenu, HDC DC, const TRect& R) const override;
  // The menu background continues under the client border.
  void SubMenuControlDrawClientBorder(const TdxBarSubMenuFrame& AMenu, HDC DC, const TRect& R,
                                      HBRUSH ABrush) const override;
  void SubMenuControlDrawDetachCaption(const TdxBarSubMenuFrame& AMenu, HDC DC, const TRect& R) const override;
  void SubMenuControlDrawMarkContent(const TdxBarSubMenuFrame& AMenu, HDC DC, const TRect& R,
                                     bool ASelected) const override;
  void SubMenuControlDrawBeginGroup(const TdxBarSubMenuFrame& AMenu, const TdxBarSubMenuItemFrame& AItem,
                                    TcxCanvas* ACanvas, const TRect& R) const override;
  void SubMenuControlDrawSeparator(TcxCanvas* ACanvas, const TRect& R) const override;
  int SubMenuControlBeginGroupSize() const override;
  int SubMenuGetSeparatorSize() const override;
  TRect SubMenuControlBeginGroupRect(const TdxBarSubMenuFrame& AMenu, const TdxBarSubMenuItemFrame& AItem,
                                     const TRect& AItemRect) const override;
  void SubMenuControlCalcDrawingConsts(TcxCanvas* ACanvas, int ATextSize, int& AMenuArrowWidth,
                                       int& AMarkSize) const override;
  int SubMenuControlDetachCaptionAreaSize(const TdxBarSubMenuFrame& AMenu) const override {
    return AMenu.DetachCaptionHeight + 1;
  }
  TRect SubMenuControlOffsetDetachCaptionRect(const TRect& R) const override { return dxBarShrunkRect(R, 2, 2); }
  // The skin frames a combo's list with one ring: the list reserves no more.
  int DropDownListBoxBorderSize() const override { return 1; }
  void DropDownListBoxDrawBorder(HDC DC, TColor AColor, const TRect& R) const override;

  // Edits, combos, colour combos and spin edits (dxSkinsdxBarPainterEdits.cpp).
  // As in the base painter, this painter's colour-combo, spin-edit, progress,
  // date navigator and in-place sub-item operations have no caller in this
  // system: no item is of those kinds.
  TColor EditGetEnabledBkColor() const override;
  TColor EditGetDisabledBkColor(const TdxBarItemPaintValues& AValues) const override;
  TColor EditGetEnabledTextColor() const override;
  TColor EditGetDisabledTextColor() const override;
  TRect EditControlBorderOffsets(TdxBarPaintType APaintType) const override;
  void EditControlDrawBackground(TdxBarEditLikeControlDrawParams* AParams) const override;
  void EditControlDrawBorder(TdxBarEditLikeControlDrawParams* AParams, TRect& ARect) const override;
  void EditControlDrawSelectionFrame(TdxBarEditLikeControlDrawParams* AParams, const TRect& ARect) const override;
  void ComboControlDrawArrowButton(TdxBarEditLikeControlDrawParams* AParams, const TRect& ARect,
                                   bool AInClientArea) const override;
  void ColorComboDrawCustomButton(TdxBarColorComboControlDrawParams* AParams, const TRect& ARect) const override;
  void ColorComboDrawCustomButtonAdjacentZone(TdxBarColorComboControlDrawParams* AParams,
                                              const TRect& ARect) const override;
  // The edit's border offsets for the paint type, without the left one.
  TRect GetCustomColorButtonIndents(TdxBarPaintType APaintType) const override;
  TRect GetSpinEditButtonIndents(TdxBarPaintType APaintType) const override;
  void SpinEditControlDrawButton(TdxBarSpinEditDrawParams* AParams, const TRect& ARect,
                                 int AButtonIndex) const override;
  void SpinEditControlDrawButtonsAdjacentZone(TdxBarSpinEditDrawParams* AParams, const TRect& ARect) const override;
  int GetCustomColorButtonWidth(TdxBarPaintType, const TRect&) const override { return 17; }
  int GetSpinEditButtonWidth(TdxBarPaintType, const TRect&) const override { return 17; }
  void SpinEditCorrectFrameRect(TdxBarSpinEditDrawParams*, TRect&) const override {}
  void CalculateSpinEditParts(TdxBarSpinEditDrawParams* AParams, std::vector<TRect>& AParts,
                              const TRect& AFieldRect) const override;

  // Progress bars, static items, separators, date navigators and screen tips.
  void ProgressControlDrawBar(TdxBarProgressControlDrawParams* AParams, const TRect& ABarRect,
                              TColor AColor) const override;
  void ProgressControlDrawBackground(TdxBarProgressControlDrawParams* AParams, TRect& ABarRect) const override;
  void ProgressControlFillContent(TdxBarProgressControlDrawParams* AParams, const TRect& R,
                                  HBRUSH ABrush) const override;
  using TdxBarPainter::StaticControlGetBorderOffsets;
  TRect StaticControlGetBorderOffsets(TCustomdxBarControl* AParent, TdxBarStaticBorderStyle AStyle) const override;
  void DrawStaticBackground(TdxBarStaticLikeControlDrawParams* AParams, const TRect& ARect) const override;
  void DrawStaticBorder(TdxBarStaticLikeControlDrawParams* AParams, TRect& ARect) const override;
  void DrawSeparatorGlyphAndCaption(TdxBarSeparatorControlDrawParams* AParams, const TRect& ARect) const override;
  TColor DateNavigatorHeaderColor() const override;
  void DateNavigatorDrawButton(TdxBarItem* ABarItem, HDC DC, const TRect& ARect, const String& ACaption,
                               bool APressed) const override;
  void ScreenTipDrawBackground(TcxCanvas* ACanvas, const TRect& ARect) const override;
  void ScreenTipDrawFooterLine(TcxCanvas* ACanvas, const TRect& ARect) const override;
  int ScreenTipGetFooterLineSize() const override;
  TColor ScreenTipGetTitleTextColor() const override;
  TColor ScreenTipGetDescriptionTextColor() const override;
  // A bar's own hints are drawn as screen tips, on the skin's screen-tip window.
  TdxBarCustomHintViewInfo* MakeHintViewInfo(TdxBarManager* AManager, const String& AHint,
                                             const String& AShortCut) const override;

  // The editor colour of the skin painter; clDefault without one.
  TColor SkinEditorColor(bool ABackground, bool AEnabled) const;

 private:
  TcxCustomLookAndFeelPainterClass FSkinPainter;
  // Renderings of toolbar backgrounds; painting a bar refreshes them.
  TdxSkinElementCacheList* FBarElementCacheList;
};

// The bar painter for skinned look-and-feels: the class the painter
// choice's skin slot holds (the standard painter until start-up and after
// shutdown), and the maker of each manager's own object of it.
const TdxBarPainter*& dxBarSkinPainterClass();
void dxSkinsdxBarPainterInitialize();
void dxSkinsdxBarPainterFinalize();
