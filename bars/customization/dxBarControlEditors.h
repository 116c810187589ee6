// The add commands of a customization popup (control editors) and what a
// kind of bar offers and forbids there (design helpers). Both are classes
// whose operations need no state: the design controller keeps their class
// references and makes a short-lived instance to ask one.
#pragma once

#include "bars/model/dxBarSelection.h"
#include "platform/core/System.h"

#include <vector>

class TdxBarItemLink;
class TdxBarItemLinks;

class TdxBarControlEditor : public TObject {
  DECLARE_CLASS(TdxBarControlEditor, TObject)
  TdxBarControlEditor() = default;
  // The item class a click on the entry with that caption creates.
  virtual TClass ItemClassForEntry(const String& ACaption);
  virtual void GetEntryCaption(String& ACaption);
  // Completes the entry once it is in the popup.
  virtual void SetUpEntry(TdxBarItemLink* AEntryLink);
  // The item class of the entry itself: a button or a sub-menu.
  virtual TClass EntryItemClass();
  // A link just added through an entry.
  virtual void AdjustAddedLink(TdxBarItemLink* ALink, const String& ACaption);
  // Adds the editor's entry to the popup's links.
  virtual void InitCustomizationPopup(TdxBarItemLinks* AItemLinks);
  // The click of every add entry: a new item after the customized link.
  void AddItemClick(TObject* AEntry);
};

class TdxAddSubItemEditor : public TdxBarControlEditor {
  DECLARE_CLASS(TdxAddSubItemEditor, TdxBarControlEditor)
  TClass ItemClassForEntry(const String& ACaption) override;
  void GetEntryCaption(String& ACaption) override;
  TClass EntryItemClass() override;
  void SetUpEntry(TdxBarItemLink* AEntryLink) override;
};

class TdxAddButtonEditor : public TdxAddSubItemEditor {
  DECLARE_CLASS(TdxAddButtonEditor, TdxAddSubItemEditor)
  TClass ItemClassForEntry(const String& ACaption) override;
  void GetEntryCaption(String& ACaption) override;
};

class TdxAddLargeButtonEditor : public TdxAddSubItemEditor {
  DECLARE_CLASS(TdxAddLargeButtonEditor, TdxAddSubItemEditor)
  TClass ItemClassForEntry(const String& ACaption) override;
  void GetEntryCaption(String& ACaption) override;
};

class TdxAddSeparatorEditor : public TdxAddSubItemEditor {
  DECLARE_CLASS(TdxAddSeparatorEditor, TdxAddSubItemEditor)
  TClass ItemClassForEntry(const String& ACaption) override;
  void GetEntryCaption(String& ACaption) override;
};

// "Add Item": a sub-menu with one entry per item class the add lists offer.
class TdxItemsEditorEx : public TdxBarControlEditor {
  DECLARE_CLASS(TdxItemsEditorEx, TdxBarControlEditor)
  // The registered class of that name, nil when none.
  TClass ItemClassForEntry(const String& ACaption) override;
  void GetEntryCaption(String& ACaption) override;
  TClass EntryItemClass() override;
  void SetUpEntry(TdxBarItemLink* AEntryLink) override;
  virtual void AddItemClassEntries(TdxBarItemLinks* AItemLinks);
};

class TCustomdxBarControlDesignHelper : public TObject {
  DECLARE_CLASS(TCustomdxBarControlDesignHelper, TObject)
  TCustomdxBarControlDesignHelper() = default;
  virtual bool CanDynamicallyChangeViewLevels() { return false; }
  void FilterItemActions(TdxBarCustomizationActions& AActions);
  // Appends the editor classes the bar offers.
  virtual void GetEditors(std::vector<TClass>& AEditors);
  virtual TdxBarCustomizationActions GetForbiddenActions();
};

// Toolbars: paint styles may change.
class TdxBarControlDesignHelper : public TCustomdxBarControlDesignHelper {
  DECLARE_CLASS(TdxBarControlDesignHelper, TCustomdxBarControlDesignHelper)
  TdxBarCustomizationActions GetForbiddenActions() override;
};

// Menus: separators may be added and the recent list changed.
class TdxBarSubMenuControlDesignHelper : public TCustomdxBarControlDesignHelper {
  DECLARE_CLASS(TdxBarSubMenuControlDesignHelper, TCustomdxBarControlDesignHelper)
  void GetEditors(std::vector<TClass>& AEditors) override;
  TdxBarCustomizationActions GetForbiddenActions() override;
};

// The application menu: a menu whose entries keep their places.
class TdxBarApplicationMenuControlDesignHelper : public TCustomdxBarControlDesignHelper {
  DECLARE_CLASS(TdxBarApplicationMenuControlDesignHelper, TCustomdxBarControlDesignHelper)
};

// The process's instance of an editor class (nil for nil or a class of
// another family): entries bind their clicks to it. Freed at shutdown.
TdxBarControlEditor* dxBarControlEditorInstance(TClass AEditorClass);
// A short-lived instance of a helper class (nil for nil or a class of another family).
TObjectPtr<TCustomdxBarControlDesignHelper> dxBarMakeDesignHelper(TClass AHelperClass);

// Registers the editors and helpers with the design controller (made now
// when there is none yet), and withdraws them.
void dxBarControlEditorsInitialize();
void dxBarControlEditorsFinalize();
