// TcxBitmap, TcxBitmap32 and TcxAlphaBitmap: update bracketing, 32-bit
// pixel operations, the per-pixel transformations, shadows, the shared
// bitmaps, and the compressed stored form ("XDBM") with hostile input.
#include "platform/WinApi.h"
#include "foundation/cxGraphicsBitmaps.h"

#include "foundation/dxCore.h"
#include "platform/core/Streams.h"
#include "platform/gui/GdiAccounting.h"

#include "tests/support/GuardedHeap.h"
#include "tests/support/TestObjects.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace {

// Opens the stored-data operations.
class TStoredBitmap : public TcxBitmap {
 public:
  using TcxBitmap::TcxBitmap;
  using TcxBitmap::ReadData;
  using TcxBitmap::WriteData;
};

// Copies the bytes unchanged. RGBQUAD holds blue, green, red and reserved in that order, so on a
// little-endian machine the value reads as 0xAARRGGBB.
RGBQUAD Quad(DWORD v) {
  RGBQUAD q;
  std::memcpy(&q, &v, 4);
  return q;
}
DWORD Value(const RGBQUAD& q) {
  DWORD v;
  std::memcpy(&v, &q, 4);
  return v;
}
// 0xAARRGGBB as written below.
constexpr DWORD Argb(int a, int r, int g, int b) { return DWORD(a) << 24 | DWORD(r) << 16 | DWORD(g) << 8 | DWORD(b); }

// The pixel (x, y) counted from the top of a 32-bit bitmap.
DWORD PixelAt(TBitmap* b, int x, int y) { return static_cast<const DWORD*>(b->ScanLine(y))[x]; }
// Has no range or format check: the bitmap must be 32-bit and x and y inside it, since the row
// pointer is indexed directly.
void SetPixelAt(TBitmap* b, int x, int y, DWORD v) { static_cast<DWORD*>(b->ScanLine(y))[x] = v; }

// A 32-bit alpha bitmap filled with one value.
Owned<TcxAlphaBitmap> Filled(int w, int h, DWORD v) {
  // Pixels are written straight through the scan lines, before a caller can attach OnChange, so
  // filling never shows up in a test's notification count.
  auto b = MakeOwned<TcxAlphaBitmap>(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) SetPixelAt(b.get(), x, y, v);
  return b;
}

// Takes the whole stream from its start, whatever the current position.
TBytes BytesOf(TMemoryStream* s) {
  const auto* p = static_cast<const Byte*>(s->Memory());
  return TBytes(p, p + s->Size());
}

Owned<TMemoryStream> StreamOf(const TBytes& bytes) {
  auto s = MakeOwned<TMemoryStream>();
  // An empty vector may have a null data pointer, so nothing is written for it. The rewind
  // afterwards lets a reader start at the first byte.
  if (!bytes.empty()) s->WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
  s->SetPosition(0);
  return s;
}

// Whether the result is the plain or the compressed form depends on the bitmap's CompressData
// setting at the time of the call.
TBytes StoredData(TStoredBitmap* b) {
  auto s = MakeOwned<TMemoryStream>();
  b->WriteData(s.get());
  return BytesOf(s.get());
}

// Counts change notifications of a bitmap.
// ---------------------------------------------------------------------------
// TcxBitmap: construction and update bracketing
// ---------------------------------------------------------------------------

TEST(CxBitmap, CreateGivesEmpty24BitBitmapWithCanvas) {
  auto b = MakeOwned<TcxBitmap>();
  EXPECT_EQ(b->Width(), 0);
  EXPECT_EQ(b->Height(), 0);
  EXPECT_EQ(b->PixelFormat(), pf24bit);
  ASSERT_NE(b->cxCanvas(), nullptr);
  // The cxCanvas object wraps the bitmap's own canvas rather than a second one, so drawing through
  // either reaches the same pixels.
  EXPECT_EQ(b->cxCanvas()->Canvas(), b->Canvas());
  // The rectangle supplies a size only: 13-10 = 3 and 25-20 = 5. Its position is dropped, and the
  // client rectangle starts at (0, 0).
  auto sized = MakeOwned<TcxBitmap>(TRect(10, 20, 13, 25), pf32bit);
  EXPECT_EQ(sized->Width(), 3);
  EXPECT_EQ(sized->Height(), 5);
  EXPECT_EQ(sized->ClientRect(), TRect(0, 0, 3, 5));
}

TEST(CxBitmap, UpdateBracketsGiveOneNotification) {
  auto b = MakeOwned<TcxBitmap>(0, 3);
  TChangeCounter counter;
  b->OnChange = TNotifyEvent::Bind<&TChangeCounter::Changed>(&counter);

  // The negative width is taken as 0, so the request equals the current size and counts as no
  // change.
  b->SetSize(-5, 3);   // already 0 x 3
  EXPECT_EQ(counter.Count, 0);
  EXPECT_EQ(b->Width(), 0);

  // Brackets nest. Both size changes are held back through four of the five ends and reported
  // together by the outermost one.
  for (int i = 0; i < 5; ++i) b->BeginUpdate();
  b->SetSize(4, 4);
  b->SetSize(5, 5);
  for (int i = 0; i < 4; ++i) {
    b->EndUpdate(false);
    EXPECT_EQ(counter.Count, 0);
  }
  b->EndUpdate(false);
  EXPECT_EQ(counter.Count, 1);

  // Nothing changed: no notification unless forced.
  for (int i = 0; i < 5; ++i) b->BeginUpdate();
  for (int i = 0; i < 5; ++i) b->EndUpdate(false);
  EXPECT_EQ(counter.Count, 1);
  // The argument forces a notification at the outermost end even though the bracket changed
  // nothing.
  b->BeginUpdate();
  b->EndUpdate(true);
  EXPECT_EQ(counter.Count, 2);

  // CancelUpdate leaves a level without notifying; an unmatched end does nothing.
  b->BeginUpdate();
  b->SetSize(6, 6);
  b->CancelUpdate();
  EXPECT_EQ(counter.Count, 2);
  // The bracket was already closed by CancelUpdate, so even a forced end has no level to leave. It
  // neither notifies nor drives the lock count below zero.
  b->EndUpdate(true);
  EXPECT_EQ(counter.Count, 2);
  EXPECT_EQ(b->LockCount(), 0);

  b->SetSize(7, 7);   // outside a bracket: one notification per change
  EXPECT_EQ(counter.Count, 3);
}

