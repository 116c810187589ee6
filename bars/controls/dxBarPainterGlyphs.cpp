// The base painter's glyphs, item texts and button faces: where a glyph goes,
// the order of its background, image and frame, the two-pass embossed text of
// disabled items, the caption beside the glyph and the drop-down arrows.
#include "bars/controls/dxBarPainter.h"

#include "bars/controls/dxBarControls.h"
#include "bars/controls/dxBarFlatPainter.h"
#include "bars/controls/dxBarPaintRoutines.h"
#include "bars/model/dxBarDrawing.h"
#include "foundation/cxDrawTextUtils.h"
#include "foundation/cxGeometry.h"
#include "foundation/cxGraphicsCanvas.h"
#include "foundation/cxGraphicsRoutines.h"
#include "foundation/dxOffice11.h"
#include "platform/core/SysUtils.h"
#include "platform/gui/GdiAccounting.h"
#include "platform/gui/ImgList.h"

#include <algorithm>
#include <cstdlib>


// ---- brushes of the item's bar

TdxBarManager* TdxBarPainter::BarManagerOf(TCustomdxBarControl* ABarControl) {
  return ABarControl ? ABarControl->BarManager() : nullptr;
}

// A null control gives a null manager, which the brush lookups below hand on unchanged to the bar
// brush methods.
TdxBarManager* TdxBarPainter::BarManagerOf(TdxBarItemControl* AControl) {
  return AControl ? AControl->BarManager() : nullptr;
}

// The control's own brush wins. The toolbar brush of its manager stands in when the control is
// null or reports no brush, so callers can use the result without asking the control first.
HBRUSH TdxBarPainter::ItemBackgroundBrush(TdxBarItemControl* AControl) const {
  HBRUSH brush = AControl ? AControl->BackgroundBrush() : nullptr;
  return brush ? brush : BarToolbarBrush(BarManagerOf(AControl));
}

HBRUSH TdxBarPainter::ParentSelectedBrush(TdxBarItemControl* AControl) const {
  return BarToolbarSelBrush(BarManagerOf(AControl));
}
HBRUSH TdxBarPainter::ParentDownedBrush(TdxBarItemControl* AControl) const {
  return BarToolbarDownedBrush(BarManagerOf(AControl));
}
HBRUSH TdxBarPainter::ParentDownedSelectedBrush(TdxBarItemControl* AControl) const {
  return BarToolbarDownedSelBrush(BarManagerOf(AControl));
}

HBRUSH TdxBarPainter::BarControlOwnerBrush(TdxBarManager* AManager) const { return dxBarFlatBrushes(AManager).Toolbar; }

// The bar model's checked pattern; the face colour stands in outside the
// module's lifetime, when the pattern does not exist.
HBRUSH TdxBarPainter::BarToolbarDownedBrush(TdxBarManager* AManager) const {
  return dxBarCheckerBrush ? dxBarCheckerBrush : BarToolbarBrush(AManager);
}

// True only for an item of a submenu whose link is not marked as recently used. An item without a
// control, parent or link counts as recent, so the opaque backgrounds below are not chosen on its
// account.
bool TdxBarPainter::IsNonRecent(TdxBarItemControl* AControl) {
  if (!AControl || !AControl->Parent() || AControl->Parent()->Kind() != bkSubMenu) return false;
  TdxBarItemLink* link = AControl->ItemLink();
  return link && !link->MostRecentlyUsed();
}


// The frame is painted as four one-pixel strips through DrawBackground, so it can show the same
// brush and background as a filled area. The top and bottom strips own the corners: for R = (0, 0,
// 10, 6) they are (0, 0, 10, 1) and (0, 5, 10, 6), and the sides (0, 1, 1, 5) and (9, 1, 10, 5)
// run between them.
void TdxBarPainter::DrawBackgroundFrameRect(TdxBarItemControl* AControl, HDC DC, const TRect& R, HBRUSH ABrush,
                                            bool AOpaque) const {
  if (R.IsEmpty()) return;
  const TRect sides[4] = {TRect(R.Left, R.Top, R.Right, R.Top + 1), TRect(R.Left, R.Bottom - 1, R.Right, R.Bottom),
                          TRect(R.Left, R.Top + 1, R.Left + 1, R.Bottom - 1),
                          TRect(R.Right - 1, R.Top + 1, R.Right, R.Bottom - 1)};
  // A rectangle up to two pixels high leaves nothing between top and bottom, so its side strips
  // come out empty and are skipped.
  for (const TRect& side : sides)
    if (!side.IsEmpty()) DrawBackground(AControl, DC, side, ABrush, AOpaque);
}

// The same four strips for callers that hold paint values instead of a control; a change to the
// strip geometry has to be made in both overloads.
void TdxBarPainter::DrawBackgroundFrameRect(const TdxBarItemPaintValues& AValues, HDC DC, const TRect& R,
                                            HBRUSH ABrush, bool AOpaque) const {
  if (R.IsEmpty()) return;
  const TRect sides[4] = {TRect(R.Left, R.Top, R.Right, R.Top + 1), TRect(R.Left, R.Bottom - 1, R.Right, R.Bottom),
                          TRect(R.Left, R.Top + 1, R.Left + 1, R.Bottom - 1),
                          TRect(R.Right - 1, R.Top + 1, R.Right, R.Bottom - 1)};
  for (const TRect& side : sides)
    if (!side.IsEmpty()) DrawBackground(AValues, DC, side, ABrush, AOpaque);
}

// ---- glyph placement

bool TdxBarPainter::FadesDisabledImages(TCustomdxBarControl* ABarControl) const {
  // The bar, its manager and the image options may each be missing, and then disabled images are
  // not faded.
  TdxBarManager* manager = ABarControl ? ABarControl->BarManager() : nullptr;
  return manager && manager->ImageOptions() && manager->ImageOptions()->MakeDisabledImagesFaded();
}

// In a menu only the stretch option changes the size, by the bar's ratio. On a bar only large
// icons do: the large image list's size comes first, then the size of an item's own large glyph as
// it is, and last the small image doubled, 16 by 16 becoming 32 by 32.
TSize TdxBarPainter::ScaledGlyphSize(const TGlyphSizing& ASizing, const TSize& AImageSize, const TRect& AArea) {
  TSize size = AImageSize;
  if (ASizing.InMenu) {
    if (!ASizing.StretchGlyphs) return size;
    // Adding 0.5 before the cast rounds to the nearest pixel: 15 at a ratio of 1.5 is 22.5 and
    // becomes 23.
    size = TSize(static_cast<int>(AImageSize.cx * ASizing.Ratio + 0.5),
                 static_cast<int>(AImageSize.cy * ASizing.Ratio + 0.5));
    // A stretched glyph centres exactly: odd leftovers on both axes lose a pixel.
    if (size.cx > AImageSize.cx && size.cy > AImageSize.cy && (AArea.Width() - size.cx) % 2 != 0 &&
        (AArea.Height() - size.cy) % 2 != 0) {
      --size.cx;
      --size.cy;
    }
    return size;
  }
  if (!ASizing.LargeIcons) return size;
  // A list size with a zero on either axis counts as unknown and falls through to the next rules.
  if (ASizing.LargeImageSize.cx > 0 && ASizing.LargeImageSize.cy > 0) return ASizing.LargeImageSize;
  if (ASizing.HasLargeGlyph) return size;
  return TSize(2 * size.cx, 2 * size.cy);
}

