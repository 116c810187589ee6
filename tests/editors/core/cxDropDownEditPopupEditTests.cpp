#include "editors/core/cxDropDownEditPopupEdit.h"

#include "platform/core/Filer.h"
#include "platform/core/Streams.h"
#include "platform/gui/ExtCtrls.h"
#include "tests/foundation/cxContainerTestSupport.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestObjects.h"

#include <gtest/gtest.h>

namespace {
// A popup edit on an active form with a hidden panel of the form as its content.
struct TPopupEditOnForm {
  cxtest::TActiveForm Active;
  TPanel* Panel;
  TcxPopupEdit* Edit;
  TPopupEditOnForm() {
    Panel = Make<TPanel>(Active.Form.get());
    Panel->SetParent(Active.Form.get());
    Panel->SetBounds(10, 100, 120, 80);
    Panel->SetAlign(alNone);
    Panel->SetVisible(false);
    Edit = Make<TcxPopupEdit>(Active.Form.get());
    Edit->SetParent(Active.Form.get());
    Edit->SetBounds(10, 10, 150, 24);
    Edit->Properties()->SetPopupControl(Panel);
    Edit->Handle();
    PumpQueuedMessages();
  }
};
}  // namespace

TEST(cxPopupEdit, PanelFillsThePopupAndGoesBackWhenItCloses) {
  TPopupEditOnForm t;
  t.Edit->SetDroppedDown(true);
  ASSERT_TRUE(PumpUntil([&] { return t.Edit->DroppedDown(); }));
  EXPECT_EQ(t.Panel->Parent(), t.Edit->PopupWindow());
  EXPECT_EQ(t.Panel->Align(), alClient);
  EXPECT_TRUE(t.Panel->Visible());
  t.Edit->SetDroppedDown(false);
  EXPECT_EQ(t.Panel->Parent(), t.Active.Form.get());
  EXPECT_EQ(t.Panel->Align(), alNone);
  EXPECT_FALSE(t.Panel->Visible());
  EXPECT_EQ(t.Panel->BoundsRect(), TRect(10, 100, 130, 180));
}

// What happens to the settings while the popup is open (a button on the
// panel may change them) never keeps a control away from its form.
TEST(cxPopupEdit, SettingsChangedWhileOpenLeaveEveryControlAtHome) {
  enum TChange { kReadOnly, kOtherControl, kNoControl };
  for (TChange change : {kReadOnly, kOtherControl, kNoControl}) {
    SCOPED_TRACE(static_cast<int>(change));
    TPopupEditOnForm t;
    TPanel* second = Make<TPanel>(t.Active.Form.get());
    second->SetParent(t.Active.Form.get());
    second->SetBounds(200, 100, 60, 50);
    second->SetVisible(false);
    t.Edit->SetDroppedDown(true);
    ASSERT_TRUE(PumpUntil([&] { return t.Edit->DroppedDown(); }));
    if (change == kOtherControl) t.Edit->Properties()->SetPopupControl(second);
    if (change == kNoControl) t.Edit->Properties()->SetPopupControl(nullptr);
    t.Edit->Properties()->SetReadOnly(true);
    PumpQueuedMessages();
    t.Edit->SetDroppedDown(false);
    PumpQueuedMessages();
    for (TPanel* panel : {t.Panel, second}) {
      EXPECT_EQ(panel->Parent(), t.Active.Form.get());
      EXPECT_EQ(panel->Align(), alNone);
      EXPECT_FALSE(panel->Visible());
    }
    EXPECT_EQ(t.Panel->BoundsRect(), TRect(10, 100, 130, 180));
    EXPECT_EQ(second->BoundsRect(), TRect(200, 100, 260, 150));
  }
}

TEST(cxPopupEdit, FreeingTheEditorWhileOpenReturnsTheControlFirst) {
  TPopupEditOnForm t;
  t.Edit->SetDroppedDown(true);
  ASSERT_TRUE(PumpUntil([&] { return t.Edit->DroppedDown(); }));
  TObject::Free(t.Edit);
  PumpQueuedMessages();
  EXPECT_EQ(t.Panel->Parent(), t.Active.Form.get());
  EXPECT_EQ(cxVisiblePopupCount(), 0);
}

TEST(cxPopupEdit, ControlHoldingTheEditorIsRefusedAndFreedControlIsForgotten) {
  TPopupEditOnForm t;
  t.Edit->Properties()->SetPopupControl(t.Active.Form.get());
  EXPECT_THROW(t.Edit->SetDroppedDown(true), EcxEditError);
  PumpQueuedMessages();
  EXPECT_FALSE(t.Edit->DroppedDown());
  // Freeing the control clears the setting; replacing it first keeps the new one.
  TPanel* second = Make<TPanel>(t.Active.Form.get());
  t.Edit->Properties()->SetPopupControl(t.Panel);
  t.Edit->Properties()->SetPopupControl(second);
  TObject::Free(t.Panel);
  EXPECT_EQ(t.Edit->Properties()->PopupControl(), second);
  TObject::Free(second);
  EXPECT_EQ(t.Edit->Properties()->PopupControl(), nullptr);
}

