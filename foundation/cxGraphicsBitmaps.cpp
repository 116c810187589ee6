/*
 * Bitmaps that hold back and batch their change notifications, stream their pixels in a run-length
 * packed form and rework 32-bit pixels one by one. Edits run between BeginUpdate and EndUpdate;
 * the last EndUpdate leads to Changed, which tells the owner and then lets the class check its
 * pixel format. Pixel operations read the image into an array, alter it and write it back, while
 * shadows and shading first combine whole bitmaps with GDI raster operations and repair the alpha
 * byte afterwards. Three bitmaps are kept for reuse between calls until cxFreeSharedBitmaps.
 */
#include "platform/WinApi.h"
#include "foundation/cxGraphicsBitmaps.h"

#include "foundation/dxCore.h"
#include "platform/core/Streams.h"
#include "platform/gui/GdiAccounting.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

// ---------------------------------------------------------------------------
// Pixel helpers
// ---------------------------------------------------------------------------

DWORD AsDWord(const RGBQUAD& C) {
  // RGBQUAD holds blue first and rgbReserved last, so the little-endian word reads 0xAARRGGBB.
  // Masking it with 0xFFFFFF drops the alpha and keeps the colour, which the comparisons below
  // rely on.
  DWORD v;
  std::memcpy(&v, &C, 4);
  return v;
}

RGBQUAD AsQuad(DWORD V) {
  RGBQUAD c;
  std::memcpy(&c, &V, 4);
  return c;
}

// Single-precision values as the pixel formulas define them; the volatile
// store drops the x87 excess precision.
float Single(double AValue) {
  volatile float v = static_cast<float>(AValue);
  return v;
}

// Nearest integer, halves to even.
int RoundHalfEven(double AValue) { return static_cast<int>(std::nearbyint(AValue)); }

Byte ClampByte(int AValue) { return static_cast<Byte>(std::clamp(AValue, 0, 255)); }

// The weighted sum replaces all three colour parts and leaves the alpha as it was. Pure red 255 at
// weight 0.299 gives 76.245, so the pixel becomes 76, 76, 76.
void GreyPixel(RGBQUAD& C, float AWeightR, float AWeightG, float AWeightB) {
  const double g = double(AWeightR) * C.rgbRed + double(AWeightG) * C.rgbGreen + double(AWeightB) * C.rgbBlue;
  const Byte v = ClampByte(RoundHalfEven(g));
  C.rgbRed = C.rgbGreen = C.rgbBlue = v;
}

// MulDiv rounds to the nearest integer and returns -1 on overflow or a zero divisor, which the
// clamp turns into 0. For example 100 * 200 / 255 is 78.43 and gives 78.
Byte MulDivByte(int A, int B, int C) { return ClampByte(MulDiv(A, B, C)); }

// A solid brush of the colour selected into ADC for one raster operation.
class TSelectedBrush {
 public:
  TSelectedBrush(HDC ADC, TColor AColor) : FDC(ADC) {
    const LOGBRUSH lb{BS_SOLID, static_cast<COLORREF>(ColorToRGB(AColor)) & 0xFFFFFF, 0};
    FBrush = GdiCreateBrush(lb);
    // The raster operation would paint with whatever brush the DC holds.
    if (!FBrush) throw EOutOfResources(L"Out of system resources");
    FOld = SelectObject(FDC, FBrush);
  }
  // A copy would put back the old brush and delete the new one a second time.
  TSelectedBrush(const TSelectedBrush&) = delete;
  TSelectedBrush& operator=(const TSelectedBrush&) = delete;
  // The old brush goes back first, because a brush must not be deleted while a DC still has it
  // selected. The object therefore has to end before the DC does.
  ~TSelectedBrush() {
    if (FOld) SelectObject(FDC, FOld);
    GdiDeleteObject(FBrush);
  }

 private:
  HDC FDC;
  HBRUSH FBrush = nullptr;
  HGDIOBJ FOld = nullptr;
};

// ---------------------------------------------------------------------------
// The compressed form
// ---------------------------------------------------------------------------

constexpr size_t kHeaderSize = 10;
// The ten header bytes are the body length without the header (32 bits, low byte first), these
// four bytes, and a 16-bit version, also low byte first.
constexpr Byte kSignature[4] = {'X', 'D', 'B', 'M'};
// A run's count sits in the low seven bits of its head byte. Counts of 0, 126 and 127 are rejected
// on reading, so the writer must stay within this limit.
constexpr int kMaxRun = 125;

[[noreturn]] void InvalidCompressedData(const Char* AReason) {
  throw EInvalidGraphic(String(L"Compressed bitmap data is not valid (") + AReason + L")");
}

DWORD Get32(const Byte* P) { return DWORD(P[0]) | (DWORD(P[1]) << 8) | (DWORD(P[2]) << 16) | (DWORD(P[3]) << 24); }

void Put32(TBytes& AOut, DWORD AValue) {
  for (int i = 0; i < 4; ++i) AOut.push_back(static_cast<Byte>(AValue >> (8 * i)));
}

