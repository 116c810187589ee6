// Button controls: the delayed drop-down timers (driven, never waited for),
// drop-downs on toolbars by the user's mouse, the drop-down keys, and the
// images and sizes of large buttons.
#include "bars/controls/dxBarPainter.h"
#include "bars/controls/dxBarSubMenuControl.h"
#include "bars/model/dxBarPopupMenus.h"
#include "platform/gui/ImgList.h"
#include "tests/bars/controls/dxBarControlsTestSupport.h"
#include "tests/bars/controls/dxBarPaintDib.h"
#include "tests/support/TestObjects.h"

namespace {

// Stands in for the drop-down menu that comes with the menu windows: opening
// and closing are counted, the state is the button's own.
class TStandInDropDownControl : public TdxBarButtonControl {
  DECLARE_CLASS(TStandInDropDownControl, TdxBarButtonControl)
  using TdxBarButtonControl::TdxBarButtonControl;
  void DropDown(bool) override {
    if (FDroppedDown) return;
    FDroppedDown = true;
    ++Opened;
  }
  bool IsDroppedDown() override { return FDroppedDown; }
  void CloseUp(bool AHasSubMenu) override {
    if (FDroppedDown) ++Closed;
    TdxBarButtonControl::CloseUp(AHasSubMenu);
  }
  int Opened = 0;
  int Closed = 0;
};

class TStandInDropDownButton : public TdxBarButton {
  DECLARE_CLASS(TStandInDropDownButton, TdxBarButton)
  explicit TStandInDropDownButton(TComponent* AOwner) : TdxBarButton(AOwner) { SetButtonStyle(bsDropDown); }
};

// A button whose control, while selected, refuses to be left (as a field
// with an open drop-down that may not close does).
class TRefusingLeaveControl : public TdxBarButtonControl {
  DECLARE_CLASS(TRefusingLeaveControl, TdxBarButtonControl)
  using TdxBarButtonControl::TdxBarButtonControl;
  bool CanLeave() override { return !Refuses; }
  static inline bool Refuses = false;
};

class TRefusingLeaveButton : public TdxBarButton {
  DECLARE_CLASS(TRefusingLeaveButton, TdxBarButton)
  using TdxBarButton::TdxBarButton;
};

BEGIN_CLASS(TStandInDropDownButton, TdxBarButton, (ConstructWith<TStandInDropDownButton, TComponent>))
END_CLASS
BEGIN_CLASS(TRefusingLeaveButton, TdxBarButton, (ConstructWith<TRefusingLeaveButton, TComponent>))
END_CLASS
IMPLEMENT_CLASS(TRefusingLeaveControl, TdxBarButtonControl, (ConstructWith<TRefusingLeaveControl, TdxBarItemLink>))
IMPLEMENT_CLASS(TStandInDropDownControl, TdxBarButtonControl,
                (ConstructWith<TStandInDropDownControl, TdxBarItemLink>))

class TButtonControlTest : public TBarWindowTest {
 protected:
  void SetUp() override {
    TBarWindowTest::SetUp();
    dxBarAddItemClassToRegistry(TStandInDropDownButton::StaticClass(), TStandInDropDownControl::StaticClass(), false);
    dxBarAddItemClassToRegistry(TRefusingLeaveButton::StaticClass(), TRefusingLeaveControl::StaticClass(), false);
  }
  void TearDown() override {
    TBarWindowTest::TearDown();
    dxBarRemoveItemClassFromRegistry(TStandInDropDownButton::StaticClass());
    dxBarRemoveItemClassFromRegistry(TRefusingLeaveButton::StaticClass());
  }
  TdxBarItem* AddDropDownButton(TdxBarItemLinks* ALinks, const wchar_t* ACaption) {
    TdxBarItem* item = Manager->AddItem(TStandInDropDownButton::StaticClass());
    item->SetCaption(ACaption);
    ALinks->Add(item);
    PumpQueuedMessages();
    return item;
  }
  static TStandInDropDownControl* StandIn(TdxBarItemLink* ALink) {
    return dynamic_cast<TStandInDropDownControl*>(ALink->Control());
  }
};

// A bar that is neither a toolbar nor shown, as a menu in the making: its
// controls close their drop-downs late, as menu items do.
class TTestMenuControl : public TCustomdxBarControl {
  DECLARE_CLASS(TTestMenuControl, TCustomdxBarControl)
  using TCustomdxBarControl::TCustomdxBarControl;
  TdxBarKind Kind() const override { return bkSubMenu; }
  bool HidesOnDeactivate() override { return Hides; }
  void Hide() override {
    ++Hidden;
    TCustomdxBarControl::Hide();
  }
  bool Hides = false;
  int Hidden = 0;
};
IMPLEMENT_CLASS(TTestMenuControl, TCustomdxBarControl, (ConstructWith<TTestMenuControl, TComponent>))

struct TMenuControls : IdxBarLinksOwner {
  TdxBarManager* Manager;
  TdxBarItemLinks* Links;
  std::vector<TdxBarItemLink*> ItemLinks;
  TMenuControls(TdxBarManager* AManager, int ACount) : Manager(AManager) {
    Links = Make<TdxBarSubMenuControlItemLinks>(AManager, this);
    for (int i = 0; i < ACount; ++i) ItemLinks.push_back(Links->Add(AManager->AddItem(TStandInDropDownButton::StaticClass())));
    Links->CreateBarControl();
    for (TdxBarItemLink* link : ItemLinks) link->CreateControl();
  }
  ~TMenuControls() {
    Links->DestroyBarControl();
    TObject::Free(Links);
  }
  TStandInDropDownControl* Control(int AIndex) const {
    return dynamic_cast<TStandInDropDownControl*>(ItemLinks[AIndex]->Control());
  }
  TdxBarItemLinks* GetItemLinks() override { return Links; }
  IdxBarControl* CreateBarControl() override { return Make<TTestMenuControl>(Manager); }
  bool CanContainItem(TdxBarItem*, String&) override { return true; }
  TComponent* GetInstance() override { return nullptr; }
  TTestMenuControl* Menu() const { return dynamic_cast<TTestMenuControl*>(Links->BarControl()->BarControlObject()); }
};

struct TPressedWatch : TObject {
  TdxBarItemControl* Control = nullptr;
  int Clicks = 0;
  bool PressedDuringClick = false;
  void Click(TObject*) {
    ++Clicks;
    PressedDuringClick = Control->IsPressed();
  }
};

}  // namespace

