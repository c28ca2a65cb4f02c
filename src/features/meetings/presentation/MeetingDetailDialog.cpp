/*
 * Builds the dialog's body and buttons once, from its own copy of the meeting. Which buttons exist
 * is decided by detailActions() before the body is made; the constructor then connects each by its
 * object name, either to close with a MeetingAction or to open the link. Colours are left out of
 * the construction and set by restyle(), on showing and on palette changes.
 */
#include "features/meetings/presentation/MeetingDetailDialog.h"

#include "core/async/Launch.h"
#include "core/async/Scheduler.h"
#include "core/theme/AppPalette.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/DialogHost.h"
#include "core/widgets/DialogParts.h"
#include "core/widgets/PlainLabel.h"
#include "features/auth/presentation/DialogContent.h"
#include "features/meetings/application/MeetingLink.h"
#include "features/tasks/domain/TaskLabels.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kivo {

namespace {

// The list order is the button order. A meeting that is editable, has an own response and can be
// joined gets all six buttons; a cancelled one gets just the close button, since canJoin() is
// false for it as well.
QList<QWidget *> detailActions(const Meeting &m)
{
    QList<QWidget *> actions;
    if (m.canEdit && !m.cancelled) {
        actions << dialogButton(QStringLiteral("Cancelar reunión"), "text", QStringLiteral("cancelMeetingButton"));
        actions << dialogButton(QStringLiteral("Editar"), "text", QStringLiteral("editButton"));
    }
    // The presence of a response counts, not its value, so someone who has already accepted still
    // gets both buttons and can change the answer.
    if (!m.cancelled && m.myResponse) {
        actions << dialogButton(QStringLiteral("No asistiré"), "text", QStringLiteral("declineButton"));
        actions << dialogButton(QStringLiteral("Asistiré"), "text", QStringLiteral("acceptButton"));
    }
    if (m.canJoin())
        actions << dialogButton(QStringLiteral("Unirme"), "text", QStringLiteral("joinButton"));
    actions << dialogCloseButton();
    return actions;
}

} // namespace

// An empty optional equals neither word, so a missing response and an unknown one both end in the
// last text.
QString MeetingDetailDialog::responseText(const std::optional<QString> &response)
{
    if (response == QStringLiteral("accepted"))
        return QStringLiteral("Asiste");
    if (response == QStringLiteral("declined"))
        return QStringLiteral("No asiste");
    return QStringLiteral("Sin responder");
}

