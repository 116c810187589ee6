// The drop-down menu window of the toolbar system: the menu of a sub item, of
// a drop-down button and of a popup menu, and the base of the application
// menu. It lays its item controls out in one column, places itself on the
// work area (flipping to the other side of its owner when there is no room),
// scrolls with scroll buttons when it is taller than the screen, shows the
// recently used items first and expands to all of them on request or after a
// delay, opens with an unfold, slide or fade animation, and can be torn off as
// a floating toolbar by dragging its detach caption.
#pragma once

#include "bars/controls/dxBarToolbarControl.h"

class TdxBarAnimationThread;
class TdxBarButtonControl;
class TdxBarSubMenuControl;
struct TdxBarSubMenuFrame;

DECLARE_ENUM(TYDirection, ydTop, ydBottom)

// The menu window's timers (window timers on the menu's own window).
inline constexpr UINT_PTR dxBarSubMenuScrollTimerID = 1;
// Expands the menu when the selection rested on a control (restarted on every change).
inline constexpr UINT_PTR dxBarSubMenuSelectExpandTimerID = 2;
// Expands the menu after it opened, or when the cursor rests on the mark.
inline constexpr UINT_PTR dxBarSubMenuExpandTimerID = 3;
inline constexpr UINT dxBarSubMenuExpandDelay = 4000;
inline constexpr UINT dxBarSubMenuScrollInterval = 80;
inline constexpr UINT dxBarSubMenuSlowScrollInterval = 200;
// The distance the cursor has to leave the detach caption by before the menu tears off.
inline constexpr int dxBarSubMenuDetachZoneIndent = 15;

// ---------------------------------------------------------------------------
// Layout values
// ---------------------------------------------------------------------------

// Where a menu wants to open and against what: its proposed screen bounds
// (left, top and size), the work area of its monitor and its owner item.
struct TdxBarSubMenuPlacementInput {
  TRect Bounds;
  TRect WorkArea;
  // The size of the owner item beside (width) or above (height) which the
  // menu opens; both 0 when it opens at a point.
  int OwnerWidth = 0;
  int OwnerHeight = 0;
  TXDirection XDirection = xdRight;
  TYDirection YDirection = ydBottom;
  bool ClipsWidthToArea = false;
};

// The bounds the menu takes and whether it went to the other side of its
// owner (or of the point) horizontally and vertically.
struct TdxBarSubMenuPlacement {
  TRect Bounds;
  bool FlippedX = false;
  bool FlippedY = false;
};

TdxBarSubMenuPlacement dxBarCalcSubMenuPlacement(const TdxBarSubMenuPlacementInput& AInput);

// The animation a showing uses: maRandom resolves by a draw of 0..99.
TdxBarMenuAnimations dxBarResolveMenuAnimation(TdxBarMenuAnimations AAnimation, int ARandom100);

// The scroll state of a menu column: which scroll buttons show and which
// laid-out links are wholly in view.
struct TdxBarSubMenuScrollState {
  bool UpperButtonVisible = false;
  bool LowerButtonVisible = false;
  // Indices among the visible links.
  int FirstVisible = 0;
  int LastVisible = -1;
};
// ATopIndex: the first link shown; ALaidOutCount: the links laid out from it;
// AVisibleCount: all visible links.
TdxBarSubMenuScrollState dxBarCalcSubMenuScrollState(int ATopIndex, int ALaidOutCount, int AVisibleCount);

// The height of a menu's detach caption for the text height of "Qq": half of
// it, made odd.
int dxBarSubMenuDetachCaptionHeight(int ATextHeight);

// The text size of a large menu item: twice the bar's, two and a half times
// (truncated) with descriptions.
int dxBarSubMenuLargeItemTextSize(int ATextSize, bool AShowDescriptions);

// The light colour of rarely used items: each component of the button face plus 20, at most 255.
TColor dxBarSubMenuLightColor(TColor AButtonFace);

// ---------------------------------------------------------------------------
// The menu window
// ---------------------------------------------------------------------------

class TdxBarSubMenuControlViewInfo : public TCustomdxBarControlViewInfo {
  DECLARE_CLASS(TdxBarSubMenuControlViewInfo, TCustomdxBarControlViewInfo)
  using TCustomdxBarControlViewInfo::TCustomdxBarControlViewInfo;
  void Calculate() override;
  TdxBarSubMenuControl* BarControl() const;
};

