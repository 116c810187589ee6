#include "bars/controls/dxBarAccessibility.h"
#include "bars/controls/dxBarNavigation.h"
#include "bars/controls/dxBarSubItemControls.h"
#include "bars/customization/dxBarDesignController.h"
#include "bars/customization/dxBarQuickCustomization.h"
#include "bars/model/dxBarItemLinks.h"
#include "bars/model/dxBarManager.h"
#include "bars/model/dxBarSelection.h"
#include "bars/model/dxBarToolbars.h"
#include "foundation/cxClasses.h"
#include "foundation/cxControlsTimer.h"
#include "tests/bars/customization/dxBarCustomizationTestSupport.h"
#include "tests/support/MessagePump.h"
#include "tests/support/RealMouse.h"
#include "tests/support/ScopedHook.h"
#include "tests/support/TestObjects.h"

#include <gtest/gtest.h>

namespace {

class TQuickCustomizationTest : public TCustomizationFormTest {
 protected:
  TdxBarControl* ToolbarControl() { return dynamic_cast<TdxBarControl*>(Toolbar->Control()); }
  TdxBarDesignController* Controller() {
    return dynamic_cast<TdxBarDesignController*>(dxBarDesignControllerSlot());
  }
  TPoint MarkCenter() {
    TdxBarControl* control = ToolbarControl();
    const TRect mark = control->GetMarkRect();
    return control->ClientToScreen(TPoint((mark.Left + mark.Right) / 2, (mark.Top + mark.Bottom) / 2));
  }
  // The menu key, Left to the toolbar's mark and Enter, through the system's
  // input on the active form, open the popup from the keyboard.
  void OpenTheMarksPopupByKeys();
  // The mark is pressed and released with the mouse, as a user opens the popup.
  TdxBarQuickControl* ClickMark() {
    ClickAt(MarkCenter());
    return dynamic_cast<TdxBarQuickControl*>(ToolbarControl()->QuickPopup());
  }
  // The centre of a link's item on its window, in screen coordinates.
  static TPoint LinkCenter(TCustomdxBarControl* ABar, TdxBarItemLink* ALink) {
    const TRect r = ALink->ItemRect();
    return ABar->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
  }
  static TdxBarItemLink* LastLink(TCustomdxBarControl* ABar) {
    return ABar->ItemLinks()->Items(ABar->ItemLinks()->Count() - 1);
  }
  // Clicks "Add or Remove Buttons" and answers the sub-menu it opens; nil when it did not open.
  TdxBarSubMenuControl* OpenAddRemoveMenu(TdxBarQuickControl* AQuick) {
    ClickAt(LinkCenter(AQuick, LastLink(AQuick)));
    auto* control = dynamic_cast<TdxBarSubItemControl*>(LastLink(AQuick)->Control());
    return control ? control->SubMenu() : nullptr;
  }
};

// A quick-customization popup of another class, as a toolbar may name one.
class TQuickCustomizationOwnControl : public TdxBarQuickControl {
 public:
  explicit TQuickCustomizationOwnControl(TdxBarControlPopupOrigin AOrigin) : TdxBarQuickControl(AOrigin) {}
};

}  // namespace

TEST_F(TQuickCustomizationTest, ThePopupIsMadeOfTheClassTheToolbarNames) {
  TScopedHook<TdxBarControlPopupClass> quickClass(dxBarQuickControlClassSlot(),
                                                  TdxBarControlPopupClass::Of<TQuickCustomizationOwnControl>());
  ASSERT_EQ(ToolbarControl()->GetQuickControlClass(), dxBarQuickControlClassSlot());
  TdxBarQuickControl* quick = ClickMark();
  ASSERT_NE(dynamic_cast<TQuickCustomizationOwnControl*>(quick), nullptr);
  EXPECT_EQ(Controller()->QuickControl(), quick);
  // Made through the popup constructor: against the mark, with its hiding timer.
  EXPECT_EQ(quick->ParentBar(), ToolbarControl());
  EXPECT_EQ(quick->OwnerBounds(), quick->GetParentMarkScreenRect());
  ASSERT_NE(quick->HidingTimer(), nullptr);
  EXPECT_FALSE(quick->HidingTimer()->Enabled());
  Controller()->CloseQuickControl();
  EXPECT_EQ(Controller()->QuickControl(), nullptr);
  EXPECT_EQ(ToolbarControl()->QuickPopup(), nullptr);
}

