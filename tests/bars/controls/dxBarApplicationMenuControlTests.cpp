// The application menu's window opened by its component: the items column,
// the extra pane beside it and the bottom buttons rebuilt from the menu's
// buttons on every showing.
#include "bars/controls/dxBarApplicationMenuControl.h"
#include "bars/controls/dxBarApplicationMenuLayout.h"
#include "bars/controls/dxBarNavigation.h"
#include "bars/model/dxBarApplicationMenu.h"
#include "platform/core/StringLists.h"
#include "platform/gui/GdiAccounting.h"
#include "platform/gui/ImgList.h"
#include "tests/support/LeakCheck.h"
#include "tests/bars/controls/dxBarControlsTestSupport.h"
#include "tests/bars/controls/dxBarPaintDib.h"
#include "platform/gui/Menus.h"
#include "tests/support/AccessViolations.h"
#include "tests/support/FreedMemory.h"
#include "tests/support/GuardedHeap.h"
#include "tests/support/KeyInput.h"
#include "tests/support/AccessibleIds.h"
#include "bars/controls/cxAccessibility.h"

namespace {

// A look whose application menu has a bottom frame 30 pixels high: room for
// the row of buttons.
class TFramedAppMenuPainter : public TdxBarPainter {
 public:
  TRect ApplicationMenuGetFrameSizes() const override { return TRect(0, 0, 0, 30); }
};

class TFramedAppMenuControl : public TdxBarApplicationMenuControl {
  DECLARE_CLASS(TFramedAppMenuControl, TdxBarApplicationMenuControl)
  using TdxBarApplicationMenuControl::TdxBarApplicationMenuControl;
  const TdxBarPainter* GetPainter() override {
    static const TFramedAppMenuPainter painter;
    return &painter;
  }
};

// An image list of one image filled with one colour.
TImageList* SolidImages(TComponent* AOwner, int ASize, COLORREF AColor) {
  auto* images = Make<TImageList>(AOwner);
  images->SetWidth(ASize);
  images->SetHeight(ASize);
  auto image = MakeOwned<TBitmap>();
  image->SetPixelFormat(pf32bit);
  image->SetSize(ASize, ASize);
  image->Canvas()->Brush()->SetColor(static_cast<TColor>(AColor));
  image->Canvas()->FillRect(TRect(0, 0, ASize, ASize));
  images->AddMasked(image.get(), clNone);
  return images;
}

// The entries picked in the extra pane: the sender and the entry's index.
struct TAppMenuPanePicks : TObject {
  void ItemClick(TObject* ASender, int AIndex) { Picks.emplace_back(ASender, AIndex); }
  std::vector<std::pair<TObject*, int>> Picks;
};

class dxBarApplicationMenuControlTest : public TBarWindowTest {
 protected:
  void SetUp() override {
    TBarWindowTest::SetUp();
    Form->Show();
    Menu = Make<TdxBarApplicationMenu>(Form);
    for (const wchar_t* caption : {L"新建", L"打开", L"保存"}) {
      TdxBarButton* button = Manager->AddButton();
      button->SetCaption(caption);
      Menu->ItemLinks()->Add(button);
    }
    Options = Manager->AddButton();
    Options->SetCaption(L"选项");
    Exit = Manager->AddButton();
    Exit->SetCaption(L"退出(&X)");
    Menu->Buttons()->Add()->SetItem(Options);
    Menu->Buttons()->Add();  // mirrors nothing: not shown
    Menu->Buttons()->Add()->SetItem(Exit);
    Menu->ExtraPaneItems()->Add()->SetText(L"C:\\图纸\\柜体.dwg");
  }
  TPoint ScreenCenterOf(TCustomdxBarControl* ABar, TdxBarItemLink* ALink) {
    const TRect r = ALink->ItemRect();
    return ABar->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
  }
  // Nil when the menu did not open, or when a handler freed it (or what owns
  // it) as it showed or closed: callers assert on the result.
  //
  // A window of an earlier test may take the front for a moment even after
  // the form settled (the window system tells of it late, the more so on a
  // loaded machine); the menu then closes as for a user who clicked
  // elsewhere. Such a menu, still there and closed, opens again over the
  // form settled anew: a bounded number of times, so a menu that never stays
  // open still fails its test.
  TdxBarApplicationMenuControl* Open() {
    for (int attempt = 0; attempt < 3; ++attempt) {
      SettleActivation();
      if (HasFatalFailure() || !Menu) return nullptr;
      Menu->PopupEx(100, 100, 0, 0, false, nullptr, false);
      PumpQueuedMessages();
      if (!Menu || !Form) return nullptr;
      if (IdxBarControl* window = Menu->SubMenuControl())
        return dynamic_cast<TdxBarApplicationMenuControl*>(window->BarControlObject());
    }
    return nullptr;
  }
  // What a handler frees in the freeing tests: the menu, its manager or the
  // form that owns both.
  enum TFreed { TheMenu, TheManager, TheForm };
  static constexpr TFreed kFreed[] = {TheMenu, TheManager, TheForm};
  static const char* FreedName(TFreed AFreed) {
    static const char* const names[] = {"the application menu", "the manager", "the form"};
    return names[AFreed];
  }
  void FreeWhat(TFreed AFreed) {
    switch (AFreed) {
      case TheMenu: TObject::Free(std::exchange(Menu, nullptr)); break;
      case TheManager: TObject::Free(std::exchange(Manager, nullptr)); break;
      case TheForm:
        TObject::Free(std::exchange(Form, nullptr));
        Manager = nullptr;
        break;
    }
  }
  void Close(TdxBarApplicationMenuControl* AWindow) {
    AWindow->Hide();
    PumpQueuedMessages();
  }
  TdxBarApplicationMenu* Menu = nullptr;
  TdxBarButton* Options = nullptr;
  TdxBarButton* Exit = nullptr;
};

}  // namespace

