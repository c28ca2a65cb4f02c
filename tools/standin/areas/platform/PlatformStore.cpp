/*
 * Keeps the platform's accounts and plans in memory, starting from sample data. A single store
 * serves the whole process: platform() seeds it on first use, and later changes last until the
 * process ends. The sample logos are real PNG files built byte by byte, with drawnLogo making the
 * pixels, chunk framing them and crc32 closing each frame. membersOf joins a company's own people
 * with the service's accounts and the teamwork store's status and locks. Handlers call
 * refuseUnlessAdmin before they touch the store.
 */
#include "PlatformStore.h"

#include "areas/teamwork/TeamworkStore.h"

#include <QRandomGenerator>
#include <QtEndian>

#include <array>
#include <cmath>

namespace kivo::standin {

namespace {

// The CRC-32 that PNG requires, worked out a byte at a time from a table built on first use.
// Starting from all ones and inverting the result are part of that definition; without either,
// image readers would reject the chunks.
quint32 crc32(const QByteArray &bytes)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t {};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 c = 0xFFFFFFFFu;
    for (char b : bytes)
        c = table[(c ^ quint8(b)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Appends one PNG chunk: length, type, data, checksum. The length counts the data alone, while the
// checksum covers type and data. Both numbers are big-endian, so the 13 bytes of IHDR give 00 00
// 00 0D.
void chunk(QByteArray &png, const char *type, const QByteArray &data)
{
    char length[4];
    qToBigEndian(quint32(data.size()), length);
    png.append(length, 4);
    const QByteArray body = QByteArray(type) + data;
    png.append(body);
    char crc[4];
    qToBigEndian(crc32(body), crc);
    png.append(crc, 4);
}

struct Rgb
{
    int r, g, b;
};

// A 96 × 96 logo of our own: a disc on a rounded square, with a smaller disc inside.
QByteArray drawnLogo(Rgb background, Rgb disc, Rgb inner)
{
    const int size = 96;
    QByteArray raw;
    // Each row takes one filter byte and four bytes per pixel: 96 × (1 + 384) = 36960 bytes in
    // all.
    raw.reserve(size * (1 + size * 4));
    for (int y = 0; y < size; ++y) {
        raw.append(char(0)); // no filter
        for (int x = 0; x < size; ++x) {
            // Measures from the pixel's middle, so the offsets run evenly from -47.5 to 47.5 and
            // the drawing is symmetrical.
            const double dx = x - size / 2.0 + 0.5, dy = y - size / 2.0 + 0.5;
            const double d = std::sqrt(dx * dx + dy * dy);
            // Corners are rounded with radius 12 around points 36 from the centre. Pixel (0, 0) is
            // 11.5 beyond on both axes, a distance of about 16.3, so it is transparent; pixel (4,
            // 4), at about 10.6, is kept.
            const bool corner = (std::abs(dx) > 36 && std::abs(dy) > 36)
                && std::hypot(std::abs(dx) - 36, std::abs(dy) - 36) > 12;
            Rgb c = d < 16 ? inner : d < 34 ? disc : background;
            raw.append(char(c.r)).append(char(c.g)).append(char(c.b)).append(char(corner ? 0 : 255));
        }
    }
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    // The last three bytes stay zero, which in PNG means the standard compression and filter
    // methods and no interlacing.
    QByteArray header(13, '\0');
    qToBigEndian(quint32(size), header.data());
    qToBigEndian(quint32(size), header.data() + 4);
    header[8] = 8; // bits per sample
    header[9] = 6; // RGBA
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", qCompress(raw, 9).mid(4)); // qCompress puts a length before the zlib stream
    chunk(png, "IEND", QByteArray());
    return png;
}

// A null email becomes a JSON null; the test is needed because a JSON string cannot be built from
// a null pointer.
Json member(const QString &id, const char *username, const char *email, const char *name, const char *role,
    const char *status = "active")
{
    return Json { { "id", text(id) }, { "username", username }, { "email", email ? Json(email) : Json(nullptr) },
        { "display_name", name }, { "role", role }, { "status", status }, { "must_change_password", false },
        { "locked", false } };
}

// The price keeps the JSON type it was passed with, and a null price leaves the key out
// altogether. The remaining limits are the same for all seeded plans.
Json plan(const char *code, const char *label, const char *kind, Json price, qint64 tokens, int tier, int members)
{
    Json p { { "code", code }, { "label", label }, { "kind", kind } };
    if (!price.is_null())
        p["price_usd"] = std::move(price);
    p["monthly_tokens"] = tokens;
    p["monthly_budget_usd"] = "25.00";
    p["max_tier"] = tier;
    p["per_minute"] = 20;
    p["per_day"] = 500;
    p["concurrent"] = 2;
    p["web_searches"] = 100;
    p["documents"] = 50;
    p["file_analyses"] = 30;
    p["voice_minutes"] = 60;
    p["automations"] = 5;
    p["max_members"] = members;
    return p;
}

void seed(PlatformStore &s)
{
    // With sampleTeam set, the people come from the service's accounts whose company name equals
    // this one, so changing the name here alone would empty the team.
    PlatformStore::Company torres;
    torres.id = QStringLiteral("co-torres");
    torres.name = QStringLiteral("Panadería Torres");
    torres.code = QStringLiteral("PAN-TORRES");
    torres.plan = QStringLiteral("profesional");
    torres.sampleTeam = true;
    torres.logo = drawnLogo({ 250, 236, 214 }, { 176, 110, 60 }, { 232, 180, 110 });
    torres.tokens = 1284500;
    torres.requests = 1830;
    torres.errors = 3;
    torres.cost = 4.8125;
    s.companies.push_back(torres);

    PlatformStore::Company rio;
    rio.id = QStringLiteral("co-rio");
    rio.name = QStringLiteral("Taller Río");
    rio.code = QStringLiteral("TALLER-RIO");
    rio.plan = QStringLiteral("basico");
    rio.aiStatus = QStringLiteral("suspended");
    rio.members = { member(QStringLiteral("u-ramon"), "rrio", "ramon@tallerrio.example", "Ramón Río", "owner"),
        member(QStringLiteral("u-iker"), "isoto", nullptr, "Iker Soto", "employee"),
        member(QStringLiteral("u-nuria"), "nsanz", "nuria@tallerrio.example", "Nuria Sanz", "manager", "disabled") };
    rio.tokens = 98000;
    rio.requests = 240;
    rio.cost = 0.3675;
    s.companies.push_back(rio);

    PlatformStore::Company luna;
    luna.id = QStringLiteral("co-luna");
    luna.name = QStringLiteral("Floristería Luna");
    luna.code = QStringLiteral("FLOR-LUNA");
    luna.plan = QStringLiteral("empresa");
    luna.members = { member(QStringLiteral("u-luna"), "lvidal", "luna@floristerialuna.example", "Luna Vidal", "owner"),
        member(QStringLiteral("u-marisa"), "mcano", "marisa@floristerialuna.example", "Marisa Cano", "manager"),
        member(QStringLiteral("u-teo"), "tgil", nullptr, "Teo Gil", "employee") };
    luna.logo = drawnLogo({ 226, 244, 232 }, { 60, 140, 90 }, { 250, 210, 230 });
    luna.tokens = 412300;
    luna.requests = 655;
    luna.errors = 1;
    luna.cost = 1.5462;
    s.companies.push_back(luna);

    // Not listed, so the company routes do not show this account, while the AI overview still
    // counts it.
    PlatformStore::Company elena;
    elena.id = QStringLiteral("u-elena");
    elena.name = QStringLiteral("Elena Martín");
    elena.code = QStringLiteral("PER-ELENA");
    elena.kind = QStringLiteral("personal");
    elena.plan = QStringLiteral("personal");
    elena.listed = false;
    elena.tokens = 56000;
    elena.requests = 120;
    elena.cost = 0.0031;
    s.companies.push_back(elena);

    // Prices as the service writes them: a text, an integer and a real.
    s.plans = {
        plan("basico", "Básico", "company", "9.90", 500000, 1, 5),
        plan("profesional", "Profesional", "company", 10, 2000000, 2, 15),
        plan("empresa", "Empresa", "company", 10.0, 5000000, 3, 50),
        plan("personal", "Personal", "personal", nullptr, 200000, 1, 1),
        plan("personal-plus", "Personal Plus", "personal", "4.50", 800000, 2, 1),
    };
    // The index means "empresa", the third plan above, so a change in their order would mark
    // another one. The other plans have no "active" key until one is saved through the plan
    // editor.
    s.plans[2]["active"] = false;
}

} // namespace

// Finds hidden accounts as well; callers that must not show them test listed themselves. The
// pointer leads into the store, so writes through it are lasting, and it is null for an unknown
// id.
PlatformStore::Company *PlatformStore::company(const QString &id)
{
    for (Company &c : companies)
        if (c.id == id)
            return &c;
    return nullptr;
}

// The service argument is not used: whichever service is passed, the same store comes back.
PlatformStore &platform(StandinService &)
{
    static PlatformStore store;
    static bool seeded = false;
    if (!seeded) {
        seeded = true;
        seed(store);
    }
    return store;
}

// An empty result means the caller may go on. An unknown caller is told to sign in, while a known
// one without the platform experience gets a 403.
std::optional<QHttpServerResponse> refuseUnlessAdmin(StandinService &svc, const QHttpServerRequest &req)
{
    const SampleAccount *a = svc.caller(req);
    if (!a)
        return StandinService::notAuthenticated();
    if (a->experience != QLatin1String("platform"))
        return StandinService::error(QHttpServerResponse::StatusCode::Forbidden, QStringLiteral("forbidden"),
            QStringLiteral("Solo la administración de la plataforma puede ver esto."));
    return std::nullopt;
}

// The result is a copy, so editing it changes nothing in the store; changes must go through the
// company's own list, the account or the teamwork store.
Json membersOf(StandinService &svc, const PlatformStore::Company &company)
{
    if (!company.sampleTeam)
        return Json(company.members);
    TeamworkStore &t = teamwork(svc);
    Json list = Json::array();
    for (const SampleAccount &a : svc.accounts()) {
        // The same person's company name is not enough: accounts whose space is not "company" are
        // left out too.
        if (a.companyName != company.name || a.space != QLatin1String("company"))
            continue;
        list.push_back(Json { { "id", text(a.id) }, { "username", text(a.username) },
            { "email", a.email.isEmpty() ? Json(nullptr) : Json(text(a.email)) },
            { "display_name", text(a.displayName) }, { "role", text(a.role) },
            { "status", text(t.status.count(a.id) ? t.status[a.id] : QStringLiteral("active")) },
            { "must_change_password", a.mustChangePassword }, { "locked", t.locked.count(a.id) > 0 } });
    }
    // People added through the platform follow the accounts, so a sample team can hold both kinds.
    for (const Json &m : company.members)
        list.push_back(m);
    return list;
}

// Gives texts such as "Kivo-4821-hkwz". The alphabet leaves out i, l and o, which are easily
// misread. Subtracting 1 from sizeof drops the closing zero byte, so the index runs from 0 to 22;
// the number's upper bound is exclusive, so it runs from 1000 to 9998.
QString temporaryPasswordText()
{
    static const char letters[] = "abcdefghjkmnpqrstuvwxyz";
    QString tail;
    for (int i = 0; i < 4; ++i)
        tail += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof(letters) - 1))]);
    return QStringLiteral("Kivo-%1-%2").arg(QRandomGenerator::global()->bounded(1000, 9999)).arg(tail);
}

} // namespace kivo::standin
