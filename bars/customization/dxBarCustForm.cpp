/*
 * Runs the customization dialog: it fills the pages from the bar manager, keeps the lists in step
 * with the manager and the designer, and writes the user's choices back. List refreshes arrive as
 * messages in replaced window procedures, which fill rows, apply a selection or update actions and
 * then pass the message on; clicks travel the other way, through PushListBoxSelection. The form
 * borrows manager events and window procedures in AfterConstruction and PreparePages, and returns
 * them in ClearItemLinkEvents and RestoreManagerHandlers. Program and designer handlers may free
 * the form in the middle of a call, so methods that run them watch the objects they still need.
 */
#include "bars/customization/dxBarCustForm.h"

#include "bars/controls/dxBarAccessibility.h"
#include "bars/customization/dxBarAddGroupItemsEd.h"
#include "bars/model/dxBarComponents.h"
#include "bars/model/dxBarItem.h"
#include "bars/model/dxBarSelection.h"
#include "bars/model/dxBarManager.h"
#include "bars/model/dxBarRoutines.h"
#include "bars/model/dxBarStrs.h"
#include "bars/model/dxBarToolbars.h"
#include "platform/core/StringLists.h"
#include "platform/core/SysUtils.h"
#include "platform/core/Lists.h"
#include "platform/gui/ActnList.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Menus.h"
#include "platform/gui/StdCtrls.h"


// Fields and handlers are published under the strings below. A string is separate from the
// member's C++ name, so renaming one does not rename the other, and whatever looks a member up by
// name depends on the string.
BEGIN_CLASS(TdxBarCustomizationForm, TdxBarCustomCustomizationForm, nullptr)
  using F = TdxBarCustomizationForm;
  b.Field(L"PageControl", &F::PageControl);
  b.Field(L"tsToolbars", &F::tsToolbars);
  b.Field(L"tsItems", &F::tsItems);
  b.Field(L"tsOptions", &F::tsOptions);
  b.Field(L"tsCommands", &F::tsCommands);
  b.Field(L"tsGroups", &F::tsGroups);
  b.Field(L"TabSheet1", &F::TabSheet1);
  b.Field(L"LabelToobars", &F::LabelToobars);
  b.Field(L"lbBarsList", &F::lbBarsList);
  b.Field(L"BBarNew", &F::BBarNew);
  b.Field(L"BBarRename", &F::BBarRename);
  b.Field(L"BBarDelete", &F::BBarDelete);
  b.Field(L"BBarReset", &F::BBarReset);
  b.Field(L"LabelCategories", &F::LabelCategories);
  b.Field(L"LabelCommands", &F::LabelCommands);
  b.Field(L"CategoriesPopupButtonPlace", &F::CategoriesPopupButtonPlace);
  b.Field(L"CommandsPopupButtonPlace", &F::CommandsPopupButtonPlace);
  b.Field(L"lbCategories", &F::lbCategories);
  b.Field(L"lbItems", &F::lbItems);
  b.Field(L"LabelDescription", &F::LabelDescription);
  b.Field(L"Bevel1", &F::Bevel1);
  b.Field(L"DescriptionLabel", &F::DescriptionLabel);
  b.Field(L"StandardOptionsPanel", &F::StandardOptionsPanel);
  b.Field(L"CBLargeIcons", &F::CBLargeIcons);
  b.Field(L"CBHint1", &F::CBHint1);
  b.Field(L"CBHint2", &F::CBHint2);
  b.Field(L"LabelMenuAnimations", &F::LabelMenuAnimations);
  b.Field(L"ComboBoxMenuAnimations", &F::ComboBoxMenuAnimations);
  b.Field(L"EnhancedOptionsPanel", &F::EnhancedOptionsPanel);
  b.Field(L"Label3", &F::Label3);
  b.Field(L"Bevel3", &F::Bevel3);
  b.Field(L"CBMenusShowRecentItemsFirst", &F::CBMenusShowRecentItemsFirst);
  b.Field(L"CBShowFullMenusAfterDelay", &F::CBShowFullMenusAfterDelay);
  b.Field(L"BResetUsageData", &F::BResetUsageData);
  b.Field(L"Label2", &F::Label2);
  b.Field(L"Bevel2", &F::Bevel2);
  b.Field(L"CBLargeIconsEx", &F::CBLargeIconsEx);
  b.Field(L"CBHint1Ex", &F::CBHint1Ex);
  b.Field(L"CBHint2Ex", &F::CBHint2Ex);
  b.Field(L"Label1", &F::Label1);
  b.Field(L"ComboBoxMenuAnimationsEx", &F::ComboBoxMenuAnimationsEx);
  b.Field(L"LAllCommands", &F::LAllCommands);
  b.Field(L"CBShowCommandsWithShortCut", &F::CBShowCommandsWithShortCut);
  b.Field(L"lbGroups", &F::lbGroups);
  b.Field(L"lbGroupItems", &F::lbGroupItems);
  b.Field(L"tvKeyTips", &F::tvKeyTips);
  b.Field(L"Panel1", &F::Panel1);
  b.Field(L"PanelRight", &F::PanelRight);
  b.Field(L"BClose", &F::BClose);
  b.Field(L"BHelp", &F::BHelp);
  b.Field(L"alGroupCustomize", &F::alGroupCustomize);
  b.Field(L"aAddGroup", &F::aAddGroup);
  b.Field(L"aDeleteGroup", &F::aDeleteGroup);
  b.Field(L"aMoveUpGroup", &F::aMoveUpGroup);
  b.Field(L"aMoveDownGroup", &F::aMoveDownGroup);
  b.Field(L"aAddGroupItem", &F::aAddGroupItem);
  b.Field(L"aDeleteGroupItem", &F::aDeleteGroupItem);
  b.Field(L"aMoveUpGroupItem", &F::aMoveUpGroupItem);
  b.Field(L"aMoveDownGroupItem", &F::aMoveDownGroupItem);
  b.Method<&F::aAddGroupExecute>(L"aAddGroupExecute");
  b.Method<&F::aDeleteGroupExecute>(L"aDeleteGroupExecute");
  b.Method<&F::aMoveGroupExecute>(L"aMoveGroupExecute");
  b.Method<&F::aAddGroupItemExecute>(L"aAddGroupItemExecute");
  b.Method<&F::aDeleteGroupItemExecute>(L"aDeleteGroupItemExecute");
  b.Method<&F::aMoveGroupItemExecute>(L"aMoveGroupItemExecute");
  b.Method<&F::lbGroupsClick>(L"lbGroupsClick");
  b.Method<&F::lbGroupsKeyDown>(L"lbGroupsKeyDown");
  b.Method<&F::lbGroupItemsClick>(L"lbGroupItemsClick");
  b.Method<&F::lbGroupItemsKeyDown>(L"lbGroupItemsKeyDown");
  b.Method<&F::lbGroupsMeasureItem>(L"lbGroupsMeasureItem");
  b.Method<&F::lbGroupsDrawItem>(L"lbGroupsDrawItem");
  b.Method<&F::LAllCommandsDrawItem>(L"LAllCommandsDrawItem");
  b.Method<&F::LAllCommandsClick>(L"LAllCommandsClick");
  b.Method<&F::LAllCommandsKeyDown>(L"LAllCommandsKeyDown");
  b.Method<&F::CBShowCommandsWithShortCutClick>(L"CBShowCommandsWithShortCutClick");
  b.Method<&F::lbBarsListClick>(L"lbBarsListClick");
  b.Method<&F::lbBarsListDrawItem>(L"lbBarsListDrawItem");
  b.Method<&F::lbCategoriesClick>(L"lbCategoriesClick");
  b.Method<&F::lbItemsClick>(L"lbItemsClick");
  b.Method<&F::lbItemsDrawItem>(L"lbItemsDrawItem");
  b.Method<&F::CBMenusShowRecentItemsFirstClick>(L"CBMenusShowRecentItemsFirstClick");
  b.Method<&F::CBShowFullMenusAfterDelayClick>(L"CBShowFullMenusAfterDelayClick");
  b.Method<&F::BResetUsageDataClick>(L"BResetUsageDataClick");
  b.Method<&F::CBLargeIconsClick>(L"CBLargeIconsClick");
  b.Method<&F::CBHint1Click>(L"CBHint1Click");
  b.Method<&F::CBHint1ExClick>(L"CBHint1ExClick");
  b.Method<&F::CBHint2Click>(L"CBHint2Click");
  b.Method<&F::ComboBoxMenuAnimationsClick>(L"ComboBoxMenuAnimationsClick");
  b.Method<&F::BCloseClick>(L"BCloseClick");
  b.Method<&F::BHelpClick>(L"BHelpClick");
