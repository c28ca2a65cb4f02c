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

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Laid
    {
        QStringList lines;
        bool cut = false;
    };
    Laid lay(int width) const;

    QString m_text;
    int m_maxLines;
    Tone m_tone = Tone::text;
    Qt::Alignment m_alignment = Qt::AlignLeft;
};

} // namespace kivo
