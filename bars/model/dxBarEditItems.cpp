#include "bars/model/dxBarEditItems.h"

#include "bars/model/dxBarItemActions.h"
#include "bars/model/dxBarItemLinks.h"
#include "bars/model/dxBarItemPublishing.h"
#include "bars/model/dxBarRoutines.h"
#include "bars/model/dxBarToolbars.h"
#include "foundation/cxStyles.h"
#include "platform/core/StringLists.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/StdCtrls.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>

namespace {

template <class I>
I* EditItemControlOf(TdxBarItemLink* ALink) {
  return ALink ? dynamic_cast<I*>(ALink->Control()) : nullptr;
}

bool EditItemsNoModifiers(TShiftState AShift) {
  return !AShift.Contains(ssShift) && !AShift.Contains(ssCtrl) && !AShift.Contains(ssAlt);
}

}  // namespace

TdxBarComboListSeam& dxBarComboListSeam() {
  static TdxBarComboListSeam seam;
  return seam;
}

// ---------------------------------------------------------------------------
// Window items
// ---------------------------------------------------------------------------

BEGIN_CLASS(TdxBarWindowItem, TdxBarItem, (ConstructWith<TdxBarWindowItem, TComponent>))
  using T = TdxBarWindowItem;
  PublishItemProperties(b);
  b.Prop(L"OnChange", &T::OnChange, &T::OnChange);
  b.Prop(L"OnCurChange", &T::OnCurChange, &T::OnCurChange);
  b.Prop(L"OnEnter", &T::OnEnter, &T::OnEnter);
  b.Prop(L"OnExit", &T::OnExit, &T::OnExit);
  b.Prop(L"OnKeyDown", &T::OnKeyDown, &T::OnKeyDown);
  b.Prop(L"OnKeyPress", &T::OnKeyPress, &T::OnKeyPress);
  b.Prop(L"OnKeyUp", &T::OnKeyUp, &T::OnKeyUp);
END_CLASS

void TdxBarWindowItem::SetText(const String& AValue) {
  if (AValue != FText) StoreText(AValue);
}

void TdxBarWindowItem::StoreText(const String& AValue) {
  FText = AValue;
  RepaintUnfocusedControls();
  // The handler may free the item.
  if (!CallUserCode({this}, [&] { FireChange(); })) return;
  RepaintUnfocusedControls();
}

IdxBarWindowItemControl* TdxBarWindowItem::CurWindowControl() const {
  return EditItemControlOf<IdxBarWindowItemControl>(CurItemLink());
}

TdxBarItemLink* TdxBarWindowItem::FocusedItemLink() const {
  TdxBarItemLink* link = CurItemLink();
  IdxBarWindowItemControl* control = EditItemControlOf<IdxBarWindowItemControl>(link);
  return control && control->IsWindowFocused() ? link : nullptr;
}

void TdxBarWindowItem::SetFocus(bool ACheckBarControlVisibility) {
  for (int i = 0; i < LinkCount(); ++i) {
    IdxBarWindowItemControl* control = EditItemControlOf<IdxBarWindowItemControl>(LinkAt(i));
    if (!control || (ACheckBarControlVisibility && !control->BarWindowShown())) continue;
    control->FocusFromItem();
    return;
  }
}

TClass TdxBarWindowItem::GetItemControlClass(bool AIsVertical) {
  if (!AIsVertical) return TdxBarItem::GetItemControlClass(false);
  // A field does not fit across a vertical toolbar: the item shows as a button there.
  TdxBarItemList* registry = dxBarSharedItemClassRegistry();
  return registry ? registry->ItemControlClassOf(TdxBarButton::StaticClass()) : nullptr;
}

void TdxBarWindowItem::FireChange() {
  if (!IsLoading() && OnChange) OnChange(this);
}

void TdxBarWindowItem::FireCurChange() {
  if (OnCurChange) OnCurChange(this);
}

void TdxBarWindowItem::FireEnter() {
  if (OnEnter) OnEnter(this);
}

void TdxBarWindowItem::FireExit() {
  if (OnExit) OnExit(this);
}

void TdxBarWindowItem::FireKeyDown(Word& AKey, TShiftState AShift) {
  if (OnKeyDown) OnKeyDown(this, AKey, AShift);
}

