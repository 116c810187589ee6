// The Office 2003 look of toolbars and menus: gradient docks and toolbars,
// toolbars with rounded corners blended into the dock, grip dots, two-tone
// separators, a gradient mark with shadowed signs, gradient hot and pressed
// items and menus with a gradient icon band. Every colour comes from the
// foundation's process-wide Office 2003 palette.
#pragma once

#include "bars/controls/dxBarFlatPainter.h"

// Supplies the measurements, yes/no choices, colours, brushes and drawing steps for bars, menus
// and item controls, replacing the flat painter's answers where this look differs. Callers pass in
// the control or draw-parameter record together with a device context and rectangles. The class
// declares no fields of its own and its instance methods are const, so a paint call takes what it
// needs from its arguments rather than from something an earlier call left behind. Methods not
// overridden here keep the flat painter's behaviour. The few virtual methods without an override
// mark are new at this level and give descendants smaller pieces to vary.
class TdxBarOffice11Painter : public TdxBarFlatPainter {
  DECLARE_CLASS(TdxBarOffice11Painter, TdxBarFlatPainter)
  TdxBarOffice11Painter() = default;
  // Returns a pointer to const, which is enough for callers because the painting and measuring
  // methods are const. Being static, it is chosen by the class name written at the call, not by
  // virtual dispatch.
  static const TdxBarOffice11Painter* Instance();

  // The grip dots of a gripper or of a detach caption; AVertical: a column.
  virtual void FillGradientRect(TCustomdxBarControl* ABarControl, HDC DC, const TRect& R, bool AVertical) const;
  // The extra space before the gripper.
  virtual int BarBeforeFingersIndent() const { return 2; }

  // Flags and metrics.
  bool IsFlatGlyphImage() const override { return false; }
  // Fixed answers like this one ignore any bar or item state, so the choice holds for everything
  // drawn through this painter.
  bool IsGlyphImageHasShadow() const override { return false; }
  bool IsNativeBackground() const override { return true; }
  bool SubMenuControlHasBand() const override { return true; }
  bool FadesDisabledImages(TCustomdxBarControl*) const override { return true; }
  bool NonRecentItemsPlain() const override { return true; }
  // Both border sizes are plain constants: 3 horizontally and 3 vertically, whatever the bar or
  // its docking.
  int BorderSizeX() const override { return 3; }
  int BorderSizeY() const override { return 3; }
  int EmptyFingersSize() const override { return 2; }
  // Adds to the inherited size instead of replacing it, so a change in the flat painter carries
  // through. The indent is fetched by a virtual call: if the base gave 4, the result here would be
  // 6, and a descendant returning 0 from BarBeforeFingersIndent would get 4 back without
  // overriding this method.
  int BeforeFingersSize() const override { return TdxBarFlatPainter::BeforeFingersSize() + BarBeforeFingersIndent(); }
  // The width is 13 for every control; both arguments are ignored, so the arrow does not grow with
  // the size passed in.
  int ComboBoxArrowWidth(TCustomdxBarControl*, int) const override { return 13; }
  bool IsItemTextSelectedInverted() const override;
  TColor ItemTextColor(TdxBarItemControl* AControl, bool ASelected, bool AFlat) const override;
  TRect BarBorderSizes(TdxBar* ABar, TdxBarDockingStyle AStyle) const override;
  // The rectangle carries four side widths, not a position: one pixel each for left, top, right
  // and bottom. Read as an area it would be empty. The paint type makes no difference.
  TRect EditControlBorderOffsets(TdxBarPaintType) const override { return TRect(1, 1, 1, 1); }
  // The 2 and 4 are insets taken off the caption rectangle passed in. They work inside the area
  // that SubMenuControlDetachCaptionAreaSize reserves, so check the two together when changing
  // either.
  TRect SubMenuControlOffsetDetachCaptionRect(const TRect& R) const override { return dxBarShrunkRect(R, 2, 4); }
  // Reserves the caption height plus 5 extra pixels, so a caption of height 7 takes 12. The height
  // is read from the menu frame on each call and must be set there beforehand.
  int SubMenuControlDetachCaptionAreaSize(const TdxBarSubMenuFrame& AMenu) const override {
    return AMenu.DetachCaptionHeight + 5;
  }
  // Hands back two results through AArrowWidth and AMarkSize; the canvas and the text size are the
  // inputs.
  void SubMenuControlCalcDrawingConsts(TcxCanvas* ACanvas, int ATextSize, int& AArrowWidth,
                                       int& AMarkSize) const override;
  bool BarHasShadow(TCustomdxBarControl* ABarControl) const override;
  TRect BarBorderPaintSizes(TdxBarControl* ABarControl, const TRect& R) const override;
  void BarMarkRectInvalidate(TdxBarControl* ABarControl) const override;
  TRect BarMarkRect(TdxBarControl* ABarControl) const override;
  bool EditControlShowIconDefault() const override { return true; }
  int EditControlCaptionAbsoluteLeftIndent(TdxBarEditLikeControlDrawParams* AParams) const override;
  TRect EditControlSubMenuGlyphIndents(TdxBarEditLikeControlDrawParams* AParams) const override;
  int ProgressControlIndent(TdxBarProgressControlDrawParams* AParams) const override;
  // The normal (0) and hot (3) buttons of a hosted editor take the bar's background.
  bool EditButtonIsCustomBackground(int AState) const override { return AState == 0 || AState == 3; }
  // Counterpart of EditButtonIsCustomBackground, which answers true for states 0 and 3 and false
  // for any other value, such as 1 or 2. AState has the same numbering in both.
  void EditButtonDrawBackground(TdxBarEditLikeControlDrawParams* AParams, int AState, const TRect& ARect,
                                HBRUSH ABrush) const override;
  void RenderDropArrow(HDC DC, const TRect& R, TcxArrowDirection ADirection, TColor AColor, bool AFlat,
                       bool ASelected, bool AEnabled) const override;
  void RenderLargeDropArrow(HDC DC, const TRect& R, TcxArrowDirection ADirection, int ASize, TColor AColor,
                            bool AFlat, bool ASelected, bool AEnabled) const override;
  void DateNavigatorDrawButton(TdxBarItem* ABarItem, HDC DC, const TRect& ARect, const String& ACaption,
                               bool APressed) const override;
  void DrawSeparatorGlyphAndCaption(TdxBarSeparatorControlDrawParams* AParams, const TRect& ARect) const override;

