#include "Win32KeyboardLayer.h"

#include <windows.h>
#include <wtsapi32.h>

#include <algorithm>

#include "ExitCode.h"
#include "HotkeyCombination.h"
#include "ListenerFailure.h"
#include "ListenerRemarks.h"
#include "PlatformKeyboard.h"
#include "Win32InputBatch.h"

namespace zelvar::listener {

namespace {

constexpr wchar_t kListenerWindowClass[] = L"ZelvarQuorvelListener";
constexpr UINT kHandOverMessage = WM_APP + 1;
constexpr UINT kSendKeptKeysMessage = WM_APP + 2;
// An unassigned virtual key: pressed before Alt or the Windows key is let go, it keeps their
// release from opening the focused window's menu or the Start menu.
constexpr WORD kNeutralKey = 0xE8;
// Marks the last key of a typing, so that the hook knows when it has gone through.
constexpr ULONG_PTR kEndOfTyping = 0x5A17C0DE;
// How long the keys typed after a press that fired may wait for its typing to come through.
constexpr auto kLongestTyping = std::chrono::milliseconds(1000);
// The hook's health: looked at every second; a key marked as its test goes out after a quiet
// 5 s with no call of the hook, and must be back within 2 s (Windows gives a hook at most 1 s).
constexpr UINT_PTR kHookHealthTimer = 1;
constexpr UINT kHookHealthPeriodMs = 1000;
constexpr auto kHookTestInterval = std::chrono::seconds(5);
constexpr auto kHookTestBound = std::chrono::seconds(2);
constexpr ULONG_PTR kHookTestMark = 0x5A177E57;

constexpr state::ModifierKey kModifiers[] = {state::ModifierKey::Ctrl, state::ModifierKey::Shift,
                                             state::ModifierKey::Alt, state::ModifierKey::Meta};

Win32KeyboardLayer* activeLayer = nullptr;

std::uint32_t physicalKey(std::uint32_t virtualKey, bool extended) {
    return virtualKey | (extended ? 0x10000u : 0u);
}

LRESULT CALLBACK keyboardHook(int code, WPARAM message, LPARAM data) {
    if (code == HC_ACTION && activeLayer != nullptr) {
        const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(data);
        const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
        activeLayer->onHookCalled();
        // The hook's own test reaches no window.
        if ((key->flags & LLKHF_INJECTED) != 0 && key->dwExtraInfo == kHookTestMark) {
            return 1;
        }
        // What the listener types itself passes untouched.
        if ((key->flags & LLKHF_INJECTED) == 0) {
            if (activeLayer->onKey(key->vkCode, key->scanCode, (key->flags & LLKHF_EXTENDED) != 0,
                                   down)) {
                return 1;
            }
        } else if (!down && key->dwExtraInfo == kEndOfTyping) {
            activeLayer->onTypingThrough();
        }
    }
    return CallNextHookEx(nullptr, code, message, data);
}

LRESULT CALLBACK listenerWindowProcedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (activeLayer != nullptr) {
        switch (message) {
            case kHandOverMessage:
                activeLayer->wakeForHandOver();
                return 0;
            case WM_TIMER:
                if (w == kHookHealthTimer) {
                    activeLayer->checkHook();
                    return 0;
                }
                break;
            case WM_POWERBROADCAST:
                if (w == PBT_APMRESUMEAUTOMATIC || w == PBT_APMRESUMESUSPEND) {
                    activeLayer->onSystemChange(HookHealth::Reason::Resumed);
                }
                return TRUE;
            case WM_WTSSESSION_CHANGE:
                if (w == WTS_SESSION_UNLOCK || w == WTS_CONSOLE_CONNECT ||
                    w == WTS_REMOTE_CONNECT || w == WTS_SESSION_LOGON) {
                    activeLayer->onSystemChange(HookHealth::Reason::SessionChanged);
                }
                return 0;
            default:
                break;
        }
    }
    return DefWindowProcW(window, message, w, l);
}

// Whether the program of `process` (0: this one) runs as administrator. Unknown counts as no.
bool runsElevated(DWORD process) {
    const HANDLE handle = process == 0
                              ? GetCurrentProcess()
                              : OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process);
    if (handle == nullptr) {
        return false;
    }
    bool elevated = false;
    HANDLE token = nullptr;
    if (OpenProcessToken(handle, TOKEN_QUERY, &token)) {
        TOKEN_ELEVATION elevation{};
        DWORD size = 0;
        elevated =
            GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size) &&
            elevation.TokenIsElevated != 0;
        CloseHandle(token);
    }
    if (process != 0) {
        CloseHandle(handle);
    }
    return elevated;
}

