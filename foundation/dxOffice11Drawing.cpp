#include "foundation/dxOffice11.h"

#include "foundation/cxGraphicsRoutines.h"

#include "platform/gui/GdiAccounting.h"

#include <algorithm>
#include <optional>

namespace {

using TGradientFill = BOOL(WINAPI*)(HDC, PTRIVERTEX, ULONG, PVOID, ULONG, ULONG);

HMODULE msimgLibrary = nullptr;
TGradientFill gradientFill = nullptr;
int gDxOffice11DrawingUsers = 0;

int ColorChannel(TColor rgb, int shift) { return (rgb >> shift) & 0xFF; }
TColor ColorFromChannels(int r, int g, int b) { return r | (g << 8) | (b << 16); }

const RECT* RectOf(const TRect& r) { return reinterpret_cast<const RECT*>(&r); }

// A solid brush that lives for one drawing call.
class TTempBrush {
 public:
  explicit TTempBrush(TColor color) {
    LOGBRUSH brush{BS_SOLID, static_cast<COLORREF>(ColorToRGB(color)), 0};
    handle_ = GdiCreateBrush(brush);
  }
  ~TTempBrush() {
    if (handle_) GdiDeleteObject(handle_);
  }
  TTempBrush(const TTempBrush&) = delete;
  TTempBrush& operator=(const TTempBrush&) = delete;
  HBRUSH Handle() const { return handle_; }

 private:
  HBRUSH handle_ = nullptr;
};

// The palette brush, or (while the palette has no users and so no brushes)
// a temporary brush of the palette colour.
class TPaletteBrush {
 public:
  TPaletteBrush(HBRUSH given, HBRUSH paletteBrush, TColor paletteColor) {
    if (given)
      handle_ = given;
    else if (paletteBrush)
      handle_ = paletteBrush;
    else
      handle_ = temp_.emplace(paletteColor).Handle();
  }
  HBRUSH Handle() const { return handle_; }

 private:
  std::optional<TTempBrush> temp_;
  HBRUSH handle_ = nullptr;
};

// An empty or inverted rectangle fills nothing: the system would fill it
// swapped, over whatever lies beside it.
void FillWithBrush(HDC dc, const TRect& r, HBRUSH brush) {
  if (!r.IsEmpty()) FillRect(dc, RectOf(r), brush);
}

// The band colour i of S bands (S >= 1) from c1 to c2: a single band has c1
// (the divisor S - 1 would be zero).
TColor BandColor(TColor c1, TColor c2, int i, int s) {
  if (s <= 1) return c1;
  int channels[3];
  for (int k = 0; k < 3; ++k) {
    const int a = ColorChannel(c1, 8 * k), b = ColorChannel(c2, 8 * k);
    channels[k] = std::clamp(a + MulDiv(i, b - a, s - 1), 0, 255);
  }
  return ColorFromChannels(channels[0], channels[1], channels[2]);
}

// The platform's MulDiv (nearest, halves away from zero; -1 for a zero
// divisor) over 64-bit values: an extent across the whole int range does not
// fit in an int.
long long MulDiv64(long long a, long long b, long long c) {
  if (c == 0) return -1;
  if (c < 0) {
    a = -a;
    c = -c;
  }
  const long long product = a * b;
  return ((a < 0) == (b < 0) ? product + c / 2 : product - c / 2) / c;
}

// The extent of R along the gradient and where it starts, in 64 bits.
long long Extent(const TRect& r, bool horizontal) {
  return horizontal ? static_cast<long long>(r.Right) - r.Left
                    : static_cast<long long>(r.Bottom) - r.Top;
}

TRect BandRect(const TRect& r, bool horizontal, int from, int to) {
  return horizontal ? TRect(from, r.Top, to, r.Bottom) : TRect(r.Left, from, r.Right, to);
}

}  // namespace

bool dxGradientFillAvailable() { return gradientFill != nullptr; }

void dxOffice11Initialize() {
  if (gDxOffice11DrawingUsers++ > 0) return;
  msimgLibrary = LoadLibraryW(L"msimg32.dll");
  if (msimgLibrary)
    gradientFill = reinterpret_cast<TGradientFill>(
        reinterpret_cast<void (*)()>(GetProcAddress(msimgLibrary, "GradientFill")));
}

void dxOffice11Finalize() {
  if (gDxOffice11DrawingUsers == 0 || --gDxOffice11DrawingUsers > 0) return;
  // Users that never left must not keep GDI objects past shutdown.
  while (dxOffice11ColorsUserCount() > 0) dxRemoveOffice11ColorsUser();
  gradientFill = nullptr;
  if (msimgLibrary) FreeLibrary(msimgLibrary);
  msimgLibrary = nullptr;
}

