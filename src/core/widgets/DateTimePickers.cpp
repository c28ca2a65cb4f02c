#include "core/widgets/DateTimePickers.h"

#include "core/async/Scheduler.h"
#include "core/theme/AppPalette.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/DialogHost.h"
#include "core/widgets/DialogParts.h"
#include "core/widgets/MaterialIcons.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSpinBox>
#include <QTextCharFormat>
#include <QTimeEdit>
#include <QToolButton>

#include <string_view>
#include <QVBoxLayout>

namespace kivo {

namespace {

const QLocale spanish(QLocale::Spanish, QLocale::Spain);

QHBoxLayout *actionRow(QWidget *owner, QPushButton *&cancel, QPushButton *&accept)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch();
    cancel = new QPushButton(QStringLiteral("Cancelar"), owner);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setProperty("kivoButton", QStringLiteral("text"));
    row->addWidget(cancel);
    accept = new QPushButton(QStringLiteral("Aceptar"), owner);
    accept->setObjectName(QStringLiteral("acceptButton"));
    accept->setProperty("kivoButton", QStringLiteral("text"));
    accept->setDefault(true);
    row->addWidget(accept);
    return row;
}

// The picker's heading, muted in the theme of wherever the picker shows: a picker is made before
// it has a window, and a colour read then would be the light theme's inside a dark panel.
QLabel *heading(const QString &text, QWidget *owner)
{
    QLabel *label = mutedLabel(text, owner, TextStyle::labelLarge);
    label->setObjectName(QStringLiteral("pickerHeading"));
    return label;
}

void paintCard(QWidget *w)
{
    QPainter p(w);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(w->rect()), 28, 28);
    p.fillPath(path, AppPalette::of(w).surface);
}

// The month calendar drawn in the app's colours: the month bar on the card, days as round marks
// (filled for the chosen one, a ring for today), days outside the allowed range and of the
// neighbouring months in muted ink, never on a grey block.
class ThemedCalendar : public QCalendarWidget
{
public:
    explicit ThemedCalendar(QWidget *parent) : QCalendarWidget(parent)
    {
        // The card behind shows through: a fill of the calendar's own would be in the palette it
        // had when made, the light one for a picker opened in a dark panel.
        setAutoFillBackground(false);
        if (auto *bar = findChild<QWidget *>(QStringLiteral("qt_calendar_navigationbar")))
            bar->setAutoFillBackground(false);
        // Typed, or stepped with the arrow keys and the wheel: the bar has no room for step buttons.
        if (auto *year = findChild<QSpinBox *>(QStringLiteral("qt_calendar_yearedit")))
            year->setButtonSymbols(QAbstractSpinBox::NoButtons);
        if (auto *view = findChild<QAbstractItemView *>(QStringLiteral("qt_calendar_calendarview"))) {
            view->viewport()->setAutoFillBackground(false);
            view->setFrameShape(QFrame::NoFrame);
        }
        restyle();
    }

