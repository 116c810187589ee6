/*
 * Provides an editor that shows a collection of items as a grid of buttons, with one child window
 * per item. A change to an item goes through its collection to the owning properties; the group
 * then matches its button windows to the items, recalculates the layout and moves the windows onto
 * the calculated rectangles. The properties work out the column and row counts, and the view data,
 * the painting and the arrow keys all rely on the same order, which fills a column from top to
 * bottom before starting the next. Button windows and item IDs are kept in two parallel lists that
 * must change together. Freeing a button or moving the focus can run application code that frees
 * the group, so many methods check that it is still alive before going on.
 */
#include "editors/family/cxButtonGroup.h"

#include "foundation/cxContainerRoutines.h"
#include "foundation/cxGraphicsCanvas.h"
#include "platform/core/Lists.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

// ---------------------------------------------------------------------------
// Items
// ---------------------------------------------------------------------------

TcxButtonGroupItem::TcxButtonGroupItem(TCollection* ACollection) : TcxCaptionItem(ACollection) {}

// An item created in some other kind of collection takes the plain inherited path and reports
// nothing of its own.
void TcxButtonGroupItem::AfterConstruction() {
  auto* items = dynamic_cast<TcxButtonGroupItems*>(Collection());
  if (!items) {
    inherited::AfterConstruction();
    return;
  }
  // The collection's own report of the new item and its update come as one,
  // followed by the report that names the added item.
  items->BeginUpdate();
  {
    // The inner block ends before the copAdd report below, so the collection's update is already
    // closed when the added item is named. The guard also closes it if the inherited call throws.
    TFinally end{[&] { items->EndUpdate(); }};
    inherited::AfterConstruction();
  }
  items->InternalNotify(this, Index(), copAdd);
}

// The deletion is reported by the collection once the item is out of it
// (TcxButtonGroupItems::Notify): from here the group would read an item
// whose own parts (a radio item's value) are already gone.
TcxButtonGroupItem::~TcxButtonGroupItem() = default;

// Enabled is copied only from another button group item; a source of a different class gives just
// what the inherited method takes from it.
void TcxButtonGroupItem::Assign(TPersistent* Source) {
  if (auto* source = dynamic_cast<TcxButtonGroupItem*>(Source)) SetEnabled(source->Enabled());
  inherited::Assign(Source);
}

void TcxButtonGroupItem::SetEnabled(bool Value) {
  if (FEnabled == Value) return;
  FEnabled = Value;
  // The new value is stored before the report, so handlers read the state the item now has. An
  // item outside a button group collection just keeps the value.
  if (auto* items = dynamic_cast<TcxButtonGroupItems*>(Collection())) items->InternalNotify(this, Index(), copChanged);
}

BEGIN_CLASS(TcxButtonGroupItem, TcxCaptionItem, (ConstructWith<TcxButtonGroupItem, TCollection>))
  // Public, not stored: the radio group's items publish Caption, Value and Tag only.
  b.DeclareProp(L"Enabled", &TcxButtonGroupItem::Enabled, &TcxButtonGroupItem::SetEnabled);
END_CLASS

TcxCustomButtonGroupProperties* TcxButtonGroupItems::OwnerProperties() {
  return dynamic_cast<TcxCustomButtonGroupProperties*>(GetOwner());
}

// Tells the owner which item changed and how. The result is false when nobody was told: there is
// no owner, its changes are locked, or the collection is being destroyed. Update uses that result
// to decide whether it must still call the owner itself.
bool TcxButtonGroupItems::InternalNotify(TcxButtonGroupItem*, int AIndex, TcxCollectionOperation AOperation) {
  TcxCustomButtonGroupProperties* properties = OwnerProperties();
  if (!properties || properties->ChangedLocked() || InternalState().Contains(cisDestroying)) return false;
  FChangedItemIndex = AIndex;
  FChangedItemOperation = AOperation;
  // The index and operation above describe a single item's change while this flag is up, that is,
  // for the length of the ItemsChanged call below.
  FItemChanged = true;
  // The owner's handlers may free the properties and these items with them.
  TAliveScope alive{this};
  TFinally done{[&] {
    if (alive) FItemChanged = false;
  }};
  properties->ItemsChanged();
  return true;
}

// First half of reporting a deletion: the index is noted here while the item can still give it,
// and Update turns it into a copDelete report afterwards.
void TcxButtonGroupItems::Notify(TCollectionItem* AItem, TCollectionNotification AAction) {
  inherited::Notify(AItem, AAction);
  // An item leaving on its own (not in an update of many): its place is
  // reported by the update that follows its removal.
  if (AAction == cnExtracting && UpdateCount() == 0 && !InternalState().Contains(cisDestroying))
    FRemovedItemIndex = AItem->Index();
}

void TcxButtonGroupItems::Update(TCollectionItem* AItem) {
  TcxCustomButtonGroupProperties* properties = OwnerProperties();
  // The noted index is taken and reset in one step, so a later update that has nothing to do with
  // a removal is not reported as a deletion.
  const int removed = std::exchange(FRemovedItemIndex, -1);
  if (removed >= 0 && !AItem) {
    inherited::Update(AItem);
    // InternalNotify returns false when the owner is locked or the collection is going. The owner,
    // if there is one, is then still told that the items changed, but without the details of the
    // deletion.
    if (!InternalNotify(nullptr, removed, copDelete) && properties) properties->ItemsChanged();
    return;
  }
  if (properties && !properties->ChangedLocked()) {
    // An update without an item concerns the collection as a whole and gets index -1. FItemChanged
    // stays down here, unlike in InternalNotify, so the change is not marked as a single item's.
    FChangedItemIndex = AItem ? AItem->Index() : -1;
    FChangedItemOperation = copChanged;
  }
  inherited::Update(AItem);
  if (properties) properties->ItemsChanged();
}

