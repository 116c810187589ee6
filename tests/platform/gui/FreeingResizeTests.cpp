// A resize handler that frees the control being sized, its parent, its form
// or a sibling still to be aligned: the sizing, the alignment and the
// resize that follow touch nothing freed, and the children left are still
// aligned. Freed blocks are unreadable (THeapGuard).
#include "tests/platform/gui/FormsTestSupport.h"

#include "platform/gui/ComCtrls.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/StdCtrls.h"
#include "tests/support/GuardedHeap.h"

#include <string>

namespace {

struct TResizeFreer : TObject {
  TObject* Victim = nullptr;
  int Calls = 0;
  void Resized(TObject*) {
    if (Victim && ++Calls == 1) TObject::Free(Victim);
  }
};

enum class TVictim { Self, Parent, Form, Sibling };
enum class TSizing { SetAlign, ParentResize, SetBounds };

class FreeingResizeTest : public FormsFixture {};

TEST_F(FreeingResizeTest, AResizeHandlerThatFreesWhatIsBeingAlignedEndsOrSkipsIt) {
  const struct {
    TVictim victim;
    TSizing sizing;
    bool graphic;   // the resized control has no window of its own
  } cases[] = {
      {TVictim::Self, TSizing::SetAlign, false},     {TVictim::Parent, TSizing::SetAlign, false},
      {TVictim::Form, TSizing::SetAlign, false},     {TVictim::Sibling, TSizing::SetAlign, false},
      {TVictim::Self, TSizing::ParentResize, false}, {TVictim::Parent, TSizing::ParentResize, false},
      {TVictim::Form, TSizing::ParentResize, false}, {TVictim::Sibling, TSizing::ParentResize, false},
      {TVictim::Self, TSizing::SetBounds, false},    {TVictim::Parent, TSizing::SetBounds, false},
      {TVictim::Form, TSizing::SetBounds, false},    {TVictim::Sibling, TSizing::SetBounds, false},
      {TVictim::Self, TSizing::SetAlign, true},      {TVictim::Parent, TSizing::ParentResize, true},
      {TVictim::Sibling, TSizing::ParentResize, true}, {TVictim::Self, TSizing::SetBounds, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.victim)) + "/" + std::to_string(static_cast<int>(c.sizing)) +
                 (c.graphic ? " graphic" : ""));
    THeapGuard heap;
    auto* form = Make<TForm>(nullptr, 0);
    form->SetPosition(poDesigned);
    form->SetBounds(40, 40, 400, 300);
    auto* host = Make<TPanel>(form);
    host->SetParent(form);
    host->SetAlign(alClient);
    host->SetBevelOuter(bvNone);   // the client control then fills the whole client area
    TControl* subject = c.graphic ? static_cast<TControl*>(Make<TBevel>(form)) : Make<TPanel>(form);
    subject->SetParent(host);
    subject->SetBounds(5, 5, 50, 40);
    if (c.sizing != TSizing::SetAlign) subject->SetAlign(alClient);
    // Anchored to every side: placed in the last pass, after the client control.
    auto* sibling = Make<TPanel>(form);
    sibling->SetParent(host);
    sibling->SetBounds(10, 10, 60, 30);
    sibling->SetAnchors({akLeft, akTop, akRight, akBottom});
    form->Show();
    PumpPending();
    const int siblingWidth = sibling->Width();

    TResizeFreer freer;
    TObject* victims[] = {subject, host, form, sibling};
    freer.Victim = victims[static_cast<int>(c.victim)];
    subject->OnResize = TNotifyEvent::Bind<&TResizeFreer::Resized>(&freer);
    TObjectWatch formAlive(form), hostAlive(host), subjectAlive(subject), siblingAlive(sibling);
    TObjectWatch victimAlive(freer.Victim);
    switch (c.sizing) {
      case TSizing::SetAlign: subject->SetAlign(alClient); break;
      case TSizing::ParentResize:
        SetWindowPos(form->Handle(), nullptr, 0, 0, 460, 340, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        break;
      case TSizing::SetBounds: subject->SetBounds(8, 8, 70, 50); break;
    }
    PumpPending();
    EXPECT_GE(freer.Calls, 1);   // an aligned control given other bounds is sized twice
    EXPECT_FALSE(victimAlive.Alive());
    // What is left is still laid out: the client control fills its parent,
    // the anchored sibling follows the parent's width.
    if (subjectAlive.Alive() && hostAlive.Alive()) {
      EXPECT_EQ(subject->Width(), host->ClientRect().Width());
      EXPECT_EQ(subject->Height(), host->ClientRect().Height());
    }
    if (siblingAlive.Alive() && c.sizing == TSizing::ParentResize) {
      EXPECT_EQ(sibling->Width(), siblingWidth + 60);
    }
    if (subjectAlive.Alive()) subject->OnResize = TNotifyEvent();
    if (formAlive.Alive()) TObject::Free(form);
  }
}

