// Popup menus and the links that attach them to the controls of a form.
#include "bars/model/dxBarPopupMenus.h"

#include "bars/model/dxBarHooks.h"
#include "bars/model/dxBarItem.h"
#include "bars/model/dxBarItemLinks.h"
#include "bars/model/dxBarManager.h"
#include "bars/model/dxBarRoutines.h"
#include "bars/model/dxBarStrs.h"
#include "foundation/cxClasses.h"
#include "foundation/cxGraphicsCanvas.h"
#include "foundation/dxCore.h"
#include "platform/core/Threads.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/Menus.h"

// Starts as null and is set through the returned reference, so a reader has to test it first.
IdxBarPopupMenuWindows*& dxBarPopupMenuWindows() {
  static IdxBarPopupMenuWindows* windows = nullptr;
  return windows;
}

// ---------------------------------------------------------------------------
// TdxBarCustomPopupMenu
// ---------------------------------------------------------------------------

BEGIN_CLASS(TdxBarCustomPopupMenu, TdxBarComponent, nullptr)
END_CLASS

BEGIN_CLASS(TdxBarPopupMenu, TdxBarCustomPopupMenu, (ConstructWith<TdxBarPopupMenu, TComponent>))
  using P = TdxBarPopupMenu;
  b.Prop(L"BackgroundBitmap", &P::BackgroundBitmap, &P::SetBackgroundBitmap);
  b.Prop(L"BarManager", &P::BarManager, &P::SetBarManager);
  DefaultValue(b.Prop(L"BarSize", &P::BarSize, &P::SetBarSize), 0);
  // The font is written to the form only when it is the menu's own; otherwise it is a copy of the
  // manager's font.
  b.Prop(L"Font", &P::Font, &P::SetFont).Stored = [](TObject* o) { return static_cast<P*>(o)->UseOwnFont(); };
  b.Prop(L"ItemLinks", &P::ItemLinks, &P::SetItemLinks);
  b.Prop(L"ItemOptions", &P::ItemOptions, &P::SetItemOptions);
  DefaultValue(b.Prop(L"UseOwnFont", &P::UseOwnFont, &P::SetUseOwnFont), 0);
  DefaultValue(b.Prop(L"UseRecentItems", &P::UseRecentItems, &P::SetUseRecentItems), 0);
  b.Prop(L"OnCloseUp", &P::OnCloseUp, &P::OnCloseUp);
  b.Prop(L"OnPaintBar", &P::OnPaintBar, &P::OnPaintBar);
  b.Prop(L"OnPopup", &P::OnPopup, &P::OnPopup);
END_CLASS

TdxBarCustomPopupMenu::TdxBarCustomPopupMenu(TComponent* AOwner) : TdxBarComponent(AOwner) {
  // A menu cannot exist without a manager. The owner itself is taken if it is one, then the first
  // manager with the same owner as this menu, and failing both the first in the list. The check
  // comes before the bitmap and fonts are made.
  TdxBarManagerList* list = dxBarManagerList();
  if (!list || list->Count() == 0) throw EdxException(cxLookUpResourceString(&dxSBAR_NOBARMANAGERS));
  FBackgroundBitmap = Make<TBitmap>();
  TdxBarManager* manager = nullptr;
  if (auto* ownerManager = dynamic_cast<TdxBarManager*>(AOwner))
    manager = ownerManager;
  else if (AOwner)
    for (int i = 0; i < list->Count() && !manager; ++i)
      if (list->ManagerAt(i)->Owner() == AOwner) manager = list->ManagerAt(i);
  if (!manager) manager = list->ManagerAt(0);
  FBarManager = manager;
  FEditFont = Make<TFont>();
  FFont = Make<TFont>();
  {
    FInternalFontChange = true;
    TFinally done{[this] { FInternalFontChange = false; }};
    FFont->Assign(manager->Font());
  }
  // Hooked only after the manager's font was copied, so that the copy is not taken for a font of
  // the menu's own.
  FFont->OnChange = TNotifyEvent::Bind<&TdxBarCustomPopupMenu::FontChanged>(this);
  FShowAnimation = true;
  FUseOwnMessageLoop = true;
}

