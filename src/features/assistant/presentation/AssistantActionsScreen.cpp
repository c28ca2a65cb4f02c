/*
 * Builds the assistant's settings page: an introduction, the reminders section, example questions
 * and, for a user who may configure the assistant, the company card. The screen watches the status
 * provider, and follow() creates, updates or deletes the card. In the card, the switches and the
 * limit field go through save(), which runs the request under BusySubmit and invalidates the
 * status provider on success; the new status comes back through follow() and setStatus().
 * buildUsage() makes the rows that depend on the usage, and refresh() brings controls and banner
 * in line with the current state.
 */
#include "features/assistant/presentation/AssistantActionsScreen.h"

#include "features/reminders/presentation/RemindersSection.h"

#include "core/kit/BusySubmit.h"
#include "core/theme/AppPalette.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/NoticeBanner.h"
#include "core/widgets/KivoSwitch.h"
#include "features/assistant/data/AssistantSettingsApi.h"
#include "features/assistant/presentation/SettingsParts.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>

#include <cmath>
#include <limits>

namespace kivo {

// Holds a factory, not a widget, so each screen makes a section of its own for its own container.
// A factory may return null, and the screen then leaves the section out.
const Provider<RemindersSectionFactory> remindersSectionSlotProvider(Keep::Kept, "remindersSectionSlotProvider",
    [](Ref &) {
        return RemindersSectionFactory([](ProviderContainer &c) -> QWidget * { return new RemindersSection(c); });
    });

namespace {

const QString limitRefusedText = QStringLiteral("Escribe un número de 1000 tokens o más.");
// The smallest per-person limit that is sent. limitRefusedText spells out the same number and has
// to change with it.
constexpr qint64 leastLimit = 1000;
constexpr int narrowWidth = 440;

const QStringList exampleQuestions {
    QStringLiteral("¿Qué tengo pendiente hoy?"),
    QStringLiteral("¿Cuándo es mi próxima reunión?"),
    QStringLiteral("Explícame qué debo hacer en mi tarea más urgente."),
    QStringLiteral("Recuérdame entregar el informe mañana a las 11:30."),
    QStringLiteral("¿Cómo envío un mensaje a un compañero?"),
};

// The month's share of the budget as a filled track.
class UsageBar : public QWidget
{
public:
    explicit UsageBar(QWidget *parent = nullptr) : QWidget(parent)
    {
        setObjectName(QStringLiteral("usageBar"));
        setFixedHeight(10);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAccessibleName(QStringLiteral("Consumo del mes"));
    }
    // Expects a share from 0 to 1. The accessible description follows the bar, in whole percent:
    // 0.254 reads "25 %".
    void setFraction(double f)
    {
        m_fraction = f;
        setAccessibleDescription(QString::number(std::lround(f * 100)) + QStringLiteral(" %"));
        update();
    }
    double fraction() const { return m_fraction; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppPalette c = AppPalette::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect());
        const qreal radius = r.height() / 2;
        p.setPen(Qt::NoPen);
        p.setBrush(c.surfaceAlt);
        p.drawRoundedRect(r, radius, radius);
        // Without this return, the minimum width used below would paint a dot for a budget nobody
        // has touched.
        if (m_fraction <= 0)
            return;
        QPainterPath track;
        track.addRoundedRect(r, radius, radius);
        // The fill is clipped to the track, so its own rounded ends cannot stick out of it.
        p.setClipPath(track);
        p.setBrush(m_fraction >= 1 ? c.warning : c.primary);
        // The fill is never narrower than the bar is high, which keeps its ends round: on a bar
        // 200 wide and 10 high, 1 % would be 2 and is drawn as 10, while 50 % is drawn as 100.
        p.drawRoundedRect(QRectF(r.left(), r.top(), std::max(r.height(), r.width() * m_fraction), r.height()),
            radius, radius);
    }

private:
    double m_fraction = 0;
};

} // namespace

