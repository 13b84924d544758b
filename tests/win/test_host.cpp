// The test host: plays the word processor under Wine. It creates Vantrel.Connect from the
// registry through COM, connects it with an Application of its own whose command bars record
// every call, clicks the button, drives the dialog, runs conversions through the add-in's
// late-bound host on our own document model served over IDispatch, and compares each result
// with the same run made directly on the model.
//
//   vantrel_win_tests connect            the connection, the bar, the button, the ribbon and the
//   dialog vantrel_win_tests refuse             a host that refuses calls on the bar and the button
//   vantrel_win_tests positions          Word's positions (fields, cell marks) and its Find
//   vantrel_win_tests installed DIR      the add-in as installed in DIR, of this bitness
//   vantrel_win_tests hold FILE STOP     holds FILE open, as a host holds its library, till STOP
//   vantrel_win_tests convert DIR FILE...  conversions through COM against the direct run, of
//                                        documents saved in DIR (relative pictures live there)
//   vantrel_win_tests calls N...         host calls per paragraph of a conversion through COM
//   vantrel_win_tests parse              the Markdown parser this build compiled (md4c)
#include "platform/win/windows_lean.h"

#include <md4c-html.h>
#include <md4c.h>
#include <olectl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "addin/win/extensibility.h"
#include "addin/win/frmaddin_win.h"
#include "dialog/frmaddin.h"
#include "dialog/layout.h"
#include "host/text.h"
#include "host_com/com_host.h"
#include "host_com/com_positions.h"
#include "host_com/dispatch.h"
#include "platform/win/wide.h"
#include "support/fake_http.h"
#include "support/fixture.h"
#include "win/fake_word.h"

using addin::win::IDTExtensibility2;
using platform::win::Narrow;
using platform::win::Wide;

