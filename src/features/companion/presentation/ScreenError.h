#pragma once

#include <QWidget>

#include <functional>

class QAbstractButton;
class QScrollArea;

namespace kivo {

class ClampedText;
class MascotActor;

// What a screen shows when its load failed: the offline mascot, the failure's message and a
// "Reintentar" button that runs the retry. It scrolls when the space is too short.
class ScreenError : public QWidget
{
    Q_OBJECT
public:
    ScreenError(const QString &message, std::function<void()> onRetry, QWidget *parent = nullptr);

    QAbstractButton *retryButton() const { return m_retry; }
    ClampedText *messageText() const { return m_message; }
    MascotActor *actor() const { return m_actor; }
    QScrollArea *scrollArea() const { return m_scroll; }

private:
    QScrollArea *m_scroll;
    MascotActor *m_actor;
    ClampedText *m_message;
    QAbstractButton *m_retry;
    std::function<void()> m_onRetry;
};

} // namespace kivo
