#pragma once

#include <QWidget>

namespace kivo {

// Plain text wrapped to the width and cut after a number of lines with an ellipsis (one line: a
// single elided line). Its colour is read from the theme's palette at every paint, so it follows
// theme changes.
class ClampedText : public QWidget
{
    Q_OBJECT
public:
    enum class Tone { text, muted };

    explicit ClampedText(const QString &text = {}, int maxLines = 1, QWidget *parent = nullptr);

    void setText(const QString &text);
    const QString &text() const { return m_text; }
    void setMaxLines(int lines);
    void setTone(Tone tone);
    void setAlignment(Qt::Alignment alignment);

    // The lines the text takes at a width, at most maxLines, and whether it was cut.
    int lineCount(int width) const;
    bool isCut(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Times the text was broken into lines so far (tests): once per width, text and font, however
    // often it is painted or measured.
    int layCount() const { return m_layCount; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Laid
    {
        QStringList lines;
        bool cut = false;
    };
    // The lines at a width, from the last ones laid when nothing they depend on changed: an
    // entrance that paints the card sixty times a second shapes its text once.
    const Laid &lay(int width) const;
    Laid layNow(int width) const;
    void forget();

    QString m_text;
    int m_maxLines;
    Tone m_tone = Tone::text;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    mutable Laid m_laid;
    mutable int m_laidWidth = -1;
    mutable int m_layCount = 0;
};

} // namespace kivo
