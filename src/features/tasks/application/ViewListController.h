#pragma once

#include "core/async/Launch.h"
#include "features/tasks/application/AsyncController.h"
#include "features/tasks/application/ChangeOutcome.h"

#include <memory>
#include <vector>

namespace kivo {

// The list of one view of a team-work area (tasks, meetings): loads it once, and every change sends,
// reloads the view's list, publishes it without a loading state and lets the area's counters load
// again. Once the send went through, a failed reload comes back in the outcome instead of throwing.
template<typename Item, typename Api, typename View>
class ViewListController : public AsyncController<std::vector<Item>>
{
public:
    using Value = typename AsyncController<std::vector<Item>>::Value;

    View view() const { return m_view; }

    // Starts the first load; called once by the provider.
    void build()
    {
        launch([self = this->keepAlive(this)]() -> QCoro::Task<> {
            try {
                auto items = co_await self->guard(self->api()->list(self->m_view));
                self->setState(Value::data(std::move(items)));
            } catch (...) {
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
        co_await this->guard(std::move(send));
        std::vector<Item> fresh;
        try {
            fresh = co_await this->guard(api()->list(m_view));
        } catch (...) {
            co_return ChangeOutcome<> { std::current_exception() };
        }
        if (this->isCurrent()) {
            this->setState(Value::data(std::move(fresh)));
            this->ref().invalidate(m_counters);
        }
        co_return ChangeOutcome<> {};
    }

private:
    View m_view;
    const Provider<std::shared_ptr<Api>> &m_apiProvider;
    const ProviderBase &m_counters;
};

} // namespace kivo
