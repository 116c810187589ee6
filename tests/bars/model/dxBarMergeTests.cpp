// Merging one toolbar's links into another and taking them back.
#include "tests/bars/model/dxBarTestSupport.h"

#include "bars/model/dxBarSubItems.h"

#include "foundation/cxClasses.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"
#include "tests/support/GuardedHeap.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class dxBarMergeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form.reset(Make<TBarTestForm>(nullptr));
    manager = Make<TdxBarManager>(form.get());
    target = NewBar(L"A", {{L"a0", 0}, {L"a5", 5}, {L"b5", 5}, {L"a10", 10}});
    source = NewBar(L"B", {{L"s5", 5}});
  }
  TdxBar* NewBar(const String& ACaption, std::vector<std::pair<String, int>> AItems) {
    TdxBar* bar = manager->AddToolBar();
    bar->SetCaption(ACaption);
    bar->SetVisible(true);
    for (auto& [name, order] : AItems) {
      TdxBarButton* button = manager->AddButton();
      button->SetName(name);
      button->SetMergeOrder(order);
      bar->ItemLinks()->Add(button);
    }
    return bar;
  }
  std::vector<String> Links(TdxBar* ABar) {
    return LinkNames(ABar->ItemLinks()->Count(), [ABar](int i) { return ABar->ItemLinks()->Items(i); });
  }
  TObjectPtr<TBarTestForm> form;
  TdxBarManager* manager = nullptr;
  TdxBar* target = nullptr;
  TdxBar* source = nullptr;
};

using NameList = std::vector<String>;

TEST_F(dxBarMergeTest, MergeInsertsByMergeOrderAndUnmergeRestores) {
  target->Merge(source);
  EXPECT_EQ(Links(target), (NameList{L"a0", L"a5", L"b5", L"s5", L"a10"}));
  EXPECT_EQ(target->ItemLinks()->Items(3)->CreatedFromMergingWith(), source);
  EXPECT_EQ(source->MergedWith(), target);
  EXPECT_FALSE(source->Visible());
  target->Unmerge(source);
  EXPECT_EQ(Links(target), (NameList{L"a0", L"a5", L"b5", L"a10"}));
  EXPECT_EQ(source->MergedWith(), nullptr);
  EXPECT_TRUE(source->Visible());
  EXPECT_EQ(Links(source), (NameList{L"s5"}));
}

TEST_F(dxBarMergeTest, MergeOrderPlacesTheNewLink) {
  const struct {
    int order;
    int index;
  } cases[] = {{0, 1}, {4, 1}, {5, 3}, {7, 3}, {10, 4}, {99, 4}};
  TdxBarItem* item = source->ItemLinks()->Items(0)->Item();
  for (const auto& c : cases) {
    item->SetMergeOrder(c.order);
    target->Merge(source);
    EXPECT_EQ(Links(target).at(c.index), L"s5") << c.order;
    target->Unmerge();
  }
}

TEST_F(dxBarMergeTest, MisuseRaisesAndChangesNothing) {
  TdxBar* third = NewBar(L"C", {{L"c1", 0}});
  EXPECT_EQ(RaisedMessage([&] { target->Merge(nullptr); }), L"You cannot merge with the specified toolbar");
  EXPECT_EQ(RaisedMessage([&] { target->Merge(target); }), L"You cannot merge with the specified toolbar");
  target->Merge(source);
  EXPECT_EQ(RaisedMessage([&] { target->Merge(source); }), L"The 'B' toolbar is already merged with the 'A' toolbar");
  EXPECT_EQ(RaisedMessage([&] { source->Merge(third); }),
            L"You cannot merge a toolbar with a toolbar that is already merged");
  EXPECT_EQ(RaisedMessage([&] { third->Merge(target); }), L"The 'A' toolbar has merged toolbars");
  EXPECT_EQ(RaisedMessage([&] { third->Unmerge(source); }), L"The 'B' toolbar is not merged with the 'C' toolbar");
  EXPECT_EQ(RaisedMessage([&] { target->Unmerge(target); }), L"You cannot unmerge the specified toolbar");
  EXPECT_EQ(Links(target), (NameList{L"a0", L"a5", L"b5", L"s5", L"a10"}));
  EXPECT_EQ(Links(third), (NameList{L"c1"}));
}

