/*
 * Holds back a completed search's text until the settle timer fires or a hit is acted on,
 * whichever comes first, while a new search stops the timer and clears m_onShow so that neither
 * can keep it.
 */
#include "search/TRecentSearchMemory.h"

TRecentSearchMemory::TRecentSearchMemory(QObject *parent) : QObject(parent)
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(SettleTime);
    // A coarse timer may fire up to 5 % early: a text kept after 1.9 s was not left for 2.
    m_settle.setTimerType(Qt::PreciseTimer);
    connect(&m_settle, &QTimer::timeout, this, &TRecentSearchMemory::keep);
}

void TRecentSearchMemory::read(TIniSettings &settings)
{
    m_list.read(settings);
    Q_EMIT changed();
}

void TRecentSearchMemory::searchStarted()
{
    m_settle.stop();
    m_onShow = false;
}

void TRecentSearchMemory::searchCompleted(const QString &text)
{
    m_completed = text;
    m_onShow = true;
    m_settle.start();
}

void TRecentSearchMemory::hitActedOn()
{
    if (m_onShow)
        keep();
}

void TRecentSearchMemory::keep()
{
    m_settle.stop();
    if (!m_onShow || m_completed.isEmpty())
        return;
    // A copy, because texts() refers to the very list that remember() may alter.
    const QStringList before = m_list.texts();
    m_list.remember(m_completed);
    if (m_list.texts() != before)
        Q_EMIT changed();
}