BEGIN_CLASS(TcxButtonGroupItems, TcxCaptionItems, nullptr)
END_CLASS

// ---------------------------------------------------------------------------
// TcxCustomButtonGroupProperties
// ---------------------------------------------------------------------------

TcxCustomButtonGroupProperties::TcxCustomButtonGroupProperties(TPersistent* AOwner)
    : TcxCustomGroupBoxProperties(AOwner) {}

// The items exist only from here on. GetColumnCount, GetRowCount and GetSupportedOperations test
// FItems for null, so they can also be called before this point.
void TcxCustomButtonGroupProperties::AfterConstruction() {
  inherited::AfterConstruction();
  FItems = CreateItems();
}

TcxCustomButtonGroupProperties::~TcxCustomButtonGroupProperties() {
  // The items go without reporting a change.
  LockUpdate(true);
  TObject::Free(FItems);
  FItems = nullptr;
}

TcxButtonGroupItems* TcxCustomButtonGroupProperties::CreateItems() {
  return Make<TcxButtonGroupItems>(this, TcxButtonGroupItem::StaticClass());
}

void TcxCustomButtonGroupProperties::Assign(TPersistent* Source) {
  if (Source == this) return;  // what it would copy is what its clearing loses
  auto* source = dynamic_cast<TcxCustomButtonGroupProperties*>(Source);
  if (!source) {
    inherited::Assign(Source);
    return;
  }
  // The setters below each report a change of their own; the surrounding update joins them with
  // the inherited copying, and the guard ends it on an exception too.
  BeginUpdate();
  TFinally end{[&] { EndUpdate(); }};
  inherited::Assign(Source);
  SetColumns(source->Columns());
  SetItems(source->Items());
  SetWordWrap(source->WordWrap());
}

// Three items in three columns give a single row of buttons. The cast relies on the inherited
// method returning properties of this class or of a descendant.
TcxCustomEditProperties* TcxCustomButtonGroupProperties::CreatePreviewProperties() {
  auto* preview = static_cast<TcxCustomButtonGroupProperties*>(inherited::CreatePreviewProperties());
  for (const wchar_t* caption : {L"A", L"B", L"C"}) preview->Items()->Add()->SetCaption(caption);
  preview->SetColumns(3);
  return preview;
}

TcxCustomEditClass TcxCustomButtonGroupProperties::GetContainerClass() const {
  return TcxCustomEditClass::Of<TcxCustomButtonGroup>();
}

TcxCustomEditViewDataClass TcxCustomButtonGroupProperties::GetViewDataClass() const {
  return TcxCustomEditViewDataClass::Of<TcxButtonGroupViewData>();
}

TcxCustomEditViewInfoClass TcxCustomButtonGroupProperties::GetViewInfoClass() const {
  return TcxCustomEditViewInfoClass::Of<TcxButtonGroupViewInfo>();
}

TcxEditSpecialFeatures TcxCustomButtonGroupProperties::GetSpecialFeatures() {
  TcxEditSpecialFeatures features = inherited::GetSpecialFeatures();
  features.Include(esfMinSize);
  return features;
}

TcxEditSupportedOperations TcxCustomButtonGroupProperties::GetSupportedOperations() {
  TcxEditSupportedOperations operations{esoAlwaysHotTrack, esoAutoHeight, esoEditing,     esoFiltering,
                                        esoShowingCaption, esoSorting,    esoTransparency};
  // Hot tracking of the editor is offered only when there is at least one item.
  if (FItems && FItems->Count() > 0) operations.Include(esoHotTrack);
  return operations;
}

// Gives the number of columns really used, which can be less than FColumns because columns are
// filled from top to bottom. With 5 items and FColumns 4, rows is (5 + 3) / 4 = 2, and two rows
// need only (5 + 1) / 2 = 3 columns, holding 2, 2 and 1 items. No items give 0, so callers that
// divide by the result must check it.
int TcxCustomButtonGroupProperties::GetColumnCount() {
  const int n = FItems ? FItems->Count() : 0;
  if (n == 0) return 0;
  const int c = std::max(std::min(FColumns, n), 1);
  const int rows = (n + c - 1) / c;
  return (n + rows - 1) / rows;
}

// Rounds up the items per used column: 5 items in 3 columns give (5 + 2) / 3 = 2 rows. This agrees
// with the row count found on the way in GetColumnCount, so the two methods describe one grid.
int TcxCustomButtonGroupProperties::GetRowCount() {
  const int n = FItems ? FItems->Count() : 0;
  const int columns = GetColumnCount();
  return columns == 0 ? 0 : (n + columns - 1) / columns;
}

void TcxCustomButtonGroupProperties::SetColumns(int Value) {
  // Zero and negative values become 1 before the comparison, so setting 0 on a group that has one
  // column reports no change.
  Value = std::max(Value, 1);
  if (FColumns == Value) return;
  FColumns = Value;
  Changed();
}

// Wrapping affects both the flags captions are drawn with (GetButtonCaptionFlags) and the row
// height measured in GetEditContentSize, so a change calls for a new layout.
void TcxCustomButtonGroupProperties::SetWordWrap(bool Value) {
  if (FWordWrap == Value) return;
  FWordWrap = Value;
  Changed();
}

BEGIN_CLASS(TcxCustomButtonGroupProperties, TcxCustomGroupBoxProperties,
            (ConstructWith<TcxCustomButtonGroupProperties, TPersistent>))
  DefaultValue(b.DeclareProp(L"Columns", &TcxCustomButtonGroupProperties::Columns,
                             &TcxCustomButtonGroupProperties::SetColumns),
               1);
  b.DeclareProp(L"Items", &TcxCustomButtonGroupProperties::Items, &TcxCustomButtonGroupProperties::SetItems);
  DefaultValue(b.DeclareProp(L"WordWrap", &TcxCustomButtonGroupProperties::WordWrap,
                             &TcxCustomButtonGroupProperties::SetWordWrap),
               false);
