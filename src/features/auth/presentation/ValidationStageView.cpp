/*
 * Shows the mascot, text and dots of one validation stage and animates the change to the next. The
 * content is a real widget at rest; during a change it is hidden and paintEvent draws two pictures
 * instead, the saved one of the old stage and a fresh grab of the new. One animated value from 0
 * to 1 drives both, and its end shows the widget again and drops the saved picture. A change of
 * name alone replaces the content without animation.
 */
#include "features/auth/presentation/ValidationStageView.h"

#include "core/motion/AppMotion.h"
#include "core/motion/Easing.h"
#include "core/theme/AppGlow.h"
#include "core/theme/AppPalette.h"
#include "core/theme/ShadowPainter.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/MaterialIcons.h"
#include "core/widgets/PlainLabel.h"
#include "core/widgets/ProcessingDots.h"
#include "features/companion/presentation/MascotActor.h"
#include "features/session/application/ClientKind.h"

#include <QAccessible>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

using namespace std::chrono_literals;

namespace kivo {

namespace {
// The widest the stage's text and mascot take.
constexpr int maxContentWidth = 420;
} // namespace

namespace {

constexpr int mascotSize = 180;

MascotExpression expressionFor(ValidationStage stage)
{
    switch (stage) {
    case ValidationStage::verifying:
        return MascotExpression::security;
    case ValidationStage::identifying:
        return MascotExpression::analyzing;
    case ValidationStage::permissions:
        return MascotExpression::approved;
    case ValidationStage::preparing:
        return MascotExpression::loading;
    case ValidationStage::ready:
        return MascotExpression::completed;
    }
    return MascotExpression::loading;
}

// The round badge at the mascot's bottom-right corner while the day is prepared.
class Accessory : public QWidget
{
public:
    Accessory(QString icon, QWidget *parent) : QWidget(parent), m_icon(std::move(icon))
    {
        setObjectName(QStringLiteral("accessory"));
        setAccessibleName(m_icon);
        // 64 by 64: the 40 of the badge plus 12 on each side, so that its shadow has room to be
        // painted.
        setFixedSize(40 + 2 * 12, 40 + 2 * 12);
    }
    QString icon() const { return m_icon; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppPalette colors = AppPalette::of(this);
        const QRectF badge(12, 12, 40, 40);
        ShadowPainter::paint(p, badge, 20, AppGlow::soft());
        p.setBrush(colors.surfaceAlt);
        p.setPen(QPen(colors.accent, 1.2));
        p.drawEllipse(badge.adjusted(0.6, 0.6, -0.6, -0.6));
        MaterialIcons::paint(p, badge, m_icon, colors.accent, 24);
    }

private:
    QString m_icon;
};

// The mascot's box with the badge in its bottom-right corner.
class MascotBox : public QWidget
{
public:
    MascotBox(ValidationStage stage, bool desktop, QWidget *parent) : QWidget(parent)
    {
        auto *mascot = new MascotActor(expressionFor(stage), mascotSize, this);
        const QSize size = mascot->sizeHint();
        setFixedSize(size);
        mascot->setGeometry(QRect(QPoint(0, 0), size));
        if (stage == ValidationStage::preparing) {
            auto *badge
                = new Accessory(desktop ? QStringLiteral("laptop") : QStringLiteral("smartphone"), this);
            // Moves the shadow margin past the box, so the circle itself touches the corner. In a
            // box 180 wide, x is 180 − 64 + 12 = 128 and the circle spans 140 to 180; the margin
            // beyond is clipped.
            badge->move(size.width() - badge->width() + 12, size.height() - badge->height() + 12);
        }
    }
};

} // namespace

ValidationStageView::ValidationStageView(
    ProviderContainer &container, ValidationStage stage, std::optional<QString> name, QWidget *parent)
    : QWidget(parent), m_container(container), m_stage(stage), m_name(std::move(name)), m_switch(this)
{
    setObjectName(QStringLiteral("validationStage"));
    m_content = buildContent(m_stage, m_name);
    connect(&m_switch, &TimedAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(&m_switch, &TimedAnimation::finished, this, [this] {
        m_leavingPicture = QPixmap();
        if (m_content) {
            m_content->show();
            // Only the fade of the way in is painted by hand; at rest the content draws itself.
        }
        update();
    });
    // 1 is the value at rest: the first stage appears without a transition.
    m_switch.setValue(1);
    place();
}

QString ValidationStageView::textFor(ValidationStage stage, const std::optional<QString> &name)
{
    switch (stage) {
    case ValidationStage::verifying:
        return QStringLiteral("Verificando tus datos...");
    case ValidationStage::identifying:
        return QStringLiteral("Identificando tu cuenta...");
    case ValidationStage::permissions:
        return QStringLiteral("Comprobando tus permisos...");
    case ValidationStage::preparing:
        return QStringLiteral("Preparando KIVO BOT...");
    case ValidationStage::ready:
        return QStringLiteral("¡Todo listo, ") + name.value_or(QString()) + QStringLiteral("!");
    }
    return {};
}

QString ValidationStageView::text() const
{
    return textFor(m_stage, m_name);
}

// Returns a new child of this view that is not yet placed and, when the view is already on screen,
// not yet visible: the caller has to place it and show it.
QWidget *ValidationStageView::buildContent(ValidationStage stage, const std::optional<QString> &name)
{
    auto *content = new QWidget(this);
    content->setObjectName(QStringLiteral("stageContent"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    const bool desktop = m_container.read(clientKindProvider) == QLatin1String("desktop");
    column->addWidget(new MascotBox(stage, desktop, content), 0, Qt::AlignHCenter);
    auto *text = new PlainLabel(PlainLabel::Lines::wrap, content);
    if (stage == ValidationStage::ready)
        text->setPieces(QStringLiteral("¡Todo listo, %1!"), { name.value_or(QString()) });
    else
        text->setText(textFor(stage, name));
    text->setObjectName(QStringLiteral("stageText"));
    text->setAlignment(Qt::AlignHCenter);
    text->setFont(textStyle(TextStyle::titleLarge, 600));
    text->setAccessibleName(PlainLabel::capped(textFor(stage, name)));
    // One line where it fits; a narrow window wraps it.
    text->setMinimumWidth(std::min(340, QFontMetrics(text->font()).horizontalAdvance(text->text()) + 8));
    column->addWidget(text);
    if (stage == ValidationStage::ready) {
        column->addSpacing(ProcessingDots(QString()).sizeHint().height());
    } else {
        auto *dots = new ProcessingDots(QStringLiteral("Validando"), content);
        column->addWidget(dots, 0, Qt::AlignHCenter);
    }
    content->adjustSize();
    return content;
}

void ValidationStageView::setStage(ValidationStage stage, std::optional<QString> name)
{
    // Repeated states end here, so they neither restart the animation nor rebuild the mascot.
    if (stage == m_stage && name == m_name)
        return;
    const bool sameStage = stage == m_stage;
    // A fast second change can find the previous widget still waiting for its deferred deletion;
    // deleting it now also cancels that. The guarded pointer is null if the widget has already
    // gone.
    if (m_leaving)
        delete m_leaving.data();
    if (!sameStage && m_content) {
        m_leaving = m_content;
        m_leavingStage = m_stage;
        // The picture has to be taken before the widget is deleted; from then on only the picture
        // and m_leavingStage stand for the old stage.
        m_leavingPicture = m_leaving->grab();
        m_leaving->hide();
        m_leaving->deleteLater();
    } else if (m_content) {
        delete m_content.data();
    }
    m_stage = stage;
    m_name = std::move(name);
    m_content = buildContent(m_stage, m_name);
    place();
    if (sameStage) {
        m_content->show();
        return;
    }
    QAccessibleEvent event(m_content.data(), QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
    m_switch.setDuration(AppMotion::of(380ms));
    // Hidden so that it does not appear beneath its own painted picture. If the animation is not
    // running after start, paintEvent would draw nothing, so the widget is shown straight away.
    m_content->hide();
    m_switch.start();
    if (!m_switch.isRunning())
        m_content->show();
    updateGeometry();
}

QSize ValidationStageView::sizeHint() const
{
    if (!m_content)
        return QSize(260, 260);
    // A long name wraps within the stage's width instead of widening it.
    const QSize s = m_content->sizeHint();
    // Hints of 200, 300 and 500 give 260, 300 and 420. The height is asked again for that width,
    // since narrower text can wrap to more lines.
    const int w = std::clamp(s.width(), 260, maxContentWidth);
    return { w, m_content->hasHeightForWidth() ? m_content->heightForWidth(w) : s.height() };
}

void ValidationStageView::resizeEvent(QResizeEvent *)
{
    place();
}

void ValidationStageView::place()
{
    if (!m_content)
        return;
    QSize s = m_content->sizeHint();
    // The view's own width is a further limit: in a view 300 wide, content that wants 400 gets 300
    // and the height that goes with it. In one 800 wide it keeps 400 and starts at x = 200.
    s.setWidth(std::min({ s.width(), maxContentWidth, width() }));
    if (m_content->hasHeightForWidth())
        s.setHeight(m_content->heightForWidth(s.width()));
    m_content->setGeometry((width() - s.width()) / 2, (height() - s.height()) / 2, s.width(), s.height());
}

void ValidationStageView::paintEvent(QPaintEvent *)
{
    if (!m_switch.isRunning())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Draws one picture at progress a, from 0 for gone to 1 for at rest. Both pictures fade alike,
    // but the movement depends on the stage each belongs to.
    auto draw = [&](const QPixmap &picture, ValidationStage stage, double a) {
        if (picture.isNull() || a <= 0)
            return;
        const double c = easing::easeOutCubic(a);
        const QSizeF size = picture.deviceIndependentSize();
        const QRectF at(
            (width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height());
        p.save();
        p.setOpacity(c);
        // With the origin at the centre, the scaling below grows from the middle, and the picture
        // is drawn from minus half its size.
        p.translate(at.center());
        switch (stage) {
        case ValidationStage::verifying:
            break;
        case ValidationStage::identifying:
            // A picture 250 high starts 20 below its place and rises as c nears 1.
            p.translate(0, 0.08 * size.height() * (1 - c));
            break;
        case ValidationStage::permissions:
            p.scale(0.92 + 0.08 * c, 0.92 + 0.08 * c);
            break;
        case ValidationStage::preparing:
            p.translate(0.08 * size.width() * (1 - c), 0);
            break;
        case ValidationStage::ready: {
            // Overshoots 1 before settling, so the picture grows past its size for a moment; the
            // opacity uses c, which does not overshoot.
            const double s = easing::easeOutBack(a);
            p.scale(s, s);
            break;
        }
        }
        p.drawPixmap(QRectF(QPointF(-size.width() / 2, -size.height() / 2), size), picture, picture.rect());
        p.restore();
    };
    const double a = m_switch.value();
    // The old stage leaves by playing its own entry backwards: at a = 0.25 it is drawn at 0.75 and
    // the new one at 0.25.
    draw(m_leavingPicture, m_leavingStage, 1 - a);
    if (m_content)
        draw(m_content->grab(), m_stage, a);
}

} // namespace kivo
