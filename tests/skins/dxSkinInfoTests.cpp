// The resolver of skin members, the built-in skin registered at start-up as
// "UserSkin", the skin painter drawing from it, and damaged copies of the
// built-in skin and of a container read under a fixed-seed mutation loop.
#include "tests/skins/SkinsTestSupport.h"

#include "foundation/cxGraphicsCanvas.h"
#include "foundation/cxLookAndFeelPaintersRegistry.h"
#include "foundation/cxLookAndFeels.h"
#include "platform/core/Exceptions.h"
#include "skins/dxSkinsCoreContainer.h"
#include "skins/dxSkinsDefaultPainters.h"
#include "skins/dxSkinsFingerprint.h"
#include "tests/support/GdiFailures.h"
#include "tests/support/Mutations.h"

#include <psapi.h>

#include <random>

using namespace skintest;

namespace {

Owned<TdxSkinInfo> InfoOf(TdxSkin* skin) { return MakeOwned<TdxSkinInfo>(skin); }

TEST(dxSkinInfo, ASkinWithOnlyBarsGainsTheOtherGroupsAndStandIns) {
  REQUIRE_SKIN_ENGINE();
  auto* skin = Make<TdxSkin>(L"Partial", false, nullptr);
  TdxSkinElement* bar = skin->AddGroup(L"Bars")->AddElement(L"Bar");
  auto info = InfoOf(skin);
  EXPECT_EQ(skin->GroupCount(), 13);
  EXPECT_TRUE(skin->HasMissingElements());
  EXPECT_EQ(info->Bar, bar);
  EXPECT_FALSE(info->Bar->State().Contains(sosUnassigned));
  EXPECT_EQ(info->MainMenuCustomize, nullptr);
  ASSERT_TRUE(info->Dock);
  EXPECT_TRUE(info->Dock->State().Contains(sosUnassigned));
  EXPECT_TRUE(info->Group_Common->State().Contains(sosUnassigned));
  // The stand-in draws its red diagonals stretched over the rectangle.
  TSkinDib dib(64, 64);
  dib.Fill(0);
  info->Dock->Draw(dib.DC(), TRect(0, 0, 64, 64));
  EXPECT_EQ(dib.At(32, 32) & 0xFF0000, 0xFF0000u);
  EXPECT_EQ(dib.At(32, 32) & 0x00FF00, 0u);
  EXPECT_EQ(dib.At(56, 30), Rgb(255, 255, 255));
}

TEST(dxSkinInfo, DerivedValuesAndPropertiesOfTheWrongClass) {
  REQUIRE_SKIN_ENGINE();
  struct TCase {
    const char* name;
    TClass cls;
    int fontDelta;
    int expected;
  };
  const TCase cases[] = {{"absent", nullptr, 0, 1},
                         {"zero", TdxSkinIntegerProperty::StaticClass(), 0, 1},
                         {"three", TdxSkinIntegerProperty::StaticClass(), 3, 3},
                         {"a colour of the name", TdxSkinColor::StaticClass(), 0, 1}};
  for (const TCase& c : cases) {
    auto* skin = Make<TdxSkin>(L"S", false, nullptr);
    TdxSkinControlGroup* form = skin->AddGroup(L"Form");
    TdxSkinElement* caption = form->AddElement(L"FormCaption");
    if (c.cls) {
      TdxSkinProperty* p = caption->AddProperty(L"FontDelta", c.cls);
      if (auto* i = dynamic_cast<TdxSkinIntegerProperty*>(p)) i->SetValue(c.fontDelta);
    }
    // A colour where an integer is looked up, an integer where a colour is.
    form->AddProperty(L"TextColorInactive", TdxSkinIntegerProperty::StaticClass());
    auto info = InfoOf(skin);
    EXPECT_EQ(info->FormCaptionDelta, c.expected) << c.name;
    EXPECT_EQ(info->FormInactiveColor, nullptr) << c.name;
  }
}

TEST(dxSkinInfo, NoMemberOutlivesTheSkinItCameFrom) {
  REQUIRE_SKIN_ENGINE();
  auto* first = Make<TdxSkin>(L"A", false, nullptr);
  first->AddColor(L"ContentColor", clRed);
  first->AddGroup(L"Common")->AddElement(L"Button")->AddProperty(L"DisabledText", TdxSkinColor::StaticClass());
  auto info = InfoOf(first);
  ASSERT_TRUE(info->ContentColor);
  ASSERT_TRUE(info->ButtonDisabled);
  info->SetSkin(nullptr);
  TObject::Free(first);
  EXPECT_EQ(info->ContentColor, nullptr);
  EXPECT_EQ(info->ButtonDisabled, nullptr);
  EXPECT_EQ(info->Bar, nullptr);
  EXPECT_EQ(info->ScrollBar_Elements[0][sbpLineUp], nullptr);
}

// ---------------------------------------------------------------------------
// The built-in skin
// ---------------------------------------------------------------------------

TdxSkinLookAndFeelPainterInfo* BuiltIn() {
  return static_cast<const TdxSkinsUserSkinPainter*>(TdxSkinsUserSkinPainter::Instance())->SkinInfo();
}

TEST(dxSkinsDefaultPainters, TheBuiltInSkinIsRegisteredWhole) {
  REQUIRE_SKIN_ENGINE();
  TdxSkinLookAndFeelPainterInfo* info = BuiltIn();
  ASSERT_TRUE(info);
  TdxSkin* skin = info->Skin();
  EXPECT_EQ(skin->Name(), L"defaultuserskindata");
  EXPECT_DOUBLE_EQ(skin->Version(), 1.02);
  EXPECT_EQ(skin->ColorCount(), 13);
  EXPECT_EQ(skin->PropertyCount(), 0);
  ASSERT_EQ(skin->GroupCount(), 13);
  int elements = 0, properties = 0, pictures = 0, gradients = 0;
  for (int g = 0; g < skin->GroupCount(); ++g) {
    TdxSkinControlGroup* group = skin->Groups(g);
    properties += group->PropertyCount();
    for (int e = 0; e < group->Count(); ++e) {
      TdxSkinElement* element = group->Elements(e);
      ++elements;
      properties += element->PropertyCount();
      EXPECT_EQ(element->Alpha(), 255);
      for (TdxSkinImage* image : {element->Image(), element->Glyph()}) {
        pictures += image->Texture()->Empty() ? 0 : 1;
        gradients += image->GradientBeginColor() != clNone ? 1 : 0;
      }
    }
  }
  EXPECT_EQ(elements, 223);
  EXPECT_EQ(properties, 87);
  EXPECT_EQ(pictures, 239);
  EXPECT_EQ(gradients, 7);
  EXPECT_FALSE(skin->HasMissingElements());
  EXPECT_EQ(info->Bar, skin->GetGroupByName(L"Bars")->GetElementByName(L"Bar"));
  EXPECT_TRUE(info->MainMenuCustomize);
  EXPECT_TRUE(info->MainMenuDrag);
  EXPECT_EQ(info->SchedulerTimeGridCurrentTimeIndicator, nullptr);
  TcxCustomLookAndFeelPainterClass painter = nullptr;
  ASSERT_TRUE(cxGetStylePainterRegistry()->GetPainterByName(L"userSKIN", painter));
  EXPECT_EQ(painter, TdxSkinsUserSkinPainter::Instance());
}

TEST(dxSkinsDefaultPainters, ASecondRegistrationOfTheNameTakesNothing) {
  REQUIRE_SKIN_ENGINE();
  // Shutdown and start-up again: the module leaves nothing behind and makes
  // its table anew; a taken name is refused without a leak.
  dxSkinsDefaultPaintersFinalize();
  EXPECT_EQ(BuiltIn(), nullptr);
  TcxCustomLookAndFeelPainterClass painter = nullptr;
  EXPECT_FALSE(cxGetStylePainterRegistry()->GetPainterByName(L"UserSkin", painter));
  auto* squatter = Make<TdxSkinLookAndFeelPainterInfo>(nullptr);
  ASSERT_TRUE(cxGetStylePainterRegistry()->Register(L"USERSKIN", TdxSkinLookAndFeelPainter::Instance(), squatter));
  dxSkinsDefaultPaintersInitialize();
  EXPECT_EQ(BuiltIn(), nullptr);
  dxSkinsDefaultPaintersFinalize();
  cxGetStylePainterRegistry()->Unregister(L"USERSKIN");
  dxSkinsDefaultPaintersInitialize();
  EXPECT_TRUE(BuiltIn());
}

// Run with GDI+ switched off (EXTRA_WINEDLLOVERRIDES="gdiplus=d"), and beside a
// gdiplus.dll that the system maps but that never starts: a painter "UserSkin"
// without a skin would be handed to bar managers, which would draw nothing.
TEST(dxSkinsDefaultPainters, WithoutGdiPlusNoSkinIsRegistered) {
  if (dxIsGdiPlusReady()) GTEST_SKIP() << "runs only where GDI+ cannot be started";
  TcxCustomLookAndFeelPainterClass painter = nullptr;
  EXPECT_FALSE(cxGetStylePainterRegistry()->GetPainterByName(L"UserSkin", painter));
  EXPECT_EQ(BuiltIn(), nullptr);
}

// Start-up leaves GDI+ alone: the skin is checked but neither registered nor
// GDI+ started until the painter registry is asked. A look-and-feel that names
// the skin then finds its painter, GDI+ started for it.
TEST(dxSkinsDefaultPainters, GdiPlusStartsAtTheFirstLookUpNotAtStartUp) {
  REQUIRE_SKIN_ENGINE();
  dxSkinsDefaultPaintersFinalize();
  dxGpReleaseLibrary();
  dxSkinsDefaultPaintersInitialize();
  EXPECT_FALSE(GdiplusStartup) << "start-up started GDI+";
  EXPECT_FALSE(GetModuleHandleW(L"gdiplus.dll")) << "start-up loaded GDI+";

  auto lookAndFeel = MakeOwned<TcxLookAndFeel>(nullptr);
  lookAndFeel->SetSkinName(L"userSKIN");
  EXPECT_EQ(lookAndFeel->Painter(), TdxSkinsUserSkinPainter::Instance());
  EXPECT_TRUE(GdiplusStartup);
  ASSERT_TRUE(BuiltIn());
  EXPECT_EQ(BuiltIn()->Skin()->GroupCount(), 13);
  lookAndFeel.reset();
  // A fresh table for the tests after this one.
  dxSkinsDefaultPaintersFinalize();
  dxSkinsDefaultPaintersInitialize();
}

// Counts the changes a look-and-feel that follows the root one hears of.
struct TLookAndFeelChangeCounter : TObject {
  int Changes = 0;
  void Changed(TcxLookAndFeel*, TcxLookAndFeelValues) { ++Changes; }
};

// Start-up registers the table without reading the skin; the first question
// of a painter reads and resolves it, and nobody hears of that read. Every
// later change of the skin reaches the look-and-feels that follow the root.
TEST(dxSkinsDefaultPainters, TheBuiltInSkinIsRegisteredAtStartUpAndReadAtFirstUse) {
  REQUIRE_SKIN_ENGINE();
  dxSkinsDefaultPaintersFinalize();
  dxSkinsDefaultPaintersInitialize();
  TObject* data = nullptr;
  ASSERT_TRUE(cxGetStylePainterRegistry()->GetPainterData(TdxSkinsUserSkinPainter::Instance(), data));
  auto* table = dynamic_cast<TdxSkinLookAndFeelPainterInfo*>(data);
  ASSERT_TRUE(table);
  EXPECT_EQ(table->Skin(), nullptr);

  TLookAndFeelChangeCounter counter;
  auto follower = MakeOwned<TcxLookAndFeel>(nullptr);
  follower->OnChanged = TcxLookAndFeelChangedEvent::Bind<&TLookAndFeelChangeCounter::Changed>(&counter);
  EXPECT_EQ(BuiltIn(), table);
  ASSERT_TRUE(table->Skin());
  EXPECT_EQ(counter.Changes, 0);
  EXPECT_EQ(table->Skin()->GroupCount(), 13);
  EXPECT_EQ(table->Bar, table->Skin()->GetGroupByName(L"Bars")->GetElementByName(L"Bar"));
  EXPECT_EQ(BuiltIn(), table);   // read once

  table->Skin()->AddColor(L"AddedByTheTest", clRed);
  EXPECT_GT(counter.Changes, 0);
  follower.reset();
  // A fresh table for the tests after this one.
  dxSkinsDefaultPaintersFinalize();
  dxSkinsDefaultPaintersInitialize();
}

std::string BuiltInBytes();

uint64_t BuiltInFingerprint() {
  TResourceStream stream(GetModuleHandleW(nullptr), dxSkinsDefaultSkinFingerprintResourceName, RT_RCDATA);
  uint64_t fingerprint = 0;
  if (stream.Size() == 8) std::memcpy(&fingerprint, stream.Memory(), 8);
  return fingerprint;
}

// The built-in skin damaged as the source below hands it to start-up.
std::string& DamagedBytes() {
  static std::string bytes;
  return bytes;
}

TdxSkinsBuiltInSkinData DamagedBuiltInSkin() { return {DamagedBytes(), BuiltInFingerprint()}; }

// The build records the fingerprint of the very stream it embeds.
TEST(dxSkinsDefaultPainters, TheRecordedFingerprintIsTheBuiltInStreams) {
  const std::string bytes = BuiltInBytes();
  EXPECT_EQ(dxSkinsFingerprint(bytes.data(), bytes.size()), BuiltInFingerprint());
  EXPECT_NE(BuiltInFingerprint(), 0u);
}

// A damaged skin fails start-up there and then, and leaves no painter
// "UserSkin" behind that would have nothing to draw with: cut short, one bit
// changed in the middle (most likely in a picture's pixels, which reading the
// skin does not look at before they are drawn), or empty.
TEST(dxSkinsDefaultPainters, ADamagedSkinFailsStartUpAndIsNotRegistered) {
  REQUIRE_SKIN_ENGINE();
  const std::string whole = BuiltInBytes();
  std::string flipped = whole;
  flipped[flipped.size() / 2] ^= 0x10;
  for (const std::string& damaged : {whole.substr(0, whole.size() / 2), flipped, std::string()}) {
    dxSkinsDefaultPaintersFinalize();
    DamagedBytes() = damaged;
    const TdxSkinsBuiltInSkinSource original = dxSkinsSetBuiltInSkinSource(&DamagedBuiltInSkin);
    EXPECT_THROW(dxSkinsDefaultPaintersInitialize(), EdxSkin) << damaged.size();
    dxSkinsSetBuiltInSkinSource(original);
    TcxCustomLookAndFeelPainterClass painter = nullptr;
    EXPECT_FALSE(cxGetStylePainterRegistry()->GetPainterByName(L"UserSkin", painter));
    EXPECT_EQ(BuiltIn(), nullptr);
  }
  // The source's own bytes pass the check and read whole.
  dxSkinsDefaultPaintersFinalize();
  DamagedBytes() = whole;
  const TdxSkinsBuiltInSkinSource original = dxSkinsSetBuiltInSkinSource(&DamagedBuiltInSkin);
  dxSkinsDefaultPaintersInitialize();
  dxSkinsSetBuiltInSkinSource(original);
  ASSERT_TRUE(BuiltIn());
  EXPECT_EQ(BuiltIn()->Skin()->GroupCount(), 13);
  dxSkinsDefaultPaintersFinalize();
  dxSkinsDefaultPaintersInitialize();
  ASSERT_TRUE(BuiltIn());
  EXPECT_EQ(BuiltIn()->Skin()->GroupCount(), 13);
}

TEST(dxSkinsDefaultPainters, TheSkinPainterDrawsTheButtonElement) {
  REQUIRE_SKIN_ENGINE();
  TdxSkinLookAndFeelPainterInfo* info = BuiltIn();
  ASSERT_TRUE(info && info->ButtonElements);
  const TcxCustomLookAndFeelPainter* painter = TdxSkinsUserSkinPainter::Instance();
  for (TcxButtonState state : {cxbsNormal, cxbsHot, cxbsPressed, cxbsDisabled}) {
    TSkinDib viaPainter(24, 22), direct(24, 22);
    viaPainter.Fill(0);
    direct.Fill(0);
    PaintOn(viaPainter, [&](TcxCanvas* canvas) {
      painter->DrawButton(canvas, TRect(0, 0, 24, 22), L"", state, true, clDefault, clDefault, false, false);
    });
    info->ButtonElements->Draw(direct.DC(), TRect(0, 0, 24, 22), 0, dxSkinButtonStateMap[state]);
    for (int y = 0; y < 22; y += 3)
      for (int x = 0; x < 24; x += 3) ASSERT_EQ(viaPainter.At(x, y), direct.At(x, y)) << int(state) << " " << x << "," << y;
  }
  EXPECT_EQ(painter->ButtonBorderSize(cxbsNormal), 0);
  EXPECT_EQ(painter->DefaultContentOddColor(), info->ContentOddColor->Value());
}

// ---------------------------------------------------------------------------
// Damaged data
// ---------------------------------------------------------------------------

std::string BuiltInBytes() {
  TResourceStream stream(GetModuleHandleW(nullptr), L"DefaultUserSkinData", L"DXSKINS");
  return std::string(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
}

SIZE_T PeakCommit() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof(counters);
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
  return counters.PeakPagefileUsage;
}

// Reads every mutation; any outcome but a load or a skin error fails, and so
// does a crash (the process dies), a hang (the suite's time-out) or a read
// that needs far more memory than the data is worth.
void ReadMutations(const std::string& original, bool container, unsigned seed) {
  std::mt19937 random(seed);
  const SIZE_T before = PeakCommit();
  for (int round = 0; round < 150; ++round) {
    std::string bytes = original;
    const int edits = 1 + int(random() % 4);
    for (int k = 0; k < edits; ++k) {
      const size_t at = random() % bytes.size();
      switch (random() % 4) {
        case 0: bytes[at] = char(random()); break;
        case 1: bytes.resize(at); break;
        case 2: bytes[at] = char(0xFF); if (at + 3 < bytes.size()) bytes[at + 3] = char(0x7F); break;
        default: bytes[at] ^= char(1u << (random() % 8)); break;
      }
      if (bytes.empty()) bytes = "x";
    }
    auto stream = StreamOf(bytes);
    auto skin = MakeOwned<TdxSkin>(L"Fuzz", false, nullptr);
    try {
      if (container)
        skin->LoadFromBinaryStream(stream.get());
      else
        skin->LoadFromStream(stream.get());
    } catch (EdxSkin&) {
    } catch (EReadError&) {
    }
    ASSERT_EQ(skin->LockCount(), 0) << round;
  }
  EXPECT_LT(PeakCommit() - before, SIZE_T(256) << 20);
}

// The pictures of a skin in the program's resources are kept where they are,
// those of any other stream copied: either way the skin writes the same bytes,
// and the resource's pictures still decode once its stream is gone.
TEST(dxSkinsDefaultPainters, TheBuiltInSkinReadsAlikeFromTheResourceAndFromACopy) {
  REQUIRE_SKIN_ENGINE();
  auto fromResource = MakeOwned<TdxSkin>(dxSkinsDefaultSkinResourceName, true, GetModuleHandleW(nullptr));
  auto fromCopy = MakeOwned<TdxSkin>(L"Copy", false, nullptr);
  {
    TMemoryStream copy;
    copy.WriteBuffer(BuiltInBytes().data(), NativeInt(BuiltInBytes().size()));
    copy.SetPosition(0);
    fromCopy->LoadFromStream(&copy);
  }
  TMemoryStream a, b;
  fromResource->SaveToStream(&a);
  fromCopy->SaveToStream(&b);
  EXPECT_EQ(Bytes(a), Bytes(b));
  TdxSkinElement* button = fromResource->GetGroupByName(L"Common")->GetElementByName(L"Button");
  ASSERT_TRUE(button);
  EXPECT_FALSE(button->Image()->Texture()->Empty());
  EXPECT_GT(button->Image()->Texture()->Width(), 0);
}

// A skin of one element whose picture is a small PNG of the image encoder's.
std::string SmallSkinBytes() {
  auto skin = MakeOwned<TdxSkin>(L"Small", false, nullptr);
  TdxSkinElement* button = skin->AddGroup(L"Common")->AddElement(L"Button");
  SetTexture(button->Image(), 6, 4, [](int x, int y) { return FrameColor(x + y); });
  TMemoryStream stream;
  skin->SaveToStream(&stream);
  return Bytes(stream);
}

// Reads the bytes as a skin and, when they are read, decodes every picture:
// the decoder is where damaged PNG data would crash the process. False when
// the reader refused the bytes.
bool ReadAndDecode(const std::string& bytes) {
  auto stream = StreamOf(bytes);
  auto skin = MakeOwned<TdxSkin>(L"Fuzz", false, nullptr);
  try {
    skin->LoadFromStream(stream.get());
  } catch (EdxSkin&) {
    return false;
  } catch (EReadError&) {
    return false;
  }
  for (int g = 0; g < skin->GroupCount(); ++g)
    for (int e = 0; e < skin->Groups(g)->Count(); ++e)
      for (TdxSkinImage* image : {skin->Groups(g)->Elements(e)->Image(), skin->Groups(g)->Elements(e)->Glyph()})
        image->Texture();
  return true;
}

// A picture whose chunks do not hold together is refused with the skin, not
// handed to the system's decoder, which trusts the chunk lengths.
TEST(dxSkinDamagedData, APictureWithDamagedChunksIsRefusedWithItsSkin) {
  REQUIRE_SKIN_ENGINE();
  const std::string whole = SmallSkinBytes();
  const size_t png = whole.find("\x89PNG");
  ASSERT_NE(png, std::string::npos);
  auto chunkAt = [&](const char* type) { return whole.find(type, png) - 4; };
  struct TCase {
    const char* name;
    void (*damage)(std::string&, size_t chunk);
    const char* chunk;
  };
  const TCase cases[] = {
      {"image data longer than the picture", [](std::string& b, size_t at) { b[at] = 0x7F; }, "IDAT"},
      {"header checksum wrong", [](std::string& b, size_t at) { b[at + 8 + 13] ^= 0x01; }, "IHDR"},
      {"no end chunk", [](std::string& b, size_t at) { b[at + 4] = 'i'; }, "IEND"},
      {"a chunk type that is no name", [](std::string& b, size_t at) { b[at + 6] = '4'; }, "IDAT"},
  };
  for (const TCase& c : cases) {
    std::string bytes = whole;
    c.damage(bytes, chunkAt(c.chunk));
    auto stream = StreamOf(bytes);
    auto skin = MakeOwned<TdxSkin>(L"Kept", false, nullptr);
    EXPECT_THROW(skin->LoadFromStream(stream.get()), EdxSkin) << c.name;
    EXPECT_EQ(skin->GroupCount(), 0) << c.name;
  }
  EXPECT_TRUE(ReadAndDecode(whole));
}

// Mutated copies of a small skin, most edits landing in its picture, and the
// inputs that once broke the reader: each is read or refused, and what is
// read decodes without taking the process down.
TEST(dxSkinDamagedData, MutatedSmallSkinsAreReadOrRefusedAndTheirPicturesDecode) {
  REQUIRE_SKIN_ENGINE();
  for (const auto& [name, bytes] : mutation::RegressionInputs(L"skin"))
    EXPECT_FALSE(ReadAndDecode(std::string(bytes.begin(), bytes.end()))) << std::string(name.begin(), name.end());
  const std::string whole = SmallSkinBytes();
  const mutation::Bytes original(whole.begin(), whole.end());
  std::mt19937 random(20261213);
  int read = 0;
  for (int round = 0; round < 400; ++round) {
    mutation::Bytes bytes = original;
    mutation::Mutate(bytes, random);
    read += ReadAndDecode(std::string(bytes.begin(), bytes.end())) ? 1 : 0;
  }
  // Edits in names and colours still read: the loop reaches the decoder.
  EXPECT_GT(read, 0);
}

TEST(dxSkinDamagedData, MutatedCopiesOfTheBuiltInSkinAreReadOrRefused) {
  REQUIRE_SKIN_ENGINE();
  ReadMutations(BuiltInBytes(), false, 20261210);
}

TEST(dxSkinDamagedData, MutatedContainersAreReadOrRefused) {
  REQUIRE_SKIN_ENGINE();
  auto skin = MakeOwned<TdxSkin>(L"Small", false, nullptr);
  TMemoryStream full;
  full.WriteBuffer(BuiltInBytes().data(), NativeInt(BuiltInBytes().size()));
  full.SetPosition(0);
  skin->LoadFromStream(&full);
  TMemoryStream container;
  {
    TdxSkinBinaryWriter writer(&container);
    writer.AddSkin(skin.get());
    writer.AddSkin(skin.get());
  }
  ReadMutations(Bytes(container), true, 7);
}

}  // namespace

