// The designer of a manager whose customization form is open at run time:
// the form's lists select through it. It keeps at most one toolbar and one
// other object selected, so a command can be picked while a toolbar stays
// selected.
#pragma once

#include "bars/model/dxBarSelection.h"
#include "platform/core/System.h"

class TcxComponentList;

class TdxBarRunTimeSelectionController : public TObject, public IdxBarDesigner {
  DECLARE_CLASS(TdxBarRunTimeSelectionController, TObject)
  TdxBarRunTimeSelectionController();
  ~TdxBarRunTimeSelectionController() override;

  bool CanDeleteComponent(TComponent*) override { return true; }
  TdxBarSelectionStatus GetSelectionStatus(TPersistent* AObject) override;
  void SelectObject(TPersistent* AObject, TdxBarSelectionOperation AOperation) override;
  String UniqueName(const String&) override { return String(); }
  void ShowDefaultEventHandler(TComponent*) override {}
  void GetSelection(TdxObjectList* AList) override;

  bool IsComponentSelected(TPersistent* AComponent);
  // soAdd and soExclusive replace the selected object of the same family
  // (toolbars, or everything else); soExclude does nothing.
  void SelectComponent(TPersistent* AComponent, TdxBarSelectionOperation ASelectionOperation);
  // Selects each object in turn; one change event for the whole list.
  void SetSelection(TdxObjectList* AList);
  int SelectionCount() const;

  // Fires after each change of the selection list.
  const TNotifyEvent& OnSelectionChanged() const { return FOnSelectionChanged; }
  void SetOnSelectionChanged(const TNotifyEvent& AValue) { FOnSelectionChanged = AValue; }

 private:
  void SelectionListChanged(TObject* Sender, TComponent* AComponent, TcxComponentCollectionNotification AAction);
  void SelectionListNotify(TObject* Sender, TComponent* AComponent, TListNotification AAction);
  void Select(TPersistent* AComponent);
  TcxComponentList* FSelectionList = nullptr;
  TNotifyEvent FOnSelectionChanged;
};
