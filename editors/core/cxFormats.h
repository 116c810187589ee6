// The process-wide keeper of the date, time and currency formats of the
// editors: reads the platform's format settings, analyses the date and time
// formats into items, derives the date editors' masks in the standard and the
// regular-expression mask languages, and tells its listeners when regional
// settings change.
#pragma once

#include "editors/core/cxDateUtils.h"
#include "foundation/cxClassesComponents.h"
#include "foundation/dxCore.h"
#include "platform/gui/Messages.h"

#include <array>
#include <vector>

enum TcxDateTimeFormatItemKind : int {
  dtikString, dtikYear, dtikMonth, dtikDay, dtikHour, dtikMin, dtikSec, dtikMSec, dtikTimeSuffix,
  dtikDateSeparator, dtikTimeSeparator
};

enum TcxTimeSuffixKind : int { tskAP, tskAMPM, tskAMPMString };

struct TcxDateTimeFormatItem {
  TcxDateTimeFormatItemKind Kind = dtikString;
  String Data;
  bool operator==(const TcxDateTimeFormatItem&) const = default;
};

struct TcxDateTimeFormatInfo {
  std::array<bool, 11> DefinedItems{};
  std::vector<TcxDateTimeFormatItem> Items;
};

struct TcxDateTimeFormatItemInfo {
  TcxDateTimeFormatItemKind Kind = dtikString;
  int ItemZoneStart = 0;    // 1-based position in the edit text
  int ItemZoneLength = 0;
  TcxTimeSuffixKind TimeSuffixKind = tskAP;
};

class IcxFormatControllerListener {
 public:
  virtual void HandleFormatChanged() = 0;

 protected:
  ~IcxFormatControllerListener() = default;
};

// Asked of every listener when the system clock changes.
class IcxClockChangeListener {
 public:
  virtual void HandleClockChanged() = 0;

 protected:
  ~IcxClockChangeListener() = default;
};

class TcxFormatController : public TcxIUnknownObject, public IdxLocalizerListener {
  DECLARE_CLASS(TcxFormatController, TcxIUnknownObject)
  TcxFormatController();
  ~TcxFormatController() override;

  virtual void HandleWindowMessage(TMessage& Message);
  virtual void AddListener(IcxFormatControllerListener* AListener);
  virtual void RemoveListener(IcxFormatControllerListener* AListener);

  void BeginUpdate();
  void EndUpdate();
  void GetFormats();
  void NotifyListeners();
  void TranslationChanged() override;

  static int GetDateTimeStandardMaskStringLength(const TcxDateTimeFormatInfo& AInfo);
  static bool GetDateTimeFormatItemStandardMaskInfo(const TcxDateTimeFormatInfo& AInfo, int APos,
                                                    TcxDateTimeFormatItemInfo& AItemInfo);

  bool AssignedCurrencyFormat() const { return FAssignedCurrencyFormat; }
  void SetAssignedCurrencyFormat(bool AValue);
  bool AssignedRegExprDateEditMask() const { return FAssignedRegExprDateEditMask; }
  void SetAssignedRegExprDateEditMask(bool AValue);
  bool AssignedRegExprDateTimeEditMask() const { return FAssignedRegExprDateTimeEditMask; }
  void SetAssignedRegExprDateTimeEditMask(bool AValue);
  bool AssignedStandardDateEditMask() const { return FAssignedStandardDateEditMask; }
  void SetAssignedStandardDateEditMask(bool AValue);
  bool AssignedStandardDateTimeEditMask() const { return FAssignedStandardDateTimeEditMask; }
  void SetAssignedStandardDateTimeEditMask(bool AValue);
  const String& CurrencyFormat() const { return FCurrencyFormat; }
  void SetCurrencyFormat(const String& AValue);
  const String& RegExprDateEditMask() const { return FRegExprDateEditMask; }
  void SetRegExprDateEditMask(const String& AValue);
  const String& RegExprDateTimeEditMask() const { return FRegExprDateTimeEditMask; }
  void SetRegExprDateTimeEditMask(const String& AValue);
  const String& StandardDateEditMask() const { return FStandardDateEditMask; }
  void SetStandardDateEditMask(const String& AValue);
  const String& StandardDateTimeEditMask() const { return FStandardDateTimeEditMask; }
  void SetStandardDateTimeEditMask(const String& AValue);
  TcxFirstWeekOfYear FirstWeekOfYear() const { return FFirstWeekOfYear; }
  void SetFirstWeekOfYear(TcxFirstWeekOfYear AValue);
  bool UseTevrinDateTimeFormats() const { return FUseTevrinDateTimeFormats; }
  void SetUseTevrinDateTimeFormats(bool AValue);
  int StartOfWeek() const;
  void SetStartOfWeek(int AValue);
  bool AssignedStartOfWeek() const;
  void SetAssignedStartOfWeek(bool AValue);

