#include "bars/controls/dxBarDockControl.h"

#include "bars/controls/cxAccessibility.h"
#include "bars/controls/dxBarControlRoutines.h"
#include "bars/controls/dxBarPainter.h"
#include "bars/controls/dxBarPainters.h"
#include "bars/controls/dxBarToolbarControl.h"
#include "bars/model/dxBarDrawing.h"
#include "bars/model/dxBarItemLinks.h"
#include "bars/model/dxBarRoutines.h"
#include "foundation/dxCore.h"
#include "platform/gui/GdiAccounting.h"
#include "platform/gui/Forms.h"

#include <algorithm>
#include <exception>

IMPLEMENT_CLASS(TdxDockCol, TObject, nullptr)
IMPLEMENT_CLASS(TdxDockRow, TObject, nullptr)
BEGIN_CLASS(TdxDockControl, TCustomControl, (ConstructWith<TdxDockControl, TComponent>))
END_CLASS

BEGIN_CLASS(TdxBarDockControl, TdxDockControl, (ConstructWith<TdxBarDockControl, TComponent>))
  using D = TdxBarDockControl;
  DefaultValue(b.Prop(L"Align", &D::Align, &D::SetAlign), dalTop);
  DefaultValue(b.Prop(L"AllowDocking", &D::AllowDocking, &D::SetAllowDocking), 1);
  DefaultValue(b.Prop(L"AllowZeroSizeInDesignTime", &D::AllowZeroSizeInDesignTime, &D::SetAllowZeroSizeInDesignTime),
               0);
  PublishControl(b, {L"Anchors"});
  b.Prop(L"BarManager", &D::GetBarManagerProp, &D::SetBarManagerProp);
  b.Prop(L"Color", &D::Color, &D::SetColor, ColorTypeInfo()).Stored = [](TObject* o) {
    return static_cast<D*>(o)->OwnColorStored();
  };
  DefaultValue(b.Prop(L"ParentColor", &D::ParentColor, &D::SetParentColor), 1);
  b.Prop(L"SunkenBorder", &D::SunkenBorder, &D::SetSunkenBorder).Stored = [](TObject* o) {
    return static_cast<D*>(o)->UseOwnSunkenBorder();
  };
  DefaultValue(b.Prop(L"UseOwnColor", &D::UseOwnColor, &D::SetUseOwnColor), 0);
  DefaultValue(b.Prop(L"UseOwnSunkenBorder", &D::UseOwnSunkenBorder, &D::SetUseOwnSunkenBorder), 0);
  PublishControl(b, {L"Visible"});
  b.Prop(L"BackgroundBitmap", &D::BackgroundBitmap, &D::SetBackgroundBitmap);
  PublishControl(b, {L"OnClick", L"OnDblClick", L"OnMouseDown", L"OnMouseMove", L"OnMouseUp", L"OnResize"});
END_CLASS

IdxBarDockControl* dxBarCreateSideDock(TdxBarManager* AManager, TdxBarDockingStyle AStyle) {
  return Make<TdxDockControl>(nullptr, AStyle, AManager);
}

