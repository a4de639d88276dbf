#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace trelvo {

// Pixels handed to the QR reader: 8 bits per channel, tightly described.
struct PixelImage
{
    enum class Layout {
        Rgba,      // 4 bytes a pixel: R, G, B, A
        Bgra,      // 4 bytes a pixel: B, G, R, A
        Luminance, // the Y bytes of a YUV frame, `pixelStride` apart
    };

    QByteArray bytes;
    int width = 0;
    int height = 0;
    int rowStride = 0;   // bytes from one row to the next
    int pixelStride = 0; // bytes from one pixel to the next (0: the layout's own)
    int offset = 0;      // where the first pixel starts in `bytes`
    Layout layout = Layout::Rgba;
};

namespace qr {

// The text of the QR code found in the pixels, or an empty text when there is
// none. Safe to call from any thread.
QString read(const PixelImage &image);

// A QImage (any format) as RGBA pixels.
PixelImage rgbaPixels(const QImage &image);

// Exchanges the first and third byte of every four (BGRA <-> RGBA).
void swapRedBlue(PixelImage &image);

// The QR code of `text` at error correction level L, black modules on white,
// `size` x `size` pixels including the quiet zone. An empty image when the
// text does not fit in a QR code.
QImage encode(const QString &text, int size);

} // namespace qr
} // namespace trelvo