// A panel's bevels and border take room from its client area: the client
// control is sized again, and its OnResize may free the panel or the form.
TEST_F(FreeingResizeTest, APanelsFrameChangeWhoseClientControlFreesThePanelEndsThere) {
  enum TChange { BevelInner, BevelOuter, BevelWidth, BorderWidth };
  for (TChange change : {BevelInner, BevelOuter, BevelWidth, BorderWidth})
    for (bool freeForm : {false, true}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(change)) + (freeForm ? " form" : " panel"));
      THeapGuard heap;
      auto* form = Make<TForm>(nullptr, 0);
      form->SetPosition(poDesigned);
      form->SetBounds(40, 40, 400, 300);
      auto* panel = Make<TPanel>(form);
      panel->SetParent(form);
      panel->SetBounds(10, 10, 200, 150);
      auto* client = Make<TPanel>(form);
      client->SetParent(panel);
      client->SetAlign(alClient);
      form->Show();
      PumpPending();
      TResizeFreer freer;
      freer.Victim = freeForm ? static_cast<TObject*>(form) : panel;
      client->OnResize = TNotifyEvent::Bind<&TResizeFreer::Resized>(&freer);
      TObjectWatch formAlive(form), victimAlive(freer.Victim);
      switch (change) {
        case BevelInner: panel->SetBevelInner(bvLowered); break;
        case BevelOuter: panel->SetBevelOuter(bvNone); break;
        case BevelWidth: panel->SetBevelWidth(4); break;
        case BorderWidth: panel->SetBorderWidth(6); break;
      }
      PumpPending();
      EXPECT_EQ(freer.Calls, 1);
      EXPECT_FALSE(victimAlive.Alive());
      if (formAlive.Alive()) TObject::Free(form);
    }
}

