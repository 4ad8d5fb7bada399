#include "platform/linux/AtspiAccessibility.h"

#include "platform/Workspace.h"
#include "platform/linux/AtspiFocusEvents.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QLoggingCategory>

#include <vector>

namespace lumavert {

using namespace Atspi;

namespace {

Q_LOGGING_CATEGORY(lcAccessibility, "ai.lumavert.mac.insertion")

const QString editableTextInterface = QStringLiteral("org.a11y.atspi.EditableText");

// The told element is focused and on screen; GTK 4 marks its widgets only visible, never
// showing, and would otherwise have its windows walked at every insertion.
bool stillHoldsFocus(quint64 states)
{
    return has(states, stateFocused) && mayHoldFocus(states, true);
}

qint32 ownProcess()
{
    return qint32(QCoreApplication::applicationPid());
}

} // namespace

AtspiAccessibility::AtspiAccessibility()
    : AtspiAccessibility(AtspiBus::addressFromSession())
{
}

AtspiAccessibility::AtspiAccessibility(const QString& busAddress)
    : m_bus(QStringLiteral("lumavert-atspi"), busAddress)
{
    if (m_bus.isConnected())
        m_focusEvents = std::make_unique<AtspiFocusEvents>(m_bus.connection());
}

AtspiAccessibility::~AtspiAccessibility()
{
    // The listener goes before the connection it listens on.
    m_focusEvents.reset();
}

int AtspiAccessibility::treeSearches() const
{
    return m_treeSearches.load();
}

bool AtspiAccessibility::isConnected() const
{
    return m_bus.isConnected();
}

std::optional<QVariant> AtspiAccessibility::property(
    const Element& element, const QString& interface, const QString& name, Timeout timeout)
{
    const auto reply = m_bus.call(
        element, propertiesInterface, QStringLiteral("Get"), { interface, name }, timeout);
    if (!reply || reply->isEmpty())
        return std::nullopt;
    return reply->constFirst().value<QDBusVariant>().variant();
}

std::optional<quint64> AtspiAccessibility::states(const Element& element, Timeout timeout)
{
    return m_bus.states(element, timeout);
}

std::optional<QStringList> AtspiAccessibility::interfaces(const Element& element, Timeout timeout)
{
    const auto reply
        = m_bus.call(element, accessibleInterface, QStringLiteral("GetInterfaces"), {}, timeout);
    if (!reply || reply->isEmpty())
        return std::nullopt;
    return qdbus_cast<QStringList>(reply->constFirst());
}

std::optional<QString> AtspiAccessibility::roleName(const Element& element, Timeout timeout)
{
    const auto reply
        = m_bus.call(element, accessibleInterface, QStringLiteral("GetRoleName"), {}, timeout);
    if (!reply || reply->isEmpty())
        return std::nullopt;
    return reply->constFirst().toString();
}

void AtspiAccessibility::setActiveProcess(ActiveProcess activeProcess)
{
    std::lock_guard lock(m_mutex);
    m_activeProcess = std::move(activeProcess);
}

std::optional<qint32> AtspiAccessibility::applicationProcess(
    const Element& application, Timeout timeout)
{
    {
        std::lock_guard lock(m_mutex);
        const auto known = m_processOfService.find(application.service);
        if (known != m_processOfService.end())
            return known->second;
    }
    // The bus itself answers this, never the application.
    const auto pid = m_bus.processID(application, timeout);
    if (pid) {
        std::lock_guard lock(m_mutex);
        m_processOfService[application.service] = *pid;
    }
    return pid;
}

std::optional<qint32> AtspiAccessibility::activeProcessID()
{
    ActiveProcess activeProcess;
    {
        std::lock_guard lock(m_mutex);
        activeProcess = m_activeProcess;
    }
    if (activeProcess)
        return activeProcess();
    if (const auto frontmost = Workspace::current()->frontmostApplication())
        return frontmost->processIdentifier;
    return std::nullopt;
}

std::optional<Accessibility::Element> AtspiAccessibility::focusedElement(Timeout timeout)
{
    const auto activePid = activeProcessID();
    quint64 seen = 0;
    if (m_focusEvents)
        m_focusEvents->lastFocused(&seen);
    if (auto told = focusTold(activePid, timeout)) {
        if (auto beside = textBesideTold(*told, facts(*told, timeout), activePid, seen, timeout))
            return beside;
        return told;
    }
    return searchAndRemember(activePid, seen, timeout);
}

std::optional<Accessibility::Element> AtspiAccessibility::textBesideTold(const Element& told,
    const Facts& toldFacts, std::optional<qint32> activePid, quint64 seen, Timeout timeout)
{
    const auto takesText = [](const Facts& known) {
        return !known.interfaces || known.interfaces->contains(textInterface);
    };
    if (takesText(toldFacts) || !m_bus.isQt(told, timeout).value_or(false))
        return std::nullopt;
    auto found = searchTree(activePid, timeout);
    if (!found || *found == told || !takesText(facts(*found, timeout)))
        return std::nullopt;
    if (m_focusEvents)
        m_focusEvents->remember(*found, seen);
    return found;
}

std::optional<Accessibility::Element> AtspiAccessibility::searchAndRemember(
    std::optional<qint32> activePid, quint64 seen, Timeout timeout)
{
    // What the walk finds serves the next searches as a told element would, until an event
    // names another (the field may have had the focus since before this process listened).
    auto found = searchTree(activePid, timeout);
    if (found && m_focusEvents)
        m_focusEvents->remember(*found, seen);
    return found;
}

std::optional<Accessibility::Element> AtspiAccessibility::focusTold(
    std::optional<qint32> activePid, Timeout timeout)
{
    // An application keeps its element's focus while another window is active: only the active
    // application's element is taken, and the walk decides for any other (and when none is
    // known to be active).
    const auto told = m_focusEvents ? m_focusEvents->lastFocused() : std::nullopt;
    if (!told || !activePid || *activePid == ownProcess()
        || applicationProcess(*told, timeout) != *activePid)
        return std::nullopt;
    const auto bits = states(*told, timeout);
    if (!bits || !stillHoldsFocus(*bits))
        return std::nullopt;
    return told;
}

std::optional<Accessibility::Element> AtspiAccessibility::searchTree(
    std::optional<qint32> activePid, Timeout timeout)
{
    ++m_treeSearches;
    const auto applications = m_bus.children({ registryService, rootPath }, timeout);
    if (!applications)
        return std::nullopt;
    std::vector<Element> others;
    bool activeAsked = false;
    for (const Element& application : *applications) {
        const auto pid = applicationProcess(application, timeout);
        // This process holds no field to write into, and could not answer while it searches.
        if (pid == ownProcess())
            continue;
        if (activePid && pid == *activePid) {
            activeAsked = true;
            // The active window's application has the whole time-out.
            if (const auto windows = m_bus.children(application, timeout)) {
                if (auto found = searchWindows({ windows->begin(), windows->end() }, timeout))
                    return found;
            }
        } else {
            others.push_back(application);
        }
    }
    // Without an active application on the bus, the one whose field last held the focus is the
    // person's likely place: a busy moment there must not send the dictation to the clipboard.
    QString remembered;
    if (!activeAsked && m_focusEvents) {
        if (const auto told = m_focusEvents->lastFocused())
            remembered = told->service;
    }
    return searchWindows(windowsOfResponsive(others, std::min<Timeout>(timeout, othersDeadline),
                             remembered, timeout),
        timeout);
}

std::vector<Accessibility::Element> AtspiAccessibility::windowsOfResponsive(
    const std::vector<Element>& applications, Timeout deadline, const QString& favoured,
    Timeout favouredTimeout)
{
    if (!m_bus.isConnected())
        return {};
    const auto now = std::chrono::steady_clock::now();
    std::vector<std::pair<Element, QDBusPendingCall>> asked;
    {
        std::lock_guard lock(m_mutex);
        for (const Element& application : applications) {
            const auto left = m_unresponsive.find(application.service);
            if (left != m_unresponsive.end()) {
                // Back once it answered the question sent after its miss: a slow moment is
                // forgiven at once, a hung process stays out.
                const QDBusPendingCall& probe = left->second.probe;
                const bool answered = probe.isFinished()
                    && probe.error().type() != QDBusError::NoReply
                    && probe.error().type() != QDBusError::Timeout;
                if (left->second.until > now && !answered)
                    continue;
                m_unresponsive.erase(left);
            }
            const Timeout wait = application.service == favoured ? favouredTimeout : deadline;
            const QDBusMessage message = QDBusMessage::createMethodCall(application.service,
                application.path, accessibleInterface, QStringLiteral("GetChildren"));
            asked.emplace_back(
                application, m_bus.connection().asyncCall(message, int(wait.count())));
        }
    }
    // Sent together, so the waits below end by one deadline in all.
    m_bus.countWait();
    std::vector<Element> windows;
    for (auto& [application, call] : asked) {
        call.waitForFinished();
        const QDBusMessage reply = call.reply();
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            const auto listed = AtspiBus::readElements(reply.arguments().constFirst());
            windows.insert(windows.end(), listed.begin(), listed.end());
            continue;
        }
        const auto error = call.error().type();
        if (error != QDBusError::NoReply && error != QDBusError::Timeout)
            continue; // gone, not frozen
        const auto pid = applicationProcess(application, deadline);
        qCWarning(lcAccessibility).noquote()
            << "AtspiAccessibility: application"
            << (pid ? QString::number(*pid) : QStringLiteral("?"))
            << "did not answer; left out of focus searches until it does, at most"
            << unresponsiveFor.count() << "s";
        const QDBusMessage probe = QDBusMessage::createMethodCall(application.service,
            application.path, accessibleInterface, QStringLiteral("GetChildren"));
        const QDBusPendingCall sent = m_bus.connection().asyncCall(
            probe, int(std::chrono::milliseconds(unresponsiveFor).count()));
        std::lock_guard lock(m_mutex);
        m_unresponsive.insert_or_assign(
            application.service, Unresponsive { now + unresponsiveFor, sent });
    }
    return windows;
}

