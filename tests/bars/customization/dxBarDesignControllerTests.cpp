// The design controller's internal popup items, its registries and the
// last selected object.
#include "bars/customization/dxBarCustomCustomizationForm.h"
#include "bars/customization/dxBarDesignController.h"
#include "bars/customization/dxBarToolbarsPopup.h"
#include "bars/model/dxBarManager.h"
#include "bars/model/dxBarRoutines.h"
#include "bars/model/dxBar.h"
#include "bars/model/dxBarSubItems.h"
#include "tests/bars/customization/dxBarCustomizationTestSupport.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestObjects.h"

#include <gtest/gtest.h>

namespace {

std::vector<String> DesignControllerCaptions(TdxBarItemLinks* ALinks) {
  std::vector<String> captions;
  for (int i = 0; i < ALinks->Count(); ++i) captions.push_back(ALinks->Items(i)->Item()->Caption());
  return captions;
}

struct TDesignControllerEmptier : TObject {
  void Empty(TdxBarManager*, TdxBarItemLinks* ALinks) { TdxBarDesignController::FreeItemsOfLinks(ALinks); }
};

}  // namespace

TEST_F(TCustomizationFormTest, TheToolbarsPopupListsOnlyToolbarsTheUserMayShowOrHide) {
  auto controller = MakeOwned<TdxBarDesignController>();
  TdxBar* hidden = Manager->AddToolBar();
  hidden->SetCaption(L"Hidden");
  hidden->SetHidden(true);
  TdxBar* fixed = Manager->AddToolBar();
  fixed->SetCaption(L"Fixed");
  fixed->SetAllowClose(false);
  TdxBar* extra = Manager->AddToolBar();
  extra->SetCaption(L"Extra");
  auto* sub = static_cast<TdxBarSubItem*>(Manager->AddItem(TdxBarSubItem::StaticClass()));
  const int items = Manager->ItemCount();
  TdxBarItemLinks* links = sub->ItemLinks();

  controller->InitToolBarPopup(links);
  ASSERT_EQ(DesignControllerCaptions(links), (std::vector<String>{L"Standard", L"Extra", L"&Customize..."}));
  // Popup entries are never the manager's items.
  EXPECT_EQ(Manager->ItemCount(), items);
  EXPECT_EQ(controller->InternalItemCount(), 3);
  auto* standard = static_cast<TdxBarButton*>(links->Items(0)->Item());
  EXPECT_EQ(standard->ButtonStyle(), bsChecked);
  EXPECT_TRUE(standard->Down());
  EXPECT_TRUE(links->Items(2)->BeginGroup());
  EXPECT_TRUE(links->Items(2)->Item()->Enabled());

  // Clicking an entry toggles its toolbar.
  standard->Click();
  EXPECT_FALSE(Toolbar->Visible());

  // Filling again replaces the entries instead of adding to them; with the
  // customization form open the customize entry is disabled.
  Manager->Customizing(true);
  ASSERT_NE(dxBarGetCustomizationForm(), nullptr);
  controller->InitToolBarPopup(links);
  ASSERT_EQ(links->Count(), 3);
  EXPECT_FALSE(static_cast<TdxBarButton*>(links->Items(0)->Item())->Down());
  EXPECT_FALSE(links->Items(2)->Item()->Enabled());
  Manager->Customizing(false);
  PumpQueuedMessages();

  // A manager that may not be customized offers no customize entry.
  Manager->SetCanCustomize(false);
  controller->InitToolBarPopup(links);
  EXPECT_EQ(DesignControllerCaptions(links), (std::vector<String>{L"Standard", L"Extra"}));
  controller->ClearInternalItems();
  EXPECT_EQ(links->Count(), 0);
  EXPECT_EQ(Manager->ItemCount(), items);
}