void TdxBarWindowItem::FireKeyPress(Char& AKey) {
  if (OnKeyPress) OnKeyPress(this, AKey);
}

void TdxBarWindowItem::FireKeyUp(Word& AKey, TShiftState AShift) {
  if (OnKeyUp) OnKeyUp(this, AKey, AShift);
}

// ---------------------------------------------------------------------------
// Edits
// ---------------------------------------------------------------------------

namespace {

template <class T>
void PublishEditProperties(TClassBuilder<T>& b) {
  b.Prop(L"Glyph", &T::Glyph, &T::SetGlyph).Stored = [](TObject* o) { return static_cast<T*>(o)->GlyphIfAny() != nullptr; };
  DefaultValue(b.Prop(L"ImageIndex", &T::ImageIndex, [](T* o, int v) { o->SetImageIndex(v); }), -1);
  DefaultValue(b.Prop(L"ShowCaption", &T::ShowCaption, &T::SetShowCaption), 0);
  // Always stored: the default width of an edit is not the property's zero.
  b.Prop(L"Width", [](T* o) { return o->Width(); }, [](T* o, int v) { o->SetWidth(v); }).Stored = [](TObject*) {
    return true;
  };
  b.Prop(L"OnClick", &T::OnClick, &T::OnClick);
}

}  // namespace

BEGIN_CLASS(TdxCustomBarEdit, TdxBarWindowItem, (ConstructWith<TdxCustomBarEdit, TComponent>))
  PublishEditProperties(b);
END_CLASS

TdxCustomBarEdit::TdxCustomBarEdit(TComponent* AOwner) : TdxBarWindowItem(AOwner) { SetWidth(100); }

void TdxCustomBarEdit::SetWidth(int AValue) {
  if (AValue <= 0 || AValue == FEditWidth) return;
  FEditWidth = AValue;
  if (!IsLoading()) WidthChanged();
}

TcxStyle* TdxCustomBarEdit::StyleEdit() const { return StylesData() ? StylesData()->GetStyle(1) : nullptr; }

void TdxCustomBarEdit::SetStyleEdit(TcxStyle* AValue) {
  if (AValue || StylesData()) EnsureStylesData()->SetStyle(1, AValue);
}

void TdxCustomBarEdit::GetEditStyleViewParams(TcxViewParams& AParams) { GetStyleViewParamsOf(StyleEdit(), AParams); }

bool TdxCustomBarEdit::CanAccelerateLink(TdxBarItemLink* ALink) {
  if (!TdxBarWindowItem::CanAccelerateLink(ALink)) return false;
  TdxBarItemLinks* links = ALink ? ALink->Owner() : nullptr;
  // On a toolbar only a shown caption carries the accelerator.
  return !(links && dynamic_cast<TdxBar*>(links->Owner())) || ShowCaption();
}

void TdxCustomBarEdit::ReadState(TReader* AReader) {
  if (!FGlyphLoaded) {
    // A stored glyph replaces whatever the item was created with.
    if (TBitmap* glyph = GlyphIfAny()) glyph->Assign(nullptr);
    FGlyphLoaded = true;
  }
  TdxBarWindowItem::ReadState(AReader);
}

BEGIN_CLASS(TdxBarEdit, TdxCustomBarEdit, (ConstructWith<TdxBarEdit, TComponent>))
  using T = TdxBarEdit;
  DefaultValue(b.Prop(L"MaxLength", &T::MaxLength, &T::SetMaxLength), 0);
  DefaultValue(b.Prop(L"ReadOnly", &T::ReadOnly, &T::SetReadOnly), 0);
  b.Prop(L"StyleEdit", &T::StyleEdit, &T::SetStyleEdit);
  b.Prop(L"Text", [](T* o) { return o->Text(); }, [](T* o, const String& v) { o->SetText(v); });
END_CLASS

String TdxBarEdit::CurText() {
  TdxBarItemLink* link = CurItemLink();
  IdxBarWindowItemControl* control = EditItemControlOf<IdxBarWindowItemControl>(link);
  return control ? control->EditedText() : Text();
}

void TdxBarEdit::SetCurText(const String& AValue) {
  TdxBarItemLink* link = CurItemLink();
  if (!link) return SetText(AValue);
  if (IdxBarWindowItemControl* control = EditItemControlOf<IdxBarWindowItemControl>(link))
    control->SetEditedText(AValue);
}