TEST_F(dxBarMergeTest, ToolbarMadeByMergingGoesWhenItEmpties) {
  TdxBar* made = manager->AddToolBar();
  made->SetCaption(L"Made");
  made->SetCreatedByMerging(true);
  made->Merge(source);
  ASSERT_EQ(made->ItemLinks()->Count(), 1);
  TcxObjectLink* alive = cxCreateObjectLink(made);
  made->Unmerge(source);
  EXPECT_EQ(alive->Ref, nullptr);
  cxReleaseObjectLink(alive);
  EXPECT_EQ(manager->BarByCaption(L"Made"), nullptr);

  TdxBar* kept = manager->AddToolBar();
  kept->SetCreatedByMerging(true);
  kept->SetShouldNotBeDestroyedIfEmptyAfterUnmerge(true);
  kept->SetVisible(true);
  kept->Merge(source);
  kept->Unmerge();
  EXPECT_FALSE(kept->Visible());
  EXPECT_TRUE(kept->Hidden());
}

// Both toolbars hold the same menu, merged by its caption: its entries are
// its own already, and the merge adds none (copying a menu into itself would
// never end; a handler stops the count here instead of the test hanging).
TEST_F(dxBarMergeTest, AMenuBothToolbarsHoldIsNotMergedIntoItself) {
  auto* file = static_cast<TCustomdxBarSubItem*>(manager->AddSubItem());
  file->SetCaption(L"File");
  file->SetMergeKind(mkMergeByCaption);
  for (const wchar_t* name : {L"open", L"save"}) {
    TdxBarButton* button = manager->AddButton();
    button->SetName(name);
    file->ItemLinks()->Add(button);
  }
  target->ItemLinks()->Add(file);
  source->ItemLinks()->Add(file);
  struct TRunaway : TObject {
    int Added = 0;
    void Add(TObject*, TdxBarItemLink*) {
      if (++Added > 100) throw Exception(L"the merge does not end");
    }
  } runaway;
  manager->OnItemLinkAdd = TdxBarItemLinkEvent::Bind<&TRunaway::Add>(&runaway);
  EXPECT_EQ(RaisedMessage([&] { target->Merge(source); }), L"<no error>");
  EXPECT_EQ(LinkNames(file->ItemLinks()->Count(), [&](int i) { return file->ItemLinks()->Items(i); }),
            (NameList{L"open", L"save"}));
  EXPECT_EQ(Links(target), (NameList{L"a0", L"a5", L"b5", L"s5", L"a10", file->Name()}));
  target->Unmerge(source);
  EXPECT_EQ(file->ItemLinks()->Count(), 2);
  manager->OnItemLinkAdd = nullptr;
}

TEST_F(dxBarMergeTest, FreeingAMergedToolbarTakesItsLinksBack) {
  target->Merge(source);
  TObject::Free(source);
  EXPECT_EQ(Links(target), (NameList{L"a0", L"a5", L"b5", L"a10"}));
  EXPECT_EQ(target->MergedBarCount(), 0);
}

