// Element drawing, pixel by pixel on 32-bit DIBs: which frame of a strip a
// state and an image index draw, the nine-part cut, tiles anchored at the
// destination's corner, the stand-in element; and the caches' renderings.
#include "tests/skins/SkinsTestSupport.h"
#include "tests/support/FreedMemory.h"

using namespace skintest;

namespace {

Owned<TdxSkin> NewDrawSkin() { return MakeOwned<TdxSkin>(L"Draw", false, nullptr); }

struct TFrameCase {
  const char* name;
  TdxSkinImageLayout layout;
  TdxSkinElementStates states;
  int imageCount;
  int width, height;
  TdxSkinElementState state;
  int imageIndex;
  TRect expected;
};

TEST(dxSkinImageFrames, StateAndImageIndexChooseTheFrame) {
  const TFrameCase cases[] = {
      {"vertical, second state", ilVertical, {esNormal, esPressed}, 1, 10, 40, esPressed, 0, TRect(0, 20, 10, 40)},
      {"absent state falls back", ilVertical, {esNormal, esPressed}, 1, 10, 40, esHot, 0, TRect(0, 0, 10, 20)},
      {"second block", ilHorizontal, {esNormal, esHot, esPressed}, 2, 120, 10, esHot, 1, TRect(80, 0, 100, 10)},
      {"leftover pixels unused", ilHorizontal, {esNormal, esHot}, 1, 25, 10, esHot, 0, TRect(12, 0, 24, 10)},
      {"no states: whole texture", ilHorizontal, {}, 3, 30, 10, esPressed, 2, TRect(0, 0, 30, 10)},
      {"lowest present state", ilHorizontal, {esHot, esDisabled}, 1, 20, 10, esNormal, 0, TRect(0, 0, 10, 10)},
  };
  for (const TFrameCase& c : cases) {
    auto skin = NewDrawSkin();
    TdxSkinElement* e = skin->AddGroup(L"G")->AddElement(L"E");
    e->SetImageCount(c.imageCount);
    e->Image()->SetImageLayout(c.layout);
    e->Image()->SetStates(c.states);
    SetTexture(e->Image(), c.width, c.height, [](int, int) { return Rgb(1, 2, 3); });
    EXPECT_EQ(e->Image()->StateBounds(c.imageIndex, c.state), c.expected) << c.name;
  }
}

struct TCutCase {
  const char* name;
  TRect rect, margins;
  bool shrink;
  TRect expected[9];
  bool visible[9];
};

TEST(dxSkinNineParts, MarginsCutTheRectangle) {
  const TCutCase cases[] = {
      {"plain", TRect(0, 0, 10, 10), TRect(2, 3, 4, 1), true,
       {TRect(0, 0, 2, 3), TRect(0, 3, 2, 9), TRect(0, 9, 2, 10), TRect(2, 0, 6, 3), TRect(2, 3, 6, 9),
        TRect(2, 9, 6, 10), TRect(6, 0, 10, 3), TRect(6, 3, 10, 9), TRect(6, 9, 10, 10)},
       {true, true, true, true, true, true, true, true, true}},
      // 6 + 6 on 8: each margin loses MulDiv(6, 4, 12) = 2; the centre column vanishes.
      {"margins larger than the width", TRect(0, 0, 8, 20), TRect(6, 0, 6, 0), true,
       {TRect(), TRect(0, 0, 4, 20), TRect(), TRect(), TRect(4, 0, 4, 20), TRect(), TRect(), TRect(4, 0, 8, 20),
        TRect()},
       {false, true, false, false, false, false, false, true, false}},
      {"source cut keeps its margins", TRect(0, 0, 8, 8), TRect(6, 0, 6, 0), false,
       {TRect(), TRect(0, 0, 6, 8), TRect(), TRect(), TRect(6, 0, 6, 8), TRect(), TRect(), TRect(6, 0, 8, 8),
        TRect()},
       {false, true, false, false, false, false, false, true, false}},
      {"negative margins count as none", TRect(0, 0, 10, 10), TRect(-3, -3, -3, -3), true,
       {TRect(), TRect(), TRect(), TRect(), TRect(0, 0, 10, 10), TRect(), TRect(), TRect(), TRect()},
       {false, false, false, false, true, false, false, false, false}},
      {"margins near the integer range shrink without overflow", TRect(0, 0, 10, 10),
       TRect(INT_MAX, 0, INT_MAX, 0), true,
       {TRect(), TRect(0, 0, 5, 10), TRect(), TRect(), TRect(), TRect(), TRect(), TRect(5, 0, 10, 10), TRect()},
       {false, true, false, false, false, false, false, true, false}},
  };
  for (const TCutCase& c : cases) {
    TdxSkinPartsVisibility visibility;
    std::fill(std::begin(visibility), std::end(visibility), true);
    TdxSkinNineParts parts;
    dxSkinCutNineParts(c.rect, c.margins, c.shrink, visibility, parts);
    for (int i = 0; i < 9; ++i) {
      EXPECT_EQ(visibility[i], c.visible[i]) << c.name << " part " << i;
      if (c.visible[i]) {
        EXPECT_EQ(parts[i], c.expected[i]) << c.name << " part " << i;
      }
    }
  }
}

TEST(dxSkinElementDrawing, TheStateDrawsItsOwnFrame) {
  REQUIRE_SKIN_ENGINE();
  auto skin = NewDrawSkin();
  TdxSkinElement* e = skin->AddGroup(L"G")->AddElement(L"E");
  e->Image()->SetStates({esNormal, esHot, esPressed, esDisabled});
  SetTexture(e->Image(), 40, 10, [](int x, int) { return FrameColor(x / 10); });
  const std::pair<TdxSkinElementState, int> cases[] = {{esNormal, 0}, {esHot, 1}, {esPressed, 2}, {esDisabled, 3},
                                                       {esChecked, 0}};
  for (auto [state, frame] : cases) {
    TSkinDib dib(30, 30);
    dib.Fill(0);
    e->Draw(dib.DC(), TRect(5, 5, 25, 25), 0, state);
    EXPECT_EQ(dib.At(15, 15), FrameColor(frame)) << int(state);
    EXPECT_EQ(dib.At(2, 2), 0u) << int(state);
  }
}

TEST(dxSkinElementDrawing, FillBordersAndGlyphInsideTheContentOffset) {
  REQUIRE_SKIN_ENGINE();
  auto skin = NewDrawSkin();
  TdxSkinElement* e = skin->AddGroup(L"G")->AddElement(L"E");
  e->SetColor(RGB(0, 0, 255));
  e->Borders()->Left()->SetColor(RGB(255, 0, 0));
  e->Borders()->Left()->SetThin(2);
  e->Borders()->Bottom()->SetColor(RGB(0, 255, 0));
  e->SetContentOffset(TRect(5, 5, 5, 5));
  e->Glyph()->SetStretch(smNoResize);
  SetTexture(e->Glyph(), 4, 4, [](int, int) { return Rgb(255, 255, 0); });
  TSkinDib dib(20, 20);
  dib.Fill(0);
  e->Draw(dib.DC(), TRect(0, 0, 20, 20));
  EXPECT_EQ(dib.At(1, 10), Rgb(255, 0, 0));
  EXPECT_EQ(dib.At(2, 10), Rgb(0, 0, 255));
  EXPECT_EQ(dib.At(10, 19), Rgb(0, 255, 0));
  EXPECT_EQ(dib.At(6, 6), Rgb(0, 0, 255));
  EXPECT_EQ(dib.At(9, 9), Rgb(255, 255, 0));  // 4 x 4 centred in (5, 5, 15, 15)
  EXPECT_EQ(dib.At(8, 8), Rgb(255, 255, 0));
  EXPECT_EQ(dib.At(7, 7), Rgb(0, 0, 255));
}

TEST(dxSkinElementDrawing, TilesStartAtTheDestinationsCorner) {
  REQUIRE_SKIN_ENGINE();
  auto skin = NewDrawSkin();
  TdxSkinElement* e = skin->AddGroup(L"G")->AddElement(L"E");
  e->Image()->SetStretch(smTile);
  // A 4 x 4 texture: left half red, right half blue.
  SetTexture(e->Image(), 4, 4, [](int x, int) { return x < 2 ? Rgb(255, 0, 0) : Rgb(0, 0, 255); });
  TSkinDib dib(30, 10);
  dib.Fill(0);
  e->Draw(dib.DC(), TRect(3, 0, 13, 4));
  const std::pair<int, DWORD> cases[] = {{3, Rgb(255, 0, 0)}, {4, Rgb(255, 0, 0)}, {5, Rgb(0, 0, 255)},
                                         {7, Rgb(255, 0, 0)}, {10, Rgb(0, 0, 255)}, {11, Rgb(255, 0, 0)},
                                         {12, Rgb(255, 0, 0)}, {13, 0}};
  for (auto [x, color] : cases) EXPECT_EQ(dib.At(x, 2), color) << x;
}

GpStatus WINAPI NoTextureBrush(GpImage*, GpWrapMode, INT, INT, INT, INT, GpTexture**) { return 3; }  // OutOfMemory

// A tiled destination far larger than anything that can show (the background
// of a whole scrolled area) is tiled where it shows only: nothing is made at
// its full size, and the pattern still starts at its corner.
TEST(dxSkinElementDrawing, AHugeTiledDestinationIsTiledWhereItShows) {
  REQUIRE_SKIN_ENGINE();
  auto skin = NewDrawSkin();
  TdxSkinElement* e = skin->AddGroup(L"G")->AddElement(L"E");
  e->Image()->SetStretch(smTile);
  // A 4 x 4 texture: left half red, right half blue.
  SetTexture(e->Image(), 4, 4, [](int x, int) { return x < 2 ? Rgb(255, 0, 0) : Rgb(0, 0, 255); });
  // The last is wider than the int range: its width cannot be worked out in one.
  const TRect destinations[] = {TRect(0, 0, 40000, 40000), TRect(-39999, -5, 40001, 40000),
                                TRect(-2000000001, -5, 2000000000, 40000)};
  const auto savedTexture = GdipCreateTexture2I;
  // With a texture brush, and tile by tile where none can be made.
  for (bool brush : {true, false})
    for (const TRect& d : destinations) {
      if (!brush) GdipCreateTexture2I = &NoTextureBrush;
      TSkinDib dib(12, 6);
      dib.Fill(0);
      try {
        e->Draw(dib.DC(), d);
      } catch (...) {
        GdipCreateTexture2I = savedTexture;
        throw;
      }
      GdipCreateTexture2I = savedTexture;
      for (int x = 0; x < 12; ++x) {
        const int column = int((Int64(x) - d.Left) % 4);
        EXPECT_EQ(dib.At(x, 3), column < 2 ? Rgb(255, 0, 0) : Rgb(0, 0, 255)) << brush << " " << d.Left << " " << x;
      }
    }
}

// A stretched destination wider than the int range (its width no int at all)
// shows the piece of the picture that stretches onto what is visible.
TEST(dxSkinElementDrawing, AHugeStretchedDestinationShowsItsVisiblePiece) {
  REQUIRE_SKIN_ENGINE();
  auto skin = NewDrawSkin();
  TdxSkinElement* e = skin->AddGroup(L"G")->AddElement(L"E");
  e->Image()->SetStretch(smStretch);
  // A 4 x 4 texture: left half red, right half blue. Stretched up, its first
  // three columns cover the destination, each a third of it.
  SetTexture(e->Image(), 4, 4, [](int x, int) { return x < 2 ? Rgb(255, 0, 0) : Rgb(0, 0, 255); });
  const struct {
    TRect Dest;
    DWORD Colour;   // of the source column at x = 0: 1.0 and 2.75 columns in
  } cases[] = {
      {TRect(-716000000, -5, 1432000000, 40000), Rgb(255, 0, 0)},
      {TRect(-1980000000, -5, 180000000, 40000), Rgb(0, 0, 255)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Dest.Left);
    TSkinDib dib(12, 6);
    dib.Fill(0);
    e->Draw(dib.DC(), c.Dest);
    for (int x = 0; x < 12; x += 11)
      for (int y = 0; y < 6; y += 5) EXPECT_EQ(dib.At(x, y), c.Colour) << x << ", " << y;
  }
}

TEST(dxSkinElementDrawing, AnEmptyImageWithAGradientFillsOnlyTheCentre) {
  REQUIRE_SKIN_ENGINE();
  auto skin = NewDrawSkin();
  TdxSkinElement* e = skin->AddGroup(L"G")->AddElement(L"E");
  e->Image()->SetMargins(TRect(3, 3, 3, 3));
  e->Image()->SetGradientBeginColor(RGB(0, 128, 0));
  e->Image()->SetGradientEndColor(clDefault);  // a plain fill of the first colour
  TSkinDib dib(20, 20);
  dib.Fill(0);
  e->Draw(dib.DC(), TRect(0, 0, 20, 20));
  EXPECT_EQ(dib.At(10, 10), Rgb(0, 128, 0));
  EXPECT_EQ(dib.At(3, 3), Rgb(0, 128, 0));
  EXPECT_EQ(dib.At(2, 10), 0u);
  EXPECT_EQ(dib.At(10, 17), 0u);
}

TEST(dxSkinElementDrawing, TheStandInIsWhiteWithARedFrame) {
  TSkinDib dib(10, 10);
  dib.Fill(0);
  dxSkinEmptyElement()->Draw(dib.DC(), TRect(1, 1, 9, 9));
  EXPECT_EQ(dib.At(1, 5), Rgb(255, 0, 0));
  EXPECT_EQ(dib.At(8, 8), Rgb(255, 0, 0));
  EXPECT_EQ(dib.At(4, 4), Rgb(255, 255, 255));
  EXPECT_EQ(dib.At(0, 0), 0u);
}

TEST(dxSkinElementCache, TheListKeepsTheLastEightRenderings) {
  REQUIRE_SKIN_ENGINE();
  auto skin = NewDrawSkin();
  TdxSkinElement* e = skin->AddGroup(L"G")->AddElement(L"E");
  e->SetColor(RGB(10, 20, 30));
  TdxSkinElementCacheList list;
  TSkinDib dib(100, 20);
  auto renders = [&](const TRect& r, TdxSkinElementState state = esNormal) {
    const int before = TdxSkinElementCache::RenderCount();
    list.DrawElement(dib.DC(), e, r, state);
    return TdxSkinElementCache::RenderCount() - before;
  };
  for (int i = 0; i < 9; ++i) EXPECT_EQ(renders(TRect(i * 10, 0, i * 10 + 8, 8)), 1) << i;
  EXPECT_EQ(list.Count(), 8);
  EXPECT_EQ(renders(TRect(80, 0, 88, 8)), 0);   // the newest: a copy
  EXPECT_EQ(renders(TRect(0, 0, 8, 8)), 1);     // the first went out
  EXPECT_EQ(renders(TRect(20, 0, 28, 8), esHot), 1);
  EXPECT_EQ(renders(TRect(20, 0, 28, 8), esHot), 0);
  EXPECT_EQ(dib.At(24, 4), Rgb(10, 20, 30));
  list.Flush();
  EXPECT_EQ(list.Count(), 0);
}

// A limit below one would free the rendering just made before it is drawn:
// it is refused and the limit stays. A lower limit lets the oldest go at
// once and keeps the newest.
TEST(dxSkinElementCache, TheLimitIsAtLeastOneAndALowerOneDropsTheOldest) {
  REQUIRE_SKIN_ENGINE();
  auto skin = NewDrawSkin();
  TdxSkinElement* e = skin->AddGroup(L"G")->AddElement(L"E");
  e->SetColor(RGB(10, 20, 30));
  TdxSkinElementCacheList list;
  TSkinDib dib(60, 10);
  TFreedMemoryKept kept;
  for (int limit : {0, -1}) {
    EXPECT_THROW(list.SetCacheListLimit(limit), EdxSkin) << limit;
    EXPECT_EQ(list.CacheListLimit(), 8);
  }
  for (int i = 0; i < 5; ++i) list.DrawElement(dib.DC(), e, TRect(i * 10, 0, i * 10 + 8, 8));
  list.SetCacheListLimit(2);
  EXPECT_EQ(list.Count(), 2);
  const int before = TdxSkinElementCache::RenderCount();
  list.DrawElement(dib.DC(), e, TRect(40, 0, 48, 8));
  EXPECT_EQ(TdxSkinElementCache::RenderCount() - before, 0);  // the newest stayed
  list.SetCacheListLimit(1);
  list.DrawElement(dib.DC(), e, TRect(50, 0, 58, 8));
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(dib.At(54, 4), Rgb(10, 20, 30));
}

}  // namespace

