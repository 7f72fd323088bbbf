/*
 * Keeps at most one Qt translator installed. Each Use removes the previous translator before
 * loading the next, and the destructor removes whatever is still installed.
 */
#include "app/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

#include "model/language_texts.h"

namespace tavrin::app {

QtTranslations::~QtTranslations()
{
    if (translator_)
        QCoreApplication::removeTranslator(translator_.get());
}

bool QtTranslations::Use(int languageIndex)
{
    if (translator_) {
        QCoreApplication::removeTranslator(translator_.get());
        translator_.reset();
    }
    // Index zero, and any index outside the supported count, installs nothing and reports success.
    if (languageIndex <= 0 || languageIndex >= model::kSupportedLanguageCount)
        return true;
    auto translator = std::make_unique<QTranslator>();
    const QString name = QStringLiteral("qtbase_")
        + QString::fromLatin1(model::kLanguageLocaleNames[static_cast<std::size_t>(languageIndex)]);
    // A translator that fails to load is never installed, so Qt keeps its built-in texts.
    if (!translator->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(translator.get());
    translator_ = std::move(translator);
    return true;
}

}  // namespace tavrin::app
