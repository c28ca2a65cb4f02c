/*
 * Registers gallery pages for the mascot: its faces, its movements, its toasts and the loading,
 * error and empty screens built around it. FaceGrid paints all expressions on one sheet, while
 * take() handles a widget that must be seen at a given moment: it puts it in a window, shows it,
 * advances time and captures. toast() fills in the options so that pages state only what differs.
 * Reduced-motion pictures hold a ScopedMotionSettings around the whole take() call.
 */
#include "Gallery.h"

#include "core/motion/MotionSettings.h"
#include "core/theme/AppPalette.h"
#include "core/theme/TextStyles.h"
#include "features/companion/domain/MascotEvent.h"
#include "features/companion/presentation/KivoMascot.h"
#include "features/companion/presentation/MascotActor.h"
#include "features/companion/presentation/MascotEmptyState.h"
#include "features/companion/presentation/MascotEventToast.h"
#include "features/companion/presentation/MascotPictures.h"
#include "features/companion/presentation/ScreenError.h"
#include "features/companion/presentation/ScreenLoading.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using namespace kivo;
using namespace std::chrono_literals;

namespace {

// Every face in one picture, with its name and stem.
class FaceGrid : public QWidget
{
public:
    // Adding columns - 1 before dividing rounds up, so a partly filled last row gets its height:
    // 20 faces in 7 columns would give 26 / 7 = 3 rows. columns must be above zero. cellWidth()
    // and cellHeight() read m_width, which is already set when the body runs.
    FaceGrid(int pictureWidth, int columns) : m_width(pictureWidth), m_columns(columns)
    {
        const int rows = (MascotExpression::count + columns - 1) / columns;
        setFixedSize(columns * cellWidth(), rows * cellHeight());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppPalette c = AppPalette::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const int pictureHeight = m_width * 11 / 12;
        const double ratio = devicePixelRatioF();
        for (int i = 0; i < MascotExpression::count; ++i) {
            const MascotExpression face = MascotExpression::all()[size_t(i)];
            const QRect cell(
                i % m_columns * cellWidth(), i / m_columns * cellHeight(), cellWidth(), cellHeight());
            p.setPen(QPen(c.border, 1));
            p.setBrush(c.surface);
            p.drawRoundedRect(QRectF(cell).adjusted(4.5, 4.5, -4.5, -4.5), 12, 12);
            // Scaled to physical pixels, then marked with the ratio so it is drawn at logical
            // size. At ratio 2 a 120 px face becomes 240 by 220 pixels drawn as 120 by 110;
            // without the mark it would cover twice the width and height.
            QPixmap picture
                = MascotPictures::scaled(face, QSize(int(m_width * ratio), int(pictureHeight * ratio)));
            picture.setDevicePixelRatio(ratio);
            p.drawPixmap(QPointF(cell.center().x() - m_width / 2.0, cell.top() + 10), picture);
            p.setPen(c.text);
            p.setFont(textStyle(TextStyle::labelMedium, 600));
            // The picture starts 10 px down, so the name begins 2 px below it and the stem 16 px
            // below that.
            p.drawText(QRect(cell.left(), cell.top() + 12 + pictureHeight, cell.width(), 16),
                Qt::AlignHCenter, face.name());
            p.setPen(c.mutedText);
            p.setFont(textStyle(TextStyle::labelSmall));
            p.drawText(QRect(cell.left(), cell.top() + 28 + pictureHeight, cell.width(), 14),
                Qt::AlignHCenter, face.stem());
        }
    }

private:
    // The 112 px minimum leaves room for the captions under small faces: a 48 px picture would
    // otherwise get only 72 px, while a 120 px one gets 144.
    int cellWidth() const { return std::max(m_width + 24, 112); }
    // Uses the same 11 / 12 whole-number height as paintEvent, plus 52 px for the gaps and two
    // caption lines. A 120 px face gives 110 + 52 = 162.
    int cellHeight() const { return m_width * 11 / 12 + 52; }

    int m_width;
    int m_columns;
};

// A themed window holding content at its preferred size, with time moved before the picture.
void take(gallery::Context &g, const QString &name, QWidget *content, QSize size,
    std::chrono::milliseconds wait, Qt::Alignment alignment = {})
{
    QWidget *w = g.window(size);
    auto *layout = new QGridLayout(w);
    layout->setContentsMargins(24, 24, 24, 24);
    // With the default empty alignment the content is stretched over the cell, as the full-screen
    // states need; Qt::AlignCenter keeps a toast at its own size.
    layout->addWidget(content, 0, 0, alignment);
    w->show();
    g.advance(wait);
    g.capture(name, w);
}

// An empty title or message falls back to the event's own text, so passing {} for both shows the
// defaults. The caller receives a toast without a parent and must place it in a layout.
MascotEventToast *toast(MascotEvent event, QString title, QString message, bool view, bool snooze)
{
    MascotEventToast::Options o;
    o.event = event;
    o.title = title.isEmpty() ? event.title() : title;
    o.message = message.isEmpty() ? event.defaultMessage() : message;
    o.onTimeout = [] {};
    o.onClose = [] {};
    // onView and onSnooze stay unset unless asked for, which is how the pages request toasts with
    // and without those actions.
    if (view)
        o.onView = [] {};
    if (snooze)
        o.onSnooze = [] {};
    return new MascotEventToast(o);
}

} // namespace

