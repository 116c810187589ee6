// The default content of a link's customization popup and what its entries do.
#include "bars/controls/dxBarControls.h"
#include "bars/controls/dxBarSubMenuControl.h"
#include "bars/customization/dxBarControlEditors.h"
#include "bars/customization/dxBarDesignController.h"
#include "bars/model/dxBarEditItems.h"
#include "bars/model/dxBarItem.h"
#include "bars/model/dxBarItemLinks.h"
#include "bars/model/dxBarManager.h"
#include "bars/model/dxBarRoutines.h"
#include "bars/model/dxBarStrs.h"
#include "bars/model/dxBarSubItems.h"
#include "foundation/cxClasses.h"
#include "platform/gui/Menus.h"

#include <vector>

namespace {

// An entry's tag: the action in the high 16 bits, a sub-index in the low 16.
NativeInt CustomizePopupTag(TdxBarCustomizationAction AAction, int ASubIndex = 0) {
  // Masking keeps a sub-index from spilling into the action bits: action 5 with sub-index 2 gives
  // 0x50002, which the two functions below split again into 5 and 2.
  return (static_cast<NativeInt>(AAction) << 16) | (ASubIndex & 0xFFFF);
}

TdxBarCustomizationAction CustomizePopupActionOf(NativeInt ATag) {
  return static_cast<TdxBarCustomizationAction>((ATag >> 16) & 0xFFFF);
}

int CustomizePopupSubIndexOf(NativeInt ATag) { return static_cast<int>(ATag & 0xFFFF); }

// The position in this array is what a view-level entry's tag carries: sub-indices 0 to 3 read it
// directly, 5 to 8 read it less 5. Captions, down states and the click handler all index it, so a
// new order or size has to be matched in all three.
const TdxBarItemViewLevel CustomizePopupViewLevels[] = {ivlLargeIconWithText, ivlSmallIconWithText, ivlSmallIcon,
                                                        ivlControlOnly};

// Each selected object takes the action the customized link took. Each one's
// change handlers may free the others, the manager or the whole form: an
// object that went is passed over, and the walk ends with the manager.
// Answers whether the manager is still there.
bool CustomizePopupFollowSelection(TdxBarManager* AManager, const std::vector<IdxBarSelectableItem*>& ASelection,
                                   TdxBarCustomizationAction AAction) {
  TObjectWatch manager(AManager);
  TWatchedObjects<TObject> objects;
  // All watches are set before the first action runs, so slot i still answers for ASelection[i]
  // after handlers have freed some of the objects. The interface pointer itself can't tell.
  for (IdxBarSelectableItem* object : ASelection) objects.Add(object->SelectableInstance());
  for (size_t i = 0; i < ASelection.size() && manager; ++i)
    if (objects[i]) ASelection[i]->RunCustomizationAction(AAction);
  return manager.Alive();
}

}  // namespace

