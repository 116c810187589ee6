#include "bars/customization/dxBarCustomCustomizationForm.h"

#include "bars/customization/dxBarCustomizationFormListHelpers.h"
#include "bars/customization/dxBarRunTimeSelectionController.h"

#include "bars/controls/dxBarControls.h"
#include "bars/controls/dxBarFlatPainter.h"
#include "bars/controls/dxBarOffice11Painter.h"
#include "bars/controls/dxBarXPPainter.h"
#include "bars/customization/dxBarItemEd.h"
#include "bars/customization/dxBarNameEd.h"
#include "bars/customization/dxBarPopupMenuEd.h"
#include "bars/model/dxBarEditItems.h"
#include "bars/model/dxBarPopupMenus.h"
#include "bars/model/dxBarComponents.h"
#include "bars/model/dxBarSelection.h"
#include "bars/model/dxBarItem.h"
#include "bars/model/dxBarManager.h"
#include "bars/model/dxBarRoutines.h"
#include "bars/model/dxBarStrs.h"
#include "bars/model/dxBarToolbars.h"
#include "foundation/cxLookAndFeelPainters.h"
#include "foundation/cxLookAndFeels.h"
#include "platform/gui/ActnList.h"
#include "platform/gui/ImgList.h"
#include "platform/core/SysUtils.h"
#include "platform/gui/StdCtrls.h"

#include <typeinfo>

namespace {

struct TCustomizationFormState {
  TdxBarCustomCustomizationForm* Form = nullptr;
  // Set while the form's own destruction switches customizing off, so that
  // the show/hide routine does not free the form a second time.
  bool Closing = false;
  UINT Synchronize = 0, SynchronizeSelection = 0, UpdateEvents = 0;
};

TCustomizationFormState& CustFormState() {
  static TCustomizationFormState state;
  return state;
}

// The form a manager's windows belong to: its main form in design mode, else its master form.
TCustomForm* CustFormManagerForm(TdxBarManager* AManager) {
  return AManager->Designing() ? AManager->MainForm() : AManager->MasterForm();
}

// The form's six 16 x 16 pictures: add, delete, move up, move down, add item
// and delete item. '.' is transparent (the bottom-left pixel, which bar
// items take as their transparent colour), 'k' the outline, 'g' green, 'r'
// red, 'b' blue and 'w' white.
using TCustFormGlyphRows = const char* const[16];
constexpr TCustFormGlyphRows kCustFormGlyphs[] = {
    {"................", "................", "................", "......kkkk......", "......kggk......",
     "......kggk......", "...kkkkggkkkk...", "...kggggggggk...", "...kggggggggk...", "...kkkkggkkkk...",
     "......kggk......", "......kggk......", "......kkkk......", "................", "................",
     "................"},
    {"................", "................", "...kk......kk...", "..krrk....krrk..", "...krrk..krrk...",
     "....krrkkrrk....", ".....krrrrk.....", "......krrk......", ".....krrrrk.....", "....krrkkrrk....",
     "...krrk..krrk...", "..krrk....krrk..", "...kk......kk...", "................", "................",
     "................"},
    {"................", "................", ".......kk.......", "......kbbk......", ".....kbbbbk.....",
     "....kbbbbbbk....", "...kbbbbbbbbk...", "..kkkkbbbbkkkk..", ".....kbbbbk.....", ".....kbbbbk.....",
     ".....kbbbbk.....", ".....kbbbbk.....", ".....kkkkkk.....", "................", "................",
     "................"},
    {"................", "................", "................", ".....kkkkkk.....", ".....kbbbbk.....",
     ".....kbbbbk.....", ".....kbbbbk.....", ".....kbbbbk.....", "..kkkkbbbbkkkk..", "...kbbbbbbbbk...",
     "....kbbbbbbk....", ".....kbbbbk.....", "......kbbk......", ".......kk.......", "................",
     "................"},
    {"................", ".kkkkkkkkk......", ".kwwwwwwwk......", ".kwkkkkkwk......", ".kwwwwwwwk......",
     ".kwkkkkkwk......", ".kwwwwwwwk......", ".kwkkkkkwkkkk...", ".kwwwwwwkggk....", ".kkkkkkkkggk....",
     "......kkkggkkkk.", "......kggggggggk", "......kkkkggkkkk", ".........kggk...", ".........kkkk...",
     "................"},
    {"................", ".kkkkkkkkk......", ".kwwwwwwwk......", ".kwkkkkkwk......", ".kwwwwwwwk......",
     ".kwkkkkkwk......", ".kwwwwwwwk......", ".kwkkkkkwk......", ".kwwwwwkk....kk.", ".kkkkkkkrk..krk.",
     "........krkkrk..", ".........krrk...", ".........krrk...", "........krkkrk..", ".......krk..krk.",
     "........kk....kk"},
};
enum { kCustFormAdd, kCustFormDelete, kCustFormMoveUp, kCustFormMoveDown };

TBitmap* CustFormMakeGlyph(const TCustFormGlyphRows& ARows) {
  auto* bitmap = Make<TBitmap>();
  bitmap->SetSize(16, 16);
  TCanvas* canvas = bitmap->Canvas();
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      TColor color = clFuchsia;
      switch (ARows[y][x]) {
        case 'k': color = clBlack; break;
        case 'g': color = clGreen; break;
        case 'r': color = clRed; break;
        case 'b': color = clNavy; break;
        case 'w': color = clWhite; break;
        default: break;
      }
      canvas->SetPixel(x, y, color);
    }
  return bitmap;
}

}  // namespace

