/*
 * Lays out the failure view once, in the constructor, and passes each click on the button to the
 * stored callback. Nothing here changes after a click, so showing progress or replacing the view
 * is left to that callback.
 */
#include "features/companion/presentation/ScreenError.h"

#include "features/companion/presentation/ClampedText.h"
#include "features/companion/presentation/MascotActor.h"
#include "features/companion/presentation/StateScroll.h"

#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kivo {

ScreenError::ScreenError(const QString &message, std::function<void()> onRetry, QWidget *parent)
    : QWidget(parent), m_onRetry(std::move(onRetry))
{
    // Also fills m_scroll, which has no initial value of its own.
    QVBoxLayout *column = stateScroll(this, QMargins(24, 24, 24, 24), &m_scroll);
    column->addStretch(1);
    m_actor = new MascotActor(MascotExpression::offline, 120);
    column->addWidget(m_actor, 0, Qt::AlignHCenter);
    column->addSpacing(8);
    m_message = new ClampedText(message, 1000);
    m_message->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_message);
    column->addSpacing(16);
    auto *retry = new QPushButton(QStringLiteral("Reintentar"));
    retry->setProperty("kivoButton", QStringLiteral("outlined"));
    retry->setCursor(Qt::PointingHandCursor);
    m_retry = retry;
    column->addWidget(retry, 0, Qt::AlignHCenter);
    column->addStretch(1);
    connect(retry, &QPushButton::clicked, this, [this] {
        // An empty callback is allowed: the button still shows, and a click does nothing.
        if (m_onRetry)
            m_onRetry();
    });
}

} // namespace kivo
