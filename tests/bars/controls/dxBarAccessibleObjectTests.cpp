// Bar windows hand their accessible objects to real accessibility clients:
// the platform's AccessibleObjectFromWindow reaches a toolbar's or a menu's
// helper through WM_GETOBJECT, other object ids get the system's own answer,
// and the object's life follows the references of its owner and its clients.
//
// Measured with the platform's accessibility library under the compatibility
// layer: in the same process the client gets the helper itself (no proxy),
// with or without a COM apartment on the thread; another process gets a
// proxy whose calls run on the UI thread while it pumps messages (the
// program's tests drive that).
#include "bars/controls/dxBarAccessibility.h"
#include "bars/controls/dxBarSubMenuControl.h"
#include "tests/bars/controls/dxBarControlsTestSupport.h"
#include "tests/support/ScopedHook.h"
#include "tests/support/TestObjects.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

int gAccObjectLiveHelpers = 0;

// Stands for the bar helpers: named after its window's text, so that the
// client's answers show whose object it got.
class TAccObjectBarHelper : public TdxBarAccessibilityHelper {
  DECLARE_CLASS(TAccObjectBarHelper, TdxBarAccessibilityHelper)
  explicit TAccObjectBarHelper(TObject* AOwner) : TdxBarAccessibilityHelper(AOwner) { ++gAccObjectLiveHelpers; }
  ~TAccObjectBarHelper() override { --gAccObjectLiveHelpers; }
  String AccessibleName(int) override { return L"栏 " + static_cast<TCustomdxBarControl*>(OwnerObject())->ClassName(); }
  HWND OwnerObjectWindow() override { return static_cast<TCustomdxBarControl*>(OwnerObject())->WindowHandle(); }
};
IMPLEMENT_CLASS(TAccObjectBarHelper, TdxBarAccessibilityHelper, nullptr)

TObject* MakeAccObjectBarHelper(TCustomdxBarControl* ABarControl, const String&) {
  return Make<TAccObjectBarHelper>(ABarControl);
}

VARIANT AccObjectSelf() {
  VARIANT v;
  VariantInit(&v);
  V_VT(&v) = VT_I4;
  V_I4(&v) = CHILDID_SELF;
  return v;
}

std::wstring AccObjectName(IAccessible* AObject) {
  BSTR name = nullptr;
  EXPECT_EQ(S_OK, AObject->get_accName(AccObjectSelf(), &name));
  std::wstring result = name ? std::wstring(name, SysStringLen(name)) : std::wstring();
  SysFreeString(name);
  return result;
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
  TScopedHook<TdxBarControlAccessibilityHelperFactory> Factory{dxBarControlAccessibilityHelperFactory(),
                                                               &MakeAccObjectBarHelper};
};

}  // namespace

TEST_F(dxBarAccessibleObject, ToolbarsAndMenusHandTheirOwnHelperForTheirClientAreaOnly) {
  Form->Show();
  TdxBarControl* toolbar = ControlOf(AddToolbar({L"退出系统"}));
  TdxBarInternalSubMenuControl* menu = OpenMenu();
  TCustomdxBarControl* const windows[] = {toolbar, menu};
  for (TCustomdxBarControl* bar : windows) {
    SCOPED_TRACE(bar->ClassName());
    ASSERT_TRUE(bar->HandleAllocated());
    const HWND wnd = bar->WindowHandle();
    TComPtr<IAccessible> object = AccObjectOfWindow(wnd);
    ASSERT_TRUE(object);
    // In-process the client holds the very helper the bar keeps.
    EXPECT_EQ(static_cast<IAccessible*>(bar->AccessibilityHelper()->GetHelper()), object.get());
    EXPECT_EQ(L"栏 " + bar->ClassName(), AccObjectName(object.get()));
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
  Form->Show();
  TdxBarInternalSubMenuControl* menu = OpenMenu();
  TComPtr<IAccessible> object = AccObjectOfWindow(menu->WindowHandle());
  ASSERT_TRUE(object);
  object.reset();
  EXPECT_EQ(1, gAccObjectLiveHelpers) << "the bar keeps its helper after the client let go";

  object = AccObjectOfWindow(menu->WindowHandle());
  ASSERT_TRUE(object);
  EXPECT_EQ(1, gAccObjectLiveHelpers) << "one helper per bar";
  TObject::Free(menu);
  EXPECT_EQ(1, gAccObjectLiveHelpers) << "the client's reference holds it";
  EXPECT_EQ(L"", AccObjectName(object.get()));
  LONG count = 77;
  EXPECT_EQ(S_OK, object->get_accChildCount(&count));
  EXPECT_EQ(0, count);
  object.reset();
  EXPECT_EQ(0, gAccObjectLiveHelpers);
}
