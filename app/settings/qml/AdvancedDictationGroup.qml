import QtQuick
import Lumavert.Ui

// The Dictation group of the Advanced tab: live text, names from the screen, noise handling and
// offline typing.
SettingsGroup {
    id: group

    property QtObject pane
    readonly property var values: pane.values

    title: qsTr("Dictation")

    ToggleRow {
        objectName: "liveTranscription"
        title: qsTr("Faster text")
        subtitle: qsTr("Words appear the moment you let go.")
        detail: group.values.liveSummary
        isOn: group.values.liveTranscription
        onToggled: function(on) { group.pane.set("liveTranscription", on) }
    }
    RowDivider {}
    ToggleRow {
        title: qsTr("Spell names from what's on screen")
        subtitle: qsTr("Names in the window you're dictating into help spelling. Never the text itself.")
        isOn: group.values.contextHints
        onToggled: function(on) { group.pane.set("contextHints", on) }
    }
    BlockedHintsRow {
        objectName: "blockedHints"
        pane: group.pane
    }
    RowDivider {}
    ToggleRow {
        title: qsTr("Better in noisy places (beta)")
        isOn: group.values.noiseHandling
        onToggled: function(on) { group.pane.set("noiseHandling", on) }
    }
    RowDivider {}
    ToggleRow {
        title: qsTr("Type it when you're offline")
        subtitle: qsTr("Uses your computer's own speech for English. Other languages wait until you're online.")
        isOn: group.values.offlineTyping
        onToggled: function(on) { group.pane.set("offlineTyping", on) }
    }
}
