#include "app/meetings/MeetingLibraryLoader.h"

#include "base/HandOver.h"

#include <atomic>

namespace lumavert {

struct MeetingLibraryLoader::Shared
{
    std::unique_ptr<MeetingLibrarySource> source;
    // The newest search's number; a search that finds another here is overtaken.
    std::atomic<quint64> search { 0 };
    std::atomic<bool> stopping { false };
};

MeetingLibraryLoader::MeetingLibraryLoader(
    std::unique_ptr<MeetingLibrarySource> source, QObject* parent)
    : QObject(parent)
    , m_shared(std::make_shared<Shared>())
{
    m_shared->source = std::move(source);
    m_thread.setObjectName(QStringLiteral("meeting library"));
    m_context = new QObject;
    m_context->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_context, &QObject::deleteLater);
    markEnd(&m_thread);
    m_thread.start();
}

MeetingLibraryLoader::~MeetingLibraryLoader()
{
    m_shared->stopping = true;
    m_thread.quit();
    waitForEnd(&m_thread);
    // The source goes with the last job that holds it; none runs any more.
    m_shared->source.reset();
}

void MeetingLibraryLoader::post(std::function<void()> job)
{
    if (m_pending++ == 0)
        emit workingChanged();
    postTo(m_context, std::move(job));
}

void MeetingLibraryLoader::done()
{
    if (--m_pending == 0)
        emit workingChanged();
}

void MeetingLibraryLoader::load()
{
    scan(true);
}

void MeetingLibraryLoader::reload()
{
    scan(false);
}

void MeetingLibraryLoader::scan(bool listingsFirst)
{
    auto shared = m_shared;
    post([this, shared, listingsFirst] {
        if (!shared->stopping) {
            if (listingsFirst)
                send({ shared->source->listings(), {} }, true);
            shared->source->refresh([this, shared](MeetingLibraryChange change) {
                send(std::move(change), false);
                return !shared->stopping;
            });
        }
        postTo(this, [this] { done(); });
    });
}

void MeetingLibraryLoader::send(MeetingLibraryChange change, bool whole)
{
    postTo(this, [this, change = std::move(change), whole] { emit changed(change, whole); });
}

void MeetingLibraryLoader::refresh(const QUuid& id)
{
    auto shared = m_shared;
    post([this, shared, id] {
        if (!shared->stopping) {
            send(shared->source->refresh(id), false);
        }
        postTo(this, [this] { done(); });
    });
}

void MeetingLibraryLoader::search(const QString& query, std::vector<QUuid> ids)
{
    const quint64 number = ++m_search;
    m_shared->search = number;
    auto shared = m_shared;
    post([this, shared, number, query, ids = std::move(ids)] {
        const auto overtaken
            = [&shared, number] { return shared->stopping || shared->search != number; };
        if (!overtaken()) {
            auto matches = shared->source->search(query, ids, overtaken);
            if (matches && !overtaken()) {
                postTo(this, [this, number, query, matches = std::move(*matches)] {
                    // Overtaken after it was sent.
                    if (number == m_search)
                        emit searched(query, matches);
                });
            }
        }
        postTo(this, [this] { done(); });
    });
}

void MeetingLibraryLoader::cancelSearch()
{
    m_shared->search = ++m_search;
}

} // namespace lumavert
