#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace lumavert::test {

// A test's own data folder: while this lives, $XDG_DATA_HOME is a fresh folder inside a scratch
// folder of its own, so sessions, history, drafts and keys that earlier tests of the process
// left are not read, and none of this test's reach the next. The process's folder comes back
// when it goes. Hold it as a fixture's member, before whatever writes there.
class PrivateDataFolder
{
public:
    PrivateDataFolder();
    ~PrivateDataFolder();
    PrivateDataFolder(const PrivateDataFolder&) = delete;
    PrivateDataFolder& operator=(const PrivateDataFolder&) = delete;

    bool isValid() const { return m_scratch.isValid(); }
    // The scratch folder, which holds the data folder and whatever else the test writes.
    QString path() const { return m_scratch.path(); }
    QString filePath(const QString& name) const { return m_scratch.filePath(name); }

private:
    QTemporaryDir m_scratch;
    QByteArray m_processFolder;
    bool m_processHadFolder;
};

} // namespace lumavert::test
