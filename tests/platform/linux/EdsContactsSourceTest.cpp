#include "platform/linux/EdsContactsSource.h"
#include "tests/support/TestSupport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>

// GLib names a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <libebook/libebook.h>
#pragma pop_macro("signals")

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <csignal>

namespace lumavert {
namespace {

// GSettings keeps its keys in a file of the session's own config folder. GLib picks its backend
// once per process, at the first use by any test, so this is set before main.
const bool settingsInAFile = qputenv("GSETTINGS_BACKEND", "keyfile");

bool evolutionServicesRunning()
{
    auto* bus = QDBusConnection::sessionBus().interface();
    if (!bus)
        return false;
    const QStringList names = bus->registeredServiceNames().value();
    return std::any_of(names.begin(), names.end(), [](const QString& name) {
        return name.startsWith(QLatin1String("org.gnome.evolution.dataserver"));
    });
}

// The address-book services this test's bus started, ended with it.
void endEvolutionServices()
{
    auto* bus = QDBusConnection::sessionBus().interface();
    if (!bus)
        return;
    for (const QString& name : bus->registeredServiceNames().value()) {
        if (!name.startsWith(QLatin1String("org.gnome.evolution.dataserver")))
            continue;
        const uint pid = bus->servicePid(name).value();
        if (pid > 1)
            ::kill(pid_t(pid), SIGTERM);
    }
}

class EdsContactsSourceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS")
            || !QFile::exists(QStringLiteral("/usr/libexec/evolution-addressbook-factory")))
            GTEST_SKIP() << "no session bus or no Evolution Data Server";
        // Only this run's folders: the session has its own XDG_DATA_HOME and XDG_CONFIG_HOME.
        ASSERT_TRUE(settingsInAFile);
        ASSERT_TRUE(qEnvironmentVariable("XDG_DATA_HOME").startsWith(QLatin1String("/tmp/")));
        ASSERT_TRUE(qEnvironmentVariable("XDG_CONFIG_HOME").startsWith(QLatin1String("/tmp/")));
        // Services an earlier test of this session left, or is ending, are gone before new
        // ones start.
        endEvolutionServices();
        ASSERT_TRUE(test::spinUntil([] { return !evolutionServicesRunning(); }, 10000));
        setOwnCard({});
    }
    void TearDown() override
    {
        if (m_client)
            g_object_unref(m_client);
        if (m_registry)
            g_object_unref(m_registry);
        endEvolutionServices();
    }

    static void setOwnCard(const QByteArray& uid)
    {
        GSettings* settings = g_settings_new(EdsContactsSource::settingsSchema);
        g_settings_set_string(settings, EdsContactsSource::ownCardKey, uid.constData());
        g_settings_sync();
        g_object_unref(settings);
    }

    // The service's own client, standing in for the address book program.
    EBookClient* book()
    {
        GError* error = nullptr;
        if (!m_registry)
            m_registry = e_source_registry_new_sync(nullptr, &error);
        if (m_registry && !m_client) {
            ESource* builtin = e_source_registry_ref_builtin_address_book(m_registry);
            m_client = e_book_client_connect_sync(builtin, 1, nullptr, &error);
            g_object_unref(builtin);
        }
        if (!m_client)
            ADD_FAILURE() << (error ? error->message : "no address book");
        g_clear_error(&error);
        return m_client ? E_BOOK_CLIENT(m_client) : nullptr;
    }
    QByteArray add(const char* vcard)
    {
        EBookClient* client = book();
        if (!client)
            return {};
        EContact* contact = e_contact_new_from_vcard(vcard);
        gchar* uid = nullptr;
        GError* error = nullptr;
        if (!e_book_client_add_contact_sync(client, contact, 0, &uid, nullptr, &error))
            ADD_FAILURE() << (error ? error->message : "not added");
        g_clear_error(&error);
        g_object_unref(contact);
        const QByteArray added(uid ? uid : "");
        g_free(uid);
        return added;
    }
    int cards()
    {
        EBookClient* client = book();
        if (!client)
            return -1;
        EBookQuery* query = e_book_query_any_field_contains("");
        gchar* sexp = e_book_query_to_string(query);
        GSList* uids = nullptr;
        GError* error = nullptr;
        e_book_client_get_contacts_uids_sync(client, sexp, &uids, nullptr, &error);
        g_clear_error(&error);
        const int count = int(g_slist_length(uids));
        g_slist_free_full(uids, g_free);
        g_free(sexp);
        e_book_query_unref(query);
        return count;
    }

    ESourceRegistry* m_registry = nullptr;
    EClient* m_client = nullptr;
};