END_CLASS

TdxBarCustomizationForm::TdxBarCustomizationForm(TdxBarManager* ABarManager)
    : TdxBarCustomCustomizationForm(ABarManager), FSelectedGroupItems(Make<TdxBarComponentList>()) {}

// The manager's events go back before the form's own parts are freed, so the manager is not left
// calling a form that no longer exists. If RestoreManagerHandlers already returned them, the call
// does nothing.
TdxBarCustomizationForm::~TdxBarCustomizationForm() {
  ClearItemLinkEvents();
  FreeAndNil(FSelectedGroupItems);
}

void TdxBarCustomizationForm::ClearItemLinkEvents() {
  // The flag is lowered by the same step that reads it, so a second call returns at once and
  // cannot overwrite events the program has set since.
  if (!std::exchange(FItemLinkEventsTaken, false) || !BarManager) return;
  // The designed form is stored with the handlers bound to these events:
  // they come back, unless the designer gave an event another one meanwhile.
  const auto refresh = TdxBarItemLinkEvent::Bind<&TdxBarCustomizationForm::ItemLinkChanged>(this);
  // Each event is judged by itself. If only OnItemLinkChange was given another handler while the
  // form was up, that one stays and the add and delete events get their saved handlers back.
  for (auto [event, old] : {std::pair{&BarManager->OnItemLinkAdd, &FItemLinkAddOld},
                            std::pair{&BarManager->OnItemLinkChange, &FItemLinkChangeOld},
                            std::pair{&BarManager->OnItemLinkDelete, &FItemLinkDeleteOld}})
    if (*event == refresh) *event = std::exchange(*old, TdxBarItemLinkEvent());
}

void TdxBarCustomizationForm::AfterConstruction() {
  TdxBarCustomCustomizationForm::AfterConstruction();
  // PreparePages makes this tab visible only while designing, so it has to run before this test.
  // At run time the three link events are left with the program's handlers.
  if (tsCommands->TabVisible()) {
    const auto refresh = TdxBarItemLinkEvent::Bind<&TdxBarCustomizationForm::ItemLinkChanged>(this);
    FItemLinkAddOld = std::exchange(BarManager->OnItemLinkAdd, refresh);
    FItemLinkChangeOld = std::exchange(BarManager->OnItemLinkChange, refresh);
    FItemLinkDeleteOld = std::exchange(BarManager->OnItemLinkDelete, refresh);
    FItemLinkEventsTaken = true;
  }
}

// The refresh is posted, not done here, because the event comes while the link is still being
// added, changed or deleted.
void TdxBarCustomizationForm::ItemLinkChanged(TdxBarManager*, TdxBarItemLink*) { PostRefresh(LAllCommands); }

// ---------------------------------------------------------------------------
// Pages
// ---------------------------------------------------------------------------

void TdxBarCustomizationForm::ReplacePlaceHolder(TPanel*& APlace, TLabel* ALabel, TdxBarPopupMenu* AMenu) {
  // The panel only marks where the drop-down button goes. While designing, a button takes over its
  // bounds and parent; at run time the panel just disappears.
  if (BarManager->Designing()) {
    auto* button = Make<TCheckableButton>(this);
    button->SetDropDownMenu(AMenu);
    button->SetCaption(cxLookUpResourceString(&dxSBAR_MODIFY));
    button->SetBounds(APlace->Left(), APlace->Top(), APlace->Width(), APlace->Height());
    button->SetParent(APlace->Parent());
    button->AdjustWithControl(ALabel);
  }
  // APlace refers to the form's field, which is set to nil before the panel is freed, so the field
  // does not keep a dangling pointer.
  TObject::Free(std::exchange(APlace, nullptr));
}

// The texts must stay in the order of TdxBarMenuAnimations: UpdateOptions sets the row from the
// enum's value, and ComboBoxMenuAnimationsClick casts the row back to it.
void TdxBarCustomizationForm::FillAnimationsCombo(TComboBox* ACombo) {
  TStrings* items = ACombo->Items();
  items->BeginUpdate();
  {
    TFinally done{[items] { items->EndUpdate(); }};
    items->Clear();
    for (const TResStringRec* text :
         {&dxSBAR_MENUANIM1, &dxSBAR_MENUANIM2, &dxSBAR_MENUANIM3, &dxSBAR_MENUANIM4, &dxSBAR_MENUANIM5})
      items->Add(cxLookUpResourceString(text));
  }
  // The form's canvas does the measuring, so it first takes the combo's font. The combo ends up 54
  // pixels wider than its longest text: 100 pixels of text give a width of 154.
  TCanvas* canvas = Canvas();
  canvas->Font()->Assign(ACombo->Font());
  int widest = 0;
  for (int i = 0; i < items->Count(); ++i) widest = std::max(widest, canvas->TextWidth(items->Get(i)));
  ACombo->SetWidth(widest + 54);
}

