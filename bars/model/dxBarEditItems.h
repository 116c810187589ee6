// Items whose controls host a real edit window on a toolbar or in a menu:
// text edits, combos with a drop-down window the application supplies, and
// combos with a list of their own. The item keeps the committed value (Text,
// ItemIndex); the control being edited keeps the value being typed, and the
// item reaches it through its current link.
#pragma once

#include "bars/model/dxBarItem.h"
#include "platform/gui/Controls.h"
#include "platform/gui/OwnerDrawState.h"

#include <functional>
#include <vector>

class TCustomListBox;
class TStringList;
class TStrings;

// What a window item asks of the control that hosts its window; the bar
// windows' layer implements it.
class IdxBarWindowItemControl {
 public:
  // The window holds the keyboard focus for editing.
  virtual bool IsWindowFocused() = 0;
  virtual String EditedText() = 0;
  // Puts a text into the window without committing it.
  virtual void SetEditedText(const String& AValue) = 0;
  // Whether the window of the control's bar is shown.
  virtual bool BarWindowShown() = 0;
  // The bar takes its focus on the control, and the control is pressed.
  virtual void FocusFromItem() = 0;
  // The painter of the control's bar draws the edit's text area.
  virtual void PaintEditInterior(TCanvas* ACanvas, const TRect& ARect, const String& AText) = 0;
  // The list takes the control's edit font and the painter's edit colours.
  virtual void ApplyEditLook(TCustomListBox* AList) = 0;
  // The bar window of the control, nil without one.
  virtual TWinControl* BarWindowControl() = 0;
  virtual TdxBarPainterClass ControlPainter() = 0;

 protected:
  ~IdxBarWindowItemControl() = default;
};

// A combo's control: its drop-down state.
class IdxBarComboItemControl {
 public:
  virtual bool ComboDroppedDown() = 0;
  virtual void SetComboDroppedDown(bool AValue) = 0;
  // The line of the item's list the control shows while it is edited.
  virtual int LocalLineIndex() = 0;
  // Shows the line in the window (its text replaces the edited one).
  virtual void SetLocalLineIndex(int AValue) = 0;
  // Remembers the line the edited text stands for, leaving the text alone.
  virtual void StoreLocalLineIndex(int AValue) = 0;

 protected:
  ~IdxBarComboItemControl() = default;
};

// What the drop-down list asks of the combo item that owns it.
class IdxBarDropDownListCombo {
 public:
  // The entry is chosen: the combo's ItemIndex becomes it.
  virtual void ChooseListEntry(int AIndex) = 0;
  // The list moved its selection itself: the combo control of the current
  // link shows the entry without committing it.
  virtual void PreviewListEntry(int AIndex) = 0;

 protected:
  ~IdxBarDropDownListCombo() = default;
};

// The drop-down list of list combos lives in the bar windows' layer; its
// start-up fills these.
struct TdxBarComboListSeam {
  TCustomListBox* (*Make)(TdxBarItem* ACombo) = nullptr;
  void (*SetWaitForCapture)(TCustomListBox* AList, bool AValue) = nullptr;
  // The painter of the bar that shows the combo's current link.
  TdxBarPainterClass (*Painter)(TCustomListBox* AList) = nullptr;
  // A line of the list (AIndex -1: AText) drawn by the painter.
  void (*DrawLine)(TdxBarPainterClass APainter, TCanvas* ACanvas, const String& AText, TStrings* AItems, int AIndex,
                   const TRect& ARect, bool AInteriorIsDrawing) = nullptr;
};
TdxBarComboListSeam& dxBarComboListSeam();

class TdxBarWindowItem : public TdxBarItem {
  DECLARE_CLASS(TdxBarWindowItem, TdxBarItem)
  explicit TdxBarWindowItem(TComponent* AOwner) : TdxBarItem(AOwner) {}

  virtual String Text() { return FText; }
  virtual void SetText(const String& AValue);
  // The first window control (on a shown bar when asked) takes the focus.
  virtual void SetFocus(bool ACheckBarControlVisibility = false);
  // The current link while its control's window holds the focus, else nil.
  TdxBarItemLink* FocusedItemLink() const;
  // True: the control shows no edit field.
  bool EmptyWindow() const { return FEmptyWindow; }

  bool CanClickByShortCut() override { return false; }
  TClass GetItemControlClass(bool AIsVertical) override;
  bool LinksTakeItemWidth() override { return true; }

  // The item controls report through these.
  virtual void FireChange();
  virtual void FireCurChange();
  void FireEnter();
  void FireExit();
  void FireKeyDown(Word& AKey, TShiftState AShift);
  void FireKeyPress(Char& AKey);
  void FireKeyUp(Word& AKey, TShiftState AShift);

  TNotifyEvent OnChange;
  TNotifyEvent OnCurChange;
  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;
  TKeyEvent OnKeyDown;
  TKeyPressEvent OnKeyPress;
  TKeyEvent OnKeyUp;

