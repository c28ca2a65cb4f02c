/*
 * Builds the dialogs that open over the compact window and carries a meeting through from its
 * detail to the change the user picks. The task and thread dialogs paint the same card and close
 * themselves through DialogHost, while the meeting detail and its edit form are wrapped to fill
 * the panel's rounded shape. openCompactMeeting waits for the detail's answer, then edits, cancels
 * or responds through the controller of the upcoming meetings. It is a coroutine whose widget can
 * vanish during any wait, so the widget is held in a QPointer and tested before further use. A
 * change that fails and a change that succeeds but cannot reload the list are told apart, each
 * with its own message.
 */
#include "features/assistant/presentation/CompactPanelDialogs.h"

#include "core/async/Scheduler.h"
#include "core/network/ApiFailure.h"
#include "core/theme/AppPalette.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/ConfirmDialog.h"
#include "core/widgets/DialogHost.h"
#include "core/widgets/PlainLabel.h"
#include "core/widgets/SnackBarHost.h"
#include "features/assistant/presentation/CompactPanel.h"
#include "features/assistant/presentation/CompactPanelParts.h"
#include "features/meetings/application/MeetingsController.h"
#include "features/meetings/presentation/MeetingDetailDialog.h"
#include "features/meetings/presentation/MeetingFormDialog.h"
#include "features/messages/presentation/ThreadView.h"
#include "features/tasks/domain/TaskLabels.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegion>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace kivo {

namespace {

// The path is inset by half a pixel because a 1 px pen is centred on its path: at a width of 360
// the sides run at 0.5 and 359.5, so the border covers exactly the first and last pixel columns
// instead of being cut or blurred at the edge.
void paintCard(QWidget *w)
{
    const AppPalette c = AppPalette::of(w);
    QPainter p(w);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(w->rect()).adjusted(0.5, 0.5, -0.5, -0.5), 20, 20);
    p.fillPath(path, c.surface);
    p.setPen(QPen(c.border, 1));
    p.drawPath(path);
}

const QString meetingsFailureText = QStringLiteral("No se pudieron cargar las reuniones.");

// A dialog that fills the window, cut to the panel's rounded card: the window has no background,
// so its square corners would show outside the card.
class RoundedFill final : public QWidget
{
public:
    // Taken from the panel so that the mask and the card behind it keep the same corners.
    static constexpr qreal radius = CompactPanel::cardRadius;

    // The layout makes the dialog a child of this widget, so both are destroyed together. With the
    // focus proxy, focus given to the wrapper lands on the dialog.
    explicit RoundedFill(QWidget *dialog)
    {
        setProperty("kivoFillsWindow", true);
        auto *l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(dialog);
        setFocusProxy(dialog);
    }

protected:
    // A mask is in the widget's own coordinates and does not scale, so it is rebuilt for every new
    // size. It also cuts off mouse input outside the rounded shape.
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), radius, radius);
        setMask(QRegion(shape.toFillPolygon().toPolygon()));
    }
};

// Drops the message if the widget is already gone, which lets callers use it after a wait without
// a test of their own. The bar on display is hidden first so that the new message takes its place.
void tell(const QPointer<QWidget> &over, const QString &message)
{
    if (!over)
        return;
    auto *host = SnackBarHost::of(over);
    host->hideCurrent();
    host->show(message);
}

// Runs a change of the upcoming meetings; once it reached the service only a failed reload is left
// to show.
QCoro::Task<> run(QPointer<QWidget> over, QCoro::Task<ChangeOutcome<>> change)
{
    ChangeOutcome<> outcome;
    try {
        outcome = co_await std::move(change);
    } catch (...) {
        // The change itself failed, so there is no outcome to look at and the reload test below
        // must be skipped.
        tell(over, failureMessage(std::current_exception(), QStringLiteral("Revisa los datos e inténtalo de nuevo.")));
        co_return;
    }
    if (!outcome.reloaded())
        tell(over, failureMessage(outcome.reloadFailure, meetingsFailureText));
}

