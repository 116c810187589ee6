// Damaged picture values in a shown image editor: copies of the stored bytes
// of every kind of picture, damaged, given as the editor's value and painted.
// Each one is shown or refused; none crashes, hangs or takes the process's
// memory, whether the editor draws it at its size or stretched.
#include "platform/WinApi.h"
#include "editors/family/cxImage.h"

#include "editors/core/cxEditStyles.h"
#include "foundation/dxGDIPlusClasses.h"
#include "platform/core/Streams.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Jpeg.h"
#include "tests/support/MessagePump.h"
#include "tests/support/Mutations.h"
#include "tests/support/PictureSamples.h"
#include "tests/support/TestObjects.h"
#include "tests/support/TestText.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace {

struct TDamagedValueSample {
  TClass GraphicClass;
  mutation::Bytes Bytes;
};

mutation::Bytes StoredBytes(TGraphic* graphic) {
  auto stream = MakeOwned<TMemoryStream>();
  graphic->SaveToStream(stream.get());
  const auto* p = static_cast<const Byte*>(stream->Memory());
  return mutation::Bytes(p, p + stream->Size());
}

Owned<TBitmap> DamagedValueBitmap(TPixelFormat format) {
  auto bitmap = MakeOwned<TBitmap>();
  bitmap->SetPixelFormat(format);
  bitmap->SetSize(21, 13);
  bitmap->Canvas()->Brush()->SetColor(clTeal);
  bitmap->Canvas()->FillRect(TRect(0, 0, 21, 13));
  bitmap->Canvas()->Pen()->SetColor(clYellow);
  bitmap->Canvas()->MoveTo(0, 0);
  bitmap->Canvas()->LineTo(20, 12);
  return bitmap;
}

// The stored bytes of a picture of every kind the platform reads, with the
// class that reads them.
const std::vector<TDamagedValueSample>& DamagedValueSamples() {
  static const std::vector<TDamagedValueSample> samples = [] {
    std::vector<TDamagedValueSample> out;
    for (TPixelFormat format : {pf8bit, pf24bit, pf32bit})
      out.push_back({TBitmap::StaticClass(), StoredBytes(DamagedValueBitmap(format).get())});
    auto jpeg = MakeOwned<TJPEGImage>();
    jpeg->Assign(DamagedValueBitmap(pf24bit).get());
    out.push_back({TJPEGImage::StaticClass(), StoredBytes(jpeg.get())});
    auto icon = MakeOwned<TIcon>();
    icon->SetHandle(CopyIcon(LoadIconW(nullptr, IDI_APPLICATION)));
    out.push_back({TIcon::StaticClass(), StoredBytes(icon.get())});
    out.push_back({TMetafile::StaticClass(), picturesamples::RichEnhancedMetafile()});
    out.push_back({TMetafile::StaticClass(), picturesamples::RichWinMetafile()});
    if (TClass png = cxImageFindGraphicClass(L"TdxPNGImage")) {
      auto image = MakeOwned<TdxPNGImage>();
      image->SetBitmap(DamagedValueBitmap(pf24bit).get());
      out.push_back({png, StoredBytes(image.get())});
    }
    return out;
  }();
  return samples;
}

// The value as a record would hold it, now and then behind the 8-byte header
// the editor skips when it describes the rest.
AnsiString DamagedValue(const mutation::Bytes& bytes, bool header) {
  AnsiString value;
  if (header) {
    const auto size = static_cast<std::uint32_t>(bytes.size());
    value.assign("\x01\x00\x00\x01", 4);
    for (int i = 0; i < 4; ++i) value += static_cast<char>((size >> (8 * i)) & 0xFF);
  }
  value.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return value;
}

// The errors painting raises, as the application is told of them (instead of
// a message box).
struct TPaintErrors : TObject {
  int Count = 0;
  String Last;
  void Raised(TObject*, Exception& e) {
    ++Count;
    Last = e.Message;
  }
};

constexpr unsigned kDamageSeed = 20261215;
constexpr int kDamagedValues = 250;

