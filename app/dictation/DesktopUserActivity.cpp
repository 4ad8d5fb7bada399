#include "app/dictation/DesktopUserActivity.h"

#include "platform/GlobalShortcuts.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace lumavert {

namespace {

// The keyboard counts no modifier as a key.
bool isModifier(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
        return true;
    default:
        return false;
    }
}

} // namespace

DesktopUserActivity::DesktopUserActivity(std::shared_ptr<KeyEvents> input, QObject* parent)
    : QObject(parent)
    , m_input(std::move(input))
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
}

DesktopUserActivity::~DesktopUserActivity() = default;

UserActivity::Count DesktopUserActivity::now() const
{
    Count count;
    if (m_input) {
        count.keys = m_input->keyPresses();
        count.clicks = m_input->leftButtonPresses();
    }
    count.keptKeys = m_ownKeys + GlobalShortcuts::pressesKeptFromApplications();
    count.keptClicks = m_ownClicks;
    return count;
}

bool DesktopUserActivity::eventFilter(QObject* watched, QEvent* event)
{
    // Once a press: the window gets it before its items.
    if (!watched->isWindowType())
        return false;
    if (event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        ++m_ownClicks;
    else if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!key->isAutoRepeat() && !isModifier(key->key()))
            ++m_ownKeys;
    }
    return false;
}

} // namespace lumavert
