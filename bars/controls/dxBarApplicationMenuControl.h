// The application menu's window: a sub-menu window whose items column shares
// its content area with the extra pane on the right and a row of buttons
// along the bottom. The buttons are links of the menu window's own; their
// controls are rebuilt each time the menu shows.
#pragma once

#include "bars/controls/dxBarSubMenuControl.h"

class TdxBarCustomApplicationMenu;

class TdxBarApplicationMenuControlViewInfo : public TdxBarSubMenuControlViewInfo {
  DECLARE_CLASS(TdxBarApplicationMenuControlViewInfo, TdxBarSubMenuControlViewInfo)
  using TdxBarSubMenuControlViewInfo::TdxBarSubMenuControlViewInfo;
  // The menu's controls, then every visible bottom button that has a place.
  void Calculate() override;
};

class TdxBarApplicationMenuControl : public TdxBarSubMenuControl {
  DECLARE_CLASS(TdxBarApplicationMenuControl, TdxBarSubMenuControl)
  // The owner is the bar manager.
  explicit TdxBarApplicationMenuControl(TComponent* AOwner);
  ~TdxBarApplicationMenuControl() override;

  // The application menu becomes the owner of the button links too.
  void SetItemLinks(TdxBarItemLinks* AValue) override;
  TdxBarBehaviorOptions BehaviorOptions() override;
  // The component whose links the window shows; nil for links of another owner.
  TdxBarCustomApplicationMenu* ApplicationMenu() const;
  TdxBarItemLinks* ButtonLinks() const { return FButtonLinks; }
  const TRect& ButtonsRect() const { return FButtonsRect; }
  const TRect& ExtraPaneRect() const { return FExtraPaneRect; }
  int ExtraPaneSize() const { return FExtraPaneSize; }
  // The sub-menu's content rectangle: the client area less the sub-menu's
  // own offsets (the application menu's frame lies inside it).
  TRect ContentRect();

  // Layout.
  void CalcMenuSize(TSize& ASize) override;
  TRect GetContentOffsets() override;
  // Sub-menus of the items open over the extra pane.
  bool GetChildPlacementRect(TRect& ARect) override;
  // Painting.
  void DrawBorder(HDC DC, const TRect& ARect) override;
  void PaintContent() override;
  void DrawBackground(TcxCanvas* ACanvas, const TRect& ARect, HBRUSH ABrush, TColor AColor) override;
  // Showing: the button links are filled from the menu's buttons first.
  void ShowMenuWindow() override;

  // Also the controls of the bottom buttons.
  bool OwnsItemControl(TdxBarItemControl* AControl) override;
  // Fills the button links with one link per button of the menu.
  void RebuildButtonLinks();

 protected:
  TClass GetViewInfoClass() override { return TdxBarApplicationMenuControlViewInfo::StaticClass(); }
  void CalcItemsRect() override;
  // The menu's column, then the row of buttons.
  void CalcMenuItemRects(int ATopIndex, int& ABottom) override;
  // Only controls painted as menu items scroll into view.
  void MakeItemVisible(TdxBarItemControl* AControl) override;

 private:
  void ArrangeButtons();
  // The part of the content area around the items, pane and band.
  void PaintContentArea(TcxCanvas* ACanvas);

  TRect FButtonsRect;
  TRect FExtraPaneRect;
  int FExtraPaneSize = 0;
  TdxBarItemLinks* FButtonLinks = nullptr;
};
