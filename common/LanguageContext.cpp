#include "common/LanguageContext.h"

#include "platform/profile.h"

#include <QFile>

namespace {

constexpr std::size_t kTextBuffer = 256;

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

std::u16string_view View(const QString& s)
{
    return {reinterpret_cast<const char16_t*>(s.utf16()), static_cast<std::size_t>(s.size())};
}

}  // namespace

QString GetLanguageText(LanguageContext& context, const QString& section, const QString& key)
{
    const QString path = context.programFolder + QLatin1String(LanguageFile(context.languageIndex));
    context.text.clear();
    const std::u16string text = platform::profile::GetString(std::filesystem::path(QFile::encodeName(path).toStdString()),
                                                             View(section), View(key), u"", kTextBuffer);
    context.text = QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
    return context.text;
}