namespace {

int gFailures = 0;
int gChecks = 0;

#define CHECK(cond)                                               \
  do {                                                            \
    ++gChecks;                                                    \
    if (!(cond)) {                                                \
      ++gFailures;                                                \
      std::printf("FAIL %s:%d: %s\n", __FILE__, __LINE__, #cond); \
    }                                                             \
  } while (0)
#define CHECK_EQ(a, b)                                                                     \
  do {                                                                                     \
    ++gChecks;                                                                             \
    auto va = (a);                                                                         \
    auto vb = (b);                                                                         \
    if (!(va == vb)) {                                                                     \
      ++gFailures;                                                                         \
      std::ostringstream os;                                                               \
      os << "FAIL " << __FILE__ << ":" << __LINE__ << ": " #a " == " #b "\n  got:  " << va \
         << "\n  want: " << vb << "\n";                                                    \
      std::fputs(os.str().c_str(), stdout);                                                \
    }                                                                                      \
  } while (0)

// Message boxes nobody is there to close: a watcher presses OK on every box of this process
// and keeps its text, so that a run that reports a failure does not hang the test.
std::vector<std::string> gBoxes;
CRITICAL_SECTION gBoxesLock;
bool gWatching = true;

BOOL CALLBACK CloseBox(HWND h, LPARAM) {
  DWORD pid = 0;
  GetWindowThreadProcessId(h, &pid);
  wchar_t cls[32] = {};
  GetClassNameW(h, cls, 32);
  if (pid != GetCurrentProcessId() || lstrcmpW(cls, L"#32770") != 0 || !IsWindowVisible(h))
    return TRUE;
  wchar_t text[2048] = {};
  GetDlgItemTextW(h, 0xFFFF, text, 2048);
  EnterCriticalSection(&gBoxesLock);
  gBoxes.push_back(Narrow(text));
  LeaveCriticalSection(&gBoxesLock);
  PostMessageW(h, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  return TRUE;
}

void WatchBoxes() {
  while (gWatching) {
    EnumWindows(CloseBox, 0);
    Sleep(30);
  }
}

std::vector<std::string> TakeBoxes() {
  EnterCriticalSection(&gBoxesLock);
  auto out = gBoxes;
  gBoxes.clear();
  LeaveCriticalSection(&gBoxesLock);
  return out;
}

// The services of a run made directly on the model: the same boxes and message loop as the
// add-in's, so that both runs meet the same surroundings.
class DirectServices : public platform::Services {
 public:
  int MsgBox(const std::string& prompt, int buttons, const std::string& title) override {
    return MessageBoxW(nullptr, Wide(prompt).c_str(), Wide(title).c_str(),
                       static_cast<UINT>(buttons));
  }
  void DoEvents() override {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
  }
  std::string LibraryFolder() override { return platform::ProgramFolder(); }
  std::string CurrentFolder() override { return folder; }
  std::string folder;
};

// The folder the documents of a run are saved in (Document.Path), as the host gives it.
std::string gDocumentFolder;

std::string WindowText(HWND h) {
  wchar_t buf[512] = {};
  GetWindowTextW(h, buf, 512);
  return Narrow(buf);
}

std::wstring ReadDefault(const std::wstring& key) {
  wchar_t buf[1024] = {};
  DWORD size = sizeof buf;
  if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, buf, &size) !=
      ERROR_SUCCESS)
    return {};
  return buf;
}

// Wine 8 merges no HKEY_CURRENT_USER\Software\Classes into its class root, so a class
// registered for the user, as the installer and regsvr32 register ours, is not found by
// CLSIDFromProgID. For this run only, the user's registration (the ProgID's CLSID and that
// class's InprocServer32, of this process's bitness) is copied to the machine's classes,
// where Wine looks, and taken away when the run ends (ForgetMachineClass).
const wchar_t* const kMachineProgId = L"Software\\Classes\\Vantrel.Connect";
std::wstring gMachineClsidKey;

bool SetDefault(HKEY root, const std::wstring& key, const wchar_t* name, const std::wstring& v) {
  return RegSetKeyValueW(root, key.c_str(), name, REG_SZ, v.c_str(),
                         static_cast<DWORD>((v.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

bool RegisterForMachine() {
  std::wstring clsidText = ReadDefault(L"Software\\Classes\\Vantrel.Connect\\CLSID");
  std::wstring server =
      ReadDefault(L"Software\\Classes\\CLSID\\" + clsidText + L"\\InprocServer32");
  if (clsidText.empty() || server.empty()) {
    std::printf("FAIL no class Vantrel.Connect among the user's classes\n");
    return false;
  }
  // Wine keeps one view of the user's classes where Windows keeps one per bitness: after the
  // installer registered both libraries, the other bitness's path may stand there. The
  // library of this process's bitness beside it (the installer's x64\ and x86\) is taken.
#ifdef _WIN64
  const std::wstring own = L"\\x64\\", other = L"\\x86\\";
#else
  const std::wstring own = L"\\x86\\", other = L"\\x64\\";
#endif
  size_t at = server.rfind(other);
  if (at != std::wstring::npos && server.find(L'\\', at + other.size()) == std::wstring::npos) {
    server.replace(at, other.size(), own);
    std::printf("   the user's class names the other bitness's library: %s taken\n",
                Narrow(server.c_str()).c_str());
  }
  gMachineClsidKey = L"Software\\Classes\\CLSID\\" + clsidText;
  bool ok =
      SetDefault(HKEY_LOCAL_MACHINE, kMachineProgId + std::wstring(L"\\CLSID"), nullptr,
                 clsidText) &&
      SetDefault(HKEY_LOCAL_MACHINE, gMachineClsidKey + L"\\InprocServer32", nullptr, server) &&
      SetDefault(HKEY_LOCAL_MACHINE, gMachineClsidKey + L"\\InprocServer32", L"ThreadingModel",
                 L"Apartment");
  std::printf(
      "   Wine finds no per-user class: Vantrel.Connect (%s) copied to "
      "HKLM\\Software\\Classes for this run\n",
      Narrow(server.c_str()).c_str());
  return ok;
}

void ForgetMachineClass() {
  if (gMachineClsidKey.empty()) return;
  RegDeleteTreeW(HKEY_LOCAL_MACHINE, kMachineProgId);
  RegDeleteKeyW(HKEY_LOCAL_MACHINE, kMachineProgId);
  RegDeleteTreeW(HKEY_LOCAL_MACHINE, gMachineClsidKey.c_str());
  RegDeleteKeyW(HKEY_LOCAL_MACHINE, gMachineClsidKey.c_str());
  gMachineClsidKey.clear();
}

// The ProgID Word would load: the name of our key among Word's add-ins, read back from the
// registry as the host reads it, with the load behaviour that makes it load at start-up.
std::wstring ProgIdFromWordAddins() {
  const wchar_t* addins = L"Software\\Microsoft\\Office\\Word\\Addins";
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, addins, 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
  std::wstring found;
  wchar_t name[256];
  for (DWORD i = 0;; ++i) {
    DWORD n = 256;
    if (RegEnumKeyExW(key, i, name, &n, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    DWORD load = 0, size = sizeof load;
    if (RegGetValueW(key, name, L"LoadBehavior", RRF_RT_REG_DWORD, nullptr, &load, &size) ==
            ERROR_SUCCESS &&
        load == 3 && lstrcmpiW(name, L"Vantrel.Connect") == 0)
      found = name;
  }
  RegCloseKey(key);
  return found;
}

// The add-in, created as the host creates it: the ProgID from Word's add-in key, its class
// by CLSIDFromProgID, the object by CoCreateInstance, asked for IDTExtensibility2.
IDTExtensibility2* CreateAddin() {
  std::wstring progId = ProgIdFromWordAddins();
  if (progId.empty()) {
    std::printf("FAIL no Vantrel.Connect with LoadBehavior 3 among Word's add-ins\n");
    ++gFailures;
    return nullptr;
  }
  CLSID clsid{};
  HRESULT hr = CLSIDFromProgID(progId.c_str(), &clsid);
  if (FAILED(hr) && gMachineClsidKey.empty() && RegisterForMachine())
    hr = CLSIDFromProgID(progId.c_str(), &clsid);
  IDTExtensibility2* addin = nullptr;
  if (SUCCEEDED(hr))
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, addin::win::IID_IDTExtensibility2,
                          reinterpret_cast<void**>(&addin));
  if (FAILED(hr) || !addin) {
    std::printf("FAIL Vantrel.Connect by ProgID: 0x%08lX\n", static_cast<unsigned long>(hr));
    ++gFailures;
    return nullptr;
  }
  return addin;
}

HWND DialogWindow() { return FindWindowW(L"VantrelFrmaddin", nullptr); }

void PressControl(HWND dlg, int id) {
  SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dlg, id)));
}

void TestConnect() {
  std::printf("== connect\n");
  model::Application modelApp;
  modelApp.Open(fixture::FromText("**粗体** text\n| a | b |\n|---|---|\n| 1 | 2 |"));
  testhost::Bars bars;
  // A bar of our name left by a host that ended without disconnecting the add-in.
  auto stale = std::make_shared<testhost::BarState>();
  stale->name = u"Vantrel";
  bars.bars.push_back(stale);
  // The host's own window, which the dialog must belong to.
  HWND hostWindow = CreateWindowExW(0, L"STATIC", L"Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 30,
                                    900, 700, nullptr, nullptr, nullptr, nullptr);
  bars.window = hostWindow;
  IDispatch* app = testhost::ServeApplication(modelApp, bars);

  // The host answers only the names it has: a misspelt member fails loudly.
  try {
    host_com::Disp(app).Get(L"ActiveDocumnet");
    CHECK(!"a misspelt member was answered");
  } catch (const host::Error& e) {
    CHECK(std::string(e.what()).find("ActiveDocumnet") != std::string::npos);
  }

  IDTExtensibility2* addin = CreateAddin();
  CHECK(addin != nullptr);
  if (!addin) return;
  SAFEARRAY* custom = nullptr;
  HRESULT hr = addin->OnConnection(app, 1 /*ext_cm_Startup*/, nullptr, &custom);
  CHECK_EQ(hr, S_OK);

  std::vector<std::string> want = {"CommandBars.Item(Vantrel)",
                                   "Bar(Vantrel).Delete",
                                   "CommandBars.Add(Vantrel)",
                                   "Bar.Visible=True",
                                   "Bar.Position=1",
                                   "Controls.Add(1)",
                                   "Button.Style=3",
                                   "Button.Caption=Vantrel",
                                   "Button.FaceId=59",
                                   "Button.TooltipText=转换markdown标记为Word格式"};
  CHECK_EQ(bars.log.size(), want.size());
  for (size_t i = 0; i < want.size() && i < bars.log.size(); ++i) CHECK_EQ(bars.log[i], want[i]);
  CHECK(stale->deleted);
  CHECK_EQ(bars.bars.size(), size_t{2});
  if (bars.bars.size() < 2) return;
  auto bar = bars.bars[1];
  CHECK(!bar->deleted);
  CHECK(bar->visible);
  CHECK_EQ(bar->position, 1L);
  CHECK_EQ(bar->argsToAdd, size_t{1});  // position, menu-bar and temporary flags not given
  CHECK_EQ(bar->controls.size(), size_t{1});
  if (bar->controls.empty()) return;
  auto button = bar->controls[0];
  CHECK_EQ(button->type, 1L);
  CHECK_EQ(button->argsToAdd, size_t{1});
  CHECK_EQ(button->style, 3L);
  CHECK_EQ(host::Utf8(button->caption), std::string("Vantrel"));
  CHECK_EQ(button->faceId, 59L);
  CHECK_EQ(host::Utf8(button->tooltip), std::string("转换markdown标记为Word格式"));
  CHECK(button->object && button->object->Sinks().size() == 1);

  // The first click creates the dialog with its defaults.
  CHECK(DialogWindow() == nullptr);
  bool cancel = false;
  CHECK_EQ(testhost::FireClick(*button, cancel), 1);
  CHECK(!cancel);  // CancelDefault left as it was
  HWND dlg = DialogWindow();
  CHECK(dlg != nullptr);
  if (!dlg) return;
  CHECK(IsWindowVisible(dlg));
  CHECK_EQ(WindowText(dlg), std::string("Vantrel格式转换"));
  // Owned by the host's window, centred over it, no task of its own.
  CHECK(GetWindow(dlg, GW_OWNER) == hostWindow);
  CHECK(!(GetWindowLongW(dlg, GWL_EXSTYLE) & WS_EX_APPWINDOW));
  RECT over{}, mine{};
  GetWindowRect(hostWindow, &over);
  GetWindowRect(dlg, &mine);
  CHECK(std::abs((over.left + over.right) - (mine.left + mine.right)) <= 2);
  CHECK(std::abs((over.top + over.bottom) - (mine.top + mine.bottom)) <= 2);
  LONG style = GetWindowLongW(dlg, GWL_STYLE);
  CHECK((style & WS_SYSMENU) && !(style & WS_MINIMIZEBOX) && !(style & WS_MAXIMIZEBOX) &&
        !(style & WS_THICKFRAME));
  HDC screen = GetDC(nullptr);
  int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  RECT client{};
  GetClientRect(dlg, &client);
  CHECK_EQ(client.right, MulDiv(6930, dpi, 1440));
  CHECK_EQ(client.bottom, MulDiv(5790, dpi, 1440));  // with the second group
  // Controls, captions and places: a box inside the frame stands at frame + box.
  CHECK_EQ(WindowText(GetDlgItem(dlg, IDOK)), std::string("确定(&O)"));
  CHECK_EQ(WindowText(GetDlgItem(dlg, IDCANCEL)), std::string("取消(&C)"));
  CHECK_EQ(WindowText(GetDlgItem(dlg, addin::win::kIdFrame)), std::string("转换类型选择"));
  CHECK_EQ(WindowText(GetDlgItem(dlg, addin::win::kIdSelectAll + 1)), std::string("反选(&F)"));
  CHECK_EQ(WindowText(GetDlgItem(dlg, addin::win::kIdLabtip)), std::string("就绪"));
  for (int i = 0; i < dialog::kBoxCount; ++i) {
    HWND box = GetDlgItem(dlg, addin::win::kIdChkType + i);
    auto idx = static_cast<size_t>(i);
    CHECK_EQ(WindowText(box), std::string(dialog::Boxes()[idx].caption));
    CHECK_EQ(static_cast<int>(SendMessageW(box, BM_GETCHECK, 0, 0)),
             dialog::Boxes()[idx].defaultValue == 1 ? BST_CHECKED : BST_UNCHECKED);
    RECT r{};
    GetWindowRect(box, &r);
    MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&r), 2);
    const auto& t = dialog::layout::kChkType[idx];
    CHECK_EQ(r.left, MulDiv(210 + t.left, dpi, 1440));
    CHECK_EQ(r.top, MulDiv(210 + t.top, dpi, 1440));
  }
  // The extras: ticked, in the second group "更多", a box at that frame + box.
  CHECK_EQ(WindowText(GetDlgItem(dlg, addin::win::kIdFrame2)), std::string("更多"));
  for (int i = dialog::kBoxCount; i < dialog::kOptionCount; ++i) {
    HWND box = GetDlgItem(dlg, addin::win::kIdChkType + i);
    CHECK_EQ(WindowText(box), std::string(dialog::Option(i).caption));
    CHECK_EQ(static_cast<int>(SendMessageW(box, BM_GETCHECK, 0, 0)), BST_CHECKED);
    RECT r{};
    GetWindowRect(box, &r);
    MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&r), 2);
    const auto& t = dialog::layout::kExtraBox[static_cast<size_t>(i - dialog::kBoxCount)];
    CHECK_EQ(r.left, MulDiv(dialog::layout::kFrame2.left + t.left, dpi, 1440));
    CHECK_EQ(r.top, MulDiv(dialog::layout::kFrame2.top + t.top, dpi, 1440));
  }

  // Invert after the defaults: the ordered-list box becomes the only ticked one; invert again.
  PressControl(dlg, addin::win::kIdSelectAll + 1);
  for (int i = 0; i < dialog::kOptionCount; ++i)
    CHECK_EQ(static_cast<int>(
                 SendMessageW(GetDlgItem(dlg, addin::win::kIdChkType + i), BM_GETCHECK, 0, 0)),
             i == 6 ? BST_CHECKED : BST_UNCHECKED);
  PressControl(dlg, addin::win::kIdSelectAll + 1);
  // A click on a box clears it.
  PressControl(dlg, addin::win::kIdChkType + 0);
  CHECK_EQ(
      static_cast<int>(SendMessageW(GetDlgItem(dlg, addin::win::kIdChkType), BM_GETCHECK, 0, 0)),
      BST_UNCHECKED);
  PressControl(dlg, addin::win::kIdChkType + 0);

  // OK: the run converts the active document through the host's objects; the dialog stays.
  PressControl(dlg, IDOK);
  CHECK(IsWindowVisible(dlg));
  CHECK_EQ(WindowText(GetDlgItem(dlg, addin::win::kIdLabtip)), std::string("所有转换结束，请检查"));
  auto doc = std::dynamic_pointer_cast<model::DocumentHost>(modelApp.ActiveDocument());
  std::string dump = fixture::Dump(*doc->doc());
  CHECK(dump.find("{b}粗体{/b} text") != std::string::npos);
  CHECK(dump.find("| a | b |") != std::string::npos);
  CHECK(modelApp.ScreenUpdating());
  CHECK(TakeBoxes().empty());

  // Cancel hides it with its state; a click shows the same window again as it was left.
  PressControl(dlg, IDCANCEL);
  CHECK(!IsWindowVisible(dlg));
  testhost::FireClick(*button, cancel);
  CHECK(DialogWindow() == dlg);
  CHECK(IsWindowVisible(dlg));
  CHECK_EQ(WindowText(GetDlgItem(dlg, addin::win::kIdLabtip)), std::string("所有转换结束，请检查"));
  // A click while it is open: still one dialog.
  testhost::FireClick(*button, cancel);
  CHECK(DialogWindow() == dlg);

  // The close box discards it: the next showing starts from the defaults.
  SendMessageW(dlg, WM_CLOSE, 0, 0);
  CHECK(!IsWindow(dlg));
  testhost::FireClick(*button, cancel);
  dlg = DialogWindow();
  CHECK(dlg != nullptr);
  CHECK_EQ(WindowText(GetDlgItem(dlg, addin::win::kIdLabtip)), std::string("就绪"));

  // Disconnection: the dialog goes, the bar is deleted.
  bars.log.clear();
  hr = addin->OnDisconnection(0 /*ext_dm_HostShutdown*/, &custom);
  CHECK_EQ(hr, S_OK);
  CHECK(DialogWindow() == nullptr);
  CHECK(bar->deleted);
  CHECK_EQ(bars.log.size(), size_t{2});
  if (bars.log.size() == 2) {
    CHECK_EQ(bars.log[0], std::string("CommandBars.Item(Vantrel)"));
    CHECK_EQ(bars.log[1], std::string("Bar(Vantrel).Delete"));
  }
  // A second disconnection (the bar already gone) reports nothing.
  CHECK_EQ(addin->OnDisconnection(0, &custom), S_OK);
  CHECK(TakeBoxes().empty());
  addin->Release();

  // Late-bound names were asked once per kind of object, not once per call.
  std::printf("   name lookups served: %ld\n", testhost::DispObject::Lookups());
  app->Release();
  DestroyWindow(hostWindow);
}

