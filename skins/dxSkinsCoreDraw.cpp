/*
 * Draws skin elements and pictures onto a device context and keeps finished renderings for reuse.
 * An element opens its canvas on the DC, paints colour, picture, borders and glyph in that order,
 * and closes the canvas again; pictures are cut into nine parts so that their margins keep their
 * size while the rest stretches or tiles. Drawing goes through GDI+ where it can; a TGdiFallback
 * thrown on the way makes the outer Draw close the canvas and repeat the work through plain GDI.
 * The caches render an element at origin 0,0 and copy the result out while element, stamp, state,
 * image index and size stay the same. The part stream at the end confines reading to a window of
 * another stream.
 */
#include "skins/dxSkinsCoreDraw.h"

#include "foundation/cxGeometry.h"
#include "foundation/cxGraphicsBitmaps.h"
#include "foundation/cxGraphicsRoutines.h"
#include "foundation/dxGDIPlusClasses.h"
#include "foundation/dxOffice11.h"
#include "platform/gui/GdiAccounting.h"

#include <algorithm>
#include <climits>
#include <cmath>

IMPLEMENT_CLASS(TdxSkinCanvas, TObject, nullptr)
IMPLEMENT_CLASS(TdxSkinElementCache, TObject, nullptr)
IMPLEMENT_CLASS(TdxSkinElementCacheList, TcxObjectList, nullptr)
IMPLEMENT_CLASS(TdxSkinPartStream, TStream, nullptr)

namespace {

// The cast relies on TRect having the same layout as RECT: left, top, right and bottom as 32-bit
// integers, in that order.
const RECT* AsRECT(const TRect& R) { return reinterpret_cast<const RECT*>(&R); }

constexpr GpStatus GpNotImplemented = 6;
// Raised by CheckCacheState as a rendering starts, so an attempt that fails counts too, and an
// alpha rendering that falls back to an opaque one counts once.
int renderCount = 0;

// A GDI+ status that this GDI+ does not implement is not a fault of ours: the
// element is drawn through GDI instead (TGdiFallback, caught by the drawing).
struct TGdiFallback {};

// Turns a GDI+ status into an exception, so whatever the caller still holds, such as a brush, has
// to be released before this is called.
void CheckStatus(GpStatus AStatus) {
  if (AStatus == GpNotImplemented) throw TGdiFallback();
  dxGpCheckStatus(AStatus);
}

void GdiFillRect(HDC DC, const TRect& R, TColor AColor) {
  // CreateSolidBrush takes a plain RGB value, so a system colour constant has to be resolved by
  // ColorToRGB first.
  HBRUSH brush = CreateSolidBrush(ColorToRGB(AColor));
  FillRect(DC, AsRECT(R), brush);
  DeleteObject(brush);
}

// The source part of the texture stretched to the destination through GDI.
void GdiDrawPart(HDC DC, TBitmap* ABitmap, const TRect& ADest, const TRect& ASource) {
  if (ADest.IsEmpty() || ASource.IsEmpty()) return;
  // The constant alpha of 255 leaves the blending to the bitmap's own per-pixel alpha, which
  // AlphaBlend expects to be premultiplied into the colours.
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  GdiAlphaBlend(DC, ADest.Left, ADest.Top, ADest.Width(), ADest.Height(), ABitmap->Canvas()->Handle(),
                ASource.Left, ASource.Top, ASource.Width(), ASource.Height(), blend);
}

// A frame of the strip at its own size centred in R; false when it would
// reach beyond the int range (R at an end of it), where nothing can show.
bool CenteredFrame(const TRect& R, const TRect& ASource, TRect& ADest) {
  TPoint origin;
  if (!cxCenterSizeInRect(R, TSize(ASource.Width(), ASource.Height()), origin)) return false;
  ADest = TRect(origin.X, origin.Y, origin.X + ASource.Width(), origin.Y + ASource.Height());
  return true;
}

// The GDI counterpart of TdxSkinImage::DrawEx, for when GDI+ gives up. It is simpler: a gradient
// is reduced to its first colour, and a tiled picture is stretched.
void GdiDrawImage(HDC DC, TdxSkinImage* AImage, const TRect& R, int AImageIndex, TdxSkinElementState AState) {
  if (AImage->Empty()) {
    if (AImage->GradientBeginColor() != clNone) GdiFillRect(DC, R, AImage->GradientBeginColor());
    return;
  }
  TObjectPtr<TBitmap> bitmap(AImage->Texture()->GetAsBitmap());
  if (!bitmap) return;
  const TRect source = AImage->StateBounds(AImageIndex, AState);
  if (AImage->Stretch() == smNoResize) {
    TRect dest;
    if (CenteredFrame(R, source, dest)) GdiDrawPart(DC, bitmap.get(), dest, source);
    return;
  }
  TdxSkinPartsVisibility visibility;
  std::fill(std::begin(visibility), std::end(visibility), true);
  TdxSkinNineParts sourceParts, destParts;
  // Both cuts share one visibility array, and each clears the flags of its empty parts. A part is
  // therefore drawn only if it has an area in the source as well as in the destination.
  dxSkinCutNineParts(source, AImage->Margins(), false, visibility, sourceParts);
  dxSkinCutNineParts(R, AImage->Margins(), true, visibility, destParts);
  for (int i = 0; i < 9; ++i)
    if (visibility[i]) GdiDrawPart(DC, bitmap.get(), destParts[i], sourceParts[i]);
}

}  // namespace

// ---------------------------------------------------------------------------
// Nine-part cut
// ---------------------------------------------------------------------------

