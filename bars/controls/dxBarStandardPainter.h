// The classic three-dimensional look of toolbars and menus: raised and
// sunken one-pixel edges, finger grips, system caption buttons on floating
// toolbars, embossed disabled parts, pressed buttons that move by a pixel;
// and its enhanced variant, which differs only in its grip, its menu
// separators' indent and its customize mark.
#pragma once

#include "bars/controls/dxBarPainter.h"

// Holds no data, and its drawing methods are const, so one shared object can serve any number of
// bars. The metrics below describe room that the drawing code fills: change a size together with
// the method that paints it.
class TdxBarStandardPainter : public TdxBarPainter {
  DECLARE_CLASS(TdxBarStandardPainter, TdxBarPainter)
  TdxBarStandardPainter() = default;
  static const TdxBarStandardPainter* Instance();

  // Metrics and flags.
  int GetBorderSize() const override { return 2; }
  // Four distances from the left, top, right and bottom, not a rectangle with a position.
  TRect GetCaptionOffsets() const override { return TRect(2, 1, 2, 1); }
  TRect GetEditTextVerticalOffsets() const override { return TRect(0, 0, 0, 2); }
  int GlyphDownShift(TdxBarItemControl*) const override { return 1; }
  int GlyphDrawDownedShift(TdxBarItemControl*, bool) const override { return 1; }
  int LoweredBorderSize(TdxBarItemControl*) const override { return 1; }
  int BeforeFingersSize() const override { return 2; }
  // Room for two fingers, the lead before them and one pixel after. If GripperSize were 3, this
  // would be 6 + 2 + 1 = 9. BarDrawDockedBarBorder places the fingers from the same two values.
  int FingersSize(TdxBarControl*) const override { return 2 * GripperSize() + BeforeFingersSize() + 1; }
  bool BarAllowHotTrack() const override { return false; }
  bool BarAllowQuickCustomizing() const override { return false; }
  int BarHorSize() const override { return 4; }
  int BarTopSize() const override { return 2; }
  int BarBottomSize() const override { return 1; }
  bool BarUseSystemClose() const override { return true; }
  bool BarUseSystemNCBorder() const override { return true; }
  int SubMenuBeginGroupIndent() const override { return 2; }
  bool SubMenuControlIsOffsetRecentGroupNeeded() const override { return true; }
  int SubMenuControlClientBorderSize() const override { return 2; }
  // Differs from the base only for a detachable menu, whose top offset is zero.
  TRect SubMenuControlContentRectOffset(const TdxBarSubMenuFrame& AMenu) const override;
  bool CanUpdateBarPartly() const override { return true; }
  bool DrawsEmbossedDisabled() const override { return true; }
  bool BarHeightIsCompact(TCustomdxBarControl*, const TRect&) const override { return false; }

  // Item drawing.
  void DrawDisabledShadowRect(const TdxBarItemPaintValues& AValues, HDC DC, const TRect& ARect) const override;
  using TdxBarPainter::FrameAndFillRect;
  // The using-declaration keeps the base's other overloads callable, which this override would
  // otherwise hide. R returns as the inside of the frame.
  void FrameAndFillRect(const TdxBarItemPaintValues& AValues, HDC DC, TRect& R, bool AEnabled, bool ASelected,
                        bool APressed) const override;
  // The last four flags have no influence on the brush in this look.
  HBRUSH GlyphBkgndBrush(TdxBarItemControl* AControl, TdxBarPaintType APaintType, bool AGlyphEmpty, bool ASelected,
                         bool ADowned, bool ADrawDowned, bool ADroppedDown, bool AForceUseBkBrush,
                         bool AGrayScale) const override;
  // ARoom matters only when no edge is due: it then asks for the frame to be repainted in ABrush.
  void FrameGlyphArea(TdxBarItemControl* AControl, HDC DC, HBRUSH ABrush, bool ARoom, const TRect& R,
                      TdxBarPaintType APaintType, bool AGlyphEmpty, bool ASelected, bool ADowned, bool ADrawDowned,
                      bool ADroppedDown, bool AIsSplit) const override;
  // X and Y are the origin of the mark, not its bounding corner: parts of it lie above Y.
  void PaintCheckGlyph(TdxBarItemControl* AControl, HDC DC, int X, int Y, int AScale) const override;
  void DrawItemBackgroundInSubMenu(TdxBarItemControlDrawParams* AParams, const TRect& ARect) const override;
  void DrawButtonControlArrowBackground(TdxBarButtonLikeControlDrawParams* AParams, TRect& R,
                                        HBRUSH ABrush) const override;
  // Leaves ARect alone, unlike ComboControlDrawSimpleButton, which returns the space left for the
  // button's content.
  void ComboControlDrawArrowButton(TdxBarEditLikeControlDrawParams* AParams, const TRect& ARect,
                                   bool AInClientArea) const override;
  void ComboControlDrawSimpleButton(TdxBarEditLikeControlDrawParams* AParams, TRect& ARect,
                                    HBRUSH ABrush) const override;
  void DropDownListBoxDrawBorder(HDC DC, TColor AColor, const TRect& R) const override;