std::optional<Accessibility::Element> AtspiAccessibility::searchWindows(
    const std::vector<Element>& windows, Timeout timeout)
{
    // Active windows first, then any showing one.
    std::vector<Element> active;
    std::vector<Element> showing;
    for (const Element& window : windows) {
        const auto bits = states(window, timeout);
        if (!bits)
            continue;
        if (has(*bits, stateActive))
            active.push_back(window);
        else if (has(*bits, stateShowing))
            showing.push_back(window);
    }
    active.insert(active.end(), showing.begin(), showing.end());
    return m_bus.findFocused(active, timeout, AtspiBus::WindowItself::counts);
}

std::optional<qint32> AtspiAccessibility::processID(const Element& element, Timeout timeout)
{
    // A unique name (":1.42") is never reused, so its process is kept; a well-known one may
    // change hands.
    if (element.service.startsWith(QLatin1Char(':')))
        return applicationProcess(element, timeout);
    return m_bus.processID(element, timeout);
}

Accessibility::Role AtspiAccessibility::roleOf(const QString& roleName)
{
    static const std::map<QString, Role> roles {
        { QStringLiteral("entry"), Role::textField },
        { QStringLiteral("spin button"), Role::textField },
        { QStringLiteral("password text"), Role::passwordText },
        { QStringLiteral("text"), Role::textArea },
        { QStringLiteral("paragraph"), Role::textArea },
        { QStringLiteral("document text"), Role::textArea },
        { QStringLiteral("terminal"), Role::terminal },
        { QStringLiteral("combo box"), Role::comboBox },
        { QStringLiteral("document web"), Role::webArea },
        { QStringLiteral("document frame"), Role::webArea },
        { QStringLiteral("frame"), Role::window },
        { QStringLiteral("window"), Role::window },
        { QStringLiteral("dialog"), Role::window },
        { QStringLiteral("heading"), Role::heading },
        { QStringLiteral("label"), Role::staticText },
        { QStringLiteral("static"), Role::staticText },
        { QStringLiteral("push button"), Role::button },
        { QStringLiteral("menu"), Role::menu },
        { QStringLiteral("popup menu"), Role::menu },
        { QStringLiteral("menu item"), Role::menuItem },
        { QStringLiteral("check menu item"), Role::menuItem },
        { QStringLiteral("radio menu item"), Role::menuItem },
        { QStringLiteral("tearoff menu item"), Role::menuItem },
        { QStringLiteral("menu bar"), Role::menuBar },
        { QStringLiteral("tool bar"), Role::toolbar },
        { QStringLiteral("page tab list"), Role::tabGroup },
        { QStringLiteral("panel"), Role::group },
        { QStringLiteral("section"), Role::group },
        { QStringLiteral("grouping"), Role::group },
        { QStringLiteral("list item"), Role::listItem },
        { QStringLiteral("table"), Role::table },
        { QStringLiteral("table row"), Role::row },
        { QStringLiteral("table cell"), Role::cell },
        { QStringLiteral("scroll pane"), Role::scrollArea },
        { QStringLiteral("landmark"), Role::landmark },
        { QStringLiteral("article"), Role::article },
    };
    const auto found = roles.find(roleName);
    return found != roles.end() ? found->second : Role::other;
}