KIVO_GALLERY_PAGE("mascot-faces")
{
    g.shot(QStringLiteral("all-faces"), new FaceGrid(120, 7));
    g.shot(QStringLiteral("all-faces-48"), new FaceGrid(48, 11));
    for (const MascotExpression face : MascotExpression::all())
        g.shot(QStringLiteral("face-") + face.stem(), new KivoMascot(240, face));
}

KIVO_GALLERY_PAGE("mascot-motion")
{
    {
        auto *row = new QWidget;
        auto *l = new QHBoxLayout(row);
        for (const double lean : { -1.0, 0.0, 1.0 })
            l->addWidget(new KivoMascot(160, MascotExpression::attentive, lean));
        g.shot(QStringLiteral("lean-left-upright-right"), row);
    }
    {
        // Mid-squash, 120 ms into a change of face (half way through the cross-fade too).
        auto *mascot = new KivoMascot(200, MascotExpression::happy);
        QWidget *w = g.window(QSize(280, 260));
        // Placed by hand, not by a layout: 40 px on the left of a 200 px mascot in a 280 px window
        // leaves 40 px on the right too. The parent is set before the window is shown, so the
        // mascot appears with it.
        mascot->setParent(w);
        mascot->move(40, 40);
        w->show();
        // Changed only after the window is shown, so the time advanced next counts from the change
        // of face.
        mascot->setExpression(MascotExpression::alert);
        g.advance(112ms);
        g.capture(QStringLiteral("squash-and-cross-fade"), w);
    }
    const std::pair<MascotExpression::Value, int> poses[] = {
        { MascotExpression::excited, 150 }, // hop, in the air
        { MascotExpression::meeting, 225 }, // sway, leaning
        { MascotExpression::alarm, 96 }, // shake
        { MascotExpression::message, 120 }, // sliding in
    };
    // Every pose gets its own actor and window, so its time counts from its own start. The pair
    // stores the plain enum value, which is wrapped in MascotExpression to reach stem().
    for (const auto &[face, at] : poses) {
        auto *actor = new MascotActor(face, 160);
        take(g, QStringLiteral("actor-") + MascotExpression(face).stem(), actor, QSize(240, 230),
            std::chrono::milliseconds(at));
    }
}

KIVO_GALLERY_PAGE("mascot-toasts")
{
    const QSize stage(440, 180);
    // Goes through all events with their default texts, so a newly added event gets a picture
    // without a change here.
    for (const MascotEvent event : MascotEvent::all())
        take(g, QStringLiteral("toast-") + event.name(), toast(event, {}, {}, false, false), stage, 500ms,
            Qt::AlignCenter);
    take(g, QStringLiteral("toast-view-and-snooze"),
        toast(MascotEvent::reminder, QStringLiteral("Recordatorio"),
            QStringLiteral("Enviar el presupuesto a Marta"), true, true),
        stage, 500ms, Qt::AlignCenter);
    take(g, QStringLiteral("toast-snooze-only"),
        toast(MascotEvent::meeting, QStringLiteral("Reunión de equipo"),
            QStringLiteral("Empieza en 10 minutos"), false, true),
        stage, 500ms, Qt::AlignCenter);
    take(g, QStringLiteral("toast-long-texts"),
        toast(MascotEvent::warning,
            QStringLiteral("Un título muy largo que no cabe en una sola línea de la tarjeta del aviso"),
            QStringLiteral(
                "Un texto largo que ocupa más de dos líneas: la tarjeta lo corta con puntos suspensivos al "
                "final de la segunda línea y nunca crece más de su ancho."),
            true, false),
        stage, 500ms, Qt::AlignCenter);
    take(g, QStringLiteral("toast-entering-120ms"), toast(MascotEvent::task, {}, {}, true, false), stage,
        120ms);
    {
        // The braces end reduced motion with this picture, and the object must exist before the
        // toast is built as an argument.
        ScopedMotionSettings reduced(true);
        take(g, QStringLiteral("toast-reduced-motion-entering-80ms"),
            toast(MascotEvent::success, {}, {}, false, false), stage, 80ms, Qt::AlignCenter);
    }
}

KIVO_GALLERY_PAGE("screen-states")
{
    take(g, QStringLiteral("loading"), new ScreenLoading, QSize(420, 420), 400ms);
    {
        ScopedMotionSettings reduced(true);
        take(g, QStringLiteral("loading-reduced-motion"), new ScreenLoading, QSize(420, 420), 400ms);
    }
    take(g, QStringLiteral("error"),
        new ScreenError(QStringLiteral("No se pudo conectar con el servidor. Revisa tu conexión."), [] {}),
        QSize(420, 420), 1000ms);
    // Twelve copies of a 35-character sentence make 420 characters, put in a smaller window than
    // the ordinary error to show how the screen copes with too little room.
    QString longMessage;
    for (int i = 0; i < 12; ++i)
        longMessage += QStringLiteral("El servicio no respondió a tiempo. ");
    take(g, QStringLiteral("error-long-short-space"), new ScreenError(longMessage, [] {}), QSize(360, 300),
        1000ms);
    const std::pair<MascotExpression::Value, const char *> empties[] = {
        { MascotExpression::task, "No hay tareas aquí" },
        { MascotExpression::document, "Aún no tienes documentos." },
        { MascotExpression::team, "Aún no hay empresas. Crea la primera." },
    };
    // fromUtf8 is needed because these texts contain accented letters, which take two bytes each
    // in UTF-8; fromLatin1 would turn each into two wrong characters.
    for (const auto &[face, text] : empties)
        take(g, QStringLiteral("empty-") + MascotExpression(face).stem(),
            new MascotEmptyState(face, QString::fromUtf8(text)), QSize(420, 360), 1000ms);
}