void dxSkinCutNineParts(const TRect& R, const TRect& AMargins, bool AShrink, TdxSkinPartsVisibility& AVisibility,
                        TdxSkinNineParts& AParts) {
  // Margins come from skin files: a negative one would move a part out of the
  // rectangle, and sums of huge ones would overflow. No picture has a margin
  // beyond 2^30, so the arithmetic below stays in 64 bits.
  static constexpr Int64 kMarginLimit = Int64(1) << 30;
  auto margin = [](int AValue) { return std::clamp<Int64>(AValue, 0, kMarginLimit); };
  Int64 mL = margin(AMargins.Left), mT = margin(AMargins.Top), mR = margin(AMargins.Right),
        mB = margin(AMargins.Bottom);
  // Takes the excess off both margins in proportion to their size. Margins 10 and 30 in an extent
  // of 20 have sum 40 and excess 20, and become 5 and 15. When both shares end in a half, both
  // round up: 5 and 5 in an extent of 9 become 4 and 4, leaving one pixel for the centre. The sum
  // and excess are taken before either margin changes, since the second must not see the reduced
  // first.
  auto shrink = [](Int64& a, Int64& b, Int64 extent) {
    const Int64 sum = a + b, excess = sum - std::max<Int64>(extent, 0);
    if (excess <= 0 || sum <= 0) return;
    // a * excess / sum rounded half away from zero, as MulDiv rounds.
    a -= (a * excess + sum / 2) / sum;
    b -= (b * excess + sum / 2) / sum;
  };
  // Destinations are shrunk so that opposite corners share a space too small for them. A source is
  // cut with its margins as they stand, and the clamping below settles any overlap.
  if (AShrink) {
    shrink(mL, mR, Int64(R.Right) - R.Left);
    shrink(mT, mB, Int64(R.Bottom) - R.Top);
  }
  const int x1 = int(std::min<Int64>(R.Left + mL, R.Right));
  // The lower bound x1 keeps the cuts in order, so where margins overlap the left one wins. A
  // source 20 wide with margins 15 and 15 gives x1 = 15 and x2 = 15: no centre, and a right part 5
  // wide. The rows follow the same rule with the top margin.
  const int x2 = int(std::clamp<Int64>(R.Right - mR, x1, std::max(x1, R.Right)));
  const int y1 = int(std::min<Int64>(R.Top + mT, R.Bottom));
  const int y2 = int(std::clamp<Int64>(R.Bottom - mB, y1, std::max(y1, R.Bottom)));
  const int xs[4] = {R.Left, x1, x2, R.Right};
  const int ys[4] = {R.Top, y1, y2, R.Bottom};
  for (int column = 0; column < 3; ++column)
    for (int row = 0; row < 3; ++row) {
      // Parts are numbered down the columns: 0 to 2 are the left column from top to bottom, 4 is
      // the centre, 8 the bottom right corner. DrawImageWithMargines uses the same formula, and
      // several places use 4 directly, so the numbering must change everywhere at once.
      const int part = column * 3 + row;
      if (!AVisibility[part]) {
        AParts[part] = TRect();
        continue;
      }
      AParts[part] = TRect(xs[column], ys[row], xs[column + 1], ys[row + 1]);
      // The visibility array is output as well as input: callers skip the parts cleared here.
      if (AParts[part].IsEmpty()) AVisibility[part] = false;
    }
}

// Moves each side inwards by its offset but holds it between the two opposite sides of R. In a
// span of 0 to 100 a left offset of 120 stops at 100, and one of -5 stays at 0. The offsets are
// widened before they are negated or added, so extreme values do not overflow.
TRect dxSkinContentRect(const TRect& R, const TRect& AOffset) {
  const auto side = [](int ASide, Int64 AMove, int A, int B) {
    return int(std::clamp<Int64>(ASide + AMove, std::min(A, B), std::max(A, B)));
  };
  return TRect(side(R.Left, AOffset.Left, R.Left, R.Right), side(R.Top, AOffset.Top, R.Top, R.Bottom),
               side(R.Right, -Int64(AOffset.Right), R.Left, R.Right),
               side(R.Bottom, -Int64(AOffset.Bottom), R.Top, R.Bottom));
}

// Unlike dxSkinContentRect this does not hold the sides within R: negative amounts enlarge the
// rectangle, and the limit is the coordinate range itself. The sums are made in 64 bits and
// clamped before they are narrowed to int.
TRect dxSkinDeflatedRect(const TRect& R, Int64 ALeft, Int64 ATop, Int64 ARight, Int64 ABottom) {
  const auto side = [](Int64 AValue) {
    return int(std::clamp<Int64>(AValue, -dxSkinMaxCoordinate, dxSkinMaxCoordinate));
  };
  return TRect(side(R.Left + ALeft), side(R.Top + ATop), side(R.Right - ARight), side(R.Bottom - ABottom));
}

// ---------------------------------------------------------------------------
// TdxSkinCanvas
// ---------------------------------------------------------------------------

TdxSkinCanvas::~TdxSkinCanvas() {
  // Closing a buffered canvas copies the buffer to the source DC, so that DC must still be valid
  // here if EndPaint was not called before.
  if (FGraphics || FBuffer) EndPaint();
}

bool TdxSkinCanvas::IsDoubleBufferNeeded(HDC DC) {
  // NUMCOLORS is -1 for devices of more than 8 bits per pixel, so a value above 1 means a device
  // with a small colour table. Together with the depth test this buffers everything up to 16 bits,
  // while a 32-bit DC is painted directly.
  return GetDeviceCaps(DC, NUMCOLORS) > 1 || GetDeviceCaps(DC, BITSPIXEL) <= 16;
}

