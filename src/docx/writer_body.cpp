// The main part's body: which marks stand in tables, and the body written paragraph by
// paragraph and table by table.
#include "docx/document_writer.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "docx/source.h"

namespace docx {

Packed DocumentWriter::Write() {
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

std::vector<DocumentWriter::Role> DocumentWriter::Roles() {
  const model::Story& st = doc_.story();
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
    if (row < 0 || static_cast<size_t>(row) >= doc_.rows().size()) return -1;
    return doc_.rows()[static_cast<size_t>(row)].table;
  };
  // Known: row ends, cell ends, and paragraphs that name their cell.
  std::vector<long> known(static_cast<size_t>(n), -2);  // table index; -1 body; -2 unknown
  for (long k = 0; k < n; ++k) {
    const model::Mark& m = st.MarkAt(k);
    size_t u = static_cast<size_t>(k);
    if (m.kind == model::MarkKind::RowEnd)
      known[u] = tableOfRow(m.aux);
    else if (m.kind == model::MarkKind::CellEnd || (m.aux != 0 && m.aux < doc_.cells().size()))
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

void DocumentWriter::Body() {
  const model::Story& st = doc_.story();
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
    for (;
         j < n && roles[static_cast<size_t>(j)].inTable && roles[static_cast<size_t>(j)].table == t;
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

void DocumentWriter::Flush() {
  if (out_.size() < kChunk) return;
  out_.Reuse(sink_.Write(out_.Take()), kChunk + kChunk / 4);
}

DocumentWriter::Kepts DocumentWriter::KeptOf(long k) {
  Kepts r;
  uint32_t b = doc_.story().MarkAt(k).before;
  if (b) r.items = UnpackKept(doc_.blobs().Get(b));
  r.done.assign(r.items.size(), false);
  return r;
}

void DocumentWriter::EmitKept(Kepts& k, std::string_view levels) {
  for (size_t i = 0; i < k.items.size(); ++i) {
    if (k.done[i]) continue;
    if (levels.find(k.items[i].where) == std::string_view::npos) continue;
    out_.append(k.items[i].xml);
    k.done[i] = true;
  }
}

long DocumentWriter::TextWidth() {
  // The text width of the last section: page width less the side margins.
  const std::string& s = src_.bodyTail;
  auto attr = [&](std::string_view el, std::string_view name) -> long {
    size_t p = s.find(el);
    if (p == std::string::npos) return -1;
    size_t end = s.find('>', p);
    std::string key = ":" + std::string(name) + "=\"";
    size_t a = s.find(key, p);
    if (a == std::string::npos || a > end) return -1;
    return Bounded(std::string_view(s).substr(a + key.size()), 0, 2 * kMaxPageTwips).value_or(-1);
  };
  long w = attr(":pgSz ", "w"), l = attr(":pgMar ", "left"), r = attr(":pgMar ", "right");
  if (w > 0 && l >= 0 && r >= 0 && w - l - r > 1000) return w - l - r;
  return 8306;  // A4 with the margins a Chinese-language host sets
}

}  // namespace docx
