#include "docx/writer.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "docx/hyperlink_map.h"
#include "docx/math_map.h"
#include "docx/numbering_map.h"
#include "docx/para_props.h"
#include "docx/picture_map.h"
#include "docx/run_props.h"
#include "docx/styles_map.h"
#include "docx/table_map.h"
#include "host/host.h"
#include "host/text.h"
#include "model/table_fit.h"

namespace docx {

namespace {

const std::string& At(const std::vector<std::string>& v, size_t i) {
  static const std::string kEmpty;
  return i < v.size() ? v[i] : kEmpty;
}

// What the parts being written share: relationships, content types, new parts and names.
struct PackageState {
  const DocxSource& src;
  std::vector<Relationship> rels;
  ContentTypes types;
  std::vector<OutPart> added;
  std::unordered_set<std::string> names;  // lower-case part names in use
  long nextRel = 1;
  unsigned nextDocPr = 1;
  std::unordered_map<std::string, std::string> linkRels;  // target -> id of a new link
  std::unordered_set<std::string> relIds;

  explicit PackageState(const DocxSource& s) : src(s), rels(s.docRels), types(s.types) {
    for (const auto& p : s.parts) names.insert(Lower(p.name));
    for (const auto& r : rels) {
      relIds.insert(r.id);
      if (r.id.rfind("rId", 0) == 0) nextRel = std::max(nextRel, std::atol(r.id.c_str() + 3) + 1);
    }
    nextDocPr = s.maxDocPrId + 1;
  }
  std::string AddRel(std::string_view kind, const std::string& target, bool external) {
    std::string id;
    do {
      id = "rId" + std::to_string(nextRel++);
    } while (!relIds.insert(id).second);
    rels.push_back({id, RelType(kind, src.strict), target, external, ""});
    return id;
  }
  // A free part name "folder/stem.ext", "folder/stem2.ext" ... Each stem and extension
  // goes on from the last number it handed out: a document with thousands of new pictures
  // must not try every taken name again for each one.
  std::string FreeName(const std::string& stem, const std::string& ext, int from) {
    int& next = nextFree[Lower(stem) + "." + Lower(ext)];
    for (int n = std::max(from, next);; ++n) {
      std::string name = stem + (n ? std::to_string(n) : "") + "." + ext;
      if (names.insert(Lower(name)).second) {
        next = n + 1;
        return name;
      }
    }
  }
  std::unordered_map<std::string, int> nextFree;
};

// The main part as it is written. Tens of thousands of short pieces go in per megabyte, so
// the string is kept at its full length and filled up to a mark of its own: a piece is a
// copy and an add, without the string's own checks and length updates for each one.
class XmlBuffer {
 public:
  size_t size() const { return len_; }
  char& back() { return buf_[len_ - 1]; }
  void append(std::string_view s) {
    if (s.empty()) return;  // an empty view may have no data at all: memcpy must not see it
    if (buf_.size() - len_ < s.size()) Grow(s.size());
    std::memcpy(buf_.data() + len_, s.data(), s.size());
    len_ += s.size();
  }
  XmlBuffer& operator+=(std::string_view s) {
    append(s);
    return *this;
  }
  // A literal: copied at a length known when compiling.
  template <size_t N>
  XmlBuffer& operator+=(const char (&s)[N]) {
    std::memcpy(Room(N - 1), s, N - 1);
    len_ += N - 1;
    return *this;
  }
  XmlBuffer& operator+=(char c) {
    *Room(1) = c;
    ++len_;
    return *this;
  }
  // Where the next `n` bytes go; End() then says how far they were filled.
  char* Room(size_t n) {
    if (buf_.size() - len_ < n) Grow(n);
    return buf_.data() + len_;
  }
  void End(char* end) { len_ = static_cast<size_t>(end - buf_.data()); }
  // What was written, leaving the buffer empty.
  std::string Take() {
    buf_.resize(len_);
    len_ = 0;
    return std::move(buf_);
  }
  // Takes `s` as the buffer to fill next (whatever it holds is overwritten), at no less than
  // `size` bytes.
  void Reuse(std::string s, size_t size) {
    buf_ = std::move(s);
    buf_.resize(std::max(buf_.capacity(), size));
    len_ = 0;
  }

