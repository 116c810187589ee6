// The walk over a metafile's records before any of them reaches the system.
//
// The system's players trust what they are given: a record of size 0 makes the
// enhanced player loop for ever, a handle index indexes its table unchecked,
// a bitmap or a text record is read as far as its own counts say, and the
// conversion of an old-style metafile does the same with 16-bit records. So
// every record is checked here first: its size and place in the data, the
// handle slots it names, the bitmaps, strings, regions, points and counts it
// carries. A metafile with one record that does not pass is refused whole.
#include "platform/gui/MetafileRecords.h"

#include "platform/gui/GraphicsInternal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace metafilerecords {
namespace {

using U64 = std::uint64_t;

// A bitmap embedded in a metafile is decoded at its full size; larger ones
// can only be damage (8192 x 4096 pixels).
constexpr U64 kMaxBitmapPixels = U64(1) << 25;
// A mask is copied into a brush, and a masked or transparent blit copies its
// whole area through bitmaps of its own, in logical units (2048 x 2048).
constexpr U64 kMaxMaskedPixels = U64(1) << 22;
// The system builds a region one rectangle at a time, at a cost that grows
// with the square of their count: a region may hold so many, and the squares
// of all of a metafile's regions add up to at most so much.
constexpr U64 kMaxRegionRects = 4096;
constexpr U64 kRegionWork = U64(1) << 25;
// Run-length data is decoded into a clip region run by run, the same way:
// kept small.
constexpr U64 kMaxRunLengthBytes = 0x2000;
constexpr U64 kMaxRunLengthPixels = U64(1) << 22;

// A picture's side in hundredths of a millimetre: ten metres, beyond any
// picture shown; the picture's size in pixels comes from it.
constexpr std::int64_t kMaxFrame = 1000000;

constexpr DWORD kPalMono = 2;   // the mono brush's "no colour table" usage

// Record types the system's headers do not name.
constexpr DWORD kEmrDrawEscape = 105, kEmrExtEscape = 106, kEmrSmallTextOut = 108, kEmrNamedEscape = 110,
                kEmrSetLinkedUfis = 119;

// A record's bytes. Reads go only to offsets checked with Holds first.
class TRecord {
 public:
  // `room`: the bytes from the record's start to the end of the data.
  TRecord(const Byte* p, size_t size, size_t room = 0) : p_(p), size_(size), room_(room ? room : size) {}
  size_t Size() const { return size_; }
  bool Holds(U64 at, U64 length) const { return at <= size_ && length <= size_ - at; }
  bool DataHolds(U64 at, U64 length) const { return at <= room_ && length <= room_ - at; }
  const Byte* At(size_t at) const { return p_ + at; }
  DWORD U32(size_t at) const { return ReadRaw<DWORD>(p_ + at); }
  LONG I32(size_t at) const { return ReadRaw<LONG>(p_ + at); }
  WORD U16(size_t at) const { return ReadRaw<WORD>(p_ + at); }
  SHORT I16(size_t at) const { return ReadRaw<SHORT>(p_ + at); }