BEGIN_CLASS(TdxBarCustomCustomizationForm, TForm, nullptr)
  using F = TdxBarCustomCustomizationForm;
  b.Field(L"imgGroups", &F::imgGroups);
  b.Field(L"alCustomize", &F::alCustomize);
  b.Field(L"aNewToolBar", &F::aNewToolBar);
  b.Field(L"aRenameToolBar", &F::aRenameToolBar);
  b.Field(L"aDeleteToolBar", &F::aDeleteToolBar);
  b.Field(L"aResetToolBar", &F::aResetToolBar);
  b.Field(L"aAddItem", &F::aAddItem);
  b.Field(L"aDeleteItem", &F::aDeleteItem);
  b.Field(L"aMoveUpItem", &F::aMoveUpItem);
  b.Field(L"aMoveDownItem", &F::aMoveDownItem);
  b.Field(L"aSubMenuEditor", &F::aSubMenuEditor);
  b.Field(L"aClearItemList", &F::aClearItemList);
  b.Field(L"BarManager1", &F::BarManager1);
  b.Field(L"CategoriesAdd", &F::CategoriesAdd);
  b.Field(L"CategoriesInsert", &F::CategoriesInsert);
  b.Field(L"CategoriesRename", &F::CategoriesRename);
  b.Field(L"CategoriesVisible", &F::CategoriesVisible);
  b.Field(L"CategoriesItemsVisible", &F::CategoriesItemsVisible);
  b.Field(L"CategoriesDelete", &F::CategoriesDelete);
  b.Field(L"CommandsAdd", &F::CommandsAdd);
  b.Field(L"CommandsDelete", &F::CommandsDelete);
  b.Field(L"CommandsClear", &F::CommandsClear);
  b.Field(L"CommandsMoveUp", &F::CommandsMoveUp);
  b.Field(L"CommandsMoveDown", &F::CommandsMoveDown);
  b.Field(L"CommandsSubMenuEditor", &F::CommandsSubMenuEditor);
  b.Field(L"CategoriesPopupMenu", &F::CategoriesPopupMenu);
  b.Field(L"CommandsPopupMenu", &F::CommandsPopupMenu);
  b.Method<&F::CategoriesAddClick>(L"CategoriesAddClick");
  b.Method<&F::CategoriesInsertClick>(L"CategoriesInsertClick");
  b.Method<&F::CategoriesRenameClick>(L"CategoriesRenameClick");
  b.Method<&F::CategoriesVisibleClick>(L"CategoriesVisibleClick");
  b.Method<&F::CategoriesItemsVisibleChange>(L"CategoriesItemsVisibleChange");
  b.Method<&F::CategoriesDeleteClick>(L"CategoriesDeleteClick");
  b.Method<&F::CategoriesPopupMenuPopup>(L"CategoriesPopupMenuPopup");
  b.Method<&F::CommandsPopupMenuPopup>(L"CommandsPopupMenuPopup");
  b.Method<&F::CommandsAddClick>(L"CommandsAddClick");
  b.Method<&F::CommandsDeleteClick>(L"CommandsDeleteClick");
  b.Method<&F::CommandsClearClick>(L"CommandsClearClick");
  b.Method<&F::CommandsMoveUpClick>(L"CommandsMoveUpClick");
  b.Method<&F::CommandsMoveDownClick>(L"CommandsMoveDownClick");
  b.Method<&F::CommandsSubMenuEditorClick>(L"CommandsSubMenuEditorClick");
  b.Method<&F::aNewToolBarExecute>(L"aNewToolBarExecute");
  b.Method<&F::aRenameToolBarExecute>(L"aRenameToolBarExecute");
  b.Method<&F::aDeleteToolBarExecute>(L"aDeleteToolBarExecute");
  b.Method<&F::aResetToolBarExecute>(L"aResetToolBarExecute");
  b.Method<&F::aAddItemExecute>(L"aAddItemExecute");
  b.Method<&F::aDeleteItemExecute>(L"aDeleteItemExecute");
  b.Method<&F::aMoveItemExecute>(L"aMoveItemExecute");
  b.Method<&F::aSubMenuEditorExecute>(L"aSubMenuEditorExecute");
  b.Method<&F::aClearItemListExecute>(L"aClearItemListExecute");
END_CLASS

TdxBarCustomCustomizationForm::TdxBarCustomCustomizationForm(TdxBarManager* ABarManager)
    : TForm(nullptr), BarManager(ABarManager) {}

TdxBarCustomCustomizationForm::~TdxBarCustomCustomizationForm() = default;

void TdxBarCustomCustomizationForm::AfterConstruction() {
  TForm::AfterConstruction();
  SetPopupMode(pmAuto);
  dxBarApplyManagerFont(this, BarManager);
  OnClose = TCloseEvent::Bind<&TdxBarCustomCustomizationForm::FormClose>(this);
  OnDestroy = TNotifyEvent::Bind<&TdxBarCustomCustomizationForm::FormDestroy>(this);
  OnShow = TNotifyEvent::Bind<&TdxBarCustomCustomizationForm::FormShow>(this);
  OnHide = TNotifyEvent::Bind<&TdxBarCustomCustomizationForm::FormHide>(this);
  if (IdxBarDesigner* designer = dxBarDesignerOf(BarManager)) {
    TObjectPtr<TdxObjectList> selection(Make<TdxObjectList>());
    designer->GetSelection(selection.get());
    for (int i = 0; i < selection->Count(); ++i)
      if (auto* object = dynamic_cast<TPersistent*>(selection->Get(i))) FSelectionList.push_back(object);
  }
  FDesignedHeight = Height();
  Constraints()->SetMinHeight(FDesignedHeight);
  if (TComponent* owner = BarManager ? BarManager->Owner() : nullptr) owner->FreeNotification(this);
  if (BarManager) BarManager->FreeNotification(this);
  SetCaption(cxLookUpResourceString(&dxSBAR_CAPTION));
  aNewToolBar->SetCaption(cxLookUpResourceString(&dxSBAR_TNEW));
  aRenameToolBar->SetCaption(cxLookUpResourceString(&dxSBAR_TRENAME));
  aDeleteToolBar->SetCaption(cxLookUpResourceString(&dxSBAR_TDELETE));
  aResetToolBar->SetCaption(cxLookUpResourceString(&dxSBAR_TRESET));
  for (auto [button, text] : {std::pair{CategoriesAdd, &dxSBAR_ADDEX}, std::pair{CommandsAdd, &dxSBAR_ADDEX},
                              std::pair{CategoriesInsert, &dxSBAR_INSERTEX}, std::pair{CategoriesRename, &dxSBAR_RENAMEEX},
                              std::pair{CategoriesVisible, &dxSBAR_VISIBLE}, std::pair{CategoriesDelete, &dxSBAR_DELETE},
                              std::pair{CommandsDelete, &dxSBAR_DELETE}, std::pair{CommandsClear, &dxSBAR_CLEAR},
                              std::pair{CommandsMoveUp, &dxSBAR_MOVEUP}, std::pair{CommandsMoveDown, &dxSBAR_MOVEDOWN},
                              std::pair{CommandsSubMenuEditor, &dxSBAR_SUBMENUEDITOR}})
    button->SetCaption(cxLookUpResourceString(text));
  BarManager1->Font()->Assign(BarManager->Font());
  // The pictures of the actions, the groups page and the menu buttons.
  imgGroups->SetWidth(16);
  imgGroups->SetHeight(16);
  for (const TCustFormGlyphRows& rows : kCustFormGlyphs) {
    TObjectPtr<TBitmap> glyph(CustFormMakeGlyph(rows));
    imgGroups->AddMasked(glyph.get(), clFuchsia);
  }
  for (auto [button, glyph] : {std::pair{CategoriesAdd, kCustFormAdd}, std::pair{CategoriesDelete, kCustFormDelete},
                               std::pair{CommandsAdd, kCustFormAdd}, std::pair{CommandsDelete, kCustFormDelete},
                               std::pair{CommandsMoveUp, kCustFormMoveUp}, std::pair{CommandsMoveDown, kCustFormMoveDown}}) {
    TObjectPtr<TBitmap> bitmap(CustFormMakeGlyph(kCustFormGlyphs[glyph]));
    button->SetGlyph(bitmap.get());
  }
  FBarsOldChangeEvent = BarManager->Bars()->OnChange;
  BarManager->Bars()->OnChange = TcxComponentCollectionChangeEvent::Bind<&TdxBarCustomCustomizationForm::HandleBarsChanged>(this);
  FItemsOldChangeEvent = BarManager->ItemList()->OnComponentListChanged;
  BarManager->ItemList()->OnComponentListChanged =
      TcxComponentListChangeEvent::Bind<&TdxBarCustomCustomizationForm::HandleItemListChanged>(this);
  FCategoriesOldChangeEvent = BarManager->Categories()->OnChange;
  BarManager->Categories()->OnChange = TNotifyEvent::Bind<&TdxBarCustomCustomizationForm::HandleCategoriesChanged>(this);
  PreparePages();
  // Chained after the drop-down buttons' handlers, which the pages set.
  FCategoriesMenuCloseUp = CategoriesPopupMenu->OnCloseUp;
  FCommandsMenuCloseUp = CommandsPopupMenu->OnCloseUp;
  for (TdxBarPopupMenu* menu : {CategoriesPopupMenu, CommandsPopupMenu})
    menu->OnCloseUp = TNotifyEvent::Bind<&TdxBarCustomCustomizationForm::PopupMenuCloseUp>(this);
  DisablePopupButtons();
  if (!BarManager->Designing()) {
    FRunTimeSelectionController = Make<TdxBarRunTimeSelectionController>();
    FRunTimeSelectionController->SetOnSelectionChanged(
        TNotifyEvent::Bind<&TdxBarCustomCustomizationForm::DesignSelectionChanged>(this));
    // The form's selection is the manager's designer while the form is open.
    BarManager->SetDesignHelper(FRunTimeSelectionController);
    if (BarManager->Bars()->Count() > 0) BarManager->Bars()->Items(0)->SelectInDesigner(soExclusive);
  }
  if (TListBox* list = GetToolbarsListBox()) FBarListBoxHelper = Make<TdxBarCustomizationFormBarListHelper>(this, list);
  if (TListBox* list = CategoriesList())
    FCategoryListBoxHelper = Make<TdxBarCustomizationFormCategoryListHelper>(this, list);
  if (TListBox* list = GetCommandsListBox())
    FItemsListBoxHelper = Make<TdxBarCustomizationFormItemsListHelper>(this, list);
  BarManagerStyleChanged();
}

