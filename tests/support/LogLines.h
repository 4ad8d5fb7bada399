#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstring>
#include <mutex>

namespace lumavert::test {

// Collects the lines logged under "ai.lumavert.mac.*", from any thread, while it lives.
class LogLines
{
public:
    LogLines()
    {
        std::lock_guard lock(mutex());
        current() = this;
        m_previous = qInstallMessageHandler(&handle);
    }
    ~LogLines()
    {
        std::lock_guard lock(mutex());
        qInstallMessageHandler(m_previous);
        current() = nullptr;
    }
    QStringList lines() const
    {
        std::lock_guard lock(mutex());
        return m_lines;
    }
    void clear()
    {
        std::lock_guard lock(mutex());
        m_lines.clear();
    }

private:
    static void handle(QtMsgType, const QMessageLogContext& context, const QString& message)
    {
        std::lock_guard lock(mutex());
        if (current() && context.category
            && std::strncmp(context.category, "ai.lumavert.mac", 15) == 0)
            current()->m_lines.append(message);
    }
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    static LogLines*& current()
    {
        static LogLines* lines = nullptr;
        return lines;
    }
    QtMessageHandler m_previous = nullptr;
    QStringList m_lines;
};

} // namespace lumavert::test
