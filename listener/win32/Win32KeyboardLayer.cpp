#include "Win32KeyboardLayer.h"

#include <windows.h>

#include <algorithm>

#include "ExitCode.h"
#include "HotkeyCombination.h"
#include "ListenerFailure.h"
#include "PlatformKeyboard.h"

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
    if (message == kHandOverMessage && activeLayer != nullptr) {
        activeLayer->wakeForHandOver();
        return 0;
    }
    return DefWindowProcW(window, message, w, l);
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

INPUT keyInput(WORD virtualKey, bool up, ULONG_PTR marker = 0) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    input.ki.dwExtraInfo = marker;
    if (virtualKey == VK_RCONTROL || virtualKey == VK_RMENU || virtualKey == VK_LWIN ||
        virtualKey == VK_RWIN) {
        input.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
    }
    return input;
}

// A key as the keyboard sent it, to be passed on later.
INPUT replayedInput(std::uint32_t virtualKey, std::uint32_t scanCode, bool extended, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = static_cast<WORD>(virtualKey);
    input.ki.wScan = static_cast<WORD>(scanCode);
    input.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (extended ? KEYEVENTF_EXTENDEDKEY : 0);
    return input;
}

// A tap of the neutral key whose release tells the hook that a typing has gone through.
void appendEndOfTyping(std::vector<INPUT>& inputs) {
    inputs.push_back(keyInput(kNeutralKey, false));
    inputs.push_back(keyInput(kNeutralKey, true, kEndOfTyping));
}

INPUT unicodeInput(WCHAR unit, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wScan = unit;
    input.ki.dwFlags = KEYEVENTF_UNICODE | (up ? KEYEVENTF_KEYUP : 0);
    return input;
}

}  // namespace

Win32KeyboardLayer::~Win32KeyboardLayer() {
    // Ended at a press without typing (a newer listener took over): what was kept still reaches
    // the window.
    std::vector<INPUT> inputs;
    {
        std::lock_guard lock(mutex_);
        for (const KeptKey& kept : kept_) {
            if (!kept.typesText) {
                passOn(kept, inputs);
            }
        }
        kept_.clear();
        typing_ = false;
    }
    if (!inputs.empty()) {
        SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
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
    matcher_ =
        std::make_unique<KeyMatcher>(planKeyMatcher(planHotkeyTriggers(combination), locateKey));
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
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.hwnd == nullptr && message.message == kSendKeptKeysMessage) {
            sendKeptKeys();
            continue;
        }
        DispatchMessageW(&message);
    }
    UnhookWindowsHookEx(hook);
    DestroyWindow(window);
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
        count += matcher_->isDown(physicalKey(virtualKey, false)) ? 1 : 0;
    }
    return count;
}

bool Win32KeyboardLayer::onKey(std::uint32_t virtualKey, std::uint32_t scanCode, bool extended,
                               bool down) {
    const std::uint32_t reportedKey = virtualKey;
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
    const PhysicalKey key = physicalKey(virtualKey, extended && !isModifierCode && !isWindowsKey);
    bool fire = false;
    bool maskMenu = false;
    bool keep = true;
    std::vector<INPUT> passOnNow;  // a held-back key, then the event that broke its combination
    bool givenUp = false;
    {
        std::lock_guard lock(mutex_);
        const KeptKey event{reportedKey, scanCode, extended, !down, key};
        // A typing that never comes through (the system dropped it, or the listener is stuck)
        // must not keep the keyboard from the person: after a moment, what was kept goes on,
        // this event behind it.
        if (typing_ && std::chrono::steady_clock::now() - typingSince_ > kLongestTyping) {
            typing_ = false;
            givenUp = true;
            std::erase_if(kept_, [](const KeptKey& kept) { return kept.typesText; });
        }
        // While ß is still to come, what belongs to the window waits behind it.
        const auto waiting = [&] { return typing_ || (givenUp && !kept_.empty()); };
        const auto toWindow = [&](const KeptKey& kept) {
            if (waiting()) {
                kept_.push_back(kept);
            } else {
                passOn(kept, passOnNow);
            }
        };
        switch (matcher_->onKey(key, down).verdict) {
            case KeyVerdict::Pass:
                if (waiting()) {
                    kept_.push_back(event);
                } else {
                    keep = false;
                    noteGivenToWindow(key, !down);
                }
                break;
            case KeyVerdict::Swallow:
                break;
            case KeyVerdict::HoldBack:
                heldBack_ = HeldBackKey{key, reportedKey, scanCode, extended};
                break;
            case KeyVerdict::PassHeldBackFirst:
                // The held-back press goes on first, then this event (its own release, when it
                // was let go alone), in the order they came.
                toWindow(KeptKey{heldBack_->virtualKey, heldBack_->scanCode, heldBack_->extended,
                                 false, heldBack_->key});
                toWindow(event);
                heldBack_.reset();
                break;
            case KeyVerdict::Fire:
                heldBack_.reset();
                fire = true;
                ++pendingPresses_;
                if (typing_) {
                    kept_.push_back(KeptKey{0, 0, false, false, 0, true});
                } else {
                    typingSince_ = std::chrono::steady_clock::now();
                }
                typing_ = true;
                maskMenu = modifiersDown(state::ModifierKey::Alt) +
                               modifiersDown(state::ModifierKey::Meta) >
                           0;
                break;
        }
    }
    if (givenUp) {
        PostThreadMessageW(hookThreadId_, kSendKeptKeysMessage, 0, 0);
    }
    if (!passOnNow.empty()) {
        SendInput(static_cast<UINT>(passOnNow.size()), passOnNow.data(), sizeof(INPUT));
    }
    if (!fire) {
        return keep;
    }
    // The window saw Alt or the Windows key go down, and will see it come up, but not the key
    // kept from it in between: a neutral key there, sent before the person can let go, keeps that
    // release from opening the window's menu bar or the Start menu.
    if (maskMenu) {
        INPUT neutral[] = {keyInput(kNeutralKey, false), keyInput(kNeutralKey, true)};
        SendInput(2, neutral, sizeof(INPUT));
    }
    fired_.notify_all();
    return true;
}

