#pragma once

#include <QCoro/QCoroTask>
#include <QSize>
#include <QString>
#include <QWidget>

class QPushButton;

namespace kivo {

class PlainLabel;

// A question with two answers over the window: a text button that cancels and a filled one that
// confirms. Only the confirm button answers yes; the cancel button, a click outside and Escape
// answer no. The message may carry service text: it is shown as plain text.
class ConfirmDialog : public QWidget
{
    Q_OBJECT
public:
    struct Texts
    {
        QString title;
        QString message;
        QString cancelLabel = QStringLiteral("Cancelar");
        QString confirmLabel = QStringLiteral("Aceptar");
        QSize confirmLeastSize { 0, 44 };
    };

    explicit ConfirmDialog(Texts texts, QWidget *parent = nullptr);

    // Shows the dialog over over's window and waits for the answer (no, when over goes first).
    static QCoro::Task<bool> ask(QWidget *over, Texts texts);

    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *confirmButton() const { return m_confirm; }
    PlainLabel *messageLabel() const { return m_message; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PlainLabel *m_message;
    QPushButton *m_cancel;
    QPushButton *m_confirm;
};

} // namespace kivo
