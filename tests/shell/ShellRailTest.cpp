// The rail: which entries an account gets, which one is highlighted, the badges, and rows that are
// built once, announced as buttons and show a floating label.
#include "ShellHarness.h"

#include "features/shell/presentation/DesktopEntrance.h"
#include "features/shell/presentation/NavRail.h"
#include "features/shell/presentation/NavRailItem.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QCursor>
#include <QScrollArea>
#include <QTest>

using namespace kivo;
using namespace kivo::test;

namespace {

// Tests the rail on two levels: as plain functions that turn an account into entries and pick the
// highlighted one, and as live widgets inside a test window. A tap on an item entry or on the
// overview row goes to the real controller, while a tap on a section entry is just recorded. State
// and badge counts are handed to the rail through follow(). The label tests send enter and leave
// events by hand and then measure where the label stands against its row.
QStringList labels(const Account &a)
{
    QStringList out;
    for (const RailEntry &e : NavRail::entriesFor(a))
        out << e.label;
    return out;
}

// The callbacks capture this, so a Rail must stay where it was built: a copy or a moved one would
// leave them pointing at the old object. The harness shows the rail in its window, and the pointer
// kept here is for access.
struct Rail
{
    explicit Rail(const Account &a) : h(true)
    {
        rail = h.show(new NavRail(*h.container, a,
                          RailActions {
                              [this](ShellSection s, const ShellItem &i) { h.shell().selectItem(s, i); },
                              [this](ShellSection s) { opened.push_back(s); },
                              [this] { h.shell().toggleOverview(); },
                          }),
            QSize(220, 800));
    }
    ShellHarness h;
    NavRail *rail;
    // Sections asked for by section entries, in tap order. Nothing is passed on to the controller,
    // so such a tap opens no panel in these tests.
    std::vector<ShellSection> opened;
};

} // namespace

