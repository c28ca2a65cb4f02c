#pragma once

#include <QAbstractButton>
#include <QFont>
#include <QStringList>

namespace kivo {

class AnimatedValue;
class GlowCaster;

// A shortcut tile: icon, label (two lines at most) and an optional subtitle on a rounded card that
// lights up with an accent border and the soft glow under the pointer.
class QuickAccessTile : public QAbstractButton
{
    Q_OBJECT
public:
    QuickAccessTile(const QString &iconName, const QString &label, qreal width, const QString &subtitle = {},
        QWidget *parent = nullptr);

    // 100 when wider than 92, else 84.
    static int heightFor(qreal width) { return width > 92 ? 100 : 84; }
    void setTileWidth(qreal width);
    qreal tileWidth() const { return m_width; }

    const QString &iconName() const { return m_iconName; }
    QString label() const { return text(); }
    const QString &subtitle() const { return m_subtitle; }
    bool isHovered() const { return m_hovered; }
    // The label's lines as drawn (the second ends with an ellipsis when the label is longer).
    QStringList labelLines() const;
    // The label's font as drawn: the theme's, a pixel or two smaller when a word is wider than the
    // tile.
    QFont shownLabelFont() const;
    // 0 at rest, 1 fully lit (border and glow follow it over 150 ms).
    double highlight() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    struct LabelLayout
    {
        int width = -1;
        QString text;
        QFont base;
        QFont font;
        QStringList lines;
    };
    const LabelLayout &labelLayout() const;
    mutable LabelLayout m_label;
    QString m_iconName;
    QString m_subtitle;
    qreal m_width;
    bool m_hovered = false;
    AnimatedValue *m_light;
    AnimatedValue *m_height;
    GlowCaster *m_glow;
};

} // namespace kivo
