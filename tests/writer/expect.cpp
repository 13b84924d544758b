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
  dialog::Frmaddin form(app, services);
  if (std::string(argv[2]) == "all") form.Chk_Type.fill(1);
  form.OKButton_Click();
  auto host = app.ActiveDocument();
  auto paras = host->Paragraphs();
  std::string out;
  for (auto p = paras->Item(1); p; p = p->Next()) {
    auto r = p->Range();
    host::Text t = r->GetText();
    if (!t.empty() && (t.back() == host::kParagraphMark || t.back() == 7)) t.pop_back();
    if (r->Tables()->Count() > 0) {
      if (out.size() < 8 || out.compare(out.size() - 8, 8, "<table>\n") != 0) out += "<table>\n";
      continue;
    }
    std::string text, marks, run, runMarks;
    for (size_t i = 0; i < t.size(); ++i) {
      std::string m = Marks(*host, r->Start() + static_cast<long>(i));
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
    out += host::Utf8(host_uno::WriterStyleName(r->Style()->NameLocal())) + "\t" + text + "\t" +
           marks + "\n";
  }
  std::cout << out;
  for (const auto& b : services.boxes) std::cerr << "message: " << b.prompt << "\n";
  return 0;
}