// The base class is initialised before m_meeting, so the title and the buttons are taken from the
// parameter before it is moved from. Reading it after the move would give an emptied meeting.
MeetingDetailDialog::MeetingDetailDialog(Meeting meeting, QWidget *parent)
    : FormDialog(dialogTitle(meeting.title), new DialogContent(460), detailActions(meeting), parent)
    , m_meeting(std::move(meeting))
{
    setObjectName(QStringLiteral("meetingDetail"));
    // One reading of the clock serves both the start and the end label, so they are worded against
    // the same moment.
    const QDateTime now = Scheduler::current().now();
    auto *column = new QVBoxLayout(content());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    // Adds one body line. Names and free text from the meeting go in as pieces, apart from the
    // fixed wording in the format. The label belongs to content() and is returned for callers that
    // need to recolour it.
    auto line = [&](const QString &format, const QStringList &pieces, const QString &name) {
        auto *l = new PlainLabel(PlainLabel::Lines::wrap, content());
        l->setObjectName(name);
        l->setFont(textStyle(TextStyle::bodyMedium));
        l->setPieces(format, pieces);
        column->addWidget(l);
        return l;
    };
    // Kept for restyle(); the pointer stays null for a meeting that is not cancelled.
    if (m_meeting.cancelled)
        m_cancelledLine = line(QStringLiteral("Reunión cancelada"), {}, QStringLiteral("cancelledLine"));
    if (!m_meeting.description.isEmpty())
        line(QStringLiteral("%1"), { m_meeting.description }, QStringLiteral("description"));
    line(QStringLiteral("Inicio: ") + dueLabel(m_meeting.startsAt, now), {}, QStringLiteral("start"));
    if (m_meeting.endsAt)
        line(QStringLiteral("Fin: ") + dueLabel(*m_meeting.endsAt, now), {}, QStringLiteral("end"));
    line(QStringLiteral("Organiza: %1"), { m_meeting.organizer.displayName }, QStringLiteral("organizer"));
    line(m_meeting.isVirtual ? QStringLiteral("Modalidad: virtual") : QStringLiteral("Presencial"), {},
        QStringLiteral("modality"));
    if (!m_meeting.location.isEmpty())
        line(QStringLiteral("%1"), { m_meeting.location }, QStringLiteral("location"));
    auto *heading = new QLabel(QStringLiteral("Participantes"), content());
    heading->setObjectName(QStringLiteral("participantsHeading"));
    heading->setTextFormat(Qt::PlainText);
    heading->setFont(textStyle(TextStyle::titleSmall));
    column->addSpacing(4);
    column->addWidget(heading);
    auto *people = new QWidget(content());
    people->setObjectName(QStringLiteral("participants"));
    auto *peopleColumn = new QVBoxLayout(people);
    peopleColumn->setContentsMargins(0, 0, 0, 0);
    peopleColumn->setSpacing(4);
    for (const MeetingPerson &p : m_meeting.participants) {
        auto *l = new PlainLabel(PlainLabel::Lines::wrap, people);
        l->setFont(textStyle(TextStyle::bodySmall));
        // Kept without ownership so that restyle() can recolour them; the labels belong to the
        // people widget.
        m_people.push_back(l);
        l->setPieces(QStringLiteral("%1: ") + responseText(p.response), { p.displayName });
        peopleColumn->addWidget(l);
    }
    column->addWidget(people);

    for (QWidget *a : actions()) {
        auto *b = qobject_cast<QPushButton *>(a);
        // The names given in detailActions() are the link between a button and its action. A name
        // without a branch below closes the dialog without a result, which is how the close button
        // works, so a new action needs its own branch.
        const QString name = b->objectName();
        connect(b, &QPushButton::clicked, this, [this, name] {
            if (name == QLatin1String("cancelMeetingButton"))
                DialogHost::done(this, int(MeetingAction::cancel));
            else if (name == QLatin1String("editButton"))
                DialogHost::done(this, int(MeetingAction::edit));
            else if (name == QLatin1String("declineButton"))
                DialogHost::done(this, int(MeetingAction::decline));
            else if (name == QLatin1String("acceptButton"))
                DialogHost::done(this, int(MeetingAction::accept));
            else if (name == QLatin1String("joinButton"))
                launch([self = QPointer<MeetingDetailDialog>(this), url = m_meeting.location]() -> QCoro::Task<> {
                    // The task holds a guarded pointer and its own copy of the link, so it does
                    // nothing if the dialog is gone by the time it runs.
                    if (self)
                        co_await openMeetingLink(self, url);
                });
            else
                DialogHost::done(this);
        });
    }
}

void MeetingDetailDialog::restyle()
{
    const AppPalette colors = AppPalette::of(this);
    if (m_cancelledLine)
        m_cancelledLine->setStyleSheet(QStringLiteral("color: %1;").arg(colors.danger.name()));
    for (QLabel *l : m_people)
        l->setStyleSheet(QStringLiteral("color: %1;").arg(colors.mutedText.name()));
}

void MeetingDetailDialog::showEvent(QShowEvent *event)
{
    // The colours are set before the base class handles the event, so they are in place as the
    // dialog appears.
    restyle();
    FormDialog::showEvent(event);
}

void MeetingDetailDialog::changeEvent(QEvent *event)
{
    FormDialog::changeEvent(event);
    // A hidden dialog can skip this, because showEvent() colours it again anyway.
    if (event->type() == QEvent::PaletteChange && isVisible())
        restyle();
}

QStringList MeetingDetailDialog::actionTexts() const
{
    QStringList texts;
    for (QWidget *a : actions())
        texts << qobject_cast<QPushButton *>(a)->text();
    return texts;
}

// Looks a button up by its visible text and gives null when the meeting has no such action, for
// example "Unirme" on an in-person meeting.
QPushButton *MeetingDetailDialog::actionButton(const QString &text) const
{
    for (QWidget *a : actions())
        if (auto *b = qobject_cast<QPushButton *>(a); b && b->text() == text)
            return b;
    return nullptr;
}

QStringList MeetingDetailDialog::lines() const
{
    QStringList out;
    // The search goes through nested widgets too, so the participants' labels are included. It
    // follows the order of creation, which the constructor has to keep the same as the order on
    // screen.
    for (auto *l : content()->findChildren<QLabel *>())
        out << l->text();
    return out;
}

} // namespace kivo