IMPLEMENT_CLASS(TFramedAppMenuControl, TdxBarApplicationMenuControl, (ConstructWith<TFramedAppMenuControl, TComponent>))

TEST_F(dxBarApplicationMenuControlTest, OpensWithThePaneBesideTheItemsAndTheButtonsOfTheMenu) {
  TdxBarApplicationMenuControl* window = Open();
  ASSERT_NE(nullptr, window);
  EXPECT_TRUE(Menu->IsPopupVisible());

  // The pane is 2.5 times the column, right of it, as high.
  const TRect items = window->ItemsRect();
  const TRect pane = window->ExtraPaneRect();
  EXPECT_EQ(items.Right, pane.Left);
  EXPECT_EQ(items.Top, pane.Top);
  EXPECT_EQ(items.Bottom, pane.Bottom);
  EXPECT_EQ(window->ExtraPaneSize(), pane.Right - pane.Left);
  EXPECT_NEAR(2.5 * (items.Right - items.Left), pane.Right - pane.Left, 1.0);

  // One link per button, owned by the menu; the one that mirrors nothing is not visible.
  TdxBarItemLinks* buttons = window->ButtonLinks();
  ASSERT_EQ(3, buttons->Count());
  EXPECT_EQ(Menu, buttons->Owner());
  ASSERT_EQ(2, buttons->VisibleItemCount());
  EXPECT_EQ(Menu->Buttons()->Items(2)->InternalItem(), buttons->VisibleItems(1)->Item());

  // Menus opened from the items cover the pane.
  TRect child;
  ASSERT_TRUE(window->GetChildPlacementRect(child));
  EXPECT_EQ(window->ClientToScreen(TPoint(pane.Left, pane.Top)), TPoint(child.Left, child.Top));
  EXPECT_EQ(pane.Right - pane.Left, child.Right - child.Left);
  EXPECT_EQ(pane.Bottom - pane.Top, child.Bottom - child.Top);

  // The pane's lines were rebuilt from the entries before the window showed.
  EXPECT_EQ(1, Menu->ExtraPane()->ListItem()->Items()->Count());
  Close(window);
  EXPECT_FALSE(Menu->IsPopupVisible());
  const long live = GdiAccounting::Live();

  // The next showing rebuilds the buttons; showing again leaves nothing behind.
  Menu->Buttons()->Delete(0);
  window = Open();
  ASSERT_NE(nullptr, window);
  EXPECT_EQ(2, window->ButtonLinks()->Count());
  Close(window);
  EXPECT_EQ(live, GdiAccounting::Live());
}

TEST_F(dxBarApplicationMenuControlTest, FixedPaneSizeScalesWithTheText) {
  Menu->SetExtraPaneSize(190);
  // A text larger than the normal item height widens the pane with it.
  Menu->SetUseOwnFont(true);
  Menu->Font()->SetHeight(-24);
  TdxBarApplicationMenuControl* window = Open();
  ASSERT_NE(nullptr, window);
  const int normal = window->Painter()->SubMenuControlNormalItemHeight();
  ASSERT_GT(window->TextSize(), normal);
  EXPECT_EQ(MulDiv(190, window->TextSize(), normal), window->ExtraPaneSize());
  EXPECT_EQ(window->ExtraPaneRect().Width(), window->ExtraPaneSize());
  Close(window);
}

