// The test fixture language: documents built from readable lines, and a dump that makes
// paragraph styles and character formatting visible, so a test states input and expected
// output side by side.
//
// Dump, one line per paragraph:
//   [标题 1] Title            paragraph style, when not 正文
//   <ind=36 after=6 list=bullet1>  paragraph formatting, when set; a list paragraph shows
//                    its kind and gallery template, and a numbered one the number it shows:
//                    list=num1 #3 (see ListTag in fixture.cpp)
//   {b}x{/b} {i} {s} {w150}    bold, italic, strike, character width
//   {f=Courier New} {sz=10} {hl=16} {bdr} {shd=F0F0F0} {a=address|tip}
//   \t tab, \v line break, \f page break, {obj} an inline object
//   table rows: "| a | b |" per row, cell paragraphs joined with "\n" inside a cell
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "convert/routine.h"
#include "model/document.h"
#include "model/host_impl.h"
#include "platform/platform.h"
#include "support/recording_services.h"

namespace fixture {

// A document whose paragraphs are the lines of `text` ('\n' separated).
std::shared_ptr<model::Doc> FromText(const std::string& text);
std::shared_ptr<model::Doc> FromLines(const std::vector<std::string>& lines);

std::string Dump(const model::Doc& doc);
// Writes to `out` the tags that take the formatting from `open` (the tags in force, outermost
// first) to `want`: closing the ones that end, opening the new ones; `open` becomes `want`.
void SwitchTags(std::vector<std::string>& open, const std::vector<std::string>& want,
                std::string& out);
std::vector<std::string> DumpLines(const model::Doc& doc);
// The texts of the cells of the document's first table through the host, row by row
// ("a b/1 2"): a "|" inside a cell shows as typed.
std::string FirstTableCells(host::Document& doc);
// The document's plain text with '\n' for paragraph ends (tables as in Dump).
std::string PlainText(const model::Doc& doc);

// Everything a routine needs to run against a fixture document.
struct Bench {
  explicit Bench(const std::string& text);
  std::shared_ptr<model::Doc> doc;
  model::Application app;
  std::shared_ptr<host::Document> hostDoc;
  platform::RecordingServices services;
  convert::Context ctx{services, "/opt/vantrel/"};
  std::vector<std::string> Lines() const { return DumpLines(*doc); }
  std::string Messages() const;
};

}  // namespace fixture
