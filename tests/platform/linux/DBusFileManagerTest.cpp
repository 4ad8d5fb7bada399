#include "platform/linux/DBusFileManager.h"

#include <QDBusConnection>
#include <QObject>
#include <QSignalSpy>
#include <QStringList>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

// Stands in for the desktop's file manager on the session bus.
class FakeFileManager1 : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public slots:
    void ShowItems(const QStringList& uris, const QString& startupId)
    {
        emit asked(uris, startupId);
    }
    void ShowFolders(const QStringList& uris, const QString& startupId)
    {
        emit asked(QStringList { QStringLiteral("folders:") } + uris, startupId);
    }

signals:
    void asked(const QStringList& uris, const QString& startupId);
};

TEST(DBusFileManager, AsksToShowTheOneItemByItsFileUrl)
{
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no session bus";
    // The file manager speaks from a connection of its own, as on a real bus.
    QDBusConnection service = QDBusConnection::connectToBus(
        QDBusConnection::SessionBus, QStringLiteral("fake-file-manager"));
    FakeFileManager1 manager;
    ASSERT_TRUE(service.registerObject(
        "/org/freedesktop/FileManager1", &manager, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service.registerService("org.freedesktop.FileManager1"));
    QSignalSpy asked(&manager, &FakeFileManager1::asked);

    DBusFileManager files;
    ASSERT_TRUE(files.showItem(QStringLiteral("/home/robin/My talk #1 100%.m4a")));
    ASSERT_TRUE(asked.wait());
    EXPECT_EQ(asked[0][0].toStringList(),
        QStringList { QStringLiteral("file:///home/robin/My%20talk%20%231%20100%25.m4a") });
    EXPECT_EQ(asked[0][1].toString(), QString());
    EXPECT_FALSE(files.showItem(QString()));

    service.unregisterService("org.freedesktop.FileManager1");
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-file-manager"));
}

} // namespace
} // namespace lumavert

#include "DBusFileManagerTest.moc"
