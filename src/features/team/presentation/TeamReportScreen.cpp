/*
 * Shows the team report on one scrolling page: a row of totals, a line per person and, when there
 * are late tasks, a list of them. The provider's state comes in through follow(), which lets
 * m_states handle it and goes on to showReport() when there is a report to show. showReport()
 * builds a whole new page and points the screen's members at its widgets, unless the same report
 * is already up. Both lists are painted widgets whose height follows their number of rows.
 */
#include "features/team/presentation/TeamReportScreen.h"

#include "core/network/ApiFailure.h"
#include "core/theme/AppPalette.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/CrossFadeStack.h"
#include "core/widgets/MaterialIcons.h"
#include "core/widgets/PlainLabel.h"
#include "features/team/data/TeamReportProvider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kivo {

const QString TeamReportScreen::loadFailureText = QStringLiteral("No se pudo cargar el informe.");

ReportRows::ReportRows(QWidget *parent) : QWidget(parent)
{
    // The height is held at sizeHint(), so a layout gives the list the room its rows need, while
    // the width takes what there is.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ReportRows::setRows(std::vector<Row> rows)
{
    m_rows = std::move(rows);
    // The height depends on the row count, so the layout must hear of it; update() covers new
    // texts in the same number of rows.
    updateGeometry();
    update();
}

QSize ReportRows::sizeHint() const
{
    // Three rows ask for a height of 180, an empty list for 0.
    return { 200, int(m_rows.size()) * rowHeight };
}

void ReportRows::paintEvent(QPaintEvent *event)
{
    const AppPalette pal = AppPalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont titleFont = textStyle(TextStyle::bodyLarge);
    const QFont subFont = textStyle(TextStyle::bodySmall);
    const QFontMetrics tm(titleFont), sm(subFont);
    // Only the rows in the exposed band.
    const int first = std::max(0, event->rect().top() / rowHeight);
    // An exposed band from y = 130 to 250 gives first = 2 and last = 4. An empty list makes last
    // -1, so the loop does not run.
    const int last = std::min(int(m_rows.size()) - 1, event->rect().bottom() / rowHeight);
    for (int i = first; i <= last; ++i) {
        const Row &row = m_rows[size_t(i)];
        const QRect r(0, i * rowHeight, width(), rowHeight);
        int left = r.left();
        if (row.late) {
            MaterialIcons::paint(p, QRectF(left, r.center().y() - 12, 24, 24), u"schedule", pal.warning, 24);
            left += 40;
        }
        const int w = std::max(0, r.right() - left);
        // Centres the two lines and the 2 pixels between them as one block: font heights of 24 and
        // 16 give an offset of (60 - 24 - 16 - 2) / 2 = 9.
        const int top = r.top() + (rowHeight - tm.height() - sm.height() - 2) / 2;
        p.setFont(titleFont);
        p.setPen(pal.text);
        p.drawText(QRect(left, top, w, tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
            tm.elidedText(PlainLabel::isolate(row.title), Qt::ElideRight, w));
        p.setFont(subFont);
        p.setPen(pal.mutedText);
        // The subtitle is drawn as it comes, because lateLine() has already isolated the names in
        // it.
        p.drawText(QRect(left, top + tm.height() + 2, w, sm.height()), Qt::AlignLeft | Qt::AlignVCenter,
            sm.elidedText(row.subtitle, Qt::ElideRight, w));
    }
}

QString TeamReportScreen::memberLine(const MemberReport &m)
{
    return QString::number(m.pending) + QStringLiteral(" pendientes · ") + QString::number(m.overdue)
        + QStringLiteral(" atrasadas · ") + QString::number(m.completedThisMonth) + QStringLiteral(" hechas este mes");
}

// A task due on 7 March with assignees A and B gives "Vencía el 7/3 · A, B": day before month,
// without padding or year. The names are isolated one by one, so that a right-to-left name cannot
// reorder the text around it.
QString TeamReportScreen::lateLine(const OverdueTask &t)
{
    QStringList names;
    for (const QString &a : t.assignees)
        names << PlainLabel::isolate(a);
    return QStringLiteral("Vencía el ") + QString::number(t.due.date().day()) + QLatin1Char('/')
        + QString::number(t.due.date().month()) + QStringLiteral(" · ")
        + (names.isEmpty() ? QStringLiteral("Sin responsable") : names.join(QStringLiteral(", ")));
}

TeamReportScreen::TeamReportScreen(ProviderContainer &container, QWidget *parent)
    : QWidget(parent), m_link(container), m_body(new CrossFadeStack(this)),
      m_states(m_body, QStringLiteral("report"), loadFailureText)
{
    setObjectName(QStringLiteral("teamReportScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_body);
    m_link.watch(teamReportProvider, [this](const AsyncValue<TeamReport> &s) { follow(s); });
    // Shows the state the provider holds now, without waiting for its next change.
    follow(m_link.read(teamReportProvider));
}

void TeamReportScreen::follow(const AsyncValue<TeamReport> &state)
{
    // The first callback has the provider load again. The second forgets the shown report, so that
    // an equal one arriving later is built anew and not taken for the one on screen.
    if (m_states.follow(state, [this] { m_link.container().invalidate(teamReportProvider); }, [this] { m_shown.reset(); }))
        showReport(state.value());
}

namespace {

QLabel *label(const QString &text, const QFont &font, QWidget *parent, std::optional<QColor> color = std::nullopt)
{
    auto *l = new QLabel(text, parent);
    // Captions and figures are shown literally; QLabel would otherwise guess whether a text is
    // markup.
    l->setTextFormat(Qt::PlainText);
    l->setFont(font);
    if (color) {
        // A style sheet, so that the application's own sheet cannot take the colour back.
        l->setStyleSheet(QStringLiteral("color: %1;").arg(color->name()));
        // The sheet holds the colour just as text, so the QColor itself is kept readable on the
        // label.
        l->setProperty("kivoColor", *color);
    }
    return l;
}

// One figure box: the label above the number.
class FigureBox : public QWidget
{
public:
    FigureBox(const QString &caption, qint64 value, std::optional<QColor> valueColor, QWidget *parent)
        : QWidget(parent)
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(12, 12, 12, 12);
        column->setSpacing(4);
        column->addWidget(label(caption, textStyle(TextStyle::bodySmall), this));
        m_value = label(QString::number(value), textStyle(TextStyle::titleLarge, 700), this, valueColor);
        m_value->setObjectName(QStringLiteral("figureValue"));
        column->addWidget(m_value);
    }
    QLabel *value() const { return m_value; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppPalette pal = AppPalette::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(pal.border, 1));
        p.setBrush(pal.surface);
        // The half-pixel inset puts the 1-pixel pen on whole pixels inside the widget; on the bare
        // rectangle half of it would be clipped away.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    }

private:
    QLabel *m_value;
};

} // namespace

void TeamReportScreen::showReport(const TeamReport &report)
{
    // Both tests are needed: the same report may arrive while another view is showing, and then
    // the page has to be built again.
    if (m_shown == report && m_body->currentKey() == QLatin1String("report-data"))
        return;
    m_shown = report;
    const AppPalette pal = AppPalette::of(this);
    // The page has no parent until the scroll area takes it over in setWidget().
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    column->addWidget(label(QStringLiteral("Informes del equipo"), textStyle(TextStyle::titleLarge, 700), page));
    auto *figures = new QHBoxLayout;
    figures->setSpacing(8);
    const std::optional<QColor> lateColor = report.totalOverdue > 0 ? std::optional<QColor>(pal.warning) : std::nullopt;
    auto *pending = new FigureBox(QStringLiteral("Pendientes"), report.totalPending, std::nullopt, page);
    auto *late = new FigureBox(QStringLiteral("Atrasadas"), report.totalOverdue, lateColor, page);
    auto *done = new FigureBox(QStringLiteral("Hechas este mes"), report.totalCompletedThisMonth, std::nullopt, page);
    int i = 0;
    // The order here is the index figure() takes: 0 pending, 1 late, 2 done. The equal stretch
    // shares the width evenly.
    for (FigureBox *box : { pending, late, done }) {
        figures->addWidget(box, 1);
        m_figures[i++] = box->value();
    }
    column->addLayout(figures);
    column->addSpacing(8);
    column->addWidget(label(QStringLiteral("Por persona"), textStyle(TextStyle::titleSmall), page));
    m_members = new ReportRows(page);
    m_members->setObjectName(QStringLiteral("memberRows"));
    std::vector<ReportRows::Row> rows;
    rows.reserve(report.members.size());
    for (const MemberReport &m : report.members)
        rows.push_back({ m.name, memberLine(m), false });
    m_members->setRows(std::move(rows));
    column->addWidget(m_members);
    // The pointers still lead into the previous page, and a report without late tasks creates
    // neither widget, so they must be null for the accessors.
    m_late = nullptr;
    m_lateHeading = nullptr;
    if (!report.overdue.empty()) {
        column->addSpacing(8);
        m_lateHeading = label(QStringLiteral("Tareas atrasadas"), textStyle(TextStyle::titleSmall), page, pal.warning);
        m_lateHeading->setObjectName(QStringLiteral("lateHeading"));
        column->addWidget(m_lateHeading);
        m_late = new ReportRows(page);
        m_late->setObjectName(QStringLiteral("lateRows"));
        std::vector<ReportRows::Row> lateRows;
        lateRows.reserve(report.overdue.size());
        for (const OverdueTask &t : report.overdue)
            lateRows.push_back({ t.title, lateLine(t), true });
        m_late->setRows(std::move(lateRows));
        column->addWidget(m_late);
    }
    // The scroll area stretches a short page to its own height; this takes up the surplus and
    // keeps the content at the top.
    column->addStretch();
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    page->setAutoFillBackground(false);
    scroll->setWidget(page);
    m_body->showView(QStringLiteral("report-data"), scroll);
}

} // namespace kivo
