/*
 * Checks how a drop-down popup's frame, system panel and size grip are laid out, hit-tested and
 * painted. Most tests need no real window: they fill in the input fields of a view info, call
 * Calculate, and then read the resulting rectangles or let Paint draw them into a bitmap. The
 * input fields have to be set before Calculate, and Calculate has to run before anything is read
 * or painted. The choice of the grip's corner is tested apart, as a function of plain rectangles,
 * and the minimum size is tested on a popup window object.
 */
#include "editors/core/cxDropDownEditPopup.h"

#include "foundation/cxGraphicsCanvas.h"
#include "tests/foundation/cxGraphicsCanvasTestSupport.h"
#include "tests/support/TestObjects.h"

#include <gtest/gtest.h>

TEST(cxEditPopupWindow, ClientExtentByBorderEdgeAndShadow) {
  struct Case {
    TcxEditPopupBorderStyle Border;
    bool ClientEdge, Shadow;
    // Four inset widths, not a rectangle: the pixels taken from the left, top, right and bottom of
    // Bounds.
    TRect Extent;
  };
  // The parts add up. A single or flat border takes 1 pixel a side, the 3D frame 4, the client
  // edge 2 more, and the shadow 3 at the right and bottom only. So the 3D frame with edge and
  // shadow gives 4 + 2 = 6 at the left and top and 6 + 3 = 9 at the right and bottom, which leaves
  // a client area of (6, 6, 91, 71) in the 100 by 80 bounds.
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
  // The right owner ends at 790, close to the work area's edge at 800, so a popup 150 wide has to
  // start left of it, at 650.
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

  // Aligned with an edge of the owner: below and right-aligned the popup
  // hangs from its right edge; beside and bottom-aligned it rises from its
  // bottom edge, and one top-aligned beside an owner of its own height does not.
  struct AlignedCase {
    const char* Name;
    TRect Popup;
    TcxPopupAlignHorz Horz;
    TcxPopupAlignVert Vert;
    TcxEditCorner Corner;
  };
  // The first popup shares its right edge, 200, with the owner, so it can only grow to the left.
  // The last one shares both top 100 and bottom 120 with the owner; only the alignment passed in
  // tells that it hangs from the top.
  const AlignedCase aligned[] = {
      {"below, right-aligned", TRect(50, 120, 200, 220), pahRight, pavBottom, ecoBottomLeft},
      {"beside, bottom-aligned", TRect(200, 20, 350, 120), pahRight, pavBottom, ecoTopRight},
      {"beside, top-aligned, the owner's height", TRect(200, 100, 350, 120), pahRight, pavTop, ecoBottomRight},
  };
  for (const AlignedCase& c : aligned)
    EXPECT_EQ(cxEditPopupGripCorner(c.Popup, left, work, c.Horz, c.Vert), c.Corner) << c.Name;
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
  // Below the client area come the panel, the 1 pixel line that divides it off, and the 1 pixel
  // border.
  EXPECT_EQ(info->GetClientExtent(), TRect(1, 1, 1, 1 + panel + 1));
  // Grip at the bottom right, close button at the bottom left.
  EXPECT_EQ(info->SizeGripSizingRect.Right, 199);
  EXPECT_EQ(info->SizeGripSizingRect.Bottom, 149);
  EXPECT_EQ(info->CloseButtonRect.Left, 2);
  // Right and bottom are exclusive, so with the sizing rectangle ending at (199, 149) this is its
  // last pixel.
  EXPECT_TRUE(info->IsSizingPlace(198, 148));
  EXPECT_FALSE(info->IsSizingPlace(100, 50));
  // The owner's side never sizes: the top edge of a popup below its editor.
  EXPECT_FALSE(info->IsSizingPlace(100, 0));
  // The bottom border itself sizes too, even far from the grip.
  EXPECT_TRUE(info->IsSizingPlace(100, 149));

  Owned<TcxCustomEditPopupWindow> popup = MakeOwned<TcxCustomEditPopupWindow>(nullptr);
  popup->SetBorderStyle(epbsSingle);
  popup->SetSysPanelStyle(true);
  popup->SetSizeable(true);
  popup->SetCloseButton(true);
  popup->SetBounds(0, 0, 200, 150);
  const TSize min = popup->MinSize();
  // The panel has to hold the close button and the grip side by side, with 12 pixels to spare.
  EXPECT_EQ(min.cx, 2 + popup->ViewInfo()->CloseButtonRect.Width() + popup->ViewInfo()->SizeGripSizingRect.Width() + 10);
  // Both values start below the minimum, and CanResize raises them in place through its reference
  // parameters.
  int w = 5, h = 5;
  popup->CanResize(w, h);
  EXPECT_EQ(w, min.cx);
  EXPECT_EQ(h, min.cy);
}

