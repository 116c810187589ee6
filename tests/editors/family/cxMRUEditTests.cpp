#include "editors/family/cxMRUEdit.h"

#include "editors/core/cxEditButtons.h"
#include "editors/core/cxEditRepositoryItems.h"
#include "editors/core/cxFilterEditsController.h"
#include "editors/family/cxEditRepositoryItemKinds.h"
#include "platform/core/Streams.h"
#include "platform/gui/Forms.h"
#include "tests/editors/core/cxEditTypingSupport.h"
#include "tests/foundation/cxContainerTestSupport.h"
#include "tests/support/GuardedHeap.h"
#include "tests/support/KeyInput.h"
#include "tests/support/LeakCheck.h"
#include "tests/support/MouseInput.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestObjects.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Records what the list and the ellipsis announce.
struct TMRULog : TObject {
  std::vector<int> Deleted;
  std::vector<String> NewTexts;
  std::vector<TObject*> NewSenders;
  std::vector<TObject*> Clicks;
  void DeleteItem(TcxCustomMRUEditProperties*, int AIndex) { Deleted.push_back(AIndex); }
  void NewText(TObject* Sender, const String& AText) {
    NewSenders.push_back(Sender);
    NewTexts.push_back(AText);
  }
  void Click(TObject* Sender) { Clicks.push_back(Sender); }
  // A handler that drops the entry itself.
  void DeleteItself(TcxCustomMRUEditProperties* AProperties, int AIndex) {
    Deleted.push_back(AIndex);
    AProperties->LookupItems()->Delete(AIndex);
  }
  // A handler that lifts the cap at the first entry it is told of.
  void DeleteAndLiftTheCap(TcxCustomMRUEditProperties* AProperties, int AIndex) {
    Deleted.push_back(AIndex);
    if (Deleted.size() == 1) AProperties->SetMaxItemCount(0);
  }
  // A handler that puts an entry back for every one it is told of.
  void DeleteAndAddOne(TcxCustomMRUEditProperties* AProperties, int AIndex) {
    Deleted.push_back(AIndex);
    AProperties->LookupItems()->Add(L"again");
  }
  // A handler that keeps every new text in the list it is given, as a plain
  // combo box's handler does.
  TStrings* AddTo = nullptr;
  void NewTextAdded(TObject* Sender, const String& AText) {
    NewText(Sender, AText);
    AddTo->Add(AText);
  }
};

std::vector<String> MRUListOf(TStrings* AItems) {
  std::vector<String> result;
  for (int i = 0; i < AItems->Count(); ++i) result.push_back(AItems->Get(i));
  return result;
}

void MRUFill(TcxCustomMRUEditProperties* AProperties, std::initializer_list<const wchar_t*> AItems) {
  AProperties->LookupItems()->Clear();
  for (const wchar_t* item : AItems) AProperties->LookupItems()->Add(item);
}

// An MRU editor on an active form holding a, b, c; its inner edit focused,
// input from the real keyboard and mouse.
struct TMRUOnForm : cxtest::TEditTyping {
  TMRULog Log;  // outlives the form and its editor
  TcxMRUEdit* Edit;
  TMRUOnForm() {
    Edit = Make<TcxMRUEdit>(Active.Form.get());
    Edit->SetParent(Active.Form.get());
    Edit->SetBounds(20, 20, 180, 24);
    MRUFill(Edit->Properties(), {L"a", L"b", L"c"});
    Edit->Properties()->OnNewLookupDisplayText = TcxNewLookupDisplayTextEvent::Bind<&TMRULog::NewText>(&Log);
    Edit->Properties()->SetOnButtonClick(TNotifyEvent::Bind<&TMRULog::Click>(&Log));
    FocusInner(Edit);
  }
  std::vector<String> List() const { return MRUListOf(Edit->Properties()->LookupItems()); }
  // A click from the mouse over the button with that index.
  void ClickButton(int AButtonIndex) const {
    for (const TcxEditButtonViewInfo* button : Edit->EditViewInfo()->ButtonsInfo)
      if (button->ButtonIndex == AButtonIndex) {
        const TPoint at = Edit->ClientToScreen(TPoint((button->Bounds.Left + button->Bounds.Right) / 2,
                                                      (button->Bounds.Top + button->Bounds.Bottom) / 2));
        ASSERT_TRUE(SendMouseInput({{at.X, at.Y, 0}}));
        ASSERT_TRUE(SendMouseClick(POINT{at.X, at.Y}));
        return;
      }
    ADD_FAILURE() << "no visible button " << AButtonIndex;
  }
  void SetText(const wchar_t* AText) {
    Edit->SelectAll();
    Type(AText);
    if (Edit->DroppedDown()) Edit->SetDroppedDown(false);
    PumpQueuedMessages();
  }
};

}  // namespace

