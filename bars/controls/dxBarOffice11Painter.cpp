/*
 * Draws docks, toolbars, menus and their items with gradients, taking nearly all colours and
 * brushes from the dxOffice11 palette functions and leaving the rest to the flat painter. A docked
 * toolbar is built in layers: the dock's cached gradient, the bar's body gradient over it, then an
 * outline whose corner pixels blend the two. Item drawing first tries a state gradient and fills
 * plain background when that declines. Several border methods take their rectangle by reference
 * and shrink it, so the next drawing step works on what is left inside. The painter keeps no
 * drawing state between calls, and one instance serves all bars.
 */
#include "bars/controls/dxBarOffice11Painter.h"

#include "bars/controls/dxBarControls.h"
#include "bars/controls/dxBarDockControl.h"
#include "bars/controls/dxBarPaintRoutines.h"
#include "bars/controls/dxBarSubMenuControl.h"
#include "bars/controls/dxBarToolbarControl.h"
#include "bars/controls/dxBarXPPainter.h"
#include "bars/model/dxBarItem.h"
#include "bars/model/dxBarManager.h"
#include "foundation/cxGeometry.h"
#include "foundation/dxThemeManager.h"
#include "bars/model/dxBarDrawing.h"
#include "bars/model/dxBarToolbars.h"
#include "foundation/cxGraphicsCanvas.h"
#include "foundation/dxOffice11.h"
#include "platform/gui/GdiAccounting.h"

IMPLEMENT_CLASS(TdxBarOffice11Painter, TdxBarFlatPainter, nullptr)

const TdxBarOffice11Painter* TdxBarOffice11Painter::Instance() {
  // Built on the first call and kept until the process ends. Callers get a borrowed pointer to a
  // const object and must not delete it.
  static const TdxBarOffice11Painter painter;
  return &painter;
}

namespace {

// ColorToRGB turns a system colour constant into its current RGB value, which SetPixel needs; a
// palette entry may be either kind.
void Office11SetPixel(HDC DC, int X, int Y, TColor AColor) {
  SetPixel(DC, X, Y, static_cast<COLORREF>(ColorToRGB(AColor)));
}

// The blend for an outline pixel lying between two surfaces, which makes a square pixel step look
// rounded. The weight is fixed here so that all corners are blended alike.
TColor Office11Mix(TColor A, TColor B) { return dxMixColors(A, B, 50); }

// A temporary solid brush of a palette colour.
class TOffice11TempBrush {
 public:
  // The brush comes from GdiCreateBrush and has to go back through GdiDeleteObject, the
  // counterpart used throughout this painter.
  explicit TOffice11TempBrush(TColor AColor) {
    LOGBRUSH brush{BS_SOLID, static_cast<COLORREF>(ColorToRGB(AColor)), 0};
    FBrush = GdiCreateBrush(brush);
  }
  // The handle dies with the object, so a callee given Handle() must not keep it past the
  // enclosing block. Copying is disabled because two owners would delete the same brush.
  ~TOffice11TempBrush() { GdiDeleteObject(FBrush); }
  TOffice11TempBrush(const TOffice11TempBrush&) = delete;
  TOffice11TempBrush& operator=(const TOffice11TempBrush&) = delete;
  HBRUSH Handle() const { return FBrush; }

 private:
  HBRUSH FBrush = nullptr;
};

// Painting restricted to a set of rectangles for the lifetime of the object.
class TOffice11ClipScope {
 public:
  // Takes rectangles in the DC's logical coordinates and intersects their union with the clip
  // already in force. A nested scope can therefore narrow the outer one but not widen it.
  TOffice11ClipScope(HDC DC, std::initializer_list<TRect> ARects) : FDC(DC) {
    dxBarSaveDCClip(DC, FSaved, FHadClip);
    // Clip regions are in device units: the DC may draw a window's frame
    // through a moved origin.
    // The first rectangle makes the region and one more region carries each
    // further rectangle in turn: a region per rectangle would cost an object
    // each, on every pixel of the outline.
    HRGN region = nullptr;
    HRGN part = nullptr;
    for (const TRect& r : ARects) {
      POINT corners[2] = {{r.Left, r.Top}, {r.Right, r.Bottom}};
      LPtoDP(DC, corners, 2);
      if (!region) {
        // Without a first region there is nothing to add to, so the loop stops and the empty
        // region made further down takes over.
        region = GdiCreateRectRgn(corners[0].x, corners[0].y, corners[1].x, corners[1].y);
        if (!region) break;
        continue;
      }
      // With one rectangle this second region is not created at all; with four, two region objects
      // do the whole job, because SetRectRgn reuses the second for the third and fourth.
      if (!part) part = GdiCreateRectRgn(corners[0].x, corners[0].y, corners[1].x, corners[1].y);
      else SetRectRgn(part, corners[0].x, corners[0].y, corners[1].x, corners[1].y);
      if (part) CombineRgn(region, region, part, RGN_OR);
    }
    if (part) GdiDeleteObject(part);
    // Reached with an empty list or after a failed creation. Intersecting with a region of no area
    // blocks the drawing, instead of letting a large gradient spill over the whole DC.
    if (!region) region = GdiCreateRectRgn(0, 0, 0, 0);
    // The DC takes a copy of the region, so the handle can be deleted right after the call.
    ExtSelectClipRgn(DC, region, RGN_AND);
    if (region) GdiDeleteObject(region);
  }
  // The clip stays in force until the object goes out of scope. Drawing that has to reach outside
  // the rectangles must come after the enclosing block has closed.
  ~TOffice11ClipScope() { dxBarRestoreDCClip(FDC, FSaved, FHadClip); }
  TOffice11ClipScope(const TOffice11ClipScope&) = delete;
  TOffice11ClipScope& operator=(const TOffice11ClipScope&) = delete;

 private:
  HDC FDC;
  // The state that dxBarSaveDCClip reports; both values go back unchanged to dxBarRestoreDCClip,
  // since a DC with no clip of its own differs from one with an empty clip.
  HRGN FSaved = nullptr;
  bool FHadClip = false;
};

// The two dock colours a dock of that side runs between: a side dock keeps
// one colour, the first on the left and the last on the right.
void Office11DockColors(TdxBarDockingStyle AStyle, TColor& AFirst, TColor& ALast) {
  // Top, bottom and undocked styles keep this pair as it is, so their gradient has two different
  // ends.
  AFirst = dxOffice11DockGradientFirst();
  ALast = dxOffice11DockGradientLast();
  if (AStyle == dsLeft) ALast = AFirst;
  if (AStyle == dsRight) AFirst = ALast;
}

// Having a bitmap object is not enough: an empty one does not count as a picture and leaves the
// gradient in place.
bool Office11HasPicture(TCustomdxBarControl* ABarControl) {
  TBitmap* picture = ABarControl->GetBackgroundBitmap();
  return picture && !picture->Empty();
}

// A menu always carries a bitmap object; only one holding a picture replaces the band.
bool Office11MenuHasPicture(const TdxBarSubMenuFrame& AMenu) {
  return AMenu.BackgroundBitmap && !AMenu.BackgroundBitmap->Empty();
}

// An item whose open menu hangs from it (a sub-item, or a button showing its
// drop-down menu) outside a quick-customization bar: its face joins the menu.
bool Office11IsDropDownOwner(TdxBarItemControl* AControl) {
  // No control, or no open menu, means no joined face. A control without a parent bar still counts
  // as an owner, because the quick-customization exception needs a bar to ask.
  if (!AControl || !AControl->OpenSubMenuControl()) return false;
  TCustomdxBarControl* bar = AControl->Parent();
  return !bar || !bar->IsQuickCustomizationControl();
}

// True for bars that get no gradient body: those without a bar object, without a border, the main
// menu, and bars showing a picture. BarDrawDockedBackground hands these to the flat painter.
bool Office11PlainBar(TdxBarControl* ABarControl) {
  TdxBar* bar = ABarControl->Bar();
  return !bar || bar->BorderStyle() == bbsNone || bar->IsMainMenu() || Office11HasPicture(ABarControl);
}

// The body of a docked toolbar: its rectangle less one pixel on each long side.
TRect Office11BodyRect(TCustomdxBarControl* ABarControl) {
  // A bar of 200 by 26 docked at the top gives (0, 1, 200, 25); one of 26 by 200 docked at a side
  // gives (1, 0, 25, 200). The gradient fill and BarAt both use this rectangle, which keeps their
  // colours in step.
  TRect R(0, 0, ABarControl->Width(), ABarControl->Height());
  if (ABarControl->DockingStyle() == dsLeft || ABarControl->DockingStyle() == dsRight)
    return dxBarShrunkRect(R, 1, 0);
  return dxBarShrunkRect(R, 0, 1);
}

// What the rounded outline of a docked toolbar blends with.
struct TOffice11Outline {
  // The pointers, DC and brush are borrowed for one paint call; the struct owns nothing and must
  // not outlive it.
  const TdxBarOffice11Painter* Painter;
  TdxBarControl* Bar;
  HDC DC;
  HBRUSH ToolbarBrush;
  bool Vertical;

