#include "tests/app/whole/StatusWatcher.h"

#include "tests/support/TestSupport.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>

#include <atomic>
#include <chrono>
#include <functional>

namespace lumavert::test {
namespace {

const QString kService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kConnection = QStringLiteral("whole-status-watcher");
const QString kMenuInterface = QStringLiteral("com.canonical.dbusmenu");

QDBusMessage call(const QDBusMessage& message)
{
    QDBusPendingCall pending = QDBusConnection(kConnection).asyncCall(message, 10000);
    spinUntil([&] { return pending.isFinished(); }, 12000);
    return pending.reply();
}

// A label as a panel shows it: "_" marks a mnemonic, "__" is an underscore.
QString shown(const QString& label)
{
    QString text;
    for (qsizetype i = 0; i < label.size(); ++i) {
        if (label[i] == u'_' && i + 1 < label.size())
            ++i;
        text += label[i];
    }
    return text;
}

// Each visible child's id and shown label.
std::vector<std::pair<int, QString>> children(const QDBusArgument& argument)
{
    int id = 0;
    QVariantMap properties;
    std::vector<std::pair<int, QString>> labels;
    argument.beginStructure();
    argument >> id >> properties;
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        const QDBusArgument node = child.variant().value<QDBusArgument>();
        int childId = 0;
        QVariantMap childProperties;
        node.beginStructure();
        node >> childId >> childProperties;
        if (childProperties.value(QStringLiteral("visible"), true).toBool()) {
            labels.emplace_back(childId,
                childProperties.value(QStringLiteral("type")).toString() == u"separator"
                    ? QStringLiteral("-")
                    : shown(childProperties.value(QStringLiteral("label")).toString()));
        }
    }
    argument.endArray();
    argument.endStructure();
    return labels;
}

QString propertyText(const QString& key, const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<QByteArray>())
        return key + QStringLiteral("=<") + QString::number(value.toByteArray().size())
            + QStringLiteral(" bytes>");
    if (value.canConvert<QDBusArgument>()) {
        // The shortcut: an array of arrays of key names.
        QStringList keys;
        const QDBusArgument argument = value.value<QDBusArgument>();
        argument.beginArray();
        while (!argument.atEnd()) {
            QStringList chord;
            argument >> chord;
            keys << chord.join(u'+');
        }
        argument.endArray();
        return key + u'=' + keys.join(u',');
    }
    return key + u'=' + value.toString();
}

struct MenuNode
{
    int id = 0;
    QVariantMap properties;
    std::vector<MenuNode> children;
};

MenuNode node(const QDBusArgument& argument)
{
    MenuNode out;
    argument.beginStructure();
    argument >> out.id >> out.properties;
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        out.children.push_back(node(child.variant().value<QDBusArgument>()));
    }
    argument.endArray();
    argument.endStructure();
    return out;
}

} // namespace

QStringList StatusWatcher::items() const
{
    std::lock_guard lock(m_mutex);
    return m_items;
}

void StatusWatcher::RegisterStatusNotifierItem(const QString& service, const QDBusMessage& message)
{
    // Qt passes its bus name; some items pass an object path on the sender's name.
    std::lock_guard lock(m_mutex);
    m_items << (service.startsWith(u'/') ? message.service() : service);
}

StatusWatcherService::StatusWatcherService(bool withHost)
{
    if (!QDBusConnection::sessionBus().isConnected())
        return;
    m_thread.start();
    m_watcher = new StatusWatcher(withHost);
    m_watcher->moveToThread(&m_thread);
    std::atomic<bool> registered = false;
    std::atomic<bool> done = false;
    QMetaObject::invokeMethod(m_watcher, [&] {
        QDBusConnection bus
            = QDBusConnection::connectToBus(QDBusConnection::SessionBus, kConnection);
        bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), m_watcher,
            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties
                | QDBusConnection::ExportAllSignals);
        registered = bus.registerService(kService);
        done = true;
    });
    spinUntil([&] { return done.load(); }, 10000);
    m_running = registered;
}

void StatusWatcherService::registerHost()
{
    if (m_watcher)
        QMetaObject::invokeMethod(m_watcher, [watcher = m_watcher] { watcher->registerHost(); });
}

