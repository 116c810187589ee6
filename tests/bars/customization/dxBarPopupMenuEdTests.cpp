#include "bars/customization/dxBarPopupMenuEd.h"
#include "bars/model/dxBar.h"
#include "bars/model/dxBarSubItems.h"
#include "tests/bars/customization/dxBarCustomizationTestSupport.h"
#include "tests/support/GuardedHeap.h"
#include "tests/support/MessagePump.h"

#include <functional>
#include <utility>

#include <gtest/gtest.h>

namespace {

HWND SubMenuEditorMenuWindow(TdxBarItemLinks* ALinks) {
  IdxBarControl* bar = ALinks->BarControl();
  auto* window = bar ? dynamic_cast<TWinControl*>(bar->BarControlObject()) : nullptr;
  return window && window->HandleAllocated() ? window->Handle() : nullptr;
}

}  // namespace

TEST_F(TCustomizationFormTest, SubMenuEditorCarriesItsMenuAndGoesWithTheLinksOwner) {
  auto* sub = static_cast<TdxBarSubItem*>(Manager->AddItem(TdxBarSubItem::StaticClass()));
  sub->SetCaption(L"More");
  sub->ItemLinks()->Add(Manager->Items(0));
  dxBarShowSubMenuEditor(sub->ItemLinks());
  PumpQueuedMessages();
  TdxBarSubMenuEditor* editor = dxBarGetSubMenuEditor();
  ASSERT_NE(editor, nullptr);
  // Opening the editor switches the manager to customizing, with the form's commands page.
  EXPECT_TRUE(Manager->IsRunTimeCustomizing());
  ASSERT_NE(OpenForm(), nullptr);
  EXPECT_EQ(OpenForm()->PageControl->ActivePage(), OpenForm()->tsItems);
  EXPECT_EQ(editor->Caption(), L"DodivedEvar SubMenu Editor");
  // A second call reuses the live editor.
  dxBarShowSubMenuEditor(sub->ItemLinks());
  EXPECT_EQ(dxBarGetSubMenuEditor(), editor);

  editor->FormActivate(nullptr);
  HWND menu = SubMenuEditorMenuWindow(sub->ItemLinks());
  ASSERT_NE(menu, nullptr);
  RECT r{};
  GetWindowRect(menu, &r);
  EXPECT_EQ(r.left, editor->Left());
  EXPECT_EQ(r.top, editor->Top() + editor->Height());
  EXPECT_EQ(editor->Width(), r.right - r.left);
  // Moving the editor takes the menu along, directly below it.
  editor->SetBounds(editor->Left() + 30, editor->Top() + 20, editor->Width(), editor->Height());
  PumpQueuedMessages();
  GetWindowRect(menu, &r);
  EXPECT_EQ(r.left, editor->Left());
  EXPECT_EQ(r.top, editor->Top() + editor->Height());
  // The frame cannot be dragged to another size.
  MINMAXINFO info{};
  SendMessageW(editor->Handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.ptMinTrackSize.x, info.ptMaxTrackSize.x);
  EXPECT_EQ(info.ptMinTrackSize.y, editor->Height());
  EXPECT_EQ(info.ptMaxTrackSize.y, editor->Height());

  // Closing the editor closes its menu: the links keep no window of it.
  editor->Close();
  PumpUntil([] { return dxBarGetSubMenuEditor() == nullptr; });
  ASSERT_EQ(dxBarGetSubMenuEditor(), nullptr);
  EXPECT_EQ(sub->ItemLinks()->BarControl(), nullptr);
  EXPECT_FALSE(IsWindow(menu));
  dxBarShowSubMenuEditor(sub->ItemLinks());
  ASSERT_NE(dxBarGetSubMenuEditor(), nullptr);

  // The links' owner goes: the editor follows.
  TObject::Free(sub);
  PumpUntil([] { return dxBarGetSubMenuEditor() == nullptr; });
  EXPECT_EQ(dxBarGetSubMenuEditor(), nullptr);
  Manager->Customizing(false);
  EXPECT_EQ(dxBarGetCustomizationForm(), nullptr);
}