void TdxBarCustomCustomizationForm::BeforeDestruction() {
  // The windows come back before the window handle goes.
  EnableDisabledWindows();
  FreeAndNil(FItemsListBoxHelper);
  FreeAndNil(FCategoryListBoxHelper);
  FreeAndNil(FBarListBoxHelper);
  if (FRunTimeSelectionController) {
    FRunTimeSelectionController->SetOnSelectionChanged({});
    if (BarManager && BarManager->DesignHelper() == FRunTimeSelectionController) BarManager->SetDesignHelper(nullptr);
    FreeAndNil(FRunTimeSelectionController);
  }
  TForm::BeforeDestruction();
}

TColor TdxBarCustomCustomizationForm::GetCommandsListColor() {
  return BarManager->GetPaintStyle() == bmsFlat ? clWindow : clBtnFace;
}

TdxBar* TdxBarCustomCustomizationForm::GetToolbarAtRow(int ARow) {
  TListBox* list = GetToolbarsListBox();
  if (!list || ARow < 0 || ARow >= list->Items()->Count()) return nullptr;
  return dynamic_cast<TdxBar*>(list->Items()->GetObject(ARow));
}

TdxBar* TdxBarCustomCustomizationForm::SelectedBar() {
  TListBox* list = GetToolbarsListBox();
  if (!list) return nullptr;
  if (!list->MultiSelect()) return GetToolbarAtRow(list->ItemIndex());
  if (list->SelCount() != 1) return nullptr;
  for (int i = 0; i < list->Items()->Count(); ++i)
    if (list->GetSelected(i)) return GetToolbarAtRow(i);
  return nullptr;
}

TdxBarCustomizationFormPainterClass TdxBarCustomCustomizationForm::PainterClass() {
  // Exact classes: a descendant of a look keeps the standard entries.
  const TdxBarPainter* painter = BarManager ? BarManager->PainterClass() : nullptr;
  if (painter) {
    const std::type_info& type = typeid(*painter);
    if (type == typeid(TdxBarFlatPainter)) return TdxBarCustomizationFormFlatPainter::Instance();
    if (type == typeid(TdxBarOffice11Painter)) return TdxBarCustomizationFormOffice11Painter::Instance();
    if (type == typeid(TdxBarXPPainter)) return TdxBarCustomizationFormXPPainter::Instance();
  }
  return TdxBarCustomizationFormStandardPainter::Instance();
}

TcxCustomLookAndFeelPainterClass TdxBarCustomCustomizationForm::LookAndFeelPainter() {
  return BarManager->LookAndFeel()->Painter();
}

void TdxBarCustomCustomizationForm::BarManagerStyleChanged() {
  UpdateOptions();
  RefreshListBoxes();
  // The label menus look like the customized bars.
  BarManager1->SetStyle(BarManager->Style());
  BarManager1->LookAndFeel()->Assign(BarManager->LookAndFeel());
  TColor back = clWindow, text = clWindowText;
  if (BarManager1->Style() == bmsUseLookAndFeel) {
    TcxCustomLookAndFeelPainterClass painter = LookAndFeelPainter();
    back = painter->DefaultEditorBackgroundColor(false);
    text = painter->DefaultEditorTextColor(false);
    if (back == clDefault) back = clWindow;
    if (text == clDefault) text = clWindowText;
  }
  for (TListBox* list : {GetToolbarsListBox(), CategoriesList()}) {
    if (!list) continue;
    list->SetColor(back);
    list->Font()->SetColor(text);
  }
  if (TListBox* commands = GetCommandsListBox()) commands->SetColor(GetCommandsListColor());
}

void TdxBarCustomCustomizationForm::RunHelpAction() {
  if (BarManager->Designing()) return;
  // OnHelpButtonClick may free the customized form, and this form and the manager with it.
  if (!CallUserCode({this, BarManager}, [&] { BarManager->DoHelpButtonClick(); })) return;
  if (BarManager->HelpContext() != 0 && Application) Application->HelpContext(BarManager->HelpContext());
}

void TdxBarCustomCustomizationForm::UpdateVisibility(const WINDOWPOS& AWindowPos) {
  if (!HandleAllocated()) return;
  if (AWindowPos.flags & SWP_SHOWWINDOW)
    ShowWindow(Handle(), SW_SHOW);
  else if (AWindowPos.flags & SWP_HIDEWINDOW)
    ShowWindow(Handle(), SW_HIDE);
}

void TdxBarCustomCustomizationForm::UpdateToolbarActions() { UpdateToolbarListActions(); }

void TdxBarCustomCustomizationForm::PostRefresh(TListBox* AListBox) {
  if (AListBox && HandleAllocated())
    PostMessageW(Handle(), WM_DXREFRESHLISTBOX, reinterpret_cast<WPARAM>(AListBox), 0);
}

void TdxBarCustomCustomizationForm::HandleBarsChanged(TObject* Sender, TcxComponentCollectionItem* AItem,
                                                      TcxComponentCollectionNotification AAction) {
  // The handler the collection had is the program's: it may free the customized form, and
  // this form with it, or the toolbar it is told of (whose going refilled the list already).
  TObjectWatch itemAlive(AItem);
  if (FBarsOldChangeEvent && !CallUserCode({this}, [&] { FBarsOldChangeEvent(Sender, AItem, AAction); })) return;
  if (AItem && !itemAlive) return;
  // At once: a toolbar is whole when it joins the collection, and one that
  // leaves must not stay behind in a row that the next reader follows.
  TListBox* list = GetToolbarsListBox();
  // At run time a hidden toolbar has no row: one hidden, or shown again, from code leaves or
  // joins the list instead of keeping (or missing) its row.
  if (auto* bar = dynamic_cast<TdxBar*>(AItem); bar && list && AAction == ccnChanged && BarManager &&
                                                  !BarManager->Designing() &&
                                                  bar->Hidden() == (list->Items()->IndexOfObject(bar) >= 0)) {
    SynchronizeListBox(list, nullptr, ccnChanged);
    return;
  }
  SynchronizeListBox(list, AItem, AAction);
}

