#pragma once

#include "frontdesk/QrCode.h"

#include <QVideoFrame>

namespace trelvo {

// Camera frames for the QR reader. Single-plane 32-bit BGRA frames are read
// whole (as BGRA, which is what swapping them to RGBA would give the reader);
// YUV frames give their luminance plane, which is all a QR reader looks at.

// The error text for a frame the reader cannot take:
// "Unsupported camera format: <code> (<group>)"; empty when it can.
QString unsupportedFormat(const QVideoFrame &frame);

// Maps the frame on the calling thread and reads the QR code in it where the
// pixels lie (no copy). Throws AppError for an unsupported or unreadable frame.
QString readFrame(QVideoFrame frame);

// The group a pixel format belongs to, as named in the error above:
// "bgra8888", "yuv420", "nv21", "yuv422", "jpeg" or "unknown".
QString formatGroup(QVideoFrameFormat::PixelFormat format);

} // namespace trelvo
