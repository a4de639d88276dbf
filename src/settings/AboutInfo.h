#pragma once

#include <QObject>
#include <QQmlEngine>

namespace trelvo {

// The About dialog's contact lines, fixed when the program is built.
class AboutInfo : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString version READ version CONSTANT)
    Q_PROPERTY(QString developerName READ developerName CONSTANT)
    Q_PROPERTY(QString email READ email CONSTANT)
    Q_PROPERTY(QString phone1 READ phone1 CONSTANT)
    Q_PROPERTY(QString phone2 READ phone2 CONSTANT)

public:
    using QObject::QObject;

    static QString version();
    static QString developerName();
    static QString email();
    static QString phone1();
    static QString phone2();
};

} // namespace trelvo