void TdxBarCustomCustomizationForm::HandleCategoriesChanged(TObject* Sender) {
  // The handler the list had is the program's: it may free the customized form, and this
  // form with it.
  if (FCategoriesOldChangeEvent && !CallUserCode({this}, [&] { FCategoriesOldChangeEvent(Sender); })) return;
  // Later, not now: the form's own category edits change the list and its rows in turn, and
  // a category is deleted only after its commands went.
  PostRefresh(CategoriesList());
}

void TdxBarCustomCustomizationForm::FollowCategoriesChange() {
  TListBox* categories = CategoriesList();
  if (!categories || !BarManager || BarManager->ComponentState().Contains(csDestroying)) return;
  // The rows the list's fill would make.
  std::vector<String> names;
  for (int i = 0; i < BarManager->Categories()->Count(); ++i)
    if (BarManager->Designing() || BarManager->CategoryVisibleAt(i)) names.push_back(BarManager->Categories()->Get(i));
  TStrings* rows = categories->Items();
  bool same = rows->Count() == static_cast<int>(names.size());
  for (int i = 0; same && i < rows->Count(); ++i) same = rows->Get(i) == names[i];
  if (same) return;
  const int row = categories->ItemIndex();
  const String shown = row >= 0 && row < rows->Count() ? rows->Get(row) : String();
  SynchronizeListBox(categories, nullptr, ccnChanged);
  if (row >= 0 && rows->Count() > 0) {
    int next = -1;
    for (int i = 0; next < 0 && i < rows->Count(); ++i)
      if (rows->Get(i) == shown) next = i;
    categories->SetItemIndex(next >= 0 ? next : std::min(row, rows->Count() - 1));
  }
  // The commands shown are those of the category now selected.
  SynchronizeListBox(GetCommandsListBox(), nullptr, ccnChanged);
}

void TdxBarCustomCustomizationForm::FollowItemListChange(TListBox* AListBox, TComponent* AComponent,
                                                         TcxComponentCollectionNotification AAction) {
  // An item joins the list from its own constructor, before it is whole: its
  // row comes with the deferred refresh. An item that goes takes its row
  // with it at once, so that no row keeps an item that is gone; the rest of
  // the list (its selection, its actions) follows with the deferred refresh,
  // once for a whole burst: refilling the list for each of many commands
  // freed in turn froze the form for minutes. Other changes reach the list
  // at once.
  if (AAction == ccnAdded && AComponent) {
    PostRefresh(AListBox);
  } else if (AAction != ccnChanged && AComponent && AListBox && HandleAllocated()) {
    if (AListBox != FRowGoneList || AComponent != FRowGoneObject) DeleteRowOfObject(AListBox, AComponent);
    PostRefresh(AListBox);
  } else {
    SynchronizeListBox(AListBox, AComponent, AAction);
  }
}

void TdxBarCustomCustomizationForm::HandleItemListChanged(TObject* Sender, TComponent* AComponent,
                                                          TcxComponentCollectionNotification AAction) {
  // The handler the list had is the program's: it may free the customized form, and this
  // form with it, or the item it is told of (whose going took its rows already).
  TObjectWatch componentAlive(AComponent);
  if (FItemsOldChangeEvent && !CallUserCode({this}, [&] { FItemsOldChangeEvent(Sender, AComponent, AAction); }))
    return;
  TListBox* commands = GetCommandsListBox();
  // At run time the list shows the category's visible commands only: one hidden, or shown
  // again, from code leaves or joins the list instead of keeping (or missing) its row.
  if (auto* item = dynamic_cast<TdxBarItem*>(componentAlive ? AComponent : nullptr);
      item && commands && AAction == ccnChanged && BarManager && !BarManager->Designing()) {
    const bool belongs = item->Category() == SelectedCategory() && item->ActuallyVisible() &&
                         !item->IsHiddenFromCategoryLists();
    if (belongs != (commands->Items()->IndexOfObject(item) >= 0)) {
      SynchronizeListBox(commands, nullptr, ccnChanged);
      return;
    }
  }
  FollowItemListChange(commands, AComponent, AAction);
}

void TdxBarCustomCustomizationForm::RestoreManagerHandlers() {
  if (!BarManager) return;
  BarManager->Bars()->OnChange = FBarsOldChangeEvent;
  BarManager->ItemList()->OnComponentListChanged = FItemsOldChangeEvent;
  BarManager->Categories()->OnChange = FCategoriesOldChangeEvent;
}

// ---------------------------------------------------------------------------
// Actions
// ---------------------------------------------------------------------------

// The name dialogs and the questions of the form run modal loops: a timer, or a handler that
// the answer runs (OnBarAdd, OnBarDelete), may free the customized form, and the manager and
// this form with it. Nothing of either is touched after such a loop unless both are left.

namespace {

// The question asked; true only when it was answered OK and the form and the manager are left.
bool dxBarCustomizationFormConfirms(TObject* AForm, TdxBarManager* AManager, const String& AText) {
  int answer = IDCANCEL;
  return CallUserCode({AForm, AManager}, [&] { answer = dxBarShowAppMessageBox(AText, MB_OKCANCEL | MB_ICONWARNING); }) &&
         answer == IDOK;
}

// A category's name asked (AKind: add, insert, rename); true only when one was given and the
// form and the manager are left.
bool dxBarCustomizationFormNamesCategory(TObject* AForm, TdxBarManager* AManager, String& AName, int AKind) {
  bool named = false;
  return CallUserCode({AForm, AManager}, [&] { named = dxBarShowNameEditor(AName, 1, AKind, nullptr, AManager); }) &&
         named;
}

}  // namespace

void TdxBarCustomCustomizationForm::aNewToolBarExecute(TObject*) {
  if (!CallUserCode({this, BarManager}, [&] { BarManager->AddToolBar(false, true); })) return;
  RefreshListBox(GetToolbarsListBox());
}

void TdxBarCustomCustomizationForm::aRenameToolBarExecute(TObject*) {
  if (TdxBar* bar = SelectedBar())
    if (!CallUserCode({this, BarManager}, [&] { BarManager->RenameToolBar(bar); })) return;
  RefreshListBox(GetToolbarsListBox());
}

void TdxBarCustomCustomizationForm::aDeleteToolBarExecute(TObject*) {
  TListBox* list = GetToolbarsListBox();
  const std::vector<TObject*> selected = ListBoxSelectedObjects(list);
  if (!selected.empty()) {
    auto* first = dynamic_cast<TdxBar*>(selected.front());
    const String text = selected.size() < 2
                            ? Format(cxLookUpResourceString(&dxSBAR_WANTTODELETETOOLBAR), {first ? first->Caption() : String()})
                            : cxLookUpResourceString(&dxSBAR_WANTTODELETETOOLBARS);
    TAliveScope alive{this, BarManager};
    const bool confirmed = dxBarCustomizationFormConfirms(this, BarManager, text);
    if (!alive) return;
    if (confirmed && !DeleteListBoxSelection(list, true)) return;
  }
  BringToFront();
}

