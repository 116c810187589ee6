// The toolbar's popups while a program step changes what they show: the
// mark's popup (its overflow entries and the "Add or Remove Buttons" check
// list) copies the toolbar's links, and the toolbars popup draws with a
// painter a look change frees. The input is the user's (SendInput through the
// bars' hooks); the toolbar's links are made under the guarded heap, so a
// read of one that went faults at once.
#include "bars/controls/dxBarFlatPainter.h"
#include "bars/controls/dxBarOffice11Painter.h"
#include "bars/controls/dxBarPainters.h"
#include "bars/controls/dxBarSubItemControls.h"
#include "bars/customization/dxBarDesignController.h"
#include "bars/customization/dxBarQuickCustomization.h"
#include "bars/customization/dxBarToolbarsPopup.h"
#include "bars/model/dxBarItemLinks.h"
#include "bars/model/dxBarManager.h"
#include "bars/model/dxBarPainterChoice.h"
#include "bars/model/dxBarToolbars.h"
#include "foundation/cxControlsRoutines.h"
#include "tests/bars/customization/dxBarCustomizationTestSupport.h"
#include "tests/support/GuardedHeap.h"
#include "tests/support/KeyInput.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ScopedHook.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class TQuickPopupLifetimeTest : public TCustomizationFormTest {
 protected:
  TdxBarControl* ToolbarWindow() { return dynamic_cast<TdxBarControl*>(Toolbar->Control()); }
  static TPoint EntryCentre(TCustomdxBarControl* ABar, const TRect& ARect) {
    return ABar->ClientToScreen(TPoint((ARect.Left + ARect.Right) / 2, (ARect.Top + ARect.Bottom) / 2));
  }
  TdxBarQuickControl* ClickTheMark() {
    TdxBarControl* toolbar = ToolbarWindow();
    if (!toolbar) return nullptr;
    ClickAt(EntryCentre(toolbar, toolbar->GetMarkRect()));
    return dynamic_cast<TdxBarQuickControl*>(ToolbarWindow()->QuickPopup());
  }
  // "Add or Remove Buttons" (the popup's last entry) clicked: the check list it opens.
  TdxBarSubMenuControl* ClickAddOrRemove(TdxBarQuickControl* AQuick) {
    TdxBarItemLinks* links = AQuick->ItemLinks();
    TdxBarItemLink* last = links->Items(links->Count() - 1);
    ClickAt(EntryCentre(AQuick, last->ItemRect()));
    auto* control = dynamic_cast<TdxBarSubItemControl*>(last->Control());
    return control ? control->SubMenu() : nullptr;
  }
  // The toolbar's links made again while the guard is open, so that their
  // blocks fault once freed.
  void MakeToolbarLinks(const std::vector<String>& ACaptions) {
    Toolbar->ItemLinks()->Clear();
    for (const String& caption : ACaptions) {
      TdxBarButton* button = Manager->AddButton();
      button->SetCaption(caption);
      Toolbar->ItemLinks()->Add(button);
    }
    PumpQueuedMessages();
  }
  // The case's form goes while the guard is open; the fixture's tear-down finds none.
  void EndCase() {
    TearDown();
    Form = nullptr;
    Manager = nullptr;
    Toolbar = nullptr;
  }
  static bool Keys(std::initializer_list<WORD> AKeys) {
    std::vector<std::pair<WORD, bool>> keys;
    for (WORD key : AKeys) {
      keys.push_back({key, false});
      keys.push_back({key, true});
    }
    return PressKeys(keys, false, &ApplicationLoopStep);
  }
};

// Whether an entry the popup lays out still stands for a link that went.
bool ShowsAGoneLink(TCustomdxBarControl* APopup) {
  TdxBarItemLinks* links = APopup->ItemLinks();
  for (int i = 0; i < links->VisibleItemCount(); ++i)
    if (links->VisibleItems(i)->OriginalItemLinkGone()) return true;
  return false;
}

}  // namespace

