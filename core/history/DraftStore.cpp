#include "core/history/DraftStore.h"

#include "base/Log.h"
#include "core/foundation/AppIdentity.h"
#include "core/foundation/FileLayout.h"
#include "core/foundation/NotificationCenter.h"
#include "core/history/DraftText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QSet>

#include <algorithm>

namespace lumavert {

DraftStore::DraftStore()
    : m_directory(QDir(AppIdentity::dataRoot()).filePath(QStringLiteral("Drafts")))
{
}

std::vector<Draft> DraftStore::loadAll() const
{
    std::vector<Draft> drafts;
    const QFileInfoList entries
        = QDir(m_directory)
              .entryInfoList(
                  QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (entry.suffix() != QLatin1String("json"))
            continue;
        QFile file(entry.filePath());
        std::optional<Draft> draft;
        if (file.open(QIODevice::ReadOnly)) {
            const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
            if (document.isObject())
                draft = Draft::fromJson(document.object());
        }
        if (draft)
            drafts.push_back(*draft);
        else
            qCCritical(Log::history()).noquote()
                << "DraftStore: skipped unreadable" << entry.fileName();
    }
    std::stable_sort(drafts.begin(), drafts.end(),
        [](const Draft& a, const Draft& b) { return a.updated > b.updated; });
    // A copied or renamed file repeats an identifier: the list keeps it once, the newer.
    std::vector<Draft> unique;
    QSet<QUuid> seen;
    for (Draft& draft : drafts) {
        if (seen.contains(draft.id))
            continue;
        seen.insert(draft.id);
        unique.push_back(std::move(draft));
    }
    return unique;
}

bool DraftStore::save(const Draft& draft) const
{
    if (DraftText::isBlank(draft)) {
        remove(draft.id);
        return true;
    }
    QString error;
    if (!FileLayout::createPrivateFolder(m_directory)) {
        error = QStringLiteral("cannot create the folder");
    } else {
        const QByteArray bytes = QJsonDocument(draft.toJson()).toJson(QJsonDocument::Indented);
        QSaveFile file(QDir(m_directory).filePath(Draft::fileName(draft.id)));
        // Unbuffered: Qt 6.4 forgets a failed buffer flush (a full disk) and commits an empty
        // file in place of the old one.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)
            || !FileLayout::makePrivate(file) || file.write(bytes) != bytes.size()
            || !file.commit())
            error = file.errorString();
    }
    if (!error.isEmpty()) {
        qCCritical(Log::history()).noquote()
            << QStringLiteral("DraftStore: save failed (%1)").arg(error);
        return false;
    }
    NotificationCenter::defaultCenter().post(draftsChanged);
    return true;
}

void DraftStore::remove(const QUuid& id) const
{
    const QString path = QDir(m_directory).filePath(Draft::fileName(id));
    if (!QFileInfo::exists(path))
        return;
    QFile::remove(path); // a failed removal still tells the list to look again
    NotificationCenter::defaultCenter().post(draftsChanged);
}

} // namespace lumavert
