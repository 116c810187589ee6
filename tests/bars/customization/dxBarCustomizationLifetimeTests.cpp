// The customized form freed while its customization runs: from code, by the
// handler of the customization popup a right click opens, by a link-change
// handler one of its entries runs, and in design mode by the handler a
// selected link runs as it follows the customized one. The customization
// ends, its form and popup go, and nothing freed is read on the way out
// (freed memory stays poisoned meanwhile). The same for the toolbars popup's
// handlers. The mouse is the user's: the bars' hook and the window under the
// pointer decide who hears it.
#include "tests/bars/customization/dxBarCustomizationTestSupport.h"

#include "bars/controls/dxBarControls.h"
#include "bars/controls/dxBarSubMenuControl.h"
#include "bars/customization/dxBarDesignController.h"
#include "bars/model/dxBarPopupMenus.h"
#include "bars/model/dxBarRoutines.h"
#include "tests/support/AccessViolations.h"
#include "tests/support/FreedMemory.h"
#include "tests/support/GuardedHeap.h"
#include "tests/support/RealMouse.h"
#include "tests/support/ScopedHook.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace {

// Frees the customized form from a handler, on the call that is its turn.
struct TCustomizedFormFreer : TObject {
  TCustomizedForm** Form = nullptr;
  int Calls = 0;
  int FreeOnCall = 1;
  void FreeNow() {
    if (++Calls == FreeOnCall) TObject::Free(std::exchange(*Form, nullptr));
  }
  void Popup(TdxBarManager*, TdxBarItemLinks*) { FreeNow(); }
  void LinkChanged(TdxBarManager*, TdxBarItemLink*) { FreeNow(); }
};

TdxBarDesignController* LifetimeController() {
  return dynamic_cast<TdxBarDesignController*>(dxBarDesignControllerSlot());
}

// The centre of a link's rectangle on the screen, in the window that shows it.
TPoint LifetimeLinkCenter(TCustomdxBarControl* ABar, TdxBarItemLink* ALink) {
  const TRect r = ALink->ItemRect();
  return ABar->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
}

TdxBarItemLink* LifetimePopupEntry(TdxBarSubMenuControl* APopup, const String& ACaption) {
  for (int i = 0; i < APopup->ItemLinks()->Count(); ++i)
    if (APopup->ItemLinks()->Items(i)->Item()->Caption() == ACaption) return APopup->ItemLinks()->Items(i);
  return nullptr;
}

class TCustomizationLifetimeTest : public TCustomizationFormTest {
 protected:
  void SetUp() override {
    TCustomizationFormTest::SetUp();
    Manager->SetCanCustomize(true);
    Manager->Customizing(true);
    ASSERT_NE(OpenForm(), nullptr);
    // Out of the way of the toolbar the clicks aim at.
    OpenForm()->SetBounds(640, 360, OpenForm()->Width(), OpenForm()->Height());
    PumpQueuedMessages();
    freer.Form = &Form;
  }
  void TearDown() override {
    if (!Form) Manager = nullptr;
    TCustomizationFormTest::TearDown();
  }
  TPoint LinkCenter(int AIndex) {
    return LifetimeLinkCenter(dynamic_cast<TCustomdxBarControl*>(Toolbar->Control()), Toolbar->ItemLinks()->Items(AIndex));
  }
  TCustomizedFormFreer freer;
};

}  // namespace

