/*
 * Keeps named toolbars and their buttons in memory behind the host's interfaces, and turns them
 * into tab-separated text and back. The set owns its bars, and a bar its buttons; callers get
 * small handles that share the bar or button but hold the set only weakly. Handle calls pass
 * through Live(), which throws once the target is marked deleted or the set is gone, so a removal
 * must set those marks and not merely drop the entry. Changes to anything Save() writes end in
 * Changed(), which runs onChanged after the new state is in place.
 */
#include "model/command_bars.h"

#include <algorithm>
#include <charconv>

#include "model/host_impl.h"

namespace model {

struct CommandBarSet::Button {
  int style = host::msoButtonAutomatic;
  std::string caption;
  int faceId = 0;
  std::string tooltip;
  host::CommandBarButton::ClickHandler onClick;
  // Handles share this object and keep it alive after its bar is removed, so this flag is how they
  // learn that it is gone.
  bool deleted = false;
};

struct CommandBarSet::Bar {
  std::string name;
  bool visible = false;
  int position = host::msoBarFloating;
  std::vector<std::shared_ptr<Button>> controls;
  bool deleted = false;
};

namespace {

[[noreturn]] void Gone() { throw host::Error("对象已被删除。"); }
[[noreturn]] void BadArgument() { throw host::Error("无效的过程调用或参数。"); }

}  // namespace

class ButtonHandle : public host::CommandBarButton {
 public:
  ButtonHandle(std::weak_ptr<CommandBarSet> set, std::shared_ptr<CommandBarSet::Button> b)
      : set_(std::move(set)), b_(std::move(b)) {}
  int Style() override { return Live().style; }
  void SetStyle(int v) override {
    Change([&](auto& b) { b.style = v; });
  }
  std::string Caption() override { return Live().caption; }
  void SetCaption(const std::string& v) override {
    Change([&](auto& b) { b.caption = v; });
  }
  int FaceId() override { return Live().faceId; }
  void SetFaceId(int v) override {
    Change([&](auto& b) { b.faceId = v; });
  }
  std::string TooltipText() override { return Live().tooltip; }
  void SetTooltipText(const std::string& v) override {
    Change([&](auto& b) { b.tooltip = v; });
  }
  // Does not go through Change(): handlers are not part of the text Save() writes, so a new one
  // raises no onChanged.
  void SetClickHandler(ClickHandler handler) override { Live().onClick = std::move(handler); }
  void Execute() override {
    // A copy: the handler may unhook itself or delete the bar while it runs.
    ClickHandler handler = Live().onClick;
    bool cancelDefault = false;
    if (handler) handler(*this, cancelDefault);
  }

 private:
  // Checks and access in one step. The reference is good while this handle exists, as b_ keeps the
  // button alive.
  CommandBarSet::Button& Live() {
    if (b_->deleted || set_.expired()) Gone();
    return *b_;
  }
  // Live() throws before f runs, so a stale handle neither edits nor notifies.
  template <typename F>
  void Change(F&& f) {
    f(Live());
    if (auto set = set_.lock()) set->Changed();
  }
  std::weak_ptr<CommandBarSet> set_;
  std::shared_ptr<CommandBarSet::Button> b_;
};

// What a handle on one bar holds: the bar, and the set it belongs to. Stale once the bar is
// deleted or the set is gone.
class BarRef {
 public:
  BarRef(std::weak_ptr<CommandBarSet> set, std::shared_ptr<CommandBarSet::Bar> bar)
      : set_(std::move(set)), bar_(std::move(bar)) {}