// Must run only once for a form. A second run would save this form's own window procedures as the
// previous ones, which would then call themselves without end, and the place-holder panels it
// needs would already be gone.
void TdxBarCustomizationForm::PreparePages() {
  const bool designing = BarManager->Designing();
  TCanvas* canvas = Canvas();
  // Buttons.
  BResetUsageData->SetEnabled(!designing);
  BClose->SetCaption(cxLookUpResourceString(&dxSBAR_CLOSE));
  canvas->Font()->Assign(BClose->Font());
  // The accelerator marks are taken out before measuring because they are not drawn as characters.
  // A caption of 31 pixels gives a width of 80; with a panel 600 wide and a right part of 90, the
  // button then starts at 600 - 90 - 80 = 430.
  BClose->SetWidth(canvas->TextWidth(dxBarRemoveAccelChars(BClose->Caption())) + 49);
  BClose->SetLeft(Panel1->Width() - PanelRight->Width() - BClose->Width());
  UpdateHelpButton();
  // Toolbars page.
  // Through its action: the action's next change (its enabled state follows
  // the selection) would show the button again.
  aResetToolBar->SetVisible(!designing && BarManager->ReadingAllowsReset());
  BBarReset->SetVisible(aResetToolBar->Visible());
  LabelToobars->SetCaption(cxLookUpResourceString(&dxSBAR_TOOLBARS));
  LabelToobars->SetFocusControl(lbBarsList);
  tsToolbars->SetCaption(cxLookUpResourceString(&dxSBAR_TABSHEET1));
  // Commands page.
  tsItems->SetCaption(cxLookUpResourceString(&dxSBAR_TABSHEET2));
  LabelCommands->SetFocusControl(lbItems);
  ReplacePlaceHolder(CategoriesPopupButtonPlace, LabelCategories, CategoriesPopupMenu);
  ReplacePlaceHolder(CommandsPopupButtonPlace, LabelCommands, CommandsPopupMenu);
  LabelCategories->SetCaption(cxLookUpResourceString(&dxSBAR_CATEGORIES));
  LabelCommands->SetCaption(cxLookUpResourceString(&dxSBAR_COMMANDS));
  LabelDescription->SetCaption(cxLookUpResourceString(&dxSBAR_DESCRIPTION));
  // Options page.
  tsOptions->SetCaption(cxLookUpResourceString(&dxSBAR_TABSHEET3));
  // The style picks which of two panels gets its captions now. The enhanced one has its own copies
  // of the option boxes, with names ending in Ex.
  const bool standard = BarManager->GetPaintStyle() == bmsStandard;
  TLabel* animationsLabel = standard ? LabelMenuAnimations : Label1;
  TComboBox* animations = standard ? ComboBoxMenuAnimations : ComboBoxMenuAnimationsEx;
  if (standard) {
    CBLargeIcons->SetCaption(cxLookUpResourceString(&dxSBAR_LARGEICONS));
    CBHint1->SetCaption(cxLookUpResourceString(&dxSBAR_HINTOPT1));
    CBHint2->SetCaption(cxLookUpResourceString(&dxSBAR_HINTOPT2));
  } else {
    Label3->SetCaption(cxLookUpResourceString(&dxSBAR_PERSMENUSANDTOOLBARS));
    CBMenusShowRecentItemsFirst->SetCaption(cxLookUpResourceString(&dxSBAR_MENUSSHOWRECENTITEMS));
    CBShowFullMenusAfterDelay->SetCaption(cxLookUpResourceString(&dxSBAR_SHOWFULLMENUSAFTERDELAY));
    BResetUsageData->SetCaption(cxLookUpResourceString(&dxSBAR_RESETUSAGEDATA));
    canvas->Font()->Assign(BResetUsageData->Font());
    BResetUsageData->SetWidth(canvas->TextWidth(dxBarRemoveAccelChars(BResetUsageData->Caption())) + 17);
    Label2->SetCaption(cxLookUpResourceString(&dxSBAR_OTHEROPTIONS));
    CBLargeIconsEx->SetCaption(cxLookUpResourceString(&dxSBAR_LARGEICONS));
    CBHint1Ex->SetCaption(cxLookUpResourceString(&dxSBAR_HINTOPT1));
    CBHint2Ex->SetCaption(cxLookUpResourceString(&dxSBAR_HINTOPT2));
  }
  animationsLabel->SetCaption(cxLookUpResourceString(&dxSBAR_MENUANIMATIONS));
  // The combo moves only when the caption would come within 10 pixels of it. A label at 10 with a
  // width of 120 needs the combo at 140 or beyond: one at 130 moves to 140, one at 150 stays.
  if (animations->Left() < animationsLabel->Left() + animationsLabel->Width() + 10)
    animations->SetLeft(animationsLabel->Left() + animationsLabel->Width() + 10);
  // Both combos get all five animations: a later style change shows the
  // other panel, whose combo must still hold the manager's choice.
  FillAnimationsCombo(ComboBoxMenuAnimations);
  FillAnimationsCombo(ComboBoxMenuAnimationsEx);
  // Design-only pages; the key tips page stays hidden.
  FAllCommandListBoxOldWndProc = LAllCommands->WindowProc;
  // The previous procedure is saved before it is replaced, here and for the two lists below, since
  // each replacement passes its messages on to it.
  LAllCommands->WindowProc = TWndMethod::Bind<&TdxBarCustomizationForm::AllCommandsWndProc>(this);
  tsCommands->SetTabVisible(designing);
  FGroupListBoxOldWndProc = lbGroups->WindowProc;
  lbGroups->WindowProc = TWndMethod::Bind<&TdxBarCustomizationForm::GroupsWndProc>(this);
  FGroupItemListBoxOldWndProc = lbGroupItems->WindowProc;
  lbGroupItems->WindowProc = TWndMethod::Bind<&TdxBarCustomizationForm::GroupItemsWndProc>(this);
  FGroupsOldChangeEvent = BarManager->GroupList()->OnComponentListChanged;
  // This takes the place of the handler saved just above, which HandleGroupsChanged calls first,
  // so the program still hears of group changes.
  BarManager->GroupList()->OnComponentListChanged =
      TcxComponentListChangeEvent::Bind<&TdxBarCustomizationForm::HandleGroupsChanged>(this);
  tsGroups->SetTabVisible(designing);
  TabSheet1->SetTabVisible(false);
  FillKeyTips();
  // The section lines start after their captions.
  for (auto [bevel, label] : {std::pair{Bevel1, LabelDescription}, std::pair{Bevel3, Label3}, std::pair{Bevel2, Label2}}) {
    // The right end is worked out before the bounds change, so that only the left end moves. A
    // line from 10 to 310 beside a label ending at 80 becomes one from 80 with a width of 230.
    const int right = bevel->Left() + bevel->Width();
    const int left = label->Left() + label->Width();
    bevel->SetBounds(left, bevel->Top(), right - left, bevel->Height());
  }
}

