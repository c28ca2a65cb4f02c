#pragma once

#include "core/kit/ContainerLink.h"
#include "features/assistant/domain/AssistantState.h"

#include <QWidget>

#include <array>
#include <vector>

namespace kivo {

class IconButton;
class NoticeRows;
class KivoSwitch;
class SettingsCard;
class ToneLabel;

// The assistant's settings kept on this computer, one view for two pages: with sounds, "Sonidos"
// (the master switch and one row per sound, each with "Escuchar"); without, "Notificaciones" ("No
// molestar" and the notices of this run, at most the 30 newest). Every switch goes through the
// assistant's controller; the page follows each change of its state, wherever it was made.
class NoticeSettingsScreen : public QWidget
{
    Q_OBJECT
public:
    static constexpr int shownNotices = 30;

    NoticeSettingsScreen(ProviderContainer &container, bool sounds, QWidget *parent = nullptr);

    bool isSoundsPage() const { return m_sounds; }
    // The sounds page.
    KivoSwitch *masterSwitch() const { return m_master; }
    KivoSwitch *soundSwitch(KivoSound sound) const;
    IconButton *playButton(KivoSound sound) const;
    // The notifications page.
    KivoSwitch *muteSwitch() const { return m_mute; }
    NoticeRows *noticeRows() const { return m_rows; }
    ToneLabel *emptyText() const { return m_empty; }

    // The label of a sound on the page.
    static QString soundLabel(KivoSound sound);

private:
    void follow(const AssistantState &state);

    ContainerLink m_link;
    bool m_sounds;
    KivoSwitch *m_master = nullptr;
    std::array<KivoSwitch *, 6> m_soundSwitches {};
    std::array<IconButton *, 6> m_play {};
    KivoSwitch *m_mute = nullptr;
    SettingsCard *m_rowsCard = nullptr;
    NoticeRows *m_rows = nullptr;
    ToneLabel *m_empty = nullptr;
};

// The notices of this run as dense painted rows: the title on one line and the message under it,
// each cut with "…".
class NoticeRows : public QWidget
{
    Q_OBJECT
public:
    static constexpr int rowHeight = 56;
    explicit NoticeRows(QWidget *parent = nullptr);

    // Shows these notices (the first ones of the run's list); false when they are the ones shown.
    bool setNotices(std::vector<NoticePtr> notices);
    const std::vector<NoticePtr> &notices() const { return m_notices; }
    int count() const { return int(m_notices.size()); }
    // The title and the message of row i as shown.
    QString titleAt(int i) const;
    QString messageAt(int i) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::vector<NoticePtr> m_notices;
};

} // namespace kivo
