// An owner-drawn popup menu whose items carry 32 x 32 pictures from the program's bitmap resources.
//
// A dialog builds the popup from its menu template, gives items their pictures and tracks it:
//     BCMenu menu;
//     menu.LoadMenu({{32779, "0"}, {32775, "90"}, {32776, "180"}, {32777, "270"}});
//     menu.ModifyODMenu(QString(), 32779, 130);
//     const QPoint at = button->mapToGlobal(button->rect().bottomLeft());
//     const unsigned cmd = menu.TrackPopupMenu(BCMenu::TPM_LEFTALIGN | BCMenu::TPM_RETURNCMD | BCMenu::TPM_RIGHTBUTTON,
//                                              at.x(), at.y(), dialog);
#pragma once

#include <QImage>
#include <QMenu>
#include <QString>

#include <cstdint>
#include <initializer_list>

class QAction;
class QProxyStyle;

class BCMenu : public QMenu {
    Q_OBJECT
public:
    // Item flags for AppendMenu.
    static constexpr unsigned MF_STRING = 0x0000;
    static constexpr unsigned MF_GRAYED = 0x0001;
    static constexpr unsigned MF_DISABLED = 0x0002;
    static constexpr unsigned MF_CHECKED = 0x0008;
    static constexpr unsigned MF_SEPARATOR = 0x0800;
    // Tracking flags for TrackPopupMenu.
    static constexpr unsigned TPM_LEFTALIGN = 0x0000;
    static constexpr unsigned TPM_RIGHTBUTTON = 0x0002;
    static constexpr unsigned TPM_RETURNCMD = 0x0100;

    // The see-through colour of the pictures unless an item is given another.
    static constexpr std::uint32_t kDefaultTransparent = 0xC0C0C0;

    // One item of a menu template: a command number and its text; command 0 with no text is a separator.
    struct Item {
        unsigned id;
        QString text;
    };

    explicit BCMenu(QWidget* parent = nullptr);
    ~BCMenu() override;

    // Replaces the items by those of the template, in its order.
    void LoadMenu(std::initializer_list<Item> items);
    // Appends a text item with command `id` (MF_GRAYED / MF_DISABLED: disabled, MF_CHECKED: ticked) or,
    // with MF_SEPARATOR, a separator. False for a text item without a command number.
    bool AppendMenu(unsigned flags, unsigned id = 0, const QString& text = QString());

    // Gives the item of command `id` the bitmap resource `bitmapId`, its pixels of `transparent` left out;
    // a non-empty `text` also replaces the item's text. An id with no bitmap resource leaves the item
    // without a picture. False when no item has command `id`.
    bool ModifyODMenu(const QString& text, unsigned id, int bitmapId, std::uint32_t transparent = kDefaultTransparent);
    // The same with the picture itself.
    bool ModifyODMenu(const QString& text, unsigned id, const QImage& picture,
                      std::uint32_t transparent = kDefaultTransparent);

    int GetMenuItemCount() const;
    // The command of the item at `position` (0 for a separator or a position out of range).
    unsigned GetMenuItemID(int position) const;
    // The text of the item of command `id`; empty when there is none.
    QString GetMenuString(unsigned id) const;
    // The picture shown for the item of command `id` (see-through where left out); empty when none.
    QImage GetMenuItemPicture(unsigned id) const;

    // Shows the popup with its top-left corner at the screen point (x, y) and waits for the choice; returns
    // the chosen command, or 0 when the popup was dismissed. The right button chooses too only with
    // TPM_RIGHTBUTTON. The owner is not sent the command: the caller acts on the returned number.
    unsigned TrackPopupMenu(unsigned flags, int x, int y, QWidget* owner = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QAction* FindItem(unsigned id) const;

    QProxyStyle* m_style = nullptr;  // 32 x 32 pictures in the item column
    bool m_bRightButton = true;      // while tracking: the right button chooses too
};
