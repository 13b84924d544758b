// Vantrel.Connect as the word processor creates it: the COM object behind IDTExtensibility2,
// handing the host's events to the toolkit-free connection logic, and behind
// IRibbonExtensibility, giving the host its ribbon and taking the ribbon's callbacks.
#pragma once

#include <atomic>
#include <memory>

#include "addin/connect.h"
#include "addin/win/extensibility.h"
#include "addin/win/frmaddin_win.h"
#include "addin/win/services_win.h"

namespace addin::win {

// Objects and locks alive in this library (DllCanUnloadNow).
extern std::atomic<long> gObjects;
extern std::atomic<long> gLocks;

class ConnectObject final : public IDTExtensibility2, public IRibbonExtensibility {
 public:
  ConnectObject();
  ~ConnectObject();

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  // IDispatch, one for both interfaces: the five members by name and DISPID, for hosts that
  // call late-bound, GetCustomUI, and the ribbon's callbacks by the names its XML gives.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** out) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                          DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* info, UINT* argErr) override;
  // IDTExtensibility2
  HRESULT STDMETHODCALLTYPE OnConnection(IDispatch* Application, int ConnectMode,
                                         IDispatch* AddInInst, SAFEARRAY** custom) override;
  HRESULT STDMETHODCALLTYPE OnDisconnection(int RemoveMode, SAFEARRAY** custom) override;
  HRESULT STDMETHODCALLTYPE OnAddInsUpdate(SAFEARRAY** custom) override;
  HRESULT STDMETHODCALLTYPE OnStartupComplete(SAFEARRAY** custom) override;
  HRESULT STDMETHODCALLTYPE OnBeginShutdown(SAFEARRAY** custom) override;
  // IRibbonExtensibility
  HRESULT STDMETHODCALLTYPE GetCustomUI(BSTR RibbonID, BSTR* RibbonXml) override;

 private:
  std::atomic<ULONG> refs_{1};
  WinServices services_;
  FrmaddinWin frmaddin_{services_};
  std::unique_ptr<host::Application> wdApp_;
  std::unique_ptr<addin::Connect> connect_;
};

}  // namespace addin::win
