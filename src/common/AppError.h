#pragma once

#include <QString>

#include <stdexcept>

namespace trelvo {

// The one error type operations throw. It carries a plain English sentence;
// screens translate the sentences they know and show the rest after "Error: ".
class AppError : public std::runtime_error
{
public:
    explicit AppError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message)
    {
    }

    const QString &message() const noexcept { return m_message; }

private:
    QString m_message;
};

// The message of any exception, as the screens expect it: AppError's own text,
// otherwise what() with a leading "Exception: " removed.
QString errorText(const std::exception &e);

} // namespace trelvo
