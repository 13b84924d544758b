// The host's command bars and their buttons, a button's clicks arriving through an event
// sink of ours.
#include "host_com/com_host.h"

#include <ocidl.h>

#include <atomic>
#include <string>
#include <utility>

#include "host/commandbars.h"
#include "host_com/com_object.h"

namespace host_com {

// {000C0351-0000-0000-C000-000000000046}
const IID DIID_CommandBarButtonEvents = {
    0x000C0351, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

namespace {

class ComButton;

// The button's event sink: the host calls Click on it through the button's connection point.
class ClickSink final : public IDispatch {
 public:
  explicit ClickSink(host::CommandBarButton::ClickHandler handler) : handler_(std::move(handler)) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == DIID_CommandBarButtonEvents) {
      *out = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override {
    if (n) *n = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                          DISPID* ids) override {
    bool all = true;
    for (UINT i = 0; i < count; ++i) {
      ids[i] = i == 0 && lstrcmpiW(names[i], L"Click") == 0 ? kDispidClick : DISPID_UNKNOWN;
      all = all && ids[i] != DISPID_UNKNOWN;
    }
    return all ? S_OK : DISP_E_UNKNOWNNAME;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*,
                                   EXCEPINFO*, UINT*) override;

  void Detach() { handler_ = nullptr; }

 private:
  std::atomic<ULONG> refs_{1};
  host::CommandBarButton::ClickHandler handler_;
};

// A button's properties, without its events: what the host passes to Click for the
// handler's Ctrl argument, and what ComButton adds the events to.
class CtrlButton : public host::CommandBarButton, public ComObject {
 public:
  using ComObject::ComObject;
  int Style() override { return d_.GetLong(L"Style"); }
  void SetStyle(int v) override { d_.Put(L"Style", V::Long(v)); }
  std::string Caption() override { return host::Utf8(d_.GetText(L"Caption")); }
  void SetCaption(const std::string& v) override { d_.Put(L"Caption", T8(v)); }
  int FaceId() override { return d_.GetLong(L"FaceId"); }
  void SetFaceId(int v) override { d_.Put(L"FaceId", V::Long(v)); }
  std::string TooltipText() override { return host::Utf8(d_.GetText(L"TooltipText")); }
  void SetTooltipText(const std::string& v) override { d_.Put(L"TooltipText", T8(v)); }
  void Execute() override { d_.Call(L"Execute"); }
  void SetClickHandler(ClickHandler) override {}
};

class ComButton : public CtrlButton {
 public:
  using CtrlButton::CtrlButton;
  ~ComButton() override { Unadvise(); }

  // The button's events arrive through its connection point, as for a button declared
  // WithEvents: one sink per button, replaced when the handler changes.
  void SetClickHandler(ClickHandler handler) override {
    Unadvise();
    if (!handler) return;
    IConnectionPointContainer* cpc = nullptr;
    HRESULT hr =
        d_.get()->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&cpc));
    if (FAILED(hr) || !cpc) Fail(hr, nullptr, L"IConnectionPointContainer");
    IConnectionPoint* cp = nullptr;
    hr = cpc->FindConnectionPoint(DIID_CommandBarButtonEvents, &cp);
    cpc->Release();
    if (FAILED(hr) || !cp) Fail(hr, nullptr, L"FindConnectionPoint");
    auto* sink = new ClickSink(std::move(handler));
    DWORD cookie = 0;
    hr = cp->Advise(sink, &cookie);
    if (FAILED(hr)) {
      sink->Release();
      cp->Release();
      Fail(hr, nullptr, L"Advise");
    }
    point_ = cp;
    sink_ = sink;
    cookie_ = cookie;
  }

 private:
  void Unadvise() {
    if (sink_) sink_->Detach();
    if (point_) {
      point_->Unadvise(cookie_);
      point_->Release();
      point_ = nullptr;
    }
    if (sink_) {
      sink_->Release();
      sink_ = nullptr;
    }
  }

  IConnectionPoint* point_ = nullptr;
  ClickSink* sink_ = nullptr;
  DWORD cookie_ = 0;
};

HRESULT STDMETHODCALLTYPE ClickSink::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params,
                                            VARIANT*, EXCEPINFO*, UINT*) {
  if (id != kDispidClick) return S_OK;  // other events of the interface: not handled
  if (!handler_) return S_OK;
  if (!params || params->cArgs < 2) return DISP_E_BADPARAMCOUNT;
  // Arguments arrive last first: CancelDefault (a VARIANT_BOOL by reference), then Ctrl.
  VARIANT& ctrlArg = params->rgvarg[1];
  VARIANT& cancelArg = params->rgvarg[0];
  IDispatch* ctrl = nullptr;
  if (ctrlArg.vt == VT_DISPATCH) ctrl = ctrlArg.pdispVal;
  if (ctrlArg.vt == (VT_DISPATCH | VT_BYREF) && ctrlArg.ppdispVal) ctrl = *ctrlArg.ppdispVal;
  VARIANT_BOOL* cancelRef = cancelArg.vt == (VT_BOOL | VT_BYREF) ? cancelArg.pboolVal : nullptr;
  bool cancel = cancelRef && *cancelRef != VARIANT_FALSE;
  // Keep ourselves alive: the handler may unhook this very sink.
  AddRef();
  HRESULT hr = S_OK;
  try {
    CtrlButton button{Disp(ctrl)};
    auto handler = handler_;
    handler(button, cancel);
    if (cancelRef) *cancelRef = cancel ? VARIANT_TRUE : VARIANT_FALSE;
  } catch (...) {
    // Nothing may unwind into the host.
    hr = E_FAIL;
  }
  Release();
  return hr;
}

