#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include "FakeWindowControl.h"
#include "app/ScreenInfo.h"
#include "app/WindowPreparation.h"

using zelvar::gui::DisplayArea;
using zelvar::gui::testing::FakeWindowControl;

namespace {

class OneScreen : public zelvar::gui::ScreenInfo {
public:
    DisplayArea primaryDisplay() const override { return display; }
    std::vector<DisplayArea> displays() const override { return {display}; }
    QPoint pointerPosition() const override { return QPoint(10, 10); }

    DisplayArea display{QSize(1280, 800), QPoint(0, 0), QPoint(0, 0), QSize(1280, 760)};
};

const QString kTitle = QStringLiteral("Zelvar(ß) Hotkey Program");

}  // namespace

class WindowPreparationTest : public QObject {
    Q_OBJECT
private slots:
    // Whatever state the window comes up in, it is made normal before it is sized and placed, so
    // that it ends 400 × 200, centred, framed by nothing and in the taskbar.
    void endsAsANormalCentredWindow_data() {
        QTest::addColumn<bool>("fullScreen");
        QTest::addColumn<bool>("maximized");
        QTest::addColumn<bool>("minimized");
        QTest::newRow("normal") << false << false << false;
        QTest::newRow("full screen") << true << false << false;
        QTest::newRow("maximised") << false << true << false;
        QTest::newRow("minimised") << false << false << true;
        QTest::newRow("maximised and minimised") << false << true << true;
    }

    void endsAsANormalCentredWindow() {
        QFETCH(bool, fullScreen);
        QFETCH(bool, maximized);
        QFETCH(bool, minimized);
        FakeWindowControl window;
        window.fullScreen = fullScreen;
        window.maximized = maximized;
        window.minimized = minimized;
        OneScreen screen;

        zelvar::gui::prepareWindow(window, screen);
        // Placed and styled, not shown yet.
        QVERIFY(!window.fullScreen);
        QVERIFY(!window.maximized);
        QVERIFY(!window.minimized);
        QCOMPARE(window.geometry, QRect(440, 280, 400, 200));
        QVERIFY(!window.framed);
        QCOMPARE(window.background.rgba(), 0x00000000u);
        QVERIFY(!window.skipsTaskbar);
        QVERIFY(!window.visible);
        QVERIFY(window.title.isEmpty());

        // The ready action follows from the event loop: shown with the focus, fixed in size and
        // titled, still where it was placed.
        QTRY_VERIFY(window.visible);
        QVERIFY(window.focused);
        QVERIFY(!window.resizable);
        QCOMPARE(window.title, kTitle);
        QCOMPARE(window.geometry, QRect(440, 280, 400, 200));
        QVERIFY(!window.framed);
        QVERIFY(!window.skipsTaskbar);
    }

    void startingReturnsBeforeAnyStep() {
        FakeWindowControl window;
        OneScreen screen;
        zelvar::gui::startWindowPreparation(window, screen);
        QVERIFY(window.framed);
        QCOMPARE(window.geometry, QRect(0, 0, 640, 480));
        QVERIFY(window.title.isEmpty());
        QTRY_COMPARE(window.title, kTitle);
        QCOMPARE(window.geometry, QRect(440, 280, 400, 200));
    }
};

QTEST_MAIN(WindowPreparationTest)
#include "WindowPreparationTest.moc"
