// The panel's user-interface texts in the operator's language, read from the language files.
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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
    // Every key of the section in lower case and every value, each one after the other in one text, and
    // their places in the file's order; the index holds each place's key hash, sorted. A large translation
    // costs a few blocks of memory, not a few allocations per key.
    std::u16string m_keys;
    std::u16string m_values;
    struct Entry {
        std::uint32_t keyAt, keyLength, valueAt, valueLength;
    };
    std::vector<Entry> m_entries;
    std::vector<std::pair<std::size_t, std::uint32_t>> m_index;  // (hash of the key, entry), sorted
};
