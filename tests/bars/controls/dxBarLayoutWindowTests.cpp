// The user's toolbar layout with real toolbar windows: a floating toolbar
// the user sized comes back at its size from every store into a fresh copy
// of the same designed form.
#include "bars/model/dxBarLayoutStorage.h"
#include "platform/core/IniFiles.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"
#include "tests/bars/controls/dxBarControlsTestSupport.h"
#include "tests/support/ScratchStores.h"

#include <functional>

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
