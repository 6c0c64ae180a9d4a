#pragma once

#include <QString>
#include <QTest>
#include <QWidget>

// Types text into a widget key by key, a line break as the Return key.
inline void TypeText(QWidget *widget, const QString &text)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(widget, Qt::Key_Return);
        for (const QChar c : lines.at(i)) {
            if (c.unicode() < 0x80)
                QTest::keyClick(widget, char(c.unicode()));
            else // beyond ASCII the key carries its text, as an input method delivers it
                QTest::sendKeyEvent(QTest::Click, widget, Qt::Key(c.toUpper().unicode()), QString(c),
                                    Qt::NoModifier);
        }
    }
}
