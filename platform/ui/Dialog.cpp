#include "platform/ui/Dialog.h"

#include "platform/ui/DataExchange.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/SharedWidth.h"
#include "platform/ui/UiThread.h"
#include "platform/ui/UpDown.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QStyle>
#include <QStyleOption>
#include <QTabWidget>
#include <QThread>
#include <QTimerEvent>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace ui {

struct Dialog::Worker {
    std::thread thread;
    std::atomic<bool> finished{false};
};

namespace {

// The control id of a widget built from a template row; 0 for other widgets.
const char* const kIdProperty = "tolvarControlId";
// Set while the program itself changes a selection, so that only the user's changes notify.
const char* const kQuietProperty = "tolvarQuiet";

class QuietScope {
public:
    explicit QuietScope(QWidget* w) : m_w(w) { m_w->setProperty(kQuietProperty, true); }
    ~QuietScope() { m_w->setProperty(kQuietProperty, false); }
    QuietScope(const QuietScope&) = delete;
    QuietScope& operator=(const QuietScope&) = delete;

private:
    QWidget* m_w;
};

bool Quiet(const QObject* w) { return w->property(kQuietProperty).toBool(); }

// The rows and columns a grid's controls use, the row of its page host and the column that takes the free
// width (-1: none).
struct GridExtent {
    int lastRow = 0;
    int lastCol = 0;
    int hostRow = -1;
    int stretchCol = -1;
};

bool IsLabel(const Control& c)
{
    return c.kind == Kind::Label || c.kind == Kind::LabelRight || c.kind == Kind::LabelCenter;
}

// A label that heads the column below it: a centred label, or one flagged as a header.
bool IsHeader(const Control& c) { return c.kind == Kind::LabelCenter || (IsLabel(c) && (c.flags & Header)); }

// Whether a control's cells end in its grid's last column.
bool InLastColumn(const Control& c, const GridExtent& extent)
{
    return c.place.col + c.place.colSpan - 1 == extent.lastCol;
}

QWidget* MakeDefault(const Control& c, QWidget* parent)
{
    switch (c.kind) {
    case Kind::Label:
    case Kind::LabelRight:
    case Kind::LabelCenter: {
        auto* l = new QLabel(parent);
        l->setTextFormat(Qt::PlainText);
        return l;
    }
    case Kind::Frame: {
        auto* f = new QFrame(parent);
        f->setFrameShape(QFrame::Box);
        return f;
    }
    case Kind::Edit:
    case Kind::IpAddress: return new QLineEdit(parent);
    case Kind::MultiLineEdit: return new QPlainTextEdit(parent);
    case Kind::PushButton: return new PushButton(parent);
    case Kind::CheckBox: return new QCheckBox(parent);
    case Kind::RadioButton: return new QRadioButton(parent);
    case Kind::DropDownList: return new QComboBox(parent);
    case Kind::DropDown: {
        auto* cb = new QComboBox(parent);
        cb->setEditable(true);
        cb->setInsertPolicy(QComboBox::NoInsert);
        return cb;
    }
    case Kind::ListBox: return new QListWidget(parent);
    case Kind::GroupBox: return new QGroupBox(parent);
    case Kind::Tab: return new QTabWidget(parent);
    case Kind::UpDown: return new UpDown(parent);
    case Kind::TrackBar: return new QSlider((c.flags & Vertical) ? Qt::Vertical : Qt::Horizontal, parent);
    case Kind::Progress: return new QProgressBar(parent);
    case Kind::ListView: {
        auto* t = new QTreeWidget(parent);
        t->setRootIsDecorated(false);
        return t;
    }
    }
    return new QWidget(parent);
}

// The grids of the template's group boxes, by the group box's id.
std::map<int, QGridLayout*> MakeGroupGrids(const std::vector<Control>& controls)
{
    std::map<int, QGridLayout*> groupGrids;
    for (const Control& c : controls) {
        if (c.kind != Kind::GroupBox || c.id <= 0)
            continue;
        auto* g = new QGridLayout;
        groupGrids[c.id] = g;
    }
    return groupGrids;
}

// The last row and column each grid's rows use, and the row of its page host (key 0: the dialog's own grid;
// a group box's id: the group box's grid).
std::map<int, GridExtent> MeasureGrids(const std::vector<Control>& controls,
                                       const std::map<int, QGridLayout*>& groupGrids)
{
    std::map<int, GridExtent> extents;
    for (const Control& c : controls) {
        GridExtent& e = extents[c.group != 0 && groupGrids.count(c.group) ? c.group : 0];
        e.lastRow = std::max(e.lastRow, c.place.row + c.place.rowSpan - 1);
        e.lastCol = std::max(e.lastCol, c.place.col + c.place.colSpan - 1);
        if (c.kind == Kind::Tab)
            e.hostRow = c.place.row;
        if (c.flags & Stretch)
            e.stretchCol = c.place.col + c.place.colSpan - 1;
    }
    return extents;
}

// A group box takes its grid, which the rows that lie in it fill.
void GiveGroupBoxItsGrid(const Control& c, QWidget* w, std::map<int, QGridLayout*>& groupGrids)
{
    if (c.kind == Kind::GroupBox && groupGrids.count(c.id))
        w->setLayout(groupGrids[c.id]);
}

// Alignment and looks per kind: a label's alignment and border, a button that is never a default one, an
// edit's validator and alignment, read-only edits and editable combo boxes.
void SetLooks(const Control& c, QWidget* w)
{
    if (auto* l = qobject_cast<QLabel*>(w)) {
        l->setAlignment((c.kind == Kind::LabelRight    ? Qt::AlignRight
                         : c.kind == Kind::LabelCenter ? Qt::AlignHCenter
                                                       : Qt::AlignLeft) |
                        Qt::AlignVCenter);
        if (c.flags & Border)
            l->setFrameShape(QFrame::Box);
    }
    if (auto* b = qobject_cast<QPushButton*>(w)) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        if (c.flags & ReadOnly)
            e->setReadOnly(true);
        if (c.flags & Number)
            e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
        if (c.kind == Kind::IpAddress)
            e->setValidator(new QRegularExpressionValidator(
                QRegularExpression(QStringLiteral("[0-9]{0,3}(\\.[0-9]{0,3}){0,3}")), e));
        if (c.flags & (CenterText | RightText))
            e->setAlignment(((c.flags & CenterText) ? Qt::AlignHCenter : Qt::AlignRight) | Qt::AlignVCenter);
    }
    if (auto* e = qobject_cast<QPlainTextEdit*>(w); e && (c.flags & ReadOnly))
        e->setReadOnly(true);
    if (auto* cb = qobject_cast<QComboBox*>(w); cb && cb->isEditable() && (c.flags & ReadOnly))
        cb->lineEdit()->setReadOnly(true);
}

