// Handlers that change the very item (or what holds it) whose control runs
// them: a click that hides, renames or restyles its own button, a list whose
// click changes its own lines, drawing handlers that change their item, an
// action update that changes or frees its item, and an edit whose OnExit runs
// as its control goes in a rebuild and frees the toolbar, the manager or the
// form. Input goes the user's road (SendInput), and every case allocates on
// the guarded heap, so a touch of what went faults at once.
#include "tests/bars/controls/dxBarControlsTestSupport.h"

#include "bars/controls/dxBarSubMenuControl.h"
#include "bars/model/dxBarPopupMenus.h"
#include "bars/model/dxBarSubItems.h"
#include "bars/model/dxBarEditItems.h"
#include "foundation/cxLookAndFeels.h"
#include "foundation/cxStyles.h"
#include "platform/gui/ActnList.h"
#include "platform/gui/ImgList.h"
#include "platform/core/Streams.h"
#include "platform/gui/Menus.h"
#include "tests/support/AccessViolations.h"
#include "tests/support/GuardedHeap.h"
#include "tests/support/TestObjects.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace {

using THandlerChangeFaults = cxtest::TAccessViolationCount;

struct TFirstExit : TObject {
  std::function<void()> F;
  int Calls = 0;
  void Notify(TObject*) {
    if (Calls++ == 0 && F) F();
  }
};

class TBarHandlerChangeTest : public TBarWindowTest {
 protected:
  struct THandler : TObject {
    std::function<void(TObject*)> Run;
    int Calls = 0;
    void Notify(TObject* S) {
      ++Calls;
      if (Run) Run(S);
    }
  } H;
  void Renew() {
    if (Form) TBarWindowTest::TearDown();
    Form = nullptr;
    TBarWindowTest::SetUp();
    H.Calls = 0;
    H.Run = nullptr;
  }
  // AEdit focused, its OnExit running AFree the first time; then AChange from
  // code. Nothing faults, the exit ran (when AExitRuns), and the form goes.
  void ChangeWithAnExitThatFrees(TdxBarEdit* AEdit, std::function<void()> AFree, const std::function<void()>& AChange,
                                 bool AExitRuns = true) {
    PumpQueuedMessages();
    TypeKeys({});
    AEdit->SetFocus();
    PumpQueuedMessages();
    TFirstExit exit;
    exit.F = std::move(AFree);
    AEdit->OnExit = TNotifyEvent::Bind<&TFirstExit::Notify>(&exit);
    THandlerChangeFaults faults;
    try {
      AChange();
    } catch (const Exception&) {
      ADD_FAILURE() << "exception";
    }
    PumpQueuedMessages();
    EXPECT_EQ(THandlerChangeFaults::Count, 0);
    if (AExitRuns) {
      EXPECT_EQ(exit.Calls, 1) << "the edit's OnExit did not run";
    }
    if (Form) TBarWindowTest::TearDown();
    Form = nullptr;
  }
  // Frees AItem, or the form (and the manager with it); AItem reads null after.
  template <class T>
  std::function<void()> Freeing(T*& AItem, bool AForm) {
    return [this, &AItem, AForm] {
      if (AForm) {
        TObject::Free(std::exchange(Form, nullptr));
        Manager = nullptr;
        AItem = nullptr;
      } else {
        TObject::Free(std::exchange(AItem, nullptr));
      }
    };
  }
};

enum class TRoad { ToolbarClick, MenuClick, MenuEnter, ShortCut, SubMenuClick, ActionShortCut, ActionClick };
const char* RoadName(TRoad R) {
  switch (R) {
    case TRoad::ToolbarClick: return "toolbar click";
    case TRoad::MenuClick: return "popup click";
    case TRoad::MenuEnter: return "popup Down Enter";
    case TRoad::ShortCut: return "shortcut";
    case TRoad::SubMenuClick: return "sub menu click";
    case TRoad::ActionShortCut: return "action shortcut";
    case TRoad::ActionClick: return "action click";
  }
  return "";
}

// An OnExit that runs its work at the first call only.
}  // namespace