TEST_F(TCustomizationLifetimeTest, FreeingTheCustomizedFormEndsItsCustomization) {
  enum TWay { wyCode, wyPopupHandler, wyEntryLinkChange };
  const struct {
    const char* what;
    TWay way;
  } cases[] = {
      {"freed from code", wyCode},
      {"freed by OnShowCustomizingPopup, a link right-clicked", wyPopupHandler},
      {"freed by OnItemLinkChange, the popup's Begin a Group entry clicked", wyEntryLinkChange},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (!Form) SetUp();
    freer.Calls = 0;
    {
      TFreedMemoryKept kept;
      switch (c.way) {
        case wyCode:
          freer.FreeNow();
          PumpQueuedMessages();
          break;
        case wyPopupHandler:
          Manager->OnShowCustomizingPopup = TdxBarShowPopupEvent::Bind<&TCustomizedFormFreer::Popup>(&freer);
          ASSERT_TRUE(RealClickAt(LinkCenter(1), true, 1, [this] { return freer.Calls > 0; }));
          break;
        case wyEntryLinkChange: {
          ASSERT_TRUE(RealClickAt(LinkCenter(1), true, 1, [] { return LifetimeController()->CustomizationPopup(); }));
          TdxBarSubMenuControl* popup = LifetimeController()->CustomizationPopup();
          ASSERT_NE(popup, nullptr);
          TdxBarItemLink* entry = LifetimePopupEntry(popup, L"Begin a &Group");
          ASSERT_NE(entry, nullptr);
          Manager->OnItemLinkChange = TdxBarItemLinkEvent::Bind<&TCustomizedFormFreer::LinkChanged>(&freer);
          ASSERT_TRUE(RealClickAt(LifetimeLinkCenter(popup, entry), false, 1, [this] { return freer.Calls > 0; }));
          break;
        }
      }
    }
    EXPECT_EQ(freer.Calls, 1);
    EXPECT_EQ(Form, nullptr);
    EXPECT_EQ(dxBarGetCustomizationForm(), nullptr);
    EXPECT_EQ(dxBarManagerList()->CustomizingBarManager(), nullptr);
    EXPECT_EQ(LifetimeController()->CustomizationPopup(), nullptr);
    Manager = nullptr;
  }
}

namespace {

class TLifetimeDesignedForm : public TCustomizedForm {
 public:
  TLifetimeDesignedForm() : TCustomizedForm(nullptr) {}
  using TComponent::SetDesigning;
};

}  // namespace

// In design mode every selected link takes the setting the customized link
// took. The link-change handler frees the form as the first of them follows:
// the others, gone with the form, are not asked.
TEST(TCustomizationLifetimeDesignTest, ALinkChangeThatFreesTheFormWhileTheSelectionFollowsEndsTheEntry) {
  TListSyncDesigner designer;
  TListSyncDesigner::Current = &designer;
  TScopedHook<TdxBarDesignerLookup> lookup(dxBarDesignerLookup(), &TListSyncDesigner::Lookup);
  TdxBarDesignController* controller = LifetimeController();
  ASSERT_NE(controller, nullptr);
  TCustomizedForm* form = Make<TLifetimeDesignedForm>();
  form->SetBounds(40, 40, 560, 300);
  TdxBarManager* manager = Make<TdxBarManager>(form);
  TdxBar* toolbar = manager->AddToolBar();
  toolbar->SetDockingStyle(dsTop);
  for (const wchar_t* caption : {L"A", L"B", L"C"}) {
    TdxBarButton* button = manager->AddButton();
    button->SetCaption(caption);
    toolbar->ItemLinks()->Add(button);
  }
  toolbar->SetVisible(true);
  form->Show();
  FocusFormControl(form);
  PumpQueuedMessages();
  static_cast<TLifetimeDesignedForm*>(form)->SetDesigning(true);
  auto* bar = dynamic_cast<TCustomdxBarControl*>(toolbar->Control());
  ASSERT_NE(bar, nullptr);
  TdxBarItemLinks* links = toolbar->ItemLinks();
  for (int i : {0, 2}) controller->SelectItem(static_cast<IdxBarSelectableItem*>(links->Items(i)), i ? soAdd : soExclusive);
  // The right press on a link of a plain selection adds it and opens its popup.
  ASSERT_TRUE(RealClickAt(LifetimeLinkCenter(bar, links->Items(1)), true, 1, [controller] {
    return controller->CustomizationPopup() != nullptr;
  }));
  TdxBarSubMenuControl* popup = controller->CustomizationPopup();
  ASSERT_NE(popup, nullptr);
  ASSERT_EQ(designer.Selection.size(), 3u);
  TdxBarItemLink* entry = LifetimePopupEntry(popup, L"Begin a &Group");
  ASSERT_NE(entry, nullptr);
  TCustomizedFormFreer freer;
  freer.Form = &form;
  // The customized link's own change is the first; the first follower's the second.
  freer.FreeOnCall = 2;
  manager->OnItemLinkChange = TdxBarItemLinkEvent::Bind<&TCustomizedFormFreer::LinkChanged>(&freer);
  {
    TFreedMemoryKept kept;
    ASSERT_TRUE(RealClickAt(LifetimeLinkCenter(popup, entry), false, 1, [&freer] { return freer.Calls >= 2; }));
  }
  EXPECT_EQ(freer.Calls, 2);
  EXPECT_EQ(form, nullptr);
  EXPECT_EQ(controller->CustomizationPopup(), nullptr);
  designer.Selection.clear();
  TListSyncDesigner::Current = nullptr;
  if (form) {
    static_cast<TLifetimeDesignedForm*>(form)->SetDesigning(false);
    TObject::Free(form);
  }
}

