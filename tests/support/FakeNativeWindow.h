#pragma once

#include <functional>

#include "core/platform/NativeWindow.h"

#include <QStringList>

#include <algorithm>

namespace kivo::test {

// A native window and display service that records every call with its arguments, e.g.
// "setBounds 1432,660 480x372". The window can be taken away (currentWindow gives nullptr).
class FakeNativeWindow final : public NativeWindowService, public NativeWindow
{
public:
    // One display of the given logical size and work area at a device pixel ratio.
    explicit FakeNativeWindow(
        QSize logical = QSize(1920, 1080), QRect workArea = QRect(0, 0, 1920, 1040), qreal dpr = 1.0)
    {
        setDisplays({ DisplayInfo {
            QSize(qRound(logical.width() * dpr), qRound(logical.height() * dpr)), dpr, workArea } });
    }

    void setDisplays(std::vector<DisplayInfo> displays) { m_displays = std::move(displays); }
    void setHasWindow(bool has) { m_hasWindow = has; }

    QStringList calls;
    bool frameless = false;
    bool shadow = true;
    bool onTop = false;
    bool inTaskbar = true;
    bool visible = false;
    bool focused = false;
    bool preventClose = false;
    QColor background = Qt::white;
    QRect rect { 0, 0, 800, 600 };
    std::optional<QSize> resizableMinimum;
    bool maximized = false;
    std::vector<WindowListener *> listeners;

    // NativeWindowService
    NativeWindow *currentWindow() override { return m_hasWindow ? this : nullptr; }
    std::vector<DisplayInfo> displays() const override { return m_displays; }
    std::optional<DisplayInfo> primaryDisplay() const override
    {
        if (m_displays.empty())
            return std::nullopt;
        return m_displays.front();
    }

    // NativeWindow
    void setFrameless(bool on) override { record(QStringLiteral("setFrameless"), frameless = on); }
    void setShadow(bool on) override { record(QStringLiteral("setShadow"), shadow = on); }
    void setAlwaysOnTop(bool on) override { record(QStringLiteral("setAlwaysOnTop"), onTop = on); }
    void setShownInTaskbar(bool on) override { record(QStringLiteral("setShownInTaskbar"), inTaskbar = on); }
    void setBackgroundColor(const QColor &c) override
    {
        background = c;
        calls << QStringLiteral("setBackgroundColor %1").arg(c.name(QColor::HexArgb));
    }
    void setBounds(const QRect &b) override
    {
        rect = b;
        maximized = false;
        calls << QStringLiteral("setBounds ") + text(b);
    }
    void setSize(const QSize &s) override
    {
        rect.setSize(s);
        maximized = false;
        calls << QStringLiteral("setSize %1x%2").arg(s.width()).arg(s.height());
    }
    void center() override
    {
        const QRect area = primaryDisplay() ? primaryDisplay()->workArea : QRect();
        rect.moveTo(
            area.x() + (area.width() - rect.width()) / 2, area.y() + (area.height() - rect.height()) / 2);
        calls << QStringLiteral("center -> ") + text(rect);
    }
    void show() override
    {
        visible = true;
        calls << QStringLiteral("show");
    }
    void showInactive() override
    {
        visible = true;
        calls << QStringLiteral("showInactive");
    }
    void focus() override
    {
        focused = true;
        calls << QStringLiteral("focus");
    }
    void hide() override
    {
        visible = false;
        calls << QStringLiteral("hide");
        if (onHide)
            onHide();
    }
    // Runs after each hide (a test's toolkit that deactivates the window there).
    std::function<void()> onHide;
    void startDragging() override { calls << QStringLiteral("startDragging"); }
    // Kept apart from the calls: every framed layout sets it.
    void setUserResizable(std::optional<QSize> minimum) override { resizableMinimum = minimum; }
    void minimize() override { calls << QStringLiteral("minimize"); }
    void toggleMaximized() override
    {
        maximized = !maximized;
        calls << QStringLiteral("toggleMaximized");
    }
    // The close a user asks for: while closing is prevented only the listeners hear it; otherwise the
    // window closes for good, as a system close would.
    void requestClose() override
    {
        calls << QStringLiteral("requestClose");
        (void)userClose();
    }
    void close() override
    {
        visible = false;
        calls << QStringLiteral("close");
        closed();
    }
    QRect bounds() const override { return rect; }
    bool isVisible() const override { return visible; }
    void setPreventClose(bool p) override { record(QStringLiteral("setPreventClose"), preventClose = p); }
    void addListener(WindowListener *l) override { listeners.push_back(l); }
    void removeListener(WindowListener *l) override { std::erase(listeners, l); }

    // The user closes the window from the system's frame (no call of ours): while closing is prevented
    // the listeners hear of it and the window stays; otherwise it closes. Returns whether it closed.
    bool userClose()
    {
        if (!preventClose) {
            visible = false;
            closed();
            return true;
        }
        const auto current = listeners;
        for (WindowListener *l : current)
            l->onWindowCloseRequested();
        return false;
    }
    // The window loses the focus.
    void loseFocus()
    {
        focused = false;
        const auto current = listeners;
        for (WindowListener *l : current)
            l->onWindowFocusLost();
    }

    static QString text(const QRect &r)
    {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }

private:
    void closed()
    {
        const auto current = listeners;
        for (WindowListener *l : current)
            l->onWindowClosed();
    }
    void record(const QString &what, bool on)
    {
        calls << what + (on ? QStringLiteral(" true") : QStringLiteral(" false"));
    }

    std::vector<DisplayInfo> m_displays;
    bool m_hasWindow = true;
};

} // namespace kivo::test
