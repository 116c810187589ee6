// Drop-down menus of buttons with the real menu window: where they open,
// what the window keeps of the button, and how it lets go of it.
#include "bars/controls/dxBarSubMenuControl.h"
#include "bars/model/dxBarPopupMenus.h"
#include "tests/bars/controls/dxBarControlsTestSupport.h"

namespace {

class TDropDownMenuTest : public TBarWindowTest {
 protected:
  // A toolbar whose first button drops down a menu of two buttons.
  TdxBarButtonControl* AddMenuButton(TdxBarDockingStyle AStyle) {
    bar = AddToolbar({L"Open"}, AStyle);
    button = dynamic_cast<TdxBarButton*>(bar->ItemLinks()->Items(0)->Item());
    menu = Make<TdxBarPopupMenu>(Form);
    for (const wchar_t* caption : {L"First", L"Second"}) {
      TdxBarButton* entry = Manager->AddButton();
      entry->SetCaption(caption);
      menu->ItemLinks()->Add(entry);
    }
    button->SetButtonStyle(bsDropDown);
    button->SetDropDownMenu(menu);
    PumpQueuedMessages();
    return ButtonControl(bar, 0);
  }
  TdxBarSubMenuControl* MenuWindow() const {
    IdxBarControl* window = menu->SubMenuControl();
    return window ? dynamic_cast<TdxBarSubMenuControl*>(window->BarControlObject()) : nullptr;
  }
  TdxBar* bar = nullptr;
  TdxBarButton* button = nullptr;
  TdxBarPopupMenu* menu = nullptr;
};

// Below a horizontal toolbar the menu leans on the button's height; beside
// a vertical one, on its width.
TEST_F(TDropDownMenuTest, MenuWindowKeepsTheButtonAndItsSideUntilCloseUp) {
  struct {
    TdxBarDockingStyle Style;
    bool Sideways;
  } const cases[] = {{dsTop, false}, {dsLeft, true}};
  for (const auto& c : cases) {
    TdxBarButtonControl* control = AddMenuButton(c.Style);
    ASSERT_NE(control, nullptr);
    const TRect item = control->ItemBounds();
    control->DropDown(false);
    TdxBarSubMenuControl* window = MenuWindow();
    ASSERT_NE(window, nullptr) << c.Style;
    EXPECT_TRUE(control->IsDroppedDown());
    EXPECT_EQ(window->DropDownButton(), control);
    EXPECT_EQ(window->OwnerWidth(), c.Sideways ? item.Width() : 0) << c.Style;
    EXPECT_EQ(window->OwnerHeight(), c.Sideways ? 0 : item.Height()) << c.Style;
    EXPECT_EQ(window->OwnerControl(), static_cast<TWinControl*>(ControlOf(bar)));
    // The menu took no loop of its own and forgot its owner item control.
    EXPECT_EQ(menu->OwnerItemControl(), nullptr);

    control->CloseUp(true);
    EXPECT_EQ(window->DropDownButton(), nullptr);
    EXPECT_FALSE(control->DroppedDownFlag());
    menu->ItemLinks()->DestroyBarControl();
    TObject::Free(menu);
    EXPECT_EQ(button->DropDownMenu(), nullptr);
    TObject::Free(bar);
    PumpQueuedMessages();
  }
}

// A disabled drop-down part or a button without menu opens nothing.
TEST_F(TDropDownMenuTest, NothingOpensWithoutAnEnabledMenu) {
  TdxBarButtonControl* control = AddMenuButton(dsTop);
  button->SetDropDownEnabled(false);
  control->DropDown(true);
  EXPECT_EQ(MenuWindow(), nullptr);
  EXPECT_FALSE(control->DroppedDownFlag());
  button->SetDropDownEnabled(true);
  button->SetDropDownMenu(nullptr);
  control->DropDown(true);
  EXPECT_FALSE(control->DroppedDownFlag());
}

}  // namespace