void TdxBarCustomCustomizationForm::aResetToolBarExecute(TObject*) {
  // The question's loop, and the manager's OnBarAfterReset, may free the
  // customized form, and this form and its manager with it.
  if (TdxBar* bar = SelectedBar())
    if (!CallUserCode({this, BarManager}, [&] { BarManager->ResetToolBar(bar); })) return;
  RefreshListBox(GetToolbarsListBox());
  BringToFront();
}

int TdxBarCustomCustomizationForm::SelectedCategory() {
  TListBox* categories = CategoriesList();
  const int row = categories ? categories->ItemIndex() : -1;
  // The row's own place, never its caption: two categories may share a name
  // (or differ in case only), and at run time hidden categories have no row.
  return row < 0 ? -1 : BarManager->VisibleCategoryToIndex(row);
}

TdxBarItem* TdxBarCustomCustomizationForm::CommandAtRow(int ARow) {
  TListBox* commands = GetCommandsListBox();
  if (!commands || ARow < 0 || ARow >= commands->Items()->Count()) return nullptr;
  return dynamic_cast<TdxBarItem*>(commands->Items()->GetObject(ARow));
}

void TdxBarCustomCustomizationForm::SelectCommand(TdxBarItem* AItem) {
  TListBox* commands = GetCommandsListBox();
  RefreshListBox(commands);
  if (AItem)
    if (IdxBarDesigner* designer = ListDesigner()) {
      // The designer's listeners may free the item, or the designed form with this one.
      TObjectWatch alive(this), itemAlive(AItem);
      designer->SelectObject(AItem, soExclusive);
      if (!alive) return;
      if (!itemAlive) AItem = nullptr;
    }
  const int row = AItem ? commands->Items()->IndexOfObject(AItem) : -1;
  if (commands->MultiSelect())
    for (int i = 0; i < commands->Items()->Count(); ++i) commands->SetSelected(i, i == row);
  commands->SetItemIndex(row);
  UpdateCommandListActions();
  if (commands->CanFocus()) commands->SetFocus();
}

void TdxBarCustomCustomizationForm::aAddItemExecute(TObject*) {
  TdxBarItem* item = nullptr;
  if (!CallUserCode({this, BarManager}, [&] { item = dxBarShowItemAddEditor(BarManager, SelectedCategory()); })) return;
  if (item) SelectCommand(item);
}

void TdxBarCustomCustomizationForm::aDeleteItemExecute(TObject*) {
  TListBox* commands = GetCommandsListBox();
  if (!DeleteListBoxSelection(commands, true)) return;
  if (commands->CanFocus()) commands->SetFocus();
}

void TdxBarCustomCustomizationForm::aMoveItemExecute(TObject* Sender) {
  auto* action = dynamic_cast<TBasicAction*>(Sender);
  TListBox* commands = GetCommandsListBox();
  if (!MoveListBoxSelection(commands, BarManager->ItemList(), action ? action->Tag() : 0)) return;
  if (commands->CanFocus()) commands->SetFocus();
}

void TdxBarCustomCustomizationForm::aSubMenuEditorExecute(TObject*) {
  TListBox* commands = GetCommandsListBox();
  if (commands->CanFocus()) commands->SetFocus();
  if (auto* owner = dynamic_cast<IdxBarLinksOwner*>(CommandAtRow(commands->ItemIndex())))
    if (TdxBarItemLinks* links = owner->GetItemLinks()) dxBarShowSubMenuEditor(links);
}

void TdxBarCustomCustomizationForm::aClearItemListExecute(TObject*) {
  TListBox* categories = CategoriesList();
  const int row = categories ? categories->ItemIndex() : -1;
  if (row < 0) return;
  // The row's own text: at run time hidden categories have no row.
  const String text = Format(cxLookUpResourceString(&dxSBAR_WANTTOCLEARCOMMANDS), {categories->Items()->Get(row)});
  if (!dxBarCustomizationFormConfirms(this, BarManager, text)) return;
  TListBox* commands = GetCommandsListBox();
  TStrings* rows = commands->Items();
  // Each command freed runs its OnDestroy and the manager's OnItemLinkDelete, which may free
  // another command, or the customized form with this form and the manager.
  TAliveScope alive{this, BarManager};
  rows->BeginUpdate();
  {
    TFinally done{[&] {
      if (alive) rows->EndUpdate();
    }};
    if (commands->MultiSelect()) {
      if (commands->HandleAllocated())
        SendMessageW(commands->Handle(), LB_SETSEL, TRUE, static_cast<LPARAM>(-1));
      else
        for (int i = 0; i < rows->Count(); ++i) commands->SetSelected(i, true);
      if (!DeleteListBoxSelection(commands, true)) return;
    } else {
      // A single-select list selects one row at most: every command goes
      // all the same, as the question said.
      // The addresses stay: a row is found by its command's address also after it went.
      std::vector<TObject*> items;
      for (int i = 0; i < rows->Count(); ++i) items.push_back(rows->GetObject(i));
      const TWatchedObjects<TObject> itemsAlive(items);
      TFinally signal{[&] {
        if (alive) BarManager->SignalDesignerModified();
      }};
      BarManager->BeginUpdate();
      TFinally update{[&] {
        if (alive) BarManager->EndUpdate();
      }};
      for (size_t i = items.size(); i-- > 0;) {
        DeleteRowOfObject(commands, items[i]);
        if (itemsAlive[i]) FreeRowObject(commands, items[i], nullptr);
        if (!alive) return;
      }
    }
  }
  // The designer, told of the change as the commands went, may have freed this form.
  if (!alive) return;
  if (commands->CanFocus()) commands->SetFocus();
}

// ---------------------------------------------------------------------------
// Design-time popup menus
// ---------------------------------------------------------------------------

void TdxBarCustomCustomizationForm::CategoryRowChanged(int ARow) {
  TListBox* categories = CategoriesList();
  categories->SetItemIndex(ARow);
  RefreshListBox(GetCommandsListBox());
  if (categories->CanFocus()) categories->SetFocus();
}

void TdxBarCustomCustomizationForm::CategoriesAddClick(TObject*) {
  String name;
  if (!dxBarCustomizationFormNamesCategory(this, BarManager, name, 0)) return;
  // The host's designer, told of the new category, may free the designed form, with the
  // manager and this form.
  if (!CallUserCode({this, BarManager}, [&] { BarManager->Categories()->Add(name); })) return;
  RefreshListBox(CategoriesList());
  CategoryRowChanged(CategoriesList()->Items()->Count() - 1);
}

void TdxBarCustomCustomizationForm::CategoriesInsertClick(TObject*) {
  const int index = SelectedCategory();
  if (index < 0) return;
  String name;
  if (!dxBarCustomizationFormNamesCategory(this, BarManager, name, 1)) return;
  const int row = CategoriesList()->ItemIndex();
  if (!CallUserCode({this, BarManager}, [&] { BarManager->Categories()->Insert(index, name); })) return;
  RefreshListBox(CategoriesList());
  // The inserted row, not the first of that name.
  CategoryRowChanged(row);
}

