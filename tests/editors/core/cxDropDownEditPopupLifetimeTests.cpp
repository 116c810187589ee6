// The popup of a drop-down editor resizes itself and its content as it opens
// and as the user sizes it; the OnResize handlers of the popup and of the
// control it shows, and the handlers of its close, may free the editor or its
// form. Nothing of either is touched afterwards (the guarded heap faults at
// once), and the user's control goes back to its form while the editor lives.
#include "editors/core/cxDropDownEditComboBox.h"
#include "editors/core/cxDropDownEditPopup.h"
#include "editors/core/cxDropDownEditPopupEdit.h"

#include "platform/gui/ExtCtrls.h"
#include "tests/foundation/cxContainerTestSupport.h"
#include "tests/support/GuardedHeap.h"
#include "tests/support/MessagePump.h"
#include "tests/support/RealMouse.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

struct TPopupLifetimeFreer : TObject {
  TObject* Victim = nullptr;
  int Calls = 0;
  void Notify(TObject*) {
    ++Calls;
    if (TObject* victim = std::exchange(Victim, nullptr)) TObject::Free(victim);
  }
  TNotifyEvent Event() { return TNotifyEvent::Bind<&TPopupLifetimeFreer::Notify>(this); }
};

// A popup edit on a shown form of its own (it may be freed), a hidden panel of
// the form as its content.
struct TPopupLifetimeForm {
  TForm* Form = Make<TForm>(nullptr, 0);
  TPanel* Panel;
  TcxPopupEdit* Edit;
  TObjectWatch FormAlive{Form};
  TPopupLifetimeForm() {
    Form->SetBounds(60, 60, 360, 300);
    Panel = Make<TPanel>(Form);
    Panel->SetParent(Form);
    Panel->SetBounds(10, 100, 120, 80);
    Panel->SetVisible(false);
    Edit = Make<TcxPopupEdit>(Form);
    Edit->SetParent(Form);
    Edit->SetBounds(10, 10, 150, 24);
    Edit->Properties()->SetPopupControl(Panel);
    Form->Show();
    cxtest::Activate(Form->Handle());
    PumpQueuedMessages();
  }
  ~TPopupLifetimeForm() {
    if (FormAlive.Alive()) TObject::Free(Form);
  }
  bool Open() {
    Edit->SetDroppedDown(true);
    return PumpUntil([&] { return Edit->DroppedDown(); });
  }
};

}  // namespace

// Opened a second time, with content of a new size: the popup and the panel
// take their sizes while the popup is prepared and shown.
TEST(cxDropDownEditPopupLifetime, AnOnResizeThatFreesTheEditorOrItsFormEndsTheOpening) {
  for (bool panel : {true, false})
    for (bool freeForm : {false, true}) {
      SCOPED_TRACE(std::string(panel ? "the panel's OnResize" : "the popup's OnResize") +
                   (freeForm ? " frees the form" : " frees the editor"));
      THeapGuard guard;
      const long faults = FaultsRaised();
      TPopupLifetimeForm t;
      ASSERT_TRUE(t.Open());
      t.Edit->SetDroppedDown(false);
      PumpQueuedMessages();
      t.Panel->SetBounds(10, 100, 160, 110);
      TPopupLifetimeFreer freer;
      freer.Victim = freeForm ? static_cast<TObject*>(t.Form) : t.Edit;
      (panel ? t.Panel->OnResize : t.Edit->PopupWindow()->OnResize) = freer.Event();
      t.Edit->SetDroppedDown(true);
      PumpQueuedMessages();
      EXPECT_EQ(freer.Calls, 1);
      EXPECT_EQ(FaultsRaised(), faults) << FaultDescriptionSince(faults);
      if (!freeForm) {
        t.Panel->OnResize = TNotifyEvent();
        EXPECT_EQ(t.Panel->Parent(), t.Form);
      }
    }
}

