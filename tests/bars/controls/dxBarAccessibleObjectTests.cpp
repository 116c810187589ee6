// Bar windows hand their accessible objects to real accessibility clients:
// the platform's AccessibleObjectFromWindow reaches a dock's, a toolbar's or a
// menu's helper through WM_GETOBJECT, other object ids get the system's own
// answer, and the object's life follows the references of its owner and its
// clients.
//
// Measured with the platform's accessibility library under the compatibility
// layer: in the same process the client gets the helper itself (no proxy),
// with or without a COM apartment on the thread; another process gets a
// proxy whose calls run on the UI thread while it pumps messages (the
// program's tests drive that).
#include "bars/controls/dxBarAccessibility.h"
#include "bars/controls/dxBarSubMenuControl.h"
#include "tests/bars/controls/dxBarControlsTestSupport.h"
#include "tests/support/AccessibleIds.h"
#include "tests/support/ScopedHook.h"
#include "tests/support/TestObjects.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

int gAccObjectLiveHelpers = 0;

// Counts its instances: the references of the bar and the clients decide when it goes.
class TAccObjectBarHelper : public TdxBarAccessibilityHelper {
  DECLARE_CLASS(TAccObjectBarHelper, TdxBarAccessibilityHelper)
  explicit TAccObjectBarHelper(TObject* AOwner) : TdxBarAccessibilityHelper(AOwner) { ++gAccObjectLiveHelpers; }
  ~TAccObjectBarHelper() override { --gAccObjectLiveHelpers; }
  String AccessibleName(int) override { return L"菜单"; }
};
IMPLEMENT_CLASS(TAccObjectBarHelper, TdxBarAccessibilityHelper, nullptr)

TObject* MakeAccObjectBarHelper(TCustomdxBarControl* ABarControl, const String&) {
  return Make<TAccObjectBarHelper>(ABarControl);
}

VARIANT AccObjectSelf() { return AccChildId(CHILDID_SELF); }

// The name; S_FALSE says it is empty, and S_OK as well once the object's element is gone.
std::wstring AccObjectName(IAccessible* AObject, HRESULT AEmptyAnswer = S_FALSE) {
  BSTR name = nullptr;
  const HRESULT answered = AObject->get_accName(AccObjectSelf(), &name);
  std::wstring result = AccTakeText(name);
  EXPECT_EQ(result.empty() ? AEmptyAnswer : S_OK, answered);
  return result;
}

LONG AccObjectRole(IAccessible* AObject) {
  VARIANT role;
  VariantInit(&role);
  EXPECT_EQ(S_OK, AObject->get_accRole(AccObjectSelf(), &role));
  return V_VT(&role) == VT_I4 ? V_I4(&role) : -1;
}

TComPtr<IAccessible> AccObjectOfWindow(HWND AWnd) {
  TComPtr<IAccessible> object;
  EXPECT_EQ(S_OK, AccessibleObjectFromWindow(AWnd, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                             object.put_void()));
  return object;
}

class dxBarAccessibleObject : public TBarWindowTest {
 protected:
  void TearDown() override {
    TBarWindowTest::TearDown();
    EXPECT_EQ(0, gAccObjectLiveHelpers);
  }
  TdxBarInternalSubMenuControl* OpenMenu() {
    auto* menu = Make<TdxBarInternalSubMenuControl>(Manager);
    TdxBarButton* button = Manager->AddButton();
    button->SetCaption(L"订单查询");
    menu->ItemLinks()->Add(button);
    menu->SetMenuOrigin(TPoint(200, 200));
    menu->SetShowAnimation(false);
    menu->Show();
    PumpQueuedMessages();
    return menu;
  }
};

}  // namespace

