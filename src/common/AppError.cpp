/*
 * Picks an exception's text by its runtime type, so an AppError caught as std::exception keeps its
 * own message.
 */
#include "common/AppError.h"

namespace trelvo {

QString errorText(const std::exception &e)
{
    if (auto *app = dynamic_cast<const AppError *>(&e))
        return app->message();
    QString text = QString::fromUtf8(e.what());
    if (text.startsWith(QLatin1String("Exception: ")))
        text.remove(0, 11);
    return text;
}

} // namespace trelvo
