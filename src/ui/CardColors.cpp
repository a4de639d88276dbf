#include "ui/CardColors.h"

#include <array>
#include <cstdlib>

namespace trelvo::cardcolors {

qint32 textHash(const QString &text)
{
    quint32 hash = 0; // unsigned, so the overflow wraps by definition
    for (const QChar c : text)
        hash = hash * 31u + c.unicode();
    return qint32(hash);
}

QColor forText(const QString &text)
{
    static const std::array<QColor, 6> palette = {
        QColor(0xF5, 0x9E, 0x0B), QColor(0x3B, 0x82, 0xF6), QColor(0x10, 0xB9, 0x81),
        QColor(0x8B, 0x5C, 0xF6), QColor(0xEC, 0x48, 0x99), QColor(0x63, 0x66, 0xF1),
    };
    if (text.isEmpty())
        return QColor(0x9E, 0x9E, 0x9E);
    // 64 bits, so the absolute value of the smallest hash stays positive.
    return palette[std::llabs(qint64(textHash(text))) % 6];
}

} // namespace trelvo::cardcolors
