import QtQuick
import QtQuick.Layouts
import Lumavert.Ui

// The "Setup status" card: one line per thing dictation still needs, each with its fix, or
// "All set".
Rectangle {
    id: header

    property QtObject pane
    readonly property var failing: pane.texts.health

    width: parent ? parent.width : implicitWidth
    implicitHeight: column.implicitHeight + 24
    radius: 12
    color: Tokens.surface
    Accessible.role: Accessible.Grouping
    Accessible.name: qsTr("Setup status")

    Column {
        id: column
        x: 16
        y: 12
        width: parent.width - 32
        spacing: 8

        Repeater {
            model: header.failing

            RowLayout {
                objectName: "check-" + modelData.id
                width: column.width
                spacing: 8

                Rectangle {
                    width: 7
                    height: 7
                    radius: 3.5
                    color: Tokens.warning
                }
                Text {
                    text: modelData.title
                    textFormat: Text.PlainText
                    font: Typography.sized(14, Font.DemiBold)
                    color: Tokens.ink
                }
                Text {
                    Layout.fillWidth: true
                    text: modelData.status
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font: Typography.sized(13, Font.Normal)
                    color: Tokens.ink2
                }
                QuietButton {
                    objectName: "fix-" + modelData.id
                    controlSize: "small"
                    text: modelData.fixTitle
                    onClicked: header.pane.fix(modelData.id)
                }
            }
        }
        RowLayout {
            objectName: "allSet"
            visible: header.failing.length === 0
            width: column.width
            spacing: 8

            Rectangle {
                width: 7
                height: 7
                radius: 3.5
                color: Tokens.success
            }
            Text {
                text: qsTr("All set")
                textFormat: Text.PlainText
                font: Typography.sized(14, Font.DemiBold)
                color: Tokens.ink
            }
            Text {
                Layout.fillWidth: true
                text: header.pane.texts.allSet
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font: Typography.sized(13, Font.Normal)
                color: Tokens.ink2
            }
        }
    }
}
