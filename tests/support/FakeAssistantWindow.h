/*
 * Stands in for the assistant's window: each operation appends a line of text to one list, so a
 * test can check what was asked for and in which order. The callbacks handed over at the start are
 * kept for the test to invoke, and are cleared again on stop.
 */
#pragma once

#include "features/assistant/application/AssistantWindow.h"

#include <QStringList>

namespace kivo::test {

// Records the operations, e.g. "showFloating 440x132"; the test raises blur and close requests.
class FakeAssistantWindow final : public AssistantWindow
{
public:
    void start(std::function<void()> blur, std::function<void()> close) override
    {
        calls << QStringLiteral("start");
        onBlur = std::move(blur);
        onCloseRequested = std::move(close);
    }
    void stop() override
    {
        calls << QStringLiteral("stop");
        onBlur = nullptr;
        onCloseRequested = nullptr;
    }
    void showCompact() override { calls << QStringLiteral("showCompact"); }
    void showPanel(QSize s) override { calls << QStringLiteral("showPanel %1x%2").arg(s.width()).arg(s.height()); }
    void showFloating(QSize s) override
    {
        calls << QStringLiteral("showFloating %1x%2").arg(s.width()).arg(s.height());
    }
    void hide() override { calls << QStringLiteral("hide"); }
    // Only recorded; the test process keeps running.
    void quit() override { calls << QStringLiteral("quit"); }

    QStringList calls;
    std::function<void()> onBlur;
    std::function<void()> onCloseRequested;
};

} // namespace kivo::test