// A stored ratio far too large opens the widest menu: the items column keeps
// its width and the pane takes the rest.
TEST_F(dxBarApplicationMenuControlTest, HugeStoredPaneRatioOpensTheWidestMenu) {
  TdxBarApplicationMenuControl* window = Open();
  ASSERT_NE(nullptr, window);
  const int column = window->ItemsRect().Width();
  Close(window);
  for (const double ratio : {1e9, 1e30}) {
    SCOPED_TRACE(ratio);
    Menu->SetExtraPaneWidthRatio(ratio);
    window = Open();
    ASSERT_NE(nullptr, window);
    EXPECT_EQ(dxBarApplicationMenuMaxWidth, window->Width());
    EXPECT_EQ(column, window->ItemsRect().Width());
    EXPECT_EQ(window->ExtraPaneRect().Width(), window->ExtraPaneSize());
    EXPECT_GT(window->ExtraPaneSize(), dxBarApplicationMenuMaxWidth - 2 * column);
    Close(window);
  }
}

// The menu's large items show the small image: for a disabled item that is
// the image of the disabled list, drawn as it is, whatever large images the
// manager has.
TEST_F(dxBarApplicationMenuControlTest, DisabledItemShowsItsImageOfTheDisabledListAsItIs) {
  constexpr COLORREF kDisabledLook = RGB(20, 120, 200);
  TdxBarImageOptions* options = Manager->ImageOptions();
  options->SetImages(SolidImages(Form, 16, RGB(200, 30, 40)));
  options->SetLargeImages(SolidImages(Form, 32, RGB(0, 160, 0)));
  options->SetDisabledImages(SolidImages(Form, 16, kDisabledLook));
  TdxBarItem* item = Menu->ItemLinks()->Items(0)->Item();
  item->SetImageIndex(0);
  item->SetEnabled(false);
  TdxBarApplicationMenuControl* window = Open();
  ASSERT_NE(nullptr, window);
  TPaintDib dib(window->ClientWidth(), window->ClientHeight());
  SendMessageW(window->WindowHandle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dib.DC()), PRF_CLIENT);
  auto* control = dynamic_cast<TdxBarItemControl*>(Menu->ItemLinks()->Items(0)->Control());
  ASSERT_NE(nullptr, control);
  const TRect image = control->ViewInfo()->ImageBounds;
  EXPECT_EQ(16, image.Width());
  EXPECT_EQ(kDisabledLook, dib.At((image.Left + image.Right) / 2, (image.Top + image.Bottom) / 2));
  Close(window);
  item->SetEnabled(true);
  options->SetDisabledImages(nullptr);
  options->SetLargeImages(nullptr);
  options->SetImages(nullptr);
}

TEST_F(dxBarApplicationMenuControlTest, BottomButtonsAreRightAlignedInTheFrameAndClickTheirItems) {
  TClass& slot = dxBarApplicationMenuControlClassSlot();
  const TClass previous = slot;
  slot = TFramedAppMenuControl::StaticClass();
  struct TRestore {
    TClass& Slot;
    TClass Value;
    ~TRestore() { Slot = Value; }
  } restore{slot, previous};
  Exit->OnClick = TNotifyEvent::Bind<&TBarWindowForm::ButtonClick>(Form);

  TdxBarApplicationMenuControl* window = Open();
  ASSERT_NE(nullptr, window);
  const TRect row = window->ButtonsRect();
  EXPECT_EQ(window->ItemsRect().Bottom + 4, row.Top);
  EXPECT_EQ(window->ExtraPaneRect().Right + 1, row.Right);
  EXPECT_EQ(30 - 4 - 1, row.Bottom - row.Top);  // the frame, 4 down and 1 in
  TdxBarItemLinks* buttons = window->ButtonLinks();
  ASSERT_EQ(2, buttons->VisibleItemCount());
  const TRect options = buttons->VisibleItems(0)->ItemRect();
  const TRect exit = buttons->VisibleItems(1)->ItemRect();
  EXPECT_EQ(row.Right, exit.Right);
  EXPECT_EQ(exit.Left - 6, options.Right);
  EXPECT_EQ(row.Top, exit.Top);
  EXPECT_EQ(row.Bottom, exit.Bottom);
  EXPECT_TRUE(buttons->Items(1)->ItemRect().IsEmpty());  // mirrors nothing

  // A click on the exit button is the exit item's click; the menu closes.
  const TPoint centre = window->ClientToScreen(TPoint((exit.Left + exit.Right) / 2, (exit.Top + exit.Bottom) / 2));
  Click(centre);
  PumpQueuedMessages();
  ASSERT_EQ(1u, Form->Clicks.size());
  EXPECT_EQ(Exit, Form->Clicks[0]);
  EXPECT_FALSE(Menu->IsPopupVisible());
}

