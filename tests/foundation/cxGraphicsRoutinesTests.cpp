/*
 * Exercises the drawing helpers whose names begin with cx: colour mixes, bitmap pixel access,
 * rectangles, image list assignment, blitting, text measuring and drawing, cursor size and
 * painting the background of a control. Expected values come from fixed numbers or from plain
 * Win32 calls made on the same device context, so results do not hang on the fonts or screen of
 * one machine. Drawing is checked by reading pixels back from memory bitmaps, usually filled white
 * first so that untouched pixels can be told apart. System colours and the current cursor are
 * process or desktop state, so tests that need particular values set them before calling the
 * helper. Small control classes defined here paint in solid colours, count their paints or free
 * controls while painting, which shows what was painted and in which order.
 */
#include "platform/WinApi.h"
#include "foundation/cxGraphicsCanvas.h"
#include "foundation/cxGraphicsRoutines.h"
#include "platform/core/Lists.h"
#include "platform/core/StringLists.h"
#include "platform/gui/Controls.h"
#include "platform/gui/GdiAccounting.h"
#include "platform/gui/ImgList.h"
#include "tests/foundation/dxOffice11TestSupport.h"
#include "tests/support/GuardedHeap.h"
#include "tests/support/TestObjects.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using fndtest::TDib;
using fndtest::TSysColorsOverride;


// Arguments follow the memory order of RGBQUAD, blue first, while RGB() takes red first: QuadOf(1,
// 2, 3, 4) is the pixel that RGB(3, 2, 1) names, with 4 in the reserved byte.
RGBQUAD QuadOf(Byte b, Byte g, Byte r, Byte a) { return RGBQUAD{b, g, r, a}; }
// Compares the reserved byte too, so a round trip that loses the fourth channel fails even when
// the visible colour is right.
bool SameQuad(const RGBQUAD& x, const RGBQUAD& y) {
  return x.rgbBlue == y.rgbBlue && x.rgbGreen == y.rgbGreen && x.rgbRed == y.rgbRed &&
         x.rgbReserved == y.rgbReserved;
}

// A screen-compatible memory DC with a font of a known face selected.
class TTextDC {
 public:
  TTextDC() : FDC(CreateCompatibleDC(nullptr)) {
    LOGFONTW lf{};
    // A negative height asks for a character height of 13 pixels, without the internal leading; a
    // positive one would mean the whole cell.
    lf.lfHeight = -13;
    wcscpy(lf.lfFaceName, L"Tahoma");
    FFont = CreateFontIndirectW(&lf);
    // The previous font is kept because a GDI object must not be deleted while it is selected in a
    // device context.
    FOld = SelectObject(FDC, FFont);
  }
  ~TTextDC() {
    // The order matters: put the old font back, delete the font that is now free, then delete the
    // context.
    SelectObject(FDC, FOld);
    DeleteObject(FFont);
    DeleteDC(FDC);
  }
  // A copy would hold the same handles and the second destructor would delete them again.
  TTextDC(const TTextDC&) = delete;
  TTextDC& operator=(const TTextDC&) = delete;
  HDC DC() const { return FDC; }
  // Passes the length explicitly, so the result covers exactly the characters of the string. It
  // serves as the reference that measured widths are compared with.
  int Width(const String& AText) const {
    SIZE s{};
    GetTextExtentPoint32W(FDC, AText.c_str(), static_cast<int>(AText.size()), &s);
    return s.cx;
  }
  // DT_CALCRECT only grows the rectangle to the text and draws nothing, so an empty starting
  // rectangle is enough and bottom minus top is the height of one line in the selected font.
  int LineHeight() const {
    RECT r{0, 0, 0, 0};
    DrawTextW(FDC, L"Wg", -1, &r, DT_CALCRECT | DT_SINGLELINE);
    return r.bottom - r.top;
  }

 private:
  HDC FDC;
  HFONT FFont;
  HGDIOBJ FOld;
};

}  // namespace

// ---------------------------------------------------------------------------
// Colours
// ---------------------------------------------------------------------------

