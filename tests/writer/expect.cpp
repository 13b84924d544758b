// What the model makes of a Markdown file, described as the Writer extension's job describes
// a Writer document: one line a paragraph, its style's Writer name, its text (a line break as
// \v), and the runs the conversions formatted ({b i s wNNN a:text}). The Writer test compares
// the two.
// usage: vantrel_writer_expect FILE.md all|defaults
#include <fstream>
#include <iostream>
#include <sstream>

#include "dialog/frmaddin.h"
#include "host/text.h"
#include "host_uno/para_index.h"
#include "support/fixture.h"
#include "support/recording_services.h"

namespace {

std::string Marks(host::Document& doc, long at) {
  auto r = doc.Range(at, at + 1);
  auto f = r->Font();
  std::string m;
  if (f->Bold()) m += "b";
  if (f->Italic()) m += "i";
  if (f->StrikeThrough()) m += "s";
  if (f->Scaling() != 100) m += "w" + std::to_string(f->Scaling());
  if (r->Hyperlinks()->Count() > 0) m += "a";
  return m;
}

// The text `t` that stands at `start` of `doc`, and its formatted runs; paragraph marks
// inside it (a cell's) as "¶".
void Describe(host::Document& doc, long start, const host::Text& t, std::string& text,
              std::string& marks) {
  std::string run, runMarks;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] == host::kParagraphMark) {
      text += "¶";
      continue;
    }
    std::string m = Marks(doc, start + static_cast<long>(i));
    host::Text ch(1, t[i] == host::kLineBreak ? u'\v' : t[i]);
    if (ch[0] >= 0xD800 && ch[0] < 0xDC00 && i + 1 < t.size()) ch += t[++i];
    if (m != runMarks) {
      if (!runMarks.empty()) marks += "{" + runMarks + ":" + run + "}";
      run.clear();
      runMarks = m;
    }
    run += host::Utf8(ch);
    text += host::Utf8(ch);
  }
  if (!runMarks.empty()) marks += "{" + runMarks + ":" + run + "}";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: vantrel_writer_expect FILE.md all|defaults\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  auto doc = fixture::FromText(ss.str());
  model::Application app;
  app.Open(doc);
  platform::RecordingServices services;
  services.folder = "/nonexistent-vantrel-test";
  std::string path = argv[1];
  services.currentFolder =
      path.find('/') == std::string::npos ? "." : path.substr(0, path.rfind('/'));
  dialog::Frmaddin form(app, services);
  if (std::string(argv[2]) == "all") form.Chk_Type.fill(1);
  form.OKButton_Click();
  auto host = app.ActiveDocument();
  auto paras = host->Paragraphs();
  std::string out;
  long tableEnd = -1;
  for (auto p = paras->Item(1); p; p = p->Next()) {
    auto r = p->Range();
    if (r->Start() < tableEnd) continue;
    if (r->Tables()->Count() > 0) {
      // A table: one line a row, each cell's text and runs.
      auto t = r->Tables()->Item(1);
      tableEnd = t->Range()->End();
      auto rows = t->Rows();
      for (long i = 1; i <= rows->Count(); ++i) {
        out += "row";
        auto cells = rows->Item(i)->Range()->Cells();
        for (long k = 1; k <= cells->Count(); ++k) {
          auto cr = cells->Item(k)->Range();
          host::Text ct = cr->GetText();
          while (!ct.empty() && (ct.back() == host::kParagraphMark || ct.back() == 7))
            ct.pop_back();
          std::string text, marks;
          Describe(*host, cr->Start(), ct, text, marks);
          out += "\t" + text + "\t" + marks;
        }
        out += "\n";
      }
      continue;
    }
    host::Text t = r->GetText();
    if (!t.empty() && t.back() == host::kParagraphMark) t.pop_back();
    std::string text, marks;
    Describe(*host, r->Start(), t, text, marks);
    out += host::Utf8(host_uno::WriterStyleName(r->Style()->NameLocal())) + "\t" + text + "\t" +
           marks + "\n";
  }
  std::cout << out;
  for (const auto& b : services.boxes) std::cerr << "message: " << b.prompt << "\n";
  return 0;
}