// A host that refuses one call after the bar exists still gets a working button and a
// successful connection; one that refuses the bar or the button gets a failure.
void TestRefuse() {
  std::printf("== refuse\n");
  struct Case {
    const char* refused;
    HRESULT want;
  };
  for (const Case& c :
       {Case{"Button.FaceId", S_OK}, Case{"Button.Style", S_OK}, Case{"Button.Caption", S_OK},
        Case{"Button.TooltipText", S_OK}, Case{"Bar.Visible", S_OK}, Case{"Bar.Position", S_OK},
        Case{"Controls.Add", E_FAIL}, Case{"CommandBars.Add", E_FAIL}}) {
    model::Application modelApp;
    modelApp.Open(fixture::FromText("**a**"));
    testhost::Bars bars;
    bars.refuse = {c.refused};
    IDispatch* app = testhost::ServeApplication(modelApp, bars);
    IDTExtensibility2* addin = CreateAddin();
    if (!addin) return;
    SAFEARRAY* custom = nullptr;
    HRESULT hr = addin->OnConnection(app, 1, nullptr, &custom);
    std::printf("   %-20s refused: 0x%08lX\n", c.refused, static_cast<unsigned long>(hr));
    CHECK_EQ(hr, c.want);
    if (c.want == S_OK) {
      CHECK(bars.bars.size() == 1 && bars.bars[0]->controls.size() == 1);
      if (bars.bars.size() == 1 && bars.bars[0]->controls.size() == 1) {
        auto button = bars.bars[0]->controls[0];
        // Every other setting made it.
        CHECK_EQ(button->faceId, std::string(c.refused) == "Button.FaceId" ? 0L : 59L);
        CHECK_EQ(button->style, std::string(c.refused) == "Button.Style" ? 0L : 3L);
        CHECK_EQ(host::Utf8(button->tooltip),
                 std::string(std::string(c.refused) == "Button.TooltipText"
                                 ? ""
                                 : "转换markdown标记为Word格式"));
        // And the button works.
        bool cancel = false;
        CHECK_EQ(testhost::FireClick(*button, cancel), 1);
        CHECK(DialogWindow() != nullptr);
      }
    }
    addin->OnDisconnection(0, &custom);
    CHECK(DialogWindow() == nullptr);
    addin->Release();
    app->Release();
  }
  CHECK(TakeBoxes().empty());
}