TEST_F(TQuickCustomizationTest, MarkClickOpensThePopupAgainstTheMarkAndASecondClickClosesIt) {
  Manager->SetCanCustomize(true);
  const int items = Manager->ItemCount();
  TdxBarQuickControl* quick = ClickMark();
  ASSERT_NE(quick, nullptr);
  ASSERT_NE(Controller(), nullptr);
  EXPECT_EQ(Controller()->QuickControl(), quick);
  EXPECT_EQ(Controller()->QuickControlWindow(), quick->WindowHandle());
  EXPECT_TRUE(IsWindowVisible(quick->WindowHandle()));
  EXPECT_EQ(quick->Kind(), bkBarQuickControl);
  EXPECT_TRUE(quick->IsQuickCustomizationControl());
  // The popup remembers the mark it belongs to, which the mouse hook asks about.
  EXPECT_TRUE(Controller()->IsOnQuickControlMark(POINT{MarkCenter().X, MarkCenter().Y}));
  EXPECT_EQ(quick->OwnerBounds(), quick->GetParentMarkScreenRect());
  // Everything fits: the popup holds only "Add or Remove Buttons", an
  // internal entry no customization list shows.
  ASSERT_EQ(quick->ItemLinks()->Count(), 1);
  TdxBarItemLink* entry = LastLink(quick);
  EXPECT_NE(dynamic_cast<TdxBarQuickAccessItem*>(entry->Item()), nullptr);
  EXPECT_EQ(entry->Caption(), L"&Add or Remove Buttons");
  EXPECT_TRUE(entry->StoredBeginGroup());
  EXPECT_EQ(Manager->ItemCount(), items);
  // The window is measured with its entries in it: the entry lies wholly
  // inside the client area, with room to read it.
  RECT client{};
  GetClientRect(quick->WindowHandle(), &client);
  const TRect entryRect = entry->ItemRect();
  EXPECT_GT(entryRect.Height(), 12);
  EXPECT_GT(entryRect.Width(), 60);
  EXPECT_GE(entryRect.Left, 0);
  EXPECT_GE(entryRect.Top, 0);
  EXPECT_LE(entryRect.Right, client.right);
  EXPECT_LE(entryRect.Bottom, client.bottom);
  // The frame answers as a plain border: the popup is neither moved nor sized.
  RECT window{};
  GetWindowRect(quick->WindowHandle(), &window);
  EXPECT_EQ(SendMessageW(quick->WindowHandle(), WM_NCHITTEST, 0, MAKELPARAM(window.left, window.top)), HTBORDER);

  TcxObjectLinkScope firstEntry(entry->Item());
  ClickMark();
  EXPECT_EQ(ToolbarControl()->QuickPopup(), nullptr);
  EXPECT_EQ(Controller()->QuickControl(), nullptr);
  // The next popup replaces the entries of the previous one.
  ASSERT_NE(ClickMark(), nullptr);
  EXPECT_FALSE(firstEntry.Alive());
  Controller()->CloseQuickControl();
  EXPECT_EQ(ToolbarControl()->QuickPopup(), nullptr);
  EXPECT_EQ(ToolbarControl()->MarkState(), msNone);
}

