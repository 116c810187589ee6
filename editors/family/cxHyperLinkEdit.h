// The hyperlink editor: a text editor whose text is a target the shell opens,
// shown underlined in the link colour; Ctrl+Enter (the start key), a
// double-click or, when asked, a single click opens it, with a prefix such
// as "http://" put in front when the text lacks it.
#pragma once

#include "editors/core/cxTextEdit.h"
#include "editors/core/cxEditStyles.h"
#include "editors/core/cxTextEditViewData.h"

DECLARE_ENUM(TcxHyperLinkEditUsePrefix, upAlways, upOnlyOnExecute, upNever)

class TcxCustomHyperLinkEditProperties : public TcxCustomTextEditProperties {
  DECLARE_CLASS(TcxCustomHyperLinkEditProperties, TcxCustomTextEditProperties)
  explicit TcxCustomHyperLinkEditProperties(TPersistent* AOwner);
  void AfterConstruction() override;
  void Assign(TPersistent* Source) override;

  // ---- introduced
  // The trimmed text, with Prefix in front when it is not empty and the
  // text does not start with it (case-sensitive).
  virtual String PrefixedText(const String& AText);

  // ---- overrides
  TcxCustomEditClass GetContainerClass() const override;
  TcxContainerStyleClass GetStyleClass() const override;
  TcxCustomEditViewInfoClass GetViewInfoClass() const override;
  TcxEditSupportedOperations GetSupportedOperations() override;
  void ValidateDisplayValue(Variant& ADisplayValue, String& AErrorText, TObject* AEdit, bool& AError) override;
  void DefineProperties(TFiler* Filer) override;

  bool AutoComplete() const { return FUsePrefix != upNever; }
  void SetAutoComplete(bool Value) { FUsePrefix = Value ? upAlways : upNever; }
  TColor LinkColor() const { return FLinkColor; }
  void SetLinkColor(TColor Value);
  String Prefix() const { return FPrefix; }
  void SetPrefix(const String& Value) { FPrefix = Value; }
  bool SingleClick() const { return FSingleClick; }
  void SetSingleClick(bool Value);
  TShortCut StartKey() const { return FStartKey; }
  void SetStartKey(TShortCut Value) { FStartKey = Value; }
  TcxHyperLinkEditUsePrefix UsePrefix() const { return FUsePrefix; }
  void SetUsePrefix(TcxHyperLinkEditUsePrefix Value) { FUsePrefix = Value; }
  TNotifyEvent OnStartClick() const { return FOnStartClick; }
  void SetOnStartClick(TNotifyEvent Value) { FOnStartClick = Value; }

 private:
  bool FSingleClick = false;
  TColor FLinkColor = clBlue;
  TNotifyEvent FOnStartClick;
  String FPrefix;
  TShortCut FStartKey = 16397;  // Ctrl+Enter
  TcxHyperLinkEditUsePrefix FUsePrefix = upAlways;
};

class TcxHyperLinkEditProperties : public TcxCustomHyperLinkEditProperties {
  DECLARE_CLASS(TcxHyperLinkEditProperties, TcxCustomHyperLinkEditProperties)
  using TcxCustomHyperLinkEditProperties::TcxCustomHyperLinkEditProperties;
};

// The text of a link is in the link colour and underlined.
class TcxHyperLinkStyle : public TcxEditStyle {
  DECLARE_CLASS(TcxHyperLinkStyle, TcxEditStyle)
  using TcxEditStyle::TcxEditStyle;
  TColor TextColor() override;
  TFontStyles TextStyle() override;
};

class TcxHyperLinkEditViewInfo : public TcxCustomTextEditViewInfo {
  DECLARE_CLASS(TcxHyperLinkEditViewInfo, TcxCustomTextEditViewInfo)
  TcxHyperLinkEditViewInfo() = default;
  // The link colour; left at the default blue, a skin's own link colour.
  virtual TColor LinkTextColor();
  void GetCustomButtonColors(TColor& ABrushColor, TColor& ATextColor) override;
  // A single-click link hot-tracks as a whole, not only over buttons.
  bool IsHotTrack() const override;
  bool IsHotTrack(const TPoint& P) const override;
  void PrepareCanvasFont(TcxCanvas* ACanvas) override;
};

