#pragma once

#include <QString>
#include <optional>

namespace zelvar::gui {

// A folder of the user's own, reached so that no other user can have put it, or a link to
// somewhere else, in its place: each folder on the way belongs to the user or to root, and no
// other user can write in it (unless its sticky bit keeps them from others' entries); the folder
// itself and those made on the way belong to the user, and only the user can write in them. Held
// open, so that what was checked is what is used.
class PrivateFolder {
public:
    // Opens the folder at the absolute `path`, making what is missing with mode 0700. Nothing,
    // with `error` saying which folder or link is not the user's own, or what failed.
    static std::optional<PrivateFolder> open(const QString& path, QString& error);

    PrivateFolder(PrivateFolder&& other) noexcept;
    PrivateFolder& operator=(PrivateFolder&& other) noexcept;
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    ~PrivateFolder();

    // The folder `name` in it, opened, made and checked in the same way.
    std::optional<PrivateFolder> inside(const QString& name, QString& error) const;

    // Makes it the working directory, by its handle. Whether it could.
    bool enter() const;

private:
    PrivateFolder(int descriptor, QString path) : descriptor_(descriptor), path_(std::move(path)) {}

    int descriptor_ = -1;
    QString path_;
};

}  // namespace zelvar::gui