// The toolbars popup: the right click that opens it, on the dock or on a
// toolbar's link, runs OnShowToolbarsPopup; the popup's entry of a toolbar
// shows it and runs OnBarVisibleChange. Either handler frees the form: the
// click ends there, the popup goes with the form.
TEST_F(TCustomizationFormTest, AToolbarsPopupHandlerThatFreesTheFormEndsTheClick) {
  enum TWay { wyDockRightClick, wyLinkRightClick, wyEntryClick };
  const struct {
    const char* what;
    TWay way;
  } cases[] = {
      {"OnShowToolbarsPopup, the dock right-clicked", wyDockRightClick},
      {"OnShowToolbarsPopup, a toolbar's link right-clicked", wyLinkRightClick},
      {"OnBarVisibleChange, the popup's entry of a hidden toolbar clicked", wyEntryClick},
  };
  auto popupOf = [this]() -> TdxBarSubMenuControl* {
    for (int i = 0; i < Manager->OwnedObjects()->Count(); ++i)
      if (auto* popup = dynamic_cast<TdxBarSubMenuControl*>(Manager->OwnedObjects()->Get(i))) return popup;
    return nullptr;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (!Form) SetUp();
    TdxBar* second = Manager->AddToolBar();
    second->SetCaption(L"Second");
    second->SetDockingStyle(dsTop);
    second->ItemLinks()->Add(Toolbar->ItemLinks()->Items(0)->Item());
    second->SetVisible(false);
    PumpQueuedMessages();
    FocusFormControl(Form);
    auto* dock = dynamic_cast<TWinControl*>(Manager->Bars()->DockControls(dsTop)->DockControlObject());
    ASSERT_NE(dock, nullptr);
    RECT r{};
    GetWindowRect(dock->Handle(), &r);
    // Right of the toolbar, inside the dock.
    const TPoint inDock(r.right - 10, (r.top + r.bottom) / 2);
    auto* bar = dynamic_cast<TCustomdxBarControl*>(Toolbar->Control());
    ASSERT_NE(bar, nullptr);
    TCustomizedFormFreer freer;
    freer.Form = &Form;
    struct TVisibility : TObject {
      TCustomizedFormFreer* Freer;
      void Changed(TdxBarManager*, TdxBar*) { Freer->FreeNow(); }
    } visibility;
    visibility.Freer = &freer;
    TFreedMemoryKept kept;
    switch (c.way) {
      case wyDockRightClick:
      case wyLinkRightClick:
        Manager->OnShowToolbarsPopup = TdxBarShowPopupEvent::Bind<&TCustomizedFormFreer::Popup>(&freer);
        ASSERT_TRUE(RealClickAt(c.way == wyDockRightClick ? inDock : LifetimeLinkCenter(bar, Toolbar->ItemLinks()->Items(1)),
                                true, 1, [&freer] { return freer.Calls > 0; }));
        break;
      case wyEntryClick: {
        ASSERT_TRUE(RealClickAt(inDock, true, 1, [&] { return popupOf(); }));
        TdxBarSubMenuControl* popup = popupOf();
        ASSERT_NE(popup, nullptr);
        TdxBarItemLink* entry = LifetimePopupEntry(popup, L"Second");
        ASSERT_NE(entry, nullptr);
        Manager->OnBarVisibleChange = TdxBarVisibleChangeEvent::Bind<&TVisibility::Changed>(&visibility);
        ASSERT_TRUE(RealClickAt(LifetimeLinkCenter(popup, entry), false, 1, [&freer] { return freer.Calls > 0; }));
        break;
      }
    }
    EXPECT_EQ(freer.Calls, 1);
    EXPECT_EQ(Form, nullptr);
    EXPECT_EQ(dxBarActiveBarControl(), nullptr);
    Manager = nullptr;
  }
}

