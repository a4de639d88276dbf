/*
 * Checks the path before taking the platform's way of sharing, so a missing file or a folder gives
 * the same AppError on every system.
 */
#include "platform/ShareSheet.h"

#include "common/AppError.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace trelvo {

#ifdef Q_OS_WIN
// ShareSheetWindows.cpp
void showWindowsShareSheet(const QString &path, const QString &text);
#endif

QCoro::Task<void> SystemShareSheet::shareFile(QString path, QString text)
{
    const QFileInfo file(path);
    if (!file.isFile())
        throw AppError(QStringLiteral("The file to share does not exist: %1").arg(path));
#ifdef Q_OS_WIN
    showWindowsShareSheet(file.absoluteFilePath(), text);
#else
    Q_UNUSED(text)
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file.absolutePath())))
        throw AppError(QStringLiteral("No file manager could open %1").arg(file.absolutePath()));
#endif
    // With no co_await in the body, this makes the function a coroutine, so the throws above
    // surface when the task is awaited.
    co_return;
}

} // namespace trelvo
