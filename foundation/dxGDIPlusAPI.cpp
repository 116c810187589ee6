/*
 * Loads gdiplus.dll on demand, and builds image decoding and start-up bookkeeping on top of it.
 * dxIsGdiPlusReady is the gate: it binds the entry points, starts GDI+ and fills the shared state
 * (handle, tokens, session, presence) that dxGpReleaseLibrary later undoes. Outside that span the
 * function pointers are null, so GDI+ calls must come after it has returned true. Stream images
 * are measured, copied to memory, checked if they are PNG, decoded and converted to premultiplied
 * alpha. The units loader runs start-up procedures at once or on request, and shutdown procedures
 * in reverse order.
 */
#include "foundation/dxGDIPlusAPI.h"

#include "foundation/cxClasses.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Streams.h"
#include "platform/core/SystemLibraries.h"
#include "platform/core/SysUtils.h"
#include "platform/gui/Graphics.h"

#include <algorithm>
#include <utility>
#include <array>
#include <cfloat>
#include <cstring>
#include <exception>
#include <iterator>

// ---------------------------------------------------------------------------
// Entry points
// ---------------------------------------------------------------------------

// Binding order matters: the first missing name stops the lookups.
#define DX_GP_ENTRIES(X)                                                                                \
  X(GdipAlloc) X(GdipFree) X(GdiplusStartup) X(GdiplusShutdown) X(GdipCloneBrush) X(GdipDeleteBrush)    \
  X(GdipGetBrushType) X(GdipCreateSolidFill) X(GdipSetSolidFillColor) X(GdipGetSolidFillColor)           \
  X(GdipCreateLineBrushFromRectI) X(GdipGetLineRectI) X(GdipSetLineColors) X(GdipGetLineColors)          \
  X(GdipSetLineWrapMode) X(GdipGetLineWrapMode) X(GdipCreateHatchBrush) X(GdipGetHatchStyle)             \
  X(GdipGetHatchForegroundColor) X(GdipGetHatchBackgroundColor) X(GdipCreatePen1) X(GdipCreatePen2)      \
  X(GdipClonePen) X(GdipDeletePen) X(GdipGetPenFillType) X(GdipSetPenBrushFill) X(GdipGetPenBrushFill)   \
  X(GdipSetPenColor) X(GdipGetPenColor) X(GdipSetPenMode) X(GdipGetPenMode) X(GdipSetPenWidth)           \
  X(GdipGetPenWidth) X(GdipCreateFromHDC) X(GdipDeleteGraphics) X(GdipGetDC) X(GdipReleaseDC)            \
  X(GdipGraphicsClear) X(GdipDrawLineI) X(GdipFillRectangleI) X(GdipDrawArcI) X(GdipDrawBezierI)         \
  X(GdipDrawRectangleI) X(GdipDrawEllipseI) X(GdipDrawPieI) X(GdipDrawPolygonI) X(GdipDrawCurve2I)       \
  X(GdipDrawClosedCurve2I) X(GdipFillPolygonI) X(GdipFillEllipseI) X(GdipFillPieI)                       \
  X(GdipFillClosedCurveI) X(GdipLoadImageFromStream) X(GdipCreateBitmapFromFile)                         \
  X(GdipCreateBitmapFromStream) X(GdipCreateBitmapFromStreamICM) X(GdipCreateHBITMAPFromBitmap)          \
  X(GdipLoadImageFromFile) X(GdipGetImageDimension) X(GdipDrawImageRectI) X(GdipDisposeImage)            \
  X(GdipGetImageEncodersSize) X(GdipGetImageEncoders) X(GdipSaveImageToStream)                           \
  X(GdipCreateBitmapFromHBITMAP) X(GdipIsVisibleRect) X(GdipIsVisibleRectI)                              \
  X(GdipGetEncoderParameterListSize) X(GdipGetEncoderParameterList) X(GdipCreateBitmapFromGdiDib)        \
  X(GdipCreateBitmapFromScan0) X(GdipBitmapLockBits) X(GdipBitmapUnlockBits) X(GdipDrawImageRectRectI)   \
  X(GdipDrawImageRectRect) X(GdipDrawImagePointRect) X(GdipCloneImage) X(GdipCreateTexture2I)            \
  X(GdipCreateImageAttributes) X(GdipDisposeImageAttributes) X(GdipSetImageAttributesColorMatrix)        \
  X(GdipSetInterpolationMode) X(GdipGetInterpolationMode) X(GdipCreateCachedBitmap)                      \
  X(GdipDeleteCachedBitmap) X(GdipDrawCachedBitmap) X(GdipCreateBitmapFromGraphics)                      \
  X(GdipGetImageGraphicsContext) X(GdipGetImageWidth) X(GdipGetImageHeight) X(GdipSetCompositingMode)    \
  X(GdipGetCompositingMode) X(GdipSetCompositingQuality) X(GdipGetCompositingQuality)                    \
  X(GdipSetSmoothingMode) X(GdipGetSmoothingMode) X(GdipCloneBitmapAreaI)

