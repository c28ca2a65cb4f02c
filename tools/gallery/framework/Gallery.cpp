/*
 * Collects gallery pages while static objects are initialised and turns the widgets of each page
 * into PNG files. shot() builds a themed window around the content and passes it to capture(),
 * which shows it, settles the event queue, has write() grab it and then deletes it. Pages that
 * build their own scene start from window() and call capture() themselves. advance() moves the
 * manual clock between those steps.
 */
#include "Gallery.h"

#include <QApplication>
#include <QEnterEvent>
#include <QGridLayout>
#include <QWidget>

#include <algorithm>

namespace kivo::gallery {

namespace {
std::vector<Page> &registry()
{
    // A function-local static exists from its first use, so registrars in different source files
    // can run in any order.
    static std::vector<Page> r;
    return r;
}
} // namespace

PageRegistrar::PageRegistrar(const char *name, PageFunction page)
{
    registry().push_back(Page { QString::fromUtf8(name), std::move(page) });
}

std::vector<Page> pages()
{
    auto r = registry();
    std::stable_sort(r.begin(), r.end(), [](const Page &a, const Page &b) { return a.name < b.name; });
    return r;
}

// The theme and the clock are kept by reference and must outlive the context.
Context::Context(QString page, const AppTheme &theme, QString themeName, QDir out, ManualScheduler &clock)
    : m_page(std::move(page))
    , m_theme(theme)
    , m_themeName(std::move(themeName))
    , m_out(std::move(out))
    , m_clock(clock)
{ }

QWidget *Context::window(QSize size)
{
    auto *w = new QWidget;
    w->setAttribute(Qt::WA_DontShowOnScreen);
    w->setAutoFillBackground(true);
    m_theme.applyTo(w);
    w->resize(size);
    return w;
}

void Context::shot(const QString &name, QWidget *content, Stage stage)
{
    auto *w = new QWidget;
    w->setAttribute(Qt::WA_DontShowOnScreen);
    w->setAutoFillBackground(true);
    m_theme.applyTo(w);
    auto *layout = new QGridLayout(w);
    layout->setContentsMargins(stage.padding, stage.padding, stage.padding, stage.padding);
    if (stage.fill)
        layout->addWidget(content, 0, 0);
    else
        layout->addWidget(content, 0, 0, Qt::AlignCenter);
    QSize size = stage.size;
    // A default QSize is invalid and counts as empty. Polishing comes first because styles and
    // fonts affect the hint; a hint of 80x90 then becomes 120x90.
    if (size.isEmpty()) {
        w->ensurePolished();
        content->ensurePolished();
        size = layout->sizeHint().expandedTo(QSize(120, 60));
    }
    w->resize(size);
    capture(name, w);
}

void Context::capture(const QString &name, QWidget *window)
{
    window->show();
    settle();
    write(name, window);
    // Takes the child widgets along, so a page must not use the window or its content afterwards.
    delete window;
    settle();
}

void Context::write(const QString &name, QWidget *window)
{
    m_out.mkpath(m_page);
    const QString file
        = m_out.filePath(m_page + QLatin1Char('/') + name + QLatin1Char('-') + m_themeName + ".png");
    window->grab().save(file);
    m_written << file;
}

void Context::advance(std::chrono::milliseconds by)
{
    // Small steps, so animations see their frames as they would on screen.
    const auto step = std::chrono::milliseconds(16);
    // 40 ms runs as steps of 16, 16 and 8; zero or less only settles.
    for (auto left = by; left.count() > 0; left -= step) {
        m_clock.advance(std::min(step, left));
        QCoreApplication::processEvents();
    }
    settle();
}

void Context::settle()
{
    // Handling one event can post others, such as a layout followed by a paint, hence several
    // rounds.
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

void Context::hover(QWidget *widget, bool inside)
{
    if (inside) {
        const QPointF local = QRectF(widget->rect()).center();
        QEnterEvent e(local, widget->mapTo(widget->window(), local), widget->mapToGlobal(local));
        QApplication::sendEvent(widget, &e);
    } else {
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(widget, &e);
    }
    settle();
}

} // namespace kivo::gallery
