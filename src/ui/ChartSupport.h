#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace trelvo {

// Whether charts can be drawn: Qt Charts paints through the graphics view,
// which needs a widgets application. The program and the screenshot tool
// make one; a plain GUI application (some tests) gets the charts' stand-in.
class ChartSupport : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool available READ available CONSTANT)

public:
    explicit ChartSupport(QObject *parent = nullptr) : QObject(parent) {}
    static bool available();
};

} // namespace trelvo
