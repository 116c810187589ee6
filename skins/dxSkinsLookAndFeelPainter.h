// The look-and-feel painter that draws from a skin: each operation reads one
// member of the skin's resolved element table and, where the skin lacks it,
// draws as the Office 2003 look does.
#pragma once

#include "foundation/cxLookAndFeelPaintersOffice11.h"
#include "skins/dxSkinInfo.h"

// Only pointers to these two classes appear below, so declaring them is enough; code that uses
// their members has to include the definitions.
class TcxBitmap32;
class TdxSkinElementCache;

// Greys a premultiplied 32-bit pixel row: red, green and blue become
// (2 x alpha + red + green + blue) div 5, alpha stays.
void dxSkinGrayPixels(RGBQUAD* APixels, int ACount);
// The same for every pixel of a 32-bit bitmap.
void dxSkinGrayBitmap(TcxBitmap32* ABitmap);

// A skin colour, or an element's colour, that names a real colour: neither
// clNone nor clDefault (and, for the skin colour, present at all).
bool dxSkinIsSkinColorSet(TdxSkinColor* AColor);
// Tests a plain colour, where dxSkinIsSkinColorSet takes a table entry that may be null and passes
// its value on to this function. A colour that fails counts as missing, and the stricter painter
// getters then take the inherited one.
bool dxSkinIsColorSet(TColor AColor);

// The clock's hands in AColor over ARect: the hour and minute hands as filled
// wedges, the second hand as a line.
void dxSkinDrawClockHands(TcxCanvas* ACanvas, const TRect& ARect, TDateTime ADateTime, TColor AColor);
// One wedge from the tail through the centre to the tip at the angle AAngle
// (radians, clockwise from the right), AWidth wide across the centre.
void dxSkinDrawClockHand(TcxCanvas* ACanvas, const TPoint& ACenter, TColor AColor, double AWidth, double ATailX,
                         double ATailY, double ATipX, double ATipY, double AAngle);

// Keeps R out of the canvas's clip region. An empty or inverted R holds no
// pixel and keeps nothing out (the system would exclude its normalised area,
// leaving a hole in a frame squeezed smaller than its borders).
void dxSkinExcludeClipRect(TcxCanvas* ACanvas, const TRect& R);

// Button states as skin element states.
extern const TdxSkinElementState dxSkinButtonStateMap[5];

// The finished renderings the skin painter keeps of large, often repainted
// backgrounds: the scroll-bar tracks and the print-preview background.
class TdxSkinLookAndFeelPainterCacheManager : public TObject {
  // The painter and the element table call the members below from outside the class, although no
  // access label precedes them: the macro has to leave the access public for that.
  DECLARE_CLASS(TdxSkinLookAndFeelPainterCacheManager, TObject)
  TdxSkinLookAndFeelPainterCacheManager();
  // Frees the three caches, which belong to the manager alone. The module runs it at the last
  // dxSkinsLookAndFeelPainterFinalize.
  ~TdxSkinLookAndFeelPainterCacheManager() override;
  // AElement must not be null, since the direct path calls it without a test; the painter checks
  // it beforehand. R goes through the cache only when the device can show it whole, and is
  // otherwise drawn straight to DC.
  void DrawScrollBarBackground(HDC DC, const TRect& R, TdxSkinElement* AElement, bool AHorizontal);
  // Works as the scroll-bar version does, with the same demand on AElement, but through a single
  // cache because there is no orientation to tell apart.
  void DrawPreviewBackground(HDC DC, const TRect& R, TdxSkinElement* AElement);
  // Empties the caches but keeps the cache objects, so drawing can go on at once and simply
  // renders again. It has to run whenever the skin changes or its content is freed, or a stale
  // picture would stay on the screen.
  void Flush();

 private:
  // Index 0 serves vertical bars and index 1 horizontal ones, so a window that shows both does not
  // make the two tracks compete for one cache. The constructor fills both entries, and they stay
  // set until the destructor.
  TdxSkinElementCache* FScrollBarBackground[2];
  TdxSkinElementCache* FPrintingPreviewBackground;
};

