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
//   paint      a floating toolbar of N buttons 1200 pixels wide (natively a wrapping toolbar
//              of that width), shown; its whole client printed into a bitmap once, so every
//              button is painted once.
//   hover      the toolbar form of the toolbar pass, shown, the pointer resting over the form
//              below the toolbar; the pointer moved with SendInput, as a mouse moves it, onto
//              the first button (the first hover, from outside the window), then 50 times
//              between the first two buttons; each move timed until the button is hot and the
//              thread is idle (every message the move caused handled, the queue empty).
//   menu       a popup menu of N links opened (natively TrackPopupMenu with N strings) and
//              closed with Esc pressed through SendInput, timed from the key until the menu
//              has gone and the thread is idle; the first close and the median of the next 10.
//   memory     the toolbar form of N buttons made, shown and painted in a process of its own
//              (this program started again), which reports the growth of its peak working set
//              over the working set before the form was made, and the time to show the form,
//              first in the process.
//   docks      N/10 toolbars of ten buttons each, four to a row, docked at the top of a shown
//              window: showing them all (natively: the toolbars inserted as rebar bands); then
//              saving the layout over an INI file that holds it already, and loading it back,
//              per toolbar (natively: each toolbar's state saved to and restored from the
//              registry, the common controls' own store).
//   layouts    (library only) N/10 toolbars of ten buttons, four to a row, made and shown on a
//              shown form: each shown as it is made, and all in one update of the manager; the
//              layout saved to an INI file and to a stream, and loaded from each into a new shown
//              form that has the items but no toolbars. Each per toolbar, until the form is idle.
//              Natively, the window server's share: one window moved among N/10 sibling windows.
//   gdi        the GDI objects of the process after every button of a floating toolbar of N
//              buttons has been painted (its client printed whole into a bitmap).
// The hover, menu-close and freeing rows are measured once more against a native process with
// three thread hooks that do nothing, of the kinds the bar manager keeps (its own rows): under
// the compatibility layer a message passing a hook costs round trips to the window server.
// Each figure is the median of the runs; a pass whose slower side (library or native), grown
// linearly from the previous N, would pass the budget (default 60 s a run) is skipped ("-").
//
//   scalebench.exe [--runs R] [--budget SECONDS] [--out FILE] [--only PASS[,PASS...]] [N ...]
// With --out the table so far is written to FILE after each size as well. With --only just
// the passes named run (toolbar, popup, paint, hover, menu, memory, docks, layouts, gdi); the
// rows of the others stay empty.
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
#include "platform/core/Streams.h"
#include "platform/gui/Forms.h"
#include "platform/gui/GdiAccounting.h"
#include "platform/gui/GuiModules.h"

#include <commctrl.h>
#include <psapi.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <new>
#include <set>
#include <string>
#include <vector>

