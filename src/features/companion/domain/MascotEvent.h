#pragma once

#include "features/companion/domain/MascotExpression.h"

#include <QString>

#include <array>

namespace kivo {

// The kinds of notice the assistant raises. Each has the mascot's face for it and the default
// title and text of a notice of that kind. Used like an enum: MascotEvent e = MascotEvent::task.
class MascotEvent
{
public:
    enum Value : unsigned char { message, meeting, task, reminder, success, warning };
    static constexpr int count = 6;

    constexpr MascotEvent(Value value = message) noexcept : m_value(value) { }
    constexpr operator Value() const noexcept { return m_value; }

    MascotExpression expression() const;
    // The default title, "Mensaje nuevo" for message.
    QString title() const;
    // The default text, "Tienes un mensaje nuevo" for message. (Named so because the enumerator
    // message takes the plain name.)
    QString defaultMessage() const;
    QString name() const;

    static const std::array<MascotEvent, count> &all();

private:
    Value m_value;
};

} // namespace kivo