// A button's OnClick (or its action's OnExecute) hides, renames, disables,
// re-glyphs or restyles the button, or drops its links, while the click that
// runs it is still on the way: the click ends, nothing holds the mouse, and
// the bar draws and takes the next click.
TEST_F(TBarHandlerChangeTest, AClickThatChangesItsOwnButtonEndsCleanly) {
  struct TChange {
    const char* Name;
    std::function<void(TBarHandlerChangeTest*, TdxBarButton*)> Do;
  };
  const TChange changes[] = {
      {"hidden", [](TBarHandlerChangeTest*, TdxBarButton* b) { b->SetVisible(ivNever); }},
      {"in customizing", [](TBarHandlerChangeTest*, TdxBarButton* b) { b->SetVisible(ivInCustomizing); }},
      {"caption", [](TBarHandlerChangeTest*, TdxBarButton* b) { b->SetCaption(L"很长很长很长的新标题文字"); }},
      {"disabled", [](TBarHandlerChangeTest*, TdxBarButton* b) { b->SetEnabled(false); }},
      {"glyph", [](TBarHandlerChangeTest*, TdxBarButton* b) {
         b->Glyph()->SetWidth(16);
         b->Glyph()->SetHeight(16);
       }},
      {"style font", [this](TBarHandlerChangeTest*, TdxBarButton* b) {
         auto* style = Make<TcxStyle>(this->Form);
         style->Font()->SetSize(20);
         style->SetAssignedValues(TcxStyleValues{svFont});
         b->SetStyle(style);
       }},
      {"checked", [](TBarHandlerChangeTest*, TdxBarButton* b) { b->SetButtonStyle(bsChecked); }},
      {"drop down", [](TBarHandlerChangeTest*, TdxBarButton* b) { b->SetButtonStyle(bsDropDown); }},
      {"paint style", [](TBarHandlerChangeTest*, TdxBarButton* b) { b->SetPaintStyle(psCaptionGlyph); }},
      {"links dropped", [](TBarHandlerChangeTest*, TdxBarButton* b) { b->DropAllLinks(); }},
  };
  for (TRoad road : {TRoad::ToolbarClick, TRoad::MenuClick, TRoad::MenuEnter, TRoad::ShortCut, TRoad::SubMenuClick,
                     TRoad::ActionClick})
    for (const TChange& c : changes) {
      std::string name = std::string(RoadName(road)) + ", " + c.Name;
      SCOPED_TRACE(name);
      TNamedCase named(name);
      THeapGuard guard;
      Renew();
      TdxBar* bar = AddToolbar({L"订单查询", L"材料库"});
      TdxBarButton* button = static_cast<TdxBarButton*>(bar->ItemLinks()->Items(1)->Item());
      button->SetShortCut(ShortCut('K', TShiftState{ssCtrl}));
      auto* menu = Make<TdxBarPopupMenu>(Form);
      menu->SetBarManager(Manager);
      menu->ItemLinks()->Add(button);
      TdxBarSubItem* sub = Manager->AddSubItem();
      sub->SetCaption(L"文件");
      sub->ItemLinks()->Add(button);
      bar->ItemLinks()->Add(sub);
      PumpQueuedMessages();
      H.Run = [this, &c, button](TObject*) {
        if (H.Calls == 1) c.Do(this, button);
      };
      if (road == TRoad::ActionShortCut || road == TRoad::ActionClick) {
        auto* action = Make<TAction>(Form);
        action->SetCaption(L"材料库");
        action->SetShortCut(ShortCut('K', TShiftState{ssCtrl}));
        action->OnExecute = TNotifyEvent::Bind<&THandler::Notify>(&H);
        button->SetAction(action);
        button->OnClick = nullptr;
      } else {
        button->OnClick = TNotifyEvent::Bind<&THandler::Notify>(&H);
      }
      PumpQueuedMessages();
      THandlerChangeFaults faults;
      switch (road) {
        case TRoad::ToolbarClick:
        case TRoad::ActionClick: Click(ScreenCenter(bar, 1)); break;
        case TRoad::MenuClick:
        case TRoad::MenuEnter: {
          TdxBarSubMenuControl* window = ShowPopup(menu, 300, 200);
          ASSERT_NE(window, nullptr);
          if (road == TRoad::MenuClick) {
            const TRect r = menu->ItemLinks()->Items(0)->ItemRect();
            Click(window->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2)));
          } else {
            TypeKeys({{VK_DOWN, false}, {VK_DOWN, true}, {VK_RETURN, false}, {VK_RETURN, true}});
          }
          break;
        }
        case TRoad::ShortCut:
        case TRoad::ActionShortCut:
          TypeKeys({{VK_CONTROL, false}, {'K', false}, {'K', true}, {VK_CONTROL, true}});
          break;
        case TRoad::SubMenuClick: {
          Click(ScreenCenter(bar, 2));
          IdxBarControl* sm = sub->ItemLinks()->BarControl();
          auto* window = sm ? dynamic_cast<TdxBarSubMenuControl*>(sm->BarControlObject()) : nullptr;
          ASSERT_NE(window, nullptr);
          const TRect r = sub->ItemLinks()->Items(0)->ItemRect();
          Click(window->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2)));
          break;
        }
      }
      PumpQueuedMessages();
      if (Form) {
        // Draw what is left, and click again.
        Form->Repaint();
        PumpQueuedMessages();
        if (Manager && Manager->Bars()->Count() > 0 && bar->ItemLinks()->Count() > 1) {
          Click(ScreenCenter(bar, 0));
          PumpQueuedMessages();
        }
      }
      EXPECT_GE(H.Calls, 1);
      EXPECT_EQ(THandlerChangeFaults::Count, 0);
      EXPECT_EQ(GetCapture(), nullptr);
      if (Form) TBarWindowTest::TearDown();
      Form = nullptr;
    }
  TBarWindowTest::SetUp();
}