bool TdxSkinCanvas::IsRectVisible(HDC DC, const TRect& R) {
  return R.Width() > 0 && R.Height() > 0 && RectVisible(DC, AsRECT(R));
}

// Opens the canvas on DC for the area R and must be paired with EndPaint before the next
// BeginPaint, since the handles are overwritten here without being released.
void TdxSkinCanvas::BeginPaint(HDC DC, const TRect& R) {
  FRect = R;
  FSourceDC = DC;
  FDC = DC;
  if (IsDoubleBufferNeeded(DC)) {
    FBuffer = Make<TcxBitmap>(R.Width(), R.Height(), pf32bit);
    HDC bufferDC = FBuffer->Canvas()->Handle();
    // The buffer starts with what the DC already shows, so translucent drawing blends with the
    // real background and untouched pixels come back unchanged. The copy comes before the origin
    // is moved, because its target is given in the buffer's own coordinates from 0,0.
    cxCopyDCRect(bufferDC, DC, TRect(0, 0, R.Width(), R.Height()), R.TopLeft());
    // With this origin, drawing code goes on using R's coordinates: the point R.Left, R.Top lands
    // on the buffer's pixel 0,0.
    SetWindowOrgEx(bufferDC, R.Left, R.Top, nullptr);
    FDC = bufferDC;
  }
  FGraphics = nullptr;
  // Without GDI+ the canvas stays usable with a null graphics: solid fills go to FDC, and
  // StretchPart throws TGdiFallback.
  if (dxIsGdiPlusReady() && GdipCreateFromHDC(FDC, &FGraphics) != GpOk) FGraphics = nullptr;
}

// Opens the canvas on an existing graphics and takes it over: EndPaint deletes it. As there is no
// FDC, the drawing methods ask for no clip box, and nothing is buffered.
void TdxSkinCanvas::BeginPaintEx(GpGraphics* AGraphics, const TRect& R) {
  FRect = R;
  FSourceDC = nullptr;
  FDC = nullptr;
  FGraphics = AGraphics;
}

void TdxSkinCanvas::EndPaint() {
  // The graphics goes first, as it draws on the buffer that is copied and freed below. Handles are
  // cleared as they are released, so a second call finds nothing to do.
  if (FGraphics) GdipDeleteGraphics(FGraphics);
  FGraphics = nullptr;
  if (FBuffer) {
    HDC bufferDC = FBuffer->Canvas()->Handle();
    // BitBlt reads the source in logical coordinates, so the origin moved by BeginPaint has to go
    // back before 0,0 means the buffer's first pixel again.
    SetWindowOrgEx(bufferDC, 0, 0, nullptr);
    const int saved = SaveDC(FSourceDC);
    BitBlt(FSourceDC, FRect.Left, FRect.Top, FRect.Width(), FRect.Height(), bufferDC, 0, 0, SRCCOPY);
    RestoreDC(FSourceDC, saved);
    FreeAndNil(FBuffer);
  }
  FDC = nullptr;
  FSourceDC = nullptr;
}

void TdxSkinCanvas::SetInterpolationMode(GpInterpolationMode AMode) {
  if (FGraphics) CheckStatus(GdipSetInterpolationMode(FGraphics, AMode));
}

void TdxSkinCanvas::FillRectByColor(const TRect& R, TColor AColor) {
  if (R.IsEmpty()) return;
  // There are three routes: FDC directly when there is no graphics, a DC borrowed from the
  // graphics, and a GDI+ brush when none can be borrowed. A borrowed DC must be released before
  // the graphics is used again, as GDI+ refuses calls on it until then.
  if (FDC && !FGraphics) return GdiFillRect(FDC, R, AColor);
  if (!FGraphics) return;
  HDC dc = nullptr;
  if (GdipGetDC(FGraphics, &dc) == GpOk && dc) {
    GdiFillRect(dc, R, AColor);
    GdipReleaseDC(FGraphics, dc);
    return;
  }
  // A graphics on a GDI+ bitmap without a device context of its own.
  GpBrush* brush = nullptr;
  CheckStatus(GdipCreateSolidFill(dxMakeGpColor(AColor), &brush));
  const GpStatus status = GdipFillRectangleI(FGraphics, brush, R.Left, R.Top, R.Width(), R.Height());
  // The brush is deleted before the status is checked, because CheckStatus may throw.
  GdipDeleteBrush(brush);
  CheckStatus(status);
}

void TdxSkinCanvas::FillRectByBrush(const TRect& R, GpBrush* ABrush, TColor AFallbackColor) {
  // The fallback colour is filled opaque, so any translucency of the brush is lost on this route.
  if (!FGraphics || !ABrush) return FillRectByColor(R, AFallbackColor);
  CheckStatus(GdipFillRectangleI(FGraphics, ABrush, R.Left, R.Top, R.Width(), R.Height()));
}

void TdxSkinCanvas::FillRectByGradient(const TRect& R, TColor AColor1, TColor AColor2, TdxSkinGradientMode AMode) {
  if (R.IsEmpty()) return;
  // Without a usable second colour there is no gradient to make, and the first colour fills the
  // rectangle.
  if (AColor2 == AColor1 || AColor2 == clNone || AColor2 == clDefault) return FillRectByColor(R, AColor1);
  if (AMode == gmHorizontal || AMode == gmVertical) {
    // FDC is used directly only when no graphics is open on it; otherwise the DC is borrowed from
    // the graphics and given back after the fill.
    HDC dc = FDC && !FGraphics ? FDC : nullptr;
    bool release = false;
    if (!dc && FGraphics && GdipGetDC(FGraphics, &dc) == GpOk && dc) release = true;
    if (dc) {
      dxFillGradientRect(dc, R, AColor1, AColor2, AMode == gmHorizontal);
      if (release) GdipReleaseDC(FGraphics, dc);
      return;
    }
  }
  // Reached by diagonal gradients, and by straight ones for which no DC was found. Without GDI+
  // the first colour alone has to do.
  if (!FGraphics) return FillRectByColor(R, AColor1);
  dxGpFillGradientRect(FGraphics, R, dxMakeGpColor(AColor1), dxMakeGpColor(AColor2),
                       AMode == gmForwardDiagonal ? 2 : AMode == gmBackwardDiagonal ? 3 : AMode == gmVertical ? 1 : 0);
}

