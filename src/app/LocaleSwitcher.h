#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>

namespace trelvo {

// Applies the locale of LocaleController to the running UI: resolves it
// against the supported locales, installs that language's texts and asks the
// engine to re-evaluate every translated binding, so the screen changes
// language and direction at once without losing its place.
class LocaleSwitcher : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString language READ language NOTIFY languageChanged)
    Q_PROPERTY(bool rightToLeft READ rightToLeft NOTIFY languageChanged)

public:
    static LocaleSwitcher *create(QQmlEngine *engine, QJSEngine *);

    QString language() const { return m_language; }
    bool rightToLeft() const;

signals:
    void languageChanged();

private:
    explicit LocaleSwitcher(QQmlEngine *engine);
    void apply();

    QPointer<QQmlEngine> m_engine;
    QString m_language;
};

} // namespace trelvo
