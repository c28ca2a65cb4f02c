// The items that open their form on arrival ("tasks.new", "meetings.new") open it once for each
// time the user selects them, not again when the window crosses the phone width and the signed-in
// frame builds the other shell; the form open while the shells swap stays in front with its text.
#include "ClientShellParts.h"
#include "ShellHarness.h"

#include "app/ItemScreens.h"
#include "core/widgets/DateTimePickers.h"
#include "core/widgets/DialogHost.h"
#include "core/widgets/FilterChip.h"
#include "core/widgets/KivoTextField.h"
#include "core/widgets/SnackBarHost.h"
#include "features/assistant/application/AssistantController.h"
#include "features/home/presentation/HomeScreen.h"
#include "features/meetings/presentation/MeetingFormDialog.h"
#include "features/tasks/presentation/TaskFormDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace kivo;
using namespace kivo::test;
using namespace std::chrono_literals;

namespace {

// What the cases read of either form.
struct FormFields
{
    QLineEdit *title = nullptr;
    QPlainTextEdit *description = nullptr;
    QPushButton *cancel = nullptr;
    QPushButton *save = nullptr;
};

template<typename Form>
FormFields fieldsOf(QWidget *dialog)
{
    auto *form = qobject_cast<Form *>(dialog);
    if (!form)
        return {};
    return { form->titleField()->lineEdit(), form->descriptionEdit(), form->cancelButton(), form->saveButton() };
}

// Either form also needs a person: responsible or participant.
void choosePerson(QWidget *form)
{
    FilterChip *chip = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (chip = form->findChild<FilterChip *>(QStringLiteral("member-u-bruno"))); }));
    QTest::mouseClick(chip, Qt::LeftButton);
}

// A meeting also needs its start: the pickers' own first choice.
void startAndPerson(QWidget *dialog)
{
    auto *form = qobject_cast<MeetingFormDialog *>(dialog);
    ASSERT_NE(form, nullptr);
    QTest::mouseClick(form->startButton(), Qt::LeftButton);
    drainEvents();
    auto *date = qobject_cast<DatePickerDialog *>(DialogHost::of(form)->topDialog());
    ASSERT_NE(date, nullptr);
    QTest::mouseClick(date->acceptButton(), Qt::LeftButton);
    drainEvents();
    auto *time = qobject_cast<TimePickerDialog *>(DialogHost::of(form)->topDialog());
    ASSERT_NE(time, nullptr);
    QTest::mouseClick(time->acceptButton(), Qt::LeftButton);
    drainEvents();
    choosePerson(form);
}

// The signed-in frame with the client's own screens, in a window that can be narrowed and widened.
struct ResizableFrame
{
    explicit ResizableFrame(int width) : h(true)
    {
        installItemScreens();
        h.server.setFallback([](const RecordedRequest &) { return FakeResponse::json(200, "[]"); });
        h.server.on("GET", "/team/members", FakeResponse::json(200, R"([{"id":"u-bruno","username":"bruno",
            "email":null,"display_name":"Bruno Díaz","role":"employee","status":"active",
            "must_change_password":false,"locked":false}])"));
        for (const char *list : { "/tasks", "/meetings" }) {
            h.server.on("GET", list, [this](const RecordedRequest &) {
                return failLists ? FakeResponse::error(503, "server_unavailable", "Sin conexión con el servicio.")
                                 : FakeResponse::json(200, "[]");
            });
        }
        h.server.on("GET", "/team/settings",
            FakeResponse::json(200, R"({"managers_can_manage_employees":false,"can_manage":true})"));
        home = h.show(new HomeScreen(*h.container, ana()), QSize(width, 800));
        QApplication::setActiveWindow(h.root.get());
        // The assistant's greeting over the shell comes and goes on its own; it is no dialog.
        settle();
        h.container->notifier(assistantControllerProvider)->welcomeFinished();
        settle();
    }
    ~ResizableFrame()
    {
        // The frame goes before its container.
        h.root.reset();
    }
    // Also long enough for the shell swapped out to be deleted, and its screen with it.
    void settle()
    {
        for (int i = 0; i < 2; ++i) {
            h.advance(300ms);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            drainEvents();
        }
        h.container->flushReleases();
    }
    void width(int w)
    {
        h.root->resize(w, 800);
        settle();
    }
    void select(const ShellItem &item)
    {
        h.shell().selectItem(sectionOf(item), item);
        settle();
    }
    QList<QWidget *> dialogs() const { return DialogHost::of(h.root.get())->dialogs(); }
    std::size_t created() const
    {
        return h.server.requestsTo("POST", "/tasks").size() + h.server.requestsTo("POST", "/meetings").size();
    }

    ShellHarness h;
    HomeScreen *home = nullptr;
    bool failLists = false;
};

struct ArrivalCase
{
    const char *item;
    FormFields (*fields)(QWidget *dialog);
    void (*complete)(QWidget *dialog);
    const char *created; // the request's path
    int startWidth;
};

