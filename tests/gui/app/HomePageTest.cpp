/*
 * Builds the home page in a test window and checks it as a user sees it: where its widgets sit,
 * which colours its pixels have and which notices it shows. Each test makes its own AppUnderTest,
 * asks placeOf() for widget rectangles and picture() for an image in the same coordinates, so a
 * rectangle can be used directly to pick pixels. A picture is a snapshot and must be taken again
 * after a change of focus or text. The startup flag of StateFileTasks outlives a window, so the
 * test that sets it also resets it.
 */
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTest>
#include <QToolButton>

#include "AppUnderTest.h"
#include "app/DraggableAppBar.h"
#include "app/HotkeyTestField.h"
#include "app/ImageWidget.h"
#include "common/NoticeHost.h"
#include "common/StateFileTasks.h"

using zelvar::gui::DraggableAppBar;
using zelvar::gui::HotkeyTestField;
using zelvar::gui::ImageWidget;
namespace StateFileTasks = zelvar::gui::StateFileTasks;
using zelvar::gui::testing::AppUnderTest;

namespace {

// QImage::pixel() returns the alpha along with the colour, so the exact comparisons need the
// leading FF.
constexpr QRgb kPageBackground = 0xFF222222;
constexpr QRgb kBarColour = 0xFF3082C5;
// Generous: under Wine on a busy machine a new window can take many seconds to show.
constexpr int kShownWithin = 30000;

// How many pixels of `area` are exactly `colour`.
int countColour(const QImage& image, QRect area, QRgb colour) {
    // bottom() and right() of a QRect are the last row and column inside it, hence the <= in both
    // loops: an area 60 wide and 1 high gives at most 60. The area must lie within the image, as
    // pixel() has no defined result outside it.
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            count += image.pixel(x, y) == colour ? 1 : 0;
        }
    }
    return count;
}

// Pixels that are close to `colour` (anti-aliased text is never exactly its colour).
int countNear(const QImage& image, QRect area, QRgb colour, int tolerance) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Each channel must be within the tolerance by itself, and alpha is left out. For
            // 0xFF9E9E9E with tolerance 10, red, green and blue may each run from 0x94 to 0xA8.
            count += std::abs(qRed(pixel) - qRed(colour)) <= tolerance &&
                             std::abs(qGreen(pixel) - qGreen(colour)) <= tolerance &&
                             std::abs(qBlue(pixel) - qBlue(colour)) <= tolerance
                         ? 1
                         : 0;
        }
    }
    return count;
}

}  // namespace

// Qt Test runs each private slot as a test of its own. A failed QVERIFY or QCOMPARE returns from
// the slot at once, so later checks may rely on earlier ones, such as a pointer being non-null.
class HomePageTest : public QObject {
    Q_OBJECT
private slots:
    void titleBarSpansTheTopWithIconCaptionAndButtonsInOrder() {
        AppUnderTest subject;
        auto* bar = subject.page().findChild<DraggableAppBar*>();
        QVERIFY(bar);
        const QRect barPlace = subject.placeOf(bar);
        QCOMPARE(barPlace.topLeft(), QPoint(0, 0));
        QCOMPARE(barPlace.width(), 400);

        const QRect icon = subject.placeOf(bar->findChild<ImageWidget*>());
        auto* caption = bar->findChild<QLabel*>(QStringLiteral("titleText"));
        const QRect captionPlace = subject.placeOf(caption);
        QCOMPARE(icon.size(), QSize(25, 25));
        // right() is the icon's last column, so right() + 1 is the first one past it and the 10 is
        // the gap. An icon at x = 10 would end at 34 and put the caption at 45.
        QCOMPARE(captionPlace.left(), icon.right() + 1 + 10);
        QCOMPARE(caption->text(), QStringLiteral("Zelvar Hotkey"));
        QCOMPARE(caption->font().pixelSize(), 17);
        QCOMPARE(caption->font().weight(), QFont::Bold);

        const QRect info = subject.placeOf(bar->findChild<QToolButton*>("infoButton"));
        const QRect minimise = subject.placeOf(bar->findChild<QToolButton*>("minimiseButton"));
        const QRect close = subject.placeOf(bar->findChild<QToolButton*>("closeButton"));
        QVERIFY(captionPlace.right() < info.left());
        QCOMPARE(minimise.left(), info.right() + 1);
        QCOMPARE(close.left(), minimise.right() + 1);
        // The page's last column is 399, so a right edge of at least 384 leaves at most 15 pixels
        // free beside the button.
        QVERIFY(close.right() >= 400 - 16);
        for (const QRect& item : {icon, captionPlace, info, minimise, close}) {
            // center() is in whole pixels, so items of odd and even height can differ by one
            // though both are centred.
            QVERIFY2(std::abs(item.center().y() - barPlace.center().y()) <= 1,
                     "every item of the bar is centred on it");
        }
        QCOMPARE(bar->findChild<QToolButton*>("closeButton")->iconSize(), QSize(20, 20));
        QCOMPARE(bar->findChild<QToolButton*>("infoButton")->iconSize(), QSize(25, 25));
        QVERIFY(bar->findChild<QToolButton*>("closeButton")->toolTip().isEmpty());
    }

