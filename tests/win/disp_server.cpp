/*
 * Serves COM objects whose members are plain get and put functions registered at run time, and
 * counts how clients use them. Def gives a name a number in a table kept per object type,
 * GetIDsOfNames turns a client's name into that number, and Invoke uses the number to run the
 * function. Arguments reach the function through Args, results go back through the Set functions,
 * and a thrown std::exception becomes DISP_E_EXCEPTION. An object can also offer one connection
 * point, which shares its reference count and holds the advised sinks. Numbering and counters are
 * shared by the whole process.
 */
#include "win/disp_server.h"

#include <olectl.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "host/host.h"
#include "host/text.h"
#include "platform/win/wide.h"

namespace testhost {

const IID IID_TestHostObject = {
    0x6F4C8E1A, 0x2B7D, 0x4C55, {0x9E, 0x31, 0x0A, 0x5B, 0x7C, 0x9D, 0x1E, 0x22}};

namespace {

// Member numbering per kind of object, and the names clients asked for.
std::map<std::string, std::map<std::wstring, DISPID>>& Numbering() {
  static std::map<std::string, std::map<std::wstring, DISPID>> n;
  return n;
}
// Counts calls to GetIDsOfNames, not names: one call asking for three names adds one.
long gLookups = 0;
long gCalls = 0;
std::map<std::pair<std::string, DISPID>, long> gCallsByMember;

std::wstring Lower(std::wstring s) {
  for (auto& c : s) c = static_cast<wchar_t>(towlower(c));
  return s;
}

// Finds or assigns the number for a name, ignoring case. Entries are never removed, so table size
// plus one is always unused: the first name gets 1, the second 2, and 0, which COM reserves for
// the default member, is never assigned.
DISPID NumberOf(const std::string& type, const std::string& name) {
  auto& table = Numbering()[type];
  std::wstring key = Lower(platform::win::Wide(name));
  auto it = table.find(key);
  if (it != table.end()) return it->second;
  DISPID id = static_cast<DISPID>(table.size() + 1);
  table[key] = id;
  return id;
}

// Converts into a fresh VARIANT and leaves the client's argument untouched, so the string "12"
// asked for as VT_I4 gives 12. The caller owns the result and must clear it when the type holds
// memory, as TextOf does for its BSTR.
VARIANT Coerce(const VARIANT& v, VARTYPE vt) {
  VARIANT out;
  VariantInit(&out);
  const VARIANT* in = &v;
  // A by-reference VARIANT wraps the real one, so the conversion starts from the inner value.
  if (v.vt == (VT_VARIANT | VT_BYREF)) in = v.pvarVal;
  if (FAILED(VariantChangeType(&out, const_cast<VARIANT*>(in), 0, vt)))
    throw host::Error("类型不匹配");
  return out;
}

}  // namespace

long LongOf(const VARIANT& v) { return Coerce(v, VT_I4).lVal; }
bool BoolOf(const VARIANT& v) { return Coerce(v, VT_BOOL).boolVal != VARIANT_FALSE; }
float FloatOf(const VARIANT& v) { return Coerce(v, VT_R4).fltVal; }
std::u16string TextOf(const VARIANT& v) {
  VARIANT s = Coerce(v, VT_BSTR);
  std::u16string out(reinterpret_cast<const char16_t*>(s.bstrVal), SysStringLen(s.bstrVal));
  VariantClear(&s);
  return out;
}

// A put carries the assigned value in the same array as its arguments, so it is left out of the
// count; Value() reads it instead. A null parameter block counts as no arguments.
Args::Args(DISPPARAMS* p, bool put) : p_(p), put_(put) {
  n_ = p ? p->cArgs : 0;
  if (put_ && n_ > 0) --n_;
}
// Clients omit an optional argument either by passing fewer of them or by passing this error code
// as a placeholder; both count as missing.
bool Args::Missing(size_t i) const {
  if (i >= n_) return true;
  const VARIANT& v = (*this)[i];
  return v.vt == VT_ERROR && v.scode == DISP_E_PARAMNOTFOUND;
}
// With a put of cArgs 3, n_ is 2: argument 0 is rgvarg[2], argument 1 is rgvarg[1], and rgvarg[0]
// stays out of reach as the value.
VARIANT& Args::operator[](size_t i) const {
  if (i >= n_) throw host::Error("参数不可选");
  // Positional arguments arrive last first; a put's value is rgvarg[0].
  return p_->rgvarg[p_->cArgs - 1 - i];
}
long Args::Long(size_t i) const { return LongOf((*this)[i]); }
bool Args::Bool(size_t i) const { return BoolOf((*this)[i]); }
float Args::Float(size_t i) const { return FloatOf((*this)[i]); }
std::u16string Args::Text(size_t i) const { return TextOf((*this)[i]); }
// The pointer is borrowed from the argument and can be null; a caller that keeps it past the call
// needs its own AddRef.
IDispatch* Args::Object(size_t i) const {
  const VARIANT& v = (*this)[i];
  if (v.vt == VT_DISPATCH) return v.pdispVal;
  if (v.vt == (VT_DISPATCH | VT_BYREF)) return *v.ppdispVal;
  throw host::Error("类型不匹配: 需要对象");
}
const VARIANT& Args::Value() const {
  if (!put_ || !p_ || p_->cArgs == 0) throw host::Error("参数不可选");
  return p_->rgvarg[0];
}

// A null result means the client wants no return value. This and the other setters overwrite
// without clearing, so the VARIANT must own nothing yet; Invoke initialises it before the member
// runs.
void SetLong(VARIANT* r, long v) {
  if (!r) return;
  r->vt = VT_I4;
  r->lVal = v;
}
void SetBool(VARIANT* r, bool v) {
  if (!r) return;
  r->vt = VT_BOOL;
  r->boolVal = v ? VARIANT_TRUE : VARIANT_FALSE;
}
void SetFloat(VARIANT* r, float v) {
  if (!r) return;
  r->vt = VT_R4;
  r->fltVal = v;
}
void SetText(VARIANT* r, const std::u16string& v) {
  if (!r) return;
  r->vt = VT_BSTR;
  r->bstrVal =
      SysAllocStringLen(reinterpret_cast<const OLECHAR*>(v.data()), static_cast<UINT>(v.size()));
}
// Takes over the caller's reference: it passes to the client with the result, or is released here
// when there is no result to carry it.
void SetObject(VARIANT* r, IDispatch* owned) {
  if (!r) {
    if (owned) owned->Release();
    return;
  }
  r->vt = VT_DISPATCH;
  r->pdispVal = owned;
}

// One connection point with its advised sinks.
class DispObject::Point final : public IConnectionPoint {
 public:
  Point(DispObject& owner, const IID& iid) : owner_(owner), iid_(iid) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (riid == IID_IUnknown || riid == IID_IConnectionPoint) {
      *out = static_cast<IConnectionPoint*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // References to the point count on its owner, so a client holding only the point still keeps the
  // whole object alive, and the owner's destructor can delete the point.
  ULONG STDMETHODCALLTYPE AddRef() override { return owner_.AddRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return owner_.Release(); }
  HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* iid) override {
    *iid = iid_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer** c) override {
    *c = &owner_;
    owner_.AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Advise(IUnknown* sink, DWORD* cookie) override {
    IDispatch* d = nullptr;
    // The sink must answer to the event interface itself, and that pointer is then used as an
    // IDispatch. The reference QueryInterface adds is kept until Unadvise or the point's
    // destructor releases it.
    if (FAILED(sink->QueryInterface(iid_, reinterpret_cast<void**>(&d))) || !d)
      return CONNECT_E_CANNOTCONNECT;
    // Cookies start at 1 and are not reused after Unadvise, so an old cookie cannot remove a later
    // sink.
    sinks_[++next_] = d;
    *cookie = next_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override {
    auto it = sinks_.find(cookie);
    if (it == sinks_.end()) return CONNECT_E_NOCONNECTION;
    it->second->Release();
    sinks_.erase(it);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }
  ~Point() {
    for (auto& [cookie, sink] : sinks_) sink->Release();
  }
  std::map<DWORD, IDispatch*> sinks_;

 private:
  DispObject& owner_;
  IID iid_;
  DWORD next_ = 0;
};

DispObject::DispObject(std::string type) : type_(std::move(type)) {}
DispObject::~DispObject() { delete point_; }

HRESULT STDMETHODCALLTYPE DispObject::QueryInterface(REFIID riid, void** out) {
  if (!out) return E_POINTER;
  if (riid == IID_TestHostObject) {
    *out = this;  // no reference: only for Ours()
    return S_OK;
  }
  if (riid == IID_IUnknown || riid == IID_IDispatch) {
    *out = static_cast<IDispatch*>(this);
  } else if (riid == IID_IConnectionPointContainer && point_) {
    *out = static_cast<IConnectionPointContainer*>(this);
  } else {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}
ULONG STDMETHODCALLTYPE DispObject::AddRef() { return ++refs_; }
ULONG STDMETHODCALLTYPE DispObject::Release() {
  ULONG n = --refs_;
  if (n == 0) delete this;
  return n;
}
HRESULT STDMETHODCALLTYPE DispObject::GetTypeInfoCount(UINT* n) {
  *n = 0;
  return S_OK;
}
HRESULT STDMETHODCALLTYPE DispObject::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE DispObject::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                                    DISPID* ids) {
  ++gLookups;
  HRESULT hr = S_OK;
  auto& table = Numbering()[type_];
  for (UINT i = 0; i < count; ++i) {
    auto it = table.find(Lower(names[i]));
    // The table is shared by all objects of the type, so a name may have a number without being
    // defined on this object; it is then reported as unknown too.
    ids[i] = it != table.end() && members_.count(it->second) ? it->second : DISPID_UNKNOWN;
    if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
  }
  return hr;
}

HRESULT STDMETHODCALLTYPE DispObject::Invoke(DISPID id, REFIID, LCID, WORD flags,
                                             DISPPARAMS* params, VARIANT* result, EXCEPINFO* info,
                                             UINT*) {
  // Counted before the lookup, so calls with an unknown number and calls that fail are included.
  ++gCalls;
  ++gCallsByMember[{type_, id}];
  auto it = members_.find(id);
  if (it == members_.end()) return DISP_E_MEMBERNOTFOUND;
  if (result) VariantInit(result);
  AddRef();  // a member may drop the last outside reference
  HRESULT hr = S_OK;
  try {
    // Either put flag selects the setter; everything else, method calls included, goes to get.
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
      if (!it->second.put) throw host::Error("不能给只读属性赋值");
      it->second.put(Args(params, true));
    } else {
      if (!it->second.get) throw host::Error("属性不可读");
      it->second.get(Args(params, false), result);
    }
  } catch (const std::exception& e) {
    if (info) {
      *info = EXCEPINFO{};
      info->scode = DISP_E_EXCEPTION;
      // The description is a BSTR that the client frees, as COM requires for EXCEPINFO.
      info->bstrDescription = SysAllocString(platform::win::Wide(e.what()).c_str());
    }
    hr = DISP_E_EXCEPTION;
  }
  // This may delete the object, so nothing after it may touch a member; hr is a local.
  Release();
  return hr;
}

HRESULT STDMETHODCALLTYPE DispObject::EnumConnectionPoints(IEnumConnectionPoints**) {
  return E_NOTIMPL;
}
HRESULT STDMETHODCALLTYPE DispObject::FindConnectionPoint(REFIID riid, IConnectionPoint** out) {
  IID iid{};
  if (!point_ || FAILED(point_->GetConnectionInterface(&iid)) || iid != riid) {
    *out = nullptr;
    return CONNECT_E_NOCONNECTION;
  }
  *out = point_;
  point_->AddRef();
  return S_OK;
}

// Defining a name again, even in another case, replaces the member and keeps its number.
void DispObject::Def(const std::string& name, Member m) {
  members_[NumberOf(type_, name)] = std::move(m);
}
void DispObject::OfferEvents(const IID& iid) {
  // Only the first call has an effect; a later one with another interface leaves the existing
  // point as it is. Until then QueryInterface refuses IConnectionPointContainer.
  if (!point_) point_ = new Point(*this, iid);
}
// Returns a copy in the order of advising, so the list itself survives a sink that unadvises while
// it is walked. No references are added: the pointers still belong to the point.
std::vector<IDispatch*> DispObject::Sinks() const {
  std::vector<IDispatch*> out;
  if (point_)
    for (auto& [cookie, sink] : point_->sinks_) out.push_back(sink);
  return out;
}
long DispObject::Lookups() { return gLookups; }
long DispObject::Calls() { return gCalls; }
std::vector<std::pair<std::string, long>> DispObject::CallsByMember() {
  std::vector<std::pair<std::string, long>> out;
  for (auto& [key, n] : gCallsByMember) {
    // Numbers a client made up have no name and show as "?". Known names appear in lower case, as
    // the numbering stores them.
    std::string name = "?";
    for (auto& [member, id] : Numbering()[key.first])
      if (id == key.second) name = platform::win::Narrow(member);
    out.push_back({key.first + "." + name, n});
  }
  std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.second > b.second; });
  return out;
}
// Clears only the counts per member; Calls() and Lookups() keep running, so compare those by
// difference.
void DispObject::ForgetCallsByMember() { gCallsByMember.clear(); }

DispObject* Ours(IDispatch* p) {
  void* out = nullptr;
  // QueryInterface answers this private IID with a DispObject pointer, which makes the cast from
  // void* below valid, and adds no reference, so there is none to release. Null and foreign
  // objects give null.
  if (p && SUCCEEDED(p->QueryInterface(IID_TestHostObject, &out)))
    return static_cast<DispObject*>(out);
  return nullptr;
}

}  // namespace testhost
