// The panel's user-interface texts in the operator's language, read from the language files.
#pragma once

#include <QString>

#include <string>
#include <unordered_map>

struct LanguageContext {
    int languageIndex = 0;  // 0 English, 1 German, 2 Traditional Chinese; any other reads English
    QString text;           // the last text read (through a buffer of 256 characters)
    QString programFolder;  // the program folder, without a trailing '/'
};

// The text of `key` in `section` of the context's language file, at most 255 characters; empty when the
// file or the key is missing. Every call reads the file again, and leaves the text in context.text.
QString GetLanguageText(LanguageContext& context, const QString& section, const QString& key);

// The texts of one section of the context's language file, read in one pass when it is made: for a window
// that sets many texts at once, as the panel does with its pages while it starts, where a read per text
// would go through a large translation again for each. Text(key) is what GetLanguageText gives for the file
// as it was when the texts were read.
class LanguageTexts {
public:
    LanguageTexts(const LanguageContext& context, const QString& section);
    // The text of `key`, at most 255 characters; empty when the file or the key is missing.
    QString Text(const QString& key) const;

private:
    std::unordered_map<std::u16string, QString> m_texts;  // by the key in lower case; the first one counts
};
