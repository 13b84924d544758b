#include "addin/win/frmaddin_win.h"

#include <algorithm>
#include <array>

#include "dialog/layout.h"
#include "host_com/com_host.h"
#include "platform/win/wide.h"

namespace addin::win {

namespace lay = dialog::layout;
using platform::win::Wide;

namespace {

constexpr const wchar_t* kClassName = L"VantrelFrmaddin";

HINSTANCE ThisModule() {
  HMODULE m = nullptr;
  GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCWSTR>(&ThisModule), &m);
  return m;
}

UINT StateOf(int value) {
  return value == 1 ? BST_CHECKED : value == 2 ? BST_INDETERMINATE : BST_UNCHECKED;
}

// The one live dialog window of this process, for the message hook.
HWND gLive = nullptr;
HHOOK gHook = nullptr;

bool IsOurs(HWND h) { return gLive && h && (h == gLive || IsChild(gLive, h)); }

// The host's message loop knows nothing of our modeless window; without this, Tab, Enter,
// Escape and the access keys would never reach it.
LRESULT CALLBACK GetMessageHook(int code, WPARAM wp, LPARAM lp) {
  if (code >= 0 && wp == PM_REMOVE) {
    MSG* m = reinterpret_cast<MSG*>(lp);
    if (m->message >= WM_KEYFIRST && m->message <= WM_KEYLAST && IsOurs(m->hwnd) &&
        IsDialogMessageW(gLive, m)) {
      m->message = WM_NULL;
      m->wParam = 0;
      m->lParam = 0;
    }
  }
  return CallNextHookEx(gHook, code, wp, lp);
}

// The host's window the dialog belongs to: the host's active window, or else the foreground
// window when it is one of this thread's (the host's user-interface thread); null when the
// host shows none.
HWND HostWindow(host::Application* app) {
  HWND h = app ? host_com::ActiveWindowHandle(*app) : nullptr;
  if (h && IsWindow(h) && !IsOurs(h)) return GetAncestor(h, GA_ROOT);
  HWND fg = GetForegroundWindow();
  if (fg && !IsOurs(fg) && GetWindowThreadProcessId(fg, nullptr) == GetCurrentThreadId())
    return GetAncestor(fg, GA_ROOT);
  return nullptr;
}

// Where a window of `width` x `height` stands centred over `owner`, kept inside the work area
// of the owner's monitor (the primary one without an owner or with a minimised owner).
POINT CentredOver(HWND owner, int width, int height) {
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  HMONITOR mon = MonitorFromWindow(owner, MONITOR_DEFAULTTOPRIMARY);
  RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (mon && GetMonitorInfoW(mon, &mi))
    work = mi.rcWork;
  else
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  RECT over = work;
  if (owner && !IsIconic(owner)) GetWindowRect(owner, &over);
  LONG x = over.left + (over.right - over.left - width) / 2;
  LONG y = over.top + (over.bottom - over.top - height) / 2;
  x = std::max(work.left, std::min(x, static_cast<LONG>(work.right - width)));
  y = std::max(work.top, std::min(y, static_cast<LONG>(work.bottom - height)));
  return {x, y};
}

}  // namespace

struct FrmaddinWin::Window {
  Window(FrmaddinWin& owner, host::Application& app, platform::Services& services)
      : owner(owner), form(app, services) {}
  ~Window() {
    if (hwnd) {
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      DestroyWindow(hwnd);
    }
    if (gLive == hwnd) gLive = nullptr;
    if (font) DeleteObject(font);
  }

  int Px(int twips) const { return MulDiv(twips, dpi, 1440); }

  HWND Add(const wchar_t* cls, const std::string& text, DWORD style, int id,
           const dialog::TwipsRect& r, int dx = 0, int dy = 0) {
    HWND h =
        CreateWindowExW(0, cls, Wide(text).c_str(), WS_CHILD | WS_VISIBLE | style, Px(r.left + dx),
                        Px(r.top + dy), Px(r.width), Px(r.height), hwnd,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ThisModule(), nullptr);
    SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return h;
  }

