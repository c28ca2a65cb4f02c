#pragma once

#include <QString>
#include <QWidget>

#include <vector>

namespace kivo {

// One entry of the chat thread.
struct ChatBubble
{
    QString text;
    bool isUser = false; // the user's own text
    bool isError = false; // a failure shown in the thread

    bool operator==(const ChatBubble &) const = default;
};

// Every bubble of a thread drawn by one widget: a bubble is laid out once per width (its height and
// width are kept; while hidden the column only estimates its height) and only the bubbles in view
// are painted, so a thread of thousands of messages
// opens and scrolls like a short one. Text is plain, isolated as one bidirectional run, wraps
// anywhere when a word is wider than the bubble, and is capped at bubbleCap characters.
class ChatBubbleColumn : public QWidget
{
    Q_OBJECT
public:
    static constexpr int maxBubbleWidth = 320;
    static constexpr int bubbleCap = 4000;
    static constexpr int spacing = 8;

    explicit ChatBubbleColumn(QWidget *parent = nullptr);

    const std::vector<ChatBubble> &bubbles() const { return m_bubbles; }
    int count() const { return int(m_bubbles.size()); }
    void append(std::vector<ChatBubble> bubbles);
    void prepend(std::vector<ChatBubble> bubbles);

    // Where bubble i is drawn at the current width (tests, the gallery).
    QRect bubbleRect(int index) const;
    // The text as laid out: capped, isolated, line breaks kept.
    static QString shownText(const QString &text);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    int estimatedHeight(int width) const;
    struct Row
    {
        QString shown;
        int width = 0; // the bubble's, padding included
        int height = 0;
    };
    // Lays out the rows not yet laid out at the width; every row again when the width changed.
    void layOut(int width) const;
    int textWidthFor(int width) const;
    void changed();

    std::vector<ChatBubble> m_bubbles;
    mutable std::vector<Row> m_rows; // parallel to m_bubbles
    mutable std::vector<int> m_tops; // each row's top; the last entry is the total height
    mutable int m_laidTextWidth = -1;
    mutable int m_laidCount = 0;
};

} // namespace kivo
