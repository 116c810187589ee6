#include "bars/customization/dxBarAddGroupItemsEd.h"
#include "bars/customization/dxBarCustForm.h"
#include "bars/customization/dxBarCustomCustomizationForm.h"
#include "bars/customization/dxBarItemEd.h"
#include "bars/customization/dxBarNameEd.h"
#include "bars/model/dxBar.h"
#include "bars/model/dxBarComponents.h"
#include "bars/model/dxBarPopupMenus.h"
#include "bars/model/dxBarStrs.h"
#include "bars/model/dxBarSubItems.h"
#include "platform/core/Filer.h"
#include "platform/core/ObjectText.h"
#include "platform/core/SysUtils.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Messaging.h"
#include "platform/gui/StdCtrls.h"
#include "tests/bars/customization/dxBarCustomizationTestSupport.h"
#include "tests/bars/customization/dxBarTestDesigner.h"
#include "tests/support/GuardedHeap.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ScopedHook.h"
#include "tests/support/TestObjects.h"
#include "tests/support/TestWindowPixels.h"

#include <gtest/gtest.h>

#include <optional>

TEST_F(TCustomizationFormTest, DoubleClickOnTheDockOpensTheRunTimePagesAndCloseFreesTheForm) {
  TChangeCounter shown, hidden;
  Manager->OnShowCustomizingForm = shown.Event();
  Manager->OnHideCustomizingForm = hidden.Event();
  DoubleClickTopDock();
  TdxBarCustomizationForm* form = OpenForm();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(Manager->IsRunTimeCustomizing());
  EXPECT_TRUE(IsWindowVisible(form->Handle()));
  EXPECT_EQ(shown.Count, 1);
  // At run time the user sees three pages, the first one active.
  std::vector<String> tabs;
  for (TTabSheet* sheet : {form->tsToolbars, form->tsItems, form->tsOptions, form->tsCommands, form->tsGroups,
                           form->TabSheet1})
    if (sheet->TabVisible()) tabs.push_back(sheet->Caption());
  EXPECT_EQ(tabs, (std::vector<String>{L" Toolbars ", L" Commands ", L" Options "}));
  EXPECT_EQ(form->PageControl->ActivePage(), form->tsToolbars);
  EXPECT_EQ(form->Caption(), L"Customize");
  EXPECT_EQ(form->BClose->Caption(), L"Close");
  // The stored definition's Close button stays at the right margin.
  EXPECT_EQ(form->BClose->Left() + form->BClose->Width(), form->Panel1->Width() - 6);
  ASSERT_EQ(form->lbBarsList->Items()->Count(), 1);
  EXPECT_EQ(form->lbBarsList->Items()->Get(0), L"Standard");
  // A manager made in code was not read from a definition: no Reset button.
  EXPECT_FALSE(form->BBarReset->Visible());
  // The customized form is disabled while the form is open, and owns it.
  EXPECT_FALSE(IsWindowEnabled(Form->Handle()));
  EXPECT_EQ(GetWindow(form->Handle(), GW_OWNER), Form->Handle());

  // Selecting the toolbar enables its actions; the Reset button stays hidden.
  form->lbBarsList->SetSelected(0, true);
  form->UpdateToolbarActions();
  EXPECT_TRUE(form->aRenameToolBar->Enabled());
  EXPECT_FALSE(form->BBarReset->Visible());

  ClickControl(form->BClose);
  PumpUntil([] { return dxBarGetCustomizationForm() == nullptr; });
  EXPECT_EQ(dxBarGetCustomizationForm(), nullptr);
  EXPECT_FALSE(Manager->IsRunTimeCustomizing());
  EXPECT_TRUE(IsWindowEnabled(Form->Handle()));
  EXPECT_EQ(hidden.Count, 1);
}

TEST_F(TCustomizationFormTest, AManagerThatMayNotBeCustomizedOffersNoForm) {
  Manager->SetCanCustomize(false);
  DoubleClickTopDock();
  EXPECT_EQ(dxBarGetCustomizationForm(), nullptr);
  EXPECT_FALSE(Manager->IsRunTimeCustomizing());
}

TEST_F(TCustomizationFormTest, OneFormAtATimeAndTheManagerClosesItOnce) {
  TChangeCounter hidden;
  Manager->OnHideCustomizingForm = hidden.Event();
  Manager->Customizing(true);
  TdxBarCustomCustomizationForm* form = dxBarGetCustomizationForm();
  ASSERT_NE(form, nullptr);
  // Another manager cannot open its own form meanwhile, nor is it left customizing.
  auto other = MakeOwned<TCustomizedForm>(nullptr);
  auto* otherManager = Make<TdxBarManager>(other.get());
  otherManager->Customizing(true);
  EXPECT_FALSE(otherManager->IsRunTimeCustomizing());
  EXPECT_EQ(dxBarGetCustomizationForm(), form);
  dxBarShowCustomizationForm(Manager, true);
  EXPECT_EQ(dxBarGetCustomizationForm(), form);

  const LONG_PTR style = GetWindowLongPtrW(form->Handle(), GWL_STYLE);
  EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_THICKFRAME), WS_CAPTION | WS_SYSMENU | WS_THICKFRAME);
  EXPECT_NE(GetWindowLongPtrW(form->Handle(), GWL_EXSTYLE) & WS_EX_DLGMODALFRAME, 0);

  Manager->Customizing(false);
  EXPECT_EQ(dxBarGetCustomizationForm(), nullptr);
  EXPECT_EQ(hidden.Count, 1);
  EXPECT_TRUE(IsWindowEnabled(Form->Handle()));
}

TEST_F(TCustomizationFormTest, TheFrameSizesOnlyTheHeight) {
  Manager->Customizing(true);
  TdxBarCustomCustomizationForm* form = dxBarGetCustomizationForm();
  ASSERT_NE(form, nullptr);
  RECT r{};
  GetWindowRect(form->Handle(), &r);
  const int midX = (r.left + r.right) / 2, midY = (r.top + r.bottom) / 2;
  const struct {
    int X, Y;
    LRESULT Expected;
  } cases[] = {
      {r.left + 1, midY, HTCLIENT},    {r.right - 2, midY, HTCLIENT},  {r.left + 1, r.bottom - 2, HTBOTTOM},
      {r.right - 2, r.bottom - 2, HTBOTTOM}, {r.left + 1, r.top + 1, HTTOP}, {r.right - 2, r.top + 1, HTTOP},
      {midX, r.bottom - 2, HTBOTTOM},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SendMessageW(form->Handle(), WM_NCHITTEST, 0, MAKELPARAM(c.X, c.Y)), c.Expected)
        << c.X - r.left << "," << c.Y - r.top;
  EXPECT_EQ(form->Constraints()->MinHeight(), form->Height());
}

TEST_F(TCustomizationFormTest, AFormMadeTallerRepaintsWithoutPaintingOverItsControls) {
  Manager->Customizing(true);
  TdxBarCustomizationForm* form = OpenForm();
  ASSERT_NE(form, nullptr);
  form->SetBounds(form->Left(), form->Top(), form->Width(), form->Height() + 60);
  PumpQueuedMessages();
  // The whole form repainted, as after the frame was dragged: the Close
  // button keeps its caption and the toolbars list its rows.
  const TTestWindowPixels pixels(form->Handle());
  const COLORREF face = static_cast<COLORREF>(ColorToRGB(form->Color()));
  for (TControl* control : {static_cast<TControl*>(form->BClose), static_cast<TControl*>(form->lbBarsList)}) {
    const TPoint at = form->ScreenToClient(control->ClientToScreen(TPoint(0, 0)));
    const TRect inside(at.X + 3, at.Y + 3, at.X + control->Width() - 3, at.Y + control->Height() - 3);
    EXPECT_GT(pixels.Count(inside, face, false), 0) << control->Name();
  }
}

namespace {

std::vector<String>& CustFormQuestions() {
  static std::vector<String> questions;
  return questions;
}

int CustFormRecordNo(HWND, const String& AText, const String&, UINT) {
  CustFormQuestions().push_back(AText);
  return IDNO;
}

// Records the questions the form asks while it lives, answering No.
struct TCustFormQuestionScope {
  TCustFormQuestionScope() : Saved(SetMessageBoxFunction(&CustFormRecordNo)) { CustFormQuestions().clear(); }
  ~TCustFormQuestionScope() { SetMessageBoxFunction(Saved); }
  TMessageBoxFunction Saved;
};

struct TCustFormHelpRecorder : TObject {
  bool Help(Word ACommand, NativeInt AData, bool& ACallHelp) {
    Topics.push_back({ACommand, AData});
    ACallHelp = false;
    return true;
  }
  std::vector<std::pair<Word, NativeInt>> Topics;
};

}  // namespace

