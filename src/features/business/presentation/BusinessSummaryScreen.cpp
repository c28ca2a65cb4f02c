/*
 * Shows the month's ledger summary and keeps it in step with businessSummaryProvider. Each state
 * from the provider goes to follow(), which picks one of three views: the summary, an error with a
 * retry, or the loading placeholder. A view is replaced whole, clear() deleting the old one first,
 * but an unchanged view is left in place. Figure and Lines paint themselves from the current
 * palette, while label colours are set by recolour(), which must run again when the palette or
 * style changes.
 */
#include "features/business/presentation/BusinessSummaryScreen.h"

#include "core/network/ApiFailure.h"
#include "core/theme/AppPalette.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/MaterialIcons.h"
#include "core/widgets/PlainLabel.h"
#include "features/business/data/BusinessProviders.h"
#include "features/business/domain/Money.h"
#include "features/companion/presentation/MascotEmptyState.h"
#include "features/companion/presentation/ScreenError.h"
#include "features/companion/presentation/ScreenLoading.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kivo {

namespace {

// Returned without a parent, so the caller must add it to a layout, through which it gets its
// owner. A weight of 0 is handed on to textStyle() as it is.
QLabel *ownText(const QString &text, TextStyle style, int weight = 0)
{
    auto *l = new QLabel(text);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setFont(textStyle(style, weight));
    return l;
}

// name() writes the colour as #rrggbb, so any transparency is dropped. The colour is fixed in the
// sheet, which is why recolour() has to set it anew after a palette change.
void tint(QWidget *w, const QColor &c)
{
    w->setStyleSheet(QStringLiteral("color: %1;").arg(c.name()));
}

// A framed box with its label in small type over its amount in large bold type.
class Figure : public QWidget
{
public:
    Figure(const QString &label, const QString &amount, const char *name)
    {
        setObjectName(QString::fromLatin1(name));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(16, 14, 16, 14);
        column->setSpacing(4);
        m_label = ownText(label, TextStyle::bodySmall);
        m_label->setObjectName(QStringLiteral("figureLabel"));
        column->addWidget(m_label);
        m_amount = ownText(amount, TextStyle::titleLarge, 700);
        m_amount->setObjectName(QStringLiteral("figureAmount"));
        m_amount->setWordWrap(false);
        column->addWidget(m_amount);
        // Ignoring the width hint lets the two figures side by side split the row evenly by their
        // equal stretch, whatever the length of their amounts.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    QLabel *amount() const { return m_amount; }
    QLabel *label() const { return m_label; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppPalette c = AppPalette::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(c.border, 1));
        p.setBrush(c.surface);
        // The inset of half a pixel centres the one-pixel pen within the outermost pixels, so the
        // border is not cut off at the edges.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    }

private:
    QLabel *m_label;
    QLabel *m_amount;
};

// The lines of a list of the summary, each drawn on demand: the best sellers or the products low on
// stock, however many the service sends.
class Lines : public QWidget
{
public:
    struct Line
    {
        QString name; // service text
        QString trailing;
    };
    // Height and painting both rest on this figure: line i covers y from i * 40 to i * 40 + 39.
    static constexpr int lineHeight = 40;

