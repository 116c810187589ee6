// Fixed "today" and a definite locale for the date and format tests.
#pragma once

#include "platform/WinApi.h"
#include "editors/core/cxDateUtils.h"
#include "editors/core/cxFormats.h"
#include "platform/core/SysUtils.h"

constexpr LCID cxDateTestEnglish = MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT);
constexpr LCID cxDateTestChinese = MAKELCID(MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED), SORT_DEFAULT);

// The thread locale and the platform's format settings of one locale for the
// lifetime of the object; the controller's formats follow both.
class TcxDateTestLocale {
 public:
  explicit TcxDateTestLocale(LCID ALocale) : FOldLocale(GetThreadLocale()), FOldSettings(FormatSettings()) {
    SetThreadLocale(ALocale);
    FormatSettings() = TFormatSettings::Create(ALocale);
    cxFormatControllerInstance()->GetFormats();
  }
  ~TcxDateTestLocale() {
    SetThreadLocale(FOldLocale);
    FormatSettings() = FOldSettings;
    cxFormatControllerInstance()->GetFormats();
  }
  TcxDateTestLocale(const TcxDateTestLocale&) = delete;
  TcxDateTestLocale& operator=(const TcxDateTestLocale&) = delete;

 private:
  LCID FOldLocale;
  TFormatSettings FOldSettings;
};

// The smart words' "now" for the lifetime of the object.
class TcxDateTestNow {
 public:
  explicit TcxDateTestNow(TDateTime ANow) {
    Value() = ANow;
    cxDateUtilsNowProc = &Get;
  }
  ~TcxDateTestNow() { cxDateUtilsNowProc = nullptr; }
  TcxDateTestNow(const TcxDateTestNow&) = delete;
  TcxDateTestNow& operator=(const TcxDateTestNow&) = delete;

 private:
  static TDateTime& Value() {
    static TDateTime value = 0;
    return value;
  }
  static TDateTime Get() { return Value(); }
};

// A week-start override for the lifetime of the object.
class TcxDateTestWeekStart {
 public:
  explicit TcxDateTestWeekStart(int ADay) : FHad(cxFormatControllerInstance()->AssignedStartOfWeek()),
                                             FOld(cxFormatControllerInstance()->StartOfWeek()) {
    cxFormatControllerInstance()->SetStartOfWeek(ADay);
  }
  ~TcxDateTestWeekStart() {
    cxFormatControllerInstance()->SetStartOfWeek(FOld);
    cxFormatControllerInstance()->SetAssignedStartOfWeek(FHad);
  }
  TcxDateTestWeekStart(const TcxDateTestWeekStart&) = delete;
  TcxDateTestWeekStart& operator=(const TcxDateTestWeekStart&) = delete;

 private:
  bool FHad;
  int FOld;
};
