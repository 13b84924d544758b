// A bench for the picture and link routines: a temporary folder that holds the document's
// picture files and the add-in folder with its "images/" folder, a fake HTTP client, and a
// look at the pictures the document ended up with.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/fake_http.h"
#include "support/fixture.h"
#include "support/temp_files.h"

namespace fixture {

// Replaces every "{dir}" in `s` with `dir`.
inline std::string WithDir(std::string s, const std::string& dir) {
  for (size_t at; (at = s.find("{dir}")) != std::string::npos;) s.replace(at, 5, dir);
  return s;
}

struct MediaBench {
  explicit MediaBench(const std::string& text) : b((MakeFolders(), WithDir(text, dir.Path()))) {
    b.ctx.addinFolder = AddinFolder();
    b.services.currentFolder = dir.Path();
    b.services.http = &http;
  }
  std::string AddinFolder() const { return dir.Path() + "/addin/"; }
  std::string ImagesFolder() const { return AddinFolder() + "images/"; }
  void MakeFolders() {
    std::filesystem::create_directories(dir / "addin/images");
    WriteFile(dir / "logo.png", PngBytes(4, 3));
    WriteFile(dir / "photo.jpg", JpegBytes(640, 480));
    WriteFile(dir / "anim.gif", GifBytes(5, 6));
    WriteFile(dir / "old.bmp", BmpBytes(7, 8));
    WriteFile(dir / "fake.png", "not a picture");
  }
  // The pictures in document order, as "png 4x3".
  std::vector<std::string> Pictures() const {
    std::vector<std::string> out;
    const model::Story& st = b.doc->story();
    for (long i = 0; i < st.Length(); ++i) {
      if (st.CharAt(i) != host::kObjectChar) continue;
      const auto& o = b.doc->objects().at(b.doc->charFormats().Get(st.FormatAt(i)).object);
      if (o.kind == model::ObjectKind::Picture)
        out.push_back(o.mediaExt + " " + std::to_string(o.widthPx) + "x" +
                      std::to_string(o.heightPx));
    }
    return out;
  }
  std::string Dump() const { return fixture::Dump(*b.doc); }

  TempDir dir;
  FakeHttp http;
  Bench b;
};

}  // namespace fixture