// The manager's handlers told of a merge or of its undoing (a link made,
// changed or dropped, the source shown again) free the form, the manager,
// either toolbar or a link the operation walks. The merge or unmerge stops
// there: nothing freed is touched (freed blocks are unreadable) and nothing
// is raised to the program.
TEST_F(dxBarMergeTest, AHandlerThatFreesWhatAMergeOrUnmergeWalksEndsIt) {
  enum class TEvent { LinkAdd, LinkChange, LinkDelete, VisibleChange };
  enum class TWhat { Form, Manager, Target, Source, ToldLink, SourceLink, OtherMergedLink };
  struct TCase {
    const char* Name;
    bool Unmerge;
    TEvent Event;
    TWhat What;
  };
  const TCase cases[] = {
      {"merge, a change frees the form", false, TEvent::LinkChange, TWhat::Form},
      {"merge, a change frees the manager", false, TEvent::LinkChange, TWhat::Manager},
      {"merge, a change frees the target", false, TEvent::LinkChange, TWhat::Target},
      {"merge, a change frees the source", false, TEvent::LinkChange, TWhat::Source},
      {"merge, a change frees the changed link", false, TEvent::LinkChange, TWhat::ToldLink},
      {"merge, a change frees the source link", false, TEvent::LinkChange, TWhat::SourceLink},
      {"merge, an addition frees the source link", false, TEvent::LinkAdd, TWhat::SourceLink},
      {"unmerge, a deletion frees the form", true, TEvent::LinkDelete, TWhat::Form},
      {"unmerge, a deletion frees the manager", true, TEvent::LinkDelete, TWhat::Manager},
      {"unmerge, a deletion frees the target", true, TEvent::LinkDelete, TWhat::Target},
      {"unmerge, a deletion frees the source", true, TEvent::LinkDelete, TWhat::Source},
      {"unmerge, a deletion frees another merged link", true, TEvent::LinkDelete, TWhat::OtherMergedLink},
      {"unmerge, the source shown again frees the form", true, TEvent::VisibleChange, TWhat::Form},
      {"unmerge, the source shown again frees the target", true, TEvent::VisibleChange, TWhat::Target},
  };
  struct THandler : TObject {
    std::function<void(TdxBarItemLink*)> Free;
    int Calls = 0;
    void Link(TdxBarManager*, TdxBarItemLink* ALink) {
      if (Calls++ == 0) Free(ALink);
    }
    void Bar(TdxBarManager*, TdxBar*) { Link(nullptr, nullptr); }
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    form.reset();
    SetUp();
    TdxBarButton* second = manager->AddButton();
    second->SetName(L"s7");
    second->SetMergeOrder(7);
    source->ItemLinks()->Add(second);
    if (c.Unmerge) target->Merge(source);
    THandler handler;
    handler.Free = [&](TdxBarItemLink* ALink) {
      switch (c.What) {
        case TWhat::Form: TObject::Free(form.release()); break;
        case TWhat::Manager: TObject::Free(manager); break;
        case TWhat::Target: TObject::Free(target); break;
        case TWhat::Source: TObject::Free(source); break;
        case TWhat::ToldLink: TObject::Free(ALink); break;
        case TWhat::SourceLink: TObject::Free(source->ItemLinks()->Items(0)); break;
        case TWhat::OtherMergedLink:
          for (int i = target->ItemLinks()->Count() - 1; i >= 0; --i)
            if (TdxBarItemLink* link = target->ItemLinks()->Items(i); link != ALink && link->CreatedFromMergingWith()) {
              TObject::Free(link);
              break;
            }
          break;
      }
    };
    switch (c.Event) {
      case TEvent::LinkAdd: manager->OnItemLinkAdd = TdxBarItemLinkEvent::Bind<&THandler::Link>(&handler); break;
      case TEvent::LinkChange: manager->OnItemLinkChange = TdxBarItemLinkEvent::Bind<&THandler::Link>(&handler); break;
      case TEvent::LinkDelete: manager->OnItemLinkDelete = TdxBarItemLinkEvent::Bind<&THandler::Link>(&handler); break;
      case TEvent::VisibleChange:
        manager->OnBarVisibleChange = TdxBarVisibleChangeEvent::Bind<&THandler::Bar>(&handler);
        break;
    }
    {
      THeapGuard guard;
      if (c.Unmerge)
        EXPECT_NO_THROW(target->Unmerge(source, true));
      else
        EXPECT_NO_THROW(target->Merge(source));
    }
    EXPECT_EQ(handler.Calls > 0, true) << "the handler was not told";
  }
}

}  // namespace

namespace {

// Two forms with a manager each, as an MDI child and its main form have.
class dxBarManagerMergeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mainForm.reset(Make<TBarTestForm>(nullptr));
    childForm.reset(Make<TBarTestForm>(nullptr));
    main = Make<TdxBarManager>(mainForm.get());
    child = Make<TdxBarManager>(childForm.get());
    menu = NewBar(main, L"Menu", {L"mFile", L"mHelp"});
    childMenu = NewBar(child, L"Menu", {L"cEdit"});
    childTools = NewBar(child, L"Tools", {L"cCut", L"cPaste"});
    childHidden = NewBar(child, L"Hidden", {L"cSecret"});
    childHidden->SetVisible(false);
  }
  TdxBar* NewBar(TdxBarManager* AManager, const String& ACaption, std::vector<String> AItems) {
    TdxBar* bar = AManager->AddToolBar();
    bar->SetCaption(ACaption);
    bar->SetDockingStyle(dsTop);
    bar->SetVisible(true);
    for (const String& name : AItems) {
      TdxBarButton* button = AManager->AddButton();
      button->SetName(name);
      // The child's commands go after the main form's.
      button->SetMergeOrder(AManager->ItemCount() + (AManager == child ? 100 : 0));
      bar->ItemLinks()->Add(button);
    }
    return bar;
  }
  std::vector<String> Links(TdxBar* ABar) {
    return LinkNames(ABar->ItemLinks()->Count(), [ABar](int i) { return ABar->ItemLinks()->Items(i); });
  }
  TObjectPtr<TBarTestForm> mainForm, childForm;
  TdxBarManager* main = nullptr;
  TdxBarManager* child = nullptr;
  TdxBar* menu = nullptr;
  TdxBar* childMenu = nullptr;
  TdxBar* childTools = nullptr;
  TdxBar* childHidden = nullptr;
};