  void Build() {
    // The frame's children stand inside it in the layout; Win32 places them in the window.
    const int fx = lay::kFrame1.left, fy = lay::kFrame1.top;
    ok = Add(L"BUTTON", lay::kOKCaption, BS_DEFPUSHBUTTON | WS_TABSTOP, kIdOK, lay::kOKButton);
    cancel = Add(L"BUTTON", lay::kCancelCaption, BS_PUSHBUTTON | WS_TABSTOP, kIdCancel,
                 lay::kCancelButton);
    frame = Add(L"BUTTON", lay::kFrameCaption, BS_GROUPBOX, kIdFrame, lay::kFrame1);
    for (int i = 0; i < dialog::kBoxCount; ++i) {
      auto idx = static_cast<size_t>(i);
      boxes[idx] = Add(L"BUTTON", dialog::Boxes()[idx].caption, BS_3STATE | WS_TABSTOP,
                       kIdChkType + i, lay::kChkType[idx], fx, fy);
    }
    // The extras' group below; their boxes come after the sixteen in the tab order too.
    frame2 = Add(L"BUTTON", lay::kFrame2Caption, BS_GROUPBOX, kIdFrame2, lay::kFrame2);
    for (int i = dialog::kBoxCount; i < dialog::kOptionCount; ++i) {
      auto idx = static_cast<size_t>(i);
      boxes[idx] =
          Add(L"BUTTON", dialog::Option(i).caption, BS_3STATE | WS_TABSTOP, kIdChkType + i,
              lay::kExtraBox[idx - dialog::kBoxCount], lay::kFrame2.left, lay::kFrame2.top);
    }
    for (int i = 0; i < 2; ++i) {
      auto idx = static_cast<size_t>(i);
      select[idx] = Add(L"BUTTON", lay::kSelectCaptions[idx], BS_PUSHBUTTON | WS_TABSTOP,
                        kIdSelectAll + i, lay::kCmdSelectAll[idx], fx, fy);
    }
    label1 = Add(L"STATIC", lay::kWarning, SS_LEFT, kIdLabel1, lay::kLabel1);
    labtip =
        Add(L"STATIC", form.Labtip(), SS_LEFTNOWORDWRAP | SS_NOPREFIX, kIdLabtip, lay::kLabtip);
    ShowBoxes();
    form.onLabtip = [this](const std::string& text) {
      SetWindowTextW(labtip, Wide(text).c_str());
      // Screen updating is off in the host during a run; our label still has to show.
      UpdateWindow(labtip);
    };
  }

  void ShowBoxes() {
    for (size_t i = 0; i < boxes.size(); ++i)
      SendMessageW(boxes[i], BM_SETCHECK, StateOf(form.Chk_Type[i]), 0);
  }

  void Command(int id) {
    if (id == kIdOK) {
      form.OKButton_Click();
      if (discardAfterRun && !form.Running()) owner.Discard();
    } else if (id == kIdCancel) {
      form.CancelButton_Click();
      ShowWindow(hwnd, SW_HIDE);
    } else if (id >= kIdSelectAll && id < kIdSelectAll + 2) {
      form.CmdSelectAll_Click(id - kIdSelectAll);
      ShowBoxes();
    } else if (id >= kIdChkType && id < kIdChkType + dialog::kOptionCount) {
      // A click ticks or clears; a grayed box comes only from the program and is ticked.
      auto idx = static_cast<size_t>(id - kIdChkType);
      int& v = form.Chk_Type[idx];
      v = v == 1 ? 0 : 1;
      SendMessageW(boxes[idx], BM_SETCHECK, StateOf(v), 0);
    }
  }

  // The close box discards the dialog; during a run it hides it and discards it afterwards.
  void Close() {
    if (form.Running()) {
      discardAfterRun = true;
      ShowWindow(hwnd, SW_HIDE);
      return;
    }
    owner.Discard();
  }

  FrmaddinWin& owner;
  dialog::Frmaddin form;
  HWND hwnd = nullptr;
  HWND ok = nullptr, cancel = nullptr, frame = nullptr, frame2 = nullptr, label1 = nullptr,
       labtip = nullptr;
  std::array<HWND, dialog::kOptionCount> boxes{};
  std::array<HWND, 2> select{};
  HFONT font = nullptr;
  int dpi = 96;
  bool discardAfterRun = false;
};

