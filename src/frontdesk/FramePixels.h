#pragma once

#include "frontdesk/QrCode.h"

#include <QVideoFrame>

namespace trelvo {

// The pixels of one camera frame, copied out of the frame so they can be
// decoded on another thread. Single-plane 32-bit BGRA frames are copied whole
// (and read as BGRA, which is what swapping to RGBA would give the reader);
// YUV frames give their luminance plane, which is all a QR reader looks at.
// Any other format throws AppError "Unsupported camera format: <code> (<group>)".
PixelImage framePixels(const QVideoFrame &frame);

// The group a pixel format belongs to, as named in the error above:
// "bgra8888", "yuv420", "nv21", "yuv422", "jpeg" or "unknown".
QString formatGroup(QVideoFrameFormat::PixelFormat format);

} // namespace trelvo