TEST(ShellRailTest, EntriesFollowTheAccount)
{
    // The final true marks a first-release account; the two accounts after it leave it out.
    const Account onlyHome = shellAccount("F", "owner", "company", "owner", { "home" }, {}, true);
    const Account noHome = shellAccount("N", "employee", "company", "employee", { "tasks", "calendar", "settings" },
        { "work.assigned" });
    const Account personalWithoutMore = shellAccount("P", "owner", "personal", "personal", { "home", "calendar" },
        { "personal.tools" });
    // One section can give several entries: calendar brings "Calendario", and with the right
    // permissions also "Reuniones" and "Recordatorios". Settings is not among the labels because
    // entriesFor does not list it; the flag says whether its own widget exists.
    const struct
    {
        const char *name;
        Account account;
        QStringList labels;
        bool settings;
    } cases[] = {
        { "Ana", ana(),
            { "Inicio", "KIVO Chat", "Tareas", "Calendario", "Reuniones", "Mi negocio", "Equipo", "Recordatorios" },
            true },
        { "Diego", diego(), { "Inicio", "KIVO Chat", "Empresas", "IA y planes" }, true },
        { "Elena", elena(), { "Inicio", "KIVO Chat", "Calendario", "Mi negocio", "Recordatorios", "Documentos" }, true },
        { "first release, only home", onlyHome, { "Inicio" }, false },
        { "without home", noHome, { "Tareas", "Calendario", "Reuniones", "Recordatorios" }, true },
        { "personal without more", personalWithoutMore, { "Inicio", "Calendario", "Recordatorios" }, false },
        { "first release never chats", bruno(), { "Inicio", "Tareas", "Calendario", "Reuniones", "Equipo", "Recordatorios" },
            true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(labels(c.account), c.labels);
        Rail r(c.account);
        // Searched as a plain QWidget, so the check holds whatever class the settings control has.
        EXPECT_EQ(r.rail->findChild<QWidget *>(QStringLiteral("nav-settings")) != nullptr, c.settings);
        EXPECT_NE(r.rail->findChild<NavRailItem *>(QStringLiteral("nav-overview")), nullptr) << "Más is always there";
        // Ties the two levels together: for each computed entry the built rail must hold a row
        // named "nav-" plus its key.
        for (const RailEntry &e : NavRail::entriesFor(c.account))
            EXPECT_NE(r.rail->findChild<NavRailItem *>(QStringLiteral("nav-") + e.key), nullptr);
    }
}

TEST(ShellRailTest, TheHighlightFollowsTheShownItemAndSection)
{
    const auto entries = NavRail::entriesFor(ana());
    // Collects each entry that claims the highlight instead of stopping at the first, so two
    // highlighted rows would fail too. The whole entry list is passed in because a section entry
    // has to give way when another entry stands for the shown item.
    auto selected = [&](ShellSection section, const char16_t *item) {
        QStringList keys;
        for (const RailEntry &e : entries)
            if (NavRail::isSelected(e, entries, section, requireShellItem(item)))
                keys << e.key;
        return keys;
    };
    EXPECT_EQ(selected(ShellSection::home, u"home.overview"), QStringList { "home" });
    EXPECT_EQ(selected(ShellSection::calendar, u"meetings.next"), QStringList { "meetings" })
        << "the item entry, not its section";
    // meetings.history has no entry of its own, so the highlight falls back to its section, unlike
    // meetings.next above.
    EXPECT_EQ(selected(ShellSection::calendar, u"meetings.history"), QStringList { "calendar" });
    EXPECT_EQ(selected(ShellSection::calendar, u"tasks.all"), QStringList { "calendar" })
        << "an open calendar card while tasks show";
    EXPECT_EQ(selected(ShellSection::tasks, u"tasks.all"), QStringList { "tasks" });
    EXPECT_EQ(selected(ShellSection::calendar, u"personal.reminders"), QStringList { "reminders" });
    // Ana's entries hold none for settings, so nothing in this list is highlighted.
    EXPECT_EQ(selected(ShellSection::settings, u"settings.profile"), QStringList {});
}

TEST(ShellRailTest, RowsAreBuiltOnceAndFollowTheStateInPlace)
{
    Rail r(ana());
    auto *tasks = r.rail->row(QStringLiteral("tasks"));
    auto *overview = r.rail->overviewRow();
    // Holds the row pointers. Comparing them later shows that follow() changed the existing rows,
    // since rebuilt ones would have other addresses.
    const auto before = r.rail->findChildren<NavRailItem *>();
    // A copy: setting its overview flag further down changes what the rail is told, not the
    // controller.
    ShellState s = r.h.state();
    const struct
    {
        // No count and a count of zero both give an empty badge; 7 is written out, while 100 and
        // 250 are capped to "99+".
        std::optional<qint64> count;
        QString text;
    } badges[] = { { std::nullopt, "" }, { 0, "" }, { 7, "7" }, { 100, "99+" }, { 250, "99+" } };
    for (const auto &b : badges) {
        r.rail->follow(s, b.count, 3);
        EXPECT_EQ(NavRailItem::badgeText(tasks->badge()), b.text);
        // The second argument of follow() feeds the tasks badge and the third the team badge.
        EXPECT_EQ(r.rail->row(QStringLiteral("team"))->badge(), 3);
        EXPECT_FALSE(r.rail->row(QStringLiteral("calendar"))->badge()) << "only tasks and team carry badges";
    }
    s.overview = true;
    r.rail->follow(s, 7, 3);
    EXPECT_TRUE(overview->isSelected());
    EXPECT_EQ(r.rail->findChildren<NavRailItem *>(), before) << "the same rows, updated in place";
    EXPECT_EQ(r.rail->row(QStringLiteral("tasks")), tasks);

    // A section entry opens its section; an item entry shows its item; "Más" toggles the overview.
    QTest::mouseClick(tasks, Qt::LeftButton);
    EXPECT_EQ(r.opened, std::vector<ShellSection> { ShellSection::tasks });
    QTest::mouseClick(r.rail->row(QStringLiteral("meetings")), Qt::LeftButton);
    EXPECT_EQ(r.h.state().item->id, QStringLiteral("meetings.next"));
    // The controller's own overview is still closed here, as only the copy had it set, so one
    // toggle opens it.
    QTest::mouseClick(overview, Qt::LeftButton);
    EXPECT_TRUE(r.h.state().overview);
    EXPECT_FALSE(tasks->isSelected()) << "a tap never toggles the selected flag by itself";
}

TEST(ShellRailTest, ARowIsAButtonWithItsLabelAndSelectedState)
{
    Rail r(ana());
    auto *row = r.rail->row(QStringLiteral("home"));
    // A new controller shows home.overview, so this makes home the selected row; both counts are
    // left out.
    r.rail->follow(r.h.state(), std::nullopt, std::nullopt);
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(row);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::Button);
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("Inicio"));
    // Assistive technology learns of the highlight through the checked state, which must match the
    // row's selection.
    EXPECT_TRUE(a->state().checked);
    EXPECT_EQ(a->childCount(), 0) << "nothing inside is announced apart";
    auto *other = QAccessible::queryAccessibleInterface(r.rail->row(QStringLiteral("tasks")));
    EXPECT_FALSE(other->state().checked);
}

