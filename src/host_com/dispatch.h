// Late-bound calls on the host's automation objects: names resolved with GetIDsOfNames once
// per object type and cached, property gets and puts, and method calls whose omitted
// optional arguments go as "missing" (VT_ERROR, DISP_E_PARAMNOTFOUND), as a script passes
// them. Every failure raises host::Error with the host's own description.
#pragma once

#include "platform/win/windows_lean.h"
// After windows.h, which it needs.
#include <oaidl.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace host_com {

// An owned VARIANT.
class Variant {
 public:
  Variant() { VariantInit(&v_); }
  ~Variant() { VariantClear(&v_); }
  Variant(const Variant& o) {
    VariantInit(&v_);
    VariantCopy(&v_, const_cast<VARIANT*>(&o.v_));
  }
  Variant& operator=(const Variant& o) {
    if (this != &o) {
      VariantClear(&v_);
      VariantCopy(&v_, const_cast<VARIANT*>(&o.v_));
    }
    return *this;
  }

  static Variant Missing();
  static Variant Long(long v);
  static Variant Bool(bool v);
  static Variant Float(float v);
  static Variant Text(const std::u16string& v);
  static Variant Object(IDispatch* v);  // adds a reference

  VARIANT* get() { return &v_; }
  const VARIANT* get() const { return &v_; }
  // Conversions as automation coerces; raise host::Error when the value does not convert.
  long AsLong() const;
  bool AsBool() const;
  float AsFloat() const;
  std::u16string AsText() const;
  // Null for VT_EMPTY / VT_NULL / Nothing; raises for anything else that is no object.
  IDispatch* AsObject() const;  // no reference added

 private:
  VARIANT v_;
};

// A reference to one automation object.
class Disp {
 public:
  Disp() = default;
  explicit Disp(IDispatch* p);  // adds a reference
  Disp(const Disp& o);
  Disp& operator=(const Disp& o);
  ~Disp();

  IDispatch* get() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

  // Property get, or a method call that returns a value (DISPATCH_PROPERTYGET|METHOD).
  Variant Get(const wchar_t* name, std::initializer_list<Variant> args = {}) const;
  // A method call.
  Variant Call(const wchar_t* name, std::initializer_list<Variant> args = {}) const;
  Variant Call(const wchar_t* name, const std::vector<Variant>& args) const;
  void Put(const wchar_t* name, const Variant& value) const;

  Disp Obj(const wchar_t* name, std::initializer_list<Variant> args = {}) const;
  long GetLong(const wchar_t* name) const { return Get(name).AsLong(); }
  bool GetBool(const wchar_t* name) const { return Get(name).AsBool(); }
  float GetFloat(const wchar_t* name) const { return Get(name).AsFloat(); }
  std::u16string GetText(const wchar_t* name) const { return Get(name).AsText(); }

 private:
  DISPID Id(const wchar_t* name) const;
  Variant Invoke(const wchar_t* name, WORD flags, const std::vector<Variant>& args) const;

  IDispatch* p_ = nullptr;
  // Names of an object without type information are cached with the reference, since two
  // such objects need not share their numbering.
  mutable std::shared_ptr<std::unordered_map<std::wstring, DISPID>> ownNames_;
  mutable std::wstring typeKey_;  // the interface's GUID, once asked; "-" when it has none
};

// Raises host::Error for a failed HRESULT, with the exception's description when one came.
[[noreturn]] void Fail(HRESULT hr, const EXCEPINFO* info, const wchar_t* what);

}  // namespace host_com