    void coloursOfThePage() {
        AppUnderTest subject;
        const QImage picture = subject.picture();
        const QRect bar = subject.placeOf(subject.page().appBar());
        // Between the caption and the buttons there is only the bar.
        QCOMPARE(picture.pixel(200, bar.center().y()), kBarColour);
        // Two rows below the top edge, so the bar's colour must reach up there and not just fill
        // its middle.
        QCOMPARE(picture.pixel(200, 2), kBarColour);
        // The field ends at column 264, so this point is beside it; the next one is in the bottom
        // left corner, outside the margins of the rows.
        QCOMPARE(picture.pixel(300, 150), kPageBackground);
        QCOMPARE(picture.pixel(2, 198), kPageBackground);

        auto* caption = subject.page().appBar()->findChild<QLabel*>(QStringLiteral("titleText"));
        QVERIFY2(countNear(picture, subject.placeOf(caption), 0xFFFFFFFF, 8) > 30,
                 "the caption is written in white");
        const QRect icon = subject.placeOf(subject.page().appBar()->findChild<ImageWidget*>());
        QVERIFY2(countNear(picture, icon, 0xFFFFFFFF, 40) > 20, "the icon is drawn");
        // The icon covers 25 x 25 = 625 pixels; more than 100 of them must show the bar through
        // it, which an opaque background would prevent.
        QVERIFY2(countColour(picture, icon, kBarColour) > 100,
                 "the icon's background is see-through");
    }

    void rowsStartBelowTheBarWithTheirGaps() {
        AppUnderTest subject;
        const QRect bar = subject.placeOf(subject.page().appBar());
        const QRect hotkeyRow = subject.placeOf(subject.page().hotkeyRowPlace());
        QCOMPARE(hotkeyRow.left(), 10);
        QCOMPARE(hotkeyRow.top(), bar.bottom() + 1 + 10);

        // The two position checks would also hold for a row of no height, so the row must be shown
        // to take up room.
        QVERIFY(hotkeyRow.height() > 20);
        const QRect field = subject.placeOf(subject.page().testField());
        QCOMPARE(field.left(), 15);
        QCOMPARE(field.width(), 250);
        QCOMPARE(field.top(), hotkeyRow.bottom() + 1 + 10);

        const QRect button = subject.placeOf(subject.page().floatingButtonPlace());
        // On a page of 400 x 200 the last pixel is (399, 199), so the button ends at (383, 183)
        // with 16 pixels free on both sides.
        QCOMPARE(button.bottomRight(), QPoint(399 - 16, 199 - 16));
        QVERIFY2(!button.intersects(field), "the floating button leaves the test field free");
        QVERIFY(field.bottom() < 200);
    }

