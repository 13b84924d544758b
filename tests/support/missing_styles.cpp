/*
 * Wraps a host document so that setting a style by one of the given names throws. The check itself
 * sits in the range and table wrappers; the document, paragraph and collection wrappers are there
 * to hand out wrapped objects, so that the check survives each step from the document down to a
 * range or table. All of them share one constant set of names and hold their inner object by
 * shared pointer. Rows, columns, cells and find objects are passed on just as the inner object
 * returns them.
 */
#include "support/missing_styles.h"

namespace fixture {

namespace {

using Missing = std::shared_ptr<const std::set<host::Text>>;

// Declared ahead because the two kinds of wrapper need each other: a table hands out wrapped
// ranges, and a range, defined further down, hands out wrapped tables.
std::shared_ptr<host::Range> Wrap(std::shared_ptr<host::Range> r, const Missing& missing);

class TableWrap : public host::Table {
 public:
  TableWrap(std::shared_ptr<host::Table> t, Missing m) : t_(std::move(t)), m_(std::move(m)) {}
  std::shared_ptr<host::Rows> Rows() override { return t_->Rows(); }
  std::shared_ptr<host::Columns> Columns() override { return t_->Columns(); }
  std::shared_ptr<host::Cell> Cell(long row, long column) override {
    return t_->Cell(row, column);
  }
  std::shared_ptr<host::Range> Range() override { return Wrap(t_->Range(), m_); }
  void SetStyle(const host::Text& name) override {
    // The check comes before the inner call, since the model would add a missing built-in style
    // and succeed. Throwing here also leaves the table untouched.
    if (m_->count(name)) throw host::Error("请求的集合成员不存在。");
    t_->SetStyle(name);
  }
  bool AllowAutoFit() override { return t_->AllowAutoFit(); }
  void SetAllowAutoFit(bool v) override { t_->SetAllowAutoFit(v); }
  void AutoFitBehavior(int behavior) override { t_->AutoFitBehavior(behavior); }

 private:
  std::shared_ptr<host::Table> t_;
  // Never null: WithoutStyles creates the set and each wrapper passes its own pointer on, so it is
  // used without a check.
  Missing m_;
};

class TablesWrap : public host::Tables {
 public:
  TablesWrap(std::shared_ptr<host::Tables> t, Missing m) : t_(std::move(t)), m_(std::move(m)) {}
  long Count() override { return t_->Count(); }
  std::shared_ptr<host::Table> Item(long index) override {
    // A new wrapper is built on each call, so two calls with the same index return different
    // pointers; comparing pointers doesn't tell whether two tables are the same.
    return std::make_shared<TableWrap>(t_->Item(index), m_);
  }

 private:
  std::shared_ptr<host::Tables> t_;
  Missing m_;
};

// A range that keeps no position of its own: SetStart, MoveEnd and Collapse change the inner
// range, and later calls through this wrapper work from the result. Only the style setters that
// take a name and the methods that hand out ranges' paragraphs or tables add anything to the inner
// behaviour.
class RangeWrap : public host::Range {
 public:
  RangeWrap(std::shared_ptr<host::Range> r, Missing m) : r_(std::move(r)), m_(std::move(m)) {}
  long Start() override { return r_->Start(); }
  long End() override { return r_->End(); }
  void SetStart(long v) override { r_->SetStart(v); }
  void SetEnd(long v) override { r_->SetEnd(v); }
  host::Text GetText() override { return r_->GetText(); }
  void SetText(const host::Text& v) override { r_->SetText(v); }
  std::shared_ptr<host::Font> Font() override { return r_->Font(); }
  std::shared_ptr<host::ParagraphFormat> ParagraphFormat() override {
    return r_->ParagraphFormat();
  }
  std::shared_ptr<host::Shading> Shading() override { return r_->Shading(); }
  std::shared_ptr<host::Style> Style() override { return r_->Style(); }
  void SetStyle(const host::Text& name) override {
    if (m_->count(name)) throw host::Error("请求的集合成员不存在。");
    r_->SetStyle(name);
  }
  // The style object is already in hand, so no name is looked up and the set is not consulted.
  void SetStyle(const std::shared_ptr<host::Style>& style) override { r_->SetStyle(style); }
  // The style is missing altogether: neither its built-in id nor its name finds it.
  void SetBuiltinStyle(int id, const host::Text& name) override {
    // Only the name is compared with the set; the id alone would not reveal that the style is
    // missing.
    if (m_->count(name)) throw host::Error("请求的集合成员不存在。");
    r_->SetBuiltinStyle(id, name);
  }
  std::shared_ptr<host::Find> Find() override { return r_->Find(); }
  // Defined below ParagraphsWrap, because it constructs one and that class is not yet known here.
  std::shared_ptr<host::Paragraphs> Paragraphs() override;
  std::shared_ptr<host::ListFormat> ListFormat() override { return r_->ListFormat(); }
  std::shared_ptr<host::Tables> Tables() override {
    return std::make_shared<TablesWrap>(r_->Tables(), m_);
  }
  std::shared_ptr<host::Cells> Cells() override { return r_->Cells(); }
  std::shared_ptr<host::InlineShapes> InlineShapes() override { return r_->InlineShapes(); }
  int HighlightColorIndex() override { return r_->HighlightColorIndex(); }
  void SetHighlightColorIndex(int v) override { r_->SetHighlightColorIndex(v); }
  void Collapse(int direction) override { r_->Collapse(direction); }
  long MoveEnd(int unit, long count) override { return r_->MoveEnd(unit, count); }
  long Delete() override { return r_->Delete(); }
  void InsertAfter(const host::Text& v) override { r_->InsertAfter(v); }
  std::shared_ptr<host::Table> ConvertToTable(const host::ConvertToTableArgs& args) override {
    // Wrapped at once, so styling the new table right after the conversion meets the same check as
    // styling one fetched through Tables.
    return std::make_shared<TableWrap>(r_->ConvertToTable(args), m_);
  }
  float SectionTextWidth() override { return r_->SectionTextWidth(); }