namespace {

TdxBarControl* BarControlOf(IdxBarControl* AControl) {
  return AControl ? dynamic_cast<TdxBarControl*>(AControl->BarControlObject()) : nullptr;
}

TdxBarControl* BarControlOf(TdxBar* ABar) { return ABar ? BarControlOf(ABar->Control()) : nullptr; }

bool IsVerticalStyle(TdxBarDockingStyle AStyle) { return AStyle == dsLeft || AStyle == dsRight; }

// A new frame for a toolbar window: the non-client area again, then the bar.
void RefreshBarFrame(TdxBarControl* AControl) {
  if (!AControl || !AControl->HandleAllocated()) return;
  AControl->ApplyFrameChange();
  AControl->RepaintBar();
}

// The window, or one of its owners or parents, is AOwner.
bool IsWindowOwnedBy(HWND AWnd, HWND AOwner) {
  for (HWND wnd = AWnd; wnd; wnd = GetParent(wnd))
    if (wnd == AOwner) return true;
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// Rows and columns
// ---------------------------------------------------------------------------

void TdxDockCol::AssignPosition() {
  if (FBarControl) FPos = TPoint(FBarControl->Left(), FBarControl->Top());
}

TdxDockRow::~TdxDockRow() {
  FDestroying = true;
  while (!FColList.empty()) {
    TdxDockCol* col = FColList.back();
    FColList.pop_back();
    TObject::Free(col);
  }
  while (!FBars.empty()) {
    TdxBar* bar = FBars.back();
    if (bar->DockRow() == this)
      bar->SetDockRow(nullptr);
    else
      FBars.pop_back();
  }
}

IdxBarDockControl* TdxDockRow::RowDockControl() { return FDockControl; }

TdxDockCol* TdxDockRow::AddCol(TdxBarControl* ABarControl) { return InsertCol(ColCount(), ABarControl); }

TdxDockCol* TdxDockRow::InsertCol(int AIndex, TdxBarControl* ABarControl) {
  FArranged = false;
  auto* col = Make<TdxDockCol>(this, ABarControl);
  FColList.insert(FColList.begin() + std::clamp(AIndex, 0, ColCount()), col);
  UpdateOneOnRow();
  return col;
}

void TdxDockRow::DeleteCol(TdxBarControl* ABarControl) {
  const int index = IndexOfBarControl(ABarControl);
  if (index >= 0) DeleteCol(index);
}

void TdxDockRow::DeleteCol(int AIndex) {
  FArranged = false;
  TdxDockCol* col = FColList.at(AIndex);
  TdxBar* leaving = col->BarControl() ? col->BarControl()->Bar() : nullptr;
  FColList.erase(FColList.begin() + AIndex);
  TObject::Free(col);
  // A row left without windows says nothing of its toolbars' sharing. Nor
  // does the toolbar whose window leaves learn it from the windows that stay:
  // taken out to be placed again (dragged, given another place along its row,
  // its window made anew or shown again) it goes back into the row it shared,
  // instead of opening a row of its own and pushing the others aside.
  if (ColCount() > 0) UpdateOneOnRow(leaving);
}

int TdxDockRow::IndexOfBarControl(TdxBarControl* ABarControl) const {
  for (int i = 0; i < ColCount(); ++i)
    if (FColList[i]->BarControl() == ABarControl) return i;
  return -1;
}

void TdxDockRow::UpdateOneOnRow(TdxBar* AExcept) {
  const std::vector<TdxBar*> bars = FBars;
  for (TdxBar* bar : bars)
    if (bar != AExcept) bar->SetOneOnRow(ColCount() == 1);
}

bool TdxDockRow::ArrangedAs(int AStart, int ALength, bool AAutoAlign, const TdxBarPainter* APainter) const {
  if (!FArranged || FArrangedStart != AStart || FArrangedLength != ALength || FArrangedAutoAlign != AAutoAlign ||
      FArrangedPainter != APainter)
    return false;
  for (TdxDockCol* col : FColList) {
    const TdxBarControl* bc = col->BarControl();
    const TRect laidOut(bc->NewLeft, bc->NewTop, bc->NewLeft + bc->NewWidth, bc->NewTop + bc->NewHeight);
    if (bc->BoundsRect() != dxBarPlaceableBounds(laidOut)) return false;
  }
  return true;
}

void TdxDockRow::SetArranged(int AStart, int ALength, bool AAutoAlign, const TdxBarPainter* APainter) {
  FArranged = true;
  FArrangedStart = AStart;
  FArrangedLength = ALength;
  FArrangedAutoAlign = AAutoAlign;
  FArrangedPainter = APainter;
}

bool TdxDockRow::Visible() const {
  for (TdxBar* bar : FBars)
    if (TdxBarControl* control = BarControlOf(bar); control && control->DockingStyle() != dsNone) return true;
  return false;
}

void TdxDockRow::IncludeBar(TdxBar* ABar) {
  if (!ABar) return;
  if (std::find(FBars.begin(), FBars.end(), ABar) == FBars.end()) FBars.push_back(ABar);
  TdxBarControl* control = BarControlOf(ABar);
  if (control && control->DockControl() == FDockControl && control->DockingStyle() != dsNone &&
      !FDockControl->FindCol(control))
    AddCol(control);
}

void TdxDockRow::RemoveBar(TdxBar* ABar, bool AFreeWhenEmpty) {
  FBars.erase(std::remove(FBars.begin(), FBars.end(), ABar), FBars.end());
  if (TdxBarControl* control = BarControlOf(ABar); control && !FDestroying) DeleteCol(control);
  if (!AFreeWhenEmpty || FDestroying || !FBars.empty()) return;
  auto& rows = const_cast<std::vector<TdxDockRow*>&>(FDockControl->RowList());
  rows.erase(std::remove(rows.begin(), rows.end(), this), rows.end());
  TObject::Free(this);
}

// ---------------------------------------------------------------------------
// TdxDockControl
// ---------------------------------------------------------------------------

TdxDockControl::TdxDockControl(TComponent* AOwner) : TCustomControl(AOwner) {
  FBackgroundBitmap = dxBarNewNotifyingBitmap(TNotifyEvent::Bind<&TdxDockControl::BackgroundChanged>(this));
  FBackgroundTempBitmap = Make<TBitmap>();
  SetParentColor(true);
  SetAlign(alTop);
}

TdxDockControl::TdxDockControl(TComponent* AOwner, TdxBarDockingStyle ASide, TdxBarManager* AManager)
    : TdxDockControl(AOwner) {
  switch (ASide) {
    case dsLeft: SetAlign(alLeft); break;
    case dsRight: SetAlign(alRight); break;
    case dsBottom: SetAlign(alBottom); break;
    default: SetAlign(alTop); break;
  }
  TControlStyle style{csDoubleClicks, csNoDesignVisible};
  if (ASide == dsTop) style += csActionClient;
  SetControlStyle(style);
  FDockingStyle = ASide;
  if (ASide == dsTop || ASide == dsBottom)
    SetHeight(0);
  else
    SetWidth(0);
  SetBarManager(AManager);
  if (auto* parent = AManager ? AManager->OwnerControl() : nullptr) SetParent(parent);
}

// The form frees its child windows before its components: the toolbar
// windows belong to their bars, so they leave the dock instead of going with
// it, and the manager forgets the dock.
void TdxDockControl::BeforeDestruction() {
  dxBarReleaseAccessibilityHelper(FIAccessibilityHelper);
  TCustomControl::BeforeDestruction();
  TdxBarManager* manager = FBarManager;
  for (TdxDockRow* row : FRowList)
    for (int i = 0; i < row->ColCount(); ++i) {
      TdxBarControl* control = row->Col(i)->BarControl();
      control->SetDockControl(nullptr);
      if (control->Parent() == this) control->SetParent(nullptr);
    }
  if (manager && manager->Bars()) {
    // A dock that goes while its form lives leaves its toolbars without a
    // place: they hide. When the form goes, they keep their visibility.
    TWinControl* owner = manager->OwnerControl();
    const bool teardown = manager->IsDestroying() || (owner && owner->ComponentState().Contains(csDestroying));
    TdxBars* bars = manager->Bars();
    for (int i = bars->Count() - 1; i >= 0; --i)
      if (i < bars->Count()) bars->Items(i)->DockControlRemoving(this, !teardown);
  }
  FreeRows();
  FBarManager = nullptr;
  if (manager) manager->UnregisterDockControl(this);
}

TdxDockControl::~TdxDockControl() {
  dxBarReleaseAccessibilityHelper(FIAccessibilityHelper);
  FreeRows();
  TObject::Free(FBackgroundTempBitmap);
  TObject::Free(FBackgroundBitmap);
}

TdxDockControlAccessibilityHelperFactory& dxDockControlAccessibilityHelperFactory() {
  static TdxDockControlAccessibilityHelperFactory factory = nullptr;
  return factory;
}

TObject* TdxDockControl::IAccessibilityHelper() {
  if (!FIAccessibilityHelper && !ComponentState().Contains(csDestroying))
    if (TdxDockControlAccessibilityHelperFactory factory = dxDockControlAccessibilityHelperFactory())
      FIAccessibilityHelper = dxBarKeepAccessibilityHelper(factory(this, GetAccessibilityHelperClass()));
  return FIAccessibilityHelper;
}

void TdxDockControl::FreeRows() {
  std::vector<TdxDockRow*> rows;
  rows.swap(FRowList);
  for (TdxDockRow* row : rows) TObject::Free(row);
}

void TdxDockControl::FreeEmptyRows() {
  // In one pass: an update may leave many rows made up to a row asked for.
  std::vector<TdxDockRow*> empty;
  std::erase_if(FRowList, [&empty](TdxDockRow* ARow) {
    const bool isEmpty = ARow->BarCount() == 0 && ARow->ColCount() == 0;
    if (isEmpty) empty.push_back(ARow);
    return isEmpty;
  });
  for (TdxDockRow* row : empty) TObject::Free(row);
}

void TdxDockControl::SetBarManager(TdxBarManager* AValue) {
  if (FBarManager == AValue) return;
  // The notice between the two is one link, which the manager lets go of
  // only when it no longer follows this dock in another role (the control of
  // one of its popup menu links).
  if (FBarManager) FBarManager->UnregisterDockControl(this);
  FBarManager = AValue;
  if (FBarManager) {
    FBarManager->RegisterDockControl(this);
    FBarManager->FreeNotification(this);
  }
  RefreshBackground();
}

void TdxDockControl::Notification(TComponent* AComponent, TOperation AOperation) {
  TCustomControl::Notification(AComponent, AOperation);
  if (AOperation == opRemove && AComponent == FBarManager) SetBarManager(nullptr);
}

TdxBars* TdxDockControl::Bars() const { return FBarManager ? FBarManager->Bars() : nullptr; }

TdxBarDockingStyle TdxDockControl::DockingStyle() {
  switch (Align()) {
    case alBottom: return dsBottom;
    case alLeft: return dsLeft;
    case alRight: return dsRight;
    default: return dsTop;
  }
}

int TdxDockControl::DockSize() { return IsVerticalDock() ? Width() : Height(); }

void TdxDockControl::SetDockSize(int AValue) {
  if (IsVerticalDock())
    SetWidth(AValue);
  else
    SetHeight(AValue);
}

bool TdxDockControl::CanDockBar(TdxBar*) { return FAllowDocking; }

bool TdxDockControl::CanReceiveFocus() { return HandleAllocated() && IsWindowVisible(WindowHandle()) && Enabled(); }

bool TdxDockControl::DockingZoneContains(const TPoint& AScreenPoint) {
  if (!HandleAllocated() || !DockingZoneScreenRect().Contains(AScreenPoint)) return false;
  // A dock inside a container of its form counts only where no sibling of
  // that container covers the point.
  TWinControl* parent = Parent();
  TWinControl* grandParent = parent ? parent->Parent() : nullptr;
  if (!grandParent || !grandParent->HandleAllocated() || !parent->HandleAllocated()) return true;
  POINT p{AScreenPoint.X, AScreenPoint.Y};
  ::ScreenToClient(grandParent->Handle(), &p);
  return ChildWindowFromPointEx(grandParent->Handle(), p, CWP_SKIPINVISIBLE) == parent->Handle();
}

const TdxBarPainter* TdxDockControl::GetPainter() { return dxBarManagerPainter(FBarManager); }

TClass TdxDockControl::GetBarControlClass() { return TdxBarControl::StaticClass(); }

void TdxDockControl::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  Params.Style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  Params.ExStyle = 0;
  Params.WindowClass.style = CS_DBLCLKS;
}

// Positions are converted without making windows: a dock laid out before its
// form has a window measures from the nearest window up its parents.
TPoint TdxDockControl::ScreenOrigin() {
  TPoint offset;
  TWinControl* control = this;
  while (control && !control->HandleAllocated()) {
    offset = TPoint(offset.X + control->Left(), offset.Y + control->Top());
    control = control->Parent();
  }
  if (!control) return offset;
  const TPoint origin = control->ClientOrigin();
  return TPoint(origin.X + offset.X, origin.Y + offset.Y);
}

TPoint TdxDockControl::ClientToScreenPoint(const TPoint& APoint) {
  const TPoint origin = ScreenOrigin();
  return TPoint(APoint.X + origin.X, APoint.Y + origin.Y);
}

TPoint TdxDockControl::ScreenToClientPoint(const TPoint& APoint) {
  const TPoint origin = ScreenOrigin();
  return TPoint(APoint.X - origin.X, APoint.Y - origin.Y);
}

// ---- rows

IdxBarDockRow* TdxDockControl::RowAt(int AIndex) {
  return AIndex >= 0 && AIndex < RowCount() ? FRowList[AIndex] : nullptr;
}

int TdxDockControl::IndexOfRow(IdxBarDockRow* ARow) {
  for (int i = 0; i < RowCount(); ++i)
    if (FRowList[i] == ARow) return i;
  return -1;
}

IdxBarDockRow* TdxDockControl::AppendRow() {
  FRowList.push_back(Make<TdxDockRow>(this));
  return FRowList.back();
}

TdxDockCol* TdxDockControl::FindCol(TdxBarControl* AControl, int* ARowIndex) const {
  for (int i = 0; i < static_cast<int>(FRowList.size()); ++i) {
    const int col = FRowList[i]->IndexOfBarControl(AControl);
    if (col >= 0) {
      if (ARowIndex) *ARowIndex = i;
      return FRowList[i]->Col(col);
    }
  }
  return nullptr;
}

bool TdxDockControl::GetColPosition(IdxBarControl* AControl, TPoint& APosition) {
  TdxDockCol* col = FindCol(BarControlOf(AControl));
  if (col) APosition = col->Pos();
  return col != nullptr;
}

void TdxDockControl::SetColPosition(IdxBarControl* AControl, const TPoint& APosition) {
  if (TdxDockCol* col = FindCol(BarControlOf(AControl))) {
    col->SetPos(APosition);
    col->DockRow()->InvalidateArrangement();
  }
}

void TdxDockControl::AssignColPositions() {
  for (TdxDockRow* row : FRowList) {
    for (TdxDockCol* col : row->ColList()) col->AssignPosition();
    row->InvalidateArrangement();
  }
}

void TdxDockControl::InvalidateRows() {
  for (TdxDockRow* row : FRowList) row->InvalidateArrangement();
}

void TdxDockControl::InvalidateArrangement() { InvalidateRows(); }

void TdxDockControl::InvalidateRowOf(TdxBarControl* AControl) {
  if (TdxDockCol* col = FindCol(AControl)) col->DockRow()->InvalidateArrangement();
}

int TdxDockControl::RowSize(int AIndex) {
  if (AIndex < 0 || AIndex >= RowCount()) return 0;
  TdxDockRow* row = FRowList[AIndex];
  if (!row->Visible()) return 0;
  int size = 0;
  for (TdxDockCol* col : row->ColList())
    size = std::max(size, IsVerticalDock() ? col->BarControl()->Width() : col->BarControl()->Height());
  if (AIndex < RowCount() - 1) size += GetPainter()->BarDockedGetRowIndent();
  return size;
}

TdxDockRowsGeometry TdxDockControl::RowsGeometry() {
  TdxDockRowsGeometry g;
  for (int i = 0; i < RowCount(); ++i) g.RowSizes.push_back(RowSize(i));
  g.NearSide = IsNearSideDock();
  const TRect client = ClientRect();
  g.ClientAcross = IsVerticalDock() ? client.Width() : client.Height();
  if (TdxBars* bars = Bars()) {
    g.ZoneSize = bars->DockingZoneSize();
    g.StackFromFarEdge = bars->IsMoving();
  }
  return g;
}

TdxDockSpan TdxDockControl::GetRowZone(int ARowIndex, int APart) { return RowsGeometry().RowZone(ARowIndex, APart); }

TdxDockRowTarget TdxDockControl::FindRowIndex(const TPoint& AScreenPoint) {
  const TPoint client = ScreenToClientPoint(AScreenPoint);
  return RowsGeometry().FindRowIndex(IsVerticalDock() ? client.X : client.Y);
}

int TdxDockControl::FindColIndex(int ARowIndex, const TPoint& AScreenPoint) {
  TdxDockRow* row = FRowList.at(ARowIndex);
  if (row->ColCount() == 0) return 0;
  TPoint client = ScreenToClientPoint(AScreenPoint);
  TdxBars* bars = Bars();
  TdxBarControl* moving = bars && bars->IsMoving() ? BarControlOf(bars->MovingBarControl()) : nullptr;
  if (moving && !moving->IsInternalLocked()) {
    const TPoint offset = moving->DragOffsetForStyle(DockingStyle());
    if (IsVerticalDock())
      client.Y -= offset.Y;
    else
      client.X -= offset.X;
  }
  std::vector<int> stored;
  for (TdxDockCol* col : row->ColList()) {
    TdxBar* bar = col->BarControl()->Bar();
    const bool barVertical = bar && IsVerticalStyle(bar->DockingStyle());
    stored.push_back(bar ? (barVertical ? bar->DockedTop() : bar->DockedLeft()) : 0);
  }
  return dxDockFindColIndex(stored, IsVerticalDock() ? client.Y : client.X);
}

TPoint TdxDockControl::RowGapPoint(int ARow, bool AOnLine, const TPoint& AScreenPoint) {
  TPoint client = ScreenToClientPoint(AScreenPoint);
  const int across = RowsGeometry().RowGap(ARow, AOnLine);
  if (IsVerticalDock())
    client.X = across;
  else
    client.Y = across;
  return ClientToScreenPoint(client);
}

TRect TdxDockControl::GetRowRect(int AIndex) {
  if (AIndex < 0 || AIndex >= RowCount()) return TRect();
  const TdxDockSpan band = RowsGeometry().RowBand(AIndex);
  const TRect client = ClientRect();
  return IsVerticalDock() ? TRect(band.Start, 0, band.End, client.Bottom) : TRect(0, band.Start, client.Right, band.End);
}

int TdxDockControl::CalcRowsSize() { return RowsGeometry().CalcRowsSize(); }

int TdxDockControl::CalcDockSize() {
  const int rows = CalcRowsSize();
  return rows > 0 && SunkenBorder() ? rows + 2 : rows;
}

bool TdxDockControl::SunkenBorder() { return FBarManager && FBarManager->SunkenBorder(); }

void TdxDockControl::InsertBarControl(IdxBarControl* AControl, const TPoint& AScreenPoint, bool AUpdate) {
  if (TdxBarControl* control = BarControlOf(AControl)) InsertBarControl(control, AScreenPoint, AUpdate);
}

void TdxDockControl::InsertBarControl(TdxBarControl* AControl, TPoint AScreenPoint, bool AUpdate) {
  if (!FBarManager || !AControl) return;
  TdxBar* bar = AControl->Bar();
  // A window has one column: one it still has (a place taken again) goes
  // first, and its row sharing stays as it was before.
  const bool oneOnRow = bar && bar->OneOnRow();
  DoRemoveBarControl(AControl, nullptr);
  TdxBars* bars = Bars();
  const bool recreated = AControl->IsInternalLocked();
  const bool loading = FBarManager->BarsLoading() || FBarManager->IsCreatingHandles();
  int index = 0;
  bool newRow = false;
  if (recreated) {
    index = UsesStoredRows() && bar ? bar->Row() : 0;
    newRow = oneOnRow;
  } else {
    const TdxDockRowTarget target = FindRowIndex(AScreenPoint);
    index = target.Row;
    newRow = target.NewRow;
  }
  if (bar && bar->WholeRow()) newRow = true;
  if (recreated && loading && index >= RowCount()) {
    index = dxDockStoredRowIndex(index, RowCount(), bars ? bars->Count() : 1);
    while (index >= RowCount()) AppendRow();
  } else {
    index = std::clamp(index, 0, newRow ? RowCount() : std::max(0, RowCount() - 1));
  }
  if (index >= RowCount()) newRow = true;
  if (!newRow)
    for (TdxDockCol* col : FRowList[index]->ColList())
      if (TdxBar* other = col->BarControl()->Bar(); other && other != bar && other->WholeRow()) newRow = true;
  TdxDockRow* row = nullptr;
  TdxDockCol* col = nullptr;
  if (newRow) {
    if (recreated && loading && index < RowCount()) {
      row = FRowList[index];
    } else {
      row = Make<TdxDockRow>(this);
      FRowList.insert(FRowList.begin() + index, row);
    }
    col = row->AddCol(AControl);
  } else {
    row = FRowList[index];
    col = row->InsertCol(FindColIndex(index, AScreenPoint), AControl);
    row->UpdateOneOnRow();
  }
  AControl->SetDockControl(this);
  if (bar) bar->SetDockRow(row);
  TPoint p = AScreenPoint;
  if (!recreated) {
    if (bars && bars->IsMoving()) p = TPoint(p.X - bars->MovingOffset().X, p.Y - bars->MovingOffset().Y);
    const TPoint offset = AControl->DragOffsetForStyle(AControl->DockingStyle());
    p = TPoint(p.X - offset.X, p.Y - offset.Y);
  }
  p = ScreenToClientPoint(p);
  if (IsVerticalDock())
    p.Y = std::max(p.Y, 0);
  else
    p.X = std::max(p.X, 0);
  col->SetPos(p);
  if (!AUpdate) return;
  // The dock's new size aligns the form's other controls, whose OnResize may free the
  // toolbar, or this dock with the manager or the form.
  TObjectWatch self(this), controlAlive(AControl);
  UpdateChangedRows();
  if (!self || !controlAlive) return;
  // The window stands at the stored place until its row is arranged (inside
  // an update of the manager that waits for the update's end). Moved there
  // before an arrangement that places it at once, it would show over the
  // toolbars there and uncover them again for nothing.
  TdxDockCol* placed = FindCol(AControl);
  if (placed == col && !col->Placed() && !AControl->Moving())
    AControl->SetBounds(p.X, p.Y, AControl->Width(), AControl->Height());
  // The column keeps the place the layout gave (the window may have been moved by it).
  if (!loading && placed) placed->AssignPosition();
}

void TdxDockControl::DoRemoveBarControl(TdxBarControl* AControl, TdxDockCol* ACol) {
  for (TdxDockRow* row : FRowList) {
    const int index = ACol ? static_cast<int>(std::find(row->ColList().begin(), row->ColList().end(), ACol) -
                                              row->ColList().begin())
                           : row->IndexOfBarControl(AControl);
    if (index >= 0 && index < row->ColCount()) {
      row->DeleteCol(index);
      return;
    }
  }
}

void TdxDockControl::RemoveBarControl(IdxBarControl* AControl, bool AUpdate) {
  if (TdxBarControl* control = BarControlOf(AControl)) RemoveBarControl(control, nullptr, AUpdate);
}

void TdxDockControl::RemoveBarControl(TdxBarControl* AControl, TdxDockCol* ACol, bool AUpdate) {
  DoRemoveBarControl(AControl, ACol);
  if (AUpdate && !ComponentState().Contains(csDestroying)) UpdateChangedRows();
}

void TdxDockControl::MoveBarControl(IdxBarControl* AControl, const TPoint& AScreenPoint) {
  if (TdxBarControl* control = BarControlOf(AControl)) MoveBarControl(control, AScreenPoint);
}

void TdxDockControl::MoveBarControl(TdxBarControl* AControl, TPoint AScreenPoint) {
  RemoveBarControl(AControl, nullptr, false);
  // The toolbar in another row changes the dock's size: the OnResize of the
  // form's other controls may free this dock with the manager or the form.
  TObjectWatch self(this);
  InsertBarControl(AControl, AScreenPoint, true);
  if (!self) return;
  if (HasCustomBackground()) {
    ResetBackgroundCache();
    RepaintBars();
  }
}

TRect TdxDockControl::DockingZoneScreenRect() {
  const int zone = Bars() ? Bars()->DockingZoneSize() : 23;
  RECT r{};
  if (HandleAllocated()) GetWindowRect(WindowHandle(), &r);
  TRect result(r.left, r.top, r.right, r.bottom);
  if (IsVerticalDock()) {
    result.Left -= zone;
    result.Right += zone;
  } else {
    result.Top -= zone;
    result.Bottom += zone;
    result.Left -= zone;
    result.Right += zone;
  }
  return result;
}

// ---- arrangement

// A row that stands as it was last arranged keeps its windows as they are:
// arranging it again would measure and lay out each of its toolbars for the
// same places.
void TdxDockControl::ArrangeRows() {
  const TRect client = ClientRect();
  const int length = IsVerticalDock() ? client.Height() : client.Width();
  // The rows' places are measured once and each arranged row's new size
  // taken in: asking the dock for each row's place would measure every row
  // again for each.
  TdxDockRowsGeometry geometry = RowsGeometry();
  for (int i = 0; i < RowCount(); ++i) {
    TdxDockRow* row = FRowList[i];
    if (row->Visible() &&
        !row->ArrangedAs(geometry.RowBand(i).Start, length, AutoAlignBars(), GetPainter())) {
      FArrangedRows.push_back(row);
      ArrangeRow(i, length);
      if (geometry.RowCount() != RowCount())
        geometry = RowsGeometry();
      else
        geometry.RowSizes[i] = RowSize(i);
    }
  }
}

void TdxDockControl::ArrangeRow(int AIndex, int ALength) {
  TdxDockRow* row = FRowList.at(AIndex);
  if (row->ColCount() == 0) return;
  const bool vertical = IsVerticalDock();
  const TdxBarDockingStyle style = DockingStyle();
  const TRect rowRect = GetRowRect(AIndex);
  const int rowTop = vertical ? rowRect.Left : rowRect.Top;
  const TdxBarPainter* painter = GetPainter();
  TdxBars* bars = Bars();
  const bool autoAlign = AutoAlignBars();
  row->SetArranged(rowTop, ALength, autoAlign, painter);
  const std::vector<TdxDockCol*> cols = row->ColList();
  // Each toolbar's view info is calculated once, when its window stands
  // where the row puts it: the calculations asked for on the way wait for the
  // end of its deferral, which comes on every way out of here.
  // Room for every record is taken first, so that each deferral begun is recorded.
  std::vector<TdxBarControl*> deferred;
  deferred.reserve(cols.size());
  // A failure (a toolbar's layout, or a handler it calls) leaves the other
  // toolbars laid out: the first one is raised once the row is done, and the
  // row is arranged again at the next chance.
  std::exception_ptr failure;
  auto keep = [&failure] {
    if (!failure) failure = std::current_exception();
  };
  auto undefer = [&](TdxBarControl* AControl) {
    const auto it = std::find(deferred.begin(), deferred.end(), AControl);
    if (it == deferred.end()) return;
    deferred.erase(it);
    try {
      AControl->EndViewInfoDeferral();
    } catch (...) {
      keep();
    }
  };
  try {
    for (TdxDockCol* col : cols) {
      col->BarControl()->BeginViewInfoDeferral();
      deferred.push_back(col->BarControl());
    }
    std::vector<TdxDockColumnInput> inputs(cols.size());
    for (size_t i = 0; i < cols.size(); ++i) {
      TdxBarControl* bc = cols[i]->BarControl();
      TdxBar* bar = bc->Bar();
      TdxDockColumnInput& c = inputs[i];
      bc->SetTruncated(false);
      if (bc->ItemLinks()) bc->ItemLinks()->ChangeRecentItemCount(-1);
      const int alongOff = bar ? (vertical ? bar->ContentOffsetsHeight(style) : bar->ContentOffsetsWidth(style)) : 0;
      c.OffsetsAcross = bar ? (vertical ? bar->ContentOffsetsWidth(style) : bar->ContentOffsetsHeight(style)) : 0;
      c.MinSize = (vertical ? bc->CalcHeightForStyle(style) : bc->CalcWidthForStyle(style)) + alongOff;
      c.MaxSize = (vertical ? bc->CalcFullHeightForStyle(style) : bc->CalcFullWidthForStyle(style)) + alongOff;
      if (!bc->HasMark() && c.MinSize != c.MaxSize) c.MinSize += bc->MarkSize();
      c.Pos = vertical ? cols[i]->Pos().Y : cols[i]->Pos().X;
      c.MultiRow = bc->IsMultiRowLayout();
      c.WholeRow = bar && bar->WholeRow();
      c.UseRestSpace = bar && bar->UseRestSpace();
      c.Moving = bars && BarControlOf(bars->MovingBarControl()) == bc;
      c.FullThickness = vertical ? bc->CalcFullWidthForStyle(style) : bc->CalcFullHeightForStyle(style);
      c.ThicknessFor = [bc, style, vertical, alongOff, painter](int ALength) {
        int length = ALength - alongOff;
        if (!painter->BarAllowQuickCustomizing()) length -= bc->MarkAreaSize();
        return vertical ? bc->CalcSizeForHeight(style, length).X : bc->CalcSizeForLength(style, length).Y;
      };
    }
    const TdxDockRowArrangement arranged = dxArrangeDockRow(inputs, ALength, rowTop, autoAlign);
    for (size_t i = 0; i < cols.size(); ++i) {
      TdxBarControl* bc = cols[i]->BarControl();
      try {
        const TdxDockColumnPlacement& p = arranged.Columns[i];
        TPoint pos = cols[i]->Pos();
        (vertical ? pos.Y : pos.X) = p.Pos;
        cols[i]->SetPos(pos);
        bc->SetTruncated(p.Truncated);
        // The size query prepares the bar's item layout for its length.
        inputs[i].ThicknessFor(p.Width);
        bc->NewLeft = vertical ? p.Top : p.Left;
        bc->NewTop = vertical ? p.Left : p.Top;
        bc->NewWidth = vertical ? p.Height : p.Width;
        bc->NewHeight = vertical ? p.Width : p.Height;
        bc->MinSize = inputs[i].MinSize;
        bc->MaxSize = inputs[i].MaxSize;
        const TRect bounds = dxBarPlaceableBounds(
            TRect(bc->NewLeft, bc->NewTop, bc->NewLeft + bc->NewWidth, bc->NewTop + bc->NewHeight));
        if (bounds != bc->BoundsRect()) bc->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
        cols[i]->SetPlaced();
        // Asked for now, calculated as the deferral ends.
        if (bc->HandleAllocated()) bc->CalculateViewInfo();
      } catch (...) {
        keep();
      }
      undefer(bc);
    }
  } catch (...) {
    // Measuring (or a deferral) failed: no window of the row moves; each toolbar is laid out where it stands.
    keep();
  }
  while (!deferred.empty()) undefer(deferred.front());
  if (!failure) return;
  if (std::find(FRowList.begin(), FRowList.end(), row) != FRowList.end()) row->InvalidateArrangement();
  std::rethrow_exception(failure);
}

bool TdxDockControl::AutoAlignBars() const { return FBarManager && FBarManager->AutoAlignBars(); }

void TdxDockControl::RealignRows() {
  InvalidateRows();
  // The rows arranged before a failure are repainted all the same, unless
  // the dock went meanwhile (see RealignChangedRows).
  TObjectWatch self(this);
  TFinally repaint{[&] {
    if (self) RepaintArrangedRows();
  }};
  RealignChangedRows();
}

void TdxDockControl::RealignChangedRows() {
  if (!FBarManager || FBarManager->BarsLoading() || FBarManager->IsDestroying()) return;
  if (FArranging) {
    FRealignPending = true;
    return;
  }
  if (!InDesignMode() && HandleAllocated() && GetWindow(WindowHandle(), GW_HWNDPREV))
    SetWindowPos(WindowHandle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // A failure (a toolbar's layout) ends the arrangement; the rows arranged
  // until then still have their bands recorded for the repaint.
  std::exception_ptr failure;
  // Aligning again when the bracket closes resizes the form's other controls:
  // their OnResize may free this dock with its manager or the form.
  TObjectWatch self(this);
  try {
    FArranging = true;
    TFinally done{[&] {
      if (self) FArranging = false;
    }};
    DisableAlign();
    TFinally enable{[&] {
      if (self) EnableAlign();
    }};
    FRealignPending = false;
    ArrangeRows();
    // A toolbar that laid itself out again while its row was arranged (its
    // items changed their size for the new length) gets its row arranged
    // once more for its new size; once only, so that a toolbar that never
    // settles cannot hold the dock in a loop.
    if (FRealignPending) {
      FRealignPending = false;
      ArrangeRows();
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) {
    if (failure) std::rethrow_exception(failure);
    return;
  }
  // Where the arranged rows lie now (the rows before them were arranged first).
  std::vector<TdxDockRow*> arranged;
  arranged.swap(FArrangedRows);
  for (int i = 0; i < RowCount(); ++i)
    if (std::find(arranged.begin(), arranged.end(), FRowList[i]) != arranged.end())
      if (const TRect band = GetRowRect(i); !band.IsEmpty()) FArrangedBands.push_back(band);
  if (failure) std::rethrow_exception(failure);
}

// A window moved by the arrangement uncovers the dock where it stood, which
// the window system repaints; what else may differ lies in the bands of the
// rows arranged (a picture that marks the rows).
void TdxDockControl::RepaintArrangedRows() {
  std::vector<TRect> bands;
  bands.swap(FArrangedBands);
  if (!HandleAllocated()) return;
  for (const TRect& band : bands) {
    const RECT r{band.Left, band.Top, band.Right, band.Bottom};
    InvalidateRect(WindowHandle(), &r, TRUE);
  }
}

void TdxDockControl::UpdateDock() {
  InvalidateRows();
  UpdateChangedRows();
}

void TdxDockControl::UpdateChangedRows() {
  if (!FBarManager || FBarManager->IsUpdateLocked() || FBarManager->DockUpdatesHeld() ||
      FBarManager->IsDestroying() || ComponentState().Contains(csDestroying))
    return;
  // A row that failed to arrange leaves the others arranged and their
  // toolbars resized: the dock still takes the size they need and repaints
  // them before the first failure goes on.
  std::exception_ptr failure;
  // Both steps may free this dock (see UpdateDockSize).
  TObjectWatch self(this);
  try {
    RealignChangedRows();
  } catch (...) {
    failure = std::current_exception();
  }
  try {
    if (self) UpdateDockSize();
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  // After the new size: a resize of the dock redraws its children wherever
  // its update region lies, so the bands are invalidated once it is taken.
  if (self) RepaintArrangedRows();
  if (failure) std::rethrow_exception(failure);
}

void TdxDockControl::RefreshFrames() {
  // A border put on or taken off changes the client size: the dock's OnResize (a dock placed
  // on the form has one) may free it, with its manager or the form.
  TObjectWatch self(this);
  if (HandleAllocated()) dxBarApplyFrameChange(WindowHandle());
  if (!self) return;
  for (TdxDockRow* row : FRowList)
    for (TdxDockCol* col : row->ColList()) RefreshBarFrame(col->BarControl());
  UpdateDock();
}

void TdxDockControl::CreateDockWindow() {
  if (!HandleAllocated() && Parent() && Parent()->HandleAllocated()) HandleNeeded();
}

// A parent with a window lays out this dock before the dock has one (a form made maximized
// while hidden, before its controls' windows exist): the rows are arranged and the dock
// takes its size now, as values, so that the windows made next start at their final
// bounds instead of being moved again when the dock's own window arrives.
void TdxDockControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  const bool resized = AWidth != Width() || AHeight != Height();
  // A dock placed on the form has an OnResize of its own, which may free it.
  TObjectWatch self(this);
  TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  if (!self || !resized || FSettling || HandleAllocated() || !Parent() || !Parent()->HandleAllocated()) return;
  FSettling = true;
  TFinally done{[&] {
    if (self) FSettling = false;
  }};
  UpdateDock();
}

// The dock's size or a child changed: a new length arranges every row, a
// window moved by other means its own row.
void TdxDockControl::AlignControls(TControl*, TRect&) {
  if (FBarManager && FBarManager->LoadingFromForm()) return;
  FSettling = true;
  TObjectWatch self(this);
  TFinally done{[&] {
    if (self) FSettling = false;
  }};
  UpdateChangedRows();
}

void TdxDockControl::RequestAlign() {
  if (!FSettling) TCustomControl::RequestAlign();
}

void TdxDockControl::UpdateDockSize() {
  if (FBarManager && FBarManager->LoadingFromForm()) return;
  // A far-side dock's move comes before its new size, and the move may end an
  // update of the manager that updates this dock again: the size being taken
  // is the one that holds, so the nested call leaves it alone (taking it
  // again would move the edge once more, and again from every nested call).
  if (FSizing) return;
  const int size = CalcDockSize();
  const int old = DockSize();
  if (size == old) return;
  TWinControl* parent = Parent();
  if (parent) parent->DisableAlign();
  // The parent's aligning again, as the bracket closes, resizes its other
  // controls: their OnResize may free this dock, its manager or the form.
  TObjectWatch self(this);
  TObjectWatch parentAlive(parent);
  {
    FSizing = true;
    TFinally enable{[&] {
      if (self) FSizing = false;
      if (parent && parentAlive) parent->EnableAlign();
    }};
    DropUpdateUnderToolbars();
    // A right or bottom dock keeps its far edge where it is.
    if (DockingStyle() == dsRight) SetLeft(Left() + Width() - size);
    if (DockingStyle() == dsBottom) SetTop(Top() + Height() - size);
    SetDockSize(size);
    // A dock placed on the form has an OnResize of its own.
    if (!self) return;
    // The parent lays out its other controls (a client-aligned picture) around
    // the dock's new size once the bracket closes. Asked here and not through
    // this dock's own request, which stays quiet while the dock settles its
    // rows: a toolbar dragged into or out of the dock changes the size from there.
    if (parent) parent->AlignControl(this);
  }
  if (self) HideActiveChainOnResize();
}

// The dock clips its toolbar windows and never paints under them: what of
// its update region lies under them is dropped before it takes a new size.
// The window system redraws, erases and frames every child of a resized
// window that the window's update region touches; a dock that grows row by
// row before it paints would otherwise have every toolbar in it erased and
// framed again at each row.
void TdxDockControl::DropUpdateUnderToolbars() {
  if (!HandleAllocated() || !IsWindowVisible(WindowHandle())) return;
  HRGN update = GdiCreateRectRgn(0, 0, 0, 0);
  HRGN under = GdiCreateRectRgn(0, 0, 0, 0);
  HRGN part = GdiCreateRectRgn(0, 0, 0, 0);
  if (update && under && part && GetUpdateRgn(WindowHandle(), update, FALSE) > NULLREGION) {
    bool any = false;
    for (TdxDockRow* row : FRowList)
      for (TdxDockCol* col : row->ColList()) {
        TdxBarControl* control = col->BarControl();
        if (!control->HandleAllocated() || !(GetWindowLongW(control->WindowHandle(), GWL_STYLE) & WS_VISIBLE))
          continue;
        const RECT r{control->Left(), control->Top(), control->Left() + control->Width(),
                     control->Top() + control->Height()};
        if (!RectInRegion(update, &r)) continue;
        SetRectRgn(part, r.left, r.top, r.right, r.bottom);
        CombineRgn(under, under, part, RGN_OR);
        any = true;
      }
    // One request to the window system, whatever the number of toolbars.
    if (any) RedrawWindow(WindowHandle(), nullptr, under, RDW_VALIDATE | RDW_NOCHILDREN);
  }
  for (HRGN region : {update, under, part})
    if (region) GdiDeleteObject(region);
}

void TdxDockControl::HideActiveChainOnResize() {
  if (!HandleAllocated() || !IsWindowVisible(WindowHandle())) return;
  TCustomdxBarControl* active = dxBarActiveBarControl();
  if (!active) return;
  TCustomdxBarControl* root = active;
  while (root->ParentBar()) root = root->ParentBar();
  if (root->Kind() == bkSubMenu || root->Kind() == bkBarQuickControl) return;
  if (active->HandleAllocated() && GetCapture() == active->WindowHandle()) return;
  auto* toolbar = dynamic_cast<TdxBarControl*>(root);
  if (!IsSideDock() && toolbar && toolbar->DockControl() && toolbar->DockControl()->IsSideDock()) return;
  if (root->BarManager() != FBarManager && GetParentForm(this)) return;
  active->HideAll();
}

// ---- background

void TdxDockControl::SetBackgroundBitmap(TBitmap* AValue) { FBackgroundBitmap->Assign(AValue); }

void TdxDockControl::BackgroundChanged(TObject*) {
  if (HandleAllocated()) Invalidate();
  UpdateDoubleBuffered();
  RepaintBars();
}

bool TdxDockControl::HasBackgroundBitmap() { return !FBackgroundBitmap->Empty(); }

bool TdxDockControl::HasCustomBackground() {
  TBitmap* managerBitmap = FBarManager && FBarManager->Backgrounds() ? FBarManager->Backgrounds()->Bar() : nullptr;
  return HasBackgroundBitmap() || GetPainter()->IsNativeBackground() || (managerBitmap && !managerBitmap->Empty());
}

void TdxDockControl::UpdateDoubleBuffered() { SetDoubleBuffered(HasCustomBackground()); }

void TdxDockControl::ResetBackgroundCache() {
  if (!FBackgroundTempBitmap->Empty()) FBackgroundTempBitmap->SetSize(0, 0);
}

void TdxDockControl::RefreshBackground() {
  ResetBackgroundCache();
  if (ComponentState().Contains(csDestroying)) return;
  UpdateDoubleBuffered();
  if (HandleAllocated()) Invalidate();
}

// The dock's picture shows through its toolbars: each one drops the part it
// cached, takes the buffering the picture asks for and draws again, frame
// first. Their layouts stay: the rows placed them, and a dock that grows row
// by row would otherwise lay every toolbar out again (and arrange all rows
// once more for each) whenever it changes its size.
void TdxDockControl::RepaintBars() {
  for (TdxDockRow* row : FRowList)
    for (TdxDockCol* col : row->ColList()) {
      TdxBarControl* control = col->BarControl();
      if (!control->HandleAllocated()) continue;
      control->ResetBackgroundCache();
      control->UpdateDoubleBuffered();
      SendMessageW(control->WindowHandle(), WM_NCPAINT, 0, 0);
      control->Invalidate();
    }
}

// The toolbars are repainted once for every change of the dock's place and
// size before the next message: a dock that grows row by row, or moves step
// by step as its form is resized, would otherwise repaint every toolbar in it
// at each step.
void TdxDockControl::RepaintBarsLater() {
  if (FRepaintBarsPosted) return;
  if (HandleAllocated() && PostMessageW(WindowHandle(), DXM_DOCK_REPAINTBARS, 0, 0))
    FRepaintBarsPosted = true;
  else
    RepaintBars();
}

void TdxDockControl::FillBackground(HDC DC, const TRect& ADestR, const TRect& ASourceR, HBRUSH ABrush,
                                    TColor AColor) {
  TBitmap* managerBitmap = FBarManager && FBarManager->Backgrounds() ? FBarManager->Backgrounds()->Bar() : nullptr;
  // ASourceR names the part of the dock's picture that ADestR shows: a
  // toolbar on the dock passes where it lies, so its picture goes on seamlessly.
  if (HasBackgroundBitmap())
    dxBarTileBitmap(DC, ADestR, ASourceR, FBackgroundBitmap);
  else if (managerBitmap && !managerBitmap->Empty())
    dxBarTileBitmap(DC, ADestR, ASourceR, managerBitmap);
  else if (!ClientRect().IsEmpty())
    GetPainter()->DockControlFillBackground(this, DC, ADestR, ASourceR, ABrush, AColor);
}

void TdxDockControl::UpdateColor() {
  if (!FBarManager || FBarManager->AutoDockColor())
    SetParentColor(true);
  else
    TCustomControl::SetColor(FBarManager->DockColor());
}

void TdxDockControl::DrawBorder(HDC DC) {
  RECT frame{0, 0, Width(), Height()};
  DrawEdge(DC, &frame, BDR_SUNKENOUTER, BF_RECT);
}

void TdxDockControl::InitiateAction() {
  TObjectWatch self(this);
  TCustomControl::InitiateAction();
  if (!self) return;
  // The actions' update handlers may free the form (this dock with it) or a toolbar, or
  // move toolbars between rows: the walk goes over the windows docked when it began, each
  // only while it lives and is still docked here.
  TWatchedObjects<TdxBarControl> controls;
  for (TdxDockRow* row : FRowList)
    for (TdxDockCol* col : row->ColList()) controls.Add(col->BarControl());
  for (TdxBarControl* control : controls) {
    if (!self) return;
    if (!control || !FindCol(control)) continue;
    if (TdxBarItemLinks* links = control->ItemLinks(); links && control->Visible()) links->UpdateActionLinks();
  }
}

void TdxDockControl::ShowToolbarsPopup() {
  if (IdxBarDesignController* controller = dxBarDesignControllerSlot())
    controller->ShowToolbarsPopup(FBarManager, GetPainter());
}

void TdxDockControl::Paint() {
  FillBackground(Canvas()->Handle(), ClientRect(), ClientRect(), GetPainter()->BarToolbarBrush(BarManager()), Color());
}

void TdxDockControl::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_ERASEBKGND: {
      HDC DC = reinterpret_cast<HDC>(Message.WParam);
      FillBackground(DC, ClientRect(), ClientRect(), GetPainter()->BarToolbarBrush(BarManager()), Color());
      Message.Result = 1;
      return;
    }
    case WM_NCCALCSIZE:
      TCustomControl::WndProc(Message);
      if (SunkenBorder()) {
        RECT* r = Message.WParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(Message.LParam)->rgrc[0]
                                 : reinterpret_cast<RECT*>(Message.LParam);
        InflateRect(r, -1, -1);
      }
      return;
    case WM_NCPAINT:
      TCustomControl::WndProc(Message);
      if (SunkenBorder())
        if (HDC DC = GetWindowDC(WindowHandle())) {
          DrawBorder(DC);
          ReleaseDC(WindowHandle(), DC);
        }
      return;
    case WM_SIZE: {
      // The size's OnResize (a dock placed on the form has one) may free it.
      TObjectWatch self(this);
      DisableAlign();
      {
        TFinally enable{[&] {
          if (self) EnableAlign();
        }};
        ResetBackgroundCache();
        // A picture of the dock's own is made for its whole size (a skin
        // element stretched over it, a gradient along it): a new size paints
        // all of it again, not only the part it uncovers.
        if (HasCustomBackground() && HandleAllocated()) Invalidate();
        TCustomControl::WndProc(Message);
      }
      if (self) Realign();
      return;
    }
    case WM_WINDOWPOSCHANGED: {
      // The new size's OnResize may free this dock.
      TObjectWatch self(this);
      TCustomControl::WndProc(Message);
      if (!self) return;
      const auto* pos = reinterpret_cast<const WINDOWPOS*>(Message.LParam);
      if ((pos->flags & SWP_NOSIZE) && (pos->flags & SWP_NOMOVE)) return;
      if (FBarManager && DockingStyle() == dsBottom) {
        // A status bar's size grip depends on where the form's edge is. The
        // update around its frame change runs only for such a bar: it
        // arranges and repaints every dock, which every step of a live
        // resize of the form would otherwise pay for.
        std::vector<TdxBarControl*> statusBars;
        for (TdxDockRow* row : FRowList)
          for (TdxDockCol* col : row->ColList())
            if (TdxBar* bar = col->BarControl()->Bar(); bar && bar->IsStatusBarLike())
              statusBars.push_back(col->BarControl());
        if (!statusBars.empty()) {
          FBarManager->BeginUpdate();
          TFinally done{[this] { FBarManager->EndUpdate(false); }};
          for (TdxBarControl* control : statusBars) RefreshBarFrame(control);
        }
      }
      if (HasCustomBackground()) RepaintBarsLater();
      return;
    }
    case DXM_DOCK_REPAINTBARS:
      FRepaintBarsPosted = false;
      RepaintBars();
      return;
    case WM_LBUTTONDBLCLK:
      if (FBarManager && FBarManager->CanCustomize()) FBarManager->Customizing(true);
      Message.Result = 0;
      return;
    case WM_RBUTTONDOWN:
      if (FBarManager && !FBarManager->IsCustomizing()) {
        // The popup's entries and handlers may free the form, with this dock.
        if (!CallUserCode({this}, [this] { ShowToolbarsPopup(); })) return;
      }
      break;
    case WM_MOUSEACTIVATE:
      if (FBarManager && !InDesignMode() && HandleAllocated()) {
        // A dock inside a popup window of the library leaves the activation to it.
        HWND root = GetAncestor(WindowHandle(), GA_ROOT);
        if (dynamic_cast<TCustomForm*>(FindControl(root)) && !dxBarFindHostPopupWindow(this, false)) {
          Message.Result = MA_NOACTIVATE;
          SetWindowPos(root, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
          return;
        }
      }
      break;
    case WM_DESTROY:
      // A repaint posted to the window goes with it.
      FRepaintBarsPosted = false;
      if (FBarManager) FBarManager->BeginBarRestoring();
      break;
    case WM_GETOBJECT:
      // Accessibility clients reach the dock's helper through its window.
      if (!cxAccessibleObjectForWindow(dxBarAccessibilityIntfOf(IAccessibilityHelper()), Message.WParam,
                                       Message.LParam, Message.Result))
        DefaultHandler(&Message);
      return;
    case CM_SYSCOLORCHANGE: {
      TCustomControl::WndProc(Message);
      // The old platform family sends the change to child windows only: the
      // left side dock hands it to the manager, once per change.
      if (dxIsWin9xPlatform && FBarManager && FBarManager->Bars() && FBarManager->Bars()->DockControls(dsLeft) == this &&
          HandleAllocated())
        FBarManager->HandleOwnerWindowMessage(GetParent(WindowHandle()), WM_SYSCOLORCHANGE, 0, 0);
      return;
    }
    default:
      break;
  }
  TCustomControl::WndProc(Message);
}

// ---------------------------------------------------------------------------
// TdxBarDockControl
// ---------------------------------------------------------------------------

TdxBarDockControl::TdxBarDockControl(TComponent* AOwner) : TdxDockControl(AOwner) {
  TdxDockControl::SetAlign(alTop);
}

void TdxBarDockControl::SetAlign(TdxBarDockAlign AValue) {
  if (AValue == Align()) return;
  TdxBarDockingStyle style = dsTop;
  switch (AValue) {
    case dalBottom: style = dsBottom; break;
    case dalLeft: style = dsLeft; break;
    case dalRight: style = dsRight; break;
    default: break;
  }
  std::vector<TdxBarControl*> controls;
  for (TdxDockRow* row : RowList())
    for (TdxDockCol* col : row->ColList()) controls.push_back(col->BarControl());
  TdxBarManager* manager = BarManager();
  auto finish = [&] {
    if (manager) manager->EndUpdate(true);
    for (TdxBarControl* control : controls)
      if (dxBarIsLiveControl(control)) control->RepaintBar();
    if (Parent()) Parent()->Invalidate();
  };
  if (manager) manager->BeginUpdate();
  try {
    for (TdxBarControl* control : controls) control->ChangeDockingStyle(style);
    TdxDockControl::SetAlign(static_cast<TAlign>(AValue));
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

void TdxBarDockControl::SetAllowZeroSizeInDesignTime(bool AValue) {
  if (FAllowZeroSizeInDesignTime == AValue) return;
  FAllowZeroSizeInDesignTime = AValue;
  if (HandleAllocated()) SendMessageW(WindowHandle(), WM_SIZE, 0, 0);
}

void TdxBarDockControl::SetColor(TColor AValue) {
  const bool changed = AValue != Color();
  TdxDockControl::SetColor(AValue);
  if (changed && !ComponentState().Contains(csLoading)) FUseOwnColor = true;
}

void TdxBarDockControl::SetParentColor(bool AValue) {
  const bool changed = AValue != ParentColor();
  TdxDockControl::SetParentColor(AValue);
  if (changed && !ComponentState().Contains(csLoading)) FUseOwnColor = true;
}

void TdxBarDockControl::SetUseOwnColor(bool AValue) {
  if (FUseOwnColor == AValue) return;
  FUseOwnColor = AValue;
  if (!AValue) UpdateColor();
}

bool TdxBarDockControl::SunkenBorder() {
  if (FUseOwnSunkenBorder) return FSunkenBorder;
  return BarManager() && BarManager()->SunkenBorder();
}

void TdxBarDockControl::SetSunkenBorder(bool AValue) {
  FSunkenBorder = AValue;
  FUseOwnSunkenBorder = true;
  RefreshFrames();
}

void TdxBarDockControl::SetUseOwnSunkenBorder(bool AValue) {
  if (FUseOwnSunkenBorder == AValue) return;
  const bool before = SunkenBorder();
  if (AValue) {
    // The border in effect becomes the dock's own.
    FSunkenBorder = before;
    FUseOwnSunkenBorder = true;
    return;
  }
  FUseOwnSunkenBorder = false;
  if (SunkenBorder() != before) RefreshFrames();
}

int TdxBarDockControl::DesignMinSize() { return InDesignMode() && !FAllowZeroSizeInDesignTime ? 3 : 0; }

bool TdxBarDockControl::CanDockBar(TdxBar* ABar) {
  if (!TdxDockControl::CanDockBar(ABar)) return false;
  // A dock inside the bar's own window (its menu, say) cannot take the bar.
  TdxBarControl* control = BarControlOf(ABar);
  if (control && control->HandleAllocated() && HandleAllocated() &&
      IsWindowOwnedBy(WindowHandle(), control->WindowHandle()))
    return false;
  return true;
}

void TdxBarDockControl::RefreshBackground() {
  TdxDockControl::RefreshBackground();
  if (ComponentState().Contains(csDestroying)) return;
  UpdateColor();
  RefreshFrames();
}

void TdxBarDockControl::UpdateColor() {
  if (FUseOwnColor) return;
  TdxDockControl::UpdateColor();
}

int TdxBarDockControl::CalcRowsSize() {
  if (ComponentState().Contains(csLoading)) {
    const TRect client = ClientRect();
    return IsVerticalDock() ? client.Width() : client.Height();
  }
  const int size = TdxDockControl::CalcRowsSize();
  return size == 0 ? DesignMinSize() : size;
}

void TdxBarDockControl::CreateParams(TCreateParams& Params) {
  TdxDockControl::CreateParams(Params);
  if (InDesignMode()) Params.WindowClass.style |= CS_VREDRAW | CS_HREDRAW;
}

void TdxBarDockControl::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_CREATE:
      TdxDockControl::WndProc(Message);
      if (BarManager()) BarManager()->RestoreQueuedBars(this);
      return;
    case WM_SIZE: {
      // Its OnResize may free this dock.
      TObjectWatch self(this);
      TdxDockControl::WndProc(Message);
      if (!self) return;
      if (RowCount() == 0 && !ComponentState().Contains(csLoading)) {
        const int size = DesignMinSize();
        if (IsVerticalDock() && ClientWidth() != size) SetClientWidth(size);
        if (!IsVerticalDock() && ClientHeight() != size) SetClientHeight(size);
      }
      return;
    }
    default:
      break;
  }
  TdxDockControl::WndProc(Message);
}

void TdxBarDockControl::Paint() {
  TdxDockControl::Paint();
  if (!InDesignMode()) return;
  TCanvas* canvas = Canvas();
  canvas->Brush()->SetStyle(bsClear);
  canvas->Pen()->SetStyle(psDot);
  const TRect r = ClientRect();
  canvas->Rectangle(r.Left, r.Top, r.Right, r.Bottom);
  canvas->Pen()->SetStyle(psSolid);
  canvas->Brush()->SetStyle(bsSolid);
}

// ---------------------------------------------------------------------------
// Toolbar windows as toolbars and their drag see them
// ---------------------------------------------------------------------------

namespace {

TdxDockControl* DockOf(IdxBarDockControl* ADock) {
  return ADock ? dynamic_cast<TdxDockControl*>(ADock->DockControlObject()) : nullptr;
}

HWND OwnerWindowOf(TdxBarManager* AManager) {
  TWinControl* owner = AManager ? AManager->OwnerControl() : nullptr;
  return owner ? owner->Handle() : nullptr;
}

class TdxBarDockToolbarWindows : public IdxBarToolbarWindows {
 public:
  void ChangeDockControl(IdxBarControl* AControl, TdxBarDockingStyle AStyle, IdxBarDockControl* ADock) override {
    TdxBarControl* control = BarControlOf(AControl);
    if (!control) return;
    TdxDockControl* dock = AStyle == dsNone ? nullptr : DockOf(ADock);
    if (!dock) AStyle = dsNone;
    if (control->Moving()) {
      control->ChangeDockControl(AStyle, dock);
      return;
    }
    const bool placed = control->DockControl() == dock && control->DockingStyle() == AStyle &&
                        (dock ? control->Parent() == dock : control->Parent() == nullptr);
    if (placed) return;
    // The window leaves the dock it had a column in and is made anew with its new parent.
    if (TdxDockControl* old = control->DockControl(); old && old != dock) old->RemoveBarControl(control, nullptr, true);
    const bool hadWindow = control->HandleAllocated();
    control->DestroyHandle();
    if (dock) {
      control->SetParentWindow(nullptr);
      control->SetParent(dock);
    } else {
      control->SetParent(nullptr);
      control->SetParentWindow(OwnerWindowOf(control->BarManager()));
    }
    if (hadWindow) {
      control->ChangeDockControl(AStyle, dock);
    } else {
      // No window is made before its form has one.
      control->SetDockControl(dock);
      control->ChangeDockingStyle(AStyle);
    }
  }
  void ChangeDockingStyle(IdxBarControl* AControl, TdxBarDockingStyle AStyle) override {
    if (TdxBarControl* control = BarControlOf(AControl); control && control->DockingStyle() != AStyle)
      control->ChangeDockingStyle(AStyle);
  }
  TdxBarDockingStyle DockingStyle(IdxBarControl* AControl) override {
    TdxBarControl* control = BarControlOf(AControl);
    return control ? control->DockingStyle() : dsNone;
  }
  IdxBarDockControl* DockControl(IdxBarControl* AControl) override {
    TdxBarControl* control = BarControlOf(AControl);
    return control ? control->DockControl() : nullptr;
  }
  void BeginInternalLock(IdxBarControl* AControl) override {
    if (TdxBarControl* control = BarControlOf(AControl)) control->BeginInternalLock();
  }
  void EndInternalLock(IdxBarControl* AControl) override {
    if (TdxBarControl* control = BarControlOf(AControl)) control->EndInternalLock();
  }
  bool IsInternalLocked(IdxBarControl* AControl) override {
    TdxBarControl* control = BarControlOf(AControl);
    return control && control->IsInternalLocked();
  }
  TPoint CalcSizeForDockingStyle(IdxBarControl* AControl, TdxBarDockingStyle AStyle) override {
    TdxBarControl* control = BarControlOf(AControl);
    return control ? control->CalcSizeForDockingStyle(AStyle) : TPoint();
  }
  TRect WindowBounds(IdxBarControl* AControl) override {
    TdxBarControl* control = BarControlOf(AControl);
    return control ? control->BoundsRect() : TRect();
  }
  void SetWindowBounds(IdxBarControl* AControl, const TRect& ABounds) override {
    if (TdxBarControl* control = BarControlOf(AControl))
      control->SetBounds(ABounds.Left, ABounds.Top, ABounds.Width(), ABounds.Height());
  }
  void SetWindowOrigin(IdxBarControl* AControl, const TPoint& AOrigin) override {
    TdxBarControl* control = BarControlOf(AControl);
    if (!control) return;
    if (control->HandleAllocated())
      SetWindowPos(control->WindowHandle(), nullptr, AOrigin.X, AOrigin.Y, 0, 0,
                   SWP_NOACTIVATE | SWP_NOSIZE | SWP_NOZORDER);
    else
      control->SetBounds(AOrigin.X, AOrigin.Y, control->Width(), control->Height());
  }
  void ShowWindow(IdxBarControl* AControl, bool AShow) override {
    TdxBarControl* control = BarControlOf(AControl);
    if (!control) return;
    if (AShow) {
      // Shown without activation: the platform shows its controls so.
      control->SetVisible(true);
      if (control->HandleAllocated() && !IsWindowVisible(control->WindowHandle()))
        ::ShowWindow(control->WindowHandle(), SW_SHOWNA);
    } else {
      control->SetVisible(false);
      if (control->HandleAllocated()) ::ShowWindow(control->WindowHandle(), SW_HIDE);
    }
  }
  HWND WindowHandle(IdxBarControl* AControl) override {
    TdxBarControl* control = BarControlOf(AControl);
    return control && control->HandleAllocated() ? control->WindowHandle() : nullptr;
  }
  void StorePosition(IdxBarControl* AControl) override {
    if (TdxBarControl* control = BarControlOf(AControl)) control->StorePosition();
  }
  void ApplyAlphaBlend(IdxBarControl* AControl) override {
    if (TdxBarControl* control = BarControlOf(AControl)) control->ApplyAlphaBlend();
  }
  void Invalidate(IdxBarControl* AControl) override {
    if (TdxBarControl* control = BarControlOf(AControl); control && control->HandleAllocated()) {
      control->Invalidate();
      SendMessageW(control->WindowHandle(), WM_NCPAINT, 0, 0);
    }
  }
  bool CanClose(IdxBarControl* AControl) override { return BarControlOf(AControl) != nullptr; }
  void NotifyBarResize(IdxBarControl* AControl, int AValue) override {
    if (TdxBarControl* control = BarControlOf(AControl)) control->NotifyBarResize(AValue);
  }
  void NotifyBarChanged(IdxBarControl* AControl) override {
    if (TdxBarControl* control = BarControlOf(AControl)) control->NotifyBarChanged();
  }
  TRect ContentOffsets(TdxBar* ABar, TdxBarDockingStyle AStyle, bool AHasSizeGrip) override {
    if (!ABar) return TRect();
    TdxDockControl* dock = DockOf(ABar->RealDockControl());
    const TdxBarPainter* painter = dock ? dock->GetPainter() : dxBarManagerPainter(ABar->BarManager());
    return painter->GetToolbarContentOffsets(ABar, AStyle, AHasSizeGrip);
  }
  bool CanDock(IdxBarControl* AControl) override {
    TdxBarControl* control = BarControlOf(AControl);
    return control && control->CanDock();
  }
  void SwitchMovingMode(IdxBarControl* AControl, bool AMoving) override {
    if (TdxBarControl* control = BarControlOf(AControl)) control->SwitchMovingMode(AMoving);
  }
  TPoint DragOffsetForStyle(IdxBarControl* AControl, TdxBarDockingStyle AStyle) override {
    TdxBarControl* control = BarControlOf(AControl);
    return control ? control->DragOffsetForStyle(AStyle) : TPoint();
  }
};

}  // namespace

IdxBarToolbarWindows* dxBarDockToolbarWindows() {
  static TdxBarDockToolbarWindows windows;
  return &windows;
}

void dxBarRunToolbarDragLoop(TdxBarControl* AControl) {
  TdxBarManager* manager = AControl ? AControl->BarManager() : nullptr;
  if (manager && manager->Bars()) manager->Bars()->RunBarDragLoop(AControl);
}