TEST_F(TCustomizationFormTest, EnterOrEscClosesTheFormAndTheHelpButtonRunsTheManagersHelp) {
  for (WORD key : {WORD(VK_ESCAPE), WORD(VK_RETURN)}) {
    Manager->Customizing(true);
    TdxBarCustomizationForm* form = OpenForm();
    ASSERT_NE(form, nullptr);
    TypeKeyInto(form->lbBarsList, key);
    PumpUntil([] { return dxBarGetCustomizationForm() == nullptr; });
    EXPECT_EQ(dxBarGetCustomizationForm(), nullptr) << key;
    EXPECT_FALSE(Manager->IsRunTimeCustomizing()) << key;
  }

  TChangeCounter help;
  Manager->OnHelpButtonClick = help.Event();
  Manager->Customizing(true);
  TdxBarCustomizationForm* form = OpenForm();
  ASSERT_NE(form, nullptr);
  EXPECT_FALSE(form->BHelp->Visible());
  // The open form follows the manager's help button and its glyph.
  Manager->SetShowHelpButton(true);
  EXPECT_TRUE(form->BHelp->Visible());
  TObjectPtr<TBitmap> glyph(Make<TBitmap>(16, 16));
  Manager->SetHelpButtonGlyph(glyph.get());
  EXPECT_EQ(form->BHelp->Glyph()->Width(), 16);
  PumpQueuedMessages();
  ClickControl(form->BHelp);
  EXPECT_EQ(help.Count, 1);
  EXPECT_EQ(dxBarGetCustomizationForm(), form);
  // With a help context the application shows that topic too.
  TCustFormHelpRecorder topics;
  const THelpEvent savedHelp = Application->OnHelp;
  Application->OnHelp = THelpEvent::Bind<&TCustFormHelpRecorder::Help>(&topics);
  Manager->SetHelpContext(42);
  ClickControl(form->BHelp);
  Application->OnHelp = savedHelp;
  EXPECT_EQ(help.Count, 2);
  EXPECT_EQ(topics.Topics, (std::vector<std::pair<Word, NativeInt>>{{HELP_CONTEXT, 42}}));
}

TEST_F(TCustomizationFormTest, OptionBoxesWriteTheManagerAndFollowItsStyle) {
  Manager->SetStyle(bmsStandard);
  Manager->SetMenuAnimations(maFade);
  Manager->Customizing(true);
  TdxBarCustomizationForm* form = OpenForm();
  ASSERT_NE(form, nullptr);
  form->PageControl->SetActivePage(form->tsOptions);
  PumpQueuedMessages();
  EXPECT_TRUE(form->StandardOptionsPanel->Visible());
  EXPECT_FALSE(form->EnhancedOptionsPanel->Visible());
  EXPECT_EQ(form->ComboBoxMenuAnimations->ItemIndex(), 4);
  EXPECT_EQ(form->ComboBoxMenuAnimations->Items()->Count(), 5);

  const bool large = Manager->LargeIcons();
  ClickControl(form->CBLargeIcons);
  EXPECT_EQ(Manager->LargeIcons(), !large);
  EXPECT_EQ(form->CBLargeIconsEx->Checked(), !large);
  // The animations combo sets the manager as its selection moves.
  TypeKeyInto(form->ComboBoxMenuAnimations, VK_UP);
  EXPECT_EQ(Manager->MenuAnimations(), maSlide);
  TypeKeyInto(form->ComboBoxMenuAnimations, VK_DOWN);
  EXPECT_EQ(Manager->MenuAnimations(), maFade);

  // Another style shows the other panel, which keeps the fifth animation.
  Manager->SetStyle(bmsFlat);
  PumpQueuedMessages();
  EXPECT_FALSE(form->StandardOptionsPanel->Visible());
  EXPECT_TRUE(form->EnhancedOptionsPanel->Visible());
  EXPECT_EQ(form->ComboBoxMenuAnimationsEx->ItemIndex(), 4);
  // The shortcut box follows the tool-tip box.
  Manager->SetShowHint(true);
  ClickControl(form->CBHint1Ex);
  EXPECT_FALSE(Manager->ShowHint());
  EXPECT_FALSE(form->CBHint2Ex->Enabled());
  const bool recent = Manager->MenusShowRecentItemsFirst();
  ClickControl(form->CBMenusShowRecentItemsFirst);
  EXPECT_EQ(Manager->MenusShowRecentItemsFirst(), !recent);
  EXPECT_EQ(form->CBShowFullMenusAfterDelay->Enabled(), !recent);
  TypeKeyInto(form->ComboBoxMenuAnimationsEx, VK_HOME);
  EXPECT_EQ(Manager->MenuAnimations(), maNone);
  EXPECT_EQ(form->ComboBoxMenuAnimations->ItemIndex(), 0);
  // The usage data is reset only after the user agreed.
  TCustFormQuestionScope questions;
  ClickControl(form->BResetUsageData);
  EXPECT_EQ(CustFormQuestions(), (std::vector<String>{cxLookUpResourceString(&dxSBAR_WANTTORESETUSAGEDATA)}));
}

TEST_F(TCustomizationFormTest, TheFormPaintsCommandsWithThePainterOfTheBarsLook) {
  const struct {
    TdxBarManagerStyle Style;
    TdxBarCustomizationFormPainterClass Expected;
  } cases[] = {
      {bmsStandard, TdxBarCustomizationFormStandardPainter::Instance()},
      {bmsEnhanced, TdxBarCustomizationFormStandardPainter::Instance()},
      {bmsFlat, TdxBarCustomizationFormFlatPainter::Instance()},
      {bmsOffice11, TdxBarCustomizationFormOffice11Painter::Instance()},
  };
  Manager->Customizing(true);
  TdxBarCustomizationForm* form = OpenForm();
  ASSERT_NE(form, nullptr);
  for (const auto& c : cases) {
    Manager->SetStyle(c.Style);
    EXPECT_EQ(form->PainterClass(), c.Expected) << EnumName(c.Style);
  }
  // The commands list's colour follows the flat look.
  EXPECT_EQ(form->lbItems->Color(), clBtnFace);
  Manager->SetStyle(bmsFlat);
  EXPECT_EQ(form->lbItems->Color(), clWindow);
}

namespace {

class TDesignedCustForm : public TForm {
 public:
  explicit TDesignedCustForm(TComponent* AOwner) : TForm(AOwner, 0) { SetDesigning(true); }
};

int CustFormAnswerOk(HWND, const String&, const String&, UINT) { return IDOK; }

}  // namespace

TEST(TCustomizationFormDesignTest, DesignModeShowsAllPagesAndEditsCategoriesThroughTheModifyMenus) {
  auto form = MakeOwned<TDesignedCustForm>(nullptr);
  auto* manager = Make<TdxBarManager>(form.get());
  ASSERT_TRUE(manager->Designing());
  manager->Categories()->Add(L"File");
  dxBarShowCustomizationForm(manager, true);
  auto* custom = dynamic_cast<TdxBarCustomizationForm*>(dxBarGetCustomizationForm());
  ASSERT_NE(custom, nullptr);
  EXPECT_TRUE(custom->tsCommands->TabVisible());
  EXPECT_TRUE(custom->tsGroups->TabVisible());
  EXPECT_FALSE(custom->TabSheet1->TabVisible());
  EXPECT_FALSE(custom->BResetUsageData->Enabled());
  std::vector<TdxBarPopupMenu*> menus;
  for (int i = 0; i < custom->ComponentCount(); ++i)
    if (auto* button = dynamic_cast<TCheckableButton*>(custom->Components(i))) {
      menus.push_back(button->DropDownMenu());
      EXPECT_EQ(button->Caption(), L"... modify");
    }
  EXPECT_EQ(menus, (std::vector<TdxBarPopupMenu*>{custom->CategoriesPopupMenu, custom->CommandsPopupMenu}));
  EXPECT_EQ(custom->CategoriesAdd->Caption(), L"Add...");
  // The actions' six pictures, and the glyphs of the menu buttons that have one.
  EXPECT_EQ(custom->imgGroups->Count(), 6);
  for (TdxBarButton* button : {custom->CategoriesAdd, custom->CategoriesDelete, custom->CommandsAdd,
                               custom->CommandsDelete, custom->CommandsMoveUp, custom->CommandsMoveDown})
    EXPECT_FALSE(button->Glyph()->Empty()) << button->Name();
  EXPECT_TRUE(custom->CategoriesInsert->Glyph()->Empty());

  custom->PageControl->SetActivePage(custom->tsItems);
  PumpQueuedMessages();
  const int count = manager->Categories()->Count();
  TModalScript<TdxBarNameEd> script({[](TdxBarNameEd* d) {
    return JoinInputs({TypeIntoInputs(d->EName, L"Tools"), ClickControlInputs(d->BOK)});
  }});
  PickFromModifyMenu(custom, custom->CategoriesPopupMenu, custom->CategoriesAdd);
  ASSERT_EQ(manager->Categories()->Count(), count + 1);
  EXPECT_EQ(manager->Categories()->Get(count), L"Tools");
  EXPECT_EQ(custom->lbCategories->ItemIndex(), count);

  // Deleting the last row selects the new last row. The menu's states
  // follow the selected category.
  bool renameEnabled = false, deleteEnabled = false;
  const TMessageBoxFunction previous = SetMessageBoxFunction(&CustFormAnswerOk);
  PickFromModifyMenu(custom, custom->CategoriesPopupMenu, custom->CategoriesDelete, [&] {
    renameEnabled = custom->CategoriesRename->Enabled();
    deleteEnabled = custom->CategoriesDelete->Enabled();
  });
  SetMessageBoxFunction(previous);
  EXPECT_TRUE(renameEnabled);
  EXPECT_TRUE(deleteEnabled);
  EXPECT_EQ(manager->Categories()->Count(), count);
  EXPECT_EQ(custom->lbCategories->ItemIndex(), count - 1);
  dxBarShowCustomizationForm(manager, false);
  EXPECT_EQ(dxBarGetCustomizationForm(), nullptr);
}