// An up-down control's buddy is the control placed before it.
void SetUpDownBuddy(QWidget* w, QWidget* previous)
{
    if (auto* ud = qobject_cast<UpDown*>(w); ud && previous)
        ud->SetBuddy(previous);
}

// A label that takes the width of its cells, at least its template text's: a longer text never widens them.
void TakeCellWidth(QWidget* w)
{
    w->setMinimumWidth(w->sizeHint().width());
    w->setSizePolicy(QSizePolicy::Ignored, w->sizePolicy().verticalPolicy());
}

// A label flagged as a value takes the width of its cells. The last-column rule: a label in the last column (a
// status line, a value shown at run time) takes the width of its cells, so that a longer text never widens the
// grid; without a border it runs on to the window's edge, as does a tab control. A header is not such a label:
// it spans exactly the column it heads. Returns the columns the control spans.
int ApplyLastColumnRule(const Control& c, QWidget* w, const GridExtent& extent)
{
    int colSpan = c.place.colSpan;
    const bool lastColumn = InLastColumn(c, extent) && !IsHeader(c);
    if (IsLabel(c) && (lastColumn || (c.flags & Value)))
        TakeCellWidth(w);
    if (lastColumn && ((IsLabel(c) && !(c.flags & Border)) || c.kind == Kind::Tab))
        ++colSpan;
    return colSpan;
}

// A control that keeps its room leaves its cells as they are while it is hidden. After the last-column rule,
// which sets a label's size policy anew.
void KeepRoomWhenHidden(const Control& c, QWidget* w)
{
    if (!(c.flags & KeepRoom))
        return;
    QSizePolicy policy = w->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    w->setSizePolicy(policy);
}

// A control's cells in its grid; an up-down attached to its buddy shares the buddy's entry.
struct GridEntry {
    QGridLayout* grid = nullptr;
    QWidget* widget = nullptr;
    QBoxLayout* pair = nullptr;  // the buddy and its up-down side by side, in the cells of both
    Place place;                 // the column span after the last-column rule
    bool centredHeader = false;
    bool ownWidth = false;  // a push button, an edit or a label not flagged to stretch: keeps its own width
};

// A control's entry, its column span after the last-column rule.
GridEntry EntryOf(const Control& c, QWidget* w, QGridLayout* grid, const GridExtent& extent)
{
    const bool ownWidth =
        (c.kind == Kind::PushButton || c.kind == Kind::Edit || c.kind == Kind::IpAddress || IsLabel(c)) &&
        !(c.flags & Stretch);
    GridEntry entry{grid, w, nullptr, c.place, c.kind == Kind::LabelCenter, ownWidth};
    entry.place.colSpan = ApplyLastColumnRule(c, w, extent);
    return entry;
}

// Puts `second` beside `first` in a row of their own, `gap` pixels apart (-1: the grid's spacing), in the
// cells from `first`'s to `colSpan` columns on. The row keeps `first`'s place at the left of those cells when
// `alignment` says so, else it fills them.
void JoinInRow(GridEntry& first, const GridEntry& second, int colSpan, int gap, Qt::Alignment alignment)
{
    const Place& b = first.place;
    first.grid->removeWidget(first.widget);
    first.pair = new QHBoxLayout;
    first.pair->setContentsMargins(0, 0, 0, 0);
    first.pair->setSpacing(gap);
    first.place.colSpan = colSpan;
    first.grid->addLayout(first.pair, b.row, b.col, b.rowSpan, first.place.colSpan, alignment);
    first.pair->addWidget(first.widget);
    first.pair->addWidget(second.widget);
}

// An up-down control stands against its buddy's right edge, as the classic control aligned right of its
// buddy does: the two share the cells of both, side by side with no gap, and as one control they keep the
// buddy's place at the left of those cells. Only an up-down in the cells right after its buddy's, in the
// same rows of the same grid, is attached; another keeps cells of its own. Returns whether it was attached.
bool AttachToBuddy(GridEntry& buddy, const GridEntry& upDown)
{
    const Place& b = buddy.place;
    const Place& u = upDown.place;
    if (buddy.pair || buddy.grid != upDown.grid || b.row != u.row || b.rowSpan != u.rowSpan ||
        b.col + b.colSpan != u.col)
        return false;
    JoinInRow(buddy, upDown, b.colSpan + u.colSpan, 0, Qt::AlignLeft);
    return true;
}

