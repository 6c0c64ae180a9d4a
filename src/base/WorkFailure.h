#pragma once

#include <QString>

#include <exception>

// What a command tells the user when its work threw: "Not enough memory to <what>." for a
// failed allocation, "Could not <what>: <reason>." for anything else.
QString WorkFailureMessage(const std::exception_ptr &failure, const QString &what);
