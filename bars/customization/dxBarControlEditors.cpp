/*
 * Supplies the add commands of a customization popup and the rules on what each kind of bar lets
 * customizing change. Start-up registers the editor and helper classes with the shared design
 * controller. An editor puts its entry into the popup's links through InitCustomizationPopup, and
 * SetUpEntry then binds the click to the one shared instance of that editor class. The click runs
 * AddItemClick, which turns the entry's caption into an item class, has the controller add the
 * item and selects the new link. Handlers run along the way may free links, so a watch is tested
 * before a link is used again.
 */
#include "bars/customization/dxBarControlEditors.h"

#include "bars/controls/dxBarApplicationMenuControl.h"
#include "bars/controls/dxBarControls.h"
#include "bars/controls/dxBarItemControls.h"
#include "bars/controls/dxBarSubMenuControl.h"
#include "bars/controls/dxBarToolbarControl.h"
#include "bars/customization/dxBarDesignController.h"
#include "bars/model/dxBarItem.h"
#include "bars/model/dxBarItemLinks.h"
#include "bars/model/dxBarManager.h"
#include "bars/model/dxBarRoutines.h"
#include "bars/model/dxBarStrs.h"
#include "bars/model/dxBarSubItems.h"
#include "platform/core/Components.h"
#include "platform/core/ResStrings.h"

#include <vector>

namespace {

// The cast gives nil for an empty slot and for a controller of another class alike, so callers
// test one pointer for both cases.
TdxBarDesignController* ControlEditorsController() {
  return dynamic_cast<TdxBarDesignController*>(dxBarDesignControllerSlot());
}

// The entry captions come from the string table itself, not from the text repository.
String ControlEditorText(const TResStringRec& AText) { return LoadResString(&AText); }

// Without a controller, or with no manager being customized, the answer is false, so entries built
// at such a moment come out disabled.
bool ControlEditorsCanEdit() {
  TdxBarDesignController* controller = ControlEditorsController();
  TdxBarManager* manager = controller ? controller->CustomizingBarManager() : nullptr;
  return manager && manager->CanEditInDesigner();
}

}  // namespace

// ---------------------------------------------------------------------------
// Control editors
// ---------------------------------------------------------------------------

BEGIN_CLASS(TdxBarControlEditor, TObject, (ConstructPlain<TdxBarControlEditor>))
END_CLASS
BEGIN_CLASS(TdxAddSubItemEditor, TdxBarControlEditor, (ConstructPlain<TdxAddSubItemEditor>))
END_CLASS
BEGIN_CLASS(TdxAddButtonEditor, TdxAddSubItemEditor, (ConstructPlain<TdxAddButtonEditor>))
END_CLASS
BEGIN_CLASS(TdxAddLargeButtonEditor, TdxAddSubItemEditor, (ConstructPlain<TdxAddLargeButtonEditor>))
END_CLASS
BEGIN_CLASS(TdxAddSeparatorEditor, TdxAddSubItemEditor, (ConstructPlain<TdxAddSeparatorEditor>))
END_CLASS
BEGIN_CLASS(TdxItemsEditorEx, TdxBarControlEditor, (ConstructPlain<TdxItemsEditorEx>))
END_CLASS

TClass TdxBarControlEditor::ItemClassForEntry(const String&) { return nullptr; }

void TdxBarControlEditor::GetEntryCaption(String& ACaption) { ACaption = String(); }

void TdxBarControlEditor::SetUpEntry(TdxBarItemLink*) {}

// Nil means no entry: InitCustomizationPopup returns before it asks for a caption, so a descendant
// must override this to appear in the popup.
TClass TdxBarControlEditor::EntryItemClass() { return nullptr; }

// Called by AddItemClick after the link exists but before its control is looked up and selected,
// so an override can still change what that control will show.
void TdxBarControlEditor::AdjustAddedLink(TdxBarItemLink*, const String&) {}

void TdxBarControlEditor::InitCustomizationPopup(TdxBarItemLinks* AItemLinks) {
  TdxBarDesignController* controller = ControlEditorsController();
  TClass entryClass = EntryItemClass();
  if (!controller || !AItemLinks || !entryClass) return;
  String caption;
  GetEntryCaption(caption);
  TdxBarItemLink* entry = controller->AddInternalItem(AItemLinks, entryClass, caption, TNotifyEvent(), 0, false);
  // The entry was added with an empty click event, so it does nothing until this call binds one.
  // The link can be nil here when a link handler removed it, and overrides have to accept that.
  SetUpEntry(entry);
}