TEST_F(TQuickCustomizationTest, CheckListEntriesShowOrHideToolbarLinksAndKeepTheMenuOpen) {
  Manager->SetCanCustomize(true);
  TdxBarQuickControl* quick = ClickMark();
  ASSERT_NE(quick, nullptr);
  TdxBarSubMenuControl* menu = OpenAddRemoveMenu(quick);
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->IsQuickCustomizationControl());
  // One entry per toolbar link, then "Customize..." (no "Reset Toolbar": the
  // manager was never read from a stored definition).
  std::vector<String> captions;
  for (int i = 0; i < menu->ItemLinks()->Count(); ++i) {
    TdxBarItemLink* link = menu->ItemLinks()->Items(i);
    auto* entry = dynamic_cast<TdxBarQuickCustItemControl*>(link->Control());
    captions.push_back(entry && entry->SourceLink() ? entry->SourceLink()->Caption() : link->Caption());
  }
  EXPECT_EQ(captions, (std::vector<String>{L"Open", L"Save", L"&Customize..."}));
  TdxBarItemLink* saveEntry = menu->ItemLinks()->Items(1);
  TdxBarItemLink* save = Toolbar->ItemLinks()->Items(1);
  EXPECT_EQ(saveEntry->OriginalItemLink(), save);
  auto* control = dynamic_cast<TdxBarQuickCustItemControl*>(saveEntry->Control());
  ASSERT_NE(control, nullptr);
  EXPECT_TRUE(control->IsChecked());

  ClickAt(LinkCenter(menu, saveEntry));
  EXPECT_FALSE(save->Visible());
  ASSERT_EQ(Controller()->QuickControl(), quick) << "the click leaves the popup open";
  ASSERT_TRUE(IsWindowVisible(menu->WindowHandle()));
  control = dynamic_cast<TdxBarQuickCustItemControl*>(saveEntry->Control());
  ASSERT_NE(control, nullptr);
  EXPECT_FALSE(control->IsChecked());
  EXPECT_TRUE(Toolbar->ItemLinks()->Items(0)->Visible());

  ClickAt(LinkCenter(menu, saveEntry));
  EXPECT_TRUE(save->Visible());
  Controller()->CloseQuickControl();
}

TEST_F(TQuickCustomizationTest, CustomizeEntryIsMissingWhenTheManagerDoesNotAllowCustomizing) {
  Manager->SetCanCustomize(false);
  TdxBarQuickControl* quick = ClickMark();
  ASSERT_NE(quick, nullptr);
  TdxBarSubMenuControl* menu = OpenAddRemoveMenu(quick);
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->ItemLinks()->Count(), 2);
  EXPECT_EQ(menu->ItemLinks()->Items(1)->OriginalItemLink(), Toolbar->ItemLinks()->Items(1));
  Controller()->CloseQuickControl();
}

TEST_F(TQuickCustomizationTest, HidingTimerClosesThePopupOnceTheSelectionLeftIt) {
  TdxBarQuickControl* quick = ClickMark();
  ASSERT_NE(quick, nullptr);
  TdxBarSubMenuControl* menu = OpenAddRemoveMenu(quick);
  ASSERT_NE(menu, nullptr);
  // The selection inside the popup's own sub-menu keeps it open.
  Manager->StoreSelectedItem(menu->ItemLinks()->Items(0)->Control());
  quick->HidingTimerTick(nullptr);
  ASSERT_EQ(Controller()->QuickControl(), quick);
  // The selection goes to an item of the toolbar: the timer starts, and its tick closes the popup.
  Manager->StoreSelectedItem(Toolbar->ItemLinks()->Items(0)->Control());
  Controller()->StartQuickControlHidingTimer();
  EXPECT_TRUE(quick->HidingTimer()->Enabled());
  quick->HidingTimerTick(nullptr);
  EXPECT_EQ(Controller()->QuickControl(), nullptr);
  EXPECT_EQ(ToolbarControl()->QuickPopup(), nullptr);
}

// The pointer moved by the user from the open popup onto an item of the
// toolbar starts the hiding timer; its tick (driven here) closes the popup.
TEST_F(TQuickCustomizationTest, ThePointerMovedToAnotherBarsItemStartsTheHidingTimer) {
  TdxBarQuickControl* quick = ClickMark();
  ASSERT_NE(quick, nullptr);
  TcxObjectLinkScope alive(quick);
  ASSERT_FALSE(quick->HidingTimer()->Enabled());
  // Onto the popup's own entry first: the selection inside it starts nothing.
  ASSERT_TRUE(SendRealMouse({RealMouseMoveInput(LinkCenter(quick, LastLink(quick)))}));
  EXPECT_FALSE(quick->HidingTimer()->Enabled());
  ASSERT_TRUE(SendRealMouse({RealMouseMoveInput(LinkCenter(ToolbarControl(), Toolbar->ItemLinks()->Items(0)))}));
  ASSERT_TRUE(alive.Alive());
  EXPECT_TRUE(quick->HidingTimer()->Enabled());
  quick->HidingTimer()->OnTimer()(quick->HidingTimer());
  EXPECT_FALSE(alive.Alive());
  EXPECT_EQ(Controller()->QuickControl(), nullptr);
}