TEST_F(dxBarManagerMergeTest, MisuseRaisesBeforeAnythingChanges) {
  EXPECT_EQ(RaisedMessage([&] { main->Merge(nullptr, true); }), L"You cannot merge with the specified bar manager");
  EXPECT_EQ(RaisedMessage([&] { main->Merge(main, true); }), L"You cannot merge with the specified bar manager");
  childHidden->Merge(childMenu);
  EXPECT_EQ(RaisedMessage([&] { main->Merge(child, true); }),
            L"One of the toolbars of the specified bar manager is already merged");
  EXPECT_EQ(Links(menu), (NameList{L"mFile", L"mHelp"}));
  EXPECT_EQ(main->Bars()->Count(), 1);
  childHidden->Unmerge(childMenu);
  // A toolbar of the child that holds one of its own merged toolbars.
  TdxBar* inner = NewBar(child, L"Inner", {L"cInner"});
  childMenu->Merge(inner);
  EXPECT_EQ(RaisedMessage([&] { main->Merge(child, true); }),
            L"One of the toolbars of the specified bar manager has merged toolbars");
  EXPECT_EQ(Links(menu), (NameList{L"mFile", L"mHelp"}));
  childMenu->Unmerge(inner);
  TObject::Free(inner);
  // A toolbar of the child's caption that is merged itself: refused before
  // the child's other toolbars have merged.
  TdxBar* tools = NewBar(main, L"Tools", {L"mTools"});
  menu->Merge(tools);
  EXPECT_EQ(RaisedMessage([&] { main->Merge(child, true); }),
            L"You cannot merge a toolbar with a toolbar that is already merged");
  EXPECT_EQ(childMenu->MergedWith(), nullptr);
  EXPECT_EQ(Links(menu), (NameList{L"mFile", L"mHelp", L"mTools"}));
  EXPECT_EQ(main->Bars()->Count(), 2);
}

TEST_F(dxBarManagerMergeTest, ToolbarsMergeByCaptionOrIntoNewToolbars) {
  main->Merge(child, false);
  EXPECT_EQ(Links(menu), (NameList{L"mFile", L"mHelp", L"cEdit"}));
  EXPECT_EQ(childMenu->MergedWith(), menu);
  EXPECT_FALSE(childMenu->Visible());
  EXPECT_EQ(childTools->MergedWith(), nullptr);  // no toolbar of that caption
  EXPECT_TRUE(childTools->Visible());
  EXPECT_EQ(main->Bars()->Count(), 1);
  main->Unmerge(child);
  EXPECT_EQ(Links(menu), (NameList{L"mFile", L"mHelp"}));
  EXPECT_TRUE(childMenu->Visible());

  main->Merge(child, true);
  ASSERT_EQ(main->Bars()->Count(), 2);  // the hidden toolbar takes no part
  TdxBar* made = main->Bars()->Items(1);
  EXPECT_TRUE(made->CreatedByMerging());
  EXPECT_EQ(made->Caption(), L"Tools");
  EXPECT_EQ(made->DockingStyle(), dsTop);
  EXPECT_EQ(made->Row(), 1);
  EXPECT_TRUE(made->Visible());
  EXPECT_EQ(Links(made), (NameList{L"cCut", L"cPaste"}));
  EXPECT_EQ(childHidden->MergedWith(), nullptr);
  // Taking the child's toolbars back frees the toolbar made for them.
  main->Unmerge(child);
  EXPECT_EQ(main->Bars()->Count(), 1);
  EXPECT_TRUE(childTools->Visible());
  EXPECT_FALSE(childHidden->Visible());
}

TEST_F(dxBarManagerMergeTest, UnmergingAManagerNeverMergedChangesNothing) {
  TObjectPtr<TBarTestForm> thirdForm(Make<TBarTestForm>(nullptr));
  auto* third = Make<TdxBarManager>(thirdForm.get());
  main->Merge(child, true);
  main->Unmerge(third);
  EXPECT_EQ(Links(menu), (NameList{L"mFile", L"mHelp", L"cEdit"}));
  EXPECT_EQ(main->Bars()->Count(), 2);
}

// The child goes while merged, with its form (an MDI child closing) or alone:
// its links leave the main form's toolbars, and the toolbar made for it goes.
TEST_F(dxBarManagerMergeTest, AChildFreedWhileMergedTakesTheToolbarMadeForItAlong) {
  for (const bool wholeForm : {true, false}) {
    SCOPED_TRACE(wholeForm ? "the child's form" : "the child's manager");
    if (!childForm) SetUp();
    main->Merge(child, true);
    ASSERT_EQ(main->Bars()->Count(), 2);
    if (wholeForm)
      childForm.reset();
    else
      TObject::Free(child);
    EXPECT_EQ(Links(menu), (NameList{L"mFile", L"mHelp"}));
    EXPECT_EQ(main->Bars()->Count(), 1);
    childForm.reset();
    mainForm.reset();
  }
}

