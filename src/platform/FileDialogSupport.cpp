#include "platform/FileDialogSupport.h"

#include <QFile>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlComponent>

namespace trelvo {

namespace {

Q_LOGGING_CATEGORY(lcFileDialog, "trelvo.filedialog")

// The non-native dialog Qt Quick loads when the platform has none of its own.
const QString kQuickFileDialog =
    QStringLiteral(":/qt-project.org/imports/QtQuick/Dialogs/quickimpl/qml/FileDialog.qml");

bool hasNativeFileDialog()
{
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("windows") || platform == QLatin1String("cocoa");
}

} // namespace

FileDialogSupport::FileDialogSupport(QObject *parent) : QObject(parent) {}

bool FileDialogSupport::canOpenIn(QQmlEngine &engine, QString *why)
{
    if (hasNativeFileDialog())
        return true;
    // Importing the dialogs module loads the library that holds the fallback.
    QQmlComponent module(&engine);
    module.setData("import QtQml\nimport QtQuick.Dialogs\nQtObject {}\n", QUrl());
    if (!module.isReady()) {
        if (why)
            *why = module.errorString();
        return false;
    }
    // A Qt build that keeps the fallback elsewhere: nothing to tell, let Qt try.
    if (!QFile::exists(kQuickFileDialog))
        return true;
    // Compiling it resolves every import it needs, as FileDialog.open() would.
    QQmlComponent fallback(&engine, QUrl(QLatin1String("qrc") + kQuickFileDialog));
    if (!fallback.isReady()) {
        if (why)
            *why = fallback.errorString();
        return false;
    }
    return true;
}

bool FileDialogSupport::canOpen()
{
    if (m_answer >= 0)
        return m_answer == 1;
    QQmlEngine *engine = qmlEngine(this);
    if (!engine)
        return true;
    QString why;
    m_answer = canOpenIn(*engine, &why) ? 1 : 0;
    if (m_answer == 0)
        qCWarning(lcFileDialog).noquote() << "No file dialog can be opened on this PC:" << why.trimmed();
    return m_answer == 1;
}

} // namespace trelvo
