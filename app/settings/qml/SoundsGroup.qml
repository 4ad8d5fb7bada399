import QtQuick
import QtQuick.Layouts
import Lumavert.Ui

// The Sounds group: the cues on or off, a preview of each, and when music is lowered.
SettingsGroup {
    id: group

    property QtObject pane
    readonly property var values: pane.values

    title: qsTr("Sounds")

    ToggleRow {
        objectName: "sounds"
        title: qsTr("Play sounds")
        isOn: group.values.sounds
        onToggled: function(on) { group.pane.set("sounds", on) }
    }
    RowDivider {}
    RowLayout {
        objectName: "preview"
        x: 16
        width: parent.width - 32
        height: 28 + 24
        spacing: 8
        enabled: group.values.sounds
        opacity: enabled ? 1 : 0.5

        Text {
            Layout.fillWidth: true
            text: qsTr("Preview")
            textFormat: Text.PlainText
            font: Typography.sized(14, Font.Normal)
            color: Tokens.ink
        }
        Repeater {
            model: [
                { cue: "start", title: qsTr("Start") },
                { cue: "stop", title: qsTr("Stop") },
                { cue: "handsFree", title: qsTr("Hands-free") },
                { cue: "error", title: qsTr("Error") }
            ]

            QuietButton {
                objectName: "cue-" + modelData.cue
                controlSize: "small"
                text: "▶  " + modelData.title
                Accessible.name: qsTr("Play the %1 sound").arg(modelData.title.toLowerCase())
                onClicked: group.pane.playCue(modelData.cue)
            }
        }
    }
    RowDivider {}
    SettingsRow {
        title: qsTr("Lower music while I talk")

        SettingsPicker {
            objectName: "quietMusic"
            choices: group.pane.texts.quietMusicChoices
            value: group.values.quietMusic
            accessibleName: qsTr("Quiet music while you dictate")
            onChosen: function(value) { group.pane.set("quietMusic", value) }
        }
    }
}
