/*
 * Builds the assistant's home page: a header with a status line, a chat beneath it and a notice
 * bar floating over the chat. A status change leads to followStatus, which reads the provider
 * again and sets the status line and the banner together. The chat section reports back through
 * callbacks: a conversation id is kept in m_conversation, and a refusal becomes a local notice,
 * held in m_localNotices and handed to the bar. Opening another conversation replaces the whole
 * chat section. buildPage has to run before anything touches the status line, banner or bar;
 * platform accounts skip it and get only a greeting.
 */
#include "features/assistant/presentation/AssistantHome.h"

#include "core/async/Launch.h"
#include "core/async/Scheduler.h"
#include "core/theme/AppPalette.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/DialogHost.h"
#include "core/widgets/MaterialIcons.h"
#include "core/widgets/NoticeBanner.h"
#include "core/widgets/PlainLabel.h"
#include "core/widgets/QuickAccessTile.h"
#include "features/assistant/data/AssistantChat.h"
#include "features/assistant/data/AssistantSettingsApi.h"
#include "features/assistant/presentation/ChatSection.h"
#include "features/assistant/presentation/HistorySheet.h"
#include "features/assistant/presentation/SmartNoticeBar.h"
#include "features/companion/domain/TimeOfDay.h"
#include "features/companion/presentation/MascotActor.h"
#include "features/shell/application/ShellController.h"
#include "features/shell/domain/ShellCatalogue.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

namespace kivo {

namespace {

constexpr int chatMaxWidth = 680;
// Caps both the status banner and the floating bar, so the two come out equally wide.
constexpr int noticeMaxWidth = 640;
constexpr std::chrono::seconds localNoticeStay { 7 };

// A one-pixel rule; the colour is read from the palette at each paint, so a theme change needs
// only a repaint.
class Divider : public QWidget
{
public:
    explicit Divider(QWidget *parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), AppPalette::of(this).border); }
};

// A line of our own text in the theme's muted colour, centred and wrapping.
class MutedText : public QLabel
{
public:
    MutedText(const QString &text, QWidget *parent) : QLabel(text, parent)
    {
        // Plain text keeps the label's own measuring in line with paintEvent, which draws the
        // string literally and would show any markup as characters.
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setAlignment(Qt::AlignHCenter);
    }

protected:
    // Draws the text by hand instead of through QLabel, so the muted colour comes from the current
    // palette. Size and wrapping height still come from QLabel, which is why alignment and word
    // wrap are set on the label and repeated here.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setPen(AppPalette::of(this).mutedText);
        p.setFont(font());
        p.drawText(contentsRect(), int(alignment()) | Qt::TextWordWrap, text());
    }
};

