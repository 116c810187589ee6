// A user's whole session with the customization form of a form read from its
// stored definition: toolbars made, renamed and deleted, a command and a link
// dragged with the mouse, a toolbar reset, and the layout saved and read
// back into a fresh copy of the form.
#include "bars/controls/dxBarToolbarControl.h"
#include "bars/customization/dxBarCustForm.h"
#include "bars/customization/dxBarNameEd.h"
#include "bars/model/dxBarItemLinks.h"
#include "bars/model/dxBarManager.h"
#include "bars/model/dxBarToolbars.h"
#include "platform/core/SysUtils.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/StdCtrls.h"
#include "tests/bars/customization/dxBarCustomizationTestSupport.h"
#include "tests/platform/gui/StdCtrlsTestSupport.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestObjects.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Two docked toolbars of four commands in two categories; "Print" is on no toolbar.
constexpr const char* kScenarioDefinition =
    "object ShopForm: TCustomizedForm\n"
    "  Left = 40\n"
    "  Top = 40\n"
    "  Width = 560\n"
    "  Height = 300\n"
    "  Caption = 'Shop'\n"
    "  object BarManager: TdxBarManager\n"
    "    Categories.Strings = (\n"
    "      'File'\n"
    "      'Edit')\n"
    "    Categories.ItemsVisibles = (\n"
    "      2\n"
    "      2)\n"
    "    Categories.Visibles = (\n"
    "      True\n"
    "      True)\n"
    "    PopupMenuLinks = <>\n"
    "    Style = bmsStandard\n"
    "    UseSystemFont = True\n"
    "    Left = 8\n"
    "    Top = 8\n"
    "    object Standard: TdxBar\n"
    "      Caption = 'Standard'\n"
    "      CaptionButtons = <>\n"
    "      DockedDockingStyle = dsTop\n"
    "      DockedLeft = 0\n"
    "      DockedTop = 0\n"
    "      DockingStyle = dsTop\n"
    "      FloatLeft = 300\n"
    "      FloatTop = 300\n"
    "      FloatClientWidth = 0\n"
    "      FloatClientHeight = 0\n"
    "      ItemLinks = <\n"
    "        item\n"
    "          Visible = True\n"
    "          ItemName = 'btnOpen'\n"
    "        end\n"
    "        item\n"
    "          Visible = True\n"
    "          ItemName = 'btnSave'\n"
    "        end>\n"
    "      Row = 0\n"
    "      UseOwnFont = False\n"
    "      Visible = True\n"
    "    end\n"
    "    object EditBar: TdxBar\n"
    "      Caption = 'Edit'\n"
    "      CaptionButtons = <>\n"
    "      DockedDockingStyle = dsTop\n"
    "      DockedLeft = 300\n"
    "      DockedTop = 0\n"
    "      DockingStyle = dsTop\n"
    "      FloatLeft = 300\n"
    "      FloatTop = 300\n"
    "      FloatClientWidth = 0\n"
    "      FloatClientHeight = 0\n"
    "      ItemLinks = <\n"
    "        item\n"
    "          Visible = True\n"
    "          ItemName = 'btnCut'\n"
    "        end>\n"
    "      Row = 0\n"
    "      UseOwnFont = False\n"
    "      Visible = True\n"
    "    end\n"
    "    object btnOpen: TdxBarButton\n"
    "      Caption = 'Open'\n"
    "      Category = 0\n"
    "      Visible = ivAlways\n"
    "    end\n"
    "    object btnSave: TdxBarButton\n"
    "      Caption = 'Save'\n"
    "      Category = 0\n"
    "      Visible = ivAlways\n"
    "    end\n"
    "    object btnPrint: TdxBarButton\n"
    "      Caption = 'Print'\n"
    "      Category = 0\n"
    "      Visible = ivAlways\n"
    "    end\n"
    "    object btnCut: TdxBarButton\n"
    "      Caption = 'Cut'\n"
    "      Category = 1\n"
    "      Visible = ivAlways\n"
    "    end\n"
    "  end\n"
    "end\n";

int ScenarioAnswerOk(HWND, const String&, const String&, UINT) { return IDOK; }

// Every toolbar with where it is and its links by item name, as one text.
String ScenarioLayout(TdxBarManager* AManager) {
  String s;
  for (int i = 0; i < AManager->Bars()->Count(); ++i) {
    TdxBar* bar = AManager->Bars()->Items(i);
    s += bar->Caption() + L" ds=" + IntToStr(int(bar->DockingStyle())) + L" vis=" + IntToStr(int(bar->Visible())) +
         L":";
    for (int j = 0; j < bar->ItemLinks()->Count(); ++j) s += L" " + bar->ItemLinks()->Items(j)->Item()->Name();
    s += L";";
  }
  return s;
}