// A control flagged to stand beside the one before it, in the same rows of the same grid and from the same
// column, stands at the grid's spacing right of it, the two in the cells of both: two fields under one
// column, a slider right after its label, a field and the range it takes. A row of controls that keep their
// own width (push buttons, edits, labels) keeps to the left of those cells; one with a control that takes the
// room it gets fills them. Returns whether it joined.
bool JoinBeside(const Control& c, GridEntry& first, const GridEntry& second)
{
    const Place& a = first.place;
    const Place& b = second.place;
    if (!(c.flags & Beside) || first.pair || first.grid != second.grid || a.row != b.row || a.col != b.col ||
        a.rowSpan != b.rowSpan)
        return false;
    const bool ownWidth = first.ownWidth && second.ownWidth;
    if (ownWidth) {
        // An edit would widen the row to its cells whatever its alignment: it wants only its own width here.
        for (QWidget* w : {first.widget, second.widget}) {
            QSizePolicy policy = w->sizePolicy();
            if (policy.horizontalPolicy() & QSizePolicy::ExpandFlag) {
                policy.setHorizontalPolicy(QSizePolicy::Preferred);
                w->setSizePolicy(policy);
            }
        }
    }
    JoinInRow(first, second, std::max(a.colSpan, b.colSpan), -1, ownWidth ? Qt::AlignLeft : Qt::Alignment());
    return true;
}

// A push button or an edit keeps its own width, or its width group's, at the left of its cells (unless it
// stands under a centred header, which centres it), however wide other rows make its columns, in one column or
// several. Only one flagged to take its row's free width fills its cells and what the window adds. Over
// several cells, a push button without a caption is a picture the program draws over all of them, and a
// read-only edit shows what the program writes (a file's path) in all of them, as a value label does.
void KeepOwnWidth(const Control& c, const GridEntry& entry)
{
    const bool sized = c.kind == Kind::PushButton || c.kind == Kind::Edit || c.kind == Kind::IpAddress;
    const bool spans = c.place.colSpan > 1;
    const bool picture = spans && c.kind == Kind::PushButton && c.text[0] == '\0';
    const bool display = spans && c.kind == Kind::Edit && (c.flags & ReadOnly);
    if (!sized || picture || display || (c.flags & Stretch) || entry.pair)
        return;
    const int index = entry.grid->indexOf(entry.widget);
    if (index >= 0 && !(entry.grid->itemAt(index)->alignment() & Qt::AlignHorizontal_Mask))
        entry.grid->setAlignment(entry.widget, entry.grid->itemAt(index)->alignment() | Qt::AlignLeft);
}

// A control below a centred header, in exactly the columns it heads, stands centred in them, so that the
// header stands centred over it however wide other rows make those columns.
void CentreUnderHeaders(const std::vector<GridEntry>& entries)
{
    for (const GridEntry& header : entries) {
        if (!header.centredHeader)
            continue;
        for (const GridEntry& e : entries) {
            if (e.centredHeader || e.grid != header.grid || e.place.row < header.place.row + header.place.rowSpan ||
                e.place.col != header.place.col || e.place.colSpan != header.place.colSpan)
                continue;
            if (e.pair)
                e.grid->setAlignment(e.pair, Qt::AlignHCenter);
            else
                e.grid->setAlignment(e.widget, Qt::AlignHCenter);
        }
    }
}

}  // namespace

Dialog::Dialog(const Template& dialogTemplate, QWidget* parent) : QDialog(parent), m_template(dialogTemplate)
{
    setWindowTitle(QString::fromUtf8(m_template.caption));
}

Dialog::~Dialog()
{
    // Last line of defence: a dialog destroyed while its workers run must not leave them running on freed
    // members. Owners join earlier (DoModal, DestroyWindow), before their own members go.
    StopAndJoinAll();
    for (auto& [ourId, qtId] : m_timers)
        killTimer(qtId);
}

// The dialog's own grid and its group boxes' grids, with what each grid's rows use.
struct Dialog::Grids {
    QGridLayout* dialog = nullptr;
    std::map<int, QGridLayout*> groups;  // by the group box's id
    std::map<int, GridExtent> extents;   // key 0: the dialog's grid; a group box's id: the group box's grid
};

// Where a control goes: the widget it is a child of, the grid it is placed in and that grid's key in
// Grids::extents.
struct Dialog::GridPlace {
    QWidget* parent = nullptr;
    QGridLayout* layout = nullptr;
    int key = 0;
};

void Dialog::Build()
{
    if (m_built)
        return;
    m_built = true;
    m_building = true;
    SetDialogFont();
    Grids grids = MakeGrids();
    AddControls(grids);
    m_building = false;
    SetStretch(grids);
    ShareGroupWidths();
    SetTemplateSize();
}

void Dialog::SetDialogFont()
{
    // Before the controls, which take it over, and before the dialog units are measured in it.
    setFont(DialogFont());
}

Dialog::Grids Dialog::MakeGrids()
{
    Grids grids;
    grids.dialog = new QGridLayout(this);
    // Group boxes first, so rows that lie in them find their grid whatever the table order.
    grids.groups = MakeGroupGrids(m_template.controls);
    grids.extents = MeasureGrids(m_template.controls, grids.groups);
    return grids;
}

void Dialog::AddControls(Grids& grids)
{
    QButtonGroup* radioGroup = nullptr;
    QWidget* previous = nullptr;  // the control placed before this one
    std::vector<GridEntry> entries;
    for (const Control& c : m_template.controls) {
        const GridPlace place = PlaceOf(c, grids);
        QWidget* w = CreateControl(c, place.parent);
        GiveGroupBoxItsGrid(c, w, grids.groups);
        SetLooks(c, w);
        JoinRadioGroup(c, w, radioGroup);
        SetUpDownBuddy(w, previous);
        ConnectNotifications(c.id, w);
        SetTextAndState(c, w);
        const GridEntry entry = EntryOf(c, w, place.layout, grids.extents[place.key]);
        KeepRoomWhenHidden(c, w);
        const bool afterPrevious = previous && !entries.empty() && entries.back().widget == previous;
        const bool attached = afterPrevious && (c.kind == Kind::UpDown ? AttachToBuddy(entries.back(), entry)
                                                                       : JoinBeside(c, entries.back(), entry));
        if (!attached) {
            entry.grid->addWidget(w, entry.place.row, entry.place.col, entry.place.rowSpan, entry.place.colSpan);
            KeepOwnWidth(c, entry);
            entries.push_back(entry);
        }
        previous = w;
    }
    CentreUnderHeaders(entries);
}

