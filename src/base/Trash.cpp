// GIO first: its headers name struct members "signals", which Qt's keywords would replace.
#include <gio/gio.h>

#include "base/Trash.h"

#include "base/FileSystemName.h"

#include <memory>

namespace
{

// unique_ptr calls this for non-null pointers only, so a failed query needs no special case.
struct Unref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using FileRef = std::unique_ptr<GFile, Unref>;
using InfoRef = std::unique_ptr<GFileInfo, Unref>;

FileRef fileOf(const QString &path)
{
    return FileRef(g_file_new_for_path(FsEncode(path).constData()));
}

} // namespace

bool HasTrashFor(const QString &path)
{
    if (path.isEmpty() || !FsExists(path))
        return false;
    const FileRef file = fileOf(path);
    // A symbolic link is asked about itself, not its target. A failed query leaves info null,
    // which counts as having no trash.
    const InfoRef info(g_file_query_info(file.get(), G_FILE_ATTRIBUTE_ACCESS_CAN_TRASH,
                                         G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS, nullptr, nullptr));
    return info && g_file_info_get_attribute_boolean(info.get(), G_FILE_ATTRIBUTE_ACCESS_CAN_TRASH);
}

bool MoveToTrash(const QString &path, QString *error)
{
    if (path.isEmpty())
        return false;
    const FileRef file = fileOf(path);
    GError *failure = nullptr;
    const bool moved = g_file_trash(file.get(), nullptr, &failure);
    // On success the caller's string is emptied, so an old message does not linger. The text is
    // copied here because the GError that owns it is freed next.
    if (error)
        *error = failure ? QString::fromUtf8(failure->message) : QString();
    if (failure)
        g_error_free(failure);
    return moved;
}
