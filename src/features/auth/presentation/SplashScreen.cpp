/*
 * Shows one of two views in a single layout and swaps them when the intro state turns done. The
 * intro's end callback reports to that state's notifier, so the swap comes back through the watch
 * instead of being made directly.
 */
#include "features/auth/presentation/SplashScreen.h"
#include "features/auth/presentation/DiscardView.h"

#include "core/theme/AppPalette.h"

#include "features/companion/IntroState.h"
#include "features/companion/presentation/KivoMascot.h"
#include "features/companion/presentation/MascotIntro.h"

#include <QPainter>
#include <QVBoxLayout>

namespace kivo {

SplashScreen::SplashScreen(ProviderContainer &container, QWidget *parent) : QWidget(parent), m_link(container)
{
    setObjectName(QStringLiteral("splashScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_link.watch(introDoneProvider, [this](bool done) { follow(done); });
    // Applies the value held now; the null checks in follow keep repeated calls from adding a
    // second view.
    follow(container.read(introDoneProvider));
}

void SplashScreen::follow(bool introDone)
{
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    if (!introDone && !m_intro) {
        auto state = m_link.notifier(introDoneProvider);
        m_intro = new MascotIntro([state] { state->finish(); }, this);
        layout->addWidget(m_intro);
    } else if (introDone && !m_mascot) {
        // m_intro is still null here if the intro was already done when the screen was built.
        discard(m_intro);
        m_mascot = new KivoMascot(176, MascotExpression::loading, 0, this);
        layout->addWidget(m_mascot, 0, Qt::AlignCenter);
    }
}

void SplashScreen::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), AppPalette::of(this).background);
}

} // namespace kivo
