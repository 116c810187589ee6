// How the bar system's costs grow with the number of items, measured side by side with the
// platform's common controls doing the same work in the same run: a toolbar (and a rebar of
// toolbars) from the common-controls library and a menu from the window manager.
//
// For each N (default 10, 100, 1000, 5000) and each run, library and native alternate:
//   toolbar    a 1280x800 window with one toolbar docked at the top, its window made but not
//              yet shown; adding N buttons with captions ("订单查询" ...) and 16x16 alpha glyphs
//              (149 in the image list, as the program has) and their links to the toolbar; then
//              showing the window with its first paint; one hover repaint (the pointer moved
//              from one button onto the next, both repainted); the GDI objects of the process
//              after that; adding ten more buttons to the shown toolbar, per button; freeing
//              the window.
//   popup      adding N links to a popup menu (the buttons exist); natively N menu strings.
//   docks      N/10 toolbars of ten buttons each, four to a row, docked at the top of a shown
//              window: showing them all (natively: the toolbars inserted as rebar bands); then
//              saving the layout over an INI file that holds it already, and loading it back,
//              per toolbar (natively: each toolbar's state saved to and restored from the
//              registry, the common controls' own store).
//   gdi        the GDI objects of the process after every button of a floating toolbar of N
//              buttons has been painted (its client printed whole into a bitmap).
// Each figure is the median of the runs; a pass whose slower side (library or native), grown
// linearly from the previous N, would pass the budget (default 60 s a run) is skipped ("-").
//
//   scalebench.exe [--runs R] [--budget SECONDS] [--out FILE] [--only PASS[,PASS...]] [N ...]
// With --out the table so far is written to FILE after each size as well. With --only just
// the passes named run (toolbar, popup, docks, gdi); the rows of the others stay empty.
#include "platform/WinApi.h"
#include "tools/common/BenchTiming.h"

#include "bars/controls/dxBarControlsModules.h"
#include "bars/controls/dxBarToolbarControl.h"
#include "bars/model/dxBar.h"
#include "bars/model/dxBarPopupMenus.h"
#include "foundation/FoundationModules.h"
#include "foundation/cxGraphicsBitmaps.h"
#include "foundation/cxGraphicsImageList.h"
#include "platform/core/Modules.h"
#include "platform/gui/Forms.h"
#include "platform/gui/GdiAccounting.h"
#include "platform/gui/GuiModules.h"

#include <commctrl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kGlyphs = 149;
constexpr int kFormWidth = 1280;
constexpr int kFormHeight = 800;
constexpr int kHoverMoves = 20;
constexpr int kShownAdds = 10;
const wchar_t* const kCaptions[] = {L"订单查询", L"订单管理", L"生产排单", L"生产用料统计", L"材料库",
                                    L"五金件",   L"封边带",   L"工艺设置", L"修改密码",     L"远程协助"};
const wchar_t* const kRegistryRoot = L"Software\\LanzeScaleBench";

// Pixel (x, y) of glyph i: an opaque square in a see-through border, its colour per glyph.
DWORD GlyphPixel(int i, int x, int y) {
  if (x < 2 || x >= 14 || y < 2 || y >= 14) return 0;
  return 0xFF000000u | (static_cast<DWORD>((i * 37) & 0xFF) << 16) | (static_cast<DWORD>((i * 91) & 0xFF) << 8) |
         static_cast<DWORD>((i * 53) & 0xFF);
}

