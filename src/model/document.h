// The in-memory document: the character stream, its formats, styles, tables, lists,
// hyperlinks and inline objects. Knows nothing of OOXML; the .docx layer fills and reads it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/formats.h"
#include "model/numbering.h"
#include "model/story.h"
#include "model/styles.h"

namespace model {

struct HyperlinkInfo {
  std::u16string address;
  std::u16string subAddress;
  std::u16string screenTip;
  std::u16string target;
  std::string extraAttrs;  // attributes the model does not know, as read
};

enum class ObjectKind : uint8_t {
  Opaque,   // inline markup kept as read (fields' codes, bookmarks, content controls, math)
  Picture,  // an inline picture
  // An equation the conversions made: xml holds its m:oMath (prefix undeclared).
  Equation,
};

struct ObjectInfo {
  ObjectKind kind = ObjectKind::Opaque;
  std::string xml;        // the markup as read (Opaque; also a read picture's drawing)
  // Pictures added by the conversions:
  std::string mediaBytes; // the image file's bytes
  std::string mediaExt;   // "png", "jpeg", "gif", "bmp"
  long widthPx = 0, heightPx = 0;
  // The size shown, in points, once set; until then the pixels' at 96 per inch.
  float widthPt = 0, heightPt = 0;
  std::string relId;      // relationship id of a read picture's media, if known
  bool inRun = false;     // kept markup that sits inside a run (w:fldChar ...), not beside runs
  bool display = false;   // an Equation set apart as a paragraph of its own (m:oMathPara)
};

struct TableInfo {
  std::optional<uint32_t> style;  // paragraph-style-sheet index of the table style
  bool allowAutoFit = true;
  bool autoFitContent = false;    // AutoFitBehavior(1) was applied
  // AutoFitBehavior(1) was applied in this session: the widths written for the table follow
  // its content as it stands then (model/table_fit.h). Never read from a file.
  bool fitToContent = false;
  std::optional<int> rowAlignment;
  std::string extraTblPr;         // table properties the model does not know
  std::string gridXml;            // w:tblGrid as read (rewritten when columns change)
};

struct RowInfo {
  uint32_t table = 0;
  std::string trPr;  // row properties as read
  std::string extraAttrs;
};

struct CellInfo {
  std::optional<float> preferredWidth;  // points
  std::optional<int> verticalAlignment;
  std::string extraTcPr;
};

// Search settings live with the document, as the host keeps them between searches: a new
// range's search starts from the last settings used.
struct FindSettings {
  std::u16string text;
  std::u16string replacement;
  bool matchWildcards = false;
  bool forward = true;
  int wrap = 0;
  bool format = false;
  bool matchCase = false;
  bool matchWholeWord = false;
  bool matchByte = true;
  bool matchSoundsLike = false;
  bool matchAllWordForms = false;
};

// Kept by the reader for the writer: whatever it needs to write the package back.
struct SourcePackage {
  virtual ~SourcePackage() = default;
};

class Application;
struct SearchMemo;
struct LayoutMemo;

class Doc {
 public:
  Doc();  // one empty paragraph
  ~Doc();

  Story story;
  Interner<CharFormat> charFormats;
  Interner<ParaFormat> paraFormats;
  StyleSheet styles;
  Blobs blobs;
  std::vector<HyperlinkInfo> hyperlinks{1};  // index 0 unused
  std::vector<ObjectInfo> objects{1};
  std::vector<TableInfo> tables{1};
  std::vector<RowInfo> rows{1};
  std::vector<CellInfo> cells{1};
  Numbering numbering;
  FindSettings find;
  // Wildcard `?`, `*` and negated sets match paragraph marks, as in the word processor
  // (model/wildcard.h, WildcardOptions). Off: the model's own, safer rule.
  bool wildcardMarksMatch = false;
  std::shared_ptr<SourcePackage> source;
  // Text widths (page width less the side margins, in points) of the sections: one that
  // ends at a paragraph mark by the blob id of that mark's own properties (Mark::own), the
  // document's last section by itself (A4 with the margins a Chinese-language host sets
  // until a file says otherwise).
  std::map<uint32_t, float> sectionTextWidths;
  float lastSectionTextWidth = 415.3f;
  std::string name;  // shown to the user: the file it came from
  bool hasLiterals = false;  // some characters may carry the literal mark

  Application* app = nullptr;  // the application that holds the document, if any
  // What searches have learnt about where their pattern does not occur, per pattern.
  std::map<std::u16string, std::shared_ptr<SearchMemo>> searchMemos;
  // The table layout worked out last, kept while the story is unedited (model/table_layout).
  mutable std::shared_ptr<LayoutMemo> layoutMemo;

  // Entries the story's marks and formats refer to by index (index 0 is never used): each
  // Add returns the index of the entry it adds.
  uint32_t AddHyperlink(HyperlinkInfo link) { return Append(hyperlinks, std::move(link)); }
  uint32_t AddObject(ObjectInfo object) { return Append(objects, std::move(object)); }
  // Takes back the object added last, when the edit that was to show it failed.
  void RemoveLastObject() { objects.pop_back(); }
  uint32_t AddTable(TableInfo table) { return Append(tables, std::move(table)); }
  uint32_t AddRow(RowInfo row) { return Append(rows, std::move(row)); }
  uint32_t AddCell(CellInfo cell) { return Append(cells, std::move(cell)); }
  // Text widths as a file gives them: of the section that ends at the paragraph mark whose
  // own properties are blob `own`, and of the document's last section.
  void SetSectionTextWidth(uint32_t own, float width) { sectionTextWidths[own] = width; }
  void SetLastSectionTextWidth(float width) { lastSectionTextWidth = width; }

  // Edits. The document always ends with a paragraph mark.
  long ReplaceText(long start, long end, std::u16string_view text);
  uint32_t InheritedFormat(long start, long end) const;

  // Formatting helpers over [start, end).
  template <typename F>
  void EditChars(long start, long end, F&& edit) {
    story.MapFormats(start, end, [&](uint32_t id) {
      CharFormat f = charFormats.Get(id);
      edit(f);
      return charFormats.Intern(f);
    });
  }
  // Applies `edit` to each paragraph the span touches (a collapsed span: its paragraph).
  template <typename F>
  void EditParas(long start, long end, F&& edit) {
    auto [first, last] = ParagraphSpan(start, end);
    for (long k = first; k <= last; ++k) {
      Mark& m = story.MarkAt(k);
      ParaFormat f = paraFormats.Get(m.para);
      edit(f);
      m.para = paraFormats.Intern(f);
    }
  }
  // Indexes (from 0) of the first and last paragraph the span touches; first > last if none.
  std::pair<long, long> ParagraphSpan(long start, long end) const;

 private:
  template <typename T>
  static uint32_t Append(std::vector<T>& entries, T entry) {
    entries.push_back(std::move(entry));
    return static_cast<uint32_t>(entries.size() - 1);
  }
  void JoinKeptOfRemovedMarks(long start, long end, std::u16string_view text);
};

}  // namespace model