  // Destination and source are the same rectangle, so the DC's logical coordinates have to be the
  // bar's own window coordinates.
  void Dock(const TRect& R) const { Painter->BarFillParentBackground(Bar, DC, R, R, ToolbarBrush, clNone); }
  // One pixel is painted as a 1 by 1 piece of the parent's background rather than in a computed
  // colour, so it matches whatever the parent shows there.
  void DockPixel(int X, int Y) const { Dock(TRect(X, Y, X + 1, Y + 1)); }
  // The empty test matters for short bars: an edge run from L + 2 to Rt - 2 - area can have no
  // length once the mark has taken its share.
  void Body(const TRect& R) const {
    if (!R.IsEmpty()) Painter->BarDrawDockedBackground(Bar, DC, R, R, ToolbarBrush, clNone);
  }
  // The dock gradient's colour under the bar's column X.
  TColor DockAt(int X) const {
    // The column is moved into dock coordinates before the lookup: column 3 of a bar whose Left is
    // 40 takes the dock's colour at 43. Without a dock the first colour stands in. The end colours
    // and the direction must match those in DockControlFillBackground, or the corners would show.
    TColor first, last;
    Office11DockColors(Bar->DockingStyle(), first, last);
    TdxDockControl* dock = Bar->DockControl();
    if (!dock) return first;
    return dxGetGradientColorAt(dock->ClientRect(), X + Bar->Left(), first, last, true);
  }
  // The bar gradient's colour at Pos across the bar.
  TColor BarAt(int APos) const {
    // APos is a row for a horizontal bar and a column for a vertical one, since the gradient runs
    // across the bar's short side. Rectangle and colours equal those of BarDrawDockedBackground,
    // so a blended pixel fits its neighbours.
    return dxGetGradientColorAt(Office11BodyRect(Bar), APos, dxOffice11BarGradientFirst(),
                                dxOffice11BarGradientLast(), Vertical);
  }
};

}  // namespace

// ---------------------------------------------------------------------------
// Simple answers
// ---------------------------------------------------------------------------

void TdxBarOffice11Painter::FillGradientRect(TCustomdxBarControl*, HDC DC, const TRect& R, bool AVertical) const {
  // Despite its name this draws the dots of a grip. The docked bar's gripper and the detach
  // caption of a menu both come through here.
  dxDrawGripDots(DC, R, AVertical);
}

// The flat painter sets both sizes first, then the mark's size is replaced when there is an expand
// picture. The two extra pixels are those SubMenuControlDrawMarkContent takes off again: a picture
// 16 high asks for 18. An absent or empty picture keeps the flat size.
void TdxBarOffice11Painter::SubMenuControlCalcDrawingConsts(TcxCanvas* ACanvas, int ATextSize, int& AArrowWidth,
                                                            int& AMarkSize) const {
  TdxBarFlatPainter::SubMenuControlCalcDrawingConsts(ACanvas, ATextSize, AArrowWidth, AMarkSize);
  if (TBitmap* expand = dxOffice11SubMenuExpandBitmap(); expand && !expand->Empty())
    AMarkSize = expand->Height() + 2;
}

bool TdxBarOffice11Painter::BarHasShadow(TCustomdxBarControl* ABarControl) const {
  return ABarControl && ABarControl->IsPopupWindow();
}

// The TRect holds four border widths, not a position. For the main menu the two pixels lie on the
// long sides, the same strips that BarDrawDockedBarBorder fills with the dock's background.
TRect TdxBarOffice11Painter::BarBorderSizes(TdxBar* ABar, TdxBarDockingStyle AStyle) const {
  if (ABar && ABar->IsMainMenu())
    return AStyle == dsTop || AStyle == dsBottom ? TRect(0, 2, 0, 2) : TRect(2, 0, 2, 0);
  return TdxBarFlatPainter::BarBorderSizes(ABar, AStyle);
}

TRect TdxBarOffice11Painter::BarBorderPaintSizes(TdxBarControl* ABarControl, const TRect&) const {
  return BarBorderSizes(ABarControl->Bar(), ABarControl->DockingStyle());
}

// The mark is drawn in its item rectangle; the rectangle the pointer hits and
// a state change repaints reaches into the rounded far end of the border,
// which the mark's gradient covers too.
TRect TdxBarOffice11Painter::BarMarkRect(TdxBarControl* ABarControl) const {
  // For a top-docked bar an item rectangle of (190, 3, 198, 23) grows to (190, 2, 200, 24). Bars
  // without the rounded border, and floating ones, keep the item rectangle.
  TRect R = TdxBarFlatPainter::BarMarkItemRect(ABarControl);
  TdxBar* bar = ABarControl->Bar();
  if (!bar || bar->BorderStyle() == bbsNone || bar->IsMainMenu()) return R;
  if (ABarControl->IsDockedLeftOrRight()) {
    R.Left -= 1;
    R.Right += 1;
    R.Bottom += 2;
  } else if (ABarControl->IsDockedTopOrBottom()) {
    R.Top -= 1;
    R.Right += 2;
    R.Bottom += 1;
  }
  return R;
}

// The base call invalidates the mark first; WM_NCPAINT with 1 as its region then has the whole
// frame redrawn at once. A floating bar, or one that has no window yet, skips the message.
void TdxBarOffice11Painter::BarMarkRectInvalidate(TdxBarControl* ABarControl) const {
  TdxBarFlatPainter::BarMarkRectInvalidate(ABarControl);
  // Part of the mark lies in the docked toolbar's border.
  if (ABarControl->DockingStyle() != dsNone && ABarControl->HandleAllocated())
    SendMessageW(ABarControl->WindowHandle(), WM_NCPAINT, 1, 0);
}

// A themed scheme keeps normal text on a selected item; with the other schemes the flat painter
// decides.
bool TdxBarOffice11Painter::IsItemTextSelectedInverted() const {
  return dxIsOffice11SchemeThemed() ? false : TdxBarFlatPainter::IsItemTextSelectedInverted();
}

// Flat or unselected items use the normal text colour before any contrast question arises. For the
// others a white button face forces white text in place of the palette's selected colour.
TColor TdxBarOffice11Painter::ItemTextColor(TdxBarItemControl*, bool ASelected, bool AFlat) const {
  if (!ASelected || AFlat) return dxOffice11TextColor();
  return dxIsButtonFaceWhite() ? clWhite : dxOffice11SelectedTextColor();
}

TColor TdxBarOffice11Painter::EditGetDisabledTextColor() const { return dxOffice11DisabledTextColor(); }
TColor TdxBarOffice11Painter::DateNavigatorHeaderColor() const { return dxOffice11DateHeaderColor(); }
TColor TdxBarOffice11Painter::FloatingCaptionBackColor(TdxBarControl*) const {
  return dxOffice11FloatingCaptionBackColor();
}
TColor TdxBarOffice11Painter::FloatingCaptionTextColor(TdxBarControl*) const {
  return dxOffice11FloatingCaptionTextColor();
}

// States other than selected and pressed share the floating caption's text colour, so a newly
// added state would get that too.
TColor TdxBarOffice11Painter::MarkGlyphColor(TCustomdxBarControl*, TdxBarMarkState AState) const {
  switch (AState) {
    case msSelected: return dxOffice11MarkGlyphHotColor();
    case msPressed: return dxOffice11MarkGlyphPressedColor();
    default: return dxOffice11FloatingCaptionTextColor();
  }
}

TColor TdxBarOffice11Painter::SubMenuControlGetSeparatorColor() const { return dxOffice11MenuSeparatorColor(); }
HBRUSH TdxBarOffice11Painter::StaticBorderBrush(TdxBarItemControl*, TdxBarStaticBorderStyle) const {
  return dxOffice11BorderBrush();
}
// Palette brushes are shared: this painter uses them again and again without deleting them, and
// callers must treat the returned handles as borrowed.
HBRUSH TdxBarOffice11Painter::BarControlOwnerBrush(TdxBarManager*) const { return dxOffice11OwnerBrush(); }
HBRUSH TdxBarOffice11Painter::BarToolbarBrush(TdxBarManager*) const { return dxOffice11MenuBrush(); }
HBRUSH TdxBarOffice11Painter::SubMenuControlToolbarItemsBrush() const { return dxOffice11MenuBrush(); }
HBRUSH TdxBarOffice11Painter::BarToolbarBrushEx2(TCustomdxBarControl*) const { return dxOffice11MenuBrush(); }

// Main menus and status bars take the system button face instead of the menu brush, so they need
// this test ahead of the flat painter's answer.
HBRUSH TdxBarOffice11Painter::BarToolbarBrushEx(TCustomdxBarControl* ABarControl) const {
  if (ABarControl && (ABarControl->IsMainMenu() || ABarControl->IsStatusBar())) return dxBarSysBrush(COLOR_BTNFACE);
  return TdxBarFlatPainter::BarToolbarBrushEx(ABarControl);
}

HBRUSH TdxBarOffice11Painter::BarToolbarSelBrush(TdxBarManager*) const { return dxOffice11HotBrush(); }
HBRUSH TdxBarOffice11Painter::BarToolbarDownedBrush(TdxBarManager*) const { return dxOffice11PressedBrush(); }
HBRUSH TdxBarOffice11Painter::BarToolbarDownedSelBrush(TdxBarManager*) const { return dxOffice11PressedHotBrush(); }
HBRUSH TdxBarOffice11Painter::InPlaceSubItemControlBrush() const { return dxOffice11InPlaceSubItemBrush(); }

