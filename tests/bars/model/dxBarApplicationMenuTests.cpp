// The application menu's model: the extra pane with its entries and list
// item, the bottom buttons that mirror ordinary buttons, and the option
// defaults of the menu's links.
#include "bars/model/dxBarApplicationMenu.h"
#include "bars/model/dxBarStrs.h"
#include "foundation/cxClasses.h"
#include "tests/bars/model/dxBarTestSupport.h"
#include "tests/support/TestObjects.h"

#include "platform/core/StringLists.h"
#include "platform/gui/Menus.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Records what the menu's events report.
struct TAppMenuEventLog : TObject {
  // Pairs the sender with the line index, so a test can tell both which object reported the click
  // and which line it named.
  std::vector<std::pair<TObject*, int>> Clicks;
  void ItemClick(TObject* ASender, int AIndex) { Clicks.push_back({ASender, AIndex}); }
  // Answers for index 1 alone and leaves AText as it came for the rest, so one run over three
  // lines shows both the event's text and what the menu falls back to.
  void ShortenDisplayText(TObject*, int AIndex, String& AText) {
    if (AIndex == 1) AText = L"第二";
  }
  std::vector<TObject*> ButtonClicks;
  void ButtonClick(TObject* ASender) { ButtonClicks.push_back(ASender); }
};

// The form owns the manager and the menu, so freeing the form ends a test's whole object tree. The
// raw pointers are borrowed; a test that frees one of the objects itself has to stop using its
// pointer.
class dxBarApplicationMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The menu is handed the form alone, yet its list item and its buttons' internal items are
    // expected to be owned by this manager, so the manager is put on the form first.
    manager = Make<TdxBarManager>(form.get());
    menu = Make<TdxBarApplicationMenu>(form.get());
  }
  TdxBarApplicationMenuExtraPane* Pane() { return menu->ExtraPane(); }
  // Leaving out ADisplayText gives the entry an empty display text, which lets the menu's event or
  // the file name supply the shown text.
  TdxBarExtraPaneItem* AddEntry(const String& AText, const String& ADisplayText = String()) {
    TdxBarExtraPaneItem* entry = menu->ExtraPaneItems()->Add();
    entry->SetText(AText);
    entry->SetDisplayText(ADisplayText);
    return entry;
  }

  std::unique_ptr<TBarTestForm, void (*)(TObject*)> form{Make<TBarTestForm>(nullptr), &TObject::Free};
  TdxBarManager* manager = nullptr;
  TdxBarApplicationMenu* menu = nullptr;
  TAppMenuEventLog log;
};

}  // namespace

// Each setting is checked by value and by whether it needs storing. Whether the header is stored
// depends on its difference from the default, not on whether a setter ran.
TEST_F(dxBarApplicationMenuTest, ExtraPaneDefaultsIgnoreNegativeValuesAndStoreOnlyChanges) {
  EXPECT_EQ(L"Recent Documents", menu->ExtraPaneHeader());
  EXPECT_FALSE(Pane()->HeaderNeedsStoring());
  EXPECT_EQ(2.5, menu->ExtraPaneWidthRatio());
  EXPECT_FALSE(Pane()->WidthRatioNeedsStoring());
  EXPECT_EQ(0, menu->ExtraPaneSize());

  // Negative values are dropped, not clamped: after -1 the ratio is still 2.5, not 0.
  menu->SetExtraPaneWidthRatio(-1);
  menu->SetExtraPaneSize(-5);
  EXPECT_EQ(2.5, menu->ExtraPaneWidthRatio());
  EXPECT_EQ(0, menu->ExtraPaneSize());
  menu->SetExtraPaneWidthRatio(1.5);
  menu->SetExtraPaneSize(190);
  EXPECT_EQ(1.5, menu->ExtraPaneWidthRatio());
  EXPECT_EQ(190, menu->ExtraPaneSize());
  EXPECT_TRUE(Pane()->WidthRatioNeedsStoring());

  menu->SetExtraPaneHeader(L"最近的文件");
  EXPECT_TRUE(Pane()->HeaderNeedsStoring());
  // Putting the default text back clears the need to store it again, so a changed and restored
  // header leaves no trace in the form.
  menu->SetExtraPaneHeader(L"Recent Documents");
  EXPECT_FALSE(Pane()->HeaderNeedsStoring());

  // The list item belongs to the manager but no list of it offers the item.
  TdxBarExtraPaneListItem* listItem = Pane()->ListItem();
  EXPECT_EQ(manager, listItem->Owner());
  EXPECT_LT(manager->ItemList()->IndexOf(listItem), 0);
}

