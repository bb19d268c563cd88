#pragma once

#include <optional>
#include <string>
#include <vector>

#include "HandoverMessage.h"
#include "KeyboardLayer.h"

namespace zelvar::listener {

// One listener's side of the hand-over on a desktop that binds keys for its clients (sway, GNOME
// Shell), where a newer listener's binding replaces an older one's without a word: the older
// listener hears each newer one take the keys, watches it until it listens or ends, and binds
// the keys again when the last such one ends first.
class ListenerHandover {
public:
    ListenerHandover(std::string processId, std::string combination);
    ~ListenerHandover();
    ListenerHandover(const ListenerHandover&) = delete;
    ListenerHandover& operator=(const ListenerHandover&) = delete;

    // What this listener says to the others.
    std::string message(HandoverMessage::Kind kind) const;

    struct Step {
        bool bindAgain = false;    // the keys are to be bound again: ours once more
        bool bindingGone = false;  // the binding is a newer listener's now
        std::optional<KeyboardWake> wake;
    };

    // A message of any client of the desktop's; `bound`: our binding stands.
    Step onMessage(const std::string& text, bool bound);
    // Readable, each, once a listener that took the keys from us has ended.
    std::vector<int> takerDescriptors() const;
    Step onTakerEnded(std::size_t index, bool bound);
    bool hasTakers() const { return !takers_.empty(); }

private:
    struct Taker {
        std::string processId;
        int process = -1;  // a pidfd
    };

    Step takerEnded(const std::string& processId, bool bound);

    std::string processId_;
    std::string combination_;
    std::vector<Taker> takers_;
};

}  // namespace zelvar::listener
