/*
 * Builds the home page that fits the window's width and the account, and keeps its counters and
 * sales total current. The constructor, the width watcher and the show event all lead to choose(),
 * which makes either a DesktopHome or the scrolling page of buildPage() and puts it in place of
 * the one before. The tile grid and the business card each hold their own ContainerLink and update
 * themselves, so a new count does not rebuild the page. Clicks on tiles, card, chat and platform
 * button end in openItem(), which turns an item id into a selection in the shell controller.
 */
#include "features/home/presentation/HomeOverview.h"

#include "core/async/Scheduler.h"
#include "core/theme/AppPalette.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/FlowLayout.h"
#include "core/widgets/MaterialIcons.h"
#include "core/widgets/PlainLabel.h"
#include "core/widgets/QuickAccessTile.h"
#include "core/widgets/RoundedFill.h"
#include "core/widgets/WindowWidthWatcher.h"
#include "features/business/data/BusinessProviders.h"
#include "features/business/domain/Money.h"
#include "features/companion/domain/TimeOfDay.h"
#include "features/companion/presentation/KivoMascot.h"
#include "features/companion/presentation/MascotActor.h"
#include "features/home/presentation/DesktopHome.h"
#include "features/home/presentation/HomeWidgets.h"
#include "features/messages/application/ThreadController.h"
#include "features/shell/application/ShellController.h"
#include "features/shell/domain/ShellCatalogue.h"
#include "features/tasks/application/TasksController.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace kivo {