 private:
  const Byte* p_;
  size_t size_;
  size_t room_;
};

// ---------------------------------------------------------------------------
// Bitmaps
// ---------------------------------------------------------------------------

U64 Magnitude(LONG v) { return v < 0 ? U64(-std::int64_t(v)) : U64(v); }

// The area a masked or transparent blit copies through bitmaps of its own.
bool SoundMaskedArea(LONG width, LONG height) { return Magnitude(width) * Magnitude(height) <= kMaxMaskedPixels; }

enum class TDibUse {
  Blit,          // read whole into a bitmap
  Scans,         // read line by line, only the given count of lines
  AlphaBlend,    // copied into a new section: the bits must not be longer
  Mono,          // a brush pattern or mask: may be a mono bitmap without colour table
};

// A bitmap (header and colour table in `info`, pixels elsewhere), as the
// system reads one: whether every byte it reads lies in the given sizes
// (`infoRoom`: the bytes from `info` to the end of the record).
bool SoundDib(const Byte* info, U64 infoSize, U64 infoRoom, U64 bitsSize, DWORD usage, TDibUse use,
              DWORD scans = 0) {
  if (infoSize < 12) return false;
  const DWORD headerSize = ReadRaw<DWORD>(info);
  std::int64_t width = 0, height = 0;
  WORD planes = 0, bitCount = 0;
  DWORD compression = BI_RGB, sizeImage = 0, clrUsed = 0;
  U64 entry = usage == DIB_RGB_COLORS ? 4 : 2;
  if (headerSize == sizeof(BITMAPCOREHEADER)) {
    width = ReadRaw<WORD>(info + 4);
    height = ReadRaw<WORD>(info + 6);
    planes = ReadRaw<WORD>(info + 8);
    bitCount = ReadRaw<WORD>(info + 10);
    if (usage == DIB_RGB_COLORS) entry = 3;
  } else if (headerSize >= sizeof(BITMAPINFOHEADER) && headerSize <= sizeof(BITMAPV5HEADER) &&
             headerSize <= infoSize) {
    width = ReadRaw<LONG>(info + 4);
    height = ReadRaw<LONG>(info + 8);
    planes = ReadRaw<WORD>(info + 12);
    bitCount = ReadRaw<WORD>(info + 14);
    compression = ReadRaw<DWORD>(info + 16);
    sizeImage = ReadRaw<DWORD>(info + 20);
    clrUsed = ReadRaw<DWORD>(info + 32);
  } else {
    return false;
  }
  if (usage == kPalMono) {
    // No table of its own: the system still reads two colours after the
    // header, which must lie in the record.
    if (use != TDibUse::Mono || bitCount != 1 || U64(headerSize) + 8 > infoRoom) return false;
    entry = 0;
  } else if (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS) {
    return false;
  }
  if (planes != 1) return false;
  // The recorders copy as many bytes as the header's image size says.
  if (sizeImage > bitsSize) return false;
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
    return false;
  if (width <= 0 || height == 0) return false;
  const U64 rows = static_cast<U64>(height < 0 ? -height : height);
  if (U64(width) * rows > (use == TDibUse::Mono ? kMaxMaskedPixels : kMaxBitmapPixels)) return false;
  const bool runLength = compression == BI_RLE8 || compression == BI_RLE4;
  if (compression == BI_BITFIELDS) {
    // Three masks after the first 40 bytes of the header, whatever its size:
    // each one run of bits of the pixel, none sharing a bit.
    if ((bitCount != 16 && bitCount != 32) || infoSize < 52) return false;
    DWORD seen = 0;
    for (int i = 0; i < 3; ++i) {
      const DWORD mask = ReadRaw<DWORD>(info + 40 + 4 * i);
      if (!mask || (mask + (mask & (~mask + 1))) & mask || (bitCount == 16 && mask > 0xFFFF) || (mask & seen))
        return false;
      seen |= mask;
    }
  } else if (compression == BI_RLE8 || compression == BI_RLE4) {
    if (bitCount != (compression == BI_RLE8 ? 8 : 4) || height < 0) return false;
    if (use == TDibUse::Scans || use == TDibUse::AlphaBlend) return false;
  } else if (compression != BI_RGB) {
    return false;
  }
  // The colour table as the system sizes it.
  const U64 maxColours = bitCount <= 8 ? U64(1) << bitCount : 256;
  if (clrUsed > maxColours) return false;
  U64 colours = clrUsed ? clrUsed : (bitCount <= 8 ? U64(1) << bitCount : 0);
  if (headerSize == sizeof(BITMAPCOREHEADER)) colours = bitCount <= 8 ? U64(1) << bitCount : 0;
  const U64 masks = compression == BI_BITFIELDS && headerSize == sizeof(BITMAPINFOHEADER) ? 12 : 0;
  // The header, masks and colour table lie within the header's bytes.
  if (U64(headerSize) + masks + colours * entry > infoSize) return false;
  if (runLength) {
    if (sizeImage < 2 || sizeImage > bitsSize || sizeImage > kMaxRunLengthBytes) return false;
    return U64(width) * rows <= kMaxRunLengthPixels;
  }
  const U64 stride = (U64(width) * bitCount + 31) / 32 * 4;
  U64 lines = rows;
  if (use == TDibUse::Scans) {
    if (scans > rows) return false;
    lines = scans;
  }
  if (stride * lines > bitsSize) return false;
  if (use == TDibUse::AlphaBlend && bitsSize > stride * rows) return false;
  return true;
}

// Where the pixels of a packed bitmap start, after the header, masks and
// colour table, as the system places them; 0 for no header it knows.
U64 PackedInfoSize(const Byte* info, U64 available, DWORD usage) {
  if (available < 12) return 0;
  const DWORD headerSize = ReadRaw<DWORD>(info);
  if (headerSize == sizeof(BITMAPCOREHEADER)) {
    const WORD bitCount = ReadRaw<WORD>(info + 10);
    const U64 colours = bitCount <= 8 ? U64(1) << bitCount : 0;
    return headerSize + colours * (usage == DIB_RGB_COLORS ? 3 : 2);
  }
  if (headerSize < sizeof(BITMAPINFOHEADER) || headerSize > available) return 0;
  const WORD bitCount = ReadRaw<WORD>(info + 14);
  const DWORD compression = ReadRaw<DWORD>(info + 16);
  const DWORD clrUsed = ReadRaw<DWORD>(info + 32);
  const U64 colours = clrUsed ? std::min<U64>(clrUsed, 256) : (bitCount <= 8 ? U64(1) << bitCount : 0);
  const U64 header = std::max<U64>(headerSize, compression == BI_BITFIELDS ? 52 : 40);
  return header + colours * (usage == DIB_RGB_COLORS ? 4 : 2);
}

// ---------------------------------------------------------------------------
// Enhanced metafiles
// ---------------------------------------------------------------------------

// The smallest size of each record type; 0 for the types no metafile holds.
constexpr DWORD kMinSize[] = {
    0,                                      // 0
    88,                                     // EMR_HEADER
    28, 28, 28, 28, 28,                     // POLYBEZIER, POLYGON, POLYLINE, POLYBEZIERTO, POLYLINETO
    32, 32,                                 // POLYPOLYLINE, POLYPOLYGON
    16, 16, 16, 16,                         // SETWINDOWEXTEX, SETWINDOWORGEX, SETVIEWPORTEXTEX, SETVIEWPORTORGEX
    16,                                     // SETBRUSHORGEX
    20,                                     // EOF
    20,                                     // SETPIXELV
    12, 12, 12, 12, 12, 12, 12,             // SETMAPPERFLAGS .. SETTEXTALIGN
    32,                                     // SETCOLORADJUSTMENT
    12, 12,                                 // SETTEXTCOLOR, SETBKCOLOR
    16,                                     // OFFSETCLIPRGN
    16,                                     // MOVETOEX
    8,                                      // SETMETARGN
    24, 24,                                 // EXCLUDECLIPRECT, INTERSECTCLIPRECT
    24, 24,                                 // SCALEVIEWPORTEXTEX, SCALEWINDOWEXTEX
    8, 12,                                  // SAVEDC, RESTOREDC
    32, 36,                                 // SETWORLDTRANSFORM, MODIFYWORLDTRANSFORM
    12,                                     // SELECTOBJECT
    28, 24,                                 // CREATEPEN, CREATEBRUSHINDIRECT
    12,                                     // DELETEOBJECT
    28,                                     // ANGLEARC
    24, 24, 32,                             // ELLIPSE, RECTANGLE, ROUNDRECT
    40, 40, 40,                             // ARC, CHORD, PIE
    12,                                     // SELECTPALETTE
    16,                                     // CREATEPALETTE
    20, 16, 8,                              // SETPALETTEENTRIES, RESIZEPALETTE, REALIZEPALETTE
    24,                                     // EXTFLOODFILL
    16,                                     // LINETO
    40,                                     // ARCTO
    28,                                     // POLYDRAW
    12, 12,                                 // SETARCDIRECTION, SETMITERLIMIT
    8, 8, 8,                                // BEGINPATH, ENDPATH, CLOSEFIGURE
    24, 24, 24,                             // FILLPATH, STROKEANDFILLPATH, STROKEPATH
    8, 8,                                   // FLATTENPATH, WIDENPATH
    12, 8,                                  // SELECTCLIPPATH, ABORTPATH
    0,                                      // 69: none
    12,                                     // GDICOMMENT
    32, 40, 28, 28,                         // FILLRGN, FRAMERGN, INVERTRGN, PAINTRGN
    16,                                     // EXTSELECTCLIPRGN
    100, 108, 128, 140,                     // BITBLT, STRETCHBLT, MASKBLT, PLGBLT
    76, 80,                                 // SETDIBITSTODEVICE, STRETCHDIBITS
    104,                                    // EXTCREATEFONTINDIRECTW
    76, 76,                                 // EXTTEXTOUTA, EXTTEXTOUTW
    28, 28, 28, 28, 28,                     // POLYBEZIER16 .. POLYLINETO16
    32, 32,                                 // POLYPOLYLINE16, POLYPOLYGON16
    28,                                     // POLYDRAW16
    32, 32,                                 // CREATEMONOBRUSH, CREATEDIBPATTERNBRUSHPT
    52,                                     // EXTCREATEPEN
    40, 40,                                 // POLYTEXTOUTA, POLYTEXTOUTW
    12,                                     // SETICMMODE
    340, 12, 12,                            // CREATECOLORSPACE, SETCOLORSPACE, DELETECOLORSPACE
    12, 28,                                 // GLSRECORD, GLSBOUNDEDRECORD
    48,                                     // PIXELFORMAT
    16, 16,                                 // DRAWESCAPE, EXTESCAPE
    0,                                      // 107: none
    36,                                     // SMALLTEXTOUT
    16,                                     // FORCEUFIMAPPING
    20,                                     // NAMEDESCAPE
    24,                                     // COLORCORRECTPALETTE
    20, 20,                                 // SETICMPROFILEA, SETICMPROFILEW
    108,                                    // ALPHABLEND
    12,                                     // SETLAYOUT
    108,                                    // TRANSPARENTBLT
    0,                                      // 117: none
    36,                                     // GRADIENTFILL
    12,                                     // SETLINKEDUFIS
    16,                                     // SETTEXTJUSTIFICATION
    24,                                     // COLORMATCHTOTARGETW
    608,                                    // CREATECOLORSPACEW
};
static_assert(std::size(kMinSize) == EMR_CREATECOLORSPACEW + 1);

// ---------------------------------------------------------------------------
// The enhanced player's transforms and the size of what it draws
// ---------------------------------------------------------------------------

// The player draws ellipses, arcs, filled shapes, wide pens and glyphs at
// their full size on the device, before any clipping, at a cost in time and
// memory that grows with that size. Drawn into a rectangle, the picture's
// frame fills the rectangle, so what a record draws is measured in frames:
// it must stay within kReach frames around the picture, pens and glyphs may
// be at most twice the frame's smaller side, and the curves and fills of all
// records together may span at most kWorkFrames frames.
constexpr double kReach = 32;
constexpr double kWorkFrames = 16384;
// Glyphs of text records that carry a scale of their own, in device pixels.
constexpr double kMaxGlyph = 4096;

struct TXform {
  double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
};

// `a` applied first, then `b`.
TXform Then(const TXform& a, const TXform& b) {
  return {a.m11 * b.m11 + a.m12 * b.m21, a.m11 * b.m12 + a.m12 * b.m22, a.m21 * b.m11 + a.m22 * b.m21,
          a.m21 * b.m12 + a.m22 * b.m22, a.dx * b.m11 + a.dy * b.m21 + b.dx, a.dx * b.m12 + a.dy * b.m22 + b.dy};
}

bool Finite(const TXform& x) {
  return std::isfinite(x.m11) && std::isfinite(x.m12) && std::isfinite(x.m21) && std::isfinite(x.m22) &&
         std::isfinite(x.dx) && std::isfinite(x.dy);
}

// Whether the system keeps drawing with it: finite, and far from singular
// (the system refuses a singular transform and keeps the one before).
bool Invertible(const TXform& x) { return Finite(x) && std::fabs(x.m11 * x.m22 - x.m12 * x.m21) > 1e-24; }

// How much longer a length gets at most.
double Stretch(const TXform& x) { return std::sqrt(x.m11 * x.m11 + x.m12 * x.m12 + x.m21 * x.m21 + x.m22 * x.m22); }

TXform XformAt(const TRecord& r, size_t at) {
  auto f = [&](size_t i) { return double(ReadRaw<float>(r.At(at + 4 * i))); };
  return {f(0), f(1), f(2), f(3), f(4), f(5)};
}

// The player keeps a mapping mode, window and viewport and a world transform
// of its own, as the system does, and sets the device context's transform
// from them; this follows it in the reference device's pixels.
class TPlayback {
 public:
  // The frame in hundredths of a millimetre, and the reference device.
  TPlayback(const RECT& frame, SIZE devicePixels, SIZE deviceMillimetres)
      : pixels_(devicePixels), millimetres_(deviceMillimetres) {
    // From the reference device's pixels to frames: the frame is (0, 0) to (1, 1).
    const double x = double(devicePixels.cx) / (deviceMillimetres.cx * 100.0);
    const double y = double(devicePixels.cy) / (deviceMillimetres.cy * 100.0);
    const double width = (double(frame.right) - frame.left) * x, height = (double(frame.bottom) - frame.top) * y;
    toFrame_ = {1 / width, 0, 0, 1 / height, -frame.left * x / width, -frame.top * y / height};
  }

