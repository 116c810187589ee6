// The sub-menu editor: a caption strip under which the item links of a menu
// are shown as an open sub-menu that can be edited by dragging. At most one
// lives in the process.
#pragma once

#include "platform/gui/Forms.h"

class TdxBarItemLinks;

class TdxBarSubMenuEditor : public TForm {
  DECLARE_CLASS(TdxBarSubMenuEditor, TForm)
  explicit TdxBarSubMenuEditor(TComponent* AOwner);

  TdxBarItemLinks* ItemLinks() const { return FItemLinks; }
  // Nil releases the editor; the links' owner is watched for its removal.
  void SetItemLinks(TdxBarItemLinks* AValue);
  // Frees the editor: deferred while it has a window.
  void Release();
  // Whether the editor is on its way out (closed or released, its free still
  // to come): it is not shown again.
  bool Releasing() const { return FReleasing; }
  // A releasing editor that a new one replaces lets go of its links and hides
  // at once, so that its free later takes nothing of the new one's.
  void Retire();

  void FormActivate(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void FormDestroy(TObject* Sender);

  void CreateParams(TCreateParams& Params) override;
  void WndProc(TMessage& Message) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  // The links' menu window placed directly below the editor.
  void PlaceSubMenu();
  // The menu of the links served now closed, if it is open.
  void HideSubMenu();
  TdxBarItemLinks* FItemLinks = nullptr;
  TComponent* FItemLinksOwner = nullptr;
  int FSubMenuWidth = 0;
  bool FReleasing = false;
};

TdxBarSubMenuEditor* dxBarGetSubMenuEditor();
void dxBarShowSubMenuEditor(TdxBarItemLinks* AItemLinks);
