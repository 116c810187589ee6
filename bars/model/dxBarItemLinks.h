// Item links (one placement of an item on a toolbar or menu) and the
// ordered link collections of toolbars and menus with their derived lists:
// available, can-visible, visible and the most-recently-used order.
#pragma once

#include "bars/model/dxBarBase.h"
#include "bars/model/dxBarSelection.h"
#include "bars/model/dxBarSideBlock.h"

#include "platform/core/Variants.h"
#include "platform/gui/ShiftState.h"

#include <memory>
#include <vector>

class TBitmap;

class TdxBarItemLink : public TcxInterfacedCollectionItem, public IdxBarSelectableItem {
  DECLARE_CLASS(TdxBarItemLink, TcxInterfacedCollectionItem)
  explicit TdxBarItemLink(TCollection* ACollection);
  ~TdxBarItemLink() override;
  void AfterConstruction() override;
  void BeforeDestruction() override;

  TdxBarItemLinks* Owner() const;
  TdxBarManager* BarManager() const override;
  IdxBarControl* BarControl() const;
  // Moves the link into another link collection (nil: out of any); it
  // leaves the old one's lists and joins the new one's recent list at its end.
  void SetCollection(TCollection* AValue) override;
  // Any change of the link's own settings may change its bar's layout.
  void Changed(bool AAllItems) override;

  TdxBarItem* Item() const;
  // Links the item. EdxException with the owner's text when the owner may
  // not hold the item; the link is then left without item. Nil frees the
  // link: the caller must not use it afterwards.
  void SetItem(TdxBarItem* AValue);
  // The effective flag: see the begin-group rule of the displayed links.
  bool BeginGroup() const;
  bool StoredBeginGroup() const { return FBeginGroup; }
  void SetBeginGroup(bool AValue);
  TdxBarButtonGroupPosition ButtonGroup() const { return FButtonGroup; }
  void SetButtonGroup(TdxBarButtonGroupPosition AValue);
  bool Distributed() const { return FDistributed; }
  // Also makes the link one of its collection's primary distribution links.
  void SetDistributed(bool AValue);
  // Sets the value and takes the link out of the primary distribution links.
  void SetDistributedWithoutPrimaryList(bool AValue);
  bool IsPrimaryForDistribution() const;
  bool MostRecentlyUsed() const { return FMostRecentlyUsed; }
  void SetMostRecentlyUsed(bool AValue);
  TdxBarItemPosition Position() const { return FPosition; }
  void SetPosition(TdxBarItemPosition AValue);
  TdxBarItemViewLevels ViewLevels() const { return FViewLevels; }
  void SetViewLevels(TdxBarItemViewLevels AValue);
  bool Visible() const { return FVisible; }
  void SetVisible(bool AValue);
  TdxBarUserDefines UserDefine() const { return FUserDefine; }
  void SetUserDefine(TdxBarUserDefines AValue);
  const String& UserCaption() const { return FTexts.Get().FUserCaption; }
  void SetUserCaption(const String& AValue);
  TdxBarPaintStyle UserPaintStyle() const { return FUserPaintStyle; }
  void SetUserPaintStyle(TdxBarPaintStyle AValue);
  int UserWidth() const { return FUserWidth; }
  void SetUserWidth(int AValue);
  // Made when first asked for: a form of thousands of links seldom gives one a picture of its own.
  TBitmap* UserGlyph() const;
  // Copies the picture; another bitmap object than the own one re-enters udGlyph.
  void SetUserGlyph(TBitmap* AValue);
  // Whether the link holds a picture of its own, without making one.
  bool HasUserGlyph() const;
  int Data() const { return FData; }
  void SetData(int AValue) { FData = AValue; }

  // Effective values: the user's override, else the item's.
  String Caption() const;
  TBitmap* Glyph() const;
  // The picture the link shows when it has one with content, without making one.
  TBitmap* GlyphIfAny() const;
  TdxBarPaintStyle PaintStyle() const;
  int Width() const;

