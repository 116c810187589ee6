// The painters of the customization form's command and toolbar lists: each
// entry is drawn in the look of the toolbars being customized. They are
// class-level painters (one stateless object per class, reached through
// Instance()); the form picks one from its manager's bar painter.
#pragma once

#include "platform/WinApi.h"
#include "platform/core/System.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Graphics.h"

class TdxBarItem;
class TdxBarPopupMenu;

class TdxBarCustomizationFormPainter {
 public:
  static const TdxBarCustomizationFormPainter* Instance();
  virtual ~TdxBarCustomizationFormPainter() = default;

  // The entry of an item that is not an edit: side strip with the glyph,
  // caption, drop-down part and menu arrow.
  virtual void DrawButtonOrSubItem(TCanvas* ACanvas, TRect ARect, TdxBarItem* AItem, const String& ACaption,
                                   bool ASelected) const;
  void DrawCheckBox(TCanvas* ACanvas, TRect ARect, bool AChecked, bool AEnabled) const;
  virtual void DrawComboBoxButton(TCanvas* ACanvas, TdxBarItem* AItem, bool ASelected, TRect ARect) const;
  // An edit or combo entry: its caption, then the framed box.
  virtual void DrawEdit(TCanvas* ACanvas, const TRect& ARect, TdxBarItem* AItem, bool ASelected,
                        bool AIsCombo) const;
  virtual void DrawFocusedRect(TCanvas* ACanvas, const TRect& ARect, TdxBarItem* AItem) const;
  virtual TColor BrushColors(bool ASelected, TdxBarItem* AItem) const;
  virtual TColor FontColors(bool ASelected) const;
  virtual TColor GetButtonColor(TdxBarItem* AItem, bool ASelected) const;
  virtual TColor SideStripColor(bool ASelected, TdxBarItem* AItem) const;
  virtual int GetBarButtonHeight() const { return 22; }
  virtual int GetComboBoxButtonWidth() const { return 12; }

  // What an item's entry shows (public for the entries' own drawers and tests).
  static bool ItemHasGlyph(TdxBarItem* AItem);
  static bool ItemShowsArrow(TdxBarItem* AItem);
  static bool ItemIsDropDownButton(TdxBarItem* AItem);
  // The caption as the entry shows it: a container that groups its links in parentheses.
  static String EntryCaption(TdxBarItem* AItem, const String& ACaption);
  struct TEntryRects {
    TRect SideStrip, Text, Arrow;
  };
  TEntryRects CalcEntryRects(TdxBarItem* AItem, const TRect& ARect) const;

 protected:
  virtual void DrawEditLabel(TCanvas* ACanvas, TRect& ARect, TdxBarItem* AItem, bool ASelected) const;
  virtual void DrawEditFrame(TCanvas* ACanvas, TRect& ARect, TdxBarItem* AItem, bool ASelected) const;
  virtual void DrawEditBox(TCanvas* ACanvas, TRect ARect, TdxBarItem* AItem, bool ASelected, bool AIsCombo) const;
  virtual void DrawEditCaptionArea(TCanvas* ACanvas, TRect& ARect, const String& ACaption, TdxBarItem* AItem,
                                   bool ASelected) const;
  virtual void DrawEditContentArea(TCanvas* ACanvas, const TRect& ARect, TdxBarItem* AItem, bool ASelected) const;
  virtual void DrawDropDownPart(TCanvas* ACanvas, TRect ARect, TdxBarItem* AItem, bool ASelected) const;
  virtual void DrawButtonBackground(TCanvas* ACanvas, TdxBarItem* AItem, const TRect& AFullRect,
                                    const TRect& ASideStripRect, const TRect& AArrowRect, bool ASelected) const;
  virtual void DrawEntryGlyph(TCanvas* ACanvas, const TRect& ARect, TdxBarItem* AItem, bool ASelected) const;
  virtual void DrawSubMenuArrow(TCanvas* ACanvas, int X, int Y, bool ASelected) const;
  // The caption in the entry's text colour: transparent, one line, centred vertically.
  void DrawEntryText(TCanvas* ACanvas, const TRect& ARect, const String& AText, bool ASelected) const;
  void FillRectColor(TCanvas* ACanvas, const TRect& ARect, TColor AColor) const;
  void DrawGlyphCentered(TCanvas* ACanvas, const TRect& ARect, TdxBarItem* AItem) const;
};
using TdxBarCustomizationFormPainterClass = const TdxBarCustomizationFormPainter*;

class TdxBarCustomizationFormStandardPainter : public TdxBarCustomizationFormPainter {
 public:
  static const TdxBarCustomizationFormStandardPainter* Instance();
  void DrawFocusedRect(TCanvas* ACanvas, const TRect& ARect, TdxBarItem* AItem) const override;
};

class TdxBarCustomizationFormFlatPainter : public TdxBarCustomizationFormPainter {
 public:
  static const TdxBarCustomizationFormFlatPainter* Instance();
  void DrawButtonOrSubItem(TCanvas* ACanvas, TRect ARect, TdxBarItem* AItem, const String& ACaption,
                           bool ASelected) const override;
  void DrawComboBoxButton(TCanvas* ACanvas, TdxBarItem* AItem, bool ASelected, TRect ARect) const override;
  void DrawFocusedRect(TCanvas*, const TRect&, TdxBarItem*) const override {}
  TColor BrushColors(bool ASelected, TdxBarItem* AItem) const override;
  TColor FontColors(bool ASelected) const override;
  TColor SideStripColor(bool ASelected, TdxBarItem* AItem) const override;
  // The light tint flat toolbars have as background, which the flat look's
  // lists take for a selected entry.
  static TColor FlatToolbarsBrushColor();