END_CLASS

// ---------------------------------------------------------------------------
// TcxButtonGroupViewInfo
// ---------------------------------------------------------------------------

void TcxButtonGroupViewInfo::PaintEditButton(TcxCanvas* ACanvas, int AButtonVisibleIndex) {
  auto* button = static_cast<TcxGroupBoxButtonViewInfo*>(ButtonsInfo[static_cast<size_t>(AButtonVisibleIndex)]);
  const TRect glyph = button->GetGlyphRect(ACanvas, GetGlyphSize(), IsDBEditPaintCopyDrawing, Alignment);
  // The background is painted first because the glyph and the caption are drawn on top of it. A
  // paint copy drawing gets the glyph and caption alone.
  if (!IsDBEditPaintCopyDrawing)
    DrawEditBackground(ACanvas, button->Bounds, glyph, !IsGlyphBackgroundTransparent(button));
  DrawButtonGlyph(ACanvas, button, glyph);
  DrawButtonCaption(ACanvas, button, glyph);
}

IMPLEMENT_CLASS(TcxButtonGroupViewInfo, TcxGroupBoxViewInfo, nullptr)

// ---------------------------------------------------------------------------
// TcxButtonGroupViewData
// ---------------------------------------------------------------------------

bool TcxButtonGroupViewData::IsButtonNativeStyle(TcxLookAndFeel* ALookAndFeel) {
  return cxShouldPaintThemed(ALookAndFeel->NativeStyle(), totButton);
}

// Captions wrap only if the properties ask for it and epoAutoHeight is among the paint options,
// since rows of a fixed height have no room made for more lines. Otherwise a caption stays on one
// line, centred vertically.
int TcxButtonGroupViewData::GetButtonCaptionFlags() {
  if (PaintOptions.Contains(epoAutoHeight) && ButtonGroupProperties()->WordWrap())
    return cxtfLeft | cxtfCenterV | cxtfWordBreak | cxtfNoClip | cxtfShowPrefix;
  return cxtfLeft | cxtfCenterV | cxtfSingleLine | cxtfShowPrefix;
}

void TcxButtonGroupViewData::Calculate(const TRect& ABounds, const TPoint& P, TcxMouseButton AButton,
                                       TShiftState AShift, TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) {
  // Stored before the inherited calculation because CalculateButtonsViewInfo reads FButton to tell
  // a left press from other mouse events.
  FButton = AButton;
  inherited::Calculate(ABounds, P, AButton, AShift, AViewInfo, AIsMouseEvent);
  // An abandoned calculation leaves the view info alone: it is not touched after this point.
  if (Abandoned()) return;
  auto* viewInfo = static_cast<TcxButtonGroupViewInfo*>(AViewInfo);
  viewInfo->DrawTextFlags = static_cast<unsigned>(GetButtonCaptionFlags());
  viewInfo->CaptionExtent = GetCaptionExtent();
}

// Fills in what does not depend on position: style, caption and grid cell. It reads an item for
// each button, so the view info must already have as many buttons as there are items, as
// CalculateButtonsViewInfo arranges.
void TcxButtonGroupViewData::InitButtonViewInfos(TcxCustomEditViewInfo* AViewInfo) {
  TcxCustomButtonGroupProperties* properties = ButtonGroupProperties();
  // Kept at 1 or more because it is used as a divisor below.
  const int rows = std::max(properties->GetRowCount(), 1);
  TcxEditButtonStyle style;
  // An in-place editor follows the look and feel, while a standalone one derives the button style
  // from its border style.
  if (IsInplace) {
    style = cxDefaultButtonStyleByKind(Style->LookAndFeel()->Kind());
  } else {
    switch (Style->BorderStyle()) {
      case ebsUltraFlat: style = btsUltraFlat; break;
      case ebsOffice11: style = btsOffice11; break;
      default:
        style = (AViewInfo->BorderStyle == ebsNone || AViewInfo->BorderStyle == ebs3D) ? bts3D : btsFlat;
        break;
    }
  }
  for (int i = 0; i < AViewInfo->ButtonCount(); ++i) {
    auto* button = static_cast<TcxGroupBoxButtonViewInfo*>(AViewInfo->ButtonsInfo[static_cast<size_t>(i)]);
    button->Data.Style = style;
    button->Caption = properties->Items()->Items(i)->Caption();
    button->Data.Caption = button->Caption;
    // Numbers the cells down each column first: with 2 rows, button 3 lands in column 1, row 1.
    // ProcessKeyDown uses the same division to move the focus, so the two must stay in step.
    button->Column = i / rows;
    button->Row = i % rows;
  }
}

// Turns grid cells into rectangles. Column and Row must have been set by InitButtonViewInfos
// before this runs.
void TcxButtonGroupViewData::CalculateButtonBounds(TcxCanvas* ACanvas, TcxCustomEditViewInfo* AViewInfo) {
  TcxCustomButtonGroupProperties* properties = ButtonGroupProperties();
  const int cols = properties->GetColumnCount();
  const int rows = properties->GetRowCount();
  if (cols == 0 || rows == 0) return;
  TcxButtonGroupMetrics metrics;
  GetButtonMetrics(false, ACanvas, metrics);
  const TRect extent = GetClientExtent(AViewInfo);
  const TRect& bounds = AViewInfo->Bounds;
  // The spacing lies between columns, so there is one less of it than there are columns. With 100
  // pixels free, 3 columns, a spacing of 2 and no other adjustment, each button is (100 - 4) / 3 =
  // 32 wide and the columns start at 0, 34 and 68.
  const int width =
      (bounds.Width() + metrics.LayoutWidthAdjust - extent.Left - extent.Right - (cols - 1) * metrics.ColumnSpacing) /
      cols;
  const int height = bounds.Height() - extent.Top - extent.Bottom;
  const int rowHeight = height / rows;
  // Pixels left over by the division are split above and below the rows. A height of 50 with 3
  // rows gives rows of 16 and a remainder of 2, so the first row starts 1 pixel lower.
  const int firstTop = bounds.Top + extent.Top + (height % rows) / 2;
  for (int i = 0; i < AViewInfo->ButtonCount(); ++i) {
    auto* button = static_cast<TcxGroupBoxButtonViewInfo*>(AViewInfo->ButtonsInfo[static_cast<size_t>(i)]);
    const int left = bounds.Left + extent.Left + (width + metrics.ColumnSpacing) * button->Column + metrics.ButtonOffset;
    const int top = firstTop + rowHeight * button->Row;
    button->Bounds = TRect(left, top, left + width, top + rowHeight);
    button->VisibleBounds = button->Bounds;
  }
}

