#include "app/Startup.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QUrl>

namespace trelvo {

void prepareApplication(QGuiApplication &app)
{
    app.setOrganizationName(QStringLiteral("Trelvo"));
    app.setApplicationName(QStringLiteral("Trelvo"));
    app.setApplicationDisplayName(QStringLiteral("Trelvo"));
    QQuickStyle::setStyle(QStringLiteral("Material"));
    for (const char *file : {"Regular", "Medium", "SemiBold", "Bold", "Light"}) {
        if (QFontDatabase::addApplicationFont(QStringLiteral(":/qt/qml/Trelvo/assets/fonts/Inter-%1.otf").arg(QLatin1String(file))) < 0)
            qWarning("Inter font not found in the resources; using the default font");
    }
    QFont font(QStringLiteral("Inter"));
    font.setPixelSize(14);
    QGuiApplication::setFont(font);
}

bool loadRoot(QQmlApplicationEngine &engine)
{
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Trelvo/app/Main.qml")));
    return !engine.rootObjects().isEmpty();
}

int runApplication(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    prepareApplication(app);
    QQmlApplicationEngine engine;
    if (!loadRoot(engine))
        return 1;
    return app.exec();
}

} // namespace trelvo