 private:
  // Out of line, so that what calls Room stays small enough to be inlined.
  [[gnu::noinline]] void Grow(size_t n) { buf_.resize(std::max(buf_.size() * 2, len_ + n + 4096)); }

  std::string buf_;
  size_t len_ = 0;
};

class DocumentWriter {
 public:
  DocumentWriter(const model::Doc& doc, PackageState& st, std::string linkStyle)
      : doc_(doc), st_(st), src_(st.src), names_(st.src.names), linkStyle_(std::move(linkStyle)) {}

  // The main part, deflated while it is written.
  Packed Write() {
    const Shell& sh = src_.document;
    out_.Reuse(std::string(), kChunk + kChunk / 4);
    out_ += kXmlDecl;
    std::string root = sh.rootName.empty() ? "w:document" : sh.rootName;
    Put("<", root, RootAttrsWithW(sh, src_.strict, true), ">");
    out_ += sh.head;
    Put("<w:body", src_.bodyAttrs, ">");
    Body();
    out_ += src_.bodyTail;
    out_ += "</w:body>";
    out_ += sh.tail;
    Put("</", root, ">");
    sink_.Write(out_.Take());
    return sink_.Finish();
  }

  bool usedLinkStyle() const { return usedLinkStyle_; }

 private:
  // Where each mark stands: in the body, or in a table (cell paragraphs and row ends).
  struct Role {
    bool inTable = false;
    uint32_t table = 0;
  };

  std::vector<Role> Roles() {
    const model::Story& st = doc_.story;
    long n = st.MarkCount();
    std::vector<Role> roles(static_cast<size_t>(n));
    // The row each table mark belongs to: the next row end.
    std::vector<long> rowAfter(static_cast<size_t>(n), -1);
    long next = -1;
    for (long k = n - 1; k >= 0; --k) {
      const model::Mark& m = st.MarkAt(k);
      if (m.kind == model::MarkKind::RowEnd) next = m.aux;
      rowAfter[static_cast<size_t>(k)] = next;
    }
    auto tableOfRow = [&](long row) -> long {
      if (row < 0 || static_cast<size_t>(row) >= doc_.rows.size()) return -1;
      return doc_.rows[static_cast<size_t>(row)].table;
    };
    // Known: row ends, cell ends, and paragraphs that name their cell.
    std::vector<long> known(static_cast<size_t>(n), -2);  // table index; -1 body; -2 unknown
    for (long k = 0; k < n; ++k) {
      const model::Mark& m = st.MarkAt(k);
      size_t u = static_cast<size_t>(k);
      if (m.kind == model::MarkKind::RowEnd)
        known[u] = tableOfRow(m.aux);
      else if (m.kind == model::MarkKind::CellEnd || (m.aux != 0 && m.aux < doc_.cells.size()))
        known[u] = tableOfRow(rowAfter[u]);
      else
        known[u] = -2;
    }
    // A paragraph that does not name its cell lies in the table when the marks on both sides
    // belong to the same table (it was split off a cell paragraph, or typed there).
    std::vector<long> nextKnown(static_cast<size_t>(n), -1);
    long nk = -1;
    for (long k = n - 1; k >= 0; --k) {
      nextKnown[static_cast<size_t>(k)] = nk;
      if (known[static_cast<size_t>(k)] != -2) nk = known[static_cast<size_t>(k)];
    }
    long pk = -1;
    bool prevIsCellOrRow = false;
    for (long k = 0; k < n; ++k) {
      size_t u = static_cast<size_t>(k);
      long t = known[u];
      if (t == -2) {
        long after = nextKnown[u];
        bool in = after >= 0 && prevIsCellOrRow && pk == after &&
                  st.MarkAt(k).kind == model::MarkKind::Paragraph;
        t = in ? after : -1;
      } else {
        pk = t;
        prevIsCellOrRow = t >= 0;
      }
      roles[u].inTable = t >= 0;
      roles[u].table = t >= 0 ? static_cast<uint32_t>(t) : 0;
    }
    return roles;
  }

  struct CellW {
    uint32_t cell = 0;
    std::vector<long> paras;
  };
  struct RowW {
    uint32_t row = 0;
    std::vector<CellW> cells;
  };

