// The user's toolbar layout with real toolbar windows: a floating toolbar
// the user sized comes back at its size from every store into a fresh copy
// of the same designed form.
#include "bars/model/dxBarLayoutStorage.h"
#include "foundation/cxClasses.h"
#include "platform/core/IniFiles.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"
#include "tests/bars/controls/dxBarControlsTestSupport.h"
#include "tests/support/GuardedHeap.h"
#include "tests/support/ScratchStores.h"

#include <cstring>
#include <functional>
#include <memory>

namespace {

class TLayoutWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetCursorPos(0, 0);
    FileName = ScratchFileName();
    RegPath = ScratchRegistryPath();
  }
  void TearDown() override {
    if (Form) TObject::Free(Form);
    PumpQueuedMessages();
    DeleteFileW(FileName.c_str());
    RegDeleteTreeW(HKEY_CURRENT_USER, RegPath.c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, RegPath.c_str());
  }
  // The designed form: one toolbar of six named buttons docked at the top.
  TdxBar* Design() {
    if (Form) TObject::Free(Form);
    PumpQueuedMessages();
    Form = Make<TBarWindowForm>(nullptr);
    Form->SetName(L"LayoutForm");
    Form->SetBounds(40, 40, 640, 320);
    Manager = Make<TdxBarManager>(Form);
    Manager->SetName(L"BarManager");
    TdxBar* bar = Manager->AddToolBar();
    bar->SetCaption(L"工具");
    bar->SetDockingStyle(dsTop);
    for (const wchar_t* caption : {L"订单查询", L"材料库", L"五金件", L"刀具", L"板材", L"退出系统"}) {
      TdxBarButton* button = Manager->AddButton();
      button->SetName(String(L"btn") + IntToStr(Manager->ItemCount()));
      button->SetCaption(caption);
      bar->ItemLinks()->Add(button);
    }
    bar->SetVisible(true);
    Form->Show();
    PumpQueuedMessages();
    return bar;
  }
  static int ClientHeightOf(TdxBar* ABar) {
    auto* control = ABar->Control() ? dynamic_cast<TWinControl*>(ABar->Control()->BarControlObject()) : nullptr;
    return control ? control->ClientHeight() : -1;
  }

  TBarWindowForm* Form = nullptr;
  TdxBarManager* Manager = nullptr;
  String FileName;
  String RegPath;
};

// Counts the manager's notices of a toolbar shown or hidden.
struct TVisibleChanges : TObject {
  int Count = 0;
  void Changed(TdxBarManager*, TdxBar*) { ++Count; }
};

}  // namespace

TEST_F(TLayoutWindowTest, FloatingToolbarComesBackAtItsSizeFromEveryStore) {
  TObjectPtr<TMemoryStream> stream(Make<TMemoryStream>());
  const struct {
    const char* store;
    std::function<void()> save, load;
  } stores[] = {
      {"ini file", [&] { Manager->SaveToIniFile(FileName); }, [&] { Manager->LoadFromIniFile(FileName); }},
      {"stream", [&] { Manager->SaveToStream(stream.get()); },
       [&] {
         stream->SetPosition(0);
         Manager->LoadFromStream(stream.get());
       }},
      {"registry", [&] { Manager->SaveToRegistry(RegPath); }, [&] { Manager->LoadFromRegistry(RegPath); }},
  };
  for (const auto& s : stores) {
    TdxBar* bar = Design();
    // The user floats the toolbar and narrows it: its buttons wrap into rows.
    bar->SetDockingStyle(dsNone);
    bar->SetFloatLeft(200);
    bar->SetFloatTop(150);
    bar->SetFloatClientWidth(90);
    PumpQueuedMessages();
    const int height = ClientHeightOf(bar);
    ASSERT_GT(height, 60) << s.store;
    // Hiding writes the window's place back to the toolbar, as closing it does.
    bar->SetVisible(false);
    bar->SetVisible(true);
    PumpQueuedMessages();
    ASSERT_EQ(bar->FloatClientHeight(), height) << s.store;
    stream->Clear();
    s.save();
    // The program starts again.
    bar = Design();
    s.load();
    PumpQueuedMessages();
    EXPECT_EQ(bar->DockingStyle(), dsNone) << s.store;
    EXPECT_EQ(bar->FloatClientHeight(), height) << s.store;
    EXPECT_EQ(ClientHeightOf(bar), height) << s.store;
    EXPECT_EQ(bar->FloatLeft(), 200) << s.store;
  }
}

