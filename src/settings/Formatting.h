#pragma once

#include <QDateTime>
#include <QString>

namespace trelvo {

// How every screen turns amounts, shifts, dates and times into text. Digits are
// Western and dates follow United States English in every UI language.

// "USD": $1,234.50 (-$5.00); "AFN": 1,235 ؋ (whole afghani, halves rounded away
// from zero); any other code: the code before the number, EUR1,234.50.
QString formatAmount(const QString &currencyCode, double amount);

// The shown label of a stored shift value ("Morning", "Afternoon", "Evening",
// "Night", "Full Day") in the UI language ("fa", "ps", also with a country
// part); English and unknown values come back unchanged.
QString localizeShift(const QString &storedShift, const QString &language);

// The date patterns in use, for a QDateTime in the time zone it carries.
// An invalid QDateTime gives an empty text.
QString formatDateMedium(const QDateTime &dateTime);     // ICU "yMMMd": Mar 5, 2024
QString formatTimeShort(const QDateTime &dateTime);      // ICU "jm": 5:08 PM
QString formatDateTimeMedium(const QDateTime &dateTime); // "MMM d, y h:mm a": Mar 5, 2024 5:08 PM
QString formatDatePadded(const QDateTime &dateTime);     // "MMM dd, yyyy": Mar 05, 2024
QString formatMonthYear(const QDateTime &dateTime);      // ICU "yMMM": Mar 2024
QString formatMonthShort(const QDateTime &dateTime);     // "MMM": Mar
QString formatWeekdayShort(const QDateTime &dateTime);   // "E": Tue

} // namespace trelvo