// A recent-files list: a click on a line puts a line on top (or clears them).
TEST_F(TBarHandlerChangeTest, AListWhoseClickChangesItsLinesEndsTheClick) {
  struct TChange {
    const char* Name;
    std::function<void(TBarHandlerChangeTest*, TdxBarListItem*)> Do;
  };
  const TChange changes[] = {
      {"insert on top", [](TBarHandlerChangeTest*, TdxBarListItem* l) { l->Items()->Insert(0, L"新文件"); }},
      {"clear", [](TBarHandlerChangeTest*, TdxBarListItem* l) { l->Items()->Clear(); }},
      {"check moves", [](TBarHandlerChangeTest*, TdxBarListItem* l) {
         l->SetShowCheck(true);
         l->SetItemIndex(2);
       }},
      {"hidden", [](TBarHandlerChangeTest*, TdxBarListItem* l) { l->SetVisible(ivNever); }},
      {"freed", [](TBarHandlerChangeTest*, TdxBarListItem* l) { TObject::Free(l); }},
      {"form freed", [this](TBarHandlerChangeTest*, TdxBarListItem*) {
         TObject::Free(std::exchange(this->Form, nullptr));
         this->Manager = nullptr;
       }},
  };
  for (int where : {0, 2})
    for (const TChange& c : changes) {
      std::string name = std::string(where == 0 ? "popup" : where == 1 ? "toolbar" : "sub menu") + ", " + c.Name;
      SCOPED_TRACE(name);
      TNamedCase named(name);
      THeapGuard guard;
      Renew();
      TdxBar* bar = AddToolbar({L"订单查询"});
      auto* list = static_cast<TdxBarListItem*>(Manager->AddItem(TdxBarListItem::StaticClass()));
      for (const wchar_t* line : {L"柜体.dwg", L"门板.dwg", L"抽屉.dwg"}) list->Items()->Add(line);
      list->OnClick = TNotifyEvent::Bind<&THandler::Notify>(&H);
      H.Run = [this, &c, list](TObject*) {
        if (H.Calls == 1) c.Do(this, list);
      };
      auto* menu = Make<TdxBarPopupMenu>(Form);
      menu->SetBarManager(Manager);
      TdxBarSubItem* sub = Manager->AddSubItem();
      sub->SetCaption(L"文件");
      THandlerChangeFaults faults;
      if (where == 0) {
        menu->ItemLinks()->Add(list);
        TdxBarSubMenuControl* window = ShowPopup(menu, 300, 200);
        ASSERT_NE(window, nullptr);
        const TRect r = menu->ItemLinks()->Items(1)->ItemRect();
        Click(window->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2)));
      } else if (where == 1) {
        bar->ItemLinks()->Add(list);
        PumpQueuedMessages();
        Click(ScreenCenter(bar, 2));
      } else {
        sub->ItemLinks()->Add(list);
        bar->ItemLinks()->Add(sub);
        PumpQueuedMessages();
        Click(ScreenCenter(bar, 1));
        IdxBarControl* sm = sub->ItemLinks()->BarControl();
        auto* window = sm ? dynamic_cast<TdxBarSubMenuControl*>(sm->BarControlObject()) : nullptr;
        ASSERT_NE(window, nullptr);
        const TRect r = window->ItemLinks()->Items(1)->ItemRect();
        Click(window->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2)));
      }
      PumpQueuedMessages();
      if (Form) {
        Form->Repaint();
        PumpQueuedMessages();
        if (where == 0 && Manager) ShowPopup(menu, 300, 200);
        if (Manager) TypeKeys({{VK_ESCAPE, false}, {VK_ESCAPE, true}});
        PumpQueuedMessages();
      }
      EXPECT_EQ(H.Calls, 1);
      EXPECT_EQ(THandlerChangeFaults::Count, 0);
      if (Form) TBarWindowTest::TearDown();
      Form = nullptr;
    }
  TBarWindowTest::SetUp();
}

