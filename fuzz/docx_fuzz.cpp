// Fuzzing the .docx reader: any bytes either load or fail with a clear error; what loads is a
// sound story (model::Story::Check), saves, and loads again to the same text.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "docx/docx.h"

namespace {

std::string TempPath(const char* what) {
  static const std::string base =
      (access("/dev/shm", W_OK) == 0 ? std::string("/dev/shm") : std::string("/tmp")) +
      "/vantrel-fuzz-" + std::to_string(getpid());
  return base + what;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string in = TempPath(".in.docx"), out = TempPath(".out.docx");
  {
    std::ofstream f(in, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  std::shared_ptr<model::Doc> doc;
  try {
    doc = docx::Load(in);
  } catch (const docx::LoadError&) {
    return 0;  // a clear refusal is a sound result
  }
  if (!doc->story().Check().empty()) std::abort();
  std::u16string text = doc->story().GetText(0, doc->story().Length());
  try {
    docx::Save(*doc, out);
  } catch (const docx::SaveError&) {
    // A part we copy without reading (kept byte for byte) may be damaged inside the archive;
    // refusing to write it, with the original untouched, is a sound result.
    return 0;
  }
  auto again = docx::Load(out);
  if (!again->story().Check().empty()) std::abort();
  if (again->story().GetText(0, again->story().Length()) != text) std::abort();
  return 0;
}
