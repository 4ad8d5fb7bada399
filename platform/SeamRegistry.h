#pragma once

#include <QLoggingCategory>

#include <memory>
#include <mutex>
#include <utility>

namespace lumavert {

Q_DECLARE_LOGGING_CATEGORY(lcSeams)

// The backend of one seam that the process installed at start-up. Until one is installed (or
// after it was removed), current() answers a null object that does nothing and knows nothing,
// and the log says so once: a backend forgotten at start-up shows, and no fake stands in for it.
template<typename Seam> class SeamRegistry
{
public:
    // `name` names the seam in the log.
    SeamRegistry(const char* name, std::shared_ptr<Seam> null)
        : m_name(name)
        , m_null(std::move(null))
    {
    }

    std::shared_ptr<Seam> current()
    {
        std::lock_guard lock(m_mutex);
        if (m_installed)
            return m_installed;
        if (!m_warned) {
            m_warned = true;
            qCWarning(lcSeams).noquote()
                << QStringLiteral("no %1 installed — using one that does nothing")
                       .arg(QLatin1String(m_name));
        }
        return m_null;
    }

    // An empty pointer removes the installed backend.
    void install(std::shared_ptr<Seam> seam)
    {
        std::lock_guard lock(m_mutex);
        m_installed = std::move(seam);
    }

private:
    const char* m_name;
    std::mutex m_mutex;
    std::shared_ptr<Seam> m_installed;
    const std::shared_ptr<Seam> m_null;
    bool m_warned = false;
};

} // namespace lumavert