    void testFieldOutlineAndLabelFollowTheFocus() {
        AppUnderTest subject;
        HotkeyTestField* field = subject.page().testField();
        QLineEdit* edit = field->lineEdit();
        QVERIFY2(!edit->hasFocus(), "nothing has the focus at first");
        QVERIFY(edit->text().isEmpty());
        QVERIFY(!edit->isReadOnly());
        QCOMPARE(edit->echoMode(), QLineEdit::Normal);

        // outlineRect() is in the field's own coordinates; the shift brings it into those of the
        // picture.
        const QRect outline = field->outlineRect().translated(subject.placeOf(field).topLeft());
        const QPoint leftEdge(outline.left(), outline.center().y());
        // Sampled near the right end, because the label opens its gap near the left end of this
        // edge.
        const QPoint topEdge(outline.right() - 20, outline.top());
        QImage picture = subject.picture();
        QCOMPARE(picture.pixel(leftEdge), QRgb(0xFF858585));
        QCOMPARE(picture.pixel(topEdge), QRgb(0xFF858585));
        // The resting label lies inside, and the top edge is whole.
        const QRect labelGapArea(outline.left() + 12, outline.top(), 60, 1);
        QCOMPARE(countColour(picture, labelGapArea, 0xFF858585), 60);
        // Shrunk by 2 to keep off the outline. Its grey 0x85 is also 25 away from the label's
        // 0x9E, well beyond the tolerance of 10, so only the label can be counted.
        QVERIFY(countNear(picture, outline.adjusted(2, 2, -2, -2), 0xFF9E9E9E, 10) > 20);

        edit->setFocus();
        // Under Wine another test's new window can take the activation at any moment.
        QTRY_VERIFY(subject.activate() && edit->hasFocus());
        // The earlier image still shows the unfocused field.
        picture = subject.picture();
        QCOMPARE(picture.pixel(leftEdge), QRgb(0xFF3082C5));
        QCOMPARE(picture.pixel(topEdge), QRgb(0xFF3082C5));
        // The label has moved into a gap in the top edge, 4 px wider than it on both sides.
        QCOMPARE(countColour(picture, labelGapArea, 0xFF3082C5), 0);
        // The label starts at 12, so its gap starts at 8: the pixel at 7 must still be outline and
        // the one at 9 must not. The pixel at 8 itself is not checked.
        QCOMPARE(picture.pixel(outline.left() + 12 - 4 - 1, outline.top()), QRgb(0xFF3082C5));
        QVERIFY(picture.pixel(outline.left() + 12 - 4 + 1, outline.top()) != 0xFF3082C5);
        // Ten rows, from 6 above the top edge to 3 below it.
        QVERIFY2(countNear(picture, QRect(outline.left() + 12, outline.top() - 6, 100, 10),
                           0xFF9E9E9E, 10) > 10,
                 "the raised label straddles the top edge");

        QTest::keyClicks(edit, "hello");
        QCOMPARE(edit->text(), QStringLiteral("hello"));
        picture = subject.picture();
        QVERIFY2(countNear(picture, subject.placeOf(edit), 0xFFFFFFFF, 8) > 20,
                 "typed text is white");
        QCOMPARE(edit->style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, edit), 2);
    }

    void labelStaysRaisedWhileTheFieldHoldsText() {
        AppUnderTest subject;
        HotkeyTestField* field = subject.page().testField();
        // The text is set without focus, so the text alone has to raise the label.
        field->lineEdit()->setText(QStringLiteral("ß"));
        QVERIFY(!field->lineEdit()->hasFocus());
        QVERIFY(field->isLabelRaised());
        const QRect outline = field->outlineRect().translated(subject.placeOf(field).topLeft());
        // The outline keeps its unfocused grey here, so a count of 0 over these 60 pixels means
        // the edge is open where the label sits.
        QCOMPARE(countColour(subject.picture(), QRect(outline.left() + 12, outline.top(), 60, 1),
                             0xFF858585),
                 0);
    }

    void targetHandleFollowsItsControl() {
        AppUnderTest subject;
        const auto rectangle = subject.page().testFieldTarget().rectangle();
        QVERIFY(rectangle.has_value());
        QCOMPARE(*rectangle, subject.placeOf(subject.page().testField()));
        auto* recorder = subject.page().findChild<QWidget*>("hotkeyRecorderField");
        QCOMPARE(subject.page().hotkeyFieldTarget().rectangle(),
                 std::optional<QRect>(subject.placeOf(recorder)));
        QCOMPARE(subject.page().runButtonTarget().rectangle(),
                 std::optional<QRect>(subject.placeOf(
                     subject.page().findChild<QWidget*>("runHotkeyListenerButton"))));
        // The same handle must stop giving a rectangle once its control is hidden, rather than
        // return the last place.
        subject.page().testField()->hide();
        QVERIFY(!subject.page().testFieldTarget().rectangle().has_value());
    }

    // A hotkey file far too long to be read at start is said once the page is up.
    void aHotkeyFileTooLongAtStartIsSaid() {
        // The false round is the counterpart: it shows that the notice comes from the flag and not
        // from each start.
        for (const bool tooLong : {false, true}) {
            StateFileTasks::setStartupHotkeyFileTooLong(tooLong);
            AppUnderTest subject;
            QStringList notices;
            // Connected before the window is shown, so a notice sent while it comes up is recorded
            // too.
            QObject::connect(&subject.notices(), &zelvar::gui::NoticeHost::noticeShown,
                             [&](const QString& message) { notices << message; });
            subject.window->show();
            QVERIFY(QTest::qWaitForWindowExposed(subject.window.get(), kShownWithin));
            if (tooLong) {
                QTRY_COMPARE(notices, QStringList{StateFileTasks::kHotkeyFileTooLongNotice});
            } else {
                // A missing notice cannot be waited for; without this pause the check would pass
                // before a late one had its chance.
                QTest::qWait(100);
                QCOMPARE(notices, QStringList{});
            }
        }
        // The flag is static state, so it would otherwise carry over to windows built later in
        // this process.
        StateFileTasks::setStartupHotkeyFileTooLong(false);
    }
};

// The class with Q_OBJECT is defined in this .cpp, so its generated moc code has to be included
// here, after the class.
QTEST_MAIN(HomePageTest)
#include "HomePageTest.moc"