TEST(cxMRUEdit, ListUpdateMovesOrInsertsAtTheTopAndCutsTheOldest) {
  struct Case {
    const wchar_t* Entered;
    int Max;
    std::vector<String> After;
    std::vector<int> Deleted;
    std::vector<String> Announced;
  };
  const Case cases[] = {
      {L"d", 3, {L"d", L"a", L"b"}, {3}, {L"d"}},
      {L"d", 0, {L"d", L"a", L"b", L"c"}, {}, {L"d"}},
      {L"b", 3, {L"b", L"a", L"c"}, {}, {}},
      {L"B", 3, {L"b", L"a", L"c"}, {}, {}},  // the stored spelling stays
      {L"a", 3, {L"a", L"b", L"c"}, {}, {}},
      {L"", 3, {L"a", L"b", L"c"}, {}, {}},
  };
  for (const Case& c : cases) {
    TMRULog log;
    Owned<TcxMRUEditProperties> p = MakeOwned<TcxMRUEditProperties>(nullptr);
    MRUFill(p.get(), {L"a", L"b", L"c"});
    p->SetOnDeleteLookupItem(TcxMRUEditDeleteLookupItemEvent::Bind<&TMRULog::DeleteItem>(&log));
    p->OnNewLookupDisplayText = TcxNewLookupDisplayTextEvent::Bind<&TMRULog::NewText>(&log);
    p->SetMaxItemCount(c.Max);
    p->AddItem(c.Entered);
    EXPECT_EQ(MRUListOf(p->LookupItems()), c.After) << c.Entered;
    EXPECT_EQ(log.Deleted, c.Deleted) << c.Entered;
    EXPECT_EQ(log.NewTexts, c.Announced) << c.Entered;
    for (TObject* sender : log.NewSenders) EXPECT_EQ(sender, p.get());
  }
}

TEST(cxMRUEdit, CapDropsFromTheBottomAndNeverGoesBelowZero) {
  TMRULog log;
  Owned<TcxMRUEditProperties> p = MakeOwned<TcxMRUEditProperties>(nullptr);
  MRUFill(p.get(), {L"a", L"b", L"c", L"d", L"e"});
  p->SetOnDeleteLookupItem(TcxMRUEditDeleteLookupItemEvent::Bind<&TMRULog::DeleteItem>(&log));
  TChangeCounter changes;
  p->OnPropertiesChanged = changes.Event();
  p->SetMaxItemCount(2);
  EXPECT_EQ(log.Deleted, (std::vector<int>{4, 3, 2}));
  EXPECT_EQ(MRUListOf(p->LookupItems()), (std::vector<String>{L"a", L"b"}));
  EXPECT_GE(changes.Count, 1);
  p->SetMaxItemCount(-5);
  EXPECT_EQ(p->MaxItemCount(), 0);
  for (const wchar_t* s : {L"x", L"y", L"z"}) p->AddItem(s);
  EXPECT_EQ(p->LookupItems()->Count(), 5);

  // A handler that removes the entry itself costs no entry below the cap.
  log.Deleted.clear();
  p->SetOnDeleteLookupItem(TcxMRUEditDeleteLookupItemEvent::Bind<&TMRULog::DeleteItself>(&log));
  p->SetMaxItemCount(3);
  EXPECT_EQ(log.Deleted, (std::vector<int>{4, 3}));
  EXPECT_EQ(MRUListOf(p->LookupItems()), (std::vector<String>{L"z", L"y", L"x"}));
}