// Everything posted is handled; a bounded number, so a timer that comes again cannot hold it.
void Settle() {
  MSG msg;
  for (int i = 0; i < 10000 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// ---------------------------------------------------------------------------
// The library
// ---------------------------------------------------------------------------

TcxImageList* LibImages(TComponent* AOwner) {
  auto* images = Make<TcxImageList>(AOwner, 16, 16);
  for (int i = 0; i < kGlyphs; ++i) {
    auto* glyph = Make<TcxBitmap32>(16, 16, true);
    for (int y = 0; y < 16; ++y) {
      auto* row = static_cast<DWORD*>(glyph->ScanLine(y));
      for (int x = 0; x < 16; ++x) row[x] = GlyphPixel(i, x, y);
    }
    images->Add(glyph, nullptr);
    TObject::Free(glyph);
  }
  return images;
}

struct TLibForm {
  TForm* Form = nullptr;
  TdxBarManager* Manager = nullptr;
};

TLibForm LibForm(bool ANamed) {
  TLibForm f;
  f.Form = Make<TForm>(nullptr, 0);
  if (ANamed) f.Form->SetName(L"ScaleForm");
  f.Form->SetBounds(0, 0, kFormWidth, kFormHeight);
  f.Manager = Make<TdxBarManager>(f.Form);
  if (ANamed) f.Manager->SetName(L"BarManager");
  f.Manager->ImageOptions()->SetImages(LibImages(f.Form));
  return f;
}

TdxBarButton* LibButton(TdxBarManager* AManager, int AIndex) {
  TdxBarButton* button = AManager->AddButton();
  button->SetCaption(kCaptions[AIndex % 10]);
  button->SetImageIndex(AIndex % kGlyphs);
  button->SetPaintStyle(psCaptionGlyph);
  return button;
}

TdxBarControl* LibBarControl(TdxBar* ABar) {
  return ABar->Control() ? dynamic_cast<TdxBarControl*>(ABar->Control()->BarControlObject()) : nullptr;
}

RECT LibLinkRect(TdxBar* ABar, int AIndex) {
  const TRect r = ABar->ItemLinks()->Items(AIndex)->ItemRect();
  return RECT{r.Left, r.Top, r.Right, r.Bottom};
}

struct TToolbarTimes {
  double Add = 0, Show = 0, Hover = 0, AddShown = 0, Free = 0, Gdi = 0;
};

TToolbarTimes LibToolbar(int N) {
  TToolbarTimes t;
  TLibForm f = LibForm(false);
  f.Form->HandleNeeded();
  TdxBar* bar = f.Manager->Bars()->Add();
  bar->SetDockingStyle(dsTop);
  bar->SetVisible(true);
  double start = BenchNow();
  for (int i = 0; i < N; ++i) bar->ItemLinks()->Add(LibButton(f.Manager, i));
  t.Add = BenchNow() - start;

  start = BenchNow();
  f.Form->Show();
  Settle();
  UpdateWindow(f.Form->Handle());
  t.Show = BenchNow() - start;

  const HWND wnd = LibBarControl(bar)->WindowHandle();
  const POINT p[2] = {Centre(LibLinkRect(bar, 0)), Centre(LibLinkRect(bar, N > 1 ? 1 : 0))};
  auto move = [&](int AStep) {
    SendMessageW(wnd, WM_MOUSEMOVE, 0, MAKELPARAM(p[AStep % 2].x, p[AStep % 2].y));
    UpdateWindow(wnd);
  };
  move(1);
  start = BenchNow();
  for (int i = 0; i < kHoverMoves; ++i) move(i);
  t.Hover = (BenchNow() - start) / kHoverMoves;
  Settle();
  t.Gdi = GdiAccounting::Live();

  start = BenchNow();
  for (int i = 0; i < kShownAdds; ++i) bar->ItemLinks()->Add(LibButton(f.Manager, N + i));
  Settle();
  UpdateWindow(wnd);
  t.AddShown = (BenchNow() - start) / kShownAdds;

  start = BenchNow();
  TObject::Free(f.Form);
  t.Free = BenchNow() - start;
  Settle();
  return t;
}

double LibPopup(int N) {
  TLibForm f = LibForm(false);
  std::vector<TdxBarButton*> buttons;
  for (int i = 0; i < N; ++i) buttons.push_back(LibButton(f.Manager, i));
  auto* popup = Make<TdxBarPopupMenu>(f.Form);
  const double start = BenchNow();
  for (TdxBarButton* button : buttons) popup->ItemLinks()->Add(button);
  const double t = BenchNow() - start;
  TObject::Free(f.Form);
  Settle();
  return t;
}

struct TDockTimes {
  double Show = 0, Save = 0, Load = 0;
};

std::wstring TempIniPath() {
  wchar_t dir[MAX_PATH];
  GetTempPathW(MAX_PATH, dir);
  return std::wstring(dir) + L"scalebench-layout.ini";
}

TDockTimes LibDocks(int N) {
  TDockTimes t;
  const int bars = std::max(1, N / 10);
  TLibForm f = LibForm(true);
  f.Form->Show();
  Settle();
  std::vector<TdxBar*> list;
  int buttonIndex = 0;
  for (int b = 0; b < bars; ++b) {
    TdxBar* bar = f.Manager->Bars()->Add();
    bar->SetCaption(L"工具栏 " + std::to_wstring(b + 1));
    bar->SetDockingStyle(dsTop);
    bar->SetRow(b / 4);
    for (int i = 0; i < 10; ++i, ++buttonIndex) {
      TdxBarButton* button = LibButton(f.Manager, buttonIndex);
      button->SetName(L"Button" + std::to_wstring(buttonIndex + 1));
      bar->ItemLinks()->Add(button);
    }
    list.push_back(bar);
  }
  Settle();
  double start = BenchNow();
  for (TdxBar* bar : list) bar->SetVisible(true);
  Settle();
  UpdateWindow(f.Form->Handle());
  t.Show = BenchNow() - start;

  const std::wstring path = TempIniPath();
  DeleteFileW(path.c_str());
  f.Manager->SaveToIniFile(path);
  start = BenchNow();
  f.Manager->SaveToIniFile(path);
  t.Save = (BenchNow() - start) / bars;

  start = BenchNow();
  f.Manager->LoadFromIniFile(path);
  Settle();
  UpdateWindow(f.Form->Handle());
  t.Load = (BenchNow() - start) / bars;
  DeleteFileW(path.c_str());

  TObject::Free(f.Form);
  Settle();
  return t;
}

double LibGdi(int N) {
  TLibForm f = LibForm(false);
  TdxBar* bar = f.Manager->Bars()->Add();
  bar->SetDockingStyle(dsNone);
  bar->SetFloatClientWidth(1200);
  for (int i = 0; i < N; ++i) bar->ItemLinks()->Add(LibButton(f.Manager, i));
  f.Form->Show();
  bar->SetVisible(true);
  Settle();
  TdxBarControl* control = LibBarControl(bar);
  const HWND wnd = control->WindowHandle();
  RECT client;
  GetClientRect(wnd, &client);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, std::max<LONG>(1, client.right), std::max<LONG>(1, client.bottom));
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  SendMessageW(wnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  const double live = GdiAccounting::Live();
  TObject::Free(f.Form);
  Settle();
  return live;
}

// ---------------------------------------------------------------------------
// The native controls
// ---------------------------------------------------------------------------

LRESULT CALLBACK NativeWindowProc(HWND AWnd, UINT AMsg, WPARAM AW, LPARAM AL) {
  return DefWindowProcW(AWnd, AMsg, AW, AL);
}

const wchar_t* NativeClass() {
  static const wchar_t* const name = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = NativeWindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = L"ScaleBenchNative";
    RegisterClassW(&wc);
    return L"ScaleBenchNative";
  }();
  return name;
}

HWND NativeWindow() {
  return CreateWindowExW(0, NativeClass(), L"scalebench", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, kFormWidth,
                         kFormHeight, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

HIMAGELIST NativeImages() {
  HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR32, kGlyphs, 0);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = 16;
  info.bmiHeader.biHeight = -16;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  for (int i = 0; i < kGlyphs; ++i) {
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    auto* pixels = static_cast<DWORD*>(bits);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) pixels[y * 16 + x] = GlyphPixel(i, x, y);
    ImageList_Add(list, bitmap, nullptr);
    DeleteObject(bitmap);
  }
  return list;
}

HWND NativeToolbar(HWND AParent, HIMAGELIST AImages, DWORD AExtraStyle) {
  HWND toolbar = CreateWindowExW(0, TOOLBARCLASSNAMEW, nullptr,
                                 WS_CHILD | TBSTYLE_FLAT | TBSTYLE_LIST | TBSTYLE_TOOLTIPS | AExtraStyle, 0, 0, 0, 0,
                                 AParent, nullptr, GetModuleHandleW(nullptr), nullptr);
  SendMessageW(toolbar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  SendMessageW(toolbar, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_MIXEDBUTTONS);
  SendMessageW(toolbar, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(AImages));
  return toolbar;
}

TBBUTTON NativeButton(int AIndex) {
  TBBUTTON button{};
  button.iBitmap = AIndex % kGlyphs;
  button.idCommand = 1000 + AIndex;
  button.fsState = TBSTATE_ENABLED;
  button.fsStyle = BTNS_BUTTON | BTNS_AUTOSIZE | BTNS_SHOWTEXT;
  button.iString = reinterpret_cast<INT_PTR>(kCaptions[AIndex % 10]);
  return button;
}

// The toolbar takes its buttons as an array in one message, the usual way: added one
// message each it lays itself out again for every button.
void NativeAddButtons(HWND AToolbar, int AFirst, int ACount) {
  std::vector<TBBUTTON> buttons;
  for (int i = 0; i < ACount; ++i) buttons.push_back(NativeButton(AFirst + i));
  SendMessageW(AToolbar, TB_ADDBUTTONSW, ACount, reinterpret_cast<LPARAM>(buttons.data()));
}

TToolbarTimes NativeToolbarRun(int N) {
  TToolbarTimes t;
  HWND window = NativeWindow();
  HIMAGELIST images = NativeImages();
  HWND toolbar = NativeToolbar(window, images, WS_VISIBLE);
  double start = BenchNow();
  NativeAddButtons(toolbar, 0, N);
  t.Add = BenchNow() - start;

  start = BenchNow();
  SendMessageW(toolbar, TB_AUTOSIZE, 0, 0);
  ShowWindow(window, SW_SHOW);
  Settle();
  UpdateWindow(window);
  t.Show = BenchNow() - start;

  RECT r[2];
  SendMessageW(toolbar, TB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r[0]));
  SendMessageW(toolbar, TB_GETITEMRECT, N > 1 ? 1 : 0, reinterpret_cast<LPARAM>(&r[1]));
  const POINT p[2] = {Centre(r[0]), Centre(r[1])};
  auto move = [&](int AStep) {
    SendMessageW(toolbar, WM_MOUSEMOVE, 0, MAKELPARAM(p[AStep % 2].x, p[AStep % 2].y));
    UpdateWindow(toolbar);
  };
  move(1);
  start = BenchNow();
  for (int i = 0; i < kHoverMoves; ++i) move(i);
  t.Hover = (BenchNow() - start) / kHoverMoves;
  Settle();
  t.Gdi = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);

  start = BenchNow();
  for (int i = 0; i < kShownAdds; ++i) NativeAddButtons(toolbar, N + i, 1);
  Settle();
  UpdateWindow(toolbar);
  t.AddShown = (BenchNow() - start) / kShownAdds;

  start = BenchNow();
  DestroyWindow(window);
  ImageList_Destroy(images);
  t.Free = BenchNow() - start;
  Settle();
  return t;
}