// An element class whose objects are all made in the same place, as the heap
// may well make an element where one was freed just before.
alignas(std::max_align_t) unsigned char samePlaceElementMemory[1024];

class TTestSamePlaceElement : public TdxSkinElement {
  DECLARE_CLASS(TTestSamePlaceElement, TdxSkinElement)

 public:
  static void* operator new(std::size_t) { return samePlaceElementMemory; }
  static void operator delete(void*) {}
};

IMPLEMENT_CLASS(TTestSamePlaceElement, TdxSkinElement, (ConstructPlain<TTestSamePlaceElement>))
static_assert(sizeof(TTestSamePlaceElement) <= sizeof(samePlaceElementMemory));

namespace {

// A rendering is kept only while its element looks as it did: painters that
// hold a cache across a change of the skin (a toolbar's background, a scroll
// bar's) show the element as it is now, also when the element went and
// another was made in its place.
TEST(dxSkinElementCache, AChangedOrReplacedElementIsRenderedAnew) {
  REQUIRE_SKIN_ENGINE();
  struct TChange {
    const char* name;
    TdxSkinElement* (*act)(TdxSkinControlGroup*, TdxSkinElement*);
  };
  const TChange changes[] = {
      {"colour", [](TdxSkinControlGroup*, TdxSkinElement* e) {
         e->SetColor(RGB(0, 0, 200));
         return e;
       }},
      {"picture", [](TdxSkinControlGroup*, TdxSkinElement* e) {
         SetTexture(e->Image(), 4, 4, [](int, int) { return Rgb(0, 0, 200); });
         return e;
       }},
      {"border", [](TdxSkinControlGroup*, TdxSkinElement* e) {
         e->Borders()->Left()->SetColor(RGB(0, 0, 200));
         e->Borders()->Left()->SetThin(8);
         return e;
       }},
      {"element replaced", [](TdxSkinControlGroup* g, TdxSkinElement* e) {
         g->RemoveElement(e);
         TdxSkinElement* other = g->AddElementEx(L"E", TTestSamePlaceElement::StaticClass());
         other->SetColor(RGB(0, 0, 200));
         EXPECT_EQ(other, e);
         return other;
       }},
  };
  for (const TChange& c : changes)
    for (bool inList : {false, true}) {
      auto skin = NewDrawSkin();
      TdxSkinControlGroup* group = skin->AddGroup(L"G");
      TdxSkinElement* e = group->AddElementEx(L"E", TTestSamePlaceElement::StaticClass());
      e->SetColor(RGB(200, 0, 0));
      TdxSkinElementCache cache;
      TdxSkinElementCacheList list;
      TSkinDib dib(10, 10);
      auto draw = [&](TdxSkinElement* element) {
        if (inList)
          list.DrawElement(dib.DC(), element, TRect(0, 0, 8, 8));
        else
          cache.DrawEx(dib.DC(), element, TRect(0, 0, 8, 8));
      };
      draw(e);
      ASSERT_EQ(dib.At(4, 4), Rgb(200, 0, 0));
      TdxSkinElement* now = c.act(group, e);
      draw(now);
      EXPECT_EQ(dib.At(4, 4), Rgb(0, 0, 200)) << c.name << (inList ? " (list)" : "");
      // Unchanged, it is copied again.
      const int before = TdxSkinElementCache::RenderCount();
      draw(now);
      EXPECT_EQ(TdxSkinElementCache::RenderCount() - before, 0) << c.name;
    }
}

}  // namespace

