// The manager's image options and backgrounds: glyph size, image lists that
// go away, the items that hear of a changed list; and what restyles the bars.
#include "tests/bars/model/dxBarFakeDesignController.h"
#include "tests/bars/model/dxBarTestSupport.h"
#include "tests/support/GuardedHeap.h"
#include "tests/support/ScopedHook.h"

#include "foundation/dxThemeManager.h"
#include "platform/gui/ImgList.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

using NameList = std::vector<String>;

// Checks a manager's image options and backgrounds by calling their setters on a real manager
// inside a test form and reading the results back. The counting manager notes each call of
// StyleChanged and still runs the base work, so a test zeroes the count, makes one change and
// reads how often the bars were restyled. One test writes a form out as text and reads it into a
// second form. The last tests use a manager or a button that frees the whole form in the middle of
// a change, after which the running code must not touch anything the form owned.
class TStyleCountingManager : public TdxBarManager {
  DECLARE_CLASS(TStyleCountingManager, TdxBarManager)
  explicit TStyleCountingManager(TComponent* AOwner) : TdxBarManager(AOwner) {}
  void StyleChanged() override {
    ++StyleChanges;
    TdxBarManager::StyleChanged();
  }
  // The class never resets it. A test sets it to 0 right before the step it measures, so that
  // earlier changes do not count.
  int StyleChanges = 0;
};
IMPLEMENT_CLASS(TStyleCountingManager, TdxBarManager, nullptr)

class dxBarImageOptionsTest : public ::testing::Test {
 protected:
  // The form owns the manager and the options belong to the manager, so the two plain pointers
  // hold only as long as the form does.
  void SetUp() override {
    form.reset(Make<TBarTestForm>(nullptr));
    manager = Make<TStyleCountingManager>(form.get());
    options = manager->ImageOptions();
  }
  TObjectPtr<TBarTestForm> form;
  TStyleCountingManager* manager = nullptr;
  TdxBarImageOptions* options = nullptr;
};

// Only the last row has large icons, the use flag and a large list together, so it alone gives the
// list's width of 24. With large icons on and either of the others lacking the size is 32; without
// large icons it is 16 even if a list is there to use.
TEST_F(dxBarImageOptionsTest, GlyphSizeFollowsLargeIconsAndTheLargeImages) {
  auto* large = Make<TImageList>(form.get(), 24, 24);
  const struct {
    bool largeIcons, useLargeImages, hasLargeImages;
    int size;
  } cases[] = {
      {false, false, false, 16}, {false, true, true, 16}, {true, false, true, 32},
      {true, true, false, 32},   {true, true, true, 24},
  };
  for (const auto& c : cases) {
    // All three settings are written for each row, since the rows share one options object and
    // would otherwise inherit from the row before.
    options->SetLargeImages(c.hasLargeImages ? large : nullptr);
    options->SetUseLargeImagesForLargeIcons(c.useLargeImages);
    manager->SetLargeIcons(c.largeIcons);
    EXPECT_EQ(options->GlyphSize(), c.size) << c.largeIcons << c.useLargeImages << c.hasLargeImages;
  }
  // The large images' own width when they are swapped while they serve.
  options->SetLargeImages(Make<TImageList>(form.get(), 48, 48));
  // Large icons and the use flag are still on from the last row, so the new list's width alone
  // moves the size from 24 to 48.
  EXPECT_EQ(options->GlyphSize(), 48);
  // Switching the large images off and on while large icons show.
  options->SetUseLargeImagesForLargeIcons(false);
  // The 48 wide list stays assigned; with the flag off its width no longer counts.
  EXPECT_EQ(options->GlyphSize(), 32);
  options->SetUseLargeImagesForLargeIcons(true);
  EXPECT_EQ(options->GlyphSize(), 48);
  // An open customization form shows the option: it hears of each change.
  TFakeDesignController controller;
  // Declared after the controller, so it is destroyed before the object the slot points to.
  TScopedHook<IdxBarDesignController*> seam(dxBarDesignControllerSlot(), &controller);
  manager->SetLargeIcons(false);
  // The second call repeats the value, so only the first one, from true to false, counts as a
  // change.
  manager->SetLargeIcons(false);
  EXPECT_EQ(controller.OptionsChanges, 1);
}

