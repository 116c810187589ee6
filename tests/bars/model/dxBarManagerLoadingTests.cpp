// Loading the main window's bar definition, and writing a manager back.
#include "tests/bars/model/dxBarMainWindowDefinition.h"
#include "tests/bars/model/dxBarTestSupport.h"

#include "platform/core/IniFiles.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"
#include "platform/gui/ImgList.h"
#include "tests/support/GuardedHeap.h"
#include "tests/support/ScopedHook.h"
#include "tests/support/TestText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Swaps the first occurrence of AFrom and leaves later ones alone, so AFrom must be long enough to
// hit the intended place. A missing AFrom fails the test but returns the text unchanged: without
// that failure a test would go on to read the undamaged definition and could pass for the wrong
// reason.
std::string Replaced(std::string AText, const std::string& AFrom, const std::string& ATo) {
  const size_t at = AText.find(AFrom);
  EXPECT_NE(at, std::string::npos) << AFrom;
  if (at != std::string::npos) AText.replace(at, AFrom.size(), ATo);
  return AText;
}

// Two orders are compared here: that of the links on the toolbar and that of the items in the
// manager. They differ, so mixing them up fails the test. dxBarButton1, for instance, is the
// fourth link (i = 3) but item 6, while dxBarButton7 is the fifth link and item 3.
TEST(dxBarManagerLoading, MainWindowToolbarHasElevenLinksInLinkOrder) {
  TObjectPtr<TBarTestForm> form(ReadBarForm(kMainWindowBarsDefinition));
  TdxBarManager* manager = ManagerOf(form.get());
  ASSERT_NE(manager, nullptr);
  ASSERT_EQ(manager->Bars()->Count(), 1);
  TdxBar* bar = manager->Bars()->Items(0);
  EXPECT_EQ(bar->Name(), L"ExpMenu");
  EXPECT_EQ(bar->Owner(), form.get());
  TdxBarItemLinks* links = bar->ItemLinks();

  // A row's position is the index of the link; itemIndex is where the linked item stands in the
  // manager's own list. The eleven itemIndex values are 0 to 10, each once, so every item is
  // linked exactly once.
  struct {
    const wchar_t* item;
    int itemIndex;
    bool beginGroup;
  } const expected[] = {
      {L"btnChangePwd", 0, false}, {L"btnChangeUser", 1, false}, {L"btnLogout", 2, false},
      {L"dxBarButton1", 6, false}, {L"dxBarButton7", 3, true},   {L"dxBarButton9", 4, false},
      {L"dxBarButton12", 5, false}, {L"btnConfig2", 7, false},   {L"btnPassword", 8, true},
      {L"btnHelp", 9, false},      {L"btnExit", 10, true},
  };
  // Both counts are fatal checks because the loop below indexes the links with 0 to 10 and the
  // items with the table's values.
  ASSERT_EQ(links->Count(), 11);
  ASSERT_EQ(manager->ItemCount(), 11);
  for (int i = 0; i < 11; ++i) {
    SCOPED_TRACE(i);
    TdxBarItemLink* link = links->Items(i);
    ASSERT_NE(link->Item(), nullptr);
    EXPECT_EQ(link->Item()->Name(), expected[i].item);
    EXPECT_EQ(link->Item()->Index(), expected[i].itemIndex);
    EXPECT_EQ(manager->Items(expected[i].itemIndex), link->Item());
    EXPECT_EQ(link->BeginGroup(), expected[i].beginGroup);
    EXPECT_TRUE(link->Visible());
    // The visible index equals the plain index because no link before this one is hidden. A hidden
    // or itemless link would give up its visible position, as the tests with unknown items show
    // through VisibleItemCount.
    EXPECT_EQ(link->VisibleIndex(), i);
    EXPECT_EQ(link->Item()->Owner(), form.get());
    EXPECT_EQ(link->Item()->Category(), 0);
    EXPECT_EQ(link->Item()->PaintStyle(), psCaptionGlyph);
  }
  // GetItemByName gives the item by its base class, so the cast both proves that the stored class
  // name was honoured and gives access to the button's own members.
  auto* exit = dynamic_cast<TdxBarButton*>(manager->GetItemByName(L"btnExit"));
  ASSERT_NE(exit, nullptr);
  EXPECT_EQ(exit->Caption(), L"退出系统");
  EXPECT_EQ(exit->Hint(), L"退出系统");
  EXPECT_EQ(exit->ImageIndex(), 71);
  EXPECT_EQ(manager->GetItemByName(L"dxBarButton9")->Hint(), L"");
  EXPECT_EQ(manager->GetItemByName(L"dxBarButton1")->Caption(), L"生产用料统计");
}

TEST(dxBarManagerLoading, MainWindowManagerAndToolbarSettings) {
  TObjectPtr<TBarTestForm> form(ReadBarForm(kMainWindowBarsDefinition));
  TdxBarManager* manager = ManagerOf(form.get());
  ASSERT_NE(manager, nullptr);
  EXPECT_TRUE(manager->AlwaysSaveText());
  EXPECT_FALSE(manager->CanCustomize());
  EXPECT_EQ(manager->Style(), bmsUseLookAndFeel);
  EXPECT_TRUE(manager->UseSystemFont());
  EXPECT_EQ(manager->Images(), form->FindComponent(L"SmallImages"));
  ASSERT_EQ(manager->Categories()->Count(), 1);
  EXPECT_EQ(manager->Categories()->Get(0), L"Default");
  EXPECT_EQ(manager->Categories()->ItemsVisible(0), ivAlways);
  // One integer holds two 16-bit halves: 160 in the upper and 216 in the lower, together 10485976.
  EXPECT_EQ(manager->DesignInfo(), (160 << 16) | 216);
  // Each dock is asked for by its side, not by its position in the stored list. The definition
  // lists the sizes as left, right, top, bottom (0, 0, 27, 0), so reading them in the order of
  // this table would give 27 to the right dock.
  const struct {
    TdxBarDockingStyle side;
    int size;
  } docks[] = {{dsLeft, 0}, {dsTop, 27}, {dsRight, 0}, {dsBottom, 0}};
  for (const auto& dock : docks) EXPECT_EQ(manager->Bars()->DockControls(dock.side)->DockSize(), dock.size);

  TdxBar* bar = manager->Bars()->Items(0);
  EXPECT_EQ(bar->Caption(), L"EXPMenu");
  EXPECT_EQ(bar->DockingStyle(), dsTop);
  EXPECT_TRUE(bar->Visible());
  EXPECT_TRUE(bar->IsPredefined());
  EXPECT_TRUE(bar->OneOnRow());
  EXPECT_TRUE(bar->WholeRow());
  EXPECT_FALSE(bar->ShowMark());
  EXPECT_FALSE(bar->IsClosable());
  EXPECT_FALSE(bar->CanReset());
  EXPECT_FALSE(bar->AllowCustomizing());
  EXPECT_FALSE(bar->AllowQuickCustomizing());
  EXPECT_EQ(bar->Row(), 0);
  EXPECT_EQ(bar->FloatLeft(), 880);
  EXPECT_EQ(bar->FloatTop(), 8);
}