// Collects what ScaledGlyphSize needs, so that the size rule itself works on plain values. Without
// image options the defaults are returned with only InMenu set.
TdxBarPainter::TGlyphSizing TdxBarPainter::GlyphSizingOf(TdxBarItemControl* AControl,
                                                         TdxBarPaintType APaintType) const {
  TGlyphSizing sizing;
  sizing.InMenu = APaintType == ptMenu;
  TdxBarManager* manager = AControl ? AControl->BarManager() : nullptr;
  TdxBarImageOptions* options = manager ? manager->ImageOptions() : nullptr;
  if (!options) return sizing;
  // Options are reached only through a control, so AControl is known to be non-null from here on.
  sizing.StretchGlyphs = options->StretchGlyphs();
  if (AControl->Parent()) sizing.Ratio = AControl->Parent()->Ratio();
  sizing.LargeIcons = options->LargeIcons() && AllowsLargeIcons();
  if (options->UsesLargeImagesForLargeIcons())
    sizing.LargeImageSize = TSize(options->LargeImages()->Width(), options->LargeImages()->Height());
  TBitmap* large = AControl->FetchLargeGlyph();
  // An item's large glyph counts only while the option for large images is on and the bitmap holds
  // something; otherwise ScaledGlyphSize may double the small image.
  sizing.HasLargeGlyph = options->UseLargeImagesForLargeIcons() && large && !large->Empty();
  return sizing;
}

// Centres the scaled image in ARect, or in the button cell at its start when a caption shares the
// rectangle. With ARect (0, 0, 100, 22), a button 23 wide on a horizontal bar and an unscaled 16
// by 16 image, the cell is 0 to 23 and the result (3, 3, 19, 19).
TRect TdxBarPainter::GetSmallImageBounds(TdxBarItemControl* AControl, const TRect& ARect, TdxBarPaintType APaintType,
                                         const TSize& AImageSize, bool ACentered, bool ADown,
                                         bool ADrawDowned) const {
  TRect area = ARect;
  // The cell is limited along the bar only: its width on a horizontal bar, its height on a
  // vertical one. LayoutGlyphAndCaption starts the caption after the same extent, so the two have
  // to agree.
  if (!ACentered && AControl) {
    const TSize button = AControl->DrawParams()->DefaultButtonSize;
    if (APaintType == ptHorz) area.Right = std::min(area.Right, area.Left + button.cx);
    if (APaintType == ptVert) area.Bottom = std::min(area.Bottom, area.Top + button.cy);
  }
  const TSize size = ScaledGlyphSize(GlyphSizingOf(AControl, APaintType), AImageSize, area);
  TRect r(area.Left + (area.Width() - size.cx) / 2, area.Top + (area.Height() - size.cy) / 2, 0, 0);
  r.Right = r.Left + size.cx;
  r.Bottom = r.Top + size.cy;
  // The two shifts add up when an item is both down and drawn downed. They move the image along
  // both axes and leave its size alone.
  int shift = 0;
  if (ADown) shift += GlyphDownShift(AControl);
  if (ADrawDowned) shift += GlyphDrawDownedShift(AControl, ADown);
  r.Left += shift;
  r.Right += shift;
  r.Top += shift;
  r.Bottom += shift;
  return r;
}

// The image starts centred on both axes, and with a caption one of the two is replaced by a margin
// from the edge: 4 pixels for left and right, 2 for top and bottom. In ARect (0, 0, 60, 50) a 32
// by 32 image laid out at the top gets (14, 2, 46, 34).
TRect TdxBarPainter::GetLargeImageBounds(TdxBarItemControl* AControl, const TRect& ARect, TdxBarPaintType APaintType,
                                         TdxBarItemControlViewStructure AStructure, const TSize& AImageSize) const {
  const int w = AImageSize.cx, h = AImageSize.cy;
  int left = ARect.Left + (ARect.Width() - w) / 2;
  int top = ARect.Top + (ARect.Height() - h) / 2;
  if (AStructure.Contains(cpText) && AControl) {
    const TdxBarGlyphLayout layout = AControl->GlyphLayout();
    // On a vertical bar the layout turns a quarter clockwise along with the text: left becomes
    // top, top becomes right, right becomes bottom and bottom becomes left. LayoutGlyphAndCaption
    // turns the caption the same way.
    if (APaintType == ptVert) {
      switch (layout) {
        case glLeft: top = ARect.Top + 4; break;
        case glRight: top = ARect.Bottom - h - 4; break;
        case glTop: left = ARect.Right - w - 2; break;
        case glBottom: left = ARect.Left + 2; break;
      }
    } else {
      switch (layout) {
        case glLeft: left = ARect.Left + 4; break;
        case glRight: left = ARect.Right - w - 4; break;
        case glTop: top = ARect.Top + 2; break;
        case glBottom: top = ARect.Bottom - h - 2; break;
      }
    }
  }
  return TRect(left, top, left + w, top + h);
}

// ---- glyph background, frame and image

HBRUSH TdxBarPainter::GlyphBkgndBrush(TdxBarItemControl* AControl, TdxBarPaintType, bool, bool, bool, bool, bool,
                                      bool, bool) const {
  // The base painter uses one brush whatever the state; the state arguments are there for painters
  // that choose by it.
  return ItemBackgroundBrush(AControl);
}

// A transparent image is drawn without a brush over a background painted beforehand. The order of
// the tests matters: a native background decides first, and a non-recent item then keeps its brush
// even on a bar with a custom background.
bool TdxBarPainter::IsGlyphImageTransparent(TdxBarItemControl* AControl) const {
  if (IsNativeBackground()) return true;
  if (IsNonRecent(AControl)) return false;
  return AControl && BarHasCustomBackground(AControl->Parent());
}

// Without an image the selected and pressed states have to show in the background itself, so they
// make it opaque. With an image they do not count, only a non-recent item or a brush of the
// control's own does.
bool TdxBarPainter::IsGlyphImageBackgroundOpaque(TdxBarItemControl* AControl, bool ADown, bool ADrawDowned,
                                                 bool ASelected, bool AGlyphEmpty) const {
  if (AGlyphEmpty) return ADown || IsNonRecent(AControl) || ADrawDowned || ASelected;
  return IsNonRecent(AControl) || (AControl && AControl->BackgroundBrush());
}

// No frame here, but DrawGlyphAndBkgnd calls this on every pass, before or after the image, so an
// override needs no other hook.
void TdxBarPainter::FrameGlyphArea(TdxBarItemControl*, HDC, HBRUSH, bool, const TRect&, TdxBarPaintType, bool, bool,
                                   bool, bool, bool, bool) const {}

