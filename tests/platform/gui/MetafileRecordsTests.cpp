// The check of a metafile's records before the system plays or converts them:
// recordings of every kind of drawing are kept whole, damaged copies of them
// are read or refused with the picture error (never crash, hang or take the
// memory of the process), the inputs that once broke the system's player are
// refused, and playing leaves the device context as it was.
#include "GraphicsTestSupport.h"

#include "tests/support/Mutations.h"
#include "tests/support/PictureSamples.h"
#include "tests/support/TestDib.h"

#include <cstdio>
#include <cstring>

namespace {



TBytes MetafileBytes(TMetafile* metafile, bool enhanced) {
  metafile->SetEnhanced(enhanced);
  return SavedBytes(metafile);
}

void LoadMetafile(TMetafile* metafile, const mutation::Bytes& bytes) {
  auto stream = MakeOwned<TBytesStream>(TBytes(bytes.begin(), bytes.end()));
  metafile->LoadFromStream(stream.get());
}

// The valid metafiles the damaged ones are made from: both formats as recorded,
// and each converted to the other by the metafile's own writer.
const std::vector<mutation::Bytes>& ValidMetafiles() {
  static const std::vector<mutation::Bytes> samples = [] {
    std::vector<mutation::Bytes> out{picturesamples::RichEnhancedMetafile(), picturesamples::RichWinMetafile()};
    auto metafile = MakeOwned<TMetafile>();
    LoadMetafile(metafile.get(), out[0]);
    const TBytes old = MetafileBytes(metafile.get(), false);
    LoadMetafile(metafile.get(), out[1]);
    const TBytes enhanced = MetafileBytes(metafile.get(), true);
    out.emplace_back(old.begin(), old.end());
    out.emplace_back(enhanced.begin(), enhanced.end());
    return out;
  }();
  return samples;
}

// What a picture editor does with a metafile it has read: draws it stretched
// and at its own size, reads its texts and saves it in both formats.
void UseMetafile(TMetafile* metafile) {
  TTestDib target(48, 40);
  auto canvas = MakeOwned<TCanvas>();
  canvas->SetHandle(target.DC());
  canvas->StretchDraw(Rect(0, 0, 48, 40), metafile);
  canvas->Draw(3, 2, metafile);
  canvas->SetHandle(nullptr);
  (void)metafile->CreatedBy();
  (void)metafile->Description();
  const bool enhanced = metafile->Enhanced();
  MetafileBytes(metafile, !enhanced);
  MetafileBytes(metafile, enhanced);
}

// An enhanced metafile of the given records (each its type, then its fields
// after the size), with a 2000 x 1500 hundredths of a millimetre frame.
mutation::Bytes EnhancedOf(const std::vector<std::vector<DWORD>>& records) {
  std::vector<DWORD> words = {EMR_HEADER, 88, 0, 0, 63, 47, 0, 0, 2000, 1500, ENHMETA_SIGNATURE, 0x10000, 0, 0,
                              4, 0, 0, 0, 1280, 800, 339, 212};
  for (const auto& r : records) {
    words.push_back(r[0]);
    words.push_back(DWORD(4 * (r.size() + 1)));
    words.insert(words.end(), r.begin() + 1, r.end());
  }
  words.insert(words.end(), {EMR_EOF, 20, 0, 16, 20});
  words[12] = DWORD(4 * words.size());
  words[13] = DWORD(records.size() + 2);
  const auto* p = reinterpret_cast<const Byte*>(words.data());
  return mutation::Bytes(p, p + 4 * words.size());
}

// A brush and a region of `count` rectangles in alternate bands, the shape
// that costs the system most to build, filled with it.
mutation::Bytes RegionFill(DWORD count) {
  std::vector<DWORD> fill = {EMR_FILLRGN, 0, 0, 60, 40, 32 + 16 * count, 1, 32, RDH_RECTANGLES, count, 16 * count,
                             0, 0, 60, 40};
  for (DWORD i = 0; i < count; ++i)
    fill.insert(fill.end(), {(i % 2) * 4, i % 40, (i % 2) * 4 + 2, i % 40 + 1});
  return EnhancedOf({{EMR_CREATEBRUSHINDIRECT, 1, BS_SOLID, 0xFF, 0}, fill});
}

// With the fixed seed every run reads the same copies; a failing one is
// replayed alone by its number.
constexpr unsigned kDamageSeed = 20261213;
constexpr int kDamagedCopies = 2500;

class MetafileRecords : public GraphicsTest {};

}  // namespace

