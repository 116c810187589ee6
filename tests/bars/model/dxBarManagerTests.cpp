// The manager's own rules, the click path of items, buttons and groups.
#include "tests/bars/model/dxBarTestSupport.h"

#include "tests/bars/model/dxBarFakeDesignController.h"
#include "bars/model/dxBarPopupMenus.h"
#include "tests/support/ScopedHook.h"
#include "tests/support/FreedMemory.h"

#include "foundation/cxClasses.h"
#include "foundation/cxLookAndFeels.h"
#include "foundation/dxCore.h"
#include "foundation/dxOffice11.h"
#include "foundation/dxThemeManager.h"
#include "foundation/dxUxTheme.h"
#include "platform/core/SysUtils.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Graphics.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The form owns the manager, so the raw pointer needs no cleanup of its own: the manager goes when
// the smart pointer frees the form. A test that frees the manager itself must not touch the
// pointer afterwards.
class dxBarManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form.reset(Make<TBarTestForm>(nullptr));
    manager = Make<TdxBarManager>(form.get());
    // Names of new toolbars are built on this name, so the tests that expect BarManagerBar1 depend
    // on it.
    manager->SetName(L"BarManager");
  }
  TObjectPtr<TBarTestForm> form;
  TdxBarManager* manager = nullptr;
};

TEST_F(dxBarManagerTest, OwnerChecks) {
  // The constructor raises before Free gets an object, so there is nothing to clean up. The other
  // two attempts each break one rule: the form already has its manager, and a manager is a
  // component but not a window control.
  EXPECT_EQ(RaisedMessage([] { TObject::Free(Make<TdxBarManager>(nullptr)); }),
            L"TdxBarManager should have TWinControl as its Owner");
  EXPECT_EQ(RaisedMessage([this] { Make<TdxBarManager>(form.get()); }),
            L"A control should contain only a single TdxBarManager");
  EXPECT_EQ(RaisedMessage([this] { Make<TdxBarManager>(manager); }),
            L"TdxBarManager should have TWinControl as its Owner");
  // Attempts that raised must leave no entry in the global list, so only the fixture's manager is
  // counted.
  EXPECT_EQ(dxBarManagerList()->Count(), 1);
}

// Without an owner the application's main form takes the manager.
TEST(dxBarManagerOwner, TheMainFormOwnsAManagerMadeWithoutOwner) {
  // The first form made through CreateForm becomes the main form. If the process already had one,
  // the manager below would go to that form and the test would prove nothing, so it stops here.
  ASSERT_EQ(Application->MainForm(), nullptr);
  TBarTestForm* created = nullptr;
  Application->CreateForm(TBarTestForm::StaticClass(), created);
  TObjectPtr<TBarTestForm> mainForm(created);
  auto* manager = Make<TdxBarManager>(nullptr);
  EXPECT_EQ(manager->Owner(), mainForm.get());
  EXPECT_EQ(manager->MainForm(), mainForm.get());
  // With no owner given, this one also falls back to the main form and so meets the rule of one
  // manager for each control.
  EXPECT_EQ(RaisedMessage([] { Make<TdxBarManager>(nullptr); }),
            L"A control should contain only a single TdxBarManager");
}

TEST_F(dxBarManagerTest, MostRecentlyUsedUseCountFromPercents) {
  const struct {
    int percents, count;
  } cases[] = {{95, 20}, {50, 2}, {100, 0}, {99, 100}, {150, 0}};
  for (const auto& c : cases) {
    manager->SetMostRecentItemsPercents(c.percents);
    EXPECT_EQ(manager->MostRecentlyUsedUseCount(), c.count) << c.percents;
  }
}

TEST_F(dxBarManagerTest, NewManagerHasTheDefaultCategoryText) {
  ASSERT_EQ(manager->Categories()->Count(), 1);
  EXPECT_EQ(manager->Categories()->Get(0), L"Default");
  EXPECT_EQ(cxLookUpResourceString(&dxSBAR_BARMANAGERBADOWNER), L"TdxBarManager should have TWinControl as its Owner");
}

TEST_F(dxBarManagerTest, BarTextsLeaveTheRepositoryAtTheirLastShutdown) {
  TdxResourceStringsRepository* repository = dxGetResourceStringsRepository();
  ASSERT_GE(repository->GetProductIndexByName(L"DodivedEvar"), 0);
  TdxProductResourceStrings* product = repository->Products(repository->GetProductIndexByName(L"DodivedEvar"));
  // This is an exact count: adding or removing a bar text means changing this number too.
  EXPECT_EQ(product->ResStringsCount(), 183);
  // The texts are counted by use. One use exists before the test; this call makes it two, so the
  // first finalize below leaves the product registered and the second one takes it out.
  dxBarStrsInitialize();
  dxBarStrsFinalize();
  EXPECT_GE(repository->GetProductIndexByName(L"DodivedEvar"), 0);
  dxBarStrsFinalize();
  EXPECT_LT(repository->GetProductIndexByName(L"DodivedEvar"), 0);
  // This brings back the use that existed at the start. Without it, tests that run later in the
  // same process would find no bar texts.
  dxBarStrsInitialize();
  EXPECT_GE(repository->GetProductIndexByName(L"DodivedEvar"), 0);
}

TEST_F(dxBarManagerTest, ToolbarNamesAreUniqueWithoutRegardToCase) {
  TdxBar* first = manager->AddToolBar();
  EXPECT_EQ(first->Name(), L"BarManagerBar1");
  // The renamed toolbar frees number 1 and occupies number 2 in other letter case. The next
  // toolbar therefore gets 1, and the one after it must skip 2 and get 3; a comparison that minded
  // case would have handed out BarManagerBar2.
  first->SetName(L"BARMANAGERBAR2");
  TdxBar* second = manager->AddToolBar();
  EXPECT_EQ(second->Name(), L"BarManagerBar1");
  TdxBar* third = manager->AddToolBar();
  EXPECT_EQ(third->Name(), L"BarManagerBar3");
}

TEST_F(dxBarManagerTest, DuplicateToolbarCaptionIsRefused) {
  TdxBar* a = manager->AddToolBar();
  TdxBar* b = manager->AddToolBar();
  a->SetCaption(L"Main");
  b->SetCaption(L"Tools");
  // The refusal is silent: nothing is raised and the toolbar keeps the caption it had.
  b->SetCaption(L"Main");
  EXPECT_EQ(b->Caption(), L"Tools");
  // A negative docked position is not refused but brought up to 0.
  a->SetDockedLeft(-5);
  EXPECT_EQ(a->DockedLeft(), 0);
}

// An item joins the manager of its owner; one whose owner has none joins the
// first manager there is, and leaves its list when it goes.
TEST_F(dxBarManagerTest, ItemOnAFormWithoutManagerJoinsTheFirstManager) {
  TObjectPtr<TBarTestForm> second(Make<TBarTestForm>(nullptr));
  // The second manager is there to give the choice a meaning: an item whose owner has no manager
  // must go to the earliest one in the list, not to the latest.
  TdxBarManager* secondManager = Make<TdxBarManager>(second.get());
  TObjectPtr<TBarTestForm> other(Make<TBarTestForm>(nullptr));
  TObjectPtr<TdxBarButton> stray(Make<TdxBarButton>(other.get()));
  EXPECT_EQ(stray->BarManager(), manager);
  EXPECT_EQ(manager->ItemCount(), 1);
  // Declared after the form that owns it, the button is destroyed before that form and leaves its
  // owner's list in time, so it is not freed twice.
  TObjectPtr<TdxBarButton> own(Make<TdxBarButton>(second.get()));
  EXPECT_EQ(own->BarManager(), secondManager);
  EXPECT_EQ(manager->ItemCount(), 1);
  stray.reset();
  EXPECT_EQ(manager->ItemCount(), 0);
}

// An item leaves its manager's list however it goes: freed, or deleted without Free (its
// notifications then come from the destructors), from the middle of the list or its end.
TEST_F(dxBarManagerTest, AnItemThatGoesLeavesItsManagersList) {
  std::vector<TdxBarButton*> buttons;
  for (int i = 0; i < 5; ++i) buttons.push_back(manager->AddButton());
  // Of indexes 0 to 4, one goes from the middle by Free, 3 by plain delete and 4 from the end.
  // Buttons 0 and 2 must remain, in their old order.
  TObject::Free(buttons[1]);
  delete buttons[3];
  TObject::Free(buttons[4]);
  ASSERT_EQ(manager->ItemCount(), 2);
  EXPECT_EQ(manager->Items(0), buttons[0]);
  EXPECT_EQ(manager->Items(1), buttons[2]);
}

TEST_F(dxBarManagerTest, DestructionFreesToolbarsAndItemsBeforeTheSharedOptions) {
  TdxBar* bar = manager->AddToolBar();
  TdxBarButton* button = manager->AddButton();
  bar->ItemLinks()->Add(button);
  // The watcher looks at the manager from inside the item's OnDestroy, while the manager is being
  // destroyed. It counts the call only if font, image options and look-and-feel are still there,
  // so freeing any of them before the items would leave the count at 0.
  struct TWatcher : TObject {
    TdxBarManager* Manager = nullptr;
    int Seen = 0;
    void ItemGoes(TObject*) {
      if (Manager->Font() && Manager->ImageOptions() && Manager->LookAndFeel()) ++Seen;
    }
  } watcher;
  watcher.Manager = manager;
  button->OnDestroy = TNotifyEvent::Bind<&TWatcher::ItemGoes>(&watcher);
  TObject::Free(manager);
  // Exactly one means both that the item was destroyed along with the manager and that its event
  // ran a single time.
  EXPECT_EQ(watcher.Seen, 1);
  EXPECT_EQ(form->ComponentCount(), 0);
  EXPECT_EQ(dxBarManagerList()->Count(), 0);
}

