/*
 * Shows the theme choices as a card of rows and keeps the check on the row of the mode in force. A
 * click does not move the check itself: it asks the notifier of themeModeProvider to select the
 * row's mode, and the provider's answer comes back through follow(), which updates the rows. The
 * provider is therefore the single source of the current mode, and a change made elsewhere reaches
 * the page by the same path.
 */
#include "features/home/presentation/AppearanceScreen.h"

#include "core/theme/AppPalette.h"
#include "core/theme/TextStyles.h"
#include "core/theme/ThemeModeProvider.h"
#include "core/widgets/MaterialIcons.h"
#include "features/home/presentation/HomeWidgets.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace kivo {

namespace {

// Inset of a row's contents at both ends; the hover tint ignores it and fills the full width.
constexpr int rowPadding = 16;

// The card that holds the rows: surface, border, corners of 18 with the rows clipped to them.
class OptionCard : public QWidget
{
public:
    explicit OptionCard(QWidget *parent) : QWidget(parent) { }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppPalette colors = AppPalette::of(this);
        QPainterPath shape;
        // The one-pixel border is centred on its path, so the path is pulled in by half a pixel;
        // on the widget's edge itself, half of the line would be cut off.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
        p.fillPath(shape, colors.surface);
        p.setPen(QPen(colors.border, 1));
        p.drawPath(shape);
    }
    // The mask depends on the size, so it is rebuilt on each resize. It also clips the child rows,
    // which keeps the square tint of the first and last row inside the rounded corners.
    void resizeEvent(QResizeEvent *) override
    {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 18, 18);
        setMask(QRegion(shape.toFillPolygon().toPolygon()));
    }
};

} // namespace