TEST(TCustomizationFormDesignTest, AllCommandsListsCategorizedItemsAndFiltersByPublishedShortCut) {
  auto form = MakeOwned<TDesignedCustForm>(nullptr);
  auto* manager = Make<TdxBarManager>(form.get());
  manager->Categories()->Add(L"File");
  TdxBarButton* open = manager->AddButton();
  open->SetName(L"btnOpen");
  open->SetCaption(L"Open");
  open->SetShortCut(TextToShortCut(L"Ctrl+O"));
  auto* more = static_cast<TdxBarSubItem*>(manager->AddItem(TdxBarSubItem::StaticClass()));
  more->SetName(L"subMore");
  dxBarShowCustomizationForm(manager, true);
  auto* custom = dynamic_cast<TdxBarCustomizationForm*>(dxBarGetCustomizationForm());
  ASSERT_NE(custom, nullptr);
  custom->PageControl->SetActivePage(custom->tsCommands);
  PumpQueuedMessages();
  auto rows = [custom] {
    std::vector<TObject*> objects;
    for (int i = 0; i < custom->LAllCommands->Items()->Count(); ++i)
      objects.push_back(custom->LAllCommands->Items()->GetObject(i));
    return objects;
  };
  // Checked: only items whose class publishes a shortcut.
  EXPECT_TRUE(custom->CBShowCommandsWithShortCut->Checked());
  EXPECT_EQ(rows(), (std::vector<TObject*>{open}));
  custom->CBShowCommandsWithShortCut->SetChecked(false);
  EXPECT_EQ(rows(), (std::vector<TObject*>{open, more}));
  // The horizontal extent is the four widest columns + 40.
  TCanvas* canvas = custom->LAllCommands->Canvas();
  const int expected = std::max(canvas->TextWidth(L"btnOpen"), canvas->TextWidth(L"subMore")) +
                       canvas->TextWidth(L"Open") + canvas->TextWidth(L"0 link(s)") +
                       canvas->TextWidth(ShortCutToText(open->ShortCut())) + 40;
  EXPECT_EQ(SendMessageW(custom->LAllCommands->Handle(), LB_GETHORIZONTALEXTENT, 0, 0), expected);
  // The column lines run from the first row to the bottom of the list.
  {
    const TTestWindowPixels pixels(custom->LAllCommands->Handle());
    const int bottom = custom->LAllCommands->ClientHeight() - 2;
    int x = 0;
    for (int width : {custom->FAllCommandsNameWidth, custom->FAllCommandsCaptionWidth,
                      custom->FAllCommandsLinksCountWidth}) {
      x += width + 10;
      for (int y : {1, custom->LAllCommands->ItemHeight() + 1, bottom})
        EXPECT_EQ(pixels.At(x, y), RGB(0, 0, 0)) << x << "," << y;
      EXPECT_EQ(pixels.At(x - 2, bottom), RGB(255, 255, 255)) << x;
    }
  }
  // Del frees the selected items without a question.
  custom->LAllCommands->SetSelected(0, true);
  {
    TCustFormQuestionScope questions;
    TypeKeyInto(custom->LAllCommands, VK_DELETE);
    EXPECT_TRUE(CustFormQuestions().empty());
  }
  EXPECT_EQ(manager->GetItemByName(L"btnOpen"), nullptr);
  EXPECT_EQ(rows(), (std::vector<TObject*>{more}));
  dxBarShowCustomizationForm(manager, false);
}

namespace {

// A designed form whose manager's link events are bound to its own methods,
// as a stored form binds them by name.
class TLinkEventsDesignedForm : public TForm {
  DECLARE_CLASS(TLinkEventsDesignedForm, TForm)
 public:
  explicit TLinkEventsDesignedForm(TComponent* AOwner) : TForm(AOwner, 0) { SetDesigning(true); }
  void LinkAdded(TdxBarManager*, TdxBarItemLink*) {}
  void LinkChanged(TdxBarManager*, TdxBarItemLink*) {}
  void LinkDeleted(TdxBarManager*, TdxBarItemLink*) {}
};

}  // namespace

BEGIN_CLASS(TLinkEventsDesignedForm, TForm, (ConstructWith<TLinkEventsDesignedForm, TComponent>))
  b.Method<&TLinkEventsDesignedForm::LinkAdded>(L"LinkAdded");
  b.Method<&TLinkEventsDesignedForm::LinkChanged>(L"LinkChanged");
  b.Method<&TLinkEventsDesignedForm::LinkDeleted>(L"LinkDeleted");
END_CLASS

// The form refreshes its all-commands list through the manager's link events
// while it is open in design mode; closing it gave the manager no events at
// all, and the designed form was then stored without the handlers its
// developer had bound to them.
TEST(TCustomizationFormDesignTest, ClosingGivesTheManagerTheLinkEventsItHadBeforeAndTheyAreStored) {
  auto form = MakeOwned<TLinkEventsDesignedForm>(nullptr);
  form->SetName(L"DesignedForm");
  auto* manager = Make<TdxBarManager>(form.get());
  manager->SetName(L"Manager");
  const auto added = TdxBarItemLinkEvent::Bind<&TLinkEventsDesignedForm::LinkAdded>(form.get());
  const auto changed = TdxBarItemLinkEvent::Bind<&TLinkEventsDesignedForm::LinkChanged>(form.get());
  const auto deleted = TdxBarItemLinkEvent::Bind<&TLinkEventsDesignedForm::LinkDeleted>(form.get());
  manager->OnItemLinkAdd = added;
  manager->OnItemLinkChange = changed;
  manager->OnItemLinkDelete = deleted;
  dxBarShowCustomizationForm(manager, true);
  ASSERT_NE(dxBarGetCustomizationForm(), nullptr);
  dxBarShowCustomizationForm(manager, false);
  ASSERT_EQ(dxBarGetCustomizationForm(), nullptr);
  EXPECT_TRUE(manager->OnItemLinkAdd == added);
  EXPECT_TRUE(manager->OnItemLinkChange == changed);
  EXPECT_TRUE(manager->OnItemLinkDelete == deleted);
  Owned<TMemoryStream> binary(Make<TMemoryStream>()), text(Make<TMemoryStream>());
  WriteComponentToStream(binary.get(), form.get());
  binary->SetPosition(0);
  ObjectBinaryToText(binary.get(), text.get());
  const std::string stored(static_cast<const char*>(text->Memory()), static_cast<size_t>(text->Size()));
  for (const char* line : {"OnItemLinkAdd = LinkAdded", "OnItemLinkChange = LinkChanged", "OnItemLinkDelete = LinkDeleted"})
    EXPECT_NE(stored.find(line), std::string::npos) << line << "\n" << stored;
}

TEST(TCustomizationFormDesignTest, LinkChangesRefreshTheAllCommandsListAndTheHelpButtonRunsNoHelp) {
  auto form = MakeOwned<TDesignedCustForm>(nullptr);
  auto* manager = Make<TdxBarManager>(form.get());
  manager->Categories()->Add(L"File");
  TdxBar* bar = manager->AddToolBar();
  TdxBarButton* open = manager->AddButton();
  open->SetName(L"btnOpen");
  open->SetShortCut(TextToShortCut(L"Ctrl+O"));
  for (int i = 0; i < 9; ++i) bar->ItemLinks()->Add(open);
  TChangeCounter help;
  manager->OnHelpButtonClick = help.Event();
  manager->SetShowHelpButton(true);
  dxBarShowCustomizationForm(manager, true);
  auto* custom = dynamic_cast<TdxBarCustomizationForm*>(dxBarGetCustomizationForm());
  ASSERT_NE(custom, nullptr);
  custom->PageControl->SetActivePage(custom->tsCommands);
  PumpQueuedMessages();
  HWND list = custom->LAllCommands->Handle();
  TCanvas* canvas = custom->LAllCommands->Canvas();
  const int nine = static_cast<int>(SendMessageW(list, LB_GETHORIZONTALEXTENT, 0, 0));
  // The link-count column widens for the tenth link once the burst of link
  // changes is over, and narrows again when links go.
  for (int i = 0; i < 3; ++i) bar->ItemLinks()->Add(open);
  PumpQueuedMessages();
  EXPECT_EQ(SendMessageW(list, LB_GETHORIZONTALEXTENT, 0, 0),
            nine - canvas->TextWidth(L"9 link(s)") + canvas->TextWidth(L"12 link(s)"));
  for (int i = 0; i < 3; ++i) TObject::Free(bar->ItemLinks()->Items(0));
  PumpQueuedMessages();
  EXPECT_EQ(SendMessageW(list, LB_GETHORIZONTALEXTENT, 0, 0), nine);
  // In design mode the help button is there but runs no help.
  ASSERT_TRUE(custom->BHelp->Visible());
  custom->BHelp->Click();
  EXPECT_EQ(help.Count, 0);
  // The form gives the manager's link events back when it closes.
  dxBarShowCustomizationForm(manager, false);
  EXPECT_FALSE(manager->OnItemLinkAdd);
  EXPECT_FALSE(manager->OnItemLinkChange);
  EXPECT_FALSE(manager->OnItemLinkDelete);
  bar->ItemLinks()->Add(open);
  PumpQueuedMessages();
}