Dialog::GridPlace Dialog::PlaceOf(const Control& c, const Grids& grids)
{
    GridPlace place{this, grids.dialog, 0};
    if (c.group != 0) {
        auto it = grids.groups.find(c.group);
        auto item = m_items.find(c.group);
        if (it != grids.groups.end() && item != m_items.end()) {
            place.parent = item->second;
            place.layout = it->second;
            place.key = c.group;
        }
    }
    return place;
}

QWidget* Dialog::CreateControl(const Control& c, QWidget* parent)
{
    QWidget* w = c.factory ? c.factory(parent) : MakeDefault(c, parent);
    w->setProperty(kIdProperty, c.id);
    if (c.id > 0) {
        w->setObjectName(QStringLiteral("ctl%1").arg(c.id));
        m_items[c.id] = w;
    }
    return w;
}

void Dialog::JoinRadioGroup(const Control& c, QWidget* w, QButtonGroup*& radioGroup)
{
    if (c.kind == Kind::RadioButton) {
        if (!radioGroup || (c.flags & Group)) {
            radioGroup = new QButtonGroup(this);
            radioGroup->setExclusive(true);
        }
        radioGroup->addButton(static_cast<QAbstractButton*>(w));
    } else if (c.flags & Group) {
        radioGroup = nullptr;
    }
}

void Dialog::ConnectNotifications(int id, QWidget* w)
{
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        connect(b, &QAbstractButton::clicked, this, [this, id] { Dispatch(id, Notify::Clicked); });
    } else if (auto* cb = qobject_cast<QComboBox*>(w)) {
        connect(cb, &QComboBox::activated, this, [this, id] { Dispatch(id, Notify::SelChange); });
        if (cb->isEditable())
            connect(cb, &QComboBox::editTextChanged, this, [this, id, cb] {
                if (!Quiet(cb))
                    Dispatch(id, Notify::Change);
            });
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
        connect(e, &QLineEdit::textChanged, this, [this, id] { Dispatch(id, Notify::Change); });
        connect(e, &QLineEdit::editingFinished, this, [this, id, e] {
            if (!e->hasFocus())
                Dispatch(id, Notify::KillFocus);
        });
    } else if (auto* pe = qobject_cast<QPlainTextEdit*>(w)) {
        connect(pe, &QPlainTextEdit::textChanged, this, [this, id] { Dispatch(id, Notify::Change); });
    } else if (auto* lw = qobject_cast<QListWidget*>(w)) {
        connect(lw, &QListWidget::currentRowChanged, this, [this, id, lw] {
            if (!Quiet(lw))
                Dispatch(id, Notify::SelChange);
        });
        connect(lw, &QListWidget::itemDoubleClicked, this, [this, id] { Dispatch(id, Notify::DoubleClick); });
    } else if (auto* tw = qobject_cast<QTreeWidget*>(w)) {
        // A list view: a change of a row's selection and a click are two notifications.
        connect(tw, &QTreeWidget::itemSelectionChanged, this, [this, id, tw] {
            if (!Quiet(tw))
                Dispatch(id, Notify::ItemChanged);
        });
        connect(tw, &QAbstractItemView::clicked, this, [this, id] { Dispatch(id, Notify::Clicked); });
        connect(tw, &QTreeWidget::itemDoubleClicked, this, [this, id] { Dispatch(id, Notify::DoubleClick); });
    } else if (auto* s = qobject_cast<QSlider*>(w)) {
        connect(s, &QSlider::valueChanged, this, [this, id, s] {
            if (!Quiet(s))
                Dispatch(id, Notify::Scroll);
        });
    } else if (auto* ud = qobject_cast<UpDown*>(w)) {
        ud->SetDeltaHandler([this, id](int pos, int delta) {
            auto it = m_deltaHandlers.find(id);
            return it != m_deltaHandlers.end() && it->second(pos, delta);
        });
    }
}

void Dialog::SetTextAndState(const Control& c, QWidget* w)
{
    if (!(c.kind == Kind::Label && c.text[0] == '\0'))
        SetTextDirect(w, QString::fromUtf8(c.text));
    if (c.flags & Disabled)
        w->setEnabled(false);
    // A hidden control takes no room: its row or column closes up until it is shown, unless it keeps its room.
    if (c.flags & Hidden)
        w->setVisible(false);
}

void Dialog::SetStretch(Grids& grids)
{
    // Controls keep their natural sizes and rows stay together at the top: the space a larger window adds
    // collects in a column after the last one (or in the last column of a control that takes its row's free
    // width) and in a row after the last one, or in the row of the tab control that hosts the pages.
    for (auto& [key, extent] : grids.extents) {
        QGridLayout* g = key == 0 ? grids.dialog : grids.groups[key];
        g->setColumnStretch(extent.stretchCol >= 0 ? extent.stretchCol : extent.lastCol + 1, 1);
        g->setRowStretch(extent.hostRow >= 0 ? extent.hostRow : extent.lastRow + 1, 1);
    }
}

void Dialog::ShareGroupWidths()
{
    // The template's groups, by id, as the controls they name.
    std::vector<std::vector<QWidget*>> widthGroups;
    for (const std::vector<int>& group : m_template.widthGroups) {
        widthGroups.emplace_back();
        for (int id : group)
            widthGroups.back().push_back(Widget(id));
    }
    ShareWidths(this, widthGroups);
}

void Dialog::SetTemplateSize()
{
    if (m_template.width > 0 && m_template.height > 0)
        resize(MapDialogUnits(m_template.width, m_template.height));
}

QSize MapDialogUnits(const QFont& font, int width, int height)
{
    const QFontMetrics fm(font);
    const int baseX = std::max(1, fm.averageCharWidth());
    const int baseY = std::max(1, fm.height());
    return {width * baseX / 4, height * baseY / 8};
}