// Two link names are altered while the items themselves keep theirs: link 10 now spells btnExit in
// capitals and must still find it, and link 2 names an item that does not exist.
TEST(dxBarManagerLoading, ItemNamesResolveWithoutRegardToCaseAndUnknownNamesLeaveNoItem) {
  std::string text = Replaced(kMainWindowBarsDefinition, "ItemName = 'btnExit'", "ItemName = 'BTNEXIT'");
  text = Replaced(text, "ItemName = 'btnLogout'", "ItemName = 'noSuchItem'");
  TObjectPtr<TBarTestForm> form(ReadBarForm(text));
  TdxBarItemLinks* links = ManagerOf(form.get())->Bars()->Items(0)->ItemLinks();
  // The unknown name does not shorten the list. Its link stays at index 2 and counts here, but not
  // among the visible ones: 11 links, 10 visible.
  ASSERT_EQ(links->Count(), 11);
  EXPECT_EQ(links->Items(10)->Item(), form->FindComponent(L"btnExit"));
  TdxBarItemLink* orphan = links->Items(2);
  EXPECT_EQ(orphan->Item(), nullptr);
  EXPECT_EQ(orphan->AvailableIndex(), -1);
  EXPECT_EQ(orphan->VisibleIndex(), -1);
  EXPECT_EQ(links->VisibleItemCount(), 10);
}

// A stored link whose item its owner refuses (a separator on a toolbar, a
// menu that would hold itself) is kept as a link whose item is unknown: the
// form still opens, with the toolbar shown and its other links in place.
TEST(dxBarManagerLoading, AStoredLinkItsOwnerRefusesIsLeftWithoutItemAndTheFormOpens) {
  // The two new items go in just before btnExit. The menu's first link names the menu itself and
  // its second names btnHelp, so the test can tell whether the refusal of one link disturbs the
  // one after it.
  const std::string items = Replaced(
      kMainWindowBarsDefinition, "    object btnExit: TdxBarButton\n",
      "    object sep1: TdxBarSeparator\n      Category = 0\n      Visible = ivAlways\n    end\n"
      "    object mnuTools: TdxBarSubItem\n      Caption = 'Tools'\n      Category = 0\n      Visible = ivAlways\n"
      "      ItemLinks = <\n        item\n          Visible = True\n          ItemName = 'mnuTools'\n        end\n"
      "        item\n          Visible = True\n          ItemName = 'btnHelp'\n        end>\n    end\n"
      "    object btnExit: TdxBarButton\n");
  // The separator takes over the toolbar's second link, index 1. The item btnChangeUser still
  // exists but is no longer linked from the toolbar.
  const std::string text = Replaced(items, "ItemName = 'btnChangeUser'", "ItemName = 'sep1'");
  TObjectPtr<TBarTestForm> form;
  // The read runs inside RaisedMessage so that an exception shows up as a differing text here
  // instead of ending the test unexplained. The form is kept in a pointer declared outside, for
  // the checks that follow.
  EXPECT_EQ(RaisedMessage([&] { form.reset(ReadBarForm(text)); }), L"<no error>");
  ASSERT_NE(form.get(), nullptr);
  TdxBarManager* manager = ManagerOf(form.get());
  TdxBar* bar = manager->Bars()->Items(0);
  EXPECT_TRUE(bar->Visible());
  TdxBarItemLinks* links = bar->ItemLinks();
  ASSERT_EQ(links->Count(), 11);
  EXPECT_EQ(links->Items(1)->Item(), nullptr);
  EXPECT_EQ(links->Items(1)->AvailableIndex(), -1);
  // btnLogout still at index 2 shows that the refused link kept its place and the later ones did
  // not move up.
  EXPECT_EQ(links->Items(2)->Item(), form->FindComponent(L"btnLogout"));
  EXPECT_EQ(links->VisibleItemCount(), 10);
  TdxBarItemLinks* menu = manager->GetItemByName(L"mnuTools")->ItemLinks();
  // Both stored links are there, the first without an item. A user layout with the same fault is
  // treated differently: there the bad link is dropped and the count falls to 1, see
  // AStoredMenuThatWouldHoldItselfLeavesTheFormStarting.
  ASSERT_EQ(menu->Count(), 2);
  EXPECT_EQ(menu->Items(0)->Item(), nullptr);
  EXPECT_EQ(menu->Items(1)->Item(), manager->GetItemByName(L"btnHelp"));
}

TEST(dxBarManagerLoading, ExitButtonRunsTheFormsHandler) {
  TObjectPtr<TBarTestForm> form(ReadBarForm(kMainWindowBarsDefinition));
  TdxBarManager* manager = ManagerOf(form.get());
  // Another button is clicked first and must leave the counter at 0. This shows that the handler
  // belongs to btnExit and is not run by a click on just any item.
  manager->GetItemByName(L"btnHelp")->Click();
  EXPECT_EQ(form->ExitClicks, 0);
  manager->GetItemByName(L"btnExit")->Click();
  EXPECT_EQ(form->ExitClicks, 1);
}

// An item whose end of loading opens its manager's update bracket, as user
// code in a loaded handler may.
class TBracketOpeningButton : public TdxBarButton {
  DECLARE_CLASS(TBracketOpeningButton, TdxBarButton)
  explicit TBracketOpeningButton(TComponent* AOwner) : TdxBarButton(AOwner) {}
  void Loaded() override {
    // The inherited work comes first, then the bracket is opened and deliberately left open.
    // Whoever loads this button owes the manager one EndUpdate, which the test below calls.
    TdxBarButton::Loaded();
    BarManager()->BeginUpdate();
  }
};
// The reader has to create this button from the class name in the definition, so the class is
// given a way to be constructed. TDesignLoadedBarForm further down is made directly with Make and
// passes nullptr instead.
IMPLEMENT_CLASS(TBracketOpeningButton, TdxBarButton, (ConstructWith<TBracketOpeningButton, TComponent>))

TEST(dxBarManagerLoading, LoadInsideAnUpdateBracketFinishesWhenTheBracketCloses) {
  // The class must be registered before the read, because the definition names it. Registration
  // outlives the form and is shared by the whole process, so it is taken back as soon as the read
  // is over.
  RegisterClass(TBracketOpeningButton::StaticClass());
  const std::string text = Replaced(kMainWindowBarsDefinition, "object btnHelp: TdxBarButton",
                                    "object btnHelp: TBracketOpeningButton");
  TObjectPtr<TBarTestForm> form(ReadBarForm(text));
  UnRegisterClass(TBracketOpeningButton::StaticClass());
  TdxBarManager* manager = ManagerOf(form.get());
  TdxBar* bar = manager->Bars()->Items(0);
  // The read has returned, but with the bracket still open the links have not been joined to their
  // items. The same link has its item after EndUpdate, which proves that the rest of the loading
  // was put off and not lost.
  EXPECT_EQ(bar->ItemLinks()->Items(0)->Item(), nullptr);
  manager->EndUpdate();
  EXPECT_EQ(bar->ItemLinks()->Items(0)->Item(), form->FindComponent(L"btnChangePwd"));
  EXPECT_TRUE(bar->Visible());
  EXPECT_EQ(bar->DockingStyle(), dsTop);
}

// Toolbars and the customization form offer their reset only for a manager
// read from a definition that allows resets.
TEST(dxBarManagerLoading, ResetIsOfferedOnlyForAReadManager) {
  // Two conditions have to hold together: the manager came from a definition, and resets are
  // allowed. The test takes away one at a time, first by SetAllowReset(false) on the read manager,
  // then with a manager made in code that was never read.
  TObjectPtr<TBarTestForm> read(ReadBarForm(kMainWindowBarsDefinition));
  TdxBarManager* manager = ManagerOf(read.get());
  EXPECT_TRUE(manager->ReadingAllowsReset());
  manager->SetAllowReset(false);
  EXPECT_FALSE(manager->ReadingAllowsReset());
  TObjectPtr<TBarTestForm> made(Make<TBarTestForm>(nullptr));
  EXPECT_FALSE(Make<TdxBarManager>(made.get())->ReadingAllowsReset());
}