// On a toolbar a button's accelerator works only while its caption shows:
// a standard paint style shows it when the button has no image.
TEST_F(TButtonControlTest, ToolbarButtonTakesItsAcceleratorWhileItShowsItsCaption) {
  TdxBar* bar = AddToolbar({L"打开(&O)"});
  auto* button = static_cast<TdxBarButton*>(bar->ItemLinks()->Items(0)->Item());
  TdxBarItemLink* link = bar->ItemLinks()->Items(0);
  ASSERT_EQ(link->PaintStyle(), psStandard);
  ASSERT_NE(link->Control(), nullptr);
  EXPECT_TRUE(button->CanAccelerateLink(link)) << "no image: the caption shows";
  button->Glyph()->SetSize(16, 16);
  PumpQueuedMessages();
  EXPECT_FALSE(button->CanAccelerateLink(link)) << "the image shows alone";
  button->SetPaintStyle(psCaptionGlyph);
  EXPECT_TRUE(button->CanAccelerateLink(link));
}

TEST_F(TButtonControlTest, DropDownOpensAfterTheDelayAndComingBackKeepsItOpen) {
  TMenuControls menu(Manager, 1);
  TStandInDropDownControl* control = menu.Control(0);
  ASSERT_NE(control, nullptr);
  control->BecomeActive(false, true);
  EXPECT_TRUE(dxBarDropDownOpenPending(control));
  EXPECT_NE(0u, dxBarDropDownOpenTimer());
  EXPECT_EQ(0, control->Opened);
  dxBarDropDownOpenTimerFired();
  EXPECT_EQ(1, control->Opened);
  EXPECT_FALSE(dxBarDropDownOpenPending(control));
  EXPECT_EQ(0u, dxBarDropDownOpenTimer());

  // Leaving schedules the closing; coming back before it fires keeps it open.
  control->BecomeInactive(false);
  EXPECT_TRUE(dxBarDropDownClosePending(control));
  control->BecomeActive(false, true);
  EXPECT_FALSE(dxBarDropDownClosePending(control));
  EXPECT_EQ(0u, dxBarDropDownCloseTimer());
  EXPECT_TRUE(control->IsDroppedDown());

  // Leaving for good closes it when the timer fires.
  control->BecomeInactive(false);
  dxBarDropDownCloseTimerFired();
  EXPECT_FALSE(control->IsDroppedDown());
  EXPECT_FALSE(control->IsActive());
  EXPECT_EQ(1, control->Closed);
}

TEST_F(TButtonControlTest, OnlyOneOpeningWaitsAndAGoingControlTakesItsTimersAlong) {
  TMenuControls menu(Manager, 2);
  TStandInDropDownControl* first = menu.Control(0);
  TStandInDropDownControl* second = menu.Control(1);
  first->BecomeActive(false, true);
  second->BecomeActive(false, true);
  EXPECT_FALSE(dxBarDropDownOpenPending(first));
  EXPECT_TRUE(dxBarDropDownOpenPending(second));
  dxBarDropDownOpenTimerFired();
  EXPECT_EQ(0, first->Opened);
  EXPECT_EQ(1, second->Opened);

  // An opening drop-down closes the one waiting to close at once.
  second->BecomeInactive(false);
  ASSERT_TRUE(dxBarDropDownClosePending(second));
  first->BecomeActive(true, true);
  EXPECT_FALSE(second->IsDroppedDown());
  EXPECT_TRUE(first->IsDroppedDown());

  // A control that goes while its opening waits leaves no timer behind.
  second->BecomeActive(false, true);
  ASSERT_TRUE(dxBarDropDownOpenPending(second));
  menu.ItemLinks[1]->DestroyControl();
  EXPECT_EQ(0u, dxBarDropDownOpenTimer());
  dxBarDropDownOpenTimerFired();  // nothing left to run
}