TEST(CxBitmap, AChangeHandlerThatFreesTheBitmapEndsTheOperation) {
  // The change notification runs the owner's code, which may free the bitmap:
  // nothing of it is touched afterwards, whichever operation changed it.
  struct TFreeOnChange : TObject {
    int Calls = 0;
    void Changed(TObject* Sender) {
      // Frees the sender on the first call only. A second notification would then be counted,
      // instead of freeing the same object twice.
      if (Calls++ == 0) TObject::Free(Sender);
    }
  };
  TMemoryStream stored;
  {
    // The stream is declared outside this scope because the load operation below captures it by
    // reference and needs it after the source bitmap is gone.
    auto source = MakeOwned<TcxBitmap32>(3, 2);
    source->SaveToStream(&stored);
  }
  const std::pair<const char*, std::function<void(TcxAlphaBitmap*)>> operations[] = {
      {"SetSize", [](TcxAlphaBitmap* b) { b->SetSize(5, 5); }},
      {"an update bracket", [](TcxAlphaBitmap* b) { b->BeginUpdate(); b->EndUpdate(true); }},
      {"a transformation", [](TcxAlphaBitmap* b) { TcxHatchData hatch;
         // The hatch settings travel in a structure here. With no enclosing update bracket, the
         // transformation has to send its own notification.
         hatch.Step = 2;
         b->DrawHatch(hatch); }},
      {"RefreshImage", [](TcxAlphaBitmap* b) { b->RefreshImage(6, 6); }},
      {"LoadFromStream", [&](TcxAlphaBitmap* b) { stored.SetPosition(0); b->LoadFromStream(&stored); }},
      {"a shadow that grows the bitmap", [](TcxAlphaBitmap* b) {
         // A 4 by 4 bitmap with a shadow of 1 has to become 5 by 5, so this operation changes the
         // size as well as the pixels and must still notify just once.
         auto mask = MakeOwned<TcxAlphaBitmap>(4, 4);
         b->DrawShadow(mask.get(), 1, clBlue, true); }},
      {"a quarter turn", [](TcxAlphaBitmap* b) { b->Rotate(raPlus90); }},
  };
  for (const auto& [name, operation] : operations) {
    SCOPED_TRACE(name);
    THeapGuard guard;
    // Held by a raw pointer because the handler is expected to free it during the operation. An
    // owning pointer would free it a second time at the end of the loop body.
    auto* bitmap = Make<TcxAlphaBitmap>(4, 4);
    TFreeOnChange handler;
    bitmap->OnChange = TNotifyEvent::Bind<&TFreeOnChange::Changed>(&handler);
    // The watch has to be set up while the bitmap still exists; afterwards it is the one way to
    // ask about the object without touching it.
    TObjectWatch alive(bitmap);
    operation(bitmap);
    EXPECT_FALSE(alive);
    // Exactly one call: the operation notified, and did not notify again after its bitmap was
    // gone.
    EXPECT_EQ(handler.Calls, 1);
  }
}

