// TImageList: editing, drawing, change links, handle ownership, drag images,
// pattern bitmaps.
#include "ImgListTestSupport.h"

#include "platform/core/Components.h"

#include <string>

namespace {

using Colors = std::vector<TColor>;

// Exercises image lists through their public calls and judges the outcome mainly by drawing images
// and reading pixels back. The editing tests come first, followed by drawing, change links, handle
// ownership, drag images and pattern bitmaps. Glyphs carry a single colour in the middle, so the
// centre pixel of each image tells which one stands at an index, and a corner pixel tells whether
// its mask is in place. The base fixture compares the number of live image list handles before and
// after a test, so each test must release the handles it takes or gives to a list.
class ImgListEditTest : public ImgListTest {
 protected:
  // A list of `colors.size()` images, one square colour each.
  Owned<TTestImageList> ListOf(const Colors& colors) {
    auto list = MakeOwned<TTestImageList>(nullptr);
    // The glyph is freed at the end of this statement, so the list has to keep its own copy of the
    // pixels. Colours should differ from kKey, which would be fully transparent, and from white,
    // the background CentreOf draws on.
    for (TColor c : colors) list->AddMasked(Glyph(c).get(), kKey);
    return list;
  }
};

TEST_F(ImgListEditTest, PublishedDefaultsAreTheConstructedValues) {
  // A published default that differs from the constructed value would make
  // the stream drop a property that must be stored.
  auto list = MakeOwned<TImageList>(nullptr);
  int checked = 0;
  for (const TPropInfo* p : TImageList::StaticClass()->Properties()) {
    // Only ordinal properties that declare a default can be compared this way; the count below
    // keeps the test from passing with nothing compared.
    if (!p->HasDefault || !p->CanRead(pvOrd)) continue;
    EXPECT_EQ(p->GetOrd(list.get()), p->Default) << "property " << std::string(p->Name.begin(), p->Name.end());
    ++checked;
  }
  EXPECT_GE(checked, 10);
  // Must come before the Handle() call further down, which creates the handle. It also shows that
  // reading the properties did not create one.
  EXPECT_FALSE(list->HandleAllocated()) << "the handle is made on first use";
  EXPECT_EQ(list->Count(), 0);
  EXPECT_NE(list->Handle(), nullptr);
  int cx = 0, cy = 0;
  ImageList_GetIconSize(list->Handle(), &cx, &cy);
  EXPECT_EQ(cx, 16);
  EXPECT_EQ(cy, 16);
  EXPECT_EQ(ImageList_GetBkColor(list->Handle()), CLR_NONE);
}

TEST_F(ImgListEditTest, AddSplitsStripsAndKeepsOrder) {
  auto list = ListOf({clRed, clLime});
  auto strip = Painted(48, 16, [](int x, int y) {
    const TColor c[] = {clBlue, clYellow, clAqua};
    return x % 16 >= 4 && x % 16 < 12 && y >= 4 && y < 12 ? c[x / 16] : kKey;
  });
  // A strip returns the index of its first image: two were there, so 2, and the three new ones
  // take 2, 3 and 4. Column 37 of the strip, for example, belongs to image 37 / 16 = 2, at 37 % 16
  // = 5, inside its square.
  EXPECT_EQ(list->AddMasked(strip.get(), kKey), 2);
  EXPECT_EQ(list->Count(), 5);
  EXPECT_EQ(Centres(list.get()), (Colors{clRed, clLime, clBlue, clYellow, clAqua}));
  // A null bitmap is answered with -1 and raises nothing.
  EXPECT_EQ(list->Add(nullptr, nullptr), -1);
  EXPECT_EQ(list->AddMasked(nullptr, kKey), -1);
}

TEST_F(ImgListEditTest, MasksFromColourBitmapAndNone) {
  auto list = MakeOwned<TTestImageList>(nullptr);
  // clDefault: the bitmap's bottom-left pixel is the transparent colour.
  auto teal = Painted(16, 16, [](int x, int y) { return x >= 4 && x < 12 && y >= 4 && y < 12 ? clRed : clTeal; });
  // The bottom-left pixel (0, 15) lies outside the red square, so teal becomes the transparent
  // colour.
  list->AddMasked(teal.get(), clDefault);
  // An explicit mask: white is transparent; the image is black there.
  auto image = Painted(16, 16, [](int x, int y) { return x < 8 && y < 8 ? clBlue : clBlack; });
  // Black keeps a pixel and white makes it transparent, so only the top-left quarter of the image
  // shows.
  auto mask = Painted(16, 16, [](int x, int y) { return x < 8 && y < 8 ? clBlack : clWhite; });
  list->Add(image.get(), mask.get());
  // No mask at all: every pixel opaque.
  list->AddMasked(Glyph(clLime).get(), clNone);
  list->Add(Glyph(clLime).get(), nullptr);

  const Colors defaulted = DrawnPixels(list.get(), 0);
  // Pixels are listed row by row, so (x, y) is at y * 16 + x. Index 0 is the corner, where the
  // white canvas shows through; 8 * 16 + 8 is the centre.
  EXPECT_EQ(defaulted[0], clWhite);
  EXPECT_EQ(defaulted[8 * 16 + 8], clRed);
  const Colors masked = DrawnPixels(list.get(), 1);
  EXPECT_EQ(masked[2 * 16 + 2], clBlue);
  EXPECT_EQ(masked[12 * 16 + 12], clWhite);
  EXPECT_EQ(masked[2 * 16 + 12], clWhite);
  for (int i : {2, 3}) {
    const Colors opaque = DrawnPixels(list.get(), i);
    // The key colour itself is visible in the corner, which proves that nothing was masked out.
    EXPECT_EQ(opaque[0], kKey) << i;
    EXPECT_EQ(opaque[8 * 16 + 8], clLime) << i;
  }
}

TEST_F(ImgListEditTest, InsertReplaceMoveDelete) {
  auto list = ListOf({clRed, clLime, clBlue});
  list->Insert(1, Glyph(clYellow).get(), nullptr);
  list->InsertMasked(4, Glyph(clAqua).get(), kKey);   // at Count: appends
  EXPECT_EQ(Centres(list.get()), (Colors{clRed, clYellow, clLime, clBlue, clAqua}));
  // Inserting a strip moves all of its images.
  auto strip = Painted(32, 16, [](int x, int) { return x < 16 ? clNavy : clMaroon; });
  // Both halves go in ahead of the others and keep their order, navy at 0 and maroon at 1.
  list->Insert(0, strip.get(), nullptr);
  EXPECT_EQ(Centres(list.get()), (Colors{clNavy, clMaroon, clRed, clYellow, clLime, clBlue, clAqua}));
  // Index 0 twice: after the first deletion maroon has moved down to 0.
  list->Delete(0);
  list->Delete(0);

  list->Replace(0, Glyph(clGreen).get(), nullptr);
  list->ReplaceMasked(4, Glyph(clPurple).get(), kKey);
  EXPECT_EQ(Centres(list.get()), (Colors{clGreen, clYellow, clLime, clBlue, clPurple}));
  EXPECT_EQ(DrawnPixels(list.get(), 4)[0], clWhite) << "the replacement is masked";
  EXPECT_EQ(DrawnPixels(list.get(), 0)[0], kKey) << "a replacement without mask is opaque";

  // The second index is where the image ends up, counted after it has been taken out: green leaves
  // 0, the others close up, and it lands at 3, just before purple.
  list->Move(0, 3);
  EXPECT_EQ(Centres(list.get()), (Colors{clYellow, clLime, clBlue, clGreen, clPurple}));
  list->Move(4, 1);
  EXPECT_EQ(Centres(list.get()), (Colors{clYellow, clPurple, clLime, clBlue, clGreen}));
  EXPECT_EQ(DrawnPixels(list.get(), 1)[0], clWhite) << "the mask moves with its image";

  list->Delete(2);
  EXPECT_EQ(Centres(list.get()), (Colors{clYellow, clPurple, clBlue, clGreen}));
  // -1 is not an invalid index for Delete: it empties the list.
  list->Delete(-1);
  EXPECT_EQ(list->Count(), 0);
}

TEST_F(ImgListEditTest, IndexesOutsideTheListRaise) {
  auto list = ListOf({clRed, clLime});
  auto glyph = Glyph(clBlue);
  // The limits differ by call. Insert accepts Count, which appends, so with two images 3 is the
  // first bad index; Replace, Delete and Move already refuse 2. Delete(-1) is left out because it
  // clears the list.
  const std::vector<std::pair<const char*, std::function<void()>>> cases = {
      {"Insert past Count", [&] { list->Insert(3, glyph.get(), nullptr); }},
      {"Insert before 0", [&] { list->InsertMasked(-1, glyph.get(), kKey); }},
      {"Replace at Count", [&] { list->Replace(2, glyph.get(), nullptr); }},
      {"ReplaceMasked before 0", [&] { list->ReplaceMasked(-2, glyph.get(), kKey); }},
      {"Delete at Count", [&] { list->Delete(2); }},
      {"Move to Count", [&] { list->Move(0, 2); }},
      {"Move from -1", [&] { list->Move(-1, 0); }},
  };
  for (const auto& [name, action] : cases) {
    try {
      action();
      ADD_FAILURE() << name << ": no exception";
    } catch (EInvalidOperation& e) {
      EXPECT_EQ(e.Message, L"Invalid ImageList Index") << name;
    }
  }
  // One list served all the calls, so this shows that no rejected call changed it.
  EXPECT_EQ(Centres(list.get()), (Colors{clRed, clLime}));
}

TEST_F(ImgListEditTest, CopiesBetweenListsKeepPixelsAndMasks) {
  auto source = MakeOwned<TTestImageList>(nullptr);
  FillGenerated(source.get(), 6);
  auto target = ListOf({clRed});
  EXPECT_EQ(target->AddImage(source.get(), 4), 1);
  // Unlike Insert or Replace, AddImage reports an index past the end of the source by returning
  // -1.
  EXPECT_EQ(target->AddImage(source.get(), 6), -1);
  EXPECT_EQ(target->AddImage(nullptr, 0), -1);
  target->AddImages(source.get());
  ASSERT_EQ(target->Count(), 8);
  EXPECT_EQ(DrawnPixels(target.get(), 1), DrawnPixels(source.get(), 4));
  // The copies start at 2, behind the red glyph and the single image added before; 1 + 1 + 6 gives
  // the 8 counted above.
  for (int k = 0; k < 6; ++k) EXPECT_EQ(DrawnPixels(target.get(), 2 + k), DrawnPixels(source.get(), k)) << k;

  // Assign copies images and settings, but not who owns the handle.
  source->SetBkColor(clYellow);
  // Turned on so that an Assign which copied this setting would be caught. The copy is also built
  // as 32 x 32, to show that the size is taken over.
  source->SetShareImages(true);
  auto copy = MakeOwned<TTestImageList>(nullptr, 32, 32);
  copy->Assign(source.get());
  EXPECT_EQ(copy->Count(), 6);
  EXPECT_EQ(copy->Width(), 16);
  EXPECT_EQ(copy->BkColor(), clYellow);
  EXPECT_FALSE(copy->ShareImages());
  for (int k = 0; k < 6; ++k) EXPECT_EQ(DrawnPixels(copy.get(), k), DrawnPixels(source.get(), k)) << k;
  // A sharing list leaves its handle alive when freed. Ownership has to return before `source`
  // goes, or the handle would count as leaked in TearDown.
  source->SetShareImages(false);
}

TEST_F(ImgListEditTest, GetImagesBitmapAndIcon) {
  auto list = MakeOwned<TTestImageList>(nullptr);
  FillGenerated(list.get(), 3);
  auto image = MakeOwned<TBitmap>();
  auto mask = MakeOwned<TBitmap>();
  list->GetImages(2, image.get(), mask.get());
  ASSERT_EQ(image->Width(), 16);
  ASSERT_EQ(mask->Height(), 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const bool transparent = GeneratedPixel(2, x, y) == kKey;
      EXPECT_EQ(mask->Canvas()->GetPixel(x, y), transparent ? clWhite : clBlack) << x << "," << y;
      // Only opaque pixels are compared, since what the image holds beneath its transparent parts
      // is not fixed by this test.
      if (!transparent) {
        EXPECT_EQ(PixelOf(image.get(), x, y), GeneratedPixel(2, x, y)) << x << "," << y;
      }
    }

  // Starts at 3 x 3 to show that GetBitmap sets the size itself.
  auto bitmap = MakeBitmap(3, 3, clWhite);
  EXPECT_TRUE(list->GetBitmap(1, bitmap.get()));
  EXPECT_EQ(bitmap->Width(), 16);
  EXPECT_EQ(PixelOf(bitmap.get(), 5, 5), GeneratedPixel(1, 5, 5));
  EXPECT_FALSE(list->GetBitmap(3, bitmap.get()));

  auto icon = MakeOwned<TIcon>();
  list->GetIcon(0, icon.get());
  ASSERT_FALSE(icon->Empty());
  EXPECT_EQ(icon->Width(), 16);
  EXPECT_EQ(list->AddIcon(icon.get()), 3);
  EXPECT_EQ(DrawnPixels(list.get(), 3), DrawnPixels(list.get(), 0));
  list->InsertIcon(0, icon.get());
  // After the insertion at 0, index 2 holds what was image 1. Replacing it makes it equal to index
  // 0, as both now come from the same icon.
  list->ReplaceIcon(2, icon.get());
  EXPECT_EQ(DrawnPixels(list.get(), 2), DrawnPixels(list.get(), 0));
  // Three generated images, one added and one inserted; replacing leaves the number alone.
  EXPECT_EQ(list->Count(), 5);
}

TEST_F(ImgListEditTest, FormatChangesKeepImagesSizeChangesClear) {
  auto list = ListOf({clRed, clLime, clBlue});
  list->SetColorDepth(cd24Bit);
  list->SetMasked(false);
  EXPECT_EQ(Centres(list.get()), (Colors{clRed, clLime, clBlue}));
  // The fuchsia around the square is not kept under the mask: without a mask the corner draws
  // black.
  EXPECT_EQ(DrawnPixels(list.get(), 0)[0], clBlack) << "unmasked: transparent parts show the image";
  list->SetMasked(true);
  EXPECT_EQ(list->Count(), 3);

  // Images of the old width cannot be used at the new one, so the list is emptied, whereas the
  // depth and mask changes above kept all three.
  list->SetWidth(24);
  EXPECT_EQ(list->Count(), 0);
  int cx = 0, cy = 0;
  ImageList_GetIconSize(list->Handle(), &cx, &cy);
  EXPECT_EQ(cx, 24);
  EXPECT_EQ(cy, 16);
  // A refused size must leave the old one in force, as the next check shows.
  EXPECT_THROW(list->SetHeight(0), EInvalidOperation);
  EXPECT_EQ(list->Height(), 16);
}

TEST_F(ImgListEditTest, LoadsStripsFromResourcesAndFiles) {
  auto list = ListOf({clGray});
  // Needs a bitmap resource of this name in the test program, with red, lime and blue images on
  // the key colour.
  ASSERT_TRUE(list->ResourceLoad(rtBitmap, L"IMGLIST_STRIP", kKey));
  EXPECT_EQ(Centres(list.get()), (Colors{clRed, clLime, clBlue})) << "the loaded images replace the list's";
  EXPECT_EQ(DrawnPixels(list.get(), 1)[0], clWhite);

  // A failed load returns false and keeps the three images already there.
  EXPECT_FALSE(list->ResourceLoad(rtBitmap, L"NO_SUCH_BITMAP", kKey));
  EXPECT_EQ(list->Count(), 3);

  // From a file, split at another width.
  wchar_t dir[MAX_PATH], path[MAX_PATH];
  GetTempPathW(MAX_PATH, dir);
  // With 0 as the number, Windows picks a unique name and creates the file, which SaveToFile then
  // overwrites.
  GetTempFileNameW(dir, L"img", 0, path);
  auto strip = Painted(32, 16, [](int x, int) { return x < 8 ? clNavy : clOlive; });
  strip->SetPixelFormat(pf24bit);
  strip->SaveToFile(path);
  // With lrFromFile the name is a path. At a width of 8 the 32 pixel strip gives four images, of
  // which only the first is navy; the list takes over the new width and loses its old images.
  EXPECT_TRUE(list->GetResource(rtBitmap, path, 8, {lrFromFile}, clNone));
  // The check above is not fatal, so the file is removed even when loading fails.
  DeleteFileW(path);
  EXPECT_EQ(list->Count(), 4);
  EXPECT_EQ(list->Width(), 8);
  EXPECT_EQ(Centres(list.get()), (Colors{clNavy, clOlive, clOlive, clOlive}));
}

// --- drawing ------------------------------------------------------------------

class ImgListDrawTest : public ImgListTest {};

// 16 x 16: a red 4 x 4 square at (4, 4) with a white pixel at (5, 5) and a
// black one at (6, 6), on the key colour.
Owned<TBitmap> SquareGlyph() {
  return Painted(16, 16, [](int x, int y) {
    // The two single pixels are tested first because they lie inside the red square, which would
    // otherwise claim them. Both are opaque; the white one matters for disabled drawing, where it
    // is left out of the shape.
    if (x == 5 && y == 5) return clWhite;
    if (x == 6 && y == 6) return clBlack;
    return x >= 4 && x < 8 && y >= 4 && y < 8 ? clRed : kKey;
  });
}

TEST_F(ImgListDrawTest, MaskedImageOverBackgroundPixelByPixel) {
  auto list = MakeOwned<TImageList>(nullptr);
  auto glyph = SquareGlyph();
  list->AddMasked(glyph.get(), kKey);
  auto target = MakeBitmap(24, 24, clTeal);
  list->Draw(target->Canvas(), 3, 2, 0);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) {
      // Drawn at (3, 2), the image covers columns 3 to 18 and rows 2 to 17 of the target.
      // Everything else must stay teal, so drawing outside the cell is caught as well.
      const int gx = x - 3, gy = y - 2;
      TColor want = clTeal;
      if (gx >= 0 && gx < 16 && gy >= 0 && gy < 16 && PixelOf(glyph.get(), gx, gy) != kKey)
        want = PixelOf(glyph.get(), gx, gy);
      ASSERT_EQ(PixelOf(target.get(), x, y), want) << x << "," << y;
    }

