// Handlers that free what a menu or toolbar is drawing or opening, reached by
// roads other than the window's own paint: a menu row drawn at once (hot
// tracking, a value set from code), a window printed, a popup menu opened
// while another one closes. Objects live on the guarded heap, so any touch of
// what went faults at once.
#include "tests/bars/controls/dxBarControlsTestSupport.h"

#include "bars/controls/dxBarSubMenuControl.h"
#include "bars/model/dxBarApplicationMenu.h"
#include "bars/model/dxBarEditItems.h"
#include "bars/model/dxBarPopupMenus.h"
#include "foundation/dxFading.h"
#include "platform/gui/ExtCtrls.h"
#include "tests/support/FreedMemory.h"
#include "tests/support/GuardedHeap.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

namespace {

struct TDrawingFreer : TObject {
  std::function<void()> Action;
  int Calls = 0;
  void Run() {
    if (Calls++ == 0 && Action) Action();
  }
  void Notify(TObject*) { Run(); }
  void DrawLine(TObject*, int, const TRect&, TOwnerDrawState) { Run(); }
  String Text;
  void DisplayText(TObject*, int, String& AText) {
    Run();
    AText = Text;
  }
};

class TDrawingHandlerLifetimeTest : public TBarWindowTest {
 protected:
  void SetUp() override {}
  void TearDown() override { Close(); }
  // Each case starts on a form of its own, shown.
  void Renew() {
    Close();
    TBarWindowTest::SetUp();
    Freer.Calls = 0;
    Freer.Action = nullptr;
    Form->Show();
    PumpQueuedMessages();
  }
  // What the case made goes while its heap guard is open.
  void Close() {
    if (Form) TBarWindowTest::TearDown();
    Form = nullptr;
    Manager = nullptr;
  }
  void FreeForm() {
    TObject::Free(std::exchange(Form, nullptr));
    Manager = nullptr;
  }
  TdxBarCombo* AddCombo(TdxBarItemLinks* ALinks) {
    auto* combo = static_cast<TdxBarCombo*>(Manager->AddItem(TdxBarCombo::StaticClass()));
    combo->SetCaption(L"板材");
    for (const wchar_t* line : {L"颗粒板", L"多层板"}) combo->Items()->Add(line);
    ALinks->Add(combo);
    return combo;
  }
  // A picture of the window taken into a memory bitmap.
  static void Print(HWND AWnd, UINT AMessage) {
    HDC screen = GetDC(nullptr);
    HDC DC = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 400, 400);
    HGDIOBJ old = SelectObject(DC, bitmap);
    SendMessageW(AWnd, AMessage, reinterpret_cast<WPARAM>(DC), PRF_CLIENT | PRF_NONCLIENT);
    SelectObject(DC, old);
    DeleteObject(bitmap);
    DeleteDC(DC);
    ReleaseDC(nullptr, screen);
  }
  TDrawingFreer Freer;
};

// A look that fades its buttons and tells each drawing of a button, the
// fade's two pictures and the button itself, to the test's handler: the
// road by which an item's own drawing events run while the mouse enters.
class TFadingHandlerPainter : public TdxBarPainter, public IdxBarFadingPainter {
 public:
  std::function<void(int)> OnDraw;  // 0: the normal picture, 1: the hot one, 2: the button itself
  bool SupportsFading() const override { return true; }
  bool FadingImagesNeedOpaque() const override { return true; }
  void DrawMarkFadingImage(TdxBarControl*, HDC, bool, const TRect&) const override {}
  void DrawButtonFadingImage(TdxBarItemControlDrawParams* AParams) const override {
    AParams->Canvas->FillRect(AParams->BarItemControl()->ItemBounds(), AParams->DrawSelected ? clRed : clBlue);
    if (OnDraw) OnDraw(AParams->DrawSelected ? 1 : 0);
  }
  void DrawButtonLikeControl(TdxBarButtonLikeControlDrawParams* AParams, const TRect& ARect) const override {
    TdxBarPainter::DrawButtonLikeControl(AParams, ARect);
    if (OnDraw) OnDraw(2);
  }
};

}  // namespace

