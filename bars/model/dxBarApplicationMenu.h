// The application menu's model: the entries of its extra pane (by default the
// recent documents), the pane itself, the row of buttons along the menu's
// bottom that mirror ordinary buttons of the manager, and the link
// collections whose option defaults differ from other menus'. The menu
// component derives from the popup menu; its window is the bar controls
// layer's.
#pragma once

#include "bars/model/dxBarItem.h"
#include "bars/model/dxBarItemLinks.h"
#include "bars/model/dxBarPopupMenus.h"
#include "bars/model/dxBarSubItems.h"
#include "foundation/cxClassesComponents.h"
#include "platform/core/Components.h"

class TStringList;
class TdxBarComponentList;
class TdxBarCustomApplicationMenu;
class TdxBarApplicationMenuButton;

// An entry was clicked: the application menu and the entry's index.
using TdxBarExtraPaneNotifyEvent = TClosure<void(TObject* Sender, int AIndex)>;

// ---------------------------------------------------------------------------
// Extra pane
// ---------------------------------------------------------------------------

class TdxBarApplicationMenuExtraPane : public TPersistent {
  DECLARE_CLASS(TdxBarApplicationMenuExtraPane, TPersistent)
  explicit TdxBarApplicationMenuExtraPane(TdxBarCustomApplicationMenu* AApplicationMenu);
  ~TdxBarApplicationMenuExtraPane() override;
  void Assign(TPersistent* ASource) override;
  TPersistent* GetOwner() override;

  static constexpr double DefaultWidthRatio = 2.5;

  TdxBarCustomApplicationMenu* ApplicationMenu() const { return FApplicationMenu; }
  // The list item's caption.
  String Header() const;
  void SetHeader(const String& AValue);
  bool HeaderNeedsStoring() const;
  TdxBarExtraPaneItems* Items() const { return FItems; }
  void SetItems(TdxBarExtraPaneItems* AValue) { FItems->Assign(AValue); }
  TdxBarExtraPaneListItem* ListItem() const { return FListItem; }
  // Fixed pane width in pixels at the default text size; 0 uses the ratio.
  int Size() const { return FSize; }
  // Negative sizes are ignored.
  void SetSize(int AValue);
  double WidthRatio() const { return FWidthRatio; }
  // Negative ratios are ignored.
  void SetWidthRatio(double AValue);
  bool WidthRatioNeedsStoring() const { return FWidthRatio != DefaultWidthRatio; }

  // Rebuilds the list item's lines from the entries, in one update.
  void RebuildListItemStrings();
  // The menu's manager changed: the list item is made again under the new one.
  void BarManagerChanged();

  TdxBarExtraPaneNotifyEvent OnItemClick;
  TdxBarExtraPaneGetDisplayTextEvent OnGetItemDisplayText;

 private:
  void CreateListItem(const String& AHeader);
  void ItemsChange(TObject* ASender);
  void ListItemClick(TObject* ASender);
  void ListItemGetDisplayText(TObject* ASender, int AIndex, String& ADisplayText);

  TdxBarCustomApplicationMenu* FApplicationMenu;
  int FSize = 0;
  double FWidthRatio = DefaultWidthRatio;
  TdxBarExtraPaneItems* FItems = nullptr;
  TdxBarExtraPaneListItem* FListItem = nullptr;
};

// ---------------------------------------------------------------------------
// Bottom buttons
// ---------------------------------------------------------------------------

// The internal item a bottom button shows; invisible to the manager's lists.
class TdxBarApplicationMenuButtonItem : public TdxBarButton {
  DECLARE_CLASS(TdxBarApplicationMenuButtonItem, TdxBarButton)
  explicit TdxBarApplicationMenuButtonItem(TComponent* AOwner) : TdxBarButton(AOwner) {}

  TdxBarApplicationMenuButton* Button() const { return FButton; }
  // The mirrored item's OnClick, with the mirrored item as sender.
  void DoClick() override;
  bool IsHiddenFromCategoryLists() override { return true; }

 private:
  friend class TdxBarApplicationMenuButton;
  TdxBarApplicationMenuButton* FButton = nullptr;
};

class TdxBarApplicationMenuButton : public TCollectionItem {
  DECLARE_CLASS(TdxBarApplicationMenuButton, TCollectionItem)
  explicit TdxBarApplicationMenuButton(TCollection* ACollection);
  ~TdxBarApplicationMenuButton() override;
  void Assign(TPersistent* ASource) override;

  TdxBarApplicationMenuButtonItem* InternalItem() const { return FInternalItem; }
  // The button the bottom button mirrors.
  TdxBarButton* Item() const { return FExternalItem; }
  void SetItem(TdxBarButton* AValue);
  int Width() const;
  void SetWidth(int AValue);
  // The menu's manager changed: the internal item is made again under the new one.
  void BarManagerChanged();

 private:
  void CreateInternalItem();
  void ExternalItemChanged(TObject* ASender, TComponent* AComponent, TcxComponentCollectionNotification AAction);
  void ExternalItemNotify(TObject* ASender, TComponent* AComponent, TListNotification AAction);
  // The internal item takes the mirrored item's look and state.
  void SynchronizeInternalItem();

  TdxBarApplicationMenuButtonItem* FInternalItem = nullptr;
  TdxBarButton* FExternalItem = nullptr;
  TdxBarComponentList* FNotifyList = nullptr;
};