// One list sits in five properties at once. Freeing it has to clear all five, not just the first
// that matches, or a property would keep a pointer to a freed list.
TEST_F(dxBarImageOptionsTest, AListThatGoesAwayLeavesEveryPropertyThatHeldIt) {
  auto* list = Make<TImageList>(form.get());
  options->SetImages(list);
  options->SetHotImages(list);
  options->SetDisabledImages(list);
  options->SetLargeImages(list);
  options->SetDisabledLargeImages(list);
  TObject::Free(list);
  EXPECT_EQ(options->Images(), nullptr);
  EXPECT_EQ(options->HotImages(), nullptr);
  EXPECT_EQ(options->DisabledImages(), nullptr);
  EXPECT_EQ(options->LargeImages(), nullptr);
  EXPECT_EQ(options->DisabledLargeImages(), nullptr);
}

TEST_F(dxBarImageOptionsTest, AssignCopiesAllButTheGlyphCache) {
  TObjectPtr<TBarTestForm> otherForm(Make<TBarTestForm>(nullptr));
  TdxBarImageOptions* source = Make<TdxBarManager>(otherForm.get())->ImageOptions();
  // The list belongs to the other form, so after the copy the fixture's options point at a
  // component outside their own form.
  auto* images = Make<TImageList>(otherForm.get());
  source->SetImages(images);
  source->SetLargeIcons(true);
  source->SetImageListBkColor(clLime);
  source->SetStretchGlyphs(false);
  source->SetUseLeftBottomPixelAsTransparent(false);
  source->SetCacheGlyphs(false);
  options->Assign(source);
  EXPECT_EQ(options->Images(), images);
  // Set through the source's options and read through the manager: large icons is one setting
  // reachable from both.
  EXPECT_TRUE(manager->LargeIcons());
  EXPECT_EQ(options->GlyphSize(), 32);
  EXPECT_EQ(options->ImageListBkColor(), clLime);
  EXPECT_FALSE(options->StretchGlyphs());
  EXPECT_FALSE(options->UseLeftBottomPixelAsTransparent());
  // The source was set to false, so true here shows that the copy left this setting alone.
  EXPECT_TRUE(options->CacheGlyphs());
  // Lets go of the list before otherForm, a local, frees it at the end of the test; the fixture's
  // manager lives on until later.
  options->SetImages(nullptr);
}

TEST_F(dxBarImageOptionsTest, ItemsWithAnImageHearOfAChangedImageList) {
  dxBarAddItemClassToRegistry(TdxBarButton::StaticClass(), TTestItemControl::StaticClass());
  {
    TMenuLinksOwner menu(manager);
    TdxBarButton* withImage = manager->AddButton();
    // The index is what makes this item one with an image; the other button keeps its default and
    // must hear nothing.
    withImage->SetImageIndex(2);
    TdxBarButton* without = manager->AddButton();
    menu.Links->Add(withImage);
    menu.Links->Add(without);
    menu.Links->CreateBarControl();
    // Returns the notices of one link's control and empties the list, so each check sees only what
    // came since the one before.
    auto notices = [&](int AIndex) {
      auto& list = static_cast<TTestItemControl*>(menu.Links->Items(AIndex)->Control())->Notices;
      const std::vector<String> copy = list;
      list.clear();
      return copy;
    };
    // The second half of the comma expression throws away whatever was recorded while the control
    // was being made.
    for (int i = 0; i < 2; ++i) menu.Links->Items(i)->CreateControl(), notices(i);
    auto* list = Make<TImageList>(form.get());
    options->SetImages(list);
    EXPECT_EQ(notices(0), NameList{L"image"});
    EXPECT_EQ(notices(1), NameList{});
    // A large image list concerns items with a large image only.
    options->SetLargeImages(list);
    EXPECT_EQ(notices(0), NameList{});
    options->SetImages(nullptr);
    options->SetLargeImages(nullptr);
  }
  // Runs after the inner block has destroyed the menu. The registration is shared by the whole
  // process, so it must not stay behind for other tests.
  dxBarRemoveItemClassFromRegistry(TdxBarButton::StaticClass());
}

TEST_F(dxBarImageOptionsTest, ANewBarBackgroundRestylesClearingAnEmptyOneDoesNot) {
  TdxBarBackgrounds* backgrounds = manager->Backgrounds();
  manager->StyleChanges = 0;
  backgrounds->SetBar(nullptr);
  EXPECT_EQ(manager->StyleChanges, 0);
  // The same picture is handed to both backgrounds while the test goes on owning it, so neither
  // setter may take the object over.
  TObjectPtr<TBitmap> picture(Make<TBitmap>(8, 8));
  backgrounds->SetBar(picture.get());
  EXPECT_FALSE(backgrounds->Bar()->Empty());
  // At least one: the test asks that a restyle happens, not how many calls it takes to get there.
  EXPECT_GE(manager->StyleChanges, 1);
  manager->StyleChanges = 0;
  // The picture for menus is stored as well, but it does not restyle the toolbars.
  backgrounds->SetSubMenu(picture.get());
  EXPECT_EQ(manager->StyleChanges, 0);
  EXPECT_FALSE(backgrounds->SubMenu()->Empty());
  backgrounds->SetBar(nullptr);
  EXPECT_TRUE(backgrounds->Bar()->Empty());
  EXPECT_GE(manager->StyleChanges, 1);
}

