// A bar window printed in each look while one GDI creation after another
// fails: every paint returns, draws what it can and leaves no object behind.
// What a window procedure lets out goes to the application's error box, a
// modal loop in the middle of a paint that comes back with every paint while
// the resources stay short.
#include "bars/controls/dxBarOffice11Painter.h"
#include "bars/controls/dxBarSubMenuControl.h"
#include "bars/controls/dxBarToolbarControl.h"
#include "bars/controls/dxBarXPPainter.h"
#include "bars/model/dxBarPainterChoice.h"
#include "bars/model/dxBarPopupMenus.h"
#include "tests/bars/controls/dxBarControlsTestSupport.h"
#include "tests/bars/controls/dxBarPaintDib.h"
#include "tests/support/EscapedExceptions.h"
#include "tests/support/GdiFailures.h"

#include <string>

namespace {

struct TLook {
  const char* Name;
  TdxBarManagerStyle Style;
  TcxLookAndFeelKind Kind;
};
const TLook kLooks[] = {
    {"standard", bmsStandard, lfStandard},       {"flat", bmsFlat, lfStandard},
    {"visual style", bmsXP, lfStandard},         {"Office 2003", bmsOffice11, lfStandard},
    {"ultra flat", bmsUseLookAndFeel, lfUltraFlat},
};

class TBarPaintFailureTest : public TBarWindowTest {
 protected:
  void SetUp() override {
    TBarWindowTest::SetUp();
    FSavedXP = dxBarPainterClassSlot(bmsXP);
    FSavedOffice11 = dxBarPainterClassSlot(bmsOffice11);
    dxBarPainterClassSlot(bmsXP) = TdxBarXPPainter::Instance();
    dxBarPainterClassSlot(bmsOffice11) = TdxBarOffice11Painter::Instance();
  }
  void TearDown() override {
    TBarWindowTest::TearDown();
    dxBarPainterClassSlot(bmsXP) = FSavedXP;
    dxBarPainterClassSlot(bmsOffice11) = FSavedOffice11;
  }
  void TakeLook(const TLook& ALook) {
    Manager->LookAndFeel()->SetNativeStyle(false);
    Manager->LookAndFeel()->SetKind(ALook.Kind);
    Manager->SetStyle(ALook.Style);
    PumpQueuedMessages();
  }
  // The Office 2003 look makes some hundreds of objects for one picture.
  static constexpr int kMaxCreations = 1000;
  // Prints the window with its frame under each failing creation in turn; a
  // run that lets an exception out of the window procedure fails.
  void SweepPrint(const std::string& AName, TWinControl* AWindow) {
    TEscapedExceptions escaped;
    const int w = AWindow->Width(), h = AWindow->Height();
    const int creations = gdifail::SweepCreationFailures(AName.c_str(), [&](const gdifail::TArmed& armed) {
      TPaintDib dib(w, h);
      escaped.Messages.clear();
      armed([&] {
        SendMessageW(AWindow->WindowHandle(), WM_PRINT, reinterpret_cast<WPARAM>(dib.DC()),
                     PRF_CLIENT | PRF_NONCLIENT);
      });
      EXPECT_EQ(escaped.Messages, std::vector<std::string>{}) << "let out of the window procedure";
    }, kMaxCreations);
    EXPECT_GT(creations, 0) << AName;
  }