// Tiles in rows that wrap, each row centred.
class CentredTiles : public QWidget
{
public:
    static constexpr int gap = 8;
    explicit CentredTiles(QWidget *parent = nullptr) : QWidget(parent)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    // Takes the tile as a child and tells the surrounding layout that the size has changed. It
    // doesn't position the tile: that happens in resizeEvent.
    void add(QWidget *tile)
    {
        tile->setParent(this);
        m_tiles.push_back(tile);
        updateGeometry();
    }
    const std::vector<QWidget *> &tiles() const { return m_tiles; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(width, false); }
    // Prefers one row holding all the tiles: two tiles 92 wide give 92 + 8 + 92 = 192. With no
    // tiles the width is 0, and arrange is asked with 1 and answers 0.
    QSize sizeHint() const override
    {
        int w = 0;
        for (QWidget *t : m_tiles)
            w += t->sizeHint().width() + (w ? gap : 0);
        return QSize(w, arrange(std::max(w, 1), false));
    }
    // Lets the layout make this narrower than a single row, which is what causes the tiles to
    // wrap.
    QSize minimumSizeHint() const override { return QSize(0, 0); }

protected:
    // The only place that moves tiles; the size queries run the same arrangement with apply false,
    // so measured and real heights agree.
    void resizeEvent(QResizeEvent *) override { arrange(width(), true); }

private:
    // Lays the tiles out in rows of width; the height they take.
    int arrange(int width, bool apply) const
    {
        // Each turn of the outer loop measures one row, from i up to but not including end, and
        // places it if asked. With tiles 92 wide and a width of 300, three fit (92, 192, 292) and
        // a fourth would need 392, so it starts the next row.
        int y = 0;
        size_t i = 0;
        while (i < m_tiles.size()) {
            size_t end = i;
            int rowWidth = 0;
            int rowHeight = 0;
            while (end < m_tiles.size()) {
                const QSize s = m_tiles[end]->sizeHint();
                const int next = rowWidth + (end > i ? gap : 0) + s.width();
                // The first tile of a row is accepted even when it is wider than the row. Without
                // the end > i test, such a tile would leave end equal to i and the outer loop
                // would never finish.
                if (end > i && next > width)
                    break;
                rowWidth = next;
                rowHeight = std::max(rowHeight, s.height());
                ++end;
            }
            if (apply) {
                // Three tiles of 92 in 300 take 292, so the row starts at 4. A tile wider than the
                // row starts at 0 and not at a negative position.
                int x = std::max(0, (width - rowWidth) / 2);
                for (size_t k = i; k < end; ++k) {
                    const QSize s = m_tiles[k]->sizeHint();
                    m_tiles[k]->setGeometry(x, y, s.width(), s.height());
                    x += s.width() + gap;
                }
            }
            y += rowHeight + gap;
            i = end;
        }
        // Takes off the gap added after the last row: two rows 80 high give 88 + 88 - 8 = 168.
        // With no tiles, the clamp turns -8 into 0.
        return std::max(0, y - gap);
    }

    std::vector<QWidget *> m_tiles;
};

// The text before the first blank of the trimmed name.
QString firstWord(const QString &name)
{
    // Trimming first keeps a leading blank from giving an empty word: "  Ana María" gives "Ana". A
    // name with no inner blank comes back whole, and an empty one stays empty.
    const QString trimmed = name.trimmed();
    for (qsizetype i = 0; i < trimmed.size(); ++i)
        if (trimmed.at(i).isSpace())
            return trimmed.left(i);
    return trimmed;
}

// Centres a widget in a row, at most maxWidth wide.
QHBoxLayout *centred(QWidget *w, int maxWidth)
{
    auto *row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    // The stretches of 0 yield to the widget's 1 until it reaches its maximum, then share what is
    // left: a row of 1000 with a maximum of 640 leaves 180 on each side. The returned layout has
    // no parent, so the caller must add it to another layout.
    row->addStretch(0);
    w->setMaximumWidth(maxWidth);
    row->addWidget(w, 1);
    row->addStretch(0);
    return row;
}

} // namespace

// --- Status line ----------------------------------------------------------------------------------

AssistantStatusLine::AssistantStatusLine(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("assistantStatus"));
    setFont(textStyle(TextStyle::bodySmall));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The text is painted by this widget and no child label holds it, so the accessible name has
    // to be set here and again in setKind.
    setAccessibleName(text());
}

void AssistantStatusLine::setKind(Kind kind)
{
    m_kind = kind;
    setAccessibleName(text());
    update();
}

QString AssistantStatusLine::text() const
{
    switch (m_kind) {
    case Kind::connecting:
        return QStringLiteral("Conectando…");
    case Kind::unavailable:
        return QStringLiteral("No disponible");
    case Kind::online:
        break;
    }
    return QStringLiteral("En línea");
}

QSize AssistantStatusLine::sizeHint() const
{
    // The 14 pixels are the dot, 8 wide, and a gap of 6 before the text; paintEvent uses the same
    // offset, so the two must change together.
    return QSize(14 + fontMetrics().horizontalAdvance(text()), fontMetrics().height());
}

QSize AssistantStatusLine::minimumSizeHint() const
{
    // Only the dot's share is demanded: in a narrow header the text is shortened with an ellipsis
    // when painted.
    return QSize(14, fontMetrics().height());
}