namespace {

LRESULT CALLBACK WndProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto* w = reinterpret_cast<FrmaddinWin::Window*>(GetWindowLongPtrW(h, GWLP_USERDATA));
  if (w) {
    switch (msg) {
      case WM_COMMAND:
        if (HIWORD(wp) == BN_CLICKED) {
          w->Command(LOWORD(wp));
          return 0;
        }
        break;
      case WM_CLOSE:
        w->Close();
        return 0;
      case WM_NCDESTROY:
        // Destroyed with its owner, not by us: the state stays until the next showing.
        w->hwnd = nullptr;
        if (gLive == h) gLive = nullptr;
        break;
      case WM_CTLCOLORSTATIC:
        if (reinterpret_cast<HWND>(lp) == w->label1) {
          HDC dc = reinterpret_cast<HDC>(wp);
          SetTextColor(dc, 0x0000FF);  // pure red (COLORREF is 0x00BBGGRR)
          SetBkMode(dc, TRANSPARENT);
          return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
        }
        break;
      default:
        break;
    }
  }
  return DefWindowProcW(h, msg, wp, lp);
}

void RegisterClassOnce() {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  if (GetClassInfoExW(ThisModule(), kClassName, &wc)) return;
  wc.lpfnWndProc = WndProc;
  wc.hInstance = ThisModule();
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hIcon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kClassName;
  RegisterClassExW(&wc);
}

}  // namespace

FrmaddinWin::FrmaddinWin(platform::Services& services) : services_(services) {}

FrmaddinWin::~FrmaddinWin() {
  window_.reset();
  if (gHook) {
    UnhookWindowsHookEx(gHook);
    gHook = nullptr;
  }
}

HWND FrmaddinWin::Hwnd() const { return window_ ? window_->hwnd : nullptr; }
dialog::Frmaddin* FrmaddinWin::Form() const { return window_ ? &window_->form : nullptr; }

void FrmaddinWin::Show() {
  if (!app_) throw host::Error("对象变量或 With 块变量未设置。");
  // Closing the host window that owned it destroyed the dialog with it: start afresh.
  if (window_ && !window_->hwnd && !window_->form.Running()) Discard();
  if (window_) {
    // Shown again from another host window (another document): that one owns it now.
    HWND owner = HostWindow(app_);
    if (owner && owner != GetWindow(window_->hwnd, GW_OWNER))
      SetWindowLongPtrW(window_->hwnd, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
  } else {
    RegisterClassOnce();
    auto w = std::make_unique<Window>(*this, *app_, services_);
    HDC screen = GetDC(nullptr);
    w->dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen) ReleaseDC(nullptr, screen);
    if (w->dpi <= 0) w->dpi = 96;
    NONCLIENTMETRICSW ncm{};
    ncm.cbSize = sizeof ncm;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0))
      w->font = CreateFontIndirectW(&ncm.lfMessageFont);
    if (!w->font) w->font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));

    // Fixed single border, a close box, no minimise or maximise button.
    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
    RECT r{0, 0, w->Px(lay::kClientWidth), w->Px(lay::kClientHeight)};
    AdjustWindowRectEx(&r, style, FALSE, exStyle);
    int width = r.right - r.left, height = r.bottom - r.top;
    // Owned by the host's window: it stays in front of it, goes and comes back with it, and
    // is no task of its own in the taskbar.
    HWND owner = HostWindow(app_);
    POINT at = CentredOver(owner, width, height);
    w->hwnd = CreateWindowExW(exStyle, kClassName, Wide(lay::kCaption).c_str(), style, at.x, at.y,
                              width, height, owner, nullptr, ThisModule(), nullptr);
    if (!w->hwnd) throw host::Error("无法创建对话框窗口");
    SetWindowLongPtrW(w->hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(w.get()));
    w->Build();
    window_ = std::move(w);
    gLive = window_->hwnd;
    if (!gHook)
      gHook = SetWindowsHookExW(WH_GETMESSAGE, GetMessageHook, nullptr, GetCurrentThreadId());
  }
  window_->form.Show();
  ShowWindow(window_->hwnd, SW_SHOWNORMAL);
  SetForegroundWindow(window_->hwnd);
  BringWindowToTop(window_->hwnd);
}

void FrmaddinWin::Unload() {
  if (!window_) return;
  if (window_->form.Running()) {
    window_->discardAfterRun = true;
    ShowWindow(window_->hwnd, SW_HIDE);
    return;
  }
  Discard();
}

void FrmaddinWin::Discard() { window_.reset(); }

bool FrmaddinWin::PreTranslate(MSG& msg) {
  if (msg.message < WM_KEYFIRST || msg.message > WM_KEYLAST || !IsOurs(msg.hwnd)) return false;
  return IsDialogMessageW(gLive, &msg) != FALSE;
}

}  // namespace addin::win
