#pragma once

#include "features/personal/presentation/PersonalDialog.h"
#include "features/personal/presentation/PersonalKit.h"

#include <QCoro/QCoroTask>
#include <QDateTime>

#include <optional>

class QCheckBox;

namespace kivo {

// "Nuevo evento": a title, a moment and whether it is a study session (ticked at first on the
// study page). Closes with an EventDraft.
class EventDialog : public PersonalDialog
{
    Q_OBJECT
public:
    static constexpr int titleMax = 200;

    explicit EventDialog(bool study, QWidget *parent = nullptr);

    KivoTextField *titleField() const { return m_title; }
    QPushButton *momentButton() const { return m_momentButton; }
    QCheckBox *studyBox() const { return m_study; }
    const std::optional<QDateTime> &moment() const { return m_moment; }

    // Asks for a date and a time; a picked moment replaces the former one.
    QCoro::Task<> pickMoment();

protected:
    bool canSave() const override;
    QVariant result() const override;
    void refresh() override;

private:
    struct Parts;
    EventDialog(Parts parts, QWidget *parent);
    static Parts build(bool study);

    KivoTextField *m_title;
    QPushButton *m_momentButton;
    QCheckBox *m_study;
    std::optional<QDateTime> m_moment;
};

} // namespace kivo