namespace {

GpStatus WINAPI NotImplementedDraw(GpGraphics*, GpImage*, INT, INT, INT, INT, INT, INT, INT, INT, GpUnit,
                                   const GpImageAttributes*, GpDrawImageAbort, void*) {
  return 6;  // NotImplemented
}

TEST(dxSkinElementDrawing, AGdiPlusCallThatIsNotImplementedFallsBackToGdi) {
  REQUIRE_SKIN_ENGINE();
  auto skin = MakeOwned<TdxSkin>(L"Draw", false, nullptr);
  TdxSkinElement* e = skin->AddGroup(L"G")->AddElement(L"E");
  e->Image()->SetStates({esNormal, esHot});
  SetTexture(e->Image(), 20, 10, [](int x, int) { return FrameColor(x / 10); });
  e->Borders()->Top()->SetColor(RGB(255, 0, 0));
  auto saved = GdipDrawImageRectRectI;
  GdipDrawImageRectRectI = &NotImplementedDraw;
  TSkinDib dib(20, 20);
  dib.Fill(0);
  try {
    e->Draw(dib.DC(), TRect(0, 0, 20, 20), 0, esHot);
  } catch (...) {
    GdipDrawImageRectRectI = saved;
    throw;
  }
  GdipDrawImageRectRectI = saved;
  EXPECT_EQ(dib.At(10, 10), FrameColor(1));
  EXPECT_EQ(dib.At(10, 0), Rgb(255, 0, 0));
}

GpStatus WINAPI FailingDraw(GpGraphics*, GpImage*, INT, INT, INT, INT, INT, INT, INT, INT, GpUnit,
                            const GpImageAttributes*, GpDrawImageAbort, void*) {
  return 7;  // Win32Error
}

// A rendering that GDI+ fails part of the way is not kept: the next draw of
// the same element renders it whole, opaque or with alpha.
TEST(dxSkinElementCache, ARenderingCutShortByAnErrorIsMadeAnew) {
  REQUIRE_SKIN_ENGINE();
  for (bool alpha : {false, true}) {
    auto skin = NewDrawSkin();
    TdxSkinElement* e = skin->AddGroup(L"G")->AddElement(L"E");
    SetTexture(e->Image(), 4, 4, [alpha](int x, int) { return alpha && x == 0 ? kTransparentTexel : Rgb(0, 200, 0); });
    ASSERT_EQ(e->IsAlphaUsed(), alpha);
    TdxSkinElementCacheList list;
    TSkinDib dib(10, 10);
    dib.Fill(0);
    auto saved = GdipDrawImageRectRectI;
    GdipDrawImageRectRectI = &FailingDraw;
    try {
      list.DrawElement(dib.DC(), e, TRect(0, 0, 8, 8));
      ADD_FAILURE() << "no error" << alpha;
    } catch (Exception&) {
    }
    GdipDrawImageRectRectI = saved;
    list.DrawElement(dib.DC(), e, TRect(0, 0, 8, 8));
    EXPECT_EQ(dib.At(5, 4), Rgb(0, 200, 0)) << alpha;
  }
}

}  // namespace