// Passes the outcome through unchanged and leaves a copy of its reload failure in the shared slot,
// for a caller that does not see the outcome itself. If the change throws, the exception goes on
// to whoever awaits this task and the slot stays as it was.
QCoro::Task<ChangeOutcome<>> recorded(QCoro::Task<ChangeOutcome<>> change, std::shared_ptr<std::exception_ptr> reload)
{
    ChangeOutcome<> outcome = co_await std::move(change);
    *reload = outcome.reloadFailure;
    co_return outcome;
}

} // namespace

// --- CompactTaskDialog ------------------------------------------------------------------------------

CompactTaskDialog::CompactTaskDialog(Task task, QWidget *parent) : QWidget(parent), m_task(std::move(task))
{
    setObjectName(QStringLiteral("compactTaskDialog"));
    setFixedWidth(dialogWidth);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(22, 20, 22, 16);
    m_column->setSpacing(8);
    auto *title = new PlainLabel(m_task.title, PlainLabel::Lines::wrap, this);
    title->setObjectName(QStringLiteral("dialogTitle"));
    title->setFont(textStyle(TextStyle::titleMedium, 700));
    title->setMaxLines(4);
    m_column->addWidget(title);
    m_column->addSpacing(4);
    // Read once so that the due label and the overdue test below judge the same moment.
    const QDateTime now = Scheduler::current().now();
    // Adds one body line and returns its label, so a caller can override the defaults set here, as
    // the description does with its line limit and the overdue line with its heavier font.
    auto line = [&](const QString &format, const QStringList &pieces, const QString &name, CompactTone tone) {
        auto *l = new PlainLabel(PlainLabel::Lines::wrap, this);
        l->setObjectName(name);
        l->setFont(textStyle(TextStyle::bodyMedium));
        l->setPieces(format, pieces);
        toneCompactLabel(l, tone);
        m_column->addWidget(l);
        return l;
    };
    if (!m_task.description.isEmpty())
        line(QStringLiteral("%1"), { m_task.description }, QStringLiteral("description"), CompactTone::text)->setMaxLines(8);
    line(QStringLiteral("Estado: ") + label(m_task.status), {}, QStringLiteral("status"), CompactTone::muted);
    line(QStringLiteral("Prioridad: ") + label(m_task.priority), {}, QStringLiteral("priority"), CompactTone::muted);
    if (m_task.dueAt)
        line(QStringLiteral("Fecha límite: ") + dueLabel(*m_task.dueAt, now), {}, QStringLiteral("due"), CompactTone::muted);
    if (m_task.isOverdue(now))
        line(QStringLiteral("Esta tarea está vencida."), {}, QStringLiteral("overdue"), CompactTone::danger)
            ->setFont(textStyle(TextStyle::bodyMedium, 600));
    m_column->addSpacing(8);
    auto *actions = new QHBoxLayout();
    actions->addStretch(1);
    m_close = new QPushButton(QStringLiteral("Cerrar"), this);
    m_close->setObjectName(QStringLiteral("closeButton"));
    m_close->setProperty("kivoButton", QStringLiteral("filled"));
    m_close->setMinimumSize(100, 40);
    m_close->setCursor(Qt::PointingHandCursor);
    actions->addWidget(m_close);
    m_column->addLayout(actions);
    connect(m_close, &QPushButton::clicked, this, [this] { DialogHost::done(this); });
}

QStringList CompactTaskDialog::lines() const
{
    // Relies on the title's object name to leave it out. The labels come in the order they were
    // created, so the constructor must create them in the order they are shown.
    QStringList out;
    for (auto *l : findChildren<PlainLabel *>())
        if (l->objectName() != QLatin1String("dialogTitle"))
            out << l->text();
    return out;
}

QSize CompactTaskDialog::sizeHint() const
{
    // The width is fixed and the labels wrap, so the height has to be asked of the layout for that
    // width; a long description makes the dialog taller.
    return { dialogWidth, m_column->heightForWidth(dialogWidth) };
}

