#include "platform/linux/AtspiTextChanges.h"

#include "platform/linux/AtspiAccessibility.h"
#include "platform/linux/AtspiBus.h"
#include "platform/linux/AtspiFocusEvents.h"

#include <QStringList>

namespace lumavert {

namespace {

const QString objectEvents = QStringLiteral("org.a11y.atspi.Event.Object");

// The bus's names of the events and the signals that carry them.
const std::pair<const char*, const char*> textEvents[] = {
    { "object:text-changed", "TextChanged" },
    { "object:text-caret-moved", "TextCaretMoved" },
};

QDBusMessage registryCall(const QString& method, const QList<QVariant>& arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(Atspi::registryService,
        QStringLiteral("/org/a11y/atspi/registry"), QStringLiteral("org.a11y.atspi.Registry"),
        method);
    message.setArguments(arguments);
    return message;
}

// Long enough for a loaded registry; only the first watch waits for it.
constexpr int registerTimeoutMs = 1000;

} // namespace

AtspiTextChanges::AtspiTextChanges(QDBusConnection bus)
    : m_bus(std::move(bus))
{
}

AtspiTextChanges::~AtspiTextChanges()
{
    if (!m_listening)
        return;
    for (const auto& [event, signal] : textEvents) {
        m_bus.disconnect(QString(), QString(), objectEvents, QLatin1String(signal), this,
            SLOT(changed(QDBusMessage)));
        m_bus.asyncCall(
            registryCall(QStringLiteral("DeregisterEvent"), { QString::fromLatin1(event) }));
    }
}

void AtspiTextChanges::listen()
{
    for (const auto& [event, signal] : textEvents) {
        m_bus.connect(QString(), QString(), objectEvents, QLatin1String(signal), this,
            SLOT(changed(QDBusMessage)));
        // Answered once the applications have been told: a call sent after reaches them after.
        m_bus.call(registryCall(QStringLiteral("RegisterEvent"),
                       { QString::fromLatin1(event), QStringList(), QString() }),
            QDBus::Block, registerTimeoutMs);
    }
}

Accessibility::TextChangeWatch AtspiTextChanges::watch(
    const QString& service, std::function<void()> onChange)
{
    if (!m_bus.isConnected() || service.isEmpty())
        return nullptr;
    bool first = false;
    auto watch = std::make_shared<Watch>(Watch { service, std::move(onChange) });
    {
        std::lock_guard lock(m_mutex);
        first = !std::exchange(m_listening, true);
        std::erase_if(m_watches, [](const auto& weak) { return weak.expired(); });
        m_watches.push_back(watch);
    }
    if (first)
        listen();
    return watch;
}

void AtspiTextChanges::changed(const QDBusMessage& message)
{
    std::vector<std::shared_ptr<Watch>> told;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& weak : m_watches) {
            if (auto watch = weak.lock(); watch && watch->service == message.service())
                told.push_back(std::move(watch));
        }
    }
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
