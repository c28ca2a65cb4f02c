/*
 * Shows the account's plan, the plans on offer and a switch for commercial tips, fed by two
 * providers. followPlan() keeps one child on screen (loading, error or the plan page) and swaps it
 * through replace(). A plan page comes with an empty slot, which followNotices() fills once the
 * notices are there, so the plan never waits for them. setTips() sends the change and then
 * invalidates the notices; the switch moves when the new value arrives. m_tipsSlot and m_tips
 * point into the current page, so they have to be cleared whenever that page goes.
 */
#include "features/assistant/presentation/MyPlanScreen.h"

#include "core/async/Launch.h"
#include "core/kit/BusySubmit.h"
#include "core/network/ApiFailure.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/NoticeBanner.h"
#include "core/widgets/KivoSwitch.h"
#include "core/widgets/SnackBarHost.h"
#include "features/assistant/data/SmartNoticesApi.h"
#include "features/assistant/presentation/SettingsParts.h"
#include "features/companion/presentation/ScreenError.h"
#include "features/companion/presentation/ScreenLoading.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPointer>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <cmath>

namespace kivo {

namespace {

const QString loadFailedText = QStringLiteral("No se pudo cargar tu plan.");
const QString provisionalText
    = QStringLiteral("Las cuotas de los planes son provisionales y pueden cambiar antes del lanzamiento.");

// One plan on offer: its name and price, "Tu plan actual" on the current one, its quotas.
class PlanCard : public SettingsCard
{
public:
    PlanCard(const PublicPlan &plan, bool current)
    {
        setObjectName(QStringLiteral("plan_") + plan.code);
        setProperty("currentPlan", current);
        setHighlighted(current);
        column()->setSpacing(4);
        auto *header = new QHBoxLayout;
        header->setSpacing(12);
        auto *label = new ToneLabel(plan.label, Tone::text, textStyle(TextStyle::titleMedium, 700));
        label->setObjectName(QStringLiteral("planLabel"));
        // The name takes the spare width through its stretch of 1, while the price grows no wider
        // than its size hint.
        header->addWidget(label, 1);
        auto *price = new ToneLabel(MyPlanScreen::price(plan), Tone::text, textStyle(TextStyle::titleSmall, 600),
            PlainLabel::Lines::single);
        price->setObjectName(QStringLiteral("planPrice"));
        price->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        price->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
        header->addWidget(price, 0, Qt::AlignTop);
        column()->addLayout(header);
        if (current) {
            auto *mark = new ToneLabel(
                QStringLiteral("Tu plan actual"), Tone::accent, textStyle(TextStyle::labelMedium, 600));
            mark->setObjectName(QStringLiteral("currentMark"));
            column()->addWidget(mark);
        }
        // The first two lines are shown even at 0. Voice minutes and automations are left out at
        // 0, and the member limit is left out for a plan of one person.
        QStringList lines { MyPlanScreen::thousands(plan.monthlyTokens) + QStringLiteral(" tokens de IA al mes"),
            QString::number(plan.webSearches) + QStringLiteral(" búsquedas web · ") + QString::number(plan.documents)
                + QStringLiteral(" documentos") };
        if (plan.voiceMinutes > 0)
            lines << QString::number(plan.voiceMinutes) + QStringLiteral(" minutos de voz");
        if (plan.automations > 0)
            lines << QString::number(plan.automations) + QStringLiteral(" automatizaciones");
        if (plan.maxMembers > 1)
            lines << QStringLiteral("Hasta ") + QString::number(plan.maxMembers) + QStringLiteral(" personas");
        column()->addSpacing(4);
        for (const QString &line : lines) {
            auto *quota = new ToneLabel(line, Tone::muted, textStyle(TextStyle::bodySmall));
            quota->setObjectName(QStringLiteral("quotaLine"));
            column()->addWidget(quota);
        }
    }
};

} // namespace

// The price arrives as text and is never turned into a floating point number, so its digits are
// cut, rounded and carried as characters. A trial is free whatever its price says.
QString MyPlanScreen::price(const PublicPlan &plan)
{
    if (plan.isTrial)
        return QStringLiteral("Gratis");
    static const QRegularExpression decimal(QStringLiteral("^([0-9]+)(?:\\.([0-9]+))?$"));
    const QRegularExpressionMatch m = decimal.match(plan.priceUsd);
    // Text that is not plain digits with an optional fraction, such as an empty or a signed price,
    // is shown as it came.
    if (!m.hasMatch())
        return QStringLiteral("US$ ") + plan.priceUsd + QStringLiteral("/mes");
    QString whole = m.captured(1);
    const QString fraction = m.captured(2);
    // Read as text so that no price is too long: a whole value keeps its digits as they are.
    while (whole.size() > 1 && whole.front() == QLatin1Char('0'))
        whole.remove(0, 1);
    // True for no fraction and for one of zeros only: 12 and 12.00 both give "US$ 12/mes".
    if (fraction.count(QLatin1Char('0')) == fraction.size())
        return QStringLiteral("US$ ") + whole + QStringLiteral("/mes");
    // Rounded half up to two decimals.
    QString cents = (fraction + QStringLiteral("00")).left(2);
    // The third decimal alone decides: 12.345 has the cents 34 and a 5 after them, so it becomes
    // 12,35, while 12.344 stays at 12,34. A single decimal is padded first, so 9.5 gives 9,50.
    const bool up = fraction.size() > 2 && fraction.at(2) >= QLatin1Char('5');
    if (up) {
        QString digits = whole + cents;
        int i = int(digits.size()) - 1;
        // Whole and cents are joined so that a carry can run through both. For 9.999 the digits
        // 999 turn to 000, i falls below 0 and a 1 goes in front: 1000, which splits into 10 and
        // 00.
        while (i >= 0 && digits.at(i) == QLatin1Char('9')) {
            digits[i] = QLatin1Char('0');
            --i;
        }
        if (i < 0)
            digits.prepend(QLatin1Char('1'));
        else
            digits[i] = QChar(digits.at(i).unicode() + 1);
        whole = digits.left(digits.size() - 2);
        cents = digits.right(2);
    }
    return QStringLiteral("US$ ") + whole + QLatin1Char(',') + cents + QStringLiteral("/mes");
}

QString MyPlanScreen::thousands(qint64 n)
{
    const bool negative = n < 0;
    // The magnitude as text, so that the lowest value has one too.
    QString digits = QString::number(n);
    if (negative)
        digits.remove(0, 1);
    // Working from the right keeps the positions still to come valid: 1234567 gets a dot at 4,
    // then at 1, giving 1.234.567. Stopping at i > 0 avoids a leading dot for 123456. The sign is
    // off by now, or -123456 would become -.123.456.
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char('.'));
    return negative ? QLatin1Char('-') + digits : digits;
}