// Loading a layout moves shown toolbars in their dock with the windows they
// have: a toolbar that only changes its row or place keeps its window, and
// every toolbar ends where the stored layout says, as a new copy of the
// program would read it.
TEST_F(TLayoutWindowTest, ToolbarsMovedInTheirDockKeepTheirWindows) {
  TdxBar* tools = Design();
  auto addBar = [&](const wchar_t* ACaption, std::initializer_list<const wchar_t*> AButtons) {
    TdxBar* bar = Manager->AddToolBar();
    bar->SetCaption(ACaption);
    bar->SetDockingStyle(dsTop);
    for (const wchar_t* caption : AButtons) {
      TdxBarButton* button = Manager->AddButton();
      button->SetName(String(L"btn") + IntToStr(Manager->ItemCount()));
      button->SetCaption(caption);
      bar->ItemLinks()->Add(button);
    }
    bar->SetVisible(true);
    return bar;
  };
  TdxBar* stock = addBar(L"库存", {L"入库", L"出库"});
  TdxBar* cut = addBar(L"开料", {L"排版"});
  TdxBar* report = addBar(L"报表", {L"打印"});
  TdxBar* hidden = addBar(L"五金", {L"铰链"});
  auto controlOf = [](TdxBar* ABar) {
    return ABar->Control() ? dynamic_cast<TWinControl*>(ABar->Control()->BarControlObject()) : nullptr;
  };
  // The layout the user leaves: two toolbars share the first row, one stands
  // on a row of its own at a place of its own, one floats, one is closed.
  stock->Move(tools, true);
  cut->Move(dsTop, 1, 150);
  report->Move(320, 260);
  hidden->SetVisible(false);
  PumpQueuedMessages();
  TObjectPtr<TMemoryStream> stored(Make<TMemoryStream>());
  // Read once, the windows have written their places back to their toolbars.
  Manager->SaveToStream(stored.get());
  stored->SetPosition(0);
  Manager->LoadFromStream(stored.get());
  stored->Clear();
  Manager->SaveToStream(stored.get());
  PumpQueuedMessages();
  const std::vector<TdxBar*> bars{tools, stock, cut, report};
  std::vector<TRect> places;
  for (TdxBar* bar : bars) places.push_back(controlOf(bar)->BoundsRect());

  // The user rearranges every shown toolbar in the top dock, shows the closed one, docks the floating one.
  cut->Move(dsTop, 0, 0);
  stock->Move(dsTop, 2, 90);
  tools->Move(dsTop, 1, 40);
  hidden->SetVisible(true);
  report->Move(dsTop, 3, 0);
  PumpQueuedMessages();
  std::vector<std::unique_ptr<TcxObjectLinkScope>> windows;
  std::vector<HWND> handles;
  for (TdxBar* bar : {tools, stock, cut}) {
    windows.push_back(std::make_unique<TcxObjectLinkScope>(controlOf(bar)));
    handles.push_back(controlOf(bar)->Handle());
  }
  TVisibleChanges visibleChanges;
  Manager->OnBarVisibleChange = TdxBarVisibleChangeEvent::Bind<&TVisibleChanges::Changed>(&visibleChanges);

  stored->SetPosition(0);
  Manager->LoadFromStream(stored.get());
  PumpQueuedMessages();
  // The windows that stayed in the top dock are the same windows.
  for (size_t i = 0; i < windows.size(); ++i) {
    EXPECT_TRUE(windows[i]->Alive()) << i;
    EXPECT_EQ(controlOf(bars[i])->Handle(), handles[i]) << i;
  }
  // Every toolbar is where the layout says, the closed one closed again.
  for (size_t i = 0; i < bars.size(); ++i) EXPECT_EQ(controlOf(bars[i])->BoundsRect(), places[i]) << i;
  EXPECT_EQ(report->DockingStyle(), dsNone);
  EXPECT_FALSE(hidden->Visible());
  EXPECT_EQ(hidden->Control(), nullptr);
  EXPECT_EQ(tools->Row(), 0);
  EXPECT_EQ(stock->Row(), 0);
  EXPECT_EQ(cut->Row(), 1);
  // Each toolbar read hid and showed again, as the reading steps say.
  EXPECT_EQ(visibleChanges.Count, 2 * 4 + 1);
  Manager->OnBarVisibleChange = nullptr;
  // The layout read back is the stored one, key for key.
  TObjectPtr<TMemoryStream> again(Make<TMemoryStream>());
  Manager->SaveToStream(again.get());
  ASSERT_EQ(again->Size(), stored->Size());
  EXPECT_EQ(memcmp(again->Memory(), stored->Memory(), static_cast<size_t>(stored->Size())), 0);
  // The buttons of a kept window work: each has its control in the window.
  for (int i = 0; i < stock->ItemLinks()->Count(); ++i) EXPECT_NE(stock->ItemLinks()->Items(i)->Control(), nullptr);
}

