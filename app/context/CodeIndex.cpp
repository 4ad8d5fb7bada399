#include "app/context/CodeIndex.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStandardPaths>

namespace lumavert {
namespace {

const QSet<QString>& skippedFolders()
{
    static const QSet<QString> names { QStringLiteral("node_modules"), QStringLiteral(".build"),
        QStringLiteral("Pods"), QStringLiteral("DerivedData"), QStringLiteral("build"),
        QStringLiteral("dist"), QStringLiteral("target"), QStringLiteral("vendor"),
        QStringLiteral(".git"), QStringLiteral("build.noindex"), QStringLiteral(".next"),
        QStringLiteral(".venv"), QStringLiteral("venv"), QStringLiteral("__pycache__"),
        QStringLiteral("Carthage") };
    return names;
}

// The kernel's folders and where removable media are mounted.
const QStringList& refusedTrees()
{
    static const QStringList trees { QStringLiteral("/proc"), QStringLiteral("/sys"),
        QStringLiteral("/media"), QStringLiteral("/run/media"), QStringLiteral("/mnt") };
    return trees;
}

bool isWithin(const QString& path, const QString& folder)
{
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

QStringList defaultPersonalFolders(const QString& home)
{
    QStringList folders;
    for (const char* name :
        { "Desktop", "Documents", "Downloads", "Pictures", "Videos", "Movies", "Music" })
        folders.append(home + QLatin1Char('/') + QLatin1String(name));
    // The desktop's own names for them (translated, or moved elsewhere).
    for (const auto location : { QStandardPaths::DesktopLocation, QStandardPaths::DocumentsLocation,
             QStandardPaths::DownloadLocation, QStandardPaths::PicturesLocation,
             QStandardPaths::MoviesLocation, QStandardPaths::MusicLocation }) {
        const QString path = QDir::cleanPath(QStandardPaths::writableLocation(location));
        // An unset folder is the home folder itself, which holds projects too.
        if (!path.isEmpty() && path != home && path != u"/" && !folders.contains(path))
            folders.append(path);
    }
    return folders;
}

} // namespace

CodeIndex::CodeIndex()
    : CodeIndex(Dependencies {})
{
}

CodeIndex::CodeIndex(Dependencies dependencies)
    : m_dependencies(std::move(dependencies))
    , m_clock(m_dependencies.clock ? *m_dependencies.clock : Clock::system())
    , m_home(
          QDir::cleanPath(m_dependencies.home.isEmpty() ? QDir::homePath() : m_dependencies.home))
    , m_personal(m_dependencies.personalFolders.isEmpty() ? defaultPersonalFolders(m_home)
                                                          : m_dependencies.personalFolders)
{
}

CodeIndex::~CodeIndex()
{
    m_queue.waitForDone();
}

CodeIndex& CodeIndex::shared()
{
    // Kept for the life of the process: destroyed at exit, its worker would outlive Qt.
    static auto* index = new CodeIndex();
    return *index;
}

bool CodeIndex::isRefused(const QString& path) const
{
    for (const QString& folder : m_personal) {
        if (isWithin(path, folder))
            return true;
    }
    for (const QString& tree : refusedTrees()) {
        if (isWithin(path, tree))
            return true;
    }
    return false;
}

std::optional<QString> CodeIndex::projectRoot(const QString& document) const
{
    if (!QDir::isAbsolutePath(document))
        return std::nullopt;
    const QString path = QDir::cleanPath(document);
    if (isRefused(path))
        return std::nullopt;
    QString folder = QFileInfo(path).path();
    for (int i = 0; i < folderLimit; ++i) {
        if (folder == m_home || folder == u"/" || folder.isEmpty())
            return std::nullopt;
        if (QFileInfo::exists(folder + QStringLiteral("/.git"))) {
            // A link may lead a harmless-looking path to the home folder or a refused tree.
            const QString real = QFileInfo(folder).canonicalFilePath();
            if (real.isEmpty() || real == m_home || real == u"/" || isRefused(real)
                || real == QFileInfo(m_home).canonicalFilePath())
                return std::nullopt;
            return folder;
        }
        const QString parent = QFileInfo(folder).path();
        if (parent == folder)
            return std::nullopt;
        folder = parent;
    }
    return std::nullopt;
}

QStringList CodeIndex::hints(const std::optional<QString>& document)
{
    if (!document)
        return {};
    const auto root = projectRoot(*document);
    if (!root)
        return {};
    std::optional<std::vector<ContextHints::CodeFile>> files;
    bool queue = false;
    {
        std::lock_guard lock(m_lock);
        const auto found = m_cache.constFind(*root);
        if (found != m_cache.cend())
            files = found->files;
        if (found == m_cache.cend() || m_clock.monotonicMs() - found->builtMs > freshForMs) {
            if (!m_building.contains(*root)) {
                m_building.insert(*root);
                ++m_scansStarted;
                queue = true;
            }
        }
    }
    if (queue) {
        const QString scanned = *root;
        m_queue.async([this, scanned] { build(scanned); });
    }
    if (!files)
        return {};
    return ContextHints::codeTerms(*files, QFileInfo(*root).fileName(), termLimit);
}

std::vector<ContextHints::CodeFile> CodeIndex::scan(const QString& root) const
{
    std::vector<ContextHints::CodeFile> files;
    const qint64 deadline = m_clock.monotonicMs() + scanBudgetMs;
    std::vector<QString> folders { root };
    const auto filters
        = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System | QDir::NoSymLinks;
    while (!folders.empty()) {
        const QString folder = folders.back();
        folders.pop_back();
        QDirIterator it(folder, filters);
        while (it.hasNext()) {
            if (int(files.size()) >= fileLimit || m_clock.monotonicMs() > deadline)
                return files;
            it.next();
            const QFileInfo info = it.fileInfo();
            if (info.isSymLink())
                continue;
            if (info.isDir()) {
                const QString name = info.fileName();
                if (!name.startsWith(QLatin1Char('.')) && !skippedFolders().contains(name))
                    folders.push_back(info.filePath());
                continue;
            }
            // An unreadable date sorts as the distant past.
            files.push_back({ info.fileName(), info.lastModified() });
            if (m_dependencies.listed)
                m_dependencies.listed(info.filePath());
        }
    }
    return files;
}

void CodeIndex::build(const QString& root)
{
    auto files = scan(root);
    std::lock_guard lock(m_lock);
    m_cache.insert(root, Entry { m_clock.monotonicMs(), std::move(files) });
    m_building.remove(root);
}

void CodeIndex::waitForScans()
{
    m_queue.waitForDone();
}

int CodeIndex::scansStarted() const
{
    std::lock_guard lock(m_lock);
    return m_scansStarted;
}

} // namespace lumavert