  // Records that change the state; false for a state the player cannot be
  // followed into.
  bool Apply(DWORD type, const TRecord& r) {
    TState& s = state_;
    switch (type) {
      case EMR_SETMAPMODE: {
        const int mode = int(r.U32(8));
        if (s.mode == mode && (mode == MM_ISOTROPIC || mode == MM_ANISOTROPIC)) return true;
        s.mode = mode;
        SetMapMode();
        return Update();
      }
      case EMR_SETWINDOWORGEX:
        s.windowOrg = {double(r.I32(8)), double(r.I32(12))};
        return Update();
      case EMR_SETVIEWPORTORGEX:
        s.viewportOrg = {double(r.I32(8)), double(r.I32(12))};
        return Update();
      case EMR_SETWINDOWEXTEX: case EMR_SETVIEWPORTEXTEX: {
        if (s.mode != MM_ISOTROPIC && s.mode != MM_ANISOTROPIC) return true;
        TPair& extent = type == EMR_SETWINDOWEXTEX ? s.windowExt : s.viewportExt;
        extent = {double(r.I32(8)), double(r.I32(12))};
        if (s.mode == MM_ISOTROPIC && !FixIsotropic()) return false;
        return Update();
      }
      case EMR_SCALEVIEWPORTEXTEX: case EMR_SCALEWINDOWEXTEX: {
        if (s.mode != MM_ISOTROPIC && s.mode != MM_ANISOTROPIC) return true;
        const LONG xNum = r.I32(8), xDenom = r.I32(12), yNum = r.I32(16), yDenom = r.I32(20);
        if (!xNum || !xDenom || !yNum || !yDenom) return true;
        TPair& extent = type == EMR_SCALEWINDOWEXTEX ? s.windowExt : s.viewportExt;
        extent.x = MulDiv(int(extent.x), xNum, xDenom);
        extent.y = MulDiv(int(extent.y), yNum, yDenom);
        if (extent.x == 0) extent.x = 1;
        if (extent.y == 0) extent.y = 1;
        if (s.mode == MM_ISOTROPIC && !FixIsotropic()) return false;
        return Update();
      }
      case EMR_SETWORLDTRANSFORM:
        s.world = XformAt(r, 8);
        return Update();
      case EMR_MODIFYWORLDTRANSFORM: {
        const TXform x = XformAt(r, 8);
        switch (r.U32(32)) {
          case MWT_IDENTITY:
            s.world = TXform();
            return Update();
          case MWT_LEFTMULTIPLY:
            // Applied to the device context's transform as it stands.
            s.world = Then(x, s.world);
            device_ = Then(x, device_);
            known_ = Invertible(device_);
            return true;
          case MWT_RIGHTMULTIPLY:
            s.world = Then(s.world, x);
            return Update();
          default:
            return true;
        }
      }
      case EMR_SAVEDC:
        saved_.push_back({state_, device_, known_, pen_, glyph_});
        return true;
      case EMR_RESTOREDC: {
        // Only steps back among the metafile's own saved states: a level
        // counted from the bottom would reach those of whoever draws it.
        const LONG level = r.I32(8);
        if (level >= 0 || size_t(-std::int64_t(level)) > saved_.size()) return false;
        const TSaved back = saved_[saved_.size() - size_t(-std::int64_t(level))];
        saved_.resize(saved_.size() - size_t(-std::int64_t(level)));
        state_ = back.state;
        device_ = back.device;
        known_ = back.known;
        pen_ = back.pen;
        glyph_ = back.glyph;
        return true;
      }
      default:
        return true;
    }
  }

  // A selected pen (its width in logical units, 0 for a cosmetic one) and font
  // (its height or width, whichever is larger).
  void SelectPen(double width) { pen_ = width; }
  void SelectFont(double size) { glyph_ = size; }