class ComControls : public host::CommandBarControls, public ComObject {
 public:
  using ComObject::ComObject;
  long Count() override { return d_.GetLong(L"Count"); }
  std::shared_ptr<host::CommandBarButton> Add(int type) override {
    // Id, Parameter, Before and Temporary not given.
    return Wrap<ComButton>(d_.Obj(L"Add", {V::Long(type)}));
  }
  std::shared_ptr<host::CommandBarButton> Item(long index) override {
    return Wrap<ComButton>(d_.Obj(L"Item", {V::Long(index)}));
  }
};

class ComBar : public host::CommandBar, public ComObject {
 public:
  using ComObject::ComObject;
  std::string Name() override { return host::Utf8(d_.GetText(L"Name")); }
  bool Visible() override { return d_.GetBool(L"Visible"); }
  void SetVisible(bool v) override { d_.Put(L"Visible", V::Bool(v)); }
  int Position() override { return d_.GetLong(L"Position"); }
  void SetPosition(int v) override { d_.Put(L"Position", V::Long(v)); }
  std::shared_ptr<host::CommandBarControls> Controls() override {
    return Wrap<ComControls>(d_.Obj(L"Controls"));
  }
  void Delete() override { d_.Call(L"Delete"); }
};

class ComBars : public host::CommandBars, public ComObject {
 public:
  using ComObject::ComObject;
  long Count() override { return d_.GetLong(L"Count"); }
  std::shared_ptr<host::CommandBar> Item(const std::string& name) override {
    return Wrap<ComBar>(d_.Obj(L"Item", {T8(name)}));
  }
  std::shared_ptr<host::CommandBar> Item(long index) override {
    return Wrap<ComBar>(d_.Obj(L"Item", {V::Long(index)}));
  }
  std::shared_ptr<host::CommandBar> Add(const std::string& name) override {
    // Position, MenuBar and Temporary not given: the host keeps the bar between starts.
    return Wrap<ComBar>(d_.Obj(L"Add", {T8(name)}));
  }
};

}  // namespace

std::shared_ptr<host::CommandBars> WrapCommandBars(const Disp& d) {
  return std::make_shared<ComBars>(d);
}

}  // namespace host_com
