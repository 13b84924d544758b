// The app's own texts in the user's language: the code carries them in English, the Chinese
// comes from the translation built into the program, and Qt's own dialogs (file dialogs,
// message-box buttons) from Qt's translations. The conversion dialog is not translated: its
// captions are the add-in's own.
#pragma once

#include <QLocale>
#include <QTranslator>
#include <memory>
#include <vector>

namespace desktop {

class Translations {
 public:
  // Installs the translations for `locale` into the application; those it lacks are skipped,
  // leaving the English texts.
  explicit Translations(const QLocale& locale);
  // Removes them again.
  ~Translations();
  Translations(const Translations&) = delete;
  Translations& operator=(const Translations&) = delete;

  // Whether the app's own texts are translated (false for English and unknown languages).
  bool appTranslated() const { return appTranslated_; }

 private:
  std::vector<std::unique_ptr<QTranslator>> installed_;
  bool appTranslated_ = false;
};

}  // namespace desktop
