// The application menu's window opened by its component: the items column,
// the extra pane beside it and the bottom buttons rebuilt from the menu's
// buttons on every showing.
#include "bars/controls/dxBarApplicationMenuControl.h"
#include "bars/model/dxBarApplicationMenu.h"
#include "platform/core/StringLists.h"
#include "platform/gui/GdiAccounting.h"
#include "tests/support/LeakCheck.h"
#include "tests/bars/controls/dxBarControlsTestSupport.h"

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

class dxBarApplicationMenuControlTest : public TBarWindowTest {
 protected:
  void SetUp() override {
    TBarWindowTest::SetUp();
    // The first menu window of the process makes a pen, a brush and a font it
    // keeps for later menus; repeated showings are checked below instead.
    KeepsResourcesOnPurpose("objects the first menu window of the process makes once");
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
    Exit->SetCaption(L"退出");
    Menu->Buttons()->Add()->SetItem(Options);
    Menu->Buttons()->Add();  // mirrors nothing: not shown
    Menu->Buttons()->Add()->SetItem(Exit);
    Menu->ExtraPaneItems()->Add()->SetText(L"C:\\图纸\\柜体.dwg");
  }
  TdxBarApplicationMenuControl* Open() {
    Menu->PopupEx(100, 100, 0, 0, false, nullptr, false);
    PumpQueuedMessages();
    IdxBarControl* window = Menu->SubMenuControl();
    return window ? dynamic_cast<TdxBarApplicationMenuControl*>(window->BarControlObject()) : nullptr;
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
  TdxBarApplicationMenuControl* window = Open();
  ASSERT_NE(nullptr, window);
  EXPECT_EQ(MulDiv(190, window->TextSize(), window->Painter()->SubMenuControlNormalItemHeight()),
            window->ExtraPaneSize());
  Close(window);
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
