#include "core/widgets/KivoTextField.h"

#include "core/motion/AppMotion.h"
#include "core/motion/Easing.h"
#include "core/motion/TimedAnimation.h"
#include "core/theme/AppPalette.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/IconButton.h"
#include "core/widgets/MaterialIcons.h"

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
constexpr int boxHeight = 56;
constexpr int sidePadding = 12;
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
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::IBeamCursor);
    m_edit->setProperty("kivoBare", true);
    m_edit->setFrame(false);
    m_edit->setFont(textStyle(TextStyle::bodyLarge));
    init();
    connect(m_edit, &QLineEdit::textChanged, this, [this] { updateFloat(); });
    connect(m_float, &AnimatedValue::valueChanged, this, [this] { update(); });
    connect(m_focus, &AnimatedValue::valueChanged, this, [this] { update(); });
    applyEchoMode();
    layoutChildren();
}

KivoTextField::KivoTextField(const Plain &plain, QWidget *parent)
    : QWidget(parent)
    , m_label(plain.label)
    , m_plain(true)
    , m_leadingIcon(plain.leadingIcon)
    , m_obscure(plain.hidden)
    , m_edit(new QLineEdit(this))
    , m_float(new AnimatedValue(0, this))
    , m_focus(new AnimatedValue(0, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    if (plain.caption) {
        m_caption = new QLabel(m_label, this);
        m_caption->setTextFormat(Qt::PlainText);
        m_caption->setFont(textStyle(TextStyle::labelMedium));
        layout->addWidget(m_caption);
    } else {
        m_edit->setPlaceholderText(m_label);
    }
    m_edit->setMinimumHeight(40);
    layout->addWidget(m_edit);
    m_errorLabel = new QLabel(this);
    m_errorLabel->setTextFormat(Qt::PlainText);
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setFont(textStyle(TextStyle::bodySmall));
    m_errorLabel->setObjectName(QStringLiteral("fieldError"));
    m_errorLabel->hide();
    layout->addWidget(m_errorLabel);
    if (!m_leadingIcon.isEmpty())
        m_leading = m_edit->addAction(QIcon(), QLineEdit::LeadingPosition);
    if (plain.hidden && plain.revealButton) {
        m_reveal = m_edit->addAction(QIcon(), QLineEdit::TrailingPosition);
        connect(m_reveal, &QAction::triggered, this, &KivoTextField::toggleObscured);
    }
    init();
    applyEchoMode();
}

void KivoTextField::init()
{
    setFocusProxy(m_edit);
    m_edit->setAccessibleName(m_label);
    m_edit->installEventFilter(this);
}

void KivoTextField::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (m_plain && (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange))
        paintIcons();
}

void KivoTextField::paintIcons()
{
    if (!m_plain)
        return;
    const AppPalette colors = AppPalette::of(this);
    m_errorLabel->setStyleSheet(QStringLiteral("color: %1;").arg(colors.danger.name()));
    if (m_caption)
        m_caption->setStyleSheet(QStringLiteral("color: %1;").arg(colors.mutedText.name()));
    if (m_leading)
        m_leading->setIcon(MaterialIcons::icon(m_leadingIcon, colors.mutedText, 18));
    if (m_reveal) {
        const bool hidden = isObscured();
        m_reveal->setIcon(
            MaterialIcons::icon(hidden ? u"visibility" : u"visibility_off", colors.mutedText, 20));
        m_reveal->setToolTip(
            hidden ? QStringLiteral("Mostrar contraseña") : QStringLiteral("Ocultar contraseña"));
        m_reveal->setText(m_reveal->toolTip());
    }
}

void KivoTextField::setLabel(const QString &label)
{
    m_label = label;
    m_edit->setAccessibleName(label);
    update();
}