// In place, a typed activation character opens a popup that takes the focus
// instead of landing in the editor's text; Enter is typed as usual.
TEST(cxPopupEdit, InPlaceActivationCharacterOpensThePopupInsteadOfTyping) {
  cxtest::TActiveForm active;
  auto* panel = Make<TPanel>(active.Form.get());
  panel->SetParent(active.Form.get());
  panel->SetVisible(false);
  auto* edit = static_cast<TcxPopupEdit*>(TcxCustomEditClass::Of<TcxPopupEdit>().Create(active.Form.get(), true));
  edit->SetParent(active.Form.get());
  edit->SetBounds(10, 10, 150, 24);
  edit->Properties()->SetPopupControl(panel);
  edit->Handle();
  PumpQueuedMessages();

  EXPECT_TRUE(edit->ForwardsActivationKey(VK_RETURN));
  TcxCustomEditData* data = nullptr;
  edit->ActivateByKey(L'k', data);
  ASSERT_TRUE(PumpUntil([&] { return edit->DroppedDown(); }));
  EXPECT_EQ(edit->InnerEdit()->GetControl()->Text(), L"");
  EXPECT_TRUE(edit->Deactivate());
  EXPECT_FALSE(edit->DroppedDown());
  TObject::Free(data);
}

// Sizes the user gave come back from the stored form as they were, also
// minimums below the ones a new popup editor starts with (the height is
// read before its minimum) and sizes at the top of the range.
TEST(cxPopupEdit, StoredPopupSizesComeBackAsTheyWere) {
  const struct {
    int MinWidth, MinHeight, Width, Height;
  } cases[] = {{50, 50, 60, 60}, {0, 0, 30, 40}, {300, 320, 400, 420}, {10, 20, 2147483647, 2147483647}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.MinWidth << " " << c.MinHeight << " " << c.Width << " " << c.Height);
    Owned<TForm> form(Make<TForm>(nullptr, 0));
    auto* edit = Make<TcxPopupEdit>(form.get());
    edit->SetName(L"Drawer");
    edit->SetParent(form.get());
    TcxCustomPopupEditProperties* p = edit->Properties();
    p->SetPopupMinWidth(c.MinWidth);
    p->SetPopupMinHeight(c.MinHeight);
    p->SetPopupWidth(c.Width);
    p->SetPopupHeight(c.Height);
    Owned<TMemoryStream> stream(Make<TMemoryStream>());
    WriteComponentToStream(stream.get(), form.get());
    stream->SetPosition(0);
    Owned<TForm> other(Make<TForm>(nullptr, 0));
    ReadComponentFromStream(stream.get(), other.get());
    auto* read = dynamic_cast<TcxPopupEdit*>(other->FindComponent(L"Drawer"));
    ASSERT_NE(read, nullptr);
    TcxCustomPopupEditProperties* r = read->Properties();
    EXPECT_EQ(r->PopupMinWidth(), c.MinWidth);
    EXPECT_EQ(r->PopupMinHeight(), c.MinHeight);
    EXPECT_EQ(r->PopupWidth(), c.Width);
    EXPECT_EQ(r->PopupHeight(), c.Height);
  }
}

// The stored reference names the control read with the editor, and freeing
// that one clears it as freeing the original would.
TEST(cxPopupEdit, AStoredPopupControlComesBackAsTheReadControl) {
  Owned<TForm> form(Make<TForm>(nullptr, 0));
  auto* panel = Make<TPanel>(form.get());
  panel->SetName(L"Content");
  panel->SetParent(form.get());
  auto* edit = Make<TcxPopupEdit>(form.get());
  edit->SetName(L"Drawer");
  edit->SetParent(form.get());
  edit->Properties()->SetPopupControl(panel);
  Owned<TMemoryStream> stream(Make<TMemoryStream>());
  WriteComponentToStream(stream.get(), form.get());
  stream->SetPosition(0);
  Owned<TForm> other(Make<TForm>(nullptr, 0));
  ReadComponentFromStream(stream.get(), other.get());
  auto* read = dynamic_cast<TcxPopupEdit*>(other->FindComponent(L"Drawer"));
  ASSERT_NE(read, nullptr);
  ASSERT_NE(other->FindComponent(L"Content"), nullptr);
  EXPECT_EQ(read->Properties()->PopupControl(), other->FindComponent(L"Content"));
  TObject::Free(other->FindComponent(L"Content"));
  EXPECT_EQ(read->Properties()->PopupControl(), nullptr);
}
