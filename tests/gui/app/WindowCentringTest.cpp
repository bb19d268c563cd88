/*
 * Checks the top-left position computed for a 400 × 200 window from a list of displays, the
 * primary display and the pointer. The display is chosen by its full area, and the window is then
 * centred in that display's work area, so each expected point is the work area's origin plus half
 * its size minus (200, 100). If no display holds the pointer, the primary one is used.
 */
#include <QTest>

#include "app/WindowCentring.h"

using zelvar::gui::centredWindowPosition;
using zelvar::gui::DisplayArea;

// QTest's addColumn and QFETCH pass values through QVariant, which needs these types declared as
// metatypes.
Q_DECLARE_METATYPE(DisplayArea)
Q_DECLARE_METATYPE(std::vector<DisplayArea>)

namespace {

// A 1920 × 1080 display at the origin with a 40 px taskbar at the bottom.
const DisplayArea kPrimary{QSize(1920, 1080), QPoint(0, 0), QPoint(0, 0), QSize(1920, 1040)};
// A 1280 × 1024 display to the right of it with a 30 px taskbar at the top.
const DisplayArea kRight{QSize(1280, 1024), QPoint(1920, 0), QPoint(1920, 30), QSize(1280, 994)};
// A display whose system knows neither its position nor its work area.
const DisplayArea kBare{QSize(800, 600), std::nullopt, std::nullopt, std::nullopt};
// A display left of the primary one whose work area the system does not know.
const DisplayArea kLeftNoWorkArea{QSize(1600, 900), QPoint(-1600, 0), std::nullopt, std::nullopt};

}  // namespace

class WindowCentringTest : public QObject {
    Q_OBJECT
private slots:
    void centresOnTheDisplayUnderThePointer_data() {
        QTest::addColumn<std::vector<DisplayArea>>("displays");
        QTest::addColumn<DisplayArea>("primary");
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<QPoint>("expected");

        const std::vector<DisplayArea> two{kPrimary, kRight};
        QTest::newRow("pointer on the primary display")
            << two << kPrimary << QPoint(100, 100) << QPoint(760, 420);
        QTest::newRow("pointer on the secondary display")
            << two << kPrimary << QPoint(2500, 500) << QPoint(1920 + 640 - 200, 30 + 497 - 100);
        // At y = 10 the pointer is above the work area, which starts at y = 30, yet still on this
        // display.
        QTest::newRow("pointer on the secondary display's taskbar")
            << two << kPrimary << QPoint(2500, 10) << QPoint(2360, 427);
        QTest::newRow("pointer outside every display")
            << two << kPrimary << QPoint(5000, 5000) << QPoint(760, 420);
        QTest::newRow("pointer left of every display")
            << two << kPrimary << QPoint(-1, 500) << QPoint(760, 420);
        // The primary display covers x from 0 to 1919, so x = 1920 is the first column of the
        // right one; y = 1023 is its last row.
        QTest::newRow("right and bottom edges belong to the next display")
            << two << kPrimary << QPoint(1920, 1023) << QPoint(2360, 427);
        // 800 / 2 - 200 = 200 across and 600 / 2 - 100 = 200 down, with the missing origin taken
        // as (0, 0).
        QTest::newRow("a display without a visible area uses its full size")
            << std::vector<DisplayArea>{kBare} << kBare << QPoint(10, 10) << QPoint(200, 200);
        QTest::newRow("no visible area, positioned left of the primary")
            << std::vector<DisplayArea>{kPrimary, kLeftNoWorkArea} << kPrimary << QPoint(-800, 450)
            << QPoint(-1600 + 800 - 200, 450 - 100);
        QTest::newRow("no display listed")
            << std::vector<DisplayArea>{} << kPrimary << QPoint(100, 100) << QPoint(760, 420);
    }

    void centresOnTheDisplayUnderThePointer() {
        QFETCH(std::vector<DisplayArea>, displays);
        QFETCH(DisplayArea, primary);
        QFETCH(QPoint, pointer);
        QFETCH(QPoint, expected);
        QCOMPARE(centredWindowPosition(displays, primary, pointer, QSize(400, 200)), expected);
    }

    // Both displays contain the pointer and differ only in their work areas: the mirror's gives y
    // = 490, while kPrimary's would give 420.
    void theFirstListedDisplayWinsWhereDisplaysOverlap() {
        const DisplayArea mirror{QSize(1920, 1080), QPoint(0, 0), QPoint(0, 100), QSize(1920, 980)};
        QCOMPARE(
            centredWindowPosition({mirror, kPrimary}, kPrimary, QPoint(50, 500), QSize(400, 200)),
            QPoint(760, 100 + 490 - 100));
    }
};

QTEST_GUILESS_MAIN(WindowCentringTest)
#include "WindowCentringTest.moc"