void TdxSkinCanvas::DrawImage(TdxPNGImage* AImage, const TRect& ADest, const TRect& ASource) {
  // Nearest neighbour keeps the pixels of a frame drawn at its own size unblended. The mode stays
  // set on the graphics, which is why DrawImageWithMargines sets its own before it draws.
  SetInterpolationMode(InterpolationModeNearestNeighbor);
  StretchPart(AImage, ADest, ASource);
}

void TdxSkinCanvas::StretchPart(TdxPNGImage* AImage, const TRect& ADest, const TRect& ASource) {
  // This exception is the signal to the outer Draw to repeat the whole picture through GDI.
  if (!FGraphics) throw TGdiFallback();
  GpImage* image = AImage->Handle() ? AImage->Handle()->Handle() : nullptr;
  int sw = ASource.Width(), sh = ASource.Height();
  // In 64 bits: a destination wider or taller than the int range counts
  // (the background of a whole scrolled area) has no int width.
  const Int64 dw = Int64(ADest.Right) - ADest.Left, dh = Int64(ADest.Bottom) - ADest.Top;
  if (!image || sw < 1 || sh < 1 || dw < 1 || dh < 1) return;
  // As the picture class draws: stretching up would blend in the pixels beyond the source.
  if (sw < dw && sw > 1) --sw;
  // A source 10 pixels high stretched to 30 is read as 9. One of a single pixel stays as it is,
  // since a height of 0 would leave nothing to draw.
  if (sh < dh && sh > 1) --sh;
  if (dw <= INT_MAX && dh <= INT_MAX) {
    if (!dxGpIsRectVisible(FGraphics, ADest)) return;
    CheckStatus(GdipDrawImageRectRectI(FGraphics, image, ADest.Left, ADest.Top, int(dw), int(dh), ASource.Left,
                                       ASource.Top, sw, sh, UnitPixel, nullptr, nullptr, nullptr));
    return;
  }
  // Only the piece that can show is drawn, from the source piece that
  // stretches onto it: the DC's clip box, or else as much as an int spans.
  TRect visible(std::max(ADest.Left, -(INT_MAX / 2)), std::max(ADest.Top, -(INT_MAX / 2)),
                std::min(ADest.Right, INT_MAX / 2), std::min(ADest.Bottom, INT_MAX / 2));
  RECT clip;
  if (FDC) {
    // The clip box comes in the DC's logical coordinates, the same ones ADest uses, so the two can
    // be intersected directly. If it cannot be had, the limits above stay in force.
    const int region = GetClipBox(FDC, &clip);
    if (region == NULLREGION) return;
    if (region != ERROR)
      visible = TRect(std::max<int>(visible.Left, clip.left), std::max<int>(visible.Top, clip.top),
                      std::min<int>(visible.Right, clip.right), std::min<int>(visible.Bottom, clip.bottom));
  }
  if (visible.IsEmpty() || !dxGpIsRectVisible(FGraphics, visible)) return;
  // The source piece is widened to whole pixels: a piece much thinner than a
  // pixel is drawn as nothing. Its destination reaches beyond the visible
  // piece and is cut there by the clipping.
  const double scaleX = double(dw) / sw, scaleY = double(dh) / sh;
  // For a destination from -1,500,000,000 to 1,500,000,000 and sw = 100, scaleX is 30,000,000. A
  // visible piece from 0 to 1000 gives u0 = 50 and u1 = 51, so one source pixel is drawn, from 0
  // on and 30,000,000 wide, and clipping cuts the rest.
  const double u0 = std::floor((double(visible.Left) - ADest.Left) / scaleX);
  const double v0 = std::floor((double(visible.Top) - ADest.Top) / scaleY);
  const double u1 = std::min<double>(sw, std::ceil((double(visible.Right) - ADest.Left) / scaleX));
  const double v1 = std::min<double>(sh, std::ceil((double(visible.Bottom) - ADest.Top) / scaleY));
  if (u1 <= u0 || v1 <= v0) return;
  CheckStatus(GdipDrawImageRectRect(FGraphics, image, REAL(ADest.Left + u0 * scaleX), REAL(ADest.Top + v0 * scaleY),
                                    REAL((u1 - u0) * scaleX), REAL((v1 - v0) * scaleY), REAL(ASource.Left + u0),
                                    REAL(ASource.Top + v0), REAL(u1 - u0), REAL(v1 - v0), UnitPixel, nullptr, nullptr,
                                    nullptr));
}

