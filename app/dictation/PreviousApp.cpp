#include "app/dictation/PreviousApp.h"

#include "core/foundation/AppIdentity.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>

namespace lumavert {

namespace {

bool isIn(const QString& id, std::initializer_list<QLatin1StringView> names)
{
    for (const QLatin1StringView name : names)
        if (id.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

PreviousApp::PreviousApp(std::shared_ptr<Workspace> workspace, std::optional<qint32> ownPID,
    QObject* parent, std::optional<QString> ownBundleID)
    : QObject(parent)
    , m_workspace(std::move(workspace))
    , m_ownPID(ownPID.value_or(qint32(QCoreApplication::applicationPid())))
    , m_ownBundleID(ownBundleID.value_or(AppIdentity::bundleIdentifier().value_or(QString())))
{
    // A development build's id is the release's with ".dev" after it.
    if (m_ownBundleID.endsWith(QLatin1String(".dev")))
        m_ownBundleID.chop(4);
}

void PreviousApp::startWatching()
{
    if (!m_watching && m_workspace) {
        m_watching = true;
        connect(m_workspace.get(), &Workspace::frontmostChanged, this, &PreviousApp::refresh);
    }
    refresh();
}

bool PreviousApp::isFileManager(const QString& id)
{
    using namespace Qt::StringLiterals;
    return isIn(id,
        { "org.gnome.Nautilus"_L1, "nautilus"_L1, "nemo"_L1, "caja"_L1, "thunar"_L1,
            "org.xfce.thunar"_L1, "pcmanfm"_L1, "pcmanfm-qt"_L1, "org.kde.dolphin"_L1, "dolphin"_L1,
            "spacefm"_L1, "io.elementary.files"_L1, "org.kde.krusader"_L1, "krusader"_L1,
            "doublecmd"_L1, "org.gnome.Nautilus.desktop"_L1 });
}

bool PreviousApp::isLockScreen(const QString& id)
{
    using namespace Qt::StringLiterals;
    return isIn(id,
        { "xscreensaver"_L1, "gnome-screensaver"_L1, "cinnamon-screensaver"_L1,
            "mate-screensaver"_L1, "xfce4-screensaver"_L1, "light-locker"_L1, "i3lock"_L1,
            "xsecurelock"_L1, "slock"_L1, "xlock"_L1, "kscreenlocker_greet"_L1,
            "org.kde.kscreenlocker_greet"_L1, "lightdm"_L1, "lightdm-gtk-greeter"_L1 });
}

bool PreviousApp::qualifies(const Workspace::RunningApplication& application) const
{
    const QString& id = application.bundleIdentifier;
    if (id.isEmpty() || application.processIdentifier <= 0
        || application.processIdentifier == m_ownPID)
        return false;
    if (!m_ownBundleID.isEmpty() && id.startsWith(m_ownBundleID, Qt::CaseInsensitive))
        return false;
    // Another build of this application started without its desktop file: its window class.
    if (id.compare(QLatin1String("lumavert"), Qt::CaseInsensitive) == 0)
        return false;
    return !isLockScreen(id);
}

bool PreviousApp::stillRuns(const std::optional<Workspace::RunningApplication>& application) const
{
    return application && m_workspace
        && m_workspace->runningApplication(application->processIdentifier).has_value();
}

void PreviousApp::refresh()
{
    if (!m_workspace)
        return;
    // X11 tells of no quit; a window that goes away moves the focus, and that is heard.
    bool changed = false;
    if (m_app && !stillRuns(m_app)) {
        m_app.reset();
        changed = true;
    }
    const auto front = m_workspace->frontmostApplication();
    if (front && qualifies(*front)) {
        if (!isFileManager(front->bundleIdentifier))
            m_lastNotFileManager = front;
        if (m_app != front) {
            m_app = front;
            changed = true;
        }
    }
    if (changed)
        emit appChanged();
}

std::optional<Workspace::RunningApplication> PreviousApp::app() const
{
    return stillRuns(m_app) ? m_app : std::nullopt;
}

std::optional<QString> PreviousApp::appName() const
{
    const auto application = app();
    if (!application || application->localizedName.isEmpty())
        return std::nullopt;
    return application->localizedName;
}

std::optional<Workspace::RunningApplication> PreviousApp::current() const
{
    if (!m_workspace)
        return std::nullopt;
    const auto front = m_workspace->frontmostApplication();
    if (front && qualifies(*front) && !isFileManager(front->bundleIdentifier))
        return front;
    return stillRuns(m_lastNotFileManager) ? m_lastNotFileManager : std::nullopt;
}

std::optional<Workspace::RunningApplication> PreviousApp::frontmost() const
{
    if (!m_workspace)
        return std::nullopt;
    const auto front = m_workspace->frontmostApplication();
    if (!front || front->processIdentifier != m_ownPID)
        return front;
    const QWindow* focused = QGuiApplication::focusWindow();
    const bool panel = focused && (focused->flags() & Qt::WindowType_Mask) == Qt::Tool;
    return panel ? app() : front;
}

} // namespace lumavert
