#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelvar::listener {

// A connection to sway's IPC socket, which speaks i3's protocol: each message is "i3-ipc", the
// payload's length and the message's type (32 bits each, in the machine's order), then the
// payload, JSON. Replies come in the order of the requests; events, once subscribed to, come
// between them whenever they happen.
class SwayIpc {
public:
    static constexpr std::uint32_t kRunCommand = 0;
    static constexpr std::uint32_t kSubscribe = 2;
    static constexpr std::uint32_t kSendTick = 10;
    static constexpr std::uint32_t kEvent = 0x80000000u;
    static constexpr std::uint32_t kBindingEvent = kEvent | 5;
    static constexpr std::uint32_t kShutdownEvent = kEvent | 6;
    static constexpr std::uint32_t kTickEvent = kEvent | 7;

    struct Message {
        std::uint32_t type = 0;
        std::string payload;
    };

    // Connects to the socket at `path`; throws ListenerFailure (no display) when it cannot.
    explicit SwayIpc(const std::string& path);
    // Talks over a connected socket of the caller's (which it then owns).
    explicit SwayIpc(int socket);
    ~SwayIpc();
    SwayIpc(const SwayIpc&) = delete;
    SwayIpc& operator=(const SwayIpc&) = delete;

    int descriptor() const { return socket_; }

    // Runs sway commands (";"-separated) and returns each one's error, empty when all succeeded.
    std::vector<std::string> runCommand(std::string_view commands);

    // Asks for the events of these kinds ("binding", "shutdown", ...).
    void subscribe(const std::vector<std::string>& kinds);

    // Sends a tick: every client subscribed to "tick" gets `payload` as an event.
    void sendTick(std::string_view payload);

    // Whether events that came while a reply was awaited wait here, so that polling the socket
    // would not show them.
    bool hasQueuedEvent() const { return !events_.empty(); }

    // The next event, those that came while a reply was awaited first. Blocks until one comes.
    Message nextEvent();

    // The command of a binding event ("nop <tag>" for ours), or empty for any other event.
    static std::string bindingCommand(const Message& event);

    // A tick's payload, or nothing for any other event and for the tick that a subscription
    // gets first.
    static std::optional<std::string> tickPayload(const Message& event);

private:
    void send(std::uint32_t type, std::string_view payload);
    Message receive();
    Message reply(std::uint32_t type);

    int socket_ = -1;
    std::deque<Message> events_;
};

}  // namespace zelvar::listener
