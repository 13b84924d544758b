// The library's four entry points as an in-process COM server: the class object of
// Vantrel.Connect, unloading, and per-user registration of the class and the add-in.
#include "platform/win/windows_lean.h"

#include <cwchar>
#include <string>
#include <vector>

#include "addin/registration.h"
#include "addin/win/connect_com.h"
#include "platform/win/wide.h"

namespace addin::win {
namespace {

HMODULE gModule = nullptr;

class ClassFactory : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IClassFactory) {
      *out = static_cast<IClassFactory*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // The factory is static: it lives as long as the library.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    ConnectObject* obj = nullptr;
    try {
      obj = new ConnectObject();
    } catch (...) {
      return E_OUTOFMEMORY;
    }
    HRESULT hr = obj->QueryInterface(riid, out);
    obj->Release();
    return hr;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
    if (lock)
      ++gLocks;
    else
      --gLocks;
    return S_OK;
  }
};

ClassFactory gFactory;

// Keys below HKEY_CURRENT_USER: the user's own classes and the hosts' add-in lists, so that
// registering needs no administrator rights.
//
// The class's keys go into the registry view of this library's bitness: a 64-bit host looks
// for its in-process server in the 64-bit view, a 32-bit one (32-bit Word, WPS) in the 32-bit
// view, so the two libraries stand side by side under one CLSID. The ProgID, Word's add-in key
// and WPS's allow-list are shared by both views: they stay until the last of the two goes.
constexpr REGSAM kOwnView = sizeof(void*) == 8 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY;
constexpr REGSAM kOtherView = sizeof(void*) == 8 ? KEY_WOW64_32KEY : KEY_WOW64_64KEY;

const std::wstring kClassesKey = L"Software\\Classes\\";
const std::wstring kClsidKey = kClassesKey + L"CLSID\\" + kClsidText;
const std::wstring kProgIdKey = kClassesKey + kProgId;
// Under the ProgID: the topmost keys that registration created on the way to the hosts'
// entries, so that unregistration removes what it made and leaves what it found.
constexpr const wchar_t* kCreatedValue = L"CreatedKeys";

std::wstring Below(const char* key) {
  // A key of the registration record, below HKEY_CURRENT_USER.
  std::wstring root = platform::win::Wide(key);
  const std::wstring hkcu = L"HKEY_CURRENT_USER\\";
  if (root.rfind(hkcu, 0) == 0) root = root.substr(hkcu.size());
  return root;
}
std::wstring AddinsKey() { return Below(kRegistration.registryRoot) + L"\\Addins"; }
std::wstring AddinKey() { return AddinsKey() + L"\\" + platform::win::Wide(kRegistration.progId); }
std::wstring WpsKey() { return Below(kRegistration.wpsAllowList); }

std::wstring Parent(const std::wstring& path) {
  size_t cut = path.rfind(L'\\');
  return cut == std::wstring::npos ? std::wstring() : path.substr(0, cut);
}

LONG SetString(HKEY key, const wchar_t* name, const std::wstring& value) {
  return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                        static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

bool Exists(const std::wstring& path, REGSAM view = kOwnView) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ | view, &key) != ERROR_SUCCESS)
    return false;
  RegCloseKey(key);
  return true;
}

// The names registration recorded as created by it.
std::vector<std::wstring> CreatedKeys() {
  std::vector<std::wstring> out;
  std::wstring buf(4096, L'\0');
  DWORD size = static_cast<DWORD>(buf.size() * sizeof(wchar_t));
  if (RegGetValueW(HKEY_CURRENT_USER, kProgIdKey.c_str(), kCreatedValue, RRF_RT_REG_MULTI_SZ,
                   nullptr, buf.data(), &size) != ERROR_SUCCESS)
    return out;
  for (const wchar_t* p = buf.c_str(); *p; p += wcslen(p) + 1) out.emplace_back(p);
  return out;
}

LONG RecordCreated(const std::wstring& top) {
  std::vector<std::wstring> all = CreatedKeys();
  for (const auto& k : all)
    if (lstrcmpiW(k.c_str(), top.c_str()) == 0) return ERROR_SUCCESS;
  all.push_back(top);
  std::wstring blob;
  for (const auto& k : all) blob += k + L'\0';
  blob += L'\0';
  return RegSetKeyValueW(HKEY_CURRENT_USER, kProgIdKey.c_str(), kCreatedValue, REG_MULTI_SZ,
                         blob.data(), static_cast<DWORD>(blob.size() * sizeof(wchar_t)));
}

// Creates `path` below HKEY_CURRENT_USER and sets its default value (when given). With
// `track`, the topmost key that did not exist before is recorded under the ProgID.
LONG WriteKey(const std::wstring& path, const std::wstring* defaultValue, HKEY* keep = nullptr,
              bool track = false) {
  std::wstring top;
  if (track)
    for (std::wstring p = path; !p.empty() && !Exists(p); p = Parent(p)) top = p;
  HKEY key = nullptr;
  LONG rc = RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_WRITE | kOwnView, nullptr, &key, nullptr);
  if (rc != ERROR_SUCCESS) return rc;
  if (defaultValue) rc = SetString(key, nullptr, *defaultValue);
  if (keep && rc == ERROR_SUCCESS)
    *keep = key;
  else
    RegCloseKey(key);
  if (rc == ERROR_SUCCESS && !top.empty()) rc = RecordCreated(top);
  return rc;
}

