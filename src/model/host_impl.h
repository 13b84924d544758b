// The document model's implementation of the host interface: ranges, search, formatting,
// paragraphs and the application. Conversions never include this; front ends and tests do.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "host/host.h"
#include "model/document.h"

namespace model {

class Application;
class CommandBarSet;

// What searches through one range leave on it, and how the range's own moves change that.
// The searches that read and set it are in find.cpp.
struct RangeSearch {
  // This range's search settings: from its first search on, its own.
  std::optional<FindSettings> settings;
  // The range was left on a search hit and has not moved since.
  bool hit = false;
  // The last search through this range found something.
  bool found = false;
  // The range's text was just written through it.
  bool written = false;
  // After collapsing to the end of a hit or of written text: where that span began, so that
  // a backward search goes on before it. -1 when not set.
  long backLimit = -1;

  // The range moved: it is on no hit and on no text it wrote. Inline: every move of every
  // range passes here.
  void Moved() {
    hit = false;
    written = false;
    backLimit = -1;
  }
  void Wrote() { written = true; }
  // The range collapsed to its end from a span that began at `began`.
  void CollapsedToEnd(long began);
};

class RangeImpl : public host::Range, public std::enable_shared_from_this<RangeImpl> {
 public:
  RangeImpl(std::shared_ptr<Doc> doc, long start, long end);
  ~RangeImpl() override;

  long Start() override { return anchor_.start; }
  long End() override { return anchor_.end; }
  void SetStart(long v) override;
  void SetEnd(long v) override;
  host::Text GetText() override;
  void SetText(const host::Text& v) override;
  std::shared_ptr<host::Font> Font() override;
  std::shared_ptr<host::ParagraphFormat> ParagraphFormat() override;
  std::shared_ptr<host::Shading> Shading() override;
  std::shared_ptr<host::Style> Style() override;
  void SetStyle(const host::Text& name) override;
  void SetStyle(const std::shared_ptr<host::Style>& style) override;
  void SetBuiltinStyle(int builtinStyle, const host::Text& name) override;
  std::shared_ptr<host::Find> Find() override;
  std::shared_ptr<host::Paragraphs> Paragraphs() override;
  std::shared_ptr<host::ListFormat> ListFormat() override;
  std::shared_ptr<host::Tables> Tables() override;
  std::shared_ptr<host::Cells> Cells() override;
  std::shared_ptr<host::InlineShapes> InlineShapes() override;
  std::shared_ptr<host::Hyperlinks> Hyperlinks() override;
  int HighlightColorIndex() override;
  void SetHighlightColorIndex(int v) override;
  void Collapse(int direction) override;
  long MoveEnd(int unit, long count) override;
  long Delete() override;
  void InsertAfter(const host::Text& v) override;
  std::shared_ptr<host::Table> ConvertToTable(const host::ConvertToTableArgs& args) override;
  float SectionTextWidth() override;
  void InsertEquation(const std::string& omml, bool display) override;  // equation_host.cpp

  Doc& doc() { return *doc_; }
  const std::shared_ptr<Doc>& docPtr() { return doc_; }
  void Set(long start, long end);
  // What this range's searches left on it.
  RangeSearch search;
  // A cell's range (Cell.Range): while it ends at the cell's end mark, its text ends with
  // that mark as the host reads it, CR BEL.
  bool cellRange = false;

 private:
  std::shared_ptr<Doc> doc_;
  Anchor anchor_;
};

std::shared_ptr<RangeImpl> MakeRange(const std::shared_ptr<Doc>& doc, long start, long end);

class DocumentHost : public host::Document {
 public:
  DocumentHost(std::shared_ptr<Doc> doc, host::Application* app);
  host::Application& Application() override;
  std::shared_ptr<host::Range> Content() override;
  std::shared_ptr<host::Paragraphs> Paragraphs() override;
  std::shared_ptr<host::Range> Range(long start, long end) override;
  std::shared_ptr<host::Hyperlinks> Hyperlinks() override;
  std::shared_ptr<host::Tables> Tables() override;
  // Literal marks ride on the characters' formats, so every edit carries them along.
  void MarkLiteral(long start, long end) override;
  std::vector<std::pair<long, long>> LiteralSpans(long start, long end) override;
  bool HasLiteral(long start, long end) override;
  void ClearLiterals() override;
  bool AddEditListener(host::EditListener* l) override;
  void RemoveEditListener(host::EditListener* l) override;
  void ReplaceSpans(const std::vector<host::SpanEdit>& edits) override;
  const std::shared_ptr<Doc>& doc() { return doc_; }

 private:
  std::shared_ptr<Doc> doc_;
  host::Application* app_;
};

// The application that holds the document: screen updating, status bar, galleries.
class Application : public host::Application {
 public:
  Application();
  ~Application() override;
  void Open(std::shared_ptr<Doc> doc);  // makes it the active document
  std::shared_ptr<host::Document> ActiveDocument() override;
  bool ScreenUpdating() override { return screenUpdating_; }
  void SetScreenUpdating(bool v) override { screenUpdating_ = v; }
  std::string StatusBar() override { return statusBar_; }
  void SetStatusBar(const std::string& v) override { statusBar_ = v; }
  host::Text DefaultTableSeparator() override { return tableSeparator_; }
  void SetDefaultTableSeparator(const host::Text& v) override { tableSeparator_ = v; }
  std::shared_ptr<host::ListGallery> ListGalleries(int index) override;
  std::shared_ptr<host::Options> Options() override;
  std::shared_ptr<host::CommandBars> CommandBars() override;  // model/command_bars.cpp
  const std::shared_ptr<CommandBarSet>& commandBarSet();

  // Gallery templates, kept for the session (the lists code owns their meaning).
  struct Galleries;
  Galleries& galleries() { return *galleries_; }

 private:
  std::shared_ptr<Doc> active_;
  bool screenUpdating_ = true;
  std::string statusBar_;
  host::Text tableSeparator_ = u"\t";
  std::unique_ptr<Galleries> galleries_;
  std::shared_ptr<CommandBarSet> commandBars_;  // made on first use
};

}  // namespace model
