// What the three list steps share: taking an item the reading found off the text, so that
// what is left is the item's content as a renderer shows it.
#pragma once

#include <string_view>

#include "convert/reading/reading.h"
#include "host/host.h"

namespace convert {

// Replaces `take` (the item's marker, or its marker and task box) with `put`, and deletes
// the leading blanks of the item's later lines. An item whose marker follows its parent's on
// one line ("- - a") begins a paragraph of its own there, and one whose code or quote begins
// on the marker's line keeps its paragraph to itself, the block going on in the next. Returns a
// place in the item's paragraph, or -1 when the marker is no longer there as read or stands
// in a table cell (a cell's text is the cell's).
long TakeItem(host::Document& doc, const Reading& reading, const ListItem& item, Span take,
              std::u16string_view put);

}  // namespace convert
