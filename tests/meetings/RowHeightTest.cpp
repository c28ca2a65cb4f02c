#include "MeetingsFixture.h"

#include "core/theme/TextStyles.h"
#include "core/widgets/ShapedText.h"
#include "features/meetings/presentation/MeetingTileDelegate.h"

#include <QImage>
#include <QPainter>

using namespace kivo;
using namespace kivo::test;

namespace {

using RowHeightTest = MeetingsTest;

// A card is measured without laying its texts out where they plainly fit on one line: the height
// measured must be the one its painted lines take, at every width, whatever the texts are.
TEST_F(RowHeightTest, ACardIsAsTallAsItsPaintedLinesAtEveryWidth)
{
    const char *titles[] = { "Semanal", "WWWWWWWWWWMMMMMMMMMMWWWWWWWWWWMMMMMMMMMM", "iiiiiiiiiiiiiiiiiiiiiiiiiiiiii",
        "Videollamada con el proveedor de café y revisión de las condiciones del contrato del año que viene",
        "Reunión con Ñandú — ¿qué tal?", "Vale 👍 nos vemos", "  Espacios alrededor  ", "اجتماع الفريق الأسبوعي" };
    const char *names[] = { "Ana Pérez", "María de los Ángeles Fernández-Villaverde y Compañía", "محمد العلي" };
    // Now is 09:00 of Monday 2 March: soon, tomorrow, another day, and cancelled.
    const std::pair<const char *, const char *> moments[]
        = { { "2026-03-02T09:30:00", "scheduled" }, { "2026-03-03T11:00:00", "scheduled" },
              { "2026-03-17T10:00:00", "scheduled" }, { "2026-03-02T09:45:00", "cancelled" } };
    Json list = Json::array();
    int n = 0;
    for (const char *title : titles)
        for (const char *name : names)
            for (const auto &[at, status] : moments) {
                Json m = meetingJson("m-" + std::to_string(n++), title, at, true, nullptr, status);
                m["organizer"]["display_name"] = name;
                list.push_back(m);
            }
    setList(list);
    openLoaded();
    MeetingListView *view = screen->list();
    ASSERT_NE(view, nullptr);
    auto *delegate = qobject_cast<MeetingTileDelegate *>(view->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    const MeetingListModel *model = screen->model();
    ASSERT_EQ(model->rowCount(), n);

    int measured = 0;
    for (int width = 120; width <= 900; width += 5) {
        for (int row = 0; row < model->rowCount(); ++row) {
            QStyleOptionViewItem option;
            option.rect = QRect(0, 0, width, 0);
            const QModelIndex index = model->index(row);
            const int height = delegate->sizeHint(option, index).height();
            QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            option.rect = QRect(0, 0, width, height);
            delegate->paint(&painter, option, index);
            painter.end();
            // Painting measures the lines again and keeps their height when it differs.
            ASSERT_EQ(model->row(row).cachedHeight, height)
                << model->row(row).meeting.title.toStdString() << " by "
                << model->row(row).meeting.organizer.displayName.toStdString() << " at " << width;
            ++measured;
        }
    }
    EXPECT_GT(measured, 0);
}

TEST_F(RowHeightTest, ATitleFitsByTheDelegatesTableAsPlainlyFitsSays)
{
    // The delegate adds up a Latin-1 title's advances from its own table: the answer must be
    // plainlyFits's, at every width, for Latin-1 titles and for the others it hands on.
    const char *titles[] = { "Semanal", "WWWWWWWWWWMMMMMMMMMMWWWWWWWWWWMMMMMMMMMM", "iiiiiiiiiiiiiiiiiiiiiiiiiiiiii",
        "Videollamada con el proveedor de café y revisión de las condiciones del contrato del año que viene (1234)",
        "Reunión con Ñandú — ¿qué tal?", "Reunión con Ñandú, ¿qué tal? ÆØÅ æøå ß ÿ ¡olé! «sí» ±½", "Vale 👍 nos vemos",
        "  Espacios alrededor  ", "Tab\tdentro", "a\u00A0b", "اجتماع الفريق الأسبوعي", "fi ffi fl AV To", "" };
    setList(Json::array({ meetingJson("m-1", "Semanal", "2026-03-03T11:00:00") }));
    openLoaded();
    MeetingListView *view = screen->list();
    ASSERT_NE(view, nullptr);
    auto *delegate = qobject_cast<MeetingTileDelegate *>(view->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    const QFont font = textStyle(TextStyle::bodyLarge);
    int fits = 0;
    for (const char *title : titles) {
        SCOPED_TRACE(title);
        const QString text = QString::fromUtf8(title);
        for (qreal column = 10; column <= 1200; column += 0.5) {
            const bool expected = plainlyFits(text, font, column);
            ASSERT_EQ(delegate->titlePlainlyFits(text, column), expected) << "at " << column;
            fits += expected;
        }
    }
    EXPECT_GT(fits, 0);
}

} // namespace
