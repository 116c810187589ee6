// The toolbar and menu item that hosts an editor of any kind: it keeps the
// editor's settings (its own properties object, or those of an editor
// repository item) and the value, and owns no editor window. Its controls
// paint the editor without a window and borrow a shared in-place editor while
// they have the focus.
#pragma once

#include "bars/customization/dxBarControlEditors.h"
#include "bars/model/dxBarEditItems.h"
#include "editors/core/cxEditProperties.h"
#include "editors/core/cxEditRepositoryItems.h"
#include "foundation/cxClasses.h"
#include "platform/core/Variants.h"

#include <utility>

class TcxCustomEditData;
class TcxEditStyle;
class TcxInplaceEditList;
class TcxObjectLink;
class TdxBarManager;
class TdxBarPainter;
class TFont;

class TcxCustomBarEditItem : public TdxCustomBarEdit, public IcxEditRepositoryItemListener {
  DECLARE_CLASS(TcxCustomBarEditItem, TdxCustomBarEdit)
  explicit TcxCustomBarEditItem(TComponent* AOwner);
  void BeforeDestruction() override;
  ~TcxCustomBarEditItem() override;

  // The base assignment; from another edit item also its own properties.
  void Assign(TPersistent* ASource) override;
  // The effective properties: the repository item's, else the own ones; their
  // default-values provider is detached first. Never null after construction.
  TcxCustomEditProperties* GetProperties();

  const Variant& EditValue() const { return FEditValue; }
  // Nothing when the properties compare values and the new one matches the
  // stored one strictly; otherwise stored, OnChange, unfocused controls repainted.
  void SetEditValue(const Variant& AValue);
  // The value being edited in the current link's control, else EditValue.
  Variant CurEditValue();

  TcxCustomEditPropertiesClass PropertiesClass() const;
  void SetPropertiesClass(TcxCustomEditPropertiesClass AValue);
  String PropertiesClassName() const;
  // Looked up in the editor properties registry; an unknown name clears the class.
  void SetPropertiesClassName(const String& AValue);
  TcxCustomEditProperties* Properties() const { return FProperties; }
  // Copies into the own properties object; it is never replaced.
  void SetProperties(TcxCustomEditProperties* AValue);
  TcxEditRepositoryItem* RepositoryItem() const { return FRepositoryItem; }
  void SetRepositoryItem(TcxEditRepositoryItem* AValue);
  int Height() const { return FHeight; }
  void SetHeight(int AValue);
  bool BarStyleDropDownButton() const { return FBarStyleDropDownButton; }
  void SetBarStyleDropDownButton(bool AValue);
  TcxCustomEditData*& EditData() { return FEditData; }

  // Queries on the effective properties.
  bool IsEditable();
  // The editor shows its own caption (a check box) instead of an edit field.
  bool IsCaptionStyle();
  // One visible button, a drop-down arrow on the right (nil: the effective properties).
  bool HasSingleDropDownButton(TcxCustomEditProperties* AProperties = nullptr);
  bool IsDropDownButtonStyle();
  bool IsBlobEditValue();

  // The effective properties changed: editor state dropped, value kind checked, bars repainted.
  virtual void PropertiesChanged();
  // The in-place editor's value-change handler while a control that cannot take
  // the focus left it behind: every change goes straight into the item.
  void EditValueChangedHandler(TObject* Sender);
  // Binds that handler on AEdit's own properties, keeping the one they had to
  // run first. The editor is shared and outlives the item: freeing the item
  // takes the binding off again.
  void RouteEditValueChangesFrom(TcxCustomEdit* AEdit);

  void DrawInCommandList(TCanvas* ACanvas, const TRect& ARect, bool ASelected) override;
  void DrawCommandListBackground(TCanvas* ACanvas, const TRect& ARect, bool ASelected) override;
  bool CanAccelerateLink(TdxBarItemLink* ALink) override;
  // The button control on vertical bars, the editor-painting control elsewhere.
  TClass GetItemControlClass(bool AIsVertical) override;
  // The click runs first; without OnClick the value dialog of the clicked link opens.
  void DoClick() override;

  // IcxEditRepositoryItemListener
  void ItemRemoved(TcxEditRepositoryItem* Sender) override;
  void PropertiesChanged(TcxEditRepositoryItem* Sender) override;