// Asks the parent bar for its own brush first, because that may differ from the general toolbar
// brush used for a control without a bar.
HBRUSH TdxBarOffice11Painter::ControlBackgroundBrush(TdxBarItemControl* AControl) const {
  TCustomdxBarControl* bar = AControl ? AControl->Parent() : nullptr;
  return bar ? bar->GetToolbarBrush() : BarToolbarBrush();
}

// The one place that decides how a selection frame looks. Items, edits, menus and captions call
// it, so a change here shows in all of them.
void TdxBarOffice11Painter::OutlineSelection(HDC DC, const TRect& R) const { dxFrameRectContrastAware(DC, R); }

// ---------------------------------------------------------------------------
// Docks and docked toolbars
// ---------------------------------------------------------------------------

void TdxBarOffice11Painter::DockControlFillBackground(TdxDockControl* ADock, HDC DC, const TRect& ADestR,
                                                      const TRect& ASourceR, HBRUSH, TColor) const {
  // The gradient is rendered once into a bitmap held by the dock, and each later paint just copies
  // from it. Without a dock or its bitmap nothing is drawn.
  TBitmap* cache = ADock ? ADock->BackgroundTempBitmap() : nullptr;
  if (!cache) return;
  // An existing picture is used without checking its size, side or colours. Whoever changes one of
  // these has to empty the bitmap, or the old gradient stays.
  if (cache->Empty()) {
    const TRect whole = ADock->ClientRect();
    // A dock without area leaves the bitmap empty, so the next paint tries again.
    if (whole.IsEmpty()) return;
    cache->SetSize(whole.Width(), whole.Height());
    TColor first, last;
    Office11DockColors(ADock->DockingStyle(), first, last);
    dxFillGradientRect(cache->Canvas()->Handle(), TRect(0, 0, whole.Width(), whole.Height()), first, last, true);
  }
  // ASourceR gives just the starting point, in the dock's client coordinates; the size comes from
  // ADestR and nothing is scaled. A bar lying at (40, 0) in its dock thus gets the dock's colours
  // from column 40 on.
  BitBlt(DC, ADestR.Left, ADestR.Top, ADestR.Width(), ADestR.Height(), cache->Canvas()->Handle(), ASourceR.Left,
         ASourceR.Top, SRCCOPY);
}

// Paints the part ASourceR of the bar's gradient at ADestR. Controls that are no TdxBarControl,
// and plain bars, go to the flat painter with their arguments unchanged.
void TdxBarOffice11Painter::BarDrawDockedBackground(TCustomdxBarControl* ABarControl, HDC DC, const TRect& ADestR,
                                                    const TRect& ASourceR, HBRUSH ABrush, TColor AColor) const {
  auto* toolbar = dynamic_cast<TdxBarControl*>(ABarControl);
  if (!toolbar || Office11PlainBar(toolbar)) {
    TdxBarFlatPainter::BarDrawDockedBackground(ABarControl, DC, ADestR, ASourceR, ABrush, AColor);
    return;
  }
  // The gradient below is laid out for the whole bar, usually more than was asked for; without
  // this clip it would paint over neighbouring pixels.
  TOffice11ClipScope clip(DC, {ADestR});
  // The gradient spans the whole window, of which the destination shows the source.
  TRect R = Office11BodyRect(toolbar);
  // With source (0, 10) and destination (0, 0), dy is -10 and a body spanning rows 1 to 25 is laid
  // out from -9 to 15. The destination then shows exactly the colours that belong to row 10
  // onwards.
  const int dx = ADestR.Left - ASourceR.Left, dy = ADestR.Top - ASourceR.Top;
  R = TRect(R.Left + dx, R.Top + dy, R.Right + dx, R.Bottom + dy);
  dxFillBandedGradient(DC, R, dxOffice11BarGradientFirst(), dxOffice11BarGradientLast(),
                       toolbar->IsDockedLeftOrRight());
}

void TdxBarOffice11Painter::BarDrawFloatingBackground(TCustomdxBarControl* ABarControl, HDC DC, const TRect& ADestR,
                                                      const TRect& ASourceR, HBRUSH ABrush, TColor AColor) const {
  // Internal popups and bars with a picture keep the flat background, as does a missing bar
  // control, which the lines below could not handle.
  if (!ABarControl || ABarControl->IsInternalPopup() || Office11HasPicture(ABarControl)) {
    TdxBarFlatPainter::BarDrawFloatingBackground(ABarControl, DC, ADestR, ASourceR, ABrush, AColor);
    return;
  }
  TOffice11ClipScope clip(DC, {ADestR});
  // The gradient spans the client area, placed through the source's window
  // coordinates: the frame's strip inside the border continues it.
  const TPoint offset = ABarControl->GetClientOffset();
  // If the client area starts at (3, 20) in the window and source equals destination, the gradient
  // begins at (3, 20). A strip of the frame painted with window coordinates so lines up with the
  // client area.
  const int dx = ADestR.Left - ASourceR.Left + offset.X, dy = ADestR.Top - ASourceR.Top + offset.Y;
  const TRect client = ABarControl->ClientRect();
  dxFillGradientRect(DC, TRect(client.Left + dx, client.Top + dy, client.Right + dx, client.Bottom + dy),
                     dxOffice11BarGradientFirst(), dxOffice11BarGradientLast(), false);
}

