#include "platform/WinApi.h"
#include "editors/family/cxImage.h"

#include "editors/core/cxEditRepositoryItems.h"
#include "editors/core/cxEditStyles.h"
#include "foundation/cxControls.h"
#include "foundation/cxGraphicsRoutines.h"
#include "foundation/dxGDIPlusClasses.h"
#include "platform/core/Filer.h"
#include "platform/core/ObjectText.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Jpeg.h"
#include "platform/gui/Menus.h"
#include "tests/editors/core/cxEditTypingSupport.h"
#include "tests/editors/family/EditorKeyInput.h"
#include "foundation/cxControlsTracking.h"
#include "tests/foundation/cxControlsTestSupport.h"
#include "tests/support/MouseInput.h"
#include "tests/support/ClipboardHolder.h"
#include "tests/support/EscapedExceptions.h"
#include "tests/support/FreedMemory.h"
#include "tests/support/LeakCheck.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestDib.h"
#include "tests/support/TestObjects.h"
#include "tests/support/TestText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

// A bitmap of one colour.
Owned<TBitmap> SolidBitmap(int AWidth, int AHeight, TColor AColor) {
  auto bitmap = MakeOwned<TBitmap>();
  bitmap->SetPixelFormat(pf24bit);
  bitmap->SetSize(AWidth, AHeight);
  bitmap->Canvas()->Brush()->SetColor(AColor);
  bitmap->Canvas()->FillRect(TRect(0, 0, AWidth, AHeight));
  return bitmap;
}

// A metafile that fills its size with red.
Owned<TMetafile> RedMetafile(int AWidth, int AHeight) {
  auto metafile = MakeOwned<TMetafile>();
  metafile->SetWidth(AWidth);
  metafile->SetHeight(AHeight);
  {
    // The drawing lands in the metafile as its canvas goes.
    auto canvas = MakeOwned<TMetafileCanvas>(metafile.get(), nullptr);
    canvas->Brush()->SetColor(clRed);
    canvas->FillRect(TRect(0, 0, AWidth, AHeight));
  }
  return metafile;
}

// A JPEG as a stored definition holds it: compressed bytes, not decoded yet.
Owned<TJPEGImage> StoredJpeg(int AWidth, int AHeight, TColor AColor) {
  auto jpeg = MakeOwned<TJPEGImage>();
  jpeg->Assign(SolidBitmap(AWidth, AHeight, AColor).get());
  jpeg->JPEGNeeded();
  auto bytes = MakeOwned<TMemoryStream>();
  jpeg->SaveToStream(bytes.get());
  bytes->SetPosition(0);
  auto stored = MakeOwned<TJPEGImage>();
  stored->LoadFromStream(bytes.get());
  return stored;
}

bool HasUpdateRegion(HWND AWnd) { return GetUpdateRect(AWnd, nullptr, FALSE) != FALSE; }

// Paints the window's client area black behind its back, so that a repaint shows what it drew.
void BlackenClientArea(HWND AWnd) {
  HDC dc = GetDC(AWnd);
  RECT all;
  GetClientRect(AWnd, &all);
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  ReleaseDC(AWnd, dc);
}

AnsiString SavedBytes(TGraphic* AGraphic) {
  auto stream = MakeOwned<TMemoryStream>();
  AGraphic->SaveToStream(stream.get());
  return AnsiString(static_cast<const char*>(stream->Memory()), static_cast<size_t>(stream->Size()));
}

// The pixels of a window as it shows them, repainted whole first unless ARepaint is false.
class TWindowPixels : public TTestDib {
 public:
  explicit TWindowPixels(HWND AWnd, bool ARepaint = true) : TTestDib(ClientSize(AWnd).cx, ClientSize(AWnd).cy) {
    if (ARepaint) RedrawWindow(AWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    HDC dc = GetDC(AWnd);
    BitBlt(DC(), 0, 0, Width(), Height(), dc, 0, 0, SRCCOPY);
    ReleaseDC(AWnd, dc);
  }
  COLORREF At(int x, int y) const {
    const DWORD raw = RawAt(x, y);
    return RGB((raw >> 16) & 0xFF, (raw >> 8) & 0xFF, raw & 0xFF);
  }

 private:
  static SIZE ClientSize(HWND AWnd) {
    RECT r;
    GetClientRect(AWnd, &r);
    return SIZE{r.right, r.bottom};
  }
};

bool Near(COLORREF A, COLORREF B, int ATolerance = 24) {
  return std::abs(GetRValue(A) - GetRValue(B)) <= ATolerance && std::abs(GetGValue(A) - GetGValue(B)) <= ATolerance &&
         std::abs(GetBValue(A) - GetBValue(B)) <= ATolerance;
}

// An image editor without a border on a shown form.
struct TImageForm {
  Owned<TForm> Form{Make<TForm>(nullptr, 0)};
  TcxImage* Image;

  explicit TImageForm(int AWidth = 300, int AHeight = 300) {
    Form->SetBounds(30, 30, AWidth + 40, AHeight + 60);
    Image = Make<TcxImage>(Form.get());
    Image->Style()->SetBorderStyle(ebsNone);
    Image->Style()->SetColor(clWhite);
    Image->SetParent(Form.get());
    Image->SetBounds(5, 5, AWidth, AHeight);
    Form->Show();
    PumpQueuedMessages();
  }
};

// A file of the temporary folder, gone before and after the test.
struct TTempFile {
  explicit TTempFile(const wchar_t* AName) {
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    Name = String(folder) + AName;
    DeleteFileW(Name.c_str());
  }
  ~TTempFile() { DeleteFileW(Name.c_str()); }
  TTempFile(const TTempFile&) = delete;
  TTempFile& operator=(const TTempFile&) = delete;
  String Name;
};

}  // namespace

// ---- values

TEST(cxImageValues, HeaderIsSkippedOnlyWhenItDescribesTheRest) {
  const AnsiString bmp = SavedBytes(SolidBitmap(3, 2, clRed).get());
  auto header = [](uint32_t size) {
    AnsiString h("\x01\x00\x00\x01", 4);
    for (int i = 0; i < 4; ++i) h += static_cast<char>((size >> (8 * i)) & 0xFF);
    return h;
  };
  struct TCase {
    const char* Name;
    AnsiString Value;
    bool Loads;
  } cases[] = {
      {"plain", bmp, true},
      {"header with the right size", header(static_cast<uint32_t>(bmp.size())) + bmp, true},
      // The same header with a wrong size is data: a BMP does not start so.
      {"header with a wrong size", header(static_cast<uint32_t>(bmp.size()) + 1) + bmp, false},
      {"seven bytes", AnsiString("BM\x01\x02\x03\x04\x05", 7), false},
  };
  for (const TCase& c : cases) {
    auto picture = MakeOwned<TPicture>();
    EXPECT_EQ(cxLoadPictureFromValue(picture.get(), TBitmap::StaticClass(), Variant(c.Value)), c.Loads) << c.Name;
    EXPECT_EQ(!cxIsPictureBlank(picture.get()), c.Loads) << c.Name;
    if (c.Loads) {
      EXPECT_EQ(picture->Width(), 3) << c.Name;
    }
  }
}

TEST(cxImageValues, EditValueIsTheSavedStreamAndNullWithoutPicture) {
  auto image = MakeOwned<TcxImage>(nullptr);
  EXPECT_TRUE(VarIsNull(image->EditValue()));
  auto bitmap = SolidBitmap(4, 4, clBlue);
  image->Picture()->SetGraphic(bitmap.get());
  const Variant value = image->EditValue();
  ASSERT_TRUE(VarIsStr(value));
  EXPECT_EQ(value.AsAnsiString(), SavedBytes(bitmap.get()));
  // A value that holds no bytes clears the picture.
  image->SetEditValue(Variant(42));
  EXPECT_TRUE(cxIsPictureBlank(image->Picture()));
  EXPECT_TRUE(VarIsNull(image->EditValue()));
  // The saved bytes load back.
  image->SetEditValue(value);
  EXPECT_EQ(image->Picture()->Width(), 4);
}