class TdxBarSubMenuControl : public TCustomdxBarControl, public IdxBarSubMenuControl {
  DECLARE_CLASS(TdxBarSubMenuControl, TCustomdxBarControl)
  // The owner is the bar manager.
  explicit TdxBarSubMenuControl(TComponent* AOwner);
  ~TdxBarSubMenuControl() override;
  void BeforeDestruction() override;
  // While customizing, the sub item that opened the menu takes the selection back.
  void ReturnSelectionToSubItem();

  // Opens the menu: makes its window, places it and shows it (animated when asked).
  virtual void Show();
  // Closes the menu: its window goes and the menu frees itself. Safe from
  // the menu's own handlers: the object is freed once they have returned.
  void Hide() override;
  TdxBarKind Kind() const override { return bkSubMenu; }

  // IdxBarSubMenuControl (the bar model's way in).
  IdxBarControl* SubMenuBarControl() override { return this; }
  void SetMenuOrigin(const TPoint& AScreenPoint) override;
  void SetMenuOwnerSize(int AOwnerWidth, int AOwnerHeight) override { SetOwnerSize(AOwnerWidth, AOwnerHeight); }
  void SetMenuOwnerBounds(const TRect& AScreenRect) override { SetOwnerBounds(AScreenRect); }
  void SetMenuOwnerControl(TWinControl* AControl) override { SetOwnerControl(AControl); }
  void SetMenuParentWindow(HWND AWnd) override { FParentWnd = AWnd; }
  void SetMenuParentItemControl(TdxBarItemControlBase* AControl) override;
  void SetMenuShowAnimation(bool AValue) override { FShowAnimation = AValue; }
  void SetMenuCloseUpHandler(const TNotifyEvent& AHandler) override { FOnCloseUp = AHandler; }
  void SetMenuPopupHandler(const TNotifyEvent& AHandler) override { FOnPopup = AHandler; }
  void ShowMenu() override { Show(); }
  void HideMenu() override { Hide(); }
  bool IsMenuClosedByEscape() override { return ClosedByEscape(); }

  // What opened the menu.
  int OwnerWidth() const { return FOwnerWidth; }
  int OwnerHeight() const { return FOwnerHeight; }
  void SetOwnerSize(int AWidth, int AHeight) {
    FOwnerWidth = AWidth;
    FOwnerHeight = AHeight;
  }
  // The sub-item control that opened the menu (a TdxBarSubItemControl); it
  // lets go of the menu when it closes it itself.
  TdxBarItemControl* SubItem() const { return FSubItem; }
  void SetSubItem(TdxBarItemControl* AValue) {
    FSubItem = AValue;
    if (AValue) FOpenedBy.Reset(AValue);
  }
  TdxBarButtonControl* DropDownButton() const { return FDropDownButton; }
  void SetDropDownButton(TdxBarButtonControl* AValue) { FDropDownButton = AValue; }
  // The drop-down button when set, else the sub item.
  TdxBarItemControl* ParentItemControl() const;
  TdxBarItemControlBase* OpenedFromItemControl() override;
  HWND ParentWnd() const { return FParentWnd; }
  void SetParentWnd(HWND AValue) { FParentWnd = AValue; }
  const TNotifyEvent& OnCloseUp() const { return FOnCloseUp; }
  void SetOnCloseUp(const TNotifyEvent& AValue) { FOnCloseUp = AValue; }
  const TNotifyEvent& OnPopup() const { return FOnPopup; }
  void SetOnPopup(const TNotifyEvent& AValue) { FOnPopup = AValue; }
  // The owner of the links as a menu owner (sub item, popup menu), nil when none.
  IdxBarSubMenuOwner* SubMenuOwner() const;

