#include "app/ask/ReferenceHighlight.h"

#include "base/HandOver.h"
#include "base/Log.h"

#include <QFuture>

#include <qcoro/qcorofuture.h>

namespace lumavert {

ReferenceHighlight::ReferenceHighlight(
    std::shared_ptr<Finder> finder, std::shared_ptr<Marks> marks, QObject* parent)
    : QObject(parent)
    , m_finder(std::move(finder))
    , m_marks(std::move(marks))
{
}

QRectF ReferenceHighlight::boxRect(const AgentReference::Box& box, const QRectF& shot)
{
    // The differences are taken on whole thousandths before scaling.
    return QRectF(shot.x() + box.left / 1000.0 * shot.width(),
        shot.y() + box.top / 1000.0 * shot.height(), (box.right - box.left) / 1000.0 * shot.width(),
        (box.bottom - box.top) / 1000.0 * shot.height());
}

void ReferenceHighlight::clear()
{
    ++m_generation;
    if (m_marks)
        m_marks->clear();
}

void ReferenceHighlight::show(const std::vector<AgentReference>& references, qint32 pid,
    const std::vector<QRectF>& shots, const QList<QRectF>& screens)
{
    clear();
    if (references.empty())
        return;
    const int token = ++m_generation;
    search(QPointer(this), token, references, pid, shots, screens);
}

QCoro::Task<> ReferenceHighlight::search(QPointer<ReferenceHighlight> self, int token,
    std::vector<AgentReference> references, qint32 pid, std::vector<QRectF> shots,
    QList<QRectF> screens)
{
    const std::shared_ptr<Finder> finder = self->m_finder;
    std::vector<QRectF> rectangles;
    // One reference at a time: each walk already keeps one application busy.
    for (const AgentReference& reference : references) {
        std::vector<QRectF> found;
        if (finder) {
            QFuture<std::vector<QRectF>> finding
                = runInPool([finder, text = reference.text, pid, screens] {
                      return finder->find(text, pid, screens);
                  });
            found = co_await finding;
        }
        if (!found.empty()) {
            rectangles.insert(rectangles.end(), found.begin(), found.end());
        } else if (reference.box && reference.box->screen >= 1
            && reference.box->screen <= int(shots.size())) {
            rectangles.push_back(boxRect(*reference.box, shots[size_t(reference.box->screen - 1)]));
        }
    }
    // Overtaken by a clear or a newer show: what was found is dropped, silently.
    if (!self || self->m_generation != token)
        co_return;
    qCInfo(Log::agent()).noquote() << QStringLiteral("references: %1 asked, %2 shown")
                                          .arg(references.size())
                                          .arg(rectangles.size());
    if (self->m_marks && !rectangles.empty())
        self->m_marks->show(rectangles);
    emit self->shown(int(references.size()), int(rectangles.size()));
}

} // namespace lumavert
