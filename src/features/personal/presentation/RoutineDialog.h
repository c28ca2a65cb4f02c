#pragma once

#include "features/personal/presentation/PersonalDialog.h"
#include "features/personal/presentation/PersonalDrafts.h"

#include <QCoro/QCoroTask>
#include <QTime>

#include <optional>
#include <set>

namespace kivo {

class FilterChip;

// "Nueva rutina": a name, the weekdays (chips L to D, none at first) and a time of day. Closes with
// a RoutineDraft whose days are ascending.
class RoutineDialog : public PersonalDialog
{
    Q_OBJECT
public:
    static constexpr int nameMax = 120;

    explicit RoutineDialog(QWidget *parent = nullptr);

    KivoTextField *nameField() const { return m_name; }
    // The chip of a weekday 1 to 7.
    FilterChip *dayChip(int day) const { return m_chips.at(std::size_t(day - 1)); }
    QPushButton *timeButton() const { return m_timeButton; }
    const std::set<int> &days() const { return m_days; }
    const std::optional<QTime> &time() const { return m_time; }

    // Opens the time picker at the current time of day; a picked time replaces the former one.
    QCoro::Task<> pickTime();

protected:
    bool canSave() const override;
    QVariant result() const override;
    void refresh() override;

private:
    struct Parts;
    RoutineDialog(Parts parts, QWidget *parent);
    static Parts build();

    KivoTextField *m_name;
    std::vector<FilterChip *> m_chips;
    QPushButton *m_timeButton;
    std::set<int> m_days;
    std::optional<QTime> m_time;
};

} // namespace kivo
