#include "app/pill/StatusItemController.h"

#include "core/base/Text.h"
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

bool isOther(const MicDevice& device)
{
    return device.transport == MicTransport::virtualDevice
        || device.transport == MicTransport::autoAggregate;
}

} // namespace

StatusItemController::StatusItemController(
    Actions actions, Neighbours neighbours, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_actions(std::move(actions))
    , m_neighbours(std::move(neighbours))
    , m_clock(clock)
    , m_menu(std::make_unique<QMenu>())
    , m_microphoneMenu(std::make_unique<QMenu>(QStringLiteral("Microphone")))
    , m_pauseMenu(std::make_unique<QMenu>(QStringLiteral("Pause ") + productName))
{
    m_menu->setTitle(productName);
    connect(m_menu.get(), &QMenu::aboutToShow, this, &StatusItemController::buildMainMenu);
    connect(m_microphoneMenu.get(), &QMenu::aboutToShow, this,
        &StatusItemController::buildMicrophoneMenu);
    const std::pair<const char*, Neighbours::PauseDuration> durations[] = {
        { "For 1 Hour", Neighbours::PauseDuration::oneHour },
        { "Until Tomorrow", Neighbours::PauseDuration::untilTomorrow },
        { "Until I Resume", Neighbours::PauseDuration::indefinitely },
    };
    for (const auto& [title, duration] : durations) {
        addItem(m_pauseMenu.get(), QString::fromUtf8(title), [this, duration = duration] {
            if (m_neighbours.pause)
                m_neighbours.pause(duration);
        });
    }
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
    return m_neighbours.isPaused ? m_neighbours.isPaused() : m_paused;
}

std::optional<QDateTime> StatusItemController::meetingSince() const
{
    return m_neighbours.meetingSince ? m_neighbours.meetingSince() : std::nullopt;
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
    m_tray->setIcon(resting ? QIcon::fromTheme(symbolicIconName, painted) : painted);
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

QAction* StatusItemController::addItem(
    QMenu* menu, const QString& title, std::function<void()> action)
{
    QAction* item = menu->addAction(escapedForMenu(title, m_menuOverDBus));
    if (action) {
        QPointer<StatusItemController> self(this);
        connect(item, &QAction::triggered, this, [self, action = std::move(action)] {
            if (self)
                action();
        });
    } else {
        item->setEnabled(false);
    }
    return item;
}

void StatusItemController::buildMainMenu()
{
    m_rebuildPending = false;
    QMenu* menu = m_menu.get();
    menu->clear();
    const bool isPaused = paused();
    const bool recording = meetingSince().has_value();
    const auto call = [](const std::function<void()>& f) {
        return [f] {
            if (f)
                f();
        };
    };

    QString status = m_statusLineText;
    if (isPaused && m_neighbours.pauseLabel)
        status = m_neighbours.pauseLabel().value_or(status);
    QAction* statusItem = addItem(menu, status, nullptr);
    statusItem->setIcon(QIcon::fromTheme(isPaused ? QStringLiteral("media-playback-pause")
            : m_state == VisualState::attention   ? QStringLiteral("dialog-warning")
                                                  : QStringLiteral("media-record")));

    const std::optional<QString> last
        = m_actions.lastTranscript ? m_actions.lastTranscript() : std::nullopt;
    if (last && !last->isEmpty()) {
        const QString title = m_clock.now() < m_copiedFlashUntil ? QStringLiteral("Copied")
                                                                 : lastDictationTitle(*last);
        QAction* copy = addItem(menu, title, [this] { copyLast(); });
        copy->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
        copy->setToolTip(QStringLiteral("Copy your last dictation"));
        if (m_actions.pasteLast)
            addItem(menu, QStringLiteral("Paste last dictation"), call(m_actions.pasteLast))
                ->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+V")));
    }
    menu->addSeparator();
    // An item whose neighbour is not there is left out: its feature is not built.
    const auto feature = [&](const QString& title, const std::function<void()>& f) {
        return f ? addItem(menu, title, call(f)) : nullptr;
    };
    // After the menu has closed.
    const auto later = [this](const std::function<void()>& f) -> std::function<void()> {
        if (!f)
            return nullptr;
        return [this, f] { QTimer::singleShot(0, this, f); };
    };
    feature(QStringLiteral("Start hands-free dictation"), m_actions.startHandsFree);
    feature(QStringLiteral("Writing tools"), m_actions.openWritingTools);
    feature(QStringLiteral("Read text on screen…"), later(m_neighbours.readScreenText));
    feature(QStringLiteral("New draft"), m_actions.newDraft);
    if (QAction* quickDraft
        = feature(QStringLiteral("Quick draft"), later(m_neighbours.quickDraft));
        quickDraft && m_neighbours.quickDraftShortcut) {
        if (auto shortcut = m_neighbours.quickDraftShortcut())
            quickDraft->setShortcut(*shortcut);
    }
    if (recording) {
        feature(QStringLiteral("Meeting notes…"), m_neighbours.openMeetingNotes);
        feature(QStringLiteral("Ask ") + productName + QStringLiteral("…"), m_neighbours.openAskAI);
    }
    if (m_neighbours.startMeeting && m_neighbours.stopMeeting) {
        addItem(menu,
            recording ? QStringLiteral("Stop meeting notes") : QStringLiteral("Take meeting notes"),
            [this] {
                if (meetingSince())
                    m_neighbours.stopMeeting();
                else
                    m_neighbours.startMeeting();
                if (m_actions.openMeetings)
                    m_actions.openMeetings();
            });
    }
    feature(QStringLiteral("Transcribe audio or video…"), later(m_neighbours.transcribeFile));
    feature(QStringLiteral("Weekly report"),
        m_neighbours.hasWeeklyReport && m_neighbours.hasWeeklyReport()
            ? m_neighbours.openWeeklyReport
            : nullptr);
    menu->addSeparator();
    if (QAction* open = feature(QStringLiteral("Open ") + productName, m_actions.openHome))
        open->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
    if (QAction* history = feature(QStringLiteral("Dictation history"), m_actions.openHistory))
        history->setShortcut(QKeySequence(QStringLiteral("Ctrl+Y")));
    if (QAction* settings = feature(QStringLiteral("Settings…"), m_actions.openSettings))
        settings->setShortcut(QKeySequence(QStringLiteral("Ctrl+,")));
    menu->addSeparator();
    menu->addMenu(m_microphoneMenu.get());
    if (isPaused)
        addItem(menu, QStringLiteral("Resume ") + productName, call(m_neighbours.resume));
    else
        menu->addMenu(m_pauseMenu.get());
    menu->addSeparator();
    const std::optional<Neighbours::Update> update
        = m_neighbours.update ? m_neighbours.update() : std::nullopt;
    if (update) {
        const QIcon arrow = QIcon::fromTheme(QStringLiteral("software-update-available"));
        if (*update == Neighbours::Update::ready) {
            addItem(menu, QStringLiteral("Restart to update"), call(m_neighbours.installUpdate))
                ->setIcon(arrow);
        } else if (*update == Neighbours::Update::available) {
            addItem(menu, QStringLiteral("Update available…"), call(m_neighbours.checkForUpdates))
                ->setIcon(arrow);
        } else {
            addItem(menu, QStringLiteral("Check for updates…"), call(m_neighbours.checkForUpdates));
        }
    }
    feature(QStringLiteral("About ") + productName, m_actions.openAbout);
    addItem(menu, QStringLiteral("Quit ") + productName, [this] {
        if (m_neighbours.quit)
            m_neighbours.quit();
        else
            QCoreApplication::quit();
    })->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
}

void StatusItemController::buildMicrophoneMenu()
{
    QMenu* menu = m_microphoneMenu.get();
    menu->clear();
    const std::vector<MicDevice> devices = AudioInputDevices::devices();
    if (devices.empty()) {
        addItem(menu, QStringLiteral("No microphones found"), nullptr);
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
    QAction* automatic
        = addItem(menu, automaticTitle, [] { SettingsStore().setMicMode(MicMode::automatic()); });
    automatic->setCheckable(true);
    automatic->setChecked(mode.isAutomatic());

    const auto addDevice = [&](const MicDevice& device) {
        const QString uid = device.uid;
        QAction* item = addItem(menu, device.name, [uid] {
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
        addItem(menu, QStringLiteral("Other devices"), nullptr);
        for (const MicDevice& device : devices) {
            if (isOther(device))
                addDevice(device);
        }
    }
    menu->addSeparator();
    addItem(menu, QStringLiteral("Microphone settings…"), [this] {
        if (m_actions.openMicrophoneSettings)
            m_actions.openMicrophoneSettings();
    });
}

void StatusItemController::copyLast()
{
    const std::optional<QString> last
        = m_actions.lastTranscript ? m_actions.lastTranscript() : std::nullopt;
    if (!last)
        return;
    const auto pasteboard = Pasteboard::current();
    pasteboard->clearContents();
    pasteboard->writeItems({ { { Pasteboard::plainTextType, last->toUtf8() } } });
    m_copiedFlashUntil = m_clock.now().addSecs(2);
    requestMenuRebuild();
}

} // namespace lumavert
