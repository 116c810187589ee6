// The system-menu entry of a maximized MDI child: at each opening the
// child's system menu is read again and turned into buttons and sub items.
#include "bars/model/dxBarSubItems.h"

#include "bars/model/dxBarItemLinks.h"
#include "bars/model/dxBarManager.h"

#include "platform/core/Lists.h"
#include "platform/gui/GdiAccounting.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/Menus.h"

#include <vector>

namespace {

// The item bitmaps a system menu gives its standard entries
// (HBMMENU_POPUP_CLOSE ... HBMMENU_POPUP_MINIMIZE).
const wchar_t* StandardMenuGlyphName(HBITMAP ABitmap) {
  switch (reinterpret_cast<INT_PTR>(ABitmap)) {
    case 8: return L"DXBARCLOSE";
    case 9: return L"DXBARRESTORE";
    case 10: return L"DXBARMAXIMIZE";
    case 11: return L"DXBARMINIMIZE";
    default: return nullptr;
  }
}

// A real bitmap of the menu (not one of the system's HBMMENU_ values) copied
// into the glyph: the menu keeps its own.
void CopyMenuBitmap(HBITMAP ABitmap, TBitmap* AGlyph) {
  if (!ABitmap || reinterpret_cast<INT_PTR>(ABitmap) <= 11 || reinterpret_cast<INT_PTR>(ABitmap) == -1) return;
  if (GetObjectType(ABitmap) != OBJ_BITMAP) return;
  if (auto copy = static_cast<HBITMAP>(CopyImage(ABitmap, IMAGE_BITMAP, 0, 0, 0))) AGlyph->SetHandle(copy);
}

}  // namespace

TSystemMenuSubItem::TSystemMenuSubItem(TComponent* AOwner) : TCustomdxBarSubItem(AOwner) {
  FConvertedItems = Make<TComponentList>(true);
}

TSystemMenuSubItem::~TSystemMenuSubItem() { FreeAndNil(FConvertedItems); }

HICON TSystemMenuSubItem::IconHandle() const {
  if (!FMDIChildHandle || !IsWindow(FMDIChildHandle)) return nullptr;
  auto icon = reinterpret_cast<HICON>(SendMessageW(FMDIChildHandle, WM_GETICON, ICON_SMALL, 0));
  if (!icon) icon = reinterpret_cast<HICON>(SendMessageW(FMDIChildHandle, WM_GETICON, ICON_BIG, 0));
  if (!icon) return nullptr;
  auto copy = static_cast<HICON>(CopyImage(icon, IMAGE_ICON, 16, 16, LR_COPYFROMRESOURCE));
  if (!copy) copy = static_cast<HICON>(CopyImage(icon, IMAGE_ICON, 16, 16, 0));
  GdiAdoptIcon(copy);
  return copy;
}

void TSystemMenuSubItem::DirectClick() {
  TObjectWatch self(this);
  RebuildMenu();
  if (!self) return;
  TCustomdxBarSubItem::DirectClick();
}

void TSystemMenuSubItem::RebuildMenu() {
  TdxBarItemLinks* links = ItemLinks();
  links->BeginUpdate();
  // The links going run the manager's OnItemLinkDelete, which may free the
  // manager or the form, and this item with them.
  TAliveScope alive{this, links};
  TObjectWatch linksAlive(links);
  TFinally done{[&] {
    if (linksAlive) links->EndUpdate();
  }};
  // The items of the previous opening go, and their links with them; one at
  // a time, since this item may go with any of them (a handler freeing the
  // MDI child checks the child state again, which drops this entry).
  while (alive && FConvertedItems->Count() > 0) {
    TComponent* item = FConvertedItems->Last();
    FreeListEntry(item, [&] { FConvertedItems->Extract(item); });
  }
  // One at a time: the collection itself may go with any of them.
  while (alive && links->Count() > 0) {
    TdxBarItemLink* link = links->Items(links->Count() - 1);
    FreeListEntry(link, [link] { link->SetCollection(nullptr); });
  }
  if (!alive) return;
  if (!FMDIChildHandle || !IsWindow(FMDIChildHandle)) return;
  if (HMENU menu = GetSystemMenu(FMDIChildHandle, FALSE)) ConvertMenu(menu, links);
}

