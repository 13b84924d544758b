/*
 * Serves a Doc through the host interface as thin objects that hold the shared Doc and little
 * else, so wrappers made separately over one Doc see the same text and marks. Opening a document
 * ties it to the application, and asking for the active one wraps it in a fresh host object, from
 * which ranges and paragraph collections are made. Paragraphs are found by the index of their mark
 * in the story and turned into offsets when asked. Literal marks live in the character formats,
 * with a flag on the Doc that lets queries skip the story while it is off.
 */
#include <algorithm>

#include "model/galleries.h"
#include "model/host_impl.h"
#include "model/pool.h"

namespace model {

namespace {

// Holds an index, not a position: each call works out the offsets again. After an edit that adds
// or removes marks further up, the same object therefore stands for whichever paragraph now has
// that index.
class ParagraphImpl : public host::Paragraph {
 public:
  ParagraphImpl(std::shared_ptr<Doc> d, long k) : doc_(std::move(d)), k_(k) {}
  std::shared_ptr<host::Range> Range() override {
    const Story& st = doc_->story();
    // The one added takes in the paragraph mark itself, which belongs to the paragraph's range and
    // text.
    return MakeRange(doc_, st.ParagraphStart(k_), st.MarkPosition(k_) + 1);
  }
  host::Text GetText() override {
    const Story& st = doc_->story();
    return st.GetText(st.ParagraphStart(k_), st.MarkPosition(k_) + 1);
  }
  // Clears the text before appending, so a caller can hand in the same buffer for each paragraph
  // of a walk.
  void ReadText(host::Text& out) override {
    const Story& st = doc_->story();
    out.clear();
    st.AppendText(st.ParagraphStart(k_), st.MarkPosition(k_) + 1, out);
  }
  std::shared_ptr<host::Paragraph> Next() override {
    if (k_ + 1 >= doc_->story().MarkCount()) return nullptr;
    return MakePooled<ParagraphImpl>(doc_, k_ + 1);
  }

 private:
  std::shared_ptr<Doc> doc_;
  long k_;
};

// The paragraphs a range touches, or the whole document's. Indexes are looked up afresh on
// every call, as the host does.
class ParagraphsImpl : public host::Paragraphs {
 public:
  ParagraphsImpl(std::shared_ptr<Doc> d, std::shared_ptr<RangeImpl> within)
      : doc_(std::move(d)), within_(std::move(within)) {}
  std::pair<long, long> Span() {
    // Without a range the span is the whole document, read from the mark count on each call and
    // never cached.
    if (!within_) return {0, doc_->story().MarkCount() - 1};
    // A walk asks for the count and then an item: the answer holds while neither the range
    // nor the text has moved.
    long s = within_->Start(), e = within_->End();
    uint64_t stamp = doc_->story().EditCount();
    if (!known_ || stamp != stamp_ || s != start_ || e != end_) {
      span_ = doc_->ParagraphSpan(s, e);
      known_ = true;
      stamp_ = stamp;
      start_ = s;
      end_ = e;
    }
    return span_;
  }
  long Count() override {
    auto [a, b] = Span();
    return std::max(0L, b - a + 1);
  }
  // Indexes count from 1 within the span. With a span of {3, 5}, Item(1) is paragraph 3 and
  // Item(3) is paragraph 5, while Item(4) gives 6, past the end, and raises.
  std::shared_ptr<host::Paragraph> Item(long index) override {
    auto [a, b] = Span();
    if (index < 1 || a + index - 1 > b) throw host::Error("请求的集合成员不存在。");
    return MakePooled<ParagraphImpl>(doc_, a + index - 1);
  }
  void SetAlignment(int v) override {
    auto [a, b] = Span();
    for (long k = a; k <= b; ++k) {
      Mark& m = doc_->MutableStory().MarkAt(k);
      // Formats are pooled and may be shared by many marks, so a copy is changed and interned, and
      // only this mark is pointed at the resulting id.
      ParaFormat f = doc_->paraFormats().Get(m.para);
      f.alignment = v;
      m.para = doc_->InternParaFormat(f);
    }
  }

