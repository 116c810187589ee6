// The memo editor: a text editor over a multi-line system edit. It adds
// scroll-bar, Enter, Tab and word-wrap settings, an automatic height from a
// visible line count, multi-line painting when no live edit shows the text,
// and a filter helper that offers only pattern and blank operators.
#pragma once

#include "editors/core/cxTextEdit.h"
#include "editors/core/cxTextEditViewData.h"

class TcxCustomInnerMemo;
class TcxCustomMemo;

// {9D0DFE35-58DC-4C0C-9C98-65C5AAD757C9}
inline constexpr GUID IID_IcxInnerMemo = {
    0x9D0DFE35, 0x58DC, 0x4C0C, {0x9C, 0x98, 0x65, 0xC5, 0xAA, 0xD7, 0x57, 0xC9}};

// What a memo editor asks of its inner edit beyond a text editor's needs
// (which the same helper answers through IcxInnerTextEdit).
class IcxInnerMemo {
 public:
  virtual TPoint GetCaretPos() = 0;
  virtual TStrings* GetLines() = 0;
  virtual TScrollStyle GetScrollBars() = 0;
  virtual bool GetWantReturns() = 0;
  virtual bool GetWantTabs() = 0;
  virtual bool GetWordWrap() = 0;
  virtual void SetCaretPos(const TPoint& Value) = 0;
  virtual void SetScrollBars(TScrollStyle Value) = 0;
  virtual void SetWantReturns(bool Value) = 0;
  virtual void SetWantTabs(bool Value) = 0;
  virtual void SetWordWrap(bool Value) = 0;

 protected:
  ~IcxInnerMemo() = default;
};

// "a\n\r" pasted from a foreign source would show no break in the edit:
// every lone LF or CR, and an LF CR pair, becomes CR LF.
String cxMemoNormalizeLineBreaks(const String& AText);
// The text up to its first CR or LF, at most 250 characters.
String cxTruncateToFirstLine(const String& AText);

class TcxCustomMemoProperties : public TcxCustomTextEditProperties {
  DECLARE_CLASS(TcxCustomMemoProperties, TcxCustomTextEditProperties)
  explicit TcxCustomMemoProperties(TPersistent* AOwner);
  void AfterConstruction() override;
  void Assign(TPersistent* Source) override;

  TcxCustomEditViewDataClass GetViewDataClass() const override;
  bool WantsTabs() override { return FWantTabs; }
  TcxCustomEditClass GetContainerClass() const override;
  TcxCustomEditViewInfoClass GetViewInfoClass() const override;
  String GetDisplayText(const Variant& AEditValue, bool AFullText = false, bool AIsInplace = true) override;
  TcxDataEditValueSource GetEditValueSource(bool AEditFocused) override;
  bool IsMultiLine() override { return true; }

  TScrollStyle ScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle Value);
  int VisibleLineCount() const { return FVisibleLineCount; }
  void SetVisibleLineCount(int Value);
  bool WantReturns() const { return FWantReturns; }
  void SetWantReturns(bool Value);
  bool WantTabs() const { return FWantTabs; }
  void SetWantTabs(bool Value);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);

 private:
  TScrollStyle FScrollBars = ssNone;
  int FVisibleLineCount = 0;
  bool FWantReturns = true;
  bool FWantTabs = false;
  bool FWordWrap = true;
};

class TcxMemoProperties : public TcxCustomMemoProperties {
  DECLARE_CLASS(TcxMemoProperties, TcxCustomMemoProperties)
  using TcxCustomMemoProperties::TcxCustomMemoProperties;
};

class TcxCustomMemoViewInfo : public TcxCustomTextEditViewInfo {
  DECLARE_CLASS(TcxCustomMemoViewInfo, TcxCustomTextEditViewInfo)
  TcxCustomMemoViewInfo() = default;
  void DrawText(TcxCanvas* ACanvas) override;
};

class TcxCustomMemoViewData : public TcxCustomTextEditViewData {
  DECLARE_CLASS(TcxCustomMemoViewData, TcxCustomTextEditViewData)
  using TcxCustomTextEditViewData::TcxCustomTextEditViewData;
  TcxCustomMemoProperties* MemoProperties() const { return static_cast<TcxCustomMemoProperties*>(Properties); }

