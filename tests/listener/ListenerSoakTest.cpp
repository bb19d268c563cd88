// Many presses at a steady pace: every one gives exactly one ß, under two keyboard layouts.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

#include "ChildProgram.h"
#include "ReceiverWindow.h"
#include "StateFolder.h"
#include "XClientWatch.h"
#include "XTestHands.h"

namespace zelvar::testing {
namespace {

using namespace std::chrono_literals;

constexpr int kPresses = 2000;

class ListenerSoak : public ::testing::TestWithParam<const char*> {};

TEST_P(ListenerSoak, EveryPressGivesExactlyOneSharpS) {
    XTestHands hands;
    ASSERT_TRUE(hands.setLayout(GetParam()));
    StateFolder folder;
    ReceiverWindow receiver;
    pid_t pid = 0;
    {
        ChildProgram listener(listenerProgram(), {"ctrl + alt + s"}, folder.root());
        pid = listener.pid();
        ASSERT_TRUE(listener.waitForOutput("Listening for hotkey", 1, 5s)) << listener.errors();
        receiver.focus();
        receiver.clear();
        const std::vector<KeySym> hotkey{XK_Control_L, XK_Alt_L, XK_s};
        for (int press = 0; press < kPresses; ++press) {
            hands.pressTogether(hotkey);
            std::this_thread::sleep_for(2ms);
        }
        receiver.waitForKeysym(XK_ssharp, kPresses, 60s);
        const auto presses = receiver.collectFor(500ms);
        int sharpS = 0;
        int neutral = 0;  // the keystroke between Alt's press and the listener's release of it
        int wrong = 0;
        for (const auto& press : presses) {
            if (press.keysym == XK_ssharp) {
                ++sharpS;
            } else if (press.keysym == XK_VoidSymbol) {
                ++neutral;
            } else if (press.keysym != XK_Control_L && press.keysym != XK_Alt_L) {
                ++wrong;  // the hotkey's own key, or anything else
            }
        }
        EXPECT_EQ(sharpS, kPresses);
        EXPECT_LE(neutral, kPresses);  // none when the hands let go of Alt before the typing
        EXPECT_EQ(wrong, 0);
        EXPECT_TRUE(listener.running()) << listener.errors();
    }
    EXPECT_TRUE(waitUntilXClientGone(pid, 5s));
    hands.setLayout("us");
}

INSTANTIATE_TEST_SUITE_P(Layouts, ListenerSoak, ::testing::Values("us", "de"));

}  // namespace
}  // namespace zelvar::testing