// The value of attribute `name` of the first element `element` of `xml` that has it.
std::wstring Attribute(const std::wstring& xml, const std::wstring& element,
                       const std::wstring& name) {
  for (size_t at = xml.find(L"<" + element + L" "); at != std::wstring::npos;
       at = xml.find(L"<" + element + L" ", at + 1)) {
    size_t end = xml.find(L'>', at);
    size_t a = xml.find(L" " + name + L"=\"", at);
    if (a == std::wstring::npos || a > end) continue;
    a += name.size() + 3;
    return xml.substr(a, xml.find(L'"', a) - a);
  }
  return L"";
}

// The ribbon as Word asks for it: IRibbonExtensibility on the connected add-in gives a group
// "Vantrel" on the Home tab with one large button, caption and tip as the toolbar's; the
// callbacks its XML names are members of the add-in, the picture is an icon of 32 by 32, and
// the button's action opens the dialog, as a click of the toolbar's button does.
void TestRibbon() {
  std::printf("== ribbon\n");
  model::Application modelApp;
  modelApp.Open(fixture::FromText("text"));
  testhost::Bars bars;
  IDispatch* app = testhost::ServeApplication(modelApp, bars);
  IDTExtensibility2* addin = CreateAddin();
  CHECK(addin != nullptr);
  if (!addin) return;
  SAFEARRAY* custom = nullptr;
  CHECK_EQ(addin->OnConnection(app, 1, nullptr, &custom), S_OK);
  addin::win::IRibbonExtensibility* ribbon = nullptr;
  CHECK_EQ(addin->QueryInterface(addin::win::IID_IRibbonExtensibility,
                                 reinterpret_cast<void**>(&ribbon)),
           S_OK);
  if (ribbon) {
    BSTR id = SysAllocString(L"Microsoft.Word.Document");
    BSTR xml = nullptr;
    CHECK_EQ(ribbon->GetCustomUI(id, &xml), S_OK);
    std::wstring x = xml ? xml : L"";
    SysFreeString(id);
    SysFreeString(xml);
    CHECK(x.find(L"xmlns=\"http://schemas.microsoft.com/office/2006/01/customui\"") !=
          std::wstring::npos);
    CHECK(Attribute(x, L"tab", L"idMso") == L"TabHome");
    CHECK(Attribute(x, L"group", L"label") == L"Vantrel");
    CHECK(Attribute(x, L"button", L"size") == L"large");
    CHECK(Attribute(x, L"button", L"label") == L"Vantrel");
    CHECK(Narrow(Attribute(x, L"button", L"screentip").c_str()) == "转换markdown标记为Word格式");
    // The callbacks by the names the XML gives, through the add-in's IDispatch, as Word calls.
    std::wstring action = Attribute(x, L"button", L"onAction");
    std::wstring load = Attribute(x, L"customUI", L"loadImage");
    DISPID actionId = DISPID_UNKNOWN, loadId = DISPID_UNKNOWN;
    LPOLESTR name = action.data();
    CHECK_EQ(ribbon->GetIDsOfNames(IID_NULL, &name, 1, 0, &actionId), S_OK);
    name = load.data();
    CHECK_EQ(ribbon->GetIDsOfNames(IID_NULL, &name, 1, 0, &loadId), S_OK);
    VARIANT arg;
    VariantInit(&arg);
    arg.vt = VT_BSTR;
    arg.bstrVal = SysAllocString(Attribute(x, L"button", L"image").c_str());
    DISPPARAMS params{&arg, nullptr, 1, 0};
    VARIANT picture;
    VariantInit(&picture);
    CHECK_EQ(
        ribbon->Invoke(loadId, IID_NULL, 0, DISPATCH_METHOD, &params, &picture, nullptr, nullptr),
        S_OK);
    VariantClear(&arg);
    IPicture* pic = nullptr;
    CHECK(
        picture.vt == VT_DISPATCH && picture.pdispVal &&
        SUCCEEDED(picture.pdispVal->QueryInterface(IID_IPicture, reinterpret_cast<void**>(&pic))));
    if (pic) {
      SHORT type = 0;
      OLE_XSIZE_HIMETRIC w = 0;
      pic->get_Type(&type);
      pic->get_Width(&w);
      CHECK_EQ(type, SHORT{PICTYPE_ICON});
      CHECK(w > 0);
      pic->Release();
    }
    VariantClear(&picture);
    // onAction(control): the control is an object of the host's.
    IDispatch* control = new testhost::DispObject("IRibbonControl");
    arg.vt = VT_DISPATCH;
    arg.pdispVal = control;
    CHECK(DialogWindow() == nullptr);
    CHECK_EQ(
        ribbon->Invoke(actionId, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr),
        S_OK);
    CHECK(DialogWindow() != nullptr);
    control->Release();
    ribbon->Release();
  }
  CHECK_EQ(addin->OnDisconnection(0, &custom), S_OK);
  CHECK(DialogWindow() == nullptr);
  addin->Release();
  app->Release();
  CHECK(TakeBoxes().empty());
}

