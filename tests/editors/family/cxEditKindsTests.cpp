#include "editors/core/cxButtonEdit.h"
#include "editors/core/cxDropDownEditComboBox.h"
#include "editors/core/cxDropDownEditPopupEdit.h"
#include "editors/core/cxMaskEdit.h"
#include "editors/core/cxTextEdit.h"
#include "editors/family/cxBlobEdit.h"
#include "editors/family/cxButtons.h"
#include "editors/family/cxCalc.h"
#include "editors/family/cxCalcEdit.h"
#include "editors/family/cxCheckBox.h"
#include "editors/family/cxCurrencyEdit.h"
#include "editors/family/cxDateEdit.h"
#include "editors/family/cxGroupBox.h"
#include "editors/family/cxHyperLinkEdit.h"
#include "editors/family/cxImage.h"
#include "editors/family/cxImageComboBox.h"
#include "editors/family/cxMRUEdit.h"
#include "editors/family/cxMemo.h"
#include "editors/family/cxRadioGroup.h"
#include "editors/family/cxSpinEdit.h"
#include "editors/family/cxTimeEdit.h"
#include "foundation/cxGraphicsCanvas.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/Forms.h"
#include "tests/editors/core/cxEditTypingSupport.h"
#include "tests/foundation/cxContainerTestSupport.h"
#include "tests/support/GuardedHeap.h"
#include "tests/support/KeyInput.h"
#include "tests/support/LeakCheck.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestObjects.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>

namespace {

using TEditMaker = std::function<TcxCustomEdit*(TComponent*)>;

template <class T>
TEditMaker EditKindMaker() {
  return [](TComponent* AOwner) -> TcxCustomEdit* { return Make<T>(AOwner); };
}

// The height of one row of AFont on the screen.
int EditKindsRowHeight(TFont* AFont) {
  TcxScreenCanvas* canvas = cxGetSharedScreenCanvas();
  TObjectPtr<TFont> saved(Make<TFont>());
  saved->Assign(canvas->Font());
  canvas->Font()->Assign(AFont);
  const int height = canvas->TextHeight(L"Zg");
  canvas->Font()->Assign(saved.get());
  return height;
}

}  // namespace

// Sizing and the hosts' cells lay out view infos the properties make: each
// kind's must be the class its view data fills in (a smaller one would be
// written past its end).
TEST(cxEditKinds, ThePropertiesMakeTheViewInfoTheEditorLaysOut) {
  struct TCase {
    const char* Name;
    TEditMaker Maker;
  } cases[] = {
      {"text", EditKindMaker<TcxTextEdit>()},         {"mask", EditKindMaker<TcxMaskEdit>()},
      {"button", EditKindMaker<TcxButtonEdit>()},     {"combo", EditKindMaker<TcxComboBox>()},
      {"popup", EditKindMaker<TcxPopupEdit>()},       {"spin", EditKindMaker<TcxSpinEdit>()},
      {"date", EditKindMaker<TcxDateEdit>()},         {"time", EditKindMaker<TcxTimeEdit>()},
      {"calc", EditKindMaker<TcxCalcEdit>()},         {"currency", EditKindMaker<TcxCurrencyEdit>()},
      {"MRU", EditKindMaker<TcxMRUEdit>()},           {"hyperlink", EditKindMaker<TcxHyperLinkEdit>()},
      {"image combo", EditKindMaker<TcxImageComboBox>()}, {"blob", EditKindMaker<TcxBlobEdit>()},
      {"memo", EditKindMaker<TcxMemo>()},             {"check box", EditKindMaker<TcxCheckBox>()},
      {"image", EditKindMaker<TcxImage>()},           {"group box", EditKindMaker<TcxCustomGroupBox>()},
      {"radio group", EditKindMaker<TcxRadioGroup>()},
  };
  Owned<TForm> form{Make<TForm>(nullptr, 0)};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TcxCustomEdit* edit = c.Maker(form.get());
    TObjectPtr<TcxCustomEditViewInfo> made(edit->ActiveProperties()->GetViewInfoClass().Create());
    EXPECT_EQ(typeid(*made), typeid(*edit->ViewInfo())) << typeid(*made).name() << " " << typeid(*edit->ViewInfo()).name();
  }
}

