#include "common/LanguageContext.h"

#include "common/SettingValue.h"
#include "platform/codepage_text.h"
#include "platform/profile.h"

#include <QFile>

namespace {

constexpr int kTextBuffer = 256;

const char* LanguageFile(int index)
{
    switch (index) {
    case 1:
        return "/TolvarPR880XT/Language/LangGER.ini";
    case 2:
        return "/TolvarPR880XT/Language/LangCHT.ini";
    default:
        return "/TolvarPR880XT/Language/LangENU.ini";
    }
}

QString LanguagePath(const LanguageContext& context)
{
    return context.programFolder + QLatin1String(LanguageFile(context.languageIndex));
}

// A key as the profile calls compare it: without the spaces around it and in lower case.
std::u16string FoldedKey(std::u16string_view k)
{
    const auto space = [](char16_t c) {
        return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f';
    };
    while (!k.empty() && space(k.front()))
        k.remove_prefix(1);
    while (!k.empty() && space(k.back()))
        k.remove_suffix(1);
    std::u16string folded(k);
    for (char16_t& c : folded)
        c = platform::codepage::FoldCase(c);
    return folded;
}

}  // namespace

QString GetLanguageText(LanguageContext& context, const QString& section, const QString& key)
{
    context.text = ReadSettingRaw(LanguagePath(context), section, key, QString(), kTextBuffer);
    return context.text;
}

LanguageTexts::LanguageTexts(const LanguageContext& context, const QString& section)
{
    const std::u16string_view name(reinterpret_cast<const char16_t*>(section.utf16()),
                                   static_cast<std::size_t>(section.size()));
    const std::filesystem::path path(QFile::encodeName(LanguagePath(context)).toStdString());
    platform::profile::ForEachKey(path, name, kTextBuffer, [this](std::u16string_view key, std::u16string_view value) {
        m_texts.try_emplace(FoldedKey(key),
                            QString::fromUtf16(value.data(), static_cast<qsizetype>(value.size())));
    });
}

QString LanguageTexts::Text(const QString& key) const
{
    const auto it = m_texts.find(
        FoldedKey(std::u16string_view(reinterpret_cast<const char16_t*>(key.utf16()), static_cast<std::size_t>(key.size()))));
    return it == m_texts.end() ? QString() : it->second;
}