  // A background colour fills the transparent part of the image cell.
  list->SetBkColor(clYellow);
  auto filled = MakeBitmap(24, 24, clTeal);
  list->Draw(filled->Canvas(), 3, 2, 0);
  EXPECT_EQ(PixelOf(filled.get(), 3, 2), clYellow);
  // (18, 17) is the last pixel of the cell and must be filled; (19, 17), one column further, must
  // not.
  EXPECT_EQ(PixelOf(filled.get(), 18, 17), clYellow);
  EXPECT_EQ(PixelOf(filled.get(), 19, 17), clTeal);
  EXPECT_EQ(PixelOf(filled.get(), 7, 6), clRed);

  // Indexes outside the list draw nothing.
  auto untouched = MakeBitmap(24, 24, clTeal);
  // 1 is Count here. The call after it takes the disabled path with -1, so both ways of drawing
  // are covered.
  list->Draw(untouched->Canvas(), 0, 0, 1);
  list->Draw(untouched->Canvas(), 0, 0, -1, false);
  EXPECT_EQ(PixelOf(untouched.get(), 5, 5), clTeal);
}

TEST_F(ImgListDrawTest, DisabledImageIsEmbossedShape) {
  auto list = MakeOwned<TImageList>(nullptr);
  auto glyph = SquareGlyph();
  list->AddMasked(glyph.get(), kKey);
  auto target = MakeBitmap(24, 24, clTeal);
  list->Draw(target->Canvas(), 2, 3, 0, false);
  // The shape: opaque pixels that are not white.
  auto shape = [&](int gx, int gy) {
    // The highlight test asks for the pixel up and to the left, which is -1 at the edges; outside
    // the glyph nothing belongs to the shape.
    if (gx < 0 || gy < 0 || gx >= 16 || gy >= 16) return false;
    const TColor c = PixelOf(glyph.get(), gx, gy);
    return c != kKey && c != clWhite;
  };
  const TColor shadow = static_cast<TColor>(GetSysColor(COLOR_BTNSHADOW));
  const TColor highlight = static_cast<TColor>(GetSysColor(COLOR_BTNHIGHLIGHT));
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) {
      const int gx = x - 2, gy = y - 3;
      // The shadow is the shape in place and the highlight the same shape one pixel right and
      // down, visible only where no shadow lies. The white pixel (5, 5) is not part of the shape,
      // but (4, 4) is, so target (7, 8) shows the highlight.
      const TColor want = shape(gx, gy) ? shadow : shape(gx - 1, gy - 1) ? highlight : clTeal;
      ASSERT_EQ(PixelOf(target.get(), x, y), want) << x << "," << y;
    }
}

