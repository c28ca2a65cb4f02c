/*
 * Registers gallery pages for form controls: banners, text fields, buttons and a complete form
 * dialog. The small builders at the top make parentless widgets that the pages assemble, and
 * ownership passes on as each is put in a layout, panel or dialog. States that can be set
 * beforehand, such as disabled or busy, are applied before g.shot. States that depend on focus,
 * the pointer or elapsed time need a shown window first, then the interaction, and g.capture last.
 */
#include "Gallery.h"

#include "core/motion/MotionSettings.h"
#include "core/theme/TextScale.h"
#include "core/widgets/AddActionButton.h"
#include "core/widgets/DialogHost.h"
#include "core/widgets/FormDialog.h"
#include "core/widgets/IconButton.h"
#include "core/widgets/KivoTextField.h"
#include "core/widgets/NoticeBanner.h"
#include "core/widgets/PrimaryButton.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

using namespace kivo;
using namespace std::chrono_literals;

namespace {

// Stacks the children in order and takes them over through the layout, so a widget may be passed
// to only one column. A width of 0 or less leaves the column free to follow its container;
// otherwise it is fixed, by default at 360 px.
QWidget *column(std::initializer_list<QWidget *> children, int spacing = 16, int width = 360)
{
    auto *w = new QWidget;
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(spacing);
    for (auto *c : children)
        l->addWidget(c);
    if (width > 0)
        w->setFixedWidth(width);
    return w;
}

// The look is chosen by a dynamic property holding the kind as a string, not by a subclass. It is
// set before the button is first shown, so it is already there when a style first examines the
// widget.
QPushButton *button(const QString &text, const char *kind)
{
    auto *b = new QPushButton(text);
    b->setProperty("kivoButton", kind);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// Masking is switched on before the text goes in, so a password is never held by an unmasked
// field.
KivoTextField *field(const QString &label, const QString &text = {}, bool obscure = false)
{
    auto *f = new KivoTextField(label);
    f->setObscure(obscure);
    f->setText(text);
    return f;
}

QWidget *sampleForm()
{
    auto *name = field(QStringLiteral("Nombre completo"), QStringLiteral("Lucía Fernández"));
    auto *mail = field(QStringLiteral("Correo electrónico"));
    mail->setKeyboardType(KivoTextField::KeyboardType::email);
    auto *pass = field(QStringLiteral("Contraseña"), QStringLiteral("secreto-largo"), true);
    // Width 0 leaves the form unfixed, so the same form can follow both the wide and the narrow
    // dialogs of the form_dialog page.
    auto *w = column(
        { name, mail, pass, new NoticeBanner(QStringLiteral("El correo ya está registrado.")) }, 14, 0);
    return w;
}

} // namespace

KIVO_GALLERY_PAGE("notice_banner")
{
    g.shot(QStringLiteral("short"),
        column({ new NoticeBanner(QStringLiteral("No se pudo conectar con el servicio.")) }));
    g.shot(QStringLiteral("long"),
        column({ new NoticeBanner(QStringLiteral("Tu cuenta está bloqueada temporalmente por demasiados "
                                                 "intentos. Inténtalo de nuevo dentro de 15 minutos "
                                                 "o recupera tu contraseña desde el enlace de abajo.")) }));
}

KIVO_GALLERY_PAGE("text_field")
{
    g.shot(QStringLiteral("empty"), column({ field(QStringLiteral("Correo electrónico")) }));
    g.shot(QStringLiteral("filled"),
        column({ field(QStringLiteral("Nombre de la empresa"), QStringLiteral("Panadería Sol")) }));
    {
        // The 408 px window less two 24 px margins leaves 360 px, the same field width as in the
        // pictures made through column.
        auto *w = g.window(QSize(408, 104));
        auto *l = new QVBoxLayout(w);
        l->setContentsMargins(24, 24, 24, 24);
        auto *f = field(QStringLiteral("Correo electrónico"), QStringLiteral("lucia@ejemplo"));
        l->addWidget(f);
        w->show();
        // Qt gives keyboard focus only to a widget in the active window, so the window is shown
        // and activated before setFocus; otherwise the field would be drawn unfocused.
        QApplication::setActiveWindow(w);
        f->lineEdit()->setFocus();
        g.advance(300ms);
        g.capture(QStringLiteral("focused"), w);
    }
    {
        auto *w = g.window(QSize(408, 112));
        auto *l = new QVBoxLayout(w);
        l->setContentsMargins(24, 24, 24, 24);
        auto *f = field(QStringLiteral("Correo electrónico"));
        l->addWidget(f);
        w->show();
        g.hover(f);
        g.capture(QStringLiteral("hovered"), w);
    }
    auto *hidden = field(QStringLiteral("Contraseña"), QStringLiteral("secreto123"), true);
    g.shot(QStringLiteral("password_hidden"), column({ hidden }));
    auto *shown = field(QStringLiteral("Contraseña"), QStringLiteral("secreto123"), true);
    // Clicks the field's own button rather than calling setObscure(false), so the picture also
    // covers the path a user takes.
    shown->visibilityButton()->click();
    g.shot(QStringLiteral("password_shown"), column({ shown }));
    auto *bad = field(QStringLiteral("Código de 6 dígitos"), QStringLiteral("12a"));
    // The validator ignores its argument and always returns the message, so the error does not
    // depend on the text "12a". Setting it is not enough: validate() below is what runs it.
    bad->setValidator([](const QString &) {
        return std::optional<QString>(QStringLiteral("Escribe los 6 dígitos del código"));
    });
    bad->validate();
    g.shot(QStringLiteral("error"), column({ bad }));
    auto *off = field(QStringLiteral("Usuario"), QStringLiteral("lucia"));
    off->setEnabled(false);
    g.shot(QStringLiteral("disabled"), column({ off }));
}

KIVO_GALLERY_PAGE("primary_button")
{
    g.shot(QStringLiteral("enabled"), new PrimaryButton(QStringLiteral("Iniciar sesión")), { QSize(), 40 });
    {
        auto *b = new PrimaryButton(QStringLiteral("Iniciar sesión"));
        b->setFixedWidth(300);
        auto *w = g.window(QSize(380, 128));
        auto *l = new QVBoxLayout(w);
        l->addWidget(b, 0, Qt::AlignCenter);
        w->show();
        g.hover(b);
        g.advance(200ms);
        g.capture(QStringLiteral("hovered"), w);
    }
    {
        // Lifted in a bar that ends where the button does, like a dialog's actions.
        auto *w = g.window(QSize(380, 128));
        auto *bar = new QWidget(w);
        auto *row = new QHBoxLayout(bar);
        row->setContentsMargins(0, 0, 0, 0);
        auto *b = new PrimaryButton(QStringLiteral("Guardar"));
        row->addWidget(b);
        // The bar is placed by hand, outside any layout. With zero margins the button fills its
        // 300 by 48 px exactly, leaving 40 px of window on every side but no spare room inside the
        // parent for anything drawn beyond the button.
        bar->setGeometry(40, 40, 300, 48);
        w->show();
        g.hover(b);
        g.advance(200ms);
        g.capture(QStringLiteral("hovered_tight"), w);
    }
    {
        auto *b = new PrimaryButton(QStringLiteral("Iniciar sesión"));
        b->setFixedWidth(300);
        auto *w = g.window(QSize(380, 128));
        auto *l = new QVBoxLayout(w);
        l->addWidget(b, 0, Qt::AlignCenter);
        w->show();
        g.hover(b);
        // In button coordinates: 60 px left of the middle of the 300 px width, so the press is
        // visibly off centre.
        const QPointF at(90, 24);
        // Only a press is sent and no release follows, so the button is still held down when the
        // picture is taken 180 ms later. sendEvent delivers at once and does not take ownership,
        // which is why the event can live on the stack.
        QMouseEvent press(
            QEvent::MouseButtonPress, at, b->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(b, &press);
        g.advance(180ms);
        g.capture(QStringLiteral("pressed"), w);
    }
    auto *busy = new PrimaryButton(QStringLiteral("Iniciar sesión"));
    busy->setFixedWidth(300);
    busy->setBusy(true);
    g.shot(QStringLiteral("busy"), busy, { QSize(), 40 });
    auto *longLabel = new PrimaryButton(QStringLiteral("Guardar los cambios de la empresa y volver"));
    longLabel->setFixedWidth(220);
    g.shot(QStringLiteral("long_label"), longLabel, { QSize(), 40 });
    // Same label and width as the picture before it, so the two differ only in the busy state.
    auto *longBusy = new PrimaryButton(QStringLiteral("Guardar los cambios de la empresa y volver"));
    longBusy->setFixedWidth(220);
    longBusy->setBusy(true);
    g.shot(QStringLiteral("long_label_busy"), longBusy, { QSize(), 40 });
}

KIVO_GALLERY_PAGE("buttons")
{
    auto *row = new QWidget;
    auto *l = new QHBoxLayout(row);
    l->setSpacing(12);
    l->addWidget(button(QStringLiteral("Crear"), "filled"));
    l->addWidget(button(QStringLiteral("Posponer 10 min"), "outlined"));
    l->addWidget(button(QStringLiteral("Cancelar"), "text"));
    auto *off = button(QStringLiteral("Guardar"), "filled");
    off->setEnabled(false);
    l->addWidget(off);
    auto *icon = new IconButton(QStringLiteral("close"));
    icon->setToolTip(QStringLiteral("Cerrar"));
    l->addWidget(icon);
    auto *filled = new IconButton(QStringLiteral("send"));
    filled->setKind(IconButton::Kind::filled);
    filled->setIconPixelSize(18);
    l->addWidget(filled);
    g.shot(QStringLiteral("kinds"), row);
}

KIVO_GALLERY_PAGE("add_action_button")
{
    struct Case
    {
        const char *name;
        int windowWidth;
        double scale;
        bool enabled;
    };
    // The button is never told which form to take; only the window width and text scale change
    // around it. Going by the case names, 700 px shows the label at scale 1.0 but only the icon at
    // 2.0, and 359 px shows the icon even at 1.0.
    for (const Case c : { Case { "labelled_700", 700, 1.0, true }, Case { "icon_700_scale2", 700, 2.0, true },
             Case { "icon_359", 359, 1.0, true }, Case { "labelled_disabled", 700, 1.0, false },
             Case { "icon_disabled", 340, 1.0, false } }) {
        auto *w = g.window(QSize(c.windowWidth, 92));
        // Set on the window before its children are created, so the scale is in place when the
        // button is built.
        setTextScaleFactor(w, c.scale);
        auto *l = new QHBoxLayout(w);
        l->setContentsMargins(24, 24, 24, 24);
        auto *title = new QLabel(QStringLiteral("Tareas"));
        // Only the family is carried over: a point size of -1 makes Qt use its default size, not
        // the label's own.
        title->setFont(QFont(title->font().family(), -1, QFont::DemiBold));
        l->addWidget(title);
        l->addStretch();
        auto *b = new AddActionButton(QStringLiteral("Nueva tarea"));
        b->setEnabled(c.enabled);
        l->addWidget(b);
        g.capture(QString::fromLatin1(c.name), w);
    }
    {
        auto *w = g.window(QSize(700, 92));
        auto *l = new QHBoxLayout(w);
        l->setContentsMargins(24, 24, 24, 24);
        l->addStretch();
        auto *upload = new AddActionButton(QStringLiteral("Subir documento"), QStringLiteral("upload_file"));
        l->addWidget(upload);
        w->show();
        g.hover(upload);
        g.capture(QStringLiteral("upload_hovered"), w);
    }
}

KIVO_GALLERY_PAGE("form_dialog")
{
    struct Case
    {
        const char *name;
        QSize window;
        bool actions;
    };
    // The widths 640 and 639 sit on either side of the change between the desktop and phone
    // layouts, so moving that limit means moving both cases. The last case checks a dialog with an
    // empty action list.
    for (const Case c :
        { Case { "desktop_640", QSize(640, 620), true }, Case { "desktop_1000", QSize(1000, 680), true },
            Case { "phone_639", QSize(639, 720), true }, Case { "phone_390", QSize(390, 760), true },
            Case { "phone_no_actions", QSize(390, 600), false } }) {
        auto *w = g.window(c.window);
        auto *content = new QLabel(QStringLiteral("Contenido de la página detrás del diálogo."));
        auto *l = new QVBoxLayout(w);
        l->addWidget(content, 0, Qt::AlignTop | Qt::AlignLeft);
        w->show();
        // The action buttons are created only when they will be handed to the dialog, so none is
        // left without an owner.
        QList<QWidget *> actions;
        if (c.actions)
            actions = { button(QStringLiteral("Cancelar"), "text"),
                button(QStringLiteral("Crear cuenta"), "filled") };
        auto *dialog = new FormDialog(QStringLiteral("Crear una cuenta"), sampleForm(), actions);
        // The result of show is kept in a variable that lives until the end of the iteration, past
        // the capture.
        auto task = DialogHost::of(w)->show(dialog);
        g.advance(300ms);
        g.capture(QString::fromLatin1(c.name), w);
    }
}
