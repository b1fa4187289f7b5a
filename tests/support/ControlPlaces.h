// Where the controls of a window stand, for tests that a change of mode moves none of them, that a box
// stands centred under its button, or that the fields of a table step evenly.
#pragma once

#include "tests/support/TextFit.h"

#include <QCheckBox>
#include <QRect>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

#include <map>
#include <vector>

namespace testsupport {

// A control's rectangle in `window`'s coordinates.
inline QRect PlaceIn(const QWidget& window, const QWidget& w) { return {w.mapTo(&window, QPoint(0, 0)), w.size()}; }

// The horizontal centre, in `window`'s coordinates, of what a control shows: a check box's indicator (a box
// without a text is its indicator and nothing else), any other control's rectangle.
inline double CentreX(const QWidget& window, const QWidget& w)
{
    if (const auto* box = qobject_cast<const QCheckBox*>(&w)) {
        QStyleOptionButton option;
        option.initFrom(box);
        const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        return box->mapTo(&window, indicator.topLeft()).x() + indicator.width() / 2.0;
    }
    const QRect place = PlaceIn(window, w);
    return place.left() + place.width() / 2.0;
}

// Every control of a dialog's template (named "ctl" and its id) that `window` shows, at its place in it,
// once the layout has settled.
using ControlPlaces = std::map<QString, QRect>;
inline ControlPlaces ShownControls(QWidget& window)
{
    SettleLayout();
    ControlPlaces places;
    for (const QWidget* w : window.findChildren<QWidget*>())
        if (w->objectName().startsWith(QLatin1String("ctl")) && w->isVisibleTo(&window))
            places[w->objectName()] = PlaceIn(window, *w);
    return places;
}

// The controls shown both `before` and `after` that stand elsewhere or at another size after.
inline std::vector<Misplaced> FindMovedControls(const ControlPlaces& before, const ControlPlaces& after)
{
    const auto text = [](const QRect& r) {
        return QStringLiteral("%1 x %2 at (%3, %4)").arg(r.width()).arg(r.height()).arg(r.left()).arg(r.top());
    };
    std::vector<Misplaced> moved;
    for (const auto& [name, place] : before) {
        auto it = after.find(name);
        if (it != after.end() && it->second != place)
            moved.push_back({name, text(place) + QStringLiteral(", now ") + text(it->second)});
    }
    return moved;
}

}  // namespace testsupport
