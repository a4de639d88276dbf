// trelvo-shot: renders the application window to a PNG without a display.
//
//   trelvo-shot --out login-fa.png --locale fa --size 500x900 [--signed-in]
//               [--route /checkin] [--tab 3] [--wait 1500]
//
// It runs with a private preference store and working folder, so it never
// touches the data of a real installation.
#include "app/AppRouter.h"
#include "app/AppStateContainer.h"
#include "app/Startup.h"
#include "settings/LocaleController.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>

Q_IMPORT_QML_PLUGIN(TrelvoPlugin)

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir sandbox;
    qputenv("XDG_CONFIG_HOME", QDir(sandbox.path()).filePath(QStringLiteral("config")).toLocal8Bit());
    QDir(sandbox.path()).mkpath(QStringLiteral("work"));
    const QString startDir = QDir::currentPath();
    QDir::setCurrent(QDir(sandbox.path()).filePath(QStringLiteral("work")));

    QGuiApplication app(argc, argv);
    trelvo::prepareApplication(app);

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("out"), QStringLiteral("PNG file to write."), QStringLiteral("file")});
    parser.addOption({QStringLiteral("locale"), QStringLiteral("en, fa or ps."), QStringLiteral("code"),
                      QStringLiteral("en")});
    parser.addOption({QStringLiteral("size"), QStringLiteral("Window size WxH."), QStringLiteral("size"),
                      QStringLiteral("1200x800")});
    parser.addOption({QStringLiteral("signed-in"), QStringLiteral("Start as a signed-in user.")});
    parser.addOption({QStringLiteral("route"), QStringLiteral("Location to show."), QStringLiteral("path")});
    parser.addOption({QStringLiteral("tab"), QStringLiteral("Main layout tab index."), QStringLiteral("n")});
    parser.addOption({QStringLiteral("wait"), QStringLiteral("Milliseconds to let the screen settle."),
                      QStringLiteral("ms"), QStringLiteral("1200")});
    parser.process(app);
    if (!parser.isSet(QStringLiteral("out"))) {
        std::fprintf(stderr, "--out is required\n");
        return 2;
    }
    QString out = parser.value(QStringLiteral("out"));
    if (QDir::isRelativePath(out))
        out = QDir(startDir).filePath(out);
    const QStringList size = parser.value(QStringLiteral("size")).split(QLatin1Char('x'));
    if (size.size() != 2) {
        std::fprintf(stderr, "--size must be WxH\n");
        return 2;
    }

    if (parser.isSet(QStringLiteral("signed-in"))) {
        QSettings settings;
        settings.setValue(QStringLiteral("isLoggedIn"), true);
        settings.setValue(QStringLiteral("userId"), QStringLiteral("00000000-0000-4000-8000-000000000001"));
        settings.sync();
    }

    auto &state = trelvo::AppStateContainer::instance();
    state.localeController()->setLocale(parser.value(QStringLiteral("locale")));

    QQmlApplicationEngine engine;
    if (!trelvo::loadRoot(engine))
        return 1;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    window->resize(size[0].toInt(), size[1].toInt());

    const int wait = parser.value(QStringLiteral("wait")).toInt();
    // The stored sign-in flag is read asynchronously; route and tab are
    // applied once it has been.
    QTimer::singleShot(wait / 2, [&] {
        auto *router = state.holder<trelvo::RouterHolder>()->router();
        if (parser.isSet(QStringLiteral("route")))
            router->go(parser.value(QStringLiteral("route")));
        if (parser.isSet(QStringLiteral("tab"))) {
            if (auto *tabs = window->findChild<QObject *>(QStringLiteral("sectionTabs")))
                tabs->setProperty("currentIndex", parser.value(QStringLiteral("tab")).toInt());
        }
    });
    int rc = 0;
    QTimer::singleShot(wait, [&] {
        const QImage image = window->grabWindow();
        if (image.isNull() || !image.save(out)) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(out));
            rc = 1;
        } else {
            std::printf("%s\n", qPrintable(out));
        }
        app.quit();
    });
    app.exec();
    return rc;
}
