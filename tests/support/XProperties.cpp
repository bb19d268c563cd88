/*
 * Copies window properties out of Xlib's buffers into C++ containers, with X errors ignored
 * meanwhile, so that a window that has gone reads as one without the property.
 */
#include "XProperties.h"

namespace {

// Another program's window may go at any moment; asking about one that has gone is no failure.
int ignoreXError(Display*, XErrorEvent*) {
    return 0;
}

// Xlib has one error handler for the whole process, so the previous one is put back when the scope
// ends. XGetWindowProperty waits for its reply, so an error of its own arrives within the scope.
class TolerateGoneWindows {
public:
    TolerateGoneWindows() : previous_(XSetErrorHandler(ignoreXError)) {}
    ~TolerateGoneWindows() { XSetErrorHandler(previous_); }
    TolerateGoneWindows(const TolerateGoneWindows&) = delete;
    TolerateGoneWindows& operator=(const TolerateGoneWindows&) = delete;

private:
    int (*previous_)(Display*, XErrorEvent*);
};

}  // namespace

namespace zelvar::testing {

std::vector<long> longProperty(Display* display, Window window, const char* name, Atom type) {
    const TolerateGoneWindows tolerate;
    const Atom property = XInternAtom(display, name, False);
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<long> items;
    // The length counts 4-byte units, so up to 4 MiB are read; a property of another type than
    // `type` yields no items.
    if (XGetWindowProperty(display, window, property, 0, 1L << 20, False, type, &actualType,
                           &format, &count, &after, &data) == Success &&
        data != nullptr && format == 32) {
        const long* values = reinterpret_cast<const long*>(data);
        items.assign(values, values + count);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return items;
}

std::string utf8Property(Display* display, Window window, const char* name) {
    const TolerateGoneWindows tolerate;
    const Atom property = XInternAtom(display, name, False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string text;
    // 1024 units of 4 bytes: text beyond 4096 bytes is cut off.
    if (XGetWindowProperty(display, window, property, 0, 1024, False, utf8, &actualType, &format,
                           &count, &after, &data) == Success &&
        data != nullptr && format == 8) {
        text.assign(reinterpret_cast<const char*>(data), count);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return text;
}

}  // namespace zelvar::testing
