#pragma once

#include "core/motion/TimedAnimation.h"
#include "core/state/ProviderContainer.h"
#include "features/auth/domain/ValidationStage.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace kivo {

// One validation stage: the mascot with the stage's face, the stage's text and the processing
// dots. A new stage replaces the old one through a 380 ms switch, each leaving and entering with
// the transition of its own stage.
class ValidationStageView : public QWidget
{
    Q_OBJECT
public:
    ValidationStageView(ProviderContainer &container, ValidationStage stage, std::optional<QString> name,
        QWidget *parent = nullptr);

    void setStage(ValidationStage stage, std::optional<QString> name);
    ValidationStage stage() const { return m_stage; }
    // The text of the stage shown now.
    QString text() const;
    bool isSwitching() const { return m_switch.isRunning(); }

    static QString textFor(ValidationStage stage, const std::optional<QString> &name);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *buildContent(ValidationStage stage, const std::optional<QString> &name);
    void place();

    ProviderContainer &m_container;
    ValidationStage m_stage;
    std::optional<QString> m_name;
    QPointer<QWidget> m_content;
    QPointer<QWidget> m_leaving;
    ValidationStage m_leavingStage = ValidationStage::verifying;
    QPixmap m_leavingPicture;
    TimedAnimation m_switch;
};

} // namespace kivo