// FItemLinks is null until this has run, which is why several methods test it. The manager is told
// of the menu last, when its links are there to be used.
void TdxBarCustomPopupMenu::AfterConstruction() {
  TdxBarComponent::AfterConstruction();
  FItemLinks = CreateItemLinks();
  FItemLinks->SetUseRecentItems(false);
  if (FBarManager) FBarManager->AddPopupMenu(this);
}

TdxBarCustomPopupMenu::~TdxBarCustomPopupMenu() {
  if (FBarManager) FBarManager->RemovePopupMenu(this);
  // A menu freed while it is up (its form closed from inside the menu's
  // loop) takes its window along first: the window reads the links as it
  // goes. The window's owner may be going too, which leaves the window to
  // be freed later: it is freed here all the same, before the links.
  if (IdxBarControl* bar = FItemLinks ? FItemLinks->BarControl() : nullptr) {
    TObject* window = bar->BarControlObject();
    // DestroyBarControl may already free the window. The watch tells whether it did, so the window
    // is not freed twice.
    TObjectWatch alive(window);
    FItemLinks->DestroyBarControl();
    if (alive) TObject::Free(window);
  }
  FreeAndNil(FItemLinks);
  FreeAndNil(FFont);
  FreeAndNil(FEditFont);
  FreeAndNil(FBackgroundBitmap);
}

TClass TdxBarCustomPopupMenu::GetSubMenuControlClass() { return nullptr; }

TClass TdxBarCustomPopupMenu::GetItemLinksClass() { return TdxBarSubMenuControlItemLinks::StaticClass(); }

TdxBarItemLinks* TdxBarCustomPopupMenu::CreateItemLinks() {
  return Make<TdxBarSubMenuControlItemLinks>(FBarManager, static_cast<IdxBarLinksOwner*>(this));
}

// Gives null when no factory is registered or the menu has no manager; Popup then finds no window
// and shows nothing.
IdxBarControl* TdxBarCustomPopupMenu::CreateSubMenuControl() {
  TdxBarSubMenuControlFactory factory = dxBarSubMenuControlFactory();
  if (!factory || !FBarManager) return nullptr;
  IdxBarSubMenuControl* window = factory(FBarManager, GetSubMenuControlClass());
  return window ? window->SubMenuBarControl() : nullptr;
}

void TdxBarCustomPopupMenu::FirePaintBar(TcxCanvas* ACanvas, const TRect& ARect) {
  if (OnPaintBar) OnPaintBar(this, ACanvas, ARect);
}

void TdxBarCustomPopupMenu::DrawBar(TcxCanvas* ACanvas, const TRect& ARect) {
  if (ACanvas) FirePaintBar(ACanvas, ARect);
}

// An empty bitmap counts as none, so a caller needs to test only the pointer.
TBitmap* TdxBarCustomPopupMenu::GetMenuBackgroundBitmap() {
  return FBackgroundBitmap && !FBackgroundBitmap->Empty() ? FBackgroundBitmap : nullptr;
}

void TdxBarCustomPopupMenu::SetBackgroundBitmap(TBitmap* AValue) { FBackgroundBitmap->Assign(AValue); }

// Null is ignored: a menu can move to another manager but cannot be detached here. It leaves the
// old manager's list before its links are moved, and joins the new list afterwards, so it is never
// in both.
void TdxBarCustomPopupMenu::SetBarManager(TdxBarManager* AValue) {
  if (!AValue || AValue == FBarManager) return;
  if (FBarManager) FBarManager->RemovePopupMenu(this);
  FBarManager = AValue;
  FItemLinks->SetBarManager(AValue);
  AValue->AddPopupMenu(this);
  BarManagerChanged();
}

// Negative sizes become 0, the property's default: -5 is stored as 0.
void TdxBarCustomPopupMenu::SetBarSize(int AValue) { FBarSize = AValue < 0 ? 0 : AValue; }

void TdxBarCustomPopupMenu::SetFont(TFont* AValue) { FFont->Assign(AValue); }

// FEditFont is derived from FFont, scaled if the manager is, and has to be refreshed whenever
// FFont changes.
void TdxBarCustomPopupMenu::ApplyEditFont() {
  dxBarAssignScaledFont(FFont, FEditFont, FBarManager && FBarManager->Scaled());
}

