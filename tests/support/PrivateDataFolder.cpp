#include "tests/support/PrivateDataFolder.h"

namespace lumavert::test {

PrivateDataFolder::PrivateDataFolder()
    : m_processFolder(qgetenv("XDG_DATA_HOME"))
    , m_processHadFolder(qEnvironmentVariableIsSet("XDG_DATA_HOME"))
{
    qputenv("XDG_DATA_HOME", m_scratch.filePath(QStringLiteral("data")).toUtf8());
}

PrivateDataFolder::~PrivateDataFolder()
{
    if (m_processHadFolder)
        qputenv("XDG_DATA_HOME", m_processFolder);
    else
        qunsetenv("XDG_DATA_HOME");
}

} // namespace lumavert::test
