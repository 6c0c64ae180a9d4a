#pragma once

#include <QString>

// The "[Info]" tag of a file name: " [Info]" standing directly before the
// extension, as in 'Manual [Info].pdf'. Names are compared with 'a' to 'z'
// folded to capitals. All functions take a bare file name, never a path.

// True when the first " [INFO]" of the name ends right at its last full stop.
bool HasInfoTagBeforeExtension(const QString &fileName);
// True when the name holds "[INFO]" anywhere.
bool ContainsInfoText(const QString &fileName);
// The name with " [Info]" inserted before its last full stop; empty when the
// name has no full stop.
QString InfoTaggedName(const QString &fileName);
// The name without its tag; empty when the tag does not stand before the extension.
QString InfoUntaggedName(const QString &fileName);
// The upper-cased extension from the name's last full stop (".PDF"); empty without one.
QString UpperExtensionOf(const QString &fileName);
// ".JPG", ".JPEG" or ".PNG": the files the image editor takes.
bool IsEditableImageName(const QString &fileName);
