// Syntax colours through the highlighting library, opened when first needed. Each thread
// colours with an engine of its own (the engine loads definitions as they are first used,
// which is no work two threads may share); PrepareSyntaxColours makes one ready on a thread
// of its own, library and definitions loaded, while the run's first steps go on.
#include <dlfcn.h>

#include <filesystem>
#include <future>
#include <memory>
#include <mutex>

#include "convert/block/highlight_engine.h"

namespace convert {

namespace {

struct Library {
  HighlightNew make = nullptr;
  HighlightColours colours = nullptr;
  HighlightFree free = nullptr;
};

// By the program's run path; else where the package puts it beside the program, or in the
// program's own folder (a build's). The run path is the calling object's, which a
// sanitizer's runtime that intercepts dlopen is, not the program.
void* Open() {
  if (void* h = dlopen(kHighlightLibrary, RTLD_NOW | RTLD_LOCAL)) return h;
  std::error_code ec;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return nullptr;
  for (const auto& at :
       {program.parent_path().parent_path() / "lib" / "vantrel", program.parent_path()})
    if (void* h = dlopen((at / kHighlightLibrary).c_str(), RTLD_NOW | RTLD_LOCAL)) return h;
  return nullptr;
}

// The library, opened once for the process; all null when it cannot be had (the program
// then colours nothing).
const Library& TheLibrary() {
  static const Library kLibrary = [] {
    Library l;
    void* handle = Open();
    if (!handle) return l;
    l.make = reinterpret_cast<HighlightNew>(dlsym(handle, "vantrel_highlight_new"));
    l.colours = reinterpret_cast<HighlightColours>(dlsym(handle, "vantrel_highlight_colours"));
    l.free = reinterpret_cast<HighlightFree>(dlsym(handle, "vantrel_highlight_free"));
    if (!l.make || !l.colours || !l.free) l = Library();
    return l;
  }();
  return kLibrary;
}

// Every call into the library, one at a time: engines are each thread's own, but Qt 5
// beneath them shares state of its own between threads (its text codecs, read as a
// definition loads) whose locking is not ours to see.
std::mutex& LibraryLock() {
  static std::mutex kLock;
  return kLock;
}

void FreeEngine(void* e) {
  std::lock_guard lock(LibraryLock());
  TheLibrary().free(e);
}

struct Engine {
  void* engine = nullptr;
  ~Engine() {
    if (engine) FreeEngine(engine);
  }
};

void* MakeEngine(const std::vector<std::u16string>& languages) {
  const Library& l = TheLibrary();
  if (!l.make) return nullptr;
  std::lock_guard lock(LibraryLock());
  return l.make(&languages);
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
      FreeEngine(ready);
  }
  if (!engine.engine) engine.engine = MakeEngine({});
  return engine.engine;
}

}  // namespace

std::vector<ColourSpan> SyntaxColours(std::u16string_view language, std::u16string_view code) {
  std::vector<ColourSpan> out;
  if (language.empty() || code.empty()) return out;
  void* e = ThisThreadsEngine();
  if (!e) return out;
  std::lock_guard lock(LibraryLock());
  TheLibrary().colours(e, language.data(), language.size(), code.data(), code.size(), &out);
  return out;
}

void PrepareSyntaxColours(const std::vector<std::u16string>& languages) {
  if (engine.engine || preparing.valid()) return;
  preparing = std::async(std::launch::async, [languages] { return MakeEngine(languages); });
}

bool HasSyntaxColours() { return TheLibrary().make != nullptr; }

}  // namespace convert