// The default header is a library text: a translation installed before the
// menu is made names the pane, and that header is the default, not stored.
TEST_F(dxBarApplicationMenuTest, TheDefaultHeaderComesThroughTheTranslation) {
  // Installs the translation in its constructor and resets the lists in its destructor. The lists
  // are global, so without the reset later tests would see translated texts.
  struct TTranslation {
    TTranslation() {
      cxTranslationSourceList = Make<TStringList>();
      cxTranslationTargetList = Make<TStringList>();
      cxTranslationMode = 1;
      // The lookup key is the address of the resource record, carried in the object slot. The
      // translated text is added at the same position, 0, of the target list.
      cxTranslationSourceList->AddObject(
          String(), reinterpret_cast<TObject*>(const_cast<TResStringRec*>(&dxSBAR_RECENTDOCUMENTS)));
      cxTranslationTargetList->Add(L"最近的文档");
    }
    ~TTranslation() { cxResetTranslationLists(); }
  } translation;
  // A second menu is needed because the fixture's menu was made in SetUp, before the translation
  // was installed.
  auto* translated = Make<TdxBarApplicationMenu>(form.get());
  EXPECT_EQ(translated->ExtraPaneHeader(), L"最近的文档");
  EXPECT_EQ(translated->ExtraPane()->ListItem()->Caption(), L"最近的文档");
  EXPECT_FALSE(translated->ExtraPane()->HeaderNeedsStoring());
  // The English text was the default in the test before; here it differs from the translated
  // default and so has to be stored.
  translated->SetExtraPaneHeader(L"Recent Documents");
  EXPECT_TRUE(translated->ExtraPane()->HeaderNeedsStoring());
}

TEST_F(dxBarApplicationMenuTest, EntriesIndexOfAssignAndTheListItemLines) {
  AddEntry(L"C:\\图纸\\柜体.dwg", L"柜体");
  AddEntry(L"C:\\图纸\\门板.dwg");
  AddEntry(L"D:\\backup\\report.final.txt");
  TdxBarExtraPaneItems* entries = menu->ExtraPaneItems();
  EXPECT_EQ(1, entries->IndexOf(L"C:\\图纸\\门板.dwg"));
  EXPECT_EQ(-1, entries->IndexOf(L"c:\\图纸\\门板.dwg"));  // exact text only
  EXPECT_EQ(-1, entries->IndexOf(L""));

  // The copy lives in a separate list without an owner, so Assign has to carry the values across
  // lists: data, image index, display text and text.
  auto copy = MakeOwned<TdxBarExtraPaneItems>(nullptr);
  TdxBarExtraPaneItem* source = entries->Items(0);
  source->SetData(7);
  source->SetImageIndex(3);
  copy->Add()->Assign(source);
  EXPECT_EQ(7, copy->Items(0)->Data());
  EXPECT_EQ(3, copy->Items(0)->ImageIndex());
  EXPECT_EQ(L"柜体", copy->Items(0)->DisplayText());
  EXPECT_EQ(source->Text(), copy->Items(0)->Text());
  EXPECT_EQ(-1, entries->Items(1)->ImageIndex());

  // The lines are built from the entries on this call. Each line holds the entry's full text and,
  // in its object slot, the entry itself, which leads from a line back to its entry.
  Pane()->RebuildListItemStrings();
  TStrings* lines = Pane()->ListItem()->Items();
  ASSERT_EQ(3, lines->Count());
  EXPECT_EQ(entries->Items(2)->Text(), lines->Get(2));
  EXPECT_EQ(entries->Items(2), lines->GetObject(2));

  // Display text: the entry's, then the menu's event, else the file name without folder and extension.
  menu->ExtraPane()->OnGetItemDisplayText =
      TdxBarExtraPaneGetDisplayTextEvent::Bind<&TAppMenuEventLog::ShortenDisplayText>(&log);
  TdxBarExtraPaneListItem* listItem = Pane()->ListItem();
  EXPECT_EQ(L"柜体", listItem->GetLineDisplayText(0));
  EXPECT_EQ(L"第二", listItem->GetLineDisplayText(1));
  EXPECT_EQ(L"report.final", listItem->GetLineDisplayText(2));
  // The hint keeps the full path, so the user can still tell apart files whose shortened names are
  // equal.
  EXPECT_EQ(lines->Get(2), listItem->GetLineHint(lines->Get(2)));

  // Rebuilding replaces the lines.
  entries->Delete(0);
  // Two entries are left, so two lines are expected; adding to the old lines would give more. The
  // pointer taken before the rebuild is still used, so the list object must be refilled, not
  // replaced.
  Pane()->RebuildListItemStrings();
  EXPECT_EQ(2, lines->Count());
}