  // Colours and brushes.
  TColor EditGetDisabledBkColor(const TdxBarItemPaintValues&) const override { return clBtnFace; }
  TColor EditGetDisabledTextColor() const override;
  TColor DateNavigatorHeaderColor() const override;
  TColor FloatingCaptionBackColor(TdxBarControl*) const override;
  TColor FloatingCaptionTextColor(TdxBarControl*) const override;
  TColor MarkGlyphColor(TCustomdxBarControl* ABarControl, TdxBarMarkState AState) const override;
  TColor SubMenuControlGetSeparatorColor() const override;
  HBRUSH StaticBorderBrush(TdxBarItemControl*, TdxBarStaticBorderStyle) const override;
  // Default arguments are bound by the static type of the caller's pointer, not by the override
  // that runs. Keep nullptr here and in descendants, or the same call could pass different
  // managers depending on how the painter is referenced.
  HBRUSH BarControlOwnerBrush(TdxBarManager* AManager = nullptr) const override;
  HBRUSH BarToolbarBrush(TdxBarManager* AManager = nullptr) const override;
  HBRUSH SubMenuControlToolbarItemsBrush() const override;
  HBRUSH BarToolbarBrushEx2(TCustomdxBarControl*) const override;
  HBRUSH BarToolbarBrushEx(TCustomdxBarControl* ABarControl) const override;
  HBRUSH BarToolbarSelBrush(TdxBarManager* AManager = nullptr) const override;
  HBRUSH BarToolbarDownedBrush(TdxBarManager* AManager = nullptr) const override;
  HBRUSH BarToolbarDownedSelBrush(TdxBarManager* AManager = nullptr) const override;
  HBRUSH InPlaceSubItemControlBrush() const override;
  HBRUSH ControlBackgroundBrush(TdxBarItemControl* AControl) const override;
  void OutlineSelection(HDC DC, const TRect& R) const override;

  // Docks and docked toolbars.
  void DockControlFillBackground(TdxDockControl* ADock, HDC DC, const TRect& ADestR, const TRect& ASourceR,
                                 HBRUSH ABrush, TColor AColor) const override;
  void BarDrawDockedBackground(TCustomdxBarControl* ABarControl, HDC DC, const TRect& ADestR,
                               const TRect& ASourceR, HBRUSH ABrush, TColor AColor) const override;
  void BarDrawFloatingBackground(TCustomdxBarControl* ABarControl, HDC DC, const TRect& ADestR,
                                 const TRect& ASourceR, HBRUSH ABrush, TColor AColor) const override;
  void BarDrawDockedBarBorder(TdxBarControl* ABarControl, HDC DC, const TRect& ARect, HBRUSH ABrush) const override;
  void BarDrawBeginGroup(TCustomdxBarControl* ABarControl, HDC DC, const TRect& ARect, HBRUSH ABrush,
                         bool AHorizontal) const override;
  void PaintBarWindowFrame(TdxBarControl* ABarControl, HDC DC, const TRect& R, HBRUSH ABrush) const override;
  void BarDrawMarkElements(TdxBarControl* ABarControl, HDC DC, const TRect& R) const override;
  void BarDrawCaptionElement(TdxBarControl* ABarControl, HDC DC, const TRect& R, int AState) const override;
  // R is passed by reference and is not const, unlike AClientRect, so a caller must not count on
  // it being unchanged afterwards.
  void BarDrawFloatingBarBorder(TdxBarControl* ABarControl, HDC DC, TRect& R, const TRect& AClientRect,
                                HBRUSH ABrush) const override;
  void BarDrawFloatingBarCaption(TdxBarControl* ABarControl, HDC DC, const TRect& ACaptionRect,
                                 const TRect& AClientRect, HBRUSH ABrush) const override;