    Lines(std::vector<Line> lines, bool warn, const char *name) : m_lines(std::move(lines)), m_warn(warn)
    {
        setObjectName(QString::fromLatin1(name));
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setFixedHeight(int(m_lines.size()) * lineHeight);
    }
    const std::vector<Line> &lines() const { return m_lines; }
    // The name as drawn in a width: capped, isolated and elided on one line, never as markup.
    QString shownName(int index, int width) const
    {
        return fontMetrics().elidedText(PlainLabel::isolate(m_lines[std::size_t(index)].name), Qt::ElideRight,
            std::max(0, width));
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        const AppPalette c = AppPalette::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The same font as shownName() measures with, so the elided name fits the space worked out
        // here.
        p.setFont(font());
        const int first = std::max(0, event->rect().top() / lineHeight);
        const int last = std::min(int(m_lines.size()) - 1, event->rect().bottom() / lineHeight);
        for (int i = first; i <= last; ++i) {
            const QRect r(0, i * lineHeight, width(), lineHeight);
            int left = r.left();
            if (m_warn) {
                MaterialIcons::paint(p, QRectF(left, r.top() + 8, 24, 24), u"warning_amber", c.warning, 22);
                // 24 for the icon box and a gap of 10; the name's width below shrinks by as much.
                left += 34;
            }
            const QString trailing = m_lines[std::size_t(i)].trailing;
            const int trailingWidth = p.fontMetrics().horizontalAdvance(trailing);
            p.setPen(c.mutedText);
            // QRect::right() is left + width - 1, so the extra unit of width makes the trailing
            // text end at the line's right edge.
            p.drawText(QRect(r.right() - trailingWidth, r.top(), trailingWidth + 1, r.height()),
                Qt::AlignRight | Qt::AlignVCenter, trailing);
            p.setPen(c.text);
            // The trailing text keeps its full width and the name gets what is left after a gap of
            // 16; in a narrow widget this goes negative, which both uses below raise to 0.
            const int nameWidth = r.right() - trailingWidth - 16 - left;
            p.drawText(QRect(left, r.top(), std::max(0, nameWidth), r.height()), Qt::AlignLeft | Qt::AlignVCenter,
                shownName(i, nameWidth));
            if (i + 1 < int(m_lines.size())) {
                p.setPen(QPen(c.border, 1));
                p.drawLine(QPointF(r.left(), r.bottom() + 0.5), QPointF(r.right(), r.bottom() + 0.5));
            }
        }
    }

private:
    std::vector<Line> m_lines;
    bool m_warn;
};

} // namespace

BusinessSummaryScreen::BusinessSummaryScreen(ProviderContainer &container, QWidget *parent)
    : QWidget(parent), m_link(container)
{
    setObjectName(QStringLiteral("BusinessSummaryScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The layout must be set before this, as follow() adds its view to it. The state is also read
    // once right away, so the screen has a view when the constructor ends; follow() does not
    // rebuild for an equal state.
    m_link.watch(businessSummaryProvider, [this](const AsyncValue<BusinessSummary> &s) { follow(s); });
    follow(m_link.read(businessSummaryProvider));
}

// Deletes the view at once, with its children. m_error, m_content and m_profit refer to that view
// or to widgets inside it, so they are reset along with it. m_showing keeps its old value, and
// each caller sets it for the view it builds.
void BusinessSummaryScreen::clear()
{
    delete m_current;
    m_current = nullptr;
    m_content = nullptr;
    m_error = nullptr;
    m_profit = nullptr;
    m_profitValue.reset();
    m_shown.reset();
}

void BusinessSummaryScreen::follow(const AsyncValue<BusinessSummary> &state)
{
    // A value comes before an error or loading: a state that still carries a summary keeps it on
    // screen.
    if (const BusinessSummary *summary = state.valueOrNull()) {
        // An equal summary is not rebuilt, which also keeps the scroll position.
        if (m_showing != Showing::summary || !m_shown || !(*m_shown == *summary))
            showSummary(*summary);
        return;
    }
    if (state.hasError()) {
        const QString message = failureMessage(state.error(), QStringLiteral("No se pudo cargar el resumen."));
        // The same message keeps the error view, so a retry just toggles its button.
        if (m_showing != Showing::failure || !m_error || m_errorMessage != message) {
            clear();
            m_error = new ScreenError(message, [this] { m_link.container().invalidate(businessSummaryProvider); },
                this);
            m_error->setObjectName(QStringLiteral("summaryError"));
            m_current = m_error;
            layout()->addWidget(m_error);
            m_error->show();
            m_showing = Showing::failure;
            m_errorMessage = message;
        }
        // A retry on its way: the button waits for its answer.
        m_error->retryButton()->setEnabled(!state.isLoading());
        return;
    }
    if (m_showing == Showing::loading && m_current)
        return;
    clear();
    auto *loading = new ScreenLoading(this);
    loading->setObjectName(QStringLiteral("summaryLoading"));
    m_current = loading;
    layout()->addWidget(loading);
    loading->show();
    m_showing = Showing::loading;
}

// s must not refer to m_shown: clear() empties that before s is read.
void BusinessSummaryScreen::showSummary(const BusinessSummary &s)
{
    clear();
    m_showing = Showing::summary;
    m_shown = s;
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("summaryScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto *body = new QWidget;
    body->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(20, 20, 20, 24);
    column->setSpacing(0);
    auto *heading = ownText(QStringLiteral("Mi negocio · este mes"), TextStyle::headlineSmall, 700);
    heading->setObjectName(QStringLiteral("summaryHeading"));
    column->addWidget(heading);
    column->addSpacing(16);

    if (!s.hasData) {
        auto *empty = new MascotEmptyState(MascotExpression::sales,
            QStringLiteral("Todavía no registraste ventas ni gastos este mes. Añade tus productos, ventas y "
                           "gastos y aquí verás el resumen."),
            body);
        empty->setObjectName(QStringLiteral("summaryEmpty"));
        column->addWidget(empty);
    } else {
        auto *figures = new QHBoxLayout;
        figures->setSpacing(12);
        figures->addWidget(new Figure(QStringLiteral("Ventas (%1)").arg(s.salesCount), formatMoney(s.salesTotal),
                               "salesFigure"),
            1);
        figures->addWidget(new Figure(QStringLiteral("Gastos"), formatMoney(s.expensesTotal), "expensesFigure"), 1);
        column->addLayout(figures);
        column->addSpacing(12);
        auto *profit = new Figure(QStringLiteral("Ganancia estimada"), formatMoney(s.estimatedProfit), "profitFigure");
        m_profit = profit->amount();
        // Kept as a number because recolour() needs the sign, and the label has just the formatted
        // text.
        m_profitValue = s.estimatedProfit;
        column->addWidget(profit);
        column->addSpacing(8);
        auto *note = ownText(QStringLiteral("Ventas menos gastos registrados. No incluye impuestos ni costos que "
                                            "no hayas anotado."),
            TextStyle::bodySmall);
        note->setObjectName(QStringLiteral("profitNote"));
        // A mark for recolour(), which picks labels to tint by such properties.
        note->setProperty("ledgerMuted", true);
        column->addWidget(note);
        if (!s.topProducts.empty()) {
            column->addSpacing(24);
            auto *top = ownText(QStringLiteral("Lo más vendido"), TextStyle::titleMedium, 700);
            top->setObjectName(QStringLiteral("topHeading"));
            column->addWidget(top);
            column->addSpacing(4);
            // For 12 sold at a total of 1500 the trailing text is "12 · 1.500,00".
            std::vector<Lines::Line> lines;
            for (const TopProduct &t : s.topProducts)
                lines.push_back(
                    { t.name, QString::number(t.quantity) + QStringLiteral(" · ") + formatMoney(t.amount) });
            column->addWidget(new Lines(std::move(lines), false, "topProducts"));
        }
    }
    // Outside the hasData branch: low stock is listed even in a month without sales or expenses.
    if (!s.lowStock.empty()) {
        column->addSpacing(24);
        auto *low = ownText(QStringLiteral("Stock bajo"), TextStyle::titleMedium, 700);
        low->setObjectName(QStringLiteral("lowStockHeading"));
        low->setProperty("ledgerWarning", true);
        column->addWidget(low);
        column->addSpacing(4);
        std::vector<Lines::Line> lines;
        for (const Product &p : s.lowStock)
            lines.push_back({ p.name, QStringLiteral("Quedan ") + QString::number(p.stock) });
        column->addWidget(new Lines(std::move(lines), true, "lowStock"));
    }
    column->addStretch(1);
    // The layout is in place before setWidget(), as QScrollArea requires, and the scroll area
    // takes ownership of the body.
    scroll->setWidget(body);
    m_content = body;
    m_current = scroll;
    layout()->addWidget(scroll);
    scroll->show();
    // Must follow the assignment of m_content, without which recolour() returns at once.
    recolour();
}

void BusinessSummaryScreen::recolour()
{
    if (!m_content)
        return;
    const AppPalette c = AppPalette::of(this);
    // A profit of exactly zero takes the accent colour, like a gain.
    if (m_profit && m_profitValue)
        tint(m_profit, *m_profitValue >= 0 ? c.accent : c.danger);
    for (auto *label : m_content->findChildren<QLabel *>()) {
        if (label->property("ledgerWarning").toBool())
            tint(label, c.warning);
        else if (label->property("ledgerMuted").toBool() || label->objectName() == QLatin1String("figureLabel"))
            tint(label, c.mutedText);
    }
}

void BusinessSummaryScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        recolour();
    QWidget::changeEvent(event);
}

} // namespace kivo