TEST_F(dxBarApplicationMenuTest, ClickedLineReachesTheMenusEventWithItsIndex) {
  AddEntry(L"a.txt");
  AddEntry(L"b.txt");
  Pane()->RebuildListItemStrings();
  menu->SetOnExtraPaneItemClick(TdxBarExtraPaneNotifyEvent::Bind<&TAppMenuEventLog::ItemClick>(&log));
  // The pane's lines become buttons after its header label; the second one is clicked.
  TdxBarExtraPaneListItem* listItem = Pane()->ListItem();
  TdxBarItemLink* paneLink = menu->ItemLinks()->Add(listItem);
  // The contained links go in at position 1, right behind the pane's own link at 0. With the
  // header label at 1 and the two lines at 2 and 3, the count is 4.
  listItem->AddContainedLinks(menu->ItemLinks(), 1, paneLink, true);
  ASSERT_EQ(4, menu->ItemLinks()->Count());
  // Link 3 is the second line, so the event must report 1: the index counts the pane's lines and
  // leaves out the pane link and the label.
  menu->ItemLinks()->Items(3)->Item()->Click();
  ASSERT_EQ(1u, log.Clicks.size());
  // The sender is the menu, not the clicked button or the pane.
  EXPECT_EQ(menu, log.Clicks[0].first);
  EXPECT_EQ(1, log.Clicks[0].second);

  // Assign carries the pane's settings and its click event.
  auto other = MakeOwned<TdxBarApplicationMenu>(form.get());
  menu->SetExtraPaneSize(150);
  menu->SetExtraPaneHeader(L"最近");
  // The entries come along as well: the other menu started without any and ends with two.
  other->ExtraPane()->Assign(Pane());
  EXPECT_EQ(150, other->ExtraPaneSize());
  EXPECT_EQ(L"最近", other->ExtraPaneHeader());
  EXPECT_EQ(2, other->ExtraPaneItems()->Count());
  EXPECT_EQ(menu->OnExtraPaneItemClick(), other->OnExtraPaneItemClick());
}

// The button owns no look of its own; an internal item takes over caption, image, enabled state
// and visibility from the item set on it, and passes clicks back.
TEST_F(dxBarApplicationMenuTest, ButtonMirrorsItsItemAndForgetsItWhenFreed) {
  TdxBarButton* exit = manager->AddButton();
  exit->SetCaption(L"退出");
  exit->SetImageIndex(4);
  exit->OnClick = TNotifyEvent::Bind<&TAppMenuEventLog::ButtonClick>(&log);
  TdxBarApplicationMenuButton* button = menu->Buttons()->Add();
  TdxBarApplicationMenuButtonItem* internal = button->InternalItem();
  // Without an item to mirror, the internal item stays hidden. The manager owns it but leaves it
  // out of the item list, like the pane's list item.
  EXPECT_EQ(ivNever, internal->Visible());
  EXPECT_LT(manager->ItemList()->IndexOf(internal), 0);
  EXPECT_EQ(manager, internal->Owner());

  // Setting the item copies its current state at once, without waiting for its next change.
  button->SetItem(exit);
  EXPECT_EQ(L"退出", internal->Caption());
  EXPECT_EQ(4, internal->ImageIndex());
  EXPECT_EQ(ivAlways, internal->Visible());

  // Later changes of the item follow.
  exit->SetCaption(L"关闭");
  exit->SetEnabled(false);
  EXPECT_EQ(L"关闭", internal->Caption());
  EXPECT_FALSE(internal->Enabled());
  exit->SetEnabled(true);
  exit->SetVisible(ivInCustomizing);
  EXPECT_EQ(ivInCustomizing, internal->Visible());
  // Visibility is put back before the click, so the click below is tested on an ordinary visible
  // item.
  exit->SetVisible(ivAlways);

  // The internal item's click is the mirrored item's.
  internal->DirectClick();
  ASSERT_EQ(1u, log.ButtonClicks.size());
  // The handler sees the mirrored item as sender, so it cannot tell this click from one on the
  // item itself.
  EXPECT_EQ(exit, log.ButtonClicks[0]);

  // The item is freed directly, with no call to the button. Both the button's reference and the
  // internal item's copied look must be cleared, or later use would reach freed memory.
  TObject::Free(exit);
  EXPECT_EQ(nullptr, button->Item());
  EXPECT_EQ(ivNever, internal->Visible());
  EXPECT_EQ(L"", internal->Caption());
  EXPECT_EQ(-1, internal->ImageIndex());
  internal->DirectClick();  // mirrors nothing: no click, no crash
  EXPECT_EQ(1u, log.ButtonClicks.size());
}

