#include "platform/linux/EdsCalendarSource.h"
#include "platform/linux/LazyLibrary.h"

// GLib names a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <libecal/libecal.h>
#pragma pop_macro("signals")

#include <QMetaObject>
#include <QPointer>

#include <qcoro/qcorosignal.h>

#include <memory>
#include <vector>

namespace lumavert {
namespace {

// The calendar libraries are opened when the calendars are first wanted: they bring in some
// twenty libraries that an application nobody asks for calendars need not map.
#define LUMAVERT_ECAL_FUNCTIONS(X)                                                                 \
    X(e_source_registry_new)                                                                       \
    X(e_source_registry_new_finish)                                                                \
    X(e_source_registry_list_enabled)                                                              \
    X(e_cal_client_connect)                                                                        \
    X(e_cal_client_connect_finish)                                                                 \
    X(e_cal_client_get_view)                                                                       \
    X(e_cal_client_get_view_finish)                                                                \
    X(e_cal_client_view_start)                                                                     \
    X(e_cal_client_view_stop)                                                                      \
    X(e_cal_client_generate_instances)                                                             \
    X(i_cal_time_get_timezone)                                                                     \
    X(i_cal_time_is_utc)                                                                           \
    X(i_cal_time_as_timet_with_zone)                                                               \
    X(i_cal_time_get_year)                                                                         \
    X(i_cal_time_get_month)                                                                        \
    X(i_cal_time_get_day)                                                                          \
    X(i_cal_time_get_hour)                                                                         \
    X(i_cal_time_get_minute)                                                                       \
    X(i_cal_time_get_second)                                                                       \
    X(i_cal_time_is_date)                                                                          \
    X(i_cal_component_get_first_property)                                                          \
    X(i_cal_component_get_next_property)                                                           \
    X(i_cal_property_get_attendee)                                                                 \
    X(i_cal_property_get_first_parameter)                                                          \
    X(i_cal_parameter_get_cn)                                                                      \
    X(i_cal_property_get_url)                                                                      \
    X(i_cal_component_get_uid)                                                                     \
    X(i_cal_component_get_summary)                                                                 \
    X(i_cal_component_get_location)                                                                \
    X(i_cal_component_get_description)

struct EcalApi
{
    LUMAVERT_ECAL_FUNCTIONS(LUMAVERT_LAZY_FIELD)
};

// Null when the library is missing or too old.
const EcalApi* ecal()
{
    static const std::unique_ptr<EcalApi> api = [] {
        static LazyLibrary library({ LUMAVERT_ECAL_LIBRARY });
        auto found = std::make_unique<EcalApi>();
        bool complete = true;
        auto& resolved = *found;
        {
            auto& api = resolved;
            LUMAVERT_ECAL_FUNCTIONS(LUMAVERT_LAZY_RESOLVE)
        }
        return complete ? std::move(found) : nullptr;
    }();
    return api.get();
}

QString text(const char* value)
{
    return value ? QString::fromUtf8(value) : QString();
}

std::optional<QString> optionalText(const char* value)
{
    if (!value || !*value)
        return std::nullopt;
    return QString::fromUtf8(value);
}

QDateTime dateTime(ICalTime* time)
{
    if (!time)
        return {};
    ICalTimezone* zone = ecal()->i_cal_time_get_timezone(time);
    if (zone || ecal()->i_cal_time_is_utc(time)) {
        const time_t seconds = ecal()->i_cal_time_as_timet_with_zone(time, zone);
        return QDateTime::fromSecsSinceEpoch(qint64(seconds), Qt::UTC);
    }
    // A floating time, or a date: the user's own clock.
    const QDate date(ecal()->i_cal_time_get_year(time), ecal()->i_cal_time_get_month(time),
        ecal()->i_cal_time_get_day(time));
    const QTime clock = ecal()->i_cal_time_is_date(time)
        ? QTime(0, 0)
        : QTime(ecal()->i_cal_time_get_hour(time), ecal()->i_cal_time_get_minute(time),
            ecal()->i_cal_time_get_second(time));
    return QDateTime(date, clock, Qt::LocalTime).toUTC();
}

std::vector<CalendarAttendee> attendees(ICalComponent* component)
{
    std::vector<CalendarAttendee> found;
    for (ICalProperty* property
         = ecal()->i_cal_component_get_first_property(component, I_CAL_ATTENDEE_PROPERTY);
         property;
         property = ecal()->i_cal_component_get_next_property(component, I_CAL_ATTENDEE_PROPERTY)) {
        CalendarAttendee attendee;
        QString address = text(ecal()->i_cal_property_get_attendee(property));
        if (address.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
            address = address.mid(7);
        if (!address.isEmpty())
            attendee.email = address;
        if (ICalParameter* name
            = ecal()->i_cal_property_get_first_parameter(property, I_CAL_CN_PARAMETER)) {
            attendee.name = optionalText(ecal()->i_cal_parameter_get_cn(name));
            g_object_unref(name);
        }
        g_object_unref(property);
        if (attendee.name || attendee.email)
            found.push_back(std::move(attendee));
    }
    return found;
}

std::optional<QString> url(ICalComponent* component)
{
    ICalProperty* property
        = ecal()->i_cal_component_get_first_property(component, I_CAL_URL_PROPERTY);
    if (!property)
        return std::nullopt;
    auto value = optionalText(ecal()->i_cal_property_get_url(property));
    g_object_unref(property);
    return value;
}

// One read over all calendars: each client's occurrences are added as they come, and the read
// ends when the last client's generation is done.
struct Collection : QObject
{
    Q_OBJECT
public:
    std::vector<CalendarEvent> events;
    int pending = 0;
    void finishOne()
    {
        if (--pending == 0)
            emit done();
    }
signals:
    void done();
};

gboolean addInstance(ICalComponent* component, ICalTime* start, ICalTime* end, gpointer data,
    GCancellable*, GError**)
{
    auto* collection = static_cast<QPointer<Collection>*>(data);
    if (!*collection)
        return FALSE;
    CalendarEvent event;
    event.id = text(ecal()->i_cal_component_get_uid(component));
    event.title = text(ecal()->i_cal_component_get_summary(component));
    event.start = dateTime(start);
    event.end = dateTime(end);
    event.isAllDay = start && ecal()->i_cal_time_is_date(start);
    event.attendees = attendees(component);
    event.url = url(component);
    event.location = optionalText(ecal()->i_cal_component_get_location(component));
    event.notes = optionalText(ecal()->i_cal_component_get_description(component));
    (*collection)->events.push_back(std::move(event));
    return TRUE;
}

// The generation may end on the library's own thread: the count is kept on the reader's.
void instancesDone(gpointer data)
{
    auto* collection = static_cast<QPointer<Collection>*>(data);
    if (Collection* target = collection->data())
        QMetaObject::invokeMethod(target, &Collection::finishOne, Qt::QueuedConnection);
    delete collection;
}

} // namespace

struct EdsCalendarSource::Private
{
    EdsCalendarSource* owner = nullptr;
    GCancellable* cancellable = g_cancellable_new();
    ESourceRegistry* registry = nullptr;
    std::vector<ECalClient*> clients;
    std::vector<ECalClientView*> views;
    std::vector<gulong> registryHandlers;
    bool started = false;
    bool answered = false;
    bool failed = false;
    int opening = 0;