// Closing sends the content home: back on its form, at its own place and
// size, shown again. Its OnResize there may free the editor or its form; the
// close ends there, quietly.
TEST(cxDropDownEditPopupLifetime, TheContentsOnResizeAsItGoesHomeMayFreeTheEditorOrItsForm) {
  for (bool freeForm : {false, true}) {
    SCOPED_TRACE(freeForm ? "the form freed" : "the editor freed");
    THeapGuard guard;
    const long faults = FaultsRaised();
    TPopupLifetimeForm t;
    // A panel shown on its form, in a popup larger than it.
    t.Panel->SetVisible(true);
    t.Edit->Properties()->SetPopupAutoSize(false);
    t.Edit->Properties()->SetPopupWidth(240);
    t.Edit->Properties()->SetPopupHeight(160);
    ASSERT_TRUE(t.Open());
    TPopupLifetimeFreer freer;
    freer.Victim = freeForm ? static_cast<TObject*>(t.Form) : t.Edit;
    TObjectWatch victim(freer.Victim);
    t.Panel->OnResize = freer.Event();
    EXPECT_NO_THROW(t.Edit->SetDroppedDown(false));
    PumpQueuedMessages();
    EXPECT_FALSE(victim.Alive());
    EXPECT_EQ(freer.Calls, 1);
    EXPECT_EQ(FaultsRaised(), faults) << FaultDescriptionSince(faults);
    if (!freeForm) {
      t.Panel->OnResize = TNotifyEvent();
      EXPECT_EQ(t.Panel->Parent(), t.Form);
      EXPECT_TRUE(t.Panel->Visible());
      EXPECT_EQ(t.Panel->BoundsRect(), TRect(10, 100, 130, 180));
    }
  }
}

// Freed while its show request waits: the panel is not freed with the popup.
TEST(cxDropDownEditPopupLifetime, AnEditorFreedBeforeItsPopupShowsSendsTheControlHome) {
  THeapGuard guard;
  TPopupLifetimeForm t;
  t.Edit->SetDroppedDown(true);
  TObjectWatch panelAlive(t.Panel);
  TObject::Free(t.Edit);
  PumpQueuedMessages();
  ASSERT_TRUE(panelAlive.Alive());
  EXPECT_EQ(t.Panel->Parent(), t.Form);
  EXPECT_FALSE(t.Panel->Visible());
}

// The user drags the size grip (with the content shown while sizing, or a
// frame until the release) or clicks the close button of the popup's panel.
TEST(cxDropDownEditPopupLifetime, TheGripOrTheCloseButtonWhoseHandlerFreesTheEditorOrItsForm) {
  enum TRoad { GripLive, GripFrame, CloseButton };
  for (TRoad road : {GripLive, GripFrame, CloseButton})
    for (bool freeForm : {false, true}) {
      SCOPED_TRACE(std::to_string(road) + (freeForm ? ", the form freed" : ", the editor freed"));
      THeapGuard guard;
      const long faults = FaultsRaised();
      TPopupLifetimeForm t;
      t.Edit->Properties()->SetPopupSysPanelStyle(true);
      ASSERT_TRUE(t.Open());
      TcxCustomEditPopupWindow* popup = t.Edit->PopupWindow();
      popup->SetShowContentWhileResize(road == GripLive);
      const TRect part = road == CloseButton ? popup->ViewInfo()->CloseButtonRect : popup->ViewInfo()->SizeGripSizingRect;
      ASSERT_FALSE(part.IsEmpty());
      const TPoint at = popup->ClientToScreen(TPoint((part.Left + part.Right) / 2, (part.Top + part.Bottom) / 2));
      TPopupLifetimeFreer freer;
      freer.Victim = freeForm ? static_cast<TObject*>(t.Form) : t.Edit;
      TObjectWatch victim(freer.Victim);
      if (road == CloseButton) {
        t.Edit->Properties()->OnCloseUp = freer.Event();
        RealClickAt(at, false, 1, [&] { return !victim.Alive(); });
      } else {
        t.Panel->OnResize = freer.Event();
        SendRealMouse({RealMouseMoveInput(at), RealMouseButtonInput(MOUSEEVENTF_LEFTDOWN),
                       RealMouseMoveInput(TPoint(at.X + 20, at.Y + 20)), RealMouseMoveInput(TPoint(at.X + 40, at.Y + 30)),
                       RealMouseButtonInput(MOUSEEVENTF_LEFTUP)},
                      [&] { return !victim.Alive(); });
      }
      PumpQueuedMessages();
      EXPECT_EQ(freer.Calls, 1);
      EXPECT_FALSE(victim.Alive());
      EXPECT_EQ(FaultsRaised(), faults) << FaultDescriptionSince(faults);
      if (!freeForm) {
        t.Panel->OnResize = TNotifyEvent();
        EXPECT_EQ(t.Panel->Parent(), t.Form);
      }
    }
}

