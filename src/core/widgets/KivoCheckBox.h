#pragma once

#include <QCheckBox>

namespace kivo {

// A check box in the theme's look: a rounded box with a border in the muted text colour, filled in
// the primary colour with a white tick when checked, the theme's ring around it while it has the
// keyboard's focus, and its text beside it (a click on the text ticks it too).
class KivoCheckBox : public QCheckBox
{
    Q_OBJECT
public:
    explicit KivoCheckBox(const QString &text, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
};

} // namespace kivo