  // Whether points drawn now land near the picture, with the pen's width.
  bool Points(const TRecord& r, size_t at, U64 count, bool shorts, double work = 0, size_t stride = 0) {
    Bounds bounds;
    const TXform framed = Framed();
    if (!stride) stride = shorts ? 4 : 8;
    for (U64 i = 0; i < count; ++i) {
      const size_t p = at + size_t(i) * stride;
      if (shorts) bounds.Add(framed, r.I16(p), r.I16(p + 2));
      else bounds.Add(framed, r.I32(p), r.I32(p + 4));
    }
    return Drawn(bounds, work);
  }
  // A rectangle given as left, top, right, bottom.
  bool Box(const TRecord& r, size_t at, double work = 0) {
    Bounds bounds;
    const TXform framed = Framed();
    bounds.Add(framed, r.I32(at), r.I32(at + 4));
    bounds.Add(framed, r.I32(at + 8), r.I32(at + 4));
    bounds.Add(framed, r.I32(at), r.I32(at + 12));
    bounds.Add(framed, r.I32(at + 8), r.I32(at + 12));
    return Drawn(bounds, work);
  }
  // A rectangle given as a corner and a size.
  bool Area(LONG x, LONG y, LONG cx, LONG cy) {
    Bounds bounds;
    const TXform framed = Framed();
    bounds.Add(framed, x, y);
    bounds.Add(framed, double(x) + cx, y);
    bounds.Add(framed, x, double(y) + cy);
    bounds.Add(framed, double(x) + cx, double(y) + cy);
    return known_ && Within(bounds);
  }
  bool Circle(LONG x, LONG y, DWORD radius) {
    Bounds bounds;
    const TXform framed = Framed();
    for (int i = 0; i < 4; ++i)
      bounds.Add(framed, double(x) + (i & 1 ? 1.0 : -1.0) * radius, double(y) + (i & 2 ? 1.0 : -1.0) * radius);
    return Drawn(bounds, 1);
  }
  // Region rectangles, in logical units or in the reference device's own.
  bool Rectangles(const TRecord& r, size_t at, U64 count, bool logical) {
    if (logical && !known_) return false;
    const TXform x = logical ? Then(device_, toFrame_) : toFrame_;
    Bounds bounds;
    for (U64 i = 0; i < count; ++i) {
      const size_t p = at + size_t(i) * 16;
      bounds.Add(x, r.I32(p), r.I32(p + 4));
      bounds.Add(x, r.I32(p + 8), r.I32(p + 12));
    }
    return Within(bounds);
  }
  // Text at the current transform, or at one of its own in device units.
  bool Text(const TRecord& r, size_t reference, const TXform* own = nullptr) {
    if (own) return Finite(*own) && glyph_ * Stretch(*own) <= kMaxGlyph;
    if (!Stroke(glyph_)) return false;
    Bounds bounds;
    bounds.Add(Framed(), r.I32(reference), r.I32(reference + 4));
    return Within(bounds);
  }
  // Strokes and fills of what a path holds.
  bool Pen() const { return Stroke(pen_); }
  // A stroke of the given width in logical units.
  bool Stroke(double width) const { return known_ && width * Stretch(Framed()) <= 2; }

 private:
  struct TPair {
    double x, y;
  };
  struct TState {
    int mode = MM_TEXT;
    TPair windowOrg{0, 0}, windowExt{1, 1}, viewportOrg{0, 0}, viewportExt{1, 1};
    TXform world;
  };
  struct TSaved {
    TState state;
    TXform device;
    bool known;
    double pen, glyph;
  };
  struct Bounds {
    double left = HUGE_VAL, top = HUGE_VAL, right = -HUGE_VAL, bottom = -HUGE_VAL;
    bool finite = true;
    void Add(const TXform& x, double px, double py) {
      const double X = px * x.m11 + py * x.m21 + x.dx, Y = px * x.m12 + py * x.m22 + x.dy;
      if (!std::isfinite(X) || !std::isfinite(Y)) finite = false;
      left = std::min(left, X);
      right = std::max(right, X);
      top = std::min(top, Y);
      bottom = std::max(bottom, Y);
    }
  };

  // The current transform, from logical units to frames.
  TXform Framed() const { return Then(device_, toFrame_); }

  static bool Within(const Bounds& b) {
    return b.finite && b.left >= -kReach && b.right <= 1 + kReach && b.top >= -kReach && b.bottom <= 1 + kReach;
  }
  // Shapes drawn with the pen: near the picture, the pen of bounded width,
  // and, for curves and fills (`work` 1), counted against the whole's work.
  bool Drawn(const Bounds& b, double work) {
    if (!known_ || !Within(b) || !Pen()) return false;
    if (work > 0 && b.left <= b.right) {
      work_ += (b.right - b.left) + (b.bottom - b.top);
      if (work_ > kWorkFrames) return false;
    }
    return true;
  }

  void SetMapMode() {
    TState& s = state_;
    const double horzSize = millimetres_.cx, vertSize = millimetres_.cy;
    const double horzRes = pixels_.cx, vertRes = pixels_.cy;
    auto metric = [&](double perMillimetreX, double perMillimetreY) {
      s.windowExt = {perMillimetreX, perMillimetreY};
      s.viewportExt = {horzRes, -vertRes};
    };
    switch (s.mode) {
      case MM_TEXT:
        s.windowExt = s.viewportExt = {1, 1};
        break;
      case MM_LOMETRIC: case MM_ISOTROPIC:
        metric(horzSize * 10, vertSize * 10);
        break;
      case MM_HIMETRIC:
        metric(horzSize * 100, vertSize * 100);
        break;
      case MM_LOENGLISH:
        metric(MulDiv(1000, int(horzSize), 254), MulDiv(1000, int(vertSize), 254));
        break;
      case MM_HIENGLISH:
        metric(MulDiv(10000, int(horzSize), 254), MulDiv(10000, int(vertSize), 254));
        break;
      case MM_TWIPS:
        metric(MulDiv(14400, int(horzSize), 254), MulDiv(14400, int(vertSize), 254));
        break;
      default:
        break;
    }
  }

  // The isotropic mode keeps one unit as long in both directions by
  // shortening one side of the viewport; as the player does it, in integers.
  bool FixIsotropic() {
    TState& s = state_;
    const double xdim = std::fabs(s.viewportExt.x * millimetres_.cx / (pixels_.cx * s.windowExt.x));
    const double ydim = std::fabs(s.viewportExt.y * millimetres_.cy / (pixels_.cy * s.windowExt.y));
    if (!std::isfinite(xdim) || !std::isfinite(ydim) || xdim == 0 || ydim == 0) return false;
    double& side = xdim > ydim ? s.viewportExt.x : s.viewportExt.y;
    const double least = side >= 0 ? 1 : -1;
    side = std::floor(side * (xdim > ydim ? ydim / xdim : xdim / ydim) + 0.5);
    if (side == 0) side = least;
    return true;
  }

  // The device context's transform from the player's state. The system
  // refuses a singular one and keeps the one before; one that is nearly so,
  // or not finite, leaves the transform in doubt until the next one.
  bool Update() {
    const TState& s = state_;
    const double sx = s.viewportExt.x / s.windowExt.x, sy = s.viewportExt.y / s.windowExt.y;
    const TXform mapping{sx, 0, 0, sy, s.viewportOrg.x - sx * s.windowOrg.x, s.viewportOrg.y - sy * s.windowOrg.y};
    const TXform x = Then(s.world, mapping);
    if (Invertible(x)) {
      device_ = x;
      known_ = true;
    } else {
      known_ = false;
    }
    return true;
  }

  SIZE pixels_, millimetres_;
  TXform toFrame_;
  TState state_;
  TXform device_;
  bool known_ = true;
  double pen_ = 0, glyph_ = 0;
  double work_ = 0;
  std::vector<TSaved> saved_;
};

class TEnhancedWalk {
 public:
  TEnhancedWalk(const Byte* data, size_t size) : data_(data), size_(size) {}

  bool Sound() {
    if (size_ < 88) return false;
    const TRecord header(data_, size_);
    if (header.U32(0) != EMR_HEADER || header.U32(40) != ENHMETA_SIGNATURE) return false;
    const DWORD headerSize = header.U32(4);
    const DWORD bytes = header.U32(48);
    if (bytes > size_ || bytes % 4 || headerSize < 88 || headerSize % 4 || headerSize > bytes) return false;
    if (!SoundHeader(TRecord(data_, headerSize))) return false;
    handles_.assign(header.U16(56), TSlot());
    const RECT frame{header.I32(24), header.I32(28), header.I32(32), header.I32(36)};
    TPlayback playback(frame, SIZE{header.I32(72), header.I32(76)}, SIZE{header.I32(80), header.I32(84)});
    playback_ = &playback;
    size_t offset = headerSize;
    while (offset < bytes) {
      if (bytes - offset < 8) return false;
      const DWORD type = ReadRaw<DWORD>(data_ + offset);
      const DWORD length = ReadRaw<DWORD>(data_ + offset + 4);
      if (length < 8 || length % 4 || length > bytes - offset) return false;
      if (type >= std::size(kMinSize) || !kMinSize[type] || length < kMinSize[type] || type == EMR_HEADER)
        return false;
      const TRecord record(data_ + offset, length, bytes - offset);
      if (!SoundRecord(type, record) || !Drawable(type, record)) return false;
      offset += length;
      if (type == EMR_EOF) return offset == bytes;
    }
    return false;   // no end record
  }

