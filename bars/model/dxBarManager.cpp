#include "bars/model/dxBarManager.h"

#include "bars/model/dxBarDrawing.h"
#include "bars/model/dxBarHooks.h"
#include "bars/model/dxBarItem.h"
#include "bars/model/dxBarItemLinks.h"
#include "bars/model/dxBarLayoutStorage.h"
#include "bars/model/dxBarPainterChoice.h"
#include "bars/model/dxBarPopupMenus.h"
#include "bars/model/dxBarRoutines.h"
#include "bars/model/dxBarHints.h"
#include "bars/model/dxBarSelection.h"
#include "bars/model/dxBarStrs.h"
#include "bars/model/dxBarToolbars.h"

#include "foundation/cxClasses.h"
#include "foundation/cxControlsRoutines.h"
#include "foundation/cxLookAndFeels.h"
#include "foundation/dxCore.h"
#include "foundation/dxOffice11.h"
#include "foundation/dxThemeManager.h"
#include "foundation/dxUxTheme.h"
#include "platform/core/Filer.h"
#include "platform/core/IniFiles.h"
#include "platform/core/SysUtils.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Forms.h"
#include "platform/gui/GdiAccounting.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/ImgList.h"

#include <algorithm>
#include <vsstyle.h>
#include <vssym32.h>

BEGIN_CLASS(TdxBarManagerCategories, TStringList, (ConstructWith<TdxBarManagerCategories, TdxBarManager>))
END_CLASS

// TdxBarPopupMenuLink(s): dxBarPopupMenus.cpp.

BEGIN_CLASS(TdxBarManager, TComponent, (ConstructWith<TdxBarManager, TComponent>))
  using M = TdxBarManager;
  DefaultValue(b.Prop(L"AllowCallFromAnotherForm", &M::AllowCallFromAnotherForm, &M::SetAllowCallFromAnotherForm), 0);
  DefaultValue(b.Prop(L"AllowReset", &M::AllowReset, &M::SetAllowReset), 1);
  DefaultValue(b.Prop(L"AlwaysMerge", &M::AlwaysMerge, &M::SetAlwaysMerge), 0);
  DefaultValue(b.Prop(L"AlwaysSaveText", &M::AlwaysSaveText, &M::SetAlwaysSaveText), 0);
  DefaultValue(b.Prop(L"AutoAlignBars", &M::AutoAlignBars, &M::SetAutoAlignBars), 0);
  DefaultValue(b.Prop(L"AutoDockColor", &M::AutoDockColor, &M::SetAutoDockColor), 1);
  DefaultValue(b.Prop(L"AutoHideEmptyBars", &M::AutoHideEmptyBars, &M::SetAutoHideEmptyBars), 0);
  b.Prop(L"Backgrounds", &M::Backgrounds, &M::SetBackgrounds);
  DefaultValue(b.Prop(L"ButtonArrowWidth", &M::ButtonArrowWidth, &M::SetButtonArrowWidth), 11);
  DefaultValue(b.Prop(L"CanCustomize", &M::CanCustomize, &M::SetCanCustomize), 1);
  b.Prop(L"Categories", &M::Categories, [](M* m, TdxBarManagerCategories* v) { m->SetCategories(v); });
  b.Prop(L"DockColor", &M::DockColor, &M::SetDockColor, ColorTypeInfo()).Stored = [](TObject* o) {
    return !static_cast<M*>(o)->AutoDockColor();
  };
  DefaultValue(b.Prop(L"FlatCloseButton", &M::FlatCloseButton, &M::SetFlatCloseButton), 0);
  b.Prop(L"Font", &M::Font, &M::SetFont);
  b.Prop(L"HelpButtonGlyph", &M::HelpButtonGlyph, &M::SetHelpButtonGlyph).Stored = [](TObject* o) {
    return !static_cast<M*>(o)->HelpButtonGlyph()->Empty();
  };
  DefaultValue(b.Prop(L"HelpContext", &M::HelpContext, &M::SetHelpContext), 0);
  DefaultValue(b.Prop(L"HideFloatingBarsWhenInactive", &M::HideFloatingBarsWhenInactive,
                      &M::SetHideFloatingBarsWhenInactive), 1);
  b.Prop(L"ImageOptions", &M::ImageOptions, nullptr);
  b.Prop(L"IniFileName", [](M* m) { return m->IniFileName(); }, [](M* m, const String& v) { m->SetIniFileName(v); })
      .Stored = [](TObject* o) { return !static_cast<M*>(o)->IniFileName().empty(); };
  DefaultValue(b.Prop(L"LargeButtonArrowWidth", &M::LargeButtonArrowWidth, &M::SetLargeButtonArrowWidth), 13);
  b.Prop(L"LookAndFeel", &M::LookAndFeel, &M::SetLookAndFeel);
  DefaultValue(b.Prop(L"MenuAnimations", &M::MenuAnimations, &M::SetMenuAnimations), maNone);
  DefaultValue(b.Prop(L"MenusShowRecentItemsFirst", &M::MenusShowRecentItemsFirst, &M::SetMenusShowRecentItemsFirst), 1);
  DefaultValue(b.Prop(L"MostRecentItemsPercents", &M::MostRecentItemsPercents, &M::SetMostRecentItemsPercents), 95);
  DefaultValue(b.Prop(L"NotDocking", &M::NotDocking, &M::SetNotDocking), 0);
  b.Prop(L"PopupMenuLinks", &M::PopupMenuLinks, &M::SetPopupMenuLinks);
  b.Prop(L"RegistryPath", [](M* m) { return m->RegistryPath(); },
         [](M* m, const String& v) { m->SetRegistryPath(v); })
      .Stored = [](TObject* o) { return !static_cast<M*>(o)->RegistryPath().empty(); };
  DefaultValue(b.Prop(L"Scaled", &M::Scaled, &M::SetScaled), 1);
  DefaultValue(b.Prop(L"ShowCloseButton", &M::ShowCloseButton, &M::SetShowCloseButton), 0);
  DefaultValue(b.Prop(L"ShowFullMenusAfterDelay", &M::ShowFullMenusAfterDelay, &M::SetShowFullMenusAfterDelay), 1);
  DefaultValue(b.Prop(L"ShowHelpButton", &M::ShowHelpButton, &M::SetShowHelpButton), 0);
  DefaultValue(b.Prop(L"ShowHint", &M::ShowHint, &M::SetShowHint), 1);
  DefaultValue(b.Prop(L"ShowHintForDisabledItems", &M::ShowHintForDisabledItems, &M::SetShowHintForDisabledItems), 1);
  DefaultValue(b.Prop(L"ShowShortCutInHint", &M::ShowShortCutInHint, &M::SetShowShortCutInHint), 0);
  DefaultValue(b.Prop(L"StoreInIniFile", &M::StoreInIniFile, &M::SetStoreInIniFile), 0);
  DefaultValue(b.Prop(L"StoreInRegistry", &M::StoreInRegistry, &M::SetStoreInRegistry), 0);
  DefaultValue(b.Prop(L"Style", &M::Style, &M::SetStyle), bmsEnhanced);
  DefaultValue(b.Prop(L"SunkenBorder", &M::SunkenBorder, &M::SetSunkenBorder), 0);
  DefaultValue(b.Prop(L"UseF10ForMenu", &M::UseF10ForMenu, &M::SetUseF10ForMenu), 1);
  DefaultValue(b.Prop(L"UseFullReset", &M::UseFullReset, &M::SetUseFullReset), 0);
  b.Prop(L"UseSystemFont", &M::UseSystemFont, &M::SetUseSystemFont);
  DefaultValue(b.Prop(L"WaitForDockingTime", &M::WaitForDockingTime, &M::SetWaitForDockingTime), 21);
  b.Prop(L"OnBarAdd", &M::OnBarAdd, &M::OnBarAdd);
  b.Prop(L"OnBarAfterReset", &M::OnBarAfterReset, &M::OnBarAfterReset);
  b.Prop(L"OnBarBeforeReset", &M::OnBarBeforeReset, &M::OnBarBeforeReset);
  b.Prop(L"OnBarClose", &M::OnBarClose, &M::OnBarClose);
  b.Prop(L"OnBarDelete", &M::OnBarDelete, &M::OnBarDelete);
  b.Prop(L"OnBarDockingStyleChange", &M::OnBarDockingStyleChange, &M::OnBarDockingStyleChange);
  b.Prop(L"OnBarVisibleChange", &M::OnBarVisibleChange, &M::OnBarVisibleChange);
  b.Prop(L"OnClickItem", &M::OnClickItem, &M::OnClickItem);
  b.Prop(L"OnCloseButtonClick", &M::OnCloseButtonClick, &M::OnCloseButtonClick);
  b.Prop(L"OnDocking", &M::OnDocking, &M::OnDocking);
  b.Prop(L"OnHelpButtonClick", &M::OnHelpButtonClick, &M::OnHelpButtonClick);
  b.Prop(L"OnHideCustomizingForm", &M::OnHideCustomizingForm, &M::OnHideCustomizingForm);
  b.Prop(L"OnItemLinkAdd", &M::OnItemLinkAdd, &M::OnItemLinkAdd);
  b.Prop(L"OnItemLinkChange", &M::OnItemLinkChange, &M::OnItemLinkChange);
  b.Prop(L"OnItemLinkDelete", &M::OnItemLinkDelete, &M::OnItemLinkDelete);
  b.Prop(L"OnMenuMerge", &M::OnMenuMerge, &M::OnMenuMerge);
  b.Prop(L"OnMerge", &M::OnMerge, &M::OnMerge);
  b.Prop(L"OnMergeItemLink", &M::OnMergeItemLink, &M::OnMergeItemLink);
  b.Prop(L"OnShowCustomizingForm", &M::OnShowCustomizingForm, &M::OnShowCustomizingForm);
  b.Prop(L"OnShowCustomizingPopup", &M::OnShowCustomizingPopup, &M::OnShowCustomizingPopup);
  b.Prop(L"OnShowToolbarsPopup", &M::OnShowToolbarsPopup, &M::OnShowToolbarsPopup);