 protected:
  CommandBarSet::Bar& Live() {
    if (bar_->deleted || set_.expired()) Gone();
    return *bar_;
  }
  std::weak_ptr<CommandBarSet> set_;
  std::shared_ptr<CommandBarSet::Bar> bar_;
};

class ControlsHandle : public host::CommandBarControls, private BarRef {
 public:
  using BarRef::BarRef;
  long Count() override { return static_cast<long>(Live().controls.size()); }
  // The liveness check comes first, so a stale handle reports the deleted object even when the
  // type is wrong too.
  std::shared_ptr<host::CommandBarButton> Add(int type) override {
    auto& bar = Live();
    if (type != host::msoControlButton) BadArgument();
    auto b = std::make_shared<CommandBarSet::Button>();
    bar.controls.push_back(b);
    // Live() has just thrown if the set were gone, so lock() is not null here as long as no other
    // thread lets go of the set. Keep that check ahead of each unchecked lock().
    set_.lock()->Changed();
    return std::make_shared<ButtonHandle>(set_, b);
  }
  std::shared_ptr<host::CommandBarButton> Item(long index) override {
    auto& bar = Live();
    // Indexes count from 1: with two buttons, 1 and 2 give controls[0] and controls[1], while 0
    // and 3 throw.
    if (index < 1 || index > static_cast<long>(bar.controls.size())) BadArgument();
    return std::make_shared<ButtonHandle>(set_, bar.controls[static_cast<size_t>(index - 1)]);
  }

};

class BarHandle : public host::CommandBar, private BarRef {
 public:
  using BarRef::BarRef;
  std::string Name() override { return Live().name; }
  bool Visible() override { return Live().visible; }
  void SetVisible(bool v) override {
    Live().visible = v;
    set_.lock()->Changed();
  }
  int Position() override { return Live().position; }
  void SetPosition(int v) override {
    auto& bar = Live();
    // Relies on the position constants forming one unbroken range from msoBarLeft to
    // msoBarFloating. Load() applies the same limits.
    if (v < host::msoBarLeft || v > host::msoBarFloating) BadArgument();
    bar.position = v;
    set_.lock()->Changed();
  }
  std::shared_ptr<host::CommandBarControls> Controls() override {
    // Called for its check alone, so that a deleted bar throws here and not at the first use of
    // the controls.
    Live();
    return std::make_shared<ControlsHandle>(set_, bar_);
  }
  // A second Delete() through any handle on the same bar throws, since Remove() has marked the bar
  // deleted.
  void Delete() override {
    Live();
    set_.lock()->Remove(bar_.get());
  }

};

CommandBarSet::CommandBarSet() = default;
CommandBarSet::~CommandBarSet() = default;

long CommandBarSet::Count() { return static_cast<long>(bars_.size()); }

std::shared_ptr<host::CommandBar> CommandBarSet::Item(const std::string& name) {
  for (auto& b : bars_)
    if (b->name == name) return std::make_shared<BarHandle>(weak_from_this(), b);
  BadArgument();
}

std::shared_ptr<host::CommandBar> CommandBarSet::Item(long index) {
  if (index < 1 || index > Count()) BadArgument();
  return std::make_shared<BarHandle>(weak_from_this(), bars_[static_cast<size_t>(index - 1)]);
}

std::shared_ptr<host::CommandBar> CommandBarSet::Add(const std::string& name) {
  for (auto& b : bars_)
    if (b->name == name) BadArgument();
  auto bar = std::make_shared<Bar>();
  bar->name = name;
  bars_.push_back(bar);
  Changed();
  // weak_from_this() is empty unless a shared_ptr owns the set, and a handle made from an empty
  // one would throw at its first use.
  return std::make_shared<BarHandle>(weak_from_this(), bar);
}

void CommandBarSet::Changed() {
  if (onChanged) onChanged();
}

// Finds the bar by address, not by name. The calling handle still shares the bar, so the pointer
// outlives the erase.
void CommandBarSet::Remove(const Bar* bar) {
  auto it = std::find_if(bars_.begin(), bars_.end(), [&](auto& b) { return b.get() == bar; });
  if (it == bars_.end()) return;
  (*it)->deleted = true;
  for (auto& c : (*it)->controls) {
    c->deleted = true;
    // A handler may hold a handle on its own button, which would keep both alive in a cycle;
    // dropping it here breaks that.
    c->onClick = nullptr;
  }
  bars_.erase(it);
  Changed();
}

// The text form: a header line, then "bar" lines, each followed by its "button" lines.
// Fields are separated by tabs; a backslash escapes a tab, a line end or itself.
namespace {

// Load() compares the whole first line with this, so changing it makes text saved earlier load as
// an empty set.
constexpr std::string_view kHeader = "vantrel-commandbars 1";

// Line ends must be escaped because Load() splits on '\n' and strips a '\r' before it; a raw one
// in a caption would break its line.
std::string Escape(std::string_view s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Undoes Escape() while splitting, so an escaped tab never starts a new field. An empty line gives
// one empty field, so f[0] exists in Load(). An unknown escape yields the character itself, and a
// lone backslash at the end is kept.
std::vector<std::string> Fields(std::string_view line) {
  std::vector<std::string> out(1);
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (c == '\t') {
      out.emplace_back();
    } else if (c == '\\' && i + 1 < line.size()) {
      char n = line[++i];
      out.back() += n == 't' ? '\t' : n == 'n' ? '\n' : n == 'r' ? '\r' : n;
    } else {
      out.back() += c;
    }
  }
  return out;
}

bool Int(const std::string& s, int& v) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole string must be a number: "12" passes, while "12x", "" and "+1" fail.
  return ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

std::string CommandBarSet::Save() const {
  std::string out(kHeader);
  out += '\n';
  for (const auto& b : bars_) {
    // A hidden bar named "Tools" becomes the four fields bar, Tools, 0 and its position. Load()
    // accepts exactly that many, so both sides must change together.
    out += "bar\t" + Escape(b->name) + '\t' + (b->visible ? "1" : "0") + '\t' +
           std::to_string(b->position) + '\n';
    for (const auto& c : b->controls)
      out += "button\t" + std::to_string(c->style) + '\t' + std::to_string(c->faceId) + '\t' +
             Escape(c->caption) + '\t' + Escape(c->tooltip) + '\n';
  }
  return out;
}

void CommandBarSet::Load(std::string_view text) {
  // Handles given out earlier still share these objects, so they are marked before the list is
  // cleared.
  for (auto& b : bars_) {
    b->deleted = true;
    for (auto& c : b->controls) c->deleted = true;
  }
  bars_.clear();
  std::shared_ptr<Bar> current;  // null after a bar line that was skipped
  size_t pos = 0;
  bool first = true;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    // The last line may lack a line end; npos as the length then takes the rest of the text.
    std::string_view line = text.substr(pos, nl == std::string_view::npos ? nl : nl - pos);
    pos = nl == std::string_view::npos ? text.size() : nl + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (first) {
      first = false;
      if (line != kHeader) break;  // not ours, or from a later version: start empty
      continue;
    }
    auto f = Fields(line);
    int a = 0, b = 0;
    if (f[0] == "bar") {
      current = nullptr;  // the buttons of a bar that is skipped are skipped too
      bool valid = f.size() == 4 && (f[2] == "0" || f[2] == "1") && Int(f[3], a) &&
                   a >= host::msoBarLeft && a <= host::msoBarFloating;
      bool taken =
          std::any_of(bars_.begin(), bars_.end(), [&](auto& x) { return x->name == f[1]; });
      if (!valid || taken) continue;
      current = std::make_shared<Bar>();
      current->name = f[1];
      current->visible = f[2] == "1";
      current->position = a;
      bars_.push_back(current);
    } else if (f[0] == "button" && f.size() == 5 && current && Int(f[1], a) && Int(f[2], b)) {
      auto c = std::make_shared<Button>();
      c->style = a;
      c->faceId = b;
      c->caption = f[3];
      c->tooltip = f[4];
      current->controls.push_back(c);
    }
  }
  // Raised once for the whole load, also when the header did not match and the set is now empty.
  Changed();
}

std::shared_ptr<host::CommandBars> Application::CommandBars() { return commandBarSet(); }

// Created on first use and then kept. The reference is to the member itself, so it is good only
// while the application lives.
const std::shared_ptr<CommandBarSet>& Application::commandBarSet() {
  if (!commandBars_) commandBars_ = std::make_shared<CommandBarSet>();
  return commandBars_;
}

}  // namespace model
