#include "support/gfm_run.h"

#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "support/gfm_document.h"
#include "support/gfm_html.h"
#include "support/temp_files.h"
#include "support/whole_run.h"

namespace gfm {

namespace {

// The prompt the picture steps end with when pictures could not be embedded, one line per
// picture after it: "address (why)".
constexpr std::string_view kNotEmbedded = "以下图片未能插入，其标记保持原样：";

std::vector<std::string> ReportedPictures(const platform::RecordingServices& services) {
  std::vector<std::string> out;
  for (const auto& box : services.boxes) {
    if (box.prompt.rfind(kNotEmbedded, 0) != 0) continue;
    std::string_view rest = std::string_view(box.prompt).substr(kNotEmbedded.size());
    for (size_t i = 0; i < rest.size();) {
      size_t end = rest.find("\r\n", i);
      if (end == std::string_view::npos) end = rest.size();
      std::string_view line = rest.substr(i, end - i);
      if (size_t why = line.rfind(" ("); why != std::string_view::npos)
        out.emplace_back(line.substr(0, why));
      i = end + 2;
    }
  }
  return out;
}

// The pictures a test can give the picture steps: a relative address is a file beside the
// document, which a folder of our own can hold. An absolute one ("/url") cannot be made,
// and nothing answers a download; those pictures stay as typed, and the steps say so.
void ServePictures(const Blocks& expected, const fixture::TempDir& dir) {
  auto serve = [&](const Piece& p) {
    if (p.kind != PieceKind::Image) return;
    std::string path = LinkAddress(p.src);
    if (path.empty() || path[0] == '/' || path.find(':') != std::string::npos) return;
    std::filesystem::path file = std::filesystem::path(dir.Path()) / path;
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    fixture::WriteFile(file.string(), fixture::PngBytes(4, 3));
  };
  for (const Block& b : expected) {
    for (const Piece& p : b.pieces) serve(p);
    for (const auto& row : b.rows)
      for (const Cell& c : row)
        for (const Piece& p : c.pieces) serve(p);
  }
}

bool HasImage(const Blocks& blocks) {
  for (const Block& b : blocks) {
    for (const Piece& p : b.pieces)
      if (p.kind == PieceKind::Image) return true;
    for (const auto& row : b.rows)
      for (const Cell& c : row)
        for (const Piece& p : c.pieces)
          if (p.kind == PieceKind::Image) return true;
  }
  return false;
}

}  // namespace

const std::string& ExpectedHtml(const Example& example) {
  static const std::map<int, std::string> kWithExtensions = {
      {610, "<p>&lt;<a href=\"http://foo.bar/baz\">http://foo.bar/baz</a> bim&gt;</p>\n"},
      {614, "<p>&lt;<a href=\"mailto:foo+@bar.example.com\">foo+@bar.example.com</a>&gt;</p>\n"},
      {616, "<p>&lt; <a href=\"http://foo.bar\">http://foo.bar</a> &gt;</p>\n"},
      {619, "<p><a href=\"http://example.com\">http://example.com</a></p>\n"},
      {620, "<p><a href=\"mailto:foo@bar.example.com\">foo@bar.example.com</a></p>\n"},
  };
  auto it = kWithExtensions.find(example.number);
  return it == kWithExtensions.end() ? example.html : it->second;
}

Outcome Convert(const Example& example) {
  Blocks expected = ReadHtml(ExpectedHtml(example), example.markdown);
  // The lines as typed, one paragraph each; the line end of the last one is no empty line.
  std::string text = example.markdown;
  if (!text.empty() && text.back() == '\n') text.pop_back();
  fixture::WholeRun run(text);
  std::unique_ptr<fixture::TempDir> pictures;
  if (HasImage(expected)) {
    pictures = std::make_unique<fixture::TempDir>();
    ServePictures(expected, *pictures);
    run.services.currentFolder = pictures->Path();
  } else {
    // Nothing is read from wherever the tests happen to run.
    run.services.currentFolder = "/nonexistent-vantrel-test/document";
  }
  // The plain code look: a block's lines as the reading found them, no label line above.
  run.RunEveryStepInThePlainCodeLook();
  SettleImages(expected, ReportedPictures(run.services));
  Blocks actual = ReadDocument(*run.doc);
  Outcome o;
  o.difference = FirstDifference(expected, actual);
  o.passes = o.difference.empty();
  o.expected = Describe(expected);
  o.actual = Describe(actual);
  return o;
}

std::string Explain(const Example& example, const Outcome& outcome) {
  return "example " + std::to_string(example.number) + " (" + example.section +
         "): " + outcome.difference + "\n--- markdown\n" + example.markdown + "--- expected\n" +
         outcome.expected + "--- actual\n" + outcome.actual;
}

}  // namespace gfm