// After the installer: the host of this bitness creates the add-in by its ProgID and loads
// the library of its own bitness from the installed folder `dir`, which connects and gives
// its ribbon.
void TestInstalled(const std::wstring& dir) {
  std::printf("== installed in %s\n", Narrow(dir.c_str()).c_str());
  IDTExtensibility2* addin = CreateAddin();
  CHECK(addin != nullptr);
  if (!addin) return;
  wchar_t path[MAX_PATH] = {};
  HMODULE lib = GetModuleHandleW(L"vantrel-addin.dll");
  if (lib) GetModuleFileNameW(lib, path, MAX_PATH);
#ifdef _WIN64
  const std::wstring want = dir + L"\\x64\\vantrel-addin.dll";
#else
  const std::wstring want = dir + L"\\x86\\vantrel-addin.dll";
#endif
  std::printf("   loaded %s\n", Narrow(path).c_str());
  CHECK(lstrcmpiW(path, want.c_str()) == 0);
  model::Application modelApp;
  modelApp.Open(fixture::FromText("text"));
  testhost::Bars bars;
  IDispatch* app = testhost::ServeApplication(modelApp, bars);
  SAFEARRAY* custom = nullptr;
  CHECK_EQ(addin->OnConnection(app, 1, nullptr, &custom), S_OK);
  CHECK_EQ(bars.bars.size(), size_t{1});
  IUnknown* ribbon = nullptr;
  CHECK_EQ(addin->QueryInterface(addin::win::IID_IRibbonExtensibility,
                                 reinterpret_cast<void**>(&ribbon)),
           S_OK);
  if (ribbon) ribbon->Release();
  CHECK_EQ(addin->OnDisconnection(0, &custom), S_OK);
  addin->Release();
  app->Release();
}

// Connects the add-in to a fresh application holding `text`, ticks every box, presses OK,
// and returns the dump and the boxes shown.
std::pair<std::string, std::vector<std::string>> RunThroughCom(const std::string& text,
                                                               long* calls = nullptr) {
  model::Application modelApp;
  modelApp.Open(fixture::FromText(text));
  testhost::Bars bars;
  bars.documentFolder = host::Utf16(gDocumentFolder);
  IDispatch* app = testhost::ServeApplication(modelApp, bars);
  IDTExtensibility2* addin = CreateAddin();
  if (!addin) return {};
  SAFEARRAY* custom = nullptr;
  CHECK_EQ(addin->OnConnection(app, 1, nullptr, &custom), S_OK);
  bool cancel = false;
  if (!bars.bars.empty() && !bars.bars.back()->controls.empty())
    testhost::FireClick(*bars.bars.back()->controls[0], cancel);
  HWND dlg = DialogWindow();
  CHECK(dlg != nullptr);
  std::string dump;
  if (dlg) {
    PressControl(dlg, addin::win::kIdSelectAll + 0);
    long before = testhost::DispObject::Calls();
    PressControl(dlg, IDOK);
    if (calls) *calls = testhost::DispObject::Calls() - before;
    auto doc = std::dynamic_pointer_cast<model::DocumentHost>(modelApp.ActiveDocument());
    dump = fixture::Dump(*doc->doc());
  }
  addin->OnDisconnection(0, &custom);
  addin->Release();
  app->Release();
  return {dump, TakeBoxes()};
}