void TdxBarControlEditor::AddItemClick(TObject* AEntry) {
  auto* entry = dynamic_cast<TdxBarItem*>(AEntry);
  TdxBarDesignController* controller = ControlEditorsController();
  if (!entry || !controller) return;
  TdxBarControlEditor* editor = this;
  // The caption is copied before the item is added; the entry itself is not touched after this
  // line.
  const String caption = entry->Caption();
  TdxBarItemLink* link = controller->AddItem(editor->ItemClassForEntry(caption));
  if (!link) return;
  // Adjusting the link sets the item's settings, whose handlers may free the link.
  TObjectWatch linkAlive(link);
  editor->AdjustAddedLink(link, caption);
  if (!linkAlive) return;
  // A link without a control on a bar yet gets one now, and the bar is read again. If there is
  // still none, the focus step below is skipped but the link is selected all the same.
  auto* bar = dynamic_cast<TCustomdxBarControl*>(link->BarControl());
  if (!bar) {
    link->CreateControl();
    bar = dynamic_cast<TCustomdxBarControl*>(link->BarControl());
  }
  // The new control is selected for customizing: focused on its bar and selected alone.
  // Focus leaving another control runs its OnExit, which may free the new link or its bar.
  if (auto* control = dynamic_cast<TdxBarItemControl*>(link->Control()); bar && control) {
    bar->BarGetFocus(control);
    if (!linkAlive) return;
  }
  controller->SelectItem(static_cast<IdxBarSelectableItem*>(link), soExclusive);
}

namespace {

// The event refers to the editor after this call returns, so it is bound to the lasting instance,
// not to a temporary one that would be gone by the click.
void ControlEditorBindAdd(TdxBarItem* AEntry, TClass AEditorClass) {
  if (TdxBarControlEditor* editor = dxBarControlEditorInstance(AEditorClass))
    AEntry->OnClick = TNotifyEvent::Bind<&TdxBarControlEditor::AddItemClick>(editor);
}

// A function-local static is built on first use, so it does not depend on the order in which other
// statics are set up. When the vector grows, only the owning pointers move; the editors keep their
// addresses and bound clicks stay valid.
std::vector<TObjectPtr<TdxBarControlEditor>>& ControlEditorInstances() {
  static std::vector<TObjectPtr<TdxBarControlEditor>> instances;
  return instances;
}

}  // namespace

TClass TdxAddSubItemEditor::ItemClassForEntry(const String&) { return TdxBarSubItem::StaticClass(); }

void TdxAddSubItemEditor::GetEntryCaption(String& ACaption) { ACaption = ControlEditorText(dxSBAR_CP_ADDSUBITEM); }

TClass TdxAddSubItemEditor::EntryItemClass() { return TdxBarButton::StaticClass(); }

void TdxAddSubItemEditor::SetUpEntry(TdxBarItemLink* AEntryLink) {
  TdxBarItem* entry = dxBarLinkItemOrNil(AEntryLink);
  if (!entry) return;
  // ClassType is the class of the running object, so a descendant such as TdxAddButtonEditor binds
  // to its own instance and creates a button without overriding this method.
  ControlEditorBindAdd(entry, ClassType());
  entry->SetEnabled(ControlEditorsCanEdit());
}

TClass TdxAddButtonEditor::ItemClassForEntry(const String&) { return TdxBarButton::StaticClass(); }

void TdxAddButtonEditor::GetEntryCaption(String& ACaption) { ACaption = ControlEditorText(dxSBAR_CP_ADDBUTTON); }

TClass TdxAddLargeButtonEditor::ItemClassForEntry(const String&) { return TdxBarLargeButton::StaticClass(); }

void TdxAddLargeButtonEditor::GetEntryCaption(String& ACaption) {
  ACaption = ControlEditorText(dxSBAR_CP_ADDLARGEBUTTON);
}

TClass TdxAddSeparatorEditor::ItemClassForEntry(const String&) { return TdxBarSeparator::StaticClass(); }

void TdxAddSeparatorEditor::GetEntryCaption(String& ACaption) { ACaption = ControlEditorText(dxSBAR_CP_ADDSEPARATOR); }