QFont DialogFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("DejaVu Sans"), QString::fromLatin1(kChineseFontFamily)});
    font.setPointSize(9);
    return font;
}

QSize Dialog::MapDialogUnits(int width, int height) const { return ui::MapDialogUnits(font(), width, height); }

int Dialog::DoModal()
{
    Build();
    m_created = true;
    m_destroyed = false;
    m_endResult = -1;
    setModal(true);
    OnInitDialog();
    if (m_endResult < 0) {
        m_running = true;
        exec();
        m_running = false;
    }
    const int result = m_endResult < 0 ? IDCANCEL : m_endResult;
    DestroyWindow();
    return result;
}

bool Dialog::Create(QWidget* parent)
{
    setParent(parent, Qt::Widget);
    Build();
    m_created = true;
    m_destroyed = false;
    return OnInitDialog();
}

bool Dialog::CreateModeless()
{
    Build();
    m_created = true;
    m_destroyed = false;
    m_endResult = -1;
    const bool ok = OnInitDialog();
    if (m_endResult < 0)
        show();
    return ok;
}

void Dialog::DestroyWindow()
{
    if (m_destroyed || !m_created)
        return;
    m_destroyed = true;
    StopAndJoinAll();
    for (auto& [ourId, qtId] : m_timers)
        killTimer(qtId);
    m_timers.clear();
    OnDestroy();
    for (Dialog* child : findChildren<Dialog*>()) {
        if (child->m_created && !child->m_destroyed) {
            child->m_destroyed = true;
            for (auto& [ourId, qtId] : child->m_timers)
                child->killTimer(qtId);
            child->m_timers.clear();
            child->OnDestroy();
        }
    }
    hide();
}

bool Dialog::OnInitDialog()
{
    UpdateData(false);
    return true;
}

void Dialog::DoDataExchange(DataExchange&) {}

void Dialog::OnOK()
{
    if (!UpdateData(true))
        return;
    EndDialog(IDOK);
}

void Dialog::OnCancel() { EndDialog(IDCANCEL); }

void Dialog::OnClose() { OnCancel(); }

void Dialog::OnTimer(int) {}

void Dialog::OnDestroy() {}

void Dialog::OnStopWorkers() {}

bool Dialog::UpdateData(bool saveAndValidate)
{
    DataExchange dx(*this, saveAndValidate);
    try {
        DoDataExchange(dx);
        return true;
    } catch (const DataExchangeFailure& failure) {
        OnUi([&] {
            if (QWidget* w = Widget(failure.id)) {
                w->setFocus(Qt::OtherFocusReason);
                if (auto* e = qobject_cast<QLineEdit*>(w))
                    e->selectAll();
            }
        });
        return false;
    }
}

void Dialog::EndDialog(int result)
{
    OnUi([&] {
        m_endResult = result;
        if (m_running)
            QDialog::done(result);
        else if (isWindow())
            hide();
    });
}

void Dialog::done(int result)
{
    // Only EndDialog ends a dialog; anything else that asks Qt to end it goes the framework's way.
    if (m_endResult >= 0) {
        QDialog::done(result);
        return;
    }
    if (result == QDialog::Accepted)
        OnOK();
    else
        OnCancel();
}

// ---- controls

QWidget* Dialog::Widget(int id) const
{
    auto it = m_items.find(id);
    return it == m_items.end() ? nullptr : it->second;
}

QWidget* Dialog::GetDlgItem(int id) const { return Widget(id); }

QString Dialog::TextDirect(QWidget* w) const
{
    if (!w)
        return {};
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->text();
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* pe = qobject_cast<QPlainTextEdit*>(w))
        return pe->toPlainText();
    if (auto* cb = qobject_cast<QComboBox*>(w))
        return cb->currentText();
    if (auto* g = qobject_cast<QGroupBox*>(w))
        return g->title();
    return w->windowTitle();
}

void Dialog::SetTextDirect(QWidget* w, const QString& text)
{
    if (!w)
        return;
    DropPostedText(w);
    WriteText(w, text);
}

void Dialog::DropPostedText(QWidget* w)
{
    // A text set now replaces the ones posted before it.
    QMutexLocker lock(&m_pendingMutex);
    m_pendingTexts.remove(w->property(kIdProperty).toInt());
}

void Dialog::WriteText(QWidget* w, const QString& text)
{
    if (!w)
        return;
    if (auto* l = qobject_cast<QLabel*>(w)) {
        l->setText(text);
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        b->setText(text);
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
        if (e->text() != text)
            e->setText(text);
        else
            Dispatch(w->property(kIdProperty).toInt(), Notify::Change);  // every write of an edit notifies
        // A text written into an edit is shown from its start, its cursor before the first character.
        e->setCursorPosition(0);
    } else if (auto* pe = qobject_cast<QPlainTextEdit*>(w)) {
        pe->setPlainText(text);
    } else if (auto* cb = qobject_cast<QComboBox*>(w)) {
        if (cb->isEditable())
            cb->setEditText(text);
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
        g->setTitle(text);
    } else {
        w->setWindowTitle(text);
    }
}

QString Dialog::GetDlgItemText(int id) const
{
    return OnUi([&] { return TextDirect(Widget(id)); });
}

void Dialog::SetDlgItemText(int id, const QString& text)
{
    OnUi([&] { SetTextDirect(Widget(id), text); });
}

void Dialog::SetDlgItemTextIfChanged(int id, const QString& text)
{
    OnUi([&] {
        QWidget* w = Widget(id);
        if (w && TextDirect(w) == text)
            DropPostedText(w);
        else
            SetTextDirect(w, text);
    });
}

void Dialog::PostDlgItemText(int id, const QString& text)
{
    bool post = false;
    {
        QMutexLocker lock(&m_pendingMutex);
        m_pendingTexts.insert(id, text);
        if (!m_pendingPosted) {
            m_pendingPosted = true;
            post = true;
        }
    }
    if (post)
        PostToUi([this] { ApplyPendingTexts(); });
}

