// The library's four entry points as an in-process COM server: the class object of
// Vantrel.Connect, unloading, and per-user registration of the class and the add-in.
#include "platform/win/windows_lean.h"

#include <string>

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

// Keys below HKEY_CURRENT_USER: the user's own classes and the host's add-in list, so that
// registering needs no administrator rights.
const std::wstring kClassesKey = L"Software\\Classes\\";
const std::wstring kClsidKey = kClassesKey + L"CLSID\\" + kClsidText;
const std::wstring kProgIdKey = kClassesKey + kProgId;
std::wstring AddinKey() {
  // The host's add-in root, below HKEY_CURRENT_USER as the registration record names it.
  std::wstring root = platform::win::Wide(kRegistration.registryRoot);
  const std::wstring hkcu = L"HKEY_CURRENT_USER\\";
  if (root.rfind(hkcu, 0) == 0) root = root.substr(hkcu.size());
  return root + L"\\Addins\\" + platform::win::Wide(kRegistration.progId);
}

LONG SetString(HKEY key, const wchar_t* name, const std::wstring& value) {
  return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                        static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

// Creates `path` below HKEY_CURRENT_USER and sets its default value (when given).
LONG WriteKey(const std::wstring& path, const std::wstring* defaultValue, HKEY* keep = nullptr) {
  HKEY key = nullptr;
  LONG rc = RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_WRITE, nullptr, &key, nullptr);
  if (rc != ERROR_SUCCESS) return rc;
  if (defaultValue) rc = SetString(key, nullptr, *defaultValue);
  if (keep && rc == ERROR_SUCCESS)
    *keep = key;
  else
    RegCloseKey(key);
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
  if (rc == ERROR_SUCCESS) rc = WriteKey(AddinKey(), nullptr, &addin);
  if (rc == ERROR_SUCCESS) {
    rc = SetString(addin, L"FriendlyName", platform::win::Wide(kRegistration.friendlyName));
    if (rc == ERROR_SUCCESS) rc = SetString(addin, L"Description", description);
    DWORD load = static_cast<DWORD>(kRegistration.loadBehavior);
    if (rc == ERROR_SUCCESS)
      rc = RegSetValueExW(addin, L"LoadBehavior", 0, REG_DWORD, reinterpret_cast<BYTE*>(&load),
                          sizeof load);
    RegCloseKey(addin);
  }
  return FromWin32(rc);
}

// Removes a key with everything below it; a key that is not there is no failure.
LONG RemoveKey(const std::wstring& path) {
  LONG rc = RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str());
  if (rc == ERROR_FILE_NOT_FOUND || rc == ERROR_PATH_NOT_FOUND) return ERROR_SUCCESS;
  if (rc != ERROR_SUCCESS) return rc;
  rc = RegDeleteKeyW(HKEY_CURRENT_USER, path.c_str());
  return rc == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : rc;
}

HRESULT Unregister() {
  LONG rc = RemoveKey(AddinKey());
  LONG rc2 = RemoveKey(kClsidKey);
  LONG rc3 = RemoveKey(kProgIdKey);
  if (rc == ERROR_SUCCESS) rc = rc2;
  if (rc == ERROR_SUCCESS) rc = rc3;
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
