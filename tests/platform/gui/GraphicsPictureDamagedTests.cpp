// A picture's stored form (a class name, then that graphic's own data) read
// from damaged copies: each one gives a picture that can be drawn and stored
// again, or an error of the library's own, and a failed read keeps the
// picture's graphic.
#include "GraphicsTestSupport.h"

#include "platform/gui/Jpeg.h"

#include "tests/support/Mutations.h"
#include "tests/support/PictureSamples.h"
#include "tests/support/TestDib.h"

#include <cstdio>

namespace {

// Damages copies of stored pictures and reads them back, through a subclass that opens the reader
// and writer of the stored form to the tests. The samples are real graphics written with
// WriteData, so the damage starts from data the library made itself. A refused copy must leave the
// picture's earlier bitmap in place; an accepted one is drawn and written again if it holds a
// graphic. A second test reads a kept set of inputs that must be refused, with the same check on
// the old graphic.
struct TStoredPicture : TPicture {
  using TPicture::ReadData;
  using TPicture::WriteData;
};

mutation::Bytes StoredPicture(TGraphic* graphic) {
  auto picture = MakeOwned<TStoredPicture>();
  picture->SetGraphic(graphic);
  auto stream = MakeOwned<TMemoryStream>();
  picture->WriteData(stream.get());
  const TBytes bytes = BytesOf(stream.get());
  return mutation::Bytes(bytes.begin(), bytes.end());
}

// Lets ReadData's exceptions through and does not ask that the stream be read to its end, since
// damaged data may leave a tail.
void ReadPicture(TStoredPicture* picture, const mutation::Bytes& bytes) {
  auto stream = MakeOwned<TBytesStream>(TBytes(bytes.begin(), bytes.end()));
  picture->ReadData(stream.get());
}

// A picture of every kind the platform stores: bitmaps of every depth, a
// JPEG, an icon, and metafiles in both formats.
const std::vector<mutation::Bytes>& StoredPictures() {
  // Built on first use, when the fixture has already run GraphicsInitialize; a namespace-scope
  // object would be built before main, without it.
  static const std::vector<mutation::Bytes> samples = [] {
    std::vector<mutation::Bytes> out;
    for (TPixelFormat format : {pf1bit, pf4bit, pf8bit, pf24bit, pf32bit}) {
      auto bitmap = MakeBitmap(13, 7, clOlive, format);
      bitmap->Canvas()->Pen()->SetColor(clRed);
      bitmap->Canvas()->MoveTo(0, 0);
      bitmap->Canvas()->LineTo(12, 6);
      out.push_back(StoredPicture(bitmap.get()));
    }
    auto jpeg = MakeOwned<TJPEGImage>();
    jpeg->Assign(MakeBitmap(16, 12, clTeal, pf24bit).get());
    out.push_back(StoredPicture(jpeg.get()));
    auto icon = MakeOwned<TIcon>();
    // LoadIconW returns a shared system icon that must not be destroyed, and TIcon owns the handle
    // it is given, so it gets a copy.
    icon->SetHandle(CopyIcon(LoadIconW(nullptr, IDI_APPLICATION)));
    out.push_back(StoredPicture(icon.get()));
    for (const mutation::Bytes& bytes : {picturesamples::RichEnhancedMetafile(), picturesamples::RichWinMetafile()}) {
      auto metafile = MakeOwned<TMetafile>();
      auto stream = MakeOwned<TBytesStream>(TBytes(bytes.begin(), bytes.end()));
      metafile->LoadFromStream(stream.get());
      out.push_back(StoredPicture(metafile.get()));
    }
    return out;
  }();
  return samples;
}

constexpr unsigned kDamageSeed = 20261214;
constexpr int kDamagedCopies = 2000;

class GraphicsPictureDamaged : public GraphicsTest {};

}  // namespace

TEST_F(GraphicsPictureDamaged, DamagedCopiesAreReadOrRefusedAndWhatIsReadIsDrawn) {
  const std::vector<mutation::Bytes>& samples = StoredPictures();
  int read = 0, refused = 0;
  const unsigned seed = mutation::Seed(kDamageSeed);
  const int count = mutation::Count(kDamagedCopies);
  for (int i = 0; i < count; ++i) {
    // A fresh generator per copy: copy 137 depends on seed + 137 and not on the copies before it,
    // so it can be repeated alone.
    std::mt19937 rng(seed + static_cast<unsigned>(i));
    mutation::Bytes data = samples[rng() % samples.size()];
    mutation::Mutate(data, rng, &samples);
    mutation::TCaseGuard guard("picture", seed, i);
    auto picture = MakeOwned<TStoredPicture>();
    // Asking for Bitmap makes the picture hold one, so a failed read has a graphic to lose.
    TBitmap* before = picture->Bitmap();
    try {
      ReadPicture(picture.get(), data);
    } catch (Exception&) {
      ++refused;
      EXPECT_EQ(picture->Graphic(), before) << "copy " << i;
      continue;
    }
    ++read;
    TGraphic* graphic = picture->Graphic();
    // A name length damaged to zero reads as no graphic; that counts as read, with nothing to
    // draw.
    if (!graphic) continue;
    TTestDib target(40, 30);
    auto canvas = MakeOwned<TCanvas>();
    canvas->SetHandle(target.DC());
    try {
      canvas->StretchDraw(Rect(0, 0, 40, 30), graphic);
      auto stream = MakeOwned<TMemoryStream>();
      picture->WriteData(stream.get());
    } catch (EInvalidGraphic&) {
      // A JPEG is decoded when it is first drawn, not when it is read.
      EXPECT_TRUE(graphic->InheritsFrom(TJPEGImage::StaticClass())) << "copy " << i;
    } catch (Exception& e) {
      ADD_FAILURE() << "copy " << i << " was read but raised " << e.ClassName() << " when used";
    }
    // Both handlers above fall through to here, so the canvas lets go of the DC before target is
    // destroyed.
    canvas->SetHandle(nullptr);
  }
  // Both outcomes must occur, or one half of the loop has tested nothing.
  EXPECT_GT(read, 0);
  EXPECT_GT(refused, 0);
  std::printf("%d damaged pictures: %d read, %d refused\n", count, read, refused);
}

TEST_F(GraphicsPictureDamaged, InputsThatOnceBrokeTheReaderAreRefused) {
  const auto inputs = mutation::RegressionInputs(L"picture");
  ASSERT_GE(inputs.size(), 3u) << "the folder of inputs is read from the source tree";
  for (const auto& [name, bytes] : inputs) {
    SCOPED_TRACE(std::string(name.begin(), name.end()));
    auto picture = MakeOwned<TStoredPicture>();
    TBitmap* before = picture->Bitmap();
    EXPECT_THROW(ReadPicture(picture.get(), bytes), EInvalidGraphic);
    EXPECT_EQ(picture->Graphic(), before);
  }
}