void TdxBarCustomizationForm::UpdateOptions() {
  // Setting a box or combo may run its click handler. The flag keeps those handlers from writing
  // half-loaded values back to the manager, and it is lowered even if a setter throws.
  FLoadingOptions = true;
  TFinally done{[this] { FLoadingOptions = false; }};
  const bool standard = BarManager->GetPaintStyle() == bmsStandard;
  // Only one panel is shown, but the controls of both are loaded below, so a change of paint style
  // finds the other panel up to date.
  StandardOptionsPanel->SetVisible(standard);
  EnhancedOptionsPanel->SetVisible(!standard);
  CBMenusShowRecentItemsFirst->SetChecked(BarManager->MenusShowRecentItemsFirst());
  CBShowFullMenusAfterDelay->SetChecked(BarManager->ShowFullMenusAfterDelay());
  CBShowFullMenusAfterDelay->SetEnabled(CBMenusShowRecentItemsFirst->Checked());
  CBLargeIcons->SetChecked(BarManager->LargeIcons());
  CBLargeIconsEx->SetChecked(BarManager->LargeIcons());
  CBHint1->SetChecked(BarManager->ShowHint());
  CBHint1Ex->SetChecked(BarManager->ShowHint());
  CBHint2->SetChecked(BarManager->ShowShortCutInHint());
  CBHint2Ex->SetChecked(BarManager->ShowShortCutInHint());
  CBHint2Ex->SetEnabled(CBHint1Ex->Checked());
  ComboBoxMenuAnimations->SetItemIndex(static_cast<int>(BarManager->MenuAnimations()));
  ComboBoxMenuAnimationsEx->SetItemIndex(static_cast<int>(BarManager->MenuAnimations()));
}

void TdxBarCustomizationForm::UpdateHelpButton() {
  BHelp->SetGlyph(BarManager->HelpButtonGlyph());
  BHelp->SetVisible(BarManager->ShowHelpButton());
}

void TdxBarCustomizationForm::ShowItemDescription(const String& AText) { DescriptionLabel->SetCaption(AText); }

void TdxBarCustomizationForm::DesignSelectionChanged(TObject*) {
  // A manager whose form is being freed drops its selection as its toolbars and
  // items go, which its lists still show: they are left as they are until the
  // manager closes this form.
  if ((Application && Application->ComponentState().Contains(csDestroying)) ||
      ComponentState().Contains(csDestroying) || (BarManager && BarManager->IsDestroying()))
    return;
  // The group items list is left out because the form, not the designer, keeps its selection, in
  // FSelectedGroupItems.
  for (TListBox* list : {lbBarsList, lbItems, LAllCommands, lbGroups})
    if (list) PullDesignerSelection(list);
}

void TdxBarCustomizationForm::SelectPage(int APageIndex) { PageControl->SetActivePageIndex(APageIndex); }

void TdxBarCustomizationForm::SwitchToItemsPage() { PageControl->SetActivePage(tsItems); }

// ---------------------------------------------------------------------------
// Lists
// ---------------------------------------------------------------------------

void TdxBarCustomizationForm::RefreshListBox(TListBox* AListBox) {
  if (!AListBox) return;
  // A nil component asks for the whole list to be filled again; a given component would concern
  // its own row.
  SynchronizeListBox(AListBox, nullptr, ccnChanged);
  // The commands list shows the selected category's commands.
  if (AListBox == lbCategories) SynchronizeListBox(lbItems, nullptr, ccnChanged);
}

// Categories come before items, since the items list shows the selected category. The group items
// list needs no entry here: it is filled again when the groups list gets its update-events
// message.
void TdxBarCustomizationForm::RefreshListBoxes() {
  for (TListBox* list : {lbBarsList, lbCategories, lbItems, LAllCommands, lbGroups})
    SynchronizeListBox(list, nullptr, ccnChanged);
}

// Takes back what PreparePages borrowed, after the base has returned its own. A window procedure
// is restored only if one was saved, so a list that was never hooked keeps the procedure it has.
void TdxBarCustomizationForm::RestoreManagerHandlers() {
  TdxBarCustomCustomizationForm::RestoreManagerHandlers();
  if (BarManager) BarManager->GroupList()->OnComponentListChanged = FGroupsOldChangeEvent;
  // A form that lets go of its manager early does not leave these bound to it.
  if (dxBarGetCustomizationForm() != this) ClearItemLinkEvents();
  if (LAllCommands && FAllCommandListBoxOldWndProc) LAllCommands->WindowProc = FAllCommandListBoxOldWndProc;
  if (lbGroups && FGroupListBoxOldWndProc) lbGroups->WindowProc = FGroupListBoxOldWndProc;
  if (lbGroupItems && FGroupItemListBoxOldWndProc) lbGroupItems->WindowProc = FGroupItemListBoxOldWndProc;
}

// ---------------------------------------------------------------------------
// Key tips (a page whose tab stays hidden)
// ---------------------------------------------------------------------------

namespace {

// Only selectable helpers get a node; the others are passed through, and their children hang from
// the nearest selectable ancestor. A non-selectable bar with two selectable buttons therefore adds
// two nodes directly under AParent.
void CustFormAddKeyTipNodes(TTreeNodes* ANodes, TdxBarAccessibilityHelper* AHelper, TTreeNode* AParent) {
  for (int i = 0; i < AHelper->ChildCount(); ++i) {
    TdxBarAccessibilityHelper* child = AHelper->ChildByIndex(i);
    if (!child) continue;
    TTreeNode* node = AParent;
    if (child->Selectable()) {
      TObject* owner = child->OwnerObject();
      node = ANodes->AddChild(AParent, owner ? owner->ClassName() : String());
    }
    CustFormAddKeyTipNodes(ANodes, child, node);
  }
}

}  // namespace

void TdxBarCustomizationForm::FillKeyTips() {
  TWinControl* owner = BarManager->OwnerControl();
  // The handle is tested for first because asking a control for its handle would create the window
  // just to look for key tips.
  if (!owner || !owner->HandleAllocated()) return;
  auto* root = dynamic_cast<TdxBarAccessibilityHelper*>(dxBarRootAccessibleForWindow(owner->Handle()));
  IdxBarKeyTipWindowsManager* windows = nullptr;
  // Only the yes or no answer is used; the windows reference is there because the call has to
  // return one.
  if (root && root->KeyTipsAvailable(windows)) CustFormAddKeyTipNodes(tvKeyTips->Items(), root, nullptr);
}

// ---------------------------------------------------------------------------
// Groups (design time)
// ---------------------------------------------------------------------------

namespace {

// Objects come in row order, and a row without an object contributes nil, so callers cast each
// entry before using it.
std::vector<TObject*> CustFormSelectedObjects(TListBox* AList) {
  std::vector<TObject*> selected;
  for (int i = 0; i < AList->Items()->Count(); ++i)
    if (AList->GetSelected(i)) selected.push_back(AList->Items()->GetObject(i));
  return selected;
}

}  // namespace

TdxBarGroup* TdxBarCustomizationForm::SelectedGroup() {
  const std::vector<TObject*> selected = CustFormSelectedObjects(lbGroups);
  // The answer is nil for no selection and also for two or more groups. The group items list is
  // then empty and adding an item is disabled.
  return selected.size() == 1 ? dynamic_cast<TdxBarGroup*>(selected[0]) : nullptr;
}

