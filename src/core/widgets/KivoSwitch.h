#pragma once

#include <QAbstractButton>

class QPainter;

namespace kivo {

struct AppPalette;

// An on/off switch: a rounded track with a round thumb, 52×32. A click or Space asks for the other
// position through toggleRequested; the switch shows what it is told (setOn), so a caller that waits
// for the service keeps showing the service's state. Lists that paint their rows use paint().
class KivoSwitch : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr QSize switchSize { 52, 32 };

    explicit KivoSwitch(QWidget *parent = nullptr);

    void setOn(bool on);
    bool isOn() const { return m_on; }

    // Draws a switch into rect (its size is the switch's own, centred vertically).
    static void paint(QPainter &painter, const QRectF &rect, bool on, bool enabled, bool hovered,
        const AppPalette &colors);

    QSize sizeHint() const override { return switchSize; }
    QSize minimumSizeHint() const override { return switchSize; }

signals:
    void toggleRequested(bool on);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void nextCheckState() override { }

private:
    bool m_on = false;
    bool m_hovered = false;
};

} // namespace kivo
