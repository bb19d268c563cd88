#pragma once

#include <QObject>
#include <QString>
#include <memory>

namespace zelvar::gui {

// One window per state folder: the first start holds the folder's claim, and a later start with
// the same folder asks that window to come forward instead of opening a second one, which would
// disagree with it about the hotkey and the listener. The claim goes with the process, however
// it ends.
class WindowClaim : public QObject {
    Q_OBJECT
public:
    struct Taken {
        std::unique_ptr<WindowClaim> claim;  // ours: no other window holds the folder
        bool anotherWindowOpen = false;      // asked to come forward
        QString problem;  // why no claim could be had (the window opens all the same)
    };

    // `stateFolder`: the state folder's path.
    static Taken take(const QString& stateFolder);
    ~WindowClaim() override;

    static inline const QString kAlreadyOpenLine =
        QStringLiteral("Zelvar Hotkey is already open for this folder: its window comes forward.");

signals:
    // A later start with the same folder asks for the window.
    void comeForwardAsked();

private:
    struct Hold;
    explicit WindowClaim(std::unique_ptr<Hold> hold);
    // The same folder gives the same name, whichever path leads to it.
    static QString nameFor(const QString& stateFolder);

    std::unique_ptr<Hold> hold_;
};

}  // namespace zelvar::gui
