/*
 * Paints picture files cropped to a circle, and in-memory images fitted whole. For a file,
 * setSource clears the old picture, checks the path as text and has a pool thread read it; the
 * result comes back on the item's own thread and is painted. A generation number keeps a slow read
 * from replacing the picture of a newer source.
 */
#include "photos/CircleImage.h"

#include "data/PhotoFolder.h"

#include <QFutureWatcher>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace trelvo {

namespace {

// Reads the picture scaled down to what the item needs (photos from a camera
// are far larger than an avatar). Only the program's own pictures are read.
QImage readPicture(const QString &root, const QString &path, int side)
{
    if (!photofolder::holdsFile(root, path))
        return {};
    QImageReader reader(path);
    // Applies the orientation stored in the file; without it, photos from a turned camera could
    // lie on their side.
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // With side 100, a 4000 by 3000 photo is read at 266 by 200, so the shorter edge still covers
    // the circle. Side 0, from an item not yet sized, means full size.
    if (size.isValid() && side > 0 && (size.width() > 2 * side || size.height() > 2 * side))
        reader.setScaledSize(size.scaled(2 * side, 2 * side, Qt::KeepAspectRatioByExpanding));
    return reader.read();
}

} // namespace

CircleImage::CircleImage(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void CircleImage::setSource(const QString &path)
{
    if (m_source == path)
        return;
    m_source = path;
    Q_EMIT sourceChanged();
    const int generation = ++m_generation;
    // Taken before m_image is cleared, since ready() is derived from it.
    const bool wasReady = ready();
    m_image = QImage();
    if (wasReady)
        Q_EMIT readyChanged();
    update();
    // Text only here; the file itself is looked at on the pool thread.
    const QString root = photofolder::root();
    if (!photofolder::isInside(root, path))
        return;
    // As a child of the item the watcher is deleted with it, so no late result reaches a deleted
    // item. Connecting before setFuture keeps a quick finish from being missed.
    auto *watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        if (generation != m_generation)
            return;
        m_image = watcher->result();
        if (!m_image.isNull())
            Q_EMIT readyChanged();
        update();
    });
    watcher->setFuture(QtConcurrent::run(readPicture, root, path, int(std::max(width(), height()))));
}

void CircleImage::paint(QPainter *painter)
{
    if (m_image.isNull())
        return;
    const QRectF box = boundingRect();
    const qreal side = std::min(box.width(), box.height());
    const QRectF circle(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    QPainterPath clip;
    clip.addEllipse(circle);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setClipPath(clip);
    // Fill the circle, cropping the longer side of the picture.
    const QSizeF scaled = QSizeF(m_image.size()).scaled(circle.size(), Qt::KeepAspectRatioByExpanding);
    // A 300 by 200 picture for a circle 80 wide becomes 120 by 80; centred, it loses 20 on the
    // left and right to the clip.
    const QRectF target(circle.center().x() - scaled.width() / 2, circle.center().y() - scaled.height() / 2,
                        scaled.width(), scaled.height());
    painter->drawImage(target, m_image);
}

ImageView::ImageView(QQuickItem *parent) : QQuickPaintedItem(parent) {}

void ImageView::setImage(const QImage &image)
{
    m_image = image;
    setImplicitSize(image.width(), image.height());
    Q_EMIT imageChanged();
    update();
}

void ImageView::paint(QPainter *painter)
{
    if (m_image.isNull())
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // A 200 by 100 image in a 100 by 100 item is drawn 100 by 50, starting 25 below the top.
    const QSizeF size = QSizeF(m_image.size()).scaled(boundingRect().size(), Qt::KeepAspectRatio);
    painter->drawImage(QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size),
                       m_image);
}

} // namespace trelvo
