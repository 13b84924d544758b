// Taking a conversion back: before each run the document is written aside as the package
// Save would write at that moment, so each run can be undone in turn, down to the document
// as it was opened.
#pragma once

#include <QTemporaryDir>
#include <cstdint>
#include <memory>
#include <vector>

#include "model/document.h"

namespace desktop {

// A digest of everything a run can change: text, character and paragraph formats, marks,
// and the counts of links, pictures, tables, lists and styles. Equal digests before and
// after a run: the run changed nothing.
uint64_t Fingerprint(const model::Doc& doc);

class ConversionUndo {
 public:
  // Writes `doc` aside, remembering `state` (the window's number for the document's
  // state) with it. Throws, with the cause in what(), when it cannot be written.
  void Take(const model::Doc& doc, int state);
  // Forgets the last snapshot taken (the run changed nothing).
  void DropLast();
  bool CanUndo() const { return !entries_.empty(); }
  size_t Count() const { return entries_.size(); }

  struct Restored {
    std::shared_ptr<model::Doc> doc;
    int state = 0;
  };
  // Reads back the last snapshot and forgets it. Throws when it cannot be read; the
  // snapshot then stays.
  Restored Undo();
  void Clear();

 private:
  struct Entry {
    QString file;
    int state = 0;
  };
  std::unique_ptr<QTemporaryDir> dir_;  // made on the first snapshot
  std::vector<Entry> entries_;
  int serial_ = 0;
};

}  // namespace desktop
