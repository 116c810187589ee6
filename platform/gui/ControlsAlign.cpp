// TWinControl's children: the control lists, alignment and anchors, the tab
// order, hit testing and the component stream's view of the children.
#include "platform/gui/Controls.h"

#include "platform/core/Filer.h"
#include "platform/core/Lists.h"
#include "platform/core/SysUtils.h"
#include "platform/gui/ControlsInternal.h"

#include <algorithm>
#include <memory>

using namespace controlsdetail;

// ---------------------------------------------------------------------------
// Lists
// ---------------------------------------------------------------------------

TControl* TWinControl::Controls(int index) const {
  // Indexes run through the graphic children first and the windowed ones after them. With 2
  // entries in controls_ and 3 in winControls_, index 1 is controls_[1], index 4 is
  // winControls_[2], and 5 or -1 throws. Loops in this file that count up to ControlCount() rely
  // on this numbering.
  const int n = static_cast<int>(controls_.size());
  if (index >= 0 && index < n) return controls_[index];
  if (index >= n && index < ControlCount()) return winControls_[index - n];
  throw EListError(Format(L"List index out of bounds (%d)", {index}));
}

void TWinControl::Insert(TControl* AControl) {
  // A windowed child goes into two lists: winControls_ holds the stacking order, tabList_ the tab
  // order. They start alike but are reordered separately, by SetChildOrder and UpdateTabOrder.
  if (auto* w = dynamic_cast<TWinControl*>(AControl)) {
    winControls_.push_back(w);
    tabList_.push_back(w);
    AControl->parent_ = this;
    // parent_ has to be set by now, since UpdateTabOrder returns at once without a parent. A
    // stored order of -1 leaves the control last, where push_back put it.
    if (w->tabOrder_ >= 0) w->UpdateTabOrder(w->tabOrder_);
  } else {
    controls_.push_back(AControl);
    AControl->parent_ = this;
  }
}

void TWinControl::Remove(TControl* AControl) {
  // By address: a control on its way out of its destructor is no longer of
  // its class.
  std::erase_if(tabList_, [AControl](TWinControl* w) { return static_cast<TControl*>(w) == AControl; });
  std::erase_if(winControls_, [AControl](TWinControl* w) { return static_cast<TControl*>(w) == AControl; });
  std::erase(controls_, AControl);
  AControl->parent_ = nullptr;
  // The focus record falls back to this control itself, so that it does not keep pointing at a
  // child that has left.
  if (focusedChild_ && AControl == focusedChild_) focusedChild_ = this;
}

void TWinControl::InsertControl(TControl* AControl) {
  // Validation comes before any list or message is touched, so an exception thrown here leaves
  // both controls as they were.
  AControl->ValidateContainer(this);
  Perform(CM_CONTROLLISTCHANGING, reinterpret_cast<WPARAM>(AControl), TRUE);
  Insert(AControl);
  // While the control is still being read from a stream, its parent-dependent properties and the
  // alignment are left alone; Loaded brings the state and the alignment up to date later.
  if (!AControl->ComponentState().Contains(csReading)) {
    // A parent on the screen makes the control's window and shows it, and the
    // window's first messages (its size, its frame's paint) run user code that
    // may free the control or this one: the control's own free has already
    // taken it out and told of it, so nothing more is said of it.
    TAliveScope alive{this, AControl};
    AControl->Perform(CM_PARENTCOLORCHANGED, 0, 0);
    AControl->Perform(CM_PARENTFONTCHANGED, 0, 0);
    AControl->Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
    AControl->Perform(CM_PARENTBIDIMODECHANGED, 0, 0);
    if (!alive) return;
    if (auto* w = dynamic_cast<TWinControl*>(AControl)) {
      w->Perform(CM_PARENTCTL3DCHANGED, 0, 0);
      if (!alive) return;
      w->UpdateControlState();
    } else if (HandleAllocated()) {
      AControl->Invalidate();
    }
    if (!alive) return;
    AlignControl(AControl);
    if (!alive) return;
  }
  // The change messages go out only once the child is in the lists, coloured and aligned, whereas
  // CM_CONTROLLISTCHANGING above was sent while it was still outside. The last argument is TRUE
  // for an insertion and FALSE for a removal.
  Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(AControl), TRUE);
  Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(AControl), TRUE);
}

