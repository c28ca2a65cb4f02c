#pragma once

#include "core/kit/ContainerLink.h"
#include "core/state/AsyncValue.h"
#include "core/widgets/FormDialog.h"
#include "features/briefing/data/BriefingApi.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QAbstractButton;
class QComboBox;
class QPushButton;

namespace kivo {

class BusySubmit;
class KivoTextField;
class NoticeBanner;

// The day's briefing: the greeting with the mascot, the summary, the tasks that matter most, the
// day's meetings (not in the personal space) and the greeting preferences. It follows
// briefingProvider: the last briefing stays while it reloads, the first load shows placeholders,
// a failed load the error view with "Reintentar".
class BriefingScreen : public QWidget
{
    Q_OBJECT
public:
    BriefingScreen(ProviderContainer &container, bool personal, QWidget *parent = nullptr);
    ~BriefingScreen() override;

    bool isPersonal() const { return m_personal; }
    // What is shown now: "loading", "error" or "briefing".
    QString shownState() const;
    // "Ajustar saludo": loads the stored preferences and opens the dialog with them.
    void adjust();

protected:
    void changeEvent(QEvent *event) override;

private:
    enum class Shown { nothing, loading, error, briefing };
    void restyle();
    void follow(const AsyncValue<Briefing> &state);
    void replace(QWidget *content, Shown shown);
    QWidget *buildView(const Briefing &briefing);

    ContainerLink m_link;
    bool m_personal;
    Shown m_shown = Shown::nothing;
    QWidget *m_content = nullptr;
    QPointer<QWidget> m_summary;
    QPointer<QAbstractButton> m_adjustButton;
    std::optional<Briefing> m_briefing; // the briefing the view shows
    QString m_errorText;
    bool m_opening = false; // the preferences load or the dialog is under way
};

// A card of the briefing: a title, then its rows (label and detail) or its empty text. The rows are
// painted, so a long list costs no widgets.
class BriefingBlock : public QWidget
{
    Q_OBJECT
public:
    using Row = std::pair<QString, QString>; // label, detail

    BriefingBlock(const QString &title, const QString &emptyText, std::vector<Row> rows, QWidget *parent = nullptr);

    const QString &title() const { return m_title; }
    const QString &emptyText() const { return m_emptyText; }
    const std::vector<Row> &rows() const { return m_rows; }
    // The colour a row's detail is drawn in: the danger colour for "Vencida", else the muted one.
    QColor detailColor(std::size_t row) const;
    static QString overdueText() { return QStringLiteral("Vencida"); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
    QString m_emptyText;
    std::vector<Row> m_rows;
};

// "Ajustar saludo": the name to be greeted by and the hours at which the three greetings begin.
// Closes with true once saved, false on "Cancelar"; onSaved runs after a save that went through,
// also when the dialog was dismissed while it was being sent.
class BriefingPreferencesDialog : public FormDialog
{
    Q_OBJECT
public:
    static constexpr int nameLimit = 100;

    BriefingPreferencesDialog(std::shared_ptr<BriefingApi> api, const BriefingPreferences &loaded,
        std::function<void()> onSaved, QWidget *parent = nullptr);

    KivoTextField *nameField() const { return m_name; }
    // 0 morning, 1 afternoon, 2 night.
    QComboBox *hourBox(int which) const { return m_hours[which]; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *saveButton() const { return m_save; }
    bool isSaving() const;
    // The text of the notice banner, or nothing.
    std::optional<QString> error() const;

    // "7:00"
    static QString hourLabel(int hour);
    // The hour dropdown's stored hours as the user left them.
    qint64 hour(int which) const { return m_values[which]; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct Parts;
    BriefingPreferencesDialog(std::shared_ptr<BriefingApi> api, const BriefingPreferences &loaded,
        std::function<void()> onSaved, Parts parts, QWidget *parent);
    static Parts build(const BriefingPreferences &loaded);
    void save();
    void refresh();
    void fitContent();

    std::shared_ptr<BriefingApi> m_api;
    std::function<void()> m_onSaved;
    KivoTextField *m_name;
    QComboBox *m_hours[3];
    qint64 m_values[3];
    QWidget *m_errorBox;
    NoticeBanner *m_banner;
    QPushButton *m_cancel;
    QPushButton *m_save;
    BusySubmit *m_submit = nullptr;
    std::optional<QString> m_orderError;
};

} // namespace kivo