// A toolbar reset to its design while another manager's toolbar is merged
// into it keeps that toolbar's commands, also where the main form has an item
// of the same name (two forms named their items alike).
TEST_F(dxBarManagerMergeTest, AToolbarResetWhileMergedKeepsTheOtherManagersCommands) {
  for (const bool nameClash : {false, true}) {
    SCOPED_TRACE(nameClash ? "an item of the same name on the main form" : "no item of that name");
    if (!mainForm) SetUp();
    // The child's menu also opens a sub-menu, named as one of the main form's.
    TdxBarSubItem* childSub = child->AddSubItem();
    childSub->SetName(L"sFile");
    childSub->SetMergeOrder(200);
    childSub->ItemLinks()->Add(child->AddButton())->Item()->SetName(L"cOpen");
    childMenu->ItemLinks()->Add(childSub);
    if (nameClash) {
      main->AddButton()->SetName(L"cEdit");
      TdxBarSubItem* mainSub = main->AddSubItem();
      mainSub->SetName(L"sFile");
      mainSub->ItemLinks()->Add(main->AddButton())->Item()->SetName(L"mNew");
    }
    main->SaveDesignedState();
    main->Merge(child, true);
    TdxBarItem* edit = childMenu->ItemLinks()->Items(0)->Item();
    menu->Reset();
    ASSERT_EQ(menu->ItemLinks()->Count(), 4);
    EXPECT_EQ(menu->ItemLinks()->Items(2)->Item(), edit);
    EXPECT_EQ(menu->ItemLinks()->Items(3)->Item(), childSub);
    EXPECT_EQ(LinkNames(childSub->ItemLinks()->Count(), [&](int i) { return childSub->ItemLinks()->Items(i); }),
              (NameList{L"cOpen"}));
    main->Unmerge(child);
    EXPECT_EQ(Links(menu), (NameList{L"mFile", L"mHelp"}));
    EXPECT_EQ(Links(childMenu), (NameList{L"cEdit", L"sFile"}));
    EXPECT_EQ(childMenu->ItemLinks()->Items(0)->Item(), edit);
    childForm.reset();
    mainForm.reset();
  }
}

