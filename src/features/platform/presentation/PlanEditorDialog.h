#pragma once

#include "core/kit/ContainerLink.h"
#include "core/async/Scheduler.h"
#include "core/json/Json.h"
#include "core/widgets/FormDialog.h"
#include "features/platform/data/PlatformOverview.h"

#include <QString>

#include <optional>
#include <vector>

class QPushButton;

namespace kivo {

class BusySubmit;
class KivoTextField;
class PlainLabel;

// The editor of a plan's name and limits. The fields start from the plan's JSON; "Guardar" checks
// every value (a bad one names its field and sends nothing), then sends "label", "active" and the
// thirteen keys in order, and closes with true.
class PlanEditorDialog : public FormDialog
{
    Q_OBJECT
public:
    struct Key
    {
        const char *key;
        QString label;
        bool money;
    };
    static const std::vector<Key> &editableKeys();

    PlanEditorDialog(ProviderContainer &container, PlatformPlan plan, QWidget *parent = nullptr);

    // The body for the texts typed (the name and one text per key, in order), or the message of
    // the first bad value.
    struct Built
    {
        std::optional<Json> body;
        QString message;
    };
    static Built buildBody(const PlatformPlan &plan, const QString &label, const std::vector<QString> &values);
    // A field's first text: a string as it is, another value in its JSON form, "0" when absent or null.
    static QString initialText(const Json &raw, const char *key);

    bool isSaving() const;
    QString errorText() const;
    KivoTextField *labelField() const { return m_label; }
    const std::vector<KivoTextField *> &fields() const { return m_fields; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *saveButton() const { return m_save; }

protected:

private:
    struct Parts;
    static Parts build(const PlatformPlan &plan);
    PlanEditorDialog(ProviderContainer &container, PlatformPlan plan, Parts parts, QWidget *parent);
    void save();
    void refresh();

    ContainerLink m_link;
    PlatformPlan m_plan;
    KivoTextField *m_label;
    std::vector<KivoTextField *> m_fields;
    PlainLabel *m_error;
    QPushButton *m_cancel;
    QPushButton *m_save;
    BusySubmit *m_submit;
    std::optional<QString> m_invalid;
    TimerHandle m_reveal;
};

} // namespace kivo
