#pragma once

// Drives real QML screens under the offscreen platform: a window holding the
// screen under test and the message bar, lookups by objectName, clicks, typing
// and PNG renders left in the test's working folder.

#include "app/AppStateContainer.h"
#include "settings/LocaleController.h"

#include <QDir>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <functional>

namespace trelvo::test {

// Lets every open popup (dialog, menu, dimmer, tooltip) finish its opening
// or closing transition before a render, so no picture shows a half-faded
// dialog with the screen behind shining through. The offscreen window only
// moves its animations on when it draws, so this draws until they are done.
inline void settlePopups(QQuickWindow *window)
{
    auto settled = [window] {
        QList<QQuickItem *> layers = window->contentItem()->childItems();
        if (QQuickItem *top = window->contentItem()->parentItem())
            layers << top->childItems();
        for (QQuickItem *layer : layers) {
            if (!layer->inherits("QQuickOverlay"))
                continue;
            for (QQuickItem *popup : layer->childItems()) {
                if (popup->isVisible() &&
                    (!qFuzzyCompare(popup->opacity(), 1.0) || !qFuzzyCompare(popup->scale(), 1.0)))
                    return false;
            }
        }
        return true;
    };
    for (int frame = 0; frame < 100 && !settled(); ++frame) {
        window->grabWindow();
        QTest::qWait(20);
    }
    // The software renderer's first grabs after a change can leave a faint
    // trace of what lies under a dialog; a few more frames clear it.
    for (int frame = 0; frame < 3; ++frame) {
        window->grabWindow();
        QTest::qWait(20);
    }
}

class QuickScene
{
public:
    // `body` is QML placed inside an ApplicationWindow that mirrors for fa/ps
    // and holds an ErrorMessageBar with objectName "messages".
    bool load(const QString &body, QSize size = {1200, 800})
    {
        m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        const QString scene = QStringLiteral(R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Trelvo
ApplicationWindow {
    id: window
    width: %1; height: %2; visible: true
    color: Theme.background
    font.family: Theme.fontFamily
    Material.theme: Material.Light
    Material.primary: Theme.primary
    Material.accent: Theme.primary
    LayoutMirroring.enabled: LocaleSwitcher.rightToLeft
    LayoutMirroring.childrenInherit: true
    %3
    ErrorMessageBar { objectName: "messages"; anchors.left: parent.left; anchors.right: parent.right; anchors.bottom: parent.bottom; anchors.margins: 8 }
}
)")
                                  .arg(size.width())
                                  .arg(size.height())
                                  .arg(body);
        QQmlComponent component(&m_engine);
        component.setData(scene.toUtf8(), QUrl(QStringLiteral("qrc:/qt/qml/Trelvo/tests/Scene.qml")));
        QObject *root = component.create();
        if (!root) {
            qWarning().noquote() << component.errorString();
            return false;
        }
        m_window = qobject_cast<QQuickWindow *>(root);
        return m_window && QTest::qWaitForWindowExposed(m_window);
    }

    QQuickWindow *window() const { return m_window; }

    static void setLanguage(const QString &code)
    {
        AppStateContainer::instance().localeController()->setLocale(code);
        QTest::qWait(50);
    }

    // Every visible item with this objectName, the window's popups included.
    QList<QQuickItem *> all(const QString &name) const
    {
        QList<QQuickItem *> found;
        collect(m_window->contentItem()->parentItem() ? m_window->contentItem()->parentItem()
                                                      : m_window->contentItem(),
                name, found);
        return found;
    }
    QQuickItem *item(const QString &name) const
    {
        const QList<QQuickItem *> found = all(name);
        if (found.isEmpty())
            qFatal("no visible item %s", qPrintable(name));
        return found.first();
    }
    QQuickItem *tryItem(const QString &name) const
    {
        const QList<QQuickItem *> found = all(name);
        return found.isEmpty() ? nullptr : found.first();
    }
    // The first visible item named `name` for which `pick` holds.
    QQuickItem *find(const QString &name, const std::function<bool(QQuickItem *)> &pick) const
    {
        for (QQuickItem *candidate : all(name)) {
            if (pick(candidate))
                return candidate;
        }
        return nullptr;
    }
    QObject *object(const QString &name) const
    {
        if (QObject *found = m_window->findChild<QObject *>(name))
            return found;
        return m_window->contentItem()->findChild<QObject *>(name);
    }
    // Whether the popup (dialog, menu) with this objectName is open.
    bool isOpen(const QString &name) const
    {
        QObject *popup = object(name);
        return popup && popup->property("opened").toBool();
    }
    bool isShown(const QString &name) const
    {
        QObject *popup = object(name);
        return popup && popup->property("visible").toBool();
    }

