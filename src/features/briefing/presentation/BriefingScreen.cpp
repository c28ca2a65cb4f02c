/*
 * Shows the day's briefing as a scrolled column of cards and lets the user change how they are
 * greeted. The screen listens to briefingProvider and swaps one content widget between loading,
 * error and briefing; a new value is turned into widgets from scratch. The adjust button loads the
 * preferences first and then opens a dialog over them. A save that succeeds invalidates the
 * provider, and the fresh briefing arrives through the same listener as the first one. Work that
 * outlives a click holds a guarded pointer to the screen, because the screen may be gone when an
 * answer comes.
 */
#include "features/briefing/presentation/BriefingScreen.h"

#include "core/async/Launch.h"
#include "core/async/Scheduler.h"
#include "core/kit/BusySubmit.h"
#include "core/network/ApiFailure.h"
#include "core/theme/AppPalette.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/DialogHost.h"
#include "core/widgets/KivoTextField.h"
#include "core/widgets/MaterialIcons.h"
#include "core/widgets/NoticeBanner.h"
#include "core/widgets/PlainLabel.h"
#include "core/widgets/Reveal.h"
#include "core/widgets/SnackBarHost.h"
#include "features/companion/domain/TimeOfDay.h"
#include "features/companion/presentation/KivoMascot.h"
#include "features/companion/presentation/ScreenError.h"
#include "features/companion/presentation/ScreenLoading.h"
#include "features/tasks/domain/TaskLabels.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kivo {

namespace {

const QString loadFailedText = QStringLiteral("No se pudo cargar el briefing.");
const QString orderText = QStringLiteral("Los horarios deben ir en orden.");
constexpr int columnWidth = 680;
constexpr int blockPadding = 18;
constexpr int rowHeight = 36;

// Characters as the user typed them: an accented letter or an emoji counts once.
int typedLength(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    // The finder starts at 0 and returns -1 past the end, so empty text counts 0. An "e" followed
    // by a combining accent is two code units but one step here.
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

// The body of the preferences dialog: 360 wide in the alert shape, the window's width otherwise.
class DialogBody : public QWidget
{
public:
    DialogBody() = default;
    QSize sizeHint() const override { return { 360, QWidget::sizeHint().height() }; }
};

// The scrolled column: at most 680 wide, centred in whatever room the screen has.
class CentredColumn : public QWidget
{
public:
    explicit CentredColumn(QWidget *column)
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(20, 24, 20, 32);
        row->addStretch();
        column->setMaximumWidth(columnWidth);
        // The column has all the stretch, so it takes the room first; once it reaches its maximum,
        // the two spacers share the rest. In a width of 1000 the margins leave 960, the column
        // takes 680 and about 140 remains on each side.
        row->addWidget(column, 100);
        row->addStretch();
    }
};

} // namespace

// --- The card -------------------------------------------------------------------------------------

BriefingBlock::BriefingBlock(const QString &title, const QString &emptyText, std::vector<Row> rows, QWidget *parent)
    : QWidget(parent), m_title(title), m_emptyText(emptyText), m_rows(std::move(rows))
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // What assistive technology reads: the painted rows as lines.
    QStringList spoken { m_title };
    if (m_rows.empty())
        spoken << m_emptyText;
    for (const Row &r : m_rows)
        spoken << (r.second.isEmpty() ? PlainLabel::capped(r.first) : PlainLabel::capped(r.first) + QStringLiteral(", ") + r.second);
    setAccessibleName(m_title);
    // The title heads the list only to be dropped by mid(1), since it is already the accessible
    // name and would otherwise be read twice.
    setAccessibleDescription(spoken.mid(1).join(QStringLiteral(". ")));
}

// A row carries no overdue flag, so its detail text is compared with overdueText(); the rows must
// therefore be filled with that same function's text. An index past the end gets the muted colour,
// and the bounds test has to come before the lookup.
QColor BriefingBlock::detailColor(std::size_t row) const
{
    const AppPalette colors = AppPalette::of(this);
    return row < m_rows.size() && m_rows[row].second == overdueText() ? colors.danger : colors.mutedText;
}

