// The window of one toolbar: a child of a dock control while docked, a popup
// owned by the manager's owner form while floating, or a popup toolbar opened
// from another bar. It computes its sizes and item layout (through
// TdxBarToolbarLayout), switches between docked and floating (keeping both
// window handles while it is dragged), stores its position in its TdxBar and
// draws its frame: gripper, floating caption with close, caption and MDI
// buttons, and the mark (dxBarToolbarFrame.cpp).
#pragma once

#include "bars/controls/dxBarControls.h"

class TdxBarControl;
class TcxBitmap32;
class TcxObjectLink;
class TcxRegion;
class TdxBarControlMarkFadingHelper;
class TdxFadingObjectHelper;
class TdxBarControlMDIButtonFadingHelper;
class TdxBarCaptionButtonHint;
class TdxDockCol;
class TdxDockControl;
struct TdxBarMDIButtonsGeometry;

DECLARE_ENUM(TXDirection, xdLeft, xdRight)

// The window timer of the mark's hint on floating toolbars.
inline constexpr UINT_PTR dxBarMoreButtonsHintTimerID = 1;
inline constexpr UINT dxBarMoreButtonsHintTimerInterval = 50;

// The toolbar's view info: the item controls as placed, and a separator
// before each placed link that begins a group (dxBarToolbarSizing.cpp).
class TdxBarControlViewInfo : public TCustomdxBarControlViewInfo {
  DECLARE_CLASS(TdxBarControlViewInfo, TCustomdxBarControlViewInfo)
  using TCustomdxBarControlViewInfo::TCustomdxBarControlViewInfo;
  void Calculate() override;
  TdxBarControl* BarControl() const;

 protected:
  virtual void AddSeparatorForLink(TdxBarItemLink* ALink);
  virtual bool ReservedViewInfoQuery() { return false; }
  virtual bool AllowsSeparators() { return true; }
  virtual void AddLinkSeparator(const TRect& ABounds, TdxBarItemSeparatorKind AKind, TdxBarItemControl* AControl);
  // The calculation never stops early on a toolbar.
  virtual bool StopsAtControl(TdxBarItemControl*) { return false; }

 private:
  // Where the separators' search of the laid-out links goes on from.
  size_t FLayoutCursor = 0;
};

// What a toolbar window that pops up from another bar is made for: that bar
// and the toolbar whose caption buttons it shows (a toolbar of a manager).
struct TdxBarControlPopupOrigin {
  TCustomdxBarControl* ParentBarControl = nullptr;
  TdxBar* Bar = nullptr;
};
// The class of such a window, made through its popup constructor: the
// quick-customization popup of a toolbar is made from the class its
// toolbar names (GetQuickControlClass).
using TdxBarControlPopupClass = TClassOf<TdxBarControl, TdxBarControlPopupOrigin>;

class TdxBarControl : public TCustomdxBarControl {
  DECLARE_CLASS(TdxBarControl, TCustomdxBarControl)
  explicit TdxBarControl(TComponent* AOwner);
  TdxBarControl(TComponent* AOwner, TdxBar* ABar);
  // The popup constructor: owned by the toolbar's manager, and made a popup
  // of the parent bar once the object is complete (a descendant's setup
  // runs around that in its own AfterConstruction).
  explicit TdxBarControl(TdxBarControlPopupOrigin AOrigin);
  ~TdxBarControl() override;
  void AfterConstruction() override;
  void BeforeDestruction() override;
  // A toolbar window for a bar.
  static TdxBarControl* CreateEx(TComponent* AOwner, TdxBar* ABar);
  // A toolbar that pops up from another bar and shows ABar's caption
  // buttons: it shows the links of a hidden bar of its own.
  static TdxBarControl* CreateForPopup(TCustomdxBarControl* AParentBarControl, TdxBar* ABar);