void TWinControl::RemoveControl(TControl* AControl) {
  // A parent that is being destroyed still unlinks the child, but sends itself no list messages
  // and does not realign.
  const bool destroying = ComponentState().Contains(csDestroying);
  if (!destroying) {
    Perform(CM_CONTROLLISTCHANGING, reinterpret_cast<WPARAM>(AControl), FALSE);
    Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(AControl), FALSE);
  }
  if (auto* w = dynamic_cast<TWinControl*>(AControl)) {
    // The focus leaving runs the control's exit handlers, which may free it
    // (its own free takes it out of this list) or this control.
    TAliveScope alive{this, w};
    w->RemoveFocus(true);
    if (!alive) return;
    // The window is destroyed while the child is still linked to this parent; Remove clears
    // parent_ only afterwards.
    w->DestroyHandle();
  } else if (HandleAllocated()) {
    // A graphic child has no window of its own, so the area it covered must be repainted by the
    // parent. This needs parent_, which is why it comes before Remove.
    AControl->InvalidateControl(AControl->Visible(), false);
  }
  Remove(AControl);
  // A control that has left must not go on receiving the mouse through the shared capture.
  if (State().captureControl == AControl) SetCaptureControl(nullptr);
  if (!destroying) {
    Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(AControl), FALSE);
    // The siblings take over the space that the child leaves free.
    Realign();
  }
}

// Climbs the parent chain from Control. A control contains itself, and null gives false.
bool TWinControl::ContainsControl(TControl* Control) const {
  while (Control && Control != this) Control = Control->Parent();
  return Control != nullptr;
}

TControl* TWinControl::FindChildControl(const String& ControlName) const {
  // Searches the direct children only and returns the first match, ignoring letter case.
  for (int i = 0; i < ControlCount(); ++i)
    if (SameText(Controls(i)->Name(), ControlName)) return Controls(i);
  return nullptr;
}

TControl* TWinControl::ControlAtPos(TPoint Pos, bool AllowDisabled, bool AllowWinControls, bool AllLevels) {
  // Pos is in this control's client coordinates and is moved into the child's own. With Pos
  // (50,30) and a child at (40,20), the child is asked about (10,10). CM_HITTEST comes last in the
  // chain, so a child is asked only when the point, its visibility and its enabled state already
  // fit.
  auto hit = [&](TControl* c) {
    const TPoint p{Pos.X - c->Left(), Pos.Y - c->Top()};
    return TRect(0, 0, c->Width(), c->Height()).Contains(p) && c->Visible() &&
           (c->Enabled() || AllowDisabled) &&
           c->Perform(CM_HITTEST, 0, PointToLParam(p)) != 0;
  };
  // The search order is the reverse of the painting order: windowed children lie above graphic
  // ones, and within a list the last entry is on top. The first hit therefore wins, and both loops
  // stop on it.
  TControl* result = nullptr;
  if (AllowWinControls)
    for (auto it = winControls_.rbegin(); it != winControls_.rend() && !result; ++it)
      if (hit(*it)) result = *it;
  for (auto it = controls_.rbegin(); it != controls_.rend() && !result; ++it)
    if (hit(*it)) result = *it;
  // Only a windowed child can have children of its own. When none of them is hit, the child itself
  // stays the result.
  if (AllLevels)
    if (auto* w = dynamic_cast<TWinControl*>(result)) {
      TControl* inner =
          w->ControlAtPos({Pos.X - w->Left(), Pos.Y - w->Top()}, AllowDisabled, AllowWinControls, true);
      if (inner) result = inner;
    }
  return result;
}

void TWinControl::Broadcast(void* Message) {
  TMessage& m = *static_cast<TMessage*>(Message);
  // Runs from the last index down, so that a handler removing its own control does not make the
  // loop skip the next one.
  for (int i = ControlCount() - 1; i >= 0; --i) {
    if (i >= ControlCount()) continue;   // a handler removed controls
    TControl* c = Controls(i);
    // A control's answer may reach user code that frees this one.
    if (!CallUserCode({this}, [&] {
          if (c->WindowProc.Assigned())
            c->WindowProc(m);
          else
            c->WndProc(m);
        }))
      return;
    // A nonzero result means that a child has handled the message, and the remaining children do
    // not get it.
    if (m.Result != 0) return;
  }
}

void TWinControl::NotifyControls(Word Msg) {
  TMessage m{Msg, 0, 0, 0};
  Broadcast(&m);
}