// Nil outside the painter module's start-up .. shutdown.
TdxSkinLookAndFeelPainterCacheManager* dxSkinsPainterCacheManager();
// Starts are counted, so each call needs a dxSkinsLookAndFeelPainterFinalize of its own. Until the
// first start the two cached backgrounds are drawn in the inherited look, even when a skin is
// registered.
void dxSkinsLookAndFeelPainterInitialize();
// After the last stop the painter still works: other elements keep coming from the skin while its
// table is registered, and only the two cached backgrounds turn to the inherited look. A call
// without a matching start does nothing.
void dxSkinsLookAndFeelPainterFinalize();

// The class declares no fields and its operations are const, so one shared object can serve every
// control. What varies is the table, fetched anew through SkinInfo when an operation needs it; a
// pointer to it should not be kept between calls, as the table can be replaced or freed. A
// descendant draws from another skin by overriding SkinInfo alone, as TdxSkinsUserSkinPainter
// does.
class TdxSkinLookAndFeelPainter : public TcxOffice11LookAndFeelPainter {
  DECLARE_CLASS(TdxSkinLookAndFeelPainter, TcxOffice11LookAndFeelPainter)
  static TcxCustomLookAndFeelPainterClass Instance();

  // The table registered as this painter's data; nil when not registered.
  virtual TdxSkinLookAndFeelPainterInfo* SkinInfo() const;
  // Draws "EditorButton" (AIsCloseButton: "CloseButton") over R; False, with
  // nothing drawn, when the skin lacks it.
  virtual bool DrawEditButtonElement(TcxCanvas* ACanvas, const TRect& R, bool AIsCloseButton,
                                     TdxSkinElementState AState) const;
  // Introduced here, not overridden, and meant to be replaced by a descendant that lives in
  // another unit: TdxSkinsUserSkinPainter answers with its own unit's name.
  virtual String InternalUnitName() const { return L"dxSkinsLookAndFeelPainter"; }

  TColor DefaultContentColor() const override;
  // Even and odd rows have table entries of their own. When one is missing, the inherited even or
  // odd operation decides, and the skin's ContentColor is not tried here first.
  TColor DefaultContentEvenColor() const override;
  TColor DefaultContentOddColor() const override;
  TColor DefaultContentTextColor() const override;
  // This colour and the selection text colour are looked up separately, so a skin that has only
  // one of them combines its own colour with an inherited one.
  TColor DefaultSelectionColor() const override;
  TColor DefaultSelectionTextColor() const override;
  // AKind indexes the table's array directly, so it must be a declared TcxEditStateColorKind
  // value. The skin's colour for the kind comes first, then for inactive and read-only editors the
  // whole search as esckNormal, and last the inherited colour.
  TColor DefaultEditorBackgroundColorEx(TcxEditStateColorKind AKind) const override;
  TColor DefaultEditorTextColorEx(TcxEditStateColorKind AKind) const override;
  TColor DefaultHyperlinkTextColor() const override;
  // The normal and the highlighted border have separate entries: a skin with only
  // ContainerBorderColor does not lend it to the highlighted border, which then takes the
  // inherited colour.
  TColor GetContainerBorderColor(bool AIsHighlightBorder) const override;
  // Reads the same ContentColor entry as DefaultContentColor, so a skin that sets it gives both
  // the same colour. Without it each goes to its own inherited version, and the two may differ.
  TColor GetCustomizationFormListBackgroundColor() const override;
  TColor CalcEditButtonTextColor(TcxCalcButtonKind AButtonKind) const override;
  // True reads entry 1 of the table's pair, for text over the filled part, and false reads entry
  // 0. Each entry falls back by itself.
  TColor ProgressBarTextColorEx(bool AIsFilledArea) const override;