  const String& DateEditFormat() const { return FDateEditFormat; }
  const String& DateEditMask() const { return FDateEditMask; }
  const TcxDateTimeFormatInfo& DateFormatInfo() const { return FDateFormatInfo; }
  const TcxDateTimeFormatInfo& DateTimeFormatInfo() const { return FDateTimeFormatInfo; }
  const TcxDateTimeFormatInfo& TimeFormatInfo() const { return FTimeFormatInfo; }
  const String& MaskedDateEditFormat() const { return FMaskedDateEditFormat; }
  const String& MaskedDateTimeEditFormat() const { return FMaskedDateTimeEditFormat; }
  // The hidden window that hears regional-setting and clock changes; 0
  // while nobody listens.
  HWND Window() const { return FWindow; }

 protected:
  void RefreshFormats();
  void NotifyClockChanged();
  String BuildCurrencyFormat();
  String BuildDateEditFormat(bool ALimitMonthRun);
  void BuildDateTimeMasks(bool AWithSmartInput);
  String BuildStandardMask(const TcxDateTimeFormatInfo& AInfo, int AKind);
  String BuildRegExprMask(const TcxDateTimeFormatInfo& AInfo, int AKind);
  String BuildMaskedEditFormat(const TcxDateTimeFormatInfo& AInfo);

 private:
  bool FAssignedCurrencyFormat = false;
  bool FAssignedRegExprDateEditMask = false;
  bool FAssignedRegExprDateTimeEditMask = false;
  bool FAssignedStandardDateEditMask = false;
  bool FAssignedStandardDateTimeEditMask = false;
  String FCurrencyFormat;
  String FDateEditFormat;
  String FDateEditMask;
  TcxDateTimeFormatInfo FDateFormatInfo;
  TcxDateTimeFormatInfo FDateTimeFormatInfo;
  TcxFirstWeekOfYear FFirstWeekOfYear = fwySystem;
  std::vector<IcxFormatControllerListener*> FList;
  int FLockCount = 0;
  String FMaskedDateEditFormat;
  String FMaskedDateTimeEditFormat;
  String FRegExprDateEditMask;
  String FRegExprDateTimeEditMask;
  String FStandardDateEditMask;
  String FStandardDateTimeEditMask;
  TcxDateTimeFormatInfo FTimeFormatInfo;
  bool FUseTevrinDateTimeFormats = false;
  HWND FWindow = nullptr;
};

// The single controller, made on the first call.
TcxFormatController* cxFormatControllerInstance();
// Whether the controller exists now (listeners freed after shutdown ask first).
bool cxFormatControllerExists();

// Analyses a date or time format into items; a format it cannot take (one
// with an era) gives no items.
void cxAnalyseDateTimeFormat(const String& AFormat, TcxDateTimeFormatInfo& AInfo);
// How many characters the item takes in a standard-mask edit text.
int cxStandardMaskItemLength(const TcxDateTimeFormatItem& AItem);
TcxTimeSuffixKind cxTimeSuffixKindOf(const String& AData);
void cxAddSmartInputToRegExprMask(String& AMask, bool AWithNow);
void cxAppendQuotedRegExprText(String& ADest, const String& AText);

void cxFormatsInitialize();
void cxFormatsFinalize();