  void MeasureConstantPart(TcxCanvas* ACanvas, bool AIsInplace, TSize& ASize, TcxCustomEditViewInfo* AViewInfo,
                           TSize& AMinContentSize, const TcxEditSizeProperties& AEditSizeProperties) override;
  TSize MeasureContent(TcxCanvas* ACanvas, const Variant& AEditValue,
                       const TcxEditSizeProperties& AEditSizeProperties) override;
  // The memo draws at the default offsets whatever a container asks, so it
  // measures with them too.
  TSize GetEditContentSizeCorrection() override;
  int GetLineCountLimit() override;
  unsigned GetDrawTextFlags() override;
  void GetDrawTextOffset(TRect& AOffsets) override;
};

// Implements both inner-edit interfaces on the inner memo's behalf.
class TcxCustomInnerMemoHelper : public TcxCustomInnerTextEditHelper, public IcxInnerMemo {
  DECLARE_CLASS(TcxCustomInnerMemoHelper, TcxCustomInnerTextEditHelper)
  explicit TcxCustomInnerMemoHelper(TcxCustomInnerMemo* AEdit);

  TcxCustomInnerMemo* MemoEdit() const;
  void SafelySetFocus() { SafeSetFocus(); }
  Variant GetEditValue() override;
  void SetEditValue(const Variant& Value) override;
  bool GetMultiLine() override { return true; }
  // A memo keeps its alignment while edited.
  bool GetUseLeftAlignmentOnEditing() override { return false; }
  void SetUseLeftAlignmentOnEditing(bool) override {}
  int GetFirstVisibleCharIndex() override;
  // IcxInnerMemo
  TPoint GetCaretPos() override;
  TStrings* GetLines() override;
  TScrollStyle GetScrollBars() override;
  bool GetWantReturns() override;
  bool GetWantTabs() override;
  bool GetWordWrap() override;
  void SetCaretPos(const TPoint& Value) override;
  void SetScrollBars(TScrollStyle Value) override;
  void SetWantReturns(bool Value) override;
  void SetWantTabs(bool Value) override;
  void SetWordWrap(bool Value) override;
};

// The multi-line inner edit.
class TcxCustomInnerMemo : public TcxCustomInnerTextEdit {
  DECLARE_CLASS(TcxCustomInnerMemo, TcxCustomInnerTextEdit)
  explicit TcxCustomInnerMemo(TComponent* AOwner);
  ~TcxCustomInnerMemo() override;

  IcxCustomInnerEdit* GetHelper() override;
  TcxCustomInnerMemoHelper* MemoHelper() const { return FHelper; }
  TcxCustomMemo* Memo() const;

  TStrings* Lines() const { return FLines; }
  void SetLines(TStrings* Value);
  TScrollStyle ScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle Value);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);
  bool WantReturns() const { return FWantReturns; }
  void SetWantReturns(bool Value) { FWantReturns = Value; }
  bool WantTabs() const { return FWantTabs; }
  void SetWantTabs(bool Value) { FWantTabs = Value; }
  TPoint CaretPos();
  void SetCaretPos(const TPoint& Value);
  int InternalTextSettingCount() const { return FInternalTextSettingCount; }
  TNotifyEvent OnSelChange() { return FHelper->GetOnSelChange(); }
  void SetOnSelChange(const TNotifyEvent& Value) { FHelper->SetOnSelChange(Value); }
  void AdjustMargins() override;

  void KeyPress(Char& Key) override;
  void KeyUp(Word& Key, TShiftState Shift) override;
  // An action the inner memo does not handle goes on to the editor: actions
  // that know the memo editor work while its inner memo has the focus.
  bool ExecuteAction(TBasicAction* Action) override;
  bool UpdateAction(TBasicAction* Action) override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void WndProc(TMessage& Message) override;

 private:
  int64_t RoomUnderLengthLimit();
  friend class TcxCustomInnerMemoHelper;
  friend class TcxCustomMemo;
  void PaintNonClientArea(TMessage& Message);

  bool FEscapePressed = false;
  // Set while a new window takes over the text of the old one: no change.
  bool FRestoringText = false;
  TcxCustomInnerMemoHelper* FHelper = nullptr;
  int FInternalTextSettingCount = 0;
  TStrings* FLines = nullptr;
  TScrollStyle FScrollBars = ssNone;
  bool FWordWrap = true;
  bool FWantReturns = true;
  bool FWantTabs = false;
};

