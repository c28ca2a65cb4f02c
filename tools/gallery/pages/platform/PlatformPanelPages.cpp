/*
 * Captures the platform panel, a company row while a change is pending or has failed, the plan
 * editor with a message, and the panel when its overview can't be loaded. The normal data is one
 * JSON text that goes through PlatformOverview::fromJson, so the pictures exercise the real
 * parsing as well as the widgets. Row changes are sent to a local address picked to hang or to
 * refuse, while the failed panel comes from an override that throws.
 */
#include "PlatformScene.h"

#include "core/network/ApiFailure.h"
#include "core/widgets/DialogHost.h"
#include "core/widgets/KivoTextField.h"
#include "features/platform/data/PlatformApi.h"
#include "features/platform/presentation/PlanEditorDialog.h"
#include "features/platform/presentation/PlatformScreen.h"

#include <QHostAddress>
#include <QPushButton>
#include <QTcpServer>
#include <QScrollArea>
#include <QScrollBar>

using namespace kivo;
using namespace kivo::gallery;
using namespace std::chrono_literals;

namespace {

// The shapes vary on purpose to be parsed: prices and costs come as strings, integers and
// decimals, and some entries lack per_minute, active, ai_status or avg_latency_ms. Token, cost,
// request and error totals are the sums of usage_by_model, for example 2900000 + 386567 + 1000 +
// 200 = 3287767, so edit them together. Taller Río has used exactly its limit of 2000000. The
// sequence of a closing parenthesis and a double quote would end the raw string early.
const char *overviewJson = R"({
  "activity": {"active_users": 1284, "active_companies": 37, "active_personal": 212, "ai_users": 903},
  "tools": [{"tool": "crear_tarea", "uses": 4210}, {"tool": "buscar_web", "uses": 988}, {"tool": "resumir_documento", "uses": 310}],
  "mode": "test", "providers": ["openai", "anthropic"], "provisional_plans": true,
  "plans": [
    {"code": "empresa_basico", "label": "Empresa básico", "kind": "company", "monthly_tokens": 2000000, "price_usd": "9.90", "per_minute": 20, "active": true},
    {"code": "empresa_pro", "label": "Empresa pro", "kind": "company", "monthly_tokens": 10000000, "price_usd": 29},
    {"code": "personal", "label": "Personal", "kind": "personal", "monthly_tokens": 300000, "price_usd": 10.0}
  ],
  "models": [
    {"id": "gpt-4.1-mini", "provider": "openai", "tier": 1, "input_per_million": 0.4, "output_per_million": 1.6, "enabled": true},
    {"id": "claude-sonnet", "provider": "anthropic", "tier": 3, "input_per_million": 3, "output_per_million": 15, "enabled": false}
  ],
  "companies": [
    {"id": "c1", "name": "Panadería Torres", "kind": "company", "plan": "empresa_pro", "plan_label": "Empresa pro", "ai_status": "active", "token_limit": 10000000, "members": 4, "tokens": 1234567, "cost_usd": "3.25", "errors": 1, "credits": 40, "requests": 812},
    {"id": "c2", "name": "Taller Río", "kind": "company", "plan": "empresa_basico", "plan_label": "Empresa básico", "ai_status": "suspended", "token_limit": 2000000, "members": 2, "tokens": 2000000, "cost_usd": 1.5, "errors": 0, "credits": 0, "requests": 300},
    {"id": "p1", "name": "Elena Vidal", "kind": "personal", "plan": "personal", "plan_label": "Personal", "token_limit": 300000, "members": 1, "tokens": 52000, "cost_usd": 0.0031, "errors": 0, "credits": 2, "requests": 41}
  ],
  "usage_by_model": [
    {"provider": "openai", "model": "gpt-4.1-mini", "input_tokens": 2900000, "output_tokens": 386567, "cost_usd": 4.7512, "errors": 1, "requests": 1100, "avg_latency_ms": 840},
    {"provider": "anthropic", "model": "claude-sonnet", "input_tokens": 1000, "output_tokens": 200, "cost_usd": 0.006, "errors": 0, "requests": 3}
  ],
  "totals": {"tokens": 3287767, "cost_usd": 4.7572, "credits": 42, "requests": 1103, "errors": 1}
})";

