/*
 * Turns COM calls from the host into calls on the connection logic, whether they come through the
 * vtable or by name and DISPID. Late-bound calls resolve a name in GetIDsOfNames and then reach
 * Invoke, which unpacks the arguments and forwards to the same methods a vtable caller uses.
 * OnConnection wraps the host's application object and lends the wrapper to the dialog, the
 * services and the connection logic; disconnection takes it back from them. Failures caught on the
 * way become E_FAIL, with their text left as the thread's error information.
 */
#include "addin/win/connect_com.h"

#include "addin/win/ribbon.h"
#include "host_com/com_host.h"
#include "platform/win/wide.h"

namespace addin::win {

// DllCanUnloadNow answers S_OK only while both counts are zero; each ConnectObject holds one in
// gObjects for its whole life.
std::atomic<long> gObjects{0};
std::atomic<long> gLocks{0};

namespace {

// A failure that goes back to the host: its text as the thread's error information, so
// that the host can say why the add-in did not connect.
HRESULT Report(const std::string& text) {
  // The result is E_FAIL even when no error object can be made, so only the text can get lost.
  // SetErrorInfo takes its own reference, hence both releases here.
  ICreateErrorInfo* create = nullptr;
  if (SUCCEEDED(CreateErrorInfo(&create)) && create) {
    std::wstring w = platform::win::Wide(text);
    create->SetGUID(IID_IDTExtensibility2);
    create->SetSource(const_cast<LPOLESTR>(kProgId));
    create->SetDescription(w.data());
    IErrorInfo* info = nullptr;
    if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)))) {
      SetErrorInfo(0, info);
      info->Release();
    }
    create->Release();
  }
  return E_FAIL;
}

struct Member {
  const wchar_t* name;
  DISPID id;
};
constexpr Member kMembers[] = {
    {L"OnConnection", kDispidOnConnection},       {L"OnDisconnection", kDispidOnDisconnection},
    {L"OnAddInsUpdate", kDispidOnAddInsUpdate},   {L"OnStartupComplete", kDispidOnStartupComplete},
    {L"OnBeginShutdown", kDispidOnBeginShutdown}, {L"GetCustomUI", kDispidGetCustomUI},
    {kRibbonOnAction, kDispidOnVantrelButton},    {kRibbonLoadImage, kDispidLoadVantrelImage},
};

}  // namespace

// refs_ starts at 1, so whoever creates the object owns a reference and must release it. connect_
// keeps references to services_ and frmaddin_, which are declared before it and so already exist.
ConnectObject::ConnectObject() : connect_(std::make_unique<addin::Connect>(services_, frmaddin_)) {
  ++gObjects;
}

ConnectObject::~ConnectObject() {
  // The connection first: it unhooks the button's click from us.
  connect_.reset();
  // wdApp_ is declared after the dialog and the services, so it is destroyed before them; clearing
  // their pointers keeps them from holding a dead wrapper.
  frmaddin_.SetApplication(nullptr);
  services_.SetApplication(nullptr);
  --gObjects;
}

