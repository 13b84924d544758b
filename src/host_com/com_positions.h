// The document's text laid out one character to a position, as the word processor counts
// positions; and the user's search settings, kept across a run.
#pragma once

#include <optional>
#include <string>

#include "host/host.h"
#include "host_com/dispatch.h"

namespace host_com {

// The text of the document `document` (its automation object) with text[p] the character at
// position p (host::Document::ContentText). Word's Text leaves out what a field's code and
// marks hold while field codes are hidden, and reads a cell's or row's end mark as CR BEL;
// hidden text is asked for. Most documents cost three calls more than the Text: the text then
// already fills the document's positions once the end marks are folded. Otherwise the fields
// say which positions are hidden; where even they leave a gap, each paragraph's own start
// puts its text back in place.
host::Text PositionedText(const Disp& document);

// The search settings the user left in the word processor, which every search of ours
// changes: the text, the replacement, the mode and its options, direction and wrap.
struct FindSettings {
  std::u16string text, replacement;
  bool wildcards = false, matchCase = false, wholeWord = false, soundsLike = false,
       allWordForms = false, format = false, forward = true;
  long wrap = 0;
};
// Read from the document's search; nothing when the host does not say. Never raises.
std::optional<FindSettings> ReadFindSettings(const Disp& document);
// Put back, every one it can. Never raises.
void RestoreFindSettings(const Disp& document, const FindSettings& s);

}  // namespace host_com
