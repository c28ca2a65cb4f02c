#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QWidget>

#include <map>
#include <vector>

class QAbstractButton;
class QHBoxLayout;
class QLabel;

namespace kivo {

class IconButton;
class TimedAnimation;

// One dated entry of a calendar: the day it belongs to (by its local date) and the time shown in
// the agenda, its title (service text, shown as plain text) and a Material icon name.
struct CalendarMark
{
    QDateTime date;
    QString title;
    QString icon;

    bool operator==(const CalendarMark &) const = default;
};

// One month as a painted grid of days beginning on Monday, the days holding marks dotted, with the
// selected day's agenda below. The owner hands in only the marks; the shown month and the selected
// day are the calendar's own and survive new marks. "Today" is read once from the scheduler's clock
// when the calendar is built, so a calendar left open past midnight keeps its old today.
class MonthCalendar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int cellHeight = 48;
    static constexpr int circleSize = 38;
    static constexpr int dotSize = 5;
    static constexpr int changeMs = 220;

    explicit MonthCalendar(std::vector<CalendarMark> marks = {}, QWidget *parent = nullptr);
    ~MonthCalendar() override;

    // Other marks, in any order; the shown month and the selected day stay.
    void setMarks(std::vector<CalendarMark> marks);

    QDate today() const { return m_today; }
    // The first day of the month shown.
    QDate shownMonth() const { return m_month; }
    QDate selectedDay() const { return m_selected; }
    // The marks of a day, earliest first.
    const std::vector<CalendarMark> &marksOn(QDate day) const;

    // Months forward (1) or back (-1), carrying over the year; the selected day stays.
    void shift(int months);
    // Back to today's month, with today selected.
    void goToday();
    void select(QDate day);

    // "Marzo 2026"
    QString titleText() const;
    // The rows of the month shown (4, 5 or 6).
    int weekRows() const { return rowsFor(m_month); }
    // The accessibility label of a day: "5 de Marzo, hoy, 2 programado".
    QString dayLabel(QDate day) const;

    QAbstractButton *previousButton() const;
    QAbstractButton *nextButton() const;
    // Shown only while the month shown is not today's.
    QAbstractButton *todayButton() const;
    // The painted grid and where a day of the shown month sits in it (an empty rect otherwise).
    QWidget *grid() const;
    QRect dayRect(QDate day) const;
    QWidget *agenda() const;

    // What a day cell looks like once its change has run.
    struct DayLook
    {
        bool filled = false;
        bool ring = false;
        bool bold = false;
        bool dot = false;
        QColor number;
        bool focusRing = false; // around the selected day, while the keyboard moves in the grid
    };
    DayLook lookOf(QDate day) const;

    static const QString &monthName(int month); // 1 to 12
    static bool sameDay(const QDateTime &a, const QDateTime &b);
    // The agenda's time: two-digit hour and minute on the 24-hour clock ("08:30").
    static QString timeText(const QDateTime &moment);
    static int rowsFor(QDate month);
    static QColor selectedColor() { return QColor::fromRgba(0xFF9333EA); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    class DayGrid;
    class Agenda;
    friend class DayGrid;
    friend class Agenda;

    void refresh();

    QDate m_today;
    QDate m_month;
    QDate m_selected;
    QDate m_previousSelected;
    std::map<QDate, std::vector<CalendarMark>> m_byDay;

    IconButton *m_previous;
    IconButton *m_next;
    QLabel *m_title;
    QHBoxLayout *m_nav;
    mutable QAbstractButton *m_todayButton = nullptr;
    DayGrid *m_grid;
    QWidget *m_divider;
    Agenda *m_agenda;
    TimedAnimation *m_change;
};

} // namespace kivo
