#include "frontdesk/FramePixels.h"

#include "common/AppError.h"

namespace trelvo {

namespace {

using F = QVideoFrameFormat;

struct Plan
{
    PixelImage::Layout layout;
    int pixelStride; // 0: the layout's own
    int offset;      // first byte of the first pixel
    int planes;      // exact plane count required, 0: any
};

std::optional<Plan> planFor(F::PixelFormat format)
{
    switch (format) {
    case F::Format_BGRA8888:
    case F::Format_BGRA8888_Premultiplied:
    case F::Format_BGRX8888:
        return Plan{PixelImage::Layout::Bgra, 4, 0, 1};
    case F::Format_NV12:
    case F::Format_NV21:
    case F::Format_YUV420P:
    case F::Format_YV12:
    case F::Format_YUV422P:
    case F::Format_IMC1:
    case F::Format_IMC2:
    case F::Format_IMC3:
    case F::Format_IMC4:
    case F::Format_Y8:
        return Plan{PixelImage::Layout::Luminance, 1, 0, 0};
    case F::Format_YUYV:
        return Plan{PixelImage::Layout::Luminance, 2, 0, 1};
    case F::Format_UYVY:
        return Plan{PixelImage::Layout::Luminance, 2, 1, 1};
    default:
        return std::nullopt;
    }
}

} // namespace

QString formatGroup(QVideoFrameFormat::PixelFormat format)
{
    switch (format) {
    case F::Format_BGRA8888:
    case F::Format_BGRA8888_Premultiplied:
    case F::Format_BGRX8888:
        return QStringLiteral("bgra8888");
    case F::Format_NV12:
    case F::Format_YUV420P:
    case F::Format_YV12:
    case F::Format_IMC1:
    case F::Format_IMC2:
    case F::Format_IMC3:
    case F::Format_IMC4:
    case F::Format_P010:
    case F::Format_P016:
        return QStringLiteral("yuv420");
    case F::Format_NV21:
        return QStringLiteral("nv21");
    case F::Format_YUV422P:
    case F::Format_YUYV:
    case F::Format_UYVY:
        return QStringLiteral("yuv422");
    case F::Format_Jpeg:
        return QStringLiteral("jpeg");
    default:
        return QStringLiteral("unknown");
    }
}

PixelImage framePixels(const QVideoFrame &source)
{
    const F::PixelFormat format = source.pixelFormat();
    const std::optional<Plan> plan = planFor(format);
    if (!plan || (plan->planes > 0 && source.planeCount() != plan->planes))
        throw AppError(QStringLiteral("Unsupported camera format: %1 (%2)").arg(int(format)).arg(formatGroup(format)));
    QVideoFrame frame = source;
    if (!frame.map(QVideoFrame::ReadOnly))
        throw AppError(QStringLiteral("The camera frame could not be read"));
    PixelImage pixels;
    pixels.bytes = QByteArray(reinterpret_cast<const char *>(frame.bits(0)), frame.mappedBytes(0));
    pixels.width = frame.width();
    pixels.height = frame.height();
    pixels.rowStride = frame.bytesPerLine(0);
    pixels.pixelStride = plan->pixelStride;
    pixels.offset = plan->offset;
    pixels.layout = plan->layout;
    frame.unmap();
    return pixels;
}

} // namespace trelvo
