// The manager's handlers freeing the toolbar they are told of, or the whole
// form, in the middle of an operation of the model: docking, resetting,
// adding a toolbar, reading and writing the layout, a font change. The
// operation ends there, and nothing freed is read or written afterwards
// (freed memory stays poisoned meanwhile, so a write to it fails the test).
#include "tests/bars/model/dxBarTestSupport.h"
#include "tests/support/FreedMemory.h"
#include "tests/support/ScratchStores.h"
#include "tests/support/ScopedHook.h"

#include "foundation/cxClasses.h"
#include "platform/core/IniFiles.h"
#include "platform/core/Streams.h"
#include "platform/gui/Graphics.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

namespace {

// Frees, once, from any of the manager's handlers, the toolbar it is told of
// or the whole form.
struct TFreeingHandlers : TObject {
  TBarTestForm** Form = nullptr;
  bool WholeForm = true;
  int Calls = 0;
  void FreeNow(TdxBar* ABar) {
    if (Calls++) return;
    if (WholeForm || !ABar)
      TObject::Free(std::exchange(*Form, nullptr));
    else
      TObject::Free(ABar);
  }
  void Bar(TdxBarManager*, TdxBar* ABar) { FreeNow(ABar); }
  void Docking(TdxBar* ABar, TdxBarDockingStyle, IdxBarDockControl*, bool&) { FreeNow(ABar); }
  void Handler(TObject*, const void*) { FreeNow(nullptr); }
};

enum TFreeingEvent { feVisibleChange, feDockingStyleChange, feDocking, feBarAdd, feBeforeReset };

class dxBarFreeingHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form = Make<TBarTestForm>(nullptr);
    form->SetName(L"OrderForm");
    manager = Make<TdxBarManager>(form);
    manager->SetName(L"BarManager");
    bar = manager->AddToolBar();
    bar->SetCaption(L"订单");
    TdxBarItem* item = manager->AddButton();
    item->SetName(L"btnOrders");
    bar->ItemLinks()->Add(item);
    bar->SetDockingStyle(dsTop);
    bar->SetVisible(true);
    freer.Form = &form;
  }
  void TearDown() override {
    if (form) TObject::Free(form);
  }
  void Bind(TFreeingEvent AEvent) {
    switch (AEvent) {
      case feVisibleChange: manager->OnBarVisibleChange = TdxBarVisibleChangeEvent::Bind<&TFreeingHandlers::Bar>(&freer); break;
      case feDockingStyleChange: manager->OnBarDockingStyleChange = TdxBarEvent::Bind<&TFreeingHandlers::Bar>(&freer); break;
      case feDocking: manager->OnDocking = TdxBarCanDockingEvent::Bind<&TFreeingHandlers::Docking>(&freer); break;
      case feBarAdd: manager->OnBarAdd = TdxBarEvent::Bind<&TFreeingHandlers::Bar>(&freer); break;
      case feBeforeReset: manager->OnBarBeforeReset = TdxBarEvent::Bind<&TFreeingHandlers::Bar>(&freer); break;
    }
  }
  // Toolbars have a window (one without window here), so that a docking
  // change hides and shows them.
  TScopedHook<TdxBarToolbarControlFactory> windows{
      dxBarToolbarControlFactory(), [](TdxBarManager*, TdxBar*) -> IdxBarControl* { return Make<TFakeBarControl>(); }};
  TBarTestForm* form = nullptr;
  TdxBarManager* manager = nullptr;
  TdxBar* bar = nullptr;
  TFreeingHandlers freer;
};

