/*
 * Shows a given content widget in a panel at the bottom of a dimmed area, and provides the factory
 * that builds the usual content, a ConversationHistory. The sheet covers its whole area and paints
 * the dimming, while a child panel paints the rounded surface. Its own resizes and the panel's
 * layout requests both lead to place, which alone sets the panel's geometry.
 */
#include "features/assistant/presentation/HistorySheet.h"

#include "core/theme/AppPalette.h"
#include "core/widgets/DialogHost.h"
#include "features/assistant/presentation/ConversationHistory.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace kivo {

namespace {

constexpr int sheetMaxWidth = 640;
constexpr qreal sheetRadius = 20;

// The panel on the surface colour, rounded at the top, with its grab handle.
class SheetPanel : public QWidget
{
public:
    explicit SheetPanel(QWidget *parent) : QWidget(parent) { }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppPalette colors = AppPalette::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // Reaches 20 below the widget, where the lower rounded corners are clipped away, so only
        // the top looks rounded.
        const QRectF r = QRectF(rect()).adjusted(0, 0, 0, sheetRadius);
        path.addRoundedRect(r, sheetRadius, sheetRadius);
        p.fillPath(path, colors.surface);
        QColor handle = colors.mutedText;
        handle.setAlphaF(0.4f);
        p.setPen(Qt::NoPen);
        p.setBrush(handle);
        p.drawRoundedRect(QRectF(width() / 2.0 - 16, 8, 32, 4), 2, 2);
    }
};

} // namespace

const Provider<HistoryContentFactory> historyContentProvider(
    Keep::Kept, "historyContentProvider", [](Ref &) {
        return HistoryContentFactory([](ProviderContainer &container, std::optional<QString> open,
                                         std::function<void(std::optional<QString>)> choose,
                                         std::function<void(std::optional<QString>)> deleted) -> QWidget * {
            // Created without a parent; the HistorySheet it is handed to puts it under its panel.
            return new ConversationHistory(container, std::move(open), std::move(choose), std::move(deleted));
        });
    });

HistorySheet::HistorySheet(QWidget *content, QWidget *parent)
    : QWidget(parent), m_panel(new SheetPanel(this)), m_content(content)
{
    setObjectName(QStringLiteral("historySheet"));
    setProperty("kivoFillsWindow", true);
    auto *column = new QVBoxLayout(m_panel);
    column->setContentsMargins(0, 20, 0, 12);
    if (m_content) {
        m_content->setParent(m_panel);
        column->addWidget(m_content);
    }
    // The panel fits its height to the content as that changes.
    m_panel->installEventFilter(this);
}

// Only listens: the panel still gets the event and runs its own layout.
bool HistorySheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_panel && event->type() == QEvent::LayoutRequest)
        place();
    return QWidget::eventFilter(watched, event);
}

// Centres the panel and sets it on the bottom edge. In a 1000 by 800 area it is 640 wide at x 180,
// and a content height of 300 puts it at y 500.
void HistorySheet::place()
{
    const int w = std::min(width(), sheetMaxWidth);
    // Negative when nothing in the layout has a height that depends on width; the plain size hint
    // serves then.
    int h = m_panel->layout()->totalHeightForWidth(w);
    if (h < 0)
        h = m_panel->layout()->totalSizeHint().height();
    // At most 85% of the height, 680 of 800. The inner max keeps the upper bound from falling
    // below 120 in a very low window, which std::clamp does not allow.
    h = std::clamp(h, 120, std::max(120, int(height() * 0.85)));
    m_panel->setGeometry((width() - w) / 2, height() - h, w, h);
}

void HistorySheet::resizeEvent(QResizeEvent *)
{
    place();
}

void HistorySheet::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 110));
}

void HistorySheet::mousePressEvent(QMouseEvent *event)
{
    // Accepted on the panel too, so a press there goes no further and leaves the sheet open.
    event->accept();
    if (!m_panel->geometry().contains(event->position().toPoint()))
        DialogHost::done(this);
}

} // namespace kivo