    bool isSettled() const { return (answered || failed) && opening == 0; }

    // The service is asked only once someone wants the calendars, so that a start of the
    // application does not start it.
    void start()
    {
        if (started)
            return;
        started = true;
        if (!ecal()) {
            failed = true;
            return;
        }
        ecal()->e_source_registry_new(cancellable, &Private::registryReady, this);
    }

    void settleIfDone()
    {
        if (isSettled())
            emit owner->settled();
    }

    void openCalendars()
    {
        for (auto* client : clients)
            g_object_unref(client);
        clients.clear();
        GList* sources
            = ecal()->e_source_registry_list_enabled(registry, E_SOURCE_EXTENSION_CALENDAR);
        for (GList* item = sources; item; item = item->next) {
            ++opening;
            ecal()->e_cal_client_connect(static_cast<ESource*>(item->data),
                E_CAL_CLIENT_SOURCE_TYPE_EVENTS, 10, cancellable, &Private::clientConnected, this);
        }
        g_list_free_full(sources, g_object_unref);
    }

    static void registryReady(GObject*, GAsyncResult* result, gpointer data)
    {
        GError* error = nullptr;
        ESourceRegistry* registry = ecal()->e_source_registry_new_finish(result, &error);
        if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
            g_error_free(error);
            return;
        }
        auto* self = static_cast<Private*>(data);
        if (!registry) {
            g_clear_error(&error);
            self->failed = true;
            self->settleIfDone();
            return;
        }
        self->registry = registry;
        self->answered = true;
        for (const char* name : { "source-added", "source-removed", "source-changed",
                 "source-enabled", "source-disabled" })
            self->registryHandlers.push_back(g_signal_connect_swapped(
                registry, name, G_CALLBACK(&Private::sourcesChanged), self));
        self->openCalendars();
        self->settleIfDone();
    }

