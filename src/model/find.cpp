// The Find object of a range: the range's search settings, Execute that moves the range
// onto the match, and replace-all.
#include <algorithm>

#include "model/host_impl.h"
#include "model/search.h"

namespace model {

namespace {

// A range's search settings. Each range keeps its own, so that two searches can be driven
// side by side (a backward scan and a short forward look inside each of its hits); a range's
// first search starts from the settings the document last saw, as the host's searches do,
// and every change or search is remembered by the document for the next range.
FindSettings& SettingsOf(RangeImpl& r) {
  if (!r.search.settings) r.search.settings = r.doc().find();
  return *r.search.settings;
}

template <typename T>
void Change(RangeImpl& r, T FindSettings::*field, const T& v) {
  FindSettings& s = SettingsOf(r);
  s.*field = v;
  r.doc().SetFindSettings(s);
}

class ReplacementImpl : public host::Replacement {
 public:
  explicit ReplacementImpl(std::shared_ptr<RangeImpl> r) : r_(std::move(r)) {}
  void ClearFormatting() override {}
  void SetText(const host::Text& v) override {
    if (v.size() > 255) throw host::Error("字符串参数过长。");
    Change(*r_, &FindSettings::replacement, v);
  }

 private:
  std::shared_ptr<RangeImpl> r_;
};

// A whole-word-free upper-casing of the replacement when the found text is in capitals, as
// the host does for searches that ignore case.
std::u16string AdaptCase(const std::u16string& found, std::u16string repl) {
  bool anyUpper = false;
  for (char16_t c : found) {
    if (c >= u'a' && c <= u'z') return repl;
    if (c >= u'A' && c <= u'Z') anyUpper = true;
  }
  if (!anyUpper || found.size() < 2) return repl;
  for (char16_t& c : repl)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  return repl;
}

class FindImpl : public host::Find {
 public:
  FindImpl(std::shared_ptr<Doc> d, std::shared_ptr<RangeImpl> r)
      : doc_(std::move(d)), r_(std::move(r)) {}
  const FindSettings& S() { return SettingsOf(*r_); }
  void ClearFormatting() override {}
  void SetText(const host::Text& v) override {
    if (v.size() > 255) throw host::Error("字符串参数过长。");
    Change(*r_, &FindSettings::text, v);
  }
  void SetMatchWildcards(bool v) override { Change(*r_, &FindSettings::matchWildcards, v); }
  void SetForward(bool v) override { Change(*r_, &FindSettings::forward, v); }
  void SetWrap(int v) override { Change(*r_, &FindSettings::wrap, v); }
  void SetFormat(bool v) override { Change(*r_, &FindSettings::format, v); }
  void SetMatchCase(bool v) override { Change(*r_, &FindSettings::matchCase, v); }
  void SetMatchWholeWord(bool v) override { Change(*r_, &FindSettings::matchWholeWord, v); }
  void SetMatchByte(bool v) override { Change(*r_, &FindSettings::matchByte, v); }
  void SetMatchSoundsLike(bool v) override { Change(*r_, &FindSettings::matchSoundsLike, v); }
  void SetMatchAllWordForms(bool v) override { Change(*r_, &FindSettings::matchAllWordForms, v); }
  std::shared_ptr<host::Replacement> Replacement() override {
    return std::make_shared<ReplacementImpl>(r_);
  }
  bool Found() override { return r_->search.found; }

  bool Execute(int replace) override {
    auto& r = r_;
    r->search.found = false;
    doc_->SetFindSettings(S());  // the settings last used are where the next range's search starts
    if (S().text.empty()) return false;
    Searcher searcher(*doc_, S());
    if (replace == host::wdReplaceAll) return r->search.found = ReplaceAll(*r, searcher);
    auto m = S().forward ? SearchForward(*r, searcher) : SearchBackward(*r, searcher);
    if (!m) return false;
    long s = static_cast<long>(m->start), e = static_cast<long>(m->end);
    if (replace == host::wdReplaceOne) {
      std::u16string repl = DecodeCaretCodes(S().replacement, true);
      if (!S().matchCase && !S().matchWildcards)
        repl = AdaptCase(doc_->story().GetText(s, e), repl);
      e = s + doc_->ReplaceText(s, e, repl);
    }
    r->Set(s, e);
    r->search.hit = true;
    r->search.found = true;
    return true;
  }

 private:
  std::optional<WildcardMatch> SearchForward(RangeImpl& r, Searcher& searcher) {
    long len = doc_->story().Length();
    long s = r.Start(), e = r.End();
    bool whole = s == 0 && e == len;
    bool open = whole || s == e || r.search.hit;  // search on to the end of the document
    long from = r.search.hit ? e : s;
    if (!open && S().wrap == host::wdFindStop) return searcher.Forward(s, e);
    if (auto m = searcher.Forward(from, len)) return m;
    if (S().wrap == host::wdFindContinue && from > 0) return searcher.Forward(0, len);
    return std::nullopt;
  }

  std::optional<WildcardMatch> SearchBackward(RangeImpl& r, Searcher& searcher) {
    long len = doc_->story().Length();
    long s = r.Start(), e = r.End();
    // A range collapsed from a hit or from text it wrote searches before where that began.
    long before = r.search.hit ? s : (s == e && r.search.backLimit >= 0 ? std::min(r.search.backLimit, e) : e);
    bool confined = s != e && !r.search.hit && !(s == 0 && e == len) && S().wrap == host::wdFindStop;
    if (confined) return searcher.Backward(s, e);
    if (auto m = searcher.Backward(0, before)) return m;
    if (S().wrap == host::wdFindContinue) return searcher.Backward(before, len);
    return std::nullopt;
  }

  bool ReplaceAll(RangeImpl& r, Searcher& searcher) {
    long len = doc_->story().Length();
    long from = 0, limit = len;
    bool confined = S().wrap == host::wdFindStop && !(r.Start() == 0 && r.End() == len);
    if (confined) {
      from = r.Start();
      limit = r.End();
    }
    std::u16string repl = DecodeCaretCodes(S().replacement, true);
    bool any = false;
    while (from <= limit) {
      auto m = searcher.Forward(from, confined ? limit : doc_->story().Length());
      if (!m) break;
      long s = static_cast<long>(m->start), e = static_cast<long>(m->end);
      std::u16string text = repl;
      if (!S().matchCase && !S().matchWildcards)
        text = AdaptCase(doc_->story().GetText(s, e), repl);
      long n = doc_->ReplaceText(s, e, text);
      limit += n - (e - s);
      from = s + std::max(n, e == s ? 1L : 0L);
      any = true;
    }
    return any;
  }

  std::shared_ptr<Doc> doc_;
  std::shared_ptr<RangeImpl> r_;  // the range the search moves; kept alive as the host does
};

}  // namespace

void RangeSearch::CollapsedToEnd(long began) {
  bool remember = hit || written;
  Moved();
  if (remember) backLimit = began;
}

std::shared_ptr<host::Find> RangeImpl::Find() {
  return std::make_shared<FindImpl>(doc_, shared_from_this());
}

}  // namespace model
