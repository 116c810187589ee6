// The lookup model of a text editor: the current item (its key), the item
// highlighted in a list, the incremental search that completes typed text
// and stepping through the items by keys and wheel.
#pragma once

#include "editors/core/cxTextEditProperties.h"
#include "foundation/cxClassesComponents.h"
#include "foundation/cxContainerListBox.h"

class TcxCustomTextEdit;

// The owner-drawn list that shows lookup items in a popup: its strings are
// empty placeholders kept as many as the items; captions come from the
// editor's kind.
class TcxCustomEditListBox : public TcxCustomInnerListBox {
  DECLARE_CLASS(TcxCustomEditListBox, TcxCustomInnerListBox)
  explicit TcxCustomEditListBox(TComponent* AOwner);

  // ---- introduced, in slot order
  virtual bool DrawItemCustom(int, const TRect&, TOwnerDrawState) { return false; }
  virtual void GetItemCaption(int AIndex, String& AText);
  virtual void ApplyListStyle() {}
  virtual int GetHeight(int ARowCount, int AMaxHeight);
  virtual int GetItemHeight(int AIndex = -1);
  virtual int GetItemWidth(int AIndex);

  // The handle is tested first, so Windows is asked only about a window that exists. Before the
  // list has a window the answer is simply false.
  bool IsVisible() { return HandleAllocated() && IsWindowVisible(Handle()); }
  void SetScrollWidth(int AValue);
  void RebuildWindow() { RecreateWnd(); }
  void SetItemCount(int ACount);
  void SetItemIndex(int Value) override;
  // No per-item data is kept: SetItemData drops what it is given, and reading an item's data back
  // gives 0.
  NativeInt GetItemData(int) override { return 0; }
  void SetItemData(int, NativeInt) override {}
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void Click() override;

  // The text editor whose items the list shows.
  TcxCustomTextEdit* Edit() const { return FEdit; }
  // Stores the pointer and nothing else: the list takes no ownership of the editor, and the item
  // count is not brought in line with the new editor here.
  void SetEdit(TcxCustomTextEdit* AEdit) { FEdit = AEdit; }
  bool HotTrack() const { return FHotTrack; }
  void SetHotTrack(bool Value) { FHotTrack = Value; }
  TNotifyEvent OnSelectItem;

 protected:
  void DrawItem(int Index, TRect Rect, TOwnerDrawState State) override;
  void MeasureItem(int Index, int& Height) override;
  bool IsDefaultItemDrawing() override;
  void CreateWnd() override;
  void WndProc(TMessage& Message) override;
  // The wheel-lines setting (SPI_GETWHEELSCROLLLINES).
  virtual UINT WheelScrollLines();
  void DoSelectItem();

 private:
  // Null until SetEdit supplies an editor, so code that reaches the items through it must allow
  // for a list without one.
  TcxCustomTextEdit* FEdit = nullptr;
  bool FHotTrack = true;
  // The system list's inserts under way, and the line count asked for while
  // one runs (-1: none).
  int FSystemInserts = 0;
  int FPendingItemCount = -1;
};

DECLARE_ENUM(TcxEditLookupDataGoDirection, egdBegin, egdEnd, egdNext, egdPrev, egdPageUp, egdPageDown)

// {F49C5F08-7758-4362-A360-1DF02354E708}
class IcxTextEditLookupData {
 public:
  virtual bool CanResizeVisualArea(TSize& NewSize, int AMaxHeight, int AMaxWidth) = 0;
  virtual void CloseUp() = 0;
  virtual void Deinitialize() = 0;
  virtual void DropDown() = 0;
  virtual void DroppedDown(const String& AFindStr) = 0;
  virtual bool Find(const String& AText) = 0;
  virtual TWinControl* GetActiveControl() = 0;
  virtual Variant GetCurrentKey() = 0;
  virtual String GetDisplayText(const Variant& AKey) = 0;
  virtual TNotifyEvent GetOnCurrentKeyChanged() = 0;
  virtual void SetOnCurrentKeyChanged(const TNotifyEvent& Value) = 0;
  virtual TNotifyEvent GetOnSelectItem() = 0;
  virtual void SetOnSelectItem(const TNotifyEvent& Value) = 0;
  virtual TSize GetVisualAreaPreferredSize(int AMaxHeight, int AWidth) = 0;
  virtual void Go(TcxEditLookupDataGoDirection ADirection, bool ACircular) = 0;
  virtual void Initialize(TWinControl* AVisualControlsParent) = 0;
  virtual bool IsEmpty() = 0;
  virtual bool IsMouseOverList(const TPoint& P) = 0;
  // Both strings are passed by reference, so a caller must hand in variables that may be rewritten
  // and read the outcome from them.
  virtual bool Locate(String& AText, String& ATail, bool ANext) = 0;
  virtual void PositionVisualArea(const TRect& AClientRect) = 0;
  virtual void PropertiesChanged() = 0;
  virtual void SelectItem() = 0;
  virtual void SetCurrentKey(const Variant& AKey) = 0;
  virtual void TextChanged() = 0;