// The short-cut text and the description a control hands the painter follow its item each time
// the control is filled, into a text and out of it again.
TEST_F(TButtonControlTest, AControlsShortCutTextAndDescriptionFollowItsItem) {
  TMenuControls menu(Manager, 1);
  TdxBarItem* item = menu.ItemLinks[0]->Item();
  const struct {
    TShortCut shortCut;
    const wchar_t* description;
    const wchar_t* shortCutText;
  } cases[] = {{0, L"", L""},
               {0x4000 | 'S', L"", L"Ctrl+S"},
               {0x4000 | 'S', L"Saves the order", L"Ctrl+S"},
               {0, L"Saves the order", L""},
               {0, L"", L""}};
  for (const auto& c : cases) {
    item->SetShortCut(c.shortCut);
    item->SetDescription(c.description);
    TStandInDropDownControl* control = menu.Control(0);
    ASSERT_NE(control, nullptr);
    control->FillDrawParams(true);
    EXPECT_EQ(control->DrawParams()->ShortCut(), c.shortCutText) << c.description;
    EXPECT_EQ(control->DrawParams()->Description(), c.description) << c.shortCutText;
  }
}

TEST_F(TButtonControlTest, OnAToolbarADropDownOpensOnlyInPressedMode) {
  TdxBar* bar = AddToolbar({L"订单查询"});
  AddDropDownButton(bar->ItemLinks(), L"导出");
  TStandInDropDownControl* dropDown = StandIn(bar->ItemLinks()->Items(1));
  ASSERT_NE(dropDown, nullptr);
  // Hovered, it only highlights: nothing opens, nothing waits. (The mouse
  // comes from the other button: a bar that appears under a resting cursor
  // does not hot-track until the mouse moves.)
  MouseMoveTo(ScreenCenter(bar, 0));
  MouseMoveTo(ScreenCenter(bar, 1));
  EXPECT_EQ(dropDown, ControlOf(bar)->SelectedControl());
  EXPECT_FALSE(dropDown->IsDroppedDown());
  EXPECT_FALSE(dxBarDropDownOpenPending(dropDown));
  // Pressed on another button and moved onto it with the button held, it opens at once.
  MouseMoveTo(ScreenCenter(bar, 0));
  MouseDown(ScreenCenter(bar, 0));
  ASSERT_TRUE(ControlOf(bar)->IsDowned());
  MouseMoveTo(ScreenCenter(bar, 1));
  EXPECT_EQ(1, dropDown->Opened);
  EXPECT_TRUE(dropDown->IsDroppedDown());
}

TEST_F(TButtonControlTest, PressOnTheArrowOpensAtOnceAndReleaseThereClicksNothing) {
  TdxBar* bar = AddToolbar({L"订单查询"});
  TdxBarItem* item = AddDropDownButton(bar->ItemLinks(), L"导出");
  item->OnClick = TNotifyEvent::Bind<&TBarWindowForm::ButtonClick>(Form);
  TStandInDropDownControl* dropDown = StandIn(bar->ItemLinks()->Items(1));
  dropDown->RecalcState();
  ASSERT_EQ(2u, dropDown->Parts().size());
  const TRect arrow = dropDown->Parts()[1];
  const TPoint onArrow = ControlOf(bar)->ClientToScreen(TPoint((arrow.Left + arrow.Right) / 2, (arrow.Top + arrow.Bottom) / 2));
  MouseMoveTo(onArrow);
  ASSERT_EQ(1, dropDown->HotPartIndex());
  MouseDown(onArrow);
  EXPECT_EQ(1, dropDown->Opened);
  MouseUp(onArrow);
  EXPECT_TRUE(Form->Clicks.empty());
  // The face clicks, and the click closes the drop-down.
  const TPoint onFace = ControlOf(bar)->ClientToScreen(TPoint(dropDown->Parts()[0].Left + 3, (arrow.Top + arrow.Bottom) / 2));
  Click(onFace);
  EXPECT_EQ(1u, Form->Clicks.size());
  EXPECT_FALSE(dropDown->IsDroppedDown());
}