void TdxSkinCanvas::TilePart(TdxPNGImage* AImage, const TRect& D, const TRect& S) {
  if (S.IsEmpty() || !FGraphics) return;
  GpImage* texture = AImage->Handle() ? AImage->Handle()->Handle() : nullptr;
  if (!texture) return;
  // Only the tiles that can show are made: D may be far larger than any
  // device (the background of a whole scrolled area), and neither a bitmap of
  // its size nor a loop over all its tiles would end well. A starts at the
  // corner of the first tile that shows, counted from D's corner, so the
  // pattern stays where it would be.
  TRect visible = D;
  RECT clip;
  if (FDC) {
    const int region = GetClipBox(FDC, &clip);
    if (region == NULLREGION) return;
    if (region != ERROR) {
      visible = TRect(std::max<int>(D.Left, clip.left), std::max<int>(D.Top, clip.top),
                      std::min<int>(D.Right, clip.right), std::min<int>(D.Bottom, clip.bottom));
      if (visible.IsEmpty()) return;
    }
  }
  // Asked of the part that shows: D itself may be wider than the int range
  // counts, and its width no int at all.
  if (visible.IsEmpty() || !dxGpIsRectVisible(FGraphics, visible)) return;
  // Integer division drops the part of a tile, so the skip is a whole number of tiles. With D.Left
  // = 0, tiles 8 wide and the visible part starting at 20, it is 20 / 8 * 8 = 16, and A begins at
  // 16.
  const Int64 skipX = (Int64(visible.Left) - D.Left) / S.Width() * S.Width();
  const Int64 skipY = (Int64(visible.Top) - D.Top) / S.Height() * S.Height();
  const TRect A(int(D.Left + skipX), int(D.Top + skipY), visible.Right, visible.Bottom);
  // If one tile covers A both ways, the loop below draws it in a single step and no brush is
  // needed.
  if (S.Width() < A.Width() || S.Height() < A.Height()) {
    GpBrush* brush = nullptr;
    if (GdipCreateTexture2I(texture, WrapModeTile, S.Left, S.Top, S.Width(), S.Height(), &brush) == GpOk && brush) {
      GpBitmap* bitmap = nullptr;
      GpGraphics* graphics = nullptr;
      GpStatus status = GdipCreateBitmapFromScan0(A.Width(), A.Height(), 0, PixelFormat32bppPARGB, nullptr, &bitmap);
      if (status == GpOk) status = GdipGetImageGraphicsContext(bitmap, &graphics);
      // The fill starts at 0,0 of a separate bitmap, because a texture brush counts its pattern
      // from the origin of the graphics. Filled straight onto FGraphics, the pattern would not
      // begin at A's corner.
      if (status == GpOk) status = GdipFillRectangleI(graphics, brush, 0, 0, A.Width(), A.Height());
      if (graphics) GdipDeleteGraphics(graphics);
      // Each step runs only if the one before succeeded, while the objects are released either
      // way. Any failure leads on to the tile loop below, so it is not reported here.
      if (status == GpOk) status = GdipDrawImageRectI(FGraphics, bitmap, A.Left, A.Top, A.Width(), A.Height());
      if (bitmap) GdipDisposeImage(bitmap);
      GdipDeleteBrush(brush);
      if (status == GpOk) return;
    }
  }
  // Tile by tile, from A's top-left corner; the last column and row are cut.
  const int columns = (A.Width() + S.Width() - 1) / S.Width();
  // The division rounds up so that a partial tile counts: an area 50 high with tiles of 16 gives
  // (50 + 15) / 16 = 4 rows, the last one 2 pixels high.
  const int rows = (A.Height() + S.Height() - 1) / S.Height();
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < columns; ++column) {
      TRect tile(A.Left + column * S.Width(), A.Top + row * S.Height(), 0, 0);
      tile.Right = std::min(tile.Left + S.Width(), A.Right);
      tile.Bottom = std::min(tile.Top + S.Height(), A.Bottom);
      // The source is cut to the tile's size, so a partial tile at the edge is cropped and not
      // squeezed.
      const TRect source(S.Left, S.Top, S.Left + tile.Width(), S.Top + tile.Height());
      StretchPart(AImage, tile, source);
    }
}

void TdxSkinCanvas::DrawImageWithMargines(TdxSkinImage* AImage, const TRect&, const TdxSkinPartsVisibility& AVisibility,
                                          const TdxSkinNineParts& ADestParts, const TdxSkinNineParts& ASourceParts) {
  SetInterpolationMode(0);
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column) {
      const int part = column * 3 + row;
      if (!AVisibility[part]) continue;
      // A gradient takes the place of the picture in the centre part; the eight parts around it
      // still come from the texture.
      if (part == 4 && AImage->GradientBeginColor() != clNone)
        FillRectByGradient(ADestParts[part], AImage->GradientBeginColor(), AImage->GradientEndColor(),
                           AImage->Gradient());
      else if (AImage->Stretch() == smTile)
        TilePart(AImage->Texture(), ADestParts[part], ASourceParts[part]);
      else
        StretchPart(AImage->Texture(), ADestParts[part], ASourceParts[part]);
    }
}

// ---------------------------------------------------------------------------
// TdxSkinImage drawing
// ---------------------------------------------------------------------------

void TdxSkinImage::DrawEx(TdxSkinCanvas* ACanvas, const TRect& ARect, int AImageIndex, TdxSkinElementState AState) {
  // With no picture, the gradient alone is drawn, and only in the centre: the margins stay free.
  // If they leave no centre, parts[4] is empty and the fill does nothing.
  if (Empty()) {
    if (FGradientBeginColor == clNone) return;
    TdxSkinPartsVisibility visibility;
    std::fill(std::begin(visibility), std::end(visibility), true);
    TdxSkinNineParts parts;
    dxSkinCutNineParts(ARect, FMargins, true, visibility, parts);
    ACanvas->FillRectByGradient(parts[4], FGradientBeginColor, FGradientEndColor, FGradient);
    return;
  }
  const TRect source = StateBounds(AImageIndex, AState);
  if (FStretch == smNoResize) {
    TRect dest;
    if (CenteredFrame(ARect, source, dest)) ACanvas->DrawImage(Texture(), dest, source);
    return;
  }
  TdxSkinPartsVisibility visibility;
  std::fill(std::begin(visibility), std::end(visibility), true);
  TdxSkinNineParts sourceParts, destParts;
  dxSkinCutNineParts(source, FMargins, false, visibility, sourceParts);
  dxSkinCutNineParts(ARect, FMargins, true, visibility, destParts);
  ACanvas->DrawImageWithMargines(this, ARect, visibility, destParts, sourceParts);
}

