#pragma once

#include <QObject>
#include <QStringList>

class Prompter;
class QLabel;

// The folders the last search could not read, behind the status panel's count:
// the panel names the first in its tooltip and lists them all when clicked.
class TUnreadFolders : public QObject
{
    Q_OBJECT
public:
    TUnreadFolders(QLabel *panel, Prompter &prompter, QObject *parent = nullptr);

    // The folders as shown (each without its closing separator); empty when all were read.
    void setFolders(const QStringList &folders);
    const QStringList &folders() const { return m_folders; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showList();

    QLabel *m_panel;
    Prompter &m_prompter;
    QStringList m_folders;
};