  // Showing.
  bool ShowAnimation() const { return FShowAnimation; }
  void SetShowAnimation(bool AValue) { FShowAnimation = AValue; }
  // The animation chosen for the present showing.
  TdxBarMenuAnimations MenuAnimations() const { return FMenuAnimations; }
  TXDirection XDirection() const { return FXDirection; }
  void SetXDirection(TXDirection AValue) { FXDirection = AValue; }
  TYDirection YDirection() const { return FYDirection; }
  void SetYDirection(TYDirection AValue) { FYDirection = AValue; }
  // The running animation thread, nil when none.
  TdxBarAnimationThread* AnimationThread() const { return FAnimationThread; }
  bool IsAnimating() const { return FAnimationThread != nullptr; }
  // Stops a running animation and waits for it; the menu stands at its final
  // place. False when the menu was freed meanwhile (the wait serves messages
  // sent to this thread, whose handlers may free it).
  bool TerminateAnimation();
  // The window is going (closing or the object being freed): no animation places it.
  bool IsClosing() { return FDestroyingWnd || IsDestroying(); }
  // The window was destroyed to show all items again.
  bool ExpandingMenu() const { return FExpandingMenu; }

  // Recent items.
  HBRUSH LightBrush() const { return FLightBrush; }
  HPALETTE LightPalette() const { return FLightPalette; }
  // Written by item controls: the selected control is a rarely used one.
  bool NonRecent() const { return FNonRecent; }
  void SetNonRecent(bool AValue) { FNonRecent = AValue; }
  // Whether all menus of the present menu mode show all their items.
  static bool MenusExpanded();
  static void SetMenusExpanded(bool AValue);
  // Expands the menu (the mark pressed).
  void Expand() { ChangeMarkState(msPressed); }

  // Scrolling.
  int TopIndex() const { return FTopIndex; }
  // Never negative; a change invalidates the items.
  void SetTopIndex(int AValue);
  bool IsScrollButtonVisible(bool AAtBottom);
  TRect GetScrollButtonRect(bool AAtBottom);
  UINT_PTR ScrollTimerID() const { return FScrollTimerID; }
  UINT_PTR ExpandMenuTimer() const { return FExpandMenuTimer; }
  // What a window timer of the menu does (timer 1 scrolls, 2 and 3 expand).
  void TimerFired(UINT_PTR AID);

  // The scroll buttons and the links in view as laid out now.
  TdxBarSubMenuScrollState ScrollState();
  int LaidOutCount();
  // Moves the first link shown straight to the nearest top that scrolling
  // one link at a time towards the visible link AIndex passes through.
  void SkipScrollStepsTowards(int AIndex);

  // Geometry (client coordinates).
  // The owner's side band beside the items (0 without one).
  int BandSize();
  // The painter's band: the column of the items' icons.
  int PainterBandSize();
  TRect BandRect();
  bool IsDetachable();
  bool DetachCaptionSelected() const { return FDetachCaptionSelected; }
  int DetachCaptionHeight();
  TRect DetachCaptionRect();
  // What the painter reads of the menu.
  TdxBarSubMenuFrame MenuFrame();
  // The detach loop: drags the menu off as its sub item's detaching toolbar.
  void DoDetach();

  // Overrides of the bar window.
  TdxBarBehaviorOptions BehaviorOptions() override;
  void CalcLayout() override;
  bool HitTestDropLink(TPoint APoint, TdxBarItemLink*& ALink, bool& AVertical, bool& ABefore,
                       bool& AOnSeparator) override;
  void CalcMetrics() override;
  void ManagerStyleChanged() override;
  bool CanShowItemHints() override;
  bool ChildrenHaveShadows() override { return false; }
  TdxBarPaintType GetPaintType() override { return ptMenu; }
  TPersistent* GetOwnerObject() override;
  int CalcTextSize() override;
  int FrameBorderSize() override;
  TRect GetOuterBounds() override;
  bool HidesOnDeactivate() override { return true; }
  bool IsPopupWindow() override { return true; }
  bool ArrangesItemsVertically() override { return true; }
  bool IsOwnerWindow(HWND AWnd) override;
  bool IsInternalPopup() override;
  bool HasMark() override;
  TRect GetMarkRect() override;
  void ChangeMarkState(TdxBarMarkState AValue) override;
  void ChangeSelectedItemControl(TdxBarItemControl* AValue) override;
  void RepaintItemControl(TdxBarItemControl* AControl) override;
  // Draws a row over the window at once (RepaintItemControl without its checks).
  void DrawItemControlNow(TdxBarItemControl* AControl, const TRect& AArea);
  void DrawBackgroundRect(HDC DC, const TRect& ARect, bool AInClientCoords, TColor AColor, HBRUSH ABrush) override;
  bool HasCustomBackground() override;
  void PaintNonClientArea(HDC DC) override;
  TBitmap* GetBackgroundBitmap() override;
  int BeginGroupSize() override;
  int ItemTextSize(TdxBarItemControl* AControl) const override;
  TFont* GetItemEditFont() override;
  bool IsCustomizing() override;
  bool IsMainMenu() override { return false; }
  bool IsStatusBar() override { return false; }
  bool IsShadowVisible() override;
  int LinkBeginGroupSize(TdxBarItemLink* ALink) override;
  TRect GetItemAreaRect(TdxBarItemControl* AControl, bool AWithSeparator = false) override;
  void DrawItemControlContent(TdxBarItemControl* AControl, TcxCanvas* ACanvas, const TRect& ARect) override;
  void PaintItemControls() override;
  bool IsMouseInputBlocked(bool ACheckPosition) override;
  String GetAccessibilityHelperClass() override { return L"TdxBarSubMenuControlAccessibilityHelper"; }

