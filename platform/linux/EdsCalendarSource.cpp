#include "platform/linux/EdsCalendarSource.h"
#include "platform/LazyLibrary.h"

// GLib names a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <libecal/libecal.h>
#pragma pop_macro("signals")

#include <QPointer>
#include <QSet>
#include <QTimeZone>

#include <qcoro/qcorosignal.h>

#include <map>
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
    X(e_source_registry_list_sources)                                                              \
    X(e_source_get_extension)                                                                      \
    X(e_source_mail_identity_get_address)                                                          \
    X(e_client_get_backend_property_sync)                                                          \
    X(e_cal_client_connect)                                                                        \
    X(e_cal_client_connect_finish)                                                                 \
    X(e_cal_client_get_view)                                                                       \
    X(e_cal_client_get_view_finish)                                                                \
    X(e_cal_client_view_start)                                                                     \
    X(e_cal_client_view_stop)                                                                      \
    X(e_cal_recur_generate_instances_sync)                                                         \
    X(e_cal_component_id_get_uid)                                                                  \
    X(e_cal_component_id_get_rid)                                                                  \
    X(e_timezone_cache_get_timezone)                                                               \
    X(i_cal_time_get_timezone)                                                                     \
    X(i_cal_time_is_utc)                                                                           \
    X(i_cal_time_is_null_time)                                                                     \
    X(i_cal_time_as_timet_with_zone)                                                               \
    X(i_cal_time_as_ical_string)                                                                   \
    X(i_cal_time_new_from_timet_with_zone)                                                         \
    X(i_cal_time_get_year)                                                                         \
    X(i_cal_time_get_month)                                                                        \
    X(i_cal_time_get_day)                                                                          \
    X(i_cal_time_get_hour)                                                                         \
    X(i_cal_time_get_minute)                                                                       \
    X(i_cal_time_get_second)                                                                       \
    X(i_cal_time_is_date)                                                                          \
    X(i_cal_timezone_get_utc_timezone)                                                             \
    X(i_cal_timezone_get_builtin_timezone)                                                         \
    X(i_cal_timezone_get_builtin_timezone_from_tzid)                                               \
    X(i_cal_component_clone)                                                                       \
    X(i_cal_component_get_recurrenceid)                                                            \
    X(i_cal_component_get_status)                                                                  \
    X(i_cal_component_get_first_property)                                                          \
    X(i_cal_component_get_next_property)                                                           \
    X(i_cal_property_get_attendee)                                                                 \
    X(i_cal_property_get_organizer)                                                                \
    X(i_cal_property_get_first_parameter)                                                          \
    X(i_cal_parameter_get_cn)                                                                      \
    X(i_cal_parameter_get_partstat)                                                                \
    X(i_cal_parameter_get_cutype)                                                                  \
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
    // Never destroyed: calendars closed at exit still call into the library.
    static const EcalApi* const api = [] {
        static LazyLibrary library({ LUMAVERT_ECAL_LIBRARY });
        auto found = std::make_unique<EcalApi>();
        bool complete = true;
        auto& resolved = *found;
        {
            auto& api = resolved;
            LUMAVERT_ECAL_FUNCTIONS(LUMAVERT_LAZY_RESOLVE)
        }
        return complete ? found.release() : nullptr;
    }();
    return api;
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

// The user's own addresses, lower-case and without "mailto:".
using Addresses = QSet<QString>;

