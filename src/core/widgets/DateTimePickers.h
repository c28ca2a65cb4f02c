#pragma once

#include <QCoro/QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QWidget>

#include <optional>

class QCalendarWidget;
class QPushButton;
class QTimeEdit;

namespace kivo {

// The date picker: a month calendar in Spanish, weeks starting on Monday, limited to
// [first, last]. An initial date outside that range opens on the nearest selectable date.
// "Aceptar" closes with the chosen QDate, "Cancelar", a click outside and Escape without one.
class DatePickerDialog : public QWidget
{
    Q_OBJECT
public:
    DatePickerDialog(QDate initial, QDate first, QDate last, QWidget *parent = nullptr);

    QCalendarWidget *calendar() const { return m_calendar; }
    QPushButton *acceptButton() const { return m_accept; }
    QPushButton *cancelButton() const { return m_cancel; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QCalendarWidget *m_calendar;
    QPushButton *m_cancel;
    QPushButton *m_accept;
};

// The time picker: hour (0 to 23) and minute. Closes like the date picker, with a QTime.
class TimePickerDialog : public QWidget
{
    Q_OBJECT
public:
    explicit TimePickerDialog(QTime initial, QWidget *parent = nullptr);

    QTimeEdit *timeEdit() const { return m_time; }
    QPushButton *acceptButton() const { return m_accept; }
    QPushButton *cancelButton() const { return m_cancel; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QTimeEdit *m_time;
    QPushButton *m_cancel;
    QPushButton *m_accept;
};

// Shows the pickers over over's window and waits; nothing when dismissed or when over goes first.
QCoro::Task<std::optional<QDate>> pickDate(QWidget *over, QDate initial, QDate first, QDate last);
QCoro::Task<std::optional<QTime>> pickTime(QWidget *over, QTime initial);

// The local moment of a picked date and time, with zero seconds. A time inside a spring-forward
// gap does not exist on that day: it moves forward by the gap (02:30 on a day that skips from
// 02:00 to 03:00 becomes 03:30).
QDateTime pickedMoment(QDate date, QTime time);

} // namespace kivo