// Opens a link target; the default asks the shell to open it maximized.
using TcxHyperLinkShellOpenProc = void (*)(const String& ATarget);
// Replaces how targets are opened (tests put a recorder here); returns the
// previous procedure.
TcxHyperLinkShellOpenProc cxSetHyperLinkShellOpen(TcxHyperLinkShellOpenProc AProc);

class TcxCustomHyperLinkEdit : public TcxCustomTextEdit {
  DECLARE_CLASS(TcxCustomHyperLinkEdit, TcxCustomTextEdit)
  using TcxCustomTextEdit::TcxCustomTextEdit;

  TcxCustomHyperLinkEditProperties* ActiveProperties() {
    return static_cast<TcxCustomHyperLinkEditProperties*>(TcxCustomTextEdit::ActiveProperties());
  }
  TcxCustomHyperLinkEditProperties* Properties() const {
    return static_cast<TcxCustomHyperLinkEditProperties*>(TcxCustomTextEdit::Properties());
  }
  void SetProperties(TcxCustomHyperLinkEditProperties* Value) { TcxCustomEdit::Properties()->Assign(Value); }
  TcxHyperLinkStyle* Style() const { return static_cast<TcxHyperLinkStyle*>(TcxCustomTextEdit::Style()); }

  // Runs OnStartClick when one is assigned, else opens the link.
  virtual void DoStartClick();
  void SelectAll() override;
  // A single-click link in a host shows the hand before it activates.
  void ActivateByMouse(TShiftState Shift, int X, int Y, TcxCustomEditData*& AEditData) override;

 protected:
  TcxCustomEditPropertiesClass GetPropertiesClass() const override;
  TcxContainerViewInfoClass ContainerViewInfoClass() override;
  void HandlePropertiesChanged(TObject* Sender) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseEntered(TControl* AControl) override;
  void MouseLeft(TControl* AControl) override;

 private:
  void SetLinkCursor(TCursor ACursor);
  // The hand replaces a default cursor only; the cursor it replaced is kept.
  void ShowHandCursor();
  bool IsInClientRect(int X, int Y);
  TCursor FSaveCursor = crDefault;
  // Only a cursor the link replaced is put back when the mouse leaves: a
  // cursor of the user's own stays.
  bool FHandCursorShown = false;
  // A release starts a single-click link only after a press on the editor: a
  // release that lands on it from a press elsewhere (a window closed or
  // opened by that press) is no click on the link.
  bool FLinkPressed = false;
};

class TcxHyperLinkEdit : public TcxCustomHyperLinkEdit {
  DECLARE_CLASS(TcxHyperLinkEdit, TcxCustomHyperLinkEdit)
  using TcxCustomHyperLinkEdit::TcxCustomHyperLinkEdit;
  TcxHyperLinkEditProperties* Properties() const {
    return static_cast<TcxHyperLinkEditProperties*>(TcxCustomHyperLinkEdit::Properties());
  }
  TcxHyperLinkEditProperties* ActiveProperties() {
    return static_cast<TcxHyperLinkEditProperties*>(TcxCustomHyperLinkEdit::ActiveProperties());
  }

 protected:
  TcxCustomEditPropertiesClass GetPropertiesClass() const override;
};

class TcxFilterHyperLinkEditHelper : public TcxFilterTextEditHelper {
 public:
  static TcxCustomFilterEditHelperClass Instance();
  // Filter values are typed in a hyperlink editor.
  TcxCustomEditPropertiesClass GetFilterEditPropertiesClass() const override;
};

void cxHyperLinkEditInitialize();
void cxHyperLinkEditFinalize();