// Opening a popup menu first closes the menu that is open; that menu's
// OnCloseUp frees the menu being opened, or the form: nothing opens, and the
// opening reads nothing of what went.
TEST_F(TDrawingHandlerLifetimeTest, APopupWhoseOpeningClosesAMenuThatFreesItOpensNothing) {
  for (bool form : {false, true}) {
    const std::string name = form ? "OnCloseUp frees the form" : "OnCloseUp frees the menu being opened";
    SCOPED_TRACE(name);
    TNamedCase named(name);
    THeapGuard guard;
    Renew();
    ::SetFocus(Form->Handle());
    auto* open = Make<TdxBarPopupMenu>(Form);
    AddEntry(open, L"剪切");
    auto* next = Make<TdxBarPopupMenu>(Form);
    AddEntry(next, L"复制");
    ASSERT_NE(ShowPopup(open, Form->Left() + 20, Form->Top() + 60), nullptr);
    TObjectWatch nextAlive(next);
    Freer.Action = [&] { form ? FreeForm() : TObject::Free(next); };
    open->OnCloseUp = TNotifyEvent::Bind<&TDrawingFreer::Notify>(&Freer);
    {
      TFreedMemoryKept kept;
      next->PopupEx(Form->Left() + 40, Form->Top() + 80, 0, 0, false, nullptr, false);
      PumpQueuedMessages();
    }
    EXPECT_EQ(Freer.Calls, 1);
    EXPECT_FALSE(nextAlive);
  }
}

// A list combo draws its line through OnDrawItem. Drawn in an open menu by a
// road other than the menu's paint, or printed on a menu or a toolbar, a
// handler that frees the combo, the menu or the form ends the drawing and
// what called it cleanly.
TEST_F(TDrawingHandlerLifetimeTest, AnOnDrawItemFreeingWhatADrawingOutsideThePaintShowsEndsItCleanly) {
  enum TRoad { rValueFromCode, rPointerOnTheRow, rMenuPrinted, rMenuPrintedClient, rToolbarPrinted };
  enum TFrees { fCombo, fMenu, fForm };
  const struct {
    const char* Name;
    TRoad Road;
    TFrees Frees;
  } cases[] = {
      {"the line set from code, the combo freed", rValueFromCode, fCombo},
      {"the line set from code, the menu freed", rValueFromCode, fMenu},
      {"the line set from code, the form freed", rValueFromCode, fForm},
      {"the pointer onto the combo's row, the combo freed", rPointerOnTheRow, fCombo},
      {"the pointer onto the combo's row, the form freed", rPointerOnTheRow, fForm},
      {"the menu printed (WM_PRINT), the form freed", rMenuPrinted, fForm},
      {"the menu printed (WM_PRINTCLIENT), the form freed", rMenuPrintedClient, fForm},
      {"a toolbar printed (WM_PRINT), the form freed", rToolbarPrinted, fForm},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TNamedCase named(c.Name);
    THeapGuard guard;
    Renew();
    TdxBarPopupMenu* menu = nullptr;
    TdxBarSubMenuControl* window = nullptr;
    TdxBar* bar = nullptr;
    TdxBarCombo* combo = nullptr;
    if (c.Road == rToolbarPrinted) {
      bar = AddToolbar({L"订单"});
      combo = AddCombo(bar->ItemLinks());
      PumpQueuedMessages();
    } else {
      menu = Make<TdxBarPopupMenu>(Form);
      AddEntry(menu, L"剪切");
      combo = AddCombo(menu->ItemLinks());
      window = ShowPopup(menu, Form->Left() + 20, Form->Top() + 60);
      ASSERT_NE(window, nullptr);
    }
    auto onRow = [&](int AIndex) {
      const TRect r = menu->ItemLinks()->Items(AIndex)->ItemRect();
      return window->ClientToScreen(TPoint(r.Left + 10, (r.Top + r.Bottom) / 2));
    };
    if (c.Road == rPointerOnTheRow) {
      MouseMoveTo(onRow(0));
      PumpQueuedMessages();
    }
    const TPoint comboRow = c.Road == rPointerOnTheRow ? onRow(1) : TPoint();
    const HWND wnd = bar ? ControlOf(bar)->WindowHandle() : window->WindowHandle();
    TObjectWatch comboAlive(combo);
    Freer.Action = [&] {
      switch (c.Frees) {
        case fCombo: TObject::Free(combo); break;
        case fMenu: TObject::Free(std::exchange(menu, nullptr)); break;
        case fForm: FreeForm(); break;
      }
    };
    combo->OnDrawItem = TdxBarDrawItemEvent::Bind<&TDrawingFreer::DrawLine>(&Freer);
    {
      TFreedMemoryKept kept;
      switch (c.Road) {
        case rValueFromCode: combo->SetItemIndex(1); break;
        case rPointerOnTheRow: MouseMoveTo(comboRow); break;
        case rMenuPrinted: Print(wnd, WM_PRINT); break;
        case rMenuPrintedClient: Print(wnd, WM_PRINTCLIENT); break;
        case rToolbarPrinted: Print(wnd, WM_PRINT); break;
      }
      PumpQueuedMessages();
    }
    EXPECT_EQ(Freer.Calls, 1);
    EXPECT_EQ(comboAlive.Alive(), c.Frees == fMenu);
  }
}

