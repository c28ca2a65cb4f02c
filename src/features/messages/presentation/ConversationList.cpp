/*
 * Shows the conversations as a painted list and swaps it for a loading, error or empty view as the
 * provider's state changes. Each state enters through follow(), which picks the page; showRows()
 * filters the data and hands it to the model, and the model tells the view which rows to repaint.
 * The delegate then reads everything it paints through the model's roles. The model belongs to the
 * widget and outlives the pages, while the view and the empty state belong to the data page and
 * are forgotten when another page replaces it.
 */
#include "features/messages/presentation/ConversationList.h"

#include "core/network/ApiFailure.h"
#include "core/theme/AppPalette.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/CrossFadeStack.h"
#include "core/widgets/PlainLabel.h"
#include "core/widgets/TextPaint.h"
#include "features/companion/presentation/MascotEmptyState.h"
#include "features/companion/presentation/ScreenError.h"
#include "features/companion/presentation/ScreenLoading.h"
#include "features/messages/application/ThreadController.h"

#include <QPainter>
#include <QPainterPath>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

namespace kivo {

const QString ConversationList::loadFailureText = QStringLiteral("No se pudieron cargar las conversaciones.");

namespace {

// Every row has this height, whatever its content; the 40 pixel avatar is left with (68 - 40) / 2
// = 14 pixels above and below.
constexpr int rowHeight = 68;
const QColor badgeColor(0xFF9333EA);

// One painted row: avatar, name, last message and the unread badge.
class ConversationDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        return { option.rect.width(), rowHeight };
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const AppPalette pal = AppPalette::of(option.widget);
        const QRect r = option.rect;
        // The view paints its rows with one painter, so the pen, brush, font and render hint set
        // here must be undone by the restore() at the end.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // The highlight comes from the model's own selected id, since the view's selection is
        // switched off. It takes precedence over the hover tint, so the two are not laid over each
        // other.
        if (index.data(ConversationListModel::selectedRole).toBool()) {
            QColor tint = pal.primary;
            tint.setAlphaF(0.18f);
            p->fillRect(r, tint);
        } else if (option.state & QStyle::State_MouseOver) {
            QColor hover = pal.text;
            hover.setAlphaF(0.05f);
            p->fillRect(r, hover);
        }
        const QString name = index.data(Qt::DisplayRole).toString();
        // Avatar.
        const QRectF avatar(r.left() + 16, r.top() + (r.height() - 40) / 2.0, 40, 40);
        p->setPen(Qt::NoPen);
        p->setBrush(pal.surfaceAlt);
        p->drawEllipse(avatar);
        p->setPen(pal.accent);
        p->setFont(textStyle(TextStyle::titleMedium, 600));
        p->drawText(avatar, Qt::AlignCenter, ConversationList::initialOf(name));

        const qint64 unread = index.data(ConversationListModel::unreadRole).toLongLong();
        // The right limit for the text, moved left when a badge is painted. In a row 320 wide
        // starting at 0, right() is 319 and the limit 303; a 22 wide badge then starts at 281 and
        // the text must end at 271.
        int right = r.right() - 16;
        if (const QString count = ConversationList::badgeText(unread); !count.isEmpty()) {
            const QFont font = textStyle(TextStyle::labelSmall, 600);
            // The badge is never narrower than it is high, so a short count sits in a circle: a
            // text 8 wide gives 20, raised to 22, while one 30 wide gives a pill of 42.
            const int w = std::max(22, QFontMetrics(font).horizontalAdvance(count) + 12);
            const QRectF badge(right - w, r.center().y() - 11, w, 22);
            p->setPen(Qt::NoPen);
            p->setBrush(badgeColor);
            p->drawRoundedRect(badge, 11, 11);
            p->setPen(Qt::white);
            p->setFont(font);
            p->drawText(badge, Qt::AlignCenter, count);
            right = int(badge.left()) - 10;
        }
        const int left = int(avatar.right()) + 12;
        // Clamped because a very narrow row can put the right limit left of the avatar's edge,
        // which would give a negative width.
        const int width = std::max(0, right - left);
        const QFont nameFont = textStyle(TextStyle::titleSmall, 600);
        const QFont lastFont = textStyle(TextStyle::bodySmall);
        const int nameHeight = lineHeightOf(nameFont);
        const int lastHeight = lineHeightOf(lastFont);
        // Centres the two lines and the 2 pixel gap between them as one block: with line heights
        // 20 and 16 the block starts (68 - 20 - 16 - 2) / 2 = 15 pixels below the row's top.
        const int top = r.top() + (r.height() - nameHeight - lastHeight - 2) / 2;
        p->setPen(pal.text);
        paintElidedLine(*p, QRect(left, top, width, nameHeight), PlainLabel::isolate(name), nameFont);
        const QVariant last = index.data(ConversationListModel::lastMessageRole);
        // An invalid variant means there is no last message; an empty text is valid and leaves the
        // line blank. simplified() turns line breaks into spaces so that a message of several
        // lines fits on one.
        const QString lastText = last.isValid() ? PlainLabel::isolate(last.toString().simplified()) : QStringLiteral("Sin mensajes");
        p->setPen(pal.mutedText);
        paintElidedLine(*p, QRect(left, top + nameHeight + 2, width, lastHeight), lastText, lastFont);
        p->restore();
    }
};

} // namespace