TEST_F(TButtonControlTest, DropDownKeysOpenTheSelectedButton) {
  TdxBar* bar = AddToolbar({L"订单查询"});
  AddDropDownButton(bar->ItemLinks(), L"导出");
  TdxBarButtonControl* plain = ButtonControl(bar, 0);
  TStandInDropDownControl* dropDown = StandIn(bar->ItemLinks()->Items(1));
  const struct {
    Word Key;
    bool OnToolbar;
  } cases[] = {{VK_UP, true}, {VK_DOWN, true}, {VK_RIGHT, false}, {VK_LEFT, false}, {VK_RETURN, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Key);
    EXPECT_EQ(c.OnToolbar, dropDown->IsAcceleratorChar(c.Key));
    EXPECT_FALSE(plain->IsAcceleratorChar(c.Key));
  }
  // The toolbar in keyboard mode hands Down to its selected drop-down button,
  // which opens at once; on a plain button Down is the toolbar's own.
  TdxBarControl* control = ControlOf(bar);
  control->BarGetFocus(plain);
  TypeKey(VK_DOWN);
  EXPECT_FALSE(control->IsDowned());
  control->BarGetFocus(dropDown);
  ASSERT_EQ(dropDown, control->SelectedControl());
  TypeKey(VK_DOWN);
  EXPECT_TRUE(control->IsDowned());
  EXPECT_EQ(1, dropDown->Opened);
  EXPECT_TRUE(dropDown->IsDroppedDown());
  control->BarLostFocus();
}

// A split button on a toolbar with its real drop-down menu, clicked as a
// user clicks (the bars' mouse hook sees each press): the arrow opens the
// menu, a click on the face while it is open closes it and clicks the
// button, and the arrow of the open menu closes it without opening it again.
TEST_F(TButtonControlTest, ArrowOpensTheButtonsMenuWhenItsDropDownIsOnAndAClickOnTheFaceClosesIt) {
  struct TMenuLog : TObject {
    int Popups = 0, CloseUps = 0;
    void Popup(TObject*) { ++Popups; }
    void CloseUp(TObject*) { ++CloseUps; }
  } log;
  auto* menu = Make<TdxBarPopupMenu>(Form);
  AddEntry(menu, L"导出表格");
  AddEntry(menu, L"导出图片");
  menu->OnPopup = TNotifyEvent::Bind<&TMenuLog::Popup>(&log);
  menu->OnCloseUp = TNotifyEvent::Bind<&TMenuLog::CloseUp>(&log);
  struct TForgetLog {
    TdxBarPopupMenu* Menu;
    ~TForgetLog() { Menu->OnPopup = Menu->OnCloseUp = nullptr; }
  } forget{menu};
  TdxBar* bar = AddToolbar({L"订单查询"});
  TdxBarButton* item = Manager->AddButton();
  item->SetCaption(L"导出");
  item->SetButtonStyle(bsDropDown);
  item->SetDropDownMenu(menu);
  item->OnClick = TNotifyEvent::Bind<&TBarWindowForm::ButtonClick>(Form);
  bar->ItemLinks()->Add(item);
  PumpQueuedMessages();
  TdxBarButtonControl* control = ButtonControl(bar, 1);
  control->RecalcState();
  ASSERT_EQ(2u, control->Parts().size());
  const TRect arrow = control->Parts()[1];
  const TPoint onArrow =
      ControlOf(bar)->ClientToScreen(TPoint((arrow.Left + arrow.Right) / 2, (arrow.Top + arrow.Bottom) / 2));
  const TPoint onFace = ControlOf(bar)->ClientToScreen(TPoint(control->Parts()[0].Left + 3, (arrow.Top + arrow.Bottom) / 2));
  // Switched off, the arrow opens nothing.
  item->SetDropDownEnabled(false);
  Click(onArrow);
  EXPECT_FALSE(control->IsDroppedDown());
  EXPECT_EQ(log.Popups, 0);
  item->SetDropDownEnabled(true);
  Click(onArrow);
  ASSERT_TRUE(menu->IsPopupVisible());
  EXPECT_TRUE(control->IsDroppedDown());
  EXPECT_EQ(log.Popups, 1);
  control->FillDrawParams(true);
  EXPECT_TRUE(control->DrawParams()->DroppedDown);
  EXPECT_TRUE(Form->Clicks.empty());
  // The face clicks, and the click closes the menu.
  Click(onFace);
  EXPECT_EQ(Form->Clicks.size(), 1u);
  EXPECT_FALSE(control->IsDroppedDown());
  EXPECT_FALSE(menu->IsPopupVisible());
  EXPECT_EQ(log.CloseUps, 1);
  // The arrow opens it again; the arrow of the open menu closes it, once.
  Click(onArrow);
  ASSERT_TRUE(menu->IsPopupVisible());
  Click(onArrow);
  EXPECT_FALSE(menu->IsPopupVisible());
  EXPECT_FALSE(control->IsDroppedDown());
  EXPECT_EQ(log.Popups, 2);
  EXPECT_EQ(log.CloseUps, 2);
  EXPECT_EQ(Form->Clicks.size(), 1u);
}