// Every entry runs the manager's link handlers (OnItemLinkAdd, OnItemLinkChange):
// one may take the entry's link away (the entry is left out) or free the form
// with the popup, these links and the customized link (the filling stops).
void TdxBarDesignController::BuildCustomizePopup(TdxBarItemLinks* ALinks) {
  // Without links or a manager the popup stays empty, and ShowCustomCustomizePopup frees an empty
  // popup instead of showing it.
  TdxBarManager* manager = ALinks ? ALinks->BarManager() : nullptr;
  if (!manager) return;
  FViewLevelButtons.Clear();
  // The helper registered for the customized bar control's class decides the editors, the
  // permitted actions and the form of the view-level menu; without one the base helper serves.
  TObjectPtr<TCustomdxBarControlDesignHelper> helper = dxBarMakeDesignHelper(
      CustomizingBarControl() ? FindBarControlDesignHelper(CustomizingBarControl()->ClassType()) : nullptr);
  if (!helper) helper = dxBarMakeDesignHelper(TCustomdxBarControlDesignHelper::StaticClass());
  const bool designing = manager->Designing();
  // intoAlive starts empty and is pointed at whichever sub-menu is being filled, so one watch
  // serves all sub-menus in turn.
  TObjectWatch linksAlive(ALinks), managerAlive(manager), intoAlive;
  const auto alive = [&] { return linksAlive && managerAlive; };
  ALinks->BeginUpdate();
  // Taken before the update begins, for comparison at the end. AddInternalItem removes each new
  // entry's item from the manager's list again, so normally the contents match and the update is
  // cancelled silently; a difference means a handler changed the commands, and the update ends
  // with notice.
  const std::vector<TComponent*> items = dxBarItemListContents(manager);
  manager->ItemList()->BeginUpdate();
  // Runs on every way out, early returns included, and closes each update only on an object that
  // still exists.
  TFinally done{[&] {
    if (managerAlive) dxBarEndItemListUpdate(manager, items);
    if (linksAlive) ALinks->EndUpdate();
  }};
  // Control editors add their entries ahead of the standard ones, and only at design time with
  // exactly one object selected.
  if (designing && IsSelectionSingle(manager)) {
    std::vector<TClass> editors;
    helper->GetEditors(editors);
    for (TClass editorClass : editors) {
      if (TdxBarControlEditor* editor = dxBarControlEditorInstance(editorClass)) editor->InitCustomizationPopup(ALinks);
      if (!alive()) return;
    }
  }
  // With no last selected item the set starts out empty.
  TdxBarCustomizationActions actions =
      FLastSelectedItem ? FLastSelectedItem->SupportedCustomizationActions() : TdxBarCustomizationActions();
  if (designing) {
    std::vector<IdxBarSelectableItem*> selection;
    FetchDesignerSelection(manager, selection);
    // The set is intersected, so an entry is offered only if every selected object supports it:
    // {delete, visible} and {visible, position} leave just visible.
    for (IdxBarSelectableItem* object : selection) actions = actions * object->SupportedCustomizationActions();
  }
  helper->FilterItemActions(actions);

  // Read where used: a handler that frees the customized link clears the field.
  TdxBarItemLink* const& link = FCustomizingItemLink;
  // The entries made by named() share this one click handler; the tag alone tells it what was
  // chosen.
  const TNotifyEvent run = TNotifyEvent::Bind<&TdxBarDesignController::RunCustomizeAction>(this);
  // An entry into these links or a sub-menu's; nil when it, or its links, went.
  const auto named = [&](const String& ACaption, TdxBarCustomizationAction AAction, int ASubIndex, bool ABeginGroup,
                         bool AChecked, bool ADown, TdxBarItemLinks* AInto) -> TdxBarButton* {
    // ALinks is covered by alive(); a sub-menu's links need their own watch, because a handler may
    // free the sub-menu while the popup survives.
    if (!alive() || (AInto != ALinks && !intoAlive)) return nullptr;
    TdxBarItemLink* entry = AddInternalItem(AInto, TdxBarButton::StaticClass(), ACaption, run,
                                            CustomizePopupTag(AAction, ASubIndex), ABeginGroup);
    if (!entry) return nullptr;
    auto* item = static_cast<TdxBarButton*>(entry->Item());
    item->SetButtonStyle(AChecked ? bsChecked : bsDefault);
    if (AChecked) item->SetDown(ADown);
    return item;
  };
  const auto button = [&](const TResStringRec& AText, TdxBarCustomizationAction AAction, int ASubIndex,
                          bool ABeginGroup, bool AChecked, bool ADown, TdxBarItemLinks* AInto) {
    return named(cxLookUpResourceString(&AText), AAction, ASubIndex, ABeginGroup, AChecked, ADown, AInto);
  };
  const auto subMenu = [&](const TResStringRec& AText, bool ABeginGroup) -> TdxBarItemLinks* {
    // Cleared first, so that if the new sub-menu can't be added the watch doesn't go on vouching
    // for the previous one.
    intoAlive.Reset(nullptr);
    TdxBarItemLink* entry = AddInternalItem(ALinks, TdxBarSubItem::StaticClass(), cxLookUpResourceString(&AText),
                                            TNotifyEvent(), 0, ABeginGroup);
    if (!entry) return nullptr;
    auto* item = static_cast<TdxBarSubItem*>(entry->Item());
    item->SetEnabled(true);
    item->ItemLinks()->SetInternal(true);
    intoAlive.Reset(item->ItemLinks());
    return item->ItemLinks();
  };

  // The order of the enumeration is the order of the entries, and an action outside this range
  // gets no entry.
  for (int a = caReset; a <= caChangeRecentList && alive(); ++a) {
    const auto action = static_cast<TdxBarCustomizationAction>(a);
    if (!actions.Contains(action)) continue;
    switch (action) {
      case caReset:
        button(dxSBAR_CP_RESET, action, 0, true, false, false, ALinks);
        break;
      case caDelete: {
        TdxBarButton* item = button(dxSBAR_CP_DELETE, action, 0, true, false, false, ALinks);
        if (!item) break;
        std::vector<IdxBarSelectableItem*> selection;
        FetchDesignerSelection(manager, selection);
        // At run time a customized link is enough. At design time one deletable object in the
        // selection enables the entry, since DeleteSelectedObjects drops the ones that may not go.
        bool deletable = !designing && link;
        for (IdxBarSelectableItem* object : selection) deletable = deletable || object->MayBeDeleted(false);
        item->SetEnabled(deletable);
        item->SetShortCut(VK_DELETE);
        break;
      }
      case caDeleteItem: {
        TdxBarButton* item = button(dxSBAR_CP_DELETEITEM, action, 0, false, false, false, ALinks);
        if (!item) break;
        // Asks with true, the same destruction flag that RunCustomizeAction later hands to
        // DeleteSelectedObjects for this entry.
        item->SetEnabled(link && link->Item() && link->Item()->MayBeDeleted(true));
        item->SetShortCut(static_cast<TShortCut>(scCtrl | VK_DELETE));
        break;
      }
      case caDeleteLink:
        button(designing ? dxSBAR_CP_DELETELINK : dxSBAR_CP_DELETE, action, 0, false, false, false, ALinks);
        break;
      case caChangeCaption: {
        TdxBarItemLink* entry =
            AddInternalItem(ALinks, TdxBarEdit::StaticClass(),
                            cxLookUpResourceString(designing ? &dxSBAR_CP_CAPTION : &dxSBAR_CP_NAME), TNotifyEvent(),
                            CustomizePopupTag(action), true);
        if (!entry) break;
        auto* edit = static_cast<TdxBarEdit*>(entry->Item());
        if (link) edit->SetText(link->Caption());
        // Attached only after the current caption has been put in, so that filling the edit isn't
        // taken for the user typing a new caption.
        edit->OnChange = TNotifyEvent::Bind<&TdxBarDesignController::CaptionEditChanged>(this);
        break;
      }
      case caChangeButtonPaintStyle: {
        // The position here is stored as the sub-index and cast back to TdxBarPaintStyle on a
        // click, so the texts must stay in the order of that enumeration.
        const TResStringRec* texts[] = {&dxSBAR_CP_DEFAULTSTYLE, &dxSBAR_CP_TEXTONLYALWAYS,
                                        &dxSBAR_CP_TEXTONLYINMENUS, &dxSBAR_CP_IMAGEANDTEXT};
        for (int i = 0; i < 4; ++i) {
          // Asked anew in each round because adding the previous entry may have freed the link.
          const bool supports = link && link->ItemSupportsPaintStyle();
          if (TdxBarButton* item = button(*texts[i], action, i, i == 0, true, link && link->PaintStyle() == i, ALinks)) {
            item->SetGroupIndex(-1000);
            item->SetEnabled(supports);
          }
        }
        break;
      }
      case caChangePosition: {
        // A null result skips the loop. If the sub-menu goes later, into itself doesn't change;
        // named() notices through intoAlive and adds nothing more.
        TdxBarItemLinks* into = subMenu(dxSBAR_CP_POSITIONMENU, true);
        for (int i = ipBeginsNewRow; into && i <= ipContinuesRow; ++i)
          named(EnumName(static_cast<TdxBarItemPosition>(i)), action, i, false, true, link && link->Position() == i,
                into);
        break;
      }
      case caChangeViewLevels: {
        const bool dynamic = helper->CanDynamicallyChangeViewLevels();
        TdxBarItemLinks* into = subMenu(dxSBAR_CP_VIEWLEVELSMENU, !dynamic);
        // A helper that allows dynamic change gets all nine entries: four toggles (0 to 3), all
        // levels (4) and four single levels (5 to 8). Otherwise only the single levels appear.
        // Entry 6, for example, is captioned with level 1 plus the suffix.
        for (int i = dynamic ? 0 : 5; into && i <= 8; ++i) {
          String caption;
          if (i < 4)
            caption = EnumName(CustomizePopupViewLevels[i]);
          else if (i == 4)
            caption = cxLookUpResourceString(&dxSBAR_CP_ALLVIEWLEVELS);
          else
            caption = EnumName(CustomizePopupViewLevels[i - 5]) +
                      cxLookUpResourceString(&dxSBAR_CP_SINGLEVIEWLEVELITEMSUFFIX);
          // Single-level entries show a check mark only where they are the whole menu; beside the
          // toggles they are plain commands.
          const bool checked = i < 4 || (i >= 5 && !dynamic);
          if (TdxBarButton* item = named(caption, action, i, i == 4 || i == 5, checked, false, into)) {
            // The sub-menu stays open so that several levels can be switched in a row, which is
            // why a click has to refresh the down states itself.
            item->SetCloseSubMenuOnClick(false);
            FViewLevelButtons.Add(item);
          }
        }
        // The buttons were all created up; their real states are set here in one pass.
        if (alive()) UpdateViewLevelButtons();
        break;
      }
      case caChangeButtonGroup: {
        TdxBarItemLinks* into = subMenu(dxSBAR_CP_BUTTONGROUPMENU, false);
        // The positions take sub-indices 0 to 2, and Group and Ungroup follow as 3 and 4.
        // RunCustomizeAction tells them apart by that boundary.
        for (int i = bgpNone; into && i <= bgpMember; ++i)
          named(EnumName(static_cast<TdxBarButtonGroupPosition>(i)), action, i, false, true,
                link && link->ButtonGroup() == i, into);
        if (into) button(dxSBAR_CP_BUTTONGROUP, action, 3, true, false, false, into);
        if (into) button(dxSBAR_CP_BUTTONUNGROUP, action, 4, false, false, false, into);
        break;
      }
      case caChangeDistributed:
        button(dxSBAR_CP_DISTRIBUTED, action, 0, false, true, link && link->Distributed(), ALinks);
        break;
      case caChangeBeginGroup: {
        // The first link has nothing before it to be separated from, so its entry is disabled.
        if (TdxBarButton* item = button(dxSBAR_CP_BEGINAGROUP, action, 0, true, true, link && link->BeginGroup(), ALinks))
          item->SetEnabled(link && link->Index() > 0);
        break;
      }
      case caChangeVisible:
        // Starts the group itself only when the begin-group entry, which otherwise starts it, is
        // absent.
        button(dxSBAR_CP_VISIBLE, action, 0, !actions.Contains(caChangeBeginGroup), true, link && link->Visible(),
               ALinks);
        break;
      case caChangeRecentList:
        button(dxSBAR_CP_MOSTRECENTLYUSED, action, 0, false, true, link && link->MostRecentlyUsed(), ALinks);
        break;
    }
  }
}

