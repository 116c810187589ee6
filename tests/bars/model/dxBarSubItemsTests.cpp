// Sub items and container items of the bar model: the generated links of
// list and container items where they are placed, the list's numbering,
// check and chosen line, shortcuts of sub items and their own links, the
// detaching toolbar, recursive menus and the links' layout storage.
#include "tests/bars/model/dxBarTestSupport.h"
#include "tests/support/TestObjects.h"

#include "bars/model/dxBarSubItems.h"
#include "platform/core/IniFiles.h"
#include "platform/core/Lists.h"
#include "platform/core/StringLists.h"
#include "platform/gui/Menus.h"

#include "tests/support/SysCommandWindow.h"

#include <gtest/gtest.h>

namespace {

// Checks bar items that put links of their own making into a toolbar. Most placement tests call
// AddContainedLinks and RemoveContainedLinks directly, passing the index where the generated links
// start and the container's own link, then compare the row as Captions() spells it. Handlers bound
// to one shared log show which events fired and in what order. The remaining tests cover clicks
// and shortcuts, toolbar references, refusal of cycles, saved layouts, a round trip through
// definition text, and a sub item filled from a real Windows system menu.
constexpr TShortCut kSubItemCtrlQ = 0x4000 | 'Q';
// In a TShortCut 0x4000 is the Ctrl bit and the low byte the key code, which for a letter is its
// upper-case character.
constexpr TShortCut kSubItemCtrlW = 0x4000 | 'W';

// Each handler has the signature of the event it is bound to and appends one tag, so a whole click
// or placement can be compared as a sequence.
struct TSubItemClickLog : TObject {
  std::vector<String> Log;
  void ListClick(TObject*) { Log.push_back(L"list"); }
  void ButtonClick(TObject*) { Log.push_back(L"button"); }
  void SubClick(TObject*) { Log.push_back(L"sub"); }
  void ManagerClick(TdxBarManager*, TdxBarItem* AItem) { Log.push_back(L"manager " + AItem->Name()); }
  void GetData(TObject*) {
    Log.push_back(L"data");
    // Logged before raising, so even a failing run leaves its "data" entry.
    if (Fail) throw Exception(L"no data");
  }
  void DisplayText(TObject*, int AIndex, String& AText) {
    // Only index 1 is replaced; for other indexes the text stays as it was passed in, which lets
    // one placement show both outcomes.
    if (AIndex == 1) AText = L"second";
  }
  bool Fail = false;
};

class dxBarSubItemsTest : public ::testing::Test {
 protected:
  // The names matter: saved layouts use them in section names such as
  // "Form1.BarManager.SubItem_mnuFile". The toolbar made here has index 0 in the manager.
  void SetUp() override {
    form.reset(Make<TBarTestForm>(nullptr));
    form->SetName(L"Form1");
    manager = Make<TdxBarManager>(form.get());
    manager->SetName(L"BarManager");
    bar = manager->AddToolBar();
  }

  template <class T>
  T* AddItem(const String& AName) {
    // The cast holds because the manager is asked for T's own class.
    auto* item = static_cast<T*>(manager->AddItem(T::StaticClass()));
    item->SetName(AName);
    return item;
  }

  TdxBarListItem* MakeList(std::initializer_list<const Char*> ALines) {
    auto* list = AddItem<TdxBarListItem>(L"lstRecent");
    for (const Char* line : ALines) list->Items()->Add(line);
    return list;
  }

  // Captions of the links, with "|" before a link that begins a group.
  static std::vector<String> Captions(TdxBarItemLinks* ALinks) {
    std::vector<String> result;
    for (int i = 0; i < ALinks->Count(); ++i) {
      TdxBarItemLink* link = ALinks->Items(i);
      // "?" marks a link without an item, while an empty string means an item without a caption,
      // as container links often have here.
      result.push_back((link->StoredBeginGroup() ? L"|" : L"") + (link->Item() ? link->Item()->Caption() : L"?"));
    }
    return result;
  }