void AssistantStatusLine::paintEvent(QPaintEvent *)
{
    const AppPalette colors = AppPalette::of(this);
    const QColor colour = m_kind == Kind::online ? colors.success
        : m_kind == Kind::unavailable            ? colors.warning
                                                 : colors.mutedText;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // Centres the dot vertically: in a height of 20 it runs from 6 to 14.
    p.drawEllipse(QRectF(0, height() / 2.0 - 4, 8, 8));
    p.setPen(colour);
    const QRect textRect = rect().adjusted(14, 0, 0, 0);
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
        fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width()));
}

// --- Home -----------------------------------------------------------------------------------------

AssistantHome::AssistantHome(ProviderContainer &container, Account account, QWidget *parent)
    : QWidget(parent), m_link(container), m_account(std::move(account))
{
    setObjectName(QStringLiteral("assistantHome"));
    if (m_account.experience == QLatin1String("platform")) {
        // The platform's administrators get the greeting alone.
        auto *column = new QVBoxLayout(this);
        column->addStretch(1);
        column->addWidget(buildHero(false, false));
        column->addStretch(1);
        return;
    }
    // Creates the status line and banner that followStatus uses without a null check, so it must
    // come before the watch. The direct call afterwards shows the present status without waiting
    // for a change.
    buildPage();
    m_link.watch(assistantStatusProvider, [this](const AsyncValue<AssistantStatus> &) { followStatus(); });
    followStatus();
}

AssistantHome::~AssistantHome() = default;

// Gives the banner text for a known reason. A missing reason equals none of the strings, so it
// ends at nullopt like an unknown one, and followStatus then hides the banner.
std::optional<QString> AssistantHome::bannerFor(const std::optional<QString> &reason)
{
    if (reason == QLatin1String("not_configured"))
        return QStringLiteral("La inteligencia artificial de KIVO está pendiente de activación.");
    if (reason == QLatin1String("disabled"))
        return QStringLiteral("Tu empresa tiene desactivado el asistente.");
    if (reason == QLatin1String("limit_reached"))
        return QStringLiteral("Tu empresa alcanzó el límite mensual del asistente.");
    return std::nullopt;
}

// Turns a refusal into a notice whose key depends on its code alone, so a repeat can replace the
// earlier one. "assistant_rate_limited" gives the key "local:assistant_rate_limited", important,
// with no upgrade; "assistant_limit_reached" is critical with an upgrade. A refusal without a code
// counts as "plan": critical, no upgrade.
SmartNotice AssistantHome::planNoticeFor(const ChatUnavailable &failure)
{
    const QString code = failure.code().value_or(QStringLiteral("plan"));
    SmartNotice n;
    n.key = QStringLiteral("local:") + code;
    n.priority = (code == QLatin1String("assistant_rate_limited")
                     || code == QLatin1String("assistant_concurrent_limit"))
        ? NoticePriority::important
        : NoticePriority::critical;
    n.text = failure.message();
    n.upgrade = code == QLatin1String("assistant_limit_reached")
        || code == QLatin1String("plan_feature_unavailable");
    n.autoDismiss = true;
    n.fromServer = false;
    return n;
}