END_CLASS

// ---------------------------------------------------------------------------
// Categories, image options, popup-menu links
// ---------------------------------------------------------------------------

// The category list itself: dxBarCategories.cpp.

// The popup-menu links: dxBarPopupMenus.cpp.

// ---------------------------------------------------------------------------
// TdxBarManager: creation and destruction
// ---------------------------------------------------------------------------

namespace {

// The owner checks run before anything is built: a refused manager leaves
// nothing to undo.
TComponent* CheckedManagerOwner(TComponent* AOwner) {
  if (!AOwner && Application && Application->MainForm()) AOwner = Application->MainForm();
  if (!dynamic_cast<TWinControl*>(AOwner))
    throw EdxException(cxLookUpResourceString(&dxSBAR_BARMANAGERBADOWNER));
  if (dxBarManagerFromObject(AOwner))
    throw EdxException(cxLookUpResourceString(&dxSBAR_BARMANAGERMORETHANONE));
  return AOwner;
}

}  // namespace

TdxBarManager::TdxBarManager(TComponent* AOwner) : TComponent(CheckedManagerOwner(AOwner)) {
  FBackgrounds = Make<TdxBarBackgrounds>(this);
  FLookAndFeel = Make<TcxLookAndFeel>(this);
  FLookAndFeel->OnChanged = TcxLookAndFeelChangedEvent::Bind<&TdxBarManager::LookAndFeelChanged>(this);
  // A painter exists from the start.
  FStyle = bmsEnhanced;
  RebuildPainter();
  FAllowReset = true;
  FAutoDockColor = true;
  FInternalItems = Make<TComponentList>(true);
  FItems = Make<TdxBarComponentList>();
  FCategories = Make<TdxBarManagerCategories>(this);
  FPopupMenus = Make<TComponentList>(false);
  FBars = Make<TdxBars>(this);
  FReadIniFileHandlers.reset(Make<TcxEventHandlerCollection>());
  FWriteIniFileHandlers.reset(Make<TcxEventHandlerCollection>());
  FMDIStateChangedHandlers.reset(Make<TcxEventHandlerCollection>());
  FSystemFontChangedHandlers = Make<TcxEventHandlerCollection>();
  FCanCustomize = true;
  FDockColor = clBtnFace;
  FBarCaptionFont = Make<TFont>();
  FEditFont = Make<TFont>();
  FFont = Make<TFont>();
  FFont->OnChange = TNotifyEvent::Bind<&TdxBarManager::FontChanged>(this);
  FGroups = Make<TdxBarComponentList>();
  FOwnedObjects = Make<TComponentList>(true);
  FHelpButtonGlyph = dxBarNewNotifyingBitmap(TNotifyEvent::Bind<&TdxBarManager::HelpButtonGlyphChanged>(this));
  FHideFloatingBarsWhenInactive = true;
  FButtonArrowWidth = 11;
  FLargeButtonArrowWidth = 13;
  FMenusShowRecentItemsFirst = true;
  FMostRecentItemsPercents = 95;
  CalcMostRecentlyUsedUseCount();
  FPopupMenuLinks = Make<TdxBarPopupMenuLinks>(this);
  FScaled = true;
  FShowFullMenusAfterDelay = true;
  FShowHint = true;
  FShowHintForDisabledItems = true;
  FUseF10ForMenu = true;
  FWaitForDockingTime = 21;
  CreateDrawingResources();
  dxAddOffice11ColorsUser();
  FImageOptions = Make<TdxBarImageOptions>(this);
  FImageOptions->OnImageOptionsChange = TNotifyEvent::Bind<&TdxBarManager::ImageOptionsChanged>(this);
  FImageOptions->OnLargeIconsChange = TNotifyEvent::Bind<&TdxBarManager::LargeIconsChanged>(this);
  FThemeChangedNotificator = Make<TdxThemeChangedNotificator>();
  FThemeChangedNotificator->OnThemeChanged = TdxThemeChangedEvent::Bind<&TdxBarManager::ThemeChanged>(this);
  // The designed layout toolbars are reset to: a run-time matter only.
  if (!Designing()) FSavedState = Make<TMemIniFile>(L"");
  if (TdxBarDragInfoMaker maker = dxBarDragInfoMaker()) FDragInfo = maker(this);
  // Last: a manager that failed to build is never in the list.
  if (TdxBarManagerList* list = dxBarManagerList()) list->Add(this);
}

// A dock's step may reach user code (the dock's OnResize, the form's alignment of its other
// controls) that frees a dock, this manager or the form: the steps walk a copy of the list.
template <class F>
bool TdxBarManager::ForEachRegisteredDock(F&& AStep) {
  TObjectWatch self(this);
  const std::vector<IdxBarDockControl*> docks = FDockControls;
  for (IdxBarDockControl* dock : docks) {
    if (std::find(FDockControls.begin(), FDockControls.end(), dock) == FDockControls.end()) continue;
    AStep(dock);
    if (!self) return false;
  }
  return true;
}

void TdxBarManager::AfterConstruction() {
  TComponent::AfterConstruction();
  // Outside the constructor, where the design state is known.
  SetUseSystemFont(true);
  FCategories->Add(cxLookUpResourceString(&dxSBAR_DEFAULTCATEGORYNAME));
}

void TdxBarManager::BeforeDestruction() {
  TComponent::BeforeDestruction();
  if (TdxBarManagerList* list = dxBarManagerList()) list->Remove(this);
  dxBarHintManagerDestroying(this);
  if (FIsCustomizing) Customizing(false);
  if (IdxBarDesignController* controller = dxBarDesignControllerSlot()) controller->BarManagerDestroying(this);
  // An update left open does not leave the docks frozen for good: a dock on
  // a panel outlives its manager.
  ThawDockWindows();
}

// Toolbars and items go first: their teardown still reads the manager's
// fonts, image options and look-and-feel. A manager refused by its owner
// checks never gets here: its constructor did not run.
TdxBarManager::~TdxBarManager() {
  FreeAndNil(FDragInfo);
  FreeAndNil(FThemeChangedNotificator);
  // The popup menus go with the manager.
  while (FPopupMenus && FPopupMenus->Count() > 0) {
    TComponent* menu = FPopupMenus->Get(FPopupMenus->Count() - 1);
    FPopupMenus->Extract(menu);
    TObject::Free(menu);
  }
  FreeAndNil(FPopupMenus);
  FreeAndNil(FOwnedObjects);
  if (FGroups) {
    FGroups->SetOwnsObjects(true);
    FreeAndNil(FGroups);
  }
  FreeAndNil(FBars);
  FreeAndNil(FInternalItems);
  if (FItems) {
    // An item whose free waits (a step of its own teardown, or of one of its links', called a
    // handler that freed this manager's form) goes once that step ends, after this manager:
    // it leaves now, and goes without a manager.
    for (int i = FItems->Count() - 1; i >= 0; --i)
      if (auto* item = dynamic_cast<TdxBarItem*>(FItems->Items(i)); item && TObject::FreeWaits(item)) {
        item->SetBarManager(nullptr);
        item->FLeftItemList = true;
      }
    FItems->SetOwnsObjects(true);
    FreeAndNil(FItems);
  }
  FreeAndNil(FSystemFontChangedHandlers);
  FreeDrawingResources();
  dxRemoveOffice11ColorsUser();
  FreeAndNil(FHelpButtonGlyph);
  FreeAndNil(FSavedState);
  FreeAndNil(FBackgrounds);
  FreeAndNil(FImageOptions);
  FreeAndNil(FLookAndFeel);
  FreeAndNil(FFont);
  FreeAndNil(FEditFont);
  FreeAndNil(FBarCaptionFont);
  FreeAndNil(FCategories);
  FreeAndNil(FPopupMenuLinks);
  FreePainter();
}