// An action's update changes or frees its own item, asked on the user's roads.
TEST_F(TBarHandlerChangeTest, AnActionUpdateThatChangesOrFreesItsItemEndsWhatAskedIt) {
  struct TChange {
    const char* Name;
    std::function<void(TAction*, TdxBarButton*)> Do;
  };
  const TChange changes[] = {
      {"hidden", [](TAction* a, TdxBarButton*) { a->SetVisible(false); }},
      {"disabled", [](TAction* a, TdxBarButton*) { a->SetEnabled(false); }},
      {"caption", [](TAction* a, TdxBarButton*) { a->SetCaption(L"很长很长很长很长的标题"); }},
      {"item freed", [](TAction*, TdxBarButton* b) { TObject::Free(b); }},
      {"links dropped", [](TAction*, TdxBarButton* b) { b->DropAllLinks(); }},
      {"style font", [this](TAction*, TdxBarButton* b) {
         auto* style = Make<TcxStyle>(this->Form);
         style->Font()->SetSize(20);
         style->SetAssignedValues(TcxStyleValues{svFont});
         b->SetStyle(style);
       }},
  };
  const char* roads[] = {"press on it", "press on the other", "Alt", "shortcut", "popup", "sub menu", "idle",
                         "popup click"};
  for (int road = 0; road < 8; ++road)
    for (const TChange& c : changes) {
      std::string name = std::string(roads[road]) + ", " + c.Name;
      SCOPED_TRACE(name);
      TNamedCase named(name);
      THeapGuard guard;
      Renew();
      TdxBar* bar = AddToolbar({L"订单查询", L"材料库"});
      TdxBarButton* button = static_cast<TdxBarButton*>(bar->ItemLinks()->Items(1)->Item());
      auto* menu = Make<TdxBarPopupMenu>(Form);
      menu->SetBarManager(Manager);
      menu->ItemLinks()->Add(button);
      AddEntry(menu, L"其他");
      TdxBarSubItem* sub = Manager->AddSubItem();
      sub->SetCaption(L"文件");
      sub->ItemLinks()->Add(button);
      bar->ItemLinks()->Add(sub);
      auto* action = Make<TAction>(Form);
      action->SetCaption(L"材料库");
      action->SetShortCut(ShortCut('K', TShiftState{ssCtrl}));
      button->SetAction(action);
      button->OnClick = nullptr;
      bool armed = false;
      H.Run = [&](TObject*) {
        if (armed && H.Calls >= 1 && !std::exchange(armed, false)) return;
      };
      struct TUpd : TObject {
        std::function<void()> F;
        void Update(TObject*) { F(); }
      } upd;
      int fired = 0;
      upd.F = [&] {
        if (!armed) return;
        armed = false;
        ++fired;
        c.Do(action, button);
      };
      action->OnUpdate = TNotifyEvent::Bind<&TUpd::Update>(&upd);
      action->OnExecute = TNotifyEvent::Bind<&THandler::Notify>(&H);
      PumpQueuedMessages();
      if (road == 2 || road == 3) TypeKeys({});
      THandlerChangeFaults faults;
      armed = true;
      switch (road) {
        case 0: Click(ScreenCenter(bar, 1)); break;
        case 1: Click(ScreenCenter(bar, 0)); break;
        case 2: TypeKeys({{VK_MENU, false}, {VK_MENU, true}}); break;
        case 3: TypeKeys({{VK_CONTROL, false}, {'K', false}, {'K', true}, {VK_CONTROL, true}}); break;
        case 4: ShowPopup(menu, 300, 200); break;
        case 5: Click(ScreenCenter(bar, 2)); break;
        case 6: Form->UpdateActions(); break;
        case 7: {
          armed = false;
          TdxBarSubMenuControl* window = ShowPopup(menu, 300, 200);
          ASSERT_NE(window, nullptr);
          const TRect r = menu->ItemLinks()->Items(0)->ItemRect();
          armed = true;
          Click(window->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2)));
          break;
        }
      }
      PumpQueuedMessages();
      armed = false;
      if (Form && Manager) {
        Form->Repaint();
        PumpQueuedMessages();
        TypeKeys({{VK_ESCAPE, false}, {VK_ESCAPE, true}});
        TypeKeys({{VK_ESCAPE, false}, {VK_ESCAPE, true}});
        PumpQueuedMessages();
      }
      EXPECT_GE(fired, 1);
      EXPECT_EQ(THandlerChangeFaults::Count, 0);
      EXPECT_EQ(GetCapture(), nullptr);
      if (Form) TBarWindowTest::TearDown();
      Form = nullptr;
    }
  TBarWindowTest::SetUp();
}

// Handlers that run inside the paint of the item's own control, changing the item.
TEST_F(TBarHandlerChangeTest, DrawingHandlersThatChangeTheirItemEndThePaint) {
  struct TPainter : TObject {
    std::function<void()> F;
    bool Armed = false;
    int Calls = 0;
    void Fire() {
      if (!Armed) return;
      Armed = false;
      ++Calls;
      F();
    }
    void DrawItem(TObject*, int, const TRect&, TOwnerDrawState) { Fire(); }
    void MenuPaintBar(TObject*, TcxCanvas*, const TRect&) { Fire(); }
  } painter;
  const char* changes[] = {"hidden", "caption", "style font", "width", "lines cleared", "links dropped", "disabled"};
  for (int subject = 0; subject < 2; ++subject)
    for (int change = 0; change < 7; ++change) {
      std::string name = std::string(subject == 0 ? "combo OnDrawItem" : "sub item OnPaintBar") + ", " + changes[change];
      SCOPED_TRACE(name);
      TNamedCase named(name);
      THeapGuard guard;
      Renew();
      TdxBar* bar = AddToolbar({L"订单查询"});
      TdxBarItem* item = nullptr;
      if (subject == 0) {
        auto* combo = static_cast<TdxBarCombo*>(Manager->AddItem(TdxBarCombo::StaticClass()));
        for (const wchar_t* line : {L"颗粒板", L"多层板", L"密度板"}) combo->Items()->Add(line);
        combo->SetItemIndex(1);
        combo->OnDrawItem = TdxBarDrawItemEvent::Bind<&TPainter::DrawItem>(&painter);
        item = combo;
      } else {
        TdxBarSubItem* sub = Manager->AddSubItem();
        TdxBarButton* entry = Manager->AddButton();
        entry->SetCaption(L"导出");
        sub->ItemLinks()->Add(entry);
        sub->SetBarSize(16);
        item = sub;
      }
      item->SetCaption(L"板材");
      bar->ItemLinks()->Add(item);
      PumpQueuedMessages();
      painter.F = [&, change] {
        switch (change) {
          case 0: item->SetVisible(ivNever); break;
          case 1: item->SetCaption(L"很长很长很长很长的标题"); break;
          case 2: {
            auto* style = Make<TcxStyle>(Form);
            style->Font()->SetSize(20);
            style->SetAssignedValues(TcxStyleValues{svFont});
            item->SetStyle(style);
            break;
          }
          case 3: item->SetWidth(300); break;
          case 4:
            if (auto* combo = dynamic_cast<TdxBarCombo*>(item)) combo->Items()->Clear();
            if (auto* sub = dynamic_cast<TdxBarSubItem*>(item)) sub->ItemLinks()->Clear();
            break;
          case 5: item->DropAllLinks(); break;
          case 6: item->SetEnabled(false); break;
        }
      };
      if (subject == 1)
        static_cast<TdxBarSubItem*>(item)->OnPaintBar = TdxBarPaintSubMenuBarEvent::Bind<&TPainter::MenuPaintBar>(&painter);
      painter.Calls = 0;
      THandlerChangeFaults faults;
      painter.Armed = true;
      if (subject == 0) {
        Form->Repaint();
        InvalidateRect(ControlOf(bar)->WindowHandle(), nullptr, TRUE);
        UpdateWindow(ControlOf(bar)->WindowHandle());
      } else {
        Click(ScreenCenter(bar, 1));
      }
      PumpQueuedMessages();
      painter.Armed = false;
      if (Form) {
        Form->Repaint();
        PumpQueuedMessages();
        TypeKeys({{VK_ESCAPE, false}, {VK_ESCAPE, true}});
        TypeKeys({{VK_ESCAPE, false}, {VK_ESCAPE, true}});
      }
      EXPECT_EQ(painter.Calls, 1);
      EXPECT_EQ(THandlerChangeFaults::Count, 0);
      if (Form) TBarWindowTest::TearDown();
      Form = nullptr;
    }
  TBarWindowTest::SetUp();
}