// A font may be given by its cell height (a positive height) as well as by
// its character height: the captions of buttons without images sit inside
// their buttons either way, instead of being drawn left of them over the
// button before.
TEST_F(TBarWindowTest, CaptionOnlyButtonsHoldTheirCaptionsWhateverSignTheFontHeightHas) {
  TdxBar* bar = AddToolbar({L"Alpha", L"Beta"});
  const COLORREF text = GetSysColor(COLOR_BTNTEXT);
  for (const int height : {-24, 24}) {
    bar->Font()->SetHeight(height);
    PumpQueuedMessages();
    TdxBarControl* control = ControlOf(bar);
    RedrawWindow(control->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    const TRect client = control->ClientRect();
    TPaintDib dib(client.Width(), client.Height());
    HDC DC = GetDC(control->Handle());
    BitBlt(dib.DC(), 0, 0, client.Width(), client.Height(), DC, 0, 0, SRCCOPY);
    ReleaseDC(control->Handle(), DC);
    // Each caption is looked for from the end of what stands before its button
    // (the grip, the button before) to the start of what follows (the next button, the mark).
    const int ends[3] = {0, ButtonControl(bar, 0)->ItemBounds().Right,
                         control->GetPainter()->BarMarkRect(control).Left};
    for (int i = 0; i < 2; ++i) {
      const TRect bounds = ButtonControl(bar, i)->ItemBounds();
      const int until = i == 0 ? ButtonControl(bar, 1)->ItemBounds().Left : ends[2];
      int first = -1, last = -1;
      for (int x = ends[i]; x < until; ++x)
        for (int y = bounds.Top; y < bounds.Bottom; ++y)
          if (dib.At(x, y) == text) {
            if (first < 0) first = x;
            last = x;
            break;
          }
      SCOPED_TRACE(testing::Message() << "height " << height << " button " << i);
      ASSERT_GE(first, 0);
      EXPECT_GT(first, bounds.Left);
      EXPECT_LT(last, bounds.Right - 1);
    }
  }
}

TEST_F(TBarWindowTest, LargeButtonSizesFollowItsImageCaptionAndOwnSize) {
  TdxBar* bar = AddToolbar({});
  auto* large = static_cast<TdxBarLargeButton*>(Manager->AddItem(TdxBarLargeButton::StaticClass()));
  large->SetCaption(L"材料库");
  bar->ItemLinks()->Add(large);
  PumpQueuedMessages();
  auto control = [&] { return dynamic_cast<TdxBarLargeButtonControl*>(bar->ItemLinks()->Items(0)->Control()); };
  ASSERT_NE(control(), nullptr);
  // Without an image the image area is 20 x 20; without the caption the
  // button is that area with its margins.
  large->SetShowCaption(false);
  EXPECT_EQ(TSize(20, 20), control()->GetImageSize(cvsLarge));
  EXPECT_EQ(20 + 10, control()->Width());
  EXPECT_EQ(20 + 6, control()->Height());
  // With the caption under the image: image, text and seven pixels between.
  large->SetShowCaption(true);
  large->SetGlyphLayout(glTop);
  const int text = ControlOf(bar)->cxCanvas()->TextHeight(L"Qq");
  EXPECT_EQ(20 + text + 7 + 6, control()->Height());
  // An explicit size wins.
  large->SetWidth(80);
  large->SetHeight(60);
  EXPECT_EQ(80, control()->Width());
  EXPECT_EQ(60, control()->Height());
}

// A stored size beyond what a window can show is kept as read and gives a
// button as large as a window can be: the bar keeps its height and the button
// after it its place, not sizes wrapped round to a bar of no height or a
// button behind the bar's start.
TEST_F(TBarWindowTest, ALargeButtonOfTheLargestStoredSizeIsAsLargeAsAWindowCanBe) {
  TdxBar* bar = AddToolbar({});
  auto* large = static_cast<TdxBarLargeButton*>(Manager->AddItem(TdxBarLargeButton::StaticClass()));
  large->SetCaption(L"材料库");
  bar->ItemLinks()->Add(large);
  TdxBarButton* after = Manager->AddButton();
  after->SetCaption(L"退出");
  bar->ItemLinks()->Add(after);
  PumpQueuedMessages();
  auto control = [&] { return dynamic_cast<TdxBarLargeButtonControl*>(bar->ItemLinks()->Items(0)->Control()); };
  ASSERT_NE(control(), nullptr);
  const int width = control()->Width(), height = control()->Height();
  const struct {
    int Width, Height;
    int ShownWidth, ShownHeight;
  } cases[] = {{2147483647, 0, 32767, height}, {0, 2147483647, width, 32767}, {2147483647, 2147483647, 32767, 32767}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Width << " x " << c.Height);
    large->SetWidth(c.Width);
    large->SetHeight(c.Height);
    PumpQueuedMessages();
    EXPECT_EQ(large->Width(), c.Width) << "stored as given";
    EXPECT_EQ(large->Height(), c.Height) << "stored as given";
    ASSERT_NE(control(), nullptr);
    EXPECT_EQ(c.ShownWidth, control()->Width());
    EXPECT_EQ(c.ShownHeight, control()->Height());
    EXPECT_GT(ControlOf(bar)->Height(), 0);
    const TRect r = after->LinkAt(0)->ItemRect();
    EXPECT_GE(r.Left, 0);
    EXPECT_LE(r.Left, r.Right);
  }
}