void TdxBarCustomCustomizationForm::CategoriesRenameClick(TObject*) {
  const int index = SelectedCategory();
  if (index < 0) return;
  const int row = CategoriesList()->ItemIndex();
  String name = BarManager->Categories()->Get(index);
  if (!dxBarCustomizationFormNamesCategory(this, BarManager, name, 2)) return;
  if (!CallUserCode({this, BarManager}, [&] { BarManager->Categories()->Put(index, name); })) return;
  RefreshListBox(CategoriesList());
  CategoryRowChanged(row);
}

void TdxBarCustomCustomizationForm::CategoriesVisibleClick(TObject*) {
  const int index = SelectedCategory();
  if (index < 0) return;
  if (!CallUserCode({this, BarManager}, [&] { BarManager->SetCategoryVisibleFlag(index, CategoriesVisible->Down()); }))
    return;
  if (CategoriesList()->CanFocus()) CategoriesList()->SetFocus();
}

void TdxBarCustomCustomizationForm::CategoriesItemsVisibleChange(TObject*) {
  const int index = SelectedCategory();
  const int value = CategoriesItemsVisible->ItemIndex();
  if (index < 0 || value < 0) return;
  if (!CallUserCode({this, BarManager},
                    [&] { BarManager->SetCategoryItemsVisible(index, static_cast<TdxBarItemVisible>(value)); }))
    return;
  if (CategoriesList()->CanFocus()) CategoriesList()->SetFocus();
}

bool TdxBarCustomCustomizationForm::CanDeleteCategory() {
  if (BarManager->Categories()->Count() < 2 || SelectedCategory() < 0) return false;
  TListBox* commands = GetCommandsListBox();
  for (int i = 0; i < commands->Items()->Count(); ++i) {
    auto* item = dxBarSelectableIntfOf(commands->Items()->GetObject(i));
    if (item && !item->MayBeDeleted(true)) return false;
  }
  return true;
}

void TdxBarCustomCustomizationForm::CategoriesDeleteClick(TObject*) {
  if (!CanDeleteCategory()) return;
  const int index = SelectedCategory();
  const int row = CategoriesList()->ItemIndex();
  const String text = Format(cxLookUpResourceString(&dxSBAR_WANTTODELETECATEGORY), {BarManager->Categories()->Get(index)});
  if (!dxBarCustomizationFormConfirms(this, BarManager, text)) return;
  // The designer's listeners may free the designed form, with the manager and this form.
  if (IdxBarDesigner* designer = dxBarDesignerOf(BarManager))
    if (!CallUserCode({this, BarManager}, [&] { designer->SelectObject(BarManager, soExclusive); })) return;
  // The category's items go with it, running their handlers (OnDestroy, the
  // link events), which may free the customized form with this one.
  if (!CallUserCode({this, BarManager}, [&] { BarManager->Categories()->Delete(index); })) return;
  RefreshListBox(CategoriesList());
  // The row at the same place, or the new last row when the last one went.
  CategoryRowChanged(std::min(row, CategoriesList()->Items()->Count() - 1));
}

void TdxBarCustomCustomizationForm::CategoriesPopupMenuPopup(TObject*) {
  const int index = SelectedCategory();
  const bool selected = index >= 0;
  // The buttons are off while the menu is closed: Add, which needs no
  // selected category, comes on with the menu like the others.
  CategoriesAdd->SetEnabled(true);
  CategoriesInsert->SetEnabled(selected);
  CategoriesRename->SetEnabled(selected);
  CategoriesVisible->SetEnabled(selected);
  CategoriesVisible->SetDown(selected && BarManager->CategoryVisibleAt(index));
  CategoriesItemsVisible->SetEnabled(selected);
  if (selected) CategoriesItemsVisible->SetItemIndex(static_cast<int>(BarManager->CategoryItemsVisibleAt(index)));
  CategoriesDelete->SetEnabled(CanDeleteCategory());
}

void TdxBarCustomCustomizationForm::CommandsPopupMenuPopup(TObject*) {
  const std::pair<TdxBarButton*, TAction*> pairs[] = {
      {CommandsAdd, aAddItem},           {CommandsDelete, aDeleteItem},     {CommandsClear, aClearItemList},
      {CommandsMoveUp, aMoveUpItem},     {CommandsMoveDown, aMoveDownItem}, {CommandsSubMenuEditor, aSubMenuEditor}};
  for (auto [button, action] : pairs) button->SetEnabled(action->Enabled());
}

void TdxBarCustomCustomizationForm::DisablePopupButtons() {
  for (TdxBarItem* item : std::initializer_list<TdxBarItem*>{
           CategoriesAdd, CategoriesInsert, CategoriesRename, CategoriesVisible, CategoriesItemsVisible,
           CategoriesDelete, CommandsAdd, CommandsDelete, CommandsClear, CommandsMoveUp, CommandsMoveDown,
           CommandsSubMenuEditor})
    if (item) item->SetEnabled(false);
}

void TdxBarCustomCustomizationForm::PopupMenuCloseUp(TObject* Sender) {
  const TNotifyEvent previous = Sender == CategoriesPopupMenu ? FCategoriesMenuCloseUp : FCommandsMenuCloseUp;
  // The menu closes before the clicked button's handler runs, and a
  // disabled button runs nothing: the buttons go once that is done.
  if (HandleAllocated()) PostMessageW(Handle(), WM_DXPOPUPMENUCLOSED, 0, 0);
  if (previous) previous(Sender);
}

void TdxBarCustomCustomizationForm::CommandsAddClick(TObject*) { aAddItem->Execute(); }
void TdxBarCustomCustomizationForm::CommandsDeleteClick(TObject*) { aDeleteItem->Execute(); }
void TdxBarCustomCustomizationForm::CommandsClearClick(TObject*) { aClearItemList->Execute(); }
void TdxBarCustomCustomizationForm::CommandsMoveUpClick(TObject*) { aMoveUpItem->Execute(); }
void TdxBarCustomCustomizationForm::CommandsMoveDownClick(TObject*) { aMoveDownItem->Execute(); }
void TdxBarCustomCustomizationForm::CommandsSubMenuEditorClick(TObject*) { aSubMenuEditor->Execute(); }

// ---------------------------------------------------------------------------
// Window
// ---------------------------------------------------------------------------

void TdxBarCustomCustomizationForm::CreateParams(TCreateParams& Params) {
  TForm::CreateParams(Params);
  // Clipping its children too: the form repaints whole when its frame is
  // dragged, and would otherwise paint over its pages and buttons.
  Params.Style = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
  Params.ExStyle = WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
  Params.WindowClass.style |= CS_OWNDC | CS_SAVEBITS;
  if (TWinControl* owner = BarManager ? BarManager->OwnerControl() : nullptr)
    if (owner->HandleAllocated()) Params.WndParent = owner->Handle();
}

