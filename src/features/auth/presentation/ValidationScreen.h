#pragma once

#include "core/state/ProviderContainer.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace kivo {

// The view of "/validating": the stage reached, or the failure with its two ways on. A stand-in
// until the validation screen with the mascot arrives.
class ValidationScreen : public QWidget
{
public:
    explicit ValidationScreen(QWidget *parent = nullptr);

private:
    QLabel *m_text;
    QPushButton *m_retry;
    QPushButton *m_back;
    Subscription m_watch;
};

} // namespace kivo
