// Syntax colours through the highlighting library, opened when first needed. Each thread
// colours with an engine of its own (the engine loads definitions as they are first used,
// which is no work two threads may share); PrepareSyntaxColours makes one ready on a thread
// of its own, library and definitions loaded, while the run's first steps go on.
#include <dlfcn.h>

#include <future>
#include <memory>

#include "convert/block/highlight_engine.h"

namespace convert {

namespace {

struct Library {
  HighlightNew make = nullptr;
  HighlightColours colours = nullptr;
  HighlightFree free = nullptr;
};

// The library, opened once for the process; all null when it cannot be had (the program
// then colours nothing).
const Library& TheLibrary() {
  static const Library kLibrary = [] {
    Library l;
    void* handle = dlopen(kHighlightLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!handle) return l;
    l.make = reinterpret_cast<HighlightNew>(dlsym(handle, "vantrel_highlight_new"));
    l.colours = reinterpret_cast<HighlightColours>(dlsym(handle, "vantrel_highlight_colours"));
    l.free = reinterpret_cast<HighlightFree>(dlsym(handle, "vantrel_highlight_free"));
    if (!l.make || !l.colours || !l.free) l = Library();
    return l;
  }();
  return kLibrary;
}

struct Engine {
  void* engine = nullptr;
  ~Engine() {
    if (engine) TheLibrary().free(engine);
  }
};

void* MakeEngine(const std::vector<std::u16string>& languages) {
  const Library& l = TheLibrary();
  return l.make ? l.make(&languages) : nullptr;
}

thread_local Engine engine;
thread_local std::future<void*> preparing;

// This thread's engine: the one PrepareSyntaxColours made ready, else a new one; null
// without the library.
void* ThisThreadsEngine() {
  if (preparing.valid()) {
    void* ready = preparing.get();
    if (!engine.engine)
      engine.engine = ready;
    else if (ready)
      TheLibrary().free(ready);
  }
  if (!engine.engine) engine.engine = MakeEngine({});
  return engine.engine;
}

}  // namespace

std::vector<ColourSpan> SyntaxColours(std::u16string_view language, std::u16string_view code) {
  std::vector<ColourSpan> out;
  if (language.empty() || code.empty()) return out;
  void* e = ThisThreadsEngine();
  if (e) TheLibrary().colours(e, language.data(), language.size(), code.data(), code.size(), &out);
  return out;
}

void PrepareSyntaxColours(const std::vector<std::u16string>& languages) {
  if (engine.engine || preparing.valid()) return;
  preparing = std::async(std::launch::async, [languages] { return MakeEngine(languages); });
}

bool HasSyntaxColours() { return TheLibrary().make != nullptr; }

}  // namespace convert