void dxFillSolidRect(HDC dc, const TRect& r, TColor color) {
  if (r.IsEmpty()) return;
  TTempBrush brush(color);
  FillWithBrush(dc, r, brush.Handle());
}

void dxFrameSolidRect(HDC dc, const TRect& r, TColor color) {
  TTempBrush brush(color);
  FrameRect(dc, RectOf(r), brush.Handle());
}

void dxFillLinearBands(HDC dc, const TRect& r, TColor color1, bool horizontal, TColor color2) {
  const TColor c1 = ColorToRGB(color1), c2 = ColorToRGB(color2);
  const int start = horizontal ? r.Left : r.Top;
  const int end = horizontal ? r.Right : r.Bottom;
  const long long n = Extent(r, horizontal);
  if (n <= 0 || r.IsEmpty()) return;
  const int s = static_cast<int>(std::min<long long>(n, 256));
  int from = start;
  for (int i = 0; i < s && from < end; ++i) {
    const int to = static_cast<int>(std::min<long long>(start + MulDiv64(i + 1, n, s), end));
    if (to <= from) continue;
    TTempBrush brush(BandColor(c1, c2, i, s));
    FillWithBrush(dc, BandRect(r, horizontal, from, to), brush.Handle());
    from = to;
  }
}

void dxFillGradientRect(HDC dc, const TRect& r, TColor color1, bool horizontal, TColor color2) {
  // The system's gradient, like its fill, draws an inverted rectangle swapped.
  if (r.IsEmpty()) return;
  const TColor c1 = ColorToRGB(color1), c2 = ColorToRGB(color2);
  if (c1 == c2) {
    dxFillSolidRect(dc, r, c1);
    return;
  }
  if (!gradientFill) {
    dxFillLinearBands(dc, r, c1, horizontal, c2);
    return;
  }
  // A rectangle no device shows whole is drawn where the DC shows it, its ends
  // taking the colours the whole gradient has there: the system's gradient
  // goes wrong over long extents (its channels wrap beyond 32767 pixels) and
  // the int range, and the drawing is the same either way.
  const TRect shown = cxDrawableRect(dc, r);
  if (shown.IsEmpty()) return;
  const long long start = horizontal ? r.Left : r.Top;
  const long long extent = (horizontal ? static_cast<long long>(r.Right) : r.Bottom) - start;
  const long long from = (horizontal ? shown.Left : shown.Top) - start;
  const long long to = (horizontal ? static_cast<long long>(shown.Right) : shown.Bottom) - start;
  // The 16-bit vertex channel of the gradient at offset AAt of AExtent.
  auto channel = [](TColor AC1, TColor AC2, int AShift, long long AAt, long long AExtent) {
    const long long a = ColorChannel(AC1, AShift) << 8, b = ColorChannel(AC2, AShift) << 8;
    return static_cast<COLOR16>(a + (b - a) * AAt / AExtent);
  };
  auto vertex = [&](int x, int y, long long at) {
    TRIVERTEX v{};
    v.x = x;
    v.y = y;
    v.Red = channel(c1, c2, 0, at, extent);
    v.Green = channel(c1, c2, 8, at, extent);
    v.Blue = channel(c1, c2, 16, at, extent);
    v.Alpha = 0;
    return v;
  };
  TRIVERTEX vertices[2] = {vertex(shown.Left, shown.Top, from),
                           vertex(shown.Right, shown.Bottom, to)};
  GRADIENT_RECT gradient{0, 1};
  gradientFill(dc, vertices, 2, &gradient, 1, horizontal ? GRADIENT_FILL_RECT_H : GRADIENT_FILL_RECT_V);
}

void dxFillGradientRect(HDC dc, const TRect& r, TColor color1, TColor color2, bool horizontal) {
  dxFillGradientRect(dc, r, color1, horizontal, color2);
}

TColor dxGetGradientColorAt(const TRect& r, int pos, TColor color1, bool horizontal, TColor color2) {
  const TColor c1 = ColorToRGB(color1), c2 = ColorToRGB(color2);
  const int start = horizontal ? r.Left : r.Top;
  const long long n = Extent(r, horizontal);
  if (n <= 0) return c1;
  const int s = static_cast<int>(std::min<long long>(n, 256));
  const int i = static_cast<int>(
      std::clamp<long long>(MulDiv64(static_cast<long long>(pos) - start + 1, s, n) - 1, 0, s - 1));
  return BandColor(c1, c2, i, s);
}

