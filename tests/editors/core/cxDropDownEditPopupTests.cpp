#include "editors/core/cxDropDownEditPopup.h"

#include "tests/support/TestObjects.h"

#include <gtest/gtest.h>

TEST(cxEditPopupWindow, ClientExtentByBorderEdgeAndShadow) {
  struct Case {
    TcxEditPopupBorderStyle Border;
    bool ClientEdge, Shadow;
    TRect Extent;
  };
  const Case cases[] = {
      {epbsDefault, false, false, TRect(0, 0, 0, 0)},
      {epbsSingle, false, false, TRect(1, 1, 1, 1)},
      {epbsSingle, true, false, TRect(3, 3, 3, 3)},
      {epbsFrame3D, true, false, TRect(6, 6, 6, 6)},
      {epbsFrame3D, true, true, TRect(6, 6, 9, 9)},
      {epbsFlat, true, false, TRect(3, 3, 3, 3)},
  };
  for (const Case& c : cases) {
    Owned<TcxCustomEditPopupWindowViewInfo> info = MakeOwned<TcxCustomEditPopupWindowViewInfo>();
    info->PopupBorderStyle = c.Border;
    info->ClientEdge = c.ClientEdge;
    info->Shadow = c.Shadow;
    info->Bounds = TRect(0, 0, 100, 80);
    info->Calculate();
    EXPECT_EQ(info->GetClientExtent(), c.Extent) << int(c.Border) << c.ClientEdge << c.Shadow;
    EXPECT_EQ(info->ClientRect, TRect(c.Extent.Left, c.Extent.Top, 100 - c.Extent.Right, 80 - c.Extent.Bottom));
  }
}

TEST(cxEditPopupWindow, GripGoesToTheCornerAwayFromTheEditor) {
  const TRect work(0, 0, 800, 600);
  const TRect left(100, 100, 200, 120), right(700, 100, 790, 120);
  struct Case {
    TRect Owner, Popup;
    TcxEditCorner Corner;
  };
  const Case cases[] = {
      {left, TRect(100, 120, 250, 220), ecoBottomRight},  // below, left-aligned
      {left, TRect(100, 0, 250, 100), ecoTopRight},       // above: its bottom on the owner's top
      {right, TRect(650, 120, 800, 220), ecoBottomLeft},  // pushed against the work area's right
      {right, TRect(650, 0, 800, 100), ecoTopLeft},
  };
  for (const Case& c : cases)
    EXPECT_EQ(cxEditPopupGripCorner(c.Popup, c.Owner, work, pahLeft, pavBottom), c.Corner);
}

TEST(cxEditPopupWindow, SysPanelPlacesGripAndCloseButtonAndSetsTheMinimumWidth) {
  Owned<TcxCustomEditPopupWindowViewInfo> info = MakeOwned<TcxCustomEditPopupWindowViewInfo>();
  info->PopupBorderStyle = epbsSingle;
  info->SysPanelStyle = true;
  info->Sizeable = true;
  info->CloseButton = true;
  info->Bounds = TRect(0, 0, 200, 150);
  info->Calculate();
  const int panel = info->SysPanelHeight;
  ASSERT_GT(panel, 0);
  EXPECT_EQ(info->GetClientExtent(), TRect(1, 1, 1, 1 + panel + 1));
  // Grip at the bottom right, close button at the bottom left.
  EXPECT_EQ(info->SizeGripSizingRect.Right, 199);
  EXPECT_EQ(info->SizeGripSizingRect.Bottom, 149);
  EXPECT_EQ(info->CloseButtonRect.Left, 2);
  EXPECT_TRUE(info->IsSizingPlace(198, 148));
  EXPECT_FALSE(info->IsSizingPlace(100, 50));
  // The owner's side never sizes: the top edge of a popup below its editor.
  EXPECT_FALSE(info->IsSizingPlace(100, 0));
  EXPECT_TRUE(info->IsSizingPlace(100, 149));

  Owned<TcxCustomEditPopupWindow> popup = MakeOwned<TcxCustomEditPopupWindow>(nullptr);
  popup->SetBorderStyle(epbsSingle);
  popup->SetSysPanelStyle(true);
  popup->SetSizeable(true);
  popup->SetCloseButton(true);
  popup->SetBounds(0, 0, 200, 150);
  const TSize min = popup->MinSize();
  EXPECT_EQ(min.cx, 2 + popup->ViewInfo()->CloseButtonRect.Width() + popup->ViewInfo()->SizeGripSizingRect.Width() + 10);
  int w = 5, h = 5;
  popup->CanResize(w, h);
  EXPECT_EQ(w, min.cx);
  EXPECT_EQ(h, min.cy);
}
