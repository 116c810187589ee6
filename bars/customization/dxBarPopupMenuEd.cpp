#include "bars/customization/dxBarPopupMenuEd.h"

#include "bars/customization/dxBarCustomCustomizationForm.h"
#include "bars/model/dxBarItemLinks.h"
#include "bars/model/dxBarManager.h"
#include "bars/model/dxBarRoutines.h"
#include "bars/model/dxBarStrs.h"
#include "foundation/cxClasses.h"

#include <utility>

namespace {

TdxBarSubMenuEditor*& SubMenuEditorGlobal() {
  static TdxBarSubMenuEditor* editor = nullptr;
  return editor;
}

TWinControl* SubMenuEditorWindowOf(IdxBarControl* AControl) {
  return AControl ? dynamic_cast<TWinControl*>(AControl->BarControlObject()) : nullptr;
}

}  // namespace

BEGIN_CLASS(TdxBarSubMenuEditor, TForm, (ConstructWith<TdxBarSubMenuEditor, TComponent>))
  using E = TdxBarSubMenuEditor;
  b.Method<&E::FormActivate>(L"FormActivate");
  b.Method<&E::FormClose>(L"FormClose");
  b.Method<&E::FormDestroy>(L"FormDestroy");
END_CLASS

TdxBarSubMenuEditor::TdxBarSubMenuEditor(TComponent* AOwner) : TForm(AOwner) {}

void TdxBarSubMenuEditor::CreateParams(TCreateParams& Params) {
  TForm::CreateParams(Params);
  Params.Style = WS_POPUP | WS_CLIPSIBLINGS | WS_CAPTION | WS_SYSMENU;
  Params.ExStyle = WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
  Params.WindowClass.style |= CS_OWNDC | CS_SAVEBITS;
  // The customization form's owner; without a form, the manager's window.
  if (TdxBarCustomCustomizationForm* form = dxBarGetCustomizationForm(); form && form->HandleAllocated())
    Params.WndParent = GetWindow(form->Handle(), GW_OWNER);
  else if (TWinControl* owner = FItemLinks && FItemLinks->BarManager() ? FItemLinks->BarManager()->OwnerControl() : nullptr;
           owner && owner->HandleAllocated())
    Params.WndParent = owner->Handle();
}

void TdxBarSubMenuEditor::SetItemLinks(TdxBarItemLinks* AValue) {
  if (FItemLinks == AValue) return;
  // The editor carries one menu: the menu of the links it served so far
  // closes, or it would stay on the screen with nothing to move or close it.
  // Its closing may run the program's handlers, which may free this editor.
  TObjectWatch self(this);
  HideSubMenu();
  if (!self) return;
  if (FItemLinksOwner) FItemLinksOwner->RemoveFreeNotification(this);
  FItemLinks = AValue;
  FItemLinksOwner = nullptr;
  if (!AValue) {
    Release();
    return;
  }
  FItemLinksOwner = AValue->Owner();
  if (FItemLinksOwner) FItemLinksOwner->FreeNotification(this);
}

void TdxBarSubMenuEditor::Notification(TComponent* AComponent, TOperation Operation) {
  TForm::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FItemLinksOwner) {
    FItemLinksOwner = nullptr;
    // The links go with their owner: their window must not outlive them.
    FItemLinks = nullptr;
    Release();
  }
}

void TdxBarSubMenuEditor::Release() {
  if (ComponentState().Contains(csDestroying)) return;
  FReleasing = true;
  if (HandleAllocated())
    TForm::Release();
  else
    TObject::Free(this);
}

void TdxBarSubMenuEditor::PlaceSubMenu() {
  TWinControl* menu = FItemLinks ? SubMenuEditorWindowOf(FItemLinks->BarControl()) : nullptr;
  if (!menu || !menu->HandleAllocated()) return;
  SetWindowPos(menu->Handle(), nullptr, Left(), Top() + Height(), 0, 0,
               SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOZORDER | SWP_SHOWWINDOW);
}

void TdxBarSubMenuEditor::FormActivate(TObject*) {
  if (!FItemLinks) return;
  TdxBarManager* manager = FItemLinks->BarManager();
  String error;
  if (manager && manager->IsDragging() && !FItemLinks->CanContainItem(manager->DragInfo()->DraggingItem(), error))
    return;
  if (!FItemLinks->BarControl()) {
    FItemLinks->CreateBarControl();
    IdxBarControl* bar = FItemLinks->BarControl();
    if (auto* window = bar ? dynamic_cast<IdxBarSubMenuControl*>(bar->BarControlObject()) : nullptr) {
      window->SetMenuOrigin(TPoint(Left(), Top() + Height()));
      window->SetMenuOwnerSize(0, Height());
      window->SetMenuShowAnimation(false);
      // The menu paints as it shows: a drawing handler may free the links'
      // owner (the editor lets go of the links then) or end the customizing,
      // which frees this editor.
      TObjectWatch self(this);
      window->ShowMenu();
      if (!self || !FItemLinks) return;
    }
  }
  if (TWinControl* menu = SubMenuEditorWindowOf(FItemLinks->BarControl())) {
    FSubMenuWidth = menu->Width();
    SetWidth(FSubMenuWidth);
  }
}

