#include "app/shell/HeapAtRest.h"

#include <QCoreApplication>
#include <QEvent>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace lumavert {

namespace {

void releaseFreePages()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace

HeapAtRest::HeapAtRest(int settleMs)
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(settleMs);
    connect(&m_settle, &QTimer::timeout, this, [this] {
        releaseFreePages();
        emit released();
    });
}

void HeapAtRest::watchWindows()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
}

void HeapAtRest::releaseSoon()
{
    m_settle.start();
}

bool HeapAtRest::eventFilter(QObject* watched, QEvent* event)
{
    // A window's own hide, not its children's: the views are torn down in the next turns.
    if (event->type() == QEvent::Hide && watched->isWindowType())
        releaseSoon();
    return false;
}

} // namespace lumavert