// Any change of FFont made outside the menu's own code turns it into an own font. The menu's own
// assignments raise FInternalFontChange first, and so leave FUseOwnFont as it was.
void TdxBarCustomPopupMenu::FontChanged(TObject*) {
  if (!FInternalFontChange) FUseOwnFont = true;
  if (FUseOwnFont) ApplyEditFont();
}

void TdxBarCustomPopupMenu::SetUseOwnFont(bool AValue) {
  if (FUseOwnFont == AValue) return;
  FUseOwnFont = AValue;
  // Without this flag, switching to false would undo itself: assigning the manager's font calls
  // FontChanged, which would set FUseOwnFont to true again. Switching to true keeps the current
  // FFont as the starting point.
  FInternalFontChange = true;
  TFinally done{[this] { FInternalFontChange = false; }};
  if (AValue)
    ApplyEditFont();
  else if (FBarManager)
    FFont->Assign(FBarManager->Font());
}

void TdxBarCustomPopupMenu::ManagerFontChanged() {
  if (!FBarManager) return;
  {
    FInternalFontChange = true;
    TFinally done{[this] { FInternalFontChange = false; }};
    // An own font is kept, but its edit font is still derived anew because the manager's scaling
    // enters into it. The explicit ApplyEditFont is needed since FontChanged skips it for a menu
    // without an own font.
    if (!FUseOwnFont) FFont->Assign(FBarManager->Font());
    ApplyEditFont();
  }
  if (IdxBarControl* control = SubMenuControl()) control->UpdateFont();
}

void TdxBarCustomPopupMenu::SetItemLinks(TdxBarItemLinks* AValue) { FItemLinks->Assign(AValue); }

bool TdxBarCustomPopupMenu::UseRecentItems() const { return FItemLinks && FItemLinks->UseRecentItems(); }

void TdxBarCustomPopupMenu::SetUseRecentItems(bool AValue) {
  if (FItemLinks) FItemLinks->SetUseRecentItems(AValue);
}

IdxBarControl* TdxBarCustomPopupMenu::SubMenuControl() const { return FItemLinks ? FItemLinks->BarControl() : nullptr; }

void TdxBarCustomPopupMenu::Loaded() {
  TdxBarComponent::Loaded();
  if (!FBarManager) {
    FItemLinks->ResolveLoadedItems();
    return;
  }
  FBarManager->SetDesignerNotifyLock(true, false);
  // The lock is released even if resolving the items throws.
  TFinally unlock{[this] { FBarManager->SetDesignerNotifyLock(false, false); }};
  FItemLinks->ResolveLoadedItems();
}

void TdxBarCustomPopupMenu::Notification(TComponent* AComponent, TOperation AOperation) {
  TdxBarComponent::Notification(AComponent, AOperation);
  // Answers the FreeNotification asked for in PopupEx, so that a freed owner control is not left
  // in the field.
  if (AOperation == opRemove && AComponent == FOwnerControl) FOwnerControl = nullptr;
}

bool TdxBarCustomPopupMenu::CheckRecursion(TdxBarItem* AItem, String& AErrorText) {
  return dxBarMenuAcceptsItem(this, this, AItem, AErrorText);
}

// Joins the key with the modifier keys held down, so S with Ctrl becomes Ctrl+S, and looks for an
// item with that shortcut. False means that the key was not used here.
bool TdxBarCustomPopupMenu::IsShortCutKey(TWMKey& AMessage) {
  const TShortCut shortCut = ::ShortCut(AMessage.CharCode, KeyboardStateToShiftState());
  return shortCut != 0 && FItemLinks && FItemLinks->ExecuteShortCut(shortCut);
}

void TdxBarCustomPopupMenu::SubMenuCloseUp(TObject*) {
  // Clearing the flag is what ends RunMessageLoop. It comes before OnCloseUp, whose handler may
  // free this menu.
  FPopupMenuVisible = false;
  if (!ComponentState().Contains(csDestroying) && OnCloseUp) OnCloseUp(this);
}

