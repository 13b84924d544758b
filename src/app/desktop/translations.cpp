#include "translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace desktop {

Translations::Translations(const QLocale& locale) {
  auto install = [&](const QString& name, const QString& folder) {
    auto t = std::make_unique<QTranslator>();
    // Tries the locale's languages from the most to the least specific: zh_Hans_CN, zh_CN,
    // zh ... so one Chinese translation serves every Chinese locale.
    if (!t->load(locale, name, "_", folder)) return false;
    QCoreApplication::installTranslator(t.get());
    installed_.push_back(std::move(t));
    return true;
  };
  // English is the language of the code: a translation into it would only repeat it.
  if (locale.language() == QLocale::English || locale.language() == QLocale::C) return;
  appTranslated_ = install("vantrel", ":/i18n");
  install("qtbase", QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

Translations::~Translations() {
  for (auto& t : installed_) QCoreApplication::removeTranslator(t.get());
}

}  // namespace desktop
