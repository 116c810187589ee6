// A skin resolved once into the named members the skin painters read, and
// again after every change of the skin. Missing groups, and missing elements
// the painters rely on, are added to the skin as placeholders.
#pragma once

#include "foundation/cxClassesComponents.h"
#include "skins/dxSkinsCore.h"

// One part of a scroll bar: the element and the image index it draws with.
class TdxSkinScrollInfo : public TObject {
  DECLARE_CLASS(TdxSkinScrollInfo, TObject)
  TdxSkinScrollInfo(TdxSkinElement* AElement, int AImageIndex, TcxScrollBarPart APart);
  // Draws with the given image in place of the stored one and returns false if there is no
  // element.
  bool Draw(HDC DC, const TRect& R, int AImageIndex, TdxSkinElementState AState);
  bool Draw(HDC DC, const TRect& R, TdxSkinElementState AState) { return Draw(DC, R, FImageIndex, AState); }
  TdxSkinElement* Element() const { return FElement; }
  int ImageIndex() const { return FImageIndex; }

 private:
  // Belongs to the skin, not to this object. The table frees its infos when the skin changes, is
  // replaced or loses its content, so the pointer is not used beyond the element's life.
  TdxSkinElement* FElement;
  int FImageIndex;
};

// The resolved members; a Rebuild starts from these defaults, so that nothing
// keeps pointing into a skin that went away.
struct TdxSkinInfoMembers {
  using E = TdxSkinElement*;
  using C = TdxSkinColor*;
  // Groups
  TdxSkinControlGroup *Group_Bars = nullptr, *Group_Common = nullptr, *Group_Docking = nullptr,
                      *Group_Editors = nullptr, *Group_Ribbon = nullptr, *Group_Form = nullptr,
                      *Group_Grid = nullptr, *Group_Tabs = nullptr, *Group_Scheduler = nullptr,
                      *Group_VGrid = nullptr, *Group_NavBar = nullptr, *Group_NavPane = nullptr,
                      *Group_PrintingSystem = nullptr;
  // Bars
  E Bar = nullptr, BarCustomize = nullptr, BarCustomizeVertical = nullptr, BarDrag = nullptr,
    BarDragVertical = nullptr, BarMDIButtonClose = nullptr, BarMDIButtonMinimize = nullptr,
    BarMDIButtonRestore = nullptr, BarSeparator = nullptr, BarVertical = nullptr, BarVerticalSeparator = nullptr,
    Dock = nullptr, FloatingBar = nullptr, ItemSeparator = nullptr, LinkBorderPainter = nullptr,
    LinkSelected = nullptr, MainMenu = nullptr, MainMenuCustomize = nullptr, MainMenuDrag = nullptr,
    MainMenuLinkSelected = nullptr, MainMenuVertical = nullptr, PopupMenu = nullptr, PopupMenuCheck = nullptr,
    PopupMenuExpandButton = nullptr, PopupMenuLinkSelected = nullptr, PopupMenuSeparator = nullptr,
    PopupMenuSideStrip = nullptr, PopupMenuSideStripNonRecent = nullptr, PopupMenuSplitButton = nullptr,
    PopupMenuSplitButton2 = nullptr;
  // Form
  E FormIcons[2][6] = {};
  // Two rows of four in one array: row r starts at r * 4.
  E FormFrames[8] = {};
  // Thicknesses of the left, right and bottom borders per row of FormFrames; the top is 0.
  TRect FormBorderWidths[2] = {};
  E FormStatusBar = nullptr, FormContent = nullptr;
  C FormInactiveColor = nullptr, FormTextShadowColor = nullptr;
  // At least 1, also without a skin.
  int FormCaptionDelta = 1;
  // Docking
  E DockControlTabHeaderBackground = nullptr, DockControlTabHeaderLine = nullptr,
    DockControlHideBarButtons = nullptr, DockControlWindowButton = nullptr, DockControlWindowButtonGlyphs = nullptr,
    DockControlTabHeader = nullptr, DockControlHideBar = nullptr, DockControlHideBarLeft = nullptr,
    DockControlHideBarRight = nullptr, DockControlHideBarBottom = nullptr, DockControlCaption = nullptr,
    DockControlBorder = nullptr;
  // A copy of the colour's value, not a pointer into the skin; clDefault means that the skin names
  // none. The other TColor members work the same way and change only with a new resolution.
  TColor DockControlCaptionNonFocusedTextColor = clDefault;
  // Growth of the active tab header: [0] down, [1] horizontal, [2] up.
  int DockControlIndents[3] = {};
  // Buttons, footer, editors
  E ButtonElements = nullptr, ExpandButton = nullptr;
  C ButtonDisabled = nullptr;
  E FooterCell = nullptr, FooterPanel = nullptr;
  C CalcEditButtonTextColors[28] = {};
  C CalendarDayTextColor = nullptr, CalendarHolidayTextColor = nullptr, CalendarInactiveDayTextColor = nullptr,
    CalendarSelectedDayTextColor = nullptr, CalendarSelectedDayColor = nullptr, CalendarSeparatorColor = nullptr,
    CalendarTodayFrameColor = nullptr, CalendarTodayTextColor = nullptr;
  E CheckboxElement = nullptr;
  E ClockElements[2] = {};
  // [0] is the plain line, [1] the vertical one.
  E LabelLine[2] = {};
  E EditButtonElements[2] = {};
  E EditButtonGlyphs[8] = {};
  // Group box
  E GroupBoxClient = nullptr, GroupExpandButton = nullptr;
  // [0] top, [1] bottom, [2] left, [3] right, [4] the panel without a side; the captions below use
  // the first four.
  E GroupBoxElements[5] = {};
  E GroupBoxCaptionElements[4] = {};
  // Grid and vertical grid
  E GridFixedLine = nullptr, CardViewSeparator = nullptr, GridGroupByBox = nullptr, GridGroupRow = nullptr,
    GridLine = nullptr, VGridCategory = nullptr, VGridRowHeader = nullptr;
  // [0] is the grid line, [1] the band border.
  E VGridLine[2] = {};
  C GridGroupRowStyleOffice11ContentColor = nullptr, GridGroupRowStyleOffice11SeparatorColor = nullptr,
    GridGroupRowStyleOffice11TextColor = nullptr;
  E IndicatorImages = nullptr;
  // Navigation bar and pane
  E NavBarBackgroundColor = nullptr, NavBarGroupClient = nullptr, NavBarItem = nullptr, NavBarGroupHeader = nullptr;
  // [0] opens the group, [1] closes it.
  E NavBarGroupButtons[2] = {};
  E NavPaneCollapseButton = nullptr, NavPaneCollapsedGroupClient = nullptr, NavPaneExpandButton = nullptr,
    NavPaneFormBorder = nullptr, NavPaneFormSizeGrip = nullptr, NavPaneGroupCaption = nullptr,
    NavPaneSplitter = nullptr, NavPaneOverflowPanel = nullptr, NavPaneOverflowPanelItem = nullptr,
    NavPaneOverflowPanelExpandedItem = nullptr, NavPaneGroupClient = nullptr, NavPaneItem = nullptr,
    NavPaneSelectedItem = nullptr;
  E NavPaneGroupButton[2] = {};
  E NavPaneScrollButtons[2] = {};
  // Null when the caption element has no such property, so test before reading the value.
  TdxSkinIntegerProperty *NavPaneCaptionHeight = nullptr, *NavPaneCaptionFontSize = nullptr;
  TdxSkinBooleanProperty* NavPaneOffsetGroupBorders = nullptr;
  E NavigatorGlyphs = nullptr, NavigatorGlyphsVert = nullptr;
  // Scheduler
  E SchedulerTimeGridHeader[2] = {};
  E SchedulerTimeLine = nullptr, SchedulerTimeRuler = nullptr, SchedulerMoreButton = nullptr,
    SchedulerCurrentTimeIndicator = nullptr, SchedulerAppointmentMask = nullptr,
    SchedulerTimeGridCurrentTimeIndicator = nullptr;
  // [0] is only the right border; the appointment itself is [1].
  E SchedulerAppointment[2] = {};
  E SchedulerAllDayArea[2] = {};
  // [0] lies at the bottom, [1] at the right.
  E SchedulerAppointmentShadow[2] = {};
  E SchedulerNavigationButtons[2] = {};
  E SchedulerNavigationButtonsArrow[2] = {};
  TdxSkinIntegerProperty* SchedulerAppointmentBorderSize = nullptr;
  C SchedulerAppointmentBorder = nullptr;
  // Header, filter, page control, progress, radio
  E Header = nullptr, HeaderSpecial = nullptr;
  E FilterButtons[2] = {};
  E FilterPanel = nullptr;
  E PageControlHeader = nullptr, PageControlButtonHorz = nullptr, PageControlButtonVert = nullptr,
    PageControlPane = nullptr;
  // Far and near row indent, then the selected header's growth down, horizontally and up, then the
  // plain header's growth down.
  int PageControlIndents[6] = {};
  // Border, vertical border, chunk, vertical chunk.
  E ProgressBarElements[4] = {};
  // [0] is for text over the empty part, [1] for text over the filled part.
  C ProgressBarTextColors[2] = {};
  E RadioGroupButton = nullptr;
  // Ribbon
  E RibbonApplicationButton = nullptr, RibbonCollapsedToolBarBackground = nullptr,
    RibbonCollapsedToolBarGlyphBackground = nullptr, RibbonFormCaption = nullptr, RibbonTab = nullptr,
    RibbonTabPanel = nullptr, RibbonTabPanelGroupButton = nullptr, RibbonTabSeparatorLine = nullptr,
    RibbonTabGroup = nullptr, RibbonTabGroupHeader = nullptr, RibbonTabGroupItemsSeparator = nullptr,
    RibbonGalleryBackground = nullptr, RibbonGalleryButtonDown = nullptr, RibbonGalleryButtonDropDown = nullptr,
    RibbonGalleryButtonUp = nullptr, RibbonGalleryGroupCaption = nullptr, RibbonGalleryPane = nullptr,
    RibbonGallerySizingPanel = nullptr, RibbonGallerySizeGrips = nullptr, RibbonHeaderBackground = nullptr,
    RibbonSmallButton = nullptr, RibbonSplitButtonLeft = nullptr, RibbonSplitButtonRight = nullptr,
    RibbonKeyTip = nullptr, RibbonLargeButton = nullptr, RibbonLargeSplitButtonTop = nullptr,
    RibbonLargeSplitButtonBottom = nullptr, RibbonButtonArrow = nullptr, RibbonButtonGroup = nullptr,
    RibbonStatusBarBackground = nullptr, RibbonStatusBarButton = nullptr, RibbonStatusBarSeparator = nullptr,
    RibbonQuickToolbarBelow = nullptr, RibbonQuickToolbarButtonGlyph = nullptr, RibbonQuickToolbarDropDown = nullptr,
    RibbonQuickToolbarGlyph = nullptr, RibbonButtonGroupButton = nullptr, RibbonButtonGroupSeparator = nullptr,
    RibbonContextualTabLabel = nullptr, RibbonContextualTabLabelOnGlass = nullptr,
    RibbonContextualTabSeparator = nullptr, RibbonContextualTabHeader = nullptr, RibbonContextualTabPanel = nullptr;
  E RibbonApplicationMenuBorders[2] = {};
  // For this array and the next two, [0] is the form's frame and [1] the dialog's.
  E RibbonFormBottom[2] = {};
  E RibbonFormLeft[2] = {};
  E RibbonFormRight[2] = {};
  // [0] above the ribbon, [1] inside it; the toolbar below the ribbon has a member of its own. The
  // two property arrays below use the same index.
  E RibbonQuickToolbar[2] = {};
  // The right button is [0] and the left one [1].
  E RibbonGroupScroll[2] = {};
  TdxSkinBooleanProperty* RibbonQATCustomizeButtonOutsizeQAT[2] = {};
  TdxSkinIntegerProperty* RibbonQATIndentBeforeCustomizeButton[2] = {};
  TdxSkinIntegerProperty* RibbonCaptionFontDelta = nullptr;
  // [0] right of the application button, [1] the offset of the quick toolbar inside the ribbon,
  // [2] the tab header's growth down, [3] the space between tab groups.
  int RibbonIndents[4] = {};
  C RibbonEditorBackground = nullptr, RibbonExtraPaneColor = nullptr, RibbonExtraPaneHeaderSeparator = nullptr;
  // [0] inactive, [1] active.
  TColor RibbonCaptionText[2] = {clDefault, clDefault};
  TColor RibbonTabTextHot = clDefault;
  TColor RibbonTabText[2] = {clDefault, clDefault};
  TColor RibbonContextualTabHeaderText[2] = {clDefault, clDefault};
  TColor RibbonContextualTabHeaderTextHot = clDefault;
  TColor RibbonDocumentNameTextColor[2] = {clDefault, clDefault};
  TColor RibbonStatusBarText = clDefault, RibbonStatusBarTextHot = clDefault, RibbonStatusBarTextDisabled = clDefault;
  // [0] normal, [1] disabled.
  TColor RibbonButtonText[2] = {clDefault, clDefault};
  // Size grip, splitter, track bar, screen tip, printing
  E SizeGrip = nullptr;
  E Splitter[2] = {};
  E TrackBarTrack[2] = {};
  // The first index is 1 for a horizontal bar and 0 for a vertical one, the second a tbta value.
  E TrackBarThumb[2][3] = {};
  E ScreenTipWindow = nullptr, ScreenTipSeparator = nullptr;
  C ScreenTipItem = nullptr, ScreenTipTitleItem = nullptr;
  E PrintingPageBorder = nullptr, PrintingPreviewBackground = nullptr;
  // Colours
  C BarDisabledTextColor = nullptr;
  C DockControlTabTextColor[2] = {};
  C SchedulerNavigatorColor = nullptr;
  C TabTextColor = nullptr, TabTextColorActive = nullptr, TabTextColorDisabled = nullptr, TabTextColorHot = nullptr;
  C HyperLinkTextColor = nullptr;
  C EditorTextColors[4] = {};
  C EditorBackgroundColors[4] = {};
  C ContainerBorderColor = nullptr, ContainerHighlightBorderColor = nullptr, ContentColor = nullptr,
    ContentEvenColor = nullptr, ContentOddColor = nullptr, ContentTextColor = nullptr, HeaderBackgroundColor = nullptr,
    HeaderBackgroundTextColor = nullptr, LayoutControlColor = nullptr, SelectionColor = nullptr,
    SelectionTextColor = nullptr;
  C DockControlHideBarTextColor[2] = {};
};