void TdxBarCustomPopupMenu::SubMenuPopup(TObject*) {
  // Set before OnPopup runs. If that handler closes the menu, SubMenuCloseUp clears the flag and
  // the loop never starts; set afterwards, the flag would stay true for a closed menu.
  FPopupMenuVisible = true;
  if (OnPopup) OnPopup(this);
}

// Shows the menu at a screen point. It first closes whatever else is active, then creates the
// window through the links, hands it the settings kept in the fields, shows it and, if wanted,
// waits in RunMessageLoop. Since user handlers may run at nearly each step, the menu's own life is
// tested again before its fields are read. A call while the menu already has a window does
// nothing.
void TdxBarCustomPopupMenu::Popup(int X, int Y) {
  if (!FItemLinks || FItemLinks->BarControl()) return;
  // Cancelling the form's mode, the capture and the open menus runs their
  // handlers (an editor's close-up, another menu's OnCloseUp), which may free
  // this menu with its form: then nothing pops up.
  TcxObjectLinkScope self(this);
  dxBarCancelActiveFormMode();
  if (!self.Alive()) return;
  // While the manager is customizing, the capture is left with the window that holds it.
  if (!(FBarManager && FBarManager->IsCustomizing()))
    if (HWND capture = GetCapture()) {
      SendMessageW(capture, CM_CANCELMODE, 0, 0);
      ReleaseCapture();
      if (!self.Alive()) return;
    }
  // A menu with an owner control leaves the open menus alone. Otherwise they are closed, unless
  // the focus is in a window that belongs to their chain.
  if (!FOwnerControl)
    if (IdxBarActiveMenus* menus = dxBarActiveMenus(); menus && menus->ActiveWindow() &&
                                                       !menus->ChainOwnsWindow(GetFocus())) {
      menus->HideAll();
      if (!self.Alive()) return;
    }
  // A handler of what closed may have opened this menu meanwhile.
  if (!FItemLinks || FItemLinks->BarControl()) return;
  // Making the window may add a toolbar of its own (an application menu's
  // extra pane), whose OnBarAdd may free the manager, this menu or the form:
  // those frees wait until the window is whole, and then nothing is shown.
  TObject* const kept[] = {this, FBarManager, FBarManager ? FBarManager->Owner() : nullptr, Owner()};
  CallUserCodeWhileFreeing(kept, [&] { FItemLinks->CreateBarControl(); });
  if (!self.Alive()) return;
  IdxBarControl* bar = FItemLinks->BarControl();
  auto* window = bar ? dynamic_cast<IdxBarSubMenuControl*>(bar->BarControlObject()) : nullptr;
  if (!window) return;
  window->SetMenuOrigin(TPoint(X, Y));
  if (FOwnerItemControl) window->SetMenuParentItemControl(FOwnerItemControl);
  if (FOwnerBounds) window->SetMenuOwnerBounds(*FOwnerBounds);
  window->SetMenuOwnerControl(FOwnerControl);
  window->SetMenuOwnerSize(FOwnerWidth, FOwnerHeight);
  if (auto* owner = dynamic_cast<TWinControl*>(Owner())) window->SetMenuParentWindow(owner->Handle());
  // Both handlers have to be in place before ShowMenu: SubMenuPopup sets the flag that
  // RunMessageLoop tests, and SubMenuCloseUp clears it.
  window->SetMenuCloseUpHandler(TNotifyEvent::Bind<&TdxBarCustomPopupMenu::SubMenuCloseUp>(this));
  window->SetMenuPopupHandler(TNotifyEvent::Bind<&TdxBarCustomPopupMenu::SubMenuPopup>(this));
  window->SetMenuShowAnimation(FShowAnimation);
  try {
    window->ShowMenu();
  } catch (const EAbort&) {
    // A window freed while it was made (its container items' handlers freed
    // this menu with the manager or the form) ends the showing silently.
    if (IdxBarActiveMenus* menus = dxBarActiveMenus(); menus && menus->ActiveWindow()) menus->HideAll();
    // An abort is swallowed only if the menu was freed; for a living menu it goes on to the
    // caller.
    if (self.Alive()) throw;
    return;
  } catch (...) {
    if (IdxBarActiveMenus* menus = dxBarActiveMenus(); menus && menus->ActiveWindow()) menus->HideAll();
    // HideAll may have closed this window already, or a handler may have opened another. The
    // window is touched only if the links still hold the same one.
    if (self.Alive() && FItemLinks->BarControl() == bar) window->HideMenu();
    throw;
  }
  if (self.Alive() && FUseOwnMessageLoop) RunMessageLoop();
}