// ---------------------------------------------------------------------------
// Stream
// ---------------------------------------------------------------------------

void TdxBarManager::DefineProperties(TFiler* AFiler) {
  TComponent::DefineProperties(AFiler);
  // Definitions of old kept their toolbars in a collection of the manager.
  AFiler->DefineProperty(L"Bars", [this](TReader* r) { ReadBars(r); }, nullptr, false);
  AFiler->DefineProperty(
      L"DockControlHeights", [this](TReader* r) { ReadDockControlHeights(r); },
      [this](TWriter* w) { WriteDockControlHeights(w); }, true);
}

void TdxBarManager::ReadBars(TReader* AReader) {
  if (AReader->ReadValue() != vaCollection) throw EReadError(L"Collection expected");
  for (int i = 0; !AReader->EndOfList(); ++i) {
    // The order index of an entry is not needed: entries come in order.
    switch (AReader->NextValue()) {
      case vaInt8: case vaInt16: case vaInt32: AReader->ReadInteger(); break;
      default: break;
    }
    TdxBar* bar = i < FBars->Count() ? FBars->Items(i) : FBars->Add();
    // A name of the old collection must not rename the toolbar's component:
    // the name it got when it was added stays the one the form knows.
    bar->SetIsNameLocked(true);
    TFinally unlock{[bar] { bar->SetIsNameLocked(false); }};
    AReader->ReadListBegin();
    while (!AReader->EndOfList()) AReader->ReadProperty(bar);
    AReader->ReadListEnd();
  }
  AReader->ReadListEnd();
}

// A dock's width or height travels in 16 bits through the window messages.
constexpr Int64 MaxStoredDockSize = 32767;

void TdxBarManager::ReadDockControlHeights(TReader* AReader) {
  AReader->ReadListBegin();
  try {
    for (TdxBarDockingStyle style : {dsLeft, dsRight, dsTop, dsBottom}) {
      // A size no window can have (negative, or beyond even 32 bits) is damage in that one
      // value, not in the stream: its dock keeps the size it has, and takes its own from its
      // toolbars as the loading ends, instead of a window no layout can place.
      const Int64 size = AReader->ReadInt64();
      if (size < 0 || size > MaxStoredDockSize) continue;
      if (IdxBarDockControl* dock = FBars->DockControls(style)) dock->SetDockSize(static_cast<int>(size));
    }
  } catch (...) {
    AReader->ReadListEnd();
    throw;
  }
  AReader->ReadListEnd();
}

void TdxBarManager::WriteDockControlHeights(TWriter* AWriter) {
  AWriter->WriteListBegin();
  for (TdxBarDockingStyle style : {dsLeft, dsRight, dsTop, dsBottom}) {
    IdxBarDockControl* dock = FBars->DockControls(style);
    AWriter->WriteInteger(dock ? dock->DockSize() : 0);
  }
  AWriter->WriteListEnd();
}

void TdxBarManager::GetChildren(TGetChildProc AProc, TComponent* ARoot) {
  for (int i = 0; i < FBars->Count(); ++i)
    if (FBars->Items(i)->Owner() == ARoot) AProc(FBars->Items(i));
  for (int i = 0; i < ItemCount(); ++i)
    if (Items(i)->Owner() == ARoot && Items(i)->Category() >= 0) AProc(Items(i));
  for (int i = 0; i < GroupCount(); ++i)
    if (Groups(i)->Owner() == ARoot) AProc(Groups(i));
}

void TdxBarManager::SetChildOrder(TComponent* AChild, int AOrder) {
  TComponent::SetChildOrder(AChild, AOrder);
  if (auto* item = dynamic_cast<TdxBarItem*>(AChild))
    item->SetIndex(AOrder - FBars->Count());
  else if (auto* group = dynamic_cast<TdxBarGroup*>(AChild))
    group->SetIndex(AOrder - FBars->Count() - ItemCount());
}

void TdxBarManager::ReadState(TReader* AReader) {
  TComponent::ReadState(AReader);
  ++FReadStateCount;
}

void TdxBarManager::Loaded() {
  TComponent::Loaded();
  // The font read with the definition, scaled now that Scaled is known (see FontChanged).
  if (FScaled && !FUseSystemFont) ApplySystemFont();
  // Inside an update bracket the work waits for the bracket to close
  // (EndUpdate runs it), so that the links still find their items.
  if (IsUpdateLocked()) {
    FLoadPending = true;
    return;
  }
  FinishLoading();
}

void TdxBarManager::FinishLoading() {
  FLoadPending = false;
  // The handlers told of the steps (a toolbar shown or docked, the links and
  // toolbars of the user's layout read) may free a toolbar, this manager or
  // its form: each step goes on only while the manager lives, and a toolbar
  // freed on the way is passed over.
  TObjectWatch self(this);
  {
    FInternalState += bisAfterLoading;
    TFinally clearAfterLoading{[&] {
      if (self) FInternalState -= bisAfterLoading;
    }};
    for (int i = 0; i < ItemCount(); ++i)
      if (TdxBarItemLinks* links = Items(i)->ItemLinks()) links->ResolveLoadedItems();
    for (int i = 0; i < FBars->Count(); ++i) FBars->Items(i)->ItemLinks()->ResolveLoadedItems();
    if (Designing()) SortItemsByCategory();
    {
      FInternalState += bisBarsLoading;
      TFinally clearBarsLoading{[&] {
        if (self) FInternalState -= bisBarsLoading;
      }};
      TWatchedObjects<TdxBar> bars;
      for (int i = 0; i < FBars->Count(); ++i) bars.Add(FBars->Items(i));
      for (TdxBar* bar : bars) {
        if (bar) bar->ApplyLoadedState();
        if (!self) return;
      }
      // The designed layout first, then the user's over it: a toolbar's
      // reset goes back to the design.
      if (!Designing()) {
        SaveDesignedState();
        if (!self) return;
        LoadUserLayout();
        if (!self) return;
      }
    }
    dxBarInManagerUpdate(this, [this] { FCategories->ApplyLoadedItemsVisible(); });
    if (!self) return;
    // A dock's new size reaches the form's alignment, and with it the
    // form's own handlers.
    if (!ForEachRegisteredDock([](IdxBarDockControl* ADock) { ADock->UpdateDock(); })) return;
  }
  if (Designing()) CheckBrokenLinks();
}

// A store whose layout cannot be read at all (a file another program holds
// locked) leaves the designed layout: the program still starts, and closing
// the form keeps the store as it is. A layout read in part is applied as far
// as it reads, and closing the form saves over its damage. The reading's
// handlers may free this manager's form: then there is nothing left to read into.
void TdxBarManager::LoadUserLayout() {
  TObjectWatch self(this);
  try {
    if (FStoreInRegistry) LoadFromRegistry(FRegistryPath);
  } catch (EdxBarLayoutError&) {
  }
  if (!self) return;
  try {
    if (FStoreInIniFile) LoadFromIniFile(FIniFileName);
  } catch (EdxBarLayoutError&) {
  }
}

// Stable: the items of one category keep their order.
void TdxBarManager::SortItemsByCategory() {
  for (bool moved = true; moved;) {
    moved = false;
    for (int i = 0; i + 1 < ItemCount(); ++i)
      if (Items(i + 1)->Category() < Items(i)->Category()) {
        MoveItem(i + 1, i);
        moved = true;
      }
  }
}

TdxBarBrokenLinksQuestion& dxBarBrokenLinksQuestion() {
  static TdxBarBrokenLinksQuestion question = nullptr;
  return question;
}

