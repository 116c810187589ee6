#include "editors/core/cxButtonEdit.h"

#include "editors/core/cxEditButtons.h"
#include "platform/core/Filer.h"
#include "platform/core/Streams.h"
#include "platform/gui/Forms.h"
#include "tests/foundation/cxContainerTestSupport.h"
#include "tests/support/KeyInput.h"
#include "tests/support/MessagePump.h"
#include "tests/support/RealMouse.h"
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

namespace {
// Types into the editor from its start, with the real keyboard.
void ButtonEditTypeFromStart(TcxButtonEdit* AEdit, const wchar_t* AText) {
  AEdit->Handle();
  PumpQueuedMessages();
  TWinControl* inner = AEdit->InnerEdit()->GetControl();
  inner->SetFocus();
  ASSERT_TRUE(PumpUntil([&] { return GetFocus() == inner->Handle(); }));
  cxtest::PressKey(VK_HOME);
  cxtest::SendInputs(UnicodeTextInputs(AText));
}

// The form of a button editor written to a stream and read back into
// another active form: the editor read there.
TcxButtonEdit* ButtonEditStoredAndRead(TcxButtonEdit* AEdit, cxtest::TActiveForm& ATarget) {
  AEdit->SetName(L"Stored");
  Owned<TMemoryStream> binary(Make<TMemoryStream>());
  WriteComponentToStream(binary.get(), AEdit->Owner());
  binary->SetPosition(0);
  ReadComponentFromStream(binary.get(), ATarget.Form.get());
  cxtest::Activate(ATarget.Form->Handle());
  return dynamic_cast<TcxButtonEdit*>(ATarget.Form->FindComponent(L"Stored"));
}
}  // namespace

// The button editor is a masked editor: typed text goes through its mask,
// and the mask settings are stored with the editor's other settings, so an
// editor read back masks typing the same way.
TEST(cxButtonEdit, TypedTextGoesThroughTheMask) {
  cxtest::TActiveForm active;
  TcxButtonEdit* edit = Make<TcxButtonEdit>(active.Form.get());
  edit->SetParent(active.Form.get());
  edit->SetBounds(20, 20, 160, 24);
  edit->Properties()->SetEditMask(L"00-00;1;_");
  ButtonEditTypeFromStart(edit, L"1a234");
  TWinControl* inner = edit->InnerEdit()->GetControl();
  ASSERT_TRUE(PumpUntil([&] { return inner->Text() == L"12-34"; })) << Utf8(inner->Text());
  cxtest::TActiveForm other;
  TcxButtonEdit* read = ButtonEditStoredAndRead(edit, other);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Properties()->EditMask(), L"00-00;1;_");
  read->SetEditValue(Variant(String()));
  ButtonEditTypeFromStart(read, L"5x678");
  TWinControl* readInner = read->InnerEdit()->GetControl();
  ASSERT_TRUE(PumpUntil([&] { return readInner->Text() == L"56-78"; })) << Utf8(readInner->Text());
}

// A stored button editor has exactly the buttons it was stored with: none
// when all were removed, not the ellipsis a new one starts with.
TEST(cxButtonEdit, AStoredEditorHasExactlyItsStoredButtons) {
  for (int count : {0, 2}) {
    SCOPED_TRACE(count);
    cxtest::TActiveForm active, other;
    TcxButtonEdit* edit = Make<TcxButtonEdit>(active.Form.get());
    edit->SetParent(active.Form.get());
    edit->Properties()->Buttons()->Clear();
    for (int i = 0; i < count; ++i) edit->Properties()->Buttons()->Add()->SetKind(bkGlyph);
    TcxButtonEdit* read = ButtonEditStoredAndRead(edit, other);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->Properties()->Buttons()->Count(), count);
    for (int i = 0; i < count; ++i) EXPECT_EQ(read->Properties()->Buttons()->Items(i)->Kind(), bkGlyph);
  }
}

// A button held by the mouse stays the held one when code hides or shows
// another button of the editor meanwhile (a handler run by a timer, say):
// its release clicks it, not the button that took its place in the row, and
// the click is not lost.
TEST(cxButtonEdit, AHeldButtonIsClickedWhenAnotherIsHiddenOrShownMeanwhile) {
  struct TCase {
    const char* name;
    int held;
    int changed;  // the button hidden, or shown, while the other is held
    bool hidden;
  };
  const TCase cases[] = {
      {"the one before it hidden", 2, 0, true},
      {"the one before it shown", 2, 0, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    cxtest::TActiveForm active;
    TcxButtonEdit* edit = Make<TcxButtonEdit>(active.Form.get());
    edit->SetParent(active.Form.get());
    edit->SetBounds(20, 20, 200, 24);
    TcxEditButtons* buttons = edit->Properties()->Buttons();
    while (buttons->Count() < 3) buttons->Add();
    if (!c.hidden) buttons->Items(c.changed)->SetVisible(false);
    TButtonEditClicks clicks;
    edit->Properties()->OnButtonClick = TcxEditButtonClickEvent::Bind<&TButtonEditClicks::Clicked>(&clicks);
    edit->Handle();
    PumpQueuedMessages();
    TcxCustomEditViewInfo* info = edit->EditViewInfo();
    TcxEditButtonViewInfo* held = nullptr;
    for (TcxEditButtonViewInfo* b : info->ButtonsInfo)
      if (b->ButtonIndex == c.held) held = b;
    ASSERT_NE(held, nullptr);
    const TRect r = held->Bounds;
    const TPoint at = edit->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
    ASSERT_TRUE(SendRealMouse({RealMouseMoveInput(at), RealMouseButtonInput(MOUSEEVENTF_LEFTDOWN)}));
    ASSERT_EQ(GetCapture(), edit->Handle());
    buttons->Items(c.changed)->SetVisible(!c.hidden);
    PumpQueuedMessages();
    // The held button stays under the pointer: the row is laid out from the
    // right.
    ASSERT_TRUE(SendRealMouse({RealMouseButtonInput(MOUSEEVENTF_LEFTUP)}));
    EXPECT_EQ(clicks.Buttons, std::vector<int>{c.held});
  }
}