TEST(CxRoutinesColors, MixOfSystemColorsFollowsMulDiv) {
  // Button face R200 G100 B50, highlight R10 G20 B250, window R240 G230 B220.
  TSysColorsOverride colors({{COLOR_BTNFACE, RGB(200, 100, 50)},
                             {COLOR_HIGHLIGHT, RGB(10, 20, 250)},
                             {COLOR_WINDOW, RGB(240, 230, 220)}});
  // Stops the test here if the override failed, since every number below is worked out from these
  // three colours.
  ASSERT_TRUE(colors.Ok());
  // The first three members are percentages of the button face, highlight and window colours. They
  // may be negative and need not add up to 100.
  struct TCase {
    int Face, Highlight, Window;
    TColor Expected;
  };
  // Each channel is the sum of three separately rounded products. For -2, 30, 72 the red is 200 *
  // -2 / 100 = -4, 10 * 30 / 100 = 3 and 240 * 72 / 100 = 172.8 -> 173, together 172. Rounding
  // only the final sum could give other values.
  const TCase cases[] = {
      // MulDiv rounds halves away from zero: 50 * 1 / 100 = 0.5 -> 1, 50 * -2 / 100 -> -1.
      {1, 0, 0, int(RGB(2, 1, 1))},
      {-2, 30, 72, int(RGB(172, 170, 232))},
      {14, 44, 40, int(RGB(128, 115, 205))},
      {100, 100, 100, int(RGB(255, 255, 255))},   // clamped above
      {-100, 0, 0, int(RGB(0, 0, 0))},            // clamped below
      {0, 100, 0, int(RGB(10, 20, 250))},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(cxMixSystemColors(c.Face, c.Highlight, c.Window), c.Expected)
        << c.Face << " " << c.Highlight << " " << c.Window;
  // A true-colour screen shows every colour: the tints are the mixes themselves.
  EXPECT_EQ(cxPaleHighlightTintColor(), int(RGB(172, 170, 232)));
  // This is the 14, 44, 40 row of the table; the pale tint checked before it is the -2, 30, 72
  // row.
  EXPECT_EQ(cxHighlightTintColor(), int(RGB(128, 115, 205)));
  // A system colour constant is resolved to its current RGB value, here the overridden button
  // face.
  EXPECT_EQ(cxNearestScreenColor(clBtnFace), int(RGB(200, 100, 50)));
}

TEST(CxRoutinesColors, BlackOrWhiteButtonFaceGivesTheHighlight) {
  // Plain mixing would give something else: with a black face, 14, 44, 40 yields a red of 0 + 4 +
  // 96 = 100, not the 10 of the highlight. Both extremes must therefore bypass the sum.
  for (COLORREF face : {RGB(0, 0, 0), RGB(255, 255, 255)}) {
    TSysColorsOverride colors({{COLOR_BTNFACE, face},
                               {COLOR_HIGHLIGHT, RGB(10, 20, 250)},
                               {COLOR_WINDOW, RGB(240, 230, 220)}});
    ASSERT_TRUE(colors.Ok());
    EXPECT_EQ(cxMixSystemColors(14, 44, 40), int(RGB(10, 20, 250)));
    EXPECT_EQ(cxPaleHighlightTintColor(), int(RGB(10, 20, 250)));
  }
}

// ---------------------------------------------------------------------------
// Bitmaps and pixel access
// ---------------------------------------------------------------------------

TEST(CxRoutinesBitmaps, CreationAndBitsPerPixel) {
  struct TCase {
    TPixelFormat Format;
    int Bits;
  };
  // pf15bit is expected to report 16, because such a pixel still takes two bytes.
  for (const TCase& c : {TCase{pf1bit, 1}, TCase{pf4bit, 4}, TCase{pf8bit, 8}, TCase{pf15bit, 16},
                         TCase{pf16bit, 16}, TCase{pf24bit, 24}, TCase{pf32bit, 32}}) {
    Owned<TBitmap> b(cxCreateSizedBitmap(5, 3, c.Format));
    EXPECT_EQ(b->Width(), 5);
    EXPECT_EQ(b->Height(), 3);
    EXPECT_EQ(b->PixelFormat(), c.Format);
    EXPECT_EQ(cxBitmapBitsPerPixel(b.get()), c.Bits);
  }
  Owned<TBitmap> device(cxCreateBitmapOfSize(TSize{4, 2}, pfDevice));
  // The device format is compared with the depth of the screen the test runs on, so no fixed
  // number is assumed. The context from GetDC has to be given back with ReleaseDC.
  HDC screen = GetDC(nullptr);
  EXPECT_EQ(cxBitmapBitsPerPixel(device.get()), GetDeviceCaps(screen, BITSPIXEL));
  ReleaseDC(nullptr, screen);
  // Only the size of the rectangle counts, not its position: 17 - 10 = 7 wide and 23 - 20 = 3
  // high.
  Owned<TBitmap> forRect(cxCreateBitmapForRect(TRect(10, 20, 17, 23), pf24bit));
  EXPECT_EQ(forRect->Width(), 7);
  EXPECT_EQ(forRect->Height(), 3);
}

TEST(CxRoutinesBitmaps, PixelArraysRoundTripInBothRowOrders) {
  Owned<TBitmap> b(cxCreateSizedBitmap(3, 2, pf32bit));
  // Every byte is different, so swapped channels, columns or rows each show up as a mismatch. The
  // six entries are two rows of three pixels.
  TRGBColors colors = {QuadOf(1, 2, 3, 4),    QuadOf(5, 6, 7, 8),    QuadOf(9, 10, 11, 12),
                       QuadOf(13, 14, 15, 16), QuadOf(17, 18, 19, 20), QuadOf(21, 22, 23, 255)};
  // Applying empties the array passed in, so a copy is kept to compare with.
  const TRGBColors written = colors;
  cxApplyColorsToBitmap(b.get(), colors, true);
  EXPECT_TRUE(colors.empty());   // the array is freed

  TRGBColors topDown, bottomUp;
  cxReadBitmapColors(b.get(), true, topDown);
  cxReadBitmapColors(b.get(), false, bottomUp);
  // Asserted rather than expected, because the loops below index six elements.
  ASSERT_EQ(topDown.size(), 6u);
  ASSERT_EQ(bottomUp.size(), 6u);
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(SameQuad(topDown[i], written[i])) << i;
  // Bottom-up: the first row of the array is the bitmap's bottom row.
  for (int x = 0; x < 3; ++x) {
    // Index 3 + x is the second row of a bitmap three pixels wide, which comes first when reading
    // bottom-up.
    EXPECT_TRUE(SameQuad(bottomUp[x], written[3 + x])) << x;
    EXPECT_TRUE(SameQuad(bottomUp[3 + x], written[x])) << x;
  }
  // The canvas sees the pixels written (top-left is (1, 2, 3) as B, G, R).
  EXPECT_EQ(b->Canvas()->GetPixel(0, 0), int(RGB(3, 2, 1)));
  // The last element, (21, 22, 23) as B, G, R, belongs at the bottom right when written top-down.
  EXPECT_EQ(b->Canvas()->GetPixel(2, 1), int(RGB(23, 22, 21)));
}

TEST(CxRoutinesBitmaps, EmptyBitmapsAndShortArraysAreLeftAlone) {
  // A zero width makes the bitmap empty although its height is 4. The arrays used with it start
  // with three elements, so finding them empty afterwards proves they were cleared.
  Owned<TBitmap> empty(cxCreateSizedBitmap(0, 4, pf32bit));
  TRGBColors colors(3, QuadOf(1, 1, 1, 1));
  cxReadBitmapColors(empty.get(), true, colors);
  EXPECT_TRUE(colors.empty());
  TRGBColors some(3, QuadOf(9, 9, 9, 9));
  cxApplyColorsToBitmap(empty.get(), some, true);
  // The array is used up even when there is no pixel to write, so a caller can't count on its
  // contents after the call.
  EXPECT_TRUE(some.empty());

  Owned<TBitmap> b(cxCreateSizedBitmap(2, 2, pf32bit));
  TRGBColors full(4, QuadOf(7, 7, 7, 7));
  cxApplyColorsToBitmap(b.get(), full, true);
  // Three colours for four pixels. The bitmap was filled with 7s first, so a partial write would
  // leave a visible 1, 2, 3, 4.
  TRGBColors tooShort(3, QuadOf(1, 2, 3, 4));
  cxApplyColorsToBitmap(b.get(), tooShort, true);   // would read past the array
  TRGBColors read;
  cxReadBitmapColors(b.get(), true, read);
  for (const RGBQUAD& q : read) EXPECT_TRUE(SameQuad(q, QuadOf(7, 7, 7, 7)));
}

TEST(CxRoutinesBitmaps, GdiObjectQueries) {
  Owned<TBitmap> b(cxCreateSizedBitmap(6, 5, pf24bit));
  BITMAP bm{};
  ASSERT_TRUE(cxReadBitmapInfo(b->Handle(), bm));
  EXPECT_EQ(bm.bmWidth, 6);
  EXPECT_EQ(bm.bmHeight, 5);
  LOGBRUSH lb{};
  EXPECT_TRUE(cxQueryLogBrush(static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)), lb));
  EXPECT_TRUE(cxReadLogBrush(static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)), lb));
  // lb has been filled by two calls in a row; the colour is that of the stock gray brush.
  EXPECT_EQ(lb.lbColor, RGB(128, 128, 128));
  LOGPEN lp{};
  EXPECT_TRUE(cxReadLogPen(static_cast<HPEN>(GetStockObject(BLACK_PEN)), lp));
  LOGFONTW lf{};
  EXPECT_TRUE(cxReadLogFont(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)), lf));
  // A null handle is reported through the return value, which callers have to check before using
  // the structure.
  EXPECT_FALSE(cxReadLogFont(nullptr, lf));
  EXPECT_FALSE(cxReadBitmapInfo(nullptr, bm));
}