    // Follows the theme the picker is shown in (it is built before it joins the window).
    void restyle()
    {
        const AppPalette c = AppPalette::of(this);
        if (c == m_styled && m_hasStyle)
            return;
        m_styled = c;
        m_hasStyle = true;
        QPalette pal = palette();
        for (const auto group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled }) {
            pal.setColor(group, QPalette::Base, c.surface);
            pal.setColor(group, QPalette::AlternateBase, c.surface);
            pal.setColor(group, QPalette::Window, c.surface);
            pal.setColor(group, QPalette::Button, c.surface);
            pal.setColor(group, QPalette::Text, c.text);
            pal.setColor(group, QPalette::WindowText, c.text);
            pal.setColor(group, QPalette::ButtonText, c.text);
            pal.setColor(group, QPalette::Highlight, c.primary);
            pal.setColor(group, QPalette::HighlightedText, Qt::white);
        }
        setPalette(pal);
        QColor hover = c.text;
        hover.setAlphaF(0.08f);
        setStyleSheet(QStringLiteral(
            "QCalendarWidget QToolButton { color: %1; background: transparent; border: none;"
            " border-radius: 8px; padding: 4px 8px; font-weight: 600; }\n"
            "QCalendarWidget QToolButton:hover { background: %2; }\n"
            "QCalendarWidget QToolButton::menu-indicator { image: none; width: 0px; }\n"
            // The year being typed fits the bar: the theme's fields pad for a 48-pixel height.
            "QCalendarWidget QSpinBox { color: %1; background: %3; border: 1px solid %4; border-radius: 6px;"
            " padding: 0px 6px; }\n"
            "QCalendarWidget QTableView { background: %3; border: none; outline: none; }")
                .arg(c.text.name(), hover.name(QColor::HexArgb), c.surface.name(), c.border.name()));
        // The day names in muted ink on the card; weekends like any other day (the toolkit's red
        // would read as a warning).
        QTextCharFormat header;
        header.setForeground(c.mutedText);
        header.setBackground(c.surface);
        header.setFont(textStyle(TextStyle::labelMedium));
        setHeaderTextFormat(header);
        for (const auto day : { Qt::Saturday, Qt::Sunday })
            setWeekdayTextFormat(day, QTextCharFormat());
        const struct
        {
            const char *name;
            const char16_t *icon;
            const char *label;
        } arrows[] = { { "qt_calendar_prevmonth", u"chevron_left", "Mes anterior" },
            { "qt_calendar_nextmonth", u"chevron_right", "Mes siguiente" } };
        for (const auto &arrow : arrows)
            if (auto *button = findChild<QToolButton *>(QString::fromLatin1(arrow.name))) {
                button->setIcon(MaterialIcons::icon(arrow.icon, c.text, 20));
                button->setAccessibleName(QString::fromUtf8(arrow.label));
            }
        update();
    }

    // The colour a day's number is drawn in.
    QColor inkOf(QDate date) const
    {
        const AppPalette c = AppPalette::of(this);
        if (date == selectedDate() && inRange(date))
            return Qt::white;
        QColor ink = c.text;
        if (!inRange(date))
            ink.setAlphaF(0.38f);
        else if (date.month() != monthShown() || date.year() != yearShown())
            ink = c.mutedText;
        else if (date == Scheduler::current().now().date())
            ink = c.primary;
        return ink;
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        restyle();
        QCalendarWidget::showEvent(event);
    }
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::ParentChange)
            restyle();
        QCalendarWidget::changeEvent(event);
    }
    void paintCell(QPainter *painter, const QRect &rect, QDate date) const override
    {
        const AppPalette c = AppPalette::of(this);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->fillRect(rect, c.surface);
        const qreal d = std::min<qreal>(36, std::min(rect.width(), rect.height()) - 2);
        const QRectF mark(QPointF(rect.center()) - QPointF(d / 2 - 0.5, d / 2 - 0.5), QSizeF(d, d));
        const bool selectable = inRange(date);
        if (date == selectedDate() && selectable) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(c.primary);
            painter->drawEllipse(mark);
        } else if (date == Scheduler::current().now().date() && selectable) {
            painter->setPen(QPen(c.primary, 1.2));
            painter->setBrush(Qt::NoBrush);
            painter->drawEllipse(mark.adjusted(0.5, 0.5, -0.5, -0.5));
        }
        QFont font = textStyle(TextStyle::bodyMedium);
        if (date == selectedDate() && selectable)
            font.setWeight(QFont::DemiBold);
        painter->setFont(font);
        painter->setPen(inkOf(date));
        painter->drawText(QRectF(rect), Qt::AlignCenter, QString::number(date.day()));
        painter->restore();
    }

private:
    bool inRange(QDate date) const { return date >= minimumDate() && date <= maximumDate(); }

    AppPalette m_styled;
    bool m_hasStyle = false;
};

} // namespace

