/*
 * Draws a form field around a child QLineEdit: the line edit holds the text, while the widget
 * itself paints the fill, outline, label, leading icon and helper line. Focus and text changes
 * feed two animated values, one for the label's float and one for the focus ring, and paintEvent
 * reads both on each repaint. Setters that change the inner geometry call layoutChildren, and
 * those that change the height call updateGeometry. Validation stores a message whose presence
 * turns the field red and adds the line below the box.
 */
#include "core/widgets/KivoTextField.h"

#include "core/motion/AppMotion.h"
#include "core/motion/Easing.h"
#include "core/motion/TimedAnimation.h"
#include "core/theme/AppPalette.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/IconButton.h"
#include "core/widgets/MaterialIcons.h"
#include "core/widgets/TypedLimit.h"

#include <QAction>
#include <QEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace kivo {

namespace {
constexpr int boxTop = 8; // room for the floated label above the outline
constexpr int regularBoxHeight = 56;
constexpr int denseBoxHeight = 44;
constexpr int sidePadding = 12;
constexpr int iconSize = 18;
constexpr int errorGap = 4;
constexpr qreal radius = 14;
constexpr auto floatDuration = std::chrono::milliseconds(167);
const QFont restingFont()
{
    return textStyle(TextStyle::bodyLarge);
}
} // namespace

KivoTextField::KivoTextField(const QString &label, QWidget *parent)
    : QWidget(parent)
    , m_label(label)
    , m_edit(new QLineEdit(this))
    , m_float(new AnimatedValue(0, this))
    , m_focus(new AnimatedValue(0, this))
{
    // The height is fixed to sizeHint, so a change that adds or drops the helper line must call
    // updateGeometry or the line has no room.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::IBeamCursor);
    m_edit->setProperty("kivoBare", true);
    m_edit->setFrame(false);
    // The resting label is painted in this same style, so it looks like text standing in the
    // editor.
    m_edit->setFont(textStyle(TextStyle::bodyLarge));
    init();
    connect(m_edit, &QLineEdit::textChanged, this, [this] { updateFloat(); });
    connect(m_float, &AnimatedValue::valueChanged, this, [this] { update(); });
    connect(m_focus, &AnimatedValue::valueChanged, this, [this] { update(); });
    applyEchoMode();
    layoutChildren();
}

// The delegated constructor has already laid out an ordinary field. The members are set directly
// here, so the closing layoutChildren is what applies the dense height and the icon's indent when
// setObscure isn't called.
KivoTextField::KivoTextField(const Plain &plain, QWidget *parent) : KivoTextField(plain.label, parent)
{
    m_dense = plain.dense;
    m_leadingIcon = plain.leadingIcon;
    if (plain.hidden)
        setObscure(true, plain.revealButton);
    layoutChildren();
}

// The focus proxy sends setFocus on the field to the line edit. The event filter is how the field
// learns of focus changes, since the line edit receives those events and not the field.
void KivoTextField::init()
{
    setFocusProxy(m_edit);
    m_edit->setAccessibleName(m_label);
    m_edit->installEventFilter(this);
}

void KivoTextField::setLabel(const QString &label)
{
    m_label = label;
    m_edit->setAccessibleName(label);
    update();
}

void KivoTextField::setObscure(bool obscure, bool revealButton)
{
    // Nothing changes when both the mode and the presence of the eye already match. A repeated
    // setObscure(true) therefore leaves a text the user has revealed as it is.
    if (obscure == m_obscure && (m_eye != nullptr) == (obscure && revealButton))
        return;
    m_obscure = obscure;
    // Each real change of mode starts hidden again, even if the text was revealed before.
    m_obscured = true;
    if (obscure && revealButton && !m_eye) {
        m_eye = new IconButton(QString(), this);
        m_eye->setFocusPolicy(Qt::NoFocus);
        connect(m_eye, &QAbstractButton::clicked, this, &KivoTextField::toggleObscured);
        m_eye->show();
    } else if (!(obscure && revealButton) && m_eye) {
        delete m_eye;
        m_eye = nullptr;
    }
    applyEchoMode();
    layoutChildren();
}