// An image list of one blank image of the given size, owned by nobody.
TImageList* BlankImages(int ASize) {
  auto* images = Make<TImageList>(nullptr);
  images->SetWidth(ASize);
  images->SetHeight(ASize);
  auto image = MakeOwned<TBitmap>();
  image->SetSize(ASize, ASize);
  images->AddMasked(image.get(), clNone);
  return images;
}

// An edit of a toolbar has the focus, and code changes the bars so that the
// edit's control goes (another item hidden or renamed, the look changed, the
// toolbar hidden, the images or their size changed, the manager's font scaled to the
// system's, a stored layout read, the toolbar made the main menu or moved to another
// row, its border style changed, the toolbars cleared, the drop-down arrows
// widened...): the focus leaves the
// edit's window as its control goes, which runs the item's OnExit, and that
// handler frees the toolbar, the manager or the form. The change ends with
// nothing gone touched.
TEST_F(TBarHandlerChangeTest, AFocusedEditWhoseExitFreesWhatARebuildHoldsEndsTheRebuild) {
  TFirstExit ex;
  const char* roads[] = {"customizing", "other item hidden", "edit hidden", "edit restyled", "manager style",
                         "other item freed", "edit links dropped", "toolbar hidden", "other caption",
                         "native look-and-feel style", "large images set", "large icons", "hot images set",
                         "image list freed", "manager font scaled", "layout read", "made the main menu",
                         "moved to another row", "border style", "toolbars cleared", "button arrow width",
                         "large button arrow width"};
  for (int road = 0; road < 22; ++road)
    for (int what = 0; what < 3; ++what) {
      std::string name = std::string(roads[road]) + ", frees " + (what == 0 ? "toolbar" : what == 1 ? "manager" : "form");
      SCOPED_TRACE(name);
      TNamedCase named(name);
      THeapGuard guard;
      Renew();
      TdxBar* bar = AddToolbar({L"订单查询"});
      TdxBarButton* other = static_cast<TdxBarButton*>(bar->ItemLinks()->Items(0)->Item());
      auto* edit = static_cast<TdxBarEdit*>(Manager->AddItem(TdxBarEdit::StaticClass()));
      edit->SetCaption(L"板材");
      bar->ItemLinks()->Add(edit);
      other->SetImageIndex(0);
      other->SetLargeImageIndex(0);
      TImageList* images = BlankImages(16);
      TImageList* large = BlankImages(32);
      TObjectPtr<TMemoryStream> layout(Make<TMemoryStream>());
      Manager->SaveToStream(layout.get());
      if (road == 9) Manager->SetStyle(bmsUseLookAndFeel);
      // A font of its own, given up for the system's when the manager scales again.
      // A second toolbar: the first one moved to a row of its own makes the dock grow.
      if (road == 17) AddToolbar({L"工艺设置"});
      if (road == 14) {
        Manager->SetScaled(false);
        Manager->Font()->SetSize(20);
      }
      if (road == 10) {
        Manager->ImageOptions()->SetLargeIcons(true);
        Manager->ImageOptions()->SetUseLargeImagesForLargeIcons(true);
      }
      if (road == 13) {
        // One list serving as two kinds: each is dropped in turn.
        Manager->ImageOptions()->SetImages(images);
        Manager->ImageOptions()->SetLargeImages(images);
      }
      PumpQueuedMessages();
      TypeKeys({});
      edit->SetFocus();
      PumpQueuedMessages();
      ex.Calls = 0;
      ex.F = [this, &bar, what] {
        switch (what) {
          case 0: TObject::Free(std::exchange(bar, nullptr)); break;
          case 1: TObject::Free(std::exchange(Manager, nullptr)); bar = nullptr; break;
          case 2:
            TObject::Free(std::exchange(Form, nullptr));
            Manager = nullptr;
            bar = nullptr;
            break;
        }
      };
      edit->OnExit = TNotifyEvent::Bind<&TFirstExit::Notify>(&ex);
      THandlerChangeFaults faults;
      try {
        switch (road) {
          case 0: Manager->Customizing(true); break;
          case 1: other->SetVisible(ivNever); break;
          case 2: edit->SetVisible(ivNever); break;
          case 3: {
            auto* style = Make<TcxStyle>(Form);
            style->Font()->SetSize(20);
            style->SetAssignedValues(TcxStyleValues{svFont});
            edit->SetStyle(style);
            break;
          }
          case 4: Manager->SetStyle(bmsFlat); break;
          case 5: TObject::Free(other); break;
          case 6: edit->DropAllLinks(); break;
          case 7: bar->SetVisible(false); break;
          case 8: other->SetCaption(L"很长很长很长很长的标题"); break;
          case 9: Manager->LookAndFeel()->SetStyle(lfsNative); break;
          case 10: Manager->ImageOptions()->SetLargeImages(large); break;
          case 11: Manager->ImageOptions()->SetLargeIcons(true); break;
          case 12: Manager->ImageOptions()->SetHotImages(images); break;
          case 13: TObject::Free(std::exchange(images, nullptr)); break;
          case 14: Manager->SetScaled(true); break;
          case 15:
            layout->SetPosition(0);
            Manager->LoadFromStream(layout.get());
            break;
          case 16: bar->SetIsMainMenu(true); break;
          case 17: bar->SetRow(3); break;
          case 18: bar->SetBorderStyle(bbsNone); break;
          case 19: Manager->Bars()->Clear(); break;
          case 20: Manager->SetButtonArrowWidth(20); break;
          case 21: Manager->SetLargeButtonArrowWidth(20); break;
        }
      } catch (const Exception&) {
        ADD_FAILURE() << "exception";
      }
      PumpQueuedMessages();
      if (Manager && Manager->IsCustomizing()) Manager->Customizing(false);
      PumpQueuedMessages();
      EXPECT_EQ(THandlerChangeFaults::Count, 0);
      EXPECT_EQ(ex.Calls, 1) << "the edit's OnExit did not run";
      if (Form) TBarWindowTest::TearDown();
      Form = nullptr;
      TObject::Free(images);
      TObject::Free(large);
    }
  TBarWindowTest::SetUp();
}