  TdxBar* Bar() const { return FBar; }
  TdxBar* PopupBar() const { return FPopupBar; }
  // The links arrive right after the window object is made: it takes its
  // place in its dock (its stored row and position) or floats, and shows.
  void SetItemLinks(TdxBarItemLinks* AValue) override;
  bool IsVertical() override;
  bool IsRealVertical() override;
  bool IsDockedLeftOrRight() const { return FDockingStyle == dsLeft || FDockingStyle == dsRight; }
  bool IsDockedTopOrBottom() const { return FDockingStyle == dsTop || FDockingStyle == dsBottom; }
  bool IsMultiRowLayout() const;
  bool HasMark() override;
  virtual bool CanDock();
  bool Truncated() const { return FTruncated; }
  void SetTruncated(bool AValue) { FTruncated = AValue; }
  void SetDockControl(TdxDockControl* AValue);
  bool IsRestSpaceItem(TdxBarItemControl* AControl) override;
  HBRUSH GetToolbarBrush() override;
  void ScheduleRepaint() override;
  void CalcMetrics() override;
  // Waits while the window awaits its metrics or its dock arranges its row
  // (see FViewInfoPending).
  void CalculateViewInfo() override;
  // The dock arranging the bar's row calculates the view info once at the
  // end: the placements the size questions and the window's new size ask for
  // on the way wait for it. The last end runs the calculation that waited.
  void BeginViewInfoDeferral() { ++FViewInfoDeferrals; }
  void EndViewInfoDeferral();
  void RefreshFrame() override;
  void RedrawFrame() override;
  void ShowFloatingWindow(bool AShow) override;

  // Simple answers of the toolbar.
  TdxBarKind Kind() const override { return bkBarControl; }
  virtual bool IsShowing();
  virtual bool CanClose() { return true; }
  virtual bool ShowsCloseButton();
  virtual bool HasCaptionButtons();
  virtual bool AllowsQuickCustomizing();
  virtual bool AllowsRowBreakOnOverflow() { return false; }
  virtual String GetCaptionText();
  virtual TFont* GetBarFont();
  virtual String GetMarkHint();
  virtual bool BlocksOtherBars() { return true; }
  virtual bool IsOutsidePopupWindow();
  virtual TCustomForm* GetHostForm();
  TCustomForm* MasterForm();
  bool IsMainMenu() override;
  bool IsStatusBar() override;
  bool IsInternalPopup() override { return IsPopupWindow(); }
  bool IsPopupWindow() override { return FPopupBar != nullptr; }
  bool HidesOnDeactivate() override { return IsPopupWindow(); }
  bool CanFade() override;
  bool UsesNonFlatLook() override;
  TFont* GetItemEditFont() override;
  TBitmap* GetBackgroundBitmap() override;
  TPersistent* GetOwnerObject() override;
  int BeginGroupSize() override;
  bool IsSizeGripShown();
  virtual void NotifyBarResize(int) {}
  virtual void NotifyBarChanged() {}