TEST(CxRoutinesBitmaps, RectHelpers) {
  TRect r(10, 20, 110, 220);
  // The second rectangle holds four margins, not a position: left 10 + 1, top 20 + 2, right 110 -
  // 3, bottom 220 - 4.
  cxDeflateRectByMargins(r, TRect(1, 2, 3, 4));
  EXPECT_EQ(r, TRect(11, 22, 107, 216));
  EXPECT_TRUE(cxSameRectSize(TRect(0, 0, 5, 6), TRect(10, 10, 15, 16)));
  // Equal areas are not enough; width and height are compared separately.
  EXPECT_FALSE(cxSameRectSize(TRect(0, 0, 5, 6), TRect(0, 0, 6, 5)));
  EXPECT_FALSE(cxHasBitmapContent(nullptr));
  // A newly made bitmap counts as having no content, just like a null pointer; one pixel is enough
  // to change that.
  Owned<TBitmap> empty(Make<TBitmap>());
  EXPECT_FALSE(cxHasBitmapContent(empty.get()));
  empty->SetSize(1, 1);
  EXPECT_TRUE(cxHasBitmapContent(empty.get()));
}

TEST(CxRoutinesImageLists, IndexAndDrawStyle) {
  Owned<TCustomImageList> list(Make<TCustomImageList>(nullptr, 4, 4));
  Owned<TBitmap> glyph(cxCreateSizedBitmap(4, 4, pf24bit));
  list->Add(glyph.get(), nullptr);
  EXPECT_FALSE(cxIsValidImageIndex(nullptr, 0));
  EXPECT_FALSE(cxIsValidImageIndex(list.get(), -1));
  EXPECT_TRUE(cxIsValidImageIndex(list.get(), 0));
  // With one image in the list only index 0 is valid; the count itself is already out of range.
  EXPECT_FALSE(cxIsValidImageIndex(list.get(), 1));

  // The results are ImageList_Draw flags: 0 is ILD_NORMAL, 1 ILD_TRANSPARENT, 2 ILD_BLEND25 and 4
  // ILD_BLEND50.
  EXPECT_EQ(cxImageListDrawStyle(dsFocus, itImage), 2u);
  EXPECT_EQ(cxImageListDrawStyle(dsSelected, itImage), 4u);
  EXPECT_EQ(cxImageListDrawStyle(dsNormal, itImage), 0u);
  EXPECT_EQ(cxImageListDrawStyle(dsTransparent, itImage), 1u);
  // The mask type adds ILD_MASK (0x10) to the style of the state, so transparent gives 0x10 | 1 =
  // 0x11.
  EXPECT_EQ(cxImageListDrawStyle(dsTransparent, itMask), 0x11u);
  EXPECT_EQ(cxImageListDrawStyle(dsNormal, itMask), 0x10u);
}