    // Scrolls the nearest Flickable holding the item so the item is in view.
    static void scrollTo(QQuickItem *target)
    {
        for (QQuickItem *p = target->parentItem(); p; p = p->parentItem()) {
            if (!p->inherits("QQuickFlickable"))
                continue;
            auto *content = p->property("contentItem").value<QQuickItem *>();
            const qreal y = target->mapToItem(content, QPointF(0, 0)).y();
            const qreal visible = p->height();
            const qreal top = p->property("contentY").toReal();
            if (y >= top && y + target->height() <= top + visible)
                return; // already in view
            const qreal maxY = qMax<qreal>(0, p->property("contentHeight").toReal() - visible);
            p->setProperty("contentY", qBound<qreal>(0, y + target->height() - visible + 8, maxY));
            QTest::qWait(20);
            return;
        }
    }

    void click(QQuickItem *target) const
    {
        QVERIFY(target);
        scrollTo(target);
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centre.toPoint());
        // Off the button again, so its tooltip does not cover the next target.
        QTest::mouseMove(m_window, QPoint(m_window->width() / 2, m_window->height() - 2));
    }
    // Types into the field as keystrokes.
    void type(QQuickItem *field, const QString &text) const
    {
        field->forceActiveFocus();
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, m_window, Qt::Key_unknown, c, Qt::NoModifier);
    }
    // Sets a text field's text directly (any script).
    static void setText(QQuickItem *field, const QString &text) { field->setProperty("text", text); }

    void resize(int width, int height) const
    {
        m_window->resize(width, height);
        QTest::qWait(50);
    }

    // Where renders go: the test's working folder, noted before a test moves
    // the current folder to its temporary database.
    static QString &outputDir()
    {
        static QString dir = QDir::currentPath();
        return dir;
    }

    void snapshot(const QString &name) const
    {
        QTest::qWait(400); // popups and busy indicators settle
        settlePopups(m_window);
        m_window->grabWindow().save(QDir(outputDir()).filePath(name + QStringLiteral(".png")));
    }

    QQuickItem *messageBar() const { return anyItem(m_window->contentItem(), QStringLiteral("messages")); }
    // The item with this objectName, shown or not (popups left out).
    QQuickItem *anyItem(const QString &name) const { return anyItem(m_window->contentItem(), name); }
    QString messageText() const { return messageBar()->property("text").toString(); }
    QString messageKind() const { return messageBar()->property("kind").toString(); }
    bool messageShown() const { return messageBar()->isVisible(); }
    void hideMessage() const { messageBar()->setVisible(false); }

private:
    // The item with this objectName, shown or not.
    static QQuickItem *anyItem(QQuickItem *root, const QString &name)
    {
        if (root->objectName() == name)
            return root;
        for (QQuickItem *child : root->childItems()) {
            if (QQuickItem *found = anyItem(child, name))
                return found;
        }
        return nullptr;
    }
    static void collect(QQuickItem *root, const QString &name, QList<QQuickItem *> &found)
    {
        if (!root->isVisible())
            return;
        if (root->objectName() == name)
            found << root;
        for (QQuickItem *child : root->childItems())
            collect(child, name, found);
    }

    QQmlApplicationEngine m_engine;
    QQuickWindow *m_window = nullptr;
};

} // namespace trelvo::test
