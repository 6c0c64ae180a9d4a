/*
 * Starts another program and waits for the first of two signs that it is done: the agreed line on
 * a local socket, or its exit. Start opens the server before launching the program, because the
 * program learns the server's name from its environment. Both signs lead to finish, where
 * m_running lets only the first one through. The signs arrive as Qt signals, so the thread needs a
 * running event loop.
 */
#include "imaging/pixels/ExternalFilterRun.h"

#include "base/Platform.h"

#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QRandomGenerator>

namespace
{
// A message line is short; a peer that sends more without a line end is cut off.
constexpr qsizetype kMaxLine = 64;
} // namespace

QByteArray FilterDone::Line(quint32 message, quint32 first, quint32 second)
{
    return QByteArray::number(message) + ' ' + QByteArray::number(first) + ' ' + QByteArray::number(second) +
           '\n';
}

bool FilterDone::IsAgreedLine(const QByteArray &line)
{
    // split keeps empty parts, so two blanks in a row give a fourth word and the line is refused;
    // toUInt refuses negative and overflowing numbers.
    const QList<QByteArray> words = line.trimmed().split(' ');
    if (words.size() != 3)
        return false;
    quint32 values[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        values[i] = words[i].toUInt(&ok);
        if (!ok)
            return false;
    }
    return values[0] == kMessage && values[1] == kFirst && values[2] == kSecond;
}

TExternalFilterRun::TExternalFilterRun(Platform &platform, QObject *parent)
    : QObject(parent), m_platform(platform)
{
}

TExternalFilterRun::~TExternalFilterRun()
{
    if (!m_process)
        return;
    // The program may go on alone; only our watch on it ends. It is cleaned up when it ends,
    // or with the application.
    m_process->disconnect(this);
    // A process that has already ended sends no further finished signal, so deleteLater would
    // never be triggered.
    if (m_process->state() == QProcess::NotRunning) {
        delete m_process;
        return;
    }
    // Destroying a QProcess kills its running program, so the object must outlive this one.
    m_process->setParent(QCoreApplication::instance());
    QObject::connect(m_process, &QProcess::finished, m_process, &QObject::deleteLater);
}

QString TExternalFilterRun::ServerName() const
{
    return m_server ? m_server->fullServerName() : QString();
}

bool TExternalFilterRun::Start(const QString &program, const QString &input, const QString &output,
                               const QString &method)
{
    if (m_running)
        return false;
    delete m_server;
    m_server = new QLocalServer(this);
    // Only this user's programs may talk to the editor.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // The process number and 16 random hex digits keep the names of different runs apart; a value
    // of 255 is padded to 00000000000000ff.
    const QString name = QStringLiteral("nembrel-filter-%1-%2")
                             .arg(QCoreApplication::applicationPid())
                             .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
    if (!m_server->listen(name))
        return false;
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readMessage(socket); });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            // The line may have arrived before readyRead was connected, so the socket is also read
            // right away.
            readMessage(socket);
        }
    });
    const QStringList env{QString::fromLatin1(FilterDone::kServerVariable) + QLatin1Char('=') +
                          m_server->fullServerName()};
    m_process = m_platform.StartChildProcess(program, {input, output, method}, env, this);
    if (!m_process) {
        m_server->close();
        return false;
    }
    m_running = true;
    connect(m_process, &QProcess::finished, this, [this] { finish(); });
    return true;
}

void TExternalFilterRun::readMessage(QLocalSocket *socket)
{
    // An unfinished line stays buffered until the next readyRead; at 64 bytes without a line end
    // the waiting stops.
    if (!socket->canReadLine() && socket->bytesAvailable() < kMaxLine)
        return;
    const QByteArray line = socket->readLine(kMaxLine + 1);
    const bool agreed = FilterDone::IsAgreedLine(line);
    // One message per connection.
    socket->disconnectFromServer();
    if (agreed)
        finish();
}

void TExternalFilterRun::finish()
{
    if (!m_running)
        return;
    // Cleared before Done is emitted, so that a connected slot already sees Running() as false.
    m_running = false;
    if (m_server)
        m_server->close();
    Q_EMIT Done();
}
