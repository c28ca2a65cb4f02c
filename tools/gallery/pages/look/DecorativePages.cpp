/*
 * Registers gallery pages that save named pictures of decorative widgets in chosen states. Widgets
 * that need no preparation go straight to g.shot. Where a moment or the pointer matters, a page
 * builds its own window, shows it, moves time on with g.advance and then calls g.capture, so the
 * picture records whatever moment the last advance reached. Row and revealList supply the list
 * that the reveal page animates.
 */
#include "Gallery.h"

#include "core/motion/MotionSettings.h"
#include "core/theme/AppPalette.h"
#include "core/widgets/GlassPanel.h"
#include "core/widgets/KivoLogo.h"
#include "core/widgets/KivoLogoMark.h"
#include "core/widgets/KivoTextField.h"
#include "core/widgets/PrimaryButton.h"
#include "core/widgets/ProcessingDots.h"
#include "core/widgets/PromptBar.h"
#include "core/widgets/QuickAccessTile.h"
#include "core/widgets/Reveal.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

using namespace kivo;
using namespace std::chrono_literals;

namespace {

// A list row like the tasks list uses.
class Row : public QWidget
{
public:
    // Six rows of 52 px with five gaps of 8 px take 352 px; with the 24 px margins that makes 400,
    // which fits the reveal page's 420 px window.
    explicit Row(QString text) : m_text(std::move(text)) { setFixedHeight(52); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppPalette c = AppPalette::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(c.border, 1));
        p.setBrush(c.surface);
        // The half-pixel inset centres the 1 px pen on whole pixels. Drawn on the bare rect, the
        // outer half of the stroke would be clipped by the widget's edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
        p.setPen(c.text);
        p.drawText(rect().adjusted(16, 0, -16, 0), Qt::AlignVCenter | Qt::AlignLeft, m_text);
    }

private:
    QString m_text;
};

// Returns a widget without a parent, so the caller must add it to a layout that takes ownership.
// Its 360 px width plus two 24 px margins fills the 408 px windows used below.
QWidget *revealList(QPointF offset)
{
    auto *w = new QWidget;
    w->setFixedWidth(360);
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    // Reveal receives the zero-based index along with the shared offset, while the visible number
    // is one higher.
    for (int i = 0; i < 6; ++i)
        l->addWidget(new Reveal(new Row(QStringLiteral("Fila %1 de la lista").arg(i + 1)), i, offset));
    return w;
}

} // namespace

KIVO_GALLERY_PAGE("glass_panel")
{
    auto *form = new QWidget;
    auto *l = new QVBoxLayout(form);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(14);
    auto *title = new QLabel(QStringLiteral("Datos de la empresa"));
    QFont f = title->font();
    f.setPixelSize(22);
    f.setWeight(QFont::DemiBold);
    title->setFont(f);
    l->addWidget(title);
    auto *name = new KivoTextField(QStringLiteral("Nombre de la empresa"));
    name->setText(QStringLiteral("Panadería Sol"));
    l->addWidget(name);
    l->addWidget(new KivoTextField(QStringLiteral("Sector")));
    l->addSpacing(6);
    l->addWidget(new PrimaryButton(QStringLiteral("Guardar")));
    auto *panel = new GlassPanel(form);
    panel->setFixedWidth(420);
    g.shot(QStringLiteral("form"), panel, { QSize(), 40 });
}

KIVO_GALLERY_PAGE("reveal")
{
    // A fresh window per moment keeps the steps from adding up: the third picture is 300 ms after
    // its own settle, not 120 + 300.
    for (int ms : { 0, 120, 300, 700 }) {
        auto *w = g.window(QSize(408, 420));
        auto *l = new QVBoxLayout(w);
        l->setContentsMargins(24, 24, 24, 24);
        l->addWidget(revealList(QPointF(0, 14)), 0, Qt::AlignTop);
        w->show();
        g.settle();
        g.advance(std::chrono::milliseconds(ms));
        // Padding to three digits turns 0 into rows_000ms, so the pictures sort by time.
        g.capture(QStringLiteral("rows_%1ms").arg(ms, 3, 10, QLatin1Char('0')), w);
    }
    {
        // Has to stay in scope while the rows are built and captured. No time is advanced here, so
        // the picture is the very first frame.
        ScopedMotionSettings reduced(true);
        auto *w = g.window(QSize(408, 420));
        auto *l = new QVBoxLayout(w);
        l->setContentsMargins(24, 24, 24, 24);
        l->addWidget(revealList(QPointF(0, 14)), 0, Qt::AlignTop);
        g.capture(QStringLiteral("rows_reduced_motion_first_frame"), w);
    }
}

