#include "bars/customization/dxBarNameEd.h"

#include "bars/customization/dxBarCustomCustomizationForm.h"
#include "bars/model/dxBarManager.h"
#include "bars/model/dxBarRoutines.h"
#include "bars/model/dxBarStrs.h"
#include "bars/model/dxBarToolbars.h"
#include "foundation/cxClasses.h"
#include "platform/core/SysUtils.h"
#include "platform/gui/StdCtrls.h"

BEGIN_CLASS(TdxBarNameEd, TForm, (ConstructWith<TdxBarNameEd, TComponent>))
  using N = TdxBarNameEd;
  b.Field(L"LName", &N::LName);
  b.Field(L"EName", &N::EName);
  b.Field(L"BOK", &N::BOK);
  b.Field(L"BCancel", &N::BCancel);
  b.Method<&N::ENameChange>(L"ENameChange");
  b.Method<&N::FormCloseQuery>(L"FormCloseQuery");
END_CLASS

void TdxBarNameEd::ENameChange(TObject*) { BOK->SetEnabled(!EName->Text().empty()); }

void TdxBarNameEd::FormCloseQuery(TObject*, bool& CanClose) {
  // A manager that went has no toolbars to compare with: the caller hears of it itself.
  if (ModalResult() != mrOk || Kind != 0 || !BarManager || !BarManagerAlive) return;
  const String name = EName->Text();
  // Captions compare exactly: another toolbar's caption in other letters is a new name.
  TdxBar* same = BarManager->BarByCaption(name);
  CanClose = !same || same == BarAlive.Get();
  if (!CanClose)
    dxBarShowAppMessageBox(Format(cxLookUpResourceString(&dxSBAR_TOOLBAREXISTS), {name}), MB_OK | MB_ICONHAND);
}

void TdxBarNameEd::CreateParams(TCreateParams& Params) {
  TForm::CreateParams(Params);
  // Owned by the window the user asked from (the customization form, say), so
  // that it stays above that window instead of behind it.
  if (OwnerWindow && IsWindow(OwnerWindow)) Params.WndParent = OwnerWindow;
}

bool dxBarShowNameEditor(String& AName, int AKind, int AOperation, TdxBar* ABar, TdxBarManager* AManager) {
  TObjectPtr<TdxBarNameEd> dialog(Make<TdxBarNameEd>(nullptr));
  dialog->OwnerWindow = GetActiveWindow();
  dxBarApplyManagerFont(dialog.get(), AManager);
  dialog->Kind = AKind;
  dialog->BarManager = AManager;
  dialog->BarManagerAlive.Reset(AManager);
  dialog->Bar = ABar;
  dialog->BarAlive.Reset(ABar);
  const TResStringRec* caption = nullptr;
  const TResStringRec* label = AKind == 0 ? &dxSBAR_TOOLBARNAME : &dxSBAR_CATEGORYNAME;
  if (AKind == 0)
    caption = AOperation == 0 ? &dxSBAR_TOOLBARADD : AOperation == 1 ? &dxSBAR_TOOLBARRENAME : nullptr;
  else
    caption = AOperation == 0   ? &dxSBAR_CATEGORYADD
              : AOperation == 1 ? &dxSBAR_CATEGORYINSERT
              : AOperation == 2 ? &dxSBAR_CATEGORYRENAME
                                : nullptr;
  if (caption) dialog->SetCaption(cxLookUpResourceString(caption));
  dialog->LName->SetCaption(cxLookUpResourceString(label));
  dialog->EName->SetText(AName);
  dialog->BOK->SetCaption(cxLookUpResourceString(&dxSBAR_OK));
  dialog->BOK->SetEnabled(!AName.empty());
  dialog->BCancel->SetCaption(cxLookUpResourceString(&dxSBAR_CANCEL));
  dialog->SetActiveControl(dialog->EName);
  if (ShowOwnedModal(dialog) != mrOk) return false;
  AName = dialog->EName->Text();
  return true;
}

bool dxBarToolbarNameEditor(TdxBarManager* AManager, TdxBarToolbarNameMode AMode, String& ACaption) {
  // A rename starts from the toolbar's own caption: that toolbar may keep it.
  TdxBar* bar = AMode == tnmRename ? AManager->BarByCaption(ACaption) : nullptr;
  return dxBarShowNameEditor(ACaption, 0, AMode == tnmRename ? 1 : 0, bar, AManager);
}