void Dialog::ApplyPendingTexts()
{
    QHash<int, QString> texts;
    {
        QMutexLocker lock(&m_pendingMutex);
        texts.swap(m_pendingTexts);
        m_pendingPosted = false;
    }
    // Written as they are: a text posted while these are written is newer and stays pending.
    for (auto it = texts.cbegin(); it != texts.cend(); ++it)
        WriteText(Widget(it.key()), it.value());
}

void Dialog::EnableItem(int id, bool enable)
{
    OnUi([&] {
        if (QWidget* w = Widget(id))
            w->setEnabled(enable);
    });
}

bool Dialog::IsItemEnabled(int id) const
{
    return OnUi([&] {
        QWidget* w = Widget(id);
        return w && w->isEnabled();
    });
}

void Dialog::ShowItem(int id, bool show)
{
    OnUi([&] {
        if (QWidget* w = Widget(id))
            w->setVisible(show);
    });
}

bool Dialog::IsItemVisible(int id) const
{
    return OnUi([&] {
        QWidget* w = Widget(id);
        return w && !w->isHidden();
    });
}

int Dialog::IsDlgButtonChecked(int id) const
{
    return OnUi([&] {
        auto* b = qobject_cast<QAbstractButton*>(Widget(id));
        return b && b->isChecked() ? 1 : 0;
    });
}

void Dialog::CheckDlgButton(int id, int check)
{
    OnUi([&] {
        auto* b = qobject_cast<QAbstractButton*>(Widget(id));
        if (!b || !b->isCheckable())
            return;
        QButtonGroup* group = b->group();
        const bool exclusive = group && group->exclusive();
        if (exclusive)
            group->setExclusive(false);
        b->setChecked(check != 0);
        if (exclusive)
            group->setExclusive(true);
    });
}

void Dialog::CheckRadioButton(int firstId, int lastId, int checkId)
{
    OnUi([&] {
        for (int id = firstId; id <= lastId; ++id)
            CheckDlgButton(id, id == checkId ? 1 : 0);
    });
}

std::vector<int> Dialog::RadioGroup(int firstId) const
{
    std::vector<int> ids;
    bool in = false;
    for (const Control& c : m_template.controls) {
        if (!in) {
            in = c.id == firstId;
            if (in)
                ids.push_back(c.id);
            continue;
        }
        if (c.kind != Kind::RadioButton || (c.flags & Group))
            break;
        ids.push_back(c.id);
    }
    return ids;
}

int Dialog::AddString(int id, const QString& text)
{
    return OnUi([&] {
        QWidget* w = Widget(id);
        if (auto* cb = qobject_cast<QComboBox*>(w)) {
            QuietScope quiet(cb);
            cb->addItem(text);
            if (!cb->isEditable() && cb->count() == 1)
                cb->setCurrentIndex(-1);  // adding an entry selects nothing
            return cb->count() - 1;
        }
        if (auto* lw = qobject_cast<QListWidget*>(w)) {
            QuietScope quiet(lw);
            lw->addItem(text);
            return lw->count() - 1;
        }
        if (auto* tw = qobject_cast<QTreeWidget*>(w); tw && tw->columnCount() > 0) {
            QuietScope quiet(tw);
            auto* item = new QTreeWidgetItem(tw, QStringList{text});
            item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            return tw->topLevelItemCount() - 1;
        }
        return -1;
    });
}

void Dialog::ResetContent(int id)
{
    OnUi([&] {
        QWidget* w = Widget(id);
        if (auto* cb = qobject_cast<QComboBox*>(w)) {
            QuietScope quiet(cb);
            cb->clear();
        } else if (auto* lw = qobject_cast<QListWidget*>(w)) {
            QuietScope quiet(lw);
            lw->clear();
        } else if (auto* tw = qobject_cast<QTreeWidget*>(w)) {
            QuietScope quiet(tw);
            tw->clear();
        }
    });
}

int Dialog::GetCount(int id) const
{
    return OnUi([&] {
        QWidget* w = Widget(id);
        if (auto* cb = qobject_cast<QComboBox*>(w))
            return cb->count();
        if (auto* lw = qobject_cast<QListWidget*>(w))
            return lw->count();
        if (auto* tw = qobject_cast<QTreeWidget*>(w))
            return tw->topLevelItemCount();
        return 0;
    });
}

int Dialog::GetCurSel(int id) const
{
    return OnUi([&] {
        QWidget* w = Widget(id);
        if (auto* cb = qobject_cast<QComboBox*>(w))
            return cb->currentIndex();
        if (auto* lw = qobject_cast<QListWidget*>(w))
            return lw->currentRow();
        if (auto* tw = qobject_cast<QTreeWidget*>(w)) {
            // The first selected row.
            for (int row = 0; row < tw->topLevelItemCount(); ++row)
                if (tw->topLevelItem(row)->isSelected())
                    return row;
        }
        return -1;
    });
}