TEST_F(dxBarApplicationMenuControlTest, ExtraPaneIsAHiddenToolbarOfRecentDocumentsThatAClickPicksFrom) {
  Menu->ExtraPaneItems()->Add()->SetText(L"D:\\图纸\\门板.dwg");
  TAppMenuPanePicks picks;
  Menu->SetOnExtraPaneItemClick(TdxBarExtraPaneNotifyEvent::Bind<&TAppMenuPanePicks::ItemClick>(&picks));
  const int bars = Manager->Bars()->Count();
  TdxBarApplicationMenuControl* window = Open();
  ASSERT_NE(nullptr, window);

  // The pane is a hidden, frameless toolbar of the manager, docked in a dock
  // of its own that lies in the menu window exactly over the pane's place.
  TdxBar* bar = window->Bar();
  ASSERT_NE(nullptr, bar);
  EXPECT_EQ(bars + 1, Manager->Bars()->Count());
  EXPECT_TRUE(bar->Hidden());
  EXPECT_EQ(bbsNone, bar->BorderStyle());
  EXPECT_FALSE(bar->AllowCustomizing());
  TdxBarExtraPaneDockControl* dock = window->ExtraPaneDockControl();
  ASSERT_NE(nullptr, dock);
  EXPECT_EQ(window, dock->Parent());
  EXPECT_FALSE(dock->AllowDocking());
  TdxBarExtraPaneControl* pane = window->ExtraPaneControl();
  ASSERT_NE(nullptr, pane);
  EXPECT_EQ(dock, pane->DockControl());
  ASSERT_TRUE(pane->HandleAllocated());
  EXPECT_TRUE(IsWindowVisible(pane->WindowHandle()));
  const TRect paneRect = window->ExtraPaneRect();
  RECT shown{};
  GetWindowRect(pane->WindowHandle(), &shown);
  EXPECT_EQ(window->ClientToScreen(TPoint(paneRect.Left, paneRect.Top)), TPoint(shown.left, shown.top));
  EXPECT_EQ(paneRect.Width(), shown.right - shown.left);
  EXPECT_EQ(paneRect.Height(), shown.bottom - shown.top);
  RECT client{};
  GetClientRect(pane->WindowHandle(), &client);
  EXPECT_EQ(paneRect.Width(), client.right);  // no frame

  // The header, a group line under it, then one entry per document, named
  // by its file, one under the other across the pane, 2 pixels in.
  TdxBarItemLinks* links = pane->ItemLinks();
  ASSERT_EQ(3, links->VisibleItemCount());
  EXPECT_EQ(L"Recent Documents", links->VisibleItems(0)->Item()->Caption());
  EXPECT_EQ(L"&1 柜体", links->VisibleItems(1)->Item()->Caption());
  EXPECT_EQ(L"&2 门板", links->VisibleItems(2)->Item()->Caption());
  const TRect header = links->VisibleItems(0)->ItemRect();
  const TRect first = links->VisibleItems(1)->ItemRect();
  const TRect second = links->VisibleItems(2)->ItemRect();
  EXPECT_EQ(TRect(2, 0, first.Right, first.Height()), header);
  EXPECT_EQ(TRect(2, first.Top, pane->ClientRect().Right, first.Bottom), first);
  EXPECT_GT(first.Height(), 0);
  EXPECT_EQ(TRect(2, first.Bottom, first.Right, first.Bottom + first.Height()), second);
  ASSERT_EQ(1, pane->ViewInfo()->SeparatorCount());
  const TRect line = pane->ViewInfo()->SeparatorInfoAt(0).Bounds;
  EXPECT_EQ(TRect(2, first.Top - pane->BeginGroupSize(), first.Right, first.Top), line);
  EXPECT_EQ(pane->ItemAtPos(TPoint(10, second.Top + 1)), links->VisibleItems(2)->Control());

  // A real click on the second document picks it and closes the menu; its
  // toolbar leaves the manager with it.
  Click(ScreenCenterOf(pane, links->VisibleItems(2)));
  PumpQueuedMessages();
  ASSERT_EQ(1u, picks.Picks.size());
  EXPECT_EQ(Menu, picks.Picks[0].first);
  EXPECT_EQ(1, picks.Picks[0].second);
  EXPECT_FALSE(Menu->IsPopupVisible());
  EXPECT_EQ(bars, Manager->Bars()->Count());
}