namespace {

// The groups page of a design-mode form whose manager has the commands Open,
// Save and Print, with a designer that keeps any selection.
class TGroupsPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TListSyncDesigner::Current = &Designer;
    Host = Make<TDesignedCustForm>(nullptr);
    Manager = Make<TdxBarManager>(Host);
    for (const wchar_t* caption : {L"Open", L"Save", L"Print"}) {
      Buttons.push_back(Manager->AddButton());
      Buttons.back()->SetCaption(caption);
      Buttons.back()->SetName(String(L"btn") + caption);
    }
    dxBarShowCustomizationForm(Manager, true);
    Custom = dynamic_cast<TdxBarCustomizationForm*>(dxBarGetCustomizationForm());
    ASSERT_NE(Custom, nullptr);
    Custom->PageControl->SetActivePage(Custom->tsGroups);
    PumpQueuedMessages();
    ASSERT_TRUE(Custom->lbGroups->HandleAllocated());
  }
  void TearDown() override {
    if (dxBarGetCustomizationForm()) dxBarShowCustomizationForm(Manager, false);
    TObject::Free(Host);
    PumpQueuedMessages();
    TListSyncDesigner::Current = nullptr;
  }
  // A group made in code, named as the designer names it.
  TdxBarGroup* AddGroup(std::initializer_list<TdxBarComponent*> AMembers = {}) {
    TdxBarGroup* group = Manager->CreateGroup();
    group->SetName(Designer.UniqueName(L"dxBarGroup"));
    for (TdxBarComponent* member : AMembers) group->Add(member);
    return group;
  }
  // A click on the row with the left button, with Ctrl held or not.
  static void ClickRow(TListBox* AList, int ARow, bool ACtrl = false) {
    ASSERT_TRUE(TInputScript({[=] { return ClickRowInputs(AList, ARow, ACtrl); }}).Run(&ApplicationLoopStep));
  }
  static std::vector<TObject*> Rows(TListBox* AList) {
    std::vector<TObject*> rows;
    for (int i = 0; i < AList->Items()->Count(); ++i) rows.push_back(AList->Items()->GetObject(i));
    return rows;
  }
  static std::vector<int> SelectedRows(TListBox* AList) {
    std::vector<int> rows;
    for (int i = 0; i < AList->Items()->Count(); ++i)
      if (AList->GetSelected(i)) rows.push_back(i);
    return rows;
  }

  TListSyncDesigner Designer;
  TScopedHook<TdxBarDesignerLookup> Lookup{dxBarDesignerLookup(), &TListSyncDesigner::Lookup};
  TDesignedCustForm* Host = nullptr;
  TdxBarManager* Manager = nullptr;
  std::vector<TdxBarButton*> Buttons;
  TdxBarCustomizationForm* Custom = nullptr;
};

}  // namespace

TEST_F(TGroupsPageTest, GroupsPageAddsGroupsAndSelectsExactlyTheAddedItems) {
  // The two group boxes stand 4 pixels apart.
  auto* groupsBox = dynamic_cast<TControl*>(Custom->FindComponent(L"gbGroups"));
  auto* itemsBox = dynamic_cast<TControl*>(Custom->FindComponent(L"gpGroupItems"));
  ASSERT_TRUE(groupsBox && itemsBox);
  EXPECT_EQ(itemsBox->Left(), groupsBox->Left() + groupsBox->Width() + 4);
  // Ins on the groups list adds a group, named and selected by the designer.
  ListSyncKey(Custom->lbGroups, VK_INSERT, false);
  ASSERT_EQ(Manager->GroupCount(), 1);
  TdxBarGroup* first = Manager->Groups(0);
  EXPECT_EQ(first->Name(), L"dxBarGroup1");
  EXPECT_EQ(Designer.Selection, (std::vector<TPersistent*>{first}));
  EXPECT_EQ(Custom->lbGroups->Items()->Get(0), L"dxBarGroup1");
  EXPECT_EQ(Custom->SelectedGroup(), first);
  EXPECT_TRUE(Custom->aAddGroupItem->Enabled());
  EXPECT_FALSE(Custom->aDeleteGroupItem->Enabled());

  std::vector<String> rows;
  TModalScript<TfrmAddGroupItems> pick({[&](TfrmAddGroupItems* d) {
    for (int i = 0; i < d->lbGroupItems->Items()->Count(); ++i) rows.push_back(d->lbGroupItems->Items()->Get(i));
    return JoinInputs({ClickRowInputs(d->lbGroupItems, 1), ClickRowInputs(d->lbGroupItems, 3, true),
                       ClickControlInputs(d->btnOk)});
  }});
  ListSyncKey(Custom->lbGroupItems, VK_INSERT, false);
  // With one group the list starts with the first category's header.
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], L"~" + Manager->Categories()->Get(0));
  ASSERT_EQ(first->Count(), 2);
  EXPECT_EQ(first->Items(0), Buttons[0]);
  EXPECT_EQ(first->Items(1), Buttons[2]);
  EXPECT_EQ(Rows(Custom->lbGroupItems), (std::vector<TObject*>{Buttons[0], Buttons[2]}));
  EXPECT_EQ(SelectedRows(Custom->lbGroupItems), (std::vector<int>{0, 1}));

  // A second group is offered the first one under the groups header.
  Custom->aAddGroup->Execute();
  ASSERT_EQ(Manager->GroupCount(), 2);
  EXPECT_EQ(Custom->SelectedGroup(), Manager->Groups(1));
  EXPECT_TRUE(Rows(Custom->lbGroupItems).empty());
  rows.clear();
  TModalScript<TfrmAddGroupItems> look({[&](TfrmAddGroupItems* d) {
    for (int i = 0; i < d->lbGroupItems->Items()->Count(); ++i) rows.push_back(d->lbGroupItems->Items()->Get(i));
    return ClickControlInputs(d->btnCancel);
  }});
  Custom->aAddGroupItem->Execute();
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows[0], L"~< Groups >");
  EXPECT_EQ(rows[1], first->Name());

  // Clicking the first group shows its items with the selection the form kept.
  ClickRow(Custom->lbGroups, 0);
  EXPECT_EQ(Designer.Selection, (std::vector<TPersistent*>{first}));
  EXPECT_EQ(Rows(Custom->lbGroupItems), (std::vector<TObject*>{Buttons[0], Buttons[2]}));
  EXPECT_EQ(SelectedRows(Custom->lbGroupItems), (std::vector<int>{0, 1}));
  // Narrowed to the first by a click, Del takes it out of the group and keeps the item.
  ClickRow(Custom->lbGroupItems, 0);
  EXPECT_TRUE(Custom->aDeleteGroupItem->Enabled());
  ListSyncKey(Custom->lbGroupItems, VK_DELETE, false);
  ASSERT_EQ(first->Count(), 1);
  EXPECT_EQ(first->Items(0), Buttons[2]);
  EXPECT_EQ(Manager->ItemCount(), 3);
  EXPECT_EQ(Rows(Custom->lbGroupItems), (std::vector<TObject*>{Buttons[2]}));
  EXPECT_EQ(SelectedRows(Custom->lbGroupItems), (std::vector<int>{0}));
}