// The list's handlers may change its settings or the list while it is
// updated: a cap lifted in the middle of a cut keeps what is left, and an
// entry the new-text handler put in itself is not put in twice.
TEST(cxMRUEdit, HandlersThatChangeTheListOrItsCapMidUpdateLoseNothing) {
  {
    TMRULog log;
    Owned<TcxMRUEditProperties> p = MakeOwned<TcxMRUEditProperties>(nullptr);
    MRUFill(p.get(), {L"a", L"b", L"c", L"d", L"e"});
    p->SetOnDeleteLookupItem(TcxMRUEditDeleteLookupItemEvent::Bind<&TMRULog::DeleteAndLiftTheCap>(&log));
    p->SetMaxItemCount(2);
    EXPECT_EQ(p->MaxItemCount(), 0);
    EXPECT_EQ(log.Deleted, (std::vector<int>{4}));
    EXPECT_EQ(MRUListOf(p->LookupItems()), (std::vector<String>{L"a", L"b", L"c", L"d"}));
  }
  {
    // A handler that puts an entry back on every call does not hold the cut
    // up for ever: each entry there was is announced once, then the cap holds.
    TMRULog log;
    Owned<TcxMRUEditProperties> p = MakeOwned<TcxMRUEditProperties>(nullptr);
    MRUFill(p.get(), {L"a", L"b", L"c", L"d", L"e"});
    p->SetOnDeleteLookupItem(TcxMRUEditDeleteLookupItemEvent::Bind<&TMRULog::DeleteAndAddOne>(&log));
    p->SetMaxItemCount(2);
    EXPECT_EQ(MRUListOf(p->LookupItems()), (std::vector<String>{L"a", L"b"}));
    EXPECT_LE(log.Deleted.size(), 5u);
  }
  {
    TMRULog log;
    Owned<TcxMRUEditProperties> p = MakeOwned<TcxMRUEditProperties>(nullptr);
    MRUFill(p.get(), {L"a", L"b", L"c"});
    log.AddTo = p->LookupItems();
    p->OnNewLookupDisplayText = TcxNewLookupDisplayTextEvent::Bind<&TMRULog::NewTextAdded>(&log);
    p->AddItem(L"d");
    EXPECT_EQ(MRUListOf(p->LookupItems()), (std::vector<String>{L"d", L"a", L"b", L"c"}));
    EXPECT_EQ(log.NewTexts, (std::vector<String>{L"d"}));
  }
  {
    // The same handler on the editor's properties, the text entered by the user.
    TMRUOnForm t;
    t.Log.AddTo = t.Edit->Properties()->LookupItems();
    t.Edit->Properties()->OnNewLookupDisplayText = TcxNewLookupDisplayTextEvent::Bind<&TMRULog::NewTextAdded>(&t.Log);
    t.SetText(L"oak");
    t.Press(VK_RETURN);
    EXPECT_EQ(t.List(), (std::vector<String>{L"oak", L"a", L"b", L"c"}));
    EXPECT_EQ(t.Log.NewTexts, (std::vector<String>{L"oak"}));
  }
}

TEST(cxMRUEdit, NewPropertiesHaveTheDropDownThenTheDefaultEllipsis) {
  Owned<TcxMRUEditProperties> p = MakeOwned<TcxMRUEditProperties>(nullptr);
  ASSERT_EQ(p->Buttons()->Count(), 2);
  EXPECT_EQ(p->Buttons()->Items(0)->Kind(), bkDown);
  EXPECT_EQ(p->Buttons()->Items(1)->Kind(), bkEllipsis);
  EXPECT_TRUE(p->Buttons()->Items(1)->Default());
  EXPECT_FALSE(p->Buttons()->Items(0)->Default());
  EXPECT_EQ(p->DropDownListStyle(), lsEditList);
  EXPECT_TRUE(p->MRUMode());
  EXPECT_TRUE(p->ShowEllipsis());
  EXPECT_EQ(p->MaxItemCount(), 0);
  EXPECT_TRUE(p->LookupItems()->IndexOf(L"X") == -1);
  p->LookupItems()->Add(L"x");
  EXPECT_EQ(p->LookupItems()->IndexOf(L"X"), 0) << "the list ignores case";
}

TEST(cxMRUEdit, ShowEllipsisMovesTheGlyphAndTheEditorFixesTheKinds) {
  TMRUOnForm t;
  TcxMRUEditProperties* p = t.Edit->Properties();
  p->SetShowEllipsis(false);
  EXPECT_FALSE(p->Buttons()->Items(1)->Visible());
  EXPECT_EQ(p->Buttons()->Items(0)->Kind(), bkDown);

  TObjectPtr<TBitmap> glyph(Make<TBitmap>());
  glyph->SetSize(8, 8);
  p->SetButtonGlyph(glyph.get());
  EXPECT_EQ(p->Buttons()->Items(0)->Kind(), bkGlyph);
  p->SetShowEllipsis(true);
  EXPECT_TRUE(p->Buttons()->Items(1)->Visible());
  EXPECT_EQ(p->Buttons()->Items(1)->Kind(), bkGlyph) << "the glyph went with the ellipsis";
  EXPECT_EQ(p->Buttons()->Items(0)->Kind(), bkDown);
  p->SetButtonGlyph(nullptr);
  EXPECT_EQ(p->Buttons()->Items(1)->Kind(), bkEllipsis);
}

