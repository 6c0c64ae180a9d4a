/*
 * Turns a caught exception into one sentence for the user by rethrowing it and sorting it by type.
 */
#include "base/WorkFailure.h"

#include "base/NembrelError.h"

#include <QException>

#include <new>
#include <stdexcept>

QString WorkFailureMessage(const std::exception_ptr &failure, const QString &what)
{
    QString reason;
    try {
        // std::rethrow_exception needs a non-null pointer, so a null failure skips it and ends in
        // the text without a reason.
        if (failure)
            std::rethrow_exception(failure);
    } catch (const QUnhandledException &e) {
        // What a worker of the thread pool threw, as it was thrown.
        if (e.exception())
            return WorkFailureMessage(e.exception(), what);
    } catch (const std::bad_alloc &) {
        return QStringLiteral("Not enough memory to %1.").arg(what);
    } catch (const NembrelError &e) {
        reason = e.message();
    } catch (const std::exception &e) {
        reason = QString::fromLocal8Bit(e.what());
    } catch (...) {
    }
    if (reason.isEmpty())
        return QStringLiteral("Could not %1.").arg(what);
    // Both texts go in with one arg call, so a "%2" inside what is not replaced by reason.
    return QStringLiteral("Could not %1: %2.").arg(what, reason);
}
