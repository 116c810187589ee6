#include "editors/core/cxButtonEdit.h"

#include "editors/core/cxEditButtons.h"
#include "platform/gui/Forms.h"
#include "tests/foundation/cxContainerTestSupport.h"
#include "tests/support/KeyInput.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestObjects.h"
#include "tests/support/TestText.h"

#include <gtest/gtest.h>

namespace {
struct TButtonEditClicks : TObject {
  std::vector<int> Buttons;
  void Clicked(TObject*, int AButtonIndex) { Buttons.push_back(AButtonIndex); }
};
}  // namespace

TEST(cxButtonEdit, StartsWithOneDefaultEllipsisThatCtrlEnterClicks) {
  cxtest::TActiveForm active;
  TcxButtonEdit* edit = Make<TcxButtonEdit>(active.Form.get());
  edit->SetParent(active.Form.get());
  ASSERT_EQ(edit->Properties()->Buttons()->Count(), 1);
  TcxEditButton* button = edit->Properties()->Buttons()->Items(0);
  EXPECT_EQ(button->Kind(), bkEllipsis);
  EXPECT_TRUE(button->Default());
  TButtonEditClicks clicks;
  edit->Properties()->OnButtonClick = TcxEditButtonClickEvent::Bind<&TButtonEditClicks::Clicked>(&clicks);
  edit->Handle();
  edit->InnerEdit()->GetControl()->SetFocus();
  ASSERT_TRUE(PumpUntil([&] { return GetFocus() == edit->InnerEdit()->GetControl()->Handle(); }));
  cxtest::PressKey(VK_RETURN, {VK_CONTROL});
  ASSERT_TRUE(PumpUntil([&] { return !clicks.Buttons.empty(); }));
  EXPECT_EQ(clicks.Buttons, std::vector<int>{0});
}

// The button editor is a masked editor: typed text goes through its mask,
// and the mask settings are stored with the editor's other settings.
TEST(cxButtonEdit, TypedTextGoesThroughTheMask) {
  cxtest::TActiveForm active;
  TcxButtonEdit* edit = Make<TcxButtonEdit>(active.Form.get());
  edit->SetParent(active.Form.get());
  edit->SetBounds(20, 20, 160, 24);
  edit->Properties()->SetEditMask(L"00-00;1;_");
  edit->Handle();
  PumpQueuedMessages();
  TWinControl* inner = edit->InnerEdit()->GetControl();
  inner->SetFocus();
  ASSERT_TRUE(PumpUntil([&] { return GetFocus() == inner->Handle(); }));
  cxtest::PressKey(VK_HOME);
  std::vector<INPUT> inputs = UnicodeTextInputs(L"1a234");
  cxtest::SendInputs(inputs);
  ASSERT_TRUE(PumpUntil([&] { return inner->Text() == L"12-34"; })) << Utf8(inner->Text());
  for (const wchar_t* name : {L"EditMask", L"MaskKind", L"IgnoreMaskBlank", L"CaseInsensitive"})
    EXPECT_NE(TcxButtonEditProperties::StaticClass()->FindProperty(name), nullptr) << Utf8(name);
}
