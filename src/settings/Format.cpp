/*
 * Lets QML call the free formatting functions as methods of a singleton. Each method passes its
 * arguments on unchanged and keeps no state, so rules and patterns are changed in
 * settings/Formatting.cpp.
 */
#include "settings/Format.h"

#include "settings/Formatting.h"

namespace trelvo {

Format::Format(QObject *parent) : QObject(parent) {}

QString Format::formatAmount(const QString &currencyCode, double amount) const
{
    // The trelvo:: prefix is needed here and in the methods below: the plain name would find the
    // member itself first, and the call would recurse without end.
    return trelvo::formatAmount(currencyCode, amount);
}

QString Format::localizeShift(const QString &storedShift, const QString &language) const
{
    return trelvo::localizeShift(storedShift, language);
}

QString Format::formatDateMedium(const QDateTime &dateTime) const
{
    return trelvo::formatDateMedium(dateTime);
}

QString Format::formatTimeShort(const QDateTime &dateTime) const
{
    return trelvo::formatTimeShort(dateTime);
}

QString Format::formatDateTimeMedium(const QDateTime &dateTime) const
{
    return trelvo::formatDateTimeMedium(dateTime);
}

QString Format::formatDatePadded(const QDateTime &dateTime) const
{
    return trelvo::formatDatePadded(dateTime);
}

QString Format::formatMonthYear(const QDateTime &dateTime) const
{
    return trelvo::formatMonthYear(dateTime);
}

QString Format::formatMonthShort(const QDateTime &dateTime) const
{
    return trelvo::formatMonthShort(dateTime);
}

QString Format::formatWeekdayShort(const QDateTime &dateTime) const
{
    return trelvo::formatWeekdayShort(dateTime);
}

} // namespace trelvo