// OnShowToolbarsPopup shows a menu of its own (without a loop of its own)
// instead of adding entries; the toolbars popup closes what is open before it
// shows, and that menu's OnCloseUp frees the menu, the manager (with the
// toolbars popup it owns) or the form. The right click, on the dock or on a
// toolbar's link, ends there.
TEST_F(TCustomizationFormTest, AMenuThatTheToolbarsPopupClosesFreeingTheManagerEndsTheClick) {
  struct TShower : TObject {
    TdxBarPopupMenu* Menu = nullptr;
    int Calls = 0;
    void Popup(TdxBarManager*, TdxBarItemLinks*) {
      ++Calls;
      Menu->PopupEx(300, 300, 0, 0, false, nullptr, false, nullptr);
    }
  };
  struct TCloser : TObject {
    std::function<void()> Free;
    int Calls = 0;
    void CloseUp(TObject*) {
      if (Calls++ == 0) Free();
    }
  };
  for (bool onLink : {false, true})
    for (int what = 0; what < 3; ++what) {
      std::string name = std::string(onLink ? "a link" : "the dock") + " right-clicked, frees the " +
                         (what == 0 ? "menu" : what == 1 ? "manager" : "form");
      SCOPED_TRACE(name);
      TNamedCase named(name);
      THeapGuard guard;
      if (!Form) SetUp();
      auto* menu = Make<TdxBarPopupMenu>(Form);
      menu->SetBarManager(Manager);
      TdxBarButton* entry = Manager->AddButton();
      entry->SetCaption(L"Entry");
      menu->ItemLinks()->Add(entry);
      auto* dock = dynamic_cast<TWinControl*>(Manager->Bars()->DockControls(dsTop)->DockControlObject());
      ASSERT_NE(dock, nullptr);
      RECT r{};
      GetWindowRect(dock->Handle(), &r);
      const TPoint at = onLink ? LifetimeLinkCenter(dynamic_cast<TCustomdxBarControl*>(Toolbar->Control()),
                                                    Toolbar->ItemLinks()->Items(0))
                               : TPoint(r.right - 10, (r.top + r.bottom) / 2);
      TShower shower;
      shower.Menu = menu;
      Manager->OnShowToolbarsPopup = TdxBarShowPopupEvent::Bind<&TShower::Popup>(&shower);
      TCloser closer;
      closer.Free = [this, what, &menu] {
        if (what == 0) {
          TObject::Free(std::exchange(menu, nullptr));
        } else if (what == 1) {
          TObject::Free(std::exchange(Manager, nullptr));
          Toolbar = nullptr;
        } else {
          TObject::Free(std::exchange(Form, nullptr));
          Manager = nullptr;
        }
      };
      menu->OnCloseUp = TNotifyEvent::Bind<&TCloser::CloseUp>(&closer);
      cxtest::TAccessViolationCount faults;
      ASSERT_TRUE(RealClickAt(at, true, 1, [&closer] { return closer.Calls > 0; }));
      PumpQueuedMessages();
      EXPECT_EQ(cxtest::TAccessViolationCount::Count, 0);
      EXPECT_EQ(shower.Calls, 1);
      EXPECT_EQ(closer.Calls, 1);
      if (Manager) Manager->HideAll();
      PumpQueuedMessages();
      if (Form) TearDown();
      Form = nullptr;
    }
}