void Dialog::SetCurSel(int id, int index)
{
    OnUi([&] {
        QWidget* w = Widget(id);
        if (auto* cb = qobject_cast<QComboBox*>(w)) {
            QuietScope quiet(cb);
            cb->setCurrentIndex(index >= 0 && index < cb->count() ? index : -1);
        } else if (auto* lw = qobject_cast<QListWidget*>(w)) {
            QuietScope quiet(lw);
            lw->setCurrentRow(index >= 0 && index < lw->count() ? index : -1);
        } else if (auto* tw = qobject_cast<QTreeWidget*>(w)) {
            QuietScope quiet(tw);
            if (QTreeWidgetItem* item = tw->topLevelItem(index)) {
                tw->setCurrentItem(item, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            } else {
                tw->clearSelection();
                tw->setCurrentItem(nullptr);
            }
        }
    });
}

QString Dialog::GetLBText(int id, int index) const
{
    return OnUi([&] {
        QWidget* w = Widget(id);
        if (auto* cb = qobject_cast<QComboBox*>(w))
            return index >= 0 && index < cb->count() ? cb->itemText(index) : QString();
        if (auto* lw = qobject_cast<QListWidget*>(w))
            return index >= 0 && index < lw->count() ? lw->item(index)->text() : QString();
        if (auto* tw = qobject_cast<QTreeWidget*>(w))
            return index >= 0 && index < tw->topLevelItemCount() ? tw->topLevelItem(index)->text(0) : QString();
        return QString();
    });
}

int Dialog::SelectString(int id, const QString& prefix)
{
    const int count = GetCount(id);
    for (int i = 0; i < count; ++i) {
        if (GetLBText(id, i).startsWith(prefix, Qt::CaseInsensitive)) {
            SetCurSel(id, i);
            return i;
        }
    }
    return -1;
}

void Dialog::SetEditReadOnly(int id, bool readOnly)
{
    OnUi([&] {
        QWidget* w = Widget(id);
        if (auto* cb = qobject_cast<QComboBox*>(w); cb && cb->lineEdit())
            cb->lineEdit()->setReadOnly(readOnly);
        else if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setReadOnly(readOnly);
        else if (auto* pe = qobject_cast<QPlainTextEdit*>(w))
            pe->setReadOnly(readOnly);
    });
}

void Dialog::SizeEditToText(int id, const QString& widest)
{
    OnUi([&] {
        auto* e = qobject_cast<QLineEdit*>(Widget(id));
        if (!e)
            return;
        // The text, the edit's own two pixels at each side, its text margins and the cursor, in the
        // style's frame, with half a character's room at each side so that the widest text keeps clear of
        // the frame.
        const QFontMetrics fm = e->fontMetrics();
        const QMargins margins = e->textMargins();
        QStyleOptionFrame option;
        option.initFrom(e);
        option.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, e) : 0;
        const int cursor = std::max(1, e->style()->pixelMetric(QStyle::PM_TextCursorWidth, &option, e));
        const int room = 2 * (fm.averageCharWidth() / 2);
        const QSize text(fm.horizontalAdvance(widest) + room + 2 * 2 + margins.left() + margins.right() + cursor,
                         fm.height());
        const int width = e->style()->sizeFromContents(QStyle::CT_LineEdit, &option, text, e).width();
        e->setFixedWidth(width);
    });
}

void Dialog::SpaceColumnsEvenly(int firstCol, int step, int count, int group)
{
    QWidget* host = group != 0 ? Widget(group) : this;
    auto* grid = host ? qobject_cast<QGridLayout*>(host->layout()) : nullptr;
    if (!grid || step < 1 || count < 1)
        return;
    const int spacing = std::max(0, grid->horizontalSpacing());
    const int end = firstCol + step * count;
    // The widest control of each column of a run standing in that column alone, and the widest share of one
    // run asked by a control over several columns.
    std::vector<int> columns(static_cast<std::size_t>(step), 0);
    int run = 0;
    for (int i = 0; i < grid->count(); ++i) {
        int row = 0, col = 0, rowSpan = 0, colSpan = 0;
        grid->getItemPosition(i, &row, &col, &rowSpan, &colSpan);
        QLayoutItem* item = grid->itemAt(i);
        if (col < firstCol || col + colSpan > end || item->isEmpty())
            continue;
        const int hint = item->sizeHint().width();
        if (colSpan == 1) {
            int& widest = columns[static_cast<std::size_t>((col - firstCol) % step)];
            widest = std::max(widest, hint);
            continue;
        }
        const int runs = (col + colSpan - 1 - firstCol) / step - (col - firstCol) / step + 1;
        run = std::max(run, (hint - (runs - 1) * spacing + runs - 1) / runs);
    }
    int together = (step - 1) * spacing;
    for (int width : columns)
        together += width;
    // What a run needs beyond its columns goes to its last column.
    columns.back() += std::max(0, run - together);
    for (int r = 0; r < count; ++r)
        for (int k = 0; k < step; ++k)
            grid->setColumnMinimumWidth(firstCol + r * step + k, columns[static_cast<std::size_t>(k)]);
}

void Dialog::SetRange(int id, int lower, int upper)
{
    OnUi([&] {
        QWidget* w = Widget(id);
        if (auto* ud = qobject_cast<UpDown*>(w))
            ud->SetRange(lower, upper);
        else if (auto* s = qobject_cast<QSlider*>(w)) {
            QuietScope quiet(s);
            s->setRange(lower, upper);
        }
    });
}

void Dialog::SetPos(int id, int pos)
{
    OnUi([&] {
        QWidget* w = Widget(id);
        if (auto* ud = qobject_cast<UpDown*>(w))
            ud->SetPos(pos);
        else if (auto* s = qobject_cast<QSlider*>(w)) {
            QuietScope quiet(s);
            s->setValue(pos);
        }
    });
}

int Dialog::GetPos(int id) const
{
    return OnUi([&] {
        QWidget* w = Widget(id);
        if (auto* ud = qobject_cast<UpDown*>(w))
            return ud->GetPos();
        if (auto* s = qobject_cast<QSlider*>(w))
            return s->value();
        return 0;
    });
}

void Dialog::SetPageSize(int id, int size)
{
    OnUi([&] {
        if (auto* s = qobject_cast<QSlider*>(Widget(id)))
            s->setPageStep(size);
    });
}

void Dialog::SetProgressRange(int id, int lower, int upper)
{
    OnUi([&] {
        if (auto* p = qobject_cast<QProgressBar*>(Widget(id)))
            p->setRange(lower, upper);
    });
}

void Dialog::SetProgressPos(int id, int pos)
{
    OnUi([&] {
        if (auto* p = qobject_cast<QProgressBar*>(Widget(id)))
            p->setValue(pos);
    });
}

// ---- handlers