TEST(TdxBarDesignControllerTest, DesignHelpersComeFromTheNearestRegisteredAncestorAndEditorsKeepTheirOrder) {
  auto controller = MakeOwned<TdxBarDesignController>();
  TClass item = TdxBarItem::StaticClass(), button = TdxBarButton::StaticClass(),
         sub = TdxBarSubItem::StaticClass();
  controller->RegisterBarControlDesignHelper(item, sub);
  EXPECT_EQ(controller->FindBarControlDesignHelper(button), sub);
  controller->RegisterBarControlDesignHelper(button, item);
  EXPECT_EQ(controller->FindBarControlDesignHelper(button), item);
  EXPECT_EQ(controller->FindBarControlDesignHelper(sub), sub);
  controller->UnregisterBarControlDesignHelper(button, item);
  EXPECT_EQ(controller->FindBarControlDesignHelper(button), sub);
  EXPECT_EQ(controller->FindBarControlDesignHelper(TObject::StaticClass()), nullptr);

  for (TClass editor : {item, button, item}) controller->RegisterBarControlEditor(editor);
  controller->UnregisterBarControlEditor(item);
  EXPECT_EQ(controller->RegisteredBarControlEditors(), (std::vector<TClass>{button, item}));
}

TEST_F(TCustomizationFormTest, TheLastSelectedToolbarIsForgottenWhenItIsFreed) {
  auto controller = MakeOwned<TdxBarDesignController>();
  TdxBar* second = Manager->AddToolBar();
  controller->SelectItem(Toolbar, soExclusive);
  EXPECT_TRUE(controller->IsItemLastSelected(Toolbar));
  controller->SelectItem(second, soAdd);
  EXPECT_EQ(controller->LastSelectedItem(), static_cast<IdxBarSelectableItem*>(second));
  EXPECT_FALSE(controller->IsItemLastSelected(nullptr));
  TObject::Free(second);
  EXPECT_EQ(controller->LastSelectedItem(), nullptr);
  // An item that goes away drops its selection.
  controller->SelectItem(Toolbar, soExclusive);
  controller->DropSelection(Toolbar);
  EXPECT_EQ(controller->LastSelectedItem(), nullptr);
}

TEST_F(TCustomizationFormTest, ARightClickOnTheDockShowsTheToolbarsPopupAndAnEmptyOneNeverShows) {
  auto* control = dynamic_cast<TWinControl*>(Manager->Bars()->DockControls(dsTop)->DockControlObject());
  ASSERT_NE(control, nullptr);
  auto openPopup = [this]() -> TdxBarToolbarsPopup* {
    for (int i = 0; i < Manager->OwnedObjects()->Count(); ++i)
      if (auto* popup = dynamic_cast<TdxBarToolbarsPopup*>(Manager->OwnedObjects()->Get(i))) return popup;
    return nullptr;
  };
  // The process's controller answers the dock.
  ASSERT_NE(dynamic_cast<TdxBarDesignController*>(dxBarSharedDesignController()), nullptr);
  RECT r{};
  GetWindowRect(control->Handle(), &r);
  const TPoint p(r.right - 10, (r.top + r.bottom) / 2);
  SendMouse(WM_RBUTTONDOWN, p, MK_RBUTTON);
  SendMouse(WM_RBUTTONUP, p, 0);
  TdxBarToolbarsPopup* popup = openPopup();
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(popup->HandleAllocated() && IsWindowVisible(popup->Handle()));
  EXPECT_EQ(DesignControllerCaptions(popup->ItemLinks()), (std::vector<String>{L"Standard", L"&Customize..."}));
  Manager->HideAll();
  PumpQueuedMessages();

  // The application may take every entry away: then nothing is shown.
  TDesignControllerEmptier emptier;
  Manager->OnShowToolbarsPopup = TdxBarShowPopupEvent::Bind<&TDesignControllerEmptier::Empty>(&emptier);
  SendMouse(WM_RBUTTONDOWN, p, MK_RBUTTON);
  SendMouse(WM_RBUTTONUP, p, 0);
  EXPECT_EQ(openPopup(), nullptr);
  Manager->OnShowToolbarsPopup = {};
}
