/*
 * Runs one conversation with the assistant as a widget. A message enters through send(), shows in
 * the thread at once, is awaited in a coroutine, and ends in turnEnded(), which adds the answer or
 * the failure. Two layouts share one thread builder: a home page that swaps an empty form for the
 * thread, and a small card with its own line edit. m_busy gates the flow: loading a stored
 * conversation and waiting for a reply both set it, and follow() derives the visible state from
 * it. The coroutines may outlive the widget, so they reach it through a QPointer tested after the
 * await.
 */
#include "features/assistant/presentation/ChatSection.h"

#include "core/async/FrameDriver.h"
#include "core/async/Launch.h"
#include "core/theme/AppPalette.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/IconButton.h"
#include "core/widgets/MaterialIcons.h"
#include "core/widgets/PromptBar.h"
#include "features/assistant/data/AssistantChatRefresh.h"
#include "features/assistant/presentation/ProposalCard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace kivo {

namespace {

// A line of small text in the theme's muted colour, whatever the theme is now.
class MutedLine : public QLabel
{
public:
    // Plain text keeps QLabel's size hint in line with paintEvent, which draws the raw characters
    // and knows no markup.
    MutedLine(const QString &text, QWidget *parent) : QLabel(text, parent) { setTextFormat(Qt::PlainText); }

protected:
    // Replaces QLabel's own drawing so that the colour is looked up at each paint; a colour set
    // once would stay behind when the theme changes.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setPen(AppPalette::of(this).mutedText);
        p.setFont(font());
        p.drawText(contentsRect(), int(alignment()), text());
    }
};

class SparkleIcon : public QWidget
{
public:
    // The side equals the icon size passed in paintEvent; change both together.
    explicit SparkleIcon(QWidget *parent) : QWidget(parent) { setFixedSize(20, 20); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        MaterialIcons::paint(p, rect(), u"auto_awesome", AppPalette::of(this).accent, 20);
    }
};

// Shared by the thread and the empty form. The content takes the viewport's width, so text wraps
// to it and only vertical scrolling is left.
QScrollArea *scrollArea(QWidget *parent)
{
    auto *area = new QScrollArea(parent);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return area;
}

} // namespace

const QString ChatSection::failedText = QStringLiteral("No pude responder. Inténtalo de nuevo.");
const QString ChatSection::typingText = QStringLiteral("KIVO está escribiendo…");

// No code at all gives false, as does a code outside the list; send() then shows the refusal as an
// error bubble instead of handing it to onUnavailable.
bool ChatSection::isPlanRefusal(const std::optional<QString> &code)
{
    static const std::array<QLatin1String, 7> codes { QLatin1String("assistant_limit_reached"),
        QLatin1String("assistant_daily_limit"), QLatin1String("assistant_suspended"),
        QLatin1String("assistant_concurrent_limit"), QLatin1String("assistant_rate_limited"),
        QLatin1String("assistant_disabled"), QLatin1String("plan_feature_unavailable") };
    return code && std::find(codes.begin(), codes.end(), *code) != codes.end();
}

// The conversation id is read from m_options, not from the parameter, which has already been moved
// from; this relies on m_options being declared before m_conversationId.
ChatSection::ChatSection(ProviderContainer &container, ChatSectionOptions options, QWidget *parent)
    : QWidget(parent)
    , m_link(container)
    , m_options(std::move(options))
    , m_conversationId(m_options.conversationId)
{
    setObjectName(QStringLiteral("chatSection"));
    if (isHome())
        buildHome();
    else
        buildSmall();
    // Needs the widgets made by the builder above, since it uses m_typing and, at home, the pages.
    // loadHistory() calls it again through setBusy(), so it has to come later still.
    follow();
    if (m_conversationId)
        loadHistory();
}

ChatSection::~ChatSection() = default;