void TdxBarManager::CheckBrokenLinks() {
  std::vector<TdxBarItemLink*> broken;
  auto collect = [&broken](TdxBarItemLinks* ALinks) {
    for (int i = 0; ALinks && i < ALinks->Count(); ++i)
      if (!ALinks->Items(i)->Item()) broken.push_back(ALinks->Items(i));
  };
  for (int i = 0; i < ItemCount(); ++i) collect(Items(i)->ItemLinks());
  for (int i = 0; i < FBars->Count(); ++i) collect(FBars->Items(i)->ItemLinks());
  if (broken.empty()) return;
  String path;
  cxGetComponentDottedPath(this, path);
  const String text = path +
                      L" has broken bar item links. These links are not associated with any bar item, and may cause "
                      L"problems when creating a bar layout.\r\n\r\nDo you want to delete broken bar item links?";
  const String caption = L"DodivedEvar";
  const UINT flags = MB_YESNOCANCEL | MB_ICONWARNING;
  TdxBarBrokenLinksQuestion ask = dxBarBrokenLinksQuestion();
  // The question's loop, and each link that goes (its OnItemLinkDelete), may
  // free a broken link, or this manager with its form.
  TObjectWatch self(this);
  const TWatchedObjects<TdxBarItemLink> links(broken);
  const int answer = ask ? ask(text, caption, flags) : MessageBoxW(nullptr, text.c_str(), caption.c_str(), flags);
  if (!self) return;
  switch (answer) {
    case IDYES: {
      for (TdxBarItemLink* link : links) {
        if (link) TObject::Free(link);
        if (!self) return;
      }
      SignalDesignerModified();
      break;
    }
    case IDCANCEL:
      Abort();
    default:
      break;
  }
}

// ---------------------------------------------------------------------------
// Update bracket
// ---------------------------------------------------------------------------

// The docks stop redrawing while the bracket is open. Redrawing switched
// off hides a window from IsWindowVisible, so the bracket remembers the
// windows it froze and thaws exactly those.
void TdxBarManager::BeginUpdate() {
  // Whatever opens a bracket inside a links-only one may change what every
  // toolbar shows: the end rebuilds them all again.
  FLinksOnlyUpdate = false;
  if (FLockUpdateCount++ > 0) return;
  for (IdxBarDockControl* dock : FDockControls)
    if (HWND wnd = dock->DockWindow(); wnd && IsWindowVisible(wnd)) {
      SendMessageW(wnd, WM_SETREDRAW, FALSE, 0);
      FFrozenDockWindows.push_back(wnd);
    }
}

// A dock hidden meanwhile stays hidden: switching redrawing on would show
// its window again. What the frozen windows dropped is painted by the
// update-state step, which arranges and paints every dock and repaints
// every toolbar.
void TdxBarManager::ThawDockWindows() {
  std::vector<HWND> frozen;
  frozen.swap(FFrozenDockWindows);
  for (HWND wnd : frozen)
    if (IsWindow(wnd) && DockOfWindowShown(wnd)) SendMessageW(wnd, WM_SETREDRAW, TRUE, 0);
}

// A window of no dock of the manager counts as shown.
bool TdxBarManager::DockOfWindowShown(HWND AWnd) {
  for (IdxBarDockControl* dock : FDockControls)
    if (dock->DockWindow() == AWnd) return dock->DockShown();
  return true;
}

bool TdxBarManager::IsDockWindowFrozen(HWND AWnd) {
  return AWnd && std::find(FFrozenDockWindows.begin(), FFrozenDockWindows.end(), AWnd) != FFrozenDockWindows.end() &&
         DockOfWindowShown(AWnd);
}

void TdxBarManager::BeginLinksUpdate() {
  const bool outermost = FLockUpdateCount == 0;
  BeginUpdate();
  FLinksOnlyUpdate = outermost;
}

void TdxBarManager::EndUpdate(bool ACheckBarsChanges) {
  if (FLockUpdateCount == 0) return;
  if (--FLockUpdateCount > 0) return;
  const bool linksOnly = std::exchange(FLinksOnlyUpdate, false);
  // A manager going away thaws too: a dock may outlive it.
  ThawDockWindows();
  // Rebuilding the toolbars' controls may run a focused edit's OnExit, which may free the form.
  TObjectWatch self(this);
  if (!IsDestroying()) RunUpdateStateStep(ACheckBarsChanges, true, linksOnly && ACheckBarsChanges);
  if (self && FLoadPending) FinishLoading();
}

void TdxBarManager::EndUpdateWithoutRedraw(bool ARelayout) {
  if (FLockUpdateCount == 0) return;
  if (--FLockUpdateCount > 0) return;
  FLinksOnlyUpdate = false;
  ThawDockWindows();
  if (IsDestroying()) return;
  TObjectWatch self(this);
  if (ARelayout) {
    RunUpdateStateStep(true, true);
  } else if (FBars) {
    for (int i = 0; i < FBars->Count(); ++i) FBars->Items(i)->ClearChanged();
  }
  if (self && FLoadPending) FinishLoading();
}

void TdxBarManager::RunUpdateStateStep(bool ACheckBarsChanges, bool ARebuild, bool ALinksOnly) {
  // A step run inside a links-only bracket (a setter called by a handler) is
  // not one of links alone.
  FLinksOnlyUpdate = false;
  // The side docks are made while the bars collection is: on a shown form the
  // bottom dock's move brackets an update before the collection exists.
  if (!FBars) return;
  // A rebuild, a dock's new size or a frame change may run a focused edit's OnExit (its control
  // goes, or the focus moves), which may free a toolbar, this manager or the form: the step ends
  // where this manager went, and skips windows gone.
  TObjectWatch self(this);
  if (IdxBarControl* subMenu = FChangedSubMenuControl) {
    FChangedSubMenuControl = nullptr;
    subMenu->RepaintBar();
    if (!self) return;
  }
  std::vector<IdxBarControl*> changed, others;
  for (int i = 0; i < FBars->Count(); ++i) {
    TdxBar* bar = FBars->Items(i);
    if (IdxBarControl* control = bar->Control())
      (ACheckBarsChanges && bar->ChangedFlag() ? changed : others).push_back(control);
  }
  TWatchedObjects<TObject> othersAlive;
  for (IdxBarControl* control : others) othersAlive.Add(control->BarControlObject());
  {
    // Each toolbar laid out again would have its row arranged at once: a row of many changed
    // toolbars (a stored layout loaded) was arranged once for each of them.
    ++FDockUpdatesHeld;
    TWatchedObjects<TObject> alive;
    for (IdxBarControl* control : changed) alive.Add(control->BarControlObject());
    TFinally release{[&] {
      if (self) --FDockUpdatesHeld;
    }};
    for (size_t i = 0; ARebuild && self && i < changed.size(); ++i)
      if (alive[i]) ALinksOnly ? changed[i]->RebuildForChangedLinks() : changed[i]->RebuildItemControls();
    for (size_t i = 0; self && i < changed.size(); ++i)
      if (alive[i]) changed[i]->RecalcBarLayout();
    if (!self) return;
  }
  const std::vector<IdxBarDockControl*> docks = FDockControls;
  for (IdxBarDockControl* dock : docks) {
    if (std::find(FDockControls.begin(), FDockControls.end(), dock) == FDockControls.end()) continue;
    dock->FreeEmptyRows();
    if (HWND wnd = dock->DockWindow(); wnd && IsWindowVisible(wnd)) {
      // After a change of links alone, only the rows of the toolbars laid
      // out again were marked: the others stand as they were arranged.
      if (ALinksOnly)
        dock->UpdateChangedRows();
      else
        dock->UpdateDock();
      if (!self) return;
      SendMessageW(wnd, WM_NCPAINT, 1, 0);
      if (!self) return;
    } else {
      // A hidden dock is not arranged on showing again: the rows of the
      // toolbars laid out for new links are arranged now, as the full
      // relayout of their neighbours used to do.
      if (ALinksOnly) {
        dock->UpdateChangedRows();
        if (!self) return;
        if (std::find(FDockControls.begin(), FDockControls.end(), dock) == FDockControls.end()) continue;
      }
      dock->InvalidateArrangement();
    }
  }
  for (size_t i = 0; self && i < others.size(); ++i)
    if (othersAlive[i]) ALinksOnly ? others[i]->RepaintUnchangedBar() : others[i]->ApplyBarFrameChange();
  if (!self) return;
  for (int i = 0; i < FBars->Count(); ++i) FBars->Items(i)->ClearChanged();
}

