/*
 * Draws the building blocks of the platform panel and turns its numbers into the text they show. A
 * titled card stacks child widgets, a fact list wraps label and value pairs, and two painted row
 * lists show companies and plans. The fact list and the company rows each measure and paint
 * through one shared layout function, so reserved heights, click zones and drawn parts agree. The
 * row lists change no data on a click: it arrives as a row and a zone, is checked, and leaves as a
 * signal carrying the company or plan. Busy flags and errors come from a borrowed map that the
 * rows only read.
 */
#include "features/platform/presentation/PlatformPanelParts.h"

#include "core/json/Json.h"
#include "core/theme/AppPalette.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/KivoSwitch.h"
#include "core/widgets/MaterialIcons.h"
#include "core/widgets/PlainLabel.h"
#include "core/widgets/RoundedFill.h"

#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPaintEvent>
#include <QPainterPath>
#include <QTextLayout>
#include <QVBoxLayout>

#include <cmath>

namespace kivo {

// The sign is cut off the text instead of negating n, so even the smallest qint64, which has no
// positive counterpart, comes out right.
QString groupedNumber(qint64 n)
{
    const bool negative = n < 0;
    QString digits = QString::number(n);
    if (negative)
        digits.remove(0, 1);
    // Works from the right so that the positions still to come stay valid: 1234567 gets a point at
    // 4, then at 1. The test at > 0 keeps "123" from starting with a point.
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char('.'));
    return negative ? QStringLiteral("-") + digits : digits;
}

QString usd(double amount)
{
    // QString::number ignores the system locale, so the decimal mark stays a point everywhere.
    // Amounts are rounded: 0.00004 reads "US$ 0.0000".
    return QStringLiteral("US$ ") + QString::number(amount, 'f', 4);
}

QString shortestReal(double value)
{
    return QString::fromStdString(Json(value).dump());
}

QString modeLabel(const QString &mode)
{
    if (mode == QLatin1String("mock"))
        return QStringLiteral("Simulado (sin llamadas reales)");
    if (mode == QLatin1String("test"))
        return QStringLiteral("Pruebas con proveedores reales");
    if (mode == QLatin1String("production"))
        return QStringLiteral("Producción");
    // A mode not listed above still reaches the panel as raw service text, which is why the screen
    // isolates the result before showing it.
    return mode;
}

// --- PanelBlock -----------------------------------------------------------------------------------

