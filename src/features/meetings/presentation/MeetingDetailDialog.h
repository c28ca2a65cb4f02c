#pragma once

#include "core/widgets/FormDialog.h"
#include "features/meetings/domain/Meeting.h"

#include <vector>

class QPushButton;

class QLabel;

namespace kivo {

// What the user picked in a meeting's detail.
enum class MeetingAction { edit, cancel, accept, decline };

// The detail of one meeting as it was passed in: description, start and end, organizer, modality,
// place, and each participant's answer. It closes with a MeetingAction (as an int), or without a
// result for "Cerrar" and a click outside; only "Unirme" acts inside it (it opens the link and the
// dialog stays).
class MeetingDetailDialog : public FormDialog
{
    Q_OBJECT
public:
    explicit MeetingDetailDialog(Meeting meeting, QWidget *parent = nullptr);

    const Meeting &meeting() const { return m_meeting; }
    // The action buttons in order, by their texts.
    QStringList actionTexts() const;
    QPushButton *actionButton(const QString &text) const;
    // The lines of the body in order, as shown.
    QStringList lines() const;

    static QString responseText(const std::optional<QString> &response);

    bool hasHeightForWidth() const override { return false; }

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The colours come from the theme of the window the dialog is shown in, known only then.
    void restyle();

    Meeting m_meeting;
    QLabel *m_cancelledLine = nullptr;
    std::vector<QLabel *> m_people;
};

} // namespace kivo