QWidget *ChatSection::buildThread(QWidget *parent)
{
    m_threadScroll = scrollArea(parent);
    m_threadScroll->setObjectName(QStringLiteral("chatThread"));
    auto *content = new QWidget(m_threadScroll);
    auto *column = new QVBoxLayout(content);
    const int side = isHome() ? 16 : 0;
    column->setContentsMargins(side, isHome() ? 12 : 0, side, 8);
    column->setSpacing(12);
    // The slot above the bubbles exists only at home; follow() fills it with the compact greeting.
    if (isHome()) {
        m_heroSlot = new QVBoxLayout();
        m_heroSlot->setContentsMargins(0, 0, 0, 0);
        column->addLayout(m_heroSlot);
    }
    m_column = new ChatBubbleColumn(content);
    column->addWidget(m_column);
    m_cards = new QVBoxLayout();
    m_cards->setContentsMargins(0, 0, 0, 0);
    m_cards->setSpacing(8);
    column->addLayout(m_cards);
    m_typing = new MutedLine(typingText, content);
    m_typing->setObjectName(QStringLiteral("typingLine"));
    m_typing->setFont(textStyle(TextStyle::bodySmall));
    column->addWidget(m_typing);
    // Takes the spare height, so a short thread stays at the top.
    column->addStretch(1);
    m_threadScroll->setWidget(content);

    QScrollBar *bar = m_threadScroll->verticalScrollBar();
    // Keeps the view at the end while rows are still being laid out: if the maximum grows from 900
    // to 1040 after the jump, the value follows to 1040.
    connect(bar, &QScrollBar::rangeChanged, this, [this](int, int max) {
        if (m_followEnd)
            m_threadScroll->verticalScrollBar()->setValue(max);
    });
    // Moving up from the end, say from 1040 to 1000, stops the following. Scrolling back down by
    // hand does not resume it; only scrollToEnd() does.
    connect(bar, &QScrollBar::valueChanged, this, [this](int value) {
        if (value < m_threadScroll->verticalScrollBar()->maximum())
            m_followEnd = false;
    });
    return m_threadScroll;
}

void ChatSection::buildHome()
{
    m_pages = new QStackedLayout(this);
    m_pages->setContentsMargins(0, 0, 0, 0);
    // There is a single prompt for both pages. follow() moves it between their slots, so a draft
    // survives the change of page.
    m_prompt = new PromptBar([this](const QString &text) { send(text); }, this);
    m_prompt->setObjectName(QStringLiteral("chatPrompt"));

    // The empty form: the large greeting, the prompt and the tiles, centred.
    auto *emptyScroll = scrollArea(this);
    emptyScroll->setObjectName(QStringLiteral("chatEmpty"));
    auto *emptyContent = new QWidget(emptyScroll);
    auto *emptyColumn = new QVBoxLayout(emptyContent);
    emptyColumn->setContentsMargins(16, 16, 16, 16);
    emptyColumn->setSpacing(20);
    emptyColumn->addStretch(1);
    // The factory may be missing or may return null; either way the form is built without a large
    // greeting.
    m_largeHero = m_options.home->hero ? m_options.home->hero(false, false) : nullptr;
    if (m_largeHero) {
        m_largeHero->setParent(emptyContent);
        emptyColumn->addWidget(m_largeHero);
    }
    m_emptyPromptSlot = new QVBoxLayout();
    m_emptyPromptSlot->setContentsMargins(0, 0, 0, 0);
    emptyColumn->addLayout(m_emptyPromptSlot);
    m_quick = m_options.home->quickAccess ? m_options.home->quickAccess() : nullptr;
    if (m_quick) {
        m_quick->setParent(emptyContent);
        emptyColumn->addWidget(m_quick);
    }
    emptyColumn->addStretch(1);
    emptyScroll->setWidget(emptyContent);
    m_emptyPage = emptyScroll;

    // The thread: the small greeting, the bubbles and cards, the prompt at the bottom.
    m_threadPage = new QWidget(this);
    auto *threadColumn = new QVBoxLayout(m_threadPage);
    threadColumn->setContentsMargins(0, 0, 0, 0);
    threadColumn->setSpacing(0);
    threadColumn->addWidget(buildThread(m_threadPage), 1);
    m_threadPromptSlot = new QVBoxLayout();
    m_threadPromptSlot->setContentsMargins(16, 8, 16, 16);
    threadColumn->addLayout(m_threadPromptSlot);

    m_pages->addWidget(m_emptyPage);
    m_pages->addWidget(m_threadPage);
    // The first page added to a QStackedLayout becomes the current one, so the prompt starts in
    // the slot of the empty form.
    m_emptyPromptSlot->addWidget(m_prompt);
}

