#pragma once

#include <QString>
#include <stdexcept>

// An error whose message is meant for the user (shown through the prompter),
// with an optional detail such as the system's reason.
class NembrelError : public std::runtime_error
{
public:
    explicit NembrelError(const QString &message, const QString &detail = QString())
        : std::runtime_error(message.toStdString()), m_message(message), m_detail(detail)
    {
    }
    QString message() const { return m_message; }
    QString detail() const { return m_detail; }

private:
    QString m_message;
    QString m_detail;
};
