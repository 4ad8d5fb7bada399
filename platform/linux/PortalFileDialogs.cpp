#include "platform/linux/PortalFileDialogs.h"

#include "platform/linux/DesktopPortal.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>
#include <QRandomGenerator>
#include <QUrl>

#include <qcoro/qcorosignal.h>

namespace {

// One pattern of a portal filter: kind 0 is a glob, 1 a MIME type.
struct PortalPattern
{
    uint kind = 0;
    QString pattern;
};

struct PortalFilter
{
    QString name;
    QList<PortalPattern> patterns;
};

QDBusArgument& operator<<(QDBusArgument& argument, const PortalPattern& pattern)
{
    argument.beginStructure();
    argument << pattern.kind << pattern.pattern;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalPattern& pattern)
{
    argument.beginStructure();
    argument >> pattern.kind >> pattern.pattern;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const PortalFilter& filter)
{
    argument.beginStructure();
    argument << filter.name << filter.patterns;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalFilter& filter)
{
    argument.beginStructure();
    argument >> filter.name >> filter.patterns;
    argument.endStructure();
    return argument;
}

} // namespace

Q_DECLARE_METATYPE(PortalPattern)
Q_DECLARE_METATYPE(PortalFilter)

namespace lumavert {

namespace {

using DesktopPortal::path;
using DesktopPortal::service;
const QString chooser = QStringLiteral("org.freedesktop.portal.FileChooser");
const QString& request = DesktopPortal::requestInterface;

PortalFilter portalFilterOf(const FileDialogs::Filter& filter)
{
    PortalFilter item { filter.name, {} };
    for (const auto& pattern : filter.patterns)
        item.patterns.append({ 0, pattern });
    for (const auto& type : filter.mimeTypes)
        item.patterns.append({ 1, type });
    return item;
}

QVariant portalFilters(const std::vector<FileDialogs::Filter>& filters)
{
    qDBusRegisterMetaType<PortalPattern>();
    qDBusRegisterMetaType<QList<PortalPattern>>();
    qDBusRegisterMetaType<PortalFilter>();
    qDBusRegisterMetaType<QList<PortalFilter>>();
    QList<PortalFilter> list;
    for (const auto& filter : filters)
        list.append(portalFilterOf(filter));
    return QVariant::fromValue(list);
}

QVariant portalFilter(const FileDialogs::Filter& filter)
{
    qDBusRegisterMetaType<PortalPattern>();
    qDBusRegisterMetaType<QList<PortalPattern>>();
    qDBusRegisterMetaType<PortalFilter>();
    return QVariant::fromValue(portalFilterOf(filter));
}

} // namespace

PortalFileDialogs::PortalFileDialogs(std::shared_ptr<FileDialogs> fallback, QDBusConnection bus)
    : m_fallback(std::move(fallback))
    , m_bus(std::move(bus))
{
}

QCoro::Task<std::optional<QString>> PortalFileDialogs::openFile(
    QString title, std::vector<Filter> filters)
{
    QVariantMap options { { QString::fromLatin1("multiple"), false },
        { QString::fromLatin1("modal"), true } };
    if (!filters.empty())
        options.insert(QString::fromLatin1("filters"), portalFilters(filters));
    const QString method = QString::fromLatin1("OpenFile");
    auto answer = co_await ask(method, title, options);
    if (answer)
        co_return *answer;
    if (!m_fallback)
        co_return std::nullopt;
    co_return co_await m_fallback->openFile(title, filters);
}

QCoro::Task<std::optional<QString>> PortalFileDialogs::saveFile(
    QString title, QString proposedName, std::vector<Filter> filters)
{
    QVariantMap options { { QString::fromLatin1("current_name"), proposedName },
        { QString::fromLatin1("modal"), true } };
    if (!filters.empty())
        options.insert(QString::fromLatin1("filters"), portalFilters(filters));
    const QString method = QString::fromLatin1("SaveFile");
    auto answer = co_await ask(method, title, options);
    if (answer)
        co_return *answer;
    if (!m_fallback)
        co_return std::nullopt;
    co_return co_await m_fallback->saveFile(title, proposedName, filters);
}

QCoro::Task<std::optional<std::optional<QString>>> PortalFileDialogs::ask(
    QString method, QString title, QVariantMap options)
{
    auto asking = askFiles(method, title, options);
    const std::optional<QStringList> files = co_await asking;
    if (!files)
        co_return std::nullopt;
    if (files->isEmpty())
        co_return std::optional<QString> {};
    co_return std::optional<QString>(files->front());
}

QCoro::Task<QStringList> PortalFileDialogs::openFiles(OpenRequest request)
{
    std::vector<Filter> filters;
    for (const Filter& filter : request.filters) {
        Filter both = filter;
        both.patterns.clear();
        for (const QString& pattern : filter.patterns) {
            both.patterns << pattern;
            if (pattern.toUpper() != pattern)
                both.patterns << pattern.toUpper();
        }
        filters.push_back(both);
    }
    filters.push_back({ QStringLiteral("All files"), { QStringLiteral("*") } });
    QVariantMap options { { QString::fromLatin1("multiple"), request.multiple },
        { QString::fromLatin1("modal"), true },
        { QString::fromLatin1("filters"), portalFilters(filters) } };
    if (!request.acceptLabel.isEmpty())
        options.insert(QString::fromLatin1("accept_label"), request.acceptLabel);
    if (!filters.empty())
        options.insert(QString::fromLatin1("current_filter"), portalFilter(filters.front()));
    const QString parent = request.parentWindow
        ? QStringLiteral("x11:%1").arg(request.parentWindow, 0, 16)
        : QString();
    auto asking = askFiles(QString::fromLatin1("OpenFile"), request.title, options, parent);
    const std::optional<QStringList> files = co_await asking;
    if (files)
        co_return *files;
    if (!m_fallback)
        co_return QStringList {};
    co_return co_await m_fallback->openFiles(request);
}

QCoro::Task<std::optional<QStringList>> PortalFileDialogs::askFiles(
    QString method, QString title, QVariantMap options, QString parent)
{
    if (!m_bus.isConnected())
        co_return std::nullopt;
    const QString token
        = QString::fromLatin1("lumavert%1").arg(QRandomGenerator::global()->generate());
    options.insert(QString::fromLatin1("handle_token"), token);
    auto response = std::make_unique<DesktopPortal::Response>();
    QString handle = DesktopPortal::requestPath(m_bus, token);
    m_bus.connect(service, handle, request, QString::fromLatin1("Response"), response.get(),
        SLOT(take(uint, QVariantMap)));

    QDBusMessage call = QDBusMessage::createMethodCall(service, path, chooser, method);
    call << parent << title << options;
    QDBusPendingCallWatcher watcher(m_bus.asyncCall(call, 30000));
    if (!watcher.isFinished())
        co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    QDBusPendingReply<QDBusObjectPath> reply = watcher;
    if (reply.isError()) {
        m_bus.disconnect(service, handle, request, QString::fromLatin1("Response"), response.get(),
            SLOT(take(uint, QVariantMap)));
        co_return std::nullopt;
    }
    // Portals older than the handle token answer on a path of their own.
    if (reply.value().path() != handle) {
        m_bus.disconnect(service, handle, request, QString::fromLatin1("Response"), response.get(),
            SLOT(take(uint, QVariantMap)));
        handle = reply.value().path();
        m_bus.connect(service, handle, request, QString::fromLatin1("Response"), response.get(),
            SLOT(take(uint, QVariantMap)));
    }
    if (!response->answered)
        co_await qCoro(response.get(), &DesktopPortal::Response::arrived);
    m_bus.disconnect(service, handle, request, QString::fromLatin1("Response"), response.get(),
        SLOT(take(uint, QVariantMap)));
    QStringList files;
    if (response->code != 0)
        co_return files;
    // Only files on this computer: a remote location is never handed on.
    for (const QString& uri : response->results.value(QString::fromLatin1("uris")).toStringList()) {
        const QUrl url(uri);
        if (url.isLocalFile())
            files << url.toLocalFile();
    }
    co_return files;
}

} // namespace lumavert