TEST(cxMRUEdit, EnterPutsTheTypedTextOnTopButAltEnterDoesNot) {
  TMRUOnForm t;
  t.SetText(L"c");
  t.Press(VK_RETURN);
  EXPECT_EQ(t.List(), (std::vector<String>{L"c", L"a", L"b"}));
  EXPECT_EQ(t.Edit->ItemIndex(), 0);
  EXPECT_TRUE(t.Log.NewTexts.empty());

  t.SetText(L"oak");
  t.Press(VK_RETURN);
  EXPECT_EQ(t.List(), (std::vector<String>{L"oak", L"c", L"a", L"b"}));
  // The new text was announced once, by the editor's own properties.
  EXPECT_EQ(t.Log.NewTexts, (std::vector<String>{L"oak"}));
  EXPECT_EQ(t.Log.NewSenders, (std::vector<TObject*>{t.Edit->Properties()}));

  t.SetText(L"elm");
  t.Press(VK_RETURN, {VK_MENU});
  EXPECT_EQ(t.List(), (std::vector<String>{L"oak", L"c", L"a", L"b"}));
  // An empty text is never added.
  t.SetText(L"x");
  t.Press(VK_BACK);
  EXPECT_EQ(t.InnerText(), L"");
  t.Press(VK_RETURN);
  EXPECT_EQ(t.List(), (std::vector<String>{L"oak", L"c", L"a", L"b"}));
}

TEST(cxMRUEdit, ChoosingFromTheListMovesThatEntryToTheTop) {
  TMRUOnForm t;
  t.Press(VK_F4);
  ASSERT_TRUE(PumpUntil([&] { return t.Edit->DroppedDown(); }));
  t.Press(VK_DOWN);
  t.Press(VK_DOWN);
  t.Press(VK_DOWN);
  t.Press(VK_RETURN);
  EXPECT_FALSE(t.Edit->DroppedDown());
  EXPECT_EQ(t.InnerText(), L"c");
  EXPECT_EQ(t.List(), (std::vector<String>{L"c", L"a", L"b"}));
  EXPECT_TRUE(t.Log.NewTexts.empty());
  // The item index follows the entry to the top.
  EXPECT_EQ(t.Edit->ItemIndex(), 0);
  EXPECT_EQ(TcxMRUEdit::StaticClass()->FindProperty(L"ItemIndex")->GetOrd(t.Edit), 0);
  EXPECT_EQ(TcxMRUEdit::StaticClass()->FindProperty(L"ActiveProperties")->GetObj(t.Edit), t.Edit->Properties());
}

TEST(cxMRUEdit, SteppingThroughTheClosedListLeavesItsOrderUntilEnter) {
  TMRUOnForm t;
  t.Press(VK_DOWN);
  t.Press(VK_DOWN);
  ASSERT_FALSE(t.Edit->DroppedDown());
  EXPECT_EQ(t.InnerText(), L"b");
  EXPECT_EQ(t.List(), (std::vector<String>{L"a", L"b", L"c"}));
  t.Press(VK_RETURN);
  EXPECT_EQ(t.List(), (std::vector<String>{L"b", L"a", L"c"}));
}

TEST(cxMRUEdit, TheEllipsisFiresItsEventWithTheEditor) {
  KeepsResourcesOnPurpose("the shared brush cache keeps the colours of the hot and pressed button");
  TMRUOnForm t;
  t.ClickButton(1);
  EXPECT_EQ(t.Log.Clicks, (std::vector<TObject*>{t.Edit}));
  EXPECT_FALSE(t.Edit->DroppedDown());
  // The ellipsis is the default button: Ctrl+Enter clicks it.
  t.Press(VK_RETURN, {VK_CONTROL});
  EXPECT_EQ(t.Log.Clicks.size(), 2u);
}

TEST(cxMRUEdit, TheDropDownButtonOpensTheListWithoutTheEllipsisEvent) {
  KeepsResourcesOnPurpose("the shared brush cache keeps the colours of the hot and pressed button");
  TMRUOnForm t;
  t.ClickButton(0);
  ASSERT_TRUE(PumpUntil([&] { return t.Edit->DroppedDown(); }));
  EXPECT_TRUE(t.Log.Clicks.empty());
  t.Edit->SetDroppedDown(false);
  PumpQueuedMessages();
}

