// Why a file could not be opened or saved, said to the user: the file named once, the
// cause in words and in the user's language. The .docx layer's messages are one English
// line that names the file (for the command's output); the app says the same in its own
// words.
#pragma once

#include <QString>
#include <string>

namespace desktop {

enum class FileTask { Open, Save, Other };

// The cause alone, without the file's name: "the file is empty", "there is no such file" ...
// `what` is the failure's message, which may name `path`. A cause the app has no words of
// its own for is given as the message says it when the app speaks English, and as a
// general sentence otherwise.
QString CauseOf(const std::string& what, const QString& path, FileTask task);

// The whole message: "Cannot open “PATH”: CAUSE." or "Cannot save “PATH”: CAUSE."
QString OpenFailure(const QString& path, const std::string& what);
QString SaveFailure(const QString& path, const std::string& what);

}  // namespace desktop
