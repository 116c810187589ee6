// Sub items: items that own their own links and show them as a drop-down
// menu, and container items whose links are put, as generated links, into
// whatever menu or toolbar holds them (plain containers, string lists, the
// recent-documents list of an application menu), and the entry that stands
// for a maximized MDI child's system menu.
#pragma once

#include "bars/model/dxBarItem.h"

class TcxCanvas;
class TComponentList;
class TStringList;
class TStrings;
class TdxBarItemOptions;

class TCustomdxBarSubItem : public TdxBarItem, public IdxBarLinksOwner, public IdxBarSubMenuOwner {
  DECLARE_CLASS(TCustomdxBarSubItem, TdxBarItem)
  explicit TCustomdxBarSubItem(TComponent* AOwner);
  ~TCustomdxBarSubItem() override;

  // The side bar of the sub-menu; a negative width is kept as 0.
  int BarSize() const { return FBarSize; }
  void SetBarSize(int AValue);
  bool Detachable() const { return FDetachable; }
  void SetDetachable(bool AValue) { FDetachable = AValue; }
  // The index in the manager's Bars of the toolbar the torn-off menu
  // becomes; -1 for none (also for an index out of range).
  int DetachingBar() const;
  void SetDetachingBar(int AValue);
  TdxBar* GetDetachingBar() const { return FDetachingBar; }
  bool IsInternal() const { return FIsInternal; }
  // The item and its links belong to the customization machinery.
  void ChangeIsInternal(bool AValue);
  TdxBarItemLinks* ItemLinks() override { return FItemLinks; }
  void SetItemLinks(TdxBarItemLinks* AValue);

  // Opens the sub-menu from the first link shown on a visible bar whose
  // control is a sub item control; nothing without such a link.
  void DropDown(bool AByMouse);
  // The window of the menu: owned by the manager of the current link, with
  // that link's bar window as parent window (nil while no window class is
  // known).
  virtual IdxBarControl* CreateSubMenuControl();
  virtual void PaintSubMenuBar(TcxCanvas* ACanvas, const TRect& ARect);
  virtual void FireCloseUp();
  virtual void FireDetaching();
  virtual void FirePopup();

  bool CanClickByShortCut() override { return false; }
  void BarNotification(TdxBar* ABar, bool AInserted) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  TdxBarCustomizationActions SupportedCustomizationActions() override;
  void ResetFromSavedState(TCustomIniFile* ASavedState, const String& ABaseSection) override;
  void LoadFromIni(TCustomIniFile* AIniFile, const String& ABaseSection, TdxBarStoringKind AStoringKind) override;
  void ReloadLinkSettings(TCustomIniFile* ASavedState, const String& ABaseSection) override;
  void SaveToIni(TCustomIniFile* AIniFile, const String& ABaseSection, TdxBarStoringKind AStoringKind) override;
  // The links' section: ABaseSection + "SubItem_" + Name.
  String SectionName(const String& ABaseSection);

  // IdxBarLinksOwner
  TdxBarItemLinks* GetItemLinks() override { return FItemLinks; }
  IdxBarControl* CreateBarControl() override { return CreateSubMenuControl(); }
  bool CanContainItem(TdxBarItem* AItem, String& AErrorText) override;
  TComponent* GetInstance() override { return this; }

  // IdxBarSubMenuOwner
  int GetBarSize() override { return FBarSize; }
  void DrawBar(TcxCanvas* ACanvas, const TRect& ARect) override { PaintSubMenuBar(ACanvas, ARect); }
  bool IsInternalMenuOwner() override { return FIsInternal; }
  bool IsMenuDetachable() override { return FDetachable; }
  TdxBar* GetMenuDetachingBar() override { return FDetachingBar; }
  void FireMenuDetaching() override { FireDetaching(); }

  TNotifyEvent OnCloseUp;
  TNotifyEvent OnDetaching;
  TNotifyEvent OnPopup;
  TdxBarPaintSubMenuBarEvent OnPaintBar;

 protected:
  void BarManagerAssigned() override;
  bool CaptionSetsHint() override { return false; }

 private:
  int FBarSize = 0;
  bool FDetachable = false;
  TdxBar* FDetachingBar = nullptr;
  bool FIsInternal = false;
  TdxBarItemLinks* FItemLinks = nullptr;
};

class TdxBarSubItem : public TCustomdxBarSubItem {
  DECLARE_CLASS(TdxBarSubItem, TCustomdxBarSubItem)
  explicit TdxBarSubItem(TComponent* AOwner) : TCustomdxBarSubItem(AOwner) {}
  bool AllowCustomizing() const { return FAllowCustomizing; }
  void SetAllowCustomizing(bool AValue) { FAllowCustomizing = AValue; }
  TdxBarItemOptions* ItemOptions() const;
  void SetItemOptions(TdxBarItemOptions* AValue);
  String GetNewItemCaption() override;
  bool IsSameContainerKind(TdxBarItem* AOther) override;
  bool AllowsMenuCustomizing() override { return FAllowCustomizing; }

