#include <windows.h>

#include <QThread>
#include <QWinEventNotifier>

#include "app/WindowClaim.h"

namespace zelvar::gui {

namespace {

std::wstring kernelObjectName(const QString& kind, const QString& name) {
    // The session's own namespace: the user's windows of this session share it.
    return (QStringLiteral("Local\\zelvar-hotkey-") + kind + QLatin1Char('-') + name)
        .toStdWString();
}

// A window that holds the folder may still be starting: it makes its event within moments.
bool askToComeForward(const std::wstring& eventName) {
    constexpr int kTries = 50;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        if (HANDLE forward = OpenEventW(EVENT_MODIFY_STATE, FALSE, eventName.c_str())) {
            // Started by the user, this process may bring a window to the foreground: the open
            // window may too, for this request.
            AllowSetForegroundWindow(ASFW_ANY);
            SetEvent(forward);
            CloseHandle(forward);
            return true;
        }
        QThread::msleep(40);
    }
    return false;
}

}  // namespace

struct WindowClaim::Hold {
    HANDLE mutex = nullptr;
    HANDLE forward = nullptr;

    ~Hold() {
        if (forward != nullptr) {
            CloseHandle(forward);
        }
        if (mutex != nullptr) {
            CloseHandle(mutex);
        }
    }
};

WindowClaim::WindowClaim(std::unique_ptr<Hold> hold) : hold_(std::move(hold)) {
    auto* notifier = new QWinEventNotifier(hold_->forward, this);
    connect(notifier, &QWinEventNotifier::activated, this, [this] { emit comeForwardAsked(); });
}

WindowClaim::~WindowClaim() = default;

WindowClaim::Taken WindowClaim::take(const QString& stateFolder) {
    Taken taken;
    const QString name = nameFor(stateFolder);
    auto hold = std::make_unique<Hold>();
    // The mutex is the claim; the system closes it with the process, however it ends.
    hold->mutex =
        CreateMutexW(nullptr, FALSE, kernelObjectName(QStringLiteral("window"), name).c_str());
    if (hold->mutex == nullptr) {
        taken.problem =
            QStringLiteral("could not make the window's mutex (error %1)").arg(GetLastError());
        return taken;
    }
    const std::wstring eventName = kernelObjectName(QStringLiteral("forward"), name);
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        taken.anotherWindowOpen = true;
        if (!askToComeForward(eventName)) {
            taken.problem = QStringLiteral("the open window did not answer");
        }
        return taken;
    }
    // Auto-reset: each request wakes the window once.
    hold->forward = CreateEventW(nullptr, FALSE, FALSE, eventName.c_str());
    if (hold->forward == nullptr) {
        taken.problem =
            QStringLiteral("could not make the window's event (error %1)").arg(GetLastError());
        return taken;
    }
    taken.claim.reset(new WindowClaim(std::move(hold)));
    return taken;
}

}  // namespace zelvar::gui
