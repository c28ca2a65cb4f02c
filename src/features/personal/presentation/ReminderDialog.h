#pragma once

#include "features/personal/presentation/PersonalDialog.h"
#include "features/personal/presentation/PersonalDrafts.h"

#include <QCoro/QCoroTask>
#include <QDateTime>

#include <optional>

namespace kivo {

// "Nuevo recordatorio": what to remember, when, and whether it repeats ("No repetir" at first).
// Closes with a ReminderDraft.
class ReminderDialog : public PersonalDialog
{
    Q_OBJECT
public:
    static constexpr int textMax = 300;

    explicit ReminderDialog(QWidget *parent = nullptr);

    KivoTextField *textField() const { return m_text; }
    QPushButton *momentButton() const { return m_momentButton; }
    QComboBox *repeatBox() const { return m_repeat; }
    const std::optional<QDateTime> &moment() const { return m_moment; }

    // Asks for a date and a time; a picked moment replaces the former one.
    QCoro::Task<> pickMoment();

protected:
    bool canSave() const override;
    QVariant result() const override;
    void refresh() override;

private:
    struct Parts;
    ReminderDialog(Parts parts, QWidget *parent);
    static Parts build();

    KivoTextField *m_text;
    QPushButton *m_momentButton;
    QComboBox *m_repeat;
    std::optional<QDateTime> m_moment;
};

} // namespace kivo