HRESULT STDMETHODCALLTYPE ConnectObject::QueryInterface(REFIID riid, void** out) {
  if (!out) return E_POINTER;
  // Both bases derive from IDispatch, so a cast has to pick one. IUnknown must give the same
  // pointer on each query, as COM compares identity by it.
  if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IDTExtensibility2) {
    *out = static_cast<IDTExtensibility2*>(this);
    AddRef();
    return S_OK;
  }
  if (riid == IID_IRibbonExtensibility) {
    *out = static_cast<IRibbonExtensibility*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE ConnectObject::AddRef() { return ++refs_; }

ULONG STDMETHODCALLTYPE ConnectObject::Release() {
  // The count is copied first because refs_ no longer exists after the delete.
  ULONG n = --refs_;
  if (n == 0) delete this;
  return n;
}

HRESULT STDMETHODCALLTYPE ConnectObject::GetTypeInfoCount(UINT* n) {
  if (!n) return E_POINTER;
  *n = 0;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE ConnectObject::GetTypeInfo(UINT, LCID, ITypeInfo** out) {
  if (out) *out = nullptr;
  return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE ConnectObject::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                                       DISPID* ids) {
  if (!names || !ids) return E_POINTER;
  HRESULT hr = S_OK;
  // Only the first name is a member; the rest name arguments, which are not supported.
  // {"onconnection", "Application"} gives {1, DISPID_UNKNOWN} and DISP_E_UNKNOWNNAME, as case is
  // ignored.
  for (UINT i = 0; i < count; ++i) {
    ids[i] = DISPID_UNKNOWN;
    if (i == 0)
      for (const Member& m : kMembers)
        if (lstrcmpiW(names[i], m.name) == 0) ids[i] = m.id;
    if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
  }
  return hr;
}

HRESULT STDMETHODCALLTYPE ConnectObject::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params,
                                                VARIANT* result, EXCEPINFO*, UINT*) {
  if (result) VariantInit(result);
  // With three arguments, arg(0) reads rgvarg[2]; an index past the count gives null.
  UINT n = params ? params->cArgs : 0;
  // Arguments arrive last first.
  auto arg = [&](UINT i) -> VARIANT* { return i < n ? &params->rgvarg[n - 1 - i] : nullptr; };
  // The pointer is borrowed from the caller's arguments, without AddRef; a missing argument or
  // another type counts as null.
  auto dispatchArg = [&](UINT i) -> IDispatch* {
    VARIANT* v = arg(i);
    if (!v) return nullptr;
    if (v->vt == VT_DISPATCH) return v->pdispVal;
    if (v->vt == (VT_DISPATCH | VT_BYREF)) return *v->ppdispVal;
    return nullptr;
  };
  // A missing or unconvertible argument counts as 0. The converted VT_I4 owns nothing, so it needs
  // no VariantClear.
  auto intArg = [&](UINT i) -> int {
    VARIANT* v = arg(i);
    VARIANT c;
    VariantInit(&c);
    if (!v || FAILED(VariantChangeType(&c, v, 0, VT_I4))) return 0;
    return c.lVal;
  };
  switch (id) {
    case kDispidOnConnection:
      return OnConnection(dispatchArg(0), intArg(1), dispatchArg(2), nullptr);
    case kDispidOnDisconnection:
      return OnDisconnection(intArg(0), nullptr);
    case kDispidOnAddInsUpdate:
    case kDispidOnStartupComplete:
    case kDispidOnBeginShutdown:
      return S_OK;
    case kDispidGetCustomUI: {
      VARIANT* v = arg(0);
      BSTR xml = nullptr;
      HRESULT hr = GetCustomUI(v && v->vt == VT_BSTR ? v->bstrVal : nullptr, &xml);
      // The string passes to the caller with the result; without one it is freed here.
      if (SUCCEEDED(hr) && result) {
        result->vt = VT_BSTR;
        result->bstrVal = xml;
      } else {
        SysFreeString(xml);
      }
      return hr;
    }
    case kDispidOnVantrelButton:  // onAction(control): the control is not needed
      try {
        connect_->RibbonButton_Click();
        return S_OK;
      } catch (const std::exception& e) {
        return Report(e.what());
      }
    case kDispidLoadVantrelImage: {  // loadImage(imageId): the one picture
      IDispatch* picture = RibbonPicture();
      if (!picture) return E_FAIL;
      // The picture's reference moves into the result, or is released when the caller wants none.
      if (!result) {
        picture->Release();
        return S_OK;
      }
      result->vt = VT_DISPATCH;
      result->pdispVal = picture;
      return S_OK;
    }
    default:
      return DISP_E_MEMBERNOTFOUND;
  }
}

HRESULT STDMETHODCALLTYPE ConnectObject::OnConnection(IDispatch* Application, int ConnectMode,
                                                      IDispatch*, SAFEARRAY**) {
  try {
    // Any automation object serves as the application here: every call is late-bound, so
    // one that lacks a member fails at that call, as an early-bound one would at the cast.
    wdApp_ = Application ? host_com::WrapApplication(Application) : nullptr;
    // A null application is not refused here: App() throws in the connection logic, and the host
    // gets E_FAIL.
    frmaddin_.SetApplication(wdApp_.get());
    services_.SetApplication(wdApp_.get());
    connect_->AddinInstance_OnConnection(wdApp_.get(), ConnectMode);
    return S_OK;
  } catch (const std::exception& e) {
    return Report(e.what());
  } catch (...) {
    return Report("OnConnection");
  }
}

HRESULT STDMETHODCALLTYPE ConnectObject::OnDisconnection(int RemoveMode, SAFEARRAY**) {
  try {
    // This comes before the pointers are cleared, since it unloads the dialog and deletes the bar
    // through the application. wdApp_ itself stays until the next connection or destruction.
    connect_->AddinInstance_OnDisconnection(RemoveMode);
    // The run and the button no longer reach the host through us.
    frmaddin_.SetApplication(nullptr);
    services_.SetApplication(nullptr);
    return S_OK;
  } catch (const std::exception& e) {
    return Report(e.what());
  } catch (...) {
    return Report("OnDisconnection");
  }
}

HRESULT STDMETHODCALLTYPE ConnectObject::GetCustomUI(BSTR, BSTR* RibbonXml) {
  // The window kind is ignored, so each window gets the same XML; the caller frees the string.
  if (!RibbonXml) return E_POINTER;
  *RibbonXml = SysAllocString(addin::win::RibbonXml().c_str());
  return *RibbonXml ? S_OK : E_OUTOFMEMORY;
}

HRESULT STDMETHODCALLTYPE ConnectObject::OnAddInsUpdate(SAFEARRAY**) { return S_OK; }
HRESULT STDMETHODCALLTYPE ConnectObject::OnStartupComplete(SAFEARRAY**) { return S_OK; }
HRESULT STDMETHODCALLTYPE ConnectObject::OnBeginShutdown(SAFEARRAY**) { return S_OK; }

}  // namespace addin::win