double NativePopup(int N) {
  HMENU menu = CreatePopupMenu();
  const double start = BenchNow();
  for (int i = 0; i < N; ++i) AppendMenuW(menu, MF_STRING, 1000 + i, kCaptions[i % 10]);
  const double t = BenchNow() - start;
  DestroyMenu(menu);
  return t;
}

TDockTimes NativeDocks(int N) {
  TDockTimes t;
  const int bars = std::max(1, N / 10);
  HWND window = NativeWindow();
  HIMAGELIST images = NativeImages();
  HWND rebar = CreateWindowExW(0, REBARCLASSNAMEW, nullptr,
                               WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | CCS_TOP | RBS_VARHEIGHT |
                                   RBS_BANDBORDERS | CCS_NODIVIDER,
                               0, 0, kFormWidth, 0, window, nullptr, GetModuleHandleW(nullptr), nullptr);
  ShowWindow(window, SW_SHOW);
  Settle();
  std::vector<HWND> toolbars;
  int buttonIndex = 0;
  for (int b = 0; b < bars; ++b) {
    HWND toolbar = NativeToolbar(rebar, images, CCS_NORESIZE | CCS_NODIVIDER | CCS_NOPARENTALIGN);
    NativeAddButtons(toolbar, buttonIndex, 10);
    buttonIndex += 10;
    toolbars.push_back(toolbar);
  }
  double start = BenchNow();
  for (int b = 0; b < bars; ++b) {
    SIZE size{};
    SendMessageW(toolbars[b], TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&size));
    REBARBANDINFOW band{};
    band.cbSize = sizeof(band);
    band.fMask = RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_STYLE | RBBIM_SIZE;
    band.fStyle = RBBS_CHILDEDGE | RBBS_GRIPPERALWAYS | (b % 4 == 0 ? RBBS_BREAK : 0);
    band.hwndChild = toolbars[b];
    band.cxMinChild = 0;
    band.cyMinChild = size.cy;
    band.cx = size.cx + 12;
    SendMessageW(rebar, RB_INSERTBANDW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&band));
  }
  Settle();
  UpdateWindow(window);
  t.Show = BenchNow() - start;

  auto saveRestore = [&](BOOL ASave) {
    for (int b = 0; b < bars; ++b) {
      const std::wstring value = L"Bar" + std::to_wstring(b);
      TBSAVEPARAMSW params{HKEY_CURRENT_USER, kRegistryRoot, value.c_str()};
      SendMessageW(toolbars[b], TB_SAVERESTOREW, ASave, reinterpret_cast<LPARAM>(&params));
    }
  };
  RegDeleteTreeW(HKEY_CURRENT_USER, kRegistryRoot);
  saveRestore(TRUE);
  start = BenchNow();
  saveRestore(TRUE);
  t.Save = (BenchNow() - start) / bars;
  start = BenchNow();
  saveRestore(FALSE);
  Settle();
  UpdateWindow(window);
  t.Load = (BenchNow() - start) / bars;
  RegDeleteTreeW(HKEY_CURRENT_USER, kRegistryRoot);

  DestroyWindow(window);
  ImageList_Destroy(images);
  Settle();
  return t;
}