// Builds a manager in code, writes it, reads the text into a second form and compares, then writes
// that form too. Values are chosen to differ from the defaults, so a property dropped by the
// writer or the reader is noticed.
TEST(dxBarManagerLoading, WrittenManagerReadsBack) {
  TObjectPtr<TBarTestForm> form(Make<TBarTestForm>(nullptr));
  form->SetName(L"Form1");
  auto* manager = Make<TdxBarManager>(form.get());
  // The name is set before any toolbar is added. The first toolbar is never named by the test, yet
  // is expected as BarManagerBar1 after the read, a name that begins with the manager's.
  manager->SetName(L"BarManager");
  manager->Categories()->Add(L"Files");
  TdxBar* bar1 = manager->AddToolBar();
  bar1->SetCaption(L"Main");
  bar1->SetDockingStyle(dsTop);
  bar1->SetVisible(true);
  TdxBar* bar2 = manager->AddToolBar();
  bar2->SetCaption(L"Tools");
  // This toolbar is docked but never made visible, unlike the first. The copy must show the same
  // difference: true for Main, false for Tools.
  bar2->SetDockingStyle(dsLeft);
  TdxBarButton* open = manager->AddButton();
  open->SetName(L"btnOpen");
  open->SetCaption(L"&Open...");
  // Index 1 is the category Files added above; index 0 is the one the manager already has, which
  // is why the copy is expected to hold two categories.
  open->SetCategory(1);
  TdxBarButton* save = manager->AddButton();
  save->SetName(L"btnSave");
  save->SetCaption(L"Save");
  save->SetButtonStyle(bsChecked);
  save->SetImageIndex(3);
  bar1->ItemLinks()->Add(open);
  bar1->ItemLinks()->Add(save)->SetBeginGroup(true);
  // The same button is linked from a second toolbar. Its LinkCount of 2 in the copy shows that
  // both links found one shared item and did not create an item each.
  bar2->ItemLinks()->Add(save);
  TdxBarGroup* group = manager->CreateGroup();
  group->SetName(L"grpFile");
  group->Add(open);
  group->Add(save);
  manager->Bars()->DockControls(dsTop)->SetDockSize(31);

  const String text = stdtest::WriteDefinition(form.get());
  // The text is narrowed character by character, which keeps it intact as long as it is plain
  // ASCII, as the names and captions set above are.
  TObjectPtr<TBarTestForm> copy(ReadBarForm(std::string(text.begin(), text.end())));
  TdxBarManager* read = ManagerOf(copy.get());
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->Bars()->Count(), 2);
  EXPECT_EQ(read->Bars()->Items(0)->Name(), L"BarManagerBar1");
  EXPECT_EQ(read->Bars()->Items(0)->Caption(), L"Main");
  EXPECT_TRUE(read->Bars()->Items(0)->Visible());
  EXPECT_EQ(read->Bars()->Items(1)->Caption(), L"Tools");
  EXPECT_EQ(read->Bars()->Items(1)->DockingStyle(), dsLeft);
  EXPECT_FALSE(read->Bars()->Items(1)->Visible());
  EXPECT_EQ(read->Bars()->DockControls(dsTop)->DockSize(), 31);
  ASSERT_EQ(read->Categories()->Count(), 2);
  EXPECT_EQ(read->Categories()->Get(1), L"Files");
  ASSERT_EQ(read->ItemCount(), 2);
  // Items keep the manager's order (a category without items moves nothing).
  EXPECT_EQ(read->Items(0)->Name(), L"btnOpen");
  EXPECT_EQ(read->Items(1)->Name(), L"btnSave");
  EXPECT_EQ(read->Items(0)->Caption(), L"&Open...");
  // No hint was ever set for this button. The expected one follows from its caption: "&Open..."
  // without the accelerator mark and the trailing dots gives "Open".
  EXPECT_EQ(read->Items(0)->Hint(), L"Open");
  EXPECT_EQ(read->Items(0)->Category(), 1);
  auto* readSave = dynamic_cast<TdxBarButton*>(read->Items(1));
  ASSERT_NE(readSave, nullptr);
  EXPECT_EQ(readSave->ButtonStyle(), bsChecked);
  EXPECT_EQ(readSave->ImageIndex(), 3);
  // Link order matters as well as membership here, so the names are compared as a list. The count
  // of 2 is passed in, and the lambda fetches the link for each index.
  EXPECT_EQ(LinkNames(2, [&](int i) { return read->Bars()->Items(0)->ItemLinks()->Items(i); }),
            (std::vector<String>{L"btnOpen", L"btnSave"}));
  EXPECT_TRUE(read->Bars()->Items(0)->ItemLinks()->Items(1)->BeginGroup());
  EXPECT_EQ(readSave->LinkCount(), 2);
  ASSERT_EQ(read->GroupCount(), 1);
  EXPECT_EQ(read->Groups(0)->Name(), L"grpFile");
  ASSERT_EQ(read->Groups(0)->Count(), 2);
  EXPECT_EQ(read->Groups(0)->Items(0), read->Items(0));
  EXPECT_EQ(read->Groups(0)->Items(1), read->Items(1));
  // And the text written a second time is the same (the second form is
  // named apart from the first).
  const String again = stdtest::WriteDefinition(copy.get());
  // The first line of a definition carries the form's name, which may differ between the two
  // forms. Both texts are therefore compared from their first line break on, and from there they
  // must match character for character.
  EXPECT_EQ(again.substr(again.find(L'\n')), text.substr(text.find(L'\n')));
}


// The members of a group by name, in order.
std::vector<String> MemberNames(TdxBarGroup* AGroup) {
  std::vector<String> names;
  for (int i = 0; i < AGroup->Count(); ++i) names.push_back(AGroup->Items(i)->Name());
  return names;
}

// Whether a group holds itself at any depth, walking at most ADepth levels
// so that a cycle shows as a failure instead of a hang.
bool HoldsItself(TdxBarGroup* AGroup, TdxBarGroup* AMember, int ADepth = 16) {
  // Running out of levels counts as a cycle. This also catches a loop that AGroup merely leads
  // into: for D holding A, and A and B holding each other, D is never met again, but the walk
  // reaches depth 0 and reports true.
  if (ADepth == 0) return true;
  // Members that are not groups fail the cast and are passed over, since only a group can hold
  // others. The first path that leads back to AGroup ends the search.
  for (int i = 0; i < AMember->Count(); ++i)
    if (auto* inner = dynamic_cast<TdxBarGroup*>(AMember->Items(i)))
      if (inner == AGroup || HoldsItself(AGroup, inner, ADepth - 1)) return true;
  return false;
}

