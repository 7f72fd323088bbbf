// Qt's own texts (the buttons of message boxes, the file dialogs, the context menus of fields) in
// the language the program shows, from the translations the system ships with Qt.
#pragma once

#include <QTranslator>
#include <memory>

namespace tavrin::app {

class QtTranslations {
public:
    ~QtTranslations();
    // Qt speaks the language of `languageIndex` (one of the program's six); English, or a language
    // whose translation is not installed, leaves Qt's own English. False when it is missing.
    bool Use(int languageIndex);

private:
    std::unique_ptr<QTranslator> translator_;
};

}  // namespace tavrin::app
