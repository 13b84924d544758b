/*
 * Turns a member name and a list of Variants into one IDispatch::Invoke call, and its outcome into
 * a Variant or a host::Error. Get, Call, Put and Obj all pass through Disp::Invoke, which has Id
 * find the member's number before it lays out the arguments. Failed HRESULTs from finding,
 * converting or invoking end in Fail. The numbers found are shared between objects of one
 * interface through a map guarded by a mutex.
 */
#include "host_com/dispatch.h"

#include <cstdio>
#include <map>
#include <mutex>

#include "host/host.h"
#include "platform/win/wide.h"

namespace host_com {

namespace {

// Names by interface and name. One thread calls (the host's user-interface thread), but a
// lock costs nothing next to a cross-process call.
std::mutex gNamesMu;
std::map<std::wstring, std::unordered_map<std::wstring, DISPID>>& Names() {
  static std::map<std::wstring, std::unordered_map<std::wstring, DISPID>> names;
  return names;
}

// Any step that fails, and a null GUID too, gives "-", which keeps unrelated objects from sharing
// one entry of the map.
std::wstring TypeKeyOf(IDispatch* p) {
  UINT count = 0;
  if (FAILED(p->GetTypeInfoCount(&count)) || count == 0) return L"-";
  ITypeInfo* info = nullptr;
  if (FAILED(p->GetTypeInfo(0, LOCALE_USER_DEFAULT, &info)) || !info) return L"-";
  std::wstring key = L"-";
  TYPEATTR* attr = nullptr;
  if (SUCCEEDED(info->GetTypeAttr(&attr)) && attr) {
    wchar_t buf[64] = {};
    if (StringFromGUID2(attr->guid, buf, 64) > 0 && attr->guid != GUID_NULL) key = buf;
    // The attributes belong to the type information, so they go back before it is released.
    info->ReleaseTypeAttr(attr);
  }
  info->Release();
  return key;
}

}  // namespace

// Without a description the text is built from the code and the name: 0x80020006 for "Start" ends
// in "0x80020006 (Start)".
[[noreturn]] void Fail(HRESULT hr, const EXCEPINFO* info, const wchar_t* what) {
  std::string text;
  if (info && info->bstrDescription && SysStringLen(info->bstrDescription) > 0)
    text = platform::win::Narrow(info->bstrDescription);
  if (text.empty()) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "自动化错误 0x%08lX", static_cast<unsigned long>(hr));
    text = buf;
    if (what) text += " (" + platform::win::Narrow(what) + ")";
  }
  throw host::Error(text);
}

// Disp::Invoke recognises an omitted argument by exactly this type and code.
Variant Variant::Missing() {
  Variant v;
  v.v_.vt = VT_ERROR;
  v.v_.scode = DISP_E_PARAMNOTFOUND;
  return v;
}
Variant Variant::Long(long x) {
  Variant v;
  v.v_.vt = VT_I4;
  v.v_.lVal = x;
  return v;
}
Variant Variant::Bool(bool x) {
  Variant v;
  v.v_.vt = VT_BOOL;
  // Automation's true is -1, not 1.
  v.v_.boolVal = x ? VARIANT_TRUE : VARIANT_FALSE;
  return v;
}
Variant Variant::Float(float x) {
  Variant v;
  v.v_.vt = VT_R4;
  v.v_.fltVal = x;
  return v;
}
// The length is passed along, so a null character inside the text does not cut it short.
Variant Variant::Text(const std::u16string& x) {
  Variant v;
  v.v_.vt = VT_BSTR;
  v.v_.bstrVal =
      SysAllocStringLen(reinterpret_cast<const OLECHAR*>(x.data()), static_cast<UINT>(x.size()));
  return v;
}
Variant Variant::Object(IDispatch* x) {
  Variant v;
  v.v_.vt = VT_DISPATCH;
  v.v_.pdispVal = x;
  if (x) x->AddRef();
  return v;
}

namespace {
// Converts into a new Variant, leaving the caller's value as it was.
Variant Coerced(const VARIANT* in, VARTYPE vt) {
  Variant out;
  HRESULT hr = VariantChangeType(out.get(), const_cast<VARIANT*>(in), 0, vt);
  if (FAILED(hr)) Fail(hr, nullptr, L"类型不匹配");
  return out;
}
}  // namespace

// The temporary lives to the end of the full expression, so the field is read before it is
// cleared.
long Variant::AsLong() const { return Coerced(&v_, VT_I4).get()->lVal; }
bool Variant::AsBool() const { return Coerced(&v_, VT_BOOL).get()->boolVal != VARIANT_FALSE; }
float Variant::AsFloat() const { return Coerced(&v_, VT_R4).get()->fltVal; }
std::u16string Variant::AsText() const {
  // Held in a local because the string is freed with it; the copy is made first.
  Variant s = Coerced(&v_, VT_BSTR);
  BSTR b = s.get()->bstrVal;
  return b ? std::u16string(reinterpret_cast<const char16_t*>(b), SysStringLen(b)) : u"";
}
// The pointer is borrowed: it holds only while this Variant, or what it refers to, keeps the
// object.
IDispatch* Variant::AsObject() const {
  const VARIANT* v = &v_;
  if (v->vt == (VT_VARIANT | VT_BYREF)) v = v->pvarVal;
  switch (v->vt) {
    case VT_EMPTY:
    case VT_NULL:
      return nullptr;
    case VT_DISPATCH:
      return v->pdispVal;
    case VT_DISPATCH | VT_BYREF:
      return *v->ppdispVal;
    default:
      throw host::Error("类型不匹配: 需要对象");
  }
}