// A damaged stored form whose groups name one another in a cycle still
// loads: only the member that would close the cycle is left out, every other
// group, member, item and toolbar is read as stored.
TEST(dxBarManagerLoading, StoredGroupsThatFormACycleLoseOnlyTheClosingMember) {
  TObjectPtr<TBarTestForm> form(Make<TBarTestForm>(nullptr));
  form->SetName(L"Form1");
  auto* manager = Make<TdxBarManager>(form.get());
  manager->SetName(L"BarManager");
  TdxBar* bar = manager->AddToolBar();
  bar->SetDockingStyle(dsTop);
  bar->SetVisible(true);
  std::vector<TdxBarButton*> buttons;
  for (const wchar_t* name : {L"btnOpen", L"btnSave", L"btnClose"}) {
    buttons.push_back(manager->AddButton());
    buttons.back()->SetName(name);
    bar->ItemLinks()->Add(buttons.back());
  }
  std::vector<TdxBarGroup*> groups;
  for (const wchar_t* name : {L"grpA", L"grpB", L"grpC", L"grpD"}) {
    groups.push_back(manager->CreateGroup());
    groups.back()->SetName(name);
  }
  // A holds B holds C: a chain that any back reference turns into a cycle.
  groups[0]->Add(buttons[0]);
  groups[0]->Add(groups[1]);
  groups[1]->Add(buttons[1]);
  groups[1]->Add(groups[2]);
  groups[2]->Add(buttons[2]);
  // The fourth group stays outside the chain and shares two buttons with A and B. It must come
  // back whole in every case, which shows that the repair does not spill over to groups that were
  // not damaged.
  groups[3]->Add(buttons[0]);
  groups[3]->Add(buttons[1]);
  const String written = stdtest::WriteDefinition(form.get());
  const std::string text(written.begin(), written.end());

  // One set of expected members serves all the cases, because each case adds a single bad member
  // to the text and the read must drop exactly that one.
  const std::vector<String> storedA{L"btnOpen", L"grpB"}, storedB{L"btnSave", L"grpC"}, storedC{L"btnClose"};
  // storedItems is the text looked for within the group's definition and damagedItems replaces it.
  // The bad member is put before the good one for grpA and after it for the other two, so both
  // positions are covered.
  const struct {
    const char *group, *storedItems, *damagedItems;
  } cases[] = {
      // A group that names itself.
      {"grpA", "'btnOpen'", "'grpA'\n'btnOpen'"},
      // Two groups that hold each other; the member after the bad one still loads.
      {"grpB", "'btnSave'", "'btnSave'\n'grpA'"},
      // A longer cycle through three groups.
      {"grpC", "'btnClose'", "'btnClose'\n'grpA'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.group);
    const std::string header = std::string("object ") + c.group + ": TdxBarGroup";
    const size_t at = text.find(header);
    ASSERT_NE(at, std::string::npos);
    // The search starts at the group's header. A button's name in quotes also occurs earlier in
    // the text, in the toolbar's link to it, and damaging that place would test something else.
    const size_t items = text.find(c.storedItems, at);
    ASSERT_NE(items, std::string::npos) << text;
    std::string damaged = text;
    damaged.replace(items, std::strlen(c.storedItems), c.damagedItems);
    // Guards the test itself: if the replacement had changed nothing, the checks below would pass
    // on an undamaged form.
    ASSERT_NE(damaged, text);

    TObjectPtr<TBarTestForm> copy;
    ASSERT_EQ(RaisedMessage([&] { copy.reset(ReadBarForm(damaged)); }), L"<no error>");
    TdxBarManager* read = ManagerOf(copy.get());
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->GroupCount(), 4);
    EXPECT_EQ(MemberNames(read->Groups(0)), storedA);
    EXPECT_EQ(MemberNames(read->Groups(1)), storedB);
    EXPECT_EQ(MemberNames(read->Groups(2)), storedC);
    EXPECT_EQ(MemberNames(read->Groups(3)), (std::vector<String>{L"btnOpen", L"btnSave"}));
    for (int i = 0; i < read->GroupCount(); ++i) EXPECT_FALSE(HoldsItself(read->Groups(i), read->Groups(i))) << i;
    ASSERT_EQ(read->ItemCount(), 3);
    ASSERT_EQ(read->Bars()->Count(), 1);
    EXPECT_EQ(read->Bars()->Items(0)->ItemLinks()->Count(), 3);

    // Code that asks for the cycle is still refused, and the group stays as it was.
    EXPECT_EQ(RaisedMessage([&] { read->Groups(2)->Add(read->Groups(0)); }), L"You cannot create recursive groups");
    EXPECT_EQ(MemberNames(read->Groups(2)), storedC);
  }
}


// A file name in the temporary folder, deleted when the test ends.
struct TTempFile {
  // Builds the name without creating the file. The process id keeps test runs at the same time
  // apart, and the delete clears what an earlier process with the same id may have left. Within
  // one process every instance has the same name, so two must not be in use at once. GetTempPathW
  // ends the folder with a backslash, hence none is added.
  TTempFile() {
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    Name = String(folder) + L"lanze-bar-layout-" + IntToStr(static_cast<int>(GetCurrentProcessId())) + L".ini";
    DeleteFileW(Name.c_str());
  }
  // Tests declare the file before the form that uses it. C++ destroys locals in reverse order, so
  // the form and its manager are gone before the file is deleted.
  ~TTempFile() { DeleteFileW(Name.c_str()); }
  bool Exists() const { return GetFileAttributesW(Name.c_str()) != INVALID_FILE_ATTRIBUTES; }
  // Each wide character is cut to a narrow one, so the name survives only if the temporary
  // folder's path is plain ASCII.
  std::string Narrow() const { return std::string(Name.begin(), Name.end()); }
  String Name;
};

// Makes a definition whose manager keeps its layout in AFile. The two properties are inserted
// right after the CanCustomize line, which serves as the anchor and must be present in exactly
// this spelling.
std::string StoredInIniFile(const std::string& AText, const TTempFile& AFile) {
  return Replaced(AText, "    CanCustomize = False\n",
                  "    CanCustomize = False\n    IniFileName = '" + AFile.Narrow() + "'\n    StoreInIniFile = True\n");
}

// The file is written by a first form that moves the toolbar to the left; the definition itself
// says top. The docking side thus tells which source won: dsLeft for the user's file, dsTop for
// the design.
TEST(dxBarManagerLoading, StoredUserLayoutIsReadOverTheDesignedOne) {
  TTempFile file;
  {
    // This form reads the plain definition, without the file's name in it, and writes the file by
    // an explicit call. The inner block closes it before the second form is read.
    TObjectPtr<TBarTestForm> form(ReadBarForm(kMainWindowBarsDefinition));
    TdxBarManager* manager = ManagerOf(form.get());
    manager->Bars()->Items(0)->SetDockingStyle(dsLeft);
    manager->SaveToIniFile(file.Name);
  }
  TObjectPtr<TBarTestForm> form(ReadBarForm(StoredInIniFile(kMainWindowBarsDefinition, file)));
  TdxBarManager* manager = ManagerOf(form.get());
  EXPECT_EQ(manager->Bars()->Items(0)->DockingStyle(), dsLeft);
  // The designed layout stays what a reset goes back to.
  const String section = dxBarIniBaseSection(manager) + L"Bar0";
  // The default of -1 is returned if the section or value is absent, so a missing entry cannot
  // pass for a stored docking side. Bar0 is the section of the toolbar at index 0.
  EXPECT_EQ(manager->SavedState()->ReadInteger(section, L"DockingStyle", -1), dsTop);
}