TColor dxGetGradientColorAt(const TRect& r, int pos, TColor color1, TColor color2, bool horizontal) {
  return dxGetGradientColorAt(r, pos, color1, horizontal, color2);
}

void dxFillBandedGradient(HDC dc, const TRect& r, TColor color1, bool horizontal, TColor color2) {
  const TColor c1 = ColorToRGB(color1), c2 = ColorToRGB(color2);
  if (c1 == c2) {
    dxFillSolidRect(dc, r, c1);
    return;
  }
  const int start = horizontal ? r.Left : r.Top;
  const long long n = Extent(r, horizontal);
  if (n <= 0) return;
  const long long h = n / 2;
  const int midpoint = dxOffice11Palette.GradientMidpoint;
  long long first[3], middle[3], slope[3], base[3], last[3];
  for (int k = 0; k < 3; ++k) {
    first[k] = ColorChannel(c1, 8 * k);
    last[k] = ColorChannel(c2, 8 * k);
    middle[k] = first[k] - MulDiv64(first[k] - last[k], midpoint, 200);
    // With a one-pixel extent (h = 0) only the middle band is drawn: the
    // segment ends that would divide by h are never used.
    slope[k] = h > 0 ? first[k] - MulDiv64(first[k] - middle[k], n, h) : first[k];
    base[k] = h > 0 ? last[k] + MulDiv64(middle[k] - last[k], n, h) : last[k];
  }
  // One brush and fill per row, so only the rows the DC can show are filled:
  // the painters fill a bar's whole gradient through clips of a few pixels,
  // and a brush per hidden row would cost hundreds of objects a paint.
  TRect shown = cxDrawableRect(dc, r);
  RECT clip{};
  const int clipKind = GetClipBox(dc, &clip);
  if (clipKind == NULLREGION) return;
  if (clipKind != ERROR)
    shown = TRect(std::max<int>(shown.Left, clip.left), std::max<int>(shown.Top, clip.top),
                  std::min<int>(shown.Right, clip.right), std::min<int>(shown.Bottom, clip.bottom));
  if (shown.IsEmpty()) return;
  const long long firstShown = static_cast<long long>(horizontal ? shown.Left : shown.Top) - start;
  const long long lastShown = static_cast<long long>(horizontal ? shown.Right : shown.Bottom) - start;
  for (long long i = firstShown; i < lastShown && i < n; ++i) {
    int channels[3];
    for (int k = 0; k < 3; ++k) {
      long long value;
      if (i < h)
        value = first[k] + MulDiv64(i, slope[k] - first[k], n - 1);
      else if (i == h)
        value = middle[k];
      else
        value = base[k] + MulDiv64(i, last[k] - base[k], n - 1);
      channels[k] = static_cast<int>(std::clamp<long long>(value, 0, 255));
    }
    TTempBrush brush(ColorFromChannels(channels[0], channels[1], channels[2]));
    const int at = static_cast<int>(start + i);
    FillWithBrush(dc, BandRect(r, horizontal, at, at + 1), brush.Handle());
  }
}

void dxFillBandedGradient(HDC dc, const TRect& r, TColor color1, TColor color2, bool horizontal) {
  dxFillBandedGradient(dc, r, color1, horizontal, color2);
}

void dxFrameRectContrastAware(HDC dc, const TRect& r) {
  if (dxIsButtonFaceBlack() || dxIsHighContrastColoredText()) {
    dxFrameSolidRect(dc, r, clHighlightText);
    return;
  }
  TPaletteBrush brush(nullptr, dxOffice11Palette.SelectedFrameBrush, dxOffice11Palette.SelectedFrame);
  FrameRect(dc, RectOf(r), brush.Handle());
}

