#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

namespace kivo {

class TimedAnimation;

// Keyed views that cross-fade: showing a view under a new key fades the old one out while the new
// one fades in, over AppMotion::of(280 ms); a view under the key already shown is replaced at once
// (the caller usually updates the view in place instead). Each view fills the stack and takes its
// key as object name.
class CrossFadeStack : public QWidget
{
    Q_OBJECT
public:
    static constexpr int durationMs = 280;

    explicit CrossFadeStack(QWidget *parent = nullptr);

    // Shows view (taking it) under key.
    void showView(const QString &key, QWidget *view);
    const QString &currentKey() const { return m_key; }
    QWidget *current() const { return m_current; }
    // The view fading out, or nullptr when none is.
    QWidget *leaving() const { return m_leaving; }
    bool isFading() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void setOpacity(QWidget *view, double opacity);
    void finishFade();

    QString m_key;
    QPointer<QWidget> m_current;
    QPointer<QWidget> m_leaving;
    TimedAnimation *m_fade;
};

} // namespace kivo
