// The person form and the temporary password dialog as the team screens reuse them: the rules run
// only when saving, an edit keeps the user name and the role, a refusal keeps the entries, and the
// password dialog closes only through its own button and copies the password.
#include "PlatformUiFixture.h"

#include "core/network/ApiFailure.h"
#include "core/widgets/KivoSwitch.h"
#include "core/widgets/NoticeBanner.h"
#include "features/team/presentation/MemberFormDialog.h"
#include "features/team/presentation/TemporaryPasswordDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

using namespace kivo;
using namespace kivo::test;

namespace {

// Opens one member form per test and keeps what its save does in shared members. The save handler
// captures the fixture, writes each draft to `drafts` and reads `refuse`, while `task` holds the
// pending answer so a test can drive the form before collecting the result.
class MemberDialogsTest : public PlatformUiTest
{
protected:
    void SetUp() override
    {
        PlatformUiTest::SetUp();
        root->show();
    }
    // Opens the form with a save that records its drafts and answers from the queue.
    MemberFormDialog *openForm(bool canChooseRole, std::optional<Member> member = std::nullopt)
    {
        // The `co_return` makes this a coroutine, so the refusal is stored in the returned task
        // and reaches whoever awaits it, not whoever calls the function. The draft is recorded
        // first, so a refused save can still be inspected.
        std::function<QCoro::Task<QString>(MemberDraft)> save = [this](MemberDraft d) -> QCoro::Task<QString> {
            drafts.push_back(d);
            if (refuse)
                throw ApiFailure(QStringLiteral("username_taken"), QStringLiteral("Ese usuario ya existe."));
            co_return QStringLiteral("hecho");
        };
        // The task is kept in the fixture because it stays pending until the form is answered,
        // while the tests need the open form straight away.
        task.emplace(MemberFormDialog::ask<QString>(root.get(), save, canChooseRole, std::move(member)));
        settle();
        return top<MemberFormDialog>();
    }

    std::vector<MemberDraft> drafts;
    // Read when a save runs, not when the form opens.
    bool refuse = false;
    // The outer optional is empty until `openForm` runs. The inner one is the form's answer: the
    // saved value, or nullopt after a cancel.
    std::optional<QCoro::Task<std::optional<QString>>> task;
};

TEST_F(MemberDialogsTest, TheRulesRunWhenSavingAndTheDraftIsTrimmed)
{
    MemberFormDialog *form = openForm(false);
    ASSERT_TRUE(form);
    EXPECT_FALSE(form->roleChoice()) << "no role choice without the right";
    // Each row breaks one rule: blank name, user name too short, spaces in it, a letter outside
    // the accepted set, an email domain without a dot, and a user name that is too long.
    const struct
    {
        const char *name;
        const char *username;
        const char *email;
        bool passes;
    } rows[] = {
        { "   ", "ana", "", false }, { "Ana", "ab", "", false }, { "Ana", "a b c", "", false },
        { "Ana", "añez", "", false }, { "Ana", "abc", "ana@correo", false },
        { "Ana", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "", false },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.username);
        type(form->nameField(), QString::fromUtf8(row.name));
        type(form->usernameField(), QString::fromUtf8(row.username));
        type(form->emailField(), QString::fromUtf8(row.email));
        click(form->saveButton());
        // Lets a save that was wrongly started run before the check. `drafts` is not cleared
        // between rows, so one that slips through fails the later rows too.
        drainEvents();
        EXPECT_TRUE(drafts.empty());
    }
    // The last row has an empty email, so the error from `ana@correo` must be gone by now: email
    // is optional.
    EXPECT_EQ(form->emailField()->errorText(), QString());
    type(form->nameField(), QStringLiteral("  Ana Ruiz "));
    // Exactly 50 characters is still accepted.
    type(form->usernameField(), QString(50, QLatin1Char('a')));
    type(form->emailField(), QStringLiteral("  "));
    click(form->saveButton());
    ASSERT_TRUE(spinUntil([&] { return task->isReady(); }));
    ASSERT_EQ(drafts.size(), 1u);
    // The name loses its outer spaces, the blank email becomes nullopt, and without a role choice
    // the role falls back to `employee`.
    EXPECT_EQ(drafts[0], (MemberDraft { QString(50, QLatin1Char('a')), std::nullopt, QStringLiteral("Ana Ruiz"),
                             QStringLiteral("employee") }));
    EXPECT_EQ(await(std::move(*task)), std::optional<QString>(QStringLiteral("hecho")));
}