TEST(CxRoutinesImageLists, AssignMovesLinkAndNotification) {
  Owned<TComponent> owner(Make<TComponent>(nullptr));
  Owned<TCustomImageList> first(Make<TCustomImageList>(nullptr));
  Owned<TCustomImageList> second(Make<TCustomImageList>(nullptr));
  Owned<TChangeLink> link(Make<TChangeLink>());
  TChangeCounter counter;
  // The counter makes each notification through the link observable, including those sent by the
  // assignment itself.
  link->OnChange = TNotifyEvent::Bind<&TChangeCounter::Changed>(&counter);
  TCustomImageList* field = nullptr;

  // One call sets the field, registers the link with the list and fires the change event once. The
  // link's Sender shows which list it is registered with.
  cxAssignImageList(first.get(), field, link.get(), owner.get());
  EXPECT_EQ(field, first.get());
  EXPECT_EQ(link->Sender(), first.get());
  EXPECT_EQ(counter.Count, 1);

  // Assigning the list the field already holds must do nothing; a second notification would make
  // owners refresh for no reason.
  cxAssignImageList(first.get(), field, link.get(), owner.get());   // already there
  EXPECT_EQ(counter.Count, 1);

  cxAssignImageList(second.get(), field, link.get(), owner.get());
  EXPECT_EQ(field, second.get());
  EXPECT_EQ(link->Sender(), second.get());
  EXPECT_EQ(counter.Count, 2);
  first->Change();   // the old list no longer reaches the link
  EXPECT_EQ(counter.Count, 2);
  second->Change();
  EXPECT_EQ(counter.Count, 3);

  // Clearing detaches the link as well, and it still counts as a change, hence the fourth
  // notification.
  cxAssignImageList(nullptr, field, link.get(), owner.get());
  EXPECT_EQ(field, nullptr);
  EXPECT_EQ(link->Sender(), nullptr);
  EXPECT_EQ(counter.Count, 4);
}

// One list in two roles of one owner (images and large images): the owner hears
// of its freeing through one link, which letting go of one role leaves.
TEST(CxRoutinesImageLists, AListLetGoInOneRoleIsStillFollowedInTheOther) {
  // Stands for an owner with two image list properties that resets them when it hears that a
  // component is being removed.
  struct THolder : TComponent {
    using TComponent::TComponent;
    TCustomImageList* Images = nullptr;
    TCustomImageList* LargeImages = nullptr;
    void Notification(TComponent* AComponent, TOperation Operation) override {
      TComponent::Notification(AComponent, Operation);
      if (Operation != opRemove) return;
      // Two separate tests, not an else branch, because the same list may sit in both fields and
      // then both have to be cleared.
      if (AComponent == Images) Images = nullptr;
      if (AComponent == LargeImages) LargeImages = nullptr;
    }
  };
  Owned<THolder> owner(Make<THolder>(nullptr));
  // A raw pointer, since the test frees the list itself further down.
  auto* list = Make<TCustomImageList>(nullptr);
  cxAssignImageList(list, owner->Images, nullptr, owner.get());
  cxAssignImageList(list, owner->LargeImages, nullptr, owner.get());
  // Letting go of the list here must not cancel the owner's notification while LargeImages still
  // points to it.
  cxAssignImageList(nullptr, owner->Images, nullptr, owner.get());
  // Freeing has to reach THolder::Notification with opRemove. If the link had been dropped with
  // the first role, LargeImages would be left pointing to a freed object.
  TObject::Free(list);
  EXPECT_EQ(owner->LargeImages, nullptr);
}

// ---------------------------------------------------------------------------
// Blitting
// ---------------------------------------------------------------------------

TEST(CxRoutinesBlit, CopiesFromTheSourcePoint) {
  TDib dib(6, 6, clWhite);
  // A red bitmap whose lower right quarter is blue, so the colour that arrives tells which source
  // point was used.
  Owned<TBitmap> b(cxCreateSizedBitmap(4, 4, pf24bit));
  b->Canvas()->Brush()->SetColor(clRed);
  b->Canvas()->FillRect(TRect(0, 0, 4, 4));
  b->Canvas()->Brush()->SetColor(clBlue);
  b->Canvas()->FillRect(TRect(2, 2, 4, 4));
  // The 2 by 2 target starts at (1, 1) and the source at (2, 2), so only blue may arrive, in
  // columns 1 and 2 of rows 1 and 2. Starting from the source origin would give red.
  cxBlitBitmapToDC(dib.DC(), b.get(), TRect(1, 1, 3, 3), SRCCOPY, TPoint{2, 2});
  const std::vector<std::string> expected = {"WWWWWW", "WBBWWW", "WBBWWW", "WWWWWW", "WWWWWW", "WWWWWW"};
  EXPECT_EQ(dib.Map(TRect(0, 0, 6, 6), {{'W', clWhite}, {'B', clBlue}, {'R', clRed}}), expected);

  // Source point (0, 0) lies in the red part, and the target starts at column 4, clear of the blue
  // block copied before.
  cxCopyDCRect(dib.DC(), b->Canvas()->Handle(), TRect(4, 0, 6, 2), TPoint{0, 0});
  EXPECT_EQ(dib.Pixel(4, 0), clRed);
  EXPECT_EQ(dib.Pixel(5, 1), clRed);
  // An inverted or empty destination copies nothing (the system would copy
  // mirrored into the rectangle with its sides swapped).
  TDib clean(6, 6, clWhite);
  const std::vector<std::string> white(6, "WWWWWW");
  // In turn: inverted both ways, inverted vertically, inverted horizontally, and of zero width.
  for (const TRect& r : {TRect(4, 4, 1, 1), TRect(1, 4, 4, 1), TRect(4, 1, 1, 4), TRect(2, 2, 2, 5)}) {
    cxCopyDCRect(clean.DC(), b->Canvas()->Handle(), r, TPoint{0, 0});
    EXPECT_EQ(clean.Map(TRect(0, 0, 6, 6), {{'W', clWhite}, {'B', clBlue}, {'R', clRed}}), white)
        << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom;
  }

  // Enlarged from 4 by 4 to 8 by 8. The two corners checked lie well inside the red and blue
  // areas, so they hold however the border between them is scaled.
  Owned<TBitmap> big(cxCreateSizedBitmap(8, 8, pf24bit));
  cxStretchCopyBitmap(big.get(), b.get());
  EXPECT_EQ(big->Canvas()->GetPixel(0, 0), clRed);
  EXPECT_EQ(big->Canvas()->GetPixel(7, 7), clBlue);
}

// ---------------------------------------------------------------------------
// Text
// ---------------------------------------------------------------------------

