// Paragraphs of the main part: their properties, their runs and the runs' text.
#include "docx/document_writer.h"

#include "docx/math_map.h"
#include "docx/run_props.h"

namespace docx {

// Writes one paragraph: the markup kept before it, its properties, then its content as runs, links
// and objects. Content walks the characters and gathers plain ones in text_, while OpenRun,
// CloseRun and FlushText turn them into markup. They share the open run's state, so pending text
// must be flushed before another element goes into the run, and the run closed before anything is
// written beside it. Property markup is built once per format id and reused.
void DocumentWriter::Paragraph(long k, Kepts& kept) {
  const model::Story& st = doc_.story();
  const model::Mark& m = st.MarkAt(k);
  EmitKept(kept, "0123");
  for (size_t i = 0; i < kept.items.size(); ++i)  // anything else kept before it
    if (!kept.done[i]) out_.append(kept.items[i].xml);
  long end = st.MarkPosition(k);
  // The paragraph the reader added at the body's end, still as it was added: the body is
  // written back as it came, ending where it ended.
  if (src_.lastParagraphAdded && k == st.MarkCount() - 1 && m.kind == model::MarkKind::Paragraph &&
      st.ParagraphStart(k) == end && m.para == 0 && m.own == 0 && st.FormatAt(end) == 0)
    return;
  const model::ParaFormat& pf = doc_.paraFormats().Get(m.para);
  std::string_view attrs, children;
  UnpackExtra(doc_.blobs().Get(pf.extra), &attrs, &children);
  out_ += "<w:p";
  AppendParaAttrs(attrs);
  out_ += '>';
  // Nothing flushes out_ within a paragraph, so an unchanged size at the end means no content, and
  // "<w:p>" is patched into "<w:p/>".
  size_t empty = out_.size();
  const ParaPropsOut& pp = ParaProps(m.para);
  const RunOut& mark = RunProps(st.FormatAt(end), true);
  const std::string& sect = doc_.blobs().Get(m.own);
  if (!pp.head.empty() || !mark.rPr.empty() || !sect.empty() || !pp.tail.empty()) {
    // The schema fixes the order inside w:pPr: ordinary properties, the mark's w:rPr, then the
    // section.
    Put("<w:pPr>", pp.head);
    if (!mark.rPr.empty()) Put("<w:rPr>", mark.rPr, "</w:rPr>");
    Put(sect, pp.tail, "</w:pPr>");
  }
  Content(st.ParagraphStart(k), end);
  if (out_.size() == empty) {
    out_.back() = '/';
    out_ += ">";
  } else {
    out_ += "</w:p>";
  }
}

void DocumentWriter::AppendParaAttrs(std::string_view attrs) {
  size_t p = attrs.find(":paraId=\"");
  if (p == std::string_view::npos) {
    out_.append(attrs);
    return;
  }
  out_ += UniqueParaAttrs(attrs);
}

// Paragraph ids must be unique in the part, but splitting or copying can repeat one. The first
// paragraph with an id keeps its attributes; later ones lose both paraId and textId.
std::string DocumentWriter::UniqueParaAttrs(std::string_view attrs) {
  size_t p = attrs.find(":paraId=\"");
  if (p == std::string_view::npos) return std::string(attrs);
  size_t v = p + 9;
  size_t e = attrs.find('"', v);
  std::string id(attrs.substr(v, e - v));
  if (paraIds_.insert(id).second) return std::string(attrs);
  std::string s(attrs);
  for (const char* name : {":paraId=\"", ":textId=\""}) {
    size_t at = s.find(name);
    if (at == std::string::npos) continue;
    // Erasing from the space before the name takes the namespace prefix along, whatever it is.
    size_t start = s.rfind(' ', at);
    size_t end = s.find('"', at + std::string_view(name).size());
    if (start == std::string::npos || end == std::string::npos) continue;
    s.erase(start, end + 1 - start);
  }
  return s;
}

const ParaPropsOut& DocumentWriter::ParaProps(uint32_t id) {
  auto& slot = Slot(paraProps_, id);
  if (slot) return *slot;
  const model::ParaFormat& f = doc_.paraFormats().Get(id);
  std::string_view attrs, children;
  UnpackExtra(doc_.blobs().Get(f.extra), &attrs, &children);
  Originals kept(names_);
  kept.FromMarkup(children);
  slot = std::make_unique<ParaPropsOut>(WriteParaProps(f, kept, doc_.styles(), src_.strict));
  return *slot;
}

// Marks have their own cache because the same format id gives a different result for them: no run
// attributes and no link style.
const DocumentWriter::RunOut& DocumentWriter::RunProps(uint32_t id, bool mark) {
  auto& slot = Slot(mark ? markProps_ : runProps_, id);
  if (slot) return *slot;
  const model::CharFormat& f = doc_.charFormats().Get(id);
  std::string_view attrs, children;
  UnpackExtra(doc_.blobs().Get(f.extra), &attrs, &children);
  Originals kept(names_);
  kept.FromMarkup(children);
  std::string_view style;
  // Links that were read keep the formatting they came with; an index past them means an added
  // link, which gets the link style.
  if (!mark && f.hyperlink != 0 && f.hyperlink >= src_.hyperlinkRels.size() &&
      f.hyperlink < doc_.hyperlinks().size()) {
    style = linkStyle_;
    usedLinkStyle_ = true;
  }
  slot = std::make_unique<RunOut>(
      RunOut{mark ? std::string() : std::string(attrs), WriteRunProps(f, kept, style)});
  return *slot;
}

void DocumentWriter::Content(long start, long end) {
  const model::Story& st = doc_.story();
  uint32_t link = 0;
  // A run at a time: the characters of one format id up to the next one written as an
  // element of its own.
  for (long i = start; i < end;) {
    uint32_t id = st.FormatAt(i);
    const model::CharFormat& f = doc_.charFormats().Get(id);
    // Index 0 stands for no link, and an index out of range is treated the same.
    uint32_t want = f.hyperlink < doc_.hyperlinks().size() ? f.hyperlink : 0;
    if (want != link) {
      // A run cannot straddle a link's boundary, so it ends before either link tag is written.
      CloseRun();
      if (link) out_ += "</w:hyperlink>";
      if (want) OpenLink(want);
      link = want;
    }
    char16_t c = st.CharAt(i);
    if (!OwnElement(c)) {
      // With one format, "ab", a tab and "c" become one run holding a w:t, a w:tab and another
      // w:t.
      long j = st.RunEnd(i + 1, end, id, OwnElement);
      OpenRun(id);
      st.AppendText(i, j, text_);
      i = j;
      continue;
    }
    ++i;
    if (c == host::kObjectChar) {
      Object(id, f.object, link);
      continue;
    }
    OpenRun(id);
    switch (c) {
      case host::kTab:
        FlushText();
        out_ += "<w:tab/>";
        break;
      case host::kLineBreak:
      // A paragraph mark inside the range cannot end the w:p being written, so it becomes a line
      // break.
      case host::kParagraphMark:
        FlushText();
        out_ += "<w:br/>";
        break;
      case 12:
        FlushText();
        out_ += "<w:br w:type=\"page\"/>";
        break;
      case 0x1E:
        FlushText();
        out_ += "<w:noBreakHyphen/>";
        break;
      case 0x1F:
        FlushText();
        out_ += "<w:softHyphen/>";
        break;
      default:
        text_.push_back(c);
    }
  }
  CloseRun();
  if (link) out_ += "</w:hyperlink>";
}

void DocumentWriter::Object(uint32_t id, uint32_t object, uint32_t link) {
  // Without a valid object the placeholder character is written as ordinary text, so no position
  // is lost.
  if (object == 0 || object >= doc_.objects().size()) {
    OpenRun(id);
    text_.push_back(host::kObjectChar);
    return;
  }
  const model::ObjectInfo& o = doc_.objects()[object];
  if (o.kind == model::ObjectKind::Equation) {
    // An equation stands beside runs, not inside one.
    CloseRun();
    out_ += EquationXml(o.xml, o.display, src_.strict);
    return;
  }
  // A picture without markup of its own is an added one, whose drawing has to be built.
  if (o.kind == model::ObjectKind::Picture && o.xml.empty()) {
    OpenRun(id);
    FlushText();
    out_ += AddedPicture(o, link);
  } else if (o.inRun || o.kind == model::ObjectKind::Picture) {
    OpenRun(id);
    FlushText();
    out_ += o.xml;
  } else {
    CloseRun();
    out_ += o.xml;
  }
}

void DocumentWriter::OpenRun(uint32_t id) {
  if (runOpen_ && runId_ == id) return;
  const RunOut& r = RunProps(id, false);
  // Characters whose formats differ only in what the run does not show (an object's or a
  // link's identity) share one run.
  if (runOpen_ && r.attrs == runOut_->attrs && r.rPr == runOut_->rPr) {
    // Remembering the new id lets the next call with it return at the first test.
    runId_ = id;
    return;
  }
  CloseRun();
  Put("<w:r", r.attrs, ">");
  if (!r.rPr.empty()) Put("<w:rPr>", r.rPr, "</w:rPr>");
  runOpen_ = true;
  runId_ = id;
  // The cached entry is held by pointer, so this address stays good while further formats are
  // added.
  runOut_ = &r;
}

void DocumentWriter::CloseRun() {
  if (!runOpen_) return;
  FlushText();
  out_ += "</w:r>";
  runOpen_ = false;
}

void DocumentWriter::FlushText() {
  if (text_.empty()) return;
  constexpr std::string_view kOpen = "<w:t>", kKeep = "<w:t xml:space=\"preserve\">",
                             kClose = "</w:t>";
  // Without xml:space="preserve" a reader may trim spaces at the ends, as in " a".
  bool preserve = text_.front() == u' ' || text_.back() == u' ' || DoubleSpace(text_);
  std::string_view open = preserve ? kKeep : kOpen;
  // Room is asked for the worst case, the longer opening tag and every unit fully escaped, because
  // EscapeTextTo checks no bounds; End then marks where writing really stopped.
  char* p = out_.Room(kKeep.size() + text_.size() * kEscapedPerUnit + kClose.size());
  std::memcpy(p, open.data(), open.size());
  p = EscapeTextTo(p + open.size(), text_);
  std::memcpy(p, kClose.data(), kClose.size());
  out_.End(p + kClose.size());
  text_.clear();
}

}  // namespace docx