// A standalone editor with automatic sizing takes the height its content
// needs in its font (the width stays the user's); aligned so that the
// parent gives the height, it keeps that height; in place it never changes.
TEST(cxEditKinds, AutomaticHeightIsWhatTheContentNeeds) {
  auto memo = [](TComponent* AOwner) -> TcxCustomEdit* {
    TcxMemo* edit = Make<TcxMemo>(AOwner);
    edit->Properties()->SetVisibleLineCount(2);
    return edit;
  };
  struct TCase {
    const char* Name;
    TEditMaker Maker;
    int Rows;
    // The frame and spacing around the rows, -1 when the rows alone do not
    // decide the height (a check box's glyph may be taller than its caption).
    int AroundRows;
  } cases[] = {
      {"text", EditKindMaker<TcxTextEdit>(), 1, 8},   {"button", EditKindMaker<TcxButtonEdit>(), 1, 8},
      {"spin", EditKindMaker<TcxSpinEdit>(), 1, 8},   {"date", EditKindMaker<TcxDateEdit>(), 1, 8},
      {"combo", EditKindMaker<TcxComboBox>(), 1, 8},  {"memo of two lines", memo, 2, 8},
      {"check box", EditKindMaker<TcxCheckBox>(), 1, -1},
  };
  for (int size : {8, 16}) {
    Owned<TForm> form{Make<TForm>(nullptr, 0)};
    form->SetBounds(0, 0, 400, 300);
    form->Font()->SetSize(size);
    const int row = EditKindsRowHeight(form->Font());
    form->Show();
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(c.Name) + ", font size " + std::to_string(size));
      TcxCustomEdit* edit = c.Maker(form.get());
      edit->SetParent(form.get());
      edit->SetBounds(10, 10, 150, 60);
      PumpQueuedMessages();
      ASSERT_TRUE(edit->AutoSize());
      EXPECT_EQ(edit->Width(), 150);
      const int height = edit->Height();
      if (c.AroundRows >= 0)
        EXPECT_EQ(height, c.Rows * row + c.AroundRows);
      else
        EXPECT_TRUE(height >= row && height <= row + 8) << height;
      // Asked for another height, it stays as tall as its content.
      edit->SetBounds(10, 10, 150, 90);
      EXPECT_EQ(edit->Height(), height);
      // The parent gives the height to a control aligned to its side or client area.
      for (TAlign align : {alLeft, alClient}) {
        edit->SetAlign(align);
        PumpQueuedMessages();
        EXPECT_EQ(edit->Height(), form->ClientHeight());
      }
      edit->SetAlign(alTop);
      PumpQueuedMessages();
      EXPECT_EQ(edit->Height(), height);
      TObject::Free(edit);
    }
    // A radio group that sizes itself leaves each button a whole row below its
    // caption. Its layout measures the caption on the shared screen canvas.
    KeepsResourcesOnPurpose("the shared screen canvas keeps the font it last measured a caption in");
    TcxRadioGroup* group = Make<TcxRadioGroup>(form.get());
    group->SetParent(form.get());
    group->SetCaption(L"Group");
    group->Properties()->Items()->Add()->SetCaption(L"One");
    group->Properties()->Items()->Add()->SetCaption(L"Two");
    group->SetBounds(10, 10, 150, 200);
    group->SetAutoSize(true);
    PumpQueuedMessages();
    EXPECT_LT(group->Height(), 200);
    ASSERT_EQ(group->ButtonCount(), 2);
    EXPECT_GE(group->Buttons(0)->Top(), row) << "below the caption";
    for (int i = 0; i < 2; ++i) EXPECT_GE(group->Buttons(i)->Height(), row);
    EXPECT_LE(group->Buttons(1)->Top() + group->Buttons(1)->Height(), group->Height());
    // In place the host sizes the editor.
    TcxCustomEdit* inplace = TcxCustomEditClass::Of<TcxTextEdit>().Create(form.get(), true);
    inplace->SetParent(form.get());
    inplace->SetBounds(10, 10, 150, 60);
    PumpQueuedMessages();
    EXPECT_EQ(inplace->Height(), 60);
  }
}

