#pragma once

#include <QWidget>

namespace zelvar::gui {

class HomePage;
class NoticeHost;
class WindowControl;

// The window's content: the application's look and its one page, with the notice host that
// serves every part of it.
class ZelvarHotkeyApp : public QWidget {
    Q_OBJECT
public:
    explicit ZelvarHotkeyApp(WindowControl& window, QWidget* parent = nullptr);

    HomePage* homePage() const { return homePage_; }
    NoticeHost* notices() const { return notices_; }

private:
    NoticeHost* notices_;
    HomePage* homePage_;
};

}  // namespace zelvar::gui
