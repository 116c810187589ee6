// The list boxes of the customization form's toolbars, categories and
// commands are filled and kept up to date by these helpers: each takes over
// its list box's window procedure and answers the form's list messages.
#pragma once

#include "bars/customization/dxBarCustomizationFormPainter.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Messaging.h"

class TListBox;
class TdxBarManager;
class TdxBarCustomCustomizationForm;
class TdxBarItem;

class TdxBarCustomizationFormListBoxHelper : public TObject {
  DECLARE_CLASS(TdxBarCustomizationFormListBoxHelper, TObject)
  TdxBarCustomizationFormListBoxHelper(TdxBarCustomCustomizationForm* AOwner, TListBox* AListBox);
  ~TdxBarCustomizationFormListBoxHelper() override;

  TListBox* ListBox() const { return FListBox; }
  const TWndMethod& OldWndProc() const { return FOldWndProc; }
  TdxBarCustomCustomizationForm* Owner() const { return FOwner; }
  TdxBarManager* BarManager() const;
  TdxBarCustomizationFormPainterClass PainterClass() const;

  // The list box's window procedure; the list messages first, then the old one.
  virtual void WndProc(TMessage& Message);

 protected:
  // Refills the list from the model.
  virtual void Fill() {}
  // The text of the object's row.
  virtual String RowText(TObject* AObject);
  // The Enabled state of the actions that belong to this list.
  virtual void UpdateEvents() {}
  // Selects the rows of the designer's selection.
  virtual void SynchronizeSelection();

 private:
  TListBox* FListBox;
  TWndMethod FOldWndProc;
  TdxBarCustomCustomizationForm* FOwner;
};

class TdxBarCustomizationFormBarListHelper : public TdxBarCustomizationFormListBoxHelper {
  DECLARE_CLASS(TdxBarCustomizationFormBarListHelper, TdxBarCustomizationFormListBoxHelper)
  TdxBarCustomizationFormBarListHelper(TdxBarCustomCustomizationForm* AOwner, TListBox* AListBox);
  void WndProc(TMessage& Message) override;
  // Shows or hides the toolbar of the row; one that may not be closed beeps.
  void ToggleRow(int ARow);

 protected:
  void Fill() override;
  void UpdateEvents() override;
  // A single press inside a row's check square, or a double click outside
  // it, toggles that toolbar (so a double click toggles it exactly once).
  void MouseDown(TPoint APoint, bool ADoubleClick);
  bool KeyDown(Word AKey);
};

class TdxBarCustomizationFormCategoryListHelper : public TdxBarCustomizationFormListBoxHelper {
  DECLARE_CLASS(TdxBarCustomizationFormCategoryListHelper, TdxBarCustomizationFormListBoxHelper)
  TdxBarCustomizationFormCategoryListHelper(TdxBarCustomCustomizationForm* AOwner, TListBox* AListBox);
  // Ends a drag of the list that is still on and takes its handlers back.
  ~TdxBarCustomizationFormCategoryListHelper() override;
  void WndProc(TMessage& Message) override;

 protected:
  void Fill() override;
  // Categories are no objects of the designer: the list keeps its own row.
  void SynchronizeSelection() override {}
  // The list's mouse-down event: it runs inside the list's own handling of
  // the press, so a drag mode switched to automatic there starts the drag
  // with this very press.
  void MouseDown(TObject* Sender, TMouseButton AButton, TShiftState AShift, int X, int Y);
  bool KeyDown(Word AKey, TShiftState AShift);
  // Dragging a category over another row moves it there (design time).
  void DragOver(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept);
  void EndDrag(TObject* Sender, TObject* Target, int X, int Y);

 private:
  int FDraggingCategoryIndex = -1;
};

class TdxBarCustomizationFormItemsListHelper : public TdxBarCustomizationFormListBoxHelper {
  DECLARE_CLASS(TdxBarCustomizationFormItemsListHelper, TdxBarCustomizationFormListBoxHelper)
  TdxBarCustomizationFormItemsListHelper(TdxBarCustomCustomizationForm* AOwner, TListBox* AListBox);
  void WndProc(TMessage& Message) override;

 protected:
  void Fill() override;
  void UpdateEvents() override;
  // A press selects (the right button: the row under it alone) and hands the
  // selection to the designer; a left press that the platform sees become a
  // drag drags the single selected command onto the bars.
  void MouseDown(TMouseButton AButton, TPoint APoint);
  void MouseUp(TMouseButton AButton, TPoint APoint);
  // True when the key was taken.
  bool KeyDown(Word AKey, TShiftState AShift);

 private:
  TdxBarItem* SingleSelectedItem();
};