// A handler the stored form binds frees a toolbar, the manager or the whole
// form while the manager finishes loading: the toolbar shown as stored, or
// the links of the user's stored layout replacing the designed ones. The
// loading ends there and touches nothing that went.
TEST(dxBarManagerLoading, AHandlerThatFreesWhatLoadsEndsTheLoading) {
  // Prepares a layout that differs from the design. Two of the cases below need it, because the
  // designed links are deleted during loading only when a stored layout comes to replace them.
  TTempFile file;
  {
    TObjectPtr<TBarTestForm> form(ReadBarForm(kMainWindowBarsDefinition));
    TdxBarManager* manager = ManagerOf(form.get());
    manager->Bars()->Items(0)->SetDockingStyle(dsLeft);
    manager->SaveToIniFile(file.Name);
  }
  enum TFreed { frForm, frManager, frToolbar };
  const struct {
    const char* what;
    const char* binding;
    bool storedLayout;
    TFreed freed;
  } cases[] = {
      {"OnBarVisibleChange frees the form", "OnBarVisibleChange = BarEvent", false, frForm},
      {"OnBarVisibleChange frees the manager", "OnBarVisibleChange = BarEvent", false, frManager},
      {"OnBarVisibleChange frees the toolbar", "OnBarVisibleChange = BarEvent", false, frToolbar},
      {"OnItemLinkDelete frees the form", "OnItemLinkDelete = LinkEvent", true, frForm},
      {"OnItemLinkDelete frees the manager", "OnItemLinkDelete = LinkEvent", true, frManager},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string definition = c.storedLayout ? StoredInIniFile(kMainWindowBarsDefinition, file)
                                                  : kMainWindowBarsDefinition;
    // The guard is declared ahead of the form, so it covers the form's whole life, and a new one
    // is used for each case.
    THeapGuard guard;
    TBarTestForm* form = Make<TBarTestForm>(nullptr);
    int calls = 0;
    auto freeNow = [&](TdxBarManager* AManager, TdxBar* ABar) {
      // Just the first call frees something. A later one would be handed objects that may already
      // be gone; it is still counted, so the check for exactly one call below would expose it.
      if (calls++) return;
      switch (c.freed) {
        // The test's own pointer is cleared before the form is destroyed. The lambda holds it by
        // reference, so the code after the read can tell from null that the form must not be
        // touched.
        case frForm: TObject::Free(std::exchange(form, nullptr)); break;
        case frManager: TObject::Free(AManager); break;
        case frToolbar: TObject::Free(ABar); break;
      }
    };
    form->BarEventWork = freeNow;
    // The link event passes no toolbar on, so null stands in for it. That fits the table: no case
    // pairs OnItemLinkDelete with freeing a toolbar.
    form->LinkEventWork = [&](TdxBarManager* AManager) { freeNow(AManager, nullptr); };
    // The form is made first and read into afterwards because the two handlers' work has to be in
    // place before loading starts. The result of the read is not used: by then the form may no
    // longer exist.
    ReadBarFormInto(form, Replaced(definition, "    CanCustomize = False\n",
                                   std::string("    CanCustomize = False\n    ") + c.binding + "\n"));
    EXPECT_EQ(calls, 1);
    if (c.freed == frForm) {
      EXPECT_EQ(form, nullptr);
      continue;
    }
    ASSERT_NE(form, nullptr);
    if (c.freed == frManager) {
      EXPECT_EQ(ManagerOf(form), nullptr);
    }
    if (c.freed == frToolbar) {
      EXPECT_EQ(ManagerOf(form)->Bars()->Count(), 0);
    }
    // In the remaining cases the form survived its handler and is freed by hand. An owning pointer
    // would not do here, as it would free the form again in the cases where the handler already
    // has.
    TObject::Free(form);
  }
}