TEST(CxBitmap, CopyBitmapBlitsWithTheRasterOperation) {
  auto source = MakeOwned<TcxBitmap32>(4, 4, true);
  SetPixelAt(source.get(), 1, 1, 0x00123456);
  auto target = MakeOwned<TcxBitmap32>(4, 4, true);
  // The rectangle is the destination and the point is the matching source corner, so source (1, 1)
  // lands on target (2, 2). Target (1, 1) lies outside the rectangle and stays 0.
  target->CopyBitmap(source.get(), TRect(2, 2, 4, 4), TPoint{1, 1}, SRCCOPY);
  EXPECT_EQ(PixelAt(target.get(), 2, 2) & 0xFFFFFF, 0x123456u);
  EXPECT_EQ(PixelAt(target.get(), 1, 1), 0u);
  // Whole-bitmap copy from the source's (0, 0), here with NOTSRCCOPY.
  target->CopyBitmap(source.get(), NOTSRCCOPY);
  // The copy inverts every colour bit, so 0x123456 becomes 0xEDCBA9 and black becomes white. Alpha
  // is masked off in these comparisons and left unspecified.
  EXPECT_EQ(PixelAt(target.get(), 1, 1) & 0xFFFFFF, ~0x123456u & 0xFFFFFF);
  EXPECT_EQ(PixelAt(target.get(), 0, 0) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(CxBitmap, RotateTurnsThePixels) {
  auto b = MakeOwned<TcxBitmap32>(3, 2, true);
  SetPixelAt(b.get(), 2, 0, 0x00AABBCC);   // top right
  // The turn is counter-clockwise: a pixel (x, y) of a bitmap of width w moves to (y, w-1-x). With
  // w = 3, the top right pixel (2, 0) goes to (0, 0), and width and height change places.
  b->Rotate(raPlus90);
  ASSERT_EQ(b->Width(), 2);
  ASSERT_EQ(b->Height(), 3);
  EXPECT_EQ(PixelAt(b.get(), 0, 0) & 0xFFFFFF, 0xAABBCCu);
}

// ---------------------------------------------------------------------------
// TcxBitmap32
// ---------------------------------------------------------------------------

TEST(CxBitmap32, StaysAt32BitsPerPixel) {
  auto b = MakeOwned<TcxBitmap32>(2, 2);
  EXPECT_EQ(b->PixelFormat(), pf32bit);
  EXPECT_EQ(MakeOwned<TcxBitmap32>()->PixelFormat(), pf32bit);
  auto other = MakeOwned<TBitmap>();
  // Assign would carry this format over to the target, and that is what the class must refuse.
  other->SetPixelFormat(pf24bit);
  other->SetSize(2, 2);
  try {
    b->Assign(other.get());
    // Reached only if nothing was thrown. The explicit try block is there because the message is
    // checked as well as the type.
    FAIL() << "a 24-bit assignment was accepted";
  } catch (const EdxException& e) {
    EXPECT_EQ(e.Message, L"Wrong PixelFormat");
  }
  // Inside a batch the check waits for the end of it.
  b->SetPixelFormat(pf32bit);
  b->BeginUpdate();
  // The format passes through a forbidden value inside the batch and is back at 32 bits before the
  // end, where the check takes place.
  b->SetPixelFormat(pf24bit);
  b->SetPixelFormat(pf32bit);
  EXPECT_NO_THROW(b->EndUpdate(true));
}

TEST(CxBitmap32, PixelArraysAreBottomUp) {
  auto b = MakeOwned<TcxBitmap32>(3, 2, true);
  SetPixelAt(b.get(), 0, 0, 0x11223344);   // top left
  SetPixelAt(b.get(), 2, 1, 0x55667788);   // bottom right
  TRGBColors colors;
  // The array index of a pixel is (height-1-y) * width + x. For this 3 by 2 bitmap (0, 0) maps to
  // 1*3+0 = 3 and (2, 1) to 0*3+2 = 2.
  b->GetBitmapColors(colors);
  ASSERT_EQ(colors.size(), 6u);
  EXPECT_EQ(Value(colors[2]), 0x55667788u);   // first row of the array = bottom row
  EXPECT_EQ(Value(colors[3]), 0x11223344u);

  colors[0] = Quad(0xAABBCCDD);   // bottom left
  b->SetBitmapColors(colors);
  EXPECT_EQ(PixelAt(b.get(), 0, 1), 0xAABBCCDDu);
  // A wrong-sized array writes nothing; an empty bitmap reads nothing.
  b->SetBitmapColors(TRGBColors(5));
  EXPECT_EQ(PixelAt(b.get(), 0, 1), 0xAABBCCDDu);
  auto empty = MakeOwned<TcxBitmap32>();
  // The array still holds six colours from before, so this also shows that reading an empty bitmap
  // empties the array instead of leaving old values in it.
  empty->GetBitmapColors(colors);
  EXPECT_TRUE(colors.empty());
  EXPECT_NO_THROW(empty->MakeOpaque());
  EXPECT_FALSE(empty->IsAlphaUsed());
}

TEST(CxBitmap32, ClearOpaqueAndAlphaUse) {
  auto b = MakeOwned<TcxBitmap32>(4, 3, false);
  // Paints the bitmap first, so that the zeros found afterwards can only come from Clear.
  b->Canvas()->Brush()->SetColor(clRed);
  b->Canvas()->FillRect(TRect(0, 0, 4, 3));
  b->Clear();
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(PixelAt(b.get(), x, y), 0u);
  EXPECT_FALSE(b->IsAlphaUsed());
  // Sets alpha to 255 and keeps the colour, so cleared pixels turn into opaque black. That
  // non-zero alpha is what IsAlphaUsed then detects.
  b->MakeOpaque();
  EXPECT_TRUE(b->IsAlphaUsed());
  EXPECT_EQ(PixelAt(b.get(), 3, 2), 0xFF000000u);
  b->SetAlphaChannel(7);
  EXPECT_EQ(PixelAt(b.get(), 1, 1) >> 24, 7u);
}

TEST(CxBitmap32, RecoverTransparencyAndFilter) {
  auto b = MakeOwned<TcxBitmap32>(3, 1, true);
  SetPixelAt(b.get(), 0, 0, 0x00FF00FF);   // the transparent colour (fuchsia)
  SetPixelAt(b.get(), 1, 0, 0x00102030);   // alpha 0: becomes opaque
  SetPixelAt(b.get(), 2, 0, 0x80102030);   // keeps its alpha
  // The pixel of the given colour is cleared completely, colour included. Of the remaining pixels,
  // those with alpha 0 become opaque, while a partial alpha such as 0x80 is kept.
  b->RecoverTransparency(clFuchsia);
  EXPECT_EQ(PixelAt(b.get(), 0, 0), 0u);
  EXPECT_EQ(PixelAt(b.get(), 1, 0), 0xFF102030u);
  EXPECT_EQ(PixelAt(b.get(), 2, 0), 0x80102030u);

  // Filter clears the pixels where the mask is white.
  auto mask = MakeOwned<TcxBitmap32>(3, 1, true);
  // The other two mask pixels stay 0, so the filter must leave the matching pixels of the image
  // alone.
  SetPixelAt(mask.get(), 1, 0, 0xFFFFFFFF);
  b->Filter(mask.get());
  EXPECT_EQ(PixelAt(b.get(), 1, 0), 0u);
  EXPECT_EQ(PixelAt(b.get(), 2, 0), 0x80102030u);
}

TEST(CxBitmap32, LoadFromStreamEndsAt32Bits) {
  auto plain = MakeOwned<TBitmap>();
  plain->SetPixelFormat(pf24bit);
  plain->SetSize(2, 2);
  plain->Canvas()->SetPixel(0, 0, clRed);
  auto stream = MakeOwned<TMemoryStream>();
  plain->SaveToStream(stream.get());
  stream->SetPosition(0);

  auto b = MakeOwned<TcxBitmap32>();
  TChangeCounter counter;
  b->OnChange = TNotifyEvent::Bind<&TChangeCounter::Changed>(&counter);
  // Loading replaces the picture and converts it from 24 to 32 bits, yet the listener hears of it
  // once.
  b->LoadFromStream(stream.get());
  EXPECT_EQ(b->PixelFormat(), pf32bit);
  EXPECT_EQ(b->Width(), 2);
  EXPECT_EQ(counter.Count, 1);

  // Forty equal bytes do not form a bitmap header, so loading must fail.
  auto garbage = StreamOf(TBytes(40, 0x5A));
  EXPECT_THROW(b->LoadFromStream(garbage.get()), EInvalidGraphic);
  EXPECT_EQ(b->PixelFormat(), pf32bit);
  // A failed load must leave no update level open, or later changes of this bitmap would never be
  // reported.
  EXPECT_EQ(b->LockCount(), 0);
}

// ---------------------------------------------------------------------------
// TcxAlphaBitmap transformations
// ---------------------------------------------------------------------------

TEST(CxAlphaBitmap, TransformationsPerPixel) {
  struct TCase {
    TcxBitmapTransformationMode Mode;
    DWORD In, Out;
  };
  // Modes differ in what they do with alpha. The three grey modes keep it; btmDingy keeps 255 but
  // scales other values, 128 to 100; btmCorrectBlend alters it only when it is 0. The btmGrayScale
  // row is a plain average: (10+20+40) div 3 = 23.
  const TCase cases[] = {
      // 30 % lighter when opaque: 100 + MulDiv(155, 3, 10) = 147 (MulDiv rounds 46.5 up).
      {btmDingy, Argb(255, 100, 0, 255), Argb(255, 147, 77, 255)},
      // Otherwise every channel times 200/255: 100 -> 78, 128 -> 100.
      {btmDingy, Argb(128, 100, 128, 0), Argb(100, 78, 100, 0)},
      {btmGrayScale, Argb(9, 10, 20, 40), Argb(9, 23, 23, 23)},
      // Luma weights: 0.299 * 255 = 76.2; 0.587 * 255 = 149.7.
      {btmFade, Argb(255, 255, 0, 0), Argb(255, 76, 76, 76)},
      {btmFade, Argb(1, 0, 255, 0), Argb(1, 150, 150, 150)},
      // Red weighs 0.0729 (18.6), blue 0.2125 (54.2).
      {btmDisable, Argb(255, 255, 0, 0), Argb(255, 19, 19, 19)},
      {btmDisable, Argb(255, 0, 0, 255), Argb(255, 54, 54, 54)},
      {btmCorrectBlend, Argb(0, 1, 2, 3), Argb(255, 1, 2, 3)},
      {btmCorrectBlend, Argb(3, 1, 2, 3), Argb(3, 1, 2, 3)},
      {btmSetOpaque, Argb(3, 1, 2, 3), Argb(255, 1, 2, 3)},
      {btmResetAlpha, Argb(3, 1, 2, 3), Argb(0, 1, 2, 3)},
      {btmMakeMask, Argb(3, 1, 2, 3), 0},
      {btmMakeMask, 0, 0xFFFFFFFF},   // the transparent background (0)
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << EnumName(c.Mode) << " " << std::hex << c.In);
    // A uniform 2 by 2 image lets the two opposite corners show that the pass reaches both rows
    // and both columns.
    auto b = Filled(2, 2, c.In);
    b->TransformBitmap(c.Mode);
    EXPECT_EQ(PixelAt(b.get(), 0, 0), c.Out);
    EXPECT_EQ(PixelAt(b.get(), 1, 1), c.Out);
  }
}

TEST(CxAlphaBitmap, TransparentPixelsAreLeftAlone) {
  auto b = Filled(2, 1, Argb(255, 10, 20, 40));
  // Grey already, but btmGrayScale is not the reason it survives: the pixel is skipped because its
  // colour is in the transparent list.
  SetPixelAt(b.get(), 1, 0, Argb(255, 0xC0, 0xC0, 0xC0));
  b->TransparentPixels()->Add(clSilver);   // RGB only: any alpha matches
  TChangeCounter counter;
  b->OnChange = TNotifyEvent::Bind<&TChangeCounter::Changed>(&counter);
  b->TransformBitmap(btmGrayScale);
  EXPECT_EQ(PixelAt(b.get(), 0, 0), Argb(255, 23, 23, 23));
  EXPECT_EQ(PixelAt(b.get(), 1, 0), Argb(255, 0xC0, 0xC0, 0xC0));
  EXPECT_EQ(counter.Count, 1);
  // Columns outer, rows from the bottom: the last pixel is the top right one.
  EXPECT_EQ(b->CurrentColorIndex(), (TPoint{1, 0}));
}

TEST(CxAlphaBitmap, HatchStartsWithColor1AtTheBottomLeft) {
  auto b = Filled(4, 4, 0);
  // The cell is chosen by the parity of x div step + (height-1-y) div step, with even giving the
  // first colour. Pixel (0, 3) gives 0+0, red; (2, 3) gives 1+0, blue; (0, 0) gives 0+1, blue.
  b->DrawHatch(clRed, clBlue, 2, 255, 255);
  // Opaque colours at full factor replace the pixel.
  const DWORD red = Argb(255, 255, 0, 0), blue = Argb(255, 0, 0, 255);
  // Rows are listed from the top, while the hatch starts at the bottom, so the red starting cell
  // appears in the last two rows.
  const DWORD expected[4][4] = {{blue, blue, red, red}, {blue, blue, red, red},
                                {red, red, blue, blue}, {red, red, blue, blue}};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(PixelAt(b.get(), x, y), expected[y][x]) << x << "," << y;
  // A step of 0 divides by nothing: taken as 1.
  EXPECT_NO_THROW(b->DrawHatch(clRed, clBlue, 0, 255, 255));
  // With a step of 1 the colours alternate pixel by pixel along the bottom row. The earlier hatch
  // does not show through, because both colours are opaque and at full factor.
  EXPECT_EQ(PixelAt(b.get(), 0, 3), red);
  EXPECT_EQ(PixelAt(b.get(), 1, 3), blue);
}

TEST(CxAlphaBitmap, BlendPixelOverIsPremultiplied) {
  struct TCase {
    DWORD Dest, Color;
    Byte Factor;
    DWORD Out;
  };
  // With k = factor / 255 and e = 1 - alpha * k / 255, every channel becomes source * k +
  // destination * e, rounded. A factor of 0 gives k = 0 and e = 1, so the destination stays as it
  // was; opaque colour at factor 255 gives e = 0 and replaces it.
  const TCase cases[] = {
      {Argb(255, 200, 100, 50), Argb(255, 10, 20, 30), 255, Argb(255, 10, 20, 30)},
      {Argb(255, 200, 100, 50), Argb(255, 10, 20, 30), 0, Argb(255, 200, 100, 50)},
      // k = 0.5 (128/255 = 0.50196), e = 1 - 128 * k / 255 = 0.74805:
      // red 100 * 0.50196 + 200 * 0.74805 = 199.8 -> 200; alpha 128 * k + 255 * e = 255.
      {Argb(255, 200, 0, 0), Argb(128, 100, 0, 0), 128, Argb(255, 200, 0, 0)},
      // e = 1 - 192 / 255 = 0.24706: 64 + 100 * e = 88.7 -> 89; alpha 192 + 0 = 192.
      {Argb(0, 100, 100, 100), Argb(192, 64, 64, 64), 255, Argb(192, 89, 89, 89)},
  };
  for (const TCase& c : cases) {
    // The blend overwrites its first argument, so each case works on a fresh copy of the
    // destination.
    RGBQUAD d = Quad(c.Dest);
    cxBlendPixelOver(d, Quad(c.Color), c.Factor);
    EXPECT_EQ(Value(d), c.Out) << std::hex << c.Dest << " " << c.Color;
  }
}

TEST(CxAlphaBitmap, ClearUsesTheTransparentBackground) {
  auto b = MakeOwned<TcxAlphaBitmap>(2, 2, Quad(0x80FFFFFF));
  // A background colour with non-zero alpha is written as it stands, alpha included.
  b->Clear();
  EXPECT_EQ(PixelAt(b.get(), 1, 1), 0x80FFFFFFu);
  // With alpha 0 the colour part is not used for clearing: pixels become 0, not 0x00FFFFFF.
  b->SetTransparentBkColor(Quad(0x00FFFFFF));   // alpha 0: the plain clear
  b->Clear();
  EXPECT_EQ(PixelAt(b.get(), 1, 1), 0u);

  b->TransparentPixels()->Add(clRed);
  // Prepares the bitmap for reuse in one call: it takes the new size, forgets the transparent
  // colours and clears the pixels.
  b->RefreshImage(3, 1);
  EXPECT_EQ(b->Width(), 3);
  EXPECT_EQ(b->TransparentPixels()->Count(), 0);
  EXPECT_EQ(PixelAt(b.get(), 2, 0), 0u);
}

TEST(CxAlphaBitmap, RecoverAlphaChannelKeepsTheColourTransparent) {
  auto b = Filled(2, 1, 0x00FF00FF);
  SetPixelAt(b.get(), 1, 0, 0x00102030);
  // In contrast to RecoverTransparency, the matching pixel keeps its colour bits, and that colour
  // is remembered as the transparent background. The other pixel had alpha 0 and becomes opaque.
  b->RecoverAlphaChannel(clFuchsia);
  EXPECT_EQ(PixelAt(b.get(), 0, 0), 0x00FF00FFu);
  EXPECT_EQ(PixelAt(b.get(), 1, 0), 0xFF102030u);
  EXPECT_EQ(Value(b->TransparentBkColor()), 0x00FF00FFu);
}

// A 4 x 4 image with an opaque 2 x 2 square at the top left and its mask.
struct TShapeFixture {
  // Starts as all zeros, which equals the default transparent background, so everything outside
  // the square counts as background when the mask is made.
  Owned<TcxAlphaBitmap> Image = Filled(4, 4, 0);
  Owned<TcxAlphaBitmap> Mask;
  TShapeFixture() {
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x) SetPixelAt(Image.get(), x, y, Argb(255, 255, 0, 0));
    // The mask begins as a copy of the image. The transformation then turns pixels equal to the
    // transparent background white and the rest 0, so the square ends up black.
    Mask = Filled(4, 4, 0);
    Mask->CopyBitmap(Image.get());
    Mask->TransformBitmap(btmMakeMask);
  }
};