std::optional<Accessibility::Role> AtspiAccessibility::role(const Element& element, Timeout timeout)
{
    const auto name = roleName(element, timeout);
    if (!name)
        return std::nullopt;
    return roleOf(*name);
}

std::optional<bool> AtspiAccessibility::isEditable(const Element& element, Timeout timeout)
{
    const auto bits = states(element, timeout);
    if (!bits)
        return std::nullopt;
    return has(*bits, stateEditable);
}

std::optional<QString> AtspiAccessibility::value(const Element& element, Timeout timeout)
{
    return m_bus.text(element, timeout);
}

std::optional<AtspiAccessibility::Selection> AtspiAccessibility::selection(
    const Element& element, Timeout timeout)
{
    const auto count
        = m_bus.call(element, textInterface, QStringLiteral("GetNSelections"), {}, timeout);
    if (count && !count->isEmpty() && count->constFirst().toInt() > 0) {
        const auto range
            = m_bus.call(element, textInterface, QStringLiteral("GetSelection"), { 0 }, timeout);
        if (range && range->size() >= 2) {
            const int a = range->at(0).toInt();
            const int b = range->at(1).toInt();
            return Selection { std::min(a, b), std::max(a, b) };
        }
    }
    const auto caret = property(element, textInterface, QStringLiteral("CaretOffset"), timeout);
    if (!caret)
        return std::nullopt;
    return Selection { caret->toInt(), caret->toInt() };
}

