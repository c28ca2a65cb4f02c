#pragma once

#include "core/motion/TimedAnimation.h"
#include "features/assistant/domain/AssistantNotice.h"
#include "features/meetings/domain/Meeting.h"
#include "features/tasks/domain/Task.h"

#include <QAbstractButton>
#include <QPointer>
#include <QSet>
#include <QFont>
#include <QWidget>

#include <optional>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace kivo {

class PlainLabel;

// One tab of the compact panel: icon and label (and a count when known and not zero) on one line,
// cut with "…"; the selected one filled in the primary colour and outlined in the accent colour,
// the highlight moving over 220 ms.
class CompactTab : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int durationMs = 220;

    CompactTab(QString iconName, QString label, QWidget *parent = nullptr);

    void setCount(std::optional<qint64> count);
    void setSelected(bool selected);
    bool isSelected() const { return isChecked(); }
    // "Tareas", or "Tareas 3" with a known count that is not zero.
    QString shownText() const;
    const QString &iconName() const { return m_icon; }
    double highlight() const { return m_highlight.value(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString m_icon;
    QString m_label;
    std::optional<qint64> m_count;
    AnimatedValue m_highlight;
    bool m_hovered = false;
};

// A titled card; its body goes into content().
class CompactSection : public QWidget
{
    Q_OBJECT
public:
    CompactSection(const QString &title, QWidget *parent = nullptr);
    QVBoxLayout *content() const { return m_content; }
    QString title() const;
    // The font of every card title of the panel.
    static QFont titleFont();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_title;
    QVBoxLayout *m_content;
};

// The open tasks as painted rows (one widget however many there are): a check box, the title, the
// priority chip and the due line. A press on an enabled check box asks to complete the task; a press
// elsewhere on a row asks to open it. Up and Down move the current row, Space ticks it, Enter opens it.
class CompactTaskRows : public QWidget
{
    Q_OBJECT
public:
    static constexpr int rowHeight = 44;
    static constexpr int gap = 4;

    explicit CompactTaskRows(QWidget *parent = nullptr);

    void setTasks(std::vector<Task> tasks);
    const std::vector<Task> &tasks() const { return m_tasks; }
    // Tasks whose completion is on its way: drawn ticked and not ticked again.
    void setPending(QSet<QString> ids);
    bool isPending(const QString &id) const { return m_pending.contains(id); }
    int count() const { return int(m_tasks.size()); }
    QRect rowRect(int row) const;
    QRect checkRect(int row) const;
    bool checkEnabled(int row) const;
    // The texts of a row's right side: "Vencida", a due label or nothing.
    QString dueText(int row) const;
    // Rows painted by the last paint (the benchmark and tests read it).
    int paintedRows() const { return m_painted; }
    // The current row's ring shows while the keyboard drives the rows, not after a click.
    bool showsFocusRing() const { return hasFocus() && m_keyboard; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void completeRequested(const Task &task);
    void openRequested(const Task &task);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    int rowAt(const QPoint &at) const;
    void press(int row, bool onCheck);

    std::vector<Task> m_tasks;
    QSet<QString> m_pending;
    int m_hover = -1;
    int m_current = 0;
    int m_pressRow = -1;
    bool m_pressCheck = false;
    bool m_keyboard = false;
    int m_painted = 0;
};

// The notices' messages, one line of small text each.
class CompactNoticeLines : public QWidget
{
    Q_OBJECT
public:
    static constexpr int lineHeight = 26;

    explicit CompactNoticeLines(std::vector<NoticePtr> notices, QWidget *parent = nullptr);
    QStringList lines() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::vector<NoticePtr> m_notices;
};

// One upcoming meeting: the time chip, the title and, when it can be joined, "Unirme". A click
// elsewhere on the row asks to open it.
class CompactMeetingRow : public QWidget
{
    Q_OBJECT
public:
    CompactMeetingRow(Meeting meeting, const QDateTime &now, QWidget *parent = nullptr);
    const Meeting &meeting() const { return m_meeting; }
    bool soon() const { return m_soon; }
    QString timeText() const { return m_time; }
    QAbstractButton *joinButton() const { return m_join; }

    QSize sizeHint() const override;

signals:
    void openRequested(const Meeting &meeting);
    void joinRequested(const Meeting &meeting);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QRect chipRect() const;

    Meeting m_meeting;
    QString m_time;
    bool m_soon;
    PlainLabel *m_title;
    QAbstractButton *m_join = nullptr;
    bool m_hovered = false;
};

// The body of the selected tab, as tall as that body wants at the body's width; a new key
// cross-fades the old body into the new one over 280 ms.
class CompactBody : public QWidget
{
    Q_OBJECT
public:
    static constexpr int durationMs = 280;

    explicit CompactBody(QWidget *parent = nullptr);
    void showView(const QString &key, QWidget *view);
    const QString &currentKey() const { return m_key; }
    QWidget *current() const { return m_current; }
    QWidget *leaving() const { return m_leaving; }
    bool isFading() const { return m_fade->isRunning(); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
    void finish();
    static int heightOf(QWidget *view, int width);

    QString m_key;
    QPointer<QWidget> m_current;
    QPointer<QWidget> m_leaving;
    TimedAnimation *m_fade;
};

// "¡Hola, " + the name and "!" in the accent colour + " 👋", on one line; the name is cut with "…".
class GreetingLine : public QWidget
{
    Q_OBJECT
public:
    explicit GreetingLine(QString name, QWidget *parent = nullptr);
    // The whole line as written.
    QString text() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
};

enum class CompactTone { text, muted, danger, accent };

// Keeps the label's text in a role of the theme it is drawn in, also after a change of theme.
void toneCompactLabel(QLabel *label, CompactTone tone);

} // namespace kivo
