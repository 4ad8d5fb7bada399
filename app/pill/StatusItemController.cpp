#include "app/pill/StatusItemController.h"

#include "app/ui/StartupTrace.h"
#include "base/Text.h"
#include "core/foundation/SettingsStore.h"
#include "core/input/AudioInputDevices.h"
#include "platform/Pasteboard.h"

#include <QAction>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QWindow>

#include <X11/Xlib.h>

#include <algorithm>

namespace lumavert {
namespace {

const QString productName = QStringLiteral("Lumavert");

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");

QDBusMessage hostQuestionMessage()
{
    QDBusMessage get = QDBusMessage::createMethodCall(watcherService, watcherPath,
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << watcherService << QStringLiteral("IsStatusNotifierHostRegistered");
    return get;
}

QDBusPendingCall hostQuestion(QDBusConnection& bus)
{
    return bus.asyncCall(hostQuestionMessage(), 5000);
}

bool hostAnswer(const QDBusMessage& reply)
{
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
        && reply.arguments().first().value<QDBusVariant>().variant().toBool();
}

// A watcher runs and a panel has told it that it shows items: what Qt asks too.
bool watcherHasHost(QDBusConnection& bus)
{
    QDBusConnectionInterface* interface = bus.interface();
    if (!interface || !interface->isServiceRegistered(watcherService).value())
        return false;
    return hostAnswer(bus.call(hostQuestionMessage(), QDBus::Block, 5000));
}

// A window of its own in the taskbar, not the pill, a panel, an overlay or a menu.
bool isOrdinary(const QWindow* window)
{
    const Qt::WindowFlags flags = window->flags();
    return window->isTopLevel() && (window->type() == Qt::Window || window->type() == Qt::Dialog)
        && !(flags & (Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint));
}

// An owner of the screen's system-tray selection, the older kind of tray.
bool hasEmbeddingTray()
{
    const auto* x11
        = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return false;
    const QByteArray name = "_NET_SYSTEM_TRAY_S" + QByteArray::number(DefaultScreen(display));
    return XGetSelectionOwner(display, XInternAtom(display, name.constData(), False)) != 0;
}

using Command = StatusItemController::Command;

// The commands' own words carry no "&" or "_", which a menu would read as marks.
struct CommandLook
{
    Command command;
    const char* title;
    const char* shortcut = nullptr;
    const char* icon = nullptr;
    // Shown from the start: not a feature the owner may leave out.
    bool shown = false;
};

const CommandLook commandLooks[] = {
    { Command::openHome, "Open Lumavert", "Ctrl+O" },
    { Command::openHistory, "Dictation history", "Ctrl+Y" },
    { Command::openSettings, "Settings…", "Ctrl+," },
    { Command::openMicrophoneSettings, "Microphone settings…", nullptr, nullptr, true },
    { Command::openAbout, "About Lumavert" },
    { Command::pasteLast, "Paste last dictation", "Ctrl+Shift+V" },
    { Command::startHandsFree, "Start hands-free dictation" },
    { Command::openWritingTools, "Writing tools" },
    { Command::readScreenText, "Read text on screen…" },
    { Command::newDraft, "New draft" },
    { Command::quickDraft, "Quick draft" },
    { Command::openMeetingNotes, "Meeting notes…" },
    { Command::openAskAI, "Ask Lumavert…" },
    { Command::startMeeting, "Take meeting notes" },
    { Command::stopMeeting, "Stop meeting notes" },
    // Never an item of its own.
    { Command::openMeetings, "", nullptr, nullptr, true },
    { Command::transcribeFile, "Transcribe audio or video…" },
    { Command::openWeeklyReport, "Weekly report" },
    { Command::pauseForAnHour, "For 1 Hour", nullptr, nullptr, true },
    { Command::pauseUntilTomorrow, "Until Tomorrow", nullptr, nullptr, true },
    { Command::pauseUntilResumed, "Until I Resume", nullptr, nullptr, true },
    { Command::resume, "Resume Lumavert", nullptr, nullptr, true },
    { Command::checkForUpdates, "Check for updates…", nullptr, nullptr, true },
    { Command::showAvailableUpdate, "Update available…", nullptr, "software-update-available",
        true },
    { Command::installUpdate, "Restart to update", nullptr, "software-update-available", true },
    { Command::quit, "Quit Lumavert", "Ctrl+Q", nullptr, true },
};

bool isOther(const MicDevice& device)
{
    return device.transport == MicTransport::virtualDevice
        || device.transport == MicTransport::autoAggregate;
}

} // namespace

StatusItemController::StatusItemController(
    std::unique_ptr<StatusItemNeighbours> neighbours, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_neighbours(std::move(neighbours))
    , m_clock(clock)
    , m_menu(std::make_unique<QMenu>())
    , m_microphoneMenu(std::make_unique<QMenu>(QStringLiteral("Microphone")))
    , m_pauseMenu(std::make_unique<QMenu>(QStringLiteral("Pause ") + productName))
    , m_statusLine(new QAction(this))
    , m_copyLast(new QAction(this))
    , m_meetingToggle(new QAction(this))
{
    m_menu->setTitle(productName);
    for (const CommandLook& look : commandLooks) {
        auto* command = new QAction(QString::fromUtf8(look.title), this);
        if (look.shortcut)
            command->setShortcut(QKeySequence(QString::fromUtf8(look.shortcut)));
        if (look.icon)
            m_commandIcons.emplace(look.command, QString::fromUtf8(look.icon));
        command->setVisible(look.shown);
        // The owner wires the commands after the menu was first built.
        connect(command, &QAction::changed, this, &StatusItemController::requestMenuRebuild);
        m_commands.emplace(look.command, command);
    }
    connect(action(Command::quit), &QAction::triggered, this, &QCoreApplication::quit);
    m_statusLine->setEnabled(false);
    m_copyLast->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
    m_copyLast->setToolTip(QStringLiteral("Copy your last dictation"));
    connect(m_copyLast, &QAction::triggered, this, &StatusItemController::copyLast);
    connect(m_meetingToggle, &QAction::triggered, this, &StatusItemController::toggleMeeting);
    connect(m_menu.get(), &QMenu::aboutToShow, this, &StatusItemController::buildMainMenu);
    connect(m_microphoneMenu.get(), &QMenu::aboutToShow, this,
        &StatusItemController::buildMicrophoneMenu);
    for (Command pause :
        { Command::pauseForAnHour, Command::pauseUntilTomorrow, Command::pauseUntilResumed })
        m_pauseMenu->addAction(action(pause));
    connect(&m_animationTimer, &QTimer::timeout, this, &StatusItemController::animationTick);
    connect(&m_meetingTimer, &QTimer::timeout, this, &StatusItemController::updateMeetingTitle);
    m_meetingTimer.setInterval(1000);
    buildMainMenu();
    // The frames are painted for the desktop's scheme, and windows closing may leave nothing.
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
    if (const auto appearance = DesktopAppearance::current())
        connect(
            appearance.get(), &DesktopAppearance::changed, this, &StatusItemController::drawIcon);
    refreshMeetingTitle();
    showWhenHostAppears();
}

QAction* StatusItemController::action(Command command) const
{
    return m_commands.at(command);
}

void StatusItemController::showWhenHostAppears()
{
    // Qt decides once per process, when the first tray icon is made, whether a panel serves
    // status items: the icon is made only once one does, so a panel starting later still
    // gets it. Qt itself registers again when that panel restarts.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        m_hostWatcher = std::make_unique<QDBusServiceWatcher>(
            watcherService, bus, QDBusServiceWatcher::WatchForRegistration);
        connect(m_hostWatcher.get(), &QDBusServiceWatcher::serviceRegistered, this,
            &StatusItemController::askWhetherHostIsReady);
        bus.connect(watcherService, watcherPath, watcherService,
            QStringLiteral("StatusNotifierHostRegistered"), this, SLOT(askWhetherHostIsReady()));
        if (watcherHasHost(bus)) {
            createTray();
            return;
        }
    }
    // A tray of the older kind, where windows are embedded.
    if (hasEmbeddingTray())
        createTray();
}

void StatusItemController::askWhetherHostIsReady()
{
    if (m_tray)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    auto* pending = new QDBusPendingCallWatcher(hostQuestion(bus), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        if (!m_tray && hostAnswer(w->reply()))
            createTray();
    });
}