QString address(const char* value)
{
    QString text = QString::fromUtf8(value ? value : "").trimmed();
    if (text.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
        text = text.mid(7);
    return text;
}

CalendarAttendee::Participation participation(ICalParameterPartstat value)
{
    using P = CalendarAttendee::Participation;
    switch (value) {
    case I_CAL_PARTSTAT_NEEDSACTION:
    case I_CAL_PARTSTAT_NONE:
        return P::pending;
    case I_CAL_PARTSTAT_ACCEPTED:
        return P::accepted;
    case I_CAL_PARTSTAT_DECLINED:
        return P::declined;
    case I_CAL_PARTSTAT_TENTATIVE:
        return P::tentative;
    case I_CAL_PARTSTAT_DELEGATED:
        return P::delegated;
    default:
        return P::unknown;
    }
}

CalendarAttendee::Kind kind(ICalParameterCutype value)
{
    using K = CalendarAttendee::Kind;
    switch (value) {
    case I_CAL_CUTYPE_INDIVIDUAL:
    case I_CAL_CUTYPE_NONE:
        return K::person;
    case I_CAL_CUTYPE_GROUP:
        return K::group;
    case I_CAL_CUTYPE_ROOM:
        return K::room;
    case I_CAL_CUTYPE_RESOURCE:
        return K::resource;
    default:
        return K::unknown;
    }
}

std::vector<CalendarAttendee> attendees(ICalComponent* component, const Addresses& own)
{
    std::vector<CalendarAttendee> found;
    for (ICalProperty* property
         = ecal()->i_cal_component_get_first_property(component, I_CAL_ATTENDEE_PROPERTY);
         property;
         property = ecal()->i_cal_component_get_next_property(component, I_CAL_ATTENDEE_PROPERTY)) {
        CalendarAttendee attendee;
        const char* raw = ecal()->i_cal_property_get_attendee(property);
        const QString mail = address(raw);
        // Only a mail address is an address; another kind of URI names no one to write to.
        if (!mail.isEmpty() && QString::fromUtf8(raw ? raw : "").contains(QLatin1Char('@')))
            attendee.email = mail;
        attendee.isCurrentUser = !mail.isEmpty() && own.contains(mail.toLower());
        if (ICalParameter* name
            = ecal()->i_cal_property_get_first_parameter(property, I_CAL_CN_PARAMETER)) {
            attendee.name = optionalText(ecal()->i_cal_parameter_get_cn(name));
            g_object_unref(name);
        }
        if (ICalParameter* status
            = ecal()->i_cal_property_get_first_parameter(property, I_CAL_PARTSTAT_PARAMETER)) {
            attendee.participation = participation(ecal()->i_cal_parameter_get_partstat(status));
            g_object_unref(status);
        }
        if (ICalParameter* type
            = ecal()->i_cal_property_get_first_parameter(property, I_CAL_CUTYPE_PARAMETER)) {
            attendee.kind = kind(ecal()->i_cal_parameter_get_cutype(type));
            g_object_unref(type);
        }
        g_object_unref(property);
        if (attendee.name || attendee.email)
            found.push_back(std::move(attendee));
    }
    return found;
}

bool organizedBy(ICalComponent* component, const Addresses& own)
{
    ICalProperty* property
        = ecal()->i_cal_component_get_first_property(component, I_CAL_ORGANIZER_PROPERTY);
    if (!property)
        return false;
    const QString organizer = address(ecal()->i_cal_property_get_organizer(property)).toLower();
    g_object_unref(property);
    return !organizer.isEmpty() && own.contains(organizer);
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

// The occurrence a detached copy replaces, as text; empty for the series itself.
QString recurrenceText(ICalComponent* component)
{
    ICalTime* rid = ecal()->i_cal_component_get_recurrenceid(component);
    if (!rid)
        return {};
    QString value;
    if (!ecal()->i_cal_time_is_null_time(rid)) {
        gchar* textValue = ecal()->i_cal_time_as_ical_string(rid);
        value = QString::fromUtf8(textValue);
        g_free(textValue);
    }
    g_object_unref(rid);
    return value;
}

std::optional<qint64> recurrenceSeconds(ICalComponent* component)
{
    ICalTime* rid = ecal()->i_cal_component_get_recurrenceid(component);
    if (!rid)
        return std::nullopt;
    std::optional<qint64> value;
    if (!ecal()->i_cal_time_is_null_time(rid))
        value = dateTime(rid).toSecsSinceEpoch();
    g_object_unref(rid);
    return value;
}

QString objectKey(const QString& uid, const QString& rid)
{
    return uid + QLatin1Char('\n') + rid;
}

} // namespace

// One calendar: its client, the view that keeps its objects, and those objects.
struct EdsCalendarSource::Calendar
{
    ECalClient* client = nullptr;
    ECalClientView* view = nullptr;
    EdsCalendarSource::Private* owner = nullptr;
    // Cancels what is still under way for this calendar when it closes.
    GCancellable* cancellable = g_cancellable_new();
    // The calendar's own address, when its account has one.
    QString ownAddress;
    // Each object by its uid and the occurrence it replaces (empty for a series).
    std::map<QString, ICalComponent*> objects;

    ~Calendar()
    {
        g_cancellable_cancel(cancellable);
        g_object_unref(cancellable);
        if (view) {
            g_signal_handlers_disconnect_by_data(view, this);
            ecal()->e_cal_client_view_stop(view, nullptr);
            g_object_unref(view);
        }
        for (auto& [key, component] : objects)
            g_object_unref(component);
        if (client)
            g_object_unref(client);
    }

    void put(ICalComponent* component)
    {
        const QString key = objectKey(
            text(ecal()->i_cal_component_get_uid(component)), recurrenceText(component));
        ICalComponent* copy = ecal()->i_cal_component_clone(component);
        auto [place, added] = objects.emplace(key, copy);
        if (!added) {
            g_object_unref(place->second);
            place->second = copy;
        }
    }
    void remove(const ECalComponentId* id)
    {
        const QString uid = text(ecal()->e_cal_component_id_get_uid(id));
        const QString rid = text(ecal()->e_cal_component_id_get_rid(id));
        const auto found = objects.find(objectKey(uid, rid));
        if (found == objects.end())
            return;
        g_object_unref(found->second);
        objects.erase(found);
    }
};

struct EdsCalendarSource::Private
{
    EdsCalendarSource* owner = nullptr;
    GCancellable* cancellable = g_cancellable_new();
    ESourceRegistry* registry = nullptr;
    std::vector<std::unique_ptr<Calendar>> calendars;
    std::vector<gulong> registryHandlers;
    // The addresses of the mail accounts set up on this computer.
    Addresses identities;
    bool started = false;
    bool answered = false;
    bool failed = false;
    int opening = 0;
    // Bumped when the calendars are opened anew, so an answer for an older set is dropped.
    int generation = 0;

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
        if (!isSettled())
            return;
        emit owner->settled();
        // Whoever reads the access or the events reads again.
        emit owner->changed();
    }

    void readIdentities()
    {
        identities.clear();
        GList* sources
            = ecal()->e_source_registry_list_sources(registry, E_SOURCE_EXTENSION_MAIL_IDENTITY);
        for (GList* item = sources; item; item = item->next) {
            auto* extension = ecal()->e_source_get_extension(
                static_cast<ESource*>(item->data), E_SOURCE_EXTENSION_MAIL_IDENTITY);
            const QString mail = address(ecal()->e_source_mail_identity_get_address(
                static_cast<ESourceMailIdentity*>(extension)));
            if (!mail.isEmpty())
                identities.insert(mail.toLower());
        }
        g_list_free_full(sources, g_object_unref);
    }

    void openCalendars()
    {
        ++generation;
        calendars.clear();
        opening = 0;
        readIdentities();
        GList* sources
            = ecal()->e_source_registry_list_enabled(registry, E_SOURCE_EXTENSION_CALENDAR);
        for (GList* item = sources; item; item = item->next) {
            ++opening;
            ecal()->e_cal_client_connect(static_cast<ESource*>(item->data),
                E_CAL_CLIENT_SOURCE_TYPE_EVENTS, 10, cancellable, &Private::clientConnected,
                new std::pair<Private*, int>(this, generation));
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
        const std::unique_ptr<std::pair<Private*, int>> asked(
            static_cast<std::pair<Private*, int>*>(data));
        GError* error = nullptr;
        EClient* client = ecal()->e_cal_client_connect_finish(result, &error);
        if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
            g_error_free(error);
            return;
        }
        g_clear_error(&error);
        Private* self = asked->first;
        if (asked->second != self->generation) {
            // Opened for a set of calendars that has been replaced since.
            if (client)
                g_object_unref(client);
            return;
        }
        if (client) {
            auto calendar = std::make_unique<Calendar>();
            calendar->client = reinterpret_cast<ECalClient*>(client);
            calendar->owner = self;
            gchar* own = nullptr;
            // Read from what the client already holds: no call to the service.
            if (ecal()->e_client_get_backend_property_sync(
                    client, E_CAL_BACKEND_PROPERTY_CAL_EMAIL_ADDRESS, &own, nullptr, nullptr))
                calendar->ownAddress = address(own).toLower();
            g_free(own);
            ecal()->e_cal_client_get_view(
                calendar->client, "#t", calendar->cancellable, &Private::viewReady, calendar.get());
            self->calendars.push_back(std::move(calendar));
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
        // Cancelled (above) when the calendar closed before its view came.
        auto* calendar = static_cast<Calendar*>(data);
        calendar->view = view;
        g_signal_connect(view, "objects-added", G_CALLBACK(&Private::objectsPut), calendar);
        g_signal_connect(view, "objects-modified", G_CALLBACK(&Private::objectsPut), calendar);
        g_signal_connect(view, "objects-removed", G_CALLBACK(&Private::objectsRemoved), calendar);
        ecal()->e_cal_client_view_start(view, nullptr);
    }

    static void objectsPut(ECalClientView*, const GSList* objects, gpointer data)
    {
        auto* calendar = static_cast<Calendar*>(data);
        for (const GSList* item = objects; item; item = item->next)
            calendar->put(static_cast<ICalComponent*>(item->data));
        emit calendar->owner->owner->changed();
    }

    static void objectsRemoved(ECalClientView*, const GSList* ids, gpointer data)
    {
        auto* calendar = static_cast<Calendar*>(data);
        for (const GSList* item = ids; item; item = item->next)
            calendar->remove(static_cast<const ECalComponentId*>(item->data));
        emit calendar->owner->owner->changed();
    }
};

namespace {

// What one read gathers: the occurrences so far, and what the conversion needs to know.
struct Reading
{
    std::vector<CalendarEvent>* events = nullptr;
    const Addresses* own = nullptr;
    ECalClient* client = nullptr;
    // The occurrences of each series that a detached copy replaces, in seconds since 1970.
    const std::map<QString, QSet<qint64>>* replaced = nullptr;
};

ICalTimezone* resolveZone(const gchar* tzid, gpointer data, GCancellable*, GError**)
{
    if (!tzid || !*tzid)
        return nullptr;
    if (ICalTimezone* zone = ecal()->i_cal_timezone_get_builtin_timezone_from_tzid(tzid))
        return zone;
    if (ICalTimezone* zone = ecal()->i_cal_timezone_get_builtin_timezone(tzid))
        return zone;
    // A zone the calendar defines itself, once its client has it.
    auto* reading = static_cast<Reading*>(data);
    return ecal()->e_timezone_cache_get_timezone(
        reinterpret_cast<ETimezoneCache*>(reading->client), tzid);
}

gboolean addInstance(ICalComponent* component, ICalTime* start, ICalTime* end, gpointer data,
    GCancellable*, GError**)
{
    auto* reading = static_cast<Reading*>(data);
    CalendarEvent event;
    event.id = text(ecal()->i_cal_component_get_uid(component));
    event.start = dateTime(start);
    event.end = dateTime(end);
    if (recurrenceText(component).isEmpty()) {
        const auto replaced = reading->replaced->find(event.id);
        if (replaced != reading->replaced->end()
            && replaced->second.contains(event.start.toSecsSinceEpoch()))
            return TRUE;
    }
    event.title = text(ecal()->i_cal_component_get_summary(component));
    event.isAllDay = start && ecal()->i_cal_time_is_date(start);
    event.attendees = attendees(component, *reading->own);
    event.url = url(component);
    event.location = optionalText(ecal()->i_cal_component_get_location(component));
    event.notes = optionalText(ecal()->i_cal_component_get_description(component));
    event.cancelled = ecal()->i_cal_component_get_status(component) == I_CAL_STATUS_CANCELLED;
    event.organizedByCurrentUser = organizedBy(component, *reading->own);
    reading->events->push_back(std::move(event));
    return TRUE;
}

} // namespace

EdsCalendarSource::EdsCalendarSource()
    : d(std::make_unique<Private>())
{
    d->owner = this;
}

EdsCalendarSource::~EdsCalendarSource()
{
    // Callbacks still under way see the cancellation and leave the private part alone.
    g_cancellable_cancel(d->cancellable);
    d->calendars.clear();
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

std::vector<CalendarEvent> EdsCalendarSource::events(const QDateTime& from, const QDateTime& to)
{
    d->start();
    std::vector<CalendarEvent> found;
    if (!d->answered || !from.isValid() || !to.isValid() || from >= to)
        return found;
    ICalTimezone* utc = ecal()->i_cal_timezone_get_utc_timezone();
    const QByteArray localId = QTimeZone::systemTimeZoneId();
    ICalTimezone* local = ecal()->i_cal_timezone_get_builtin_timezone(localId.constData());
    ICalTime* begin
        = ecal()->i_cal_time_new_from_timet_with_zone(time_t(from.toSecsSinceEpoch()), 0, utc);
    ICalTime* end
        = ecal()->i_cal_time_new_from_timet_with_zone(time_t(to.toSecsSinceEpoch()), 0, utc);
    for (const auto& calendar : d->calendars) {
        Addresses own = d->identities;
        if (!calendar->ownAddress.isEmpty())
            own.insert(calendar->ownAddress);
        std::map<QString, QSet<qint64>> replaced;
        for (const auto& [key, component] : calendar->objects) {
            if (const auto seconds = recurrenceSeconds(component))
                replaced[text(ecal()->i_cal_component_get_uid(component))].insert(*seconds);
        }
        Reading reading { &found, &own, calendar->client, &replaced };
        for (const auto& [key, component] : calendar->objects)
            ecal()->e_cal_recur_generate_instances_sync(component, begin, end, addInstance,
                &reading, resolveZone, &reading, local ? local : utc, nullptr, nullptr);
    }
    g_object_unref(begin);
    g_object_unref(end);
    return found;
}

} // namespace lumavert