// The caption is the lookup key here: AddItemClassEntries writes the class name as the caption, so
// the entry "TdxBarButton" yields that class. Translating or decorating those captions would break
// the lookup.
TClass TdxItemsEditorEx::ItemClassForEntry(const String& ACaption) { return GetClass(ACaption); }

void TdxItemsEditorEx::GetEntryCaption(String& ACaption) { ACaption = ControlEditorText(dxSBAR_CP_ADDDXITEM); }

TClass TdxItemsEditorEx::EntryItemClass() { return TdxBarSubItem::StaticClass(); }

// When editing is not allowed the sub-menu stays in the popup, disabled and without entries;
// otherwise it is filled in one update.
void TdxItemsEditorEx::SetUpEntry(TdxBarItemLink* AEntryLink) {
  auto* entry = AEntryLink ? dynamic_cast<TdxBarSubItem*>(AEntryLink->Item()) : nullptr;
  if (!entry) return;
  const bool enabled = ControlEditorsCanEdit();
  entry->SetEnabled(enabled);
  entry->ItemLinks()->SetInternal(true);
  if (!enabled) return;
  TdxBarItemLinks* links = entry->ItemLinks();
  // The entries' link handlers may free the form, and these links with it.
  TObjectWatch alive(links);
  links->BeginUpdate();
  TFinally done{[&] {
    if (alive) links->EndUpdate();
  }};
  AddItemClassEntries(links);
}

void TdxItemsEditorEx::AddItemClassEntries(TdxBarItemLinks* AItemLinks) {
  TdxBarDesignController* controller = ControlEditorsController();
  TdxBarItemList* registry = dxBarSharedItemClassRegistry();
  if (!controller || !registry) return;
  TObjectWatch alive(AItemLinks);
  // The watch is tested first on each turn because adding an entry may free the links, after which
  // AItemLinks must not be passed on again.
  for (int i = 0; alive && i < registry->VisibleItemCount(); ++i) {
    TClass itemClass = registry->NthVisibleItemClass(i);
    if (!itemClass) continue;
    // Nil when a link handler took the entry away, or freed the form.
    if (TdxBarItemLink* link = controller->AddInternalItem(AItemLinks, TdxBarButton::StaticClass(),
                                                           String(itemClass->Name), TNotifyEvent(), 0, false))
      ControlEditorBindAdd(link->Item(), ClassType());
  }
}

TdxBarControlEditor* dxBarControlEditorInstance(TClass AEditorClass) {
  // This test is what makes the static_cast below valid for the object made from the class
  // reference.
  if (!AEditorClass || !AEditorClass->InheritsFrom(TdxBarControlEditor::StaticClass())) return nullptr;
  auto& instances = ControlEditorInstances();
  // The match is on the exact class. TdxAddButtonEditor descends from TdxAddSubItemEditor, so an
  // inheritance test could return an editor that creates the wrong item.
  for (const auto& instance : instances)
    if (instance->ClassType() == AEditorClass) return instance.get();
  instances.emplace_back(static_cast<TdxBarControlEditor*>(AEditorClass->NewInstance()));
  return instances.back().get();
}

// ---------------------------------------------------------------------------
// Design helpers
// ---------------------------------------------------------------------------

BEGIN_CLASS(TCustomdxBarControlDesignHelper, TObject, (ConstructPlain<TCustomdxBarControlDesignHelper>))
END_CLASS
BEGIN_CLASS(TdxBarControlDesignHelper, TCustomdxBarControlDesignHelper, (ConstructPlain<TdxBarControlDesignHelper>))
END_CLASS
BEGIN_CLASS(TdxBarSubMenuControlDesignHelper, TCustomdxBarControlDesignHelper,
            (ConstructPlain<TdxBarSubMenuControlDesignHelper>))
END_CLASS
BEGIN_CLASS(TdxBarApplicationMenuControlDesignHelper, TCustomdxBarControlDesignHelper,
            (ConstructPlain<TdxBarApplicationMenuControlDesignHelper>))
END_CLASS

void TCustomdxBarControlDesignHelper::FilterItemActions(TdxBarCustomizationActions& AActions) {
  // A set difference against the virtual set. On a toolbar, a request of
  // {caChangeButtonPaintStyle, caChangeRecentList} leaves {caChangeButtonPaintStyle}, since only
  // the second is still forbidden there.
  AActions = AActions - GetForbiddenActions();
}

