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
  return (static_cast<NativeInt>(AAction) << 16) | (ASubIndex & 0xFFFF);
}

TdxBarCustomizationAction CustomizePopupActionOf(NativeInt ATag) {
  return static_cast<TdxBarCustomizationAction>((ATag >> 16) & 0xFFFF);
}

int CustomizePopupSubIndexOf(NativeInt ATag) { return static_cast<int>(ATag & 0xFFFF); }

const TdxBarItemViewLevel CustomizePopupViewLevels[] = {ivlLargeIconWithText, ivlSmallIconWithText, ivlSmallIcon,
                                                        ivlControlOnly};

}  // namespace

void TdxBarDesignController::BuildCustomizePopup(TdxBarItemLinks* ALinks) {
  TdxBarManager* manager = ALinks ? ALinks->BarManager() : nullptr;
  if (!manager) return;
  FViewLevelButtons.clear();
  TObjectPtr<TCustomdxBarControlDesignHelper> helper = dxBarMakeDesignHelper(
      FCustomizingBarControl ? FindBarControlDesignHelper(FCustomizingBarControl->ClassType()) : nullptr);
  if (!helper) helper = dxBarMakeDesignHelper(TCustomdxBarControlDesignHelper::StaticClass());
  const bool designing = manager->Designing();
  ALinks->BeginUpdate();
  manager->ItemList()->BeginUpdate();
  try {
    if (designing && IsSelectionSingle(manager)) {
      std::vector<TClass> editors;
      helper->GetEditors(editors);
      for (TClass editorClass : editors)
        if (TdxBarControlEditor* editor = dxBarControlEditorInstance(editorClass)) editor->InitCustomizationPopup(ALinks);
    }
    TdxBarCustomizationActions actions =
        FLastSelectedItem ? FLastSelectedItem->SupportedCustomizationActions() : TdxBarCustomizationActions();
    if (designing) {
      std::vector<IdxBarSelectableItem*> selection;
      FetchDesignerSelection(manager, selection);
      for (IdxBarSelectableItem* object : selection) actions = actions * object->SupportedCustomizationActions();
    }
    helper->FilterItemActions(actions);

    TdxBarItemLink* link = FCustomizingItemLink;
    const TNotifyEvent run = TNotifyEvent::Bind<&TdxBarDesignController::RunCustomizeAction>(this);
    const auto named = [&](const String& ACaption, TdxBarCustomizationAction AAction, int ASubIndex, bool ABeginGroup,
                           bool AChecked, bool ADown, TdxBarItemLinks* AInto) {
      TdxBarItemLink* entry = AddInternalItem(AInto, TdxBarButton::StaticClass(), ACaption, run,
                                              CustomizePopupTag(AAction, ASubIndex), ABeginGroup);
      auto* item = static_cast<TdxBarButton*>(entry->Item());
      item->SetButtonStyle(AChecked ? bsChecked : bsDefault);
      if (AChecked) item->SetDown(ADown);
      return item;
    };
    const auto button = [&](const TResStringRec& AText, TdxBarCustomizationAction AAction, int ASubIndex,
                            bool ABeginGroup, bool AChecked, bool ADown, TdxBarItemLinks* AInto) {
      return named(cxLookUpResourceString(&AText), AAction, ASubIndex, ABeginGroup, AChecked, ADown, AInto);
    };
    const auto subMenu = [&](const TResStringRec& AText, bool ABeginGroup) {
      TdxBarItemLink* entry =
          AddInternalItem(ALinks, TdxBarSubItem::StaticClass(), cxLookUpResourceString(&AText), TNotifyEvent(), 0,
                          ABeginGroup);
      auto* item = static_cast<TdxBarSubItem*>(entry->Item());
      item->SetEnabled(true);
      item->ItemLinks()->SetInternal(true);
      return item->ItemLinks();
    };

    for (int a = caReset; a <= caChangeRecentList; ++a) {
      const auto action = static_cast<TdxBarCustomizationAction>(a);
      if (!actions.Contains(action)) continue;
      switch (action) {
        case caReset:
          button(dxSBAR_CP_RESET, action, 0, true, false, false, ALinks);
          break;
        case caDelete: {
          TdxBarButton* item = button(dxSBAR_CP_DELETE, action, 0, true, false, false, ALinks);
          std::vector<IdxBarSelectableItem*> selection;
          FetchDesignerSelection(manager, selection);
          bool deletable = !designing && link;
          for (IdxBarSelectableItem* object : selection) deletable = deletable || object->MayBeDeleted(false);
          item->SetEnabled(deletable);
          item->SetShortCut(VK_DELETE);
          break;
        }
        case caDeleteItem: {
          TdxBarButton* item = button(dxSBAR_CP_DELETEITEM, action, 0, false, false, false, ALinks);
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
          auto* edit = static_cast<TdxBarEdit*>(entry->Item());
          if (link) edit->SetText(link->Caption());
          edit->OnChange = TNotifyEvent::Bind<&TdxBarDesignController::CaptionEditChanged>(this);
          break;
        }
        case caChangeButtonPaintStyle: {
          const TResStringRec* texts[] = {&dxSBAR_CP_DEFAULTSTYLE, &dxSBAR_CP_TEXTONLYALWAYS,
                                          &dxSBAR_CP_TEXTONLYINMENUS, &dxSBAR_CP_IMAGEANDTEXT};
          const bool supports = link && link->ItemSupportsPaintStyle();
          for (int i = 0; i < 4; ++i) {
            TdxBarButton* item =
                button(*texts[i], action, i, i == 0, true, link && link->PaintStyle() == i, ALinks);
            item->SetGroupIndex(-1000);
            item->SetEnabled(supports);
          }
          break;
        }
        case caChangePosition: {
          TdxBarItemLinks* into = subMenu(dxSBAR_CP_POSITIONMENU, true);
          for (int i = ipBeginsNewRow; i <= ipContinuesRow; ++i)
            named(EnumName(static_cast<TdxBarItemPosition>(i)), action, i, false, true,
                  link && link->Position() == i, into);
          break;
        }
        case caChangeViewLevels: {
          const bool dynamic = helper->CanDynamicallyChangeViewLevels();
          TdxBarItemLinks* into = subMenu(dxSBAR_CP_VIEWLEVELSMENU, !dynamic);
          for (int i = dynamic ? 0 : 5; i <= 8; ++i) {
            String caption;
            if (i < 4)
              caption = EnumName(CustomizePopupViewLevels[i]);
            else if (i == 4)
              caption = cxLookUpResourceString(&dxSBAR_CP_ALLVIEWLEVELS);
            else
              caption = EnumName(CustomizePopupViewLevels[i - 5]) +
                        cxLookUpResourceString(&dxSBAR_CP_SINGLEVIEWLEVELITEMSUFFIX);
            const bool checked = i < 4 || (i >= 5 && !dynamic);
            TdxBarButton* item = named(caption, action, i, i == 4 || i == 5, checked, false, into);
            item->SetCloseSubMenuOnClick(false);
            FViewLevelButtons.push_back(item);
          }
          UpdateViewLevelButtons();
          break;
        }
        case caChangeButtonGroup: {
          TdxBarItemLinks* into = subMenu(dxSBAR_CP_BUTTONGROUPMENU, false);
          for (int i = bgpNone; i <= bgpMember; ++i)
            named(EnumName(static_cast<TdxBarButtonGroupPosition>(i)), action, i, false, true,
                  link && link->ButtonGroup() == i, into);
          button(dxSBAR_CP_BUTTONGROUP, action, 3, true, false, false, into);
          button(dxSBAR_CP_BUTTONUNGROUP, action, 4, false, false, false, into);
          break;
        }
        case caChangeDistributed:
          button(dxSBAR_CP_DISTRIBUTED, action, 0, false, true, link && link->Distributed(), ALinks);
          break;
        case caChangeBeginGroup: {
          TdxBarButton* item = button(dxSBAR_CP_BEGINAGROUP, action, 0, true, true, link && link->BeginGroup(), ALinks);
          item->SetEnabled(link && link->Index() > 0);
          break;
        }
        case caChangeVisible:
          button(dxSBAR_CP_VISIBLE, action, 0, !actions.Contains(caChangeBeginGroup), true, link && link->Visible(),
                 ALinks);
          break;
        case caChangeRecentList:
          button(dxSBAR_CP_MOSTRECENTLYUSED, action, 0, false, true, link && link->MostRecentlyUsed(), ALinks);
          break;
      }
    }
  } catch (...) {
    manager->ItemList()->CancelUpdate();
    ALinks->EndUpdate();
    throw;
  }
  manager->ItemList()->CancelUpdate();
  ALinks->EndUpdate();
}

