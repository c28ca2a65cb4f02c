#include "core/widgets/DialogHost.h"

#include "core/motion/AppMotion.h"
#include "core/motion/Easing.h"
#include "core/motion/TimedAnimation.h"
#include "core/theme/ShadowPainter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRegion>
#include <QStyleHints>

#include <cmath>
#include <optional>

namespace kivo {

namespace {
constexpr auto enterDuration = std::chrono::milliseconds(150);
constexpr auto leaveDuration = std::chrono::milliseconds(120);
constexpr int margin = 24;
const QString windowHostName = QStringLiteral("kivoDialogHost");
const BoxShadow dialogShadow { QColor(0, 0, 0, 70), QPointF(0, 10), 30 };
const QString scopedHostName = QStringLiteral("kivoScopedDialogHost");

QPainterPath roundedShape(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    const qreal r = std::clamp(radius, 0.0, std::min(rect.width(), rect.height()) / 2);
    path.addRoundedRect(rect, r, r);
    return path;
}
} // namespace

// One open dialog: its scrim and the dialog placed over it.
class DialogHost::Layer : public QWidget
{
public:
    Layer(DialogHost *host, QWidget *dialog, bool dismissible)
        : QWidget(host)
        , m_host(host)
        , m_dialog(dialog)
        , m_dismissible(dismissible)
        , m_enter(new TimedAnimation(this))
    {
        setAttribute(Qt::WA_NoSystemBackground);
        dialog->setParent(this);
        dialog->installEventFilter(this);
        connect(m_enter, &TimedAnimation::valueChanged, this, [this](double t) {
            fade(t);
            placeDialog();
        });
        m_enter->setDuration(AppMotion::of(enterDuration));
        m_enter->start();
    }

    // Fades out and goes; the dialog no longer takes input meanwhile.
    void leave(std::function<void()> gone)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        m_enter->stop();
        const auto duration = AppMotion::of(leaveDuration);
        auto finish = [this, gone = std::move(gone)] {
            hide();
            deleteLater();
            gone();
        };
        if (duration.count() == 0) {
            finish();
            return;
        }
        auto *out = new TimedAnimation(this);
        const double from = m_enter->value();
        connect(out, &TimedAnimation::valueChanged, this, [this, from](double t) { fade(from * (1 - t)); });
        connect(out, &TimedAnimation::finished, this, finish);
        out->setDuration(duration);
        out->start();
    }

    bool fills() const { return m_dialog && m_dialog->property("kivoFillsWindow").toBool(); }

    // The dialog's widgets that Tab can reach, in the window's focus order, except that a part
    // marked "kivoFocusLast" (a form's action bar) comes after the rest: fields made after it (a
    // form's own, or chips that arrive with a load) still come first.
    QList<QWidget *> focusables() const
    {
        QList<QWidget *> out;
        if (!m_dialog)
            return out;
        auto takes = [this](QWidget *w) {
            return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isEnabled()
                && w->isVisibleTo(m_dialog) && !w->focusProxy();
        };
        auto last = [this](QWidget *w) {
            for (QWidget *p = w; p && p != m_dialog; p = p->parentWidget())
                if (p->property("kivoFocusLast").toBool())
                    return true;
            return false;
        };
        QList<QWidget *> tail;
        if (takes(m_dialog))
            out << m_dialog;
        for (QWidget *w = m_dialog->nextInFocusChain(); w && w != m_dialog; w = w->nextInFocusChain())
            if (m_dialog->isAncestorOf(w) && takes(w))
                (last(w) ? tail : out) << w;
        return out + tail;
    }

    // Gives the focus to the dialog's next (or previous) widget after from, going round; for Tab's
    // reason unless another is given.
    void focusWithin(QWidget *from, bool next, std::optional<Qt::FocusReason> reason = std::nullopt)
    {
        const QList<QWidget *> chain = focusables();
        if (chain.isEmpty())
            return;
        const qsizetype n = chain.size();
        const qsizetype i = chain.indexOf(from);
        const qsizetype target = i < 0 ? (next ? 0 : n - 1) : (i + (next ? 1 : n - 1)) % n;
        chain[target]->setFocus(reason.value_or(next ? Qt::TabFocusReason : Qt::BacktabFocusReason));
    }

    // The whole layer at opacity t; no effect left once it is fully shown.
    void fade(double t)
    {
        if (t >= 1.0) {
            setGraphicsEffect(nullptr);
            m_fade = nullptr;
            return;
        }
        if (!m_fade) {
            m_fade = new QGraphicsOpacityEffect(this);
            setGraphicsEffect(m_fade);
        }
        m_fade->setOpacity(t);
    }

