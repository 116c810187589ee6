// Damaged picture values in a shown image editor: copies of the stored bytes
// of every kind of picture, damaged, given as the editor's value and painted.
// Each one is shown or refused; none crashes, hangs or takes the process's
// memory, whether the editor draws it at its size or stretched.
#include "platform/WinApi.h"
#include "editors/family/cxImage.h"

#include "editors/core/cxEditStyles.h"
#include "platform/core/Streams.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Jpeg.h"
#include "tests/support/MessagePump.h"
#include "tests/support/Mutations.h"
#include "tests/support/PictureSamples.h"
#include "tests/support/TestObjects.h"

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

}  // namespace

TEST(cxImageDamagedValues, EachValueIsShownOrRefusedAndTheEditorPaints) {
  const std::vector<TDamagedValueSample>& samples = DamagedValueSamples();
  std::vector<mutation::Bytes> splices;
  for (const TDamagedValueSample& s : samples) splices.push_back(s.Bytes);

  TPaintErrors errors;
  const TExceptionEvent previous = Application->OnException;
  Application->OnException = TExceptionEvent::Bind<&TPaintErrors::Raised>(&errors);
  struct TRestore {
    TExceptionEvent Handler;
    ~TRestore() { Application->OnException = Handler; }
  } restore{previous};

  Owned<TForm> form(Make<TForm>(nullptr, 0));
  form->SetBounds(30, 30, 260, 220);
  auto* image = Make<TcxImage>(form.get());
  image->Style()->SetColor(clWhite);
  image->SetParent(form.get());
  image->SetBounds(5, 5, 200, 150);
  form->Show();
  PumpQueuedMessages();

  int shown = 0, refused = 0;
  for (int i = 0; i < kDamagedValues; ++i) {
    std::mt19937 rng(kDamageSeed + static_cast<unsigned>(i));
    const TDamagedValueSample& sample = samples[rng() % samples.size()];
    mutation::Bytes bytes = sample.Bytes;
    mutation::Mutate(bytes, rng, &splices);
    image->Properties()->SetGraphicClass(sample.GraphicClass);
    // At its own size, centred, and stretched to the editor.
    image->Properties()->SetStretch(i % 2 == 1);
    try {
      image->SetEditValue(Variant(DamagedValue(bytes, rng() % 4 == 0)));
    } catch (Exception&) {
      ++refused;
    }
    if (!cxIsPictureBlank(image->Picture())) ++shown;
    // Painted twice, as a window is when the message of an error it raised
    // goes: a JPEG, decoded when first drawn, may raise once; nothing else may.
    const int before = errors.Count;
    for (int paint = 0; paint < 2; ++paint) {
      RedrawWindow(image->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
      PumpQueuedMessages();
    }
    const int raised = errors.Count - before;
    if (sample.GraphicClass == TJPEGImage::StaticClass()) {
      EXPECT_LE(raised, 1) << "value " << i << " raised when painted again";
    } else {
      EXPECT_EQ(raised, 0) << "value " << i << " raised when painted: " << errors.Last;
    }
  }
  // The damage leaves some values showing a picture and breaks others.
  EXPECT_GT(shown, 0);
  EXPECT_GT(refused + (kDamagedValues - shown), 0);
  std::printf("%d damaged values: %d shown a picture, %d raised\n", kDamagedValues, shown, refused);
}