 private:
  bool SoundHeader(const TRecord& r) {
    // The picture's size: a frame and a reference device that are not empty.
    const std::int64_t frameWidth = std::int64_t(r.I32(32)) - r.I32(24);
    const std::int64_t frameHeight = std::int64_t(r.I32(36)) - r.I32(28);
    if (frameWidth <= 0 || frameHeight <= 0 || frameWidth > kMaxFrame || frameHeight > kMaxFrame) return false;
    if (r.I32(72) <= 0 || r.I32(76) <= 0 || r.I32(80) <= 0 || r.I32(84) <= 0) return false;
    if (r.U16(56) == 0) return false;   // slot 0 is the metafile's own
    // The description, read by its own count.
    const DWORD chars = r.U32(60), at = r.U32(64);
    if (chars && (at < 88 || !r.Holds(at, U64(chars) * 2))) return false;
    if (r.Size() >= 100) {
      const DWORD formatSize = r.U32(88), formatAt = r.U32(92);
      if (formatSize && (formatAt < 88 || !r.Holds(formatAt, formatSize))) return false;
    }
    return true;
  }

  enum TKind : Byte { kNone, kObject, kPen, kFont };
  struct TSlot {
    TKind kind = kNone;
    double size = 0;   // a pen's width, a font's height
  };

  // A slot a record fills with a new object: one of the table, and empty (an
  // object put over another would never be deleted).
  bool Create(DWORD index, TKind kind = kObject, double size = 0) {
    if (index == 0 || index >= handles_.size() || handles_[index].kind != kNone) return false;
    handles_[index] = {kind, size};
    return true;
  }
  // A slot a record uses: a filled one, or a stock object where allowed.
  bool Use(DWORD index, bool stockAllowed) {
    if (index & 0x80000000) return stockAllowed;
    return index != 0 && index < handles_.size() && handles_[index].kind != kNone;
  }
  bool Delete(DWORD index) {
    if (index == 0 || index >= handles_.size()) return false;
    handles_[index] = TSlot();
    return true;
  }

  // A bitmap named by offsets and sizes from `at` on (info offset, info size,
  // bits offset, bits size), after the record's fixed part.
  static bool SoundBitmapAt(const TRecord& r, size_t fixed, size_t at, DWORD usage, TDibUse use,
                            bool optional, DWORD scans = 0) {
    const DWORD infoAt = r.U32(at), infoSize = r.U32(at + 4), bitsAt = r.U32(at + 8), bitsSize = r.U32(at + 12);
    if (optional && infoAt == 0 && infoSize == 0) return true;
    if (infoAt < fixed || bitsAt < fixed || !r.Holds(infoAt, infoSize) || !r.Holds(bitsAt, bitsSize)) return false;
    return SoundDib(r.At(infoAt), infoSize, r.Size() - infoAt, bitsSize, usage, use, scans);
  }

  // A mask the record does not carry: the player reads one all the same, from
  // the record's own first bytes, where the type and size stand for a header.
  // Harmless when the system takes those bytes for no bitmap (as it does for
  // every record it writes); otherwise the pixels must lie in the record.
  static bool SoundMaskAt(const TRecord& r, size_t fixed, size_t at) {
    if (r.U32(at + 4) || r.U32(at + 8)) return SoundBitmapAt(r, fixed, at + 4, r.U32(at), TDibUse::Mono, false);
    const LONG width = r.I32(4), height = r.I32(8);
    const WORD planes = r.U16(12), bitCount = r.U16(14);
    const DWORD compression = r.U32(16);
    // The mask bitmap is made at that size before its pixels are read.
    if (Magnitude(width) * Magnitude(height) > kMaxBitmapPixels) return false;
    const bool depth = bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24 ||
                       bitCount == 32;
    if (width <= 0 || height == 0 || planes == 0 || !depth || compression > BI_BITFIELDS) return true;
    return SoundDib(r.At(0), r.Size(), r.Size(), r.Size(), r.U32(at), TDibUse::Mono);
  }

  // Region data as the system reads it: a header and its count of rectangles.
  bool SoundRegion(const TRecord& r, size_t at, U64 declared) {
    if (!r.Holds(at, declared) || declared < sizeof(RGNDATAHEADER)) return false;
    const DWORD headerSize = r.U32(at), kind = r.U32(at + 4), count = r.U32(at + 8);
    if (headerSize != sizeof(RGNDATAHEADER) || kind != RDH_RECTANGLES) return false;
    if (U64(count) * sizeof(RECT) > declared - sizeof(RGNDATAHEADER) || count > kMaxRegionRects) return false;
    regionWork_ += U64(count) * count;
    return regionWork_ <= kRegionWork;
  }

  // EMRTEXT at `at`: a string of `charSize` units after the record's fixed
  // part and, where given or where the player reads them regardless, the
  // character spacing.
  static bool SoundText(const TRecord& r, size_t at, size_t fixed, size_t charSize, bool spacingAlways) {
    const DWORD chars = r.U32(at + 8), stringAt = r.U32(at + 12), options = r.U32(at + 16), spacingAt = r.U32(at + 36);
    if (chars && (stringAt < fixed || !r.Holds(stringAt, U64(chars) * charSize))) return false;
    if (spacingAt || spacingAlways) {
      if (spacingAt && spacingAt < fixed) return false;
      // With vertical spacing the player reads two values a character; the
      // system's own recording stores one, so the second half may run into
      // the following records, though never past the data.
      const U64 spacing = U64(chars) * 4;
      if (!r.Holds(spacingAt, spacing)) return false;
      if ((options & ETO_PDY) && !r.DataHolds(spacingAt, 2 * spacing)) return false;
    }
    return true;
  }

  static bool SoundBrushStyle(DWORD style, DWORD hatch) {
    // Pattern styles carry a handle or a pointer of the recording process in
    // their hatch field: played here they would be used as such.
    if (style == BS_SOLID || style == BS_NULL) return true;
    return style == BS_HATCHED && hatch <= HS_DIAGCROSS;
  }