TEST_F(ImgListDrawTest, StylesAndOverlays) {
  auto list = MakeOwned<TImageList>(nullptr);
  list->AddMasked(Glyph(clRed).get(), kKey);
  auto dot = Painted(16, 16, [](int x, int y) { return x == 6 && y == 6 ? clBlue : kKey; });
  list->AddMasked(dot.get(), kKey);

  // The mask image: black where the image is opaque.
  auto mask = MakeBitmap(16, 16, clTeal);
  list->Draw(mask->Canvas(), 0, 0, 0, dsNormal, itMask);
  EXPECT_EQ(PixelOf(mask.get(), 8, 8), clBlack);

  // Makes image 1 the overlay in slot 0. Slots run from 0 to 3, so the next call is refused for
  // slot 4.
  EXPECT_TRUE(list->Overlay(1, 0));
  EXPECT_FALSE(list->Overlay(1, 4));
  auto target = MakeBitmap(16, 16, clWhite);
  list->DrawOverlay(target->Canvas(), 0, 0, 0, 0);
  EXPECT_EQ(PixelOf(target.get(), 6, 6), clBlue);
  // The dot image is transparent except at (6, 6), so the red beneath it must survive the overlay.
  EXPECT_EQ(PixelOf(target.get(), 8, 8), clRed);
  EXPECT_EQ(PixelOf(target.get(), 1, 1), clWhite);
}

