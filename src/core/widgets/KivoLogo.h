#pragma once

#include <QWidget>

class QPainter;

namespace kivo {

struct AppPalette;

// The product's logo: the mark, a gap of a quarter of its size, and "KIVO " with "BOT" in the accent
// colour.
class KivoLogo : public QWidget
{
    Q_OBJECT
public:
    KivoLogo(int size, int fontSize, QWidget *parent = nullptr);

    int markSize() const { return m_size; }
    int fontSize() const { return m_fontSize; }
    qreal gap() const { return 0.25 * m_size; }
    // Where the mark and the words are drawn.
    QRectF markRect() const;
    QRectF wordsRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont wordsFont() const;
    void paintLogo(QPainter &painter, const AppPalette &colors) const;
    int m_size;
    int m_fontSize;
};

} // namespace kivo