 protected:
  void DrawDropDownPart(TCanvas* ACanvas, TRect ARect, TdxBarItem* AItem, bool ASelected) const override;
  void DrawEntryGlyph(TCanvas* ACanvas, const TRect& ARect, TdxBarItem* AItem, bool ASelected) const override;
  void DrawEditFrame(TCanvas* ACanvas, TRect& ARect, TdxBarItem* AItem, bool ASelected) const override;
  void DrawEditCaptionArea(TCanvas* ACanvas, TRect& ARect, const String& ACaption, TdxBarItem* AItem,
                           bool ASelected) const override;
  // The selected entry's frame (Flat: highlight; Office 2003: contrast-aware).
  virtual void FrameSelected(TCanvas* ACanvas, const TRect& ARect) const;
  // The colours of an unselected combo button's frame and separator.
  virtual TColor ComboFrameColor() const { return clBtnHighlight; }
  virtual TColor ComboFillColor(bool ASelected, TdxBarItem* AItem) const;
};

class TdxBarCustomizationFormOffice11Painter : public TdxBarCustomizationFormFlatPainter {
 public:
  static const TdxBarCustomizationFormOffice11Painter* Instance();
  void DrawButtonOrSubItem(TCanvas* ACanvas, TRect ARect, TdxBarItem* AItem, const String& ACaption,
                           bool ASelected) const override;
  TColor BrushColors(bool ASelected, TdxBarItem* AItem) const override;
  TColor FontColors(bool ASelected) const override;
  TColor GetButtonColor(TdxBarItem* AItem, bool ASelected) const override;

 protected:
  void DrawButtonBackground(TCanvas* ACanvas, TdxBarItem* AItem, const TRect& AFullRect, const TRect& ASideStripRect,
                            const TRect& AArrowRect, bool ASelected) const override;
  void DrawDropDownPart(TCanvas* ACanvas, TRect ARect, TdxBarItem* AItem, bool ASelected) const override;
  void DrawEntryGlyph(TCanvas* ACanvas, const TRect& ARect, TdxBarItem* AItem, bool ASelected) const override;
  void DrawEditFrame(TCanvas* ACanvas, TRect& ARect, TdxBarItem* AItem, bool ASelected) const override;
  void DrawEditCaptionArea(TCanvas* ACanvas, TRect& ARect, const String& ACaption, TdxBarItem* AItem,
                           bool ASelected) const override;
  void FrameSelected(TCanvas* ACanvas, const TRect& ARect) const override;
  TColor ComboFrameColor() const override { return clWindow; }
  TColor ComboFillColor(bool ASelected, TdxBarItem* AItem) const override;
};

class TdxBarCustomizationFormXPPainter : public TdxBarCustomizationFormPainter {
 public:
  static const TdxBarCustomizationFormXPPainter* Instance();
  void DrawComboBoxButton(TCanvas* ACanvas, TdxBarItem* AItem, bool ASelected, TRect ARect) const override;
  void DrawFocusedRect(TCanvas* ACanvas, const TRect& ARect, TdxBarItem* AItem) const override;
  int GetComboBoxButtonWidth() const override { return 13; }

 protected:
  void DrawDropDownPart(TCanvas* ACanvas, TRect ARect, TdxBarItem* AItem, bool ASelected) const override;
  void DrawEntryGlyph(TCanvas* ACanvas, const TRect& ARect, TdxBarItem* AItem, bool ASelected) const override;
  void DrawEditFrame(TCanvas* ACanvas, TRect& ARect, TdxBarItem* AItem, bool ASelected) const override;
  void DrawEditContentArea(TCanvas* ACanvas, const TRect& ARect, TdxBarItem* AItem, bool ASelected) const override;
};

// The small push button beside the form's category and command labels (in
// design mode): pressing it drops its bar menu down below it.
class TCheckableButton : public TGraphicControl {
  DECLARE_CLASS(TCheckableButton, TGraphicControl)
  explicit TCheckableButton(TComponent* AOwner);
  bool Down() const { return FDown; }
  void SetDown(bool AValue);
  TdxBarPopupMenu* DropDownMenu() const { return FDropDownMenu; }
  // The menu's close-up notice comes to the button.
  void SetDropDownMenu(TdxBarPopupMenu* AValue);
  // Its left edge follows the control's right edge + 5; its right edge stays.
  void AdjustWithControl(TControl* AControl);
  // Set when the menu closed while the left button was held over the button.
  bool LButtonDown = false;
  void Paint() override;

 protected:
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void CMMouseEnter(TMessage& Message);
  void CMMouseLeave(TMessage& Message);

 private:
  void MenuClosed(TObject* Sender);
  bool FDown = false;
  bool FHot = false;
  TdxBarPopupMenu* FDropDownMenu = nullptr;
};