// The click path: the manager's OnClickItem, then the item's OnClick.
struct TClickRecorder : TObject {
  // One list takes the entries of the manager, the item and the application, so a comparison
  // checks their order as well as their number.
  std::vector<String> Calls;
  int Handled = 0;
  // When set, the item's handler raises after it has recorded its call, so the click still shows
  // in the list ahead of the exception.
  bool Raise = false;
  void ManagerClick(TdxBarManager*, TdxBarItem* AItem) { Calls.push_back(L"manager:" + AItem->Name()); }
  void ItemClick(TObject* Sender) {
    Calls.push_back(L"item:" + static_cast<TComponent*>(Sender)->Name());
    if (Raise) throw Exception(L"refused");
  }
  // This reads the sender's name, so it needs a sender that still exists. The test whose handler
  // frees the item installs a handler of its own instead.
  void AppException(TObject* Sender, Exception& E) {
    ++Handled;
    Calls.push_back(L"app:" + E.Message + L":" + static_cast<TComponent*>(Sender)->Name());
  }
};

// Extends the manager fixture with one named button whose events all end in the same recorder. The
// base SetUp has to run first because the button comes from the manager. The application outlives
// each test, so its exception handler is saved here and put back in TearDown; otherwise it would
// keep pointing at a recorder that is gone.
class dxBarClickTest : public dxBarManagerTest {
 protected:
  void SetUp() override {
    dxBarManagerTest::SetUp();
    button = manager->AddButton();
    button->SetName(L"btnRun");
    manager->OnClickItem = TdxBarClickItemEvent::Bind<&TClickRecorder::ManagerClick>(&recorder);
    button->OnClick = TNotifyEvent::Bind<&TClickRecorder::ItemClick>(&recorder);
    savedHandler = Application->OnException;
    Application->OnException = TExceptionEvent::Bind<&TClickRecorder::AppException>(&recorder);
  }
  void TearDown() override { Application->OnException = savedHandler; }
  TClickRecorder recorder;
  TdxBarButton* button = nullptr;
  TExceptionEvent savedHandler;
};

TEST_F(dxBarClickTest, ClickRunsTheManagersEventThenTheItems) {
  button->Click();
  EXPECT_EQ(recorder.Calls, (std::vector<String>{L"manager:btnRun", L"item:btnRun"}));
  recorder.Calls.clear();
  // A disabled item stops the path at its start: the manager's OnClickItem stays silent too, for
  // Click as well as for DirectClick.
  button->SetEnabled(false);
  button->Click();
  button->DirectClick();
  EXPECT_TRUE(recorder.Calls.empty());
}

TEST_F(dxBarClickTest, AnExceptionInTheHandlerReachesTheApplicationOnce) {
  recorder.Raise = true;
  // Click catches what the handler raises and passes it to the application's OnException, so the
  // caller sees no exception. The entries show that the manager's event had already run by then.
  EXPECT_NO_THROW(button->Click());
  EXPECT_EQ(recorder.Handled, 1);
  EXPECT_EQ(recorder.Calls, (std::vector<String>{L"manager:btnRun", L"item:btnRun", L"app:refused:btnRun"}));
}

// A handler that frees its item and then raises: the application's handler is
// told of no sender rather than of the item that went (its handler would read it).
TEST_F(dxBarClickTest, AnExceptionAfterTheHandlerFreedItsItemNamesNoSender) {
  struct TFreeThenRaise : TObject {
    // The start value is neither null nor a real object. Finding null at the end therefore proves
    // that the application's handler was called and was given null, not that it never ran. The
    // value is compared but never dereferenced.
    TObject* SenderSeen = reinterpret_cast<TObject*>(1);
    void Click(TObject* Sender) {
      // The item dies while its own Click is still on the call stack, so after the handler returns
      // or raises, Click may no longer read the item's members. The test does not use the button
      // pointer after that either.
      TObject::Free(Sender);
      throw Exception(L"gone");
    }
    void AppException(TObject* Sender, Exception&) { SenderSeen = Sender; }
  } handler;
  button->OnClick = TNotifyEvent::Bind<&TFreeThenRaise::Click>(&handler);
  Application->OnException = TExceptionEvent::Bind<&TFreeThenRaise::AppException>(&handler);
  TFreedMemoryKept kept;
  EXPECT_NO_THROW(button->Click());
  EXPECT_EQ(handler.SenderSeen, nullptr);
}

TEST_F(dxBarManagerTest, CheckButtonsInARadioGroup) {
  TdxBarButton* b[3];
  for (auto& button : b) {
    // Three checked buttons share group 1. Setting the first down and then clicking the second
    // moves the down state, since a group without AllowAllUp has one button down at a time.
    button = manager->AddButton();
    button->SetButtonStyle(bsChecked);
    button->SetGroupIndex(1);
  }
  auto downs = [&b] { return std::vector<bool>{b[0]->Down(), b[1]->Down(), b[2]->Down()}; };
  b[0]->SetDown(true);
  b[1]->Click();
  EXPECT_EQ(downs(), (std::vector<bool>{false, true, false}));
  b[1]->Click();
  EXPECT_EQ(downs(), (std::vector<bool>{false, true, false})) << "the only down button stays down";
  // AllowAllUp belongs to the group as a whole: set on the third button, it reads back on the
  // first. Only then can the second button be raised with no other going down.
  b[2]->SetAllowAllUp(true);
  EXPECT_TRUE(b[0]->AllowAllUp());
  b[1]->SetDown(false);
  EXPECT_EQ(downs(), (std::vector<bool>{false, false, false}));
  TdxBarButton* plain = manager->AddButton();
  // A button that was not given the checked style takes neither a down state nor a group: both
  // setters leave their values at false and 0 without raising.
  plain->SetDown(true);
  plain->SetGroupIndex(5);
  EXPECT_FALSE(plain->Down());
  EXPECT_EQ(plain->GroupIndex(), 0);
  // A button made plain leaves its group: it reports none (as it reads back), and its
  // AllowAllUp no longer reaches the buttons it was grouped with.
  b[2]->SetButtonStyle(bsDefault);
  EXPECT_EQ(b[2]->GroupIndex(), 0);
  // The first button still reports true, which shows that the change stayed with the button that
  // left the group.
  b[2]->SetAllowAllUp(false);
  EXPECT_TRUE(b[0]->AllowAllUp());
}

// A large button of the program's own that watches its small index.
class TWatchedLargeButton : public TdxBarLargeButton {
  DECLARE_CLASS(TWatchedLargeButton, TdxBarLargeButton)
  explicit TWatchedLargeButton(TComponent* AOwner) : TdxBarLargeButton(AOwner) {}
  void SetImageIndex(int AValue) override {
    Set.push_back(AValue);
    TdxBarLargeButton::SetImageIndex(AValue);
  }
  std::vector<int> Set;
};

TEST_F(dxBarManagerTest, LargeButtonKeepsTheSmallIndexInStep) {
  auto* large = static_cast<TWatchedLargeButton*>(manager->AddItem(TWatchedLargeButton::StaticClass()));
  // While the two are in step, setting the large index to 7 sets the small one to 7, once.
  large->SetLargeImageIndex(7);
  EXPECT_EQ(large->ImageIndex(), 7);
  EXPECT_EQ(large->Set, std::vector<int>{7}) << "the copy goes through the setter";
  // Setting the small index by hand ends the synchronisation and leaves the large one as it was.
  // From then on the two are independent.
  large->SetImageIndex(3);
  EXPECT_FALSE(large->SyncImageIndex());
  EXPECT_EQ(large->LargeImageIndex(), 7);
}

// Streams as they come: the small index after the large one, with and
// without a word about the synchronisation, and an old one with the small
// index only.
TEST(dxBarLargeButtonLoading, SynchronisationFollowsWhatTheStreamGives) {
  const struct {
    const char* properties;
    int small, large;
    bool sync;
  } cases[] = {
      {"LargeImageIndex = 5\n      ImageIndex = 3\n", 3, 5, false},
      {"LargeImageIndex = 5\n      SyncImageIndex = False\n      ImageIndex = 3\n", 3, 5, false},
      {"LargeImageIndex = 5\n", 5, 5, true},
      {"ImageIndex = 4\n", 4, 4, true},
  };
  for (const auto& c : cases) {
    const std::string text = std::string(
                                 "object Form1: TBarTestForm\n"
                                 "  object BarManager: TdxBarManager\n"
                                 "    object btnBig: TdxBarLargeButton\n"
                                 "      Caption = 'Big'\n"
                                 "      Category = 0\n      ") +
                             c.properties + "    end\n  end\nend\n";
    TObjectPtr<TBarTestForm> form(ReadBarForm(text));
    auto* big = dynamic_cast<TdxBarLargeButton*>(form->FindComponent(L"btnBig"));
    // The assertion leaves the whole test at the first definition that gives no button, since the
    // lines below would read through a null pointer.
    ASSERT_NE(big, nullptr) << c.properties;
    EXPECT_EQ(big->ImageIndex(), c.small) << c.properties;
    EXPECT_EQ(big->LargeImageIndex(), c.large) << c.properties;
    EXPECT_EQ(big->SyncImageIndex(), c.sync) << c.properties;
  }
}