TEST_F(TQuickCustomizationTest, ALinkOfAnotherManagersItemHasNoEntryInTheCheckList) {
  // The toolbar shows an item of another manager: its control may not be customized here.
  auto otherForm = MakeOwned<TCustomizedForm>(nullptr);
  auto* other = Make<TdxBarManager>(otherForm.get());
  TdxBarButton* foreign = other->AddButton();
  foreign->SetCaption(L"Foreign");
  Toolbar->ItemLinks()->Add(foreign);
  PumpQueuedMessages();
  auto* foreignControl = dynamic_cast<TdxBarItemControl*>(Toolbar->ItemLinks()->Items(2)->Control());
  ASSERT_NE(foreignControl, nullptr);
  ASSERT_FALSE(foreignControl->AllowsCustomizing());

  TdxBarQuickControl* quick = ClickMark();
  ASSERT_NE(quick, nullptr);
  TdxBarSubMenuControl* menu = OpenAddRemoveMenu(quick);
  ASSERT_NE(menu, nullptr);
  std::vector<TdxBarItemLink*> sources;
  for (int i = 0; i < menu->ItemLinks()->Count(); ++i)
    if (TdxBarItemLink* source = menu->ItemLinks()->Items(i)->OriginalItemLink()) sources.push_back(source);
  EXPECT_EQ(sources, (std::vector<TdxBarItemLink*>{Toolbar->ItemLinks()->Items(0), Toolbar->ItemLinks()->Items(1)}));
  Controller()->CloseQuickControl();
  TObject::Free(Toolbar->ItemLinks()->Items(2));
}

namespace {

struct TQuickCustomizationPopupCounter : TObject {
  void Shown(TdxBarManager*, TdxBarItemLinks*) { ++Count; }
  int Count = 0;
};

}  // namespace

TEST_F(TQuickCustomizationTest, ARightClickInsideThePopupOpensNoPopup) {
  TQuickCustomizationPopupCounter popups;
  Manager->OnShowToolbarsPopup = TdxBarShowPopupEvent::Bind<&TQuickCustomizationPopupCounter::Shown>(&popups);
  // On the toolbar itself the right button offers the toolbars.
  const TPoint onToolbar = LinkCenter(ToolbarControl(), Toolbar->ItemLinks()->Items(0));
  ClickAt(onToolbar, true);
  ASSERT_EQ(popups.Count, 1);
  Manager->HideAll();
  PumpQueuedMessages();

  // Inside the quick popup it offers nothing, and the popup stays open.
  TdxBarQuickControl* quick = ClickMark();
  ASSERT_NE(quick, nullptr);
  const TPoint onEntry = LinkCenter(quick, LastLink(quick));
  ClickAt(onEntry, true);
  EXPECT_EQ(popups.Count, 1);
  EXPECT_EQ(Controller()->QuickControl(), quick);
  Controller()->CloseQuickControl();
  Manager->OnShowToolbarsPopup = {};
}