// The rows run in order on one manager. Each "same" row repeats the value set by the row before it
// and so expects 0; moving a row would change the counts.
TEST_F(dxBarImageOptionsTest, EachTriggerRestylesTheBarsOnce) {
  const struct {
    const char* what;
    std::function<void()> change;
    int restyles;
  } cases[] = {
      {"style", [&] { manager->SetStyle(bmsFlat); }, 1},
      {"same style", [&] { manager->SetStyle(bmsFlat); }, 0},
      {"not docking", [&] { manager->SetNotDocking({dsLeft}); }, 1},
      {"same not docking", [&] { manager->SetNotDocking({dsLeft}); }, 0},
      {"look-and-feel", [&] { manager->LookAndFeel()->SetKind(lfOffice11); }, 1},
      // The system's theme change, as the theme manager's window receives it.
      {"theme",
       [&] {
         TdxThemeChangedEventReceiver* receiver = dxThemeChangedEventReceiver();
         // This leaves only the lambda, not the test. The count is then checked as usual and fails
         // too, as it is still 0.
         ASSERT_NE(receiver, nullptr) << "this suite runs with the visual-style library";
         // SendMessage returns only after the window has handled the message, so the restyle is
         // already counted when the row is checked.
         SendMessageW(receiver->WindowHandle(), WM_THEMECHANGED, 0, 0);
       },
       1},
      {"no change", [] {}, 0},
  };
  for (const auto& c : cases) {
    manager->StyleChanges = 0;
    c.change();
    EXPECT_EQ(manager->StyleChanges, c.restyles) << c.what;
  }
}

TEST(dxBarImageOptions, SettingsAndBackgroundReadBackFromTheStoredDefinition) {
  TObjectPtr<TBarTestForm> form(Make<TBarTestForm>(nullptr));
  form->SetName(L"Form1");
  auto* manager = Make<TdxBarManager>(form.get());
  manager->SetName(L"BarManager");
  TdxBarImageOptions* options = manager->ImageOptions();
  options->SetLargeIcons(true);
  options->SetUseLargeImagesForLargeIcons(true);
  options->SetImageListBkColor(clLime);
  options->SetStretchGlyphs(false);
  // The list comes after the manager in the stream: the reference is fixed up afterwards.
  auto* large = Make<TImageList>(form.get(), 24, 24);
  // A reference to a component is stored by name, so the list needs one for the copy to find it
  // again.
  large->SetName(L"LargeList");
  options->SetLargeImages(large);
  TObjectPtr<TBitmap> picture(stdtest::NewBitmap(4, 4, clRed));
  manager->Backgrounds()->SetBar(picture.get());

  const String text = stdtest::WriteDefinition(form.get());
  // Defaults and an empty picture are not written.
  EXPECT_EQ(text.find(L"CacheGlyphs"), String::npos);
  EXPECT_EQ(text.find(L"SubMenu"), String::npos);
  // Each wide character is narrowed to one char, which keeps the text intact only while it is
  // plain ASCII, as the names used here are.
  TObjectPtr<TBarTestForm> copy(ReadBarForm(std::string(text.begin(), text.end())));
  TdxBarManager* read = ManagerOf(copy.get());
  ASSERT_NE(read, nullptr);
  TdxBarImageOptions* readOptions = read->ImageOptions();
  EXPECT_TRUE(read->LargeIcons());
  EXPECT_EQ(readOptions->ImageListBkColor(), clLime);
  EXPECT_FALSE(readOptions->StretchGlyphs());
  ASSERT_NE(readOptions->LargeImages(), nullptr);
  EXPECT_EQ(readOptions->LargeImages()->Name(), L"LargeList");
  // 24 needs large icons, the use flag and the resolved list with its stored width; if one of them
  // were lost the size would be 16 or 32.
  EXPECT_EQ(readOptions->GlyphSize(), 24);
  EXPECT_EQ(read->Backgrounds()->Bar()->Width(), 4);
  EXPECT_TRUE(read->Backgrounds()->SubMenu()->Empty());
}

}  // namespace