TEST(CxRoutinesText, ExtentsAndColouredOutput) {
  TTextDC dc;
  TSize size{0, 0};
  ASSERT_TRUE(cxQueryTextExtent(dc.DC(), L"abc", size));
  EXPECT_EQ(size.cx, dc.Width(L"abc"));
  // The last argument limits how many characters are measured: 1 takes only the "a".
  ASSERT_TRUE(cxQueryTextExtent(dc.DC(), L"abc", size, 1));
  EXPECT_EQ(size.cx, dc.Width(L"a"));
  ASSERT_TRUE(cxQueryTextExtent(dc.DC(), L"abc", size, 99));   // cut to the text
  EXPECT_EQ(size.cx, dc.Width(L"abc"));

  const TSize single = cxMeasureSingleLineText(dc.DC(), L"one two");
  EXPECT_EQ(single.cx, dc.Width(L"one two"));
  EXPECT_EQ(single.cy, dc.LineHeight());

  TDib dib(40, 20, clWhite);
  // The font is borrowed from the text context, which still owns it, so the old font is selected
  // again before the test ends.
  HGDIOBJ oldFont = SelectObject(dib.DC(), GetCurrentObject(dc.DC(), OBJ_FONT));
  // Green and OPAQUE are chosen to differ from the red and TRANSPARENT passed to the call, so a
  // setting that is not restored can be seen.
  SetTextColor(dib.DC(), RGB(0, 255, 0));
  SetBkMode(dib.DC(), OPAQUE);
  TRect r(0, 0, 40, 20);
  EXPECT_GT(cxDrawColoredText(dib.DC(), L"XX", r, DT_SINGLELINE, -1, clRed, TRANSPARENT), 0);
  // The DC's own settings are back, and the text is red.
  EXPECT_EQ(GetTextColor(dib.DC()), RGB(0, 255, 0));
  EXPECT_EQ(GetBkMode(dib.DC()), OPAQUE);
  bool red = false, green = false;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) {
      // One pixel of pure red is enough, as font smoothing may blend the edges of the letters with
      // the background.
      red = red || dib.Pixel(x, y) == clRed;
      green = green || dib.Pixel(x, y) == int(RGB(0, 255, 0));
    }
  EXPECT_TRUE(red);
  EXPECT_FALSE(green);
  // clDefault keeps the DC's colour.
  dib.Fill(clWhite);
  // Set again so that the second call does not depend on what the first left in r.
  r = TRect(0, 0, 40, 20);
  cxDrawColoredText(dib.DC(), L"XX", r, DT_SINGLELINE, -1, clDefault, TRANSPARENT);
  // green is still false here, as checked above, so the scan starts and then stops after the first
  // row that contains the colour.
  for (int y = 0; y < 20 && !green; ++y)
    for (int x = 0; x < 40; ++x) green = green || dib.Pixel(x, y) == int(RGB(0, 255, 0));
  EXPECT_TRUE(green);
  SelectObject(dib.DC(), oldFont);

  // A new white surface, so that any pixel of another colour must come from this output call.
  TDib plain(40, 20, clWhite);
  HGDIOBJ old2 = SelectObject(plain.DC(), GetCurrentObject(dc.DC(), OBJ_FONT));
  const TRect clip(0, 0, 40, 20);
  EXPECT_TRUE(cxExtTextOutString(plain.DC(), L"XX", TPoint{2, 2}, -1, ETO_CLIPPED, &clip));
  SelectObject(plain.DC(), old2);
  bool drawn = false;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) drawn = drawn || plain.Pixel(x, y) != clWhite;
  EXPECT_TRUE(drawn);
}

TEST(CxRoutinesText, FitTextRect) {
  TTextDC dc;
  const String text = L"aa bbbb cc";
  // Any number of lines: the narrowest width wins, the widest word's.
  TRect r = cxFitTextRect(dc.DC(), text, 0, false);
  EXPECT_EQ(r.Left, 0);
  // At the width of "bbbb" no two words fit on one line, which gives the three lines expected for
  // the height.
  EXPECT_EQ(r.Width(), dc.Width(L"bbbb"));
  EXPECT_EQ(r.Height(), 3 * dc.LineHeight());

  // Two lines fixed: exactly twice the "Wg" height, and the text fits in two lines.
  r = cxFitTextRect(dc.DC(), text, 2, true);
  EXPECT_EQ(r.Height(), 2 * dc.LineHeight());
  // Measures again independently: the right edge is fixed to the width found, and DT_CALCRECT with
  // word breaking then grows only the bottom.
  RECT check{0, 0, r.Right, 0};
  DrawTextW(dc.DC(), text.c_str(), -1, &check, DT_CALCRECT | DT_WORDBREAK | DT_NOFULLWIDTHCHARBREAK);
  EXPECT_LE(check.bottom, 2 * dc.LineHeight());
  // Narrower than the whole text on one line, so the two lines are really used.
  EXPECT_LT(r.Width(), dc.Width(text));

  // One line: the single-line size.
  r = cxFitTextRect(dc.DC(), text, 1, true);
  EXPECT_EQ(r.Width(), dc.Width(text));
  EXPECT_EQ(r.Height(), dc.LineHeight());

  EXPECT_EQ(cxFitTextRect(dc.DC(), L"", 0, false).Width(), 0);
}

