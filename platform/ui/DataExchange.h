// Data exchange: binds a dialog's members to its controls, both ways.
//
// Loading (UpdateData(false)) writes each member into its control, leaving a control that shows the
// member's text already as it is (an edit keeps its cursor and selection and raises no change notice);
// saving (UpdateData(true)) reads each control into its member and checks ranges. A text that is not a
// number, or a number out of range, shows the framework's message ("Enter an integer.", "Enter a number.",
// "Enter an integer between %1 and %2.", "Enter a number between %1 and %2."), puts the focus on the control
// and ends the exchange: the members exchanged before it keep their new values, the ones after it are left
// alone, and UpdateData returns false.
#pragma once

#include <QString>

namespace ui {

class Dialog;

class DataExchange {
public:
    DataExchange(Dialog& dialog, bool saveAndValidate) : m_dialog(dialog), m_save(saveAndValidate) {}

    bool Saving() const { return m_save; }

    void Text(int id, QString& value);
    void Text(int id, int& value);
    void Text(int id, unsigned& value);
    void Text(int id, double& value);
    void Text(int id, float& value);
    // Range checks, run on saving only, after the Text call of the same control.
    void MinMax(int id, int value, int minValue, int maxValue);
    void MinMax(int id, unsigned value, unsigned minValue, unsigned maxValue);
    void MinMax(int id, double value, double minValue, double maxValue);
    void MaxChars(int id, const QString& value, int count);

    void Check(int id, int& value);       // 0 unchecked, 1 checked
    void Radio(int firstId, int& value);  // index of the checked button of the group, -1 none
    void CBIndex(int id, int& index);     // selected entry of a combo or list box, -1 none
    void CBString(int id, QString& text);
    void Slider(int id, int& pos);

    // Shows `message` for control `id` and ends the exchange.
    [[noreturn]] void Fail(int id, const QString& message);

private:
    Dialog& m_dialog;
    bool m_save;
};

// Thrown by DataExchange::Fail and caught by Dialog::UpdateData.
struct DataExchangeFailure {
    int id;
};

// The number parsers of the exchange: the whole text, spaces around it allowed.
bool ParseExchangeInt(const QString& text, long long& value);
bool ParseExchangeDouble(const QString& text, double& value);
// Doubles are shown with 15 significant digits, as the framework does.
QString FormatExchangeDouble(double value);

}  // namespace ui
