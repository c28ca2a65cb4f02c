/*
 * Collects a meeting's data and passes it to the save callback as a draft. Moments, modality,
 * reminder and participants live in members that the controls update, while the three text fields
 * are read only when the draft is made. The constructor copies an existing meeting into those
 * members before it builds the controls that show them. Saving runs the field validators, then the
 * form's own checks, then the callback through BusySubmit; failures of the last two end in
 * m_error, which refresh() shows in the banner.
 */
#include "features/meetings/presentation/MeetingFormDialog.h"

#include "core/async/Launch.h"
#include "core/async/Scheduler.h"
#include "core/kit/BusySubmit.h"
#include "core/theme/AppPalette.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/DateTimePickers.h"
#include "core/widgets/DialogParts.h"
#include "core/widgets/DialogHost.h"
#include "core/widgets/KivoTextField.h"
#include "core/widgets/MaterialIcons.h"
#include "core/widgets/NoticeBanner.h"
#include "features/auth/presentation/DialogContent.h"
#include "features/tasks/domain/TaskLabels.h"
#include "features/tasks/presentation/PeopleChooser.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kivo {

namespace {
// Shared by the title field and its counter, so the two show the same limit.
constexpr int titleMax = 200;

// Makes one half of the modality switch. The button is merely checkable; the button group in the
// constructor is what keeps just one of them checked.
QPushButton *segment(const QString &text, const QString &name, QWidget *owner)
{
    auto *b = new QPushButton(text, owner);
    b->setObjectName(name);
    b->setProperty("kivoButton", QStringLiteral("outlined"));
    b->setCheckable(true);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    b->setMinimumHeight(40);
    return b;
}
} // namespace

// Built on the first call and shared from then on. The position matters: the constructor falls
// back to index 2, so an option inserted before "15 minutos antes" means changing that index.
const std::vector<MeetingFormDialog::ReminderOption> &MeetingFormDialog::reminderOptions()
{
    static const std::vector<ReminderOption> options { { 0, QStringLiteral("Sin recordatorio") },
        { 5, QStringLiteral("5 minutos antes") }, { 15, QStringLiteral("15 minutos antes") },
        { 30, QStringLiteral("30 minutos antes") }, { 60, QStringLiteral("1 hora antes") },
        { 1440, QStringLiteral("1 día antes") } };
    return options;
}

std::optional<QString> MeetingFormDialog::linkCheck(const QString &text, bool isVirtual)
{
    const QString link = text.trimmed().toLower();
    if (!isVirtual || link.isEmpty() || link.startsWith(QLatin1String("https://"))
        || link.startsWith(QLatin1String("http://")))
        return std::nullopt;
    return QStringLiteral("El enlace debe empezar por https://");
}