std::optional<Accessibility::Range> AtspiAccessibility::selectedRange(
    const Element& element, Timeout timeout)
{
    const auto text = value(element, timeout);
    const auto chosen = selection(element, timeout);
    // Read in AT-SPI's code points when the toolkit does not say.
    const bool qt = m_bus.isQt(element, timeout).value_or(false);
    if (!text || !chosen)
        return std::nullopt;
    const int start = toUtf16(*text, chosen->start, qt);
    const int end = toUtf16(*text, chosen->end, qt);
    return Range { start, end - start };
}

bool AtspiAccessibility::canSetSelectedText(const Element& element, Timeout timeout)
{
    const auto names = interfaces(element, timeout);
    if (!names || !names->contains(editableTextInterface) || !names->contains(textInterface))
        return false;
    return isEditable(element, timeout) == true;
}

bool AtspiAccessibility::setSelectedText(
    const Element& element, const QString& text, Timeout timeout)
{
    const auto chosen = selection(element, timeout);
    // Nothing is deleted that the insertion could not follow.
    if (!chosen || !m_bus.isQt(element, timeout))
        return false;
    if (chosen->end > chosen->start) {
        const auto deleted = m_bus.call(element, editableTextInterface,
            QStringLiteral("DeleteText"), { chosen->start, chosen->end }, timeout);
        if (!deleted || deleted->isEmpty() || !deleted->constFirst().toBool())
            return false;
    }
    // Qt moves its own caret: nothing is read for it.
    return insertText(element, chosen->start, text, timeout);
}

bool AtspiAccessibility::insertText(const Element& element, int offset, const QString& text,
    Timeout timeout, const std::optional<QString>& landed)
{
    if (text.isEmpty())
        return true;
    // A length counted in the wrong unit cuts the text or adds to it: with the toolkit unknown
    // nothing is sent.
    const auto qt = m_bus.isQt(element, timeout);
    if (!qt)
        return false;
    const int length = insertLength(text, *qt);
    const auto inserted = m_bus.call(element, editableTextInterface, QStringLiteral("InsertText"),
        { offset, text, length }, timeout);
    if (!inserted || inserted->isEmpty() || !inserted->constFirst().toBool())
        return false;
    if (landed && !*qt && value(element, timeout) == *landed)
        m_bus.post({ element, textInterface, QStringLiteral("SetCaretOffset"),
            { offset + lengthIn(text, false) } });
    return true;
}