// The application menu's extra pane asks OnGetItemDisplayText for each entry
// as its list is built, while the menu opens. A handler that frees the menu or
// the form, leaving the entry's text or giving one, ends the opening cleanly.
TEST_F(TDrawingHandlerLifetimeTest, AnExtraPaneDisplayTextHandlerFreeingTheMenuOrTheFormEndsTheOpening) {
  for (bool form : {false, true})
    for (const wchar_t* given : {L"", L"柜体"}) {
      const std::string name = std::string(form ? "the form" : "the menu") + " freed, " +
                               (*given ? "a text given" : "no text given");
      SCOPED_TRACE(name);
      TNamedCase named(name);
      THeapGuard guard;
      Renew();
      auto* menu = Make<TdxBarApplicationMenu>(Form);
      menu->SetBarManager(Manager);
      menu->ItemLinks()->Add(Manager->AddButton());
      menu->ExtraPaneItems()->Add()->SetText(L"C:\\图纸\\柜体.dwg");
      TObjectWatch menuAlive(menu);
      Freer.Text = given;
      Freer.Action = [&] { form ? FreeForm() : TObject::Free(menu); };
      menu->ExtraPane()->OnGetItemDisplayText =
          TdxBarExtraPaneGetDisplayTextEvent::Bind<&TDrawingFreer::DisplayText>(&Freer);
      {
        TFreedMemoryKept kept;
        menu->PopupEx(Form->Left() + 100, Form->Top() + 100, 0, 0, false, nullptr, false);
        PumpQueuedMessages();
      }
      EXPECT_EQ(Freer.Calls, 1);
      EXPECT_FALSE(menuAlive);
    }
}

// A popup menu opened for an owner control keeps it as the owner of its
// window; the control freed while the menu is open (from the menu's OnPopup,
// or by the program meanwhile) is forgotten: the pointer's and the keys' way
// through the open menus, which asks whether a window is the owner's, reads
// nothing of it, and the menu still closes by a click outside.
TEST_F(TDrawingHandlerLifetimeTest, AnOwnerControlFreedWhileItsMenuIsOpenIsForgotten) {
  for (bool fromOnPopup : {false, true}) {
    const std::string name = fromOnPopup ? "freed by OnPopup" : "freed while the menu is open";
    SCOPED_TRACE(name);
    TNamedCase named(name);
    THeapGuard guard;
    Renew();
    auto* owner = Make<TPanel>(Form);
    owner->SetParent(Form);
    owner->SetBounds(300, 150, 120, 60);
    auto* menu = Make<TdxBarPopupMenu>(Form);
    AddEntry(menu, L"剪切");
    PumpQueuedMessages();
    TObjectWatch ownerAlive(owner);
    Freer.Action = [&] { TObject::Free(owner); };
    if (fromOnPopup) menu->OnPopup = TNotifyEvent::Bind<&TDrawingFreer::Notify>(&Freer);
    const TPoint onOwner = owner->ClientToScreen(TPoint(60, 30));
    TFreedMemoryKept kept;
    menu->PopupEx(Form->Left() + 20, Form->Top() + 60, 0, 0, false, nullptr, false, owner);
    PumpQueuedMessages();
    ASSERT_NE(WindowOf(menu), nullptr);
    if (!fromOnPopup) Freer.Run();
    EXPECT_FALSE(ownerAlive);
    MouseMoveTo(onOwner);
    Click(onOwner);
    PumpQueuedMessages();
    EXPECT_EQ(WindowOf(menu), nullptr);
  }
}

