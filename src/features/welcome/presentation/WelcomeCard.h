#pragma once

#include "features/welcome/domain/WelcomeSummary.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QFont>
#include <QWidget>

#include <functional>
#include <optional>

namespace kivo {

// One of the card's buttons, drawn at the card's scale: the 28 × 28 icon buttons (pin, close) and the
// "Ver actividades" pill.
class WelcomeButton : public QAbstractButton
{
    Q_OBJECT
public:
    enum class Kind { icon, outlinedIcon, pill };
    WelcomeButton(Kind kind, const QString &iconOrLabel, QWidget *parent = nullptr);
    void setKind(Kind kind) { m_kind = kind; update(); }
    Kind kind() const { return m_kind; }
    void setScale(qreal scale) { m_scale = scale; update(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    Kind m_kind;
    QString m_content;
    qreal m_scale = 1.0;
    bool m_hovered = false;
};

// The welcome's card: the brand line with pin and close, the greeting by name in two colours, the
// pending tasks, the next meeting and "Ver actividades". It is laid out 404 wide; narrower, the whole
// card is laid out at the fitting scale (anchored at the top left) so clicks land where it is drawn.
class WelcomeCard : public QWidget
{
    Q_OBJECT
public:
    static constexpr int cardWidth = 404;

    struct Actions
    {
        std::function<void()> onViewActivities;
        std::function<void()> onClose;
        std::function<void()> onTogglePin;
    };
    WelcomeCard(QString name, QDateTime now, std::optional<WelcomeSummary> summary, bool pinned, Actions actions,
        QWidget *parent = nullptr);

    void setSummary(std::optional<WelcomeSummary> summary);
    void setPinned(bool pinned);
    bool isPinned() const { return m_pinned; }
    // Lays out at this scale (1 at 404 pixels); the widget's size follows.
    void setScale(qreal scale);
    qreal scale() const { return m_scale; }

    // The card's height at scale 1.
    int naturalHeight() const;
    // What is drawn: the greeting's parts, and the two lines.
    QString greetingLead() const; // "¡Buenas tardes, "
    QString greetingName() const { return m_name + QStringLiteral("!"); }
    // The name as the greeting carries it: capped, and isolated when anything in it could move the
    // text around it (right-to-left letters, Arabic digits, direction marks). Left-to-right text is
    // drawn the same without the marks, which the greeting's font has no glyphs for: a fallback font
    // would be loaded for them alone.
    static QString shownName(const QString &name);
    // The greeting's lines as laid out (two at most, the last cut with "…").
    QStringList greetingLines() const;
    QString tasksLine() const;
    QString meetingLine() const;
    // The meeting line as it is drawn on its line: a title too long for it is cut with "…" before
    // its time, which stays whole.
    QString shownMeetingLine() const;
    // Whether the two lines are cut to their room yet: they are when the card is first painted.
    bool linesAreCut() const { return m_lines.has_value(); }

    WelcomeButton *pinButton() const { return m_pin; }
    WelcomeButton *closeButton() const { return m_close; }
    WelcomeButton *activitiesButton() const { return m_activities; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct GreetingLine
    {
        QString text;
        int accentFrom; // characters from here on are in the accent colour
    };
    std::vector<GreetingLine> layOutGreeting() const;
    // What the card's text comes out as in its fonts: laid out and cut once, not at every paint (the
    // mascot's frames over the card repaint it many times). The greeting, which the card's height
    // needs, is found again when its font changes; the two lines, cut only when first painted (the
    // first frames show the portal alone), when their font or the summary changes.
    struct ShownGreeting
    {
        QFont font;
        std::vector<GreetingLine> lines;
    };
    struct ShownLines
    {
        QFont font;
        QString tasks;
        QString meeting;
    };
    const ShownGreeting &shownGreeting() const;
    const ShownLines &shownLines() const;
    void place();
    void describe();

    QString m_name;
    QDateTime m_now;
    std::optional<WelcomeSummary> m_summary;
    bool m_pinned;
    Actions m_actions;
    qreal m_scale = 1.0;
    WelcomeButton *m_pin;
    WelcomeButton *m_close;
    WelcomeButton *m_activities;
    mutable std::optional<ShownGreeting> m_greeting;
    mutable std::optional<ShownLines> m_lines;
};

} // namespace kivo
