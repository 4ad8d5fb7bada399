#include "platform/linux/EdsContactsSource.h"
#include "platform/LazyLibrary.h"

// GLib names a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#include <libebook/libebook.h>
#pragma pop_macro("signals")

#include <qcoro/qcorosignal.h>

#include <memory>

namespace lumavert {
namespace {

// The address-book libraries are opened when a card is first wanted.
#define LUMAVERT_EBOOK_FUNCTIONS(X)                                                                \
    X(e_source_registry_new)                                                                       \
    X(e_source_registry_new_finish)                                                                \
    X(e_source_registry_ref_builtin_address_book)                                                  \
    X(e_book_client_connect)                                                                       \
    X(e_book_client_connect_finish)                                                                \
    X(e_book_client_get_contact)                                                                   \
    X(e_book_client_get_contact_finish)                                                            \
    X(e_vcard_get_attributes)                                                                      \
    X(e_vcard_attribute_get_name)                                                                  \
    X(e_vcard_attribute_get_values)                                                                \
    X(e_vcard_attribute_get_param)

struct EbookApi
{
    LUMAVERT_EBOOK_FUNCTIONS(LUMAVERT_LAZY_FIELD)
};

// Null when the library is missing or too old.
const EbookApi* ebook()
{
    // Never destroyed: address books closed at exit still call into the library.
    static const EbookApi* const api = [] {
        static LazyLibrary library({ LUMAVERT_EBOOK_LIBRARY });
        auto found = std::make_unique<EbookApi>();
        bool complete = true;
        {
            auto& api = *found;
            LUMAVERT_EBOOK_FUNCTIONS(LUMAVERT_LAZY_RESOLVE)
        }
        return complete ? found.release() : nullptr;
    }();
    return api;
}

// The uid of the card marked as the user's own; empty when none is, or when the key's schema
// is not installed (GSettings aborts on a schema it does not know, so it is looked up first).
QByteArray ownCardUid()
{
    GSettingsSchemaSource* schemas = g_settings_schema_source_get_default();
    if (!schemas)
        return {};
    GSettingsSchema* schema
        = g_settings_schema_source_lookup(schemas, EdsContactsSource::settingsSchema, TRUE);
    if (!schema)
        return {};
    QByteArray uid;
    if (g_settings_schema_has_key(schema, EdsContactsSource::ownCardKey)) {
        GSettings* settings = g_settings_new_full(schema, nullptr, nullptr);
        gchar* value = g_settings_get_string(settings, EdsContactsSource::ownCardKey);
        uid = QByteArray(value ? value : "");
        g_free(value);
        g_object_unref(settings);
    }
    g_settings_schema_unref(schema);
    return uid.trimmed();
}

QString text(const char* value)
{
    return value ? QString::fromUtf8(value) : QString();
}

// The values of a list of C strings, as GLib hands them.
QStringList texts(GList* values)
{
    QStringList found;
    for (GList* item = values; item; item = item->next)
        found << text(static_cast<const char*>(item->data));
    return found;
}

QString name(EVCardAttribute* attribute)
{
    return text(ebook()->e_vcard_attribute_get_name(attribute)).toUpper();
}

QStringList types(EVCardAttribute* attribute)
{
    QStringList found;
    for (const QString& type : texts(ebook()->e_vcard_attribute_get_param(attribute, "TYPE")))
        found << type.toUpper();
    found.sort();
    return found;
}

std::optional<QString> nonEmpty(const QStringList& values)
{
    const QString joined = values.join(QLatin1Char('\n'));
    if (joined.trimmed().isEmpty())
        return std::nullopt;
    return joined;
}

// The printed form of an address: its own LABEL parameter (vCard 4), else the LABEL property of
// the same types that Evolution writes beside it (vCard 3).
std::optional<QString> labelOf(EVCardAttribute* address, GList* attributes)
{
    if (auto own = nonEmpty(texts(ebook()->e_vcard_attribute_get_param(address, "LABEL"))))
        return own;
    const QStringList wanted = types(address);
    for (GList* item = attributes; item; item = item->next) {
        auto* attribute = static_cast<EVCardAttribute*>(item->data);
        if (name(attribute) == QLatin1String("LABEL") && types(attribute) == wanted)
            return nonEmpty(texts(ebook()->e_vcard_attribute_get_values(attribute)));
    }
    return std::nullopt;
}

ContactCard cardOf(EContact* contact)
{
    ContactCard card;
    GList* attributes = ebook()->e_vcard_get_attributes(reinterpret_cast<EVCard*>(contact));
    for (GList* item = attributes; item; item = item->next) {
        auto* attribute = static_cast<EVCardAttribute*>(item->data);
        const QString kind = name(attribute);
        const QStringList values = texts(ebook()->e_vcard_attribute_get_values(attribute));
        if (kind == QLatin1String("EMAIL") && !values.isEmpty())
            card.emails << values.first();
        else if (kind == QLatin1String("TEL") && !values.isEmpty())
            card.phones << values.first();
        else if (kind == QLatin1String("ADR")) {
            ContactAddress address;
            address.label = labelOf(attribute, attributes);
            const auto part = [&values](int index) { return values.value(index); };
            address.poBox = part(0);
            address.extended = part(1);
            address.street = part(2);
            address.locality = part(3);
            address.region = part(4);
            address.postalCode = part(5);
            address.country = part(6);
            card.addresses << address;
        }
    }
    return card;
}

// One read: the registry, the built-in book, the card. Every step is the service's own
// asynchronous call; the object lives until its last callback has come.
class Read : public QObject
{
    Q_OBJECT
public:
    using Result = tl::expected<ContactCard, ContactsSource::Failure>;
    Result result = tl::unexpected(ContactsSource::Failure::unavailable);

