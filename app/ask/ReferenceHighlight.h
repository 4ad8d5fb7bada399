#pragma once

#include "core/agent/AgentDecision.h"
#include "platform/Clock.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <vector>

namespace lumavert {

// Soft outlined marks on the real screen over what a screen answer talks about: for each
// reference, the lines of the application's focused window where its text stands, else the
// model's box on the screenshot it gave. The marks stay until cleared; a newer show or a clear
// drops what an older show is still looking for. Rectangles are desktop pixels with the origin
// at the top left of the desktop. Main thread.
class ReferenceHighlight final : public QObject
{
    Q_OBJECT
public:
    // Where a text stands in an application's focused window.
    class Finder
    {
    public:
        virtual ~Finder() = default;
        // One rectangle per line of the first place the text is found; none when it is not
        // found within the finder's bounds. Runs off the main thread.
        virtual std::vector<QRectF> find(
            const QString& text, qint32 pid, const QList<QRectF>& screens)
            = 0;
    };

    // The marks' windows.
    class Marks
    {
    public:
        virtual ~Marks() = default;
        // Puts one mark around each rectangle.
        virtual void show(const std::vector<QRectF>& rectangles) = 0;
        // Fades every mark out.
        virtual void clear() = 0;
    };

    ReferenceHighlight(
        std::shared_ptr<Finder> finder, std::shared_ptr<Marks> marks, QObject* parent = nullptr);

    // Clears, then looks for each reference in turn and marks what it found. Returns at once.
    // `shots` are the frames of the request's screenshots, in their order.
    void show(const std::vector<AgentReference>& references, qint32 pid,
        const std::vector<QRectF>& shots, const QList<QRectF>& screens);
    void clear();

    // A box on a screenshot (thousandths from its top left) on the shot's frame.
    static QRectF boxRect(const AgentReference::Box& box, const QRectF& shot);

signals:
    // A show finished: how many references it was given and how many marks it put up.
    void shown(int asked, int marks);

private:
    static QCoro::Task<> search(QPointer<ReferenceHighlight> self, int token,
        std::vector<AgentReference> references, qint32 pid, std::vector<QRectF> shots,
        QList<QRectF> screens);

    std::shared_ptr<Finder> m_finder;
    std::shared_ptr<Marks> m_marks;
    int m_generation = 0;
};

} // namespace lumavert