TEST(cxMRUEdit, AssignAndUpdateCarryTheSettingsAndTheList) {
  TMRULog log;
  Owned<TcxMRUEditProperties> source = MakeOwned<TcxMRUEditProperties>(nullptr);
  MRUFill(source.get(), {L"a", L"b", L"c"});
  source->SetMaxItemCount(3);
  source->SetShowEllipsis(false);
  source->SetOnButtonClick(TNotifyEvent::Bind<&TMRULog::Click>(&log));
  source->SetOnDeleteLookupItem(TcxMRUEditDeleteLookupItemEvent::Bind<&TMRULog::DeleteItem>(&log));
  Owned<TcxMRUEditProperties> target = MakeOwned<TcxMRUEditProperties>(nullptr);
  target->Assign(source.get());
  EXPECT_EQ(target->MaxItemCount(), 3);
  EXPECT_FALSE(target->ShowEllipsis());
  EXPECT_FALSE(target->Buttons()->Items(1)->Visible());
  EXPECT_TRUE(static_cast<bool>(target->OnButtonClick()));
  EXPECT_TRUE(static_cast<bool>(target->OnDeleteLookupItem()));
  // The stream's OnButtonClick is the ellipsis event, not the base editor's per-button one.
  const TPropInfo* published = TcxMRUEditProperties::StaticClass()->FindProperty(L"OnButtonClick");
  ASSERT_NE(published, nullptr);
  Owned<TcxMRUEditProperties> streamed = MakeOwned<TcxMRUEditProperties>(nullptr);
  published->SetMethod(streamed.get(), source->OnButtonClick().Method());
  EXPECT_TRUE(static_cast<bool>(streamed->OnButtonClick()));
  EXPECT_EQ(MRUListOf(target->LookupItems()), MRUListOf(source->LookupItems()));

  Owned<TcxMRUEditProperties> other = MakeOwned<TcxMRUEditProperties>(nullptr);
  source->AddItem(L"d");
  source->Update(other.get());
  EXPECT_EQ(MRUListOf(other->LookupItems()), (std::vector<String>{L"d", L"a", L"b"}));
}

TEST(cxMRUEdit, RegisteredAsAnEditorKindWithTheTextFilterHelper) {
  EXPECT_EQ(cxFilterEditsControllerInstance()->FindHelper(TcxMRUEditProperties::StaticClass()),
            TcxFilterTextEditHelper::Instance());
  TcxRegisteredClasses* registry = cxEditPropertiesRegistry();
  EXPECT_EQ(registry->GetDescriptionByClass(TcxMRUEditProperties::StaticClass()), L"MRUEdit");
  EXPECT_EQ(registry->GetHintByClass(TcxMRUEditProperties::StaticClass()),
            L"Represents a text editor displaying the list of most recently used items (MRU) within a dropdown window");
  Owned<TcxMRUEditProperties> p = MakeOwned<TcxMRUEditProperties>(nullptr);
  EXPECT_EQ(p->GetContainerClass(), TcxCustomEditClass::Of<TcxMRUEdit>());
}

