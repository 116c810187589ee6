#include "editors/core/cxDropDownEditPopupEdit.h"

#include "editors/core/cxEditConsts.h"
#include "foundation/cxClasses.h"
#include "foundation/cxGraphicsCanvas.h"

// ---------------------------------------------------------------------------
// Properties
// ---------------------------------------------------------------------------

TcxCustomPopupEditProperties::TcxCustomPopupEditProperties(TPersistent* AOwner)
    : TcxCustomDropDownEditProperties(AOwner) {}

void TcxCustomPopupEditProperties::AfterConstruction() {
  inherited::AfterConstruction();
  SetPopupAutoSize(true);
  SetPopupMinHeight(100);
  SetPopupMinWidth(100);
  SetPopupHeight(200);
  SetPopupWidth(250);
  SetPopupSizeable(true);
}

TcxPopupEditProperties::TcxPopupEditProperties(TPersistent* AOwner) : TcxCustomPopupEditProperties(AOwner) {}

void TcxPopupEditProperties::AfterConstruction() {
  inherited::AfterConstruction();
  SetImmediateDropDown(true);
  SetImmediatePopup(true);
}

TClassOf<TcxCustomEditPopupWindow, TWinControl*> TcxCustomPopupEditProperties::GetPopupWindowClass() const {
  return TClassOf<TcxCustomEditPopupWindow, TWinControl*>::Of<TcxPopupEditPopupWindow>();
}

TcxCustomEditClass TcxCustomPopupEditProperties::GetContainerClass() const { return TcxCustomEditClass::Of<TcxPopupEdit>(); }

void TcxCustomPopupEditProperties::SetPopupControl(TControl* Value) {
  if (FPopupControl == Value) return;
  if (FPopupControl && FreeNotificator()) FreeNotificator()->RemoveSender(FPopupControl);
  FPopupControl = Value;
  if (FPopupControl && FreeNotificator()) FreeNotificator()->AddSender(FPopupControl);
}

void TcxCustomPopupEditProperties::HandleFreeNotification(TComponent* AComponent) {
  inherited::HandleFreeNotification(AComponent);
  if (AComponent == FPopupControl) FPopupControl = nullptr;
}

void TcxCustomPopupEditProperties::Assign(TPersistent* Source) {
  if (Source == this) return;  // what it would copy is what its clearing loses
  auto* source = dynamic_cast<TcxCustomPopupEditProperties*>(Source);
  if (!source) {
    inherited::Assign(Source);
    return;
  }
  BeginUpdate();
  TFinally endUpdate{[&] { EndUpdate(); }};
  inherited::Assign(Source);
  SetPopupControl(source->FPopupControl);
}

// ---------------------------------------------------------------------------
// Popup window
// ---------------------------------------------------------------------------

TcxContainerViewInfoClass TcxPopupEditPopupWindow::GetViewInfoClass() {
  return TcxContainerViewInfoClass::Of<TcxPopupEditPopupWindowViewInfo>();
}

void TcxPopupEditPopupWindowViewInfo::DrawBorder(TcxCanvas* ACanvas, TRect& R) {
  if (NativeStyle || Painter || PopupBorderStyle != epbsFrame3D || OnCustomDrawBorder) {
    TcxCustomEditPopupWindowViewInfo::DrawBorder(ACanvas, R);
    return;
  }
  // Two raised edges, then an inactive-border frame and a face frame.
  ACanvas->DrawEdge(R, false, true);
  R = TRect(R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1);
  ACanvas->DrawEdge(R, false, false);
  R = TRect(R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1);
  ACanvas->FrameRect(R, clInactiveBorder);
  R = TRect(R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1);
  ACanvas->FrameRect(R, clBtnFace);
  R = TRect(R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1);
}

// ---------------------------------------------------------------------------
// Editor
// ---------------------------------------------------------------------------

TcxCustomEditPropertiesClass TcxCustomPopupEdit::GetPropertiesClass() const {
  return TcxCustomEditPropertiesClass::Of<TcxCustomPopupEditProperties>();
}

TcxCustomEditPropertiesClass TcxPopupEdit::GetPropertiesClass() const {
  return TcxCustomEditPropertiesClass::Of<TcxPopupEditProperties>();
}