void TdxSkinImage::Draw(HDC DC, const TRect& ARect, int AImageIndex, TdxSkinElementState AState) {
  const TSize size = Size();
  if (size.cx <= 0 || size.cy <= 0 || !TdxSkinCanvas::IsRectVisible(DC, ARect)) return;
  TdxSkinCanvas canvas;
  canvas.BeginPaint(DC, ARect);
  try {
    DrawEx(&canvas, ARect, AImageIndex, AState);
  } catch (TGdiFallback&) {
    // The canvas is closed before GDI draws. A buffer copied back later would overwrite what GDI
    // has put on the DC.
    canvas.EndPaint();
    GdiDrawImage(DC, this, ARect, AImageIndex, AState);
    return;
  } catch (...) {
    canvas.EndPaint();
    throw;
  }
  canvas.EndPaint();
}

// Resizes the bitmap to one frame and draws the frame into it. clNone leaves the background as it
// is, clDefault fills it with the brush the canvas already has, and any other colour is set on
// that brush first.
void TdxSkinImage::GetBitmap(int AImageIndex, TdxSkinElementState AState, TBitmap* ABitmap, TColor ABkColor) {
  const TSize size = Size();
  ABitmap->SetSize(size.cx, size.cy);
  const TRect r(0, 0, size.cx, size.cy);
  if (ABkColor != clNone) {
    if (ABkColor != clDefault) ABitmap->Canvas()->Brush()->SetColor(ABkColor);
    ABitmap->Canvas()->FillRect(r);
  }
  Draw(ABitmap->Canvas()->Handle(), r, AImageIndex, AState);
}

// Rebuilds the texture with its frames in the order of AStates, image after image. The frames are
// read from a bitmap of the old texture and written to a separate target, so none is overwritten
// before it has been copied.
void TdxSkinImage::SetStateMapping(const std::vector<TdxSkinElementState>& AStates) {
  if (Texture()->Empty()) return;
  const TSize size = Size();
  if (size.cx <= 0 || size.cy <= 0) return;
  TObjectPtr<TcxBitmap32> target(Make<TcxBitmap32>(FTexture->Width(), FTexture->Height(), true));
  TObjectPtr<TBitmap> source(FTexture->GetAsBitmap());
  if (!source) return;
  int slot = 0;
  for (int index = 0; index < ImageCount(); ++index)
    for (TdxSkinElementState state : AStates) {
      // A state the picture does not have takes no slot, so the frames that follow close up.
      if (!FStates.Contains(state)) continue;
      const TRect from = StateBounds(index, state);
      // Slots run on across the images: with three states present, the second image begins at slot
      // 3, which for frames 16 wide in a horizontal layout is x = 48.
      const int x = FImageLayout == ilHorizontal ? slot * size.cx : 0;
      const int y = FImageLayout == ilVertical ? slot * size.cy : 0;
      BitBlt(target->Canvas()->Handle(), x, y, size.cx, size.cy, source->Canvas()->Handle(), from.Left, from.Top,
             SRCCOPY);
      ++slot;
    }
  FTexture->SetBitmap(target.get());
  Changed();
}

// ---------------------------------------------------------------------------
// Elements
// ---------------------------------------------------------------------------

void TdxSkinElement::DrawContent(TdxSkinCanvas* ACanvas, const TRect& ARect, int AImageIndex,
                                 TdxSkinElementState AState) {
  // The colour is needed only where it can show: with no picture, with one that keeps its own size
  // and may not cover the element, or with translucency. GDI drawing in Draw repeats this
  // condition, and the two must stay the same.
  if (FIsColorAssigned && (FImage->Empty() || FImage->Stretch() == smNoResize || IsAlphaUsed())) {
    if (FAlpha == 255)
      ACanvas->FillRectByColor(ARect, FColor);
    else
      ACanvas->FillRectByBrush(ARect, FBrush, FColor);
  }
  // The order decides what covers what: borders lie over the picture, and the glyph, placed within
  // the content offsets, over both.
  FImage->DrawEx(ACanvas, ARect, AImageIndex, AState);
  FBorders->Draw(ACanvas, ARect);
  FGlyph->DrawEx(ACanvas, dxSkinContentRect(ARect, FContentOffset), AImageIndex, AState);
}

void TdxSkinElement::Draw(HDC DC, const TRect& ARect, int AImageIndex, TdxSkinElementState AState) {
  if (ARect.IsEmpty() || !RectVisible(DC, AsRECT(ARect))) return;
  // The element reuses one canvas for all its draws, so every way out of this method has to pass
  // EndPaint before the next BeginPaint.
  FCanvas->BeginPaint(DC, ARect);
  try {
    DrawContent(FCanvas, ARect, AImageIndex, AState);
  } catch (TGdiFallback&) {
    FCanvas->EndPaint();
    // The same steps through GDI alone.
    if (FIsColorAssigned && (FImage->Empty() || FImage->Stretch() == smNoResize || IsAlphaUsed()))
      GdiFillRect(DC, ARect, FColor);
    GdiDrawImage(DC, FImage, ARect, AImageIndex, AState);
    // Each border is drawn on the DC itself, since the canvas is already closed.
    for (int i = 0; i < 4; ++i) FBorders->Items(TcxBorder(i))->Draw(DC, ARect);
    GdiDrawImage(DC, FGlyph, dxSkinContentRect(ARect, FContentOffset), AImageIndex, AState);
    return;
  } catch (...) {
    FCanvas->EndPaint();
    throw;
  }
  FCanvas->EndPaint();
}