void KivoTextField::setObscure(bool obscure)
{
    if (obscure == m_obscure || m_plain)
        return;
    m_obscure = obscure;
    if (obscure && !m_eye) {
        m_eye = new IconButton(QString(), this);
        m_eye->setFocusPolicy(Qt::NoFocus);
        connect(m_eye, &QAbstractButton::clicked, this, &KivoTextField::toggleObscured);
        m_eye->show();
    } else if (!obscure && m_eye) {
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
    const bool hidden = isObscured();
    m_edit->setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
    Qt::InputMethodHints hints = m_edit->inputMethodHints();
    const Qt::InputMethodHints secret
        = Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase;
    m_edit->setInputMethodHints(m_obscure ? (hints | secret) : (hints & ~secret));
    if (m_eye) {
        m_eye->setIconName(hidden ? QStringLiteral("visibility") : QStringLiteral("visibility_off"));
        const QString tip
            = hidden ? QStringLiteral("Mostrar contraseña") : QStringLiteral("Ocultar contraseña");
        m_eye->setToolTip(tip);
        m_eye->setAccessibleName(tip);
    }
    paintIcons();
}

void KivoTextField::setKeyboardType(KeyboardType type)
{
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
    if (m_plain) {
        m_errorLabel->setText(m_error);
        m_errorLabel->setVisible(!m_error.isEmpty());
        m_edit->setProperty("kivoError", !m_error.isEmpty());
    }
    updateGeometry();
    update();
}

bool KivoTextField::validateAll(QWidget *root)
{
    bool ok = true;
    for (auto *field : root->findChildren<KivoTextField *>())
        ok = field->validate() && ok;
    return ok;
}

QSize KivoTextField::sizeHint() const
{
    if (m_plain)
        return QWidget::sizeHint();
    int h = boxTop + boxHeight;
    if (!m_error.isEmpty())
        h += errorGap + int(std::ceil(QFontMetricsF(textStyle(TextStyle::bodySmall)).height()));
    return { 280, h };
}

QSize KivoTextField::minimumSizeHint() const
{
    if (m_plain)
        return QWidget::minimumSizeHint();
    return { 120, sizeHint().height() };
}

QRectF KivoTextField::boxRect() const
{
    return QRectF(0, boxTop, width(), boxHeight).adjusted(1, 0.5, -1, -0.5);
}

void KivoTextField::resizeEvent(QResizeEvent *)
{
    layoutChildren();
}

void KivoTextField::layoutChildren()
{
    if (m_plain)
        return;
    const int trailing = m_eye ? 48 : sidePadding;
    const int editTop = 14;
    m_edit->setGeometry(sidePadding + 4, boxTop + editTop, qMax(10, width() - sidePadding - 4 - trailing),
        boxHeight - 2 * editTop);
    if (m_eye)
        m_eye->move(width() - 48, boxTop + (boxHeight - 40) / 2);
}

void KivoTextField::updateFloat()
{
    const bool floated = m_edit->hasFocus() || !m_edit->text().isEmpty();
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
    if (m_plain)
        return;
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
    const qreal labelX = box.left() + sidePadding + 3;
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
        const qreal notch = (labelWidth + 8) * f;
        QRegion clip(rect());
        clip -= QRegion(QRectF(labelX - 4, box.top() - 3, notch, 6).toAlignedRect());
        p.setClipRegion(clip);
    }
    p.setPen(QPen(border, penWidth));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(
        box.adjusted(penWidth / 2 - 0.5, penWidth / 2 - 0.5, -(penWidth / 2 - 0.5), -(penWidth / 2 - 0.5)),
        radius, radius);
    p.restore();

    if (!m_label.isEmpty()) {
        QColor labelColor = hasError ? c.danger : lerpColor(c.mutedText, c.primary, focus * f);
        if (!isEnabled())
            labelColor.setAlphaF(0.5f);
        p.setPen(labelColor);
        p.setFont(labelFont);
        const qreal maxWidth = box.width() - 2 * sidePadding - (m_eye ? 36 : 0);
        const QString shown = lfm.elidedText(m_label, Qt::ElideRight, maxWidth);
        p.drawText(QRectF(labelX, labelCentre - lfm.height() / 2, maxWidth, lfm.height()),
            Qt::AlignLeft | Qt::AlignVCenter, shown);
    }

    if (hasError) {
        const QFont ef = textStyle(TextStyle::bodySmall);
        p.setFont(ef);
        p.setPen(c.danger);
        const QFontMetricsF efm(ef);
        p.drawText(
            QRectF(sidePadding + 4, boxTop + boxHeight + errorGap, width() - 2 * sidePadding, efm.height()),
            Qt::AlignLeft | Qt::AlignVCenter,
            efm.elidedText(m_error, Qt::ElideRight, width() - 2 * sidePadding));
    }
}

} // namespace kivo