// ---------------------------------------------------------------------------
// Alignment
// ---------------------------------------------------------------------------

void TWinControl::DisableAlign() { ++alignLevel_; }

void TWinControl::EnableAlign() {
  // The counter does not go below zero, so a surplus call does no harm to later pairs. The
  // postponed alignment runs only when the outermost DisableAlign is released.
  if (alignLevel_ > 0) --alignLevel_;
  if (alignLevel_ == 0 && controlState_.Contains(csAlignmentNeeded)) Realign();
}

void TWinControl::ChangeScale(int M, int D, bool AIncludesFont) {
  // Equal factors change nothing, and zero or negative ones are ignored before any child is
  // touched.
  if (M == D || D <= 0 || M <= 0) return;
  // A resize handler (a child's, or this control's own) may free this control.
  TObjectWatch self(this);
  // Every child's new size would ask for an alignment. Holding it off lets all of them be scaled
  // from their old positions, with one alignment at the end.
  DisableAlign();
  try {
    for (int i = 0; i < ControlCount(); ++i) {
      Controls(i)->ChangeScale(M, D, AIncludesFont);
      if (!self) return;
    }
    TControl::ChangeScale(M, D, AIncludesFont);
  } catch (...) {
    if (self) EnableAlign();
    throw;
  }
  if (self) EnableAlign();
}

// A null control means that no child is favoured: AlignControls then orders them by position
// alone.
void TWinControl::Realign() { AlignControl(nullptr); }

void TWinControl::AlignControl(TControl* AControl) {
  // Without a window there is no client area to align to yet, and during destruction the result
  // would not be used.
  if (!handle_ || ComponentState().Contains(csDestroying)) return;
  // Requests that arrive during a pass or inside a DisableAlign pair are only noted; EnableAlign
  // makes up for them.
  if (alignLevel_ != 0) {
    controlState_ += csAlignmentNeeded;
    return;
  }
  // A child's resize handler may free this control: then nothing is left to enable.
  TObjectWatch self(this);
  DisableAlign();
  try {
    TRect r = ClientRect();
    AlignControls(AControl, r);
  } catch (...) {
    if (self.Alive()) {
      // Moving the children raises the flag again from inside the pass. It must be cleared before
      // EnableAlign, which would otherwise start a new pass each time.
      controlState_ -= csAlignmentNeeded;
      EnableAlign();
    }
    throw;
  }
  if (!self.Alive()) return;
  controlState_ -= csAlignmentNeeded;
  EnableAlign();
}

void TWinControl::AdjustClientRect(TRect&) {}

bool TWinControl::CustomAlignInsertBefore(TControl*, TControl*) { return false; }

void TWinControl::CustomAlignPosition(TControl*, int&, int&, int&, int&, TRect&) {}

