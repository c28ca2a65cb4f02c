/*
 * Registers gallery pages for things that float above a window: snack bars, dialogs and the date
 * and time pickers. Each picture starts from page(), which gives a shown window with some text
 * behind the overlay. The overlay is then opened through the host found for that window, and time
 * is advanced before the capture so that it is not caught at the start of its entrance.
 */
#include "Gallery.h"

#include "core/widgets/DateTimePickers.h"
#include "core/widgets/DialogHost.h"
#include "core/widgets/GlassPanel.h"
#include "core/widgets/SnackBarHost.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace kivo;
using namespace std::chrono_literals;

namespace {
// The window comes back already shown, so callers can open an overlay on it at once. They do not
// delete it.
QWidget *page(gallery::Context &g, QSize size)
{
    auto *w = g.window(size);
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(24, 24, 24, 24);
    auto *text = new QLabel(QStringLiteral("Contenido de la pantalla"));
    l->addWidget(text, 0, Qt::AlignTop | Qt::AlignLeft);
    w->show();
    return w;
}
} // namespace

KIVO_GALLERY_PAGE("snack_bar")
{
    {
        auto *w = page(g, QSize(900, 260));
        SnackBarHost::of(w)->show(QStringLiteral("No se pudo abrir el enlace de la reunión."));
        g.advance(400ms);
        g.capture(QStringLiteral("message_desktop"), w);
    }
    {
        auto *w = page(g, QSize(900, 260));
        // The empty lambda gives the action a valid callback to go with its label, though nothing
        // in this page triggers it.
        SnackBarHost::of(w)->show(QStringLiteral("Tarea eliminada."),
            SnackBarOptions { .actionLabel = QStringLiteral("Deshacer"), .onAction = [] {} });
        g.advance(400ms);
        g.capture(QStringLiteral("action_desktop"), w);
    }
    {
        auto *w = page(g, QSize(390, 300));
        SnackBarHost::of(w)->show(QStringLiteral("Próximamente: el asistente llegará al escritorio. Mientras "
                                                 "tanto puedes seguir usando la aplicación."));
        g.advance(400ms);
        g.capture(QStringLiteral("long_phone"), w);
    }
}

KIVO_GALLERY_PAGE("dialog_host")
{
    auto *w = page(g, QSize(800, 480));
    auto *body = new QWidget;
    auto *l = new QVBoxLayout(body);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(16);
    l->addWidget(new QLabel(QStringLiteral("Un diálogo cualquiera sobre la ventana.")));
    auto *ok = new QPushButton(QStringLiteral("Entendido"));
    ok->setProperty("kivoButton", "filled");
    l->addWidget(ok, 0, Qt::AlignRight);
    auto *card = new GlassPanel(body);
    card->setProperty("kivoCornerRadius", 24);
    auto task = DialogHost::of(w)->show(card);
    g.advance(300ms);
    g.capture(QStringLiteral("scrim"), w);
}

// The date picker with days before today out of reach (muted, on the card like the others), today
// ringed and a chosen day filled; and the time picker.
KIVO_GALLERY_PAGE("date_time_pickers")
{
    // Taken from the gallery's clock, not the system date, so the calendar follows the time the
    // gallery controls.
    const QDate today = g.clock().now().date();
    // Each initial day lies within first and last. If today were 10 June, the second case would
    // choose 8 June within 21 May to 15 June, showing both ends of the range.
    const struct
    {
        const char *name;
        QDate initial;
        QDate first;
        QDate last;
    } dates[] = {
        { "date_from_today", today.addDays(3), today, today.addYears(1) },
        { "date_range_ends", today.addDays(-2), today.addDays(-20), today.addDays(5) },
    };
    for (const auto &d : dates) {
        auto *w = page(g, QSize(600, 560));
        auto task = DialogHost::of(w)->show(new DatePickerDialog(d.initial, d.first, d.last));
        g.advance(300ms);
        g.capture(QString::fromLatin1(d.name), w);
    }
    auto *w = page(g, QSize(600, 360));
    // A fixed time keeps this picture independent of the clock.
    auto task = DialogHost::of(w)->show(new TimePickerDialog(QTime(17, 30)));
    g.advance(300ms);
    g.capture(QStringLiteral("time"), w);
}