void AssistantHome::buildPage()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QHBoxLayout();
    header->setContentsMargins(16, 10, 12, 10);
    header->setSpacing(12);
    header->addWidget(new MascotActor(MascotExpression::content, 44, this));
    auto *titles = new QVBoxLayout();
    titles->setSpacing(2);
    auto *name = new QLabel(QStringLiteral("KIVO"), this);
    name->setFont(textStyle(TextStyle::titleMedium, 700));
    titles->addWidget(name);
    m_status = new AssistantStatusLine(this);
    titles->addWidget(m_status);
    header->addLayout(titles, 1);
    auto *history = new QPushButton(QStringLiteral("Historial"), this);
    history->setObjectName(QStringLiteral("historyButton"));
    history->setProperty("kivoButton", QStringLiteral("text"));
    history->setIcon(MaterialIcons::icon(QStringLiteral("history"), AppPalette::of(this).accent, 20));
    history->setCursor(Qt::PointingHandCursor);
    // Reached with Tab; a click leaves the focus where it was, so closing the sheet gives it back
    // there instead of ringing the button. Opened from the keyboard, the focus comes back to it.
    history->setFocusPolicy(Qt::TabFocus);
    connect(history, &QPushButton::clicked, this, &AssistantHome::showHistory);
    m_historyButton = history;
    header->addWidget(history, 0, Qt::AlignVCenter);
    column->addLayout(header);
    column->addWidget(new Divider(this));

    m_chatArea = new QWidget(this);
    m_chatArea->setObjectName(QStringLiteral("chatArea"));
    auto *area = new QVBoxLayout(m_chatArea);
    area->setContentsMargins(0, 8, 0, 0);
    area->setSpacing(8);
    m_banner = new NoticeBanner(QString(), m_chatArea);
    m_banner->setObjectName(QStringLiteral("statusBanner"));
    m_banner->hide();
    auto *bannerRow = centred(m_banner, noticeMaxWidth);
    // These side margins match the 32 pixels placeBar takes off, so the banner and the bar line
    // up.
    bannerRow->setContentsMargins(16, 0, 16, 0);
    area->addLayout(bannerRow);
    // A lasting place in the layout for the chat: buildChat puts each new section here, in the
    // same spot as the one before.
    m_chatSlot = new QVBoxLayout();
    m_chatSlot->setContentsMargins(0, 0, 0, 0);
    auto *chatRow = new QHBoxLayout();
    chatRow->addStretch(0);
    chatRow->addLayout(m_chatSlot, 1);
    chatRow->addStretch(0);
    area->addLayout(chatRow, 1);
    column->addWidget(m_chatArea, 1);

    // A child of the chat area but in none of its layouts, so placeBar has to set its geometry
    // whenever the area, the chat or the bar's own height changes.
    m_bar = new SmartNoticeBar(m_link.container(), m_chatArea);
    m_bar->setAutoDismissAfter(localNoticeStay);
    m_bar->setOnDismissLocal([this](const SmartNotice &n) { dismissLocal(n); });
    // Without this permission no upgrade handler is given to the bar, even for notices that carry
    // the upgrade flag.
    if (m_account.can(QStringLiteral("plan.manage")))
        m_bar->setOnUpgrade([this] { openPlan(); });
    connect(m_bar, &SmartNoticeBar::heightChanged, this, &AssistantHome::placeBar);
    m_chatArea->installEventFilter(this);
    // Comes last because it needs the chat area, the slot and the bar.
    buildChat();
}

void AssistantHome::buildChat()
{
    // The old section goes at once: an answer still on its way then finds nothing to tell.
    delete m_chat;
    m_chat = nullptr;
    ChatSectionOptions options;
    // With no id the section starts without a conversation; otherwise it is told which one to
    // open.
    options.conversationId = m_conversation;
    options.onConversation = [this](const QString &id) {
        // The section keeps its state: only what the next history shows changes.
        m_conversation = id;
        m_link.container().invalidate(conversationsListProvider);
    };
    QPointer<AssistantHome> self(this);
    options.onUnavailable = [self](const ChatUnavailable &failure) {
        if (self)
            self->planNotice(failure);
    };
    // Given as functions, so the section can ask for a fresh hero with other busy or compact
    // values. The widgets they return have no parent, and whoever calls must take them over.
    options.home = HomeChatContent {
        [this](bool busy, bool compact) { return buildHero(busy, compact); },
        [this] { return buildQuickAccess(); },
    };
    m_chat = new ChatSection(m_link.container(), std::move(options), m_chatArea);
    m_chat->setMaximumWidth(chatMaxWidth);
    m_chatSlot->addWidget(m_chat);
    // The filter belongs to one section object, so each rebuilt section needs it installed again.
    m_chat->installEventFilter(this);
    // The new section is a later sibling and would otherwise be stacked over the bar.
    m_bar->raise();
    placeBar();
}

