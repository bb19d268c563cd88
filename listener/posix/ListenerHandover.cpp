#include "ListenerHandover.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>

namespace zelvar::listener {

ListenerHandover::ListenerHandover(std::string processId, std::string combination)
    : processId_(std::move(processId)), combination_(std::move(combination)) {}

ListenerHandover::~ListenerHandover() {
    for (const Taker& taker : takers_) {
        close(taker.process);
    }
}

std::string ListenerHandover::message(HandoverMessage::Kind kind) const {
    return HandoverMessage{kind, processId_, combination_}.text();
}

ListenerHandover::Step ListenerHandover::onMessage(const std::string& text, bool bound) {
    const std::optional<HandoverMessage> message = HandoverMessage::read(text);
    if (!message || message->combination != combination_ || message->processId == processId_) {
        return {};
    }
    const auto taker = std::find_if(takers_.begin(), takers_.end(), [&](const Taker& each) {
        return each.processId == message->processId;
    });
    switch (message->kind) {
        case HandoverMessage::Kind::Take: {
            pid_t id = 0;
            try {
                id = static_cast<pid_t>(std::stol(message->processId));
            } catch (const std::exception&) {
                return {};
            }
            const int process = static_cast<int>(syscall(SYS_pidfd_open, id, 0));
            if (process < 0) {
                // Ended already; what it bound, if anything, is replaced by ours again.
                return takerEnded(message->processId, bound);
            }
            takers_.push_back({message->processId, process});
            return {};
        }
        case HandoverMessage::Kind::Confirm:
            // Only a listener that took the keys after us: one that took them before it and
            // confirms late was itself taken over by us.
            if (taker == takers_.end()) {
                return {};
            }
            return {false, true, KeyboardWake{KeyboardWake::Reason::TakenOver, {}}};
        case HandoverMessage::Kind::Leave:
            if (taker != takers_.end()) {
                return takerEnded(message->processId, bound);
            }
            // An older listener let go of the keys, and its removal may have taken ours: the
            // newest bind them again.
            return {bound && takers_.empty(), false, std::nullopt};
    }
    return {};
}

std::vector<int> ListenerHandover::takerDescriptors() const {
    std::vector<int> descriptors;
    for (const Taker& taker : takers_) {
        descriptors.push_back(taker.process);
    }
    return descriptors;
}

ListenerHandover::Step ListenerHandover::onTakerEnded(std::size_t index, bool bound) {
    if (index >= takers_.size()) {
        return {};
    }
    return takerEnded(std::string(takers_[index].processId), bound);
}

// A taker ended before it listened: when it was the last, the keys are ours again.
ListenerHandover::Step ListenerHandover::takerEnded(const std::string& processId, bool bound) {
    const auto taker = std::find_if(takers_.begin(), takers_.end(),
                                    [&](const Taker& each) { return each.processId == processId; });
    if (taker != takers_.end()) {
        close(taker->process);
        takers_.erase(taker);
    }
    if (!takers_.empty() || !bound) {
        return {};
    }
    return {true, false, KeyboardWake{KeyboardWake::Reason::KeysBack, processId}};
}

}  // namespace zelvar::listener