// An editor that names no graphic class reads its value as a bitmap; a value
// of another kind, which the same editor posts after a JPEG file or a
// metafile was loaded into it, reads back as that picture, not as nothing.
TEST(cxImageValues, AnEditorWithoutAClassReadsBackPicturesOfEveryKind) {
  auto metafile = RedMetafile(20, 10);
  const struct {
    const char* What;
    TGraphic* Graphic;
    TClass Class;
  } cases[] = {{"bitmap", SolidBitmap(12, 7, clBlue).release(), TBitmap::StaticClass()},
               {"JPEG", StoredJpeg(30, 6, clLime).release(), TJPEGImage::StaticClass()},
               {"metafile", metafile.release(), TMetafile::StaticClass()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TObjectPtr<TGraphic> graphic(c.Graphic);
    auto image = MakeOwned<TcxImage>(nullptr);
    image->Properties()->SetGraphicClassName(String());
    image->SetEditValue(Variant(SavedBytes(graphic.get())));
    ASSERT_NE(image->Picture()->Graphic(), nullptr);
    EXPECT_EQ(image->Picture()->Graphic()->ClassType(), c.Class);
    EXPECT_EQ(image->Picture()->Width(), graphic->Width());
    EXPECT_EQ(image->Picture()->Height(), graphic->Height());
  }
}

// Loading a value never raises: bytes that do not load leave no picture, and
// the editor counts as unmodified, so nothing is posted for them.
TEST(cxImageValues, BytesThatDoNotLoadClearThePictureWithoutAnError) {
  auto image = MakeOwned<TcxImage>(nullptr);
  const AnsiString bmp = SavedBytes(SolidBitmap(5, 5, clGreen).get());
  for (const AnsiString& bad : {AnsiString("not a picture at all"), bmp.substr(0, bmp.size() / 2)}) {
    image->SetEditValue(Variant(bmp));
    ASSERT_FALSE(cxIsPictureBlank(image->Picture()));
    EXPECT_NO_THROW(image->SetEditValue(Variant(bad)));
    EXPECT_TRUE(cxIsPictureBlank(image->Picture()));
    EXPECT_TRUE(VarIsNull(image->EditValue()));
    EXPECT_FALSE(image->EditModified());
  }
  auto picture = MakeOwned<TPicture>();
  picture->SetGraphic(SolidBitmap(2, 2, clRed).get());
  EXPECT_FALSE(cxLoadPictureFromValue(picture.get(), TBitmap::StaticClass(), Variant(AnsiString("BM-damaged"))));
  EXPECT_TRUE(cxIsPictureBlank(picture.get()));
  // Arrays whose elements make no bytes (a text, a number out of a byte's
  // range) clear the picture too, set from code or painted in place.
  TcxImageProperties* properties = image->Properties();
  TObjectPtr<TcxCustomEditViewData> data(properties->CreateViewData(image->Style(), true));
  TObjectPtr<TcxImageViewInfo> info(Make<TcxImageViewInfo>());
  for (const Variant& bad : {VarArrayOf({Variant(String(L"abc"))}), VarArrayOf({Variant(300)})}) {
    image->SetEditValue(Variant(bmp));
    ASSERT_FALSE(cxIsPictureBlank(image->Picture()));
    EXPECT_NO_THROW(image->SetEditValue(bad));
    EXPECT_TRUE(cxIsPictureBlank(image->Picture()));
    EXPECT_TRUE(VarIsNull(image->EditValue()));
    data->EditValueToDrawValue(nullptr, Variant(bmp), info.get());
    ASSERT_FALSE(cxIsPictureBlank(info->Picture));
    EXPECT_NO_THROW(data->EditValueToDrawValue(nullptr, bad, info.get()));
    EXPECT_TRUE(cxIsPictureBlank(info->Picture));
  }
}

// ---- properties

TEST(cxImageProperties, GraphicClassByName) {
  auto properties = MakeOwned<TcxImageProperties>(nullptr);
  EXPECT_EQ(properties->GraphicClass(), TBitmap::StaticClass());
  properties->SetGraphicClassName(L"tjpegimage");
  EXPECT_EQ(properties->GraphicClass(), TJPEGImage::StaticClass());
  properties->SetGraphicClassName(L"TNoSuchPicture");
  EXPECT_EQ(properties->GraphicClass(), TJPEGImage::StaticClass());
  properties->SetGraphicClassName(String());
  EXPECT_EQ(properties->GraphicClass(), nullptr);
  // The list: bitmap first (the default), the JPEG class last.
  const std::vector<TClass>& list = cxImageGraphicClassList();
  ASSERT_GE(list.size(), 4u);
  EXPECT_EQ(list.front(), TBitmap::StaticClass());
  EXPECT_EQ(list.back(), TJPEGImage::StaticClass());
}

TEST(cxImageProperties, NoGraphicClassSurvivesTheComponentStream) {
  auto source = MakeOwned<TcxImage>(nullptr);
  source->SetName(L"Image1");
  source->Properties()->SetGraphicClassName(String());
  TMemoryStream out, text;
  {
    TWriter writer(&out);
    writer.WriteRootComponent(source.get());
  }
  out.SetPosition(0);
  ObjectBinaryToText(&out, &text);
  const std::string written(static_cast<const char*>(text.Memory()), static_cast<size_t>(text.Size()));
  EXPECT_NE(written.find("Properties.IsGraphicClassNameEmpty = True"), std::string::npos) << written;
  EXPECT_EQ(written.find("GraphicClassName ="), std::string::npos) << written;
  out.SetPosition(0);
  auto target = MakeOwned<TcxImage>(nullptr);
  {
    TReader reader(&out);
    reader.ReadRootComponent(target.get());
  }
  EXPECT_EQ(target->Properties()->GraphicClass(), nullptr);
}

// ---- layout

TEST(cxImageLayout, PictureRectangles) {
  struct TCase {
    int PictureWidth, PictureHeight;
    bool Stretch, Proportional, Center;
    TRect Expected;
  } cases[] = {
      {100, 50, false, true, true, TRect(100, 125, 200, 175)},   // natural size, centred
      {100, 50, true, true, true, TRect(0, 75, 300, 225)},       // fitted 300 x 150
      {600, 150, false, true, true, TRect(0, 112, 300, 187)},    // shrunk to 300 x 75
      {600, 150, false, false, true, TRect(-150, 75, 450, 225)}, // natural size, negative offset
      {600, 150, false, false, false, TRect(-20, -10, 580, 140)},// scrolled by TopLeft (20, 10)
      {100, 50, true, false, true, TRect(0, 0, 300, 300)},       // stretched without keeping the ratio
  };
  for (const TCase& c : cases) {
    auto viewInfo = MakeOwned<TcxImageViewInfo>();
    auto picture = MakeOwned<TPicture>();
    picture->SetGraphic(SolidBitmap(c.PictureWidth, c.PictureHeight, clRed).get());
    viewInfo->Picture = picture.get();
    viewInfo->Stretch = c.Stretch;
    viewInfo->Proportional = c.Proportional;
    viewInfo->Center = c.Center;
    viewInfo->TopLeft = TPoint(20, 10);
    EXPECT_EQ(viewInfo->PictureRect(TRect(0, 0, 300, 300)), c.Expected)
        << c.PictureWidth << "x" << c.PictureHeight << " stretch " << c.Stretch << " proportional "
        << c.Proportional;
    viewInfo->Picture = nullptr;
  }
  EXPECT_EQ(cxFitRectProportionally(TRect(10, 10, 10, 50), 4, 3), TRect(10, 10, 10, 50));
  EXPECT_EQ(cxFitRectProportionally(TRect(0, 0, 200, 100), 0, 5), TRect(0, 0, 200, 100));
}

// ---- painting on a window

TEST(cxImagePainting, AStretchedJpegIsDecodedAtTheFirstPaintAndFitted) {
  KeepsResourcesOnPurpose("the shared brush cache keeps the colours painted with");
  // A red JPEG of 2 : 1 in a square editor: a band of the full width.
  auto stored = StoredJpeg(160, 80, clRed);

  TImageForm f;
  f.Image->Properties()->SetGraphicClassName(L"TJPEGImage");
  f.Image->Properties()->SetStretch(true);
  f.Image->Properties()->SetShowFocusRect(false);
  const long decodes = TJPEGImage::DecodeCount();
  f.Image->Picture()->SetGraphic(stored.get());
  EXPECT_EQ(TJPEGImage::DecodeCount(), decodes);   // not at load
  TWindowPixels pixels(f.Image->Handle());
  EXPECT_EQ(TJPEGImage::DecodeCount(), decodes + 1);
  TWindowPixels again(f.Image->Handle());
  EXPECT_EQ(TJPEGImage::DecodeCount(), decodes + 1);   // once

  // The client area (inside the editor's frame) holds the fitted band; the
  // rows above and below it are the background colour.
  const TRect r = f.Image->ImageViewInfo()->ClientRect;
  const int bandHeight = r.Width() / 2, bandTop = r.Top + (r.Height() - bandHeight) / 2;
  EXPECT_EQ(f.Image->ImageViewInfo()->PictureRect(r), TRect(r.Left, bandTop, r.Right, bandTop + bandHeight));
  const COLORREF red = RGB(255, 0, 0), white = RGB(255, 255, 255);
  const int middle = r.Left + r.Width() / 2;
  for (int y : {r.Top, bandTop - 1}) EXPECT_EQ(pixels.At(middle, y), white) << y;
  for (int y : {bandTop + bandHeight, r.Bottom - 1}) EXPECT_EQ(pixels.At(middle, y), white) << y;
  for (int y : {bandTop, bandTop + bandHeight / 2, bandTop + bandHeight - 1})
    for (int x : {r.Left, middle, r.Right - 1}) EXPECT_TRUE(Near(pixels.At(x, y), red)) << x << "," << y;
}

// A shrunk picture repaints from its fitted copy; an enlarged one keeps no copy (it would be
// larger than the picture) and is stretched from its decoded pixels, decoded only once.
TEST(cxImagePainting, RepaintsComeFromTheFittedCopyOrTheDecodedPixelsAndThePointerAloneRepaintsNothing) {
  KeepsResourcesOnPurpose("the shared brush cache keeps the colours painted with");
  struct Case {
    int Width, Height;
    bool KeepsCopy;
  };
  for (const Case& c : {Case{160, 80, false}, Case{640, 320, true}}) {
    SCOPED_TRACE(c.Width);
    auto stored = StoredJpeg(c.Width, c.Height, clRed);
    TImageForm f;
    f.Image->Properties()->SetStretch(true);
    f.Image->Picture()->SetGraphic(stored.get());
    const HWND wnd = f.Image->Handle();
    const long decodes = TJPEGImage::DecodeCount();
    TWindowPixels first(wnd);
    TcxImageViewInfo* viewInfo = f.Image->ImageViewInfo();
    TBitmap* fitted = viewInfo->FittedPicture();
    const TRect r2 = viewInfo->PictureRect(viewInfo->ClientRect);
    if (c.KeepsCopy) {
      ASSERT_NE(fitted, nullptr);
      EXPECT_EQ(TSize(fitted->Width(), fitted->Height()), TSize(r2.Width(), r2.Height()));
    } else {
      EXPECT_EQ(fitted, nullptr);
    }
    TWindowPixels second(wnd);
    EXPECT_EQ(viewInfo->FittedPicture(), fitted);
    EXPECT_EQ(TJPEGImage::DecodeCount(), decodes + 1);

    // Moving over the picture and leaving it change nothing it shows.
    // From the mouse; the leave is the pointer going off the editor, which
    // the mouse watch's tick notices.
    ValidateRect(wnd, nullptr);
    for (TPoint at : {TPoint(20, 30), TPoint(150, 150)}) {
      const TPoint screen = f.Image->ClientToScreen(at);
      ASSERT_TRUE(SendMouseInput({{screen.X, screen.Y, 0}}));
      EXPECT_FALSE(HasUpdateRegion(wnd)) << at.X;
    }
    const TPoint away = f.Image->ClientToScreen(TPoint(-5, -5));
    ASSERT_TRUE(SendMouseInput({{away.X, away.Y, 0}}));
    if (TMouseTrackingTimer* timer = cxMouseTrackingTimerOf(f.Image))
      PostMessageW(cxGetTimerWindowHandle(), WM_TIMER, timer->EventID(), 0);
    PumpQueuedMessages();
    EXPECT_FALSE(HasUpdateRegion(wnd));

    // A repaint of part of the picture paints that part, whichever bands of the copy it crosses.
    BlackenClientArea(wnd);
    RECT part{r2.Left + 10, r2.Top + 20, r2.Left + 40, r2.Bottom - 20};
    InvalidateRect(wnd, &part, FALSE);
    UpdateWindow(wnd);
    TWindowPixels shown(wnd, false);
    const COLORREF red = RGB(255, 0, 0), black = RGB(0, 0, 0);
    for (int y = part.top; y < part.bottom; y += 7) {
      EXPECT_TRUE(Near(shown.At(part.left, y), red)) << y;
      EXPECT_EQ(shown.At(part.left - 1, y), black) << y;
      EXPECT_EQ(shown.At(part.right, y), black) << y;
    }
    EXPECT_TRUE(Near(shown.At(part.right - 1, part.bottom - 1), red));
    EXPECT_EQ(shown.At(part.left, part.top - 1), black);
    EXPECT_EQ(shown.At(part.left, part.bottom), black);
    EXPECT_EQ(TJPEGImage::DecodeCount(), decodes + 1);

    // A new size fits again; a new picture is painted anew.
    f.Image->SetBounds(5, 5, 200, 300);
    TWindowPixels resized(wnd);
    if (c.KeepsCopy) {
      ASSERT_NE(viewInfo->FittedPicture(), nullptr);
      EXPECT_EQ(viewInfo->FittedPicture()->Width(), viewInfo->ClientRect.Width());
    } else {
      EXPECT_EQ(viewInfo->FittedPicture(), nullptr);
      EXPECT_EQ(TJPEGImage::DecodeCount(), decodes + 1);
    }
    ValidateRect(wnd, nullptr);
    f.Image->Picture()->SetGraphic(SolidBitmap(400, 400, clBlue).get());
    EXPECT_TRUE(HasUpdateRegion(wnd));
    EXPECT_EQ(viewInfo->FittedPicture(), nullptr);
    TWindowPixels blue(wnd);
    const TRect r = viewInfo->ClientRect;
    EXPECT_TRUE(Near(blue.At(r.Left + r.Width() / 2, r.Top + r.Height() / 2), RGB(0, 0, 255)));
  }
}

// Shrunk to two thirds, a target pixel covers one source column and half of the next.
TEST(cxImagePainting, AShrunkPictureAveragesTheAreaEachPixelCovers) {
  KeepsResourcesOnPurpose("the shared brush cache keeps the colours painted with");
  TImageForm f;
  f.Image->Properties()->SetStretch(true);
  f.Image->Properties()->SetShowFocusRect(false);
  const TRect r = f.Image->ImageViewInfo()->ClientRect;
  ASSERT_EQ(r.Width() % 2, 0);
  const int w = r.Width() * 3 / 2, h = r.Height() * 3 / 2;
  auto stripes = SolidBitmap(w, h, clBlue);
  for (int y = 0; y < h; ++y) {
    auto* row = static_cast<Byte*>(stripes->ScanLine(y));
    for (int x = 0; x < w; x += 3) row[x * 3] = 0, row[x * 3 + 2] = 255;   // every third column red
  }
  f.Image->Picture()->SetGraphic(stripes.get());
  TWindowPixels shown(f.Image->Handle());
  TBitmap* fitted = f.Image->ImageViewInfo()->FittedPicture();
  ASSERT_NE(fitted, nullptr);
  ASSERT_EQ(fitted->Width(), r.Width());
  const COLORREF redAndHalfBlue = RGB(170, 0, 85), blue = RGB(0, 0, 255);
  for (int y : {0, fitted->Height() / 2, fitted->Height() - 1})
    for (int x : {0, 1, 148, 149, r.Width() - 2, r.Width() - 1})
      EXPECT_TRUE(Near(fitted->Canvas()->GetPixel(x, y), x % 2 ? blue : redAndHalfBlue, 1))
          << x << "," << y << ": " << std::hex << fitted->Canvas()->GetPixel(x, y);
}

// An enlarged JPEG shows the bilinear blend of its decoded pixels, the same whether the window
// is painted whole or a piece of it at a time.
TEST(cxImagePainting, AnEnlargedJpegBlendsItsPixelsInEveryPartPainted) {
  KeepsResourcesOnPurpose("the shared brush cache keeps the colours painted with");
  TImageForm f;
  f.Image->Properties()->SetStretch(true);
  f.Image->Properties()->SetProportional(false);
  f.Image->Properties()->SetShowFocusRect(false);
  // Three columns by two rows: black, green, white over red, black, blue.
  auto picture = SolidBitmap(3, 2, clBlack);
  const TColor colours[2][3] = {{clBlack, clLime, clWhite}, {clRed, clBlack, clBlue}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) picture->Canvas()->SetPixel(x, y, colours[y][x]);
  auto jpeg = MakeOwned<TJPEGImage>();
  jpeg->Assign(picture.get());
  jpeg->JPEGNeeded();
  f.Image->Picture()->SetGraphic(jpeg.get());
  const HWND wnd = f.Image->Handle();
  const TRect r2 = f.Image->ImageViewInfo()->PictureRect(f.Image->ImageViewInfo()->ClientRect);
  auto* shownJpeg = dynamic_cast<TJPEGImage*>(f.Image->Picture()->Graphic());
  ASSERT_NE(shownJpeg, nullptr);
  TcxBilinearEnlarger enlarger(shownJpeg->DecodedBitmap(), r2.Width(), r2.Height());
  std::vector<RGBQUAD> expected(static_cast<size_t>(r2.Width() * r2.Height()));
  enlarger.Rows(0, r2.Height(), 0, r2.Width(), expected.data(), r2.Width());
  auto check = [&](const TWindowPixels& AShown) {
    for (int y = 0; y < r2.Height(); y += 13)
      for (int x = 0; x < r2.Width(); x += 7) {
        const RGBQUAD e = expected[static_cast<size_t>(y * r2.Width() + x)];
        ASSERT_EQ(AShown.At(r2.Left + x, r2.Top + y), RGB(e.rgbRed, e.rgbGreen, e.rgbBlue)) << x << "," << y;
      }
  };
  check(TWindowPixels(wnd));
  BlackenClientArea(wnd);
  for (int top = r2.Top; top < r2.Bottom; top += 37)
    for (int left = r2.Left; left < r2.Right; left += 53) {
      RECT cell{left, top, std::min<int>(left + 53, r2.Right), std::min<int>(top + 37, r2.Bottom)};
      InvalidateRect(wnd, &cell, FALSE);
      UpdateWindow(wnd);
    }
  check(TWindowPixels(wnd, false));
}

// A JPEG larger than the editor is shrunk while it is decoded, to the same pixels as a shrink
// of its whole decoded picture, which never exists; another size decodes it again.
TEST(cxImagePainting, AShrunkJpegIsScaledWhileDecodedWithoutKeepingItsPixels) {
  KeepsResourcesOnPurpose("the shared brush cache keeps the colours painted with");
  TImageForm f(200, 120);
  f.Image->Properties()->SetStretch(true);
  f.Image->Properties()->SetShowFocusRect(false);
  auto stripes = SolidBitmap(333, 181, clBlue);
  for (int y = 0; y < stripes->Height(); ++y) {
    auto* row = static_cast<Byte*>(stripes->ScanLine(y));
    for (int x = 0; x < stripes->Width(); ++x) row[x * 3 + 1] = static_cast<Byte>(x + 3 * y);
  }
  auto jpeg = MakeOwned<TJPEGImage>();
  jpeg->Assign(stripes.get());
  const AnsiString bytes = SavedBytes(jpeg.get());
  auto load = [&bytes] {
    auto stored = MakeOwned<TJPEGImage>();
    auto stream = MakeOwned<TMemoryStream>();
    stream->WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
    stream->SetPosition(0);
    stored->LoadFromStream(stream.get());
    return stored;
  };
  auto stored = load();
  f.Image->Picture()->SetGraphic(stored.get());
  auto* shown = dynamic_cast<TJPEGImage*>(f.Image->Picture()->Graphic());
  ASSERT_NE(shown, nullptr);
  const long decodes = TJPEGImage::DecodeCount();
  TWindowPixels first(f.Image->Handle());
  EXPECT_EQ(TJPEGImage::DecodeCount(), decodes + 1);
  EXPECT_FALSE(shown->Decoded());
  for (int height : {120, 77}) {
    SCOPED_TRACE(height);
    if (height != 120) {
      const long before = TJPEGImage::DecodeCount();
      f.Image->SetHeight(height);
      TWindowPixels again(f.Image->Handle());
      EXPECT_EQ(TJPEGImage::DecodeCount(), before + 1);
      EXPECT_FALSE(shown->Decoded());
    }
    TBitmap* fitted = f.Image->ImageViewInfo()->FittedPicture();
    ASSERT_NE(fitted, nullptr);
    const TRect r2 = f.Image->ImageViewInfo()->PictureRect(f.Image->ImageViewInfo()->ClientRect);
    ASSERT_EQ(TSize(fitted->Width(), fitted->Height()), TSize(r2.Width(), r2.Height()));
    auto whole = load();
    auto expected = MakeOwned<TBitmap>();
    expected->SetPixelFormat(pf24bit);
    expected->SetSize(fitted->Width(), fitted->Height());
    cxShrinkBitmapByArea(whole->DecodedBitmap(), expected.get());
    for (int y = 0; y < fitted->Height(); ++y)
      ASSERT_EQ(std::memcmp(fitted->ScanLine(y), expected->ScanLine(y), size_t(fitted->Width()) * 3), 0) << y;
  }
}

// A see-through editor's picture leaves what lies under it wherever the picture is
// transparent, also when it is scaled: no opaque scaled copy goes over it.
TEST(cxImagePainting, AScaledTransparentPictureInASeeThroughEditorCoversOnlyItsOpaquePixels) {
  KeepsResourcesOnPurpose("the shared brush cache keeps the colours painted with");
  auto viewInfo = MakeOwned<TcxImageViewInfo>();
  auto picture = MakeOwned<TPicture>();
  // Left half white (the transparent colour, taken from the bottom-left pixel), right half red.
  auto graphic = SolidBitmap(20, 20, clRed);
  graphic->Canvas()->Brush()->SetColor(clWhite);
  graphic->Canvas()->FillRect(TRect(0, 0, 10, 20));
  graphic->SetTransparent(true);
  picture->SetGraphic(graphic.get());
  viewInfo->Picture = picture.get();
  viewInfo->Stretch = true;
  viewInfo->Transparent = true;
  viewInfo->Bounds = viewInfo->ClientRect = TRect(0, 0, 60, 60);
  auto target = SolidBitmap(60, 60, clLime);
  auto canvas = MakeOwned<TcxCanvas>(target->Canvas());
  viewInfo->Paint(canvas.get());
  EXPECT_EQ(target->Canvas()->GetPixel(15, 30), clLime);
  EXPECT_EQ(target->Canvas()->GetPixel(45, 30), clRed);
  viewInfo->Picture = nullptr;
}

TEST(cxImagePainting, CaptionIsCentredWhenThereIsNoPicture) {
  KeepsResourcesOnPurpose("the shared brush cache keeps the colours painted with");
  TImageForm f(200, 40);
  f.Image->Properties()->SetShowFocusRect(false);
  TWindowPixels blank(f.Image->Handle());
  // The focused editor draws its flat frame, two pixels wide.
  for (int x = 3; x < 197; x += 7) ASSERT_EQ(blank.At(x, 20), RGB(255, 255, 255)) << x;
  f.Image->Properties()->SetCaption(L"IIIIII");
  TWindowPixels text(f.Image->Handle());
  int left = 200, right = -1;
  for (int y = 3; y < 37; ++y)
    for (int x = 3; x < 197; ++x)
      if (text.At(x, y) != RGB(255, 255, 255)) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  ASSERT_LE(left, right);
  EXPECT_LE(std::abs((left + right) / 2 - 100), 2);
}

// ---- read-only and the menu

TEST(cxImageCommands, AReadOnlyEditorRefusesPasteClearAndLoad) {
  TImageForm f(60, 40);
  auto bitmap = SolidBitmap(6, 4, clBlue);
  f.Image->Picture()->SetGraphic(bitmap.get());
  const AnsiString kept = f.Image->EditValue().AsAnsiString();
  f.Image->Properties()->SetReadOnly(true);
  Clipboard()->Assign(SolidBitmap(9, 9, clRed).get());
  f.Image->SetFocus();
  SendMessageW(f.Image->Handle(), WM_PASTE, 0, 0);
  SendMessageW(f.Image->Handle(), WM_CUT, 0, 0);   // copies only
  f.Image->LoadFromFile();                          // no dialog
  EXPECT_EQ(f.Image->EditValue().AsAnsiString(), kept);
  // The menu: copy and save enabled, the changing commands not.
  f.Image->PrepareEditPopupMenu();
  TMenuItem* items = f.Image->EditPopupMenu()->Items();
  struct TCase {
    int Position;
    bool Enabled;
  } cases[] = {{0, false}, {1, true}, {2, false}, {3, false}, {5, false}, {6, true}};
  for (const TCase& c : cases) EXPECT_EQ(items->Items(c.Position)->Enabled(), c.Enabled) << c.Position;
}

// An editor that names no graphic class asks whether the clipboard holds any
// picture; another program holding the clipboard open does not keep its menu
// from opening, and Paste is offered for the bitmap there.
TEST(cxImageCommands, TheMenuOpensWhileAnotherProgramHoldsTheClipboard) {
  TImageForm f(60, 40);
  f.Image->Properties()->SetGraphicClass(nullptr);
  Clipboard()->Assign(SolidBitmap(9, 9, clRed).get());
  {
    TClipboardHolder holder;
    ASSERT_TRUE(holder.Holding());
    ASSERT_NO_THROW(f.Image->PrepareEditPopupMenu());
    EXPECT_TRUE(f.Image->EditPopupMenu()->Items()->Items(2)->Enabled());
  }
  Clipboard()->SetAsText(L"no picture");
  f.Image->PrepareEditPopupMenu();
  EXPECT_FALSE(f.Image->EditPopupMenu()->Items()->Items(2)->Enabled());
  Clipboard()->Clear();
}

// A picture whose graphic is empty (an empty bitmap read from a stored form)
// has nothing to copy: Ctrl+C and Ctrl+X leave what the clipboard held.
TEST(cxImageCommands, CopyingAnEmptyGraphicKeepsTheClipboard) {
  TImageForm f(60, 40);
  for (WORD key : {WORD('C'), WORD('X')}) {
    f.Image->Picture()->SetGraphic(MakeOwned<TBitmap>().get());
    Clipboard()->SetAsText(L"kept");
    f.Image->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return f.Image->Focused(); }));
    const std::vector<INPUT> inputs = KeyInputs({{VK_CONTROL, false}, {key, false}, {key, true}, {VK_CONTROL, true}});
    SendInput(UINT(inputs.size()), const_cast<INPUT*>(inputs.data()), sizeof(INPUT));
    PumpQueuedMessages();
    EXPECT_EQ(Clipboard()->AsText(), L"kept") << char(key);
  }
  Clipboard()->Clear();
}