void TdxBarSubMenuEditor::FormClose(TObject*, TCloseAction& Action) {
  Action = caFree;
  FReleasing = true;
}

void TdxBarSubMenuEditor::Retire() {
  // Hiding the menu may run the program's handlers, which may free this editor.
  TObjectWatch self(this);
  HideSubMenu();
  if (!self) return;
  if (FItemLinksOwner) FItemLinksOwner->RemoveFreeNotification(this);
  FItemLinks = nullptr;
  FItemLinksOwner = nullptr;
  if (HandleAllocated()) ShowWindow(Handle(), SW_HIDE);
}

void TdxBarSubMenuEditor::FormDestroy(TObject*) {
  if (FItemLinksOwner) FItemLinksOwner->RemoveFreeNotification(this);
  HideSubMenu();
  if (SubMenuEditorGlobal() == this) SubMenuEditorGlobal() = nullptr;
}

void TdxBarSubMenuEditor::HideSubMenu() {
  // Hiding the menu closes and frees it: the links keep no window of the editor's.
  IdxBarControl* bar = FItemLinks ? FItemLinks->BarControl() : nullptr;
  if (auto* menu = bar ? dynamic_cast<IdxBarSubMenuControl*>(bar->BarControlObject()) : nullptr) menu->HideMenu();
}

void TdxBarSubMenuEditor::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_MOVE:
      TForm::WndProc(Message);
      PlaceSubMenu();
      return;
    case WM_GETMINMAXINFO: {
      TForm::WndProc(Message);
      // Neither resizable nor maximizable: the height stays, the width is the menu's.
      auto* info = reinterpret_cast<MINMAXINFO*>(Message.LParam);
      TWinControl* menu = FItemLinks ? SubMenuEditorWindowOf(FItemLinks->BarControl()) : nullptr;
      const int width = menu ? menu->Width() : FSubMenuWidth;
      info->ptMaxSize = POINT{width, Height()};
      info->ptMinTrackSize = POINT{width, Height()};
      info->ptMaxTrackSize = POINT{width, Height()};
      return;
    }
    case WM_NCLBUTTONDOWN: {
      // The press activates the editor, or moves it in the system's own loop:
      // either may end the customizing, which frees this editor.
      TObjectWatch self(this);
      TForm::WndProc(Message);
      if (!self) return;
      if (Message.WParam == HTCLOSE) {
        if (TWinControl* menu = FItemLinks ? SubMenuEditorWindowOf(FItemLinks->BarControl()) : nullptr)
          if (menu->HandleAllocated()) ShowWindow(menu->Handle(), SW_HIDE);
      } else if (OnActivate) {
        OnActivate(this);
      }
      return;
    }
    case WM_SHOWWINDOW:
      TForm::WndProc(Message);
      if (Message.WParam && HandleAllocated()) {
        // Into the work area of the monitor nearest to the top-left corner.
        RECT r{};
        GetWindowRect(Handle(), &r);
        MONITORINFO info{};
        info.cbSize = sizeof info;
        if (GetMonitorInfoW(MonitorFromPoint(POINT{r.left, r.top}, MONITOR_DEFAULTTONEAREST), &info))
          SetBounds(std::max<int>(r.left, info.rcWork.left), std::max<int>(r.top, info.rcWork.top), Width(), Height());
      }
      return;
    default: TForm::WndProc(Message);
  }
}

TdxBarSubMenuEditor* dxBarGetSubMenuEditor() { return SubMenuEditorGlobal(); }

void dxBarShowSubMenuEditor(TdxBarItemLinks* AItemLinks) {
  TdxBarManager* manager = AItemLinks ? AItemLinks->BarManager() : nullptr;
  if (!manager) return;
  // Switching customizing on runs the manager's handlers, which may free the
  // links (with their owner), the manager or its form: nothing is opened then.
  if (!CallUserCode({manager, AItemLinks}, [&] { manager->Customizing(true); })) return;
  if (TdxBarCustomCustomizationForm* form = dxBarGetCustomizationForm(); form && manager->IsCustomizing())
    form->SwitchToItemsPage();
  TdxBarSubMenuEditor*& editor = SubMenuEditorGlobal();
  // An editor closed or released a moment ago goes with its deferred free:
  // shown again, it would vanish as soon as the free comes.
  if (editor && editor->Releasing()) {
    TdxBarSubMenuEditor* retired = std::exchange(editor, nullptr);
    if (!CallUserCode({manager, AItemLinks}, [&] { retired->Retire(); })) return;
  }
  if (!editor) {
    editor = Make<TdxBarSubMenuEditor>(nullptr);
    editor->SetCaption(cxLookUpResourceString(&dxSBAR_SUBMENUEDITORCAPTION));
  }
  editor->SetClientHeight(0);
  // The menu of the links served before closes, and its handlers may free
  // the editor, these links or the manager.
  if (!CallUserCode({editor, manager, AItemLinks}, [&] { editor->SetItemLinks(AItemLinks); })) return;
  // The pending mouse messages reach the bars, whose handlers may end the
  // customizing, which frees the editor.
  if (!CallUserCode({editor}, [] { dxBarFlushMouseMessages(); })) return;
  editor->Show();
}
