/*
 * Shows or clears a form's notice by animating the slot's own height. setNotice() sets the target,
 * each step of m_height renews the size hint so that the surrounding layout follows, and place()
 * puts the banner below the gap.
 */
#include "features/auth/presentation/NoticeSlot.h"

#include "core/motion/AppMotion.h"
#include "core/motion/Easing.h"
#include "core/widgets/NoticeBanner.h"

#include <cmath>

using namespace std::chrono_literals;

namespace kivo {

namespace {

double easeOut(double t)
{
    // Fast at first, then slowing: halfway through the time, 1 - 0.5 * 0.5 gives 0.75 of the way.
    t = easing::clamp01(t);
    return 1 - (1 - t) * (1 - t);
}

} // namespace

NoticeSlot::NoticeSlot(int gapAbove, QWidget *parent)
    : QWidget(parent), m_gap(gapAbove), m_banner(new NoticeBanner(QString(), this)), m_height(0, this)
{
    m_banner->hide();
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(&m_height, &AnimatedValue::valueChanged, this, [this] {
        updateGeometry();
        place();
    });
}

void NoticeSlot::setNotice(std::optional<QString> notice)
{
    if (notice == m_notice)
        return;
    m_notice = std::move(notice);
    // Clearing does not hide the banner here; place() does that once the height has stopped
    // moving.
    if (m_notice) {
        m_banner->setMessage(*m_notice);
        m_banner->show();
    }
    m_height.animateTo(targetHeight(), AppMotion::of(220ms), easeOut);
    updateGeometry();
    place();
}

QSize NoticeSlot::sizeHint() const
{
    // The form's width never follows the message: the banner wraps within it.
    return { m_banner->minimumSizeHint().width(), int(std::ceil(m_height.value())) };
}

void NoticeSlot::resizeEvent(QResizeEvent *)
{
    // A new width can change how many lines the message takes.
    if (!m_height.isRunning() && m_notice && int(m_height.value()) != targetHeight())
        m_height.jumpTo(targetHeight());
    place();
}

int NoticeSlot::targetHeight() const
{
    if (!m_notice)
        return 0;
    const int w = width() > 0 ? width() : m_banner->sizeHint().width();
    const int h = m_banner->hasHeightForWidth() ? m_banner->heightForWidth(w) : m_banner->sizeHint().height();
    // A gap of 12 and a banner 40 high give 52; without a notice the gap goes too.
    return m_gap + h;
}

void NoticeSlot::place()
{
    const int h = targetHeight() - m_gap;
    // Without a notice the target is 0 and h is minus the gap, hence the floor at 0.
    m_banner->setGeometry(0, m_gap, width(), std::max(h, 0));
    if (!m_notice && !m_height.isRunning())
        m_banner->hide();
}

} // namespace kivo