// Each entry point becomes a global function pointer with the name of the GDI+ function, so calls
// read like ordinary API calls.
#define DX_GP_DEFINE(name) decltype(name) name = nullptr;
DX_GP_ENTRIES(DX_GP_DEFINE)
#undef DX_GP_DEFINE

#define DX_GP_NAME(name) #name,
const char* const dxGpEntryNames[dxGpEntryCount] = {DX_GP_ENTRIES(DX_GP_NAME)};
#undef DX_GP_NAME

namespace {

#define DX_GP_SLOT(name) reinterpret_cast<FARPROC*>(&name),
// Built from the same list as dxGpEntryNames, so index i is the same function in both tables;
// BindEntries relies on that when it copies by index.
FARPROC* const kSlots[] = {DX_GP_ENTRIES(DX_GP_SLOT)};
#undef DX_GP_SLOT
static_assert(std::size(kSlots) == dxGpEntryCount, "the binding table lists 97 entry points");

FARPROC DefaultLookup(HMODULE module, const char* name) { return GetProcAddress(module, name); }

// Kept after a failed bind and given back only by dxGpReleaseLibrary.
HMODULE gLibrary = nullptr;
bool gReady = false;
// The number of the current GDI+ run, 0 while none is active. gSessionCount is not reset on
// release, so a restart gets a new number: 1, then 0 after the release, then 2.
unsigned gSession = 0;
unsigned gSessionCount = 0;
ULONG_PTR gStartupToken = 0;
ULONG_PTR gHookToken = 0;
GdiplusNotificationHookProc gNotificationHook = nullptr;
GdiplusNotificationUnhookProc gNotificationUnhook = nullptr;
TdxGdiPlusStartFailedHandler gStartFailedHandler = nullptr;

void ClearEntries() {
  for (FARPROC* slot : kSlots) *slot = nullptr;
}

// The run-time library's safe loader: no "cannot find" box, and a library that
// changes the FPU control word on load does not change ours.
HMODULE SafeLoadLibrary(const wchar_t* name, UINT errorMode, DWORD flags = 0) {
  // The error mode belongs to the whole process, so the old one is put back after the load,
  // whether that succeeded or not.
  const UINT oldMode = SetErrorMode(errorMode);
  // A mask of 0 changes nothing and just reads the current control word.
  const unsigned oldFpu = _controlfp(0, 0);
  HMODULE module = LoadLibraryExW(name, nullptr, flags);
  _controlfp(oldFpu, 0xFFFFFFFF);
  SetErrorMode(oldMode);
  return module;
}

// The library's image can be mapped: the loader finds it and is allowed to
// load it (a switched-off library fails here as it would when loaded). Neither
// its imports nor its start-up code run, which is where loading GDI+ costs:
// it pulls in the COM and imaging libraries.
bool LibraryCanBeMapped(const wchar_t* name) {
  // A library already in the process needs no trial mapping.
  if (GetModuleHandleW(name)) return true;
  HMODULE image = SafeLoadLibrary(name, SEM_NOOPENFILEERRORBOX, DONT_RESOLVE_DLL_REFERENCES);
  if (!image) return false;
  // The mapping was only a test; the real load happens in BindLibrary, with imports and start-up
  // code.
  FreeLibrary(image);
  return true;
}

// The answer of the check above, asked once; a failed bind says "no" until
// the library is released.
enum class TPresence { Unknown, Present, Missing };
TPresence gPresence = TPresence::Unknown;

// Collects the addresses in a local array first, then writes every slot. After a failure the array
// holds only nulls, so the copy also wipes whatever the slots held before.
bool BindEntries() {
  FARPROC entries[dxGpEntryCount];
  const bool complete = dxgpdetail::BindEntries(gLibrary, &DefaultLookup, entries);
  for (int i = 0; i < dxGpEntryCount; ++i) *kSlots[i] = entries[i];
  return complete;
}

// Brings GDI+ from unloaded to running, or leaves gReady false. Presence is set to Missing up
// front, so each early return already leaves the right answer for dxIsGdiPlusAvailable; only the
// last line turns it to Present.
void BindLibrary() {
  // Loaded once: a failed bind is retried with the same handle, so retries do
  // not pile up references on the library.
  gPresence = TPresence::Missing;
  if (!gLibrary) gLibrary = SafeLoadLibrary(L"gdiplus.dll", SEM_NOOPENFILEERRORBOX);
  if (!gLibrary) return;
  if (!BindEntries()) return;

  GdiplusStartupInput input;
  input.GdiplusVersion = 1;
  // Suppressing the background thread is what makes GdiplusStartup hand out the hook and unhook
  // procedures read below.
  input.SuppressBackgroundThread = TRUE;
  input.SuppressExternalCodecs = FALSE;
  GdiplusStartupOutput output{};
  gReady = GdiplusStartup(&gStartupToken, &input, &output) == GpOk;
  if (gReady) {
    gNotificationHook = output.NotificationHook;
    gNotificationUnhook = output.NotificationUnhook;
    // Without GDI+'s own thread its background work runs through this hook.
    gReady = gNotificationHook && gNotificationHook(&gHookToken) == GpOk;
    // Start-up worked but the hook did not, so the start-up is undone here. This must come before
    // ClearEntries, since GdiplusShutdown is itself one of the pointers that are cleared.
    if (!gReady) GdiplusShutdown(gStartupToken);
  }
  // Reached when either the start-up or the hook failed. The library stays loaded for the next
  // attempt, but no entry point stays bound.
  if (!gReady) {
    gNotificationHook = nullptr;
    gNotificationUnhook = nullptr;
    ClearEntries();
    return;
  }
  gSession = ++gSessionCount;
  gPresence = TPresence::Present;
}

}  // namespace