DatePickerDialog::DatePickerDialog(QDate initial, QDate first, QDate last, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("datePicker"));
    setMinimumWidth(280);
    setMaximumWidth(360);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 12);
    column->setSpacing(12);
    column->addWidget(heading(QStringLiteral("Selecciona la fecha"), this));
    m_calendar = new ThemedCalendar(this);
    m_calendar->setObjectName(QStringLiteral("calendar"));
    m_calendar->setLocale(spanish);
    m_calendar->setFirstDayOfWeek(Qt::Monday);
    m_calendar->setGridVisible(false);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    m_calendar->setDateRange(first, last);
    const QDate shown = initial < first ? first : (initial > last ? last : initial);
    m_calendar->setSelectedDate(shown);
    m_calendar->setMinimumHeight(260);
    column->addWidget(m_calendar);
    column->addLayout(actionRow(this, m_cancel, m_accept));
    connect(m_cancel, &QPushButton::clicked, this, [this] { DialogHost::done(this); });
    connect(m_accept, &QPushButton::clicked, this,
        [this] { DialogHost::done(this, QVariant::fromValue(m_calendar->selectedDate())); });
    connect(m_calendar, &QCalendarWidget::activated, this,
        [this](QDate date) { DialogHost::done(this, QVariant::fromValue(date)); });
}

QSize DatePickerDialog::sizeHint() const
{
    return { 360, layout()->sizeHint().height() };
}

void DatePickerDialog::paintEvent(QPaintEvent *)
{
    paintCard(this);
}

TimePickerDialog::TimePickerDialog(QTime initial, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("timePicker"));
    setMinimumWidth(240);
    setMaximumWidth(300);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 12);
    column->setSpacing(12);
    column->addWidget(heading(QStringLiteral("Selecciona la hora"), this));
    m_time = new QTimeEdit(this);
    m_time->setObjectName(QStringLiteral("time"));
    m_time->setLocale(spanish);
    m_time->setDisplayFormat(QStringLiteral("HH:mm"));
    m_time->setTime(QTime(initial.hour(), initial.minute()));
    m_time->setFont(fontOf(28, 500));
    m_time->setAlignment(Qt::AlignCenter);
    m_time->setButtonSymbols(QAbstractSpinBox::NoButtons);
    column->addWidget(m_time);
    column->addLayout(actionRow(this, m_cancel, m_accept));
    connect(m_cancel, &QPushButton::clicked, this, [this] { DialogHost::done(this); });
    connect(m_accept, &QPushButton::clicked, this,
        [this] { DialogHost::done(this, QVariant::fromValue(m_time->time())); });
}

QSize TimePickerDialog::sizeHint() const
{
    return { 300, layout()->sizeHint().height() };
}

void TimePickerDialog::paintEvent(QPaintEvent *)
{
    paintCard(this);
}

QCoro::Task<std::optional<QDate>> pickDate(QWidget *over, QDate initial, QDate first, QDate last)
{
    co_return co_await DialogHost::of(over)->showFor<QDate>(
        new DatePickerDialog(initial, first, last), DialogOptions { .owner = over });
}

QCoro::Task<std::optional<QTime>> pickTime(QWidget *over, QTime initial)
{
    co_return co_await DialogHost::of(over)->showFor<QTime>(new TimePickerDialog(initial), DialogOptions { .owner = over });
}

QDateTime pickedMoment(QDate date, QTime time)
{
    const QTime t(time.hour(), time.minute());
    QDateTime moment(date, t);
    if (moment.isValid() && moment.time() == t)
        return moment;
    // Inside a gap: read the wall time with the offset in force before the change, which lands
    // as far past the change as the time was past its start.
    const QDateTime before(date.addDays(-1), t);
    const qint64 offset = before.isValid() ? before.offsetFromUtc() : 0;
    const QDateTime asUtc(date, t, Qt::UTC);
    return asUtc.addSecs(-offset).toLocalTime();
}

} // namespace kivo
