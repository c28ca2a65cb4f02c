/*
 * Shows the platform overview and sends the changes made on it. The overview provider drives the
 * screen: follow picks the loading, failure or panel page, and showPanel builds a fresh panel for
 * new data. The company rows are kept apart from that rebuild, as their busy flags and errors live
 * in a map owned by the screen. Changes and edits run as coroutines; on success they invalidate
 * the provider, so new figures come back through follow and are not written into the widgets.
 * After waiting, the coroutines check guarded pointers before touching widgets that may have gone.
 */
#include "features/platform/presentation/PlatformScreen.h"

#include "core/async/Launch.h"
#include "core/kit/BusySubmit.h"
#include "core/network/ApiFailure.h"
#include "core/theme/AppPalette.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/DialogHost.h"
#include "core/widgets/IconButton.h"
#include "core/widgets/NoticeBanner.h"
#include "core/widgets/PlainLabel.h"
#include "features/companion/presentation/ScreenLoading.h"
#include "features/platform/data/PlatformApi.h"
#include "features/platform/presentation/PlanEditorDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kivo {

const QString PlatformScreen::loadFailureText = QStringLiteral("No se pudo cargar el panel.");
const QString PlatformScreen::provisionalText
    = QStringLiteral("Los planes son provisionales: no son planes comerciales hasta calcular los costos reales.");

namespace {

// Sends one company's change and then ends its busy state. The parameters are taken by value
// because they must live in the coroutine while it waits. The plain pointer to the states leads
// into the screen, so it is valid only while the screen exists.
QCoro::Task<> runChange(QPointer<PlatformScreen> screen, std::map<QString, RowState> *states,
    QPointer<CompanyUsageRows> rows, WeakContainer container, std::shared_ptr<PlatformApi> api, QString id,
    QString plan, bool suspended)
{
    std::optional<QString> error;
    try {
        // The request carries both plan and suspension, so the caller must fill in the present
        // value of the one that did not change.
        co_await api->setPlan(id, plan, suspended);
        container.invalidate(platformOverviewProvider);
    } catch (const ApiFailure &f) {
        error = f.message();
    } catch (...) {
        // Any other fault still ends the busy row.
        error = BusySubmit::fallbackText;
    }
    // The screen may have been closed during the request. The provider is already invalidated by
    // then, so the saved change is not lost to others watching it.
    if (!screen)
        co_return;
    RowState &st = (*states)[id];
    st.busy = false;
    // On success this stores an empty error. The busy flag ends here without a wait for the
    // reload, so the row can briefly show its old plan again.
    st.error = error;
    if (rows)
        rows->refreshRows();
}

QCoro::Task<> runEdit(QPointer<PlatformScreen> screen, WeakContainer container, PlatformPlan plan)
{
    // Both are checked before use, since the screen or the container may be gone by the time the
    // coroutine runs.
    if (!screen || !container.get())
        co_return;
    auto *dialog = new PlanEditorDialog(*container.get(), plan);
    const QVariant saved = co_await DialogHost::of(screen)->show(dialog);
    // The dialog gives true only after a save; a cancelled or dismissed one causes no reload. Only
    // the weak container is used after the wait, so the screen may close in the meantime.
    if (saved.isValid() && saved.toBool())
        container.invalidate(platformOverviewProvider);
}

QString joined(const std::vector<QString> &items)
{
    // Names are isolated one by one, so the commas stay outside them. An empty list gives an empty
    // text, which is why the caller shows "Ninguno" instead.
    QStringList all;
    for (const QString &s : items)
        all << PlainLabel::isolate(s);
    return all.join(QStringLiteral(", "));
}

} // namespace