TEST(ShellRailTest, TheFloatingLabelShowsOnHoverOrFocusAboveTheWindow)
{
    Rail r(ana());
    auto *row = r.rail->row(QStringLiteral("calendar"));
    // Sent straight to the row, so the test does not depend on where the real pointer is.
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QCoreApplication::sendEvent(row, &enter);
    NavLabel *label = row->floatingLabel();
    // The label exists just while it is wanted, so this must stop the test before the label is
    // used.
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Calendario"));
    EXPECT_EQ(label->parentWidget(), r.h.root.get()) << "in the window's overlay, above the rows";
    // Both points are in window coordinates: the label's left edge stands 6 pixels right of the
    // row's right edge, at the same middle height.
    EXPECT_EQ(labelLeftCentre(label), rowRightCentre(row, r.h.root.get()) + QPoint(6, 0)) << "beside its row";
    EXPECT_TRUE(label->testAttribute(Qt::WA_TransparentForMouseEvents));

    // Focus is added while the row is still hovered. The leave then takes the hover away and the
    // label must stay, because either reason is enough.
    row->setFocus(Qt::TabFocusReason);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(row, &leave);
    EXPECT_NE(row->floatingLabel(), nullptr) << "still focused";
    // Moving the focus to another row removes the last reason, so the label goes.
    r.rail->row(QStringLiteral("tasks"))->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(row->floatingLabel(), nullptr);
}

// The pointer goes from row to row: each label stands beside its own row, and only the row under
// the pointer shows one.
TEST(ShellRailTest, EachRowsLabelStandsBesideItAndOneAtATime)
{
    Rail r(ana());
    // Taken out of the layout, which would otherwise override the geometry set below. The window
    // is widened so that there is room for labels to the right of the rail.
    r.h.root->layout()->removeWidget(r.rail);
    r.h.root->resize(1200, 800);
    r.rail->setGeometry(0, 0, NavRail::railWidth, 800);
    // Counts of 250 and 7 put badges on the tasks and team rows, so label placement is checked
    // with badges present as well.
    r.rail->follow(r.h.state(), 250, 7);
    drainEvents();
    NavRailItem *previous = nullptr;
    auto rows = r.rail->findChildren<NavRailItem *>();
    // Ana's eight entries and the overview row make at least nine.
    ASSERT_GE(rows.size(), 9);
    for (NavRailItem *row : rows) {
        SCOPED_TRACE(row->label().toStdString());
        // The leave of the row before may come late or not at all.
        QEnterEvent enter(QPointF(20, 20), QPointF(20, 20), QPointF(row->mapToGlobal(QPoint(20, 20))));
        // No leave is sent to the row before, so this enter alone has to end that row's label.
        QCoreApplication::sendEvent(row, &enter);
        NavLabel *label = row->floatingLabel();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(labelLeftCentre(label), rowRightCentre(row, r.h.root.get()) + QPoint(6, 0));
        EXPECT_EQ(label->size(), label->sizeHint()) << "the whole name";
        if (previous) {
            EXPECT_EQ(previous->floatingLabel(), nullptr) << "the label of the row left behind went";
        }
        // Counts visible labels, not label objects, since a hidden one may still be a child of the
        // window.
        int shown = 0;
        for (NavLabel *l : r.h.root->findChildren<NavLabel *>())
            shown += l->isVisible();
        EXPECT_EQ(shown, 1);
        previous = row;
    }
    // After the loop this is the last row entered, and the size check above guarantees that there
    // is one.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(previous, &leave);
    for (NavLabel *l : r.h.root->findChildren<NavLabel *>())
        EXPECT_FALSE(l->isVisible()) << "off the rail, no label";
}