void dxDrawGripDots(HDC dc, const TRect& r, bool vertical, HBRUSH lightBrush, HBRUSH darkBrush) {
  const TdxOffice11Palette& p = dxOffice11Palette;
  TPaletteBrush light(lightBrush, p.GripLightBrush, p.GripLight);
  TPaletteBrush dark(darkBrush, p.GripDarkBrush, p.GripDark);
  const long long length = Extent(r, !vertical);
  const int rest = static_cast<int>(length % 4);
  const int offset = rest <= 1 ? rest : rest / 2;
  TRect cell = vertical ? Bounds(r.Left, r.Top + offset, 4, 4) : Bounds(r.Left + offset, r.Top, 4, 4);
  // One cell per 4 pixels: the cells before those the DC shows are skipped.
  const TRect shown = cxDrawableRect(dc, r);
  if (shown.IsEmpty()) return;
  const long long ahead = ((vertical ? static_cast<long long>(shown.Top) - cell.Top
                                     : static_cast<long long>(shown.Left) - cell.Left) - 4) / 4;
  if (ahead > 0) {
    const int by = static_cast<int>(ahead * 4);
    cell = vertical ? Bounds(cell.Left, cell.Top + by, 4, 4) : Bounds(cell.Left + by, cell.Top, 4, 4);
  }
  while (vertical ? cell.Bottom <= r.Bottom && cell.Top < shown.Bottom
                  : cell.Right <= r.Right && cell.Left < shown.Right) {
    FillWithBrush(dc, Bounds(cell.Left + 1, cell.Top + 1, 2, 2), light.Handle());
    FillWithBrush(dc, Bounds(cell.Left, cell.Top, 2, 2), dark.Handle());
    if (vertical)
      cell = Bounds(cell.Left, cell.Top + 4, 4, 4);
    else
      cell = Bounds(cell.Left + 4, cell.Top, 4, 4);
  }
}

void dxDrawGripTriangle(HDC dc, const TRect& r, TColor lightColor, TColor darkColor) {
  // The rows start from the corner whatever R's size: an empty or inverted
  // rectangle would put dots over its neighbours.
  if (r.IsEmpty()) return;
  std::optional<TTempBrush> light, dark;
  if (lightColor != clDefault) light.emplace(lightColor);
  if (darkColor != clDefault) dark.emplace(darkColor);
  // Null stands for the palette's brush.
  const HBRUSH lightBrush = light ? light->Handle() : nullptr;
  const HBRUSH darkBrush = dark ? dark->Handle() : nullptr;
  // The rows are 12 pixels wide and tall: a smaller grip shows the part of
  // them that falls inside it, not dots over what lies beside it.
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, r.Left, r.Top, r.Right, r.Bottom);
  TRect strip(r.Right - 12, r.Bottom - 3, r.Right, r.Bottom);
  for (int row = 0; row < 3; ++row) {
    dxDrawGripDots(dc, strip, false, lightBrush, darkBrush);
    strip = TRect(strip.Left + 4, strip.Top - 4, strip.Right, strip.Bottom - 4);
  }
  RestoreDC(dc, saved);
}

void dxDrawArrowGlyph(HDC dc, const TRect& r, bool horizontal, int size, bool highlighted,
                      bool enabled) {
  // The arrow is centred on R at its own size: with no room at all it would
  // stand over the neighbours.
  if (r.IsEmpty()) return;
  const TdxOffice11Palette& p = dxOffice11Palette;
  TColor color;
  if (!enabled)
    color = p.DisabledText;
  else if (highlighted && dxIsButtonFaceWhite())
    color = clWhite;
  else
    color = p.Text;
  const int s = size;
  POINT points[3];
  // A right arrow is s wide and 2s - 1 high, a down arrow the other way round;
  // each is centred on its own extent in each direction (centring a direction
  // by the other direction's extent would leave it (s - 1) / 2 pixels off
  // centre both ways).
  if (horizontal) {
    const int x = (r.Left + r.Right - s) / 2, y = (r.Top + r.Bottom - (2 * s - 1)) / 2;
    points[0] = {x, y};
    points[1] = {x, y + 2 * s - 2};
    points[2] = {x + s - 1, y + s - 1};
  } else {
    const int x = (r.Left + r.Right - (2 * s - 1)) / 2, y = (r.Top + r.Bottom - s) / 2;
    points[0] = {x, y};
    points[1] = {x + 2 * s - 2, y};
    points[2] = {x + s - 1, y + s - 1};
  }
  const COLORREF rgb = static_cast<COLORREF>(ColorToRGB(color));
  HPEN pen = GdiCreatePen(PS_SOLID, 1, rgb);
  TTempBrush brush(rgb);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, brush.Handle());
  Polygon(dc, points, 3);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  GdiDeleteObject(pen);
}

void dxDrawArrowInRect(HDC dc, const TRect& r, bool horizontal, bool enabled, bool highlighted) {
  const int n = horizontal ? r.Width() - 8 : r.Height() - 6;
  const int size = std::max((n % 2 != 0 ? 1 : 0) + (n - 1) / 2, 3);
  dxDrawArrowGlyph(dc, r, horizontal, size, highlighted, enabled);
}
