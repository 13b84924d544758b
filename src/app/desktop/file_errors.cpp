/*
 * Turns a low-level failure message into a sentence for the user. OpenFailure and SaveFailure hand
 * the message and their task to CauseOf, which has WithoutName take the path off, then looks for
 * known English phrases and answers with the translated cause of the first one found. The phrases
 * are a contract with the code that raises the messages: if one is reworded there, its case no
 * longer matches and the general sentence or the raw message may appear instead.
 */
#include "file_errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace desktop {

namespace {

// The texts' translation context.
struct FileErrors {
  Q_DECLARE_TR_FUNCTIONS(desktop::FileErrors)
};

// The message without the file's name, which the docx layer puts before the cause
// ("PATH: cause", "cannot save PATH: cause") or after it ("...: PATH").
QString WithoutName(QString w, const QString& path) {
  if (path.isEmpty()) return w;
  // The path may stand in the message in three spellings: encoded as for the file system, as
  // given, or made absolute.
  QStringList names{QString::fromUtf8(QFile::encodeName(path)), path,
                    QFileInfo(path).absoluteFilePath()};
  for (const QString& p : names) {
    for (const QString& prefix : {"cannot save " + p + ": ", p + ": "})
      if (w.startsWith(prefix)) return w.mid(prefix.size());
    // The 2 is the length of the colon and space: "not a zip archive: /a/b.docx" gives "not a zip
    // archive".
    if (w.endsWith(": " + p)) return w.left(w.size() - p.size() - 2);
  }
  // No known prefix or ending matched, so nothing is cut off; a path inside the message is
  // shortened to the bare file name instead.
  for (const QString& p : names) w.replace(p, QFileInfo(path).fileName());
  return w;
}

}  // namespace

QString CauseOf(const std::string& what, const QString& path, FileTask task) {
  QString cause = WithoutName(QString::fromUtf8(what), path);
  QString low = cause.toLower();
  auto has = [&](const char* s) { return low.contains(QLatin1String(s)); };
  // Open and Other share the reading texts; the task matters just for a missing file, denied
  // access and the general sentence.
  bool saving = task == FileTask::Save;
  if (has("no such file or directory"))
    return saving ? FileErrors::tr("the folder it would be saved in does not exist")
                  : FileErrors::tr("there is no such file");
  if (has("permission denied") || has("operation not permitted"))
    return saving ? FileErrors::tr("you are not allowed to write there")
                  : FileErrors::tr("you are not allowed to read it");
  if (has("read-only file system")) return FileErrors::tr("the disk it is on can only be read");
  if (has("no space left")) return FileErrors::tr("the disk is full");
  if (has("is a folder")) return FileErrors::tr("it is a folder, not a file");
  if (has("not a file") || has("not a regular file") || has("named pipe"))
    return FileErrors::tr("it is not an ordinary file");
  if (has("the file is empty")) return FileErrors::tr("the file is empty");
  // Tested before "truncated", so that a message with both phrases gets the more exact cause.
  if (has("directory at its end is missing"))
    return FileErrors::tr(
        "the file is incomplete: it begins as a .docx document but its end is missing, "
        "as when a download or a copy stopped early");
  if (has("truncated"))
    return FileErrors::tr("the file is damaged: its .docx archive is not whole");
  if (has("encrypted"))
    return FileErrors::tr(
        "the document is protected by a password; remove the password in the word "
        "processor and save it again");
  if (has("old binary word document"))
    return FileErrors::tr(
        "it is a Word document in the old format (.doc); save it as .docx in the word "
        "processor first");
  if (has("not a zip archive")) return FileErrors::tr("it is not a .docx document");
  if (has("not a .docx, .md or .txt file"))
    return FileErrors::tr("it is neither a .docx document nor a text file");
  if (has("not a word-processing document"))
    return FileErrors::tr("it is a package of another kind, not a word-processing document");
  if (has("utf-8") || has("gb18030"))
    return FileErrors::tr(
        "its text is in an encoding that cannot be read (UTF-8, UTF-16 and GB18030 can)");
  if (has("too large")) return FileErrors::tr("it is larger than a document can be");
  if (has("damaged") || has("malformed xml") || has("unsafe archive") || has("zip bomb") ||
      has("compressed more than") || has("cannot read part"))
    return FileErrors::tr("the document is damaged and cannot be read");
  if (has("temporary file") || has("invalid file name"))
    return FileErrors::tr("no file can be written there");
  // No words of the app's own: the message as it stands, if the user reads its language.
  QString general = task == FileTask::Save   ? FileErrors::tr("the file cannot be written")
                    : task == FileTask::Open ? FileErrors::tr("the file cannot be read")
                                             : FileErrors::tr("something went wrong");
  // An unchanged sentence means that no translation is in force, so the user is taken to read
  // English messages.
  bool english = general == "the file cannot be written" || general == "the file cannot be read" ||
                 general == "something went wrong";
  return english && !cause.isEmpty() ? cause : general;
}

// Both values go into one arg call, so a "%2" within the path is left as it is and not replaced by
// the cause.
QString OpenFailure(const QString& path, const std::string& what) {
  return FileErrors::tr("Cannot open “%1”: %2.")
      .arg(QDir::toNativeSeparators(path), CauseOf(what, path, FileTask::Open));
}

QString SaveFailure(const QString& path, const std::string& what) {
  return FileErrors::tr("Cannot save “%1”: %2.")
      .arg(QDir::toNativeSeparators(path), CauseOf(what, path, FileTask::Save));
}

}  // namespace desktop