namespace {

struct TFreedUnderLockCase {
  const char* name;
  void (*act)(TdxSkin*, TMemoryStream*);
  const void* (*member)(TdxSkinInfo*);
};

// Content freed while the skin's owner holds its changes back (a skin read
// anew, an element, a group's elements, a colour, an element's property):
// the members let go at once, not at the owner's EndUpdate, when they are
// resolved anew.
TEST(dxSkinInfo, ContentFreedUnderALockLeavesNoMemberOnIt) {
  REQUIRE_SKIN_ENGINE();
  const TFreedUnderLockCase cases[] = {
      {"read anew", [](TdxSkin* s, TMemoryStream* m) { m->SetPosition(0), s->LoadFromStream(m); },
       [](TdxSkinInfo* i) -> const void* { return i->Bar; }},
      {"element deleted",
       [](TdxSkin* s, TMemoryStream*) { s->GetGroupByName(L"Bars")->RemoveElement(s->GetGroupByName(L"Bars")->GetElementByName(L"Bar")); },
       [](TdxSkinInfo* i) -> const void* { return i->Bar; }},
      {"group cleared", [](TdxSkin* s, TMemoryStream*) { s->GetGroupByName(L"Bars")->Clear(); },
       [](TdxSkinInfo* i) -> const void* { return i->Bar; }},
      {"colour deleted", [](TdxSkin* s, TMemoryStream*) { s->DeleteProperty(s->GetColorByName(L"ContentColor")); },
       [](TdxSkinInfo* i) -> const void* { return i->ContentColor; }},
      {"element property deleted",
       [](TdxSkin* s, TMemoryStream*) {
         TdxSkinElement* button = s->GetGroupByName(L"Common")->GetElementByName(L"Button");
         button->DeleteProperty(button->GetPropertyByName(L"DisabledText"));
       },
       [](TdxSkinInfo* i) -> const void* { return i->ButtonDisabled; }},
  };
  for (const TFreedUnderLockCase& c : cases) {
    auto* skin = Make<TdxSkin>(L"A", false, nullptr);
    skin->AddColor(L"ContentColor", clRed);
    skin->AddGroup(L"Common")->AddElement(L"Button")->AddProperty(L"DisabledText", TdxSkinColor::StaticClass());
    auto info = InfoOf(skin);
    TMemoryStream stream;
    skin->SaveToStream(&stream);
    ASSERT_TRUE(c.member(info.get())) << c.name;
    skin->BeginUpdate();
    c.act(skin, &stream);
    EXPECT_EQ(c.member(info.get()), nullptr) << c.name;
    EXPECT_EQ(info->ScrollBar_Elements[0][sbpLineUp], nullptr) << c.name;
    skin->EndUpdate();
    EXPECT_TRUE(info->Bar) << c.name;
  }
}

}  // namespace