namespace {

// Records the border handler's calls; draws a green frame when it takes over.
struct TPopupBorderLog : TObject {
  int AskedWithoutCanvas = 0;
  int Drawn = 0;
  // Called for two purposes: without a canvas only the width is wanted, with one the border is to
  // be drawn. The width is given both times, and the frame is drawn just as wide, so the layout
  // and the drawing agree.
  void Border(TcxCustomEditPopupWindowViewInfo*, TcxCanvas* ACanvas, const TRect& R, bool& AHandled,
              int& ABorderWidth) {
    AHandled = true;
    ABorderWidth = 5;
    if (!ACanvas) {
      ++AskedWithoutCanvas;
      return;
    }
    ++Drawn;
    ACanvas->FrameRect(R, clLime, 5);
  }
};

// The shadow is set off by 3 pixels from the popup's top right and bottom left, so those two 3 by
// 3 squares show the background. At 120 by 90 they are x from 117 with y below 3, and x below 3
// with y from 87.
bool PopupPaintInShadowCorner(int X, int Y, int W, int H) {
  return (X >= W - 3 && Y < 3) || (X < 3 && Y >= H - 3);
}

}  // namespace

TEST(cxEditPopupWindow, PaintingCoversEveryPixelAndPutsPanelPartsByTheGripCorner) {
  struct Case {
    TcxEditPopupBorderStyle Border;
    bool ClientEdge, Shadow, Panel;
    TcxEditCorner Corner;
  };
  const Case cases[] = {
      {epbsSingle, false, false, true, ecoBottomRight},
      {epbsSingle, true, false, true, ecoTopLeft},
      {epbsFrame3D, true, true, true, ecoTopRight},
      {epbsFlat, true, false, true, ecoBottomLeft},
      {epbsFrame3D, false, true, false, ecoBottomRight},
  };
  const int w = 120, h = 90;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.Border) << c.ClientEdge << c.Shadow << c.Panel << int(c.Corner));
    Owned<TcxCustomEditPopupWindowViewInfo> info = MakeOwned<TcxCustomEditPopupWindowViewInfo>();
    info->PopupBorderStyle = c.Border;
    info->ClientEdge = c.ClientEdge;
    info->Shadow = c.Shadow;
    info->SysPanelStyle = c.Panel;
    info->Sizeable = c.Panel;
    info->SizeGripCorner = c.Corner;
    info->Bounds = TRect(0, 0, w, h);
    info->Calculate();
    // Fuchsia is used by no part of the popup, so a pixel that still has it after Paint was never
    // drawn.
    cnvtest::TCanvasBitmap bitmap(w, h, clFuchsia);
    info->Paint(bitmap.Canvas());
    int unpainted = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (bitmap.Pixel(x, y) == ColorToRGB(clFuchsia) && !(c.Shadow && PopupPaintInShadowCorner(x, y, w, h)))
          ++unpainted;
    EXPECT_EQ(unpainted, 0);
    const TRect client = info->ClientRect;
    EXPECT_EQ(bitmap.Pixel((client.Left + client.Right) / 2, (client.Top + client.Bottom) / 2), ColorToRGB(clBtnFace));
    // The line's row depends on the client edge, which takes 2 pixels between it and the client
    // area. Below the client area the edge fills rows Bottom and Bottom + 1, so the line is at
    // Bottom + 2; above, the edge fills Top - 1 and Top - 2, so the line is at Top - 3. Without an
    // edge the line touches the client area.
    if (c.Border == epbsSingle) {
      EXPECT_EQ(bitmap.Pixel(0, 0), ColorToRGB(clBtnText));
      // The line between the client area and the panel.
      const int lineY = info->PanelAtTop() ? (c.ClientEdge ? client.Top - 3 : client.Top - 1)
                                           : (c.ClientEdge ? client.Bottom + 2 : client.Bottom);
      EXPECT_EQ(bitmap.Pixel(w / 2, lineY), ColorToRGB(clBtnText));
    }
    // Without a panel there is no grip to look at.
    if (!c.Panel) continue;
    // The grip's drawing sits in its outer corner; its inner corner stays plain.
    const TRect grip = info->SizeGripRect;
    ASSERT_FALSE(grip.IsEmpty());
    const int outerX = info->GripAtLeft() ? grip.Left : grip.Right - 1;
    const int outerY = info->PanelAtTop() ? grip.Top : grip.Bottom - 1;
    const int innerX = info->GripAtLeft() ? grip.Right - 1 : grip.Left;
    const int innerY = info->PanelAtTop() ? grip.Bottom - 1 : grip.Top;
    EXPECT_EQ(bitmap.Pixel(innerX, innerY), ColorToRGB(clBtnFace));
    int drawn = 0;
    // Steps from the outer corner inwards: for a grip at the bottom right both are -1, and the
    // loops scan the quarter of the grip nearest that corner. Any pixel there that differs from
    // the face colour counts as part of the drawing.
    const int dx = info->GripAtLeft() ? 1 : -1, dy = info->PanelAtTop() ? 1 : -1;
    for (int i = 0; i < grip.Width() / 2; ++i)
      for (int j = 0; j < grip.Height() / 2; ++j)
        if (bitmap.Pixel(outerX + dx * i, outerY + dy * j) != ColorToRGB(clBtnFace)) ++drawn;
    EXPECT_GT(drawn, 0);
  }
}