TEST_F(ImgListDrawTest, EditingAndDrawingLeaveNoGdiObjects) {
  // Counted outside the inner block, which frees every list, bitmap and stream before the second
  // count.
  const long before = GdiAccounting::Live();
  {
    auto list = MakeOwned<TTestImageList>(nullptr);
    FillGenerated(list.get(), 5);
    auto glyph = Glyph(clRed);
    list->Add(glyph.get(), glyph.get());
    list->Replace(0, glyph.get(), glyph.get());
    list->ReplaceMasked(1, glyph.get(), kKey);
    list->Move(0, 4);
    auto copy = MakeOwned<TTestImageList>(nullptr);
    copy->Assign(list.get());
    auto target = MakeBitmap(16, 16);
    list->Draw(target->Canvas(), 0, 0, 2, false);
    auto image = MakeOwned<TBitmap>();
    auto mask = MakeOwned<TBitmap>();
    list->GetImages(1, image.get(), mask.get());
    auto stream = MakeOwned<TMemoryStream>();
    list->WriteData(stream.get());
    stream->SetPosition(0);
    copy->ReadData(stream.get());
  }
  EXPECT_EQ(GdiAccounting::Live(), before);
}

// --- change links ------------------------------------------------------------------

class ImgListChangeTest : public ImgListTest {};

