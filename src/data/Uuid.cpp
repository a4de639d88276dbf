/*
 * Builds random ids as text: system random values fill the bytes, fixed bits are set, and the
 * result is written as hex.
 */
#include "data/Uuid.h"

#include <QRandomGenerator>

namespace trelvo {

QString newId()
{
    quint8 bytes[16];
    for (int word = 0; word < 4; ++word) {
        const quint32 value = QRandomGenerator::system()->generate();
        for (int k = 0; k < 4; ++k)
            bytes[word * 4 + k] = quint8(value >> (8 * k));
    }
    // The mask keeps the low four bits: 0xa7 becomes 0x47.
    bytes[6] = quint8((bytes[6] & 0x0f) | 0x40);
    bytes[8] = quint8((bytes[8] & 0x3f) | 0x80);

    static const char digits[] = "0123456789abcdef";
    QString text;
    text.reserve(36);
    for (int i = 0; i < 16; ++i) {
        // Gives groups of 8-4-4-4-12 digits.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += QLatin1Char('-');
        text += QLatin1Char(digits[bytes[i] >> 4]);
        text += QLatin1Char(digits[bytes[i] & 0x0f]);
    }
    return text;
}

} // namespace trelvo