namespace {

// Widths a damaged or hostile skin file may hold: whatever they say, the
// element paints inside its own rectangle and nowhere else.
struct THostileCase {
  const char* name;
  void (*apply)(TdxSkinElement*);
};

TEST(dxSkinElementDrawing, HostileWidthsPaintOnlyInsideTheElement) {
  REQUIRE_SKIN_ENGINE();
  const THostileCase cases[] = {
      {"right border of thickness INT_MIN", [](TdxSkinElement* e) { e->Borders()->Right()->SetThin(INT_MIN); }},
      {"bottom border of thickness INT_MIN", [](TdxSkinElement* e) { e->Borders()->Bottom()->SetThin(INT_MIN); }},
      {"left border of thickness INT_MAX", [](TdxSkinElement* e) { e->Borders()->Left()->SetThin(INT_MAX); }},
      {"top border thicker than the element", [](TdxSkinElement* e) { e->Borders()->Top()->SetThin(1000); }},
      {"negative margins", [](TdxSkinElement* e) { e->Image()->SetMargins(TRect(-6, -6, -6, -6)); }},
      {"margins of INT_MAX", [](TdxSkinElement* e) { e->Image()->SetMargins(TRect(INT_MAX, INT_MAX, INT_MAX, INT_MAX)); }},
      {"margins of INT_MIN", [](TdxSkinElement* e) { e->Image()->SetMargins(TRect(INT_MIN, INT_MIN, INT_MIN, INT_MIN)); }},
      {"left margin INT_MAX, right INT_MIN",
       [](TdxSkinElement* e) { e->Image()->SetMargins(TRect(INT_MAX, 0, INT_MIN, 0)); }},
  };
  for (const THostileCase& c : cases) {
    for (TdxSkinStretchMode stretch : {smStretch, smTile}) {
      auto skin = NewDrawSkin();
      TdxSkinElement* e = skin->AddGroup(L"G")->AddElement(L"E");
      for (int i = 0; i < 4; ++i) e->Borders()->Items(TcxBorder(i))->SetColor(RGB(255, 0, 0));
      e->Image()->SetStretch(stretch);
      SetTexture(e->Image(), 12, 12, [](int, int) { return Rgb(0, 0, 255); });
      c.apply(e);
      TSkinDib dib(30, 30);
      dib.Fill(0);
      e->Draw(dib.DC(), TRect(10, 10, 20, 20));
      int outside = 0;
      for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
          if ((x < 10 || x >= 20 || y < 10 || y >= 20) && dib.At(x, y) != 0) ++outside;
      EXPECT_EQ(outside, 0) << c.name << ", stretch " << int(stretch);
    }
  }
}

}  // namespace