TEST(CxRoutinesText, WrapTextToList) {
  Owned<TBitmap> b(cxCreateSizedBitmap(10, 10, pf24bit));
  b->Canvas()->Font()->SetName(L"Tahoma");
  b->Canvas()->Font()->SetHeight(-13);
  Owned<TcxCanvas> canvas(Make<TcxCanvas>(b->Canvas()));
  Owned<TStringList> lines(Make<TStringList>());
  // Clears the shared list before each run, so every result holds only the lines of that call,
  // copied out for comparison.
  auto wrap = [&](const String& AText, int AWidth) {
    lines->Clear();
    cxWrapTextToList(AText, canvas.get(), TRect(0, 0, AWidth, 100), lines.get());
    std::vector<String> result;
    for (int i = 0; i < lines->Count(); ++i) result.push_back(lines->Get(i));
    return result;
  };
  EXPECT_EQ(wrap(L"one two\r\nthree", 500), (std::vector<String>{L"one two", L"three"}));
  // A word wider than the 10 pixels is not split. The break falls in front of it, which leaves an
  // empty first line.
  EXPECT_EQ(wrap(L"Supercalifragilistic x", 10),
            (std::vector<String>{L"", L"Supercalifragilistic", L"x"}));
  const int width = canvas->TextWidth(L"aa bb");
  // The width is exactly that of "aa bb", so a line that just fits must be kept whole, while
  // adding " cc" forces a break.
  EXPECT_EQ(wrap(L"aa bb cc dd", width), (std::vector<String>{L"aa bb", L"cc dd"}));
  EXPECT_EQ(wrap(L"single", 500), (std::vector<String>{L"single"}));
  // Empty text adds no line at all, not one empty line.
  EXPECT_TRUE(wrap(L"", 500).empty());
}

TEST(CxRoutinesText, MirroredHighlight) {
  struct TCase {
    Byte Charset;
    const wchar_t* Text;
    bool Expected;
  };
  // Both the charset and the text decide. Under 134 the Chinese character alone gives true but a
  // leading "x" gives false; under 0 and 128 the same character gives false. Under 178 an empty
  // text counts as true.
  const TCase cases[] = {
      {178, L"Abc", false}, {178, L"", true},   {178, L"\u0627", true}, {134, L"\u4E2D", true},
      {136, L"\u4E2D", true}, {134, L"x\u4E2D", false}, {0, L"\u4E2D", false}, {128, L"\u4E2D", false},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(cxTextNeedsMirroredHighlight(c.Charset, c.Text), c.Expected) << int(c.Charset);
  // The default charset is the system's: GB2312 under code page 936, ANSI under 1252.
  const bool chinese = GetACP() == 936;
  // The expected value is taken from the code page of the running system, so the check holds on
  // either kind of machine.
  EXPECT_EQ(cxTextNeedsMirroredHighlight(DEFAULT_CHARSET, L"\u4E2D"), chinese);
}

TEST(CxRoutinesText, MeasureFontText) {
  Owned<TFont> font(Make<TFont>());
  font->SetName(L"Tahoma");
  font->SetSize(8);
  const int w8 = cxMeasureFontTextWidth(font.get(), L"Measure");
  // The optional last argument replaces the font's own size for this measurement only.
  const int w16 = cxMeasureFontTextWidth(font.get(), L"Measure", 16);
  EXPECT_GT(w8, 0);
  // Twice the size should give about twice the width, but glyph widths are rounded to pixels, so
  // only more than one and a half times is required.
  EXPECT_GT(w16, w8 * 3 / 2);
  EXPECT_GT(cxMeasureFontTextHeight(font.get(), L"Measure", 16),
            cxMeasureFontTextHeight(font.get(), L"Measure"));
  EXPECT_EQ(font->Size(), 8);   // the caller's font is not changed
}

TEST(CxRoutinesText, RotatedTextStaysInsideItsRectangle) {
  Owned<TBitmap> b(cxCreateSizedBitmap(60, 60, pf32bit));
  b->Canvas()->Brush()->SetColor(clWhite);
  b->Canvas()->FillRect(TRect(0, 0, 60, 60));
  b->Canvas()->Font()->SetName(L"Tahoma");
  b->Canvas()->Font()->SetHeight(-11);
  Owned<TcxCanvas> canvas(Make<TcxCanvas>(b->Canvas()));
  // 16 pixels wide and 50 high, away from the bitmap's edges, so ink on any side of it can be
  // detected.
  const TRect r(20, 5, 36, 55);   // tall and narrow: room for turned text only
  for (TcxRotationAngle angle : {raPlus90, raMinus90, ra180}) {
    // Wipes the previous angle's text. It relies on the brush still being white after the drawing
    // call; another colour would count as ink.
    b->Canvas()->FillRect(TRect(0, 0, 60, 60));
    cxDrawRotatableText(canvas.get(), L"Text", r, DT_SINGLELINE | DT_CENTER | DT_VCENTER, clBlack,
                        angle);
    int inside = 0, outside = 0;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 60; ++x) {
        if (b->Canvas()->GetPixel(x, y) == clWhite) continue;
        (r.Contains(TPoint{x, y}) ? inside : outside)++;
      }
    EXPECT_GT(inside, 0) << angle;
    EXPECT_EQ(outside, 0) << angle;
  }
  // Turned by 90 degrees the text runs along the long side: its ink spans more
  // rows than columns.
  b->Canvas()->FillRect(TRect(0, 0, 60, 60));
  cxDrawRotatableText(canvas.get(), L"Text", r, DT_SINGLELINE | DT_CENTER | DT_VCENTER, clBlack,
                      raPlus90);
  // The limits start reversed, so the first ink pixel sets all four. If nothing is drawn both
  // spans stay at -1 - 60 = -61 and the final comparison fails.
  int top = 60, bottom = -1, left = 60, right = -1;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x)
      if (b->Canvas()->GetPixel(x, y) != clWhite) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        left = std::min(left, x);
        right = std::max(right, x);
      }
  EXPECT_GT(bottom - top, right - left);
}