    explicit Read(QByteArray uid)
        : m_uid(std::move(uid))
    {
    }
    ~Read() override
    {
        if (m_client)
            g_object_unref(m_client);
        if (m_registry)
            g_object_unref(m_registry);
    }
    void start() { ebook()->e_source_registry_new(nullptr, &Read::registryReady, this); }

signals:
    void finished();

private:
    void finish(Result answer)
    {
        result = std::move(answer);
        emit finished();
        deleteLater();
    }

    static void registryReady(GObject*, GAsyncResult* answer, gpointer data)
    {
        auto* self = static_cast<Read*>(data);
        GError* error = nullptr;
        self->m_registry = ebook()->e_source_registry_new_finish(answer, &error);
        g_clear_error(&error);
        if (!self->m_registry)
            return self->finish(tl::unexpected(ContactsSource::Failure::unavailable));
        ESource* book = ebook()->e_source_registry_ref_builtin_address_book(self->m_registry);
        if (!book)
            return self->finish(tl::unexpected(ContactsSource::Failure::unavailable));
        // The built-in book is a local one, readable at once: no long wait for it to be online.
        ebook()->e_book_client_connect(book, 1, nullptr, &Read::bookReady, self);
        g_object_unref(book);
    }

    static void bookReady(GObject*, GAsyncResult* answer, gpointer data)
    {
        auto* self = static_cast<Read*>(data);
        GError* error = nullptr;
        self->m_client = ebook()->e_book_client_connect_finish(answer, &error);
        g_clear_error(&error);
        if (!self->m_client)
            return self->finish(tl::unexpected(ContactsSource::Failure::unavailable));
        ebook()->e_book_client_get_contact(reinterpret_cast<EBookClient*>(self->m_client),
            self->m_uid.constData(), nullptr, &Read::cardReady, self);
    }

    static void cardReady(GObject* client, GAsyncResult* answer, gpointer data)
    {
        auto* self = static_cast<Read*>(data);
        EContact* contact = nullptr;
        GError* error = nullptr;
        const gboolean found = ebook()->e_book_client_get_contact_finish(
            reinterpret_cast<EBookClient*>(client), answer, &contact, &error);
        g_clear_error(&error);
        if (!found || !contact)
            return self->finish(tl::unexpected(ContactsSource::Failure::noOwnCard));
        ContactCard card = cardOf(contact);
        g_object_unref(contact);
        self->finish(std::move(card));
    }

    QByteArray m_uid;
    ESourceRegistry* m_registry = nullptr;
    EClient* m_client = nullptr;
};

} // namespace

QCoro::Task<tl::expected<ContactCard, ContactsSource::Failure>> EdsContactsSource::ownCard()
{
    const QByteArray uid = ownCardUid();
    if (uid.isEmpty())
        co_return tl::unexpected(Failure::noOwnCard);
    if (!ebook())
        co_return tl::unexpected(Failure::unavailable);
    auto* read = new Read(uid);
    // Kept apart from the read, which deletes itself once it has answered.
    auto result = std::make_shared<Read::Result>(tl::unexpected(Failure::unavailable));
    QObject::connect(read, &Read::finished, read, [result, read] { *result = read->result; });
    read->start();
    co_await qCoro(read, &Read::finished);
    co_return *result;
}

} // namespace lumavert

#include "EdsContactsSource.moc"