 private:
  std::shared_ptr<Doc> doc_;
  std::shared_ptr<RangeImpl> within_;
  bool known_ = false;
  uint64_t stamp_ = 0;
  long start_ = 0, end_ = 0;
  std::pair<long, long> span_;
};

}  // namespace

std::shared_ptr<host::Paragraphs> RangeImpl::Paragraphs() {
  // The collection shares the range object itself, so it follows the range when that moves and
  // keeps it alive.
  return MakePooled<ParagraphsImpl>(doc_, shared_from_this());
}

DocumentHost::DocumentHost(std::shared_ptr<Doc> doc, host::Application* app)
    : doc_(std::move(doc)), app_(app) {}

host::Application& DocumentHost::Application() {
  if (!app_) throw host::Error("文档不属于任何应用程序。");
  return *app_;
}

std::shared_ptr<host::Range> DocumentHost::Content() {
  return MakeRange(doc_, 0, doc_->story().Length());
}

std::shared_ptr<host::Paragraphs> DocumentHost::Paragraphs() {
  return MakePooled<ParagraphsImpl>(doc_, nullptr);
}

std::shared_ptr<host::Range> DocumentHost::Range(long start, long end) {
  long len = doc_->story().Length();
  start = std::clamp(start, 0L, len);
  end = std::clamp(end, 0L, len);
  // Tested after clamping: in a document of length 100, Range(900, 950) is an empty range at 100,
  // but Range(5, 2) raises.
  if (end < start) throw host::Error("值超出范围。");
  return MakeRange(doc_, start, end);
}

namespace {

// Calls visit(start, end) for each stretch of [start, end) whose characters are marked literal.
template <typename Visit>
void ForEachLiteral(Doc& d, long start, long end, Visit&& visit) {
  long len = d.story().Length();
  start = std::clamp(start, 0L, len);
  end = std::clamp(end, start, len);
  d.story().ForEachFlaggedRun(
      start, end, [&](uint32_t id) { return d.charFormats().Get(id).literal; }, visit);
}

}  // namespace

void DocumentHost::MarkLiteral(long start, long end) {
  long len = doc_->story().Length();
  start = std::clamp(start, 0L, len);
  end = std::clamp(end, start, len);
  if (start == end) return;
  doc_->EditChars(start, end, [](CharFormat& f) { f.literal = true; });
  // The queries below return at once while this flag is off, so marks set without it would go
  // unseen.
  doc_->SetHasLiterals(true);
}

std::vector<std::pair<long, long>> DocumentHost::LiteralSpans(long start, long end) {
  std::vector<std::pair<long, long>> out;
  if (!doc_->hasLiterals()) return out;
  ForEachLiteral(*doc_, start, end, [&](long s, long e) {
    out.emplace_back(s, e);
    return false;
  });
  return out;
}

bool DocumentHost::HasLiteral(long start, long end) {
  if (!doc_->hasLiterals()) return false;
  bool any = false;
  ForEachLiteral(*doc_, start, end, [&](long, long) { return any = true; });
  return any;
}

void DocumentHost::ClearLiterals() {
  if (!doc_->hasLiterals()) return;
  // The spans are gathered before any format changes. Clearing a mark moves no text, so the
  // offsets stay right throughout, and the flag goes off last because LiteralSpans returns nothing
  // without it.
  std::vector<std::pair<long, long>> spans = LiteralSpans(0, doc_->story().Length());
  for (auto [s, e] : spans) doc_->EditChars(s, e, [](CharFormat& f) { f.literal = false; });
  doc_->SetHasLiterals(false);
}

bool DocumentHost::AddEditListener(host::EditListener* l) {
  doc_->MutableStory().AddListener(l);
  return true;
}

void DocumentHost::RemoveEditListener(host::EditListener* l) {
  doc_->MutableStory().RemoveListener(l);
}

void DocumentHost::ReplaceSpans(const std::vector<host::SpanEdit>& edits) {
  // Deletions alone, none holding a mark (the document's last among them), are made in one
  // pass through the story.
  if (std::all_of(edits.begin(), edits.end(), [](const host::SpanEdit& e) { return e.text.empty(); })) {
    std::vector<std::pair<long, long>> spans;
    spans.reserve(edits.size());
    for (const host::SpanEdit& e : edits)
      if (e.end > e.start) spans.emplace_back(e.start, e.end);
    if (doc_->MutableStory().EraseSpans(spans)) return;
  }
  // Each edit straight on the document, as a range over it would make it: the span clipped to
  // the document, an empty one deleting nothing.
  for (size_t i = edits.size(); i-- > 0;) {
    const host::SpanEdit& e = edits[i];
    long len = doc_->story().Length();
    long start = std::clamp(e.start, 0L, len), end = std::clamp(e.end, 0L, len);
    if (end < start) throw host::Error("值超出范围。");
    if (!e.text.empty() || end > start) doc_->ReplaceText(start, end, e.text);
  }
}

Application::Application() : galleries_(std::make_unique<Galleries>()) {}
Application::~Application() = default;

void Application::Open(std::shared_ptr<Doc> doc) {
  active_ = std::move(doc);
  if (active_) active_->SetApp(this);
}

std::shared_ptr<host::Document> Application::ActiveDocument() {
  if (!active_) throw host::Error("此命令无效，因为没有打开的文档。");
  return std::make_shared<DocumentHost>(active_, this);
}

namespace {
class OptionsImpl : public host::Options {
 public:
  int DefaultBorderLineStyle() override { return host::wdLineStyleSingle; }
  int DefaultBorderLineWidth() override { return host::wdLineWidth050pt; }
  long DefaultBorderColor() override { return host::wdColorAutomatic; }
};
}  // namespace

std::shared_ptr<host::Options> Application::Options() { return std::make_shared<OptionsImpl>(); }

}  // namespace model