// A rectangle far larger than the device shows lays the turned text out in the
// whole rectangle, as a small one does: anchored at the corner where the
// turned text starts, it lands on the same pixels.
TEST(CxRoutinesText, RotatedTextInAHugeRectangleLandsWhereTheWholeRectanglePutsIt) {
  Owned<TBitmap> b(cxCreateSizedBitmap(80, 80, pf32bit));
  b->Canvas()->Font()->SetName(L"Tahoma");
  b->Canvas()->Font()->SetHeight(-11);
  Owned<TcxCanvas> canvas(Make<TcxCanvas>(b->Canvas()));
  // Draws on a freshly whitened canvas and returns all 6400 pixels row by row, so two renderings
  // can be compared as vectors. The brush colour is set each time because the result must not
  // depend on the previous call.
  auto render = [&](const TRect& ARect, TcxRotationAngle AAngle) {
    b->Canvas()->Brush()->SetColor(clWhite);
    b->Canvas()->FillRect(TRect(0, 0, 80, 80));
    cxDrawRotatableText(canvas.get(), L"Text", ARect, DT_SINGLELINE | DT_LEFT | DT_TOP, clBlack, AAngle);
    std::vector<TColor> pixels;
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 80; ++x) pixels.push_back(b->Canvas()->GetPixel(x, y));
    return pixels;
  };
  // 2^30 is far beyond any device, yet a side from -reach to 70 still has a length that fits an
  // int. A side from -reach to reach would be 2^31 and overflow.
  const int reach = 1 << 30;
  // The text starts at the bottom left turned by +90 degrees, at the top right
  // by -90, at the bottom right by 180: the huge rectangle keeps that corner.
  const struct {
    TcxRotationAngle Angle;
    TRect Small, Huge;
  } cases[] = {
      {raPlus90, TRect(10, 10, 40, 70), TRect(10, -reach, reach, 70)},
      {raMinus90, TRect(40, 10, 70, 70), TRect(-reach, 10, 70, reach)},
      {ra180, TRect(10, 40, 70, 70), TRect(-reach, -reach, 70, 70)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Angle);
    const std::vector<TColor> expected = render(c.Small, c.Angle);
    // Two blank pictures would also be equal, so the small rectangle must have produced ink before
    // the comparison means anything.
    ASSERT_NE(std::count(expected.begin(), expected.end(), clBlack), 0);
    std::vector<TColor> huge;
    ASSERT_NO_THROW(huge = render(c.Huge, c.Angle));
    EXPECT_EQ(huge, expected);
  }
  // Centred in a rectangle over the whole int range: drawn, without an error.
  for (TcxRotationAngle angle : {raPlus90, raMinus90, ra180})
    EXPECT_NO_THROW(cxDrawRotatableText(canvas.get(), L"Text", TRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX),
                                        DT_SINGLELINE | DT_CENTER | DT_VCENTER, clBlack, angle))
        << angle;
  // Wholly outside what the device shows: nothing is drawn.
  const std::vector<TColor> blank = render(TRect(), raPlus90);
  // The picture rendered with a default rectangle is the reference for nothing drawn.
  EXPECT_EQ(render(TRect(reach, reach, reach + 100, reach + 100), raPlus90), blank);
}

// ---------------------------------------------------------------------------
// Windows and controls
// ---------------------------------------------------------------------------