void TdxCustomBarEdit::DrawInCommandList(TCanvas* ACanvas, const TRect& ARect, bool ASelected) {
  DrawCommandListEntry(ACanvas, ARect, ASelected, TdxBarCommandListEntry::Edit);
}

void TCustomdxBarCombo::DrawInCommandList(TCanvas* ACanvas, const TRect& ARect, bool ASelected) {
  DrawCommandListEntry(ACanvas, ARect, ASelected, TdxBarCommandListEntry::Combo);
}

void TdxBarEdit::DrawEditInterior(TdxBarItemControlBase* AControl, TCanvas* ACanvas, TdxBarItemLink* ALink,
                                  const TRect& ARect) {
  auto* control = dynamic_cast<IdxBarWindowItemControl*>(AControl);
  if (!control) return;
  const bool editing = ALink && ALink == FocusedItemLink();
  control->PaintEditInterior(ACanvas, ARect, editing ? control->EditedText() : Text());
}

// ---------------------------------------------------------------------------
// Combos with a drop-down window
// ---------------------------------------------------------------------------

TPoint dxBarFitDropDownToWorkArea(TPoint APoint, TSize AWindow, TSize AItem, const TRect& AWorkArea, bool ABeside) {
  int X = APoint.X, Y = APoint.Y;
  const TRect& A = AWorkArea;
  if (ABeside) {
    if (X + AWindow.cx > A.Right && A.Right - X < X - AItem.cx - A.Left) X = X - AWindow.cx - AItem.cx;
    Y = std::min(Y, A.Bottom - AWindow.cy);
  } else {
    X = std::min(X, A.Right - AWindow.cx);
    if (Y + AWindow.cy > A.Bottom && A.Bottom - Y < Y - AItem.cy - A.Top) Y = Y - AItem.cy - AWindow.cy;
  }
  return TPoint(std::max(X, A.Left), std::max(Y, A.Top));
}

BEGIN_CLASS(TCustomdxBarCombo, TdxBarEdit, (ConstructWith<TCustomdxBarCombo, TComponent>))
  using T = TCustomdxBarCombo;
  DefaultValue(b.Prop(L"ShowEditor", &T::ShowEditor, &T::SetShowEditor), 1);
  b.Prop(L"OnCheckKeyForDropDownWindow", &T::OnCheckKeyForDropDownWindow, &T::OnCheckKeyForDropDownWindow);
  b.Prop(L"OnCloseUp", &T::OnCloseUp, &T::OnCloseUp);
  b.Prop(L"OnDropDown", &T::OnDropDown, &T::OnDropDown);
  b.Prop(L"OnGetDropDownWindow", &T::OnGetDropDownWindow, &T::OnGetDropDownWindow);
END_CLASS

void TCustomdxBarCombo::SetShowEditor(bool AValue) {
  if (FEmptyWindow != AValue) return;
  FEmptyWindow = !AValue;
  RefreshLinkControls();
}

IdxBarComboItemControl* TCustomdxBarCombo::CurComboControl() const {
  return EditItemControlOf<IdxBarComboItemControl>(CurItemLink());
}

bool TCustomdxBarCombo::DroppedDown() {
  IdxBarComboItemControl* control = CurComboControl();
  return control && control->ComboDroppedDown();
}

void TCustomdxBarCombo::SetDroppedDown(bool AValue) {
  if (IdxBarComboItemControl* control = CurComboControl()) control->SetComboDroppedDown(AValue);
}

bool TCustomdxBarCombo::IsDropDownWindowKey(Word AKey, TShiftState AShift) {
  bool accept = AKey != VK_TAB && AKey != VK_RETURN && AKey != VK_ESCAPE;
  if (OnCheckKeyForDropDownWindow) OnCheckKeyForDropDownWindow(this, AKey, AShift, accept);
  return accept;
}

HWND TCustomdxBarCombo::DropDownWindow() {
  HWND window = nullptr;
  if (OnGetDropDownWindow) OnGetDropDownWindow(this, window);
  return window;
}

bool TCustomdxBarCombo::OpensBeside() const {
  TdxBarItemLink* link = CurItemLink();
  IdxBarControl* bar = link ? link->BarControl() : nullptr;
  return bar && (bar->Kind() == bkSubMenu || bar->IsVertical());
}