void TdxBarManager::SetLockUpdate(bool AValue) {
  if (FLockUpdate == AValue) return;
  FLockUpdate = AValue;
  if (AValue)
    BeginUpdate();
  else
    EndUpdate(false);
}

// ---------------------------------------------------------------------------
// Items, toolbars and groups
// ---------------------------------------------------------------------------

TdxBarItem* TdxBarManager::Items(int AIndex) const { return static_cast<TdxBarItem*>(FItems->Items(AIndex)); }

TdxBarGroup* TdxBarManager::Groups(int AIndex) const { return static_cast<TdxBarGroup*>(FGroups->Items(AIndex)); }

TdxBarItem* TdxBarManager::ItemAt(int AIndex) const {
  return AIndex >= 0 && AIndex < ItemCount() ? Items(AIndex) : nullptr;
}

TdxBarGroup* TdxBarManager::GroupAt(int AIndex) const {
  return AIndex >= 0 && AIndex < GroupCount() ? Groups(AIndex) : nullptr;
}

int TdxBarManager::GetItemsByCategory(int ACategory, TList* AList) const {
  AList->Clear();
  if (ACategory < 0 || ACategory >= FCategories->Count()) return 0;
  for (int i = 0; i < ItemCount(); ++i) {
    TdxBarItem* item = Items(i);
    if (item->Category() == ACategory && (Designing() || (item->ActuallyVisible() && !item->IsHiddenFromCategoryLists())))
      AList->Add(item);
  }
  return AList->Count();
}

namespace {

// The first number after ABaseName that none of the names AVisit hands over bears (at most
// ACount of them), found in one pass: asking each list in turn for every candidate grew with
// the square of the names for each new one. Names compare as component names do, without case.
template <class TVisit>
String FirstFreeNumberedName(const String& ABaseName, size_t ACount, TVisit AVisit) {
  std::vector<bool> taken(ACount + 2, false);
  const size_t base = ABaseName.size();
  AVisit([&](const String& AName) {
    if (AName.size() <= base || AName[base] == L'0' || AName.size() - base > 9) return;
    if (!SameText(std::wstring_view(AName).substr(0, base), ABaseName)) return;
    size_t n = 0;
    for (size_t i = base; i < AName.size(); ++i) {
      if (AName[i] < L'0' || AName[i] > L'9') return;
      n = n * 10 + (AName[i] - L'0');
    }
    if (n < taken.size()) taken[n] = true;
  });
  size_t n = 1;
  while (taken[n]) ++n;
  return ABaseName + IntToStr(static_cast<Int64>(n));
}

}  // namespace

String TdxBarManager::GetUniqueItemName(TClass AItemClass) const {
  const String base = String(AItemClass->Name).substr(1);
  if (IdxBarDesigner* designer = dxBarDesignerOf(const_cast<TdxBarManager*>(this))) return designer->UniqueName(base);
  const int owned = Owner() ? Owner()->ComponentCount() : 0;
  return FirstFreeNumberedName(base, static_cast<size_t>(ItemCount()) + owned, [&](auto ANote) {
    for (int i = 0; i < ItemCount(); ++i) ANote(Items(i)->Name());
    for (int i = 0; i < owned; ++i) ANote(Owner()->Components(i)->Name());
  });
}

TdxBarItem* TdxBarManager::GetItemByName(const String& AName) const {
  for (int i = 0; i < ItemCount(); ++i)
    if (SameText(Items(i)->Name(), AName)) return Items(i);
  return nullptr;
}

int TdxBarManager::GetAllItemsByCategory(int ACategory, TList* AList) const {
  AList->Clear();
  if (ACategory < 0 || ACategory >= FCategories->Count()) return 0;
  for (int i = 0; i < ItemCount(); ++i)
    if (Items(i)->Category() == ACategory) AList->Add(Items(i));
  return AList->Count();
}

void TdxBarManager::MoveItem(int ACurIndex, int ANewIndex) {
  if (ACurIndex == ANewIndex || ACurIndex < 0 || ANewIndex < 0 || ACurIndex >= ItemCount() || ANewIndex >= ItemCount())
    return;
  FItems->Move(ACurIndex, ANewIndex);
  SignalDesignerModified();
}

TdxBar* TdxBarManager::BarByCaption(const String& ACaption) const {
  for (int i = 0; i < FBars->Count(); ++i)
    if (FBars->Items(i)->Caption() == ACaption) return FBars->Items(i);
  return nullptr;
}

TdxBar* TdxBarManager::BarByComponentName(const String& AName) const {
  for (int i = 0; i < FBars->Count(); ++i)
    if (SameText(FBars->Items(i)->Name(), AName)) return FBars->Items(i);
  return nullptr;
}

String TdxBarManager::GetUniqueToolbarName(const String& ABaseName) const {
  if (IdxBarDesigner* designer = dxBarDesignerOf(const_cast<TdxBarManager*>(this)); designer && !LoadingFromForm())
    return designer->UniqueName(ABaseName);
  const int owned = Owner() ? Owner()->ComponentCount() : 0;
  return FirstFreeNumberedName(ABaseName, static_cast<size_t>(FBars->Count()) + owned, [&](auto ANote) {
    for (int i = 0; i < FBars->Count(); ++i) ANote(FBars->Items(i)->Name());
    for (int i = 0; i < owned; ++i) ANote(Owner()->Components(i)->Name());
  });
}

TdxBarItem* TdxBarManager::AddItem(TClass AItemClass) {
  auto* item = static_cast<TdxBarItem*>(AItemClass->NewInstance(Owner()));
  if (item->BarManager() != this) item->SetParentComponent(this);
  if (FCategories->Count() == 0) FCategories->Add(cxLookUpResourceString(&dxSBAR_DEFAULTCATEGORYNAME));
  // The default category by the name the program's resources hold, past any
  // translation in the repository; the first category when none bears it.
  item->SetCategory(std::max(0, FCategories->IndexOf(LoadResString(&dxSBAR_DEFAULTCATEGORYNAME))));
  return item;
}

TdxBarButton* TdxBarManager::AddButton() { return static_cast<TdxBarButton*>(AddItem(TdxBarButton::StaticClass())); }

TdxBar* TdxBarManager::AddToolBar() { return FBars->Add(); }

TdxBarGroup* TdxBarManager::CreateGroup() {
  auto* group = Make<TdxBarGroup>(Owner());
  group->SetParentComponent(this);
  return group;
}

void TdxBarManager::CalcMostRecentlyUsedUseCount() {
  if (FMostRecentItemsPercents >= 100) {
    FMostRecentlyUsedUseCount = 0;
    return;
  }
  const int rest = 100 - FMostRecentItemsPercents;
  FMostRecentlyUsedUseCount = (100 + rest - 1) / rest;
}

void TdxBarManager::SetMostRecentItemsPercents(int AValue) {
  if (AValue > 100) AValue = 100;
  if (AValue < 0) AValue = 0;
  FMostRecentItemsPercents = AValue;
  CalcMostRecentlyUsedUseCount();
}

// GetPaintStyle: dxBarPainterChoice.cpp.

bool TdxBarManager::CanShowRecentItems() const { return GetPaintStyle() != bmsStandard; }

void TdxBarManager::RegisterDockControl(IdxBarDockControl* ADockControl) {
  if (!ADockControl || std::find(FDockControls.begin(), FDockControls.end(), ADockControl) != FDockControls.end())
    return;
  FDockControls.push_back(ADockControl);
  // A dock freed without unregistering must not stay in the list.
  if (auto* component = dynamic_cast<TComponent*>(ADockControl->DockControlObject())) component->FreeNotification(this);
}

// UnregisterDockControl, Customizing, SetSelectedItem: dxBarOperations.cpp.

bool TdxBarManager::OtherManagerCustomizing() const {
  TdxBarManagerList* list = dxBarManagerList();
  for (int i = 0; list && i < list->Count(); ++i)
    if (list->ManagerAt(i) != this && list->ManagerAt(i)->FIsCustomizing) return true;
  return false;
}

// ---------------------------------------------------------------------------
// Events and designer notification
// ---------------------------------------------------------------------------

