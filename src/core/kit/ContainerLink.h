#pragma once

#include "core/state/ProviderContainer.h"

#include <utility>
#include <vector>

namespace kivo {

// A screen's or dialog's link to the provider container. It is handed in through the constructor
// (a reference: never a silent null), and every watch or listen made through it ends with it. Hold
// it as a member of the widget, so that no callback outlives the widget it touches:
//
//     LoginScreen(ProviderContainer &container, QWidget *parent) : QWidget(parent), m_link(container)
//     {
//         m_link.watch(authControllerProvider, [this](const AuthState &s) { follow(s); });
//     }
class ContainerLink
{
public:
    explicit ContainerLink(ProviderContainer &container) : m_container(container) { }
    ContainerLink(const ContainerLink &) = delete;
    ContainerLink &operator=(const ContainerLink &) = delete;

    ProviderContainer &container() const { return m_container; }

    template<typename P>
    typename P::State read(const P &provider) const
    {
        return m_container.read(provider);
    }
    template<typename P>
    auto notifier(const P &provider) const
    {
        return m_container.notifier(provider);
    }

    // Calls fn(next) on every new state until the link goes.
    template<typename P, typename F>
    void watch(const P &provider, F fn)
    {
        m_subscriptions.push_back(m_container.watch(provider, std::move(fn)));
    }
    // Calls fn(previous, next) on every change until the link goes.
    template<typename P, typename F>
    void listen(const P &provider, F fn)
    {
        m_subscriptions.push_back(m_container.listen(provider, std::move(fn)));
    }

private:
    ProviderContainer &m_container;
    std::vector<Subscription> m_subscriptions;
};

} // namespace kivo
