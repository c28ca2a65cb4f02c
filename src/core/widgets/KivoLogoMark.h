#pragma once

#include <QWidget>

class QPainter;

namespace kivo {

// The drawn logo mark: a purple heart with a white "Y" of two arms and a stem.
class KivoLogoMark : public QWidget
{
    Q_OBJECT
public:
    explicit KivoLogoMark(int size, QWidget *parent = nullptr);

    // Draws the mark on the square rect (also for the intro and the tray icon).
    static void paint(QPainter &painter, const QRectF &square);
    int markSize() const { return m_size; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_size;
};

} // namespace kivo