// The company card: both switches, the usage and the per-person limit, and the message of the last
// save at its bottom. It keeps its saving flag, message and limit text while the page shows it; a
// status loaded again replaces only what it shows of the status.
class CompanySettings : public SettingsCard
{
public:
    CompanySettings(ProviderContainer &container, AssistantStatus status, QWidget *parent = nullptr)
        : SettingsCard(parent), m_container(container), m_status(std::move(status))
    {
        setObjectName(QStringLiteral("companySettings"));
        // Filled once, from the first status; never refilled.
        m_limit = new QLineEdit;
        m_limit->setObjectName(QStringLiteral("limitField"));
        m_limit->setInputMethodHints(Qt::ImhDigitsOnly);
        m_limit->setPlaceholderText(QStringLiteral("Límite por persona (tokens al mes)"));
        m_limit->setAccessibleName(QStringLiteral("Límite por persona (tokens al mes)"));
        if (m_status.usage && m_status.usage->perUserTokenLimit)
            m_limit->setText(QString::number(*m_status.usage->perUserTokenLimit));
        // refresh() asks m_submit whether a save is running, so this has to exist before the first
        // refresh() at the end of the constructor.
        m_submit = new BusySubmit(this, {}, [this] { refresh(); });

        auto *title = new ToneLabel(
            QStringLiteral("Configuración de la empresa"), Tone::text, textStyle(TextStyle::titleMedium, 700));
        column()->addWidget(title);
        auto *assistant = new SwitchRow(QStringLiteral("Asistente activado"), QString());
        m_assistant = assistant->toggle();
        m_assistant->setObjectName(QStringLiteral("assistantSwitch"));
        // The body of a save carries both flags, so the switch that was not touched goes along
        // with its value from the last status.
        connect(m_assistant, &KivoSwitch::toggleRequested, this,
            [this](bool on) { save(on, m_status.remindersEnabled, {}); });
        column()->addWidget(assistant);
        auto *reminders = new SwitchRow(QStringLiteral("Recordatorios del asistente"), QString());
        m_reminders = reminders->toggle();
        m_reminders->setObjectName(QStringLiteral("remindersSwitch"));
        connect(m_reminders, &KivoSwitch::toggleRequested, this,
            [this](bool on) { save(m_status.assistantEnabled, on, {}); });
        column()->addWidget(reminders);
        // A layout of its own lets buildUsage() empty and refill the middle of the card without
        // moving the switches above or the banner below.
        m_usageSlot = new QVBoxLayout;
        m_usageSlot->setContentsMargins(0, 0, 0, 0);
        m_usageSlot->setSpacing(8);
        column()->addLayout(m_usageSlot);
        m_banner = new NoticeBanner(QString(), this);
        m_banner->setObjectName(QStringLiteral("companyBanner"));
        growWithText(m_banner);
        m_banner->hide();
        column()->addWidget(m_banner);
        buildUsage();
        refresh();
    }

