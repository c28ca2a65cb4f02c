#include "core/widgets/DateTimePickers.h"

#include "core/theme/AppPalette.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/DialogHost.h"
#include "core/widgets/MaterialIcons.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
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

QLabel *heading(const QString &text, QWidget *owner)
{
    auto *label = new QLabel(text, owner);
    label->setTextFormat(Qt::PlainText);
    label->setFont(textStyle(TextStyle::labelLarge));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(AppPalette::of(owner).mutedText.name()));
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

} // namespace

DatePickerDialog::DatePickerDialog(QDate initial, QDate first, QDate last, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("datePicker"));
    setFixedWidth(360);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 12);
    column->setSpacing(12);
    column->addWidget(heading(QStringLiteral("Selecciona la fecha"), this));
    m_calendar = new QCalendarWidget(this);
    m_calendar->setObjectName(QStringLiteral("calendar"));
    m_calendar->setLocale(spanish);
    m_calendar->setFirstDayOfWeek(Qt::Monday);
    m_calendar->setGridVisible(false);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    m_calendar->setDateRange(first, last);
    // Weekends look like any other day: the toolkit's red would read as a warning here.
    QTextCharFormat plain;
    plain.setForeground(AppPalette::of(this).text);
    m_calendar->setWeekdayTextFormat(Qt::Saturday, plain);
    m_calendar->setWeekdayTextFormat(Qt::Sunday, plain);
    const QDate shown = initial < first ? first : (initial > last ? last : initial);
    m_calendar->setSelectedDate(shown);
    m_calendar->setMinimumHeight(260);
    // The month arrows in the icon font, as every other control.
    const struct
    {
        const char *name;
        const char16_t *icon;
    } arrows[] = { { "qt_calendar_prevmonth", u"chevron_left" }, { "qt_calendar_nextmonth", u"chevron_right" } };
    for (const auto &arrow : arrows)
        if (auto *button = m_calendar->findChild<QToolButton *>(QString::fromLatin1(arrow.name))) {
            button->setIcon(MaterialIcons::icon(arrow.icon, Qt::white, 20));
            button->setAccessibleName(arrow.icon == std::u16string_view(u"chevron_left") ? QStringLiteral("Mes anterior")
                                                                                        : QStringLiteral("Mes siguiente"));
        }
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
    return { width(), layout()->sizeHint().height() };
}

void DatePickerDialog::paintEvent(QPaintEvent *)
{
    paintCard(this);
}

TimePickerDialog::TimePickerDialog(QTime initial, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("timePicker"));
    setFixedWidth(300);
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
    return { width(), layout()->sizeHint().height() };
}

void TimePickerDialog::paintEvent(QPaintEvent *)
{
    paintCard(this);
}

QCoro::Task<std::optional<QDate>> pickDate(QWidget *over, QDate initial, QDate first, QDate last)
{
    co_return co_await DialogHost::of(over)->showFor<QDate>(new DatePickerDialog(initial, first, last));
}

QCoro::Task<std::optional<QTime>> pickTime(QWidget *over, QTime initial)
{
    co_return co_await DialogHost::of(over)->showFor<QTime>(new TimePickerDialog(initial));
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