// A read-only JPEG picture, as the main window shows one: Ctrl+C and Ctrl+X
// put its pixels on the clipboard as a bitmap, instead of an error box that
// the clipboard format is unsupported, and Ctrl+X keeps the picture.
TEST(cxImageCommands, CopyingAJpegPutsItsPixelsOnTheClipboard) {
  TImageForm f(60, 40);
  f.Image->Picture()->SetGraphic(StoredJpeg(12, 8, clBlue).get());
  f.Image->Properties()->SetReadOnly(true);
  const AnsiString kept = f.Image->EditValue().AsAnsiString();
  for (WORD key : {WORD('C'), WORD('X')}) {
    SCOPED_TRACE(char(key));
    Clipboard()->SetAsText(L"before");
    TEscapedExceptions escaped;
    f.Image->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return f.Image->Focused(); }));
    const std::vector<INPUT> inputs = KeyInputs({{VK_CONTROL, false}, {key, false}, {key, true}, {VK_CONTROL, true}});
    SendInput(UINT(inputs.size()), const_cast<INPUT*>(inputs.data()), sizeof(INPUT));
    PumpQueuedMessages();
    EXPECT_TRUE(escaped.Messages.empty()) << escaped.Messages.front();
    ASSERT_TRUE(Clipboard()->HasFormat(CF_BITMAP));
    auto pasted = MakeOwned<TBitmap>();
    pasted->Assign(Clipboard());
    ASSERT_EQ(pasted->Width(), 12);
    ASSERT_EQ(pasted->Height(), 8);
    const COLORREF centre = GetPixel(pasted->Canvas()->Handle(), 6, 4);
    EXPECT_LT(GetRValue(centre), 16);
    EXPECT_LT(GetGValue(centre), 16);
    EXPECT_GT(GetBValue(centre), 240);
    EXPECT_EQ(f.Image->EditValue().AsAnsiString(), kept) << "a read-only picture stays";
  }
  Clipboard()->Clear();
}