// A toolbar reset to its design resets the sub items on it: the links a sub
// item reads back tell OnItemLinkDelete and OnItemLinkAdd, whose handler
// frees the sub item or the form. The reset ends there.
TEST(dxBarManagerLoading, ASubItemResetWhoseHandlerFreesItOrTheFormEndsTheReset) {
  // Adds a menu with two links, btnHelp and btnExit. The next replacement puts this menu in the
  // toolbar's first link, since a toolbar's reset reaches the sub items that stand on it.
  std::string definition =
      Replaced(kMainWindowBarsDefinition, "    object btnExit: TdxBarButton\n",
               "    object mnuTools: TdxBarSubItem\n      Caption = 'Tools'\n      Category = 0\n"
               "      Visible = ivAlways\n      ItemLinks = <\n        item\n          Visible = True\n"
               "          ItemName = 'btnHelp'\n        end\n        item\n          Visible = True\n"
               "          ItemName = 'btnExit'\n        end>\n    end\n    object btnExit: TdxBarButton\n");
  definition = Replaced(definition, "          ItemName = 'btnChangePwd'\n", "          ItemName = 'mnuTools'\n");
  struct TFreer : TObject {
    TComponent* Form = nullptr;
    TdxBarItem* SubItem = nullptr;
    bool WholeForm = false;
    int Calls = 0;
    // Told of a link of the sub item only: the toolbar's own links come first.
    void Link(TdxBarManager*, TdxBarItemLink* ALink) {
      // A link's owner is its list, and the list's owner is the toolbar or item that holds it.
      // Links of other holders return before the counter moves, so Calls counts events of the sub
      // item alone, and after the first of those nothing more is freed. SubItem is only compared
      // here, not followed, so the test stays valid once it has gone.
      if (ALink->Owner()->Owner() != SubItem || Calls++) return;
      if (WholeForm)
        TObject::Free(std::exchange(Form, nullptr));
      else
        TObject::Free(SubItem);
    }
  };
  const struct {
    const char* what;
    bool onAdd;
    bool wholeForm;
  } cases[] = {{"OnItemLinkDelete frees the form", false, true},
               {"OnItemLinkDelete frees the sub item", false, false},
               {"OnItemLinkAdd frees the form", true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    THeapGuard guard;
    TFreer freer;
    freer.Form = ReadBarForm(definition);
    freer.WholeForm = c.wholeForm;
    TdxBarManager* manager = ManagerOf(freer.Form);
    freer.SubItem = manager->GetItemByName(L"mnuTools");
    ASSERT_EQ(freer.SubItem->ItemLinks()->Count(), 2);
    // Removing one of the two links leaves the menu different from its design, with one link still
    // there to be deleted and the designed ones to be added again. It happens before the handler
    // is bound, so this deletion is not counted.
    TObject::Free(freer.SubItem->ItemLinks()->Items(1));
    (c.onAdd ? manager->OnItemLinkAdd : manager->OnItemLinkDelete) =
        TdxBarItemLinkEvent::Bind<&TFreer::Link>(&freer);
    manager->Bars()->Items(0)->Reset();
    EXPECT_EQ(freer.Calls, 1);
    // The manager may be asked only when the sub item alone was freed. With the whole form gone,
    // the local manager pointer refers to a destroyed object.
    if (!c.wholeForm) {
      EXPECT_EQ(manager->GetItemByName(L"mnuTools"), nullptr);
    }
    TObject::Free(freer.Form);
  }
}

// A link whose stored visibility or usage differs from what it has now
// tells OnItemLinkChange as a stored layout is read or the usage data is
// cleared; the handler frees the link, the manager or the form. The work ends
// there and touches nothing that went.
TEST(dxBarManagerLoading, ALinkChangeHandlerThatFreesEndsTheUsageOrLayoutRead) {
  // usageData picks the operation, a reset of the usage data or the read of a stored layout, and
  // freed picks what the handler destroys during it. kTold stands for the link the event is about.
  const struct {
    const char* what;
    bool usageData;
    TFirstCallFreer::TWhat freed;
  } cases[] = {{"a stored layout read, the form freed", false, TFirstCallFreer::kForm},
               {"a stored layout read, the link freed", false, TFirstCallFreer::kTold},
               {"usage data cleared, the manager freed", true, TFirstCallFreer::kManager},
               {"usage data cleared, the link freed", true, TFirstCallFreer::kTold}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    THeapGuard guard;
    TFirstCallFreer freer;
    freer.Form = ReadBarForm(kMainWindowBarsDefinition);
    freer.Manager = ManagerOf(freer.Form);
    freer.What = c.freed;
    // Menus that show recent items keep usage data.
    freer.Manager->SetStyle(bmsFlat);
    TdxBarItemLinks* links = freer.Manager->Bars()->Items(0)->ItemLinks();
    TObjectPtr<TMemoryStream> stream(Make<TMemoryStream>());
    // The stream records link 2 as hidden, and the link is shown again right afterwards. Reading
    // the stream back must therefore change it from visible to hidden, and that change raises the
    // event.
    links->Items(2)->SetVisible(false);
    freer.Manager->SaveToStream(stream.get());
    links->Items(2)->SetVisible(true);
    // With no link marked as recently used, clearing the usage data has something to change. The
    // handler is bound only after this loop, so that these preparations do not set it off.
    for (int i = 0; i < links->Count(); ++i) links->Items(i)->SetMostRecentlyUsed(false);
    freer.Manager->OnItemLinkChange = TdxBarItemLinkEvent::Bind<&TFirstCallFreer::Link>(&freer);
    // Saving left the position at the end of the stream; without going back to the start, the load
    // would find nothing to read.
    stream->SetPosition(0);
    if (c.usageData)
      freer.Manager->ResetUsageData();
    else
      freer.Manager->LoadFromStream(stream.get());
    EXPECT_GE(freer.Calls, 1);
    // When only the link was freed, the manager lives on and its handler is taken off before the
    // form is destroyed. The test of Form and of the case comes first because Manager is not valid
    // after the manager or the form has been freed.
    if (freer.Form && c.freed == TFirstCallFreer::kTold) freer.Manager->OnItemLinkChange = nullptr;
    TObject::Free(freer.Form);
  }
}

// A stored layout that does not read (a toolbar's section cut away, or a
// file another program holds locked) leaves the designed one, and the form
// still loads. The locked file is kept when the form closes.
TEST(dxBarManagerLoading, UnreadableUserLayoutLeavesTheDesignedOne) {
  // The two cases fail in different ways: with the section cut away the file opens but is
  // incomplete, while the locked file is complete but cannot be opened.
  for (const bool locked : {false, true}) {
    SCOPED_TRACE(locked ? "locked" : "section cut away");
    TTempFile file;
    {
      TObjectPtr<TBarTestForm> form(ReadBarForm(kMainWindowBarsDefinition));
      TdxBarManager* manager = ManagerOf(form.get());
      manager->Bars()->Items(0)->SetDockingStyle(dsLeft);
      manager->SaveToIniFile(file.Name);
      if (!locked) {
        TObjectPtr<TMemIniFile> ini(Make<TMemIniFile>(file.Name));
        ini->EraseSection(dxBarIniBaseSection(manager) + L"Bar0");
        // TMemIniFile works in memory; the erased section disappears from the disk only with
        // UpdateFile.
        ini->UpdateFile();
      }
    }
    TFileLock lock(locked ? file.Name : String());
    // Stops the test if the lock was not obtained. The file would then be read as usual, and the
    // failure would point at the loading instead of at the lock.
    ASSERT_EQ(lock.Held(), locked);
    TObjectPtr<TBarTestForm> form;
    EXPECT_EQ(RaisedMessage([&] { form.reset(ReadBarForm(StoredInIniFile(kMainWindowBarsDefinition, file))); }),
              L"<no error>");
    ASSERT_NE(form.get(), nullptr);
    TdxBarManager* manager = ManagerOf(form.get());
    EXPECT_EQ(manager->Bars()->Items(0)->DockingStyle(), dsTop);
    if (!locked) continue;
    // The lock is given up before the form closes. A form that wrote its layout on closing would
    // now succeed, so finding the old content afterwards means that it chose not to write.
    lock.Release();
    // The section's name is worked out while the manager still exists, since the form is destroyed
    // two lines below and the file is examined after that.
    const String section = dxBarIniBaseSection(manager) + L"Bar0";
    form->HandleNeeded();
    form.reset();
    TObjectPtr<TMemIniFile> ini(Make<TMemIniFile>(file.Name));
    // dsLeft is what the first form saved. dsTop would mean that the designed layout had been
    // written over the user's, and -1 that the entry was lost.
    EXPECT_EQ(ini->ReadInteger(section, L"DockingStyle", -1), dsLeft) << "the user's file is kept";
  }
}

// A stored menu whose links name the menu itself cannot be taken as it is:
// that link is dropped, the rest of the user's layout is read, and the form
// starts.
TEST(dxBarManagerLoading, AStoredMenuThatWouldHoldItselfLeavesTheFormStarting) {
  TTempFile file;
  const std::string definition =
      Replaced(kMainWindowBarsDefinition, "    object btnExit: TdxBarButton\n",
               "    object mnuTools: TdxBarSubItem\n      Caption = 'Tools'\n      Category = 0\n"
               "      Visible = ivAlways\n    end\n    object btnExit: TdxBarButton\n");
  {
    TObjectPtr<TBarTestForm> form(ReadBarForm(definition));
    TdxBarManager* manager = ManagerOf(form.get());
    manager->Bars()->Items(0)->SetDockingStyle(dsLeft);
    manager->SaveToIniFile(file.Name);
    // The menu has no links in the definition, so its bad ones are written into the file by hand:
    // a count of 2 and one subsection per link, numbered from 0. The count has to match, or the
    // second link might not be looked for.
    TObjectPtr<TMemIniFile> ini(Make<TMemIniFile>(file.Name));
    const String section = dxBarIniBaseSection(manager) + L"SubItem_mnuTools";
    ini->WriteInteger(section, L"ItemLinkCount", 2);
    ini->WriteString(section + L".ItemLink0", L"ItemName", L"mnuTools");
    ini->WriteString(section + L".ItemLink1", L"ItemName", L"btnHelp");
    ini->UpdateFile();
  }
  TObjectPtr<TBarTestForm> form;
  EXPECT_EQ(RaisedMessage([&] { form.reset(ReadBarForm(StoredInIniFile(definition, file))); }), L"<no error>");
  ASSERT_NE(form.get(), nullptr);
  TdxBarManager* manager = ManagerOf(form.get());
  EXPECT_EQ(manager->Bars()->Items(0)->DockingStyle(), dsLeft);
  TdxBarItemLinks* links = manager->GetItemByName(L"mnuTools")->ItemLinks();
  // The self-reference is gone entirely and btnHelp, stored as link 1, has moved up to index 0.
  // The toolbar on the left, checked above, shows that the remainder of the file was used.
  ASSERT_EQ(links->Count(), 1);
  EXPECT_EQ(links->Items(0)->Item(), manager->GetItemByName(L"btnHelp"));
}

TEST(dxBarManagerLoading, CategoryItemVisibilityOfTheDefinitionReachesItsItems) {
  // The stored number for the one category changes from 2, which the settings test reads as
  // ivAlways, to 0, expected as ivNever. All eleven items belong to category 0, so no link on the
  // toolbar stays visible.
  const std::string text =
      Replaced(kMainWindowBarsDefinition, "Categories.ItemsVisibles = (\n      2)", "Categories.ItemsVisibles = (\n      0)");
  TObjectPtr<TBarTestForm> form(ReadBarForm(text));
  TdxBarManager* manager = ManagerOf(form.get());
  EXPECT_EQ(manager->Categories()->ItemsVisible(0), ivNever);
  EXPECT_EQ(manager->GetItemByName(L"btnExit")->Visible(), ivNever);
  EXPECT_EQ(manager->Bars()->Items(0)->ItemLinks()->VisibleItemCount(), 0);
  // Written back as it was read.
  const String written = stdtest::WriteDefinition(form.get());
  // The writer ends its lines with a carriage return and a line feed, whereas the definition given
  // to the reader here has line feeds alone.
  EXPECT_NE(written.find(L"Categories.ItemsVisibles = (\r\n      0)"), String::npos);
}

TEST(dxBarManagerLoading, ToolbarsOfAnOldDefinitionAreRead) {
  std::string text = kMainWindowBarsDefinition;
  // Puts the older form of toolbar storage, a collection property of the manager, into a
  // definition that also has its toolbar as a child object. The second entry has no name, so the
  // read has to cope with that as well.
  text = Replaced(text, "    DockControlHeights = (\n",
                  "    Bars = <\n"
                  "      item\n"
                  "        Name = 'OldTools'\n"
                  "        Caption = 'Old tools'\n"
                  "        DockingStyle = dsBottom\n"
                  "      end\n"
                  "      item\n"
                  "        Caption = 'Old menu'\n"
                  "      end>\n"
                  "    DockControlHeights = (\n");
  TObjectPtr<TBarTestForm> form(ReadBarForm(text));
  TdxBars* bars = ManagerOf(form.get())->Bars();
  // The child toolbar comes after the collection's two.
  ASSERT_EQ(bars->Count(), 3);
  EXPECT_EQ(bars->Items(0)->Caption(), L"Old tools");
  // The entry's name is kept aside: the toolbar stays the component the form knows.
  EXPECT_NE(bars->Items(0)->Name(), L"OldTools");
  EXPECT_EQ(bars->Items(0)->OldName(), L"OldTools");
  EXPECT_EQ(bars->Items(0)->DockingStyle(), dsBottom);
  EXPECT_EQ(bars->Items(1)->Caption(), L"Old menu");
  // Never written again.
  EXPECT_EQ(stdtest::WriteDefinition(form.get()).find(L"Bars = <"), String::npos);
}

TEST(dxBarManagerLoading, MalformedDockHeightsFailTheReadCleanly) {
  // Removes the last of the four sizes, leaving 0, 0, 27. A list of the wrong length makes the
  // read raise an error, unlike a single size out of range, which the next test shows to be
  // tolerated.
  const std::string text = Replaced(kMainWindowBarsDefinition, "      27\n      0)", "      27)");
  // The form is freed inside the lambda so that it does not leak if the read succeeds against
  // expectation.
  EXPECT_NE(RaisedMessage([&] { TObject::Free(ReadBarForm(text)); }), L"<no error>");
}

// A stored dock size no window can have is damage in that one value: its dock
// keeps the size it has, while the other sizes and the rest of the form read.
TEST(dxBarManagerLoading, DockHeightsOutOfRangeLeaveOnlyTheirDockAsItIs) {
  // Values are stored as left, right, top, bottom. The largest size taken is 32767; 32768 and
  // negative ones are passed over, as are numbers such as 9999999999 that do not fit in 32 bits. A
  // dock passed over stays at 0, the size it has in a new manager, even the top one whose designed
  // size is 27.
  const struct {
    const char* stored[4];
    int left, right, top, bottom;
  } cases[] = {
      {{"-1", "5", "27", "6"}, 0, 5, 27, 6},
      {{"2147483647", "0", "-2147483648", "32767"}, 0, 0, 0, 32767},
      {{"32768", "9999999999", "27", "-9999999999"}, 0, 0, 27, 0},
      {{"0", "0", "0", "0"}, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.stored[0]) + " " + c.stored[1] + " " + c.stored[2] + " " + c.stored[3]);
    std::string list = "    DockControlHeights = (\n";
    // The closing bracket belongs to the last value's line, so the first three lines end in a
    // plain line break and the fourth in a bracket and a break. The result has the same layout as
    // the text it replaces.
    for (int i = 0; i < 4; ++i) list += std::string("      ") + c.stored[i] + (i < 3 ? "\n" : ")\n");
    const std::string text = Replaced(kMainWindowBarsDefinition,
                                      "    DockControlHeights = (\n      0\n      0\n      27\n      0)\n", list);
    TObjectPtr<TBarTestForm> form;
    ASSERT_EQ(RaisedMessage([&] { form.reset(ReadBarForm(text)); }), L"<no error>");
    TdxBarManager* manager = ManagerOf(form.get());
    EXPECT_EQ(manager->Bars()->Count(), 1);
    EXPECT_EQ(manager->ItemCount(), 11);
    const int sizes[] = {c.left, c.right, c.top, c.bottom};
    // Same order as the stored list, so that the loop can check each dock and build the expected
    // written text in a single pass.
    const TdxBarDockingStyle sides[] = {dsLeft, dsRight, dsTop, dsBottom};
    String written = L"DockControlHeights = (";
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(manager->Bars()->DockControls(sides[i])->DockSize(), sizes[i]) << i;
      written += L"\r\n      " + IntToStr(sizes[i]);
    }
    // Saved again with the sizes the docks have, the damage gone.
    EXPECT_NE(stdtest::WriteDefinition(form.get()).find(written + L")"), String::npos);
  }
}