TEST(CxAlphaBitmap, DrawShadowAddsTheShapeMovedRightAndDown) {
  TShapeFixture f;
  EXPECT_EQ(PixelAt(f.Mask.get(), 0, 0), 0u);            // shape: black
  EXPECT_EQ(PixelAt(f.Mask.get(), 3, 3), 0xFFFFFFFFu);   // background: white
  // The last argument lets the image grow by the shadow size, 4+1 = 5 each way. The square covers
  // 0 to 1 and its shadow 1 to 2 on both axes, so at (1, 1) they overlap and the shape wins.
  f.Image->DrawShadow(f.Mask.get(), 1, clBlue, true);
  ASSERT_EQ(f.Image->Width(), 5);
  ASSERT_EQ(f.Image->Height(), 5);
  EXPECT_EQ(PixelAt(f.Image.get(), 0, 0), Argb(255, 255, 0, 0));   // the shape
  EXPECT_EQ(PixelAt(f.Image.get(), 1, 1), Argb(255, 255, 0, 0));
  // The shadow where the moved shape leaves the shape.
  EXPECT_EQ(PixelAt(f.Image.get(), 2, 2) & 0xFFFFFF, 0x0000FFu);
  // The shadow's strength is not fixed here; it only has to be visible.
  EXPECT_NE(PixelAt(f.Image.get(), 2, 2) >> 24, 0u);
  EXPECT_EQ(PixelAt(f.Image.get(), 2, 1) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(PixelAt(f.Image.get(), 3, 3), 0u);
  // Column 0 is left of the moved shape, so the shadow does not reach it, though row 2 is one of
  // its rows.
  EXPECT_EQ(PixelAt(f.Image.get(), 0, 2), 0u);

  // A shadow beyond any bitmap's size is refused as one too large to make,
  // the image left as it was.
  for (const int size : {INT_MAX / 2, INT_MAX}) {
    // The image is 5 pixels wide by now. Adding INT_MAX / 2 still fits an int but is far too large
    // for a bitmap, while adding INT_MAX would overflow the sum, so both ways of being too large
    // are covered.
    EXPECT_THROW(f.Image->DrawShadow(f.Mask.get(), size, clBlue, true), EOutOfResources);
    EXPECT_EQ(f.Image->Width(), 5);
    EXPECT_EQ(PixelAt(f.Image.get(), 0, 0), Argb(255, 255, 0, 0));
  }
}

TEST(CxAlphaBitmap, ShadeDrawsTheEmbossedShape) {
  TShapeFixture f;
  auto b = Filled(4, 4, 0);
  b->Shade(f.Mask.get());
  // Taken from the system colour at run time, since button shadow depends on the user's settings.
  // Alpha is checked separately below.
  const DWORD shadow = Value(dxMakeRGBQuadFromColor(clBtnShadow, 0)) & 0xFFFFFF;
  EXPECT_EQ(PixelAt(b.get(), 0, 0) & 0xFFFFFF, shadow);   // the shape: button shadow
  // The white copy moved by (1, 1) also covers this pixel, so the shadow-coloured shape must be
  // drawn on top of it.
  EXPECT_EQ(PixelAt(b.get(), 1, 1) & 0xFFFFFF, shadow);
  EXPECT_EQ(PixelAt(b.get(), 2, 2) & 0xFFFFFF, 0xFFFFFFu);   // moved by (1, 1): white
  EXPECT_EQ(PixelAt(b.get(), 0, 0) >> 24, 255u);
  EXPECT_EQ(PixelAt(b.get(), 2, 2) >> 24, 255u);
}

TEST(CxSharedBitmaps, ReusedAndRefreshed) {
  // Drops shared bitmaps left by earlier tests, so that the baseline count below includes none of
  // their GDI objects.
  cxFreeSharedBitmaps();
  const long before = GdiAccounting::Live();
  TcxAlphaBitmap* draw = cxGetDrawBitmap(3, 2);
  ASSERT_NE(draw, nullptr);
  EXPECT_EQ(draw->Width(), 3);
  EXPECT_EQ(PixelAt(draw, 2, 1), 0u);
  // Dirties the pixels and the transparent list, so the next request has to reset both to pass.
  SetPixelAt(draw, 0, 0, 0xFFFFFFFF);
  draw->TransparentPixels()->Add(clRed);
  // The same object comes back, resized and cleared. A caller therefore loses the contents, and
  // the size, of a draw bitmap it got earlier.
  EXPECT_EQ(cxGetDrawBitmap(5, 4), draw);
  EXPECT_EQ(draw->Width(), 5);
  EXPECT_EQ(PixelAt(draw, 0, 0), 0u);
  EXPECT_EQ(draw->TransparentPixels()->Count(), 0);
  EXPECT_NE(cxGetImageBitmap(1, 1), draw);
  // Draw, image and mask bitmaps are separate objects, so one of each kind can be in use at the
  // same time.
  EXPECT_NE(cxGetMaskBitmap(1, 1), cxGetImageBitmap(1, 1));
  // Frees the objects behind the pointers returned above; the pointer in draw must not be used
  // after this.
  cxFreeSharedBitmaps();
  EXPECT_EQ(GdiAccounting::Live(), before);
}

TEST(CxBitmaps, NoGdiObjectLeaks) {
  const long before = GdiAccounting::Live();
  {
    // The inner scope destroys every owning pointer before the live count is compared with the
    // baseline.
    TShapeFixture f;
    f.Image->DrawShadow(f.Mask.get(), 2, clGray, true);
    auto b = Filled(4, 4, 0);
    b->Shade(f.Mask.get());
    b->DrawHatch(clRed, clBlue, 1, 128, 64);
    b->Invert();
    auto stored = MakeOwned<TStoredBitmap>(5, 5, pf32bit);
    stored->SetCompressData(true);
    auto data = StreamOf(StoredData(stored.get()));
    stored->ReadData(data.get());
  }
  EXPECT_EQ(GdiAccounting::Live(), before);
}

// ---------------------------------------------------------------------------
// The compressed stored form
// ---------------------------------------------------------------------------

DWORD Get32(const TBytes& b, size_t at) {
  // Reads four bytes as a little-endian number, whatever the byte order of the machine. The caller
  // must make sure that at + 3 is inside the array.
  return DWORD(b[at]) | DWORD(b[at + 1]) << 8 | DWORD(b[at + 2]) << 16 | DWORD(b[at + 3]) << 24;
}

// The body of the compressed form (after the header).
TBytes Body(const TBytes& packed) { return TBytes(packed.begin() + 10, packed.end()); }

// Lays out each value as four bytes, lowest first, matching an element size of 4 in the packer.
TBytes Elements(std::initializer_list<DWORD> values) {
  TBytes out;
  for (DWORD v : values)
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<Byte>(v >> (8 * i)));
  return out;
}

