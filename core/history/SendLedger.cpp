#include "core/history/SendLedger.h"

#include "core/history/HistoryStore.h"
#include "core/history/SessionFolderLock.h"
#include "core/history/SessionMeta.h"

namespace lumavert {

void SendLedger::record(const SentItem& item)
{
    std::lock_guard lock(m_lock);
    if (!m_recorded.empty() && m_recorded.back().equalIgnoringTimes(item))
        m_recorded.back().times += 1;
    else
        m_recorded.push_back(item);
}

void SendLedger::countAgain()
{
    std::lock_guard lock(m_lock);
    if (!m_recorded.empty())
        m_recorded.back().times += 1;
}

void SendLedger::setSearched(bool searched)
{
    std::lock_guard lock(m_lock);
    if (!m_recorded.empty())
        m_recorded.back().searched = searched;
}

void SendLedger::setSources(const QHash<QString, QString>& sources)
{
    std::lock_guard lock(m_lock);
    m_sources = sources;
}

QHash<QString, QString> SendLedger::sources() const
{
    std::lock_guard lock(m_lock);
    return m_sources;
}

std::vector<SentItem> SendLedger::snapshot() const
{
    std::lock_guard lock(m_lock);
    return m_recorded;
}

std::vector<SentItem> SendLedger::drain()
{
    std::lock_guard lock(m_lock);
    return std::exchange(m_recorded, {});
}

void SendLedger::note(
    const SendScope& scope, const std::optional<QString>& host, const QString& model)
{
    if (!scope.ledger)
        return;
    SentItem item(SentItem::Kind::text, host.value_or(QStringLiteral("unknown")), model,
        QStringLiteral("text"));
    if (const auto& context = scope.context) {
        item.purpose = context->purpose;
        item.textWords = context->textWords;
        item.selectionWords = context->selectionWords;
        item.vocabularyTerms = context->vocabularyTerms;
        item.windowNames = context->windowNames;
        item.spellingPairs = context->spellingPairs;
        if (context->screenChars > 0)
            item.screenChars = context->screenChars;
        if (context->windowTitle)
            item.windowTitle = true;
        if (context->screenshots > 0)
            item.screenshots = context->screenshots;
    }
    scope.ledger->record(item);
}

void SendLedger::noteTranscription(const SendScope& scope, SentItem::Kind kind,
    const std::optional<QString>& host, const QString& model, int vocabularyCount,
    int windowHintCount, const QStringList& hints)
{
    if (!scope.ledger)
        return;
    SentItem item(
        kind, host.value_or(QStringLiteral("unknown")), model, QStringLiteral("transcribe"));
    item.vocabularyTerms = vocabularyCount;
    if (hints.isEmpty()) {
        item.windowNames = windowHintCount;
    } else {
        const QHash<QString, QString> sources = scope.ledger->sources();
        QStringList tags;
        for (const QString& hint : hints)
            tags << sources.value(hint, QStringLiteral("title"));
        item.windowNames = int(hints.size());
        item.hints = hints;
        item.hintSources = tags;
    }
    scope.ledger->record(item);
}

void SendLedger::attachReceipt(const QString& sessionFolder, HistoryStore& history)
{
    // Drained first: the ledger's lock is never held across file or database work.
    const std::vector<SentItem> items = drain();
    if (items.empty())
        return;
    // Other writers (retention, retry, recovery) rewrite the same record: read it again under
    // the folder's lock so that none of their changes is undone.
    SessionFolderLock lock(sessionFolder);
    std::optional<SessionMeta> meta = SessionMeta::read(sessionFolder);
    if (!meta)
        return;
    // A record without a writing mode was written before receipts were kept.
    DictationReceipt receipt = meta->sent.value_or(DictationReceipt({}, !meta->writingMode));
    receipt.append(items);
    meta->sent = receipt;
    meta->write(sessionFolder);
    history.upsert(*meta, sessionFolder);
}

} // namespace lumavert