void StatusItemController::createTray()
{
    if (m_tray)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    m_menuOverDBus = bus.isConnected() && bus.interface()
        && bus.interface()->isServiceRegistered(watcherService).value();
    m_hostWatcher.reset();
    bus.disconnect(watcherService, watcherPath, watcherService,
        QStringLiteral("StatusNotifierHostRegistered"), this, SLOT(askWhetherHostIsReady()));
    m_tray = std::make_unique<QSystemTrayIcon>();
    buildMainMenu();
    m_tray->setContextMenu(m_menu.get());
    m_tray->setToolTip(toolTip());
    drawIcon();
    m_tray->show();
    StartupTrace::mark("tray icon shown");
}

void StatusItemController::checkWindowsLeft(const QWindow* closing)
{
    if (m_tray)
        return;
    const auto windows = QGuiApplication::topLevelWindows();
    const bool anyOpen = std::any_of(windows.begin(), windows.end(),
        [closing](const QWindow* w) { return w != closing && w->isVisible() && isOrdinary(w); });
    if (!anyOpen)
        emit leftWithoutWindow();
}

StatusItemController::~StatusItemController() = default;

bool StatusItemController::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Hide && !m_tray) {
        auto* window = qobject_cast<QWindow*>(watched);
        // A window hidden before it ever reached the screen (one placed before it shows) is no
        // window the user closed.
        if (window && window->isExposed() && isOrdinary(window)
            && !(window->windowStates() & Qt::WindowMinimized)) {
            // A window closed by the window manager still reads as visible here.
            QPointer<StatusItemController> self(this);
            QPointer<QWindow> closing(window);
            QTimer::singleShot(0, this, [self, closing] {
                if (self)
                    self->checkWindowsLeft(closing);
            });
        }
    }
    return QObject::eventFilter(watched, event);
}