void KivoTextField::toggleObscured()
{
    m_obscured = !m_obscured;
    applyEchoMode();
    emit obscuredChanged(isObscured());
}

void KivoTextField::applyEchoMode()
{
    // True only in password mode and while not revealed, so an ordinary field always gets the
    // Normal echo mode.
    const bool hidden = isObscured();
    m_edit->setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
    Qt::InputMethodHints hints = m_edit->inputMethodHints();
    const Qt::InputMethodHints secret
        = Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase;
    // The hints follow the mode and not the current visibility: a revealed password still keeps
    // predictive text off. Starting from the present hints preserves those set by setKeyboardType.
    m_edit->setInputMethodHints(m_obscure ? (hints | secret) : (hints & ~secret));
    if (m_eye) {
        // Icon and tooltip name what a click will do, not the present state.
        m_eye->setIconName(hidden ? QStringLiteral("visibility") : QStringLiteral("visibility_off"));
        const QString tip
            = hidden ? QStringLiteral("Mostrar contraseña") : QStringLiteral("Ocultar contraseña");
        m_eye->setToolTip(tip);
        m_eye->setAccessibleName(tip);
    }
}

void KivoTextField::setMaxLength(int length)
{
    // A negative length counts as 0, which means no limit and no counter.
    m_maxLength = std::max(length, 0);
    // Counted as typed: the line edit's own limit would count an emoji twice.
    delete m_limit.data();
    if (m_maxLength > 0)
        m_limit = new TypedLimit(m_edit, m_maxLength, nullptr);
    // The counter is painted by this widget, so typing must repaint it. UniqueConnection keeps
    // repeated calls from stacking connections.
    connect(m_edit, &QLineEdit::textChanged, this, qOverload<>(&QWidget::update), Qt::UniqueConnection);
    updateGeometry();
    update();
}

QString KivoTextField::counterText() const
{
    if (m_maxLength <= 0)
        return {};
    return QStringLiteral("%1/%2").arg(typedLength(m_edit->text())).arg(m_maxLength);
}

void KivoTextField::setLeadingIcon(const QString &materialIcon)
{
    m_leadingIcon = materialIcon;
    layoutChildren();
    update();
}

void KivoTextField::setDense(bool dense)
{
    m_dense = dense;
    layoutChildren();
    updateGeometry();
    update();
}

void KivoTextField::setKeyboardType(KeyboardType type)
{
    // Only the three keyboard bits are cleared, so the password hints from applyEchoMode survive,
    // whichever setter runs first.
    Qt::InputMethodHints hints = m_edit->inputMethodHints()
        & ~(Qt::ImhEmailCharactersOnly | Qt::ImhDigitsOnly | Qt::ImhDialableCharactersOnly);
    switch (type) {
    case KeyboardType::email:
        hints |= Qt::ImhEmailCharactersOnly;
        break;
    case KeyboardType::number:
        hints |= Qt::ImhDigitsOnly;
        break;
    case KeyboardType::phone:
        hints |= Qt::ImhDialableCharactersOnly;
        break;
    case KeyboardType::text:
        break;
    }
    m_edit->setInputMethodHints(hints);
}

QString KivoTextField::text() const
{
    return m_edit->text();
}

void KivoTextField::setText(const QString &text)
{
    m_edit->setText(text);
}

bool KivoTextField::validate()
{
    // A field without a validator accepts any text, and passing clears an earlier message.
    const std::optional<QString> error = m_validator ? m_validator(m_edit->text()) : std::nullopt;
    setErrorText(error.value_or(QString()));
    return !error.has_value();
}

std::optional<QString> KivoTextField::error() const
{
    if (m_error.isEmpty())
        return std::nullopt;
    return m_error;
}

void KivoTextField::clearError()
{
    setErrorText(QString());
}