// Picks the smallest update. With the same people in the same order, only the rows that differ are
// announced: if B's unread count changes in A, B, C, just row 1 is repainted. If somebody is
// added, removed or moved, as in B, A, C, the whole model is reset.
void ConversationListModel::setRows(std::vector<Conversation> rows)
{
    if (rows == m_rows)
        return;
    const bool sameIds = rows.size() == m_rows.size()
        && std::equal(rows.begin(), rows.end(), m_rows.begin(),
            [](const Conversation &a, const Conversation &b) { return a.personId == b.personId; });
    if (!sameIds) {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
        return;
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i] == m_rows[i])
            continue;
        // The row is stored before the signal goes out, because the view answers the signal by
        // reading data() again.
        m_rows[i] = std::move(rows[i]);
        emit dataChanged(index(int(i)), index(int(i)));
    }
}

void ConversationListModel::setSelectedId(std::optional<QString> id)
{
    if (id == m_selected)
        return;
    // The id is kept even if no row has it yet: data() compares it on each read, so rows that
    // arrive later are highlighted without another call.
    m_selected = std::move(id);
    // The old and the new selection may be anywhere, so the whole range is announced, but for the
    // selected role only. An empty model has no first or last row to name.
    if (!m_rows.empty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1), { selectedRole });
}

int ConversationListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows have no children, so a valid parent has none to count.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ConversationListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const Conversation &c = m_rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return c.displayName;
    case unreadRole:
        return c.unread;
    case lastMessageRole:
        return c.lastMessage ? QVariant(*c.lastMessage) : QVariant();
    case selectedRole:
        return m_selected && *m_selected == c.personId;
    default:
        return {};
    }
}

QString ConversationList::badgeText(qint64 unread)
{
    return unread > 0 ? QString::number(unread) : QString();
}

QString ConversationList::initialOf(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("?");
    // Cuts at a grapheme boundary, not after one UTF-16 unit, so that an emoji or a letter with a
    // combining accent stays whole. For example, " ana " is trimmed to "ana" and gives "A".
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, trimmed);
    const qsizetype end = finder.toNextBoundary();
    return trimmed.left(end > 0 ? end : 1).toUpper();
}

ConversationList::ConversationList(ProviderContainer &container, QString title, bool unreadOnly,
    std::optional<QString> selectedId, Filter filter, OnOpen onOpen, QWidget *parent)
    : QWidget(parent)
    , m_link(container)
    , m_unreadOnly(unreadOnly)
    , m_filter(std::move(filter))
    , m_onOpen(std::move(onOpen))
    , m_body(new CrossFadeStack(this))
    , m_model(new ConversationListModel(this))
{
    setObjectName(QStringLiteral("conversationList"));
    // Set before there are rows, so it emits nothing; the first rows are painted with the
    // highlight already in place.
    m_model->setSelectedId(std::move(selectedId));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 16, 0, 0);
    column->setSpacing(8);
    auto *heading = new PlainLabel(title, PlainLabel::Lines::single, this);
    heading->setObjectName(QStringLiteral("title"));
    heading->setFont(textStyle(TextStyle::titleLarge, 600));
    heading->setContentsMargins(16, 0, 16, 0);
    column->addWidget(heading);
    column->addWidget(m_body, 1);

    m_link.watch(conversationsProvider, [this](const AsyncValue<std::vector<Conversation>> &s) { follow(s); });
    // Shows the state as it is now, so that the body has a page without waiting for the next
    // change. The filters must be set by then, since this may lead straight to showRows().
    follow(m_link.read(conversationsProvider));
}

