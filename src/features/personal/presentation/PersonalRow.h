#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QStringList>
#include <QString>
#include <QWidget>

#include "core/widgets/TextPaint.h"

#include <QHash>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace kivo {

class IconButton;

// One button of a row: an icon, its tooltip, whether it can be pressed, and what it does.
struct RowButton
{
    QString icon;
    QString tooltip;
    bool enabled = true;
    std::function<void()> onPress;
    // Disabled because its state is reached (done today, goal reached): drawn in its colour, unlike
    // a button that cannot be used yet.
    bool finished = false;
};

// One entry of a personal list: a title and an optional subtitle (each at most two lines), an
// optional leading icon or button, an optional trailing button, and an optional tap action.
struct PersonalRow
{
    QString title;
    QString subtitle; // empty: none
    // Leading: a plain icon in the accent colour (leadingIcon) or a button (leadingButton), or none.
    QString leadingIcon;
    std::optional<RowButton> leadingButton;
    std::optional<RowButton> trailing;
    std::function<void()> onTap;
};

// A line of a row laid out for painting and, once painted whole on a card of one opaque colour, the
// pixels it came out as: painted there again (the second pass of a first frame, a scroll step that
// still shows the row, a body many rows repeat) they are copied, not drawn again glyph by glyph.
class RowLine : public DrawnLine
{
public:
    using DrawnLine::DrawnLine;

    // Paints the line in box, one line of a text's place that nothing else in it touches, as
    // draw(painter, box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine) would. surface is
    // the opaque colour the box was filled with, or invalid where that is not known (a hovered,
    // pressed or focused card): only over a known colour are the pixels kept and copied.
    void paintIn(QPainter &painter, const QRect &box, const QColor &surface) const;
    // Whether its pixels are kept.
    bool isPictured() const { return !m_picture.isNull(); }

private:
    // What the kept pixels were painted with: copied only where the same would be painted.
    struct Look
    {
        QRgb pen = 0;
        QRgb surface = 0;
        int hints = 0;
        int scale = 0;
        QSize size;
        int format = 0;
        int direction = 0;
        bool operator==(const Look &) const = default;
    };
    mutable Look m_look;
    mutable QImage m_picture;
};

// Lines laid out for painting, shared by the rows of one list: the labels many rows repeat (a due
// time, a routine's days, a body) are shaped once for all of them. Bounded: when full, the lines
// no row holds go, or all of them where every one is held.
class SharedLines
{
public:
    // text laid out in the painter's font and direction.
    std::shared_ptr<RowLine> line(const QString &text, const QPainter &painter);

private:
    QHash<QString, std::shared_ptr<RowLine>> m_lines;
};

// Service text clamped to a number of lines, the last one cut with "…", as a row paints it: plain
// text (markup shows as the characters it is made of), at most PlainLabel::shownCap characters,
// isolated; line breaks inside show as blanks. Not a widget: a row in view would otherwise be four
// widgets under the window's style sheet, each polished as it is made.
class RowText
{
public:
    enum class Tone { text, muted };

    explicit RowText(int maxLines = 2);

    void setText(const QString &text);
    const QString &text() const { return m_text; }
    // The text as it is laid out: capped, isolated, on one line before it wraps.
    const QString &shownText() const { return m_shown; }
    void setFont(const QFont &font);
    const QFont &font() const { return m_font; }
    void setTone(Tone tone) { m_tone = tone; }
    Tone tone() const { return m_tone; }

    // The lines the text takes at a width: cheap, so that a long list can measure every row.
    static int lineCount(const QString &text, const QFont &font, int width, int maxLines);
    int lineCount(int width) const;
    bool isCut(int width) const;
    // The lines painted at a width, the last one cut with "…" where the text goes on.
    const QStringList &lines(int width) const;
    int heightForWidth(int width) const;
    // The height of one line: the font's line spacing, rounded up.
    int lineHeight() const;

    // Where the row paints it, and whether it does.
    void setGeometry(const QRect &rect) { m_rect = rect; }
    const QRect &geometry() const { return m_rect; }
    int width() const { return m_rect.width(); }
    void setVisible(bool visible) { m_visible = visible; }
    bool isVisible() const { return m_visible; }

    // Paints the lines in color, each as a single-line label of the line's height draws it; laid out
    // through shared where it is given. surface is the opaque colour under the text's place, where
    // the caller knows it (see RowLine::paintIn).
    void paint(QPainter &p, const QColor &color, SharedLines *shared = nullptr, const QColor &surface = QColor()) const;
    // Whether each line it painted last keeps its pixels.
    bool isPictured() const;

private:
    struct Laid
    {
        QStringList lines;
        bool cut = false;
        // The lines laid out for painting, once painted: a row painted again shapes nothing.
        std::vector<std::shared_ptr<RowLine>> drawn;
    };
    // Laid out once per text, font and width: binding, placing and painting a row ask the same.
    const Laid &lay(int width) const;
    int m_maxLines;
    QString m_text;
    QString m_shown;
    QFont m_font;
    mutable int m_lineHeight = 0; // 0: not looked up yet
    QRect m_rect;
    bool m_visible = true;
    Tone m_tone = Tone::text;
    mutable struct
    {
        bool valid = false;
        int width = -1;
        Laid laid;
    } m_laid;
};

// The card of one row; a list binds it to one PersonalRow after another.
class PersonalRowView : public QWidget
{
    Q_OBJECT
public:
    explicit PersonalRowView(QWidget *parent = nullptr);

    void bind(const PersonalRow &row);
    // The lines its texts share with the other rows of its list.
    void setSharedLines(std::shared_ptr<SharedLines> lines) { m_shared = std::move(lines); }
    // The height of a row at a width, without building it.
    static int heightFor(const PersonalRow &row, int width);
    // The least height a row has at any width: its texts on one line each.
    static int leastHeight(const PersonalRow &row);

    // The texts it paints.
    const RowText *titleText() const { return &m_title; }
    const RowText *subtitleText() const { return &m_subtitle; }
    // The leading button, once a row bound to the view had one (else nullptr).
    IconButton *leadingButton() const { return m_leadingButton; }
    IconButton *trailingButton() const { return m_trailing; }
    // The plain leading icon's name, or empty.
    const QString &leadingIcon() const { return m_leadingIcon; }
    bool isTappable() const { return bool(m_onTap); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void place();
    void tap();
    IconButton *madeLeadingButton();

    // The texts' fonts: their own, resolved against the row's as a child label's would be.
    void refont();

    QFont m_titleFont, m_subtitleFont;
    RowText m_title;
    RowText m_subtitle;
    std::shared_ptr<SharedLines> m_shared;
    IconButton *m_leadingButton = nullptr;
    IconButton *m_trailing;
    QString m_leadingIcon;
    std::function<void()> m_onTap;
    std::function<void()> m_onLeading;
    std::function<void()> m_onTrailing;
    bool m_pressed = false;
    bool m_hovered = false;
};

} // namespace kivo