TEST_F(dxBarManagerTest, CaptionGivesTheHintUnlessTheHintDiffers) {
  TdxBarButton* button = manager->AddButton();
  const struct {
    const wchar_t *hint, *caption, *expected;
  } cases[] = {
      {L"", L"&Open...", L"Open"},
      {L"Open|Opens a file", L"&Save", L"Save|Opens a file"},
      {L"Something else", L"&Close", L"Something else"},
  };
  for (const auto& c : cases) {
    button->SetHint(c.hint);
    button->SetCaption(c.caption);
    EXPECT_EQ(button->Hint(), c.expected) << c.caption;
  }
}

TEST_F(dxBarManagerTest, GroupsRefuseRecursionAndReachTheirMembers) {
  TdxBarGroup* a = manager->CreateGroup();
  TdxBarGroup* b = manager->CreateGroup();
  TdxBarButton* button = manager->AddButton();
  b->Add(button);
  // Adding a member a second time is accepted but changes nothing.
  b->Add(button);
  EXPECT_EQ(b->Count(), 1);
  a->Add(b);
  // The first pair closes a loop through another group, because a already holds b. The second puts
  // a group into itself. Both must raise before the member is stored, which the unchanged count
  // afterwards confirms.
  for (auto [group, member] : {std::pair{b, a}, std::pair{a, a}})
    EXPECT_EQ(RaisedMessage([group, member] { group->Add(member); }), L"You cannot create recursive groups");
  EXPECT_EQ(b->Count(), 1);
  // The value set on a travels through b to the button, which is not a direct member of a.
  a->SetVisible(ivNever);
  EXPECT_EQ(button->Visible(), ivNever);
  a->SetEnabled(false);
  EXPECT_FALSE(button->Enabled());
}

namespace {

// A group that counts the values given to it.
struct TCountingGroup : TdxBarGroup {
  using TdxBarGroup::TdxBarGroup;
  // Both setters add to the same counter, so the expected totals below run on across changes of
  // Visible and Enabled.
  int Calls = 0;
  void SetVisible(TdxBarItemVisible AValue) override {
    ++Calls;
    TdxBarGroup::SetVisible(AValue);
  }
  void SetEnabled(bool AValue) override {
    ++Calls;
    TdxBarGroup::SetEnabled(AValue);
  }
};

}  // namespace

// Groups that share inner groups: each group holds the next two of a ladder,
// so the ways down from the top double every two steps. Adding, the test for
// a cycle and the top's Visible and Enabled reach each group once and end at
// once, not after as many steps as there are ways down.
TEST_F(dxBarManagerTest, GroupsSharingInnerGroupsAreWalkedOnceEach) {
  // With 90 groups there are more than 10^18 different ways from the top to the leaf. A walk that
  // followed each of them would never finish in practice, so a lost check for groups already
  // visited shows up as a test that hangs.
  constexpr int kLadder = 90;
  // The bottom group holds one counting group: what the bottom passes on reaches it once.
  TdxBarGroup* leaf = manager->CreateGroup();
  // CreateGroup would make an ordinary group, so the counting one is constructed directly and then
  // attached to the manager by hand, as its parent component.
  auto* counter = Make<TCountingGroup>(manager->Owner());
  counter->SetParentComponent(manager);
  leaf->Add(counter);
  TdxBarButton* button = manager->AddButton();
  counter->Add(button);
  std::vector<TdxBarGroup*> ladder(kLadder);
  // The ladder is built from the bottom up because a group's members must exist before they are
  // added. Group 0 gets 1 and 2, group 1 gets 2 and 3, and so on; group 89 gets the leaf twice,
  // and the second time has no effect.
  for (int i = kLadder - 1; i >= 0; --i) {
    ladder[i] = manager->CreateGroup();
    ladder[i]->Add(i + 1 < kLadder ? ladder[i + 1] : leaf);
    ladder[i]->Add(i + 2 < kLadder ? ladder[i + 2] : leaf);
  }
  // To refuse this, the check has to find the leaf below the top, through the whole ladder. The
  // next one needs only part of it: group 3 already reaches group 89.
  EXPECT_EQ(RaisedMessage([&] { leaf->Add(ladder[0]); }), L"You cannot create recursive groups");
  EXPECT_EQ(RaisedMessage([&] { ladder[kLadder - 1]->Add(ladder[3]); }), L"You cannot create recursive groups");
  ladder[3]->Add(ladder[kLadder - 1]);  // a shortcut down is no cycle
  // The three members are groups 4, 5 and 89.
  EXPECT_EQ(ladder[3]->Count(), 3);
  ladder[0]->SetVisible(ivNever);
  EXPECT_EQ(counter->Calls, 1);
  EXPECT_EQ(button->Visible(), ivNever);
  ladder[0]->SetEnabled(false);
  EXPECT_EQ(counter->Calls, 2);
  EXPECT_FALSE(button->Enabled());
  // Each group of the ladder passes the value on to its own members too.
  ladder[kLadder - 2]->SetVisible(ivAlways);
  EXPECT_EQ(counter->Calls, 3);
  EXPECT_EQ(button->Visible(), ivAlways);
}

// A change of the visual style (blue to olive) rebuilds the Office 2003
// colours the toolbars are painted in, as a system colour change does.
HRESULT WINAPI OliveThemeName(LPWSTR file, int fileChars, LPWSTR color, int colorChars, LPWSTR size,
                              int sizeChars) {
  lstrcpynW(file, L"C:\\Windows\\Resources\\Themes\\Luna\\Luna.msstyles", fileChars);
  lstrcpynW(color, L"HomeStead", colorChars);
  lstrcpynW(size, L"NormalSize", sizeChars);
  return S_OK;
}
BOOL WINAPI ThemeActive() { return TRUE; }

TEST_F(dxBarManagerTest, AThemeChangeRebuildsTheOffice2003Colours) {
  if (!dxUxLibraryLoaded()) GTEST_SKIP() << "uxtheme disabled";
  TdxThemeChangedEventReceiver* receiver = dxThemeChangedEventReceiver();
  ASSERT_NE(receiver, nullptr);
  // SendMessageW returns only after the receiver has handled the message, so the new colours can
  // be checked straight after the call.
  auto tellThemeChanged = [&] { SendMessageW(receiver->WindowHandle(), WM_THEMECHANGED, 0, 0); };
  const TdxUxThemeProcs saved = dxUxThemeProcs;
  // The function table and the colours are global, so they must be put back even when an assertion
  // leaves the test early; hence a destructor. The order matters: the real functions return first,
  // then the theme message and the reload compute the colours from them. The copy it refers to is
  // declared earlier and so outlives it.
  struct TRestore {
    const TdxUxThemeProcs& Procs;
    std::function<void()> Tell;
    ~TRestore() {
      dxUxThemeProcs = Procs;
      Tell();
      dxReloadOffice11Colors();
    }
  } restore{saved, tellThemeChanged};
  dxUxThemeProcs.GetCurrentThemeName = &OliveThemeName;
  dxUxThemeProcs.IsThemeActive = &ThemeActive;
  tellThemeChanged();
  EXPECT_EQ(dxCurrentOffice11Scheme(), dxOffice11SchemeOlive);
  EXPECT_EQ(dxOffice11Palette.ToolbarLight, 0xDEF7F4);
  LOGBRUSH brush{};
  // GetObjectW gives 0 for a handle that is no longer valid, so this also catches a palette that
  // kept a deleted brush.
  ASSERT_NE(GetObjectW(dxOffice11Palette.MenuBackBrush, sizeof(brush), &brush), 0);
  EXPECT_EQ(brush.lbColor, 0xEEF4F4u) << "the brushes follow the new colours";
}

TEST_F(dxBarManagerTest, PaintStyleOfTheLookAndFeelStyle) {
  manager->SetStyle(bmsUseLookAndFeel);
  // Native style is switched off so that the look-and-feel's kind decides the paint style in the
  // table.
  manager->LookAndFeel()->SetNativeStyle(false);
  const struct {
    TcxLookAndFeelKind kind;
    TdxBarManagerStyle style;
    bool recent;
  } cases[] = {{lfFlat, bmsEnhanced, true},
               {lfStandard, bmsStandard, false},
               {lfUltraFlat, bmsFlat, true},
               {lfOffice11, bmsOffice11, true}};
  for (const auto& c : cases) {
    manager->LookAndFeel()->SetKind(c.kind);
    EXPECT_EQ(manager->GetPaintStyle(), c.style) << c.kind;
    EXPECT_EQ(manager->CanShowRecentItems(), c.recent) << c.kind;
  }
  manager->SetStyle(bmsOffice11);
  EXPECT_EQ(manager->GetPaintStyle(), bmsOffice11);
}