// Rect is the area still free. Each aligned child takes its strip from it, so the order in which
// children are placed decides the layout. AControl, the child that caused the pass, is put into
// its group's list first.
void TWinControl::AlignControls(TControl* AControl, TRect& Rect) {
  // Looks for one child that needs placing. If all are unaligned and anchored to left and top
  // only, their positions do not depend on the parent's size and the whole pass is skipped.
  bool work = false;
  for (int i = ControlCount() - 1; i >= 0 && !work; --i) {
    TControl* c = Controls(i);
    work = c->Align() != alNone || !(c->Anchors() == TAnchors{akLeft, akTop});
  }
  if (work) {
    AdjustClientRect(Rect);
    // Anchored children are measured against the full client area, not against the Rect that
    // AdjustClientRect may have narrowed.
    const TRect clientRect = ClientRect();
    const TPoint parentSize{clientRect.Right, clientRect.Bottom};

    // Says whether c1 is placed before c2, that is, nearer to the edge. For alTop the smaller top
    // comes first, for alBottom the greater lower edge. On a tie, >= puts the newcomer ahead for
    // alBottom and alRight, while < keeps the earlier entry ahead for alTop and alLeft.
    auto insertBefore = [this](TControl* c1, TControl* c2, TAlign a) {
      switch (a) {
        case alTop: return c1->Top() < c2->Top();
        case alBottom: return c1->Top() + c1->Height() >= c2->Top() + c2->Height();
        case alLeft: return c1->Left() < c2->Left();
        case alRight: return c1->Left() + c1->Width() >= c2->Left() + c2->Width();
        case alCustom: return CustomAlignInsertBefore(c1, c2);
        default: return false;
      }
    };

    // The child's resize handler may free the child, a sibling or this
    // control: false when the child is gone (or left us), and the caller
    // looks at `self` before going on.
    TObjectWatch self(this);
    auto place = [&](TControl* c, int ALeft, int ATop, int AWidth, int AHeight) {
      TObjectWatch child(c);
      // The flag marks the bounds change as coming from the alignment. It has to be lowered on
      // every path where the child still exists, including the one with an exception.
      c->anchorMove_ = true;
      try {
        c->SetBounds(ALeft, ATop, AWidth, AHeight);
      } catch (...) {
        if (child.Alive()) c->anchorMove_ = false;
        throw;
      }
      if (!child.Alive()) return false;
      c->anchorMove_ = false;
      return self.Alive() && c->Parent() == this;
    };

    auto doPosition = [&](TControl* c, TAlign a) {
      int newLeft, newTop, newWidth, newHeight;
      if (a == alNone) {
        // Anchored controls keep their distances to the anchored edges.
        if (c->originalParentSize_.X == 0 || c->originalParentSize_.Y == 0) return;
        const TAnchors anchors = c->Anchors();
        newLeft = c->Left();
        newTop = c->Top();
        newWidth = c->Width();
        newHeight = c->Height();
        // anchorRules_.X has a meaning that depends on the anchors: the width when both sides are
        // anchored, the left edge for right only, and the centre when neither is. With a recorded
        // parent width of 200, a rule of 100 and a parent now 260 wide, both sides give a width of
        // 160 and right only gives a left of 160.
        if (anchors.Contains(akRight)) {
          if (anchors.Contains(akLeft))
            newWidth = parentSize.X - c->originalParentSize_.X + c->anchorRules_.X;
          else
            newLeft = parentSize.X - c->originalParentSize_.X + c->anchorRules_.X;
        } else if (!anchors.Contains(akLeft)) {
          // Without a horizontal anchor the centre keeps its relative place. A centre of 100 in
          // 200 becomes 130 in 260, and half the width is taken off to get the left edge.
          newLeft = MulDiv(c->anchorRules_.X, parentSize.X, c->originalParentSize_.X) - newWidth / 2;
        }
        // The same three cases for the vertical direction, with anchorRules_.Y as height, top or
        // centre.
        if (anchors.Contains(akBottom)) {
          if (anchors.Contains(akTop))
            newHeight = parentSize.Y - c->originalParentSize_.Y + c->anchorRules_.Y;
          else
            newTop = parentSize.Y - c->originalParentSize_.Y + c->anchorRules_.Y;
        } else if (!anchors.Contains(akTop)) {
          newTop = MulDiv(c->anchorRules_.Y, parentSize.Y, c->originalParentSize_.Y) - newHeight / 2;
        }
        place(c, newLeft, newTop, newWidth, newHeight);
        return;
      }
      // The child starts with the whole free area, and each case narrows one direction. alClient
      // keeps it all and takes nothing from Rect, so several alClient children get the same
      // rectangle.
      newLeft = Rect.Left;
      newTop = Rect.Top;
      newWidth = Rect.Right - Rect.Left;
      newHeight = Rect.Bottom - Rect.Top;
      switch (a) {
        case alTop:
          newHeight = c->Height();
          Rect.Top += newHeight;
          break;
        case alBottom:
          newHeight = c->Height();
          newTop = Rect.Bottom - newHeight;
          Rect.Bottom -= newHeight;
          break;
        // With Rect running from 0 to 300, a left child 50 wide moves Rect.Left to 50. A right
        // child 80 wide is then placed at 220 and Rect.Right becomes 220, which leaves 50 to 220
        // for alClient.
        case alLeft:
          newWidth = c->Width();
          Rect.Left += newWidth;
          break;
        case alRight:
          newWidth = c->Width();
          newLeft = Rect.Right - newWidth;
          Rect.Right -= newWidth;
          break;
        // The control's present bounds are only the proposal. CustomAlignPosition gets them and
        // Rect by reference and may change both.
        case alCustom:
          newLeft = c->Left();
          newTop = c->Top();
          newWidth = c->Width();
          newHeight = c->Height();
          {
            TObjectWatch child(c);
            CustomAlignPosition(c, newLeft, newTop, newWidth, newHeight, Rect);
            if (!self.Alive() || !child.Alive() || c->Parent() != this) return;
          }
          break;
        default:
          break;
      }
      if (!place(c, newLeft, newTop, newWidth, newHeight)) return;
      // A control that did not take the size it was given (constraints)
      // leaves the rest of the area to the others.
      if (c->Width() != newWidth || c->Height() != newHeight) {
        switch (a) {
          case alTop: Rect.Top -= newHeight - c->Height(); break;
          case alBottom: Rect.Bottom += newHeight - c->Height(); break;
          case alLeft: Rect.Left -= newWidth - c->Width(); break;
          case alRight: Rect.Right += newWidth - c->Width(); break;
          case alClient:
            Rect.Right -= newWidth - c->Width();
            Rect.Bottom -= newHeight - c->Height();
            break;
          default: break;
        }
      }
    };

    TObjectWatch aControlAlive(AControl);
    auto doAlign = [&](TAlign a) {
      // An earlier group's handlers may have freed AControl, so it is checked again before each
      // group reads its properties.
      if (!aControlAlive.Alive()) AControl = nullptr;
      std::vector<TControl*> list;
      if (AControl && AControl->Parent() == this && AControl->Align() == a &&
          (a == alNone || AControl->Visible()))
        list.push_back(AControl);
      // An insertion sort by insertBefore. Hidden children are passed over and take no space,
      // except in the alNone group, where anchors are applied to them too. For alClient and alNone
      // insertBefore is false, so index order is kept after AControl.
      for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        if (c == AControl || c->Align() != a || (a != alNone && !c->Visible())) continue;
        size_t j = 0;
        while (j < list.size() && !insertBefore(c, list[j], a)) ++j;
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(j), c);
      }
      // A child freed, or taken elsewhere, by an earlier one's handler is skipped.
      std::unique_ptr<TObjectWatch[]> watches(new TObjectWatch[list.size()]);
      for (size_t i = 0; i < list.size(); ++i) watches[i].Reset(list[i]);
      for (size_t i = 0; i < list.size(); ++i) {
        if (!watches[i].Alive() || list[i]->Parent() != this) continue;
        doPosition(list[i], a);
        if (!self.Alive()) return;
      }
    };

    // The order is the layout rule: top and bottom strips span the full width, left and right fill
    // the height between them, and alClient gets what is left. alNone can come last because it
    // does not use Rect.
    for (TAlign a : {alTop, alBottom, alLeft, alRight, alClient, alCustom, alNone}) {
      doAlign(a);
      if (!self.Alive()) return;
    }
    ControlsAligned();
    if (!self.Alive()) return;
  }
  if (Showing()) AdjustSize();
}