void TdxBarCustomizationForm::UpdateGroupItemActions() {
  aAddGroupItem->SetEnabled(SelectedGroup() != nullptr);
  // The add action is passed as nil because it depends on the groups list, which the line above
  // has checked, and not on the rows selected in this list.
  UpdateListActions(lbGroupItems, nullptr, aDeleteGroupItem, aMoveUpGroupItem, aMoveDownGroupItem);
}

namespace {

// Row LParam of the list shows the component in WParam.
void CustFormRewriteGroupRow(TListBox* AList, const TMessage& Message) {
  TStrings* rows = AList->Items();
  const int row = static_cast<int>(Message.LParam);
  auto* component = dynamic_cast<TComponent*>(reinterpret_cast<TObject*>(Message.WParam));
  // A row number outside the list, or an object that is not a component, is dropped without
  // touching any row.
  if (!component || row < 0 || row >= rows->Count()) return;
  rows->Put(row, component->Name());
  rows->PutObject(row, component);
}

}  // namespace

// WParam tells the two kinds of refresh apart: zero adds a row for every group of the manager,
// anything else is a component whose single row is rewritten.
void TdxBarCustomizationForm::GroupsWndProc(TMessage& Message) {
  if (Message.Msg == dxWM_LB_SYNCHRONIZE()) {
    if (Message.WParam == 0) {
      for (int i = 0; i < BarManager->GroupCount(); ++i)
        lbGroups->Items()->AddObject(BarManager->Groups(i)->Name(), BarManager->Groups(i));
    } else {
      CustFormRewriteGroupRow(lbGroups, Message);
    }
  } else if (Message.Msg == dxWM_LB_SYNCHRONIZESELECTION()) {
    PullDesignerSelection(lbGroups);
  } else if (Message.Msg == dxWM_LB_UPDATEEVENTS()) {
    // The group items show the group that is now selected.
    SynchronizeListBox(lbGroupItems, nullptr, ccnChanged);
    UpdateListActions(lbGroups, aAddGroup, aDeleteGroup, aMoveUpGroup, aMoveDownGroup);
  }
  // The previous procedure gets every message, the form's own kinds included, and gets it last,
  // after the rows or actions have been brought up to date.
  FGroupListBoxOldWndProc(Message);
}

// With no single group selected, a full refresh adds no rows. Selection comes from
// FSelectedGroupItems, so whoever wants rows selected after a refresh has to fill that list
// beforehand.
void TdxBarCustomizationForm::GroupItemsWndProc(TMessage& Message) {
  if (Message.Msg == dxWM_LB_SYNCHRONIZE()) {
    if (Message.WParam == 0) {
      // A component being freed announces its going before it leaves the
      // groups that hold it: it gets no row.
      if (TdxBarGroup* group = SelectedGroup())
        for (int i = 0; i < group->Count(); ++i)
          if (TdxBarComponent* member = group->Items(i); !member->ComponentState().Contains(csDestroying))
            lbGroupItems->Items()->AddObject(member->Name(), member);
    } else {
      CustFormRewriteGroupRow(lbGroupItems, Message);
    }
  } else if (Message.Msg == dxWM_LB_SYNCHRONIZESELECTION()) {
    // The form keeps this list's selection, not the designer.
    TStrings* rows = lbGroupItems->Items();
    // Rows are matched by pointer only, through the plain object lookup of the base list, so the
    // row's object is not followed. Components remembered but no longer shown simply match no row.
    for (int i = 0; i < rows->Count(); ++i)
      lbGroupItems->SetSelected(i, FSelectedGroupItems->TObjectList::IndexOf(rows->GetObject(i)) >= 0);
    // Selecting rows from code raises no click, so the actions are brought up to date here.
    UpdateGroupItemActions();
  } else if (Message.Msg == dxWM_LB_UPDATEEVENTS()) {
    UpdateGroupItemActions();
  }
  FGroupItemListBoxOldWndProc(Message);
}

void TdxBarCustomizationForm::HandleGroupsChanged(TObject* Sender, TComponent* AComponent,
                                                  TcxComponentCollectionNotification AAction) {
  // The handler the list had is the program's: it may free the customized form, and this
  // form with it.
  if (FGroupsOldChangeEvent && !CallUserCode({this}, [&] { FGroupsOldChangeEvent(Sender, AComponent, AAction); }))
    return;
  // The group items follow through the groups list's update-events message.
  SynchronizeListBox(lbGroups, AComponent, AAction);
}

void TdxBarCustomizationForm::aAddGroupExecute(TObject*) {
  // The designer's listeners may free the designed form, and the manager and this form with it.
  TObjectWatch alive(this);
  {
    TdxBarComponentList* groups = BarManager->GroupList();
    // The update stays open until the group has its name and is selected, and it is closed on the
    // early returns too, as long as the form is still there.
    groups->BeginUpdate();
    TFinally done{[groups, &alive] {
      if (alive) groups->EndUpdate();
    }};
    TdxBarGroup* group = BarManager->CreateGroup();
    if (IdxBarDesigner* designer = ListDesigner()) {
      // The designer making up the name may free the designed form, with the new group.
      TObjectWatch groupAlive(group);
      const String name = designer->UniqueName(L"dxBarGroup");
      // Two watches are needed: the new group may go while the form lives on, and then there is
      // nothing left to name or select.
      if (!alive || !groupAlive) return;
      group->SetName(name);
      if (!alive || !groupAlive) return;
      designer->SelectObject(group, soExclusive);
    }
  }
  // Reached without a designer as well. The last call in the block above may have freed the form,
  // so the watch is asked once more before the manager is used.
  if (alive) BarManager->SignalDesignerModified();
}

void TdxBarCustomizationForm::aDeleteGroupExecute(TObject*) { DeleteListBoxSelection(lbGroups, true); }

void TdxBarCustomizationForm::aMoveGroupExecute(TObject* Sender) {
  // The action's Tag says how to move, so one handler can serve both the up and the down action. A
  // sender that is not an action counts as 0.
  auto* action = dynamic_cast<TBasicAction*>(Sender);
  (void)MoveListBoxSelection(lbGroups, BarManager->GroupList(), action ? action->Tag() : 0);
}

void TdxBarCustomizationForm::aAddGroupItemExecute(TObject*) {
  TdxBarGroup* group = SelectedGroup();
  if (!group) return;
  // The dialog's loop may free the group, or the customized form with this form and the
  // manager; the dialog then ends without a choice.
  TAliveScope alive{this, BarManager};
  // Runs when the method returns, after the rows have been refreshed, and does nothing if the form
  // or the manager went away while the dialog was up.
  TFinally signal{[&] {
    if (alive) BarManager->SignalDesignerModified();
  }};
  TObjectPtr<TList> chosen(Make<TList>());
  bool confirmed = false;
  if (!CallUserCode({this, BarManager, group}, [&] { confirmed = dxBarShowAddGroupItems(group, chosen.get()); }) ||
      !confirmed)
    return;
  {
    TdxBarComponentList* members = group->ItemList();
    // All chosen components join the group within one update. Header rows leave nil in the chosen
    // list, and the cast skips them.
    members->BeginUpdate();
    TFinally done{[members] { members->EndUpdate(); }};
    for (int i = 0; i < chosen->Count(); ++i)
      if (auto* component = dynamic_cast<TdxBarComponent*>(static_cast<TObject*>(chosen->Get(i)))) group->Add(component);
  }
  // The chosen components become the remembered selection before the refresh below, so the rows
  // just added come up selected. In the opposite order the old selection would be shown.
  FSelectedGroupItems->Clear();
  for (int i = 0; i < chosen->Count(); ++i)
    if (auto* component = dynamic_cast<TdxBarComponent*>(static_cast<TObject*>(chosen->Get(i))))
      FSelectedGroupItems->Add(component);
  SynchronizeListBox(lbGroupItems, nullptr, ccnChanged);
}