namespace dxgpdetail {
// Complete or not at all: after the first missing name nothing more is looked
// up, and nothing stays bound, so no caller can reach a half-bound library.
bool BindEntries(HMODULE module, TEntryLookup lookup, FARPROC* entries) {
  for (int i = 0; i < dxGpEntryCount; ++i) {
    entries[i] = lookup(module, dxGpEntryNames[i]);
    if (!entries[i]) {
      // Wipes the whole array, including the addresses already found before index i.
      std::fill(entries, entries + dxGpEntryCount, nullptr);
      return false;
    }
  }
  return true;
}

unsigned Session() { return gSession; }
}  // namespace dxgpdetail

// Starts GDI+ on the first call and afterwards just returns the flag. While it is not ready, each
// call tries again, and each failed try calls the handler, so a handler that shows a message can
// run more than once.
bool dxIsGdiPlusReady() {
  if (!gReady) {
    BindLibrary();
    if (!gReady && gStartFailedHandler) gStartFailedHandler();
  }
  return gReady;
}

// Returns the handler that was set before, so a caller can put it back.
TdxGdiPlusStartFailedHandler dxSetGdiPlusStartFailedHandler(TdxGdiPlusStartFailedHandler AHandler) {
  return std::exchange(gStartFailedHandler, AHandler);
}

// Answers without starting GDI+: the first call may map the library for a moment, later ones use
// the stored answer. A true result does not promise that dxIsGdiPlusReady will succeed, as entry
// points and start-up are not tried here.
bool dxIsGdiPlusAvailable() {
  if (gPresence == TPresence::Unknown)
    gPresence = LibraryCanBeMapped(L"gdiplus.dll") ? TPresence::Present : TPresence::Missing;
  return gPresence == TPresence::Present;
}

// Undoes BindLibrary in the reverse order: unhook, shut down, clear the pointers, free the
// library. The first two calls go through bound pointers, so clearing or freeing earlier would
// break them. It can be called when nothing was started, and a later dxIsGdiPlusReady starts
// afresh.
void dxGpReleaseLibrary() {
  if (gReady) {
    if (gNotificationUnhook) gNotificationUnhook(gHookToken);
    GdiplusShutdown(gStartupToken);
  }
  gReady = false;
  gSession = 0;
  gNotificationHook = nullptr;
  gNotificationUnhook = nullptr;
  ClearEntries();
  if (gLibrary) {
    FreeLibrary(gLibrary);
    gLibrary = nullptr;
  }
  gPresence = TPresence::Unknown;
}