KIVO_GALLERY_PAGE("processing_dots")
{
    for (int ms : { 0, 180, 370, 550, 730, 920 }) {
        auto *w = g.window(QSize(200, 96));
        auto *l = new QVBoxLayout(w);
        auto *label = new QLabel(QStringLiteral("Validando"));
        label->setAlignment(Qt::AlignCenter);
        l->addWidget(label);
        l->addWidget(new ProcessingDots(QStringLiteral("Validando")), 0, Qt::AlignCenter);
        w->show();
        g.settle();
        g.advance(std::chrono::milliseconds(ms));
        g.capture(QStringLiteral("wave_%1ms").arg(ms, 3, 10, QLatin1Char('0')), w);
    }
    // Stays in force until the page ends, so it must remain below the loop, whose pictures need
    // full motion.
    ScopedMotionSettings reduced(true);
    auto *w = g.window(QSize(200, 96));
    auto *l = new QVBoxLayout(w);
    l->addWidget(new ProcessingDots(QStringLiteral("Validando")), 0, Qt::AlignCenter);
    w->show();
    g.advance(500ms);
    g.capture(QStringLiteral("reduced_motion"), w);
}

KIVO_GALLERY_PAGE("logo")
{
    auto *w = new QWidget;
    auto *l = new QVBoxLayout(w);
    l->setSpacing(20);
    l->addWidget(new KivoLogo(30, 18));
    l->addWidget(new KivoLogo(26, 16));
    l->addWidget(new KivoLogo(24, 15));
    g.shot(QStringLiteral("sizes"), w);
    auto *marks = new QWidget;
    auto *row = new QHBoxLayout(marks);
    row->setSpacing(24);
    for (int s : { 24, 48, 96, 240 })
        row->addWidget(new KivoLogoMark(s), 0, Qt::AlignBottom);
    g.shot(QStringLiteral("marks"), marks);
}

KIVO_GALLERY_PAGE("quick_access_tile")
{
    auto *grid = new QWidget;
    auto *l = new QHBoxLayout(grid);
    l->setSpacing(14);
    // Top alignment lets each tile keep its own height instead of being given the full height of
    // the row.
    l->addWidget(
        new QuickAccessTile(QStringLiteral("task_alt"), QStringLiteral("Tareas"), 92), 0, Qt::AlignTop);
    l->addWidget(
        new QuickAccessTile(QStringLiteral("event"), QStringLiteral("Reuniones"), 92.5), 0, Qt::AlignTop);
    // The assistant home's tiles are 92 wide: its longest section name takes two lines.
    l->addWidget(new QuickAccessTile(QStringLiteral("apps"), QStringLiteral("Más herramientas"), 92), 0, Qt::AlignTop);
    l->addWidget(new QuickAccessTile(QStringLiteral("settings"), QStringLiteral("Configuración"), 92), 0, Qt::AlignTop);
    l->addWidget(new QuickAccessTile(QStringLiteral("chat_bubble_outline"), QStringLiteral("Mensajes"), 120,
                     QStringLiteral("3 sin leer")),
        0, Qt::AlignTop);
    l->addWidget(new QuickAccessTile(QStringLiteral("inventory_2"),
                     QStringLiteral("Productos y existencias del almacén central de la tienda"), 120),
        0, Qt::AlignTop);
    g.shot(QStringLiteral("sizes"), grid);

    auto *w = g.window(QSize(220, 160));
    auto *hl = new QHBoxLayout(w);
    auto *tile = new QuickAccessTile(
        QStringLiteral("groups"), QStringLiteral("Equipo"), 140, QStringLiteral("8 personas"));
    hl->addWidget(tile, 0, Qt::AlignCenter);
    w->show();
    // The tile is shown before the hover so that it has a place on screen, and the 200 ms
    // afterwards give the hover effect time to develop.
    g.hover(tile);
    g.advance(200ms);
    g.capture(QStringLiteral("hovered"), w);
}

KIVO_GALLERY_PAGE("prompt_bar")
{
    g.shot(QStringLiteral("empty"), new PromptBar([](const QString &) {}), { QSize(520, 110), 30, true });
    auto *bar = new PromptBar([](const QString &) {});
    bar->field()->setText(QStringLiteral("¿Qué reuniones tengo mañana?"));
    g.shot(QStringLiteral("with_text"), bar, { QSize(520, 110), 30, true });
    auto *spaces = new PromptBar([](const QString &) {});
    // Four spaces are text with nothing to ask in it, a case apart from both the empty bar and the
    // typed question.
    spaces->field()->setText(QStringLiteral("    "));
    g.shot(QStringLiteral("only_spaces"), spaces, { QSize(520, 110), 30, true });
}
