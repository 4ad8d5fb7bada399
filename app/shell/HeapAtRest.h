#pragma once

#include <QObject>
#include <QTimer>

namespace lumavert {

// Gives freed memory back to the system once the app comes to rest: a while after a window of
// the app hides (a page, panel or the voice note closed), and when asked after the launch's
// work. glibc keeps the pages of freed blocks in its heaps until told to return them, so what a
// closed window let go otherwise stays resident.
class HeapAtRest final : public QObject
{
    Q_OBJECT
public:
    explicit HeapAtRest(int settleMs = 3000);

    // Watches every window of the application from now on.
    void watchWindows();
    // Releases after the settling wait, however often it is asked meanwhile.
    void releaseSoon();

signals:
    // The free pages were just given back.
    void released();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTimer m_settle;
};

} // namespace lumavert