void TdxBarCustomCustomizationForm::WndProc(TMessage& Message) {
  if (Message.Msg == WM_NCHITTEST) {
    TForm::WndProc(Message);
    // Only the height can be dragged.
    switch (Message.Result) {
      case HTLEFT:
      case HTRIGHT: Message.Result = HTCLIENT; break;
      case HTTOPLEFT:
      case HTTOPRIGHT: Message.Result = HTTOP; break;
      case HTBOTTOMLEFT:
      case HTBOTTOMRIGHT: Message.Result = HTBOTTOM; break;
      default: break;
    }
    return;
  }
  if (Message.Msg == WM_DXPOPUPMENUCLOSED) {
    if (!CategoriesPopupMenu->IsPopupVisible() && !CommandsPopupMenu->IsPopupVisible()) DisablePopupButtons();
    return;
  }
  if (Message.Msg == WM_DXREFRESHLISTBOX) {
    // A burst of requests costs one refresh per list: the pending requests
    // are taken from the queue, and each list they name is refreshed once
    // (dropping them all would lose the refresh of the other lists).
    std::vector<WPARAM> lists{Message.WParam};
    MSG pending;
    while (PeekMessageW(&pending, Handle(), WM_DXREFRESHLISTBOX, WM_DXREFRESHLISTBOX, PM_REMOVE | PM_NOYIELD))
      if (std::find(lists.begin(), lists.end(), pending.wParam) == lists.end()) lists.push_back(pending.wParam);
    // Only a list box of this form: the message may have waited in the queue.
    for (WPARAM wanted : lists)
      for (int i = 0; i < ComponentCount(); ++i)
        if (auto* list = dynamic_cast<TListBox*>(Components(i)); list && reinterpret_cast<WPARAM>(list) == wanted) {
          if (list == CategoriesList())
            FollowCategoriesChange();
          else
            RefreshListBox(list);
        }
    return;
  }
  if (Message.Msg == WM_ACTIVATE) {
    // The activation deactivates the customized form, whose OnDeactivate may free it, and the
    // manager and this form with it.
    if (!CallUserCode({this}, [&] { TForm::WndProc(Message); })) return;
  } else {
    TForm::WndProc(Message);
  }
  if (Message.Msg == WM_ACTIVATE && !ComponentState().Contains(csDestroying) && BarManager &&
      !BarManager->InternalState().Contains(bisFormActivating)) {
    TCustomForm* form = CustFormManagerForm(BarManager);
    const HWND other = reinterpret_cast<HWND>(Message.LParam);
    if (form && form->HandleAllocated() && form->Handle() != other)
      SendMessageW(form->Handle(), WM_ACTIVATE, Message.WParam, Message.LParam);
  }
}

void TdxBarCustomCustomizationForm::DestroyWindowHandle() {
  EnableDisabledWindows();
  TForm::DestroyWindowHandle();
}