// A combo box's list sizes the popup to its lines: on the first opening the
// popup takes its size before its window is made, opened again with more
// lines it takes its new size as it is prepared; the popup's OnResize there
// may free the editor or its form. The opening ends quietly: a caller that
// opened the list from code sees no exception.
TEST(cxDropDownEditPopupLifetime, AComboBoxPopupsOnResizeThatFreesTheEditorOrItsFormEndsTheOpening) {
  for (bool firstOpening : {true, false})
    for (bool freeForm : {false, true}) {
      SCOPED_TRACE(std::string(firstOpening ? "first opening, " : "second opening, ") +
                   (freeForm ? "the form freed" : "the editor freed"));
      THeapGuard guard;
      const long faults = FaultsRaised();
      TForm* form = Make<TForm>(nullptr, 0);
      TObjectWatch formAlive(form);
      form->SetBounds(60, 60, 360, 300);
      auto* edit = Make<TcxComboBox>(form);
      edit->SetParent(form);
      edit->SetBounds(10, 10, 150, 24);
      for (const wchar_t* line : {L"a", L"b", L"c"}) edit->Properties()->Items()->Add(line);
      form->Show();
      cxtest::Activate(form->Handle());
      PumpQueuedMessages();
      if (!firstOpening) {
        edit->SetDroppedDown(true);
        ASSERT_TRUE(PumpUntil([&] { return edit->DroppedDown(); }));
        edit->SetDroppedDown(false);
        PumpQueuedMessages();
        for (const wchar_t* line : {L"d", L"e", L"f"}) edit->Properties()->Items()->Add(line);
      }
      TPopupLifetimeFreer freer;
      freer.Victim = freeForm ? static_cast<TObject*>(form) : edit;
      edit->PopupWindow()->OnResize = freer.Event();
      EXPECT_NO_THROW(edit->SetDroppedDown(true));
      PumpQueuedMessages();
      EXPECT_EQ(freer.Calls, 1);
      EXPECT_EQ(FaultsRaised(), faults) << FaultDescriptionSince(faults);
      if (formAlive.Alive()) TObject::Free(form);
    }
}

// Another control named while the popup is open takes the old one's place as
// the popup is prepared again: the old control goes home first, and its
// OnResize there may free the new one. The popup is left empty then, and the
// old control is home.
TEST(cxDropDownEditPopupLifetime, TheOldContentsOnResizeAsItGoesHomeMayFreeTheNewOne) {
  THeapGuard guard;
  const long faults = FaultsRaised();
  TPopupLifetimeForm t;
  auto* second = Make<TPanel>(t.Form);
  second->SetParent(t.Form);
  second->SetBounds(200, 100, 60, 50);
  second->SetVisible(false);
  // A panel shown on its form, in a popup larger than it: going home resizes it.
  t.Panel->SetVisible(true);
  t.Edit->Properties()->SetPopupAutoSize(false);
  t.Edit->Properties()->SetPopupWidth(240);
  t.Edit->Properties()->SetPopupHeight(160);
  ASSERT_TRUE(t.Open());
  TPopupLifetimeFreer freer;
  freer.Victim = second;
  t.Panel->OnResize = freer.Event();
  t.Edit->Properties()->SetPopupControl(second);
  t.Edit->Properties()->SetReadOnly(true);   // the popup is prepared again
  PumpQueuedMessages();
  EXPECT_EQ(freer.Calls, 1);
  EXPECT_EQ(t.Edit->Properties()->PopupControl(), nullptr);
  EXPECT_EQ(FaultsRaised(), faults) << FaultDescriptionSince(faults);
  t.Panel->OnResize = TNotifyEvent();
  t.Edit->SetDroppedDown(false);
  PumpQueuedMessages();
  EXPECT_EQ(t.Panel->Parent(), t.Form);
  EXPECT_EQ(t.Panel->BoundsRect(), TRect(10, 100, 130, 180));
}