    static void sourcesChanged(gpointer data)
    {
        auto* self = static_cast<Private*>(data);
        self->openCalendars();
        emit self->owner->changed();
    }

    static void clientConnected(GObject*, GAsyncResult* result, gpointer data)
    {
        GError* error = nullptr;
        EClient* client = ecal()->e_cal_client_connect_finish(result, &error);
        if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
            g_error_free(error);
            return;
        }
        auto* self = static_cast<Private*>(data);
        g_clear_error(&error);
        if (client) {
            self->clients.push_back(reinterpret_cast<ECalClient*>(client));
            ecal()->e_cal_client_get_view(reinterpret_cast<ECalClient*>(client), "#t",
                self->cancellable, &Private::viewReady, self);
        }
        --self->opening;
        self->settleIfDone();
    }

    static void viewReady(GObject* source, GAsyncResult* result, gpointer data)
    {
        ECalClientView* view = nullptr;
        GError* error = nullptr;
        const gboolean made = ecal()->e_cal_client_get_view_finish(
            reinterpret_cast<ECalClient*>(source), result, &view, &error);
        if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
            g_error_free(error);
            return;
        }
        g_clear_error(&error);
        if (!made || !view)
            return;
        auto* self = static_cast<Private*>(data);
        for (const char* name : { "objects-added", "objects-modified", "objects-removed" })
            g_signal_connect_swapped(view, name, G_CALLBACK(&Private::objectsChanged), self);
        ecal()->e_cal_client_view_start(view, nullptr);
        self->views.push_back(view);
    }

    static void objectsChanged(gpointer data)
    {
        emit static_cast<Private*>(data)->owner->changed();
    }
};

EdsCalendarSource::EdsCalendarSource()
    : d(std::make_unique<Private>())
{
    d->owner = this;
}

EdsCalendarSource::~EdsCalendarSource()
{
    // Callbacks still under way see the cancellation and leave the private part alone.
    g_cancellable_cancel(d->cancellable);
    for (auto* view : d->views) {
        g_signal_handlers_disconnect_by_data(view, d.get());
        ecal()->e_cal_client_view_stop(view, nullptr);
        g_object_unref(view);
    }
    for (auto* client : d->clients)
        g_object_unref(client);
    if (d->registry) {
        for (const gulong handler : d->registryHandlers)
            g_signal_handler_disconnect(d->registry, handler);
        g_object_unref(d->registry);
    }
    g_object_unref(d->cancellable);
}

CalendarSource::Access EdsCalendarSource::access()
{
    d->start();
    if (d->failed)
        return Access::unavailable;
    return d->answered ? Access::granted : Access::notDetermined;
}

QCoro::Task<bool> EdsCalendarSource::requestAccess()
{
    d->start();
    QPointer<EdsCalendarSource> self(this);
    if (!d->isSettled())
        co_await qCoro(this, &EdsCalendarSource::settled);
    co_return self && self->access() == Access::granted;
}

QCoro::Task<std::vector<CalendarEvent>> EdsCalendarSource::events(QDateTime from, QDateTime to)
{
    d->start();
    QPointer<EdsCalendarSource> self(this);
    if (!d->isSettled())
        co_await qCoro(this, &EdsCalendarSource::settled);
    if (!self || d->clients.empty())
        co_return std::vector<CalendarEvent> {};
    auto collection = std::make_unique<Collection>();
    collection->pending = int(d->clients.size());
    for (auto* client : d->clients)
        ecal()->e_cal_client_generate_instances(client, time_t(from.toSecsSinceEpoch()),
            time_t(to.toSecsSinceEpoch()), d->cancellable, addInstance,
            new QPointer<Collection>(collection.get()), instancesDone);
    co_await qCoro(collection.get(), &Collection::done);
    co_return std::move(collection->events);
}

} // namespace lumavert

#include "EdsCalendarSource.moc"