const ArrivalCase arrivalCases[] = {
    { "tasks.new", &fieldsOf<TaskFormDialog>, &choosePerson, "/tasks", 1000 },
    { "tasks.new", &fieldsOf<TaskFormDialog>, &choosePerson, "/tasks", 480 },
    { "meetings.new", &fieldsOf<MeetingFormDialog>, &startAndPerson, "/meetings", 1000 },
    { "meetings.new", &fieldsOf<MeetingFormDialog>, &startAndPerson, "/meetings", 480 },
};

void selectTypeAndCross(const ArrivalCase &c)
{
    ResizableFrame f(c.startWidth);
    ASSERT_EQ(f.home->isDesktop(), c.startWidth >= HomeScreen::desktopWidth);
    const ShellItem &item = requireShellItem(QString::fromLatin1(c.item));
    f.select(item);
    ASSERT_EQ(f.dialogs().size(), 1) << "the selection opens the form";
    QPointer<QWidget> form = f.dialogs().front();
    FormFields fields = c.fields(form);
    ASSERT_NE(fields.title, nullptr) << "the item's own form";
    QTest::keyClicks(fields.title, QStringLiteral("Revision trimestral"));
    fields.description->setFocus();
    QTest::keyClicks(fields.description, QStringLiteral("Con el equipo de ventas"));

    // Twice each way across 640 pixels, starting with the way out of the shell it began in.
    const bool wide = c.startWidth >= HomeScreen::desktopWidth;
    for (int crossing = 0; crossing < 4; ++crossing) {
        const bool toDesktop = (crossing % 2 == 0) != wide;
        SCOPED_TRACE("crossing " + std::to_string(crossing + 1) + (toDesktop ? " to 1000" : " to 639"));
        f.width(toDesktop ? 1000 : 639);
        ASSERT_EQ(f.home->isDesktop(), toDesktop);
        EXPECT_EQ(f.dialogs().size(), 1) << "no second form";
        ASSERT_FALSE(form.isNull()) << "the form being typed in stays open";
        EXPECT_EQ(DialogHost::of(f.h.root.get())->topDialog(), form.data());
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(fields.title->text(), QStringLiteral("Revision trimestral"));
        EXPECT_EQ(fields.description->toPlainText(), QStringLiteral("Con el equipo de ventas"));
        EXPECT_EQ(QApplication::focusWidget(), fields.description) << "typing goes on where it was";
    }

    QTest::mouseClick(fields.cancel, Qt::LeftButton);
    f.settle();
    EXPECT_TRUE(f.dialogs().isEmpty());
    f.width(639);
    f.width(1000);
    EXPECT_TRUE(f.dialogs().isEmpty()) << "a cancelled form does not come back with the next shell";
    EXPECT_EQ(f.h.state().item, &item) << "the selection itself stays";

    // A new selection of the item opens the form again, once; still open on the phone, it saves, and
    // the list's reload failing after that is told although the screen that opened the form is gone.
    f.select(requireShellItem(u"home.overview"));
    f.select(item);
    ASSERT_EQ(f.dialogs().size(), 1);
    form = f.dialogs().front();
    f.width(639);
    ASSERT_EQ(f.dialogs().size(), 1);
    ASSERT_EQ(f.dialogs().front(), form.data());
    fields = c.fields(form);
    QTest::keyClicks(fields.title, QStringLiteral("Cierre del mes"));
    c.complete(form);
    f.failLists = true;
    QTest::mouseClick(fields.save, Qt::LeftButton);
    // Waited for with the clock at rest: the requests' time-outs run on it.
    EXPECT_TRUE(spinUntil([&] { return f.dialogs().isEmpty(); })) << "saved and closed";
    EXPECT_TRUE(spinUntil([&] {
        return SnackBarHost::of(f.h.root.get())->currentMessage() == QStringLiteral("Sin conexión con el servicio.");
    }));
    EXPECT_EQ(f.h.server.requestsTo("POST", c.created).size(), 1u);
    EXPECT_EQ(f.created(), 1u) << "nothing else was created";
}

} // namespace

TEST(ArrivalFormTest, TheFormOpensOncePerSelectionAndOutlivesTheShellSwaps)
{
    for (const ArrivalCase &c : arrivalCases) {
        SCOPED_TRACE(std::string(c.item) + " from " + std::to_string(c.startWidth));
        selectTypeAndCross(c);
    }
}

// A form outlives the screen that opened it only while the signed-in frame lives: the frame going
// (the session ended, the assistant's full window closed) takes it along, and nothing is sent.
TEST(ArrivalFormTest, TheFormGoesWithTheFrame)
{
    for (const char *id : { "tasks.new", "meetings.new" }) {
        SCOPED_TRACE(id);
        ResizableFrame f(1000);
        f.select(requireShellItem(QString::fromLatin1(id)));
        ASSERT_EQ(f.dialogs().size(), 1);
        f.width(639);
        ASSERT_EQ(f.dialogs().size(), 1);
        delete f.home;
        f.settle();
        EXPECT_TRUE(f.dialogs().isEmpty());
        EXPECT_EQ(f.created(), 0u);
    }
}