TEST_F(TBarWindowTest, LargeButtonTakesItsHotImageFirstWhenHotAndItsLargeImageOtherwise) {
  auto makeList = [&](int ASize) {
    auto* list = Make<TImageList>(Form);
    list->SetWidth(ASize);
    list->SetHeight(ASize);
    auto* glyph = Make<TBitmap>();
    glyph->SetSize(ASize, ASize);
    list->Add(glyph, nullptr);
    TObject::Free(glyph);
    return list;
  };
  TImageList* hotImages = makeList(24);
  TImageList* largeImages = makeList(32);
  Manager->ImageOptions()->SetHotImages(hotImages);
  Manager->ImageOptions()->SetLargeImages(largeImages);
  TdxBar* bar = AddToolbar({});
  auto* large = static_cast<TdxBarLargeButton*>(Manager->AddItem(TdxBarLargeButton::StaticClass()));
  bar->ItemLinks()->Add(large);
  large->SetHotImageIndex(0);
  large->SetLargeImageIndex(0);
  PumpQueuedMessages();
  // (A change of the images may give the link a new control.)
  auto control = [&] {
    auto* result = dynamic_cast<TdxBarLargeButtonControl*>(bar->ItemLinks()->Items(0)->Control());
    result->FillDrawParams(true);
    return result;
  };
  ASSERT_EQ(cvsLarge, control()->DrawParams()->ViewSize());
  int index;
  TCustomImageList* list;
  TBitmap* glyph;
  EXPECT_TRUE(control()->ResolveImage(cvsLarge, true, index, list, glyph));
  EXPECT_EQ(hotImages, list);
  EXPECT_TRUE(control()->ResolveImage(cvsLarge, false, index, list, glyph));
  EXPECT_EQ(largeImages, list);
  EXPECT_EQ(TSize(24, 24), control()->GetImageSize(cvsLarge, true));
  // Without a large image the hot one serves the normal look too.
  large->SetSyncImageIndex(false);
  large->SetLargeImageIndex(-1);
  EXPECT_TRUE(control()->ResolveImage(cvsLarge, false, index, list, glyph));
  EXPECT_EQ(hotImages, list);
  // Without any image the large list is still named, with no index.
  large->SetHotImageIndex(-1);
  EXPECT_FALSE(control()->ResolveImage(cvsLarge, true, index, list, glyph));
  EXPECT_EQ(largeImages, list);
  EXPECT_EQ(-1, index);
}

TEST_F(TBarWindowTest, LargeButtonDrawsGreyOnlyWhileIdleEnabledAndAskedTo) {
  TdxBar* bar = AddToolbar({L"订单查询"});
  auto* large = static_cast<TdxBarLargeButton*>(Manager->AddItem(TdxBarLargeButton::StaticClass()));
  large->SetCaption(L"材料库");
  bar->ItemLinks()->Add(large);
  PumpQueuedMessages();
  auto control = [&] { return dynamic_cast<TdxBarLargeButtonControl*>(bar->ItemLinks()->Items(1)->Control()); };
  EXPECT_TRUE(control()->DrawsGrayScaleGlyph());
  MouseMoveTo(ScreenCenter(bar, 1));
  EXPECT_FALSE(control()->DrawsGrayScaleGlyph());  // selected
  MouseMoveTo(ScreenCenter(bar, 0));
  large->SetAutoGrayScale(false);
  EXPECT_FALSE(control()->DrawsGrayScaleGlyph());
  large->SetAutoGrayScale(true);
  large->SetEnabled(false);
  EXPECT_FALSE(control()->DrawsGrayScaleGlyph());
}

