#include "platform/UserDefaults.h"

#include "platform/SeamRegistry.h"

#include <QRegularExpression>

#include <cmath>

namespace lumavert {
namespace {

constexpr auto kStandardDomain = "ai.lumavert.mac";

// A domain that holds nothing and keeps nothing, registered defaults included.
class NoUserDefaults final : public UserDefaults
{
public:
    std::optional<QVariant> object(const QString&) const override { return std::nullopt; }
    void set(const QString&, const QVariant&) override { }
    void remove(const QString&) override { }
    void registerDefaults(const QVariantMap&) override { }
    QVariantMap storedValues() const override { return {}; }
};

class NoUserDefaultsBackend final : public UserDefaultsBackend
{
public:
    std::shared_ptr<UserDefaults> open(const QString&) override { return m_domain; }
    bool hasDomain(const QString&) const override { return false; }
    void removeDomain(const QString&) override { }

private:
    const std::shared_ptr<UserDefaults> m_domain = std::make_shared<NoUserDefaults>();
};

SeamRegistry<UserDefaultsBackend>& registry()
{
    static SeamRegistry<UserDefaultsBackend> registry(
        "UserDefaultsBackend", std::make_shared<NoUserDefaultsBackend>());
    return registry;
}

} // namespace

void UserDefaultsBackend::install(std::shared_ptr<UserDefaultsBackend> backend)
{
    registry().install(std::move(backend));
}

std::shared_ptr<UserDefaultsBackend> UserDefaultsBackend::current()
{
    return registry().current();
}

std::shared_ptr<UserDefaults> UserDefaults::standard()
{
    return UserDefaultsBackend::current()->open(QString::fromLatin1(kStandardDomain));
}

std::shared_ptr<UserDefaults> UserDefaults::suite(const QString& name)
{
    if (!isValidDomainName(name))
        return nullptr;
    return UserDefaultsBackend::current()->open(name);
}

std::optional<QVariantMap> UserDefaults::persistentDomain(const QString& name)
{
    auto backend = UserDefaultsBackend::current();
    if (!isValidDomainName(name) || !backend->hasDomain(name))
        return std::nullopt;
    return backend->open(name)->storedValues();
}

void UserDefaults::removePersistentDomain(const QString& name)
{
    if (isValidDomainName(name))
        UserDefaultsBackend::current()->removeDomain(name);
}

bool UserDefaults::isValidDomainName(const QString& name)
{
    // Domain names become file names: no separators, no leading dot.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-][A-Za-z0-9._-]{0,199}$"));
    return pattern.match(name).hasMatch();
}

QVariant UserDefaults::normalized(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return QVariant::fromValue<qint64>(value.toLongLong());
    case QMetaType::ULongLong:
        return QVariant::fromValue<qint64>(qint64(value.toULongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QByteArray:
        return value.toByteArray();
    case QMetaType::QDateTime:
        return value.toDateTime().toUTC();
    case QMetaType::QStringList: {
        QVariantList list;
        for (const QString& s : value.toStringList())
            list << s;
        return list;
    }
    case QMetaType::QVariantList: {
        QVariantList list;
        for (const QVariant& element : value.toList()) {
            QVariant n = normalized(element);
            if (!n.isValid())
                return {};
            list << n;
        }
        return list;
    }
    case QMetaType::QVariantMap: {
        QVariantMap map;
        const QVariantMap in = value.toMap();
        for (auto it = in.begin(); it != in.end(); ++it) {
            QVariant n = normalized(it.value());
            if (!n.isValid())
                return {};
            map.insert(it.key(), n);
        }
        return map;
    }
    default:
        return {};
    }
}

std::optional<bool> UserDefaults::boolean(const QString& key) const
{
    auto v = object(key);
    if (!v || v->typeId() != QMetaType::Bool)
        return std::nullopt;
    return v->toBool();
}

std::optional<qint64> UserDefaults::integer(const QString& key) const
{
    auto v = object(key);
    if (!v || v->typeId() != QMetaType::LongLong)
        return std::nullopt;
    return v->toLongLong();
}

std::optional<double> UserDefaults::number(const QString& key) const
{
    auto v = object(key);
    if (!v || (v->typeId() != QMetaType::LongLong && v->typeId() != QMetaType::Double))
        return std::nullopt;
    return v->toDouble();
}

std::optional<QString> UserDefaults::string(const QString& key) const
{
    auto v = object(key);
    if (!v || v->typeId() != QMetaType::QString)
        return std::nullopt;
    return v->toString();
}

std::optional<QByteArray> UserDefaults::data(const QString& key) const
{
    auto v = object(key);
    if (!v || v->typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return v->toByteArray();
}

std::optional<QDateTime> UserDefaults::date(const QString& key) const
{
    auto v = object(key);
    if (!v || v->typeId() != QMetaType::QDateTime)
        return std::nullopt;
    return v->toDateTime();
}

std::optional<QVariantList> UserDefaults::array(const QString& key) const
{
    auto v = object(key);
    if (!v || v->typeId() != QMetaType::QVariantList)
        return std::nullopt;
    return v->toList();
}

std::optional<QStringList> UserDefaults::stringArray(const QString& key) const
{
    auto list = array(key);
    if (!list)
        return std::nullopt;
    QStringList out;
    for (const QVariant& element : *list) {
        if (element.typeId() != QMetaType::QString)
            return std::nullopt;
        out << element.toString();
    }
    return out;
}

std::optional<QVariantMap> UserDefaults::dictionary(const QString& key) const
{
    auto v = object(key);
    if (!v || v->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return v->toMap();
}

bool UserDefaults::lenientBool(const QString& key) const
{
    auto v = object(key);
    if (!v)
        return false;
    switch (v->typeId()) {
    case QMetaType::Bool:
        return v->toBool();
    case QMetaType::LongLong:
        return v->toLongLong() != 0;
    case QMetaType::Double:
        return v->toDouble() != 0.0;
    case QMetaType::QString: {
        const QString s = v->toString().trimmed().toLower();
        return s == QLatin1String("true") || s == QLatin1String("yes") || s == QLatin1String("1");
    }
    default:
        return false;
    }
}

qint64 UserDefaults::lenientInteger(const QString& key) const
{
    auto v = object(key);
    if (!v)
        return 0;
    switch (v->typeId()) {
    case QMetaType::Bool:
        return v->toBool() ? 1 : 0;
    case QMetaType::LongLong:
        return v->toLongLong();
    case QMetaType::Double: {
        const double d = v->toDouble();
        return std::isfinite(d) ? qint64(d) : 0;
    }
    case QMetaType::QString: {
        bool ok = false;
        const qint64 n = v->toString().trimmed().toLongLong(&ok);
        return ok ? n : 0;
    }
    default:
        return 0;
    }
}

} // namespace lumavert