TEST_F(dxBarAccessibleObject, DocksToolbarsAndMenusHandTheirOwnHelperForTheirClientAreaOnly) {
  Form->Show();
  TdxBar* bar = AddToolbar({L"退出系统"});
  bar->SetCaption(L"工具栏");
  TdxBarControl* toolbar = ControlOf(bar);
  TdxBarInternalSubMenuControl* menu = OpenMenu();
  TdxDockControl* dock = Dock(dsTop);
  struct {
    TWinControl* Window;
    TObject* Helper;
    LONG Role;
    const wchar_t* Name;
  } const cases[] = {{dock, dock->IAccessibilityHelper(), ROLE_SYSTEM_PANE, L""},
                     {toolbar, toolbar->IAccessibilityHelper(), ROLE_SYSTEM_TOOLBAR, L"工具栏"},
                     {menu, menu->IAccessibilityHelper(), ROLE_SYSTEM_MENUPOPUP, L""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Window->ClassName());
    ASSERT_TRUE(c.Window->HandleAllocated());
    const HWND wnd = c.Window->WindowHandle();
    TComPtr<IAccessible> object = AccObjectOfWindow(wnd);
    ASSERT_TRUE(object);
    // In-process the client holds the very helper the window's owner keeps.
    ASSERT_NE(nullptr, dxBarAccessibilityIntfOf(c.Helper));
    EXPECT_EQ(static_cast<IAccessible*>(dxBarAccessibilityIntfOf(c.Helper)->GetHelper()), object.get());
    EXPECT_EQ(c.Role, AccObjectRole(object.get()));
    EXPECT_EQ(std::wstring(c.Name), AccObjectName(object.get()));
    HWND reported = nullptr;
    ASSERT_TRUE(object.query<IOleWindow>());
    EXPECT_EQ(S_OK, object.query<IOleWindow>()->GetWindow(&reported));
    EXPECT_EQ(wnd, reported);

    // The object id is read from the low 32 bits: zero-extended, as a 64-bit
    // client may pass it, it is still the client area.
    const LRESULT handed = SendMessageW(wnd, WM_GETOBJECT, 0, static_cast<LPARAM>(static_cast<DWORD>(OBJID_CLIENT)));
    ASSERT_GT(handed, 0);
    TComPtr<IAccessible> again;  // takes over the reference handed out
    ASSERT_EQ(S_OK, ObjectFromLresult(handed, IID_IAccessible, 0, again.put_void()));
    EXPECT_EQ(object.get(), again.get());

    // Other parts of the window are the system's business.
    for (const LONG id : {static_cast<LONG>(OBJID_WINDOW), static_cast<LONG>(OBJID_VSCROLL),
                          static_cast<LONG>(OBJID_CURSOR), 1L})
      EXPECT_EQ(0, SendMessageW(wnd, WM_GETOBJECT, 0, static_cast<LPARAM>(id))) << id;
  }
  // The dock lists the toolbar: one tree, whichever window the client asked.
  TComPtr<IAccessible> top = AccObjectOfWindow(dock->WindowHandle());
  ASSERT_TRUE(top);
  TComPtr<IDispatch> first;
  ASSERT_EQ(S_OK, top->get_accChild(AccChildId(1), first.put()));
  EXPECT_EQ(AccObjectOfWindow(toolbar->WindowHandle()).get(), first.query<IAccessible>().get());
  TObject::Free(menu);
}

TEST_F(dxBarAccessibleObject, WithoutAHelperTheClientGetsTheSystemsObjectOfTheWindow) {
  TScopedHook<TdxBarControlAccessibilityHelperFactory> none(dxBarControlAccessibilityHelperFactory(), nullptr);
  Form->Show();
  TdxBarControl* toolbar = ControlOf(AddToolbar({L"退出系统"}));
  EXPECT_EQ(0, SendMessageW(toolbar->WindowHandle(), WM_GETOBJECT, 0, static_cast<LPARAM>(OBJID_CLIENT)));
  TComPtr<IAccessible> object = AccObjectOfWindow(toolbar->WindowHandle());
  ASSERT_TRUE(object);
  EXPECT_EQ(0, gAccObjectLiveHelpers);
}

TEST_F(dxBarAccessibleObject, AClientsObjectOutlivesItsBarAndAnswersEmptyUntilReleased) {
  TScopedHook<TdxBarControlAccessibilityHelperFactory> counted(dxBarControlAccessibilityHelperFactory(),
                                                               &MakeAccObjectBarHelper);
  Form->Show();
  TdxBarInternalSubMenuControl* menu = OpenMenu();
  TComPtr<IAccessible> object = AccObjectOfWindow(menu->WindowHandle());
  ASSERT_TRUE(object);
  EXPECT_EQ(L"菜单", AccObjectName(object.get()));
  object.reset();
  EXPECT_EQ(1, gAccObjectLiveHelpers) << "the bar keeps its helper after the client let go";

  object = AccObjectOfWindow(menu->WindowHandle());
  ASSERT_TRUE(object);
  EXPECT_EQ(1, gAccObjectLiveHelpers) << "one helper per bar";
  TObject::Free(menu);
  EXPECT_EQ(1, gAccObjectLiveHelpers) << "the client's reference holds it";
  EXPECT_EQ(L"", AccObjectName(object.get(), S_OK));
  LONG count = 77;
  EXPECT_EQ(S_OK, object->get_accChildCount(&count));
  EXPECT_EQ(0, count);
  object.reset();
  EXPECT_EQ(0, gAccObjectLiveHelpers);
}
