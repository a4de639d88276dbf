#pragma once

#include <QQuickItem>
#include <QString>

namespace trelvo::tools {

// The item with this objectName in the visual tree (pages loaded by the
// router are not QObject children of the window).
inline QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

} // namespace trelvo::tools