class TcxCustomMemo : public TcxCustomTextEdit {
  DECLARE_CLASS(TcxCustomMemo, TcxCustomTextEdit)
  explicit TcxCustomMemo(TComponent* AOwner) : TcxCustomMemo(AOwner, false) {}
  TcxCustomMemo(TComponent* AOwner, bool AIsInplace) : TcxCustomTextEdit(AOwner, AIsInplace) {}

  TcxCustomMemoProperties* ActiveProperties() {
    return static_cast<TcxCustomMemoProperties*>(TcxCustomTextEdit::ActiveProperties());
  }
  TcxCustomMemoProperties* Properties() const {
    return static_cast<TcxCustomMemoProperties*>(TcxCustomTextEdit::Properties());
  }
  IcxInnerMemo* InnerMemo() const { return dynamic_cast<IcxInnerMemo*>(InnerEdit()); }
  TcxCustomInnerMemo* InnerMemoControl() const;

  TPoint CaretPos();
  void SetCaretPos(const TPoint& Value);
  TStrings* Lines();
  void SetLines(TStrings* Value);

  bool IsEditClass() override { return true; }
  bool SupportsSpelling() { return CanSpellCheck(); }
  void ClearSelection() override;
  void CutToClipboard() override;
  void SetSelText(const String& Value) override;
  bool IsEditingKeyDown(Word Key, TShiftState Shift) override;
  bool WantsTabKey() override;
  bool ForwardsActivationKey(Char Key) override { return Key != VK_RETURN; }
  bool AutoSizeEnabled() override;
  // The visible line count gives the height: whenever the memo sizes itself
  // (AutoSizeEnabled), the height is what it sizes.
  bool AllowsAutoHeight() override { return true; }
  bool HasOwnScrollBars() override;
  bool CanScrollContent(TcxDirection ADirection) override;
  void HandleScroll(TScrollBarKind AKind, TScrollCode AScrollCode, int& APos) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void ReadState(TReader* Reader) override;
  void UpdateInnerEditAppearance() override;
  virtual bool IsMemoEditingKey(Word Key, TShiftState Shift, bool AForceTab);
  void ApplyProgrammaticTextChange();
  bool CanCreateScrollBars() const { return FCanCreateScrollBars; }

 protected:
  void CreateParams(TCreateParams& Params) override;
  void WndProc(TMessage& Message) override;
  void PositionInnerEdit() override;
  void HandleContentChange() override;
  void ProcessKeyDown(Word& Key, TShiftState Shift) override;
  void StoreEditValue(const Variant& AValue, bool AFlag) override;
  TcxInnerEditClass GetInnerEditClass() const override;
  void InitializeEdit() override;
  void PrepareViewData(TcxCustomEditViewData* AViewData) override;
  void HandlePropertiesChanged(TObject* Sender) override;
  TcxCustomEditPropertiesClass GetPropertiesClass() const override;

 private:
  friend class TcxCustomInnerMemo;
  friend class TcxCustomInnerMemoHelper;
  void RefreshScrollBars();

  bool FCanCreateScrollBars = false;
  bool FInternalAction = false;
  int FOldScrollPos = 0;
  bool FScrollBarsCalculating = false;
};

class TcxMemo : public TcxCustomMemo {
  DECLARE_CLASS(TcxMemo, TcxCustomMemo)
  using TcxCustomMemo::TcxCustomMemo;
  TcxMemoProperties* Properties() const { return static_cast<TcxMemoProperties*>(TcxCustomMemo::Properties()); }
  TcxMemoProperties* ActiveProperties() {
    return static_cast<TcxMemoProperties*>(TcxCustomMemo::ActiveProperties());
  }

 protected:
  TcxCustomEditPropertiesClass GetPropertiesClass() const override;
};

// Filter rows over memo values: only pattern and blank comparisons make
// sense for long texts.
class TcxFilterMemoHelper : public TcxFilterTextEditHelper {
 public:
  static TcxCustomFilterEditHelperClass Instance();
  TcxFilterControlOperators GetSupportedFilterOperators(TcxCustomEditProperties* AProperties,
                                                        TcxValueTypeClass AValueTypeClass,
                                                        bool AExtendedSet) const override;
};

void cxMemoInitialize();
void cxMemoFinalize();