QWidget *AssistantHome::buildHero(bool busy, bool compact)
{
    auto *hero = new QWidget();
    hero->setObjectName(QStringLiteral("assistantHero"));
    auto *column = new QVBoxLayout(hero);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // The face is chosen once, when the hero is built: a busy hero thinks, an idle one follows the
    // scheduler's clock. Later changes need a new hero.
    const MascotExpression face = busy ? MascotExpression(MascotExpression::thinking)
                                       : timeOfDayExpression(Scheduler::current().now());
    column->addWidget(new MascotActor(face, compact ? 84 : 190, hero), 0, Qt::AlignHCenter);
    if (!compact) {
        auto *greeting = new PlainLabel(PlainLabel::Lines::wrap, hero);
        greeting->setObjectName(QStringLiteral("heroGreeting"));
        greeting->setPieces(QStringLiteral("¡Hola, %1!"), { firstWord(m_account.displayName) });
        greeting->setFont(textStyle(TextStyle::headlineSmall, 700));
        greeting->setAlignment(Qt::AlignHCenter);
        column->addWidget(greeting);
        auto *tagline = new MutedText(m_account.isPersonal()
                ? QStringLiteral("Tu asistente inteligente, siempre contigo.")
                : QStringLiteral("Tu asistente inteligente empresarial"),
            hero);
        tagline->setObjectName(QStringLiteral("heroTagline"));
        tagline->setFont(textStyle(TextStyle::bodyMedium));
        column->addWidget(tagline);
    }
    hero->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return hero;
}

QWidget *AssistantHome::buildQuickAccess()
{
    auto *tiles = new CentredTiles();
    tiles->setObjectName(QStringLiteral("quickAccess"));
    for (ShellSection section : { ShellSection::tasks, ShellSection::calendar, ShellSection::business,
             ShellSection::team, ShellSection::more }) {
        // Sections this account may not see get no tile; the others keep the order of the list.
        if (!sectionVisibleTo(section, m_account))
            continue;
        auto *tile = new QuickAccessTile(sectionIcon(section), sectionLabel(section), 92, QString(), tiles);
        tile->setObjectName(QStringLiteral("tile_") + sectionName(section));
        connect(tile, &QAbstractButton::clicked, this, [this, section] {
            // The items are looked up at the click, and the first one is opened. An empty list
            // must be checked, since front() on it is undefined.
            const auto items = itemsFor(section, m_account);
            if (!items.empty())
                m_link.notifier(shellControllerProvider)->selectItem(section, *items.front());
        });
        tiles->add(tile);
    }
    return tiles;
}

void AssistantHome::followStatus()
{
    const AsyncValue<AssistantStatus> status = m_link.read(assistantStatusProvider);
    // An error counts as no value, even if an older one is still held, so the line shows
    // "Conectando…" and the banner is hidden.
    const AssistantStatus *loaded = status.hasError() ? nullptr : status.valueOrNull();
    if (!loaded)
        m_status->setKind(AssistantStatusLine::Kind::connecting);
    else
        m_status->setKind(
            loaded->available ? AssistantStatusLine::Kind::online : AssistantStatusLine::Kind::unavailable);
    const std::optional<QString> banner = loaded ? bannerFor(loaded->reason) : std::nullopt;
    if (banner)
        m_banner->setMessage(*banner);
    m_banner->setVisible(banner.has_value());
    placeBar();
}

void AssistantHome::planNotice(const ChatUnavailable &failure)
{
    const SmartNotice notice = planNoticeFor(failure);
    // Drops an earlier notice with the same key, so repeated refusals don't pile up and the newest
    // goes to the end of the list.
    std::erase_if(m_localNotices, [&](const SmartNotice &n) { return n.key == notice.key; });
    m_localNotices.push_back(notice);
    m_bar->setLocalNotices(m_localNotices);
}