  using TcxOffice11LookAndFeelPainter::DrawCheckButton;
  // AState must be one of the five button states, because it indexes dxSkinButtonStateMap. When
  // the skin draws, ADrawBorder and AColor have no effect, and ATextColor wins over the skin's
  // colour unless it is clDefault. The canvas is then left with a solid brush and with the
  // caption's colour in its font.
  void DrawButton(TcxCanvas* ACanvas, const TRect& R, const String& ACaption, TcxButtonState AState,
                  bool ADrawBorder, TColor AColor, TColor ATextColor, bool AWordWrap,
                  bool AIsToolButton) const override;
  // Zero when the skin has a button element, because DrawButton takes the border's room from that
  // element's ContentOffset. Both methods have to test the same condition, or a caller that
  // deflates by this size would count the border twice.
  int ButtonBorderSize(TcxButtonState AState) const override;
  // With a skin button ADefaultColor is ignored: a disabled button takes ButtonDisabled if the
  // skin has it, and the remaining cases take the element's TextColor. DrawButton asks this method
  // when it is given no text colour, so an override changes captions as well as symbols.
  TColor ButtonSymbolColor(TcxButtonState AState, TColor ADefaultColor) const override;
  // Declaring this overload would hide the base class's other DrawCheckButton overloads from
  // callers of this class; the using-declaration above keeps them reachable.
  void DrawCheckButton(TcxCanvas* ACanvas, const TRect& R, TcxButtonState AState,
                       TcxCheckBoxState ACheckState) const override;
  // No button state comes in, so the element is drawn in whatever state its Draw assumes by
  // default. Picture 1 shows the expanded button and picture 0 the collapsed one; AColor reaches
  // only the inherited drawing.
  void DrawExpandButton(TcxCanvas* ACanvas, const TRect& R, bool AExpanded, TColor AColor) const override;
  // A single number stands for both sides: the element's height is used and its width is not
  // looked at, so an element that is not square is measured by its height.
  int ExpandButtonSize() const override;
  void DrawSmallExpandButton(TcxCanvas* ACanvas, const TRect& R, bool AExpanded, TColor ABorderColor,
                             TColor AColor) const override;
  void DrawExpandButtonEx(TcxCanvas* ACanvas, const TRect& R, TcxButtonState AState, bool AExpanded) const override;
  void DrawButtonInGroup(TcxCanvas* ACanvas, const TRect& R, TcxButtonState AState, int AButtonCount,
                         int AButtonIndex, TColor ABackgroundColor) const override;
  TRect ButtonGroupBorderSizes(int AButtonCount, int AButtonIndex) const override;
  // Draws nothing, with or without a skin, which also keeps the inherited group border from
  // appearing. The parameters have no names because none is read.
  void DrawButtonGroupBorder(TcxCanvas*, const TRect&, bool, bool) const override {}
  void DrawSeparator(TcxCanvas* ACanvas, const TRect& R, bool AIsVertical) const override;
  void DrawClock(TcxCanvas* ACanvas, const TRect& ARect, TDateTime ADateTime, TColor ABackgroundColor) const override;
  // With a skin, an idle page area draws nothing, so the track has to be painted through
  // DrawScrollBarBackground before the parts are drawn.
  void DrawScrollBarPart(TcxCanvas* ACanvas, bool AHorizontal, const TRect& R, TcxScrollBarPart APart,
                         TcxButtonState AState) const override;
  // Needs both the sbpPageUp element of the orientation and a running cache manager; without
  // either, the inherited track is drawn. That one element covers the whole of R, including the
  // stretch that belongs to sbpPageDown.
  void DrawScrollBarBackground(TcxCanvas* ACanvas, const TRect& R, bool AHorizontal) const override;
  int ScrollBarMinimalThumbSize(bool AVertical) const override;
  void DrawNavigatorGlyph(TcxCanvas* ACanvas, TCustomImageList* AImageList, int AImageIndex, int AButtonIndex,
                          const TRect& AGlyphRect, bool AEnabled, bool AUserGlyphs) const override;
  TSize NavigatorGlyphSize() const override;
  // Takes the skin's background only when the element and the cache manager are both there, so a
  // preview drawn after the module's last stop shows the inherited background.
  void DrawPrintPreviewBackground(TcxCanvas* ACanvas, const TRect& R) const override;
  void DrawPrintPreviewPageBackground(TcxCanvas* ACanvas, const TRect& ABorderRect, const TRect& AContentRect,
                                      bool ASelected, bool ADrawContent) const override;
  TRect PrintPreviewPageBordersWidth() const override;
  void DrawLayoutControlBackground(TcxCanvas* ACanvas, const TRect& R) const override;