// A shown image editor whose paint errors are counted.
class cxImageDamagedValues : public testing::Test {
 protected:
  void SetUp() override {
    previous = Application->OnException;
    Application->OnException = TExceptionEvent::Bind<&TPaintErrors::Raised>(&errors);
    form.reset(Make<TForm>(nullptr, 0));
    form->SetBounds(30, 30, 260, 220);
    image = Make<TcxImage>(form.get());
    image->Style()->SetColor(clWhite);
    image->SetParent(form.get());
    image->SetBounds(5, 5, 200, 150);
    form->Show();
    PumpQueuedMessages();
  }
  void TearDown() override {
    form.reset();
    Application->OnException = previous;
  }

  // Gives the value to the editor (false when it refused it) and paints it
  // twice, as a window is when the message of an error it raised goes: a JPEG,
  // decoded when first drawn, may raise once; nothing else may.
  bool ShowValue(TClass graphicClass, const mutation::Bytes& bytes, bool header, const std::string& what) {
    image->Properties()->SetGraphicClass(graphicClass);
    bool taken = true;
    try {
      image->SetEditValue(Variant(DamagedValue(bytes, header)));
    } catch (Exception&) {
      taken = false;
    }
    const int before = errors.Count;
    for (int paint = 0; paint < 2; ++paint) {
      RedrawWindow(image->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
      PumpQueuedMessages();
    }
    const int raised = errors.Count - before;
    if (graphicClass == TJPEGImage::StaticClass()) {
      EXPECT_LE(raised, 1) << what << " raised when painted again";
    } else {
      EXPECT_EQ(raised, 0) << what << " raised when painted: " << Utf8(errors.Last);
    }
    return taken;
  }

  TPaintErrors errors;
  TExceptionEvent previous;
  Owned<TForm> form;
  TcxImage* image = nullptr;
};

}  // namespace

TEST_F(cxImageDamagedValues, EachValueIsShownOrRefusedAndTheEditorPaints) {
  const std::vector<TDamagedValueSample>& samples = DamagedValueSamples();
  std::vector<mutation::Bytes> splices;
  for (const TDamagedValueSample& s : samples) splices.push_back(s.Bytes);
  int shown = 0, refused = 0;
  const unsigned seed = mutation::Seed(kDamageSeed);
  const int count = mutation::Count(kDamagedValues);
  for (int i = 0; i < count; ++i) {
    std::mt19937 rng(seed + static_cast<unsigned>(i));
    mutation::TCaseGuard guard("image editor value", seed, i);
    const TDamagedValueSample& sample = samples[rng() % samples.size()];
    mutation::Bytes bytes = sample.Bytes;
    mutation::Mutate(bytes, rng, &splices);
    // At its own size, centred, and stretched to the editor.
    image->Properties()->SetStretch(i % 2 == 1);
    const bool header = rng() % 4 == 0;
    if (!ShowValue(sample.GraphicClass, bytes, header, "value " + std::to_string(i))) ++refused;
    if (!cxIsPictureBlank(image->Picture())) ++shown;
  }
  // The damage leaves some values showing a picture and breaks others.
  EXPECT_GT(shown, 0);
  EXPECT_GT(refused + (count - shown), 0);
  std::printf("%d damaged values: %d shown a picture, %d raised\n", count, shown, refused);
}

// Values that once crashed or hung the editor when it painted them
// (tests/editors/family/fuzz-regressions/image/; the file's extension names
// the picture class the editor is set to): each is refused, or shown and
// painted, stretched or not.
TEST_F(cxImageDamagedValues, ValuesThatOnceBrokeTheEditor) {
  const auto inputs = mutation::RegressionInputs(L"image");
  ASSERT_GE(inputs.size(), 3u) << "the folder of inputs is read from the source tree";
  for (const auto& [name, bytes] : inputs) {
    const std::string what = Utf8(name);
    SCOPED_TRACE(what);
    mutation::TCaseGuard guard("image editor value", name);
    const std::wstring extension = name.substr(name.rfind(L'.') + 1);
    const TClass graphicClass = extension == L"jpg" ? TJPEGImage::StaticClass() : TMetafile::StaticClass();
    for (bool stretch : {false, true}) {
      image->Properties()->SetStretch(stretch);
      ShowValue(graphicClass, bytes, false, what);
      if (graphicClass == TMetafile::StaticClass()) {
        EXPECT_TRUE(cxIsPictureBlank(image->Picture())) << "a metafile that cannot be played is refused";
      }
    }
  }
}