// While the program shuts down, the graphics module's shared screen canvas is
// gone before the last windows are: sizing and laying out an editor then
// measures nothing, and does not reach for the canvas that is no longer there.
TEST(cxEditKinds, LayoutAfterTheGraphicsModuleShutDownMeasuresNothing) {
  auto textButton = [](TComponent* AOwner) -> TControl* {
    TcxButtonEdit* edit = Make<TcxButtonEdit>(AOwner);
    edit->Properties()->Buttons()->Items(0)->SetKind(bkText);
    return edit;
  };
  auto captioned = [](TComponent* AOwner) -> TControl* {
    TcxCheckBox* box = Make<TcxCheckBox>(AOwner);
    box->SetCaption(L"Caption");
    return box;
  };
  auto groupBox = [](TComponent* AOwner) -> TControl* {
    TcxCustomGroupBox* box = Make<TcxCustomGroupBox>(AOwner);
    box->SetCaption(L"Caption");
    return box;
  };
  auto radioGroup = [](TComponent* AOwner) -> TControl* {
    TcxRadioGroup* group = Make<TcxRadioGroup>(AOwner);
    group->Properties()->Items()->Add()->SetCaption(L"One");
    return group;
  };
  auto calculator = [](TComponent* AOwner) -> TControl* {
    TcxPopupCalculator* calc = Make<TcxPopupCalculator>(AOwner);
    calc->SetAutoFontSize(false);
    return calc;
  };
  struct TCase {
    const char* Name;
    std::function<TControl*(TComponent*)> Maker;
  } cases[] = {
      {"text edit", [](TComponent* AOwner) -> TControl* { return Make<TcxTextEdit>(AOwner); }},
      {"text button", textButton},
      {"spin", [](TComponent* AOwner) -> TControl* { return Make<TcxSpinEdit>(AOwner); }},
      {"check box", captioned},
      {"group box", groupBox},
      {"radio group", radioGroup},
      {"calculator", calculator},
      {"button", [](TComponent* AOwner) -> TControl* { return Make<TcxButton>(AOwner); }},
  };
  Owned<TForm> form{Make<TForm>(nullptr, 0)};
  form->SetBounds(0, 0, 400, 300);
  form->Show();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TControl* control = c.Maker(form.get());
    control->SetParent(form.get());
    control->SetBounds(10, 10, 150, 60);
    PumpQueuedMessages();
    int starts = 0;
    while (!cxGraphicsIsFinalizing() && starts < 100) {
      cxGraphicsFinalize();
      ++starts;
    }
    ASSERT_EQ(cxGetSharedScreenCanvas(), nullptr);
    control->SetBounds(10, 10, 180, 70);
    if (auto* container = dynamic_cast<TcxContainer*>(control)) container->ShortRefreshContainer(false);
    if (auto* button = dynamic_cast<TcxButton*>(control)) {
      EXPECT_EQ(button->GetOptimalSize(), (TSize{180, 70}));
    }
    for (int i = 0; i < starts; ++i) cxGraphicsInitialize();
    TObject::Free(control);
  }
}

// The family's typed editors run nothing of themselves once one of their
// change or validation handlers has freed them.
TEST(cxEditKinds, AChangeOrValidationHandlerMayFreeTheEditor) {
  // A typed "7" is no date: the date editor takes a fixed day for it instead
  // of reporting an error, so that its value changes.
  auto dateEditor = [](TComponent* AOwner) -> TcxCustomEdit* {
    auto* edit = Make<TcxDateEdit>(AOwner);
    edit->Properties()->SetDateOnError(deToday);
    return edit;
  };
  const std::pair<const char*, TEditMaker> kinds[] = {
      {"memo", EditKindMaker<TcxMemo>()},         {"spin", EditKindMaker<TcxSpinEdit>()},
      {"currency", EditKindMaker<TcxCurrencyEdit>()}, {"date", dateEditor},
      {"time", EditKindMaker<TcxTimeEdit>()},     {"mru", EditKindMaker<TcxMRUEdit>()},
  };
  for (const auto& [name, make] : kinds) {
    SCOPED_TRACE(name);
    cxtest::ExpectEveryHandlerMayFreeEditor(make);
  }
}

