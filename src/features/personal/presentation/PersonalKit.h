#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QMetaType>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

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

// A text limit counted as typed (an accented letter or an emoji is one): an edit past it keeps only
// what still fits of what was typed or pasted, and the counter shows "n/max".
class TypedLimit : public QObject
{
    Q_OBJECT
public:
    TypedLimit(QLineEdit *edit, int max, QLabel *counter);
    TypedLimit(QPlainTextEdit *edit, int max, QLabel *counter);

    int max() const { return m_max; }
    // after with what was inserted into before cut so that it fits max; cursor: where the insert ends.
    static QString fit(const QString &before, const QString &after, int max, int *cursor = nullptr);

private:
    void changed();
    QString text() const;
    void put(const QString &text, int cursor);

    QPointer<QLineEdit> m_line;
    QPointer<QPlainTextEdit> m_plain;
    int m_max;
    QPointer<QLabel> m_counter;
    QString m_accepted;
    bool m_putting = false;
};

} // namespace kivo

Q_DECLARE_METATYPE(kivo::EventDraft)