namespace {

// A listener that reads the skin anew, or clears it, while the skin tells its
// listeners of a change: the tables told before it end up resolved on what
// the skin then holds, not without any member.
TEST(dxSkinInfo, ASkinReadAnewOrClearedByAListenerOfItsChangeIsResolvedAgain) {
  REQUIRE_SKIN_ENGINE();
  struct TRefill : IdxSkinChangeListener {
    TMemoryStream* stream = nullptr;
    int told = 0;
    void HandleSkinChange(TdxSkin* s) override {
      if (++told > 1) return;
      if (stream) {
        stream->SetPosition(0);
        s->LoadFromStream(stream);
      } else {
        s->Clear();
      }
    }
  };
  for (bool readAnew : {true, false}) {
    auto* skin = Make<TdxSkin>(L"A", false, nullptr);
    skin->AddColor(L"ContentColor", clRed);
    skin->AddGroup(L"Bars")->AddElement(L"Bar");
    TMemoryStream stream;
    skin->SaveToStream(&stream);
    auto info = InfoOf(skin);
    TRefill refill;
    refill.stream = readAnew ? &stream : nullptr;
    skin->AddListener(&refill);
    skin->GetGroupByName(L"Bars")->GetElementByName(L"Bar")->SetTextColor(clBlue);
    TdxSkinControlGroup* bars = skin->GetGroupByName(L"Bars");
    ASSERT_TRUE(bars) << readAnew;
    EXPECT_EQ(info->Group_Bars, bars) << readAnew;
    EXPECT_EQ(info->Bar, bars->GetElementByName(L"Bar")) << readAnew;
    EXPECT_TRUE(info->Bar) << readAnew;
    EXPECT_EQ(info->ContentColor, skin->GetColorByName(L"ContentColor")) << readAnew;
    EXPECT_EQ(refill.told, 2) << readAnew;
    skin->RemoveListener(&refill);
  }
}

// Clearing a skin, a group or an element from code is a change like any
// other: the tables are resolved on what is left (stand-ins where the skin
// now lacks an element) and the look-and-feels drawn from it hear of it,
// instead of the tables left without any member until some later change.
TEST(dxSkinInfo, ClearingASkinAGroupOrAnElementIsAnnounced) {
  REQUIRE_SKIN_ENGINE();
  struct TCounter : IdxSkinChangeListener {
    int told = 0;
    void HandleSkinChange(TdxSkin*) override { ++told; }
  };
  struct TCase {
    const char* name;
    void (*clear)(TdxSkin*);
  };
  const TCase cases[] = {
      {"skin", [](TdxSkin* s) { s->Clear(); }},
      {"group", [](TdxSkin* s) { s->GetGroupByName(L"Bars")->Clear(); }},
      {"element", [](TdxSkin* s) { s->GetGroupByName(L"Bars")->GetElementByName(L"Bar")->Clear(); }},
  };
  for (const TCase& c : cases) {
    auto* skin = Make<TdxSkin>(L"A", false, nullptr);
    skin->AddColor(L"ContentColor", clRed);
    skin->AddGroup(L"Bars")->AddElement(L"Bar")->AddProperty(L"Offset", TdxSkinIntegerProperty::StaticClass());
    auto info = InfoOf(skin);
    TCounter counter;
    skin->AddListener(&counter);
    c.clear(skin);
    EXPECT_EQ(counter.told, 1) << c.name;
    EXPECT_TRUE(info->Bar) << c.name;
    EXPECT_TRUE(info->Group_Bars) << c.name;
    skin->RemoveListener(&counter);
  }
}

}  // namespace

