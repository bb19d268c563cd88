/*
 * Lets one listener at a time go through its start, using a named Windows mutex. The constructor
 * checks the state folder, opens or creates the mutex and waits for it up to the given patience;
 * the destructor gives it back. A mutex belongs to the thread that waited for it, so the object
 * must be destroyed on the thread that built it.
 */
#include <windows.h>

#include "ListenerFailure.h"
#include "ListenerStartLock.h"

namespace zelvar::listener {

// A named mutex of the session: a process that dies holding it leaves it abandoned, which the
// next waiter is granted.
ListenerStartLock::ListenerStartLock(const std::string& stateFolder,
                                     std::chrono::milliseconds patience) {
    // The mutex never touches the folder, so a missing one has to be noticed here.
    const DWORD attributes = GetFileAttributesA(stateFolder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        throw ListenerFailure(kStateFileFailure, "cannot open " + stateFolder + ": no such folder");
    }
    // FALSE: created without an owner, so creator and later openers alike gain it through the wait
    // below.
    const HANDLE mutex = CreateMutexW(nullptr, FALSE, L"Local\\ZelvarQuorvelListenerStart");
    if (mutex == nullptr) {
        throw ListenerFailure(kStateFileFailure, "cannot lock the listener start for " +
                                                     stateFolder + " (error " +
                                                     std::to_string(GetLastError()) + ")");
    }
    // Windows does not tell a mutex's owner.
    if (WaitForSingleObject(mutex, static_cast<DWORD>(patience.count())) == WAIT_TIMEOUT) {
        // The destructor does not run for a constructor that throws, so the handle is closed here.
        CloseHandle(mutex);
        throw ListenerFailure(kStateFolderBusy, "the state folder " + stateFolder +
                                                    " is held by another process; gave up waiting "
                                                    "after " +
                                                    std::to_string(patience.count()) + " ms");
    }
    handle_ = reinterpret_cast<std::intptr_t>(mutex);
}

ListenerStartLock::~ListenerStartLock() {
    const auto mutex = reinterpret_cast<HANDLE>(handle_);
    ReleaseMutex(mutex);
    CloseHandle(mutex);
}

}  // namespace zelvar::listener
