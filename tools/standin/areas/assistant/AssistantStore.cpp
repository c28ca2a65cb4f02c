#include "AssistantStore.h"

#include "areas/teamwork/TeamworkStore.h"

namespace kivo::standin {

namespace {

using Status = QHttpServerResponse::StatusCode;

QString firstOfNextMonth()
{
    const QDate today = QDate::currentDate();
    return QDate(today.year(), today.month(), 1).addMonths(1).toString(Qt::ISODate);
}

StoredConversation conversation(const QString &id, const QString &title,
    std::vector<std::pair<bool, QString>> turns, const QDateTime &last)
{
    StoredConversation c { id, title, last, {} };
    QDateTime at = last.addSecs(-60 * qint64(turns.size()));
    for (auto &[fromUser, text] : turns) {
        at = at.addSecs(60);
        c.messages.push_back(StoredMessage { fromUser, std::move(text), at });
    }
    return c;
}

// The pattern with %1, %2 and %3 replaced; a pattern may leave any of them out (QString::arg would
// warn on every one it finds missing).
QString filled(const char *pattern, const QString &product, const QString &customer, const QString &units)
{
    return QString::fromUtf8(pattern)
        .replace(QLatin1String("%1"), product)
        .replace(QLatin1String("%2"), customer)
        .replace(QLatin1String("%3"), units);
}

// The owner's long conversation: a season of orders talked through with the assistant, 1,000
// messages of varied length so that the thread wraps differently from row to row.
StoredConversation ordersConversation(const QDateTime &last)
{
    static const char *const products[] = { "pan de masa madre", "croissants de mantequilla",
        "tartas de queso", "barras rústicas", "galletas de avena", "empanadas gallegas", "roscones",
        "magdalenas de limón", "pan de centeno", "ensaimadas" };
    static const char *const customers[] = { "el colegio San Jorge", "la cafetería Aroma", "el hotel Miramar",
        "la señora Pilar", "el restaurante La Huerta", "la guardería Osito", "el bar del mercado" };
    static const char *const questions[] = {
        "¿Cuántos %1 me pidió %2 la semana pasada?",
        "Apunta que %2 quiere %1 para el viernes.",
        "¿Me da tiempo a hornear %1 para %2 antes de las nueve?",
        "Resume lo que hablamos sobre %1.",
        "¿Qué harina conviene para %1 si %2 los quiere más esponjosos y con menos azúcar, sin que se nos "
        "disparen los costes del mes?",
    };
    static const char *const answers[] = {
        "Según lo que me contaste, %2 se llevó %3 unidades de %1.",
        "Anotado: %2 quiere %1 para el viernes. Si quieres te lo recuerdo el jueves por la tarde.",
        "Sí, si empiezas a las seis y media tienes margen: la fermentación de %1 lleva unas dos horas y el "
        "horneado otros veinte minutos.",
        "Hablamos de subir un poco la hidratación de %1, de probar un horneado más largo y de avisar a %2 "
        "cuando la nueva receta esté lista. Quedó pendiente calcular el coste por unidad.",
        "Para %1 más esponjosos te iría bien una harina de media fuerza, con algo más de reposo en frío. "
        "Reducir el azúcar un diez por ciento apenas cambia el coste y %2 lo notará en la textura.",
    };
    StoredConversation c { QStringLiteral("conv-pedidos"), QStringLiteral("Pedidos del obrador"), last, {} };
    QDateTime at = last.addSecs(-90 * 1000);
    for (int i = 0; i < 500; ++i) {
        const QString product = QString::fromUtf8(products[i % std::size(products)]);
        const QString customer = QString::fromUtf8(customers[(i / 3) % std::size(customers)]);
        const int shape = (i * 7) % int(std::size(questions));
        at = at.addSecs(90);
        const QString units = QString::number(12 + (i * 5) % 40);
        c.messages.push_back(StoredMessage { true, filled(questions[shape], product, customer, units), at });
        at = at.addSecs(90);
        c.messages.push_back(StoredMessage { false, filled(answers[shape], product, customer, units), at });
    }
    return c;
}

void seed(AssistantStore &s, StandinService &svc)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QString renews = firstOfNextMonth();
    for (const SampleAccount &a : svc.accounts()) {
        AssistantAccountState &state = s.accounts[a.id];
        state.configured = a.experience != QLatin1String("employee");
        const QString workspace = workspaceOf(a);
        if (a.experience == QLatin1String("platform") || s.usage.count(workspace))
            continue;
        s.settings[workspace] = AssistantSettings {};
        if (workspace.startsWith(QLatin1String("company:")))
            s.usage[workspace] = AssistantUsageRecord { 182400, 500000, 214, QStringLiteral("Pyme"),
                QStringLiteral("pyme"), QStringLiteral("company"), true, renews };
        else if (a.id == QLatin1String("u-elena"))
            s.usage[workspace] = AssistantUsageRecord { 100000, 100000, 96, QStringLiteral("Personal"),
                QStringLiteral("personal"), QStringLiteral("personal"), false, renews };
        else
            s.usage[workspace] = AssistantUsageRecord { 1200, 20000, 4, QStringLiteral("Prueba gratuita"),
                QStringLiteral("prueba"), QStringLiteral("personal"), true, renews };
    }