// A sub-menu of the main form that takes the entries of the child's sub-menu
// of the same caption keeps them through a toolbar reset and a layout read
// while merged, and gives them back when the child's toolbars are unmerged.
TEST_F(dxBarManagerMergeTest, ASubMenuMergedByCaptionKeepsTheLentEntriesThroughAResetOrARead) {
  const struct {
    const char* Name;
    std::function<void(TMemoryStream*)> Redo;
  } cases[] = {
      {"toolbar reset", [this](TMemoryStream*) { menu->Reset(); }},
      {"layout read", [this](TMemoryStream* ALayout) {
         ALayout->SetPosition(0);
         main->LoadFromStream(ALayout);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    mainForm.reset();
    childForm.reset();
    SetUp();
    auto subMenu = [](TdxBarManager* AManager, TdxBar* ABar, const String& AName, const String& AEntry) {
      TdxBarSubItem* sub = AManager->AddSubItem();
      sub->SetName(AName);
      sub->SetCaption(L"File");
      sub->SetMergeKind(mkMergeByCaption);
      sub->ItemLinks()->Add(AManager->AddButton())->Item()->SetName(AEntry);
      ABar->ItemLinks()->Add(sub);
      return sub;
    };
    TdxBarSubItem* mainSub = subMenu(main, menu, L"sMain", L"mOpen");
    subMenu(child, childMenu, L"sChild", L"cSave");
    main->SaveDesignedState();
    TObjectPtr<TMemoryStream> layout(Make<TMemoryStream>());
    main->SaveToStream(layout.get());
    main->Merge(child, false);
    auto entries = [mainSub] {
      return LinkNames(mainSub->ItemLinks()->Count(), [mainSub](int i) { return mainSub->ItemLinks()->Items(i); });
    };
    ASSERT_EQ(entries(), (NameList{L"mOpen", L"cSave"}));
    c.Redo(layout.get());
    EXPECT_EQ(entries(), (NameList{L"mOpen", L"cSave"}));
    main->Unmerge(child);
    EXPECT_EQ(entries(), (NameList{L"mOpen"}));
  }
}

// The customization form undoes every merge while the user customizes and
// redoes it afterwards.
TEST_F(dxBarManagerMergeTest, MergesAreUndoneForCustomizingAndMadeAgainAfterwards) {
  TdxBar* own = NewBar(main, L"Own", {L"mOwn"});
  menu->Merge(own);  // a merge inside the main manager itself
  main->Merge(child, true);
  TdxBar* made = main->Bars()->Items(2);
  ASSERT_TRUE(made->CreatedByMerging());

  main->MergeOrUnmergeBars(nullptr, true);
  EXPECT_EQ(Links(menu), (NameList{L"mFile", L"mHelp"}));
  EXPECT_TRUE(own->Visible());  // the main manager's own toolbar shows again
  EXPECT_FALSE(childMenu->Visible());  // the child's stay hidden meanwhile
  EXPECT_FALSE(childTools->Visible());
  ASSERT_EQ(main->Bars()->IndexOf(made), 2);  // hidden, not freed
  EXPECT_FALSE(made->Visible());
  EXPECT_TRUE(made->Hidden());

  main->RestoreMergesAfterCustomizing();
  EXPECT_EQ(own->MergedWith(), menu);
  EXPECT_FALSE(own->Visible());
  EXPECT_EQ(childMenu->MergedWith(), menu);
  EXPECT_EQ(Links(made), (NameList{L"cCut", L"cPaste"}));
  EXPECT_TRUE(made->Visible());
  EXPECT_FALSE(made->Hidden());
  // The child's toolbars still come back as they were before the first merge.
  main->Unmerge(child);
  EXPECT_TRUE(childMenu->Visible());
  EXPECT_TRUE(childTools->Visible());
}

// A layout read while the child's menu is merged replaces the main menu's own
// links only: the child's commands stay in it until the child is taken back,
// also when the program gained a command since the layout was saved.
TEST_F(dxBarManagerMergeTest, ALayoutReadWhileMergedKeepsTheMergedLinks) {
  for (const bool gainedCommand : {false, true}) {
    SCOPED_TRACE(gainedCommand);
    TObjectPtr<TMemoryStream> layout(Make<TMemoryStream>());
    main->SaveToStream(layout.get());
    NameList designed{L"mFile", L"mHelp"};
    if (gainedCommand) {
      TdxBarButton* added = main->AddButton();
      added->SetName(L"mNew");
      added->SetMergeOrder(200);
      menu->ItemLinks()->Add(added);
      designed.push_back(L"mNew");
    }
    childMenu->SetVisible(true);
    main->Merge(child, false);
    layout->SetPosition(0);
    main->LoadFromStream(layout.get());
    NameList merged = designed;
    merged.insert(merged.begin() + 2, L"cEdit");
    EXPECT_EQ(Links(menu), merged);
    EXPECT_EQ(childMenu->MergedWith(), menu);
    EXPECT_FALSE(childMenu->Visible());
    main->Unmerge(child);
    EXPECT_EQ(Links(menu), designed);
    EXPECT_EQ(Links(childMenu), (NameList{L"cEdit"}));
    EXPECT_TRUE(childMenu->Visible());
  }
}

// The links another manager's toolbar lends stand in the recent list too: a
// layout saved meanwhile (the main form closed with a child open) keeps the
// recent order of the toolbar's own links.
TEST_F(dxBarManagerMergeTest, ALayoutSavedWhileMergedKeepsTheRecentOrderOfTheOwnLinks) {
  auto recent = [this] {
    NameList names;
    for (TdxBarItemLink* link : menu->ItemLinks()->RecentItems())
      names.push_back(link->Item()->Name() + L"*" + IntToStr(link->UseCount()));
    return names;
  };
  menu->ItemLinks()->Items(1)->BringToTopInRecentList(true);
  const NameList saved = recent();
  ASSERT_EQ(saved.front().substr(0, 5), L"mHelp");
  main->Merge(child, true);
  TObjectPtr<TMemoryStream> layout(Make<TMemoryStream>());
  main->SaveToStream(layout.get());
  main->Unmerge(child);
  menu->ItemLinks()->Items(0)->BringToTopInRecentList(true);
  ASSERT_NE(recent(), saved);
  layout->SetPosition(0);
  main->LoadFromStream(layout.get());
  EXPECT_EQ(recent(), saved);
}

// Clearing the usage data and a toolbar's reset give each of the toolbar's
// own links its designed "most recently used" mark, also while a link lent
// by a merged toolbar stands among them.
TEST_F(dxBarManagerMergeTest, UsageDataClearedWhileMergedReachesTheOwnLinks) {
  const struct {
    const char* Name;
    std::function<void()> Clear;
    // A reset lends the link again, as the merged toolbar has it.
    bool LentLinkKept;
  } cases[] = {
      {"usage data cleared", [this] { main->ResetUsageData(); }, true},
      {"toolbar reset", [this] { main->ResetToolBarToDesign(menu); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    mainForm.reset();
    childForm.reset();
    SetUp();
    TdxBarItemLink* file = menu->ItemLinks()->Items(0);
    TdxBarItemLink* help = menu->ItemLinks()->Items(1);
    help->SetMostRecentlyUsed(false);
    main->SaveDesignedState();
    // The lent link goes first.
    childMenu->ItemLinks()->Items(0)->Item()->SetMergeOrder(0);
    main->Merge(child, false);
    ASSERT_EQ(Links(menu), (NameList{L"cEdit", L"mFile", L"mHelp"}));
    TdxBarItemLink* lent = menu->ItemLinks()->Items(0);
    file->SetMostRecentlyUsed(false);
    help->SetMostRecentlyUsed(true);
    lent->SetMostRecentlyUsed(false);
    c.Clear();
    ASSERT_EQ(Links(menu), (NameList{L"cEdit", L"mFile", L"mHelp"}));
    EXPECT_TRUE(menu->ItemLinks()->Items(1)->MostRecentlyUsed());
    EXPECT_FALSE(menu->ItemLinks()->Items(2)->MostRecentlyUsed());
    if (c.LentLinkKept) {
      EXPECT_FALSE(menu->ItemLinks()->Items(0)->MostRecentlyUsed());
    }
  }
}

TEST_F(dxBarManagerMergeTest, ToolbarFreedWhileMergesAreSetAsideIsSkipped) {
  main->Merge(child, false);
  main->MergeOrUnmergeBars(nullptr, true);
  ASSERT_EQ(menu->MergeData()->SavedMergedBarCount(), 1);
  TObject::Free(childMenu);
  EXPECT_EQ(menu->MergeData()->SavedMergedBarCount(), 0);
  main->RestoreMergesAfterCustomizing();
  EXPECT_EQ(Links(menu), (NameList{L"mFile", L"mHelp"}));
}

// A child merged while the user customizes (activated meanwhile): the toolbar
// made for it was never set aside, and stays shown afterwards.
TEST_F(dxBarManagerMergeTest, AToolbarMadeWhileMergesAreSetAsideStaysShown) {
  main->MergeOrUnmergeBars(nullptr, true);
  main->Merge(child, true);
  ASSERT_EQ(main->Bars()->Count(), 2);
  TdxBar* made = main->Bars()->Items(1);
  main->RestoreMergesAfterCustomizing();
  EXPECT_TRUE(made->Visible());
  EXPECT_EQ(Links(made), (NameList{L"cCut", L"cPaste"}));
  EXPECT_EQ(Links(menu), (NameList{L"mFile", L"mHelp", L"cEdit"}));
}

// The child goes while the user customizes: the toolbar made for its
// toolbars, hidden meanwhile, goes too instead of coming back empty.
TEST_F(dxBarManagerMergeTest, AChildFreedWhileMergesAreSetAsideTakesTheToolbarMadeForItAlong) {
  main->Merge(child, true);
  ASSERT_EQ(main->Bars()->Count(), 2);
  main->MergeOrUnmergeBars(nullptr, true);
  childForm.reset();
  main->RestoreMergesAfterCustomizing();
  EXPECT_EQ(Links(menu), (NameList{L"mFile", L"mHelp"}));
  EXPECT_EQ(main->Bars()->Count(), 1);
}

TEST_F(dxBarManagerMergeTest, OnMergeItemLinkChoosesWhereALinkGoes) {
  struct TChooser : TObject {
    void Choose(TdxBarManager*, TdxBarItemLinks*, TdxBarItemLinks*, TdxBarItemLink* ALink, TdxBarItemMergeKind& AKind,
                int& AIndex) {
      AKind = mkAdd;
      AIndex = 0;
      Seen.push_back(ALink->Item()->Name());
    }
    std::vector<String> Seen;
  } chooser;
  main->OnMergeItemLink = TdxBarMergeItemLinkEvent::Bind<&TChooser::Choose>(&chooser);
  main->Merge(child, false);
  EXPECT_EQ(Links(menu), (NameList{L"cEdit", L"mFile", L"mHelp"}));
  EXPECT_EQ(chooser.Seen, (NameList{L"cEdit"}));
}

// The handler told of the second link frees the first, already merged: the
// walk neither skips the third nor merges the gone one again.
TEST_F(dxBarManagerMergeTest, AMergeHandlerThatFreesAnEarlierSourceLinkSkipsNoLaterOne) {
  for (const wchar_t* name : {L"cEdit2", L"cEdit3"}) {
    TdxBarButton* button = child->AddButton();
    button->SetName(name);
    childMenu->ItemLinks()->Add(button);
  }
  struct TChooser : TObject {
    void Choose(TdxBarManager*, TdxBarItemLinks* ATarget, TdxBarItemLinks* ASource, TdxBarItemLink* ALink,
                TdxBarItemMergeKind& AKind, int& AIndex) {
      AKind = mkAdd;
      AIndex = ATarget->Count();
      Seen.push_back(ALink->Item()->Name());
      if (Seen.size() == 2) TObject::Free(ASource->Items(0));
    }
    std::vector<String> Seen;
  } chooser;
  main->OnMergeItemLink = TdxBarMergeItemLinkEvent::Bind<&TChooser::Choose>(&chooser);
  {
    THeapGuard guard;
    main->Merge(child, false);
  }
  EXPECT_EQ(chooser.Seen, (NameList{L"cEdit", L"cEdit2", L"cEdit3"}));
  EXPECT_EQ(Links(menu), (NameList{L"mFile", L"mHelp", L"cEdit", L"cEdit2", L"cEdit3"}));
}

// A merge handler that frees something the first time it is called.
struct TMergeFreer : TObject {
  std::function<void()> Free;
  int Calls = 0;
  void Choose(TdxBarManager*, TdxBarItemLinks*, TdxBarItemLinks*, TdxBarItemLink*, TdxBarItemMergeKind&, int&) {
    if (Calls++ == 0) Free();
  }
  void Bar(TdxBarManager*, TdxBar*) {
    if (Calls++ == 0) Free();
  }
  void Link(TdxBarManager*, TdxBarItemLink*) {
    if (Calls++ == 0) Free();
  }
};

// A whole manager merged in, toolbar after toolbar (into a toolbar of the same
// caption, else into a new one): a handler told of the first step frees the
// main form, the child form, or a child toolbar still to come, and the merge
// goes on only with what is left.
TEST_F(dxBarManagerMergeTest, AHandlerThatFreesDuringAManagerMergeEndsItOrSkipsWhatWent) {
  enum class TWhat { MainForm, ChildForm, ChildTools };
  enum class TEvent { MergeItemLink, BarAdd };
  const struct {
    const char* Name;
    TEvent Event;
    TWhat What;
  } cases[] = {
      {"OnMergeItemLink frees the main form", TEvent::MergeItemLink, TWhat::MainForm},
      {"OnMergeItemLink frees the child form", TEvent::MergeItemLink, TWhat::ChildForm},
      {"OnMergeItemLink frees the child's next toolbar", TEvent::MergeItemLink, TWhat::ChildTools},
      {"OnBarAdd frees the main form", TEvent::BarAdd, TWhat::MainForm},
      {"OnBarAdd frees the child form", TEvent::BarAdd, TWhat::ChildForm},
      {"OnBarAdd frees the child toolbar it is made for", TEvent::BarAdd, TWhat::ChildTools},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    mainForm.reset();
    childForm.reset();
    SetUp();
    TMergeFreer handler;
    handler.Free = [&] {
      switch (c.What) {
        case TWhat::MainForm: TObject::Free(mainForm.release()); break;
        case TWhat::ChildForm: TObject::Free(childForm.release()); break;
        case TWhat::ChildTools: TObject::Free(childTools); break;
      }
    };
    if (c.Event == TEvent::MergeItemLink)
      main->OnMergeItemLink = TdxBarMergeItemLinkEvent::Bind<&TMergeFreer::Choose>(&handler);
    else
      main->OnBarAdd = TdxBarEvent::Bind<&TMergeFreer::Bar>(&handler);
    {
      THeapGuard guard;
      EXPECT_NO_THROW(main->Merge(child, true));
    }
    EXPECT_GT(handler.Calls, 0) << "the handler was not told";
  }
}

// Unmerging a manager, and the merges set aside before customizing and made
// again after it: a link handler frees the main form or the child form at
// the first step, and the walk over the toolbars ends or skips what went.
TEST_F(dxBarManagerMergeTest, AHandlerThatFreesWhileMergesAreUndoneOrMadeAgainEndsTheWalk) {
  enum class TStep { Unmerge, SetAside, MadeAgain };
  const struct {
    const char* Name;
    TStep Step;
    bool MainForm;
  } cases[] = {
      {"Unmerge, a deletion frees the main form", TStep::Unmerge, true},
      {"Unmerge, a deletion frees the child form", TStep::Unmerge, false},
      {"set aside, a deletion frees the main form", TStep::SetAside, true},
      {"set aside, a deletion frees the child form", TStep::SetAside, false},
      {"made again, an addition frees the main form", TStep::MadeAgain, true},
      {"made again, an addition frees the child form", TStep::MadeAgain, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    mainForm.reset();
    childForm.reset();
    SetUp();
    main->Merge(child, true);
    if (c.Step == TStep::MadeAgain) main->MergeOrUnmergeBars(nullptr, true);
    TMergeFreer handler;
    handler.Free = [&] { TObject::Free((c.MainForm ? mainForm : childForm).release()); };
    (c.Step == TStep::MadeAgain ? main->OnItemLinkAdd : main->OnItemLinkDelete) =
        TdxBarItemLinkEvent::Bind<&TMergeFreer::Link>(&handler);
    {
      THeapGuard guard;
      switch (c.Step) {
        case TStep::Unmerge: EXPECT_NO_THROW(main->Unmerge(child)); break;
        case TStep::SetAside: EXPECT_NO_THROW(main->MergeOrUnmergeBars(nullptr, true)); break;
        case TStep::MadeAgain: EXPECT_NO_THROW(main->RestoreMergesAfterCustomizing()); break;
      }
    }
    EXPECT_GT(handler.Calls, 0) << "the handler was not told";
  }
}

}  // namespace
