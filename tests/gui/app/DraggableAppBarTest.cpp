/*
 * Checks how the title bar tells a click from a drag, and how its buttons look under the pointer.
 * Synthetic mouse events go straight to a widget of a fresh AppUnderTest, and the requests that
 * reach the window are read back as names from windowControl.calls, which is cleared just before
 * the gesture so that only its effects count. The hover test compares pictures of the window
 * instead.
 */
#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "AppUnderTest.h"
#include "app/DraggableAppBar.h"

using zelvar::gui::DraggableAppBar;
using zelvar::gui::testing::AppUnderTest;

namespace {

// `button` is the one that caused the event and `held` the ones down after it: a move has no
// causing button, and a release no longer holds the left one. sendEvent delivers at once, so the
// effects can be checked on return.
void send(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button,
          Qt::MouseButtons held) {
    const QPointF global = target->mapToGlobal(QPointF(at));
    QMouseEvent event(type, QPointF(at), global, button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// A press on `target`, a move of `travel` in a few steps, and the release there.
void pressMoveRelease(QWidget* target, QPoint travel) {
    const QPoint start = target->rect().center();
    send(target, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    // A null travel sends no move at all, which makes a plain click. Multiplying before dividing
    // makes the last step land exactly on `travel`: (30, 3) goes through (8, 1), (15, 2) and (23,
    // 2) to (30, 3).
    for (int step = 1; step <= 4 && !travel.isNull(); ++step) {
        send(target, QEvent::MouseMove, start + travel * step / 4, Qt::NoButton, Qt::LeftButton);
    }
    send(target, QEvent::MouseButtonRelease, start + travel, Qt::LeftButton, Qt::NoButton);
}

}  // namespace

class DraggableAppBarTest : public QObject {
    Q_OBJECT
private slots:
    void pressesOnTheBar_data() {
        // A row names the widget pressed, how far the pointer travels, the full list of window
        // requests expected in order, and the number of infoRequested signals.
        QTest::addColumn<QString>("target");
        QTest::addColumn<QPoint>("travel");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<int>("infoClicks");

        // Taken from the platform at run time, so that `far` lies beyond the drag distance and
        // `near` below it whatever the setting: with 10 they are (30, 3) and (5, 0).
        const int threshold = QApplication::startDragDistance();
        const QPoint far(threshold + 20, 3);
        const QPoint near(threshold / 2, 0);
        QTest::newRow("caption dragged") << "titleText" << far << QStringList{"startDragging"} << 0;
        QTest::newRow("bar dragged")
            << "draggableAppBar" << far << QStringList{"startDragging"} << 0;
        QTest::newRow("caption clicked") << "titleText" << QPoint() << QStringList{} << 0;
        QTest::newRow("caption barely moved") << "titleText" << near << QStringList{} << 0;
        QTest::newRow("icon dragged") << "imageWidget" << far << QStringList{"startDragging"} << 0;
        QTest::newRow("close clicked") << "closeButton" << QPoint() << QStringList{"close"} << 0;
        // A drag that starts on a button moves the window and must not also count as a click on
        // release.
        QTest::newRow("close dragged") << "closeButton" << far << QStringList{"startDragging"} << 0;
        // A hand that shakes a little still clicks: below the drag distance the button acts as
        // usual.
        QTest::newRow("close barely moved") << "closeButton" << near << QStringList{"close"} << 0;
        QTest::newRow("minimise clicked")
            << "minimiseButton" << QPoint() << QStringList{"minimize"} << 0;
        QTest::newRow("minimise dragged")
            << "minimiseButton" << far << QStringList{"startDragging"} << 0;
        QTest::newRow("info clicked") << "infoButton" << QPoint() << QStringList{} << 1;
        QTest::newRow("info dragged") << "infoButton" << far << QStringList{"startDragging"} << 0;
    }

    void pressesOnTheBar() {
        QFETCH(QString, target);
        QFETCH(QPoint, travel);
        QFETCH(QStringList, asked);
        QFETCH(int, infoClicks);

        AppUnderTest subject;
        DraggableAppBar* bar = subject.page().appBar();
        // findChild looks only at descendants, so the bar itself has to be matched by its own
        // name.
        QWidget* pressed = target == bar->objectName() ? bar : bar->findChild<QWidget*>(target);
        QVERIFY(pressed);
        QSignalSpy info(bar, &DraggableAppBar::infoRequested);
        subject.windowControl.calls.clear();

        pressMoveRelease(pressed, travel);
        // The whole list is compared, so a drag that asked again at a later move would fail here.
        QCOMPARE(subject.windowControl.calls, asked);
        QCOMPARE(info.count(), infoClicks);
        // The cast gives null for the bar, the caption and the icon, which have no pressed state
        // to check.
        if (auto* button = qobject_cast<QToolButton*>(pressed)) {
            QVERIFY2(!button->isDown(), "a dragged button does not stay pressed");
        }
    }

    // The drag must leave nothing behind in the bar or the button: the click that follows has to
    // close the window, and to do so once.
    void oneDragAsksOnceAndTheNextClickWorks() {
        AppUnderTest subject;
        auto* close = subject.page().appBar()->findChild<QToolButton*>("closeButton");
        subject.windowControl.calls.clear();
        pressMoveRelease(close, QPoint(60, 0));
        pressMoveRelease(close, QPoint());
        QCOMPARE(subject.windowControl.calls, (QStringList{"startDragging", "close"}));
    }

    // Under the pointer a button gets a translucent white wash that keeps its white symbol
    // readable, and loses it when the pointer leaves.
    void hoveredButtonsKeepTheirSymbolReadable_data() {
        QTest::addColumn<QString>("button");
        QTest::newRow("info") << "infoButton";
        QTest::newRow("minimise") << "minimiseButton";
        QTest::newRow("close") << "closeButton";
    }

    void hoveredButtonsKeepTheirSymbolReadable() {
        QFETCH(QString, button);
        AppUnderTest subject;
        auto* target = subject.window->findChild<QToolButton*>(button);
        QVERIFY(target != nullptr);
        const QRect place = subject.placeOf(target);
        // Four pixels in from the corner the button shows its background and not its symbol, so
        // this pixel tells the wash from the bare bar.
        const QPoint corner = place.topLeft() + QPoint(4, 4);
        const QColor bar = QColor(subject.picture().pixel(corner));
        // Counts the nearly white pixels within the button, lightness being 0 to 255; that number
        // stands for the visible symbol.
        const auto whiteOf = [&](const QImage& picture) {
            int white = 0;
            for (int y = place.top(); y <= place.bottom(); ++y) {
                for (int x = place.left(); x <= place.right(); ++x) {
                    white += QColor(picture.pixel(x, y)).lightness() > 240 ? 1 : 0;
                }
            }
            return white;
        };
        const int symbol = whiteOf(subject.picture());
        QVERIFY(symbol > 0);

        // Set by hand instead of moving a real pointer: Qt's style options take their hover state
        // from this attribute.
        target->setAttribute(Qt::WA_UnderMouse, true);
        target->update();
        const QImage hovered = subject.picture();
        const QColor wash = QColor(hovered.pixel(corner));
        QVERIFY2(wash.lightness() > bar.lightness(), qPrintable(wash.name()));
        // Well under the 240 that counts as white, so the wash cannot be mistaken for the symbol.
        // The equal count below then shows that the symbol lost no pixels to it.
        QVERIFY2(wash.lightness() < 200, qPrintable(wash.name()));
        QCOMPARE(whiteOf(hovered), symbol);

        target->setAttribute(Qt::WA_UnderMouse, false);
        target->update();
        QCOMPARE(QColor(subject.picture().pixel(corner)), bar);
    }
};

QTEST_MAIN(DraggableAppBarTest)
#include "DraggableAppBarTest.moc"
