#include "features/assistant/presentation/IslandGreeting.h"

#include "core/motion/AppMotion.h"
#include "core/motion/TimedAnimation.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kivo {

// Stand-in until the island look lands: a label, and onDone when its time has run.
struct IslandGreeting::Private
{
    std::function<void()> onDone;
    TimedAnimation *time = nullptr;
};

IslandGreeting::IslandGreeting(QString name, QDateTime now, std::function<void()> onDone, QWidget *parent)
    : QWidget(parent), d(std::make_unique<Private>())
{
    Q_UNUSED(now);
    d->onDone = std::move(onDone);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(name, this));
    d->time = new TimedAnimation(this);
    d->time->setDuration(AppMotion::reduced() ? std::chrono::milliseconds(3400) : std::chrono::milliseconds(4840));
    connect(d->time, &TimedAnimation::finished, this, [this] {
        if (auto done = std::exchange(d->onDone, nullptr))
            done();
    });
    d->time->start();
}

IslandGreeting::~IslandGreeting() = default;

} // namespace kivo