namespace {

// Content offsets read from a skin file: the glyph's rectangle never leaves
// the element and no side is worked out past the int range.
TEST(dxSkinContentRect, TheGlyphRectangleStaysInsideTheElement) {
  const struct {
    const char* name;
    TRect rect, offset, expected;
  } cases[] = {
      {"sound offsets", TRect(0, 0, 20, 20), TRect(2, 3, 4, 5), TRect(2, 3, 16, 15)},
      {"offsets filling the element", TRect(0, 0, 20, 20), TRect(8, 8, 8, 8), TRect(8, 8, 12, 12)},
      {"offsets passing each other", TRect(0, 0, 10, 10), TRect(8, 0, 8, 0), TRect(8, 0, 2, 10)},
      {"-1 on every side", TRect(0, 0, 20, 20), TRect(-1, -1, -1, -1), TRect(0, 0, 20, 20)},
      {"INT_MIN on every side", TRect(0, 0, 20, 20), TRect(INT_MIN, INT_MIN, INT_MIN, INT_MIN), TRect(0, 0, 20, 20)},
      {"INT_MAX on every side", TRect(0, 0, 20, 20), TRect(INT_MAX, INT_MAX, INT_MAX, INT_MAX), TRect(20, 20, 0, 0)},
      {"2^30 on every side", TRect(0, 0, 20, 20), TRect(1 << 30, 1 << 30, 1 << 30, 1 << 30), TRect(20, 20, 0, 0)},
      {"INT_MAX left, INT_MIN right", TRect(0, 0, 20, 20), TRect(INT_MAX, 0, INT_MIN, 0), TRect(20, 0, 20, 20)},
      {"element at the top of the range", TRect(INT_MAX - 10, INT_MAX - 10, INT_MAX, INT_MAX),
       TRect(INT_MAX, -5, INT_MIN, 3), TRect(INT_MAX, INT_MAX - 10, INT_MAX, INT_MAX - 3)},
      {"element at the bottom of the range", TRect(INT_MIN, INT_MIN, INT_MIN + 10, INT_MIN + 10),
       TRect(INT_MIN, INT_MAX, 4, INT_MAX), TRect(INT_MIN, INT_MIN + 10, INT_MIN + 6, INT_MIN)},
      {"element spanning the range", TRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX), TRect(INT_MAX, INT_MIN, -1, 1),
       TRect(-1, INT_MIN, INT_MAX, INT_MAX - 1)},
  };
  for (const auto& c : cases) EXPECT_EQ(dxSkinContentRect(c.rect, c.offset), c.expected) << c.name;
}