// Owns a skin, listens to its changes and keeps the resolved members in a base struct, so that one
// assignment can reset them together. Painters read these members directly; the pointers are good
// only until the next change of the skin, so they should be read again after it instead of being
// kept.
class TdxSkinInfo : public TcxIUnknownObject, public IdxSkinChangeListener, public TdxSkinInfoMembers {
  DECLARE_CLASS(TdxSkinInfo, TcxIUnknownObject)
  // Takes ownership of ASkin.
  explicit TdxSkinInfo(TdxSkin* ASkin);
  ~TdxSkinInfo() override;

  TdxSkin* Skin() const { return FSkin; }
  // Changes the skin the destructor will free, without freeing the one held before. A resolution
  // that raises leaves the new skin attached.
  void SetSkin(TdxSkin* AValue);
  void HandleSkinChange(TdxSkin* ASkin) override;
  // Every member is nil until the change is announced and resolved anew.
  void HandleSkinContentFreed(TdxSkin* ASkin) override;
  // May announce a change of the skin as its last step, and a handler of that may free this
  // object; a caller must not touch the table afterwards without knowing it still exists. The
  // constructor and destructor reach this class's version, not an override, because the derived
  // part does not exist at that time.
  virtual void Rebuild();
  // Frees the infos and sets their slots to null; pointers to them taken earlier are then
  // dangling.
  virtual void ReleaseScrollInfos();

  // [horizontal][part]
  TdxSkinScrollInfo* ScrollBar_Elements[2][6] = {};

 protected:
  // Adds a missing group to the skin, so it gives null only when no skin is set.
  TdxSkinControlGroup* GetGroup(const wchar_t* AName);
  // With ACreate false a missing element gives null and the skin stays without it.
  TdxSkinElement* GetElement(TdxSkinControlGroup* AGroup, const wchar_t* AName, bool ACreate = true);

 private:
  // Does the lookups without locking the skin or announcing anything; Rebuild adds that around it.
  void ResolveMembers();

  // Owned: freed by the destructor, or by the constructor if the first resolution fails.
  TdxSkin* FSkin = nullptr;
};

// The table a skin painter is registered with. The painters' caches forget
// their renderings when it changes or goes, so that none outlives its element.
class TdxSkinLookAndFeelPainterInfo : public TdxSkinInfo {
  DECLARE_CLASS(TdxSkinLookAndFeelPainterInfo, TdxSkinInfo)
  using TdxSkinInfo::TdxSkinInfo;
  ~TdxSkinLookAndFeelPainterInfo() override;
  void HandleSkinChange(TdxSkin* ASkin) override;
  void HandleSkinContentFreed(TdxSkin* ASkin) override;
};
