#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <coroutine>
#include <memory>
#include <optional>
#include <vector>

class QKeyEvent;

namespace kivo {

class TimedAnimation;

struct DialogOptions
{
    // A tap on the scrim or Escape closes the dialog without a result.
    bool dismissible = true;
    // When set, the dialog closes without a result once this goes (the screen that opened it, left
    // because the session ended): it would otherwise stay over whatever the window shows next.
    QObject *owner = nullptr;
};

// Marks a widget that builds its screens anew while it stays (the signed-in frame, which swaps its
// shells at the phone width). A form opened there closes with the marked widget, not with the
// screen, so what was typed in it survives the screen's rebuild.
inline constexpr const char *keepsFormsProperty = "kivoKeepsForms";

// Dialogs as overlays inside the window, above everything else in it, awaited with co_await
// (never a nested event loop). The dialog fills the window when its "kivoFillsWindow" property is
// true; otherwise it is centred over a dimming scrim at its size hint. It opens on the first widget
// Tab reaches, and Tab goes round the dialog, parts marked "kivoFocusLast" after the rest.
//
//     const QVariant r = co_await DialogHost::of(this)->show(new FormDialog(...));
//
// A dialog ends with DialogHost::done(widgetInside, result). The task gives that result, or an
// invalid QVariant when the dialog was dismissed or the window went away.
//
// A floating panel drawn as a rounded card inside a bare window gets a host of its own
// (scopedTo): its dialogs, their scrim and their theme stay inside the card.
class DialogHost : public QWidget
{
    Q_OBJECT
public:
    // The nearest host up the widget's parents: a panel's own host, else the host of the widget's
    // window, created on first use.
    static DialogHost *of(QWidget *widget);
    // The host of area's own: dialogs opened from inside area cover area alone (less inset on each
    // side: a frame's border stays in sight), take area's theme and are cut to its corners of
    // cornerRadius. Made once; later calls give the same host.
    static DialogHost *scopedTo(QWidget *area, qreal cornerRadius = 0, int inset = 0);

    // Shows dialog (taking it) and resolves when it closes.
    QCoro::Task<QVariant> show(QWidget *dialog, DialogOptions options = {});
    template<typename T>
    QCoro::Task<std::optional<T>> showFor(QWidget *dialog, DialogOptions options = {})
    {
        const QVariant v = co_await show(dialog, options);
        if (!v.isValid() || !v.canConvert<T>())
            co_return std::nullopt;
        co_return v.value<T>();
    }

    // The owner of a form that screen opens: the nearest parent marked with keepsFormsProperty,
    // else the screen itself.
    static QWidget *formOwner(QWidget *screen);

    // Closes the dialog that holds widget (the dialog itself or anything inside it).
    static bool done(QWidget *widget, QVariant result = {});
    void close(QWidget *dialog, QVariant result = {});

    // Return or Enter on a plain (not checkable) button inside dialog presses it, once per key
    // press. True when it did.
    static bool pressFocusedButton(QWidget *dialog, QKeyEvent *event);

    QList<QWidget *> dialogs() const;
    QWidget *topDialog() const;
    // The widget the host covers: its window, or the panel it is scoped to.
    QWidget *area() const { return parentWidget(); }
    qreal cornerRadius() const { return m_cornerRadius; }

    ~DialogHost() override;

signals:
    void opened(QWidget *dialog);
    void closed(QWidget *dialog);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Pending
    {
        bool done = false;
        QVariant result;
        std::coroutine_handle<> waiter;
    };
    struct Awaiter
    {
        std::shared_ptr<Pending> pending;
        bool await_ready() const noexcept { return pending->done; }
        void await_suspend(std::coroutine_handle<> h) noexcept { pending->waiter = h; }
        QVariant await_resume() const { return pending->result; }
    };
    class Layer;
    class ClickGuard;
    struct Entry
    {
        QPointer<Layer> layer;
        QPointer<QWidget> dialog;
        std::shared_ptr<Pending> pending;
        DialogOptions options;
        QPointer<QWidget> previousFocus;
    };

    DialogHost(QWidget *area, bool scoped, qreal cornerRadius, int inset);
    static void resolve(const std::shared_ptr<Pending> &pending, QVariant result);
    void sync();
    void fitArea();

    std::vector<Entry> m_entries;
    ClickGuard *m_clickGuard;
    qreal m_cornerRadius = 0;
    int m_inset = 0;
};

} // namespace kivo
