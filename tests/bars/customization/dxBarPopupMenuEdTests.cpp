#include "bars/customization/dxBarPopupMenuEd.h"
#include "bars/model/dxBar.h"
#include "bars/model/dxBarSubItems.h"
#include "tests/bars/customization/dxBarCustomizationTestSupport.h"
#include "tests/support/MessagePump.h"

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