// A toolbar places its buttons after the native toolbar has laid them out,
// as its button size changes, its own size does, a button becomes a
// separator, a separator is given a width or a button leaves: the OnResize of a button (or of the toolbar) may free that button,
// the toolbar or the form.
TEST_F(FreeingResizeTest, AToolBarsButtonPlacementWhoseResizeHandlerFreesEndsThere) {
  enum TVictim { Button, Bar, Form };
  enum TSizing { ButtonWidth, BarResized, SeparatorWidth, SeparatorStyle, ButtonLeaves };
  const struct {
    TSizing sizing;
    TVictim victim;
  } cases[] = {{ButtonWidth, Button},    {ButtonWidth, Bar},    {ButtonWidth, Form},
               {BarResized, Bar},        {BarResized, Form},    {SeparatorWidth, Button},
               {SeparatorWidth, Bar},    {SeparatorWidth, Form}, {SeparatorStyle, Button},
               {SeparatorStyle, Bar},    {ButtonLeaves, Button}, {ButtonLeaves, Bar},
               {ButtonLeaves, Form}};
  for (const auto& c : cases) {
    SCOPED_TRACE("sizing " + std::to_string(static_cast<int>(c.sizing)) + ", frees " +
                 std::to_string(static_cast<int>(c.victim)));
    THeapGuard heap;
    auto* form = Make<TForm>(nullptr, 0);
    form->SetPosition(poDesigned);
    form->SetBounds(40, 40, 400, 300);
    auto* bar = Make<TToolBar>(form);
    bar->SetParent(form);
    TToolButton* buttons[2];
    for (TToolButton*& button : buttons) {
      button = Make<TToolButton>(form);
      button->SetParent(bar);
    }
    if (c.sizing == SeparatorWidth) buttons[0]->SetStyle(tbsSeparator);
    form->Show();
    PumpPending();
    TResizeFreer freer;
    TObject* const victims[] = {buttons[0], bar, form};
    freer.Victim = victims[c.victim];
    TObjectWatch formAlive(form), victimAlive(freer.Victim);
    switch (c.sizing) {
      case ButtonWidth:
        buttons[0]->OnResize = TNotifyEvent::Bind<&TResizeFreer::Resized>(&freer);
        bar->SetButtonWidth(40);
        break;
      case BarResized:
        bar->OnResize = TNotifyEvent::Bind<&TResizeFreer::Resized>(&freer);
        SetWindowPos(form->Handle(), nullptr, 0, 0, 460, 340, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        break;
      case SeparatorWidth:
        buttons[0]->OnResize = TNotifyEvent::Bind<&TResizeFreer::Resized>(&freer);
        buttons[0]->SetWidth(30);
        break;
      case SeparatorStyle:
        buttons[0]->OnResize = TNotifyEvent::Bind<&TResizeFreer::Resized>(&freer);
        buttons[0]->SetStyle(tbsSeparator);
        break;
      case ButtonLeaves:   // the one after it moves into its place
        buttons[1]->OnResize = TNotifyEvent::Bind<&TResizeFreer::Resized>(&freer);
        buttons[0]->SetParent(nullptr);
        break;
    }
    PumpPending();
    EXPECT_EQ(freer.Calls, 1);
    EXPECT_FALSE(victimAlive.Alive());
    if (c.sizing == ButtonWidth && c.victim == Button && formAlive.Alive()) {
      EXPECT_EQ(buttons[1]->Width(), 40);   // the placing went on with the button left
    }
    if (formAlive.Alive()) TObject::Free(form);
  }
}

// A new font reaches the children that take their parent's: a sized-to-fit
// label takes the size of its text, and its OnResize may free the control
// whose font changed (a page control, a group box, a toolbar) or the form.
TEST_F(FreeingResizeTest, AFontChangeWhoseChildsResizeFreesTheParentEndsThere) {
  enum TParent { PageControl, GroupBox, ToolBar };
  for (TParent kind : {PageControl, GroupBox, ToolBar})
    for (bool freeForm : {false, true}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(kind)) + (freeForm ? " form" : " parent"));
      THeapGuard heap;
      auto* form = Make<TForm>(nullptr, 0);
      form->SetPosition(poDesigned);
      form->SetBounds(40, 40, 400, 300);
      TWinControl* parent = nullptr;
      TWinControl* holder = nullptr;
      if (kind == PageControl) {
        auto* pages = Make<TPageControl>(form);
        pages->SetParent(form);
        auto* sheet = Make<TTabSheet>(form);
        sheet->SetPageControl(pages);
        parent = pages;
        holder = sheet;
      } else if (kind == GroupBox) {
        parent = holder = Make<TGroupBox>(form);
        parent->SetParent(form);
      } else {
        parent = holder = Make<TToolBar>(form);
        parent->SetParent(form);
        Make<TToolButton>(form)->SetParent(parent);
      }
      parent->SetBounds(10, 10, 300, 200);
      auto* label = Make<TLabel>(form);
      label->SetParent(holder);
      label->SetCaption(L"Text");
      form->Show();
      PumpPending();
      TResizeFreer freer;
      freer.Victim = freeForm ? static_cast<TObject*>(form) : parent;
      label->OnResize = TNotifyEvent::Bind<&TResizeFreer::Resized>(&freer);
      TObjectWatch formAlive(form), victimAlive(freer.Victim);
      parent->Font()->SetSize(parent->Font()->Size() * 2);
      PumpPending();
      EXPECT_EQ(freer.Calls, 1);
      EXPECT_FALSE(victimAlive.Alive());
      if (formAlive.Alive()) TObject::Free(form);
    }
}

// A sized-to-fit label shown its accelerator's ampersand takes the width
// of the new text: its OnResize may free the label or the form, and the
// label is not drawn again afterwards.
TEST_F(FreeingResizeTest, ALabelRefittedToItsTextWhoseResizeFreesItEndsThere) {
  for (bool freeForm : {false, true}) {
    SCOPED_TRACE(freeForm ? "form" : "label");
    THeapGuard heap;
    auto* form = Make<TForm>(nullptr, 0);
    form->SetPosition(poDesigned);
    form->SetBounds(40, 40, 400, 300);
    auto* label = Make<TLabel>(form);
    label->SetParent(form);
    label->SetCaption(L"&Width");
    form->Show();
    PumpPending();
    TResizeFreer freer;
    freer.Victim = freeForm ? static_cast<TObject*>(form) : label;
    label->OnResize = TNotifyEvent::Bind<&TResizeFreer::Resized>(&freer);
    TObjectWatch formAlive(form), victimAlive(freer.Victim);
    label->SetShowAccelChar(false);
    PumpPending();
    EXPECT_EQ(freer.Calls, 1);
    EXPECT_FALSE(victimAlive.Alive());
    if (formAlive.Alive()) TObject::Free(form);
  }
}

}  // namespace