// The mark's popup is open (its overflow entries, or the check list of "Add
// or Remove Buttons") when a program step frees one of the toolbar's links, or
// clears the toolbar. The entries that stood for them leave the popup at once;
// a click where one was, or the keys, reach only what is left, and nothing
// reads a link that went.
TEST_F(TQuickPopupLifetimeTest, EntriesOfToolbarLinksThatWentLeaveTheOpenPopup) {
  enum TPopup { ppCheckList, ppOverflow };
  enum TChange { chFreeOne, chClear };
  const struct {
    const char* what;
    TPopup popup;
    TChange change;
    bool keys;
  } cases[] = {
      {"check list, a link freed, click", ppCheckList, chFreeOne, false},
      {"check list, a link freed, keys", ppCheckList, chFreeOne, true},
      {"check list, toolbar cleared, click", ppCheckList, chClear, false},
      {"check list, toolbar cleared, keys", ppCheckList, chClear, true},
      {"overflow, a hidden link freed, click", ppOverflow, chFreeOne, false},
      {"overflow, a hidden link freed, keys", ppOverflow, chFreeOne, true},
      {"overflow, toolbar cleared, click", ppOverflow, chClear, false},
      {"overflow, toolbar cleared, keys", ppOverflow, chClear, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    THeapGuard guard;
    TNamedCase named(std::string("mark's popup: ") + c.what);
    TearDown();
    SetUp();
    Manager->SetCanCustomize(true);
    std::vector<String> captions{L"Open", L"Save", L"Print"};
    if (c.popup == ppOverflow)
      for (int i = 0; i < 24; ++i) captions.push_back(L"A rather long caption " + IntToStr(i));
    MakeToolbarLinks(captions);
    const long faults = FaultsRaised();
    TdxBarQuickControl* quick = ClickTheMark();
    ASSERT_NE(quick, nullptr);
    TCustomdxBarControl* popup = quick;
    if (c.popup == ppCheckList) popup = ClickAddOrRemove(quick);
    ASSERT_NE(popup, nullptr);
    TcxObjectLinkScope popupAlive(popup);
    TdxBarItemLinks* entries = popup->ItemLinks();
    const int before = entries->VisibleItemCount();
    // The first entry that stands for a toolbar link, and that link.
    ASSERT_GT(before, 0);
    TdxBarItemLink* first = entries->VisibleItems(0);
    TdxBarItemLink* original = first->OriginalItemLink();
    ASSERT_NE(original, nullptr);
    const TRect firstRect = first->ItemRect();
    int copies = 0;
    for (int i = 0; i < before; ++i) copies += entries->VisibleItems(i)->OriginalItemLink() ? 1 : 0;

    // The program's step, the popup open.
    if (c.change == chFreeOne)
      TObject::Free(original);
    else
      Toolbar->ItemLinks()->Clear();
    PumpQueuedMessages();
    ASSERT_TRUE(popupAlive.Alive());
    EXPECT_FALSE(ShowsAGoneLink(popup));
    EXPECT_EQ(entries->VisibleItemCount(), before - (c.change == chFreeOne ? 1 : copies));
    const std::vector<bool> visibleBefore = [&] {
      std::vector<bool> v;
      for (int i = 0; i < Toolbar->ItemLinks()->Count(); ++i) v.push_back(Toolbar->ItemLinks()->Items(i)->Visible());
      return v;
    }();

    if (c.keys) {
      ASSERT_TRUE(Keys({VK_DOWN, VK_DOWN, VK_UP, VK_RETURN}));
    } else {
      ClickAt(EntryCentre(popup, firstRect));
    }
    PumpQueuedMessages();
    EXPECT_EQ(FaultsRaised(), faults) << FaultDescriptionSince(faults);
    if (popupAlive.Alive()) {
      EXPECT_FALSE(ShowsAGoneLink(popup));
    }
    // A check list entry clicked where the freed one was now shows or hides
    // the link the entry under the pointer stands for, at most one.
    int changed = 0;
    for (int i = 0; i < Toolbar->ItemLinks()->Count() && i < static_cast<int>(visibleBefore.size()); ++i)
      changed += Toolbar->ItemLinks()->Items(i)->Visible() != visibleBefore[i] ? 1 : 0;
    EXPECT_LE(changed, 1);
    Keys({VK_ESCAPE, VK_ESCAPE, VK_ESCAPE});
    if (auto* controller = dynamic_cast<TdxBarDesignController*>(dxBarDesignControllerSlot()))
      controller->CloseQuickControl();
    PumpQueuedMessages();
    EXPECT_EQ(FaultsRaised(), faults) << FaultDescriptionSince(faults);
    EndCase();
  }
}

// The toolbar itself freed while its mark's popup and check list are open:
// the popup closes with it.
TEST_F(TQuickPopupLifetimeTest, ThePopupClosesWhenItsToolbarGoes) {
  THeapGuard guard;
  TNamedCase named("mark's popup: the toolbar freed");
  TearDown();
  SetUp();
  Manager->SetCanCustomize(true);
  MakeToolbarLinks({L"Open", L"Save"});
  const long faults = FaultsRaised();
  TdxBarQuickControl* quick = ClickTheMark();
  ASSERT_NE(quick, nullptr);
  TcxObjectLinkScope quickAlive(quick);
  ASSERT_NE(ClickAddOrRemove(quick), nullptr);
  TObject::Free(Toolbar);
  Toolbar = nullptr;
  PumpQueuedMessages();
  EXPECT_FALSE(quickAlive.Alive());
  Keys({VK_DOWN, VK_RETURN, VK_ESCAPE});
  EXPECT_EQ(FaultsRaised(), faults) << FaultDescriptionSince(faults);
  EndCase();
}

// The manager's style changed by a program step while the mark's popup and
// its check list are open; the check list then takes a click or keys.
TEST_F(TQuickPopupLifetimeTest, AStyleChangeWithTheCheckListOpenLeavesItWorking) {
  const struct {
    const char* what;
    TdxBarManagerStyle from, to;
    bool keys;
  } cases[] = {
      {"flat to office11, click", bmsFlat, bmsOffice11, false},
      {"office11 to flat, click", bmsOffice11, bmsFlat, false},
      {"flat to office11, keys", bmsFlat, bmsOffice11, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    THeapGuard guard;
    TNamedCase named(std::string("check list, style ") + c.what);
    TearDown();
    SetUp();
    Manager->SetCanCustomize(true);
    Manager->SetStyle(c.from);
    MakeToolbarLinks({L"Open", L"Save", L"Print"});
    const long faults = FaultsRaised();
    TdxBarQuickControl* quick = ClickTheMark();
    ASSERT_NE(quick, nullptr);
    TdxBarSubMenuControl* menu = ClickAddOrRemove(quick);
    ASSERT_NE(menu, nullptr);
    TcxObjectLinkScope menuAlive(menu);
    Manager->SetStyle(c.to);
    PumpQueuedMessages();
    EXPECT_EQ(FaultsRaised(), faults) << FaultDescriptionSince(faults);
    TdxBarItemLink* save = Toolbar->ItemLinks()->Items(1);
    ASSERT_TRUE(menuAlive.Alive()) << "the check list stays open";
    if (c.keys) {
      ASSERT_TRUE(Keys({VK_DOWN, VK_DOWN, VK_RETURN}));
    } else {
      TdxBarItemLink* entry = menu->ItemLinks()->Items(1);
      ASSERT_EQ(entry->OriginalItemLink(), save);
      ClickAt(EntryCentre(menu, entry->ItemRect()));
      EXPECT_FALSE(save->Visible()) << "the entry still hides its link";
    }
    PumpQueuedMessages();
    EXPECT_EQ(FaultsRaised(), faults) << FaultDescriptionSince(faults);
    Keys({VK_ESCAPE, VK_ESCAPE, VK_ESCAPE});
    EndCase();
  }
}

namespace {

// A manager's own painter object, made anew and the old one freed at each
// look change, as the skin layer makes one (that layer is not part of this
// program): what a window keeps of a painter must not outlive it.
TdxBarPainterObject MakeOwnQuickTestPainter(TdxBarPainterClass AClass, TdxBarManager*, TcxCustomLookAndFeelPainterClass) {
  TdxBarPainter* painter = nullptr;
  if (dynamic_cast<const TdxBarOffice11Painter*>(AClass))
    painter = Make<TdxBarOffice11Painter>();
  else if (dynamic_cast<const TdxBarFlatPainter*>(AClass))
    painter = Make<TdxBarFlatPainter>();
  return {painter, painter};
}

struct TQuickTestLookChanger : TObject {
  std::function<void()> Change;
  int Calls = 0;
  void Popup(TdxBarManager*, TdxBarItemLinks*) {
    if (Calls++ == 0 && Change) Change();
  }
};

}  // namespace

// The toolbars popup (a right click on a toolbar's button) draws with the
// painter of the manager's look; OnShowToolbarsPopup, or a program step while
// the popup is open, changes the look, which frees that painter. The popup
// follows the manager's new painter and takes the keys and the mouse.
TEST_F(TQuickPopupLifetimeTest, TheToolbarsPopupFollowsTheManagersPainterAcrossALookChange) {
  TScopedHook<TdxBarPainterMaker> maker(dxBarPainterMaker(), &MakeOwnQuickTestPainter);
  const struct {
    const char* what;
    bool fromHandler;
    TdxBarManagerStyle to;
  } cases[] = {
      {"OnShowToolbarsPopup, style office11", true, bmsOffice11},
      {"OnShowToolbarsPopup, the same style again", true, bmsFlat},
      {"a step while open, style office11", false, bmsOffice11},
  };
  auto popupOf = [this]() -> TdxBarToolbarsPopup* {
    for (int i = 0; Manager && i < Manager->OwnedObjects()->Count(); ++i)
      if (auto* popup = dynamic_cast<TdxBarToolbarsPopup*>(Manager->OwnedObjects()->Get(i))) return popup;
    return nullptr;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    THeapGuard guard;
    TNamedCase named(std::string("toolbars popup: ") + c.what);
    TearDown();
    SetUp();
    Manager->SetStyle(bmsFlat);
    MakeToolbarLinks({L"Open", L"Save"});
    TQuickTestLookChanger changer;
    // The same style set again still makes the painter anew: a style change always does.
    changer.Change = [this, &c] {
      Manager->SetStyle(c.to == bmsFlat ? bmsOffice11 : c.to);
      if (c.to == bmsFlat) Manager->SetStyle(bmsFlat);
    };
    if (c.fromHandler) Manager->OnShowToolbarsPopup = TdxBarShowPopupEvent::Bind<&TQuickTestLookChanger::Popup>(&changer);
    const long faults = FaultsRaised();
    TdxBarControl* toolbar = ToolbarWindow();
    ASSERT_NE(toolbar, nullptr);
    ClickAt(EntryCentre(toolbar, Toolbar->ItemLinks()->Items(1)->ItemRect()), true);
    TdxBarToolbarsPopup* popup = popupOf();
    ASSERT_NE(popup, nullptr);
    if (!c.fromHandler) changer.Popup(Manager, nullptr);
    EXPECT_EQ(changer.Calls, 1);
    EXPECT_EQ(popup->GetPainter(), dxBarManagerPainter(Manager));
    RedrawWindow(popup->WindowHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
    ASSERT_TRUE(Keys({VK_DOWN}));
    const TRect first = popup->ItemLinks()->Count() ? popup->ItemLinks()->Items(0)->ItemRect() : TRect();
    Mouse({{EntryCentre(popup, first).X, EntryCentre(popup, first).Y}});
    PumpQueuedMessages();
    EXPECT_EQ(FaultsRaised(), faults) << FaultDescriptionSince(faults);
    Keys({VK_ESCAPE});
    PumpQueuedMessages();
    EXPECT_EQ(FaultsRaised(), faults) << FaultDescriptionSince(faults);
    EndCase();
  }
}


// A toolbar of many more links than fit: the mark's popup holds all the
// links left over and still fits the screen, its rows widened for that, so
// every entry and "Add or Remove Buttons" at its end can be clicked; the
// check list it opens lists every link.
TEST_F(TQuickPopupLifetimeTest, AToolbarOfManyLinksGetsAPopupThatFitsTheScreen) {
  Manager->SetCanCustomize(true);
  std::vector<String> captions;
  for (int i = 0; i < 300; ++i) captions.push_back(L"Item " + IntToStr(i));
  MakeToolbarLinks(captions);
  TdxBarQuickControl* quick = ClickTheMark();
  ASSERT_NE(quick, nullptr);
  TRect area;
  cxWorkAreaFromPoint(quick->OwnerBounds().TopLeft(), area);
  RECT r{};
  GetWindowRect(quick->WindowHandle(), &r);
  EXPECT_GE(r.top, area.Top);
  EXPECT_LE(r.bottom, area.Bottom);
  EXPECT_LE(r.right - r.left, area.Width());
  TdxBarItemLinks* links = quick->ItemLinks();
  const TRect last = links->Items(links->Count() - 1)->ItemRect();
  const TPoint lastCentre = EntryCentre(quick, last);
  EXPECT_TRUE(PtInRect(&r, POINT{lastCentre.X, lastCentre.Y}));
  TdxBarSubMenuControl* menu = ClickAddOrRemove(quick);
  ASSERT_NE(menu, nullptr);
  int sources = 0;
  for (int i = 0; i < menu->ItemLinks()->Count(); ++i) sources += menu->ItemLinks()->Items(i)->OriginalItemLink() ? 1 : 0;
  EXPECT_EQ(sources, 300);
  Keys({VK_ESCAPE, VK_ESCAPE, VK_ESCAPE});
}