// The heap blocks the program asks for and gives back, counted so that a marked stretch
// (SCALEBENCH_MARKS) tells how many blocks its work made and freed: a figure the machine's
// load does not move.
namespace {
std::atomic<long long> gHeapNews{0}, gHeapDeletes{0};
}  // namespace
void* operator new(std::size_t ASize) {
  ++gHeapNews;
  if (void* p = std::malloc(ASize ? ASize : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t ASize) { return operator new(ASize); }
void operator delete(void* AP) noexcept {
  if (!AP) return;
  ++gHeapDeletes;
  std::free(AP);
}
void operator delete[](void* AP) noexcept { operator delete(AP); }
void operator delete(void* AP, std::size_t) noexcept { operator delete(AP); }
void operator delete[](void* AP, std::size_t) noexcept { operator delete(AP); }

namespace {

constexpr int kGlyphs = 149;
constexpr int kFormWidth = 1280;
constexpr int kFormHeight = 800;
constexpr int kHoverMoves = 20;
constexpr int kShownAdds = 10;
constexpr int kIdleHovers = 50;
constexpr int kLaterCloses = 10;
constexpr int kPaintWidth = 1200;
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

// Handles messages until ADone holds and the queue is empty: every message the input or the
// change caused has been handled (a paint included) and the thread would wait for input.
// Bounded, so a change that never comes ends the wait; false then.
bool UntilIdle(const std::function<bool()>& ADone = [] { return true; }) {
  const double limit = BenchNow() + 10000;
  for (;;) {
    MSG msg;
    bool any = false;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      any = true;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (!any && ADone() && !GetQueueStatus(QS_ALLINPUT)) return true;
    if (BenchNow() > limit) return false;
    if (!any) MsgWaitForMultipleObjectsEx(0, nullptr, 10, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
}

// With SCALEBENCH_MARKS set, a mark the window server's protocol trace shows (an atom looked
// up by name), so that the requests of one timed step can be counted between two marks.
// Each mark also prints the heap blocks made and freed since the mark before.
void Mark(const wchar_t* AName) {
  static const bool marks = _wgetenv(L"SCALEBENCH_MARKS") != nullptr;
  if (!marks) return;
  static long long news = 0, deletes = 0;
  const long long n = gHeapNews, d = gHeapDeletes;
  std::printf("mark %ls: %lld heap blocks made, %lld freed since the mark before\n", AName, n - news, d - deletes);
  GlobalFindAtomW((std::wstring(L"MARK") + AName).c_str());
  news = gHeapNews, deletes = gHeapDeletes;
}

// The pointer moved as a mouse moves it: through the system's input queue.
// The screen's size is asked once: the question is a round trip of its own under the
// compatibility layer, which would be timed with the move.
void MoveCursor(POINT AScreen) {
  static const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = MulDiv(AScreen.x, 65535, width - 1);
  input.mi.dy = MulDiv(AScreen.y, 65535, height - 1);
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  SendInput(1, &input, sizeof input);
}

void PressEscape() {
  INPUT inputs[2]{};
  for (int i = 0; i < 2; ++i) {
    inputs[i].type = INPUT_KEYBOARD;
    inputs[i].ki.wVk = VK_ESCAPE;
    inputs[i].ki.dwFlags = i ? KEYEVENTF_KEYUP : 0;
  }
  SendInput(2, inputs, sizeof inputs[0]);
}

POINT ToScreen(HWND AWnd, POINT AClient) {
  ClientToScreen(AWnd, &AClient);
  return AClient;
}

double Median(std::vector<double> AValues) {
  if (AValues.empty()) return NAN;
  std::sort(AValues.begin(), AValues.end());
  return AValues[AValues.size() / 2];
}

// The hover pass's figures: the first move onto a button from outside the window, and the
// median of the moves between two buttons.
struct THoverTimes {
  double First = NAN, Idle = NAN;
};

// The menu pass's figures: the first close of the menu and the median of the later ones.
struct TCloseTimes {
  double First = NAN, Later = NAN;
};

// A bitmap of the given size selected into a memory DC, for printing a window whole.
struct TPrintTarget {
  HDC DC = nullptr;
  HBITMAP Bitmap = nullptr;
  HGDIOBJ Old = nullptr;
  TPrintTarget(int AWidth, int AHeight) {
    HDC screen = GetDC(nullptr);
    DC = CreateCompatibleDC(screen);
    Bitmap = CreateCompatibleBitmap(screen, std::max(1, AWidth), std::max(1, AHeight));
    ReleaseDC(nullptr, screen);
    Old = SelectObject(DC, Bitmap);
  }
  ~TPrintTarget() {
    SelectObject(DC, Old);
    DeleteObject(Bitmap);
    DeleteDC(DC);
  }
  TPrintTarget(const TPrintTarget&) = delete;
  TPrintTarget& operator=(const TPrintTarget&) = delete;
};

double PrintClientTime(HWND AWnd) {
  RECT client;
  GetClientRect(AWnd, &client);
  TPrintTarget target(client.right, client.bottom);
  const double start = BenchNow();
  SendMessageW(AWnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(target.DC), PRF_CLIENT);
  GdiFlush();
  return BenchNow() - start;
}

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

RECT LibLinkRect(TdxBarItemLink* ALink) {
  const TRect r = ALink->ItemRect();
  return RECT{r.Left, r.Top, r.Right, r.Bottom};
}

// The first two links the bar shows, from its start: a toolbar that cannot show all its links
// shows the recently used ones, which need not be the first in the collection.
std::array<TdxBarItemLink*, 2> LibFirstShownLinks(TdxBar* ABar) {
  std::vector<TdxBarItemLink*> shown;
  for (int i = 0; i < ABar->ItemLinks()->Count(); ++i) {
    TdxBarItemLink* link = ABar->ItemLinks()->Items(i);
    if (link->ItemRect().Right > link->ItemRect().Left) shown.push_back(link);
  }
  std::sort(shown.begin(), shown.end(), [](TdxBarItemLink* a, TdxBarItemLink* b) {
    return a->ItemRect().Top != b->ItemRect().Top ? a->ItemRect().Top < b->ItemRect().Top
                                                  : a->ItemRect().Left < b->ItemRect().Left;
  });
  if (shown.empty()) return {nullptr, nullptr};
  return {shown[0], shown[shown.size() > 1 ? 1 : 0]};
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
  const std::array<TdxBarItemLink*, 2> links = LibFirstShownLinks(bar);
  const POINT p[2] = {Centre(LibLinkRect(links[0])), Centre(LibLinkRect(links[1]))};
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

  Mark(L"freelib");
  start = BenchNow();
  TObject::Free(f.Form);
  t.Free = BenchNow() - start;
  Mark(L"end");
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

// A shown form with one toolbar of N buttons docked at the top, painted.
struct TLibToolbarForm : TLibForm {
  TdxBar* Bar = nullptr;
};

TLibToolbarForm LibShownToolbar(int N) {
  TLibToolbarForm f;
  static_cast<TLibForm&>(f) = LibForm(false);
  f.Form->HandleNeeded();
  f.Bar = f.Manager->Bars()->Add();
  f.Bar->SetDockingStyle(dsTop);
  f.Bar->SetVisible(true);
  for (int i = 0; i < N; ++i) f.Bar->ItemLinks()->Add(LibButton(f.Manager, i));
  f.Form->Show();
  Settle();
  UpdateWindow(f.Form->Handle());
  return f;
}

struct TPaintFigures {
  double Time = 0, Gdi = 0;
};

// Every button of a floating toolbar of N buttons painted once: its client printed whole.
TPaintFigures LibPaint(int N) {
  TPaintFigures p;
  TLibForm f = LibForm(false);
  TdxBar* bar = f.Manager->Bars()->Add();
  bar->SetDockingStyle(dsNone);
  bar->SetFloatClientWidth(kPaintWidth);
  for (int i = 0; i < N; ++i) bar->ItemLinks()->Add(LibButton(f.Manager, i));
  f.Form->Show();
  bar->SetVisible(true);
  UntilIdle();
  p.Time = PrintClientTime(LibBarControl(bar)->WindowHandle());
  p.Gdi = GdiAccounting::Live();
  TObject::Free(f.Form);
  Settle();
  return p;
}

THoverTimes LibHover(int N) {
  THoverTimes t;
  TLibToolbarForm f = LibShownToolbar(N);
  TdxBarControl* control = LibBarControl(f.Bar);
  const HWND wnd = control->WindowHandle();
  MoveCursor(ToScreen(f.Form->Handle(), POINT{kFormWidth / 2, kFormHeight * 3 / 4}));
  UntilIdle();
  const std::array<TdxBarItemLink*, 2> links = LibFirstShownLinks(f.Bar);
  const POINT p[2] = {ToScreen(wnd, Centre(LibLinkRect(links[0]))), ToScreen(wnd, Centre(LibLinkRect(links[1])))};
  auto hover = [&](int AIndex) -> double {
    TdxBarItemLink* link = links[AIndex];
    Mark(L"hoverlib");
    const double start = BenchNow();
    MoveCursor(p[AIndex]);
    if (UntilIdle([&] { return control->SelectedLink() == link; })) return BenchNow() - start;
    return NAN;
  };
  t.First = hover(0);
  std::vector<double> moves;
  for (int i = 0; i < kIdleHovers && !std::isnan(t.First); ++i) {
    const double move = hover(N > 1 ? (i + 1) % 2 : 0);
    if (std::isnan(move)) break;  // the button never became hot: no figure
    moves.push_back(move);
  }
  t.Idle = Median(moves);
  MoveCursor(ToScreen(f.Form->Handle(), POINT{kFormWidth / 2, kFormHeight * 3 / 4}));
  UntilIdle();
  TObject::Free(f.Form);
  Settle();
  return t;
}

TCloseTimes LibMenuClose(int N) {
  TCloseTimes t;
  TLibForm f = LibForm(false);
  auto* popup = Make<TdxBarPopupMenu>(f.Form);
  for (int i = 0; i < N; ++i) popup->ItemLinks()->Add(LibButton(f.Manager, i));
  f.Form->Show();
  UntilIdle();
  const POINT at = ToScreen(f.Form->Handle(), POINT{40, 40});
  std::vector<double> later;
  for (int i = 0; i <= kLaterCloses; ++i) {
    popup->PopupEx(at.x, at.y, 0, 0, false, nullptr, false);
    UntilIdle([&] { return popup->SubMenuControl() && popup->SubMenuControl()->IsWindowVisible(); });
    Mark(L"closelib");
    const double start = BenchNow();
    PressEscape();
    const bool closed = UntilIdle([&] { return !popup->IsPopupVisible() && !popup->SubMenuControl(); });
    Mark(L"end");
    const double time = closed ? BenchNow() - start : NAN;
    if (i == 0)
      t.First = time;
    else
      later.push_back(time);
  }
  t.Later = Median(later);
  TObject::Free(f.Form);
  Settle();
  return t;
}

struct TLayoutTimes {
  double Show = 0, ShowInUpdate = 0, LoadIni = 0, LoadStream = 0;
};

// A shown form whose manager has the named buttons of N/10 toolbars of ten, without toolbars.
TLibForm LibLayoutForm(int ABars) {
  TLibForm f = LibForm(true);
  for (int i = 0; i < ABars * 10; ++i) LibButton(f.Manager, i)->SetName(L"Button" + std::to_wstring(i + 1));
  f.Form->Show();
  UntilIdle();
  return f;
}

// Makes the toolbars of a layout form, four to a row, each shown as it is made; in one update
// of the manager with AInUpdate. Answers the time per toolbar until the form is idle.
double LibMakeToolbars(TLibForm& AForm, int ABars, bool AInUpdate) {
  Mark(AInUpdate ? L"makeinupdate" : L"make");
  const double start = BenchNow();
  if (AInUpdate) AForm.Manager->BeginUpdate();
  for (int b = 0; b < ABars; ++b) {
    TdxBar* bar = AForm.Manager->Bars()->Add();
    bar->SetCaption(L"工具栏 " + std::to_wstring(b + 1));
    bar->SetDockingStyle(dsTop);
    bar->SetRow(b / 4);
    for (int i = 0; i < 10; ++i) bar->ItemLinks()->Add(AForm.Manager->Items(b * 10 + i));
    bar->SetVisible(true);
  }
  if (AInUpdate) AForm.Manager->EndUpdate();
  UntilIdle();
  Mark(L"end");
  return (BenchNow() - start) / ABars;
}

TLayoutTimes LibLayouts(int N) {
  TLayoutTimes t;
  const int bars = std::max(1, N / 10);
  {
    TLibForm f = LibLayoutForm(bars);
    t.ShowInUpdate = LibMakeToolbars(f, bars, true);
    TObject::Free(f.Form);
    Settle();
  }
  TLibForm f = LibLayoutForm(bars);
  t.Show = LibMakeToolbars(f, bars, false);
  const std::wstring path = TempIniPath();
  DeleteFileW(path.c_str());
  f.Manager->SaveToIniFile(path);
  TObjectPtr<TMemoryStream> stream(Make<TMemoryStream>());
  f.Manager->SaveToStream(stream.get());
  TObject::Free(f.Form);
  Settle();

  for (bool fromIni : {true, false}) {
    TLibForm g = LibLayoutForm(bars);
    Mark(fromIni ? L"loadini" : L"loadstream");
    const double start = BenchNow();
    if (fromIni) {
      g.Manager->LoadFromIniFile(path);
    } else {
      stream->SetPosition(0);
      g.Manager->LoadFromStream(stream.get());
    }
    UntilIdle();
    (fromIni ? t.LoadIni : t.LoadStream) = (BenchNow() - start) / bars;
    Mark(L"end");
    TObject::Free(g.Form);
    Settle();
  }
  DeleteFileW(path.c_str());
  return t;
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

  Mark(L"freenative");
  start = BenchNow();
  DestroyWindow(window);
  ImageList_Destroy(images);
  t.Free = BenchNow() - start;
  Mark(L"end");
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

// A shown window with a toolbar of N buttons at its top, painted.
struct TNativeToolbarForm {
  HWND Window = nullptr, Toolbar = nullptr;
  HIMAGELIST Images = nullptr;
  void Free() {
    DestroyWindow(Window);
    ImageList_Destroy(Images);
  }
};

TNativeToolbarForm NativeShownToolbar(int N) {
  TNativeToolbarForm f;
  f.Window = NativeWindow();
  f.Images = NativeImages();
  f.Toolbar = NativeToolbar(f.Window, f.Images, WS_VISIBLE);
  NativeAddButtons(f.Toolbar, 0, N);
  SendMessageW(f.Toolbar, TB_AUTOSIZE, 0, 0);
  ShowWindow(f.Window, SW_SHOW);
  Settle();
  UpdateWindow(f.Window);
  return f;
}

TPaintFigures NativePaint(int N) {
  TPaintFigures p;
  HWND window = NativeWindow();
  HIMAGELIST images = NativeImages();
  HWND toolbar = NativeToolbar(window, images, WS_VISIBLE | TBSTYLE_WRAPABLE | CCS_NORESIZE | CCS_NOPARENTALIGN);
  NativeAddButtons(toolbar, 0, N);
  // Wrapped at the width, as tall as its rows.
  RECT rows{0, 0, kPaintWidth, 0};
  SetWindowPos(toolbar, nullptr, 0, 0, kPaintWidth, 100, SWP_NOZORDER | SWP_NOACTIVATE);
  SendMessageW(toolbar, TB_SETROWS, MAKEWPARAM(N, FALSE), reinterpret_cast<LPARAM>(&rows));
  SIZE size{};
  SendMessageW(toolbar, TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&size));
  const int count = static_cast<int>(SendMessageW(toolbar, TB_BUTTONCOUNT, 0, 0));
  RECT last{};
  if (count) SendMessageW(toolbar, TB_GETITEMRECT, count - 1, reinterpret_cast<LPARAM>(&last));
  SetWindowPos(toolbar, nullptr, 0, 0, kPaintWidth, std::max<LONG>(last.bottom, 1), SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(window, SW_SHOW);
  UntilIdle();
  p.Time = PrintClientTime(toolbar);
  p.Gdi = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
  DestroyWindow(window);
  ImageList_Destroy(images);
  Settle();
  return p;
}

THoverTimes NativeHover(int N) {
  THoverTimes t;
  TNativeToolbarForm f = NativeShownToolbar(N);
  MoveCursor(ToScreen(f.Window, POINT{kFormWidth / 2, kFormHeight * 3 / 4}));
  UntilIdle();
  POINT p[2];
  for (int i = 0; i < 2; ++i) {
    RECT r{};
    SendMessageW(f.Toolbar, TB_GETITEMRECT, N > 1 ? i : 0, reinterpret_cast<LPARAM>(&r));
    p[i] = ToScreen(f.Toolbar, Centre(r));
  }
  auto hover = [&](int AIndex) -> double {
    Mark(L"hovernative");
    const double start = BenchNow();
    MoveCursor(p[AIndex]);
    return UntilIdle([&] { return SendMessageW(f.Toolbar, TB_GETHOTITEM, 0, 0) == AIndex; }) ? BenchNow() - start
                                                                                              : NAN;
  };
  t.First = hover(0);
  std::vector<double> moves;
  for (int i = 0; i < kIdleHovers && !std::isnan(t.First); ++i) {
    const double move = hover(N > 1 ? (i + 1) % 2 : 0);
    if (std::isnan(move)) break;  // the button never became hot: no figure
    moves.push_back(move);
  }
  t.Idle = Median(moves);
  MoveCursor(ToScreen(f.Window, POINT{kFormWidth / 2, kFormHeight * 3 / 4}));
  UntilIdle();
  f.Free();
  Settle();
  return t;
}

// The window server's own share of a layout of many toolbars: one window moved back and forth
// among N/10 sibling windows of a shown window (as toolbar windows in a dock), per move until
// idle. Each request about a window costs the server more the more windows it has to weigh.
double NativeSiblingMoves(int N) {
  const int count = std::max(1, N / 10);
  HWND window = NativeWindow();
  HWND dock = CreateWindowExW(0, NativeClass(), nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0,
                              0, kFormWidth, kFormHeight, window, nullptr, GetModuleHandleW(nullptr), nullptr);
  std::vector<HWND> children;
  for (int i = 0; i < count; ++i)
    children.push_back(CreateWindowExW(0, NativeClass(), nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS,
                                       (i % 4) * 320, (i / 4) * 26, 320, 26, dock, nullptr, GetModuleHandleW(nullptr),
                                       nullptr));
  ShowWindow(window, SW_SHOW);
  UntilIdle();
  constexpr int kMoves = 100;
  HWND moved = children.back();
  const int top = ((count - 1) / 4) * 26;
  const double start = BenchNow();
  for (int i = 0; i < kMoves; ++i)
    SetWindowPos(moved, nullptr, ((count - 1) % 4) * 320 + (i % 2) * 10, top, 320, 26, SWP_NOZORDER | SWP_NOACTIVATE);
  UntilIdle();
  const double t = (BenchNow() - start) / kMoves;
  DestroyWindow(window);
  Settle();
  return t;
}

// The native menu's loop asks its owner for nothing once it is shown but WM_ENTERIDLE: the
// first one after the menu opened presses Esc and starts the clock.
double gNativeCloseStart = 0;
bool gNativeCloseArmed = false;

LRESULT CALLBACK NativeMenuOwnerProc(HWND AWnd, UINT AMsg, WPARAM AW, LPARAM AL) {
  if (AMsg == WM_ENTERIDLE && AW == MSGF_MENU && gNativeCloseArmed) {
    gNativeCloseArmed = false;
    Mark(L"closenative");
    gNativeCloseStart = BenchNow();
    PressEscape();
    return 0;
  }
  return DefWindowProcW(AWnd, AMsg, AW, AL);
}

TCloseTimes NativeMenuClose(int N) {
  TCloseTimes t;
  HWND window = NativeWindow();
  SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(NativeMenuOwnerProc));
  HMENU menu = CreatePopupMenu();
  for (int i = 0; i < N; ++i) AppendMenuW(menu, MF_STRING, 1000 + i, kCaptions[i % 10]);
  ShowWindow(window, SW_SHOW);
  UntilIdle();
  const POINT at = ToScreen(window, POINT{40, 40});
  std::vector<double> later;
  for (int i = 0; i <= kLaterCloses; ++i) {
    gNativeCloseArmed = true;
    TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD, at.x, at.y, 0, window, nullptr);
    const bool closed = !gNativeCloseArmed && UntilIdle();
    const double time = closed ? BenchNow() - gNativeCloseStart : NAN;
    Mark(L"end");
    if (i == 0)
      t.First = time;
    else
      later.push_back(time);
  }
  t.Later = Median(later);
  DestroyMenu(menu);
  DestroyWindow(window);
  Settle();
  return t;
}

// ---------------------------------------------------------------------------
// Runs and the table
// ---------------------------------------------------------------------------

struct TFigure {
  std::vector<double> Library, Native;
};

enum TRowKind { rkTime, rkCount, rkMemory };
struct TRow {
  const char* Name;
  TRowKind Kind;
};
const TRow kRows[] = {
    {"adding N buttons and their links to a toolbar", rkTime},
    {"adding N links to a popup menu", rkTime},
    {"show and first paint", rkTime},
    {"show and first paint, the first form of the process", rkTime},
    {"one hover repaint (WM_MOUSEMOVE sent)", rkTime},
    {"hover until idle (SendInput, median of 50)", rkTime},
    {"first hover from outside the window, until idle", rkTime},
    {"every button painted once into a bitmap (floating, 1200 wide)", rkTime},
    {"adding one more button to the shown toolbar (10 added)", rkTime},
    {"closing a popup menu of N links with Esc, the first close", rkTime},
    {"closing it again, median of 10", rkTime},
    {"freeing the form", rkTime},
    {"peak working set growth of the form (own process)", rkMemory},
    {"saving a layout over an existing INI file, per toolbar (N/10 toolbars)", rkTime},
    {"loading that layout back, per toolbar", rkTime},
    {"showing N/10 docked toolbars", rkTime},
    {"making and showing N/10 toolbars one by one, four to a row, per toolbar", rkTime},
    {"making and showing them in one update of the manager, per toolbar", rkTime},
    {"loading them from an INI file into a form without toolbars, per toolbar", rkTime},
    {"loading them from a stream into a form without toolbars, per toolbar", rkTime},
    {"(native) moving one window among N/10 sibling windows, per move", rkTime},
    {"hover until idle, against native with three do-nothing thread hooks", rkTime},
    {"first hover from outside, against native with the hooks", rkTime},
    {"closing the popup menu, the first close, against native with the hooks", rkTime},
    {"closing it again, against native with the hooks", rkTime},
    {"freeing the form, against native with the hooks", rkTime},
    {"GDI objects after the toolbar's paint and hover", rkCount},
    {"GDI objects after painting all N buttons (floating toolbar)", rkCount},
};
enum {
  rAdd,
  rPopup,
  rShow,
  rFirstShow,
  rHover,
  rHoverIdle,
  rHoverFirst,
  rPaint,
  rAddShown,
  rCloseFirst,
  rCloseLater,
  rFree,
  rMemory,
  rSave,
  rLoad,
  rDocks,
  rLayoutShow,
  rLayoutShowInUpdate,
  rLayoutIni,
  rLayoutStream,
  rSiblingMove,
  rHoverIdleHooked,
  rHoverFirstHooked,
  rCloseFirstHooked,
  rCloseLaterHooked,
  rFreeHooked,
  rGdi,
  rGdiAll,
  rCount
};
static_assert(sizeof(kRows) / sizeof(kRows[0]) == rCount);

// The table of the sizes measured so far (and how each row grows), to AOut.
void PrintTable(FILE* AOut, const std::vector<int>& sizes, std::map<int, std::array<TFigure, rCount>>& figures) {
  std::fprintf(AOut, "\n| work | N |");
  for (int N : sizes) std::fprintf(AOut, " %d |", N);
  std::fprintf(AOut, "\n|---|---|");
  for (size_t i = 0; i < sizes.size(); ++i) std::fprintf(AOut, "---|");
  std::fprintf(AOut, "\n");
  for (int row = 0; row < rCount; ++row) {
    std::fprintf(AOut, "| %s | library / native |", kRows[row].Name);
    for (int N : sizes) {
      const double l = Median(figures[N][row].Library), n = Median(figures[N][row].Native);
      if (std::isnan(l) && !std::isnan(n) && kRows[row].Kind == rkTime)
        std::fprintf(AOut, " %.3g ms (native) |", n);
      else if (std::isnan(l))
        std::fprintf(AOut, " - |");
      else if (kRows[row].Kind == rkCount)
        std::fprintf(AOut, n > 0 ? " %.0f / %.0f |" : " %.0f / n/a |", l, n);
      else if (kRows[row].Kind == rkMemory)
        std::fprintf(AOut, n > 0 ? " %.0f / %.0f KB (%.2fx) |" : " %.0f KB |", l, n, n > 0 ? l / n : 0.0);
      else if (n > 0)
        std::fprintf(AOut, " %.3g / %.3g ms (%.2fx) |", l, n, l / n);
      else
        std::fprintf(AOut, " %.3g ms |", l);
    }
    std::fprintf(AOut, "\n");
  }
  // How each row grows from one size to the next: N log N from 1000 to 5000 is 6.2.
  std::fprintf(AOut, "\ngrowth of the library's figure, f(N) / f(previous N):\n");
  for (int row = 0; row < rCount; ++row) {
    if (kRows[row].Kind == rkCount) continue;
    std::fprintf(AOut, "  %-76s", kRows[row].Name);
    for (size_t i = 1; i < sizes.size(); ++i) {
      auto figure = [&](int ASize) {
        const double l = Median(figures[ASize][row].Library);
        return std::isnan(l) ? Median(figures[ASize][row].Native) : l;
      };
      const double a = figure(sizes[i - 1]), b = figure(sizes[i]);
      if (std::isnan(a) || std::isnan(b) || a <= 0)
        std::fprintf(AOut, "  %6s", "-");
      else
        std::fprintf(AOut, "  %6.1f", b / a);
    }
    std::fprintf(AOut, "\n");
  }
  // The runs' spread, to tell a real cost from a run the window server slowed (its fast and
  // slow modes differ by up to 10x here): the fastest and the slowest run of each side.
  std::fprintf(AOut, "\nspread of the runs, fastest-slowest ms, library / native:\n");
  for (int row = 0; row < rCount; ++row) {
    if (kRows[row].Kind != rkTime) continue;
    std::fprintf(AOut, "  %-76s", kRows[row].Name);
    for (int N : sizes) {
      const std::vector<double>& l = figures[N][row].Library;
      const std::vector<double>& n = figures[N][row].Native;
      if (l.empty() || n.empty()) {
        std::fprintf(AOut, "  %21s", "-");
        continue;
      }
      const auto [lmin, lmax] = std::minmax_element(l.begin(), l.end());
      const auto [nmin, nmax] = std::minmax_element(n.begin(), n.end());
      std::fprintf(AOut, "  %4.3g-%-4.3g / %4.3g-%-4.3g", *lmin, *lmax, *nmin, *nmax);
    }
    std::fprintf(AOut, "\n");
  }
  // Each run's library figure over the native one measured next to it: where both sides of a
  // run meet the window server in the same mode, these ratios stay close while the medians of
  // the two columns, taken apart, may come from different modes.
  std::fprintf(AOut, "\nratio within each run, library / native: median (lowest-highest):\n");
  for (int row = 0; row < rCount; ++row) {
    if (kRows[row].Kind != rkTime) continue;
    std::fprintf(AOut, "  %-76s", kRows[row].Name);
    for (int N : sizes) {
      const std::vector<double>& l = figures[N][row].Library;
      const std::vector<double>& n = figures[N][row].Native;
      std::vector<double> ratios;
      for (size_t i = 0; i < l.size() && i < n.size(); ++i)
        if (n[i] > 0) ratios.push_back(l[i] / n[i]);
      if (ratios.empty()) {
        std::fprintf(AOut, "  %17s", "-");
        continue;
      }
      const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
      std::fprintf(AOut, "  %4.2f (%4.2f-%-5.2f)", Median(ratios), *low, *high);
    }
    std::fprintf(AOut, "\n");
  }
  std::fflush(AOut);
}

// ---------------------------------------------------------------------------
// The memory pass: a process of its own per form
// ---------------------------------------------------------------------------

SIZE_T WorkingSet(bool APeak) {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
  return APeak ? counters.PeakWorkingSetSize : counters.WorkingSetSize;
}

// The peak starts again from the present working set: the process's start-up may have
// passed above what the form needs. Under the compatibility layer the peak is the host's
// high-water mark of the resident set, which the host resets on this request; where the
// request is refused the peak stays, and the growth is read from the resident set instead.
bool ResetPeakWorkingSet() {
  HANDLE file = CreateFileW(L"Z:\\proc\\self\\clear_refs", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool done = WriteFile(file, "5", 1, &written, nullptr) && written == 1;
  CloseHandle(file);
  return done;
}

// With SCALEBENCH_MAPS set to a folder, the child stops before and after the form for a
// script on the host to read its mappings (tools/scalebench/maps.sh tells which of them grew:
// the heap, the window surface, the font files). The child cannot read them itself: the
// compatibility layer opens files in its server, so the child's "self" would be the server.
// It writes STEP.ready there and goes on once the script has written STEP.done.
void MapsHandshake(const wchar_t* AStep) {
  static const wchar_t* folder = _wgetenv(L"SCALEBENCH_MAPS");
  if (!folder) return;
  const std::wstring base = std::wstring(folder) + L"\\" + AStep;
  if (FILE* ready = _wfopen((base + L".ready").c_str(), L"w")) std::fclose(ready);
  // Bounded: a script that went away must not leave the child waiting for ever.
  for (int i = 0; i < 1200 && GetFileAttributesW((base + L".done").c_str()) == INVALID_FILE_ATTRIBUTES; ++i)
    Sleep(50);
}

// In the child: makes, shows and paints the form, then writes "time growth-in-KB" to AFile.
int MemoryChild(bool ALibrary, int N, const wchar_t* AFile) {
  UntilIdle();
  MapsHandshake(L"before");
  const bool peakReset = ResetPeakWorkingSet();
  const SIZE_T before = WorkingSet(false);
  const double start = BenchNow();
  TLibToolbarForm lib;
  TNativeToolbarForm native;
  if (ALibrary)
    lib = LibShownToolbar(N);
  else
    native = NativeShownToolbar(N);
  const double time = BenchNow() - start;
  UntilIdle();
  const SIZE_T after = peakReset ? WorkingSet(true) : std::max(WorkingSet(true), WorkingSet(false));
  MapsHandshake(L"after");
  FILE* out = _wfopen(AFile, L"w");
  if (!out) return 1;
  std::fprintf(out, "%.3f %.0f\n", time, (after > before ? after - before : 0) / 1024.0);
  std::fclose(out);
  if (ALibrary)
    TObject::Free(lib.Form);
  else
    native.Free();
  return 0;
}

// Runs this program again with the arguments given and waits for it (bounded); true when it
// ran to its end.
bool RunChild(const std::wstring& AArguments) {
  wchar_t exe[MAX_PATH];
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  std::wstring command = L"\"" + std::wstring(exe) + L"\" " + AArguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return false;
  const bool ended = WaitForSingleObject(process.hProcess, 600000) == WAIT_OBJECT_0;
  if (!ended) TerminateProcess(process.hProcess, 1);
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return ended && code == 0;
}

std::wstring TempFile(const wchar_t* AName) {
  wchar_t dir[MAX_PATH];
  GetTempPathW(MAX_PATH, dir);
  return std::wstring(dir) + AName;
}

// Runs this program again as the memory child; false when it failed.
bool RunMemoryChild(bool ALibrary, int N, double& ATime, double& AGrowth) {
  const std::wstring file = TempFile(L"scalebench-memory.txt");
  DeleteFileW(file.c_str());
  const bool ran = RunChild(L"--memory-child " + std::wstring(ALibrary ? L"library " : L"native ") +
                            std::to_wstring(N) + L" \"" + file + L"\"");
  FILE* in = _wfopen(file.c_str(), L"r");
  if (!in) return false;
  const bool read = std::fscanf(in, "%lf %lf", &ATime, &AGrowth) == 2;
  std::fclose(in);
  DeleteFileW(file.c_str());
  return ran && read;
}

std::vector<TModuleStep> LibrarySteps() {
  std::vector<TModuleStep> steps;
  for (auto list : {PlatformCoreModules(), PlatformGuiModules(), FoundationModules(), BarTextsModules(),
                    BarModuleModules(), BarControlsModules()})
    steps.insert(steps.end(), list.begin(), list.end());
  return steps;
}

// The passes of one side at one size: each pass's figures go to their rows, and the time
// each pass took to ATimes (for the budget).
using TRowFigures = std::map<int, double>;

void LibraryPasses(int N, const std::function<bool(const wchar_t*)>& AChosen, TRowFigures& ARows,
                   std::map<std::wstring, double>& ATimes) {
  auto pass = [&](const wchar_t* AName, const std::function<void()>& AWork) {
    if (!AChosen(AName)) return;
    const double start = BenchNow();
    AWork();
    ATimes[AName] = BenchNow() - start;
  };
  pass(L"toolbar", [&] {
    const TToolbarTimes t = LibToolbar(N);
    ARows[rAdd] = t.Add, ARows[rShow] = t.Show, ARows[rHover] = t.Hover, ARows[rAddShown] = t.AddShown;
    ARows[rFree] = t.Free, ARows[rGdi] = t.Gdi;
  });
  pass(L"popup", [&] { ARows[rPopup] = LibPopup(N); });
  pass(L"paint", [&] {
    const TPaintFigures p = LibPaint(N);
    ARows[rPaint] = p.Time, ARows[rGdiAll] = p.Gdi;
  });
  pass(L"hover", [&] {
    const THoverTimes t = LibHover(N);
    ARows[rHoverIdle] = t.Idle, ARows[rHoverFirst] = t.First;
  });
  pass(L"menu", [&] {
    const TCloseTimes t = LibMenuClose(N);
    ARows[rCloseFirst] = t.First, ARows[rCloseLater] = t.Later;
  });
  pass(L"docks", [&] {
    const TDockTimes t = LibDocks(N);
    ARows[rDocks] = t.Show, ARows[rSave] = t.Save, ARows[rLoad] = t.Load;
  });
  pass(L"layouts", [&] {
    const TLayoutTimes t = LibLayouts(N);
    ARows[rLayoutShow] = t.Show, ARows[rLayoutShowInUpdate] = t.ShowInUpdate;
    ARows[rLayoutIni] = t.LoadIni, ARows[rLayoutStream] = t.LoadStream;
  });
}

void NativePasses(int N, const std::function<bool(const wchar_t*)>& AChosen, TRowFigures& ARows,
                  std::map<std::wstring, double>& ATimes) {
  auto pass = [&](const wchar_t* AName, const std::function<void()>& AWork) {
    if (!AChosen(AName)) return;
    const double start = BenchNow();
    AWork();
    ATimes[AName] = BenchNow() - start;
  };
  pass(L"toolbar", [&] {
    const TToolbarTimes t = NativeToolbarRun(N);
    ARows[rAdd] = t.Add, ARows[rShow] = t.Show, ARows[rHover] = t.Hover, ARows[rAddShown] = t.AddShown;
    ARows[rFree] = t.Free;
  });
  pass(L"popup", [&] { ARows[rPopup] = NativePopup(N); });
  pass(L"paint", [&] { ARows[rPaint] = NativePaint(N).Time; });
  pass(L"hover", [&] {
    const THoverTimes t = NativeHover(N);
    ARows[rHoverIdle] = t.Idle, ARows[rHoverFirst] = t.First;
  });
  pass(L"menu", [&] {
    const TCloseTimes t = NativeMenuClose(N);
    ARows[rCloseFirst] = t.First, ARows[rCloseLater] = t.Later;
  });
  pass(L"docks", [&] {
    const TDockTimes t = NativeDocks(N);
    ARows[rDocks] = t.Show, ARows[rSave] = t.Save, ARows[rLoad] = t.Load;
  });
  pass(L"layouts", [&] { ARows[rSiblingMove] = NativeSiblingMoves(N); });
}

// The rows measured again against a native process that has thread hooks of the kinds and
// number the bar manager keeps while it exists (keyboard, mouse, call-window), each doing
// nothing but call the next one: what the compatibility layer charges for the hooks alone.
constexpr std::pair<int, int> kHookedRows[] = {{rHoverIdle, rHoverIdleHooked},
                                               {rHoverFirst, rHoverFirstHooked},
                                               {rCloseFirst, rCloseFirstHooked},
                                               {rCloseLater, rCloseLaterHooked},
                                               {rFree, rFreeHooked}};

LRESULT CALLBACK PassingHook(int ACode, WPARAM AWParam, LPARAM ALParam) {
  return CallNextHookEx(nullptr, ACode, AWParam, ALParam);
}

// The native side runs in a process of its own, which has none of the library's thread hooks:
// under the compatibility layer each message that passes a hook costs round trips to the
// window server, and the native controls must not pay for the library's (unless AHooked asks
// for hooks that do nothing, to measure what they cost alone). The child warms up with each
// pass at N = 10 first, as the library's side has by the time it is measured.
int NativeChild(int N, const std::wstring& AOnly, const wchar_t* AFile, bool AHooked) {
  if (AHooked)
    for (int kind : {WH_KEYBOARD, WH_MOUSE, WH_CALLWNDPROC})
      SetWindowsHookExW(kind, PassingHook, nullptr, GetCurrentThreadId());
  auto chosen = [&](const wchar_t* APass) {
    return AOnly.find(L"," + std::wstring(APass) + L",") != std::wstring::npos;
  };
  TRowFigures rows;
  std::map<std::wstring, double> times;
  NativePasses(10, chosen, rows, times);
  rows.clear();
  times.clear();
  NativePasses(N, chosen, rows, times);
  FILE* out = _wfopen(AFile, L"w");
  if (!out) return 1;
  for (auto [row, value] : rows) std::fprintf(out, "R %d %.6g\n", row, value);
  for (auto& [pass, time] : times) std::fprintf(out, "P %ls %.6g\n", pass.c_str(), time);
  std::fclose(out);
  return 0;
}

bool RunNativeChild(int N, const std::wstring& AOnly, TRowFigures& ARows, std::map<std::wstring, double>& ATimes,
                    bool AHooked = false) {
  const std::wstring file = TempFile(L"scalebench-native.txt");
  DeleteFileW(file.c_str());
  const bool ran = RunChild(std::wstring(AHooked ? L"--native-child-hooked " : L"--native-child ") + std::to_wstring(N) + L" \"" + AOnly + L"\" \"" + file + L"\"");
  FILE* in = _wfopen(file.c_str(), L"r");
  if (!in) return false;
  char kind[2];
  while (std::fscanf(in, "%1s", kind) == 1) {
    if (kind[0] == 'R') {
      int row = 0;
      double value = 0;
      if (std::fscanf(in, "%d %lf", &row, &value) == 2 && row >= 0 && row < rCount) ARows[row] = value;
    } else {
      wchar_t pass[32];
      double time = 0;
      if (std::fscanf(in, "%31ls %lf", pass, &time) == 2) ATimes[pass] = time;
    }
  }
  std::fclose(in);
  DeleteFileW(file.c_str());
  return ran;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  int runs = 3;
  double budget = 60000;
  std::vector<int> sizes, done;
  FILE* out = nullptr;
  std::wstring only;
  INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_BAR_CLASSES | ICC_COOL_CLASSES};
  setvbuf(stdout, nullptr, _IONBF, 0);
  if (argc == 5 && !wcscmp(argv[1], L"--memory-child")) {
    InitCommonControlsEx(&icc);
    const bool library = !wcscmp(argv[2], L"library");
    if (library) InitializeModules(LibrarySteps());
    const int result = MemoryChild(library, std::max(1, _wtoi(argv[3])), argv[4]);
    if (library) FinalizeModules();
    return result;
  }
  if (argc == 5 && (!wcscmp(argv[1], L"--native-child") || !wcscmp(argv[1], L"--native-child-hooked"))) {
    InitCommonControlsEx(&icc);
    return NativeChild(std::max(1, _wtoi(argv[2])), argv[3], argv[4], !wcscmp(argv[1], L"--native-child-hooked"));
  }
  for (int i = 1; i < argc; ++i) {
    if (!wcscmp(argv[i], L"--out") && i + 1 < argc) {
      out = _wfopen(argv[++i], L"w");
      continue;
    }
    if (!wcscmp(argv[i], L"--only") && i + 1 < argc) {
      only = std::wstring(argv[++i]);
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
  // "gdi" is the paint pass's count.
  only = L"," + only + L",";
  for (size_t at; (at = only.find(L",gdi,")) != std::wstring::npos;) only.replace(at, 5, L",paint,");

  InitCommonControlsEx(&icc);
  InitializeModules(LibrarySteps());
  std::printf("scalebench: %d runs, library and native (a process of its own) alternating\n", runs);

  std::map<int, std::array<TFigure, rCount>> figures;
  // The slowest run (library or native) of each pass at each size, for the budget.
  std::map<std::wstring, std::map<int, double>> last;
  int previous = 0;
  auto chosen = [&](const wchar_t* APass) {
    return only == L",," || only.find(L"," + std::wstring(APass) + L",") != std::wstring::npos;
  };
  // A pass is skipped when even linear growth from the previous size would take it past the
  // budget.
  std::set<std::wstring> affordable;
  auto keep = [&](std::map<std::wstring, double>& ATimes, int N) {
    for (auto& [pass, time] : ATimes) last[pass][N] = std::max(last[pass][N], time);
  };
  {
    // The library's side warms up as the native child does: each pass once at N = 10.
    TRowFigures rows;
    std::map<std::wstring, double> times;
    LibraryPasses(10, chosen, rows, times);
  }
  for (int N : sizes) {
    std::array<TFigure, rCount>& f = figures[N];
    affordable.clear();
    std::wstring passes = L",";
    for (const wchar_t* pass : {L"toolbar", L"popup", L"paint", L"hover", L"menu", L"memory", L"docks", L"layouts"}) {
      if (!chosen(pass)) continue;
      if (previous && (!last[pass].count(previous) || last[pass][previous] * N / previous > budget)) continue;
      affordable.insert(pass);
      passes += std::wstring(pass) + L",";
    }
    auto pick = [&](const wchar_t* APass) { return affordable.count(APass) > 0; };
    bool anyNative = false;
    for (const wchar_t* pass : {L"toolbar", L"popup", L"paint", L"hover", L"menu", L"docks", L"layouts"})
      anyNative |= pick(pass);
    for (int run = 0; run < runs; ++run) {
      TRowFigures library, native;
      std::map<std::wstring, double> libraryTimes, nativeTimes;
      const bool nativeFirst = run % 2 == 1;
      if (nativeFirst && anyNative) RunNativeChild(N, passes, native, nativeTimes);
      LibraryPasses(N, pick, library, libraryTimes);
      if (!nativeFirst && anyNative) RunNativeChild(N, passes, native, nativeTimes);
      std::wstring hookedPasses = L",";
      for (const wchar_t* pass : {L"toolbar", L"hover", L"menu"})
        if (pick(pass)) hookedPasses += std::wstring(pass) + L",";
      if (hookedPasses.size() > 1) {
        TRowFigures hooked;
        std::map<std::wstring, double> hookedTimes;
        RunNativeChild(N, hookedPasses, hooked, hookedTimes, true);
        for (auto [row, hookedRow] : kHookedRows) {
          if (hooked.count(row)) native[hookedRow] = hooked[row];
          if (library.count(row)) library[hookedRow] = library[row];
        }
      }
      if (pick(L"memory")) {
        double lt = NAN, lm = NAN, nt = NAN, nm = NAN;
        const double start = BenchNow();
        if (nativeFirst && !RunMemoryChild(false, N, nt, nm)) nt = nm = NAN;
        if (!RunMemoryChild(true, N, lt, lm)) lt = lm = NAN;
        if (!nativeFirst && !RunMemoryChild(false, N, nt, nm)) nt = nm = NAN;
        libraryTimes[L"memory"] = BenchNow() - start;
        library[rFirstShow] = lt, library[rMemory] = lm, native[rFirstShow] = nt, native[rMemory] = nm;
      }
      keep(libraryTimes, N);
      keep(nativeTimes, N);
      for (int row = 0; row < rCount; ++row) {
        if (library.count(row) && !std::isnan(library[row])) f[row].Library.push_back(library[row]);
        if (native.count(row) && !std::isnan(native[row])) f[row].Native.push_back(native[row]);
      }
      std::printf("  N = %d, run %d done\n", N, run + 1);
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
