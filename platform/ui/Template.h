// Dialog templates: the table of numbered controls a dialog or tab page is built from.
//
// Each row names a control id, its kind, the text stored in the template, its flags and its place in the
// dialog's grid (or in the grid of the group box it lies in). A row may name a factory for a control class
// of its own (a picture button, a coloured static); the kind then still says how the dialog layer treats
// the control (a push button sends clicks, a static shows its text).
#pragma once

#include <vector>

class QWidget;

namespace ui {

enum class Kind {
    Label,          // static text, left-aligned
    LabelRight,     // static text, right-aligned
    LabelCenter,    // static text, centred
    Frame,          // a framed static (black frame, picture frame or a text with a border)
    Edit,           // single-line edit
    MultiLineEdit,  // multi-line edit
    PushButton,
    CheckBox,      // auto check box
    RadioButton,   // auto radio button; a run of them with the Group flag on its first forms a group
    DropDownList,  // combo box that only selects
    DropDown,      // combo box with an editable field
    ListBox,
    GroupBox,   // a frame with a title; other rows can lie in it (Control::group)
    Tab,        // a tab control; pages are added to it at run time
    IpAddress,  // dotted IPv4 address field
    UpDown,     // up-down arrows (range, position, delta notifications), attached to the control before it
    TrackBar,   // slider
    Progress,   // progress bar
    ListView,   // report-style list with columns
};

enum Flag : unsigned {
    Hidden = 1u << 0,      // created without WS_VISIBLE
    Disabled = 1u << 1,    // created disabled
    ReadOnly = 1u << 2,    // read-only edit
    Number = 1u << 3,      // edit that takes digits only
    Group = 1u << 4,       // starts a new radio group
    Border = 1u << 5,      // static with a border
    Vertical = 1u << 6,    // vertical track bar
    CenterText = 1u << 7,  // edit whose text is centred
    RightText = 1u << 8,   // edit whose text is right-aligned
    Header = 1u << 9,      // label that heads the column below it (a centred label always does)
    KeepRoom = 1u << 10,   // keeps its place when hidden, so that hiding or showing it moves no other control
    Stretch = 1u << 11,    // control that takes its row's free width: a wider window widens its last column
    Beside = 1u << 12,     // stands right of the control before it, in that control's rows from its column on
    Value = 1u << 13,      // label that shows a value at run time: takes its cells' width, so no text moves a control
};

// A cell range of a grid: row, column and how many of each the control spans.
struct Place {
    int row = 0;
    int col = 0;
    int rowSpan = 1;
    int colSpan = 1;
};

using Factory = QWidget* (*)(QWidget* parent);

template <class T>
QWidget* make(QWidget* parent)
{
    return new T(parent);
}

struct Control {
    int id = 0;  // 0 or -1 for labels nobody addresses
    Kind kind = Kind::Label;
    const char* text = "";  // UTF-8
    unsigned flags = 0;
    Place place;
    int group = 0;  // id of the group box whose grid holds this row; 0 the dialog's grid
    Factory factory = nullptr;
};

struct Template {
    int id = 0;
    const char* caption = "";  // UTF-8
    int width = 0;             // dialog units
    int height = 0;
    std::vector<Control> controls;
    // Buttons of one group, by id, that share one width (see SharedWidth.h).
    std::vector<std::vector<int>> widthGroups;
};

// Standard command ids and dialog results.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

}  // namespace ui