// A handler that frees a link (possibly its own) when told.
class TLinkFreer : public TObject {
 public:
  TChangeLink* Victim = nullptr;
  int Count = 0;
  void Notify(TObject*) {
    ++Count;
    // Clears Victim along with freeing it, so a later notification finds null and frees nothing
    // twice. Where Victim is the link being notified, it is freed while its own call is still
    // running.
    FreeAndNil(Victim);
  }
};

TEST_F(ImgListChangeTest, LinksHearEveryChangeOnceAfterUpdates) {
  auto list = MakeOwned<TImageList>(nullptr);
  TEventCounter first, second, event;
  auto link1 = MakeOwned<TChangeLink>();
  auto link2 = MakeOwned<TChangeLink>();
  link1->OnChange = first.Event();
  link2->OnChange = second.Event();
  list->RegisterChanges(link1.get());
  list->RegisterChanges(link2.get());
  // Counted twice, the link would report 2 after the first change below.
  list->RegisterChanges(link2.get());   // once only
  list->OnChange = event.Event();
  EXPECT_EQ(link1->Sender(), list.get());

  list->AddMasked(Glyph(clRed).get(), kKey);
  EXPECT_EQ(first.Count, 1);
  EXPECT_EQ(first.LastSender, list.get());
  EXPECT_EQ(second.Count, 1);
  EXPECT_EQ(event.Count, 1);

  list->BeginUpdate();
  list->BeginUpdate();
  list->AddMasked(Glyph(clLime).get(), kKey);
  list->Move(0, 1);
  list->SetBkColor(clYellow);
  // Updates nest: this closes only the inner one. The three changes made meanwhile are reported
  // once, by the EndUpdate that closes the outer one.
  list->EndUpdate();
  EXPECT_EQ(first.Count, 1) << "nothing while an update is open";
  list->EndUpdate();
  EXPECT_EQ(first.Count, 2);
  EXPECT_EQ(event.Count, 2);

  list->BeginUpdate();
  list->EndUpdate();
  EXPECT_EQ(first.Count, 2) << "an update without changes reports nothing";

  list->UnRegisterChanges(link2.get());
  EXPECT_EQ(link2->Sender(), nullptr);
  list->Delete(0);
  EXPECT_EQ(first.Count, 3);
  // One call for the added image and one for the update; the deletion no longer reaches the
  // unregistered link.
  EXPECT_EQ(second.Count, 2);
}