// Brings the view-level entries in line with the customized link; without a link the set is empty
// and every checked entry comes up.
void TdxBarDesignController::UpdateViewLevelButtons() {
  TdxBarItemLink* link = FCustomizingItemLink;
  const TdxBarItemViewLevels levels = link ? link->ViewLevels() : TdxBarItemViewLevels();
  for (TdxBarItem* entry : FViewLevelButtons) {
    auto* button = dynamic_cast<TdxBarButton*>(entry);
    if (!button) continue;
    const int index = CustomizePopupSubIndexOf(button->Tag());
    // A toggle is down when its level is in the set, a single-level entry only when its level is
    // the whole set. With just ivlSmallIcon set, entry 2 or entry 7 is down, depending on the
    // menu's form; with two levels set no single-level entry is. Entry 4 never shows a state.
    if (index < 4)
      button->SetDown(levels.Contains(CustomizePopupViewLevels[index]));
    else if (index >= 5 && button->ButtonStyle() == bsChecked)
      button->SetDown(levels == TdxBarItemViewLevels{CustomizePopupViewLevels[index - 5]});
  }
}

// Deletions are handed on at once; any other action is applied to the customized link first and
// then, unless it was Group or Ungroup, to the designer's selection.
void TdxBarDesignController::RunCustomizeAction(TObject* Sender) {
  auto* entry = dynamic_cast<TdxBarItem*>(Sender);
  if (!entry) return;
  // Action and index are read out before anything is changed, because a change may free the entry
  // that was clicked.
  const TdxBarCustomizationAction action = CustomizePopupActionOf(entry->Tag());
  const int index = CustomizePopupSubIndexOf(entry->Tag());
  TdxBarItemLink* link = FCustomizingItemLink;
  bool followSelection = true;
  // These come before the link check because deleting works on the selection and needs no
  // customized link. The second argument, false, marks a mouse action, so the owner's window need
  // not have the focus.
  switch (action) {
    case caDelete:
      DeleteSelectedObjects(false, false);
      return;
    case caDeleteItem:
      DeleteSelectedObjects(true, false);
      return;
    case caDeleteLink:
      DeleteCustomizingItemLink();
      return;
    default:
      break;
  }
  if (!link) return;
  TdxBarManager* manager = link->BarManager();
  // A setting runs the manager's link-change handler, which may free the link or the manager.
  TAliveScope alive{link, manager};
  switch (action) {
    case caReset:
      link->SetUserDefine(TdxBarUserDefines());
      break;
    case caChangeButtonPaintStyle:
      link->SetUserPaintStyle(static_cast<TdxBarPaintStyle>(index));
      break;
    case caChangePosition:
      link->SetPosition(static_cast<TdxBarItemPosition>(index));
      break;
    case caChangeViewLevels: {
      TdxBarItemViewLevels levels = link->ViewLevels();
      // The first four flip one level and keep the rest: with levels 0 and 2 set, index 2 leaves
      // only 0. Index 4 sets all levels, and index 6 replaces the set with level 1 alone.
      if (index < 4) {
        if (levels.Contains(CustomizePopupViewLevels[index]))
          levels.Exclude(CustomizePopupViewLevels[index]);
        else
          levels.Include(CustomizePopupViewLevels[index]);
      } else if (index == 4) {
        levels = dxBarAllViewLevels;
      } else {
        levels = TdxBarItemViewLevels{CustomizePopupViewLevels[index - 5]};
      }
      link->SetViewLevels(levels);
      // The entries are the manager's internal items: they go with a form the change freed.
      if (!alive) return;
      UpdateViewLevelButtons();
      break;
    }
    case caChangeButtonGroup:
      // A position set directly is taken by the selection as any other
      // setting is; Group and Ungroup act on the selected links themselves.
      if (index <= 2) {
        link->SetButtonGroup(static_cast<TdxBarButtonGroupPosition>(index));
        break;
      }
      followSelection = false;
      if (TdxBarItemLinks* links = CustomizingItemLinks()) {
        // Collected before any setting is made, in the order of the links, so that slot 0 is the
        // first selected link on the bar.
        std::vector<TdxBarItemLink*> selected;
        for (int i = 0; i < links->Count(); ++i)
          if (links->Items(i)->DesignSelectionState() == ssActiveSelected) selected.push_back(links->Items(i));
        // A setting may tell the designer and the link-change handlers,
        // which may free a link, the links or the whole form.
        const TWatchedObjects<TdxBarItemLink> watched(selected);
        TObjectWatch linksAlive(links);
        links->BeginUpdate();
        TFinally update{[&] {
          if (linksAlive) links->EndUpdate();
        }};
        // Goes from the last selected link to the first: for three links, Group makes slots 2 and
        // 1 members and slot 0 the start. Ungroup gives each of them bgpNone. A freed link reads
        // as null and is passed over.
        for (size_t i = selected.size(); i-- > 0 && linksAlive;)
          if (TdxBarItemLink* selectedLink = watched[i])
            selectedLink->SetButtonGroup(index == 3 ? (i == 0 ? bgpStart : bgpMember) : bgpNone);
      }
      break;
    case caChangeDistributed:
      // This and the settings below flip the link's own current value; the entry's down state is
      // not consulted.
      link->SetDistributed(!link->Distributed());
      break;
    case caChangeBeginGroup:
      link->SetBeginGroup(!link->BeginGroup());
      break;
    case caChangeVisible:
      link->SetVisible(!link->Visible());
      break;
    case caChangeRecentList:
      link->SetMostRecentlyUsed(!link->MostRecentlyUsed());
      break;
    default:
      break;
  }
  if (!followSelection || !alive) return;
  // A multiple selection follows the customized link.
  std::vector<IdxBarSelectableItem*> selection;
  FetchDesignerSelection(manager, selection);
  CustomizePopupFollowSelection(manager, selection, action);
}

