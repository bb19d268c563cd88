/*
 * Copies the server's XKB mapping once into plain vectors, then answers lookups from that copy
 * without asking the server again. The key at index i has the keycode minKeycode_ + i, and the
 * lookups rely on this to turn a position back into a keycode. A copy that could not be read stays
 * empty: the searches then find no location and return keycode 0. A later layout change shows only
 * in a map read afresh.
 */
#include "X11KeyboardMap.h"

#include <X11/XKBlib.h>

#include <algorithm>
#include <bit>

namespace zelvar::listener {

X11KeyboardMap X11KeyboardMap::read(Display* display) {
    X11KeyboardMap map;
    XkbDescPtr xkb = XkbGetMap(display, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd);
    if (xkb == nullptr || xkb->map == nullptr) {
        if (xkb != nullptr) {
            // The description can exist without its map part, so it still has to be freed here.
            XkbFreeKeyboard(xkb, 0, True);
        }
        return map;
    }
    map.minKeycode_ = xkb->min_key_code;
    for (int keycode = xkb->min_key_code; keycode <= xkb->max_key_code; ++keycode) {
        Key key;
        const int groups = XkbKeyNumGroups(xkb, keycode);
        const unsigned char info = XkbKeyGroupInfo(xkb, keycode);
        key.outOfRange = XkbOutOfRangeGroupAction(info);
        key.redirectTo = XkbOutOfRangeGroupNumber(info);
        for (int group = 0; group < groups; ++group) {
            const XkbKeyTypePtr type = XkbKeyKeyType(xkb, keycode, group);
            std::vector<Level> levels(type->num_levels);
            for (int level = 0; level < type->num_levels; ++level) {
                levels[level].keysym = XkbKeySymEntry(xkb, keycode, level, group);
            }
            // Level 0 is what a key type gives when no map entry matches the modifiers, so it can
            // be reached with none held, though no entry need say so.
            if (!levels.empty()) {
                levels[0].choosers.push_back(0);
            }
            for (int entry = 0; entry < type->map_count; ++entry) {
                const XkbKTMapEntryRec& mapping = type->map[entry];
                // An inactive entry is one whose virtual modifiers have no real modifier behind
                // them, so its mask could not choose the level.
                if (mapping.active && mapping.level < type->num_levels) {
                    levels[mapping.level].choosers.push_back(mapping.mods.mask);
                }
            }
            key.groups.push_back(std::move(levels));
        }
        map.groupCount_ = std::max(map.groupCount_, groups);
        // Keys without groups are stored too; leaving one out would shift the keycode of every key
        // after it.
        map.keys_.push_back(std::move(key));
    }
    XkbFreeKeyboard(xkb, 0, True);
    return map;
}

// The levels a key has when `group` is active: a key with fewer groups brings the group into its
// range as its own setting says.
const std::vector<X11KeyboardMap::Level>* X11KeyboardMap::levelsOf(int keycode, int group) const {
    // The keycode has to lie within the range that was read, since nothing checks it here;
    // locateIn builds it from an index into keys_.
    const Key& key = keys_[static_cast<std::size_t>(keycode - minKeycode_)];
    const int count = static_cast<int>(key.groups.size());
    if (count == 0) {
        return nullptr;
    }
    // With 2 groups on the key and group 2 active, clamping gives group 1 and wrapping gives 2 % 2
    // = 0. A redirect to a group the key lacks falls back to group 0.
    if (group >= count) {
        switch (key.outOfRange) {
            case XkbClampIntoRange:
                group = count - 1;
                break;
            case XkbRedirectIntoRange:
                group = key.redirectTo < count ? key.redirectTo : 0;
                break;
            default:
                group %= count;
                break;
        }
    }
    return &key.groups[static_cast<std::size_t>(group)];
}

void X11KeyboardMap::locateIn(const X11KeyPattern& pattern, int group, bool anyGroup,
                              unsigned levelChoosers, std::vector<Location>& found) const {
    for (std::size_t index = 0; index < keys_.size(); ++index) {
        const int keycode = minKeycode_ + static_cast<int>(index);
        std::vector<const std::vector<Level>*> candidates;
        if (anyGroup) {
            for (const auto& levels : keys_[index].groups) {
                candidates.push_back(&levels);
            }
        } else if (const auto* levels = levelsOf(keycode, group)) {
            candidates.push_back(levels);
        }
        for (const auto* levels : candidates) {
            const auto level = std::find_if(levels->begin(), levels->end(), [&](const Level& at) {
                return pattern.matches(at.keysym);
            });
            if (level == levels->end()) {
                continue;
            }
            // The fewest modifiers that choose the level, of those the user can hold for it.
            const unsigned* chooser = nullptr;
            // With levelChoosers 0x81 and the choosers 0x02, 0x81 and 0x80, the first is dropped
            // for a bit outside the allowed ones, and 0x80 wins with one bit against two. On a tie
            // the earlier one stays.
            for (const unsigned& mask : level->choosers) {
                if ((mask & ~levelChoosers) == 0 &&
                    (chooser == nullptr || std::popcount(mask) < std::popcount(*chooser))) {
                    chooser = &mask;
                }
            }
            if (chooser == nullptr) {
                continue;
            }
            const Location location{static_cast<KeyCode>(keycode), *chooser};
            if (std::find(found.begin(), found.end(), location) == found.end()) {
                found.push_back(location);
            }
            // One location for a keycode is enough. A group whose level can't be reached doesn't
            // get this far, so the next candidate group is still tried.
            break;
        }
    }
}

std::vector<X11KeyboardMap::Location> X11KeyboardMap::locate(const X11KeyPattern& pattern,
                                                             int group,
                                                             unsigned levelChoosers) const {
    std::vector<Location> found;
    locateIn(pattern, group, false, levelChoosers, found);
    if (found.empty()) {
        locateIn(pattern, group, true, levelChoosers, found);
    }
    return found;
}

KeyCode X11KeyboardMap::keycodeTypingOnly(KeySym keysym) const {
    for (std::size_t index = 0; index < keys_.size(); ++index) {
        bool any = false;
        bool onlyThis = true;
        for (const auto& levels : keys_[index].groups) {
            for (const Level& level : levels) {
                any = any || level.keysym == keysym;
                // Empty levels don't count against the key: one holding only the keysym and
                // NoSymbol qualifies, while one with a and A does not qualify for a.
                onlyThis = onlyThis && (level.keysym == keysym || level.keysym == NoSymbol);
            }
        }
        if (any && onlyThis) {
            return static_cast<KeyCode>(minKeycode_ + static_cast<int>(index));
        }
    }
    return 0;
}

KeyCode X11KeyboardMap::unusedKeycode() const {
    for (std::size_t index = 0; index < keys_.size(); ++index) {
        // A key with no groups skips both loops and so counts as unused. Returning 0 for none is
        // unambiguous, as X keycodes start at 8.
        bool empty = true;
        for (const auto& levels : keys_[index].groups) {
            for (const Level& level : levels) {
                empty = empty && level.keysym == NoSymbol;
            }
        }
        if (empty) {
            return static_cast<KeyCode>(minKeycode_ + static_cast<int>(index));
        }
    }
    return 0;
}

}  // namespace zelvar::listener