TEST(dxBarManagerLoading, ChildrenAndTheirOrder) {
  const std::string text = Replaced(kMainWindowBarsDefinition,
                                    "    object btnHelp: TdxBarButton\n"
                                    "      Caption = #36828#31243#21327#21161\n"
                                    "      Category = 0\n",
                                    "    object btnHelp: TdxBarButton\n"
                                    "      Caption = #36828#31243#21327#21161\n"
                                    "      Category = -1\n");
  TObjectPtr<TBarTestForm> form(ReadBarForm(text));
  TdxBarManager* manager = ManagerOf(form.get());
  TdxBarGroup* first = manager->CreateGroup();
  TdxBarGroup* second = manager->CreateGroup();
  first->SetName(L"grpFirst");
  second->SetName(L"grpSecond");
  // The manager's children: its toolbars, then its items but those of a
  // negative category (as the MDI system-menu items are), then its groups.
  std::vector<String> children;
  // Names are gathered in the order the manager hands its children out, the order in which they
  // would be written. btnHelp, now in category -1, must not appear, leaving 1 toolbar, 10 items
  // and 2 groups.
  manager->GetChildren([&](TComponent* AChild) { children.push_back(AChild->Name()); }, form.get());
  // The items follow the manager's order and not that of the toolbar: dxBarButton1 is the fourth
  // link but comes after dxBarButton12 here.
  const std::vector<String> expected{L"ExpMenu",      L"btnChangePwd", L"btnChangeUser", L"btnLogout",
                                     L"dxBarButton7", L"dxBarButton9", L"dxBarButton12", L"dxBarButton1",
                                     L"btnConfig2",   L"btnPassword",  L"btnExit",       L"grpFirst",
                                     L"grpSecond"};
  EXPECT_EQ(children, expected);
  EXPECT_EQ(manager->GetChildOwner(), form.get());
  // The designer's child order counts the toolbars first, then the items,
  // then the groups.
  const int bars = manager->Bars()->Count(), items = manager->ItemCount();
  TdxBarItem* exit = manager->GetItemByName(L"btnExit");
  // The position given spans all the children, so the toolbars are subtracted to get the item's
  // index: bars + 1 becomes item 1. In the same way, bars + items below becomes group 0.
  manager->SetChildOrder(exit, bars + 1);
  EXPECT_EQ(manager->Items(1), exit);
  manager->SetChildOrder(second, bars + items);
  EXPECT_EQ(manager->Groups(0), second);
  EXPECT_EQ(manager->Groups(1), first);
}

// A form the designer holds while it reads its definition.
class TDesignLoadedBarForm : public TBarTestForm {
  // The designing state is set in the constructor, so it already holds when the definition is read
  // into the form. Setting it after the read would be too late for what the manager does at the
  // end of loading.
  DECLARE_CLASS(TDesignLoadedBarForm, TBarTestForm)
  explicit TDesignLoadedBarForm(TComponent* AOwner) : TBarTestForm(AOwner) { SetDesigning(true); }
};
IMPLEMENT_CLASS(TDesignLoadedBarForm, TBarTestForm, nullptr)

TBarTestForm* ReadDesignedBarForm(const std::string& AText) {
  // The design-time counterpart of ReadBarForm; the caller owns the form it returns.
  return ReadBarFormInto(Make<TDesignLoadedBarForm>(nullptr), AText);
}