// Marks a pressed menu item that has no image; DrawGlyphAndBkgnd calls it only for an empty glyph.
void TdxBarPainter::DrawCheckMarkOverGlyph(TdxBarItemControl* AControl, HDC DC, const TRect& R,
                                           TdxBarPaintType APaintType, bool ADown) const {
  if (!ADown || APaintType != ptMenu) return;
  TCustomdxBarControl* bar = AControl ? AControl->Parent() : nullptr;
  const bool large = bar && std::abs(bar->Font()->Size()) >= 16;  // a cell-height font has a negative size
  // From a font size of 16 up the mark doubles from 9 by 7 to 18 by 14, and the margin handed to
  // the centring grows with it from 3 to 6.
  const int scale = large ? 2 : 1;
  const int width = 9 * scale, height = 7 * scale;
  // The strokes reach a little beyond the 9 by 7 cell on every side.
  TPoint origin;
  // When the centring finds no place for the mark the origin is not used and nothing is painted.
  if (!cxCenterSizeInRect(R, TSize(width, height), origin, 3 * scale)) return;
  PaintCheckGlyph(AControl, DC, origin.X, origin.Y, scale);
}

// AGlyphEmpty goes both ways: a caller sets it to suppress the image, and it comes back true when
// the control resolves none. In either case the bitmap, list and index come back as null, null and
// -1, so no half-filled result reaches the drawing.
void TdxBarPainter::GetImageParams(TdxBarItemControl* AControl, const TRect& ARect, TdxBarPaintType APaintType,
                                   TdxBarItemControlViewStructure AStructure, TdxBarItemControlViewSize ASize,
                                   bool ACentered, bool ASelected, bool ADown, bool ADrawDowned, bool& AGlyphEmpty,
                                   TBitmap*& AGlyph, TCustomImageList*& AImages, int& AImageIndex,
                                   TRect& AImageBounds) const {
  AGlyph = nullptr;
  AImages = nullptr;
  AImageIndex = -1;
  const bool menu = APaintType == ptMenu;
  // Menus use the small view whatever size was asked for, so GetLargeImageBounds is not reached
  // from a menu.
  const TdxBarItemControlViewSize size = menu ? cvsSmall : ASize;
  if (AGlyphEmpty || !AControl->ResolveImage(size, ASelected, AImageIndex, AImages, AGlyph)) {
    AGlyphEmpty = true;
    AGlyph = nullptr;
    AImages = nullptr;
    AImageIndex = -1;
  }
  // The size is asked for even when there is no image, because the bounds are still stored in the
  // view info and returned to place the caption.
  const TSize imageSize = AControl->GetImageSize(size, ASelected);
  AImageBounds = size != cvsLarge ? GetSmallImageBounds(AControl, ARect, APaintType, imageSize, ACentered, ADown,
                                                        ADrawDowned)
                                  : GetLargeImageBounds(AControl, ARect, APaintType, AStructure, imageSize);
}

// Places the image, then paints background, image and frame, and returns the image bounds for the
// caption layout. It works on a copy of the arguments, since GetImageParams may turn GlyphEmpty on
// and the painting must see that.
TRect TdxBarPainter::DrawGlyph(TdxBarItemControl* AControl, HDC DC, const TGlyphArgs& AArgs) const {
  TGlyphArgs args = AArgs;
  TBitmap* glyph;
  TCustomImageList* images;
  int index;
  TRect bounds;
  GetImageParams(AControl, AArgs.Rect, AArgs.PaintType, AArgs.Structure, AArgs.Size, AArgs.Centered, AArgs.Selected,
                 AArgs.Down, AArgs.DrawDowned, args.GlyphEmpty, glyph, images, index, bounds);
  AControl->ViewInfo()->ImageBounds = bounds;
  // The swap comes after the image was placed: the background and frame then cover the full
  // bounds, while the image keeps its place in the smaller rectangle.
  if (!AArgs.FullBounds.IsEmpty()) args.Rect = AArgs.FullBounds;
  DrawGlyphAndBkgnd(AControl, DC, args, bounds, glyph, images, index);
  return bounds;
}

// Short form for callers without a full argument set: structure, size and enabled state come from
// the control's draw parameters, which must exist. Fields not set here keep the defaults of
// TGlyphArgs.
TRect TdxBarPainter::DrawGlyph(TdxBarItemControl* AControl, HDC DC, const TRect& ARect, TdxBarPaintType APaintType,
                               bool AGlyphEmpty, bool ASelected, bool ADown) const {
  TGlyphArgs args;
  args.Rect = ARect;
  args.PaintType = APaintType;
  args.Structure = AControl->DrawParams()->ViewStructure;
  args.Size = AControl->DrawParams()->ViewSize();
  args.GlyphEmpty = AGlyphEmpty;
  args.Selected = ASelected;
  args.Down = ADown;
  args.Enabled = AControl->DrawParams()->Enabled;
  return DrawGlyph(AControl, DC, args);
}