 private:
  TdxBarPainterClass FSavedXP = nullptr;
  TdxBarPainterClass FSavedOffice11 = nullptr;
};

TEST_F(TBarPaintFailureTest, ToolbarWithMarkInEachLook) {
  TdxBar* bar = AddToolbar({L"材料库", L"五金件"});
  bar->SetShowMark(true);
  for (const TLook& look : kLooks) {
    TakeLook(look);
    SweepPrint(std::string("toolbar, ") + look.Name, ControlOf(bar));
  }
}

TEST_F(TBarPaintFailureTest, OpenSubMenuInEachLook) {
  auto* popup = Make<TdxBarPopupMenu>(Form);
  AddEntry(popup, L"打开");
  AddEntry(popup, L"另存为");
  for (const TLook& look : kLooks) {
    TakeLook(look);
    TdxBarSubMenuControl* menu = ShowPopup(popup, 100, 100);
    ASSERT_NE(menu, nullptr) << look.Name;
    SweepPrint(std::string("menu, ") + look.Name, menu);
    menu->HideAll();
    PumpQueuedMessages();
  }
}


// A menu row repaints at once when the selection moves over it, outside any
// paint message: a failing creation there leaves the menu's canvas with no
// clip region saved and not given back (each left one would clip every later
// picture of the menu a little more).
TEST_F(TBarPaintFailureTest, MenuRowRepaintOutsidePaintInEachLook) {
  auto* popup = Make<TdxBarPopupMenu>(Form);
  AddEntry(popup, L"打开");
  AddEntry(popup, L"另存为");
  for (const TLook& look : kLooks) {
    TakeLook(look);
    TdxBarSubMenuControl* menu = ShowPopup(popup, 100, 100);
    ASSERT_NE(menu, nullptr) << look.Name;
    auto* first = dynamic_cast<TdxBarItemControl*>(popup->ItemLinks()->VisibleItems(0)->Control());
    auto* second = dynamic_cast<TdxBarItemControl*>(popup->ItemLinks()->VisibleItems(1)->Control());
    ASSERT_TRUE(first && second) << look.Name;
    bool toFirst = true;
    gdifail::SweepCreationFailures(look.Name, [&](const gdifail::TArmed& armed) {
      TdxBarItemControl* target = toFirst ? first : second;
      toFirst = !toFirst;
      armed([&] { menu->SelectItemControlNavigated(target); });
      EXPECT_EQ(menu->cxCanvas()->SavedClipRegionCount(), 0) << "a clip region left saved";
    }, kMaxCreations);
    menu->HideAll();
    PumpQueuedMessages();
  }
}

// The close button of the main menu bar is drawn at once as the mouse
// presses and releases it, through a DC of the window outside any paint
// message: a GDI object that cannot be made there leaves the button for the
// next paint and gives the DC back; the failure reaches neither the mouse
// message (its window procedure's error box) nor the click the release makes.
struct TCloseButtonClicks : TObject {
  int Count = 0;
  void Clicked(TObject*) { ++Count; }
};

TEST_F(TBarPaintFailureTest, MainMenuCloseButtonDrawnOutsidePaintInEachLook) {
  Manager->SetShowCloseButton(true);
  TdxBar* mainMenu = AddToolbar({L"订单查询"});
  mainMenu->SetIsMainMenu(true);
  TCloseButtonClicks clicks;
  Manager->OnCloseButtonClick = TNotifyEvent::Bind<&TCloseButtonClicks::Clicked>(&clicks);
  for (const TLook& look : kLooks) {
    TakeLook(look);
    TdxBarControl* menuBar = ControlOf(mainMenu);
    ASSERT_TRUE(menuBar && menuBar->HasMDIArea()) << look.Name;
    const TRect r = menuBar->GetMDIButtonRect(mdibClose);
    const TPoint button = menuBar->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
    TEscapedExceptions escaped;
    gdifail::SweepCreationFailures((std::string("main menu close button, ") + look.Name).c_str(),
                                   [&](const gdifail::TArmed& armed) {
      MouseMoveTo(button);
      MouseDown(button);
      ASSERT_TRUE(dxBarMDIButtonPressState().Pressed);
      const int before = clicks.Count;
      escaped.Messages.clear();
      armed([&] { MouseUp(button); });
      EXPECT_EQ(escaped.Messages, std::vector<std::string>{}) << "let out of the window procedure";
      EXPECT_EQ(clicks.Count, before + 1) << "the release clicks";
    }, kMaxCreations);
  }
  Manager->OnCloseButtonClick = nullptr;
}

// A toolbar window painted through its paint message in each look, the
// double-buffered looks included, while one GDI creation after another
// fails: a buffer that cannot be made leaves the paint unbuffered (it had
// started the paint over until the stack ran out), and nothing reaches the
// application's error box.
TEST_F(TBarPaintFailureTest, ToolbarPaintMessageInEachLook) {
  TdxBar* bar = AddToolbar({L"材料库", L"五金件"});
  for (const TLook& look : kLooks) {
    TakeLook(look);
    const HWND wnd = ControlOf(bar)->WindowHandle();
    TEscapedExceptions escaped;
    gdifail::SweepCreationFailures((std::string("paint, ") + look.Name).c_str(), [&](const gdifail::TArmed& armed) {
      escaped.Messages.clear();
      armed([&] {
        InvalidateRect(wnd, nullptr, FALSE);
        UpdateWindow(wnd);
      });
      EXPECT_EQ(escaped.Messages, std::vector<std::string>{}) << "let out of the window procedure";
    }, kMaxCreations);
  }
}

}  // namespace

// The close box of a floating toolbar is drawn at once through a DC of the
// window as the mouse presses and releases it, outside any paint message: a
// GDI object that cannot be made there leaves the box for the next paint of
// the frame; the failure reaches neither the press (its window procedure's
// error box) nor the close the release makes.
TEST_F(TBarPaintFailureTest, FloatingCloseBoxDrawnOutsidePaintInEachLook) {
  Form->Show();
  PumpQueuedMessages();
  int creations = 0;
  for (const TLook& look : kLooks) {
    TakeLook(look);
    TdxBar* bar = AddToolbar({L"材料库"});
    bar->SetFloatLeft(300);
    bar->SetFloatTop(300);
    bar->SetDockingStyle(dsNone);
    PumpQueuedMessages();
    TEscapedExceptions escaped;
    creations += gdifail::SweepCreationFailures((std::string("floating close box, ") + look.Name).c_str(),
                                   [&](const gdifail::TArmed& armed) {
      bar->SetVisible(true);
      PumpQueuedMessages();
      TdxBarControl* control = ControlOf(bar);
      ASSERT_NE(control, nullptr);
      const TRect box = control->GetCloseButtonWindowRect();
      RECT wr{};
      GetWindowRect(control->WindowHandle(), &wr);
      const TPoint center(wr.left + (box.Left + box.Right) / 2, wr.top + (box.Top + box.Bottom) / 2);
      MouseMoveTo(center);
      escaped.Messages.clear();
      armed([&] { Click(center); });
      EXPECT_EQ(escaped.Messages, std::vector<std::string>{}) << "let out of the window procedure";
      EXPECT_FALSE(bar->Visible()) << "the release closes";
    }, kMaxCreations);
    TObject::Free(bar);
    PumpQueuedMessages();
  }
  // The visual style draws the box through the theme, with no object of its own.
  EXPECT_GT(creations, 0);
}
