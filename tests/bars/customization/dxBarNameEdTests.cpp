/*
 * Drives the bar customization dialogs through simulated input and checks what they leave behind.
 * A test that opens a modal dialog first builds a TModalScript, then makes the call that shows the
 * dialog; each script step runs against the live dialog, copies what it sees into locals of the
 * test and returns the inputs to play next. Assertions follow once the call has returned, because
 * the dialog may be gone by then and only the locals and the manager can still be read. One test
 * shows its dialog directly and samples its pixels instead. The last two free the dialog, or the
 * item being made, from code that runs while the dialog is up.
 */
#include "bars/customization/dxBarAddGroupItemsEd.h"
#include "bars/customization/dxBarItemEd.h"
#include "bars/customization/dxBarNameEd.h"
#include "bars/model/dxBar.h"
#include "platform/gui/Messaging.h"
#include "platform/gui/StdCtrls.h"
#include "tests/bars/customization/dxBarCustomizationTestSupport.h"
#include "tests/support/FreedMemory.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestObjects.h"
#include "tests/support/TestWindowPixels.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Answers every message box with OK and counts them.
struct TNameEdMessageBoxes {
  // Static because Box is installed as a plain function and has no object to reach; the
  // constructor clears it so that texts from an earlier test don't count.
  static inline std::vector<String> Texts;
  static int Box(HWND, const String& AText, const String&, UINT) {
    Texts.push_back(AText);
    return IDOK;
  }
  // Installing Box yields the function it replaces, which the destructor puts back, so the
  // replacement lasts as long as the object's scope.
  TNameEdMessageBoxes() : previous(SetMessageBoxFunction(&Box)) { Texts.clear(); }
  ~TNameEdMessageBoxes() { SetMessageBoxFunction(previous); }
  TMessageBoxFunction previous;
};

}  // namespace

TEST_F(TCustomizationFormTest, RenamingAToolbarRefusesAnotherToolbarsExactCaption) {
  TdxBar* tools = Manager->AddToolBar();
  tools->SetCaption(L"Tools");
  TNameEdMessageBoxes boxes;
  // Starts as true so that the check below fails if the second step never runs.
  bool okWhileEmpty = true;
  String caption, label;
  TModalScript<TdxBarNameEd> script({
      [&](TdxBarNameEd* d) {
        caption = d->Caption();
        label = d->LName->Caption();
        // The name emptied first (Home, Shift+End, Delete).
        return JoinInputs({ClickControlInputs(d->EName),
                           KeyInputs({{WORD(VK_HOME), false}, {WORD(VK_HOME), true}, {WORD(VK_SHIFT), false},
                                      {WORD(VK_END), false}, {WORD(VK_END), true}, {WORD(VK_SHIFT), true},
                                      {WORD(VK_DELETE), false}, {WORD(VK_DELETE), true}})});
      },
      [&](TdxBarNameEd* d) {
        // Read here and not in the first step, since the keys that empty the edit are played only
        // after that step has returned.
        okWhileEmpty = d->BOK->Enabled();
        return JoinInputs({TypeIntoInputs(d->EName, L"Standard"), ClickControlInputs(d->BOK)});
      },
      [&](TdxBarNameEd* d) {
        // Refused: the dialog stays open with the message shown once.
        return JoinInputs({TypeIntoInputs(d->EName, L"standard"), ClickControlInputs(d->BOK)});
      },
  });
  Manager->RenameToolBar(tools);
  PumpQueuedMessages();
  // All three steps ran, so the dialog was still open after the refused OK.
  EXPECT_EQ(script.next, 3u);
  EXPECT_EQ(caption, L"Rename Toolbar");
  EXPECT_EQ(label, L"&Toolbar name:");
  EXPECT_FALSE(okWhileEmpty);
  // Exactly one text: "Standard" was refused, while the later "standard" raised no message.
  EXPECT_EQ(boxes.Texts, (std::vector<String>{L"A toolbar named 'Standard' already exists. Type another name."}));
  // The name differs from the other toolbar's caption only in case and is accepted, so the
  // comparison is case-sensitive.
  EXPECT_EQ(tools->Caption(), L"standard");
  EXPECT_EQ(Toolbar->Caption(), L"Standard");
}