// An edit of a toolbar has the focus and follows an action; the action's
// change (or a new action) hides or renames the edit, whose control goes: its
// OnExit frees the edit or the form (with the action). The rest of the
// action's values are not taken by what went.
TEST_F(TBarHandlerChangeTest, AFocusedEditWhoseExitFreesItAsItsActionChangesEndsTheChange) {
  const char* roads[] = {"action hidden", "hidden action set", "action renamed", "action disabled"};
  for (int road = 0; road < 4; ++road)
    for (bool form : {false, true}) {
      std::string name = std::string(roads[road]) + ", frees " + (form ? "the form" : "the edit");
      SCOPED_TRACE(name);
      TNamedCase named(name);
      THeapGuard guard;
      Renew();
      TdxBar* bar = AddToolbar({L"订单查询"});
      auto* edit = static_cast<TdxBarEdit*>(Manager->AddItem(TdxBarEdit::StaticClass()));
      auto* action = Make<TAction>(Form);
      action->SetCaption(L"板材");
      action->OnExecute = TNotifyEvent::Bind<&THandler::Notify>(&H);
      auto* hidden = Make<TAction>(Form);
      hidden->SetCaption(L"隐藏");
      hidden->SetVisible(false);
      hidden->OnExecute = TNotifyEvent::Bind<&THandler::Notify>(&H);
      edit->SetAction(action);
      bar->ItemLinks()->Add(edit);
      ChangeWithAnExitThatFrees(edit, Freeing(edit, form), [&] {
        switch (road) {
          case 0: action->SetVisible(false); break;
          case 1: edit->SetAction(hidden); break;
          case 2: action->SetCaption(L"很长很长很长很长很长很长的标题"); break;
          case 3: action->SetEnabled(false); break;
        }
      }, road != 3);
    }
  TBarWindowTest::SetUp();
}

