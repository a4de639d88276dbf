#pragma once

#include <QString>

#include <optional>

namespace trelvo::numbertext {

// How the forms' number fields read what was typed. Input is never filtered
// while typing; these readings decide what is stored. Surrounding spaces are
// ignored; digits of other scripts (Persian, Arabic-Indic) count as digits.

// A finite decimal number ("2.5", "-3", "1e3"); none for anything else
// (letters, empty, infinities, NaN: SQLite would store NaN as NULL).
std::optional<double> readDecimal(const QString &text);
// A whole number that fits a 32-bit int, as the screens hold counts; none
// for anything else ("1.5", "3x", "", 2^31 and beyond).
std::optional<int> readWhole(const QString &text);

// A number as the edit forms show it: plain decimal, at least one decimal
// place (25 -> "25.0", 2.5 -> "2.5").
QString decimalText(double value);

} // namespace trelvo::numbertext