 protected:
  // The window control of the current link, nil without one.
  IdxBarWindowItemControl* CurWindowControl() const;
  // The item's own text rule: store, repaint, notify.
  void StoreText(const String& AValue);

  bool FEmptyWindow = false;
  String FText;
};

class TdxCustomBarEdit : public TdxBarWindowItem {
  DECLARE_CLASS(TdxCustomBarEdit, TdxBarWindowItem)
  explicit TdxCustomBarEdit(TComponent* AOwner);

  int Width() override { return FEditWidth; }
  // Values of 0 or below are ignored; no change notice while loading.
  void SetWidth(int AValue) override;
  int StyleCount() override { return 2; }
  TcxStyle* StyleEdit() const;
  void SetStyleEdit(TcxStyle* AValue);
  // The view parameters of the edit style, as GetStyleViewParams gives those of Style.
  void GetEditStyleViewParams(TcxViewParams& AParams);
  bool CanAccelerateLink(TdxBarItemLink* ALink) override;
  void ReadState(TReader* AReader) override;
  // An edit-like entry.
  void DrawInCommandList(TCanvas* ACanvas, const TRect& ARect, bool ASelected) override;

 private:
  bool FGlyphLoaded = false;
  int FEditWidth = 0;
};

class TdxBarEdit : public TdxCustomBarEdit {
  DECLARE_CLASS(TdxBarEdit, TdxCustomBarEdit)
  using TdxCustomBarEdit::TdxCustomBarEdit;

  int MaxLength() const { return FMaxLength; }
  void SetMaxLength(int AValue) { FMaxLength = AValue > 0 ? AValue : 0; }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool AValue) { FReadOnly = AValue; }
  // The text being edited in the current link's control, else Text.
  String CurText();
  void SetCurText(const String& AValue);
  // Draws the edit's text area of a control of the item.
  virtual void DrawEditInterior(TdxBarItemControlBase* AControl, TCanvas* ACanvas, TdxBarItemLink* ALink,
                                const TRect& ARect);

 private:
  int FMaxLength = 0;
  bool FReadOnly = false;
};

using TdxBarCheckKeyForDropDownWindowEvent =
    TClosure<void(TObject* Sender, Word AKey, TShiftState AShift, bool& AAcceptKey)>;
using TdxBarGetDropDownWindowEvent = TClosure<void(TObject* Sender, HWND& AWindow)>;

// Where a drop-down window of that size goes for an item of that size: below
// the item at APoint, or (ABeside: menus and vertical bars) beside it; kept
// inside the work area, opened above or on the left where there is more room.
TPoint dxBarFitDropDownToWorkArea(TPoint APoint, TSize AWindow, TSize AItem, const TRect& AWorkArea, bool ABeside);

class TCustomdxBarCombo : public TdxBarEdit {
  DECLARE_CLASS(TCustomdxBarCombo, TdxBarEdit)
  using TdxBarEdit::TdxBarEdit;

  bool ShowEditor() const { return !FEmptyWindow; }
  void SetShowEditor(bool AValue);
  bool DroppedDown();
  void SetDroppedDown(bool AValue);

  virtual bool IsDropDownWindowKey(Word AKey, TShiftState AShift);
  // The window OnGetDropDownWindow gives, nil when unset.
  virtual HWND DropDownWindow();
  virtual void PrepareDropDownWindow() {}
  virtual void AfterDropDown() {}
  virtual void CloseUp();
  // Opens the drop-down window at a screen point (below the control, or
  // beside it in a menu or on a vertical bar).
  virtual void DropDownAt(int X, int Y);
  // The window the last drop-down placed and showed, nil once it closed up.
  // Questions that must not run user code (the menus' mouse and focus checks)
  // answer from it instead of asking OnGetDropDownWindow again.
  HWND ShownDropDownWindow() const { return FShownDropDownWindow; }

  TdxBarCheckKeyForDropDownWindowEvent OnCheckKeyForDropDownWindow;
  TNotifyEvent OnCloseUp;
  TNotifyEvent OnDropDown;
  TdxBarGetDropDownWindowEvent OnGetDropDownWindow;

  // A combo-like entry.
  void DrawInCommandList(TCanvas* ACanvas, const TRect& ARect, bool ASelected) override;
 protected:
  IdxBarComboItemControl* CurComboControl() const;
  // On a menu or a vertical bar the drop-down opens beside the item.
  bool OpensBeside() const;
  // Whether the drop-down under way may go on after the user code it ran
  // (OnDropDown, OnGetDropDownWindow, the lines' heights, their drawing):
  // the item's current link and that link's control are still the ones it
  // began with, the control still stands dropped down, and what drops is
  // still in place. The caller checks first that the item itself survived.
  // True outside a drop-down.
  bool DropDownGoesOn();
  // What drops is still where the drop-down put it (a list combo: its list in
  // the bar window of the control it drops from).
  virtual bool DropDownPlaceKept() { return true; }
  // A drop-down that cannot go on undoes what it began: the control it began
  // from closes up when it still stands dropped down (user code: the caller
  // returns right after), else nothing it showed stays shown.
  virtual void AbandonDropDown();

