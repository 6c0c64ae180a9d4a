/*
 * Offers remembered searches in a popup for a line edit, matching typed text anywhere in them and
 * ignoring case. The box owns the completer, which owns its string model; each change in the
 * memory refills that model.
 */
#include "search/TRecentSearchCompleter.h"

#include "search/TRecentSearchMemory.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QStringListModel>

TRecentSearchCompleter::TRecentSearchCompleter(TRecentSearchMemory &memory, QLineEdit *box)
    : QCompleter(box), m_model(new QStringListModel(memory.texts(), this))
{
    setObjectName(QStringLiteral("recentsearches"));
    setModel(m_model);
    setCompletionMode(QCompleter::PopupCompletion);
    setCaseSensitivity(Qt::CaseInsensitive);
    setFilterMode(Qt::MatchContains);
    // The texts keep the order the memory gives them, so the completer must not rely on a sorted
    // model.
    setModelSorting(QCompleter::UnsortedModel);
    popup()->setAccessibleName(QStringLiteral("Recent searches"));
    box->setCompleter(this);
    connect(&memory, &TRecentSearchMemory::changed, this, [this, &memory] {
        // A list open while its texts change would keep the height of the old ones.
        const bool open = popup()->isVisible();
        m_model->setStringList(memory.texts());
        if (open)
            complete();
    });
}
