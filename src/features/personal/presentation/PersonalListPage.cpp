/*
 * Builds a page with a title row above a stacked body and switches that body between loading,
 * error, empty and filled. The three states without rows go through showState, while showRows
 * brings the list back itself. A header decides where a state goes: into a cell of the list, which
 * then stays current, or onto the stack in place of the list. m_body and m_state are updated
 * together on each switch.
 */
#include "features/personal/presentation/PersonalListPage.h"

#include "core/theme/AppPalette.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/AddActionButton.h"
#include "core/widgets/PlainLabel.h"
#include "features/companion/presentation/ClampedText.h"
#include "features/companion/presentation/MascotEmptyState.h"
#include "features/companion/presentation/ScreenError.h"
#include "features/companion/presentation/ScreenLoading.h"
#include "features/personal/presentation/PersonalRowList.h"

#include <QHBoxLayout>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace kivo {

namespace {
// Out of the page at once, deleted later: a retry button may be calling out of it right now.
void retire(QWidget *state)
{
    state->hide();
    state->setParent(nullptr);
    // Losing its parent has also taken the widget out of the stacked layout, so nothing else would
    // delete it.
    state->deleteLater();
}
} // namespace

const QString PersonalListPage::loadFailureText = QStringLiteral("No se pudo cargar.");

PersonalListPage::PersonalListPage(PersonalPageTexts texts, QWidget *header, QWidget *parent)
    : QWidget(parent), m_texts(std::move(texts)), m_header(header)
{
    setObjectName(QStringLiteral("personalPage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 0);
    column->setSpacing(16);
    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    m_title = new PlainLabel(m_texts.title, PlainLabel::Lines::single, this);
    m_title->setObjectName(QStringLiteral("pageTitle"));
    m_title->setFont(textStyle(TextStyle::headlineSmall, 700));
    top->addWidget(m_title, 1);
    m_add = new AddActionButton(m_texts.addLabel, QStringLiteral("add"), this);
    m_add->setObjectName(QStringLiteral("addButton"));
    connect(m_add, &AddActionButton::clicked, this, &PersonalListPage::addRequested);
    top->addWidget(m_add, 0, Qt::AlignVCenter);
    column->addLayout(top);

    auto *body = new QWidget(this);
    m_stack = new QStackedLayout(body);
    m_list = new PersonalRowList(body);
    m_stack->addWidget(m_list);
    if (m_header)
        m_list->setHeader(m_header);
    column->addWidget(body, 1);
    // Comes last because it needs both m_stack and m_list.
    showLoading();
}

void PersonalListPage::showLoading()
{
    // m_body already reads loading before any state widget exists, so m_started lets the
    // constructor's call through. Later repeats keep the indicator that is showing.
    if (m_started && m_body == Body::loading)
        return;
    showState(Body::loading, new ScreenLoading, headerLoadingHeight);
}

void PersonalListPage::showError(const QString &message)
{
    auto *error = new ScreenError(message, [this] { emit retryRequested(); });
    error->setObjectName(QStringLiteral("pageError"));
    showState(Body::error, error, headerErrorHeight);
}

void PersonalListPage::showRows(std::vector<PersonalRow> rows)
{
    if (rows.empty()) {
        QWidget *empty = nullptr;
        // Stays 0 without a header, where showState ignores it.
        int height = 0;
        if (m_header) {
            auto *text = new ClampedText(m_texts.emptyText, 3);
            text->setTone(ClampedText::Tone::muted);
            text->setAlignment(Qt::AlignHCenter);
            text->setFont(textStyle(TextStyle::bodyMedium));
            empty = text;
            // Measured at a fixed width of 360 rather than the page's own, plus 32 of room: a text
            // 60 high gets a box of 92.
            height = text->heightForWidth(360) + 32;
        } else {
            empty = new MascotEmptyState(m_texts.emptyExpression, m_texts.emptyText);
        }
        empty->setObjectName(QStringLiteral("pageEmpty"));
        m_list->setRows({});
        showState(Body::empty, empty, height);
        return;
    }
    m_started = true;
    m_body = Body::rows;
    // With a header the state sits in the list's cell, so emptying the cell is enough and the page
    // just drops its pointer; without one the page retires the widget itself.
    if (m_header) {
        m_list->setCell(nullptr, 0);
        m_state = nullptr;
    } else if (m_state) {
        retire(m_state);
        m_state = nullptr;
    }
    m_list->setRows(std::move(rows));
    m_stack->setCurrentWidget(m_list);
}

void PersonalListPage::showState(Body body, QWidget *state, int headerBoxHeight)
{
    m_started = true;
    m_body = body;
    if (m_header) {
        // Under the grid, in a box of its own; the grid stays.
        m_list->setRows({});
        // The new state takes the place of the previous one in the same cell, so retire is not
        // called here.
        m_list->setCell(state, headerBoxHeight);
        m_state = state;
        m_stack->setCurrentWidget(m_list);
        return;
    }
    // The old state leaves before the new one is added, so the stack holds the list and at most
    // one state.
    if (m_state)
        retire(m_state);
    m_state = state;
    m_stack->addWidget(state);
    m_stack->setCurrentWidget(state);
    // Emptied once the state is in front, so that no stale rows remain behind it.
    m_list->setRows({});
}

} // namespace kivo
