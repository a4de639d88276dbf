// Renders the program's icon at the sizes desktops and installers expect,
// from the logo in the resources' source folder:
//   trelvo-icons <logo.png> <out-dir>
// writes <out-dir>/<N>x<N>/apps/trelvo.png (the freedesktop "hicolor" layout)
// for N in 16..256, and <out-dir>/trelvo.ico holding them all (Windows).
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QtEndian>

#include <cstdio>

namespace {

// The order here is also the order of the entries in the ICO file. 256 is the largest side an ICO
// entry can state.
constexpr int kSizes[] = {16, 24, 32, 48, 64, 128, 256};

// The proportions are kept, so size is the longer side: a 1000x500 logo at 64 becomes 64x32.
// ARGB32 keeps transparency and agrees with the 32 bits per pixel stated in the ICO entries.
QImage scaledTo(const QImage &logo, int size)
{
    return logo.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32);
}

QByteArray pngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// T sets how many bytes are written: put<quint16>(out, 1) appends 01 00. Callers name it
// explicitly, since a bare literal would be taken as int and add four bytes.
template <typename T> void put(QByteArray &out, T value)
{
    const T little = qToLittleEndian(value);
    out.append(reinterpret_cast<const char *>(&little), sizeof(T));
}

// An ICO file with PNG-compressed entries (Windows Vista and later read them).
QByteArray icoBytes(const QList<QImage> &images)
{
    QByteArray header;
    QByteArray data;
    // File header of 6 bytes: a reserved zero, type 1 for icons, and the number of entries.
    put<quint16>(header, 0);
    put<quint16>(header, 1);
    put<quint16>(header, quint16(images.size()));
    // Image data starts after the header and one 16-byte entry per image: 6 + 16 * 7 = 118 for
    // seven images.
    quint32 offset = 6 + 16 * quint32(images.size());
    for (const QImage &image : images) {
        const QByteArray png = pngBytes(image);
        // Width and height have one byte each, so 256 does not fit and the format writes it as 0.
        header.append(char(image.width() >= 256 ? 0 : image.width()));
        header.append(char(image.height() >= 256 ? 0 : image.height()));
        header.append(char(0)); // no palette
        header.append(char(0));
        put<quint16>(header, 1);  // colour planes
        put<quint16>(header, 32); // bits per pixel
        put<quint32>(header, quint32(png.size()));
        put<quint32>(header, offset);
        // Offsets count from the start of the file. If the first PNG takes 700 bytes, the second
        // begins at 118 + 700 = 818. Data must be appended in the same order as the entries.
        offset += quint32(png.size());
        data += png;
    }
    return header + data;
}

// Creates missing parent folders first and replaces an existing file. A short write counts as
// failure.
bool write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The program name is the first argument, hence 3. Wrong usage exits with 2, a failed read or
    // write with 1.
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: trelvo-icons <logo.png> <out-dir>\n");
        return 2;
    }
    const QImage logo(args.at(1));
    if (logo.isNull()) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(args.at(1)));
        return 1;
    }
    const QDir out(args.at(2));
    QList<QImage> images;
    for (int size : kSizes) {
        const QImage image = scaledTo(logo, size);
        images << image;
        const QString path = out.filePath(QStringLiteral("%1x%1/apps/trelvo.png").arg(size));
        if (!write(path, pngBytes(image))) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    if (!write(out.filePath(QStringLiteral("trelvo.ico")), icoBytes(images))) {
        std::fprintf(stderr, "cannot write the icon file\n");
        return 1;
    }
    return 0;
}