bool TCustomdxBarCombo::DropDownGoesOn() {
  const TDropDownStart* start = FDropDownStart;
  if (start && start->HadLink) {
    auto* link = static_cast<TdxBarItemLink*>(start->Link.Get());
    // A bar rebuilt, hidden or cleared, the item hidden, the focus gone
    // elsewhere: the link, or the control the drop-down belongs to, is not
    // the one it began with.
    if (!link || link != CurItemLink() || !start->Control || start->Control.Get() != link->Control()) return false;
    auto* control = dynamic_cast<IdxBarComboItemControl*>(link->Control());
    if (start->ControlDroppedDown && !(control && control->ComboDroppedDown())) return false;
  }
  return DropDownPlaceKept();
}

void TCustomdxBarCombo::AbandonDropDown() {
  const HWND shown = std::exchange(FShownDropDownWindow, nullptr);
  TDropDownStart* start = FDropDownStart;
  auto* control = start && start->Control ? dynamic_cast<IdxBarComboItemControl*>(start->Control.Get()) : nullptr;
  // The control closes up as any: OnCloseUp answers the OnDropDown already told.
  if (control && control->ComboDroppedDown()) return control->SetComboDroppedDown(false);
  if (shown && IsWindow(shown)) ShowWindow(shown, SW_HIDE);
}

void TCustomdxBarCombo::DropDownAt(int X, int Y) {
  // The handlers asked on the way (the drop-down, its window, the lines'
  // heights, their drawing as the window shows) may free the item, or
  // rebuild the bar it drops from: each step goes on only from what is still
  // the drop-down's own.
  TObjectWatch self(this);
  TDropDownStart start;
  {
    TdxBarItemLink* link = CurItemLink();
    auto* control = link ? dynamic_cast<IdxBarComboItemControl*>(link->Control()) : nullptr;
    start.HadLink = link != nullptr;
    start.Link.Reset(link);
    start.Control.Reset(link ? link->Control() : nullptr);
    start.ControlDroppedDown = control && control->ComboDroppedDown();
  }
  start.Outer = std::exchange(FDropDownStart, &start);
  TFinally restore{[&] {
    if (self) FDropDownStart = start.Outer;
  }};
  if (OnDropDown) OnDropDown(this);
  if (!self) return;
  if (!DropDownGoesOn()) return AbandonDropDown();
  HWND window = DropDownWindow();
  if (!self) return;
  if (!DropDownGoesOn()) return AbandonDropDown();
  if (!window) return;
  PrepareDropDownWindow();
  if (!self) return;
  if (!DropDownGoesOn() || !IsWindow(window)) return AbandonDropDown();
  RECT bounds{};
  GetWindowRect(window, &bounds);
  TdxBarItemLink* link = CurItemLink();
  const TRect item = link ? link->ItemRect() : TRect();
  const TPoint origin(X, Y);
  const TPoint at = dxBarFitDropDownToWorkArea(origin, TSize(bounds.right - bounds.left, bounds.bottom - bounds.top),
                                               TSize(item.Width(), item.Height()), dxBarWorkAreaAt(origin),
                                               OpensBeside());
  // Known before it shows: the checks its showing may run find it already.
  FShownDropDownWindow = window;
  SetWindowPos(window, nullptr, at.X, at.Y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOZORDER);
  // Showing may draw the lines at once.
  if (!CallUserCode({this}, [&] { dxBarSetWindowZPos(window, HWND_TOP, false, SWP_SHOWWINDOW | SWP_FRAMECHANGED); }))
    return;
  if (!DropDownGoesOn()) return AbandonDropDown();
  AfterDropDown();
}

void TCustomdxBarCombo::CloseUp() {
  FShownDropDownWindow = nullptr;
  TObjectWatch self(this);
  HWND window = DropDownWindow();
  if (!self) return;
  if (window) ShowWindow(window, SW_HIDE);
  if (OnCloseUp) OnCloseUp(this);
}

// ---------------------------------------------------------------------------
// Combos with a list of their own
// ---------------------------------------------------------------------------

namespace {

// A size summed from stored values, kept within what a window takes.
int ClampedListSize(int64_t ASize) { return static_cast<int>(std::clamp<int64_t>(ASize, 0, INT_MAX)); }

}  // namespace