namespace {
struct TCustomizedToolbarFreer : TObject {
  TdxBar** Toolbar = nullptr;
  int Calls = 0;
  int Errors = 0;
  void Popup(TdxBarManager*, TdxBarItemLinks*) {
    if (++Calls == 1) TObject::Free(std::exchange(*Toolbar, nullptr));
  }
  void AppException(TObject*, Exception&) { ++Errors; }
};
}  // namespace

// The customization popup's handler frees the toolbar whose link was right
// clicked: the popup was to open from that toolbar's window, which is gone;
// no popup shows and no error reaches the application.
TEST_F(TCustomizationLifetimeTest, OnShowCustomizingPopupThatFreesTheToolbarShowsNoPopup) {
  TCustomizedToolbarFreer toolbarFreer;
  toolbarFreer.Toolbar = &Toolbar;
  TScopedHook<TExceptionEvent> handler(Application->OnException,
                                       TExceptionEvent::Bind<&TCustomizedToolbarFreer::AppException>(&toolbarFreer));
  Manager->OnShowCustomizingPopup = TdxBarShowPopupEvent::Bind<&TCustomizedToolbarFreer::Popup>(&toolbarFreer);
  {
    TFreedMemoryKept kept;
    ASSERT_TRUE(RealClickAt(LinkCenter(1), true, 1, [&] { return toolbarFreer.Calls > 0; }));
    PumpQueuedMessages();
  }
  EXPECT_EQ(toolbarFreer.Calls, 1);
  EXPECT_EQ(Toolbar, nullptr);
  EXPECT_EQ(toolbarFreer.Errors, 0);
  EXPECT_EQ(LifetimeController()->CustomizationPopup(), nullptr);
  EXPECT_NE(dxBarGetCustomizationForm(), nullptr);
}

namespace {

// Ends the customization from the manager's OnShowCustomizingPopup.
struct TCustomizingPopupDecliner : TObject {
  TdxBarManager* Manager = nullptr;
  int Calls = 0;
  void Popup(TdxBarManager*, TdxBarItemLinks*) {
    ++Calls;
    Manager->Customizing(false);
  }
};

}  // namespace

// Its entries would change the toolbar's links with no customization running.
TEST_F(TCustomizationLifetimeTest, OnShowCustomizingPopupThatEndsTheCustomizationShowsNoPopup) {
  TCustomizingPopupDecliner decliner;
  decliner.Manager = Manager;
  Manager->OnShowCustomizingPopup = TdxBarShowPopupEvent::Bind<&TCustomizingPopupDecliner::Popup>(&decliner);
  const int links = Toolbar->ItemLinks()->Count();
  {
    TFreedMemoryKept kept;
    ASSERT_TRUE(RealClickAt(LinkCenter(1), true, 1, [&] { return decliner.Calls > 0; }));
    PumpQueuedMessages();
  }
  EXPECT_EQ(decliner.Calls, 1);
  EXPECT_EQ(dxBarGetCustomizationForm(), nullptr);
  EXPECT_EQ(LifetimeController()->CustomizationPopup(), nullptr);
  EXPECT_EQ(LifetimeController()->CustomizingItemLink(), nullptr);
  EXPECT_EQ(Toolbar->ItemLinks()->Count(), links);
}