TEST_F(TCustomizationFormTest, NameDialogCaptionsByKindAndCancelKeepsTheName) {
  // Asked from the open customization form, the dialog is that window's own.
  Manager->Customizing(true);
  TdxBarCustomizationForm* form = OpenForm();
  ASSERT_NE(form, nullptr);
  // The owner check below expects the form's handle, so the form has to be the active window
  // before a dialog is asked for.
  SetForegroundWindow(form->Handle());
  SetActiveWindow(form->Handle());
  PumpQueuedMessages();
  ASSERT_EQ(GetActiveWindow(), form->Handle());
  const struct {
    // Kind 0 names a toolbar and 1 a category; Operation 0 adds, 1 inserts and 2 renames.
    int Kind, Operation;
    const wchar_t *Caption, *Label;
  } cases[] = {
      {0, 0, L"Add Toolbar", L"&Toolbar name:"},       {1, 0, L"Add Category", L"&Category name:"},
      {1, 1, L"Insert Category", L"&Category name:"},  {1, 2, L"Rename Category", L"&Category name:"},
  };
  for (const auto& c : cases) {
    String seen, seenLabel;
    HWND owner = nullptr;
    TModalScript<TdxBarNameEd> script({[&](TdxBarNameEd* d) {
      seen = d->Caption();
      seenLabel = d->LName->Caption();
      // Fetched while the dialog is up, since its window handle is of no use after Cancel has
      // closed it.
      owner = GetWindow(d->Handle(), GW_OWNER);
      return ClickControlInputs(d->BCancel);
    }});
    String name = L"Kept";
    EXPECT_FALSE(dxBarShowNameEditor(name, c.Kind, c.Operation, nullptr, Manager));
    EXPECT_EQ(name, L"Kept");
    EXPECT_EQ(seen, c.Caption);
    EXPECT_EQ(seenLabel, c.Label);
    EXPECT_EQ(owner, form->Handle());
    PumpQueuedMessages();
    // Makes the form active again for the next case, which expects it as owner too.
    SetActiveWindow(form->Handle());
  }
}

TEST_F(TCustomizationFormTest, AddItemDialogKeepsItsOpenOnARefusedNameAndMakesTheItem) {
  const int items = Manager->ItemCount();
  String proposed, afterRefusal, caption;
  TModalScript<TdxBarItemAddEditor> script({
      [&](TdxBarItemAddEditor* d) {
        proposed = d->Edit1->Text();
        caption = d->Edit2->Text();
        return JoinInputs({TypeIntoInputs(d->Edit1, L"1 not a name"), ClickControlInputs(d->BOk)});
      },
      [&](TdxBarItemAddEditor* d) {
        // The refused text has been replaced by now; the OK that follows accepts whatever name the
        // dialog put back.
        afterRefusal = d->Edit1->Text();
        return ClickControlInputs(d->BOk);
      },
  });
  TdxBarItem* item = dxBarShowItemAddEditor(Manager, 0);
  PumpQueuedMessages();
  EXPECT_EQ(script.next, 2u);
  EXPECT_EQ(caption, L"New Item");
  EXPECT_FALSE(proposed.empty());
  EXPECT_EQ(afterRefusal, proposed) << "a free name is proposed again";
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(Manager->ItemCount(), items + 1);
  EXPECT_EQ(item->Name(), proposed);
  EXPECT_EQ(item->Caption(), L"New Item");
  EXPECT_EQ(item->Category(), 0);
}

TEST_F(TCustomizationFormTest, TheAddGroupItemsListRepaintsWholeWhenItsDialogGetsWider) {
  TdxBarGroup* group = Manager->CreateGroup();
  auto dialog = MakeOwned<TfrmAddGroupItems>(nullptr);
  dialog->SetGroup(group);
  dialog->SetBounds(100, 100, 300, 300);
  dialog->Show();
  PumpQueuedMessages();
  TListBox* list = dialog->lbGroupItems;
  ASSERT_EQ(list->Items()->Get(1), L"Open");
  // Paints the list at its first width, so that the old separator is really on the screen before
  // the resize.
  UpdateWindow(list->Handle());
  const TRect before = list->ItemRect(1);
  // The separator is looked for at the middle of the row: a row from 0 to 200 has it at 100, and
  // widened to 320 at 160, leaving 100 to be plain background.
  const int oldSeparator = (before.Left + before.Right) / 2;
  dialog->SetWidth(dialog->Width() + 120);
  PumpQueuedMessages();
  // What the list shows now, without asking it to repaint anything more.
  TTestWindowPixels pixels(list->Handle(), false);
  const TRect row = list->ItemRect(1);
  const int y = (row.Top + row.Bottom) / 2;
  // Without a wider row both pixel checks would look at the same point and contradict each other.
  ASSERT_GT(row.Width(), before.Width());
  EXPECT_EQ(pixels.At((row.Left + row.Right) / 2, y), static_cast<COLORREF>(ColorToRGB(clWindowText)));
  EXPECT_EQ(pixels.At(oldSeparator, y), static_cast<COLORREF>(ColorToRGB(clWindow))) << "the old separator stayed";
}