// A message-only window gets no broadcasts: resume and session changes are asked for by name.
// Looked up at run time, as older systems and Wine may lack them; the session's from System32
// only.
void askForSystemChanges(HWND window) {
    using ResumeNotification = HANDLE(WINAPI*)(HANDLE, DWORD);
    if (const HMODULE user = GetModuleHandleW(L"user32.dll")) {
        if (const auto registerResume =
                reinterpret_cast<ResumeNotification>(reinterpret_cast<void*>(
                    GetProcAddress(user, "RegisterSuspendResumeNotification")))) {
            registerResume(window, DEVICE_NOTIFY_WINDOW_HANDLE);
        }
    }
    using SessionNotification = BOOL(WINAPI*)(HWND, DWORD);
    if (const HMODULE sessions =
            LoadLibraryExW(L"wtsapi32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {
        if (const auto registerSession =
                reinterpret_cast<SessionNotification>(reinterpret_cast<void*>(
                    GetProcAddress(sessions, "WTSRegisterSessionNotification")))) {
            registerSession(window, NOTIFY_FOR_THIS_SESSION);
        }
    }
}

std::wstring wide(const std::string& utf8) {
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(),
                        length);
    return text;
}

// RegisterHotKey can say whether another program owns a plain combination: one key with at most
// one of each modifier. Combinations it cannot express are nobody's.
bool registeredElsewhere(const HotkeyCombination& combination) {
    if (combination.keys.size() != 1) {
        return false;
    }
    UINT modifiers = MOD_NOREPEAT;
    for (const state::ModifierKey modifier : combination.modifiers) {
        const UINT flag = modifier == state::ModifierKey::Ctrl    ? MOD_CONTROL
                          : modifier == state::ModifierKey::Shift ? MOD_SHIFT
                          : modifier == state::ModifierKey::Alt   ? MOD_ALT
                                                                  : MOD_WIN;
        if ((modifiers & flag) != 0) {
            return false;
        }
        modifiers |= flag;
    }
    const Win32KeyMatch match = keyEventsOf(combination.keys.front());
    if (match.empty()) {
        return false;
    }
    constexpr int kProbeId = 0x5A17;
    if (RegisterHotKey(nullptr, kProbeId, modifiers, match.front().virtualKey)) {
        UnregisterHotKey(nullptr, kProbeId);
        return false;
    }
    return GetLastError() == ERROR_HOTKEY_ALREADY_REGISTERED;
}

// A tap of the neutral key whose release tells the hook that a typing has gone through.
void appendEndOfTyping(Win32InputBatch& batch) {
    batch.send(kNeutralKey, true);
    batch.sendMarked(kNeutralKey, false, kEndOfTyping);
}

// How many of the batch's events the system took.
std::size_t sendAll(Win32InputBatch& batch) {
    if (batch.empty()) {
        return 0;
    }
    return SendInput(static_cast<UINT>(batch.inputs().size()), batch.inputs().data(),
                     sizeof(INPUT));
}

}  // namespace

