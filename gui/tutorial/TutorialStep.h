#pragma once

#include <QColor>
#include <QString>

namespace zelvar::gui {

class TargetHandle;

// The shape of the hole that a tutorial step cuts into its dimming.
enum class HighlightShape { Rectangle, RoundedRectangle };

// One step of the tutorial: the control it shows, the card's text, and how the rest is dimmed.
struct TutorialStep {
    const TargetHandle* target;
    QString content;  // the text of the step's card
    QColor dimColor;
    qreal cornerRadius;
    HighlightShape shape;
};

}  // namespace zelvar::gui