// A large button beside a focused edit gets a picture: the toolbar is laid
// out anew and the edit's control goes, whose OnExit frees the large button
// or the form. The large button's other index, kept in step, is not set on
// what went.
TEST_F(TBarHandlerChangeTest, AFocusedEditWhoseExitFreesALargeButtonGettingAPictureEndsTheChange) {
  const char* roads[] = {"large index", "synchronised again"};
  for (int road = 0; road < 2; ++road)
    for (bool form : {false, true}) {
      std::string name = std::string(roads[road]) + ", frees " + (form ? "the form" : "the large button");
      SCOPED_TRACE(name);
      TNamedCase named(name);
      THeapGuard guard;
      Renew();
      TdxBar* bar = AddToolbar({});
      auto* large = static_cast<TdxBarLargeButton*>(Manager->AddItem(TdxBarLargeButton::StaticClass()));
      large->SetCaption(L"开料");
      bar->ItemLinks()->Add(large);
      auto* edit = static_cast<TdxBarEdit*>(Manager->AddItem(TdxBarEdit::StaticClass()));
      edit->SetCaption(L"板材");
      bar->ItemLinks()->Add(edit);
      TImageList* images = BlankImages(16);
      TImageList* largeImages = BlankImages(32);
      Manager->ImageOptions()->SetImages(images);
      Manager->ImageOptions()->SetLargeImages(largeImages);
      if (road == 1) {
        large->SetSyncImageIndex(false);
        large->SetLargeImageIndex(0);
      }
      ChangeWithAnExitThatFrees(edit, Freeing(large, form), [&] {
        if (road == 0)
          large->SetLargeImageIndex(0);
        else
          large->SetSyncImageIndex(true);
      });
      TObject::Free(images);
      TObject::Free(largeImages);
    }
  TBarWindowTest::SetUp();
}

// A button on two toolbars, one of them beside a focused edit, changes its
// look: each of its toolbars is laid out anew and the edit's control goes,
// whose OnExit frees the button or the form. The repaint goes on with
// nothing that went.
TEST_F(TBarHandlerChangeTest, AFocusedEditWhoseExitFreesAButtonRepaintingItsBarsEndsTheChange) {
  const char* roads[] = {"button style", "lowered", "align", "glyph layout"};
  for (int road = 0; road < 4; ++road)
    for (bool form : {false, true}) {
      std::string name = std::string(roads[road]) + ", frees " + (form ? "the form" : "the button");
      SCOPED_TRACE(name);
      TNamedCase named(name);
      THeapGuard guard;
      Renew();
      TdxBar* bar = AddToolbar({L"开料"});
      TdxBar* second = AddToolbar({});
      auto* button = static_cast<TdxBarButton*>(bar->ItemLinks()->Items(0)->Item());
      second->ItemLinks()->Add(button);
      auto* edit = static_cast<TdxBarEdit*>(Manager->AddItem(TdxBarEdit::StaticClass()));
      edit->SetCaption(L"板材");
      bar->ItemLinks()->Add(edit);
      ChangeWithAnExitThatFrees(edit, Freeing(button, form), [&] {
        switch (road) {
          case 0: button->SetButtonStyle(bsChecked); break;
          case 1: button->SetLowered(true); break;
          case 2: button->SetAlign(iaRight); break;
          case 3: button->SetGlyphLayout(glLeft); break;
        }
      });
    }
  TBarWindowTest::SetUp();
}

// A focused edit of a toolbar takes another item's values (Assign): its
// control goes as the first of them arrive, and its OnExit frees the edit,
// the item copied from, or the form. The copy ends there.
TEST_F(TBarHandlerChangeTest, AFocusedEditWhoseExitFreesWhatItCopiesEndsTheCopy) {
  for (int what = 0; what < 3; ++what) {
    std::string name = std::string("frees ") + (what == 0 ? "the edit" : what == 1 ? "the source" : "the form");
    SCOPED_TRACE(name);
    TNamedCase named(name);
    THeapGuard guard;
    Renew();
    TdxBar* bar = AddToolbar({L"订单查询"});
    auto* edit = static_cast<TdxBarEdit*>(Manager->AddItem(TdxBarEdit::StaticClass()));
    edit->SetCaption(L"板材");
    bar->ItemLinks()->Add(edit);
    auto* source = static_cast<TdxBarEdit*>(Manager->AddItem(TdxBarEdit::StaticClass()));
    source->SetCaption(L"很长很长很长很长很长很长的标题");
    source->SetAlign(iaRight);
    source->SetVisible(ivNever);
    TdxBarEdit* target = edit;
    ChangeWithAnExitThatFrees(edit, what == 1 ? Freeing(source, false) : Freeing(edit, what == 2),
                              [&] { target->Assign(source); });
  }
  TBarWindowTest::SetUp();
}