// The base class is initialised first, so the title can still test the meeting parameter before it
// is moved into m_meeting.
MeetingFormDialog::MeetingFormDialog(ProviderContainer &container, QString organizerId, OnSave onSave,
    std::optional<Meeting> meeting, QWidget *parent)
    : FormDialog(meeting ? QStringLiteral("Editar reunión") : QStringLiteral("Programar reunión"),
        new DialogContent(480), saveCancelActions(), parent)
    , m_organizerId(std::move(organizerId))
    , m_onSave(std::move(onSave))
    , m_meeting(std::move(meeting))
{
    setObjectName(QStringLiteral("meetingForm"));
    // Relies on saveCancelActions() giving the cancel button first and the save button second.
    m_cancel = qobject_cast<QPushButton *>(actions().at(0));
    m_save = qobject_cast<QPushButton *>(actions().at(1));
    // These members have to be filled before the controls are made: the reminder box, the people
    // chooser and setVirtual() take their starting values from them.
    if (m_meeting) {
        m_startsAt = m_meeting->startsAt;
        m_endsAt = m_meeting->endsAt;
        m_isVirtual = m_meeting->isVirtual;
        m_reminder = m_meeting->reminderMinutes;
        // Keeps the first of repeated ids and their order: a, b, a becomes a, b.
        for (const MeetingPerson &p : m_meeting->participants)
            if (std::find(m_participants.begin(), m_participants.end(), p.id) == m_participants.end())
                m_participants.push_back(p.id);
    }
    // The organizer cannot be picked in the chooser and must not count as a participant. If the
    // organizer was the sole one, the list is now empty and save() asks for somebody else.
    std::erase(m_participants, m_organizerId);

    auto *column = formColumn(content());
    const TitleField title = addTitleField(column, QStringLiteral("Nombre"), titleMax, QStringLiteral("Escribe un nombre"));
    m_title = title.field;
    m_titleCount = title.counter;

    m_description = descriptionField(content(), QStringLiteral("Descripción (opcional)"));
    m_description->setAccessibleName(QStringLiteral("Descripción (opcional)"));
    // Two to three lines high.
    const int lineHeight = m_description->fontMetrics().lineSpacing();
    m_description->setFixedHeight(3 * lineHeight + 26);
    column->addWidget(m_description);
    column->addSpacing(12);

    auto *moments = new QHBoxLayout;
    moments->setSpacing(8);
    m_start = new QPushButton(content());
    m_start->setObjectName(QStringLiteral("startButton"));
    m_end = new QPushButton(content());
    m_end->setObjectName(QStringLiteral("endButton"));
    for (QPushButton *b : { m_start, m_end }) {
        b->setProperty("kivoButton", QStringLiteral("outlined"));
        // With the width hint ignored and equal stretch, both buttons keep half the row each,
        // however long the date in one of them gets.
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        b->setMinimumHeight(40);
        moments->addWidget(b, 1);
    }
    connect(m_start, &QPushButton::clicked, this, [this] {
        // The guarded pointer covers the form being destroyed before the launched task runs;
        // pickStart() guards its own awaits.
        launch([self = QPointer<MeetingFormDialog>(this)]() -> QCoro::Task<> {
            if (self)
                co_await self->pickStart();
        });
    });
    connect(m_end, &QPushButton::clicked, this, [this] {
        launch([self = QPointer<MeetingFormDialog>(this)]() -> QCoro::Task<> {
            if (self)
                co_await self->pickEnd();
        });
    });
    column->addLayout(moments);
    column->addSpacing(12);

    auto *modality = new QHBoxLayout;
    modality->setSpacing(0);
    m_inPerson = segment(QStringLiteral("Presencial"), QStringLiteral("inPersonButton"), content());
    m_virtual = segment(QStringLiteral("Virtual"), QStringLiteral("virtualButton"), content());
    auto *group = new QButtonGroup(this);
    // Exclusive also means that clicking the checked half leaves it checked, so one modality is
    // always selected.
    group->setExclusive(true);
    group->addButton(m_inPerson);
    group->addButton(m_virtual);
    modality->addWidget(m_inPerson, 1);
    modality->addWidget(m_virtual, 1);
    // clicked is not emitted by setChecked(), so the calls inside setVirtual() do not come back
    // here.
    connect(m_inPerson, &QPushButton::clicked, this, [this] { setVirtual(false); });
    connect(m_virtual, &QPushButton::clicked, this, [this] { setVirtual(true); });
    column->addLayout(modality);
    column->addSpacing(12);

    m_location = new KivoTextField(QStringLiteral("Lugar (opcional)"), content());
    m_location->setObjectName(QStringLiteral("locationField"));
    // Reads m_isVirtual when it runs, so it follows the modality without being set again.
    m_location->setValidator([this](const QString &text) { return linkCheck(text, m_isVirtual); });
    column->addWidget(m_location);
    column->addSpacing(8);

    column->addWidget(fieldCaption(QStringLiteral("Recordatorio"), content()));
    column->addSpacing(4);
    m_reminderBox = new QComboBox(content());
    m_reminderBox->setObjectName(QStringLiteral("reminderBox"));
    m_reminderBox->setAccessibleName(QStringLiteral("Recordatorio"));
    int shown = 2; // "15 minutos antes" for a reminder that is not among the options
    for (size_t i = 0; i < reminderOptions().size(); ++i) {
        m_reminderBox->addItem(reminderOptions()[i].label, reminderOptions()[i].minutes);
        if (reminderOptions()[i].minutes == m_reminder)
            shown = int(i);
    }
    // A kept reminder of 45 shows index 2 here while m_reminder stays 45, because setting the
    // index from code does not emit activated.
    m_reminderBox->setCurrentIndex(shown);
    // Only the user's choice sets the reminder: a kept one that is not an option is sent untouched.
    connect(m_reminderBox, &QComboBox::activated, this,
        [this](int index) { m_reminder = m_reminderBox->itemData(index).toInt(); });
    column->addWidget(m_reminderBox);
    column->addSpacing(16);

    column->addWidget(fieldCaption(QStringLiteral("Participantes"), content(), TextStyle::titleSmall));
    column->addSpacing(8);
    m_people = new PeopleChooser(container, PeopleChooser::EveryoneBut { m_organizerId }, m_participants, content());
    // Takes over the chooser's whole selection at each change, so draft() and save() need to look
    // only at the member.
    connect(m_people, &PeopleChooser::chosenChanged, this, [this] { m_participants = m_people->chosen(); });
    column->addWidget(m_people);
    column->addSpacing(12);

    m_banner = formBanner(content());
    column->addWidget(m_banner);

    // The texts go in before textChanged is connected, so filling them does not call refresh();
    // the call at the end of the constructor covers it.
    if (m_meeting) {
        m_title->setText(m_meeting->title);
        m_description->setPlainText(m_meeting->description);
        m_location->setText(m_meeting->location);
    }
    // Needs both segment buttons and the location field to exist; it sets the checked half and the
    // field's label for the starting modality.
    setVirtual(m_isVirtual);
    connect(m_title->lineEdit(), &QLineEdit::textChanged, this, &MeetingFormDialog::refresh);
    // Copies a failed send into m_error, so it appears in the same banner as the form's own
    // checks. Without a failure, m_error is left as it is.
    m_submit = new BusySubmit(this, { m_cancel, m_save }, [this] {
        if (m_submit->failure())
            m_error = m_submit->failure();
        refresh();
    });
    connect(m_cancel, &QPushButton::clicked, this, [this] { DialogHost::done(this); });
    connect(m_save, &QPushButton::clicked, this, &MeetingFormDialog::save);
    connect(m_title->lineEdit(), &QLineEdit::returnPressed, this, &MeetingFormDialog::save);
    refresh();
}