TEST_F(TButtonControlTest, InAMenuThatHidesOnDeactivationAClosingClickSkipsThePressedLook) {
  const bool sounds = dxBarMenuSoundsOn;
  dxBarMenuSoundsOn = false;  // the "MenuCommand" sound stays quiet here
  TMenuControls menu(Manager, 1);
  TStandInDropDownControl* control = menu.Control(0);
  auto* item = static_cast<TdxBarButton*>(control->Item());
  item->SetButtonStyle(bsDefault);
  item->SetUnclickAfterDoing(true);
  TPressedWatch watch;
  watch.Control = control;
  item->OnClick = TNotifyEvent::Bind<&TPressedWatch::Click>(&watch);
  const struct {
    bool Hides, ClosesMenus, Pressed;
  } cases[] = {{false, true, true}, {true, true, false}, {true, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "hides " << c.Hides << " closes " << c.ClosesMenus);
    menu.Menu()->Hides = c.Hides;
    item->SetCloseSubMenuOnClick(c.ClosesMenus);
    watch.PressedDuringClick = !c.Pressed;
    control->ExecuteClick(false);
    EXPECT_EQ(c.Pressed, watch.PressedDuringClick);
    EXPECT_FALSE(control->IsPressed());
  }
  EXPECT_EQ(3, watch.Clicks);
  dxBarMenuSoundsOn = sounds;
}

// A real drop-down menu of a toolbar button: it opens below the button's
// left edge and remembers the button; opened by key its first entry is
// selected, opened by a press on the arrow nothing is.
TEST_F(TButtonControlTest, ToolbarDropDownMenuOpensBelowTheButtonAndSelectsItsFirstEntryOnlyByKey) {
  TdxBar* bar = AddToolbar({L"订单查询"});
  TdxBarButton* button = Manager->AddButton();
  button->SetCaption(L"导出");
  button->SetButtonStyle(bsDropDown);
  auto* menu = Make<TdxBarPopupMenu>(Form);
  menu->ItemLinks()->Add(Manager->AddButton())->Item()->SetCaption(L"PDF");
  menu->ItemLinks()->Add(Manager->AddButton())->Item()->SetCaption(L"Excel");
  button->SetDropDownMenu(menu);
  bar->ItemLinks()->Add(button);
  PumpQueuedMessages();
  TdxBarControl* toolbar = ControlOf(bar);
  TdxBarButtonControl* control = ButtonControl(bar, 1);
  ASSERT_NE(control, nullptr);
  auto window = [&] {
    IdxBarControl* opened = menu->SubMenuControl();
    return opened ? dynamic_cast<TdxBarSubMenuControl*>(opened->BarControlObject()) : nullptr;
  };

  toolbar->BarGetFocus(control);
  TypeKey(VK_DOWN);
  ASSERT_TRUE(menu->IsPopupVisible());
  ASSERT_NE(window(), nullptr);
  EXPECT_TRUE(control->IsDroppedDown());
  EXPECT_EQ(window()->DropDownButton(), control);
  const TRect r = bar->ItemLinks()->Items(1)->ItemRect();
  EXPECT_EQ(TPoint(window()->Left(), window()->Top()), toolbar->ClientToScreen(TPoint(r.Left, r.Bottom)));
  EXPECT_EQ(window()->SelectedControl(), menu->ItemLinks()->Items(0)->Control());
  EXPECT_EQ(menu->OwnerItemControl(), nullptr);
  toolbar->BarLostFocus();
  PumpQueuedMessages();
  EXPECT_FALSE(menu->IsPopupVisible());
  EXPECT_FALSE(control->IsDroppedDown());

  control->RecalcState();
  ASSERT_EQ(2u, control->Parts().size());
  const TRect arrow = control->Parts()[1];
  const TPoint onArrow = toolbar->ClientToScreen(TPoint((arrow.Left + arrow.Right) / 2, (arrow.Top + arrow.Bottom) / 2));
  MouseMoveTo(onArrow);
  MouseDown(onArrow);
  ASSERT_TRUE(menu->IsPopupVisible());
  ASSERT_NE(window(), nullptr);
  EXPECT_EQ(window()->SelectedControl(), nullptr);
  MouseUp(onArrow);
  EXPECT_TRUE(Form->Clicks.empty());
  toolbar->BarLostFocus();
  PumpQueuedMessages();
  EXPECT_FALSE(menu->IsPopupVisible());
}

namespace {

// What a checked or plain button shows while its click handler runs.
struct TCheckedClickWatch : TObject {
  TdxBarButtonControl* Control = nullptr;
  std::vector<bool> DownDuringClick;
  std::vector<bool> DrawnPressedDuringClick;
  void Click(TObject* Sender) {
    DownDuringClick.push_back(static_cast<TdxBarButton*>(Sender)->Down());
    Control->FillDrawParams(true);
    DrawnPressedDuringClick.push_back(static_cast<TdxBarButtonLikeControlDrawParams*>(Control->DrawParams())->IsPressed);
  }
};

}  // namespace