void ConversationList::setSelectedId(std::optional<QString> id)
{
    m_model->setSelectedId(std::move(id));
}

QRect ConversationList::rowRect(int row) const
{
    // Without a data page there is no view, and the rectangle is empty.
    return m_view ? m_view->visualRect(m_model->index(row)) : QRect();
}

// An error wins over a value that comes with it. A state with neither is taken as loading.
void ConversationList::follow(const AsyncValue<std::vector<Conversation>> &state)
{
    if (state.hasValue() && !state.hasError()) {
        showRows(state.value());
    } else if (state.hasError()) {
        const QString message = failureMessage(state.error(), loadFailureText);
        // The same failure again leaves its page in place; a different message builds a new one.
        if (m_body->currentKey() == QLatin1String("conversations-error") && message == m_errorShown)
            return;
        m_errorShown = message;
        // Both pointers lead into the page being replaced. Clearing them also makes showRows()
        // build a fresh page for the next data.
        m_view = nullptr;
        m_empty = nullptr;
        m_body->showView(QStringLiteral("conversations-error"),
            new ScreenError(message, [this] { m_link.container().invalidate(conversationsProvider); }));
    } else if (m_body->currentKey() != QLatin1String("conversations-loading")) {
        m_view = nullptr;
        m_empty = nullptr;
        m_errorShown.clear();
        m_body->showView(QStringLiteral("conversations-loading"), new ScreenLoading);
    }
}

void ConversationList::showRows(const std::vector<Conversation> &all)
{
    std::vector<Conversation> rows;
    rows.reserve(all.size());
    for (const Conversation &c : all) {
        // An unset filter lets everything pass; a row must pass both this test and the unread one.
        if (m_filter && !m_filter(c))
            continue;
        if (m_unreadOnly && c.unread <= 0)
            continue;
        rows.push_back(c);
    }
    // The page is built once and reused while data keeps coming, so a reload does not replace the
    // view the user is scrolling.
    if (m_body->currentKey() != QLatin1String("conversations-data") || !m_view) {
        auto *data = new QWidget;
        auto *stack = new QStackedLayout(data);
        auto *view = new QListView(data);
        view->setObjectName(QStringLiteral("conversationRows"));
        view->setModel(m_model);
        // The view does not take ownership of a delegate, so the delegate is made its child to be
        // freed with it.
        view->setItemDelegate(new ConversationDelegate(view));
        view->setFrameShape(QFrame::NoFrame);
        view->setSelectionMode(QAbstractItemView::NoSelection);
        view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Lets the view measure one row for all, which holds as long as sizeHint() gives every row
        // the same height.
        view->setUniformItemSizes(true);
        view->setMouseTracking(true);
        view->setProperty("kivoList", QStringLiteral("clear"));
        connect(view, &QListView::clicked, this, [this](const QModelIndex &index) {
            if (!index.isValid() || index.row() >= m_model->rowCount())
                return;
            // A copy, because the callback may lead to new rows, and a reference into the model's
            // vector would not survive that.
            const Conversation c = m_model->at(index.row());
            if (m_onOpen)
                m_onOpen(c);
        });
        auto *empty = m_unreadOnly
            ? new MascotEmptyState(MascotExpression::message, QStringLiteral("No tienes mensajes sin leer"), data)
            : new MascotEmptyState(MascotExpression::team, QStringLiteral("Aún no hay compañeros"), data);
        empty->setObjectName(QStringLiteral("conversationsEmpty"));
        stack->addWidget(view);
        stack->addWidget(empty);
        m_view = view;
        m_empty = empty;
        m_errorShown.clear();
        m_body->showView(QStringLiteral("conversations-data"), data);
    }
    // Read before the move below, after which the contents of rows can no longer be relied on.
    const bool none = rows.empty();
    m_model->setRows(std::move(rows));
    // The view's parent is the data page, whose layout is the stack holding both the view and the
    // empty state.
    static_cast<QStackedLayout *>(m_view->parentWidget()->layout())
        ->setCurrentWidget(none ? static_cast<QWidget *>(m_empty) : m_view);
}

} // namespace kivo
