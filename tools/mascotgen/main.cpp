// mascotgen --out DIR [--width N] [--sheet FILE] [--sized-only]: draws the mascot's pictures as
// DIR/<stem>.png (transparent, N wide, N × 11/12 high; 480 by default), then the faces the client
// opens with decoded at the sizes they first show at, as DIR/sized/<stem>-<W>x<H>.png: the pixels
// the client's own scaled decode of DIR/<stem>.png gives, which it then reads instead.
// --sized-only writes the latter alone, from the pictures already in DIR. --sheet also writes one
// picture of every face at 48 and at 240 pixels, to check them by eye.

#include "MascotArt.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>

#include <cstdio>

using namespace kivo;

namespace {

QImage sheet(const QStringList &stems)
{
    const int columns = 7;
    const int rows = int((stems.size() + columns - 1) / columns);
    const int big = 240;
    const int bigH = big * 11 / 12;
    const int cellW = big + 60 + 20;
    const int cellH = bigH + 20;
    QImage out(columns * cellW, rows * cellH, QImage::Format_ARGB32_Premultiplied);
    out.fill(QColor(0xF8, 0xF5, 0xFF));
    QPainter p(&out);
    for (int i = 0; i < stems.size(); ++i) {
        const int x = i % columns * cellW + 10;
        const int y = i / columns * cellH + 10;
        const QImage large = mascotgen::draw(stems[i], big);
        p.drawImage(x, y, large);
        const QImage small = mascotgen::draw(stems[i], 480).scaledToWidth(48, Qt::SmoothTransformation);
        p.fillRect(x + big + 4, y, 52, 48, QColor(0x10, 0x0D, 0x1C));
        p.drawImage(x + big + 6, y + 2, small);
        p.drawImage(x + big + 6, y + 60, small);
        p.setPen(Qt::black);
        p.drawText(x, y + bigH, stems[i]);
    }
    return out;
}

// The faces of the time of day at the greeting's size (104) and the home's (180), and the
// sign-in island's two faces at its card's sizes (124 and 134), as device-pixel boxes.
struct Sized
{
    QStringList stems;
    QList<QSize> boxes;
};

const Sized sizedFaces[] = {
    { { "cafe", "trabajando", "noche" }, { QSize(104, 95), QSize(180, 165) } },
    { { "feliz", "atento" }, { QSize(124, 114), QSize(134, 123) } },
};

// As the client decodes a picture to fit a box (MascotPictures).
QImage decodedToFit(const QString &file, QSize box)
{
    QImageReader reader(file, "png");
    reader.setAutoDetectImageFormat(false);
    const QSize own = reader.size();
    if (own.isEmpty())
        return {};
    reader.setScaledSize(own.scaled(box, Qt::KeepAspectRatio));
    return reader.read();
}

bool writeSized(const QDir &out)
{
    if (!out.mkpath(QStringLiteral("sized"))) {
        std::fprintf(stderr, "mascotgen: cannot create %s/sized\n", qPrintable(out.path()));
        return false;
    }
    int written = 0;
    for (const Sized &group : sizedFaces) {
        for (const QString &stem : group.stems) {
            for (const QSize box : group.boxes) {
                const QImage image = decodedToFit(out.filePath(stem + QStringLiteral(".png")), box);
                const QString file = out.filePath(
                    QStringLiteral("sized/%1-%2x%3.png").arg(stem).arg(box.width()).arg(box.height()));
                if (image.isNull() || !image.save(file, "PNG")) {
                    std::fprintf(stderr, "mascotgen: cannot write %s\n", qPrintable(file));
                    return false;
                }
                ++written;
            }
        }
    }
    std::printf("mascotgen: %d pre-scaled pictures in %s/sized\n", written, qPrintable(out.path()));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption(
        { QStringLiteral("out"), QStringLiteral("Folder for the pictures."), QStringLiteral("DIR") });
    parser.addOption({ QStringLiteral("width"), QStringLiteral("Width in pixels."), QStringLiteral("N"),
        QStringLiteral("480") });
    parser.addOption({ QStringLiteral("sheet"), QStringLiteral("Also write a sheet of every face."),
        QStringLiteral("FILE") });
    parser.addOption({ QStringLiteral("sized-only"),
        QStringLiteral("Only write the pre-scaled copies, from the pictures in DIR.") });
    parser.process(app);

    const QStringList stems = mascotgen::stems();
    if (parser.isSet(QStringLiteral("sheet")))
        sheet(stems).save(parser.value(QStringLiteral("sheet")));
    if (!parser.isSet(QStringLiteral("out"))) {
        if (parser.isSet(QStringLiteral("sheet")))
            return 0;
        std::fprintf(stderr, "mascotgen: --out DIR is required\n");
        return 2;
    }
    bool ok = false;
    const int width = parser.value(QStringLiteral("width")).toInt(&ok);
    if (!ok || width < 16) {
        std::fprintf(stderr, "mascotgen: bad --width\n");
        return 2;
    }
    QDir out(parser.value(QStringLiteral("out")));
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "mascotgen: cannot create %s\n", qPrintable(out.path()));
        return 1;
    }
    if (parser.isSet(QStringLiteral("sized-only")))
        return writeSized(out) ? 0 : 1;
    for (const QString &stem : stems) {
        const QImage image = mascotgen::draw(stem, width);
        const QString file = out.filePath(stem + QStringLiteral(".png"));
        if (image.isNull() || !image.save(file, "PNG")) {
            std::fprintf(stderr, "mascotgen: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    std::printf("mascotgen: %d pictures in %s\n", int(stems.size()), qPrintable(out.path()));
    return writeSized(out) ? 0 : 1;
}