TEST(dxSkinElementDrawing, HostileContentOffsetsDrawTheGlyphOnlyInsideTheElement) {
  REQUIRE_SKIN_ENGINE();
  const DWORD image = Rgb(0, 0, 255), glyph = Rgb(255, 255, 0);
  const struct {
    const char* name;
    TRect offset;
    bool glyphShown;
  } cases[] = {
      {"sound offsets", TRect(3, 3, 3, 3), true},
      {"-1 on every side", TRect(-1, -1, -1, -1), true},
      {"INT_MIN on every side", TRect(INT_MIN, INT_MIN, INT_MIN, INT_MIN), true},
      {"INT_MAX on every side", TRect(INT_MAX, INT_MAX, INT_MAX, INT_MAX), false},
      {"2^30 on every side", TRect(1 << 30, 1 << 30, 1 << 30, 1 << 30), false},
      {"INT_MAX left, INT_MIN right", TRect(INT_MAX, 0, INT_MIN, 0), false},
      {"INT_MIN left and top, INT_MAX right and bottom", TRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX), false},
  };
  for (const auto& c : cases) {
    for (TdxSkinStretchMode stretch : {smStretch, smTile}) {
      auto skin = NewDrawSkin();
      TdxSkinElement* e = skin->AddGroup(L"G")->AddElement(L"E");
      SetTexture(e->Image(), 12, 12, [&](int, int) { return image; });
      SetTexture(e->Glyph(), 4, 4, [&](int, int) { return glyph; });
      e->Glyph()->SetStretch(stretch);
      e->SetContentOffset(c.offset);
      TSkinDib dib(30, 30);
      dib.Fill(0);
      e->Draw(dib.DC(), TRect(10, 10, 20, 20));
      int outside = 0;
      for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
          if ((x < 10 || x >= 20 || y < 10 || y >= 20) && dib.At(x, y) != 0) ++outside;
      EXPECT_EQ(outside, 0) << c.name << ", stretch " << int(stretch);
      EXPECT_EQ(dib.At(15, 15), c.glyphShown ? glyph : image) << c.name << ", stretch " << int(stretch);
    }
  }
}

