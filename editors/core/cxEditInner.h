// The inner edit: the window control an editor kind puts inside its client
// area to take the keyboard (a single-line edit, a memo). The editor knows
// it only through IcxCustomInnerEdit, which the control implements itself or
// hands out through IcxInnerEditHelper.
#pragma once

#include "foundation/cxContainer.h"

// {468D21B5-48AA-4077-8ED5-4C6112D460B1}
inline constexpr GUID IID_IcxCustomInnerEdit = {
    0x468D21B5, 0x48AA, 0x4077, {0x8E, 0xD5, 0x4C, 0x61, 0x12, 0xD4, 0x60, 0xB1}};

class IcxCustomInnerEdit : public IcxContainerInnerControl {
 public:
  virtual void SetInnerEditParent(TWinControl* AParent) = 0;
  virtual void SetInnerEditReadOnly(bool AValue) = 0;
  // The handler the control calls whenever its content changes.
  virtual void SetInnerEditOnChange(const TNotifyEvent& AHandler) = 0;
  // Focuses the control when it can take the focus; never raises.
  virtual void SafeSetFocus() = 0;
  // True when the control does cut and paste itself (the editor then leaves
  // WM_CUT and WM_PASTE of the control alone).
  virtual bool CanProcessClipboardMessages() = 0;

 protected:
  ~IcxCustomInnerEdit() = default;
};

// {35667555-6DC8-40D5-B705-B08D5697C621}
inline constexpr GUID IID_IcxInnerEditHelper = {
    0x35667555, 0x6DC8, 0x40D5, {0xB7, 0x05, 0xB0, 0x8D, 0x56, 0x97, 0xC6, 0x21}};

// A control that is not an inner edit itself names the object that is.
class IcxInnerEditHelper {
 public:
  virtual IcxCustomInnerEdit* GetHelper() = 0;

 protected:
  ~IcxInnerEditHelper() = default;
};

using TcxInnerEditClass = TClassOf<TWinControl, TComponent*>;

// The inner edit a control serves as: itself, its helper's, or null.
IcxCustomInnerEdit* cxInnerEditOf(TWinControl* AControl);