// The form opens in its first field, and Tab goes down the fields, then the buttons, and round.
TEST_F(MemberDialogsTest, TheFormOpensInItsFirstFieldAndTabGoesDownTheFields)
{
    // Without an active window `focusWidget()` can be null, and the key events below need a
    // target.
    QApplication::setActiveWindow(root.get());
    MemberFormDialog *form = openForm(true);
    ASSERT_TRUE(form);
    const std::vector<QWidget *> order { form->nameField()->lineEdit(), form->usernameField()->lineEdit(),
        form->emailField()->lineEdit(), form->roleChoice(), form->cancelButton(), form->saveButton() };
    // What is typed at once goes into the name.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Lucas"));
    EXPECT_EQ(form->nameField()->text(), QStringLiteral("Lucas"));
    // Focus is checked before each Tab, so the first pass also proves the opening focus. The sixth
    // Tab leaves the save button and must land on the name again.
    for (std::size_t i = 0; i < order.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(QApplication::focusWidget(), order[i]);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        drainEvents();
    }
    EXPECT_EQ(QApplication::focusWidget(), order.front()) << "Tab goes round within the dialog";
}

TEST_F(MemberDialogsTest, AnEditKeepsTheUserNameAndARefusalKeepsTheEntries)
{
    Member m;
    m.id = QStringLiteral("u1");
    m.username = QStringLiteral("bruno");
    m.displayName = QStringLiteral("Bruno");
    m.email = QStringLiteral("bruno@demo.kivo");
    m.role = QStringLiteral("manager");
    refuse = true;
    MemberFormDialog *form = openForm(true, m);
    ASSERT_TRUE(form);
    EXPECT_FALSE(form->usernameField()->isEnabled());
    EXPECT_EQ(form->roleChoice()->currentText(), QStringLiteral("Encargado"));
    // Neither Escape nor a click outside closes it.
    tryToDismiss();
    ASSERT_EQ(top<MemberFormDialog>(), form);
    click(form->saveButton());
    // Waiting on `isSaving()` alone could pass before the save has begun, so the error must be
    // there as well.
    ASSERT_TRUE(spinUntil([&] { return !form->isSaving() && form->error(); }));
    EXPECT_EQ(form->banner()->message(), QStringLiteral("Ese usuario ya existe."));
    EXPECT_EQ(form->saveButton()->text(), QStringLiteral("Guardar"));
    EXPECT_EQ(form->nameField()->text(), QStringLiteral("Bruno"));
    EXPECT_EQ(drafts.at(0).role, QStringLiteral("manager"));
    EXPECT_EQ(drafts.at(0).email, std::optional<QString>(QStringLiteral("bruno@demo.kivo")));
    click(form->cancelButton());
    settle();
    // A cancel after a refusal gives nullopt; the earlier failure stays in the form and is not
    // thrown to the caller.
    EXPECT_EQ(await(std::move(*task)), std::nullopt);
}

TEST_F(MemberDialogsTest, ThePasswordClosesOnlyThroughItsButtonAndIsCopied)
{
    TemporaryAccess access;
    access.member.displayName = QStringLiteral("Carla <b>Ruiz</b>");
    access.member.username = QStringLiteral("carla");
    access.temporaryPassword = QStringLiteral("Kivo-1234-abcd");
    auto shown = TemporaryPasswordDialog::show(root.get(), access);
    settle();
    auto *dialog = top<TemporaryPasswordDialog>();
    ASSERT_TRUE(dialog);
    // As plain text, a password containing `<` or `&` is shown character for character instead of
    // being read as markup.
    EXPECT_EQ(dialog->passwordLabel()->textFormat(), Qt::PlainText);
    tryToDismiss();
    ASSERT_EQ(top<TemporaryPasswordDialog>(), dialog);
    EXPECT_FALSE(dialog->copied());
    click(dialog->copyButton());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Kivo-1234-abcd"));
    EXPECT_EQ(dialog->copyButton()->text(), QStringLiteral("Copiada"));
    click(dialog->doneButton());
    settle();
    EXPECT_TRUE(shown.isReady());
    EXPECT_EQ(host()->dialogs().size(), 0);
}

TEST(KivoSwitchControl, AClickAsksAndTheSwitchShowsWhatItIsTold)
{
    KivoSwitch s;
    s.show();
    // The signal carries the state being asked for, the opposite of the one shown: true while off,
    // then false once `setOn(true)` has run.
    QSignalSpy asked(&s, &KivoSwitch::toggleRequested);
    QTest::mouseClick(&s, Qt::LeftButton);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.at(0).at(0).toBool());
    EXPECT_FALSE(s.isOn()) << "it waits to be told";
    s.setOn(true);
    QTest::keyClick(&s, Qt::Key_Space);
    // Two signals for one click and one key press also show that `setOn` itself asks for nothing.
    ASSERT_EQ(asked.size(), 2);
    EXPECT_FALSE(asked.at(1).at(0).toBool());
    s.setEnabled(false);
    QTest::mouseClick(&s, Qt::LeftButton);
    EXPECT_EQ(asked.size(), 2);
}

} // namespace
