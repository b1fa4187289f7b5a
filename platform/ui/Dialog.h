// The dialog layer: a dialog or tab page built from a template table, its controls found by id, data
// exchange, command handlers, numbered timers and worker threads.
//
// Threads: a dialog belongs to the user-interface thread. Its worker threads never touch a widget: every
// control call made on a worker runs on the user-interface thread while the worker waits (as a message sent
// to a window would), except PostDlgItemText, which only posts the text and returns; when several posts of
// one control are pending, only the latest is shown, so a fast loop is not slowed by drawing.
#pragma once

#include "platform/ui/FontFamilies.h"
#include "platform/ui/Template.h"

#include <QDialog>
#include <QHash>
#include <QMutex>
#include <QString>

#include <atomic>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <thread>
#include <type_traits>
#include <vector>

class QButtonGroup;
class QFont;
class QGridLayout;

namespace ui {

class DataExchange;

enum class Notify {
    Clicked,      // a button, check box or radio button was clicked, or a list view (on a row or its empty part)
    SelChange,    // the selection of a combo box or list box changed
    Change,       // the text of an edit (or an editable combo box) changed, by the user or the program
    KillFocus,    // an edit lost the focus
    DoubleClick,  // a list box or list view item was double-clicked
    Scroll,       // a track bar's position changed
    ItemChanged,  // a row of a list view was selected or unselected, by the user or the program
};

// Dialog units in pixels for a control drawn in `font`: from the font's average character width and height.
QSize MapDialogUnits(const QFont& font, int width, int height);

// The font every dialog is built in, the same on every machine with the project's fonts installed:
// DejaVu Sans 9 pt, its missing characters from kChineseFontFamily.
QFont DialogFont();

class Dialog : public QDialog {
    Q_OBJECT
public:
    explicit Dialog(const Template& dialogTemplate, QWidget* parent = nullptr);
    ~Dialog() override;

    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    int TemplateId() const { return m_template.id; }
    // Dialog units in pixels, from the dialog font's average character width and height.
    QSize MapDialogUnits(int width, int height) const;

    // Runs the dialog modally: builds it, calls OnInitDialog, runs until EndDialog, then stops and joins the
    // workers of the dialog and of every dialog inside it and calls their OnDestroy. Returns EndDialog's code.
    int DoModal();
    // Builds the dialog as a child window of `parent` (a tab page) and calls OnInitDialog.
    bool Create(QWidget* parent);
    // Builds the dialog as a top-level window that does not block (tests drive dialogs this way), calls
    // OnInitDialog and shows it.
    bool CreateModeless();
    // Stops and joins the workers of this dialog and of every dialog inside it, then calls OnDestroy (this
    // dialog first, then those inside it) and hides the window. An owner calls it before its members go.
    void DestroyWindow();
    bool IsCreated() const { return m_created; }
    // A window without a sizing border: from its first showing it keeps the size it was shown at (the
    // template's, or more where its controls need more) and can be neither resized nor maximised, and the
    // window manager is asked for no maximise button. Set before the window is shown, after its flags.
    void SetFixedSizeWindow(bool fixed);
    // The code EndDialog was called with; -1 while the dialog has not ended.
    int Result() const { return m_endResult; }

    // ---- overridables
    virtual bool OnInitDialog();                 // default: UpdateData(false)
    virtual void DoDataExchange(DataExchange&);  // default: nothing
    virtual void OnOK();                         // default: UpdateData(true), then EndDialog(IDOK)
    virtual void OnCancel();                     // default: EndDialog(IDCANCEL)
    virtual void OnClose();                      // the close box; default: OnCancel()
    virtual void OnTimer(int timerId);
    virtual void OnDestroy();      // the window goes away (after its workers ended)
    virtual void OnStopWorkers();  // the program closes: tell running workers to stop

    bool UpdateData(bool saveAndValidate = true);
    void EndDialog(int result);

    // ---- controls
    QWidget* GetDlgItem(int id) const;
    template <class T>
    T* Item(int id) const
    {
        return qobject_cast<T*>(GetDlgItem(id));
    }
    QString GetDlgItemText(int id) const;
    // Always writes: an edit notifies its change handlers, also when it held the text already, and shows the
    // text from its start, its cursor before the first character.
    void SetDlgItemText(int id, const QString& text);
    // The data exchange's write: a control that shows `text` already is left as it is (an edit raises no
    // change notice and keeps its cursor and selection where the user left them); any other text is written
    // as SetDlgItemText writes it.
    void SetDlgItemTextIfChanged(int id, const QString& text);
    void PostDlgItemText(int id, const QString& text);  // any thread; returns at once; the latest text wins
    void EnableItem(int id, bool enable);
    bool IsItemEnabled(int id) const;
    void ShowItem(int id, bool show);  // shows without activating
    bool IsItemVisible(int id) const;  // the control's own visible style
    int IsDlgButtonChecked(int id) const;
    void CheckDlgButton(int id, int check);
    void CheckRadioButton(int firstId, int lastId, int checkId);