TEST(CxRoutinesWindows, CursorSizeWithinSystemMetrics) {
  // The measurement takes the thread's current cursor, so one with a known presence is set first.
  SetCursor(LoadCursorW(nullptr, IDC_ARROW));
  // Compared again after the call: a bitmap left behind by the measuring would raise the count of
  // live GDI objects.
  const long before = GdiAccounting::Live();
  const TSize size = cxMeasureCursorSize();
  EXPECT_EQ(GdiAccounting::Live(), before);
  EXPECT_GT(size.cx, 0);
  EXPECT_GT(size.cy, 0);
  EXPECT_LE(size.cy, GetSystemMetrics(SM_CYCURSOR));
  // Cursors of known shape: the height runs from the hot spot to the last row
  // with ink, in the AND part, else (an AND part all transparent) in the XOR part.
  const int w = GetSystemMetrics(SM_CXCURSOR), h = GetSystemMetrics(SM_CYCURSOR);
  struct Case {
    // Ten AND rows with the hot spot at row 2 give 10 - 2 = 8; six XOR rows with the hot spot at
    // row 1 give 6 - 1 = 5.
    const char* name;
    int andRows, xorRows;   // rows from the top with ink in each part
    int hotY;
    int expected;
  } cases[] = {
      {"ink in the AND part", 10, 0, 2, 8},
      {"only XOR ink", 0, 6, 1, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The masks have one bit per pixel, so a row takes w / 8 bytes.
    const int stride = w / 8;
    // AND bits of 1 with XOR bits of 0 leave the screen as it is, so the cursor starts fully
    // transparent.
    std::vector<Byte> andBits(size_t(stride) * h, 0xFF), xorBits(size_t(stride) * h, 0);
    // Clears the first four AND bits of the row, which makes those pixels black as their XOR bits
    // are 0.
    for (int row = 0; row < c.andRows; ++row) andBits[size_t(row) * stride] = 0x0F;
    // With the AND bits left at 1, XOR bits of 1 invert the screen: ink that the AND part alone
    // does not show.
    for (int row = 0; row < c.xorRows; ++row) xorBits[size_t(row) * stride] = 0xF0;
    HCURSOR cursor = CreateCursor(GetModuleHandleW(nullptr), 0, c.hotY, w, h, andBits.data(), xorBits.data());
    ASSERT_NE(cursor, nullptr);
    HCURSOR previous = SetCursor(cursor);
    const TSize measured = cxMeasureCursorSize();
    // The earlier cursor goes back first, because a cursor must not be destroyed while it is in
    // use.
    SetCursor(previous);
    DestroyCursor(cursor);
    // Only the height follows the ink; the width stays the full system cursor width.
    EXPECT_EQ(measured, TSize(w, c.expected));
  }
}

namespace {

// A control that fills itself with one colour.
class TFillControl : public TCustomControl {
 public:
  TFillControl(TComponent* AOwner, TColor AColor) : TCustomControl(AOwner), FColor(AColor) {}
  // A solid fill lets each pixel tell which control painted it, and the counter reveals paints
  // that leave no trace in the picture.
  void Paint() override {
    Canvas()->Brush()->SetColor(FColor);
    Canvas()->FillRect(ClientRect());
    ++Paints;
  }
  int Paints = 0;

 private:
  TColor FColor;
};

}  // namespace

TEST(CxRoutinesWindows, PaintParentControlsUnderShowsOnlyWhatLiesBelow) {
  // Parent (red) with a sibling below (green) and, above it, the control (blue)
  // whose background is wanted.
  Owned<TFillControl> parent(Make<TFillControl>(nullptr, clRed));
  parent->SetBounds(0, 0, 40, 40);
  TFillControl* below = Make<TFillControl>(parent.get(), clLime);
  below->SetBounds(0, 0, 20, 40);
  // Siblings set in this order stack upwards, each new one above those before it, so this one ends
  // up under the control.
  below->SetParent(parent.get());
  TFillControl* control = Make<TFillControl>(parent.get(), clBlue);
  control->SetBounds(10, 10, 20, 20);
  control->SetParent(parent.get());
  TFillControl* above = Make<TFillControl>(parent.get(), clYellow);
  // This strip ends at row 5 and the control starts at row 10, so the two do not overlap; a
  // needless paint of it shows only in its counter.
  above->SetBounds(0, 0, 40, 5);
  above->SetParent(parent.get());

  Owned<TBitmap> b(cxCreateSizedBitmap(20, 20, pf32bit));
  b->Canvas()->Brush()->SetColor(clWhite);
  b->Canvas()->FillRect(TRect(0, 0, 20, 20));
  Owned<TcxCanvas> canvas(Make<TcxCanvas>(b->Canvas()));
  // Canvas point (0, 0) stands for the control's top left corner, which is (10, 10) in the parent.
  cxPaintParentControlsUnder(control, canvas.get(), TRect(0, 0, 20, 20), true);

  // The control's left half lies over the green sibling, the rest over the parent.
  EXPECT_EQ(b->Canvas()->GetPixel(0, 0), clLime);
  // The sibling ends at parent column 20, which is canvas column 20 - 10 = 10. Column 9 is
  // therefore its last one and column 10 already shows the parent.
  EXPECT_EQ(b->Canvas()->GetPixel(9, 19), clLime);
  EXPECT_EQ(b->Canvas()->GetPixel(10, 0), clRed);
  EXPECT_EQ(b->Canvas()->GetPixel(19, 19), clRed);
  EXPECT_EQ(control->Paints, 0);   // never the control itself
  EXPECT_EQ(above->Paints, 0);     // nor what lies above it
  EXPECT_GT(below->Paints, 0);

  // Without children only the parent.
  b->Canvas()->FillRect(TRect(0, 0, 20, 20));
  cxPaintParentControlsUnder(control, canvas.get(), TRect(0, 0, 20, 20), false);
  EXPECT_EQ(b->Canvas()->GetPixel(0, 0), clRed);
  // A control without parent paints nothing.
  Owned<TFillControl> orphan(Make<TFillControl>(nullptr, clBlue));
  b->Canvas()->FillRect(TRect(0, 0, 20, 20));
  cxPaintParentControlsUnder(orphan.get(), canvas.get(), TRect(0, 0, 20, 20), true);
  EXPECT_EQ(b->Canvas()->GetPixel(5, 5), clWhite);
}

namespace {

// Fills itself; its paint frees Victim (itself, its parent, ...) once.
class TFreeingPaintControl : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;
  // Fills before freeing, so the colour is on the canvas even when the control destroys itself.
  // Nothing touches the object after the free.
  void Paint() override {
    Canvas()->Brush()->SetColor(clLime);
    Canvas()->FillRect(ClientRect());
    // Victim is cleared before the free: afterwards this object may no longer exist, and a
    // repeated paint must not free the same object twice.
    if (TObject* victim = std::exchange(Victim, nullptr)) TObject::Free(victim);
  }
  TObject* Victim = nullptr;
};

}  // namespace

// The background under a control comes from its parent's and siblings' own
// paint, which may free what is being painted.
TEST(CxRoutinesWindows, PaintParentControlsUnderSurvivesAPaintThatFreesControls) {
  // Indices into the controls array below; both must keep the same order.
  enum { kParent, kBelow };
  const struct {
    const char* name;
    int painter, victim;
  } cases[] = {{"the parent frees itself", kParent, kParent},
               {"a sibling frees itself", kBelow, kBelow},
               {"a sibling frees the parent", kBelow, kParent}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    THeapGuard guard;
    // A raw pointer, because the parent may be freed during the paint and an owning pointer would
    // then free it a second time.
    auto* parent = Make<TFreeingPaintControl>(nullptr);
    parent->SetBounds(0, 0, 40, 40);
    auto* below = Make<TFreeingPaintControl>(parent);
    below->SetBounds(0, 0, 20, 40);
    below->SetParent(parent);
    auto* control = Make<TFreeingPaintControl>(parent);
    control->SetBounds(10, 10, 20, 20);
    control->SetParent(parent);
    TFreeingPaintControl* const controls[] = {parent, below};
    controls[c.painter]->Victim = controls[c.victim];
    // Tells after the call whether the parent still exists without touching the pointer itself.
    TObjectWatch parentAlive(parent);

    Owned<TBitmap> b(cxCreateSizedBitmap(20, 20, pf32bit));
    Owned<TcxCanvas> canvas(Make<TcxCanvas>(b->Canvas()));
    cxPaintParentControlsUnder(control, canvas.get(), TRect(0, 0, 20, 20), true);
    // Parent and sibling both fill with lime, so the pixel is lime in all three cases, whichever
    // of them was freed.
    EXPECT_EQ(b->Canvas()->GetPixel(0, 0), clLime);
    // Only the case where the sibling frees itself leaves the parent for the test to free; in the
    // other two it went during the paint.
    if (parentAlive) TObject::Free(parent);
  }
}
