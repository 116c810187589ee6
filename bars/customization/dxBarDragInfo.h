// The drag of an item link (or of a command from the customization form's
// list) while bars are customized: a modal loop with the mouse captured that
// finds the bar and link under the cursor, shows an insertion mark there,
// switches the cursor between drag, copy and no-drop, and performs the drop.
#pragma once

#include "bars/model/dxBarBase.h"
#include "bars/model/dxBarSelection.h"
#include "platform/core/System.h"

#include <array>
#include <utility>

class TcxObjectLink;
class TCustomdxBarControl;
class TdxBarItemControl;

DECLARE_ENUM(TdxBarDraggingState, dsNoDrag, dsNoDrop, dsBeginGroup, dsCategory, dsCopy, dsDrag)

// The insertion mark as six two-point lines (end points not drawn): a bar
// across the bar's direction with small serifs at both ends, at the start
// (AFirstPart) or the end of ARect.
using TdxBarDragLineSegments = std::array<std::pair<POINT, POINT>, 6>;
TdxBarDragLineSegments dxBarDragLineSegments(const TRect& ARect, bool AVertical, bool AFirstPart);
// Draws the mark inverted: drawing it twice leaves the pixels as they were.
void dxBarDrawDragLine(HDC DC, const TRect& ARect, bool AVertical, bool AFirstPart);

// One per manager, made with it (the manager's RunItemDrag runs it).
class TdxBarDragInfo : public TdxBarCustomDragInfo {
  DECLARE_CLASS(TdxBarDragInfo, TdxBarCustomDragInfo)
  explicit TdxBarDragInfo(TdxBarManager* ABarManager);
  ~TdxBarDragInfo() override;

  void BeginDrag(TdxBarItem* AItem, TdxBarItemLink* AItemLink) override;
  // The modal loop; returns once the button is released, Esc is pressed or
  // the capture is lost. Meanwhile the design controller counts every key
  // as already processed.
  void HandleDragging() override;
  void DragDrop();
  void EndDrag() override;
  void BeginUpdate() { ++FLockCount; }
  void EndUpdate();

  // One mouse move at a screen point.
  void TrackMouseMove(const TPoint& AScreenPoint);
  // Ctrl pressed or released during the drag.
  void CopyKeyChanged(bool ADown);

  TdxBarItemControl* DraggingControl();
  TdxBarItem* DraggingItem() const override { return FDraggingItem; }
  TdxBarManager* BarManager() const { return FBarManager; }
  TdxBarItemLink* DraggingItemLink() const { return FDraggingItemLink; }
  TdxBarDraggingState DraggingState() const { return FDraggingState; }
  void SetDraggingState(TdxBarDraggingState AValue);
  bool DragOverBeginGroup() const { return FDragOverBeginGroup; }
  void SetDragOverBeginGroup(bool AValue);
  bool DragOverFirstPart() const { return FDragOverFirstPart; }
  void SetDragOverFirstPart(bool AValue);
  bool DragOverVerticalDirection() const { return FDragOverVerticalDirection; }
  void SetDragOverVerticalDirection(bool AValue);
  TCustomdxBarControl* DragOverBarControl() const;
  void SetDragOverBarControl(TCustomdxBarControl* AValue);
  TdxBarItemLinks* DragOverBarItemLinks() const;
  TdxBarItemControl* DragOverItemControl() const;
  // Nil once the link went, whatever the drag ran meanwhile.
  TdxBarItemLink* DragOverItemLink() const { return FDragOverItemLinkAlive ? FDragOverItemLink : nullptr; }
  void SetDragOverItemLink(TdxBarItemLink* AValue);
  HWND DraggingItemLinkParentHandle() const { return FDraggingItemLinkParentHandle; }
  void SetDraggingItemLinkParentHandle(HWND AValue) { FDraggingItemLinkParentHandle = AValue; }
  bool DragLineVisible() const { return FDragLineVisible; }
  const TRect& DragLineRect() const { return FDragLineRect; }

  bool CanDrop();
  bool IsCopying();
  bool IsDropAtSamePlace();
  // The bar control of this manager under the screen point that accepts drops.
  TCustomdxBarControl* FindDropBarControl(const TPoint& AScreenPoint);

 private:
  void UpdateFeedback();
  // False once what the user drags was freed (by what the loop ran).
  bool DraggedAlive() const {
    return (!FDraggingItem || FDraggingItemAlive) && (!FDraggingItemLink || FDraggingItemLinkAlive);
  }
  void CalcDragLineRect(TCustomdxBarControl* ABar, TRect& ARect, bool& AVertical, bool& AFirstPart);
  void ShowDragLine();
  // Draws (or, drawn again, erases) the mark on the bar's window.
  void DrawDragLine(TCustomdxBarControl* ABar);
  void HideDragLine();
  void SetCursorOf(int ACursor);
  void ForgetDragOverItemLink();
  void RemoveDraggedLink();
  void DropAsBeginGroup();
  void DropOnCategory();
  void DropLink(bool AMoving);

  TdxBarManager* FBarManager;
  int FLockCount = 0;
  bool FModified = false;
  HWND FCaptureWnd = nullptr;
  HCURSOR FDefaultCursor = nullptr;
  TPoint FDragDownPoint;
  bool FDragLineVisible = false;
  TcxObjectLink* FDragLineBarControlLink = nullptr;
  bool FDragLineFirstPart = false;
  TRect FDragLineRect;
  bool FDragLineVerticalDirection = false;
  TdxBarItem* FDraggingItem = nullptr;
  TdxBarItemLink* FDraggingItemLink = nullptr;
  // What the loop dispatches (a handler, a timer) may free the dragged item or
  // link: the drag ends then, with nothing to drop.
  TObjectWatch FDraggingItemAlive, FDraggingItemLinkAlive;
  HWND FDraggingItemLinkParentHandle = nullptr;
  TdxBarDraggingState FDraggingState = dsNoDrag;
  bool FDragOverFirstPart = false;
  bool FDragOverBeginGroup = false;
  bool FDragOverVerticalDirection = false;
  TcxObjectLink* FDragOverBarControlLink = nullptr;
  TdxBarItemLink* FDragOverItemLink = nullptr;
  // The link under the cursor goes with what the drag runs as it enters it (its
  // sub-menu's handlers, the paint of what waits) or with what the loop
  // dispatches: it is read only while it lives.
  TObjectWatch FDragOverItemLinkAlive;
  // Where the cursor was at the last mouse move (screen).
  TPoint FLastScreenPoint;
};

// Module start-up: every manager made from now on gets its drag
// information, and menus hand the running drag their window when it goes
// mid-drag.
void dxBarDragInfoInitialize();
void dxBarDragInfoFinalize();