    // combo boxes, list boxes and list views (the first column of a list view's rows)
    int AddString(int id, const QString& text);  // index of the new entry
    void ResetContent(int id);
    int GetCount(int id) const;
    int GetCurSel(int id) const;        // -1 when nothing is selected
    void SetCurSel(int id, int index);  // -1 clears the selection
    QString GetLBText(int id, int index) const;
    // Selects the first entry that begins with `prefix` (case-insensitive) and returns its index; -1, with the
    // selection left as it is, when no entry does.
    int SelectString(int id, const QString& prefix);
    void SetEditReadOnly(int id, bool readOnly);  // the edit part of a combo box, or an edit
    // Makes an edit as wide as `widest` needs to show whole, with its frame, margins and cursor (a field for
    // numbers up to a known size); the grid then gives it neither less nor more.
    void SizeEditToText(int id, const QString& widest);
    // Spaces `count` runs of `step` columns of the dialog's grid (or of the group box `group`'s), from
    // `firstCol` on, evenly: each run as wide as the widest any control lying in the runs asks of one (a
    // control over several runs asking its share), so like controls of the runs stand at one pitch however the
    // texts of others fall. After the texts and widths are set.
    void SpaceColumnsEvenly(int firstCol, int step, int count, int group = 0);

    // up-down controls and track bars
    void SetRange(int id, int lower, int upper);
    void SetPos(int id, int pos);
    int GetPos(int id) const;
    void SetPageSize(int id, int size);  // a track bar's step for Page Up and Page Down

    // progress bars
    void SetProgressRange(int id, int lower, int upper);
    void SetProgressPos(int id, int pos);

    // ---- handlers (the message map)
    void OnCommand(int id, Notify code, std::function<void()> handler);
    void OnClicked(int id, std::function<void()> handler) { OnCommand(id, Notify::Clicked, std::move(handler)); }
    template <class D>
    void OnClicked(int id, void (D::*fn)())
    {
        D* self = static_cast<D*>(this);
        OnCommand(id, Notify::Clicked, [self, fn] { (self->*fn)(); });
    }
    template <class D>
    void OnCommand(int id, Notify code, void (D::*fn)())
    {
        D* self = static_cast<D*>(this);
        OnCommand(id, code, [self, fn] { (self->*fn)(); });
    }
    // An up-down arrow was pressed: `delta` is +1 or -1, `pos` the position before the step. Return true to
    // keep the position from changing.
    void OnDeltaPos(int id, std::function<bool(int pos, int delta)> handler);

    // ---- timers
    void SetTimer(int timerId, int periodMs);
    void KillTimer(int timerId);

    // ---- worker threads
    // Starts `work` on a thread of its own, owned by this dialog.
    void BeginThread(std::function<void()> work);
    bool WorkersRunning() const;
    // Asks the workers to stop (OnStopWorkers) and waits for them; calls they make to the user-interface
    // thread meanwhile are served.
    void JoinWorkers();
    // Runs `fn` on the user-interface thread: at once when called there, otherwise while the caller waits.
    void RunOnUi(const std::function<void()>& fn) const;
    // Runs `fn` on the user-interface thread later; dropped if the dialog is gone by then.
    void PostToUi(std::function<void()> fn) const;
    bool OnUiThread() const;

    // The ids of the radio group that begins with `firstId`, in template order.
    std::vector<int> RadioGroup(int firstId) const;

Q_SIGNALS:
    // Emitted on the user-interface thread after a handler ran (tests wait on it).
    void commandHandled(int id);

protected:
    bool event(QEvent* event) override;
    // Enter and Esc end the dialog the framework's way (OnOK, OnCancel); inside a tab page they reach the
    // page's own handlers, never the dialog around it.
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void done(int result) override;

    const Template& DialogTemplate() const { return m_template; }

private:
    struct Worker;
    // Runs `f` on the user-interface thread and returns its result.
    template <class F>
    auto OnUi(F&& f) const
    {
        using R = decltype(f());
        if (OnUiThread())
            return f();
        if constexpr (std::is_void_v<R>) {
            RunOnUi(f);
        } else {
            R result{};
            RunOnUi([&] { result = f(); });
            return result;
        }
    }
    QWidget* Widget(int id) const;
    void Build();
    // Build's steps (Dialog.cpp): the font, the grids, the controls, the stretch, the shared widths, the size.
    struct Grids;
    struct GridPlace;
    void SetDialogFont();
    Grids MakeGrids();
    void AddControls(Grids& grids);
    // The steps of one control of the template.
    GridPlace PlaceOf(const Control& c, const Grids& grids);
    QWidget* CreateControl(const Control& c, QWidget* parent);
    void JoinRadioGroup(const Control& c, QWidget* w, QButtonGroup*& radioGroup);
    void ConnectNotifications(int id, QWidget* w);
    void SetTextAndState(const Control& c, QWidget* w);  // text, disabled, hidden
    static void SetStretch(Grids& grids);
    // The buttons of each of the template's width groups share one width.
    void ShareGroupWidths();
    void SetTemplateSize();
    void Dispatch(int id, Notify code);
    void ApplyPendingTexts();
    void SetTextDirect(QWidget* w, const QString& text);  // drops the control's posted text
    void DropPostedText(QWidget* w);
    void WriteText(QWidget* w, const QString& text);
    QString TextDirect(QWidget* w) const;
    void StopAndJoinAll();

    Template m_template;
    bool m_built = false;
    bool m_building = false;
    bool m_created = false;
    bool m_running = false;
    bool m_destroyed = false;
    bool m_fixedSize = false;
    int m_endResult = -1;
    std::map<int, QWidget*> m_items;
    std::multimap<std::pair<int, int>, std::function<void()>> m_handlers;
    std::map<int, std::function<bool(int, int)>> m_deltaHandlers;
    std::map<int, int> m_timers;  // our id -> Qt timer id
    std::list<std::unique_ptr<Worker>> m_workers;

    mutable QMutex m_pendingMutex;
    QHash<int, QString> m_pendingTexts;
    bool m_pendingPosted = false;
};

}  // namespace ui