void TSystemMenuSubItem::ConvertMenu(HMENU AMenu, TdxBarItemLinks* ALinks) {
  TComponent* owner = Owner();
  bool beginGroup = false;
  const int count = GetMenuItemCount(AMenu);
  for (int i = 0; i < count; ++i) {
    std::vector<wchar_t> text(1024, L'\0');
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_CHECKMARKS | MIIM_FTYPE | MIIM_STRING | MIIM_BITMAP;
    info.dwTypeData = text.data();
    info.cch = static_cast<UINT>(text.size() - 1);
    if (!GetMenuItemInfoW(AMenu, static_cast<UINT>(i), TRUE, &info)) continue;
    if (info.fType & MFT_SEPARATOR) {
      beginGroup = true;
      continue;
    }
    if (info.fType & MFT_BITMAP) {
      // A bitmap-type entry keeps its text apart.
      text.assign(1024, L'\0');
      MENUITEMINFOW textInfo{};
      textInfo.cbSize = sizeof(textInfo);
      textInfo.fMask = MIIM_STRING;
      textInfo.dwTypeData = text.data();
      textInfo.cch = static_cast<UINT>(text.size() - 1);
      if (!GetMenuItemInfoW(AMenu, static_cast<UINT>(i), TRUE, &textInfo)) text[0] = L'\0';
    }
    String caption(text.data());
    String shortCutText;
    if (const size_t tab = caption.find(L'\t'); tab != String::npos) {
      shortCutText = caption.substr(tab + 1);
      caption.resize(tab);
    }

    TdxBarItem* item;
    if (info.hSubMenu) {
      auto* sub = Make<TdxBarSubItem>(owner);
      item = sub;
      FConvertedItems->Add(sub);
      // Its links' OnItemLinkAdd may free the child, and this entry (with the
      // items it made) as the child's state is checked again.
      TObjectWatch subAlive(sub);
      ConvertMenu(info.hSubMenu, sub->ItemLinks());
      if (!subAlive) return;
    } else {
      auto* button = Make<TdxBarButton>(owner);
      item = button;
      FConvertedItems->Add(button);
      if (info.fState & MFS_CHECKED) {
        button->SetButtonStyle(bsChecked);
        button->SetDown(true);
      }
      button->SetTag(static_cast<NativeInt>(info.wID));
      button->OnClick = TNotifyEvent::Bind<&TSystemMenuSubItem::HandleCommandClick>(this);
    }
    // Generated for this opening only: never stored nor listed.
    if (TdxBarManager* manager = item->BarManager(); manager && manager->ItemList())
      manager->ItemList()->Remove(item);
    item->SetCaption(caption);
    item->SetEnabled(!(info.fState & (MFS_GRAYED | MFS_DISABLED)));
    if (const wchar_t* name = StandardMenuGlyphName(info.hbmpItem)) {
      item->Glyph()->LoadFromResourceName(GetModuleHandleW(nullptr), name);
    } else {
      CopyMenuBitmap((info.fState & MFS_CHECKED) ? info.hbmpChecked : info.hbmpUnchecked, item->Glyph());
      if (item->Glyph()->Empty() && (info.fType & MFT_BITMAP)) CopyMenuBitmap(info.hbmpItem, item->Glyph());
    }
    item->SetShortCut(shortCutText.empty() ? 0 : TextToShortCut(shortCutText));

    TdxBarItemLink* link = ALinks->Add(item);
    if (!link) return;
    link->SetBeginGroup(beginGroup);
    beginGroup = false;
  }
}

void TSystemMenuSubItem::HandleCommandClick(TObject* ASender) {
  auto* button = dynamic_cast<TComponent*>(ASender);
  if (button && FMDIChildHandle && IsWindow(FMDIChildHandle))
    SendMessageW(FMDIChildHandle, WM_SYSCOMMAND, static_cast<WPARAM>(button->Tag()), 0);
}

TdxBarItem* dxBarCreateSystemMenuSubItem(TComponent* AOwner, HWND AChild) {
  auto* item = Make<TSystemMenuSubItem>(AOwner);
  item->SetMDIChildHandle(AChild);
  item->ChangeIsInternal(true);
  return item;
}