bool AtspiAccessibility::replaceText(
    const Element& element, Range range, const QString& text, Timeout timeout)
{
    const auto current = value(element, timeout);
    const auto qt = m_bus.isQt(element, timeout);
    if (!current || !qt || range.location < 0 || range.length < 0
        || range.location + range.length > current->size())
        return false;
    const int start = fromUtf16(*current, range.location, *qt);
    const int end = fromUtf16(*current, range.location + range.length, *qt);
    if (end > start) {
        const auto deleted = m_bus.call(
            element, editableTextInterface, QStringLiteral("DeleteText"), { start, end }, timeout);
        if (!deleted || deleted->isEmpty() || !deleted->constFirst().toBool())
            return false;
    }
    QString landed = *current;
    landed.replace(range.location, range.length, text);
    return insertText(element, start, text, timeout, landed);
}

AtspiAccessibility::Facts AtspiAccessibility::facts(const Element& element, Timeout timeout)
{
    const auto replies = m_bus.callTogether(
        {
            { element, accessibleInterface, QStringLiteral("GetState"), {} },
            { element, accessibleInterface, QStringLiteral("GetRoleName"), {} },
            { element, accessibleInterface, QStringLiteral("GetInterfaces"), {} },
        },
        timeout);
    Facts facts;
    if (replies[0] && !replies[0]->isEmpty())
        facts.states = AtspiBus::readStates(replies[0]->constFirst());
    if (replies[1] && !replies[1]->isEmpty())
        facts.roleName = replies[1]->constFirst().toString();
    if (replies[2] && !replies[2]->isEmpty())
        facts.interfaces = qdbus_cast<QStringList>(replies[2]->constFirst());
    return facts;
}

std::optional<Accessibility::FocusedText> AtspiAccessibility::focusedText(Timeout timeout)
{
    const auto activePid = activeProcessID();
    quint64 seen = 0;
    const auto told = m_focusEvents ? m_focusEvents->lastFocused(&seen) : std::nullopt;
    // The told element is taken on the same terms as by focusTold, its facts asked with the
    // state that vouches for it.
    std::optional<Element> element;
    Facts known;
    if (told && activePid && *activePid != ownProcess()
        && applicationProcess(*told, timeout) == *activePid) {
        known = facts(*told, timeout);
        if (known.states && stillHoldsFocus(*known.states))
            element = told;
    }
    if (element) {
        if (auto beside = textBesideTold(*element, known, activePid, seen, timeout)) {
            element = beside;
            known = facts(*element, timeout);
        }
    }
    if (!element) {
        element = searchAndRemember(activePid, seen, timeout);
        if (!element)
            return std::nullopt;
        known = facts(*element, timeout);
    }
    FocusedText read;
    read.element = *element;
    read.pid = processID(*element, timeout);
    if (known.roleName)
        read.role = roleOf(*known.roleName);
    if (read.role == Role::passwordText)
        return read;
    const auto offers = [&](const QString& interface) {
        return !known.interfaces || known.interfaces->contains(interface);
    };
    if (!offers(textInterface))
        return read;
    read.settable = known.interfaces && known.interfaces->contains(editableTextInterface)
        && known.interfaces->contains(textInterface) && known.states
        && has(*known.states, stateEditable);
    // The text is read up to its counted end once the count is in.
    std::vector<AtspiBus::Call> calls {
        AtspiBus::characterCountCall(*element),
        { *element, textInterface, QStringLiteral("GetNSelections"), {} },
        { *element, textInterface, QStringLiteral("GetSelection"), { 0 } },
        { *element, propertiesInterface, QStringLiteral("Get"),
            { textInterface, QStringLiteral("CaretOffset") } },
    };
    // The toolkit decides how offsets and an insertion's length are counted: asked now, while
    // waiting anyway.
    const bool toolkitAsked = !m_bus.knowsToolkit(*element);
    if (toolkitAsked)
        calls.push_back(AtspiBus::toolkitCall(*element));
    const auto replies = m_bus.callTogether(calls, timeout);
    if (toolkitAsked)
        m_bus.rememberToolkit(*element, replies[4]);
    const bool qt = m_bus.isQt(*element, timeout).value_or(false);
    read.value = m_bus.textUpTo(*element, replies[0], timeout);
    if (!read.value)
        return read;
    std::optional<Selection> chosen;
    const auto& count = replies[1];
    const auto& range = replies[2];
    const auto& caret = replies[3];
    if (count && !count->isEmpty() && count->constFirst().toInt() > 0 && range
        && range->size() >= 2) {
        const int a = range->at(0).toInt();
        const int b = range->at(1).toInt();
        chosen = Selection { std::min(a, b), std::max(a, b) };
    } else if (caret && !caret->isEmpty()) {
        const int at = caret->constFirst().value<QDBusVariant>().variant().toInt();
        chosen = Selection { at, at };
    }
    if (chosen) {
        const int start = toUtf16(*read.value, chosen->start, qt);
        const int end = toUtf16(*read.value, chosen->end, qt);
        read.selection = Range { start, end - start };
    }
    return read;
}