void TdxBarDesignController::CaptionEditChanged(TObject* Sender) {
  auto* edit = dynamic_cast<TdxBarEdit*>(Sender);
  TdxBarItemLink* link = FCustomizingItemLink;
  if (!edit || !link) return;
  // Copied, since the handlers run below may free the edit along with the popup.
  const String text = edit->Text();
  if (text.empty()) {
    // A blank caption is refused and the old one stays. The popup is hidden before the message box
    // opens.
    if (TdxBarSubMenuControl* popup = CustomizationPopup()) popup->Hide();
    dxBarShowAppMessageBox(cxLookUpResourceString(&dxSBAR_COMMANDNAMECANNOTBEBLANK), MB_ICONERROR);
    return;
  }
  TdxBarManager* manager = link->BarManager();
  // At design time the text becomes the item's own caption and the selected objects follow; at run
  // time only the customized link gets it, as a user caption, and the item keeps its own.
  if (manager && manager->Designing()) {
    // The item's caption and the selection's changes tell handlers that may
    // free the link or the whole form.
    TAliveScope alive{link, manager};
    if (link->Item()) link->Item()->SetCaption(text);
    if (!alive) return;
    std::vector<IdxBarSelectableItem*> selection;
    FetchDesignerSelection(manager, selection);
    // The designer is told of the change only if the manager outlived the handlers.
    if (CustomizePopupFollowSelection(manager, selection, caChangeCaption)) DesignerModified();
  } else {
    link->SetUserCaption(text);
  }
}