PanelBlock::PanelBlock(const QString &title, QWidget *parent) : QWidget(parent), m_title(title)
{
    setObjectName(QStringLiteral("panelBlock"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(18, 16, 18, 16);
    column->setSpacing(8);
    auto *heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("blockTitle"));
    heading->setTextFormat(Qt::PlainText);
    heading->setFont(textStyle(TextStyle::titleMedium, 700));
    column->addWidget(heading);
}

void PanelBlock::add(QWidget *child)
{
    // The card becomes the owner. A widget that had another parent leaves it, which is how the
    // screen carries its company rows from one panel to the next. Children stack under the heading
    // in the order they are added.
    child->setParent(this);
    layout()->addWidget(child);
}

void PanelBlock::paintEvent(QPaintEvent *)
{
    const AppPalette colors = AppPalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    // The half-pixel inset centres the one-pixel border on whole pixels, so it stays sharp under
    // antialiasing and is not cut at the widget's edge.
    frame.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    p.fillPath(frame, colors.surface);
    p.setPen(QPen(colors.border, 1));
    p.drawPath(frame);
}

// --- FactList -------------------------------------------------------------------------------------

namespace {

constexpr int factGap = 6;

// Lays one fact out at width from y; gives the height it took.
qreal layoutFact(QTextLayout &layout, const FactList::Fact &fact, const QFont &font, int width, qreal y,
    const AppPalette *colors)
{
    // Label and value form one text, so the value starts on the label's line and wraps on from
    // there.
    const QString label = fact.first + QStringLiteral(": ");
    layout.setText(label + fact.second);
    layout.setFont(font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    // Measuring passes no colours, since they do not affect the line breaks or heights. When
    // painting, the label "Tokens" covers characters 0 to 7 with its colon and space, and the
    // value's range starts at 8.
    if (colors) {
        QTextLayout::FormatRange muted;
        muted.start = 0;
        muted.length = int(label.size());
        muted.format.setForeground(colors->mutedText);
        QTextLayout::FormatRange value;
        value.start = int(label.size());
        value.length = int(fact.second.size());
        value.format.setForeground(colors->text);
        layout.setFormats({ muted, value });
    }
    layout.beginLayout();
    qreal h = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // A width of zero or less, possible before the first layout, is raised to 1 so that each
        // line still gets a usable width.
        line.setLineWidth(std::max(1, width));
        // The offset y goes into the line positions, so the caller draws the layout at the origin.
        // The returned height leaves y out.
        line.setPosition(QPointF(0, y + h));
        h += line.height();
    }
    layout.endLayout();
    return h;
}

} // namespace

FactList::FactList(std::vector<Fact> facts, QWidget *parent) : QWidget(parent), m_facts(std::move(facts))
{
    setObjectName(QStringLiteral("facts"));
    // The values carry service text: each capped and isolated.
    for (Fact &f : m_facts) {
        f.first = PlainLabel::capped(f.first);
        f.second = PlainLabel::capped(f.second);
    }
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag the surrounding layout would not ask heightForWidth, and wrapped lines
    // would not get their extra height.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setFont(textStyle(TextStyle::bodyMedium));
}

std::optional<QString> FactList::value(const QString &label) const
{
    // Compares with the labels as the constructor stored them, after capping. With duplicate
    // labels the first one wins.
    for (const Fact &f : m_facts)
        if (f.first == label)
            return f.second;
    return std::nullopt;
}

int FactList::heightForWidth(int width) const
{
    qreal y = 0;
    for (std::size_t i = 0; i < m_facts.size(); ++i) {
        QTextLayout layout;
        y += layoutFact(layout, m_facts[i], font(), width, y, nullptr);
        // The gap goes between facts and not after the last: three facts of 20 pixels take 3 * 20
        // + 2 * 6 = 72.
        if (i + 1 < m_facts.size())
            y += factGap;
    }
    return int(std::ceil(y));
}

QSize FactList::sizeHint() const
{
    return { 320, heightForWidth(320) };
}

QSize FactList::minimumSizeHint() const
{
    // The list may shrink well below its preferred 320 pixels; the lines then wrap more and
    // heightForWidth gives the greater height.
    return { 120, 0 };
}

void FactList::paintEvent(QPaintEvent *event)
{
    const AppPalette colors = AppPalette::of(this);
    QPainter p(this);
    qreal y = 0;
    for (const Fact &f : m_facts) {
        QTextLayout layout;
        // Each fact is laid out even when it lies outside the area to repaint, because the next
        // one's position depends on its height. Only the drawing is skipped.
        const qreal h = layoutFact(layout, f, font(), width(), y, &colors);
        if (y + h >= event->rect().top() && y <= event->rect().bottom())
            layout.draw(&p, QPointF(0, 0));
        y += h + factGap;
    }
}

// --- CompanyUsageRows -----------------------------------------------------------------------------

namespace {
// Measures of a company row in pixels. geometryOf combines them; paintRow takes its positions from
// there but uses pad, titleH and rowGap directly, so a change here must suit both.
constexpr int pad = 14;
constexpr int titleH = 20;
constexpr int lineH = 18;
constexpr int controlH = 36;
constexpr int errorH = 18;
constexpr int rowGap = 8;
constexpr int planWidth = 220;
} // namespace

CompanyUsageRows::CompanyUsageRows(QWidget *parent) : PaintedRows(parent)
{
    setObjectName(QStringLiteral("companyUsageRows"));
    setFitsContents(true);
    connect(this, &PaintedRows::zoneClicked, this, [this](int row, int zone, QPoint) {
        if (row < 0 || row >= int(m_companies.size()) || state(row).busy)
            return;
        // A copy, because a slot may lead to setData, which would replace the element while the
        // signal still refers to it.
        const CompanyUsage company = m_companies[std::size_t(row)];
        if (zone == planZone)
            openPlans(row);
        else if (zone == switchZone)
            // The switch is on while the AI is not suspended: a click asks for the other position.
            emit suspensionChosen(company, !company.suspended);
    });
}

void CompanyUsageRows::setData(std::vector<CompanyUsage> companies, std::vector<PlatformPlan> plans)
{
    // Both lists are in place before the row count is set, since heights, zones and painting index
    // into them by row.
    m_companies = std::move(companies);
    m_plans = std::move(plans);
    setRowCount(int(m_companies.size()));
}

void CompanyUsageRows::setStates(const std::map<QString, RowState> *states)
{
    // The map is borrowed: it must outlive its use here, and its owner calls refreshRows after
    // changing an entry. Null means that no row has a state.
    m_states = states;
}

RowState CompanyUsageRows::state(int row) const
{
    if (!m_states || row < 0 || row >= int(m_companies.size()))
        return {};
    // Looked up by company id and not by row number, so a busy flag or error stays with its
    // company when a reload changes the order. A company without an entry counts as idle and
    // without error.
    auto it = m_states->find(m_companies[std::size_t(row)].id);
    return it == m_states->end() ? RowState {} : it->second;
}

std::vector<PlatformPlan> CompanyUsageRows::plansFor(const CompanyUsage &company) const
{
    std::vector<PlatformPlan> out;
    for (const PlatformPlan &p : m_plans)
        if (p.kind == company.kind)
            out.push_back(p);
    return out;
}

std::optional<QString> CompanyUsageRows::selectedPlanLabel(int row) const
{
    // The row must be valid; there is no range check here. Only plans of the company's own kind
    // are searched, so a plan code of another kind gives nothing and the choice is painted blank.
    const CompanyUsage &c = m_companies[std::size_t(row)];
    for (const PlatformPlan &p : plansFor(c))
        if (p.code == c.plan)
            return p.label;
    return std::nullopt;
}

QString CompanyUsageRows::title(const CompanyUsage &c)
{
    return PlainLabel::isolate(c.name) + (c.isPersonal() ? QStringLiteral(" (personal)") : QString());
}

QString CompanyUsageRows::figures(const CompanyUsage &c)
{
    // Gives for example "12 personas · 45.000 de 100.000 tokens · US$ 1.2500 · 0 errores".
    // geometryOf measures this same text, so a longer wording makes the rows grow by itself.
    return QString::number(c.members) + QStringLiteral(" personas · ") + groupedNumber(c.tokens)
        + QStringLiteral(" de ") + groupedNumber(c.tokenLimit) + QStringLiteral(" tokens · ") + usd(c.costUsd)
        + QStringLiteral(" · ") + QString::number(c.errors) + QStringLiteral(" errores");
}

QString CompanyUsageRows::switchLabel(const CompanyUsage &c)
{
    return QStringLiteral("Asistente activo en ") + c.name;
}

namespace {

// Where the parts of a company row go at a width: the figures and the error wrap (a few lines at
// most), and on a narrow row the switch goes under the plan choice.
struct RowGeometry
{
    // Positions are relative to the row's top left corner; paintRow moves them to where the row is
    // drawn. The error rectangle stays empty when there is no error, and the height includes the
    // gap below the box.
    int figuresTop = 0;
    int figuresHeight = 0;
    QRect plan;
    QRect toggle;
    QRect status;
    QRect error;
    int height = 0;
};

QTextOption wrapping()
{
    QTextOption o;
    o.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return o;
}

// Words wrap; a word wider than the line breaks anywhere.
int wrappedHeight(const QFont &font, const QString &text, int width, int maxLines)
{
    QTextLayout layout(text, font);
    layout.setTextOption(wrapping());
    layout.beginLayout();
    qreal h = 0;
    int lines = 0;
    // Counts the height of at most maxLines lines. Longer text is not shortened here: the painter
    // clips it to the height measured.
    for (QTextLine line = layout.createLine(); line.isValid() && lines < maxLines; line = layout.createLine(), ++lines) {
        line.setLineWidth(std::max(1, width));
        h += line.height();
    }
    layout.endLayout();
    return int(std::ceil(h));
}

RowGeometry geometryOf(const CompanyUsage &c, const std::optional<QString> &error, int width)
{
    RowGeometry g;
    const QFont small = textStyle(TextStyle::bodySmall);
    const int inner = std::max(1, width - 2 * pad);
    g.figuresTop = pad + titleH + 4;
    // The text starts at 14 + 20 + 4 = 38. One line counts as at least 18 pixels, which puts the
    // controls at 38 + 18 + 8 = 64 or lower.
    g.figuresHeight = std::max(lineH, wrappedHeight(small, CompanyUsageRows::figures(c), inner, 3));
    int y = g.figuresTop + g.figuresHeight + 8;
    const QSize sw = KivoSwitch::switchSize;
    // The side-by-side form needs the plan choice, a 16 pixel gap, the switch and 100 pixels for
    // the status text. With less room the switch moves to its own line.
    const bool narrow = inner < planWidth + 16 + sw.width() + 100;
    if (narrow) {
        g.plan = QRect(pad, y, std::min(inner, 280), controlH);
        y += controlH + 8;
        g.toggle = QRect(pad, y + 2, sw.width(), 32);
    } else {
        g.plan = QRect(pad, y, planWidth, controlH);
        g.toggle = QRect(g.plan.right() + 1 + 16, y + 2, sw.width(), 32);
    }
    // QRect::right() is the last pixel inside, hence the extra 1. The status starts 10 pixels
    // after the switch and ends at the right padding; with no room left its width is 0.
    g.status = QRect(g.toggle.right() + 1 + 10, g.toggle.top(), std::max(0, width - pad - g.toggle.right() - 11), 32);
    y += controlH;
    if (error) {
        const int h = std::max(errorH, wrappedHeight(small, *error, inner, 4));
        g.error = QRect(pad, y + 4, inner, h);
        y += 4 + h;
    }
    // With one line of figures and no error, a wide row is 64 + 36 + 14 + 8 = 122 high. A narrow
    // row adds 44 for the second control line, and a one-line error adds 4 + 18.
    g.height = y + pad + rowGap;
    return g;
}

} // namespace

int CompanyUsageRows::rowHeight(int row, int width) const
{
    // The height depends on the error as well as the width, so setting or clearing an error calls
    // for new row heights, not just a repaint.
    return geometryOf(m_companies[std::size_t(row)], state(row).error, width).height;
}

std::vector<PaintedRows::Zone> CompanyUsageRows::zones(int row, int width) const
{
    // A busy row disables both zones together, because a plan change and a suspension travel in
    // the same request.
    const bool enabled = !state(row).busy;
    const RowGeometry g = geometryOf(m_companies[std::size_t(row)], state(row).error, width);
    return {
        Zone { planZone, g.plan, QString(), enabled },
        Zone { switchZone, g.toggle, switchLabel(m_companies[std::size_t(row)]), enabled },
    };
}

void CompanyUsageRows::paintRow(QPainter &p, const QRect &rect, int row) const
{
    const AppPalette colors = AppPalette::of(this);
    const CompanyUsage &c = m_companies[std::size_t(row)];
    const RowState st = state(row);
    const RowGeometry g = geometryOf(c, st.error, rect.width());
    // The bottom gap belongs to the row but stays unpainted, which separates the boxes.
    const QRect box = rect.adjusted(0, 0, 0, -rowGap);
    paintOutlinedBox(p, box, colors.surfaceAlt, Qt::transparent, 12);
    const int left = box.left() + pad;
    const int width = std::max(0, box.width() - 2 * pad);
    const QFont titleFont = textStyle(TextStyle::titleSmall);
    const QFont small = textStyle(TextStyle::bodySmall);
    p.setFont(titleFont);
    p.setPen(colors.text);
    p.drawText(QRect(left, box.top() + pad, width, titleH), Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(titleFont).elidedText(title(c), Qt::ElideRight, width));
    p.setFont(small);
    p.setPen(colors.mutedText);
    // Saving and restoring confines the clip to the figures; otherwise it would also cut off the
    // controls drawn next.
    p.save();
    p.setClipRect(QRect(left, box.top() + g.figuresTop, width, g.figuresHeight));
    p.drawText(QRectF(left, box.top() + g.figuresTop, width, g.figuresHeight), figures(c), wrapping());
    p.restore();

    const QRect plan = g.plan.translated(rect.topLeft());
    const QRect sw = g.toggle.translated(rect.topLeft());
    const bool enabled = !st.busy;
    QColor edge = hoveredRow() == row && hoveredZone() == planZone && enabled ? colors.primary : colors.border;
    paintOutlinedBox(p, plan, colors.surface, edge, 10);
    QColor ink = colors.text;
    if (!enabled)
        ink.setAlphaF(0.38);
    p.setPen(ink);
    p.setFont(textStyle(TextStyle::bodyMedium));
    const QString chosen = selectedPlanLabel(row).value_or(QString());
    // Leaves 32 pixels on the right for the arrow, which is 22 wide and starts 30 before the edge,
    // so a long label is elided before reaching it.
    const QRect planText = plan.adjusted(12, 0, -32, 0);
    p.drawText(planText, Qt::AlignLeft | Qt::AlignVCenter,
        p.fontMetrics().elidedText(PlainLabel::isolate(chosen), Qt::ElideRight, planText.width()));
    QColor arrow = colors.mutedText;
    if (!enabled)
        arrow.setAlphaF(0.38);
    MaterialIcons::paint(p, QRectF(plan.right() - 30, plan.center().y() - 11, 22, 22), QStringLiteral("expand_more"), arrow, 22);
    // The position comes from the service's data and not from the click, so the switch moves only
    // after new data arrives.
    KivoSwitch::paint(p, QRectF(sw), !c.suspended, enabled, hoveredRow() == row && hoveredZone() == switchZone, colors);
    p.setPen(c.suspended ? colors.danger : colors.mutedText);
    p.setFont(small);
    p.drawText(g.status.translated(rect.topLeft()), Qt::AlignLeft | Qt::AlignVCenter,
        c.suspended ? QStringLiteral("Suspendido") : QStringLiteral("Activo"));
    if (st.error) {
        p.setPen(colors.danger);
        const QRect at = g.error.translated(rect.topLeft());
        p.save();
        p.setClipRect(at);
        p.drawText(QRectF(at), PlainLabel::isolate(*st.error), wrapping());
        p.restore();
    }
}

void CompanyUsageRows::openPlans(int row)
{
    const CompanyUsage company = m_companies[std::size_t(row)];
    if (m_menu)
        m_menu->close();
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("planMenu"));
    // The menu deletes itself on close, and m_menu, a guarded pointer, then becomes null by
    // itself.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    m_menu = menu;
    for (const PlatformPlan &plan : plansFor(company)) {
        QAction *a = menu->addAction(PlainLabel::capped(plan.label));
        a->setCheckable(true);
        a->setChecked(plan.code == company.plan);
        // The plan list is a temporary that ends with the loop, and a reload may replace the rows
        // while the menu is open. The action therefore keeps its own copies of code and company.
        const QString code = plan.code;
        connect(a, &QAction::triggered, this, [this, company, code] {
            if (code != company.plan)
                emit planChosen(company, code);
        });
    }
    popupBelow(menu, row, planZone);
}