void TCustomdxBarControlDesignHelper::GetEditors(std::vector<TClass>& AEditors) {
  if (TdxBarDesignController* controller = ControlEditorsController())
    for (TClass editor : controller->RegisteredBarControlEditors()) AEditors.push_back(editor);
}

// Descendants subtract from this set, so an action added here becomes forbidden for every helper
// that does not take it out again.
TdxBarCustomizationActions TCustomdxBarControlDesignHelper::GetForbiddenActions() {
  return {caChangeButtonPaintStyle, caChangePosition,    caChangeViewLevels,
          caChangeButtonGroup,      caChangeDistributed, caChangeRecentList};
}

TdxBarCustomizationActions TdxBarControlDesignHelper::GetForbiddenActions() {
  return TCustomdxBarControlDesignHelper::GetForbiddenActions() - TdxBarCustomizationActions{caChangeButtonPaintStyle};
}

void TdxBarSubMenuControlDesignHelper::GetEditors(std::vector<TClass>& AEditors) {
  TCustomdxBarControlDesignHelper::GetEditors(AEditors);
  // The separator editor is not among the registered classes, which every helper here offers
  // through the inherited method; adding it here keeps it to sub-menus.
  AEditors.push_back(TdxAddSeparatorEditor::StaticClass());
}

TdxBarCustomizationActions TdxBarSubMenuControlDesignHelper::GetForbiddenActions() {
  return TCustomdxBarControlDesignHelper::GetForbiddenActions() - TdxBarCustomizationActions{caChangeRecentList};
}

// The caller owns the result, and each call makes a new object, unlike dxBarControlEditorInstance.
TObjectPtr<TCustomdxBarControlDesignHelper> dxBarMakeDesignHelper(TClass AHelperClass) {
  if (!AHelperClass || !AHelperClass->InheritsFrom(TCustomdxBarControlDesignHelper::StaticClass())) return nullptr;
  return TObjectPtr<TCustomdxBarControlDesignHelper>(
      static_cast<TCustomdxBarControlDesignHelper*>(AHelperClass->NewInstance()));
}

// ---------------------------------------------------------------------------
// Start-up
// ---------------------------------------------------------------------------

namespace {

struct TControlEditorsHelperRow {
  TClass BarControlClass;
  TClass HelperClass;
};

// Registration and withdrawal both walk this table, so a new row is handled at both ends. The
// application menu's helper overrides nothing and so keeps all six base actions forbidden.
std::vector<TControlEditorsHelperRow> ControlEditorsHelperRows() {
  return {{TdxBarControl::StaticClass(), TdxBarControlDesignHelper::StaticClass()},
          {TdxBarSubMenuControl::StaticClass(), TdxBarSubMenuControlDesignHelper::StaticClass()},
          {TdxBarApplicationMenuControl::StaticClass(), TdxBarApplicationMenuControlDesignHelper::StaticClass()}};
}

std::vector<TClass> ControlEditorsEditorClasses() {
  return {TdxAddSubItemEditor::StaticClass(), TdxAddButtonEditor::StaticClass(),
          TdxAddLargeButtonEditor::StaticClass(), TdxItemsEditorEx::StaticClass()};
}

}  // namespace

void dxBarControlEditorsInitialize() {
  // The controller is made here, so that everything it serves (a dock's
  // right click among them) works from the start.
  auto* controller = dynamic_cast<TdxBarDesignController*>(dxBarSharedDesignController());
  if (!controller) return;
  for (TClass editor : ControlEditorsEditorClasses()) controller->RegisterBarControlEditor(editor);
  for (const TControlEditorsHelperRow& row : ControlEditorsHelperRows())
    controller->RegisterBarControlDesignHelper(row.BarControlClass, row.HelperClass);
}

void dxBarControlEditorsFinalize() {
  // The instances go first, before the controller is looked up, so they are freed even when no
  // controller is left. The lookup reads the slot, because the shared accessor used at start-up
  // would make a new controller.
  ControlEditorInstances().clear();
  TdxBarDesignController* controller = ControlEditorsController();
  if (!controller) return;
  for (const TControlEditorsHelperRow& row : ControlEditorsHelperRows())
    controller->UnregisterBarControlDesignHelper(row.BarControlClass, row.HelperClass);
  for (TClass editor : ControlEditorsEditorClasses()) controller->UnregisterBarControlEditor(editor);
}
