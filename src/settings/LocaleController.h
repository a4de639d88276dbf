#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace trelvo {

// The current UI locale (a language code), shared by the whole window. Starts
// as "en" and then takes the stored `language_code`, if one is stored. A stored
// code outside en/fa/ps is kept as it is; the root resolves it to English.
class LocaleController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("LocaleController is created by the application's state container")
    Q_PROPERTY(QString locale READ locale NOTIFY localeChanged)
    Q_PROPERTY(bool rightToLeft READ isRightToLeft NOTIFY localeChanged)
    Q_PROPERTY(bool loaded READ isLoaded NOTIFY loadedChanged)

public:
    explicit LocaleController(QObject *parent = nullptr);

    QString locale() const { return m_locale; }
    // Whether the resolved locale is written right to left (fa, ps).
    bool isRightToLeft() const;
    // True once the stored preference has been read.
    bool isLoaded() const { return m_loaded; }

    // Makes the locale the state at once, then stores its language code
    // without waiting for the write.
    Q_INVOKABLE void setLocale(const QString &locale);

signals:
    void localeChanged();
    void loadedChanged();

private:
    void startLoading();
    void applyLocale(const QString &locale);

    QString m_locale = QStringLiteral("en");
    bool m_loaded = false;
    // A choice made before the stored value arrived is newer than it.
    bool m_chosenByUser = false;
};

} // namespace trelvo