  // Editors, check and radio buttons, size grips, progress and track bars, splitters.
  TSize CheckButtonSize() const override;
  TSize RadioButtonSize() const override;
  void DrawRadioButton(TcxCanvas* ACanvas, int X, int Y, TcxButtonState AButtonState, bool AChecked, bool AFocused,
                       TColor ABrushColor, bool AIsDesigning) const override;
  void DrawLabelLine(TcxCanvas* ACanvas, const TRect& R, TColor AOuterColor, TColor AInnerColor,
                     bool AIsVertical) const override;
  int LabelLineHeight() const override;
  void DrawEditorButton(TcxCanvas* ACanvas, const TRect& ARect, TcxEditBtnKind AButtonKind,
                        TcxButtonState AState) const override;
  TSize EditButtonSize() const override;
  // A fixed 1 that does not ask the skin, so the text keeps its place when the skin changes.
  int EditButtonTextOffset() const override { return 1; }
  TColor EditButtonTextColor() const override;
  void DrawBorder(TcxCanvas* ACanvas, const TRect& R) const override;
  TSize SizeGripSize() const override;
  void DrawSizeGrip(TcxCanvas* ACanvas, const TRect& ARect, TColor ABackgroundColor) const override;
  TColor DefaultSizeGripAreaColor() const override;
  void DrawProgressBarBorder(TcxCanvas* ACanvas, const TRect& ARect, bool AVertical) const override;
  void DrawProgressBarChunk(TcxCanvas* ACanvas, const TRect& ARect, bool AVertical) const override;
  TRect ProgressBarBorderSize(bool AVertical) const override;
  void DrawTrackBarTrack(TcxCanvas* ACanvas, const TRect& ARect, const TRect& ASelection, bool AShowSelection,
                         bool AEnabled, bool AHorizontal, TColor ATrackColor) const override;
  int TrackBarTrackSize() const override;
  void DrawTrackBarThumb(TcxCanvas* ACanvas, const TRect& ARect, TcxButtonState AState, bool AHorizontal,
                         TcxTrackBarTicksAlign ATicks, TColor AThumbColor) const override;
  TSize TrackBarThumbSize(bool AHorizontal) const override;
  void DrawSplitter(TcxCanvas* ACanvas, const TRect& ARect, bool AHighlighted, bool AClicked,
                    bool AHorizontal) const override;
  TSize GetSplitterSize(bool AHorizontal) const override;
  void DrawWindowContent(TcxCanvas* ACanvas, const TRect& ARect) const override;
  TColor LayoutControlEmptyAreaColor() const override;
  TColor PanelTextColor() const override;

