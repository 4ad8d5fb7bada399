#pragma once

#include "base/SendScope.h"
#include "core/history/SentItem.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <mutex>
#include <optional>
#include <vector>

namespace lumavert {

class HistoryStore;

// Collects what one piece of work (a dictation, an Ask exchange, an agent action, a recovery,
// a retry) sent, until the owner drains it into the session's receipt. Network clients record
// from their own threads while the owner reads or drains; every access takes the lock, and the
// lock is never held across network or file work.
class SendLedger final
{
public:
    SendLedger() = default;
    SendLedger(const SendLedger&) = delete;
    SendLedger& operator=(const SendLedger&) = delete;

    // An item equal (ignoring times) to the last one counts it once more instead.
    void record(const SentItem& item);
    // The last request was sent again (after a back-off wait or a token refresh).
    void countAgain();
    void setSearched(bool searched);
    // Hint word → source tag, given by the owner before transcription.
    void setSources(const QHash<QString, QString>& sources);
    QHash<QString, QString> sources() const;

    std::vector<SentItem> snapshot() const;
    std::vector<SentItem> drain();

    // A text request about to be sent in `scope`; nothing when the scope has no ledger.
    static void note(
        const SendScope& scope, const std::optional<QString>& host, const QString& model);
    // Audio about to be sent for transcription in `scope`. With hint words, they are the
    // window hints and each gets its source from the ledger ("title" when unknown).
    static void noteTranscription(const SendScope& scope, SentItem::Kind kind,
        const std::optional<QString>& host, const QString& model, int vocabularyCount,
        int windowHintCount, const QStringList& hints);

    // Drains the ledger into the receipt of the session in `sessionFolder`, writes the record
    // and updates its history row. Nothing recorded, or a record that does not read: the
    // record is left untouched.
    void attachReceipt(const QString& sessionFolder, HistoryStore& history);

private:
    mutable std::mutex m_lock;
    std::vector<SentItem> m_recorded;
    QHash<QString, QString> m_sources;
};

} // namespace lumavert
