/*
 * Translates Qt's screens into DisplayArea values, asking Qt afresh on each call and keeping
 * nothing between calls.
 */
#include "app/QtScreenInfo.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace zelvar::gui {

namespace {

DisplayArea areaOf(const QScreen* screen) {
    // Qt has no primary screen when no display is connected; the result then carries no positions.
    if (screen == nullptr) {
        return DisplayArea{};
    }
    const QRect full = screen->geometry();
    const QRect visible = screen->availableGeometry();
    DisplayArea area{full.size(), full.topLeft(), std::nullopt, std::nullopt};
    // An empty work area stays unset, so that the centring code falls back to the full size and
    // position.
    if (!visible.isEmpty()) {
        area.visiblePosition = visible.topLeft();
        area.visibleSize = visible.size();
    }
    return area;
}

}  // namespace

DisplayArea QtScreenInfo::primaryDisplay() const {
    return areaOf(QGuiApplication::primaryScreen());
}

std::vector<DisplayArea> QtScreenInfo::displays() const {
    std::vector<DisplayArea> areas;
    for (const QScreen* screen : QGuiApplication::screens()) {
        areas.push_back(areaOf(screen));
    }
    return areas;
}

QPoint QtScreenInfo::pointerPosition() const {
    return QCursor::pos();
}

}  // namespace zelvar::gui