Disp::Disp(IDispatch* p) : p_(p) {
  if (p_) p_->AddRef();
}
Disp::Disp(const Disp& o) : p_(o.p_), ownNames_(o.ownNames_), typeKey_(o.typeKey_) {
  if (p_) p_->AddRef();
}
Disp& Disp::operator=(const Disp& o) {
  if (this != &o) {
    // The new reference is taken before the old one is dropped, since both may be to the same
    // object.
    if (o.p_) o.p_->AddRef();
    if (p_) p_->Release();
    p_ = o.p_;
    ownNames_ = o.ownNames_;
    typeKey_ = o.typeKey_;
  }
  return *this;
}
Disp::~Disp() {
  if (p_) p_->Release();
}

// Once the type key is known, a name already seen costs no call to the object. A failed lookup
// raises before anything is stored, so the same name is asked for again next time.
DISPID Disp::Id(const wchar_t* name) const {
  if (!p_) throw host::Error("对象变量或 With 块变量未设置。");
  if (typeKey_.empty()) typeKey_ = TypeKeyOf(p_);
  std::unordered_map<std::wstring, DISPID>* cache;
  // Locked only for the shared map, and then held until return, covering both the search and the
  // insertion.
  std::unique_lock<std::mutex> lock(gNamesMu, std::defer_lock);
  if (typeKey_ == L"-") {
    if (!ownNames_) ownNames_ = std::make_shared<std::unordered_map<std::wstring, DISPID>>();
    cache = ownNames_.get();
  } else {
    lock.lock();
    cache = &Names()[typeKey_];
  }
  auto it = cache->find(name);
  if (it != cache->end()) return it->second;
  DISPID id = DISPID_UNKNOWN;
  LPOLESTR names[1] = {const_cast<LPOLESTR>(name)};
  HRESULT hr = p_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  if (FAILED(hr)) Fail(hr, nullptr, name);
  (*cache)[name] = id;
  return id;
}

Variant Disp::Invoke(const wchar_t* name, WORD flags, const std::vector<Variant>& args) const {
  DISPID id = Id(name);
  // Arguments go last to first; trailing missing ones are dropped, as a script leaves them out.
  size_t n = args.size();
  // A missing argument in the middle stays, as it holds the place of those after it. A put keeps
  // them all, because its last argument is the value.
  while (n > 0 && args[n - 1].get()->vt == VT_ERROR &&
         args[n - 1].get()->scode == DISP_E_PARAMNOTFOUND && !(flags & DISPATCH_PROPERTYPUT))
    --n;
  // For (a, Missing, b, Missing), n drops to 3 and rev becomes b, Missing, a.
  std::vector<VARIANT> rev(n);
  for (size_t i = 0; i < n; ++i) rev[n - 1 - i] = *args[i].get();  // shallow: args keep owning
  DISPPARAMS params{};
  params.cArgs = static_cast<UINT>(n);
  params.rgvarg = n ? rev.data() : nullptr;
  // A put must name its value argument with DISPID_PROPERTYPUT; that value sits at rev[0].
  DISPID putId = DISPID_PROPERTYPUT;
  if (flags & DISPATCH_PROPERTYPUT) {
    params.cNamedArgs = 1;
    params.rgdispidNamedArgs = &putId;
  }
  Variant result;
  EXCEPINFO info{};
  UINT argErr = 0;
  HRESULT hr = p_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params,
                          (flags & DISPATCH_PROPERTYPUT) ? nullptr : result.get(), &info, &argErr);
  if (FAILED(hr)) {
    // A server may put off filling in the description until asked, so this comes before Fail reads
    // it.
    if (hr == DISP_E_EXCEPTION && info.pfnDeferredFillIn) info.pfnDeferredFillIn(&info);
    // Fail leaves by throwing, so the strings the server allocated are freed by a destructor
    // during unwinding, after the text has been copied.
    struct Cleanup {
      EXCEPINFO& e;
      ~Cleanup() {
        SysFreeString(e.bstrSource);
        SysFreeString(e.bstrDescription);
        SysFreeString(e.bstrHelpFile);
      }
    } cleanup{info};
    // DISP_E_EXCEPTION says only that the server raised something; its own scode is more telling
    // when it is a failure code.
    Fail(hr == DISP_E_EXCEPTION && FAILED(info.scode) ? info.scode : hr, &info, name);
  }
  return result;
}

Variant Disp::Get(const wchar_t* name, std::initializer_list<Variant> args) const {
  // Both flags go together here and in Call, so a member answers whether the server exposes it as
  // a property or as a method.
  return Invoke(name, DISPATCH_PROPERTYGET | DISPATCH_METHOD, std::vector<Variant>(args));
}
Variant Disp::Call(const wchar_t* name, std::initializer_list<Variant> args) const {
  return Invoke(name, DISPATCH_METHOD | DISPATCH_PROPERTYGET, std::vector<Variant>(args));
}
Variant Disp::Call(const wchar_t* name, const std::vector<Variant>& args) const {
  return Invoke(name, DISPATCH_METHOD | DISPATCH_PROPERTYGET, args);
}
void Disp::Put(const wchar_t* name, const Variant& value) const {
  Invoke(name, DISPATCH_PROPERTYPUT, {value});
}

Disp Disp::Obj(const wchar_t* name, std::initializer_list<Variant> args) const {
  Variant v = Get(name, args);
  IDispatch* p = v.AsObject();
  if (!p) throw host::Error("对象变量或 With 块变量未设置。");
  // The new Disp adds its own reference before v is cleared and gives up the one it held.
  return Disp(p);
}

}  // namespace host_com