bool TWinControl::CanAutoSize(int& NewWidth, int& NewHeight) {
  bool any = false;
  TRect extent(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    // An alClient child takes its size from this control, so counting it would make the size
    // depend on itself.
    if (!c->Visible() || c->Align() == alClient) continue;
    any = true;
    extent.Left = std::min(extent.Left, c->Left());
    extent.Top = std::min(extent.Top, c->Top());
    extent.Right = std::max(extent.Right, c->Left() + c->Width());
    extent.Bottom = std::max(extent.Bottom, c->Top() + c->Height());
  }
  // With nothing to measure, the proposed size stands unchanged.
  if (!any) return true;
  const TRect client = ClientRect();
  // The width runs from the client origin to the rightmost edge, plus the frame. With an edge at
  // 120, an outer width of 210 and a client width of 200, NewWidth is 130.
  NewWidth = extent.Right + (width_ - client.Right);
  NewHeight = extent.Bottom + (height_ - client.Bottom);
  return true;
}

// ---------------------------------------------------------------------------
// Tab order
// ---------------------------------------------------------------------------

TTabOrder TWinControl::TabOrder() const {
  // With a parent, the order is the place in its tabList_, whatever tabOrder_ holds; the stored
  // value answers only while there is no parent. A control missing from the list gives -1.
  if (!parent_) return tabOrder_;
  const auto& list = parent_->tabList_;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TWinControl::SetTabOrder(TTabOrder value) {
  // Kept for a control that has no parent yet, and re-applied when loaded
  // (controls read earlier may have taken the place).
  tabOrder_ = value;
  UpdateTabOrder(value);
}

void TWinControl::UpdateTabOrder(int value) {
  if (!parent_) return;
  auto& list = parent_->tabList_;
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  const int cur = static_cast<int>(it - list.begin());
  const int count = static_cast<int>(list.size());
  // A negative value or one past the end means last: in a list of 4, both -1 and 9 become 3.
  if (value < 0 || value >= count) value = count - 1;
  if (value == cur) return;
  list.erase(it);
  // value is the index after the control was taken out, so it is also its final place. Moving A to
  // 2 in A B C D gives B C A D.
  list.insert(list.begin() + value, this);
}

// Depth first: each control is followed at once by its own descendants, so that moving along the
// list enters a container before going on to its next sibling.
void TWinControl::GetTabOrderList(TList* List) {
  for (TWinControl* c : tabList_) {
    List->Add(c);
    c->GetTabOrderList(List);
  }
}

TWinControl* TWinControl::FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop,
                                          bool CheckParent) {
  TList* list = Make<TList>();
  TWinControl* result = nullptr;
  try {
    GetTabOrderList(list);
    const int count = list->Count();
    if (count > 0) {
      int start = list->IndexOf(CurControl);
      // An unknown or null CurControl starts just outside the range. The first step then reaches
      // entry 0 going forward, or the last entry going back.
      if (start == -1) start = GoForward ? count - 1 : 0;
      int i = start;
      do {
        // The index steps before it tests and wraps at both ends. From entry 2 of 3 going forward,
        // the entries tested are 0, 1 and 2, so CurControl itself comes last and is returned if
        // nothing else fits.
        if (GoForward) {
          if (++i == count) i = 0;
        } else {
          if (i == 0) i = count;
          --i;
        }
        auto* c = static_cast<TWinControl*>(list->Get(i));
        if (c->CanFocus() && (!CheckTabStop || c->TabStop()) && (!CheckParent || c->Parent() == this))
          result = c;
      } while (!result && i != start);
    }
  } catch (...) {
    TObject::Free(list);
    throw;
  }
  TObject::Free(list);
  return result;
}