// The cap's delete handler is given the properties; it may free their editor,
// the form, or the repository item they belong to. Entering a new text by
// Enter or by leaving with Tab, or lowering the cap from code, then reads
// nothing freed, and the form goes on taking input.
TEST(cxMRUEdit, TheCapsDeleteHandlerMayFreeTheEditorItsFormOrItsRepositoryItem) {
  enum TVictim { vEditor, vForm, vItem };
  enum TRoad { rEnter, rTab, rCode };
  struct TFreer : TObject {
    TObject* Victim = nullptr;
    int Calls = 0;
    void Delete(TcxCustomMRUEditProperties*, int) {
      if (++Calls == 1) TObject::Free(Victim);
    }
  };
  const struct {
    const char* Name;
    TVictim Victim;
    TRoad Road;
  } cases[] = {
      {"the editor, Enter", vEditor, rEnter},     {"the editor, Tab", vEditor, rTab},
      {"the editor, from code", vEditor, rCode},  {"the form, Enter", vForm, rEnter},
      {"the form, Tab", vForm, rTab},             {"the repository item, Enter", vItem, rEnter},
      {"the repository item, Tab", vItem, rTab},  {"the repository item, from code", vItem, rCode},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TNamedCase name(c.Name);
    THeapGuard heap;
    cxtest::TEditTyping t;
    TForm* form = t.Active.Form.get();
    cxtest::TEditAboveNext<TcxMRUEdit, TcxEditRepositoryMRUItem> f(form, c.Victim == vItem);
    auto* edit = f.Edit;
    auto* next = f.Next;
    auto* properties = f.Properties;
    TcxEditRepositoryItem* item = f.Item;
    MRUFill(properties, {L"a", L"b", L"c"});
    properties->SetMaxItemCount(3);
    t.FocusInner(edit);
    TFreer freer;
    freer.Victim = c.Victim == vEditor ? static_cast<TObject*>(edit)
                   : c.Victim == vItem ? static_cast<TObject*>(item)
                                       : t.Active.Form.release();
    TObjectWatch gone(freer.Victim);
    properties->SetOnDeleteLookupItem(TcxMRUEditDeleteLookupItemEvent::Bind<&TFreer::Delete>(&freer));
    if (c.Road == rCode) {
      properties->SetMaxItemCount(2);
    } else {
      t.Type(L"oak");
      cxtest::SendInputs(cxtest::KeyTapInputs({static_cast<WORD>(c.Road == rEnter ? VK_RETURN : VK_TAB)}));
    }
    ASSERT_TRUE(PumpUntil([&] { return !gone.Alive(); }));
    PumpQueuedMessages();
    EXPECT_EQ(freer.Calls, 1);
    if (c.Victim == vForm) continue;
    t.FocusInner(next);
    t.Type(L"42");
    EXPECT_EQ(t.InnerText(), L"42");
  }
}

// An entry added to the properties from code announces itself first; the
// handler may free the editor that owns them, and the entry is then dropped.
TEST(cxMRUEdit, TheNewEntryHandlerMayFreeTheEditorOfAnEntryAddedFromCode) {
  struct TFreer : TObject {
    TObject* Victim = nullptr;
    void NewText(TObject*, const String&) { TObject::Free(Victim); }
  };
  THeapGuard heap;
  TMRUOnForm t;
  TFreer freer;
  freer.Victim = t.Edit;
  TObjectWatch gone(t.Edit);
  TcxCustomMRUEditProperties* properties = t.Edit->Properties();
  properties->OnNewLookupDisplayText = TcxNewLookupDisplayTextEvent::Bind<&TFreer::NewText>(&freer);
  properties->AddItem(L"oak");
  EXPECT_FALSE(gone.Alive());
}


// A stored list is read back as it was stored, at its cap and beyond it (a
// list filled directly is not cut until its next entry); that next entry cuts
// it from the bottom.
TEST(cxMRUEdit, AStoredListIsReadBackWholeAtAndBeyondItsCap) {
  for (const int count : {3, 5, 3000}) {
    SCOPED_TRACE(count);
    Owned<TForm> form(Make<TForm>(nullptr));
    auto* edit = Make<TcxMRUEdit>(form.get());
    edit->SetName(L"MRU");
    edit->SetParent(form.get());
    TcxMRUEditProperties* p = edit->Properties();
    p->SetMaxItemCount(3);
    for (int i = 0; i < count; ++i) p->LookupItems()->Add(L"i" + IntToStr(i));
    const std::vector<String> stored = MRUListOf(p->LookupItems());

    Owned<TMemoryStream> binary(Make<TMemoryStream>());
    WriteComponentToStream(binary.get(), form.get());
    binary->SetPosition(0);
    Owned<TForm> other(Make<TForm>(nullptr));
    ReadComponentFromStream(binary.get(), other.get());
    auto* read = dynamic_cast<TcxMRUEdit*>(other->FindComponent(L"MRU"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Properties()->MaxItemCount(), 3);
    EXPECT_EQ(MRUListOf(read->Properties()->LookupItems()), stored);

    TMRULog log;
    read->Properties()->SetOnDeleteLookupItem(TcxMRUEditDeleteLookupItemEvent::Bind<&TMRULog::DeleteItem>(&log));
    read->AddItem(L"new");
    EXPECT_EQ(MRUListOf(read->Properties()->LookupItems()), (std::vector<String>{L"new", L"i0", L"i1"}));
    EXPECT_EQ(log.Deleted.size(), static_cast<size_t>(count + 1 - 3));
  }
}
