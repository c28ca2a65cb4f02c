#pragma once

#include <QLabel>
#include <QStringList>

#include "core/widgets/RecentHeights.h"

namespace kivo {

// The label for text that comes from the service (messages, names): always plain text, never rich
// text. Whatever it is given, it shows at most shownCap characters (then "…"), isolated as one
// bidirectional run so that direction controls inside cannot reorder the text around it. Wrapped
// labels break a word that is wider than the line anywhere; single-line labels elide with "…". Its
// size never depends on the length of the text: it is cheap for a megabyte and never widens a window.
//
//     auto *name = new PlainLabel(PlainLabel::Lines::single, this);
//     name->setPieces(QStringLiteral("Hola, %1"), { account.displayName });
class PlainLabel : public QLabel
{
    Q_OBJECT
public:
    static constexpr int shownCap = 300;
    enum class Lines { wrap, single };

    explicit PlainLabel(Lines lines = Lines::wrap, QWidget *parent = nullptr);
    PlainLabel(const QString &text, Lines lines, QWidget *parent = nullptr);

    // Our own text with %1, %2… filled by pieces of service text, each capped and isolated alone.
    // QLabel::setText() takes the whole text as one piece of service text. With Marks::whereNeeded a
    // piece that cannot move the text around it goes in without isolate marks (see needsIsolation):
    // the line then has the label's own font's height, not that of the marks' fallback font.
    enum class Marks { always, whereNeeded };
    void setPieces(const QString &format, const QStringList &serviceTexts, Marks marks = Marks::always);

    Lines lines() const { return m_lines; }
    // Wrapped labels in tight places: at most this many lines, the last one ending in "…" when the
    // text goes on (0: as many as it needs).
    void setMaxLines(int lines);
    int maxLines() const { return m_maxLines; }
    // The text as laid out: capped, isolated, one line in single-line mode.
    QString shownText() const;

    // A piece of service text fit to put inside other text: at most shownCap characters (then "…"),
    // between a first-strong isolate and its pop. A stray pop inside cannot end the isolate early.
    static QString isolate(const QString &serviceText);
    // Whether anything in text could move the text around it (right-to-left letters, Arabic digits,
    // direction marks): left-to-right text is drawn the same without isolate marks, which most
    // fonts have no glyphs for (a fallback font, whose line can be taller, would be used for them).
    static bool needsIsolation(const QString &text);
    // The first shownCap characters of text, with "…" when it was longer; never splits a character.
    static QString capped(const QString &text);
    // A piece of service text capped, and isolated only where needsIsolation says it must be.
    static QString fitted(const QString &serviceText);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Shown
    {
        QString source; // what QLabel holds, shared with it
        QString text;
    };
    const QString &shown() const;
    // Lays the shown text out at width; the height of its lines.
    int layoutHeight(int width) const;
    int singleLineHeight() const;
    int naturalWidth() const;

    Lines m_lines;
    int m_maxLines = 0;
    QString m_built; // the text setPieces made, whose pieces are isolated already
    Marks m_marks = Marks::always; // how setPieces let its pieces in
    mutable Shown m_shown;
    mutable RecentHeights m_heights;
    mutable int m_natural = -1;
};

} // namespace kivo
