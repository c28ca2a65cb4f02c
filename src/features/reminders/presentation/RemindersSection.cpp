/*
 * Shows the list of remindersProvider as rows in a painted box and rebuilds all the rows when the
 * list changes. follow() takes each state of the provider and stores the list in m_shown, on which
 * the size hints and the painting depend. A click on a done button launches complete(), which
 * sends the request and then invalidates the provider, so a finished reminder leaves the screen
 * only when the reloaded list comes back through follow().
 */
#include "features/reminders/presentation/RemindersSection.h"

#include "core/async/Launch.h"
#include "core/async/Scheduler.h"
#include "core/network/ApiFailure.h"
#include "core/theme/AppPalette.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/IconButton.h"
#include "core/widgets/PlainLabel.h"
#include "core/widgets/SnackBarHost.h"
#include "features/companion/presentation/ClampedText.h"
#include "features/reminders/data/RemindersApi.h"
#include "features/tasks/domain/TaskLabels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace kivo {

namespace {
constexpr int topMargin = 10;
// The app's list rhythm: a row is at least as high as a two-line list line, with air between rows
// and under the heading.
constexpr int headingGap = 12;
constexpr int rowGap = 4;
constexpr int rowPadding = 6;
constexpr int rowLeastHeight = 52;
} // namespace

RemindersSection::RemindersSection(ProviderContainer &container, QWidget *parent)
    : QWidget(parent), m_link(container), m_box(new QWidget(this))
{
    setObjectName(QStringLiteral("remindersSection"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, topMargin, 0, 0);
    outer->setSpacing(0);
    m_box->setObjectName(QStringLiteral("remindersBox"));
    outer->addWidget(m_box);
    auto *column = new QVBoxLayout(m_box);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(headingGap);
    auto *heading = new QLabel(QStringLiteral("Mis recordatorios"), m_box);
    heading->setTextFormat(Qt::PlainText);
    heading->setFont(textStyle(TextStyle::titleSmall, 700));
    column->addWidget(heading);
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(rowGap);
    column->addLayout(m_rows);
    // With Maximum the size hint is also the greatest height, so spare room in the parent's layout
    // does not stretch the section.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);

    m_link.watch(remindersProvider, [this](const AsyncValue<std::vector<Reminder>> &s) { follow(s); });
    // Takes in the state the provider already holds; a second call with the same list does no
    // harm, since follow() then returns early.
    follow(m_link.read(remindersProvider));
}

void RemindersSection::follow(const AsyncValue<std::vector<Reminder>> &state)
{
    // Loading and a failure count as the empty list (a reload keeps what it held).
    std::vector<Reminder> list = state.hasValue() && !state.hasError() ? state.value() : std::vector<Reminder> {};
    // The list alone is not enough: on the first call an empty list equals the empty m_shown, yet
    // the new box is not hidden, so the visibility test lets the code below hide it. isVisibleTo()
    // is used because isVisible() is also false while the section itself is not on screen.
    if (list == m_shown && (m_box->isVisibleTo(this) == !list.empty()))
        return;
    m_shown = std::move(list);
    // takeAt() only detaches an item from the layout, so the row widget and the layout item must
    // each be deleted here.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const AppPalette colors = AppPalette::of(this);
    // Read once, so that every row's due label is measured from the same moment.
    const QDateTime now = Scheduler::current().now();
    for (const Reminder &r : m_shown) {
        auto *row = new QWidget(m_box);
        row->setMinimumHeight(rowLeastHeight);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, rowPadding, 0, rowPadding);
        line->setSpacing(12);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(4);
        // At most two lines, with an ellipsis.
        auto *text = new ClampedText(PlainLabel::capped(r.text), 2, row);
        text->setObjectName(QStringLiteral("text-") + r.id);
        text->setFont(textStyle(TextStyle::bodySmall));
        texts->addWidget(text);
        auto *due = new QLabel(dueLabel(r.remindAt, now), row);
        due->setTextFormat(Qt::PlainText);
        due->setFont(textStyle(TextStyle::labelSmall));
        due->setStyleSheet(QStringLiteral("color: %1;").arg(colors.mutedText.name()));
        texts->addWidget(due);
        line->addLayout(texts, 1);
        // The text and its moment stay together, centred on the row, whatever its height.
        line->setAlignment(texts, Qt::AlignVCenter);
        auto *done = new IconButton(QStringLiteral("check_circle_outline"), row);
        done->setObjectName(QStringLiteral("done-") + r.id);
        done->setToolTip(QStringLiteral("Marcar como hecho"));
        done->setAccessibleName(QStringLiteral("Marcar como hecho"));
        // The lambda holds its own copy of the reminder, independent of m_shown, which a reload
        // replaces. The QPointer turns null if the section is destroyed before the coroutine uses
        // it.
        connect(done, &IconButton::clicked, this, [this, r] {
            launch([self = QPointer<RemindersSection>(this), r]() -> QCoro::Task<> {
                if (self)
                    co_await self->complete(r);
            });
        });
        line->addWidget(done, 0, Qt::AlignVCenter);
        m_rows->addWidget(row);
    }
    // Nothing to show: no room at all, not even the margin above.
    m_box->setVisible(!m_shown.empty());
    layout()->setContentsMargins(0, m_shown.empty() ? 0 : topMargin, 0, 0);
    // The size hints change with m_shown, so the parent's layout has to be told to ask for them
    // again.
    updateGeometry();
}

IconButton *RemindersSection::doneButton(const QString &reminderId) const
{
    // Relies on the object name given in follow(): id "7" is found as "done-7". The pointer is
    // valid only until the rows are next rebuilt.
    return findChild<IconButton *>(QStringLiteral("done-") + reminderId);
}

QSize RemindersSection::sizeHint() const
{
    return m_shown.empty() ? QSize(0, 0) : QWidget::sizeHint();
}

QSize RemindersSection::minimumSizeHint() const
{
    return m_shown.empty() ? QSize(0, 0) : QWidget::minimumSizeHint();
}

void RemindersSection::paintEvent(QPaintEvent *)
{
    if (m_shown.empty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppPalette colors = AppPalette::of(this);
    p.setPen(QPen(colors.border, 1));
    p.setBrush(colors.surface);
    // A pen one pixel wide is centred on its path, so the half-pixel inset keeps the outline
    // inside the box: at a width of 100 from x = 0 the path runs from 0.5 to 99.5 and the line
    // covers 0 to 1 and 99 to 100.
    p.drawRoundedRect(QRectF(m_box->geometry()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
}

QCoro::Task<> RemindersSection::complete(Reminder reminder)
{
    // All that is needed after the request is fetched before it, because the section may be
    // destroyed while the coroutine waits.
    QPointer<RemindersSection> self(this);
    WeakContainer container = m_link.container().weak();
    const auto api = m_link.read(remindersApiProvider);
    try {
        co_await api->complete(reminder.id);
    } catch (const ApiFailure &failure) {
        // Queued behind the snack bar shown, never replacing it.
        if (self)
            SnackBarHost::of(self)->show(failure.message());
        co_return;
    }
    // Reached only after a success; the reload is asked for only while the section still exists.
    if (self)
        container.invalidate(remindersProvider);
}

} // namespace kivo