// Draws the frame of a docked bar around its client area: dock background at the ends, body along
// the edges, single blended pixels at the corners, then the mark's share and the gripper. The main
// menu gets just its dock strips and returns; a bar whose border is not bbsSingle goes straight to
// the gripper.
void TdxBarOffice11Painter::BarDrawDockedBarBorder(TdxBarControl* ABarControl, HDC DC, const TRect& ARect,
                                                   HBRUSH ABrush) const {
  TdxBar* bar = ABarControl->Bar();
  const bool vertical = ABarControl->IsDockedLeftOrRight();
  // Bundles the bar, DC and brush so that the steps below name only coordinates.
  const TOffice11Outline o{this, ABarControl, DC, ABrush, vertical};
  if (bar && bar->IsMainMenu()) {
    const TRect& R = ARect;
    if (vertical) {
      o.Dock(TRect(R.Left, R.Top, R.Left + 2, R.Bottom));
      o.Dock(TRect(R.Right - 2, R.Top, R.Right, R.Bottom));
    } else {
      o.Dock(TRect(R.Left, R.Top, R.Right, R.Top + 2));
      o.Dock(TRect(R.Left, R.Bottom - 2, R.Right, R.Bottom));
    }
    return;
  }
  if (bar && bar->BorderStyle() == bbsSingle) {
    // Lives to the end of the outline block, since both orientations fill their darker edge line
    // with it near their end.
    TOffice11TempBrush edge(dxOffice11BarEdgeColor());
    const int s = ABarControl->MarkState();
    const TColor MF = dxOffice11MarkGradientFirst(s), ML = dxOffice11MarkGradientLast(s),
                 MC = dxOffice11MarkCornerColors(s), C = dxOffice11BarCornerColor();
    const bool mark = ABarControl->HasMark();
    // The length the mark takes from the edges at the far end. With Rt = 200 and a mark of 11 the
    // top body run ends at 187; without a mark area is 0 and the run ends at 198.
    const int FM = ABarControl->MarkSize(), area = mark ? FM : 0;
    // L and T are moved inwards below once the dock strips are drawn. Coordinates after that refer
    // to the smaller rectangle, so the order of these steps must stay.
    int L = ARect.Left, T = ARect.Top, Rt = ARect.Right, B = ARect.Bottom;
    auto pixel = [DC](int X, int Y, TColor AColor) { Office11SetPixel(DC, X, Y, AColor); };
    if (!vertical) {
      // The start end, rounded into the dock.
      o.Dock(TRect(L, T, L + 2, B));
      // From a bar of (0, 0, 200, 26) the outline now starts at column 2, and after the next strip
      // at row 1. The right and bottom limits do not move.
      L += 2;
      o.Dock(TRect(L, T, Rt, T + 1));
      T += 1;
      // Two steps of the lower start corner are cut back to the dock. In the example they are (2,
      // 24) and (3, 25), with (2, 25) following at the end of the block.
      o.DockPixel(L, B - 2);
      o.DockPixel(L + 1, B - 1);
      o.Body(TRect(L, T + 2, L + 1, B - 3));
      pixel(L + 1, B - 3, C);
      // The pixels beside the cut are half dock and half corner colour, the same value on both
      // sides of the diagonal so the curve looks even.
      const TColor startCorner = Office11Mix(o.DockAt(L), C);
      pixel(L, B - 3, startCorner);
      pixel(L + 1, B - 2, startCorner);
      // The upper corner has no dark line, so here the dock is blended with the bar's own gradient
      // instead of the corner colour.
      const TColor startTop = Office11Mix(o.DockAt(L), o.BarAt(T + 1));
      pixel(L, T + 1, startTop);
      pixel(L + 1, T, startTop);
      // The top edge towards the far end.
      o.Body(TRect(L + 2, T, Rt - 2 - area, T + 1));
      if (mark) {
        // The mark's corner pixels take their own colour, with softer ones around them: blended
        // with the bar on the inner side and with the dock on the outer side.
        pixel(Rt - FM - 1, T, MC);
        pixel(Rt - 2, T + 1, MC);
        pixel(Rt - FM - 2, T, Office11Mix(MC, o.BarAt(T + 1)));
        const TColor outer = Office11Mix(MC, o.DockAt(Rt));
        pixel(Rt - 2, T, outer);
        pixel(Rt - 1, T + 1, outer);
      } else {
        const TColor outer = Office11Mix(o.DockAt(Rt), o.BarAt(T + 1));
        pixel(Rt - 2, T, outer);
        pixel(Rt - 1, T + 1, outer);
      }
      // The far end: the body, or the mark's gradient up to the edge.
      if (!mark) {
        o.Body(TRect(Rt - 2, T + 1, Rt - 1, B - 2));
        o.Body(TRect(Rt - 1, T + 2, Rt, B - 1));
      } else {
        {
          // Four strips keep the mark's gradient to the border, so the client area is not painted
          // over. The gradient is still laid out over the mark's full extent, which gives every
          // strip the colour of its position.
          TOffice11ClipScope clip(DC, {TRect(Rt - FM, T, Rt - 2, T + 1), TRect(Rt - 2, T + 2, Rt, B - 2),
                                       TRect(Rt - FM - 1, B - 1, Rt - 2, B), TRect(Rt - FM, B - 2, Rt - 1, B - 1)});
          dxFillBandedGradient(DC, TRect(Rt - FM - 1, T, Rt, B), MF, ML, false);
        }
        // These corner pixels lie outside the strips above, so they can be set only now that the
        // clip has ended. The gradient finishes at the bottom, hence its last colour in the blend.
        const TColor outer = Office11Mix(ML, o.DockAt(Rt));
        pixel(Rt - 1, B - 2, outer);
        pixel(Rt - 2, B - 1, outer);
      }
      // The bottom edge with its darker line.
      o.Body(TRect(L + 2, B - 2, Rt - 2 - area, B - 1));
      if (mark) {
        // Where the darker edge line meets the mark, two pixels mix both colours around one in the
        // plain corner colour. The line itself stops before them: with Rt = 200 and FM = 11 it
        // fills columns 4 to 186.
        const TColor inner = Office11Mix(ML, C);
        pixel(Rt - FM - 2, B - 1, inner);
        pixel(Rt - FM - 1, B - 2, inner);
        pixel(Rt - FM - 2, B - 2, C);
        dxBarFillRect(DC, TRect(L + 2, B - 1, Rt - FM - 2, B), edge.Handle());
      } else {
        const TColor outer = Office11Mix(C, o.DockAt(Rt));
        pixel(Rt - 2, B - 1, outer);
        pixel(Rt - 1, B - 2, outer);
        pixel(Rt - 2, B - 2, C);
        dxBarFillRect(DC, TRect(L + 2, B - 1, Rt - 2, B), edge.Handle());
      }
    } else {
      // The same outline with the axes exchanged: the start end is the top, the darker line runs
      // down the right side and the mark sits at the bottom. A bar of (0, 0, 26, 200) continues
      // with T = 2 and L = 1.
      o.Dock(TRect(L, T, Rt, T + 2));
      T += 2;
      o.Dock(TRect(L, T, L + 1, B));
      L += 1;
      // Left column, top row and, further down, the inner right column are body colour. The two
      // vertical runs give up the mark's length at the bottom; the top row has no mark to avoid.
      o.Body(TRect(L, T + 2, L + 1, B - 2 - area));
      o.Body(TRect(L + 2, T, Rt - 2, T + 1));
      pixel(Rt - 2, T + 1, C);
      // Colours the right end of the top edge, where the darker line begins, so the dock is mixed
      // with the corner colour. The left end just below is mixed with the bar's gradient instead.
      const TColor farTop = Office11Mix(o.DockAt(L), C);
      pixel(Rt - 2, T, farTop);
      pixel(Rt - 1, T + 1, farTop);
      const TColor startTop = Office11Mix(o.DockAt(L), o.BarAt(L));
      pixel(L, T + 1, startTop);
      pixel(L + 1, T, startTop);
      if (mark) {
        // The mark starts on the left edge at B - FM - 1; the pixel above it is blended with the
        // bar to soften the join.
        pixel(L, B - FM - 2, Office11Mix(MC, o.BarAt(L + 1)));
        pixel(L, B - FM - 1, MC);
        pixel(L + 1, B - 2, MC);
        const TColor outer = Office11Mix(MC, o.DockAt(L));
        pixel(L, B - 2, outer);
        pixel(L + 1, B - 1, outer);
      } else {
        const TColor outer = Office11Mix(o.DockAt(L), o.BarAt(L + 1));
        pixel(L, B - 2, outer);
        pixel(L + 1, B - 1, outer);
      }
      o.Body(TRect(Rt - 2, T + 2, Rt - 1, B - 2 - area));
      if (!mark) {
        o.Body(TRect(L + 2, B - 1, Rt - 1, B));
      } else {
        {
          // As in the horizontal case, the strips cover the border alone, and this clip must end
          // before the outer corner pixels are set.
          TOffice11ClipScope clip(DC, {TRect(L, B - FM, L + 1, B - 2), TRect(L + 2, B - 2, Rt - 2, B),
                                       TRect(Rt - 2, B - FM, Rt - 1, B - 1), TRect(Rt - 1, B - FM - 1, Rt, B - 2)});
          dxFillBandedGradient(DC, TRect(L, B - FM - 1, Rt, B), MF, ML, true);
        }
        const TColor outer = Office11Mix(ML, o.DockAt(Rt));
        pixel(Rt - 1, B - 2, outer);
        pixel(Rt - 2, B - 1, outer);
      }
      if (!mark) {
        o.Body(TRect(L + 1, B - 2, Rt - 2, B - 1));
        // Without a mark the darker line reaches the lower right corner, so the corner colour, not
        // the mark's, is blended with the dock.
        const TColor outer = Office11Mix(C, o.DockAt(Rt));
        pixel(Rt - 2, B - 1, outer);
        pixel(Rt - 1, B - 2, outer);
        pixel(Rt - 2, B - 2, C);
        dxBarFillRect(DC, TRect(Rt - 1, T + 2, Rt, B - 2), edge.Handle());
      } else {
        // With a mark the line ends above it, and the blended pixels move up by the mark's length.
        const TColor inner = Office11Mix(ML, C);
        pixel(Rt - 2, B - FM - 1, inner);
        pixel(Rt - 1, B - FM - 2, inner);
        pixel(Rt - 2, B - FM - 2, C);
        dxBarFillRect(DC, TRect(Rt - 1, T + 2, Rt, B - FM - 2), edge.Handle());
      }
    }
    // The four corners belong to the dock.
    o.DockPixel(L, T);
    // L and T are the moved values, so for a horizontal bar at (0, 0) the upper start corner is
    // (2, 1), not (0, 0).
    o.DockPixel(Rt - 1, T);
    o.DockPixel(L, B - 1);
    o.DockPixel(Rt - 1, B - 1);
  }
  // A bar that cannot be docked elsewhere has no gripper, though it keeps its outline.
  if (!ABarControl->CanDock()) return;
  // Two pixels come off for the border, then the grip is placed along the bar and loses three more
  // on both sides across it. A horizontal bar 26 high thus has its grip in rows 5 to 20.
  TRect grip = dxBarShrunkRect(ARect, 2, 2);
  if (vertical) {
    grip.Top += BeforeFingersSize();
    grip.Bottom = grip.Top + GripperSize();
    grip = dxBarShrunkRect(grip, 3, 0);
  } else {
    grip.Left += BeforeFingersSize();
    grip.Right = grip.Left + GripperSize();
    grip = dxBarShrunkRect(grip, 0, 3);
  }
  // The dots run across the bar, so the direction flag is the opposite of the bar's own
  // orientation.
  FillGradientRect(ABarControl, DC, grip, !vertical);
}

// Draws a two-pixel groove on fresh background: a dark line and, one pixel further both ways, a
// light one. AHorizontal tells the direction of the line, not that of the bar.
void TdxBarOffice11Painter::BarDrawBeginGroup(TCustomdxBarControl* ABarControl, HDC DC, const TRect& ABeginGroupRect,
                                              HBRUSH AToolbarBrush, bool AHorizontal) const {
  ABarControl->DrawBackgroundRect(DC, ABeginGroupRect, true, clNone, AToolbarBrush);
  const int side = BarBeginGroupSideSize();
  if (AHorizontal) {
    const TRect R = dxBarShrunkRect(ABeginGroupRect, 0, side);
    // For a span of 0 to 100 the dark line covers columns 3 to 95 and the light one 4 to 96. Both
    // have the same length, and the shift makes the groove.
    dxBarFillRect(DC, TRect(R.Left + 3, R.Top, R.Right - 4, R.Top + 1), dxOffice11SeparatorDarkBrush());
    dxBarFillRect(DC, TRect(R.Left + 4, R.Top + 1, R.Right - 3, R.Top + 2), dxOffice11SeparatorLightBrush());
  } else {
    const TRect R = dxBarShrunkRect(ABeginGroupRect, side, 0);
    dxBarFillRect(DC, TRect(R.Left, R.Top + 3, R.Left + 1, R.Bottom - 4), dxOffice11SeparatorDarkBrush());
    dxBarFillRect(DC, TRect(R.Left + 1, R.Top + 4, R.Left + 2, R.Bottom - 3), dxOffice11SeparatorLightBrush());
  }
}

