#pragma once

#include "core/state/ProviderContainer.h"

#include <QMetaType>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace kivo {

// What the history sheet closes with: the conversation chosen, none for a new one.
struct HistoryChoice
{
    std::optional<QString> conversationId;
    bool operator==(const HistoryChoice &) const = default;
};

// Builds what the history sheet holds: given the open conversation, a choice (closes the sheet with
// that HistoryChoice) and the callback told of a deletion (an id, or none when all went).
using HistoryContentFactory = std::function<QWidget *(ProviderContainer &container,
    std::optional<QString> open, std::function<void(std::optional<QString>)> choose,
    std::function<void(std::optional<QString>)> deleted)>;

// The sheet's content: the conversation history unless a test or start-up puts another in place.
extern const Provider<HistoryContentFactory> historyContentProvider;

// A modal bottom sheet on the surface colour, over a dimmed window, opened through DialogHost: a tap
// above it or Escape closes it without a result.
class HistorySheet : public QWidget
{
    Q_OBJECT
public:
    explicit HistorySheet(QWidget *content, QWidget *parent = nullptr);

    QWidget *content() const { return m_content; }
    QWidget *panel() const { return m_panel; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
    QWidget *m_panel;
    QWidget *m_content;
};

} // namespace kivo

Q_DECLARE_METATYPE(kivo::HistoryChoice)
