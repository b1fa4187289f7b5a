#include "common/LanguageContext.h"

#include "common/SettingValue.h"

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

}  // namespace

QString GetLanguageText(LanguageContext& context, const QString& section, const QString& key)
{
    const QString path = context.programFolder + QLatin1String(LanguageFile(context.languageIndex));
    context.text = ReadSettingRaw(path, section, key, QString(), kTextBuffer);
    return context.text;
}