// Builds the buttons, places them, then decides the state of each from the pointer, the mouse
// buttons and the capture. The order matters: the state needs the bounds, and the bounds need the
// grid cells.
void TcxButtonGroupViewData::CalculateButtonsViewInfo(const TRect&, const TPoint& P, TShiftState AShift,
                                                      TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) {
  TcxCustomButtonGroupProperties* properties = ButtonGroupProperties();
  const int count = properties->Items()->Count();
  AViewInfo->SetButtonCount(count);
  if (count == 0) return;
  InitButtonViewInfos(AViewInfo);
  const TcxScreenCanvasUse measuring;   // gives the screen DC back when done
  TcxScreenCanvas* measure = cxGetSharedScreenCanvas();
  if (!measure) return;   // the graphics module has shut down
  CalculateButtonBounds(measure, AViewInfo);
  // Remembered before the reset below, so that a button pressed by an earlier mouse event can stay
  // pressed while the left button is held. Calculations not caused by the mouse keep the pressed
  // and selected indexes as they are.
  const int previousPressed = AIsMouseEvent ? AViewInfo->PressedButton : -1;
  if (AIsMouseEvent) {
    AViewInfo->PressedButton = -1;
    AViewInfo->SelectedButton = -1;
  }
  AViewInfo->IsButtonReallyPressed = false;
  const bool leftOnly = AShift.Contains(ssLeft) && !AShift.Contains(ssRight) && !AShift.Contains(ssMiddle);
  const bool anyButton = AShift.Contains(ssLeft) || AShift.Contains(ssRight) || AShift.Contains(ssMiddle);
  const TcxEditButtonTransparency transparency = Style->ButtonTransparency();
  const bool native = IsButtonNativeStyle(Style->LookAndFeel());
  for (int i = 0; i < count; ++i) {
    auto* button = static_cast<TcxGroupBoxButtonViewInfo*>(AViewInfo->ButtonsInfo[static_cast<size_t>(i)]);
    button->ButtonIndex = i;
    button->Data.NativeStyle = native;
    // With ebtInactive a button is transparent only while the editor is not selected.
    button->Data.Transparent = transparency == ebtAlways || (transparency == ebtInactive && !Selected);
    button->Data.BackgroundColor = AViewInfo->BackgroundColor();
    const bool forced = ShowsButtonPressed(AViewInfo, i);
    const bool over = !IsDesigning && button->Bounds.Contains(P);
    // A disabled editor outranks the rest, including a button that would otherwise be shown
    // pressed.
    if (!Enabled) {
      button->Data.State = ebsDisabled;
    } else if (forced || over) {
      const bool pressable = IsButtonPressable(AViewInfo, i);
      const bool captured = HasCapture && CaptureButtonIndex == i && AShift.Contains(ssLeft);
      const bool leftPress = leftOnly && FButton == cxmbLeft;
      const bool wasPressed = previousPressed == i && AShift.Contains(ssLeft);
      // With the pointer over the button and no mouse button down it is merely hot; a button that
      // is forced to look pressed skips this case.
      if (!anyButton && !forced) {
        button->Data.State = ebsSelected;
        AViewInfo->SelectedButton = i;
      } else if (forced || (captured && pressable) || (leftOnly && ((leftPress && pressable) || previousPressed == i)) ||
                 wasPressed) {
        button->Data.State = ebsPressed;
        AViewInfo->PressedButton = i;
      } else {
        button->Data.State = ebsNormal;
      }
      // This can be set even when the state stays normal, for instance by a left press on a button
      // that is not pressable.
      if (forced || captured || leftPress || wasPressed) AViewInfo->IsButtonReallyPressed = true;
    } else {
      button->Data.State = ebsNormal;
    }
    CalcButtonNativeState(AViewInfo, button);
  }
}

// There is no constant part: GetEditContentSize works out the whole size from the items.
void TcxButtonGroupViewData::MeasureConstantPart(TcxCanvas*, bool, TSize& ASize, TcxCustomEditViewInfo*,
                                                 TSize& AMinContentSize, const TcxEditSizeProperties&) {
  ASize = TSize();
  AMinContentSize = TSize();
}