TEST_F(TBarWindowTest, ACheckedButtonTogglesDownBeforeItsHandlerAndShowsThatInsteadOfThePressedLook) {
  TdxBar* bar = AddToolbar({L"显示网格", L"保存"});
  auto* check = static_cast<TdxBarButton*>(bar->ItemLinks()->Items(0)->Item());
  auto* plain = static_cast<TdxBarButton*>(bar->ItemLinks()->Items(1)->Item());
  check->SetButtonStyle(bsChecked);
  ControlOf(bar)->RepaintBar();
  TCheckedClickWatch watch;
  check->OnClick = TNotifyEvent::Bind<&TCheckedClickWatch::Click>(&watch);
  plain->OnClick = TNotifyEvent::Bind<&TCheckedClickWatch::Click>(&watch);
  for (int i = 0; i < 2; ++i) {
    watch.Control = ButtonControl(bar, 0);
    Click(ScreenCenter(bar, 0));
  }
  EXPECT_EQ((std::vector<bool>{true, false}), watch.DownDuringClick);
  EXPECT_EQ((std::vector<bool>{false, false}), watch.DrawnPressedDuringClick) << "a checked button shows its Down";
  EXPECT_FALSE(check->Down());

  watch.Control = ButtonControl(bar, 1);
  Click(ScreenCenter(bar, 1));
  EXPECT_FALSE(plain->Down()) << "a plain button has no Down to toggle";
  EXPECT_TRUE(watch.DrawnPressedDuringClick.back()) << "a plain button is drawn pressed during its click";
}

// Floating toolbars hide when another form of the program takes the
// activation, unless an item selected on them refuses to be left.
TEST_F(TButtonControlTest, AFloatingToolbarWhoseSelectedItemRefusesToBeLeftStaysWhenTheFormGoesInactive) {
  Manager->SetHideFloatingBarsWhenInactive(true);
  TdxBar* bar = Manager->AddToolBar();
  bar->SetDockingStyle(dsNone);
  // Beside the form, which may come above it when activated.
  bar->SetFloatLeft(Form->Left() + Form->Width() + 20);
  bar->SetFloatTop(Form->Top());
  bar->SetVisible(true);
  Form->Show();
  TdxBarItem* item = Manager->AddItem(TRefusingLeaveButton::StaticClass());
  item->SetCaption(L"尺寸");
  bar->ItemLinks()->Add(item);
  PumpQueuedMessages();
  TObjectPtr<TBarWindowForm> other(Make<TBarWindowForm>(nullptr));
  other->SetBounds(Form->Left(), Form->Top() + Form->Height() + 20, 200, 100);
  for (const bool refuses : {true, false}) {
    SCOPED_TRACE(refuses ? "refuses" : "lets go");
    TRefusingLeaveControl::Refuses = refuses;
    SetForegroundWindow(Form->Handle());
    SetActiveWindow(Form->Handle());
    ASSERT_TRUE(PumpUntil([this] { return GetActiveWindow() == Form->Handle(); }));
    TdxBarControl* window = ControlOf(bar);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->IsWindowVisible());
    auto* control = dynamic_cast<TRefusingLeaveControl*>(bar->ItemLinks()->Items(0)->Control());
    ASSERT_NE(control, nullptr);
    // The mouse rests on the item: it is selected, not focused by keyboard.
    RealMouseMoveTo(ScreenCenter(bar, 0));
    ASSERT_EQ(window->SelectedControl(), control);
    other->Show();
    SetForegroundWindow(other->Handle());
    SetActiveWindow(other->Handle());
    ASSERT_TRUE(PumpUntil([&] { return GetActiveWindow() == other->Handle(); }));
    PumpQueuedMessages();
    EXPECT_EQ(window->IsWindowVisible(), refuses);
    TRefusingLeaveControl::Refuses = false;
    RealMouseMoveTo(TPoint(0, 0));
    other->Hide();
  }
}

// A press on a toolbar button released over another program's window (the
// desktop's, here) ends the press there: the toolbar holds the mouse while
// the button is down, so the release comes back to it, the button is not
// clicked and the toolbar takes no keys as if still pressed.
TEST_F(TButtonControlTest, AReleaseOverAnotherProgramsWindowEndsThePress) {
  TdxBar* bar = AddToolbar({L"订单查询", L"材料库"});
  bar->ItemLinks()->Items(0)->Item()->OnClick = TNotifyEvent::Bind<&TBarWindowForm::ButtonClick>(Form);
  RECT form;
  GetWindowRect(Form->Handle(), &form);
  const TPoint onDesktop(form.right + 40, form.bottom + 40);
  ASSERT_EQ(WindowFromPoint(POINT{onDesktop.X, onDesktop.Y}), GetDesktopWindow());
  TdxBarControl* control = ControlOf(bar);
  MouseDown(ScreenCenter(bar, 0));
  ASSERT_TRUE(control->IsDowned());
  EXPECT_EQ(GetCapture(), control->WindowHandle());
  MouseUp(onDesktop);
  EXPECT_FALSE(control->IsDowned());
  EXPECT_FALSE(control->IsActive());
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_TRUE(Form->Clicks.empty());
}
