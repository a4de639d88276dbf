#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace trelvo {

// The display formatting of settings/Formatting.h for QML screens:
// Format.formatAmount(currency.currencyCode, price), Format.formatDateMedium(date)...
// A JavaScript Date arrives as a QDateTime in local time.
class Format : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit Format(QObject *parent = nullptr);

    Q_INVOKABLE QString formatAmount(const QString &currencyCode, double amount) const;
    Q_INVOKABLE QString localizeShift(const QString &storedShift, const QString &language) const;
    Q_INVOKABLE QString formatDateMedium(const QDateTime &dateTime) const;
    Q_INVOKABLE QString formatTimeShort(const QDateTime &dateTime) const;
    Q_INVOKABLE QString formatDateTimeMedium(const QDateTime &dateTime) const;
    Q_INVOKABLE QString formatDatePadded(const QDateTime &dateTime) const;
    Q_INVOKABLE QString formatMonthYear(const QDateTime &dateTime) const;
    Q_INVOKABLE QString formatMonthShort(const QDateTime &dateTime) const;
    Q_INVOKABLE QString formatWeekdayShort(const QDateTime &dateTime) const;
};

} // namespace trelvo