// Answers two questions. A negative width asks for the natural size, wide enough for the longest
// caption; any other width is taken as given, and the height needed at that width is returned.
TSize TcxButtonGroupViewData::GetEditContentSize(TcxCanvas* ACanvas, const Variant&,
                                                 const TcxEditSizeProperties& AEditSizeProperties) {
  TcxCustomButtonGroupProperties* properties = ButtonGroupProperties();
  const TcxScreenCanvasUse measuring;   // gives the screen DC back when done
  TcxCanvas* canvas = ACanvas ? ACanvas : cxGetSharedScreenCanvas();
  if (!canvas) return TSize();   // the graphics module has shut down
  // The font has to be selected before the measuring below, as text sizes are taken with it.
  canvas->SetFont(Style->GetVisibleFont());
  const int n = properties->Items()->Count();
  const int baseRow = canvas->TextHeight(L"Zg") + GetEditContentSizeCorrection().cy;
  TcxButtonGroupMetrics metrics;
  GetButtonMetrics(true, canvas, metrics);
  const int cols = properties->GetColumnCount();
  const int rows = properties->GetRowCount();
  if (AEditSizeProperties.Width < 0) {
    if (n == 0) return TSize(0, baseRow);
    int widest = 0;
    for (int i = 0; i < n; ++i)
      widest = std::max(widest, canvas->TextWidth(cxStripAccelAmpersands(properties->Items()->Items(i)->Caption())));
    // Columns share one width, set by the widest caption. With a widest caption of 40, a text gap
    // of 5, a glyph of 13, 2 columns, a spacing of 4 and a left margin of 3, the width is 58 * 2 +
    // 4 + 3 = 123.
    return TSize((widest + metrics.AutoTextGap + metrics.GlyphWidth) * cols + (cols - 1) * metrics.ColumnSpacing +
                     metrics.LeftMargin,
                 rows * std::max(metrics.GlyphHeight, baseRow));
  }
  TSize size(AEditSizeProperties.Width, baseRow);
  if (n == 0) return size;
  const TRect offsets = EditContentParams.Offsets;
  // The room left for text in one column. At width 200 with 2 columns, a spacing of 10, a glyph of
  // 13, a text gap of 5 and no other adjustment, it is 190 / 2 - 18 = 77. The minimum of 1 keeps
  // the wrapping rectangle valid in a very narrow editor.
  const int captionWidth =
      std::max((AEditSizeProperties.Width + metrics.WidthAdjust - offsets.Left - offsets.Right -
                (cols - 1) * metrics.ColumnSpacing) /
                       cols -
                   metrics.GlyphWidth - metrics.TextGap,
               1);
  // The option stays set after this call, so GetButtonCaptionFlags then picks the wrapping flags
  // if WordWrap is on, in line with the height measured here.
  PaintOptions.Include(epoAutoHeight);
  int rowHeight = baseRow;
  if (properties->WordWrap()) {
    int tallest = 0;
    for (int i = 0; i < n; ++i) {
      TRect r(0, 0, captionWidth, 0);
      canvas->TextExtent(properties->Items()->Items(i)->Caption(), r, cxtfLeft | cxtfTop | cxtfWordBreak | cxtfShowPrefix);
      tallest = std::max(tallest, r.Height());
    }
    // The tallest caption sets the height of every row, because CalculateButtonBounds divides the
    // height evenly among the rows.
    rowHeight = std::max(rowHeight, tallest + GetEditContentSizeCorrection().cy);
  }
  size.cy = rows * rowHeight;
  // A standalone editor adds the room around its client area, the same extent that
  // CalculateButtonBounds takes off again. An in-place one returns the height of the rows alone.
  if (!IsInplace) {
    TcxCustomEditViewInfo temporary;
    const TRect extent = GetClientExtent(&temporary);
    size.cy += extent.Top + extent.Bottom;
  }
  return size;
}

IMPLEMENT_CLASS(TcxButtonGroupViewData, TcxGroupBoxViewData, nullptr)

// ---------------------------------------------------------------------------
// TcxCustomButtonGroup
// ---------------------------------------------------------------------------

TcxCustomEditPropertiesClass TcxCustomButtonGroup::GetPropertiesClass() const {
  return TcxCustomEditPropertiesClass::Of<TcxCustomButtonGroupProperties>();
}

void TcxCustomButtonGroup::InitializeEdit() {
  inherited::InitializeEdit();
  FAutoSize = false;
  SetTabStop(true);
}

void TcxCustomButtonGroup::BeforeDestruction() {
  // Marked as going before its buttons go: the focus a freed button gives up
  // must not run the group's exit (validation, posting) on a group half gone.
  Destroying();
  // If there are items, zero differs from their count and the buttons are freed from the back; if
  // there are none, SyncButtonsWithItems finds no match for the buttons and frees them too.
  SyncButtonCount(0);
  inherited::BeforeDestruction();
}

// The focus usually sits in one of the child buttons, so the group counts as focused when a button
// is. During creation the answer is false and the buttons are not looked at.
bool TcxCustomButtonGroup::Focused() {
  if (FIsCreating) return false;
  if (inherited::Focused()) return true;
  for (TWinControl* button : FButtons)
    if (button->Focused()) return true;
  return false;
}

bool TcxCustomButtonGroup::IsButtonNativeStyle() {
  return TcxButtonGroupViewData::IsButtonNativeStyle(Style()->LookAndFeel());
}

// Only buttons that already have a window are compared, so the test asks for no handle that a
// button has not got yet.
bool TcxCustomButtonGroup::IsOwnButtonWindow(HWND AWnd) {
  for (TWinControl* button : FButtons)
    if (button->HandleAllocated() && button->Handle() == AWnd) return true;
  return false;
}

void TcxCustomButtonGroup::GetTabOrderList(TList* AList) {
  inherited::GetTabOrderList(AList);
  if (IsInplace() && Visible() && Parent()) AList->Remove(Parent());
}

// Routes the button's mouse, keyboard and drag events to the group, whose handlers below pass them
// on as its own. Both sync methods call this for a new button before entering it in FButtons.
void TcxCustomButtonGroup::InitButton(TWinControl* AButton) {
  AButton->SetParent(this);
  AButton->SetParentShowHint(false);
  AButton->OnMouseDown = TMouseEvent::Bind<&TcxCustomButtonGroup::ButtonMouseDown>(this);
  AButton->OnMouseMove = TMouseMoveEvent::Bind<&TcxCustomButtonGroup::ButtonMouseMove>(this);
  AButton->OnMouseUp = TMouseEvent::Bind<&TcxCustomButtonGroup::ButtonMouseUp>(this);
  AButton->OnKeyDown = TKeyEvent::Bind<&TcxCustomButtonGroup::ButtonKeyDown>(this);
  AButton->OnKeyPress = TKeyPressEvent::Bind<&TcxCustomButtonGroup::ButtonKeyPress>(this);
  AButton->OnKeyUp = TKeyEvent::Bind<&TcxCustomButtonGroup::ButtonKeyUp>(this);
  AButton->OnMouseWheel = TMouseWheelEvent::Bind<&TcxCustomButtonGroup::ButtonMouseWheel>(this);
  AButton->OnDragDrop = TDragDropEvent::Bind<&TcxCustomButtonGroup::ButtonDragDrop>(this);
  AButton->OnDragOver = TDragOverEvent::Bind<&TcxCustomButtonGroup::ButtonDragOver>(this);
}

