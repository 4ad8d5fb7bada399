import QtQuick
import Lumavert.Ui

// The Privacy group: where the voice goes, how long audio stays, deleting all history.
SettingsGroup {
    id: group

    property QtObject pane
    property bool confirmingDelete: false

    title: qsTr("Privacy")

    Item {
        width: parent.width
        height: statement.implicitHeight + 24
        Accessible.role: Accessible.StaticText
        Accessible.name: statement.title + " " + statement.subtitle

        Rectangle {
            x: 16
            y: 12
            width: 28
            height: 28
            radius: 14
            color: Tokens.primaryContainer

            Icon {
                anchors.centerIn: parent
                name: "lock.shield"
                size: 16
                color: Tokens.onPrimaryContainer
            }
        }
        RowText {
            id: statement
            x: 16 + 28 + 12
            y: 12
            width: parent.width - x - 16
            title: qsTr("Your voice goes only to Google, on your key.")
            subtitle: qsTr("Your Dictionary words go with it as spelling hints, and the text once more when styles are on. Lumavert has no server and no tracking.")
        }
    }
    RowDivider {}
    SettingsRow {
        title: qsTr("Keep audio recordings")
        subtitle: qsTr("Needed for Retry.")

        SettingsPicker {
            objectName: "retention"
            choices: group.pane.texts.retentionChoices
            value: group.pane.values.retentionDays
            accessibleName: qsTr("Keep audio recordings")
            onChosen: function(days) { group.pane.set("retentionDays", days) }
        }
    }
    RowDivider {}
    SettingsRow {
        title: qsTr("Delete all history")

        QuietButton {
            objectName: "deleteHistory"
            visible: !group.confirmingDelete
            destructive: true
            text: qsTr("Delete…")
            onClicked: group.confirmingDelete = true
        }
    }
    Column {
        objectName: "deleteConfirmation"
        visible: group.confirmingDelete
        x: 16
        width: parent.width - 32
        bottomPadding: 12
        spacing: 8

        Text {
            width: parent.width
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            font: Typography.sized(14, Font.DemiBold)
            color: Tokens.ink
            text: qsTr("Delete all dictation history?")
        }
        Text {
            width: parent.width
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            font: Typography.sized(12, Font.Normal)
            color: Tokens.ink2
            text: qsTr("Audio and transcripts will be removed from this computer. This can't be undone.")
        }
        Row {
            spacing: 8
            QuietButton {
                text: qsTr("Cancel")
                onClicked: group.confirmingDelete = false
            }
            QuietButton {
                objectName: "confirmDelete"
                destructive: true
                text: qsTr("Delete everything")
                onClicked: {
                    group.confirmingDelete = false
                    group.pane.deleteAllHistory()
                }
            }
        }
    }
}