    // An equal status changes nothing. The usage rows are rebuilt only when the usage itself
    // differs, so a change to a switch leaves the limit field and its row in place.
    void setStatus(const AssistantStatus &status)
    {
        if (status == m_status)
            return;
        const bool reshaped = status.usage != m_status.usage;
        m_status = status;
        if (reshaped)
            buildUsage();
        refresh();
    }

private:
    // Throws the usage rows away and makes them anew from m_status. Without usage the slot stays
    // empty; otherwise it gets a heading, the bar and a line of figures, and the limit row only
    // for a company.
    void buildUsage()
    {
        // The limit field outlives the rows that show it.
        if (m_limit->parentWidget() != nullptr) {
            // The field has to move to the card before the rows are discarded: as a child of
            // limitRow it would be deleted with it, along with the text typed into it.
            m_limit->hide();
            m_limit->setParent(this);
        }
        // takeAt gives up the layout item alone, so the item is deleted here and its widget
        // separately. deleteLater waits for the event loop, so a widget still handling an event is
        // not destroyed in the middle of it.
        while (QLayoutItem *item = m_usageSlot->takeAt(0)) {
            if (QWidget *w = item->widget())
                w->deleteLater();
            delete item;
        }
        // Both point into the rows just discarded. refresh() and placeLimitRow() test for null,
        // which is also how things stay when no limit row is made.
        m_saveLimit = nullptr;
        m_limitRow = nullptr;
        if (!m_status.usage)
            return;
        const AssistantUsage &u = *m_status.usage;
        QString heading = QStringLiteral("Consumo de este mes");
        // The heading keeps its %1 open here and is handed to setPieces together with the plan's
        // name.
        if (!u.plan.isEmpty())
            heading = QStringLiteral("Plan %1") + (u.provisional ? QStringLiteral(" (provisional)") : QString());
        auto *head = new ToneLabel(QString(), Tone::text, textStyle(TextStyle::titleSmall, 700));
        head->setObjectName(QStringLiteral("usageHeading"));
        if (u.plan.isEmpty())
            head->setText(heading);
        else
            head->setPieces(heading, { u.plan });
        m_usageSlot->addWidget(head);
        auto *bar = new UsageBar;
        bar->setFraction(u.fraction());
        m_usageSlot->addWidget(bar);
        QString line = QStringLiteral("Este mes: %1 consultas, %2 de %3 tokens.")
                           .arg(QString::number(u.requests), QString::number(u.tokensUsed),
                               QString::number(u.tokenLimit));
        auto *usageLine = new ToneLabel(QString(), Tone::muted, textStyle(TextStyle::bodySmall));
        usageLine->setObjectName(QStringLiteral("usageLine"));
        if (u.renewsOn.isEmpty())
            usageLine->setText(line);
        else
            usageLine->setPieces(line + QStringLiteral(" Se renueva el %1."), { u.renewsOn });
        m_usageSlot->addWidget(usageLine);
        if (!u.isCompany)
            return;
        auto *limitRow = new QWidget;
        limitRow->setObjectName(QStringLiteral("limitRow"));
        auto *row = new QBoxLayout(QBoxLayout::LeftToRight, limitRow);
        row->setContentsMargins(0, 6, 0, 0);
        row->setSpacing(12);
        auto *fieldColumn = new QVBoxLayout;
        fieldColumn->setSpacing(4);
        auto *label = new ToneLabel(
            QStringLiteral("Límite por persona (tokens al mes)"), Tone::text, textStyle(TextStyle::labelLarge));
        fieldColumn->addWidget(label);
        // Qt hides a widget when it gets a new parent, hence the show() once the field is in the
        // layout.
        m_limit->setParent(limitRow);
        fieldColumn->addWidget(m_limit);
        m_limit->show();
        auto *note = new ToneLabel(
            QStringLiteral("Vacío: sin límite por persona."), Tone::muted, textStyle(TextStyle::bodySmall));
        fieldColumn->addWidget(note);
        row->addLayout(fieldColumn, 1);
        m_saveLimit = new QPushButton(QStringLiteral("Guardar límite"), limitRow);
        m_saveLimit->setObjectName(QStringLiteral("saveLimitButton"));
        m_saveLimit->setProperty("kivoButton", QStringLiteral("outlined"));
        m_saveLimit->setCursor(Qt::PointingHandCursor);
        connect(m_saveLimit, &QPushButton::clicked, this, [this] { saveLimit(); });
        connect(m_limit, &QLineEdit::returnPressed, this, [this] {
            if (!m_submit->isBusy())
                saveLimit();
        });
        row->addWidget(m_saveLimit, 0, Qt::AlignVCenter);
        m_limitRow = row;
        m_usageSlot->addWidget(limitRow);
        // The row is new and has missed earlier resize events, so its direction is set at once.
        placeLimitRow();
    }

