/*
 * Lists the assistant's conversations, lets one be chosen or a new one begun, and deletes one or
 * all after a confirmation. State comes in through conversationsListProvider: follow turns it into
 * the label text, the model's rows and the visibility of the list and the delete-all button.
 * Clicks go the other way: the list view works out whether the row or its bin was hit and emits
 * the id, which ends in m_choose or in remove. A deletion runs as a coroutine that can outlive the
 * widget; on success it invalidates the provider and leaves the model's rows to follow.
 */
#include "features/assistant/presentation/ConversationHistory.h"

#include "core/async/Launch.h"
#include "core/kit/BusySubmit.h"
#include "core/theme/AppPalette.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/DialogHost.h"
#include "core/widgets/FormDialog.h"
#include "core/widgets/MaterialIcons.h"
#include "core/widgets/PlainLabel.h"
#include "core/widgets/SnackBarHost.h"
#include "features/assistant/data/AssistantChat.h"
#include "features/assistant/presentation/SettingsParts.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

namespace kivo {

namespace {

const QString binTip = QStringLiteral("Borrar conversación");

// A row: the title on one line, cut with "…", and the bin at its end; the open one on a tint.
class RowDelegate : public QStyledItemDelegate
{
public:
    // Keeps a pointer to the view's own optional, not a copy, so a new open id shows at the next
    // paint. The optional must live as long as this delegate paints.
    RowDelegate(ConversationListView *view, const std::optional<QString> *open)
        : QStyledItemDelegate(view), m_view(view), m_open(open)
    { }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        // The height has to stay the rowHeight that ConversationListView::sizeHint multiplies by,
        // and the same for all rows because the view is set to uniform item sizes.
        return { 200, ConversationListView::rowHeight };
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const AppPalette c = AppPalette::of(m_view);
        const QRect r = option.rect;
        const QString id = index.data(ConversationHistoryModel::idRole).toString();
        // With no open conversation the first test stops the dereference and no row counts as
        // selected.
        const bool selected = *m_open && **m_open == id;
        const bool hovered = option.state & QStyle::State_MouseOver;
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        if (selected || hovered) {
            QColor fill = c.primary;
            // The open row keeps its stronger tint under the pointer: selected is tested before
            // hover.
            fill.setAlphaF(selected ? 0.14f : 0.06f);
            QPainterPath path;
            path.addRoundedRect(QRectF(r).adjusted(8, 2, -8, -2), 12, 12);
            p->fillPath(path, fill);
        }
        const QFont font = textStyle(TextStyle::bodyMedium, selected ? 600 : 400);
        p->setFont(font);
        p->setPen(selected ? c.accent : c.text);
        // The text ends at r.right() - 56 and the bin begins at r.right() - 52, so a long title is
        // cut before it reaches the icon. A change to binRect's offsets needs a matching change
        // here.
        const QRect text = r.adjusted(20, 0, -(ConversationListView::binWidth + 12), 0);
        // Service text: capped, isolated, one line.
        QString title = PlainLabel::capped(index.data(Qt::DisplayRole).toString());
        title.replace(QLatin1Char('\n'), QLatin1Char(' '));
        p->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(font).elidedText(PlainLabel::isolate(title), Qt::ElideRight, text.width()));
        MaterialIcons::paint(*p, m_view->binRect(index), u"delete_outline", c.mutedText, 22);
        p->restore();
    }

private:
    ConversationListView *m_view;
    const std::optional<QString> *m_open;
};

// A plain-text dialog content line.
QWidget *confirmText()
{
    auto *text = new ToneLabel(QStringLiteral("No se podrá recuperar."), Tone::text, textStyle(TextStyle::bodyMedium));
    text->setMinimumWidth(280);
    return text;
}

} // namespace

// --- The model ------------------------------------------------------------------------------------

void ConversationHistoryModel::setConversations(std::vector<ChatConversation> conversations)
{
    // A reset makes the view drop its current index and lay out again, so a reload that brings the
    // same conversations is ignored.
    if (conversations == m_items)
        return;
    beginResetModel();
    m_items = std::move(conversations);
    endResetModel();
}

int ConversationHistoryModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant ConversationHistoryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_items.size()))
        return {};
    const ChatConversation &c = m_items[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return c.title;
    // Assistive tools read this text directly, so it is capped here; DisplayRole stays uncapped
    // and the delegate caps it while painting.
    case Qt::AccessibleTextRole:
        return PlainLabel::capped(c.title);
    case idRole:
        return c.id;
    default:
        return {};
    }
}

// --- The list -------------------------------------------------------------------------------------