void TcxCustomPopupEdit::BeforeDestruction() {
  // The control goes home before the popup window that holds it is freed:
  // also while the popup is only being prepared, or its show request waits.
  RestorePopupControl();
  inherited::BeforeDestruction();
}

void TcxCustomPopupEdit::ClosePopupForReason(TcxEditCloseUpReason AReason) {
  FCloseUpReason = AReason;
  FCloseUpReasonRecorded = true;
  if (PopupWindow()) PopupWindow()->CloseUp();
}

void TcxCustomPopupEdit::InitializePopup() {
  TControl* control = ActiveProperties()->PopupControl();
  bool circular = control && (control == PopupWindow() || control == this);
  for (TWinControl* p = Parent(); control && p && !circular; p = p->Parent()) circular = p == control;
  if (circular) throw EcxEditError(cxLookUpResourceString(&cxSEditPopupCircularReferencingError));
  inherited::InitializePopup();
}

TWinControl* TcxCustomPopupEdit::GetPopupFocusedControl() {
  return dynamic_cast<TWinControl*>(ActiveProperties()->PopupControl());
}

void TcxCustomPopupEdit::GetPopupContentSize(TSize& ASize) {
  TControl* control = ActiveProperties()->PopupControl();
  ASize = control ? TSize(control->Width(), control->Height()) : TSize();
}

// The popup is prepared again on every settings change while it is open: the
// state saved at the opening stays the control's home. A control that another
// one replaced meanwhile goes home first, so no control is left in the popup
// window (which would take it along when it is freed).
void TcxCustomPopupEdit::SavePopupControlState() {
  TControl* control = ActiveProperties()->PopupControl();
  if (control == FSavedPopupControl) return;
  TcxObjectLinkScope link(this);
  RestorePopupControl();
  if (!link.Alive()) return;
  // The old control's OnResize at home may have freed the new one: the settings
  // forget it then (free notification), and the popup is left empty.
  control = ActiveProperties()->PopupControl();
  if (!control) return;
  FPrevPopupControlData.Align = control->Align();
  if (auto* form = dynamic_cast<TCustomForm*>(control)) {
    FPrevPopupControlData.BorderStyle = form->BorderStyle();
    form->SetBorderStyle(bsNone);
  }
  FPrevPopupControlData.Bounds = control->BoundsRect();
  FPrevPopupControlData.Parent = control->Parent();
  FPrevPopupControlData.Visible = control->Visible();
  FSavedPopupControl = control;
  FreeNotification(control);
}

// Restores the control that was moved into the popup, also when the settings
// name another one by now. Going home hides, moves, sizes and shows the
// control: its OnResize (a form's OnHide and OnShow) may free the editor, the
// control or the home form. The home state is taken first, so that the
// control still goes home whole when only the editor went; nothing of a freed
// control is touched.
void TcxCustomPopupEdit::RestorePopupControl() {
  TControl* control = FSavedPopupControl;
  if (!control) return;
  FSavedPopupControl = nullptr;
  RemoveFreeNotification(control);
  const TcxPrevPopupControlData home = FPrevPopupControlData;
  TObjectWatch controlAlive(control);
  TObjectWatch parentAlive(home.Parent);
  // A control freed as its window is made gives the platform's silent
  // exception: the return home ends there, quietly.
  auto step = [&](auto AStep) {
    if (controlAlive.Alive()) AliveAfter(controlAlive, AStep);
  };
  step([&] { control->Hide(); });
  step([&] { control->SetParent(parentAlive.Alive() ? home.Parent : nullptr); });
  step([&] { control->SetAlign(home.Align); });
  step([&] { control->SetBoundsRect(home.Bounds); });
  step([&] {
    if (auto* form = dynamic_cast<TCustomForm*>(control)) form->SetBorderStyle(home.BorderStyle);
  });
  step([&] { control->SetVisible(home.Visible); });
}

void TcxCustomPopupEdit::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent && AComponent == FSavedPopupControl) FSavedPopupControl = nullptr;
}

