/*
 * Builds its whole view once, in the constructor, as a column that stateScroll provides, and keeps
 * pointers to the mascot and the text only for the accessors.
 */
#include "features/companion/presentation/MascotEmptyState.h"

#include "core/theme/TextStyles.h"
#include "features/companion/presentation/ClampedText.h"
#include "features/companion/presentation/MascotActor.h"
#include "features/companion/presentation/StateScroll.h"

#include <QVBoxLayout>

namespace kivo {

MascotEmptyState::MascotEmptyState(MascotExpression expression, const QString &message, QWidget *parent)
    : QWidget(parent)
{
    QVBoxLayout *column = stateScroll(this, QMargins(0, 16, 0, 16));
    // Shares the spare height equally with the stretch at the end, so the mascot and text stay in
    // the vertical middle.
    column->addStretch(1);
    m_actor = new MascotActor(expression, 140);
    column->addWidget(m_actor, 0, Qt::AlignHCenter);
    column->addSpacing(8);
    m_message = new ClampedText(message, 1000);
    m_message->setFont(textStyle(TextStyle::bodyMedium));
    m_message->setTone(ClampedText::Tone::muted);
    m_message->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_message);
    column->addStretch(1);
}

} // namespace kivo
