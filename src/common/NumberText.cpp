/*
 * Reads typed numbers and formats stored ones. Both readers first pass the text through
 * asciiDigits, then reject whatever Qt cannot parse as a whole.
 */
#include "common/NumberText.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace trelvo::numbertext {

namespace {

// Persian and Arabic-Indic digits as ASCII, the rest untouched.
QString asciiDigits(const QString &text)
{
    QString out = text.trimmed();
    for (QChar &c : out) {
        // Each digit keeps its distance from its script's zero: 0x06F4 - 0x06F0 = 4 gives '4'.
        const char16_t u = c.unicode();
        if (u >= 0x06F0 && u <= 0x06F9)
            c = QChar(u'0' + (u - 0x06F0));
        else if (u >= 0x0660 && u <= 0x0669)
            c = QChar(u'0' + (u - 0x0660));
        else if (u == 0x066B) // Arabic decimal separator
            c = QLatin1Char('.');
    }
    return out;
}

} // namespace

std::optional<double> readDecimal(const QString &text)
{
    bool ok = false;
    const double value = asciiDigits(text).toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<int> readWhole(const QString &text)
{
    bool ok = false;
    // Parsed in 64 bits so the range check sees the true value: 2147483648 is rejected, not
    // wrapped.
    const qlonglong value = asciiDigits(text).toLongLong(&ok, 10);
    if (!ok || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(value);
}

QString decimalText(double value)
{
    // 'f' rules out exponents, and the shortest form keeps just the digits needed to read the same
    // double back.
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

} // namespace trelvo::numbertext