TEST_F(dxBarApplicationMenuTest, ButtonAssignCopiesWidthAndItemAndSwitchesTheWatchedItem) {
  TdxBarButton* options = manager->AddButton();
  options->SetCaption(L"选项");
  TdxBarButton* exit = manager->AddButton();
  exit->SetCaption(L"退出");
  TdxBarApplicationMenuButton* first = menu->Buttons()->Add();
  first->SetItem(options);
  first->SetWidth(80);
  TdxBarApplicationMenuButton* second = menu->Buttons()->Add();
  // Assign copies the reference, not the item, so both buttons now mirror the same item.
  second->Assign(first);
  EXPECT_EQ(80, second->Width());
  EXPECT_EQ(options, second->Item());

  // After a switch only the new item is watched.
  second->SetItem(exit);
  options->SetCaption(L"设置");
  // The second button must have stopped listening to the old item, while the first, still set to
  // it, follows the new caption.
  EXPECT_EQ(L"退出", second->InternalItem()->Caption());
  EXPECT_EQ(L"设置", first->InternalItem()->Caption());

  // Freeing the menu frees its internal items with it.
  const int components = manager->ComponentCount();
  TObject::Free(menu);
  menu = nullptr;
  // The three are the internal items of the two buttons and the extra pane's list item. The
  // ordinary buttons belong to the manager and stay.
  EXPECT_EQ(components - 3, manager->ComponentCount());
}

// An option is answered by the parent links if there are any, else by an assigned value, else by a
// default that depends on the owner.
TEST_F(dxBarApplicationMenuTest, LinkOptionDefaultsOfTheMenuAndOfLinksBelowIt) {
  TdxBarItemLinks* links = menu->ItemLinks();
  ASSERT_TRUE(links->InheritsFrom(TdxBarApplicationMenuItemLinks::StaticClass()));
  EXPECT_FALSE(links->ItemOptionValue(ioShowDescriptions).AsBoolean());
  EXPECT_FALSE(links->ItemOptionValue(ioShowShortCuts).AsBoolean());
  EXPECT_EQ(misLarge, links->EffectiveMenuItemSize());

  // Links of the same class owned by something else show descriptions.
  auto loose = MakeOwned<TdxBarApplicationMenuItemLinks>(manager, nullptr);
  EXPECT_TRUE(loose->ItemOptionValue(ioShowDescriptions).AsBoolean());

  // Assigned values win; with parent links the parent answers.
  links->ItemOptions()->SetShowShortCuts(true);
  links->ItemOptions()->SetSize(misNormal);
  EXPECT_TRUE(links->ItemOptionValue(ioShowShortCuts).AsBoolean());
  EXPECT_EQ(misNormal, links->EffectiveMenuItemSize());
  // A window of the links opened from an item of another menu: its links answer.
  TMenuLinksOwner parent(manager);
  // The opener is a control for a link in the parent menu. It is what later ties the opened window
  // to the parent's links.
  TObjectPtr<TTestItemControl> opener(Make<TTestItemControl>(parent.Links->Add(manager->AddButton())));
  TMenuLinksOwner sub(manager);  // makes the window
  auto appLinks = MakeOwned<TdxBarApplicationMenuItemLinks>(manager, &sub);
  appLinks->CreateBarControl();
  // No opener is set yet, so these links still answer for themselves: their owner is not an
  // application menu, and descriptions are on.
  EXPECT_TRUE(appLinks->ItemOptionValue(ioShowDescriptions).AsBoolean());
  // Naming the opener is all that changes. Descriptions turn from true to false with nothing set
  // on these links, which shows that the answers now come from the parent.
  static_cast<TFakeBarControl*>(appLinks->BarControl()->BarControlObject())->OpenedFrom = opener.get();
  ASSERT_EQ(appLinks->ParentItemLinks(), parent.Links);
  EXPECT_FALSE(appLinks->ItemOptionValue(ioShowDescriptions).AsBoolean());
  EXPECT_TRUE(appLinks->ItemOptionValue(ioShowShortCuts).AsBoolean());
  EXPECT_EQ(misNormal, appLinks->EffectiveMenuItemSize());

  auto buttonLinks = MakeOwned<TdxBarApplicationMenuButtonItemLinks>(manager, nullptr);
  EXPECT_FALSE(buttonLinks->ShowsAllLinks());
}

TEST_F(dxBarApplicationMenuTest, ShortCutRunsThroughTheMenusLinks) {
  TdxBarButton* save = manager->AddButton();
  save->SetShortCut(TextToShortCut(L"Ctrl+S"));
  save->OnClick = TNotifyEvent::Bind<&TAppMenuEventLog::ButtonClick>(&log);
  // The manager already has the item with this shortcut, but the menu has no link to it, so the
  // menu does not run it.
  EXPECT_FALSE(menu->ExecuteShortCut(TextToShortCut(L"Ctrl+S")));
  menu->ItemLinks()->Add(save);
  EXPECT_TRUE(menu->ExecuteShortCut(TextToShortCut(L"Ctrl+S")));
  EXPECT_FALSE(menu->ExecuteShortCut(TextToShortCut(L"Ctrl+Q")));
  // Of three calls only the middle one found a link with its shortcut, so a single click is
  // recorded.
  EXPECT_EQ(1u, log.ButtonClicks.size());
}
