/*
 * Finds, adds and removes the tag of a bare file name. The test and the removal share one search
 * for the tag, so a name is untagged exactly when the test accepts it, while adding a tag does not
 * look for an existing one.
 */
#include "search/InfoTag.h"

#include "base/TextHelpers.h"

namespace
{

const QString kUpperTag = QStringLiteral(" [INFO]");

// Index of the tag when it ends at the last full stop, else -1.
qsizetype tagIndex(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return -1;
    // Only the first occurrence counts: 'A [Info] b [Info].pdf' gives -1. In 'Manual [Info].pdf'
    // the tag starts at 6 and is 7 long, which meets the full stop at 13.
    const qsizetype at = AsciiUpper(fileName).indexOf(kUpperTag);
    return at >= 0 && at + kUpperTag.size() == dot ? at : -1;
}

} // namespace

bool HasInfoTagBeforeExtension(const QString &fileName)
{
    return tagIndex(fileName) >= 0;
}

bool ContainsInfoText(const QString &fileName)
{
    return AsciiUpper(fileName).contains(QStringLiteral("[INFO]"));
}

QString InfoTaggedName(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QString();
    QString tagged = fileName;
    tagged.insert(dot, QLatin1Char(' ') + CapitalizeWords(QStringLiteral("[INFO]"), false));
    return tagged;
}

QString InfoUntaggedName(const QString &fileName)
{
    const qsizetype at = tagIndex(fileName);
    if (at < 0)
        return QString();
    QString untagged = fileName;
    untagged.remove(at, kUpperTag.size());
    return untagged;
}

QString UpperExtensionOf(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : AsciiUpper(fileName.mid(dot));
}

bool IsEditableImageName(const QString &fileName)
{
    const QString ext = UpperExtensionOf(fileName);
    return ext == QLatin1String(".JPG") || ext == QLatin1String(".JPEG") || ext == QLatin1String(".PNG");
}