int dxBarFindPrefixMatch(TStrings* AItems, const String& AText) {
  if (!AItems) return -1;
  const String text = AnsiUpperCase(AText);
  size_t best = 0;
  int result = -1;
  for (int i = 0; i < AItems->Count(); ++i) {
    const String line = AnsiUpperCase(AItems->Get(i));
    if (line.size() < best || line.compare(0, best, text, 0, best) != 0) continue;
    size_t length = best;
    while (length < line.size() && length < text.size() && line[length] == text[length]) ++length;
    if (length > best) {
      best = length;
      result = i;
    }
    // Empty text is the beginning of every line: the first one answers.
    if (length == text.size()) return i;
  }
  return result;
}

BEGIN_CLASS(TdxBarCustomCombo, TCustomdxBarCombo, (ConstructWith<TdxBarCustomCombo, TComponent>))
  using T = TdxBarCustomCombo;
  DefaultValue(b.Prop(L"DropDownCount", &T::DropDownCount, &T::SetDropDownCount), 8);
  DefaultValue(b.Prop(L"DropDownWidth", &T::DropDownWidth, &T::SetDropDownWidth), 0);
  b.Prop(L"OnDrawItem", &T::OnDrawItem, &T::OnDrawItem);
  b.Prop(L"OnMeasureItem", &T::OnMeasureItem, &T::OnMeasureItem);
END_CLASS

BEGIN_CLASS(TdxBarCombo, TdxBarCustomCombo, (ConstructWith<TdxBarCombo, TComponent>))
  using T = TdxBarCombo;
  DefaultValue(b.Prop(L"ItemHeight", &T::ItemHeight, &T::SetItemHeight), 0);
  b.Prop(L"Items", &T::Items, &T::SetItems);
  DefaultValue(b.Prop(L"Sorted", &T::Sorted, &T::SetSorted), 0);
  DefaultValue(b.Prop(L"ItemIndex", &T::ItemIndex, &T::SetItemIndex), -1);
END_CLASS

TdxBarCustomCombo::TdxBarCustomCombo(TComponent* AOwner) : TCustomdxBarCombo(AOwner) {
  FItems = Make<TStringList>();
  FItems->OnChange = TNotifyEvent::Bind<&TdxBarCustomCombo::HandleItemsChanged>(this);
  if (auto make = dxBarComboListSeam().Make) {
    FListBox = make(this);
    FListBox->OnDrawItem = TDrawItemEvent::Bind<&TdxBarCustomCombo::ListDrawItem>(this);
    FListBox->OnMeasureItem = TMeasureItemEvent::Bind<&TdxBarCustomCombo::ListMeasureItem>(this);
  }
}

// The list goes back from the window it is lent to while that window is surely there: once
// the item's destruction begins it hears of no window going, and the links dropped next may
// free the menu window holding the list (an item freed by its OnCloseUp in a sub menu).
void TdxBarCustomCombo::BeforeDestruction() {
  // Its lines go first, or the list's window would read each one out as it goes.
  TakeBackListBox();
  TCustomdxBarCombo::BeforeDestruction();
}

TdxBarCustomCombo::~TdxBarCustomCombo() {
  SetListBoxHost(nullptr);
  FreeAndNil(FListBox);
  FreeAndNil(FItems);
}

TStrings* TdxBarCustomCombo::Items() const { return FItems; }

void TdxBarCustomCombo::SetItems(TStrings* AValue) { FItems->Assign(AValue); }

void TdxBarCustomCombo::HandleItemsChanged(TObject*) {
  // The index rule tells OnChange, which may free the item.
  if (!CallUserCode({this}, [&] {
        if (FItemIndex >= FItems->Count())
          SetItemIndex(-1);
        else
          RepaintUnfocusedControls();
      }))
    return;
  RefreshShownListBox();
}

// The list took the lines as it dropped down: lines changed while it is open go into it at
// once, or it would go on showing the old ones, and a line picked there would commit the
// line that now stands at its place.
void TdxBarCustomCombo::RefreshShownListBox() {
  if (!ListBoxShown()) return;
  TObjectWatch self(this);
  if (!MeasureLines([this] { return ListBoxShown(); }) || !ListBoxShown()) return;
  PutLinesInListBox();
  if (self && ListBoxShown()) SyncListBoxWithText();
}