bool MeetingFormDialog::isSaving() const
{
    return m_submit->isBusy();
}

void MeetingFormDialog::restyle()
{
    const AppPalette colors = AppPalette::of(this);
    const QIcon calendarIcon = MaterialIcons::icon(u"event", colors.accent, 18);
    m_start->setIcon(calendarIcon);
    m_end->setIcon(calendarIcon);
    // The tint is written with its alpha channel, which the plain name() would drop. The primary
    // colour serves both text and border through the repeated %2.
    const QString segmentStyle = QStringLiteral(
        "QPushButton:checked { background-color: %1; color: %2; border-color: %2; }")
                                     .arg(colors.tint.name(QColor::HexArgb), colors.primary.name());
    // The corners where the halves meet are squared, so that with no spacing between them they
    // look like one control.
    m_inPerson->setStyleSheet(segmentStyle + QStringLiteral(
        "QPushButton { border-top-right-radius: 0; border-bottom-right-radius: 0; }"));
    m_virtual->setStyleSheet(segmentStyle + QStringLiteral(
        "QPushButton { border-top-left-radius: 0; border-bottom-left-radius: 0; }"));
}

void MeetingFormDialog::changeEvent(QEvent *event)
{
    FormDialog::changeEvent(event);
    // While hidden there is nothing to do, as showEvent() restyles before the form appears.
    if (event->type() == QEvent::PaletteChange && isVisible())
        restyle();
}

void MeetingFormDialog::showEvent(QShowEvent *event)
{
    restyle();
    FormDialog::showEvent(event);
}

// Keeps the member, both buttons and the field label in step. "sala 3" refused as a link loses its
// message on switching to in person; switching the other way adds none until the field is
// validated.
void MeetingFormDialog::setVirtual(bool isVirtual)
{
    m_isVirtual = isVirtual;
    m_inPerson->setChecked(!isVirtual);
    m_virtual->setChecked(isVirtual);
    m_location->setLabel(isVirtual ? QStringLiteral("Enlace (https://…)") : QStringLiteral("Lugar (opcional)"));
    // A message of the other modality would no longer be true.
    if (m_location->error() && !linkCheck(m_location->text(), isVirtual))
        m_location->clearError();
}

MeetingDraft MeetingFormDialog::draft() const
{
    MeetingDraft d;
    d.title = m_title->text().trimmed();
    d.description = m_description->toPlainText().trimmed();
    // save() calls this only with a start set; the null moment is just what an unset start turns
    // into otherwise.
    d.startsAt = m_startsAt.value_or(QDateTime());
    d.endsAt = m_endsAt;
    d.isVirtual = m_isVirtual;
    d.location = m_location->text().trimmed();
    d.reminderMinutes = m_reminder;
    d.participantIds = m_participants;
    return d;
}