// The checked layout of a body: where its runs start and how many bytes
// they give.
struct TBodyLayout {
  // The defaults describe a version 1 body: single-byte elements, no prefix, and runs from the
  // first byte on. Version 2 overrides them from its two leading bytes.
  size_t ElementSize = 1;
  size_t PrefixSize = 0;
  size_t RunsStart = 0;
  size_t PlainSize = 0;
};

// Walks the run heads without copying anything, and throws on the first one that breaks a rule.
// cxDecompressBitmapData repeats the same walk without checks, so a change to the format has to be
// made in both.
TBodyLayout CheckBody(const Byte* ABody, size_t ASize, int AVersion, size_t AMaxPlainSize) {
  TBodyLayout layout;
  if (AVersion == 2) {
    if (ASize < 2) InvalidCompressedData(L"body too short");
    layout.ElementSize = ABody[0];
    layout.PrefixSize = ABody[1];
    if (layout.ElementSize < 1 || layout.ElementSize > 4) InvalidCompressedData(L"element size");
    // The prefix is the remainder of a division by the element size, so it is smaller than one
    // element.
    if (layout.PrefixSize >= layout.ElementSize) InvalidCompressedData(L"prefix size");
    if (ASize - 2 < layout.PrefixSize) InvalidCompressedData(L"body too short");
    layout.RunsStart = 2 + layout.PrefixSize;
  } else if (AVersion != 1) {
    InvalidCompressedData(L"version");
  }
  layout.PlainSize = layout.PrefixSize;
  const size_t e = layout.ElementSize;
  for (size_t pos = layout.RunsStart; pos < ASize;) {
    const Byte h = ABody[pos++];
    const size_t count = h & 0x7F;
    if (count < 1 || count > size_t(kMaxRun)) InvalidCompressedData(L"run length");
    // With the high bit set the run stores each of its elements; otherwise it stores one element
    // to be repeated. For 4-byte elements and a count of 3, that is 12 stored bytes against 4, and
    // 12 plain bytes either way.
    const size_t stored = (h & 0x80) ? count * e : e;
    // Written as a subtraction because pos never exceeds ASize here, so the test cannot wrap
    // round.
    if (ASize - pos < stored) InvalidCompressedData(L"run beyond the body");
    pos += stored;
    layout.PlainSize += count * e;
    // Tested after each run, so the total passes the limit by at most one run, 500 bytes, before
    // the walk stops.
    if (layout.PlainSize > AMaxPlainSize) InvalidCompressedData(L"too large");
  }
  return layout;
}

}  // namespace

// Looks at the length and the signature alone. The version and the body are left to
// cxDecompressBitmapData, so a true result does not mean that the data will unpack.
bool cxIsCompressedBitmapData(const Byte* AData, size_t ASize) {
  return AData && ASize >= kHeaderSize && std::memcmp(AData + 4, kSignature, 4) == 0;
}

