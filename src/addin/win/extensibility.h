// The host's COM add-in contract, IDTExtensibility2, as the word processor calls it: a dual
// interface whose five members follow IDispatch's in the vtable, DISPIDs 1 to 5; and the
// ribbon's, IRibbonExtensibility, whose one member gives the host the add-in's ribbon.
#pragma once

#include "platform/win/windows_lean.h"
// After windows.h, which it needs.
#include <oaidl.h>

namespace addin::win {

// {B65AD801-ABAF-11D0-BB8B-00A0C90F2744}
inline constexpr IID IID_IDTExtensibility2 = {
    0xB65AD801, 0xABAF, 0x11D0, {0xBB, 0x8B, 0x00, 0xA0, 0xC9, 0x0F, 0x27, 0x44}};

// Our class Vantrel.Connect: {9A19D480-BD0F-4EBA-AC4A-06A3845922FC}
inline constexpr CLSID CLSID_VantrelConnect = {
    0x9A19D480, 0xBD0F, 0x4EBA, {0xAC, 0x4A, 0x06, 0xA3, 0x84, 0x59, 0x22, 0xFC}};
inline constexpr const wchar_t* kClsidText = L"{9A19D480-BD0F-4EBA-AC4A-06A3845922FC}";
inline constexpr const wchar_t* kProgId = L"Vantrel.Connect";

enum : DISPID {
  kDispidOnConnection = 1,
  kDispidOnDisconnection = 2,
  kDispidOnAddInsUpdate = 3,
  kDispidOnStartupComplete = 4,
  kDispidOnBeginShutdown = 5,
};

class IDTExtensibility2 : public IDispatch {
 public:
  virtual HRESULT STDMETHODCALLTYPE OnConnection(IDispatch* Application, int ConnectMode,
                                                 IDispatch* AddInInst, SAFEARRAY** custom) = 0;
  virtual HRESULT STDMETHODCALLTYPE OnDisconnection(int RemoveMode, SAFEARRAY** custom) = 0;
  virtual HRESULT STDMETHODCALLTYPE OnAddInsUpdate(SAFEARRAY** custom) = 0;
  virtual HRESULT STDMETHODCALLTYPE OnStartupComplete(SAFEARRAY** custom) = 0;
  virtual HRESULT STDMETHODCALLTYPE OnBeginShutdown(SAFEARRAY** custom) = 0;
};

// {000C0396-0000-0000-C000-000000000046}: Office's IRibbonExtensibility.
inline constexpr IID IID_IRibbonExtensibility = {
    0x000C0396, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

class IRibbonExtensibility : public IDispatch {
 public:
  // The ribbon's XML (customUI) for the window kind `RibbonID` names.
  virtual HRESULT STDMETHODCALLTYPE GetCustomUI(BSTR RibbonID, BSTR* RibbonXml) = 0;
};

// The members the ribbon calls back by name, and GetCustomUI for a host that asks late-bound,
// numbered apart from IDTExtensibility2's, which the same IDispatch serves.
enum : DISPID {
  kDispidGetCustomUI = 0x601,
  kDispidOnVantrelButton = 0x602,   // onAction(control)
  kDispidLoadVantrelImage = 0x603,  // loadImage(imageId) -> IPictureDisp
};
inline constexpr const wchar_t* kRibbonOnAction = L"OnVantrelButton";
inline constexpr const wchar_t* kRibbonLoadImage = L"LoadVantrelImage";

}  // namespace addin::win