// The width does not matter because the title and every row are cut to one line. Three rows need 2
// * 18 + 10 + 3 * 36 = 154 plus the title's height. paintEvent() lays out with the same padding,
// gap and row height, so a change here must be made there too, or the last row is clipped or
// leaves a gap.
int BriefingBlock::heightForWidth(int) const
{
    const qreal title = QFontMetricsF(textStyle(TextStyle::titleMedium, 700)).height();
    const int body = m_rows.empty() ? int(std::ceil(QFontMetricsF(textStyle(TextStyle::bodyMedium)).height())) + 4
                                    : int(m_rows.size()) * rowHeight;
    return 2 * blockPadding + int(std::ceil(title)) + 10 + body;
}

QSize BriefingBlock::sizeHint() const
{
    return { columnWidth, heightForWidth(columnWidth) };
}

QSize BriefingBlock::minimumSizeHint() const
{
    return { 200, heightForWidth(200) };
}

void BriefingBlock::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppPalette colors = AppPalette::of(this);
    QPainterPath frame;
    // A pen one unit wide is centred on its path, so the half-unit inset keeps the whole border
    // inside the widget and on full pixels.
    frame.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
    p.fillPath(frame, colors.surface);
    p.setPen(QPen(colors.border, 1));
    p.drawPath(frame);

    const QFont titleFont = textStyle(TextStyle::titleMedium, 700);
    const qreal titleHeight = std::ceil(QFontMetricsF(titleFont).height());
    const qreal inner = width() - 2 * blockPadding;
    p.setFont(titleFont);
    p.setPen(colors.text);
    p.drawText(QRectF(blockPadding, blockPadding, inner, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetricsF(titleFont).elidedText(m_title, Qt::ElideRight, inner));

    const QFont body = textStyle(TextStyle::bodyMedium);
    const QFontMetricsF bodyMetrics(body);
    qreal y = blockPadding + titleHeight + 10;
    p.setFont(body);
    if (m_rows.empty()) {
        p.setPen(colors.mutedText);
        p.drawText(QRectF(blockPadding, y, inner, bodyMetrics.height() + 4), Qt::AlignLeft | Qt::AlignVCenter,
            bodyMetrics.elidedText(m_emptyText, Qt::ElideRight, inner));
        return;
    }
    // Only the rows in the exposed area are laid out.
    const int first = std::max(0, int((event->rect().top() - y) / rowHeight));
    // Dividing the distance from the first row by the row height gives the row index: an exposed
    // strip from 80 to 150 below y covers rows 2 to 4. The clamps keep both ends inside the list,
    // and a strip wholly below the rows gives first > last, so nothing is drawn.
    const int last = std::min(int(m_rows.size()) - 1, int((event->rect().bottom() - y) / rowHeight));
    for (int i = first; i <= last; ++i) {
        const Row &r = m_rows[std::size_t(i)];
        const QRectF line(blockPadding, y + i * rowHeight, inner, rowHeight);
        // The detail gets its natural width but at most 45 % of the line, so a long one cannot
        // push the title out. With inner at 400, a detail of 250 is held to 180 and the title
        // keeps 400 - 180 - 12 = 208. The extra 1 keeps rounding from cutting text that fits. A
        // row without detail leaves the whole line to its title.
        const qreal detailWidth = r.second.isEmpty() ? 0 : std::min(inner * 0.45, bodyMetrics.horizontalAdvance(r.second) + 1);
        const qreal gap = detailWidth > 0 ? 12 : 0;
        p.setPen(colors.text);
        // Service text: capped, isolated and cut with an ellipsis on its one line.
        p.drawText(QRectF(line.left(), line.top(), inner - detailWidth - gap, rowHeight), Qt::AlignLeft | Qt::AlignVCenter,
            bodyMetrics.elidedText(PlainLabel::isolate(r.first), Qt::ElideRight, inner - detailWidth - gap));
        if (detailWidth > 0) {
            p.setPen(detailColor(std::size_t(i)));
            p.drawText(QRectF(line.right() - detailWidth, line.top(), detailWidth, rowHeight),
                Qt::AlignRight | Qt::AlignVCenter, bodyMetrics.elidedText(r.second, Qt::ElideRight, detailWidth));
        }
        // Dividers go between rows only; the last row ends at the card's own padding.
        if (i + 1 < int(m_rows.size())) {
            p.setPen(QPen(colors.border, 1));
            p.drawLine(QPointF(line.left(), line.bottom() - 0.5), QPointF(line.right(), line.bottom() - 0.5));
        }
    }
}

