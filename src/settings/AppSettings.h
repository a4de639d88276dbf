#pragma once

#include <QString>

#include <optional>

namespace trelvo {

// The user's display and behaviour choices in the platform's preference store
// (QSettings with the application's organisation and name). No cache: every
// call reads or writes the store, so values written elsewhere are seen at once.
// Each call touches the store's file; from the UI thread, run it through
// runPreferenceTask() (settings/PreferenceTasks.h). Safe from any thread.
class AppSettings
{
public:
    static AppSettings &instance();

    static constexpr const char *currencyKey = "currency_code";
    static constexpr const char *languageKey = "language_code";
    static constexpr const char *syncEnabledKey = "isSyncEnabled";
    static constexpr const char *checkInCameraKey = "checkInCamera";

    // "AFN" when absent.
    QString currencyCode() const;
    void setCurrencyCode(const QString &code);

    // Nothing when absent; any stored text is returned as it is.
    std::optional<QString> languageCode() const;
    void setLanguageCode(const QString &code);

    // True when absent.
    bool syncEnabled() const;
    void setSyncEnabled(bool enabled);

    // The camera the check-in page uses, by id; empty when never chosen.
    QByteArray checkInCamera() const;
    void setCheckInCamera(const QByteArray &id);

private:
    AppSettings() = default;
};

} // namespace trelvo