  int AvailableIndex() const;
  int CanVisibleIndex() const;
  int VisibleIndex() const;
  int IndexInRecentList() const;
  int UseCount() const { return FUseCount; }
  void SetUseCount(int AValue) { FUseCount = AValue; }
  const String& LoadedItemName() const { return FTexts.Get().FLoadedItemName; }
  // Usage read from a stored layout, applied with the loaded usage state
  // (-1: no recent position was read); SetLoadedUsage hands it over.
  int LoadedRecentIndex() const { return FLoadedRecentIndex; }
  int LoadedUseCount() const { return FLoadedUseCount; }
  // The item name of the link before this one, as the layout reader found it.
  const String& PrevItemName() const { return FTexts.Get().FPrevItemName; }
  void SetPrevItemName(const String& AValue);
  // Set while the link is dragged away during customization.
  bool IsMarkedForDeletion() const { return FIsMarkedForDeletion; }
  void SetMarkedForDeletion(bool AValue) { FIsMarkedForDeletion = AValue; }
  // The link a copy stands for (a popup's entry for a toolbar link). The copy
  // lives in a popup that may stay open while a program step frees the
  // original, so it follows the original's life: nil once that went.
  TdxBarItemLink* OriginalItemLink() const;
  void SetOriginalItemLink(TdxBarItemLink* ALink);
  // True for a copy whose original went: it stands for nothing any more.
  bool OriginalItemLinkGone() const { return FOriginalItemLink && !FOriginalItemLink->Alive(); }
  TdxBarItemLink* RealItemLink() {
    TdxBarItemLink* original = OriginalItemLink();
    return original ? original : this;
  }
  // The toolbar whose merge made the link, nil otherwise.
  TdxBar* CreatedFromMergingWith() const { return FCreatedFromMergingWith; }
  TdxBarItemControlBase* Control() const { return FControl; }
  // Where the window placed the link, in its client coordinates.
  const TRect& ItemRect() const { return FItemRect; }
  void SetItemRect(const TRect& AValue);
  int RowHeight() const { return FRowHeight; }
  void SetRowHeight(int AValue) { FRowHeight = AValue; }
  // Whether the key (with the shift state) is the accelerator of the caption.
  bool IsAccel(Word AKey, TShiftState AShift) const;
  // Whether the link's item is AItem or, through its own links, contains it.
  bool HasItem(const TdxBarItem* AItem) const;
  // Whether the link's item is the links owner or holds links it references.
  bool IsReferencedByLinksOwner(IdxBarLinksOwner* AOwner) const;
  bool ItemSupportsPaintStyle() const;
  // Lets the item's action bring the item up to date.
  void UpdateItemFromAction();
  // A screen point relative to the link's ItemRect in its window.
  TPoint ScreenToItemPoint(const TPoint& AScreenPoint) const;
  // Asks the item control, if any, to repaint.
  virtual void InvalidateControl();

  void CreateControl();
  void DestroyControl();
  // A control freed by other means than DestroyControl: the link forgets it.
  void ControlDestroying(TdxBarItemControlBase* AControl) {
    if (FControl == AControl) FControl = nullptr;
  }
  void RecreateControl();
  // Moves the link to the top of its recent list (counting a use with
  // AIncCount) when recent items are active; climbs the menu chain.
  void BringToTopInRecentList(bool AIncCount);
  void SendToBottomInRecentList();
  void SaveRecentIndex();
  void RestoreRecentIndex();
  // What a stored layout says of the link: applied with the collection's
  // loaded usage state (its visibility, use count and recent position).
  void SetLoadedUsage(bool AVisible, int AUseCount, int ARecentIndex) {
    FLoadedVisible = AVisible;
    FLoadedUseCount = AUseCount;
    FLoadedRecentIndex = ARecentIndex;
  }
  // A link the layout keeps as designed no longer counts as made by merging.
  void ClearCreatedFromMerging() { FCreatedFromMergingWith = nullptr; }
  // Applies the loaded item name: the manager's item of that name, or none.
  void ResolveLoadedItem();
  // A link dragged away leaves its group start to the next can-visible link
  // (or takes it from the next one when it is the first).
  void PassBeginGroupToNext();
  // Applies the link's visibility: rebuilds the lists and makes or frees the control.
  void ApplyVisibility();
  void ApplyMostRecentlyUsed();
  // Takes the other link's use count and recent-list position.
  void CopyUsageFrom(TdxBarItemLink* ASource);

  void Assign(TPersistent* ASource) override;
  void DefineProperties(TFiler* AFiler) override;

