#pragma once

#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <array>

class QToolButton;

namespace zelvar::gui {

class LoginStartChoice;
class WindowControl;

// The window's own title bar: icon, caption, the start-at-login switch, and the info, minimise
// and close buttons. A press
// anywhere on it that moves past the drag threshold drags the window, on a button too, and then
// that button is not clicked.
class DraggableAppBar : public QWidget {
    Q_OBJECT
public:
    explicit DraggableAppBar(WindowControl& window, QWidget* parent = nullptr);

    static inline constexpr int kHeight = 56;

    // The start-at-login switch, and the info, minimise and close buttons, in that order.
    const std::array<QToolButton*, 4>& buttons() const { return buttons_; }
    LoginStartChoice* loginStart() const { return loginStart_; }

signals:
    // The info button was clicked; the tutorial starts from here.
    void infoRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolButton* addButton(const QString& name, const QIcon& icon, int iconSide);
    void lookLikeTheOthers(QToolButton* button, int iconSide);

    WindowControl& window_;
    bool pressed_ = false;
    bool dragging_ = false;
    QPointF pressPosition_;
    QPointer<QWidget> pressedWidget_;
    LoginStartChoice* loginStart_;
    std::array<QToolButton*, 4> buttons_{};
};

}  // namespace zelvar::gui