TEST(CxCompressedBitmapData, HeaderAndRuns) {
  TBytes plain = Elements({7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 1, 2, 3});
  const TBytes packed = cxCompressBitmapData(plain.data(), plain.size(), 4);
  // The first field counts the bytes after the 10-byte header. Here 52 plain bytes pack into a
  // body of 20: two lead bytes, a run of 1+4 and a literal of 1+12.
  EXPECT_EQ(Get32(packed, 0), packed.size() - 10);
  EXPECT_EQ(std::string(packed.begin() + 4, packed.begin() + 8), "XDBM");
  // The version is 2, stored as two bytes with the low one first.
  EXPECT_EQ(packed[8], 2);
  EXPECT_EQ(packed[9], 0);
  // The body opens with the element size 4 and the prefix length 0. A count byte below 0x80
  // repeats the element after it, so 0x0A stands for ten sevens; with the high bit set, 0x83
  // announces three elements as they are.
  TBytes expected = {4, 0, 0x0A, 7, 0, 0, 0, 0x83};
  const TBytes three = Elements({1, 2, 3});
  expected.insert(expected.end(), three.begin(), three.end());
  EXPECT_EQ(Body(packed), expected);
  EXPECT_EQ(cxDecompressBitmapData(packed.data(), packed.size()), plain);
}