// With a native background the frame goes first and the image over it. Otherwise the background is
// filled if needed, then comes the image or check mark, and the frame last, on top. AGlyph,
// AImages and AImageIndex are read only when the glyph is not empty.
void TdxBarPainter::DrawGlyphAndBkgnd(TdxBarItemControl* AControl, HDC DC, const TGlyphArgs& AArgs,
                                      const TRect& AGlyphRect, TBitmap* AGlyph, TCustomImageList* AImages,
                                      int AImageIndex) const {
  HBRUSH brush = GlyphBkgndBrush(AControl, AArgs.PaintType, AArgs.GlyphEmpty, AArgs.Selected, AArgs.Down,
                                 AArgs.DrawDowned, AArgs.DroppedDown, AArgs.ForceUseBkBrush, AArgs.GrayScale);
  const TRect& R = AArgs.Rect;
  // Room for a frame around the image; an empty glyph measures as the manager's glyph size.
  TSize image(AGlyphRect.Width(), AGlyphRect.Height());
  if (AArgs.GlyphEmpty) {
    TdxBarManager* manager = AControl->BarManager();
    const int size = manager && manager->ImageOptions() ? manager->ImageOptions()->GlyphSize() : 16;
    image = TSize(size, size);
  }
  // A 16 by 16 image needs at least 18 by 18. With room the inner area loses a pixel on each side
  // for the frame, so 23 by 22 becomes 21 by 20; without it the image area stays the whole
  // rectangle.
  const bool room = R.Width() >= image.cx + 2 && R.Height() >= image.cy + 2;
  auto frame = [&] {
    FrameGlyphArea(AControl, DC, brush, room, R, AArgs.PaintType, AArgs.GlyphEmpty, AArgs.Selected, AArgs.Down,
                   AArgs.DrawDowned, AArgs.DroppedDown, AArgs.Split);
  };
  const bool native = IsNativeBackground();
  if (native) frame();
  const TRect inner = room ? dxBarShrunkRect(R, 1, 1) : R;
  const bool transparent = IsGlyphImageTransparent(AControl);
  // An image that is not transparent gets no fill here: its brush goes along in the draw arguments
  // further down, and a transparent one gets a null brush there instead.
  if (!native && (AArgs.GlyphEmpty || transparent))
    DrawBackground(AControl, DC, inner,
                   brush, IsGlyphImageBackgroundOpaque(AControl, AArgs.Down, AArgs.DrawDowned, AArgs.Selected,
                                                       AArgs.GlyphEmpty));
  if (AArgs.GlyphEmpty) {
    DrawCheckMarkOverGlyph(AControl, DC, inner, AArgs.PaintType, AArgs.Down);
  } else {
    TdxBarManager* manager = AControl->BarManager();
    TdxBarImageOptions* options = manager ? manager->ImageOptions() : nullptr;
    TdxBarGlyphDrawArgs glyph;
    // The control says whether its image shows as it is: an enabled one, or an
    // image of the disabled lists, which holds the disabled look already.
    glyph.State.Enabled = AControl->DrawsImageAsIs();
    glyph.State.FadesDisabledImages = FadesDisabledImages(AControl->Parent());
    glyph.State.FlatGlyphImage = IsFlatGlyphImage();
    glyph.State.GlyphHasShadow = IsGlyphImageHasShadow();
    glyph.State.DrawDowned = AArgs.DrawDowned;
    glyph.State.Downed = AArgs.Down;
    glyph.State.Selected = AArgs.Selected;
    glyph.State.GrayScale = AArgs.GrayScale;
    glyph.Brush = transparent ? nullptr : brush;
    glyph.Smooth = options && options->SmoothGlyphs();
    // Without image options the left bottom pixel of the image is taken as its transparent colour.
    glyph.UseLeftBottomPixelAsTransparent = !options || options->UseLeftBottomPixelAsTransparent();
    glyph.BkColor = options ? options->ImageListBkColor() : clNone;
    glyph.ImageIndex = AImageIndex;
    glyph.Images = AImages;
    glyph.Glyph = AGlyph;
    glyph.GlyphRect = AGlyphRect;
    glyph.FullRect = inner;
    // Through the control: the manager's glyph cache keeps the rendering between paints.
    dxBarDrawItemGlyph(AControl, DC, glyph);
  }
  if (!native) frame();
}

// ---- item text

namespace {

// The platform's end ellipsis cuts between the two code units of a character,
// whose first half then shows as a box before the dots: a text that holds
// such characters is cut here, between whole characters, and drawn as it is.
String EllipsizedBetweenCharacters(HDC DC, const String& AText, int AWidth, UINT AFormat) {
  // Measures the whole text on one line: the ellipsis flags would shorten it and the vertical ones
  // have no bearing on a width. DT_NOPREFIX is kept if set, so accelerator markers count just as
  // they do in drawing.
  const UINT measure = (AFormat & ~static_cast<UINT>(DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS |
                                                      DT_MODIFYSTRING | DT_VCENTER | DT_BOTTOM)) |
                       DT_CALCRECT | DT_SINGLELINE;
  auto width = [&](const String& AValue) {
    RECT r{0, 0, 0, 0};
    DrawTextW(DC, AValue.c_str(), static_cast<int>(AValue.size()), &r, measure);
    return r.right - r.left;
  };
  // A text that fits is returned untouched, without dots.
  if (width(AText) <= AWidth) return AText;
  const bool prefixes = (AFormat & DT_NOPREFIX) == 0;
  // The dots alone are the least result, even where they are wider than the space.
  String result = L"...";
  // Tries ever longer beginnings with the dots attached and keeps the last that fits. For two
  // letters, a character of two code units and two more letters, the cuts tried are 1, 2, 4 and 5;
  // 3 would split the pair. The whole text is left out, as it is known not to fit.
  for (size_t i = 1; i < AText.size(); ++i) {
    // Nor is an accelerator marker left to underline the first dot.
    if (cxContinuesCharacter(AText.c_str() + i) || (prefixes && AText[i - 1] == L'&')) continue;
    String candidate = AText.substr(0, i) + L"...";
    if (width(candidate) > AWidth) break;
    result = std::move(candidate);
  }
  return result;
}

}  // namespace