std::wstring ModulePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(gModule, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

HRESULT FromWin32(LONG rc) { return rc == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(rc); }

HRESULT Register() {
  std::wstring path = ModulePath();
  if (path.empty()) return HRESULT_FROM_WIN32(GetLastError());
  const std::wstring progId = kProgId;
  const std::wstring clsid = kClsidText;
  const std::wstring description = platform::win::Wide(kRegistration.description);
  const std::wstring apartment = L"Apartment";
  LONG rc = WriteKey(kClsidKey, &description);
  HKEY server = nullptr;
  if (rc == ERROR_SUCCESS) rc = WriteKey(kClsidKey + L"\\InprocServer32", &path, &server);
  if (rc == ERROR_SUCCESS) {
    rc = SetString(server, L"ThreadingModel", apartment);
    RegCloseKey(server);
  }
  if (rc == ERROR_SUCCESS) rc = WriteKey(kClsidKey + L"\\ProgID", &progId);
  if (rc == ERROR_SUCCESS) rc = WriteKey(kProgIdKey, &description);
  if (rc == ERROR_SUCCESS) rc = WriteKey(kProgIdKey + L"\\CLSID", &clsid);
  HKEY addin = nullptr;
  if (rc == ERROR_SUCCESS) rc = WriteKey(AddinKey(), nullptr, &addin, true);
  if (rc == ERROR_SUCCESS) {
    rc = SetString(addin, L"FriendlyName", platform::win::Wide(kRegistration.friendlyName));
    if (rc == ERROR_SUCCESS) rc = SetString(addin, L"Description", description);
    DWORD load = static_cast<DWORD>(kRegistration.loadBehavior);
    if (rc == ERROR_SUCCESS)
      rc = RegSetValueExW(addin, L"LoadBehavior", 0, REG_DWORD, reinterpret_cast<BYTE*>(&load),
                          sizeof load);
    RegCloseKey(addin);
  }
  HKEY wps = nullptr;
  if (rc == ERROR_SUCCESS) rc = WriteKey(WpsKey(), nullptr, &wps, true);
  if (rc == ERROR_SUCCESS) {
    rc = SetString(wps, kProgId, L"");
    RegCloseKey(wps);
  }
  return FromWin32(rc);
}

// Removes a key with everything below it; a key that is not there is no failure.
LONG RemoveKey(const std::wstring& path, REGSAM view = kOwnView) {
  HKEY key = nullptr;
  LONG rc = RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_ALL_ACCESS | view, &key);
  if (rc == ERROR_FILE_NOT_FOUND || rc == ERROR_PATH_NOT_FOUND) return ERROR_SUCCESS;
  if (rc != ERROR_SUCCESS) return rc;
  rc = RegDeleteTreeW(key, nullptr);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS) return rc;
  rc = RegDeleteKeyExW(HKEY_CURRENT_USER, path.c_str(), view, 0);
  return rc == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : rc;
}

bool IsEmpty(const std::wstring& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return false;
  DWORD subkeys = 0, values = 0;
  LONG rc = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values,
                             nullptr, nullptr, nullptr, nullptr);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS && subkeys == 0 && values == 0;
}

// Removes `path` and its parents while they are empty, up to `top`, the topmost key that
// registration created on the way; a key someone has put something into since stays.
void Prune(std::wstring path, const std::wstring& top) {
  const size_t n = top.size();
  if (path.size() < n || _wcsnicmp(path.c_str(), top.c_str(), n) != 0 ||
      (path.size() > n && path[n] != L'\\'))
    return;
  for (; path.size() >= n && IsEmpty(path); path = Parent(path))
    if (RegDeleteKeyW(HKEY_CURRENT_USER, path.c_str()) != ERROR_SUCCESS) return;
}

HRESULT Unregister() {
  LONG rc = RemoveKey(kClsidKey);
  // The other bitness still registered: the entries both share stay for it.
  if (rc != ERROR_SUCCESS || Exists(kClsidKey + L"\\InprocServer32", kOtherView))
    return FromWin32(rc);
  std::vector<std::wstring> created = CreatedKeys();
  rc = RemoveKey(AddinKey());
  LONG rcWps = RegDeleteKeyValueW(HKEY_CURRENT_USER, WpsKey().c_str(), kProgId);
  if (rcWps == ERROR_FILE_NOT_FOUND || rcWps == ERROR_PATH_NOT_FOUND) rcWps = ERROR_SUCCESS;
  for (const auto& top : created) {
    Prune(AddinsKey(), top);
    Prune(WpsKey(), top);
  }
  LONG rcProgId = RemoveKey(kProgIdKey);
  if (rc == ERROR_SUCCESS) rc = rcWps;
  if (rc == ERROR_SUCCESS) rc = rcProgId;
  return FromWin32(rc);
}

}  // namespace
}  // namespace addin::win

using namespace addin::win;

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    gModule = instance;
    DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}

extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID riid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (clsid != CLSID_VantrelConnect) return CLASS_E_CLASSNOTAVAILABLE;
  return gFactory.QueryInterface(riid, out);
}

extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow() {
  return gObjects == 0 && gLocks == 0 ? S_OK : S_FALSE;
}

extern "C" HRESULT STDAPICALLTYPE DllRegisterServer() { return Register(); }

extern "C" HRESULT STDAPICALLTYPE DllUnregisterServer() { return Unregister(); }