// Fills the background of the mark in its current state; BarDrawMarkElements draws the signs that
// belong on it. The colours are the same ones the docked border uses, which lets both halves of
// the mark meet.
void TdxBarOffice11Painter::PaintBarWindowFrame(TdxBarControl* ABarControl, HDC DC, const TRect& R,
                                                HBRUSH ABrush) const {
  const int s = ABarControl->MarkState();
  const TColor MF = dxOffice11MarkGradientFirst(s), ML = dxOffice11MarkGradientLast(s),
               MC = dxOffice11MarkCornerColors(s);
  const bool vertical = ABarControl->IsDockedLeftOrRight();
  TdxBar* bar = ABarControl->Bar();
  if (!bar || bar->BorderStyle() == bbsNone || bar->IsMainMenu()) {
    // Plain bars have no rounded border to continue, so the gradient covers the rectangle as it
    // is.
    dxFillBandedGradient(DC, R, MF, ML, vertical);
    return;
  }
  const TOffice11Outline o{this, ABarControl, DC, ABrush, vertical};
  if (!vertical) {
    // The first two columns belong to the bar's body, and one blended pixel in them rounds the
    // mark's inner corner.
    ABarControl->DrawBackgroundRect(DC, TRect(R.Left, R.Top, R.Left + 2, R.Bottom), true, clNone, ABrush);
    Office11SetPixel(DC, R.Left + 1, R.Top, Office11Mix(MC, o.BarAt(R.Top + 2)));
    // The gradient is laid out two pixels past R on both long sides, because the mark goes on into
    // the border there. Ending it at R would make the colours jump at the client's edge.
    dxFillBandedGradient(DC, TRect(R.Left + 2, R.Top - 2, R.Right, R.Bottom + 2), MF, ML, false);
  } else {
    ABarControl->DrawBackgroundRect(DC, TRect(R.Left, R.Top, R.Right, R.Top + 2), true, clNone, ABrush);
    Office11SetPixel(DC, R.Left, R.Top + 1, Office11Mix(MC, o.BarAt(R.Left + 2)));
    // The vertical mark exchanges the axes: two rows of body on top, and the extra two pixels at
    // the left and right.
    dxFillBandedGradient(DC, TRect(R.Left - 2, R.Top + 2, R.Right + 2, R.Bottom), MF, ML, true);
  }
}

void TdxBarOffice11Painter::BarDrawMarkElements(TdxBarControl* ABarControl, HDC DC, const TRect& R) const {
  TdxBar* bar = ABarControl->Bar();
  const bool plain = !bar || bar->BorderStyle() == bbsNone || bar->IsMainMenu();
  // Insets for plain bars, whose mark has no border share: d along the bar, f across it. Both are
  // 0 for bars with an outline.
  const int d = plain ? 2 : 0, f = plain ? 1 : 0;
  const bool vertical = ABarControl->IsDockedLeftOrRight();
  // The array has room for three points, so callers must not pass more. Pen and brush share one
  // colour to cover outline and inside, and the old objects are selected back because GDI cannot
  // delete one that is still selected.
  auto polygon = [DC](std::initializer_list<POINT> APoints, int dx, int dy, COLORREF AColor) {
    POINT points[3];
    int n = 0;
    for (POINT p : APoints) points[n++] = {p.x + dx, p.y + dy};
    HGDIOBJ oldPen = SelectObject(DC, GdiCreatePen(PS_SOLID, 1, AColor));
    LOGBRUSH lb{BS_SOLID, AColor, 0};
    HGDIOBJ oldBrush = SelectObject(DC, GdiCreateBrush(lb));
    Polygon(DC, points, n);
    dxBarSelectBackAndDelete(DC, oldBrush);
    dxBarSelectBackAndDelete(DC, oldPen);
  };
  // Draws a shape twice: first its shadow, one pixel right and down, then the shape itself. The
  // other order would let the shadow cover part of the sign.
  auto sign = [&](auto ADraw) {
    ADraw(1, static_cast<COLORREF>(ColorToRGB(dxOffice11MarkArrowShadowColor())));
    ADraw(0, static_cast<COLORREF>(ColorToRGB(dxOffice11MarkArrowColor())));
  };
  // The arrow: a short bar over a filled triangle.
  const int ax = vertical ? R.Right - f - 8 : R.Right - d - 6;
  // With R.Right = 200 and R.Bottom = 24, a horizontal bar with an outline places the sign at
  // (194, 16) and a plain one at (192, 15).
  const int ay = vertical ? R.Bottom - d - 6 : R.Bottom - f - 8;
  sign([&](int o, COLORREF c) {
    if (!vertical) {
      dxFillSolidRect(DC, TRect(ax + o, ay + o, ax + o + 5, ay + o + 1), static_cast<TColor>(c));
      // The triangle narrows from five pixels to a single point within three rows, two rows below
      // the bar.
      polygon({{ax, ay + 3}, {ax + 4, ay + 3}, {ax + 2, ay + 5}}, o, o, c);
    } else {
      dxFillSolidRect(DC, TRect(ax + o, ay + o, ax + o + 1, ay + o + 5), static_cast<TColor>(c));
      polygon({{ax + 3, ay}, {ax + 3, ay + 4}, {ax + 5, ay + 2}}, o, o, c);
    }
  });
  if (!ABarControl->Truncated()) return;
  // The second sign sits at the opposite side of the mark from the arrow: near the top for
  // horizontal bars, near the left for vertical ones.
  const int cx = vertical ? R.Left - d + 3 : R.Right - d - 7;
  const int cy = vertical ? R.Bottom - f - 7 : R.Top - f + 3;
  sign([&](int o, COLORREF c) {
    // Two small arrowheads four pixels apart, side by side on a horizontal bar and one below the
    // other on a vertical one.
    for (int i = 0; i < 2; ++i) {
      const int x = cx + (vertical ? 0 : 4 * i), y = cy + (vertical ? 4 * i : 0);
      if (!vertical)
        polygon({{x, y}, {x + 1, y + 1}, {x, y + 2}}, o, o, c);
      else
        polygon({{x, y}, {x + 1, y + 1}, {x + 2, y}}, o, o, c);
    }
  });
}

void TdxBarOffice11Painter::BarDrawCaptionElement(TdxBarControl* ABarControl, HDC DC, const TRect& R,
                                                  int AState) const {
  // At rest the element is just caption background without a frame. States other than msSelected
  // get the frame with the gradient's last colour.
  if (AState == msNone) {
    dxFillSolidRect(DC, R, FloatingCaptionBackColor(ABarControl));
    return;
  }
  OutlineSelection(DC, R);
  dxFillSolidRect(DC, dxBarShrunkRect(R, 1, 1),
                  AState == msSelected ? dxOffice11HotGradientFirst() : dxOffice11HotGradientLast());
}

void TdxBarOffice11Painter::BarDrawFloatingBarBorder(TdxBarControl* ABarControl, HDC DC, TRect& R,
                                                     const TRect& AClientRect, HBRUSH ABrush) const {
  // The border's width is read from the left side and taken to be the same all round. ring counts
  // the frames already drawn, and R is handed back reduced by them.
  const int depth = AClientRect.Left - R.Left;
  int ring = 0;
  if (ABarControl && ABarControl->IsInternalPopup()) {
    // An internal popup has a single coloured frame; the loop at the end fills the remaining
    // width.
    dxBarFrameRect(DC, R, dxOffice11BorderBrush());
    R = dxBarShrunkRect(R, 1, 1);
    ring = 1;
  } else {
    const TRect outer = R;
    // Two rings in the outer colour and one in the inner. With a depth of 5, rings 3 and 4 are
    // then left for ABrush; the test for an empty rectangle stops very small windows early.
    for (; ring < 3 && !R.IsEmpty(); ++ring) {
      dxFrameSolidRect(DC, R, ring < 2 ? dxOffice11FloatingBorderColor() : dxOffice11FloatingInnerBorderColor());
      R = dxBarShrunkRect(R, 1, 1);
    }
    for (const TPoint p : {TPoint(outer.Left, outer.Top), TPoint(outer.Right - 1, outer.Top),
                           TPoint(outer.Left, outer.Bottom - 1), TPoint(outer.Right - 1, outer.Bottom - 1)})
      Office11SetPixel(DC, p.X, p.Y, dxOffice11FloatingBorderColor());
  }
  for (; ring < depth && !R.IsEmpty(); ++ring) {
    dxBarFrameRect(DC, R, ABrush);
    R = dxBarShrunkRect(R, 1, 1);
  }
}

void TdxBarOffice11Painter::BarDrawFloatingBarCaption(TdxBarControl* ABarControl, HDC DC, const TRect& ACaptionRect,
                                                      const TRect& AClientRect, HBRUSH) const {
  // The caption brush passed in is ignored in favour of the palette's fill. The temporary brush
  // lasts until the flat painter has returned.
  TOffice11TempBrush fill(dxOffice11FloatingCaptionFillColor());
  TdxBarFlatPainter::BarDrawFloatingBarCaption(ABarControl, DC, ACaptionRect, AClientRect, fill.Handle());
}

// ---------------------------------------------------------------------------
// Items
// ---------------------------------------------------------------------------