// Asks for a date and then a time, starting from the given moment or else from now. Gives no value
// when either picker is dismissed or the form is destroyed meanwhile, so callers must leave their
// moment unchanged then.
QCoro::Task<std::optional<QDateTime>> MeetingFormDialog::pick(std::optional<QDateTime> initial)
{
    QPointer<MeetingFormDialog> self(this);
    const QDateTime now = Scheduler::current().now();
    const QDateTime from = initial.value_or(now);
    // In year Y the range runs from 1 January of Y - 1 to 1 January of Y + 5.
    const QDate first(now.date().year() - 1, 1, 1);
    const QDate last(now.date().year() + 5, 1, 1);
    // A moment outside the range opens the picker on the nearest allowed date.
    const std::optional<QDate> date = co_await pickDate(this, from.date(), first, last);
    if (!self || !date)
        co_return std::nullopt;
    // Only hour and minute are passed on: 14:30:45 opens the picker at 14:30.
    const std::optional<QTime> time = co_await pickTime(this, QTime(from.time().hour(), from.time().minute()));
    if (!self || !time)
        co_return std::nullopt;
    co_return pickedMoment(*date, *time);
}

QCoro::Task<> MeetingFormDialog::pickStart()
{
    QPointer<MeetingFormDialog> self(this);
    const std::optional<QDateTime> picked = co_await pick(m_startsAt);
    // The form is tested first, since a destroyed one has no members left to write to.
    if (!self || !picked)
        co_return;
    m_startsAt = picked;
    refresh();
}

QCoro::Task<> MeetingFormDialog::pickEnd()
{
    QPointer<MeetingFormDialog> self(this);
    // Without an end yet, the picker opens on the start; with neither set, pick() falls back to
    // now.
    const std::optional<QDateTime> picked = co_await pick(m_endsAt ? m_endsAt : m_startsAt);
    if (!self || !picked)
        co_return;
    m_endsAt = picked;
    refresh();
}

void MeetingFormDialog::save()
{
    // Enter in the title field also leads here, so a second send is stopped here and not just by
    // the button's state.
    if (m_submit->isBusy())
        return;
    // Field errors come first; the banner's checks wait until all fields pass.
    if (!KivoTextField::validateAll(content()))
        return;
    // One message at a time, in this order. The end has to be strictly later: 10:00 to 10:00 is
    // refused, 10:00 to 10:01 passes. When all checks pass, an earlier message is cleared before
    // sending.
    if (!m_startsAt)
        m_error = QStringLiteral("Elige la fecha y hora de inicio.");
    else if (m_endsAt && !(*m_endsAt > *m_startsAt))
        m_error = QStringLiteral("La reunión debe terminar después de empezar.");
    else if (m_participants.empty())
        m_error = QStringLiteral("Elige al menos un participante.");
    else
        m_error.reset();
    if (m_error) {
        refresh();
        return;
    }
    // The draft and the callback are copied into the task, so it does not read the form's members
    // while the send is under way.
    const MeetingDraft d = draft();
    const OnSave onSave = m_onSave;
    m_submit->submit([onSave, d]() -> QCoro::Task<> { (void)co_await onSave(d); }, [this] { DialogHost::done(this); });
}

// Rewrites everything on screen that depends on the members, so code that changes a moment or the
// error calls it afterwards. m_submit is assigned late in the constructor, hence the null test.
void MeetingFormDialog::refresh()
{
    const bool busy = m_submit && m_submit->isBusy();
    m_save->setText(busy ? QStringLiteral("Guardando…") : QStringLiteral("Guardar"));
    // Counts the text as typed, outer spaces included, although draft() trims it. The size is in
    // UTF-16 units, so an emoji outside the basic plane counts as at least 2.
    m_titleCount->setText(QStringLiteral("%1/%2").arg(m_title->text().size()).arg(titleMax));
    const QDateTime now = Scheduler::current().now();
    m_start->setText(m_startsAt ? dueLabel(*m_startsAt, now) : QStringLiteral("Inicio"));
    m_end->setText(m_endsAt ? dueLabel(*m_endsAt, now) : QStringLiteral("Fin (opcional)"));
    m_banner->setMessage(m_error.value_or(QString()));
    m_banner->setVisible(m_error.has_value());
}

} // namespace kivo
