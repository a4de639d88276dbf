/*
 * Rethrows the held exception to learn its type, so it must not be null; other types read "Unknown
 * error".
 */
#include "sync/FailureText.h"

#include "common/AppError.h"

namespace trelvo {

QString failureText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return errorText(e);
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

} // namespace trelvo