    // On a narrow card the button goes under the field.
    void placeLimitRow()
    {
        if (!m_limitRow || !m_saveLimit)
            return;
        // A card 439 wide puts the button below the field; at 440 it stays beside it.
        const bool narrow = width() < narrowWidth;
        m_limitRow->setDirection(narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
        m_limitRow->setAlignment(m_saveLimit, narrow ? Qt::AlignLeft : Qt::AlignVCenter);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        SettingsCard::resizeEvent(event);
        placeLimitRow();
    }

private:

    // Brings the controls into line with m_status, the running save and the last message. It runs
    // at the end of construction, after a changed status, after a refused limit and as the
    // callback given to BusySubmit.
    void refresh()
    {
        const bool saving = m_submit->isBusy();
        // A control disabled while it has the focus would pass it down the page, and the page would
        // scroll to wherever it lands: the card keeps it meanwhile and gives it back afterwards.
        if (QWidget *focus = QApplication::focusWidget(); saving && focus && isAncestorOf(focus)) {
            // Done before the controls are disabled below. The card does not count as its own
            // ancestor, so another refresh during the same save does not overwrite the remembered
            // control.
            m_refocus = focus;
            setFocus(Qt::OtherFocusReason);
        }
        // The switches show the status the card was given, whatever was asked of them.
        m_assistant->setOn(m_status.assistantEnabled);
        m_reminders->setOn(m_status.remindersEnabled);
        m_assistant->setEnabled(!saving);
        m_reminders->setEnabled(!saving);
        m_limit->setEnabled(!saving);
        if (m_saveLimit)
            m_saveLimit->setEnabled(!saving);
        // The focus goes back only if the card still holds it, so a user who has moved elsewhere
        // during the save is not pulled back. The remembered control is dropped either way.
        if (!saving && m_refocus) {
            if (hasFocus() && m_refocus->isVisible())
                m_refocus->setFocus(Qt::OtherFocusReason);
            m_refocus = nullptr;
        }
        // While saving there is no message. Afterwards a refused limit goes before the failure of
        // an earlier request.
        std::optional<QString> message = saving ? std::nullopt : m_refused ? m_refused : m_submit->failure();
        if (message)
            m_banner->setMessage(*message);
        m_banner->setVisible(message.has_value());
    }

    // Sends one change, or does nothing while another save is running. Callers pass both flags in
    // full, since the request has no way to leave one out.
    void save(bool assistantEnabled, bool remindersEnabled, AssistantLimitChange limit)
    {
        if (m_submit->isBusy())
            return;
        // An old refusal would otherwise take the place of this save's own failure in the banner.
        m_refused.reset();
        auto api = m_container.read(assistantSettingsApiProvider);
        // The coroutine gets the shared API and a weak container, and nothing of the card, because
        // follow() can delete the card before the answer arrives.
        WeakContainer container = m_container.weak();
        m_submit->submit([api, container, assistantEnabled, remindersEnabled, limit]() -> QCoro::Task<> {
            co_await api->save(assistantEnabled, remindersEnabled, limit);
            // Reached only when the save did not throw, so after a failure the status is not
            // loaded again.
            container.invalidate(assistantStatusProvider);
        });
    }

    // An empty field lifts the limit and a number from 1000 up is sent. Anything else, such as
    // "999" or "12a", is refused on the card without a request.
    void saveLimit()
    {
        const AssistantActionsScreen::LimitInput input = AssistantActionsScreen::readLimit(m_limit->text());
        if (input.empty) {
            // changeLimit with no value is what tells the service to remove the limit; a default
            // AssistantLimitChange would leave it alone.
            save(m_status.assistantEnabled, m_status.remindersEnabled, { true, std::nullopt });
            return;
        }
        if (input.value && *input.value >= leastLimit) {
            save(m_status.assistantEnabled, m_status.remindersEnabled, { true, input.value });
            return;
        }
        // No request starts here, so nothing would call refresh() to show the refusal.
        m_refused = limitRefusedText;
        refresh();
    }

    ProviderContainer &m_container;
    // The last status handed in. A click does not write to it, so the switches move only when a
    // new status says so.
    AssistantStatus m_status;
    BusySubmit *m_submit;
    // The message for a limit that was refused on the card, kept until the next save starts.
    std::optional<QString> m_refused;
    KivoSwitch *m_assistant;
    KivoSwitch *m_reminders;
    QVBoxLayout *m_usageSlot;
    QLineEdit *m_limit;
    QPushButton *m_saveLimit = nullptr;
    QBoxLayout *m_limitRow = nullptr;
    NoticeBanner *m_banner;
    // The control that had the focus when a save began. As a QPointer it turns null if that
    // control is deleted meanwhile.
    QPointer<QWidget> m_refocus;
};

// Trims the text, allows one leading plus and then takes ASCII digits only. There are three
// outcomes: "" is empty, "+1500" gives 1500, and "1.500" or "-5" gives neither, which the caller
// treats as refused.
AssistantActionsScreen::LimitInput AssistantActionsScreen::readLimit(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return { true, std::nullopt };
    qsizetype i = t.startsWith(QLatin1Char('+')) ? 1 : 0;
    // A lone plus has no digits and would otherwise come out as 0.
    if (i == t.size())
        return {};
    qint64 value = 0;
    for (; i < t.size(); ++i) {
        const char16_t ch = t.at(i).unicode();
        // Compared by code unit because QChar::isDigit also accepts the digits of other scripts,
        // for which the subtraction below would give a wrong value.
        if (ch < u'0' || ch > u'9')
            return {};
        const int digit = ch - u'0';
        // Tested before the multiplication, since signed overflow is undefined. The largest qint64
        // is 9223372036854775807: after 922337203685477580 a 7 still passes, while an 8 is
        // refused.
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
            return {};
        value = value * 10 + digit;
    }
    return { false, value };
}

// Lays out the whole page first and subscribes last, because follow() inserts the card into
// m_column and counts on the stretch being its last item.
AssistantActionsScreen::AssistantActionsScreen(ProviderContainer &container, QWidget *parent)
    : QWidget(parent), m_link(container)
{
    setObjectName(QStringLiteral("assistantActionsScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *page = new SettingsPage(this);
    layout->addWidget(page);
    m_column = page->column();
    m_column->addWidget(new ToneLabel(QStringLiteral("Asistente"), Tone::text, textStyle(TextStyle::headlineSmall, 700)));
    m_column->addWidget(new ToneLabel(
        QStringLiteral("KIVO puede proponerte recordatorios personales. Nada se crea hasta que pulses Confirmar."),
        Tone::muted, textStyle(TextStyle::bodyMedium)));
    // The reminders card, where one is installed.
    m_reminders = m_link.read(remindersSectionSlotProvider)(container);
    if (m_reminders) {
        m_reminders->setObjectName(QStringLiteral("remindersSection"));
        m_column->addWidget(m_reminders);
    }
    m_column->addSpacing(6);
    m_column->addWidget(
        new ToneLabel(QStringLiteral("Prueba a preguntar"), Tone::text, textStyle(TextStyle::titleMedium, 700)));
    auto *questions = new QVBoxLayout;
    questions->setSpacing(4);
    for (const QString &q : exampleQuestions) {
        auto *line = new ToneLabel(QStringLiteral("• ") + q, Tone::muted, textStyle(TextStyle::bodyMedium));
        line->setObjectName(QStringLiteral("exampleQuestion"));
        questions->addWidget(line);
    }
    m_column->addLayout(questions);
    m_column->addSpacing(6);
    m_column->addStretch(1);
    m_link.watch(assistantStatusProvider, [this](const AsyncValue<AssistantStatus> &s) { follow(s); });
    // Applies the state at hand as well, so a status that is already loaded shows its card without
    // waiting for a change.
    follow(m_link.read(assistantStatusProvider));
}

AssistantActionsScreen::~AssistantActionsScreen() = default;

// Null while there is no status or the user may not configure the assistant. The screen can delete
// the card on the next status, so the pointer should not be kept.
QWidget *AssistantActionsScreen::companySettings() const
{
    return m_card;
}

// Keeps the card in step with the status: it exists only while there is a value that allows
// configuring. Losing that deletes the card together with any limit text not yet saved.
void AssistantActionsScreen::follow(const AsyncValue<AssistantStatus> &state)
{
    const AssistantStatus *status = state.valueOrNull();
    if (!status || !status->canConfigure) {
        delete m_card;
        // Cleared so that the next status that allows configuring makes a new card and does not
        // call into the deleted one.
        m_card = nullptr;
        return;
    }
    // Updated in place, since a new card would lose a running save's busy state and the text in
    // the limit field.
    if (m_card) {
        m_card->setStatus(*status);
        return;
    }
    m_card = new CompanySettings(m_link.container(), *status);
    // Before the stretch at the end.
    m_column->insertWidget(m_column->count() - 1, m_card);
}

} // namespace kivo