  void Body() {
    const model::Story& st = doc_.story;
    std::vector<Role> roles = Roles();
    long n = st.MarkCount();
    for (long k = 0; k < n;) {
      if (!roles[static_cast<size_t>(k)].inTable) {
        Kepts kept = KeptOf(k);
        Paragraph(k, kept);
        ++k;
        Flush();
        continue;
      }
      uint32_t t = roles[static_cast<size_t>(k)].table;
      std::vector<RowW> rows;
      RowW row;
      CellW cell;
      long j = k;
      for (; j < n && roles[static_cast<size_t>(j)].inTable &&
             roles[static_cast<size_t>(j)].table == t;
           ++j) {
        const model::Mark& m = st.MarkAt(j);
        if (m.kind == model::MarkKind::RowEnd) {
          // Paragraphs after the last cell end (typed at the row end) join the last cell.
          if (!cell.paras.empty()) {
            if (row.cells.empty())
              row.cells.push_back(cell);
            else
              row.cells.back().paras.insert(row.cells.back().paras.end(), cell.paras.begin(),
                                            cell.paras.end());
            cell = CellW{};
          }
          row.row = m.aux;
          // Text typed right before the row end has no cell; it goes into the last one.
          if (st.MarkPosition(j) > st.ParagraphStart(j)) {
            if (row.cells.empty()) row.cells.push_back(CellW{});
            row.cells.back().paras.push_back(j);
          }
          rows.push_back(std::move(row));
          row = RowW{};
          continue;
        }
        cell.paras.push_back(j);
        if (m.kind == model::MarkKind::CellEnd) {
          cell.cell = m.aux;
          row.cells.push_back(std::move(cell));
          cell = CellW{};
        }
      }
      // A table cut short (no row end): what was gathered still gets written.
      if (!cell.paras.empty()) row.cells.push_back(std::move(cell));
      if (!row.cells.empty()) rows.push_back(std::move(row));
      Table(t, rows);
      k = j;
      Flush();
    }
  }

  // Hands what is written so far to the compressor once there is enough of it: the XML of a
  // long document is never held whole.
  static constexpr size_t kChunk = 1 << 20;
  void Flush() {
    if (out_.size() < kChunk) return;
    out_.Reuse(sink_.Write(out_.Take()), kChunk + kChunk / 4);
  }

  // The markup kept before a paragraph, with a note of what has been written.
  struct Kepts {
    std::vector<Kept> items;
    std::vector<bool> done;
  };
  Kepts KeptOf(long k) {
    Kepts r;
    uint32_t b = doc_.story.MarkAt(k).before;
    if (b) r.items = UnpackKept(doc_.blobs.Get(b));
    r.done.assign(r.items.size(), false);
    return r;
  }
  void EmitKept(Kepts& k, std::string_view levels) {
    for (size_t i = 0; i < k.items.size(); ++i) {
      if (k.done[i]) continue;
      if (levels.find(k.items[i].where) == std::string_view::npos) continue;
      out_.append(k.items[i].xml);
      k.done[i] = true;
    }
  }

  long TextWidth() {
    // The text width of the last section: page width less the side margins.
    const std::string& s = src_.bodyTail;
    auto attr = [&](std::string_view el, std::string_view name) -> long {
      size_t p = s.find(el);
      if (p == std::string::npos) return -1;
      size_t end = s.find('>', p);
      std::string key = ":" + std::string(name) + "=\"";
      size_t a = s.find(key, p);
      if (a == std::string::npos || a > end) return -1;
      return std::atol(s.c_str() + a + key.size());
    };
    long w = attr(":pgSz ", "w"), l = attr(":pgMar ", "left"), r = attr(":pgMar ", "right");
    if (w > 0 && l >= 0 && r >= 0 && w - l - r > 1000) return w - l - r;
    return 8306;  // A4 with the margins a Chinese-language host sets
  }

