/*
 * Lays a pixel view over the first plane of a mapped camera frame and passes it to the QR reader.
 * One table says which pixel formats can be read and where their useful bytes start; the error
 * text and the reading both consult it, so they agree on what is supported. The order is check,
 * map, read, unmap, because the view only points into the mapped memory.
 */
#include "frontdesk/FramePixels.h"

#include "common/AppError.h"

namespace trelvo {

namespace {

using F = QVideoFrameFormat;

struct Plan
{
    PixelLayout layout;
    int pixelStride; // 0: the layout's own
    int offset;      // first byte of the first pixel
    int planes;      // exact plane count required, 0: any
};

// Planar YUV formats keep their luminance bytes in plane 0, so the order and number of the chroma
// planes make no difference and any plane count is taken.
std::optional<Plan> planFor(F::PixelFormat format)
{
    switch (format) {
    case F::Format_BGRA8888:
    case F::Format_BGRA8888_Premultiplied:
    case F::Format_BGRX8888:
        return Plan{PixelLayout::Bgra, 4, 0, 1};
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
        return Plan{PixelLayout::Luminance, 1, 0, 0};
    // Bytes run Y U Y V: luminance sits at 0, 2, 4, hence stride 2 from offset 0.
    case F::Format_YUYV:
        return Plan{PixelLayout::Luminance, 2, 0, 1};
    // Bytes run U Y V Y: luminance sits at 1, 3, 5, hence the offset of 1.
    case F::Format_UYVY:
        return Plan{PixelLayout::Luminance, 2, 1, 1};
    default:
        return std::nullopt;
    }
}

} // namespace

// Names more formats than planFor accepts, so that a refusal can still tell the group: a P010
// frame has no plan, yet its error says "yuv420".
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

QString unsupportedFormat(const QVideoFrame &frame)
{
    const F::PixelFormat format = frame.pixelFormat();
    const std::optional<Plan> plan = planFor(format);
    // A known format is still refused when its plane count is wrong, for example a BGRA frame that
    // reports two planes.
    if (plan && (plan->planes == 0 || frame.planeCount() == plan->planes))
        return {};
    return QStringLiteral("Unsupported camera format: %1 (%2)").arg(int(format)).arg(formatGroup(format));
}

namespace {

// The mapped frame as the reader sees it; the frame must stay mapped.
PixelView viewOf(const QVideoFrame &frame, const Plan &plan)
{
    PixelView view;
    view.data = frame.bits(0) + plan.offset;
    view.size = frame.mappedBytes(0) - plan.offset;
    view.width = frame.width();
    view.height = frame.height();
    view.rowStride = frame.bytesPerLine(0);
    view.pixelStride = plan.pixelStride;
    view.layout = plan.layout;
    return view;
}

Plan checkedPlan(const QVideoFrame &frame)
{
    const QString unsupported = unsupportedFormat(frame);
    if (!unsupported.isEmpty())
        throw AppError(unsupported);
    // The dereference holds because an empty error text means planFor returned a plan for this
    // same format.
    return *planFor(frame.pixelFormat());
}

} // namespace

QString readFrame(QVideoFrame frame)
{
    const Plan plan = checkedPlan(frame);
    if (!frame.map(QVideoFrame::ReadOnly))
        throw AppError(QStringLiteral("The camera frame could not be read"));
    const QString text = qr::read(viewOf(frame, plan));
    frame.unmap();
    return text;
}

} // namespace trelvo