TEST_F(dxBarManagerTest, ItemsByCategoryAndUniqueItemNames) {
  manager->Categories()->Add(L"Files");
  TdxBarButton* a = manager->AddButton();
  TdxBarButton* b = manager->AddButton();
  TdxBarButton* hidden = manager->AddButton();
  b->SetCategory(1);
  // The item stays in category 0 but is never visible, so the query for that category finds one
  // item although two belong to it.
  hidden->SetVisible(ivNever);
  TList list;
  EXPECT_EQ(manager->GetItemsByCategory(0, &list), 1);
  EXPECT_EQ(list.Get(0), a);
  EXPECT_EQ(manager->GetItemsByCategory(1, &list), 1);
  // Only categories 0 and 1 exist. An index past them gives an empty result and raises nothing.
  EXPECT_EQ(manager->GetItemsByCategory(5, &list), 0);
  a->SetName(L"dxBarButton1");
  EXPECT_EQ(manager->GetUniqueItemName(TdxBarButton::StaticClass()), L"dxBarButton2");
  // With three items, 3 is the first index past the end; ItemAt answers null there instead of
  // raising.
  EXPECT_EQ(manager->ItemAt(3), nullptr);
  EXPECT_EQ(manager->DockControlCount(), 4);
  EXPECT_EQ(manager->DockControlAt(1)->DockingStyle(), dsTop);
}

TEST_F(dxBarManagerTest, FontAndDockColorSettings) {
  EXPECT_TRUE(manager->UseSystemFont());
  NONCLIENTMETRICSW metrics{};
  // Windows uses this field to tell which layout of the structure the caller has, so it must be
  // filled in before the call.
  metrics.cbSize = sizeof(metrics);
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0));
  EXPECT_EQ(manager->Font()->Name(), metrics.lfMenuFont.lfFaceName);
  TObjectPtr<TFont> font(Make<TFont>());
  font->SetName(L"Tahoma");
  manager->SetFont(font.get());
  EXPECT_FALSE(manager->UseSystemFont()) << "a font of one's own ends the system font";
  TdxBar* bar = manager->AddToolBar();
  EXPECT_EQ(bar->Font()->Name(), L"Tahoma");
  manager->SetUseSystemFont(true);
  EXPECT_EQ(bar->Font()->Name(), metrics.lfMenuFont.lfFaceName);
  EXPECT_TRUE(manager->AutoDockColor());
  // While the dock colour is automatic it is read from the form, so the manager shows red without
  // being told. Setting a colour on the manager itself ends that.
  form->SetColor(clRed);
  EXPECT_EQ(manager->DockColor(), clRed);
  manager->SetDockColor(clBlue);
  EXPECT_FALSE(manager->AutoDockColor());
  EXPECT_EQ(manager->DockColor(), clBlue);
}

TEST_F(dxBarManagerTest, NestedUpdatesRepaintToolbarsOnce) {
  struct TCountingControl : TFakeBarControl {
    int* Repaints;
    explicit TCountingControl(int* ACount) : Repaints(ACount) {}
    void RepaintBar() override { ++*Repaints; }
  };
  // The factory lambda captures nothing, so the counter it hands to each control has to be static.
  // Being static, it also keeps its value between runs of the test, one more reason for the reset
  // further down.
  static int repaints = 0;
  TdxBarToolbarControlFactory saved = dxBarToolbarControlFactory();
  dxBarToolbarControlFactory() = [](TdxBarManager*, TdxBar*) -> IdxBarControl* {
    return Make<TCountingControl>(&repaints);
  };
  TdxBar* bar = manager->AddToolBar();
  bar->SetVisible(true);
  // The toolbar has its window by now. The factory is global, so it goes back at once and no later
  // toolbar gets a counting control.
  dxBarToolbarControlFactory() = saved;
  repaints = 0;
  manager->BeginUpdate();
  manager->BeginUpdate();
  // The inner end only lowers the nesting from two to one: nothing is repainted and the manager
  // stays locked. The outer end does the single repaint.
  manager->EndUpdate();
  EXPECT_EQ(repaints, 0);
  EXPECT_TRUE(manager->IsUpdateLocked());
  manager->EndUpdate();
  EXPECT_EQ(repaints, 1);
  EXPECT_FALSE(manager->IsUpdateLocked());
}

TEST_F(dxBarManagerTest, ShortCutsOfTheLinksRunTheirItems) {
  TdxBar* bar = manager->AddToolBar();
  TdxBarButton* check = manager->AddButton();
  check->SetButtonStyle(bsChecked);
  // The shortcut is a key code with a modifier bit; 0x4000 stands for Ctrl, as the suffix "
  // (Ctrl+S)" in a later test shows.
  check->SetShortCut(0x4000 | 'B');
  struct TCount : TObject {
    std::vector<bool> DownAtClick;
    // The state is read during the event, because the button must already be switched when its
    // handler runs. A handler that reads Down would otherwise act on the old state.
    void Click(TObject* Sender) { DownAtClick.push_back(static_cast<TdxBarButton*>(Sender)->Down()); }
  } count;
  check->OnClick = TNotifyEvent::Bind<&TCount::Click>(&count);
  bar->ItemLinks()->Add(check);
  EXPECT_TRUE(bar->ItemLinks()->ExecuteShortCut(0x4000 | 'B'));
  EXPECT_EQ(count.DownAtClick, (std::vector<bool>{true}));
  EXPECT_FALSE(bar->ItemLinks()->ExecuteShortCut(0x4000 | 'C'));
  check->SetEnabled(false);
  // For a disabled item the shortcut counts as not handled, and the size check below confirms that
  // no click took place.
  EXPECT_FALSE(bar->ItemLinks()->ExecuteShortCut(0x4000 | 'B'));
  EXPECT_EQ(count.DownAtClick.size(), 1u);
}

TEST(dxObjectList, XorListKeepsWhatIsInOneListOnly) {
  TObject a, b, c;
  TdxObjectList first, second, result;
  first.Add(&a);
  first.Add(&b);
  // The list takes neither null nor an object it already holds, so four calls leave two entries.
  // The result then has what is only in the first list, followed by what is only in the second.
  first.Add(nullptr);
  first.Add(&a);
  second.Add(&b);
  second.Add(&c);
  EXPECT_EQ(first.Count(), 2);
  result.XorList(&first, &second);
  ASSERT_EQ(result.Count(), 2);
  EXPECT_EQ(result.Get(0), &a);
  EXPECT_EQ(result.Get(1), &c);
}

TEST(dxBarRoutines, AccelCharIndex) {
  const struct {
    const wchar_t* caption;
    int keep;
    int removed;
    const wchar_t* stripped;
  } cases[] = {
      {L"&Open", 2, 1, L"Open"}, {L"A&&B", 0, 0, L"A&B"}, {L"Open&", 0, 0, L"Open&"}, {L"&a&b", 4, 2, L"ab"},
  };
  for (const auto& c : cases) {
    String keep = c.caption, removed = c.caption;
    EXPECT_EQ(dxBarAccelCharIndex(keep, false), c.keep) << c.caption;
    EXPECT_EQ(dxBarAccelCharIndex(removed, true), c.removed) << c.caption;
    EXPECT_EQ(removed, c.stripped);
  }
  EXPECT_EQ(dxBarShortCutFromKey(0, 0x20000000), 0);
  // An empty set of levels gives 255 as the answer for none; otherwise the smallest form of
  // display in the set wins.
  EXPECT_EQ(dxBarMostCompactViewLevel({}), 255);
  EXPECT_EQ(dxBarMostCompactViewLevel({ivlLargeIconWithText, ivlSmallIcon}), ivlSmallIcon);
}

// InitProc is a plain function pointer without any context, so the procedure it calls can report
// only through a global.
int gInitProcCalls = 0;
void CountInitProc() { ++gInitProcCalls; }

TEST(dxBarRoutines, ModuleChainsTheApplicationsStartProcedure) {
  gInitProcCalls = 0;
  void (*const moduleProc)() = InitProc;
  // Finalizing unhooks the module and uncovers the procedure that was there before it. Installing
  // a known procedure at that point lets the test see both halves of the chain: after
  // initialization the module's procedure is in front and still calls the known one, and
  // finalizing puts the known one back.
  dxBarFinalize();
  void (*const previous)() = InitProc;
  EXPECT_NE(previous, moduleProc);
  InitProc = &CountInitProc;
  dxBarInitialize();
  ASSERT_NE(InitProc, &CountInitProc);
  InitProc();
  EXPECT_EQ(gInitProcCalls, 1);
  dxBarFinalize();
  EXPECT_EQ(InitProc, &CountInitProc);
  // The steps run in the reverse order of the start: first the procedure that was there before,
  // then the module on top of it. Initializing first would chain the test's counter into the rest
  // of the run.
  InitProc = previous;
  dxBarInitialize();
  EXPECT_EQ(InitProc, moduleProc);
  EXPECT_NE(dxBarManagerList(), nullptr);
}

