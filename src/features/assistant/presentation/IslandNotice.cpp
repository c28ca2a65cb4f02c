#include "features/assistant/presentation/IslandNotice.h"

#include "core/motion/TimedAnimation.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace kivo {

// Stand-in until the island look lands: the title and three buttons, and onDone after 8 s.
struct IslandNotice::Private
{
    NoticePtr notice;
    bool left = false;
};

IslandNotice::IslandNotice(NoticePtr notice, std::function<void()> onDone, std::function<void()> onClose,
    std::function<void()> onOpen, std::function<void()> onSnooze, QWidget *parent)
    : QWidget(parent), d(std::make_unique<Private>())
{
    d->notice = std::move(notice);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(new QLabel(d->notice->shownTitle(), this), 1);
    auto leaveWith = [this](std::function<void()> fn) {
        return [this, fn = std::move(fn)] {
            if (d->left || !fn)
                return;
            d->left = true;
            fn();
        };
    };
    auto addButton = [&](const char *name, const QString &text, std::function<void()> fn) {
        auto *button = new QPushButton(text, this);
        button->setObjectName(QLatin1String(name));
        connect(button, &QPushButton::clicked, this, leaveWith(std::move(fn)));
        layout->addWidget(button);
    };
    if (onSnooze)
        addButton("islandNoticeSnooze", QStringLiteral("Posponer 10 minutos"), std::move(onSnooze));
    addButton("islandNoticeClose", QStringLiteral("Cerrar"), std::move(onClose));
    addButton("islandNoticeOpen", QStringLiteral("Ver"), std::move(onOpen));
    auto *stay = new TimedAnimation(this);
    stay->setDuration(std::chrono::milliseconds(8000));
    connect(stay, &TimedAnimation::finished, this, leaveWith(std::move(onDone)));
    stay->start();
}

IslandNotice::~IslandNotice() = default;

const NoticePtr &IslandNotice::notice() const
{
    return d->notice;
}

} // namespace kivo