namespace {

// A key pressed and released through the system's input, as the bars'
// keyboard hook sees a user's key; the messages are then handled until the
// key did what it should.
bool QuickCustomizationKey(WORD AKey, const std::function<bool()>& ADone) {
  INPUT inputs[2]{};
  for (int i = 0; i < 2; ++i) {
    inputs[i].type = INPUT_KEYBOARD;
    inputs[i].ki.wVk = AKey;
    inputs[i].ki.dwFlags = i ? KEYEVENTF_KEYUP : 0;
  }
  if (SendInput(2, inputs, sizeof(INPUT)) != 2) return false;
  const bool done = PumpMessagesUntil(ADone);
  PumpQueuedMessages();
  return done;
}

void TQuickCustomizationTest::OpenTheMarksPopupByKeys() {
  // No window menu for a stray menu key to open; the form's window is made
  // again for it, with the toolbar put back on it.
  Toolbar->SetVisible(false);
  Form->SetBorderIcons(TBorderIcons());
  Toolbar->SetVisible(true);
  PumpQueuedMessages();
  ASSERT_TRUE(ToolbarControl() && ToolbarControl()->HandleAllocated());
  SetForegroundWindow(Form->Handle());
  SetActiveWindow(Form->Handle());
  ASSERT_TRUE(PumpMessagesUntil([this] { return GetActiveWindow() == Form->Handle(); }));
  TdxBarNavigationController* nav = dxBarNavigationController();
  ASSERT_NE(nav, nullptr);
  TdxBarControl* toolbar = ToolbarControl();
  ASSERT_TRUE(toolbar->HasMark());
  ASSERT_TRUE(QuickCustomizationKey(VK_F10, [&] { return nav->SelectedObject() != nullptr; }));
  ASSERT_TRUE(QuickCustomizationKey(VK_LEFT, [&] { return toolbar->MarkState() == msSelected; }));
  ASSERT_TRUE(QuickCustomizationKey(VK_RETURN, [&] { return toolbar->QuickPopup() != nullptr; }));
}

}  // namespace

// The menu key, Left to the toolbar's mark and Enter open the popup from the
// keyboard; a click on the mark closes it, the design controller forgets it,
// and the mouse opens a fresh one.
TEST_F(TQuickCustomizationTest, APopupOpenedFromTheKeyboardIsForgottenWhenItCloses) {
  ASSERT_NO_FATAL_FAILURE(OpenTheMarksPopupByKeys());
  TdxBarNavigationController* nav = dxBarNavigationController();
  TdxBarControl* toolbar = ToolbarControl();
  TdxBarControl* popup = toolbar->QuickPopup();
  ASSERT_EQ(Controller()->QuickControl(), popup);
  TcxObjectLinkScope alive(popup);
  // Every toolbar mouse message asks the design controller about its popup.
  ClickAt(MarkCenter());
  ASSERT_FALSE(alive.Alive());
  EXPECT_EQ(Controller()->QuickControl(), nullptr);
  nav->StopKeyboardHandling();
  PumpQueuedMessages();
  toolbar->ChangeMarkState(msNone);
  TdxBarQuickControl* again = ClickMark();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(Controller()->QuickControl(), again);
  Controller()->CloseQuickControl();
  EXPECT_EQ(toolbar->QuickPopup(), nullptr);
}

// Enter on the mark opens the popup with the keyboard in it: Escape closes it
// and the mark is selected again, so the navigation goes on from there.
TEST_F(TQuickCustomizationTest, EscapeClosesAPopupOpenedFromTheKeyboardAndSelectsTheMarkAgain) {
  ASSERT_NO_FATAL_FAILURE(OpenTheMarksPopupByKeys());
  TdxBarNavigationController* nav = dxBarNavigationController();
  TdxBarControl* toolbar = ToolbarControl();
  TdxBarControl* popup = toolbar->QuickPopup();
  TcxObjectLinkScope alive(popup);
  EXPECT_TRUE(QuickCustomizationKey(VK_ESCAPE, [&] { return !alive.Alive(); }));
  EXPECT_EQ(toolbar->QuickPopup(), nullptr);
  EXPECT_EQ(Controller()->QuickControl(), nullptr);
  EXPECT_EQ(toolbar->MarkState(), msSelected);
  EXPECT_TRUE(nav->IsNavigationMode());
  EXPECT_EQ(dxBarHelperOf(nav->SelectedObject()),
            dynamic_cast<TdxBarAccessibilityHelper*>(toolbar->MarkIAccessibilityHelper()));
  // Escape again ends the navigation, as on any selected object of a toolbar.
  EXPECT_TRUE(QuickCustomizationKey(VK_ESCAPE, [&] { return !nav->IsNavigationMode(); }));
  if (alive.Alive()) Controller()->CloseQuickControl();
  nav->StopKeyboardHandling();
  PumpQueuedMessages();
}