TEST(dxBarRoutines, NearestInADirection) {
  // A row of three and one below the middle one.
  const TRect source{100, 0, 150, 20};
  // Directions are 0 left, 1 up, 2 right and 3 down. To the right, index 1 starts 50 beyond the
  // source's edge at 150 and index 2 starts 150 beyond it, so 1 wins. An index of -1 means no
  // candidate; wrapping applies to left and right but not to up, and an unknown direction gives -1
  // even with wrapping on.
  const std::vector<TRect> row{{0, 0, 50, 20}, {200, 0, 250, 20}, {300, 0, 350, 20}, {100, 40, 150, 60}};
  const struct {
    const char* what;
    std::vector<TRect> candidates;
    int direction;
    bool wrap;
    int expected;
  } cases[] = {
      {"left", row, 0, false, 0},
      {"right: the nearer one", row, 2, false, 1},
      {"down", row, 3, false, 3},
      {"up: nothing, never wraps", row, 1, true, -1},
      {"left without candidates there, no wrap", {{200, 0, 250, 20}, {300, 0, 350, 20}}, 0, false, -1},
      {"left wraps to the rightmost right edge", {{200, 0, 250, 20}, {300, 0, 350, 20}}, 0, true, 1},
      {"right wraps to the leftmost", {{0, 0, 50, 20}, {40, 30, 60, 50}}, 2, true, 0},
      {"equal distance: nearer the axis", {{200, 60, 250, 80}, {200, 0, 250, 20}}, 2, false, 1},
      {"unknown direction", row, 4, true, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(dxBarPickNearestInDirection(source, c.candidates, c.direction, c.wrap), c.expected) << c.what;
  // A source wider than half the coordinate range has its centre at 0: of two below it at the
  // same distance, the one nearer straight down wins, not the one nearer its left end.
  EXPECT_EQ(dxBarPickNearestInDirection({-0x7FFFFFF0, 0, 0x7FFFFFF0, 10},
                                        {{-1000000, 20, -999990, 30}, {10, 20, 20, 30}}, 3, false),
            1);
}

TEST(dxBarRoutines, MessagesAndTimers) {
  // Double clicks and presses outside the client area count as mouse down as well. The extra X
  // buttons do not.
  for (UINT message : {WM_LBUTTONDOWN, WM_RBUTTONDBLCLK, WM_NCMBUTTONDOWN, WM_NCLBUTTONDBLCLK})
    EXPECT_TRUE(dxBarIsMouseDownMessage(message)) << message;
  for (UINT message : {WM_LBUTTONUP, WM_MOUSEMOVE, WM_XBUTTONDOWN, WM_KEYDOWN})
    EXPECT_FALSE(dxBarIsMouseDownMessage(message)) << message;
  // A quit request met while flushing is not lost.
  PostQuitMessage(7);
  dxBarFlushMouseMessages();
  dxBarFlushPaintMessages();
  MSG msg{};
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(msg.wParam, 7u);
  // One minute is far longer than the test runs, so the timer does not fire before it is stopped.
  UINT_PTR timer = SetTimer(nullptr, 0, 60000, nullptr);
  ASSERT_NE(timer, 0u);
  // The identifier is passed by reference and set to 0 once the timer is stopped. A second call
  // therefore finds nothing to stop and answers false instead of ending some other timer.
  EXPECT_TRUE(dxBarStopTimer(nullptr, timer));
  EXPECT_EQ(timer, 0u);
  EXPECT_FALSE(dxBarStopTimer(nullptr, timer));
  EXPECT_EQ(dxBarShortCutSuffix(0), L"");
  EXPECT_EQ(dxBarShortCutSuffix(0x4000 | 'S'), L" (Ctrl+S)");
}


// Every published property of the manager survives the component stream.
TEST(dxBarManagerStream, PublishedPropertiesRoundTrip) {
  TObjectPtr<TBarTestForm> form(Make<TBarTestForm>(nullptr));
  form->SetName(L"Form1");
  auto* manager = Make<TdxBarManager>(form.get());
  manager->SetName(L"BarManager");
  manager->SetAllowCallFromAnotherForm(true);
  manager->SetAllowReset(false);
  manager->SetAlwaysMerge(true);
  manager->SetAlwaysSaveText(true);
  manager->SetAutoAlignBars(true);
  manager->SetAutoHideEmptyBars(true);
  manager->SetButtonArrowWidth(9);
  manager->SetCanCustomize(false);
  // Setting the colour also ends the automatic dock colour, so after reading both the colour and
  // the switch have to match.
  manager->SetDockColor(clTeal);
  manager->SetFlatCloseButton(true);
  manager->HelpButtonGlyph()->SetSize(4, 4);
  manager->SetHelpContext(77);
  manager->SetHideFloatingBarsWhenInactive(false);
  manager->SetIniFileName(L"layout.ini");
  manager->SetLargeButtonArrowWidth(15);
  manager->SetMenuAnimations(maFade);
  manager->SetMenusShowRecentItemsFirst(false);
  manager->SetMostRecentItemsPercents(50);
  manager->SetNotDocking({dsLeft, dsBottom});
  manager->SetRegistryPath(L"Software\\Lanze");
  // This has to come before the font's height is set further down: a scaled manager takes the
  // system menu font's height instead of the one given.
  manager->SetScaled(false);
  manager->SetShowCloseButton(true);
  manager->SetShowFullMenusAfterDelay(false);
  manager->SetShowHelpButton(true);
  manager->SetShowHint(false);
  manager->SetShowHintForDisabledItems(false);
  manager->SetShowShortCutInHint(true);
  manager->SetStoreInIniFile(true);
  manager->SetStoreInRegistry(true);
  manager->SetStyle(bmsFlat);
  manager->SetSunkenBorder(true);
  manager->SetUseF10ForMenu(false);
  manager->SetUseFullReset(true);
  manager->SetWaitForDockingTime(40);
  // Not scaled, a font of its own keeps the height it was given.
  manager->Font()->SetHeight(-27);
  // The events are bound to methods of the form that is written. After reading they must lead to
  // the copy, which the counters of the copy check at the end.
  manager->OnCloseButtonClick = TNotifyEvent::Bind<&TBarTestForm::btnExitClick>(form.get());
  manager->OnBarClose = TdxBarEvent::Bind<&TBarTestForm::BarEvent>(form.get());
  // Reading the layout files named above finds none: the form still loads.
  const String text = stdtest::WriteDefinition(form.get());
  // Each wide character is narrowed to one byte, so the definition must contain nothing beyond
  // ASCII.
  TObjectPtr<TBarTestForm> copy(ReadBarForm(std::string(text.begin(), text.end())));
  TdxBarManager* read = ManagerOf(copy.get());
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(read->AllowCallFromAnotherForm());
  EXPECT_FALSE(read->AllowReset());
  EXPECT_TRUE(read->AlwaysMerge());
  EXPECT_TRUE(read->AlwaysSaveText());
  EXPECT_TRUE(read->AutoAlignBars());
  EXPECT_TRUE(read->AutoHideEmptyBars());
  EXPECT_EQ(read->ButtonArrowWidth(), 9);
  EXPECT_FALSE(read->CanCustomize());
  EXPECT_FALSE(read->AutoDockColor());
  EXPECT_EQ(read->DockColor(), clTeal);
  EXPECT_TRUE(read->FlatCloseButton());
  EXPECT_EQ(read->HelpButtonGlyph()->Width(), 4);
  EXPECT_EQ(read->HelpContext(), 77);
  EXPECT_FALSE(read->HideFloatingBarsWhenInactive());
  EXPECT_EQ(read->IniFileName(), L"layout.ini");
  EXPECT_EQ(read->LargeButtonArrowWidth(), 15);
  EXPECT_EQ(read->MenuAnimations(), maFade);
  EXPECT_FALSE(read->MenusShowRecentItemsFirst());
  EXPECT_EQ(read->MostRecentItemsPercents(), 50);
  EXPECT_EQ(read->NotDocking(), (TdxBarDockingStyles{dsLeft, dsBottom}));
  // The path was given without outer backslashes; the property adds one at each end.
  EXPECT_EQ(read->RegistryPath(), L"\\Software\\Lanze\\");
  EXPECT_FALSE(read->Scaled());
  EXPECT_TRUE(read->ShowCloseButton());
  EXPECT_FALSE(read->ShowFullMenusAfterDelay());
  EXPECT_TRUE(read->ShowHelpButton());
  EXPECT_FALSE(read->ShowHint());
  EXPECT_FALSE(read->ShowHintForDisabledItems());
  EXPECT_TRUE(read->ShowShortCutInHint());
  EXPECT_TRUE(read->StoreInIniFile());
  EXPECT_TRUE(read->StoreInRegistry());
  EXPECT_EQ(read->Style(), bmsFlat);
  EXPECT_TRUE(read->SunkenBorder());
  EXPECT_FALSE(read->UseF10ForMenu());
  EXPECT_TRUE(read->UseFullReset());
  EXPECT_EQ(read->WaitForDockingTime(), 40);
  EXPECT_FALSE(read->UseSystemFont());
  EXPECT_EQ(read->Font()->Height(), -27);
  read->DoCloseButtonClick();
  read->DoBarClose(nullptr);
  EXPECT_EQ(copy->ExitClicks, 1);
  EXPECT_EQ(copy->BarEvents, 1);
  // Defaults are not written.
  TObjectPtr<TBarTestForm> plain(Make<TBarTestForm>(nullptr));
  Make<TdxBarManager>(plain.get())->SetName(L"Plain");
  const String defaults = stdtest::WriteDefinition(plain.get());
  // The names are looked up as plain text in the whole definition, so no other name or value in it
  // may contain one of them.
  for (const wchar_t* name : {L"AutoAlignBars", L"HelpContext", L"IniFileName", L"RegistryPath", L"SunkenBorder",
                              L"HelpButtonGlyph", L"ShowShortCutInHint", L"DockColor"})
    EXPECT_EQ(defaults.find(name), String::npos) << name;
  // Except UseSystemFont, which has no default: a definition read back
  // replaces its stored font by the system's.
  EXPECT_NE(defaults.find(L"UseSystemFont = True"), String::npos);
}

// A definition whose font has a height of its own and that leaves Scaled at
// its default: read back, the font takes the system menu font's height.
TEST(dxBarManagerStream, AStoredFontOfAScaledManagerTakesTheSystemHeight) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0));
  // If the system's height happened to be -27, the last check could not tell a replaced height
  // from a kept one.
  ASSERT_NE(metrics.lfMenuFont.lfHeight, -27);
  TObjectPtr<TBarTestForm> form(Make<TBarTestForm>(nullptr));
  form->SetName(L"Form1");
  auto* manager = Make<TdxBarManager>(form.get());
  manager->SetName(L"BarManager");
  // The manager is written unscaled so that -27 really gets into the text. Erasing the Scaled line
  // afterwards lets the reader meet that height with Scaled at its default of true.
  manager->SetScaled(false);
  manager->Font()->SetHeight(-27);
  const String written = stdtest::WriteDefinition(form.get());
  std::string text(written.begin(), written.end());
  const size_t scaled = text.find("Scaled = False");
  ASSERT_NE(scaled, std::string::npos);
  text.erase(scaled, std::string("Scaled = False").size());
  TObjectPtr<TBarTestForm> copy(ReadBarForm(text));
  TdxBarManager* read = ManagerOf(copy.get());
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(read->Scaled());
  // Only the height is replaced. The font still counts as the manager's own.
  EXPECT_FALSE(read->UseSystemFont());
  EXPECT_EQ(read->Font()->Height(), metrics.lfMenuFont.lfHeight);
}