TEST_F(ImgListChangeTest, LinksAndListsFreedInAnyOrder) {
  auto list = MakeOwned<TImageList>(nullptr);
  // A link freed while registered leaves the list.
  auto* gone = Make<TChangeLink>();
  list->RegisterChanges(gone);
  // From here on the list must not touch this link; the Clear calls below would run into it if it
  // were still registered.
  TObject::Free(gone);
  // A handler freeing another link (and one freeing its own) in the middle
  // of a notification.
  TLinkFreer freer, selfFreer;
  TEventCounter last;
  auto* link1 = Make<TChangeLink>();
  auto* link2 = Make<TChangeLink>();
  auto link3 = MakeOwned<TChangeLink>();
  link1->OnChange = TNotifyEvent::Bind<&TLinkFreer::Notify>(&freer);
  freer.Victim = link2;
  link2->OnChange = last.Event();
  auto* self = Make<TChangeLink>();
  self->OnChange = TNotifyEvent::Bind<&TLinkFreer::Notify>(&selfFreer);
  selfFreer.Victim = self;
  link3->OnChange = last.Event();
  // The order matters: link1 frees link2 before its turn comes, then `self` frees itself during
  // its own call, and link3 must still be reached after both.
  for (TChangeLink* l : {link1, link2, self, link3.get()}) list->RegisterChanges(l);
  list->Clear();
  EXPECT_EQ(freer.Count, 1);
  EXPECT_EQ(selfFreer.Count, 1);
  // link2 and link3 share this counter, so 2 would mean that the freed link had been called.
  EXPECT_EQ(last.Count, 1) << "the freed link is skipped, the last one is told";
  EXPECT_EQ(freer.Victim, nullptr);
  // Clearing an empty list still notifies. link1 is called again with a null Victim, and only
  // link3 adds to the counter.
  list->Clear();
  EXPECT_EQ(last.Count, 2);

  // A list freed first leaves its links without a sender.
  list.reset();
  EXPECT_EQ(link1->Sender(), nullptr);
  EXPECT_EQ(link3->Sender(), nullptr);
  // The one raw link still alive: `gone` was freed above, link2 and `self` by their handlers, and
  // link3 belongs to its Owned.
  TObject::Free(link1);
}

