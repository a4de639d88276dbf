/*
 * Paints a flat portrait from back to front: background and body first, then either a headscarf
 * with a face, or hair, neck, face, fringe and beard. The variety comes from the `woman` flag and
 * from shifted values of one number, with no random source or shared state. Shapes are placed on a
 * 256-unit square that the painter scales to the requested size. Later shapes cover parts of
 * earlier ones, so the drawing order is part of the picture. The PNG function runs the same
 * drawing and encodes it in memory.
 */
#include "DemoAvatar.h"

#include <QBuffer>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cstdlib>

namespace trelvo::demo {

namespace {

// Soft backgrounds that the program's round crop shows as a coloured disc.
const QColor kBackgrounds[] = {QColor(0xF8, 0xD9, 0xC4), QColor(0xD6, 0xE9, 0xF8), QColor(0xDC, 0xEF, 0xD9),
                               QColor(0xEE, 0xDC, 0xF5), QColor(0xFB, 0xE7, 0xB5), QColor(0xD9, 0xE4, 0xF5),
                               QColor(0xF6, 0xD5, 0xDC), QColor(0xD4, 0xEE, 0xEA)};
const QColor kSkins[] = {QColor(0xF1, 0xC9, 0xA5), QColor(0xE0, 0xAC, 0x85), QColor(0xC6, 0x8B, 0x63),
                         QColor(0xA8, 0x6F, 0x4C), QColor(0x8A, 0x5A, 0x3C)};
const QColor kHair[] = {QColor(0x2B, 0x1E, 0x16), QColor(0x3B, 0x2A, 0x20), QColor(0x5A, 0x3E, 0x2B),
                        QColor(0x1F, 0x1A, 0x17), QColor(0x7A, 0x52, 0x30), QColor(0x8F, 0x8A, 0x84)};
const QColor kClothes[] = {QColor(0x3F, 0x6F, 0xB5), QColor(0x2E, 0x8B, 0x7A), QColor(0xC0, 0x50, 0x4D),
                           QColor(0x6A, 0x5A, 0xCD), QColor(0xD0, 0x8A, 0x2E), QColor(0x4A, 0x4A, 0x4A),
                           QColor(0x1F, 0x7A, 0x8C), QColor(0x8E, 0x45, 0x85)};
const QColor kScarves[] = {QColor(0x7B, 0x3F, 0x61), QColor(0x2F, 0x5D, 0x8A), QColor(0x3C, 0x7A, 0x5A),
                           QColor(0xB5, 0x52, 0x3B), QColor(0x5B, 0x4B, 0x8A), QColor(0x33, 0x33, 0x3D)};

// Each choice takes its own bits of the look.
template <typename T, std::size_t N> const T &choose(const T (&list)[N], quint32 look, int shift)
{
    // The remainder keeps the index inside the list for any look. With look 0x12345 the background
    // is 0x12345 % 8 = 5, the skin 0x1234 % 5 = 0 and the hair 0x123 % 6 = 3. Resizing or
    // reordering a list changes portraits for existing looks.
    return list[(look >> shift) % N];
}

} // namespace

QImage demoAvatar(bool woman, quint32 look, int size)
{
    QImage image(size, size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 256.0, size / 256.0); // drawn on a 256-unit square
    p.setPen(Qt::NoPen);

    const QColor background = choose(kBackgrounds, look, 0);
    QRadialGradient glow(QPointF(128, 96), 190);
    glow.setColorAt(0, background.lighter(112));
    glow.setColorAt(1, background.darker(104));
    // A new QImage starts with uninitialised pixels, so this fill has to cover the whole square.
    p.fillRect(QRectF(0, 0, 256, 256), glow);

    const QColor skin = choose(kSkins, look, 4);
    QColor hair = choose(kHair, look, 8);
    // Lightness runs from 0 to 255. Hair 4 (85) on skin 4 (99) differs by only 14, so entry 3 (27)
    // replaces it, 72 away from that skin.
    if (std::abs(hair.lightness() - skin.lightness()) < 40)
        hair = kHair[3]; // hair that stands out from the face
    const QColor clothes = choose(kClothes, look, 12);
    const bool scarf = woman && (look >> 16) % 2 == 0;
    const bool beard = !woman && (look >> 17) % 3 == 0;

    QPainterPath body;
    body.moveTo(22, 256);
    body.lineTo(22, 236);
    body.cubicTo(22, 192, 70, 174, 128, 174);
    body.cubicTo(186, 174, 234, 192, 234, 236);
    body.lineTo(234, 256);
    body.closeSubpath();
    p.setBrush(clothes);
    p.drawPath(body);

    // This outline is drawn as the face and also clips the fringe and the beard, so neither spills
    // past the head.
    QPainterPath head;
    head.addEllipse(QPointF(128, 110), 40, 48);

    if (scarf) {
        // The scarf frames the face and falls over the shoulders.
        const QColor cloth = choose(kScarves, look, 20);
        QPainterPath wrap;
        wrap.addEllipse(QPointF(128, 108), 56, 62);
        QPainterPath drape;
        drape.moveTo(74, 120);
        drape.cubicTo(70, 170, 60, 196, 52, 214);
        drape.cubicTo(100, 226, 156, 226, 204, 214);
        drape.cubicTo(196, 196, 186, 170, 182, 120);
        drape.closeSubpath();
        p.setBrush(cloth);
        // United into one outline, because two overlapping subpaths would leave a hole under the
        // default odd-even fill.
        p.drawPath(wrap.united(drape));
        // A lighter fold along the forehead.
        QPainterPath fold;
        fold.addEllipse(QPointF(128, 112), 42, 52);
        p.setBrush(cloth.lighter(122));
        p.drawPath(fold);
        p.setBrush(skin);
        // Smaller than the fold, so a band of it stays visible: 17 units at the forehead, 9 at
        // each side. Returning here skips hair, neck and beard.
        p.drawEllipse(QPointF(128, 118), 33, 41);
        return image;
    }

    if (woman) {
        // Long hair behind the head and over the shoulders.
        p.setBrush(hair);
        p.drawRoundedRect(QRectF(80, 58, 96, 140), 46, 46);
    }
    p.setBrush(skin.darker(112));
    p.drawRoundedRect(QRectF(110, 138, 36, 44), 10, 10);
    QPolygonF collar;
    collar << QPointF(106, 174) << QPointF(150, 174) << QPointF(128, 200);
    p.setBrush(skin.darker(112));
    p.drawPolygon(collar);

    p.setBrush(hair);
    // Reaches 3 units past the head at each side and 6 above it; the face drawn next leaves just
    // that rim.
    p.drawEllipse(QPointF(128, 104), 43, 48); // the hair line around the temples
    p.setBrush(skin);
    p.drawPath(head);

    QPainterPath cap;
    cap.moveTo(80, 30);
    cap.lineTo(176, 30);
    cap.lineTo(176, 98);
    if (woman)
        cap.cubicTo(150, 70, 112, 72, 80, 104); // a side parting
    else
        cap.cubicTo(156, 80, 100, 80, 80, 98);
    cap.closeSubpath();
    p.setBrush(hair);
    p.drawPath(head.intersected(cap));

    if (beard) {
        // From the sideburns along the jaw, below the mouth in the middle.
        QPainterPath chin;
        chin.moveTo(80, 100);
        chin.cubicTo(94, 152, 162, 152, 176, 100);
        chin.lineTo(176, 170);
        chin.lineTo(80, 170);
        chin.closeSubpath();
        // The hair brush is still set from the fringe. In the middle the curve dips to y = 139 and
        // the head ends at 158, so the beard fills that strip.
        p.drawPath(head.intersected(chin));
    }
    return image;
}

QByteArray demoAvatarPng(bool woman, quint32 look, int size)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    demoAvatar(woman, look, size).save(&buffer, "PNG");
    return bytes;
}

} // namespace trelvo::demo