class TdxBarApplicationMenuButtons : public TOwnedCollection {
  DECLARE_CLASS(TdxBarApplicationMenuButtons, TOwnedCollection)
  explicit TdxBarApplicationMenuButtons(TdxBarCustomApplicationMenu* AApplicationMenu);

  TdxBarCustomApplicationMenu* ApplicationMenu() const;
  TdxBarApplicationMenuButton* Add() { return static_cast<TdxBarApplicationMenuButton*>(TCollection::Add()); }
  TdxBarApplicationMenuButton* Insert(int AIndex) {
    return static_cast<TdxBarApplicationMenuButton*>(TCollection::Insert(AIndex));
  }
  TdxBarApplicationMenuButton* Items(int AIndex) const {
    return static_cast<TdxBarApplicationMenuButton*>(TCollection::Items(AIndex));
  }
};

// ---------------------------------------------------------------------------
// Link collections
// ---------------------------------------------------------------------------

// The menu's links: large items with descriptions and no short cuts unless
// assigned, except that the menu's own links show no descriptions.
class TdxBarApplicationMenuItemLinks : public TdxBarSubMenuControlItemLinks {
  DECLARE_CLASS(TdxBarApplicationMenuItemLinks, TdxBarSubMenuControlItemLinks)
  using TdxBarSubMenuControlItemLinks::TdxBarSubMenuControlItemLinks;
  Variant ItemOptionValue(TdxBarItemOption AOption) override;
};

// The links of the bottom buttons.
class TdxBarApplicationMenuButtonItemLinks : public TdxBarSubMenuControlItemLinks {
  DECLARE_CLASS(TdxBarApplicationMenuButtonItemLinks, TdxBarSubMenuControlItemLinks)
  using TdxBarSubMenuControlItemLinks::TdxBarSubMenuControlItemLinks;
  bool ShowsAllLinks() override { return false; }
};

// ---------------------------------------------------------------------------
// The application menu component
// ---------------------------------------------------------------------------

class TdxBarCustomApplicationMenu : public TdxBarCustomPopupMenu {
  DECLARE_CLASS(TdxBarCustomApplicationMenu, TdxBarCustomPopupMenu)
  explicit TdxBarCustomApplicationMenu(TComponent* AOwner);
  ~TdxBarCustomApplicationMenu() override;

  TdxBarApplicationMenuButtons* Buttons() const { return FButtons; }
  void SetButtons(TdxBarApplicationMenuButtons* AValue) { FButtons->Assign(AValue); }
  TdxBarApplicationMenuExtraPane* ExtraPane() const { return FExtraPane; }
  void SetExtraPane(TdxBarApplicationMenuExtraPane* AValue) { FExtraPane->Assign(AValue); }
  const TNotifyEvent& ExtraPaneEvents() const { return FExtraPaneEvents; }
  void SetExtraPaneEvents(const TNotifyEvent& AValue) { FExtraPaneEvents = AValue; }

  // Shortcuts to the extra pane.
  double ExtraPaneWidthRatio() const { return FExtraPane->WidthRatio(); }
  void SetExtraPaneWidthRatio(double AValue) { FExtraPane->SetWidthRatio(AValue); }
  int ExtraPaneSize() const { return FExtraPane->Size(); }
  void SetExtraPaneSize(int AValue) { FExtraPane->SetSize(AValue); }
  TdxBarExtraPaneItems* ExtraPaneItems() const { return FExtraPane->Items(); }
  void SetExtraPaneItems(TdxBarExtraPaneItems* AValue) { FExtraPane->SetItems(AValue); }
  String ExtraPaneHeader() const { return FExtraPane->Header(); }
  void SetExtraPaneHeader(const String& AValue) { FExtraPane->SetHeader(AValue); }
  const TdxBarExtraPaneNotifyEvent& OnExtraPaneItemClick() const { return FExtraPane->OnItemClick; }
  void SetOnExtraPaneItemClick(const TdxBarExtraPaneNotifyEvent& AValue) { FExtraPane->OnItemClick = AValue; }

  // The menu window class the bar controls layer registered; nil before.
  TClass GetSubMenuControlClass() override;
  TClass GetItemLinksClass() override;
  TdxBarItemLinks* CreateItemLinks() override;
  // The menu's links execute the short cut; whether one did.
  bool ExecuteShortCut(Word AShortCut) override;

 protected:
  // The internal items of the pane and the buttons follow the menu to its new
  // manager: the old one frees what it owns when it goes.
  void BarManagerChanged() override;

 private:
  TdxBarApplicationMenuButtons* FButtons = nullptr;
  TdxBarApplicationMenuExtraPane* FExtraPane = nullptr;
  TNotifyEvent FExtraPaneEvents;
};

// The published application menu.
class TdxBarApplicationMenu : public TdxBarCustomApplicationMenu {
  DECLARE_CLASS(TdxBarApplicationMenu, TdxBarCustomApplicationMenu)
  explicit TdxBarApplicationMenu(TComponent* AOwner) : TdxBarCustomApplicationMenu(AOwner) {}
};

// The window class of application menus; the bar controls layer fills it at
// its start-up and empties it at its shutdown.
TClass& dxBarApplicationMenuControlClassSlot();