 private:
  bool FAllowCustomizing = true;
};

// A sub item whose links stand in, as generated links, for the item itself
// wherever it is placed.
class TCustomdxBarContainerItem : public TCustomdxBarSubItem {
  DECLARE_CLASS(TCustomdxBarContainerItem, TCustomdxBarSubItem)
  explicit TCustomdxBarContainerItem(TComponent* AOwner) : TCustomdxBarSubItem(AOwner) {}

  // Puts the generated links into ATarget from AIndex on (AContainerLink is
  // the container's link there); with AFireGetData OnGetData runs first. The
  // handlers it runs (OnGetData, the manager's OnItemLinkAdd) may free this
  // item, the target or the form: the caller watches what it still needs.
  virtual void AddContainedLinks(TdxBarItemLinks* ATarget, int AIndex, TdxBarItemLink* AContainerLink,
                                 bool AFireGetData);
  // Frees the generated links AddContainedLinks put at AIndex: the run of
  // links there that stand for a link of this item (also when the lines or
  // links changed meanwhile).
  virtual void RemoveContainedLinks(TdxBarItemLinks* ATarget, int AIndex);
  virtual void ClearGeneratedItems();
  // Whether the generated links replace the container's own link (and the
  // first of them begins a group).
  virtual bool GroupsContainedLinks() { return true; }
  // Re-applies the item's links (not while OnGetData runs or a toolbar is
  // reset from the designed layout).
  virtual void RequestRebuild();
  // The generated items are made anew at the next placement.
  void RequestItemListClear() { FNeedClearItemList = true; }
  bool InOnGetData() const { return FInOnGetData; }
  bool HasDisplayableContent() override;

  TNotifyEvent OnGetData;

 protected:
  bool NeedClearItemList() const { return FNeedClearItemList; }
  // The step every container takes first: clears the generated items asked to
  // be, and runs OnGetData when asked. False when the handler freed this item,
  // the target, its window or the container's link: nothing more is to be put
  // in place.
  bool FetchContainedData(TdxBarItemLinks* ATarget, TdxBarItemLink* AContainerLink, bool AFireGetData);

 private:
  bool FInOnGetData = false;
  bool FNeedClearItemList = false;
};

// Inserts copies of its own visible links.
class TdxBarContainerItem : public TCustomdxBarContainerItem {
  DECLARE_CLASS(TdxBarContainerItem, TCustomdxBarContainerItem)
  explicit TdxBarContainerItem(TComponent* AOwner);
  void AddContainedLinks(TdxBarItemLinks* ATarget, int AIndex, TdxBarItemLink* AContainerLink,
                         bool AFireGetData) override;
  void RemoveContainedLinks(TdxBarItemLinks* ATarget, int AIndex) override;
  virtual bool HasVisibleContainedItem();
  bool HasDisplayableContent() override;

 private:
  void HandleLinksChange(TObject*) { RequestRebuild(); }
};

// One generated button per line of Items; a line "-" makes the next button
// begin a group. With ShowNumbers each caption starts with "&1 " to "&9 ",
// then "&A " and on.
class TdxBarListItem : public TCustomdxBarContainerItem {
  DECLARE_CLASS(TdxBarListItem, TCustomdxBarContainerItem)
  explicit TdxBarListItem(TComponent* AOwner);
  ~TdxBarListItem() override;

  // The button number of the chosen line (separator lines not counted).
  int DataIndex();
  void SetDataIndex(int AValue);
  int ItemIndex() const { return FItemIndex; }
  void SetItemIndex(int AValue);
  TStrings* Items() const;
  void SetItems(TStrings* AValue);
  // The generated buttons (owned).
  TComponentList* ItemList() const { return FItemList; }
  bool ShowCheck() const { return FShowCheck; }
  void SetShowCheck(bool AValue);
  bool ShowNumbers() const { return FShowNumbers; }
  void SetShowNumbers(bool AValue);

  virtual String GetLineHint(const String& /*AText*/) { return String(); }
  virtual String FormatLineText(const String& AText) { return AText; }
  virtual String GetLineDisplayText(int AIndex);

  void AddContainedLinks(TdxBarItemLinks* ATarget, int AIndex, TdxBarItemLink* AContainerLink,
                         bool AFireGetData) override;
  void ClearGeneratedItems() override;
  bool HasDisplayableContent() override;
  // The lines made already follow: a disabled list offers no line to choose.
  void EnabledChanged() override;
  // Runs the click path only while no control of the item is active: a list
  // opened from its own control fires OnClick when a line is chosen.
  void DirectClick() override;

  static bool IsSeparatorLine(const String& ALine) { return ALine == L"-"; }
  // "&" + the button's number + " ", or empty without ShowNumbers.
  static String NumberPrefix(int AButtonNumber);

 protected:
  int ButtonLineCount();
  void GenerateButtons();
  void FreeGeneratedButtons();

 private:
  void HandleLineClick(TObject* ASender);
  void HandleItemsChange(TObject*);