bool TdxBarOffice11Painter::FillItemStateGradient(TdxBarItemControl* AControl, HDC DC, const TRect& R,
                                                  bool ASelected, bool ADowned, bool ADrawDowned, bool ADroppedDown,
                                                  bool AVertical, bool AInMenu) const {
  // The result tells whether anything was painted; on false the caller must fill the background
  // itself. The order of the cases decides which state wins.
  const bool opaque = ADrawDowned || ADowned || ASelected;
  // Comes before the menu test, so the owner of an open menu gets its joined face inside a menu as
  // well.
  if (ADroppedDown && !ADrawDowned && Office11IsDropDownOwner(AControl)) {
    dxFillGradientRect(DC, R, dxOffice11OwnerLinkGradientFirst(), dxOffice11OwnerLinkGradientLast(), AVertical);
    return true;
  }
  if (AInMenu || !opaque) return false;
  TCustomdxBarControl* bar = AControl ? AControl->Parent() : nullptr;
  const bool pressed = ADowned || ADrawDowned;
  // Internal popups use solid colours, so their items do not follow the gradient of ordinary bars.
  if (bar && bar->IsInternalPopup()) {
    dxFillSolidRect(DC, R, pressed ? dxOffice11PopupPressedColor() : dxOffice11HotGradientFirst());
  } else if (!pressed) {
    dxFillGradientRect(DC, R, dxOffice11HotGradientFirst(), dxOffice11HotGradientLast(), AVertical);
  } else if (ASelected) {
    // Pressed and selected together reverses the gradient, which sets a checked item under
    // selection apart from one that is merely checked.
    dxFillGradientRect(DC, R, dxOffice11PressedGradientLast(), dxOffice11PressedGradientFirst(), AVertical);
  } else if (dxOffice11PressedGradientFirst() == dxOffice11PressedGradientLast()) {
    // When both ends of the pressed gradient are equal the palette's checked colour is used
    // instead.
    dxFillSolidRect(DC, R, dxOffice11CheckedColor());
  } else {
    dxFillGradientRect(DC, R, dxOffice11PressedGradientFirst(), dxOffice11PressedGradientLast(), AVertical);
  }
  return true;
}

namespace {

// Tells a button that stays down from one being pressed at the moment. Controls that are not
// buttons, and button controls without an item, answer false.
bool IsHeldDownButton(TdxBarItemControl* AControl) {
  auto* control = dynamic_cast<TdxBarButtonControl*>(AControl);
  TdxBarButton* button = control ? control->ButtonItem() : nullptr;
  return button && button->Down();
}

}  // namespace

void TdxBarOffice11Painter::FrameGlyphArea(TdxBarItemControl* AControl, HDC DC, HBRUSH ABrush, bool ARoom,
                                           const TRect& R, TdxBarPaintType APaintType, bool AGlyphEmpty,
                                           bool ASelected, bool ADowned, bool ADrawDowned, bool ADroppedDown,
                                           bool) const {
  const bool inMenu = APaintType == ptMenu;
  // A selected menu item without a glyph, or a control with its own background brush, is filled
  // with ABrush and gets no frame here.
  if ((inMenu && ASelected && AGlyphEmpty && !ADowned) || (AControl && AControl->OwnBackgroundBrush())) {
    dxBarFillRect(DC, R, ABrush);
    return;
  }
  const bool opaque = ADrawDowned || ADowned || ASelected;
  TCustomdxBarControl* bar = AControl ? AControl->Parent() : nullptr;
  const bool vertical = bar && bar->IsRealVertical();
  // A state gradient has priority; the plain background is drawn just when FillItemStateGradient
  // reports that it painted nothing.
  if (!FillItemStateGradient(AControl, DC, R, ASelected, ADowned, ADrawDowned, ADroppedDown, vertical, inMenu))
    DrawBackground(AControl, DC, R, ABrush, opaque);
  // One frame at most is drawn. An open drop-down goes first because its frame has to join the
  // menu's border, whatever the other states are.
  if (ADroppedDown) {
    BarDrawBarControlOwnerBorder(bar, DC, R, AControl, AControl ? AControl->OpenSubMenuControl() : nullptr);
  } else if ((ASelected && !inMenu) || (ADowned && IsHeldDownButton(AControl))) {
    OutlineSelection(DC, R);
  } else if (ADowned) {
    // Pressed otherwise: the palette's plain frame, which a black face does not turn.
    if (dxOffice11Palette.SelectedFrameBrush)
      dxBarFrameRect(DC, R, dxOffice11Palette.SelectedFrameBrush);
    else
      dxFrameSolidRect(DC, R, dxOffice11Palette.SelectedFrame);
  } else if (ARoom) {
    // ARoom means space for a frame was set aside; with no state to show it is filled with
    // background.
    DrawBackgroundFrameRect(AControl, DC, R, ABrush, opaque);
  }
}

// The same brush as the frame in SubMenuControlDrawBorder, so the owner and its open menu appear
// to share one outline.
void TdxBarOffice11Painter::BarDrawBarControlOwnerFrame(TCustomdxBarControl*, HDC DC, const TRect& R) const {
  dxBarFrameRect(DC, R, dxOffice11BorderBrush());
}

void TdxBarOffice11Painter::BarDrawBarControlOwnerLink(TCustomdxBarControl* AOwnerBar, HDC DC, const TRect& R,
                                                       const TRect& ALinkR, TdxBarItemControl* AItemControl) const {
  if (!Office11IsDropDownOwner(AItemControl)) {
    TdxBarFlatPainter::BarDrawBarControlOwnerLink(AOwnerBar, DC, R, ALinkR, AItemControl);
    return;
  }
  // The link takes the owner's gradient colour at the side it touches.
  TPoint middle;
  cxCenterSizeInRect(R, TSize(), middle);  // a midpoint always lies within the range
  TColor color;
  // A link wider than high lies above or below its owner. With an owner in rows 0 to 20 and the
  // link from row 20, the middle 10 is above it, so the link takes the last colour, where the
  // owner's gradient ends.
  if (ALinkR.Width() > ALinkR.Height())
    color = middle.Y < ALinkR.Top ? dxOffice11OwnerLinkGradientLast() : dxOffice11OwnerLinkGradientFirst();
  else
    color = middle.X < ALinkR.Left ? dxOffice11OwnerLinkGradientLast() : dxOffice11OwnerLinkGradientFirst();
  dxFillSolidRect(DC, ALinkR, color);
}

void TdxBarOffice11Painter::BarDrawOwnerLink(TCustomdxBarControl*, HDC DC, const TRect& ALinkR) const {
  dxBarFillRect(DC, ALinkR, dxOffice11MenuBrush());
}

void TdxBarOffice11Painter::FrameControlBorder(TdxBarItemControl* AControl, HDC DC, const TRect& R, HBRUSH ABrush,
                                               TdxBarPaintType APaintType, bool ASelected, bool ADowned) const {
  // Outside menus an idle control gets background in place of a frame. In a menu it gets the dark
  // separator frame instead, and selected or pressed ones the selection outline.
  const bool menu = APaintType == ptMenu;
  if (!ASelected && !menu && !ADowned)
    DrawBackgroundFrameRect(AControl, DC, R, ABrush, false);
  else if (menu && !ASelected)
    dxBarFrameRect(DC, R, dxOffice11SeparatorDarkBrush());
  else
    OutlineSelection(DC, R);
}

void TdxBarOffice11Painter::FrameAndFillRect(const TdxBarItemPaintValues& AValues, HDC DC, TRect& R, bool AEnabled,
                                             bool ASelected, bool APressed) const {
  // The frame is drawn first and the matching inner brush remembered; R comes back one pixel
  // smaller on all sides, as the area just filled. ASelected is tested ahead of AEnabled.
  HBRUSH brush;
  if (ASelected) {
    OutlineSelection(DC, R);
    brush = APressed ? dxOffice11PressedHotBrush() : dxOffice11HotBrush();
  } else if (AEnabled) {
    // The bar may have no brush of its own, in which case the general toolbar brush stands in.
    dxBarFrameRect(DC, R, AValues.BarBkBrush ? AValues.BarBkBrush : BarToolbarBrush());
    brush = dxOffice11OwnerBrush();
  } else {
    dxFrameSolidRect(DC, R, dxOffice11DisabledTextColor());
    brush = dxBarSysBrush(COLOR_BTNFACE);
  }
  R = dxBarShrunkRect(R, 1, 1);
  dxBarFillRect(DC, R, brush);
}

void TdxBarOffice11Painter::DisabledTextColorPair(TdxBarItemControl*, bool, bool, TColor& AMain,
                                                  TColor& AOffset) const {
  // Both colours are equal, so disabled text gets no contrasting second colour.
  AMain = dxOffice11DisabledTextColor();
  AOffset = dxOffice11DisabledTextColor();
}

HBRUSH TdxBarOffice11Painter::ButtonControlArrowBrush(TdxBarButtonLikeControlDrawParams* AParams) const {
  TdxBarItemControl* control = AParams->BarItemControl();
  // The disabled state decides first, so a disabled arrow keeps the button face even while
  // selected or dropped down.
  if (!AParams->Enabled) return dxBarSysBrush(COLOR_BTNFACE);
  if (!AParams->DrawSelected) return ParentBkBrush(control);
  return AParams->DroppedDown ? ParentDownedSelectedBrush(control) : ParentSelectedBrush(control);
}

bool TdxBarOffice11Painter::EditControlCaptionBackgroundIsOpaque(TdxBarEditLikeControlDrawParams* AParams) const {
  return AParams->PaintType == ptMenu && AParams->DrawSelected;
}