TEST_F(TCustomizationFormTest, ClosingTheCustomizationFormFreesTheSubMenuEditor) {
  auto* sub = static_cast<TdxBarSubItem*>(Manager->AddItem(TdxBarSubItem::StaticClass()));
  dxBarShowSubMenuEditor(sub->ItemLinks());
  ASSERT_NE(dxBarGetSubMenuEditor(), nullptr);
  Manager->Customizing(false);
  EXPECT_EQ(dxBarGetSubMenuEditor(), nullptr);
  EXPECT_EQ(dxBarGetCustomizationForm(), nullptr);
}

namespace {

// Frees what the case says from the first call of whichever handler it is bound to.
struct TSubMenuEditorFreer : TObject {
  std::function<void()> Frees;
  int Calls = 0;
  void Act() {
    if (++Calls == 1) Frees();
  }
  void Paint(TObject*, TcxCanvas*, const TRect&) { Act(); }
  void Notify(TObject*) { Act(); }
};

class TSubMenuEditorFreeingTest : public TCustomizationFormTest {
 protected:
  void SetUp() override {
    // Whole pages for every object of the case: a read of what went faults.
    OpenHeapGuard();
    TCustomizationFormTest::SetUp();
  }
  void TearDown() override {
    if (TdxBarSubMenuEditor* editor = dxBarGetSubMenuEditor()) TObject::Free(editor);
    if (!Form) Manager = nullptr;
    TCustomizationFormTest::TearDown();
    Form = nullptr;
    Manager = nullptr;
    EXPECT_EQ(CloseHeapGuard(), 0) << "block(s) written to after they were freed";
  }
};

}  // namespace

// The editor opened for a sub item's links: switching customizing on (the
// manager's OnShowCustomizingForm), or the first paint of the menu its
// activation shows (the sub item's OnPaintBar, for its side bar), frees the
// sub item, the customizing (and the editor with it), the manager or the
// customized form. The opening ends there without touching what went.
TEST_F(TSubMenuEditorFreeingTest, AHandlerRunAsTheEditorOpensMayFreeWhatItServes) {
  enum TFrees { SubItem, Customizing, TheManager, TheForm };
  bool first = true;
  for (const bool onShow : {true, false})
    for (const TFrees frees : {SubItem, Customizing, TheManager, TheForm}) {
      // Customizing off from its own switching on is no case.
      if (onShow && frees == Customizing) continue;
      SCOPED_TRACE(testing::Message() << (onShow ? "OnShowCustomizingForm" : "OnPaintBar") << ", frees " << frees);
      if (!std::exchange(first, false)) {
        TearDown();
        SetUp();
      }
      auto* sub = static_cast<TdxBarSubItem*>(Manager->AddItem(TdxBarSubItem::StaticClass()));
      sub->SetCaption(L"More");
      sub->SetBarSize(20);
      sub->ItemLinks()->Add(Manager->Items(0));
      TSubMenuEditorFreer freer;
      freer.Frees = [&] {
        switch (frees) {
          case SubItem: TObject::Free(sub); break;
          case Customizing: Manager->Customizing(false); break;
          case TheManager: TObject::Free(std::exchange(Manager, nullptr)); break;
          case TheForm: TObject::Free(std::exchange(Form, nullptr)); break;
        }
      };
      if (onShow)
        Manager->OnShowCustomizingForm = TNotifyEvent::Bind<&TSubMenuEditorFreer::Notify>(&freer);
      else {
        Manager->Customizing(true);
        sub->OnPaintBar = TdxBarPaintSubMenuBarEvent::Bind<&TSubMenuEditorFreer::Paint>(&freer);
      }
      dxBarShowSubMenuEditor(sub->ItemLinks());
      PumpQueuedMessages();
      EXPECT_EQ(freer.Calls, 1);
      if (frees != SubItem) {
        EXPECT_EQ(dxBarGetSubMenuEditor(), nullptr);
      }
    }
}