Win32KeyboardLayer::~Win32KeyboardLayer() {
    // Ended at a press without typing (a newer listener took over): what was kept still reaches
    // the window.
    if (session_) {
        Win32InputBatch batch(scanCodes_, text_);
        {
            std::lock_guard lock(mutex_);
            session_->dropText();
            session_->play(session_->log().size(), systemKeys(), batch);
            session_->stopHolding();
        }
        sendAll(batch);
    }
    if (hookThread_.joinable()) {
        PostThreadMessageW(hookThreadId_, WM_QUIT, 0, 0);
        hookThread_.join();
    }
    activeLayer = nullptr;
}

namespace {

// The platform keys of a key of the hotkey: each virtual key with or without its extended flag
// (a modifier's side is in its code, its flag says nothing more).
std::vector<PlatformKeyLocation> locateKey(const state::Key& key) {
    std::vector<PlatformKeyLocation> locations;
    for (const Win32KeyEvent& event : keyEventsOf(key)) {
        if (event.extended != Win32KeyEvent::Extended::Yes) {
            locations.push_back({physicalKey(event.virtualKey, false)});
        }
        if (event.extended != Win32KeyEvent::Extended::No &&
            !std::holds_alternative<state::ModifierKey>(key)) {
            locations.push_back({physicalKey(event.virtualKey, true)});
        }
    }
    return locations;
}

}  // namespace

void Win32KeyboardLayer::takeHotkey(const std::string& hotkey) {
    hotkey_ = hotkey;
    const HotkeyCombination combination = parseHotkeyCombination(hotkey);
    SessionKeys keys;
    for (const state::ModifierKey modifier : kModifiers) {
        for (const std::uint32_t virtualKey : modifierKeys(modifier)) {
            keys.modifierKeys.insert(physicalKey(virtualKey, false));
            if (modifier == state::ModifierKey::Alt || modifier == state::ModifierKey::Meta) {
                keys.menuKeys.insert(physicalKey(virtualKey, false));
            }
        }
    }
    keys.neutralKey = kNeutralKey;
    keys.repeatsHeldKeys = true;  // a held key's repeats come as presses, and go on as such
    session_ = std::make_unique<KeySession>(
        planKeyMatcher(planHotkeyTriggers(combination), locateKey), std::move(keys));
    if (registeredElsewhere(combination)) {
        throw hotkeyInUseFailure(hotkey);
    }

    activeLayer = this;
    hookThread_ = std::thread(&Win32KeyboardLayer::runHookThread, this, wide(hotkey));
    std::unique_lock lock(mutex_);
    fired_.wait(lock, [this] { return hookReady_ || !hookFailure_.empty(); });
    if (!hookFailure_.empty()) {
        throw ListenerFailure(kDisplayUnavailable, hookFailure_);
    }
}

void Win32KeyboardLayer::runHookThread(std::wstring windowTitle) {
    hookThreadId_ = GetCurrentThreadId();
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = listenerWindowProcedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kListenerWindowClass;
    RegisterClassW(&windowClass);
    // A window of no size and no screen, found by newer listeners through its title: the hotkey.
    const HWND window = CreateWindowExW(0, kListenerWindowClass, windowTitle.c_str(), 0, 0, 0, 0, 0,
                                        HWND_MESSAGE, nullptr, instance, nullptr);
    const HHOOK hook = SetWindowsHookExW(WH_KEYBOARD_LL, keyboardHook, instance, 0);
    hook_ = hook;
    {
        std::lock_guard lock(mutex_);
        if (hook == nullptr || window == nullptr) {
            hookFailure_ =
                "cannot watch the keyboard (error " + std::to_string(GetLastError()) + ")";
        } else {
            hookReady_ = true;
            listenerWindow_ = window;
        }
    }
    fired_.notify_all();
    if (hook == nullptr || window == nullptr) {
        return;
    }
    // Before the first message: the hook is called from this loop.
    hookHealth_.emplace(std::chrono::steady_clock::now(), kHookTestInterval, kHookTestBound);
    elevatedWarning_.emplace(runsElevated(0));
    askForSystemChanges(window);
    SetTimer(window, kHookHealthTimer, kHookHealthPeriodMs, nullptr);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.hwnd == nullptr && message.message == kSendKeptKeysMessage) {
            sendKeptKeys();
            continue;
        }
        DispatchMessageW(&message);
    }
    UnhookWindowsHookEx(static_cast<HHOOK>(hook_));
    DestroyWindow(window);
}