// A dock with a window of its own that records what the manager asks of it.
class TWindowedDock : public TCustomControl, public IdxBarDockControl {
  DECLARE_CLASS(TWindowedDock, TCustomControl)
  explicit TWindowedDock(TComponent* AOwner) : TCustomControl(AOwner) {}
  TObject* DockControlObject() override { return this; }
  TdxBarDockingStyle DockingStyle() override { return dsNone; }
  int DockSize() override { return 0; }
  void SetDockSize(int) override {}
  bool CanDockBar(TdxBar*) override { return true; }
  void UpdateDock() override { Log.push_back(L"update"); }
  void UpdateChangedRows() override { Log.push_back(L"changed rows"); }
  bool CanReceiveFocus() override { return true; }
  bool DockingZoneContains(const TPoint&) override { return false; }
  // Asking for the window does not create it: before the handle exists the answer is null.
  HWND DockWindow() override { return HandleAllocated() ? Handle() : nullptr; }
  void RefreshBackground() override { Log.push_back(L"background"); }
  void UpdateColor() override { Log.push_back(L"color"); }
  void RefreshFrames() override { Log.push_back(L"frames"); }
  void FreeEmptyRows() override { Log.push_back(L"rows"); }
  void WndProc(TMessage& Message) override {
    // The messages are recorded first and then passed on, so freezing and painting still take
    // effect on the window. For WM_SETREDRAW a WParam other than 0 means that drawing is switched
    // on.
    if (Message.Msg == WM_SETREDRAW) Log.push_back(Message.WParam ? L"redraw on" : L"redraw off");
    if (Message.Msg == WM_NCPAINT) Log.push_back(L"ncpaint");
    TCustomControl::WndProc(Message);
  }
  std::vector<String> Log;
};
// The dock is made directly by the tests and needs no constructor here. The watched button below
// has one because AddItem creates it from its class alone.
IMPLEMENT_CLASS(TWindowedDock, TCustomControl, nullptr)
IMPLEMENT_CLASS(TWatchedLargeButton, TdxBarLargeButton, (ConstructWith<TWatchedLargeButton, TComponent>))

// A toolbar window that records the manager's calls.
struct TRecordingBarControl : TFakeBarControl {
  // The log must be set before the manager makes its first call, since the overrides use it
  // without a test for null.
  std::vector<String>* Log = nullptr;
  void RebuildItemControls() override { Log->push_back(L"rebuild"); }
  void RecalcBarLayout() override { Log->push_back(L"recalc"); }
  void ApplyBarFrameChange() override { Log->push_back(L"frame"); }
  void RepaintUnchangedBar() override { Log->push_back(L"unchanged"); }
  void ManagerStyleChanged() override { Log->push_back(L"style"); }
  void RefreshBarBackground() override { Log->push_back(L"bar background"); }
  void RepaintBar() override { Log->push_back(L"repaint"); }
  void DeselectItemControl() override { Log->push_back(L"deselect"); }
};

class dxBarManagerWindowsTest : public dxBarManagerTest {
 protected:
  void SetUp() override {
    dxBarManagerTest::SetUp();
    // The fixture adds a shown dock window and two toolbars to the plain manager, the one that
    // tests mark as changed being the first. Showing the windows without activating them leaves
    // the focus where it was, yet makes them visible.
    form->SetBounds(0, 0, 300, 200);
    dock = Make<TWindowedDock>(form.get());
    dock->SetParent(form.get());
    dock->SetBounds(0, 0, 300, 30);
    ShowWindow(form->Handle(), SW_SHOWNA);
    dock->HandleNeeded();
    ShowWindow(dock->Handle(), SW_SHOWNA);
    manager->RegisterDockControl(dock);
    // The factory lambda cannot capture the fixture, so it reaches the log through a static
    // pointer. That pointer is set again for each test because each fixture has a log of its own.
    // The hook ends with SetUp, after both toolbars have their windows.
    static std::vector<String>* barLog = nullptr;
    barLog = &log;
    TScopedHook<TdxBarToolbarControlFactory> windows(dxBarToolbarControlFactory(), [](TdxBarManager*, TdxBar*) -> IdxBarControl* {
      auto* control = Make<TRecordingBarControl>();
      control->Log = barLog;
      return control;
    });
    changed = manager->AddToolBar();
    changed->SetVisible(true);
    quiet = manager->AddToolBar();
    quiet->SetVisible(true);
    // Making and showing the toolbars has marked them and filled the logs. Both are cleared so
    // that a test sees only what its own calls cause.
    for (TdxBar* bar : {changed, quiet}) bar->ClearChanged();
    log.clear();
    dock->Log.clear();
  }
  // The form owns the dock and frees it after this. Unregistering first keeps the manager from
  // holding a dock that no longer exists.
  void TearDown() override { manager->UnregisterDockControl(dock); }
  TWindowedDock* dock = nullptr;
  TdxBar* changed = nullptr;
  TdxBar* quiet = nullptr;
  std::vector<String> log;
};

TEST_F(dxBarManagerWindowsTest, NestedUpdatesFreezeTheDocksOnceAndRelayoutOnce) {
  TObjectPtr<TRecordingBarControl> subMenu(Make<TRecordingBarControl>());
  std::vector<String> subMenuLog;
  subMenu->Log = &subMenuLog;
  manager->BeginUpdate();
  manager->BeginUpdate();
  changed->MarkChanged();
  manager->SetChangedSubMenuControl(subMenu.get());
  // The inner end does nothing at all. The dock was frozen once, by the outer begin, and the
  // toolbar's mark and the sub-menu wait for the outer end.
  manager->EndUpdate();
  EXPECT_EQ(dock->Log, (std::vector<String>{L"redraw off"}));
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(subMenuLog.empty());
  manager->EndUpdate();
  EXPECT_EQ(dock->Log, (std::vector<String>{L"redraw off", L"redraw on", L"rows", L"update", L"ncpaint"}));
  // The changed toolbar is rebuilt and laid out, the other one only takes
  // its frame; the changed sub-menu repaints once and is forgotten.
  EXPECT_EQ(log, (std::vector<String>{L"rebuild", L"recalc", L"frame"}));
  EXPECT_EQ(subMenuLog, (std::vector<String>{L"repaint"}));
  EXPECT_EQ(manager->ChangedSubMenuControl(), nullptr);
  EXPECT_FALSE(changed->ChangedFlag());
  // Switching redrawing off and on leaves the dock shown.
  EXPECT_TRUE(IsWindowVisible(dock->Handle()));
  // Without the changed-flag test every toolbar only takes its frame.
  log.clear();
  changed->MarkChanged();
  // Unlike the brackets above, this lock is not counted: after two calls with true, a single false
  // opens it and updates the toolbars. The changed mark is cleared here too, although no toolbar
  // was rebuilt.
  manager->SetLockUpdate(true);
  manager->SetLockUpdate(true);
  manager->SetLockUpdate(false);
  EXPECT_EQ(log, (std::vector<String>{L"frame", L"frame"}));
  EXPECT_FALSE(changed->ChangedFlag());
}