std::pair<std::string, std::vector<std::string>> RunDirect(const std::string& text) {
  model::Application modelApp;
  modelApp.Open(fixture::FromText(text));
  DirectServices services;
  services.folder = gDocumentFolder;
  dialog::Frmaddin form(modelApp, services);
  form.CmdSelectAll_Click(0);
  form.OKButton_Click();
  auto doc = std::dynamic_pointer_cast<model::DocumentHost>(modelApp.ActiveDocument());
  return {fixture::Dump(*doc->doc()), TakeBoxes()};
}

void TestConvert(const std::string& name, const std::string& text) {
  auto direct = RunDirect(text);
  auto com = RunThroughCom(text);
  bool same = direct.first == com.first && direct.second == com.second;
  std::printf("   %-28s %s (%zu lines, %zu boxes)\n", name.c_str(), same ? "same" : "DIFFERENT",
              static_cast<size_t>(std::count(direct.first.begin(), direct.first.end(), '\n')),
              direct.second.size());
  CHECK(same);
  if (!same) {
    std::printf("--- direct\n%s\n--- through COM\n%s\n", direct.first.c_str(), com.first.c_str());
    for (auto& b : direct.second) std::printf("direct box: %s\n", b.c_str());
    for (auto& b : com.second) std::printf("COM box: %s\n", b.c_str());
  }
}

// A run of the conversion core through the add-in's COM host on the test host's Word, or
// directly on the model: one pass for each set of boxes, in order, on the same document.
std::string RunPasses(const std::string& text, const std::vector<std::vector<int>>& passes,
                      bool throughCom, bool wordRules = true) {
  model::Application modelApp;
  modelApp.Open(fixture::FromText(text));
  testhost::Bars bars;
  bars.wordRules = wordRules;
  IDispatch* served = throughCom ? testhost::ServeApplication(modelApp, bars) : nullptr;
  std::unique_ptr<host::Application> com = served ? host_com::WrapApplication(served) : nullptr;
  host::Application& app = com ? *com : modelApp;
  DirectServices services;
  for (const auto& boxes : passes) {
    dialog::Frmaddin form(app, services);
    form.Chk_Type.fill(0);
    for (int b : boxes) form.Chk_Type.at(static_cast<size_t>(b)) = 1;
    form.OKButton_Click();
  }
  com.reset();
  if (served) served->Release();
  auto doc = std::dynamic_pointer_cast<model::DocumentHost>(modelApp.ActiveDocument());
  return fixture::Dump(*doc->doc());
}

// Word's positions: a hyperlink's field code holds positions its text does not show, a cell's
// end mark reads as two characters. Documents that hold tables and links before the run
// (made by a first pass of the table and link steps) and markup after them convert through
// COM as on the model.
void TestPositions() {
  std::printf("== positions: Word's fields and cell marks through COM\n");
  const std::vector<int> all = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  const std::vector<int> tablesAndLinks = {0, 9};
  struct Case {
    const char* name;
    const char* text;
    std::vector<std::vector<int>> passes;
  };
  const Case cases[] = {
      {"table, then bold", "| a | b |\n|---|---|\n| 1 | 2 |\n\nSome **bold** text", {all}},
      {"links and a table before the run",
       "See [the site](http://example.com/a) first, [two](http://b.org \"tip\").\n\n"
       "| a | b |\n|---|---|\n| 1 | **2** [c](http://c.net) |\n\n"
       "Some **bold** and `code` text, ~~gone~~\n\n# Heading [x](http://e.org)\n\n"
       "- item *one*\n- item **two**\n\n| x |\n|---|\n| y |\n\nLast *line*",
       {tablesAndLinks, all}},
      {"footnotes, then markup",
       "Text[^1] and more[^b].\n\n**Bold** after\n\n[^1]: The note.\n"
       "[^b]: Another *one*.\n\nEnd `code`",
       {all}},
  };
  for (const Case& c : cases) {
    std::string direct = RunPasses(c.text, c.passes, false);
    std::string com = RunPasses(c.text, c.passes, true);
    bool same = direct == com;
    std::printf("   %-34s %s\n", c.name, same ? "same" : "DIFFERENT");
    CHECK(same);
    if (!same) std::printf("--- direct\n%s\n--- through COM\n%s\n", direct.c_str(), com.c_str());
  }
  TakeBoxes();
}

