#pragma once

#include "features/personal/presentation/PersonalDialog.h"

namespace kivo {

// "Nueva meta": what the user wants to reach. Closes with the trimmed text (a QString).
class GoalDialog : public PersonalDialog
{
    Q_OBJECT
public:
    static constexpr int textMax = 200;

    explicit GoalDialog(QWidget *parent = nullptr);

    KivoTextField *textField() const { return m_text; }

protected:
    bool canSave() const override;
    QVariant result() const override;

private:
    struct Parts;
    GoalDialog(Parts parts, QWidget *parent);
    static Parts build();

    KivoTextField *m_text;
};

} // namespace kivo
