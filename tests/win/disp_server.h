// Automation objects of the test host's own, as the word processor serves its object model:
// members found by name (GetIDsOfNames), property gets and puts and method calls through
// IDispatch::Invoke, failures as DISP_E_EXCEPTION with a description, and a connection point
// for objects with events.
#pragma once

#include "platform/win/windows_lean.h"
// After windows.h, which it needs.
#include <ocidl.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace testhost {

// The arguments of one call, first argument first; for a put, the value is apart.
class Args {
 public:
  Args(DISPPARAMS* p, bool put);
  size_t size() const { return n_; }
  bool Missing(size_t i) const;  // not passed, or passed as "missing"
  VARIANT& operator[](size_t i) const;
  long Long(size_t i) const;
  bool Bool(size_t i) const;
  float Float(size_t i) const;
  std::u16string Text(size_t i) const;
  IDispatch* Object(size_t i) const;
  std::optional<long> OptLong(size_t i) const {
    return Missing(i) ? std::nullopt : std::optional<long>(Long(i));
  }
  std::optional<std::u16string> OptText(size_t i) const {
    return Missing(i) ? std::nullopt : std::optional<std::u16string>(Text(i));
  }
  const VARIANT& Value() const;  // the value of a put

 private:
  DISPPARAMS* p_;
  bool put_;
  size_t n_;
};

// Result builders.
void SetLong(VARIANT* r, long v);
void SetBool(VARIANT* r, bool v);
void SetFloat(VARIANT* r, float v);
void SetText(VARIANT* r, const std::u16string& v);
void SetObject(VARIANT* r, IDispatch* owned);  // takes over the reference

long LongOf(const VARIANT& v);
bool BoolOf(const VARIANT& v);
float FloatOf(const VARIANT& v);
std::u16string TextOf(const VARIANT& v);

struct Member {
  std::function<void(const Args&, VARIANT* result)> get;  // property get or method
  std::function<void(const Args&)> put;
};

// {6F4C8E1A-2B7D-4C55-9E31-0A5B7C9D1E22}: asks an object of ours for itself.
extern const IID IID_TestHostObject;

class DispObject : public IDispatch, public IConnectionPointContainer {
 public:
  // `type` names the object's kind: members are numbered per kind, as a type library would.
  explicit DispObject(std::string type);
  virtual ~DispObject();

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                          DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* info, UINT* argErr) override;
  HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints**) override;
  HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID riid, IConnectionPoint** out) override;

  void Def(const std::string& name, Member m);
  // Offers a connection point for the events interface `iid`.
  void OfferEvents(const IID& iid);
  // The sinks advised on the connection point.
  std::vector<IDispatch*> Sinks() const;
  const std::string& Type() const { return type_; }

  // Names looked up by clients, over all objects (to show the client caches them).
  static long Lookups();
  // Calls (Invoke) served, over all objects: what a conversion costs in crossings of the
  // COM boundary.
  static long Calls();
  // The calls served so far by kind of object and member ("Range.Text"), most first.
  static std::vector<std::pair<std::string, long>> CallsByMember();
  static void ForgetCallsByMember();

 private:
  class Point;
  ULONG refs_ = 1;
  std::string type_;
  std::map<DISPID, Member> members_;
  Point* point_ = nullptr;
};

// The object of ours behind an IDispatch (null for a foreign one).
DispObject* Ours(IDispatch* p);

}  // namespace testhost
