#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QStringList>

namespace trelvo {

// Decides which pages the window shows. A location ("/", "/checkin",
// "/members/add"…) maps to the chain of pages of its route; the redirect
// keeps a signed-out user on "/login" and a signed-in one away from it.
class AppRouter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through RouterHolder.router")
    Q_PROPERTY(QString location READ location NOTIFY locationChanged)
    Q_PROPERTY(QStringList pages READ pages NOTIFY locationChanged)

public:
    AppRouter(bool signedIn, QObject *parent = nullptr);

    QString location() const { return m_location; }
    // Page names of the current route chain, bottom first ("MainLayout", "CheckInScreen").
    QStringList pages() const { return m_pages; }

    Q_INVOKABLE void go(const QString &location);
    // Leaves the page on top and returns to its parent location.
    Q_INVOKABLE void back();

    // The redirect: where a navigation to `location` ends.
    static QString redirect(const QString &location, bool signedIn);
    // Page chain of a location; empty for an unknown location.
    static QStringList pagesFor(const QString &location);

signals:
    void locationChanged();

private:
    bool m_signedIn;
    QString m_location;
    QStringList m_pages;
};

// Rebuilds the router whenever the signed-in flag changes, so navigation
// starts again at "/" with the redirect applied and the old page stack gone.
class RouterHolder : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(trelvo::AppRouter *router READ router NOTIFY routerChanged)

public:
    static RouterHolder *create(QQmlEngine *, QJSEngine *);
    explicit RouterHolder(QObject *parent = nullptr);

    AppRouter *router() const { return m_router; }

signals:
    void routerChanged();

private:
    void rebuild();

    AppRouter *m_router = nullptr;
};

} // namespace trelvo
