#pragma once

// A real Qt Quick window around one front-desk component, for tests that look
// at screens, click them and save them as PNG files in the working folder.

#include "app/Startup.h"
#include "l10n/AppLocalizations.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

namespace trelvo::test {

class QuickWindow
{
public:
    // `body` is QML placed inside an ApplicationWindow styled like AppRoot;
    // the window collects the message bar's texts in `shown` ("kind:text").
    QuickWindow(QQmlEngine &engine, const QByteArray &body, QSize size) : m_engine(engine)
    {
        const QByteArray qml = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Trelvo
ApplicationWindow {
    id: root
    property bool rtl: false
    property var shown: []
    visible: true
    color: Theme.background
    Material.theme: Material.Light
    Material.primary: Theme.primary
    Material.accent: Theme.primary
    Material.background: Theme.background
    Material.foreground: Theme.text
    font.family: Theme.fontFamily
    LayoutMirroring.enabled: rtl
    LayoutMirroring.childrenInherit: true
    Connections {
        target: Messages
        function onShown(text, kind) { root.shown = root.shown.concat([kind + ":" + text]) }
    }
)" + body + R"(
    ErrorMessageBar {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 8
    }
}
)";
        QQmlComponent component(&engine);
        component.setData(qml, QUrl(QStringLiteral("qrc:/qt/qml/Trelvo/tests/Harness.qml")));
        m_window.reset(qobject_cast<QQuickWindow *>(component.create()));
        if (!m_window)
            qFatal("harness failed: %s", qPrintable(component.errorString()));
        m_window->resize(size);
        if (!QTest::qWaitForWindowExposed(m_window.get()))
            qFatal("window not exposed");
    }

    QQuickWindow *window() const { return m_window.get(); }

    // The language of the texts and the direction of the layout.
    void setLanguage(const QString &language)
    {
        AppLocalizations::load(language);
        m_engine.retranslate();
        m_window->setProperty("rtl", AppLocalizations::isRightToLeft(language));
    }

    QQuickItem *find(const QString &name) const { return search(m_window->contentItem(), name); }
    QQuickItem *item(const QString &name) const
    {
        QQuickItem *found = find(name);
        if (!found)
            qFatal("no item %s", qPrintable(name));
        return found;
    }
    // Popups live in the overlay, which is part of the same tree.
    QObject *object(const QString &name) const { return m_window->findChild<QObject *>(name); }

    void click(QQuickItem *target)
    {
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, centre.toPoint());
    }

    QStringList shown() const { return m_window->property("shown").toStringList(); }

    // Renders the window and writes it to `file` in the working folder.
    QImage save(const QString &file)
    {
        QCoreApplication::processEvents();
        const QImage image = m_window->grabWindow();
        image.save(file);
        return image;
    }

private:
    static QQuickItem *search(QQuickItem *root, const QString &name)
    {
        if (root->objectName() == name)
            return root;
        for (QQuickItem *child : root->childItems()) {
            if (auto *found = search(child, name))
                return found;
        }
        return nullptr;
    }

    QQmlEngine &m_engine;
    std::unique_ptr<QQuickWindow> m_window;
};

} // namespace trelvo::test