TEST_F(TGroupsPageTest, GroupsAndGroupItemsMoveTheirSelectionAsABlockAndTheActionsSayWhenTheyCannot) {
  TdxBarGroup* g1 = AddGroup();
  TdxBarGroup* g2 = AddGroup({Buttons[0], Buttons[1], Buttons[2]});
  TdxBarGroup* g3 = AddGroup();
  TdxBarGroup* g4 = AddGroup();
  TListBox* groups = Custom->lbGroups;
  ASSERT_EQ(Rows(groups), (std::vector<TObject*>{g1, g2, g3, g4}));
  // Rows 0 and 2 move down as one block that ends below the old last row.
  ClickRow(groups, 0);
  ClickRow(groups, 2, true);
  EXPECT_EQ(Designer.Selection, (std::vector<TPersistent*>{g1, g3}));
  EXPECT_TRUE(Custom->aMoveUpGroup->Enabled());
  EXPECT_TRUE(Custom->aMoveDownGroup->Enabled());
  ListSyncKey(groups, VK_DOWN, true);
  EXPECT_EQ(Rows(groups), (std::vector<TObject*>{g2, g4, g1, g3}));
  EXPECT_EQ(SelectedRows(groups), (std::vector<int>{2, 3}));
  // A block at the bottom cannot move down.
  EXPECT_FALSE(Custom->aMoveDownGroup->Enabled());
  EXPECT_TRUE(Custom->aMoveUpGroup->Enabled());
  ListSyncKey(groups, VK_DOWN, true);
  EXPECT_EQ(Rows(groups), (std::vector<TObject*>{g2, g4, g1, g3}));

  // The items of a group: the first and the last move up as a block at the top.
  ClickRow(groups, 0);
  TListBox* items = Custom->lbGroupItems;
  ASSERT_EQ(Rows(items), (std::vector<TObject*>{Buttons[0], Buttons[1], Buttons[2]}));
  ClickRow(items, 0);
  ClickRow(items, 2, true);
  EXPECT_TRUE(Custom->aMoveUpGroupItem->Enabled());
  ListSyncKey(items, VK_UP, true);
  EXPECT_EQ(g2->Items(0), Buttons[0]);
  EXPECT_EQ(g2->Items(1), Buttons[2]);
  EXPECT_EQ(g2->Items(2), Buttons[1]);
  EXPECT_EQ(Rows(items), (std::vector<TObject*>{Buttons[0], Buttons[2], Buttons[1]}));
  EXPECT_EQ(SelectedRows(items), (std::vector<int>{0, 1}));
  EXPECT_FALSE(Custom->aMoveUpGroupItem->Enabled());
  EXPECT_TRUE(Custom->aMoveDownGroupItem->Enabled());
  // Nothing selected: nothing to move or delete.
  ClickRow(items, 1, true);
  ClickRow(items, 0, true);
  EXPECT_TRUE(SelectedRows(items).empty());
  EXPECT_FALSE(Custom->aMoveDownGroupItem->Enabled());
  EXPECT_FALSE(Custom->aDeleteGroupItem->Enabled());
}

TEST_F(TGroupsPageTest, TheGroupRowsFollowTheModelAndDeletingSelectsTheNextGroup) {
  TdxBarGroup* g1 = AddGroup();
  TdxBarGroup* g2 = AddGroup({Buttons[0]});
  AddGroup();
  TdxBarGroup* g4 = AddGroup();
  TListBox* groups = Custom->lbGroups;
  ClickRow(groups, 1);
  ClickRow(groups, 2, true);
  // A renamed group rewrites its row and keeps it selected.
  g2->SetName(L"grpFile");
  EXPECT_EQ(groups->Items()->Get(1), L"grpFile");
  EXPECT_EQ(SelectedRows(groups), (std::vector<int>{1, 2}));
  // Del frees both; the row below them takes the selection, in the designer too.
  ListSyncKey(groups, VK_DELETE, false);
  EXPECT_EQ(Manager->GroupCount(), 2);
  EXPECT_EQ(Rows(groups), (std::vector<TObject*>{g1, g4}));
  EXPECT_EQ(SelectedRows(groups), (std::vector<int>{1}));
  EXPECT_EQ(Designer.Selection, (std::vector<TPersistent*>{g4}));
  EXPECT_NE(Manager->GetItemByName(L"btnOpen"), nullptr);
  // A group freed elsewhere leaves the list at once.
  TObject::Free(g4);
  EXPECT_EQ(Rows(groups), (std::vector<TObject*>{g1}));
  PumpQueuedMessages();
  EXPECT_EQ(Rows(groups), (std::vector<TObject*>{g1}));
}

TEST_F(TGroupsPageTest, MembersAddedRemovedOrMovedInCodeReachTheShownGroupsItemsAtOnce) {
  TdxBarGroup* group = AddGroup({Buttons[0]});
  TdxBarGroup* other = AddGroup();
  TListBox* items = Custom->lbGroupItems;
  ClickRow(Custom->lbGroups, 0);
  ASSERT_EQ(Rows(items), (std::vector<TObject*>{Buttons[0]}));
  group->Add(Buttons[1]);
  group->Add(other);
  EXPECT_EQ(Rows(items), (std::vector<TObject*>{Buttons[0], Buttons[1], other}));
  group->Move(2, 0);
  EXPECT_EQ(Rows(items), (std::vector<TObject*>{other, Buttons[0], Buttons[1]}));
  group->Remove(Buttons[0]);
  group->Delete(0);
  EXPECT_EQ(Rows(items), (std::vector<TObject*>{Buttons[1]}));
  // Another group's change leaves the shown one's rows as they are.
  other->Add(Buttons[2]);
  EXPECT_EQ(Rows(items), (std::vector<TObject*>{Buttons[1]}));
  EXPECT_EQ(Rows(Custom->lbGroups), (std::vector<TObject*>{group, other}));
}

namespace {

// A form designer that had two items selected and records what it is asked to select.
class TCustFormDesigner : public IdxBarDesigner {
 public:
  bool CanDeleteComponent(TComponent*) override { return true; }
  TdxBarSelectionStatus GetSelectionStatus(TPersistent*) override { return ssUnselected; }
  void SelectObject(TPersistent* AObject, TdxBarSelectionOperation AOperation) override {
    Selected.push_back({AObject, AOperation});
  }
  String UniqueName(const String& ABaseName) override { return ABaseName + L"1"; }
  void ShowDefaultEventHandler(TComponent*) override {}
  void GetSelection(TdxObjectList* AList) override {
    for (TObject* object : Initial) AList->Add(object);
  }
  std::vector<TObject*> Initial;
  std::vector<std::pair<TPersistent*, TdxBarSelectionOperation>> Selected;
  static inline TCustFormDesigner* Current = nullptr;
  static IdxBarDesigner* Lookup(TdxBarManager*) { return Current; }
};

}  // namespace

TEST(TCustomizationFormDesignTest, ClosingGivesTheDesignerItsSelectionBackWithoutTheDeletedObjects) {
  auto form = MakeOwned<TDesignedCustForm>(nullptr);
  auto* manager = Make<TdxBarManager>(form.get());
  TdxBarButton* kept = manager->AddButton();
  TdxBarButton* deleted = manager->AddButton();
  // Links selected on a toolbar come back too, unless they went meanwhile.
  TdxBar* bar = manager->AddToolBar();
  TdxBarItemLink* link = bar->ItemLinks()->Add(kept);
  TdxBarItemLink* deletedLink = bar->ItemLinks()->Add(kept);
  TCustFormDesigner designer;
  designer.Initial = {deleted, link, kept, deletedLink};
  TCustFormDesigner::Current = &designer;
  TScopedHook<TdxBarDesignerLookup> lookup{dxBarDesignerLookup(), &TCustFormDesigner::Lookup};
  dxBarShowCustomizationForm(manager, true);
  ASSERT_NE(dxBarGetCustomizationForm(), nullptr);
  TObject::Free(deleted);
  TObject::Free(deletedLink);
  designer.Selected.clear();
  dxBarShowCustomizationForm(manager, false);
  EXPECT_EQ(designer.Selected, (std::vector<std::pair<TPersistent*, TdxBarSelectionOperation>>{
                                   {link, soExclusive}, {kept, soAdd}}));
  TCustFormDesigner::Current = nullptr;
}

TEST_F(TCustomizationFormTest, TheWheelOverAnUnfocusedListScrollsItAtMostAPageEvenWhenTheSettingSaysAPage) {
  for (int i = 0; i < 40; ++i) Manager->AddToolBar()->SetCaption(L"Bar " + IntToStr(i));
  Manager->Customizing(true);
  TdxBarCustomizationForm* form = OpenForm();
  ASSERT_NE(form, nullptr);
  form->SetActiveControl(form->BClose);
  PumpQueuedMessages();
  HWND list = form->lbBarsList->Handle();
  UINT saved = 3;
  SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &saved, 0);
  const struct {
    UINT Lines;
    short Delta;
    int ExpectedTop;
  } cases[] = {{2, -WHEEL_DELTA, 2}, {2, WHEEL_DELTA, 0}, {WHEEL_PAGESCROLL, -WHEEL_DELTA, -1}};
  for (const auto& c : cases) {
    SystemParametersInfoW(SPI_SETWHEELSCROLLLINES, c.Lines, nullptr, 0);
    // The wheel turned over the list while the Close button has the focus.
    const TPoint at = form->lbBarsList->ClientToScreen(TPoint(10, 10));
    Mouse({{at.X, at.Y, MOUSEEVENTF_WHEEL, c.Delta}});
    const int top = static_cast<int>(SendMessageW(list, LB_GETTOPINDEX, 0, 0));
    if (c.ExpectedTop >= 0) {
      EXPECT_EQ(top, c.ExpectedTop) << c.Lines;
    } else {
      // One page: the rows the list shows, not four thousand million lines.
      const int rows = form->lbBarsList->ClientHeight() / form->lbBarsList->ItemHeight();
      EXPECT_GE(top, rows - 1);
      EXPECT_LE(top, rows + 1);
    }
  }
  SystemParametersInfoW(SPI_SETWHEELSCROLLLINES, saved, nullptr, 0);
}