  bool SoundRecord(DWORD type, const TRecord& r) {
    const size_t size = r.Size();
    switch (type) {
      case EMR_POLYBEZIER: case EMR_POLYGON: case EMR_POLYLINE: case EMR_POLYBEZIERTO: case EMR_POLYLINETO:
        return U64(r.U32(24)) * 8 <= size - 28;
      case EMR_POLYBEZIER16: case EMR_POLYGON16: case EMR_POLYLINE16: case EMR_POLYBEZIERTO16:
      case EMR_POLYLINETO16:
        return U64(r.U32(24)) * 4 <= size - 28;
      case EMR_POLYPOLYLINE: case EMR_POLYPOLYGON: case EMR_POLYPOLYLINE16: case EMR_POLYPOLYGON16: {
        const U64 polys = r.U32(24), points = r.U32(28);
        const U64 pointSize = type == EMR_POLYPOLYLINE || type == EMR_POLYPOLYGON ? 8 : 4;
        if (polys * 4 > size - 32 || points * pointSize > size - 32 - polys * 4) return false;
        U64 total = 0;
        for (U64 i = 0; i < polys; ++i) total += r.U32(32 + 4 * i);
        return total <= points;
      }
      case EMR_POLYDRAW:
        return U64(r.U32(24)) * 9 <= size - 28;
      case EMR_POLYDRAW16:
        return U64(r.U32(24)) * 5 <= size - 28;
      case EMR_EOF: {
        const DWORD entries = r.U32(8), at = r.U32(12);
        return !entries || (at >= 16 && r.Holds(at, U64(entries) * 4));
      }
      case EMR_SETMAPMODE:
        return r.U32(8) >= MM_TEXT && r.U32(8) <= MM_ANISOTROPIC;
      case EMR_SCALEVIEWPORTEXTEX: case EMR_SCALEWINDOWEXTEX:
        return r.I32(12) != 0 && r.I32(20) != 0;
      case EMR_MODIFYWORLDTRANSFORM:
        return r.U32(32) >= MWT_IDENTITY && r.U32(32) <= MWT_RIGHTMULTIPLY + 1;
      case EMR_SELECTOBJECT:
        return Use(r.U32(8), true);
      case EMR_SELECTPALETTE:
        return Use(r.U32(8), true);
      case EMR_DELETEOBJECT:
        return Delete(r.U32(8));
      case EMR_CREATEPEN:
        return Create(r.U32(8), kPen, std::fabs(double(r.I32(16))));
      case EMR_CREATEBRUSHINDIRECT:
        return SoundBrushStyle(r.U32(12), r.U32(20)) && Create(r.U32(8));
      case EMR_EXTCREATEPEN: {
        const U64 entries = r.U32(48);
        if (entries * 4 > size - 52) return false;
        if (!SoundBrushStyle(r.U32(36), r.U32(44))) return false;
        const bool geometric = (r.U32(28) & PS_TYPE_MASK) == PS_GEOMETRIC;
        return Create(r.U32(8), kPen, geometric ? double(r.U32(32)) : 0);
      }
      case EMR_EXTCREATEFONTINDIRECTW:
        return Create(r.U32(8), kFont, std::max(std::fabs(double(r.I32(12))), std::fabs(double(r.I32(16)))));
      case EMR_CREATEPALETTE: {
        const U64 entries = r.U16(14);
        return entries * 4 <= size - 16 && Create(r.U32(8));
      }
      case EMR_SETPALETTEENTRIES:
        return U64(r.U32(16)) * 4 <= size - 20 && Use(r.U32(8), false);
      case EMR_RESIZEPALETTE:
        return Use(r.U32(8), false);
      case EMR_COLORCORRECTPALETTE:
        return Use(r.U32(8), false);
      case EMR_CREATECOLORSPACE:
        return Create(r.U32(8));
      case EMR_CREATECOLORSPACEW:
        return r.Holds(608, r.U32(604)) && Create(r.U32(8));
      case EMR_SETCOLORSPACE:
        return Use(r.U32(8), true);
      case EMR_DELETECOLORSPACE:
        return Delete(r.U32(8));
      case EMR_CREATEMONOBRUSH:
        return SoundBitmapAt(r, 32, 16, r.U32(12), TDibUse::Mono, false) && Create(r.U32(8));
      case EMR_CREATEDIBPATTERNBRUSHPT:
        return SoundBitmapAt(r, 32, 16, r.U32(12), TDibUse::Blit, false) && Create(r.U32(8));
      case EMR_GDICOMMENT:
        return r.U32(8) <= size - 12;
      case EMR_FILLRGN:
        return Use(r.U32(28), false) && SoundRegion(r, 32, r.U32(24));
      case EMR_FRAMERGN:
        return Use(r.U32(28), false) && SoundRegion(r, 40, r.U32(24));
      case EMR_INVERTRGN: case EMR_PAINTRGN:
        return SoundRegion(r, 28, r.U32(24));
      case EMR_EXTSELECTCLIPRGN: {
        const DWORD declared = r.U32(8), mode = r.U32(12);
        if (mode < RGN_AND || mode > RGN_COPY || declared > size - 16) return false;
        // The player reads region data whenever the record is long enough to
        // hold a header, whatever the declared size.
        if (size >= 16 + sizeof(RGNDATAHEADER)) return SoundRegion(r, 16, size - 16);
        return declared == 0 && mode == RGN_COPY;
      }
      case EMR_BITBLT: case EMR_STRETCHBLT:
        // Without a bitmap the record is a pattern fill.
        return SoundBitmapAt(r, type == EMR_BITBLT ? 100 : 108, 84, r.U32(80), TDibUse::Blit, true);
      case EMR_TRANSPARENTBLT:
        return SoundMaskedArea(r.I32(32), r.I32(36)) && SoundBitmapAt(r, 108, 84, r.U32(80), TDibUse::Blit, true);
      case EMR_ALPHABLEND:
        return SoundBitmapAt(r, 108, 84, r.U32(80), TDibUse::AlphaBlend, true);
      case EMR_MASKBLT:
        // The player reads the source bitmap, given or not.
        return SoundMaskedArea(r.I32(32), r.I32(36)) && SoundBitmapAt(r, 128, 84, r.U32(80), TDibUse::Blit, false) &&
               SoundMaskAt(r, 128, 108);
      case EMR_PLGBLT:
        return SoundMaskedArea(r.I32(56), r.I32(60)) && SoundBitmapAt(r, 140, 96, r.U32(92), TDibUse::Blit, false) &&
               SoundMaskAt(r, 140, 120);
      case EMR_SETDIBITSTODEVICE:
        return SoundBitmapAt(r, 76, 48, r.U32(64), TDibUse::Scans, false, r.U32(72));
      case EMR_STRETCHDIBITS:
        return SoundBitmapAt(r, 80, 48, r.U32(64), TDibUse::Blit, false);
      case EMR_EXTTEXTOUTA:
        return SoundText(r, 36, 76, 1, false);
      case EMR_EXTTEXTOUTW:
        return SoundText(r, 36, 76, 2, false);
      case EMR_POLYTEXTOUTA: case EMR_POLYTEXTOUTW: {
        const LONG strings = r.I32(36);
        if (strings < 0 || U64(strings) * 40 > size - 40) return false;
        for (LONG i = 0; i < strings; ++i)
          if (!SoundText(r, 40 + 40 * size_t(i), 40 + 40 * size_t(strings), type == EMR_POLYTEXTOUTA ? 1 : 2, true))
            return false;
        return true;
      }
      case kEmrSmallTextOut: {
        const U64 chars = r.U32(16);
        const DWORD options = r.U32(20);
        const U64 fixed = 36 + ((options & 0x100) ? 0 : 16);
        return fixed <= size && chars * ((options & 0x200) ? 1 : 2) <= size - fixed;
      }
      case EMR_GLSRECORD:
        return r.U32(8) <= size - 12;
      case EMR_GLSBOUNDEDRECORD:
        return r.U32(24) <= size - 28;
      case kEmrDrawEscape: case kEmrExtEscape:
        return r.U32(12) <= size - 16;
      case kEmrNamedEscape:
        return U64(r.U32(12)) + r.U32(16) <= size - 20;
      case EMR_SETICMPROFILEA: case EMR_SETICMPROFILEW:
        return U64(r.U32(12)) + r.U32(16) <= size - 20;
      case EMR_COLORMATCHTOTARGETW:
        return U64(r.U32(16)) + r.U32(20) <= size - 24;
      case kEmrSetLinkedUfis:
        return U64(r.U32(8)) * 8 <= size - 12;
      case EMR_GRADIENTFILL: {
        const U64 vertices = r.U32(24), shapes = r.U32(28);
        const DWORD mode = r.U32(32);
        if (mode > GRADIENT_FILL_TRIANGLE) return false;
        const U64 corners = mode == GRADIENT_FILL_TRIANGLE ? 3 : 2;
        if (vertices * 16 > size - 36 || shapes * corners * 4 > size - 36 - vertices * 16) return false;
        for (U64 i = 0; i < shapes * corners; ++i)
          if (r.U32(36 + vertices * 16 + i * 4) >= vertices) return false;
        return true;
      }
      default:
        return true;
    }
  }


