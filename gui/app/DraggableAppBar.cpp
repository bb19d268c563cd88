/*
 * Builds the window's title bar and decides whether a mouse press on it becomes a click or a
 * window drag. The constructor lays out the row, connects the buttons, and then makes the bar the
 * event filter of itself and of the widgets inside it. From then on their mouse events pass
 * through eventFilter first, which remembers the press and hands the window to WindowControl once
 * the pointer has moved far enough. Events it returns false for carry on to the widget, so plain
 * clicks work as usual.
 */
#include "app/DraggableAppBar.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>

#include "app/ImageWidget.h"
#include "app/WindowControl.h"
#include "common/Theme.h"
#include "common/TitleBarIcons.h"
#include "listener_control/LoginStartChoice.h"

namespace zelvar::gui {

namespace {
// Centred in the bar's 56 px, a button leaves (56 - 40) / 2 = 8 px above and below, the same as
// the row's right margin.
constexpr int kButtonSide = 40;

// The caption: white, bold, 17 px.
QLabel* titleText(const QString& caption, QWidget* parent) {
    // Font and palette are changed as copies, so neither shows until it is set back on the label.
    auto* title = new QLabel(caption, parent);
    title->setObjectName(QStringLiteral("titleText"));
    QFont captionFont = title->font();
    captionFont.setPixelSize(17);
    captionFont.setWeight(QFont::Bold);
    title->setFont(captionFont);
    QPalette colours = title->palette();
    colours.setColor(QPalette::WindowText, theme::kText);
    title->setPalette(colours);
    return title;
}
}  // namespace

DraggableAppBar::DraggableAppBar(WindowControl& window, QWidget* parent)
    : QWidget(parent), window_(window), loginStart_(new LoginStartChoice(this)) {
    setObjectName(QStringLiteral("draggableAppBar"));
    setFixedHeight(kHeight);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, theme::kTitleBar);
    setPalette(colours);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 8, 0);
    row->setSpacing(0);
    row->addWidget(new ImageWidget(this), 0, Qt::AlignVCenter);
    row->addSpacing(10);
    row->addWidget(titleText(QStringLiteral("Zelvar Hotkey"), this), 0, Qt::AlignVCenter);
    row->addStretch(1);
    // Already created in the initialiser list, so it needs only the look that addButton gives the
    // others.
    lookLikeTheOthers(loginStart_, 25);
    QToolButton* info = addButton(QStringLiteral("infoButton"), infoIcon(theme::kText), 25);
    info->setAccessibleName(QStringLiteral("Show the tour"));
    QToolButton* minimise =
        addButton(QStringLiteral("minimiseButton"), minimiseIcon(theme::kText), 25);
    minimise->setAccessibleName(QStringLiteral("Minimise"));
    QToolButton* close = addButton(QStringLiteral("closeButton"), closeIcon(theme::kText), 20);
    close->setAccessibleName(QStringLiteral("Close"));
    // The same order as in the row: HomePage appends this array to its Tab order, so focus moves
    // from left to right.
    buttons_ = {loginStart_, info, minimise, close};
    row->addWidget(loginStart_, 0, Qt::AlignVCenter);
    row->addWidget(info, 0, Qt::AlignVCenter);
    row->addWidget(minimise, 0, Qt::AlignVCenter);
    row->addWidget(close, 0, Qt::AlignVCenter);

    connect(info, &QToolButton::clicked, this, &DraggableAppBar::infoRequested);
    connect(minimise, &QToolButton::clicked, this, [this, minimise] {
        // The pointer's leave goes unreported once the window is gone: without this the hover
        // look would still be there after a restore.
        minimise->setAttribute(Qt::WA_UnderMouse, false);
        // Clearing the attribute repaints nothing by itself.
        minimise->update();
        window_.minimize();
    });
    connect(close, &QToolButton::clicked, this, [this] { window_.close(); });

    installEventFilter(this);
    // Covers only the widgets that exist by now: a button added after this loop would keep its
    // presses to itself and could not start a drag.
    for (QWidget* child : findChildren<QWidget*>()) {
        child->installEventFilter(this);
    }
}

// The button belongs to the bar as its parent, but the caller still has to place it in the row.
QToolButton* DraggableAppBar::addButton(const QString& name, const QIcon& icon, int iconSide) {
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setIcon(icon);
    lookLikeTheOthers(button, iconSide);
    return button;
}

void DraggableAppBar::lookLikeTheOthers(QToolButton* button, int iconSide) {
    button->setIconSize(QSize(iconSide, iconSide));
    button->setFixedSize(kButtonSide, kButtonSide);
    button->setAutoRaise(true);
    // Reached by Tab, with a white frame on the blue bar; a click leaves the focus where it was.
    button->setStyleSheet(symbolButtonLooks() +
                          QStringLiteral("QToolButton:focus { border: 2px solid white; }"));
    button->setFocusPolicy(Qt::TabFocus);
}

bool DraggableAppBar::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* press = static_cast<QMouseEvent*>(event);
            if (press->button() == Qt::LeftButton) {
                pressed_ = true;
                dragging_ = false;
                pressPosition_ = press->globalPosition();
                // A press that a child ignores goes on to the bar and passes here again, with the
                // bar as the widget; a button accepts its press and so stays recorded.
                pressedWidget_ = qobject_cast<QWidget*>(watched);
            }
            return false;
        }
        case QEvent::MouseMove: {
            auto* move = static_cast<QMouseEvent*>(event);
            // The held button is checked too, so a release that never arrived here cannot make
            // later plain movement start a drag.
            if (!pressed_ || !(move->buttons() & Qt::LeftButton)) {
                return false;
            }
            if (dragging_) {
                return true;
            }
            const QPointF travel = move->globalPosition() - pressPosition_;
            // With a drag distance of 10, a move by (6, 3) adds up to 9 and still counts as a
            // click; (6, 4) starts the drag.
            if (travel.manhattanLength() < QApplication::startDragDistance()) {
                return false;
            }
            // Set before startDragging, so that a mouse event arriving during that call already
            // counts as part of the drag.
            dragging_ = true;
            // The press becomes a drag: the button under it must not fire on release.
            if (auto* button = qobject_cast<QAbstractButton*>(pressedWidget_.data())) {
                button->setDown(false);
            }
            window_.startDragging(pressPosition_);
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto* release = static_cast<QMouseEvent*>(event);
            if (release->button() != Qt::LeftButton) {
                return false;
            }
            // Kept before the reset, since the result depends on it: true swallows the release
            // that ends a drag, false lets the button see it and click.
            const bool wasDragging = dragging_;
            pressed_ = false;
            dragging_ = false;
            if (wasDragging) {
                if (auto* button = qobject_cast<QAbstractButton*>(pressedWidget_.data())) {
                    button->setDown(false);
                }
            }
            return wasDragging;
        }
        default:
            return false;
    }
}

}  // namespace zelvar::gui