 private:
  // What a drop-down under way began with; drop-downs nest when user code
  // on the way drops the item down again.
  struct TDropDownStart {
    TObjectWatch Link;
    TObjectWatch Control;
    bool HadLink = false;
    bool ControlDroppedDown = false;
    TDropDownStart* Outer = nullptr;
  };
  HWND FShownDropDownWindow = nullptr;
  TDropDownStart* FDropDownStart = nullptr;
};

using TdxBarDrawItemEvent = TClosure<void(TObject* Sender, int AIndex, const TRect& ARect, TOwnerDrawState AState)>;
using TdxBarMeasureItemEvent = TClosure<void(TObject* Sender, int AIndex, int& AHeight)>;

// The first line that shares the longest leading part with the text (case
// ignored); a line that starts with the whole text ends the search, so empty
// text answers the first line; -1 when no line starts like it.
int dxBarFindPrefixMatch(TStrings* AItems, const String& AText);

class TdxBarCustomCombo : public TCustomdxBarCombo, public IdxBarDropDownListCombo {
  DECLARE_CLASS(TdxBarCustomCombo, TCustomdxBarCombo)
  explicit TdxBarCustomCombo(TComponent* AOwner);
  ~TdxBarCustomCombo() override;
  void BeforeDestruction() override;

  int DropDownCount() const { return FDropDownCount; }
  void SetDropDownCount(int AValue) { FDropDownCount = AValue; }
  int DropDownWidth() const { return FDropDownWidth; }
  void SetDropDownWidth(int AValue) { FDropDownWidth = AValue; }
  int ItemHeight() const { return FItemHeight; }
  void SetItemHeight(int AValue) { FItemHeight = AValue; }
  int ItemIndex() const { return FItemIndex; }
  void SetItemIndex(int AValue);
  TStrings* Items() const;
  void SetItems(TStrings* AValue);
  bool Sorted() const { return FSorted; }
  void SetSorted(bool AValue);
  int CurItemIndex();
  void SetCurItemIndex(int AValue);
  TCustomListBox* ListBox() const { return FListBox; }
  bool InteriorIsDrawing() const { return FInteriorIsDrawing; }

  void SetText(const String& AValue) override;
  void FireCurChange() override;
  bool IsDropDownWindowKey(Word AKey, TShiftState AShift) override;
  HWND DropDownWindow() override;
  void PrepareDropDownWindow() override;
  void AfterDropDown() override;
  void CloseUp() override;
  void DropDownAt(int X, int Y) override;
  void DrawEditInterior(TdxBarItemControlBase* AControl, TCanvas* ACanvas, TdxBarItemLink* ALink,
                        const TRect& ARect) override;

  virtual void DrawListItem(TdxBarPainterClass APainter, int AIndex, TOwnerDrawState AState, const TRect& ARect);
  virtual TCanvas* Canvas();
  virtual int CalcDropDownWidth();
  virtual void MeasureListItemHeight(int AIndex, int& AHeight);
  virtual void MeasureListItemWidth(int AIndex, int& AWidth);
  // The current link's control takes the line matching its edited text;
  // an open list follows.
  void SyncListBoxWithText();
  // IdxBarDropDownListCombo
  void ChooseListEntry(int AIndex) override { SetItemIndex(AIndex); }
  void PreviewListEntry(int AIndex) override;
  void Notification(TComponent* AComponent, TOperation AOperation) override;

 protected:
  bool DropDownPlaceKept() override;
  void AbandonDropDown() override;

 public:
  TdxBarDrawItemEvent OnDrawItem;
  TdxBarMeasureItemEvent OnMeasureItem;

 private:
  void HandleItemsChanged(TObject* ASender);
  void ApplyEditLookToListBox();
  void ListDrawItem(TWinControl* AControl, int AIndex, TRect ARect, TOwnerDrawState AState);
  void ListMeasureItem(TWinControl* AControl, int AIndex, int& AHeight);
  int DefaultListItemHeight();
  bool MoreLinesThanDropDownCount() const;
  bool ListBoxShown() const;
  bool MeasureLines(const std::function<bool()>& AGoesOn);
  void PutLinesInListBox();
  void RefreshShownListBox();
  void SetListBoxHost(TWinControl* AHost);
  void TakeBackListBox();

  int FDropDownCount = 8;
  int FDropDownWidth = 0;
  bool FInteriorIsDrawing = false;
  int FItemHeight = 0;
  int FItemIndex = -1;
  TStringList* FItems = nullptr;
  TCustomListBox* FListBox = nullptr;
  // The bar window the list is lent to while it is down.
  TWinControl* FListBoxHost = nullptr;
  bool FSorted = false;
  TCanvas* FCanvas = nullptr;
  // The lines' heights as measured when the list last dropped down.
  std::vector<int> FLineHeights;
};

class TdxBarCombo : public TdxBarCustomCombo {
  DECLARE_CLASS(TdxBarCombo, TdxBarCustomCombo)
  using TdxBarCustomCombo::TdxBarCustomCombo;
};
