#pragma once

#include <QObject>
#include <QQmlEngine>

namespace trelvo {

// The forms' number readings (common/NumberText) for QML: the same rule for
// what a field's check accepts and what the save stores.
class NumberInput : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit NumberInput(QObject *parent = nullptr) : QObject(parent) {}

    // A whole number within the 32-bit range.
    Q_INVOKABLE static bool isWhole(const QString &text);
    // A finite decimal number.
    Q_INVOKABLE static bool isDecimal(const QString &text);
    Q_INVOKABLE static int whole(const QString &text, int fallback);
    Q_INVOKABLE static double decimal(const QString &text, double fallback);
    // "25.0" for 25: how an edit form shows a stored number.
    Q_INVOKABLE static QString decimalText(double value);
};

} // namespace trelvo
