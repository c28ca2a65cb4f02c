#pragma once

#include "core/state/AsyncValue.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <algorithm>
#include <any>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

// The provider container: features declare providers as top-level constants; one container per run
// (one per test) creates each element on first read, keeps family elements by argument, releases
// unwatched elements one event-loop turn after their last watcher left, and notifies watchers
// synchronously.

namespace kivo {

class ProviderContainer;
class ElementBase;
class FamilyBase;
class Ref;
template<typename N>
class NotifierElement;

enum class Keep { AutoRelease, Kept };

// Raised when a released element's Ref is used.
class DisposedError : public std::logic_error
{
public:
    DisposedError() : std::logic_error("provider used after it was released") { }
};

struct ElementLife
{
    ElementBase *element = nullptr;
    ProviderContainer *container = nullptr;
    bool alive = true;
};

// What the container sees of a family: members that no container holds any more are freed.
class FamilyBase
{
public:
    FamilyBase() = default;
    virtual ~FamilyBase() = default;
    FamilyBase(const FamilyBase &) = delete;
    FamilyBase &operator=(const FamilyBase &) = delete;

private:
    friend class ProviderContainer;
    virtual void releaseUnused() const = 0;
};

class ProviderBase
{
public:
    ProviderBase(Keep keep, const char *name) : m_keep(keep), m_name(name) { }
    virtual ~ProviderBase() = default;
    ProviderBase(const ProviderBase &) = delete;
    ProviderBase &operator=(const ProviderBase &) = delete;

    Keep keep() const { return m_keep; }
    const char *name() const { return m_name; }
    // The family this provider is an element of, or nullptr.
    const FamilyBase *family() const { return m_family; }
    const std::any &familyArgument() const { return m_argument; }

    virtual std::unique_ptr<ElementBase> createElement(ProviderContainer &container) const = 0;

protected:
    template<typename P, typename Arg, typename FamilyFactory>
    friend class Family;
    friend class ProviderContainer;
    Keep m_keep;
    const char *m_name;
    const FamilyBase *m_family = nullptr;
    std::any m_argument;
    // Containers holding an element of this provider, or an override of it.
    mutable int m_holders = 0;
};

class ElementBase
{
public:
    ElementBase(ProviderContainer &container, const ProviderBase &provider);
    virtual ~ElementBase();
    ElementBase(const ElementBase &) = delete;
    ElementBase &operator=(const ElementBase &) = delete;

    // Builds the element the first time, or again after an invalidation or a change of what it watches.
    virtual void build(bool rebuilding) = 0;
    void rebuild();

    ProviderContainer &container() const { return m_container; }
    const ProviderBase &provider() const { return m_provider; }
    const std::shared_ptr<ElementLife> &life() const { return m_life; }
    int watcherCount() const { return m_subscribers + int(m_dependents.size()); }

protected:
    // Called after a published change: rebuilds what watches this element.
    void rebuildDependents();

private:
    friend class ProviderContainer;
    friend class Ref;
    void runDisposers();
    void dropDependencies();

    ProviderContainer &m_container;
    const ProviderBase &m_provider;
    std::shared_ptr<ElementLife> m_life;
    std::vector<ElementBase *> m_dependencies;
    std::vector<ElementBase *> m_dependents;
    std::vector<std::function<void()>> m_disposers;
    int m_subscribers = 0;
    bool m_releaseQueued = false;
    quint64 m_order = 0;
};

// An element that holds a state of type S, or the failure of its build.
template<typename S>
class StateElement : public ElementBase
{
public:
    using ElementBase::ElementBase;

    const S &state() const
    {
        if (m_buildError)
            std::rethrow_exception(m_buildError);
        return *m_state;
    }
    bool hasState() const { return m_state.has_value(); }

    struct Listener
    {
        std::function<void(const S &prev, const S &next)> fn;
        bool active = true;
    };
    std::shared_ptr<Listener> addListener(std::function<void(const S &, const S &)> fn)
    {
        auto l = std::make_shared<Listener>(Listener { std::move(fn) });
        m_listeners.push_back(l);
        return l;
    }
    void removeListener(const std::shared_ptr<Listener> &l)
    {
        l->active = false;
        m_listeners.remove(l);
    }

