import QtQuick
import Lumavert.Ui

// Shows the shortcut stored for a name; a click records the next key combination, Esc stops
// recording, Backspace clears.
Row {
    id: recorder

    property QtObject shortcuts
    property string name
    property bool recording: false
    property int revision: 0
    readonly property string shown: { revision; return shortcuts ? shortcuts.display(name) : "" }

    spacing: 4

    Connections {
        target: recorder.shortcuts
        function onChanged(changed) {
            if (changed === recorder.name)
                recorder.revision++
        }
    }

    Rectangle {
        id: field
        objectName: "recorder-" + recorder.name
        width: 150
        height: 26
        radius: 8
        color: Tokens.canvas
        border.width: recorder.recording ? 1 : 0.5
        border.color: recorder.recording ? Tokens.primary : Tokens.hairline
        focus: recorder.recording
        Accessible.role: Accessible.Button
        Accessible.name: recorder.shown !== "" ? recorder.shown : qsTr("Record shortcut")
        Accessible.onPressAction: recorder.recording = true
        // Space or Return starts recording; the keys after it are the shortcut.
        activeFocusOnTab: true
        Keys.onSpacePressed: recorder.recording = true
        Keys.onReturnPressed: recorder.recording = true
        FocusMark {}

        Text {
            anchors.centerIn: parent
            text: recorder.recording ? qsTr("Type shortcut…")
                : recorder.shown !== "" ? recorder.shown : qsTr("Record shortcut")
            textFormat: Text.PlainText
            font: Typography.sized(12, recorder.shown !== "" && !recorder.recording ? Font.Medium : Font.Normal)
            color: recorder.shown !== "" && !recorder.recording ? Tokens.ink : Tokens.ink3
        }
        MouseArea {
            anchors.fill: parent
            onClicked: {
                recorder.recording = !recorder.recording
                if (recorder.recording)
                    field.forceActiveFocus()
            }
        }
        Keys.onPressed: function(event) {
            if (!recorder.recording)
                return
            event.accepted = true
            if (event.key === Qt.Key_Escape) {
                recorder.recording = false
            } else if (event.key === Qt.Key_Backspace || event.key === Qt.Key_Delete) {
                recorder.shortcuts.clear(recorder.name)
                recorder.recording = false
            } else if (recorder.shortcuts.record(recorder.name, event.key, event.modifiers)) {
                recorder.recording = false
            }
        }
        onActiveFocusChanged: if (!activeFocus) recorder.recording = false
    }
    QuietButton {
        objectName: "clear-" + recorder.name
        visible: recorder.shown !== "" && !recorder.recording
        controlSize: "small"
        text: "✕"
        Accessible.name: qsTr("Clear shortcut")
        onClicked: recorder.shortcuts.clear(recorder.name)
    }
}
