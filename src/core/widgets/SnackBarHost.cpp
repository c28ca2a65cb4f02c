/*
 * Queues messages for a window and shows them one after another as child widgets at its bottom
 * edge. A message enters the queue, is taken out when no bar is current, and leaves by its timer,
 * its action or a caller, all through the same closing step, which then brings in the next. The
 * current bar's pointer is the state that decides whether a message waits; a bar fading out no
 * longer counts as current.
 */
#include "core/widgets/SnackBarHost.h"

#include "core/motion/AppMotion.h"
#include "core/motion/Easing.h"
#include "core/motion/TimedAnimation.h"

#include <QEvent>
#include <QWidget>

namespace kivo {

namespace {
constexpr int barMaxWidth = 560;
constexpr int sideMargin = 16;
constexpr int bottomMargin = 16;
constexpr auto enterDuration = std::chrono::milliseconds(250);
constexpr auto exitDuration = std::chrono::milliseconds(150);
} // namespace

SnackBarHost::SnackBarHost(QWidget *window) : QObject(window), m_window(window)
{
    setObjectName(QStringLiteral("kivoSnackBarHost"));
    window->installEventFilter(this);
}

SnackBarHost *SnackBarHost::of(QWidget *widget)
{
    QWidget *window = widget->window();
    // The lookup relies on the name set in the constructor and on the host being a direct child of
    // the window; change either and each call would create another host.
    if (auto *existing
        = window->findChild<SnackBarHost *>(QStringLiteral("kivoSnackBarHost"), Qt::FindDirectChildrenOnly))
        return existing;
    return new SnackBarHost(window);
}

void SnackBarHost::show(const QString &message, SnackBarOptions options)
{
    m_queue.push_back(Item { message, std::move(options) });
    if (!m_bar)
        showNext();
}

QString SnackBarHost::currentMessage() const
{
    return m_bar ? m_bar->message() : QString();
}

void SnackBarHost::hideCurrent()
{
    // A timer left running would close the next bar early, or close one with an action that is
    // meant to stay.
    m_timer.cancel();
    if (m_bar) {
        SnackBar *bar = m_bar;
        // Cleared before the signal and showNext, which returns at once while a bar is current. A
        // slot on hidden that calls show can thus bring in a bar, and the showNext below then does
        // nothing.
        m_bar = nullptr;
        const QString message = bar->message();
        // The old one fades where it stands while the next one rises.
        bar->setAttribute(Qt::WA_TransparentForMouseEvents);
        const auto duration = AppMotion::of(exitDuration);
        if (duration.count() == 0) {
            bar->hide();
            bar->deleteLater();
        } else {
            // An entrance still running would set the strength against the fade. Closed at 0.6,
            // the bar fades from 0.6, being at 0.3 halfway, without jumping to full first.
            for (auto *running : bar->findChildren<TimedAnimation *>())
                running->stop();
            auto *out = new TimedAnimation(bar);
            const double from = bar->entrance();
            connect(out, &TimedAnimation::valueChanged, bar,
                [bar, from](double t) { bar->setEntrance(from * (1 - t)); });
            connect(out, &TimedAnimation::finished, bar, [bar] {
                bar->hide();
                bar->deleteLater();
            });
            out->setDuration(duration);
            out->start();
        }
        emit hidden(message);
    }
    showNext();
}

void SnackBarHost::clear()
{
    // Emptied first, since hideCurrent would otherwise bring in the next one waiting.
    m_queue.clear();
    hideCurrent();
}

void SnackBarHost::showNext()
{
    if (m_bar || m_queue.empty())
        return;
    Item item = std::move(m_queue.front());
    m_queue.pop_front();
    auto *bar = new SnackBar(item.message, item.options.actionLabel, m_window);
    m_bar = bar;
    auto onAction = item.options.onAction;
    connect(bar, &SnackBar::actionTriggered, this, [this, onAction] {
        // The bar closes before the callback runs, so a message shown by the callback does not
        // wait behind the one just acted on.
        hideCurrent();
        if (onAction)
            onAction();
    });
    place();
    bar->show();
    bar->raise();
    // Dialogs stay above snack bars.
    if (auto *dialogs
        = m_window->findChild<QWidget *>(QStringLiteral("kivoDialogHost"), Qt::FindDirectChildrenOnly);
        dialogs && dialogs->isVisible())
        dialogs->raise();

    auto *enter = new TimedAnimation(bar);
    connect(enter, &TimedAnimation::valueChanged, bar, [this, bar](double t) {
        bar->setEntrance(easing::easeOutCubic(t));
        place();
    });
    enter->setDuration(AppMotion::of(enterDuration));
    enter->start();

    const bool hasAction = !item.options.actionLabel.isEmpty();
    const auto duration = item.options.duration ? item.options.duration
                                                : (hasAction ? std::nullopt : std::optional(defaultDuration));
    if (duration)
        m_timer = Scheduler::current().after(*duration, this, [this] { hideCurrent(); });
    emit shown(item.message);
}

// Moves only the current bar, so one that is fading out stays where it was.
void SnackBarHost::place()
{
    if (!m_bar)
        return;
    const int room = m_window->width() - 2 * sideMargin;
    // At least 344 wide where the window has room, at most 560: a hint of 200 in a window of 1000
    // gives 344, while a window of 300 leaves 268 whatever the hint.
    const int w = std::min({ barMaxWidth, room, std::max(m_bar->sizeHint().width(), std::min(room, 344)) });
    const int h = m_bar->heightForWidth(w);
    // Starts 16 pixels low and rises to rest: 8 at an entrance of 0.5, 0 at 1.
    const int rise = int(std::lround(16 * (1 - m_bar->entrance())));
    m_bar->setGeometry((m_window->width() - w) / 2, m_window->height() - bottomMargin - h + rise, w, h);
}

bool SnackBarHost::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Resize)
        place();
    return QObject::eventFilter(watched, event);
}

} // namespace kivo