// When the requested count is that of the items, buttons are matched to items by ID. Any other
// count, such as zero during destruction, just adds or removes buttons at the end.
void TcxCustomButtonGroup::SyncButtonCount(int ACount) {
  TcxButtonGroupItems* items = ActiveProperties() ? ActiveProperties()->Items() : nullptr;
  if (items && ACount == items->Count()) {
    SyncButtonsWithItems(items);
    return;
  }
  if (ButtonCount() == ACount) return;
  // A freed button that had the focus gives it up, which runs the group's
  // focus handlers: they may free the group.
  TAliveScope alive{this};
  DisableAlign();
  TFinally enable{[&] {
    if (alive) EnableAlign();
  }};
  while (ButtonCount() > ACount) {
    TWinControl* button = FButtons.back();
    // The button leaves both lists before it is freed, so code run by its loss of focus cannot
    // reach it through them.
    FButtons.pop_back();
    FButtonItemIDs.pop_back();
    TObject::Free(button);
    if (!alive) return;
  }
  while (ButtonCount() < ACount) {
    TWinControl* button = CreateButton();
    InitButton(button);
    FButtons.push_back(button);
    // The ID -1 marks a button that belongs to no item. SyncButtonsWithItems does not take such a
    // button over but replaces it.
    FButtonItemIDs.push_back(-1);
  }
}

// Each button stays with its item, known by the item's ID, wherever the items
// move (an insertion, a deletion, a new order): a button's state, a radio
// button's check, goes with its item, and only the buttons of items that came
// or went are made or freed.
void TcxCustomButtonGroup::SyncButtonsWithItems(TcxButtonGroupItems* AItems) {
  const int n = AItems->Count();
  const int m = ButtonCount();
  // The buttons that already stand where their items are, from either end.
  int head = 0;
  while (head < m && head < n && FButtonItemIDs[static_cast<size_t>(head)] == AItems->Items(head)->ID()) ++head;
  // Every button already stands with its item, so nothing is made, freed or realigned.
  if (head == m && m == n) return;
  int tail = 0;
  // The limits stop the tail from running into the head, so no button is counted from both ends.
  // Buttons 1, 2, 3 against items 1, 4, 2, 3 give a head of 1 and a tail of 2, which shows that
  // item 4 alone is new, at index 1.
  while (tail < m - head && tail < n - head &&
         FButtonItemIDs[static_cast<size_t>(m - 1 - tail)] == AItems->Items(n - 1 - tail)->ID())
    ++tail;
  // A freed button that had the focus gives it up, which runs the group's
  // focus handlers: they may free the group.
  TAliveScope alive{this};
  DisableAlign();
  TFinally enable{[&] {
    if (alive) EnableAlign();
  }};
  // One item added: each item added inside an update comes here, and the
  // whole list rebuilt for each made the filling of a few thousand items
  // take minutes. Its button alone is made, in its place.
  if (head + tail == m && n == m + 1) {
    TWinControl* button = CreateButton();
    InitButton(button);
    // Button and ID go in at the same index, which keeps the two lists parallel.
    FButtons.insert(FButtons.begin() + head, button);
    FButtonItemIDs.insert(FButtonItemIDs.begin() + head, AItems->Items(head)->ID());
    return;
  }
  // The general case builds the new lists beside the old ones. With buttons 1, 2, 3 and items 3,
  // 1, the buttons of 3 and 1 are carried over in the new order, and button 2 remains unkept and
  // is freed.
  std::vector<TWinControl*> buttons(static_cast<size_t>(n), nullptr);
  std::vector<int> ids(static_cast<size_t>(n), -1);
  std::vector<bool> kept(FButtons.size(), false);
  // Found by ID through a table: each item added inside an update comes
  // here, and a search of all the buttons for each item made the filling of
  // a few thousand items take minutes.
  std::unordered_map<int, size_t> buttonOfItem;
  buttonOfItem.reserve(FButtons.size());
  for (size_t j = 0; j < FButtons.size(); ++j)
    if (FButtonItemIDs[j] >= 0) buttonOfItem.emplace(FButtonItemIDs[j], j);
  for (int i = 0; i < n; ++i) {
    const int id = AItems->Items(i)->ID();
    ids[static_cast<size_t>(i)] = id;
    const auto found = buttonOfItem.find(id);
    if (found == buttonOfItem.end()) continue;
    kept[found->second] = true;
    buttons[static_cast<size_t>(i)] = FButtons[found->second];
    // A button that has been taken leaves the table, so it cannot be given to two items.
    buttonOfItem.erase(found);
  }
  for (TWinControl*& button : buttons)
    if (!button) {
      button = CreateButton();
      InitButton(button);
    }
  std::vector<TWinControl*> gone;
  for (size_t j = 0; j < FButtons.size(); ++j)
    if (!kept[j]) gone.push_back(FButtons[j]);
  // The new lists are in place before the first button is freed: focus handlers run by the freeing
  // then find only buttons that stay.
  FButtons = std::move(buttons);
  FButtonItemIDs = std::move(ids);
  for (TWinControl* button : gone) {
    TObject::Free(button);
    if (!alive) return;
  }
}

void TcxCustomButtonGroup::UpdateButtonColors() {
  const TColor color = ResolveBackgroundColor();
  for (TWinControl* button : FButtons) button->SetColor(color);
}