  // Group boxes and panels.
  void DrawGroupBoxBackground(TcxCanvas* ACanvas, const TRect& ABounds, const TRect& ARect) const override;
  void DrawGroupBoxCaption(TcxCanvas* ACanvas, const TRect& ACaptionRect,
                           TcxGroupBoxCaptionPosition ACaptionPosition) const override;
  void DrawGroupBoxContent(TcxCanvas* ACanvas, const TRect& ABorderRect, TcxGroupBoxCaptionPosition ACaptionPosition,
                           TcxBorders ABorders) const override;
  void DrawGroupBoxFrame(TcxCanvas* ACanvas, const TRect& R, bool AEnabled, TcxGroupBoxCaptionPosition ACaptionPosition,
                         TcxBorders ABorders) const override;
  void DrawGroupBoxExpandButton(TcxCanvas* ACanvas, const TRect& R, TcxButtonState AState,
                                bool AExpanded) const override;
  TRect GroupBoxBorderSize(bool ACaption, TcxGroupBoxCaptionPosition ACaptionPosition) const override;
  TColor GroupBoxTextColor(bool AEnabled, TcxGroupBoxCaptionPosition ACaptionPosition) const override;
  bool IsGroupBoxTransparent(bool AIsCaption, TcxGroupBoxCaptionPosition ACaptionPosition) const override;
  void DrawPanelBorders(TcxCanvas* ACanvas, const TRect& ABorderRect) const override;
  void DrawPanelContent(TcxCanvas* ACanvas, const TRect& ABorderRect, bool ABorder) const override;

