#pragma once

#include <QAbstractButton>

namespace kivo {

class WindowWidthWatcher;

// The add action in a list screen's header: a filled button with icon and label, or, when the
// window's width divided by the text scale is under 360, a filled round icon button with the label
// as tooltip. Without an action (setEnabled(false)) it is the disabled button.
class AddActionButton : public QAbstractButton
{
    Q_OBJECT
public:
    enum class Shape { labelled, iconOnly };

    AddActionButton(
        const QString &label, const QString &iconName = QStringLiteral("add"), QWidget *parent = nullptr);

    Shape shape() const { return m_shape; }
    // Whether a narrow window turns it into the round icon button (so by default); when not, it
    // keeps its label at every width.
    void setShrinks(bool shrinks);
    // The shape for a window width and text scale factor.
    static Shape shapeFor(double windowWidth, double textScale);
    const QString &iconName() const { return m_iconName; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void reshape();
    QString m_iconName;
    Shape m_shape = Shape::labelled;
    bool m_hovered = false;
    bool m_shrinks = true;
};

} // namespace kivo