// Passed to DeleteListBoxSelection in place of freeing: the component only leaves the group and
// stays in the manager.
void TdxBarCustomizationForm::RemoveGroupItem(TObject* AObject) {
  if (TdxBarGroup* group = SelectedGroup())
    if (auto* component = dynamic_cast<TdxBarComponent*>(AObject)) group->Remove(component);
}

void TdxBarCustomizationForm::aDeleteGroupItemExecute(TObject*) {
  if (!DeleteListBoxSelection(lbGroupItems, false,
                              static_cast<TdxBarListFreeProc>(&TdxBarCustomizationForm::RemoveGroupItem)))
    return;
  // The remembered selection is taken again from the rows selected after the deletion. This has to
  // happen before the refresh, which selects rows by it.
  FSelectedGroupItems->Clear();
  for (TObject* object : CustFormSelectedObjects(lbGroupItems))
    if (auto* component = dynamic_cast<TdxBarComponent*>(object)) FSelectedGroupItems->Add(component);
  SynchronizeListBox(lbGroupItems, nullptr, ccnChanged);
}

void TdxBarCustomizationForm::aMoveGroupItemExecute(TObject* Sender) {
  TdxBarGroup* group = SelectedGroup();
  if (!group) return;
  auto* action = dynamic_cast<TBasicAction*>(Sender);
  if (!MoveListBoxSelection(lbGroupItems, group->ItemList(), action ? action->Tag() : 0)) return;
  // The remembered components have not changed, only their places, so after this refresh the same
  // ones are selected in their new rows.
  SynchronizeListBox(lbGroupItems, nullptr, ccnChanged);
}

void TdxBarCustomizationForm::HandleItemListChanged(TObject* Sender, TComponent* AComponent,
                                                    TcxComponentCollectionNotification AAction) {
  // The list's own handler, which the base runs first, may free this form.
  TObjectWatch self(this);
  TdxBarCustomCustomizationForm::HandleItemListChanged(Sender, AComponent, AAction);
  if (!self) return;
  // The base handler looks after its own lists; these two also show items and follow the same
  // change here.
  for (TListBox* list : {LAllCommands, lbGroupItems}) FollowItemListChange(list, AComponent, AAction);
}

void TdxBarCustomizationForm::LAllCommandsClick(TObject*) { PushListBoxSelection(LAllCommands); }

void TdxBarCustomizationForm::lbGroupsClick(TObject*) { PushListBoxSelection(lbGroups); }

// A click replaces the remembered selection with the rows selected now. Nothing is pushed to the
// designer, unlike in the other lists.
void TdxBarCustomizationForm::lbGroupItemsClick(TObject*) {
  FSelectedGroupItems->Clear();
  for (TObject* object : CustFormSelectedObjects(lbGroupItems))
    if (auto* component = dynamic_cast<TdxBarComponent*>(object)) FSelectedGroupItems->Add(component);
  UpdateGroupItemActions();
}

namespace {

// Ins adds, Del deletes, Ctrl+Up and Ctrl+Down move (and consume the key).
void CustFormGroupKeys(Word& Key, TShiftState Shift, TAction* AAdd, TAction* ADelete, TAction* AUp, TAction* ADown) {
  // Insert and Delete work whatever modifier keys are held, and they leave Key as it is.
  if (Key == VK_INSERT) {
    AAdd->Execute();
  } else if (Key == VK_DELETE) {
    ADelete->Execute();
  } else if (Shift.Contains(ssCtrl) && (Key == VK_UP || Key == VK_DOWN)) {
    (Key == VK_UP ? AUp : ADown)->Execute();
    // Clearing the key keeps the list box from also moving its focused row after the component has
    // been moved.
    Key = 0;
  }
}

}  // namespace

void TdxBarCustomizationForm::lbGroupsKeyDown(TObject*, Word& Key, TShiftState Shift) {
  CustFormGroupKeys(Key, Shift, aAddGroup, aDeleteGroup, aMoveUpGroup, aMoveDownGroup);
}

void TdxBarCustomizationForm::lbGroupItemsKeyDown(TObject*, Word& Key, TShiftState Shift) {
  CustFormGroupKeys(Key, Shift, aAddGroupItem, aDeleteGroupItem, aMoveUpGroupItem, aMoveDownGroupItem);
}

void TdxBarCustomizationForm::lbGroupsMeasureItem(TWinControl* Control, int, int& Height) {
  auto* list = static_cast<TListBox*>(Control);
  TCanvas* canvas = list->Canvas();
  canvas->Font()->Assign(list->Font());
  // "Qq" reaches both above and below the line, so the height suits any name. The 2 extra pixels
  // leave one above the text, which is drawn at Top + 1: a text height of 13 gives rows of 15.
  Height = canvas->TextHeight(L"Qq") + 2;
}

void TdxBarCustomizationForm::lbGroupsDrawItem(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState) {
  auto* list = static_cast<TListBox*>(Control);
  TCanvas* canvas = list->Canvas();
  // Compared with the manager's groups, never followed: a row may still
  // name a component that went a moment ago.
  TObject* object = list->Items()->GetObject(Index);
  // Bold marks groups: every row of the groups list, and those members of the group items list
  // that are groups themselves. The style is set both ways because the canvas keeps the previous
  // row's.
  TFontStyles style = canvas->Font()->Style();
  if (list == lbGroups || BarManager->GroupList()->TObjectList::IndexOf(object) >= 0)
    style.Include(fsBold);
  else
    style.Exclude(fsBold);
  canvas->Font()->SetStyle(style);
  HDC dc = canvas->Handle();
  // The text is drawn directly through the device context, so its colours are set there as well.
  // The opaque flag then paints the background and the text of the row in one call.
  SetTextColor(dc, static_cast<COLORREF>(ColorToRGB(canvas->Font()->Color())));
  SetBkColor(dc, static_cast<COLORREF>(ColorToRGB(canvas->Brush()->Color())));
  const String text = list->Items()->Get(Index);
  const RECT clip{Rect.Left, Rect.Top, Rect.Right, Rect.Bottom};
  ExtTextOutW(dc, Rect.Left + 2, Rect.Top + 1, ETO_OPAQUE | ETO_CLIPPED, &clip, text.c_str(),
              static_cast<UINT>(text.size()), nullptr);
}

