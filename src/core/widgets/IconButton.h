#pragma once

#include <QAbstractButton>
#include <QColor>
#include <optional>

namespace kivo {

// A round icon button drawn from the Material icon font: standard (the icon on a hover layer) or
// filled (white on the filled-button purple). 40×40 unless given another size.
class IconButton : public QAbstractButton
{
    Q_OBJECT
public:
    enum class Kind { standard, filled };

    explicit IconButton(const QString &iconName, QWidget *parent = nullptr);

    void setIconName(const QString &name);
    const QString &iconName() const { return m_iconName; }
    void setKind(Kind kind);
    Kind kind() const { return m_kind; }
    void setIconPixelSize(int px);
    int iconPixelSize() const { return m_iconSize; }
    // The icon's colour in the standard kind; the palette's muted text when not given.
    void setIconColor(std::optional<QColor> color);
    // A disabled button that shows a finished state (done, reached) keeps its icon's colour instead
    // of the greyed look of one that cannot be used yet.
    void setColorWhileDisabled(bool keep);
    bool colorWhileDisabled() const { return m_colorWhileDisabled; }
    // The colour the icon is drawn in now.
    QColor shownIconColor() const;

    QSize sizeHint() const override { return { 40, 40 }; }
    bool isHovered() const { return m_hovered; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString m_iconName;
    Kind m_kind = Kind::standard;
    int m_iconSize = 24;
    std::optional<QColor> m_color;
    bool m_hovered = false;
    bool m_colorWhileDisabled = false;
};

} // namespace kivo
