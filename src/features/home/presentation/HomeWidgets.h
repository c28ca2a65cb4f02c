#pragma once

#include <QAbstractButton>
#include <QFont>
#include <QLabel>
#include <QMargins>
#include <QWidget>

#include "core/widgets/RecentHeights.h"

class QScrollArea;

namespace kivo {

// Our own text in a text style and one of the palette's colours, following the theme.
class ThemedText : public QLabel
{
    Q_OBJECT
public:
    enum class Tone { text, muted, accent };
    ThemedText(const QString &text, QFont font, Tone tone, QWidget *parent = nullptr);
    QColor toneColour() const;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Tone m_tone;
    // What the kept heights were measured for.
    struct Measured
    {
        QString text;
        QFont font;
        bool wrap = true;
    };
    mutable Measured m_measured;
    mutable RecentHeights m_heights;
};

// The pill into the assistant's chat: search icon, "Chatea con KIVO…", send icon. For assistive
// technology one button labelled "Chatea con KIVO".
class ChatPill : public QAbstractButton
{
    Q_OBJECT
public:
    // padding: from the sides and from top and bottom; gap: between the search icon and the text.
    ChatPill(int sidePadding, int verticalPadding, int gap, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    int m_side;
    int m_vertical;
    int m_gap;
    bool m_hovered = false;
};

// A vertical scroll whose column is centred and at most maxWidth wide, inside margins. The column
// is made inside the scroll, so what is built in it is styled once, where it stays.
struct CentredScroll
{
    QScrollArea *scroll;
    QWidget *column;
};
CentredScroll centredScroll(int maxWidth, QMargins margins, QWidget *parent);

// The font's pixel size scaled (text scale aside) and weighted.
QFont extraBold(QFont font);

} // namespace kivo