  // An event slot the stored definitions keep; nothing here calls it.
  TNotifyEvent PropertiesEvents() const { return FPropertiesEvents; }
  void SetPropertiesEvents(TNotifyEvent AValue) { FPropertiesEvents = AValue; }

 protected:
  void DefineProperties(TFiler* AFiler) override;

 private:
  void ResolveProperties();
  void UpdatePropertiesSource();
  void CheckEditValueKind();
  void StopRoutingEditValueChanges();
  void OwnPropertiesChanged(TObject* Sender);
  bool EditValueStored(TFiler* AFiler);
  void ReadEditValue(TReader* AReader);
  void WriteEditValue(TWriter* AWriter);
  void ReadBinaryEditValue(TStream* AStream);
  void WriteBinaryEditValue(TStream* AStream);

  TcxCustomEditData* FEditData = nullptr;
  Variant FEditValue;
  int FHeight = 0;
  bool FPrevIsBlobEditValue = false;
  TNotifyEvent FPrevOnEditValueChanged;
  TcxObjectLink* FEditValueChangesSource = nullptr;
  TcxCustomEditProperties* FProperties = nullptr;
  TNotifyEvent FPropertiesEvents;
  TcxCustomEditProperties* FPropertiesValue = nullptr;
  TcxEditRepositoryItem* FRepositoryItem = nullptr;
  TcxEditRepositoryItem* FRepositoryItemValue = nullptr;
  bool FBarStyleDropDownButton = true;
};

class TcxBarEditItem : public TcxCustomBarEditItem {
  DECLARE_CLASS(TcxBarEditItem, TcxCustomBarEditItem)
  using TcxCustomBarEditItem::TcxCustomBarEditItem;
};

// "Add cxEditItem" in a customization popup: one entry per registered editor
// kind, each adding a bar edit item of that kind.
class TcxItemsEditorEx : public TdxItemsEditorEx {
  DECLARE_CLASS(TcxItemsEditorEx, TdxItemsEditorEx)
  TClass ItemClassForEntry(const String& ACaption) override;
  void GetEntryCaption(String& ACaption) override;
  void AddItemClassEntries(TdxBarItemLinks* AItemLinks) override;
  // The new item's kind is the registered kind of the entry's caption.
  void AdjustAddedLink(TdxBarItemLink* ALink, const String& ACaption) override;
};

// The one text repository item that gives an item with neither a repository
// item nor own properties its text-editor settings; made on first use.
TcxEditRepositoryItem* cxBarEditItemDefaultRepositoryItem();
// The in-place editors the item controls borrow, one per properties class.
TcxInplaceEditList* cxBarEditItemInplaceEditors();
// The one edit style of the items' painting, filled for these values: the bar
// painter's look (or, without one, the manager's), flat turned ultra-flat for
// an unselected editor with buttons, gradient buttons, no button transparency.
TcxEditStyle* cxBarEditItemGetEditStyle(TcxCustomEditProperties* AProperties, TdxBarManager* ABarManager,
                                        const TdxBarPainter* APainter, bool ADrawSelected, TColor ATextColor,
                                        TColor AColor, TFont* AFont);

// The shared editor's events reach the item through relays that first run the
// handler they replaced (the editor's own, or that of the item's settings).
// That handler may free the item, its link and control, the bar, or the
// editor: runs it, and tells whether the relay may go on, that is whether its
// owner (the item or the control) and the editor are both still there.
template <class THandler, class... TArgs>
bool cxBarEditItemRunReplacedHandler(TObject* AOwner, TObject* AEdit, const THandler& AHandler, TArgs&&... AArgs) {
  if (!AHandler) return true;
  TcxObjectLinkScope owner(AOwner), edit(AEdit);
  AHandler(std::forward<TArgs>(AArgs)...);
  return owner.Alive() && (!AEdit || edit.Alive());
}

// The modal "Enter value" dialog for the item's value, built anew each time
// from an editor of the item's kind; true when closed with OK, and then the
// entered value is the item's.
bool cxBarEditItemShowValueDialog(TcxCustomBarEditItem* AItem, TdxBarItemLink* ALink);

void cxBarEditItemInitialize();
void cxBarEditItemFinalize();