  // Toolbar frames.
  void BarDrawDockedBarBorder(TdxBarControl* ABarControl, HDC DC, const TRect& ARect, HBRUSH ABrush) const override;
  // R is narrowed to the area inside the frame; AClientRect and ABrush are not used.
  void BarDrawFloatingBarBorder(TdxBarControl* ABarControl, HDC DC, TRect& R, const TRect& AClientRect,
                                HBRUSH ABrush) const override;
  void BarDrawCloseButton(TdxBarControl* ABarControl, HDC DC, const TRect& R) const override;
  // ABarControl may be null only for a minimize or restore button as far as the flat style goes,
  // since that test stops at the button kind.
  void BarDrawMDIButton(TdxBarControl* ABarControl, TdxBarMDIButton AButton, int AState, HDC DC,
                        const TRect& R) const override;
  TRect BarMarkItemRect(TdxBarControl* ABarControl) const override;
  // The caption text starts after the mark at the caption's left end.
  void ShiftFloatingCaption(TdxBarControl* ABarControl, TRect& ACaption, int& ATextLeft) const override;
  void PaintChevron(TdxBarControl* ABarControl, HDC DC, const TPoint& APos) const override;
  void PaintBarWindowFrame(TdxBarControl* ABarControl, HDC DC, const TRect& R, HBRUSH ABrush) const override;

  // Sub-menus: the sunken group of rarely used items.
  void SubMenuControlDrawItemFrame(const TdxBarSubMenuFrame& AMenu, const TdxBarSubMenuItemFrame& AItem, HDC DC,
                                   const TRect& R) const override;
};

// Inherits the item drawing, floating frames and caption buttons unchanged. Because the metrics
// are virtual, inherited code that asks for them gets the values below.
class TdxBarEnhancedPainter : public TdxBarStandardPainter {
  DECLARE_CLASS(TdxBarEnhancedPainter, TdxBarStandardPainter)
  TdxBarEnhancedPainter() = default;
  static const TdxBarEnhancedPainter* Instance();

  int BeforeFingersSize() const override { return 1; }
  // Room for the single finger: with a GripperSize of 3 it would be 3 + 1 + 2 = 6, against 9 in
  // the standard look.
  int FingersSize(TdxBarControl*) const override { return GripperSize() + BeforeFingersSize() + 2; }
  int SubMenuBeginGroupIndent() const override { return 12; }
  // Turns on what the standard look switches off; the window frame of this class accordingly shows
  // the mark's selected and pressed states.
  bool BarAllowQuickCustomizing() const override { return true; }

  void BarDrawDockedBarBorder(TdxBarControl* ABarControl, HDC DC, const TRect& ARect, HBRUSH ABrush) const override;
  // Calls the base painter directly, passing over the hand-drawn chevron of the standard look.
  void PaintChevron(TdxBarControl* ABarControl, HDC DC, const TPoint& APos) const override {
    TdxBarPainter::PaintChevron(ABarControl, DC, APos);
  }
  // Adds a one-pixel frame that follows MarkState, which the standard version never looks at.
  void PaintBarWindowFrame(TdxBarControl* ABarControl, HDC DC, const TRect& R, HBRUSH ABrush) const override;
};
