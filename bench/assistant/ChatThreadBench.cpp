// Opening the owner's 1,000-message conversation: reading the stored messages and laying out the
// home layout's thread at 680 px, against building and laying out a bare column of 1,000
// word-wrapped plain labels with the same texts in the same kind of scroll area.
// bench/ratio bench_chat_thread BM_OpenConversation BM_BareLabelColumn 2
#include "core/json/Json.h"
#include "core/state/ProviderContainer.h"
#include "core/theme/AppTheme.h"
#include "core/theme/TextStyles.h"
#include "features/assistant/data/AssistantChat.h"
#include "features/assistant/presentation/ChatBubbleColumn.h"
#include "features/assistant/presentation/ChatSection.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <memory>

using namespace kivo;

namespace {

// Turns one fixed conversation, held as JSON bytes, into widgets in two ways and times each. The
// bytes are made on the first call of answer() and kept. StoredChat parses them anew for each
// section that opens, while the label benchmark parses them once before its loop and keeps only
// the texts. Both loops show their window through layOut(), check that the result is tall enough,
// and destroy it with the timer paused, so a change to the texts or the width reaches both sides
// of the comparison.
constexpr int threadWidth = 680;
// Must stay even: the messages are made in pairs, so 1001 would give 500 pairs, 1000 messages, and
// the bubble count check would fail.
constexpr int messageCount = 1000;

// The answer the service gives for the owner's long conversation: questions and answers of varied
// length, so that the thread wraps differently from row to row.
const QByteArray &answer()
{
    static const QByteArray bytes = [] {
        const char *products[] = { "pan de masa madre", "croissants de mantequilla", "tartas de queso",
            "barras rústicas", "galletas de avena", "empanadas gallegas", "roscones" };
        const char *customers[] = { "el colegio San Jorge", "la cafetería Aroma", "el hotel Miramar",
            "la señora Pilar", "el restaurante La Huerta" };
        const char *questions[] = { "¿Cuántos %1 me pidió %2 la semana pasada?",
            "Apunta que %2 quiere %1 para el viernes.",
            "¿Me da tiempo a hornear %1 para %2 antes de las nueve?", "Resume lo que hablamos sobre %1.",
            "¿Qué harina conviene para %1 si %2 los quiere más esponjosos y con menos azúcar, sin que se nos "
            "disparen los costes del mes?" };
        const char *answers[] = { "Según lo que me contaste, %2 se llevó %3 unidades de %1.",
            "Anotado: %2 quiere %1 para el viernes. Si quieres te lo recuerdo el jueves por la tarde.",
            "Sí, si empiezas a las seis y media tienes margen: la fermentación de %1 lleva unas dos horas "
            "y el horneado otros veinte minutos.",
            "Hablamos de subir un poco la hidratación de %1, de probar un horneado más largo y de avisar "
            "a %2 cuando la nueva receta esté lista. Quedó pendiente calcular el coste por unidad.",
            "Para %1 más esponjosos te iría bien una harina de media fuerza, con algo más de reposo en frío. "
            "Reducir el azúcar un diez por ciento apenas cambia el coste y %2 lo notará en la textura." };
        Json list = Json::array();
        for (int i = 0; i < messageCount / 2; ++i) {
            // The three indexes run at different paces, so texts repeat late. For i = 10 the
            // product is 10 % 7 = 3 (barras rústicas), the customer (10 / 3) % 5 = 3 (la señora
            // Pilar) and the shape 70 % 5 = 0, with 12 + 50 % 40 = 22 units in the answer.
            const QString product = QString::fromUtf8(products[i % 7]);
            const QString customer = QString::fromUtf8(customers[(i / 3) % 5]);
            // One index picks both the question and its answer, so the two arrays must keep the
            // same length and order. The modulus has to follow when a shape is added.
            const int shape = (i * 7) % 5;
            list.push_back({ { "role", "user" },
                { "text", QString::fromUtf8(questions[shape]).arg(product, customer).toStdString() } });
            list.push_back({ { "role", "assistant" },
                { "text",
                    QString::fromUtf8(answers[shape])
                        .arg(product, customer, QString::number(12 + (i * 5) % 40))
                        .toStdString() } });
        }
        return encodeJson(list);
    }();
    return bytes;
}

// The chat client with the stored conversation at hand: every open reads the answer again.
class StoredChat final : public AssistantChat
{
public:
    QCoro::Task<std::vector<ChatConversation>> conversations() const override { co_return {}; }
    // Ignores the id and parses on each call, so the cost of reading the JSON falls inside the
    // timed part of opening a section.
    QCoro::Task<std::vector<AssistantChatMessage>> messages(QString) const override
    {
        co_return AssistantChatMessage::listFromJson(parseJson(answer()));
    }
    QCoro::Task<ChatReply> ask(ChatRequest) const override { co_return ChatReply {}; }
    QCoro::Task<QString> confirm(QString) const override { co_return QString(); }
    QCoro::Task<> cancel(QString) const override { co_return; }
    QCoro::Task<> remove(QString) const override { co_return; }
    QCoro::Task<> removeAll() const override { co_return; }
};

// Shows the window at the thread's width and lets every pending layout and resize happen.
void layOut(QWidget *window)
{
    // The size is set before the window is shown, so the first layout already wraps at the final
    // width.
    window->resize(threadWidth, 800);
    window->show();
    // A null receiver delivers the waiting layout requests of all widgets, nested ones included.
    // The resizes and paints they cause are left to processEvents.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
}

void BM_OpenConversation(benchmark::State &state)
{
    ProviderContainer container({ overrideWithValue(
        assistantChatProvider, std::shared_ptr<AssistantChat>(std::make_shared<StoredChat>())) });
    for (auto _ : state) {
        // Built anew in each round, because the section takes the options by move.
        ChatSectionOptions options;
        options.conversationId = QStringLiteral("conv-pedidos");
        // Both factories return empty widgets, so the home content adds next to nothing to the
        // time of the thread.
        options.home
            = HomeChatContent { [](bool, bool) { return new QWidget(); }, [] { return new QWidget(); } };
        auto section = std::make_unique<ChatSection>(container, std::move(options));
        AppTheme::light().applyTo(section.get());
        layOut(section.get());
        // Guards against timing an empty or half-loaded thread: all 1000 bubbles must exist and
        // the thread must reach 1000 * 20 = 20000 px.
        if (section->bubbles().size() != messageCount || section->thread()->height() < messageCount * 20)
            state.SkipWithError("the thread was not laid out");
        benchmark::DoNotOptimize(section->thread()->height());
        // Destroying the widgets is kept out of the figure. Without the explicit reset the section
        // would die at the end of the loop body, with the timer running.
        state.PauseTiming();
        section.reset();
        state.ResumeTiming();
    }
}

void BM_BareLabelColumn(benchmark::State &state)
{
    std::vector<QString> texts;
    for (const AssistantChatMessage &m : AssistantChatMessage::listFromJson(parseJson(answer())))
        texts.push_back(m.text);
    const QFont font = textStyle(TextStyle::bodySmall);
    for (auto _ : state) {
        auto area = std::make_unique<QScrollArea>();
        // Lets the scroll area give the column the width of its viewport, which the labels need in
        // order to wrap as they would in a thread.
        area->setWidgetResizable(true);
        AppTheme::light().applyTo(area.get());
        auto *column = new QWidget();
        auto *layout = new QVBoxLayout(column);
        layout->setSpacing(ChatBubbleColumn::spacing);
        for (const QString &t : texts) {
            auto *label = new QLabel(t, column);
            // With the default format QLabel first examines each text for rich text; plain text
            // skips that work.
            label->setTextFormat(Qt::PlainText);
            label->setWordWrap(true);
            label->setFont(font);
            label->setMaximumWidth(ChatBubbleColumn::maxBubbleWidth);
            layout->addWidget(label);
        }
        // The area takes ownership of the column, and the column already owns its labels, so
        // resetting the area frees the whole tree.
        area->setWidget(column);
        layOut(area.get());
        if (column->height() < messageCount * 20)
            state.SkipWithError("the column was not laid out");
        benchmark::DoNotOptimize(column->height());
        state.PauseTiming();
        area.reset();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_OpenConversation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareLabelColumn)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Has to come before the QApplication, which picks its platform plugin on construction. A
    // value already set in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Takes the arguments Qt knows out of argv, so the benchmark library parses what is left.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