  // Introduced operations, in slot order.
  virtual void DrawBorder(HDC DC, const TRect& ARect);
  virtual bool GetFixedSize(TSize& ASize);
  virtual bool RightButtonActsAsLeft();
  virtual void CalcContentSize(TSize& ASize);
  virtual bool ClipsWidthToArea() { return false; }
  virtual bool SelectsFirstItemOnOpen() { return true; }
  virtual UINT ScrollInterval();
  virtual void CalcMenuSize(TSize& ASize) { CalcContentSize(ASize); }
  virtual void ShowMenuWindow();
  virtual void PaintContent();
  virtual void DrawBackground(TcxCanvas* ACanvas, const TRect& ARect, HBRUSH ABrush, TColor AColor);
  virtual TRect GetNonClientExtents(bool AWithCaption);
  virtual TRect GetContentOffsets();

  // The placement of the menu on its monitor's work area; ASize (0, 0)
  // measures the menu. Answers the flips.
  void PlaceMenu(TSize ASize, bool& AFlippedX, bool& AFlippedY);
  // Marks the links from FTopIndex on as recent or not before measuring.
  void MarkRecentItems();
  // Paints the client area into a DC (the animation's off-screen image).
  void PaintClientTo(HDC DC);
  // A dragged item over the menu moves its selection (and scrolls it); no
  // drop is accepted while the column scrolls.
  void TrackDragPoint(TPoint APoint, bool& AAccept) override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void DestroyWindowHandle() override;
  void WndProc(TMessage& Message) override;
  void Paint() override;
  TClass GetViewInfoClass() override { return TdxBarSubMenuControlViewInfo::StaticClass(); }
  void RecalcLayout(bool ARebuildControls) override;
  bool IsUpdateLocked() override;
  void CalcItemsRect() override;
  void CalcMenuItemRects(int ATopIndex, int& ABottom) override;
  void ReserveTopScrollArea() override;
  void ReserveBottomScrollArea() override;
  void MakeItemVisible(TdxBarItemControl* AControl) override;
  void AssignDefaultFont() override;
  void CreateLinkControls() override;
  bool ExpandsContainerItems() override { return true; }
  void DestroyLinkControls() override;
  void BarMouseLeave() override;
  void ItemMouseMove(TShiftState AShift, TPoint APoint, TdxBarItemControl* AControl) override;
  void ItemMouseDown(TMouseButton AButton, TShiftState AShift, TPoint APoint, TdxBarItemControl* AControl) override;
  void ReturnFocus() override;
  void ApplyIsActive(bool AValue) override;
  bool IsInputContextActive() override { return true; }
  void HideChain() override;
  void IgnoreClickOnOpener();
  void HandleBarKey(TWMKey& Message) override;
  void ActivateItemByAccel(TdxBarItemControl* AControl, bool AByKey) override;
  bool AllowsCustomizing() override;
  void InitCustomizePopup() override;
  void ShowCustomizePopup(TdxBarItemControl* AControl) override;