void CompactTaskDialog::paintEvent(QPaintEvent *)
{
    paintCard(this);
}

// --- CompactThreadDialog ----------------------------------------------------------------------------

CompactThreadDialog::CompactThreadDialog(ProviderContainer &container, Conversation conversation, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("compactThreadDialog"));
    setFixedSize(dialogSize);
    auto *column = new QVBoxLayout(this);
    // The margin keeps the thread off the card's painted border: 380 × 480 less 6 on each side
    // leaves it 368 × 468.
    column->setContentsMargins(6, 6, 6, 6);
    m_thread = new ThreadView(container, std::move(conversation), [this] { DialogHost::done(this); }, this);
    column->addWidget(m_thread);
}

void CompactThreadDialog::paintEvent(QPaintEvent *)
{
    paintCard(this);
}

// --- the meeting's detail ---------------------------------------------------------------------------

QCoro::Task<> openCompactMeeting(QPointer<QWidget> over, ProviderContainer &container, Meeting meeting)
{
    if (!over)
        co_return;
    // Neither the reference nor this pointer keeps the container alive, so it must outlive the
    // whole coroutine, including the time the dialogs stay open.
    ProviderContainer *world = &container;
    // The list stays watched while its detail and forms are open, so each change reloads a live list.
    auto keep = std::make_shared<Subscription>(
        world->watch(meetingsControllerProvider(MeetingView::upcoming), [](const AsyncValue<std::vector<Meeting>> &) { }));
    auto controller = world->notifier(meetingsControllerProvider(MeetingView::upcoming));
    QCoro::Task<std::optional<int>> detail = DialogHost::of(over)->showFor<int>(new RoundedFill(new MeetingDetailDialog(meeting)));
    const std::optional<int> action = co_await std::move(detail);
    // The widget may have been destroyed while the detail was open, and an empty result means that
    // no action was picked. Either way nothing is changed.
    if (!over || !action)
        co_return;
    switch (MeetingAction(*action)) {
    case MeetingAction::edit: {
        // Shared between this coroutine and the form's callback, because the form receives the
        // edit's outcome and this code does not. It starts null, which stands for no reload
        // failure.
        auto reload = std::make_shared<std::exception_ptr>();
        auto *form = new MeetingFormDialog(
            *world, meeting.organizer.id,
            [controller, reload, meeting](MeetingDraft draft) {
                return recorded(controller->edit(meeting, std::move(draft)), reload);
            },
            meeting);
        (void)co_await DialogHost::of(over)->show(new RoundedFill(form), DialogOptions { .dismissible = false });
        // Read only after the form has closed. A null slot means that nothing was saved or that
        // the reload went well; otherwise the edit is stored and only the list failed to refresh.
        if (*reload)
            tell(over, failureMessage(*reload, meetingsFailureText));
        break;
    }
    case MeetingAction::cancel: {
        ConfirmDialog::Texts texts { QStringLiteral("Cancelar reunión"),
            QStringLiteral("Se cancelará \"") + meeting.title
                + QStringLiteral("\" para todos los participantes. Quedará en el historial."),
            QStringLiteral("Volver"), QStringLiteral("Cancelar reunión"), QSize(150, 44) };
        QCoro::Task<bool> asking = ConfirmDialog::ask(over, std::move(texts));
        const bool yes = co_await std::move(asking);
        // The cancellation is sent only on a yes and only while the widget still exists, since the
        // question was another wait in which it could go away.
        if (yes && over) {
            QCoro::Task<> step = run(over, controller->cancel(meeting));
            co_await std::move(step);
        }
        break;
    }
    case MeetingAction::accept:
    case MeetingAction::decline: {
        // Both answers share this path: the comparison gives true for accept and false for
        // decline. The widget needs no new test here, as nothing has been awaited since the last
        // one.
        QCoro::Task<> step = run(over, controller->respond(meeting, MeetingAction(*action) == MeetingAction::accept));
        co_await std::move(step);
        break;
    }
    }
    (void)keep;
}

} // namespace kivo