void AssistantHome::dismissLocal(const SmartNotice &notice)
{
    // Removing it from the page's own list matters too: otherwise the next planNotice would hand
    // the dismissed notice back to the bar.
    std::erase_if(m_localNotices, [&](const SmartNotice &n) { return n.key == notice.key; });
    m_bar->setLocalNotices(m_localNotices);
}

void AssistantHome::openConversation(std::optional<QString> id)
{
    m_conversation = std::move(id);
    ++m_chatKey;
    buildChat();
}

void AssistantHome::conversationDeleted(std::optional<QString> id)
{
    // A deletion without an id, or of the open conversation, starts an empty chat. Deleting
    // another conversation leaves the current chat untouched.
    if (!id || id == m_conversation)
        openConversation(std::nullopt);
}

void AssistantHome::showHistory()
{
    const HistoryContentFactory factory = m_link.read(historyContentProvider);
    QPointer<AssistantHome> self(this);
    // The choice closes the sheet, which exists only once its content has been built.
    auto sheetRef = std::make_shared<QPointer<HistorySheet>>();
    // The first callback closes the sheet with the chosen id; the second reports a deletion and
    // leaves the sheet open. Both may run after their target is gone, hence the guarded pointers.
    QWidget *content = factory(
        m_link.container(), m_conversation,
        [sheetRef](std::optional<QString> id) {
            if (*sheetRef)
                DialogHost::done(*sheetRef, QVariant::fromValue(HistoryChoice { std::move(id) }));
        },
        [self](std::optional<QString> id) {
            if (self)
                self->conversationDeleted(std::move(id));
        });
    auto *sheet = new HistorySheet(content);
    *sheetRef = sheet;
    DialogHost *host = DialogHost::of(this);
    launch([self, host, sheet]() -> QCoro::Task<> {
        // The page may be destroyed while the sheet is open, so self is checked after the wait. No
        // choice keeps the current chat; a choice without an id starts a new one.
        const std::optional<HistoryChoice> choice = co_await host->showFor<HistoryChoice>(sheet);
        if (self && choice)
            self->openConversation(choice->conversationId);
    });
}

void AssistantHome::openPlan()
{
    // Searches only the settings items this account has; if the plan item isn't among them,
    // nothing happens.
    for (const ShellItem *item : itemsFor(ShellSection::settings, m_account)) {
        if (item->id == QLatin1String("settings.plan")) {
            m_link.notifier(shellControllerProvider)->selectItem(ShellSection::settings, *item);
            return;
        }
    }
}

bool AssistantHome::eventFilter(QObject *watched, QEvent *event)
{
    // The chat's moves count as well as its resizes: when the banner appears it pushes the chat
    // down, and the bar takes its top from the chat's position.
    const bool moved = event->type() == QEvent::Resize || event->type() == QEvent::Move;
    if (moved && (watched == m_chatArea || watched == m_chat))
        placeBar();
    return QWidget::eventFilter(watched, event);
}

void AssistantHome::changeEvent(QEvent *event)
{
    // The icon is made with the accent colour of that moment, so it must be made again when the
    // theme changes. The platform page has no history button, hence the check.
    if ((event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange) && m_historyButton)
        m_historyButton->setIcon(
            MaterialIcons::icon(QStringLiteral("history"), AppPalette::of(this).accent, 20));
    QWidget::changeEvent(event);
}

void AssistantHome::placeBar()
{
    if (!m_bar || !m_chatArea)
        return;
    // Over the top of the chat, taking no room from it.
    const int w = std::min(noticeMaxWidth, std::max(0, m_chatArea->width() - 32));
    // In an area 1000 wide the bar is 640 wide at x 180; in one of 400 it is 368 at x 16. With the
    // chat at y 8 its top is 12. Below 32 pixels the width is held at 0.
    const int top = (m_chat ? m_chat->y() : 0) + 4;
    m_bar->setGeometry((m_chatArea->width() - w) / 2, top, w, m_bar->heightForWidth(w));
    m_bar->raise();
}

} // namespace kivo