// A bracket of links alone (a list item's new lines) rebuilds the toolbar it
// marked and arranges only the rows marked; the other toolbars only repaint.
// Any other bracket or step inside it may change every toolbar: its end is
// the full one.
TEST_F(dxBarManagerWindowsTest, ALinksOnlyUpdateLeavesTheOtherToolbarsAlone) {
  const struct {
    const char* what;
    // The step runs between BeginLinksUpdate and the EndUpdate that closes it. The setter row
    // flips its value instead of setting a fixed one, so it is a real change each time.
    std::function<void(TdxBarManager*)> inside;
    bool outerBracket;
    std::vector<String> dockLog, barLog;
  } cases[] = {
      {"links alone", [](TdxBarManager*) {}, false, {L"rows", L"changed rows", L"ncpaint"},
       {L"rebuild", L"recalc", L"unchanged"}},
      {"a bracket inside", [](TdxBarManager* m) { dxBarInManagerUpdate(m, [] {}); }, false,
       {L"rows", L"update", L"ncpaint"}, {L"rebuild", L"recalc", L"frame"}},
      {"a setter's step inside", [](TdxBarManager* m) { m->SetAutoAlignBars(!m->AutoAlignBars()); }, false,
       {L"rows", L"update", L"ncpaint"}, {L"rebuild", L"recalc", L"frame"}},
      {"inside another bracket", [](TdxBarManager*) {}, true, {L"rows", L"update", L"ncpaint"},
       {L"rebuild", L"recalc", L"frame"}},
  };
  for (const auto& c : cases) {
    if (c.outerBracket) manager->BeginUpdate();
    manager->BeginLinksUpdate();
    c.inside(manager);
    // The mark is set after the inner step, because the end of an inner step may itself use up and
    // clear it.
    changed->MarkChanged();
    // What a setter's own step did is not what is looked at.
    dock->Log.clear();
    log.clear();
    manager->EndUpdate();
    if (c.outerBracket) manager->EndUpdate();
    std::vector<String> dockLog;
    // The log was cleared when the dock was already frozen, so it holds just the rest of the
    // redraw messages. They are dropped and the other calls compared in their order.
    for (const String& entry : dock->Log)
      if (entry != L"redraw off" && entry != L"redraw on") dockLog.push_back(entry);
    EXPECT_EQ(dockLog, c.dockLog) << c.what;
    EXPECT_EQ(log, c.barLog) << c.what;
    EXPECT_FALSE(changed->ChangedFlag()) << c.what;
  }
}

TEST_F(dxBarManagerWindowsTest, SettersReachTheDocksAndToolbars) {
  // The rows run in order on one manager and build on each other: automatic dock colour is a
  // change only because the row before ended it, and repeating it must cause no call. Bar entries
  // come in pairs because there are two toolbars; for a style change both take the style before
  // either refreshes its background. A width of 1 is refused for the normal arrow, while the large
  // one accepts 2.
  const struct {
    const char* what;
    std::function<void(TdxBarManager*)> change;
    std::vector<String> dockLog, barLog;
  } cases[] = {
      {"dock colour", [](TdxBarManager* m) { m->SetDockColor(clRed); }, {L"color"}, {}},
      {"automatic dock colour", [](TdxBarManager* m) { m->SetAutoDockColor(true); }, {L"color"}, {}},
      {"the same again", [](TdxBarManager* m) { m->SetAutoDockColor(true); }, {}, {}},
      {"sunken border", [](TdxBarManager* m) { m->SetSunkenBorder(true); }, {L"frames"}, {}},
      {"arrow width", [](TdxBarManager* m) { m->SetButtonArrowWidth(14); }, {}, {L"repaint", L"repaint"}},
      {"arrow width too small", [](TdxBarManager* m) { m->SetButtonArrowWidth(1); }, {}, {}},
      {"large arrow width", [](TdxBarManager* m) { m->SetLargeButtonArrowWidth(2); }, {}, {L"repaint", L"repaint"}},
      {"style", [](TdxBarManager* m) { m->SetStyle(bmsFlat); }, {L"background"},
       {L"style", L"style", L"bar background", L"bar background"}},
      {"not docking", [](TdxBarManager* m) { m->SetNotDocking({dsLeft}); }, {L"background"},
       {L"style", L"style", L"bar background", L"bar background"}},
      {"look-and-feel", [](TdxBarManager* m) { m->LookAndFeel()->SetKind(lfStandard); }, {L"background"},
       {L"style", L"style", L"bar background", L"bar background"}},
      {"automatic alignment", [](TdxBarManager* m) { m->SetAutoAlignBars(true); }, {L"rows", L"update", L"ncpaint"},
       {L"frame", L"frame"}},
  };
  for (const auto& c : cases) {
    dock->Log.clear();
    log.clear();
    c.change(manager);
    EXPECT_EQ(dock->Log, c.dockLog) << c.what;
    EXPECT_EQ(log, c.barLog) << c.what;
  }
}

// The close button's look belongs to the main menu: only a shown main menu
// lets its selection go and repaints.
TEST_F(dxBarManagerWindowsTest, CloseButtonSettingsRepaintTheShownMainMenu) {
  // No toolbar is the main menu yet, so the setting changes without any repaint.
  manager->SetFlatCloseButton(true);
  EXPECT_TRUE(log.empty());
  quiet->SetIsMainMenu(true);
  log.clear();
  manager->SetFlatCloseButton(false);
  manager->SetShowCloseButton(true);
  // The repeated value is no change, so three calls give two rounds of deselect and repaint.
  manager->SetShowCloseButton(true);
  EXPECT_EQ(log, (std::vector<String>{L"deselect", L"repaint", L"deselect", L"repaint"}));
  quiet->SetVisible(false);
  log.clear();
  manager->SetShowCloseButton(false);
  EXPECT_TRUE(log.empty());
}

TEST_F(dxBarManagerTest, OptionChangesReachTheCustomizationForm) {
  TFakeDesignController controller;
  // Declared after the controller, the hook is undone first, so the global slot never points at a
  // controller that is gone.
  TScopedHook<IdxBarDesignController*> seam(dxBarDesignControllerSlot(), &controller);
  manager->SetModified(false);
  manager->SetMenuAnimations(maSlide);
  manager->SetShowHint(false);
  manager->SetShowHint(false);
  // Three calls give two changes, because the second SetShowHint repeats the value.
  EXPECT_EQ(controller.OptionsChanges, 2);
  EXPECT_TRUE(manager->Modified());
  manager->SetShowHelpButton(true);
  // A change inside the glyph is reported as well as a change of the property that shows the
  // button.
  manager->HelpButtonGlyph()->SetSize(8, 8);
  EXPECT_GE(controller.HelpButtonChanges, 2);
  controller.Form = controller.Window();
  manager->SetStyle(bmsStandard);
  EXPECT_EQ(controller.StyleChanges, 1);
}

TEST_F(dxBarManagerTest, FontsFollowTheSystemAsScaled) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0));
  LOGFONTW iconTitle{};
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof(iconTitle), &iconTitle, 0));
  struct TCounter : TObject {
    int Calls = 0;
    void Changed(TObject*, const void*) { ++Calls; }
  } counter;
  manager->SystemFontChangedHandlers()->Add(TcxEventHandler::Bind<&TCounter::Changed>(&counter));
  TdxBar* bar = manager->AddToolBar();
  auto* menu = Make<TdxBarPopupMenu>(form.get());
  auto* ownFontMenu = Make<TdxBarPopupMenu>(form.get());
  // Changing the menu's own font object is enough to turn on its own font; no separate switch is
  // set.
  ownFontMenu->Font()->SetName(L"Courier New");
  ownFontMenu->Font()->SetHeight(-25);
  ASSERT_TRUE(ownFontMenu->UseOwnFont());
  TObjectPtr<TFont> font(Make<TFont>());
  font->SetName(L"Tahoma");
  font->SetHeight(-30);
  manager->SetFont(font.get());
  // Toolbars and popup menus without a font of their own follow the manager's.
  for (TFont* follower : {bar->Font(), menu->Font()}) {
    EXPECT_EQ(follower->Name(), L"Tahoma");
    EXPECT_EQ(follower->Height(), metrics.lfMenuFont.lfHeight);
  }
  EXPECT_FALSE(bar->UseOwnFont());
  EXPECT_FALSE(menu->UseOwnFont());
  EXPECT_EQ(menu->EditFont()->Name(), L"Tahoma");
  EXPECT_EQ(ownFontMenu->Font()->Name(), L"Courier New");
  // Scaled: the height stays the system menu font's.
  EXPECT_EQ(manager->Font()->Name(), L"Tahoma");
  EXPECT_EQ(manager->Font()->Height(), metrics.lfMenuFont.lfHeight);
  EXPECT_EQ(manager->EditFont()->Name(), L"Tahoma");
  // Font heights are negative here, so the smaller number is the larger font: the edit font
  // follows the icon title font but is at least 11 high. A height of -12 stays, and -9 becomes
  // -11.
  EXPECT_EQ(manager->EditFont()->Height(), std::min<int>(iconTitle.lfHeight, -11));
  EXPECT_EQ(manager->BarCaptionFont()->Name(), L"Tahoma");
  EXPECT_LE(manager->BarCaptionFont()->Height(), -11);
  // One SetFont changes several fonts but tells the listeners once.
  EXPECT_EQ(counter.Calls, 1);
  manager->SetScaled(false);
  // The manager replaced the height of -30 while it was scaled, so switching scaling off does not
  // bring it back by itself; the font has to be given again.
  manager->SetFont(font.get());
  EXPECT_EQ(manager->Font()->Height(), -30);
  EXPECT_EQ(manager->EditFont()->Height(), -30);
  EXPECT_NE(manager->EditFont()->Handle(), manager->Font()->Handle()) << "the edit font has a handle of its own";
  // A menu with a font of its own keeps it, and its edit font is made again
  // as the manager's scaling now says.
  EXPECT_EQ(ownFontMenu->Font()->Name(), L"Courier New");
  EXPECT_EQ(ownFontMenu->EditFont()->Name(), L"Courier New");
  EXPECT_EQ(ownFontMenu->EditFont()->Height(), -25);
  EXPECT_TRUE(ownFontMenu->UseOwnFont());
  // Back to the system font: the caption font is the system's small-caption font.
  manager->SetUseSystemFont(true);
  EXPECT_EQ(manager->Font()->Name(), metrics.lfMenuFont.lfFaceName);
  EXPECT_EQ(manager->BarCaptionFont()->Name(), metrics.lfSmCaptionFont.lfFaceName);
  EXPECT_EQ(manager->BarCaptionFont()->Height(), metrics.lfSmCaptionFont.lfHeight);
  EXPECT_TRUE(manager->UseSystemFont());
}

