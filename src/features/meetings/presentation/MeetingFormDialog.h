#pragma once

#include "core/kit/ContainerLink.h"
#include "core/widgets/FormDialog.h"
#include "features/meetings/domain/Meeting.h"
#include "features/meetings/domain/MeetingDraft.h"
#include "features/session/application/ChangeOutcome.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace kivo {

class BusySubmit;
class KivoTextField;
class NoticeBanner;
class PeopleChooser;

// The one form for scheduling a meeting and for editing one: name, description, start and optional
// end, modality, place or link, reminder and participants. It checks the input, builds a
// MeetingDraft and hands it to onSave; a failed send shows its message in the form, which stays
// open; once the send went through the form closes (also when only the reload after it failed:
// the caller shows that). The organizer is never offered nor sent as a participant.
class MeetingFormDialog : public FormDialog
{
    Q_OBJECT
public:
    using OnSave = std::function<QCoro::Task<ChangeOutcome<>>(MeetingDraft)>;

    struct ReminderOption
    {
        int minutes;
        QString label;
    };
    static const std::vector<ReminderOption> &reminderOptions();

    MeetingFormDialog(ProviderContainer &container, QString organizerId, OnSave onSave,
        std::optional<Meeting> meeting, QWidget *parent = nullptr);

    KivoTextField *titleField() const { return m_title; }
    QPlainTextEdit *descriptionEdit() const { return m_description; }
    QPushButton *startButton() const { return m_start; }
    QPushButton *endButton() const { return m_end; }
    QPushButton *inPersonButton() const { return m_inPerson; }
    QPushButton *virtualButton() const { return m_virtual; }
    KivoTextField *locationField() const { return m_location; }
    QComboBox *reminderBox() const { return m_reminderBox; }
    PeopleChooser *people() const { return m_people; }
    NoticeBanner *banner() const { return m_banner; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *saveButton() const { return m_save; }

    const std::optional<QDateTime> &startsAt() const { return m_startsAt; }
    const std::optional<QDateTime> &endsAt() const { return m_endsAt; }
    bool isVirtual() const { return m_isVirtual; }
    qint64 reminder() const { return m_reminder; }
    const std::vector<QString> &participants() const { return m_participants; }
    bool isSaving() const;
    // The draft the form would send now.
    MeetingDraft draft() const;

    // The date picker, then the time picker, from initial (now when none); nothing when either is
    // dismissed or the form went.
    QCoro::Task<std::optional<QDateTime>> pick(std::optional<QDateTime> initial);
    QCoro::Task<> pickStart();
    QCoro::Task<> pickEnd();

    // The check of the place or link field.
    static std::optional<QString> linkCheck(const QString &text, bool isVirtual);

    bool hasHeightForWidth() const override { return false; }

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The colours come from the theme of the window the form is shown in, known only then.
    void restyle();
    void setVirtual(bool isVirtual);
    void save();
    void refresh();

    QString m_organizerId;
    OnSave m_onSave;
    std::optional<Meeting> m_meeting;
    std::optional<QDateTime> m_startsAt;
    std::optional<QDateTime> m_endsAt;
    bool m_isVirtual = false;
    qint64 m_reminder = 15;
    std::vector<QString> m_participants;
    std::optional<QString> m_error;
    KivoTextField *m_title;
    QLabel *m_titleCount;
    QPlainTextEdit *m_description;
    QPushButton *m_start;
    QPushButton *m_end;
    QPushButton *m_inPerson;
    QPushButton *m_virtual;
    KivoTextField *m_location;
    QComboBox *m_reminderBox;
    PeopleChooser *m_people;
    NoticeBanner *m_banner;
    QPushButton *m_cancel;
    QPushButton *m_save;
    BusySubmit *m_submit = nullptr;
};

} // namespace kivo