// Find as Word has it: a plain search doubles its carets and sets every option it relies on,
// whatever the user's last search left; after a run the user's settings are as they were.
void TestFind() {
  std::printf("== find: the user's settings, a plain search\n");
  const host_com::FindSettings user{u"user ^p", u"new", true, true,  true,
                                    true,       true,   true, false, 0};
  auto same = [](const host_com::FindSettings& a, const host_com::FindSettings& b) {
    return a.text == b.text && a.replacement == b.replacement && a.wildcards == b.wildcards &&
           a.matchCase == b.matchCase && a.wholeWord == b.wholeWord &&
           a.soundsLike == b.soundsLike && a.allWordForms == b.allWordForms &&
           a.format == b.format && a.forward == b.forward && a.wrap == b.wrap;
  };
  {
    model::Application modelApp;
    modelApp.Open(fixture::FromText("Some **bold** text[^1]\n\n[^1]: A note"));
    testhost::Bars bars;
    bars.find = user;
    IDispatch* served = testhost::ServeApplication(modelApp, bars);
    {
      auto app = host_com::WrapApplication(served);
      DirectServices services;
      dialog::Frmaddin form(*app, services);
      form.CmdSelectAll_Click(0);
      form.OKButton_Click();
    }
    CHECK(same(bars.find, user));
    CHECK(bars.findTexts.size() > 1);  // the run did search, or reset, in between
    served->Release();
  }
  {
    model::Application modelApp;
    modelApp.Open(fixture::FromText("a [^1] b ^ c"));
    testhost::Bars bars;
    bars.find = user;
    IDispatch* served = testhost::ServeApplication(modelApp, bars);
    {
      auto app = host_com::WrapApplication(served);
      auto doc = app->ActiveDocument();
      auto range = doc->Content();
      auto find = range->Find();
      find->SetText(u"[^1]");
      find->SetMatchWildcards(false);
      CHECK(find->Execute());
      CHECK(range->Start() == 2 && range->End() == 6);
      CHECK(!bars.findTexts.empty() && bars.findTexts.back() == u"[^^1]");
      CHECK(!bars.find.matchCase && !bars.find.wholeWord && !bars.find.soundsLike &&
            !bars.find.allWordForms && !bars.find.format && !bars.find.wildcards &&
            bars.find.forward);
      // The mode set after the text: the text goes again, as typed.
      auto wild = doc->Content()->Find();
      wild->SetText(u"[a^]");
      wild->SetMatchWildcards(true);
      CHECK(bars.findTexts.back() == u"[a^]");
    }
    CHECK(same(bars.find, user));  // the document let go: the user's settings back
    served->Release();
  }
  TakeBoxes();
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(Wide(path).c_str(), std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A remote picture in a run on Windows: AddinFolder ends in "\", the download message names
// the picture folder's path with "\" throughout, and the picture is written there (whole,
// then renamed into place) and embedded.
void TestDownloadPath() {
  std::printf("== download path\n");
  std::string folder = platform::ProgramFolder();
  CreateDirectoryW(Wide(folder + "\\images").c_str(), nullptr);
  std::string local = folder + "\\images\\photo.png";
  DeleteFileW(Wide(local).c_str());
  static const unsigned char kPng[] = {
      0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
      0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
      0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x44, 0x41, 0x54, 0x78,
      0x9C, 0x63, 0x00, 0x01, 0x00, 0x00, 0x05, 0x00, 0x01, 0x0D, 0x0A, 0x2D, 0xB4, 0x00,
      0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
  std::string png(reinterpret_cast<const char*>(kPng), sizeof kPng);
  const std::string url = "http://example.invalid/img/photo.png?size=large";
  fixture::FakeHttp http;
  http.replies[url] = fixture::FakeReply{std::to_string(png.size()), png, {}};
  platform::RecordingServices services;
  services.folder = folder;
  services.http = &http;
  model::Application modelApp;
  modelApp.Open(fixture::FromText("![photo](" + url + ")"));
  dialog::Frmaddin form(modelApp, services);
  form.Chk_Type.fill(0);
  form.Chk_Type[10] = 1;  // pictures
  form.OKButton_Click();
  CHECK(!form.AddinFolder.empty() && form.AddinFolder.back() == '\\');
  CHECK_EQ(form.AddinFolder.find('/'), std::string::npos);
  CHECK(!services.boxes.empty());
  if (!services.boxes.empty()) {
    const std::string& prompt = services.boxes[0].prompt;
    CHECK_EQ(prompt.substr(prompt.find("保存地址：") + std::string("保存地址：").size()), local);
  }
  CHECK_EQ(ReadFileBytes(local), png);
  auto doc = std::dynamic_pointer_cast<model::DocumentHost>(modelApp.ActiveDocument());
  CHECK_EQ(doc->doc()->objects().size(), size_t{2});  // the first is no object: ids count from 1
  DeleteFileW(Wide(local).c_str());
}

// md4c is compiled from its source by this build alone (the Linux one links Debian's library),
// so a wrong define, a missing file or another release would show only here. The answers
// are those of libmd4c 0.4.8 on Linux with the same flags.
struct ParseLog {
  std::string_view input;
  std::vector<std::string> events;
  bool outside = false;  // a piece of text not pointing into the input
};

// A block as the log shows it: its name, and on entering (detail given) what it carries.
std::string BlockEvent(MD_BLOCKTYPE type, void* detail) {
  static const char* const kAlign[] = {"default", "left", "center", "right"};
  switch (type) {
    case MD_BLOCK_DOC:
      return "doc";
    case MD_BLOCK_P:
      return "p";
    case MD_BLOCK_H:
      if (!detail) return "h";
      return "h " + std::to_string(static_cast<MD_BLOCK_H_DETAIL*>(detail)->level);
    case MD_BLOCK_TABLE: {
      if (!detail) return "table";
      auto* t = static_cast<MD_BLOCK_TABLE_DETAIL*>(detail);
      return "table " + std::to_string(t->col_count) + "x" + std::to_string(t->head_row_count) +
             "+" + std::to_string(t->body_row_count);
    }
    case MD_BLOCK_THEAD:
      return "thead";
    case MD_BLOCK_TBODY:
      return "tbody";
    case MD_BLOCK_TR:
      return "tr";
    case MD_BLOCK_TH:
    case MD_BLOCK_TD: {
      std::string name = type == MD_BLOCK_TH ? "th" : "td";
      if (!detail) return name;
      return name + " " + kAlign[static_cast<MD_BLOCK_TD_DETAIL*>(detail)->align];
    }
    default:
      return "block " + std::to_string(type);
  }
}

std::string SpanEvent(MD_SPANTYPE type) {
  switch (type) {
    case MD_SPAN_EM:
      return "em";
    case MD_SPAN_STRONG:
      return "strong";
    default:
      return "span " + std::to_string(type);
  }
}

void TestParser() {
  std::printf("== parse: md4c\n");
  // A heading and a table through the callbacks: the blocks, their details (level, columns
  // and rows, alignment), the spans, and the text handed back as pieces of the input.
  const std::string text = "# Title *one*\n\n| a | b |\n|---|:-:|\n| 1 | **2** |\n";
  ParseLog log{text, {}};
  MD_PARSER parser{};
  parser.flags = MD_DIALECT_GITHUB;
  parser.enter_block = [](MD_BLOCKTYPE t, void* d, void* u) {
    static_cast<ParseLog*>(u)->events.push_back("+" + BlockEvent(t, d));
    return 0;
  };
  parser.leave_block = [](MD_BLOCKTYPE t, void*, void* u) {
    static_cast<ParseLog*>(u)->events.push_back("-" + BlockEvent(t, nullptr));
    return 0;
  };
  parser.enter_span = [](MD_SPANTYPE t, void*, void* u) {
    static_cast<ParseLog*>(u)->events.push_back("+" + SpanEvent(t));
    return 0;
  };
  parser.leave_span = [](MD_SPANTYPE t, void*, void* u) {
    static_cast<ParseLog*>(u)->events.push_back("-" + SpanEvent(t));
    return 0;
  };
  parser.text = [](MD_TEXTTYPE, const MD_CHAR* t, MD_SIZE n, void* u) {
    auto* l = static_cast<ParseLog*>(u);
    if (t < l->input.data() || t + n > l->input.data() + l->input.size()) l->outside = true;
    l->events.push_back("'" + std::string(t, n) + "'");
    return 0;
  };
  CHECK_EQ(md_parse(text.data(), static_cast<MD_SIZE>(text.size()), &parser, &log), 0);
  CHECK(!log.outside);
  const std::vector<std::string> want = {
      "+doc",         "+h 1",   "'Title '",   "+em",         "'one'",  "-em",     "-h",
      "+table 2x1+1", "+thead", "+tr",        "+th default", "'a'",    "-th",     "+th center",
      "'b'",          "-th",    "-tr",        "-thead",      "+tbody", "+tr",     "+td default",
      "'1'",          "-td",    "+td center", "+strong",     "'2'",    "-strong", "-td",
      "-tr",          "-tbody", "-table",     "-doc"};
  CHECK_EQ(log.events.size(), want.size());
  for (size_t i = 0; i < want.size() && i < log.events.size(); ++i)
    CHECK_EQ(log.events[i], want[i]);

  // md_html (md4c-html.c), with the entity table (entity.c) and the UTF-8 build's Unicode
  // case folding of link labels: an ASCII build would leave [ä] and [ǅ] unmatched.
  struct Case {
    const char* markdown;
    const char* html;
  };
  for (const Case& c : {
           Case{"# Title *one*\n\n| a | b |\n|---|:-:|\n| 1 | **2** |\n",
                "<h1>Title <em>one</em></h1>\n<table>\n<thead>\n<tr>\n<th>a</th>\n"
                "<th align=\"center\">b</th>\n</tr>\n</thead>\n<tbody>\n<tr>\n<td>1</td>\n"
                "<td align=\"center\"><strong>2</strong></td>\n</tr>\n</tbody>\n</table>\n"},
           Case{"&copy; &ne; &#x4E2D; &bogus;", "<p>\u00A9 \u2260 \u4E2D &amp;bogus;</p>\n"},
           Case{"[\u00E4] and [\u01C5]\n\n[\u00C4]: /umlaut\n[\u01C6]: /dz",
                "<p><a href=\"/umlaut\">\u00E4</a> and <a href=\"/dz\">\u01C5</a></p>\n"},
           Case{"~~gone~~ www.example.com\n- [x] done",
                "<p><del>gone</del> <a href=\"http://www.example.com\">www.example.com</a></p>\n"
                "<ul>\n<li class=\"task-list-item\"><input type=\"checkbox\" "
                "class=\"task-list-item-checkbox\" disabled checked>done</li>\n</ul>\n"},
       }) {
    std::string html;
    int rc = md_html(
        c.markdown, static_cast<MD_SIZE>(std::strlen(c.markdown)),
        [](const MD_CHAR* t, MD_SIZE n, void* u) { static_cast<std::string*>(u)->append(t, n); },
        &html, MD_DIALECT_GITHUB, 0);
    CHECK_EQ(rc, 0);
    CHECK_EQ(html, std::string(c.html));
  }
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(Wide(path).c_str(), std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  std::string s = ss.str();
  // The fixture builder splits on '\n'.
  std::string out;
  for (char c : s)
    if (c != '\r') out += c;
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  InitializeCriticalSection(&gBoxesLock);
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  std::thread watcher(WatchBoxes);
  std::string mode = argc > 1 ? Narrow(argv[1]) : "connect";
  if (mode == "connect") {
    TestConnect();
    TestRibbon();
    TestDownloadPath();
  } else if (mode == "refuse") {
    TestRefuse();
  } else if (mode == "hold" && argc > 3) {
    // Holds a file as a word processor holds the library it loaded, until `stop` exists.
    HMODULE lib = LoadLibraryExW(argv[2], nullptr, DONT_RESOLVE_DLL_REFERENCES);
    HANDLE h =
        CreateFileW(argv[2], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    std::printf("   holding %s\n", Narrow(argv[2]).c_str());
    std::fflush(stdout);
    for (int i = 0; i < 1200 && GetFileAttributesW(argv[3]) == INVALID_FILE_ATTRIBUTES; ++i)
      Sleep(100);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    if (lib) FreeLibrary(lib);
  } else if (mode == "installed" && argc > 2) {
    TestInstalled(argv[2]);
  } else if (mode == "positions") {
    TestPositions();
    TestFind();
  } else if (mode == "parse") {
    TestParser();
  } else if (mode == "calls") {
    // A document of n blocks, each a heading, a paragraph with emphasis and code, a list and
    // a table: four to eight paragraphs per block.
    std::printf("== calls: host calls of a conversion through COM\n");
    for (int i = 2; i < argc; ++i) {
      int n = std::stoi(Narrow(argv[i]));
      std::string text;
      for (int k = 0; k < n; ++k)
        text += "## Part " + std::to_string(k) + "\nSome **bold** and *italic* text with `code` " +
                "in it.\n- one\n- two\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n";
      long calls = 0;
      testhost::DispObject::ForgetCallsByMember();
      std::string dump = RunThroughCom(text, &calls).first;
      std::string direct = RunDirect(text).first;
      CHECK(dump == direct);
      if (dump != direct && std::getenv("VANTREL_DUMP_DIFF")) {
        std::FILE* a = std::fopen("com.txt", "wb");
        std::fputs(dump.c_str(), a);
        std::fclose(a);
        a = std::fopen("direct.txt", "wb");
        std::fputs(direct.c_str(), a);
        std::fclose(a);
      }
      long paragraphs = static_cast<long>(std::count(dump.begin(), dump.end(), '\n')) + 1;
      std::printf("   %6ld paragraphs: %9ld calls, %.2f per paragraph\n", paragraphs, calls,
                  static_cast<double>(calls) / static_cast<double>(paragraphs));
      if (i + 1 == argc) {  // where the largest document's calls go
        auto members = testhost::DispObject::CallsByMember();
        for (size_t m = 0; m < members.size() && m < 10; ++m)
          std::printf("         %-28s %9ld\n", members[m].first.c_str(), members[m].second);
      }
    }
  } else if (mode == "dump") {
    // The result through COM, for reading by eye.
    for (int i = 2; i < argc; ++i)
      std::fputs(RunThroughCom(ReadFile(Narrow(argv[i]))).first.c_str(), stdout);
  } else if (mode == "convert") {
    std::printf("== convert: through COM against the direct run\n");
    // The documents stand saved in this folder: relative pictures resolve there, whatever
    // the process's own folder.
    if (argc > 2) {
      wchar_t full[MAX_PATH] = {};
      GetFullPathNameW(argv[2], MAX_PATH, full, nullptr);
      gDocumentFolder = Narrow(full);
    }
    for (int i = 3; i < argc; ++i) {
      std::string path = Narrow(argv[i]);
      TestConvert(path.substr(path.find_last_of("/\\") + 1), ReadFile(path));
    }
  }
  ForgetMachineClass();
  gWatching = false;
  watcher.join();
  CoUninitialize();
  std::printf("%d checks, %d failures\n", gChecks, gFailures);
  return gFailures == 0 ? 0 : 1;
}
