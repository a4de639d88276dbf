#include "ui/NumberInput.h"

#include "common/NumberText.h"

namespace trelvo {

bool NumberInput::isWhole(const QString &text)
{
    return numbertext::readWhole(text).has_value();
}

bool NumberInput::isDecimal(const QString &text)
{
    return numbertext::readDecimal(text).has_value();
}

int NumberInput::whole(const QString &text, int fallback)
{
    return numbertext::readWhole(text).value_or(fallback);
}

double NumberInput::decimal(const QString &text, double fallback)
{
    return numbertext::readDecimal(text).value_or(fallback);
}

QString NumberInput::decimalText(double value)
{
    return numbertext::decimalText(value);
}

} // namespace trelvo