  void Table(uint32_t t, std::vector<RowW>& rows) {
    static const model::TableInfo kNoTable;
    const model::TableInfo& info = t < doc_.tables.size() ? doc_.tables[t] : kNoTable;
    // The grid: as wide as the widest row, in columns.
    size_t columns = 0;
    std::vector<long> widths;
    for (auto& r : rows) {
      const std::string& trPr = r.row < doc_.rows.size() ? doc_.rows[r.row].trPr : "";
      auto [before, after] = GridSkipOf(trPr, names_);
      size_t col = static_cast<size_t>(before);
      for (auto& c : r.cells) {
        const model::CellInfo* ci = c.cell < doc_.cells.size() ? &doc_.cells[c.cell] : nullptr;
        int span = 1;
        if (ci && ci->extraTcPr.find("gridSpan") != std::string::npos) {
          Originals o(names_);
          o.FromMarkup(ci->extraTcPr);
          span = GridSpanOf(o);
        }
        if (widths.size() < col + static_cast<size_t>(span))
          widths.resize(col + static_cast<size_t>(span), 0);
        if (span == 1 && ci && ci->preferredWidth && *ci->preferredWidth > 0)
          widths[col] = std::max(widths[col], std::lround(*ci->preferredWidth * 20));
        col += static_cast<size_t>(span);
      }
      col += static_cast<size_t>(after);
      columns = std::max(columns, col);
    }
    if (widths.size() < columns) widths.resize(columns, 0);
    std::vector<long> fitted =
        info.fitToContent ? FittedWidths(rows, columns) : std::vector<long>();
    std::string grid = info.gridXml;
    if (!fitted.empty())
      grid = MakeGrid(fitted, TextWidth());
    else if (grid.empty() || static_cast<size_t>(GridColumns(grid, names_)) != columns)
      grid = MakeGrid(widths, TextWidth());

    for (size_t ri = 0; ri < rows.size(); ++ri) {
      RowW& r = rows[ri];
      if (r.cells.empty()) r.cells.push_back(CellW{});
      for (size_t ci = 0; ci < r.cells.size(); ++ci) {
        CellW& c = r.cells[ci];
        Kepts first = c.paras.empty() ? Kepts{} : KeptOf(c.paras.front());
        if (ri == 0 && ci == 0) {
          EmitKept(first, "0");
          Put("<w:tbl", At(src_.tableAttrs, t), ">", At(src_.tableHead, t));
          Originals kept(names_);
          kept.FromMarkup(info.extraTblPr);
          bool added = t >= src_.tableAttrs.size();
          Put("<w:tblPr>", WriteTableProps(info, kept, doc_.styles, src_.strict, added),
              "</w:tblPr>");
          out_ += grid;
          EmitKept(first, "1");
        } else if (ci == 0) {
          EmitKept(first, "01");
        } else {
          EmitKept(first, "012");
        }
        if (ci == 0) {
          const model::RowInfo* ri2 = r.row < doc_.rows.size() ? &doc_.rows[r.row] : nullptr;
          Put("<w:tr", ri2 ? std::string_view(ri2->extraAttrs) : std::string_view(), ">");
          if (ri2) out_ += ri2->trPr;
          EmitKept(first, "2");
        }
        Put("<w:tc", At(src_.cellAttrs, c.cell), ">");
        if (c.cell < doc_.cells.size()) {
          const std::string* tcPr = nullptr;
          if (fitted.empty()) {
            tcPr = &CellProps(doc_.cells[c.cell]);
          } else {
            model::CellInfo fit = doc_.cells[c.cell];
            fit.preferredWidth = static_cast<float>(fitted[ci]) / 20;
            tcPr = &CellProps(fit);
          }
          if (!tcPr->empty()) Put("<w:tcPr>", *tcPr, "</w:tcPr>");
        }
        if (c.paras.empty()) out_ += "<w:p/>";
        for (size_t pi = 0; pi < c.paras.size(); ++pi) {
          Kepts k = pi == 0 ? std::move(first) : KeptOf(c.paras[pi]);
          Paragraph(c.paras[pi], k);
        }
        out_ += At(src_.cellTail, c.cell);
        out_ += "</w:tc>";
      }
      out_ += At(src_.rowTail, r.row);
      out_ += "</w:tr>";
    }
    out_ += At(src_.tableTail, t);
    out_ += "</w:tbl>";
  }