  // What the record draws, at the transform it is drawn with.
  bool Drawable(DWORD type, const TRecord& r) {
    TPlayback& p = *playback_;
    switch (type) {
      case EMR_POLYLINE: case EMR_POLYLINETO:
        return p.Points(r, 28, r.U32(24), false);
      case EMR_POLYBEZIER: case EMR_POLYGON: case EMR_POLYBEZIERTO:
        return p.Points(r, 28, r.U32(24), false, 1);
      case EMR_POLYLINE16: case EMR_POLYLINETO16:
        return p.Points(r, 28, r.U32(24), true);
      case EMR_POLYBEZIER16: case EMR_POLYGON16: case EMR_POLYBEZIERTO16:
        return p.Points(r, 28, r.U32(24), true, 1);
      case EMR_POLYPOLYLINE: case EMR_POLYPOLYGON:
        return p.Points(r, 32 + 4 * size_t(r.U32(24)), r.U32(28), false, type == EMR_POLYPOLYGON ? 1 : 0);
      case EMR_POLYPOLYLINE16: case EMR_POLYPOLYGON16:
        return p.Points(r, 32 + 4 * size_t(r.U32(24)), r.U32(28), true, type == EMR_POLYPOLYGON16 ? 1 : 0);
      case EMR_POLYDRAW:
        return p.Points(r, 28, r.U32(24), false, 1);
      case EMR_POLYDRAW16:
        return p.Points(r, 28, r.U32(24), true, 1);
      case EMR_MOVETOEX: case EMR_LINETO: case EMR_SETPIXELV: case EMR_EXTFLOODFILL:
        return p.Points(r, 8, 1, false);
      case EMR_RECTANGLE: case EMR_EXCLUDECLIPRECT: case EMR_INTERSECTCLIPRECT:
        return p.Box(r, 8);
      case EMR_ELLIPSE: case EMR_ROUNDRECT: case EMR_ARC: case EMR_ARCTO: case EMR_CHORD: case EMR_PIE:
        return p.Box(r, 8, 1);
      case EMR_ANGLEARC:
        return p.Circle(r.I32(8), r.I32(12), r.U32(16));
      case EMR_BITBLT: case EMR_STRETCHBLT: case EMR_MASKBLT: case EMR_ALPHABLEND: case EMR_TRANSPARENTBLT:
        return p.Area(r.I32(24), r.I32(28), r.I32(32), r.I32(36));
      case EMR_PLGBLT:
        return p.Points(r, 24, 3, false);
      case EMR_SETDIBITSTODEVICE:
        return p.Area(r.I32(24), r.I32(28), r.I32(40), r.I32(44));
      case EMR_STRETCHDIBITS:
        return p.Area(r.I32(24), r.I32(28), r.I32(72), r.I32(76));
      case EMR_EXTTEXTOUTA: case EMR_EXTTEXTOUTW:
        return p.Text(r, 36);
      case EMR_POLYTEXTOUTA: case EMR_POLYTEXTOUTW: {
        // Played with a transform of the record's own, in device units.
        const TXform own{ReadRaw<float>(r.At(28)), 0, 0, ReadRaw<float>(r.At(32)), 0, 0};
        return p.Text(r, 40, &own);
      }
      case EMR_FILLRGN: case EMR_FRAMERGN: case EMR_INVERTRGN: case EMR_PAINTRGN: {
        const size_t at = type == EMR_FILLRGN ? 32 : type == EMR_FRAMERGN ? 40 : 28;
        if (!p.Rectangles(r, at + sizeof(RGNDATAHEADER), r.U32(at + 8), true)) return false;
        return type != EMR_FRAMERGN || p.Stroke(std::max(std::fabs(double(r.I32(32))), std::fabs(double(r.I32(36)))));
      }
      case EMR_EXTSELECTCLIPRGN:
        return r.Size() < 16 + sizeof(RGNDATAHEADER) ||
               p.Rectangles(r, 16 + sizeof(RGNDATAHEADER), r.U32(16 + 8), false);
      case EMR_GRADIENTFILL:
        return p.Points(r, 36, r.U32(24), false, 1, 16);
      case EMR_STROKEPATH: case EMR_STROKEANDFILLPATH: case EMR_FILLPATH: case EMR_WIDENPATH:
        return p.Pen();
      case EMR_SELECTOBJECT: {
        const DWORD index = r.U32(8);
        if (index & 0x80000000) {
          const DWORD stock = index & 0x7FFFFFFF;
          if (stock == WHITE_PEN || stock == BLACK_PEN || stock == NULL_PEN || stock == DC_PEN) p.SelectPen(0);
          if (stock >= OEM_FIXED_FONT && stock <= DEFAULT_GUI_FONT && stock != DEFAULT_PALETTE) p.SelectFont(16);
        } else if (handles_[index].kind == kPen) {
          p.SelectPen(handles_[index].size);
        } else if (handles_[index].kind == kFont) {
          p.SelectFont(handles_[index].size);
        }
        return true;
      }
      default:
        return p.Apply(type, r);
    }
  }

  const Byte* data_;
  size_t size_;
  std::vector<TSlot> handles_;
  TPlayback* playback_ = nullptr;
  U64 regionWork_ = 0;
};


// ---------------------------------------------------------------------------
// Old-style metafiles
// ---------------------------------------------------------------------------

constexpr DWORD kEmbeddedEnhancedMagic = 0x43464D57;   // "WMFC": a comment holding an enhanced metafile

class TWinWalk {
 public:
  TWinWalk(const Byte* data, size_t size) : data_(data), size_(size) {}

  bool Sound() {
    if (size_ < 18) return false;
    objects_.assign(ReadRaw<WORD>(data_ + 10), 0);
    bool leadingComments = true;
    size_t offset = 18;
    while (size_ - offset >= 6) {
      const DWORD words = ReadRaw<DWORD>(data_ + offset);
      const WORD function = ReadRaw<WORD>(data_ + offset + 4);
      if (words < 3 || words > (size_ - offset) / 2) return false;
      const TRecord r(data_ + offset, size_t(words) * 2, size_ - offset);
      if (function == 0) return true;   // META_EOF
      // The conversion takes an enhanced metafile from the comments that open
      // the records, when there are such comments, reading their chunk headers.
      if (leadingComments) {
        if (!IsEmbeddedChunk(r)) leadingComments = false;
        else if (!SoundEmbeddedChunk(r, offset == 18)) return false;
      }
      if (!SoundRecord(function, r, words - 3, offset)) return false;
      offset += r.Size();
    }
    return false;   // no end record
  }

 private:
  static bool IsEmbeddedChunk(const TRecord& r) {
    return r.U16(4) == META_ESCAPE && r.Size() >= 14 && r.U16(6) == MFCOMMENT && r.U32(10) == kEmbeddedEnhancedMagic;
  }
  bool SoundEmbeddedChunk(const TRecord& r, bool first) {
    if (r.Size() < 44) return false;
    const DWORD chunkSize = r.U32(32), total = r.U32(40);
    if (chunkSize > r.Size() - 44) return false;
    return !first || total <= size_;
  }

  // A slot the player fills with a new object: the first free one. With none
  // free the object would be made and never deleted.
  bool Create() {
    for (Byte& used : objects_)
      if (!used) {
        used = 1;
        return true;
      }
    return false;
  }
  bool Slot(WORD index) const { return index < objects_.size(); }