TEST(CxCompressedBitmapData, EncoderTable) {
  struct TCase {
    const char* Name;
    TBytes Plain;
    int ElementSize;
    TBytes Body;
  };
  std::vector<TCase> cases = {
      {"300 equal elements: runs of 125, 125, 50", TBytes(300, 9), 1, {1, 0, 125, 9, 125, 9, 50, 9}},
      {"lone final element: literal of one", {5, 5, 6}, 1, {1, 0, 2, 5, 0x81, 6}},
      {"a literal ends before a repeat", {1, 2, 3, 3, 3}, 1, {1, 0, 0x82, 1, 2, 3, 3}},
      {"length 4k + 3: P = 3 bytes kept as they are", {1, 2, 3, 9, 9, 9, 9}, 4, {4, 3, 1, 2, 3, 0x81, 9, 9, 9, 9}},
      {"2-byte elements", {1, 2, 1, 2, 1, 2}, 2, {2, 0, 3, 1, 2}},
      {"no data", {}, 3, {3, 0}},
  };
  // The count byte is 0x80 | 125 = 0xFD. The 130 values all differ, so no run interrupts them, and
  // the remaining five follow as a second literal with count byte 0x85.
  TCase longLiteral{"a literal stops at 125", {}, 1, {1, 0, 0x80 | 125}};
  for (int i = 0; i < 130; ++i) longLiteral.Plain.push_back(static_cast<Byte>(i));
  longLiteral.Body.insert(longLiteral.Body.end(), longLiteral.Plain.begin(), longLiteral.Plain.begin() + 125);
  longLiteral.Body.push_back(0x85);
  longLiteral.Body.insert(longLiteral.Body.end(), longLiteral.Plain.begin() + 125, longLiteral.Plain.end());
  cases.push_back(longLiteral);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TBytes packed = cxCompressBitmapData(c.Plain.data(), c.Plain.size(), c.ElementSize);
    EXPECT_EQ(Body(packed), c.Body);
    EXPECT_EQ(cxDecompressBitmapData(packed.data(), packed.size()), c.Plain);
  }
}

TEST(CxCompressedBitmapData, RandomRoundTrips) {
  std::mt19937 random(20240611);
  for (int i = 0; i < 300; ++i) {
    // Walks through the element sizes 1 to 4. The plain length is chosen independently, so it is
    // often no multiple of the size and a prefix is needed; a length of 0 can occur too.
    const int e = 1 + i % 4;
    TBytes plain(random() % 700);
    // Few distinct values make long runs as well as literals.
    for (Byte& b : plain) b = static_cast<Byte>(random() % (i % 3 == 0 ? 2 : 200));
    const TBytes packed = cxCompressBitmapData(plain.data(), plain.size(), e);
    ASSERT_EQ(cxDecompressBitmapData(packed.data(), packed.size()), plain) << "case " << i;
  }
}

