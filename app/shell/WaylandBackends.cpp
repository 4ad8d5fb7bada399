#include "app/shell/WaylandBackends.h"

#include "app/ui/TalkKeyState.h"
#include "base/Log.h"
#include "core/foundation/SettingsStore.h"
#include "platform/linux/AtspiAccessibility.h"
#include "platform/linux/AtspiWorkspace.h"
#include "platform/linux/DataControlPasteboard.h"
#include "platform/linux/DesktopPortal.h"
#include "platform/linux/EvdevKeyEvents.h"
#include "platform/linux/KWinWorkspace.h"
#include "platform/linux/PortalGlobalShortcuts.h"
#include "platform/linux/PortalKeyEvents.h"
#include "platform/linux/PortalKeySynthesizer.h"
#include "platform/linux/PortalScreenGrab.h"
#include "platform/linux/QClipboardPasteboard.h"
#include "platform/linux/QtScreenGrab.h"
#include "platform/linux/SwayWorkspace.h"
#include "platform/linux/VirtualKeyboardSynthesizer.h"
#include "platform/linux/X11GlobalShortcuts.h"
#include "platform/linux/X11KeyEvents.h"
#include "platform/linux/X11Workspace.h"
#include "platform/linux/XTestKeySynthesizer.h"

#include <QDBusConnection>
#include <QFile>

#include <algorithm>
#include <unistd.h>

namespace lumavert::WaylandBackends {
namespace {

bool platformChosenByUs = false;

const Session& processSession()
{
    static const Session session = Session::ofProcess();
    return session;
}

// Asked only in a Wayland session: elsewhere the X11 backends serve without it.
const Portal& processPortal()
{
    static const Portal portal = processSession().isWayland() ? Portal::ofSessionBus() : Portal {};
    return portal;
}

void noteChoice(const char* what, const char* choice)
{
    const Session& session = processSession();
    qCInfo(Log::session()).noquote() << QStringLiteral("%1: %2 (session %3, desktop %4)")
                                            .arg(QLatin1String(what), QLatin1String(choice),
                                                session.sessionType, session.currentDesktop);
}

// Outside the `input` group the devices are listed but none opens.
bool anyKeyboardDeviceReadable()
{
    const QStringList devices = EvdevKeyEvents::keyboardDevices();
    return std::any_of(devices.begin(), devices.end(), [](const QString& device) {
        return ::access(QFile::encodeName(device).constData(), R_OK) == 0;
    });
}

} // namespace

Session Session::ofProcess()
{
    return { qEnvironmentVariable("XDG_SESSION_TYPE"), qEnvironmentVariable("XDG_CURRENT_DESKTOP"),
        qEnvironmentVariable("WAYLAND_DISPLAY"), qEnvironmentVariable("DISPLAY"),
        qEnvironmentVariable("QT_QPA_PLATFORM") };
}

bool Session::isWayland() const
{
    return sessionType.compare(QLatin1String("wayland"), Qt::CaseInsensitive) == 0
        || !waylandDisplay.isEmpty();
}

Portal Portal::ofSessionBus()
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    return { DesktopPortal::interfaceVersion(
                 bus, QStringLiteral("org.freedesktop.portal.GlobalShortcuts")),
        DesktopPortal::interfaceVersion(bus, QStringLiteral("org.freedesktop.portal.Screenshot")),
        DesktopPortal::interfaceVersion(
            bus, QStringLiteral("org.freedesktop.portal.RemoteDesktop")) };
}

std::optional<QByteArray> qtPlatform(const Session& session, const QStringList& arguments)
{
    if (!session.qtPlatform.isEmpty())
        return std::nullopt;
    for (const QString& argument : arguments)
        if (argument == QLatin1String("-platform") || argument == QLatin1String("--platform"))
            return std::nullopt;
    if (session.waylandDisplay.isEmpty() || session.x11Display.isEmpty())
        return std::nullopt;
    return QByteArray("xcb");
}

void chooseQtPlatform(int argc, char** argv)
{
    QStringList arguments;
    for (int index = 1; index < argc; ++index)
        arguments << QString::fromLocal8Bit(argv[index]);
    if (const auto platform = qtPlatform(Session::ofProcess(), arguments)) {
        qputenv("QT_QPA_PLATFORM", *platform);
        platformChosenByUs = true;
    }
}

