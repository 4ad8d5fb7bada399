#include "app/pill/StatusItemController.h"

#include "app/ui/LumavertMark.h"
#include "core/base/Text.h"
#include "core/foundation/SettingsStore.h"
#include "core/input/AudioInputDevices.h"
#include "platform/Pasteboard.h"

#include <QAction>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QPalette>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace lumavert {
namespace {

const QString productName = QStringLiteral("Lumavert");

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
    , m_tray(std::make_unique<QSystemTrayIcon>())
    , m_menu(std::make_unique<QMenu>())
    , m_microphoneMenu(std::make_unique<QMenu>(QStringLiteral("Microphone")))
    , m_pauseMenu(std::make_unique<QMenu>(QStringLiteral("Pause ") + productName))
{
    // Qt serves the menu over D-Bus whenever a status-notifier watcher runs.
    if (QDBusConnection::sessionBus().isConnected()) {
        if (QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface())
            m_menuOverDBus
                = bus->isServiceRegistered(QStringLiteral("org.kde.StatusNotifierWatcher"));
    }
    m_tray->setToolTip(productName);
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
    m_tray->setContextMenu(m_menu.get());
    // The icon is painted in the palette's text colour: a new theme repaints it.
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
    drawIcon();
    refreshMeetingTitle();
    // Without a status-notifier host this shows nothing; the application stays reachable by
    // being launched again.
    m_tray->show();
}

StatusItemController::~StatusItemController() = default;

bool StatusItemController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == QCoreApplication::instance()
        && event->type() == QEvent::ApplicationPaletteChange)
        drawIcon();
    return QObject::eventFilter(watched, event);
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
    // There are no template images here: the icon is painted in the panel's text colour.
    const QColor ink = QGuiApplication::palette().color(QPalette::WindowText);
    const StatusItemIcon::Look look = currentLook();
    QIcon icon;
    for (int scale : { 1, 2 }) {
        QPixmap pixmap = QPixmap::fromImage(
            StatusItemIcon::draw(look, ink, scale, LumavertMark::brandImage()));
        pixmap.setDevicePixelRatio(scale);
        icon.addPixmap(pixmap);
    }
    m_tray->setIcon(icon);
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
    escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
    // Qt hands labels to a status-notifier host as they are, where "_" marks a mnemonic.
    if (overDBus)
        escaped.replace(QLatin1Char('_'), QStringLiteral("__"));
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
        addItem(menu, QStringLiteral("Paste Last Dictation"), call(m_actions.pasteLast))
            ->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+V")));
    }
    menu->addSeparator();
    addItem(menu, QStringLiteral("Start Hands-Free Dictation"), call(m_actions.startHandsFree));
    addItem(menu, QStringLiteral("Writing Tools"), call(m_actions.openWritingTools));
    addItem(menu, QStringLiteral("Read Text on Screen…"), call(m_neighbours.readScreenText));
    addItem(menu, QStringLiteral("New Draft"), call(m_actions.newDraft));
    QAction* quickDraft = addItem(menu, QStringLiteral("Quick Draft"), [this] {
        // After the menu has closed.
        QTimer::singleShot(0, this, [this] {
            if (m_neighbours.quickDraft)
                m_neighbours.quickDraft();
        });
    });
    if (m_neighbours.quickDraftShortcut) {
        if (auto shortcut = m_neighbours.quickDraftShortcut())
            quickDraft->setShortcut(*shortcut);
    }
    if (recording) {
        addItem(menu, QStringLiteral("Meeting Notes…"), call(m_neighbours.openMeetingNotes));
        addItem(menu, QStringLiteral("Ask ") + productName + QStringLiteral("…"),
            call(m_neighbours.openAskAI));
    }
    addItem(menu,
        recording ? QStringLiteral("Stop Meeting Notes") : QStringLiteral("Take Meeting Notes"),
        [this] {
            if (meetingSince()) {
                if (m_neighbours.stopMeeting)
                    m_neighbours.stopMeeting();
            } else if (m_neighbours.startMeeting) {
                m_neighbours.startMeeting();
            }
            if (m_actions.openMeetings)
                m_actions.openMeetings();
        });
    addItem(menu, QStringLiteral("Transcribe Audio or Video…"), [this] {
        QTimer::singleShot(0, this, [this] {
            if (m_neighbours.transcribeFile)
                m_neighbours.transcribeFile();
        });
    });
    menu->addSeparator();
    addItem(menu, QStringLiteral("Open ") + productName, call(m_actions.openHome))
        ->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
    addItem(menu, QStringLiteral("Dictation History"), call(m_actions.openHistory))
        ->setShortcut(QKeySequence(QStringLiteral("Ctrl+Y")));
    addItem(menu, QStringLiteral("Settings…"), call(m_actions.openSettings))
        ->setShortcut(QKeySequence(QStringLiteral("Ctrl+,")));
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
            addItem(
                menu, QStringLiteral("Update Ready — Restart"), call(m_neighbours.installUpdate))
                ->setIcon(arrow);
        } else if (*update == Neighbours::Update::available) {
            addItem(menu, QStringLiteral("Update Available…"), call(m_neighbours.checkForUpdates))
                ->setIcon(arrow);
        } else {
            addItem(menu, QStringLiteral("Check for Updates…"), call(m_neighbours.checkForUpdates));
        }
    }
    addItem(menu, QStringLiteral("About ") + productName, call(m_actions.openAbout));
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
    addItem(menu, QStringLiteral("Microphone Settings…"), [this] {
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