    void placeDialog()
    {
        if (!m_dialog)
            return;
        if (fills()) {
            m_dialog->setGeometry(rect());
        } else {
            const QSize room = size() - QSize(2 * margin, 2 * margin);
            QSize s = m_dialog->sizeHint().boundedTo(room).expandedTo(
                m_dialog->minimumSizeHint().boundedTo(room));
            if (m_dialog->hasHeightForWidth())
                s.setHeight(std::min(room.height(), m_dialog->heightForWidth(s.width())));
            // Enters with a small rise.
            const double t = m_enter->isRunning() ? easing::easeOutCubic(m_enter->value()) : 1.0;
            const int rise = int(std::lround(12 * (1 - t)));
            const QRect placed(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2 + rise), s);
            const QRect was = m_dialog->geometry();
            m_dialog->setGeometry(placed);
            // The shadow reaches past the dialog: the toolkit repaints only the dialog's old and new
            // rectangles, which would leave the old shadow around the new corners as a dark frame.
            if (placed != was) {
                const int e = int(std::ceil(ShadowPainter::extent(dialogShadow))) + 1;
                update(QRegion(was.adjusted(-e, -e, e, e)) + placed.adjusted(-e, -e, e, e));
            }
        }
        m_dialog->show();
    }

protected:
    // Tab and Shift+Tab from inside the dialog go round it, never to what lies under the scrim.
    bool focusNextPrevChild(bool next) override
    {
        QWidget *from = QApplication::focusWidget();
        // A focused button that was just disabled (a form sending) hands the focus on by no key:
        // the field it lands in is not selected whole, so a key typed then does not replace it.
        focusWithin(from, next, from && !from->isEnabled() ? Qt::OtherFocusReason : std::optional<Qt::FocusReason>());
        return true;
    }
    void resizeEvent(QResizeEvent *) override { placeDialog(); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_dialog
            && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::DynamicPropertyChange))
            placeDialog();
        return QWidget::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent *) override
    {
        if (fills() || !m_dialog)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor scrim(0, 0, 0, 138);
        if (m_host->cornerRadius() > 0)
            p.fillPath(roundedShape(QRectF(rect()), m_host->cornerRadius()), scrim);
        else
            p.fillRect(rect(), scrim);
        const qreal radius = m_dialog->property("kivoCornerRadius").toReal();
        ShadowPainter::paint(p, QRectF(m_dialog->geometry()), radius, dialogShadow);
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        event->accept();
        if (m_dismissible && m_dialog && !m_dialog->geometry().contains(event->position().toPoint()))
            m_host->close(m_dialog);
    }
    void wheelEvent(QWheelEvent *event) override { event->accept(); }

private:
    DialogHost *m_host;
    QPointer<QWidget> m_dialog;
    bool m_dismissible;
    TimedAnimation *m_enter;
    QGraphicsOpacityEffect *m_fade = nullptr;
};


// A click that closes a dialog is often the first of a double click (a quick "Guardar"): the rest
// of that click, once the dialog has gone, would land on whatever lay under it (a tile, which opens
// its task). While the host has dialogs it notes the last press or release inside them; after one
// closes, a press that follows within the double-click interval (by the events' own times) near
// the same spot is swallowed, and so is everything of it up to its release.
class DialogHost::ClickGuard : public QObject
{
public:
    explicit ClickGuard(DialogHost *host) : QObject(host), m_host(host) { }
    ~ClickGuard() override { listen(false); }

    // Listening while dialogs are open.
    void follow(bool dialogsOpen)
    {
        m_dialogsOpen = dialogsOpen;
        listen(m_dialogsOpen || m_armed || m_eating);
    }
    // A dialog has just closed: the click it was closed with, if any, is followed.
    void closed()
    {
        m_armed = m_last.timestamp != 0;
        m_closedWith = m_last;
        m_last = {};
        listen(m_dialogsOpen || m_armed || m_eating);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick
            && type != QEvent::MouseButtonRelease && type != QEvent::MouseMove)
            return false;
        auto *widget = qobject_cast<QWidget *>(watched);
        auto *mouse = static_cast<QMouseEvent *>(event);
        // A release that never came (the pointer grabbed elsewhere) holds back no later press.
        if (m_eating) {
            const bool press = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
            if (!press || followsTheClose(*mouse)) {
                if (type == QEvent::MouseButtonRelease && mouse->buttons() == Qt::NoButton) {
                    m_eating = false;
                    follow(m_dialogsOpen);
                }
                return true;
            }
            m_eating = false;
            follow(m_dialogsOpen);
        }
        if (!widget || type == QEvent::MouseMove)
            return false;
        if (m_armed && type != QEvent::MouseButtonRelease) {
            m_armed = false;
            if (widget->window() == m_host->window() && followsTheClose(*mouse)) {
                m_eating = true;
                return true;
            }
            follow(m_dialogsOpen);
        }
        if (insideADialog(widget))
            m_last = { mouse->timestamp(), mouse->globalPosition() };
        return false;
    }