TEST(cxImageCommands, AnEmptyMenuLayoutLeavesTheContextMenuToTheContainer) {
  TImageForm f(60, 40);
  f.Image->Properties()->PopupMenuLayout()->SetMenuItems(TcxPopupMenuItems());
  SendMessageW(f.Image->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(f.Image->Handle()), MAKELPARAM(-1, -1));
  EXPECT_EQ(f.Image->EditPopupMenu(), nullptr);
}

TEST(cxImageCommands, OnlyLoadAndCustomShowTheirSeparators) {
  auto image = MakeOwned<TcxImage>(nullptr);
  image->Properties()->PopupMenuLayout()->SetMenuItems(TcxPopupMenuItems{pmiLoad, pmiCustom});
  image->PrepareEditPopupMenu();
  TMenuItem* items = image->EditPopupMenu()->Items();
  ASSERT_EQ(items->Count(), 9);
  const bool visible[] = {false, false, false, false, true, true, false, true, true};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(items->Items(i)->Visible(), visible[i]) << i;
}

namespace {

// Chooses an entry of the image editor's context menu with the keyboard's
// keys, typed as the menu opens (its loop reads them), and counts what the
// menu and its commands report.
struct TImageMenuDriver : TObject {
  std::vector<WORD> Keys;
  int Closes = 0;
  int CustomClicks = 0;
  TObject* CustomSender = nullptr;
  void Popped(TObject*) {
    std::vector<std::pair<WORD, bool>> strokes;
    for (WORD key : Keys) strokes.insert(strokes.end(), {{key, false}, {key, true}});
    const std::vector<INPUT> inputs = KeyInputs(strokes);
    SendInput(UINT(inputs.size()), const_cast<INPUT*>(inputs.data()), sizeof(INPUT));
  }
  void Closed(TObject*) { ++Closes; }
  void Custom(TObject* Sender) {
    ++CustomClicks;
    CustomSender = Sender;
  }
};

}  // namespace

// A right click opens the editor's own menu where it was clicked, and the
// entry chosen in it runs its command on the editor: hidden entries take no
// place in the keyboard's way through the menu.
TEST(cxImageCommands, TheContextMenuOpensAtTheClickAndRunsTheChosenCommand) {
  TImageForm f(120, 100);
  TcxPopupMenuLayout* layout = f.Image->Properties()->PopupMenuLayout();
  layout->SetMenuItems(TcxPopupMenuItems{pmiCopy, pmiDelete, pmiCustom});
  layout->SetCustomMenuItemCaption(L"Stamp");
  TImageMenuDriver driver;
  f.Image->Properties()->OnCustomClick = TNotifyEvent::Bind<&TImageMenuDriver::Custom>(&driver);
  f.Image->PrepareEditPopupMenu();
  TPopupMenu* menu = f.Image->EditPopupMenu();
  menu->OnPopup = TNotifyEvent::Bind<&TImageMenuDriver::Popped>(&driver);
  menu->OnClose = TNotifyEvent::Bind<&TImageMenuDriver::Closed>(&driver);
  auto clipboardWidth = [] {
    auto probe = MakeOwned<TcxImage>(nullptr);
    probe->PasteFromClipboard();
    return probe->Picture()->Width();
  };
  struct TCase {
    const char* Name;
    std::vector<WORD> Keys;
    int Picture;    // width after the command: 5 kept, 0 deleted
    int Clipboard;  // 9 untouched, 5 copied
    int Custom;     // calls of the custom command's handler
  } cases[] = {
      {"copy", {VK_DOWN, VK_RETURN}, 5, 5, 0},
      {"delete", {VK_DOWN, VK_DOWN, VK_RETURN}, 0, 9, 0},
      {"custom", {VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}, 5, 9, 1},
      {"dismissed", {VK_ESCAPE}, 5, 9, 0},
  };
  const TPoint click = f.Image->ClientToScreen(TPoint(30, 40));
  for (const TCase& c : cases) {
    f.Image->Picture()->SetGraphic(SolidBitmap(5, 5, clBlue).get());
    Clipboard()->Assign(SolidBitmap(9, 9, clRed).get());
    driver.Keys = c.Keys;
    driver.CustomClicks = 0;
    const int closes = driver.Closes;
    SetCursorPos(click.X, click.Y);
    INPUT inputs[2]{};
    inputs[0].type = inputs[1].type = INPUT_MOUSE;
    inputs[0].mi.dwFlags = MOUSEEVENTF_RIGHTDOWN;
    inputs[1].mi.dwFlags = MOUSEEVENTF_RIGHTUP;
    THangGuard guard([] { EndMenu(); });
    ASSERT_EQ(SendInput(2, inputs, sizeof(INPUT)), 2u);
    ASSERT_TRUE(PumpUntil([&] { return driver.Closes == closes + 1; })) << c.Name << ": no menu";
    PumpQueuedMessages();
    EXPECT_FALSE(guard.Fired()) << c.Name;
    EXPECT_EQ(menu->PopupPoint(), click) << c.Name;
    EXPECT_EQ(f.Image->Picture()->Width(), c.Picture) << c.Name;
    EXPECT_EQ(clipboardWidth(), c.Clipboard) << c.Name;
    EXPECT_EQ(driver.CustomClicks, c.Custom) << c.Name;
    if (c.Custom) {
      EXPECT_EQ(driver.CustomSender, f.Image) << c.Name;
    }
  }
  f.Image->Properties()->OnCustomClick = nullptr;
}

namespace {

// Frees a form from a timer while a file dialog's loop runs: once a dialog
// window of this thread shows, it is told to cancel and the form goes.
struct TDialogTimeFreer {
  static inline TForm* Form = nullptr;
  static inline bool Freed = false;
  static BOOL CALLBACK FindDialog(HWND AWnd, LPARAM AFound) {
    wchar_t name[16] = {};
    GetClassNameW(AWnd, name, 16);
    if (!IsWindowVisible(AWnd) || std::wcscmp(name, L"#32770") != 0) return TRUE;
    *reinterpret_cast<HWND*>(AFound) = AWnd;
    return FALSE;
  }
  static void CALLBACK Tick(HWND, UINT, UINT_PTR AId, DWORD) {
    HWND dialog = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), &FindDialog, reinterpret_cast<LPARAM>(&dialog));
    if (!dialog) return;
    KillTimer(nullptr, AId);
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    Freed = true;
    TObject::Free(std::exchange(Form, nullptr));
  }
};