TEST(cxEditPopupWindow, BorderHandlerGivesTheWidthAndDrawsTheBorder) {
  // Declared before the view info so that it outlives it, since the event is bound to its address.
  TPopupBorderLog log;
  Owned<TcxCustomEditPopupWindowViewInfo> info = MakeOwned<TcxCustomEditPopupWindowViewInfo>();
  info->OnCustomDrawBorder = TcxCustomDrawBorderEvent::Bind<&TPopupBorderLog::Border>(&log);
  // This style alone would take 4 pixels a side, so an extent of 5 can only come from the handler.
  info->PopupBorderStyle = epbsFrame3D;
  info->Bounds = TRect(0, 0, 60, 40);
  info->Calculate();
  EXPECT_GT(log.AskedWithoutCanvas, 0);
  EXPECT_EQ(info->GetClientExtent(), TRect(5, 5, 5, 5));
  cnvtest::TCanvasBitmap bitmap(60, 40, clFuchsia);
  info->Paint(bitmap.Canvas());
  EXPECT_EQ(log.Drawn, 1);
  EXPECT_EQ(bitmap.Pixel(0, 0), ColorToRGB(clLime));
  // Column 4 is the last of the 5 pixel border, and column 5 already belongs to the client area.
  EXPECT_EQ(bitmap.Pixel(4, 20), ColorToRGB(clLime));
  EXPECT_EQ(bitmap.Pixel(5, 20), ColorToRGB(clBtnFace));
}