  // The widths, in twips, of a table fitted to its contents: one a column, from the text its
  // cells hold now. Empty when a row skips grid columns or a cell spans several: such a
  // table keeps the widths it has.
  std::vector<long> FittedWidths(const std::vector<RowW>& rows, size_t columns) {
    std::vector<model::ColumnExtent> extents(columns);
    const model::Story& st = doc_.story;
    for (const RowW& r : rows) {
      const std::string& trPr = r.row < doc_.rows.size() ? doc_.rows[r.row].trPr : "";
      if (GridSkipOf(trPr, names_) != std::pair{0, 0}) return {};
      for (size_t j = 0; j < r.cells.size(); ++j) {
        const CellW& c = r.cells[j];
        const model::CellInfo* ci = c.cell < doc_.cells.size() ? &doc_.cells[c.cell] : nullptr;
        if (j >= columns || (ci && ci->extraTcPr.find("gridSpan") != std::string::npos)) return {};
        if (ci && ci->preferredWidth)
          extents[j].preferred =
              std::max(extents[j].preferred, std::lround(*ci->preferredWidth * 20));
        for (long k : c.paras)
          model::MeasureCellText(doc_, st.ParagraphStart(k), st.MarkPosition(k), extents[j]);
      }
    }
    return model::FitColumns(extents, TextWidth());
  }

  // A cell's properties. Cells the conversion made carry nothing read from a file, and
  // thousands of them share a few widths: those are written once each.
  const std::string& CellProps(const model::CellInfo& cell) {
    if (!cell.extraTcPr.empty()) {
      Originals kept(names_);
      kept.FromMarkup(cell.extraTcPr);
      cellOut_ = WriteCellProps(cell, kept);
      return cellOut_;
    }
    std::pair<uint64_t, int> key{
        cell.preferredWidth ? std::bit_cast<uint32_t>(*cell.preferredWidth) : uint64_t{1} << 32,
        cell.verticalAlignment.value_or(INT_MIN)};
    auto it = plainCells_.find(key);
    if (it != plainCells_.end()) return it->second;
    Originals none(names_);
    return plainCells_.emplace(key, WriteCellProps(cell, none)).first->second;
  }

  // Pieces written one after another, with room made for all of them at once.
  template <typename... T>
  void Put(const T&... pieces) {
    const std::string_view views[] = {std::string_view(pieces)...};
    size_t n = 0;
    for (std::string_view v : views) n += v.size();
    char* p = out_.Room(n);
    for (std::string_view v : views) {
      if (v.empty()) continue;  // may have no data at all
      std::memcpy(p, v.data(), v.size());
      p += v.size();
    }
    out_.End(p);
  }

  // A paragraph's attributes, written without a copy in the usual case (no identifier, or
  // one not seen before).
  void AppendParaAttrs(std::string_view attrs) {
    size_t p = attrs.find(":paraId=\"");
    if (p == std::string_view::npos) {
      out_.append(attrs);
      return;
    }
    out_ += UniqueParaAttrs(attrs);
  }

  // Removes w14:paraId/textId from the attributes when that paraId was written already:
  // a split paragraph must not repeat its original's identity.
  std::string UniqueParaAttrs(std::string_view attrs) {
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
      size_t start = s.rfind(' ', at);
      size_t end = s.find('"', at + std::string_view(name).size());
      if (start == std::string::npos || end == std::string::npos) continue;
      s.erase(start, end + 1 - start);
    }
    return s;
  }

  // The caches below are indexed by format id: ids are small and dense, and a lookup is made
  // for every paragraph and run.
  template <typename T>
  static std::unique_ptr<T>& Slot(std::vector<std::unique_ptr<T>>& cache, uint32_t id) {
    if (id >= cache.size()) cache.resize(id + size_t{1});
    return cache[id];
  }

  const ParaPropsOut& ParaProps(uint32_t id) {
    auto& slot = Slot(paraProps_, id);
    if (slot) return *slot;
    const model::ParaFormat& f = doc_.paraFormats.Get(id);
    std::string_view attrs, children;
    UnpackExtra(doc_.blobs.Get(f.extra), &attrs, &children);
    Originals kept(names_);
    kept.FromMarkup(children);
    slot = std::make_unique<ParaPropsOut>(WriteParaProps(f, kept, doc_.styles, src_.strict));
    return *slot;
  }