// The text is parsed anew when the provider runs, so containers don't share an overview object.
std::unique_ptr<ProviderContainer> scene()
{
    return platformContainer({
        overrideWith(platformOverviewProvider,
            [](Ref) -> QCoro::Task<PlatformOverview> { co_return PlatformOverview::fromJson(Json::parse(overviewJson)); }),
    });
}

} // namespace

KIVO_GALLERY_PAGE("platform_ai")
{
    for (const QSize size : { QSize(1200, 1900), QSize(390, 2400) }) {
        {
            auto c = scene();
            QWidget *w = fillWindow(g, *c, size, new PlatformScreen(*c));
            g.advance(300ms);
            g.capture(QStringLiteral("panel") + widthName(size), w);
        }
        for (const bool busy : { true, false }) {
            // A change that hangs (a listening port that never answers) keeps its row busy; one
            // refused at once (nothing listens on port 9) leaves its error under the row.
            QTcpServer silent;
            // No port is given, so the system picks a free one, and serverPort() is meaningful
            // after this call. The server is declared before the container and therefore outlives
            // it, keeping the port open while a request hangs.
            silent.listen(QHostAddress::LocalHost);
            const QString base = busy ? QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort())
                                      : QStringLiteral("http://127.0.0.1:9");
            // Repeats the override from scene() because this container also needs its own base
            // address.
            auto c = platformContainer({
                overrideWith(platformOverviewProvider,
                    [](Ref) -> QCoro::Task<PlatformOverview> { co_return PlatformOverview::fromJson(Json::parse(overviewJson)); }),
            }, base);
            auto *screen = new PlatformScreen(*c);
            QWidget *w = fillWindow(g, *c, size, screen);
            g.advance(100ms);
            // The rows are read after time has passed for the overview to load; index 1 below
            // needs at least two of them.
            const auto companies = screen->companyRows()->companies();
            // Asks for the plan "empresa_pro" and leaves the last argument unset, so the plan is
            // the one value supplied.
            screen->change(companies[1], QStringLiteral("empresa_pro"), std::nullopt);
            // Twenty steps of 20 ms make 400 ms in total, split up instead of passed in one jump,
            // before the row is scrolled to and captured.
            for (int i = 0; i < 20; ++i)
                g.advance(20ms);
            // Brings the rows into view with a vertical margin of 200 pixels and none at the
            // sides.
            screen->scrollArea()->ensureWidgetVisible(screen->companyRows(), 0, 200);
            g.advance(200ms);
            g.capture((busy ? QStringLiteral("row_busy") : QStringLiteral("row_error")) + widthName(size), w);
        }
    }
    for (const QSize size : { QSize(1200, 900), QSize(390, 800) }) {
        auto c = scene();
        auto *screen = new PlatformScreen(*c);
        QWidget *w = fillWindow(g, *c, size, screen);
        g.advance(100ms);
        // Index 0 is "Empresa básico", the plan whose JSON entry has each of the optional values
        // filled in.
        auto *editor = new PlanEditorDialog(*c, PlatformOverview::fromJson(Json::parse(overviewJson)).plans[0]);
        auto task = DialogHost::of(w)->show(editor);
        g.advance(300ms);
        // Picks the fifth field by position, so reordering the editor's fields would send this
        // text elsewhere. Saving with a fraction there is what leads to the "editor_message"
        // capture.
        editor->fields()[4]->setText(QStringLiteral("1.5"));
        editor->saveButton()->click();
        g.advance(200ms);
        g.capture(QStringLiteral("editor_message") + widthName(size), w);
    }
    {
        auto c = platformContainer({ overrideWith(platformOverviewProvider, [](Ref) -> QCoro::Task<PlatformOverview> {
            throw ApiFailure::serverUnavailable();
            // Never reached; it makes the lambda a coroutine, so the failure arrives through the
            // task as a failed load would.
            co_return PlatformOverview {};
        }) });
        QWidget *w = fillWindow(g, *c, QSize(1200, 700), new PlatformScreen(*c));
        g.advance(300ms);
        g.capture(QStringLiteral("failed"), w);
    }
}
