/*
 * Finds QR codes in raw pixels and draws new ones, with ZXing-cpp doing the decoding and encoding.
 * Reading a picture ends in the same function as reading a camera view, which checks the sizes
 * before the library touches the bytes. A picture owns its bytes, while a view borrows them and
 * needs them to stay valid until the call returns. A missing code or a text that cannot be encoded
 * gives an empty result.
 */
#include "frontdesk/QrCode.h"

// Texts and EC levels as UTF-8 std::string (the library's upcoming default).
#define ZX_USE_UTF8 1
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <ZXing/ReadBarcode.h>

namespace trelvo::qr {

namespace {

// The X formats make the library skip the fourth byte, so alpha plays no part in reading.
ZXing::ImageFormat zxingFormat(PixelLayout layout)
{
    switch (layout) {
    case PixelLayout::Rgba:
        return ZXing::ImageFormat::RGBX;
    case PixelLayout::Bgra:
        return ZXing::ImageFormat::BGRX;
    case PixelLayout::Luminance:
        return ZXing::ImageFormat::Lum;
    }
    return ZXing::ImageFormat::None;
}

// Built once on first use, which C++ makes thread-safe, and only read afterwards, so decoding
// threads can share it.
const ZXing::DecodeHints &hints()
{
    static const ZXing::DecodeHints h = ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode);
    return h;
}

} // namespace

QString read(const PixelView &image)
{
    if (!image.data || image.width <= 0 || image.height <= 0 || image.rowStride <= 0)
        return {};
    const int pixelStride =
        image.pixelStride > 0 ? image.pixelStride : ZXing::PixStride(zxingFormat(image.layout));
    // The last row needs only its pixels, not a full stride. An RGBA image 10 wide and 3 high with
    // 48-byte rows needs 48 * 2 + 4 * 10 = 136 bytes. The sum is 64-bit because the product could
    // overflow an int.
    const qint64 needed = qint64(image.rowStride) * (image.height - 1) + qint64(pixelStride) * image.width;
    if (needed > image.size)
        return {};
    const ZXing::ImageView view(image.data, image.width, image.height, zxingFormat(image.layout),
                                image.rowStride, pixelStride);
    const ZXing::Result result = ZXing::ReadBarcode(view, hints());
    if (!result.isValid())
        return {};
    return QString::fromStdString(result.text());
}

QString read(const PixelImage &image)
{
    PixelView view;
    view.data = reinterpret_cast<const uchar *>(image.bytes.constData());
    view.size = image.bytes.size();
    view.width = image.width;
    view.height = image.height;
    view.rowStride = image.rowStride;
    // The pixel stride stays 0, so the reader takes the 4 bytes of the RGBA layout.
    view.layout = PixelLayout::Rgba;
    return read(view);
}

PixelImage rgbaPixels(const QImage &source)
{
    const QImage image = source.convertToFormat(QImage::Format_RGBA8888);
    PixelImage pixels;
    // A deep copy, row padding included, since the converted image is gone once this function
    // returns.
    pixels.bytes = QByteArray(reinterpret_cast<const char *>(image.constBits()), image.sizeInBytes());
    pixels.width = image.width();
    pixels.height = image.height();
    pixels.rowStride = int(image.bytesPerLine());
    return pixels;
}

QImage encode(const QString &text, int size)
{
    ZXing::BitMatrix matrix;
    try {
        // Level L: ZXing-cpp maps 0..8 onto the four QR levels, 0 and 1 to L.
        const auto writer = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode)
                                .setEncoding(ZXing::CharacterSet::UTF8)
                                .setEccLevel(1)
                                .setMargin(0);
        // Size 0 by 0 and no margin give one cell per module, so the matrix width is the module
        // count.
        matrix = writer.encode(text.toStdString(), 0, 0);
    } catch (const std::exception &) {
        return {};
    }
    // Whole pixels per module, centred in the square with the rest as margin.
    const int modules = matrix.width();
    if (modules <= 0)
        return {};
    QImage image(size, size, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    // For size 200 and 21 modules the scale is 200 / 23 = 8 and the origin (200 - 168) / 2 = 16.
    // The two extra modules in the divisor leave a margin of at least one module on each side
    // whenever size is at least modules + 2.
    const int scale = std::max(1, size / (modules + 2));
    const int origin = (size - modules * scale) / 2;
    for (int y = 0; y < modules; ++y) {
        for (int x = 0; x < modules; ++x) {
            if (!matrix.get(x, y))
                continue;
            for (int dy = 0; dy < scale; ++dy) {
                uchar *line = image.scanLine(origin + y * scale + dy);
                std::fill(line + origin + x * scale, line + origin + (x + 1) * scale, 0);
            }
        }
    }
    return image;
}

} // namespace trelvo::qr