struct TImageCustomFreer : TObject {
  int Calls = 0;
  void Custom(TObject* Sender) {
    ++Calls;
    TObject::Free(Sender);
  }
};

}  // namespace

// The menu's commands run the application's code: the custom command's
// handler, and while a file dialog is up whatever the application does
// meanwhile (a timer that frees the form). The editor may go with it, and
// nothing of it runs on.
TEST(cxImageCommands, TheEditorMayGoWhileAMenuCommandRuns) {
  struct TCase {
    const char* Name;
    TcxPopupMenuItem Command;
    bool FormFreed;  // else the custom command's handler frees the editor
  } cases[] = {
      {"custom command", pmiCustom, false},
      {"load, the form freed while the dialog is up", pmiLoad, true},
      {"save, the form freed while the dialog is up", pmiSave, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto form = std::make_unique<TImageForm>(120, 100);
    TcxImage* image = form->Image;
    image->Picture()->SetGraphic(SolidBitmap(5, 5, clBlue).get());
    image->Properties()->PopupMenuLayout()->SetMenuItems(TcxPopupMenuItems{c.Command});
    TImageCustomFreer customFreer;
    image->Properties()->OnCustomClick = TNotifyEvent::Bind<&TImageCustomFreer::Custom>(&customFreer);
    TImageMenuDriver driver;
    driver.Keys = {VK_DOWN, VK_RETURN};
    image->PrepareEditPopupMenu();
    image->EditPopupMenu()->OnPopup = TNotifyEvent::Bind<&TImageMenuDriver::Popped>(&driver);
    TcxObjectLinkScope alive(image);
    TDialogTimeFreer::Freed = false;
    UINT_PTR timer = 0;
    if (c.FormFreed) {
      TDialogTimeFreer::Form = form->Form.release();
      timer = SetTimer(nullptr, 0, 0, &TDialogTimeFreer::Tick);
    }
    {
      TFreedMemoryKept kept;
      THangGuard guard([] { EndMenu(); });
      const TPoint click = image->ClientToScreen(TPoint(30, 40));
      SetCursorPos(click.X, click.Y);
      INPUT inputs[2]{};
      inputs[0].type = inputs[1].type = INPUT_MOUSE;
      inputs[0].mi.dwFlags = MOUSEEVENTF_RIGHTDOWN;
      inputs[1].mi.dwFlags = MOUSEEVENTF_RIGHTUP;
      ASSERT_EQ(SendInput(2, inputs, sizeof(INPUT)), 2u);
      ASSERT_TRUE(PumpUntil([&] { return !alive.Alive(); }));
      PumpQueuedMessages();
      EXPECT_FALSE(guard.Fired());
    }
    if (timer) KillTimer(nullptr, timer);
    EXPECT_EQ(TDialogTimeFreer::Freed, c.FormFreed);
    EXPECT_EQ(customFreer.Calls, c.FormFreed ? 0 : 1);
    if (!c.FormFreed) {
      EXPECT_EQ(form->Form->ControlCount(), 0) << "the form stays, without the editor";
    }
  }
}

namespace {

struct TImageHandlerFreer : cxtest::TEditFreer {
  void FreeOnGraphicClass(TObject* Sender, bool, TClass&) { Free(Sender); }
  void FreeOnAssignPicture(TObject* Sender, TPicture*) { Free(Sender); }
};

}  // namespace

// The graphic class a pasted or set picture is stored in may come from the
// application's handler, and a picture validated for posting is handed to
// the application's handler; either may free the editor: nothing of it runs on.
TEST(cxImageCommands, AHandlerMayFreeTheEditorWhileItsPictureChanges) {
  auto keys = [](WORD AModifier, WORD AKey) {
    return [AModifier, AKey](TcxImage*) {
      cxtest::SendInputs({cxtest::KeyInput(AModifier, false), cxtest::KeyInput(AKey, false),
                          cxtest::KeyInput(AKey, true), cxtest::KeyInput(AModifier, true)});
    };
  };
  auto onGraphicClass = [](TcxImage* AImage, TImageHandlerFreer& AFreer) {
    AImage->Properties()->SetGraphicClassName(String());
    AImage->OnGetGraphicClass = TcxImageEditGraphicClassEvent::Bind<&TImageHandlerFreer::FreeOnGraphicClass>(&AFreer);
  };
  const AnsiString bytes = SavedBytes(SolidBitmap(7, 7, clRed).get());
  struct TCase {
    const char* Name;
    std::function<void(TcxImage*, TImageHandlerFreer&)> Bind;
    std::function<void(TcxImage*)> Act;
  } cases[] = {
      {"Ctrl+V, graphic class asked", onGraphicClass, keys(VK_CONTROL, 'V')},
      {"value set from code, graphic class asked", onGraphicClass,
       [&bytes](TcxImage* AImage) { AImage->SetEditValue(Variant(bytes)); }},
      // Posting at once validates the new picture, which is assigned to the application.
      {"Shift+Insert posted at once, picture assigned",
       [](TcxImage* AImage, TImageHandlerFreer& AFreer) {
         AImage->Properties()->SetImmediatePost(true);
         AImage->Properties()->OnAssignPicture =
             TcxImageAssignPictureEvent::Bind<&TImageHandlerFreer::FreeOnAssignPicture>(&AFreer);
       },
       keys(VK_SHIFT, VK_INSERT)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TImageForm f(120, 100);
    f.Image->Picture()->SetGraphic(SolidBitmap(5, 5, clBlue).get());
    Clipboard()->Assign(SolidBitmap(9, 9, clRed).get());
    f.Image->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return f.Image->Focused(); }));
    TImageHandlerFreer freer;
    c.Bind(f.Image, freer);
    TcxObjectLinkScope alive(f.Image);
    c.Act(f.Image);
    ASSERT_TRUE(PumpUntil([&] { return !alive.Alive(); }));
    PumpQueuedMessages();
    EXPECT_EQ(freer.Calls, 1);
  }
  Clipboard()->Clear();
}

// A change of the settings is told to the application as a change of the
// editor, whose handler may free it, and the settings' own change notice then
// writes nothing to settings freed with their editor.
TEST(cxImageCommands, AChangeHandlerMayFreeTheEditorWhenItsSettingsChange) {
  TImageForm f(120, 100);
  f.Image->Picture()->SetGraphic(SolidBitmap(5, 5, clBlue).get());
  cxtest::TEditFreer freer;
  cxtest::BindFreeingHandler(f.Image, cxtest::TFreeingEvent::Change, freer);
  TcxObjectLinkScope alive(f.Image);
  f.Image->Properties()->SetCenter(false);
  EXPECT_FALSE(alive.Alive());
  EXPECT_EQ(freer.Calls, 1);
}

// The six command glyphs come from the program's resources; their background (the
// bottom-left pixel's colour) is transparent, the drawing itself is not.
TEST(cxImageCommands, MenuGlyphsAreLoadedWithTransparentBackgrounds) {
  TImageList* images = cxImageMenuImages();
  ASSERT_NE(images, nullptr);
  ASSERT_EQ(images->Count(), 6);
  EXPECT_EQ(images->Width(), 16);
  EXPECT_EQ(images->Height(), 16);
  for (int index = 0; index < images->Count(); ++index) {
    struct TCell : TTestDib {
      TCell() : TTestDib(16, 16) { FillRaw(0xFFFFFF); }
      using TTestDib::RawAt;
    } target;
    auto canvas = MakeOwned<TCanvas>();
    canvas->SetHandle(target.DC());
    images->Draw(canvas.get(), 0, 0, index);
    canvas->SetHandle(nullptr);
    int drawn = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) drawn += (target.RawAt(x, y) & 0xFFFFFF) != 0xFFFFFF;
    EXPECT_EQ(target.RawAt(0, 15) & 0xFFFFFF, 0xFFFFFFu) << index;
    EXPECT_GT(drawn, 20) << index;
    EXPECT_LT(drawn, 200) << index;
  }
}

// ---- clipboard and files with other pictures

TEST(cxImageCommands, ClipboardCarriesBitmapsAndMakesJpegsForAJpegEditor) {
  auto source = MakeOwned<TcxImage>(nullptr);
  auto bitmap = SolidBitmap(12, 7, clYellow);
  source->Picture()->SetGraphic(bitmap.get());
  source->CopyToClipboard();
  ASSERT_TRUE(Clipboard()->HasFormat(CF_BITMAP));

  auto asBitmap = MakeOwned<TcxImage>(nullptr);
  asBitmap->PasteFromClipboard();
  ASSERT_NE(dynamic_cast<TBitmap*>(asBitmap->Picture()->Graphic()), nullptr);
  EXPECT_EQ(asBitmap->Picture()->Width(), 12);

  auto asJpeg = MakeOwned<TcxImage>(nullptr);
  asJpeg->Properties()->SetGraphicClassName(L"TJPEGImage");
  asJpeg->PasteFromClipboard();
  ASSERT_NE(dynamic_cast<TJPEGImage*>(asJpeg->Picture()->Graphic()), nullptr);
  const AnsiString value = asJpeg->EditValue().AsAnsiString();
  ASSERT_GE(value.size(), 2u);
  EXPECT_EQ(static_cast<unsigned char>(value[0]), 0xFF);
  EXPECT_EQ(static_cast<unsigned char>(value[1]), 0xD8);

  // Cut empties the source.
  source->CutToClipboard();
  EXPECT_TRUE(VarIsNull(source->EditValue()));
}

TEST(cxImageCommands, LoadedFilesAreStoredInTheEditorsGraphicClass) {
  const TTempFile file(L"cximage_test.bmp");
  const String& bmpFile = file.Name;
  SolidBitmap(20, 10, clLime)->SaveToFile(bmpFile);

  struct TCase {
    const wchar_t* ClassName;
    TClass Expected;
  } cases[] = {{L"TBitmap", TBitmap::StaticClass()}, {L"TJPEGImage", TJPEGImage::StaticClass()}};
  for (const TCase& c : cases) {
    auto image = MakeOwned<TcxImage>(nullptr);
    image->Properties()->SetGraphicClassName(c.ClassName);
    image->LoadPictureFile(bmpFile);
    ASSERT_NE(image->Picture()->Graphic(), nullptr);
    EXPECT_EQ(image->Picture()->Graphic()->ClassType(), c.Expected);
    // Read back through the value with the editor's class: the picture stays.
    auto readBack = MakeOwned<TcxImage>(nullptr);
    readBack->Properties()->SetGraphicClassName(c.ClassName);
    readBack->SetEditValue(image->EditValue());
    EXPECT_EQ(readBack->Picture()->Width(), 20) << c.ClassName;
  }
}