void Win32KeyboardLayer::onHookCalled() {
    hookHealth_->onHookCalled(std::chrono::steady_clock::now());
}

void Win32KeyboardLayer::checkHook() {
    bool quiet = false;
    {
        std::lock_guard lock(mutex_);
        quiet = !session_->holding() && session_->log().empty() && !session_->matcher().anyDown();
    }
    act(hookHealth_->onTick(std::chrono::steady_clock::now(), quiet));
    lookAtTheForeground();
}

void Win32KeyboardLayer::lookAtTheForeground() {
    const HWND front = GetForegroundWindow();
    if (front == static_cast<HWND>(lastForeground_)) {
        return;
    }
    lastForeground_ = front;
    DWORD process = 0;
    GetWindowThreadProcessId(front, &process);
    const bool elevated = front != nullptr && process != 0 && runsElevated(process);
    if (elevatedWarning_->onForeground({reinterpret_cast<std::uintptr_t>(front), elevated})) {
        say(state::kElevatedWindowRemark);
    }
}

void Win32KeyboardLayer::onSystemChange(HookHealth::Reason reason) {
    act(hookHealth_->onSystemChange(reason, std::chrono::steady_clock::now()));
}

void Win32KeyboardLayer::act(const HookHealth::Step& step) {
    if (step.sendSelfTest) {
        // An unassigned key, which does nothing in a window should the hook be gone.
        Win32InputBatch test(scanCodes_, text_);
        test.sendMarked(kNeutralKey, true, kHookTestMark);
        test.sendMarked(kNeutralKey, false, kHookTestMark);
        if (sendAll(test) != test.inputs().size()) {
            hookHealth_->onSelfTestRefused(std::chrono::steady_clock::now());
        }
    }
    if (step.installAgain) {
        installHookAgain(*step.installAgain);
    }
}

// What the hook knew lives in the layer, not in the hook: nothing is lost with the old one.
void Win32KeyboardLayer::installHookAgain(HookHealth::Reason reason) {
    const HHOOK hook =
        SetWindowsHookExW(WH_KEYBOARD_LL, keyboardHook, GetModuleHandleW(nullptr), 0);
    if (hook == nullptr) {
        say("Could not put the keyboard hook in again (" + std::string(describe(reason)) +
            "): error " + std::to_string(GetLastError()) + ".");
        return;
    }
    // Already gone when the system removed it: the answer does not matter.
    UnhookWindowsHookEx(static_cast<HHOOK>(hook_));
    hook_ = hook;
    say("Keyboard hook put in again: " + std::string(describe(reason)) + ".");
}

void Win32KeyboardLayer::say(const std::string& line) {
    reports_.line(state::kListenerLinePrefix + line);
}

// Older listeners with this hotkey wake as at a press, read the state files and end. The hooks
// of both see keys meanwhile; the newest hook is asked first and keeps the hotkey's.
void Win32KeyboardLayer::confirmTakeover() {
    const std::wstring title = wide(hotkey_);
    for (HWND older = nullptr;
         (older = FindWindowExW(HWND_MESSAGE, older, kListenerWindowClass, title.c_str()));) {
        if (older != static_cast<HWND>(listenerWindow_)) {
            PostMessageW(older, kHandOverMessage, 0, 0);
        }
    }
}