void TdxBarCustomCustomizationForm::MouseWheelHandler(TMessage& Message) {
  const POINT p{static_cast<short>(LOWORD(Message.LParam)), static_cast<short>(HIWORD(Message.LParam))};
  HWND under = WindowFromPoint(p);
  auto* list = dynamic_cast<TCustomListBox*>(FindControl(under));
  RECT bounds{};
  if (list && GetWindowRect(under, &bounds) && PtInRect(&bounds, p) &&
      !dynamic_cast<TCustomListBox*>(ActiveControl())) {
    UINT lines = 3;
    SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    // The page-scroll setting asks for "a page": scrolling by the rows the
    // list shows, not by four thousand million lines.
    const int itemHeight = std::max(1, static_cast<int>(SendMessageW(under, LB_GETITEMHEIGHT, 0, 0)));
    const UINT page = static_cast<UINT>(std::max(1L, (bounds.bottom - bounds.top) / itemHeight));
    if (lines == WHEEL_PAGESCROLL || lines > page) lines = page;
    const short delta = static_cast<short>(HIWORD(Message.WParam));
    for (UINT i = 0; i < lines; ++i) SendMessageW(under, WM_VSCROLL, delta > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
    Message.Result = 1;
    return;
  }
  TForm::MouseWheelHandler(Message);
}

// ---------------------------------------------------------------------------
// Life cycle
// ---------------------------------------------------------------------------

// The customized form tells its free notices as it begins to go, before its
// toolbars and items: the customization ends then, while all of them are
// whole, and this form goes with it (nothing of it is touched afterwards).
void TdxBarCustomCustomizationForm::Notification(TComponent* AComponent, TOperation AOperation) {
  TForm::Notification(AComponent, AOperation);
  if (AOperation != opRemove || !BarManager || (AComponent != BarManager->Owner() && AComponent != BarManager))
    return;
  // A form already closing (its teardown moves the activation and the focus back to the
  // customized form, whose handlers may free it) lets go of the manager at once: the rest of
  // its teardown touches no manager.
  if (dxBarGetCustomizationForm() != this) {
    LeaveManager();
    return;
  }
  // Closing frees this form, unless its free is under way already (the manager went from a
  // handler its own teardown ran): then it forgets the manager as above.
  TObjectWatch self(this);
  dxBarCloseCustomizationFormOf(BarManager);
  if (self && dxBarGetCustomizationForm() != this) LeaveManager();
}

void TdxBarCustomCustomizationForm::LeaveManager() {
  RestoreManagerHandlers();
  if (FRunTimeSelectionController) {
    FRunTimeSelectionController->SetOnSelectionChanged({});
    if (BarManager->DesignHelper() == FRunTimeSelectionController) BarManager->SetDesignHelper(nullptr);
  }
  BarManager = nullptr;
  FSelectionList.clear();
}

void TdxBarCustomCustomizationForm::FormClose(TObject*, TCloseAction& Action) { Action = caFree; }

void TdxBarCustomCustomizationForm::FormShow(TObject*) {
  TdxBarManagerList* list = dxBarManagerList();
  for (int i = 0; list && i < list->Count(); ++i) {
    TdxBarManager* manager = list->ManagerAt(i);
    TCustomForm* form = CustFormManagerForm(manager);
    if (!form || form == this || !form->HandleAllocated()) continue;
    if (manager != BarManager) manager->DisableFloatingBarWindows();
    if (IsWindowEnabled(form->Handle())) {
      EnableWindow(form->Handle(), FALSE);
      FDisabledWindows.push_back(form->Handle());
    }
  }
}

void TdxBarCustomCustomizationForm::FormHide(TObject*) { EnableDisabledWindows(); }

void TdxBarCustomCustomizationForm::EnableDisabledWindows() {
  if (TdxBarManagerList* list = dxBarManagerList())
    for (int i = 0; i < list->Count(); ++i) list->ManagerAt(i)->EnableFloatingBarWindows();
  for (HWND window : std::exchange(FDisabledWindows, {}))
    if (IsWindow(window)) EnableWindow(window, TRUE);
}

void TdxBarCustomCustomizationForm::FormDestroy(TObject*) {
  TCustomizationFormState& s = CustFormState();
  if (s.Form == this) s.Form = nullptr;
  RestoreManagerHandlers();
  if (!s.Closing && BarManager) {
    s.Closing = true;
    TFinally done{[&s] { s.Closing = false; }};
    // OnHideCustomizingForm, and the OnCloseUp of a menu the switch closes, may free the
    // customized form and the manager with it: there is no selection left to give back then.
    if (!CallUserCode({BarManager}, [&] { BarManager->Customizing(false); })) {
      BarManager = nullptr;
      FSelectionList.clear();
      return;
    }
  }
  if (IdxBarDesigner* designer = dxBarDesignerOf(BarManager)) {
    // Only what still exists: the user may have deleted a selected object
    // meanwhile, so the pointers are compared, never followed.
    std::vector<TPersistent*> live;
    for (TPersistent* object : FSelectionList) {
      bool found = object == BarManager;
      for (int i = 0; !found && i < BarManager->ItemCount(); ++i) {
        TdxBarItem* item = BarManager->Items(i);
        found = object == item;
        // A selected link (of a toolbar or a menu) lives among its item's links.
        for (int j = 0; !found && j < item->LinkCount(); ++j) found = object == item->LinkAt(j);
      }
      for (int i = 0; !found && i < BarManager->GroupCount(); ++i) found = object == BarManager->Groups(i);
      for (int i = 0; !found && i < BarManager->Bars()->Count(); ++i) found = object == BarManager->Bars()->Items(i);
      if (found) live.push_back(object);
    }
    // The designer tells its listeners of each object selected: they may free the
    // others, or the designed form with the manager and all of them.
    const TWatchedObjects<TPersistent> liveAlive(live);
    TObjectWatch managerAlive(BarManager);
    bool first = true;
    for (size_t i = 0; i < liveAlive.Count() && managerAlive; ++i)
      if (TPersistent* object = liveAlive[i]) {
        designer->SelectObject(object, first ? soExclusive : soAdd);
        first = false;
      }
  }
  FSelectionList.clear();
}

// ---------------------------------------------------------------------------
// Process routines
// ---------------------------------------------------------------------------

TdxBarCustomizationFormClass& dxBarCustomizationFormClass() {
  static TdxBarCustomizationFormClass formClass;
  return formClass;
}

TdxBarCustomCustomizationForm* dxBarGetCustomizationForm() { return CustFormState().Form; }

bool dxBarCustomizationFormExists() { return CustFormState().Form != nullptr; }

void dxBarRepaintOtherManagersBars(TdxBarManager* AManager) {
  TdxBarManagerList* list = dxBarManagerList();
  for (int i = 0; list && i < list->Count(); ++i) {
    TdxBarManager* manager = list->ManagerAt(i);
    if (manager == AManager) continue;
    for (int j = 0; j < manager->Bars()->Count(); ++j) {
      TdxBar* bar = manager->Bars()->Items(j);
      IdxBarControl* control = bar->Visible() ? bar->Control() : nullptr;
      HWND window = control ? control->BarWindow() : nullptr;
      if (!window) continue;
      if (auto* barControl = dynamic_cast<TCustomdxBarControl*>(control)) barControl->UpdateDoubleBuffered();
      InvalidateRect(window, nullptr, TRUE);
      SendMessageW(window, WM_NCPAINT, 1, 0);
    }
  }
}

void dxBarShowCustomizationForm(TdxBarManager* AManager, bool AShow) {
  TCustomizationFormState& s = CustFormState();
  // The manager's OnShowCustomizingForm and OnHideCustomizingForm may free
  // its form: nothing more is done for it then.
  if (AShow) {
    if (s.Form) return;
    // Setting the merges aside runs the link handlers (OnItemLinkDelete), which may free the
    // customized form with the manager.
    if (!CallUserCode({AManager}, [&] { AManager->MergeOrUnmergeBars(nullptr, true); })) return;
    const bool switchedOn = AManager->IsRunTimeCustomizing();
    if (AManager->OnShowCustomizingForm &&
        !CallUserCode({AManager}, [&] { AManager->OnShowCustomizingForm(AManager); }))
      return;
    // The handler may have switched customizing off again (the hide side has
    // run already), or opened the form itself: no form, or no second one.
    if (s.Form || (switchedOn && !AManager->IsRunTimeCustomizing())) return;
    dxBarRepaintOtherManagersBars(AManager);
    TdxBarCustomizationFormClass& formClass = dxBarCustomizationFormClass();
    if (!formClass) return;
    s.Form = formClass.Create(AManager);
    s.Form->Show();
    return;
  }
  if (!s.Closing) {
    if (TdxBarCustomCustomizationForm* form = std::exchange(s.Form, nullptr)) {
      // Freeing the form switches customizing off again: already off, it returns at once.
      s.Closing = true;
      TFinally done{[&s] { s.Closing = false; }};
      // Its teardown gives the activation and the focus back to the customized form, whose
      // handlers (OnActivate, a control's OnEnter) may free it with the manager.
      if (!CallUserCode({AManager}, [&] { TObject::Free(form); })) return;
    }
  }
  if (TdxBarSubMenuEditor* editor = dxBarGetSubMenuEditor()) TObject::Free(editor);
  const bool switchedOff = !AManager->IsRunTimeCustomizing();
  if (AManager->OnHideCustomizingForm &&
      !CallUserCode({AManager}, [&] { AManager->OnHideCustomizingForm(AManager); }))
    return;
  // The handler may have switched customizing on again, or opened the form
  // itself: the merges stay set aside until that customization ends.
  if ((s.Form && s.Form->BarManager == AManager) || (switchedOff && AManager->IsRunTimeCustomizing())) return;
  dxBarRepaintOtherManagersBars(AManager);
  AManager->RestoreMergesAfterCustomizing();
}

void dxBarCloseCustomizationFormOf(TdxBarManager* AManager) {
  TdxBarCustomCustomizationForm* form = CustFormState().Form;
  if (!AManager || !form || form->BarManager != AManager) return;
  // A form opened by switching customizing on closes by switching it off; one
  // opened directly closes as it was opened. Either way it goes now, never
  // to stay up on a manager that is gone.
  if (AManager->IsRunTimeCustomizing())
    AManager->Customizing(false);
  else
    dxBarShowCustomizationForm(AManager, false);
}

void dxBarNotifyCustomizationFormStyleChanged() {
  if (TdxBarCustomCustomizationForm* form = dxBarGetCustomizationForm()) form->BarManagerStyleChanged();
}

void dxBarUpdateCustomizationFormHelpButton() {
  if (TdxBarCustomCustomizationForm* form = dxBarGetCustomizationForm()) form->UpdateHelpButton();
}

void dxBarUpdateCustomizationFormOptions() {
  if (TdxBarCustomCustomizationForm* form = dxBarGetCustomizationForm()) form->UpdateOptions();
}

void dxBarApplyManagerFont(TCustomForm* AForm, TdxBarManager* AManager) {
  if (!AForm || !AManager) return;
  AForm->Font()->SetName(AManager->Font()->Name());
  AForm->Font()->SetCharset(AManager->Font()->Charset());
}

UINT dxWM_LB_SYNCHRONIZE() { return CustFormState().Synchronize; }
UINT dxWM_LB_SYNCHRONIZESELECTION() { return CustFormState().SynchronizeSelection; }
UINT dxWM_LB_UPDATEEVENTS() { return CustFormState().UpdateEvents; }

void dxBarCustomCustomizationFormInitialize() {
  TCustomizationFormState& s = CustFormState();
  s.Synchronize = RegisterWindowMessageW(L"dxWM_LB_SYNCHRONIZE");
  s.SynchronizeSelection = RegisterWindowMessageW(L"dxWM_LB_SYNCHRONIZESELECTION");
  s.UpdateEvents = RegisterWindowMessageW(L"dxWM_LB_UPDATEEVENTS");
}

void dxBarCustomCustomizationFormFinalize() {
  TCustomizationFormState& s = CustFormState();
  if (s.Form) TObject::Free(std::exchange(s.Form, nullptr));
  dxBarCustomizationFormClass() = TdxBarCustomizationFormClass();
}
