#pragma once

#include "core/async/ManualScheduler.h"
#include "core/theme/AppTheme.h"

#include <QDir>
#include <QSize>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

class QWidget;

// Pages of the gallery. An area adds its pages without touching the gallery: a folder
// tools/gallery/pages/<area>/ with a CMakeLists.txt holding
//     kivo_gallery_pages(<area> DEPS <its libraries>)
// and .cpp files like
//     KIVO_GALLERY_PAGE("mascot_faces")
//     {
//         g.shot(QStringLiteral("happy"), new KivoMascot(...));          //
//         <out>/mascot_faces/happy-light.png auto *w = g.window(QSize(390, 700));                          //
//         a phone-wide window
//         ...; g.advance(420ms); g.capture(QStringLiteral("toast"), w);
//     }
// Every page runs once in light and once in dark; <out>/<page>-sheet.png puts them side by side.

namespace kivo::gallery {

// What a page sees while it renders for one theme. Pages run once per theme on a fresh manual
// clock with motion on; a page nests ScopedMotionSettings for reduced-motion pictures.
class Context
{
public:
    Context(QString page, const AppTheme &theme, QString themeName, QDir out, ManualScheduler &clock);

    const AppTheme &theme() const { return m_theme; }
    const QString &themeName() const { return m_themeName; }
    bool isDark() const { return m_theme.isDark(); }
    ManualScheduler &clock() { return m_clock; }

    struct Stage
    {
        QSize size; // the whole picture; the content's size hint plus padding when empty
        int padding = 24;
        bool fill = false; // stretch the content over the stage instead of centring it
    };

    // Puts content (taking it) on a themed stage, lets it lay out and paint, and writes
    // <out>/<page>/<name>-<theme>.png.
    void shot(const QString &name, QWidget *content, Stage stage);
    void shot(const QString &name, QWidget *content) { shot(name, content, Stage {}); }
    // A themed top-level window of the given size for pages that build their own scene (dialogs,
    // overlays); capture() then writes and destroys it.
    QWidget *window(QSize size);
    void capture(const QString &name, QWidget *window);

    // Moves the clock (animations tick) and lets queued work and paints happen.
    void advance(std::chrono::milliseconds by);
    // Lays out and paints pending work.
    static void settle();
    // Sends the pointer into or out of a widget, as a real pointer would.
    static void hover(QWidget *widget, bool inside = true);

    const QStringList &written() const { return m_written; }

private:
    void write(const QString &name, QWidget *window);

    QString m_page;
    const AppTheme &m_theme;
    QString m_themeName;
    QDir m_out;
    ManualScheduler &m_clock;
    QStringList m_written;
};

using PageFunction = std::function<void(Context &)>;

// Registers a page at static initialisation; pages run in name order.
class PageRegistrar
{
public:
    PageRegistrar(const char *name, PageFunction page);
};

struct Page
{
    QString name;
    PageFunction run;
};
// Every registered page, sorted by name.
std::vector<Page> pages();

} // namespace kivo::gallery

#define KIVO_GALLERY_CONCAT_INNER(a, b) a##b
#define KIVO_GALLERY_CONCAT(a, b) KIVO_GALLERY_CONCAT_INNER(a, b)
// KIVO_GALLERY_PAGE("name") { ... uses g ... } defines and registers a page. Named by a counter, not
// the line, so that pages of several files compiled as one do not meet.
#define KIVO_GALLERY_PAGE(name) KIVO_GALLERY_PAGE_NUMBERED(name, __COUNTER__)
#define KIVO_GALLERY_PAGE_NUMBERED(name, n)                                                                  \
    static void KIVO_GALLERY_CONCAT(galleryPage_, n)(kivo::gallery::Context & g);                            \
    static const kivo::gallery::PageRegistrar KIVO_GALLERY_CONCAT(galleryRegistrar_, n)(                     \
        name, KIVO_GALLERY_CONCAT(galleryPage_, n));                                                         \
    static void KIVO_GALLERY_CONCAT(galleryPage_, n)(kivo::gallery::Context & g)