void TdxSkinEmptyElement::Draw(HDC DC, const TRect& ARect, int, TdxSkinElementState) {
  // A white area with a red frame marks the place of an element that has nothing to draw. The
  // white brush is a stock object and is not deleted, unlike the red one.
  FillRect(DC, AsRECT(ARect), static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FrameRect(DC, AsRECT(ARect), red);
  DeleteObject(red);
}

TdxSkinCustomPersistentObject* TdxSkinEmptyElement::NewOfSameClass() const { return Make<TdxSkinEmptyElement>(); }

// The band never leaves the bounds: a thickness read from a skin file may be
// negative or far larger than the element.
static TRect BorderBand(const TRect& B, TcxBorder AKind, int AThin) {
  // The thickness is limited by the side it is measured along: width for left and right, height
  // for top and bottom. In an element 10 wide, a left border of 25 becomes 10 and one of -3
  // becomes 0, an empty band.
  const Int64 extent = AKind == bLeft || AKind == bRight ? Int64(B.Right) - B.Left : Int64(B.Bottom) - B.Top;
  AThin = int(std::clamp<Int64>(AThin, 0, std::max<Int64>(extent, 0)));
  switch (AKind) {
    case bLeft: return TRect(B.Left, B.Top, B.Left + AThin, B.Bottom);
    case bTop: return TRect(B.Left, B.Top, B.Right, B.Top + AThin);
    case bRight: return TRect(B.Right - AThin, B.Top, B.Right, B.Bottom);
    default: return TRect(B.Left, B.Bottom - AThin, B.Right, B.Bottom);
  }
}

void TdxSkinBorder::DrawEx(TdxSkinCanvas* ACanvas, const TRect& ABounds) {
  if (FColor == clNone) return;
  ACanvas->FillRectByColor(BorderBand(ABounds, FKind, FThin), FColor);
}

void TdxSkinBorder::Draw(HDC DC, const TRect& ABounds) {
  if (FColor == clNone) return;
  GdiFillRect(DC, BorderBand(ABounds, FKind, FThin), FColor);
}

void TdxSkinBorders::Draw(TdxSkinCanvas* ACanvas, const TRect& ABounds) {
  for (TdxSkinBorder* border : FBorders) border->DrawEx(ACanvas, ABounds);
}

// ---------------------------------------------------------------------------
// Caches
// ---------------------------------------------------------------------------

int TdxSkinElementCache::RenderCount() { return renderCount; }

TdxSkinElementCache::~TdxSkinElementCache() { FreeRenderings(); }

void TdxSkinElementCache::FreeRenderings() {
  // The function pointer is tested along with the image. If it is null, the image handle is just
  // dropped.
  if (FCache && GdipDisposeImage) GdipDisposeImage(FCache);
  FCache = nullptr;
  FreeAndNil(FCacheOpaque);
}

void TdxSkinElementCache::Flush() {
  FElement = nullptr;
  FRect = TRect();
  FreeRenderings();
}

// Makes sure the cache holds a rendering of this element, either in FCache with alpha or in
// FCacheOpaque without, but not in both.
void TdxSkinElementCache::CheckCacheState(TdxSkinElement* AElement, const TRect& R, TdxSkinElementState AState,
                                          int AImageIndex) {
  // The element's stamp tells a changed element (or another one made where a
  // freed one was) from the one rendered: nobody need flush the cache for it.
  const UInt64 stamp = AElement ? AElement->ChangeStamp() : 0;
  // Only the size of R counts, not its position, because the rendering is made at 0,0 and can be
  // copied anywhere. FElement is compared but not dereferenced, so it may still hold the address
  // of a freed element.
  if (AElement == FElement && stamp == FElementStamp && AState == FState && AImageIndex == FImageIndex &&
      R.Width() == FRect.Width() && R.Height() == FRect.Height() && (FCache || FCacheOpaque))
    return;
  FElement = AElement;
  FElementStamp = stamp;
  FState = AState;
  FImageIndex = AImageIndex;
  FRect = R;
  FreeRenderings();
  // The old rendering is already gone at this point, so for no element or an empty rectangle Draw
  // finds nothing to copy.
  if (!AElement || R.IsEmpty()) return;
  // A rendering an error cut short is none: kept, it would be copied for
  // every later draw of the same element and never be made whole.
  bool rendered = false;
  TFinally forget{[&] {
    if (!rendered) Flush();
  }};
  FIsAlphaBlendUsed = AElement->IsAlphaUsed() && dxIsGdiPlusReady();
  const TRect target(0, 0, R.Width(), R.Height());
  ++renderCount;
  if (FIsAlphaBlendUsed) {
    GpGraphics* graphics = nullptr;
    if (GdipCreateBitmapFromScan0(target.Right, target.Bottom, 0, PixelFormat32bppPARGB, nullptr, &FCache) == GpOk &&
        GdipGetImageGraphicsContext(FCache, &graphics) == GpOk) {
      TdxSkinCanvas canvas;
      // The canvas now owns the graphics, so each path below must reach EndPaint, which deletes
      // it.
      canvas.BeginPaintEx(graphics, target);
      try {
        AElement->DrawContent(&canvas, target, AImageIndex, AState);
        canvas.EndPaint();
        rendered = true;
        return;
      } catch (TGdiFallback&) {
        canvas.EndPaint();
      } catch (...) {
        canvas.EndPaint();
        throw;
      }
    }
    // No alpha rendering here: an opaque one over white.
    if (FCache) GdipDisposeImage(FCache);
    // Cleared so that FreeRenderings does not dispose of the same image a second time.
    FCache = nullptr;
    FIsAlphaBlendUsed = false;
  }
  FCacheOpaque = Make<TcxBitmap>(target.Right, target.Bottom, pf32bit);
  // Draw is used here and not DrawContent, because it opens a canvas on the bitmap's DC and
  // handles the fallback to GDI itself.
  AElement->Draw(FCacheOpaque->Canvas()->Handle(), target, AImageIndex, AState);
  rendered = true;
}

// An opaque rendering replaces what is on the DC, while one with alpha is blended over it. With
// neither, nothing is drawn.
void TdxSkinElementCache::Draw(HDC DC, const TRect& R) {
  if (FCacheOpaque) {
    cxCopyDCRect(DC, FCacheOpaque->Canvas()->Handle(), R, TPoint(0, 0));
  } else if (FCache) {
    GpGraphics* graphics = nullptr;
    if (GdipCreateFromHDC(DC, &graphics) != GpOk) return;
    GdipDrawImageRectI(graphics, FCache, R.Left, R.Top, R.Width(), R.Height());
    GdipDeleteGraphics(graphics);
  }
}

void TdxSkinElementCache::DrawEx(HDC DC, TdxSkinElement* AElement, const TRect& R, TdxSkinElementState AState,
                                 int AImageIndex) {
  // The check has to come first: Draw copies whatever is held, without asking which element or
  // state it belongs to.
  CheckCacheState(AElement, R, AState, AImageIndex);
  Draw(DC, R);
}

void TdxSkinElementCacheList::DrawElement(HDC DC, TdxSkinElement* AElement, const TRect& R,
                                          TdxSkinElementState AState, int AImageIndex) {
  TdxSkinElementCache* cache = nullptr;
  for (int i = 0; i < Count() && !cache; ++i) {
    auto* item = static_cast<TdxSkinElementCache*>(Items(i));
    // State and image index are not part of the match. A button that turns hot at the same place
    // renders anew in its existing cache and takes no second entry.
    if (item->Element() == AElement && item->Rect() == R) cache = item;
  }
  if (!cache) {
    cache = Make<TdxSkinElementCache>();
    Add(cache);
    // A found cache is not moved within the list, so the oldest is the one created first, even if
    // it was used a moment ago.
    RemoveOldest();
  }
  cache->DrawEx(DC, AElement, R, AState, AImageIndex);
}

void TdxSkinElementCacheList::SetCacheListLimit(int AValue) {
  // Checked before anything changes, so a refused value leaves the old limit in force. A lower one
  // takes effect at once through RemoveOldest.
  if (AValue < 1) throw EdxSkin(Format(cxLookUpResourceString(&sdxSkinCacheListLimitBelowOne), {AValue}));
  FCacheListLimit = AValue;
  RemoveOldest();
}

// The newest, last in the list, always stays: the limit is at least one.
void TdxSkinElementCacheList::RemoveOldest() {
  while (Count() > FCacheListLimit) {
    TObject* oldest = Items(0);
    // The entry leaves the list before the object is freed, so the list does not hold a pointer to
    // a freed cache.
    TList::Delete(0);
    TObject::Free(oldest);
  }
}

// ---------------------------------------------------------------------------
// TdxSkinPartStream
// ---------------------------------------------------------------------------

void TdxSkinPartStream::Initialize(Int64 APosStart, Int64 APosEnd) {
  // Both ends are positions in the source stream. The source is not moved here, so a caller whose
  // source stands elsewhere has to seek before reading, as LoadSkin does. An end before the start
  // gives an empty window.
  FPosStart = APosStart;
  FPosEnd = std::max(APosStart, APosEnd);
}

void TdxSkinPartStream::InitializeEx(TStream* ASource, Int64 APosStart, Int64 APosEnd) {
  FSource = ASource;
  Initialize(APosStart, APosEnd);
}

int TdxSkinPartStream::Read(void* Buffer, int Count) {
  if (!FSource || Count <= 0) return 0;
  // The window has no position of its own: it uses the source's, so reading through either one
  // moves both.
  const Int64 position = FSource->Position();
  if (position < FPosStart || position >= FPosEnd) return 0;
  // Reading stops at the window's end: with a window from 100 to 150 and the source at 140, a
  // request for 20 bytes is cut to 10.
  return FSource->Read(Buffer, int(std::min<Int64>(Count, FPosEnd - position)));
}

int TdxSkinPartStream::Write(const void* Buffer, int Count) {
  if (!FSource) return 0;
  const int result = FSource->Write(Buffer, Count);
  // A write is not held back by the window's end; the end moves to wherever the source stands
  // afterwards.
  FPosEnd = FSource->Position();
  return result;
}

Int64 TdxSkinPartStream::Seek(Int64 Offset, TSeekOrigin Origin) {
  if (!FSource) return 0;
  Int64 target;
  switch (Origin) {
    case soBeginning: target = FPosStart + Offset; break;
    case soCurrent: target = FSource->Position() + Offset; break;
    default: target = FPosEnd + Offset; break;
  }
  // The target is held within the window, and the result counts from its start. In a window from
  // 100 to 150, seeking to 60 from the beginning aims at 160, stops at 150 and returns 50; seeking
  // -10 from the end returns 40.
  target = std::clamp(target, FPosStart, FPosEnd);
  return FSource->Seek(target, soBeginning) - FPosStart;
}