MyPlanScreen::MyPlanScreen(ProviderContainer &container, QWidget *parent) : QWidget(parent), m_link(container)
{
    setObjectName(QStringLiteral("myPlanScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_link.watch(myPlanProvider, [this](const AsyncValue<MyPlan> &s) { followPlan(s); });
    m_link.watch(smartNoticesProvider, [this](const AsyncValue<SmartNoticeList> &s) { followNotices(s); });
    // Builds the first content from the present state, so the screen is not empty until a provider
    // changes.
    followPlan(m_link.read(myPlanProvider));
}

// Takes over content, which comes without a parent: the layout makes it a child of this screen.
void MyPlanScreen::replace(QWidget *content, Shown shown)
{
    if (m_content) {
        // The call may come from a button inside the old content, such as the error's retry, so
        // that widget is only hidden here and deleted once control is back in the event loop.
        // Hidden, it takes no room in the layout meanwhile.
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = content;
    m_shown = shown;
    layout()->addWidget(content);
    // A child added to a parent that is already visible stays hidden until it is shown.
    content->show();
}

void MyPlanScreen::followPlan(const AsyncValue<MyPlan> &state)
{
    // A value comes first: errors and loading are looked at only when the state holds none. An
    // equal plan keeps the page as it is, so a reload without changes rebuilds nothing.
    if (const MyPlan *plan = state.valueOrNull()) {
        if (m_shown != Shown::plan || !m_plan || !(*m_plan == *plan)) {
            m_plan = *plan;
            // Both pointers belong to the page about to go. They are cleared before buildPlan(),
            // which sets the new slot; a leftover m_tips would make followNotices() update the old
            // switch and leave the new slot empty.
            m_tipsSlot = nullptr;
            m_tips = nullptr;
            QWidget *page = buildPlan(*plan);
            replace(page, Shown::plan);
            // The notices may have arrived while there was no slot, when followNotices() ignores
            // them, so they are read again for the new page.
            followNotices(m_link.read(smartNoticesProvider));
        }
        return;
    }
    m_plan.reset();
    m_tipsSlot = nullptr;
    m_tips = nullptr;
    if (state.hasError()) {
        const QString message = failureMessage(state.error(), loadFailedText);
        // The same message again keeps the error screen and only updates its button, which is
        // disabled while a new attempt is loading.
        if (m_shown != Shown::error || message != m_errorText) {
            m_errorText = message;
            auto *error = new ScreenError(message, [this] { m_link.container().invalidate(myPlanProvider); });
            error->setObjectName(QStringLiteral("planError"));
            replace(error, Shown::error);
        }
        if (auto *error = qobject_cast<ScreenError *>(m_content))
            error->retryButton()->setEnabled(!state.isLoading());
        return;
    }
    // m_content is null until the first replace(), so testing it gets the first screen built
    // whatever m_shown starts as.
    if (m_shown != Shown::loading || !m_content) {
        auto *loading = new ScreenLoading;
        loading->setObjectName(QStringLiteral("planLoading"));
        replace(loading, Shown::loading);
    }
}

// Besides returning the page, this sets m_tipsSlot, so the page has to be put on screen by the
// caller right after.
QWidget *MyPlanScreen::buildPlan(const MyPlan &plan)
{
    auto *page = new SettingsPage;
    page->setObjectName(QStringLiteral("planPage"));
    QVBoxLayout *column = page->column();
    auto *title = new ToneLabel(QStringLiteral("Mi plan"), Tone::text, textStyle(TextStyle::headlineSmall, 700));
    column->addWidget(title);
    auto *summary = new ToneLabel(QString(), Tone::text, textStyle(TextStyle::bodyLarge));
    summary->setObjectName(QStringLiteral("planSummary"));
    summary->setPieces(QStringLiteral("Tienes %1 (%2)."), { plan.current.label, price(plan.current) });
    column->addWidget(summary);
    if (plan.provisional) {
        auto *banner = new NoticeBanner(provisionalText);
        banner->setObjectName(QStringLiteral("provisionalBanner"));
        growWithText(banner);
        column->addWidget(banner);
    }
    // The current plan is recognised by its code alone, so other differences between the two
    // copies do not matter.
    for (const PublicPlan &p : plan.plans)
        column->addWidget(new PlanCard(p, p.code == plan.current.code));
    auto *how = new ToneLabel(plan.howToChange, Tone::muted, textStyle(TextStyle::bodySmall));
    how->setObjectName(QStringLiteral("howToChange"));
    column->addWidget(how);
    m_tipsSlot = new QWidget;
    auto *slot = new QVBoxLayout(m_tipsSlot);
    slot->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_tipsSlot);
    column->addStretch(1);
    return page;
}

void MyPlanScreen::followNotices(const AsyncValue<SmartNoticeList> &state)
{
    // Without a plan page there is nowhere to put the switch; followPlan() calls again once there
    // is one.
    if (!m_tipsSlot)
        return;
    const SmartNoticeList *notices = state.valueOrNull();
    if (!notices) {
        if (m_tips) {
            delete m_tips->parentWidget();
            m_tips = nullptr;
        }
        return;
    }
    // The card is built with the first notices a page gets; later ones only set the switch.
    if (!m_tips) {
        auto *card = new SettingsCard(m_tipsSlot);
        auto *row = new SwitchRow(
            QStringLiteral("Recomendaciones de KIVO BOT"), QStringLiteral("Consejos y sugerencias de planes en el chat."));
        card->column()->addWidget(row);
        m_tipsSlot->layout()->addWidget(card);
        m_tips = row->toggle();
        m_tips->setObjectName(QStringLiteral("tipsSwitch"));
        // The switch only asks for a change here; its position is set from the loaded notices
        // below.
        connect(m_tips, &KivoSwitch::toggleRequested, this, &MyPlanScreen::setTips);
        card->show();
    }
    // The switch moves only once the notices have loaded again.
    m_tips->setOn(notices->commercialTips);
    // A page rebuilt during a request gets a new switch, which has to be disabled too until the
    // request ends.
    m_tips->setEnabled(!m_tipsBusy);
}

void MyPlanScreen::setTips(bool on)
{
    // One request at a time: a second toggle is dropped, not queued.
    if (m_tipsBusy)
        return;
    m_tipsBusy = true;
    if (m_tips)
        m_tips->setEnabled(false);
    // The screen can be destroyed while the request runs; the pointer then turns null.
    QPointer<MyPlanScreen> self(this);
    WeakContainer container = m_link.container().weak();
    auto api = m_link.read(smartNoticesApiProvider);
    launch([self, container, api, on]() -> QCoro::Task<> {
        // Stays empty on success. Each exception ends as a message, so the code after the wait
        // runs either way and the switch cannot stay locked.
        std::optional<QString> failure;
        try {
            co_await api->setCommercialTips(on);
        } catch (const ApiFailure &f) {
            failure = f.message();
        } catch (...) {
            failure = BusySubmit::fallbackText;
        }
        // Everything below touches the screen, so this test has to come first after the wait.
        if (!self)
            co_return;
        // Cleared before the notices are invalidated, since followNotices() disables the switch
        // while it is set. m_tips is read afresh because the page may have been rebuilt or removed
        // during the wait.
        self->m_tipsBusy = false;
        if (self->m_tips)
            self->m_tips->setEnabled(true);
        // On failure the switch was never moved, so it still shows the old setting and only the
        // message is needed.
        if (failure)
            SnackBarHost::of(self)->show(*failure);
        else
            container.invalidate(smartNoticesProvider);
    });
}

} // namespace kivo
