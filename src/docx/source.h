// What the reader keeps for the writer: the package's parts in order, the relationships and
// content types, the owned parts' outer markup, and markup kept beside tables, rows and
// cells. Also the packing of the model's blobs (kept markup) that only src/docx/ reads.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "docx/opc.h"
#include "docx/package.h"
#include "docx/xml.h"
#include "model/document.h"

namespace docx {

// An owned XML part's root element and the markup around the content the model holds.
struct Shell {
  std::string rootName;   // qualified, as read ("w:document")
  std::string rootAttrs;  // namespace declarations and attributes, as read
  std::string head;       // kept children before the model's content
  std::string tail;       // kept children after it
  Names names;            // the prefixes its root binds
};

// The root's attributes, with xmlns:w (and xmlns:r when `rel`) added where the root does
// not declare them, so that markup the model writes with those prefixes is bound.
std::string RootAttrsWithW(const Shell& shell, bool strict, bool rel);

class DocxSource : public model::SourcePackage {
 public:
  std::shared_ptr<const std::string> archive;  // the file as read; null for the template
  std::shared_ptr<ZipIn> zip;                  // open over `archive`
  std::vector<InPart> parts;                   // every part, in package order
  std::string mainPart = "word/document.xml";
  std::string stylesPart;     // empty when the package has none
  std::string numberingPart;  // empty when the package has none
  std::vector<Relationship> docRels;
  ContentTypes types;
  Names names;
  bool strict = false;

  Shell document;  // head: content before w:body; tail: after it
  std::string bodyAttrs;
  std::string bodyTail;  // the body's last w:sectPr and whatever follows the last paragraph
  Shell styles;          // head: w:docDefaults, w:latentStyles; tail: other children
  Shell numbering;       // tail: w:numIdMacAtCleanup and other children after the w:num
  // The body ended with no paragraph of its own (after a table, or nothing but kept blocks):
  // the story's last paragraph was added by the reader, and is not written while it is still
  // the empty paragraph that was added.
  bool lastParagraphAdded = false;

  // Per hyperlink read (index in Doc::hyperlinks()): its relationship id.
  std::vector<std::string> hyperlinkRels;
  // Per table, row and cell read (index in Doc's vectors): markup around the model's part.
  std::vector<std::string> tableAttrs, tableHead, tableTail;
  std::vector<std::string> rowTail;
  std::vector<std::string> cellAttrs, cellTail;
  unsigned maxDocPrId = 0;  // the largest drawing id any part uses

  bool IsOwned(std::string_view part) const;
};

// Packing of CharFormat::extra and ParaFormat::extra: the run's or paragraph's own
// attributes, and every property element as read (known ones too, so that a property the
// model leaves unchanged is written back exactly as it came).
std::string PackExtra(std::string_view attrs, std::string_view children);
void UnpackExtra(std::string_view packed, std::string_view* attrs, std::string_view* children);

// Packing of Mark::before: markup kept before a paragraph, each piece tagged with where it
// stood: '0' among blocks (body or cell content), '1' inside a table before a row, '2' inside
// a row before a cell, '3' inside a cell before its paragraph. (A paragraph's own section
// properties, w:pPr/w:sectPr, are Mark::own, as they are.)
struct Kept {
  char where;
  std::string_view xml;
};
void AppendKept(std::string& packed, char where, std::string_view xml);
std::vector<Kept> UnpackKept(std::string_view packed);

}  // namespace docx
