/*
 * Keeps one element per provider, built on first request and linked to the elements it depends on.
 * An element that loses its last watcher is not freed at once but queued to the event loop and
 * checked again there, so one that is watched anew by then survives. Each element and each
 * override also counts as a holder of its provider; when a count falls to zero, the provider's
 * family is asked to release its unused members. Destruction marks the container as disposing
 * first, which stops new elements and new queued work.
 */
#include "core/state/ProviderContainer.h"

#include <QVariant>

#include <algorithm>

namespace kivo {

namespace {
const char *const containerProperty = "kivoProviderContainer";

void eraseOne(std::vector<ElementBase *> &list, ElementBase *e)
{
    auto it = std::find(list.begin(), list.end(), e);
    if (it != list.end())
        list.erase(it);
}
} // namespace

// The life record is shared so that queued work can outlast the element: it holds the record
// weakly and checks the alive flag before following the pointer.
ElementBase::ElementBase(ProviderContainer &container, const ProviderBase &provider)
    : m_container(container)
    , m_provider(provider)
    , m_life(std::make_shared<ElementLife>(ElementLife { this, &container, true }))
{ }

ElementBase::~ElementBase()
{
    m_life->alive = false;
}

void ElementBase::runDisposers()
{
    // The list is taken out before it runs, so a disposer that touches the member list does not
    // disturb this loop, and no disposer runs twice.
    auto disposers = std::exchange(m_disposers, {});
    for (auto &fn : disposers)
        fn();
}

void ElementBase::dropDependencies()
{
    auto deps = std::exchange(m_dependencies, {});
    for (ElementBase *dep : deps) {
        eraseOne(dep->m_dependents, this);
        m_container.queueReleaseIfUnwatched(*dep);
    }
}

void ElementBase::rebuild()
{
    // The order matters: clean-up runs while the old dependencies are still linked, and the links
    // go before the build makes new ones. Dropping a link only queues a release, so a dependency
    // watched again by the build is kept.
    runDisposers();
    dropDependencies();
    build(true);
}

void ElementBase::rebuildDependents()
{
    // A copy, because each rebuild removes the dependent from the member list and may add it
    // again.
    auto dependents = m_dependents;
    for (ElementBase *d : dependents) {
        // A dependent may have been rebuilt away from this element or released meanwhile.
        if (std::find(m_dependents.begin(), m_dependents.end(), d) == m_dependents.end())
            continue;
        d->rebuild();
    }
}

ProviderContainer::ProviderContainer(std::vector<Override> overrides) : m_host(std::make_unique<QObject>())
{
    for (auto &o : overrides) {
        // The new hold is taken before the old one is dropped, so a provider given twice under one
        // key goes 1, 2, 1 and never touches zero. The later override wins.
        if (o.provider)
            ++o.provider->m_holders;
        if (auto old = m_overrides.find(o.key); old != m_overrides.end() && old->second.provider)
            --old->second.provider->m_holders;
        m_overrides.insert_or_assign(o.key, std::move(o));
    }
}

ProviderContainer::~ProviderContainer()
{
    m_self.reset();
    m_disposing = true;
    // Newest first, so that nothing is released before what was built on it.
    std::vector<ElementBase *> all;
    all.reserve(m_elements.size());
    for (auto &[_, e] : m_elements)
        all.push_back(e.get());
    std::sort(all.begin(), all.end(), [](ElementBase *a, ElementBase *b) { return a->m_order > b->m_order; });
    std::vector<const ProviderBase *> held;
    held.reserve(all.size() + m_overrides.size());
    for (ElementBase *e : all) {
        e->m_life->alive = false;
        e->runDisposers();
        held.push_back(&e->m_provider);
    }
    m_elements.clear();
    // Destroying the host also discards the calls still queued on it, which capture this
    // container.
    m_host.reset();
    for (auto &[_, o] : m_overrides)
        if (o.provider)
            held.push_back(o.provider);
    // The holds are given back only now, when no element is left that refers to its provider.
    for (const ProviderBase *p : held)
        if (--p->m_holders == 0 && p->family())
            queueFamilyRelease(p->family()); // only noted while disposing
    // Nothing of this container can be used any more, so its members go now.
    releaseFamilyMembers();
}

ElementBase &ProviderContainer::elementFor(const ProviderBase &provider)
{
    if (auto it = m_elements.find(&provider); it != m_elements.end())
        return *it->second;
    if (m_disposing)
        throw DisposedError();
    std::unique_ptr<ElementBase> created;
    // An override of the provider itself goes before one of its whole family; the provider's own
    // factory comes last.
    if (auto o = m_overrides.find(&provider); o != m_overrides.end())
        created = o->second.make(*this, provider);
    else if (auto f = provider.family() ? m_overrides.find(provider.family()) : m_overrides.end();
             f != m_overrides.end())
        created = f->second.make(*this, provider);
    else
        created = provider.createElement(*this);
    ElementBase &e = *created;
    e.m_order = ++m_order;
    // Entered before it is built, so a lookup during the build finds this element instead of
    // creating a second one.
    m_elements.emplace(&provider, std::move(created));
    ++provider.m_holders;
    e.build(false);
    return e;
}

void ProviderContainer::queueReleaseIfUnwatched(ElementBase &e)
{
    if (m_disposing || e.m_provider.keep() == Keep::Kept || e.watcherCount() > 0 || e.m_releaseQueued)
        return;
    // One queued call per element is enough; the flag is lowered when that call or a flush handles
    // it.
    e.m_releaseQueued = true;
    std::weak_ptr<ElementLife> life = e.m_life;
    QMetaObject::invokeMethod(
        m_host.get(),
        [this, life] {
            auto l = life.lock();
            if (!l || !l->alive)
                return;
            l->element->m_releaseQueued = false;
            releaseIfUnwatched(*l->element);
            // Called from the event loop, so no caller still holds a member it frees.
            releaseFamilyMembers();
        },
        Qt::QueuedConnection);
}

void ProviderContainer::releaseIfUnwatched(ElementBase &e)
{
    if (e.m_provider.keep() == Keep::Kept || e.watcherCount() > 0)
        return;
    dispose(e);
}

void ProviderContainer::dispose(ElementBase &e)
{
    auto it = m_elements.find(&e.m_provider);
    if (it == m_elements.end())
        return;
    // Taken out of the map before its disposers run, so that they cannot look up an element that
    // is going away. The caller's reference is dead after this method.
    std::unique_ptr<ElementBase> owned = std::move(it->second);
    m_elements.erase(it);
    owned->m_life->alive = false;
    owned->runDisposers();
    owned->dropDependencies();
    const ProviderBase &provider = owned->m_provider;
    owned.reset();
    dropHold(provider);
}

void ProviderContainer::dropHold(const ProviderBase &provider)
{
    if (--provider.m_holders == 0 && provider.family())
        queueFamilyRelease(provider.family());
}

// The caller may still hold the member (refresh, a test's reference), so it goes in a later turn.
void ProviderContainer::queueFamilyRelease(const FamilyBase *family)
{
    if (std::find(m_familiesToRelease.begin(), m_familiesToRelease.end(), family) == m_familiesToRelease.end())
        m_familiesToRelease.push_back(family);
    if (m_familyReleaseQueued || m_disposing)
        return;
    m_familyReleaseQueued = true;
    QMetaObject::invokeMethod(
        m_host.get(),
        [this] {
            m_familyReleaseQueued = false;
            releaseFamilyMembers();
        },
        Qt::QueuedConnection);
}

void ProviderContainer::releaseFamilyMembers()
{
    // The list is emptied first, so families noted during the loop go into a fresh one.
    for (const FamilyBase *family : std::exchange(m_familiesToRelease, {}))
        family->releaseUnused();
}

void ProviderContainer::invalidate(const ProviderBase &provider)
{
    auto it = m_elements.find(&provider);
    if (it == m_elements.end()) {
        // A member asked for only to be invalidated would stay otherwise.
        if (provider.family() && provider.m_holders == 0)
            queueFamilyRelease(provider.family());
        return;
    }
    ElementBase &e = *it->second;
    // A watched or kept element is rebuilt in place; any other is dropped and built afresh when
    // next asked for.
    if (e.m_provider.keep() == Keep::Kept || e.watcherCount() > 0)
        e.rebuild();
    else
        dispose(e);
}

void ProviderContainer::flushReleases()
{
    // Collected first, since releasing erases from the map being walked. A dependency that only
    // becomes unwatched during the second loop is not in this list and waits for the event loop.
    std::vector<std::weak_ptr<ElementLife>> queued;
    for (auto &[_, e] : m_elements)
        if (e->m_releaseQueued)
            queued.push_back(e->m_life);
    for (auto &w : queued) {
        auto l = w.lock();
        if (!l || !l->alive)
            continue;
        l->element->m_releaseQueued = false;
        releaseIfUnwatched(*l->element);
    }
}

void ProviderContainer::attachTo(QObject *root)
{
    // The property holds a plain pointer and does not own the container.
    root->setProperty(containerProperty, QVariant::fromValue(static_cast<void *>(this)));
}

ProviderContainer *ProviderContainer::of(const QObject *object)
{
    // The nearest ancestor with the property wins, starting with the object itself.
    for (const QObject *o = object; o; o = o->parent()) {
        const QVariant v = o->property(containerProperty);
        if (v.isValid())
            return static_cast<ProviderContainer *>(v.value<void *>());
    }
    return nullptr;
}

} // namespace kivo
