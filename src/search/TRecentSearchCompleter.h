#pragma once

#include <QCompleter>

class QLineEdit;
class QStringListModel;
class TRecentSearchMemory;

// Offers the remembered search texts under the search box as the user types, as a browser's
// address bar does: those that contain the typed text, most recent first. Choosing one puts
// it in the box, whose change runs the search.
class TRecentSearchCompleter : public QCompleter
{
    Q_OBJECT
public:
    TRecentSearchCompleter(TRecentSearchMemory &memory, QLineEdit *box);

private:
    QStringListModel *m_model;
};
