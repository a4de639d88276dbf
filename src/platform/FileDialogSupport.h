#pragma once

#include <QObject>
#include <QQmlEngine>

namespace trelvo {

// Whether a file dialog can be opened on this PC. Where the platform has no
// native dialog, Qt Quick builds its own from QML modules of the system; when
// one of those is missing, Qt 6.4's FileDialog.open() dereferences the helper
// it failed to build and the program crashes. Screens ask here first and show
// their error instead.
class FileDialogSupport : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit FileDialogSupport(QObject *parent = nullptr);

    // True when FileDialog.open() can show a dialog. Checked once per engine;
    // the reason for a false answer goes to the log.
    Q_INVOKABLE bool canOpen();

    // The check itself, for a given engine (no caching).
    static bool canOpenIn(QQmlEngine &engine, QString *why = nullptr);

private:
    int m_answer = -1;
};

} // namespace trelvo