// --- PlanRows -------------------------------------------------------------------------------------

PlanRows::PlanRows(std::vector<PlatformPlan> plans, QWidget *parent) : PaintedRows(parent), m_plans(std::move(plans))
{
    setObjectName(QStringLiteral("planRows"));
    // Holds because rowHeight returns the same 60 for each row; a height that varied by plan would
    // need this removed.
    setUniformItemSizes(true);
    setFitsContents(true);
    setRowCount(int(m_plans.size()));
    connect(this, &PaintedRows::zoneClicked, this, [this](int row, int zone, QPoint) {
        if (zone == editZone && row >= 0 && row < int(m_plans.size()))
            emit editRequested(m_plans[std::size_t(row)]);
    });
}

QString PlanRows::title(const PlatformPlan &plan)
{
    return PlainLabel::isolate(plan.label) + QStringLiteral(" (")
        + (plan.isPersonal() ? QStringLiteral("personal") : QStringLiteral("empresa")) + QStringLiteral(")");
}

QString PlanRows::subtitle(const PlatformPlan &plan)
{
    // The price is already text and passes through without rounding or grouping, unlike the token
    // count.
    return QStringLiteral("US$ ") + PlainLabel::isolate(plan.priceUsd) + QStringLiteral("/mes · ")
        + groupedNumber(plan.monthlyTokens) + QStringLiteral(" tokens");
}