// Holds the reply to give and records what was asked. Texts grows by one with each question, so
// its size also tells how often the user would have been asked.
struct TBrokenLinksQuestions {
  int Answer = IDNO;
  std::vector<String> Texts;
  String Caption;
  UINT Flags = 0;
};
// The hook takes the address of a plain function, which cannot carry state of its own, so reply
// and record are shared through this single instance. It lasts across tests, and each case has to
// reset it first.
TBrokenLinksQuestions& BrokenLinksQuestions() {
  static TBrokenLinksQuestions questions;
  return questions;
}
// Takes the place of the message box: it notes the question and returns the prepared button code
// at once, so no test waits for a user.
int AnswerBrokenLinksQuestion(const String& AText, const String& ACaption, UINT AFlags) {
  TBrokenLinksQuestions& q = BrokenLinksQuestions();
  q.Texts.push_back(AText);
  q.Caption = ACaption;
  q.Flags = AFlags;
  return q.Answer;
}

TEST(dxBarManagerLoading, DesignedLoadSortsTheItemsByCategoryKeepingTheirOrder) {
  // A second category needs an entry in each of the three parallel lists, names, item visibility
  // and visibility, which is why the definition is changed in three places.
  std::string text = Replaced(kMainWindowBarsDefinition, "      'Default')", "      'Default'\n      'Tools')");
  text = Replaced(text, "Categories.ItemsVisibles = (\n      2)", "Categories.ItemsVisibles = (\n      2\n      2)");
  text = Replaced(text, "Categories.Visibles = (\n      True)", "Categories.Visibles = (\n      True\n      True)");
  // Moves two items into the new category. Each is found by its stored caption together with the
  // category line; the last character, 0, is cut off and 1 put in its place, so "Category = 0"
  // becomes "Category = 1".
  for (const char* caption : {"#35746#21333#26597#35810\n      Category = 0", "#29983#20135#25490#21333\n      Category = 0"})
    text = Replaced(text, caption, std::string(caption, std::string(caption).size() - 1) + "1");
  auto names = [](TdxBarManager* AManager) {
    std::vector<String> result;
    for (int i = 0; i < AManager->ItemCount(); ++i) result.push_back(AManager->Items(i)->Name());
    return result;
  };
  TObjectPtr<TBarTestForm> running(ReadBarForm(text));
  const std::vector<String> stored = names(ManagerOf(running.get()));
  ASSERT_EQ(stored.size(), 11u);
  // At run time the items keep the order of the definition.
  EXPECT_EQ(stored[0], L"btnChangePwd");
  EXPECT_EQ(ManagerOf(running.get())->Items(0)->Category(), 1);
  TObjectPtr<TBarTestForm> designed(ReadDesignedBarForm(text));
  const std::vector<String> sorted = names(ManagerOf(designed.get()));
  std::vector<String> expected(stored.begin(), stored.end());
  // Works out the expected order from the stored one: the two items moved to category 1 are taken
  // out and appended in the order they had. The nine of category 0 keep theirs, so a sort that
  // shuffled equal items would fail.
  std::erase(expected, String(L"btnChangePwd"));
  std::erase(expected, String(L"btnLogout"));
  expected.push_back(L"btnChangePwd");
  expected.push_back(L"btnLogout");
  EXPECT_EQ(sorted, expected);
}

TEST(dxBarManagerLoading, DesignedLoadAsksWhetherBrokenLinksGo) {
  // Link 2 names no existing item and is the one broken link. Yes removes it and leaves 10, No
  // keeps all 11, and Cancel makes the read itself fail, so there is no form whose links could be
  // counted.
  const std::string text = Replaced(kMainWindowBarsDefinition, "ItemName = 'btnLogout'", "ItemName = 'noSuchItem'");
  // The replacement lasts as long as this object, so it stays in place for all the cases below.
  TScopedHook<TdxBarBrokenLinksQuestion> question(dxBarBrokenLinksQuestion(), &AnswerBrokenLinksQuestion);
  struct TCase {
    bool Designed;
    int Answer;
    bool Asked, Loads;
    int Links;
  } cases[] = {
      {false, IDYES, false, true, 11},  // at run time nothing is asked
      {true, IDYES, true, true, 10},
      {true, IDNO, true, true, 11},
      {true, IDCANCEL, true, false, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "designed " << c.Designed << ", answer " << c.Answer);
    BrokenLinksQuestions() = {};
    BrokenLinksQuestions().Answer = c.Answer;
    TObjectPtr<TBarTestForm> form;
    const String raised = RaisedMessage([&] { form.reset(c.Designed ? ReadDesignedBarForm(text) : ReadBarForm(text)); });
    EXPECT_EQ(raised == L"<no error>", c.Loads) << Utf8(raised);
    const TBrokenLinksQuestions& q = BrokenLinksQuestions();
    ASSERT_EQ(q.Texts.size(), c.Asked ? 1u : 0u);
    if (c.Asked) {
      // The designer reads the root without its stored name: the path starts with the dot.
      EXPECT_EQ(q.Texts[0],
                L".BarManager has broken bar item links. These links are not associated with any bar item, and "
                L"may cause problems when creating a bar layout.\r\n\r\nDo you want to delete broken bar item links?");
      EXPECT_EQ(q.Caption, L"DodivedEvar");
      EXPECT_EQ(q.Flags, static_cast<UINT>(MB_YESNOCANCEL | MB_ICONWARNING));
    }
    // After a cancelled load the pointer is empty, and the checks below would go through it.
    if (!c.Loads) continue;
    TdxBarItemLinks* links = ManagerOf(form.get())->Bars()->Items(0)->ItemLinks();
    EXPECT_EQ(links->Count(), c.Links);
    // With the broken link deleted, the following one has moved to index 2 and has an item. If it
    // was kept, the link at index 2 is still the one without.
    EXPECT_EQ(links->Items(2)->Item() != nullptr, c.Links == 10);
  }
}

}  // namespace

// The designer's load deletes the broken links it was asked about; the first
// one's OnItemLinkDelete frees the manager or the form. The deletion ends
// there and touches neither the other broken links nor the manager again.
TEST(dxBarManagerLoading, BrokenLinksDeletedWhoseHandlerFreesTheManagerOrTheForm) {
  // Two links are broken, at index 2 and index 9, so that a second one is still waiting when the
  // handler for the first frees the manager or the form.
  std::string text = Replaced(kMainWindowBarsDefinition, "ItemName = 'btnLogout'", "ItemName = 'noSuchItem'");
  text = Replaced(text, "ItemName = 'btnHelp'", "ItemName = 'noOtherItem'");
  text = Replaced(text, "    CanCustomize = False\n", "    CanCustomize = False\n    OnItemLinkDelete = LinkEvent\n");
  TScopedHook<TdxBarBrokenLinksQuestion> question(dxBarBrokenLinksQuestion(), &AnswerBrokenLinksQuestion);
  for (bool wholeForm : {false, true}) {
    SCOPED_TRACE(wholeForm ? "the form freed" : "the manager freed");
    BrokenLinksQuestions() = {};
    BrokenLinksQuestions().Answer = IDYES;
    THeapGuard guard;
    TBarTestForm* form = Make<TDesignLoadedBarForm>(nullptr);
    int calls = 0;
    form->LinkEventWork = [&](TdxBarManager* AManager) {
      // Nothing is freed from the second call on. The flag and the counter are locals declared
      // outside the handler, so they remain usable after the form that holds the handler is gone.
      if (calls++) return;
      if (wholeForm)
        TObject::Free(std::exchange(form, nullptr));
      else
        TObject::Free(AManager);
    };
    ReadBarFormInto(form, text);
    // One question covers both broken links; it is not put once per link.
    EXPECT_EQ(BrokenLinksQuestions().Texts.size(), 1u);
    EXPECT_GE(calls, 1);
    // A null pointer means that the handler freed the form and nothing is left to examine.
    // Otherwise the form outlived its manager and still has to be freed here.
    if (form) {
      EXPECT_EQ(ManagerOf(form), nullptr);
      TObject::Free(form);
    }
  }
}
