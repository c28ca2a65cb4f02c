// kivo-gallery --out DIR [--page NAME]...: renders every registered page in light and dark to PNG
// files under DIR, on the offscreen platform.

#include "Gallery.h"

#include "core/async/Scheduler.h"
#include "core/motion/MotionSettings.h"
#include "core/theme/SystemAppearance.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFont>
#include <QImage>
#include <QPainter>

#include <cstdio>

using namespace kivo;

namespace {

// One picture per page with every shot, light on the left and dark on the right, for a quick look.
void writeSheet(const QDir &out, const QString &page, const QStringList &light, const QStringList &dark)
{
    // Both passes work on these decoded pictures: the first finds the column widths and the total
    // height, the second draws. The sheet cannot be allocated before the last pair has been
    // measured.
    QList<QPair<QImage, QImage>> rows;
    int leftWidth = 0;
    int rightWidth = 0;
    int height = 0;
    for (int i = 0; i < light.size(); ++i) {
        QImage l(light[i]);
        // A light shot with no dark partner gets a null image, whose size is 0 by 0. Its row stays
        // and its right half shows only the background.
        QImage d(i < dark.size() ? dark[i] : QString());
        leftWidth = std::max(leftWidth, l.width());
        rightWidth = std::max(rightWidth, d.width());
        // A row is as tall as the taller of its two pictures plus a gap of 8. Two rows of 720 give
        // 2 * 728 = 1456, and the drawing loop must step by the same amount.
        height += std::max(l.height(), d.height()) + 8;
        rows.append({ l, d });
    }
    // A page that captured nothing gets no sheet, as an image with no height cannot be painted on.
    if (rows.isEmpty())
        return;
    QImage sheet(leftWidth + rightWidth + 8, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so the gaps and the space beside smaller pictures must
    // be filled before drawing.
    sheet.fill(QColor(0x80, 0x80, 0x80));
    QPainter p(&sheet);
    int y = 0;
    for (const auto &[l, d] : rows) {
        p.drawImage(0, y, l);
        p.drawImage(leftWidth + 8, y, d);
        y += std::max(l.height(), d.height()) + 8;
    }
    // Painting has to be finished before save() reads the image.
    p.end();
    sheet.save(out.filePath(page + QStringLiteral("-sheet.png")));
}

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin inside the QApplication constructor, so this must come before
    // it. A value already set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kivo-gallery"));
    QFont font(QStringLiteral("DejaVu Sans"));
    // A pixel size keeps the text the same height whatever DPI the platform reports.
    font.setPixelSize(14);
    QApplication::setFont(font);

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption(
        { QStringLiteral("out"), QStringLiteral("Folder for the pictures."), QStringLiteral("DIR") });
    parser.addOption({ QStringLiteral("page"), QStringLiteral("Render only this page (repeatable)."),
        QStringLiteral("NAME") });
    parser.addOption({ QStringLiteral("list"), QStringLiteral("List the pages and stop.") });
    parser.process(app);

    const auto all = gallery::pages();
    // Handled before the check for --out, so that listing works without a folder.
    if (parser.isSet(QStringLiteral("list"))) {
        for (const auto &p : all)
            std::printf("%s\n", qPrintable(p.name));
        return 0;
    }
    if (!parser.isSet(QStringLiteral("out"))) {
        std::fprintf(stderr, "kivo-gallery: --out DIR is required\n");
        return 2;
    }
    QDir out(parser.value(QStringLiteral("out")));
    // Creates the folder itself with its missing parents, and also succeeds when it is already
    // there.
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "kivo-gallery: cannot create %s\n", qPrintable(out.path()));
        return 1;
    }
    // Left empty when no --page is given, which the loop below takes as no filter.
    const QStringList only = parser.values(QStringLiteral("page"));

    // Lives on the stack of main while a pointer to it is set as current, so the pointer is
    // cleared after the last page and before this object ends.
    SystemAppearance appearance(false);
    SystemAppearance::setCurrent(&appearance);
    int written = 0;
    for (const auto &page : all) {
        if (!only.isEmpty() && !only.contains(page.name))
            continue;
        // Indexed by the dark flag: 0 holds the light files and 1 the dark ones.
        QStringList byTheme[2];
        for (const bool dark : { false, true }) {
            // A new clock for each theme, so both runs of a page start from the same state. The
            // clock is declared before the guard that refers to it and therefore outlives it.
            ManualScheduler clock;
            ScopedScheduler scoped(clock);
            ScopedMotionSettings motion(false);
            (dark ? AppTheme::dark() : AppTheme::light()).applyToApplication();
            gallery::Context context(page.name, dark ? AppTheme::dark() : AppTheme::light(),
                dark ? QStringLiteral("dark") : QStringLiteral("light"), out, clock);
            page.run(context);
            // Runs while the clock and both guards are still in scope, before the page's files are
            // listed.
            gallery::Context::settle();
            for (const auto &f : context.written())
                std::printf("%s\n", qPrintable(f));
            written += int(context.written().size());
            byTheme[dark] = context.written();
        }
        writeSheet(out, page.name, byTheme[0], byTheme[1]);
    }
    SystemAppearance::setCurrent(nullptr);
    std::printf("kivo-gallery: %d pictures\n", written);
    return 0;
}