namespace {

// The customization form of a manager with one category, shown on its commands page, and
// the button that drops the category menu down.
struct TModifyButtonPage {
  TdxBarCustomizationForm* Custom = nullptr;
  TCheckableButton* Button = nullptr;
};
TModifyButtonPage ShowModifyButtonPage(TdxBarManager* AManager) {
  AManager->Categories()->Add(L"File");
  dxBarShowCustomizationForm(AManager, true);
  TModifyButtonPage page;
  page.Custom = dynamic_cast<TdxBarCustomizationForm*>(dxBarGetCustomizationForm());
  if (!page.Custom) return page;
  page.Custom->PageControl->SetActivePage(page.Custom->tsItems);
  PumpQueuedMessages();
  for (int i = 0; i < page.Custom->ComponentCount() && !page.Button; ++i)
    page.Button = dynamic_cast<TCheckableButton*>(page.Custom->Components(i));
  return page;
}

}  // namespace

TEST(TCustomizationFormDesignTest, TheModifyButtonDropsItsMenuDownAndIsDownWhileItShows) {
  auto form = MakeOwned<TDesignedCustForm>(nullptr);
  auto* manager = Make<TdxBarManager>(form.get());
  const TModifyButtonPage page = ShowModifyButtonPage(manager);
  TdxBarCustomizationForm* custom = page.Custom;
  TCheckableButton* button = page.Button;
  ASSERT_NE(custom, nullptr);
  ASSERT_NE(button, nullptr);
  // Its left edge follows its label.
  EXPECT_EQ(button->Left(), custom->LabelCategories->Left() + custom->LabelCategories->Width() + 5);

  // Where there is room the menu drops down from the button's bottom edge;
  // near the bottom of the screen it opens above the whole button.
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  for (const bool nearBottom : {false, true}) {
    SCOPED_TRACE(nearBottom ? "near the bottom" : "with room below");
    if (nearBottom) {
      custom->SetTop(custom->Top() + (work.bottom - 4) - button->ClientToScreen(TPoint(0, button->Height())).Y);
      PumpQueuedMessages();
    }
    bool downWhileOpen = false, menuShown = false, insertEnabled = true;
    RECT menu{};
    // A click on the button; then, inside the menu's own loop, a look at it and Esc.
    TInputScript script({[&] { return ClickControlInputs(button); },
                         [&] {
                           downWhileOpen = button->Down();
                           IdxBarControl* bar = custom->CategoriesPopupMenu->ItemLinks()->BarControl();
                           menuShown = bar && dynamic_cast<IdxBarSubMenuControl*>(bar->BarControlObject());
                           if (bar) GetWindowRect(bar->BarWindow(), &menu);
                           insertEnabled = custom->CategoriesInsert->Enabled();
                           return KeyInputs({{WORD(VK_ESCAPE), false}, {WORD(VK_ESCAPE), true}});
                         }});
    ASSERT_TRUE(script.Run(&ApplicationLoopStep));
    PumpQueuedMessages();
    EXPECT_TRUE(menuShown);
    EXPECT_TRUE(downWhileOpen);
    EXPECT_FALSE(button->Down());
    // The categories menu was set up before it showed: with the first category
    // selected, Insert is enabled.
    EXPECT_TRUE(insertEnabled);
    const TPoint top = button->ClientToScreen(TPoint(0, 0));
    if (nearBottom)
      EXPECT_LE(menu.bottom, top.Y);
    else
      EXPECT_GE(menu.top, top.Y + button->Height());
  }
  dxBarShowCustomizationForm(manager, false);
}

TEST_F(TCustomizationFormTest, TheHiddenKeyTipsPageListsTheMainMenusSelectableObjects) {
  auto texts = [](TTreeView* ATree) {
    std::vector<String> result;
    for (int i = 0; i < ATree->Items()->Count(); ++i)
      result.push_back(IntToStr(ATree->Items()->Item(i)->Level()) + L" " + ATree->Items()->Item(i)->Text());
    return result;
  };
  // Without a main menu the window has no root object: an empty tree.
  Manager->Customizing(true);
  ASSERT_NE(OpenForm(), nullptr);
  EXPECT_TRUE(texts(OpenForm()->tvKeyTips).empty());
  Manager->Customizing(false);

  Toolbar->SetIsMainMenu(true);
  PumpQueuedMessages();
  Manager->Customizing(true);
  TdxBarCustomizationForm* form = OpenForm();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(texts(form->tvKeyTips), (std::vector<String>{L"0 TdxBarButtonControl", L"0 TdxBarButtonControl"}));
  EXPECT_FALSE(form->TabSheet1->TabVisible());
}

// The host's designer tells its listeners of each selection the form's lists
// make; one that frees the designed form takes the manager and this form with
// it, and the click or key that selected ends there.
TEST(TCustomizationFormDesignTest, ADesignerListenerThatFreesTheDesignedFormEndsTheListInput) {
  enum TWay { wyToolbarRow, wyCommandRow, wyAllCommandsRow, wyGroupRow, wyInsertGroup, wyInsertCommand, wyDeleteCategory };
  for (TWay way :
       {wyToolbarRow, wyCommandRow, wyAllCommandsRow, wyGroupRow, wyInsertGroup, wyInsertCommand, wyDeleteCategory}) {
    SCOPED_TRACE(static_cast<int>(way));
    auto designer = MakeOwned<TTestFormDesigner>();
    auto* form = Make<TDesignedCustForm>(nullptr);
    auto* manager = Make<TdxBarManager>(form);
    manager->Categories()->Add(L"File");
    manager->AddToolBar();
    TdxBarButton* open = manager->AddButton();
    open->SetCaption(L"Open");
    open->SetShortCut(TextToShortCut(L"Ctrl+O"));
    open->SetCategory(0);
    manager->CreateGroup();
    dxBarShowCustomizationForm(manager, true);
    auto* custom = dynamic_cast<TdxBarCustomizationForm*>(dxBarGetCustomizationForm());
    ASSERT_NE(custom, nullptr);
    TListBox* list = way == wyToolbarRow                                ? custom->lbBarsList
                     : way == wyCommandRow || way == wyInsertCommand    ? custom->lbItems
                     : way == wyAllCommandsRow                          ? custom->LAllCommands
                     : way == wyDeleteCategory                          ? custom->lbCategories
                                                                        : custom->lbGroups;
    TWinControl* page = list->Parent();
    while (page && !dynamic_cast<TTabSheet*>(page)) page = page->Parent();
    ASSERT_NE(page, nullptr);
    custom->PageControl->SetActivePage(static_cast<TTabSheet*>(page));
    PumpQueuedMessages();
    ASSERT_GT(list->Items()->Count(), 0);
    struct TFreer : TObject {
      TObject* Target = nullptr;
      void Changed(TObject*) { TObject::Free(std::exchange(Target, nullptr)); }
    } freer;
    freer.Target = form;
    // Ins adds a group, or a command through its dialog, to the focused list
    // and selects it. The window left behind takes the activation, so the
    // key's end still reaches this thread.
    const bool insert = way == wyInsertGroup || way == wyInsertCommand;
    auto spare = MakeOwned<TForm>(nullptr, 0);
    if (insert) {
      // Out of the way of the rows clicked: the bottom-right corner of the screen.
      spare->SetBounds(GetSystemMetrics(SM_CXSCREEN) - 130, GetSystemMetrics(SM_CYSCREEN) - 90, 120, 80);
      spare->Show();
      ClickListRow(list, 0);
    }
    designer->SetOnSelectionChanged(TNotifyEvent::Bind<&TFreer::Changed>(&freer));
    {
      THeapGuard guard;
      std::optional<TModalScript<TdxBarItemAddEditor>> dialog;
      if (way == wyInsertCommand)
        dialog.emplace(std::vector<TModalScript<TdxBarItemAddEditor>::TStep>{
            [](TdxBarItemAddEditor* d) { return ClickControlInputs(d->BOk); }});
      if (insert) {
        TypeKeyInto(list, VK_INSERT);
      } else if (way == wyDeleteCategory) {
        // The category goes once the question is answered; the manager is selected first.
        const TMessageBoxFunction previous = SetMessageBoxFunction(&CustFormAnswerOk);
        PickFromModifyMenu(custom, custom->CategoriesPopupMenu, custom->CategoriesDelete);
        SetMessageBoxFunction(previous);
      } else
        ClickListRow(list, 0);
      PumpQueuedMessages();
    }
    designer->SetOnSelectionChanged({});
    EXPECT_EQ(freer.Target, nullptr);
    EXPECT_EQ(dxBarGetCustomizationForm(), nullptr);
    if (freer.Target) {
      dxBarShowCustomizationForm(manager, false);
      TObject::Free(form);
    }
  }
}

// A category edited on the form, or a group added, tells the host's designer,
// whose answer (its modified hook, or the name it makes up for the group) may
// free the designed form with the manager and this form: the edit ends there.
namespace {
TObject* gCustFormDesignerFrees = nullptr;
void CustFormModifiedFree(TCustomForm*) { TObject::Free(std::exchange(gCustFormDesignerFrees, nullptr)); }
class TFreeingNamesDesigner : public TTestFormDesigner {
 public:
  String UniqueName(const String& ABaseName) override {
    if (FreesOnName) TObject::Free(std::exchange(gCustFormDesignerFrees, nullptr));
    return TTestFormDesigner::UniqueName(ABaseName);
  }
  bool FreesOnName = false;
};
}  // namespace