// Freeing a button, or disabling the one with the focus, moves the focus and
// runs the group's OnExit, which may free the group (and its items with it):
// nothing of it is touched after that.
void TcxCustomButtonGroup::UpdateButtons() {
  TAliveScope alive{this};
  SyncButtonCount(ActiveProperties()->Items()->Count());
  if (!alive) return;
  // The layout is refreshed after the buttons match the items and before they are enabled, and it
  // too may end with the group freed.
  ShortRefreshContainer(false);
  if (!alive) return;
  for (int i = 0; i < ButtonCount(); ++i) {
    // The items are read again on each pass, and the index checked against them, because enabling
    // or disabling a button can run code that changes the collection.
    TcxButtonGroupItems* items = ActiveProperties()->Items();
    if (i >= items->Count()) break;
    // A button is enabled only if both the group and its own item are.
    FButtons[static_cast<size_t>(i)]->SetEnabled(Enabled() && items->Items(i)->Enabled());
    if (!alive) return;
  }
  UpdateButtonColors();
  for (TWinControl* button : FButtons) button->SetCursor(Cursor());
}

// Moves the windows onto the rectangles the view data calculated. The loop stops at the shorter
// list, since the view info may not have caught up with a change in the number of buttons.
void TcxCustomButtonGroup::ArrangeButtons() {
  TcxCustomEditViewInfo* viewInfo = EditViewInfo();
  for (int i = 0; i < ButtonCount() && i < viewInfo->ButtonCount(); ++i) {
    const TRect& r = viewInfo->ButtonsInfo[static_cast<size_t>(i)]->Bounds;
    FButtons[static_cast<size_t>(i)]->SetBounds(r.Left, r.Top, r.Width(), r.Height());
  }
}

// The inherited call recalculates the view info, so the button windows are moved afterwards,
// provided the group outlived it.
bool TcxCustomButtonGroup::UpdateStateAt(const TPoint& AMousePos, TcxMouseButton AButton, TShiftState AShift) {
  TcxObjectLinkScope link(this);
  const bool result = inherited::UpdateStateAt(AMousePos, AButton, AShift);
  if (link.Alive()) ArrangeButtons();
  return result;
}

void TcxCustomButtonGroup::HandlePropertiesChanged(TObject* Sender) {
  // An item added or deleted inside the items' own update makes or frees its
  // button at once (an ItemIndex set before the update ends finds it), but
  // the group is laid out once, as the update ends: laying out and moving
  // every button window for each item took minutes for a few hundred.
  TcxButtonGroupItems* items = ActiveProperties() ? ActiveProperties()->Items() : nullptr;
  if (items && items->UpdateCount() > 0 && !ComponentState().Contains(csReading)) {
    SyncButtonCount(items->Count());
    return;
  }
  inherited::HandlePropertiesChanged(Sender);
  // While the group is being read from its stream the buttons are left alone; Loaded creates them
  // once the items are complete.
  if (!ComponentState().Contains(csReading) && ActiveProperties()) UpdateButtons();
}

void TcxCustomButtonGroup::Loaded() {
  // The editor's end of loading refreshes its look, which may run the
  // application's code that frees the group.
  TcxObjectLinkScope link(this);
  inherited::Loaded();
  if (!link.Alive()) return;
  // The buttons are brought up to date first, so that the text and value update below finds one
  // for each item.
  UpdateButtons();
  if (link.Alive()) UpdateTextFromEditValue();
}

void TcxCustomButtonGroup::CreateHandle() {
  inherited::CreateHandle();
  UpdateButtons();
  UpdateTextFromEditValue();
}

void TcxCustomButtonGroup::TakeColorAndFontFromStyle(TObject* ASender) {
  inherited::TakeColorAndFontFromStyle(ASender);
  // The style can be applied while the editor is still being created or has no properties;
  // UpdateButtons needs the properties' items, so it is skipped then.
  if (!FIsCreating && Properties()) UpdateButtons();
}

void TcxCustomButtonGroup::CMEnabledChanged(TMessage& Message) {
  // Disabled, the group loses the focus: its OnExit may free it.
  if (!CallUserCode({this}, [&] { DispatchInherited(TcxCustomButtonGroup::StaticClass(), &Message); })) return;
  UpdateButtons();
}

void TcxCustomButtonGroup::CMCursorChanged(TMessage& Message) {
  DispatchInherited(TcxCustomButtonGroup::StaticClass(), &Message);
  // UpdateButtons hands the group's new cursor on to each button.
  UpdateButtons();
}

int TcxCustomButtonGroup::FocusedButtonIndex() {
  for (int i = 0; i < ButtonCount(); ++i)
    if (FButtons[static_cast<size_t>(i)]->Focused()) return i;
  return -1;
}

// Moves the focus through the grid with the arrow keys. Key codes are handled only when one of the
// group's buttons has the focus; otherwise the method returns without calling the inherited one.
void TcxCustomButtonGroup::ProcessKeyDown(Word& Key, TShiftState Shift) {
  const int a = FocusedButtonIndex();
  if (a < 0) return;
  TcxCustomButtonGroupProperties* properties = ActiveProperties();
  const int n = ButtonCount();
  const int r = std::max(properties->GetRowCount(), 1);
  // Splits the index into column and row, as in InitButtonViewInfos. With 2 rows, button 3 is in
  // column 1, row 1, so Left goes to button 1 and Up to button 2.
  const int k = a / r, j = a % r;
  // The last column may be shorter.
  const int rowsHere = std::min(r, n - (a - j));
  auto focusIfEnabled = [&](int AIndex) {
    // A disabled neighbour is not skipped over: the focus stays where it is and the key remains
    // unconsumed.
    if (AIndex < 0 || AIndex >= n || !properties->Items()->Items(AIndex)->Enabled()) return;
    FButtons[static_cast<size_t>(AIndex)]->SetFocus();
    // Clearing the key marks it as used, so the inherited handling below does not act on the same
    // arrow again.
    Key = 0;
  };
  switch (Key) {
    case VK_LEFT:
      if (k > 0) focusIfEnabled(a - r);
      break;
    case VK_UP:
      if (j > 0) focusIfEnabled(a - 1);
      break;
    case VK_RIGHT:
      // Moves only if the next column has a button in this row. With 5 buttons in 2 rows, Right on
      // button 3 would need button 5 and does nothing.
      if (a + r < n) focusIfEnabled(a + r);
      break;
    case VK_DOWN:
      if (j < rowsHere - 1) focusIfEnabled(a + 1);
      break;
    default: break;
  }
  inherited::ProcessKeyDown(Key, Shift);
}