// With fading on, the mouse entering a button makes the fade's two pictures
// and paints its first frame: drawing that runs the item's handlers. One that
// frees the button's item or the form on either picture, or while the frame
// is painted, ends the hot tracking cleanly; nothing of what went is read again.
TEST_F(TDrawingHandlerLifetimeTest, ADrawingHandlerFreeingTheButtonAsTheMouseEntersAndItFadesEndsTheTracking) {
  TdxFader* fader = dxGetFaderInstance();
  ASSERT_NE(fader, nullptr);
  const TdxFaderAnimationState savedState = fader->State();
  fader->SetState(fasEnabled);
  struct TRestore {
    TdxFader* Fader;
    TdxFaderAnimationState State;
    ~TRestore() {
      Fader->Clear();
      Fader->SetState(State);
    }
  } restore{fader, savedState};
  if (!fader->IsReady()) GTEST_SKIP() << "no fading on this display";
  const char* const drawings[] = {"the normal picture", "the hot picture", "the first frame"};
  for (int drawing = 0; drawing < 3; ++drawing)
    for (const bool form : {false, true}) {
      const std::string name = std::string(drawings[drawing]) + (form ? ", the form freed" : ", the item freed");
      SCOPED_TRACE(name);
      TNamedCase named(name);
      TFadingHandlerPainter painter;
      THeapGuard guard;
      Renew();
      TdxBar* bar = AddToolbar({L"订单查询", L"材料库"});
      ControlOf(bar)->SetPainter(&painter);
      PumpQueuedMessages();
      ASSERT_TRUE(ButtonControl(bar, 1)->CanAnimateFading());
      TdxBarItem* item = bar->ItemLinks()->Items(1)->Item();
      TObjectWatch itemAlive(item);
      const TPoint at = ScreenCenter(bar, 1);
      Freer.Action = [&] { form ? FreeForm() : TObject::Free(item); };
      painter.OnDraw = [&](int ADrawing) {
        if (ADrawing == drawing) Freer.Run();
      };
      {
        TFreedMemoryKept kept;
        MouseMoveTo(at);
        PumpQueuedMessages();
      }
      painter.OnDraw = nullptr;
      EXPECT_GE(Freer.Calls, 1);
      EXPECT_FALSE(itemAlive);
      fader->Clear();
      if (!form) ControlOf(bar)->SetPainter(nullptr);
    }
}

// A menu entry's drawing that frees the entry's item while the open menu
// paints ends the paint cleanly: the menu reads nothing of the entry again.
TEST_F(TDrawingHandlerLifetimeTest, AMenuEntryDrawingThatFreesItsItemEndsThePaint) {
  TFadingHandlerPainter painter;
  THeapGuard guard;
  Renew();
  auto* menu = Make<TdxBarPopupMenu>(Form);
  AddEntry(menu, L"剪切");
  AddEntry(menu, L"复制");
  TdxBarSubMenuControl* window = ShowPopup(menu, Form->Left() + 20, Form->Top() + 60);
  ASSERT_NE(window, nullptr);
  TdxBarItem* item = menu->ItemLinks()->Items(0)->Item();  // the first drawn
  TObjectWatch itemAlive(item);
  Freer.Action = [&] { TObject::Free(item); };
  window->SetPainter(&painter);
  painter.OnDraw = [&](int ADrawing) {
    if (ADrawing == 2) Freer.Run();
  };
  {
    TFreedMemoryKept kept;
    InvalidateRect(window->WindowHandle(), nullptr, TRUE);
    PumpQueuedMessages();
  }
  painter.OnDraw = nullptr;
  EXPECT_GE(Freer.Calls, 1);
  EXPECT_FALSE(itemAlive);
  if (TdxBarSubMenuControl* open = WindowOf(menu)) open->SetPainter(nullptr);
}