// An image index far beyond the strip leaves the texture; in 32 bits the
// shift of 2^28 frames of 16 pixels wraps round to the first frame.
TEST(dxSkinElementDrawing, AnImageIndexFarBeyondTheStripDrawsNoFrame) {
  REQUIRE_SKIN_ENGINE();
  for (TdxSkinStretchMode stretch : {smStretch, smNoResize}) {
    auto skin = NewDrawSkin();
    TdxSkinElement* e = skin->AddGroup(L"G")->AddElement(L"E");
    e->Image()->SetStates({esNormal});
    e->Image()->SetStretch(stretch);
    SetTexture(e->Image(), 16, 16, [](int, int) { return Rgb(0, 0, 255); });
    const int index = 1 << 28;
    EXPECT_GE(e->Image()->StateBounds(index, esNormal).Left, 16) << int(stretch);
    TSkinDib dib(30, 30);
    dib.Fill(0);
    e->Draw(dib.DC(), TRect(7, 7, 23, 23), index);
    EXPECT_EQ(dib.At(15, 15), 0u) << int(stretch);
    e->Draw(dib.DC(), TRect(7, 7, 23, 23), 0);
    EXPECT_EQ(dib.At(15, 15), Rgb(0, 0, 255)) << int(stretch);
  }
}

}  // namespace

