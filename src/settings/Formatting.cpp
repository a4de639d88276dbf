/*
 * Builds the display texts for amounts, shifts and dates. Amounts are rounded first, then grouped
 * as a magnitude, and the sign and currency are put around the digits last. Shift labels come from
 * a fixed table, and the date functions differ only in the pattern they give usFormat().
 */
#include "settings/Formatting.h"

#include "l10n/AppLocalizations.h"

#include <QLocale>

#include <array>
#include <cmath>

namespace trelvo {

namespace {

const QChar afghaniSign(0x060B);

// Digits of a whole number with "," between groups of three.
QString groupedDigits(double wholeMagnitude)
{
    QString digits = QString::number(wholeMagnitude, 'f', 0);
    // Works from the right so that positions still to come stay valid: 1234567 gets a comma at 4,
    // then at 1, giving 1,234,567. Three digits or fewer start at 0 or below and get none.
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(','));
    return digits;
}

// Magnitude with two decimals and grouping, e.g. 1,234.50. Cents are rounded
// half away from zero, the way a till rounds.
QString twoDecimals(double magnitude)
{
    // Rounding comes before the split so that cents carry into the whole part: 0.999 becomes 100
    // cents, then 1 and 0, shown as 1.00. Expects a finite magnitude, not a signed amount.
    const double cents = std::round(magnitude * 100.0);
    const double whole = std::floor(cents / 100.0);
    const int fraction = int(cents - whole * 100.0);
    return groupedDigits(whole) + QLatin1Char('.') +
           QStringLiteral("%1").arg(fraction, 2, 10, QLatin1Char('0'));
}

QString nonFinite(double amount)
{
    // Gives no sign for infinity; formatAmount() adds the minus.
    return std::isnan(amount) ? QStringLiteral("NaN") : QString(QChar(0x221E));
}

const QLocale &usEnglish()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

QString usFormat(const QDateTime &dateTime, const QString &pattern)
{
    return dateTime.isValid() ? usEnglish().toString(dateTime, pattern) : QString();
}

struct ShiftLabel
{
    const char *stored;
    const char16_t *persian;
    const char16_t *pashto;
};

const std::array<ShiftLabel, 5> shiftLabels{{
    {"Morning", u"صبح", u"سهار"},
    {"Afternoon", u"بعد از ظهر", u"ماسپښین"},
    {"Evening", u"عصر", u"ماښام"},
    {"Night", u"شب", u"شپه"},
    {"Full Day", u"تمام روز", u"پوره ورځ"},
}};

} // namespace

QString formatAmount(const QString &currencyCode, double amount)
{
    if (currencyCode == QLatin1String("AFN")) {
        // The sign is later taken from this rounded value, so -0.4 shows as 0 without a minus.
        const double whole = std::round(amount); // halves away from zero: 0.5 -> 1, -0.5 -> -1
        const QString number = std::isfinite(amount) ? groupedDigits(std::fabs(whole)) : nonFinite(amount);
        const bool negative = whole < 0 || (std::isinf(amount) && amount < 0);
        return (negative ? QStringLiteral("-") : QString()) + number + QLatin1Char(' ') + afghaniSign;
    }
    const QString symbol = currencyCode == QLatin1String("USD") ? QStringLiteral("$") : currencyCode;
    // Must come before twoDecimals(), which converts the cents to int. NaN is not below 0, so it
    // gets no minus.
    if (!std::isfinite(amount))
        return (amount < 0 ? QStringLiteral("-") : QString()) + symbol + nonFinite(amount);
    const QString number = twoDecimals(std::fabs(amount));
    // No minus for an amount that shows as zero (-0.001 is $0.00, not -$0.00).
    const bool negative = amount < 0 && number != QLatin1String("0.00");
    return (negative ? QStringLiteral("-") : QString()) + symbol + number;
}

QString localizeShift(const QString &storedShift, const QString &language)
{
    const QString code = AppLocalizations::languageCode(language);
    const bool persian = code == QLatin1String("fa");
    const bool pashto = code == QLatin1String("ps");
    if (!persian && !pashto)
        return storedShift;
    // The match is exact and case-sensitive: "morning" finds no label and is returned as stored.
    for (const ShiftLabel &label : shiftLabels) {
        if (storedShift == QLatin1String(label.stored))
            return QString::fromUtf16(persian ? label.persian : label.pashto);
    }
    return storedShift;
}

QString formatDateMedium(const QDateTime &dateTime)
{
    return usFormat(dateTime, QStringLiteral("MMM d, yyyy"));
}

QString formatTimeShort(const QDateTime &dateTime)
{
    // AP is what makes h count in twelve hours: 17:08 becomes 5:08 PM.
    return usFormat(dateTime, QStringLiteral("h:mm AP"));
}

QString formatDateTimeMedium(const QDateTime &dateTime)
{
    return usFormat(dateTime, QStringLiteral("MMM d, yyyy h:mm AP"));
}

QString formatDatePadded(const QDateTime &dateTime)
{
    return usFormat(dateTime, QStringLiteral("MMM dd, yyyy"));
}

QString formatMonthYear(const QDateTime &dateTime)
{
    return usFormat(dateTime, QStringLiteral("MMM yyyy"));
}

QString formatMonthShort(const QDateTime &dateTime)
{
    return usFormat(dateTime, QStringLiteral("MMM"));
}

QString formatWeekdayShort(const QDateTime &dateTime)
{
    return usFormat(dateTime, QStringLiteral("ddd"));
}

} // namespace trelvo