class TCustomizationScenarioTest : public TCustomizationFormTest {
 protected:
  void SetUp() override {
    SetCursorPos(0, 0);
    Form = Make<TCustomizedForm>(nullptr);
    stdtest::ReadDefinition(kScenarioDefinition, Form);
    Manager = dxBarManagerFromObject(Form);
    ASSERT_NE(Manager, nullptr);
    Toolbar = Manager->BarByCaption(L"Standard");
    Form->Show();
    PumpQueuedMessages();
    wchar_t dir[MAX_PATH], path[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    GetTempFileNameW(dir, L"cus", 0, path);
    LayoutFile = path;
  }
  void TearDown() override {
    TCustomizationFormTest::TearDown();
    DeleteFileW(LayoutFile.c_str());
  }
  static TCustomdxBarControl* BarOf(TdxBar* ABar) { return dynamic_cast<TCustomdxBarControl*>(ABar->Control()); }
  // A click on the row of the toolbars list that shows the toolbar.
  void ClickToolbarRow(TdxBar* ABar) {
    TListBox* list = Custom->lbBarsList;
    const int row = list->Items()->IndexOfObject(ABar);
    ASSERT_GE(row, 0);
    const TRect r = list->ItemRect(row);
    ClickAt(list->ClientToScreen(TPoint(r.Left + r.Height() + 20, (r.Top + r.Bottom) / 2)));
  }
  // A click on the button; the name dialog it opens gets the name typed and OK clicked.
  void ClickIntoNameDialog(TButton* AButton, const wchar_t* AName) {
    const String name = AName;
    TModalScript<TdxBarNameEd> script({[name](TdxBarNameEd* d) {
      return JoinInputs({TypeIntoInputs(d->EName, name.c_str()), ClickControlInputs(d->BOK)});
    }});
    ClickControl(AButton);
    PumpQueuedMessages();
    EXPECT_EQ(script.next, 1u);
  }
  // A drag of the left button from APress to ATarget: a first move far
  // enough away starts the drag, and its loop gets the rest.
  void Drag(TPoint APress, TPoint AAway, TPoint ATarget) {
    TItemDragScript script(APress, AAway, {[ATarget] { return DropInputs(ATarget); }});
    ASSERT_TRUE(script.Run());
    EXPECT_TRUE(script.DraggingSeen);
    EXPECT_FALSE(script.LoopStillRunning);
  }

  TdxBarCustomizationForm* Custom = nullptr;
  String LayoutFile;
};

}  // namespace