QColor StatusItemController::inkFor(AppearanceFacts::ColorScheme scheme)
{
    switch (scheme) {
    case AppearanceFacts::ColorScheme::dark:
        return QColor(0xf2, 0xf2, 0xf2);
    case AppearanceFacts::ColorScheme::light:
        return QColor(0x2e, 0x34, 0x36);
    case AppearanceFacts::ColorScheme::noPreference:
        break;
    }
    // The grey of symbolic icons, readable on dark panels and light ones.
    return QColor(0xbe, 0xbe, 0xbe);
}

void StatusItemController::setState(VisualState state)
{
    if (state == m_state)
        return;
    m_state = state;
    restartAnimation();
    requestMenuRebuild();
}

QIcon StatusItemController::themeIcon(const QString& name)
{
    auto found = m_themeIcons.constFind(name);
    if (found == m_themeIcons.constEnd())
        found = m_themeIcons.insert(name, QIcon::fromTheme(name));
    return *found;
}

void StatusItemController::requestMenuRebuild()
{
    // Never from inside an item's own signal: rebuilding deletes the item.
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    QPointer<StatusItemController> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->buildMainMenu();
    });
}

void StatusItemController::setStatusLineText(const QString& text)
{
    if (text == m_statusLineText)
        return;
    m_statusLineText = text;
    requestMenuRebuild();
}

void StatusItemController::setPaused(bool paused)
{
    if (paused == m_paused)
        return;
    m_paused = paused;
    restartAnimation();
    requestMenuRebuild();
}

void StatusItemController::meetingPhaseChanged()
{
    // After the phase has settled, as the meeting controller publishes before it stores.
    QPointer<StatusItemController> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) {
            self->refreshMeetingTitle();
            self->requestMenuRebuild();
        }
    });
}

bool StatusItemController::paused() const
{
    return m_neighbours ? m_neighbours->isPaused() : m_paused;
}

std::optional<QDateTime> StatusItemController::meetingSince() const
{
    return m_neighbours ? m_neighbours->meetingSince() : std::nullopt;
}

std::optional<QString> StatusItemController::lastTranscript() const
{
    return m_neighbours ? m_neighbours->lastTranscript() : std::nullopt;
}

std::optional<StatusItemNeighbours::Update> StatusItemController::update() const
{
    return m_neighbours ? m_neighbours->update() : std::nullopt;
}

void StatusItemController::restartAnimation()
{
    m_animationTimer.stop();
    m_frameIndex = 0;
    if (!m_paused && m_state == VisualState::listening) {
        m_animationTimer.start(1000 / 15);
    } else if (!m_paused && m_state == VisualState::processing) {
        m_animationTimer.start(1000 / 12);
    }
    drawIcon();
}

void StatusItemController::animationTick()
{
    ++m_frameIndex;
    drawIcon();
}

StatusItemIcon::Look StatusItemController::currentLook() const
{
    if (m_paused || m_state == VisualState::idle || m_state == VisualState::attention)
        return StatusItemIcon::still(m_paused, m_state == VisualState::attention);
    if (m_state == VisualState::listening)
        return StatusItemIcon::listening(m_level, m_frameIndex);
    return StatusItemIcon::processing(m_frameIndex);
}