 private:
  std::shared_ptr<host::Range> r_;
  Missing m_;
};

std::shared_ptr<host::Range> Wrap(std::shared_ptr<host::Range> r, const Missing& missing) {
  return std::make_shared<RangeWrap>(std::move(r), missing);
}

class ParagraphWrap : public host::Paragraph {
 public:
  ParagraphWrap(std::shared_ptr<host::Paragraph> p, Missing m)
      : p_(std::move(p)), m_(std::move(m)) {}
  std::shared_ptr<host::Range> Range() override { return Wrap(p_->Range(), m_); }
  std::shared_ptr<host::Paragraph> Next() override {
    auto n = p_->Next();
    // The null after the last paragraph has to stay null: a wrapper around it would look like one
    // more paragraph to a loop over Next, and would crash on first use.
    return n ? std::make_shared<ParagraphWrap>(std::move(n), m_) : nullptr;
  }

 private:
  std::shared_ptr<host::Paragraph> p_;
  Missing m_;
};

class ParagraphsWrap : public host::Paragraphs {
 public:
  ParagraphsWrap(std::shared_ptr<host::Paragraphs> p, Missing m)
      : p_(std::move(p)), m_(std::move(m)) {}
  long Count() override { return p_->Count(); }
  std::shared_ptr<host::Paragraph> Item(long index) override {
    return std::make_shared<ParagraphWrap>(p_->Item(index), m_);
  }
  void SetAlignment(int v) override { p_->SetAlignment(v); }

 private:
  std::shared_ptr<host::Paragraphs> p_;
  Missing m_;
};

std::shared_ptr<host::Paragraphs> RangeWrap::Paragraphs() {
  return std::make_shared<ParagraphsWrap>(r_->Paragraphs(), m_);
}

class DocumentWrap : public host::Document {
 public:
  DocumentWrap(std::shared_ptr<host::Document> d, Missing m) : d_(std::move(d)), m_(std::move(m)) {}
  host::Application& Application() override { return d_->Application(); }
  std::shared_ptr<host::Range> Content() override { return Wrap(d_->Content(), m_); }
  std::shared_ptr<host::Paragraphs> Paragraphs() override {
    return std::make_shared<ParagraphsWrap>(d_->Paragraphs(), m_);
  }
  std::shared_ptr<host::Range> Range(long start, long end) override {
    // A range made from positions needs the wrapper as much as Content does, or a missing name set
    // through it would be accepted.
    return Wrap(d_->Range(start, end), m_);
  }
  std::shared_ptr<host::Hyperlinks> Hyperlinks() override { return d_->Hyperlinks(); }
  std::shared_ptr<host::Tables> Tables() override {
    return std::make_shared<TablesWrap>(d_->Tables(), m_);
  }

 private:
  std::shared_ptr<host::Document> d_;
  Missing m_;
};

}  // namespace

std::shared_ptr<host::Document> WithoutStyles(std::shared_ptr<host::Document> inner,
                                              std::set<host::Text> missing) {
  // The names are moved into a single constant set, so the many short-lived wrappers copy a
  // pointer rather than the names, and the set cannot change under them.
  return std::make_shared<DocumentWrap>(
      std::move(inner), std::make_shared<const std::set<host::Text>>(std::move(missing)));
}

}  // namespace fixture