  // A packed bitmap at byte `at` up to the record's end: the pixels follow the
  // colour table, placed as the player places them with `placeUsage`, read
  // with `readUsage`.
  static bool SoundPackedDib(const TRecord& r, size_t at, DWORD placeUsage, DWORD readUsage, TDibUse use,
                             DWORD scans = 0) {
    if (at > r.Size()) return false;
    const U64 available = r.Size() - at;
    const U64 bitsAt = PackedInfoSize(r.At(at), available, placeUsage);
    if (!bitsAt || bitsAt > available) return false;
    return SoundDib(r.At(at), available, available, available - bitsAt, readUsage, use, scans);
  }

  static bool SoundBrushStyle(WORD style, WORD hatch) {
    if (style == BS_SOLID || style == BS_NULL) return true;
    return style == BS_HATCHED && hatch <= HS_DIAGCROSS;
  }

  bool SoundRecord(WORD function, const TRecord& r, U64 params, size_t offset) {
    auto p = [&](U64 i) { return r.U16(6 + 2 * size_t(i)); };
    auto need = [&](U64 count) { return params >= count; };
    switch (function) {
      case META_SAVEDC: case META_REALIZEPALETTE:
        return true;
      case META_SETBKMODE: case META_SETMAPMODE: case META_SETROP2: case META_SETRELABS:
      case META_SETPOLYFILLMODE: case META_SETSTRETCHBLTMODE: case META_SETTEXTCHAREXTRA: case META_RESTOREDC:
      case META_SETTEXTALIGN: case META_RESIZEPALETTE: case META_SETLAYOUT:
        return need(1);
      case META_SETBKCOLOR: case META_SETTEXTCOLOR: case META_SETTEXTJUSTIFICATION: case META_SETWINDOWORG:
      case META_SETWINDOWEXT: case META_SETVIEWPORTORG: case META_SETVIEWPORTEXT: case META_OFFSETWINDOWORG:
      case META_OFFSETVIEWPORTORG: case META_LINETO: case META_MOVETO: case META_OFFSETCLIPRGN:
      case META_SETMAPPERFLAGS:
        return need(2);
      case META_SCALEWINDOWEXT: case META_SCALEVIEWPORTEXT:
        return need(4) && p(0) && p(2);
      case META_EXCLUDECLIPRECT: case META_INTERSECTCLIPRECT: case META_ELLIPSE: case META_RECTANGLE:
      case META_SETPIXEL: case META_FLOODFILL:
        return need(4);
      case META_EXTFLOODFILL:
        return need(5);
      case META_ROUNDRECT: case META_PATBLT:
        return need(6);
      case META_ARC: case META_PIE: case META_CHORD:
        return need(8);
      case META_TEXTOUT: {
        if (!need(1)) return false;
        const SHORT length = static_cast<SHORT>(p(0));
        return length >= 0 && need(1 + (U64(length) + 1) / 2 + 2);
      }
      case META_EXTTEXTOUT: {
        if (!need(4)) return false;
        const bool rect = p(3) & (ETO_OPAQUE | ETO_CLIPPED);
        return need(4 + (rect ? 4 : 0) + (U64(p(2)) + 1) / 2);
      }
      case META_POLYGON: case META_POLYLINE:
        return need(1) && need(1 + 2 * U64(p(0)));
      case META_POLYPOLYGON: {
        if (!need(1) || !need(1 + U64(p(0)))) return false;
        U64 total = 0;
        for (U64 i = 0; i < p(0); ++i) {
          const SHORT count = static_cast<SHORT>(p(1 + i));
          if (count < 0) return false;
          total += U64(count);
        }
        return need(1 + U64(p(0)) + 2 * total);
      }
      case META_ESCAPE:
        return need(2) && U64(p(1)) <= 2 * (params - 2);
      case META_SELECTOBJECT: case META_INVERTREGION: case META_PAINTREGION: case META_SELECTCLIPREGION:
        return need(1) && Slot(p(0));
      case META_DELETEOBJECT:
        if (!need(1) || !Slot(p(0))) return false;
        objects_[p(0)] = 0;
        return true;
      case META_SELECTPALETTE:
        // One index, which this system's player reads one word further on, in
        // the next record where the record is as short as it writes it.
        return need(1) && Slot(p(0)) && r.DataHolds(8, 2) && Slot(ReadRaw<WORD>(r.At(8)));
      case META_FILLREGION:
        return need(2) && Slot(p(0)) && Slot(p(1));
      case META_FRAMEREGION:
        return need(4) && Slot(p(2)) && Slot(p(3));
      case META_CREATEPENINDIRECT:
        return need(5) && Create();
      case META_CREATEFONTINDIRECT:
        // The face name is read as 32 bytes, also where the record stores it shorter.
        return need(9) && offset + 24 + LF_FACESIZE <= size_ && Create();
      case META_CREATEBRUSHINDIRECT:
        return need(4) && SoundBrushStyle(p(0), p(3)) && Create();
      case META_CREATEPALETTE:
        return need(2) && need(2 + 2 * U64(p(1))) && Create();
      case META_SETPALENTRIES: case META_ANIMATEPALETTE:
        return need(2) && need(2 + 2 * U64(p(1)));
      case META_CREATEREGION: {
        // Bands of pairs of coordinates, each pair a rectangle added on its own.
        if (!need(11)) return false;
        U64 start = 11, rectangles = 0;
        for (WORD band = 0; band < p(5); ++band) {
          if (!need(start + 1)) return false;
          const U64 coordinates = p(start);
          if (coordinates % 2 || !need(start + coordinates + 4) || p(start + coordinates + 3) != coordinates)
            return false;
          start += coordinates + 4;
          rectangles += coordinates / 2;
        }
        if (rectangles > kMaxRegionRects) return false;
        regionWork_ += rectangles * rectangles;
        return regionWork_ <= kRegionWork && Create();
      }
      case META_DIBCREATEPATTERNBRUSH:
        return need(2) && p(1) <= DIB_PAL_COLORS && SoundPackedDib(r, 10, p(1), p(1), TDibUse::Blit) && Create();
      case META_CREATEPATTERNBRUSH:
        // The device-dependent form leaves its bitmap behind in the player.
        return need(2) && p(0) == BS_DIBPATTERN && p(1) <= DIB_PAL_COLORS &&
               SoundPackedDib(r, 10, p(1), p(1), TDibUse::Blit) && Create();
      case META_DIBBITBLT:
        if (!need(9)) return false;
        if (params == 9) return true;   // a pattern fill, without a bitmap
        return SoundPackedDib(r, 22, p(0) == DIB_RGB_COLORS ? DIB_RGB_COLORS : DIB_PAL_COLORS, DIB_RGB_COLORS,
                              TDibUse::Blit);
      case META_DIBSTRETCHBLT:
        return need(10) && SoundPackedDib(r, 26, DIB_RGB_COLORS, DIB_RGB_COLORS, TDibUse::Blit);
      case META_STRETCHDIB:
        return need(11) && p(2) <= DIB_PAL_COLORS && SoundPackedDib(r, 28, p(2), p(2), TDibUse::Blit);
      case META_SETDIBTODEV:
        return need(9) && p(0) <= DIB_PAL_COLORS && SoundPackedDib(r, 24, p(0), p(0), TDibUse::Scans, p(1));
      default:
        // The device-dependent blits (whose bitmaps the player leaves behind),
        // the printing and bitmap records no picture holds, and unknown ones.
        return false;
    }
  }

  const Byte* data_;
  size_t size_;
  std::vector<Byte> objects_;
  U64 regionWork_ = 0;
};

}  // namespace

bool EnhancedMetafileIsSound(const Byte* data, size_t size) { return TEnhancedWalk(data, size).Sound(); }

bool WinMetafileIsSound(const Byte* data, size_t size) { return TWinWalk(data, size).Sound(); }

}  // namespace metafilerecords
