#pragma once

#include "core/kit/ContainerLink.h"
#include "features/reminders/domain/Reminder.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <vector>

class QVBoxLayout;

namespace kivo {

class IconButton;

// "Mis recordatorios": the open reminders, each with a button that marks it done. It takes no room
// at all while there is none to show (also while they load and after a failed load). Marking one
// done asks the service, then loads the list again; a refusal waits its turn as a snack bar.
class RemindersSection : public QWidget
{
    Q_OBJECT
public:
    explicit RemindersSection(ProviderContainer &container, QWidget *parent = nullptr);

    const std::vector<Reminder> &shown() const { return m_shown; }
    // The done button of a reminder, or nullptr.
    IconButton *doneButton(const QString &reminderId) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void follow(const AsyncValue<std::vector<Reminder>> &state);
    QCoro::Task<> complete(Reminder reminder);

    ContainerLink m_link;
    std::vector<Reminder> m_shown;
    QWidget *m_box;
    QVBoxLayout *m_rows;
};

} // namespace kivo