void TdxBarCustomCombo::SetItemIndex(int AValue) {
  if (AValue == FItemIndex) return;
  FItemIndex = AValue < 0 || AValue >= FItems->Count() ? -1 : AValue;
  const String line = FItemIndex >= 0 ? FItems->Get(FItemIndex) : String();
  if (line != Text())
    SetText(line);
  else
    StoreText(line);
}

void TdxBarCustomCombo::SetText(const String& AValue) {
  if (FItemIndex < 0 || FItemIndex >= FItems->Count() || FItems->Get(FItemIndex) != AValue)
    FItemIndex = FItems->IndexOf(AValue);
  TCustomdxBarCombo::SetText(AValue);
}

void TdxBarCustomCombo::SetSorted(bool AValue) {
  if (FSorted == AValue) return;
  FSorted = AValue;
  FItems->SetSorted(AValue);
  FItemIndex = FItems->IndexOf(Text());
}

int TdxBarCustomCombo::CurItemIndex() {
  IdxBarComboItemControl* control = EditItemControlOf<IdxBarComboItemControl>(FocusedItemLink());
  return control ? control->LocalLineIndex() : FItemIndex;
}

void TdxBarCustomCombo::SetCurItemIndex(int AValue) {
  if (IdxBarComboItemControl* control = EditItemControlOf<IdxBarComboItemControl>(FocusedItemLink()))
    control->SetLocalLineIndex(AValue);
  else
    SetItemIndex(AValue);
}

void TdxBarCustomCombo::PreviewListEntry(int AIndex) {
  if (IdxBarComboItemControl* control = CurComboControl()) control->SetLocalLineIndex(AIndex);
}

void TdxBarCustomCombo::FireCurChange() {
  if (!CallUserCode({this}, [&] { TCustomdxBarCombo::FireCurChange(); })) return;
  SyncListBoxWithText();
}

void TdxBarCustomCombo::SyncListBoxWithText() {
  TdxBarItemLink* link = CurItemLink();
  IdxBarComboItemControl* combo = EditItemControlOf<IdxBarComboItemControl>(link);
  IdxBarWindowItemControl* window = EditItemControlOf<IdxBarWindowItemControl>(link);
  if (!combo || !window) return;
  const String text = window->EditedText();
  int line = combo->LocalLineIndex();
  if (line < 0 || line >= FItems->Count() || FItems->Get(line) != text) line = dxBarFindPrefixMatch(FItems, text);
  combo->StoreLocalLineIndex(line);
  if (!combo->ComboDroppedDown() || !FListBox || !FListBox->HandleAllocated()) return;
  if (line >= 0 && AnsiSameText(FItems->Get(line), text)) {
    FListBox->SetItemIndex(line);
  } else {
    // The line let go is drawn again at once, through OnDrawItem, which may free the item.
    if (!CallUserCode({this}, [&] { FListBox->SetItemIndex(-1); })) return;
    if (line >= 0 && FListBox) FListBox->SetTopIndex(line);
  }
}

bool TdxBarCustomCombo::IsDropDownWindowKey(Word AKey, TShiftState AShift) {
  return (AKey == VK_PRIOR || AKey == VK_NEXT || AKey == VK_UP || AKey == VK_DOWN) && EditItemsNoModifiers(AShift);
}

HWND TdxBarCustomCombo::DropDownWindow() {
  // OnGetDropDownWindow may free the item, its list with it.
  HWND window = nullptr;
  if (!CallUserCode({this}, [&] { window = TCustomdxBarCombo::DropDownWindow(); })) return nullptr;
  if (window) return window;
  // The list has a window once it was placed under a bar to drop down.
  return FListBox && (FListBox->HandleAllocated() || FListBox->Parent()) ? FListBox->Handle() : nullptr;
}

// The combo owns its list and only lends it to the bar window it drops down
// from: a window frees the controls inside it as it goes, so the list is
// taken back before the window it is lent to is freed (its toolbar, manager
// or form freed while the list is down).
void TdxBarCustomCombo::SetListBoxHost(TWinControl* AHost) {
  if (AHost == FListBoxHost) return;
  if (FListBoxHost) FListBoxHost->RemoveFreeNotification(this);
  FListBoxHost = AHost;
  if (FListBoxHost) FListBoxHost->FreeNotification(this);
}