void StatusItemController::drawIcon()
{
    if (!m_tray)
        return;
    // The application's palette says nothing of the panel's colours: the frames are painted for
    // the desktop's scheme, and the resting mark is a symbolic icon the panel recolours.
    const auto appearance = DesktopAppearance::current();
    const QColor ink = inkFor(
        appearance ? appearance->facts().colorScheme : AppearanceFacts::ColorScheme::noPreference);
    const StatusItemIcon::Look look = currentLook();
    QIcon painted;
    for (int scale : { 1, 2 }) {
        QPixmap pixmap = QPixmap::fromImage(StatusItemIcon::draw(look, ink, scale));
        pixmap.setDevicePixelRatio(scale);
        painted.addPixmap(pixmap);
    }
    const bool resting = !m_paused && m_state == VisualState::idle;
    const QIcon themed = resting ? themeIcon(symbolicIconName) : QIcon();
    m_tray->setIcon(themed.isNull() || themed.availableSizes().isEmpty() ? painted : themed);
}

QString StatusItemController::elapsedText(qint64 seconds)
{
    seconds = std::max<qint64>(0, seconds);
    if (seconds < 3600)
        return QString::asprintf("%lld:%02lld", seconds / 60, seconds % 60);
    return QString::asprintf(
        "%lld:%02lld:%02lld", seconds / 3600, (seconds % 3600) / 60, seconds % 60);
}

void StatusItemController::refreshMeetingTitle()
{
    m_meetingTimer.stop();
    if (!meetingSince()) {
        m_meetingElapsed.clear();
        if (m_tray)
            m_tray->setToolTip(toolTip());
        return;
    }
    updateMeetingTitle();
    m_meetingTimer.start();
}

void StatusItemController::updateMeetingTitle()
{
    const auto since = meetingSince();
    if (!since) {
        refreshMeetingTitle();
        return;
    }
    // Whole seconds, truncated toward zero.
    m_meetingElapsed = elapsedText(since->msecsTo(m_clock.now()) / 1000);
    if (m_tray)
        m_tray->setToolTip(toolTip());
}

QString StatusItemController::toolTip() const
{
    // Only the application's own words: a tooltip may be shown as markup by the host.
    if (m_meetingElapsed.isEmpty())
        return productName;
    return productName + QStringLiteral(" — taking meeting notes, ") + m_meetingElapsed;
}

QString StatusItemController::escapedForMenu(const QString& text, bool overDBus)
{
    QString escaped = text;
    if (!overDBus)
        return escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
    // Qt hands a label to a status-notifier host with only its first "&" turned into the host's
    // mnemonic mark "_", the rest as they are: the "&" put in front takes that turn, so every
    // "&" of the text shows as one.
    escaped.replace(QLatin1Char('_'), QStringLiteral("__"));
    if (escaped.contains(QLatin1Char('&')))
        escaped.prepend(QLatin1Char('&'));
    return escaped;
}

QString StatusItemController::lastDictationTitle(const QString& text)
{
    return QStringLiteral("\u201C") + Text::truncated(text, 44) + QStringLiteral("\u201D");
}

