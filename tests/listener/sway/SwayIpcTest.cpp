/*
 * Exercises the Sway IPC client against a scripted compositor on the other end of a socket pair.
 * FakeSway frames messages by hand and decodes the client's requests, so the wire format is
 * checked independently of SwayIpc. Everything runs on one thread: a test queues the replies
 * first, then calls the client, and reads the request back afterwards. The cases cover commands,
 * subscriptions, events that overtake a reply, malformed replies, a closed connection and a
 * missing socket.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>

#include "ListenerFailure.h"
#include "SwayIpc.h"

namespace zelvar::listener {
namespace {

// The compositor's end of the socket, as the tests script it.
class FakeSway {
public:
    FakeSway() {
        int ends[2];
        // A connected pair buffers what is written, so a reply can wait here before the client has
        // asked for anything.
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
        ours_ = ends[0];
        theirs_ = ends[1];
    }
    // Closes the compositor's end only. The client's end is handed out by clientEnd() and is not
    // closed here.
    ~FakeSway() {
        if (theirs_ >= 0) {
            ::close(theirs_);
        }
    }
    int clientEnd() const { return ours_; }

    // Builds the 14-byte header, then the payload: "[]" gives 6 + 4 + 4 + 2 = 16 bytes. The two
    // numbers go out in the machine's own byte order, as the i3 protocol has it. Exactly six
    // characters of magic are taken, so a replacement needs at least that many.
    void write(std::uint32_t type, const std::string& payload, const char* magic = "i3-ipc") {
        std::string message(magic, 6);
        const auto length = static_cast<std::uint32_t>(payload.size());
        message.append(reinterpret_cast<const char*>(&length), sizeof length);
        message.append(reinterpret_cast<const char*>(&type), sizeof type);
        message += payload;
        ASSERT_EQ(::send(theirs_, message.data(), message.size(), 0),
                  static_cast<ssize_t>(message.size()));
    }

    // The next request the client sent: its type and payload.
    std::pair<std::uint32_t, std::string> read() {
        char header[14];
        // MSG_WAITALL blocks until the whole header is there, so call this only after the client
        // has sent its request.
        EXPECT_EQ(::recv(theirs_, header, sizeof header, MSG_WAITALL), 14);
        EXPECT_EQ(std::string(header, 6), "i3-ipc");
        std::uint32_t length = 0;
        std::uint32_t type = 0;
        // Copied rather than cast, because a number at offset 6 of a char array need not be
        // aligned.
        std::memcpy(&length, header + 6, 4);
        std::memcpy(&type, header + 10, 4);
        std::string payload(length, '\0');
        if (length > 0) {
            EXPECT_EQ(::recv(theirs_, payload.data(), length, MSG_WAITALL),
                      static_cast<ssize_t>(length));
        }
        return {type, payload};
    }

    void close() {
        ::close(theirs_);
        // Keeps the destructor from closing the same number again, which by then could belong to
        // another descriptor.
        theirs_ = -1;
    }

private:
    int ours_ = -1;
    int theirs_ = -1;
};

constexpr char kOurBinding[] =
    R"({"change":"run","binding":{"command":"nop zelvar 4242","symbol":"s","input_type":"keyboard"}})";

TEST(SwayIpc, ACommandGoesOutFramedAndEachOfItsFailuresComesBack) {
    FakeSway sway;
    SwayIpc ipc(sway.clientEnd());
    // Queued before the request, since runCommand waits for its answer on this same thread and
    // would otherwise block.
    sway.write(
        SwayIpc::kRunCommand,
        R"([{"success":true},{"success":false,"parse_error":true,"error":"Unknown command"}])");
    const std::vector<std::string> errors = ipc.runCommand("bindsym Ctrl+Alt+s nop zelvar; bogus");
    // Two results come back but only one error: the successful entry adds nothing to the list.
    EXPECT_EQ(errors, std::vector<std::string>{"Unknown command"});
    const auto [type, payload] = sway.read();
    EXPECT_EQ(type, SwayIpc::kRunCommand);
    EXPECT_EQ(payload, "bindsym Ctrl+Alt+s nop zelvar; bogus");
}

TEST(SwayIpc, AnEventThatComesBeforeAReplyIsKeptForLater) {
    FakeSway sway;
    SwayIpc ipc(sway.clientEnd());
    sway.write(SwayIpc::kBindingEvent, kOurBinding);
    sway.write(SwayIpc::kSubscribe, R"({"success":true})");
    // The binding event lies ahead of the reply in the stream, so subscribe meets it first and has
    // to put it aside for nextEvent.
    ipc.subscribe({"binding", "shutdown"});
    EXPECT_EQ(sway.read().second, R"(["binding","shutdown"])");
    const SwayIpc::Message event = ipc.nextEvent();
    EXPECT_EQ(SwayIpc::bindingCommand(event), "nop zelvar 4242");
    // And the next one comes from the socket.
    sway.write(SwayIpc::kEvent | 8, R"({"change":"exit"})");
    EXPECT_EQ(SwayIpc::bindingCommand(ipc.nextEvent()), "");
}

TEST(SwayIpc, ARefusedSubscriptionIsAFailure) {
    FakeSway sway;
    SwayIpc ipc(sway.clientEnd());
    sway.write(SwayIpc::kSubscribe, R"({"success":false})");
    EXPECT_THROW(ipc.subscribe({"binding"}), ListenerFailure);
}

// Each case spoils one thing about the reply to runCommand: the mark, the message type, the JSON
// shape or the JSON syntax.
struct BrokenTalk {
    const char* name;
    std::uint32_t type;
    std::string payload;
    const char* magic;
};

void PrintTo(const BrokenTalk& talk, std::ostream* out) {
    *out << talk.name;
}

class SwayIpcBrokenTalk : public ::testing::TestWithParam<BrokenTalk> {};

TEST_P(SwayIpcBrokenTalk, IsAFailureNotAnAnswer) {
    const BrokenTalk& talk = GetParam();
    FakeSway sway;
    SwayIpc ipc(sway.clientEnd());
    sway.write(talk.type, talk.payload, talk.magic);
    EXPECT_THROW(ipc.runCommand("nop"), ListenerFailure);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, SwayIpcBrokenTalk,
    ::testing::Values(BrokenTalk{"WithoutTheMark", SwayIpc::kRunCommand, "[]", "x3-ipc"},
                      BrokenTalk{"OfAnotherRequest", SwayIpc::kSubscribe, "{}", "i3-ipc"},
                      BrokenTalk{"NotAList", SwayIpc::kRunCommand, "{\"success\":true}", "i3-ipc"},
                      BrokenTalk{"NotJson", SwayIpc::kRunCommand, "[{", "i3-ipc"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SwayIpc, AClosedConnectionIsAFailure) {
    FakeSway sway;
    SwayIpc ipc(sway.clientEnd());
    sway.close();
    EXPECT_THROW(ipc.nextEvent(), ListenerFailure);
}

TEST(SwayIpc, ABindingCommandIsReadOnlyFromABindingThatRan) {
    EXPECT_EQ(SwayIpc::bindingCommand({SwayIpc::kBindingEvent, kOurBinding}), "nop zelvar 4242");
    // The payload is the same as above, so only the event type can rule this one out.
    EXPECT_EQ(SwayIpc::bindingCommand({SwayIpc::kEvent | 1, kOurBinding}), "");
    EXPECT_EQ(SwayIpc::bindingCommand({SwayIpc::kBindingEvent, R"({"change":"other"})"}), "");
    // Unreadable JSON gives an empty command here and does not throw, unlike a bad reply to
    // runCommand.
    EXPECT_EQ(SwayIpc::bindingCommand({SwayIpc::kBindingEvent, "not json"}), "");
}

TEST(SwayIpc, NoSocketAtThePathIsNoDisplay) {
    try {
        SwayIpc ipc("/nonexistent/sway-ipc.sock");
        ADD_FAILURE() << "connected";
    } catch (const ListenerFailure& failure) {
        EXPECT_EQ(failure.code(), kDisplayUnavailable);
        EXPECT_NE(std::string(failure.what()).find("/nonexistent/sway-ipc.sock"),
                  std::string::npos);
    }
}

}  // namespace
}  // namespace zelvar::listener
