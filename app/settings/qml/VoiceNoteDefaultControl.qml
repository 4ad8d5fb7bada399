import QtQuick
import Lumavert.App
import Lumavert.Ui

// The trailing control of "Open voice notes with Lumavert": "On" with a way back to the earlier
// opener, or the button that makes Lumavert the opener. Disabled while a change runs.
Item {
    id: control

    // A preview shows the control without reading the desktop or the keyring.
    property bool preview: false
    property VoiceNoteDefaultModel model: VoiceNoteDefaultModel {}

    Component.onCompleted: if (!preview) model.load()

    enabled: !model.working
    implicitWidth: model.isDefault ? onRow.implicitWidth : makeButton.implicitWidth
    implicitHeight: model.isDefault ? onRow.implicitHeight : makeButton.implicitHeight
    width: implicitWidth
    height: implicitHeight

    Row {
        id: onRow
        objectName: "voiceNoteOn"
        visible: control.model.isDefault
        spacing: 8

        Row {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "checkmark.circle.fill"
                size: 12
                color: Tokens.ink2
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("On")
                textFormat: Text.PlainText
                font: Typography.sized(12, Font.Normal)
                color: Tokens.ink2
            }
        }
        QuietButton {
            id: restoreButton
            objectName: "voiceNoteRestore"
            anchors.verticalCenter: parent.verticalCenter
            visible: control.model.previousName !== ""
            controlSize: "small"
            text: control.model.restoreTitle
            onClicked: control.model.restore()
            ShellToolTip {
                shown: restoreButton.hovered
                text: control.model.restoreHelp
            }
        }
    }
    QuietButton {
        id: makeButton
        objectName: "voiceNoteMake"
        visible: !control.model.isDefault
        enabled: control.model.hasKey
        controlSize: "small"
        text: qsTr("Make Lumavert the default")
        onClicked: control.model.makeDefault()
        ShellToolTip {
            shown: makeButton.hovered
            text: control.model.makeHelp
        }
    }
}