bool TdxBarManager::CanDockBar(TdxBar* ABar, TdxBarDockingStyle AStyle, IdxBarDockControl* ADockControl) {
  // A free-standing dock decides itself; the manager's NotDocking speaks for the sides.
  bool result = !ABar->NotDocking().Contains(AStyle) &&
                (ADockControl && !IsSideDock(ADockControl) ? ADockControl->CanDockBar(ABar)
                                                           : !FNotDocking.Contains(AStyle));
  if (OnDocking) OnDocking(ABar, AStyle, ADockControl, result);
  return result;
}

void TdxBarManager::DoClickItem(TdxBarItem* AItem) {
  if (OnClickItem) OnClickItem(this, AItem);
}

void TdxBarManager::DoItemLinkAdd(TdxBarItemLink* ALink) {
  if (!LoadingFromForm() && OnItemLinkAdd) OnItemLinkAdd(this, ALink);
}

void TdxBarManager::DoItemLinkDelete(TdxBarItemLink* ALink) {
  if (!IsDestroying() && OnItemLinkDelete) OnItemLinkDelete(this, ALink);
}

void TdxBarManager::DoItemLinkChange(TdxBarItemLink* ALink) {
  if (!LoadingFromForm() && OnItemLinkChange) OnItemLinkChange(this, ALink);
}

void TdxBarManager::DoBarAdd(TdxBar* ABar) {
  if (!LoadingFromForm() && OnBarAdd) OnBarAdd(this, ABar);
}

void TdxBarManager::DoBarDelete(TdxBar* ABar) {
  if (!IsDestroying() && OnBarDelete) OnBarDelete(this, ABar);
}

void TdxBarManager::DoBarVisibleChange(TdxBar* ABar) {
  if (!IsDestroying() && OnBarVisibleChange) OnBarVisibleChange(this, ABar);
}

// The toolbar's change is reported here, once per change, also when only
// the dock differs and the side stays the same.
void TdxBarManager::DoBarDockingStyleChange(TdxBar* ABar) {
  if (BarsLoading()) return;
  if (OnBarDockingStyleChange &&
      !CallUserCode({this, ABar}, [&] { OnBarDockingStyleChange(this, ABar); }))
    return;
  if (ABar) ABar->ReportChange();
}

void TdxBarManager::SignalDesignerModified() {
  if (LoadingFromForm() || IsDestroying()) return;
  if (FLockDesignerModifiedCount > 0) {
    FDesignerModifiedInvoked = true;
    return;
  }
  FModified = true;
  if (!Designing() || ComponentState().Contains(csUpdating)) return;
  TWinControl* owner = OwnerControl();
  if ((owner && owner->ControlState().Contains(csRecreating)) || FInternalState.Contains(bisHandleCreating) ||
      (FImageOptions && FImageOptions->AnyImageListLoading()))
    return;
  if (IdxBarDesignController* controller = dxBarDesignControllerSlot()) controller->DesignerModified(MainForm());
}

void TdxBarManager::SetDesignerNotifyLock(bool ALock, bool ANotify) {
  if (ALock) {
    if (FLockDesignerModifiedCount++ == 0) FDesignerModifiedInvoked = false;
    return;
  }
  if (FLockDesignerModifiedCount == 0) return;
  if (--FLockDesignerModifiedCount == 0 && ANotify && FDesignerModifiedInvoked) SignalDesignerModified();
}

// ---------------------------------------------------------------------------
// Properties
// ---------------------------------------------------------------------------

TWinControl* TdxBarManager::OwnerControl() const { return dynamic_cast<TWinControl*>(Owner()); }

TCustomForm* TdxBarManager::MainForm() const {
  TWinControl* owner = OwnerControl();
  return owner ? GetParentForm(owner, false) : nullptr;
}

TCustomForm* TdxBarManager::TopLevelForm() const {
  TWinControl* owner = OwnerControl();
  return owner ? GetParentForm(owner, true) : nullptr;
}

TCustomForm* TdxBarManager::MasterForm() const {
  for (TControl* control = OwnerControl(); control; control = control->Parent())
    if (auto* form = dynamic_cast<TCustomForm*>(control); form && form->FormStyle() == fsMDIChild) return form;
  return TopLevelForm();
}

TdxBarManager* TdxBarManager::ParentBarManager() const {
  TWinControl* owner = OwnerControl();
  if (!owner || !owner->HandleAllocated()) return nullptr;
  for (HWND wnd = dxBarChildParent(owner->Handle()); wnd; wnd = dxBarChildParent(wnd))
    if (TWinControl* control = FindControl(wnd)) return dxBarManagerFromObject(control);
  return nullptr;
}

TdxBar* TdxBarManager::MainMenuBar() const {
  IdxBarControl* control = FMainMenuBar ? FMainMenuBar->Control() : nullptr;
  return control && !control->CanActAsMainMenu() ? nullptr : FMainMenuBar;
}

IdxBarControl* TdxBarManager::MainMenuControl() const {
  if (!FMainMenuBar) return nullptr;
  IdxBarControl* control = FMainMenuBar->Control();
  return control && control->CanActAsMainMenu() ? control : nullptr;
}

void TdxBarManager::BarControlDestroying(IdxBarControl* AControl) {
  if (!AControl) return;
  if (FMouseTrackingBarControl == AControl) FMouseTrackingBarControl = nullptr;
  if (FFocusedBarControl == AControl) FFocusedBarControl = nullptr;
  if (FChangedSubMenuControl == AControl) FChangedSubMenuControl = nullptr;
}

void TdxBarManager::AddPopupMenu(TComponent* APopupMenu) {
  if (APopupMenu && FPopupMenus->IndexOf(APopupMenu) < 0) FPopupMenus->Add(APopupMenu);
}

void TdxBarManager::RemovePopupMenu(TComponent* APopupMenu) {
  if (FPopupMenus) FPopupMenus->Remove(APopupMenu);
}

int TdxBarManager::PopupMenuCount() const { return FPopupMenus ? FPopupMenus->Count() : 0; }

TComponent* TdxBarManager::PopupMenuAt(int AIndex) const {
  return AIndex >= 0 && AIndex < PopupMenuCount() ? FPopupMenus->Get(AIndex) : nullptr;
}

void TdxBarManager::Notification(TComponent* AComponent, TOperation AOperation) {
  TComponent::Notification(AComponent, AOperation);
  if (AOperation != opRemove || !AComponent) return;
  if (FPopupMenuLinks) FPopupMenuLinks->ComponentRemoved(AComponent);
  RemovePopupMenu(AComponent);
  for (IdxBarDockControl* dock : FDockControls)
    if (dock->DockControlObject() == AComponent) {
      UnregisterDockControl(dock);
      break;
    }
}

void TdxBarManager::SetName(const String& NewName) {
  const String oldName = Name();
  TComponent::SetName(NewName);
  if (!Designing() || oldName.empty() || SameText(oldName, Name()) || !Owner()) return;
  // The owner's list changes while items are renamed: the candidates first.
  std::vector<TdxBarItem*> items;
  for (int i = 0; i < Owner()->ComponentCount(); ++i)
    if (auto* item = dynamic_cast<TdxBarItem*>(Owner()->Components(i));
        item && item->Name().size() > oldName.size() && SameText(item->Name().substr(0, oldName.size()), oldName))
      items.push_back(item);
  for (TdxBarItem* item : items) {
    try {
      item->SetName(Name() + item->Name().substr(oldName.size()));
    } catch (EComponentError&) {
      // A name another component bears: the item keeps its own.
    }
  }
}

// ---------------------------------------------------------------------------
// Event dispatchers
// ---------------------------------------------------------------------------

void TdxBarManager::DoBarAfterReset(TdxBar* ABar) {
  if (OnBarAfterReset) OnBarAfterReset(this, ABar);
}

void TdxBarManager::DoBarBeforeReset(TdxBar* ABar) {
  if (OnBarBeforeReset) OnBarBeforeReset(this, ABar);
}

void TdxBarManager::DoBarClose(TdxBar* ABar) {
  if (OnBarClose) OnBarClose(this, ABar);
}

void TdxBarManager::DoCloseButtonClick() {
  if (OnCloseButtonClick) OnCloseButtonClick(this);
}

void TdxBarManager::DoHelpButtonClick() {
  if (OnHelpButtonClick) OnHelpButtonClick(this);
}

void TdxBarManager::DoShowCustomizingPopup(TdxBarItemLinks* APopupItemLinks) {
  if (OnShowCustomizingPopup) OnShowCustomizingPopup(this, APopupItemLinks);
}

