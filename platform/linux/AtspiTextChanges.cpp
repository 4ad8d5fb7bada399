#include "platform/linux/AtspiTextChanges.h"

#include "platform/linux/AtspiAccessibility.h"
#include "platform/linux/AtspiBus.h"
#include "platform/linux/AtspiFocusEvents.h"

#include <QDBusPendingCall>
#include <QStringList>

#include <vector>

namespace lumavert {

namespace {

const QString objectEvents = QStringLiteral("org.a11y.atspi.Event.Object");

// The bus's names of the events and the signals that carry them.
const std::pair<const char*, const char*> textEvents[] = {
    { "object:text-changed", "TextChanged" },
    { "object:text-caret-moved", "TextCaretMoved" },
};

// Long enough for a loaded registry; only the first watch waits for it.
constexpr int registerTimeoutMs = 1000;

} // namespace

AtspiTextChanges::AtspiTextChanges(QDBusConnection bus)
    : m_bus(std::move(bus))
{
    for (const auto& [event, signal] : textEvents)
        m_bus.connect(QString(), QString(), objectEvents, QLatin1String(signal), this,
            SLOT(changed(QDBusMessage)));
}

AtspiTextChanges::~AtspiTextChanges()
{
    for (const auto& [event, signal] : textEvents)
        m_bus.disconnect(QString(), QString(), objectEvents, QLatin1String(signal), this,
            SLOT(changed(QDBusMessage)));
    std::lock_guard lock(m_state->mutex);
    if (m_state->live > 0)
        request(m_bus, false);
    m_state->live = 0;
}

void AtspiTextChanges::request(QDBusConnection& bus, bool listen)
{
    std::vector<QDBusPendingCall> asked;
    for (const auto& [event, signal] : textEvents) {
        if (listen) {
            asked.push_back(
                bus.asyncCall(Atspi::registryCall(QStringLiteral("RegisterEvent"),
                                  { QString::fromLatin1(event), QStringList(), QString() }),
                    registerTimeoutMs));
        } else {
            bus.asyncCall(Atspi::registryCall(
                QStringLiteral("DeregisterEvent"), { QString::fromLatin1(event) }));
        }
    }
    // Answered once the applications have been told: a call sent after reaches them after.
    // Asked together, they cost one round trip.
    for (QDBusPendingCall& call : asked)
        call.waitForFinished();
}

Accessibility::TextChangeWatch AtspiTextChanges::watch(
    const QString& service, std::function<void()> onChange)
{
    if (!m_bus.isConnected() || service.isEmpty())
        return nullptr;
    const std::weak_ptr<State> state = m_state;
    QDBusConnection bus = m_bus;
    // The last watch to go asks the applications to stop.
    std::shared_ptr<Watch> watch(
        new Watch { service, std::move(onChange) }, [state, bus](Watch* gone) mutable {
            delete gone;
            if (const auto shared = state.lock()) {
                std::lock_guard lock(shared->mutex);
                if (shared->live > 0 && --shared->live == 0)
                    request(bus, false);
            }
        });
    std::lock_guard lock(m_state->mutex);
    std::erase_if(m_state->watches, [](const auto& weak) { return weak.expired(); });
    m_state->watches.push_back(watch);
    if (m_state->live++ == 0)
        request(m_bus, true);
    return watch;
}

void AtspiTextChanges::changed(const QDBusMessage& message)
{
    std::vector<std::shared_ptr<Watch>> told;
    {
        std::lock_guard lock(m_state->mutex);
        for (const auto& weak : m_state->watches) {
            if (auto watch = weak.lock(); watch && watch->service == message.service())
                told.push_back(std::move(watch));
        }
    }
    // A watch dropped by its own call goes after the loop, outside the lock.
    for (const auto& watch : told)
        watch->onChange();
}

Accessibility::TextChangeWatch AtspiAccessibility::watchTextChanges(
    const Element& element, std::function<void()> onChange)
{
    if (!m_bus.isConnected())
        return nullptr;
    {
        std::lock_guard lock(m_textChangesMutex);
        if (!m_textChanges) {
            m_textChanges = std::make_shared<AtspiTextChanges>(m_bus.connection());
            // Told where the focus events are: on the thread that made this, with its loop.
            if (m_focusEvents)
                m_textChanges->moveToThread(m_focusEvents->thread());
        }
    }
    return m_textChanges->watch(element.service, std::move(onChange));
}

} // namespace lumavert