  // Sizes for a docking style and a length (values of the current item sizes).
  int CalcWidthForStyle(TdxBarDockingStyle AStyle);
  int CalcHeightForStyle(TdxBarDockingStyle AStyle);
  int CalcFullWidthForStyle(TdxBarDockingStyle AStyle);
  int CalcFullHeightForStyle(TdxBarDockingStyle AStyle);
  TPoint CalcSizeForLength(TdxBarDockingStyle AStyle, int ALength);
  TPoint CalcSizeForHeight(TdxBarDockingStyle AStyle, int AHeight);
  // The outer size of the window for a style.
  TPoint CalcSizeForDockingStyle(TdxBarDockingStyle AStyle);
  TRect ContentOffsets(TdxBarDockingStyle AStyle);
  TRect GetItemHitRect(TdxBarItemControl* AControl) override;
  // ---- sizing and item layout (dxBarToolbarSizing.cpp)
  // The multi-row wrap for a length: marks the controls that start a row and
  // grows ASize to the rows' extent.
  void WrapItems(bool ASubtractMark, int ALength, TPoint& ASize);
  // Where the cursor lies in the window while it is dragged in a style.
  TPoint DragOffsetForStyle(TdxBarDockingStyle AStyle);
  // The hit rectangle of the control, and the separator before it; the caller deletes it.
  HRGN CreateItemRegion(TdxBarItemControl* AControl);
  // Where a dragged item lands at a client point: the link it goes before
  // or after (nil: nowhere), whether the test ran vertically and whether the
  // point lies on the separator before the link.
  bool HitTestDropLink(TPoint APoint, TdxBarItemLink*& ALink, bool& AVertical, bool& ABefore, bool& AOnSeparator) override;
  // A floating bar dragged by an edge to APropose (window rectangle): the
  // rectangle it takes, its items re-wrapped; the current one for a corner.
  TRect CalcFloatingSizingRect(int AEdge, const TRect& AProposed);
  // Copies of the links left out of the bar, for the overflow popup (each
  // copy's original link is the toolbar's link); a bar that allows quick
  // customizing adds the designer's "Add or Remove Buttons" entry after them.
  virtual void FillOverflowLinks(TdxBarItemLinks* ALinks);
  virtual void AddQuickCustomizeItem(TdxBarItemLinks* ALinks);
  // What the "Add or Remove Buttons" sub-menu lists: one entry per link the
  // user may show or hide (the entry's original link is that link), "Reset
  // Toolbar" when the bar can be reset, and the designer's customize entry.
  virtual void FillQuickCustomizeLinks(TdxBarItemLinks* ALinks);
  // The bar's reset, after the user confirms it.
  void ResetToolbar();
  // The class of the quick-customization popup that opens from the mark.
  virtual TdxBarControlPopupClass GetQuickControlClass();
  // The accessible object of the mark, made on first use by the factory the
  // accessibility layer installs (nil without one).
  virtual String GetMarkAccessibilityHelperClass() { return L"TdxBarControlMarkAccessibilityHelper"; }
  String GetAccessibilityHelperClass() override { return L"TdxBarControlAccessibilityHelper"; }
  TObject* MarkIAccessibilityHelper();
  // Selected while keyboard navigation stands on the mark (its helper says so).
  TdxBarMarkState GetMarkState() const override;
  void RebuildItemControls() override;
  // The open mark's popup and its sub menus lay out anew without the entries
  // that stood for the link.
  void LinkDestroying(TdxBarItemLink* ALink) override;
  // The layout as last computed.
  const TdxBarToolbarLayout& Layout() const { return FLayout; }

  // Docking.
  void ChangeDockingStyle(TdxBarDockingStyle AStyle);
  void ChangeDockControl(TdxBarDockingStyle AStyle, TdxDockControl* ADock);
  void SwitchMovingMode(bool AMoving);
  bool Moving() const { return FMoving; }
  HWND DockedHandle() const { return FDockedHandle; }
  HWND FloatingHandle() const { return FFloatingHandle; }
  void StorePosition();
  void BeginInternalLock() { ++FInternalLockCount; }
  void EndInternalLock() { if (FInternalLockCount > 0) --FInternalLockCount; }
  bool IsInternalLocked() const { return FInternalLockCount > 0; }
  void ManagerStyleChanged();
  // Applies a changed frame: client area, frame and layout.
  void ApplyFrameChange();
  // The dock's row and column of the toolbar, -1 when not docked.
  int RowIndex();
  int ColIndex();
  // The toolbar's column in its dock, nil when not docked.
  TdxDockCol* FindDockCol();
  // Written by the dock's row arrangement.
  int MinSize = 0;
  int MaxSize = 0;
  int NewLeft = 0, NewTop = 0, NewWidth = 0, NewHeight = 0;
  // Where the cursor grabbed the window: (offset, extent) per axis.
  TPoint RX, RY;
  int HitTest() const { return FHitTest; }
  // An item of the bar is being resized while customizing.
  bool IsResizing() const { return FIsResizing; }