void TdxBarCustomCombo::Notification(TComponent* AComponent, TOperation AOperation) {
  TCustomdxBarCombo::Notification(AComponent, AOperation);
  if (AOperation != opRemove) return;
  if (AComponent == FListBoxHost) {
    FListBoxHost = nullptr;
    if (FListBox) FListBox->SetParent(nullptr);
  }
  if (AComponent == FListBox) FListBox = nullptr;
}

bool TdxBarCustomCombo::DropDownPlaceKept() {
  if (!FListBox) return true;
  // Lent to the bar window of the control it drops from, and still there: a
  // window freed took it back, and a control closed up gave it back.
  IdxBarWindowItemControl* control = CurWindowControl();
  return FListBoxHost && FListBox->Parent() == FListBoxHost && control && control->BarWindowControl() == FListBoxHost;
}

void TdxBarCustomCombo::AbandonDropDown() {
  TObjectWatch self(this);
  TCustomdxBarCombo::AbandonDropDown();
  if (!self || !FListBox) return;
  // A drop-down the user code began meanwhile, and finished, keeps the list.
  if (IdxBarComboItemControl* control = CurComboControl(); control && control->ComboDroppedDown() && DropDownPlaceKept())
    return;
  TakeBackListBox();
}

void TdxBarCustomCombo::DropDownAt(int X, int Y) {
  if (FListBox)
    if (IdxBarWindowItemControl* control = CurWindowControl()) {
      SetListBoxHost(control->BarWindowControl());
      FListBox->SetParent(FListBoxHost);
    }
  if (!CallUserCode({this}, [&] { TCustomdxBarCombo::DropDownAt(X, Y); })) return;
  SyncListBoxWithText();
}

void TdxBarCustomCombo::ApplyEditLookToListBox() {
  if (IdxBarWindowItemControl* control = CurWindowControl()) control->ApplyEditLook(FListBox);
}

bool TdxBarCustomCombo::MoreLinesThanDropDownCount() const { return FItems->Count() > FDropDownCount; }

bool TdxBarCustomCombo::ListBoxShown() const {
  return FListBox && FListBoxHost && FListBox->Parent() == FListBoxHost && FListBox->HandleAllocated() &&
         IsWindowVisible(FListBox->Handle());
}

// The lines are measured before they go into the list: OnMeasureItem may free the item and
// its list, which the system does not survive inside the list window's own measure message.
// That message answers the heights measured here. False when the item went, or the list
// is no longer to show (AGoesOn, asked after each handler).
bool TdxBarCustomCombo::MeasureLines(const std::function<bool()>& AGoesOn) {
  std::vector<int> heights;
  for (int i = 0; i < FItems->Count(); ++i) {
    int line = 0;
    if (!CallUserCode({this}, [&] { MeasureListItemHeight(i, line); }) || !AGoesOn()) return false;
    heights.push_back(line);
  }
  FLineHeights = std::move(heights);
  return true;
}

void TdxBarCustomCombo::PrepareDropDownWindow() {
  if (!FListBox) return;
  ApplyEditLookToListBox();
  FListBox->Canvas()->Font()->Assign(FListBox->Font());
  if (!MeasureLines([this] { return DropDownGoesOn(); })) return;
  PutLinesInListBox();
}