// Draws one text, level or turned, in one or two passes. A turned text is placed by hand and sent
// through ExtTextOutW, so the DC must already hold the turned font; a level one leaves the layout
// to DrawTextW. The DC is saved and restored around the work, so colours, background mode and
// clipping do not leak to the caller.
void TdxBarPainter::DrawItemText(TdxBarItemControl* AControl, HDC DC, const String& AText, const TRect& ARect,
                                 UINT AAlignment, bool AEnabled, bool ASelected, bool ARotated, bool AClipped,
                                 bool AFlat, UINT AFormat) const {
  if (AText.empty()) return;
  // Only a level text can leave clipping to DrawTextW. ExtTextOutW is called without a clip
  // rectangle, so for a turned text the DC's own clip region is narrowed below, until RestoreDC.
  UINT format = AFormat | DT_NOCLIP;
  if (AClipped && !ARotated) format &= ~static_cast<UINT>(DT_NOCLIP);
  TRect R = ARect;
  String text = AText;
  const int saved = SaveDC(DC);
  if (AClipped && ARotated) IntersectClipRect(DC, R.Left, R.Top, R.Right, R.Bottom);
  // The rotated font has no underline for the accelerator: it is drawn by
  // hand beside the character, running along the text.
  TRect underline;
  if (ARotated) {
    // The index counts from one: a value above 0 marks the character at accel - 1, anything else
    // means there is no line to draw.
    const int accel = dxBarAccelCharIndex(text, true);
    format |= DT_NOPREFIX | DT_SINGLELINE;
    TSize extent;
    cxQueryTextExtent(DC, text, extent);
    // The text runs down the rectangle, so its alignment acts on the height. With a height of 100
    // and a text 60 long the offset is 0 for left, 20 for centre and 40 for right.
    int offset = 0;
    if (AAlignment == DT_CENTER) offset = (R.Height() - extent.cx) / 2;
    if (AAlignment == DT_RIGHT) offset = R.Height() - extent.cx;
    // The turned text extends leftward from its starting point, so the start is the right edge of
    // the centred column. In a rectangle 22 wide with a text 14 thick dx is 18, and the column
    // covers 4 to 18.
    const int dx = (R.Width() + extent.cy) / 2;
    R = TRect(R.Left + dx, R.Top + offset, R.Right + dx, R.Bottom + offset);
    if (accel > 0) {
      TEXTMETRICW metrics{};
      GetTextMetricsW(DC, &metrics);
      TSize before, character;
      cxQueryTextExtent(DC, text.substr(0, accel - 1), before);
      // A character of two code units is measured whole, or the line covers half of it.
      const size_t length = accel < static_cast<int>(text.size()) && IsHighSurrogate(text[accel - 1]) &&
                                    IsLowSurrogate(text[accel])
                                ? 2
                                : 1;
      cxQueryTextExtent(DC, text.substr(accel - 1, length), character);
      // The line stands beside the turned text, a descent from its centred
      // baseline; at an end of the int range there is no place to put it.
      TPoint origin;
      if (cxCenterSizeInRect(ARect, TSize(extent.cy, 0), origin, std::abs(metrics.tmDescent - 2) + 1)) {
        // With the column's left edge at 4 and a descent of 3 the line stands at x = 5, one pixel
        // wide. Downward it begins after the width of the preceding text and is as long as the
        // character.
        const int x = origin.X + metrics.tmDescent - 2;
        underline = TRect(x, R.Top + before.cx, x + 1, R.Top + before.cx + character.cx);
      }
    }
  } else {
    format |= AAlignment | DT_VCENTER;
    // Only single-line texts with an end ellipsis and a character of two code units take this
    // path; the rest are cut by the platform. The flag is cleared afterwards so that DrawTextW
    // does not shorten the text again.
    if ((format & DT_END_ELLIPSIS) && (format & DT_SINGLELINE) &&
        std::any_of(text.begin(), text.end(), [](Char c) { return IsHighSurrogate(c); })) {
      text = EllipsizedBetweenCharacters(DC, text, R.Width(), format);
      format &= ~static_cast<UINT>(DT_END_ELLIPSIS);
    }
  }
  TColor offsetColor, mainColor;
  // The flat look needs both the painter and the caller to ask for it. Two equal colours mean that
  // one pass is enough.
  GetTextColors(AControl, AEnabled, ASelected, IsFlatItemText() && AFlat, offsetColor, mainColor);
  SetBkMode(DC, TRANSPARENT);
  auto draw = [&](const TRect& AAt, TColor AColor) {
    SetTextColor(DC, static_cast<COLORREF>(ColorToRGB(AColor)));
    if (!underline.IsEmpty()) {
      // The accelerator line moves by the same distance as the text, so it is doubled along with
      // it in the embossed look.
      const int dx = AAt.Left - R.Left, dy = AAt.Top - R.Top;
      dxFillSolidRect(DC, TRect(underline.Left + dx, underline.Top + dy, underline.Right + dx, underline.Bottom + dy),
                      AColor);
    }
    RECT r{AAt.Left, AAt.Top, AAt.Right, AAt.Bottom};
    if (ARotated)
      ExtTextOutW(DC, r.left, r.top, 0, nullptr, text.c_str(), static_cast<UINT>(text.size()), nullptr);
    else
      DrawTextW(DC, text.c_str(), static_cast<int>(text.size()), &r, format);
  };
  // The offset pass goes first, one pixel right and down, so that the main pass covers it and only
  // its edge shows.
  if (offsetColor != mainColor) draw(TRect(R.Left + 1, R.Top + 1, R.Right + 1, R.Bottom + 1), offsetColor);
  draw(R, mainColor);
  RestoreDC(DC, saved);
}

// ---- caption layout

void TdxBarPainter::OffsetCaptionBounds(bool ADown, bool ADrawDowned, TRect& R) const {
  // Painters with flat item text keep the caption still when the item is pressed.
  if (IsFlatItemText()) return;
  int shift = ADown || ADrawDowned ? 1 : 0;
  // Down or drawn downed alone moves the caption by 1. Both together move it by 2, or by 1 when
  // the painter's arrows are flat.
  if (ADown && ADrawDowned && !IsButtonControlArrowFlat()) ++shift;
  R = TRect(R.Left + shift, R.Top + shift, R.Right + shift, R.Bottom + shift);
}

// Cuts the space of the glyph off ACaptionRect in place and returns the horizontal alignment for
// what is left. AImageBounds matters only in the large view; the small view counts from the button
// size.
UINT TdxBarPainter::LayoutGlyphAndCaption(TdxBarButtonLikeControlDrawParams* AParams, const TRect& AImageBounds,
                                          TRect& ACaptionRect) const {
  const bool vertical = AParams->PaintType == ptVert;
  if (AParams->ViewSize() == cvsLarge) {
    UINT alignment = DT_CENTER;
    // Left and right layouts leave 3 pixels between image and caption, top and bottom ones none.
    // For an image at (4, 9, 36, 41) on the left of a horizontal bar the caption begins at 39. No
    // pressed shift is added here, as DrawButtonLikeControl moves the whole large face beforehand.
    switch (AParams->BarItemControl()->GlyphLayout()) {
      case glLeft:
        alignment = DT_LEFT;
        if (vertical) ACaptionRect.Top = AImageBounds.Bottom + 3; else ACaptionRect.Left = AImageBounds.Right + 3;
        break;
      case glRight:
        alignment = DT_RIGHT;
        if (vertical) ACaptionRect.Bottom = AImageBounds.Top - 3; else ACaptionRect.Right = AImageBounds.Left - 3;
        break;
      case glTop:
        if (vertical) ACaptionRect.Right = AImageBounds.Left; else ACaptionRect.Top = AImageBounds.Bottom;
        break;
      case glBottom:
        if (vertical) ACaptionRect.Left = AImageBounds.Right; else ACaptionRect.Bottom = AImageBounds.Top;
        break;
    }
    return alignment;
  }
  // With an icon the caption begins after the button cell in which GetSmallImageBounds centred the
  // image, 23 pixels in for a button 23 wide. Without one it begins at the control's own caption
  // offset.
  int indent = AParams->ViewStructure.Contains(cpIcon)
                   ? (vertical ? AParams->DefaultButtonSize.cy : AParams->DefaultButtonSize.cx)
                   : GetControlCaptionOffset(AParams->BarItemControl());
  if (vertical)
    ACaptionRect.Top += indent;
  else
    ACaptionRect.Left += indent;
  if (!KeepsCaptionUnshifted(AParams->BarItemControl()))
    OffsetCaptionBounds(AParams->Downed, AParams->DrawDowned, ACaptionRect);
  return DT_LEFT;
}

// The text is turned exactly when the bar is vertical, and it is not clipped to ARect.
void TdxBarPainter::PaintButtonCaptionText(TdxBarButtonLikeControlDrawParams* AParams, const TRect& ARect,
                                           UINT AFormat, UINT AAlignment) const {
  DrawItemText(AParams->BarItemControl(), AParams->Canvas->Handle(), AParams->Caption, ARect, AAlignment,
               AParams->Enabled, AParams->IsTextSelected, AParams->PaintType == ptVert, false, AParams->IsFlatText,
               AFormat);
}

// Paints the caption alone, for an image already placed, and ends a long text with dots;
// DrawButtonLikeControl draws its caption without them.
void TdxBarPainter::DrawButtonLikeControlCaption(TdxBarButtonLikeControlDrawParams* AParams, const TRect& ARect,
                                                 const TRect& AImageBounds) const {
  if (!AParams->ViewStructure.Contains(cpText)) return;
  TRect caption = ARect;
  const UINT alignment = LayoutGlyphAndCaption(AParams, AImageBounds, caption);
  PaintButtonCaptionText(AParams, caption, DT_SINGLELINE | DT_END_ELLIPSIS, alignment);
}

