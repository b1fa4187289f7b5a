/*
 * Moves values between a dialog's controls and variables in both directions: when m_save is set,
 * each call reads a control, checks and converts its text and stores it in the variable; otherwise
 * it puts the variable into the control. Numbers are parsed and formatted in the C locale, through
 * std::from_chars and printf formats, not through Qt's locale. A value that fails a check shows a
 * warning and throws DataExchangeFailure, which ends the call before the variable is assigned.
 * MinMax and MaxChars check a value already read, so they are meaningful after the Text call for
 * the same item.
 */
#include "platform/ui/DataExchange.h"

#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"

#include <QLineEdit>

#include <charconv>
#include <climits>
#include <cmath>
#include <string>

namespace ui {

namespace {

// The whole text as one number in the C locale, spaces around it allowed, one optional '+' or '-' sign.
template <class T>
bool ParseWhole(const QString& text, T& value)
{
    const std::string s = text.trimmed().toStdString();
    if (s.empty())
        return false;
    const char* first = s.data();
    const char* last = s.data() + s.size();
    // std::from_chars takes no '+', so one is skipped here; a second sign after it ("+-5", "++5")
    // is refused, and a lone '+' leaves an empty range that from_chars rejects.
    if (*first == '+' && ++first != last && (*first == '-' || *first == '+'))
        return false;
    // ptr == last demands that the whole trimmed text is the number: "12abc" fails here, where C's
    // atoi would give 12.
    auto [ptr, ec] = std::from_chars(first, last, value);
    return ec == std::errc() && ptr == last;
}

}  // namespace

bool ParseExchangeInt(const QString& text, long long& value) { return ParseWhole(text, value); }

// from_chars also reads "inf" and "nan", which isfinite refuses.
bool ParseExchangeDouble(const QString& text, double& value) { return ParseWhole(text, value) && std::isfinite(value); }

// %.15g keeps at most 15 significant digits and drops trailing zeros, so 0.1 shows as "0.1" and
// not as 0.10000000000000001.
QString FormatExchangeDouble(double value) { return QString::asprintf("%.15g", value); }

void DataExchange::Fail(int id, const QString& message)
{
    AfxMessageBox(message, MB_ICONWARNING);
    // The id travels in the exception so that whoever catches it knows which control was refused.
    throw DataExchangeFailure{id};
}

void DataExchange::Text(int id, QString& value)
{
    if (m_save)
        value = m_dialog.GetDlgItemText(id);
    else
        m_dialog.SetDlgItemTextIfChanged(id, value);
}

void DataExchange::Text(int id, int& value)
{
    if (!m_save) {
        m_dialog.SetDlgItemTextIfChanged(id, QString::number(value));
        return;
    }
    long long v = 0;
    // Parsing into long long first lets an entry such as 3000000000 be refused instead of wrapping
    // when cast to int.
    if (!ParseExchangeInt(m_dialog.GetDlgItemText(id), v) || v < INT_MIN || v > INT_MAX)
        Fail(id, QStringLiteral("Enter an integer."));
    value = static_cast<int>(v);
}

void DataExchange::Text(int id, unsigned& value)
{
    if (!m_save) {
        m_dialog.SetDlgItemTextIfChanged(id, QString::number(value));
        return;
    }
    long long v = 0;
    // A leading '-' parses, so negative entries reach this check and are caught by v < 0.
    if (!ParseExchangeInt(m_dialog.GetDlgItemText(id), v) || v < 0 || v > static_cast<long long>(UINT_MAX))
        Fail(id, QStringLiteral("Enter a positive integer."));
    value = static_cast<unsigned>(v);
}

void DataExchange::Text(int id, double& value)
{
    if (!m_save) {
        m_dialog.SetDlgItemTextIfChanged(id, FormatExchangeDouble(value));
        return;
    }
    double v = 0;
    if (!ParseExchangeDouble(m_dialog.GetDlgItemText(id), v))
        Fail(id, QStringLiteral("Enter a number."));
    value = v;
}

void DataExchange::Text(int id, float& value)
{
    if (!m_save) {
        m_dialog.SetDlgItemTextIfChanged(id, QString::asprintf("%.6g", static_cast<double>(value)));
        return;
    }
    double v = 0;
    // 3.402823466e38 is the largest float; a larger double would become infinity in the cast
    // below.
    if (!ParseExchangeDouble(m_dialog.GetDlgItemText(id), v) || std::fabs(v) > 3.402823466e38)
        Fail(id, QStringLiteral("Enter a number."));
    value = static_cast<float>(v);
}

void DataExchange::MinMax(int id, int value, int minValue, int maxValue)
{
    // Checks only when reading from the dialog; loading never refuses the variable's value.
    if (m_save && (value < minValue || value > maxValue))
        Fail(id, QStringLiteral("Enter an integer between %1 and %2.").arg(minValue).arg(maxValue));
}

void DataExchange::MinMax(int id, unsigned value, unsigned minValue, unsigned maxValue)
{
    if (m_save && (value < minValue || value > maxValue))
        Fail(id, QStringLiteral("Enter an integer between %1 and %2.").arg(minValue).arg(maxValue));
}

void DataExchange::MinMax(int id, double value, double minValue, double maxValue)
{
    if (m_save && (value < minValue || value > maxValue))
        Fail(id, QStringLiteral("Enter a number between %1 and %2.")
                     .arg(FormatExchangeDouble(minValue), FormatExchangeDouble(maxValue)));
}

void DataExchange::MaxChars(int id, const QString& value, int count)
{
    if (m_save) {
        // QString::size counts UTF-16 code units, so a character outside the BMP counts as two.
        if (value.size() > count)
            Fail(id, QStringLiteral("Enter no more than %1 characters.").arg(count));
        return;
    }
    // When loading, the limit is set on the control instead, and only when Item yields a
    // QLineEdit.
    m_dialog.RunOnUi([&] {
        if (auto* e = m_dialog.Item<QLineEdit>(id))
            e->setMaxLength(count);
    });
}

void DataExchange::Check(int id, int& value)
{
    if (m_save)
        value = m_dialog.IsDlgButtonChecked(id);
    else
        m_dialog.CheckDlgButton(id, value);
}

void DataExchange::Radio(int firstId, int& value)
{
    const std::vector<int> ids = m_dialog.RadioGroup(firstId);
    if (m_save) {
        // The last checked button wins; -1 remains when none of the group is checked.
        value = -1;
        for (std::size_t i = 0; i < ids.size(); ++i)
            if (m_dialog.IsDlgButtonChecked(ids[i]))
                value = static_cast<int>(i);
        return;
    }
    // A value outside 0 to ids.size() - 1 leaves every button of the group unchecked.
    for (std::size_t i = 0; i < ids.size(); ++i)
        m_dialog.CheckDlgButton(ids[i], static_cast<int>(i) == value ? 1 : 0);
}

void DataExchange::CBIndex(int id, int& index)
{
    if (m_save)
        index = m_dialog.GetCurSel(id);
    else
        m_dialog.SetCurSel(id, index);
}

void DataExchange::CBString(int id, QString& text)
{
    if (m_save) {
        text = m_dialog.GetDlgItemText(id);
        return;
    }
    // A list that only selects picks the first entry that begins with the text.
    if (m_dialog.SelectString(id, text) < 0)
        m_dialog.SetDlgItemTextIfChanged(id, text);
}

void DataExchange::Slider(int id, int& pos)
{
    if (m_save)
        pos = m_dialog.GetPos(id);
    else
        m_dialog.SetPos(id, pos);
}

}  // namespace ui