  TObjectPtr<TBarTestForm> form;
  TdxBarManager* manager = nullptr;
  TdxBar* bar = nullptr;
  TSubItemClickLog log;
};

TEST_F(dxBarSubItemsTest, ListLinesBecomeNumberedButtonsWhereTheListIsPlaced) {
  TdxBarListItem* list = MakeList({L"a", L"-", L"b", L"c"});
  bar->ItemLinks()->Add(manager->AddButton())->Item()->SetCaption(L"first");
  TdxBarItemLink* containerLink = bar->ItemLinks()->Add(list);
  // Index 0 is "first" and index 1 the container's link, so the lines go in from index 2, right
  // behind it.
  list->AddContainedLinks(bar->ItemLinks(), 2, containerLink, true);
  // The "-" line makes no link: it turns into a group start on "b", and the numbering runs on
  // without a gap.
  EXPECT_EQ(Captions(bar->ItemLinks()), (std::vector<String>{L"first", L"", L"|&1 a", L"|&2 b", L"&3 c"}));
  for (int i = 2; i < 5; ++i) {
    EXPECT_EQ(bar->ItemLinks()->Items(i)->OriginalItemLink(), containerLink);
    EXPECT_EQ(bar->ItemLinks()->Items(i)->Item()->Tag(), i == 2 ? 0 : i - 1);  // the line index
  }
  // The buttons are the list's own: never stored, never listed.
  EXPECT_EQ(list->ItemList()->Count(), 3);
  EXPECT_EQ(manager->ItemList()->IndexOf(list->ItemList()->Items(0)), -1);
  list->SetItemIndex(3);
  EXPECT_EQ(list->DataIndex(), 2);

  list->RemoveContainedLinks(bar->ItemLinks(), 2);
  // Only the generated links go; the container's own link stays, with its empty caption.
  EXPECT_EQ(Captions(bar->ItemLinks()), (std::vector<String>{L"first", L""}));
  // Without numbers the caption is the line alone.
  list->SetShowNumbers(false);
  list->AddContainedLinks(bar->ItemLinks(), 2, containerLink, false);
  EXPECT_EQ(Captions(bar->ItemLinks()), (std::vector<String>{L"first", L"", L"|a", L"|b", L"c"}));
}

TEST_F(dxBarSubItemsTest, ButtonNumbersRunFromOneToNineThenOnInLetters) {
  // Numbers 0 to 8 give the digits 1 to 9. From 9 on the character code is number + 56, so 9 gives
  // 65, "A". Number 55240 would reach 0xD800, so the 2048 surrogate codes are skipped and it gives
  // 0xE000. Past 0xFFFF a surrogate pair is written: 65480 + 56 + 2048 is 0x10800, or D802 DC00,
  // where a 16-bit sum without the skip would be zero. Number 1112007 reaches the last code point,
  // 0x10FFFF, and the next one gets no prefix.
  const std::pair<int, const Char*> cases[] = {{0, L"&1 "}, {8, L"&9 "}, {9, L"&A "}, {10, L"&B "},
                                                {34, L"&Z "}, {35, L"&[ "},
                                                // Long lists: no surrogate half alone, no code wrapped to zero.
                                                {55239, L"&\xD7FF "}, {55240, L"&\xE000 "},
                                                {63431, L"&\xFFFF "}, {63432, L"&\xD800\xDC00 "},
                                                {65480, L"&\xD802\xDC00 "}, {1112007, L"&\xDBFF\xDFFF "},
                                                {1112008, L""}};
  for (const auto& [number, prefix] : cases) EXPECT_EQ(TdxBarListItem::NumberPrefix(number), prefix) << number;
}

TEST_F(dxBarSubItemsTest, DataIndexCountsButtonsNotSeparatorLines) {
  TdxBarListItem* list = MakeList({L"a", L"-", L"b", L"c"});
  // ItemIndex -> DataIndex
  const std::pair<int, int> reads[] = {{-1, -1}, {0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, -1}};
  for (const auto& [index, data] : reads) {
    list->SetItemIndex(index);
    EXPECT_EQ(list->DataIndex(), data) << index;
  }
  // DataIndex -> ItemIndex; beyond the buttons no line is selected (never
  // an index past the lines).
  const std::pair<int, int> writes[] = {{0, 0}, {1, 2}, {2, 3}, {5, -1}, {-1, -1}};
  for (const auto& [data, index] : writes) {
    list->SetDataIndex(data);
    EXPECT_EQ(list->ItemIndex(), index) << data;
  }
  list->Items()->Clear();
  // With no lines even data index 0 has no button, so the selection is cleared.
  list->SetDataIndex(0);
  EXPECT_EQ(list->ItemIndex(), -1);
}

TEST_F(dxBarSubItemsTest, ChosenLineIsCheckedAndClickFiresTheListsEvents) {
  TdxBarListItem* list = MakeList({L"a", L"-", L"b", L"c"});
  list->SetShowCheck(true);
  list->SetItemIndex(2);
  list->OnClick = TNotifyEvent::Bind<&TSubItemClickLog::ListClick>(&log);
  manager->OnClickItem = TdxBarClickItemEvent::Bind<&TSubItemClickLog::ManagerClick>(&log);
  TdxBarItemLink* containerLink = bar->ItemLinks()->Add(list);
  list->AddContainedLinks(bar->ItemLinks(), 1, containerLink, true);
  // k counts buttons, so 0, 1 and 2 are "a", "b" and "c". The list is asked afresh at each call,
  // so the lambda keeps working after a new placement.
  auto button = [&](int k) { return static_cast<TdxBarButton*>(list->ItemList()->Items(k)); };
  // Item index 2 is line "b", which is button 1.
  EXPECT_EQ(button(1)->ButtonStyle(), bsChecked);
  EXPECT_TRUE(button(1)->Down());
  EXPECT_FALSE(button(0)->Down());

  // Choosing "c" (line 3): the list's own click path runs, not the button's.
  button(2)->Click();
  EXPECT_EQ(list->ItemIndex(), 3);
  // The manager hears of the generated button first, which has no name, hence the bare "manager ".
  // The list's own click follows, and its OnClick comes last.
  EXPECT_EQ(log.Log, (std::vector<String>{L"manager ", L"manager lstRecent", L"list"}));

  // The check follows the chosen line at the next placement.
  list->RemoveContainedLinks(bar->ItemLinks(), 1);
  list->AddContainedLinks(bar->ItemLinks(), 1, containerLink, true);
  EXPECT_FALSE(button(1)->Down());
  EXPECT_TRUE(button(2)->Down());

  // A list disabled while its lines stand offers none of them; enabled
  // again, all of them.
  for (const bool enabled : {false, true}) {
    // No new placement happens between the two passes, so the change must reach buttons that are
    // already in the toolbar.
    list->SetEnabled(enabled);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(button(k)->Enabled(), enabled) << k;
  }
}

// Lines that change while their buttons are placed must not leave a
// placement reading buttons that are not there.
TEST_F(dxBarSubItemsTest, LinesChangedAfterPlacementMakeNewButtons) {
  TdxBarListItem* list = MakeList({L"a"});
  TdxBarItemLink* containerLink = bar->ItemLinks()->Add(list);
  list->AddContainedLinks(bar->ItemLinks(), 1, containerLink, true);
  list->Items()->Add(L"b");
  list->Items()->Add(L"c");
  // The list now has three lines but only one link was placed, so the removal must not go by the
  // number of lines.
  list->RemoveContainedLinks(bar->ItemLinks(), 1);
  list->AddContainedLinks(bar->ItemLinks(), 1, containerLink, true);
  EXPECT_EQ(Captions(bar->ItemLinks()), (std::vector<String>{L"", L"|&1 a", L"&2 b", L"&3 c"}));
  // A line taken away: the removal takes the placed links by what they stand for.
  list->Items()->Delete(0);
  list->RemoveContainedLinks(bar->ItemLinks(), 1);
  // Three links stood for what are now two lines; a removal that counted lines would leave one
  // behind. Only the container's link remains.
  EXPECT_EQ(bar->ItemLinks()->Count(), 1);
}

TEST_F(dxBarSubItemsTest, ContainerInsertsCopiesOfItsVisibleLinks) {
  auto* container = AddItem<TdxBarContainerItem>(L"cntTools");
  TdxBarButton* cut = manager->AddButton();
  cut->SetCaption(L"Cut");
  TdxBarButton* hidden = manager->AddButton();
  hidden->SetCaption(L"Hidden");
  TdxBarButton* paste = manager->AddButton();
  paste->SetCaption(L"Paste");
  container->ItemLinks()->Add(cut);
  // The link is hidden, not its button, and that is enough to keep it out of the copies.
  container->ItemLinks()->Add(hidden)->SetVisible(false);
  // A user caption belongs to the link, so it has to be copied along. Captions() reads the item's
  // caption and still shows "Paste", which is why the copy's user caption is checked separately.
  container->ItemLinks()->Add(paste)->SetUserCaption(L"Paste here");
  container->OnGetData = TNotifyEvent::Bind<&TSubItemClickLog::GetData>(&log);

  TdxBarItemLink* containerLink = bar->ItemLinks()->Add(container);
  bar->ItemLinks()->Add(manager->AddButton())->Item()->SetCaption(L"last");
  // "last" stands at index 1 before the call and is pushed to 3 by the two copies.
  container->AddContainedLinks(bar->ItemLinks(), 1, containerLink, true);
  EXPECT_EQ(Captions(bar->ItemLinks()), (std::vector<String>{L"", L"|Cut", L"Paste", L"last"}));
  EXPECT_EQ(bar->ItemLinks()->Items(2)->UserCaption(), L"Paste here");
  EXPECT_EQ(bar->ItemLinks()->Items(1)->OriginalItemLink(), containerLink);
  // One placement asks for data once, however many links it copies.
  EXPECT_EQ(log.Log, std::vector<String>{L"data"});
  container->RemoveContainedLinks(bar->ItemLinks(), 1);
  EXPECT_EQ(Captions(bar->ItemLinks()), (std::vector<String>{L"", L"last"}));

  // Its own links are shown as they are.
  container->AddContainedLinks(container->ItemLinks(), 0, containerLink, false);
  // Inserting the container's links into their own collection would double them; the count stays
  // at 3, the hidden link included.
  EXPECT_EQ(container->ItemLinks()->Count(), 3);
}

TEST_F(dxBarSubItemsTest, DisplayableContentOfContainers) {
  auto* container = AddItem<TdxBarContainerItem>(L"cntTools");
  EXPECT_FALSE(container->HasVisibleContainedItem());  // no links
  TdxBarItemLink* empty = container->ItemLinks()->Add();
  // An empty link counts as content; once it has an item, that item's visibility decides.
  EXPECT_TRUE(container->HasVisibleContainedItem());   // links, none with an item
  TdxBarButton* button = manager->AddButton();
  empty->SetItem(button);
  button->SetVisible(ivNever);
  EXPECT_FALSE(container->HasVisibleContainedItem());
  EXPECT_FALSE(container->ActuallyVisible());
  container->OnGetData = TNotifyEvent::Bind<&TSubItemClickLog::GetData>(&log);
  // The only button is still invisible, but with an OnGetData handler the container is offered
  // anyway, since the handler may supply content when it runs.
  EXPECT_TRUE(container->ActuallyVisible());

  TdxBarListItem* list = MakeList({});
  EXPECT_FALSE(list->ActuallyVisible());
  list->Items()->Add(L"a");
  EXPECT_TRUE(list->ActuallyVisible());
  auto* pane = AddItem<TdxBarExtraPaneListItem>(L"pane");
  EXPECT_FALSE(pane->ActuallyVisible());
  // The caption alone is enough here, for the pane turns it into a label even when it has no
  // lines.
  pane->SetCaption(L"Recent Documents");
  EXPECT_TRUE(pane->ActuallyVisible());
}

TEST_F(dxBarSubItemsTest, FailingGetDataEndsItsRunAndRebuildsWaitForIt) {
  TdxBarListItem* list = MakeList({L"a"});
  list->OnGetData = TNotifyEvent::Bind<&TSubItemClickLog::GetData>(&log);
  log.Fail = true;
  TdxBarItemLink* containerLink = bar->ItemLinks()->Add(list);
  EXPECT_EQ(RaisedMessage([&] { list->AddContainedLinks(bar->ItemLinks(), 1, containerLink, true); }), L"no data");
  // The exception left through the placement, so the running flag has to be cleared on the way out
  // as well as on a normal return.
  EXPECT_FALSE(list->InOnGetData());
  log.Fail = false;
  list->AddContainedLinks(bar->ItemLinks(), 1, containerLink, true);
  // The container's link and one line: the failed attempt left no link behind, and the second one
  // was not blocked by it.
  EXPECT_EQ(bar->ItemLinks()->Count(), 2);
}

TEST_F(dxBarSubItemsTest, ExtraPaneShowsACaptionLabelAndFileNamesWithoutExtension) {
  auto* pane = AddItem<TdxBarExtraPaneListItem>(L"pane");
  pane->SetCaption(L"Recent");
  struct TEntry {
    const Char* Line;
    const Char* DisplayText;
    int ImageIndex;
  };
  auto entries = MakeOwned<TdxBarExtraPaneItems>(nullptr);
  // Three ways to a caption: from the file name, from the event (index 1), and from the entry's
  // own display text.
  for (const TEntry& e : {TEntry{L"C:\\orders\\march.xls", L"", -1}, TEntry{L"C:\\b.txt", L"", 3},
                          TEntry{L"C:\\c.doc", L"Third", -1}}) {
    TdxBarExtraPaneItem* entry = entries->Add();
    entry->SetText(e.Line);
    entry->SetDisplayText(e.DisplayText);
    entry->SetImageIndex(e.ImageIndex);
    // The entry travels as the object beside its line, which is how the pane gets at the display
    // text and image.
    pane->Items()->AddObject(e.Line, entry);
  }
  pane->OnGetDisplayText = TdxBarExtraPaneGetDisplayTextEvent::Bind<&TSubItemClickLog::DisplayText>(&log);
  TdxBarItemLink* containerLink = bar->ItemLinks()->Add(pane);
  pane->AddContainedLinks(bar->ItemLinks(), 1, containerLink, true);
  // The first "Recent" is the pane's own link, the second the label made from its caption. The
  // label takes no number, so the files count from 1, and the first file begins a group. "march"
  // is the path without folder and extension.
  EXPECT_EQ(Captions(bar->ItemLinks()),
            (std::vector<String>{L"Recent", L"Recent", L"|&1 march", L"&2 second", L"&3 Third"}));
  auto* second = static_cast<TdxBarButton*>(bar->ItemLinks()->Items(3)->Item());
  EXPECT_EQ(second->ImageIndex(), 3);
  EXPECT_EQ(second->PaintStyle(), psCaptionGlyph);
  // The hint keeps the full line, although the event replaced the caption.
  EXPECT_EQ(second->Hint(), L"C:\\b.txt");
  // A second placement makes one label, not two.
  pane->RemoveContainedLinks(bar->ItemLinks(), 1);
  // The removal takes the label as well as the three files.
  EXPECT_EQ(bar->ItemLinks()->Count(), 1);
  pane->AddContainedLinks(bar->ItemLinks(), 1, containerLink, true);
  // One label and three files; a label kept from the first placement would make it five.
  EXPECT_EQ(pane->ItemList()->Count(), 4);
}

TEST_F(dxBarSubItemsTest, SubItemIgnoresClicksAndShortcutsButItsLinksTakeTheirs) {
  auto* sub = AddItem<TdxBarSubItem>(L"mnuFile");
  sub->SetShortCut(kSubItemCtrlQ);
  sub->OnClick = TNotifyEvent::Bind<&TSubItemClickLog::SubClick>(&log);
  TdxBarButton* open = manager->AddButton();
  open->SetShortCut(kSubItemCtrlW);
  open->OnClick = TNotifyEvent::Bind<&TSubItemClickLog::ButtonClick>(&log);
  sub->ItemLinks()->Add(open);
  bar->ItemLinks()->Add(sub);
  // Neither a plain click nor the sub item's own shortcut may reach OnClick, so the log must still
  // be empty below.
  sub->Click();
  EXPECT_FALSE(sub->ExecuteShortCut(kSubItemCtrlQ));
  EXPECT_TRUE(log.Log.empty());
  // The toolbar holds only the sub item, so the shortcut is found by going down into that item's
  // links.
  EXPECT_TRUE(bar->ItemLinks()->ExecuteShortCut(kSubItemCtrlW));
  EXPECT_EQ(log.Log, std::vector<String>{L"button"});
  // Opening it (the control's path) is a direct click.
  sub->DirectClick();
  EXPECT_EQ(log.Log, (std::vector<String>{L"button", L"sub"}));
}

TEST_F(dxBarSubItemsTest, DetachingBarFollowsTheManagersToolbars) {
  auto* sub = AddItem<TdxBarSubItem>(L"mnuFile");
  TdxBar* second = manager->AddToolBar();
  // Two toolbars exist, so 0 and 1 are valid and 2 is the first index past the end. An index
  // outside the range reads back as -1.
  for (int outOfRange : {-2, 2, 7}) {
    sub->SetDetachingBar(outOfRange);
    EXPECT_EQ(sub->DetachingBar(), -1) << outOfRange;
  }
  sub->SetDetachingBar(1);
  EXPECT_EQ(sub->GetDetachingBar(), second);
  sub->SetDetachingBar(0);
  EXPECT_EQ(sub->GetDetachingBar(), bar);
  // The other toolbar now moves up to index 0. The expected -1 shows that the sub item refers to
  // the toolbar object itself; a kept number would quietly point at the wrong one.
  TObject::Free(bar);
  EXPECT_EQ(sub->DetachingBar(), -1);
  EXPECT_EQ(sub->GetDetachingBar(), nullptr);
  // A sub item that goes first leaves no reference in the toolbar.
  sub->SetDetachingBar(0);
  // The sub item goes before the toolbar it refers to, so freeing that toolbar next would touch a
  // dead item if it still held a reference back.
  TObject::Free(sub);
  TObject::Free(second);
}

TEST_F(dxBarSubItemsTest, NegativeBarSizeIsKeptAsZero) {
  auto* sub = AddItem<TdxBarSubItem>(L"mnuFile");
  sub->SetBarSize(-5);
  EXPECT_EQ(sub->BarSize(), 0);
  sub->SetBarSize(24);
  EXPECT_EQ(sub->BarSize(), 24);
}

TEST_F(dxBarSubItemsTest, RecursiveMenusAreRefused) {
  auto* file = AddItem<TdxBarSubItem>(L"mnuFile");
  auto* recent = AddItem<TdxBarSubItem>(L"mnuRecent");
  file->ItemLinks()->Add(recent);
  // mnuFile already holds mnuRecent, so this link would close a loop of two menus; the next line
  // tries the shortest loop, a menu within itself.
  EXPECT_EQ(RaisedMessage([&] { recent->ItemLinks()->Add(file); }), L"You cannot create recursive menus");
  EXPECT_EQ(RaisedMessage([&] { file->ItemLinks()->Add(file); }), L"You cannot create recursive menus");
  // A refused link must not stay behind half added, so both counts are as they were before the
  // attempts.
  EXPECT_EQ(recent->ItemLinks()->Count(), 0);
  EXPECT_EQ(file->ItemLinks()->Count(), 1);
  // The refusal is about loops only: an ordinary button is accepted, and RaisedMessage answers
  // "<no error>" when nothing is raised.
  EXPECT_EQ(RaisedMessage([&] { recent->ItemLinks()->Add(manager->AddButton()); }), L"<no error>");
}

TEST_F(dxBarSubItemsTest, NestedSubItemsKeepAndResetTheirLinksInTheirSections) {
  auto* file = AddItem<TdxBarSubItem>(L"mnuFile");
  auto* recent = AddItem<TdxBarSubItem>(L"mnuRecent");
  TdxBarButton* open = manager->AddButton();
  open->SetName(L"btnOpen");
  TdxBarButton* save = manager->AddButton();
  save->SetName(L"btnSave");
  file->ItemLinks()->Add(open);
  file->ItemLinks()->Add(recent);
  recent->ItemLinks()->Add(save);
  bar->ItemLinks()->Add(file);
  bar->SetCaption(L"Menu");
  manager->SaveDesignedState();
  // The default of -1 tells a section that was not written from one that holds zero links.
  EXPECT_EQ(manager->SavedState()->ReadInteger(L"Form1.BarManager.SubItem_mnuFile", L"ItemLinkCount", -1), 2);
  EXPECT_EQ(manager->SavedState()->ReadInteger(L"Form1.BarManager.SubItem_mnuRecent", L"ItemLinkCount", -1), 1);

  // Both levels are changed in different ways, a hidden link in the outer menu and a missing one
  // in the inner, so the reset has to restore a property as well as a link.
  file->ItemLinks()->Items(0)->SetVisible(false);
  recent->ItemLinks()->Clear();
  // Only the toolbar is named; the reset has to go through its link to mnuFile and on to
  // mnuRecent.
  ASSERT_TRUE(manager->ResetToolBarToDesign(bar));
  EXPECT_TRUE(file->ItemLinks()->Items(0)->Visible());
  ASSERT_EQ(recent->ItemLinks()->Count(), 1);
  // The restored link points at the same button object: clearing the links did not free the item,
  // and the reset finds it again.
  EXPECT_EQ(recent->ItemLinks()->Items(0)->Item(), save);
}

// An item made by code before the manager's owner is known joins the
// manager later: its links must follow.
TEST_F(dxBarSubItemsTest, LinksJoinTheManagerTheItemJoinsLater) {
  auto* sub = Make<TdxBarSubItem>(form.get());
  // Made directly rather than through the manager, the item still takes the manager found on its
  // owner form.
  EXPECT_EQ(sub->ItemLinks()->BarManager(), manager);
  TObjectPtr<TBarTestForm> other(Make<TBarTestForm>(nullptr));
  auto* otherManager = Make<TdxBarManager>(other.get());
  sub->SetParentComponent(otherManager);
  EXPECT_EQ(sub->ItemLinks()->BarManager(), otherManager);
  // The form owns the item while the manager on the other form holds it, so it is freed here with
  // both still alive.
  TObject::Free(sub);
}

TEST_F(dxBarSubItemsTest, SubAndListItemsKeepTheirLinksAndLinesInTheStoredDefinition) {
  auto* file = AddItem<TdxBarSubItem>(L"mnuFile");
  file->SetCaption(L"File");
  file->SetBarSize(12);
  file->SetDetachable(true);
  TdxBarButton* open = manager->AddButton();
  open->SetName(L"btnOpen");
  file->ItemLinks()->Add(open);
  file->ItemOptions()->SetShowDescriptions(true);
  TdxBarListItem* list = MakeList({L"a", L"-", L"b"});
  list->SetShowCheck(true);
  // Index 2 is line "b", the last one. It only makes sense with the lines present, so reading must
  // bring back both.
  list->SetItemIndex(2);
  file->ItemLinks()->Add(list)->SetBeginGroup(true);
  const String text = stdtest::WriteDefinition(form.get());

  // The definition is plain ASCII here, so narrowing character by character loses nothing.
  TObjectPtr<TBarTestForm> copy(ReadBarForm(std::string(text.begin(), text.end())));
  auto* readFile = dynamic_cast<TdxBarSubItem*>(copy->FindComponent(L"mnuFile"));
  auto* readList = dynamic_cast<TdxBarListItem*>(copy->FindComponent(L"lstRecent"));
  ASSERT_NE(readFile, nullptr);
  ASSERT_NE(readList, nullptr);
  EXPECT_EQ(readFile->Caption(), L"File");
  EXPECT_EQ(readFile->BarSize(), 12);
  EXPECT_TRUE(readFile->Detachable());
  EXPECT_TRUE(readFile->ItemOptions()->ShowDescriptions());
  ASSERT_EQ(readFile->ItemLinks()->Count(), 2);
  // Links are stored by item name and must resolve to the copy's own button, not to the one on the
  // original form.
  EXPECT_EQ(readFile->ItemLinks()->Items(0)->Item(), copy->FindComponent(L"btnOpen"));
  EXPECT_EQ(readFile->ItemLinks()->Items(1)->Item(), readList);
  EXPECT_TRUE(readFile->ItemLinks()->Items(1)->StoredBeginGroup());
  EXPECT_EQ(readList->Items()->Count(), 3);
  EXPECT_TRUE(readList->ShowCheck());
  EXPECT_EQ(readList->ItemIndex(), 2);
}

// Adds nothing to the fixture and only gives the system menu test a suite name of its own.
class dxBarSystemMenuSubItemTest : public dxBarSubItemsTest {};

TEST_F(dxBarSystemMenuSubItemTest, OpeningRebuildsTheChildsSystemMenu) {
  TSysCommandWindow child;
  ASSERT_NE(child.Wnd(), nullptr);
  // With FALSE, Windows returns the handle of the window's own copy of the menu, which may be
  // changed freely.
  HMENU menu = GetSystemMenu(child.Wnd(), FALSE);
  ASSERT_NE(menu, nullptr);
  // The menu as a maximized child has it: Restore ... Maximize, a separator,
  // Close; Maximize disabled, Close with its shortcut.
  while (GetMenuItemCount(menu) > 0) DeleteMenu(menu, 0, MF_BYPOSITION);
  const std::pair<UINT, const Char*> entries[] = {
      {SC_RESTORE, L"&Restore"}, {SC_MOVE, L"&Move"}, {SC_SIZE, L"&Size"}, {SC_MINIMIZE, L"Mi&nimize"},
      {SC_MAXIMIZE, L"Ma&ximize"}, {0, nullptr}, {SC_CLOSE, L"&Close\tCtrl+F4"}};
  // A null text makes the entry a separator.
  for (const auto& [id, text] : entries)
    AppendMenuW(menu, text ? MF_STRING : MF_SEPARATOR, id, text);
  // Greyed and checked states are set on two different entries, so each conversion can be seen by
  // itself.
  EnableMenuItem(menu, SC_MAXIMIZE, MF_BYCOMMAND | MF_GRAYED);
  CheckMenuItem(menu, SC_MOVE, MF_BYCOMMAND | MF_CHECKED);

  auto* entry = static_cast<TSystemMenuSubItem*>(dxBarCreateSystemMenuSubItem(form.get(), child.Wnd()));
  entry->OnClick = TNotifyEvent::Bind<&TSubItemClickLog::SubClick>(&log);
  // Opening reads the menu first and fires OnClick afterwards.
  entry->DirectClick();
  TdxBarItemLinks* links = entry->ItemLinks();
  // Seven menu entries give six links: the separator becomes the group start of "&Close", and the
  // part behind the tab leaves the caption to become the shortcut checked below.
  EXPECT_EQ(Captions(links), (std::vector<String>{L"&Restore", L"&Move", L"&Size", L"Mi&nimize", L"Ma&ximize",
                                                   L"|&Close"}));
  EXPECT_EQ(log.Log, std::vector<String>{L"sub"});  // then the sub item's own opening
  auto button = [links](int i) { return static_cast<TdxBarButton*>(links->Items(i)->Item()); };
  EXPECT_FALSE(button(4)->Enabled());
  EXPECT_TRUE(button(3)->Enabled());
  EXPECT_EQ(button(5)->ShortCut(), TextToShortCut(L"Ctrl+F4"));
  EXPECT_EQ(button(1)->ButtonStyle(), bsChecked);
  EXPECT_TRUE(button(1)->Down());
  EXPECT_EQ(manager->ItemList()->IndexOf(button(0)), -1) << "generated entries are never stored";

  // A converted entry sends the child its command.
  button(3)->Click();
  // Link 3 is Minimize, and the window receives exactly its system command.
  EXPECT_EQ(TSysCommandWindow::Commands(), std::vector<WPARAM>{SC_MINIMIZE});

  // The next opening replaces the entries, not adds to them.
  DeleteMenu(menu, SC_SIZE, MF_BYCOMMAND);
  entry->DirectClick();
  // Six entries less Size make five; adding to the old ones would give eleven. The count of
  // converted items below shows that the old items went too, not just their links.
  EXPECT_EQ(links->Count(), 5);
  EXPECT_EQ(entry->ConvertedItems()->Count(), 5);
  TObject::Free(entry);
}

}  // namespace