namespace {

// The links of a menu of large items that shows descriptions: their captions are drawn bold.
TdxBarItemLinks* LinksWithBoldCaptions(TdxBarItemControl* AControl) {
  // Null when the item has no link, its menu is not of large items or descriptions are off.
  // MeasureCaptionRect and DrawItemTextInSubMenu both ask here, so that measured and drawn weight
  // agree.
  TdxBarItemLinks* links = AControl && AControl->ItemLink() ? AControl->ItemLink()->Owner() : nullptr;
  return links && links->EffectiveMenuItemSize() == misLarge &&
                 links->ItemOptionValue(ioShowDescriptions).AsBoolean()
             ? links
             : nullptr;
}

// The DC's font made bold while the scope lasts.
class TBoldFontScope {
 public:
  // An inactive scope, or one whose font could not be created, leaves FFont null, and the
  // destructor then does nothing. The DC has to outlive the scope.
  TBoldFontScope(HDC DC, bool AActive) : FDC(DC) {
    if (!AActive) return;
    LOGFONTW font{};
    // Starting from the font selected now keeps its face, height and rotation; only the weight
    // changes.
    GetObjectW(GetCurrentObject(DC, OBJ_FONT), sizeof font, &font);
    font.lfWeight = FW_BOLD;
    FFont = GdiCreateFont(font);
    if (FFont) FOld = SelectObject(DC, FFont);
  }
  ~TBoldFontScope() {
    if (!FFont) return;
    // The old font goes back first, because a GDI font must not be deleted while it is selected
    // into a DC.
    SelectObject(FDC, FOld);
    GdiDeleteObject(FFont);
  }
  // A copy would restore and delete the same font twice.
  TBoldFontScope(const TBoldFontScope&) = delete;
  TBoldFontScope& operator=(const TBoldFontScope&) = delete;

 private:
  HDC FDC;
  HFONT FFont = nullptr;
  HGDIOBJ FOld = nullptr;
};

}  // namespace

// Measures on the parent bar's canvas, or on the one in the parameters when there is no bar. An
// empty caption or a missing canvas gives an empty rectangle at the origin.
TRect TdxBarPainter::MeasureCaptionRect(TdxBarItemControlDrawParams* AParams) const {
  TCustomdxBarControl* bar = AParams->BarItemControl()->Parent();
  TcxCanvas* canvas = bar ? bar->cxCanvas() : AParams->Canvas;
  RECT r{0, 0, 0, 0};
  if (canvas && !AParams->Caption.empty()) {
    // Measured in the font it is drawn in, or a bold caption runs into the short cut.
    TBoldFontScope bold(canvas->Handle(),
                        AParams->PaintType == ptMenu && LinksWithBoldCaptions(AParams->BarItemControl()));
    // DT_CALCRECT only fills in r and draws nothing. Without DT_NOPREFIX an accelerator marker
    // adds no width.
    DrawTextW(canvas->Handle(), AParams->Caption.c_str(), static_cast<int>(AParams->Caption.size()), &r,
              DT_SINGLELINE | DT_CALCRECT);
  }
  return TRect(r.left, r.top, r.right, r.bottom);
}

// ---- text of menu items

namespace {

// Strips blanks only, not tabs or line breaks. A text of nothing but blanks becomes empty, and
// DrawItemText then draws nothing.
String Trimmed(const String& AText) {
  const size_t first = AText.find_first_not_of(L' ');
  if (first == String::npos) return String();
  return AText.substr(first, AText.find_last_not_of(L' ') - first + 1);
}

}  // namespace

namespace {

// Ideographs and kana stand between words as blanks do: a line may end beside
// one. The two halves of a character of two code units count as one such
// character (most of them are ideographs).
bool IsWrapWide(Char C) { return IsHighSurrogate(C) || IsLowSurrogate(C) || cxIsFullWidthChar(C); }

// Whether a line may end before AText[I], 0 < I < size.
bool MayWrapBefore(const String& AText, size_t I) {
  const Char next = AText[I], prev = AText[I - 1];
  // The break is put before a blank and not after it, so the blanks fall to the start of the next
  // line, where DrawItemMultilineText skips them.
  if (next == L' ') return true;
  // This comes before the test for wide characters, so an ideograph next to a blank, half a
  // character or a mark barred from the start of a row opens no break.
  if (prev == L' ' || cxContinuesCharacter(AText.c_str() + I) || cxIsRowStartProhibitedChar(next)) return false;
  return IsWrapWide(prev) || IsWrapWide(next);
}

}  // namespace

// Returns the index just past the last character that belongs on the line. For "Open the file" in
// a width that holds "Open the" the places tried are 4, 8 and 13; 13 is too wide, so the result is
// 8. It is greater than AStart whenever text remains, so a caller looping over lines moves on.
size_t dxBarWrapLineEnd(HDC DC, const String& AText, size_t AStart, int AWidth) {
  size_t end = AStart;
  for (size_t i = AStart + 1; i <= AText.size(); ++i) {
    // The end of the text counts as a break without being asked, which also keeps MayWrapBefore
    // inside its range.
    if (i < AText.size() && !MayWrapBefore(AText, i)) continue;
    TSize extent;
    cxQueryTextExtent(DC, AText.substr(AStart, i - AStart), extent);
    // A first word wider than the line still makes a line of its own.
    if (extent.cx > AWidth && end > AStart) break;
    end = i;
    if (extent.cx > AWidth) break;
  }
  return end;
}

// Draws up to AMaxLines lines downward from the top of ARect. The height of ARect is not checked,
// so the caller has to provide room for them.
void TdxBarPainter::DrawItemMultilineText(TdxBarItemControlDrawParams* AParams, const String& AText,
                                          const TRect& ARect, UINT AAlignment, int AMaxLines) const {
  HDC DC = AParams->Canvas->Handle();
  const int lineHeight = AParams->Canvas->TextHeight(L"Wg");
  TRect R = ARect;
  size_t start = 0;
  for (int line = 0; line < AMaxLines && start < AText.size(); ++line) {
    // The last line allowed takes all the remaining text instead of a wrapped piece, so that
    // DrawItemText ends it with dots when it is too long.
    const bool last = line == AMaxLines - 1;
    const size_t end = last ? AText.size() : dxBarWrapLineEnd(DC, AText, start, R.Width());
    const String text = Trimmed(AText.substr(start, end - start));
    DrawItemText(AParams->BarItemControl(), DC, text, TRect(R.Left, R.Top, R.Right, R.Top + lineHeight), AAlignment,
                 AParams->Enabled, AParams->DrawSelected, false, true, IsFlatItemTextForMenu(),
                 DT_SINGLELINE | DT_END_ELLIPSIS);
    R.Top += lineHeight;
    start = end;
    while (start < AText.size() && AText[start] == L' ') ++start;
  }
}