TEST(CxCompressedBitmapData, VersionOneHasByteElements) {
  // Version 1 has no element size or prefix byte: the body starts at once with a count. Three
  // times 0xAA and a literal of two bytes make up the five bytes announced in the header.
  const TBytes packed = {5, 0, 0, 0, 'X', 'D', 'B', 'M', 1, 0, 3, 0xAA, 0x82, 1, 2};
  EXPECT_EQ(cxDecompressBitmapData(packed.data(), packed.size()), (TBytes{0xAA, 0xAA, 0xAA, 1, 2}));
}

TEST(CxCompressedBitmapData, MalformedDataRaisesAClearError) {
  // Builds a stream whose header matches its body unless told otherwise. The extraN value is added
  // to the stored length alone, so with a 4-byte body, -5 gives -1, stored as 0xFFFFFFFF.
  auto stream = [](std::initializer_list<Byte> body, int version = 2, int extraN = 0) {
    TBytes b = {0, 0, 0, 0, 'X', 'D', 'B', 'M', static_cast<Byte>(version), 0};
    for (Byte x : body) b.push_back(x);
    const DWORD n = static_cast<DWORD>(body.size() + extraN);
    for (int i = 0; i < 4; ++i) b[i] = static_cast<Byte>(n >> (8 * i));
    return b;
  };
  struct TCase {
    const char* Name;
    TBytes Data;
  };
  TBytes badSignature = stream({1, 0, 1, 7});
  // Changes the last letter of the signature and leaves the rest of the stream well formed.
  badSignature[7] = 'X';
  // The rows mark the limits the decoder enforces: versions 1 and 2, element sizes 1 to 4, a
  // prefix shorter than one element, counts from 1 to 125, and data for each count lying fully
  // inside the body.
  const TCase cases[] = {
      {"shorter than the header", {4, 0, 0, 0, 'X', 'D', 'B', 'M', 2}},
      {"foreign signature", badSignature},
      {"version 0", stream({1, 0, 1, 7}, 0)},
      {"version 3", stream({1, 0, 1, 7}, 3)},
      {"N beyond the data", stream({1, 0, 1, 7}, 2, 1)},
      {"N = 0xFFFFFFFF", stream({1, 0, 1, 7}, 2, -5)},
      {"no element size", stream({})},
      {"element size 0", stream({0, 0, 1, 7})},
      {"element size 5", stream({5, 0, 1, 7, 7, 7, 7, 7})},
      {"prefix as long as an element", stream({2, 2, 1, 1, 0x81, 1, 1})},
      {"prefix beyond the body", stream({4, 3, 1})},
      {"run count 0", stream({1, 0, 0x00, 7})},
      {"literal count 0", stream({1, 0, 0x80})},
      {"run count 126", stream({1, 0, 126, 7})},
      {"run count 127", stream({1, 0, 127, 7})},
      {"literal count 127", stream({1, 0, 0xFF, 7})},
      {"literal beyond the body", stream({1, 0, 0x83, 7, 8})},
      {"repeat element beyond the body", stream({4, 0, 0x05, 7, 7, 7})},
      {"header without element", stream({3, 0, 0x02})},
      {"version 1 run count 0", stream({0, 7}, 1)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_THROW(cxDecompressBitmapData(c.Data.data(), c.Data.size()), EInvalidGraphic);
  }
  // More output than allowed is refused before anything is allocated.
  const TBytes big = stream({1, 0, 125, 1, 125, 1});
  EXPECT_THROW(cxDecompressBitmapData(big.data(), big.size(), 200), EInvalidGraphic);
  // The limit is inclusive: two runs of 125 produce exactly 250 bytes, which is accepted at 250
  // and refused at 200.
  EXPECT_EQ(cxDecompressBitmapData(big.data(), big.size(), 250).size(), 250u);
}

// Bytes placed right before an inaccessible page: reading one byte past
// them faults instead of passing unnoticed.
class TGuardedBytes {
 public:
  TGuardedBytes() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    page_ = info.dwPageSize;
    // Reserves 32 pages in one block. The lower 16 hold data and the upper 16 lose all access
    // below, so the boundary between them falls exactly on a page edge.
    base_ = static_cast<Byte*>(VirtualAlloc(nullptr, 2 * kPages * page_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    DWORD old;
    VirtualProtect(base_ + kPages * page_, kPages * page_, PAGE_NOACCESS, &old);
  }
  // Releasing a whole reservation with MEM_RELEASE requires a size of 0.
  ~TGuardedBytes() { VirtualFree(base_, 0, MEM_RELEASE); }
  // A copy would release the same block a second time.
  TGuardedBytes(const TGuardedBytes&) = delete;
  TGuardedBytes& operator=(const TGuardedBytes&) = delete;
  // The copy of the bytes, ending at the guard page.
  const Byte* Place(const TBytes& data) {
    // Works backwards from the boundary, so the last byte always touches the protected page,
    // whatever the length. The data must not exceed Capacity, and the next call overwrites it. For
    // empty data the result points at the protected page itself.
    Byte* at = base_ + kPages * page_ - data.size();
    if (!data.empty()) std::memcpy(at, data.data(), data.size());
    return at;
  }
  size_t Capacity() const { return kPages * page_; }

 private:
  static constexpr size_t kPages = 16;
  Byte* base_ = nullptr;
  size_t page_ = 4096;
};

TEST(CxCompressedBitmapData, MutatedStreamsNeverReadOutOfBounds) {
  // Seeds: the stored data of real bitmaps and a few synthetic streams.
  std::vector<TBytes> seeds;
  // The formats cover the element sizes 4, 3 and 1, so mutations start from differently shaped
  // bodies.
  for (TPixelFormat format : {pf32bit, pf24bit, pf8bit, pf1bit}) {
    auto b = MakeOwned<TStoredBitmap>(9, 5, format);
    b->Canvas()->Brush()->SetColor(clRed);
    b->Canvas()->FillRect(TRect(2, 1, 6, 4));
    b->SetCompressData(true);
    seeds.push_back(StoredData(b.get()));
  }
  TBytes plain = Elements({1, 1, 1, 2, 3, 3, 4});
  seeds.push_back(cxCompressBitmapData(plain.data(), plain.size(), 4));

  TGuardedBytes guard;
  std::mt19937 random(7071);
  int decoded = 0, refused = 0, bitmapsRead = 0;
  for (int i = 0; i < 20000; ++i) {
    // Each round damages a fresh copy of a seed, so changes do not pile up. Seeds are never empty,
    // which the remainders by data.size() below rely on.
    TBytes data = seeds[random() % seeds.size()];
    switch (random() % 4) {
      case 0:   // flip bytes
        // The mask is 1 to 255 and never 0, so each step really alters the byte it hits.
        for (int k = 1 + random() % 4; k > 0; --k) data[random() % data.size()] ^= static_cast<Byte>(1 + random() % 255);
        break;
      case 1:   // truncate
        // The new length is at most one less than the old and may be 0, so cuts inside the header
        // occur as well.
        data.resize(random() % data.size());
        break;
      case 2:   // a run header somewhere in the body
        // Positions start at 10, behind the header, so the length, signature and version stay
        // intact and the decoder gets as far as the body.
        if (data.size() > 12) data[10 + random() % (data.size() - 10)] = static_cast<Byte>(random() % 256);
        break;
      default:   // N and the version
        data[random() % 10] = static_cast<Byte>(random() % 256);
        break;
    }
    // Place does not check the length itself, so the test stops here rather than write in front of
    // the block.
    ASSERT_LE(data.size(), guard.Capacity());
    const Byte* at = guard.Place(data);
    try {
      // Caps the output at 1 MiB, so a mutated stream cannot ask for huge amounts of memory.
      const TBytes out = cxDecompressBitmapData(at, data.size(), 1 << 20);
      ++decoded;
    } catch (const EInvalidGraphic&) {
      ++refused;
    }
    // The whole stored-data path: a valid result or a clear error.
    if (i % 8 == 0) {
      // Every eighth round also goes through ReadData, where data that unpacks well can still hold
      // a damaged bitmap file. Stream errors are accepted there in addition.
      auto b = MakeOwned<TStoredBitmap>();
      auto s = StreamOf(data);
      try {
        b->ReadData(s.get());
        ++bitmapsRead;
      } catch (const EInvalidGraphic&) {
      } catch (const EReadError&) {
      } catch (const EStreamError&) {
      }
    }
  }
  // Guards the test itself: if all mutations were refused, or none, one of the two paths would go
  // untested.
  EXPECT_GT(decoded, 0);
  EXPECT_GT(refused, 0);
  RecordProperty("decoded", decoded);
  RecordProperty("refused", refused);
  RecordProperty("bitmaps", bitmapsRead);
}

// ---------------------------------------------------------------------------
// Stored data of TcxBitmap
// ---------------------------------------------------------------------------

TEST(CxBitmapStoredData, PlainUnlessCompressed) {
  auto b = MakeOwned<TStoredBitmap>(6, 3, pf32bit);
  SetPixelAt(b.get(), 1, 1, 0x80402010);

  // Without CompressData exactly the platform's data: the file's length, the file.
  const TBytes plain = StoredData(b.get());
  auto file = MakeOwned<TMemoryStream>();
  b->SaveToStream(file.get());
  // The four extra bytes are the length field in front of the file.
  ASSERT_EQ(plain.size(), 4 + file->Size());
  EXPECT_EQ(Get32(plain, 0), file->Size());
  EXPECT_EQ(TBytes(plain.begin() + 4, plain.end()), BytesOf(file.get()));

  // Compressed: the header, E = 4 for 32 bits, P = plain length mod 4.
  b->SetCompressData(true);
  const TBytes packed = StoredData(b.get());
  EXPECT_EQ(std::string(packed.begin() + 4, packed.begin() + 8), "XDBM");
  // Indices 10 and 11 are the first two bytes of the body, right behind the 10-byte header.
  EXPECT_EQ(packed[10], 4);
  EXPECT_EQ(packed[11], plain.size() % 4);
  // All but one pixel share a value, so long runs make the packed form shorter even with its
  // header.
  EXPECT_LT(packed.size(), plain.size());

  // Both forms read back to the same pixels.
  for (const TBytes& data : {plain, packed}) {
    auto copy = MakeOwned<TStoredBitmap>();
    auto s = StreamOf(data);
    // CompressData is not set on the copy: reading recognises the form from the data itself.
    copy->ReadData(s.get());
    ASSERT_EQ(copy->Width(), 6);
    ASSERT_EQ(copy->PixelFormat(), pf32bit);
    EXPECT_EQ(PixelAt(copy.get(), 1, 1), 0x80402010u);
    EXPECT_EQ(PixelAt(copy.get(), 0, 0), PixelAt(b.get(), 0, 0));
  }
}

TEST(CxBitmapStoredData, ElementSizeFollowsTheDepth) {
  struct TCase {
    TPixelFormat Format;
    int ElementSize;
  };
  for (const TCase& c : {TCase{pf32bit, 4}, TCase{pf24bit, 3}, TCase{pf16bit, 2}, TCase{pf8bit, 1}, TCase{pf1bit, 1}}) {
    auto b = MakeOwned<TStoredBitmap>(5, 2, c.Format);
    // Must be set before the data is written, since the format chosen for writing depends on it.
    b->SetCompressData(true);
    const TBytes packed = StoredData(b.get());
    // One element is one pixel for 32, 24, 16 and 8 bits, so equal neighbours form runs. At 1 bit
    // several pixels share a byte, and the element is that byte.
    EXPECT_EQ(packed[10], c.ElementSize) << EnumName(c.Format);
    auto copy = MakeOwned<TStoredBitmap>();
    auto s = StreamOf(packed);
    copy->ReadData(s.get());
    EXPECT_EQ(copy->PixelFormat(), c.Format);
  }
}

TEST(CxBitmapStoredData, DecodedLengthMustMatch) {
  auto b = MakeOwned<TStoredBitmap>(2, 2, pf32bit);
  TBytes plain = StoredData(b.get());
  // The byte is added before packing, so the packed stream is well formed and unpacks without
  // trouble. The error has to come from comparing the decoded size with the length field inside
  // it.
  plain.push_back(0);   // one byte more than the length says
  const TBytes packed = cxCompressBitmapData(plain.data(), plain.size(), 4);
  auto copy = MakeOwned<TStoredBitmap>();
  auto s = StreamOf(packed);
  EXPECT_THROW(copy->ReadData(s.get()), EInvalidGraphic);
}

}  // namespace
