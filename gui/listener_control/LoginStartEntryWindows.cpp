/*
 * Keeps the login entry as a shell link in the user's Startup folder, reached through COM. In read
 * and write a ComScope is declared before the ShellLink, so that the link's interfaces are
 * released before COM is closed. An HRESULT runs through each operation, and a step is taken only
 * while it still tells of success. Loading, saving and deleting go through patiently, as another
 * program may briefly hold the file.
 */
#include <windows.h>
// The shell's headers need windows.h first.
#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <QDir>

#include "listener_control/LoginStartEntry.h"
#include "listener_control/WindowsCommandLine.h"

namespace zelvar::gui::LoginStart {

namespace {

// FormatMessageW allocates the text itself, hence the LocalFree, which accepts null as well.
// Without a system text the code is shown padded to eight hex digits, as in "error 0x80040154".
QString systemMessage(HRESULT result) {
    wchar_t* text = nullptr;
    FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(result), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    QString message =
        text != nullptr
            ? QString::fromWCharArray(text).trimmed()
            : QStringLiteral("error 0x%1").arg(static_cast<uint>(result), 8, 16, QLatin1Char('0'));
    LocalFree(text);
    return message;
}

// COM for the calls of one operation; the GUI thread may have it already.
class ComScope {
public:
    // S_FALSE, given when the thread already has COM in this mode, counts as success and needs its
    // own CoUninitialize. When the thread has COM in another mode the call fails, and the
    // destructor must then leave that COM alone.
    ComScope() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComScope() {
        if (SUCCEEDED(result_)) {
            CoUninitialize();
        }
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    HRESULT result_;
};

// Gives an empty text when the lookup fails, which write checks for before it goes on.
QString startupFolder() {
    // (Under Wine the lookup fails once COM has come and gone without it.)
    ComScope com;
    wchar_t* path = nullptr;
    QString folder;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Startup, KF_FLAG_CREATE, nullptr, &path))) {
        folder = QString::fromWCharArray(path);
    }
    // Needed after a failed lookup too; a null pointer does no harm.
    CoTaskMemFree(path);
    return folder;
}

// The shell reads a new shortcut right after it is saved (Wine's menu builder does, and so may
// a virus scanner or the indexer): for that moment the file cannot be written or removed. A
// short wait outlasts it.
bool isSharingViolation(HRESULT result) {
    // The same condition has several codes: DeleteFileW's error comes as the converted Win32 code,
    // while loading and saving a link may also give the storage codes.
    return result == HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION) ||
           result == STG_E_SHAREVIOLATION || result == STG_E_LOCKVIOLATION;
}

// One attempt and up to 40 more, 25 ms apart: about a second of waiting at most (40 x 25 ms),
// during which the calling thread is blocked. Success or another failure is returned at once.
template <typename Attempt>
HRESULT patiently(Attempt attempt) {
    HRESULT result = attempt();
    for (int retry = 0; retry < 40 && isSharingViolation(result); ++retry) {
        Sleep(25);
        result = attempt();
    }
    return result;
}

// A shell link and its file, released at the end of the operation.
class ShellLink {
public:
    // result_ keeps the first failure. The pointers may be used only when result() tells of
    // success: if the second step fails, link_ is set while file_ is still null.
    ShellLink() {
        result_ = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&link_));
        if (SUCCEEDED(result_)) {
            result_ = link_->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file_));
        }
    }
    ~ShellLink() {
        if (file_ != nullptr) {
            file_->Release();
        }
        if (link_ != nullptr) {
            link_->Release();
        }
    }
    // A copy would release the same interfaces a second time.
    ShellLink(const ShellLink&) = delete;
    ShellLink& operator=(const ShellLink&) = delete;

    HRESULT result() const { return result_; }
    IShellLinkW* link() const { return link_; }
    IPersistFile* file() const { return file_; }

private:
    HRESULT result_ = E_FAIL;
    IShellLinkW* link_ = nullptr;
    IPersistFile* file_ = nullptr;
};

std::wstring wide(const QString& text) {
    return text.toStdWString();
}

// The arguments of a shortcut, split as the started program will split them.
QStringList splitArguments(const QString& arguments) {
    if (arguments.trimmed().isEmpty()) {
        return {};
    }
    // The first word follows the rules of a program's name: a stand-in takes its place.
    const std::wstring line = L"x " + wide(arguments);
    // For the arguments "a b" c, with the quotes, the line is x "a b" c and count is 3; starting
    // at index 1 skips the x and gives two words, a b and c.
    int count = 0;
    LPWSTR* words = CommandLineToArgvW(line.c_str(), &count);
    QStringList split;
    for (int index = 1; words != nullptr && index < count; ++index) {
        split.push_back(QString::fromWCharArray(words[index]));
    }
    // The words and their array are one block, freed by one call.
    LocalFree(words);
    return split;
}

}  // namespace