  int FItemIndex = -1;
  TComponentList* FItemList = nullptr;
  TStringList* FItems = nullptr;
  bool FShowCheck = false;
  bool FShowNumbers = true;
};

// The entry of one line of the recent-documents list; the application menu
// keeps them in its extra pane's collection and puts each on its line of the
// list item as the line's object (the collection owns them).
class TdxBarExtraPaneItem : public TCollectionItem {
  DECLARE_CLASS(TdxBarExtraPaneItem, TCollectionItem)
  explicit TdxBarExtraPaneItem(TCollection* ACollection) : TCollectionItem(ACollection) {}
  void Assign(TPersistent* ASource) override;

  int Data() const { return FData; }
  void SetData(int AValue) { FData = AValue; }
  const String& DisplayText() const { return FDisplayText; }
  void SetDisplayText(const String& AValue);
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int AValue) { FImageIndex = AValue; }
  const String& Text() const { return FText; }
  void SetText(const String& AValue);

 private:
  int FData = 0;
  String FDisplayText;
  int FImageIndex = -1;
  String FText;
};

class TdxBarExtraPaneItems : public TOwnedCollection {
  DECLARE_CLASS(TdxBarExtraPaneItems, TOwnedCollection)
  explicit TdxBarExtraPaneItems(TPersistent* AOwner);

  TdxBarExtraPaneItem* Add() { return static_cast<TdxBarExtraPaneItem*>(TCollection::Add()); }
  TdxBarExtraPaneItem* Insert(int AIndex) { return static_cast<TdxBarExtraPaneItem*>(TCollection::Insert(AIndex)); }
  TdxBarExtraPaneItem* Items(int AIndex) const { return static_cast<TdxBarExtraPaneItem*>(TCollection::Items(AIndex)); }
  // The first entry whose Text equals the text exactly; -1 when none.
  int IndexOf(const String& AText) const;

  // Told after entries came, went or changed: the pane's lines carry the
  // entries themselves and must not outlive one.
  TNotifyEvent OnChange;

 protected:
  void Update(TCollectionItem* AItem) override;
};

using TdxBarExtraPaneGetDisplayTextEvent = TClosure<void(TObject* Sender, int AIndex, String& ADisplayText)>;

// The recent-documents pane of an application menu: a list item whose lines
// carry their entries. Its caption is the pane's header, shown as a label
// above the lines.
class TdxBarExtraPaneListItem : public TdxBarListItem {
  DECLARE_CLASS(TdxBarExtraPaneListItem, TdxBarListItem)
  explicit TdxBarExtraPaneListItem(TComponent* AOwner);
  TdxBarExtraPaneItem* Entry(int AIndex) const;
  String GetLineHint(const String& AText) override { return AText; }
  String GetLineDisplayText(int AIndex) override;
  void AddContainedLinks(TdxBarItemLinks* ATarget, int AIndex, TdxBarItemLink* AContainerLink,
                         bool AFireGetData) override;
  bool HasDisplayableContent() override;

  TdxBarExtraPaneGetDisplayTextEvent OnGetDisplayText;

 private:
  void ApplyEntryImages();
};

// The first entry of the main menu while an MDI child is maximized: the
// child's icon, opening the child's own system menu rebuilt as bar items.
class TSystemMenuSubItem : public TCustomdxBarSubItem {
  DECLARE_CLASS(TSystemMenuSubItem, TCustomdxBarSubItem)
  explicit TSystemMenuSubItem(TComponent* AOwner);
  ~TSystemMenuSubItem() override;
  HWND MDIChildHandle() const { return FMDIChildHandle; }
  void SetMDIChildHandle(HWND AValue) { FMDIChildHandle = AValue; }
  // A new 16 x 16 copy of the child's small icon (else its big one), nil
  // when it has none; the caller destroys it.
  HICON IconHandle() const;
  // Rebuilds the menu from the child's system menu, then opens as a sub item does.
  void DirectClick() override;
  // The items made at the last opening (owned).
  TComponentList* ConvertedItems() const { return FConvertedItems; }
  void RebuildMenu();
  bool IsHiddenFromCategoryLists() override { return true; }

 private:
  void ConvertMenu(HMENU AMenu, TdxBarItemLinks* ALinks);
  void HandleCommandClick(TObject* ASender);
  HWND FMDIChildHandle = nullptr;
  TComponentList* FConvertedItems = nullptr;
};

// The system-menu entry of a maximized MDI child (the manager's MDI support).
TdxBarItem* dxBarCreateSystemMenuSubItem(TComponent* AOwner, HWND AChild);

// Seam filled by the bar controls layer (the menu windows come through
// dxBarSubMenuControlFactory): opens the link's sub item control when it is one and its bar's window is
// visible (true then); false leaves the link alone.
using TdxBarSubItemLinkOpener = bool (*)(TdxBarItemLink* ALink, bool AByMouse);
TdxBarSubItemLinkOpener& dxBarSubItemLinkOpener();