 protected:
  // Protected and not virtual, so a lookup object cannot be deleted through an interface pointer;
  // its lifetime is managed through the implementing class.
  ~IcxTextEditLookupData() = default;
};

// Here a key is an item index held as an integer, with -1 for no current item, although the
// interface passes keys as variants. The list box is optional, and the item count and texts come
// from virtual methods that descendants can replace.
class TcxCustomTextEditLookupData : public TcxInterfacedPersistent, public IcxTextEditLookupData {
  DECLARE_CLASS(TcxCustomTextEditLookupData, TcxInterfacedPersistent)
  explicit TcxCustomTextEditLookupData(TPersistent* AOwner);

  // ---- introduced, in slot order
  virtual void GetLookupItemText(int AIndex, String& AText);
  // IsEmpty is decided by this count, so an override that draws its items from another source
  // changes that answer too.
  virtual int CountLookupItems();
  // The list box class; none in the base: no list.
  virtual TClassOf<TcxCustomEditListBox, TComponent*> GetListBoxClass() const { return nullptr; }
  virtual void TakeItemIndexFromList(TObject*);
  // Locate comes here with ATextChanged false. An override must keep to the by-reference use of
  // both strings, since Locate passes its caller's variables straight through.
  virtual bool FindMatchingItem(String& AText, String& ATail, bool ANext, bool ATextChanged);
  virtual void UpdateListItemCount();

  // ---- IcxTextEditLookupData
  bool CanResizeVisualArea(TSize&, int, int) override { return true; }
  void CloseUp() override;
  void Deinitialize() override {}
  void DropDown() override {}
  void DroppedDown(const String&) override {}
  // FindItemByText answers -1 for no match, so index 0 counts as found. The index itself is not
  // handed on to the caller.
  bool Find(const String& AText) override { return FindItemByText(AText) != -1; }
  // Null while there is no list: this class names no list box class, and ListFreed clears the
  // pointer when the list is destroyed first.
  TWinControl* GetActiveControl() override { return FList; }
  // With no current item this gives a variant holding -1, not Null, so a test for Null does not
  // detect that state.
  Variant GetCurrentKey() override { return Variant(FCurrentKey); }
  String GetDisplayText(const Variant& AKey) override;
  TNotifyEvent GetOnCurrentKeyChanged() override { return FOnCurrentKeyChanged; }
  void SetOnCurrentKeyChanged(const TNotifyEvent& Value) override { FOnCurrentKeyChanged = Value; }
  TNotifyEvent GetOnSelectItem() override { return FOnSelectItem; }
  void SetOnSelectItem(const TNotifyEvent& Value) override { FOnSelectItem = Value; }
  TSize GetVisualAreaPreferredSize(int, int) override { return TSize(); }
  void Go(TcxEditLookupDataGoDirection ADirection, bool ACircular) override;
  void Initialize(TWinControl* AVisualControlsParent) override;
  bool IsEmpty() override { return CountLookupItems() == 0; }
  bool IsMouseOverList(const TPoint& P) override;
  bool Locate(String& AText, String& ATail, bool ANext) override {
    return FindMatchingItem(AText, ATail, ANext, false);
  }
  void PositionVisualArea(const TRect& AClientRect) override;
  void PropertiesChanged() override;
  void SelectItem() override;
  void SetCurrentKey(const Variant& AKey) override;
  void TextChanged() override;

  TcxCustomTextEdit* OwnerEdit() const;
  TcxCustomTextEditProperties* OwnerActiveProperties() const;
  int ItemIndex() const { return FItemIndex; }
  TcxCustomEditListBox* List() const { return FList; }
  ~TcxCustomTextEditLookupData() override;

 protected:
  void InternalSetCurrentKey(int AIndex);
  virtual void SetListItemIndex(int AIndex);
  int FindItemByText(const String& AText);
  void DoSelectItem();
  bool IsEditModeSwitching() const;

  int FCurrentKey = -1;
  // Kept apart from FCurrentKey, so the highlighted item can differ from the current one; -1 means
  // no item.
  int FItemIndex = -1;
  // May become null during this object's life, because ListFreed resets it; test it before use.
  TcxCustomEditListBox* FList = nullptr;
  TPersistent* FOwner;

 private:
  // The list belongs to its parent's owner, which may free it first.
  void ListFreed(TComponent* AComponent) {
    // The comparison keeps a notice about some other component from clearing a list that is still
    // in use.
    if (AComponent == FList) FList = nullptr;
  }
  TcxFreeNotificator* FListNotificator = nullptr;
  TNotifyEvent FOnCurrentKeyChanged;
  TNotifyEvent FOnSelectItem;
};