void TWinControl::SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop) {
  // When tab stops count, controls at any depth qualify; when they do not, only direct children
  // do.
  if (TWinControl* c = FindNextControl(CurControl, GoForward, CheckTabStop, !CheckTabStop)) c->SetFocus();
}

void TWinControl::SelectFirst() {
  TWinControl* c = FindNextControl(nullptr, true, true, false);
  // With no tab stop to be found, any control that can take the focus will do.
  if (!c) c = FindNextControl(nullptr, true, false, false);
  if (c) c->SetFocus();
}

// ---------------------------------------------------------------------------
// Component stream
// ---------------------------------------------------------------------------

void TWinControl::GetChildren(TGetChildProc proc, TComponent* root) {
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    // Only children owned by root are passed on; a child with another owner is left out.
    if (c->Owner() == root) proc(c);
  }
}

void TWinControl::SetChildOrder(TComponent* child, int order) {
  auto move = [order](auto& list, auto* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) return false;
    list.erase(it);
    // The limit is taken after the erase. In a list of 3, an order of 10 becomes 2, the last
    // place. The index counts within the child's own list, graphic or windowed, not across both.
    const int pos = std::clamp(order, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + pos, item);
    return true;
  };
  if (auto* w = dynamic_cast<TWinControl*>(child)) {
    // The window's stacking must follow the list, which ControlAtPos reads as the order on the
    // screen. Graphic children have no window and are just repainted.
    if (move(winControls_, w) && w->handle_)
      SetWindowPos(w->handle_, PrecedingWindow(w), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  } else if (auto* c = dynamic_cast<TControl*>(child)) {
    if (move(controls_, c)) c->Invalidate();
  }
}

void TWinControl::ReadState(TReader* reader) {
  // Children arrive one by one during the read, so alignment waits until all of them are there.
  // Both ways out must release it again.
  DisableAlign();
  try {
    TControl::ReadState(reader);
  } catch (...) {
    EnableAlign();
    throw;
  }
  EnableAlign();
}

void TWinControl::Loaded() {
  TControl::Loaded();
  // The window's real bounds are taken over first, since Realign at the end works from the size of
  // the client area.
  if (handle_) UpdateBounds();
  if (tabOrder_ >= 0) UpdateTabOrder(tabOrder_);
  UpdateControlState();
  Realign();
}

void TWinControl::Notification(TComponent* AComponent, TOperation operation) {
  TControl::Notification(AComponent, operation);
}