TEST(cxImageCommands, PngValuesRoundTripWhenThePngClassIsListed) {
  TClass png = cxImageFindGraphicClass(L"TdxPNGImage");
  if (!png) GTEST_SKIP() << "no PNG class without GDI+";
  auto source = MakeOwned<TdxPNGImage>();
  source->SetBitmap(SolidBitmap(8, 6, clFuchsia).get());
  auto image = MakeOwned<TcxImage>(nullptr);
  image->Properties()->SetGraphicClass(png);
  image->SetEditValue(Variant(SavedBytes(source.get())));
  EXPECT_EQ(image->Picture()->Width(), 8);
  EXPECT_EQ(image->Picture()->Graphic()->ClassType(), png);
}

// A file chosen to load that holds no picture is an error, and the picture
// the user had stays: an empty file reads as an empty graphic.
TEST(cxImageCommands, AFileWithoutAPictureIsAnErrorAndThePictureStays) {
  struct TCase {
    const wchar_t* Name;
    const char* Bytes;  // null: no such file
  } cases[] = {
      {L"cximage_missing.bmp", nullptr},
      {L"cximage_empty.bmp", ""},
      {L"cximage_empty.jpg", ""},
      {L"cximage_damaged.bmp", "BM not a bitmap at all"},
      {L"cximage_damaged.jpg", "not a JPEG at all"},
  };
  for (const TCase& c : cases) {
    const TTempFile temp(c.Name);
    const String& file = temp.Name;
    if (c.Bytes) {
      auto stream = MakeOwned<TFileStream>(file, fmCreate);
      stream->WriteBuffer(c.Bytes, static_cast<int>(std::strlen(c.Bytes)));
    }
    auto image = MakeOwned<TcxImage>(nullptr);
    image->Picture()->SetGraphic(SolidBitmap(5, 3, clBlue).get());
    EXPECT_THROW(image->LoadPictureFile(file), Exception) << c.Name;
    EXPECT_EQ(image->Picture()->Width(), 5) << c.Name;
  }
}

// A handler that answers a class that is no graphic class: a file loaded is
// refused with an error and the picture stays; a cell's value drawn in place
// shows no picture. Nothing is made of the wrong class.
TEST(cxImageCommands, AGraphicClassThatIsNoGraphicIsRefused) {
  struct TWrongClass : TObject {
    void EditorClass(TObject*, bool, TClass& AClass) { AClass = TStringList::StaticClass(); }
    void CellClass(TObject*, int, bool, TClass& AClass) { AClass = TStringList::StaticClass(); }
  } wrong;
  const TTempFile temp(L"cximage_wrong_class.bmp");
  const String& file = temp.Name;
  SolidBitmap(7, 4, clRed)->SaveToFile(file);
  auto image = MakeOwned<TcxImage>(nullptr);
  image->Properties()->SetGraphicClassName(String());
  image->OnGetGraphicClass = TcxImageEditGraphicClassEvent::Bind<&TWrongClass::EditorClass>(&wrong);
  image->Picture()->SetGraphic(SolidBitmap(5, 3, clBlue).get());
  EXPECT_THROW(image->LoadPictureFile(file), EInvalidGraphic);
  EXPECT_EQ(image->Picture()->Width(), 5);

  auto properties = MakeOwned<TcxImageProperties>(nullptr);
  properties->SetGraphicClassName(String());
  properties->OnGetGraphicClass = TcxImageGraphicClassEvent::Bind<&TWrongClass::CellClass>(&wrong);
  auto style = MakeOwned<TcxEditStyle>(nullptr, csNormal, nullptr, false);
  TObjectPtr<TcxCustomEditViewData> data(properties->CreateViewData(style.get(), true));
  TObjectPtr<TcxImageViewInfo> viewInfo(Make<TcxImageViewInfo>());
  data->EditValueToDrawValue(nullptr, Variant(SavedBytes(SolidBitmap(9, 9, clBlue).get())), viewInfo.get());
  EXPECT_TRUE(!viewInfo->Picture || cxIsPictureBlank(viewInfo->Picture));
}

// Another program may put any handle on the clipboard as a bitmap: pasting
// what is no bitmap is an error and leaves the picture as it was.
TEST(cxImageCommands, AClipboardBitmapThatIsNoBitmapIsAnErrorAndThePictureStays) {
  Clipboard()->Open();
  EmptyClipboard();
  // The clipboard owns the brush from here on.
  ASSERT_NE(SetClipboardData(CF_BITMAP, CreateSolidBrush(RGB(1, 2, 3))), nullptr);
  Clipboard()->Close();
  auto image = MakeOwned<TcxImage>(nullptr);
  image->Picture()->SetGraphic(SolidBitmap(5, 3, clBlue).get());
  EXPECT_THROW(image->PasteFromClipboard(), EInvalidGraphic);
  EXPECT_EQ(image->Picture()->Width(), 5);
  EXPECT_NE(dynamic_cast<TBitmap*>(image->Picture()->Graphic()), nullptr);
  Clipboard()->Clear();
}

// A document copies a metafile and a bitmap of it. What an editor pastes
// is stored in its graphic class, named by its properties or answered by
// its handler, so its value reads back as the picture shown; a picture that
// cannot be made into that class is an error instead.
TEST(cxImageCommands, APastedPictureReadsBackInTheEditorsGraphicClass) {
  struct THandler : TObject {
    TClass Class = nullptr;
    void EditorClass(TObject*, bool, TClass& AClass) { AClass = Class; }
  };
  auto metafile = RedMetafile(20, 10);
  struct TCase {
    const wchar_t* ClassName;
    bool BitmapBeside;
    bool Pasted;  // else the paste may fail, keeping no picture
    bool ByHandler = false;
  } cases[] = {
      {L"TMetafile", false, true},
      {L"TMetafile", true, true},
      {L"TdxPNGImage", true, true},
      {L"TdxPNGImage", false, false},
      {L"TMetafile", true, true, true},
      {L"TJPEGImage", false, false, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << Utf8(c.ClassName) << (c.BitmapBeside ? " with a bitmap" : "")
                                    << (c.ByHandler ? " by the handler" : ""));
    if (!cxImageFindGraphicClass(c.ClassName)) continue;  // no PNG class without GDI+
    Clipboard()->Open();
    Clipboard()->Assign(metafile.get());
    if (c.BitmapBeside) {
      Word format = 0;
      HANDLE data = nullptr;
      HPALETTE palette = nullptr;
      SolidBitmap(20, 10, clRed)->SaveToClipboardFormat(format, data, palette);
      SetClipboardData(format, data);
    }
    Clipboard()->Close();
    THandler handler;
    handler.Class = cxImageFindGraphicClass(c.ClassName);
    auto withClass = [&](TcxImage* AImage) {
      AImage->Properties()->SetGraphicClassName(c.ByHandler ? String() : String(c.ClassName));
      if (c.ByHandler) AImage->OnGetGraphicClass = TcxImageEditGraphicClassEvent::Bind<&THandler::EditorClass>(&handler);
    };
    auto image = MakeOwned<TcxImage>(nullptr);
    withClass(image.get());
    try {
      image->PasteFromClipboard();
    } catch (const Exception&) {
      EXPECT_FALSE(c.Pasted);
    }
    if (c.Pasted) {
      EXPECT_EQ(image->Picture()->Width(), 20);
    }
    auto readBack = MakeOwned<TcxImage>(nullptr);
    withClass(readBack.get());
    readBack->SetEditValue(image->EditValue());
    EXPECT_EQ(readBack->Picture()->Width(), image->Picture()->Width());
  }
  Clipboard()->Clear();
}

TEST(cxImageRegistry, TheEditorKindIsRegisteredWithItsDescription) {
  TcxRegisteredClasses* registry = cxEditPropertiesRegistry();
  EXPECT_EQ(registry->FindByClassName(L"TcxImageProperties"), TcxImageProperties::StaticClass());
  EXPECT_EQ(registry->FindByDescription(L"Image"), TcxImageProperties::StaticClass());
  EXPECT_EQ(registry->GetHintByClass(TcxImageProperties::StaticClass()), L"Represents an image editor");
}

// ---- in place and automatic size

namespace {
struct TImageClassRequests : TObject {
  std::vector<std::pair<TObject*, int>> Asked;
  void GraphicClass(TObject* AItem, int ARecordIndex, bool, TClass&) { Asked.push_back({AItem, ARecordIndex}); }
};
}  // namespace

TEST(cxImageInplace, DrawValueAndSizeAskForTheGraphicClassOfTheirCell) {
  auto properties = MakeOwned<TcxImageProperties>(nullptr);
  // Without a class of its own the editor asks for the class of each cell.
  properties->SetGraphicClassName(String());
  TImageClassRequests requests;
  properties->OnGetGraphicClass = TcxImageGraphicClassEvent::Bind<&TImageClassRequests::GraphicClass>(&requests);
  auto style = MakeOwned<TcxEditStyle>(nullptr, csNormal, nullptr, false);
  TObjectPtr<TcxCustomEditViewData> data(properties->CreateViewData(style.get(), true));
  TObject cell;
  data->InplaceEditParams.Position.Item = &cell;
  data->InplaceEditParams.Position.RecordIndex = 7;
  const Variant value(SavedBytes(SolidBitmap(100, 40, clBlue).get()));
  // The framework's own entry: what the cell shows goes into the view info's picture.
  TObjectPtr<TcxImageViewInfo> viewInfo(Make<TcxImageViewInfo>());
  data->EditValueToDrawValue(nullptr, value, viewInfo.get());
  ASSERT_NE(viewInfo->Picture, nullptr);
  EXPECT_TRUE(viewInfo->FFreePicture);
  EXPECT_EQ(viewInfo->Picture->Width(), 100);
  // Measured against a width of 50, a proportional picture keeps its shape.
  TcxEditSizeProperties size;
  size.Width = 50;
  size.Height = 0;
  EXPECT_EQ(data->GetEditContentSize(nullptr, value, size), TSize(50, 20));
  EXPECT_EQ(requests.Asked, (std::vector<std::pair<TObject*, int>>{{&cell, 7}, {&cell, 7}}));
  // An empty value clears the cell's picture.
  data->EditValueToDrawValue(nullptr, Variant(AnsiString()), viewInfo.get());
  EXPECT_TRUE(cxIsPictureBlank(viewInfo->Picture));
}

