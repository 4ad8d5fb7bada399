#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

namespace lumavert {

// A domain of typed preference values. Values are QVariants of these types only: bool, qint64,
// double, QString, QByteArray, QDateTime, QVariantList and QVariantMap (nested of the same).
// An absent key reads as std::nullopt, never as false or zero. Registered defaults answer for
// keys that hold nothing; they are never stored.
class UserDefaults
{
public:
    virtual ~UserDefaults() = default;

    // The stored value, else the registered default, else nothing.
    virtual std::optional<QVariant> object(const QString& key) const = 0;
    // Stores a value (ints are kept as qint64); an invalid QVariant removes the key.
    virtual void set(const QString& key, const QVariant& value) = 0;
    virtual void remove(const QString& key) = 0;
    virtual void registerDefaults(const QVariantMap& defaults) = 0;
    // Only what is stored, without registered defaults.
    virtual QVariantMap storedValues() const = 0;

    // Typed reads: a value of another type reads as nothing.
    std::optional<bool> boolean(const QString& key) const;
    std::optional<qint64> integer(const QString& key) const;
    // Integers and doubles.
    std::optional<double> number(const QString& key) const;
    std::optional<QString> string(const QString& key) const;
    std::optional<QByteArray> data(const QString& key) const;
    std::optional<QDateTime> date(const QString& key) const;
    std::optional<QVariantList> array(const QString& key) const;
    // Only when every element is a text.
    std::optional<QStringList> stringArray(const QString& key) const;
    std::optional<QVariantMap> dictionary(const QString& key) const;
    // The lenient Boolean reading: numbers are true when non-zero, texts "true"/"yes"/"1"
    // (any case) are true; absent and anything else is false.
    bool lenientBool(const QString& key) const;
    // Lenient integer reading: integers, doubles (truncated), texts holding an integer; else 0.
    qint64 lenientInteger(const QString& key) const;
    bool contains(const QString& key) const { return storedValues().contains(key); }

    // The application's own domain.
    static std::shared_ptr<UserDefaults> standard();
    // A named suite; nothing when the name is not a valid domain name. The application's own
    // identifier names the standard domain.
    static std::shared_ptr<UserDefaults> suite(const QString& name);
    // Another application's whole domain as stored, or nothing when it has none.
    static std::optional<QVariantMap> persistentDomain(const QString& name);
    static void removePersistentDomain(const QString& name);

    static bool isValidDomainName(const QString& name);
    // Normalises a value to the stored types (int → qint64, QStringList → QVariantList, …);
    // an invalid QVariant when the value has no stored form.
    static QVariant normalized(const QVariant& value);
};

// Opens domains. The process installs one at start-up (files for the application, memory for
// tests); until then one whose domains hold nothing serves.
class UserDefaultsBackend
{
public:
    virtual ~UserDefaultsBackend() = default;
    // The same object for the same name for the life of the backend.
    virtual std::shared_ptr<UserDefaults> open(const QString& domain) = 0;
    virtual bool hasDomain(const QString& domain) const = 0;
    virtual void removeDomain(const QString& domain) = 0;

    static void install(std::shared_ptr<UserDefaultsBackend> backend);
    static std::shared_ptr<UserDefaultsBackend> current();
};

} // namespace lumavert
