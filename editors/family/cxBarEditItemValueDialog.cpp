// The "Enter value" dialog of a bar edit item: a plain form built in code on
// every call with one editor of the item's kind, a bevel and OK and Cancel.
#include "bars/model/dxBarItemLinks.h"
#include "bars/model/dxBarManager.h"
#include "bars/model/dxBarStrs.h"
#include "editors/core/cxEdit.h"
#include "editors/core/cxEditStyles.h"
#include "editors/core/cxFilterEditsController.h"
#include "editors/family/cxBarEditItem.h"
#include "editors/family/cxButtons.h"
#include "editors/family/cxHyperLinkEdit.h"
#include "foundation/cxClasses.h"
#include "foundation/dxCore.h"
#include "platform/core/ResStrings.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"

#include <algorithm>
#include <cstdint>

namespace {

// Every event the settings publish is cleared, so that none of the item's
// handlers runs for the dialog's editor.
void ClearPublishedEventsOfBarEditDialog(TObject* AObject) {
  for (const TPropInfo* info : AObject->ClassType()->Properties()) {
    if (info->Kind() != tkMethod || !info->CanWrite(pvMethod)) continue;
    if (info->GetMethod(AObject).Assigned()) info->SetMethod(AObject, TMethod{});
  }
}

// Stands in for a link start handler of the item's, which the dialog does not
// run: the owner that took the start over from the shell has not handed the
// typed text to it, so neither does the dialog.
class TBarEditDialogLinkStart : public TObject {
 public:
  void Start(TObject*) {}
};

TcxCustomEdit* CreateBarEditDialogEditor(TcxCustomBarEditItem* AItem, TdxBarItemLink* ALink, TForm* AForm,
                                         TcxCustomEditProperties* AProperties,
                                         TcxCustomFilterEditHelperClass& AFilterHelper,
                                         TBarEditDialogLinkStart* ALinkStart) {
  // Freed here, out of the form, when a step fails; else the form frees it
  // with its other children.
  TObjectPtr<TcxCustomEdit> edit;
  if (!AProperties->GetSupportedOperations().Contains(esoEditing)) {
    AFilterHelper = cxFilterEditsControllerInstance()->FindHelper(AProperties->ClassType());
    // A helper that names no editor of its own can take no value either.
    if (AFilterHelper) edit.reset(AFilterHelper->GetFilterEdit(AProperties));
    if (!edit) throw EdxException(L"");
    edit->SetParent(AForm);
    AFilterHelper->SetFilterValue(edit.get(), AProperties, AItem->EditValue());
  } else {
    edit.reset(AProperties->GetContainerClass().Create(nullptr, false));
    edit->LockChangeEvents(true, true);
    {
      TFinally unlock{[&] { edit->LockChangeEvents(false, false); }};
      edit->Properties()->Assign(AProperties);
      ClearPublishedEventsOfBarEditDialog(edit->Properties());
      auto* link = dynamic_cast<TcxCustomHyperLinkEditProperties*>(edit->Properties());
      auto* source = dynamic_cast<TcxCustomHyperLinkEditProperties*>(AProperties);
      if (link && source && source->OnStartClick())
        link->SetOnStartClick(TNotifyEvent::Bind<&TBarEditDialogLinkStart::Start>(ALinkStart));
    }
    edit->SetParent(AForm);
    edit->SetEditValue(AItem->EditValue());
    if (AProperties->GetSupportedOperations().Contains(esoShowingCaption))
      edit->SetCaption(ALink ? ALink->Caption() : AItem->Caption());
  }
  edit->Style()->SetHotTrack(false);
  if (TdxBarManager* manager = AItem->BarManager()) manager->ApplyStyleToLookAndFeel(edit->Style()->LookAndFeel());
  return edit.release();
}

// Enter presses OK while the editor still has the focus, before it has taken
// its typed text over (a click on OK moves the focus, which does): the text is
// taken over here, so what the user typed is the value either way. OK closes
// the dialog only on text the editor takes: text it refuses is reported as the
// editor reports it (the application shows the error) and the dialog stays
// for the user to mend it or cancel. The editor runs none of the item's
// handlers, so this calls no user code.
class TBarEditDialogCloseCheck : public TObject {
 public:
  explicit TBarEditDialogCloseCheck(TcxCustomEdit* AEdit) : FEdit(AEdit) {}
  void CloseQuery(TObject* Sender, bool& CanClose) {
    auto* form = dynamic_cast<TCustomForm*>(Sender);
    if (form && form->ModalResult() == mrOk) CanClose = FEdit->ValidateEdit(true);
  }