void TdxBarManager::DoShowToolbarsPopup(TdxBarItemLinks* APopupItemLinks) {
  if (OnShowToolbarsPopup) OnShowToolbarsPopup(this, APopupItemLinks);
}

// ---------------------------------------------------------------------------
// Setters
// ---------------------------------------------------------------------------

void TdxBarManager::SetAutoAlignBars(bool AValue) {
  if (FAutoAlignBars == AValue) return;
  FAutoAlignBars = AValue;
  if (!LoadingFromForm()) RunUpdateStateStep(true, false);
}

void TdxBarManager::SetAutoDockColor(bool AValue) {
  if (FAutoDockColor == AValue) return;
  FAutoDockColor = AValue;
  for (IdxBarDockControl* dock : FDockControls) dock->UpdateColor();
}

void TdxBarManager::SetAutoHideEmptyBars(bool AValue) {
  if (FAutoHideEmptyBars == AValue) return;
  FAutoHideEmptyBars = AValue;
  if (!AValue)
    for (int i = 0; i < FBars->Count(); ++i) FBars->Items(i)->ForgetInternalHiding();
}

void TdxBarManager::SetButtonArrowWidth(int AValue) {
  if (AValue < 2 || AValue == FButtonArrowWidth) return;
  FButtonArrowWidth = AValue;
  // Every toolbar laid out anew, as for new images: a focused edit's control going runs its
  // OnExit, which may free toolbars, this manager or the form, and the walk stops there.
  ImageOptionsChanged(nullptr);
}

void TdxBarManager::SetLargeButtonArrowWidth(int AValue) {
  if (AValue < 2 || AValue == FLargeButtonArrowWidth) return;
  FLargeButtonArrowWidth = AValue;
  ImageOptionsChanged(nullptr);  // as above
}

TColor TdxBarManager::DockColor() const {
  if (FAutoDockColor)
    if (TWinControl* owner = OwnerControl()) return owner->Color();
  return FDockColor;
}

void TdxBarManager::SetDockColor(TColor AValue) {
  FDockColor = AValue;
  FAutoDockColor = false;
  for (IdxBarDockControl* dock : FDockControls) dock->UpdateColor();
}

// The main menu shows the close button: the button's look changes.
void TdxBarManager::RepaintMainMenuFrame() {
  if (!FMainMenuBar || !FMainMenuBar->Visible()) return;
  if (IdxBarControl* control = FMainMenuBar->Control()) {
    control->DeselectItemControl();
    control->RepaintBar();
  }
}

void TdxBarManager::SetFlatCloseButton(bool AValue) {
  if (FFlatCloseButton == AValue) return;
  FFlatCloseButton = AValue;
  RepaintMainMenuFrame();
}

void TdxBarManager::SetShowCloseButton(bool AValue) {
  if (FShowCloseButton == AValue) return;
  FShowCloseButton = AValue;
  RepaintMainMenuFrame();
}

void TdxBarManager::SetHelpButtonGlyph(TBitmap* AValue) { FHelpButtonGlyph->Assign(AValue); }

void TdxBarManager::HelpButtonGlyphChanged(TObject*) {
  if (IdxBarDesignController* controller = dxBarDesignControllerSlot()) controller->UpdateCustomizationFormHelpButton();
}

void TdxBarManager::SetShowHelpButton(bool AValue) {
  if (FShowHelpButton == AValue) return;
  FShowHelpButton = AValue;
  if (IdxBarDesignController* controller = dxBarDesignControllerSlot()) controller->UpdateCustomizationFormHelpButton();
}

void TdxBarManager::SetSunkenBorder(bool AValue) {
  if (FSunkenBorder == AValue) return;
  FSunkenBorder = AValue;
  // The border changes each dock's client size, and its OnResize may free docks, this
  // manager or the form.
  ForEachRegisteredDock([](IdxBarDockControl* ADock) { ADock->RefreshFrames(); });
}

void TdxBarManager::SetHideFloatingBarsWhenInactive(bool AValue) {
  if (FHideFloatingBarsWhenInactive == AValue) return;
  FHideFloatingBarsWhenInactive = AValue;
  if (!LoadingFromForm()) UpdateFloatingBarsVisibility();
}

// Menu options the designer and an open customization form show.
void TdxBarManager::MenuOptionChanged() {
  // The host's designer, told first, may free the form with this manager.
  TObjectWatch self(this);
  SignalDesignerModified();
  if (!self) return;
  if (IdxBarDesignController* controller = dxBarDesignControllerSlot()) controller->UpdateCustomizationFormOptions();
}

void TdxBarManager::SetMenuAnimations(TdxBarMenuAnimations AValue) {
  if (FMenuAnimations == AValue) return;
  FMenuAnimations = AValue;
  MenuOptionChanged();
}

void TdxBarManager::SetMenusShowRecentItemsFirst(bool AValue) {
  if (FMenusShowRecentItemsFirst == AValue) return;
  FMenusShowRecentItemsFirst = AValue;
  MenuOptionChanged();
}

void TdxBarManager::SetShowFullMenusAfterDelay(bool AValue) {
  if (FShowFullMenusAfterDelay == AValue) return;
  FShowFullMenusAfterDelay = AValue;
  MenuOptionChanged();
}

void TdxBarManager::SetShowHint(bool AValue) {
  if (FShowHint == AValue) return;
  FShowHint = AValue;
  if (!AValue) HideHint();
  MenuOptionChanged();
}

void TdxBarManager::SetShowShortCutInHint(bool AValue) {
  if (FShowShortCutInHint == AValue) return;
  FShowShortCutInHint = AValue;
  MenuOptionChanged();
}

void TdxBarManager::SetRegistryPath(const String& AValue) {
  FRegistryPath = AValue;
  FRegistryPath = dxBarNormalizeRegistryPath(FRegistryPath);
}

void TdxBarManager::SetFont(TFont* AValue) { FFont->Assign(AValue); }

void TdxBarManager::SetLookAndFeel(TcxLookAndFeel* AValue) { FLookAndFeel->Assign(AValue); }

void TdxBarManager::SetPopupMenuLinks(TdxBarPopupMenuLinks* AValue) { FPopupMenuLinks->Assign(AValue); }

void TdxBarManager::SetScaled(bool AValue) {
  if (FScaled == AValue) return;
  FScaled = AValue;
  if (FScaled && !FUseSystemFont) ApplySystemFont();
}

void TdxBarManager::SetStyle(TdxBarManagerStyle AValue) {
  if (FStyle == AValue) return;
  FStyle = AValue;
  StyleChanged();
}

void TdxBarManager::LookAndFeelChanged(TcxLookAndFeel*, TcxLookAndFeelValues) {
  if (!IsDestroying()) StyleChanged();
}

// A new visual style may bring another toolbar fill colour; the style
// change makes the painter again.
void TdxBarManager::ThemeChanged() {
  FThemeAvailable = dxBarThemeAvailable();
  CreateDrawingResources();
  // Another visual style (or none) means another Office 2003 scheme; the
  // bars repaint below in its colours.
  dxReloadOffice11Colors();
  StyleChanged();
}

void TdxBarManager::SetNotDocking(TdxBarDockingStyles AValue) {
  if (FNotDocking == AValue) return;
  FNotDocking = AValue;
  StyleChanged();
}

void TdxBarManager::SetUseSystemFont(bool AValue) {
  if (FUseSystemFont == AValue) return;
  FUseSystemFont = AValue;
  if (FUseSystemFont) ApplySystemFont();
}

// ---------------------------------------------------------------------------
// Fonts
// ---------------------------------------------------------------------------

namespace {

bool NonClientMetrics(NONCLIENTMETRICSW& AMetrics) {
  AMetrics = NONCLIENTMETRICSW{};
  AMetrics.cbSize = sizeof(AMetrics);
  return SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(AMetrics), &AMetrics, 0);
}

// Hands a font made here over to a TFont, which counts it as its own.
void GiveFontHandle(TFont* AFont, HFONT AHandle) {
  if (!AHandle) return;
  GdiDisown(AHandle);
  AFont->SetHandle(AHandle);
}

}  // namespace

void TdxBarManager::ApplySystemFont() {
  NONCLIENTMETRICSW metrics;
  if (!NonClientMetrics(metrics)) return;
  if (FUseSystemFont) {
    // The flag survives the change this makes.
    FInternalFontChange = true;
    // The font's SystemFontChanged handlers may free the form.
    TObjectWatch self(this);
    TFinally done{[&] {
      if (self) FInternalFontChange = false;
    }};
    GiveFontHandle(FFont, GdiCreateFont(metrics.lfMenuFont));
  } else if (FScaled) {
    FFont->SetHeight(metrics.lfMenuFont.lfHeight);
  }
}