namespace {

// Shared by tileWidthFor(), heightForWidth() and place(): they must use the same gap, or the tiles
// would not fit the height reported to the layout.
constexpr int tileGap = 12;

// Zero is spelt out as "0 pendientes"; only a summary without a value gives no detail.
std::optional<QString> pendingDetail(const AsyncValue<TaskSummary> &s)
{
    if (!s.hasValue())
        return std::nullopt;
    const qint64 n = s.value().pending;
    return n == 1 ? QStringLiteral("1 pendiente") : QString::number(n) + QStringLiteral(" pendientes");
}

// Unlike the pending count, zero is left out: 0 gives no detail, 1 gives "1 sin leer" and 5 gives
// "5 sin leer".
std::optional<QString> unreadDetail(const AsyncValue<qint64> &s)
{
    if (!s.hasValue() || s.value() <= 0)
        return std::nullopt;
    return s.value() == 1 ? QStringLiteral("1 sin leer") : QString::number(s.value()) + QStringLiteral(" sin leer");
}

QPushButton *filledButton(const QString &icon, const QString &text, int iconSize, QWidget *parent)
{
    auto *b = new QPushButton(MaterialIcons::icon(icon, Qt::white, iconSize), text, parent);
    b->setProperty("kivoButton", QStringLiteral("filled"));
    b->setIconSize(QSize(iconSize, iconSize));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

} // namespace

// --- Tiles ----------------------------------------------------------------------------------------

HomeTileGrid::HomeTileGrid(
    ProviderContainer &container, std::vector<HomeTile> tiles, int columns, Open open, QWidget *parent)
    : QWidget(parent), m_link(container), m_tiles(std::move(tiles)), m_columns(std::max(1, columns)), m_open(std::move(open))
{
    setObjectName(QStringLiteral("homeTiles"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Both lists run parallel to m_tiles and need their full length before the loop: setDetail()
    // indexes them, and place() walks all slots, skipping those still nullptr.
    m_details.resize(m_tiles.size());
    m_widgets.resize(m_tiles.size(), nullptr);
    // Only a tile that shows a counter asks for it. Each tile is made once, with the count known now.
    for (std::size_t i = 0; i < m_tiles.size(); ++i) {
        std::optional<QString> detail;
        if (m_tiles[i].id == QLatin1String("tasks.all")) {
            // The watcher keeps the tile's index, which stays right because m_tiles is neither
            // reordered nor resized after construction.
            m_link.watch(taskSummaryProvider, [this, i](const AsyncValue<TaskSummary> &s) { setDetail(i, pendingDetail(s)); });
            detail = pendingDetail(m_link.read(taskSummaryProvider));
        } else if (m_tiles[i].id == QLatin1String("messages.inbox")) {
            m_link.watch(unreadMessagesProvider, [this, i](const AsyncValue<qint64> &s) { setDetail(i, unreadDetail(s)); });
            detail = unreadDetail(m_link.read(unreadMessagesProvider));
        }
        // If a watcher has run by now, the tile exists with the count it brought, and the value
        // read here is not put over it. A tile without a counter is made here with no detail.
        if (!m_widgets[i])
            setDetail(i, detail);
    }
}

std::vector<QuickAccessTile *> HomeTileGrid::tiles() const
{
    return m_widgets;
}

// Takes the gaps off the width, shares the rest equally and rounds down to whole pixels: 728 in 3
// columns gives (728 - 24) / 3 = 234.67, so 234. Below 40 a tile shrinks no further, and the row
// then runs past the right edge.
qreal HomeTileGrid::tileWidthFor(int width) const
{
    return std::max<qreal>(40, std::floor((width - (m_columns - 1) * tileGap) / qreal(m_columns)));
}

void HomeTileGrid::setDetail(std::size_t index, std::optional<QString> detail)
{
    // The widget is tested too: a tile not made yet has an empty detail slot, so comparing details
    // alone would return here for a tile without a counter and never create it.
    if (m_widgets[index] && m_details[index] == detail)
        return;
    m_details[index] = detail;
    // The tile takes its subtitle when made: a new count makes a new tile in the same place.
    const HomeTile &t = m_tiles[index];
    // Before the first layout the grid's own width says little, so at least 200 is assumed;
    // place() below sets the width that the grid really has.
    auto *tile = new QuickAccessTile(t.icon, t.label, tileWidthFor(std::max(width(), 200)), detail.value_or(QString()), this);
    tile->setObjectName(QStringLiteral("tile:") + t.id);
    connect(tile, &QAbstractButton::clicked, this, [this, id = t.id] {
        if (m_open)
            m_open(id);
    });
    // The old tile is hidden at once but deleted only from the event loop, so a count that changes
    // while its click is still being handled does not destroy the sender.
    if (QuickAccessTile *old = m_widgets[index]) {
        tile->setGeometry(old->geometry());
        old->hide();
        old->deleteLater();
    }
    m_widgets[index] = tile;
    tile->show();
    place();
}

int HomeTileGrid::heightForWidth(int width) const
{
    // Without this the formula below would give no rows and one negative gap, a height of -12.
    if (m_tiles.empty())
        return 0;
    // Division rounded up: 5 tiles in 3 columns give (5 + 2) / 3 = 2 rows, with one gap between
    // them. The constructor holds m_columns at 1 or more, so it never divides by zero.
    const int rows = int((m_tiles.size() + std::size_t(m_columns) - 1) / std::size_t(m_columns));
    return rows * QuickAccessTile::heightFor(tileWidthFor(width)) + (rows - 1) * tileGap;
}

QSize HomeTileGrid::sizeHint() const
{
    const int w = std::max(width(), 320);
    return { w, heightForWidth(w) };
}

// The minimum width of 0 lets the window narrow freely, while the height keeps room for all rows
// at the present width, taken as at least 200.
QSize HomeTileGrid::minimumSizeHint() const
{
    return { 0, heightForWidth(std::max(width(), 200)) };
}

void HomeTileGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

// Gives each existing tile its width and position from the grid's current width. It runs after a
// resize and after a tile is replaced, and may run while the constructor is still filling the
// slots.
void HomeTileGrid::place()
{
    const qreal w = tileWidthFor(width());
    const int h = QuickAccessTile::heightFor(w);
    for (std::size_t i = 0; i < m_widgets.size(); ++i) {
        QuickAccessTile *tile = m_widgets[i];
        if (!tile)
            continue;
        if (tile->tileWidth() != w)
            tile->setTileWidth(w);
        // Tiles fill row by row: in 3 columns, index 4 lands in column 1 of row 1, and with tiles
        // 234 wide its left edge is at 1 * (234 + 12) = 246.
        const int col = int(i % std::size_t(m_columns));
        const int row = int(i / std::size_t(m_columns));
        tile->move(int(std::lround(col * (w + tileGap))), row * (h + tileGap));
    }
}

// --- Business card --------------------------------------------------------------------------------

HomeBusinessCard::HomeBusinessCard(
    ProviderContainer &container, std::function<void()> onRecordSale, std::function<void()> onReports, QWidget *parent)
    : QWidget(parent), m_link(container)
{
    setObjectName(QStringLiteral("homeBusinessCard"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    column->addWidget(new ThemedText(QStringLiteral("Ventas del mes"), textStyle(TextStyle::bodySmall), ThemedText::Tone::muted, this));
    column->addSpacing(4);
    m_amount = new ThemedText(QStringLiteral("—"), textStyle(TextStyle::headlineMedium, 800), ThemedText::Tone::text, this);
    m_amount->setObjectName(QStringLiteral("salesAmount"));
    m_amount->setWordWrap(false);
    column->addWidget(m_amount);
    column->addSpacing(12);
    auto *buttons = new QWidget(this);
    auto *flow = new FlowLayout(buttons, 8, 8);
    flow->setAlignEnd(false);
    flow->setContentsMargins(0, 0, 0, 0);
    auto *sale = filledButton(QStringLiteral("add"), QStringLiteral("Registrar venta"), 18, buttons);
    auto *reports = new QPushButton(QStringLiteral("Ver reportes"), buttons);
    reports->setProperty("kivoButton", QStringLiteral("text"));
    reports->setCursor(Qt::PointingHandCursor);
    flow->addWidget(sale);
    flow->addWidget(reports);
    column->addWidget(buttons);
    // Either callback may be empty; its button then does nothing.
    connect(sale, &QPushButton::clicked, this, [onRecordSale] {
        if (onRecordSale)
            onRecordSale();
    });
    connect(reports, &QPushButton::clicked, this, [onReports] {
        if (onReports)
            onReports();
    });
    // One lambda serves both the later changes and the first fill below, so the amount is
    // formatted the same way in both. When the summary has no value, the dash comes back in place
    // of the last amount.
    auto follow = [this](const AsyncValue<BusinessSummary> &s) {
        m_amount->setText(s.hasValue() ? formatMoney(s.value().salesTotal) : QStringLiteral("—"));
    };
    m_link.watch(businessSummaryProvider, follow);
    follow(m_link.read(businessSummaryProvider));
}

QString HomeBusinessCard::amountText() const
{
    return m_amount->text();
}

void HomeBusinessCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const AppPalette colors = AppPalette::of(this);
    paintOutlinedBox(p, rect(), colors.surface, colors.border, 18);
}

// --- Overview -------------------------------------------------------------------------------------

HomeOverview::HomeOverview(ProviderContainer &container, Account account, QWidget *parent)
    : QWidget(parent), m_link(container), m_account(std::move(account))
{
    setObjectName(QStringLiteral("homeOverview"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_watcher = std::make_unique<WindowWidthWatcher>(this, [this] { choose(); });
    // Made inside its window, the page is built now for the width it is shown at; the screen around
    // it then sees the page's own scroll area and adds none.
    if (parent)
        choose();
}

// Defined here because the header only declares WindowWidthWatcher, and the unique_ptr needs the
// complete type to delete it.
HomeOverview::~HomeOverview() = default;

DesktopHome *HomeOverview::desktopHome() const
{
    return m_shape == Shape::desktop ? qobject_cast<DesktopHome *>(m_page.data()) : nullptr;
}

// Catches up on a width change that choose() put off while the page was hidden. Qt already counts
// the widget as visible when this event arrives, so the rebuild is not refused.
void HomeOverview::showEvent(QShowEvent *event)
{
    choose();
    QWidget::showEvent(event);
}

HomeOverview::Shape HomeOverview::shapeFor(int windowWidth) const
{
    // Width is tested before the account, so a narrow window gets the compact page whoever is
    // signed in.
    if (windowWidth < compactBelow)
        return Shape::compact;
    const bool platform = m_account.experience == QLatin1String("platform");
    if (!platform && !m_account.can(QStringLiteral("business.manage")))
        return Shape::desktop;
    return Shape::wide;
}

void HomeOverview::choose()
{
    // The first call builds even while hidden, as m_built is still false. After that a rebuild
    // needs both a different shape and a visible widget: going from 700 to 900 pixels changes
    // nothing, from 700 to 600 it does.
    const Shape shape = shapeFor(WindowWidthWatcher::windowWidth(this));
    // A hidden page waits until it is shown again (a shell on its way out never rebuilds).
    if (m_built && (shape == m_shape || !isVisible()))
        return;
    // Recorded before the page is built, so a nested call for the same width returns at the test
    // above instead of building a second page.
    m_built = true;
    m_shape = shape;
    QWidget *next = nullptr;
    if (shape == Shape::desktop) {
        QPointer<HomeOverview> self(this);
        next = new DesktopHome(m_link.container(), m_account, [self](const QString &id) {
            if (self)
                self->openItem(id);
        });
    } else {
        next = buildPage(shape == Shape::compact);
    }
    // Deleting the old page also clears the QPointers to its parts, which is how tileGrid(),
    // greeting() and the others become nullptr on the desktop home. Pointers that buildPage() has
    // just set to new parts are not affected.
    if (m_page) {
        layout()->replaceWidget(m_page, next);
        delete m_page.data();
    } else {
        layout()->addWidget(next);
    }
    m_page = next;
}

// Stacks header, chat entry, business card, platform button and tiles in a centred column at most
// 760 wide, leaving out what the account may not use. It stores the parts in the members and
// returns the scroll area for choose() to place.
QWidget *HomeOverview::buildPage(bool compact)
{
    // Built where it is shown: a tree moved into the window afterwards is styled all over again.
    const CentredScroll page = centredScroll(760, QMargins(16, 16, 16, 16), this);
    page.scroll->setObjectName(QStringLiteral("overviewPage"));
    QWidget *column = page.column;
    column->setObjectName(QStringLiteral("overviewColumn"));
    auto *v = new QVBoxLayout(column);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    // Header: greeting and subtitle beside the mascot.
    auto *greetingColumn = new QWidget(column);
    auto *g = new QVBoxLayout(greetingColumn);
    g->setContentsMargins(0, 0, 0, 0);
    g->setSpacing(0);
    m_greeting = new PlainLabel(PlainLabel::Lines::wrap, greetingColumn);
    m_greeting->setObjectName(QStringLiteral("greeting"));
    m_greeting->setFont(textStyle(compact ? TextStyle::headlineSmall : TextStyle::headlineMedium, 800));
    m_greeting->setPieces(QStringLiteral("¡Hola, %1!"), { greetingNameOf(m_account.displayName) }, PlainLabel::Marks::whereNeeded);
    g->addWidget(m_greeting);
    g->addSpacing(4);
    m_subtitle = new ThemedText(homeSubtitleFor(m_account), textStyle(TextStyle::bodyMedium), ThemedText::Tone::muted, greetingColumn);
    m_subtitle->setObjectName(QStringLiteral("subtitle"));
    g->addWidget(m_subtitle);
    // The expression comes from the hour at which the page is built.
    m_mascot = new MascotActor(timeOfDayExpression(Scheduler::current().now()), compact ? 104 : 180, column);
    // The page under it stands still while it loops: its frames need not repaint the page.
    m_mascot->mascot()->setCoversBackdrop(true);
    // The compact header puts the text first and the small mascot at its right; the wide one
    // starts with the large mascot and a gap of 16.
    auto *header = new QHBoxLayout;
    header->setSpacing(0);
    if (compact) {
        header->addWidget(greetingColumn, 1, Qt::AlignVCenter);
        header->addWidget(m_mascot, 0, Qt::AlignVCenter);
    } else {
        header->addWidget(m_mascot, 0, Qt::AlignVCenter);
        header->addSpacing(16);
        header->addWidget(greetingColumn, 1, Qt::AlignVCenter);
    }
    v->addLayout(header);
    v->addSpacing(16);

    // The handlers hold a guarded pointer, so a copy of them called after this widget is gone does
    // nothing.
    QPointer<HomeOverview> self(this);
    auto open = [self](const QString &id) {
        if (self)
            self->openItem(id);
    };
    if (sectionVisibleTo(ShellSection::chat, m_account)) {
        auto *chat = new ChatPill(16, 14, 8, column);
        chat->setObjectName(QStringLiteral("chatEntry"));
        connect(chat, &QAbstractButton::clicked, this, [open] { open(QStringLiteral("chat.main")); });
        m_chat = chat;
        v->addWidget(chat);
        v->addSpacing(16);
    }
    if (m_account.can(QStringLiteral("business.manage"))) {
        m_card = new HomeBusinessCard(m_link.container(), [open] { open(QStringLiteral("business.sales")); },
            [open] { open(QStringLiteral("business.summary")); }, column);
        v->addWidget(m_card);
        v->addSpacing(16);
    }
    if (m_account.experience == QLatin1String("platform") && sectionVisibleTo(ShellSection::platform, m_account)) {
        auto *platform = filledButton(QStringLiteral("admin_panel_settings"), QStringLiteral("Abrir la plataforma"), 18, column);
        platform->setObjectName(QStringLiteral("platformButton"));
        connect(platform, &QPushButton::clicked, this, [open] { open(QStringLiteral("platform.companies")); });
        m_platform = platform;
        // The stretch takes the spare width, so the button keeps its natural size at the left.
        auto *row = new QHBoxLayout;
        row->addWidget(platform);
        row->addStretch(1);
        v->addLayout(row);
    }
    // Tiles whose item cannot be opened are dropped here, as a click on them would do nothing.
    std::vector<HomeTile> tiles;
    for (const HomeTile &t : homeTilesFor(m_account))
        if (canOpen(t.id))
            tiles.push_back(t);
    if (!tiles.empty()) {
        // Up to 4 tiles stand in one row of the wide page; 5 or more go in threes, so 5 make rows
        // of 3 and 2. The count is read before the list is moved into the grid.
        const int columns = compact ? 2 : tiles.size() <= 4 ? 4 : 3;
        // Chat entry and card add their own space below, the platform row does not; it is added
        // only when tiles follow.
        if (m_platform)
            v->addSpacing(16);
        m_grid = new HomeTileGrid(m_link.container(), std::move(tiles), columns, open, column);
        v->addWidget(m_grid);
    }
    // Keeps the content at the top when it is shorter than the window.
    v->addStretch(1);
    return page.scroll;
}

void HomeOverview::openItem(const QString &id)
{
    const auto location = locateVisibleItem(m_account, id);
    if (!location)
        return;
    m_link.notifier(shellControllerProvider)->selectItem(location->section, *location->item);
}

// Uses the same lookup as openItem(), so a tile that is shown is one whose click leads somewhere.
bool HomeOverview::canOpen(const QString &id) const
{
    return locateVisibleItem(m_account, id).has_value();
}

} // namespace kivo
