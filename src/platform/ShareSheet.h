#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace trelvo {

// Hands one file, with a text, to the system's share sheet.
class ShareSheet
{
public:
    virtual ~ShareSheet() = default;
    // Throws AppError when the file cannot be offered.
    virtual QCoro::Task<void> shareFile(QString path, QString text) = 0;
};

// Windows: the system share sheet of the active window. Elsewhere no share
// sheet exists: the file's folder is opened in the file manager instead.
class SystemShareSheet : public ShareSheet
{
public:
    QCoro::Task<void> shareFile(QString path, QString text) override;
};

} // namespace trelvo
