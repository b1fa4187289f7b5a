// The panel's user-interface texts in the operator's language, read from the language files.
#pragma once

#include <QString>

struct LanguageContext {
    int languageIndex = 0;  // 0 English, 1 German, 2 Traditional Chinese; any other reads English
    QString text;           // the last text read (through a buffer of 256 characters)
    QString programFolder;  // the program folder, without a trailing '/'
};

// The text of `key` in `section` of the context's language file, at most 255 characters; empty when the
// file or the key is missing. Every call reads the file again, and leaves the text in context.text.
QString GetLanguageText(LanguageContext& context, const QString& section, const QString& key);
