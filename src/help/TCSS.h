#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class THelpCaret;
class QTextDocument;

// The style rules of one help page: selectors that are a bare element name,
// ".class" or "#id", each with its declarations. Everything is kept upper-cased.
class TCSS
{
public:
    struct Entry {
        QString text;
        int number = -1;
    };

    // Selector texts with the index of their first declaration in properties (-1: none yet).
    QList<Entry> elements;
    // Declarations "NAME: VALUE" with the index of their selector in elements.
    QList<Entry> properties;

    int NumElements() const { return int(elements.size()); }
    int NumProperties() const { return int(properties.size()); }

    void LoadCSSFromString(const QString &css);
    // A missing or unreadable file is ignored; false then.
    bool LoadCSSFromFile(const QString &fileName);

    // Applies the declarations of the element, then of ".class", then of "#id".
    void DoCSS(THelpCaret &caret, const QString &cssClass, const QString &element, const QString &id) const;
    // kind is empty (element) or "CLASS" / "ID".
    QString GetValueFromCSS(const QString &element, const QString &property, const QString &kind) const;

    QStringList DumpLines() const;
    void Debug_OutputAllCSSToRichEdit(QTextDocument *document) const;

    // A font size of a declaration or an inline style: "12PX", "150%" or "12".
    // Returns the new size, or -1 when the value is not one of these forms.
    static qint64 ApplyFontSize(const QString &value, int currentSize);

private:
    // A declaration split once when it is stored, so applying rules stays cheap.
    struct Declaration {
        QString name;
        QString value;
    };
    QList<Declaration> m_parsed;         // parallel to properties
    QHash<QString, int> m_firstSelector; // selector text -> its first index in elements

    int findSelector(const QString &selector) const;
    void applySelector(THelpCaret &caret, const QString &selector) const;
};