void forgetQtPlatformChoice()
{
    if (std::exchange(platformChosenByUs, false))
        qunsetenv("QT_QPA_PLATFORM");
}

namespace {

bool desktopNamed(const Session& session, QLatin1String name)
{
    return session.isWayland()
        && session.currentDesktop.split(QLatin1Char(':')).contains(name, Qt::CaseInsensitive);
}

} // namespace

bool isKWin(const Session& session)
{
    return desktopNamed(session, QLatin1String("KDE"));
}

bool screenshotsAskFirst(const Session& session)
{
    return desktopNamed(session, QLatin1String("GNOME"));
}

KeyTap keyTapFor(const Session& session, const Portal& portal, bool readKeyboardDevices)
{
    if (!session.isWayland())
        return KeyTap::x11;
    if (portal.globalShortcuts)
        return KeyTap::portalShortcuts;
    return readKeyboardDevices ? KeyTap::keyboardDevices : KeyTap::x11;
}

bool talkKeyNeedsShortcut(const Session& session, KeyTap tap, bool keyboardDevicesReadable)
{
    if (!session.isWayland())
        return false;
    switch (tap) {
    case KeyTap::x11:
        return true;
    case KeyTap::keyboardDevices:
        return !keyboardDevicesReadable;
    case KeyTap::portalShortcuts:
        break;
    }
    return false;
}

ScreenSource screenSourceFor(const Session& session, const Portal& portal)
{
    if (!session.isWayland())
        return ScreenSource::x11;
    return portal.screenshot ? ScreenSource::portalScreenshot : ScreenSource::none;
}

KeySender keySenderFor(
    const Session& session, const Portal& portal, bool compositorHasVirtualKeyboard)
{
    if (!session.isWayland())
        return KeySender::xtest;
    if (portal.remoteDesktop)
        return KeySender::portalRemoteDesktop;
    return compositorHasVirtualKeyboard ? KeySender::virtualKeyboard : KeySender::xtest;
}

Clipboard clipboardFor(const Session& session, bool compositorHasDataControl)
{
    if (!session.isWayland())
        return Clipboard::x11;
    return compositorHasDataControl ? Clipboard::dataControl : Clipboard::ownOnly;
}

std::shared_ptr<KeyEvents> keyEvents()
{
    const bool readDevices = SettingsStore().readKeyboardDevices();
    const KeyTap tap = keyTapFor(processSession(), processPortal(), readDevices);
    const bool needsShortcut = talkKeyNeedsShortcut(
        processSession(), tap, tap == KeyTap::keyboardDevices && anyKeyboardDeviceReadable());
    TalkKeyState::shared().setNeedsShortcut(needsShortcut);
    TalkKeyState::shared().setDesktop(shortcutDesktopNamed(processSession().currentDesktop));
    if (needsShortcut) {
        noteChoice("hands-free toggle", "for a desktop shortcut: lumavert --toggle-hands-free");
        noteChoice("writing tools and Ask",
            "for desktop shortcuts: lumavert --writing-tools, lumavert --toggle-ask");
    }
    switch (tap) {
    case KeyTap::portalShortcuts: {
        noteChoice("talk key", "the portal's global shortcuts");
        // The portal may turn out to tell presses only; the tap then says it runs again, and the
        // words follow.
        return std::make_shared<PortalKeyEvents>();
    }
    case KeyTap::keyboardDevices:
        noteChoice("talk key", "the keyboard devices, as the user agreed");
        return std::make_shared<EvdevKeyEvents>();
    case KeyTap::x11:
        break;
    }
    if (processSession().isWayland()) {
        noteChoice("talk key", "X11 keys, seen only while an X11 window has focus");
        return std::make_shared<X11KeyEvents>(QByteArray(), X11KeyEvents::Server::besideWayland);
    }
    return std::make_shared<X11KeyEvents>();
}

TalkKeySource talkKeySource()
{
    return keyTapFor(processSession(), processPortal(), SettingsStore().readKeyboardDevices())
            == KeyTap::portalShortcuts
        ? TalkKeySource::desktopShortcuts
        : TalkKeySource::keyboard;
}

