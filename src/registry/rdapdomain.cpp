#include "rdapdomain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Status values are short words ("client hold"); more of them or longer ones than this are not status values.
constexpr int kMaxStatuses = 32;
constexpr int kMaxStatusLength = 64;
// A registrar's name is a company's name; a host name has at most 253 characters; no domain has 32 name servers.
constexpr int kMaxRegistrarLength = 200;
constexpr int kMaxNameServers = 32;
constexpr int kMaxHostLength = 253;

QString bounded(const QJsonValue &value, int maxLength)
{
    const QString text = value.toString().simplified();
    return text.size() <= maxLength ? text : QString();
}

// RFC 3339 as RDAP writes it ("2026-05-01T12:00:00Z", with fractions of a second or an offset), in UTC; invalid
// when the text is none.
QDateTime readDate(const QJsonValue &value)
{
    const QString text = value.toString().trimmed();
    if (text.isEmpty() || text.size() > 40)
        return {};
    QDateTime date = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!date.isValid())
        date = QDateTime::fromString(text, Qt::ISODate);
    return date.isValid() ? date.toUTC() : QDateTime();
}

// The "fn" of a jCard (RFC 7095): ["vcard", [["version", {}, "text", "4.0"], ["fn", {}, "text", "Name"], ...]].
QString formattedName(const QJsonValue &vcardArray)
{
    const QJsonArray card = vcardArray.toArray();
    if (card.size() < 2 || card.at(0).toString() != QLatin1String("vcard"))
        return {};
    for (const QJsonValue &property : card.at(1).toArray()) {
        const QJsonArray fields = property.toArray();
        if (fields.size() >= 4 && fields.at(0).toString() == QLatin1String("fn"))
            return bounded(fields.at(3), kMaxRegistrarLength);
    }
    return {};
}

bool hasRole(const QJsonObject &entity, QLatin1String role)
{
    const QJsonArray roles = entity.value(QLatin1String("roles")).toArray();
    return std::any_of(roles.begin(), roles.end(),
                       [role](const QJsonValue &value) { return value.toString().compare(role, Qt::CaseInsensitive) == 0; });
}

} // namespace

std::optional<RegistryAnswer> readDomainObject(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    if (object.value(QLatin1String("objectClassName")).toString() != QLatin1String("domain"))
        return std::nullopt;

    RegistryAnswer answer;
    answer.kind = RegistryAnswer::Registered;
    answer.reason = RegistryAnswer::NoReason;
    for (const QJsonValue &value : object.value(QLatin1String("status")).toArray()) {
        const QString status = bounded(value, kMaxStatusLength);
        if (!status.isEmpty() && answer.statuses.size() < kMaxStatuses)
            answer.statuses.append(status);
    }
    for (const QJsonValue &value : object.value(QLatin1String("events")).toArray()) {
        const QJsonObject event = value.toObject();
        const QString action = event.value(QLatin1String("eventAction")).toString().toLower();
        QDateTime *target = action == QLatin1String("registration")   ? &answer.registeredAt
                            : action == QLatin1String("expiration")   ? &answer.expiresAt
                            : action == QLatin1String("last changed") ? &answer.lastChangedAt
                                                                      : nullptr;
        // The first event of an action counts; a registry that repeats one does not get to overwrite it.
        if (target && !target->isValid())
            *target = readDate(event.value(QLatin1String("eventDate")));
    }
    // Of the entities only the registrar, and of it only its name: the registrant and every other contact are read
    // past, never copied.
    for (const QJsonValue &value : object.value(QLatin1String("entities")).toArray()) {
        const QJsonObject entity = value.toObject();
        if (!hasRole(entity, QLatin1String("registrar")))
            continue;
        answer.registrar = formattedName(entity.value(QLatin1String("vcardArray")));
        if (!answer.registrar.isEmpty())
            break;
    }
    for (const QJsonValue &value : object.value(QLatin1String("nameservers")).toArray()) {
        const QString host = bounded(value.toObject().value(QLatin1String("ldhName")), kMaxHostLength).toLower();
        if (!host.isEmpty() && !answer.nameServers.contains(host) && answer.nameServers.size() < kMaxNameServers)
            answer.nameServers.append(host);
    }
    return answer;
}