  // Popup toolbars.
  virtual void Popup(const TRect& AOwnerRect) { PopupEx(AOwnerRect, xdRight); }
  // Opens below the owner (AOwnerRect in screen coordinates), or beside a
  // vertical parent bar, kept on the work area.
  virtual void PopupEx(const TRect& AOwnerRect, TXDirection ADirection);
  virtual void CloseUp();
  void Hide() override;
  virtual TPoint GetPopupSize();

  // Inside the manager's update bracket the repaint waits for the bracket's end.
  void Repaint() override;

  // Fonts and caption.
  void UpdateFont() override;
  void UpdateCaption() override;

  // ---- The frame (dxBarToolbarFrame.cpp). Client coordinates unless named
  // window rectangles; the floating caption lies above the client area.
  TdxBarMarkState CloseButtonState() const { return FCloseButtonState; }
  // Redraws the button at once when the state changes.
  void SetCloseButtonState(TdxBarMarkState AValue);
  TRect GetCaptionRect();
  TRect GetCloseButtonRect();
  TRect GetCloseButtonWindowRect() { return ClientToWindowRect(GetCloseButtonRect()); }
  TRect GetSizeGripRect();
  TRect GetMarkRect() override;
  TRect GetMarkWindowRect();
  TRect ClientToWindowRect(const TRect& R);
  bool HasSizeGrip() const { return FHasSizeGrip; }
  // The non-client area: border, gripper, floating caption, status-bar grip.
  virtual void DrawFrame(HDC DC);
  void PaintNonClientArea(HDC DC) override;
  HDC GetNonClientDC(HRGN AUpdateRegion) override;
  void ReleaseNonClientDC(HDC DC) override;
  bool HasNonClientArea() override;
  TPoint GetClientOffset() override;
  TRect GetOuterBounds() override;
  bool HasBackgroundBitmap() override;
  bool HasCustomBackground() override;
  // Caption buttons (window coordinates).
  virtual void ClickCaptionButton(int AIndex);
  // A caption button's hint shows its screen tip at the button.
  void ActivateItemHint(bool AShow, const String& AHint, TObject* AHintObject) override;
  TdxBarCaptionButtons* CaptionButtons();
  void LayoutCaptionButtons();

  // MDI buttons of the main menu bar.
  virtual bool ShowsMDIButtons();
  bool HasMDIArea();
  int MDIAreaWidth();
  int MDIAreaHeight();
  int MDIButtonWidth() const { return FMDIButtonWidth; }
  int MDIButtonHeight() const { return FMDIButtonHeight; }
  TRect GetMDIButtonRect(TdxBarMDIButton AButton);
  // AMask: 3 = grayed or disabled when pressing, 1 = grayed when hot tracking.
  bool IsMDIButtonEnabled(TdxBarMDIButton AButton, int AMask);
  void DrawMDIButtons(HDC DC, bool AExclude, bool AOnlyCloseButton);
  void RepaintMDIButtons();
  // The state value the painter draws an MDI button in.
  int MDIButtonDrawState(TdxBarMDIButton AButton);