KeyboardWake Win32KeyboardLayer::waitForHotkey() {
    std::unique_lock lock(mutex_);
    fired_.wait(lock, [this] { return pendingPresses_ > 0 || handOverPending_; });
    if (handOverPending_) {
        handOverPending_ = false;
        return KeyboardWake{KeyboardWake::Reason::TakenOver, {}};
    }
    --pendingPresses_;
    return {};
}

void Win32KeyboardLayer::wakeForHandOver() {
    {
        std::lock_guard lock(mutex_);
        handOverPending_ = true;
    }
    fired_.notify_all();
}

int Win32KeyboardLayer::modifiersDown(state::ModifierKey modifier) const {
    int count = 0;
    for (const std::uint32_t virtualKey : modifierKeys(modifier)) {
        count += session_->matcher().isDown(physicalKey(virtualKey, false)) ? 1 : 0;
    }
    return count;
}

SystemKeys Win32KeyboardLayer::systemKeys() const {
    return {session_->windowDown(), {}, std::nullopt};
}

bool Win32KeyboardLayer::onKey(std::uint32_t virtualKey, std::uint32_t scanCode, bool extended,
                               bool down) {
    // Some systems report a modifier by its shared code; the extended flag tells its side.
    if (virtualKey == VK_CONTROL) {
        virtualKey = extended ? VK_RCONTROL : VK_LCONTROL;
    } else if (virtualKey == VK_MENU) {
        virtualKey = extended ? VK_RMENU : VK_LMENU;
    } else if (virtualKey == VK_SHIFT) {
        virtualKey = VK_LSHIFT;
    }
    // Left and right modifiers have codes of their own; their extended flag says nothing more.
    const bool isModifierCode = virtualKey >= VK_LSHIFT && virtualKey <= VK_RMENU;
    const bool isWindowsKey = virtualKey == VK_LWIN || virtualKey == VK_RWIN;
    const PlatformKey key = physicalKey(virtualKey, extended && !isModifierCode && !isWindowsKey);
    bool fire = false;
    bool maskMenu = false;
    bool keep = true;
    bool givenUp = false;
    Win32InputBatch passOnNow(scanCodes_, text_);  // a held-back key, then what broke it
    {
        std::lock_guard lock(mutex_);
        scanCodes_[key] = scanCode;
        // A typing that never comes through (the system dropped it, or the listener is stuck)
        // must not keep the keyboard from the person: after a moment, what was kept goes on,
        // this event behind it.
        if (session_->holding() &&
            std::chrono::steady_clock::now() - typingSince_ > kLongestTyping) {
            session_->stopHolding();
            session_->dropText();
            givenUp = !session_->log().empty();
        }
        const bool waiting = session_->holding() || !session_->log().empty();
        switch (session_->onKey(key, down).verdict) {
            case KeyVerdict::Pass:
                keep = waiting;
                break;
            case KeyVerdict::Swallow:
            case KeyVerdict::HoldBack:
                break;
            case KeyVerdict::PassHeldBackFirst:
                // The held-back press goes on first, then this event (its own release, when it
                // was let go alone), in the order they came.
                if (!waiting) {
                    session_->play(session_->log().size(), systemKeys(), passOnNow);
                }
                break;
            case KeyVerdict::Fire:
                fire = true;
                ++pendingPresses_;
                if (!waiting) {
                    typingSince_ = std::chrono::steady_clock::now();
                }
                maskMenu = modifiersDown(state::ModifierKey::Alt) +
                               modifiersDown(state::ModifierKey::Meta) >
                           0;
                break;
        }
    }
    if (givenUp) {
        PostThreadMessageW(hookThreadId_, kSendKeptKeysMessage, 0, 0);
    }
    sendAll(passOnNow);
    if (!fire) {
        return keep;
    }
    // The window saw Alt or the Windows key go down, and will see it come up, but not the key
    // kept from it in between: a neutral key there, sent before the person can let go, keeps that
    // release from opening the window's menu bar or the Start menu.
    if (maskMenu) {
        Win32InputBatch neutral(scanCodes_, text_);
        neutral.send(kNeutralKey, true);
        neutral.send(kNeutralKey, false);
        sendAll(neutral);
    }
    fired_.notify_all();
    return true;
}