void TcxCustomPopupEdit::PreparePopupWindow() {
  // A control sent home on the way may free the editor, or the control the
  // settings name now: that one is read afterwards.
  if (!CallUserCode({this}, [&] { SavePopupControlState(); })) return;
  TControl* control = ActiveProperties()->PopupControl();
  // Settings that no longer name a control while the popup is open leave it empty.
  if (!control) {
    inherited::PreparePopupWindow();
    return;
  }
  // The control's OnResize, as it moves in and takes its place, may free the editor.
  if (!CallUserCode({this}, [&] {
        control->SetParent(PopupWindow());
        control->SetVisible(true);
      }))
    return;
  TObjectWatch controlAlive(control);
  if (!CallUserCode({this}, [&] { inherited::PreparePopupWindow(); })) return;
  if (controlAlive) control->SetAlign(alClient);
}

void TcxCustomPopupEdit::PlacePopupContent(const TRect& ARect) {
  if (TControl* control = ActiveProperties()->PopupControl())
    control->SetBounds(ARect.Left, ARect.Top, ARect.Width(), ARect.Height());
}

void TcxCustomPopupEdit::HandlePopupClosed(TObject* Sender) {
  if (!CallUserCode({this}, [&] { RestorePopupControl(); })) return;
  inherited::HandlePopupClosed(Sender);
}

BEGIN_CLASS(TcxCustomPopupEditProperties, TcxCustomDropDownEditProperties,
            (ConstructWith<TcxCustomPopupEditProperties, TPersistent>))
  b.DeclareProp(L"PopupControl", &TcxCustomPopupEditProperties::PopupControl, &TcxCustomPopupEditProperties::SetPopupControl);
END_CLASS
BEGIN_CLASS(TcxPopupEditProperties, TcxCustomPopupEditProperties, (ConstructWith<TcxPopupEditProperties, TPersistent>))
  b.Publish({L"PopupControl", L"PopupAutoSize", L"PopupClientEdge"});
  DefaultValue(b.Publish(L"PopupHeight"), 200);
  DefaultValue(b.Publish(L"PopupMinHeight"), 100);
  DefaultValue(b.Publish(L"PopupMinWidth"), 100);
  DefaultValue(b.Publish(L"PopupSizeable"), true);
  b.Publish(L"PopupSysPanelStyle");
  DefaultValue(b.Publish(L"PopupWidth"), 250);
  b.Publish({L"PopupAlignment", L"ImmediateDropDown"});
  DefaultValue(b.Publish(L"ImmediatePopup"), true);
  b.Publish({L"ButtonGlyph", L"PostPopupValueOnTab", L"ValidateOnEnter", L"AlwaysShowBlanksAndLiterals",
             L"CaseInsensitive", L"EditMask", L"IgnoreMaskBlank", L"MaskKind", L"Alignment",
             L"AssignedValues", L"CharCase", L"EchoMode", L"HideSelection", L"ImeMode", L"ImeName",
             L"IncrementalSearch", L"LookupItems", L"LookupItemsSorted", L"MaxLength", L"OEMConvert",
             L"PasswordChar", L"ReadOnly", L"UseLeftAlignmentOnEditing", L"OnChange", L"OnCloseQuery",
             L"OnCloseUp", L"OnEditValueChanged", L"OnInitPopup", L"OnNewLookupDisplayText", L"OnPopup",
             L"OnValidate"});
END_CLASS
BEGIN_CLASS(TcxPopupEditPopupWindowViewInfo, TcxCustomEditPopupWindowViewInfo, nullptr)
END_CLASS
BEGIN_CLASS(TcxPopupEditPopupWindow, TcxCustomEditPopupWindow, nullptr)
END_CLASS
BEGIN_CLASS(TcxCustomPopupEdit, TcxCustomDropDownEdit, (ConstructWith<TcxCustomPopupEdit, TComponent>))
  b.template Constructor<TComponent*, bool>();
END_CLASS
BEGIN_CLASS(TcxPopupEdit, TcxCustomPopupEdit, (ConstructWith<TcxPopupEdit, TComponent>))
  b.template Constructor<TComponent*, bool>();
  cxPublishTextKindEditor(b);
END_CLASS