namespace {

// Content freed while its own group or element holds its changes back: the
// skin hears of nothing until that EndUpdate, yet the members must let go of
// what went at once, or a paint meanwhile draws with a freed element.
TEST(dxSkinInfo, ContentFreedUnderALockOfItsGroupOrElementLeavesNoMemberOnIt) {
  REQUIRE_SKIN_ENGINE();
  struct TCase {
    const char* name;
    // Locks its holder, frees the content, and returns the holder to unlock.
    TdxSkinPersistent* (*act)(TdxSkin*);
    const void* (*member)(TdxSkinInfo*);
  };
  const TCase cases[] = {
      {"element deleted under its group's lock",
       [](TdxSkin* s) -> TdxSkinPersistent* {
         TdxSkinControlGroup* bars = s->GetGroupByName(L"Bars");
         bars->BeginUpdate();
         bars->RemoveElement(bars->GetElementByName(L"Bar"));
         return bars;
       },
       [](TdxSkinInfo* i) -> const void* { return i->Bar; }},
      {"group cleared under its own lock",
       [](TdxSkin* s) -> TdxSkinPersistent* {
         TdxSkinControlGroup* common = s->GetGroupByName(L"Common");
         common->BeginUpdate();
         common->Clear();
         return common;
       },
       [](TdxSkinInfo* i) -> const void* { return i->ButtonElements; }},
      {"element property deleted under the element's lock",
       [](TdxSkin* s) -> TdxSkinPersistent* {
         TdxSkinElement* button = s->GetGroupByName(L"Common")->GetElementByName(L"Button");
         button->BeginUpdate();
         button->DeleteProperty(button->GetPropertyByName(L"DisabledText"));
         return button;
       },
       [](TdxSkinInfo* i) -> const void* { return i->ButtonDisabled; }},
  };
  for (const TCase& c : cases) {
    auto* skin = Make<TdxSkin>(L"A", false, nullptr);
    skin->AddGroup(L"Bars")->AddElement(L"Bar");
    skin->AddGroup(L"Common")->AddElement(L"Button")->AddProperty(L"DisabledText", TdxSkinColor::StaticClass());
    auto info = InfoOf(skin);
    ASSERT_TRUE(c.member(info.get())) << c.name;
    TdxSkinPersistent* holder = c.act(skin);
    EXPECT_EQ(c.member(info.get()), nullptr) << c.name;
    EXPECT_EQ(info->ScrollBar_Elements[0][sbpLineUp], nullptr) << c.name;
    holder->EndUpdate();
    EXPECT_TRUE(info->Bar) << c.name;
  }
}

}  // namespace

