#include "bars/customization/dxBarItemEd.h"
#include "bars/customization/dxBarNameEd.h"
#include "bars/model/dxBar.h"
#include "platform/gui/Messaging.h"
#include "platform/gui/StdCtrls.h"
#include "tests/bars/customization/dxBarCustomizationTestSupport.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Answers every message box with OK and counts them.
struct TNameEdMessageBoxes {
  static inline std::vector<String> Texts;
  static int Box(HWND, const String& AText, const String&, UINT) {
    Texts.push_back(AText);
    return IDOK;
  }
  TNameEdMessageBoxes() : previous(SetMessageBoxFunction(&Box)) { Texts.clear(); }
  ~TNameEdMessageBoxes() { SetMessageBoxFunction(previous); }
  TMessageBoxFunction previous;
};

void TypeName(TdxBarNameEd* ADialog, const wchar_t* AText) { TypeInto(ADialog->EName, AText); }

}  // namespace

TEST_F(TCustomizationFormTest, RenamingAToolbarRefusesAnotherToolbarsExactCaption) {
  TdxBar* tools = Manager->AddToolBar();
  tools->SetCaption(L"Tools");
  TNameEdMessageBoxes boxes;
  bool okWhileEmpty = true;
  String caption, label;
  TModalScript<TdxBarNameEd> script({
      [&](TdxBarNameEd* d) {
        caption = d->Caption();
        label = d->LName->Caption();
        d->EName->SetText(L"");
        okWhileEmpty = d->BOK->Enabled();
        TypeName(d, L"Standard");
        ClickButton(d->BOK);
      },
      [&](TdxBarNameEd* d) {
        // Refused: the dialog stays open with the message shown once.
        TypeName(d, L"standard");
        ClickButton(d->BOK);
      },
  });
  Manager->RenameToolBar(tools);
  PumpQueuedMessages();
  EXPECT_EQ(script.next, 2u);
  EXPECT_EQ(caption, L"Rename Toolbar");
  EXPECT_EQ(label, L"&Toolbar name:");
  EXPECT_FALSE(okWhileEmpty);
  EXPECT_EQ(boxes.Texts, (std::vector<String>{L"A toolbar named 'Standard' already exists. Type another name."}));
  EXPECT_EQ(tools->Caption(), L"standard");
  EXPECT_EQ(Toolbar->Caption(), L"Standard");
}

TEST_F(TCustomizationFormTest, NameDialogCaptionsByKindAndCancelKeepsTheName) {
  const struct {
    int Kind, Operation;
    const wchar_t *Caption, *Label;
  } cases[] = {
      {0, 0, L"Add Toolbar", L"&Toolbar name:"},       {1, 0, L"Add Category", L"&Category name:"},
      {1, 1, L"Insert Category", L"&Category name:"},  {1, 2, L"Rename Category", L"&Category name:"},
  };
  for (const auto& c : cases) {
    String seen, seenLabel;
    TModalScript<TdxBarNameEd> script({[&](TdxBarNameEd* d) {
      seen = d->Caption();
      seenLabel = d->LName->Caption();
      ClickButton(d->BCancel);
    }});
    String name = L"Kept";
    EXPECT_FALSE(dxBarShowNameEditor(name, c.Kind, c.Operation, nullptr, Manager));
    EXPECT_EQ(name, L"Kept");
    EXPECT_EQ(seen, c.Caption);
    EXPECT_EQ(seenLabel, c.Label);
    PumpQueuedMessages();
  }
}

TEST_F(TCustomizationFormTest, AddItemDialogKeepsItsOpenOnARefusedNameAndMakesTheItem) {
  const int items = Manager->ItemCount();
  String proposed, afterRefusal, caption;
  TModalScript<TdxBarItemAddEditor> script({
      [&](TdxBarItemAddEditor* d) {
        proposed = d->Edit1->Text();
        caption = d->Edit2->Text();
        TypeInto(d->Edit1, L"1 not a name");
        ClickButton(d->BOk);
      },
      [&](TdxBarItemAddEditor* d) {
        afterRefusal = d->Edit1->Text();
        ClickButton(d->BOk);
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