  // Data views (headers, grid lines, group rows, indicators, filters, vertical grids).
  void DrawHeader(TcxCanvas* ACanvas, const TRect& ABounds, const TRect& ATextAreaBounds, TcxNeighbors ANeighbors,
                  TcxBorders ABorders, TcxButtonState AState, TAlignment AAlignmentHorz,
                  TcxAlignmentVert AAlignmentVert, bool AMultiLine, bool AShowEndEllipsis, const String& AText,
                  TFont* AFont, TColor ATextColor, TColor ABkColor, const TcxDrawBackgroundEvent& AOnDrawBackground,
                  bool AIsLast, bool AIsGroup) const override;
  void DrawCellContent(TcxCanvas* ACanvas, const TRect& ABounds, const TRect& ATextAreaBounds, TcxButtonState AState,
                       TAlignment AAlignmentHorz, TcxAlignmentVert AAlignmentVert, bool AMultiLine,
                       bool AShowEndEllipsis, const String& AText, TFont* AFont, TColor ATextColor, TColor ABkColor,
                       const TcxDrawBackgroundEvent& AOnDrawBackground, bool AIsFooter) const override;
  void DrawHeaderEx(TcxCanvas* ACanvas, const TRect& ABounds, const TRect& ATextAreaBounds, TcxNeighbors ANeighbors,
                    TcxBorders ABorders, TcxButtonState AState, TAlignment AAlignmentHorz,
                    TcxAlignmentVert AAlignmentVert, bool AMultiLine, bool AShowEndEllipsis, const String& AText,
                    TFont* AFont, TColor ATextColor, TColor ABkColor,
                    const TcxDrawBackgroundEvent& AOnDrawBackground) const override;
  void DrawHeaderSeparator(TcxCanvas* ACanvas, const TRect& ABounds, int AIndentSize, TColor AColor,
                           const TcxViewParams& AViewParams) const override;
  // A fixed answer that no skin can change. GridDrawHeaderCellsFirst is a separate override, so
  // changing one of them does not change the other.
  bool HeaderDrawCellsFirst() const override { return false; }
  void DrawGroupByBox(TcxCanvas* ACanvas, const TRect& ARect, bool ATransparent, TColor ABackgroundColor,
                      TBitmap* ABackgroundBitmap) const override;
  void DrawFilterPanel(TcxCanvas* ACanvas, const TRect& ARect, bool ATransparent, TColor ABackgroundColor,
                       TBitmap* ABackgroundBitmap) const override;
  void DrawFilterDropDownButton(TcxCanvas* ACanvas, const TRect& R, TcxButtonState AState,
                                bool AIsFilterActive) const override;
  void DrawFilterCloseButton(TcxCanvas* ACanvas, const TRect& R, TcxButtonState AState) const override;
  TPoint FilterCloseButtonSize() const override;
  void DrawIndicatorImage(TcxCanvas* ACanvas, const TRect& R, TcxIndicatorKind AKind) const override;
  void DrawIndicatorCustomizationMark(TcxCanvas* ACanvas, const TRect& R, TColor AColor) const override;
  void DrawIndicatorItem(TcxCanvas* ACanvas, const TRect& R, TcxIndicatorKind AKind, TColor AColor,
                         const TcxDrawBackgroundEvent& AOnDrawBackground) const override;
  void DrawIndicatorItemEx(TcxCanvas* ACanvas, const TRect& R, TcxIndicatorKind AKind, TColor AColor,
                           const TcxDrawBackgroundEvent& AOnDrawBackground) const override;
  TColor DefaultHeaderColor() const override;
  TColor DefaultHeaderTextColor() const override;
  TColor DefaultHeaderBackgroundColor() const override;
  TColor DefaultHeaderBackgroundTextColor() const override;
  TColor DefaultGroupByBoxTextColor() const override;
  TColor DefaultGridLineColor() const override;
  TColor DefaultFixedSeparatorColor() const override;
  TColor DefaultRecordSeparatorColor() const override;
  TColor DefaultSeparatorColor() const override;
  TColor DefaultGroupColor() const override;
  TColor DefaultGroupTextColor() const override;
  TColor DefaultGridDetailsSiteColor() const override;
  TColor GridGroupRowStyleOffice11ContentColor(bool AHasData) const override;
  TColor GridGroupRowStyleOffice11SeparatorColor() const override;
  TColor GridGroupRowStyleOffice11TextColor() const override;
  // Calls the virtual DefaultHeaderColor, so a descendant that overrides the header colour changes
  // the footer along with it.
  TColor DefaultFooterColor() const override { return DefaultHeaderColor(); }
  // Follows the grid lines through a virtual call, so footer separators and grid lines cannot
  // drift apart unless a descendant overrides this method too.
  TColor FooterSeparatorColor() const override { return DefaultGridLineColor(); }
  // Gives the skin's HyperLinkTextColor when that is a real colour and the inherited hyperlink
  // colour otherwise. The inherited preview text colour is not consulted in either case.
  TColor DefaultPreviewTextColor() const override { return DefaultHyperlinkTextColor(); }
  TColor DefaultFilterBoxTextColor() const override;
  TColor DefaultVGridLineColor() const override;
  TColor DefaultVGridBandLineColor() const override;
  TColor DefaultVGridCategoryColor() const override;
  TColor DefaultVGridCategoryTextColor() const override;
  TColor DefaultVGridHeaderColor() const override;
  TColor DefaultVGridHeaderTextColor() const override;
  TcxBorders HeaderBorders(TcxNeighbors ANeighbors) const override;
  bool GridDrawHeaderCellsFirst() const override;
  TColor PivotGridHeadersAreaColor() const override;
  TColor PivotGridHeadersAreaTextColor() const override;
  int FooterCellBorderSize() const override;
  void DrawFooterCellBorder(TcxCanvas* ACanvas, const TRect& R) const override;
  void DrawFooterPanelFrame(TcxCanvas* ACanvas, const TRect& ABounds, TcxBorders ABorders) const override;
  void DrawFooterBorder(TcxCanvas* ACanvas, const TRect& R) const override;
  void DrawFooterContent(TcxCanvas* ACanvas, const TRect& ARect, const TcxViewParams& AViewParams) const override;
  void DrawFooterCellContent(TcxCanvas* ACanvas, const TRect& ABounds, TAlignment AAlignmentHorz,
                             TcxAlignmentVert AAlignmentVert, bool AMultiLine, const String& AText, TFont* AFont,
                             TColor ATextColor, TColor ABkColor,
                             const TcxDrawBackgroundEvent& AOnDrawBackground) const override;
  bool FooterDrawCellsFirst() const override { return false; }
  // The opposite of the fixed answers for headers and footers, and just as independent of the
  // skin.
  bool IndicatorDrawItemsFirst() const override { return true; }