// --- handle ownership ------------------------------------------------------------------

class ImgListHandleTest : public ImgListTest {
 protected:
  static HIMAGELIST Foreign(int cx = 16, int cy = 16) {
    // Created directly with comctl32, so ImgListLiveHandles does not count it until a TImageList
    // owns it. Whoever calls this must hand the handle to an owning list or destroy it.
    HIMAGELIST h = ImageList_Create(cx, cy, ILC_COLOR32 | ILC_MASK, 1, 1);
    // No pixel data is given, so the contents are undefined; the tests look only at the size and
    // number of images.
    HBITMAP bmp = CreateBitmap(cx, cy, 1, 32, nullptr);
    ImageList_Add(h, bmp, nullptr);
    // ImageList_Add copies the bitmap and leaves the original to the caller.
    DeleteObject(bmp);
    return h;
  }
};

TEST_F(ImgListHandleTest, AnAdoptedHandleIsDestroyedOnceByItsOwner) {
  const long base = ImgListLiveHandles();
  HIMAGELIST foreign = Foreign(24, 20);
  {
    auto list = MakeOwned<TImageList>(nullptr);
    list->AddMasked(Glyph(clRed).get(), kKey);
    EXPECT_EQ(ImgListLiveHandles(), base + 1);
    list->SetHandle(foreign);   // the old handle goes, the new one is the list's
    // Still one more than at the start: the list's own handle was destroyed and the adopted one is
    // now counted in its place.
    EXPECT_EQ(ImgListLiveHandles(), base + 1);
    EXPECT_EQ(list->Width(), 24);
    EXPECT_EQ(list->Height(), 20);
    EXPECT_EQ(list->Count(), 1);
    // Releasing the old handle before storing the new one would destroy the very list being set.
    list->SetHandle(list->Handle());   // the same handle again: kept alive
    EXPECT_EQ(list->Count(), 1);
    EXPECT_EQ(ImgListLiveHandles(), base + 1);
  }
  EXPECT_EQ(ImgListLiveHandles(), base) << "destroyed with the list";
}

TEST_F(ImgListHandleTest, SharedHandlesStayWithTheirOwner) {
  HIMAGELIST foreign = Foreign();
  auto owner = MakeOwned<TImageList>(nullptr);
  owner->AddMasked(Glyph(clRed).get(), kKey);
  {
    auto sharer = MakeOwned<TImageList>(nullptr);
    // Sharing is switched on before the handle is set, so neither handle given here ever belongs
    // to this list.
    sharer->SetShareImages(true);
    sharer->SetHandle(foreign);
    sharer->SetHandle(owner->Handle());   // replacing a shared handle keeps it too
    EXPECT_EQ(CentreOf(sharer.get(), 0), clRed);
  }
  EXPECT_EQ(CentreOf(owner.get(), 0), clRed) << "the owner's list survives the sharer";
  EXPECT_EQ(ImageList_GetImageCount(foreign), 1);
  // Success shows that the handle is still valid, and it also frees it, as no list took it over.
  EXPECT_TRUE(ImageList_Destroy(foreign)) << "the caller's list was not destroyed";

  // A sharing list that gives up sharing takes the handle over.
  HIMAGELIST handedOver = Foreign();
  // Taken after the foreign handle is made and with `owner` still alive, so the differences below
  // come from the new list alone.
  const long base = ImgListLiveHandles();
  {
    auto list = MakeOwned<TImageList>(nullptr);
    list->SetShareImages(true);
    list->SetHandle(handedOver);
    EXPECT_EQ(ImgListLiveHandles(), base);
    list->SetShareImages(false);
    // Giving up sharing makes the list the owner, so the handle is counted from here and destroyed
    // at the end of the block.
    EXPECT_EQ(ImgListLiveHandles(), base + 1);
  }
  EXPECT_EQ(ImgListLiveHandles(), base);
}

