#pragma once

#include "base/CustomTool.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace lumavert {

// The sheet in which the user makes or changes a tool of their own. It edits a working copy;
// only the store writes, on a confirm that it accepts, or on Delete.
class CustomToolEditorModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the page")
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString instruction READ instruction WRITE setInstruction NOTIFY changed)
    Q_PROPERTY(QStringList examples READ examples NOTIFY changed)
    // Changes only when a row comes or goes, so typing keeps the rows.
    Q_PROPERTY(int exampleCount READ exampleCount NOTIFY exampleCountChanged)
    Q_PROPERTY(QString symbol READ symbol WRITE setSymbol NOTIFY changed)
    Q_PROPERTY(QStringList symbols READ symbols CONSTANT)
    Q_PROPERTY(bool isNew READ isNew CONSTANT)
    Q_PROPERTY(QString problem READ problemText NOTIFY changed)
    Q_PROPERTY(bool canAddExample READ canAddExample NOTIFY changed)

public:
    static inline const QString blankMessage
        = QStringLiteral("Give the tool a name and say what it does.");
    static QString tooManyMessage();

    // `isNew`: the store holds no tool with this identifier.
    CustomToolEditorModel(CustomTool tool, bool isNew, QObject* parent = nullptr);

    const CustomTool& tool() const { return m_tool; }
    QString name() const { return m_tool.name; }
    void setName(const QString& name);
    QString instruction() const { return m_tool.instruction; }
    void setInstruction(const QString& instruction);
    QStringList examples() const { return m_tool.examples; }
    int exampleCount() const { return int(m_tool.examples.size()); }
    QString symbol() const { return m_tool.symbol; }
    void setSymbol(const QString& symbol);
    QStringList symbols() const { return CustomTool::symbols(); }
    bool isNew() const { return m_isNew; }
    const std::optional<QString>& problem() const { return m_problem; }
    QString problemText() const { return m_problem.value_or(QString()); }
    bool canAddExample() const { return m_tool.examples.size() < CustomTool::maxExamples; }

    // A row that no longer exists is left alone.
    Q_INVOKABLE void setExample(int index, const QString& text);
    Q_INVOKABLE void addExample();
    Q_INVOKABLE void removeExample(int index);
    // Stores the tool and finishes; refused, it says why and stays open.
    Q_INVOKABLE bool confirm();
    Q_INVOKABLE void remove();
    Q_INVOKABLE void cancel();

signals:
    void changed();
    void exampleCountChanged();
    void finished();

private:
    CustomTool m_tool;
    const bool m_isNew;
    std::optional<QString> m_problem;
};

} // namespace lumavert
