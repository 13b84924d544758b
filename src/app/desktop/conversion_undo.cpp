/*
 * Keeps a stack of document snapshots as numbered files in one temporary folder, which is removed
 * with the object. Take pushes a snapshot, Undo reopens the newest and pops it, and DropLast pops
 * without reading. Fingerprint touches none of this state; its values from before and after a run
 * are for comparing.
 */
#include "conversion_undo.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

#include "open_file.h"

namespace desktop {

namespace {

// 64-bit multiply-xorshift mixing: one step per value, so a long document's digest costs
// far less than the run it checks.
struct Digest {
  uint64_t h = 0x9E3779B97F4A7C15ull;
  void Add(uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
  }
};

}  // namespace

uint64_t Fingerprint(const model::Doc& doc) {
  Digest d;
  const model::Story& st = doc.story();
  d.Add(uint64_t(st.Length()));
  // The character fills the high 32 bits and its format the low ones: character 65 with format 3
  // adds 65 * 2^32 + 3.
  for (long i = 0; i < st.Length(); ++i) d.Add((uint64_t(st.CharAt(i)) << 32) | st.FormatAt(i));
  d.Add(uint64_t(st.MarkCount()));
  for (long k = 0; k < st.MarkCount(); ++k) {
    const model::Mark& m = st.MarkAt(k);
    d.Add((uint64_t(m.para) << 32) | m.aux);
    d.Add((uint64_t(m.before) << 32) | m.own);
    d.Add(uint64_t(m.kind));
  }
  for (size_t n : {doc.hyperlinks().size(), doc.objects().size(), doc.tables().size(),
                   doc.rows().size(), doc.cells().size(), doc.numbering().defs.size(),
                   doc.numbering().instances.size(), size_t(doc.styles().Count())})
    d.Add(n);
  return d.h;
}

void ConversionUndo::Take(const model::Doc& doc, int state) {
  if (!dir_) {
    dir_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/vantrel-undo-XXXXXX");
    if (!dir_->isValid()) {
      std::string why = dir_->errorString().toStdString();
      // Dropped so that the next Take tries to make the folder again.
      dir_.reset();
      throw std::runtime_error("cannot make a folder for undo: " + why);
    }
  }
  // Numbers are not reused: once before-2 is dropped, the next file is before-3.
  QString file = dir_->filePath(QString("before-%1.docx").arg(++serial_));
  SaveDocument(doc, QFile::encodeName(file).toStdString());
  entries_.push_back({file, state});
}

void ConversionUndo::DropLast() {
  if (entries_.empty()) return;
  QFile::remove(entries_.back().file);
  entries_.pop_back();
}

ConversionUndo::Restored ConversionUndo::Undo() {
  if (entries_.empty()) throw std::logic_error("nothing to undo");
  // This refers into entries_, so DropLast must come after the last use of e.
  const Entry& e = entries_.back();
  Restored r{OpenDocument(QFile::encodeName(e.file).toStdString()), e.state};
  DropLast();
  return r;
}

void ConversionUndo::Clear() {
  while (!entries_.empty()) DropLast();
}

}  // namespace desktop
