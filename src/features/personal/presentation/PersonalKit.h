#pragma once

#include "core/widgets/TypedLimit.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace kivo {

// What the event and reminder dialogs give back: the trimmed text, a local moment of whole minutes
// and whether it is a study session.
struct EventDraft
{
    QString title;
    QDateTime moment;
    bool study = false;
};

// Runs a change of a personal page. A failure shows in the page's snack bar while the page lives:
// an ApiFailure's message as it comes, anything else as "Revisa los datos e inténtalo de nuevo.".
// The action ends by reloading what it changed, so a failed one leaves the list as it was.
QCoro::Task<> guarded(QWidget *page, std::function<QCoro::Task<>()> action);
// Starts guarded from a slot.
void launchGuarded(QWidget *page, std::function<QCoro::Task<>()> action);

// Asks for a date from today to a year ahead, then a time (both opening at now), and gives the local
// moment, or nothing when either was cancelled or over went away meanwhile. A time earlier than now
// on today is taken as it is.
QCoro::Task<std::optional<QDateTime>> pickMoment(QWidget *over);

} // namespace kivo

Q_DECLARE_METATYPE(kivo::EventDraft)