bool AtspiAccessibility::replaceSelection(
    const FocusedText& read, const QString& text, std::optional<QString>& after, Timeout timeout)
{
    if (!read.value || !read.selection)
        return Accessibility::replaceSelection(read, text, after, timeout);
    const Element& element = read.element;
    // Nothing is deleted that the insertion could not follow.
    const auto qt = m_bus.isQt(element, timeout);
    if (!qt)
        return false;
    const int start = fromUtf16(*read.value, read.selection->location, *qt);
    const int end = fromUtf16(*read.value, read.selection->location + read.selection->length, *qt);
    // Nothing is inserted unless the selection went: the text would land beside it.
    if (end > start) {
        const auto deleted = m_bus.call(
            element, editableTextInterface, QStringLiteral("DeleteText"), { start, end }, timeout);
        if (!deleted || deleted->isEmpty() || !deleted->constFirst().toBool())
            return false;
    }
    if (text.isEmpty()) {
        after = value(element, timeout);
        return true;
    }
    const auto replies = m_bus.callTogether(
        {
            { element, editableTextInterface, QStringLiteral("InsertText"),
                { start, text, insertLength(text, *qt) } },
            AtspiBus::characterCountCall(element),
        },
        timeout);
    if (!replies[0] || replies[0]->isEmpty() || !replies[0]->constFirst().toBool())
        return false;
    after = m_bus.textUpTo(element, replies[1], timeout);
    // Qt moves its caret past an insertion itself, GTK 4's entry leaves it before. Only a field
    // seen to hold the text has its caret moved: one that answers true and ignores the
    // insertion (Firefox) would lose the selection the paste that follows replaces.
    QString landed = *read.value;
    landed.replace(read.selection->location, read.selection->length, text);
    if (!*qt && after == landed)
        m_bus.post({ element, textInterface, QStringLiteral("SetCaretOffset"),
            { start + lengthIn(text, false) } });
    return true;
}

int AtspiAccessibility::codePointsToUtf16(const QString& text, int codePoints)
{
    return toUtf16(text, codePoints, false);
}

int AtspiAccessibility::utf16ToCodePoints(const QString& text, int units)
{
    return fromUtf16(text, units, false);
}