TEST_F(dxBarManagerTest, BrushesOfFlatAndThemedToolbars) {
  auto colorOf = [](HBRUSH ABrush) {
    LOGBRUSH brush{};
    // The size check makes sure that the handle is a live brush before its colour is compared.
    EXPECT_EQ(GetObjectW(ABrush, sizeof(brush), &brush), static_cast<int>(sizeof(brush)));
    return brush.lbColor;
  };
  const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), face = GetSysColor(COLOR_BTNFACE);
  // The screen shows true colours here: the nearest colour is the colour itself.
  EXPECT_EQ(colorOf(manager->FlatToolbarsBorderBrush()),
            RGB(MulDiv(GetRValue(shadow), 8, 10), MulDiv(GetGValue(shadow), 8, 10), MulDiv(GetBValue(shadow), 8, 10)));
  // Each channel moves 16 percent of its way to white: 240 gets MulDiv(15, 16, 100) = 2 and
  // becomes 242. The border goes the other way and keeps eight tenths of the shadow colour, so 160
  // becomes 128.
  auto lighter = [](int c) { return c + MulDiv(255 - c, 16, 100); };
  EXPECT_EQ(colorOf(manager->FlatToolbarsBrush()), RGB(lighter(GetRValue(face)), lighter(GetGValue(face)),
                                                       lighter(GetBValue(face))));
  EXPECT_EQ(colorOf(manager->FlatToolbarsDownedBrush()), static_cast<COLORREF>(dxBlendLightColor(11, 9, 73)));
  EXPECT_EQ(colorOf(manager->FlatToolbarsDownedSelBrush()), static_cast<COLORREF>(dxBlendLightColor(14, 44, 40)));
  EXPECT_EQ(colorOf(manager->FlatToolbarsSelBrush()), static_cast<COLORREF>(dxBlendLightColor(-2, 30, 72)));
  EXPECT_EQ(manager->ThemeToolbarsBrush() != nullptr, manager->ThemeAvailable());
  // A system colour change makes them again; the old ones are gone (the leak check counts).
  SendMessageW(form->Handle(), WM_SYSCOLORCHANGE, 0, 0);
  EXPECT_NE(manager->FlatToolbarsBrush(), nullptr);
}


// A form as the designer holds it.
class TDesignedForm : public TBarTestForm {
  DECLARE_CLASS(TDesignedForm, TBarTestForm)
  explicit TDesignedForm(TComponent* AOwner) : TBarTestForm(AOwner) {}
  using TComponent::SetDesigning;
};
IMPLEMENT_CLASS(TDesignedForm, TBarTestForm, nullptr)

TEST(dxBarManagerDesign, ItemsNamedAfterTheManagerFollowItsNewName) {
  TObjectPtr<TDesignedForm> form(Make<TDesignedForm>(nullptr));
  auto* manager = Make<TdxBarManager>(form.get());
  manager->SetName(L"BarManager1");
  // The manager's name is matched as a prefix without regard to case, so barmanager1Save becomes
  // Bars2Save. BarManager1Open would become Bars2Open, a name the last button already has, and
  // Other has no such prefix.
  const wchar_t* names[] = {L"BarManager1Open", L"barmanager1Save", L"BarManager1", L"Other", L"Bars2Open"};
  std::vector<TdxBarButton*> buttons;
  for (const wchar_t* name : names) {
    buttons.push_back(manager->AddButton());
    // The manager already bears this name on the same form, so the third button keeps the one it
    // has.
    if (String(name) != L"BarManager1") buttons.back()->SetName(name);
  }
  form->SetDesigning(true);
  manager->SetName(L"Bars2");
  // A clash keeps the old name.
  EXPECT_EQ(buttons[0]->Name(), L"BarManager1Open");
  EXPECT_EQ(buttons[1]->Name(), L"Bars2Save");
  EXPECT_EQ(buttons[3]->Name(), L"Other");
  // Outside design mode a new manager name leaves the items' names alone.
  form->SetDesigning(false);
  manager->SetName(L"Bars3");
  EXPECT_EQ(buttons[1]->Name(), L"Bars2Save");
}

// Changes made under a lock reach the designer once, when the last lock
// opens, and only when asked to; outside design mode only the flag is set.
TEST(dxBarManagerDesign, DesignerHearsOfChangesOnceTheLocksOpen) {
  TObjectPtr<TDesignedForm> form(Make<TDesignedForm>(nullptr));
  auto* manager = Make<TdxBarManager>(form.get());
  TFakeDesignController controller;
  TScopedHook<IdxBarDesignController*> seam(dxBarDesignControllerSlot(), &controller);
  form->SetDesigning(true);
  manager->SetModified(false);
  manager->SetDesignerNotifyLock(true);
  manager->SetDesignerNotifyLock(true);
  manager->SignalDesignerModified();
  manager->SignalDesignerModified();
  // The locks are counted, so one of two remains and neither the designer nor the modified flag
  // has been touched. The last one turns both signals into a single call.
  manager->SetDesignerNotifyLock(false);
  EXPECT_TRUE(controller.Modified.empty());
  EXPECT_FALSE(manager->Modified());
  manager->SetDesignerNotifyLock(false);
  EXPECT_EQ(controller.Modified, (std::vector<TCustomForm*>{form.get()}));
  EXPECT_TRUE(manager->Modified());
  // A lock opened without notification forgets the request; a new lock
  // starts without one.
  manager->SetDesignerNotifyLock(true);
  manager->SignalDesignerModified();
  // The second argument drops the pending request. The fresh lock and unlock after it prove that
  // the request was forgotten and not merely put off.
  manager->SetDesignerNotifyLock(false, false);
  manager->SetDesignerNotifyLock(true);
  manager->SetDesignerNotifyLock(false);
  EXPECT_EQ(controller.Modified.size(), 1u);
  form->SetDesigning(false);
  manager->SetModified(false);
  manager->SignalDesignerModified();
  EXPECT_TRUE(manager->Modified());
  EXPECT_EQ(controller.Modified.size(), 1u);
  // The designed layout is kept for resets at run time only.
  EXPECT_NE(manager->SavedState(), nullptr);
  TObjectPtr<TDesignedForm> designed(Make<TDesignedForm>(nullptr));
  designed->SetDesigning(true);
  EXPECT_EQ(Make<TdxBarManager>(designed.get())->SavedState(), nullptr);
}

TEST(dxBarManagerKeys, ShortcutsReachTheOtherManagersOfTheForm) {
  TObjectPtr<TBarTestForm> form(Make<TBarTestForm>(nullptr));
  TObjectPtr<TBarTestForm> other(Make<TBarTestForm>(nullptr));
  TdxBarManager* onForm = Make<TdxBarManager>(form.get());
  auto* panel = Make<TPanel>(form.get());
  panel->SetParent(form.get());
  // A panel is a window control too, so it can own a manager of its own on a form that already has
  // one.
  TdxBarManager* onPanel = Make<TdxBarManager>(panel);
  TdxBarManager* elsewhere = Make<TdxBarManager>(other.get());
  panel->HandleNeeded();
  other->HandleNeeded();
  TdxBar* bar = onPanel->AddToolBar();
  bar->SetVisible(true);
  TdxBarButton* button = onPanel->AddButton();
  button->SetShortCut(0x4000 | 'P');
  button->OnClick = TNotifyEvent::Bind<&TBarTestForm::btnExitClick>(form.get());
  bar->ItemLinks()->Add(button);
  // The form's own manager has no item with this shortcut and passes it on to the panel's manager,
  // whose toolbar holds the link. The manager on the other form does not look across forms and
  // reports the key as not handled.
  EXPECT_TRUE(onForm->ExecuteShortCut(0x4000 | 'P'));
  EXPECT_EQ(form->ExitClicks, 1);
  EXPECT_FALSE(elsewhere->ExecuteShortCut(0x4000 | 'P'));
}

}  // namespace