  // One of the menu's links is being dragged (customizing).
  bool IsItemLinkDragged();
  // Starts the unfold or slide animation of the window just made.
  void StartAnimation(bool AFlippedX, bool AFlippedY);
  void AnimationThreadTerminated(TObject* ASender);
  void KillScrollTimer();
  void KillExpandTimer();
  void StartExpandTimer(UINT_PTR AID, UINT AInterval);
  // The mark follows the cursor; the detach caption's selection too.
  void UpdateDetachCaptionSelection(const TPoint& AClientPoint);
  void CreateLightBrush();
  void FreeLightBrush();

  // Fields, in the order of the menu's record.
  TdxBarAnimationThread* FAnimationThread = nullptr;
  bool FDetachCaptionSelected = false;
  bool FExpandingMenu = false;
  UINT_PTR FExpandMenuTimer = 0;
  HBRUSH FLightBrush = nullptr;
  HPALETTE FLightPalette = nullptr;
  bool FLockChangeSizeByChildItemControl = false;
  TdxBarMenuAnimations FMenuAnimations = maNone;
  bool FNonRecent = false;
  int FOnShowLeft = 0;
  int FOnShowTop = 0;
  int FOwnerWidth = 0;
  int FOwnerHeight = 0;
  UINT_PTR FScrollTimerID = 0;
  bool FShowAnimation = true;
  int FTopIndex = 0;
  TXDirection FXDirection = xdRight;
  TYDirection FYDirection = ydBottom;
  TdxBarButtonControl* FDropDownButton = nullptr;
  TdxBarItemControl* FSubItem = nullptr;
  // The sub item that opened the menu, also once it let go of it: while
  // customizing, the selection goes back to it when the menu goes.
  TObjectWatch FOpenedBy;
  bool FCustomizingAtDestruction = false;
  TNotifyEvent FOnCloseUp;
  TNotifyEvent FOnPopup;
  HWND FParentWnd = nullptr;

 private:
  bool IsFirstShownIndex(int AIndex) const;
  void WMTimer(TMessage& Message);
  void WMKeyDown(TMessage& Message);
  void WMLButtonDown(TMessage& Message);
  void WMNCCalcSize(TMessage& Message);
  void WMNCHitTest(TMessage& Message);
  void WMPrint(TMessage& Message);
  void WMPrintClient(TMessage& Message);
  void FontChanged(TMessage& Message);
  bool FDestroyingWnd = false;

 protected:
  bool FHiding = false;
};

// A menu that owns its links.
class TdxBarInternalSubMenuControl : public TdxBarSubMenuControl {
  DECLARE_CLASS(TdxBarInternalSubMenuControl, TdxBarSubMenuControl)
  explicit TdxBarInternalSubMenuControl(TComponent* AOwner);
  ~TdxBarInternalSubMenuControl() override;
  // Closes the menu; its links stay with it until it is freed.
  void Hide() override;
  bool IsCustomizing() override { return false; }
  bool IsInternalPopup() override { return true; }

 private:
  TdxBarItemLinks* FOwnLinks = nullptr;
};

// The internal menu the bar manager shows as its customizing popup.
class TdxBarCustomizingPopup : public TdxBarInternalSubMenuControl {
  DECLARE_CLASS(TdxBarCustomizingPopup, TdxBarInternalSubMenuControl)
  explicit TdxBarCustomizingPopup(TComponent* AOwner);
  // The manager's customizing-popup handler fills the links.
  void DoShowCustomizingPopup();
};

// The seam of the drag of item links: asked when a menu's window goes while
// one of its links is dragged. Answers true when the drag records the window
// as its parent (it then destroys it when the drag ends; the menu detaches and
// hides it), false when the drag already has one. Nil until the drag of
// customizing installs itself.
using TdxBarSubMenuDragWindowKeeper = bool (*)(TdxBarSubMenuControl* AMenu, HWND AWnd);
TdxBarSubMenuDragWindowKeeper& dxBarSubMenuDragWindowKeeper();

// Makes a menu window of the class (nil: TdxBarSubMenuControl) owned by the
// bar manager (the model's seam).
IdxBarSubMenuControl* dxBarCreateSubMenuControl(TComponent* AOwner, TClass AClass);