TEST(cxImageAutoSize, SizeFollowsThePictureAndABlankEditorKeepsItsSize) {
  TImageForm f(200, 150);
  f.Image->SetAutoSize(true);
  PumpQueuedMessages();
  EXPECT_EQ(f.Image->Width(), 200) << "no picture: the size stays";
  EXPECT_EQ(f.Image->Height(), 150);
  f.Image->Picture()->SetGraphic(SolidBitmap(120, 40, clRed).get());
  PumpQueuedMessages();
  // The picture's size and the editor's constant part (its frame).
  const int frameX = f.Image->Width() - 120, frameY = f.Image->Height() - 40;
  EXPECT_GE(frameX, 0);
  EXPECT_LE(frameX, 4);
  EXPECT_EQ(frameY, frameX) << "the frame is the same on every side";
  f.Image->Picture()->SetGraphic(SolidBitmap(64, 30, clRed).get());
  PumpQueuedMessages();
  EXPECT_EQ(f.Image->Width(), 64 + frameX);
  EXPECT_EQ(f.Image->Height(), 30 + frameY);
  f.Image->SetAutoSize(false);
  f.Image->Picture()->SetGraphic(SolidBitmap(90, 50, clRed).get());
  EXPECT_EQ(f.Image->Width(), 64 + frameX);
  EXPECT_EQ(f.Image->Height(), 30 + frameY);
}

TEST(cxImageProperties, AutoSizeTransparentAndStylesAreStored) {
  auto source = MakeOwned<TcxImage>(nullptr);
  source->SetName(L"Image1");
  source->SetAutoSize(true);
  source->SetTransparent(true);
  source->StyleHot()->SetColor(clYellow);
  TMemoryStream out;
  {
    TWriter writer(&out);
    writer.WriteRootComponent(source.get());
  }
  out.SetPosition(0);
  auto target = MakeOwned<TcxImage>(nullptr);
  {
    TReader reader(&out);
    reader.ReadRootComponent(target.get());
  }
  EXPECT_TRUE(target->AutoSize());
  EXPECT_TRUE(target->Transparent());
  EXPECT_EQ(target->StyleHot()->Color(), clYellow);
}

// ---- scroll bars

namespace {

// Clicks a point of a window (a scroll bar's arrow or track) with the left
// button, from the mouse. The bar's repeat timer gets no tick between the
// press and the release, however long the input takes.
void ClickWindowAt(HWND AWnd, TPoint P) {
  TTimerStandIn timers;
  POINT at{P.X, P.Y};
  ClientToScreen(AWnd, &at);
  ASSERT_TRUE(SendMouseClick(at));
  PumpQueuedMessages();
}

TPoint CentreOf(const TRect& R) { return TPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2); }

// 600 x 400: a red band of 8 columns at the left, green elsewhere.
Owned<TBitmap> BandedBitmap() {
  auto bitmap = SolidBitmap(600, 400, clLime);
  bitmap->Canvas()->Brush()->SetColor(clRed);
  bitmap->Canvas()->FillRect(TRect(0, 0, 8, 400));
  return bitmap;
}

}  // namespace

// Neither centred nor stretched, a picture larger than the client area gets
// bars over its natural size, also when Proportional shrinks what is painted;
// an arrow moves it by 8 pixels and the picture moves with the bar.
TEST(cxImageScrolling, BarsSpanTheNaturalSizeAndMoveThePictureByEightPixels) {
  TImageForm f(200, 150);
  f.Image->Properties()->SetCenter(false);
  f.Image->Picture()->SetGraphic(BandedBitmap().get());
  PumpQueuedMessages();
  TcxControlScrollBar* h = f.Image->HScrollBar();
  TcxControlScrollBar* v = f.Image->VScrollBar();
  ASSERT_TRUE(h->Visible());
  ASSERT_TRUE(v->Visible());
  EXPECT_EQ(h->Min(), 0);
  EXPECT_EQ(h->Max(), 599);
  EXPECT_EQ(v->Max(), 399);
  EXPECT_EQ(h->SmallChange(), 8);
  EXPECT_EQ(h->PageSize(), f.Image->ClientBounds().Width());
  EXPECT_EQ(v->PageSize(), f.Image->ClientBounds().Height());

  f.Image->Properties()->SetProportional(false);
  PumpQueuedMessages();
  const TPoint probe(f.Image->ImageViewInfo()->ClientRect.Left + 2, 20);
  EXPECT_EQ(TWindowPixels(f.Image->Handle()).At(probe.X, probe.Y), RGB(255, 0, 0)) << "natural size from the left edge";
  // An arrow steps by the bar's 8 and the editor's own 8 of a line.
  ClickWindowAt(h->Handle(), CentreOf(h->ViewInfo()->BottomRightArrowRect()));
  EXPECT_EQ(h->Position(), 16);
  EXPECT_EQ(f.Image->ImageViewInfo()->TopLeft, TPoint(16, 0));
  EXPECT_EQ(TWindowPixels(f.Image->Handle()).At(probe.X, probe.Y), RGB(0, 255, 0)) << "the band went out on the left";
  ClickWindowAt(h->Handle(), CentreOf(h->ViewInfo()->TopLeftArrowRect()));
  EXPECT_EQ(h->Position(), 0);

  // Paging right stops where the picture's right edge meets the client's.
  for (int i = 0; i < 6 && !h->ViewInfo()->PageDownRect().IsEmpty(); ++i)
    ClickWindowAt(h->Handle(), CentreOf(h->ViewInfo()->PageDownRect()));
  EXPECT_EQ(h->Position(), 600 - h->PageSize());
  EXPECT_EQ(f.Image->ImageViewInfo()->TopLeft.X, 600 - h->PageSize());
  ClickWindowAt(v->Handle(), CentreOf(v->ViewInfo()->BottomRightArrowRect()));
  EXPECT_EQ(f.Image->ImageViewInfo()->TopLeft.Y, 16);

  // Centred or stretched pictures never scroll.
  f.Image->Properties()->SetCenter(true);
  PumpQueuedMessages();
  EXPECT_FALSE(h->Visible());
  EXPECT_FALSE(v->Visible());
  EXPECT_EQ(f.Image->ImageViewInfo()->TopLeft, TPoint(0, 0));
}

// ---- keyboard commands

TEST(cxImageCommands, ClipboardKeysRunTheirCommandsAndOnlyPlainKeysReachAfterKeyDown) {
  TEditorKeyForm keys(TRect(60, 60, 360, 300));
  auto* image = Make<TcxImage>(keys.Form());
  image->SetParent(keys.Form());
  image->SetBounds(10, 10, 120, 100);
  cxtest::TEditAfterKeys after;
  image->OnAfterKeyDown = TKeyEvent::Bind<&cxtest::TEditAfterKeys::AfterKeyDown>(&after);
  image->SetFocus();
  ASSERT_TRUE(PumpUntil([&] { return GetFocus() == image->Handle(); }));
  auto clipboardWidth = [] {
    auto probe = MakeOwned<TcxImage>(nullptr);
    probe->PasteFromClipboard();
    return probe->Picture()->Width();
  };
  const WORD ctrl = VK_CONTROL, shift = VK_SHIFT;
  struct TCase {
    const char* Name;
    std::vector<std::pair<WORD, bool>> Keys;
    int Picture;    // width after the keys: 5 kept, 9 pasted, 0 cleared
    int Clipboard;  // 9 untouched, 5 copied
    bool After;     // the key reached OnAfterKeyDown
  } cases[] = {
      {"Ctrl+Insert copies", {{ctrl, false}, {VK_INSERT, false}, {VK_INSERT, true}, {ctrl, true}}, 5, 5, false},
      {"Shift+Insert pastes", {{shift, false}, {VK_INSERT, false}, {VK_INSERT, true}, {shift, true}}, 9, 9, false},
      {"Ctrl+Shift+Insert pastes",
       {{ctrl, false}, {shift, false}, {VK_INSERT, false}, {VK_INSERT, true}, {shift, true}, {ctrl, true}}, 9, 9,
       false},
      {"Shift+Delete cuts", {{shift, false}, {VK_DELETE, false}, {VK_DELETE, true}, {shift, true}}, 0, 5, false},
      {"Insert alone", {{VK_INSERT, false}, {VK_INSERT, true}}, 5, 9, true},
      {"Ctrl+C copies", {{ctrl, false}, {'C', false}, {'C', true}, {ctrl, true}}, 5, 5, false},
      {"Ctrl+V pastes", {{ctrl, false}, {'V', false}, {'V', true}, {ctrl, true}}, 9, 9, false},
      {"Ctrl+X cuts", {{ctrl, false}, {'X', false}, {'X', true}, {ctrl, true}}, 0, 5, false},
  };
  for (const TCase& c : cases) {
    image->Picture()->SetGraphic(SolidBitmap(5, 5, clBlue).get());
    Clipboard()->Assign(SolidBitmap(9, 9, clRed).get());
    image->SetModifiedAfterEnter(false);
    after.Keys.clear();
    keys.Send(c.Keys);
    EXPECT_EQ(image->Picture()->Width(), c.Picture) << c.Name;
    EXPECT_EQ(clipboardWidth(), c.Clipboard) << c.Name;
    EXPECT_EQ(after.Saw(VK_INSERT) || after.Saw(VK_DELETE), c.After) << c.Name;
    // A command that changed the picture counts as the user's change.
    EXPECT_EQ(image->ModifiedAfterEnter(), c.Picture != 5) << c.Name;
  }
}

namespace {
// Puts a packed bitmap on the clipboard as another program would, alone.
void PutClipboardDib(UINT AFormat, const std::vector<unsigned char>& ABytes) {
  Clipboard()->Open();
  EmptyClipboard();
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, ABytes.size());
  std::memcpy(GlobalLock(block), ABytes.data(), ABytes.size());
  GlobalUnlock(block);
  SetClipboardData(AFormat, block);
  Clipboard()->Close();
}

std::vector<unsigned char> PackedDib(LONG AWidth, LONG AHeight, WORD ABits, DWORD ACompression,
                                     DWORD AColorsUsed, size_t ABytes) {
  std::vector<unsigned char> bytes(std::max(ABytes, sizeof(BITMAPINFOHEADER)));
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = AWidth;
  header.biHeight = AHeight;
  header.biPlanes = 1;
  header.biBitCount = ABits;
  header.biCompression = ACompression;
  header.biClrUsed = AColorsUsed;
  std::memcpy(bytes.data(), &header, sizeof header);
  bytes.resize(ABytes);
  return bytes;
}
}  // namespace

// Another program may put a damaged packed bitmap on the clipboard. The
// bitmap the system makes of it on request is made unchecked, reading past
// its end, and the second paste crashed; pasting it is an error, and the
// picture stays, however often it is tried and whatever the editor's class.
TEST(cxImageCommands, ADamagedPackedBitmapOnTheClipboardIsAnErrorEachTimeItIsPasted) {
  const struct {
    const char* Name;
    std::vector<unsigned char> Bytes;
  } cases[] = {
      {"pixels past the end", PackedDib(30000, 30000, 32, BI_RGB, 0, 56)},
      {"colour table past the end", PackedDib(4, 4, 8, BI_RGB, 0x7FFFFFFF, 56)},
      {"no colour masks", PackedDib(4, 4, 32, BI_BITFIELDS, 0, 40)},
      {"no size", PackedDib(0, 0, 32, BI_RGB, 0, 40)},
      {"header cut short", PackedDib(4, 4, 32, BI_RGB, 0, 8)},
  };
  for (const auto& c : cases) {
    for (const wchar_t* graphicClass : {L"TBitmap", L"", L"TJPEGImage"}) {
      SCOPED_TRACE(testing::Message() << c.Name << " / " << Utf8(graphicClass));
      PutClipboardDib(CF_DIB, c.Bytes);
      auto image = MakeOwned<TcxImage>(nullptr);
      image->Properties()->SetGraphicClassName(graphicClass);
      image->Picture()->SetGraphic(SolidBitmap(5, 3, clBlue).get());
      for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_THROW(image->PasteFromClipboard(), EInvalidGraphic);
        EXPECT_EQ(image->Picture()->Width(), 5);
      }
    }
  }
  Clipboard()->Clear();
}

