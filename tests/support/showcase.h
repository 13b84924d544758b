// Documents for tests of the .docx writer: every kind of formatting the conversions produce,
// made through the host interface where it has the call and through the model otherwise.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/document.h"

namespace showcase {

// A 1x1 PNG picture.
std::string TinyPng();

// The document's paragraph k (from 0) as a host range, and the span of `part` in it.
struct Span {
  long start, end;
};
Span Find(const model::Doc& doc, long paragraph, const std::u16string& part);

// Replaces the document's content by `lines`, one paragraph each; lines of a table are given
// as cells: "|a|b|" makes a row of two cells (one paragraph each), in table `table`.
void Fill(const std::shared_ptr<model::Doc>& doc, const std::vector<std::string>& lines);

// Makes [start, end) a link to `address` with `tip`; returns its id.
uint32_t Link(model::Doc& doc, Span s, const std::string& address, const std::string& tip,
              const std::string& subAddress = "");
// Puts a picture (an object character) at the start of paragraph `paragraph`.
uint32_t Picture(const std::shared_ptr<model::Doc>& doc, long paragraph, long widthPx,
                 long heightPx);
// A list definition of nine levels (bullets in Symbol, or numbers "%1." ...) and an
// instance of it; returns the numId.
int AddList(model::Doc& doc, bool bullets, std::optional<long> startOverride = {});

// Everything at once: headings 1-6, body text, emphasis, inline code, a rule line, a bar
// paragraph, a code block, lists, a table in the grid style, links, a linked picture.
std::shared_ptr<model::Doc> Build();

}  // namespace showcase