  struct RunOut {
    std::string attrs;
    std::string rPr;
  };
  const RunOut& RunProps(uint32_t id, bool mark) {
    auto& slot = Slot(mark ? markProps_ : runProps_, id);
    if (slot) return *slot;
    const model::CharFormat& f = doc_.charFormats.Get(id);
    std::string_view attrs, children;
    UnpackExtra(doc_.blobs.Get(f.extra), &attrs, &children);
    Originals kept(names_);
    kept.FromMarkup(children);
    std::string_view style;
    if (!mark && f.hyperlink != 0 && f.hyperlink >= src_.hyperlinkRels.size() &&
        f.hyperlink < doc_.hyperlinks.size()) {
      style = linkStyle_;
      usedLinkStyle_ = true;
    }
    slot = std::make_unique<RunOut>(
        RunOut{mark ? std::string() : std::string(attrs), WriteRunProps(f, kept, style)});
    return *slot;
  }

  void Paragraph(long k, Kepts& kept) {
    const model::Story& st = doc_.story;
    const model::Mark& m = st.MarkAt(k);
    EmitKept(kept, "0123");
    for (size_t i = 0; i < kept.items.size(); ++i)  // anything else kept before it
      if (!kept.done[i]) out_.append(kept.items[i].xml);
    const model::ParaFormat& pf = doc_.paraFormats.Get(m.para);
    std::string_view attrs, children;
    UnpackExtra(doc_.blobs.Get(pf.extra), &attrs, &children);
    out_ += "<w:p";
    AppendParaAttrs(attrs);
    out_ += '>';
    size_t empty = out_.size();
    const ParaPropsOut& pp = ParaProps(m.para);
    long end = st.MarkPosition(k);
    const RunOut& mark = RunProps(st.FormatAt(end), true);
    const std::string& sect = doc_.blobs.Get(m.own);
    if (!pp.head.empty() || !mark.rPr.empty() || !sect.empty() || !pp.tail.empty()) {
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

  // Characters written as an element of their own (or, for an object, as its markup)
  // rather than as run text.
  static bool OwnElement(char16_t c) { return c < 0x20 || c == host::kObjectChar; }

  void Content(long start, long end) {
    const model::Story& st = doc_.story;
    uint32_t link = 0;
    // A run at a time: the characters of one format id up to the next one written as an
    // element of its own.
    for (long i = start; i < end;) {
      uint32_t id = st.FormatAt(i);
      const model::CharFormat& f = doc_.charFormats.Get(id);
      uint32_t want = f.hyperlink < doc_.hyperlinks.size() ? f.hyperlink : 0;
      if (want != link) {
        CloseRun();
        if (link) out_ += "</w:hyperlink>";
        if (want) OpenLink(want);
        link = want;
      }
      char16_t c = st.CharAt(i);
      if (!OwnElement(c)) {
        long j = st.RunEnd(i + 1, end, id, OwnElement);
        OpenRun(id);
        st.AppendText(i, j, text_);
        i = j;
        continue;
      }
      ++i;
      if (c == host::kObjectChar) {
        if (f.object == 0 || f.object >= doc_.objects.size()) {
          OpenRun(id);
          text_.push_back(c);
          continue;
        }
        const model::ObjectInfo& o = doc_.objects[f.object];
        if (o.kind == model::ObjectKind::Equation) {
          CloseRun();
          out_ += EquationXml(o.xml, o.display, src_.strict);
          continue;
        }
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
        continue;
      }
      OpenRun(id);
      switch (c) {
        case host::kTab:
          FlushText();
          out_ += "<w:tab/>";
          break;
        case host::kLineBreak:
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

  void OpenRun(uint32_t id) {
    if (runOpen_ && runId_ == id) return;
    const RunOut& r = RunProps(id, false);
    // Characters whose formats differ only in what the run does not show (an object's or a
    // link's identity) share one run.
    if (runOpen_ && r.attrs == runOut_->attrs && r.rPr == runOut_->rPr) {
      runId_ = id;
      return;
    }
    CloseRun();
    Put("<w:r", r.attrs, ">");
    if (!r.rPr.empty()) Put("<w:rPr>", r.rPr, "</w:rPr>");
    runOpen_ = true;
    runId_ = id;
    runOut_ = &r;
  }
  void CloseRun() {
    if (!runOpen_) return;
    FlushText();
    out_ += "</w:r>";
    runOpen_ = false;
  }
  void FlushText() {
    if (text_.empty()) return;
    constexpr std::string_view kOpen = "<w:t>", kKeep = "<w:t xml:space=\"preserve\">",
                               kClose = "</w:t>";
    bool preserve = text_.front() == u' ' || text_.back() == u' ' || DoubleSpace(text_);
    std::string_view open = preserve ? kKeep : kOpen;
    char* p = out_.Room(kKeep.size() + text_.size() * kEscapedPerUnit + kClose.size());
    std::memcpy(p, open.data(), open.size());
    p = EscapeTextTo(p + open.size(), text_);
    std::memcpy(p, kClose.data(), kClose.size());
    out_.End(p + kClose.size());
    text_.clear();
  }
  // Whether two spaces stand together: looked at without stopping early, which lets the
  // compiler take many characters a step.
  static bool DoubleSpace(std::u16string_view t) {
    unsigned any = 0;
    for (size_t i = 1; i < t.size(); ++i) any |= (t[i - 1] == u' ') & (t[i] == u' ');
    return any != 0;
  }

  std::string LinkRel(uint32_t link) {
    const model::HyperlinkInfo& h = doc_.hyperlinks[link];
    if (h.address.empty()) return "";
    std::string address = host::Utf8(h.address);
    if (link < src_.hyperlinkRels.size()) {  // read: its own relationship, while it still fits
      const std::string& id = src_.hyperlinkRels[link];
      for (const auto& r : st_.rels)
        if (r.id == id && !id.empty() && (r.target == address || r.target == EncodeTarget(address)))
          return id;
    }
    std::string target = EncodeTarget(address);
    auto it = st_.linkRels.find(target);
    if (it != st_.linkRels.end()) return it->second;
    std::string id = st_.AddRel("hyperlink", target, true);
    st_.linkRels.emplace(target, id);
    return id;
  }

  void OpenLink(uint32_t link) {
    bool added = link >= src_.hyperlinkRels.size();
    out_ += HyperlinkStartTag(doc_.hyperlinks[link], LinkRel(link), added);
  }

  std::string AddedPicture(const model::ObjectInfo& o, uint32_t link) {
    std::string ext = MediaExtension(o.mediaExt);
    std::string folder = src_.mainPart.substr(0, src_.mainPart.rfind('/') + 1);
    std::string name = st_.FreeName(folder + "media/image", ext, 1);
    st_.added.push_back({name, o.mediaBytes, -1});
    st_.types.EnsureDefault(ext, MediaContentType(ext));
    std::string embed = st_.AddRel("image", RelativeTarget(src_.mainPart, name), false);
    std::string linkRel = link ? LinkRel(link) : "";
    std::string file = name.substr(name.rfind('/') + 1);
    return AddedPictureXml(o, embed, linkRel, st_.nextDocPr++, file, src_.strict,
                           TextWidth() * 635);  // twips to EMU
  }

  const model::Doc& doc_;
  PackageState& st_;
  const DocxSource& src_;
  const Names& names_;
  std::string linkStyle_;
  bool usedLinkStyle_ = false;
  XmlBuffer out_;
  Deflater sink_;
  std::u16string text_;
  bool runOpen_ = false;
  uint32_t runId_ = 0;
  const RunOut* runOut_ = nullptr;  // stable: the caches hold each entry on its own
  std::unordered_set<std::string> paraIds_;
  std::vector<std::unique_ptr<ParaPropsOut>> paraProps_;
  std::vector<std::unique_ptr<RunOut>> runProps_, markProps_;
  std::map<std::pair<uint64_t, int>, std::string> plainCells_;
  std::string cellOut_;
};

constexpr const char* kStylesType =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml";
constexpr const char* kNumberingType =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml";

}  // namespace

std::vector<OutPart> WritePackageParts(const model::Doc& doc, const DocxSource& src) {
  PackageState st(src);
  const model::StyleSheet& styles = doc.styles;
  bool fromFile = src.archive != nullptr;

  // The character style links the model adds take: the document's Hyperlink style, or one
  // written for them.
  std::string linkStyle;
  bool linkStyleMissing = true;
  for (uint32_t i = 0; i < styles.Count(); ++i)
    if (Lower(styles.At(i).name) == "hyperlink") {
      linkStyle = styles.At(i).id;
      linkStyleMissing = false;
    }
  if (linkStyleMissing) {
    linkStyle = "Hyperlink";
    while (styles.FindById(linkStyle)) linkStyle += "0";
  }

  DocumentWriter dw(doc, st, linkStyle);
  Packed documentXml = dw.Write();

  std::string folder = src.mainPart.substr(0, src.mainPart.rfind('/') + 1);
  std::vector<OutPart> created;

  // Styles: written when the package has them or the model needs some.
  std::vector<std::string> more;
  if (dw.usedLinkStyle() && linkStyleMissing)
    more.push_back(StandardStyle("Hyperlink", linkStyle, styles));
  bool anyAdded = !more.empty();
  for (uint32_t i = 0; i < styles.Count(); ++i)
    if (styles.At(i).added && !(i == 0 && fromFile)) anyAdded = true;
  std::string stylesPart = src.stylesPart;
  std::string stylesXml;
  if (!stylesPart.empty() || anyAdded) {
    Shell shell = src.styles;
    if (shell.rootName.empty()) shell.names = src.names;
    stylesXml = WriteStyles(styles, shell, fromFile, more);
    if (stylesPart.empty()) {
      stylesPart = st.FreeName(folder + "styles", "xml", 0);
      st.AddRel("styles", RelativeTarget(src.mainPart, stylesPart), false);
      st.types.SetOverride(stylesPart, kStylesType);
      created.push_back({stylesPart, stylesXml, -1});
    }
  }

  // Numbering: likewise.
  std::string numberingPart = src.numberingPart;
  std::string numberingXml;
  if (!numberingPart.empty() || !doc.numbering.instances.empty() || !doc.numbering.defs.empty()) {
    Shell shell = src.numbering;
    if (shell.rootName.empty()) shell.names = src.names;
    numberingXml = WriteNumbering(doc.numbering, styles, shell);
    if (numberingPart.empty()) {
      numberingPart = st.FreeName(folder + "numbering", "xml", 0);
      st.AddRel("numbering", RelativeTarget(src.mainPart, numberingPart), false);
      st.types.SetOverride(numberingPart, kNumberingType);
      created.push_back({numberingPart, numberingXml, -1});
    }
  }

  // A main part read without its content type gets it, or no word processor opens the file.
  if (!IsWordMainType(st.types.TypeOf(src.mainPart)))
    st.types.SetOverride(src.mainPart, kDocumentMainType);

  std::string relsPart = RelsPartOf(src.mainPart);
  std::string relsXml = WriteRels(st.rels);
  bool relsExisted = false;
  for (const auto& p : src.parts) relsExisted = relsExisted || SameName(p.name, relsPart);
  if (!relsExisted && !st.rels.empty()) created.push_back({relsPart, relsXml, -1});
  if (!st.rels.empty())
    st.types.EnsureDefault("rels", "application/vnd.openxmlformats-package.relationships+xml");

  std::vector<OutPart> out;
  for (const auto& p : src.parts) {
    if (SameName(p.name, src.mainPart))
      out.push_back({p.name, std::move(documentXml)});
    else if (SameName(p.name, relsPart))
      out.push_back({p.name, relsXml, -1});
    else if (!src.stylesPart.empty() && SameName(p.name, src.stylesPart))
      out.push_back({p.name, stylesXml, -1});
    else if (!src.numberingPart.empty() && SameName(p.name, src.numberingPart))
      out.push_back({p.name, numberingXml, -1});
    else if (SameName(p.name, "[Content_Types].xml"))
      out.push_back({p.name, "", -1});  // filled in below, once every part is known
    else if (src.zip)
      out.push_back({p.name, "", p.entry});
    else
      out.push_back({p.name, p.bytes, -1});
  }
  for (auto& p : created) out.push_back(std::move(p));
  for (auto& p : st.added) out.push_back(std::move(p));
  for (auto& p : out)
    if (SameName(p.name, "[Content_Types].xml")) p.bytes = WriteContentTypes(st.types);
  return out;
}

}  // namespace docx