// A double click on the caption (ToggleDocking), the docking style set from
// code and the moves: the handler told of a step frees the form or the
// toolbar, and the step after it does not run on what went.
TEST_F(dxBarFreeingHandlerTest, ADockingStepEndsWhenItsHandlerFreesTheToolbarOrTheForm) {
  const struct {
    const char* what;
    bool floating;
    TFreeingEvent event;
    bool wholeForm;
    void (*step)(TdxBar*);
  } cases[] = {
      {"floated by a double click, OnDocking frees the form", false, feDocking, true, [](TdxBar* b) { b->ToggleDocking(); }},
      {"floated by a double click, OnBarVisibleChange frees the form", false, feVisibleChange, true,
       [](TdxBar* b) { b->ToggleDocking(); }},
      {"floated by a double click, OnBarDockingStyleChange frees the toolbar", false, feDockingStyleChange, false,
       [](TdxBar* b) { b->ToggleDocking(); }},
      {"docked by a double click, OnDocking frees the toolbar", true, feDocking, false,
       [](TdxBar* b) { b->ToggleDocking(); }},
      {"docked by a double click, OnBarVisibleChange frees the form", true, feVisibleChange, true,
       [](TdxBar* b) { b->ToggleDocking(); }},
      {"docking style set, OnBarVisibleChange frees the form", false, feVisibleChange, true,
       [](TdxBar* b) { b->SetDockingStyle(dsLeft); }},
      {"moved to a side, OnBarVisibleChange frees the toolbar", false, feVisibleChange, false,
       [](TdxBar* b) { b->Move(dsLeft, 0, 10); }},
      {"moved to a screen point, OnBarDockingStyleChange frees the form", false, feDockingStyleChange, true,
       [](TdxBar* b) { b->Move(300, 200); }},
      {"whole row switched, OnBarVisibleChange frees the form", false, feVisibleChange, true,
       [](TdxBar* b) { b->SetWholeRow(true); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (!form) SetUp();
    if (c.floating) bar->SetDockingStyle(dsNone);
    freer.Calls = 0;
    freer.WholeForm = c.wholeForm;
    Bind(c.event);
    TObjectWatch barAlive(bar);
    {
      TFreedMemoryKept kept;
      c.step(bar);
    }
    EXPECT_EQ(freer.Calls, 1);
    EXPECT_FALSE(barAlive.Alive());
    if (c.wholeForm) {
      EXPECT_EQ(form, nullptr);
    } else {
      ASSERT_NE(form, nullptr);
      EXPECT_EQ(manager->Bars()->Count(), 0);
      TearDown();
      form = nullptr;
    }
  }
}

// A reset to the designed state: OnBarBeforeReset, or a handler told of the
// reset's steps, frees the toolbar or the form; nothing of the reset runs on
// what went, and OnBarAfterReset is not told of it.
TEST_F(dxBarFreeingHandlerTest, AResetEndsWhenAHandlerFreesTheToolbarOrTheForm) {
  const struct {
    const char* what;
    TFreeingEvent event;
    bool wholeForm;
    bool fullReset;
  } cases[] = {
      {"OnBarBeforeReset frees the toolbar", feBeforeReset, false, false},
      {"OnBarBeforeReset frees the form", feBeforeReset, true, false},
      {"a full reset, OnBarVisibleChange frees the form", feVisibleChange, true, true},
      {"a full reset, OnBarDockingStyleChange frees the toolbar", feDockingStyleChange, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (!form) SetUp();
    manager->SaveDesignedState();
    manager->SetUseFullReset(c.fullReset);
    bar->ItemLinks()->Items(0)->SetBeginGroup(true);
    bar->SetDockingStyle(dsBottom);
    int afterReset = 0;
    struct TAfter : TObject {
      int* Count;
      void Told(TdxBarManager*, TdxBar*) { ++*Count; }
    } after;
    after.Count = &afterReset;
    manager->OnBarAfterReset = TdxBarEvent::Bind<&TAfter::Told>(&after);
    freer.Calls = 0;
    freer.WholeForm = c.wholeForm;
    Bind(c.event);
    TObjectWatch barAlive(bar);
    {
      TFreedMemoryKept kept;
      bar->Reset();
    }
    EXPECT_EQ(freer.Calls, 1);
    EXPECT_FALSE(barAlive.Alive());
    EXPECT_EQ(afterReset, 0);
    if (c.wholeForm) {
      EXPECT_EQ(form, nullptr);
    } else {
      ASSERT_NE(form, nullptr);
      EXPECT_EQ(manager->Bars()->Count(), 0);
      manager->OnBarAfterReset = nullptr;
      TearDown();
      form = nullptr;
    }
  }
}

// A toolbar added as the customization form's "New" adds it: OnBarAdd, told
// inside the toolbar list's Add, or a notice of the new toolbar's set-up
// frees it or the form. No toolbar is returned, and nothing is set on it.
TEST_F(dxBarFreeingHandlerTest, AddingAToolbarAnswersNoneWhenAHandlerFreesItOrTheForm) {
  const struct {
    const char* what;
    TFreeingEvent event;
    bool wholeForm;
  } cases[] = {
      {"OnBarAdd frees the new toolbar", feBarAdd, false},
      {"OnBarAdd frees the form", feBarAdd, true},
      {"OnBarVisibleChange frees the new toolbar", feVisibleChange, false},
      {"OnBarDockingStyleChange frees the form", feDockingStyleChange, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (!form) SetUp();
    freer.Calls = 0;
    freer.WholeForm = c.wholeForm;
    Bind(c.event);
    TdxBar* added = bar;
    {
      TFreedMemoryKept kept;
      added = manager->AddToolBar(false, false);
    }
    EXPECT_EQ(freer.Calls, 1);
    EXPECT_EQ(added, nullptr);
    if (c.wholeForm) {
      EXPECT_EQ(form, nullptr);
    } else {
      ASSERT_NE(form, nullptr);
      EXPECT_EQ(manager->Bars()->Count(), 1);
      EXPECT_EQ(manager->Bars()->Items(0), bar);
      // The toolbar list's update bracket was closed: its changes are told again.
      EXPECT_EQ(manager->Bars()->UpdateCount(), 0);
    }
  }
}

String StreamText(TMemoryStream* AStream) {
  const char* bytes = static_cast<const char*>(AStream->Memory());
  const std::string utf8(bytes, bytes + AStream->Size());
  return UTF8ToString(utf8);
}

// The handlers the layout's reading and writing call, and the font's: one
// frees the form. A write still goes whole where the caller asked; a read
// stops; nothing is written to the freed manager on the way out.
TEST_F(dxBarFreeingHandlerTest, LayoutAndFontHandlersThatFreeTheFormEndTheirOperation) {
  const String file = ScratchFileName();
  TObjectPtr<TMemoryStream> stream(Make<TMemoryStream>());
  enum TCheck { ckNothing, ckStreamHoldsLayout, ckFileHoldsLayout };
  const struct {
    const char* what;
    std::function<void(TdxBarManager*, TFreeingHandlers*)> bind;
    std::function<void(TdxBarManager*)> run;
    TCheck check;
  } cases[] = {
      {"a write handler, saving to a stream",
       [](TdxBarManager* m, TFreeingHandlers* f) {
         m->WriteIniFileHandlers()->Add(TcxEventHandler::Bind<&TFreeingHandlers::Handler>(f));
       },
       [&](TdxBarManager* m) { m->SaveToStream(stream.get()); }, ckStreamHoldsLayout},
      {"a write handler, saving to a file",
       [](TdxBarManager* m, TFreeingHandlers* f) {
         m->WriteIniFileHandlers()->Add(TcxEventHandler::Bind<&TFreeingHandlers::Handler>(f));
       },
       [&](TdxBarManager* m) { m->SaveToIniFile(file); }, ckFileHoldsLayout},
      {"a read handler, loading from a stream",
       [](TdxBarManager* m, TFreeingHandlers* f) {
         m->ReadIniFileHandlers()->Add(TcxEventHandler::Bind<&TFreeingHandlers::Handler>(f));
       },
       [&](TdxBarManager* m) { m->LoadFromStream(stream.get()); }, ckNothing},
      {"OnBarVisibleChange, loading a layout that hides the toolbar",
       [](TdxBarManager* m, TFreeingHandlers* f) {
         m->OnBarVisibleChange = TdxBarVisibleChangeEvent::Bind<&TFreeingHandlers::Bar>(f);
       },
       [&](TdxBarManager* m) { m->LoadFromStream(stream.get()); }, ckNothing},
      {"a font handler, the font set",
       [](TdxBarManager* m, TFreeingHandlers* f) {
         m->SystemFontChangedHandlers()->Add(TcxEventHandler::Bind<&TFreeingHandlers::Handler>(f));
       },
       [](TdxBarManager* m) {
         TObjectPtr<TFont> font(Make<TFont>());
         font->SetName(L"Tahoma");
         font->SetHeight(-15);
         m->SetFont(font.get());
       },
       ckNothing},
      {"a font handler, the system's menu font changed",
       [](TdxBarManager* m, TFreeingHandlers* f) {
         m->SystemFontChangedHandlers()->Add(TcxEventHandler::Bind<&TFreeingHandlers::Handler>(f));
       },
       [](TdxBarManager* m) {
         const HWND owner = m->OwnerControl()->Handle();
         SendMessageW(owner, WM_SETTINGCHANGE, SPI_SETNONCLIENTMETRICS, 0);
       },
       ckNothing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (!form) SetUp();
    // The stored layout hides the toolbar, which shows now.
    bar->SetVisible(false);
    stream->Clear();
    manager->SaveToStream(stream.get());
    stream->SetPosition(0);
    bar->SetVisible(true);
    if (c.check != ckNothing) stream->Clear();
    DeleteFileW(file.c_str());
    freer.Calls = 0;
    freer.WholeForm = true;
    c.bind(manager, &freer);
    {
      TFreedMemoryKept kept;
      c.run(manager);
    }
    EXPECT_EQ(freer.Calls, 1);
    EXPECT_EQ(form, nullptr);
    if (c.check == ckStreamHoldsLayout) {
      EXPECT_NE(StreamText(stream.get()).find(L"Caption=订单"), String::npos);
    }
    if (c.check == ckFileHoldsLayout) {
      TObjectPtr<TMemIniFile> ini(Make<TMemIniFile>(file));
      EXPECT_EQ(ini->ReadString(L"OrderForm.BarManager.Bar0", L"Caption", String()), L"订单");
    }
  }
  DeleteFileW(file.c_str());
}

}  // namespace
