// Qt's own texts in the operator's language: the standard buttons of a message box ("OK", "Cancel", "Yes",
// "No") and of the file dialogs come from the translation of Qt's base module that Qt ships for the
// language of a LanguageContext index.
#pragma once

#include <QString>

#include <memory>

class QTranslator;

class QtTranslation {
public:
    // Loads Qt's translation for `languageIndex` (1 German, 2 Traditional Chinese) from Qt's translations
    // folder and installs it into the application. English, any other index and a translation that is not
    // installed leave Qt's English texts.
    explicit QtTranslation(int languageIndex);
    // Removes the translation from the application again.
    ~QtTranslation();
    QtTranslation(const QtTranslation&) = delete;
    QtTranslation& operator=(const QtTranslation&) = delete;

    bool IsInstalled() const { return m_translator != nullptr; }

    // The path of Qt's translation for `languageIndex` ("<translations>/qtbase_de.qm"); empty for English
    // and any other index.
    static QString FilePath(int languageIndex);

private:
    std::unique_ptr<QTranslator> m_translator;
};