  // IdxBarSelectableItem
  bool MayBeDeleted(bool) override { return true; }
  void DeleteFromDesigner(IdxBarSelectableItem*& AReference, bool ADeleteComponent) override;
  void RunCustomizationAction(TdxBarCustomizationAction AAction) override;
  void CollectMasterObjects(TdxObjectList* AList) override;
  IdxBarSelectableItem* FollowingSelectable() override;
  TPersistent* SelectableParentObject() override;
  TdxBarSelectionStatus DesignSelectionState() override;
  TdxBarCustomizationActions SupportedCustomizationActions() override;
  void RefreshDesignView() override {}
  bool HasMultipleParts() override { return false; }
  bool IsDesignSelected() override;
  void SelectInDesigner(TdxBarSelectionOperation AOperation) override;
  bool SelectParentInDesigner() override;
  void SelectionStateChanged() override;
  TPersistent* SelectableInstance() override { return this; }

 private:
  friend class TdxBarItemLinks;
  void MoveInRecentList(int AIndex);
  // Changes the item; with nil, the link is freed unless AKeepLink.
  void ChangeItem(TdxBarItem* AValue, bool AKeepLink);
  // Leaves the collection's derived lists (before it leaves the collection).
  void LeaveOwnerLists();
  void LeaveBarControl();
  bool NotifyUserDefineChange(TdxBarUserDefine AFlag);
  void ReadItemName(TReader* AReader);
  void WriteItemName(TWriter* AWriter);
  void UserGlyphChanged(TObject*);

  // The texts most links leave empty (the user's caption, the item names a layout reader
  // keeps while it loads), in a block made when one is first given and dropped when all are
  // empty again: a form of thousands of links would otherwise hold three strings a link.
  struct TTexts {
    String FUserCaption;
    String FLoadedItemName;
    String FPrevItemName;
    bool operator==(const TTexts&) const = default;
  };
  TdxBarSideBlock<TTexts> FTexts;

  // Pointers, then the four-byte fields, then the flags: a form of thousands of links keeps
  // no padding between them.
  TdxBarItemControlBase* FControl = nullptr;
  TdxBarItem* FItem = nullptr;
  // Made only for a copy: most links stand for no other.
  std::unique_ptr<TObjectWatch> FOriginalItemLink;
  TdxBar* FCreatedFromMergingWith = nullptr;
  mutable TBitmap* FUserGlyph = nullptr;
  // The owner's recent list is chained through its links; the place is true
  // while the owner's recent vector is.
  TdxBarItemLink* FRecentPrev = nullptr;
  TdxBarItemLink* FRecentNext = nullptr;
  TRect FItemRect;
  TdxBarButtonGroupPosition FButtonGroup = bgpNone;
  int FData = 0;
  int FLoadedRecentIndex = -1;
  int FLoadedUseCount = 0;
  TdxBarItemPosition FPosition = ipBeginsNewRow;
  int FPrevRecentIndex = -1;
  int FUseCount = 0;
  TdxBarPaintStyle FUserPaintStyle = psStandard;
  int FUserWidth = 0;
  int FRowHeight = 0;
  // Places in the owner's derived lists, true while those are up to date
  // (-1: not in the list).
  int FAvailablePos = -1;
  int FCanVisiblePos = -1;
  int FVisiblePos = -1;
  int FRecentPos = -1;
  TdxBarUserDefines FUserDefine;
  TdxBarItemViewLevels FViewLevels = dxBarAllViewLevels;
  bool FBeginGroup = false;
  bool FDistributed = true;
  bool FIsMarkedForDeletion = false;
  bool FLoadedVisible = true;
  bool FMostRecentlyUsed = true;
  bool FVisible = true;
  // Set once the link has left its owner's lists on its way out.
  bool FLeftLists = false;
  bool FInRecent = false;
};

// Menu options of a link collection; an option not assigned here takes the
// collection's default.
class TdxBarItemOptions : public TPersistent {
  DECLARE_CLASS(TdxBarItemOptions, TPersistent)
  explicit TdxBarItemOptions(TdxBarItemLinks* AItemLinks);
  void Assign(TPersistent* ASource) override;
  TdxBarItemOptionValues AssignedValues() const { return FAssignedValues; }
  void SetAssignedValues(TdxBarItemOptionValues AValue) { FAssignedValues = AValue; }
  bool HasAssignedValue(TdxBarItemOption AOption) const { return FAssignedValues.Contains(AOption); }
  bool ShowDescriptions() const;
  void SetShowDescriptions(bool AValue);
  bool ShowShortCuts() const;
  void SetShowShortCuts(bool AValue);
  TdxBarMenuItemSize Size() const;
  void SetSize(TdxBarMenuItemSize AValue);

