#pragma once

#include "core/state/ProviderContainer.h"
#include "features/personal/domain/CalendarEvent.h"
#include "features/personal/domain/Goal.h"
#include "features/personal/domain/Habit.h"
#include "features/personal/domain/Note.h"
#include "features/personal/domain/Routine.h"
#include "features/session/data/BearerApi.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <memory>
#include <vector>

namespace kivo {

// The client of "/personal". Lists are read strictly (ReadError on any fault); the answers of changes
// are ignored. The habit list and the habit check carry the local offset from UTC of the moment they
// are sent; no other request does.
class PersonalApi : public BearerApi
{
public:
    using BearerApi::BearerApi;

    QCoro::Task<std::vector<CalendarEvent>> events() const;
    // The start is sent in UTC; a study session when study is set.
    QCoro::Task<> createEvent(QString title, QDateTime startsAt, bool study) const;
    QCoro::Task<> deleteEvent(QString id) const;

    QCoro::Task<std::vector<Note>> notes() const;
    QCoro::Task<> createNote(QString title, QString body) const;
    QCoro::Task<> updateNote(QString id, QString title, QString body) const;
    QCoro::Task<> deleteNote(QString id) const;

    QCoro::Task<std::vector<Habit>> habits() const;
    // frequency: "daily" or "weekly".
    QCoro::Task<> createHabit(QString name, QString frequency) const;
    QCoro::Task<> setHabitActive(QString id, bool active) const;
    QCoro::Task<> checkHabit(QString id) const;

    QCoro::Task<std::vector<Goal>> goals() const;
    QCoro::Task<> createGoal(QString title) const;
    QCoro::Task<> completeGoal(QString id) const;
    QCoro::Task<> deleteGoal(QString id) const;

    QCoro::Task<std::vector<Routine>> routines() const;
    // days: weekday numbers 1 to 7, sent in the order given; time: "HH:MM".
    QCoro::Task<> createRoutine(QString name, std::vector<int> days, QString time) const;
    QCoro::Task<> deleteRoutine(QString id) const;
};

// Minutes east of UTC of the scheduler's current moment, truncated toward zero ("-300" in Bogota).
int localOffsetMinutes();

extern const Provider<std::shared_ptr<PersonalApi>> personalApiProvider;
extern const QueryProvider<std::vector<CalendarEvent>> eventsProvider;
extern const QueryProvider<std::vector<Note>> notesProvider;
extern const QueryProvider<std::vector<Habit>> habitsProvider;
extern const QueryProvider<std::vector<Goal>> goalsProvider;
extern const QueryProvider<std::vector<Routine>> routinesProvider;

} // namespace kivo
