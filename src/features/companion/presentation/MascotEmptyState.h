#pragma once

#include "features/companion/domain/MascotExpression.h"

#include <QWidget>

class QScrollArea;

namespace kivo {

class ClampedText;
class MascotActor;

// An empty list: the mascot (140) over a short text in the muted colour, centred.
class MascotEmptyState : public QWidget
{
    Q_OBJECT
public:
    MascotEmptyState(MascotExpression expression, const QString &message, QWidget *parent = nullptr);

    MascotActor *actor() const { return m_actor; }
    ClampedText *messageText() const { return m_message; }

private:
    MascotActor *m_actor;
    ClampedText *m_message;
};

} // namespace kivo
