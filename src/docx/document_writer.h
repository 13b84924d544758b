// The writer of the main part and what it shares with the other parts of the package. One
// class, its work spread over files by what is written:
//   writer.cpp            the package's parts around the main one (WritePackageParts)
//   writer_body.cpp       the body: paragraphs in the body and in tables told apart
//   writer_paragraphs.cpp paragraphs, runs and their text
//   writer_tables.cpp     tables: grid, rows, cells
//   writer_links.cpp      hyperlinks and added pictures (the relationships they take)
#pragma once

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "docx/opc.h"
#include "docx/package.h"
#include "docx/para_props.h"
#include "docx/source.h"
#include "docx/xml.h"
#include "docx/zip_out.h"
#include "host/host.h"
#include "model/document.h"

namespace docx {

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
  std::unordered_multimap<std::string, size_t> relAt;  // id -> its place in `rels`

  explicit PackageState(const DocxSource& s);
  std::string AddRel(std::string_view kind, const std::string& target, bool external);
  // A free part name "folder/stem.ext", "folder/stem2.ext" ... Each stem and extension
  // goes on from the last number it handed out: a document with thousands of new pictures
  // must not try every taken name again for each one.
  std::string FreeName(const std::string& stem, const std::string& ext, int from);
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
  Packed Write();

  bool usedLinkStyle() const { return usedLinkStyle_; }

 private:
  // The body (writer_body.cpp).

  // Where each mark stands: in the body, or in a table (cell paragraphs and row ends).
  struct Role {
    bool inTable = false;
    uint32_t table = 0;
  };
  std::vector<Role> Roles();

  struct CellW {
    uint32_t cell = 0;
    std::vector<long> paras;
  };
  struct RowW {
    uint32_t row = 0;
    std::vector<CellW> cells;
  };
  void Body();

  // Hands what is written so far to the compressor once there is enough of it: the XML of a
  // long document is never held whole.
  static constexpr size_t kChunk = 1 << 20;
  void Flush();

  // The markup kept before a paragraph, with a note of what has been written.
  struct Kepts {
    std::vector<Kept> items;
    std::vector<bool> done;
  };
  Kepts KeptOf(long k);
  void EmitKept(Kepts& k, std::string_view levels);

  // The text width of the last section, in twips.
  long TextWidth();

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

  // Tables (writer_tables.cpp).

  void Table(uint32_t t, std::vector<RowW>& rows);
  // The grid's column count, and the widths in twips its cells ask for (0: none).
  size_t GridWidths(const std::vector<RowW>& rows, std::vector<long>* widths);
  // A cell: its properties, with the width fitted to the text when the table is fitted
  // (`fitted`, by column), and its paragraphs; the first one's kept markup is partly
  // written already.
  void Cell(const CellW& c, Kepts& first, const std::vector<long>& fitted, size_t column);
  // The widths, in twips, of a table fitted to its contents: one a column, from the text its
  // cells hold now. Empty when a row skips grid columns or a cell spans several: such a
  // table keeps the widths it has.
  std::vector<long> FittedWidths(const std::vector<RowW>& rows, size_t columns);
  // A cell's properties. Cells the conversion made carry nothing read from a file, and
  // thousands of them share a few widths: those are written once each.
  const std::string& CellProps(const model::CellInfo& cell);

  // Paragraphs and runs (writer_paragraphs.cpp).

  void Paragraph(long k, Kepts& kept);
  // A paragraph's attributes, written without a copy in the usual case (no identifier, or
  // one not seen before).
  void AppendParaAttrs(std::string_view attrs);
  // Removes w14:paraId/textId from the attributes when that paraId was written already:
  // a split paragraph must not repeat its original's identity.
  std::string UniqueParaAttrs(std::string_view attrs);

  // The caches below are indexed by format id: ids are small and dense, and a lookup is made
  // for every paragraph and run.
  template <typename T>
  static std::unique_ptr<T>& Slot(std::vector<std::unique_ptr<T>>& cache, uint32_t id) {
    if (id >= cache.size()) cache.resize(id + size_t{1});
    return cache[id];
  }
  const ParaPropsOut& ParaProps(uint32_t id);
  struct RunOut {
    std::string attrs;
    std::string rPr;
  };
  const RunOut& RunProps(uint32_t id, bool mark);

  // Characters written as an element of their own (or, for an object, as its markup)
  // rather than as run text.
  static bool OwnElement(char16_t c) { return c < 0x20 || c == host::kObjectChar; }
  void Content(long start, long end);
  // The object character of format `id`, naming `object`, inside hyperlink `link` (0: none):
  // written as the object's markup, in the run or between runs as the object goes.
  void Object(uint32_t id, uint32_t object, uint32_t link);
  void OpenRun(uint32_t id);
  void CloseRun();
  void FlushText();
  // Whether two spaces stand together: looked at without stopping early, which lets the
  // compiler take many characters a step.
  static bool DoubleSpace(std::u16string_view t) {
    unsigned any = 0;
    for (size_t i = 1; i < t.size(); ++i) any |= (t[i - 1] == u' ') & (t[i] == u' ');
    return any != 0;
  }

  // Links and pictures (writer_links.cpp).

  std::string LinkRel(uint32_t link);
  void OpenLink(uint32_t link);
  std::string AddedPicture(const model::ObjectInfo& o, uint32_t link);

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

}  // namespace docx
