#include "features/business/presentation/Page.h"

#include "core/theme/AppPalette.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/AddActionButton.h"
#include "core/widgets/PlainLabel.h"
#include "features/business/presentation/RowList.h"
#include "features/companion/presentation/MascotEmptyState.h"
#include "features/companion/presentation/ScreenLoading.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace kivo::ledger {

Page::Page(Texts texts, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ledgerPage"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("pageScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(m_scroll);

    auto *body = new QWidget;
    body->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(20, 20, 20, 24);
    column->setSpacing(0);

    // The title with its subtitle, and the add button beside them (under them on a narrow window).
    auto *header = new QBoxLayout(QBoxLayout::LeftToRight);
    m_header = header;
    header->setSpacing(12);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    auto *title = new QLabel(texts.title, body);
    title->setObjectName(QStringLiteral("pageTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    title->setFont(textStyle(TextStyle::headlineSmall, 700));
    titles->addWidget(title);
    m_subtitle = new QLabel(texts.subtitle, body);
    m_subtitle->setObjectName(QStringLiteral("pageSubtitle"));
    m_subtitle->setTextFormat(Qt::PlainText);
    m_subtitle->setWordWrap(true);
    m_subtitle->setFont(textStyle(TextStyle::bodySmall));
    titles->addWidget(m_subtitle);
    header->addLayout(titles, 1);
    m_add = new AddActionButton(texts.addLabel, QStringLiteral("add"), body);
    m_add->setObjectName(QStringLiteral("addButton"));
    // Always there, also while the list loads or has failed.
    connect(m_add, &AddActionButton::clicked, this, &Page::addRequested);
    header->addWidget(m_add, 0, Qt::AlignVCenter);
    column->addLayout(header);
    column->addSpacing(16);

    m_rows = new RowList(body);
    m_rows->setViewport(m_scroll->viewport());
    column->addWidget(m_rows);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, m_rows, &RowList::syncVisible);

    // The empty state, the failure and the loading blocks are made the first time they show: a
    // list that has its records at once never pays for them.
    column->addStretch(0);
    m_column = column;
    m_texts = std::move(texts);
    m_scroll->setWidget(body);
    recolour();
    // Loading until a state comes; the blocks are made only if none has come by the first show.
    m_rows->setVisible(false);
}

void Page::showEvent(QShowEvent *event)
{
    if (m_showing == Showing::loading && !m_loading)
        display(Showing::loading);
    QWidget::showEvent(event);
}

QWidget *Page::part(Showing what)
{
    QWidget *body = m_rows->parentWidget();
    // In the column's order after the rows: the empty state, the failure, the loading blocks.
    const bool afterEmpty = what == Showing::failure || what == Showing::loading;
    const int at = m_column->indexOf(m_rows) + 1 + (afterEmpty && m_empty ? 1 : 0)
        + (what == Showing::loading && m_failure ? 1 : 0);
    switch (what) {
    case Showing::rows:
        return m_rows;
    case Showing::empty:
        if (!m_empty) {
            m_empty = new MascotEmptyState(m_texts.emptyExpression, m_texts.emptyText, body);
            m_empty->setObjectName(QStringLiteral("emptyState"));
            m_column->insertWidget(at, m_empty, 1);
        }
        return m_empty;
    case Showing::failure:
        if (!m_failure) {
            m_failure = new QWidget(body);
            m_failure->setObjectName(QStringLiteral("failure"));
            auto *failureColumn = new QVBoxLayout(m_failure);
            failureColumn->setContentsMargins(0, 24, 0, 0);
            failureColumn->setSpacing(8);
            m_failureText = new PlainLabel(PlainLabel::Lines::wrap, m_failure);
            m_failureText->setObjectName(QStringLiteral("failureText"));
            m_failureText->setAlignment(Qt::AlignHCenter);
            failureColumn->addWidget(m_failureText);
            m_retry = new QPushButton(QStringLiteral("Reintentar"), m_failure);
            m_retry->setObjectName(QStringLiteral("retryButton"));
            m_retry->setProperty("kivoButton", QStringLiteral("text"));
            m_retry->setCursor(Qt::PointingHandCursor);
            connect(m_retry, &QPushButton::clicked, this, &Page::retryRequested);
            failureColumn->addWidget(m_retry, 0, Qt::AlignHCenter);
            m_column->insertWidget(at, m_failure);
        }
        return m_failure;
    case Showing::loading:
        if (!m_loading) {
            m_loading = new ScreenLoading(body);
            m_loading->setObjectName(QStringLiteral("loading"));
            m_column->insertWidget(at, m_loading, 1);
        }
        return m_loading;
    }
    return nullptr;
}

void Page::display(Showing what)
{
    m_showing = what;
    QWidget *shown = part(what);
    for (QWidget *w : { static_cast<QWidget *>(m_rows), static_cast<QWidget *>(m_empty), m_failure,
             static_cast<QWidget *>(m_loading) })
        if (w && w != shown)
            w->setVisible(false);
    shown->setVisible(true);
    // Whatever is shown last pushes the rest up; a short list leaves the space below empty.
    m_column->setStretch(m_column->count() - 1, what == Showing::rows || what == Showing::failure ? 1 : 0);
}

void Page::setLoading()
{
    display(Showing::loading);
}

void Page::setRows(int count, std::function<Row(int)> rowAt)
{
    m_rows->setRows(count, std::move(rowAt));
    display(count == 0 ? Showing::empty : Showing::rows);
}

void Page::setFailure(const QString &message, bool reloading)
{
    part(Showing::failure);
    m_failureText->setText(message);
    m_retry->setEnabled(!reloading);
    display(Showing::failure);
}

void Page::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // On a narrow window the add button goes under the title, which keeps its line.
    const bool narrow = width() < narrowWidth;
    m_header->setDirection(narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    m_header->setAlignment(m_add, narrow ? Qt::AlignLeft : Qt::AlignVCenter);
}

void Page::recolour()
{
    const AppPalette c = AppPalette::of(this);
    // Every palette or style change of the page comes here; a sheet set again restyles the label.
    const QString sheet = QStringLiteral("color: %1;").arg(c.mutedText.name());
    if (m_subtitle->styleSheet() != sheet)
        m_subtitle->setStyleSheet(sheet);
}

void Page::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        recolour();
    QWidget::changeEvent(event);
}

} // namespace kivo::ledger
