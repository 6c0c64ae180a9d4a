#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class Platform;
class QLocalServer;
class QProcess;

// What the editor and the external filter program agree on. The program finds the editor's
// local server under the name in the environment variable kServerVariable and, when its
// output file is complete, sends one line: the message number and the agreed pair, in
// decimal, separated by blanks ("1030 1313686098 1397576776\n").
namespace FilterDone
{
constexpr quint32 kMessage = 0x406;
constexpr quint32 kFirst = 0x4E4D4252;
constexpr quint32 kSecond = 0x534D5448;
constexpr const char *kServerVariable = "NEMBREL_FILTER_SERVER";
// The line a program sends with the given values.
QByteArray Line(quint32 message, quint32 first, quint32 second);
// True only for a well-formed line carrying kMessage and the agreed pair.
bool IsAgreedLine(const QByteArray &line);
} // namespace FilterDone

// One run of the external filter program: starts it (without a shell) with the input file,
// the output file and the method word, listens for its message, and reports Done once, when
// the agreed message arrives or the program ends, whichever comes first. Messages that do not
// carry the agreed pair are read and dropped.
class TExternalFilterRun : public QObject
{
    Q_OBJECT
public:
    TExternalFilterRun(Platform &platform, QObject *parent = nullptr);
    ~TExternalFilterRun() override;

    // False when the server cannot listen or the program cannot be started.
    bool Start(const QString &program, const QString &input, const QString &output,
               const QString &method = QStringLiteral("dummy"));
    bool Running() const { return m_running; }
    QString ServerName() const;

Q_SIGNALS:
    void Done();

private:
    void readMessage(class QLocalSocket *socket);
    void finish();

    Platform &m_platform;
    QLocalServer *m_server = nullptr;
    QProcess *m_process = nullptr;
    bool m_running = false;
};
