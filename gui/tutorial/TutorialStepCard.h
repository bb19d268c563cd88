#pragma once

#include <QRect>
#include <QWidget>

namespace zelvar::gui {

// A tutorial step's card, laid out against the window's size: a row near the top with the step's
// text on a dark box and a "Next" button beside it. The card takes no pointer input; clicks
// go to the layer beneath it.
class TutorialStepCard : public QWidget {
    Q_OBJECT
public:
    TutorialStepCard(const QString& text, QWidget* parent = nullptr);

    const QString& text() const { return text_; }

    struct Places {
        QRect textBox;
        QRect nextButton;
    };
    // Where the text box and the button lie in a window of `size`.
    Places placesFor(QSize size) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont textFont() const;
    QFont buttonFont() const;

    QString text_;
};

}  // namespace zelvar::gui
