// What the wrappers of the host's automation objects share: the automation object each
// holds, reaching it again from a host:: object, and wrapping what a call returns.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "host/host.h"
#include "host/text.h"
#include "host_com/dispatch.h"

namespace host_com {

using V = Variant;
inline V M() { return V::Missing(); }
inline V T(const host::Text& s) { return V::Text(s); }
inline V T8(const std::string& s) { return V::Text(host::Utf16(s)); }
inline V Opt(const std::optional<bool>& v) { return v ? V::Bool(*v) : M(); }
inline V Opt(const std::optional<int>& v) { return v ? V::Long(*v) : M(); }
inline V Opt(const std::optional<long>& v) { return v ? V::Long(*v) : M(); }
inline V Opt(const std::optional<host::Text>& v) { return v ? T(*v) : M(); }

// Every wrapper holds the automation object it stands for.
class ComObject {
 public:
  explicit ComObject(Disp d) : d_(std::move(d)) {}
  virtual ~ComObject() = default;
  const Disp& d() const { return d_; }

 protected:
  Disp d_;
};

// The automation object behind one of our wrappers, for passing back to the host.
template <typename T>
inline IDispatch* DispOf(const std::shared_ptr<T>& p) {
  auto* c = dynamic_cast<const ComObject*>(p.get());
  if (!c) throw host::Error("类型不匹配: 不是宿主对象");
  return c->d().get();
}

template <typename W>
inline std::shared_ptr<W> Wrap(const Disp& d) {
  return std::make_shared<W>(d);
}

// A host collection over the automation collection: its Count, and Item(i) wrapped as
// Element.
template <typename Base, typename Element>
class ComCollection : public Base, public ComObject {
 public:
  explicit ComCollection(Disp d) : ComObject(std::move(d)) {}
  long Count() override { return d_.GetLong(L"Count"); }
  decltype(std::declval<Base&>().Item(1)) Item(long i) override {
    return Wrap<Element>(d_.Obj(L"Item", {V::Long(i)}));
  }
};

// The wrappers other files make (com_host.cpp, com_command_bars.cpp).
std::shared_ptr<host::Range> WrapRange(const Disp& d);
std::shared_ptr<host::Range> WrapCellRange(const Disp& d);  // a cell's range (Cell.Range)
std::shared_ptr<host::CommandBars> WrapCommandBars(const Disp& d);

}  // namespace host_com
