#pragma once

// Camera frames of QR codes, as a camera would deliver them.

#include "frontdesk/QrCode.h"

#include <QImage>
#include <QPainter>
#include <QVideoFrame>
#include <QVideoFrameFormat>

#include <cstring>

namespace trelvo::test {

// A white camera picture with the QR code of `text` (made by ZXing-cpp) in it.
inline QImage cameraPicture(const QString &text, QSize size = {1280, 720}, int codeSize = 300)
{
    QImage picture(size, QImage::Format_ARGB32);
    picture.fill(QColor(235, 235, 230));
    QPainter painter(&picture);
    const QImage code = qr::encode(text, codeSize);
    painter.fillRect(QRect(QPoint((size.width() - codeSize) / 2 - 20, (size.height() - codeSize) / 2 - 20),
                           QSize(codeSize + 40, codeSize + 40)),
                     Qt::white);
    painter.drawImage(QPoint((size.width() - codeSize) / 2, (size.height() - codeSize) / 2), code);
    return picture;
}

// The picture as a frame of the given pixel format (BGRA8888, BGRX8888, NV12
// or YUYV); any other format gives an empty frame of that format.
inline QVideoFrame videoFrame(const QImage &picture, QVideoFrameFormat::PixelFormat format)
{
    QVideoFrame frame(QVideoFrameFormat(picture.size(), format));
    if (!frame.map(QVideoFrame::WriteOnly))
        return frame;
    const int w = picture.width(), h = picture.height();
    switch (format) {
    case QVideoFrameFormat::Format_BGRA8888:
    case QVideoFrameFormat::Format_BGRX8888: {
        // ARGB32 in memory is B, G, R, A on little-endian machines.
        const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < h; ++y)
            std::memcpy(frame.bits(0) + y * frame.bytesPerLine(0), argb.constScanLine(y), size_t(w) * 4);
        break;
    }
    case QVideoFrameFormat::Format_NV12: {
        const QImage gray = picture.convertToFormat(QImage::Format_Grayscale8);
        for (int y = 0; y < h; ++y)
            std::memcpy(frame.bits(0) + y * frame.bytesPerLine(0), gray.constScanLine(y), size_t(w));
        std::memset(frame.bits(1), 128, size_t(frame.mappedBytes(1)));
        break;
    }
    case QVideoFrameFormat::Format_YUYV: {
        const QImage gray = picture.convertToFormat(QImage::Format_Grayscale8);
        for (int y = 0; y < h; ++y) {
            uchar *line = frame.bits(0) + y * frame.bytesPerLine(0);
            for (int x = 0; x < w; ++x) {
                line[2 * x] = gray.constScanLine(y)[x];
                line[2 * x + 1] = 128;
            }
        }
        break;
    }
    default:
        break;
    }
    frame.unmap();
    return frame;
}

} // namespace trelvo::test