TEST_F(dxBarApplicationMenuControlTest, AcceleratorsReachTheItemsThePaneAndTheButtons) {
  Menu->ExtraPaneItems()->Add()->SetText(L"D:\\图纸\\门板.dwg");
  TAppMenuPanePicks picks;
  Menu->SetOnExtraPaneItemClick(TdxBarExtraPaneNotifyEvent::Bind<&TAppMenuPanePicks::ItemClick>(&picks));
  Exit->OnClick = TNotifyEvent::Bind<&TBarWindowForm::ButtonClick>(Form);
  TdxBarButton* save = static_cast<TdxBarButton*>(Menu->ItemLinks()->Items(2)->Item());
  save->SetCaption(L"保存(&S)");
  save->OnClick = TNotifyEvent::Bind<&TBarWindowForm::ButtonClick>(Form);
  struct TCase {
    WPARAM Key;
    TdxBarItem* Clicked;  // nil: the pane's second entry
  } cases[] = {{'S', save}, {'2', nullptr}, {'X', Exit}};
  for (const TCase& c : cases) {
    Form->Clicks.clear();
    picks.Picks.clear();
    TdxBarApplicationMenuControl* window = Open();
    ASSERT_NE(nullptr, window);
    // The keyboard is the menu window's while it is open.
    TypeKey(static_cast<WORD>(c.Key));
    if (c.Clicked) {
      ASSERT_EQ(1u, Form->Clicks.size()) << char(c.Key);
      EXPECT_EQ(c.Clicked, Form->Clicks[0]);
      EXPECT_TRUE(picks.Picks.empty());
    } else {
      ASSERT_EQ(1u, picks.Picks.size());
      EXPECT_EQ(1, picks.Picks[0].second);
      EXPECT_TRUE(Form->Clicks.empty());
    }
    EXPECT_FALSE(Menu->IsPopupVisible()) << char(c.Key);
  }
}

// An accelerator that two entries share only selects the next one: the pane
// that held the keyboard lets its selection go, and the entry's part of the
// menu takes the keyboard with the entry selected, for the arrows to go on from.
TEST_F(dxBarApplicationMenuControlTest, SharedAcceleratorTakesTheKeyboardFromThePaneToTheEntry) {
  Menu->ItemLinks()->Items(0)->Item()->SetCaption(L"新建(&Y)");
  Options->SetCaption(L"选项(&Y)");
  Menu->ItemLinks()->Items(1)->Item()->SetCaption(L"打开(&T)");
  Menu->ItemLinks()->Items(2)->Item()->SetCaption(L"保存(&T)");
  Exit->OnClick = Options->OnClick = TNotifyEvent::Bind<&TBarWindowForm::ButtonClick>(Form);
  struct TCase {
    WPARAM Key;
    bool Button;  // the entry is the first bottom button, else the menu's second item
  } cases[] = {{'T', false}, {'Y', true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(char(c.Key));
    TdxBarApplicationMenuControl* window = Open();
    ASSERT_NE(nullptr, window);
    TdxBarExtraPaneControl* pane = window->ExtraPaneControl();
    ASSERT_NE(nullptr, pane);
    auto* entry = dynamic_cast<TdxBarItemControl*>(
        (c.Button ? window->ButtonLinks()->VisibleItems(0) : Menu->ItemLinks()->Items(1))->Control());
    ASSERT_NE(nullptr, entry);
    pane->BarGetFocus(dynamic_cast<TdxBarItemControl*>(pane->ItemLinks()->VisibleItems(1)->Control()));
    ASSERT_EQ(pane, dxBarActiveBarControl());
    TypeKey(static_cast<WORD>(c.Key));
    EXPECT_EQ(nullptr, pane->SelectedControl());
    EXPECT_EQ(window, dxBarActiveBarControl());
    EXPECT_EQ(entry, window->SelectedControl());
    EXPECT_EQ(entry->IAccessibilityHelper(), dxBarNavigationController()->SelectedObject()->GetHelper());
    EXPECT_TRUE(Form->Clicks.empty());
    EXPECT_TRUE(Menu->IsPopupVisible());
    Close(window);
  }
}

TEST_F(dxBarApplicationMenuControlTest, TabStepsThroughThePaneAndEscapeClosesTheMenu) {
  Menu->ExtraPaneItems()->Add()->SetText(L"D:\\图纸\\门板.dwg");
  TdxBarApplicationMenuControl* window = Open();
  ASSERT_NE(nullptr, window);
  TdxBarExtraPaneControl* pane = window->ExtraPaneControl();
  ASSERT_NE(nullptr, pane);
  TdxBarItemLinks* links = pane->ItemLinks();
  ASSERT_EQ(3, links->VisibleItemCount());
  auto* first = dynamic_cast<TdxBarItemControl*>(links->VisibleItems(1)->Control());
  auto* second = dynamic_cast<TdxBarItemControl*>(links->VisibleItems(2)->Control());
  pane->BarGetFocus(first);
  ASSERT_EQ(pane, dxBarActiveBarControl());
  // While the pane has the keyboard the menu still counts as open and active.
  EXPECT_TRUE(window->IsInActiveChain());

  auto press = [&](WORD AKey, bool AShift) {
    if (AShift)
      TypeKeys({{VK_SHIFT, false}, {AKey, false}, {AKey, true}, {VK_SHIFT, true}});
    else
      TypeKey(AKey);
  };
  press(VK_TAB, false);
  EXPECT_EQ(second, pane->SelectedControl());
  press(VK_TAB, true);
  EXPECT_EQ(first, pane->SelectedControl());
  press(VK_DOWN, false);
  EXPECT_EQ(second, pane->SelectedControl());
  press(VK_UP, false);
  EXPECT_EQ(first, pane->SelectedControl());

  press(VK_ESCAPE, false);
  EXPECT_FALSE(Menu->IsPopupVisible());
}

// The application menu shows no short cuts (its options say so unless the
// menu assigns them), so none is painted where no room was measured for it.
TEST_F(dxBarApplicationMenuControlTest, ItemsPaintNoShortCutWhereTheMenusOptionsShowNone) {
  TdxBarItemLink* link = Menu->ItemLinks()->Items(2);
  TdxBarItem* save = link->Item();
  auto paintItem = [&] {
    TdxBarApplicationMenuControl* window = Open();
    auto* control = window ? dynamic_cast<TdxBarItemControl*>(link->Control()) : nullptr;
    if (!control) {
      ADD_FAILURE() << "no control";
      return std::vector<COLORREF>();
    }
    const TRect r = link->ItemRect();
    TPaintDib dib(r.Right + 2, r.Bottom + 2);
    control->Paint(dib.Canvas(), r, ptMenu);
    std::vector<COLORREF> pixels;
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x) pixels.push_back(dib.At(x, y));
    Close(window);
    return pixels;
  };
  const std::vector<COLORREF> plain = paintItem();
  save->SetShortCut(ShortCut('S', TShiftState{ssCtrl}));
  EXPECT_EQ(plain, paintItem()) << "the short cut stays unpainted";
  Menu->ItemLinks()->ItemOptions()->SetShowShortCuts(true);
  EXPECT_NE(plain, paintItem()) << "shown once the menu asks for it";
}