// A kept key event, as it goes to the window; the window's keys follow it.
void Win32KeyboardLayer::passOn(const KeptKey& kept, std::vector<INPUT>& into) {
    into.push_back(replayedInput(kept.virtualKey, kept.scanCode, kept.extended, kept.up));
    noteGivenToWindow(kept.key, kept.up);
}

void Win32KeyboardLayer::noteGivenToWindow(PhysicalKey key, bool up) {
    if (up) {
        windowDown_.erase(key);
    } else {
        windowDown_.insert(key);
    }
}

// The kept key events up to the next press that fired meanwhile, whose typing takes the rest.
// Returns true when that was all: the typing's last key then says so to the hook.
bool Win32KeyboardLayer::appendKept(std::vector<INPUT>& into) {
    std::size_t taken = 0;
    bool more = false;
    for (; taken < kept_.size(); ++taken) {
        if (kept_[taken].typesText) {
            more = true;
            ++taken;
            break;
        }
        passOn(kept_[taken], into);
    }
    kept_.erase(kept_.begin(), kept_.begin() + static_cast<std::ptrdiff_t>(taken));
    return !more;
}

// The typing has gone through. Keys kept since it was sent go on now, behind it; the keyboard
// is the window's again once a typing goes through with nothing kept meanwhile.
void Win32KeyboardLayer::onTypingThrough() {
    std::lock_guard lock(mutex_);
    if (kept_.empty() && pendingPresses_ == 0) {
        typing_ = false;
        return;
    }
    if (!kept_.empty() && !kept_.front().typesText) {
        // Sent once this key has gone through: a key sent from inside the hook may overtake it.
        PostThreadMessageW(hookThreadId_, kSendKeptKeysMessage, 0, 0);
    }
}

void Win32KeyboardLayer::sendKeptKeys() {
    std::vector<INPUT> inputs;
    {
        std::lock_guard lock(mutex_);
        if (kept_.empty() || kept_.front().typesText) {
            return;
        }
        if (appendKept(inputs) && typing_) {
            appendEndOfTyping(inputs);
            typingSince_ = std::chrono::steady_clock::now();
        }
    }
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

void Win32KeyboardLayer::typeText(std::u32string_view text) {
    std::vector<INPUT> inputs;
    std::vector<WORD> held;
    bool menuKeyHeld = false;
    std::unique_lock lock(mutex_);
    // The modifiers the window holds are let go first, so that the text arrives as text and not
    // as a shortcut. A fired modifier (the last key of "ctrl + shift") the window never saw go
    // down goes down after the text, since its release is the window's.
    std::vector<WORD> fired;
    for (const state::ModifierKey modifier : kModifiers) {
        for (const std::uint32_t virtualKey : modifierKeys(modifier)) {
            const PhysicalKey key = physicalKey(virtualKey, false);
            if (windowDown_.count(key) > 0) {
                held.push_back(static_cast<WORD>(virtualKey));
                inputs.push_back(keyInput(static_cast<WORD>(virtualKey), true));
            } else if (matcher_->isDown(key)) {
                fired.push_back(static_cast<WORD>(virtualKey));
                windowDown_.insert(key);
            } else {
                continue;
            }
            menuKeyHeld = menuKeyHeld || modifier == state::ModifierKey::Alt ||
                          modifier == state::ModifierKey::Meta;
        }
    }
    for (const char32_t character : text) {
        WCHAR units[2];
        int count = 1;
        if (character >= 0x10000) {
            units[0] = static_cast<WCHAR>(0xD800 + ((character - 0x10000) >> 10));
            units[1] = static_cast<WCHAR>(0xDC00 + ((character - 0x10000) & 0x3FF));
            count = 2;
        } else {
            units[0] = static_cast<WCHAR>(character);
        }
        for (int i = 0; i < count; ++i) {
            inputs.push_back(unicodeInput(units[i], false));
            inputs.push_back(unicodeInput(units[i], true));
        }
    }
    // Then they go down again, as the window had them; what the person did meanwhile follows,
    // their releases among it. After Alt or the Windows key, the neutral key again: their coming
    // release is no lone tap either.
    for (const WORD virtualKey : held) {
        inputs.push_back(keyInput(virtualKey, false));
    }
    for (const WORD virtualKey : fired) {
        inputs.push_back(keyInput(virtualKey, false));
    }
    if (menuKeyHeld) {
        inputs.push_back(keyInput(kNeutralKey, false));
        inputs.push_back(keyInput(kNeutralKey, true));
    }
    if (appendKept(inputs)) {
        appendEndOfTyping(inputs);
    }
    typingSince_ = std::chrono::steady_clock::now();
    lock.unlock();
    const UINT sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    if (sent != inputs.size()) {
        throw ListenerFailure(
            kTypingFailure, "cannot type (SendInput error " + std::to_string(GetLastError()) + ")");
    }
}

std::unique_ptr<KeyboardLayer> makePlatformKeyboard(std::u32string, ReportLines&, ReportLines&) {
    return std::make_unique<Win32KeyboardLayer>();
}

}  // namespace zelvar::listener