namespace {

// A manager whose restyle frees its form, as a focused edit's OnExit may when
// the toolbars' controls are made anew.
class TFormFreeingStyleManager : public TdxBarManager {
  DECLARE_CLASS(TFormFreeingStyleManager, TdxBarManager)
  explicit TFormFreeingStyleManager(TComponent* AOwner) : TdxBarManager(AOwner) {}
  // FormToFree is cleared before the form is freed, so a nested call cannot free it again. The
  // form owns this manager, so after the free neither a member nor the base method may be used,
  // hence the early return.
  void StyleChanged() override {
    if (TComponent* form = std::exchange(FormToFree, nullptr)) {
      TObject::Free(form);
      return;
    }
    TdxBarManager::StyleChanged();
  }
  TComponent* FormToFree = nullptr;
};
IMPLEMENT_CLASS(TFormFreeingStyleManager, TdxBarManager, nullptr)

}  // namespace

TEST(dxBarBackgroundsFreeing, ARestyleThatFreesTheFormEndsTheCopyOfTheBackgrounds) {
  TObjectPtr<TBarTestForm> otherForm(Make<TBarTestForm>(nullptr));
  // The source lives on another form and outlives the one that is freed. It has both pictures, so
  // a copy that went on past the first would still have work to do on the freed backgrounds.
  TdxBarBackgrounds* source = Make<TdxBarManager>(otherForm.get())->Backgrounds();
  TObjectPtr<TBitmap> picture(stdtest::NewBitmap(4, 4, clRed));
  source->SetBar(picture.get());
  source->SetSubMenu(picture.get());
  THeapGuard guard;
  // A plain pointer, because the restyle frees the form; an owning one would free it a second
  // time.
  auto* form = Make<TBarTestForm>(nullptr);
  auto* manager = Make<TFormFreeingStyleManager>(form);
  manager->FormToFree = form;
  // The picture taken for the toolbars restyles them, and the form goes.
  manager->Backgrounds()->Assign(source);
}

namespace {

// A command whose picture's change frees its form, as a focused edit's OnExit
// may when its control is made anew for the new picture.
class TFormFreeingImageButton : public TdxBarButton {
  DECLARE_CLASS(TFormFreeingImageButton, TdxBarButton)
  explicit TFormFreeingImageButton(TComponent* AOwner) : TdxBarButton(AOwner) {}
  // Clears the pointer first, then frees the form and this button with it, so nothing of the
  // object may be used before the return. While FormToFree is null it acts as an ordinary button.
  void ImageIndexChanged() override {
    if (TComponent* form = std::exchange(FormToFree, nullptr)) {
      TObject::Free(form);
      return;
    }
    TdxBarButton::ImageIndexChanged();
  }
  // Static, so whichever button hears of the change first does the freeing, and the test can still
  // read it when all the buttons are gone.
  static inline TComponent* FormToFree = nullptr;
};
IMPLEMENT_CLASS(TFormFreeingImageButton, TdxBarButton, (ConstructWith<TFormFreeingImageButton, TComponent>))

}  // namespace

// The items are told of a new or vanished image list one after another; the
// telling ends with the manager, and so does the clearing of a list that went.
TEST(dxBarImageOptionsFreeing, AnItemThatFreesTheFormAsTheImagesChangeEndsTheChange) {
  for (const bool listFreed : {false, true}) {
    SCOPED_TRACE(listFreed ? "the list freed" : "a list set");
    // Made without an owner, so it outlives the form in the first round and can be freed on its
    // own in the second.
    TObjectPtr<TImageList> list(Make<TImageList>(nullptr));
    THeapGuard guard;
    auto* form = Make<TBarTestForm>(nullptr);
    auto* manager = Make<TdxBarManager>(form);
    // Three buttons with an index each: when the first to be told frees the form, others are still
    // waiting for their turn.
    for (int i = 0; i < 3; ++i) manager->AddItem(TFormFreeingImageButton::StaticClass())->SetImageIndex(i);
    TdxBarImageOptions* options = manager->ImageOptions();
    if (listFreed) {
      // The list goes into three properties, so the clearing still has some left when the form
      // disappears.
      options->SetImages(list.get());
      options->SetDisabledImages(list.get());
      options->SetHotImages(list.get());
    }
    // Armed only now, since setting the indexes or the lists above could already set it off.
    TFormFreeingImageButton::FormToFree = form;
    if (listFreed)
      list.reset();
    else
      options->SetImages(list.get());
    EXPECT_EQ(TFormFreeingImageButton::FormToFree, nullptr);
  }
}