void TcxCustomButtonGroup::ActivateByMouse(TShiftState Shift, int X, int Y, TcxCustomEditData*& AEditData) {
  // Activating focuses the group, and the focus handlers may free it, or the
  // host it was lent to, whose window took the group's: then there is no
  // button to press, and no window is asked for.
  TcxObjectLinkScope link(this);
  Activate(AEditData);
  if (!link.Alive() || !HandleAllocated()) return;
  TPoint p(X, Y);
  // The point arrives in the parent's client coordinates and is converted by way of the screen to
  // the group's own, in which the button rectangles are held.
  if (Parent() && Parent()->HandleAllocated()) p = ScreenToClient(Parent()->ClientToScreen(p));
  TcxCustomEditViewInfo* viewInfo = EditViewInfo();
  for (int i = 0; i < viewInfo->ButtonCount() && i < ButtonCount(); ++i) {
    const TRect& r = viewInfo->ButtonsInfo[static_cast<size_t>(i)]->Bounds;
    if (!r.Contains(p)) continue;
    HWND wnd = GetButtonHandle(i);
    // The messages carry the centre of the button in its own coordinates rather than the point
    // clicked: a button of 80 by 20 gets (40, 10).
    const LPARAM centre = MAKELPARAM(r.Width() / 2, r.Height() / 2);
    if (Shift.Contains(ssLeft)) {
      // A move is sent ahead of the press so that the button sees the pointer arrive first.
      // Without the left button in Shift, only a release is sent.
      SendMessageW(wnd, WM_MOUSEMOVE, 0, centre);
      // The move's handlers may have freed the group and its buttons.
      if (!link.Alive() || !IsWindow(wnd)) return;
      SendMessageW(wnd, WM_LBUTTONDOWN, MK_LBUTTON, centre);
    } else {
      SendMessageW(wnd, WM_LBUTTONUP, 0, centre);
    }
    return;
  }
}

namespace {

// Converts a point in a button to the group's coordinates by adding the button's position: (5, 3)
// in a button at (34, 16) becomes (39, 19).
TPoint ButtonGroupShifted(TObject* ASender, int X, int Y) {
  auto* control = static_cast<TControl*>(ASender);
  return TPoint(X + control->Left(), Y + control->Top());
}

}  // namespace

void TcxCustomButtonGroup::ButtonMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
  // Worked out before any handler runs, because the sending button may be freed along with the
  // group.
  const TPoint p = ButtonGroupShifted(Sender, X, Y);
  // The group's mouse-down handlers may free it, its buttons with it.
  TcxObjectLinkScope link(this);
  // The flag is up only while the group handles a press that came from one of its buttons, and the
  // guard lowers it even if a handler throws.
  SetInnerControlMouseDown(true);
  TFinally clear{[&] {
    if (link.Alive()) SetInnerControlMouseDown(false);
  }};
  MouseDown(Button, Shift, p.X, p.Y);
}

void TcxCustomButtonGroup::ButtonMouseMove(TObject* Sender, TShiftState Shift, int X, int Y) {
  const TPoint p = ButtonGroupShifted(Sender, X, Y);
  MouseMove(Shift, p.X, p.Y);
}

void TcxCustomButtonGroup::ButtonMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
  const TPoint p = ButtonGroupShifted(Sender, X, Y);
  MouseUp(Button, Shift, p.X, p.Y);
}

// The key goes on by reference, so a handler of the group that clears it also clears it for the
// button.
void TcxCustomButtonGroup::ButtonKeyDown(TObject*, Word& Key, TShiftState Shift) { KeyDown(Key, Shift); }
void TcxCustomButtonGroup::ButtonKeyPress(TObject*, Char& Key) { KeyPress(Key); }
void TcxCustomButtonGroup::ButtonKeyUp(TObject*, Word& Key, TShiftState Shift) { KeyUp(Key, Shift); }
// Reports the wheel as handled without passing it to the group, so turning it over a button has no
// further effect here.
void TcxCustomButtonGroup::ButtonMouseWheel(TObject*, TShiftState, int, TPoint, bool& Handled) { Handled = true; }

void TcxCustomButtonGroup::ButtonDragDrop(TObject* Sender, TObject* Source, int X, int Y) {
  const TPoint p = ButtonGroupShifted(Sender, X, Y);
  DragDrop(Source, p.X, p.Y);
}

void TcxCustomButtonGroup::ButtonDragOver(TObject* Sender, TObject* Source, int X, int Y, TDragState State,
                                          bool& Accept) {
  const TPoint p = ButtonGroupShifted(Sender, X, Y);
  // Accept is passed by reference, so the group's answer is also the answer of the button under
  // the pointer.
  DragOver(Source, p.X, p.Y, State, Accept);
}

BEGIN_CLASS(TcxCustomButtonGroup, TcxCustomGroupBox, nullptr)
  b.Message<&TcxCustomButtonGroup::CMEnabledChanged>(CM_ENABLEDCHANGED);
  b.Message<&TcxCustomButtonGroup::CMCursorChanged>(CM_CURSORCHANGED);
END_CLASS
