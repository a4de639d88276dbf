#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace trelvo {

// A picture file shown in a circle (member photos), when it lies inside the
// photo folder (photofolder::holdsFile). The file is read on a
// pool thread; `ready` turns true once it is shown, false when the path is
// empty or the file cannot be read as a picture.
class CircleImage : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)

public:
    explicit CircleImage(QQuickItem *parent = nullptr);

    QString source() const { return m_source; }
    void setSource(const QString &path);
    bool ready() const { return !m_image.isNull(); }

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void sourceChanged();
    void readyChanged();

private:
    QString m_source;
    QImage m_image;
    int m_generation = 0;
};

// Shows a QImage made in C++ (the member card) at one image pixel per
// logical pixel.
class ImageView : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QImage image READ image WRITE setImage NOTIFY imageChanged)

public:
    explicit ImageView(QQuickItem *parent = nullptr);

    QImage image() const { return m_image; }
    void setImage(const QImage &image);
    void paint(QPainter *painter) override;

Q_SIGNALS:
    void imageChanged();

private:
    QImage m_image;
};

} // namespace trelvo