bool TdxBarOffice11Painter::EditControlCaptionRightIndentIsOpaque(TdxBarEditLikeControlDrawParams* AParams) const {
  // Has to agree with EditControlCaptionBackgroundIsOpaque, since caption and indent lie side by
  // side in one selected row.
  return AParams->PaintType == ptMenu && AParams->DrawSelected;
}

void TdxBarOffice11Painter::EditControlDrawBorder(TdxBarEditLikeControlDrawParams* AParams, TRect& ARect) const {
  HDC DC = AParams->Canvas->Handle();
  TdxBarItemControl* control = AParams->BarItemControl();
  const bool menu = AParams->PaintType == ptMenu;
  // Selection outranks the disabled state. A transparent control that is disabled gets background
  // rather than the disabled frame, and ARect always loses the one pixel used.
  if (AParams->DrawSelected)
    OutlineSelection(DC, ARect);
  else if (!AParams->Enabled && !AParams->IsTransparent)
    dxFrameSolidRect(DC, ARect, dxOffice11DisabledTextColor());
  else if (!menu || AParams->IsTransparent)
    DrawBackgroundFrameRect(control, DC, ARect, ParentBkBrush(control), false);
  else
    dxBarFrameRect(DC, ARect, dxOffice11OwnerBrush());
  ARect = dxBarShrunkRect(ARect, 1, 1);
}

HBRUSH TdxBarOffice11Painter::ComboControlButtonBrush(TdxBarEditLikeControlDrawParams* AParams) const {
  TdxBarItemControl* control = AParams->BarItemControl();
  // DrawSelected is asked before DroppedDown and Enabled, so a selected combo keeps the selected
  // brush while its list is open.
  if (AParams->DrawSelected) return ParentSelectedBrush(control);
  if (AParams->DroppedDown) return ParentDownedSelectedBrush(control);
  if (!AParams->Enabled) return dxBarSysBrush(COLOR_BTNFACE);
  return ParentBkBrush(control);
}

TColor TdxBarOffice11Painter::ComboControlArrowColor(TdxBarEditLikeControlDrawParams* AParams) const {
  if (!AParams->Enabled) return dxOffice11DisabledTextColor();
  if (!AParams->DrawSelected) return dxOffice11TextColor();
  // A white button face overrides the remaining choices, open list included. The highlight text
  // colour applies just to an open list without a themed scheme.
  if (dxIsButtonFaceWhite()) return clWhite;
  if (AParams->DroppedDown && !dxIsOffice11SchemeThemed()) return clHighlightText;
  return dxOffice11TextColor();
}

void TdxBarOffice11Painter::ComboControlDrawSimpleButton(TdxBarEditLikeControlDrawParams* AParams, TRect& ARect,
                                                         HBRUSH ABrush) const {
  HDC DC = AParams->Canvas->Handle();
  TdxBarItemControl* control = AParams->BarItemControl();
  if (AParams->DrawSelected) {
    // The outline goes one pixel outside the button, over the edit's border. A button of (10, 10,
    // 20, 20) is outlined at (9, 9, 21, 21), filled at its own size and returned as (11, 11, 19,
    // 19) for the arrow.
    ARect = dxBarShrunkRect(ARect, -1, -1);
    OutlineSelection(DC, ARect);
    ARect = dxBarShrunkRect(ARect, 1, 1);
    // With selected true and the menu and dropped-down flags false the gradient is painted in any
    // case, so its result need not be checked.
    FillItemStateGradient(control, DC, ARect, true, AParams->DroppedDown, false, false, false, false);
    ARect = dxBarShrunkRect(ARect, 1, 1);
    return;
  }
  // The pixel column between edit and button. It takes the edit's background when enabled and the
  // button's brush otherwise, so no line is left between them.
  const TRect column(ARect.Left - 1, ARect.Top, ARect.Left, ARect.Bottom);
  if (AParams->Enabled) {
    const TColor color = EditGetBkColor(AParams);
    dxFrameSolidRect(DC, ARect, color);
    dxFillSolidRect(DC, column, color);
  } else {
    dxBarFrameRect(DC, ARect, ABrush);
    dxBarFillRect(DC, column, ABrush);
  }
  ARect = dxBarShrunkRect(ARect, 1, 1);
  if (AParams->Enabled && AParams->PaintType == ptMenu)
    dxBarFillRect(DC, ARect, dxOffice11OwnerBrush());
  else
    DrawBackground(control, DC, ARect, ABrush, !AParams->Enabled);
  // Shifts the rectangle without resizing it, which moves the arrow one pixel down and right while
  // the list is open.
  if (AParams->DroppedDown) ARect = TRect(ARect.Left + 1, ARect.Top + 1, ARect.Right + 1, ARect.Bottom + 1);
}

// ---------------------------------------------------------------------------
// Menus
// ---------------------------------------------------------------------------

void TdxBarOffice11Painter::SubMenuControlDrawBackground(const TdxBarSubMenuFrame& AMenu, TcxCanvas* ACanvas,
                                                         const TRect& R, HBRUSH ABrush, TColor AColor) const {
  if (Office11MenuHasPicture(AMenu)) {
    TdxBarFlatPainter::SubMenuControlDrawBackground(AMenu, ACanvas, R, ABrush, AColor);
    return;
  }
  HDC DC = ACanvas->Handle();
  // The band below starts at column 0 whatever R is, so a partial repaint gets the same gradient;
  // the clip keeps it inside R.
  TOffice11ClipScope clip(DC, {R});
  const int w = SubMenuControlGetControlContentIndent(AMenu);
  // The cast also copes with a frame without a control, which then counts as recent.
  auto* subMenu = dynamic_cast<TdxBarSubMenuControl*>(AMenu.Control);
  const bool nonRecent = subMenu && subMenu->NonRecent();
  dxFillBandedGradient(DC, TRect(0, R.Top, w, R.Bottom),
                       nonRecent ? dxOffice11NonRecentBandGradientFirst() : dxOffice11MenuBandGradientFirst(),
                       nonRecent ? dxOffice11NonRecentBandGradientLast() : dxOffice11MenuBandGradientLast(), true);
  int textLeft = w;
  // The quick-customization menu's check column continues the band.
  if (AMenu.Control && AMenu.Control->IsQuickCustomizationControl()) {
    // The check column is as wide as an item is high: a band of 25 and items of 22 put the text
    // area at column 47.
    textLeft = w + QuickCustomizationItemHeight(AMenu);
    dxFillSolidRect(DC, TRect(w, R.Top, textLeft, R.Bottom),
                    nonRecent ? dxOffice11NonRecentBandGradientLast() : dxOffice11MenuBandGradientLast());
  }
  dxBarFillRect(DC, TRect(textLeft, R.Top, R.Right, R.Bottom), ABrush);
}

void TdxBarOffice11Painter::DrawItemBackgroundInSubMenu(TdxBarItemControlDrawParams* AParams,
                                                        const TRect& ARect) const {
  TdxBarItemControl* control = AParams->BarItemControl();
  // An item without a parent bar has no menu to be drawn in.
  if (!control->Parent()) return;
  HDC DC = AParams->Canvas->Handle();
  const bool selected = AParams->DrawSelected;
  // Selected and non-recent items have a background that differs from the menu's own, so it must
  // be painted rather than left showing through.
  const bool opaque = selected || IsNonRecent(control);
  const HBRUSH fill = selected ? ParentSelectedBrush(control) : ParentBkBrush(control);
  const TRect icon = SubMenuItemIconRect(control, ARect);
  TRect R = ARect;
  if (selected)
    OutlineSelection(DC, R);
  else
    DrawBackgroundFrameRect(control, DC, R, fill, opaque);
  R = dxBarShrunkRect(R, 1, 1);
  // The row is filled in strips around the icon cell: two columns right of it, then above, below
  // and the remaining text part. Nothing here fills the cell's inside, so drawing order with the
  // glyph does not matter.
  DrawBackground(control, DC, TRect(icon.Right, icon.Top, icon.Right + 2, icon.Bottom), fill, opaque);
  if (R.Top < icon.Top) DrawBackground(control, DC, TRect(icon.Left, R.Top, icon.Right + 2, icon.Top), fill, opaque);
  if (icon.Bottom < R.Bottom)
    DrawBackground(control, DC, TRect(icon.Left, icon.Bottom, icon.Right + 2, R.Bottom), fill, opaque);
  DrawBackground(control, DC, TRect(icon.Right + 2, R.Top, R.Right, R.Bottom), fill, opaque);
}

void TdxBarOffice11Painter::SubMenuControlDrawMarkContent(const TdxBarSubMenuFrame& AMenu, HDC DC, const TRect& R,
                                                          bool ASelected) const {
  TBitmap* expand = dxOffice11SubMenuExpandBitmap();
  if (!expand || expand->Empty()) {
    TdxBarFlatPainter::SubMenuControlDrawMarkContent(AMenu, DC, R, ASelected);
    return;
  }
  // The recoloured picture's corner pixel is its transparent colour.
  const int side = R.Height() - 2;
  // A mark less than three pixels high has no room for the picture. Otherwise a mark of 100 by 18
  // gets a 16 by 16 picture, centred at (42, 1) within it.
  if (side <= 0) return;
  const int x = R.Left + (R.Width() - side) / 2, y = R.Top + (R.Height() - side) / 2;
  HDC source = expand->Canvas()->Handle();
  TransparentBlt(DC, x, y, side, side, source, 0, 0, expand->Width(), expand->Height(), GetPixel(source, 0, 0));
}

