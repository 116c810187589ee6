// THintWindow.
#include "platform/gui/Forms.h"

namespace {

// Shared by CalcHintRect and Paint, so the text breaks into lines when drawn as it did when
// measured. DT_NOPREFIX keeps an ampersand as a plain character.
const UINT kHintTextFormat = DT_LEFT | DT_NOPREFIX | DT_WORDBREAK;

// Measures with the hint's font on a screen DC, so that measuring does not
// need the hint's own window.
TRect MeasureText(TFont* font, const String& text, int maxWidth, UINT format) {
  // With DT_WORDBREAK the width limits the lines and DT_CALCRECT grows the bottom. With
  // DT_SINGLELINE the width is ignored, so CMTextChanged can pass 0.
  RECT r{0, 0, maxWidth, 0};
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font->Handle());
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, format | DT_CALCRECT);
  // The font must leave the DC before the DC goes back, since the font belongs to the caller.
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return {r.left, r.top, r.right, r.bottom};
}

}  // namespace

BEGIN_CLASS(THintWindow, TCustomControl, (ConstructWith<THintWindow, TComponent>))
  b.Message<&THintWindow::WMNCHitTest>(WM_NCHITTEST);
  b.Message<&THintWindow::WMNCPaint>(WM_NCPAINT);
  b.Message<&THintWindow::CMTextChanged>(CM_TEXTCHANGED);
END_CLASS

THintWindow::THintWindow(TComponent* AOwner) : TCustomControl(AOwner) {
  SetParentFont(false);
  SetParentColor(false);
  SetColor(clInfoBk);
  if (Screen) Font()->Assign(Screen->HintFont());
  Font()->SetColor(clInfoText);
  Canvas()->Font()->Assign(Font());
  Canvas()->Brush()->SetStyle(bsClear);
}

void THintWindow::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  // Assigned rather than added, so the style bits the base class chose are dropped and the hint is
  // a plain bordered popup.
  Params.Style = WS_POPUP | WS_BORDER;
  Params.WindowClass.style |= CS_SAVEBITS | CS_DROPSHADOW;
  Params.ExStyle |= WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
  if (!Params.WndParent && Application) Params.WndParent = Application->Handle();
}

// The result starts at 0,0 and the caller has to move it. Text of 100 by 16 gives 106 by 18, and
// ActivateHint adds 4 more to the height.
TRect THintWindow::CalcHintRect(int MaxWidth, const String& AHint, void*) {
  TRect r = MeasureText(Font(), AHint, MaxWidth, kHintTextFormat);
  r.Right += 6;
  r.Bottom += 2;
  return r;
}

void THintWindow::ActivateHintData(TRect Rect, const String& AHint, void*) { ActivateHint(Rect, AHint); }

void THintWindow::ActivateHint(TRect Rect, const String& AHint) {
  // The resize (OnResize) and the showing run user code that may free the hint.
  TObjectWatch alive(this);
  // Runs on the normal and on the throwing path. It touches no member once the hint has been
  // freed.
  const auto ended = [&] {
    if (!alive) return;
    lastActive_ = GetTickCount();
    activating_ = false;
  };
  activating_ = true;
  try {
    SetCaption(AHint);
    Rect.Bottom += 4;
    const int width = Rect.Width(), height = Rect.Height();
    // Into the desktop: the right and bottom edges first, then the left and
    // top ones, so a hint larger than the desktop keeps its top-left corner.
    const TRect desk = Screen ? Screen->DesktopRect()
                              : TRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    int left = Rect.Left, top = Rect.Top;
    // On a desktop 1080 high, a hint of height 1200 first gets top -120, and the last test brings
    // it back to 0.
    if (top + height > desk.Bottom) top = desk.Bottom - height;
    if (left + width > desk.Right) left = desk.Right - width;
    if (left < desk.Left) left = desk.Left;
    if (top < desk.Top) top = desk.Top;
    if (alive) SetBounds(left, top, width, height);
    if (alive && Application && !ParentWindow()) SetParentWindow(Application->Handle());
    if (alive) {
      // Handle() is asked for only after the bounds and the parent are set. Both calls below leave
      // the activation where it is, so the user's typing is not interrupted.
      HWND h = Handle();
      SetWindowPos(h, HWND_TOPMOST, left, top, width, height, SWP_NOACTIVATE);
      if (alive) ShowWindow(h, SW_SHOWNOACTIVATE);
    }
    if (alive) Invalidate();
  } catch (...) {
    ended();
    throw;
  }
  ended();
}

// The mouse range starts just above WM_MOUSEMOVE, so clicks and the wheel count but a move inside
// a client area does not, while a move over a window's frame does.
bool THintWindow::IsHintMsg(MSG& Msg) {
  const UINT m = Msg.message;
  return (m >= WM_KEYFIRST && m <= WM_KEYLAST) || m == CM_ACTIVATE || m == CM_DEACTIVATE || m == CM_APPKEYDOWN ||
         m == CM_APPSYSCOMMAND || m == WM_COMMAND || (m > WM_MOUSEMOVE && m <= WM_MOUSELAST) ||
         m == WM_NCMOUSEMOVE;
}

void THintWindow::ReleaseHandle() { DestroyHandle(); }

void THintWindow::Paint() {
  TRect r = ClientRect();
  r.Left += 2;
  r.Top += 2;
  TCanvas* canvas = Canvas();
  canvas->Font()->Assign(Font());
  canvas->Brush()->SetStyle(bsClear);
  RECT rc{r.Left, r.Top, r.Right, r.Bottom};
  const String text = Caption();
  HDC dc = canvas->Handle();
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, ColorToGDI(Font()->Color()));
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rc, kHintTextFormat);
}

void THintWindow::NCPaint(HDC DC) {
  RECT r{0, 0, Width(), Height()};
  DrawEdge(DC, &r, BDR_RAISEDOUTER, BF_RECT | BF_MONO);
}

void THintWindow::WMNCPaint(TMessage&) {
  HWND h = WindowHandle();
  if (!h) return;
  HDC dc = GetWindowDC(h);
  NCPaint(dc);
  ReleaseDC(h, dc);
}

// Lets the mouse reach the window of the same thread beneath the hint.
void THintWindow::WMNCHitTest(TWMNCHitTest& Message) { Message.Result = HTTRANSPARENT; }

// A new text resizes the window to it at once, so that it does not flicker
// in its old size when it shows.
void THintWindow::CMTextChanged(TMessage& Message) {
  DispatchInherited(THintWindow::StaticClass(), &Message);
  const String text = Caption();
  // The text is measured as one line here. A hint that wraps gets its final size from the
  // SetBounds call in ActivateHint.
  const TRect r = MeasureText(Font(), text, 0, DT_LEFT | DT_NOPREFIX | DT_SINGLELINE);
  SetBounds(Left(), Top(), r.Width() + 6, r.Height() + 4);
}