  // Schedulers and date navigators.
  void DrawSchedulerNavigationButtonContent(TcxCanvas* ACanvas, const TRect& ARect, const TRect& AArrowRect,
                                            bool AIsNextButton, TcxButtonState AState) const override;
  // The three rectangles are passed by reference, so the caller's own variables can change; a
  // caller that still needs its earlier bounds has to keep a copy.
  void CalculateSchedulerNavigationButtonRects(bool AIsNextButton, bool ACollapsed, TSize APrevButtonTextSize,
                                               TSize ANextButtonTextSize, TRect& ABounds, TRect& ATextRect,
                                               TRect& AArrowRect) const override;
  TColor SchedulerNavigationButtonTextColor(bool AIsNextButton, TcxButtonState AState,
                                            TColor ADefaultColor) const override;
  // The method returns nothing, so its answers can reach the caller only through the three
  // reference parameters.
  void SchedulerNavigationButtonSizes(bool AIsNextButton, TRect& ABorders, TSize& AArrowSize,
                                      bool& AHasTextArea) const override;
  void DrawSchedulerEventProgress(TcxCanvas* ACanvas, const TRect& ABounds, const TRect& AProgress,
                                  const TcxViewParams& AViewParams, bool ATransparent) const override;
  TRect SchedulerEventProgressOffsets() const override;
  TColor DefaultSchedulerTimeRulerColor() const override;
  TColor DefaultSchedulerTimeRulerTextColor() const override;
  void DrawMonthHeader(TcxCanvas* ACanvas, const TRect& ABounds, const String& AText, TcxNeighbors ANeighbors,
                       const TcxViewParams& AViewParams, TcxHeaderArrows AArrows, int ASideWidth,
                       const TcxDrawBackgroundEvent& AOnDrawBackground) const override;
  void DrawSchedulerNavigatorButton(TcxCanvas* ACanvas, const TRect& R, TcxButtonState AState) const override;
  // R is a non-const reference, unlike the rectangles of the other drawing operations here, so a
  // caller must not count on it being unchanged afterwards.
  void DrawDateNavigatorDateHeader(TcxCanvas* ACanvas, TRect& R) const override;
  TColor DefaultSchedulerBackgroundColor() const override;
  TColor DefaultSchedulerControlColor() const override;
  TColor DefaultSchedulerBorderColor() const override;
  TColor DefaultSchedulerNavigatorColor() const override;
  TColor DefaultSchedulerViewTextColor() const override;
  // Selected text has the same colour as unselected text, so a selection cannot be told apart by
  // this colour.
  TColor DefaultSchedulerViewSelectedTextColor() const override { return DefaultSchedulerViewTextColor(); }
  TColor DefaultDateNavigatorHeaderColor() const override { return DefaultHeaderColor(); }
  // The flag has no name and is not read: both of its values give the header text colour. Together
  // with the method above, this keeps the date navigator's header in the colours of ordinary
  // headers.
  TColor DefaultDateNavigatorHeaderTextColor(bool) const override { return DefaultHeaderTextColor(); }
  TColor DefaultDateNavigatorTextColor() const override;
  TColor DefaultDateNavigatorHolydayTextColor() const override;
  TColor DefaultDateNavigatorInactiveTextColor() const override;
  TColor DefaultDateNavigatorSelectionColor() const override;
  TColor DefaultDateNavigatorSelectionTextColor() const override;
  TColor DefaultDateNavigatorSeparator1Color() const override;
  // clNone is a value dxSkinIsColorSet rejects, so the second separator has no real colour here,
  // whatever the skin holds for the first.
  TColor DefaultDateNavigatorSeparator2Color() const override { return clNone; }
  TColor DefaultDateNavigatorTodayFrameColor() const override;
  TColor DefaultDateNavigatorTodayTextColor() const override;

 protected:
  // Protected so that outside code gets the object from Instance, while a descendant can still
  // construct its own, as TdxSkinsUserSkinPainter does.
  TdxSkinLookAndFeelPainter() = default;
};