 private:
  TcxCustomEdit* FEdit;
};

}  // namespace

bool cxBarEditItemShowValueDialog(TcxCustomBarEditItem* AItem, TdxBarItemLink* ALink) {
  if (!AItem) return false;
  TcxCustomEditProperties* properties = AItem->GetProperties();
  TdxBarManager* manager = AItem->BarManager();
  TObjectPtr<TForm> form(Make<TForm>(nullptr, 0));
  form->SetBorderStyle(bsDialog);
  form->SetCaption(cxLookUpResourceString(&dxSBAR_CXEDITVALUEDIALOGCAPTION));
  TControl* barControl =
      ALink && ALink->BarControl() ? dynamic_cast<TControl*>(ALink->BarControl()->BarControlObject()) : nullptr;
  if (barControl)
    form->Font()->Assign(barControl->Font());
  else if (manager)
    form->Font()->Assign(manager->Font());

  TcxCustomFilterEditHelperClass filterHelper = nullptr;
  TBarEditDialogLinkStart linkStart;
  TcxCustomEdit* edit = CreateBarEditDialogEditor(AItem, ALink, form.get(), properties, filterHelper, &linkStart);

  TBevel* bevel = Make<TBevel>(form.get());
  bevel->SetParent(form.get());
  auto makeButton = [&](const String& ACaption, int AModalResult) {
    TcxButton* button = Make<TcxButton>(form.get());
    button->SetParent(form.get());
    if (manager) manager->ApplyStyleToLookAndFeel(button->LookAndFeel());
    button->SetCaption(ACaption);
    button->SetModalResult(AModalResult);
    return button;
  };
  TcxButton* ok = makeButton(cxLookUpResourceString(&dxSBAR_DIALOGOK), mrOk);
  ok->SetDefault(true);
  TcxButton* cancel = makeButton(cxLookUpResourceString(&dxSBAR_DIALOGCANCEL), mrCancel);
  cancel->SetCancel(true);

  const int W = ALink ? ALink->Width() : 121;
  if (edit->ActiveProperties()->GetSpecialFeatures().Contains(esfMinSize)) edit->SetAutoSize(true);
  edit->HandleNeeded();
  const int H = edit->Height();

  TCanvas* canvas = form->Canvas();
  canvas->Font()->Assign(form->Font());
  const int w = canvas->TextWidth(L"0");
  const int h = MulDiv(canvas->TextHeight(L"0"), 5, 3);
  const int a = h / 4;
  const int bw = 12 * w;
  const int d = 2 * a + 2 * bw;
  // A stored link width may be as large as its type: the dialog is no wider
  // than the screen it is centred on, so the editor and the buttons under it
  // stay in sight (and the sum of the margins cannot overflow).
  const int frame = form->Width() - form->ClientWidth();
  const int64_t widest = std::max<int64_t>(d, int64_t{Screen->WorkAreaWidth()} - frame - 2 * a);
  form->SetClientWidth(static_cast<int>(std::min<int64_t>(std::max(W, d), widest) + 2 * a));
  form->SetClientHeight(H + 4 * a + h + 2);
  form->SetPosition(poScreenCenter);
  const int cw = form->ClientWidth();
  edit->SetBounds(a, a, cw - 2 * a, H);
  bevel->SetBounds(a, 2 * a + H, cw - 2 * a, 2);
  ok->SetBounds((cw - d) / 2, 3 * a + H + 2, bw, h);
  cancel->SetBounds(ok->Left() + ok->Width() + 2 * a, ok->Top(), bw, h);

  // The dialog's loop runs whatever the application does meanwhile: the item
  // may be gone when it ends, and then the value has nowhere to go. The
  // settings it was opened with may be gone too (a repository item freed):
  // the typed value is still the user's, read with the item's settings as
  // they are now.
  // That code may free the dialog itself too: it then went unconfirmed.
  TObjectWatch itemAlive(AItem), propertiesAlive(properties);
  TBarEditDialogCloseCheck closeCheck(edit);
  form->OnCloseQuery = TCloseQueryEvent::Bind<&TBarEditDialogCloseCheck::CloseQuery>(&closeCheck);
  if (ShowOwnedModal(form) != mrOk || !itemAlive.Alive()) return false;
  if (!propertiesAlive.Alive()) properties = AItem->GetProperties();
  Variant value;
  if (filterHelper && properties) {
    String text;
    filterHelper->GetFilterValue(edit, properties, value, text);
  } else {
    value = edit->EditValue();
  }
  AItem->SetEditValue(value);
  return true;
}