StatusWatcherService::~StatusWatcherService()
{
    if (!m_watcher)
        return;
    QMetaObject::invokeMethod(
        m_watcher,
        [watcher = m_watcher] {
            QDBusConnection bus(kConnection);
            bus.unregisterService(kService);
            bus.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
            delete watcher;
        },
        Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    QDBusConnection::disconnectFromBus(kConnection);
}

QVariant StatusWatcherService::itemProperty(const QString& service, const QString& name)
{
    QDBusMessage get
        = QDBusMessage::createMethodCall(service, QStringLiteral("/StatusNotifierItem"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.kde.StatusNotifierItem") << name;
    const QDBusMessage reply = call(get);
    if (reply.arguments().isEmpty())
        return {};
    return reply.arguments().first().value<QDBusVariant>().variant();
}

std::optional<QStringList> StatusWatcherService::menuLabels(const QString& service)
{
    const auto items = menuItems(service);
    if (!items)
        return std::nullopt;
    QStringList labels;
    for (const auto& item : *items)
        labels << item.second;
    return labels;
}

bool StatusWatcherService::click(const QString& service, const QString& label)
{
    const auto items = menuItems(service);
    if (!items)
        return false;
    for (const auto& [id, shownLabel] : *items) {
        if (shownLabel != label)
            continue;
        QDBusMessage event = QDBusMessage::createMethodCall(service,
            itemProperty(service, QStringLiteral("Menu")).value<QDBusObjectPath>().path(),
            kMenuInterface, QStringLiteral("Event"));
        event << id << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(0)) << uint(0);
        return call(event).type() == QDBusMessage::ReplyMessage;
    }
    return false;
}

std::optional<StatusWatcherService::OpenedMenu> StatusWatcherService::openMenu(
    const QString& service)
{
    const QString path
        = itemProperty(service, QStringLiteral("Menu")).value<QDBusObjectPath>().path();
    if (path.isEmpty())
        return std::nullopt;
    const auto open = [&](int id) -> std::optional<MenuNode> {
        QDBusMessage about
            = QDBusMessage::createMethodCall(service, path, kMenuInterface, "AboutToShow");
        about << id;
        QDBusMessage layout
            = QDBusMessage::createMethodCall(service, path, kMenuInterface, "GetLayout");
        layout << id << -1 << QStringList();
        QDBusConnection bus(kConnection);
        QDBusPendingCall shown = bus.asyncCall(about, 10000);
        QDBusPendingCall read = bus.asyncCall(layout, 10000);
        spinUntil([&] { return shown.isFinished() && read.isFinished(); }, 12000);
        const QDBusMessage reply = read.reply();
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2)
            return std::nullopt;
        return node(reply.arguments().at(1).value<QDBusArgument>());
    };
    const auto started = std::chrono::steady_clock::now();
    const std::optional<MenuNode> top = open(0);
    if (!top)
        return std::nullopt;
    OpenedMenu opened;
    opened.ms
        = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
              .count();
    const std::function<void(const MenuNode&, int)> write = [&](const MenuNode& item, int depth) {
        for (const MenuNode& child : item.children) {
            QStringList properties;
            for (auto it = child.properties.begin(); it != child.properties.end(); ++it)
                properties << propertyText(it.key(), it.value());
            opened.lines << QString(depth * 2, u' ') + properties.join(QStringLiteral("; "));
            if (child.properties.value(QStringLiteral("children-display")).toString() == u"submenu")
                if (const std::optional<MenuNode> sub = open(child.id))
                    write(*sub, depth + 1);
        }
    };
    write(*top, 0);
    return opened;
}

std::optional<std::vector<std::pair<int, QString>>> StatusWatcherService::menuItems(
    const QString& service)
{
    const QString path
        = itemProperty(service, QStringLiteral("Menu")).value<QDBusObjectPath>().path();
    if (path.isEmpty())
        return std::nullopt;
    QDBusMessage about
        = QDBusMessage::createMethodCall(service, path, kMenuInterface, "AboutToShow");
    about << 0;
    call(about);
    // The rebuild the opening asked for.
    spinUntil([] { return false; }, 300);
    QDBusMessage layout
        = QDBusMessage::createMethodCall(service, path, kMenuInterface, "GetLayout");
    layout << 0 << -1 << QStringList();
    const QDBusMessage reply = call(layout);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2)
        return std::nullopt;
    return children(reply.arguments().at(1).value<QDBusArgument>());
}

} // namespace lumavert::test