ConversationListView::ConversationListView(QWidget *parent) : QListView(parent)
{
    setObjectName(QStringLiteral("conversationList"));
    setFrameShape(QFrame::NoFrame);
    setUniformItemSizes(true);
    // The open row is marked by the delegate from m_open, not by Qt's selection, so a click alone
    // highlights nothing.
    setSelectionMode(QAbstractItemView::NoSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setMouseTracking(true);
    // Hover events on the viewport let the view set State_MouseOver, which the delegate tints by.
    viewport()->setAttribute(Qt::WA_Hover);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    setItemDelegate(new RowDelegate(this, &m_open));
    setCursor(Qt::PointingHandCursor);
}

// The model knows nothing of the open id and sends no change signal for it, so the repaint has to
// be asked for here.
void ConversationListView::setOpenId(std::optional<QString> id)
{
    m_open = std::move(id);
    viewport()->update();
}

// Painting, clicks and the tooltip all use this one rectangle, so the icon and its hit area move
// together. It is 40 by 40 and centred in the row's height: for a first row 320 wide and 48 high,
// right() is 319, so it starts at x 267, y 4. visualRect already allows for scrolling.
QRect ConversationListView::binRect(const QModelIndex &index) const
{
    const QRect r = visualRect(index);
    return QRect(r.right() - binWidth - 8, r.top() + (r.height() - 40) / 2, 40, 40);
}

// Asks for room for the rows so that a short list gives a short sheet: 3 rows give 3 * 48 + 4 =
// 148. From 200 rows on the hint stays at 9604. It depends on the row count, so whoever changes
// the rows must call updateGeometry.
QSize ConversationListView::sizeHint() const
{
    const int rows = model() ? model()->rowCount() : 0;
    return { 320, std::min(rows, 200) * rowHeight + 4 };
}

// The point of release decides between bin and row. A left release on a row does not reach
// QListView, so its clicked signal is not emitted for it; other buttons and the empty area keep
// the default handling.
void ConversationListView::mouseReleaseEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index.isValid()) {
        // A copy of the id, since a receiver may replace the model's rows while the signal is
        // still being delivered.
        const QString id = index.data(ConversationHistoryModel::idRole).toString();
        event->accept();
        if (binRect(index).contains(event->position().toPoint()))
            emit deleteRequested(id);
        else
            emit chosen(id);
        return;
    }
    QListView::mouseReleaseEvent(event);
}

// Only the bin has a tooltip. Passing its rectangle to showText makes the tip vanish once the
// pointer leaves the bin, and returning true in both cases keeps the delegate's own tooltip
// handling out.
bool ConversationListView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = indexAt(help->pos());
        if (index.isValid() && binRect(index).contains(help->pos()))
            QToolTip::showText(help->globalPos(), binTip, viewport(), binRect(index));
        else
            QToolTip::hideText();
        return true;
    }
    return QListView::viewportEvent(event);
}

// --- The sheet's content --------------------------------------------------------------------------

