#pragma once

#include <QAbstractButton>

namespace kivo {

// An on/off switch of a settings row: a rounded track with a round thumb, 52×32. A click or Space
// asks for the other position through toggleRequested; the switch shows only what it is told
// (setOn), so a row that waits for a reload keeps showing the loaded state.
class SettingSwitch : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr QSize switchSize { 52, 32 };

    explicit SettingSwitch(QWidget *parent = nullptr);

    void setOn(bool on);
    bool isOn() const { return m_on; }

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
