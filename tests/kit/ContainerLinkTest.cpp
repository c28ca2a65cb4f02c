/*
 * Checks two pieces that tie widgets to the rest of the program. ContainerLink carries
 * subscriptions to a provider and must end them when it is destroyed, while the container and its
 * state live on. RouteTable turns a path into a widget and falls back to a given route for a path
 * it does not know.
 */
#include "core/kit/ContainerLink.h"
#include "core/kit/RouteTable.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace kivo;

namespace {

class Counter : public Notifier<int>
{
public:
    explicit Counter(Ref ref) : Notifier<int>(std::move(ref), 0) { }
    void bump() { setState(state() + 1); }
};

// The provider is shared, but the count lives in the container, so a new container starts from 0.
const NotifierProvider<Counter> counterProvider(
    Keep::Kept, "counterProvider", [](Ref &ref) { return std::make_shared<Counter>(ref); });

TEST(ContainerLinkTest, WatchesAndListensEndWithTheLink)
{
    ProviderContainer container;
    // Declared before link, so the vectors its callbacks write to outlive it.
    std::vector<int> watched;
    std::vector<std::pair<int, int>> listened;
    auto link = std::make_unique<ContainerLink>(container);
    link->watch(counterProvider, [&](int next) { watched.push_back(next); });
    link->listen(counterProvider, [&](int prev, int next) { listened.emplace_back(prev, next); });
    // Takes the state from 0 to 1: watch gets 1, listen gets the pair (0, 1). The exact contents
    // checked below also show that neither was called on registration.
    container.notifier(counterProvider)->bump();
    EXPECT_EQ(link->read(counterProvider), 1);
    link.reset();
    // The state goes on to 2, but the link is gone, so neither vector grows.
    container.notifier(counterProvider)->bump();
    EXPECT_EQ(watched, std::vector<int> { 1 });
    EXPECT_EQ(listened, (std::vector<std::pair<int, int>> { { 0, 1 } }));
}

TEST(RouteTableTest, EveryLocationShowsItsRouteOrTheFallback)
{
    ProviderContainer container;
    auto view = [](const char *name) {
        return [name](ProviderContainer &, QWidget *parent) -> QWidget * {
            return new QLabel(QString::fromLatin1(name), parent);
        };
    };
    const RouteTable table(
        { { QStringLiteral("/"), view("splash") }, { QStringLiteral("/login"), view("login") } },
        QStringLiteral("/"));
    QWidget parent;
    const struct
    {
        const char *path;
        const char *shown;
    } cases[] = { { "/", "splash" }, { "/login", "login" }, { "/nowhere", "splash" }, { "", "splash" } };
    for (const auto &c : cases) {
        // The new label becomes a child of parent, which deletes it at the end of the test.
        auto *label = qobject_cast<QLabel *>(table.build(QString::fromLatin1(c.path), container, &parent));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QString::fromLatin1(c.shown)) << c.path;
        EXPECT_EQ(label->parentWidget(), &parent);
    }
    EXPECT_EQ(table.paths(), (QStringList { "/", "/login" }));
    // The fallback path must have a route of its own; a table without one is refused on
    // construction, not at the first unknown path.
    EXPECT_THROW(
        RouteTable({ { QStringLiteral("/login"), view("login") } }, QStringLiteral("/")), std::logic_error);
}

} // namespace