void StatusItemController::buildMainMenu()
{
    m_rebuildPending = false;
    QMenu* menu = m_menu.get();
    menu->clear();
    const bool isPaused = paused();
    const bool recording = meetingSince().has_value();
    // An item whose feature is not there is left out: it is not built.
    const auto add = [this, menu](Command command) {
        QAction* item = action(command);
        if (!item->isVisible())
            return;
        if (const auto icon = m_commandIcons.find(command);
            icon != m_commandIcons.end() && item->icon().isNull()) {
            // Not a change to rebuild for: the item goes into the menu with its icon now.
            const QSignalBlocker quiet(item);
            item->setIcon(themeIcon(icon->second));
        }
        menu->addAction(item);
    };

    QString status = m_statusLineText;
    if (isPaused && m_neighbours)
        status = m_neighbours->pauseLabel().value_or(status);
    m_statusLine->setText(escapedForMenu(status, m_menuOverDBus));
    m_statusLine->setIcon(themeIcon(isPaused    ? QStringLiteral("media-playback-pause")
            : m_state == VisualState::attention ? QStringLiteral("dialog-warning")
                                                : QStringLiteral("media-record")));
    menu->addAction(m_statusLine);

    if (const std::optional<QString> last = lastTranscript(); last && !last->isEmpty()) {
        const QString title = m_clock.now() < m_copiedFlashUntil ? QStringLiteral("Copied")
                                                                 : lastDictationTitle(*last);
        m_copyLast->setText(escapedForMenu(title, m_menuOverDBus));
        menu->addAction(m_copyLast);
        add(Command::pasteLast);
    }
    menu->addSeparator();
    for (Command command : { Command::startHandsFree, Command::openWritingTools,
             Command::readScreenText, Command::newDraft, Command::quickDraft })
        add(command);
    if (recording) {
        add(Command::openMeetingNotes);
        add(Command::openAskAI);
    }
    if (action(Command::startMeeting)->isVisible() && action(Command::stopMeeting)->isVisible()) {
        m_meetingToggle->setText(recording ? QStringLiteral("Stop meeting notes")
                                           : QStringLiteral("Take meeting notes"));
        menu->addAction(m_meetingToggle);
    }
    add(Command::transcribeFile);
    if (m_neighbours && m_neighbours->hasWeeklyReport())
        add(Command::openWeeklyReport);
    menu->addSeparator();
    for (Command command : { Command::openHome, Command::openHistory, Command::openSettings })
        add(command);
    menu->addSeparator();
    menu->addMenu(m_microphoneMenu.get());
    if (isPaused)
        add(Command::resume);
    else
        menu->addMenu(m_pauseMenu.get());
    menu->addSeparator();
    if (const std::optional<StatusItemNeighbours::Update> update = this->update()) {
        using Update = StatusItemNeighbours::Update;
        add(*update == Update::ready           ? Command::installUpdate
                : *update == Update::available ? Command::showAvailableUpdate
                                               : Command::checkForUpdates);
    }
    add(Command::openAbout);
    add(Command::quit);
}

void StatusItemController::toggleMeeting()
{
    action(meetingSince() ? Command::stopMeeting : Command::startMeeting)->trigger();
    action(Command::openMeetings)->trigger();
}

void StatusItemController::buildMicrophoneMenu()
{
    QMenu* menu = m_microphoneMenu.get();
    menu->clear();
    const auto addItem = [this, menu](const QString& title) {
        return menu->addAction(escapedForMenu(title, m_menuOverDBus));
    };
    const std::vector<MicDevice> devices = AudioInputDevices::devices();
    if (devices.empty()) {
        addItem(QStringLiteral("No microphones found"))->setEnabled(false);
        return;
    }
    const SettingsStore settings;
    const MicMode mode = settings.micMode().value_or(MicMode::automatic());
    const std::optional<quint32> defaultID = AudioInputDevices::currentDefaultID();

    QString automaticTitle = QStringLiteral("Automatic");
    for (const MicDevice& device : devices) {
        if (defaultID && device.id == *defaultID)
            automaticTitle = QStringLiteral("Automatic (") + device.name + QStringLiteral(")");
    }
    QAction* automatic = addItem(automaticTitle);
    connect(automatic, &QAction::triggered, this,
        [] { SettingsStore().setMicMode(MicMode::automatic()); });
    automatic->setCheckable(true);
    automatic->setChecked(mode.isAutomatic());

    const auto addDevice = [&](const MicDevice& device) {
        const QString uid = device.uid;
        QAction* item = addItem(device.name);
        connect(item, &QAction::triggered, this, [uid] {
            // The device may have gone since the menu opened.
            for (const MicDevice& fresh : AudioInputDevices::devices()) {
                if (fresh.uid == uid) {
                    SettingsStore().setMicMode(MicMode::fixed(fresh.uid, fresh.name));
                    AudioInputDevices::setDefault(fresh.id);
                    return;
                }
            }
        });
        item->setCheckable(true);
        item->setChecked(mode.fixedDevice() && mode.fixedDevice()->uid == device.uid);
    };
    menu->addSeparator();
    for (const MicDevice& device : devices) {
        if (!isOther(device))
            addDevice(device);
    }
    if (std::any_of(devices.begin(), devices.end(), isOther)) {
        menu->addSeparator();
        addItem(QStringLiteral("Other devices"))->setEnabled(false);
        for (const MicDevice& device : devices) {
            if (isOther(device))
                addDevice(device);
        }
    }
    menu->addSeparator();
    menu->addAction(action(Command::openMicrophoneSettings));
}

void StatusItemController::copyLast()
{
    const std::optional<QString> last = lastTranscript();
    if (!last)
        return;
    const auto pasteboard = Pasteboard::current();
    pasteboard->clearContents();
    pasteboard->writeItems({ { { Pasteboard::plainTextType, last->toUtf8() } } });
    m_copiedFlashUntil = m_clock.now().addSecs(2);
    requestMenuRebuild();
}

} // namespace lumavert
