#pragma once

#include <QWidget>

#include <functional>

class QLineEdit;

namespace kivo {

class GlowCaster;
class IconButton;

// The one-line prompt through which the user writes to the assistant: a glowing pill with a sparkle,
// the field, a microphone that is not available yet, and the send button, enabled while there is
// something to send. A send hands the trimmed text to onSend and empties the field.
class PromptBar : public QWidget
{
    Q_OBJECT
public:
    explicit PromptBar(std::function<void(const QString &)> onSend, QWidget *parent = nullptr);

    bool canSend() const;
    void send();

    QLineEdit *field() const { return m_field; }
    IconButton *micButton() const { return m_mic; }
    IconButton *sendButton() const { return m_send; }

    QSize sizeHint() const override { return { 420, 48 }; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<void(const QString &)> m_onSend;
    QLineEdit *m_field;
    IconButton *m_mic;
    IconButton *m_send;
    GlowCaster *m_glow;
};

} // namespace kivo
