#pragma once

#include "features/companion/domain/MascotMotion.h"

#include <QString>

#include <array>
#include <optional>

namespace kivo {

// One of the mascot's 41 faces. Each has the stem of its picture and the motion that suits it.
// Used like an enum: MascotExpression e = MascotExpression::offline; switch (e) { ... }.
class MascotExpression
{
public:
    enum Value : unsigned char {
        happy,
        excited,
        surprised,
        calm,
        thinking,
        attentive,
        content,
        confused,
        analyzing,
        approved,
        alert,
        reminder,
        message,
        meeting,
        task,
        completed,
        resting,
        coffee,
        working,
        studying,
        night,
        document,
        note,
        sales,
        report,
        team,
        calendar,
        alarm,
        routine,
        goal,
        achievement,
        plan,
        offline,
        serverError,
        warning,
        update,
        security,
        loading,
        webSearch,
        ai,
        doNotDisturb,
    };
    static constexpr int count = 41;

    constexpr MascotExpression(Value value = happy) noexcept : m_value(value) { }
    constexpr operator Value() const noexcept { return m_value; }

    // The picture's file stem, "sin_conexion" for offline.
    QString stem() const;
    // The picture's asset path: "assets/mascot/official/" + stem + ".png".
    QString asset() const;
    // The motion a MascotActor plays for this face.
    MascotMotion motion() const;
    // The member's own name, "serverError" (for tests and the gallery).
    QString name() const;

    // Every face in declaration order.
    static const std::array<MascotExpression, count> &all();
    static std::optional<MascotExpression> fromStem(const QString &stem);

private:
    Value m_value;
};

} // namespace kivo