TEST_F(MetafileRecords, RecordingsOfEveryKindOfDrawingAreKeptWhole) {
  const std::vector<mutation::Bytes>& samples = ValidMetafiles();
  for (size_t i = 0; i < samples.size(); ++i) {
    SCOPED_TRACE(i);
    auto metafile = MakeOwned<TMetafile>();
    ASSERT_NO_THROW(LoadMetafile(metafile.get(), samples[i]));
    EXPECT_FALSE(metafile->Empty());
    if (metafile->Enhanced()) {
      const TBytes again = MetafileBytes(metafile.get(), true);
      EXPECT_TRUE(mutation::Bytes(again.begin(), again.end()) == samples[i]) << "an enhanced metafile is saved as read";
    }
    UseMetafile(metafile.get());
  }
}

TEST_F(MetafileRecords, DamagedCopiesAreReadOrRefusedAndWhatIsReadIsPlayed) {
  const std::vector<mutation::Bytes>& samples = ValidMetafiles();
  int read = 0, refused = 0;
  const unsigned seed = mutation::Seed(kDamageSeed);
  const int count = mutation::Count(kDamagedCopies);
  for (int i = 0; i < count; ++i) {
    std::mt19937 rng(seed + static_cast<unsigned>(i));
    mutation::Bytes data = samples[rng() % samples.size()];
    mutation::Mutate(data, rng, &samples);
    mutation::TCaseGuard guard("metafile", seed, i);
    auto metafile = MakeOwned<TMetafile>();
    try {
      LoadMetafile(metafile.get(), data);
    } catch (EInvalidGraphic&) {
      ++refused;
      EXPECT_TRUE(metafile->Empty()) << "copy " << i;
      continue;
    } catch (Exception& e) {
      ADD_FAILURE() << "copy " << i << " raised " << e.ClassName();
      continue;
    }
    ++read;
    try {
      UseMetafile(metafile.get());
    } catch (Exception& e) {
      ADD_FAILURE() << "copy " << i << " was read but raised " << e.ClassName() << " when used";
    }
  }
  // The damage leaves some copies readable and breaks others: both paths ran.
  EXPECT_GT(read, 0);
  EXPECT_GT(refused, 0);
  std::printf("%d damaged metafiles: %d read, %d refused\n", count, read, refused);
}

TEST_F(MetafileRecords, InputsThatOnceBrokeThePlayerAreRefused) {
  const auto inputs = mutation::RegressionInputs(L"metafile");
  ASSERT_GE(inputs.size(), 9u) << "the folder of inputs is read from the source tree";
  for (const auto& [name, bytes] : inputs) {
    SCOPED_TRACE(std::string(name.begin(), name.end()));
    mutation::TCaseGuard guard("metafile", name);
    auto metafile = MakeOwned<TMetafile>();
    metafile->SetSize(40, 20);
    {
      auto canvas = Own(Make<TMetafileCanvas>(metafile.get(), nullptr));
      canvas->Brush()->SetColor(clRed);
      canvas->FillRect(Rect(0, 0, 40, 20));
    }
    const TBytes before = MetafileBytes(metafile.get(), true);
    EXPECT_THROW(LoadMetafile(metafile.get(), bytes), EInvalidGraphic);
    EXPECT_TRUE(MetafileBytes(metafile.get(), true) == before) << "the image read before is kept";
  }
}

