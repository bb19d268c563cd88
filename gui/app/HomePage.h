#pragma once

#include <QWidget>
#include <vector>

#include "common/TargetHandle.h"
#include "tutorial/TutorialStep.h"

namespace zelvar::gui {

class DraggableAppBar;
class HotkeyTestField;
class WindowControl;

// The program's one page: its own title bar, the hotkey row, the test field, and the floating
// start/stop button in the bottom-right corner, which stays above a notice while one is shown.
class HomePage : public QWidget {
    Q_OBJECT
public:
    explicit HomePage(WindowControl& window, QWidget* parent);

    DraggableAppBar* appBar() const { return appBar_; }
    // Where the hotkey row goes, 10 px from the left below a 10 px gap.
    QWidget* hotkeyRowPlace() const { return hotkeyRowPlace_; }
    // Where the floating start/stop button goes.
    QWidget* floatingButtonPlace() const { return floatingButtonPlace_; }
    HotkeyTestField* testField() const { return testField_; }

    TargetHandle& hotkeyFieldTarget() { return hotkeyFieldTarget_; }
    TargetHandle& runButtonTarget() { return runButtonTarget_; }
    TargetHandle& testFieldTarget() { return testFieldTarget_; }
    const std::vector<TutorialStep>& tutorialSteps() const { return tutorialSteps_; }

    static inline constexpr int kFloatingButtonSide = 56;
    static inline constexpr int kFloatingButtonMargin = 16;
    // The end of the tutorial could not be recorded: it will show again at the next start.
    static inline const QString kTutorialNotSavedNotice =
        QStringLiteral("Could not save that the tour was seen: ");

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void placeFloatingButton();
    void checkNewUser();

    DraggableAppBar* appBar_;
    QWidget* hotkeyRowPlace_;
    HotkeyTestField* testField_;
    QWidget* floatingButtonPlace_;
    int noticeHeight_ = 0;
    std::vector<TutorialStep> tutorialSteps_;
    // The controls Tab goes through, in order.
    std::vector<QWidget*> tabOrder_;
    TargetHandle hotkeyFieldTarget_;
    TargetHandle runButtonTarget_;
    TargetHandle testFieldTarget_;
};

}  // namespace zelvar::gui