void TdxBarCustomCombo::PutLinesInListBox() {
  FListBox->Items()->Assign(FItems);
  // Stored line heights may be as large as their type: the sum stops at the largest size.
  int64_t height = 4;
  const int shown = std::min({FItems->Count(), FDropDownCount, static_cast<int>(FLineHeights.size())});
  for (int i = 0; i < shown; ++i) height += FLineHeights[i];
  SetWindowPos(FListBox->Handle(), nullptr, 0, 0, CalcDropDownWidth(), ClampedListSize(height),
               SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
}

int TdxBarCustomCombo::CalcDropDownWidth() {
  const bool scrolls = MoreLinesThanDropDownCount();
  const int scrollBar = scrolls ? GetSystemMetrics(SM_CXVSCROLL) : 0;
  int width = FDropDownWidth;
  if (width <= 0) {
    TdxBarItemLink* link = CurItemLink();
    width = (link ? link->ItemRect().Width() : 0) - 4 - scrollBar;
    for (int i = 0; i < FItems->Count(); ++i) {
      int line = 0;
      MeasureListItemWidth(i, line);
      width = std::max(width, line);
    }
  }
  return ClampedListSize(int64_t{width} + 4 + scrollBar);
}

TCanvas* TdxBarCustomCombo::Canvas() {
  if (FCanvas) return FCanvas;
  return FListBox ? FListBox->Canvas() : nullptr;
}

int TdxBarCustomCombo::DefaultListItemHeight() {
  if (FItemHeight > 0) return FItemHeight;
  TCanvas* canvas = Canvas();
  return canvas ? canvas->TextHeight(L"Qq") : 0;
}

void TdxBarCustomCombo::MeasureListItemHeight(int AIndex, int& AHeight) {
  AHeight = DefaultListItemHeight();
  if (OnMeasureItem) OnMeasureItem(this, AIndex, AHeight);
}

void TdxBarCustomCombo::MeasureListItemWidth(int AIndex, int& AWidth) {
  TCanvas* canvas = Canvas();
  AWidth = (canvas ? canvas->TextWidth(FItems->Get(AIndex)) : 0) + 2;
}

void TdxBarCustomCombo::AfterDropDown() {
  if (!FListBox) return;
  const bool held = dxBarPrimaryButtonDown();
  // A press that opened the list may go on into it as a drag.
  if (held) SetCapture(FListBox->Handle());
  if (auto wait = dxBarComboListSeam().SetWaitForCapture) wait(FListBox, held);
}

void TdxBarCustomCombo::CloseUp() {
  // An item freed by its handler took its list along.
  if (!CallUserCode({this}, [&] { TCustomdxBarCombo::CloseUp(); })) return;
  TakeBackListBox();
}

// The list lets its lines go before its window does: each drop-down gives it the lines anew,
// and a window that kept them would read every line out as it goes and put every one back
// in before the new ones, which makes closing and opening a long list take seconds.
void TdxBarCustomCombo::TakeBackListBox() {
  SetListBoxHost(nullptr);
  if (!FListBox) return;
  FListBox->Items()->Clear();
  FListBox->SetParent(nullptr);
}

void TdxBarCustomCombo::DrawEditInterior(TdxBarItemControlBase* AControl, TCanvas* ACanvas, TdxBarItemLink* ALink,
                                         const TRect& ARect) {
  auto* window = dynamic_cast<IdxBarWindowItemControl*>(AControl);
  auto* combo = dynamic_cast<IdxBarComboItemControl*>(AControl);
  FCanvas = ACanvas;
  TObjectWatch self(this);
  try {
    const int index = combo && ALink && ALink == FocusedItemLink() ? combo->LocalLineIndex() : FItemIndex;
    FInteriorIsDrawing = true;
    DrawListItem(window ? window->ControlPainter() : nullptr, index, {}, ARect);
  } catch (...) {
    if (self) {
      FInteriorIsDrawing = false;
      FCanvas = nullptr;
    }
    throw;
  }
  if (!self) return;
  FInteriorIsDrawing = false;
  FCanvas = nullptr;
}

void TdxBarCustomCombo::DrawListItem(TdxBarPainterClass APainter, int AIndex, TOwnerDrawState AState,
                                     const TRect& ARect) {
  if (OnDrawItem) {
    if (!CallUserCode({this}, [&] { OnDrawItem(this, AIndex, ARect, AState); })) return;
  } else if (auto draw = dxBarComboListSeam().DrawLine; draw && Canvas())
    draw(APainter, Canvas(), Text(), FItems, AIndex, ARect, FInteriorIsDrawing);
  if (AState.Contains(odFocused) && Canvas()) Canvas()->DrawFocusRect(ARect);
}

void TdxBarCustomCombo::ListDrawItem(TWinControl*, int AIndex, TRect ARect, TOwnerDrawState AState) {
  auto painter = dxBarComboListSeam().Painter;
  DrawListItem(painter ? painter(FListBox) : nullptr, AIndex, AState, ARect);
}

// Inside the list window's measure message: no user code runs here (see PrepareDropDownWindow).
void TdxBarCustomCombo::ListMeasureItem(TWinControl*, int AIndex, int& AHeight) {
  if (AIndex >= 0 && AIndex < static_cast<int>(FLineHeights.size())) {
    AHeight = FLineHeights[AIndex];
    return;
  }
  AHeight = DefaultListItemHeight();
}