void ChatSection::buildSmall()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(10);
    auto *title = new QHBoxLayout();
    title->setSpacing(8);
    title->addWidget(new SparkleIcon(this));
    auto *name = new QLabel(QStringLiteral("Pregúntale a KIVO"), this);
    name->setFont(textStyle(TextStyle::titleSmall, 700));
    title->addWidget(name, 1);
    column->addLayout(title);
    column->addWidget(buildThread(this), 1);

    auto *row = new QHBoxLayout();
    row->setSpacing(8);
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("chatField"));
    m_field->setPlaceholderText(QStringLiteral("Escribe tu pregunta…"));
    m_field->setAccessibleName(QStringLiteral("Escribe tu pregunta…"));
    m_field->setFont(textStyle(TextStyle::bodyMedium));
    m_field->setStyleSheet(QStringLiteral("padding: 6px 10px;"));
    m_sendButton = new IconButton(QStringLiteral("send"), this);
    m_sendButton->setObjectName(QStringLiteral("chatSend"));
    m_sendButton->setKind(IconButton::Kind::filled);
    m_sendButton->setIconPixelSize(18);
    m_sendButton->setToolTip(QStringLiteral("Enviar"));
    m_sendButton->setAccessibleName(QStringLiteral("Enviar"));
    row->addWidget(m_field, 1);
    row->addWidget(m_sendButton);
    column->addLayout(row);
    // Return still fires while the button is disabled during a turn; the busy test in send() is
    // what stops it.
    connect(m_field, &QLineEdit::returnPressed, this, [this] { send(); });
    connect(m_sendButton, &QAbstractButton::clicked, this, [this] { send(); });
}

const std::vector<ChatBubble> &ChatSection::bubbles() const
{
    return m_column->bubbles();
}

bool ChatSection::showsEmptyForm() const
{
    return m_pages && m_pages->currentWidget() == m_emptyPage;
}

ProposalCard *ChatSection::cardFor(const QString &actionId) const
{
    const auto it = m_cardById.find(actionId);
    return it == m_cardById.end() ? nullptr : it->second;
}

void ChatSection::loadHistory()
{
    setBusy(true);
    const auto chat = m_link.read(assistantChatProvider);
    // The id and the chat service are taken before the launch, so the coroutine needs nothing from
    // the section until it has tested self.
    const QString id = *m_conversationId;
    QPointer<ChatSection> self(this);
    launch([self, chat, id]() -> QCoro::Task<> {
        std::vector<ChatBubble> loaded;
        try {
            const std::vector<AssistantChatMessage> messages = co_await chat->messages(id);
            loaded.reserve(messages.size());
            for (const AssistantChatMessage &m : messages)
                loaded.push_back(ChatBubble { m.text, m.isUser, false });
        } catch (const ChatUnavailable &u) {
            // Assigned, not appended: a failed load leaves exactly one error bubble and no partial
            // history.
            loaded = { ChatBubble { u.message(), false, true } };
        } catch (...) {
            // A stored message that does not read: the section stays usable.
            loaded = { ChatBubble { failedText, false, true } };
        }
        if (self)
            self->historyLoaded(std::move(loaded));
    });
}

void ChatSection::historyLoaded(std::vector<ChatBubble> bubbles)
{
    // The bubbles go in before busy ends. The other way round, follow() would count 0 bubbles
    // while idle and leave the home layout on its empty form.
    m_column->prepend(std::move(bubbles));
    setBusy(false);
}

void ChatSection::send(std::optional<QString> given)
{
    const QString text = (given ? *given : (m_field ? m_field->text() : QString())).trimmed();
    // Returns before the field is cleared, so a draft typed during a turn stays there.
    if (text.isEmpty() || m_busy)
        return;
    if (m_field)
        m_field->clear();
    m_column->append({ ChatBubble { text, true, false } });
    setBusy(true);
    // If "hola" failed with id A, sending "hola" again reuses A, while "hola?" gets a new id. The
    // comparison uses the trimmed text.
    const QString requestId
        = (m_lastFailed && m_lastFailed->first == text) ? m_lastFailed->second : newRequestId();
    const ChatRequest request { text, requestId, m_conversationId };
    const auto chat = m_link.read(assistantChatProvider);
    // Held apart from the section because the refresh below may run after the section is gone; the
    // container has to outlive the request.
    ProviderContainer *container = &m_link.container();
    const auto onUnavailable = m_options.onUnavailable;
    QPointer<ChatSection> self(this);
    launch([self, chat, request, container, onUnavailable]() -> QCoro::Task<> {
        std::optional<ChatReply> reply;
        std::optional<ChatUnavailable> refused;
        try {
            reply = co_await chat->ask(request);
        } catch (const ChatUnavailable &u) {
            // Copied out of the handler because both its code and its message are needed below.
            // Any other exception leaves reply and refused empty, which ends as failedText.
            refused = u;
        } catch (...) { }
        if (reply) {
            if (self) {
                // The next request carries this id, so a conversation started without one
                // continues in the same place.
                self->m_conversationId = reply->conversationId;
                self->m_lastFailed.reset();
                if (self->m_options.onConversation)
                    self->m_options.onConversation(reply->conversationId);
            }
            // The data changed whether or not this section is still there to show the answer.
            if (reply->changed)
                refreshChatData(*container);
            // Tested again because the callback and the refresh have run other code since the last
            // test.
            if (self)
                self->turnEnded(ChatBubble { reply->text, false, false }, reply->actions);
            co_return;
        }
        // Recorded before the branches, so a plan refusal also keeps its request id for the next
        // try.
        if (self)
            self->m_lastFailed = std::pair { request.message, request.requestId };
        // With a handler the refusal leaves no error bubble; the user's own bubble stays and the
        // section only stops being busy.
        if (refused && onUnavailable && isPlanRefusal(refused->code())) {
            onUnavailable(*refused);
            if (self)
                self->setBusy(false);
            co_return;
        }
        if (self)
            self->turnEnded(ChatBubble { refused ? refused->message() : failedText, false, true }, {});
    });
}

