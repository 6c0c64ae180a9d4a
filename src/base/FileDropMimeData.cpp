/*
 * Converts between file paths and clipboard or drop data, writing two formats but reading back
 * only the URL list.
 */
#include "base/FileDropMimeData.h"

#include "base/FileSystemName.h"

#include <QMimeData>
#include <QUrl>

QMimeData *MakeFileDropMimeData(const QStringList &paths)
{
    auto *data = new QMimeData;
    QList<QUrl> urls;
    QByteArray gnome("copy");
    for (const QString &path : paths) {
        const QUrl url = LocalFileUrl(path);
        urls << url;
        // Two files give "copy", a line break, the first URL, a line break and the second URL,
        // with none at the end.
        gnome += '\n' + url.toEncoded();
    }
    data->setUrls(urls);
    data->setData(QStringLiteral("x-special/gnome-copied-files"), gnome);
    return data;
}

QStringList FilesFromMimeData(const QMimeData *data)
{
    QStringList files;
    if (!data)
        return files;
    // Web addresses and other remote URLs are skipped, so the result can be shorter than the list.
    for (const QUrl &url : data->urls())
        if (url.isLocalFile())
            files << LocalFileOfUrl(url);
    return files;
}