QString entryPath() {
    return QDir::toNativeSeparators(startupFolder() +
                                    QStringLiteral("/Zelvar Hotkey listener.lnk"));
}

std::optional<LoginStartEntry> read(QString& error) {
    const QString path = entryPath();
    ComScope com;
    ShellLink shortcut;
    HRESULT result = shortcut.result();
    if (SUCCEEDED(result)) {
        const std::wstring file = wide(path);
        result = patiently([&] { return shortcut.file()->Load(file.c_str(), STGM_READ); });
    }
    // No shortcut is no error: `error` stays as it was. The absence can be told as a Win32 or a
    // storage code.
    if (result == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) ||
        result == HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND) || result == STG_E_FILENOTFOUND ||
        result == STG_E_PATHNOTFOUND) {
        return std::nullopt;
    }
    if (FAILED(result)) {
        error = QStringLiteral("cannot read %1: %2").arg(path, systemMessage(result));
        return std::nullopt;
    }
    // Zeroed, so that a field which is not filled in reads as an empty text.
    wchar_t program[MAX_PATH] = {};
    wchar_t arguments[INFOTIPSIZE] = {};
    wchar_t folder[MAX_PATH] = {};
    // The raw path is the one stored in the link, with any environment variables unexpanded.
    shortcut.link()->GetPath(program, MAX_PATH, nullptr, SLGP_RAWPATH);
    shortcut.link()->GetArguments(arguments, INFOTIPSIZE);
    shortcut.link()->GetWorkingDirectory(folder, MAX_PATH);
    LoginStartEntry entry;
    entry.program = QString::fromWCharArray(program);
    entry.arguments = splitArguments(QString::fromWCharArray(arguments));
    entry.workingDirectory = QString::fromWCharArray(folder);
    return entry;
}

QString write(const LoginStartEntry& entry) {
    const QString folder = startupFolder();
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        return QStringLiteral("cannot find or make the Startup folder %1")
            .arg(QDir::toNativeSeparators(folder));
    }
    QStringList arguments;
    for (const QString& argument : entry.arguments) {
        // A shortcut holds its arguments as one string, so each is made fit for a command line
        // before the join; splitArguments undoes this in read.
        arguments.push_back(windowsCommandLineArgument(argument));
    }
    ComScope com;
    ShellLink shortcut;
    HRESULT result = shortcut.result();
    const std::wstring program = wide(QDir::toNativeSeparators(entry.program));
    const std::wstring joined = wide(arguments.join(u' '));
    const std::wstring directory = wide(QDir::toNativeSeparators(entry.workingDirectory));
    const std::wstring description = L"Zelvar Hotkey listener";
    // These steps change the link in memory alone. The file is touched first by Save, so a failure
    // before it leaves an earlier shortcut as it was.
    if (SUCCEEDED(result)) {
        result = shortcut.link()->SetPath(program.c_str());
    }
    if (SUCCEEDED(result)) {
        result = shortcut.link()->SetArguments(joined.c_str());
    }
    if (SUCCEEDED(result)) {
        result = shortcut.link()->SetWorkingDirectory(directory.c_str());
    }
    if (SUCCEEDED(result)) {
        result = shortcut.link()->SetDescription(description.c_str());
    }
    if (SUCCEEDED(result)) {
        const std::wstring file = wide(entryPath());
        result = patiently([&] { return shortcut.file()->Save(file.c_str(), TRUE); });
    }
    if (FAILED(result)) {
        return QStringLiteral("cannot write in %1: %2")
            .arg(QDir::toNativeSeparators(folder), systemMessage(result));
    }
    return QString();
}

QString remove() {
    const std::wstring path = wide(entryPath());
    // The error is fetched right after the failed call and turned into an HRESULT, the form in
    // which patiently recognises a sharing violation.
    const HRESULT result = patiently(
        [&] { return DeleteFileW(path.c_str()) ? S_OK : HRESULT_FROM_WIN32(GetLastError()); });
    if (SUCCEEDED(result)) {
        return QString();
    }
    // A shortcut that is already gone counts as removed.
    if (result != HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) &&
        result != HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)) {
        return QStringLiteral("cannot remove %1: %2").arg(entryPath(), systemMessage(result));
    }
    return QString();
}

}  // namespace zelvar::gui::LoginStart