    auto &ana = s.accounts[QStringLiteral("u-ana")].conversations;
    ana.push_back(ordersConversation(now.addSecs(-3600)));
    ana.push_back(
        conversation(QStringLiteral("conv-vitrina"), QStringLiteral("Ideas para la vitrina de primavera"),
            { { true, QStringLiteral("Dame tres ideas para la vitrina de primavera.") },
                { false,
                    QStringLiteral(
                        "1. Tartas de fresa en la parte alta, a la vista desde la calle.\n2. Una cesta de "
                        "panes de semillas con flores secas.\n3. Carteles pequeños con el precio y el "
                        "origen de la harina.") },
                { true, QStringLiteral("Me gusta la segunda. ¿Qué flores aguantan más?") },
                { false,
                    QStringLiteral(
                        "La lavanda y la espiga de trigo secas aguantan semanas y no sueltan polen.") } },
            now.addDays(-1)));
    ana.push_back(conversation(QStringLiteral("conv-semana"), QStringLiteral("Resumen de la semana"),
        { { true, QStringLiteral("¿Cómo ha ido la semana?") },
            { false,
                QStringLiteral("Cerraste 6 tareas, tuviste 3 reuniones y quedan 2 facturas por revisar.") } },
        now.addDays(-3)));
    s.accounts[QStringLiteral("u-bruno")].conversations.push_back(conversation(QStringLiteral("conv-turnos"),
        QStringLiteral("Turnos del sábado"),
        { { true, QStringLiteral("¿Quién entra el sábado a las siete?") },
            { false, QStringLiteral("Según el cuadrante, entráis Carla y tú; Fabio entra a las nueve.") } },
        now.addDays(-2)));
    s.accounts[QStringLiteral("u-elena")].conversations.push_back(
        conversation(QStringLiteral("conv-flores"), QStringLiteral("Presupuesto de la floristería"),
            { { true, QStringLiteral("Ayúdame a redactar el presupuesto para la floristería.") },
                { false,
                    QStringLiteral("Claro. Empieza por el diseño de la web: 450 €, y el mantenimiento "
                                   "mensual: 35 €.") } },
            now.addDays(-5)));
}

} // namespace

StoredConversation *AssistantStore::conversation(const SampleAccount &a, const QString &id)
{
    for (StoredConversation &c : of(a).conversations)
        if (c.id == id)
            return &c;
    return nullptr;
}

AssistantStore &assistantStore(StandinService &svc)
{
    static AssistantStore store;
    static bool seeded = false;
    if (!seeded) {
        seeded = true;
        seed(store, svc);
    }
    return store;
}

bool canConfigure(const SampleAccount &a)
{
    return a.space == QLatin1String("company") && a.role == QLatin1String("owner");
}

AssistantUsageRecord *usageOf(StandinService &svc, const SampleAccount &a)
{
    AssistantStore &s = assistantStore(svc);
    if (!s.of(a).configured)
        return nullptr;
    const auto it = s.usage.find(workspaceOf(a));
    return it == s.usage.end() ? nullptr : &it->second;
}

std::optional<QString> unavailableReason(StandinService &svc, const SampleAccount &a)
{
    AssistantStore &s = assistantStore(svc);
    if (!s.of(a).configured)
        return QStringLiteral("not_configured");
    const auto settings = s.settings.find(workspaceOf(a));
    if (settings != s.settings.end() && !settings->second.assistantEnabled)
        return QStringLiteral("disabled");
    const AssistantUsageRecord *usage = usageOf(svc, a);
    if (usage && usage->tokensUsed >= usage->tokenLimit)
        return QStringLiteral("limit_reached");
    return std::nullopt;
}

const std::map<QString, Refusal> &refusals()
{
    static const std::map<QString, Refusal> table {
        { QStringLiteral("assistant_limit_reached"),
            { Status::PaymentRequired,
                QStringLiteral("Alcanzaste el límite mensual del asistente de tu plan. Mejora tu plan para "
                               "seguir preguntando.") } },
        { QStringLiteral("assistant_daily_limit"),
            { Status::TooManyRequests,
                QStringLiteral("Alcanzaste el límite diario de preguntas. Vuelve a intentarlo mañana.") } },
        { QStringLiteral("assistant_suspended"),
            { Status::Forbidden,
                QStringLiteral("El asistente está suspendido en tu cuenta. Escríbenos para reactivarlo.") } },
        { QStringLiteral("assistant_concurrent_limit"),
            { Status::TooManyRequests,
                QStringLiteral("Ya hay otra pregunta en curso en tu empresa. Espera a que termine.") } },
        { QStringLiteral("assistant_rate_limited"),
            { Status::TooManyRequests,
                QStringLiteral("Vas muy rápido. Espera unos segundos y vuelve a preguntar.") } },
        { QStringLiteral("assistant_disabled"),
            { Status::Forbidden, QStringLiteral("Tu empresa tiene desactivado el asistente.") } },
        { QStringLiteral("plan_feature_unavailable"),
            { Status::Forbidden,
                QStringLiteral("La inteligencia artificial de KIVO está pendiente de activación en tu "
                               "cuenta.") } },
    };
    return table;
}

} // namespace kivo::standin
