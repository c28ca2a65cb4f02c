#include "features/assistant/presentation/NoticeToast.h"

#include <QHBoxLayout>
#include <QLabel>

namespace kivo {

// Stand-in until the toast lands: the notice's title.
struct NoticeToast::Private
{
    NoticePtr notice;
};

NoticeToast::NoticeToast(ProviderContainer &container, NoticePtr notice, std::function<void()> onOpen, QWidget *parent)
    : QWidget(parent), d(std::make_unique<Private>())
{
    Q_UNUSED(container);
    Q_UNUSED(onOpen);
    d->notice = std::move(notice);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(new QLabel(d->notice->shownTitle(), this));
}

NoticeToast::~NoticeToast() = default;

const NoticePtr &NoticeToast::notice() const
{
    return d->notice;
}

} // namespace kivo