// --- The screen -----------------------------------------------------------------------------------

BriefingScreen::BriefingScreen(ProviderContainer &container, bool personal, QWidget *parent)
    : QWidget(parent), m_link(container), m_personal(personal)
{
    setObjectName(QStringLiteral("briefingScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_link.watch(briefingProvider, [this](const AsyncValue<Briefing> &state) { follow(state); });
    // Shows the state the provider has now, so the screen does not wait for the first
    // notification. Should the same state arrive again, follow() leaves the content as it is.
    follow(m_link.read(briefingProvider));
}

BriefingScreen::~BriefingScreen() = default;

QString BriefingScreen::shownState() const
{
    switch (m_shown) {
    case Shown::loading:
        return QStringLiteral("loading");
    case Shown::error:
        return QStringLiteral("error");
    case Shown::briefing:
        return QStringLiteral("briefing");
    // Holds only until the first replace(); the result is then an empty string.
    case Shown::nothing:
        break;
    }
    return QString();
}

// The order of the tests matters: a state that still offers a value wins over its error or loading
// flag, so the user keeps the briefing during a reload. Next comes the error, which also covers a
// retry in progress, and only a state with neither shows the loading view.
void BriefingScreen::follow(const AsyncValue<Briefing> &state)
{
    if (const Briefing *b = state.valueOrNull()) {
        // A reload of the same briefing leaves the view alone (no second entrance).
        if (m_shown != Shown::briefing || !m_briefing || !(*m_briefing == *b)) {
            m_briefing = *b;
            replace(buildView(*b), Shown::briefing);
        }
        return;
    }
    m_briefing.reset();
    if (state.hasError()) {
        const QString message = failureMessage(state.error(), loadFailedText);
        // The error view is rebuilt only when its message changes; a retry that fails in the same
        // way keeps the widget and merely has its button switched on again below.
        if (m_shown != Shown::error || message != m_errorText) {
            m_errorText = message;
            // The retry does not load anything itself: it invalidates the provider, and the
            // outcome comes back through follow().
            auto *error = new ScreenError(message, [this] { m_link.container().invalidate(briefingProvider); });
            error->setObjectName(QStringLiteral("briefingError"));
            replace(error, Shown::error);
        }
        // The retry is under way: a second press would only ask again.
        if (auto *error = qobject_cast<ScreenError *>(m_content))
            error->retryButton()->setEnabled(!state.isLoading());
        return;
    }
    if (m_shown != Shown::loading) {
        auto *loading = new ScreenLoading;
        loading->setObjectName(QStringLiteral("briefingLoading"));
        replace(loading, Shown::loading);
    }
}

// The old content may be the very widget whose button led here, so it is destroyed later from the
// event loop and not in the middle of its own signal. Hiding it at once takes it out of the
// layout's reckoning, so the old and new views never share the space.
void BriefingScreen::replace(QWidget *content, Shown shown)
{
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = content;
    m_shown = shown;
    layout()->addWidget(content);
    content->show();
}

QWidget *BriefingScreen::buildView(const Briefing &briefing)
{
    // One reading of the clock serves the mascot's face and all the due labels, so they cannot
    // disagree when a boundary such as midnight passes during the build.
    const QDateTime now = Scheduler::current().now();

    auto *column = new QWidget;
    auto *rows = new QVBoxLayout(column);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(16);

    auto *header = new QWidget;
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(16);
    auto *mascot = new KivoMascot(120, timeOfDayExpression(now), 0, header);
    mascot->setObjectName(QStringLiteral("briefingMascot"));
    mascot->setProperty(KivoMascot::decorativeProperty, true);
    headerRow->addWidget(mascot, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(6);
    texts->addStretch();
    auto *greeting = new PlainLabel(PlainLabel::Lines::wrap, header);
    greeting->setObjectName(QStringLiteral("greeting"));
    greeting->setFont(textStyle(TextStyle::titleLarge, 700));
    greeting->setPieces(QStringLiteral("¡%1, %2!"), { briefing.greeting, briefing.name });
    texts->addWidget(greeting);
    auto *summary = new PlainLabel(PlainLabel::Lines::wrap, header);
    summary->setObjectName(QStringLiteral("summary"));
    summary->setFont(textStyle(TextStyle::bodyLarge));
    summary->setText(m_personal ? briefing.personalSummary() : briefing.summary());
    texts->addWidget(summary);
    texts->addStretch();
    headerRow->addLayout(texts, 1);
    rows->addWidget(new Reveal(header, 0, QPointF(0, 14)));

    std::vector<BriefingBlock::Row> tasks;
    tasks.reserve(briefing.priorityTasks.size());
    // Overdue comes first: a late task shows the overdue text even when it has a date. Otherwise
    // the date is worded relative to now, and a task without one gets an empty detail, which gives
    // its title the full line.
    for (const BriefingTask &t : briefing.priorityTasks)
        tasks.emplace_back(t.title,
            t.overdue ? BriefingBlock::overdueText() : t.dueAt ? dueLabel(*t.dueAt, now) : QString());
    auto *priority = new BriefingBlock(
        QStringLiteral("Lo más importante"), QStringLiteral("No tienes tareas pendientes."), std::move(tasks));
    priority->setObjectName(QStringLiteral("priorityBlock"));
    rows->addWidget(new Reveal(priority, 1, QPointF(0, 14)));

    // The personal space gets no meetings card, in step with personalSummary(), which leaves
    // meetings out of its text as well.
    if (!m_personal) {
        std::vector<BriefingBlock::Row> meetings;
        meetings.reserve(briefing.meetingsToday.size());
        for (const BriefingMeeting &m : briefing.meetingsToday)
            meetings.emplace_back(m.title, dueLabel(m.startsAt, now));
        auto *today = new BriefingBlock(
            QStringLiteral("Reuniones de hoy"), QStringLiteral("Hoy no tienes reuniones."), std::move(meetings));
        today->setObjectName(QStringLiteral("meetingsBlock"));
        rows->addWidget(new Reveal(today, 2, QPointF(0, 14)));
    }

    auto *adjustButton = new QPushButton(QStringLiteral("Ajustar saludo"));
    adjustButton->setObjectName(QStringLiteral("adjustButton"));
    adjustButton->setProperty("kivoButton", QStringLiteral("text"));
    connect(adjustButton, &QPushButton::clicked, this, &BriefingScreen::adjust);
    rows->addWidget(adjustButton, 0, Qt::AlignLeft);
    // Spare height goes below everything, never into the cards.
    rows->addStretch(1);

    // restyle() reaches the label and the button through these members, so they must be set before
    // it runs, and a later change of palette finds the current widgets the same way.
    m_summary = summary;
    m_adjustButton = adjustButton;
    restyle();

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("briefingView"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The column follows the viewport's width, which lets the labels wrap; with the horizontal
    // scroll bar off, anything wider would be out of reach.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *centred = new CentredColumn(column);
    centred->setAutoFillBackground(false);
    scroll->setWidget(centred);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setAutoFillBackground(false);
    return scroll;
}

void BriefingScreen::restyle()
{
    // The palette is asked of the screen, not of the label or button, because buildView() calls
    // this before those widgets have been placed inside the screen.
    const AppPalette colors = AppPalette::of(this);
    if (m_summary)
        m_summary->setStyleSheet(QStringLiteral("color: %1;").arg(colors.mutedText.name()));
    if (m_adjustButton)
        m_adjustButton->setIcon(MaterialIcons::icon(u"tune", colors.accent, 18));
}

void BriefingScreen::changeEvent(QEvent *event)
{
    // A change of theme recolours what was coloured by hand.
    if (event->type() == QEvent::PaletteChange)
        restyle();
    QWidget::changeEvent(event);
}

void BriefingScreen::adjust()
{
    // One load and one dialog at a time: a second press while either is under way does nothing.
    if (m_opening)
        return;
    // Set before the coroutine starts and cleared by its scope guard, so it covers the load as
    // well as the whole time the dialog is open.
    m_opening = true;
    // The screen can be destroyed while the coroutine waits, so everything after a co_await goes
    // through this pointer and tests it first. The api is held as a shared pointer for the same
    // reason.
    QPointer<BriefingScreen> self(this);
    auto api = m_link.read(briefingApiProvider);
    launch([self, api]() -> QCoro::Task<> {
        // However this ends, the button works again afterwards.
        const auto reopen = qScopeGuard([self] {
            if (self)
                self->m_opening = false;
        });
        BriefingPreferences loaded;
        try {
            loaded = co_await api->preferences();
        } catch (...) {
            const auto failure = std::current_exception();
            // A user who has left the screen is not told about a failure there, and the check
            // after the load likewise keeps the dialog from opening over another screen.
            if (self && self->isVisible())
                SnackBarHost::of(self)->show(failureMessage(failure, BusySubmit::fallbackText));
            co_return;
        }
        if (!self || !self->isVisible())
            co_return;
        // Only a save that went through reloads the briefing, once, whether the dialog then closed
        // with its answer or was dismissed while the save was on its way.
        auto reload = [self] {
            if (self)
                self->m_link.container().invalidate(briefingProvider);
        };
        // The dialog's result is not looked at: reload runs from within the save itself, so
        // reloading on a true answer here as well would ask twice.
        co_await DialogHost::of(self)->show(new BriefingPreferencesDialog(api, loaded, reload));
    });
}

// --- The preferences dialog -----------------------------------------------------------------------

struct BriefingPreferencesDialog::Parts
{
    QWidget *content;
    KivoTextField *name;
    QComboBox *hours[3];
    QWidget *errorBox;
    NoticeBanner *banner;
    QPushButton *cancel;
    QPushButton *save;
};

QString BriefingPreferencesDialog::hourLabel(int hour)
{
    return QString::number(hour) + QStringLiteral(":00");
}

// Makes the widgets before the dialog exists, so nothing here may rely on the dialog. The two
// buttons have no parent yet; they are handed to FormDialog with the content in the constructor.
BriefingPreferencesDialog::Parts BriefingPreferencesDialog::build(const BriefingPreferences &loaded)
{
    Parts p {};
    p.content = new DialogBody;
    auto *column = new QVBoxLayout(p.content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    p.name = new KivoTextField(QStringLiteral("Cómo quieres que te llame"), p.content);
    p.name->setObjectName(QStringLiteral("preferredName"));
    // No stored name and an empty one look the same in the field; save() turns both into no name.
    p.name->setText(loaded.preferredName.value_or(QString()));
    column->addWidget(p.name);

    const QString labels[3] = { QStringLiteral("Buenos días desde"), QStringLiteral("Buenas tardes desde"),
        QStringLiteral("Buenas noches desde") };
    const QString names[3] = { QStringLiteral("morningStart"), QStringLiteral("afternoonStart"),
        QStringLiteral("nightStart") };
    const qint64 hours[3] = { loaded.morningStart, loaded.afternoonStart, loaded.nightStart };
    for (int i = 0; i < 3; ++i) {
        column->addSpacing(14);
        auto *label = new QLabel(labels[i], p.content);
        label->setTextFormat(Qt::PlainText);
        label->setFont(textStyle(TextStyle::labelLarge));
        column->addWidget(label);
        column->addSpacing(6);
        auto *box = new QComboBox(p.content);
        box->setObjectName(names[i]);
        box->setAccessibleName(labels[i]);
        // Items are added from 0 to 23 in order, so an item's index is its hour. The constructor's
        // activated handler stores the index directly and depends on this.
        for (int h = 0; h < 24; ++h)
            box->addItem(hourLabel(h), h);
        // A stored hour outside the day selects nothing and is sent back as it came.
        box->setCurrentIndex(hours[i] >= 0 && hours[i] < 24 ? int(hours[i]) : -1);
        label->setBuddy(box);
        column->addWidget(box);
        p.hours[i] = box;
    }
    p.errorBox = new QWidget(p.content);
    auto *errorColumn = new QVBoxLayout(p.errorBox);
    // The gap above the banner belongs to the box, so hiding the box removes the gap together with
    // the message.
    errorColumn->setContentsMargins(0, 16, 0, 0);
    p.banner = new NoticeBanner(QString(), p.errorBox);
    p.banner->setObjectName(QStringLiteral("notice"));
    // The banner is as tall as its wrapped message at the width it gets, also in a narrow window.
    QSizePolicy bannerPolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    bannerPolicy.setHeightForWidth(true);
    p.banner->setSizePolicy(bannerPolicy);
    errorColumn->addWidget(p.banner);
    column->addWidget(p.errorBox);
    column->addStretch();

    p.cancel = new QPushButton(QStringLiteral("Cancelar"));
    p.cancel->setObjectName(QStringLiteral("cancelButton"));
    p.cancel->setProperty("kivoButton", QStringLiteral("text"));
    p.save = new QPushButton(QStringLiteral("Guardar"));
    p.save->setObjectName(QStringLiteral("saveButton"));
    p.save->setProperty("kivoButton", QStringLiteral("filled"));
    return p;
}

// The base class needs the content and the buttons in its own constructor call, before any member
// exists. This constructor therefore builds them first and passes them on through Parts to the
// private one.
BriefingPreferencesDialog::BriefingPreferencesDialog(std::shared_ptr<BriefingApi> api,
    const BriefingPreferences &loaded, std::function<void()> onSaved, QWidget *parent)
    : BriefingPreferencesDialog(std::move(api), loaded, std::move(onSaved), build(loaded), parent)
{ }

// The values start from the loaded hours, not from the boxes, since a box without a selection has
// no hour to give. A stored night hour of 30 leaves its box empty, stays 30 in m_values, passes
// the order check after 5 and 12, and is sent as 30.
BriefingPreferencesDialog::BriefingPreferencesDialog(std::shared_ptr<BriefingApi> api,
    const BriefingPreferences &loaded, std::function<void()> onSaved, Parts p, QWidget *parent)
    : FormDialog(QStringLiteral("Ajustar saludo"), p.content, { p.cancel, p.save }, parent)
    , m_api(std::move(api))
    , m_onSaved(std::move(onSaved))
    , m_name(p.name)
    , m_hours { p.hours[0], p.hours[1], p.hours[2] }
    , m_values { loaded.morningStart, loaded.afternoonStart, loaded.nightStart }
    , m_errorBox(p.errorBox)
    , m_banner(p.banner)
    , m_cancel(p.cancel)
    , m_save(p.save)
{
    setObjectName(QStringLiteral("briefingPreferencesDialog"));
    // Hours the user has not touched go back exactly as they were loaded.
    for (int i = 0; i < 3; ++i) {
        // activated fires only when the user picks an item, so setting an index from code never
        // overwrites a loaded hour.
        connect(m_hours[i], &QComboBox::activated, this, [this, i](int index) {
            m_values[i] = index;
        });
    }
    // At most nameLimit characters as typed: an edit that would pass it is refused, shortening
    // a longer stored name still works.
    auto previous = std::make_shared<QString>(m_name->text());
    // textEdited is not emitted for setText(), so putting the previous text back below does not
    // call this handler again. The previous text is shared state that must follow each accepted
    // edit.
    connect(m_name->lineEdit(), &QLineEdit::textEdited, this, [this, previous](const QString &text) {
        const int length = typedLength(text);
        // Both conditions are needed: the first alone would trap a stored name that is already too
        // long, as even deleting a character would be refused. An edit that keeps such a name at
        // the same length also passes.
        if (length > nameLimit && length > typedLength(*previous)) {
            QLineEdit *edit = m_name->lineEdit();
            // Moves the cursor back by what the edit added: with 10 units before and 3 pasted at
            // position 4, the cursor stands at 7 and returns to 4. This counts code units, as the
            // line edit does, and not typed characters. Replacing a selection can make the sum
            // miss, so the result is held within the text.
            const int cursor = std::max(0, edit->cursorPosition() - int(text.size() - previous->size()));
            edit->setText(*previous);
            edit->setCursorPosition(std::min(cursor, int(previous->size())));
            return;
        }
        *previous = text;
    });
    connect(m_cancel, &QPushButton::clicked, this, [this] { DialogHost::done(this, false); });
    connect(m_save, &QPushButton::clicked, this, &BriefingPreferencesDialog::save);
    m_submit = new BusySubmit(this, { m_cancel, m_save }, [this] { refresh(); });
    // refresh() asks m_submit whether it is busy or has failed, so the first call has to wait
    // until that object exists.
    refresh();
}

bool BriefingPreferencesDialog::isSaving() const
{
    return m_submit->isBusy();
}

// The order message hides an earlier failure of the save. save() clears it before submitting, so a
// failure of the new attempt can be seen.
std::optional<QString> BriefingPreferencesDialog::error() const
{
    if (m_orderError)
        return m_orderError;
    return m_submit->failure();
}

void BriefingPreferencesDialog::refresh()
{
    m_save->setText(isSaving() ? QStringLiteral("Guardando…") : QStringLiteral("Guardar"));
    const std::optional<QString> shown = error();
    m_banner->setMessage(shown.value_or(QString()));
    m_errorBox->setVisible(shown.has_value());
    // Comes last because the banner's text and visibility decide how much height the content
    // needs.
    fitContent();
}

void BriefingPreferencesDialog::fitContent()
{
    // The scroll area keeps the content's first height as its hint: in the alert shape it is told
    // the height the content needs now (up to what the window has room for), and the host measures
    // the dialog again.
    QScrollArea *area = contentArea();
    if (!area || !area->widget() || shape() != Shape::alert)
        return;
    const QWidget *body = area->widget();
    // Measured as if the scroll bar took its room, so the content fits either way.
    const int shown = area->isVisible() ? area->width() - 2 * area->frameWidth() : body->sizeHint().width();
    // Before the area is visible it has no real width, so the body's hint of 360 stands in. With a
    // scroll bar of 14, the content is then measured at 346; the floor of 120 keeps a tiny window
    // from giving a useless or negative width.
    const int width = std::max(120, shown - area->verticalScrollBar()->sizeHint().width());
    const int needed = body->hasHeightForWidth() ? body->heightForWidth(width) : body->sizeHint().height();
    // Never so tall that the title and the actions would leave the window: it scrolls from there.
    const int height = std::max(0, std::min(needed + 4, window()->height() - 240));
    // In a window 600 high the cap is 360, so content needing 400 scrolls. Only a changed height
    // asks for a new layout, and the request is posted so that the measuring happens after the
    // current handler has finished. The event queue owns and deletes the event.
    if (area->minimumHeight() != height) {
        area->setMinimumHeight(height);
        QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
    }
}

void BriefingPreferencesDialog::showEvent(QShowEvent *event)
{
    FormDialog::showEvent(event);
    // The constructor could only fit against hints; now the area and the window are on their way
    // to the screen, so the height is worked out again.
    fitContent();
}

void BriefingPreferencesDialog::save()
{
    if (isSaving())
        return;
    // The hours must rise strictly within one day: 5, 12, 19 passes, while 5, 12, 12 and a night
    // starting at 0 are refused. The check covers untouched hours too, so a badly ordered stored
    // set cannot be saved until it is corrected.
    if (!(m_values[0] < m_values[1] && m_values[1] < m_values[2])) {
        m_orderError = orderText;
        refresh();
        return;
    }
    m_orderError.reset();
    BriefingPreferences preferences;
    // Spaces around the name are dropped, and a name of spaces alone leaves preferredName unset,
    // which toJson() writes as null and so clears the stored one.
    const QString name = m_name->text().trimmed();
    if (!name.isEmpty())
        preferences.preferredName = name;
    preferences.morningStart = m_values[0];
    preferences.afternoonStart = m_values[1];
    preferences.nightStart = m_values[2];
    // The request captures copies and not the dialog, so it can finish and report its success even
    // if the dialog is dismissed meanwhile.
    auto api = m_api;
    auto onSaved = m_onSaved;
    m_submit->submit(
        [api, preferences, onSaved]() -> QCoro::Task<> {
            // A failure leaves the coroutine here by exception, so onSaved runs only after the
            // service has accepted the save.
            co_await api->savePreferences(preferences);
            if (onSaved)
                onSaved();
        },
        [this] { DialogHost::done(this, true); });
}

} // namespace kivo