// The typing has gone through. Keys kept since it was sent go on now, behind it; the keyboard
// is the window's again once a typing goes through with nothing kept meanwhile.
void Win32KeyboardLayer::onTypingThrough() {
    std::lock_guard lock(mutex_);
    const std::vector<LoggedKey>& log = session_->log();
    if (log.empty() && pendingPresses_ == 0) {
        session_->stopHolding();
        return;
    }
    if (!log.empty() && !log.front().typesText) {
        // Sent once this key has gone through: a key sent from inside the hook may overtake it.
        PostThreadMessageW(hookThreadId_, kSendKeptKeysMessage, 0, 0);
    }
}

// The kept key events up to the next press that fired meanwhile, whose typing takes the rest.
void Win32KeyboardLayer::sendKeptKeys() {
    Win32InputBatch batch(scanCodes_, text_);
    {
        std::lock_guard lock(mutex_);
        const std::vector<LoggedKey>& log = session_->log();
        if (log.empty() || log.front().typesText) {
            return;
        }
        const std::size_t length = session_->lengthBeforeNextText();
        const bool all = length == log.size();
        session_->play(length, systemKeys(), batch);
        if (all && session_->holding()) {
            appendEndOfTyping(batch);
            typingSince_ = std::chrono::steady_clock::now();
        }
    }
    sendAll(batch);
}

// The modifiers the window holds are let go first, so that the text arrives as text and not as
// a shortcut, and go down again after it; what the person did meanwhile follows. The typing's
// last key tells the hook when it has gone through.
void Win32KeyboardLayer::typeText(std::u32string_view text) {
    std::unique_lock lock(mutex_);
    text_ = text;
    Win32InputBatch batch(scanCodes_, text_);
    session_->textFirst();
    // A fired modifier (the last key of "ctrl + shift") the window never saw go down goes down
    // after the text, since its release is the window's.
    std::vector<PlatformKey> fired;
    for (const state::ModifierKey modifier : kModifiers) {
        for (const std::uint32_t virtualKey : modifierKeys(modifier)) {
            const PlatformKey key = physicalKey(virtualKey, false);
            if (session_->windowDown().count(key) == 0 && session_->matcher().isDown(key)) {
                fired.push_back(key);
            }
        }
    }
    session_->pressAfterText(fired);
    const std::size_t length = session_->lengthBeforeNextText();
    const bool all = length == session_->log().size();
    session_->play(length, systemKeys(), batch);
    if (all) {
        appendEndOfTyping(batch);
    }
    typingSince_ = std::chrono::steady_clock::now();
    lock.unlock();
    if (sendAll(batch) != batch.inputs().size()) {
        typingRefused();
    }
}

// The system refuses a typing for a moment (the sign-in screen, a program that blocks input) or
// for a window (one whose program runs as administrator): the listener goes on, and the keys
// kept meanwhile go on now rather than waiting for a typing that will not come through.
void Win32KeyboardLayer::typingRefused() {
    const auto front = reinterpret_cast<std::uintptr_t>(GetForegroundWindow());
    std::lock_guard lock(mutex_);
    session_->stopHolding();
    session_->dropText();
    if (!session_->log().empty()) {
        PostThreadMessageW(hookThreadId_, kSendKeptKeysMessage, 0, 0);
    }
    if (refusalsSaid_.onTypingRefused(front)) {
        say(state::kTypingRefusedRemark);
    }
}

std::unique_ptr<KeyboardLayer> makePlatformKeyboard(std::u32string, ReportLines&,
                                                    ReportLines& reports) {
    return std::make_unique<Win32KeyboardLayer>(reports);
}

}  // namespace zelvar::listener