namespace {

// The manager's toolbars and popup menus of the moment, each watched. A walk that runs user
// code for each (a focused edit's OnExit as its control is made anew) passes over what a
// handler freed; a walk by index would pass over the one after it instead.
void WatchBars(const TdxBarManager* AManager, TWatchedObjects<TdxBar>& ABars) {
  if (TdxBars* bars = AManager->Bars())
    for (int i = 0; i < bars->Count(); ++i) ABars.Add(bars->Items(i));
}

void WatchPopupMenus(const TdxBarManager* AManager, TWatchedObjects<TdxBarCustomPopupMenu>& AMenus) {
  for (int i = 0; i < AManager->PopupMenuCount(); ++i)
    if (auto* menu = dynamic_cast<TdxBarCustomPopupMenu*>(AManager->PopupMenuAt(i))) AMenus.Add(menu);
}

}  // namespace

void TdxBarManager::FontChanged(TObject*) {
  if (!FInternalFontChange) FUseSystemFont = false;
  // While a definition is read, Scaled comes after Font: a font stored unscaled would lose its
  // height to the system's before the manager learns it is not scaled. Loaded scales it then.
  if (FScaled && !IsLoading()) {
    NONCLIENTMETRICSW metrics;
    if (NonClientMetrics(metrics)) {
      const TNotifyEvent handler = FFont->OnChange;
      FFont->OnChange = nullptr;
      TFinally restore{[&] { FFont->OnChange = handler; }};
      FFont->SetHeight(metrics.lfMenuFont.lfHeight);
    }
  }
  UpdateEditFont();
  GiveFontHandle(FBarCaptionFont, dxBarCreateMenuFont(FFont, FUseSystemFont));
  // A handler may free the form, and this manager with it.
  if (!CallUserCode({this}, [&] { FSystemFontChangedHandlers->CallEvents(this, nullptr); })) return;
  // A toolbar or menu laid out for the new font makes its controls anew, and a focused edit's
  // OnExit may then free toolbars, menus, this manager or the form.
  TObjectWatch self(this);
  TWatchedObjects<TdxBar> bars;
  WatchBars(this, bars);
  for (TdxBar* bar : bars) {
    if (bar) bar->ManagerFontChanged();
    if (!self) return;
  }
  TWatchedObjects<TdxBarCustomPopupMenu> menus;
  WatchPopupMenus(this, menus);
  for (TdxBarCustomPopupMenu* menu : menus) {
    if (menu) menu->ManagerFontChanged();
    if (!self) return;
  }
}

void TdxBarManager::UpdateEditFont() { dxBarAssignScaledFont(FFont, FEditFont, FScaled); }

// ---------------------------------------------------------------------------
// Style, painter and drawing resources
// ---------------------------------------------------------------------------

// RebuildPainter: dxBarPainterChoice.cpp.

void TdxBarManager::StyleChanged() {
  if (FChangingStyle) {
    // A handler the change runs asked for another look: it follows when this one ends.
    FStyleChangePending = true;
    return;
  }
  FChangingStyle = true;
  // A toolbar's controls made anew may run a focused edit's OnExit (its control goes), which
  // may free toolbars, this manager or the form.
  TObjectWatch self(this);
  TFinally done{[&] {
    if (self) FChangingStyle = FStyleChangePending = false;
  }};
  // Each pass ends in the look asked for last. A handler that asks for another
  // look on every pass cannot keep the program here: the passes are few, and
  // the look the last one took stays, so that the painter, the bars and Style
  // agree.
  constexpr int kMaxPasses = 4;
  for (int pass = 0; pass < kMaxPasses; ++pass) {
    FStyleChangePending = false;
    const TdxBarManagerStyle taken = FStyle;
    RebuildPainter();
    TWatchedObjects<TdxBar> bars;
    WatchBars(this, bars);
    for (TdxBar* bar : bars) {
      if (IdxBarControl* control = bar ? bar->Control() : nullptr) control->ManagerStyleChanged();
      if (!self) return;
    }
    // Open popup menus stay open and take the new look's sizes.
    TWatchedObjects<TdxBarCustomPopupMenu> menus;
    WatchPopupMenus(this, menus);
    for (TdxBarCustomPopupMenu* menu : menus) {
      if (IdxBarControl* control = menu ? menu->SubMenuControl() : nullptr) control->ManagerStyleChanged();
      if (!self) return;
    }
    if (IdxBarDesignController* controller = dxBarDesignControllerSlot(); controller && controller->CustomizationFormWindow())
      controller->CustomizationFormStyleChanged();
    RefreshBarsDrawing();
    if (!FStyleChangePending) return;
    if (pass == kMaxPasses - 1) FStyle = taken;
  }
}

void TdxBarManager::RefreshBarsDrawing() {
  for (IdxBarDockControl* dock : FDockControls) dock->RefreshBackground();
  // Open popup menus (and the menus open from them) take the new look too.
  for (int i = 0; i < PopupMenuCount(); ++i)
    if (auto* menu = dynamic_cast<TdxBarCustomPopupMenu*>(PopupMenuAt(i)))
      if (IdxBarControl* control = menu->SubMenuControl()) control->RefreshBarBackground();
  if (!FBars) return;
  for (int i = 0; i < FBars->Count(); ++i)
    if (IdxBarControl* control = FBars->Items(i)->Control()) control->RefreshBarBackground();
}

TdxBarFlatToolbarColors dxBarFlatToolbarColors() {
  auto channels = [](COLORREF AColor, auto AChange) {
    return static_cast<TColor>(RGB(AChange(GetRValue(AColor)), AChange(GetGValue(AColor)), AChange(GetBValue(AColor))));
  };
  TdxBarFlatToolbarColors colors;
  colors.Border = channels(GetSysColor(COLOR_BTNSHADOW), [](int c) { return MulDiv(c, 8, 10); });
  colors.Background = channels(GetSysColor(COLOR_BTNFACE), [](int c) { return c + MulDiv(255 - c, 16, 100); });
  colors.Downed = dxBlendLightColor(11, 9, 73);
  colors.DownedSelected = dxBlendLightColor(14, 44, 40);
  colors.Selected = dxBlendLightColor(-2, 30, 72);
  return colors;
}

namespace {

HBRUSH NewSolidBrush(COLORREF AColor) {
  LOGBRUSH brush{BS_SOLID, AColor, 0};
  return GdiCreateBrush(brush);
}

void DeleteBrush(HBRUSH& ABrush) {
  if (ABrush) GdiDeleteObject(ABrush);
  ABrush = nullptr;
}

}  // namespace

void TdxBarManager::CreateDrawingResources() {
  FreeDrawingResources();
  const TdxBarFlatToolbarColors colors = dxBarFlatToolbarColors();
  // Each brush in the colour the screen shows nearest to the computed one.
  auto nearest = [](TColor AColor) {
    const COLORREF shown = static_cast<COLORREF>(dxBarNearestScreenColor(AColor));
    return shown == CLR_INVALID ? static_cast<COLORREF>(ColorToRGB(AColor)) : shown;
  };
  FFlatToolbarsBorderBrush = NewSolidBrush(nearest(colors.Border));
  FFlatToolbarsBrush = NewSolidBrush(nearest(colors.Background));
  FFlatToolbarsDownedBrush = NewSolidBrush(nearest(colors.Downed));
  FFlatToolbarsDownedSelBrush = NewSolidBrush(nearest(colors.DownedSelected));
  FFlatToolbarsSelBrush = NewSolidBrush(nearest(colors.Selected));
  if (FThemeAvailable) FThemeToolbarsBrush = NewSolidBrush(static_cast<COLORREF>(ColorToRGB(dxBarThemedToolbarFillColor())));
}

void TdxBarManager::FreeDrawingResources() {
  for (HBRUSH* brush : {&FFlatToolbarsBorderBrush, &FFlatToolbarsBrush, &FFlatToolbarsDownedBrush,
                        &FFlatToolbarsDownedSelBrush, &FFlatToolbarsSelBrush, &FThemeToolbarsBrush})
    DeleteBrush(*brush);
}

void TdxBarManager::RefreshDrawingResources() {
  CreateDrawingResources();
  dxReloadOffice11Colors();
  RefreshBarsDrawing();
}
