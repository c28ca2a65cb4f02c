/*
 * Lays out a one-line text field between a sparkle and two buttons, on a rounded outline it paints
 * itself. Typing switches the send button on or off through canSend(), and both Return and a click
 * on that button end in send(). That method empties the field and passes the trimmed text to the
 * callback given at construction.
 */
#include "core/widgets/PromptBar.h"

#include "core/theme/AppGlow.h"
#include "core/theme/AppPalette.h"
#include "core/theme/GlowCaster.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/IconButton.h"
#include "core/widgets/MaterialIcons.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>

namespace kivo {

namespace {
// The sparkle before the field.
class Sparkle : public QWidget
{
public:
    explicit Sparkle(QWidget *parent) : QWidget(parent) { setFixedSize(18, 18); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        MaterialIcons::paint(p, rect(), u"auto_awesome", AppPalette::of(this).accent, 18);
    }
};
} // namespace

PromptBar::PromptBar(std::function<void(const QString &)> onSend, QWidget *parent)
    : QWidget(parent)
    , m_onSend(std::move(onSend))
    , m_field(new QLineEdit(this))
    , m_mic(new IconButton(QStringLiteral("mic_none"), this))
    , m_send(new IconButton(QStringLiteral("send"), this))
    , m_glow(new GlowCaster(this, AppGlow::soft(0.6), 999))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(48);
    auto *row = new QHBoxLayout(this);
    // Margins of 4 above and below leave the row 40 of the 48 pixels.
    row->setContentsMargins(16, 4, 4, 4);
    row->setSpacing(0);
    row->addWidget(new Sparkle(this));
    row->addSpacing(8);
    // The only item with a stretch factor, so the field takes the width the others leave.
    row->addWidget(m_field, 1);
    row->addWidget(m_mic);
    row->addSpacing(4);
    row->addWidget(m_send);

    m_field->setProperty("kivoBare", true);
    m_field->setFrame(false);
    m_field->setFont(textStyle(TextStyle::bodyLarge));
    m_field->setPlaceholderText(QStringLiteral("¿En qué te ayudo hoy?"));
    m_field->setAccessibleName(QStringLiteral("¿En qué te ayudo hoy?"));

    m_mic->setEnabled(false);
    m_mic->setToolTip(QStringLiteral("El micrófono aún no está disponible"));
    m_mic->setAccessibleName(m_mic->toolTip());

    m_send->setKind(IconButton::Kind::filled);
    m_send->setIconPixelSize(18);
    m_send->setToolTip(QStringLiteral("Enviar"));
    m_send->setAccessibleName(QStringLiteral("Enviar"));
    // textChanged fires only on a change, so the button must start disabled to match the empty
    // field.
    m_send->setEnabled(false);

    connect(m_field, &QLineEdit::textChanged, this, [this] { m_send->setEnabled(canSend()); });
    connect(m_field, &QLineEdit::returnPressed, this, &PromptBar::send);
    connect(m_send, &QAbstractButton::clicked, this, &PromptBar::send);
}

bool PromptBar::canSend() const
{
    // Text made of spaces alone counts as empty.
    return !m_field->text().trimmed().isEmpty();
}

void PromptBar::send()
{
    // Return in the field gets here without passing the send button, so its disabled state does
    // not cover that route and the check is repeated.
    if (!canSend())
        return;
    // The text is copied before clear() empties the field. Clearing also emits textChanged, which
    // disables the send button before the callback runs, so a callback that refills the field has
    // the last word.
    const QString text = m_field->text().trimmed();
    m_field->clear();
    // Calling an empty std::function would throw; without a callback the field is still cleared.
    if (m_onSend)
        m_onSend(text);
}

void PromptBar::paintEvent(QPaintEvent *)
{
    const AppPalette c = AppPalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor border = c.accent;
    border.setAlphaF(0.5f);
    // The half-pixel inset lets the 1-pixel outline fall on whole pixels inside the widget instead
    // of being cut at its edge.
    const QRectF pill = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(border, 1));
    p.setBrush(c.surface);
    p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
}

} // namespace kivo
