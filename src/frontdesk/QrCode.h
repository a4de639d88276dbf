#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace trelvo {

// How the reader finds a pixel's colour: 8 bits per channel.
enum class PixelLayout
{
    Rgba,      // 4 bytes a pixel: R, G, B, A
    Bgra,      // 4 bytes a pixel: B, G, R, A
    Luminance, // the Y bytes of a YUV frame, `pixelStride` apart
};

// RGBA pixels held in memory (a decoded picture).
struct PixelImage
{
    QByteArray bytes;
    int width = 0;
    int height = 0;
    int rowStride = 0; // bytes from one row to the next
};

// Pixels the reader looks at where they lie (a mapped camera frame), not copied.
struct PixelView
{
    const uchar *data = nullptr;
    qsizetype size = 0; // bytes available from `data`
    int width = 0;
    int height = 0;
    int rowStride = 0;
    int pixelStride = 0; // bytes from one pixel to the next (0: the layout's own)
    PixelLayout layout = PixelLayout::Rgba;
};

namespace qr {

// The text of the QR code found in the pixels, or an empty text when there is
// none (also when the sizes do not fit the bytes). Safe to call from any thread.
QString read(const PixelView &view);
QString read(const PixelImage &image);

// A QImage (any format) as RGBA pixels.
PixelImage rgbaPixels(const QImage &image);

// The QR code of `text` at error correction level L, black modules on white,
// `size` x `size` pixels including the quiet zone. An empty image when the
// text does not fit in a QR code.
QImage encode(const QString &text, int size);

} // namespace qr
} // namespace trelvo