std::shared_ptr<GlobalShortcuts> globalShortcuts()
{
    if (talkKeySource() == TalkKeySource::desktopShortcuts) {
        noteChoice("shortcuts", "the portal's global shortcuts");
        return std::make_shared<PortalGlobalShortcuts>();
    }
    return std::make_shared<X11GlobalShortcuts>();
}

std::shared_ptr<ScreenGrab> screenGrab()
{
    switch (screenSourceFor(processSession(), processPortal())) {
    case ScreenSource::portalScreenshot:
        noteChoice("screen pictures", "the portal's screenshots");
        return std::make_shared<PortalScreenGrab>(QDBusConnection::sessionBus(),
            std::chrono::seconds(5), screenshotsAskFirst(processSession()));
    case ScreenSource::none:
        noteChoice("screen pictures", "none (no screenshot portal)");
        return std::make_shared<QtScreenGrab>(true);
    case ScreenSource::x11:
        break;
    }
    return std::make_shared<QtScreenGrab>();
}

std::shared_ptr<KeySynthesizer> keySynthesizer()
{
    const Session& session = processSession();
    // Asked only where the portal has no remote desktop: elsewhere it would go unused.
    std::shared_ptr<VirtualKeyboardSynthesizer> virtualKeys;
    if (session.isWayland() && !processPortal().remoteDesktop)
        virtualKeys = VirtualKeyboardSynthesizer::connect(session.waylandDisplay.toLocal8Bit());
    // A chat's Return too: the accessibility bus's key events reach X11 windows only.
    const auto returnThrough = [](const std::shared_ptr<KeySynthesizer>& keys) {
        if (auto atspi = std::dynamic_pointer_cast<AtspiAccessibility>(Accessibility::current()))
            atspi->pressReturnThrough(keys);
    };
    switch (keySenderFor(session, processPortal(), virtualKeys != nullptr)) {
    case KeySender::portalRemoteDesktop: {
        noteChoice("shortcut keys", "the portal's remote desktop");
        auto keys = std::make_shared<PortalKeySynthesizer>(*processPortal().remoteDesktop);
        returnThrough(keys);
        return keys;
    }
    case KeySender::virtualKeyboard:
        noteChoice("shortcut keys", "the compositor's virtual keyboard");
        returnThrough(virtualKeys);
        return virtualKeys;
    case KeySender::xtest:
        break;
    }
    if (processSession().isWayland())
        noteChoice("shortcut keys", "XTest, reaching X11 windows only");
    return std::make_shared<XTestKeySynthesizer>();
}

std::shared_ptr<Pasteboard> pasteboard()
{
    const Session& session = processSession();
    std::shared_ptr<DataControlPasteboard> dataControl;
    if (session.isWayland())
        dataControl = DataControlPasteboard::connect(session.waylandDisplay.toLocal8Bit());
    switch (clipboardFor(session, dataControl != nullptr)) {
    case Clipboard::dataControl:
        noteChoice("clipboard", "the compositor's data control");
        return dataControl;
    case Clipboard::ownOnly: {
        noteChoice("clipboard", "this application's own (no data control): no pastes");
        auto own = std::make_shared<QClipboardPasteboard>();
        own->setReachesOtherApplications(false);
        return own;
    }
    case Clipboard::x11:
        break;
    }
    return std::make_shared<QClipboardPasteboard>();
}

std::shared_ptr<Workspace> workspace()
{
    auto x11 = std::make_shared<X11Workspace>();
    if (!processSession().isWayland())
        return x11;
    auto atspi = std::make_shared<AtspiWorkspace>(x11);
    if (isKWin(processSession())) {
        auto kwin = std::make_shared<KWinWorkspace>(std::move(x11), std::move(atspi));
        noteChoice("front application",
            kwin->isScriptRunning() ? "KWin's active window, else the X server's, else AT-SPI's"
                                    : "the X server's, else AT-SPI's active window");
        return kwin;
    }
    if (!qEnvironmentVariableIsEmpty("SWAYSOCK")) {
        noteChoice("front application",
            "the X server's, else AT-SPI's active window; windows placed by sway's tree");
        return std::make_shared<SwayWorkspace>(std::move(atspi));
    }
    noteChoice("front application", "the X server's, else AT-SPI's active window");
    return atspi;
}

} // namespace lumavert::WaylandBackends