private:
    struct Click
    {
        quint64 timestamp = 0;
        QPointF at;
    };

    bool followsTheClose(const QMouseEvent &press) const
    {
        const QStyleHints *hints = QGuiApplication::styleHints();
        if (press.timestamp() < m_closedWith.timestamp
            || press.timestamp() - m_closedWith.timestamp > quint64(hints->mouseDoubleClickInterval()))
            return false;
        const QPointF d = press.globalPosition() - m_closedWith.at;
        return std::hypot(d.x(), d.y()) <= std::max(hints->mouseDoubleClickDistance(), 6);
    }

    bool insideADialog(QWidget *widget) const
    {
        for (const auto &e : m_host->m_entries)
            if (e.layer && (e.layer == widget || e.layer->isAncestorOf(widget)))
                return true;
        return false;
    }

    void listen(bool on)
    {
        if (on == m_listening)
            return;
        m_listening = on;
        if (on)
            qApp->installEventFilter(this);
        else
            qApp->removeEventFilter(this);
    }

    DialogHost *m_host;
    bool m_dialogsOpen = false;
    bool m_listening = false;
    bool m_armed = false;
    bool m_eating = false;
    Click m_last;
    Click m_closedWith;
};

DialogHost::DialogHost(QWidget *area, bool scoped, qreal cornerRadius, int inset)
    : QWidget(area), m_clickGuard(new ClickGuard(this)), m_cornerRadius(std::max(0.0, cornerRadius - inset)), m_inset(inset)
{
    setObjectName(scoped ? scopedHostName : windowHostName);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    area->installEventFilter(this);
    fitArea();
    hide();
    // Whatever moves the focus under the scrim (a disabled button, a click, a widget going, a shell
    // built anew), it comes back into the open dialog: to the field that had it, when it still can.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *before, QWidget *now) {
        if (m_entries.empty() || !now || now->window() != QWidget::window())
            return;
        Layer *top = m_entries.back().layer;
        if (!top || top->isAncestorOf(now) || !top->isVisible())
            return;
        if (before && top->isAncestorOf(before) && before->isVisible() && before->isEnabled())
            before->setFocus(Qt::OtherFocusReason);
        else
            top->focusWithin(nullptr, true);
    });
}

DialogHost::~DialogHost()
{
    // The window is going: every waiting caller learns that its dialog was dismissed.
    auto entries = std::move(m_entries);
    for (auto &e : entries)
        resolve(e.pending, QVariant());
}

DialogHost *DialogHost::of(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (auto *scoped = w->findChild<DialogHost *>(scopedHostName, Qt::FindDirectChildrenOnly))
            return scoped;
    QWidget *window = widget->window();
    if (auto *existing = window->findChild<DialogHost *>(windowHostName, Qt::FindDirectChildrenOnly))
        return existing;
    return new DialogHost(window, false, 0, 0);
}

QWidget *DialogHost::formOwner(QWidget *screen)
{
    for (QWidget *w = screen; w; w = w->parentWidget())
        if (w->property(keepsFormsProperty).toBool())
            return w;
    return screen;
}

DialogHost *DialogHost::scopedTo(QWidget *area, qreal cornerRadius, int inset)
{
    if (auto *existing = area->findChild<DialogHost *>(scopedHostName, Qt::FindDirectChildrenOnly))
        return existing;
    return new DialogHost(area, true, cornerRadius, inset);
}

void DialogHost::fitArea()
{
    setGeometry(parentWidget()->rect().adjusted(m_inset, m_inset, -m_inset, -m_inset));
    // Everything the host shows, a dialog that fills the area included, stays inside the corners.
    if (m_cornerRadius > 0)
        setMask(QRegion(roundedShape(QRectF(rect()), m_cornerRadius).toFillPolygon().toPolygon()));
    for (auto &e : m_entries)
        if (e.layer)
            e.layer->setGeometry(rect());
}

QCoro::Task<QVariant> DialogHost::show(QWidget *dialog, DialogOptions options)
{
    auto pending = std::make_shared<Pending>();
    Entry entry;
    entry.pending = pending;
    entry.options = options;
    entry.dialog = dialog;
    entry.previousFocus = QApplication::focusWidget();
    entry.layer = new Layer(this, dialog, options.dismissible);
    m_entries.push_back(entry);
    m_clickGuard->follow(true);
    sync();
    entry.layer->setGeometry(rect());
    entry.layer->show();
    entry.layer->raise();
    entry.layer->placeDialog();
    // A dialog that put the focus in a widget of its own as it was shown (a form in its first field)
    // keeps it: the window's focus chain may well run through its buttons first. Else the first
    // widget Tab reaches.
    QWidget *focused = QApplication::focusWidget();
    if (!focused || !dialog->isAncestorOf(focused)) {
        dialog->setFocus(Qt::PopupFocusReason);
        entry.layer->focusWithin(nullptr, true);
    }
    if (options.owner) {
        // Queued: the owner's widgets (the focus to give back among them) are gone by then.
        connect(options.owner, &QObject::destroyed, this, [this, shown = QPointer<QWidget>(dialog)] {
            QMetaObject::invokeMethod(this, [this, shown] {
                if (shown)
                    close(shown);
            }, Qt::QueuedConnection);
        });
    }
    emit opened(dialog);
    // Only the shared state is touched after this point: the host may be gone by then.
    // A named awaiter: GCC 12 destroys a braced temporary inside co_await twice.
    Awaiter awaiter { pending };
    QVariant result = co_await awaiter;
    co_return result;
}