// The family's typed editors run nothing of themselves once the handler asked
// whether editing may start, or an enter, exit or focus-change handler, has
// freed them.
TEST(cxEditKinds, AnEditingOrFocusHandlerMayFreeTheEditor) {
  const std::pair<const char*, TEditMaker> kinds[] = {
      {"memo", EditKindMaker<TcxMemo>()}, {"spin", EditKindMaker<TcxSpinEdit>()},
      {"calc", EditKindMaker<TcxCalcEdit>()}, {"date", EditKindMaker<TcxDateEdit>()},
      {"mru", EditKindMaker<TcxMRUEdit>()},
  };
  struct TCase {
    const char* Name;
    cxtest::TFreeingEvent Event;
    std::vector<INPUT> Input;
    bool FocusBefore;
  };
  const TCase cases[] = {
      {"editing", cxtest::TFreeingEvent::Editing, UnicodeTextInputs(L"7"), false},
      {"enter", cxtest::TFreeingEvent::Enter, cxtest::KeyTapInputs({VK_TAB}), true},
      {"exit", cxtest::TFreeingEvent::Exit, cxtest::KeyTapInputs({VK_TAB}), false},
      {"focus lost", cxtest::TFreeingEvent::FocusChanged, cxtest::KeyTapInputs({VK_TAB}), false},
  };
  for (const auto& [kind, make] : kinds)
    for (const TCase& c : cases) {
      SCOPED_TRACE(testing::Message() << kind << ", " << c.Name);
      cxtest::ExpectInputMayFreeEditor([&make](TForm* AForm) { return make(AForm); }, c.Event, c.Input,
                                       c.FocusBefore);
    }
}

// The editors that post at once when a check, a choice or a picture changes
// run nothing of themselves after a change or validation handler that freed
// them: the form goes on, and typing into the next editor still works.
TEST(cxEditKinds, AnImmediatePostHandlerMayFreeACheckRadioOrImageEditor) {
  struct TCase {
    const char* Name;
    std::function<TcxCustomEdit*(TForm*)> Make;
    // Focuses the editor (or its part that takes the key) and returns the keys to press.
    std::function<std::vector<std::pair<WORD, bool>>(TcxCustomEdit*)> Prepare;
    // A picture has no display text to validate: its editor asks no validation handler.
    bool Validates = true;
  };
  const TCase cases[] = {
      {"check box by Space",
       [](TForm* AForm) -> TcxCustomEdit* {
         auto* box = Make<TcxCheckBox>(AForm);
         box->SetCaption(L"Apply");
         return box;
       },
       [](TcxCustomEdit* AEdit) -> std::vector<std::pair<WORD, bool>> {
         AEdit->SetFocus();
         return {{VK_SPACE, false}, {VK_SPACE, true}};
       }},
      {"radio group by arrow",
       [](TForm* AForm) -> TcxCustomEdit* {
         auto* group = Make<TcxRadioGroup>(AForm);
         for (const wchar_t* caption : {L"A", L"B", L"C"}) group->Properties()->Items()->Add()->SetCaption(caption);
         group->SetItemIndex(0);
         return group;
       },
       [](TcxCustomEdit* AEdit) -> std::vector<std::pair<WORD, bool>> {
         static_cast<TcxRadioGroup*>(AEdit)->Buttons(0)->SetFocus();
         return {{VK_DOWN, false}, {VK_DOWN, true}};
       }},
      {"image by Shift+Insert",
       [](TForm* AForm) -> TcxCustomEdit* { return Make<TcxImage>(AForm); },
       [](TcxCustomEdit* AEdit) -> std::vector<std::pair<WORD, bool>> {
         auto bitmap = MakeOwned<TBitmap>();
         bitmap->SetPixelFormat(pf24bit);
         bitmap->SetSize(9, 9);
         Clipboard()->Assign(bitmap.get());
         AEdit->SetFocus();
         return {{VK_SHIFT, false}, {VK_INSERT, false}, {VK_INSERT, true}, {VK_SHIFT, true}};
       },
       false},
  };
  for (const TCase& c : cases)
    for (cxtest::TFreeingEvent event :
         {cxtest::TFreeingEvent::Change, cxtest::TFreeingEvent::EditValueChanged, cxtest::TFreeingEvent::Validate}) {
      if (event == cxtest::TFreeingEvent::Validate && !c.Validates) continue;
      SCOPED_TRACE(testing::Message() << c.Name << ", event " << static_cast<int>(event));
      cxtest::TEditTyping t;
      TForm* form = t.Active.Form.get();
      TcxCustomEdit* edit = c.Make(form);
      TcxCustomEdit* next = Make<TcxTextEdit>(form);
      edit->SetParent(form);
      next->SetParent(form);
      edit->SetBounds(20, 20, 200, 90);
      next->SetBounds(20, 120, 200, 24);
      PumpQueuedMessages();
      cxtest::TEditFreer freer;
      edit->Properties()->SetImmediatePost(true);
      cxtest::BindFreeingHandler(edit, event, freer);
      TcxObjectLinkScope alive(edit);
      const std::vector<std::pair<WORD, bool>> keys = c.Prepare(edit);
      ASSERT_TRUE(PumpUntil([&] { return edit->Focused(); }));
      std::vector<INPUT> inputs;
      for (auto [key, up] : keys) inputs.push_back(cxtest::KeyInput(key, up));
      cxtest::SendInputs(inputs);
      cxtest::ExpectFreedAndTypingGoesOn(t, alive, freer, next);
    }
  Clipboard()->Clear();
}