 private:
  TdxBarItemLinks* FItemLinks;
  TdxBarItemOptionValues FAssignedValues;
  bool FShowDescriptions = false;
  bool FShowShortCuts = true;
  TdxBarMenuItemSize FSize = misNormal;
};

class TdxBarItemLinks : public TCollection {
  DECLARE_CLASS(TdxBarItemLinks, TCollection)
  TdxBarItemLinks(TdxBarManager* ABarManager, IdxBarLinksOwner* ALinksOwner);
  ~TdxBarItemLinks() override;
  void BeforeDestruction() override;

  TdxBarItemLink* Items(int AIndex) const { return static_cast<TdxBarItemLink*>(TCollection::Items(AIndex)); }
  TdxBarItemLink* operator[](int AIndex) const { return Items(AIndex); }
  TdxBarItemLink* Add();
  TdxBarItemLink* Add(TdxBarItem* AItem);
  TdxBarItemLink* Insert(int AIndex);
  void Move(int ACurIndex, int ANewIndex);
  int IndexOf(const TdxBarItemLink* ALink) const;

  int AvailableItemCount() const { return static_cast<int>(Available().size()); }
  int CanVisibleItemCount() const { return static_cast<int>(CanVisible().size()); }
  int VisibleItemCount() const { return static_cast<int>(Displayed().size()); }
  TdxBarItemLink* AvailableItems(int AIndex) const { return Available().at(AIndex); }
  TdxBarItemLink* CanVisibleItems(int AIndex) const { return CanVisible().at(AIndex); }
  TdxBarItemLink* VisibleItems(int AIndex) const { return Displayed().at(AIndex); }
  int AvailableIndexOf(const TdxBarItemLink* ALink) const;
  int CanVisibleIndexOf(const TdxBarItemLink* ALink) const;
  int VisibleIndexOf(const TdxBarItemLink* ALink) const;
  // Every link, most recently used first.
  int RecentItemCount() const { return FRecentItemCount; }
  const std::vector<TdxBarItemLink*>& RecentItems() const;

  TdxBarManager* BarManager() const { return FBarManager; }
  // The owner joined or moved to a manager after it made its links (a popup
  // menu's links follow it).
  void SetBarManager(TdxBarManager* AValue) { FBarManager = AValue; }
  IdxBarLinksOwner* LinksOwner() const { return FLinksOwner; }
  TComponent* Owner() const { return FLinksOwner ? FLinksOwner->GetInstance() : nullptr; }
  IdxBarControl* BarControl() const { return FBarControl; }
  bool Assigning() const { return FAssigning; }
  bool UseRecentItems() const { return FUseRecentItems; }
  void SetUseRecentItems(bool AValue);
  // The links of the bar whose item control opened this collection's window
  // (the parent bar of an open sub-menu); nil while no such window is open.
  TdxBarItemLinks* ParentItemLinks() const;

  bool CanContainItem(TdxBarItem* AItem, String& AErrorText);
  // Some link's item is AItem, directly or through its own links.
  bool HasItem(TdxBarItem* AItem) const;
  // AOwner's links are these, or some link's item is AOwner or holds links it references.
  bool IsReferencedBy(IdxBarLinksOwner* AOwner) const;
  bool IsControlExists(TdxBarItemControlBase* AControl) const;
  // A link with a new item of the class owned by AOwner (the manager's owner
  // when nil); nothing is left behind when that fails.
  TdxBarItemLink* AddItemOfClass(TClass AItemClass, TComponent* AOwner);
  void ClearItemRects();
  // Frees the links whose manager is AForeignManager (nil: any other manager than the collection's).
  void FreeForeignItems(TdxBarManager* AForeignManager);
  // The links whose Distributed was set through the ordinary setter.
  int PrimaryForDistributionCount() const { return static_cast<int>(FPrimaryForDistributionItems.size()); }

