// The popup edit: a drop-down editor that shows any control of the form in
// its popup. While open the control lives in the popup window and fills it;
// afterwards it goes back to its parent with its alignment, bounds,
// visibility and (for a form) border.
#pragma once

#include "editors/core/cxDropDownEdit.h"
#include "platform/gui/Forms.h"

class TcxCustomPopupEditProperties : public TcxCustomDropDownEditProperties {
  DECLARE_CLASS(TcxCustomPopupEditProperties, TcxCustomDropDownEditProperties)
  explicit TcxCustomPopupEditProperties(TPersistent* AOwner);
  void AfterConstruction() override;
  // Self-assignment returns at once and a source of another class is left to the base. Otherwise
  // the base copy and the new control fall inside one update. Both objects then name the same
  // control, as only the pointer is copied.
  void Assign(TPersistent* Source) override;
  TClassOf<TcxCustomEditPopupWindow, TWinControl*> GetPopupWindowClass() const override;
  bool PopupShowsLookupList() override { return false; }
  bool PopupTakesFocus() override { return true; }
  TcxCustomEditClass GetContainerClass() const override;

  TControl* PopupControl() const { return FPopupControl; }
  // Moves the free notification from the old control to the new one, so that
  // HandleFreeNotification can clear the pointer when the control is freed.
  void SetPopupControl(TControl* Value);

 protected:
  void HandleFreeNotification(TComponent* AComponent) override;

 private:
  TControl* FPopupControl = nullptr;
};

class TcxPopupEditProperties : public TcxCustomPopupEditProperties {
  DECLARE_CLASS(TcxPopupEditProperties, TcxCustomPopupEditProperties)
  explicit TcxPopupEditProperties(TPersistent* AOwner);
  void AfterConstruction() override;
};

class TcxPopupEditPopupWindowViewInfo : public TcxCustomEditPopupWindowViewInfo {
  DECLARE_CLASS(TcxPopupEditPopupWindowViewInfo, TcxCustomEditPopupWindowViewInfo)
  TcxPopupEditPopupWindowViewInfo() = default;
  // R shrinks by one pixel a side for each of the four rings drawn here: 100 by 50 leaves 92 by
  // 42.
  void DrawBorder(TcxCanvas* ACanvas, TRect& R) override;
};

class TcxPopupEditPopupWindow : public TcxCustomEditPopupWindow {
  DECLARE_CLASS(TcxPopupEditPopupWindow, TcxCustomEditPopupWindow)
  using TcxCustomEditPopupWindow::TcxCustomEditPopupWindow;

 protected:
  TcxContainerViewInfoClass GetViewInfoClass() override;
};

struct TcxPrevPopupControlData {
  TAlign Align = alNone;
  // For a form these are read after its border is removed, and put back before the border returns.
  TRect Bounds;
  TWinControl* Parent = nullptr;
  bool Visible = false;
  TFormBorderStyle BorderStyle = bsNone;
};

class TcxCustomPopupEdit : public TcxCustomDropDownEdit {
  DECLARE_CLASS(TcxCustomPopupEdit, TcxCustomDropDownEdit)
  explicit TcxCustomPopupEdit(TComponent* AOwner) : TcxCustomPopupEdit(AOwner, false) {}
  TcxCustomPopupEdit(TComponent* AOwner, bool AIsInplace) : TcxCustomDropDownEdit(AOwner, AIsInplace) {}
  void BeforeDestruction() override;

  TcxCustomPopupEditProperties* Properties() const {
    return static_cast<TcxCustomPopupEditProperties*>(TcxCustomDropDownEdit::Properties());
  }
  // The cast holds because SetRepositoryItem refuses an item whose properties do not descend from
  // GetPropertiesClass.
  TcxCustomPopupEditProperties* ActiveProperties() {
    return static_cast<TcxCustomPopupEditProperties*>(TcxCustomDropDownEdit::ActiveProperties());
  }

  // ---- introduced, in slot order
  virtual void ClosePopupForReason(TcxEditCloseUpReason AReason);
  // Forgets the saved control before moving it, so a nested or second call does nothing.
  virtual void RestorePopupControl();
  // Must run before the control is moved into the popup; otherwise the popup window would be
  // recorded as its home.
  virtual void SavePopupControlState();

  bool CanOpenPopup() override { return ActiveProperties()->PopupControl() != nullptr; }
  // Throws before the inherited work when the control is the popup window, this editor or one of
  // its parents. With the editor on a panel of a form, both panel and form are refused.
  void InitializePopup() override;
  // Null when the control is not a windowed one.
  TWinControl* GetPopupFocusedControl() override;
  void GetPopupContentSize(TSize& ASize) override;
  void PreparePopupWindow() override;
  void PlacePopupContent(const TRect& ARect) override;

 protected:
  TcxCustomEditPropertiesClass GetPropertiesClass() const override;
  // The control goes home first; if that frees the editor, the inherited handling is skipped.
  void HandlePopupClosed(TObject* Sender) override;

 private:
  TcxPrevPopupControlData FPrevPopupControlData;
  bool FPopupControlSaved = false;
};

class TcxPopupEdit : public TcxCustomPopupEdit {
  DECLARE_CLASS(TcxPopupEdit, TcxCustomPopupEdit)
  using TcxCustomPopupEdit::TcxCustomPopupEdit;
  bool SupportsSpelling() override { return CanSpellCheck(); }

 protected:
  // Must stay a descendant of TcxCustomPopupEditProperties, since the base editor casts to that
  // without a check.
  TcxCustomEditPropertiesClass GetPropertiesClass() const override;
};