TEST_F(EdsContactsSourceTest, TheMarkedCardIsReadAndNothingIsWritten)
{
    const QByteArray labelled
        = add("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ana de Vries\r\n"
              "EMAIL;TYPE=WORK:ana@work.example\r\n"
              "EMAIL;TYPE=HOME:ana@example.com\r\n"
              "TEL;TYPE=CELL:+31 6 1234 5678\r\nTEL:020 555 0100\r\n"
              "ADR;TYPE=WORK:;;Office Road 1;Utrecht;;3511 AA;Netherlands\r\n"
              "LABEL;TYPE=HOME:Wrong Street 9\\nElsewhere\r\n"
              "LABEL;TYPE=WORK:Office Road 1\\n3511 AA Utrecht\\nNetherlands\r\n"
              "END:VCARD\r\n");
    const QByteArray parts = add("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Bo Jansen\r\n"
                                 "ADR;TYPE=HOME:;Flat 3;12 Canal Street;Amsterdam;;1015 AB;\r\n"
                                 "END:VCARD\r\n");
    ASSERT_FALSE(labelled.isEmpty());
    ASSERT_FALSE(parts.isEmpty());
    const int stored = cards();
    ASSERT_EQ(stored, 2);

    ContactAddress office;
    office.label = QStringLiteral("Office Road 1\n3511 AA Utrecht\nNetherlands");
    office.street = QStringLiteral("Office Road 1");
    office.locality = QStringLiteral("Utrecht");
    office.postalCode = QStringLiteral("3511 AA");
    office.country = QStringLiteral("Netherlands");
    ContactAddress home;
    home.extended = QStringLiteral("Flat 3");
    home.street = QStringLiteral("12 Canal Street");
    home.locality = QStringLiteral("Amsterdam");
    home.postalCode = QStringLiteral("1015 AB");
    struct Case
    {
        QByteArray uid;
        ContactCard expected;
    };
    // In the card's order; an address's label is the LABEL of its own types.
    const Case cases[] = {
        { labelled,
            { { "ana@work.example", "ana@example.com" }, { "+31 6 1234 5678", "020 555 0100" },
                { office } } },
        { parts, { {}, {}, { home } } },
    };
    auto source = std::make_shared<EdsContactsSource>();
    for (const Case& c : cases) {
        setOwnCard(c.uid);
        const auto card = QCoro::waitFor(source->ownCard());
        ASSERT_TRUE(card.has_value()) << c.uid.constData();
        EXPECT_EQ(*card, c.expected) << c.uid.constData();
    }

    // No card marked, or one that is gone: none, and no card of the user's own is made.
    for (const QByteArray& uid : { QByteArray(), QByteArray("no-such-card") }) {
        setOwnCard(uid);
        const auto none = QCoro::waitFor(source->ownCard());
        ASSERT_FALSE(none.has_value()) << uid.constData();
        EXPECT_EQ(none.error(), ContactsSource::Failure::noOwnCard);
    }
    EXPECT_EQ(cards(), stored);
    GSettings* settings = g_settings_new(EdsContactsSource::settingsSchema);
    gchar* kept = g_settings_get_string(settings, EdsContactsSource::ownCardKey);
    EXPECT_STREQ(kept, "no-such-card");
    g_free(kept);
    g_object_unref(settings);
}

} // namespace
} // namespace lumavert