TEST_F(TCustomizationScenarioTest, ToolbarsMadeAndChangedInTheFormSurviveASaveAndAReload) {
  ASSERT_NE(Toolbar, nullptr);
  TdxBar* edit = Manager->BarByCaption(L"Edit");
  ASSERT_NE(edit, nullptr);
  const TMessageBoxFunction previousBox = SetMessageBoxFunction(&ScenarioAnswerOk);
  struct TRestoreBox {
    TMessageBoxFunction Saved;
    ~TRestoreBox() { SetMessageBoxFunction(Saved); }
  } restoreBox{previousBox};

  // The form opens from a double click on the dock, out of the toolbars' way.
  DoubleClickTopDock();
  Custom = OpenForm();
  ASSERT_NE(Custom, nullptr);
  Custom->SetBounds(640, 360, Custom->Width(), Custom->Height());
  PumpQueuedMessages();
  EXPECT_TRUE(Custom->BBarReset->Visible()) << "a manager read from its definition may reset its toolbars";

  // New, rename.
  ClickIntoNameDialog(Custom->BBarNew, L"Tools");
  TdxBar* tools = Manager->BarByCaption(L"Tools");
  ASSERT_NE(tools, nullptr);
  EXPECT_TRUE(tools->Visible());
  ClickToolbarRow(tools);
  ClickIntoNameDialog(Custom->BBarRename, L"My Tools");
  EXPECT_EQ(tools->Caption(), L"My Tools");
  EXPECT_GE(Custom->lbBarsList->Items()->IndexOf(L"My Tools"), 0);

  // New, then delete (the question is answered OK).
  ClickIntoNameDialog(Custom->BBarNew, L"Scratch");
  TdxBar* scratch = Manager->BarByCaption(L"Scratch");
  ASSERT_NE(scratch, nullptr);
  ClickToolbarRow(scratch);
  ClickControl(Custom->BBarDelete);
  EXPECT_EQ(Manager->BarByCaption(L"Scratch"), nullptr);
  EXPECT_LT(Custom->lbBarsList->Items()->IndexOf(L"Scratch"), 0);

  // A command dragged from the commands list onto the new, empty toolbar.
  Custom->PageControl->SetActivePage(Custom->tsItems);
  PumpQueuedMessages();
  TListBox* commands = Custom->lbItems;
  TdxBarItem* print = Manager->GetItemByName(L"btnPrint");
  const int printRow = commands->Items()->IndexOfObject(print);
  ASSERT_GE(printRow, 0);
  const TRect printRect = commands->ItemRect(printRow);
  const TPoint printPoint = commands->ClientToScreen(TPoint(printRect.Left + 40, (printRect.Top + printRect.Bottom) / 2));
  TCustomdxBarControl* toolsBar = BarOf(tools);
  ASSERT_NE(toolsBar, nullptr);
  RECT toolsWindow{};
  GetWindowRect(toolsBar->WindowHandle(), &toolsWindow);
  const TPoint toolsPoint((toolsWindow.left + toolsWindow.right) / 2, (toolsWindow.top + toolsWindow.bottom) / 2);
  Drag(printPoint, TPoint(printPoint.X - 40, printPoint.Y), toolsPoint);
  EXPECT_EQ(BarLinkCaptions(tools), (std::vector<String>{L"Print"}));

  // "Open" dragged from "Standard" to the end of "Edit".
  const TRect openRect = Toolbar->ItemLinks()->Items(0)->ItemRect();
  const TPoint openPoint = BarOf(Toolbar)->ClientToScreen(TPoint(openRect.Left + 3, (openRect.Top + openRect.Bottom) / 2));
  const TRect cutRect = edit->ItemLinks()->Items(0)->ItemRect();
  const TPoint cutRight = BarOf(edit)->ClientToScreen(TPoint(cutRect.Right - 3, (cutRect.Top + cutRect.Bottom) / 2));
  Drag(openPoint, TPoint(openPoint.X, openPoint.Y + 20), cutRight);
  EXPECT_EQ(BarLinkCaptions(Toolbar), (std::vector<String>{L"Save"}));
  EXPECT_EQ(BarLinkCaptions(edit), (std::vector<String>{L"Cut", L"Open"}));

  // "Standard" reset to its design.
  Custom->PageControl->SetActivePage(Custom->tsToolbars);
  PumpQueuedMessages();
  ClickToolbarRow(Toolbar);
  ASSERT_TRUE(Custom->BBarReset->Enabled());
  ClickControl(Custom->BBarReset);
  EXPECT_EQ(BarLinkCaptions(Toolbar), (std::vector<String>{L"Open", L"Save"}));

  ClickControl(Custom->BClose);
  PumpQueuedMessages();
  EXPECT_EQ(dxBarGetCustomizationForm(), nullptr);
  EXPECT_FALSE(Manager->IsCustomizing());

  // Saved, then read into a fresh copy of the form: nothing is lost.
  const String layout = ScenarioLayout(Manager);
  EXPECT_EQ(layout, L"Standard ds=2 vis=1: btnOpen btnSave;Edit ds=2 vis=1: btnCut btnOpen;My Tools ds=" +
                        IntToStr(int(tools->DockingStyle())) + L" vis=1: btnPrint;");
  Manager->SaveToIniFile(LayoutFile);
  // As when the program starts again: the copy has the form's own name.
  TObject::Free(std::exchange(Form, nullptr));
  Manager = nullptr;
  PumpQueuedMessages();
  auto copy = MakeOwned<TCustomizedForm>(nullptr);
  stdtest::ReadDefinition(kScenarioDefinition, copy.get());
  copy->Show();
  PumpQueuedMessages();
  TdxBarManager* read = dxBarManagerFromObject(copy.get());
  ASSERT_NE(read, nullptr);
  ASSERT_NE(ScenarioLayout(read), layout);
  read->LoadFromIniFile(LayoutFile);
  PumpQueuedMessages();
  EXPECT_EQ(ScenarioLayout(read), layout);
  TdxBar* readTools = read->BarByCaption(L"My Tools");
  ASSERT_NE(readTools, nullptr);
  EXPECT_NE(readTools->Control(), nullptr) << "the toolbar made by the user shows again";
}