// An edit in an open popup menu has the focus, and code takes it away: the
// menu's links cleared (the link after it went first, and the lists still
// name it), the edit hidden, the menu freed. Its OnExit runs as its control
// goes, and frees nothing, the menu, the manager or the form: what the code
// was doing ends with nothing gone touched.
TEST_F(TBarHandlerChangeTest, AnEditInAnOpenMenuTakenAwayByCodeEndsCleanly) {
  TFirstExit ex;
  const char* roads[] = {"links cleared", "edit hidden", "menu freed by code"};
  for (int road = 0; road < 3; ++road)
    for (int what : {3, 0, 1, 2}) {
      std::string name = std::string(roads[road]) + ", frees " + (what == 0 ? "menu" : what == 1 ? "manager" : what == 2 ? "form" : "nothing");
      SCOPED_TRACE(name);
      TNamedCase named(name);
      THeapGuard guard;
      Renew();
      AddToolbar({L"订单查询"});
      auto* menu = Make<TdxBarPopupMenu>(Form);
      menu->SetBarManager(Manager);
      auto* edit = static_cast<TdxBarEdit*>(Manager->AddItem(TdxBarEdit::StaticClass()));
      edit->SetCaption(L"板材");
      menu->ItemLinks()->Add(edit);
      AddEntry(menu, L"其他");
      TdxBarSubMenuControl* window = ShowPopup(menu, 300, 200);
      ASSERT_NE(window, nullptr);
      const TRect r = menu->ItemLinks()->Items(0)->ItemRect();
      Click(window->ClientToScreen(TPoint(r.Right - 20, (r.Top + r.Bottom) / 2)));
      PumpQueuedMessages();
      ex.Calls = 0;
      ex.F = [this, &menu, what] {
        switch (what) {
          case 0: TObject::Free(std::exchange(menu, nullptr)); break;
          case 1: TObject::Free(std::exchange(Manager, nullptr)); break;
          case 2:
            TObject::Free(std::exchange(Form, nullptr));
            Manager = nullptr;
            menu = nullptr;
            break;
          default: break;
        }
      };
      edit->OnExit = TNotifyEvent::Bind<&TFirstExit::Notify>(&ex);
      THandlerChangeFaults faults;
      switch (road) {
        case 0: menu->ItemLinks()->Clear(); break;
        case 1: edit->SetVisible(ivNever); break;
        case 2: TObject::Free(std::exchange(menu, nullptr)); break;
      }
      PumpQueuedMessages();
      if (Form) {
        TypeKeys({{VK_ESCAPE, false}, {VK_ESCAPE, true}});
        PumpQueuedMessages();
      }
      EXPECT_EQ(THandlerChangeFaults::Count, 0);
      EXPECT_EQ(ex.Calls, 1) << "the edit's OnExit did not run";
      if (Form) TBarWindowTest::TearDown();
      Form = nullptr;
    }
  TBarWindowTest::SetUp();
}

// A group holding a focused toolbar edit is hidden or disabled: the edit's
// control goes (or stops editing) as the group passes the value on, and its
// OnExit frees the group, the manager (which takes its groups along) or the
// form. The group's walk over its members ends with nothing gone touched.
TEST_F(TBarHandlerChangeTest, AGroupChangeWhoseEditExitFreesEndsTheChange) {
  for (bool hide : {true, false})
    for (int what = 0; what < 3; ++what) {
      std::string name = std::string(hide ? "hidden" : "disabled") + ", frees the " +
                         (what == 0 ? "group" : what == 1 ? "manager" : "form");
      SCOPED_TRACE(name);
      TNamedCase named(name);
      THeapGuard guard;
      Renew();
      TdxBar* bar = AddToolbar({L"订单查询"});
      auto* edit = static_cast<TdxBarEdit*>(Manager->AddItem(TdxBarEdit::StaticClass()));
      edit->SetCaption(L"板材");
      bar->ItemLinks()->Add(edit);
      TdxBarGroup* group = Manager->CreateGroup();
      group->Add(edit);
      group->Add(bar->ItemLinks()->Items(0)->Item());
      TdxBarGroup* changed = group;
      std::function<void()> free;
      if (what == 0)
        free = [&group] { TObject::Free(std::exchange(group, nullptr)); };
      else if (what == 1)
        free = [this] { TObject::Free(std::exchange(Manager, nullptr)); };
      else
        free = Freeing(edit, true);
      ChangeWithAnExitThatFrees(edit, free, [&] {
        if (hide)
          changed->SetVisible(ivNever);
        else
          changed->SetEnabled(false);
      });
    }
  TBarWindowTest::SetUp();
}

// The look changed while an edit of a toolbar has the focus: the edit's
// control goes, and its OnExit asks for yet another look. That look is the
// one the bars end in, drawn by its painter.
TEST_F(TBarHandlerChangeTest, ALookAskedForByAnExitDuringALookChangeIsTheOneTaken) {
  TdxBar* bar = AddToolbar({L"订单查询"});
  auto* edit = static_cast<TdxBarEdit*>(Manager->AddItem(TdxBarEdit::StaticClass()));
  edit->SetCaption(L"板材");
  bar->ItemLinks()->Add(edit);
  PumpQueuedMessages();
  TypeKeys({});
  edit->SetFocus();
  PumpQueuedMessages();
  TFirstExit ex;
  ex.F = [this] { Manager->SetStyle(bmsStandard); };
  edit->OnExit = TNotifyEvent::Bind<&TFirstExit::Notify>(&ex);
  Manager->SetStyle(bmsOffice11);
  PumpQueuedMessages();
  ASSERT_EQ(ex.Calls, 1) << "the exit ran during the change";
  EXPECT_EQ(Manager->Style(), bmsStandard);
  EXPECT_EQ(Manager->PainterClass(), Manager->PainterClassForStyle());
  EXPECT_EQ(ControlOf(bar)->GetPainter(), dxBarManagerPainter(Manager));
  edit->OnExit = nullptr;
}