TEST(TCustomizationFormDesignTest, ADesignerThatFreesTheDesignedFormAsACategoryOrGroupIsAddedEndsTheEdit) {
  enum TWay { wyAddCategory, wyInsertCategory, wyRenameCategory, wyCategoryVisible, wyAddGroup };
  for (TWay way : {wyAddCategory, wyInsertCategory, wyRenameCategory, wyCategoryVisible, wyAddGroup}) {
    SCOPED_TRACE(static_cast<int>(way));
    auto designer = MakeOwned<TFreeingNamesDesigner>();
    auto* form = Make<TDesignedCustForm>(nullptr);
    auto* manager = Make<TdxBarManager>(form);
    manager->Categories()->Add(L"File");
    manager->CreateGroup();
    dxBarShowCustomizationForm(manager, true);
    auto* custom = dynamic_cast<TdxBarCustomizationForm*>(dxBarGetCustomizationForm());
    ASSERT_NE(custom, nullptr);
    const bool group = way == wyAddGroup;
    custom->PageControl->SetActivePage(group ? custom->tsGroups : custom->tsItems);
    PumpQueuedMessages();
    // The window left behind takes the activation, so the input's end still reaches this thread.
    auto spare = MakeOwned<TForm>(nullptr, 0);
    spare->SetBounds(GetSystemMetrics(SM_CXSCREEN) - 130, GetSystemMetrics(SM_CYSCREEN) - 90, 120, 80);
    spare->Show();
    ClickListRow(group ? custom->lbGroups : custom->lbCategories, 0);
    TObjectWatch formAlive(form);
    gCustFormDesignerFrees = form;
    designer->FreesOnName = group;
    const TcxDesignerModifiedProc previous = cxSetDesignerModifiedProc(group ? nullptr : &CustFormModifiedFree);
    {
      THeapGuard guard;
      std::optional<TModalScript<TdxBarNameEd>> dialog;
      if (way == wyAddCategory || way == wyInsertCategory || way == wyRenameCategory)
        dialog.emplace(std::vector<TModalScript<TdxBarNameEd>::TStep>{[](TdxBarNameEd* d) {
          return JoinInputs({TypeIntoInputs(d->EName, L"Tools"), ClickControlInputs(d->BOK)});
        }});
      switch (way) {
        case wyAddCategory: PickFromModifyMenu(custom, custom->CategoriesPopupMenu, custom->CategoriesAdd); break;
        case wyInsertCategory: PickFromModifyMenu(custom, custom->CategoriesPopupMenu, custom->CategoriesInsert); break;
        case wyRenameCategory: PickFromModifyMenu(custom, custom->CategoriesPopupMenu, custom->CategoriesRename); break;
        case wyCategoryVisible: PickFromModifyMenu(custom, custom->CategoriesPopupMenu, custom->CategoriesVisible); break;
        case wyAddGroup: TypeKeyInto(custom->lbGroups, VK_INSERT); break;
      }
      PumpQueuedMessages();
    }
    cxSetDesignerModifiedProc(previous);
    EXPECT_EQ(gCustFormDesignerFrees, nullptr);
    gCustFormDesignerFrees = nullptr;
    EXPECT_FALSE(formAlive);
    EXPECT_EQ(dxBarGetCustomizationForm(), nullptr);
    if (formAlive) {
      dxBarShowCustomizationForm(manager, false);
      TObject::Free(form);
    }
  }
}

// Deleting on the form (a category with the commands in it, a category's
// commands, a command, a group, a toolbar) or moving (a command, a group's
// member, a category dragged over another row) tells the host's designer, whose modified hook may
// free the designed form with the manager, the commands on its toolbar and
// this form: the input ends there, and nothing freed is read.
TEST(TCustomizationFormDesignTest, ADeletionOrMoveWhoseDesignerFreesTheDesignedFormEndsTheInput) {
  enum TWay {
    wyDeleteCategory,
    wyClearCategory,
    wyDeleteCommand,
    wyMoveCommand,
    wyDeleteGroup,
    wyMoveGroupMember,
    wyDeleteToolbar,
    wyDragCategory
  };
  const char* const names[] = {"delete category", "clear category",      "delete command", "move command",
                               "delete group",    "move group member",   "delete toolbar", "drag category"};
  for (TWay way : {wyDeleteCategory, wyClearCategory, wyDeleteCommand, wyMoveCommand, wyDeleteGroup,
                   wyMoveGroupMember, wyDeleteToolbar, wyDragCategory}) {
    SCOPED_TRACE(names[way]);
    // A designer that echoes each selection to the form's lists, as the host's does: the
    // lists' actions follow the rows clicked.
    TListSyncDesigner designer;
    TListSyncDesigner::Current = &designer;
    TScopedHook<TdxBarDesignerLookup> lookup(dxBarDesignerLookup(), &TListSyncDesigner::Lookup);
    // Made inside the guard: a read of the freed manager, or of anything the form took
    // with it, faults.
    THeapGuard guard;
    auto* form = Make<TDesignedCustForm>(nullptr);
    auto* manager = Make<TdxBarManager>(form);
    manager->Categories()->Add(L"File");
    TdxBar* toolbar = manager->AddToolBar();
    TdxBarGroup* group = manager->CreateGroup();
    for (const wchar_t* caption : {L"Open", L"Save"}) {
      TdxBarButton* button = manager->AddButton();
      button->SetCaption(caption);
      button->SetCategory(1);
      toolbar->ItemLinks()->Add(button);
      group->Add(button);
    }
    dxBarShowCustomizationForm(manager, true);
    auto* custom = dynamic_cast<TdxBarCustomizationForm*>(dxBarGetCustomizationForm());
    ASSERT_NE(custom, nullptr);
    custom->PageControl->SetActivePage(way == wyDeleteGroup || way == wyMoveGroupMember ? custom->tsGroups
                                       : way == wyDeleteToolbar                         ? custom->tsToolbars
                                                                                        : custom->tsItems);
    PumpQueuedMessages();
    // The window left behind takes the activation, so the input's end still reaches this thread.
    auto spare = MakeOwned<TForm>(nullptr, 0);
    spare->SetBounds(GetSystemMetrics(SM_CXSCREEN) - 130, GetSystemMetrics(SM_CYSCREEN) - 90, 120, 80);
    spare->Show();
    TListBox* categories = custom->lbCategories;
    if (way == wyDeleteGroup) {
      ClickListRow(custom->lbGroups, 0);
    } else if (way == wyMoveGroupMember) {
      ClickListRow(custom->lbGroups, 0);
      ASSERT_EQ(custom->lbGroupItems->Items()->Count(), 2);
      ClickListRow(custom->lbGroupItems, 0);
    } else if (way == wyDeleteToolbar) {
      ClickListRow(custom->lbBarsList, 0);
    } else if (way != wyDragCategory) {
      // "File", whose commands the commands list then shows.
      ClickListRow(categories, 1);
      ASSERT_EQ(custom->lbItems->Items()->Count(), 2);
      if (way == wyDeleteCommand || way == wyMoveCommand) ClickListRow(custom->lbItems, 0);
    }
    auto rowPoint = [categories](int ARow) {
      const TRect r = categories->ItemRect(ARow);
      return categories->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
    };
    const TPoint from = rowPoint(1), to = rowPoint(0);
    TObjectWatch formAlive(form);
    gCustFormDesignerFrees = form;
    const TcxDesignerModifiedProc previous = cxSetDesignerModifiedProc(&CustFormModifiedFree);
    const TMessageBoxFunction previousBox = SetMessageBoxFunction(&CustFormAnswerOk);
    {
      switch (way) {
        case wyDeleteCategory: PickFromModifyMenu(custom, custom->CategoriesPopupMenu, custom->CategoriesDelete); break;
        case wyClearCategory: PickFromModifyMenu(custom, custom->CommandsPopupMenu, custom->CommandsClear); break;
        case wyDeleteCommand: TypeKeyInto(custom->lbItems, VK_DELETE); break;
        case wyMoveCommand: TypeKeyInto(custom->lbItems, VK_DOWN, true); break;
        case wyDeleteGroup: TypeKeyInto(custom->lbGroups, VK_DELETE); break;
        case wyMoveGroupMember: TypeKeyInto(custom->lbGroupItems, VK_DOWN, true); break;
        case wyDeleteToolbar: TypeKeyInto(custom->lbBarsList, VK_DELETE); break;
        case wyDragCategory: {
          // The press on "File" arms the drag; the move over "Default" carries it there.
          TInputScript script({[&] { return MouseInputs({{from.X, from.Y, 0}, {from.X, from.Y, MOUSEEVENTF_LEFTDOWN}}); },
                               [&] { return MouseInputs({{to.X, to.Y, 0}}); },
                               [&] { return MouseInputs({{to.X, to.Y, MOUSEEVENTF_LEFTUP}}); }});
          EXPECT_TRUE(script.Run(&ApplicationLoopStep));
          break;
        }
      }
      PumpQueuedMessages();
    }
    SetMessageBoxFunction(previousBox);
    cxSetDesignerModifiedProc(previous);
    EXPECT_EQ(gCustFormDesignerFrees, nullptr);
    gCustFormDesignerFrees = nullptr;
    EXPECT_FALSE(formAlive);
    EXPECT_EQ(dxBarGetCustomizationForm(), nullptr);
    EXPECT_EQ(GetCapture(), nullptr);
    if (formAlive) {
      dxBarShowCustomizationForm(manager, false);
      TObject::Free(form);
    }
    TListSyncDesigner::Current = nullptr;
  }
}

