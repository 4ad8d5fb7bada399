import QtQuick
import QtQuick.Controls.Basic as Controls
import QtQuick.Templates as T
import Lumavert.Ui

// Gives a speaker label a name: a few of its lines, the name field, Cancel and Rename.
Controls.Popup {
    id: sheet

    // MeetingDetailModel; the sheet is open while it names a speaker to rename.
    property var detail
    readonly property string speaker: detail ? detail.renamingSpeaker : ""
    readonly property bool sendable: nameField.text.replace(/^[ \t]+|[ \t]+$/g, "") !== ""

    function commit() {
        if (sendable)
            detail.commitRename(nameField.text)
    }

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    dim: true
    padding: 20
    contentWidth: 380
    onSpeakerChanged: speaker !== "" ? open() : close()
    closePolicy: Controls.Popup.CloseOnEscape
    onClosed: if (detail) detail.cancelRename()
    onOpened: {
        nameField.text = ""
        nameField.forceActiveFocus()
    }

    background: Rectangle {
        color: Tokens.canvas
        radius: 12
        border.width: 0.5
        border.color: Tokens.hairline
    }

    contentItem: Column {
        width: 380
        spacing: 12
        Text {
            objectName: "renameTitle"
            width: parent.width
            text: "Rename “" + sheet.speaker + "”"
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: Typography.sized(14, Font.DemiBold)
            color: Tokens.ink
        }
        Column {
            visible: !!(sheet.detail && sheet.detail.renameSamples.length > 0)
            width: parent.width
            spacing: 4
            Repeater {
                model: sheet.detail ? sheet.detail.renameSamples : []
                Text {
                    required property string modelData
                    objectName: "renameSample"
                    width: parent.width
                    text: "“" + modelData + "”"
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font: Typography.sized(12, Font.Normal)
                    color: Tokens.ink2
                }
            }
        }
        Rectangle {
            width: parent.width
            height: 30
            radius: 6
            color: Tokens.surface
            border.width: 1
            border.color: nameField.activeFocus ? Tokens.primary : Tokens.hairline
            TextInput {
                id: nameField
                objectName: "renameField"
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 8
                verticalAlignment: TextInput.AlignVCenter
                font: Typography.sized(14, Font.Normal)
                color: Tokens.ink
                clip: true
                Accessible.role: Accessible.EditableText
                activeFocusOnTab: true
                Accessible.name: "Name"
                onAccepted: sheet.commit()
                Text {
                    anchors.fill: parent
                    visible: nameField.text === ""
                    text: "Name"
                    textFormat: Text.PlainText
                    font: nameField.font
                    color: Tokens.ink3
                    verticalAlignment: Text.AlignVCenter
                }
            }
        }
        Text {
            width: parent.width
            text: "Changes every line, next step and mention of “" + sheet.speaker + "” in this meeting."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Typography.sized(12, Font.Normal)
            color: Tokens.ink3
        }
        Row {
            anchors.right: parent.right
            spacing: 8
            QuietButton {
                objectName: "renameCancel"
                text: "Cancel"
                onClicked: sheet.close()
            }
            FilledButton {
                objectName: "renameCommit"
                text: "Rename"
                enabled: sheet.sendable
                onClicked: sheet.commit()
            }
        }
    }
}
