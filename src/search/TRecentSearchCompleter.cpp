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
    setModelSorting(QCompleter::UnsortedModel);
    popup()->setAccessibleName(QStringLiteral("Recent searches"));
    box->setCompleter(this);
    connect(&memory, &TRecentSearchMemory::changed, this,
            [this, &memory] { m_model->setStringList(memory.texts()); });
}