// --- drag images ---------------------------------------------------------------------

TEST_F(ImgListTest, DragImageFollowsBeginMoveEnd) {
  HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 120, 80, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  auto list = MakeOwned<TImageList>(nullptr);
  EXPECT_FALSE(list->BeginDrag(window, 5, 5)) << "nothing to drag";
  list->AddMasked(Glyph(clRed).get(), kKey);
  list->AddMasked(Glyph(clBlue).get(), kKey);
  // 2 is Count here and is refused, so no drag image has been chosen before the next call.
  EXPECT_FALSE(list->SetDragImage(2, 0, 0));
  EXPECT_TRUE(list->SetDragImage(1, 3, 4));
  EXPECT_EQ(list->HotSpot().X, 3);
  EXPECT_TRUE(list->BeginDrag(window, 10, 10));
  EXPECT_TRUE(list->Dragging());
  EXPECT_TRUE(list->DragMove(20, 15));
  list->HideDragImage();
  list->ShowDragImage();
  // Changing the image in the middle of a drag must not end it.
  EXPECT_TRUE(list->SetDragImage(0, 1, 1));
  EXPECT_TRUE(list->Dragging());
  list->DragUnlock();
  // Locking again after DragUnlock resumes the same drag, which is why EndDrag still succeeds
  // below.
  EXPECT_TRUE(list->DragLock(window, 20, 15));
  EXPECT_TRUE(list->EndDrag());
  EXPECT_FALSE(list->Dragging());
  // With no drag running, EndDrag returns false.
  EXPECT_FALSE(list->EndDrag());
  // A list freed while dragging ends the drag.
  EXPECT_TRUE(list->BeginDrag(window, 10, 10));
  // Freed before the window is destroyed, so the drag ends while the window it was started on
  // still exists.
  list.reset();
  DestroyWindow(window);
}

// --- pattern bitmaps -------------------------------------------------------------------

TEST_F(ImgListTest, PatternBitmapsAreCheckersCachedPerColourPair) {
  // The bitmap belongs to the module's cache and is handed out again for the same pair, so callers
  // must not free it.
  TBitmap* pattern = AllocPatternBitmap(clWhite, clNavy);
  ASSERT_NE(pattern, nullptr);
  ASSERT_EQ(pattern->Width(), 8);
  ASSERT_EQ(pattern->Height(), 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      ASSERT_EQ(pattern->Canvas()->GetPixel(x, y), (x + y) % 2 == 0 ? clNavy : clWhite) << x << "," << y;
  EXPECT_EQ(AllocPatternBitmap(clWhite, clNavy), pattern);
  TBitmap* swapped = AllocPatternBitmap(clNavy, clWhite);
  // The order of the two colours is part of the cache key, since swapping them inverts the
  // checkers.
  EXPECT_NE(swapped, pattern);
  EXPECT_EQ(swapped->Canvas()->GetPixel(0, 0), clWhite);
  // System colours are resolved.
  EXPECT_EQ(AllocPatternBitmap(clBtnFace, clBlack)->Canvas()->GetPixel(1, 0),
            static_cast<TColor>(GetSysColor(COLOR_BTNFACE)));

  // Shutdown frees them; a later call makes a new one.
  ImgListFinalize();
  // `pattern` and `swapped` are dangling by now. The new pointer is not compared with the old one,
  // because the same address may be used again.
  TBitmap* again = AllocPatternBitmap(clWhite, clNavy);
  EXPECT_EQ(again->Canvas()->GetPixel(0, 0), clNavy);
  // Frees the bitmap made after the first shutdown; the next test's SetUp initialises the module
  // again.
  ImgListFinalize();
}

}  // namespace