namespace {

// Painters move rectangles by a skin's offsets and widths; whatever those
// hold, the sides stay where a width or a height still fits an int.
TEST(dxSkinDeflatedRect, SidesStayWithinTheLimit) {
  constexpr int kMax = dxSkinMaxCoordinate;
  const struct {
    const char* name;
    TRect rect, offsets, deflated, inflated;
  } cases[] = {
      {"sound offsets", TRect(10, 20, 110, 220), TRect(1, 2, 3, 4), TRect(11, 22, 107, 216), TRect(9, 18, 113, 224)},
      {"negative offsets", TRect(10, 20, 110, 220), TRect(-1, -2, -3, -4), TRect(9, 18, 113, 224),
       TRect(11, 22, 107, 216)},
      {"INT_MIN offsets", TRect(0, 0, 10, 10), TRect(INT_MIN, INT_MIN, INT_MIN, INT_MIN), TRect(-kMax, -kMax, kMax, kMax),
       TRect(kMax, kMax, -kMax, -kMax)},
      {"INT_MAX offsets", TRect(0, 0, 10, 10), TRect(INT_MAX, INT_MAX, INT_MAX, INT_MAX), TRect(kMax, kMax, -kMax, -kMax),
       TRect(-kMax, -kMax, kMax, kMax)},
      {"a rectangle at the ends of the range", TRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX), TRect(0, 0, 0, 0),
       TRect(-kMax, -kMax, kMax, kMax), TRect(-kMax, -kMax, kMax, kMax)},
  };
  for (const auto& c : cases) {
    const TRect deflated = dxSkinDeflatedRect(c.rect, c.offsets), inflated = dxSkinInflatedRect(c.rect, c.offsets);
    EXPECT_EQ(deflated, c.deflated) << c.name;
    EXPECT_EQ(inflated, c.inflated) << c.name;
  }
  // Amounts summed from two of a skin's values go beyond the int range themselves.
  EXPECT_EQ(dxSkinDeflatedRect(TRect(0, 0, 10, 10), Int64(INT_MAX) + INT_MAX, 0, -(Int64(INT_MAX) + 1), 0),
            TRect(kMax, 0, kMax, 10));
}

}  // namespace

// A new frame order moves the frames, pixels and their translucency as they
// were: a frame drawn after the mapping is the frame drawn before it.
TEST(dxSkinImageFrames, AStateMappingMovesFramesAsTheyAre) {
  REQUIRE_SKIN_ENGINE();
  auto skin = NewDrawSkin();
  TdxSkinElement* e = skin->AddGroup(L"G")->AddElement(L"E");
  e->SetImageCount(2);
  e->Image()->SetStates({esNormal, esHot});
  // Four 2 x 2 frames: image 0 normal, hot; image 1 normal, hot. Half of each
  // frame is translucent.
  TdxRGBColors bits(8 * 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 8; ++x) {
      const int frame = x / 2;
      const Byte c = Byte(40 + 60 * frame);
      bits[y * 8 + x] = x % 2 ? RGBQUAD{0, 0, c, 128} : RGBQUAD{c, Byte(255 - c), 0, 255};
    }
  e->Image()->Texture()->SetHandle(TdxGPImage::CreateFromPattern(8, 2, bits, true));
  e->Image()->Changed();
  auto drawFrame = [&](int AIndex, TdxSkinElementState AState, TSkinDib& ADib) {
    ADib.Fill(Rgb(100, 100, 100));
    e->Image()->Draw(ADib.DC(), TRect(0, 0, 2, 2), AIndex, AState);
  };
  TSkinDib before[2][2] = {{TSkinDib(2, 2), TSkinDib(2, 2)}, {TSkinDib(2, 2), TSkinDib(2, 2)}};
  for (int index = 0; index < 2; ++index)
    for (TdxSkinElementState state : {esNormal, esHot}) drawFrame(index, state, before[index][state]);
  e->SetStateMapping({esHot, esNormal});
  for (int index = 0; index < 2; ++index)
    for (TdxSkinElementState state : {esNormal, esHot}) {
      TSkinDib after(2, 2);
      // The hot frame now stands where the normal one stood.
      drawFrame(index, state == esNormal ? esHot : esNormal, after);
      for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
          EXPECT_EQ(after.At(x, y), before[index][state].At(x, y)) << index << " " << int(state) << " " << x << "," << y;
    }
}