  // The mark.
  bool AllowsMarkHotTrack();
  void ChangeMarkState(TdxBarMarkState AValue) override;
  void ClickMark(TPoint APoint);
  void InvalidateMark();
  // Draws the current frame of the mark's fade into R; false while no fade runs.
  bool DrawMarkFadeFrame(HDC DC, const TRect& R);
  TRect GetParentMarkScreenRect();
  TdxBarControl* QuickPopup() const { return static_cast<TdxBarControl*>(FQuickPopup.Get()); }
  void StartMoreButtonsHintTimer();
  void StopMoreButtonsHintTimer();
  // What the timer does on each tick.
  void MoreButtonsHintTimerTick();
  bool MoreButtonsHintTimerRunning() const { return FMoreButtonsHintTimer != 0; }
  // The mark's fade: the frames it captures, and the one it shows.
  TdxFadingObjectHelper* MarkFadingHelper() const;
  // The bar's alpha: its AlphaBlendValue while it moves or floats as a
  // toolbar of its own (not as an internal popup), else opaque.
  void ApplyAlphaBlend() override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void WndProc(TMessage& Message) override;
  void Paint() override;
  void Resize() override;
  TClass GetViewInfoClass() override { return TdxBarControlViewInfo::StaticClass(); }
  void RecalcLayout(bool ARebuildControls) override;
  bool IsUpdateLocked() override;
  void CalcLayout() override;
  void CalcToolbarItemRects() override;
  void AssignDefaultFont() override;
  void BoundsChanged(UINT ASwpFlags) override;
  void PaintBar() override;
  virtual void DrawSeparator(const TRect& ARect, bool AHorizontal);
  virtual void DrawBarBackground();
  void ItemMouseDown(TMouseButton AButton, TShiftState AShift, TPoint APoint, TdxBarItemControl* AControl) override;
  void ItemMouseMove(TShiftState AShift, TPoint APoint, TdxBarItemControl* AControl) override;
  void BarMouseLeave() override;
  void PressItemControl(TdxBarItemControl* AControl) override;
  bool IsMouseInputBlocked(bool ACheckPosition) override;
  void HandleBarKey(TWMKey& Message) override;
  void ApplyIsActive(bool AValue) override;
  void SetSelectedItemControl(TdxBarItemControl* AControl) override;
  void SelectItemForCustomizing(TdxBarItemControl* AControl, TMouseButton AButton, TShiftState AShift) override;
  void ShowCustomizePopup(TdxBarItemControl* AControl) override;
  void EnterBarFocus(TdxBarItemControl* AControl) override;
  void LeaveBarFocus() override;
  void HideChain() override;
  bool AllowsCustomizing() override;
  // A press on the sizing border of the control already selected resizes it.
  void BeginItemDrag(TPoint APoint, bool AWasSelected) override;
  // The gripper area before the client area, where the cursor shows it moves the bar.
  virtual TRect GetMoveZoneExtents();
  void UpdateMovingCursor();
  // Makes this window a popup toolbar of AParentBarControl (what
  // CreateForPopup does for a plain toolbar window); ABar has a manager.
  void SetUpForPopup(TCustomdxBarControl* AParentBarControl, TdxBar* ABar);
  // The non-client hit-test answer the window works with.
  void SetHitTest(int AValue) { FHitTest = AValue; }

 private:
  friend class TdxBarControlViewInfo;
  friend class TdxBarControlMarkFadingHelper;
  friend class TdxBarControlMDIButtonFadingHelper;
  friend void dxBarFreeFadingHelpers(TdxBarControl* AOwner);
  friend void dxBarFreeCaptionButtonHint(TdxBarControl* AOwner);
  // Fills the layout's items from the item controls of the displayed links.
  void FillLayout();
  // Hands a size's row breaks and recent count to the controls and links.
  void ApplySize(const TdxBarToolbarSize& ASize, bool AKeepRecentCount);
  void ToggleDocking();
  void TakeKeptWindow(TdxDockControl* ADock);
  void Init();
  // Set by the popup constructor until AfterConstruction makes the window a popup.
  bool FPopupPending = false;
  TCustomdxBarControl* FPendingPopupParent = nullptr;
  void WMNCCalcSize(TMessage& Message);
  void WMNCHitTest(TMessage& Message);
  void WMNCLButtonDown(TMessage& Message);
  void WMSizing(TMessage& Message);
  void WMGetMinMaxInfo(TMessage& Message);
  void WMWindowPosChanging(TMessage& Message);
  void WMSetCursor(TMessage& Message);
  void WMDestroy(TMessage& Message);
  void WMCaptureChanged(TMessage& Message);
  // Ends an item resize: applied on the button's release, dropped when the capture goes.
  void EndItemSizing(bool AApply);
  void FontChanged(TMessage& Message);
  // The caption-button loop: the close button (-2) or a caption button is
  // held until the left button comes up; true when released over it.
  bool TrackCaptionButton(int AButton, TPoint AWindowPoint);
  void UpdateCaptionButtonState(int AButton, TPoint AWindowPoint, bool APressed);
  // MDI buttons.
  int MDIButtonAt(TPoint APoint, int AMask);
  bool PressMDIButton(TPoint APoint);
  void TrackMDIButtons(TPoint APoint);
  bool ReleaseMDIButton(TPoint APoint);
  void CancelMDIButtons();
  TdxBarMDIButtonsGeometry MDIButtonsGeometry();