void KivoTextField::setErrorText(const QString &error)
{
    if (error == m_error)
        return;
    m_error = error;
    updateGeometry();
    update();
}

bool KivoTextField::validateAll(QWidget *root)
{
    bool ok = true;
    // validate() stands before ok, because the other order would let && skip the remaining fields
    // after the first failure.
    for (auto *field : root->findChildren<KivoTextField *>())
        ok = field->validate() && ok;
    return ok;
}

bool KivoTextField::hasHelperLine() const
{
    return !m_error.isEmpty() || m_maxLength > 0;
}

QSize KivoTextField::sizeHint() const
{
    // A regular field is 8 + 56 = 64 high. With a helper line whose font is 15.2 high, it becomes
    // 64 + 4 + 16 = 84.
    int h = boxTop + boxHeight();
    if (hasHelperLine())
        h += errorGap + int(std::ceil(QFontMetricsF(textStyle(TextStyle::bodySmall)).height()));
    return { 280, h };
}

QSize KivoTextField::minimumSizeHint() const
{
    return { 120, sizeHint().height() };
}

int KivoTextField::boxHeight() const
{
    return m_dense ? denseBoxHeight : regularBoxHeight;
}

int KivoTextField::textLeft() const
{
    // The text starts at 16 without an icon and at 12 + 18 + 10 = 40 with one.
    return m_leadingIcon.isEmpty() ? sidePadding + 4 : sidePadding + iconSize + 10;
}

QRectF KivoTextField::boxRect() const
{
    return QRectF(0, boxTop, width(), boxHeight()).adjusted(1, 0.5, -1, -0.5);
}

void KivoTextField::resizeEvent(QResizeEvent *)
{
    layoutChildren();
}

void KivoTextField::layoutChildren()
{
    // The 48 kept free on the right matches the eye button's x below; change both together. The
    // editor is 56 - 28 = 28 high, or 44 - 20 = 24 when dense.
    const int trailing = m_eye ? 48 : sidePadding;
    const int editTop = m_dense ? 10 : 14;
    m_edit->setGeometry(
        textLeft(), boxTop + editTop, qMax(10, width() - textLeft() - trailing), boxHeight() - 2 * editTop);
    if (m_eye)
        m_eye->move(width() - 48, boxTop + (boxHeight() - 40) / 2);
}

void KivoTextField::updateFloat()
{
    const bool floated = m_edit->hasFocus() || !m_edit->text().isEmpty();
    // A field filled before it is shown takes its final label position at once, instead of
    // animating when it appears.
    if (!isVisible())
        m_float->jumpTo(floated ? 1 : 0);
    else
        m_float->animateTo(floated ? 1 : 0, AppMotion::of(floatDuration), easing::easeInOutCubic);
}

bool KivoTextField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        updateFloat();
        m_focus->animateTo(event->type() == QEvent::FocusIn ? 1 : 0, AppMotion::of(floatDuration));
    }
    return QWidget::eventFilter(watched, event);
}

void KivoTextField::mousePressEvent(QMouseEvent *event)
{
    // Presses on the padding, icon or label land on this widget and not on the line edit, so they
    // are turned into focus here.
    m_edit->setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(event);
}

void KivoTextField::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void KivoTextField::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