  // Keyboard navigation over the displayed links.
  virtual bool ShowsAllLinks();
  int DisplayedLinkCount();
  TdxBarItemLink* FirstSelectableLink();
  TdxBarItemLink* LastSelectableLink();
  TdxBarItemLink* NextSelectableLink(TdxBarItemLink* ALink, bool AAnyLink = false);
  TdxBarItemLink* PrevSelectableLink(TdxBarItemLink* ALink, bool AAnyLink = false);
  // The next link after AStartLink whose caption accelerator is the key (Alt ignored).
  TdxBarItemLink* FindLinkByAccel(Word AKey, TShiftState AShift, TdxBarItemLink* AStartLink);

  TdxBarItemOptions* ItemOptions() const { return FItemOptions; }
  void SetItemOptions(TdxBarItemOptions* AValue) { FItemOptions->Assign(AValue); }
  virtual Variant DefaultItemOptionValue(TdxBarItemOption AOption);
  // The own value when assigned or without parent links, else the parent's.
  virtual Variant ItemOptionValue(TdxBarItemOption AOption);
  TdxBarMenuItemSize EffectiveMenuItemSize();
  void CreateBarControl();
  void DestroyBarControl();
  // Binds a window made elsewhere (a popup toolbar binds itself), or unbinds
  // a window that goes.
  void SetBarControl(IdxBarControl* AValue) { FBarControl = AValue; }
  // Links a window made for its own use (a popup toolbar's).
  bool IsInternal() const { return FInternal; }
  void SetInternal(bool AValue) { FInternal = AValue; }
  bool ExecuteShortCut(Word AShortCut);
  // Lets the action of every linked item bring its item up to date (the
  // actions' update handlers run).
  void UpdateActionLinks();

  // Recent items first: active when the manager can show them, the
  // collection uses them and its parent links do too.
  bool RecentItemsActive() const;
  int CalcRecentItemCount() const;
  void ChangeRecentItemCount(int AValue);
  void RestoreRecentItemCount();
  void ResolveLoadedItems();
  // After the form is read or a layout loaded: recent order and, with
  // AWithVisibility, each link's loaded visibility.
  void ApplyLoadedUsageState(bool AWithVisibility);
  // The derived lists follow what changed. They are made again when next
  // read, so a run of changes between two reads costs one pass.
  void RebuildLists();
  // Moves on whenever what a bar lays out from these links may have changed:
  // which links can be shown and in what order, a link's own settings, the
  // recent-use order, a link's item control made or freed. A bar answers its
  // dock's size questions from its last layout while it stays.
  unsigned LayoutChangeCount() const { return FLayoutChangeCount; }
  void NoteLayoutChange() const { ++FLayoutChangeCount; }

  // Merges the source's links into these (by caption into matching
  // containers, else by merge order); the new links record AMergingBar.
  void Merge(TdxBarItemLinks* ASource, TdxBar* AMergingBar);
  // Where a link of that merge order goes among the first AEnd links: after the
  // last link of the greatest merge order not above it (0 before all).
  int MergePosition(int AMergeOrder, int AEnd) const;
  // Frees the links made by merging with ABar (any toolbar for nil), also in
  // the links of the items here.
  void Unmerge(TdxBar* ABar);

  void Assign(TPersistent* ASource) override;
  // Whether a link of the collection itself is the item's (no sub menus searched).
  bool HasLinkOf(TdxBarItem* AItem) const;
  // The system menu of a maximized MDI child that leads a main menu, nil when
  // none: it is no link of the design or of a stored layout, and it leads
  // the menu again (KeepSystemMenuFirst) whatever the links are replaced by.
  TdxBarItem* LeadingSystemMenu() const;
  void KeepSystemMenuFirst(TdxBarItem* ASystemMenu);
  void Update(TCollectionItem* AItem) override;

  TNotifyEvent OnChange;

 protected:
  virtual TdxBarItemLink* LocateAccelLink(Word AKey, TShiftState AShift, TdxBarItemLink* AStartLink) = 0;
  bool AccelMatches(TdxBarItemLink* ALink, Word AKey, TShiftState AShift) const;

