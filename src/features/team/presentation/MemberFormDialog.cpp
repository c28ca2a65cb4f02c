/*
 * Lets the user enter a new person or edit an existing one, and hands the result to the onSave
 * callback as a MemberDraft. build() makes the widgets, the private constructor passes them to
 * FormDialog and connects them, and save() validates, builds the draft and gives it to BusySubmit.
 * Busy state and failure live in m_submit alone, and refresh() copies them to the widgets.
 */
#include "features/team/presentation/MemberFormDialog.h"

#include "features/team/presentation/FormPieces.h"

#include "core/kit/BusySubmit.h"
#include "core/theme/AppPalette.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/KivoTextField.h"
#include "core/widgets/NoticeBanner.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QLayout>

#include <tuple>
#include <QVBoxLayout>

namespace kivo {

const QString MemberFormDialog::usernameMessage = QStringLiteral("De 3 a 50 letras sin acentos, números, ., _ o -");
const QString MemberFormDialog::emailMessage = QStringLiteral("Escribe un correo válido");
const QString MemberFormDialog::nameMessage = QStringLiteral("Escribe un nombre");


// Carries the widgets from build() to the private constructor, because the FormDialog base needs
// the content and buttons before this class's own members exist. The role is null when no choice
// is offered.
struct MemberFormDialog::Parts
{
    QWidget *content;
    KivoTextField *name;
    KivoTextField *username;
    KivoTextField *email;
    QComboBox *role;
    FormNotice notice;
    QPushButton *cancel;
    QPushButton *save;
    bool editing;
};

// Runs before the dialog is constructed, so it can't use any of the dialog's members. The fields
// stay empty here, and the constructor fills them.
MemberFormDialog::Parts MemberFormDialog::build(bool canChooseRole, const std::optional<Member> &member)
{
    Parts p {};
    p.editing = member.has_value();
    p.content = new FormBody(400);
    auto *column = new QVBoxLayout(p.content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    p.name = new KivoTextField(QStringLiteral("Nombre para mostrar"), p.content);
    p.name->setObjectName(QStringLiteral("displayName"));
    p.name->setValidator([](const QString &t) -> std::optional<QString> {
        if (t.trimmed().isEmpty())
            return nameMessage;
        return std::nullopt;
    });
    column->addWidget(p.name);
    p.username = makeUsernameField(QStringLiteral("Usuario"), usernameMessage, p.content);
    p.username->setObjectName(QStringLiteral("username"));
    column->addWidget(p.username);
    p.email = makeOptionalEmailField(QStringLiteral("Correo (opcional)"), emailMessage, p.content);
    p.email->setObjectName(QStringLiteral("email"));
    column->addWidget(p.email);
    p.role = nullptr;
    if (canChooseRole) {
        auto *caption = new QLabel(QStringLiteral("Rol"), p.content);
        caption->setTextFormat(Qt::PlainText);
        caption->setFont(textStyle(TextStyle::labelMedium));
        auto *roleColumn = new QVBoxLayout;
        roleColumn->setSpacing(4);
        roleColumn->addWidget(caption);
        p.role = new QComboBox(p.content);
        p.role->setObjectName(QStringLiteral("role"));
        // The shown text is separate from the item's data, and the data is what ends up in the
        // draft's role.
        p.role->addItem(QStringLiteral("Empleado"), QStringLiteral("employee"));
        p.role->addItem(QStringLiteral("Encargado"), QStringLiteral("manager"));
        p.role->setMinimumHeight(40);
        roleColumn->addWidget(p.role);
        column->addLayout(roleColumn);
    }
    p.notice = FormNotice::addTo(column, p.content);
    column->addStretch();
    // The order must match the pair from formButtons(), cancel first. Both have the same type, so
    // a swap would compile.
    std::tie(p.cancel, p.save) = formButtons(QStringLiteral("Guardar"), QStringLiteral("saveButton"));
    return p;
}

// The member is copied rather than moved, because build() reads it in the same call and the order
// in which arguments are evaluated is not fixed.
MemberFormDialog::MemberFormDialog(Save onSave, bool canChooseRole, std::optional<Member> member, QWidget *parent)
    : MemberFormDialog(std::move(onSave), member, build(canChooseRole, member), parent)
{ }

MemberFormDialog::MemberFormDialog(Save onSave, std::optional<Member> member, Parts p, QWidget *parent)
    : FormDialog(member ? QStringLiteral("Editar persona") : QStringLiteral("Nueva persona"), p.content,
        { p.cancel, p.save }, parent)
    , m_onSave(std::move(onSave))
    , m_role(member ? member->role : QStringLiteral("employee"))
    , m_name(p.name)
    , m_username(p.username)
    , m_email(p.email)
    , m_roleChoice(p.role)
    , m_notice(p.notice)
    , m_cancel(p.cancel)
    , m_save(p.save)
{
    setObjectName(QStringLiteral("memberFormDialog"));
    if (member) {
        m_name->setText(member->displayName);
        m_username->setText(member->username);
        m_email->setText(member->email.value_or(QString()));
        // The user name is the person's key: only a new person gets one.
        m_username->lineEdit()->setReadOnly(true);
        m_username->setEnabled(false);
    }
    if (m_roleChoice) {
        // A role the choice does not offer (an owner) shows blank and stays unless changed.
        m_roleChoice->setCurrentIndex(m_roleChoice->findData(m_role));
        // The activated signal comes only from the user's own choice, so setting the index above
        // leaves m_role alone. For "manager" findData gives 1; for "owner" it gives -1, and m_role
        // remains "owner" until an item is picked.
        connect(m_roleChoice, &QComboBox::activated, this,
            [this](int index) { m_role = m_roleChoice->itemData(index).toString(); });
    }
    connect(m_cancel, &QPushButton::clicked, this, [this] { DialogHost::done(this); });
    connect(m_save, &QPushButton::clicked, this, &MemberFormDialog::save);
    for (KivoTextField *f : { m_name, m_username, m_email })
        connect(f->lineEdit(), &QLineEdit::returnPressed, this, &MemberFormDialog::save);
    QList<QWidget *> controls { m_cancel, m_save };
    // Must exist before refresh(), isSaving() or error() is called, since all three read it. The
    // first refresh() also hides the empty notice.
    m_submit = new BusySubmit(this, controls, [this] { refresh(); });
    refresh();
}

bool MemberFormDialog::isSaving() const
{
    return m_submit->isBusy();
}

std::optional<QString> MemberFormDialog::error() const
{
    return m_submit->failure();
}

// Called on construction and by BusySubmit. The role choice is not among the controls given to
// BusySubmit, so it is switched here.
void MemberFormDialog::refresh()
{
    m_save->setText(isSaving() ? QStringLiteral("Guardando…") : QStringLiteral("Guardar"));
    m_notice.show(m_submit->failure());
    if (m_roleChoice)
        m_roleChoice->setEnabled(!isSaving());
}

void MemberFormDialog::save()
{
    // Enter in a field calls save() without going through the button, so a second submit has to be
    // stopped here.
    if (isSaving())
        return;
    if (!KivoTextField::validateAll(content()))
        return;
    // A blank address becomes nullopt, not empty text: "  " trims to "" and the draft has no
    // email. When editing, the user name is read back from its locked field.
    const QString email = m_email->text().trimmed();
    MemberDraft draft { m_username->text().trimmed(), email.isEmpty() ? std::nullopt : std::optional<QString>(email),
        m_name->text().trimmed(), m_role };
    // The callback and the draft are copied into the task, so it doesn't read the dialog's fields
    // while it runs. The dialog closes through the second function, which passes true to done();
    // cancelling doesn't.
    Save onSave = m_onSave;
    m_submit->submit([onSave, draft] { return onSave(draft); }, [this] { DialogHost::done(this, true); });
}

} // namespace kivo