// Closing hides the extra pane's toolbar, which runs the manager's
// OnBarVisibleChange (as showing it did). A handler that frees the
// application menu, the manager or the form there ends the closing.
namespace {
struct TAppMenuPaneHiddenFreer : TObject {
  std::function<void()> Free;
  int Calls = 0;
  void VisibleChange(TdxBarManager*, TdxBar* ABar) {
    if (++Calls == 2 && !ABar->Visible() && Free) Free();
  }
};
}  // namespace

TEST_F(dxBarApplicationMenuControlTest, AHandlerFreeingWhatClosesAsThePaneHidesEndsTheClosing) {
  for (TFreed freed : kFreed) {
    SCOPED_TRACE(FreedName(freed));
    THeapGuard guard;
    TearDown();
    SetUp();
    TAppMenuPaneHiddenFreer freer;
    freer.Free = [&] { FreeWhat(freed); };
    Manager->OnBarVisibleChange = TdxBarVisibleChangeEvent::Bind<&TAppMenuPaneHiddenFreer::VisibleChange>(&freer);
    TdxBarApplicationMenuControl* window = Open();
    ASSERT_NE(nullptr, window);
    ASSERT_EQ(1, freer.Calls) << "the pane's toolbar was shown";
    cxtest::TAccessViolationCount faults;
    {
      TFreedMemoryKept kept;
      window->Hide();
      PumpQueuedMessages();
    }
    EXPECT_EQ(2, freer.Calls);
    EXPECT_EQ(0, cxtest::TAccessViolationCount::Count);
    EXPECT_EQ(nullptr, dxBarActiveBarControl());
  }
}