TBytes cxCompressBitmapData(const Byte* APlain, size_t ASize, int AElementSize) {
  if (AElementSize < 1 || AElementSize > 4) throw EdxException(L"Invalid element size");
  const size_t e = static_cast<size_t>(AElementSize);
  // Bytes that do not fill an element go in front, uncompressed, so that the elements line up with
  // the end of the data. Ten bytes in elements of 3 give a prefix of 1 and three elements.
  const size_t prefix = ASize % e;
  const size_t n = (ASize - prefix) / e;
  const Byte* elements = APlain + prefix;
  auto same = [&](size_t i, size_t j) { return std::memcmp(elements + i * e, elements + j * e, e) == 0; };

  TBytes body;
  // An estimate to save reallocations, not a limit: the single-byte elements A B B take 4 bytes as
  // runs instead of 3, and the vector grows where such patterns add up.
  body.reserve(2 + ASize + ASize / 64 + 8);
  body.push_back(static_cast<Byte>(e));
  body.push_back(static_cast<Byte>(prefix));
  body.insert(body.end(), APlain, APlain + prefix);
  for (size_t i = 0; i < n;) {
    size_t count;
    if (i + 1 < n && same(i, i + 1)) {
      count = 2;
      while (i + count < n && count < size_t(kMaxRun) && same(i, i + count)) ++count;
      body.push_back(static_cast<Byte>(count));
      body.insert(body.end(), elements + i * e, elements + (i + 1) * e);
    } else {
      // Each element differs from the one before it; an element equal to
      // its predecessor ends the literal run before that predecessor.
      count = 1;
      // For A B C C the count reaches 3, then the second C matches the first and it drops back to
      // 2: A B is stored literally and C C becomes a repeat run. The count cannot fall to 0,
      // because this branch is entered only when the second element differs from the first or
      // there is none.
      while (i + count < n && count < size_t(kMaxRun)) {
        if (same(i + count, i + count - 1)) {
          --count;
          break;
        }
        ++count;
      }
      body.push_back(static_cast<Byte>(0x80 | count));
      body.insert(body.end(), elements + i * e, elements + (i + count) * e);
    }
    i += count;
  }

  TBytes out;
  out.reserve(kHeaderSize + body.size());
  Put32(out, static_cast<DWORD>(body.size()));
  out.insert(out.end(), kSignature, kSignature + 4);
  out.push_back(2);
  out.push_back(0);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

TBytes cxDecompressBitmapData(const Byte* AData, size_t ASize, size_t AMaxPlainSize) {
  if (!AData || ASize < kHeaderSize) InvalidCompressedData(L"header too short");
  if (!cxIsCompressedBitmapData(AData, ASize)) InvalidCompressedData(L"signature");
  const size_t n = Get32(AData);
  const int version = AData[8] | (AData[9] << 8);
  // Bytes after the stated body length are ignored; a body shorter than stated is an error.
  if (n > ASize - kHeaderSize) InvalidCompressedData(L"body shorter than its size");
  const Byte* body = AData + kHeaderSize;
  // The whole body is checked before anything is allocated.
  const TBodyLayout layout = CheckBody(body, n, version, AMaxPlainSize);

  TBytes out(layout.PlainSize);
  Byte* dst = out.data();
  // In version 2 the prefix follows the two size bytes. In version 1 its size is 0 and nothing is
  // copied.
  std::memcpy(dst, body + 2, layout.PrefixSize);
  dst += layout.PrefixSize;
  const size_t e = layout.ElementSize;
  // No bounds are tested in this loop: CheckBody has walked the same heads, and the output has
  // exactly the size it added up.
  for (size_t pos = layout.RunsStart; pos < n;) {
    const Byte h = body[pos++];
    const size_t count = h & 0x7F;
    if (h & 0x80) {
      std::memcpy(dst, body + pos, count * e);
      pos += count * e;
      dst += count * e;
    } else {
      for (size_t k = 0; k < count; ++k, dst += e) std::memcpy(dst, body + pos, e);
      pos += e;
    }
  }
  return out;
}

// ---------------------------------------------------------------------------
// TcxBitmap
// ---------------------------------------------------------------------------

TcxBitmap::TcxBitmap() : TcxBitmap(0, 0) {}

TcxBitmap::TcxBitmap(int AWidth, int AHeight) : TcxBitmap(AWidth, AHeight, pf24bit) {}

// While this constructor runs the object is still a plain TcxBitmap, so a descendant's
// ValidateAfterChange does not take part in the notification made here.
TcxBitmap::TcxBitmap(int AWidth, int AHeight, TPixelFormat APixelFormat) {
  SetUpSurface(AWidth, AHeight, APixelFormat);
}

TcxBitmap::TcxBitmap(const TRect& ARect) : TcxBitmap(ARect.Width(), ARect.Height()) {}

TcxBitmap::TcxBitmap(const TRect& ARect, TPixelFormat APixelFormat)
    : TcxBitmap(ARect.Width(), ARect.Height(), APixelFormat) {}

TcxBitmap::~TcxBitmap() { TObject::Free(FcxCanvas); }

void TcxBitmap::SetUpSurface(int AWidth, int AHeight, TPixelFormat APixelFormat) {
  FcxCanvas = Make<TcxCanvas>(Canvas());
  // Format and size are set as one batch, and the forced EndUpdate then sends a single
  // notification even if neither setting changed anything.
  BeginUpdate();
  try {
    SetPixelFormat(APixelFormat);
    SetSize(AWidth, AHeight);
  } catch (...) {
    CancelUpdate();
    // The destructor does not run for an object whose constructor fails.
    FreeAndNil(FcxCanvas);
    throw;
  }
  EndUpdate(true);
}

void TcxBitmap::BeginUpdate() { ++FLockCount; }

// Ends a batch without notifying. FModified is kept, so an outer batch still reports the change
// when it ends.
void TcxBitmap::CancelUpdate() {
  if (FLockCount > 0) --FLockCount;
}

// Calls nest: only the one that brings the count back to 0 can notify. Without a matching
// BeginUpdate the call does nothing, even when forced.
void TcxBitmap::EndUpdate(bool AForceUpdate) {
  if (FLockCount == 0) return;
  --FLockCount;
  if (FLockCount == 0 && (AForceUpdate || FModified)) Changed(this);
}

void TcxBitmap::Changed(TObject* Sender) {
  // Inside a batch the change is only remembered. FModified is cleared last, after the owner was
  // told and the check passed, so it stays set if either of them throws.
  if (FLockCount > 0) {
    FModified = true;
    return;
  }
  // The notification runs the owner's code, which may free this bitmap.
  TObjectWatch alive(this);
  TBitmap::Changed(Sender);
  if (!alive) return;
  ValidateAfterChange();
  FModified = false;
}

void TcxBitmap::SetSize(int AWidth, int AHeight) {
  AWidth = std::max(AWidth, 0);
  AHeight = std::max(AHeight, 0);
  // Negative sizes have become 0 by now, so asking an empty bitmap for -5 by -5 ends here without
  // a notification.
  if (AWidth == Width() && AHeight == Height()) return;
  BeginUpdate();
  try {
    TBitmap::SetSize(AWidth, AHeight);
  } catch (...) {
    // The change, if any, is reported by the next notification.
    CancelUpdate();
    throw;
  }
  EndUpdate(false);
}

void TcxBitmap::CopyBitmap(TBitmap* ABitmap, DWORD ACopyMode) {
  CopyBitmap(ABitmap, ClientRect(), TPoint{0, 0}, ACopyMode);
}

void TcxBitmap::CopyBitmap(TBitmap* ABitmap, const TRect& ADestRect, const TPoint& ASrcTopLeft,
                           DWORD ACopyMode) {
  // A missing or empty source and an empty destination are passed over silently; callers are not
  // told that nothing was copied.
  if (!ABitmap || ABitmap->Empty() || Empty()) return;
  HDC source = ABitmap->Canvas()->Handle();
  cxCopyDCRect(Canvas()->Handle(), source, ADestRect, ASrcTopLeft, ACopyMode);
}

void TcxBitmap::Rotate(TcxRotationAngle ARotationAngle, bool AFlipVertically) {
  // A quarter turn sets the size in steps; each would run the owner's code,
  // which may free this bitmap before the pixels are written. One
  // notification at the end, as for any batch of edits.
  BeginUpdate();
  try {
    FcxCanvas->RotateBitmap(this, ARotationAngle, AFlipVertically);
  } catch (...) {
    CancelUpdate();
    throw;
  }
  EndUpdate(false);
}

void TcxBitmap::ReadData(TStream* Stream) {
  // The header is read ahead to see which form follows. When it is short or lacks the signature,
  // the stream goes back to this position and the inherited reader starts from the same byte.
  const Int64 start = Stream->Position();
  Byte header[kHeaderSize];
  const int got = Stream->Read(header, sizeof header);
  if (got != int(sizeof header) || !cxIsCompressedBitmapData(header, sizeof header)) {
    Stream->SetPosition(start);
    TBitmap::ReadData(Stream);
    return;
  }
  const Int64 remaining = Stream->Size() - Stream->Position();
  const DWORD n = Get32(header);
  // Compared with what the stream still holds before the buffer is allocated, so a wrong length
  // cannot ask for up to 4 GB.
  if (Int64(n) > remaining) InvalidCompressedData(L"body shorter than its size");
  TBytes packed(kHeaderSize + n);
  std::memcpy(packed.data(), header, kHeaderSize);
  if (n) Stream->ReadBuffer(packed.data() + kHeaderSize, static_cast<int>(n));
  const TBytes plain = cxDecompressBitmapData(packed.data(), packed.size());
  // The plain form is a 32-bit length and exactly that many bytes.
  if (plain.size() < 4 || Get32(plain.data()) != plain.size() - 4)
    InvalidCompressedData(L"length of the bitmap data");
  auto* buffer = Make<TMemoryStream>();
  try {
    buffer->WriteBuffer(plain.data(), static_cast<int>(plain.size()));
    buffer->SetPosition(0);
    TBitmap::ReadData(buffer);
  } catch (...) {
    TObject::Free(buffer);
    throw;
  }
  TObject::Free(buffer);
}

void TcxBitmap::WriteData(TStream* Stream) {
  if (!FCompressData) {
    TBitmap::WriteData(Stream);
    return;
  }
  auto* plain = Make<TMemoryStream>();
  TBytes packed;
  try {
    TBitmap::WriteData(plain);
    const int bpp = cxBitmapBitsPerPixel(this);
    // Elements are whole pixels where a pixel fills 2, 3 or 4 bytes, so an area of one colour
    // becomes repeat runs although its bytes differ from each other. Other depths are packed byte
    // by byte.
    const int elementSize = bpp == 16 || bpp == 24 || bpp == 32 ? bpp / 8 : 1;
    packed = cxCompressBitmapData(static_cast<const Byte*>(plain->Memory()),
                                  static_cast<size_t>(plain->Size()), elementSize);
  } catch (...) {
    TObject::Free(plain);
    throw;
  }
  TObject::Free(plain);
  Stream->WriteBuffer(packed.data(), static_cast<int>(packed.size()));
}

// ---------------------------------------------------------------------------
// TcxBitmap32
// ---------------------------------------------------------------------------

TcxBitmap32::TcxBitmap32() : TcxBitmap32(0, 0) {}

TcxBitmap32::TcxBitmap32(int AWidth, int AHeight) : TcxBitmap(AWidth, AHeight, pf32bit) {}

TcxBitmap32::TcxBitmap32(int AWidth, int AHeight, bool AClear) : TcxBitmap32(AWidth, AHeight) {
  if (AClear) TcxBitmap32::Clear();
}

TcxBitmap32::TcxBitmap32(const TRect& ARect, bool AClear)
    : TcxBitmap32(ARect.Width(), ARect.Height(), AClear) {}

// Called from Changed after the owner has been notified. An operation that passes through another
// pixel format must therefore hold a batch open until the bitmap is back at 32 bits.
void TcxBitmap32::ValidateAfterChange() {
  if (cxBitmapBitsPerPixel(this) != 32) throw EdxException(L"Wrong PixelFormat");
}

void TcxBitmap32::GetBitmapColors(TRGBColors& AColors) {
  const int w = Width(), h = Height();
  if (w <= 0 || h <= 0) {
    AColors.clear();
    return;
  }
  if (PixelFormat() != pf32bit) {
    cxReadBitmapColors(this, false, AColors);
    return;
  }
  // The array is bottom-up: its first row is the lowest scan line. With a height of 3, ScanLine(0)
  // lands in row 2. SetBitmapColors turns the rows round the same way.
  AColors.resize(size_t(w) * h);
  for (int y = 0; y < h; ++y)
    std::memcpy(&AColors[size_t(h - 1 - y) * w], ScanLine(y), size_t(w) * 4);
}

void TcxBitmap32::SetBitmapColors(const TRGBColors& AColors) {
  const int w = Width(), h = Height();
  // An array that does not match the current size is ignored. No Changed call is made here;
  // TransformBitmap makes its own after writing.
  if (w <= 0 || h <= 0 || AColors.size() != size_t(w) * h) return;
  if (PixelFormat() != pf32bit) {
    TRGBColors copy = AColors;
    cxApplyColorsToBitmap(this, copy, false);
    return;
  }
  for (int y = 0; y < h; ++y)
    std::memcpy(ScanLine(y), &AColors[size_t(h - 1 - y) * w], size_t(w) * 4);
}

void TcxBitmap32::AlphaBlend(TcxBitmap32* ABitmap, const TRect& ARect, bool ASmoothImage,
                             Byte AConstantAlpha) {
  if (!ABitmap || Empty()) return;
  cxAlphaBlend(ABitmap->Canvas()->Handle(), Canvas()->Handle(), ARect, ClientRect(), ASmoothImage,
               AConstantAlpha);
}

void TcxBitmap32::Clear() {
  const int w = Width(), h = Height();
  if (w <= 0 || h <= 0) return;
  if (PixelFormat() == pf32bit) {
    for (int y = 0; y < h; ++y) std::memset(ScanLine(y), 0, size_t(w) * 4);
    return;
  }
  const RECT r{0, 0, w, h};
  ::FillRect(Canvas()->Handle(), &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

void TcxBitmap32::Filter(TBitmap* AMaskBitmap) {
  // Destination AND NOT source.
  CopyBitmap(AMaskBitmap, 0x00220326);
}

void TcxBitmap32::Invert() { CopyBitmap(this, NOTSRCCOPY); }

void TcxBitmap32::SetAlphaChannel(Byte Alpha) {
  TRGBColors colors;
  GetBitmapColors(colors);
  for (RGBQUAD& c : colors) c.rgbReserved = Alpha;
  SetBitmapColors(colors);
}

// Pixels of the key colour become all zero whatever their alpha. Of the others, those with alpha 0
// become opaque and those with another alpha keep it.
void TcxBitmap32::RecoverTransparency(TColor ATransparentColor) {
  const DWORD key = AsDWord(dxMakeRGBQuadFromColor(ATransparentColor, 0)) & 0xFFFFFF;
  TRGBColors colors;
  GetBitmapColors(colors);
  for (RGBQUAD& c : colors) {
    if ((AsDWord(c) & 0xFFFFFF) == key) c = RGBQUAD{};
    else if (c.rgbReserved == 0) c.rgbReserved = 255;
  }
  SetBitmapColors(colors);
}

void TcxBitmap32::LoadFromStream(TStream* Stream) {
  // The stream may bring another pixel format. The batch holds back the check in Changed until the
  // bitmap has been converted to 32 bits.
  BeginUpdate();
  try {
    TcxBitmap::LoadFromStream(Stream);
  } catch (...) {
    try {
      // After a failed load the bitmap is still brought back to 32 bits and its owner told. An
      // error on the way is dropped in favour of the load's own, and CancelUpdate does nothing if
      // EndUpdate had already lowered the count to 0.
      SetPixelFormat(pf32bit);
      EndUpdate(true);
    } catch (...) {
      CancelUpdate();
    }
    throw;
  }
  try {
    SetPixelFormat(pf32bit);
  } catch (...) {
    CancelUpdate();
    throw;
  }
  EndUpdate(true);
}

bool TcxBitmap32::IsAlphaUsed() {
  TRGBColors colors;
  GetBitmapColors(colors);
  return std::any_of(colors.begin(), colors.end(), [](const RGBQUAD& c) { return c.rgbReserved != 0; });
}

// ---------------------------------------------------------------------------
// TcxColorList
// ---------------------------------------------------------------------------

int TcxColorList::Add(TColor AColor) {
  // The colour itself is stored as the pointer value, in the byte order of a pixel word, so that
  // Contains can look up pixels directly. Black is stored as a null entry and must count as a real
  // one.
  const DWORD rgb = AsDWord(dxMakeRGBQuadFromColor(AColor, 0)) & 0xFFFFFF;
  return TList::Add(reinterpret_cast<void*>(static_cast<uintptr_t>(rgb)));
}

bool TcxColorList::Contains(DWORD ARGB) const {
  return IndexOf(reinterpret_cast<void*>(static_cast<uintptr_t>(ARGB & 0xFFFFFF))) >= 0;
}

// ---------------------------------------------------------------------------
// TcxAlphaBitmap
// ---------------------------------------------------------------------------

TcxAlphaBitmap::TcxAlphaBitmap() : TcxAlphaBitmap(0, 0) {}

TcxAlphaBitmap::TcxAlphaBitmap(int AWidth, int AHeight)
    : TcxBitmap32(AWidth, AHeight), FTransparentPixels(Make<TcxColorList>()) {}

TcxAlphaBitmap::TcxAlphaBitmap(int AWidth, int AHeight, RGBQUAD ATransparentBkColor)
    : TcxAlphaBitmap(AWidth, AHeight) {
  FTransparentBkColor = ATransparentBkColor;
}

TcxAlphaBitmap::TcxAlphaBitmap(const TRect& ARect) : TcxAlphaBitmap(ARect.Width(), ARect.Height()) {}

TcxAlphaBitmap::~TcxAlphaBitmap() { TObject::Free(FTransparentPixels); }

void TcxAlphaBitmap::Clear() {
  // A background with alpha 0 clears to zero bytes whatever its colour parts. One with any other
  // alpha is written to each pixel as it stands, by way of TransformBitmap, which also notifies.
  if (FTransparentBkColor.rgbReserved != 0) TransformBitmap(btmClear);
  else TcxBitmap32::Clear();
}

void TcxAlphaBitmap::RefreshImage(int AWidth, int AHeight) {
  TObjectWatch alive(this);   // the size change is told to the owner
  SetSize(AWidth, AHeight);
  if (!alive) return;
  FTransparentPixels->Clear();
  Clear();
}

void TcxAlphaBitmap::RecoverAlphaChannel(TColor ATransparentColor) {
  // The new key replaces all earlier ones. Pixels of the key colour are left as they are; the rest
  // become opaque where their alpha is 0.
  FTransparentPixels->Clear();
  FTransparentPixels->Add(ATransparentColor);
  FTransparentBkColor = dxMakeRGBQuadFromColor(ATransparentColor, 0);
  TransformBitmap(btmCorrectBlend);
}

bool TcxAlphaBitmap::IsColorTransparent(const RGBQUAD& AColor) const {
  const DWORD v = AsDWord(AColor);
  // The background must match in all four bytes, while the listed colours match whatever the
  // pixel's alpha, because Contains masks it off.
  return v == AsDWord(FTransparentBkColor) || (FTransparentPixels->Count() > 0 && FTransparentPixels->Contains(v));
}

// Applies one mode to each pixel of an array copy, then writes the copy back and notifies once.
// Most modes skip pixels that IsColorTransparent accepts, so the background and the key list must
// be set before the call.
void TcxAlphaBitmap::TransformBitmap(TcxBitmapTransformationMode AMode) {
  const int w = Width(), h = Height();
  if (w <= 0 || h <= 0) return;
  TRGBColors colors;
  GetBitmapColors(colors);
  if (colors.size() != size_t(w) * h) return;

  // Constant for the whole pass.
  RGBQUAD dirtyColor{};
  if (AMode == btmDirty) dirtyColor = dxMakeRGBQuadFromColor(clBtnShadow, 0xC0);
  // A step of 0 would divide by zero in the hatch pattern.
  const int step = std::max<int>(FHatchData.Step, 1);

  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y) {
      // y counts from the bottom row, as the array does.
      FCurrentColorIndex = TPoint{x, y};
      RGBQUAD& c = colors[size_t(y) * w + x];
      switch (AMode) {
        case btmDingy:
          if (IsColorTransparent(c)) break;
          if (c.rgbReserved == 255) {
            // Opaque pixels move three tenths of the way to white: red 100 gives 155 * 3 / 10,
            // rounded to 47, and becomes 147.
            c.rgbRed = MulDivByte(255 - c.rgbRed, 3, 10) + c.rgbRed;
            c.rgbGreen = MulDivByte(255 - c.rgbGreen, 3, 10) + c.rgbGreen;
            c.rgbBlue = MulDivByte(255 - c.rgbBlue, 3, 10) + c.rgbBlue;
          } else {
            // Colour and alpha shrink by the same factor, which keeps their proportion: alpha 128
            // becomes 100 and a colour part of 64 becomes 50.
            c.rgbRed = MulDivByte(c.rgbRed, 200, 255);
            c.rgbGreen = MulDivByte(c.rgbGreen, 200, 255);
            c.rgbBlue = MulDivByte(c.rgbBlue, 200, 255);
            c.rgbReserved = MulDivByte(c.rgbReserved, 200, 255);
          }
          break;
        case btmDirty:
          if (IsColorTransparent(c)) break;
          GreyPixel(c, 0.299f, 0.587f, 0.114f);
          cxBlendPixelOver(c, dirtyColor, 238);
          break;
        case btmGrayScale:
          if (IsColorTransparent(c)) break;
          // Plain average, rounded down: 10, 20 and 40 give 23.
          c.rgbRed = c.rgbGreen = c.rgbBlue = static_cast<Byte>((c.rgbRed + c.rgbGreen + c.rgbBlue) / 3);
          break;
        case btmSetOpaque:
          c.rgbReserved = 255;
          break;
        case btmMakeMask:
          c = AsQuad(IsColorTransparent(c) ? 0xFFFFFFFF : 0);
          break;
        case btmFade:
          if (!IsColorTransparent(c)) GreyPixel(c, 0.299f, 0.587f, 0.114f);
          break;
        case btmDisable:
          if (!IsColorTransparent(c)) GreyPixel(c, 0.0729f, 0.7146f, 0.2125f);
          break;
        case btmCorrectBlend:
          // GDI drawing usually leaves the alpha byte at 0, so such pixels count as drawn and
          // opaque unless their colour marks them as transparent.
          if (!IsColorTransparent(c) && c.rgbReserved == 0) c.rgbReserved = 255;
          break;
        case btmHatch:
          // Squares of step pixels alternate like a chessboard. With a step of 2, the pixel at x =
          // 2, y = 0 gives 1 + 0, which is odd, and takes the second colour.
          if ((x / step + y / step) % 2 == 1) cxBlendPixelOver(c, FHatchData.Color2, FHatchData.Alpha2);
          else cxBlendPixelOver(c, FHatchData.Color1, FHatchData.Alpha1);
          break;
        case btmClear:
          c = FTransparentBkColor;
          break;
        case btmResetAlpha:
          c.rgbReserved = 0;
          break;
      }
    }
  SetBitmapColors(colors);
  // Kept as the last step, since the owner's code may free this bitmap during the notification.
  Changed(this);
}

void TcxAlphaBitmap::DrawHatch(const TcxHatchData& AHatchData) {
  // The pattern reaches TransformBitmap through this field and stays there after the pass.
  FHatchData = AHatchData;
  TransformBitmap(btmHatch);
}

void TcxAlphaBitmap::DrawHatch(TColor AColor1, TColor AColor2, Byte AStep, Byte AAlpha1, Byte AAlpha2) {
  TcxHatchData data;
  data.Color1 = dxMakeRGBQuadFromColor(AColor1, 255);
  data.Alpha1 = AAlpha1;
  data.Color2 = dxMakeRGBQuadFromColor(AColor2, 255);
  data.Alpha2 = AAlpha2;
  data.Step = AStep;
  DrawHatch(data);
}

void TcxAlphaBitmap::DrawShadow(TcxAlphaBitmap* AMaskBitmap, int AShadowSize, TColor AShadowColor,
                                bool AInflateSize) {
  if (!AMaskBitmap) return;
  const int w = Width(), h = Height(), s = std::max(AShadowSize, 0);
  // The sizes below would wrap round past the int range into a small bitmap
  // and the shadow would quietly come out as nothing.
  if (Int64(w) + 2 * Int64(s) > INT_MAX || Int64(h) + 2 * Int64(s) > INT_MAX)
    throw EOutOfResources(L"Out of system resources");
  // The working bitmaps go however this ends: thrown, or the owner freeing this bitmap.
  TObjectPtr<TcxAlphaBitmap> shape(Make<TcxAlphaBitmap>(w + 2 * s, h + 2 * s, AsQuad(0xFFFFFFFF)));
  shape->Clear();
  shape->CopyBitmap(AMaskBitmap, TRect(s, s, w + s, h + s), TPoint{0, 0}, SRCCOPY);
  {
    // The shape moved by the shadow size, in the shadow colour where the
    // unmoved shape does not cover it (destination AND pattern AND NOT source).
    HDC dc = shape->Canvas()->Handle();
    TSelectedBrush brush(dc, AShadowColor);
    // Source and destination are the same DC, shifted by s. The strip of s pixels at the left and
    // top is not reached, and the copy from (s, s) further down leaves it out.
    BitBlt(dc, s, s, shape->Width(), shape->Height(), dc, 0, 0, 0x00200F09);
  }
  // With an all-zero background, btmCorrectBlend leaves the empty pixels clear and makes the
  // coloured shadow pixels opaque.
  shape->SetTransparentBkColor(RGBQUAD{});
  shape->TransformBitmap(btmCorrectBlend);

  TObjectPtr<TcxBitmap32> result(Make<TcxBitmap32>(w + s, h + s, true));
  result->CopyBitmap(this, TRect(0, 0, w, h), TPoint{0, 0}, SRCCOPY);
  // SRCPAINT combines by OR, so the zero pixels of the shape leave the image beneath unchanged.
  result->CopyBitmap(shape.get(), result->ClientRect(), TPoint{s, s}, SRCPAINT);
  if (AInflateSize) {
    // The size change is told to the owner, whose code may free this bitmap.
    TObjectWatch alive(this);
    SetSize(w + s, h + s);
    if (!alive) return;
  }
  // Without AInflateSize the bitmap keeps its size, and the s columns and rows that the shadow
  // adds at the right and bottom are cut off.
  CopyBitmap(result.get(), SRCCOPY);
}

void TcxAlphaBitmap::Shade(TcxAlphaBitmap* AMaskBitmap) {
  if (!AMaskBitmap || AMaskBitmap->Empty()) return;
  const int mw = AMaskBitmap->Width(), mh = AMaskBitmap->Height();
  HDC maskDC = AMaskBitmap->Canvas()->Handle();
  {
    TSelectedBrush brush(maskDC, AMaskBitmap->Canvas()->Brush()->Color());
    // This changes the caller's mask bitmap itself: its pixels are XORed with its own brush colour
    // and stay that way after the call.
    BitBlt(maskDC, 0, 0, mw, mh, maskDC, 0, 0, PATINVERT);
  }
  HDC dc = Canvas()->Handle();
  // The mask is first copied one pixel right and down, then the shadow colour is laid over it
  // unshifted. The order matters, as the copy would otherwise overwrite the shadow.
  BitBlt(dc, 1, 1, mw, mh, maskDC, 0, 0, SRCCOPY);
  {
    // Where the source is white the brush, elsewhere the destination.
    TSelectedBrush brush(dc, clBtnShadow);
    BitBlt(dc, 0, 0, mw, mh, maskDC, 0, 0, 0x00E20746);
  }
  TransformBitmap(btmCorrectBlend);
}

// ---------------------------------------------------------------------------
// Pixel math and the shared bitmaps
// ---------------------------------------------------------------------------

void cxBlendPixelOver(RGBQUAD& ADest, const RGBQUAD& AColor, Byte AFactor) {
  // The colour parts of AColor are scaled by the factor but not by their alpha; alpha only decides
  // how much of ADest remains. With alpha 255, factor 128, a new part of 200 and an old one of
  // 100, the sum is 100.39 + 49.80 and gives 150. With alpha 0 the old value remains whole and the
  // new part is added, up to 255.
  const float k = Single(AFactor / 255.0);
  const float e = Single(1.0 - Single(AColor.rgbReserved * double(k)) / 255.0);
  auto blend = [&](Byte c, Byte d) { return ClampByte(RoundHalfEven(double(c) * k + double(d) * e)); };
  ADest.rgbBlue = blend(AColor.rgbBlue, ADest.rgbBlue);
  ADest.rgbGreen = blend(AColor.rgbGreen, ADest.rgbGreen);
  ADest.rgbRed = blend(AColor.rgbRed, ADest.rgbRed);
  ADest.rgbReserved = blend(AColor.rgbReserved, ADest.rgbReserved);
}

namespace {
TcxAlphaBitmap* g_drawBitmap = nullptr;
TcxAlphaBitmap* g_imageBitmap = nullptr;
TcxAlphaBitmap* g_maskBitmap = nullptr;

// The slot keeps ownership, so callers must not free the result. Another request for the same slot
// resizes and clears the same object, so what an earlier caller drew there is lost.
TcxAlphaBitmap* SharedBitmap(TcxAlphaBitmap*& ASlot, int AWidth, int AHeight) {
  if (!ASlot) {
    // Held by the pointer until Clear has succeeded, so a failure leaves the slot null and the
    // next call starts afresh.
    TObjectPtr<TcxAlphaBitmap> bitmap(Make<TcxAlphaBitmap>(std::max(AWidth, 0), std::max(AHeight, 0)));
    bitmap->Clear();
    ASlot = bitmap.release();
  } else {
    ASlot->RefreshImage(AWidth, AHeight);
  }
  return ASlot;
}
}  // namespace

TcxAlphaBitmap* cxGetDrawBitmap(int AWidth, int AHeight) { return SharedBitmap(g_drawBitmap, AWidth, AHeight); }
TcxAlphaBitmap* cxGetImageBitmap(int AWidth, int AHeight) { return SharedBitmap(g_imageBitmap, AWidth, AHeight); }
TcxAlphaBitmap* cxGetMaskBitmap(int AWidth, int AHeight) { return SharedBitmap(g_maskBitmap, AWidth, AHeight); }

// Pointers handed out earlier are no longer valid after this. The slots are set to null, so a
// later request creates a new bitmap.
void cxFreeSharedBitmaps() {
  FreeAndNil(g_maskBitmap);
  FreeAndNil(g_imageBitmap);
  FreeAndNil(g_drawBitmap);
}

// ---------------------------------------------------------------------------
// Class information
// ---------------------------------------------------------------------------

IMPLEMENT_CLASS(TcxBitmap, TBitmap, ConstructPlain<TcxBitmap>)
IMPLEMENT_CLASS(TcxBitmap32, TcxBitmap, ConstructPlain<TcxBitmap32>)
IMPLEMENT_CLASS(TcxAlphaBitmap, TcxBitmap32, ConstructPlain<TcxAlphaBitmap>)
IMPLEMENT_CLASS(TcxColorList, TList, ConstructPlain<TcxColorList>)
