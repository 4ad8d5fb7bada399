import QtQuick
import Lumavert.Ui

// The agent's switches: whether it is asked at all, whether it sees the screen, whether it
// writes in other chat applications.
SettingsGroup {
    id: group

    property QtObject pane
    readonly property var values: pane.values

    title: qsTr("Ask Lumavert")

    ToggleRow {
        objectName: "voiceCommands"
        title: group.pane.texts.askTitle
        subtitle: qsTr("“Make this shorter.” “Reply: Thursday works.”")
        isOn: group.values.voiceCommands
        onToggled: function(on) { group.pane.set("voiceCommands", on) }
    }
    SettingsReveal {
        RowDivider { visible: group.values.voiceCommands }
        ToggleRow {
            objectName: "askSeesScreen"
            visible: group.values.voiceCommands
            title: qsTr("Let Lumavert see your screen")
            subtitle: group.pane.texts.askScreenSubtitle
            isOn: group.values.askSeesScreen
            onToggled: function(on) { group.pane.set("askSeesScreen", on) }
        }
        RowDivider {
            visible: group.values.voiceCommands && group.values.askSeesScreen
                && !group.values.screenRecordingAllowed
        }
        SettingsRow {
            objectName: "screenshotsOff"
            visible: group.values.voiceCommands && group.values.askSeesScreen
                && !group.values.screenRecordingAllowed
            title: qsTr("Screenshots are off for Lumavert")
            subtitle: qsTr("Until they're on, Lumavert reads only the text on screen.")

            QuietButton {
                objectName: "allowScreenshots"
                controlSize: "small"
                text: qsTr("Turn On…")
                onClicked: group.pane.askScreenPermission()
            }
        }
        RowDivider { visible: group.values.voiceCommands }
        ToggleRow {
            objectName: "goThere"
            visible: group.values.voiceCommands
            title: qsTr("Write in other chat apps (preview)")
            subtitle: qsTr("“Tell Maya on Telegram I'm running late” leaves it in her chat, unsent. Works with Telegram.")
            isOn: group.values.goThere
            onToggled: function(on) { group.pane.set("goThere", on) }
        }
    }
}
