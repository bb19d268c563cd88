/*
 * Speaks sway's IPC protocol over a Unix stream socket, blocking until whole messages have been
 * written or read. A request goes out through send(), and reply() then reads messages until the
 * answer comes, putting events met on the way into events_, which nextEvent() empties before it
 * reads the socket again. Each request waits for its own reply before it returns, so no more than
 * one is ever outstanding. Lost connections and broken framing become ListenerFailure, while the
 * static readers of event bodies answer with an empty result for what they don't recognise.
 */
#include "SwayIpc.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

#include "ListenerFailure.h"

namespace zelvar::listener {
namespace {

constexpr char kMagic[] = {'i', '3', '-', 'i', 'p', 'c'};
// The mark is a list of characters without a closing NUL, so sizeof gives 6 and the header is 6 +
// 4 + 4 = 14 bytes.
constexpr std::size_t kHeaderSize = sizeof kMagic + 2 * sizeof(std::uint32_t);
// A reply larger than this is no reply of sway's to our few requests.
constexpr std::uint32_t kLargestPayload = 16 * 1024 * 1024;

[[noreturn]] void fail(const std::string& what) {
    throw ListenerFailure(kDisplayLost, "sway's IPC: " + what);
}

void writeAll(int socket, const char* data, std::size_t size) {
    while (size > 0) {
        // send() may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed peer
        // into an EPIPE error, where SIGPIPE would by default end the process before it could
        // report anything.
        const ssize_t written = ::send(socket, data, size, MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            fail(std::string("cannot send: ") + std::strerror(errno));
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

void readAll(int socket, char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t got = ::recv(socket, data, size, 0);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // Zero bytes means that the peer closed the stream, even in the middle of a message. errno
        // is not set then, so this case has its own text and comes before the error case.
        if (got == 0) {
            throw ListenerFailure(kDisplayLost, "sway has ended: it closed its IPC connection");
        }
        if (got < 0) {
            fail(std::string("cannot read: ") + std::strerror(errno));
        }
        data += got;
        size -= static_cast<std::size_t>(got);
    }
}

}  // namespace

SwayIpc::SwayIpc(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must leave room for its closing NUL, which the memcpy below copies too: with the
    // 108 bytes that Linux gives sun_path, 107 characters are the longest path that passes.
    if (path.empty() || path.size() >= sizeof address.sun_path) {
        throw ListenerFailure(kDisplayUnavailable,
                              "no usable sway IPC socket path \"" + path + "\"");
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    socket_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket_ < 0 ||
        ::connect(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // The reason is taken first because close() may overwrite errno. The socket is closed by
        // hand, as the destructor doesn't run for a constructor that throws.
        const std::string reason = std::strerror(errno);
        if (socket_ >= 0) {
            ::close(socket_);
        }
        throw ListenerFailure(kDisplayUnavailable,
                              "cannot connect to sway at \"" + path + "\": " + reason);
    }
}

SwayIpc::SwayIpc(int socket) : socket_(socket) {}

SwayIpc::~SwayIpc() {
    if (socket_ >= 0) {
        ::close(socket_);
    }
}

// Builds the header field by field with memcpy, in the machine's byte order and without padding. A
// runCommand() text of 20 bytes goes out as the mark, 20, 0 and then the text.
void SwayIpc::send(std::uint32_t type, std::string_view payload) {
    char header[kHeaderSize];
    const auto length = static_cast<std::uint32_t>(payload.size());
    std::memcpy(header, kMagic, sizeof kMagic);
    std::memcpy(header + sizeof kMagic, &length, sizeof length);
    std::memcpy(header + sizeof kMagic + sizeof length, &type, sizeof type);
    writeAll(socket_, header, sizeof header);
    writeAll(socket_, payload.data(), payload.size());
}

SwayIpc::Message SwayIpc::receive() {
    char header[kHeaderSize];
    readAll(socket_, header, sizeof header);
    if (std::memcmp(header, kMagic, sizeof kMagic) != 0) {
        fail("a message without the protocol's mark");
    }
    std::uint32_t length = 0;
    Message message;
    std::memcpy(&length, header + sizeof kMagic, sizeof length);
    std::memcpy(&message.type, header + sizeof kMagic + sizeof length, sizeof message.type);
    // Checked before the resize, so that a nonsensical length ends in an error and not in a huge
    // allocation. A length of 0 is fine: readAll() then returns at once and the payload stays
    // empty.
    if (length > kLargestPayload) {
        fail("a message of " + std::to_string(length) + " bytes");
    }
    message.payload.resize(length);
    readAll(socket_, message.payload.data(), length);
    return message;
}

// Events that come before the reply are kept for nextEvent(), in their order.
SwayIpc::Message SwayIpc::reply(std::uint32_t type) {
    while (true) {
        Message message = receive();
        // The top bit tells events from replies: a binding event's 0x80000005 has it, the reply
        // types 0, 2 and 10 do not.
        if ((message.type & kEvent) != 0) {
            events_.push_back(std::move(message));
        } else if (message.type == type) {
            return message;
        } else {
            // Replies keep the order of the requests and only one is awaited at a time, so another
            // type means that the two sides are out of step.
            fail("a reply of type " + std::to_string(message.type) + " where " +
                 std::to_string(type) + " was asked");
        }
    }
}

std::vector<std::string> SwayIpc::runCommand(std::string_view commands) {
    send(kRunCommand, commands);
    const Message answer = reply(kRunCommand);
    // With exceptions turned off, text that is not JSON parses to a discarded value, which is no
    // array and so fails the check below.
    const auto results = nlohmann::json::parse(answer.payload, nullptr, false);
    if (!results.is_array()) {
        fail("an answer to a command that is no list: " + answer.payload);
    }
    std::vector<std::string> errors;
    // Only failures are collected, so an error's place in the list is not its command's place: a
    // success followed by a failure gives a list of one.
    for (const auto& result : results) {
        if (!result.is_object() || !result.value("success", false)) {
            errors.push_back(result.is_object() ? result.value("error", std::string("failed"))
                                                : std::string("failed"));
        }
    }
    return errors;
}

void SwayIpc::subscribe(const std::vector<std::string>& kinds) {
    // The kinds travel as a JSON array of strings, such as ["binding","tick"]. Events may arrive
    // as soon as sway has acted on this, even ahead of the reply; reply() queues those.
    send(kSubscribe, nlohmann::json(kinds).dump());
    const Message answer = reply(kSubscribe);
    const auto result = nlohmann::json::parse(answer.payload, nullptr, false);
    if (!result.is_object() || !result.value("success", false)) {
        fail("the subscription was refused: " + answer.payload);
    }
}

// If this connection is itself subscribed to ticks, its own tick comes back as an event too, and
// stays queued when it arrives before the reply.
void SwayIpc::sendTick(std::string_view payload) {
    send(kSendTick, payload);
    const Message answer = reply(kSendTick);
    const auto result = nlohmann::json::parse(answer.payload, nullptr, false);
    if (!result.is_object() || !result.value("success", false)) {
        fail("the tick was refused: " + answer.payload);
    }
}

SwayIpc::Message SwayIpc::nextEvent() {
    // Queued events are older than anything still in the socket, so taking them first keeps sway's
    // order.
    if (!events_.empty()) {
        Message event = std::move(events_.front());
        events_.pop_front();
        return event;
    }
    while (true) {
        Message message = receive();
        if ((message.type & kEvent) != 0) {
            return message;
        }
        // Every request has consumed its reply before returning, so none can be due here.
        fail("a reply that nothing asked for");
    }
}

std::string SwayIpc::bindingCommand(const Message& event) {
    if (event.type != kBindingEvent) {
        return {};
    }
    const auto body = nlohmann::json::parse(event.payload, nullptr, false);
    // The order of the tests matters: operator[] on a const JSON object requires the key to exist,
    // so contains() has to come first.
    if (!body.is_object() || body.value("change", std::string()) != "run" ||
        !body.contains("binding") || !body["binding"].is_object()) {
        return {};
    }
    return body["binding"].value("command", std::string());
}

std::optional<std::string> SwayIpc::tickPayload(const Message& event) {
    if (event.type != kTickEvent) {
        return std::nullopt;
    }
    const auto body = nlohmann::json::parse(event.payload, nullptr, false);
    // A tick with an empty payload still yields a value, an empty string; only an unsuitable event
    // yields nothing.
    if (!body.is_object() || body.value("first", false) || !body.contains("payload") ||
        !body["payload"].is_string()) {
        return std::nullopt;
    }
    return body["payload"].get<std::string>();
}

}  // namespace zelvar::listener