void Dialog::OnCommand(int id, Notify code, std::function<void()> handler)
{
    m_handlers.emplace(std::make_pair(id, static_cast<int>(code)), std::move(handler));
}

void Dialog::OnDeltaPos(int id, std::function<bool(int, int)> handler) { m_deltaHandlers[id] = std::move(handler); }

void Dialog::Dispatch(int id, Notify code)
{
    if (m_building)
        return;
    auto range = m_handlers.equal_range(std::make_pair(id, static_cast<int>(code)));
    if (range.first != range.second) {
        for (auto it = range.first; it != range.second; ++it)
            it->second();
    } else if (code == Notify::Clicked && id == IDOK) {
        OnOK();
    } else if (code == Notify::Clicked && id == IDCANCEL) {
        OnCancel();
    } else {
        return;
    }
    Q_EMIT commandHandled(id);
}

void Dialog::SetFixedSizeWindow(bool fixed)
{
    m_fixedSize = fixed;
    if (fixed && (windowFlags() & Qt::WindowMaximizeButtonHint))
        setWindowFlag(Qt::WindowMaximizeButtonHint, false);
}

bool Dialog::event(QEvent* event)
{
    // A window without a sizing border takes the size it is shown at for good, and leaves a maximised or
    // full-screen state that the window manager gives it anyway.
    if (m_fixedSize && isWindow()) {
        constexpr Qt::WindowStates kSized = Qt::WindowMaximized | Qt::WindowFullScreen;
        if (event->type() == QEvent::Show)
            setFixedSize(size());
        else if (event->type() == QEvent::WindowStateChange && (windowState() & kSized))
            QMetaObject::invokeMethod(
                this, [this, kSized] { setWindowState(windowState() & ~kSized); }, Qt::QueuedConnection);
    }
    const bool handled = QDialog::event(event);
    // Start-up measurement: with TOLVAR_REPORT_FIRST_FRAME set, a program reports its first drawn frame
    // on standard output and ends there. The variable is looked up once, not at every repaint.
    static const bool reportFirstFrame = std::getenv("TOLVAR_REPORT_FIRST_FRAME") != nullptr;
    if (reportFirstFrame && event->type() == QEvent::UpdateRequest && isWindow()) {
        std::fputs("first-frame\n", stdout);
        std::fflush(stdout);
        std::_Exit(0);
    }
    return handled;
}

void Dialog::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape: OnCancel(); return;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // Enter on a focused plain push button presses it; anywhere else it means OK.
        auto* button = qobject_cast<QPushButton*>(focusWidget());
        if (button && button->metaObject() == &PushButton::staticMetaObject && button->isEnabled()) {
            button->click();
            return;
        }
        if (auto* pe = qobject_cast<QPlainTextEdit*>(focusWidget()); pe && !pe->isReadOnly()) {
            QDialog::keyPressEvent(event);
            return;
        }
        Dispatch(IDOK, Notify::Clicked);
        return;
    }
    default: QWidget::keyPressEvent(event);
    }
}

void Dialog::closeEvent(QCloseEvent* event)
{
    if (!isWindow() || m_endResult >= 0 || !m_created) {
        event->accept();
        return;
    }
    event->ignore();
    OnClose();
}

void Dialog::timerEvent(QTimerEvent* event)
{
    for (auto& [ourId, qtId] : m_timers) {
        if (qtId == event->timerId()) {
            const int id = ourId;
            OnTimer(id);
            return;
        }
    }
    QDialog::timerEvent(event);
}

void Dialog::SetTimer(int timerId, int periodMs)
{
    OnUi([&] {
        KillTimer(timerId);
        m_timers[timerId] = startTimer(periodMs);
    });
}

void Dialog::KillTimer(int timerId)
{
    OnUi([&] {
        auto it = m_timers.find(timerId);
        if (it != m_timers.end()) {
            killTimer(it->second);
            m_timers.erase(it);
        }
    });
}

// ---- workers

void Dialog::BeginThread(std::function<void()> work)
{
    // Threads that ended are joined here, so the list never grows.
    for (auto it = m_workers.begin(); it != m_workers.end();) {
        if ((*it)->finished.load()) {
            (*it)->thread.join();
            it = m_workers.erase(it);
        } else {
            ++it;
        }
    }
    auto worker = std::make_unique<Worker>();
    Worker* w = worker.get();
    w->thread = std::thread([w, work = std::move(work)] {
        try {
            work();
        } catch (const std::exception& e) {
            qWarning("worker thread ended by an exception: %s", e.what());
        } catch (...) {
            qWarning("worker thread ended by an exception");
        }
        w->finished.store(true);
        WakeUiWaiters();
    });
    m_workers.push_back(std::move(worker));
}

bool Dialog::WorkersRunning() const
{
    for (const auto& w : m_workers)
        if (!w->finished.load())
            return true;
    return false;
}

void Dialog::JoinWorkers()
{
    if (WorkersRunning())
        OnStopWorkers();
    while (WorkersRunning()) {
        DrainUiCalls();
        WaitForUiCalls(5);
    }
    for (auto& w : m_workers)
        w->thread.join();
    m_workers.clear();
}

void Dialog::StopAndJoinAll()
{
    std::vector<Dialog*> dialogs{this};
    for (Dialog* child : findChildren<Dialog*>())
        dialogs.push_back(child);
    for (Dialog* d : dialogs)
        if (d->WorkersRunning())
            d->OnStopWorkers();
    for (Dialog* d : dialogs)
        d->JoinWorkers();
}

void Dialog::RunOnUi(const std::function<void()>& fn) const { RunOnUiThread(fn); }

void Dialog::PostToUi(std::function<void()> fn) const
{
    QMetaObject::invokeMethod(const_cast<Dialog*>(this), std::move(fn), Qt::QueuedConnection);
}

bool Dialog::OnUiThread() const { return QThread::currentThread() == thread(); }

}  // namespace ui
