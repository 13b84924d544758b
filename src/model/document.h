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

  // What the document holds, to read. Every change goes through the operations below.
  const Story& story() const { return story_; }
  const Interner<CharFormat>& charFormats() const { return charFormats_; }
  const Interner<ParaFormat>& paraFormats() const { return paraFormats_; }
  const StyleSheet& styles() const { return styles_; }
  const Blobs& blobs() const { return blobs_; }
  const std::vector<HyperlinkInfo>& hyperlinks() const { return hyperlinks_; }
  const std::vector<ObjectInfo>& objects() const { return objects_; }
  const std::vector<TableInfo>& tables() const { return tables_; }
  const std::vector<RowInfo>& rows() const { return rows_; }
  const std::vector<CellInfo>& cells() const { return cells_; }
  const Numbering& numbering() const { return numbering_; }
  const FindSettings& find() const { return find_; }
  bool wildcardMarksMatch() const { return wildcardMarksMatch_; }
  const std::shared_ptr<SourcePackage>& source() const { return source_; }
  const std::map<uint32_t, float>& sectionTextWidths() const { return sectionTextWidths_; }
  float lastSectionTextWidth() const { return lastSectionTextWidth_; }
  const std::string& name() const { return name_; }
  bool hasLiterals() const { return hasLiterals_; }
  Application* app() const { return app_; }

  // The document's own settings.
  void SetName(std::string name) { name_ = std::move(name); }
  void SetSource(std::shared_ptr<SourcePackage> source) { source_ = std::move(source); }
  void SetApp(Application* app) { app_ = app; }
  // Set when some character is marked literal, cleared once none is: while it is off, the
  // questions about literal text need not look at the story.
  void SetHasLiterals(bool on) { hasLiterals_ = on; }
  // The search settings last used (a new range's search starts from them).
  void SetFindSettings(const FindSettings& settings) { find_ = settings; }
  void SetWildcardMarksMatch(bool on) { wildcardMarksMatch_ = on; }

  // Ids of formats and kept markup, added to the pools when new. Pools only grow: an id once
  // given stays valid.
  uint32_t InternCharFormat(const CharFormat& f) { return charFormats_.Intern(f); }
  uint32_t InternParaFormat(const ParaFormat& f) { return paraFormats_.Intern(f); }
  uint32_t AddBlob(std::string markup) { return blobs_.Add(std::move(markup)); }
  // The index of the style with this name (local or English); a built-in style is added to
  // the sheet the first time it is asked for.
  std::optional<uint32_t> ResolveStyle(const std::string& utf8Name) {
    return styles_.Resolve(utf8Name);
  }
  // Lists: a definition (its index) and an instance of one (its new numId).
  int AddListDef(ListDef def) { return numbering_.AddDef(std::move(def)); }
  int AddListInstance(ListInstance instance) { return numbering_.AddInstance(std::move(instance)); }
  template <typename F>
  void EditListDef(size_t index, F&& edit) {
    edit(numbering_.defs.at(index));
  }

  // Entries the story's marks and formats refer to by index (index 0 is never used): each
  // Add returns the index of the entry it adds; each Edit applies `edit` to the entry.
  uint32_t AddHyperlink(HyperlinkInfo link) { return Append(hyperlinks_, std::move(link)); }
  uint32_t AddObject(ObjectInfo object) { return Append(objects_, std::move(object)); }
  // Takes back the object added last, when the edit that was to show it failed.
  void RemoveLastObject() { objects_.pop_back(); }
  uint32_t AddTable(TableInfo table) { return Append(tables_, std::move(table)); }
  uint32_t AddRow(RowInfo row) { return Append(rows_, std::move(row)); }
  uint32_t AddCell(CellInfo cell) { return Append(cells_, std::move(cell)); }
  template <typename F>
  void EditObject(uint32_t id, F&& edit) {
    edit(objects_.at(id));
  }
  template <typename F>
  void EditTable(uint32_t id, F&& edit) {
    edit(tables_.at(id));
  }
  template <typename F>
  void EditCell(uint32_t id, F&& edit) {
    edit(cells_.at(id));
  }
  // Text widths as a file gives them: of the section that ends at the paragraph mark whose
  // own properties are blob `own`, and of the document's last section.
  void SetSectionTextWidth(uint32_t own, float width) { sectionTextWidths_[own] = width; }
  void SetLastSectionTextWidth(float width) { lastSectionTextWidth_ = width; }

  // Edits. The document always ends with a paragraph mark.
  long ReplaceText(long start, long end, std::u16string_view text);
  uint32_t InheritedFormat(long start, long end) const;

  // Formatting helpers over [start, end).
  template <typename F>
  void EditChars(long start, long end, F&& edit) {
    story_.MapFormats(start, end, [&](uint32_t id) {
      CharFormat f = charFormats_.Get(id);
      edit(f);
      return charFormats_.Intern(f);
    });
  }
  // Applies `edit` to each paragraph the span touches (a collapsed span: its paragraph).
  template <typename F>
  void EditParas(long start, long end, F&& edit) {
    auto [first, last] = ParagraphSpan(start, end);
    for (long k = first; k <= last; ++k) {
      Mark& m = story_.MarkAt(k);
      ParaFormat f = paraFormats_.Get(m.para);
      edit(f);
      m.para = paraFormats_.Intern(f);
    }
  }
  // Indexes (from 0) of the first and last paragraph the span touches; first > last if none.
  std::pair<long, long> ParagraphSpan(long start, long end) const;

  // The story to edit in place, for the model's host layer (src/model) alone: its ranges
  // register anchors with the story, and its tables, lists, pictures and searches set marks
  // and replace text in more ways than operations here would name one by one. Code outside
  // src/model edits through the operations above or through the host API.
  Story& MutableStory() { return story_; }

  // Caches the model's searches and table layout keep with the document; they never change
  // what the document holds. A search's memo, per pattern key (model/search.h):
  std::shared_ptr<SearchMemo>& SearchMemoSlot(const std::u16string& key) {
    return searchMemos_[key];
  }
  // The table layout worked out last, kept while the story is unedited (model/table_layout).
  std::shared_ptr<LayoutMemo>& LayoutMemoSlot() const { return layoutMemo_; }

  class Loader;

 private:
  template <typename T>
  static uint32_t Append(std::vector<T>& entries, T entry) {
    entries.push_back(std::move(entry));
    return static_cast<uint32_t>(entries.size() - 1);
  }
  void JoinKeptOfRemovedMarks(long start, long end, std::u16string_view text);

  Story story_;
  Interner<CharFormat> charFormats_;
  Interner<ParaFormat> paraFormats_;
  StyleSheet styles_;
  Blobs blobs_;
  std::vector<HyperlinkInfo> hyperlinks_{1};  // index 0 unused
  std::vector<ObjectInfo> objects_{1};
  std::vector<TableInfo> tables_{1};
  std::vector<RowInfo> rows_{1};
  std::vector<CellInfo> cells_{1};
  Numbering numbering_;
  FindSettings find_;
  // Wildcard `?`, `*` and negated sets match paragraph marks, as in the word processor
  // (model/wildcard.h, WildcardOptions). Off: the model's own, safer rule.
  bool wildcardMarksMatch_ = false;
  std::shared_ptr<SourcePackage> source_;
  // Text widths (page width less the side margins, in points) of the sections: one that
  // ends at a paragraph mark by the blob id of that mark's own properties (Mark::own), the
  // document's last section by itself (A4 with the margins a Chinese-language host sets
  // until a file says otherwise).
  std::map<uint32_t, float> sectionTextWidths_;
  float lastSectionTextWidth_ = 415.3f;
  std::string name_;          // shown to the user: the file it came from
  bool hasLiterals_ = false;  // some characters may carry the literal mark

  Application* app_ = nullptr;  // the application that holds the document, if any
  // What searches have learnt about where their pattern does not occur, per pattern.
  std::map<std::u16string, std::shared_ptr<SearchMemo>> searchMemos_;
  mutable std::shared_ptr<LayoutMemo> layoutMemo_;
};

// What the .docx reader builds a document from a file with: the story laid from empty by
// appending, and the style sheet and lists filled whole from their parts. A reader owns the
// document it fills until it hands it over, so it takes the parts themselves rather than
// going edit by edit; nothing but a loader appends raw text and marks.
class Doc::Loader {
 public:
  explicit Loader(Doc& doc) : doc_(doc) {}
  // Empties the story (no paragraph mark left) and makes room for about `bytes` of text.
  void StartStory(size_t bytes) {
    doc_.story_ = Story();
    doc_.story_.ReserveForAppend(bytes);
  }
  void AppendRaw(std::u16string_view text, const std::vector<uint32_t>& formats) {
    doc_.story_.AppendRaw(text, formats);
  }
  void AppendMark(const Mark& m, uint32_t format) { doc_.story_.AppendMark(m, format); }
  StyleSheet& styles() { return doc_.styles_; }
  Numbering& numbering() { return doc_.numbering_; }

 private:
  Doc& doc_;
};

}  // namespace model