// A menu that answers to another manager from some point on (its stored
// BarManager read after it took the first manager there was) takes the items
// of its pane and its buttons along: the first manager may go, and the menu
// still opens with its entries, picks them and shows its buttons.
TEST_F(dxBarApplicationMenuControlTest, AMenuMovedToAnotherManagerTakesItsPaneAndButtonsAlong) {
  auto* otherForm = Make<TBarWindowForm>(Application);
  TObjectWatch otherFormAlive(otherForm);
  struct TFreeForm {
    TObjectWatch& Alive;
    TForm* Form;
    ~TFreeForm() {
      if (Alive) TObject::Free(Form);
    }
  } freeOther{otherFormAlive, otherForm};
  auto* other = Make<TdxBarManager>(otherForm);
  TAppMenuPanePicks picks;
  Menu->SetOnExtraPaneItemClick(TdxBarExtraPaneNotifyEvent::Bind<&TAppMenuPanePicks::ItemClick>(&picks));
  Menu->SetExtraPaneHeader(L"最近的图纸");
  Menu->Buttons()->Items(0)->SetWidth(70);
  Menu->SetBarManager(other);
  EXPECT_EQ(other, Menu->ExtraPane()->ListItem()->BarManager());
  EXPECT_EQ(L"最近的图纸", Menu->ExtraPaneHeader());
  EXPECT_EQ(other, Menu->Buttons()->Items(0)->InternalItem()->BarManager());
  EXPECT_EQ(70, Menu->Buttons()->Items(0)->Width());
  EXPECT_EQ(Exit->Caption(), Menu->Buttons()->Items(2)->InternalItem()->Caption());
  // What was made on the first manager goes with it: the menu's items, and
  // the buttons that mirror its items go blank.
  for (const wchar_t* caption : {L"新建", L"打开", L"保存"}) {
    TdxBarButton* button = other->AddButton();
    button->SetCaption(caption);
    Menu->ItemLinks()->Add(button);
  }
  TdxBarButton* close = other->AddButton();
  close->SetCaption(L"关闭");
  Menu->Buttons()->Items(1)->SetItem(close);
  TObject::Free(std::exchange(Manager, nullptr));
  // The menu opens for the form of its manager now.
  otherForm->Show();
  SetForegroundWindow(otherForm->Handle());
  ASSERT_TRUE(PumpMessagesUntil([&] { return GetActiveWindow() == otherForm->Handle(); }));
  Menu->PopupEx(100, 100, 0, 0, false, nullptr, false);
  PumpQueuedMessages();
  IdxBarControl* shown = Menu->SubMenuControl();
  auto* window = shown ? dynamic_cast<TdxBarApplicationMenuControl*>(shown->BarControlObject()) : nullptr;
  ASSERT_NE(nullptr, window);
  TdxBarExtraPaneControl* pane = window->ExtraPaneControl();
  ASSERT_NE(nullptr, pane);
  TdxBarItemLinks* links = pane->ItemLinks();
  ASSERT_EQ(2, links->VisibleItemCount());
  EXPECT_EQ(L"最近的图纸", links->VisibleItems(0)->Item()->Caption());
  ASSERT_EQ(1, window->ButtonLinks()->VisibleItemCount());
  EXPECT_EQ(L"关闭", window->ButtonLinks()->VisibleItems(0)->Item()->Caption());
  Click(ScreenCenterOf(pane, links->VisibleItems(1)));
  PumpQueuedMessages();
  ASSERT_EQ(1u, picks.Picks.size());
  EXPECT_EQ(0, picks.Picks[0].second);
  EXPECT_FALSE(Menu->IsPopupVisible());
}

// Entries taken out or added while the menu is open: the pane's lines follow
// them, so a pane built again while open (a new look) shows what is there and
// reads no entry that is gone.
TEST_F(dxBarApplicationMenuControlTest, EntriesChangedWhileOpenAreWhatThePaneShowsWhenBuiltAgain) {
  Menu->ExtraPaneItems()->Add()->SetText(L"D:\\图纸\\门板.dwg");
  TdxBarApplicationMenuControl* window = Open();
  ASSERT_NE(nullptr, window);
  auto paneCaptions = [&] {
    std::vector<String> captions;
    TdxBarExtraPaneControl* pane = window->ExtraPaneControl();
    for (int i = 0; pane && i < pane->ItemLinks()->VisibleItemCount(); ++i)
      captions.push_back(pane->ItemLinks()->VisibleItems(i)->Item()->Caption());
    return captions;
  };
  cxtest::TAccessViolationCount faults;
  {
    TFreedMemoryKept kept;
    Menu->ExtraPaneItems()->Delete(0);
    Menu->ExtraPaneItems()->Add()->SetText(L"E:\\图纸\\抽屉.dwg");
    Manager->SetStyle(bmsFlat);
    PumpQueuedMessages();
  }
  EXPECT_EQ(0, cxtest::TAccessViolationCount::Count);
  EXPECT_EQ(std::vector<String>({Menu->ExtraPaneHeader(), L"&1 门板", L"&2 抽屉"}), paneCaptions());
  TStrings* lines = Menu->ExtraPane()->ListItem()->Items();
  ASSERT_EQ(2, lines->Count());
  EXPECT_EQ(Menu->ExtraPaneItems()->Items(1), lines->GetObject(1));
}


// An accelerator typed in the open menu searches copies of the menu's links,
// the pane's and the buttons': each copy added or taken out runs the manager's
// link handlers, and one that frees the menu, its manager or its form ends
// the search with nothing read from what went.
namespace {
struct TAppMenuLinkAddFreer : TObject {
  std::function<void()> Free;
  bool Armed = false;
  int Calls = 0;
  void LinkAdd(TdxBarManager*, TdxBarItemLink*) {
    if (Armed && ++Calls == 2 && Free) Free();
  }
};
}  // namespace

