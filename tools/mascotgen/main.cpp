// mascotgen --out DIR [--width N] [--sheet FILE]: draws the mascot's pictures as DIR/<stem>.png
// (transparent, N wide, N × 11/12 high; 480 by default). --sheet also writes one picture of every
// face at 48 and at 240 pixels, to check them by eye.

#include "MascotArt.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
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
    for (const QString &stem : stems) {
        const QImage image = mascotgen::draw(stem, width);
        const QString file = out.filePath(stem + QStringLiteral(".png"));
        if (image.isNull() || !image.save(file, "PNG")) {
            std::fprintf(stderr, "mascotgen: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    std::printf("mascotgen: %d pictures in %s\n", int(stems.size()), qPrintable(out.path()));
    return 0;
}
