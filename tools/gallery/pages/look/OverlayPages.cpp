#include "Gallery.h"

#include "core/widgets/DialogHost.h"
#include "core/widgets/GlassPanel.h"
#include "core/widgets/SnackBarHost.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace kivo;
using namespace std::chrono_literals;

namespace {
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