// Closing gives the designer back the selection it had when the form opened,
// one object after another; the designer's listener that frees the designed
// form as the first comes back takes the manager and the rest with it, and
// the form selected the freed command next.
TEST(TCustomizationFormDesignTest, ADesignerListenerThatFreesTheDesignedFormAsTheSelectionComesBackEndsIt) {
  auto* form = Make<TDesignedCustForm>(nullptr);
  auto* manager = Make<TdxBarManager>(form);
  TdxBar* bar = manager->AddToolBar();
  TdxBar* other = manager->AddToolBar();
  TdxBarButton* open = manager->AddButton();
  auto designer = MakeOwned<TTestFormDesigner>();
  designer->SelectObject(bar, soExclusive);
  designer->SelectObject(open, soAdd);
  ASSERT_EQ(designer->SelectionCount(), 2);
  dxBarShowCustomizationForm(manager, true);
  auto* custom = dynamic_cast<TdxBarCustomizationForm*>(dxBarGetCustomizationForm());
  ASSERT_NE(custom, nullptr);
  PumpQueuedMessages();
  designer->SelectObject(other, soExclusive);
  struct TFreer : TObject {
    TObject* Target = nullptr;
    void Changed(TObject*) { TObject::Free(std::exchange(Target, nullptr)); }
  } freer;
  freer.Target = form;
  designer->SetOnSelectionChanged(TNotifyEvent::Bind<&TFreer::Changed>(&freer));
  {
    THeapGuard guard;
    custom->BClose->Click();
    PumpQueuedMessages();
  }
  designer->SetOnSelectionChanged({});
  EXPECT_EQ(freer.Target, nullptr);
  EXPECT_EQ(dxBarGetCustomizationForm(), nullptr);
}

// The groups list's own change handler, the program's, frees the designed form
// as a group is renamed: the form, gone with it, refreshes no group rows.
TEST(TCustomizationFormDesignTest, AGroupListsOwnChangeHandlerThatFreesTheDesignedFormEndsTheRefresh) {
  auto* host = Make<TDesignedCustForm>(nullptr);
  auto* manager = Make<TdxBarManager>(host);
  TdxBarGroup* group = manager->CreateGroup();
  struct TFreer : TObject {
    TObject* Target = nullptr;
    void Changed(TObject*, TComponent*, TcxComponentCollectionNotification) {
      TObject::Free(std::exchange(Target, nullptr));
    }
  } freer;
  manager->GroupList()->OnComponentListChanged = TcxComponentListChangeEvent::Bind<&TFreer::Changed>(&freer);
  dxBarShowCustomizationForm(manager, true);
  auto* custom = dynamic_cast<TdxBarCustomizationForm*>(dxBarGetCustomizationForm());
  ASSERT_NE(custom, nullptr);
  custom->PageControl->SetActivePage(custom->tsGroups);
  PumpQueuedMessages();
  ASSERT_EQ(custom->lbGroups->Items()->Count(), 1);
  freer.Target = host;
  {
    THeapGuard guard;
    group->SetName(L"grpFile");
    PumpQueuedMessages();
  }
  EXPECT_EQ(freer.Target, nullptr);
  EXPECT_EQ(dxBarGetCustomizationForm(), nullptr);
}

// A click on the modify button while its menu is open closes the menu: the
// press that closed it does not open it again, and the button is up.
TEST(TCustomizationFormDesignTest, TheModifyButtonClickedWhileItsMenuIsOpenClosesIt) {
  auto form = MakeOwned<TDesignedCustForm>(nullptr);
  auto* manager = Make<TdxBarManager>(form.get());
  const TModifyButtonPage page = ShowModifyButtonPage(manager);
  TdxBarCustomizationForm* custom = page.Custom;
  TCheckableButton* button = page.Button;
  ASSERT_NE(custom, nullptr);
  ASSERT_NE(button, nullptr);
  const auto menuShown = [custom] {
    IdxBarControl* bar = custom->CategoriesPopupMenu->ItemLinks()->BarControl();
    return bar && IsWindowVisible(bar->BarWindow());
  };
  bool openedDown = false, reopened = false;
  // The first click opens the menu; inside its loop the second click lands on
  // the button; a menu open again after it is closed with Esc.
  TInputScript script({[&] { return ClickControlInputs(button); },
                       [&] {
                         openedDown = menuShown() && button->Down();
                         return ClickControlInputs(button);
                       },
                       [&] {
                         reopened = menuShown() || button->Down();
                         return reopened ? KeyInputs({{WORD(VK_ESCAPE), false}, {WORD(VK_ESCAPE), true}})
                                         : std::vector<INPUT>{};
                       }});
  ASSERT_TRUE(script.Run(&ApplicationLoopStep));
  PumpQueuedMessages();
  EXPECT_TRUE(openedDown);
  EXPECT_FALSE(reopened);
  EXPECT_FALSE(button->Down());
  EXPECT_FALSE(menuShown());
  dxBarShowCustomizationForm(manager, false);
}

namespace {

// Switches customizing off again from the manager's OnShowCustomizingForm,
// as a program that declines the customization does.
struct TCustomizingDecliner : TObject {
  TdxBarManager* Manager = nullptr;
  int Calls = 0;
  void Shown(TObject*) {
    ++Calls;
    Manager->Customizing(false);
  }
};

}  // namespace

TEST_F(TCustomizationFormTest, AnOnShowCustomizingFormThatSwitchesCustomizingOffOpensNoForm) {
  TCustomizingDecliner decliner;
  decliner.Manager = Manager;
  TChangeCounter hidden;
  Manager->OnShowCustomizingForm = TNotifyEvent::Bind<&TCustomizingDecliner::Shown>(&decliner);
  Manager->OnHideCustomizingForm = hidden.Event();
  DoubleClickTopDock();
  PumpQueuedMessages();
  EXPECT_EQ(decliner.Calls, 1);
  EXPECT_EQ(hidden.Count, 1);
  EXPECT_FALSE(Manager->IsRunTimeCustomizing());
  EXPECT_EQ(dxBarGetCustomizationForm(), nullptr);
  EXPECT_TRUE(IsWindowEnabled(Form->Handle()));
}

namespace {

// Switches customizing back on from the manager's OnHideCustomizingForm, once,
// as a program that keeps the user customizing does.
struct TCustomizingKeeper : TObject {
  TdxBarManager* Manager = nullptr;
  int Calls = 0;
  void Hidden(TObject*) {
    if (++Calls == 1) Manager->Customizing(true);
  }
};

}  // namespace

// The merges set aside while the user customizes come back only when the
// customization really ends, not under a form the hide handler opened again.
TEST(TCustomizationMergeTest, AnOnHideCustomizingFormThatSwitchesCustomizingOnKeepsTheMergesAside) {
  TObjectPtr<TCustomizedForm> main(Make<TCustomizedForm>(nullptr)), child(Make<TCustomizedForm>(nullptr));
  auto* mainManager = Make<TdxBarManager>(static_cast<TComponent*>(main.get()));
  auto* childManager = Make<TdxBarManager>(static_cast<TComponent*>(child.get()));
  TdxBar* menu = nullptr;
  for (TdxBarManager* manager : {mainManager, childManager}) {
    TdxBar* bar = manager->AddToolBar();
    bar->SetCaption(L"Menu");
    bar->SetDockingStyle(dsTop);
    bar->SetVisible(true);
    bar->ItemLinks()->Add(manager->AddButton());
    if (manager == mainManager) menu = bar;
  }
  mainManager->Merge(childManager, false);
  ASSERT_EQ(menu->ItemLinks()->Count(), 2);
  TCustomizingKeeper keeper;
  keeper.Manager = mainManager;
  mainManager->OnHideCustomizingForm = TNotifyEvent::Bind<&TCustomizingKeeper::Hidden>(&keeper);
  mainManager->Customizing(true);
  ASSERT_EQ(menu->ItemLinks()->Count(), 1);
  mainManager->Customizing(false);
  EXPECT_EQ(keeper.Calls, 1);
  ASSERT_TRUE(mainManager->IsRunTimeCustomizing());
  EXPECT_NE(dxBarGetCustomizationForm(), nullptr);
  EXPECT_EQ(menu->ItemLinks()->Count(), 1);
  mainManager->Customizing(false);
  EXPECT_EQ(keeper.Calls, 2);
  EXPECT_EQ(dxBarGetCustomizationForm(), nullptr);
  EXPECT_EQ(menu->ItemLinks()->Count(), 2);
  PumpQueuedMessages();
}
