#pragma once

#include "core/async/Launch.h"
#include "features/session/application/AsyncController.h"
#include "features/session/application/ChangeOutcome.h"

#include <memory>
#include <vector>

namespace kivo {

// The list of one view of a team-work area (tasks, meetings): loads it once, and every change sends,
// reloads the view's list, publishes it without a loading state and lets the area's counters load
// again. Once the send went through, a failed reload comes back in the outcome instead of throwing;
// a reload that a newer load overtook publishes nothing.
template<typename Item, typename Api, typename View>
class ViewListController : public AsyncController<std::vector<Item>>
{
public:
    using Value = typename AsyncController<std::vector<Item>>::Value;

    View view() const { return m_view; }

    // Starts the first load; called once by the provider.
    void build()
    {
        launch([self = this->keepAlive(this), lister = this->api()]() -> QCoro::Task<> {
            const quint64 ticket = self->beginLoad();
            try {
                auto items = co_await self->guard(lister->list(self->m_view));
                if (self->isNewest(ticket))
                    self->setState(Value::data(std::move(items)));
            } catch (...) {
                if (self->isNewest(ticket))
                    self->setState(Value::failure(std::current_exception()));
            }
        });
    }

protected:
    ViewListController(Ref ref, View view, Value initial, const Provider<std::shared_ptr<Api>> &apiProvider,
        const ProviderBase &counters)
        : AsyncController<std::vector<Item>>(std::move(ref), std::move(initial))
        , m_view(view)
        , m_apiProvider(apiProvider)
        , m_counters(counters)
    { }

    std::shared_ptr<Api> api() const { return this->ref().read(m_apiProvider); }

    QCoro::Task<ChangeOutcome<>> change(QCoro::Task<> send)
    {
        auto self = this->keepAlive(this);
        // Read before the send: a controller released meanwhile can no longer read providers.
        const std::shared_ptr<Api> api = this->api();
        co_await this->guard(std::move(send));
        if (!this->isCurrent())
            co_return ChangeOutcome<> {}; // nobody shows this list any more
        const quint64 ticket = this->beginLoad();
        std::vector<Item> fresh;
        try {
            fresh = co_await this->guard(api->list(m_view));
        } catch (...) {
            co_return ChangeOutcome<> { std::current_exception() };
        }
        if (this->isNewest(ticket))
            this->setState(Value::data(std::move(fresh)));
        if (this->isCurrent())
            this->ref().invalidate(m_counters);
        co_return ChangeOutcome<> {};
    }

private:
    View m_view;
    const Provider<std::shared_ptr<Api>> &m_apiProvider;
    const ProviderBase &m_counters;
};

} // namespace kivo