// The editor moves on to another sub item's links (the form's "SubMenu
// Editor..." used for one sub item, then for another): the menu it carried
// closes instead of staying on the screen, where nothing moved or closed it,
// even once the editor was gone.
TEST_F(TCustomizationFormTest, SubMenuEditorOpenedForOtherLinksClosesTheMenuItCarried) {
  TdxBarSubItem* subs[2];
  for (TdxBarSubItem*& sub : subs) {
    sub = static_cast<TdxBarSubItem*>(Manager->AddItem(TdxBarSubItem::StaticClass()));
    sub->ItemLinks()->Add(Manager->Items(0));
  }
  dxBarShowSubMenuEditor(subs[0]->ItemLinks());
  PumpQueuedMessages();
  TdxBarSubMenuEditor* editor = dxBarGetSubMenuEditor();
  ASSERT_NE(editor, nullptr);
  editor->FormActivate(nullptr);
  const HWND first = SubMenuEditorMenuWindow(subs[0]->ItemLinks());
  ASSERT_NE(first, nullptr);

  dxBarShowSubMenuEditor(subs[1]->ItemLinks());
  PumpQueuedMessages();
  ASSERT_EQ(dxBarGetSubMenuEditor(), editor);
  editor->FormActivate(nullptr);
  const HWND second = SubMenuEditorMenuWindow(subs[1]->ItemLinks());
  ASSERT_NE(second, nullptr);
  EXPECT_FALSE(IsWindow(first) && IsWindowVisible(first));
  EXPECT_EQ(subs[0]->ItemLinks()->BarControl(), nullptr);
  EXPECT_TRUE(IsWindowVisible(second));

  editor->Close();
  PumpUntil([] { return dxBarGetSubMenuEditor() == nullptr; });
  EXPECT_FALSE(IsWindow(first) && IsWindowVisible(first));
  EXPECT_FALSE(IsWindow(second) && IsWindowVisible(second));
  Manager->Customizing(false);
}

// An editor that goes with a deferred free (closed, or its links' owner freed)
// is not the one a new call shows: the new editor stays once the free came.
TEST_F(TCustomizationFormTest, SubMenuEditorOpenedRightAfterTheLastOneWentStaysOpen) {
  auto* first = static_cast<TdxBarSubItem*>(Manager->AddItem(TdxBarSubItem::StaticClass()));
  auto* second = static_cast<TdxBarSubItem*>(Manager->AddItem(TdxBarSubItem::StaticClass()));
  second->ItemLinks()->Add(Manager->Items(0));
  const std::pair<const char*, std::function<void()>> endings[] = {
      {"its links' owner freed", [&] { TObject::Free(std::exchange(first, nullptr)); }},
      {"closed", [] { dxBarGetSubMenuEditor()->Close(); }},
  };
  for (const auto& [what, end] : endings) {
    SCOPED_TRACE(what);
    dxBarShowSubMenuEditor(first ? first->ItemLinks() : second->ItemLinks());
    PumpQueuedMessages();
    ASSERT_NE(dxBarGetSubMenuEditor(), nullptr);
    end();
    dxBarShowSubMenuEditor(second->ItemLinks());
    PumpQueuedMessages();
    TdxBarSubMenuEditor* editor = dxBarGetSubMenuEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->ItemLinks(), second->ItemLinks());
    EXPECT_TRUE(IsWindowVisible(editor->Handle()));
    editor->FormActivate(nullptr);
    EXPECT_NE(SubMenuEditorMenuWindow(second->ItemLinks()), nullptr) << "its menu shows below it";
    PumpQueuedMessages();
    EXPECT_EQ(dxBarGetSubMenuEditor(), editor);
  }
  Manager->Customizing(false);
  PumpQueuedMessages();
}