void DialogHost::resolve(const std::shared_ptr<Pending> &pending, QVariant result)
{
    if (pending->done)
        return;
    pending->done = true;
    pending->result = std::move(result);
    if (auto h = pending->waiter) {
        pending->waiter = nullptr;
        // Resumed from the event loop, never inside the click that closed the dialog.
        QMetaObject::invokeMethod(
            qApp, [h] { h.resume(); }, Qt::QueuedConnection);
    }
}

bool DialogHost::done(QWidget *widget, QVariant result)
{
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        auto *layer = dynamic_cast<Layer *>(w->parentWidget());
        if (!layer)
            continue;
        if (auto *host = qobject_cast<DialogHost *>(layer->parentWidget())) {
            host->close(w, std::move(result));
            return true;
        }
    }
    return false;
}

void DialogHost::close(QWidget *dialog, QVariant result)
{
    auto it = std::find_if(
        m_entries.begin(), m_entries.end(), [dialog](const Entry &e) { return e.dialog == dialog; });
    if (it == m_entries.end())
        return;
    Entry entry = *it;
    m_entries.erase(it);
    m_clickGuard->closed();
    m_clickGuard->follow(!m_entries.empty());
    if (entry.layer) {
        QPointer<DialogHost> self(this);
        entry.layer->leave([self] {
            if (self)
                self->sync();
        });
    }
    sync();
    QWidget *focus = QApplication::focusWidget();
    const bool focusInside = focus && entry.layer && entry.layer->isAncestorOf(focus);
    if (entry.previousFocus) {
        entry.previousFocus->setFocus(Qt::OtherFocusReason);
    } else if (focusInside) {
        // Nothing held the focus before: it does not stay in the fading dialog, whose hiding would
        // hand it to the next widget Tab reaches (ringed, though nobody pressed Tab).
        focus->clearFocus();
        if (!m_entries.empty() && m_entries.back().layer)
            m_entries.back().layer->focusWithin(nullptr, true);
    }
    emit closed(dialog);
    resolve(entry.pending, std::move(result));
}

QList<QWidget *> DialogHost::dialogs() const
{
    QList<QWidget *> r;
    for (const auto &e : m_entries)
        if (e.dialog)
            r << e.dialog;
    return r;
}

QWidget *DialogHost::topDialog() const
{
    return m_entries.empty() ? nullptr : m_entries.back().dialog.data();
}

void DialogHost::sync()
{
    if (m_entries.empty()) {
        // Stays up while a closing dialog fades, without taking the pointer.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        const auto layers = findChildren<Layer *>(Qt::FindDirectChildrenOnly);
        const bool fading
            = std::any_of(layers.begin(), layers.end(), [](Layer *l) { return l->isVisible(); });
        if (!fading)
            hide();
        return;
    }
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    fitArea();
    QWidget::show();
    raise();
}

bool DialogHost::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        fitArea();
    } else if (watched == parentWidget() && event->type() == QEvent::ChildAdded && !m_entries.empty()) {
        // Whatever the window adds later stays under the open dialogs.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!m_entries.empty())
                    raise();
            },
            Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

bool DialogHost::pressFocusedButton(QWidget *dialog, QKeyEvent *event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    auto *button = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
    if (!dialog || !button || button->isCheckable() || !dialog->isAncestorOf(button))
        return false;
    // A held key repeats: the first press alone counts, so nothing is sent twice.
    if (!event->isAutoRepeat() && button->isEnabled())
        button->click();
    event->accept();
    return true;
}

void DialogHost::keyPressEvent(QKeyEvent *event)
{
    if (!m_entries.empty() && pressFocusedButton(m_entries.back().dialog, event))
        return;
    if (event->key() == Qt::Key_Escape && !m_entries.empty()) {
        // A dialog that cannot be dismissed keeps Escape too: under a panel's own host it would
        // otherwise reach the panel, which closes on it, and what was typed would be lost.
        if (m_entries.back().options.dismissible)
            close(m_entries.back().dialog);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace kivo
