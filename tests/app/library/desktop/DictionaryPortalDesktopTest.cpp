#include "app/library/DictionaryPageModel.h"
#include "core/foundation/DictionaryStore.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeFileDialogs.h"
#include "platform/linux/PortalFileDialogs.h"
#include "tests/support/TestSupport.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

// The desktop portal's file chooser: it answers each request with the file the test chose, as a
// Response signal on the request's own object, the way the real portal does.
class FakeChooser : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.FileChooser")
public:
    QDBusConnection* bus = nullptr;
    QString answer;
    QStringList methods;
    QVariantMap lastOptions;

public slots:
    QDBusObjectPath OpenFile(
        const QString&, const QString&, const QVariantMap& options, const QDBusMessage& message)
    {
        return respond(QStringLiteral("OpenFile"), options, message);
    }
    QDBusObjectPath SaveFile(
        const QString&, const QString&, const QVariantMap& options, const QDBusMessage& message)
    {
        return respond(QStringLiteral("SaveFile"), options, message);
    }

private:
    QDBusObjectPath respond(
        const QString& method, const QVariantMap& options, const QDBusMessage& message)
    {
        methods << method;
        lastOptions = options;
        QString sender = message.service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/") + sender
            + QLatin1Char('/') + options.value(QStringLiteral("handle_token")).toString();
        const QString uri = QUrl::fromLocalFile(answer).toString();
        QTimer::singleShot(0, this, [this, path, uri] {
            QDBusMessage response = QDBusMessage::createSignal(
                path, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
            response << uint(0) << QVariantMap { { QStringLiteral("uris"), QStringList { uri } } };
            bus->send(response);
        });
        return QDBusObjectPath(path);
    }
};

class DictionaryPortal : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "no session bus";
        test::freshDefaults();
        server = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(
            QDBusConnection::SessionBus, QStringLiteral("fake-chooser")));
        chooser.bus = server.get();
        ASSERT_TRUE(server->registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
        ASSERT_TRUE(server->registerObject(QStringLiteral("/org/freedesktop/portal/desktop"),
            &chooser, QDBusConnection::ExportAllSlots));
    }
    void TearDown() override
    {
        if (!server)
            return;
        server->unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
        server->unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-chooser"));
    }
    std::unique_ptr<DictionaryPageModel> page(std::shared_ptr<FileDialogs> dialogs)
    {
        DictionaryPageModel::Services services { clock };
        services.dialogs = std::move(dialogs);
        return std::make_unique<DictionaryPageModel>(std::move(services));
    }
    static void run(DictionaryPageModel& page, void (DictionaryPageModel::*action)())
    {
        QSignalSpy done(&page, &DictionaryPageModel::fileWorkDone);
        (page.*action)();
        ASSERT_TRUE(test::spinUntil([&] { return done.count() > 0; }, 10000));
    }

    FakeClock clock;
    FakeChooser chooser;
    std::unique_ptr<QDBusConnection> server;
    QTemporaryDir folder;
};

TEST_F(DictionaryPortal, ImportsAndExportsThroughTheFileChooser)
{
    const QString in = folder.filePath("words.csv");
    QFile file(in);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Term,Misspelling\r\nKubernetes,cubernetes\r\n\"Grafana\",\r\n");
    file.close();

    auto fallback = std::make_shared<FakeFileDialogs>();
    auto dictionary = page(std::make_shared<PortalFileDialogs>(fallback));
    chooser.answer = in;
    run(*dictionary, &DictionaryPageModel::importCSV);
    EXPECT_EQ(dictionary->toastMessage(), QString("Imported 2 words"));
    EXPECT_EQ(dictionary->rowTotal(), 2);
    EXPECT_TRUE(chooser.lastOptions.contains(QStringLiteral("filters")));

    const QString out = folder.filePath("export.csv");
    chooser.answer = out;
    run(*dictionary, &DictionaryPageModel::exportCSV);
    EXPECT_EQ(chooser.lastOptions.value(QStringLiteral("current_name")).toString(),
        QString("lumavert-dictionary.csv"));
    EXPECT_EQ(dictionary->toastMessage(), QString("Exported 2 words"));
    QFile written(out);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(),
        QByteArray("term,misspelling\n\"Kubernetes\",\"cubernetes\"\n\"Grafana\",\"\""));
    EXPECT_EQ(chooser.methods, (QStringList { "OpenFile", "SaveFile" }));
    EXPECT_EQ(fallback->opens + fallback->saves, 0);
}

TEST_F(DictionaryPortal, WithoutAPortalTheFallbackAsks)
{
    // A name nobody owns would have the bus start the machine's own portal, slowly and with a
    // real dialog: the name is kept without its object, which answers at once as a desktop
    // without a file chooser does.
    server->unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
    auto fallback = std::make_shared<FakeFileDialogs>();
    auto dictionary = page(std::make_shared<PortalFileDialogs>(fallback));
    run(*dictionary, &DictionaryPageModel::importCSV);
    EXPECT_EQ(fallback->opens, 1);
    EXPECT_FALSE(dictionary->toastShown());
}

} // namespace
} // namespace lumavert

#include "DictionaryPortalDesktopTest.moc"