AppearanceOption::AppearanceOption(ThemeMode mode, QString icon, QString title, QString subtitle, QWidget *parent)
    : QAbstractButton(parent), m_mode(mode), m_icon(std::move(icon)), m_subtitle(std::move(subtitle))
{
    setText(title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Reads m_subtitle because the parameter was moved from in the initialiser list. The third row
    // is announced as "Automático, Según el sistema", a row without subtitle by its title alone.
    setAccessibleName(m_subtitle.isEmpty() ? title : title + QStringLiteral(", ") + m_subtitle);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Hides QAbstractButton::setChecked, which is not virtual. The button is never made checkable, so
// the state lives in m_current and isChecked() stays false; ask isCurrent() instead. An unchanged
// state returns early and costs no repaint.
void AppearanceOption::setChecked(bool checked)
{
    if (m_current == checked)
        return;
    m_current = checked;
    setAccessibleDescription(checked ? QStringLiteral("Seleccionado") : QString());
    update();
}

QString AppearanceOption::markIcon() const
{
    return m_current ? QStringLiteral("check_circle") : QStringLiteral("circle_outlined");
}

QSize AppearanceOption::sizeHint() const
{
    const qreal title = QFontMetricsF(textStyle(TextStyle::bodyLarge)).height();
    const qreal sub = m_subtitle.isEmpty() ? 0 : QFontMetricsF(textStyle(TextStyle::bodyMedium)).height();
    // The text height is rounded up and gets 24 of padding, with a floor of 56. With line heights
    // of 24 and 20, two lines give 44 + 24 = 68, while a title alone gives 48 and is raised to 56.
    return { 320, std::max(56, int(std::ceil(title + sub)) + 24) };
}

void AppearanceOption::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void AppearanceOption::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void AppearanceOption::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppPalette colors = AppPalette::of(this);
    // Hover and keyboard focus share the faint tint; a press is stronger and wins over both.
    if (m_hovered || isDown() || hasFocus()) {
        QColor ink = colors.text;
        ink.setAlphaF(isDown() ? 0.12 : 0.05);
        p.fillRect(rect(), ink);
    }
    const QRectF r = QRectF(rect()).adjusted(rowPadding, 0, -rowPadding, 0);
    MaterialIcons::paint(p, QRectF(r.left(), 0, 24, height()), m_icon, colors.accent, 24);
    // The text lies between two icons of 24, each with a gap of 16. In a row 320 wide it runs from
    // 16 + 40 = 56 to 304 - 40 = 264, which leaves 208 before it is elided.
    const qreal textLeft = r.left() + 24 + 16;
    const qreal textRight = r.right() - 24 - 16;
    const QFont titleFont = textStyle(TextStyle::bodyLarge);
    const QFont subFont = textStyle(TextStyle::bodyMedium);
    const QFontMetricsF tm(titleFont);
    const QFontMetricsF sm(subFont);
    const qreal block = tm.height() + (m_subtitle.isEmpty() ? 0 : sm.height());
    // Title and subtitle are centred as one block, so a title without subtitle sits in the middle
    // of the row.
    qreal y = (height() - block) / 2;
    p.setFont(titleFont);
    p.setPen(colors.text);
    p.drawText(QRectF(textLeft, y, textRight - textLeft, tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
        tm.elidedText(text(), Qt::ElideRight, textRight - textLeft));
    if (!m_subtitle.isEmpty()) {
        y += tm.height();
        p.setFont(subFont);
        p.setPen(colors.mutedText);
        p.drawText(QRectF(textLeft, y, textRight - textLeft, sm.height()), Qt::AlignLeft | Qt::AlignVCenter,
            sm.elidedText(m_subtitle, Qt::ElideRight, textRight - textLeft));
    }
    MaterialIcons::paint(p, QRectF(r.right() - 24, 0, 24, height()), markIcon(),
        m_current ? colors.primary : colors.mutedText, 24);
}

AppearanceScreen::AppearanceScreen(ProviderContainer &container, QWidget *parent)
    : QWidget(parent), m_link(container)
{
    setObjectName(QStringLiteral("appearanceScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("appearancePage"));
    scroll->setWidget(page);
    scroll->viewport()->setAutoFillBackground(false);
    // Must follow setWidget(), which turns the page's background fill on; cleared earlier, it
    // would be switched on again and cover what lies behind.
    page->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(0);
    column->addWidget(new ThemedText(QStringLiteral("Apariencia"), textStyle(TextStyle::titleLarge, 700), ThemedText::Tone::text, page));
    column->addSpacing(4);
    column->addWidget(
        new ThemedText(QStringLiteral("Este ajuste se guarda en este equipo."), textStyle(TextStyle::bodySmall), ThemedText::Tone::muted, page));
    column->addSpacing(16);
    auto *card = new OptionCard(page);
    auto *rows = new QVBoxLayout(card);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    struct Choice
    {
        ThemeMode mode;
        const char *icon;
        const char *title;
        const char *subtitle;
    };
    const Choice choices[] = {
        { ThemeMode::light, "light_mode", "Siempre claro", "" },
        { ThemeMode::dark, "dark_mode", "Siempre oscuro", "" },
        { ThemeMode::system, "schedule", "Automático", "Según el sistema" },
    };
    for (const Choice &c : choices) {
        auto *row = new AppearanceOption(
            c.mode, QString::fromLatin1(c.icon), QString::fromUtf8(c.title), QString::fromUtf8(c.subtitle), card);
        // The mode is captured by value because the choices array is gone once the constructor
        // ends.
        connect(row, &QAbstractButton::clicked, this, [this, mode = c.mode] {
            m_link.notifier(themeModeProvider)->select(mode);
        });
        rows->addWidget(row);
        // The vector only points at the rows; the card is their parent and deletes them.
        m_options.push_back(row);
    }
    column->addWidget(card);
    column->addStretch(1);
    m_link.watch(themeModeProvider, [this](ThemeMode mode) { follow(mode); });
    // Marks the mode already in force when the page opens. The rows must exist by now, since
    // follow() walks m_options.
    follow(m_link.read(themeModeProvider));
}

// Gives null for a mode that has no row.
AppearanceOption *AppearanceScreen::option(ThemeMode mode) const
{
    for (AppearanceOption *o : m_options)
        if (o->mode() == mode)
            return o;
    return nullptr;
}

// Visits every row, so the old check is cleared in the same pass that sets the new one; the modes
// of the rows differ, so at most one is marked.
void AppearanceScreen::follow(ThemeMode mode)
{
    for (AppearanceOption *o : m_options)
        o->setChecked(o->mode() == mode);
}

} // namespace kivo