// A sound packed bitmap of another program pastes with its pixels.
TEST(cxImageCommands, APackedBitmapOfAnotherProgramPastes) {
  for (UINT format : {UINT(CF_DIB), UINT(CF_DIBV5)}) {
    std::vector<unsigned char> bytes = PackedDib(2, 1, 32, BI_RGB, 0, sizeof(BITMAPINFOHEADER) + 8);
    if (format == CF_DIBV5) {
      BITMAPV5HEADER v5{};
      std::memcpy(&v5, bytes.data(), sizeof(BITMAPINFOHEADER));
      v5.bV5Size = sizeof v5;
      bytes.assign(reinterpret_cast<unsigned char*>(&v5), reinterpret_cast<unsigned char*>(&v5) + sizeof v5);
      bytes.resize(sizeof v5 + 8);
    }
    const DWORD pixels[2] = {0x00FF0000, 0x0000FF00};   // blue-red order: red, then green
    std::memcpy(bytes.data() + bytes.size() - 8, pixels, 8);
    PutClipboardDib(format, bytes);
    auto image = MakeOwned<TcxImage>(nullptr);
    image->PasteFromClipboard();
    auto* bitmap = dynamic_cast<TBitmap*>(image->Picture()->Graphic());
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->Width(), 2);
    EXPECT_EQ(bitmap->Canvas()->GetPixel(0, 0), clRed);
    EXPECT_EQ(bitmap->Canvas()->GetPixel(1, 0), clLime);
  }
  Clipboard()->Clear();
}

namespace {
// A packed bitmap of 2x2 pixels: `AHeader` (its size first), then `ATable`, then
// the rows in the order stored.
std::vector<unsigned char> PackedDibOf(std::vector<unsigned char> AHeader,
                                       const std::vector<unsigned char>& ATable,
                                       const std::vector<std::vector<unsigned char>>& ARows) {
  std::vector<unsigned char> bytes = std::move(AHeader);
  bytes.insert(bytes.end(), ATable.begin(), ATable.end());
  for (auto row : ARows) {
    row.resize((row.size() + 3) / 4 * 4);
    bytes.insert(bytes.end(), row.begin(), row.end());
  }
  return bytes;
}

std::vector<unsigned char> InfoHeaderBytes(DWORD ASize, LONG AHeight, WORD ABits, DWORD ACompression,
                                           DWORD AColorsUsed, const DWORD* AMasks = nullptr) {
  std::vector<unsigned char> bytes(ASize);
  BITMAPV5HEADER h{};
  h.bV5Size = ASize;
  h.bV5Width = 2;
  h.bV5Height = AHeight;
  h.bV5Planes = 1;
  h.bV5BitCount = ABits;
  h.bV5Compression = ACompression;
  h.bV5ClrUsed = AColorsUsed;
  if (AMasks) {
    h.bV5RedMask = AMasks[0];
    h.bV5GreenMask = AMasks[1];
    h.bV5BlueMask = AMasks[2];
  }
  std::memcpy(bytes.data(), &h, ASize);
  return bytes;
}

std::vector<unsigned char> CoreHeaderBytes(WORD ABits) {
  BITMAPCOREHEADER h{};
  h.bcSize = sizeof h;
  h.bcWidth = 2;
  h.bcHeight = 2;
  h.bcPlanes = 1;
  h.bcBitCount = ABits;
  const auto* p = reinterpret_cast<const unsigned char*>(&h);
  return {p, p + sizeof h};
}

template <typename T>
std::vector<unsigned char> BytesOf(std::initializer_list<T> AValues) {
  std::vector<unsigned char> bytes(AValues.size() * sizeof(T));
  std::memcpy(bytes.data(), std::data(AValues), bytes.size());
  return bytes;
}
}  // namespace

// Every sound form another program may put on the clipboard pastes with its
// pixels: the old short header, each depth, colour tables, colour masks and
// rows stored top-down. The top row is red, lime; the bottom row blue, white.
TEST(cxImageCommands, EverySoundPackedBitmapFormPastesWithItsPixels) {
  const DWORD k565[3] = {0xF800, 0x07E0, 0x001F};
  const DWORD k888[3] = {0xFF0000, 0x00FF00, 0x0000FF};
  // Colour tables in blue-green-red order: red, lime, blue, white.
  const std::vector<unsigned char> quads = {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0};
  const std::vector<unsigned char> triples = {0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255};
  std::vector<unsigned char> quads256 = quads;
  quads256.resize(256 * 4);
  std::vector<unsigned char> triples256 = triples;
  triples256.resize(256 * 3);
  const std::vector<unsigned char> bgr24Top = {0, 0, 255, 0, 255, 0}, bgr24Bottom = {255, 0, 0, 255, 255, 255};
  const auto rgb32Top = BytesOf<DWORD>({0xFF0000, 0x00FF00}), rgb32Bottom = BytesOf<DWORD>({0x0000FF, 0xFFFFFF});
  const struct {
    const char* Name;
    UINT Format;
    std::vector<unsigned char> Bytes;
  } cases[] = {
      {"short header, 1 bit", CF_DIB,
       // 1 bit holds two colours: red and lime on top, lime and red below.
       PackedDibOf(CoreHeaderBytes(1), {0, 0, 255, 0, 255, 0}, {{0x80}, {0x40}})},
      {"short header, 8 bits", CF_DIB, PackedDibOf(CoreHeaderBytes(8), triples256, {{2, 3}, {0, 1}})},
      {"short header, 24 bits", CF_DIB, PackedDibOf(CoreHeaderBytes(24), {}, {bgr24Bottom, bgr24Top})},
      {"1 bit", CF_DIB, PackedDibOf(InfoHeaderBytes(40, 2, 1, BI_RGB, 2), {0, 0, 255, 0, 0, 255, 0, 0},
                                    {{0x80}, {0x40}})},
      {"4 bits", CF_DIB, PackedDibOf(InfoHeaderBytes(40, 2, 4, BI_RGB, 4), quads, {{0x23}, {0x01}})},
      {"8 bits, full table", CF_DIB, PackedDibOf(InfoHeaderBytes(40, 2, 8, BI_RGB, 0), quads256, {{2, 3}, {0, 1}})},
      {"8 bits, top-down", CF_DIB, PackedDibOf(InfoHeaderBytes(40, -2, 8, BI_RGB, 4), quads, {{0, 1}, {2, 3}})},
      {"16 bits", CF_DIB,
       PackedDibOf(InfoHeaderBytes(40, 2, 16, BI_RGB, 0), {},
                   {BytesOf<WORD>({0x001F, 0x7FFF}), BytesOf<WORD>({0x7C00, 0x03E0})})},
      {"16 bits, masks", CF_DIB,
       PackedDibOf(InfoHeaderBytes(40, 2, 16, BI_BITFIELDS, 0), BytesOf<DWORD>({k565[0], k565[1], k565[2]}),
                   {BytesOf<WORD>({0x001F, 0xFFFF}), BytesOf<WORD>({0xF800, 0x07E0})})},
      {"24 bits", CF_DIB, PackedDibOf(InfoHeaderBytes(40, 2, 24, BI_RGB, 0), {}, {bgr24Bottom, bgr24Top})},
      {"24 bits, top-down", CF_DIB, PackedDibOf(InfoHeaderBytes(40, -2, 24, BI_RGB, 0), {}, {bgr24Top, bgr24Bottom})},
      {"32 bits", CF_DIB, PackedDibOf(InfoHeaderBytes(40, 2, 32, BI_RGB, 0), {}, {rgb32Bottom, rgb32Top})},
      {"32 bits, top-down", CF_DIB, PackedDibOf(InfoHeaderBytes(40, -2, 32, BI_RGB, 0), {}, {rgb32Top, rgb32Bottom})},
      {"32 bits, masks", CF_DIB,
       PackedDibOf(InfoHeaderBytes(40, 2, 32, BI_BITFIELDS, 0), BytesOf<DWORD>({k888[0], k888[1], k888[2]}),
                   {rgb32Bottom, rgb32Top})},
      {"32 bits, masks in the long header", CF_DIBV5,
       PackedDibOf(InfoHeaderBytes(sizeof(BITMAPV5HEADER), -2, 32, BI_BITFIELDS, 0, k888), {},
                   {rgb32Top, rgb32Bottom})},
      {"8 bits, long header", CF_DIBV5,
       PackedDibOf(InfoHeaderBytes(sizeof(BITMAPV5HEADER), 2, 8, BI_RGB, 4), quads, {{2, 3}, {0, 1}})},
  };
  for (const auto& c : cases) {
    for (const wchar_t* graphicClass : {L"", L"TdxPNGImage"}) {
      SCOPED_TRACE(testing::Message() << c.Name << " / " << Utf8(graphicClass));
      PutClipboardDib(c.Format, c.Bytes);
      auto image = MakeOwned<TcxImage>(nullptr);
      image->Properties()->SetGraphicClassName(graphicClass);
      ASSERT_NO_THROW(image->PasteFromClipboard());
      TGraphic* graphic = image->Picture()->Graphic();
      ASSERT_NE(graphic, nullptr);
      EXPECT_EQ(dynamic_cast<TdxPNGImage*>(graphic) != nullptr, *graphicClass != 0);
      ASSERT_EQ(graphic->Width(), 2);
      ASSERT_EQ(graphic->Height(), 2);
      // What the picture shows, drawn over black.
      TObjectPtr<TBitmap> shown(Make<TBitmap>());
      shown->SetPixelFormat(pf24bit);
      shown->SetSize(2, 2);
      shown->Canvas()->Brush()->SetColor(clBlack);
      shown->Canvas()->FillRect(TRect(0, 0, 2, 2));
      shown->Canvas()->Draw(0, 0, graphic);
      const bool oneBit = std::string(c.Name).find("1 bit") != std::string::npos;
      const TColor expected[4] = {clRed, clLime, oneBit ? clLime : clBlue, oneBit ? clRed : clWhite};
      for (int i = 0; i < 4; ++i)
        EXPECT_EQ(shown->Canvas()->GetPixel(i % 2, i / 2), expected[i]) << "pixel " << i;
    }
  }
  Clipboard()->Clear();
}