    // Replaces the state and tells every listener and dependent, synchronously.
    void publish(S next)
    {
        std::optional<S> prev = std::move(m_state);
        const bool hadError = m_buildError != nullptr;
        m_state = std::move(next);
        m_buildError = nullptr;
        if (!prev && !hadError && !m_built)
            return;
        notify(prev ? *prev : *m_state);
    }

protected:
    // Sets the state of a first build without telling anyone.
    void setInitial(S value)
    {
        m_state = std::move(value);
        m_buildError = nullptr;
    }
    void setBuildError(std::exception_ptr e)
    {
        m_state.reset();
        m_buildError = std::move(e);
    }
    void markBuilt() { m_built = true; }
    void notify(const S &prev)
    {
        auto listeners = m_listeners;
        const std::shared_ptr<ElementLife> life = this->life();
        for (const auto &l : listeners) {
            if (!life->alive)
                return;
            if (l->active && m_state)
                l->fn(prev, *m_state);
        }
        if (life->alive)
            rebuildDependents();
    }

private:
    std::optional<S> m_state;
    std::exception_ptr m_buildError;
    std::list<std::shared_ptr<Listener>> m_listeners;
    bool m_built = false;
};

// Cancels its watch when destroyed.
class Subscription
{
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : m_cancel(std::move(cancel)) { }
    Subscription(Subscription &&o) noexcept : m_cancel(std::exchange(o.m_cancel, nullptr)) { }
    Subscription &operator=(Subscription &&o) noexcept
    {
        if (this != &o) {
            cancel();
            m_cancel = std::exchange(o.m_cancel, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription &) = delete;
    Subscription &operator=(const Subscription &) = delete;
    ~Subscription() { cancel(); }
    void cancel()
    {
        if (auto c = std::exchange(m_cancel, nullptr))
            c();
    }

private:
    std::function<void()> m_cancel;
};

// What a provider's factory and a notifier see of the container.
class Ref
{
public:
    explicit Ref(std::shared_ptr<ElementLife> life) : m_life(std::move(life)) { }

    // Reads another provider and rebuilds this one when it changes.
    template<typename P>
    typename P::State watch(const P &provider) const;
    // Reads another provider once.
    template<typename P>
    typename P::State read(const P &provider) const;
    template<typename P>
    auto notifier(const P &provider) const;
    template<typename P>
    void invalidate(const P &provider) const;
    // Runs fn when this element is rebuilt or released.
    void onDispose(std::function<void()> fn) const;

    ProviderContainer &container() const;
    bool mounted() const { return m_life->alive; }

private:
    ElementBase &self() const;
    std::shared_ptr<ElementLife> m_life;
};

// --- Provider kinds -------------------------------------------------------------------------------

template<typename T>
class ValueElement final : public StateElement<T>
{
public:
    using Factory = std::function<T(Ref &)>;
    ValueElement(ProviderContainer &c, const ProviderBase &p, Factory f)
        : StateElement<T>(c, p), m_factory(std::move(f))
    { }
    void build(bool rebuilding) override
    {
        Ref ref(this->life());
        try {
            T value = m_factory(ref);
            if (rebuilding)
                this->publish(std::move(value));
            else
                this->setInitial(std::move(value));
        } catch (...) {
            this->setBuildError(std::current_exception());
        }
        this->markBuilt();
    }

private:
    Factory m_factory;
};

// A value computed from other providers (services, API objects, settings).
template<typename T>
class Provider final : public ProviderBase
{
public:
    using State = T;
    using Factory = std::function<T(Ref &)>;
    using Element = ValueElement<T>;
    Provider(Keep keep, const char *name, Factory f) : ProviderBase(keep, name), m_factory(std::move(f)) { }
    std::unique_ptr<ElementBase> createElement(ProviderContainer &c) const override
    {
        return createWith(c, m_factory);
    }
    std::unique_ptr<ElementBase> createWith(ProviderContainer &c, Factory f) const
    {
        return std::make_unique<Element>(c, *this, std::move(f));
    }

private:
    Factory m_factory;
};

class NotifierBase : public std::enable_shared_from_this<NotifierBase>
{
public:
    virtual ~NotifierBase() = default;

protected:
    // A strong reference to this notifier, for coroutines that must outlive its release.
    template<typename Self>
    std::shared_ptr<Self> keepAlive(Self *self)
    {
        return std::static_pointer_cast<Self>(self->shared_from_this());
    }
};

// A controller: holds a state and changes it with setState, which notifies synchronously.
template<typename S>
class Notifier : public NotifierBase
{
public:
    using StateType = S;
    const S &state() const { return m_state; }

protected:
    Notifier(Ref ref, S initial) : m_ref(std::move(ref)), m_state(std::move(initial)) { }
    void setState(S next)
    {
        m_state = std::move(next);
        if (m_publish)
            m_publish(m_state);
    }
    const Ref &ref() const { return m_ref; }

private:
    template<typename N>
    friend class NotifierElement;
    Ref m_ref;
    S m_state;
    std::function<void(const S &)> m_publish;
};

template<typename N>
class NotifierElement final : public StateElement<typename N::StateType>
{
public:
    using S = typename N::StateType;
    using Factory = std::function<std::shared_ptr<N>(Ref &)>;
    NotifierElement(ProviderContainer &c, const ProviderBase &p, Factory f)
        : StateElement<S>(c, p), m_factory(std::move(f))
    { }
    ~NotifierElement() override { detach(); }

    void build(bool rebuilding) override
    {
        detach();
        Ref ref(this->life());
        try {
            m_notifier = m_factory(ref);
            std::weak_ptr<ElementLife> life = this->life();
            m_notifier->m_publish = [this, life](const S &next) {
                if (auto l = life.lock(); l && l->alive)
                    this->publish(next);
            };
            if (rebuilding)
                this->publish(m_notifier->state());
            else
                this->setInitial(m_notifier->state());
        } catch (...) {
            m_notifier.reset();
            this->setBuildError(std::current_exception());
        }
        this->markBuilt();
    }
    std::shared_ptr<N> notifier() const
    {
        if (!m_notifier)
            (void)this->state(); // rethrows the build failure
        return m_notifier;
    }

private:
    void detach()
    {
        if (m_notifier)
            m_notifier->m_publish = nullptr;
    }
    Factory m_factory;
    std::shared_ptr<N> m_notifier;
};

template<typename N>
class NotifierProvider final : public ProviderBase
{
public:
    using State = typename N::StateType;
    using NotifierType = N;
    using Factory = std::function<std::shared_ptr<N>(Ref &)>;
    using Element = NotifierElement<N>;
    NotifierProvider(Keep keep, const char *name, Factory f)
        : ProviderBase(keep, name), m_factory(std::move(f))
    { }
    std::unique_ptr<ElementBase> createElement(ProviderContainer &c) const override
    {
        return createWith(c, m_factory);
    }
    std::unique_ptr<ElementBase> createWith(ProviderContainer &c, Factory f) const
    {
        return std::make_unique<Element>(c, *this, std::move(f));
    }

private:
    Factory m_factory;
};

template<typename T>
class QueryElement final : public StateElement<AsyncValue<T>>
{
public:
    using Factory = std::function<QCoro::Task<T>(Ref)>;
    QueryElement(ProviderContainer &c, const ProviderBase &p, Factory f)
        : StateElement<AsyncValue<T>>(c, p), m_factory(std::move(f))
    { }

    void build(bool rebuilding) override
    {
        const quint64 generation = ++m_generation;
        if (rebuilding && this->hasState())
            this->publish(this->state().reloading());
        else
            this->setInitial(AsyncValue<T>::loading());
        this->markBuilt();
        std::optional<QCoro::Task<T>> task;
        try {
            task.emplace(m_factory(Ref(this->life())));
        } catch (...) {
            this->publish(AsyncValue<T>::failure(std::current_exception()));
            return;
        }
        complete(this->life(), generation, std::move(*task));
    }

private:
    static QCoro::Task<> complete(std::shared_ptr<ElementLife> life, quint64 generation, QCoro::Task<T> task)
    {
        std::optional<AsyncValue<T>> result;
        try {
            result = AsyncValue<T>::data(co_await std::move(task));
        } catch (...) {
            result = AsyncValue<T>::failure(std::current_exception());
        }
        if (!life->alive)
            co_return;
        auto *self = static_cast<QueryElement *>(life->element);
        if (self->m_generation != generation)
            co_return; // an invalidation overtook this load
        self->publish(std::move(*result));
    }

    Factory m_factory;
    quint64 m_generation = 0;
};

// A query: loads once when first read, never retries by itself, turns a failure into its error
// state, and keeps its value or failure while it reloads.
template<typename T>
class QueryProvider final : public ProviderBase
{
public:
    using State = AsyncValue<T>;
    using Factory = std::function<QCoro::Task<T>(Ref)>;
    using Element = QueryElement<T>;
    QueryProvider(Keep keep, const char *name, Factory f) : ProviderBase(keep, name), m_factory(std::move(f))
    { }
    std::unique_ptr<ElementBase> createElement(ProviderContainer &c) const override
    {
        return createWith(c, m_factory);
    }
    std::unique_ptr<ElementBase> createWith(ProviderContainer &c, Factory f) const
    {
        return std::make_unique<Element>(c, *this, std::move(f));
    }

private:
    Factory m_factory;
};

// Providers keyed by an argument: family(arg) is the element for that argument. A member goes
// when no container holds an element of it any more, so a reference to one is good for the current
// turn of the event loop only: call family(arg) again rather than keeping it.
template<typename P, typename Arg, typename FamilyFactory>
class Family final : public FamilyBase
{
public:
    using Member = P;
    using Argument = Arg;
    using Factory = FamilyFactory;
    Family(Keep keep, const char *name, FamilyFactory f) : m_keep(keep), m_name(name), m_factory(std::move(f))
    { }

    const P &operator()(const Arg &arg) const
    {
        auto it = m_members.find(arg);
        if (it == m_members.end()) {
            auto member = std::make_unique<P>(m_keep, m_name, bind(m_factory, arg));
            member->m_family = this;
            member->m_argument = arg;
            it = m_members.emplace(arg, std::move(member)).first;
        }
        return *it->second;
    }
    static typename P::Factory bind(FamilyFactory f, Arg arg)
    {
        return [f = std::move(f), arg = std::move(arg)](auto &&ref) { return f(ref, arg); };
    }
    // Members that exist now (for tests of release).
    std::size_t size() const { return m_members.size(); }

private:
    void releaseUnused() const override
    {
        std::erase_if(m_members, [](const auto &m) { return m.second->m_holders == 0; });
    }

    Keep m_keep;
    const char *m_name;
    FamilyFactory m_factory;
    mutable std::map<Arg, std::unique_ptr<P>> m_members;
};

template<typename T, typename Arg>
using ProviderFamily = Family<Provider<T>, Arg, std::function<T(Ref &, const Arg &)>>;
template<typename N, typename Arg>
using NotifierProviderFamily
    = Family<NotifierProvider<N>, Arg, std::function<std::shared_ptr<N>(Ref &, const Arg &)>>;
template<typename T, typename Arg>
using QueryProviderFamily = Family<QueryProvider<T>, Arg, std::function<QCoro::Task<T>(Ref, Arg)>>;

// --- Overrides ------------------------------------------------------------------------------------

struct Override
{
    const void *key;
    std::function<std::unique_ptr<ElementBase>(ProviderContainer &, const ProviderBase &)> make;
    // The overridden provider, held while the container lives (a family member is freed otherwise).
    const ProviderBase *provider = nullptr;
};

// Replaces a provider's factory in one container.
template<typename P>
Override overrideWith(const P &provider, typename P::Factory factory)
{
    return Override { &provider,
        [factory](ProviderContainer &c, const ProviderBase &p) {
            return static_cast<const P &>(p).createWith(c, factory);
        },
        &provider };
}

// Replaces a plain provider by a fixed value.
template<typename T>
Override overrideWithValue(const Provider<T> &provider, T value)
{
    return overrideWith(provider, typename Provider<T>::Factory([value](Ref &) { return value; }));
}

// Replaces a query by one that yields a fixed value.
template<typename T>
Override overrideWithValue(const QueryProvider<T> &provider, T value)
{
    return overrideWith(
        provider, typename QueryProvider<T>::Factory([value](Ref) -> QCoro::Task<T> { co_return value; }));
}

// Replaces every element of a family.
template<typename P, typename Arg, typename F>
Override overrideFamily(const Family<P, Arg, F> &family, F factory)
{
    return Override { static_cast<const FamilyBase *>(&family), [factory](ProviderContainer &c, const ProviderBase &p) {
                         const Arg arg = std::any_cast<Arg>(p.familyArgument());
                         return static_cast<const P &>(p).createWith(
                             c, Family<P, Arg, F>::bind(factory, arg));
                     } };
}

// --- The container --------------------------------------------------------------------------------

// A handle on a container that work finishing later (a request's continuation) can hold: it does
// nothing once the container is gone.
class WeakContainer
{
public:
    WeakContainer() = default;
    ProviderContainer *get() const
    {
        auto self = m_self.lock();
        return self ? *self : nullptr;
    }
    void invalidate(const ProviderBase &provider) const;

private:
    friend class ProviderContainer;
    explicit WeakContainer(std::weak_ptr<ProviderContainer *> self) : m_self(std::move(self)) { }
    std::weak_ptr<ProviderContainer *> m_self;
};

class ProviderContainer
{
public:
    explicit ProviderContainer(std::vector<Override> overrides = {});
    ~ProviderContainer();
    ProviderContainer(const ProviderContainer &) = delete;
    ProviderContainer &operator=(const ProviderContainer &) = delete;

    template<typename P>
    typename P::State read(const P &provider)
    {
        auto &e = element(provider);
        queueReleaseIfUnwatched(e);
        return e.state();
    }

    template<typename P>
    auto notifier(const P &provider) -> std::shared_ptr<typename P::NotifierType>
    {
        auto &e = element(provider);
        queueReleaseIfUnwatched(e);
        return e.notifier();
    }

    // Calls fn with every new state until the subscription goes.
    template<typename P, typename F>
    [[nodiscard]] Subscription watch(const P &provider, F fn)
    {
        return listen(provider,
            [fn = std::move(fn)](const typename P::State &, const typename P::State &next) { fn(next); });
    }

    // Calls fn with the previous and the next state until the subscription goes.
    template<typename P, typename F>
    [[nodiscard]] Subscription listen(const P &provider, F fn)
    {
        using S = typename P::State;
        auto &e = element(provider);
        auto listener = e.addListener(std::function<void(const S &, const S &)>(std::move(fn)));
        ++e.m_subscribers;
        std::weak_ptr<ElementLife> life = e.life();
        return Subscription([life, listener] {
            auto l = life.lock();
            if (!l || !l->alive)
                return;
            auto *el = static_cast<typename P::Element *>(l->element);
            el->removeListener(listener);
            --el->m_subscribers;
            l->container->queueReleaseIfUnwatched(*el);
        });
    }

    // Loads or builds the provider again; one that nothing watches is released instead.
    void invalidate(const ProviderBase &provider);
    WeakContainer weak() const { return WeakContainer(m_self); }
    // Builds it again and reads it.
    template<typename P>
    typename P::State refresh(const P &provider)
    {
        invalidate(provider);
        return read(provider);
    }
    // Whether the provider has a live element (for tests of release).
    bool exists(const ProviderBase &provider) const { return m_elements.count(&provider) > 0; }

    // Releases every unwatched element whose release is due, without waiting for the event loop.
    void flushReleases();

    // The container of the nearest object (a widget or its ancestors) that has one attached.
    void attachTo(QObject *root);
    static ProviderContainer *of(const QObject *object);

    template<typename P>
    typename P::Element &element(const P &provider)
    {
        return static_cast<typename P::Element &>(elementFor(provider));
    }

private:
    friend class ElementBase;
    friend class Ref;
    ElementBase &elementFor(const ProviderBase &provider);
    void queueReleaseIfUnwatched(ElementBase &e);
    void releaseIfUnwatched(ElementBase &e);
    void dispose(ElementBase &e);
    // A holder of provider went; a family member that nobody holds is freed in a later turn.
    void dropHold(const ProviderBase &provider);
    void queueFamilyRelease(const FamilyBase *family);
    void releaseFamilyMembers();

    std::unordered_map<const void *, Override> m_overrides;
    std::unordered_map<const ProviderBase *, std::unique_ptr<ElementBase>> m_elements;
    std::unique_ptr<QObject> m_host;
    quint64 m_order = 0;
    bool m_disposing = false;
    std::vector<const FamilyBase *> m_familiesToRelease;
    bool m_familyReleaseQueued = false;
    std::shared_ptr<ProviderContainer *> m_self = std::make_shared<ProviderContainer *>(this);
};

inline void WeakContainer::invalidate(const ProviderBase &provider) const
{
    if (ProviderContainer *container = get())
        container->invalidate(provider);
}

// --- Ref ------------------------------------------------------------------------------------------

inline ElementBase &Ref::self() const
{
    if (!m_life->alive)
        throw DisposedError();
    return *m_life->element;
}

inline ProviderContainer &Ref::container() const
{
    return self().container();
}

template<typename P>
typename P::State Ref::watch(const P &provider) const
{
    ElementBase &me = self();
    auto &other = me.container().element(provider);
    if (&other != &me) {
        auto &deps = me.m_dependencies;
        if (std::find(deps.begin(), deps.end(), &other) == deps.end()) {
            deps.push_back(&other);
            other.m_dependents.push_back(&me);
        }
    }
    return other.state();
}

template<typename P>
typename P::State Ref::read(const P &provider) const
{
    return self().container().read(provider);
}

template<typename P>
auto Ref::notifier(const P &provider) const
{
    return self().container().notifier(provider);
}

template<typename P>
void Ref::invalidate(const P &provider) const
{
    self().container().invalidate(provider);
}

inline void Ref::onDispose(std::function<void()> fn) const
{
    self().m_disposers.push_back(std::move(fn));
}

} // namespace kivo
