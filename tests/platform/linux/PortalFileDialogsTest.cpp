#include "platform/linux/PortalFileDialogs.h"
#include "platform/fake/FakeFileDialogs.h"
#include "tests/support/TestSupport.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

// The portal's file chooser, answering with the test's URIs on the request's own object.
class FakeChooser : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.FileChooser")
public:
    QDBusConnection* bus = nullptr;
    QStringList answer;
    QString parent;
    QString title;
    QVariantMap options;
    // Each filter's name and its patterns as "kind:pattern".
    std::vector<std::pair<QString, QStringList>> filters;

public slots:
    QDBusObjectPath OpenFile(const QString& parentWindow, const QString& heading,
        const QVariantMap& given, const QDBusMessage& message)
    {
        parent = parentWindow;
        title = heading;
        options = given;
        filters.clear();
        const QDBusArgument list = given.value(QStringLiteral("filters")).value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            QString name;
            QStringList patterns;
            list.beginStructure();
            list >> name;
            list.beginArray();
            while (!list.atEnd()) {
                uint kind = 0;
                QString pattern;
                list.beginStructure();
                list >> kind >> pattern;
                list.endStructure();
                patterns << QStringLiteral("%1:%2").arg(kind).arg(pattern);
            }
            list.endArray();
            list.endStructure();
            filters.emplace_back(name, patterns);
        }
        list.endArray();
        QString sender = message.service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/") + sender
            + QLatin1Char('/') + given.value(QStringLiteral("handle_token")).toString();
        QTimer::singleShot(0, this, [this, path] {
            QDBusMessage response = QDBusMessage::createSignal(
                path, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
            response << uint(0) << QVariantMap { { QStringLiteral("uris"), answer } };
            bus->send(response);
        });
        return QDBusObjectPath(path);
    }
};

class PortalFileDialogsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "no session bus";
        server = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(
            QDBusConnection::SessionBus, QStringLiteral("fake-open-chooser")));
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
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-open-chooser"));
    }

    QStringList open(PortalFileDialogs& dialogs, FileDialogs::OpenRequest request)
    {
        std::optional<QStringList> chosen;
        const auto run = [](PortalFileDialogs* portal, FileDialogs::OpenRequest asked,
                             std::optional<QStringList>* into) -> QCoro::Task<void> {
            *into = co_await portal->openFiles(std::move(asked));
        };
        auto waiting = run(&dialogs, std::move(request), &chosen);
        EXPECT_TRUE(test::spinUntil([&] { return chosen.has_value(); }, 10000));
        return chosen.value_or(QStringList {});
    }

    FakeChooser chooser;
    std::unique_ptr<QDBusConnection> server;
};

TEST_F(PortalFileDialogsTest, SeveralLocalFilesComeBackFromTheChooser)
{
    auto fallback = std::make_shared<FakeFileDialogs>();
    PortalFileDialogs dialogs(fallback);
    chooser.answer = { QUrl::fromLocalFile(QStringLiteral("/home/u/a talk.mp3")).toString(),
        QStringLiteral("sftp://server/remote.mp3"),
        QUrl::fromLocalFile(QStringLiteral("/home/u/b.WAV")).toString() };
    FileDialogs::OpenRequest request;
    request.title = QStringLiteral("Transcribe audio or video");
    request.acceptLabel = QStringLiteral("Transcribe");
    request.multiple = true;
    request.parentWindow = 0x2a00005;
    request.filters = { { QStringLiteral("Audio"), { QStringLiteral("*.mp3") },
        { QStringLiteral("audio/*") } } };

    EXPECT_EQ(open(dialogs, request),
        (QStringList { QStringLiteral("/home/u/a talk.mp3"), QStringLiteral("/home/u/b.WAV") }));
    EXPECT_EQ(fallback->opens, 0);
    EXPECT_EQ(chooser.parent, QStringLiteral("x11:2a00005"));
    EXPECT_EQ(chooser.title, QStringLiteral("Transcribe audio or video"));
    EXPECT_EQ(chooser.options.value(QStringLiteral("multiple")).toBool(), true);
    EXPECT_EQ(chooser.options.value(QStringLiteral("accept_label")).toString(),
        QStringLiteral("Transcribe"));
    ASSERT_EQ(chooser.filters.size(), 2u);
    EXPECT_EQ(chooser.filters[0].first, QStringLiteral("Audio"));
    EXPECT_EQ(chooser.filters[0].second,
        (QStringList {
            QStringLiteral("0:*.mp3"), QStringLiteral("0:*.MP3"), QStringLiteral("1:audio/*") }));
    EXPECT_EQ(chooser.filters[1].first, QStringLiteral("All files"));
    EXPECT_EQ(chooser.filters[1].second, QStringList { QStringLiteral("0:*") });
}

TEST_F(PortalFileDialogsTest, WithoutAPortalTheFallbackAsks)
{
    auto fallback = std::make_shared<FakeFileDialogs>();
    fallback->openFilesAnswer = { QStringLiteral("/home/u/c.m4a") };
    // A bus that is not connected stands for a desktop without one.
    PortalFileDialogs dialogs(fallback, QDBusConnection(QStringLiteral("no-bus")));
    FileDialogs::OpenRequest request;
    request.title = QStringLiteral("Import a transcript");
    EXPECT_EQ(open(dialogs, request), QStringList { QStringLiteral("/home/u/c.m4a") });
    EXPECT_EQ(fallback->opens, 1);
}

} // namespace
} // namespace lumavert

#include "PortalFileDialogsTest.moc"