// ---------------------------------------------------------------------------
// All commands (design time)
// ---------------------------------------------------------------------------

namespace {

String CustFormLinksText(TdxBarItem* AItem) { return IntToStr(AItem->LinkCount()) + L" link(s)"; }

// A shortcut of zero means none and gives an empty text, which adds nothing to the column's width.
String CustFormShortCutText(TdxBarItem* AItem) { return AItem->ShortCut() ? ShortCutToText(AItem->ShortCut()) : String(); }

}  // namespace

// A full refresh rebuilds the rows, while one for a single component keeps them. Both measure all
// four columns again, since one changed caption can widen or narrow a column for every row.
void TdxBarCustomizationForm::AllCommandsWndProc(TMessage& Message) {
  if (Message.Msg == dxWM_LB_SYNCHRONIZESELECTION()) PullDesignerSelection(LAllCommands);
  if (Message.Msg == dxWM_LB_SYNCHRONIZE()) {
    TStrings* rows = LAllCommands->Items();
    if (Message.WParam == 0) {
      rows->BeginUpdate();
      TFinally done{[rows] { rows->EndUpdate(); }};
      rows->Clear();
      const bool shortCutsOnly = CBShowCommandsWithShortCut->Checked();
      for (int i = 0; i < BarManager->ItemCount(); ++i) {
        TdxBarItem* item = BarManager->Items(i);
        // Items with a negative category index get no row.
        if (item->Category() < 0) continue;
        // Only items whose class publishes a shortcut, while the box asks so.
        if (shortCutsOnly && !item->ClassType()->FindProperty(L"ShortCut")) continue;
        // The row's text stays empty because LAllCommandsDrawItem reads the item itself at each
        // paint, so a renamed item needs no new string here.
        rows->AddObject(String(), item);
      }
    }
    TCanvas* canvas = LAllCommands->Canvas();
    canvas->Font()->Assign(LAllCommands->Font());
    // The widths start again from zero, so a column can also shrink when its widest item is gone.
    FAllCommandsNameWidth = FAllCommandsCaptionWidth = FAllCommandsLinksCountWidth = FAllCommandsShortCutWidth = 0;
    for (int i = 0; i < rows->Count(); ++i) {
      auto* item = dynamic_cast<TdxBarItem*>(rows->GetObject(i));
      if (!item) continue;
      FAllCommandsNameWidth = std::max(FAllCommandsNameWidth, canvas->TextWidth(item->Name()));
      FAllCommandsCaptionWidth = std::max(FAllCommandsCaptionWidth, canvas->TextWidth(item->Caption()));
      FAllCommandsLinksCountWidth = std::max(FAllCommandsLinksCountWidth, canvas->TextWidth(CustFormLinksText(item)));
      FAllCommandsShortCutWidth = std::max(FAllCommandsShortCutWidth, canvas->TextWidth(CustFormShortCutText(item)));
    }
    LAllCommands->Invalidate();
    // The 40 is four times the 10 pixels that drawing adds to each column. Widths of 80, 120, 50
    // and 40 give 330, which is where the drawn columns end; a smaller extent would leave part of
    // them out of reach of scrolling.
    const int extent =
        FAllCommandsNameWidth + FAllCommandsCaptionWidth + FAllCommandsLinksCountWidth + FAllCommandsShortCutWidth + 40;
    if (LAllCommands->HandleAllocated()) SendMessageW(LAllCommands->Handle(), LB_SETHORIZONTALEXTENT, extent, 0);
  }
  if (FAllCommandListBoxOldWndProc) FAllCommandListBoxOldWndProc(Message);
}

void TdxBarCustomizationForm::LAllCommandsDrawItem(TWinControl*, int Index, TRect Rect, TOwnerDrawState) {
  TCanvas* canvas = LAllCommands->Canvas();
  canvas->FillRect(Rect);
  auto* item = dynamic_cast<TdxBarItem*>(LAllCommands->Items()->GetObject(Index));
  // A row whose object is not an item is left as the plain background filled just above.
  if (!item) return;
  const String texts[] = {item->Name(), item->Caption(), CustFormLinksText(item), CustFormShortCutText(item)};
  const int widths[] = {FAllCommandsNameWidth, FAllCommandsCaptionWidth, FAllCommandsLinksCountWidth,
                        FAllCommandsShortCutWidth};
  const bool last = Index == LAllCommands->Items()->Count() - 1;
  int x = 0;
  for (int column = 0; column < 4; ++column) {
    // Text starts 5 pixels into its column. With widths of 80, 120, 50 and 40 the columns begin at
    // 0, 90, 220 and 280, and the lines stand at 90, 220 and 280; the last column has none.
    canvas->TextOut(x + 5, Rect.Top, texts[column]);
    x += widths[column] + 10;
    if (column == 3) break;
    // The pen colour is set again for each column, because the part below the last row changes it
    // to the window text colour.
    canvas->Pen()->SetColor(canvas->Font()->Color());
    canvas->MoveTo(x, Rect.Top);
    canvas->LineTo(x, Rect.Bottom);
    if (last) {
      // The column lines run on to the bottom of the list.
      canvas->Pen()->SetColor(clWindowText);
      canvas->MoveTo(x, Rect.Bottom);
      canvas->LineTo(x, LAllCommands->ClientHeight());
    }
  }
}

void TdxBarCustomizationForm::LAllCommandsKeyDown(TObject*, Word& Key, TShiftState) {
  if (Key != VK_DELETE) return;
  // Del frees the selected items at once: the designer's own delete key. An item the
  // designer keeps (one of an ancestor form, say) stays, as the other lists keep it.
  std::vector<TdxBarItem*> selected;
  for (int i = 0; i < LAllCommands->Items()->Count(); ++i)
    if (LAllCommands->GetSelected(i))
      if (auto* item = dynamic_cast<TdxBarItem*>(LAllCommands->Items()->GetObject(i)); item && item->MayBeDeleted(true))
        selected.push_back(item);
  if (selected.empty()) return;
  // Each item freed runs its OnDestroy and the manager's OnItemLinkDelete, which may free
  // another selected item, or the customized form with this form and the manager.
  TAliveScope alive{this, BarManager};
  // The watched list gives nil for an item freed along with an earlier one, so the loop passes
  // over it instead of freeing it twice.
  const TWatchedObjects<TdxBarItem> selectedAlive(selected);
  BarManager->BeginUpdate();
  {
    TFinally done{[&] {
      if (alive) BarManager->EndUpdate();
    }};
    // The form and manager watch is asked before each item, since freeing one may take the whole
    // form with it; the items left are then not touched.
    for (size_t i = 0; i < selectedAlive.Count() && alive; ++i)
      if (TdxBarItem* item = selectedAlive[i]) TObject::Free(item);
  }
  if (!alive) return;
  RefreshListBox(LAllCommands);
  // The refill has dropped the deleted rows, and the list's present selection is now passed on. A
  // false result ends the method before the manager is used again.
  if (!PushListBoxSelection(LAllCommands)) return;
  BarManager->SignalDesignerModified();
}

