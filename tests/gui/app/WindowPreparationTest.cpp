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
    // Whatever state the window comes up in, it is normal before it is sized, so that it ends
    // 400 × 200, centred, framed by nothing and in the taskbar.
    void endsAsANormalCentredWindow_data() {
        QTest::addColumn<bool>("fullScreen");
        QTest::addColumn<bool>("maximized");
        QTest::addColumn<bool>("minimized");
        QTest::addColumn<QStringList>("firstCalls");
        QTest::newRow("normal") << false << false << false
                                << QStringList{"hideSystemTitleBar", "setSize 400x200"};
        QTest::newRow("full screen")
            << true << false << false
            << QStringList{"hideSystemTitleBar", "leaveFullScreen", "setSize 400x200"};
        QTest::newRow("maximised")
            << false << true << false
            << QStringList{"hideSystemTitleBar", "unmaximize", "setSize 400x200"};
        QTest::newRow("minimised")
            << false << false << true
            << QStringList{"hideSystemTitleBar", "restore", "setSize 400x200"};
        QTest::newRow("maximised and minimised")
            << false << true << true
            << QStringList{"hideSystemTitleBar", "unmaximize", "restore", "setSize 400x200"};
    }

    void endsAsANormalCentredWindow() {
        QFETCH(bool, fullScreen);
        QFETCH(bool, maximized);
        QFETCH(bool, minimized);
        QFETCH(QStringList, firstCalls);
        FakeWindowControl window;
        window.fullScreen = fullScreen;
        window.maximized = maximized;
        window.minimized = minimized;
        OneScreen screen;

        zelvar::gui::prepareWindow(window, screen);
        QCOMPARE(window.calls.mid(0, firstCalls.size()), firstCalls);
        QCOMPARE(window.calls.mid(firstCalls.size()),
                 (QStringList{"setPosition 440,280", "setBackgroundColour 00000000",
                              "setSkipTaskbar 0"}));
        QVERIFY(!window.visible);

        // The ready action follows from the event loop.
        QTRY_VERIFY(window.visible);
        QCOMPARE(window.calls.mid(firstCalls.size() + 3),
                 (QStringList{"showActivated", "focus", "setSize 400x200", "setResizable 0",
                              "setTitle " + kTitle}));
        QCOMPARE(window.geometry, QRect(440, 280, 400, 200));
        QVERIFY(!window.framed);
        QVERIFY(!window.skipsTaskbar);
        QVERIFY(!window.resizable);
        QCOMPARE(window.title, kTitle);
    }

    void startingReturnsBeforeAnyStep() {
        FakeWindowControl window;
        OneScreen screen;
        zelvar::gui::startWindowPreparation(window, screen);
        QVERIFY(window.calls.isEmpty());
        QTRY_COMPARE(window.calls.value(window.calls.size() - 1), "setTitle " + kTitle);
    }
};

QTEST_MAIN(WindowPreparationTest)
#include "WindowPreparationTest.moc"