// Code the application runs while a dialog is up may free the dialog (a
// routine that closes every open form): each dialog ends unanswered, with
// nothing made or renamed, and is not freed a second time.
TEST_F(TCustomizationFormTest, ADialogTheApplicationFreesWhileItIsUpEndsUnanswered) {
  // The empty input list matters: the dialog is gone when the step returns, so nothing may be
  // played into it.
  const auto freeNow = [](TForm* ADialog) {
    TObject::Free(ADialog);
    return std::vector<INPUT>{};
  };
  const int items = Manager->ItemCount();
  const struct {
    const char* what;
    // Returns true when something went wrong, be it an answer, a changed result or a script that
    // didn't run its one step.
    std::function<bool()> show;
  } cases[] = {
      {"the name dialog",
       [&] {
         TModalScript<TdxBarNameEd> script({[&](TdxBarNameEd* d) { return freeNow(d); }});
         String name = L"Kept";
         const bool answered = dxBarShowNameEditor(name, 0, 0, nullptr, Manager);
         return answered || name != L"Kept" || script.next != 1;
       }},
      {"the new item dialog",
       [&] {
         TModalScript<TdxBarItemAddEditor> script({[&](TdxBarItemAddEditor* d) { return freeNow(d); }});
         const bool answered = dxBarShowItemAddEditor(Manager, 0) != nullptr;
         // The step count keeps the case from passing when the dialog was never shown.
         return answered || Manager->ItemCount() != items || script.next != 1;
       }},
      {"the group items dialog",
       [&] {
         TdxBarGroup* group = Manager->CreateGroup();
         TList chosen;
         TModalScript<TfrmAddGroupItems> script({[&](TfrmAddGroupItems* d) { return freeNow(d); }});
         const bool answered = dxBarShowAddGroupItems(group, &chosen);
         return answered || chosen.Count() != 0 || script.next != 1;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Declared ahead of the call so that it also spans the messages pumped afterwards.
    TFreedMemoryKept kept;
    EXPECT_FALSE(c.show()) << "answered, or changed something";
    PumpQueuedMessages();
  }
}

namespace {

// The program's handler of the manager's item list: it frees a new item as it
// hears of the item's change for the n-th time.
struct TNewItemFreer : TObject {
  TdxBarManager* Manager = nullptr;
  int KnownItems = 0, FreeAt = 0, Heard = 0;
  void ListChanged(TObject*, TComponent* AComponent, TcxComponentCollectionNotification AAction) {
    auto* item = dynamic_cast<TdxBarItem*>(AComponent);
    // An index from KnownItems up marks a new item: with 5 known, indexes 0 to 4 are passed over
    // and 5 counts. Heard is raised last, only for changes that passed the other tests, and equals
    // FreeAt once, so a single item is freed.
    if (AAction == ccnChanged && item && Manager->ItemList()->IndexOf(item) >= KnownItems && ++Heard == FreeAt)
      TObject::Free(item);
  }
};

}  // namespace

// OK names the new item and gives it its caption; the item list hears of each
// step, and the program's handler may free the item there. The dialog went on
// setting the freed item's category and caption, and the form selected it.
TEST_F(TCustomizationFormTest, ANewItemTheProgramFreesAsItIsNamedEndsTheDialogWithNothingAdded) {
  const struct {
    // The first change heard is the naming and the second the caption, so freeAt picks the step
    // after which the item is gone.
    const char* step;
    int freeAt;
  } cases[] = {{"its name", 1}, {"its caption", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    TNewItemFreer freer;
    freer.Manager = Manager;
    // Taken before the dialog opens; it serves both as the handler's boundary and as the expected
    // count at the end.
    freer.KnownItems = Manager->ItemCount();
    freer.FreeAt = c.freeAt;
    Manager->ItemList()->OnComponentListChanged = TcxComponentListChangeEvent::Bind<&TNewItemFreer::ListChanged>(&freer);
    Manager->Customizing(true);
    auto* form = OpenForm();
    ASSERT_NE(form, nullptr);
    form->PageControl->SetActivePage(form->tsItems);
    PumpQueuedMessages();
    {
      // The inner block ends the script and this guard before customizing is switched off.
      TFreedMemoryKept kept;
      TModalScript<TdxBarItemAddEditor> script({[](TdxBarItemAddEditor* d) { return ClickControlInputs(d->BOk); }});
      form->aAddItem->Execute();
      PumpQueuedMessages();
      EXPECT_EQ(script.next, 1u);
      EXPECT_EQ(ShownDialog<TdxBarItemAddEditor>(), nullptr) << "the dialog ended";
    }
    EXPECT_EQ(Manager->ItemCount(), freer.KnownItems);
    EXPECT_EQ(form->lbItems->Items()->Count(), freer.KnownItems);
    Manager->Customizing(false);
    // The handler is bound to freer, a local of this pass, so it is unbound before freer goes out
    // of scope.
    Manager->ItemList()->OnComponentListChanged = {};
  }
}