void dxGpCheckStatus(GpStatus status) {
  if (status != GpOk) AssertFailed(cxLookUpResourceString(&sdxGdipInvalidOperation), "dxGDIPlusAPI", __LINE__);
}

// ---------------------------------------------------------------------------
// Helpers
// ---------------------------------------------------------------------------

ARGB dxMakeGpColor(TColor color, Byte alpha) {
  // clNone becomes fully transparent, whatever alpha was passed.
  if (color == clNone) return 0;
  const DWORD rgb = static_cast<DWORD>(ColorToRGB(color));
  // TColor keeps red in the low byte, ARGB keeps blue there, so the two swap places. For example
  // 0x112233 with alpha 0x80 gives 0x80332211.
  return (ARGB(alpha) << 24) | ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

void dxGpFillGradientRect(GpGraphics* graphics, const TRect& rect, ARGB color1, ARGB color2,
                          GpLinearGradientMode mode) {
  const GpRect r{rect.Left, rect.Top, rect.Width(), rect.Height()};
  GpLineGradient* brush = nullptr;
  dxGpCheckStatus(GdipCreateLineBrushFromRectI(&r, color1, color2, mode, WrapModeTile, &brush));
  // The fill's status is kept and checked only after the brush is deleted, so a failed fill does
  // not leak the brush.
  const GpStatus status = GdipFillRectangleI(graphics, brush, r.X, r.Y, r.Width, r.Height);
  GdipDeleteBrush(brush);
  dxGpCheckStatus(status);
}

bool dxGpIsRectVisible(GpGraphics* graphics, const TRect& rect) {
  BOOL result = FALSE;
  dxGpCheckStatus(GdipIsVisibleRectI(graphics, rect.Left, rect.Top, rect.Width(), rect.Height(), &result));
  return result != FALSE;
}

CLSID dxPngEncoderClsid = {};

// A search that fails leaves the CLSID untouched, so the next call searches again; once an encoder
// is found the search is not repeated.
void dxLookupPngEncoder() {
  if (dxPngEncoderClsid.Data1 == 0 && dxPngEncoderClsid.Data2 == 0 && dxPngEncoderClsid.Data3 == 0)
    dxGpFindEncoderClsid(L"image/png", dxPngEncoderClsid);
}

// Returns 0 when an encoder for the MIME type was found and 1 otherwise; on 1, clsid keeps its old
// value. It starts GDI+ if need be.
int dxGpFindEncoderClsid(const String& mimeType, CLSID& clsid) {
  if (!dxIsGdiPlusReady()) return 1;
  UINT count = 0, size = 0;
  if (GdipGetImageEncodersSize(&count, &size) != GpOk || size == 0) return 1;
  // GDI+ reports the size in bytes for the codec table together with its strings, which is more
  // than count times the structure size; hence a byte buffer.
  std::vector<Byte> buffer(size);
  auto* codecs = reinterpret_cast<GpImageCodecInfo*>(buffer.data());
  if (GdipGetImageEncoders(count, size, codecs) != GpOk) return 1;
  // The table is followed by the strings it points to: never walk past it.
  count = std::min<UINT>(count, size / sizeof(GpImageCodecInfo));
  for (UINT i = 0; i < count; ++i)
    if (codecs[i].MimeType && SameText(codecs[i].MimeType, mimeType)) {
      clsid = codecs[i].Clsid;
      return 0;
    }
  return 1;
}

// ---------------------------------------------------------------------------
// Image data in streams
// ---------------------------------------------------------------------------

namespace {

// PNG stores its numbers with the high byte first, BMP with the low byte first. The bytes 00 00 00
// 0D read as 13 here.
DWORD ReadBE32(const Byte* p) { return (DWORD(p[0]) << 24) | (DWORD(p[1]) << 16) | (DWORD(p[2]) << 8) | p[3]; }
DWORD ReadLE32(const Byte* p) { return (DWORD(p[3]) << 24) | (DWORD(p[2]) << 16) | (DWORD(p[1]) << 8) | p[0]; }

const Byte kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// The walk over a PNG's chunk headers in a stream: the offset just after its
// IEND chunk, or -1 when a chunk runs past the stream's end or no IEND comes.
Int64 PngDataEnd(TStream* stream, Int64 start, Int64 remaining) {
  Int64 offset = 8;
  // A chunk takes 12 bytes besides its data: length, type and checksum, 4 each. An IHDR with 13
  // data bytes at offset 8 therefore ends at 8 + 12 + 13 = 33.
  while (offset + 12 <= remaining) {
    Byte header[8];
    stream->Seek(start + offset, soBeginning);
    if (stream->Read(header, 8) != 8) break;
    const DWORD length = ReadBE32(header);
    if (length > 0x7FFFFFFF) break;
    // Added in 64 bits, so a huge length cannot wrap round to a small offset and pass the test
    // below.
    const Int64 next = offset + 12 + Int64(length);
    if (next > remaining) break;
    if (std::memcmp(header + 4, "IEND", 4) == 0) return next;
    offset = next;
  }
  return -1;
}

// The CRC-32 that PNG uses, one table lookup per byte. The table is built on the first call; each
// entry is the result of shifting one byte value through the polynomial.
DWORD PngCrc(const Byte* data, size_t size) {
  static const auto table = [] {
    std::array<DWORD, 256> t{};
    for (DWORD n = 0; n < 256; ++n) {
      DWORD c = n;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  DWORD c = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

bool IsChunkTypeByte(Byte b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }

// Checks the 13 data bytes of an IHDR chunk; p points just past the chunk type. Width and height
// come first, then depth, colour type, compression, filter and interlace.
bool IsValidPngHeader(const Byte* p) {
  const DWORD width = ReadBE32(p), height = ReadBE32(p + 4);
  if (width == 0 || height == 0 || width > kdxMaxPngSide || height > kdxMaxPngSide) return false;
  // Two sides within the limit can still give too many pixels, so the product is tested as well,
  // in 64 bits.
  if (Int64(width) * Int64(height) > kdxMaxPngPixels) return false;
  const Byte depth = p[8], colorType = p[9];
  bool depthFits = false;
  // Which bit depths are allowed depends on the colour type: grey (0) takes 1 to 16, palette (3)
  // stops at 8, and the types with colour or alpha channels (2, 4, 6) take 8 or 16.
  switch (colorType) {
    case 0: depthFits = depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16; break;
    case 3: depthFits = depth == 1 || depth == 2 || depth == 4 || depth == 8; break;
    case 2: case 4: case 6: depthFits = depth == 8 || depth == 16; break;
    default: return false;
  }
  return depthFits && p[10] == 0 && p[11] == 0 && p[12] <= 1;
}

}  // namespace

// Walks the chunks in memory and returns the length up to the end of IEND, or -1 at the first
// broken rule. Bytes after IEND are not looked at, so a caller that wants nothing behind the image
// compares the result with ASize. A file with 10 bytes in one IDAT gives 8 + 25 + 22 + 12 = 67.
Int64 dxValidatePngData(const Byte* AData, Int64 ASize) {
  if (!AData || ASize < 8 || std::memcmp(AData, kPngSignature, 8) != 0) return -1;
  Int64 offset = 8;
  bool first = true, palette = false, imageData = false, imageDataEnded = false;
  Byte colorType = 0;
  while (offset + 12 <= ASize) {
    const Byte* chunk = AData + offset;
    const DWORD length = ReadBE32(chunk);
    // The length is compared with what is left rather than added to the offset. The loop condition
    // keeps the right side from going negative, and past this line the data and checksum lie
    // within the buffer.
    if (length > 0x7FFFFFFF || Int64(length) > ASize - offset - 12) return -1;
    const Byte* type = chunk + 4;
    if (!std::all_of(type, type + 4, IsChunkTypeByte)) return -1;
    // The checksum covers type and data but not the length field, hence 4 + length bytes from the
    // type on.
    if (PngCrc(type, 4 + size_t(length)) != ReadBE32(type + 4 + length)) return -1;
    // An upper-case first letter marks a chunk a decoder must understand; lower-case ones may be
    // skipped, and are skipped here once their checksum fits.
    const bool critical = type[0] >= 'A' && type[0] <= 'Z';
    const bool isHeader = std::memcmp(type, "IHDR", 4) == 0, isData = std::memcmp(type, "IDAT", 4) == 0;
    if (first != isHeader) return -1;   // the header comes first, and once
    if (isHeader) {
      if (length != 13 || !IsValidPngHeader(type + 4)) return -1;
      colorType = type[4 + 9];
    } else if (std::memcmp(type, "PLTE", 4) == 0) {
      // At most one palette, before the image data, in whole RGB triples: 256 entries of 3 bytes
      // make the limit of 768.
      if (palette || imageData || length == 0 || length % 3 != 0 || length > 768) return -1;
      palette = true;
    } else if (isData) {
      if (imageDataEnded) return -1;   // the image data are one run of chunks
      if (colorType == 3 && !palette) return -1;
      imageData = true;
    } else if (std::memcmp(type, "IEND", 4) == 0) {
      if (length != 0 || !imageData) return -1;
      return offset + 12;
    } else if (critical) {
      return -1;   // a critical chunk no decoder here knows
    }
    // A different chunk after IDAT closes the run, so IDAT, IDAT, tEXt passes, but one more IDAT
    // after that is refused.
    if (imageData && !isData) imageDataEnded = true;
    first = false;
    offset += 12 + Int64(length);
  }
  return -1;
}

// Tells how many bytes from the current position belong to the image, so that data stored behind
// it stay unread. PNG is measured by its chunks and BMP by the size field in its header; other
// formats, or a size that does not fit, count as everything that remains. The position is the same
// afterwards.
Int64 dxGpImageDataSize(TStream* stream) {
  const Int64 start = stream->Position();
  const Int64 remaining = stream->Size() - start;
  if (remaining <= 0) return 0;
  Byte head[8] = {};
  const int got = stream->Read(head, static_cast<int>(std::min<Int64>(remaining, 8)));
  Int64 size = remaining;
  if (got == 8 && std::memcmp(head, kPngSignature, 8) == 0) {
    const Int64 end = PngDataEnd(stream, start, remaining);
    if (end > 0) size = end;
  } else if (got >= 6 && head[0] == 'B' && head[1] == 'M') {
    const DWORD fileSize = ReadLE32(head + 2);
    // 14 bytes is the BMP file header alone; a smaller size, or one beyond the stream's end, is
    // not believed and the remaining length is used.
    if (fileSize >= 14 && fileSize <= remaining) size = fileSize;
  }
  stream->Seek(start, soBeginning);
  return size;
}

// Reads one image from the current position and leaves the stream just behind it. The caller owns
// the returned bitmap, whose pixels are premultiplied. GDI+ must already be running; failures are
// reported by exceptions.
GpBitmap* dxGpCreateBitmapFromStreamData(TStream* stream) {
  const Int64 size = dxGpImageDataSize(stream);
  if (size > 0x7FFFFFFF) throw EOutOfMemory(L"Image data too large");
  // At least one byte is requested, because a movable block of size 0 has no memory to lock.
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(std::max<Int64>(size, 1)));
  if (!memory) throw EOutOfMemory(L"Out of memory");
  try {
    auto* data = static_cast<Byte*>(GlobalLock(memory));
    const int got = stream->Read(data, static_cast<int>(size));
    // The system's decoder trusts a PNG's chunk structure: data that claim to
    // be a PNG reach it only whole and sound, and are refused otherwise.
    const bool png = got >= 8 && std::memcmp(data, kPngSignature, 8) == 0;
    // The check must end exactly at the last byte read: a damaged PNG gives -1, and one with bytes
    // behind IEND gives a smaller number; both are refused.
    const bool refused = png && dxValidatePngData(data, got) != got;
    // Unlocked before either throw, so the handler below frees a block that is no longer locked.
    GlobalUnlock(memory);
    if (got != size) throw EReadError(L"Stream read error");
    if (refused) throw EInvalidGraphic(cxLookUpResourceString(&sdxGdipInvalidImageData));
  } catch (...) {
    GlobalFree(memory);
    throw;
  }
  // Bound here rather than imported: the COM library loads with GDI+, not at start.
  static const auto createStream =
      SystemLibraryFunction<decltype(&CreateStreamOnHGlobal)>(L"ole32.dll", "CreateStreamOnHGlobal");
  IStream* source = nullptr;
  // TRUE hands the block to the stream, which frees it on its last release. Only when no stream
  // was made is the block still ours to free.
  if (!createStream || FAILED(createStream(memory, TRUE, &source))) {
    GlobalFree(memory);
    throw EOutOfMemory(L"Out of memory");
  }
  // GDI+ may decode lazily from the stream it was given; a decoded copy makes
  // the bitmap independent of the stream and of the bytes behind it.
  GpBitmap* decoded = nullptr;
  GpStatus status = GdipCreateBitmapFromStream(source, &decoded);
  GpBitmap* bitmap = nullptr;
  if (status == GpOk) {
    UINT width = 0, height = 0;
    status = GdipGetImageWidth(decoded, &width);
    if (status == GpOk) status = GdipGetImageHeight(decoded, &height);
    if (status == GpOk) status = dxGpCopyWithAlphaConverted(decoded, true, &bitmap);
    // The decoded image goes before the stream does, since it may still read from it.
    GdipDisposeImage(decoded);
  }
  source->Release();
  // Data the decoder refuses are a picture that cannot be read, not a fault of
  // the library.
  if (status != GpOk) throw EInvalidGraphic(cxLookUpResourceString(&sdxGdipInvalidImageData));
  return bitmap;
}

// Makes a 32-bit copy with the colours multiplied by alpha, or divided by it when premultiply is
// false. The source keeps its pixels. On GpOk the caller owns *result; on failure it is null.
GpStatus dxGpCopyWithAlphaConverted(GpBitmap* source, bool premultiply, GpBitmap** result) {
  *result = nullptr;
  UINT width = 0, height = 0;
  GpStatus status = GdipGetImageWidth(source, &width);
  if (status == GpOk) status = GdipGetImageHeight(source, &height);
  if (status != GpOk) return status;
  const GpPixelFormat from = premultiply ? PixelFormat32bppARGB : PixelFormat32bppPARGB;
  const GpPixelFormat to = premultiply ? PixelFormat32bppPARGB : PixelFormat32bppARGB;
  GpBitmap* bitmap = nullptr;
  status = GdipCreateBitmapFromScan0(static_cast<INT>(width), static_cast<INT>(height), 0, to, nullptr, &bitmap);
  if (status != GpOk) return status;
  const GpRect rect{0, 0, static_cast<INT>(width), static_cast<INT>(height)};
  GpBitmapData in{}, out{};
  // Locking in the "from" format makes GDI+ convert while reading, so the source may have another
  // pixel format and the loop still sees 4 bytes per pixel.
  status = GdipBitmapLockBits(source, &rect, ImageLockModeRead, from, &in);
  if (status == GpOk) {
    status = GdipBitmapLockBits(bitmap, &rect, ImageLockModeWrite, to, &out);
    if (status == GpOk) {
      for (UINT y = 0; y < height; ++y) {
        // The row offset is computed with a signed type because the stride is negative for
        // bottom-up bitmaps.
        const Byte* s = static_cast<const Byte*>(in.Scan0) + static_cast<ptrdiff_t>(y) * in.Stride;
        Byte* d = static_cast<Byte*>(out.Scan0) + static_cast<ptrdiff_t>(y) * out.Stride;
        for (UINT x = 0; x < width; ++x, s += 4, d += 4) {
          const unsigned a = s[3];
          for (int k = 0; k < 3; ++k) {
            const unsigned c = s[k];
            // Both directions round to the nearest value. 200 at alpha 128 becomes (25600 + 127) /
            // 255 = 100, and back (25500 + 64) / 128 = 199, so a round trip can lose a step. Alpha
            // 0 gives 0 instead of a division by zero, and the cap at 255 catches colours larger
            // than their alpha.
            d[k] = premultiply ? Byte((c * a + 127) / 255)
                               : a == 0 ? 0 : Byte(std::min(255u, (c * 255 + a / 2) / a));
          }
          d[3] = Byte(a);
        }
      }
      status = GdipBitmapUnlockBits(bitmap, &out);
    }
    // The source is unlocked even when locking or unlocking the copy failed; the earlier error is
    // the one kept.
    const GpStatus unlocked = GdipBitmapUnlockBits(source, &in);
    if (status == GpOk) status = unlocked;
  }
  if (status != GpOk) {
    GdipDisposeImage(bitmap);
    return status;
  }
  *result = bitmap;
  return GpOk;
}

// ---------------------------------------------------------------------------
// Units loader
// ---------------------------------------------------------------------------

IMPLEMENT_CLASS(TdxGPBase, TObject, nullptr)
IMPLEMENT_CLASS(TdxUnitsLoader, TObject, (ConstructPlain<TdxUnitsLoader>))

bool dxUnitsStarted = false;

TdxUnitsLoader::~TdxUnitsLoader() {
  try {
    Finalize();
  } catch (...) {
    // A destructor cannot report; the shutdown procedures already all ran.
  }
}

// Runs the start-up procedure now, or queues it for Initialize when this code sits in a DLL. The
// shutdown procedure is registered last, so a start-up that throws here leaves none behind.
void TdxUnitsLoader::AddUnit(TdxUnitProc initializeProc, TdxUnitProc finalizeProc) {
  if (initializeProc) {
    if (dxIsUnitsLoadingDeferred()) {
      initializeList_.push_back(initializeProc);
    } else {
      dxUnitsStarted = true;
      initializeProc();
    }
  }
  if (finalizeProc) finalizeList_.push_back(finalizeProc);
}

// Shuts one unit down early. It leaves the list before it runs, so Finalize will not run it again;
// a procedure that is not registered is ignored.
void TdxUnitsLoader::RemoveUnit(TdxUnitProc finalizeProc) {
  auto it = std::find(finalizeList_.begin(), finalizeList_.end(), finalizeProc);
  if (it == finalizeList_.end()) return;
  finalizeList_.erase(it);
  if (finalizeProc) finalizeProc();
}

void TdxUnitsLoader::Initialize() {
  std::vector<TdxUnitProc> procs;
  // The list is emptied before the procedures run, so one that adds a unit does not change the
  // vector being walked.
  procs.swap(initializeList_);
  for (TdxUnitProc proc : procs) proc();
  dxUnitsStarted = true;
}

void TdxUnitsLoader::Finalize() {
  // Taken out first, so a procedure that calls RemoveUnit cannot run another twice.
  std::vector<TdxUnitProc> procs;
  procs.swap(finalizeList_);
  // If no unit was started, the shutdown procedures are dropped without being run.
  if (!dxUnitsStarted) return;
  dxUnitsStarted = false;
  std::exception_ptr first;
  // Last registered, first shut down, so a unit can still use those registered before it. An
  // exception does not stop the loop; the first one is thrown again after the rest have run.
  for (auto it = procs.rbegin(); it != procs.rend(); ++it) {
    try {
      if (*it) (*it)();
    } catch (...) {
      if (!first) first = std::current_exception();
    }
  }
  if (first) std::rethrow_exception(first);
}

namespace {
TdxUnitsLoader* gUnitsLoader = nullptr;
// Counts nested dxGDIPlusAPIInitialize calls; only the first registers the unit and only the
// matching last dxGDIPlusAPIFinalize tears down.
int gApiInitCount = 0;

void dxGpUnitStartup() {
  // Nothing to do yet: GDI+ is loaded and started by the first caller of
  // dxIsGdiPlusReady (the first image or skin made), and stays unavailable until then.
}
}  // namespace

// Created on first use and owned here; dxGDIPlusAPIFinalize frees it, and a later call makes a new
// one.
TdxUnitsLoader* dxGetDeferredUnitsLoader() {
  if (!gUnitsLoader) gUnitsLoader = Make<TdxUnitsLoader>();
  return gUnitsLoader;
}

// True when the module that holds this function is not the process's executable, that is, when the
// code runs from a DLL. The address of the function itself identifies the module, and its
// reference count is left alone.
bool dxIsUnitsLoadingDeferred() {
  HMODULE self = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCWSTR>(&dxIsUnitsLoadingDeferred), &self))
    return false;
  return self != GetModuleHandleW(nullptr);
}

void dxGDIPlusAPIInitialize() {
  if (gApiInitCount++ > 0) return;
  try {
    dxGetDeferredUnitsLoader()->AddUnit(&dxGpUnitStartup, &dxGpReleaseLibrary);
  } catch (...) {
    // A start-up that failed counts as not started: a later one tries again.
    --gApiInitCount;
    throw;
  }
}

void dxGDIPlusAPIFinalize() {
  if (gApiInitCount == 0 || --gApiInitCount > 0) return;
  // In a DLL, GDI+ must have been shut down through the loader's Finalize before this point; that
  // empties the list and clears gReady, so the test passes.
  if (gReady && dxIsUnitsLoadingDeferred() && gUnitsLoader && !gUnitsLoader->FinalizeList().empty())
    throw Exception(L"Need call dxFinalizeGDIPlus before free library!");
  // Deleting the loader runs its Finalize, and with it any shutdown procedures still registered,
  // dxGpReleaseLibrary included.
  FreeAndNil(gUnitsLoader);
}