void ChatSection::turnEnded(std::optional<ChatBubble> bubble, std::vector<ProposedAction> actions)
{
    if (bubble)
        m_column->append({ *bubble });
    for (ProposedAction &a : actions) {
        // A card is made once per action id. If two turns propose "a1", there is one card but two
        // entries in m_proposals. The card is built first because the action is moved from
        // afterwards.
        if (!m_cardById.count(a.id)) {
            auto *card = new ProposalCard(m_link.container(), a, m_cards->parentWidget());
            m_cards->addWidget(card);
            m_cardById.emplace(a.id, card);
        }
        m_proposals.push_back(std::move(a));
    }
    // Hides the typing line before the scroll is scheduled, so the end is measured without it.
    setBusy(false);
    scrollToEnd();
}

void ChatSection::setBusy(bool busy)
{
    m_busy = busy;
    follow();
}

// Derives what is visible from m_busy and the bubble count. Calling it again with nothing changed
// has no further effect.
void ChatSection::follow()
{
    m_typing->setVisible(m_busy);
    if (m_sendButton)
        m_sendButton->setEnabled(!m_busy);
    if (!isHome())
        return;
    // 0 bubbles while idle shows the empty form; 0 bubbles while busy, as when a history loads,
    // already shows the thread with its typing line.
    const bool empty = m_column->count() == 0 && !m_busy;
    QWidget *page = empty ? m_emptyPage : m_threadPage;
    if (m_pages->currentWidget() != page) {
        // Read before the move: changing the parent hides the prompt and takes its focus, which is
        // why it is shown and focused again below.
        const bool focused = m_prompt->field()->hasFocus();
        (empty ? m_emptyPromptSlot : m_threadPromptSlot)->addWidget(m_prompt);
        m_pages->setCurrentWidget(page);
        m_prompt->show();
        if (focused)
            m_prompt->field()->setFocus();
    }
    // m_heroBusy starts without a value, so the first thread state builds the greeting; after that
    // it is rebuilt only when busy flips.
    if (!empty && m_options.home->hero && m_heroBusy != m_busy) {
        delete m_compactHero;
        m_compactHero = m_options.home->hero(m_busy, true);
        m_heroBusy = m_busy;
        if (m_compactHero)
            m_heroSlot->addWidget(m_compactHero);
    }
}

QWidget *ChatSection::hero() const
{
    return showsEmptyForm() ? m_largeHero : m_compactHero;
}

void ChatSection::scrollToEnd()
{
    // After the next frame, when the new rows have their place.
    m_scrollTimer = Scheduler::current().after(FrameDriver::interval, this, [this] {
        // Set before the jump, so growth after it is still followed by the rangeChanged handler.
        m_followEnd = true;
        jumpToEnd();
    });
}

void ChatSection::jumpToEnd()
{
    // A hidden thread is not moved now, but m_followEnd stays set and the next range change takes
    // it to the end.
    if (!m_threadScroll->isVisible())
        return;
    // Applies the pending layout first; otherwise the bar's maximum could still leave out the new
    // rows.
    if (QWidget *content = m_threadScroll->widget(); content && content->layout())
        content->layout()->activate();
    QScrollBar *bar = m_threadScroll->verticalScrollBar();
    bar->setValue(bar->maximum());
}

void ChatSection::paintEvent(QPaintEvent *)
{
    // Only the small layout draws its own card; at home the page behind shows through.
    if (isHome())
        return;
    const AppPalette colors = AppPalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    p.fillPath(path, colors.surface);
    p.setPen(QPen(colors.border, 1));
    p.drawPath(path);
}

} // namespace kivo
