#pragma once

#include "core/motion/TimedAnimation.h"

#include <QWidget>

#include <optional>

namespace kivo {

class NoticeBanner;

// The place of a form's notice: a NoticeBanner with a gap above it while there is a notice, nothing
// otherwise; the change of height animates over 220 ms, anchored at the top.
class NoticeSlot : public QWidget
{
    Q_OBJECT
public:
    explicit NoticeSlot(int gapAbove, QWidget *parent = nullptr);

    void setNotice(std::optional<QString> notice);
    std::optional<QString> notice() const { return m_notice; }
    NoticeBanner *banner() const { return m_banner; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int targetHeight() const;
    void place();

    int m_gap;
    std::optional<QString> m_notice;
    NoticeBanner *m_banner;
    AnimatedValue m_height;
};

} // namespace kivo