TEST_F(dxBarApplicationMenuControlTest, AHandlerFreeingWhatTheMenuUsesWhileItsAcceleratorIsSoughtEndsTheSearch) {
  for (TFreed freed : kFreed) {
    SCOPED_TRACE(FreedName(freed));
    THeapGuard guard;
    TearDown();
    SetUp();
    Exit->OnClick = TNotifyEvent::Bind<&TBarWindowForm::ButtonClick>(Form);
    TAppMenuLinkAddFreer freer;
    freer.Free = [&] { FreeWhat(freed); };
    Manager->OnItemLinkAdd = TdxBarItemLinkEvent::Bind<&TAppMenuLinkAddFreer::LinkAdd>(&freer);
    TdxBarApplicationMenuControl* window = Open();
    ASSERT_NE(nullptr, window);
    freer.Armed = true;
    cxtest::TAccessViolationCount faults;
    {
      TFreedMemoryKept kept;
      // The keys go to the menu's window; once it went with what the handler
      // freed they may reach no window at all.
      TypeKeys({});
      PressKeys({{WORD('X'), false}, {WORD('X'), true}});
      PumpQueuedMessages();
    }
    EXPECT_GE(freer.Calls, 2);
    EXPECT_EQ(0, cxtest::TAccessViolationCount::Count);
    if (Form) {
      EXPECT_TRUE(Form->Clicks.empty());
    }
    EXPECT_EQ(nullptr, dxBarActiveBarControl());
  }
}

// A client that holds the objects of the whole open menu (its items, the
// pane's dock, toolbar and entries, the bottom buttons) while the menu, its
// manager or its form goes: every later question answers empty, and none
// reads what went.
TEST_F(dxBarApplicationMenuControlTest, AClientsObjectsOfTheMenuTreeAnswerEmptyOnceTheMenuWent) {
  for (TFreed freed : kFreed) {
    SCOPED_TRACE(FreedName(freed));
    THeapGuard guard;
    TearDown();
    SetUp();
    TdxBarApplicationMenuControl* window = Open();
    ASSERT_NE(nullptr, window);
    IdxBarAccessibilityHelper* root = dxBarAccessibilityIntfOf(window->IAccessibilityHelper());
    ASSERT_NE(nullptr, root);
    std::vector<TComPtr<IAccessible>> objects{TComPtr<IAccessible>(root->GetHelper())};
    for (size_t i = 0; i < objects.size() && objects.size() < 200; ++i) {
      LONG count = 0;
      ASSERT_EQ(S_OK, objects[i]->get_accChildCount(&count));
      for (LONG id = 1; id <= count; ++id) {
        IDispatch* child = nullptr;
        if (objects[i]->get_accChild(AccChildId(id), &child) != S_OK || !child) continue;
        IAccessible* acc = nullptr;
        child->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&acc));
        child->Release();
        if (acc) objects.emplace_back(acc), acc->Release();
      }
    }
    // The menu's items, the pane's dock, its toolbar, its header and entry, and the buttons.
    ASSERT_GE(objects.size(), 8u);
    FreeWhat(freed);
    PumpQueuedMessages();
    cxtest::TAccessViolationCount faults;
    {
      TFreedMemoryKept kept;
      for (const TComPtr<IAccessible>& object : objects) {
        LONG count = 5;
        EXPECT_EQ(S_OK, object->get_accChildCount(&count));
        IDispatch* dispatch = nullptr;
        EXPECT_EQ(S_OK, object->get_accParent(&dispatch));
        EXPECT_EQ(nullptr, dispatch);
        EXPECT_EQ(S_OK, object->get_accChild(AccChildId(1), &dispatch));
        EXPECT_EQ(nullptr, dispatch);
        BSTR text = nullptr;
        EXPECT_EQ(S_OK, object->get_accName(AccChildId(CHILDID_SELF), &text));
        EXPECT_EQ(L"", AccTakeText(text));
        VARIANT v;
        EXPECT_EQ(S_OK, object->get_accState(AccChildId(CHILDID_SELF), &v));
        EXPECT_EQ(VT_EMPTY, V_VT(&v));
        for (LONG direction : {NAVDIR_NEXT, NAVDIR_PREVIOUS, NAVDIR_DOWN, NAVDIR_FIRSTCHILD}) {
          EXPECT_EQ(S_OK, object->accNavigate(direction, AccChildId(CHILDID_SELF), &v));
          EXPECT_EQ(VT_EMPTY, V_VT(&v));
        }
        EXPECT_EQ(S_OK, object->accHitTest(150, 150, &v));
        EXPECT_EQ(VT_EMPTY, V_VT(&v));
        LONG x = 1, y = 1, w = 1, h = 1;
        EXPECT_EQ(S_OK, object->accLocation(&x, &y, &w, &h, AccChildId(CHILDID_SELF)));
        EXPECT_EQ(0, w);
        EXPECT_EQ(S_OK, object->accDoDefaultAction(AccChildId(CHILDID_SELF)));
      }
      PumpQueuedMessages();
    }
    EXPECT_EQ(0, cxtest::TAccessViolationCount::Count);
    objects.clear();
  }
}