TEST_F(MetafileRecords, WorkTheSystemDoesForOneRecordIsBoundedBeforeItIsPlayed) {
  const struct {
    const char* Name;
    mutation::Bytes Bytes;
    bool Read;
  } cases[] = {
      {"a region of a thousand rectangles", RegionFill(1000), true},
      {"a region of five thousand rectangles", RegionFill(5000), false},
      {"a circle as large as the picture", EnhancedOf({{EMR_ELLIPSE, 0, 0, 75, 56}}), true},
      {"a circle a hundred pictures across", EnhancedOf({{EMR_ELLIPSE, 0, 0, 7500, 5600}}), false},
      {"a pen as wide as the picture",
       EnhancedOf({{EMR_CREATEPEN, 1, PS_SOLID, 56, 0, 0}, {EMR_SELECTOBJECT, 1}, {EMR_LINETO, 60, 40}}), true},
      {"a pen a hundred pictures wide",
       EnhancedOf({{EMR_CREATEPEN, 1, PS_SOLID, 5600, 0, 0}, {EMR_SELECTOBJECT, 1}, {EMR_LINETO, 60, 40}}), false},
      {"a world transform magnifying a hundred times",
       EnhancedOf({{EMR_SETWORLDTRANSFORM, 0x42C80000, 0, 0, 0x42C80000, 0, 0}, {EMR_ELLIPSE, 0, 0, 75, 56}}), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto metafile = MakeOwned<TMetafile>();
    if (c.Read) {
      ASSERT_NO_THROW(LoadMetafile(metafile.get(), c.Bytes));
      UseMetafile(metafile.get());
    } else {
      EXPECT_THROW(LoadMetafile(metafile.get(), c.Bytes), EInvalidGraphic);
    }
  }
}

TEST_F(MetafileRecords, PlayingLeavesTheDeviceContextAsItWas) {
  // A recording with records added before its end: the state saved twice and
  // never restored, and mapper flags the player itself does not put back.
  auto recorded = MakeOwned<TMetafile>();
  recorded->SetSize(20, 10);
  {
    auto canvas = Own(Make<TMetafileCanvas>(recorded.get(), nullptr));
    canvas->Brush()->SetColor(clBlue);
    canvas->FillRect(Rect(0, 0, 20, 10));
  }
  TBytes bytes = MetafileBytes(recorded.get(), true);
  const DWORD added[] = {EMR_SAVEDC, 8, EMR_SAVEDC, 8, EMR_SETMAPPERFLAGS, 12, 1};
  const size_t end = bytes.size() - 20;   // the end record
  bytes.insert(bytes.begin() + std::ptrdiff_t(end), reinterpret_cast<const Byte*>(added),
               reinterpret_cast<const Byte*>(added) + sizeof(added));
  auto patch = [&](size_t at, DWORD value) { std::memcpy(&bytes[at], &value, 4); };
  patch(48, DWORD(bytes.size()));
  DWORD records;
  std::memcpy(&records, &bytes[52], 4);
  patch(52, records + 3);
  auto metafile = MakeOwned<TMetafile>();
  LoadMetafile(metafile.get(), mutation::Bytes(bytes.begin(), bytes.end()));

  TTestDib target(30, 20);
  HDC dc = target.DC();
  const int level = SaveDC(dc);
  RestoreDC(dc, level);
  auto canvas = MakeOwned<TCanvas>();
  canvas->SetHandle(dc);
  canvas->StretchDraw(Rect(0, 0, 30, 20), metafile.get());
  canvas->SetHandle(nullptr);
  const int after = SaveDC(dc);
  RestoreDC(dc, after);
  EXPECT_EQ(after, level) << "states the records saved are not left on the context";
  EXPECT_EQ(SetMapperFlags(dc, 0), 0u);
}