ConversationHistory::ConversationHistory(ProviderContainer &container, std::optional<QString> openId,
    Callback choose, Callback deleted, QWidget *parent)
    : QWidget(parent), m_link(container), m_open(std::move(openId)), m_choose(std::move(choose)),
      m_deleted(std::move(deleted))
{
    setObjectName(QStringLiteral("conversationHistory"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 4);
    column->setSpacing(8);

    m_new = new QPushButton(QStringLiteral("Nueva conversación"), this);
    m_new->setObjectName(QStringLiteral("newConversation"));
    m_new->setProperty("kivoButton", QStringLiteral("filled"));
    m_new->setIcon(MaterialIcons::icon(u"add", Qt::white, 20));
    m_new->setCursor(Qt::PointingHandCursor);
    // No id means a new conversation. m_choose is called without a check, and an empty
    // std::function would throw, so callers must pass a real one.
    connect(m_new, &QPushButton::clicked, this, [this] { m_choose(std::nullopt); });
    auto *top = new QHBoxLayout;
    top->setContentsMargins(12, 0, 12, 0);
    top->addWidget(m_new, 0, Qt::AlignLeft);
    column->addLayout(top);

    m_state = new ToneLabel(QString(), Tone::muted, textStyle(TextStyle::bodyMedium));
    m_state->setObjectName(QStringLiteral("historyState"));
    m_state->setContentsMargins(12, 4, 12, 4);
    m_state->hide();
    column->addWidget(m_state);

    m_model = new ConversationHistoryModel(this);
    m_list = new ConversationListView(this);
    m_list->setModel(m_model);
    m_list->setOpenId(m_open);
    connect(m_list, &ConversationListView::chosen, this, [this](const QString &id) { m_choose(id); });
    connect(m_list, &ConversationListView::deleteRequested, this, [this](const QString &id) { remove(id); });
    column->addWidget(m_list, 1);

    m_deleteAll = new QPushButton(QStringLiteral("Borrar todas"), this);
    m_deleteAll->setObjectName(QStringLiteral("deleteAll"));
    m_deleteAll->setProperty("kivoButton", QStringLiteral("text"));
    m_deleteAll->setCursor(Qt::PointingHandCursor);
    connect(m_deleteAll, &QPushButton::clicked, this, [this] { remove(std::nullopt); });
    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(12, 0, 12, 0);
    bottom->addWidget(m_deleteAll, 0, Qt::AlignLeft);
    column->addLayout(bottom);

    // Comes last because follow uses m_state, m_model, m_list and m_deleteAll, which must exist by
    // then.
    m_link.watch(conversationsListProvider,
        [this](const AsyncValue<std::vector<ChatConversation>> &s) { follow(s); });
    // Shows the state there is already, without waiting for a change.
    follow(m_link.read(conversationsListProvider));
}

// An error and an empty list each have a message; a filled list, or no value yet, hides the label.
// A state with both an error and a value shows the message above the rows.
void ConversationHistory::follow(const AsyncValue<std::vector<ChatConversation>> &state)
{
    const std::vector<ChatConversation> *list = state.valueOrNull();
    if (state.hasError()) {
        m_state->setText(QStringLiteral("No se pudo cargar el historial."));
        m_state->show();
    } else if (list && list->empty()) {
        m_state->setText(QStringLiteral("Aún no tienes conversaciones."));
        m_state->show();
    } else {
        m_state->hide();
    }
    m_model->setConversations(list ? *list : std::vector<ChatConversation> {});
    m_list->setVisible(list && !list->empty());
    // The layout does not notice that the row count changed the list's sizeHint. This call starts
    // the layout request that travels up to the sheet, which then fits its height.
    m_list->updateGeometry();
    m_deleteAll->setVisible(list && !list->empty());
}

// An id deletes that conversation, none deletes them all. m_deleting lets one request run at a
// time, from before the question until the outcome is known, so each way out of the coroutine that
// still has the widget must clear it.
void ConversationHistory::remove(std::optional<QString> id)
{
    if (m_deleting)
        return;
    m_deleting = true;
    // The coroutine works on these locals instead of this, because the widget may be destroyed
    // during any wait. Whatever needs the widget, such as finding the host, happens before the
    // launch.
    QPointer<ConversationHistory> self(this);
    WeakContainer container = m_link.container().weak();
    auto chat = m_link.read(assistantChatProvider);
    DialogHost *host = DialogHost::of(this);
    // Held apart from the content: a deletion that went through must reach the home also when the
    // sheet was closed on the way.
    Callback deleted = m_deleted;
    launch([self, host, container, chat, id, deleted]() -> QCoro::Task<> {
        auto *cancel = new QPushButton(QStringLiteral("Cancelar"));
        cancel->setObjectName(QStringLiteral("confirmCancel"));
        cancel->setProperty("kivoButton", QStringLiteral("text"));
        auto *yes = new QPushButton(QStringLiteral("Borrar"));
        yes->setObjectName(QStringLiteral("confirmDelete"));
        yes->setProperty("kivoButton", QStringLiteral("filled"));
        auto *dialog = new FormDialog(
            id ? QStringLiteral("¿Borrar esta conversación?") : QStringLiteral("¿Borrar todas las conversaciones?"),
            confirmText(), { cancel, yes });
        dialog->setObjectName(QStringLiteral("deleteConfirmation"));
        // With the dialog as context the connection ends with it. The value given to done is the
        // answer that show returns below.
        QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { DialogHost::done(dialog, false); });
        QObject::connect(yes, &QPushButton::clicked, dialog, [dialog] { DialogHost::done(dialog, true); });
        const QVariant answer = co_await host->show(dialog);
        // An invalid answer means the dialog closed without a button's value; it counts as a
        // cancel.
        if (!answer.isValid() || !answer.toBool()) {
            if (self)
                self->m_deleting = false;
            co_return;
        }
        // Stays unset on success. No exception leaves the try block: ChatUnavailable brings its
        // own message, anything else gets the general text.
        std::optional<QString> failure;
        try {
            if (id)
                co_await chat->remove(*id);
            else
                co_await chat->removeAll();
        } catch (const ChatUnavailable &f) {
            failure = f.message();
        } catch (...) {
            failure = BusySubmit::fallbackText;
        }
        if (!failure) {
            // Runs before self is checked, so the list is refreshed even when this widget is
            // already gone.
            container.invalidate(conversationsListProvider);
            // The callback may replace the chat; the sheet and this content stay.
            if (deleted)
                deleted(id);
        }
        // Tested again here because the deletion's wait or the callback may have destroyed the
        // widget.
        if (!self)
            co_return;
        self->m_deleting = false;
        if (failure)
            SnackBarHost::of(self)->show(*failure);
    });
}

} // namespace kivo