namespace {

const QString actionInterface = QStringLiteral("org.a11y.atspi.Action");
const QString selectionInterface = QStringLiteral("org.a11y.atspi.Selection");
const QString deviceEventControllerPath
    = QStringLiteral("/org/a11y/atspi/registry/deviceeventcontroller");
const QString deviceEventControllerInterface
    = QStringLiteral("org.a11y.atspi.DeviceEventController");

// The only actions a control is ever pressed by: none of them submits or deletes by itself.
bool isPressAction(const QString& name)
{
    for (const char* allowed : { "click", "press", "activate", "jump" }) {
        if (name.compare(QLatin1String(allowed), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// AT-SPI's ways of making keyboard events, as GenerateKeyboardEvent numbers them.
enum KeySynthType : uint {
    keySym = 3,
    keyString = 4,
    keyLockModifiers = 5,
    keyUnlockModifiers = 6,
};
constexpr int returnKeysym = 0xff0d;
constexpr int shiftMask = 1;

bool answeredTrue(const std::optional<QList<QVariant>>& reply)
{
    return reply && !reply->isEmpty() && reply->constFirst().toBool();
}

} // namespace

bool AtspiAccessibility::press(const Element& element, Timeout timeout)
{
    // Toolkits complain when asked through an interface the element lacks.
    const auto offered = interfaces(element, timeout);
    if (!offered || !offered->contains(actionInterface))
        return false;
    const auto reply
        = m_bus.call(element, actionInterface, QStringLiteral("GetActions"), {}, timeout);
    if (!reply || reply->isEmpty())
        return false;
    const QDBusArgument argument = reply->constFirst().value<QDBusArgument>();
    int index = 0;
    int chosen = -1;
    argument.beginArray();
    while (!argument.atEnd()) {
        QString name;
        QString description;
        QString keyBinding;
        argument.beginStructure();
        argument >> name >> description >> keyBinding;
        argument.endStructure();
        if (chosen < 0 && isPressAction(name))
            chosen = index;
        ++index;
    }
    argument.endArray();
    if (chosen < 0)
        return false;
    return answeredTrue(
        m_bus.call(element, actionInterface, QStringLiteral("DoAction"), { chosen }, timeout));
}

bool AtspiAccessibility::selectChild(const Element& parent, int index, Timeout timeout)
{
    if (index < 0)
        return false;
    return answeredTrue(
        m_bus.call(parent, selectionInterface, QStringLiteral("SelectChild"), { index }, timeout));
}

bool AtspiAccessibility::setText(const Element& element, const QString& text, Timeout timeout)
{
    return answeredTrue(m_bus.call(
        element, editableTextInterface, QStringLiteral("SetTextContents"), { text }, timeout));
}

bool AtspiAccessibility::insertAt(
    const Element& element, int location, const QString& text, Timeout timeout)
{
    const auto current = value(element, timeout);
    const auto qt = m_bus.isQt(element, timeout);
    if (!current || !qt || location < 0 || location > current->size())
        return false;
    return insertText(element, fromUtf16(*current, location, *qt), text, timeout);
}

bool AtspiAccessibility::typeText(const QString& text, Timeout timeout)
{
    if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')))
        return false;
    if (text.isEmpty())
        return true;
    // The controller answers with no value once the events are made.
    return m_bus
        .call({ registryService, deviceEventControllerPath }, deviceEventControllerInterface,
            QStringLiteral("GenerateKeyboardEvent"),
            { 0, text, QVariant::fromValue(uint(keyString)) }, timeout)
        .has_value();
}

void AtspiAccessibility::pressReturnThrough(std::weak_ptr<KeySynthesizer> keys)
{
    std::lock_guard lock(m_mutex);
    m_returnKeys = std::move(keys);
}

bool AtspiAccessibility::pressReturn(bool shift, Timeout timeout)
{
    std::shared_ptr<KeySynthesizer> keys;
    {
        std::lock_guard lock(m_mutex);
        keys = m_returnKeys.lock();
    }
    if (keys) {
        const auto modifiers = shift ? KeySynthesizer::shift : KeySynthesizer::noModifier;
        const bool pressed = keys->keyDown(KeySynthesizer::Key::returnKey(), modifiers);
        return keys->keyUp(KeySynthesizer::Key::returnKey(), modifiers) && pressed;
    }
    const Element controller { registryService, deviceEventControllerPath };
    const auto generate = [&](int code, uint type) {
        return m_bus
            .call(controller, deviceEventControllerInterface,
                QStringLiteral("GenerateKeyboardEvent"),
                { code, QString(), QVariant::fromValue(type) }, timeout)
            .has_value();
    };
    // Shift is latched around the key rather than pressed, so no key code need be known.
    if (shift && !generate(shiftMask, keyLockModifiers))
        return false;
    const bool pressed = generate(returnKeysym, keySym);
    if (shift)
        generate(shiftMask, keyUnlockModifiers);
    return pressed;
}

} // namespace lumavert