// Draws the caption, with the description below it in menus of large items and the short cut at
// the right. The description comes before the bold scope opens and so keeps the normal weight,
// while the short cut shares the bold font of the caption.
void TdxBarPainter::DrawItemTextInSubMenu(TdxBarItemControlDrawParams* AParams, const TRect& ARect) const {
  TdxBarItemControl* control = AParams->BarItemControl();
  TCustomdxBarControl* bar = control->Parent();
  TcxCanvas* canvas = AParams->Canvas;
  HDC DC = canvas->Handle();
  const int textSize = bar ? bar->TextSize() : 0;
  // The options in effect for the link, as the control measured its width with them.
  TdxBarItemLinks* links = control->ItemLink() ? control->ItemLink()->Owner() : nullptr;
  TRect R = dxBarShrunkRect(ARect, 0, SubMenuControlInternalBorderSize());
  const bool descriptions = LinksWithBoldCaptions(control) != nullptr;
  if (descriptions) {
    const int h = canvas->TextHeight(L"Wg");
    // The height not needed by three lines is split in quarters, and two of them go to the
    // description. With a height of 60 and lines of 14, free is 18 and a quarter 4, so the
    // description takes the lower 36 pixels and the caption keeps the upper 24.
    const int free = R.Height() - 3 * h;
    const TRect description(R.Left, R.Bottom - 2 * (free / 4) - 2 * h, R.Right - textSize, R.Bottom);
    DrawItemMultilineText(AParams, AParams->Description(), description, DT_LEFT, 2);
    R.Bottom = description.Top;
  }
  {
    TBoldFontScope bold(DC, descriptions);
    DrawItemText(control, DC, AParams->Caption, R, DT_LEFT, AParams->Enabled, AParams->DrawSelected, false, false,
                 IsFlatItemTextForMenu(), DT_SINGLELINE);
    // An item without a caption shows no short cut. The short cut is right-aligned in the
    // caption's own rectangle, its right edge moved in by the bar's text size and 5: with a text
    // size of 20 and an edge at 200 it ends at 175.
    if (links && links->ItemOptionValue(ioShowShortCuts).AsBoolean() && !AParams->Caption.empty()) {
      R.Right -= textSize + 5;
      DrawItemText(control, DC, AParams->ShortCut(), R, DT_RIGHT, AParams->Enabled, AParams->DrawSelected, false,
                   false, IsFlatItemTextForMenu(), DT_SINGLELINE);
    }
  }
}

// The item background goes first, as glyph and text are painted over it. An item without an icon
// passes an empty glyph, which still gives a pressed item its check mark.
void TdxBarPainter::DrawGlyphAndTextInSubMenu(TdxBarButtonLikeControlDrawParams* AParams, const TRect& ARect) const {
  TdxBarItemControl* control = AParams->BarItemControl();
  DrawItemBackgroundInSubMenu(AParams, ARect);
  DrawGlyph(control, AParams->Canvas->Handle(), SubMenuItemIconRect(control, ARect), ptMenu,
            !AParams->ViewStructure.Contains(cpIcon), AParams->DrawSelected, AParams->Downed);
  DrawItemTextInSubMenu(AParams, SubMenuControlGetItemTextRect(AParams, ARect));
}

// ---- button faces

void TdxBarPainter::DrawLowered(HDC DC, TRect& R) const {
  // The edge takes one pixel on each side and R shrinks by it, so that whatever the caller draws
  // next stays inside.
  RECT r{R.Left, R.Top, R.Right, R.Bottom};
  DrawEdge(DC, &r, BDR_SUNKENOUTER, BF_RECT);
  R = dxBarShrunkRect(R, 1, 1);
}

// Paints a whole button: lowered edge, glyph with background, caption, then arrow. The glyph has
// to come before the caption, whose place depends on the returned image bounds. Menu items take a
// path of their own and return early.
void TdxBarPainter::DrawButtonLikeControl(TdxBarButtonLikeControlDrawParams* AParams, const TRect& ARect) const {
  TdxBarItemControl* control = AParams->BarItemControl();
  TcxCanvas* canvas = AParams->Canvas;
  if (!canvas || !control) return;
  HDC DC = canvas->Handle();
  TRect R = ARect;
  if (AParams->IsLowered) DrawLowered(DC, R);
  const bool menu = AParams->PaintType == ptMenu;
  const bool split = AParams->IsDropDown && AParams->SplitDropDown;
  if (menu) {
    DrawGlyphAndTextInSubMenu(AParams, R);
    if (AParams->IsDropDown && !AParams->IsMenuItem) {
      if (split)
        DrawSplitControlArrow(AParams, R);
      else
        DrawAssociateControlArrow(AParams, R);
    }
    return;
  }
  TRect face = R;
  // A split arrow has its own strip at the right: with R from 0 to 40 and an arrow 11 wide the
  // face is 0 to 29 and DrawSplitControlArrow paints 29 to 40.
  if (split) face.Right -= AParams->ArrowSize.cx;
  TGlyphArgs glyph;
  glyph.Enabled = AParams->Enabled;
  // A large button keeps its full face for the background, while image and caption share a face
  // one pixel smaller, moved as a whole when pressed. The full bounds must be taken before the
  // shrinking.
  if (AParams->ViewSize() == cvsLarge && !menu) {
    glyph.FullBounds = face;
    face = dxBarShrunkRect(face, 1, 1);
    OffsetCaptionBounds(AParams->Downed, AParams->DrawDowned, face);
  }
  // Replaces the bounds set for a large button: the background then spans R, with the strip of a
  // split arrow included.
  if (AParams->DroppedDownFlat) glyph.FullBounds = R;
  glyph.Rect = face;
  glyph.PaintType = AParams->PaintType;
  glyph.Structure = AParams->ViewStructure;
  glyph.Size = AParams->ViewSize();
  glyph.GlyphEmpty = !AParams->ViewStructure.Contains(cpIcon);
  glyph.Selected = AParams->DrawSelected;
  glyph.Down = AParams->Downed;
  glyph.DrawDowned = AParams->DrawDowned;
  glyph.DroppedDown = AParams->DroppedDown;
  glyph.GrayScale = AParams->GrayScale;
  glyph.Split = split;
  const TRect image = DrawGlyph(control, DC, glyph);
  if (AParams->ViewStructure.Contains(cpText)) {
    TRect caption = face;
    const UINT alignment = LayoutGlyphAndCaption(AParams, image, caption);
    PaintButtonCaptionText(AParams, caption, DT_SINGLELINE, alignment);
  }
  if (AParams->IsDropDown && !AParams->IsMenuItem) {
    // The split arrow measures its strip from the right of R, while the plain one sits in the face
    // beside the caption and follows its shrinking and shift.
    if (split)
      DrawSplitControlArrow(AParams, R);
    else
      DrawAssociateControlArrow(AParams, face);
  }
}