 private:
  TdxBarItemLink* StepSelectableLink(TdxBarItemLink* ALink, bool AAnyLink, int AStep);
  friend class TdxBarItemLink;
  bool IsCustomizing() const;
  bool IsDesigning() const;
  // Whether a build now would drop redundant separators (not while
  // customizing or inside the collection's update bracket).
  bool DropsSeparatorsNow() const;
  const std::vector<TdxBarItemLink*>& Available() const {
    EnsureLists();
    return FAvailableItems;
  }
  const std::vector<TdxBarItemLink*>& CanVisible() const {
    EnsureLists();
    return FCanVisibleItems;
  }
  const std::vector<TdxBarItemLink*>& Displayed() const {
    EnsureLists();
    return FVisibleItems;
  }
  void EnsureLists() const {
    if (FListsStale || FListsPruned) BuildLists();
  }
  // Made again by the rules, or, when only links went since, without them.
  void BuildLists() const;
  // Whether the link is among the can-visible ones, answered from the rules
  // where the lists would take it by them alone.
  bool IsCanVisibleLink(const TdxBarItemLink* ALink) const;
  // The recent list: a chain through the links, with a vector of it made
  // when asked for by position.
  void RecentAppend(TdxBarItemLink* ALink);
  void RecentUnlink(TdxBarItemLink* ALink);
  void RecentInsertBefore(TdxBarItemLink* ALink, TdxBarItemLink* ABefore);
  // Moves the link to the index (clamped); false when it is there already.
  bool RecentMoveTo(TdxBarItemLink* ALink, int AIndex);
  // The chain in the order of a vector (after a reorder made on the vector).
  void RecentRelink(const std::vector<TdxBarItemLink*>& AOrder);
  int RecentCount() const { return FRecentCount; }
  // The visible list follows the recent order only while a menu shows its
  // recent items first; otherwise a move in the recent order leaves the
  // lists as they are.
  void RecentOrderChanged();

  bool FAssigning = false;
  mutable std::vector<TdxBarItemLink*> FAvailableItems;
  mutable std::vector<TdxBarItemLink*> FCanVisibleItems;
  mutable std::vector<TdxBarItemLink*> FVisibleItems;
  mutable bool FListsStale = false;
  // Links left the lists since they were made: they only lose them, as if
  // each had been taken out at once.
  mutable bool FListsPruned = false;
  // Those links, known by address: one may be freed before the lists are read
  // again (a link after it going runs an edit's teardown, which reads them).
  mutable std::vector<const TdxBarItemLink*> FLeftLinks;
  // Whether the lists (or the pending build) drop redundant separators.
  bool FListsDropSeparators = false;
  mutable std::vector<TdxBarItemLink*> FRecentItems;
  mutable bool FRecentStale = false;
  mutable unsigned FLayoutChangeCount = 0;
  TdxBarItemLink* FRecentFirst = nullptr;
  TdxBarItemLink* FRecentLast = nullptr;
  int FRecentCount = 0;
  IdxBarControl* FBarControl = nullptr;
  TdxBarManager* FBarManager;
  IdxBarLinksOwner* FLinksOwner;
  int FPrevRecentItemCount = -1;
  int FRecentItemCount = -1;
  bool FUseRecentItems = true;
  bool FTearingDown = false;
  TdxBarItemOptions* FItemOptions = nullptr;
  std::vector<TdxBarItemLink*> FPrimaryForDistributionItems;
  bool FInternal = false;
  // The update bracket that ends now only added, removed or re-pointed links.
  bool FOnlyLinksChanged = false;
};

// The links of a toolbar: accelerators are searched among the displayed,
// selectable links while the window is shown.
class TdxBarControlItemLinks : public TdxBarItemLinks {
  DECLARE_CLASS(TdxBarControlItemLinks, TdxBarItemLinks)
  using TdxBarItemLinks::TdxBarItemLinks;

 protected:
  TdxBarItemLink* LocateAccelLink(Word AKey, TShiftState AShift, TdxBarItemLink* AStartLink) override;
};

// The links of a menu: every can-visible link takes part in accelerator
// searches, also those the recent-items truncation hides.
class TdxBarSubMenuControlItemLinks : public TdxBarItemLinks {
  DECLARE_CLASS(TdxBarSubMenuControlItemLinks, TdxBarItemLinks)
  using TdxBarItemLinks::TdxBarItemLinks;
  bool ShowsAllLinks() override { return true; }

 protected:
  TdxBarItemLink* LocateAccelLink(Word AKey, TShiftState AShift, TdxBarItemLink* AStartLink) override;
};
