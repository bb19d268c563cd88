#include "Win32KeyboardLayer.h"

#include <windows.h>

#include <algorithm>
#include <ostream>

#include "ExitCode.h"
#include "HotkeyCombination.h"
#include "ListenerFailure.h"
#include "PlatformKeyboard.h"

namespace zelvar::listener {

namespace {

constexpr wchar_t kListenerWindowClass[] = L"ZelvarQuorvelListener";
constexpr UINT kHandOverMessage = WM_APP + 1;
// An unassigned virtual key: pressed before Alt or the Windows key is let go, it keeps their
// release from opening the focused window's menu or the Start menu.
constexpr WORD kNeutralKey = 0xE8;

constexpr state::ModifierKey kModifiers[] = {state::ModifierKey::Ctrl, state::ModifierKey::Shift,
                                             state::ModifierKey::Alt, state::ModifierKey::Meta};

Win32KeyboardLayer* activeLayer = nullptr;

std::uint32_t physicalKey(std::uint32_t virtualKey, bool extended) {
    return virtualKey | (extended ? 0x10000u : 0u);
}

LRESULT CALLBACK keyboardHook(int code, WPARAM message, LPARAM data) {
    if (code == HC_ACTION && activeLayer != nullptr) {
        const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(data);
        // What the listener types itself passes untouched.
        if ((key->flags & LLKHF_INJECTED) == 0) {
            const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
            if (activeLayer->onKey(key->vkCode, (key->flags & LLKHF_EXTENDED) != 0, down)) {
                return 1;
            }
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

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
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

INPUT keyInput(WORD virtualKey, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    if (virtualKey == VK_RCONTROL || virtualKey == VK_RMENU || virtualKey == VK_LWIN ||
        virtualKey == VK_RWIN) {
        input.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
    }
    return input;
}

INPUT unicodeInput(WCHAR unit, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wScan = unit;
    input.ki.dwFlags = KEYEVENTF_UNICODE | (up ? KEYEVENTF_KEYUP : 0);
    return input;
}

}  // namespace

Win32KeyboardLayer::Win32KeyboardLayer(std::ostream& diagnostics) : diagnostics_(diagnostics) {}

Win32KeyboardLayer::~Win32KeyboardLayer() {
    if (hookThread_.joinable()) {
        PostThreadMessageW(hookThreadId_, WM_QUIT, 0, 0);
        hookThread_.join();
    }
    activeLayer = nullptr;
}

void Win32KeyboardLayer::arm(const std::string& hotkey) {
    const HotkeyCombination combination = parseHotkeyCombination(hotkey);
    for (const HotkeyTrigger& plan : planHotkeyTriggers(combination)) {
        Trigger trigger{keyEventsOf(plan.key), std::vector<int>(std::size(kModifiers), 0), {}};
        for (std::size_t i = 0; i < std::size(kModifiers); ++i) {
            if (std::count(plan.modifiers.begin(), plan.modifiers.end(), kModifiers[i]) > 0) {
                trigger.modifierCounts[i] = 1;
            }
        }
        for (const HotkeyTrigger::HeldKey& held : plan.held) {
            if (const auto* modifier = std::get_if<state::ModifierKey>(&held.key)) {
                const auto at = std::find(std::begin(kModifiers), std::end(kModifiers), *modifier);
                trigger.modifierCounts[static_cast<std::size_t>(at - std::begin(kModifiers))] =
                    held.count;
            } else {
                trigger.held.push_back(keyEventsOf(held.key));
            }
        }
        triggers_.push_back(std::move(trigger));
    }
    if (registeredElsewhere(combination)) {
        throw ListenerFailure(kHotkeyInUse,
                              "hotkey " + quoted(hotkey) + " is already in use by another program");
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
        }
    }
    fired_.notify_all();
    if (hook == nullptr || window == nullptr) {
        return;
    }
    // Older listeners with this hotkey hand over to this one.
    for (HWND older = nullptr;
         (older = FindWindowExW(HWND_MESSAGE, older, kListenerWindowClass, windowTitle.c_str()));) {
        if (older != window) {
            PostMessageW(older, kHandOverMessage, 0, 0);
        }
    }
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        DispatchMessageW(&message);
    }
    UnhookWindowsHookEx(hook);
    DestroyWindow(window);
}

void Win32KeyboardLayer::waitForHotkey(const std::string& hotkey) {
    if (triggers_.empty()) {
        hotkey_ = hotkey;
        arm(hotkey);
        diagnostics_ << "Listening for hotkey " << quoted(hotkey_) << std::endl;
    }
    std::unique_lock lock(mutex_);
    fired_.wait(lock, [this] { return pendingPresses_ > 0; });
    --pendingPresses_;
}

void Win32KeyboardLayer::wakeForHandOver() {
    {
        std::lock_guard lock(mutex_);
        ++pendingPresses_;
    }
    fired_.notify_all();
}

bool Win32KeyboardLayer::isDown(const Win32KeyMatch& match) const {
    return std::any_of(down_.begin(), down_.end(), [&](PhysicalKey key) {
        return matches(match, key & 0xFFFF, (key & 0x10000) != 0);
    });
}

int Win32KeyboardLayer::modifiersDown(state::ModifierKey modifier) const {
    int count = 0;
    for (const std::uint32_t virtualKey : modifierKeys(modifier)) {
        count += down_.count(physicalKey(virtualKey, false)) +
                 down_.count(physicalKey(virtualKey, true));
    }
    return count;
}

bool Win32KeyboardLayer::triggerMatches(const Trigger& trigger, std::uint32_t virtualKey,
                                        bool extended) const {
    if (!matches(trigger.key, virtualKey, extended)) {
        return false;
    }
    for (std::size_t i = 0; i < std::size(kModifiers); ++i) {
        // The key just pressed is already among the keys down; it is no held modifier.
        int held = modifiersDown(kModifiers[i]);
        const auto& ofThisModifier = modifierKeys(kModifiers[i]);
        if (std::find(ofThisModifier.begin(), ofThisModifier.end(), virtualKey) !=
            ofThisModifier.end()) {
            --held;
        }
        const int wanted = trigger.modifierCounts[i];
        if (wanted == 0 ? held != 0 : held < wanted) {
            return false;
        }
    }
    return std::all_of(trigger.held.begin(), trigger.held.end(),
                       [this](const Win32KeyMatch& match) { return isDown(match); });
}

bool Win32KeyboardLayer::onKey(std::uint32_t virtualKey, bool extended, bool down) {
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
    {
        std::lock_guard lock(mutex_);
        if (!down) {
            down_.erase(key);
            return swallowed_.erase(key) > 0;
        }
        const bool repeat = down_.count(key) > 0;
        down_.insert(key);
        if (swallowed_.count(key) > 0) {
            return true;
        }
        if (repeat) {
            return false;
        }
        fire = std::any_of(triggers_.begin(), triggers_.end(), [&](const Trigger& trigger) {
            return triggerMatches(trigger, virtualKey, extended);
        });
        if (fire) {
            swallowed_.insert(key);
            ++pendingPresses_;
            maskMenu =
                modifiersDown(state::ModifierKey::Alt) + modifiersDown(state::ModifierKey::Meta) >
                0;
        }
    }
    if (!fire) {
        return false;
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

void Win32KeyboardLayer::typeText(std::u32string_view text) {
    std::vector<INPUT> inputs;
    {
        std::lock_guard lock(mutex_);
        // Held modifiers are let go first, so that the text arrives as text and not as a
        // shortcut; they are not pressed again, so none can be left stuck.
        for (const state::ModifierKey modifier : kModifiers) {
            for (const std::uint32_t virtualKey : modifierKeys(modifier)) {
                if (down_.count(physicalKey(virtualKey, false)) > 0) {
                    inputs.push_back(keyInput(static_cast<WORD>(virtualKey), true));
                }
            }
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
    const UINT sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    if (sent != inputs.size()) {
        throw ListenerFailure(
            kTypingFailure, "cannot type (SendInput error " + std::to_string(GetLastError()) + ")");
    }
}

std::unique_ptr<KeyboardLayer> makePlatformKeyboard(std::u32string, std::ostream& diagnostics,
                                                    std::ostream&) {
    return std::make_unique<Win32KeyboardLayer>(diagnostics);
}

}  // namespace zelvar::listener