// ---- drop-down arrows

HBRUSH TdxBarPainter::ButtonControlArrowBrush(TdxBarButtonLikeControlDrawParams* AParams) const {
  return ItemBackgroundBrush(AParams->BarItemControl());
}

// Opaque for a non-recent item and, with flat item text, while the item is dropped down or
// selected.
bool TdxBarPainter::IsButtonControlArrowBackgroundOpaque(TdxBarButtonLikeControlDrawParams* AParams) const {
  return IsNonRecent(AParams->BarItemControl()) ||
         (IsFlatItemText() && (AParams->DroppedDown || AParams->DrawSelected));
}

// With flat text a menu arrow shows as selected while dropped down, and where button faces are
// white a selected item does too, on a bar only until it drops down. Without flat text only a
// dropped-down item of a painter with flat arrows does.
bool TdxBarPainter::IsButtonControlArrowDrawSelected(TdxBarButtonLikeControlDrawParams* AParams) const {
  const bool menu = AParams->PaintType == ptMenu;
  if (IsFlatItemText())
    return (dxIsButtonFaceWhite() && AParams->DrawSelected && (menu || !AParams->DroppedDown)) ||
           (menu && AParams->DroppedDown);
  return IsButtonControlArrowFlat() && AParams->DroppedDown;
}

// Gives the main text colour, so the arrow follows the caption through its disabled and selected
// states. clDefault is returned when the painter does not tie the two together.
TColor TdxBarPainter::ArrowColorFor(TdxBarButtonLikeControlDrawParams* AParams) const {
  if (!ArrowUsesTextColor()) return clDefault;
  TColor offset, main;
  GetTextColors(AParams->BarItemControl(), AParams->Enabled, AParams->IsTextSelected, AParams->IsFlatText, offset,
                main);
  return main;
}

// R is changed for the caller as well: on a bar with flat text it grows a pixel to the left, 29 to
// 40 becoming 28 to 40, and DrawSplitControlArrow then places the arrow in the wider strip. A
// dropped-down item there gets no fill, yet its strip is still widened.
void TdxBarPainter::DrawButtonControlArrowBackground(TdxBarButtonLikeControlDrawParams* AParams, TRect& R,
                                                     HBRUSH ABrush) const {
  if (IsFlatItemText() && AParams->PaintType != ptMenu) {
    --R.Left;
    if (AParams->DroppedDown) return;
  }
  DrawBackground(AParams->BarItemControl(), AParams->Canvas->Handle(), R, ABrush,
                 IsButtonControlArrowBackgroundOpaque(AParams));
}

void TdxBarPainter::DrawSplitControlArrow(TdxBarButtonLikeControlDrawParams* AParams, const TRect& R) const {
  TRect part = R;
  part.Left = part.Right - AParams->ArrowSize.cx;
  DrawButtonControlArrowBackground(AParams, part, ButtonControlArrowBrush(AParams));
  DrawButtonControlArrow(AParams, part);
}

void TdxBarPainter::DrawButtonControlArrow(TdxBarButtonLikeControlDrawParams* AParams, TRect R) const {
  const bool menu = AParams->PaintType == ptMenu;
  // A dropped-down arrow moves a pixel right and down, like a pressed caption, but on a bar only
  // if its strip is at least 10 wide.
  if (AParams->DroppedDown && !IsButtonControlArrowFlat() && (R.Width() >= 10 || menu))
    R = TRect(R.Left + 1, R.Top + 1, R.Right + 1, R.Bottom + 1);
  HDC DC = AParams->Canvas->Handle();
  // The arrow can be disabled on its own while the item stays enabled.
  const bool enabled = AParams->Enabled && AParams->DropDownEnabled;
  const bool selected = IsButtonControlArrowDrawSelected(AParams);
  // Menu arrows point right and have a fixed size; those on a bar point down and take their size
  // from the strip.
  if (menu)
    RenderLargeDropArrow(DC, R, adRight, AParams->ArrowSize.cy, ArrowColorFor(AParams), IsButtonControlArrowFlat(),
                         selected, enabled);
  else
    RenderDropArrow(DC, R, adDown, ArrowColorFor(AParams), IsButtonControlArrowFlat(), selected, enabled);
}

// The drawing routine takes 1 for down and 0 for the other case, so any direction but adDown comes
// out alike.
void TdxBarPainter::RenderDropArrow(HDC DC, const TRect& R, TcxArrowDirection ADirection, TColor AColor, bool AFlat,
                                    bool ASelected, bool AEnabled) const {
  dxBarDrawAutoSizedArrow(DC, R, ADirection == adDown ? 1 : 0, AColor, AFlat, AEnabled, ASelected);
}

void TdxBarPainter::RenderLargeDropArrow(HDC DC, const TRect& R, TcxArrowDirection ADirection, int ASize,
                                         TColor AColor, bool AFlat, bool ASelected, bool AEnabled) const {
  dxBarDrawArrowInRect(DC, R, ADirection == adDown ? 1 : 0, AColor, AFlat, AEnabled, ASelected, ASize);
}

// Draws the arrow of an item that drops down as a whole, at the end of its face and without a
// background of its own. R is a copy, so narrowing it does not affect the caller.
void TdxBarPainter::DrawAssociateControlArrow(TdxBarButtonLikeControlDrawParams* AParams, TRect R) const {
  const bool menu = AParams->PaintType == ptMenu;
  if (!menu) OffsetCaptionBounds(false, AParams->DroppedDown, R);
  TCustomdxBarControl* bar = AParams->BarItemControl()->Parent();
  const int textSize = bar ? bar->TextSize() : 0;
  const int fontHeight = bar ? std::abs(bar->Font()->Height()) : 0;
  const int size = AParams->ArrowSize.cy - (menu ? 0 : 1);
  TcxArrowDirection direction = adRight;
  if (menu) {
    // Leaves a strip at the right end of the item: with R ending at 200, an arrow size of 7 and a
    // text size of 20 it begins at 187.
    R.Left = R.Right + AParams->ArrowSize.cy - textSize;
  } else if (AParams->PaintType == ptHorz) {
    // With the face ending at 60, a font height of 13 and a text size of 20 the strip begins at 60
    // + 6 - 10 = 56. On a vertical bar the same sum counts from the bottom edge, and the arrow
    // keeps pointing right.
    R.Left = R.Right + fontHeight / 2 - textSize / 2;
    direction = adDown;
  } else {
    R.Top = R.Bottom + fontHeight / 2 - textSize / 2;
  }
  // In a menu with flat item text the arrow is not drawn as selected; on a bar it follows the
  // caption's selected state.
  const bool selected = menu ? AParams->DrawSelected && !IsFlatItemTextForMenu() : AParams->IsTextSelected;
  RenderLargeDropArrow(AParams->Canvas->Handle(), R, direction, size, ArrowColorFor(AParams), IsFlatItemText(),
                       selected, AParams->Enabled);
}