namespace {

// Another listener of the skin raises while the new table resolves it: the
// table that failed to come into being does not stay among the skin's
// listeners (the skin's next change would call into freed memory), and the
// skin it was given, and so owns, goes with it.
TEST(dxSkinInfo, ATableWhoseResolutionRaisesLeavesNothingBehind) {
  REQUIRE_SKIN_ENGINE();
  struct TRaiseOnce : IdxSkinChangeListener {
    int count = 0;
    void HandleSkinChange(TdxSkin*) override {
      if (count++ == 0) throw Exception(L"listener failed");
    }
  } raiser;
  auto* skin = Make<TdxSkin>(L"A", false, nullptr);
  skin->AddGroup(L"Bars")->AddElement(L"Bar");
  skin->AddListener(&raiser);
  TAliveScope alive{skin};
  EXPECT_THROW(Make<TdxSkinInfo>(skin), Exception);
  EXPECT_EQ(raiser.count, 1);
  EXPECT_FALSE(alive);
  if (alive) {
    // Without the clean-up: the skin's next change must not reach the table.
    skin->RemoveListener(&raiser);
    EXPECT_EQ(skin->ListenerCount(), 0);
  }
}

}  // namespace

namespace {

// An element freed with no lock held, where a listener ahead of the table
// raises on the change that follows: the table never hears of that change,
// yet none of its members may be left on the freed element.
TEST(dxSkinInfo, AFreeWhoseChangeNoticeARaisingListenerCutsShortLeavesNoMemberOnIt) {
  REQUIRE_SKIN_ENGINE();
  struct TRaising : IdxSkinChangeListener {
    void HandleSkinChange(TdxSkin*) override { throw Exception(L"listener failed"); }
  } raiser;
  auto* skin = Make<TdxSkin>(L"A", false, nullptr);
  TdxSkinControlGroup* bars = skin->AddGroup(L"Bars");
  bars->AddElement(L"Bar");
  auto info = InfoOf(skin);
  skin->RemoveListener(info.get());
  skin->AddListener(&raiser);
  skin->AddListener(info.get());
  ASSERT_TRUE(info->Bar);
  EXPECT_THROW(bars->RemoveElement(info->Bar), Exception);
  EXPECT_EQ(info->Bar, nullptr);
  EXPECT_EQ(info->ScrollBar_Elements[0][sbpLineUp], nullptr);
  skin->RemoveListener(&raiser);
}

}  // namespace

namespace {

// The picture of a stand-in cannot be made for want of system resources: the
// resolution raises, but the group it was adding the stand-in to holds its
// changes back no longer, so the skin's later changes still reach the table.
TEST(dxSkinInfo, AStandInWhosePictureFailsLeavesNoGroupLocked) {
  REQUIRE_SKIN_ENGINE();
  auto info = InfoOf(nullptr);
  auto* skin = Make<TdxSkin>(L"A", false, nullptr);
  skin->AddGroup(L"Bars")->AddElement(L"Bar");
  GdiAccounting::FailCreations(0, LONG_MAX);
  EXPECT_THROW(info->SetSkin(skin), EOutOfResources);
  const long injected = GdiAccounting::InjectedFailures();
  GdiAccounting::ResetFailures();
  EXPECT_GT(injected, 0);
  for (int i = 0; i < skin->GroupCount(); ++i) EXPECT_EQ(skin->Groups(i)->LockCount(), 0) << i;
  TNoticeCounter notices;
  skin->AddListener(&notices);
  skin->GetGroupByName(L"Bars")->GetElementByName(L"Bar")->SetColor(clRed);
  EXPECT_EQ(notices.count, 1);
  skin->RemoveListener(&notices);
  info.reset();
}

}  // namespace