void KivoTextField::paintEvent(QPaintEvent *)
{
    const AppPalette c = AppPalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF box = boxRect();
    const double f = m_float->value();
    const double focus = m_focus->value();
    const bool hasError = !m_error.isEmpty();

    // The label moves from the middle of the field onto the outline, shrinking from 16 to 12.
    const QFont resting = restingFont();
    QFont labelFont = resting;
    labelFont.setPixelSize(qRound(easing::lerp(16, 12, f)));
    const QFontMetricsF lfm(labelFont);
    const qreal labelWidth = lfm.horizontalAdvance(m_label);
    // Resting, the label stands where the text goes; floated, at the outline's start.
    const qreal labelX = easing::lerp(box.left() + textLeft() - 1, box.left() + sidePadding + 3, f);
    const qreal labelCentre = easing::lerp(box.center().y(), box.top(), f);

    // Fill and outline, with a notch in the top edge under the floated label.
    QPainterPath outline;
    outline.addRoundedRect(box, radius, radius);
    p.setPen(Qt::NoPen);
    p.setBrush(c.surfaceAlt);
    p.drawPath(outline);

    // The outline darkens a little under the pointer, and turns purple with the focus.
    const QColor edge = m_hovered && isEnabled() ? lerpColor(c.border, c.mutedText, 0.45) : c.border;
    QColor border = hasError ? c.danger : lerpColor(edge, c.primary, focus);
    if (!isEnabled())
        border.setAlphaF(0.4f);
    const qreal penWidth = 1 + focus;
    p.save();
    if (f > 0 && !m_label.isEmpty()) {
        // The gap opens with the float and leaves 4 on each side of the label: a label 60 wide
        // ends with a gap of 68.
        const qreal notch = (labelWidth + 8) * f;
        QRegion clip(rect());
        clip -= QRegion(QRectF(labelX - 4, box.top() - 3, notch, 6).toAlignedRect());
        p.setClipRegion(clip);
    }
    p.setPen(QPen(border, penWidth));
    p.setBrush(Qt::NoBrush);
    // The inset grows with the pen, so the outer edge stays put and the ring thickens inwards from
    // 1 to 2.
    p.drawRoundedRect(
        box.adjusted(penWidth / 2 - 0.5, penWidth / 2 - 0.5, -(penWidth / 2 - 0.5), -(penWidth / 2 - 0.5)),
        radius, radius);
    // Dropping the clip here matters: the label is drawn next, right where the notch was cut out.
    p.restore();

    if (!m_leadingIcon.isEmpty()) {
        QColor iconColor = hasError ? c.danger : lerpColor(c.mutedText, c.primary, focus);
        if (!isEnabled())
            iconColor.setAlphaF(0.5f);
        const QRectF icon(box.left() + sidePadding, box.center().y() - iconSize / 2.0, iconSize, iconSize);
        MaterialIcons::paint(p, icon.toAlignedRect(), m_leadingIcon, iconColor, iconSize);
    }

    if (!m_label.isEmpty()) {
        // Multiplying by f keeps a resting label muted; it takes the primary colour only as it
        // floats.
        QColor labelColor = hasError ? c.danger : lerpColor(c.mutedText, c.primary, focus * f);
        if (!isEnabled())
            labelColor.setAlphaF(0.5f);
        p.setPen(labelColor);
        p.setFont(labelFont);
        const qreal maxWidth = box.right() - labelX - sidePadding - (m_eye ? 36 : 0);
        const QString shown = lfm.elidedText(m_label, Qt::ElideRight, maxWidth);
        p.drawText(QRectF(labelX, labelCentre - lfm.height() / 2, maxWidth, lfm.height()),
            Qt::AlignLeft | Qt::AlignVCenter, shown);
    }

    const QFont ef = textStyle(TextStyle::bodySmall);
    const QFontMetricsF efm(ef);
    const QRectF helper(sidePadding + 4, boxTop + boxHeight() + errorGap, width() - 2 * sidePadding - 4, efm.height());
    p.setFont(ef);
    qreal counterWidth = 0;
    if (m_maxLength > 0) {
        const QString counter = counterText();
        // The counter keeps its full width and the error is elided to what remains. In a field 280
        // wide the line has 252; a counter of 30 reserves 38 and leaves 214 for the message.
        counterWidth = efm.horizontalAdvance(counter) + 8;
        p.setPen(c.mutedText);
        p.drawText(helper, Qt::AlignRight | Qt::AlignVCenter, counter);
    }
    if (hasError) {
        p.setPen(c.danger);
        p.drawText(helper.adjusted(0, 0, -counterWidth, 0), Qt::AlignLeft | Qt::AlignVCenter,
            efm.elidedText(m_error, Qt::ElideRight, helper.width() - counterWidth));
    }
}

} // namespace kivo
