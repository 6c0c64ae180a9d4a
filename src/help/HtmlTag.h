#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringView>

// One tag of a help page: upper-cased name, closing or not, and its attributes
// (upper-cased names; values without double quotes).
struct THtmlTag {
    QString name;
    bool closing = false;
    QList<QPair<QString, QString>> attributes;

    // The first attribute of that (upper-case) name, or empty text.
    QString attribute(QLatin1String upperName) const;
};

// text is what stands between "<" (and a closing "/") and ">".
THtmlTag ParseHtmlTag(QStringView text, bool closing);