// Each generated link, shown (so first in the recent order), takes the
// container link's place there: it lands right behind the container link,
// so the last line stands nearest to it.
TEST_F(dxBarSubItemsTest, GeneratedLinksTakeTheContainersRecentPlace) {
  TdxBarListItem* list = MakeList({L"a", L"b", L"c"});
  auto named = [&](const Char* ACaption) {
    TdxBarButton* button = manager->AddButton();
    button->SetCaption(ACaption);
    // Returns the link, not the button, because the recent order is kept by links.
    return bar->ItemLinks()->Add(button);
  };
  named(L"first");
  TdxBarItemLink* containerLink = bar->ItemLinks()->Add(list);
  named(L"last");
  // Reads the order afresh at each call and writes the container's link as "[list]", since its
  // item has no caption to tell it by.
  auto recent = [&] {
    std::vector<String> order;
    for (TdxBarItemLink* link : bar->ItemLinks()->RecentItems())
      order.push_back(link == containerLink ? String(L"[list]") : link->Item()->Caption());
    return order;
  };
  // With three links, 0 is the front of the recent order and 2 the back, while -1 takes the order
  // as adding the links left it, without assuming a place.
  for (const int containerAt : {-1, 0, 2}) {
    SCOPED_TRACE(containerAt);
    if (containerAt == 0) containerLink->BringToTopInRecentList(false);
    if (containerAt == 2) containerLink->SendToBottomInRecentList();
    std::vector<String> expected = recent();
    if (containerAt >= 0) {
      ASSERT_EQ(expected[containerAt], L"[list]");
    }
    // Each new link lands directly behind the container's: after "a" comes [list] a, after "b"
    // [list] b a, after "c" [list] c b a.
    const std::vector<String> lines = {L"&3 c", L"&2 b", L"&1 a"};
    // The expected order is the one taken before the placement with the three lines spliced in, so
    // the other links must keep their places.
    expected.insert(std::find(expected.begin(), expected.end(), String(L"[list]")) + 1, lines.begin(), lines.end());
    list->AddContainedLinks(bar->ItemLinks(), 2, containerLink, false);
    EXPECT_EQ(recent(), expected);
    // Takes the generated links out again, so the next pass starts from the three original links.
    list->RemoveContainedLinks(bar->ItemLinks(), 2);
  }
}
