#pragma once

#include <QString>
#include <stdexcept>

// An error whose message is meant for the user (shown through the prompter).
class NembrelError : public std::runtime_error
{
public:
    explicit NembrelError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};
