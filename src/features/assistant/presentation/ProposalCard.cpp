/*
 * Lets the user confirm or cancel one proposed action and shows how it went. Both buttons lead to
 * resolve(), which marks the card busy, sends the request in a coroutine and turns each outcome,
 * failures included, into a text for finish(). The state is m_busy and m_result; follow() derives
 * the visible widgets from them and has to run after either changes.
 */
#include "features/assistant/presentation/ProposalCard.h"

#include "core/async/Launch.h"
#include "core/json/ReadError.h"
#include "core/theme/AppPalette.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/PlainLabel.h"
#include "features/assistant/data/AssistantChat.h"
#include "features/assistant/data/AssistantChatRefresh.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kivo {

const QString ProposalCard::failedText = QStringLiteral("No pude responder. Inténtalo de nuevo.");

// Members are initialised in their declared order, and this relies on it: m_action is filled
// before m_summary reads its summary, and m_buttons exists before the two buttons that take it as
// parent.
ProposalCard::ProposalCard(ProviderContainer &container, ProposedAction action, QWidget *parent)
    : QWidget(parent)
    , m_link(container)
    , m_action(std::move(action))
    , m_summary(new PlainLabel(m_action.summary, PlainLabel::Lines::wrap, this))
    , m_buttons(new QWidget(this))
    , m_cancel(new QPushButton(QStringLiteral("Cancelar"), m_buttons))
    , m_confirm(new QPushButton(QStringLiteral("Confirmar"), m_buttons))
    , m_resultLabel(new PlainLabel(PlainLabel::Lines::wrap, this))
{
    setObjectName(QStringLiteral("proposalCard"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(8);
    m_summary->setFont(textStyle(TextStyle::bodySmall, 600));
    column->addWidget(m_summary);

    auto *row = new QHBoxLayout(m_buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addStretch(1);
    m_cancel->setProperty("kivoButton", QStringLiteral("text"));
    m_confirm->setProperty("kivoButton", QStringLiteral("filled"));
    m_cancel->setObjectName(QStringLiteral("cancelAction"));
    m_confirm->setObjectName(QStringLiteral("confirmAction"));
    for (QPushButton *b : { m_cancel, m_confirm })
        b->setCursor(Qt::PointingHandCursor);
    // Buttons of a card in the thread: a size below the form's.
    m_confirm->setStyleSheet(QStringLiteral(
        "min-height: 34px; max-height: 34px; border-radius: 17px; padding: 0px 18px; font-size: 13px;"));
    m_cancel->setStyleSheet(QStringLiteral("min-height: 34px; font-size: 13px;"));
    row->addWidget(m_cancel);
    row->addWidget(m_confirm);
    column->addWidget(m_buttons);

    m_resultLabel->setObjectName(QStringLiteral("proposalResult"));
    m_resultLabel->setFont(textStyle(TextStyle::bodySmall));
    m_resultLabel->hide();
    column->addWidget(m_resultLabel);

    connect(m_confirm, &QPushButton::clicked, this, &ProposalCard::confirm);
    connect(m_cancel, &QPushButton::clicked, this, &ProposalCard::cancel);
    follow();
}

void ProposalCard::confirm()
{
    resolve(true);
}

void ProposalCard::cancel()
{
    resolve(false);
}

void ProposalCard::resolve(bool confirming)
{
    // confirm() and cancel() are public, so disabled or hidden buttons alone would not stop a
    // second call. The flag is set before the request is sent, which closes the gap until the
    // result arrives.
    if (m_busy || m_result)
        return;
    m_busy = true;
    follow();
    const auto chat = m_link.read(assistantChatProvider);
    ProviderContainer *container = &m_link.container();
    // The card may be destroyed while the answer is pending. The request still runs to its end,
    // and only the display of its result is dropped.
    QPointer<ProposalCard> self(this);
    const QString id = m_action.id;
    launch([self, chat, container, id, confirming]() -> QCoro::Task<> {
        QString result;
        try {
            if (confirming) {
                result = co_await chat->confirm(id);
                // Only a confirmation refreshes the chat's data; a cancellation just sets the
                // text.
                refreshChatData(*container);
            } else {
                co_await chat->cancel(id);
                result = QStringLiteral("Solicitud cancelada.");
            }
        } catch (const ChatUnavailable &u) {
            // This error brings a message of its own, which is shown in place of the general
            // failure text.
            result = u.message();
        } catch (const ReadError &) {
            // The confirmation reached the service; only its answer did not read.
            if (confirming) {
                refreshChatData(*container);
                result = QStringLiteral("Solicitud confirmada.");
            } else {
                // An unreadable answer to a cancellation counts as a failure, unlike one to a
                // confirmation.
                result = failedText;
            }
        } catch (...) {
            result = failedText;
        }
        if (self)
            self->finish(std::move(result));
    });
}

void ProposalCard::finish(QString result)
{
    // Both fields change before follow() runs. The buttons become enabled again here but are
    // hidden in the same step, because m_result now has a value.
    m_busy = false;
    m_result = std::move(result);
    follow();
}

// Derives everything visible from m_busy and m_result: idle shows live buttons, busy shows
// disabled ones, and a result hides the whole row and shows the label instead.
void ProposalCard::follow()
{
    m_cancel->setEnabled(!m_busy);
    m_confirm->setEnabled(!m_busy);
    m_buttons->setVisible(!m_result);
    m_resultLabel->setVisible(m_result.has_value());
    if (m_result) {
        m_resultLabel->setText(*m_result);
        setAccessibleDescription(PlainLabel::capped(*m_result));
    }
}

void ProposalCard::paintEvent(QPaintEvent *)
{
    const AppPalette colors = AppPalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The 1 px pen is centred on the path, so insetting by half a pixel keeps the outline inside
    // the widget and sharp on its straight edges.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    p.fillPath(path, colors.surface);
    p.setPen(QPen(colors.primary, 1));
    p.drawPath(path);
}

} // namespace kivo
