// Styles (styles.xml) <-> the model's StyleSheet: each w:style kept as read; styles the
// model adds written with their standard definition (Chinese-friendly fonts and metrics).
#pragma once

#include <pugixml.hpp>
#include <string>
#include <vector>

#include "docx/source.h"
#include "model/styles.h"

namespace docx {

void ReadStyles(const pugi::xml_node& root, const Names& names, model::StyleSheet& out,
                Shell& shell);

// The whole styles part: the kept ones, then the standard definitions of those the model
// added (`skipAddedNormal`: leave out a Normal the model made up for a document whose own
// styles had none, so the document's defaults do not change), then `more` (definitions the
// writer needs, such as the Hyperlink style for new links).
std::string WriteStyles(const model::StyleSheet& styles, const Shell& shell, bool skipAddedNormal,
                        const std::vector<std::string>& more);

// The standard definition of a built-in style under `id`, referring to the other styles of
// `styles` by their ids. Empty for a name that is not built in.
std::string StandardStyle(const std::string& englishName, const std::string& id,
                          const model::StyleSheet& styles);

// The document defaults and base styles of a new document's styles part.
std::string NewStylesPart();

}  // namespace docx