void TdxBarDesignController::UpdateViewLevelButtons() {
  TdxBarItemLink* link = FCustomizingItemLink;
  const TdxBarItemViewLevels levels = link ? link->ViewLevels() : TdxBarItemViewLevels();
  for (TdxBarItem* entry : FViewLevelButtons) {
    auto* button = dynamic_cast<TdxBarButton*>(entry);
    if (!button) continue;
    const int index = CustomizePopupSubIndexOf(button->Tag());
    if (index < 4)
      button->SetDown(levels.Contains(CustomizePopupViewLevels[index]));
    else if (index >= 5 && button->ButtonStyle() == bsChecked)
      button->SetDown(levels == TdxBarItemViewLevels{CustomizePopupViewLevels[index - 5]});
  }
}

void TdxBarDesignController::RunCustomizeAction(TObject* Sender) {
  auto* entry = dynamic_cast<TdxBarItem*>(Sender);
  if (!entry) return;
  const TdxBarCustomizationAction action = CustomizePopupActionOf(entry->Tag());
  const int index = CustomizePopupSubIndexOf(entry->Tag());
  TdxBarItemLink* link = FCustomizingItemLink;
  bool followSelection = true;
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
      if (TdxBarItemLinks* links = FCustomizingItemLinks) {
        std::vector<TdxBarItemLink*> selected;
        for (int i = 0; i < links->Count(); ++i)
          if (links->Items(i)->DesignSelectionState() == ssActiveSelected) selected.push_back(links->Items(i));
        links->BeginUpdate();
        try {
          for (auto it = selected.rbegin(); it != selected.rend(); ++it)
            (*it)->SetButtonGroup(index == 3 ? (*it == selected.front() ? bgpStart : bgpMember) : bgpNone);
        } catch (...) {
          links->EndUpdate();
          throw;
        }
        links->EndUpdate();
      }
      break;
    case caChangeDistributed:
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
  for (IdxBarSelectableItem* object : selection) object->RunCustomizationAction(action);
}

void TdxBarDesignController::CaptionEditChanged(TObject* Sender) {
  auto* edit = dynamic_cast<TdxBarEdit*>(Sender);
  TdxBarItemLink* link = FCustomizingItemLink;
  if (!edit || !link) return;
  const String text = edit->Text();
  if (text.empty()) {
    if (TdxBarSubMenuControl* popup = CustomizationPopup()) popup->Hide();
    dxBarShowAppMessageBox(cxLookUpResourceString(&dxSBAR_COMMANDNAMECANNOTBEBLANK), MB_ICONERROR);
    return;
  }
  if (link->BarManager() && link->BarManager()->Designing()) {
    if (link->Item()) link->Item()->SetCaption(text);
    std::vector<IdxBarSelectableItem*> selection;
    FetchDesignerSelection(link->BarManager(), selection);
    for (IdxBarSelectableItem* object : selection) object->RunCustomizationAction(caChangeCaption);
    DesignerModified();
  } else {
    link->SetUserCaption(text);
  }
}