// SubMenuControlDrawClientBorder asks this to choose one uniform frame over a left edge in the
// band's colour.
bool TdxBarOffice11Painter::SubMenuControlIsSingleMenuBorder(const TdxBarSubMenuFrame& AMenu) const {
  return Office11MenuHasPicture(AMenu) || AMenu.BandWidth > 0;
}

void TdxBarOffice11Painter::SubMenuControlDrawBorder(const TdxBarSubMenuFrame& AMenu, HDC DC, const TRect& R) const {
  dxBarFrameRect(DC, R, dxOffice11BorderBrush());
  // Drawn after the frame on purpose: it wipes out the border where the menu touches its owner, so
  // the two look connected.
  dxBarFillRect(DC, AMenu.OwnerLinkRect, dxOffice11MenuBrush());
  if (!AMenu.Detachable) return;
  const TRect inner = dxBarShrunkRect(R, 1, 1);
  // The caption's height plus five rows is reserved at the top: a caption of 7 gives an area of
  // 12. The lines below fill its edges, and the caption is drawn last inside it.
  const TRect area(inner.Left, inner.Top, inner.Right, inner.Top + AMenu.DetachCaptionHeight + 5);
  dxBarFrameRect(DC, area, dxOffice11MenuBrush());
  dxBarFillRect(DC, TRect(area.Left, area.Top, area.Right, area.Top + 2), dxOffice11MenuBrush());
  dxBarFillRect(DC, TRect(area.Left, area.Bottom - 1, area.Right, area.Bottom), dxOffice11MenuBrush());
  SubMenuControlDrawDetachCaption(AMenu, DC, AMenu.DetachCaptionRect);
}

void TdxBarOffice11Painter::SubMenuControlDrawClientBorder(const TdxBarSubMenuFrame& AMenu, HDC DC, const TRect& R,
                                                           HBRUSH) const {
  if (SubMenuControlIsSingleMenuBorder(AMenu)) {
    dxBarFrameRect(DC, R, dxOffice11MenuBrush());
    return;
  }
  dxBarFillRect(DC, TRect(R.Left, R.Top, R.Right, R.Top + 1), dxOffice11MenuBrush());
  dxBarFillRect(DC, TRect(R.Right - 1, R.Top + 1, R.Right, R.Bottom - 1), dxOffice11MenuBrush());
  dxBarFillRect(DC, TRect(R.Left, R.Bottom - 1, R.Right, R.Bottom), dxOffice11MenuBrush());
  // The left edge takes the band's first colour, so the icon band appears to reach the outer
  // border.
  dxFillSolidRect(DC, TRect(R.Left, R.Top + 1, R.Left + 1, R.Bottom - 1), dxOffice11MenuBandGradientFirst());
}

void TdxBarOffice11Painter::SubMenuControlDrawDetachCaption(const TdxBarSubMenuFrame& AMenu, HDC DC,
                                                            const TRect& R) const {
  TRect r = R;
  const bool selected = AMenu.DetachCaptionSelected;
  if (selected) {
    OutlineSelection(DC, r);
    r = dxBarShrunkRect(r, 1, 1);
  }
  dxBarFillRect(DC, r, selected ? dxOffice11HotBrush() : dxOffice11DetachCaptionBrush());
  // The two insets cancel the pixel lost to the outline, so the dots do not jump when the caption
  // is selected. For a width of 100 both cases give columns 25 to 75 and two rows off at top and
  // bottom.
  r = selected ? dxBarShrunkRect(r, r.Width() / 4, 1) : dxBarShrunkRect(r, (r.Width() + 2) / 4, 2);
  FillGradientRect(AMenu.Control, DC, r, false);
}

void TdxBarOffice11Painter::DropDownListBoxDrawBorder(HDC DC, TColor, const TRect& R) const {
  // The colour argument is ignored; an outer border line and an inner line in the menu brush make
  // a two-pixel border.
  dxBarFrameRect(DC, R, dxOffice11BorderBrush());
  dxBarFrameRect(DC, dxBarShrunkRect(R, 1, 1), dxOffice11MenuBrush());
}

void TdxBarOffice11Painter::DrawQuickCustItemFrameSelected(TdxBarItemControl* ABarItemControl, HDC DC,
                                                           const TRect& WholeR, const TRect& R, bool ASelected) const {
  if (!ASelected) return;
  OutlineSelection(DC, WholeR);
  // Fills the two columns right of R, so the selection runs on without a gap to the neighbouring
  // part of the item.
  dxBarFillRect(DC, TRect(R.Right, R.Top, R.Right + 2, R.Bottom), ParentSelectedBrush(ABarItemControl));
}

// ---------------------------------------------------------------------------
// Edit, progress and separator items, arrows and date navigator buttons
// ---------------------------------------------------------------------------

int TdxBarOffice11Painter::EditControlCaptionAbsoluteLeftIndent(TdxBarEditLikeControlDrawParams* AParams) const {
  // Outside a menu, or without parameters, the ordinary caption offset applies, and the control
  // may then be null.
  TdxBarItemControl* control = AParams ? AParams->BarItemControl() : nullptr;
  // In a menu the caption lines up with the captions of the other items, past the band.
  if (AParams && AParams->PaintType == ptMenu)
    return SubMenuControlGetItemTextIndent(SubMenuFrameOf(AParams->PaintValues));
  return GetControlCaptionOffset(control);
}

TRect TdxBarOffice11Painter::EditControlSubMenuGlyphIndents(TdxBarEditLikeControlDrawParams* AParams) const {
  if (!AParams) return TRect();
  // The returned TRect holds indents, not a position: an icon area of 24 and an image 16 wide give
  // a left indent of 8.
  const TdxBarItemPaintValues& values = AParams->PaintValues;
  // The glyph ends where the band ends.
  return TRect(SubMenuFrameOf(values).IconAreaSize - values.ImageSize.cx, 0, 0, 0);
}

int TdxBarOffice11Painter::ProgressControlIndent(TdxBarProgressControlDrawParams* AParams) const {
  // Outside menus, or when an icon is shown, no indent is added; a menu item without an icon has
  // to skip the band itself.
  if (!AParams || AParams->PaintType != ptMenu || AParams->ViewStructure.Contains(cpIcon)) return 0;
  return SubMenuControlGetControlContentIndent(SubMenuFrameOf(AParams->PaintValues));
}

void TdxBarOffice11Painter::EditButtonDrawBackground(TdxBarEditLikeControlDrawParams* AParams, int,
                                                     const TRect& ARect, HBRUSH ABrush) const {
  HDC DC = AParams->Canvas->Handle();
  // In a menu the button takes the owner brush, matching the enabled combo button there; on a bar
  // the item's own background shows.
  if (AParams->PaintType == ptMenu)
    dxBarFillRect(DC, ARect, dxOffice11OwnerBrush());
  else
    DrawBackground(AParams->PaintValues, DC, ARect, ABrush, AParams->PaintValues.NonRecent);
}

// The palette picks the arrow's colour from its state; AColor and AFlat do not apply.
void TdxBarOffice11Painter::RenderDropArrow(HDC DC, const TRect& R, TcxArrowDirection ADirection, TColor, bool,
                                            bool ASelected, bool AEnabled) const {
  // Just the right-pointing direction is told apart; the other values are drawn the same way as
  // one another.
  dxDrawArrowInRect(DC, R, ADirection == adRight, AEnabled, ASelected);
}

void TdxBarOffice11Painter::RenderLargeDropArrow(HDC DC, const TRect& R, TcxArrowDirection ADirection, int ASize,
                                                 TColor, bool, bool ASelected, bool AEnabled) const {
  dxDrawArrowGlyph(DC, R, ADirection == adRight, ASize, ASelected, AEnabled);
}

void TdxBarOffice11Painter::DateNavigatorDrawButton(TdxBarItem* ABarItem, HDC DC, const TRect& ARect,
                                                    const String& ACaption, bool APressed) const {
  // A missing item means no manager, and the flat button is drawn.
  TdxBarManager* manager = ABarItem ? ABarItem->BarManager() : nullptr;
  // Without a visual style the themed button would be an empty face: keep the flat one then.
  if (manager && manager->NativeDateNavigatorButtons && dxAcquireThemeHandle(totToolBar))
    TdxBarXPPainter::Instance()->DateNavigatorDrawButton(ABarItem, DC, ARect, ACaption, APressed);
  else
    TdxBarFlatPainter::DateNavigatorDrawButton(ABarItem, DC, ARect, ACaption, APressed);
}

void TdxBarOffice11Painter::DrawSeparatorGlyphAndCaption(TdxBarSeparatorControlDrawParams* AParams,
                                                         const TRect& ARect) const {
  // A group header takes the band's last colour across the whole menu.
  TOffice11TempBrush band(dxOffice11MenuBandGradientLast());
  // The brush is swapped in the caller's parameters for the base call alone. It has to be put back
  // before return, because band deletes its handle there and AParams would be left holding a dead
  // one.
  HBRUSH saved = AParams->BackgroundBrush;
  AParams->BackgroundBrush = band.Handle();
  TdxBarFlatPainter::DrawSeparatorGlyphAndCaption(AParams, ARect);
  AParams->BackgroundBrush = saved;
}