  TdxBar* FBar = nullptr;
  HWND FBeforeBarGetFocusFocusedWnd = nullptr;
  TdxBarMarkState FCloseButtonState = msNone;
  HWND FDockedHandle = nullptr;
  HWND FFloatingHandle = nullptr;
  TcxBitmap32* FDrawBitmap = nullptr;
  HDC FNonClientWindowDC = nullptr;
  bool FIsResizing = false;
  bool FHasSizeGrip = false;
  int FHitTest = HTCLIENT;
  int FInternalLockCount = 0;
  TdxBarControlMarkFadingHelper* FMarkFadingHelper = nullptr;
  TObject* FMarkIAccessibilityHelper = nullptr;
  TdxBarControlMDIButtonFadingHelper* FMDIButtonFadingHelper[3] = {nullptr, nullptr, nullptr};
  int FMDIButtonWidth = 0;
  int FMDIButtonHeight = 0;
  UINT_PTR FMoreButtonsHintTimer = 0;
  bool FMoving = false;
  TdxBar* FPopupBar = nullptr;
  bool FPosSaving = false;
  TcxRegion* FPrevClipRgn = nullptr;
  TcxObjectLink* FPrevFocusedBarControlLink = nullptr;
  // Followed by a watch: the popup may go by itself, and a bar made since at
  // its address must be neither taken for it nor freed.
  TObjectWatch FQuickPopup;
  TdxBarCaptionButtonHint* FCaptionButtonHint = nullptr;
  bool FTruncated = false;
  TdxBarToolbarLayout FLayout;
  std::vector<TdxBarItemLink*> FLayoutLinks;
  // What the layout's items were last filled for: while the item sizes, the
  // bar's own changes and its links' changes stay, a size question of the
  // dock reads the items as they are (a bar of thousands of buttons is asked
  // a dozen times while it is shown).
  struct TLayoutItemsStamp {
    const TdxBarItemLinks* Links = nullptr;
    unsigned ItemSizes = 0;
    unsigned BarChanges = 0;
    unsigned LinkChanges = 0;
    bool operator==(const TLayoutItemsStamp&) const = default;
  };
  TLayoutItemsStamp CurrentLayoutItemsStamp() const;
  // No links while no items are kept.
  TLayoutItemsStamp FLayoutItemsStamp;
  // A new window is sized before the bar has its metrics for it: laying the
  // items out then would measure each one for nothing. The view info waits
  // for the metrics; pending until it is calculated.
  bool FAwaitingMetrics = false;
  int FViewInfoDeferrals = 0;
  bool FViewInfoPending = false;
  int FCloseButtonWidth = 0;
};

// Makes the window of a visible toolbar (the model's seam).
IdxBarControl* dxBarCreateToolbarControl(TdxBarManager* AManager, TdxBar* ABar);

// The quick-customization popup class; the customization layer sets it when
// it starts (nil before).
TdxBarControlPopupClass& dxBarQuickControlClassSlot();
// Makes the accessible object of a toolbar's mark for a helper class name;
// the accessibility layer installs it.
using TdxBarControlMarkAccessibilityHelperFactory = TObject* (*)(TdxBarControl* AControl, const String& AClassName);
TdxBarControlMarkAccessibilityHelperFactory& dxBarControlMarkAccessibilityHelperFactory();
