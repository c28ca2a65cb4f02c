#pragma once

#include "features/personal/presentation/PersonalKit.h"

#include <QMetaType>
#include <QString>

#include <vector>

namespace kivo {

// What the personal dialogs close with.
struct NoteDraft
{
    QString title; // trimmed
    QString body; // trimmed; blanks become the empty text
};

struct HabitDraft
{
    QString name; // trimmed
    QString frequency; // "daily" or "weekly"
};

struct RoutineDraft
{
    QString name; // trimmed
    std::vector<int> days; // 1 Monday to 7 Sunday, ascending
    QString time; // "HH:MM"
};

struct ReminderDraft
{
    EventDraft draft; // the text as its title; never a study session
    QString repeat; // "none", "daily" or "weekly"
};

} // namespace kivo

Q_DECLARE_METATYPE(kivo::NoteDraft)
Q_DECLARE_METATYPE(kivo::HabitDraft)
Q_DECLARE_METATYPE(kivo::RoutineDraft)
Q_DECLARE_METATYPE(kivo::ReminderDraft)