void TdxBarCustomPopupMenu::RunMessageLoop() {
  // An item's handler that runs inside the loop may free the menu: the
  // loop then ends without reading it again.
  TcxObjectLinkScope self(this);
  // A menu that closed as it opened (its OnPopup closed it) has nothing to
  // wait for: the next message, whenever it came, would only be put back
  // behind the ones that came after it.
  MSG msg;
  while (self.Alive() && FPopupMenuVisible) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    // GetMessageW returns -1 on an error, and msg then holds nothing to dispatch.
    if (got == -1) break;
    if (got == 0) {
      // The loop has taken the WM_QUIT off the queue. It is posted again with its exit code so
      // that the outer loop ends too.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    // A worker (the menu's animation) waits for this thread meanwhile.
    if (ServeSynchronizeWakeUp(msg)) continue;
    // Tested again because GetMessageW also delivers sent messages while it waits, and their
    // handlers may have closed or freed the menu.
    if (!self.Alive() || !FPopupMenuVisible) {
      // The application's own loop handles what ended the menu's.
      PostMessageW(msg.hwnd, msg.message, msg.wParam, msg.lParam);
      break;
    }
    // A WM_COMMAND taken from the queue is dropped while the menu is up; other messages go through
    // as usual.
    if (msg.message != WM_COMMAND) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
}

// Undoes what PopupEx stored, so that a later plain Popup does not inherit the owner, bounds or
// animation of an earlier call.
void TdxBarCustomPopupMenu::ResetPopupDefaults() {
  FUseOwnMessageLoop = true;
  FOwnerControl = nullptr;
  FOwnerBounds = nullptr;
  FOwnerWidth = 0;
  FOwnerHeight = 0;
  FShowAnimation = true;
}

// Passes its arguments to Popup through the fields and resets them afterwards, also after an
// exception. With AUseOwnMessageLoop false, Popup returns once the menu is shown, so the fields
// are back at their defaults while it may still be up.
void TdxBarCustomPopupMenu::PopupEx(int X, int Y, int AOwnerWidth, int AOwnerHeight, bool AShowAnimation,
                                    const TRect* AOwnerBounds, bool AUseOwnMessageLoop, TWinControl* AOwnerControl) {
  FOwnerWidth = AOwnerWidth;
  FOwnerHeight = AOwnerHeight;
  FShowAnimation = AShowAnimation;
  if (AOwnerBounds) {
    // The rectangle is copied, as the caller's may not outlive the call; FOwnerBounds then points
    // into this object.
    FOwnerBoundsCopy = *AOwnerBounds;
    FOwnerBounds = &FOwnerBoundsCopy;
  } else {
    FOwnerBounds = nullptr;
  }
  FOwnerControl = AOwnerControl;
  if (AOwnerControl) AOwnerControl->FreeNotification(this);
  FUseOwnMessageLoop = AUseOwnMessageLoop;
  TcxObjectLinkScope self(this);
  try {
    Popup(X, Y);
  } catch (...) {
    if (self.Alive()) ResetPopupDefaults();
    throw;
  }
  if (self.Alive()) ResetPopupDefaults();
}

void TdxBarCustomPopupMenu::PopupFromCursorPos() {
  POINT p{};
  GetCursorPos(&p);
  Popup(p.x, p.y);
}

// ---------------------------------------------------------------------------
// TdxBarPopupMenu
// ---------------------------------------------------------------------------

TdxBarItemOptions* TdxBarPopupMenu::ItemOptions() const { return ItemLinks()->ItemOptions(); }

// The options live in the item links, so this can be used only after AfterConstruction has created
// them.
void TdxBarPopupMenu::SetItemOptions(TdxBarItemOptions* AValue) { ItemLinks()->SetItemOptions(AValue); }

// ---------------------------------------------------------------------------
// TdxBarPopupMenuLink
// ---------------------------------------------------------------------------

BEGIN_CLASS(TdxBarPopupMenuLink, TCollectionItem, (ConstructWith<TdxBarPopupMenuLink, TCollection>))
  using L = TdxBarPopupMenuLink;
  b.Prop(L"Control", &L::Control, &L::SetControl);
  b.Prop(L"PopupMenu", &L::PopupMenu, &L::SetPopupMenu);
  DefaultValue(b.Prop(L"ProcessChildren", &L::ProcessChildren, &L::SetProcessChildren), 1);
  b.Prop(L"OnAction", &L::OnAction, &L::OnAction);
END_CLASS
IMPLEMENT_CLASS(TdxBarPopupMenuLinks, TOwnedCollection, nullptr)

namespace {

// Every link attached to a control, of any manager: links on one control
// chain their window procedures, and one that goes is taken out of the chain.
std::vector<TdxBarPopupMenuLink*>& AttachedPopupMenuLinks() {
  static std::vector<TdxBarPopupMenuLink*> links;
  return links;
}

}  // namespace

TdxBarPopupMenuLink::TdxBarPopupMenuLink(TCollection* ACollection) : TCollectionItem(ACollection) {}

// Takes the link out of the control's window procedure chain; otherwise the control would go on
// calling a freed link.
TdxBarPopupMenuLink::~TdxBarPopupMenuLink() { SetControl(nullptr); }

TdxBarManager* TdxBarPopupMenuLink::BarManager() const {
  auto* links = dynamic_cast<TdxBarPopupMenuLinks*>(Collection());
  return links ? links->BarManager() : nullptr;
}

// Detaches from the old control, then hooks the new one. A control outside the manager's owner is
// treated as null, so it only detaches. Take links A and B set on one control in that order: the
// control calls B, B calls A, and A calls the control's original procedure. If A leaves, B is made
// to call the original; if B leaves, the control calls A again.
void TdxBarPopupMenuLink::SetControl(TControl* AValue) {
  TdxBarManager* manager = BarManager();
  if (AValue && !(manager && dxBarManagerOwnerContains(manager, AValue))) AValue = nullptr;
  if (AValue == FControl) return;
  std::vector<TdxBarPopupMenuLink*>& attached = AttachedPopupMenuLinks();
  const TWndMethod own = TWndMethod::Bind<&TdxBarPopupMenuLink::LinkWndProc>(this);
  if (FControl) {
    // The control calls this link first: it gets back what came before.
    // Otherwise a later link of the control calls this one: that link now
    // calls what came before this one.
    if (FControl->WindowProc == own) {
      FControl->WindowProc = FPrevWndProc;
    } else {
      for (TdxBarPopupMenuLink* other : attached)
        if (other != this && other->FControl == FControl && other->FPrevWndProc == own) {
          other->FPrevWndProc = FPrevWndProc;
          break;
        }
    }
    FPrevWndProc = TWndMethod();
    attached.erase(std::remove(attached.begin(), attached.end(), this), attached.end());
  }
  FControl = AValue;
  if (FControl) {
    // The manager is not null here, because a control is accepted only with one. It is the manager
    // that gets the notice when the control is freed; ComponentRemoved clears the links.
    FControl->FreeNotification(manager);
    // The old procedure has to be saved before it is replaced, or the chain below this link would
    // be lost.
    FPrevWndProc = FControl->WindowProc;
    FControl->WindowProc = own;
    attached.push_back(this);
  }
}

// The link does not own the menu. It only has the manager notified when the menu is freed.
void TdxBarPopupMenuLink::SetPopupMenu(TdxBarPopupMenu* AValue) {
  if (AValue == FPopupMenu) return;
  FPopupMenu = AValue;
  if (FPopupMenu)
    if (TdxBarManager* manager = BarManager()) FPopupMenu->FreeNotification(manager);
}

void TdxBarPopupMenuLink::Assign(TPersistent* ASource) {
  auto* source = dynamic_cast<TdxBarPopupMenuLink*>(ASource);
  if (!source) {
    TCollectionItem::Assign(ASource);
    return;
  }
  // Control and menu are looked up by name on this manager's own owner, so a link copied from
  // another form refers to the components of its own form. A name not found there leaves the field
  // null.
  TdxBarManager* manager = BarManager();
  TComponent* form = manager ? manager->Owner() : nullptr;
  TControl* control = nullptr;
  if (form && source->Control())
    control = dynamic_cast<TWinControl*>(form->FindComponent(source->Control()->Name()));
  SetControl(control);
  TdxBarPopupMenu* menu = nullptr;
  if (form && source->PopupMenu())
    menu = dynamic_cast<TdxBarPopupMenu*>(form->FindComponent(source->PopupMenu()->Name()));
  SetPopupMenu(menu);
  FProcessChildren = source->ProcessChildren();
}

// Puts ContextPopup in the place of the control's OnContextPopup just while the earlier procedure
// handles WM_CONTEXTMENU. With link A set before B, B swaps first and A then saves B's handler.
// A's ContextPopup therefore calls B's, which calls the control's own: the control answers first,
// then B, then A.
void TdxBarPopupMenuLink::LinkWndProc(TMessage& AMessage) {
  TControl* control = FControl;
  // Control, procedure and saved handler are held in locals, because the message may free this
  // link; restoring the event then reads no member.
  const TWndMethod prev = FPrevWndProc;
  if (AMessage.Msg != WM_CONTEXTMENU || !control || control->ComponentState().Contains(csDesigning)) {
    if (prev) prev(AMessage);
    return;
  }
  const auto handler = TContextPopupEvent::Bind<&TdxBarPopupMenuLink::ContextPopup>(this);
  if (control->OnContextPopup == handler) return;  // a nested call
  const TContextPopupEvent saved = control->OnContextPopup;
  FPrevOnContextPopup = saved;
  control->OnContextPopup = handler;
  TcxObjectLinkScope alive(control);
  TFinally restore{[&] {
    if (alive.Alive()) control->OnContextPopup = saved;
  }};
  if (prev) prev(AMessage);
}

void TdxBarPopupMenuLink::ContextPopup(TObject* Sender, TPoint AMousePos, bool& AHandled) {
  // The control's own handler may free the control, this link with its
  // manager, or the form: then nothing pops up.
  if (FPrevOnContextPopup &&
      !CallUserCode({this, FControl}, [&] { FPrevOnContextPopup(Sender, AMousePos, AHandled); })) {
    AHandled = true;
    return;
  }
  // A child is looked for only in a windowed control. With ProcessChildren off, a point over a
  // child is left unhandled; a control that is not windowed has no child here and answers for
  // itself.
  TControl* child = nullptr;
  if (auto* windowed = dynamic_cast<TWinControl*>(FControl))
    child = windowed->ControlAtPos(AMousePos, true, false, true);
  if (!AHandled && (FProcessChildren || !child)) AHandled = PopupAtClientPoint(AMousePos);
}

bool TdxBarPopupMenuLink::PopupAtClientPoint(const TPoint& APoint) {
  // Windows sends the point (-1, -1) when the context menu is asked for with the keyboard.
  const bool byMouse = !(APoint.X == -1 && APoint.Y == -1);
  int x = APoint.X;
  int y = APoint.Y;
  // Without a menu this starts as false. The result is this answer and not whether a menu was
  // shown: a true answer with no menu counts as handled and opens nothing.
  bool allow = FPopupMenu != nullptr;
  TcxObjectLinkScope self(this);
  if (OnAction) OnAction(this, x, y, byMouse, allow);
  if (!self.Alive()) return allow;
  if (allow && FPopupMenu && FControl) {
    // The point is in client coordinates up to here, and Popup takes screen ones. With the client
    // origin at (100, 200), the point (5, 7) opens the menu at (105, 207).
    const TPoint screen = FControl->ClientToScreen(TPoint(x, y));
    FPopupMenu->Popup(screen.X, screen.Y);
  }
  // Only the local is read, since a handler run by the menu may have freed this link.
  return allow;
}

bool TdxBarPopupMenuLink::DoAction(HWND, const TPoint& AScreenPoint) {
  if (!FControl) return false;
  return PopupAtClientPoint(FControl->ScreenToClient(AScreenPoint));
}

// Runs an item of the menu without showing it. OnAction is asked as for a keyboard request, with
// the point (-1, -1), and can refuse. A link freed by its handler reports false;
// dxBarPopupLinksServe then notices for itself whether the whole collection is gone.
bool TdxBarPopupMenuLink::RunShortCut(Word AShortCut) {
  bool allow = FPopupMenu != nullptr;
  int x = -1;
  int y = -1;
  TcxObjectLinkScope self(this);
  if (OnAction) OnAction(this, x, y, false, allow);
  if (!self.Alive()) return false;
  return allow && FPopupMenu && FPopupMenu->ItemLinks()->ExecuteShortCut(AShortCut);
}

// ---------------------------------------------------------------------------
// TdxBarPopupMenuLinks
// ---------------------------------------------------------------------------

TdxBarPopupMenuLinks::TdxBarPopupMenuLinks(TdxBarManager* AManager)
    : TOwnedCollection(AManager, TdxBarPopupMenuLink::StaticClass()), FBarManager(AManager) {}

void TdxBarPopupMenuLinks::ComponentRemoved(TComponent* AComponent) {
  if (!AComponent) return;
  // The loop does not stop at the first match, since several links may name the same control or
  // menu.
  for (int i = 0; i < Count(); ++i) {
    TdxBarPopupMenuLink* link = Items(i);
    if (link->Control() == AComponent) link->SetControl(nullptr);
    if (link->PopupMenu() == AComponent) link->SetPopupMenu(nullptr);
  }
}

namespace {

// The three stages in which the links of a manager answer for a control:
// its own links, the links serving its children, the parent manager's.
template <class F>
bool dxBarPopupLinksServe(TdxBarPopupMenuLinks* ALinks, TControl* AControl, HWND AWnd, F&& AAsk) {
  // A link's OnAction may free the links with their manager, the control or
  // the form: the request ends there, served.
  TAliveScope alive{ALinks, AControl};
  // A link that declines passes the request on, so several links on one control are asked in
  // collection order until one accepts.
  for (int i = 0; i < ALinks->Count(); ++i)
    if (TdxBarPopupMenuLink* link = ALinks->Items(i); link->Control() == AControl && (AAsk(link) || !alive))
      return true;
  for (int i = 0; i < ALinks->Count(); ++i) {
    TdxBarPopupMenuLink* link = ALinks->Items(i);
    if (!link->ProcessChildren()) continue;
    auto* windowed = dynamic_cast<TWinControl*>(link->Control());
    if (!windowed) continue;
    // The window handle decides if one is given; a shortcut request comes without it and is
    // matched by the control instead.
    const bool contains = AWnd ? dxBarControlContainsWindow(windowed, AWnd)
                               : dxBarControlContainsControl(windowed, AControl);
    if (contains && (AAsk(link) || !alive)) return true;
  }
  return false;
}

}  // namespace

// Serves a context menu request from this manager's links and, if none accepts, from those of the
// parent manager, and so on upwards. At design time the links do not answer.
bool TdxBarPopupMenuLinks::DoAction(TControl* AControl, HWND AWnd, const TPoint& AScreenPoint) {
  if (!FBarManager || FBarManager->Designing()) return false;
  if (dxBarPopupLinksServe(this, AControl, AWnd,
                           [&](TdxBarPopupMenuLink* ALink) { return ALink->DoAction(AWnd, AScreenPoint); }))
    return true;
  // Reading FBarManager is possible here because a false result also means that no handler has
  // freed the links. A manager that is its own parent is not asked again, which would recurse
  // without end.
  TdxBarManager* parent = FBarManager->ParentBarManager();
  return parent && parent != FBarManager && parent->PopupMenuLinks()->DoAction(AControl, AWnd, AScreenPoint);
}

// Follows the same path as DoAction, parents included, but needs a control and a nonzero shortcut.
bool TdxBarPopupMenuLinks::RunShortCut(TControl* AControl, Word AShortCut) {
  if (!FBarManager || !AControl || AShortCut == 0) return false;
  if (dxBarPopupLinksServe(this, AControl, nullptr,
                           [&](TdxBarPopupMenuLink* ALink) { return ALink->RunShortCut(AShortCut); }))
    return true;
  TdxBarManager* parent = FBarManager->ParentBarManager();
  return parent && parent != FBarManager && parent->PopupMenuLinks()->RunShortCut(AControl, AShortCut);
}