// Each drop-down kind's popup takes its size as its content is readied and
// its window made on the first opening: the popup's OnResize there may free
// the editor or its form. The opening ends quietly, a caller opening the
// popup from code sees no exception, and nothing of either is touched
// afterwards.
TEST(cxEditKinds, APopupsOnResizeThatFreesTheEditorOrItsFormEndsTheOpening) {
  auto withLines = [](TcxCustomEdit* AEdit) {
    for (const wchar_t* line : {L"oak", L"ash", L"elm"})
      static_cast<TcxCustomComboBoxProperties*>(AEdit->Properties())->Items()->Add(line);
  };
  struct TKind {
    const char* Name;
    TEditMaker Make;
    std::function<void(TcxCustomEdit*)> Prepare;
  };
  const TKind kinds[] = {
      {"date", EditKindMaker<TcxDateEdit>(), nullptr},
      {"calc", EditKindMaker<TcxCalcEdit>(), nullptr},
      {"mru", EditKindMaker<TcxMRUEdit>(),
       [](TcxCustomEdit* AEdit) { static_cast<TcxMRUEdit*>(AEdit)->Properties()->LookupItems()->Add(L"oak"); }},
      {"combo", EditKindMaker<TcxComboBox>(), withLines},
      {"image combo", EditKindMaker<TcxImageComboBox>(),
       [](TcxCustomEdit* AEdit) {
         for (int i = 0; i < 3; ++i) {
           TcxImageComboBoxItem* item = static_cast<TcxImageComboBox*>(AEdit)->Properties()->Items()->Add();
           item->SetDescription(L"oak");
           item->SetValue(Variant(i));
         }
       }},
  };
  for (const TKind& kind : kinds)
    for (bool freeForm : {false, true}) {
      SCOPED_TRACE(testing::Message() << kind.Name << (freeForm ? ", the form freed" : ", the editor freed"));
      THeapGuard guard;
      const long faults = FaultsRaised();
      TForm* form = Make<TForm>(nullptr, 0);
      TObjectWatch formAlive(form);
      form->SetBounds(60, 60, 360, 300);
      auto* edit = static_cast<TcxCustomDropDownEdit*>(kind.Make(form));
      edit->SetParent(form);
      edit->SetBounds(10, 10, 150, 24);
      if (kind.Prepare) kind.Prepare(edit);
      form->Show();
      cxtest::Activate(form->Handle());
      PumpQueuedMessages();
      TcxObjectLinkScope alive(freeForm ? static_cast<TObject*>(form) : edit);
      struct TSenderFreer : TObject {
        TObject* Victim = nullptr;
        int Calls = 0;
        void Free(TObject*) {
          if (++Calls == 1) TObject::Free(Victim);
        }
      } popupFreer;
      popupFreer.Victim = freeForm ? static_cast<TObject*>(form) : edit;
      edit->PopupWindow()->OnResize = TNotifyEvent::Bind<&TSenderFreer::Free>(&popupFreer);
      EXPECT_NO_THROW(edit->SetDroppedDown(true));
      PumpQueuedMessages();
      EXPECT_EQ(popupFreer.Calls, 1);
      EXPECT_FALSE(alive.Alive());
      EXPECT_EQ(FaultsRaised(), faults) << FaultDescriptionSince(faults);
      if (formAlive.Alive()) TObject::Free(form);
    }
}