void TdxBarCustomizationForm::CBShowCommandsWithShortCutClick(TObject*) { RefreshListBox(LAllCommands); }

void TdxBarCustomizationForm::lbBarsListClick(TObject*) {
  // The toolbar actions are updated only when the push returns true, as running the designer's
  // selection may end this form.
  if (PushListBoxSelection(lbBarsList)) UpdateToolbarActions();
}

void TdxBarCustomizationForm::lbBarsListDrawItem(TWinControl*, int Index, TRect Rect, TOwnerDrawState State) {
  TCanvas* canvas = lbBarsList->Canvas();
  const bool selected = State.Contains(odSelected);
  canvas->Brush()->SetColor(selected ? clHighlight : lbBarsList->Color());
  canvas->FillRect(Rect);
  TdxBar* bar = GetToolbarAtRow(Index);
  // A row without a bar is still filled with its background first, so nothing from an earlier
  // paint shows through.
  if (!bar) return;
  // The square is the one the mouse toggles: as wide as the row is high.
  const TRect box(Rect.Left, Rect.Top, Rect.Left + Rect.Height(), Rect.Bottom);
  PainterClass()->DrawCheckBox(canvas, box, bar->Visible(), bar->IsClosable());
  canvas->Font()->SetColor(selected ? clHighlightText : lbBarsList->Font()->Color());
  // A clear brush lets the caption be drawn without painting its own background. It is set back to
  // solid at the end, since the next row uses the same canvas.
  canvas->Brush()->SetStyle(bsClear);
  // The caption follows the square, or ends 2 pixels before the right edge in a right-to-left list.
  String caption = bar->Caption();
  // In a row 200 wide and 18 high the square takes 0 to 18. The caption then starts at 20, or in a
  // right-to-left list lies between 18 and 198 and is aligned to the right.
  if (lbBarsList->BiDiMode() == bdRightToLeft) {
    TRect text(box.Right, Rect.Top, Rect.Right - 2, Rect.Bottom);
    canvas->TextRect(text, caption, {tfSingleLine, tfVerticalCenter, tfNoPrefix, tfRight, tfRtlReading});
  } else {
    TRect text(box.Right + 2, Rect.Top, Rect.Right, Rect.Bottom);
    canvas->TextRect(text, caption, {tfSingleLine, tfVerticalCenter, tfNoPrefix});
  }
  canvas->Brush()->SetStyle(bsSolid);
}

void TdxBarCustomizationForm::lbCategoriesClick(TObject*) { RefreshListBox(lbItems); }

void TdxBarCustomizationForm::lbItemsClick(TObject*) {
  if (PushListBoxSelection(lbItems)) UpdateCommandListActions();
}

void TdxBarCustomizationForm::lbItemsDrawItem(TWinControl*, int Index, TRect Rect, TOwnerDrawState State) {
  TCanvas* canvas = lbItems->Canvas();
  TdxBarCustomizationFormPainterClass painter = PainterClass();
  auto* item = dynamic_cast<TdxBarItem*>(lbItems->Items()->GetObject(Index));
  if (item) item->DrawInCommandList(canvas, Rect, State.Contains(odSelected));
  // Nothing else paints below the last row in the item colours, so it also fills what is left:
  // with the row ending at 60 in a client area 200 high, the strip from 60 to 200.
  if (Index == lbItems->Items()->Count() - 1) {
    const TRect client = lbItems->ClientRect();
    if (Rect.Bottom < client.Bottom) {
      canvas->Brush()->SetColor(painter->BrushColors(false, item));
      canvas->FillRect(TRect(Rect.Left, Rect.Bottom, Rect.Right, client.Bottom));
    }
  }
  // The focus frame is drawn last, because the item's own drawing would otherwise cover it.
  if (State.Contains(odFocused)) painter->DrawFocusedRect(canvas, Rect, item);
}

// ---------------------------------------------------------------------------
// Options
// ---------------------------------------------------------------------------

void TdxBarCustomizationForm::CBMenusShowRecentItemsFirstClick(TObject*) {
  // The dependent box follows this one even while options are being loaded; only the write to the
  // manager is held back.
  CBShowFullMenusAfterDelay->SetEnabled(CBMenusShowRecentItemsFirst->Checked());
  if (!FLoadingOptions) BarManager->SetMenusShowRecentItemsFirst(CBMenusShowRecentItemsFirst->Checked());
}

void TdxBarCustomizationForm::CBShowFullMenusAfterDelayClick(TObject*) {
  if (!FLoadingOptions) BarManager->SetShowFullMenusAfterDelay(CBShowFullMenusAfterDelay->Checked());
}

void TdxBarCustomizationForm::BResetUsageDataClick(TObject*) { BarManager->ResetUsageDataWithConfirmation(); }

void TdxBarCustomizationForm::CBLargeIconsClick(TObject* Sender) {
  // The value is read from the sender, so the standard and the enhanced box can share this
  // handler.
  if (auto* box = dynamic_cast<TCheckBox*>(Sender); box && !FLoadingOptions) BarManager->SetLargeIcons(box->Checked());
}

void TdxBarCustomizationForm::CBHint1Click(TObject*) {
  if (!FLoadingOptions) BarManager->SetShowHint(CBHint1->Checked());
}

void TdxBarCustomizationForm::CBHint1ExClick(TObject*) {
  // The enhanced hint box has a handler of its own because it also governs whether the shortcut
  // box is enabled, which the standard page does not do.
  CBHint2Ex->SetEnabled(CBHint1Ex->Checked());
  if (!FLoadingOptions) BarManager->SetShowHint(CBHint1Ex->Checked());
}

void TdxBarCustomizationForm::CBHint2Click(TObject* Sender) {
  if (auto* box = dynamic_cast<TCheckBox*>(Sender); box && !FLoadingOptions)
    BarManager->SetShowShortCutInHint(box->Checked());
}

void TdxBarCustomizationForm::ComboBoxMenuAnimationsClick(TObject* Sender) {
  auto* combo = dynamic_cast<TComboBox*>(Sender);
  // An index of -1 means no row is chosen and is not written, since the cast below would turn it
  // into a value outside the five animations.
  if (!combo || FLoadingOptions || combo->ItemIndex() < 0) return;
  BarManager->SetMenuAnimations(static_cast<TdxBarMenuAnimations>(combo->ItemIndex()));
}

void TdxBarCustomizationForm::BCloseClick(TObject*) { Close(); }

void TdxBarCustomizationForm::BHelpClick(TObject*) { RunHelpAction(); }

// ---------------------------------------------------------------------------
// Module
// ---------------------------------------------------------------------------

void dxBarCustFormInitialize() {
  dxBarCustomizationFormClass() = TdxBarCustomizationFormClass::Of<TdxBarCustomizationForm>();
}

// The class reference is emptied again, so no customization form of this class is made through it
// after shutdown.
void dxBarCustFormFinalize() { dxBarCustomizationFormClass() = TdxBarCustomizationFormClass(); }