PlatformScreen::PlatformScreen(ProviderContainer &container, QWidget *parent) : QWidget(parent), m_link(container)
{
    setObjectName(QStringLiteral("platformScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    outer->addWidget(m_stack);
    m_loading = new ScreenLoading(m_stack);
    m_stack->addWidget(m_loading);

    m_failureBox = new QWidget(m_stack);
    auto *failureColumn = new QVBoxLayout(m_failureBox);
    failureColumn->setContentsMargins(24, 24, 24, 24);
    failureColumn->addStretch();
    m_failure = new PlainLabel(PlainLabel::Lines::wrap, m_failureBox);
    m_failure->setObjectName(QStringLiteral("loadFailure"));
    m_failure->setAlignment(Qt::AlignCenter);
    failureColumn->addWidget(m_failure);
    failureColumn->addSpacing(12);
    m_retry = new QPushButton(QStringLiteral("Reintentar"), m_failureBox);
    m_retry->setObjectName(QStringLiteral("retryButton"));
    m_retry->setProperty("kivoButton", QStringLiteral("outlined"));
    // The click handler keeps a plain pointer, so the container must outlive this screen. The
    // connection itself ends with the screen.
    ProviderContainer *c = &container;
    connect(m_retry, &QPushButton::clicked, this, [c] { c->invalidate(platformOverviewProvider); });
    failureColumn->addWidget(m_retry, 0, Qt::AlignHCenter);
    failureColumn->addStretch();
    m_stack->addWidget(m_failureBox);

    m_scroll = new QScrollArea(m_stack);
    m_scroll->setObjectName(QStringLiteral("panelScroll"));
    // The panel takes the viewport's width. Together with the hidden horizontal bar this makes
    // facts and rows wrap instead of running off to the side.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_stack->addWidget(m_scroll);

    // Created once and parented to the screen until a panel takes it in. It reads m_rowStates
    // through a pointer for as long as it lives.
    m_companyRows = new CompanyUsageRows(this);
    m_companyRows->setStates(&m_rowStates);
    connect(m_companyRows, &CompanyUsageRows::planChosen, this,
        [this](const CompanyUsage &c, const QString &plan) { change(c, plan, std::nullopt); });
    connect(m_companyRows, &CompanyUsageRows::suspensionChosen, this,
        [this](const CompanyUsage &c, bool suspended) { change(c, std::nullopt, suspended); });

    m_link.watch(platformOverviewProvider, [this](const AsyncValue<PlatformOverview> &s) { follow(s); });
    // Shows the state that is already there instead of waiting for the next change. It comes last
    // because follow needs the three pages and the company rows to exist.
    follow(m_link.read(platformOverviewProvider));
}

PlatformScreen::Body PlatformScreen::body() const
{
    // The page on top is the only record of the state, so this cannot drift from what is shown.
    if (m_stack->currentWidget() == m_scroll)
        return Body::panel;
    if (m_stack->currentWidget() == m_failureBox)
        return Body::failed;
    return Body::loading;
}

void PlatformScreen::follow(const AsyncValue<PlatformOverview> &state)
{
    // A value comes before an error: a state holding both keeps the panel, and the failure page is
    // for when there is nothing to show.
    if (state.hasValue()) {
        // A reload that only raised the loading flag changes nothing on the panel.
        if (!(state.isLoading() && m_content))
            showPanel(state.value());
        m_stack->setCurrentWidget(m_scroll);
    } else if (state.hasError()) {
        m_failure->setText(failureMessage(state.error(), loadFailureText));
        m_stack->setCurrentWidget(m_failureBox);
    } else {
        m_stack->setCurrentWidget(m_loading);
    }
}

QList<PanelBlock *> PlatformScreen::blocks() const
{
    // Null content means no panel has been built yet. Only direct children count, which are the
    // cards themselves.
    return m_content ? m_content->findChildren<PanelBlock *>(QString(), Qt::FindDirectChildrenOnly) : QList<PanelBlock *> {};
}

FactList *PlatformScreen::factsOf(const QString &blockTitle) const
{
    // The visible title serves as the key, so rewording a card's title also changes this lookup. A
    // card without a fact list, such as "Planes", gives null.
    for (PanelBlock *b : blocks())
        if (b->title() == blockTitle)
            return b->findChild<FactList *>();
    return nullptr;
}

void PlatformScreen::showPanel(const PlatformOverview &o)
{
    const int scrolled = m_scroll->verticalScrollBar()->value();
    // The company rows stay: their busy flags and errors outlive a reload.
    m_companyRows->setParent(this);
    // They must leave the old panel before it is deleted below, or they would be destroyed with it
    // as its children. Hiding keeps them from showing on the bare screen meanwhile.
    m_companyRows->hide();
    // Deletion is deferred so that a click handler of the old panel, such as its refresh button's,
    // can finish first.
    if (QWidget *old = m_scroll->takeWidget())
        old->deleteLater();
    // The plan rows belong to the old panel, so the pointer is cleared before that panel goes.
    m_planRows = nullptr;

    const AppPalette colors = AppPalette::of(this);
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("panel"));
    auto *column = new QVBoxLayout(m_content);
    // Narrow screens get 16 pixels at the sides, others 24; a width of 0 counts as wide.
    // resizeEvent repeats these values, so change them together.
    const int side = width() > 0 && width() < 600 ? 16 : 24;
    column->setContentsMargins(side, 20, side, 24);
    column->setSpacing(14);

    auto *header = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("IA y planes"), m_content);
    title->setTextFormat(Qt::PlainText);
    title->setFont(textStyle(TextStyle::titleLarge, 700));
    header->addWidget(title, 1);
    m_refresh = new IconButton(QStringLiteral("refresh"), m_content);
    m_refresh->setObjectName(QStringLiteral("refreshButton"));
    m_refresh->setToolTip(QStringLiteral("Actualizar"));
    ProviderContainer *c = &m_link.container();
    connect(m_refresh, &QAbstractButton::clicked, this, [c] { c->invalidate(platformOverviewProvider); });
    header->addWidget(m_refresh);
    column->addLayout(header);
    auto *line = new QLabel(
        QStringLiteral("Datos del mes en curso. Solo cifras: nunca el contenido de conversaciones, tareas o mensajes."),
        m_content);
    line->setTextFormat(Qt::PlainText);
    line->setWordWrap(true);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(colors.mutedText.name()));
    column->addWidget(line);
    m_provisional = nullptr;
    if (o.provisionalPlans) {
        m_provisional = new NoticeBanner(provisionalText, m_content);
        m_provisional->setObjectName(QStringLiteral("provisional"));
        m_provisional->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        column->addWidget(m_provisional);
    }

    // Each call appends a card at once, so the order of the calls below is the order on the panel.
    const auto block = [&](const QString &name) {
        auto *b = new PanelBlock(name, m_content);
        column->addWidget(b);
        return b;
    };
    block(QStringLiteral("Estado del servicio"))
        ->add(new FactList({
            { QStringLiteral("Modo"), PlainLabel::isolate(modeLabel(o.mode)) },
            { QStringLiteral("Proveedores configurados"),
                o.providers.empty() ? QStringLiteral("Ninguno") : joined(o.providers) },
            { QStringLiteral("Consultas al modelo"), groupedNumber(o.requests) },
            { QStringLiteral("Tokens"), groupedNumber(o.tokens) },
            { QStringLiteral("Costo"), usd(o.costUsd) },
            { QStringLiteral("Créditos internos"), groupedNumber(o.credits) },
            { QStringLiteral("Errores de proveedor"), groupedNumber(o.errors) },
        }));
    std::vector<FactList::Fact> activity {
        { QStringLiteral("Personas activas"), groupedNumber(o.activeUsers) },
        { QStringLiteral("Empresas activas"), groupedNumber(o.activeCompanies) },
        { QStringLiteral("Cuentas personales activas"), groupedNumber(o.activePersonal) },
        { QStringLiteral("Personas que usaron KIVO"), groupedNumber(o.aiUsers) },
    };
    // Without any tool use the fact is left out and not shown empty.
    if (!o.tools.empty()) {
        QStringList tools;
        for (const ToolUse &t : o.tools)
            tools << PlainLabel::isolate(t.name) + QStringLiteral(" (") + QString::number(t.uses) + QStringLiteral(")");
        activity.push_back({ QStringLiteral("Herramientas más usadas"), tools.join(QStringLiteral(", ")) });
    }
    block(QStringLiteral("Actividad del mes"))->add(new FactList(std::move(activity)));
    PanelBlock *cost = block(QStringLiteral("Costo por proveedor y modelo"));
    if (o.usageByModel.empty()) {
        // Made without a parent; the card takes ownership when it is added.
        auto *none = new QLabel(QStringLiteral("Sin consumo este mes."));
        none->setTextFormat(Qt::PlainText);
        none->setStyleSheet(QStringLiteral("color: %1;").arg(colors.mutedText.name()));
        cost->add(none);
    } else {
        std::vector<FactList::Fact> uses;
        for (const ModelUsage &u : o.usageByModel) {
            // Gives for example "12.345 tokens · US$ 0.0213 · 0 errores", followed by " · 850 ms
            // de media" when a latency is known.
            QString value = groupedNumber(u.tokens) + QStringLiteral(" tokens · US$ ") + QString::number(u.costUsd, 'f', 4)
                + QStringLiteral(" · ") + QString::number(u.errors) + QStringLiteral(" errores");
            if (u.avgLatencyMs)
                value += QStringLiteral(" · ") + QString::number(*u.avgLatencyMs) + QStringLiteral(" ms de media");
            uses.push_back({ PlainLabel::isolate(u.provider) + QStringLiteral(" · ") + PlainLabel::isolate(u.model), value });
        }
        cost->add(new FactList(std::move(uses)));
    }
    PanelBlock *companies = block(QStringLiteral("Empresas y cuentas"));
    m_companyRows->setData(o.companies, o.plans);
    companies->add(m_companyRows);
    // Undoes the explicit hide from the start of the rebuild, which outlasts a change of parent.
    // It follows add so that the rows appear inside the card, and an empty list stays hidden.
    m_companyRows->setVisible(!o.companies.empty());
    PanelBlock *plans = block(QStringLiteral("Planes"));
    m_planRows = new PlanRows(o.plans);
    connect(m_planRows, &PlanRows::editRequested, this, &PlatformScreen::editPlan);
    plans->add(m_planRows);
    // Prices use the shortest form here, as four fixed decimals would pad or round them: "Activo ·
    // nivel 2 · US$ 0.15 / 2.0 por millón".
    std::vector<FactList::Fact> models;
    for (const PlatformModel &m : o.models)
        models.push_back({ PlainLabel::isolate(m.provider) + QStringLiteral(" · ") + PlainLabel::isolate(m.id),
            (m.enabled ? QStringLiteral("Activo") : QStringLiteral("Desactivado")) + QStringLiteral(" · nivel ")
                + QString::number(m.tier) + QStringLiteral(" · US$ ") + shortestReal(m.inputPerMillion)
                + QStringLiteral(" / ") + shortestReal(m.outputPerMillion) + QStringLiteral(" por millón") });
    block(QStringLiteral("Modelos"))->add(new FactList(std::move(models)));
    column->addStretch();

    // The scroll area takes ownership of the content. The position is put back only afterwards
    // because the bar clamps it to its current range, which depends on the new content.
    m_scroll->setWidget(m_content);
    m_scroll->verticalScrollBar()->setValue(scrolled);
}

void PlatformScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only the margins follow a resize; the panel is not rebuilt. A width of 599 gives 16 pixels
    // and 600 gives 24. Before the first panel there is nothing to adjust.
    if (m_content && m_content->layout()) {
        const int side = width() < 600 ? 16 : 24;
        m_content->layout()->setContentsMargins(side, 20, side, 24);
    }
}

void PlatformScreen::change(const CompanyUsage &company, std::optional<QString> plan, std::optional<bool> suspended)
{
    // Creates the entry on a company's first change. The reference stays valid because std::map
    // does not move its elements.
    RowState &st = m_rowStates[company.id];
    // One request at a time per company, so two changes cannot overtake each other. Different
    // companies may be saved in parallel.
    if (st.busy)
        return;
    st.busy = true;
    // A new attempt clears the message of the last failure.
    st.error.reset();
    m_companyRows->refreshRows();
    // An argument left empty falls back to the company's present value: suspending a company on
    // plan "a" sends "a" with true. Everything is captured by value or guarded pointer, apart from
    // the state map, which runChange touches only after checking the screen.
    launch([screen = QPointer<PlatformScreen>(this), states = &m_rowStates,
               rows = QPointer<CompanyUsageRows>(m_companyRows), container = m_link.container().weak(),
               api = m_link.read(platformApiProvider), id = company.id, p = plan.value_or(company.plan),
               s = suspended.value_or(company.suspended)] {
        return runChange(screen, states, rows, container, api, id, p, s);
    });
}

void PlatformScreen::editPlan(const PlatformPlan &plan)
{
    // The plan arrives as a reference into the plan rows, which a reload replaces, so the
    // coroutine works on a copy.
    launch([screen = QPointer<PlatformScreen>(this), container = m_link.container().weak(), plan] {
        return runEdit(screen, container, plan);
    });
}

} // namespace kivo