// A toolbar the user moves to another side of the form comes back from every
// store with the same docked side it had in memory when it was saved: the
// side it returns to when floated and docked again.
TEST_F(TLayoutWindowTest, ToolbarMovedToAnotherSideComesBackDockedThereFromEveryStore) {
  TObjectPtr<TMemoryStream> stream(Make<TMemoryStream>());
  const struct {
    const char* store;
    std::function<void()> save, load;
  } stores[] = {
      {"ini file", [&] { Manager->SaveToIniFile(FileName); }, [&] { Manager->LoadFromIniFile(FileName); }},
      {"stream", [&] { Manager->SaveToStream(stream.get()); },
       [&] {
         stream->SetPosition(0);
         Manager->LoadFromStream(stream.get());
       }},
      {"registry", [&] { Manager->SaveToRegistry(RegPath); }, [&] { Manager->LoadFromRegistry(RegPath); }},
  };
  for (const auto& s : stores) {
    for (TdxBarDockingStyle side : {dsBottom, dsLeft}) {
      TdxBar* bar = Design();
      bar->SetDockingStyle(side);
      PumpQueuedMessages();
      EXPECT_EQ(bar->DockedDockingStyle(), side) << s.store;
      stream->Clear();
      s.save();
      bar = Design();
      s.load();
      PumpQueuedMessages();
      EXPECT_EQ(bar->DockingStyle(), side) << s.store;
      EXPECT_EQ(bar->DockedDockingStyle(), side) << s.store;
      // Floated and docked again, it goes back to that side.
      bar->SetDockingStyle(dsNone);
      PumpQueuedMessages();
      EXPECT_EQ(bar->DockedDockingStyle(), side) << s.store;
    }
  }
}

// A layout read back tells the manager of each link it drops and makes and of
// the toolbar hidden while its place is read; a handler frees the link just
// made, a link kept for a command added to the program after the save, a
// command the store names, or the whole form (whose child windows take the
// toolbar's window kept aside meanwhile).
// The read goes on without what went, or ends with the form, and touches
// nothing freed.
TEST_F(TLayoutWindowTest, AHandlerThatFreesWhatTheReadMadeOrKeptEndsOrSkipsIt) {
  enum class TWhat { LinkMade, LinkKept, ItemNamed, Form };
  struct TCase {
    const char* Name;
    TWhat What;
  };
  const TCase cases[] = {
      {"a link made frees itself", TWhat::LinkMade},
      {"a link made frees the link kept for a new command", TWhat::LinkKept},
      {"a link dropped frees a command the store names", TWhat::ItemNamed},
      {"the toolbar hidden for its place frees the form", TWhat::Form},
  };
  struct THandler : TObject {
    std::function<void(TdxBarItemLink*)> Free;
    int Calls = 0;
    void Link(TdxBarManager*, TdxBarItemLink* ALink) {
      if (Calls++ == 0) Free(ALink);
    }
    void Bar(TdxBarManager*, TdxBar*) { Link(nullptr, nullptr); }
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Design();
    Manager->SaveToIniFile(FileName);
    // The program starts again, with a command the saved layout does not know.
    TdxBar* bar = Design();
    TdxBarButton* added = Manager->AddButton();
    added->SetName(L"btnAdded");
    added->SetCaption(L"新命令");
    TdxBarItemLink* kept = bar->ItemLinks()->Add(added);
    THandler handler;
    handler.Free = [&](TdxBarItemLink* ALink) {
      switch (c.What) {
        case TWhat::LinkMade: TObject::Free(ALink); break;
        case TWhat::LinkKept: TObject::Free(kept); break;
        case TWhat::ItemNamed: TObject::Free(ALink->Item()); break;
        case TWhat::Form:
          TObject::Free(std::exchange(Form, nullptr));
          Manager = nullptr;
          break;
      }
    };
    if (c.What == TWhat::Form)
      Manager->OnBarVisibleChange = TdxBarVisibleChangeEvent::Bind<&THandler::Bar>(&handler);
    else if (c.What == TWhat::ItemNamed)
      Manager->OnItemLinkDelete = TdxBarItemLinkEvent::Bind<&THandler::Link>(&handler);
    else
      Manager->OnItemLinkAdd = TdxBarItemLinkEvent::Bind<&THandler::Link>(&handler);
    {
      THeapGuard guard;
      EXPECT_NO_THROW(Manager->LoadFromIniFile(FileName));
      PumpQueuedMessages();
    }
    EXPECT_EQ(handler.Calls > 0, true) << "the handler was not told";
    if (c.What == TWhat::LinkMade) {
      EXPECT_EQ(bar->ItemLinks()->Count(), 6) << "the freed link's place is not skipped";
    }
    if (c.What == TWhat::LinkKept || c.What == TWhat::ItemNamed) {
      EXPECT_EQ(bar->ItemLinks()->Count(), 6);
    }
  }
}
