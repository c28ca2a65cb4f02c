#pragma once

#include "core/kit/ContainerLink.h"
#include "features/assistant/data/AssistantChatRecords.h"

#include <QWidget>

#include <optional>

class QPushButton;

namespace kivo {

class PlainLabel;

// The card of one action the assistant proposed: its summary and "Cancelar" / "Confirmar", or, once
// either has run, the result in place of the buttons, so the action is resolved at most once from
// here, also when that failed.
class ProposalCard : public QWidget
{
    Q_OBJECT
public:
    ProposalCard(ProviderContainer &container, ProposedAction action, QWidget *parent = nullptr);

    static const QString failedText; // "No pude responder. Inténtalo de nuevo."

    const ProposedAction &action() const { return m_action; }
    bool isBusy() const { return m_busy; }
    const std::optional<QString> &result() const { return m_result; }

    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }

    void confirm();
    void cancel();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void resolve(bool confirming);
    void finish(QString result);
    void follow();

    ContainerLink m_link;
    ProposedAction m_action;
    PlainLabel *m_summary;
    QWidget *m_buttons;
    QPushButton *m_cancel;
    QPushButton *m_confirm;
    PlainLabel *m_resultLabel;
    bool m_busy = false;
    std::optional<QString> m_result;
};

} // namespace kivo