// ---------------------------------------------------------------------------
// Runs and the table
// ---------------------------------------------------------------------------

struct TFigure {
  std::vector<double> Library, Native;
};

double Median(std::vector<double> AValues) {
  if (AValues.empty()) return NAN;
  std::sort(AValues.begin(), AValues.end());
  return AValues[AValues.size() / 2];
}

const char* const kRows[] = {
    "adding N buttons and their links to a toolbar",
    "adding N links to a popup menu",
    "show and first paint",
    "one hover repaint",
    "adding one more button to the shown toolbar (10 added)",
    "freeing the form",
    "saving a layout over an existing INI file, per toolbar (N/10 toolbars)",
    "loading that layout back, per toolbar",
    "showing N/10 docked toolbars",
    "GDI objects after the toolbar's paint and hover",
    "GDI objects after painting all N buttons (floating toolbar)",
};
enum { rAdd, rPopup, rShow, rHover, rAddShown, rFree, rSave, rLoad, rDocks, rGdi, rGdiAll, rCount };

// The table of the sizes measured so far (and how each row grows), to AOut.
void PrintTable(FILE* AOut, const std::vector<int>& sizes, std::map<int, std::array<TFigure, rCount>>& figures) {
  std::fprintf(AOut, "\n| work | N |");
  for (int N : sizes) std::fprintf(AOut, " %d |", N);
  std::fprintf(AOut, "\n|---|---|");
  for (size_t i = 0; i < sizes.size(); ++i) std::fprintf(AOut, "---|");
  std::fprintf(AOut, "\n");
  for (int row = 0; row < rCount; ++row) {
    const bool count = row == rGdi || row == rGdiAll;
    std::fprintf(AOut, "| %s | library / native |", kRows[row]);
    for (int N : sizes) {
      const double l = Median(figures[N][row].Library), n = Median(figures[N][row].Native);
      if (std::isnan(l))
        std::fprintf(AOut, " - |");
      else if (count)
        std::fprintf(AOut, n > 0 ? " %.0f / %.0f |" : " %.0f / n/a |", l, n);
      else if (n > 0)
        std::fprintf(AOut, " %.3g / %.3g ms (%.2fx) |", l, n, l / n);
      else
        std::fprintf(AOut, " %.3g ms |", l);
    }
    std::fprintf(AOut, "\n");
  }
  // How each row grows from one size to the next: N log N from 1000 to 5000 is 6.2.
  std::fprintf(AOut, "\ngrowth of the library's time, t(N) / t(previous N):\n");
  for (int row = 0; row < rCount; ++row) {
    if (row == rGdi || row == rGdiAll) continue;
    std::fprintf(AOut, "  %-72s", kRows[row]);
    for (size_t i = 1; i < sizes.size(); ++i) {
      const double a = Median(figures[sizes[i - 1]][row].Library), b = Median(figures[sizes[i]][row].Library);
      if (std::isnan(a) || std::isnan(b) || a <= 0)
        std::fprintf(AOut, "  %6s", "-");
      else
        std::fprintf(AOut, "  %6.1f", b / a);
    }
    std::fprintf(AOut, "\n");
  }
  std::fflush(AOut);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  int runs = 3;
  double budget = 60000;
  std::vector<int> sizes, done;
  FILE* out = nullptr;
  std::wstring only;
  for (int i = 1; i < argc; ++i) {
    if (!wcscmp(argv[i], L"--out") && i + 1 < argc) {
      out = _wfopen(argv[++i], L"w");
      continue;
    }
    if (!wcscmp(argv[i], L"--only") && i + 1 < argc) {
      only = L"," + std::wstring(argv[++i]) + L",";
      continue;
    }
    if (!wcscmp(argv[i], L"--runs") && i + 1 < argc)
      runs = std::max(1, _wtoi(argv[++i]));
    else if (!wcscmp(argv[i], L"--budget") && i + 1 < argc)
      budget = 1000.0 * std::max(1, _wtoi(argv[++i]));
    else
      sizes.push_back(std::max(1, _wtoi(argv[i])));
  }
  if (sizes.empty()) sizes = {10, 100, 1000, 5000};

  setvbuf(stdout, nullptr, _IONBF, 0);
  INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_BAR_CLASSES | ICC_COOL_CLASSES};
  InitCommonControlsEx(&icc);
  std::vector<TModuleStep> steps;
  for (auto list : {PlatformCoreModules(), PlatformGuiModules(), FoundationModules(), BarTextsModules(),
                    BarModuleModules(), BarControlsModules()})
    steps.insert(steps.end(), list.begin(), list.end());
  InitializeModules(steps);
  std::printf("scalebench: %d runs, library and native alternating\n", runs);

  std::map<int, std::array<TFigure, rCount>> figures;
  // The slowest run (library or native) of each pass at the previous size, for the budget.
  std::map<int, double> lastToolbar, lastPopup, lastDocks, lastGdi;
  int previous = 0;
  // A pass is skipped when even linear growth from the previous size would take it past the
  // budget.
  auto chosen = [&](const wchar_t* APass) {
    return only.empty() || only.find(L"," + std::wstring(APass) + L",") != std::wstring::npos;
  };
  auto affordable = [&](std::map<int, double>& ALast, int N) {
    if (!previous) return true;
    if (!ALast.count(previous)) return false;
    return ALast[previous] * N / previous <= budget;
  };
  for (int N : sizes) {
    std::array<TFigure, rCount>& f = figures[N];
    const bool toolbar = chosen(L"toolbar") && affordable(lastToolbar, N),
               popup = chosen(L"popup") && affordable(lastPopup, N),
               docks = chosen(L"docks") && affordable(lastDocks, N), gdi = chosen(L"gdi") && affordable(lastGdi, N);
    for (int run = 0; run < runs; ++run) {
      const bool nativeFirst = run % 2 == 1;
      if (toolbar) {
        TToolbarTimes n;
        double start = BenchNow();
        if (nativeFirst) n = NativeToolbarRun(N);
        const double nativeTime = nativeFirst ? BenchNow() - start : 0;
        start = BenchNow();
        const TToolbarTimes l = LibToolbar(N);
        lastToolbar[N] = std::max(lastToolbar[N], BenchNow() - start);
        start = BenchNow();
        if (!nativeFirst) n = NativeToolbarRun(N);
        lastToolbar[N] = std::max({lastToolbar[N], nativeTime, BenchNow() - start});
        f[rAdd].Library.push_back(l.Add), f[rAdd].Native.push_back(n.Add);
        f[rShow].Library.push_back(l.Show), f[rShow].Native.push_back(n.Show);
        f[rHover].Library.push_back(l.Hover), f[rHover].Native.push_back(n.Hover);
        f[rAddShown].Library.push_back(l.AddShown), f[rAddShown].Native.push_back(n.AddShown);
        f[rFree].Library.push_back(l.Free), f[rFree].Native.push_back(n.Free);
        f[rGdi].Library.push_back(l.Gdi), f[rGdi].Native.push_back(n.Gdi);
      }
      if (popup) {
        double n = 0;
        if (nativeFirst) n = NativePopup(N);
        const double l = LibPopup(N);
        lastPopup[N] = std::max(lastPopup[N], l);
        if (!nativeFirst) n = NativePopup(N);
        f[rPopup].Library.push_back(l), f[rPopup].Native.push_back(n);
      }
      if (docks) {
        TDockTimes n;
        double start = BenchNow();
        if (nativeFirst) n = NativeDocks(N);
        const double nativeTime = nativeFirst ? BenchNow() - start : 0;
        start = BenchNow();
        const TDockTimes l = LibDocks(N);
        lastDocks[N] = std::max(lastDocks[N], BenchNow() - start);
        start = BenchNow();
        if (!nativeFirst) n = NativeDocks(N);
        lastDocks[N] = std::max({lastDocks[N], nativeTime, BenchNow() - start});
        f[rDocks].Library.push_back(l.Show), f[rDocks].Native.push_back(n.Show);
        f[rSave].Library.push_back(l.Save), f[rSave].Native.push_back(n.Save);
        f[rLoad].Library.push_back(l.Load), f[rLoad].Native.push_back(n.Load);
      }
      if (gdi && run == 0) {
        const double start = BenchNow();
        f[rGdiAll].Library.push_back(LibGdi(N));
        lastGdi[N] = BenchNow() - start;
      }
      std::printf("  N = %d, run %d done\n", N, run + 1);
      std::fflush(stdout);
    }
    previous = N;
    done.push_back(N);
    if (out) PrintTable(out, done, figures);
  }
  PrintTable(stdout, sizes, figures);
  if (out) std::fclose(out);

  FinalizeModules();
  return 0;
}