  // Items.
  void FrameGlyphArea(TdxBarItemControl* AControl, HDC DC, HBRUSH ABrush, bool ARoom, const TRect& R,
                      TdxBarPaintType APaintType, bool AGlyphEmpty, bool ASelected, bool ADowned, bool ADrawDowned,
                      bool ADroppedDown, bool AIsSplit) const override;
  // The gradient of a hot, pressed, checked or open item; false when the
  // state takes no gradient (the caller then draws the plain background).
  bool FillItemStateGradient(TdxBarItemControl* AControl, HDC DC, const TRect& R, bool ASelected, bool ADowned,
                             bool ADrawDowned, bool ADroppedDown, bool AVertical, bool AInMenu) const;
  void BarDrawBarControlOwnerFrame(TCustomdxBarControl* AOwnerBar, HDC DC, const TRect& R) const override;
  void BarDrawBarControlOwnerLink(TCustomdxBarControl* AOwnerBar, HDC DC, const TRect& R, const TRect& ALinkR,
                                  TdxBarItemControl* AItemControl) const override;
  void BarDrawOwnerLink(TCustomdxBarControl* ABarControl, HDC DC, const TRect& ALinkR) const override;

  void FrameControlBorder(TdxBarItemControl* AControl, HDC DC, const TRect& R, HBRUSH ABrush,
                          TdxBarPaintType APaintType, bool ASelected, bool ADowned) const override;
  using TdxBarFlatPainter::FrameAndFillRect;
  // The using line above keeps the inherited overloads visible. Declaring this one alone would
  // hide every other FrameAndFillRect of the base from calls made through this class. R is a
  // modifiable reference, so pass a copy if the original rectangle is needed later.
  void FrameAndFillRect(const TdxBarItemPaintValues& AValues, HDC DC, TRect& R, bool AEnabled, bool ASelected,
                        bool APressed) const override;
  // Returns two colours through AMain and AOffset, so both need real variables at the call.
  void DisabledTextColorPair(TdxBarItemControl* AControl, bool ASelected, bool AFlat, TColor& AMain,
                             TColor& AOffset) const override;
  HBRUSH ButtonControlArrowBrush(TdxBarButtonLikeControlDrawParams* AParams) const override;

  // Edits and combos.
  bool EditControlCaptionBackgroundIsOpaque(TdxBarEditLikeControlDrawParams* AParams) const override;
  bool EditControlCaptionRightIndentIsOpaque(TdxBarEditLikeControlDrawParams* AParams) const override;
  // ARect is a modifiable reference, which lets the border step pass an adjusted rectangle on to
  // whatever is drawn next.
  void EditControlDrawBorder(TdxBarEditLikeControlDrawParams* AParams, TRect& ARect) const override;
  HBRUSH ComboControlButtonBrush(TdxBarEditLikeControlDrawParams* AParams) const override;
  TColor ComboControlArrowColor(TdxBarEditLikeControlDrawParams* AParams) const override;
  void ComboControlDrawSimpleButton(TdxBarEditLikeControlDrawParams* AParams, TRect& ARect,
                                    HBRUSH ABrush) const override;

  // Menus.
  void SubMenuControlDrawBackground(const TdxBarSubMenuFrame& AMenu, TcxCanvas* ACanvas, const TRect& R,
                                    HBRUSH ABrush, TColor AColor) const override;
  void DrawItemBackgroundInSubMenu(TdxBarItemControlDrawParams* AParams, const TRect& ARect) const override;
  // The check column of a toolbar's quick-customization menu.
  virtual int QuickCustomizationItemHeight(const TdxBarSubMenuFrame& AMenu) const { return AMenu.TextSize; }
  // Takes only the menu frame, so the answer can differ from one menu to the next, unlike the
  // constant flags above.
  virtual bool SubMenuControlIsSingleMenuBorder(const TdxBarSubMenuFrame& AMenu) const;
  void SubMenuControlDrawBorder(const TdxBarSubMenuFrame& AMenu, HDC DC, const TRect& R) const override;
  void SubMenuControlDrawClientBorder(const TdxBarSubMenuFrame& AMenu, HDC DC, const TRect& R,
                                      HBRUSH ABrush) const override;
  void SubMenuControlDrawDetachCaption(const TdxBarSubMenuFrame& AMenu, HDC DC, const TRect& R) const override;
  void SubMenuControlDrawMarkContent(const TdxBarSubMenuFrame& AMenu, HDC DC, const TRect& R,
                                     bool ASelected) const override;
  void DropDownListBoxDrawBorder(HDC DC, TColor AColor, const TRect& R) const override;
  // Receives two rectangles, the whole item and a part of it; keep their order, since both have
  // the same type and the compiler cannot catch a swap.
  void DrawQuickCustItemFrameSelected(TdxBarItemControl* AControl, HDC DC, const TRect& AWholeR, const TRect& R,
                                      bool ASelected) const override;
};
