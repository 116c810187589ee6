// The interfaces of the accessibility objects of the bar system, as the bar
// model sees them. The objects themselves (TcxAccessibilityHelper and the
// bar helpers derived from it) live in the bar controls layer: the model only
// holds them, tells them that their object goes, and walks key-tip levels.
#pragma once

#include "platform/core/Lists.h"
#include "platform/gui/ShiftState.h"

class TcxAccessibilityHelper;
class TdxBarAccessibilityHelper;
class TdxBarManager;
class IdxBarKeyTipWindowsManager;

// {D4890860-09B2-4648-BD9E-DFFBD140E5F1}
inline constexpr GUID IID_IcxAccessibilityHelper = {
    0xD4890860, 0x09B2, 0x4648, {0xBD, 0x9E, 0xDF, 0xFB, 0xD1, 0x40, 0xE5, 0xF1}};
// {5AE17753-A04D-4496-B5A3-08B2CEDE40F7}
inline constexpr GUID IID_IdxBarAccessibilityHelper = {
    0x5AE17753, 0xA04D, 0x4496, {0xB5, 0xA3, 0x08, 0xB2, 0xCE, 0xDE, 0x40, 0xF7}};

// The library's side of an accessible object: counted on the object's one
// reference count, the same one its COM clients count on.
class IcxAccessibilityHelper : public IInterface {
 public:
  // The object behind the interface.
  virtual TcxAccessibilityHelper* GetHelper() = 0;
  // The element the object describes is being destroyed: from now on the
  // object answers its clients empty, and goes with their last reference.
  virtual void OwnerObjectDestroyed() = 0;
};

// What keyboard navigation and key tips ask of the accessibility object of a
// bar object (a dock, a bar window, a mark, a caption button, an item control).
class IdxBarAccessibilityHelper : public IcxAccessibilityHelper {
 public:
  // The key-tip windows manager of the object's level; false without one.
  virtual bool KeyTipsAvailable(IdxBarKeyTipWindowsManager*& AWindowsManager) = 0;
  // Whether the key may move the selection among the object's children.
  virtual bool AllowsChildNavigation(Word AKey) = 0;
  // The bar helper object behind the interface.
  virtual TdxBarAccessibilityHelper* GetBarHelper() = 0;
  virtual TdxBarManager* BarManager() = 0;
  // The helper that stands for the whole bar the object lies on.
  virtual TdxBarAccessibilityHelper* BarLevelObject() = 0;
  // The nearest selectable object from the selected one in a direction
  // (0 left, 1 up, 2 right, 3 down); nil when none lies that way.
  virtual IdxBarAccessibilityHelper* FindNeighbourInDirection(int ADirection) = 0;
  // The topmost object of the tree the object belongs to.
  virtual IdxBarAccessibilityHelper* GetRootHelper() = 0;
  // Handles a navigation key itself (true), possibly changing it for the caller.
  virtual bool ProcessNavigationKey(Word& AKey) = 0;
  virtual bool WantsNavigationKey(Word AKey) = 0;
  // The object is the navigation controller's selected object.
  virtual bool IsSelected() = 0;
  // The next selectable object in tab order, backwards with ssShift.
  virtual IdxBarAccessibilityHelper* NextSiblingInTabOrder(TShiftState AShift) = 0;
  virtual void MarkSelected(bool ASetFocus) = 0;
  // ASelectedObject: the object selected instead (nil when none is).
  virtual void MarkUnselected(IdxBarAccessibilityHelper* ASelectedObject) = 0;
  // Key-tip levels, for the bar module's key-tip routines: the object one
  // key-tip level up (nil at the top), whether the object opens a level of
  // its own, and Escape while its level's key tips are shown.
  virtual IdxBarAccessibilityHelper* KeyTipScopeParent() = 0;
  virtual bool IsKeyTipScope() = 0;
  virtual void LeaveKeyTipScope() = 0;
};