int PlanRows::rowHeight(int, int) const
{
    return 60;
}

std::vector<PaintedRows::Zone> PlanRows::zones(int row, int width) const
{
    // A 40 pixel square, centred in the row's 60 and 4 pixels from the right edge: at width 400 it
    // spans 356 to 396.
    return { Zone { editZone, QRect(width - 44, 10, 40, 40),
        QStringLiteral("Editar ") + m_plans[std::size_t(row)].label } };
}

void PlanRows::paintRow(QPainter &p, const QRect &rect, int row) const
{
    const AppPalette colors = AppPalette::of(this);
    const PlatformPlan &plan = m_plans[std::size_t(row)];
    // Takes the button's place from zones, so the icon stays where clicks are accepted. This
    // relies on the edit zone being the first in the list.
    const QRect edit = zones(row, rect.width())[0].rect.translated(rect.topLeft());
    // Text ends 8 pixels before the button: at width 400 that leaves 348, and longer titles are
    // elided.
    const int width = std::max(0, edit.left() - 8 - rect.left());
    const QFont titleFont = textStyle(TextStyle::bodyLarge);
    const QFont small = textStyle(TextStyle::bodySmall);
    p.setFont(titleFont);
    p.setPen(colors.text);
    p.drawText(QRect(rect.left(), rect.top() + 8, width, 24), Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(titleFont).elidedText(title(plan), Qt::ElideRight, width));
    p.setFont(small);
    p.setPen(colors.mutedText);
    p.drawText(QRect(rect.left(), rect.top() + 32, width, 20), Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(small).elidedText(subtitle(plan), Qt::ElideRight, width));
    if (hoveredRow() == row && hoveredZone() == editZone) {
        QColor tint = colors.text;
        tint.setAlphaF(0.08);
        p.setPen(Qt::NoPen);
        p.setBrush(tint);
        p.drawEllipse(QRectF(edit));
    }
    MaterialIcons::paint(p, QRectF(edit), QStringLiteral("edit"), colors.mutedText, 22);
}

} // namespace kivo