// The rail slides in under a resting pointer (the entrance, the window growing from the island):
// the label keeps beside its row, and a row that moved away from the pointer is no longer hovered.
TEST(ShellRailTest, TheFloatingLabelFollowsItsRowAndAMovedRowLeavesTheResting)
{
    Rail r(ana());
    // Freed from the layout so the test can place and move the rail itself.
    r.h.root->layout()->removeWidget(r.rail);
    r.h.root->resize(1200, 800);
    r.rail->setGeometry(490, 0, NavRail::railWidth, 800);
    drainEvents();
    auto *row = r.rail->row(QStringLiteral("team"));
    const QPoint centre = row->mapToGlobal(row->rect().center());
    // The real cursor is needed as well as the event: once the rail moves, the row has to be
    // judged against where the pointer actually rests.
    QCursor::setPos(centre);
    QEnterEvent enter(QPointF(row->rect().center()), QPointF(row->rect().center()), QPointF(centre));
    QCoreApplication::sendEvent(row, &enter);
    ASSERT_NE(row->floatingLabel(), nullptr);
    // Worked out anew at each call, so the expected position moves along with the row.
    auto labelX = [&] { return rowRightCentre(row, r.h.root.get()).x() + 6; };
    EXPECT_EQ(row->floatingLabel()->x(), labelX());

    // A shift of 40 pixels, from 490 to 530, small enough to keep the pointer inside the row. No
    // events are drained afterwards, so hover and label must be right as soon as move() returns.
    r.rail->move(530, 0);
    ASSERT_TRUE(row->isHovered()) << "the pointer is still over the row";
    EXPECT_EQ(row->floatingLabel()->x(), labelX()) << "the label moved with its row";

    // Now 530 pixels to the left, well clear of the pointer. No leave event is sent: the move
    // itself has to end the hover.
    r.rail->move(0, 0);
    EXPECT_FALSE(row->isHovered());
    EXPECT_EQ(row->floatingLabel(), nullptr);
    // The label widget still exists in the window after the row let go of it, but hidden.
    EXPECT_FALSE(r.h.root->findChild<NavLabel *>()->isVisible());
}

TEST(ShellRailTest, NoFloatingLabelBesideARowStillFadingIn)
{
    ShellHarness h(true);
    DesktopEntrance entrance;
    // Provided on the window before the rail is shown, so the rows find this entrance above them;
    // it stands at 0.2, early in its run.
    entrance.provideFor(h.root.get());
    entrance.setValue(0.2);
    auto *rail = h.show(new NavRail(*h.container, ana(), RailActions { [](ShellSection, const ShellItem &) { },
                                                                        [](ShellSection) { }, [] { } }),
        QSize(220, 800));
    auto *row = rail->row(QStringLiteral("team"));
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QCoreApplication::sendEvent(row, &enter);
    // The hover is remembered although no label appears. That is why reaching 1.0 below brings the
    // label up without a second enter event.
    ASSERT_TRUE(row->isHovered());
    EXPECT_EQ(row->floatingLabel(), nullptr) << "the row is not drawn yet";
    entrance.setValue(1.0);
    ASSERT_NE(row->floatingLabel(), nullptr) << "in place now";
    EXPECT_EQ(row->floatingLabel()->text(), QStringLiteral("Equipo"));
}

TEST(ShellRailTest, TheRowsScrollOnceTheyNoLongerFit)
{
    Rail r(ana());
    // The scroll area does not exist while the rows fit; it appears after the window shrinks to
    // 320.
    EXPECT_EQ(r.rail->findChild<QScrollArea *>(QStringLiteral("navRows")), nullptr) << "they fit in 800";
    r.h.root->resize(220, 320);
    // Lets the resize reach the rail before the scroll area is looked up.
    drainEvents();
    auto *scroll = r.rail->findChild<QScrollArea *>(QStringLiteral("navRows"));
    ASSERT_NE(scroll, nullptr);
    EXPECT_TRUE(scroll->isVisible());
    EXPECT_TRUE(scroll->isAncestorOf(r.rail->overviewRow())) << "the last row can be scrolled to";
    // Measured in window coordinates: with little height left, settings must still start below the
    // window's top edge.
    EXPECT_GT(r.rail->findChild<QWidget *>(QStringLiteral("nav-settings"))->mapTo(r.h.root.get(), QPoint()).y(), 0);
}
